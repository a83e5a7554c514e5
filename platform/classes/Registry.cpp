/*
 * Keeps trees of keys and named values in one text file per root and serves typed reads and writes
 * on them, with an ini-style view on top. Parsed trees are cached per file name and shared by the
 * objects that use the same file. A read goes through Store, which parses the file again when its
 * stamp differs, then walks from the root along the open key's path. A write goes through Change,
 * which locks, rereads, applies an edit and hands the tree to Save. Nodes are found anew by path
 * for each operation, because a reread replaces the tree.
 */
#include "platform/classes/Registry.h"

#include "platform/classes/IniFiles.h"
#include "platform/classes/StringList.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// ---------------------------------------------------------------- the store

// The store file, one per root:
//   ; comment
//   [Software\Brantel\Editor]       a key, by its path from the root
//   s:Name=text                     string (e: expandable string)
//   i:Count=42                      integer
//   b:Data=0aff                     binary, in hex
// Names, paths and texts escape "%", "=", "[", "]" and control characters
// as %XX, so every value stays on its line. Lines that do not read are
// skipped: a damaged store loses those values, not the rest, and the damaged
// file is kept beside the store before it is first rewritten without them.

struct TRegistry::TValue {
  std::string Name;
  TRegDataType Type = rdUnknown;
  // For rdInteger this must hold exactly four bytes, since BytesInteger indexes them without a
  // check; IntegerBytes and the size passed to GetValue keep that rule.
  std::string Data;  // UTF-8 text, 4 bytes of integer (little-endian) or the binary bytes
};

// Owns its values directly and its subkeys through unique_ptr. A TNode pointer therefore stays
// good while siblings are added, but a TValue pointer does not survive an insertion into or
// removal from Values.
struct TRegistry::TNode {
  std::string Name;
  std::vector<TValue> Values;
  std::vector<std::unique_ptr<TNode>> Keys;

  // Linear search ignoring case, so "Editor" and "EDITOR" are one key, and the spelling stored
  // first is the one kept.
  TNode* Child(const std::string& KeyName) const {
    for (const auto& K : Keys)
      if (AnsiSameText(K->Name, KeyName)) return K.get();
    return nullptr;
  }
  TValue* Value(const std::string& ValueName) {
    for (auto& V : Values)
      if (AnsiSameText(V.Name, ValueName)) return &V;
    return nullptr;
  }
};

// One cached store file. It outlives the TRegistry objects that use it, because the static map in
// Stores owns it.
struct TRegistry::TStore {
  std::string FileName;
  TNode Root;
  // Setting this to false makes the next Store call read the file again, which is how Save throws
  // away edits that did not reach the disk.
  bool Loaded = false;
  // The file exists but could not be read: writing would destroy it.
  std::string ReadFailure;
  // The bytes read, when some of their lines did not read.
  std::string Damaged;
  struct stat Stamp {};
  // False after loading means there was no file to stat, and the empty tree stays current until
  // one appears.
  bool StampValid = false;
};

namespace {

// The limits the system's registry has; a store that claims more is damaged.
constexpr size_t MaxKeyNameLength = 255;
// Counted in bytes of the unescaped UTF-8 name, not in characters.
constexpr size_t MaxValueNameLength = 16383;
// Also bounds the recursion of WriteNode, which goes one call deeper for each level of keys.
constexpr size_t MaxKeyDepth = 512;
constexpr Int64 MaxStoreSize = 256 * 1024 * 1024;

// A static inside a function is built on first use, so the folder can be set from the initialisers
// of other static objects.
std::string& BaseFolderSetting() {
  static std::string Folder;
  return Folder;
}

std::map<std::string, std::unique_ptr<TRegistry::TStore>>& Stores();

// Answers null for a value that is not a known root; SetRootKey relies on this to refuse it before
// it can become part of a file name.
const char* RootName(HKEY Root) {
  switch (Root) {
    case HKEY_CLASSES_ROOT: return "HKEY_CLASSES_ROOT";
    case HKEY_CURRENT_USER: return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE: return "HKEY_LOCAL_MACHINE";
    case HKEY_USERS: return "HKEY_USERS";
    case HKEY_PERFORMANCE_DATA: return "HKEY_PERFORMANCE_DATA";
    case HKEY_CURRENT_CONFIG: return "HKEY_CURRENT_CONFIG";
    case HKEY_DYN_DATA: return "HKEY_DYN_DATA";
    default: return nullptr;
  }
}

// "%" is included so that Unescape can reverse the result, "=" because it ends a value's name, and
// the control characters because a line break would split the record.
bool NeedsEscape(unsigned char C) {
  return C < 0x20 || C == 0x7F || C == '%' || C == '=' || C == '[' || C == ']';
}

// Example: "a=1%" becomes "a%3D1%25". Bytes from 0x80 up pass unchanged, so UTF-8 text stays
// legible in the file.
std::string Escape(const std::string& S) {
  static const char Hex[] = "0123456789ABCDEF";
  std::string R;
  // The unsigned type matters: with a signed char, bytes from 0x80 up would count as below 0x20
  // and give negative indexes into Hex.
  for (unsigned char C : S) {
    if (NeedsEscape(C)) {
      R += '%';
      R += Hex[C >> 4];
      R += Hex[C & 15];
    } else {
      R += static_cast<char>(C);
    }
  }
  return R;
}

int HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

// Reverses Escape and takes hex digits of either case. On false, Out may hold the part decoded so
// far, so callers must not use it.
bool Unescape(std::string_view S, std::string& Out) {
  Out.clear();
  for (size_t I = 0; I < S.size(); ++I) {
    if (S[I] != '%') {
      Out += S[I];
      continue;
    }
    // Both digits must lie inside S: "%4" has size 2 and fails at I = 0, while "%41" has size 3
    // and gives "A".
    if (I + 2 >= S.size()) return false;
    int H = HexDigit(S[I + 1]), L = HexDigit(S[I + 2]);
    if (H < 0 || L < 0) return false;
    Out += static_cast<char>(H * 16 + L);
    I += 2;
  }
  return true;
}

// Two digits make one byte, so an odd length is refused; "0aff" gives the bytes 0A FF, and empty
// input gives an empty value.
bool HexToBytes(std::string_view S, std::string& Out) {
  Out.clear();
  if (S.size() % 2 != 0) return false;
  for (size_t I = 0; I < S.size(); I += 2) {
    int H = HexDigit(S[I]), L = HexDigit(S[I + 1]);
    if (H < 0 || L < 0) return false;
    Out += static_cast<char>(H * 16 + L);
  }
  return true;
}

std::string BytesToHex(const std::string& S) {
  static const char Hex[] = "0123456789abcdef";
  std::string R;
  R.reserve(S.size() * 2);
  for (unsigned char C : S) {
    R += Hex[C >> 4];
    R += Hex[C & 15];
  }
  return R;
}

// Shifting an unsigned copy fixes the byte order whatever the machine: 258 (0x0102) gives 02 01 00
// 00, and -1 gives FF FF FF FF.
std::string IntegerBytes(Integer Value) {
  auto U = static_cast<uint32_t>(Value);
  std::string R(4, '\0');
  for (int I = 0; I < 4; ++I) R[static_cast<size_t>(I)] = static_cast<char>((U >> (8 * I)) & 0xFF);
  return R;
}

// Inverse of IntegerBytes; it starts at the highest byte, so each shift makes room for the next
// lower one. S must hold at least four bytes.
Integer BytesInteger(const std::string& S) {
  uint32_t U = 0;
  for (int I = 3; I >= 0; --I) U = (U << 8) | static_cast<unsigned char>(S[static_cast<size_t>(I)]);
  return static_cast<Integer>(U);
}

// Empty parts are dropped, so a leading, doubled or trailing "\" has no effect here: "\A\\B\"
// gives A and B. Whether the path was absolute is decided in FullPath before the split.
std::vector<std::string> SplitKey(const std::string& Key) {
  std::vector<std::string> Parts;
  size_t P = 0;
  while (P <= Key.size()) {
    size_t E = Key.find('\\', P);
    if (E == std::string::npos) E = Key.size();
    if (E > P) Parts.push_back(Key.substr(P, E - P));
    P = E + 1;
  }
  return Parts;
}

// An empty path is valid and names the root itself.
bool ValidPath(const std::vector<std::string>& Path) {
  if (Path.size() > MaxKeyDepth) return false;
  for (const auto& P : Path)
    if (P.empty() || P.size() > MaxKeyNameLength) return false;
  return true;
}

std::string JoinKey(const std::vector<std::string>& Path) {
  std::string R;
  for (size_t I = 0; I < Path.size(); ++I) R += (I ? "\\" : "") + Path[I];
  return R;
}

// Walks down from Root one name at a time. An empty path gives Root; with Create the missing
// levels are added and the result is never null, without it the tree is left untouched.
TRegistry::TNode* FindNode(TRegistry::TNode& Root, const std::vector<std::string>& Path, bool Create) {
  TRegistry::TNode* N = &Root;
  for (const auto& Part : Path) {
    TRegistry::TNode* C = N->Child(Part);
    if (!C) {
      if (!Create) return nullptr;
      auto New = std::make_unique<TRegistry::TNode>();
      New->Name = Part;
      // The raw pointer is taken before the move, which hands over ownership but leaves the node
      // at the same address.
      C = New.get();
      N->Keys.push_back(std::move(New));
    }
    N = C;
  }
  return N;
}

// Answers the number of lines that did not read.
size_t ParseStore(const std::string& Text, TRegistry::TNode& Root) {
  size_t Skipped = 0;
  // Values that come before the first header belong to the root key.
  TRegistry::TNode* Current = &Root;
  size_t P = 0;
  std::string Name, Data;
  while (P < Text.size()) {
    size_t E = Text.find('\n', P);
    if (E == std::string::npos) E = Text.size();
    std::string_view Line(Text.data() + P, E - P);
    P = E + 1;
    // Accepts files with CR LF line ends; a real CR at the end of a value is stored as %0D and so
    // is not lost here.
    if (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);
    if (Line.empty() || Line[0] == ';') continue;
    ++Skipped;  // until it proves readable
    if (Line[0] == '[') {
      std::string Path;
      Current = nullptr;  // the values of a key that does not read are skipped
      if (Line.back() != ']' || !Unescape(Line.substr(1, Line.size() - 2), Path)) continue;
      std::vector<std::string> Parts = SplitKey(Path);
      if (!ValidPath(Parts)) continue;
      // A header that repeats an earlier path, even in other case, continues that key instead of
      // making a second one.
      Current = FindNode(Root, Parts, true);
      --Skipped;
      continue;
    }
    if (!Current || Line.size() < 2 || Line[1] != ':') continue;
    // The first "=" ends the name, because an "=" within a name is written as %3D.
    size_t Eq = Line.find('=');
    if (Eq == std::string_view::npos || !Unescape(Line.substr(2, Eq - 2), Name)) continue;
    if (Name.size() > MaxValueNameLength) continue;
    std::string_view Raw = Line.substr(Eq + 1);
    TRegDataType Type;
    // The continue statements below go on with the next line, not the next case, and so leave the
    // line counted as skipped.
    switch (Line[0]) {
      case 's':
      case 'e':
        if (!Unescape(Raw, Data)) continue;
        Type = Line[0] == 's' ? rdString : rdExpandString;
        break;
      case 'i': {
        Integer N;
        if (!TryStrToInt(std::string(Raw), N)) continue;
        Data = IntegerBytes(N);
        Type = rdInteger;
        break;
      }
      case 'b':
        if (!HexToBytes(Raw, Data)) continue;
        Type = rdBinary;
        break;
      default:
        continue;
    }
    --Skipped;
    // When a name occurs twice in a key the later line wins, but the value keeps its first
    // position and spelling.
    if (TRegistry::TValue* V = Current->Value(Name)) {
      V->Type = Type;
      V->Data = Data;
    } else {
      Current->Values.push_back({Name, Type, Data});
    }
  }
  return Skipped;
}

// Writes a key's header, then its values, then its subkeys. The values must come before the first
// subkey, since ParseStore gives a value to the latest header. Keys without values still get a
// header, or they would vanish on the next read; the root's is "[]".
void WriteNode(const TRegistry::TNode& Node, std::vector<std::string>& Path, std::string& Out) {
  Out += "[" + Escape(JoinKey(Path)) + "]\n";
  for (const auto& V : Node.Values) {
    switch (V.Type) {
      case rdString: Out += "s:" + Escape(V.Name) + "=" + Escape(V.Data) + "\n"; break;
      case rdExpandString: Out += "e:" + Escape(V.Name) + "=" + Escape(V.Data) + "\n"; break;
      case rdInteger: Out += "i:" + Escape(V.Name) + "=" + IntToStr(BytesInteger(V.Data)) + "\n"; break;
      case rdBinary: Out += "b:" + Escape(V.Name) + "=" + BytesToHex(V.Data) + "\n"; break;
      case rdUnknown: break;
    }
  }
  for (const auto& K : Node.Keys) {
    // Path is shared by the whole recursion, so each push needs its matching pop before the next
    // sibling is written.
    Path.push_back(K->Name);
    WriteNode(*K, Path, Out);
    Path.pop_back();
  }
}

// Excess size is turned into a read failure, so that Save refuses to replace the file with a tree
// that does not hold its contents.
std::string ReadStoreFile(const std::string& FileName, std::string& Failure) {
  bool TooLarge = false;
  std::string Bytes = ReadSettingsFile(FileName, MaxStoreSize, Failure, TooLarge);
  if (TooLarge) Failure = "the store is too large";
  return Bytes;
}

std::map<std::string, std::unique_ptr<TRegistry::TStore>>& Stores() {
  static std::map<std::string, std::unique_ptr<TRegistry::TStore>> Map;
  return Map;
}

// Device and inode are compared as well as size and time, so a file renamed over the old one is
// noticed even when its size and time happen to match.
bool SameStamp(const struct stat& A, const struct stat& B) {
  return A.st_dev == B.st_dev && A.st_ino == B.st_ino && A.st_size == B.st_size &&
         A.st_mtim.tv_sec == B.st_mtim.tv_sec && A.st_mtim.tv_nsec == B.st_mtim.tv_nsec;
}

// Being marked noreturn lets callers use a pointer right after the null check that ends here.
[[noreturn]] void RegError(const char* Text, const std::string& Name) {
  throw ERegistryException(std::string(Text) + " '" + Name + "'");
}

}  // namespace

// ---------------------------------------------------------------- TRegistry

TRegistry::TRegistry() = default;

TRegistry::TRegistry(LongWord AAccess) : FAccess(AAccess), FKeyAccess(AAccess) {}

TRegistry::~TRegistry() = default;

void TRegistry::SetBaseFolder(const std::string& Folder) { BaseFolderSetting() = Folder; }

// An explicit folder wins; otherwise XDG_CONFIG_HOME counts only when it is an absolute path, then
// HOME, then /tmp. The result is worked out on each call, so a new setting also takes effect for
// existing objects.
std::string TRegistry::BaseFolder() {
  if (!BaseFolderSetting().empty()) return ExcludeTrailingPathDelimiter(BaseFolderSetting());
  const char* Config = std::getenv("XDG_CONFIG_HOME");
  std::string Base;
  if (Config && Config[0] == '/') {
    Base = Config;
  } else {
    const char* Home = std::getenv("HOME");
    Base = std::string(Home && *Home ? Home : "/tmp") + "/.config";
  }
  return ExcludeTrailingPathDelimiter(Base) + "/Brantel";
}

// Refusing unknown roots here keeps RootName(FRootKey) from being null where file names are built.
// Setting the present root again leaves the open key open.
void TRegistry::SetRootKey(HKEY Value) {
  if (!RootName(Value))
    throw ERegistryException("Unknown registry root " + IntToHex(static_cast<UInt64>(Value), 8));
  if (FRootKey == Value) return;
  CloseKey();
  FRootKey = Value;
}

// Also "" when the root itself is open; KeyIsOpen tells the two cases apart.
std::string TRegistry::CurrentPath() const { return FKeyOpen ? JoinKey(FCurrentPath) : std::string(); }

std::string TRegistry::StoreFileName() const { return BaseFolder() + "/" + RootName(FRootKey) + ".reg"; }

// The cache slot is found by file name, so a change of root or base folder leads to another store.
// The reference stays valid, but node and value pointers from an earlier call may not, since a
// reread builds a new tree.
TRegistry::TStore& TRegistry::Store(bool Reread) {
  std::string FileName = StoreFileName();
  auto& Slot = Stores()[FileName];
  if (!Slot) {
    Slot = std::make_unique<TStore>();
    Slot->FileName = FileName;
  }
  TStore& S = *Slot;
  struct stat Now {};
  // The stamp is taken before the file is read: a change made between the two steps then shows as
  // a different stamp next time and causes another read.
  bool Exists = ::stat(FileName.c_str(), &Now) == 0;
  // Read again whenever the file changed: another program, or another
  // store object, may have written it.
  bool Same = S.Loaded && (Exists ? S.StampValid && SameStamp(Now, S.Stamp) : !S.StampValid);
  if (Reread || !Same) {
    S.Root = TNode();
    std::string Bytes = ReadStoreFile(FileName, S.ReadFailure);
    // The text is kept only when lines were skipped, for Save to copy aside before it overwrites
    // the file.
    S.Damaged = ParseStore(Bytes, S.Root) > 0 ? std::move(Bytes) : std::string();
    S.Stamp = Now;
    S.StampValid = Exists;
    S.Loaded = true;
  }
  return S;
}

// Edit gets a freshly read tree, so it must find its nodes again by path and repeat the checks its
// caller made before the lock. When it answers false nothing is written.
template <class F>
bool TRegistry::Change(const std::string& Failure, F Edit) {
  // The folder first, so that a store not yet written can be locked.
  ForceDirectories(BaseFolder());
  TSettingsFileLock Lock(StoreFileName());
  // Another program may have changed the store since it was read, within
  // the same tick of the clock: read it again now that nobody else can write.
  TStore& S = Store(true);
  if (!Edit(S)) return false;
  Save(S, Lock.Target(), Failure);
  return true;
}

// Called from Change with the lock held. On failure it raises and marks the store as not loaded,
// so the edit already made in memory does not show up in later reads.
void TRegistry::Save(TStore& S, const std::string& Target, const std::string& Failure) {
  if (!S.ReadFailure.empty()) {
    S.Loaded = false;
    throw ERegistryException(Failure + ". The store " + S.FileName + " cannot be read: " + S.ReadFailure);
  }
  std::string Text = "; Settings of the Brantel programs (" + std::string(RootName(FRootKey)) + ")\n";
  std::vector<std::string> Path;
  WriteNode(S.Root, Path, Text);
  std::string Reason;
  if (!ForceDirectories(BaseFolder())) Reason = "cannot create the folder " + BaseFolder();
  // The copy comes before the write; if it fails, Reason is set and the damaged file stays as it
  // is.
  if (Reason.empty() && !S.Damaged.empty() && !KeepDamagedCopy(Target, S.Damaged, Reason))
    Reason = "cannot keep a copy of the damaged store: " + Reason;
  if (Reason.empty()) S.Damaged.clear();
  if (Reason.empty() && WriteFileAtomically(Target, Text, Reason)) {
    // Taking the new stamp at once keeps our own write from looking like a foreign change at the
    // next access.
    S.StampValid = ::stat(S.FileName.c_str(), &S.Stamp) == 0;
    return;
  }
  S.Loaded = false;  // what is on disk counts: read it again next time
  throw ERegistryException(Failure + ". " + Reason);
}

// With "Software\X" open, "Y" gives Software\X\Y and "\Y" gives Y. An empty Key names the open
// key, or the root when none is open.
std::vector<std::string> TRegistry::FullPath(const std::string& Key) const {
  std::vector<std::string> Path;
  bool Absolute = !Key.empty() && Key[0] == '\\';
  if (!Absolute && FKeyOpen) Path = FCurrentPath;
  for (auto& Part : SplitKey(Key)) Path.push_back(std::move(Part));
  return Path;
}

bool TRegistry::OpenKey(const std::string& Key, bool CanCreate) {
  std::vector<std::string> Path = FullPath(Key);
  if (!ValidPath(Path)) return false;
  if (!FindNode(Store().Root, Path, false)) {
    if (!CanCreate) return false;
    // The key is looked up again under the lock, because another program may have created it
    // since; then there is nothing to write and the key can still be opened.
    Change("Failed to create key " + Key, [&](TStore& S) {
      if (FindNode(S.Root, Path, false)) return false;
      FindNode(S.Root, Path, true);
      return true;
    });
  }
  // The object's state is set last, so a refusal or an exception above leaves the previously open
  // key as it was.
  FCurrentPath = std::move(Path);
  FKeyOpen = true;
  FKeyAccess = FAccess;
  return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& Key) {
  std::vector<std::string> Path = FullPath(Key);
  if (!ValidPath(Path) || !FindNode(Store().Root, Path, false)) return false;
  FCurrentPath = std::move(Path);
  FKeyOpen = true;
  FKeyAccess = KEY_READ;
  return true;
}

void TRegistry::CloseKey() {
  FKeyOpen = false;
  FCurrentPath.clear();
  FKeyAccess = FAccess;
}

// True both when the key was there already and when it was created; failures raise.
bool TRegistry::CreateKey(const std::string& Key) {
  std::vector<std::string> Path = FullPath(Key);
  if (!ValidPath(Path)) throw ERegistryException("Failed to create key " + Key);
  if (FindNode(Store().Root, Path, false)) return true;
  Change("Failed to create key " + Key, [&](TStore& S) {
    if (FindNode(S.Root, Path, false)) return false;
    FindNode(S.Root, Path, true);
    return true;
  });
  return true;
}

// An empty path is refused, so the root cannot be deleted. With a key open, an empty Key removes
// that open key itself; OpenNode then finds nothing and further writes raise.
bool TRegistry::DeleteKey(const std::string& Key) {
  std::vector<std::string> Path = FullPath(Key);
  if (Path.empty() || !ValidPath(Path) || !FindNode(Store().Root, Path, false)) return false;
  return Change("Failed to delete key " + Key, [&](TStore& S) {
    TNode* Parent = FindNode(S.Root, std::vector<std::string>(Path.begin(), Path.end() - 1), false);
    if (!Parent) return false;
    auto It = std::find_if(Parent->Keys.begin(), Parent->Keys.end(),
                           [&](const auto& K) { return AnsiSameText(K->Name, Path.back()); });
    if (It == Parent->Keys.end()) return false;
    Parent->Keys.erase(It);
    return true;
  });
}

bool TRegistry::KeyExists(const std::string& Key) {
  std::vector<std::string> Path = FullPath(Key);
  return ValidPath(Path) && FindNode(Store().Root, Path, false) != nullptr;
}

// The open key is remembered as a path, not a pointer, and resolved on each use. Null means that
// no key is open or that the key has since been deleted.
TRegistry::TNode* TRegistry::OpenNode() {
  if (!FKeyOpen) return nullptr;
  return FindNode(Store().Root, FCurrentPath, false);
}

bool TRegistry::HasSubKeys() {
  TNode* N = OpenNode();
  return N && !N->Keys.empty();
}

void TRegistry::GetKeyNames(TStrings* Strings) {
  if (!Strings) return;
  // The names are copied before the caller's list is touched, so no pointer into the store is in
  // use while Strings runs its own code.
  std::vector<std::string> Names;
  if (TNode* N = OpenNode())
    for (const auto& K : N->Keys) Names.push_back(K->Name);
  std::stable_sort(Names.begin(), Names.end(),
                   [](const std::string& A, const std::string& B) { return AnsiCompareText(A, B) < 0; });
  Strings->BeginUpdate();
  Strings->Clear();
  for (const auto& Name : Names) Strings->Add(Name);
  Strings->EndUpdate();
}

void TRegistry::GetValueNames(TStrings* Strings) {
  if (!Strings) return;
  std::vector<std::string> Names;
  if (TNode* N = OpenNode())
    for (const auto& V : N->Values) Names.push_back(V.Name);
  Strings->BeginUpdate();
  Strings->Clear();
  for (const auto& Name : Names) Strings->Add(Name);
  Strings->EndUpdate();
}

// The pointer leads into the cached tree: use it or copy from it before the next call that reaches
// Store.
const TRegistry::TValue* TRegistry::FindValue(const std::string& Name) {
  TNode* N = OpenNode();
  return N ? N->Value(Name) : nullptr;
}

bool TRegistry::ValueExists(const std::string& Name) { return FindValue(Name) != nullptr; }

bool TRegistry::DeleteValue(const std::string& Name) {
  // KEY_READ (0x20019) lacks the bit 0x0002 and is refused here, while KEY_WRITE and
  // KEY_ALL_ACCESS contain it. The lookup spares a lock and a reread when there is nothing to
  // delete.
  if (!(FKeyAccess & KEY_SET_VALUE) || !FindValue(Name)) return false;
  return Change("Failed to delete value '" + Name + "'", [&](TStore& S) {
    TNode* N = FindNode(S.Root, FCurrentPath, false);
    if (!N) return false;
    auto It = std::find_if(N->Values.begin(), N->Values.end(),
                           [&](const TValue& V) { return AnsiSameText(V.Name, Name); });
    if (It == N->Values.end()) return false;
    N->Values.erase(It);
    return true;
  });
}

bool TRegistry::GetDataInfo(const std::string& ValueName, TRegDataInfo& Value) {
  const TValue* V = FindValue(ValueName);
  if (!V) {
    Value = TRegDataInfo();
    return false;
  }
  Value.RegData = V->Type;
  // Strings count their terminating zero, as the system's registry does.
  bool Text = V->Type == rdString || V->Type == rdExpandString;
  // The string "abc" reports 4 and an empty string 1, while integers and binary values report
  // their plain byte count.
  Value.DataSize = static_cast<Integer>(V->Data.size() + (Text ? 1 : 0));
  return true;
}

TRegDataType TRegistry::GetDataType(const std::string& ValueName) {
  TRegDataInfo Info;
  return GetDataInfo(ValueName, Info) ? Info.RegData : rdUnknown;
}

Integer TRegistry::GetDataSize(const std::string& ValueName) {
  TRegDataInfo Info;
  return GetDataInfo(ValueName, Info) ? Info.DataSize : -1;
}

// Type and size must both match; a negative Size turns the size check off. The reference has the
// same short life as FindValue's pointer.
const TRegistry::TValue& TRegistry::GetValue(const std::string& Name, TRegDataType Type, Integer Size) {
  const TValue* V = FindValue(Name);
  if (!V) RegError("Failed to get data for", Name);
  if (V->Type != Type || (Size >= 0 && static_cast<Integer>(V->Data.size()) != Size))
    RegError("Invalid data type for", Name);
  return *V;
}

// Replaces a value in place, type included, or appends it, which keeps GetValueNames in order of
// first writing. The store is written even when the new data equals the old.
void TRegistry::PutValue(const std::string& Name, TRegDataType Type, std::string Data) {
  if (!OpenNode() || !(FKeyAccess & KEY_SET_VALUE) || Name.size() > MaxValueNameLength)
    RegError("Failed to set data for", Name);
  Change("Failed to set data for '" + Name + "'", [&](TStore& S) {
    TNode* N = FindNode(S.Root, FCurrentPath, false);
    if (!N) RegError("Failed to set data for", Name);  // deleted by another program meanwhile
    if (TValue* V = N->Value(Name)) {
      V->Type = Type;
      V->Data = std::move(Data);
    } else {
      N->Values.push_back({Name, Type, std::move(Data)});
    }
    return true;
  });
}

std::string TRegistry::ReadString(const std::string& Name) {
  const TValue* V = FindValue(Name);
  if (!V) return std::string();
  if (V->Type != rdString && V->Type != rdExpandString) RegError("Invalid data type for", Name);
  return V->Data;
}

void TRegistry::WriteString(const std::string& Name, const std::string& Value) {
  PutValue(Name, rdString, Value);
}

void TRegistry::WriteExpandString(const std::string& Name, const std::string& Value) {
  PutValue(Name, rdExpandString, Value);
}

Integer TRegistry::ReadInteger(const std::string& Name) {
  return BytesInteger(GetValue(Name, rdInteger, 4).Data);
}

void TRegistry::WriteInteger(const std::string& Name, Integer Value) {
  PutValue(Name, rdInteger, IntegerBytes(Value));
}

bool TRegistry::ReadBool(const std::string& Name) { return ReadInteger(Name) != 0; }

void TRegistry::WriteBool(const std::string& Name, bool Value) { WriteInteger(Name, Value ? 1 : 0); }

Double TRegistry::ReadFloat(const std::string& Name) {
  const TValue& V = GetValue(Name, rdBinary, static_cast<Integer>(sizeof(Double)));
  Double Result;
  // Copies the bytes because a string's buffer need not be aligned for a Double; GetValue has
  // already made sure there are exactly eight.
  std::memcpy(&Result, V.Data.data(), sizeof Result);
  return Result;
}

void TRegistry::WriteFloat(const std::string& Name, Double Value) {
  PutValue(Name, rdBinary, std::string(reinterpret_cast<const char*>(&Value), sizeof Value));
}

Integer TRegistry::ReadBinaryData(const std::string& Name, void* Buffer, Integer BufSize) {
  const TValue* V = FindValue(Name);
  if (!V) return 0;
  if (V->Type != rdBinary) RegError("Invalid data type for", Name);
  // A buffer that is too small raises before anything is copied, so the caller never gets part of
  // a value.
  if (BufSize < 0 || V->Data.size() > static_cast<size_t>(BufSize)) RegError("Failed to get data for", Name);
  if (!V->Data.empty()) std::memcpy(Buffer, V->Data.data(), V->Data.size());
  return static_cast<Integer>(V->Data.size());
}

void TRegistry::WriteBinaryData(const std::string& Name, const void* Buffer, Integer BufSize) {
  if (BufSize < 0 || (BufSize > 0 && !Buffer)) RegError("Failed to set data for", Name);
  PutValue(Name, rdBinary, std::string(static_cast<const char*>(Buffer), static_cast<size_t>(BufSize)));
}

// ---------------------------------------------------------------- TRegIniFile

TRegIniFile::TRegIniFile(const std::string& FileName) : FFileName(FileName) { OpenKey(FileName, true); }

TRegIniFile::TRegIniFile(const std::string& FileName, LongWord AAccess)
    : TRegistry(AAccess), FFileName(FileName) {
  OpenKey(FileName, true);
}

// Opens the section with the base class's methods, so that Action can use them on plain value
// names. With an empty Section, Action runs on whatever key is open now.
template <class F>
bool TRegIniFile::InSection(const std::string& Section, bool Create, F Action) {
  if (Section.empty()) {
    Action();
    return true;
  }
  std::vector<std::string> OldPath = FCurrentPath;
  bool OldOpen = FKeyOpen;
  LongWord OldAccess = FKeyAccess;
  auto Restore = [&] {
    FCurrentPath = OldPath;
    FKeyOpen = OldOpen;
    FKeyAccess = OldAccess;
  };
  // Sections lie under the file's key, never at the root.
  if (!OldOpen) return false;
  bool Opened = Create ? OpenKey(Section, true) : OpenKeyReadOnly(Section);
  if (!Opened) {
    Restore();
    return false;
  }
  // OpenKeyReadOnly has set KEY_READ; the file's own rights are put back because DeleteKey opens
  // an existing section this way and still has to delete a value in it.
  FKeyAccess = OldAccess;
  {
    // The guard restores the file's key also when Action raises, for instance on a write that
    // fails.
    TScopeGuard Guard([&] { Restore(); });
    Action();
  }
  return true;
}

std::string TRegIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                    const std::string& Default) {
  std::string Result = Default;
  InSection(Section, false, [&] {
    // Testing the type first avoids the exception TRegistry::ReadString raises for other types;
    // missing and binary values leave Default in place.
    switch (GetDataType(Ident)) {
      case rdString:
      case rdExpandString: Result = TRegistry::ReadString(Ident); break;
      case rdInteger: Result = IntToStr(TRegistry::ReadInteger(Ident)); break;
      default: break;
    }
  });
  return Result;
}

void TRegIniFile::WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) {
  if (!InSection(Section, true, [&] { TRegistry::WriteString(Ident, Value); }))
    throw ERegistryException("Failed to set data for '" + Ident + "'");
}

Integer TRegIniFile::ReadInteger(const std::string& Section, const std::string& Ident, Integer Default) {
  Integer Result = Default;
  InSection(Section, false, [&] {
    switch (GetDataType(Ident)) {
      case rdString:
      case rdExpandString: Result = StrToIntDef(TRegistry::ReadString(Ident), Default); break;
      case rdInteger: Result = TRegistry::ReadInteger(Ident); break;
      default: break;
    }
  });
  return Result;
}

// Stored as text, so 42 becomes the string "42". ReadInteger of this class reads it back, while
// the one-argument TRegistry::ReadInteger would raise on its type.
void TRegIniFile::WriteInteger(const std::string& Section, const std::string& Ident, Integer Value) {
  WriteString(Section, Ident, IntToStr(Value));
}

bool TRegIniFile::ReadBool(const std::string& Section, const std::string& Ident, bool Default) {
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TRegIniFile::WriteBool(const std::string& Section, const std::string& Ident, bool Value) {
  WriteString(Section, Ident, Value ? "1" : "0");
}

void TRegIniFile::ReadSection(const std::string& Section, TStrings* Strings) {
  if (!Strings) return;
  // Cleared before the section is opened, so a missing section gives an empty list and not the old
  // contents.
  Strings->Clear();
  InSection(Section, false, [&] { GetValueNames(Strings); });
}

void TRegIniFile::ReadSections(TStrings* Strings) { GetKeyNames(Strings); }

void TRegIniFile::ReadSectionValues(const std::string& Section, TStrings* Strings) {
  if (!Strings) return;
  TStringList Names;
  ReadSection(Section, &Names);
  Strings->BeginUpdate();
  Strings->Clear();
  // ReadString opens the section anew for each name. A binary value has no text form here and
  // appears as "Name=".
  for (Integer I = 0; I < Names.Count(); ++I)
    Strings->Add(Names[I] + "=" + ReadString(Section, Names[I], ""));
  Strings->EndUpdate();
}

void TRegIniFile::EraseSection(const std::string& Section) {
  // Both tests protect other data: an empty Section would name the file's own key, and without an
  // open key the path would start at the root.
  if (!Section.empty() && FKeyOpen) TRegistry::DeleteKey(Section);
}

// Despite its name this removes a single value. A missing section or value is passed over
// silently, and the section is not created.
void TRegIniFile::DeleteKey(const std::string& Section, const std::string& Ident) {
  InSection(Section, false, [&] { DeleteValue(Ident); });
}

#include "platform/classes/IniFiles.h"

#include "platform/classes/StringList.h"
#include "platform/classes/Streams.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/TextFile.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Settings files are small; anything larger is not one and is refused
// rather than read into memory.
constexpr Int64 MaxIniFileSize = 64 * 1024 * 1024;

// The text without the bytes up to blank at either end, as Trim gives it.
std::string_view TrimmedView(std::string_view S) {
  size_t I = 0, N = S.size();
  while (I < N && static_cast<unsigned char>(S[I]) <= ' ') ++I;
  while (N > I && static_cast<unsigned char>(S[N - 1]) <= ' ') --N;
  return S.substr(I, N - I);
}

std::string_view TrimmedLeftView(std::string_view S) {
  size_t I = 0;
  while (I < S.size() && static_cast<unsigned char>(S[I]) <= ' ') ++I;
  return S.substr(I);
}

// "[Name]" (anything after the closing bracket is ignored). Lines are looked
// at in place: a value of many megabytes is not copied to find that it is none.
bool ParseSection(std::string_view Line, std::string& Name) {
  const std::string_view T = TrimmedLeftView(Line);
  if (T.empty() || T[0] != '[') return false;
  const size_t Close = T.find(']');
  if (Close == std::string_view::npos) return false;
  Name.assign(TrimmedView(T.substr(1, Close - 1)));
  return true;
}

// "key = value": blanks around both trimmed, the value is all after the first "=".
bool ParseKeyView(std::string_view Line, std::string_view& Key, std::string_view& Value) {
  const std::string_view T = TrimmedLeftView(Line);
  if (T.empty() || T[0] == ';' || T[0] == '[') return false;
  const size_t Eq = T.find('=');
  if (Eq == std::string_view::npos) return false;
  Key = TrimmedView(T.substr(0, Eq));
  Value = TrimmedView(T.substr(Eq + 1));
  return !Key.empty();
}

bool ParseKey(std::string_view Line, std::string& Key, std::string& Value) {
  std::string_view K, V;
  if (!ParseKeyView(Line, K, V)) return false;
  Key.assign(K);
  Value.assign(V);
  return true;
}

// Names AnsiSameText finds equal have the same folded form (a few others too).
std::string FoldKey(std::string_view Name) { return AnsiLowerCase(AnsiUpperCase(Name)); }

bool HasLineBreak(const std::string& S) { return S.find_first_of("\r\n") != std::string::npos; }

// What identifies one version of the file on disk.
struct TFileStamp {
  bool Exists = false;
  dev_t Device = 0;
  ino_t Inode = 0;
  off_t Size = 0;
  Int64 MTimeNs = 0;
  bool operator==(const TFileStamp&) const = default;
};

TFileStamp StampOf(const std::string& FileName) {
  TFileStamp S;
  struct stat St;
  if (::stat(FileName.c_str(), &St) != 0) return S;
  S.Exists = true;
  S.Device = St.st_dev;
  S.Inode = St.st_ino;
  S.Size = St.st_size;
  S.MTimeNs = static_cast<Int64>(St.st_mtim.tv_sec) * 1000000000 + St.st_mtim.tv_nsec;
  return S;
}

}  // namespace

bool WriteFileAtomically(const std::string& FileName, const std::string& Bytes, std::string& Reason,
                         std::string* Note) {
  if (Note) Note->clear();
  try {
    TAtomicFileStream Stream(FileName);
    Stream.WriteBuffer(Bytes.data(), static_cast<Int64>(Bytes.size()));
    Stream.Commit();
    if (Note) *Note = Stream.Note();
    return true;
  } catch (const EFWriteError& E) {
    Reason = E.Reason();
    return false;
  }
}

// ---------------------------------------------------------------- TCustomIniFile

TCustomIniFile::TCustomIniFile(const std::string& FileName) : FFileName(FileName) {}

TCustomIniFile::~TCustomIniFile() = default;

bool TCustomIniFile::SectionExists(const std::string& Section) {
  TStringList Keys;
  ReadSection(Section, &Keys);
  return Keys.Count() > 0;
}

bool TCustomIniFile::ValueExists(const std::string& Section, const std::string& Ident) {
  TStringList Keys;
  ReadSection(Section, &Keys);
  return Keys.IndexOf(Ident) >= 0;
}

Integer TCustomIniFile::ReadInteger(const std::string& Section, const std::string& Ident, Integer Default) {
  return StrToIntDef(ReadString(Section, Ident, ""), Default);
}

void TCustomIniFile::WriteInteger(const std::string& Section, const std::string& Ident, Integer Value) {
  WriteString(Section, Ident, IntToStr(Value));
}

bool TCustomIniFile::ReadBool(const std::string& Section, const std::string& Ident, bool Default) {
  std::string S = ReadString(Section, Ident, "");
  Integer N;
  if (TryStrToInt(S, N)) return N != 0;
  // Hand-edited files say so in words.
  if (SameText(S, "true")) return true;
  if (SameText(S, "false")) return false;
  return Default;
}

void TCustomIniFile::WriteBool(const std::string& Section, const std::string& Ident, bool Value) {
  WriteString(Section, Ident, Value ? "1" : "0");
}

Double TCustomIniFile::ReadFloat(const std::string& Section, const std::string& Ident, Double Default) {
  Double Value;
  return TryStrToFloat(ReadString(Section, Ident, ""), Value) ? Value : Default;
}

void TCustomIniFile::WriteFloat(const std::string& Section, const std::string& Ident, Double Value) {
  if (!std::isfinite(Value))
    throw EConvertError("Cannot write " + FloatToStr(Value) + " to [" + Section + "] " + Ident +
                        " of " + FFileName + ": not a finite number");
  WriteString(Section, Ident, FloatToStr(Value));
}

TDateTime TCustomIniFile::ReadDate(const std::string& Section, const std::string& Ident, TDateTime Default) {
  TDateTime Value;
  return TryStrToDate(ReadString(Section, Ident, ""), Value) ? Value : Default;
}

TDateTime TCustomIniFile::ReadDateTime(const std::string& Section, const std::string& Ident,
                                       TDateTime Default) {
  TDateTime Value;
  return TryStrToDateTime(ReadString(Section, Ident, ""), Value) ? Value : Default;
}

TDateTime TCustomIniFile::ReadTime(const std::string& Section, const std::string& Ident, TDateTime Default) {
  TDateTime Value;
  return TryStrToTime(ReadString(Section, Ident, ""), Value) ? Value : Default;
}

void TCustomIniFile::WriteDate(const std::string& Section, const std::string& Ident, TDateTime Value) {
  WriteString(Section, Ident, DateToStr(Value));
}

void TCustomIniFile::WriteDateTime(const std::string& Section, const std::string& Ident, TDateTime Value) {
  WriteString(Section, Ident, DateTimeToStr(Value));
}

void TCustomIniFile::WriteTime(const std::string& Section, const std::string& Ident, TDateTime Value) {
  WriteString(Section, Ident, TimeToStr(Value));
}

// ---------------------------------------------------------------- TIniFile

// The file's lines as they stand, so that a rewrite keeps comments, blank
// lines and anything else it does not understand.
class TIniFileData {
public:
  std::vector<std::string> Lines;
  std::string LineBreak = "\r\n";
  bool Bom = false;
  // The file exists but could not be read: writing would destroy it.
  std::string ReadFailure;
  TFileStamp Stamp;
  bool Loaded = false;

  // [First, Last) of the lines of the first section named Name (header
  // excluded); false when there is none.
  bool FindSection(const std::string& Name, size_t& Header, size_t& First, size_t& Last) const {
    const size_t S = SectionOrdinal(Name);
    if (S == std::string::npos) return false;
    Header = FHeaders[S].Line;
    First = Header + 1;
    Last = FHeaders[S].End;
    return true;
  }

  // Index of the first key line named Ident in the first section named
  // Section, or npos.
  size_t FindKey(const std::string& Section, const std::string& Ident, std::string* Value) const {
    const size_t S = SectionOrdinal(Section);
    if (S == std::string::npos) return std::string::npos;
    THeader& H = FHeaders[S];
    if (!H.Keys) {
      // Built on the section's first lookup: key lines by folded name, in file order.
      H.Keys = std::make_unique<TNameIndex>();
      std::string_view K, V;
      for (size_t I = H.Line + 1; I < H.End; ++I)
        if (ParseKeyView(Lines[I], K, V)) (*H.Keys)[FoldKey(K)].push_back(I);
    }
    const std::string Name = Trim(Ident);
    const auto It = H.Keys->find(FoldKey(Name));
    if (It == H.Keys->end()) return std::string::npos;
    std::string_view K, V;
    for (size_t I : It->second)
      if (ParseKeyView(Lines[I], K, V) && AnsiSameText(K, Name)) {
        if (Value) Value->assign(V);
        return I;
      }
    return std::string::npos;
  }

  // Fn(Key, Value) for each key line of the first section named Section.
  template <class F>
  void ForEachKey(const std::string& Section, F Fn) const {
    size_t Header, First, Last;
    if (!FindSection(Section, Header, First, Last)) return;
    std::string K, V;
    for (size_t I = First; I < Last; ++I)
      if (ParseKey(Lines[I], K, V)) Fn(K, V);
  }

  // The section names in file order, each name (ignoring case) once.
  std::vector<std::string> SectionNames() const {
    Index();
    std::vector<std::string> Names;
    for (size_t S = 0; S < FHeaders.size(); ++S)
      if (SectionOrdinal(FHeaders[S].Name) == S) Names.push_back(FHeaders[S].Name);
    return Names;
  }

  // To be called whenever Lines change.
  void Changed() {
    FIndexed = false;
    FHeaders.clear();
    FByName.clear();
  }

  void Parse(const std::string& Bytes) {
    Lines.clear();
    Changed();
    Bom = Bytes.size() >= 3 && Bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    std::string Text = TextFromFileBytes(Bytes);
    size_t Break = Text.find_first_of("\r\n");
    LineBreak = Break == std::string::npos || (Text[Break] == '\r' && Break + 1 < Text.size() &&
                                               Text[Break + 1] == '\n')
                    ? "\r\n"
                    : Text.substr(Break, 1);
    size_t P = 0, N = Text.size();
    while (P < N) {
      size_t Start = P;
      while (P < N && Text[P] != '\r' && Text[P] != '\n') ++P;
      Lines.push_back(Text.substr(Start, P - Start));
      if (P < N && Text[P] == '\r') {
        ++P;
        if (P < N && Text[P] == '\n') ++P;
      } else if (P < N) {
        ++P;
      }
    }
  }

  std::string Bytes() const {
    std::string Result = Bom ? "\xEF\xBB\xBF" : "";
    size_t Size = Result.size();
    for (const auto& L : Lines) Size += L.size() + LineBreak.size();
    Result.reserve(Size);
    for (const auto& L : Lines) {
      Result += L;
      Result += LineBreak;
    }
    return Result;
  }

private:
  // Names by their folded form; each candidate is checked with AnsiSameText.
  using TNameIndex = std::unordered_map<std::string, std::vector<size_t>>;
  struct THeader {
    size_t Line;        // the header line
    size_t End;         // the next header line, or the end
    std::string Name;
    std::unique_ptr<TNameIndex> Keys;
  };
  // The section headers, found once per version of the lines: every lookup
  // walking all lines made reading a file of many sections quadratic.
  mutable bool FIndexed = false;
  mutable std::vector<THeader> FHeaders;
  mutable TNameIndex FByName;  // header ordinals in file order

  void Index() const {
    if (FIndexed) return;
    FHeaders.clear();
    FByName.clear();
    std::string S;
    for (size_t I = 0; I < Lines.size(); ++I) {
      if (!ParseSection(Lines[I], S)) continue;
      if (!FHeaders.empty()) FHeaders.back().End = I;
      FByName[FoldKey(S)].push_back(FHeaders.size());
      FHeaders.push_back(THeader{I, Lines.size(), S, nullptr});
    }
    FIndexed = true;
  }

  // Ordinal of the first header named Name, or npos.
  size_t SectionOrdinal(const std::string& Name) const {
    Index();
    const auto It = FByName.find(FoldKey(Name));
    if (It == FByName.end()) return std::string::npos;
    for (size_t S : It->second)
      if (AnsiSameText(FHeaders[S].Name, Name)) return S;
    return std::string::npos;
  }
};

namespace {

std::string ResolveIniName(const std::string& FileName) {
  // A bare name means a file kept beside the program.
  if (!FileName.empty() && ExtractFilePath(FileName).empty()) return ExeDir() + FileName;
  return FileName;
}

// Strings cleared and filled by Fill within one update, ended also on failure.
template <class F>
void Refill(TStrings* Strings, F Fill) {
  Strings->BeginUpdate();
  TScopeGuard Guard([&] { Strings->EndUpdate(); });
  Strings->Clear();
  Fill();
}

}  // namespace

std::string ReadSettingsFile(const std::string& FileName, Int64 MaxSize, std::string& Failure,
                             bool& TooLarge) {
  Failure.clear();
  TooLarge = false;
  Integer Code = 0;
  int Fd = OpenFileForReading(FileName, Code);  // a pipe or device could block or never end
  if (Fd < 0) {
    if (Code == ioNotRegularFile)
      Failure = "not a regular file";
    else if (errno != ENOENT)
      Failure = std::strerror(errno);
    return {};
  }
  struct stat St {};
  if (::fstat(Fd, &St) != 0)
    Failure = std::strerror(errno);
  else if (St.st_size > MaxSize)
    TooLarge = true;
  if (!Failure.empty() || TooLarge) {
    ::close(Fd);
    return {};
  }
  std::string Result;
  char Buffer[65536];
  for (;;) {
    ssize_t N = ::read(Fd, Buffer, sizeof Buffer);
    if (N < 0 && errno == EINTR) continue;
    if (N < 0) {
      Failure = std::strerror(errno);
      Result.clear();
      break;
    }
    if (N == 0) break;
    Result.append(Buffer, static_cast<size_t>(N));
    if (static_cast<Int64>(Result.size()) > MaxSize) {  // grew while being read
      TooLarge = true;
      Result.clear();
      break;
    }
  }
  ::close(Fd);
  return Result;
}

TSettingsFileLock::TSettingsFileLock(const std::string& FileName) : FTarget(FollowFileLinks(FileName)) {
  // A writer renames a new file over the old one, so the file locked may no
  // longer be the one the name stands for: lock again until they agree.
  for (int Attempt = 0; Attempt < 1000; ++Attempt) {
    FCreated = false;
    // Not blocking: a pipe in the file's place would wait for a writer.
    int Fd = ::open(FTarget.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (Fd < 0 && errno == ENOENT) {
      Fd = ::open(FTarget.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      FCreated = Fd >= 0;
      if (Fd < 0 && errno == EEXIST) continue;  // another writer made it first
    }
    if (Fd < 0) return;
    int Locked;
    do Locked = ::flock(Fd, LOCK_EX);
    while (Locked != 0 && errno == EINTR);
    struct stat Held, Named;
    if (Locked != 0 || ::fstat(Fd, &Held) != 0) {
      ::close(Fd);
      return;
    }
    if (::stat(FTarget.c_str(), &Named) == 0 && Named.st_dev == Held.st_dev && Named.st_ino == Held.st_ino) {
      FHandle = Fd;
      return;
    }
    ::close(Fd);
  }
}

TSettingsFileLock::~TSettingsFileLock() {
  if (FHandle < 0) return;
  // The empty file made only to be locked goes again when nothing was written
  // to it; a waiting writer sees it gone and locks anew.
  struct stat Held, Named;
  if (FCreated && ::fstat(FHandle, &Held) == 0 && Held.st_size == 0 &&
      ::stat(FTarget.c_str(), &Named) == 0 && Named.st_dev == Held.st_dev && Named.st_ino == Held.st_ino)
    ::unlink(FTarget.c_str());
  ::close(FHandle);
}

bool KeepDamagedCopy(const std::string& FileName, const std::string& Bytes, std::string& Reason) {
  std::string Copy = FileName + ".damaged";
  struct stat St;
  for (int N = 2; N < 1000 && ::lstat(Copy.c_str(), &St) == 0; ++N)
    Copy = FileName + ".damaged-" + std::to_string(N);
  return WriteFileAtomically(Copy, Bytes, Reason);
}

TIniFile::TIniFile(const std::string& FileName)
    : TCustomIniFile(ResolveIniName(FileName)), FData(std::make_unique<TIniFileData>()) {}

TIniFile::~TIniFile() = default;

TIniFileData& TIniFile::Data() {
  TFileStamp Now = StampOf(FileName());
  if (!FData->Loaded || !(Now == FData->Stamp)) {
    std::string Failure;
    bool TooLarge = false;
    std::string Bytes = ReadSettingsFile(FileName(), MaxIniFileSize, Failure, TooLarge);
    // A file too large to be settings is left alone, as an unreadable one
    // is: the defaults are read, and nothing is written over it.
    if (TooLarge) Failure = "too large for a settings file (more than " + IntToStr(MaxIniFileSize) + " bytes)";
    FData->Parse(Bytes);
    FData->ReadFailure = Failure;
    FData->Stamp = Now;
    FData->Loaded = true;
  }
  return *FData;
}

std::string TIniFile::ReadProblem() {
  const std::string& Failure = Data().ReadFailure;
  return Failure.empty() ? std::string() : "The settings file \"" + FileName() + "\" was not read (" + Failure + ")";
}

template <class F>
void TIniFile::Change(F Edit) {
  TSettingsFileLock Lock(FileName());
  // Another program may have changed the file since it was read, within the
  // same tick of the clock: read it again now that nobody else can write.
  FData->Loaded = false;
  TIniFileData& D = Data();
  const bool Edited = Edit(D);
  D.Changed();
  if (Edited) Save(Lock.Target());
}

void TIniFile::Save(const std::string& Target) {
  if (!FData->ReadFailure.empty()) {
    FData->Loaded = false;
    throw EIniFileException("Unable to write to " + FileName() + ". " + FData->ReadFailure);
  }
  std::string Reason;
  if (!WriteFileAtomically(Target, FData->Bytes(), Reason)) {
    // What is on disk is what counts: read it again next time.
    FData->Loaded = false;
    throw EIniFileException("Unable to write to " + FileName() + ". " + Reason);
  }
  FData->Stamp = StampOf(FileName());
}

std::string TIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                 const std::string& Default) {
  std::string Value;
  return Data().FindKey(Section, Ident, &Value) == std::string::npos ? Default : Value;
}

void TIniFile::WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) {
  std::string Key = Trim(Ident);
  if (HasLineBreak(Section) || Section.find(']') != std::string::npos)
    throw EIniFileException("Unable to write to " + FileName() + ": section name \"" + Section +
                            "\" cannot be stored");
  if (Key.empty() || HasLineBreak(Key) || Key.find('=') != std::string::npos || Key[0] == ';' ||
      Key[0] == '[')
    throw EIniFileException("Unable to write to " + FileName() + ": key name \"" + Ident +
                            "\" cannot be stored");
  if (HasLineBreak(Value))
    throw EIniFileException("Unable to write to " + FileName() + ": the value of [" + Section + "] " +
                            Ident + " holds a line break");
  Change([&](TIniFileData& D) {
    size_t Header, First, Last;
    if (!D.FindSection(Section, Header, First, Last)) {
      D.Lines.push_back("[" + Section + "]");
      D.Lines.push_back(Key + "=" + Value);
      return true;
    }
    size_t I = D.FindKey(Section, Key, nullptr);
    if (I != std::string::npos) {
      // The key keeps the spelling it has in the file.
      std::string_view K, V;
      ParseKeyView(D.Lines[I], K, V);
      D.Lines[I] = std::string(K) + "=" + Value;
    } else {
      // After the last key of the section, so that comments and blank lines
      // that close it stay where they are.
      size_t At = First;
      std::string_view K, V;
      for (size_t J = First; J < Last; ++J)
        if (ParseKeyView(D.Lines[J], K, V)) At = J + 1;
      D.Lines.insert(D.Lines.begin() + static_cast<ptrdiff_t>(At), Key + "=" + Value);
    }
    return true;
  });
}

void TIniFile::ReadSection(const std::string& Section, TStrings* Strings) {
  if (!Strings) return;
  TIniFileData& D = Data();
  Refill(Strings, [&] {
    D.ForEachKey(Section, [&](const std::string& K, const std::string& /*Value*/) { Strings->Add(K); });
  });
}

void TIniFile::ReadSections(TStrings* Strings) {
  if (!Strings) return;
  TIniFileData& D = Data();
  Refill(Strings, [&] {
    for (const std::string& S : D.SectionNames()) Strings->Add(S);
  });
}

void TIniFile::ReadSectionValues(const std::string& Section, TStrings* Strings) {
  if (!Strings) return;
  TIniFileData& D = Data();
  Refill(Strings, [&] {
    D.ForEachKey(Section, [&](const std::string& K, const std::string& V) { Strings->Add(K + "=" + V); });
  });
}

void TIniFile::EraseSection(const std::string& Section) {
  if (!SectionExists(Section)) return;  // nothing to lock the file for
  Change([&](TIniFileData& D) {
    size_t Header, First, Last;
    bool Changed = false;
    // Every section of that name goes: a later duplicate would otherwise
    // take the erased one's place.
    while (D.FindSection(Section, Header, First, Last)) {
      D.Lines.erase(D.Lines.begin() + static_cast<ptrdiff_t>(Header),
                    D.Lines.begin() + static_cast<ptrdiff_t>(Last));
      D.Changed();
      Changed = true;
    }
    return Changed;
  });
}

void TIniFile::DeleteKey(const std::string& Section, const std::string& Ident) {
  if (!ValueExists(Section, Ident)) return;
  Change([&](TIniFileData& D) {
    size_t I = D.FindKey(Section, Ident, nullptr);
    if (I == std::string::npos) return false;
    D.Lines.erase(D.Lines.begin() + static_cast<ptrdiff_t>(I));
    return true;
  });
}

bool TIniFile::SectionExists(const std::string& Section) {
  size_t Header, First, Last;
  return Data().FindSection(Section, Header, First, Last);
}

bool TIniFile::ValueExists(const std::string& Section, const std::string& Ident) {
  return Data().FindKey(Section, Ident, nullptr) != std::string::npos;
}

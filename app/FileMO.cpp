// The recent-files list and its menu items.
#include "app/FileMO.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/IniFiles.h"
#include "platform/controls/Menus.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileNames.h"

#include <algorithm>

namespace {
constexpr const char* Section = "FileOpen";
// Start of each created item's component name, as in "FileOpen3" for key 3. FileOfItem strips it
// again to get the key, so both must use the same prefix.
constexpr const char* ItemPrefix = "FileOpen";

std::string Key(Integer K) { return std::to_string(K); }

// A file name as a menu caption: "&" would mark the next letter as the
// item's access key and vanish from the text.
std::string CaptionOf(const std::string& FileName) {
  // "R&D.dat" becomes "R&&D.dat", which the menu shows with a single "&".
  std::string S;
  S.reserve(FileName.size());
  for (char C : FileName) {
    if (C == '&') S += '&';
    S += C;
  }
  return S;
}
}  // namespace

TFileMenuOpens::TFileMenuOpens(TComponent* AOwner) : TComponent(AOwner) {
  // The entries need their size before SetIniFileName, whose ReadList assigns to them by index.
  FEntries.assign(static_cast<size_t>(FNumbers), "");
  // At design time no ini file is opened: FIni stays null, which Store, Erase and SetRegPath test
  // for.
  if (!Designing()) SetIniFileName(ChangeFileExt(ExeFileName(), ".in"));
}

TFileMenuOpens::~TFileMenuOpens() {
  // Frees the created items and ends the menu's notification, so a menu that outlives this object
  // does not notify a destroyed one.
  SetMenus(nullptr);
}

bool TFileMenuOpens::Designing() const { return ComponentState().Contains(csDesigning); }

void TFileMenuOpens::SetIniFileName(const std::string& Value) {
  FIniName = Value;
  FIni = std::make_unique<TIniFile>(Value);
  ReadList();
  RebuildMenu();
}

// A key that fails to read becomes an empty entry and the loop goes on, so one bad key does not
// cost the others.
void TFileMenuOpens::ReadList() {
  for (Integer K = 1; K <= FNumbers; ++K) {
    std::string V;
    try {
      V = FIni->ReadString(Section, Key(K), "");
    } catch (const Exception& E) {
      StorageFailed(E.Message());
    }
    FEntries[static_cast<size_t>(K - 1)] = V;
  }
  // The program starts with its defaults; the user hears why.
  const std::string Problem = FIni->ReadProblem();
  if (!Problem.empty() && !FStorageReported && FStorageError.empty())
    FStorageError = Problem + ": the defaults are used and recent files are not kept";
}

void TFileMenuOpens::StorageFailed(const std::string& Message) {
  // The first problem is the one kept. Once TakeStorageError has handed it out, later ones are
  // dropped, so a failing disk does not repeat its message at every write.
  if (FStorageReported || !FStorageError.empty()) return;
  FStorageError = "Recent files are not kept: " + Message;
}

std::string TFileMenuOpens::TakeStorageError() {
  if (FStorageReported || FStorageError.empty()) return "";
  FStorageReported = true;
  return FStorageError;
}

void TFileMenuOpens::Store(Integer K, const std::string& Value) {
  // Memory is updated before the file, so a failed write still leaves the list usable for this
  // run.
  FEntries[static_cast<size_t>(K - 1)] = Value;
  if (!FIni) return;
  try {
    FIni->WriteString(Section, Key(K), Value);
  } catch (const Exception& E) {
    StorageFailed(E.Message());
  }
}

void TFileMenuOpens::Erase(Integer K) {
  if (!FIni) return;
  try {
    FIni->DeleteKey(Section, Key(K));
  } catch (const Exception& E) {
    StorageFailed(E.Message());
  }
}

void TFileMenuOpens::SetNumbers(Integer Value) {
  if (Value < 0) throw ERangeError("Numbers must not be negative, got " + std::to_string(Value));
  if (Designing()) {
    FNumbers = Value;
    FEntries.resize(static_cast<size_t>(Value));
    return;
  }
  const Integer Old = FNumbers;
  FNumbers = Value;
  if (Value > Old) {
    // Store assigns to FEntries, so the room must exist before the loop. Going from 4 to 6 stores
    // keys 5 and 6; going from 4 to 2 erases keys 3 and 4.
    FEntries.resize(static_cast<size_t>(Value));
    for (Integer K = Old + 1; K <= Value; ++K) Store(K, "");
  } else if (Value < Old) {
    for (Integer K = Value + 1; K <= Old; ++K) Erase(K);
    FEntries.resize(static_cast<size_t>(Value));
  }
  RebuildMenu();
}

void TFileMenuOpens::SetRegPath(const std::string& Value) {
  if (Designing() || Value == FRegPath) {
    FRegPath = Value;
    return;
  }
  FRegPath = Value;
  for (Integer K = 1; K <= FNumbers; ++K) {
    bool Exists = false;
    try {
      Exists = FIni && FIni->ValueExists(Section, Key(K));
    } catch (const Exception& E) {
      StorageFailed(E.Message());
    }
    // A key whose check failed counts as missing, and what is written is the entry held in memory.
    if (!Exists) Store(K, FEntries[static_cast<size_t>(K - 1)]);
  }
  RebuildMenu();
}

void TFileMenuOpens::SetOnAction(TNotifyEvent Value) {
  FOnAction = std::move(Value);
  // Items receive the handler when they are made, so those already shown are made anew.
  RebuildMenu();
}

void TFileMenuOpens::SetMenuIndex(Integer Value) {
  FMenuIndex = Value;
  RebuildMenu();
}

void TFileMenuOpens::SetMenus(TMenuItem* Value) {
  if (FMenus == Value) return;
  // The old items go while their parent is still alive and still the current menu. With a null
  // Value the final RebuildMenu returns at once.
  FreeCreated();
  if (FMenus) FMenus->RemoveFreeNotification(this);
  FMenus = Value;
  if (FMenus) FMenus->FreeNotification(this);
  RebuildMenu();
}

void TFileMenuOpens::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FMenus) {
    // Its sub-items go with it.
    FMenus = nullptr;
    // Forgotten, not deleted: the dying menu owns these items and a delete here would free them
    // twice.
    FCreated.clear();
    return;
  }
  // An item destroyed by someone else leaves the list, so FreeCreated does not delete it again.
  FCreated.erase(std::remove(FCreated.begin(), FCreated.end(), AComponent), FCreated.end());
}

void TFileMenuOpens::Loaded() {
  TComponent::Loaded();
  // RebuildMenu does nothing while csLoading is set, so the setters called during loading leave
  // the building of the menu to this call.
  RebuildMenu();
}

void TFileMenuOpens::AddFile(const std::string& FileName) {
  if (std::find(FEntries.begin(), FEntries.end(), FileName) != FEntries.end()) return;
  if (FNumbers < 1) return;
  // Runs from the last key down so that each entry is copied before it is overwritten. With A, B,
  // C, D and a new E, key 4 takes C, key 3 takes B, key 2 takes A, and E then goes to key 1.
  for (Integer K = FNumbers; K >= 2; --K) Store(K, FEntries[static_cast<size_t>(K - 2)]);
  Store(1, FileName);
  RebuildMenu();
}

void TFileMenuOpens::FreeCreated() {
  // Exactly the items made here: names alone could meet an item made by
  // someone else, or miss one made behind a free key.
  std::vector<TMenuItem*> Items;
  // FCreated is emptied before the first delete, so nothing reached from a destructor finds a
  // half-freed item in it, and the loop walks a list no one else changes.
  Items.swap(FCreated);
  for (TMenuItem* Item : Items) {
    Item->RemoveFreeNotification(this);
    delete Item;
  }
}

void TFileMenuOpens::RebuildMenu() {
  if (Designing() || !FMenus || ComponentState().Contains(csLoading)) return;
  FreeCreated();
  for (Integer K = 1; K <= FNumbers; ++K) {
    const std::string& Name = FEntries[static_cast<size_t>(K - 1)];
    if (Name.empty()) continue;
    auto* Item = new TMenuItem(FMenus);
    // The name carries the key, not the position: with keys 1 and 3 filled, the second item is
    // "FileOpen3" and still leads to the right file.
    Item->SetName(ItemPrefix + Key(K));
    Item->SetCaption(CaptionOf(Name));
    Item->SetOnClick(FOnAction);
    // Every listed file shows, right after those before it, whatever keys
    // are free between them.
    const Integer At = std::clamp(FMenuIndex + static_cast<Integer>(FCreated.size()), 0, FMenus->Count());
    // With MenuIndex 2 and one item already made, the next goes to position 3. The clamp turns an
    // index beyond the menu's end into an append and a negative one into 0.
    FMenus->Insert(At, Item);
    Item->FreeNotification(this);
    FCreated.push_back(Item);
  }
}

std::string TFileMenuOpens::FileAt(Integer K) const {
  if (K < 1 || K > FNumbers) return "";
  return FEntries[static_cast<size_t>(K - 1)];
}

std::string TFileMenuOpens::FileOfItem(TObject* Item) const {
  auto* M = dynamic_cast<TMenuItem*>(Item);
  // Membership is tested by pointer first, so an item that merely has a similar name gets "", as
  // does a null Item, for which the cast yields null.
  if (!M || std::find(FCreated.begin(), FCreated.end(), M) == FCreated.end()) return "";
  const std::string& Name = M->Name();
  const std::string Prefix = ItemPrefix;
  if (Name.rfind(Prefix, 0) != 0) return "";
  try {
    // "FileOpen3" gives key 3, the entry at index 2. An item renamed to something without a number
    // makes stoi throw and ends as "", and FileAt answers "" for a key outside 1..Numbers.
    return FileAt(std::stoi(Name.substr(Prefix.size())));
  } catch (const std::exception&) {
    return "";
  }
}

void TFileMenuOpens::Publish(TPublisher<TFileMenuOpens>& P) {
  P.Property("OnAction", &TFileMenuOpens::OnAction, &TFileMenuOpens::SetOnAction);
  P.Property("RegPath", &TFileMenuOpens::RegPath, &TFileMenuOpens::SetRegPath);
  // The defaults given here, 4 and 0 for MenuIndex, must stay equal to the initial values of
  // FNumbers and FMenuIndex.
  P.Property("Numbers", &TFileMenuOpens::Numbers, &TFileMenuOpens::SetNumbers).Default(4);
  P.Property("Menus", &TFileMenuOpens::Menus, &TFileMenuOpens::SetMenus);
  P.Property("MenuIndex", &TFileMenuOpens::MenuIndex, &TFileMenuOpens::SetMenuIndex).Default(0);
}

void RegisterFileMOClasses() { RegisterClass(TFileMenuOpens::StaticClass()); }

/*
 * Builds menus as trees of items under a root item that each menu owns, and shows them through Qt
 * as popup menus or as a window's menu bar. An item enters a command-id registry when it is
 * constructed and leaves it when destroyed. A choice in a popup or a bar list is posted as
 * WM_COMMAND to a helper window, which looks the id up and clicks the item. Changes climb from the
 * item to the root's menu, and a main menu on show then schedules a refresh of its bar. An item
 * linked to an action takes over the action's values while the two still agree.
 */
#include "platform/controls/Menus.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/controls/DialogAnswers.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ImgList.h"
#include "platform/rtl/Strings.h"

#include "platform/controls/qt_Window.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <cctype>
#include <map>

// --- Short cuts -----------------------------------------------------------------------

const TTypeInfo* TShortCutTypeInfo() {
  // The static keeps one description alive for the whole run, so the returned pointer stays valid
  // and is the same on each call.
  static const TTypeInfo Info = MakeIntegerTypeInfo("TShortCut", 0, 65535);
  return &Info;
}

// The low byte holds the key and the modifier bits are or-ed in above it, so 'S' with ssCtrl gives
// 0x53 | scCtrl. A key above 0xFF would run into the modifier bits and yields 0, which the menu
// code reads as "no short cut".
TShortCut ShortCut(Word Key, TShiftState Shift) {
  if ((Key & 0xFF00) != 0) return 0;
  TShortCut Result = Key;
  if (Shift.Contains(ssShift)) Result |= scShift;
  if (Shift.Contains(ssCtrl)) Result |= scCtrl;
  if (Shift.Contains(ssAlt)) Result |= scAlt;
  return Result;
}

// The reverse of ShortCut: Shift is emptied first, so nothing the caller left in it survives.
void ShortCutToKey(TShortCut AShortCut, Word& Key, TShiftState& Shift) {
  Key = AShortCut & 0xFF;
  Shift = {};
  if (AShortCut & scShift) Shift.Include(ssShift);
  if (AShortCut & scCtrl) Shift.Include(ssCtrl);
  if (AShortCut & scAlt) Shift.Include(ssAlt);
}

namespace {
struct TKeyName {
  Word Key;
  const char* Name;
};
const TKeyName KeyNames[] = {
    {VK_BACK, "BkSp"},   {VK_TAB, "Tab"},     {VK_ESCAPE, "Esc"},   {VK_RETURN, "Enter"},
    {VK_SPACE, "Space"}, {VK_PRIOR, "PgUp"},  {VK_NEXT, "PgDn"},    {VK_END, "End"},
    {VK_HOME, "Home"},   {VK_LEFT, "Left"},   {VK_UP, "Up"},        {VK_RIGHT, "Right"},
    {VK_DOWN, "Down"},   {VK_INSERT, "Ins"},  {VK_DELETE, "Del"},   {VK_ADD, "Num +"},
    {VK_SUBTRACT, "Num -"}, {VK_MULTIPLY, "Num *"}, {VK_DIVIDE, "Num /"},
};

// The one source of key names for both directions: ShortCutToText prints them and TextToShortCut
// searches them, so a key added here works both ways. Digits and capital letters name themselves,
// and VK_F1 + 4 gives "F5". An empty result means the key has no name.
std::string KeyText(Word Key) {
  if ((Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z')) return std::string(1, static_cast<char>(Key));
  if (Key >= VK_F1 && Key <= VK_F12) return "F" + std::to_string(Key - VK_F1 + 1);
  for (const TKeyName& K : KeyNames)
    if (K.Key == Key) return K.Name;
  return "";
}

// Registry of live items by command id, for WM_COMMAND dispatch.
std::map<Word, TMenuItem*>& CommandItems() {
  static std::map<Word, TMenuItem*> M;
  return M;
}

// Ids run from 1 to 0xFFFF and then start again at 1, so 0 is never given out. The search goes on
// from the last id instead of taking the lowest free one, which keeps a freed id out of use for a
// while: a command still in the message queue then finds no item rather than a different one.
Word AllocateCommand(TMenuItem* Item) {
  static Word Next = 0;
  auto& M = CommandItems();
  // 0xFFFF tries visit each possible id once; if all are taken, the loop ends and the error is
  // raised.
  for (Integer Tries = 0; Tries < 0xFFFF; ++Tries) {
    Next = static_cast<Word>(Next == 0xFFFF ? 1 : Next + 1);
    if (M.find(Next) == M.end()) {
      M[Next] = Item;
      return Next;
    }
  }
  throw EMenuError("Out of menu command ids");
}

// Returns null once the item is destroyed, since its destructor erases the entry. Code that runs
// later than the choice keeps the id and asks here, rather than holding on to the pointer.
TMenuItem* ItemOfCommand(Word Command) {
  auto& M = CommandItems();
  auto It = M.find(Command);
  return It == M.end() ? nullptr : It->second;
}

// The window that receives the commands of popup menus, so that the chosen
// item runs from the event loop after Popup has returned.
HWND PopupListWindow() {
  static HWND Wnd = nullptr;
  // The window is made on first use, and made again if the handle no longer names a window.
  if (!Wnd || !IsWindow(Wnd)) {
    Wnd = AllocateHWnd([](TMessage& Message) {
      if (Message.Msg != WM_COMMAND) return;
      TMenuItem* Item = ItemOfCommand(LOWORD(Message.WParam));
      // The item may have been destroyed between the posting and the arrival of the message.
      if (!Item) return;
      try {
        Item->Click();
      } catch (...) {
        // The handler runs straight from the message loop, so an error goes to the application's
        // handler with the item as sender; without an Application object it travels on.
        if (Application) Application->HandleException(Item);
        else throw;
      }
      Message.Result = 0;
    });
  }
  return Wnd;
}
}  // namespace

// Modifiers are written in the fixed order Shift, Ctrl, Alt. A key without a name gives an empty
// text even when modifiers are set, so no bare "Ctrl+" comes out.
std::string ShortCutToText(TShortCut AShortCut) {
  const std::string Name = KeyText(AShortCut & 0xFF);
  if (Name.empty()) return "";
  std::string Result;
  if (AShortCut & scShift) Result += "Shift+";
  if (AShortCut & scCtrl) Result += "Ctrl+";
  if (AShortCut & scAlt) Result += "Alt+";
  return Result + Name;
}

// Prefixes may come in any order and any case. For "ctrl+shift+f5" the first pass takes off
// "ctrl+", the second "shift+", and the third finds nothing and ends the loop; "f5" then matches
// the name of VK_F5. Text whose rest names no key gives 0.
TShortCut TextToShortCut(const std::string& Text) {
  TShortCut Mods = 0;
  std::string Rest = Text;
  const struct { const char* Prefix; TShortCut Bit; } Prefixes[] = {
      {"Shift+", scShift}, {"Ctrl+", scCtrl}, {"Alt+", scAlt}};
  for (bool Found = true; Found;) {
    Found = false;
    for (const auto& P : Prefixes) {
      const size_t N = std::char_traits<char>::length(P.Prefix);
      // The strict comparison leaves at least one character for the key, so "Ctrl+" alone is not
      // stripped and ends as 0.
      if (Rest.size() > N && SameText(Rest.substr(0, N), P.Prefix)) {
        Mods |= P.Bit;
        Rest = Rest.substr(N);
        Found = true;
      }
    }
  }
  // Trying each key code against KeyText avoids a second table that would have to be kept in step
  // with the first.
  for (Word Key = 1; Key < 256; ++Key) {
    const std::string Name = KeyText(Key);
    if (!Name.empty() && SameText(Name, Rest)) return static_cast<TShortCut>(Key | Mods);
  }
  return 0;
}

// A single "&" is dropped and a doubled one becomes a plain "&": "Save && E&xit" gives "Save &
// Exit". A lone "&" at the end is dropped too.
std::string StripHotkey(const std::string& Text) {
  std::string Result;
  Result.reserve(Text.size());
  for (size_t I = 0; I < Text.size(); ++I) {
    if (Text[I] == '&') {
      if (I + 1 < Text.size() && Text[I + 1] == '&') {
        Result += '&';
        ++I;
      }
      continue;
    }
    Result += Text[I];
  }
  return Result;
}

// Returns the upper-cased character after the first single "&", or 0 if there is none: "Save &&
// E&xit" gives 'X'. The loop stops one short of the end, so a trailing "&" marks nothing.
char GetHotkey(const std::string& Text) {
  for (size_t I = 0; I + 1 < Text.size(); ++I) {
    if (Text[I] != '&') continue;
    if (Text[I + 1] == '&') {
      // Skips both halves of a doubled "&"; otherwise the second half would be taken as a marker
      // for the character after it.
      ++I;
      continue;
    }
    // toupper needs a value in the range of unsigned char, and a plain char may be negative.
    return static_cast<char>(std::toupper(static_cast<unsigned char>(Text[I + 1])));
  }
  return 0;
}

// --- TMenuActionLink ------------------------------------------------------------------

TMenuActionLink::TMenuActionLink(TMenuItem* AClient) : TActionLink(AClient), FItem(AClient) {}

// A property counts as linked only while the item's value equals the action's. Once the item is
// given a caption of its own, later captions of the action pass it by. The tests below follow the
// same rule for their own property.
bool TMenuActionLink::IsCaptionLinked() {
  return TActionLink::IsCaptionLinked() && FItem->Caption() == CustomAction()->Caption();
}
bool TMenuActionLink::IsCheckedLinked() {
  return TActionLink::IsCheckedLinked() && FItem->Checked() == CustomAction()->Checked();
}
bool TMenuActionLink::IsEnabledLinked() {
  return TActionLink::IsEnabledLinked() && FItem->Enabled() == CustomAction()->Enabled();
}
bool TMenuActionLink::IsHelpContextLinked() {
  return TActionLink::IsHelpContextLinked() && FItem->HelpContext() == CustomAction()->HelpContext();
}
bool TMenuActionLink::IsHintLinked() {
  return TActionLink::IsHintLinked() && FItem->Hint() == CustomAction()->Hint();
}
bool TMenuActionLink::IsImageIndexLinked() {
  return TActionLink::IsImageIndexLinked() && FItem->ImageIndex() == CustomAction()->ImageIndex();
}
bool TMenuActionLink::IsShortCutLinked() {
  return TActionLink::IsShortCutLinked() && FItem->ShortCut() == CustomAction()->ShortCut();
}
bool TMenuActionLink::IsVisibleLinked() {
  return TActionLink::IsVisibleLinked() && FItem->Visible() == CustomAction()->Visible();
}
bool TMenuActionLink::IsOnExecuteLinked() {
  return TActionLink::IsOnExecuteLinked() && FItem->OnClick() == CustomAction()->OnExecute();
}
// The test compares with the action's present value, so this setter has an effect only if it is
// called before the action takes on the new one. The same holds for the setters below.
void TMenuActionLink::SetCaption(const std::string& Value) {
  if (IsCaptionLinked()) FItem->SetCaption(Value);
}
void TMenuActionLink::SetChecked(bool Value) {
  if (IsCheckedLinked()) FItem->SetChecked(Value);
}
void TMenuActionLink::SetEnabled(bool Value) {
  if (IsEnabledLinked()) FItem->SetEnabled(Value);
}
void TMenuActionLink::SetHelpContext(Integer Value) {
  if (IsHelpContextLinked()) FItem->SetHelpContext(Value);
}
void TMenuActionLink::SetHint(const std::string& Value) {
  if (IsHintLinked()) FItem->SetHint(Value);
}
void TMenuActionLink::SetImageIndex(Integer Value) {
  if (IsImageIndexLinked()) FItem->SetImageIndex(Value);
}
void TMenuActionLink::SetShortCut(TShortCut Value) {
  if (IsShortCutLinked()) FItem->SetShortCut(Value);
}
void TMenuActionLink::SetVisible(bool Value) {
  if (IsVisibleLinked()) FItem->SetVisible(Value);
}
// Passes false for CheckDefaults, so the item takes over all of the action's values, whether or
// not they were still linked.
void TMenuActionLink::ActionChanged() {
  TActionLink::ActionChanged();
  if (auto* A = dynamic_cast<TBasicAction*>(FAction)) FItem->ActionChange(A, false);
}

// --- TMenuItem ------------------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) { FCommand = AllocateCommand(this); }

// The order matters: the command id goes first, so that a posted command can no longer find the
// item, then the item leaves its parent, and only then do the sub-items die.
TMenuItem::~TMenuItem() {
  Destroying();
  CommandItems().erase(FCommand);
  if (FParent) FParent->Remove(this);
  // Sub-items go with their parent, whoever owns them.
  while (!FItems.empty()) {
    TMenuItem* Item = FItems.back();
    FItems.pop_back();
    // With the parent cleared, the child's destructor does not call Remove on this item, which has
    // already taken it off the list.
    Item->FParent = nullptr;
    delete Item;
  }
  FActionLink.reset();
}

void TMenuItem::SetCaption(const std::string& Value) {
  if (FCaption == Value) return;
  FCaption = Value;
  MenuChanged(true);
}

// Keeps at most one checked radio item per group and level. Items of other groups and items that
// are not radio items stay as they are. The SetChecked(false) calls do not come back here, since
// only checking an item turns siblings off.
void TMenuItem::TurnSiblingsOff() {
  if (!FParent) return;
  for (TMenuItem* Item : FParent->FItems)
    if (Item != this && Item->FRadioItem && Item->FGroupIndex == FGroupIndex) Item->SetChecked(false);
}

// FChecked is set before the siblings are turned off, and the menu hears of the change last, when
// the group is consistent again.
void TMenuItem::SetChecked(bool Value) {
  if (FChecked == Value) return;
  FChecked = Value;
  if (Value && FRadioItem) TurnSiblingsOff();
  MenuChanged(false);
}

// A checked item that becomes a radio item joins its group as the checked one, so the others in
// the group give way.
void TMenuItem::SetRadioItem(bool Value) {
  if (FRadioItem == Value) return;
  FRadioItem = Value;
  if (FChecked && FRadioItem) TurnSiblingsOff();
  MenuChanged(false);
}

// Moving a checked radio item into another group unchecks that group's present choice; the group
// it leaves is then without one.
void TMenuItem::SetGroupIndex(Byte Value) {
  if (FGroupIndex == Value) return;
  FGroupIndex = Value;
  if (FChecked && FRadioItem) TurnSiblingsOff();
  MenuChanged(false);
}

void TMenuItem::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  MenuChanged(false);
}

void TMenuItem::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  MenuChanged(true);
}

// The siblings' flags are cleared directly, without a notice for each; the one MenuChanged at the
// end covers them all. Taking the default away from an item names no successor.
void TMenuItem::SetDefault(bool Value) {
  if (FDefault == Value) return;
  // One default item per menu level.
  if (Value && FParent)
    for (TMenuItem* Item : FParent->FItems)
      if (Item != this) Item->FDefault = false;
  FDefault = Value;
  MenuChanged(false);
}

void TMenuItem::SetShortCut(TShortCut Value) {
  if (FShortCut == Value) return;
  FShortCut = Value;
  MenuChanged(false);
}

void TMenuItem::SetImageIndex(Integer Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  MenuChanged(false);
}

void TMenuItem::SetBreak(TMenuBreak Value) {
  if (FBreak == Value) return;
  FBreak = Value;
  MenuChanged(true);
}

TBasicAction* TMenuItem::Action() const { return FActionLink ? FActionLink->Action() : nullptr; }

// The link is made on the first action and reused for later ones. Each action is asked to announce
// its destruction, and the request is withdrawn when the item lets go of it. Clearing the action
// drops the link, but the values already copied into the item are not reset here.
void TMenuItem::SetAction(TBasicAction* Value) {
  if (Action() == Value) return;
  if (!Value) {
    if (FActionLink && FActionLink->Action()) FActionLink->Action()->RemoveFreeNotification(this);
    FActionLink.reset();
    return;
  }
  if (!FActionLink) FActionLink = std::make_unique<TMenuActionLink>(this);
  if (FActionLink->Action()) FActionLink->Action()->RemoveFreeNotification(this);
  FActionLink->SetAction(Value);
  Value->FreeNotification(this);
  // While the form loads, only properties still at their defaults are filled in; at any other time
  // the action's values replace the item's.
  ActionChange(Value, FComponentState.Contains(csLoading));
}

// With CheckDefaults set, a property takes the action's value only if it still has its default: an
// item loaded with the caption "Close" keeps it, while an empty short cut is filled in. An action
// that is not a TCustomAction has no such values, and the item stays unchanged.
void TMenuItem::ActionChange(TBasicAction* Sender, bool CheckDefaults) {
  auto* A = dynamic_cast<TCustomAction*>(Sender);
  if (!A) return;
  // While loading, values the form stores for the item win over the action's.
  if (!CheckDefaults || FCaption.empty()) SetCaption(A->Caption());
  if (!CheckDefaults || !FChecked) SetChecked(A->Checked());
  if (!CheckDefaults || FEnabled) SetEnabled(A->Enabled());
  if (!CheckDefaults || FHelpContext == 0) SetHelpContext(A->HelpContext());
  if (!CheckDefaults || FHint.empty()) SetHint(A->Hint());
  if (!CheckDefaults || FImageIndex == -1) SetImageIndex(A->ImageIndex());
  if (!CheckDefaults || FShortCut == 0) SetShortCut(A->ShortCut());
  if (!CheckDefaults || FVisible) SetVisible(A->Visible());
  if (!CheckDefaults || !FAutoCheck) SetAutoCheck(A->AutoCheck());
  // Copying OnExecute makes the two handlers equal, which Click reads as "no handler of its own"
  // and so runs the action through the link.
  if (!CheckDefaults || !FOnClick) FOnClick = A->OnExecute();
}

TMenuItem* TMenuItem::Items(Integer Index) const {
  if (Index < 0 || Index >= Count())
    throw EMenuError("Menu index out of range (" + std::to_string(Index) + ")");
  return FItems[static_cast<size_t>(Index)];
}

void TMenuItem::Add(TMenuItem* Item) { Insert(Count(), Item); }

void TMenuItem::Add(const std::vector<TMenuItem*>& AItems) {
  for (TMenuItem* Item : AItems) Add(Item);
}

// All checks come before the first change, so a refused item leaves both menus as they were. An
// Index equal to Count() appends. From here on this item owns the new one and deletes it in its
// destructor.
void TMenuItem::Insert(Integer Index, TMenuItem* Item) {
  if (!Item) throw EMenuError("Cannot insert a nil menu item");
  if (Item->FParent) throw EMenuError("Menu inserted twice");
  // An item with FMenu set is the root of a menu and belongs to that menu, so it cannot become a
  // sub-item.
  if (Item == this || Item->FMenu) throw EMenuError("Menu inserted twice");
  // Walks up from this item to the root; taking in one of its own ancestors would close a loop,
  // and the walks to the root would never end.
  for (TMenuItem* P = this; P; P = P->FParent)
    if (P == Item) throw EMenuError("Menu inserted into itself");
  if (Index < 0 || Index > Count())
    throw EMenuError("Menu index out of range (" + std::to_string(Index) + ")");
  FItems.insert(FItems.begin() + Index, Item);
  Item->FParent = this;
  // An item that arrives checked wins over the group's present choice. This needs FParent, so it
  // comes after the line that sets it.
  if (Item->FChecked && Item->FRadioItem) Item->TurnSiblingsOff();
  MenuChanged(true);
}

// Takes the item out before freeing it, so its destructor finds no parent to leave.
void TMenuItem::Delete(Integer Index) {
  TMenuItem* Item = Items(Index);
  Remove(Item);
  delete Item;
}

// Only detaches the item: it stays alive, and the caller has to free it or insert it elsewhere.
void TMenuItem::Remove(TMenuItem* Item) {
  auto It = std::find(FItems.begin(), FItems.end(), Item);
  if (It == FItems.end()) throw EMenuError("Sub-menu is not in menu");
  FItems.erase(It);
  Item->FParent = nullptr;
  if (!FComponentState.Contains(csDestroying)) MenuChanged(true);
}

void TMenuItem::Clear() {
  while (!FItems.empty()) Delete(Count() - 1);
}

Integer TMenuItem::IndexOf(const TMenuItem* Item) const {
  auto It = std::find(FItems.begin(), FItems.end(), Item);
  return It == FItems.end() ? -1 : static_cast<Integer>(It - FItems.begin());
}

// Looks at the direct sub-items only, ignoring case and hotkey marks, so "E&xit" finds "exit". The
// first match wins.
TMenuItem* TMenuItem::Find(const std::string& ACaption) const {
  const std::string Wanted = StripHotkey(ACaption);
  for (TMenuItem* Item : FItems)
    if (AnsiSameText(StripHotkey(Item->FCaption), Wanted)) return Item;
  return nullptr;
}

Integer TMenuItem::MenuIndex() const { return FParent ? FParent->IndexOf(this) : -1; }

// Value is the position after the move: with A, B, C, setting A to 2 gives B, C, A. Values out of
// range are clamped to the ends, and an item without a parent ignores the call.
void TMenuItem::SetMenuIndex(Integer Value) {
  if (!FParent) return;
  TMenuItem* P = FParent;
  const Integer Cur = MenuIndex();
  Value = std::clamp(Value, 0, P->Count() - 1);
  if (Cur == Value) return;
  P->FItems.erase(P->FItems.begin() + Cur);
  P->FItems.insert(P->FItems.begin() + Value, this);
  P->MenuChanged(true);
}

// Only the root carries FMenu, so the walk goes all the way up. A branch that is in no menu yet
// gives null.
TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* I = this;
  while (I->FParent) I = I->FParent;
  return I->FMenu;
}

// A disabled item does nothing, not even its automatic check. The check mark changes before the
// handler runs, so the handler sees the new state.
void TMenuItem::Click() {
  if (!FEnabled) return;
  // A radio item that is already checked stays checked; a second click must not leave its group
  // without a choice.
  if (FAutoCheck && !(FRadioItem && FChecked)) SetChecked(!FChecked);
  // A handler of its own that is not the action's wins; otherwise the action runs.
  TBasicAction* A = Action();
  if (FOnClick && (!A || !(FOnClick == A->OnExecute()))) {
    FOnClick(this);
  } else if (FActionLink && A) {
    FActionLink->Execute(this);
  } else {
    FOnClick(this);
  }
}

// Lets the linked actions refresh the direct sub-items before they are shown. The loop runs over a
// copy of the list, because an update may add or remove items and would invalidate the iterators.
void TMenuItem::InitiateAction() {
  for (TMenuItem* Item : std::vector<TMenuItem*>(FItems))
    if (Item->FActionLink) Item->FActionLink->Update();
}

// Top-level items name the menu as their parent; the root item between them is kept out of sight.
// SetParentComponent takes the same route back by adding to the menu's Items().
TComponent* TMenuItem::GetParentComponent() const {
  if (FParent && FParent->FMenu) return FParent->FMenu;
  return FParent;
}

void TMenuItem::SetParentComponent(TComponent* Value) {
  if (FParent) FParent->Remove(this);
  if (!Value) return;
  if (auto* M = dynamic_cast<TMenu*>(Value)) M->Items()->Add(this);
  else if (auto* I = dynamic_cast<TMenuItem*>(Value)) I->Add(this);
}

// Passes on only the sub-items that Root owns, so items made in code with no owner or another one
// are left out.
void TMenuItem::GetChildren(TGetChildProc Proc, TComponent* Root) {
  for (TMenuItem* Item : FItems)
    if (Item->Owner() == Root) Proc(Item);
}

void TMenuItem::SetChildOrder(TComponent* Child, Integer Order) {
  if (auto* Item = dynamic_cast<TMenuItem*>(Child))
    if (Item->FParent == this) Item->SetMenuIndex(Order);
}

// The action is being destroyed, so the link is dropped before anything can reach the action
// through it.
void TMenuItem::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && FActionLink && AComponent == FActionLink->Action()) FActionLink.reset();
}

// Fills in from the action what loading left at its default. This pairs with the IsStored tests
// below, which leave linked values out of the stored form.
void TMenuItem::Loaded() {
  TComponent::Loaded();
  if (FActionLink && FActionLink->Action()) ActionChange(FActionLink->Action(), true);
}

// Silent while loading or being destroyed, and for items in no menu. Rebuild is true for changes
// to the set of items or their layout, such as caption, visibility, breaks and insertions, and
// false for changes of state such as checked or enabled.
void TMenuItem::MenuChanged(bool Rebuild) {
  if (FComponentState.Contains(csLoading) || FComponentState.Contains(csDestroying)) return;
  if (TMenu* M = GetParentMenu()) M->MenuChanged(M, this, Rebuild);
}

// A value that still matches the action's need not be stored: Loaded fetches it from the action
// again. The tests below do the same for the other linked properties.
bool TMenuItem::IsCaptionStored() const { return !FActionLink || !FActionLink->IsCaptionLinked(); }
bool TMenuItem::IsCheckedStored() const { return !FActionLink || !FActionLink->IsCheckedLinked(); }
bool TMenuItem::IsEnabledStored() const { return !FActionLink || !FActionLink->IsEnabledLinked(); }
bool TMenuItem::IsHintStored() const { return !FActionLink || !FActionLink->IsHintLinked(); }
bool TMenuItem::IsImageIndexStored() const { return !FActionLink || !FActionLink->IsImageIndexLinked(); }
bool TMenuItem::IsShortCutStored() const { return !FActionLink || !FActionLink->IsShortCutLinked(); }
bool TMenuItem::IsVisibleStored() const { return !FActionLink || !FActionLink->IsVisibleLinked(); }
bool TMenuItem::IsOnClickStored() const { return !FActionLink || !FActionLink->IsOnExecuteLinked(); }

void TMenuItem::Publish(TPublisher<TMenuItem>& P) {
  P.Property("Action", &TMenuItem::Action, &TMenuItem::SetAction);
  P.Property("AutoCheck", &TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck).Default(false);
  P.Property("Break", &TMenuItem::Break, &TMenuItem::SetBreak).Default(TMenuBreak::mbNone);
  P.Property("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption).Stored(&TMenuItem::IsCaptionStored);
  P.Property("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked).Default(false).Stored(&TMenuItem::IsCheckedStored);
  P.Property("Default", &TMenuItem::Default, &TMenuItem::SetDefault).Default(false);
  P.Property("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled).Default(true).Stored(&TMenuItem::IsEnabledStored);
  P.Property("GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex).Default(0);
  P.Property("HelpContext", &TMenuItem::HelpContext, &TMenuItem::SetHelpContext).Default(0);
  P.Property("Hint", &TMenuItem::Hint, &TMenuItem::SetHint).Stored(&TMenuItem::IsHintStored);
  P.Property("ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex).Default(-1).Stored(&TMenuItem::IsImageIndexStored);
  P.Property("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem).Default(false);
  P.Property("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut).Type(TShortCutTypeInfo()).Default(0).Stored(&TMenuItem::IsShortCutStored);
  P.Property("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible).Default(true).Stored(&TMenuItem::IsVisibleStored);
  P.Property("OnClick", &TMenuItem::OnClick, &TMenuItem::SetOnClick).Stored(&TMenuItem::IsOnClickStored);
  P.Property("OnDrawItem", &TMenuItem::OnDrawItem, &TMenuItem::SetOnDrawItem);
  P.Property("OnMeasureItem", &TMenuItem::OnMeasureItem, &TMenuItem::SetOnMeasureItem);
}

// --- TMenu ----------------------------------------------------------------------------

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), FItems(std::make_unique<TMenuItem>(nullptr)) {
  // The root has no owner and no parent; this pointer is what leads GetParentMenu from any item in
  // the tree to the menu.
  FItems->FMenu = this;
}

// Destroying comes first, so that releasing the images and the items sends no OnChange.
TMenu::~TMenu() {
  Destroying();
  SetImages(nullptr);
  FItems.reset();
}

// The menu does not own the list; it asks to be told when the list is destroyed, and Notification
// then clears the pointer.
void TMenu::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  if (FImages) FImages->RemoveFreeNotification(this);
  FImages = Value;
  if (FImages) FImages->FreeNotification(this);
  MenuChanged(this, nullptr, false);
}

namespace {
// Depth first, with an item tested before its sub-items, so the first match in menu order wins.
// Short cut 0 means "none" and must not match, or a search for 0 would return the first item
// without a key.
TMenuItem* FindIn(TMenuItem* Parent, NativeUInt Value, TFindItemKind Kind) {
  for (Integer I = 0; I < Parent->Count(); ++I) {
    TMenuItem* Item = Parent->Items(I);
    if (Kind == fkCommand && Item->Command() == Value) return Item;
    if (Kind == fkShortCut && Item->ShortCut() != 0 && Item->ShortCut() == Value) return Item;
    if (TMenuItem* Found = FindIn(Item, Value, Kind)) return Found;
  }
  return nullptr;
}
}  // namespace

TMenuItem* TMenu::FindItem(NativeUInt Value, TFindItemKind Kind) const {
  if (Kind == fkHandle) return nullptr;
  return FindIn(FItems.get(), Value, Kind);
}

// Returns true only if the item was clicked. A key that belongs to no item, or to one that is
// disabled or hidden or lies under such a parent, gives false and is left to the caller.
bool TMenu::IsShortCut(TMessage& Message) {
  TShiftState Shift = GetShiftState();
  // The message itself also says whether Alt was down, and that is added to the keyboard state.
  if (Message.LParam & KF_ALTDOWN_LPARAM) Shift.Include(ssAlt);
  const TShortCut SC = ShortCut(static_cast<Word>(Message.WParam & 0xFFFF), Shift);
  if (SC == 0) return false;
  TMenuItem* Item = FindItem(SC, fkShortCut);
  if (!Item) return false;
  // The parents open first (their OnClick updates the sub-items), as when
  // the user walks down to the item.
  std::vector<TMenuItem*> Chain;
  // Inserting at the front turns the walk upwards into an order from the top menu down; the root
  // is left out, as it is no visible item.
  for (TMenuItem* P = Item->Parent(); P && P != FItems.get(); P = P->Parent()) Chain.insert(Chain.begin(), P);
  for (TMenuItem* P : Chain) {
    if (!P->Enabled() || !P->Visible()) return false;
    P->InitiateAction();
    P->Click();
  }
  // The item's own action is refreshed just before the test below, so a state that is out of date
  // neither blocks the key nor lets it through.
  if (Item->ActionLink()) Item->ActionLink()->Update();
  if (!Item->Enabled() || !Item->Visible()) return false;
  Item->Click();
  return true;
}

// True means the command belongs to this menu, even if the item is disabled and the click does
// nothing.
bool TMenu::DispatchCommand(Word ACommand) {
  TMenuItem* Item = FindItem(ACommand, fkCommand);
  if (!Item) return false;
  Item->Click();
  return true;
}

void TMenu::GetChildren(TGetChildProc Proc, TComponent* Root) { FItems->GetChildren(Proc, Root); }

void TMenu::SetChildOrder(TComponent* Child, Integer Order) { FItems->SetChildOrder(Child, Order); }

void TMenu::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FImages) FImages = nullptr;
}

void TMenu::MenuChanged(TObject* Sender, TMenuItem* Source, bool Rebuild) {
  if (FComponentState.Contains(csLoading) || FComponentState.Contains(csDestroying)) return;
  FOnChange(Sender, Source, Rebuild);
}

TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}

void TMainMenu::Publish(TPublisher<TMainMenu>& P) {
  P.Property("AutoMerge", &TMainMenu::AutoMerge, &TMainMenu::SetAutoMerge).Default(false);
  P.Property("Images", &TMainMenu::Images, &TMainMenu::SetImages);
  P.Property("OwnerDraw", &TMainMenu::OwnerDraw, &TMainMenu::SetOwnerDraw).Default(false);
  P.Property("OnChange", &TMainMenu::OnChange, &TMainMenu::SetOnChange);
}

// --- TPopupMenu -----------------------------------------------------------------------

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}
TPopupMenu::~TPopupMenu() { SetPopupComponent(nullptr); }

// As with the image list, the component is not owned: the notification keeps the pointer from
// outliving it, and the destructor withdraws the request by setting null.
void TPopupMenu::SetPopupComponent(TComponent* Value) {
  if (FPopupComponent == Value) return;
  if (FPopupComponent) FPopupComponent->RemoveFreeNotification(this);
  FPopupComponent = Value;
  if (FPopupComponent) FPopupComponent->FreeNotification(this);
}

void TPopupMenu::Notification(TComponent* AComponent, TOperation Operation) {
  TMenu::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FPopupComponent) FPopupComponent = nullptr;
}

void TPopupMenu::DoPopup(TObject* Sender) { FOnPopup(Sender); }

namespace {
bool ItemMatches(TMenuItem* Item, const std::string& Part) {
  return AnsiSameText(StripHotkey(Item->Caption()), StripHotkey(Part)) ||
         (!Item->Name().empty() && SameText(Item->Name(), Part));
}

// Depth first: the first item matching the last part of the path whose
// parents match the earlier parts.
TMenuItem* FindByPath(TMenuItem* Parent, const std::vector<std::string>& Parts, size_t From) {
  for (Integer I = 0; I < Parent->Count(); ++I) {
    TMenuItem* Item = Parent->Items(I);
    if (!Item->Visible() || Item->IsLine()) continue;
    if (ItemMatches(Item, Parts[From])) {
      if (From + 1 == Parts.size()) return Item;
      if (TMenuItem* Found = FindByPath(Item, Parts, From + 1)) return Found;
    }
    // A single name may sit at any depth.
    if (Parts.size() == 1)
      if (TMenuItem* Found = FindByPath(Item, Parts, From)) return Found;
  }
  return nullptr;
}

// Copies the visible items into a Qt menu and notes in Actions which item each entry stands for.
// Lines and submenu titles are not entered there, so looking them up yields no item. KeysAsText is
// the menu-bar form, where the key is only part of the text after a tab.
void BuildQMenu(QMenu* Menu, TMenuItem* Parent, std::map<QAction*, TMenuItem*>& Actions, bool KeysAsText = false) {
  for (Integer I = 0; I < Parent->Count(); ++I) {
    TMenuItem* Item = Parent->Items(I);
    if (!Item->Visible()) continue;
    if (Item->IsLine()) {
      Menu->addSeparator();
      continue;
    }
    // Qt marks accelerators with "&" too.
    const QString Text = QString::fromStdString(Item->Caption());
    if (Item->Count() > 0) {
      QMenu* Sub = Menu->addMenu(Text);
      // Click does nothing on a disabled item, so the OnClick of a disabled submenu does not run,
      // but its entries are still built.
      Sub->setEnabled(Item->Enabled());
      Item->Click();  // opening a submenu runs its OnClick
      BuildQMenu(Sub, Item, Actions, KeysAsText);
      continue;
    }
    // In a menu bar the form's own short-cut handling runs the item: the
    // key is only shown, or it would run twice.
    const std::string Keys = Item->ShortCut() ? ShortCutToText(Item->ShortCut()) : "";
    QAction* A = Menu->addAction(KeysAsText && !Keys.empty() ? Text + "\t" + QString::fromStdString(Keys) : Text);
    A->setEnabled(Item->Enabled());
    // A radio item is made checkable even when unchecked.
    if (Item->Checked() || Item->RadioItem()) {
      A->setCheckable(true);
      A->setChecked(Item->Checked());
    }
    if (!Keys.empty() && !KeysAsText) A->setShortcut(QKeySequence(QString::fromStdString(Keys)));
    if (Item->Default()) {
      QFont F = A->font();
      F.setBold(true);
      A->setFont(F);
    }
    Actions[A] = Item;
  }
}

// The windows whose menu bar shows a main menu.
std::map<TMainMenu*, HWND>& MenuBarWindows() {
  static std::map<TMainMenu*, HWND> M;
  return M;
}

// Creates only the titles; each list is filled when it opens, so its entries show the state of
// that moment.
void FillMenuBar(QMenuBar* Bar, TMainMenu* Menu) {
  for (Integer I = 0; I < Menu->Items()->Count(); ++I) {
    TMenuItem* Top = Menu->Items()->Items(I);
    if (!Top->Visible() || Top->IsLine()) continue;
    QMenu* List = Bar->addMenu(QString::fromStdString(Top->Caption()));
    List->setEnabled(Top->Enabled());
    // Both handlers below share this map: the first fills it as the list opens, the second reads
    // it when an entry is chosen. Shared ownership keeps it alive as long as either is connected.
    auto Actions = std::make_shared<std::map<QAction*, TMenuItem*>>();
    const Word Command = Top->Command();
    // The item may be gone by the time its list opens: look it up again.
    QObject::connect(List, &QMenu::aboutToShow, List, [List, Actions, Command] {
      List->clear();
      Actions->clear();
      TMenuItem* Item = ItemOfCommand(Command);
      if (!Item) return;
      win::Guarded([&] {
        Item->Click();
        Item->InitiateAction();
      });
      // Click may have run a handler that removed this very item, so it is looked up once more
      // before its sub-items are read.
      if (ItemOfCommand(Command) == Item) BuildQMenu(List, Item, *Actions, true);
    });
    QObject::connect(List, &QMenu::triggered, List, [Actions, Menu](QAction* A) {
      // A list left open when a modal window came up runs nothing until it is gone.
      const auto Shown = MenuBarWindows().find(Menu);
      if (Shown == MenuBarWindows().end() || !IsWindowEnabled(Shown->second)) return;
      auto It = Actions->find(A);
      if (It != Actions->end() && ItemOfCommand(It->second->Command()) == It->second && It->second->Enabled())
        PostMessage(PopupListWindow(), WM_COMMAND, It->second->Command(), 0);
    });
  }
}
}  // namespace

// Shows Menu as the window's bar, or takes the bar away when Menu is null. Entries for the same
// window are erased first, so that a menu shown there earlier no longer refreshes a bar that is
// not its own.
void ShowMenuBar(HWND Wnd, TMainMenu* Menu) {
  HWND W = win::Live(Wnd);
  if (!W || !W->Widget) return;
  for (auto It = MenuBarWindows().begin(); It != MenuBarWindows().end();)
    It = It->second == W ? MenuBarWindows().erase(It) : std::next(It);
  if (!Menu) {
    win::SetMenuBarWidget(W, nullptr, 0);
    return;
  }
  auto* Bar = new QMenuBar(W->Widget);
  // Keeps the bar inside the window, also on platforms that would otherwise move it to a bar
  // shared by the whole desktop.
  Bar->setNativeMenuBar(false);
  FillMenuBar(Bar, Menu);
  // Entered only after the bar is filled; from here on MenuChanged refreshes it.
  MenuBarWindows()[Menu] = W;
  win::SetMenuBarWidget(W, Bar, Bar->sizeHint().height());
}

namespace {
// sendEvent delivers at once, so the target has handled the click when this returns. On release
// the button is named as the cause but no longer counts as held, as Qt expects of a real mouse
// event.
void ClickAt(QWidget* Target, QPoint At, QEvent::Type Type) {
  QMouseEvent E(Type, QPointF(At), Target->mapToGlobal(QPointF(At)), Qt::LeftButton,
                Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Target, &E);
}
}  // namespace

// Works for items directly below a title of the bar. A true result means the clicks were
// delivered, not that the item has run: its command is posted and arrives later through the event
// loop.
bool ClickMenuBarItem(TMenuItem* Item) {
  TMenuItem* Top = Item ? Item->Parent() : nullptr;
  auto* Menu = Top ? dynamic_cast<TMainMenu*>(Top->GetParentMenu()) : nullptr;
  // An item that is null or not in a main menu leaves Menu null, which has no entry, so the search
  // fails and the result is false.
  const auto Shown = MenuBarWindows().find(Menu);
  if (Shown == MenuBarWindows().end()) return false;
  HWND W = win::Live(Shown->second);
  if (!W || !W->MenuBar) return false;
  auto* Bar = static_cast<QMenuBar*>(W->MenuBar);
  QAction* Title = nullptr;
  for (QAction* A : Bar->actions())
    if (A->text() == QString::fromStdString(Top->Caption())) Title = A;
  if (!Title || !Title->menu()) return false;
  // Delivered as the window system delivers it: a disabled bar ignores it.
  ClickAt(Bar, Bar->actionGeometry(Title).center(), QEvent::MouseButtonPress);
  QMenu* List = Title->menu();
  if (!List->isVisible()) return false;
  QAction* Pick = nullptr;
  for (QAction* A : List->actions())
    if (A->text().section(QLatin1Char('\t'), 0, 0) == QString::fromStdString(Item->Caption())) Pick = A;
  if (!Pick) {
    // The press has opened the list; it must not stay open when the item is not in it.
    List->close();
    return false;
  }
  const QPoint At = List->actionGeometry(Pick).center();
  ClickAt(List, At, QEvent::MouseButtonPress);
  ClickAt(List, At, QEvent::MouseButtonRelease);
  return true;
}

// Runs before the base destructor frees the items, so the bar is gone by then. The entry is erased
// first, and the window is touched only if it is still live.
TMainMenu::~TMainMenu() {
  auto It = MenuBarWindows().find(this);
  if (It == MenuBarWindows().end()) return;
  const HWND W = It->second;
  MenuBarWindows().erase(It);
  if (win::Live(W)) win::SetMenuBarWidget(W, nullptr, 0);
}

void TMainMenu::MenuChanged(TObject* Sender, TMenuItem* Source, bool Rebuild) {
  TMenu::MenuChanged(Sender, Source, Rebuild);
  if (MenuBarWindows().find(this) == MenuBarWindows().end()) return;
  // Rebuilt from the event loop: the change may come from a handler that
  // runs while one of the bar's lists is open.
  if (FBarRefreshPending) return;
  FBarRefreshPending = true;
  TMainMenu* Self = this;
  QTimer::singleShot(0, [Self] {
    // The menu may be gone when the timer fires. The lookup uses only the pointer's value, and
    // Self is not followed until the entry is found.
    auto It = MenuBarWindows().find(Self);
    if (It == MenuBarWindows().end()) return;
    Self->FBarRefreshPending = false;
    HWND W = win::Live(It->second);
    if (!W || !W->MenuBar) return;
    auto* Bar = static_cast<QMenuBar*>(W->MenuBar);
    if (Bar->activeAction()) {
      // A list is open: its items are built as it opens; the titles wait.
      Self->MenuChanged(Self, nullptr, false);
      return;
    }
    Bar->clear();
    FillMenuBar(Bar, Self);
  });
}

// OnPopup runs first, so its handler can still change the items; then the linked actions refresh
// them, and only then is the menu shown. The chosen item does not run in here: its command is
// posted and handled after Popup has returned.
void TPopupMenu::Popup(Integer X, Integer Y) {
  FPopupPoint = {X, Y};
  DoPopup(this);
  FItems->InitiateAction();
  // The menu takes the mouse while it shows: a control that captured it with
  // the press that opened the menu never sees that button's release, and
  // would otherwise keep the capture and swallow the next click elsewhere.
  if (::GetCapture()) ::ReleaseCapture();
  TMenuItem* Chosen = nullptr;
  TDialogAnswer Answer;
  // A prepared answer takes the place of the shown menu. Its text is a path split at "|", so
  // "File|Open" becomes "File" and "Open"; a cancel or an empty text chooses nothing.
  if (TakeDialogAnswer(Answer)) {
    if (Answer.Result != IDCANCEL && !Answer.Text.empty()) {
      std::vector<std::string> Parts;
      size_t Start = 0;
      for (size_t Bar; (Bar = Answer.Text.find('|', Start)) != std::string::npos; Start = Bar + 1)
        Parts.push_back(Answer.Text.substr(Start, Bar - Start));
      Parts.push_back(Answer.Text.substr(Start));
      Chosen = FindByPath(FItems.get(), Parts, 0);
      // A test that names an item the menu does not show is wrong: say so.
      if (!Chosen) throw EMenuError("Popup menu " + Name() + " has no item \"" + Answer.Text + "\"");
    }
    if (Answer.Action) Answer.Action(this);
  } else if (!DialogsUnattended()) {
    QMenu Menu;
    std::map<QAction*, TMenuItem*> Actions;
    BuildQMenu(&Menu, FItems.get(), Actions);
    QPoint At(X, Y);
    const QSize Size = Menu.sizeHint();
    // The point is the left edge by default. With a menu 200 wide and X = 500, paRight starts it
    // at 300 and paCenter at 400.
    if (FAlignment == paRight) At.rx() -= Size.width();
    else if (FAlignment == paCenter) At.rx() -= Size.width() / 2;
    QAction* Result = Menu.exec(At);
    // exec returns null when the menu is dismissed; null is not in the map, so nothing is chosen.
    auto It = Actions.find(Result);
    if (It != Actions.end()) Chosen = It->second;
  }
  RecordShownDialog({"Popup", Name(), Chosen ? StripHotkey(Chosen->Caption()) : "", Chosen ? IDOK : IDCANCEL});
  // A prepared answer can name a disabled item, so the state is tested here: the choice is
  // recorded but not run.
  if (Chosen && Chosen->Enabled()) PostMessage(PopupListWindow(), WM_COMMAND, Chosen->Command(), 0);
}

void TPopupMenu::Publish(TPublisher<TPopupMenu>& P) {
  P.Property("Alignment", &TPopupMenu::Alignment, &TPopupMenu::SetAlignment).Default(paLeft);
  P.Property("AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup).Default(true);
  P.Property("HelpContext", &TPopupMenu::HelpContext, &TPopupMenu::SetHelpContext).Default(0);
  P.Property("Images", &TPopupMenu::Images, &TPopupMenu::SetImages);
  P.Property("OwnerDraw", &TPopupMenu::OwnerDraw, &TPopupMenu::SetOwnerDraw).Default(false);
  P.Property("TrackButton", &TPopupMenu::TrackButton, &TPopupMenu::SetTrackButton).Default(tbRightButton);
  P.Property("OnChange", &TPopupMenu::OnChange, &TPopupMenu::SetOnChange);
  P.Property("OnPopup", &TPopupMenu::OnPopup, &TPopupMenu::SetOnPopup);
}

// Returns false when there is no menu or it does not open by itself, so the caller can look
// further. True means the menu was shown, whatever was chosen.
bool PopupControlMenu(TControl* Control, TPoint ScreenPos) {
  if (!Control) return false;
  TPopupMenu* Menu = Control->PopupMenu();
  if (!Menu || !Menu->AutoPopup()) return false;
  // A keyboard-invoked menu (-1, -1) shows at the control's centre.
  if (ScreenPos.X == -1 && ScreenPos.Y == -1)
    ScreenPos = Control->ClientToScreen({Control->Width() / 2, Control->Height() / 2});
  // Set before Popup, so that an OnPopup handler can see which control the menu was opened for.
  Menu->SetPopupComponent(Control);
  Menu->Popup(ScreenPos.X, ScreenPos.Y);
  return true;
}

// --- Building menus in code -----------------------------------------------------------

namespace {

// The items handed to a new menu belong to it: when taking them fails, the
// ones that went in go with the menu, and those left without a menu are freed
// too, since the caller gave them away (one living in another menu stays there).
void AdoptItems(TMenuItem* Parent, const std::vector<TMenuItem*>& Items) {
  // Add takes the items one by one. If the third of four is refused, the first two already have a
  // parent and go with the menu as the caller unwinds, while the rest are freed here.
  try {
    Parent->Add(Items);
  } catch (...) {
    for (TMenuItem* I : Items)
      if (I && !I->Parent()) delete I;
    throw;
  }
}

}  // namespace

// A setter that refuses its value (a name that is no identifier) frees the
// new item before the error leaves.
TMenuItem* NewItem(const std::string& ACaption, TShortCut AShortCut, bool AChecked, bool AEnabled,
                   TNotifyEvent AOnClick, Integer HelpContext, const std::string& AName) {
  // The item has no owner: it belongs to the caller until it is inserted, and to its parent after
  // that.
  auto Item = std::make_unique<TMenuItem>(nullptr);
  Item->SetCaption(ACaption);
  Item->SetShortCut(AShortCut);
  Item->SetChecked(AChecked);
  Item->SetEnabled(AEnabled);
  Item->SetOnClick(std::move(AOnClick));
  Item->SetHelpContext(HelpContext);
  Item->SetName(AName);
  return Item.release();
}

TMenuItem* NewLine() {
  auto Item = std::make_unique<TMenuItem>(nullptr);
  Item->SetCaption(cLineCaption);
  return Item.release();
}

TMenuItem* NewSubMenu(const std::string& ACaption, Integer HelpContext, const std::string& AName,
                      const std::vector<TMenuItem*>& Items, bool AEnabled) {
  // Declared outside the try, so that it outlives the block and can be handed to AdoptItems.
  std::unique_ptr<TMenuItem> Item;
  try {
    Item = std::make_unique<TMenuItem>(nullptr);
    Item->SetCaption(ACaption);
    Item->SetHelpContext(HelpContext);
    Item->SetName(AName);
    Item->SetEnabled(AEnabled);
  } catch (...) {
    // A failure here comes before any item was taken in, so those without a parent are freed now;
    // AdoptItems covers the failures after this point.
    for (TMenuItem* I : Items)
      if (I && !I->Parent()) delete I;
    throw;
  }
  AdoptItems(Item.get(), Items);
  return Item.release();
}

TPopupMenu* NewPopupMenu(TComponent* Owner, const std::string& AName, TPopupAlignment Alignment,
                         bool AutoPopup, const std::vector<TMenuItem*>& Items) {
  std::unique_ptr<TPopupMenu> Menu;
  try {
    Menu = std::make_unique<TPopupMenu>(Owner);
    Menu->SetName(AName);
    Menu->SetAlignment(Alignment);
    Menu->SetAutoPopup(AutoPopup);
  } catch (...) {
    for (TMenuItem* I : Items)
      if (I && !I->Parent()) delete I;
    throw;
  }
  // Called after the try block, because AdoptItems does its own clean-up; inside it, the handler
  // above would go through items that were already freed.
  AdoptItems(Menu->Items(), Items);
  return Menu.release();
}

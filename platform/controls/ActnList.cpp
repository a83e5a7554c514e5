/*
 * Connects shared actions to the controls that show them. A link and its action point at each
 * other, and registering, unregistering and either destructor keep the two sides in step. A
 * property set on an action is first offered to its links, then stored, then announced through
 * Change. A control link passes the value on only while its control still matches the action.
 * Running or updating a contained action asks its list's handler first and falls back to the
 * action's own. Lists refer to actions without owning them.
 */
#include "platform/controls/ActnList.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/Menus.h"

#include <algorithm>

// --- TBasicActionLink ----------------------------------------------------------------

TBasicActionLink::TBasicActionLink(TObject* AClient) : FClient(AClient) {}

// Unregistering takes this link out of the action's client list, which would otherwise keep a
// dangling pointer and call it on the next Change.
TBasicActionLink::~TBasicActionLink() {
  if (FAction) FAction->UnRegisterChanges(this);
}

// Leaves the old action before joining the new one, so a link is registered with one action at a
// time. UnRegisterChanges clears FAction, which is why the new value is assigned after it. Null
// simply detaches the link.
void TBasicActionLink::SetAction(TBasicAction* Value) {
  if (FAction == Value) return;
  if (FAction) FAction->UnRegisterChanges(this);
  FAction = Value;
  if (FAction) FAction->RegisterChanges(this);
}

// Makes AComponent the action's component for the length of the run, so handlers can tell which
// component started it. Returns false when no action is linked.
bool TBasicActionLink::Execute(TComponent* AComponent) {
  if (!FAction) return false;
  FAction->SetActionComponent(AComponent);
  // Clears the component on every way out, including an exception from a handler. It holds its own
  // pointer because a handler may give this link another action, and the one to reset is the one
  // that was started.
  struct TReset {
    TBasicAction* A;
    ~TReset() { A->SetActionComponent(nullptr); }
  } Reset{FAction};
  // Through the application, which runs it (the list's and the action's
  // handlers); without one, straight.
  return Application ? Application->ExecuteAction(FAction) : FAction->Execute();
}

void TBasicActionLink::ActionChanged() { FOnChange(FAction); }

bool TBasicActionLink::Update() { return FAction && FAction->Update(); }

// --- TBasicAction ---------------------------------------------------------------------

TBasicAction::TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}

// Emptying each link's FAction also keeps the link's own destructor from calling back into an
// action that is gone.
TBasicAction::~TBasicAction() {
  // Links outlive the action only as empty links.
  while (!FClients.empty()) {
    TBasicActionLink* L = FClients.back();
    FClients.pop_back();
    L->FAction = nullptr;
  }
}

// The result says whether a handler was there to call, not whether it achieved anything. Callers
// use false to mean that the action is unhandled.
bool TBasicAction::Execute() {
  if (!FOnExecute) return false;
  FOnExecute(this);
  return true;
}

bool TBasicAction::Update() {
  if (!FOnUpdate) return false;
  FOnUpdate(this);
  return true;
}

// No value is pushed to the links here, unlike in the caption or enabled setters; they hear of a
// new handler through Change.
void TBasicAction::SetOnExecute(TNotifyEvent Value) {
  if (FOnExecute == Value) return;
  FOnExecute = std::move(Value);
  Change();
}

// Registering the same link twice keeps a single entry, so Change tells it once.
void TBasicAction::RegisterChanges(TBasicActionLink* Link) {
  if (std::find(FClients.begin(), FClients.end(), Link) == FClients.end()) FClients.push_back(Link);
  Link->FAction = this;
}

// FAction is cleared only if it still points here, so a link that already belongs to another
// action keeps it. Unregistering an unknown link changes nothing in the client list.
void TBasicAction::UnRegisterChanges(TBasicActionLink* Link) {
  FClients.erase(std::remove(FClients.begin(), FClients.end(), Link), FClients.end());
  if (Link->FAction == this) Link->FAction = nullptr;
}

// Stays silent while the component is loading. The property setters still hand their value to the
// links during that time, as they do so before calling this.
void TBasicAction::Change() {
  if (FComponentState.Contains(csLoading)) return;
  // A client may drop its link while being told: walk a copy.
  const std::vector<TBasicActionLink*> Clients = FClients;
  // The look-up in the live list skips links that an earlier client's reaction has unregistered,
  // since such a link may no longer exist.
  for (TBasicActionLink* L : Clients)
    if (std::find(FClients.begin(), FClients.end(), L) != FClients.end()) L->ActionChanged();
}

// Forgets the component that started the action once its removal is announced, so FActionComponent
// does not dangle.
void TBasicAction::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FActionComponent) FActionComponent = nullptr;
}

// --- TContainedAction -----------------------------------------------------------------

TContainedAction::TContainedAction(TComponent* AOwner) : TBasicAction(AOwner) {}

TContainedAction::~TContainedAction() {
  if (FActionList) FActionList->RemoveAction(this);
}

// RemoveAction and AddAction maintain FActionList along with the list's own vector, so the field
// is not assigned here. Null only takes the action out of its list.
void TContainedAction::SetActionList(TCustomActionList* Value) {
  if (FActionList == Value) return;
  if (FActionList) FActionList->RemoveAction(this);
  if (Value) Value->AddAction(this);
}

// A category concerns the list alone, so the list is told and the links are not.
void TContainedAction::SetCategory(const std::string& Value) {
  if (FCategory == Value) return;
  FCategory = Value;
  if (FActionList) FActionList->Change();
}

// Gives -1 for an action without a list.
Integer TContainedAction::Index() const {
  if (!FActionList) return -1;
  const auto& L = FActionList->FActions;
  auto It = std::find(L.begin(), L.end(), this);
  return It == L.end() ? -1 : static_cast<Integer>(It - L.begin());
}

// Value is the final position, clamped to the list. With A, B, C, D, moving B to 2 first erases
// it, leaving A, C, D, then inserts it at 2, giving A, C, B, D. A value of 9 becomes 3 and puts B
// last.
void TContainedAction::SetIndex(Integer Value) {
  if (!FActionList) return;
  auto& L = FActionList->FActions;
  const Integer Cur = Index();
  if (Value < 0) Value = 0;
  if (Value >= static_cast<Integer>(L.size())) Value = static_cast<Integer>(L.size()) - 1;
  if (Cur < 0 || Cur == Value) return;
  L.erase(L.begin() + Cur);
  L.insert(L.begin() + Value, this);
  FActionList->Change();
}

bool TContainedAction::Execute() {
  // The list may take the action before its own handler.
  if (FActionList && FActionList->ExecuteAction(this)) return true;
  return TBasicAction::Execute();
}

// True from the list's handler means the action's own OnUpdate is not called.
bool TContainedAction::Update() {
  if (FActionList && FActionList->UpdateAction(this)) return true;
  return TBasicAction::Update();
}

TComponent* TContainedAction::GetParentComponent() const { return FActionList; }

// A parent that is not an action list, null included, is ignored and leaves the action where it
// is.
void TContainedAction::SetParentComponent(TComponent* Value) {
  if (auto* List = dynamic_cast<TCustomActionList*>(Value)) SetActionList(List);
}

void TContainedAction::Publish(TPublisher<TContainedAction>& P) {
  P.Property("Category", &TContainedAction::Category, &TContainedAction::SetCategory);
}

// --- TCustomAction --------------------------------------------------------------------

TCustomAction::TCustomAction(TComponent* AOwner) : TContainedAction(AOwner) {}

// The links must be told before FCaption changes, because a control link compares its control with
// the action's old caption. Going from "Open" to "Save", a control showing "Open" follows, while
// one showing "Open file" keeps its text. Storing first would make both look customised. The other
// setters that call links rely on the same order. The loop walks a copy because a link's reaction
// may alter FClients.
void TCustomAction::SetCaption(const std::string& Value) {
  if (FCaption == Value) return;
  for (TBasicActionLink* L : std::vector<TBasicActionLink*>(FClients))
    if (auto* AL = dynamic_cast<TActionLink*>(L)) AL->SetCaption(Value);
  FCaption = Value;
  Change();
}

void TCustomAction::SetChecked(bool Value) {
  if (FChecked == Value) return;
  for (TBasicActionLink* L : std::vector<TBasicActionLink*>(FClients))
    if (auto* AL = dynamic_cast<TActionLink*>(L)) AL->SetChecked(Value);
  FChecked = Value;
  // Checking one member of a group unchecks the rest. With A checked in group 2, checking B calls
  // A's SetChecked(false), which skips this block, so the recursion ends there. B is already
  // stored as checked when A's listeners run. Group 0 means no group.
  if (Value && FGroupIndex > 0 && ActionList()) {
    for (Integer I = 0; I < ActionList()->ActionCount(); ++I) {
      auto* Other = dynamic_cast<TCustomAction*>(ActionList()->Actions(I));
      if (Other && Other != this && Other->FGroupIndex == FGroupIndex) Other->SetChecked(false);
    }
  }
  Change();
}

void TCustomAction::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  for (TBasicActionLink* L : std::vector<TBasicActionLink*>(FClients))
    if (auto* AL = dynamic_cast<TActionLink*>(L)) AL->SetEnabled(Value);
  FEnabled = Value;
  Change();
}

void TCustomAction::SetHelpContext(Integer Value) {
  if (FHelpContext == Value) return;
  for (TBasicActionLink* L : std::vector<TBasicActionLink*>(FClients))
    if (auto* AL = dynamic_cast<TActionLink*>(L)) AL->SetHelpContext(Value);
  FHelpContext = Value;
  Change();
}

void TCustomAction::SetHint(const std::string& Value) {
  if (FHint == Value) return;
  for (TBasicActionLink* L : std::vector<TBasicActionLink*>(FClients))
    if (auto* AL = dynamic_cast<TActionLink*>(L)) AL->SetHint(Value);
  FHint = Value;
  Change();
}

void TCustomAction::SetImageIndex(Integer Value) {
  if (FImageIndex == Value) return;
  for (TBasicActionLink* L : std::vector<TBasicActionLink*>(FClients))
    if (auto* AL = dynamic_cast<TActionLink*>(L)) AL->SetImageIndex(Value);
  FImageIndex = Value;
  Change();
}

void TCustomAction::SetShortCut(TShortCut Value) {
  if (FShortCut == Value) return;
  for (TBasicActionLink* L : std::vector<TBasicActionLink*>(FClients))
    if (auto* AL = dynamic_cast<TActionLink*>(L)) AL->SetShortCut(Value);
  FShortCut = Value;
  Change();
}

void TCustomAction::SetVisible(bool Value) {
  if (FVisible == Value) return;
  for (TBasicActionLink* L : std::vector<TBasicActionLink*>(FClients))
    if (auto* AL = dynamic_cast<TActionLink*>(L)) AL->SetVisible(Value);
  FVisible = Value;
  Change();
}

void TCustomAction::SetAutoCheck(bool Value) {
  if (FAutoCheck == Value) return;
  FAutoCheck = Value;
  Change();
}

void TCustomAction::SetGroupIndex(Integer Value) {
  if (FGroupIndex == Value) return;
  FGroupIndex = Value;
  // A checked action joining a group leaves the group with one checked.
  if (FChecked && FGroupIndex > 0) {
    // Cleared directly because SetChecked returns early when the value is unchanged; the call
    // below then runs in full and unchecks the others in the new group.
    FChecked = false;
    SetChecked(true);
  }
  Change();
}

// A disabled action neither toggles nor runs. AutoCheck flips the state before the handlers, so
// they see the new value. A checked action in a group stays checked when run again, while one with
// group 0 is switched off.
bool TCustomAction::Execute() {
  if (!FEnabled) return false;
  if (FAutoCheck && !(FChecked && FGroupIndex > 0)) SetChecked(!FChecked);
  return TContainedAction::Execute();
}

// This can disable the action but nothing here enables it again, so a handler assigned later does
// not by itself make it available.
bool TCustomAction::Update() {
  const bool Handled = TContainedAction::Update();
  // Nothing would run it: show it as unavailable.
  if (!Handled && FDisableIfNoHandler && !OnExecute() && !(ActionList() && ActionList()->OnExecute()))
    SetEnabled(false);
  return Handled;
}

TAction::TAction(TComponent* AOwner) : TCustomAction(AOwner) {}

void TAction::Publish(TPublisher<TAction>& P) {
  P.Property("AutoCheck", &TAction::AutoCheck, &TAction::SetAutoCheck).Default(false);
  P.Property("Caption", &TAction::Caption, &TAction::SetCaption);
  P.Property("Checked", &TAction::Checked, &TAction::SetChecked).Default(false);
  P.Property("Enabled", &TAction::Enabled, &TAction::SetEnabled).Default(true);
  P.Property("GroupIndex", &TAction::GroupIndex, &TAction::SetGroupIndex).Default(0);
  P.Property("HelpContext", &TAction::HelpContext, &TAction::SetHelpContext).Default(0);
  P.Property("Hint", &TAction::Hint, &TAction::SetHint);
  P.Property("ImageIndex", &TAction::ImageIndex, &TAction::SetImageIndex).Default(-1);
  P.Property("ShortCut", &TAction::ShortCut, &TAction::SetShortCut).Type(TShortCutTypeInfo()).Default(0);
  P.Property("Visible", &TAction::Visible, &TAction::SetVisible).Default(true);
  P.Property("OnExecute", &TAction::OnExecute, &TAction::SetOnExecute);
  P.Property("OnUpdate", &TAction::OnUpdate, &TAction::SetOnUpdate);
}

// --- TCustomActionList ----------------------------------------------------------------

TCustomActionList::TCustomActionList(TComponent* AOwner) : TComponent(AOwner) {}

TCustomActionList::~TCustomActionList() {
  // Withdraws the free notification, so the image list does not later notify a list that is gone.
  SetImages(nullptr);
  // The actions belong to the form; they only leave the list.
  while (!FActions.empty()) RemoveAction(FActions.back());
}

// Valid positions are 0 to ActionCount() - 1; with three actions, 3 or -1 raises EListError.
TContainedAction* TCustomActionList::Actions(Integer Index) const {
  if (Index < 0 || Index >= ActionCount())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FActions[static_cast<size_t>(Index)];
}

// The free notification moves along with the pointer: Notification uses it to reset FImages when
// the image list is destroyed first.
void TCustomActionList::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  if (FImages) FImages->RemoveFreeNotification(this);
  FImages = Value;
  if (FImages) FImages->FreeNotification(this);
}

// Taking the action from its former list first keeps it in one list at a time. Adding it again to
// the same list moves it to the end.
void TCustomActionList::AddAction(TContainedAction* Action) {
  if (Action->FActionList) Action->FActionList->RemoveAction(Action);
  FActions.push_back(Action);
  Action->FActionList = this;
  Action->FreeNotification(this);
  Change();
}

// Does nothing for an action that is not in this list, so Notification can pass on any action.
// Both sides are unlinked before Change, so an OnChange handler sees the finished state.
void TCustomActionList::RemoveAction(TContainedAction* Action) {
  auto It = std::find(FActions.begin(), FActions.end(), Action);
  if (It == FActions.end()) return;
  FActions.erase(It);
  Action->FActionList = nullptr;
  Change();
}

// Handled stays false unless the handler sets it, and then the action goes on to its own handler.
bool TCustomActionList::ExecuteAction(TBasicAction* Action) {
  bool Handled = false;
  FOnExecute(Action, Handled);
  return Handled;
}

bool TCustomActionList::UpdateAction(TBasicAction* Action) {
  bool Handled = false;
  FOnUpdate(Action, Handled);
  return Handled;
}

// Walks a copy, as an update handler that adds or removes actions would invalidate iterators into
// FActions.
void TCustomActionList::UpdateActions() {
  for (TContainedAction* A : std::vector<TContainedAction*>(FActions)) A->Update();
}

// Key 0 stands for no shortcut; without the early return it would match the first action that has
// none.
bool TCustomActionList::IsShortCut(TShortCut Key) {
  if (Key == 0) return false;
  for (TContainedAction* A : std::vector<TContainedAction*>(FActions)) {
    auto* CA = dynamic_cast<TCustomAction*>(A);
    if (!CA || CA->ShortCut() != Key) continue;
    // Updating first lets the handlers bring Enabled and Visible up to date before they are
    // tested.
    CA->Update();
    if (CA->Visible() && CA->Enabled()) CA->Execute();
    // The key counts as used even if the action was disabled or hidden, and later actions with the
    // same shortcut are not tried.
    return true;
  }
  return false;
}

// Passes on only the actions owned by Root; the list may also hold actions of another owner.
void TCustomActionList::GetChildren(TGetChildProc Proc, TComponent* Root) {
  for (TContainedAction* A : FActions)
    if (A->Owner() == Root) Proc(A);
}

// Ignores components that are not actions of this list. Orders out of range are clamped by
// SetIndex.
void TCustomActionList::SetChildOrder(TComponent* Component, Integer Order) {
  if (auto* A = dynamic_cast<TContainedAction*>(Component))
    if (A->FActionList == this) A->SetIndex(Order);
}

void TCustomActionList::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FImages) FImages = nullptr;
  if (auto* A = dynamic_cast<TContainedAction*>(AComponent)) RemoveAction(A);
}

// Silent while loading and during destruction, when a handler would meet a half-built or half-gone
// list.
void TCustomActionList::Change() {
  if (FComponentState.Contains(csLoading) || FComponentState.Contains(csDestroying)) return;
  FOnChange(this);
}

TActionList::TActionList(TComponent* AOwner) : TCustomActionList(AOwner) {}

void TActionList::Publish(TPublisher<TActionList>& P) {
  P.Property("Images", &TActionList::Images, &TActionList::SetImages);
  P.Property("OnChange", &TActionList::OnChange, &TActionList::SetOnChange);
  P.Property("OnExecute", &TActionList::OnExecute, &TActionList::SetOnExecute);
  P.Property("OnUpdate", &TActionList::OnUpdate, &TActionList::SetOnUpdate);
}

// --- Action links ---------------------------------------------------------------------

bool TActionLink::Linked() const { return dynamic_cast<TCustomAction*>(FAction) != nullptr; }
// Null when there is no action or it is not a TCustomAction, so the tests below call the inherited
// check before using the result.
TCustomAction* TActionLink::CustomAction() const { return dynamic_cast<TCustomAction*>(FAction); }

bool TControlActionLink::IsCaptionLinked() {
  return TActionLink::IsCaptionLinked() && FControl->Caption() == CustomAction()->Caption();
}
// Being linked is judged afresh from the values. A control disabled by hand stays disabled when
// its enabled action is disabled too, but now both are false, so enabling the action again enables
// the control.
bool TControlActionLink::IsEnabledLinked() {
  return TActionLink::IsEnabledLinked() && FControl->Enabled() == CustomAction()->Enabled();
}
bool TControlActionLink::IsHelpContextLinked() {
  return TActionLink::IsHelpContextLinked() && FControl->HelpContext() == CustomAction()->HelpContext();
}
bool TControlActionLink::IsHintLinked() {
  return TActionLink::IsHintLinked() && FControl->Hint() == CustomAction()->Hint();
}
bool TControlActionLink::IsVisibleLinked() {
  return TActionLink::IsVisibleLinked() && FControl->Visible() == CustomAction()->Visible();
}
// A control whose OnClick differs from the action's OnExecute counts as having a handler of its
// own.
bool TControlActionLink::IsOnExecuteLinked() {
  return TActionLink::IsOnExecuteLinked() && FControl->OnClick() == CustomAction()->OnExecute();
}
// Runs before the action stores Value, so the test compares the control with the action's previous
// caption.
void TControlActionLink::SetCaption(const std::string& Value) {
  if (IsCaptionLinked()) FControl->SetCaption(Value);
}
void TControlActionLink::SetEnabled(bool Value) {
  if (IsEnabledLinked()) FControl->SetEnabled(Value);
}
void TControlActionLink::SetHelpContext(Integer Value) {
  if (IsHelpContextLinked()) FControl->SetHelpContext(Value);
}
void TControlActionLink::SetHint(const std::string& Value) {
  if (IsHintLinked()) FControl->SetHint(Value);
}
void TControlActionLink::SetVisible(bool Value) {
  if (IsVisibleLinked()) FControl->SetVisible(Value);
}

void TControlActionLink::ActionChanged() {
  TActionLink::ActionChanged();
}

// Applies the control's current action to it again; a null control or one without an action is
// left alone.
void LinkControlAction(TControl* Control) {
  if (Control && Control->Action()) Control->ActionChange(Control->Action(), false);
}

TControlActionLink* ControlActionLink(TControl* Control) { return Control ? Control->ActionLink() : nullptr; }

void UnlinkControlAction(TControl* Control) {
  if (Control) Control->SetAction(nullptr);
}

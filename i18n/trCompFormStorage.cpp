#include "i18n/trCompFormStorage.h"

#include "platform/controls/Forms.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>

HKEY RegistryRootOf(TMyHKeyType Value) {
  switch (Value) {
    case trHKEY_CLASSES_ROOT: return HKEY_CLASSES_ROOT;
    case trHKEY_LOCAL_MACHINE: return HKEY_LOCAL_MACHINE;
    case trHKEY_USERS: return HKEY_USERS;
    case trHKEY_CURRENT_CONFIG: return HKEY_CURRENT_CONFIG;
    case trHKEY_DYN_DATA: return HKEY_DYN_DATA;
    default: return HKEY_CURRENT_USER;
  }
}

TComponent* TtrFormStorage::CheckForm(TComponent* AOwner) {
  if (AOwner && !dynamic_cast<TCustomForm*>(AOwner))
    throw EInvalidCast("Invalid class typecast: the owner of a TtrFormStorage must be a form, not a " +
                       std::string(AOwner->ClassName()));
  return AOwner;
}

TtrFormStorage::TtrFormStorage(TComponent* AOwner)
    : TComponent(CheckForm(AOwner)), FForm(dynamic_cast<TCustomForm*>(AOwner)) {
  HookForm();
}

TtrFormStorage::~TtrFormStorage() {
  if (!FForm) return;
  // Freed with its form, the form is no longer whole here (its own
  // destroying step has saved already); freed alone, the form still is.
  if (ComponentState().Contains(csDestroying) || FForm->ComponentState().Contains(csDestroying)) return;
  if (HookedByUs()) FForm->SetOnDestroy(FFormOnDestroy);
  if (FSaved) return;
  try {
    SavePlacement();
  } catch (const Exception&) {
    // A destructor passes nothing on: the error is shown.
    Application->HandleException(this);
  }
}

bool TtrFormStorage::HookedByUs() const {
  return FHooked && FForm && FForm->OnDestroy().Method() == TNotifyEvent(const_cast<TtrFormStorage*>(this),
                                                                          &TtrFormStorage::FormDestroy).Method();
}

void TtrFormStorage::HookForm() {
  if (!FForm || HookedByUs()) return;
  FFormOnDestroy = FForm->OnDestroy();
  FForm->SetOnDestroy(TNotifyEvent(this, &TtrFormStorage::FormDestroy));
  FHooked = true;
}

void TtrFormStorage::FormDestroy(TObject* Sender) {
  if (!FSaved) {
    FSaved = true;
    try {
      SavePlacement();
    } catch (const Exception&) {
      // The form is being freed, often from a destructor: the error is
      // shown, never passed on.
      Application->HandleException(this);
    }
  }
  if (FFormOnDestroy) FFormOnDestroy(Sender);
}

void TtrFormStorage::Loaded() {
  TComponent::Loaded();
  // The form's own OnDestroy may have been read after this component was made.
  HookForm();
  RestorePlacement();
}

void TtrFormStorage::SetRegRootKey(TMyHKeyType Value) {
  if (Value == FRegRootKey) return;
  FRegRootKey = Value;
  FRootKey = RegistryRootOf(Value);
}

void TtrFormStorage::SavePlacement() {
  if (!FActive || !FForm || ComponentState().Contains(csDesigning)) return;
  TRegistry Reg;
  Reg.SetRootKey(FRootKey);
  if (!Reg.OpenKey(FSubKey, true)) throw ERegistryException("Failed to create key " + FSubKey);
  const TWindowState State = FForm->WindowState();
  Reg.WriteString("State", State == wsMinimized ? "Minimized" : State == wsMaximized ? "Maximized" : "Normal");
  if (State != wsNormal) return;
  Reg.WriteInteger("Top", FForm->Top());
  Reg.WriteInteger("Left", FForm->Left());
  Reg.WriteInteger("Height", FForm->Height());
  Reg.WriteInteger("Width", FForm->Width());
}

void TtrFormStorage::RestorePlacement() {
  if (!FActive || !FForm || ComponentState().Contains(csDesigning)) return;
  const Integer OldLeft = FForm->Left(), OldTop = FForm->Top(), OldWidth = FForm->Width(),
                OldHeight = FForm->Height();
  const TWindowState OldState = FForm->WindowState();
  try {
    TRegistry Reg;
    Reg.SetRootKey(FRootKey);
    // Reading creates nothing: a missing key is a placement never saved.
    if (!Reg.OpenKeyReadOnly(FSubKey)) return;
    const std::string State = Reg.ReadString("State");
    // The state is told by its third letter: a shorter text is no state.
    if (State.size() < 3) return;
    const Integer Top = Reg.ReadInteger("Top");
    const Integer Left = Reg.ReadInteger("Left");
    const Integer Height = Reg.ReadInteger("Height");
    const Integer Width = Reg.ReadInteger("Width");
    // Saved on a larger or a second screen, the form would open out of
    // reach: it is brought within this screen's work area, its size kept
    // between the form's minimum and the work area's.
    const TRect Work = Screen ? Screen->WorkAreaRect() : TRect{0, 0, 1920, 1080};
    const Integer MinW = std::max<Integer>(1, FForm->Constraints()->MinWidth());
    const Integer MinH = std::max<Integer>(1, FForm->Constraints()->MinHeight());
    const Integer W = std::max(MinW, std::min(Width, Work.Width()));
    const Integer H = std::max(MinH, std::min(Height, Work.Height()));
    const Integer L = std::max<Integer>(Work.Left, std::min<Integer>(Left, Work.Right - W));
    const Integer T = std::max<Integer>(Work.Top, std::min<Integer>(Top, Work.Bottom - H));
    FForm->SetBounds(L, T, W, H);
    switch (State[2]) {
      case 'n': FForm->SetWindowState(wsMinimized); break;
      case 'r': FForm->SetWindowState(wsNormal); break;
      case 'x': FForm->SetWindowState(wsMaximized); break;
      default: break;
    }
  } catch (const Exception&) {
    // A value missing or of another type: the form keeps the placement it
    // was read with (a minimized or maximized save stores no bounds).
    FForm->SetWindowState(OldState);
    FForm->SetBounds(OldLeft, OldTop, OldWidth, OldHeight);
  }
}

void TtrFormStorage::Publish(TPublisher<TtrFormStorage>& P) {
  using S = TtrFormStorage;
  P.Property("Active", &S::Active, &S::SetActive).Default(true);
  P.Property("RegRootKey", &S::RegRootKey, &S::SetRegRootKey).Default(trHKEY_CURRENT_USER);
  P.Property("SubKey", &S::SubKey, &S::SetSubKey);
}

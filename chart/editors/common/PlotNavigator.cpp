/*
 * Runs a bar of nine speed buttons whose clicks, by mouse, auto-repeat or space bar, end in
 * ButtonClicked, which refreshes the enabled states and then raises the owner's event. The bar
 * itself takes the keyboard focus, and FFocusedButton records which button shows the focus
 * rectangle. Each size change goes through LayoutButtons, with FLayingOut keeping nested resizes
 * from starting another layout. The attached panel is held as a plain pointer, so AttachPanel and
 * Notification must keep it, its listener entry and its free notification in step.
 */
#include "chart/editors/common/PlotNavigator.h"

#include "chart/engine/texts/PlotConst.h"
#include "platform/classes/Resources.h"
#include "platform/controls/WinApi.h"
#include "platform/rtl/ScopeGuard.h"

namespace {

// Indexed by TPlotNavigateBtn, so the order must match the enum; DefaultHintText relies on the
// same order.
const char* const GlyphSuffix[9] = {"First", "Prior", "Next", "Last", "Insert", "Delete", "Edit", "Post", "Cancel"};

const std::string* DefaultHintText(Integer Index) {
  const std::string* Texts[9] = {&MsgFirst, &MsgPrior, &MsgNext2, &MsgLast, &MsgInsert,
                                 &MsgDelete, &MsgEdit, &MsgPost, &MsgCancel};
  return Texts[Index];
}

}  // namespace

std::string NavigatorGlyphName(TPlotNavigateBtn Button) { return std::string("PlotNav_") + GlyphSuffix[Button]; }

// --- TPlotNavButton -------------------------------------------------------------------

TPlotNavButton::TPlotNavButton(TComponent* AOwner) : TSpeedButton(AOwner) {}

// Null when the button sits on some other parent, which Paint allows for.
TCustomPlotNavigator* TPlotNavButton::Navigator() const { return dynamic_cast<TCustomPlotNavigator*>(Parent()); }

void TPlotNavButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TSpeedButton::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Enabled()) return;
  if (!FRepeatTimer) {
    FRepeatTimer = new TTimer(this);
    FRepeatTimer->SetOnTimer(TNotifyEvent(this, &TPlotNavButton::TimerExpired));
  }
  // Switching the timer off and on restarts the wait, so each press gets a full 400 ms before the
  // first repeat, even when the last press left the interval at 100.
  FRepeatTimer->SetEnabled(false);
  FRepeatTimer->SetInterval(400);
  FRepeatTimer->SetEnabled(true);
}

void TPlotNavButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // The repeat stops before the base class handles the release, so no further tick follows from
  // this press.
  if (FRepeatTimer) FRepeatTimer->SetEnabled(false);
  TSpeedButton::MouseUp(Button, Shift, X, Y);
}

void TPlotNavButton::TimerExpired(TObject*) {
  if (!FRepeatTimer) return;
  FRepeatTimer->SetInterval(100);
  // The timer keeps running while the pointer is off the pressed button, so the clicks resume if
  // it becomes pressed again.
  if (State() != bsDown || !MouseCapture()) return;
  try {
    Click();
  } catch (...) {
    // A failing click would fail again every 100 ms.
    FRepeatTimer->SetEnabled(false);
    throw;
  }
}

void TPlotNavButton::Paint() {
  TSpeedButton::Paint();
  TCustomPlotNavigator* Nav = Navigator();
  // The rectangle needs both the bar's focus and this index, so a bar without focus shows none.
  if (!Nav || Nav->FocusedButton() != Index || !Nav->Focused()) return;
  TRect R{3, 3, Width() - 3, Height() - 3};
  // The rectangle moves one pixel with the pressed face: a 20 by 18 button gives 3,3,17,15, and
  // 4,4,18,16 when down.
  if (State() == bsDown) {
    ++R.Left;
    ++R.Top;
    ++R.Right;
    ++R.Bottom;
  }
  Canvas()->DrawFocusRect(R);
}

// --- TCustomPlotNavigator ----------------------------------------------------------------

TCustomPlotNavigator::TCustomPlotNavigator(TComponent* AOwner) : TCustomPanelNoCaption(AOwner) {
  SetControlStyle(ControlStyle() - TControlStyle{csAcceptsControls, csSetCaption} + TControlStyle{csOpaque});
  FCustomHints = std::make_unique<TStringList>();
  FCustomHints->SetOnChange(TNotifyEvent(this, &TCustomPlotNavigator::HintsChanged));
  FDefaultHints = std::make_unique<TStringList>();
  // Called from a constructor, this runs this class's CreateButtons even if a derived class
  // overrides it. The buttons must exist before InitHints and SetBounds can act on them.
  CreateButtons();
  InitHints();
  SetBevelOuter(bvNone);
  SetBevelInner(bvNone);
  SetBounds(Left(), Top(), 241, 25);
  FFocusedButton = 0;
}

// Detaches so that the panel keeps no pointer to a dead listener. In a destructor the virtual
// calls stop at this class, so a derived EnableButtons no longer runs.
TCustomPlotNavigator::~TCustomPlotNavigator() { AttachPanel(nullptr); }

void TCustomPlotNavigator::CreateButtons() {
  for (Integer I = 0; I < 9; ++I) {
    auto* B = new TPlotNavButton(this);
    B->SetParent(this);
    B->SetFlat(true);
    B->Index = I;
    B->SetVisible(true);
    B->SetEnabled(false);
    const std::string Name = NavigatorGlyphName(static_cast<TPlotNavigateBtn>(I));
    const Byte* Data = nullptr;
    size_t Size = 0;
    // A missing bitmap is not an error: the button just stays without a glyph.
    if (FindResourceData(Name, RT_BITMAP, Data, Size)) {
      TResourceStream Stream(HInstance, Name, RT_BITMAP);
      B->Glyph()->LoadFromStream(&Stream);
      B->SetNumGlyphs(2);
    }
    B->SetOnClick(TNotifyEvent([this, I](TObject*) { ButtonClicked(static_cast<TPlotNavigateBtn>(I)); }));
    B->SetOnMouseDown(TMouseEvent(this, &TCustomPlotNavigator::ButtonMouseDown));
    B->SetBounds(I * MinButtonWidth, 0, MinButtonWidth, MinButtonHeight);
    FButtons[static_cast<size_t>(I)] = B;
  }
  // Only the first four buttons show at first. The hidden ones keep their slots, so indexes still
  // match the enum.
  for (TPlotNavigateBtn Hidden : {nbInsert, nbDelete, nbEdit, nbPost, nbCancel}) FButtons[Hidden]->SetVisible(false);
}

void TCustomPlotNavigator::SetCustomHints(TStrings* Value) { FCustomHints->Assign(Value); }

void TCustomPlotNavigator::HintsChanged(TObject*) { InitHints(); }

void TCustomPlotNavigator::InitHints() {
  FDefaultHints->Clear();
  for (Integer I = 0; I < 9; ++I) FDefaultHints->Add(*DefaultHintText(I));
  for (Integer I = 0; I < 9; ++I) {
    // Slots can be null if CreateButtons has not filled them.
    if (!FButtons[static_cast<size_t>(I)]) continue;
    std::string Hint = FDefaultHints->Strings(I);
    if (I < FCustomHints->Count() && !FCustomHints->Strings(I).empty()) Hint = FCustomHints->Strings(I);
    FButtons[static_cast<size_t>(I)]->SetHint(Hint);
  }
}

void TCustomPlotNavigator::AttachPanel(TCustomAxisPanel* Value) {
  // Attaching the same panel again does nothing, so the listener is not added twice, but
  // EnableButtons does not run either.
  if (FPanel == Value) return;
  if (FPanel) {
    FPanel->RemoveFreeNotification(this);
    FPanel->RemoveListener(this);
  }
  FPanel = Value;
  if (FPanel) {
    FPanel->FreeNotification(this);
    FPanel->Listeners()->AddListener(this);
  }
  EnableButtons();
}

void TCustomPlotNavigator::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomPanelNoCaption::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FPanel) {
    // The panel is going: it drops its listeners itself.
    FPanel = nullptr;
    // FPanel is already null here, so an override of EnableButtons sees the bar as detached.
    EnableButtons();
  }
}

void TCustomPlotNavigator::ButtonClicked(TPlotNavigateBtn Button) {
  EnableButtons();
  if (FOnButtonClicked) FOnButtonClicked(this, Button);
}

// Hidden buttons take no room and are parked past the right edge. Widths below 20 per visible
// button, or heights below 18, are raised to that minimum.
void TCustomPlotNavigator::LayoutButtons(Integer& W, Integer& H) {
  if (ComponentState().Contains(csLoading) || !FButtons[0]) return;
  Integer N = 0;
  for (TPlotNavButton* B : FButtons)
    if (B->Visible()) ++N;
  if (N < 1) N = 1;
  if (W < N * MinButtonWidth) W = N * MinButtonWidth;
  if (H < MinButtonHeight) H = MinButtonHeight;
  Integer ButtonH = H;
  if (BorderStyle() == bsSingle) ButtonH -= 4;
  FButtonWidth = W / N;
  // An unaligned bar shrinks to a whole multiple, leaving no remainder: 241 wide with four buttons
  // becomes 240.
  if (Align() == alNone) W = N * FButtonWidth;
  // The pixels a whole division leaves over go one at a time to buttons
  // spread along the bar, not all to the last one.
  const Integer Remainder = W - N * FButtonWidth;
  // With four buttons in an aligned bar of 243, the base width is 60 and the remainder 3. Counter
  // starts at 2 and runs through 3, 0, 1 and 2, so the widths are 61, 60, 61 and 61.
  Integer Counter = N / 2;
  Integer X = 0;
  for (TPlotNavButton* B : FButtons) {
    if (!B->Visible()) {
      B->SetBounds(Width() + 1, 0, FButtonWidth, ButtonH);
      continue;
    }
    Integer Space = 0;
    if (Remainder > 0) {
      Counter -= Remainder;
      if (Counter < 0) {
        Counter += N;
        Space = 1;
      }
    }
    B->SetBounds(X, 0, FButtonWidth + Space, ButtonH);
    X += FButtonWidth + Space;
  }
}

void TCustomPlotNavigator::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  // A call made during a layout passes straight through, which ends the recursion.
  if (FLayingOut) {
    TCustomPanelNoCaption::SetBounds(ALeft, ATop, AWidth, AHeight);
    return;
  }
  FLayingOut = true;
  TScopeGuard Guard([&] { FLayingOut = false; });
  Integer W = AWidth, H = AHeight;
  LayoutButtons(W, H);
  TCustomPanelNoCaption::SetBounds(ALeft, ATop, W, H);
}

void TCustomPlotNavigator::Resize() {
  TCustomPanelNoCaption::Resize();
  if (FLayingOut) return;
  Integer W = Width(), H = Height();
  LayoutButtons(W, H);
  if (W != Width() || H != Height()) SetBounds(Left(), Top(), W, H);
}

void TCustomPlotNavigator::Loaded() {
  TCustomPanelNoCaption::Loaded();
  // LayoutButtons does nothing while csLoading is set, so the size read during loading is applied
  // to the buttons here.
  Integer W = Width(), H = Height();
  LayoutButtons(W, H);
  if (W != Width() || H != Height()) SetBounds(Left(), Top(), W, H);
  InitHints();
  EnableButtons();
}

void TCustomPlotNavigator::RepaintButton(Integer Index) {
  if (Index >= 0 && Index < 9) FButtons[static_cast<size_t>(Index)]->Invalidate();
}

void TCustomPlotNavigator::ButtonMouseDown(TObject* Sender, TMouseButton, TShiftState, Integer, Integer) {
  auto* B = dynamic_cast<TPlotNavButton*>(Sender);
  if (!B) return;
  const Integer Old = FFocusedButton;
  // Set before SetFocus, so that the repaint on WM_SETFOCUS reaches the newly pressed button.
  FFocusedButton = B->Index;
  if (TabStop() && !Focused() && CanFocus()) {
    SetFocus();
  } else if (Focused() && Old != FFocusedButton) {
    RepaintButton(Old);
    RepaintButton(FFocusedButton);
  }
}

// Steps over hidden buttons but stops on disabled ones. With only the first four visible, moving
// right from index 3 runs past 8 and leaves the focus where it was.
void TCustomPlotNavigator::MoveFocus(Integer Step) {
  Integer I = FFocusedButton;
  for (;;) {
    const Integer Next = I + Step;
    if (Next < 0 || Next > 8) return;  // no visible button that way
    I = Next;
    if (FButtons[static_cast<size_t>(I)]->Visible()) break;
  }
  const Integer Old = FFocusedButton;
  FFocusedButton = I;
  RepaintButton(Old);
  RepaintButton(FFocusedButton);
}

void TCustomPlotNavigator::KeyDown(Word& Key, TShiftState Shift) {
  switch (Key) {
    case VK_SPACE: {
      TPlotNavButton* B = FButtons[static_cast<size_t>(FFocusedButton)];
      if (B->Enabled()) B->Click();
      break;
    }
    case VK_LEFT: MoveFocus(-1); break;
    case VK_RIGHT: MoveFocus(1); break;
    default: TCustomPanelNoCaption::KeyDown(Key, Shift); return;
  }
}

void TCustomPlotNavigator::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETDLGCODE:
      // Asks for the arrow keys, which a dialog would otherwise use to move between controls;
      // KeyDown needs them.
      Message.Result = DLGC_WANTARROWS;
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      TCustomPanelNoCaption::Dispatch(Message);
      RepaintButton(FFocusedButton);
      return;
    case CM_ENABLEDCHANGED:
      TCustomPanelNoCaption::Dispatch(Message);
      EnableButtons();
      return;
    default: TCustomPanelNoCaption::Dispatch(Message);
  }
}

// Forms, the hint window and the screen.
#include "platform/controls/Forms.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Resources.h"
#include "platform/classes/StringList.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/ControlCanvas.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Menus.h"
#include "platform/controls/qt_Window.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"

#include <QApplication>
#include <QFontDatabase>

#include <algorithm>
#include <optional>

// --- TScrollingWinControl -------------------------------------------------------------

void TControlScrollBar::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TControlScrollBar*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  // These go straight into the fields, so the owner is not asked to lay out its bars after each
  // one.
  FIncrement = S->FIncrement;
  FVisible = S->FVisible;
  FTracking = S->FTracking;
  FSmooth = S->FSmooth;
  FSize = S->FSize;
  FButtonSize = S->FButtonSize;
  FThumbSize = S->FThumbSize;
  FMargin = S->FMargin;
  FStyle = S->FStyle;
  FColor = S->FColor;
  FParentColor = S->FParentColor;
  // The range goes before the position, because SetPosition clamps against the range in force when
  // it is called.
  SetRange(S->FRange);
  SetPosition(S->FPosition);
}

// A negative range counts as zero. The early return on an equal value spares the owner a full pass
// over its children.
void TControlScrollBar::SetRange(Integer Value) {
  if (Value < 0) Value = 0;
  if (FRange == Value) return;
  FRange = Value;
  FControl->UpdateScrollBars();
}

void TControlScrollBar::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  FControl->UpdateScrollBars();
}

// Outside loading this does not write FPosition itself: Scrolled needs the old value to work out
// how far the children move, and stores the new one.
void TControlScrollBar::SetPosition(Integer Value) {
  // While loading the children may not all be there: the range they span is
  // known only afterwards, so the stored position waits for Loaded.
  if (FControl->ComponentState().Contains(csLoading)) {
    // Only the lower bound can be checked now; the upper one is applied when Loaded passes the
    // value in again.
    FPosition = std::max(0, Value);
    return;
  }
  const Integer Client = FKind == sbHorizontal ? FControl->ClientWidth() : FControl->ClientHeight();
  // With a scroll range of 500 and a client height of 200, a request for 450 ends at 300, where
  // the last row of content touches the bottom edge. Content smaller than the client area allows
  // position 0 alone.
  Value = std::clamp(Value, 0, std::max(0, ScrollRange() - Client));
  if (Value == FPosition) return;
  FControl->Scrolled(this, Value);
}

bool TControlScrollBar::IsScrollBarVisible() const {
  if (!FVisible) return false;
  const Integer Client = FKind == sbHorizontal ? FControl->ClientWidth() : FControl->ClientHeight();
  // Content that fits exactly needs no bar, hence the strict comparison.
  return ScrollRange() > Client;
}

void TControlScrollBar::Publish(TPublisher<TControlScrollBar>& P) {
  P.Property("ButtonSize", &TControlScrollBar::ButtonSize, &TControlScrollBar::SetButtonSize).Default(0);
  P.Property("Color", &TControlScrollBar::Color, &TControlScrollBar::SetColor)
      .Type(TColorTypeInfo())
      .Default(clBtnHighlight);
  P.Property("Increment", &TControlScrollBar::Increment, &TControlScrollBar::SetIncrement).Default(8);
  P.Property("Margin", &TControlScrollBar::Margin, &TControlScrollBar::SetMargin).Default(0);
  P.Property("ParentColor", &TControlScrollBar::ParentColor, &TControlScrollBar::SetParentColor).Default(true);
  // The range before the position, which it bounds.
  P.Property("Range", &TControlScrollBar::Range, &TControlScrollBar::SetRange).Default(0);
  P.Property("Position", &TControlScrollBar::Position, &TControlScrollBar::SetPosition).Default(0);
  P.Property("Size", &TControlScrollBar::Size, &TControlScrollBar::SetSize).Default(0);
  P.Property("Smooth", &TControlScrollBar::Smooth, &TControlScrollBar::SetSmooth).Default(false);
  P.Property("Style", &TControlScrollBar::Style, &TControlScrollBar::SetStyle).Default(ssRegular);
  P.Property("ThumbSize", &TControlScrollBar::ThumbSize, &TControlScrollBar::SetThumbSize).Default(0);
  P.Property("Tracking", &TControlScrollBar::Tracking, &TControlScrollBar::SetTracking).Default(false);
  P.Property("Visible", &TControlScrollBar::Visible, &TControlScrollBar::SetVisible).Default(true);
}

// Each bar gets a pointer back to this control, which owns it, so the two live and die together.
TScrollingWinControl::TScrollingWinControl(TComponent* AOwner)
    : TWinControl(AOwner),
      FHorz(std::make_unique<TControlScrollBar>(this, sbHorizontal)),
      FVert(std::make_unique<TControlScrollBar>(this, sbVertical)) {}

TScrollingWinControl::~TScrollingWinControl() = default;

void TScrollingWinControl::SetAutoScroll(bool Value) {
  if (FAutoScroll == Value) return;
  FAutoScroll = Value;
  UpdateScrollBars();
}

// Moves every child by the same offset; positive values go right and down. It leaves the bars'
// positions alone, so a caller that scrolls through a bar must update FPosition as Scrolled does.
void TScrollingWinControl::ScrollBy(Integer DeltaX, Integer DeltaY) {
  if (DeltaX == 0 && DeltaY == 0) return;
  DisableAlign();
  {
    // Alignment is held off while the children are half moved, and the guard turns it on again
    // even if a SetBounds throws. Otherwise a realignment could run in the middle of the loop and
    // compute ranges from mixed old and new places.
    TScopeGuard Guard([&] { EnableAlign(); });
    for (Integer I = 0; I < ControlCount(); ++I) {
      TControl* C = Controls(I);
      C->SetBounds(C->Left() + DeltaX, C->Top() + DeltaY, C->Width(), C->Height());
    }
  }
  Invalidate();
}

// Position and child offsets have to change together, since CalcAutoRange adds FPosition back to
// each child's place to find its unscrolled one.
void TScrollingWinControl::Scrolled(TControlScrollBar* Bar, Integer NewPos) {
  // Going from position 30 to 50 gives -20: the content moves up or left as the position grows.
  const Integer Delta = Bar->FPosition - NewPos;
  Bar->FPosition = NewPos;
  if (Bar->FKind == sbHorizontal) ScrollBy(Delta, 0);
  else ScrollBy(0, Delta);
  // When UpdateScrollBars itself called this, FUpdatingBars makes this call return at once.
  UpdateScrollBars();
}

// Works for direct children; for null or a control deeper down it does nothing. Each axis is
// handled by itself, and SetPosition clamps the result.
void TScrollingWinControl::ScrollInView(TControl* Control) {
  if (!Control || Control->Parent() != this) return;
  const TRect R = Control->BoundsRect();
  const Integer CW = ClientWidth(), CH = ClientHeight();
  // A child at -30 with the position at 80 takes the position to 50, which brings its left edge to
  // 0.
  if (R.Left < 0) FHorz->SetPosition(FHorz->Position() + R.Left);
  else if (R.Right > CW) FHorz->SetPosition(FHorz->Position() + std::min(R.Right - CW, R.Left));
  if (R.Top < 0) FVert->SetPosition(FVert->Position() + R.Top);
  else if (R.Bottom > CH) FVert->SetPosition(FVert->Position() + std::min(R.Bottom - CH, R.Top));
}

void TScrollingWinControl::CalcAutoRange() {
  // The children's extent in unscrolled coordinates; aligned children fill
  // the client area and add nothing.
  Integer MaxX = 0, MaxY = 0;
  // With AutoScroll off both extents stay 0, and so do the calculated ranges.
  if (FAutoScroll)
    for (Integer I = 0; I < ControlCount(); ++I) {
      TControl* C = Controls(I);
      if (!C->Visible() || C->Align() != alNone) continue;
      // A child now at 10, 100 wide, in content scrolled by 40 really ends at 10 + 100 + 40 = 150.
      // Without the position added, the range would shrink as one scrolls.
      MaxX = std::max(MaxX, C->Left() + C->Width() + FHorz->FPosition);
      MaxY = std::max(MaxY, C->Top() + C->Height() + FVert->FPosition);
    }
  FHorz->FCalcRange = MaxX;
  FVert->FCalcRange = MaxY;
}

// Hands one bar's range, page and position to the window. UpdateScrollBars calls it once the
// window exists.
void TScrollingWinControl::ApplyScrollInfo(TControlScrollBar* Bar) {
  const Integer Which = Bar->FKind == sbHorizontal ? SB_HORZ : SB_VERT;
  const bool Shows = Bar->IsScrollBarVisible();
  const Integer Client = Bar->FKind == sbHorizontal ? ClientWidth() : ClientHeight();
  SCROLLINFO SI;
  SI.fMask = SIF_ALL;
  SI.nMin = 0;
  // The upper limit is inclusive, so a range of 500 ends at 499. With a page of 200 the thumb then
  // stops at 499 - 200 + 1 = 300, the same limit SetPosition applies. A bar that is not needed
  // gets the empty range 0..0.
  SI.nMax = Shows ? Bar->ScrollRange() - 1 : 0;
  SI.nPage = Shows ? static_cast<Cardinal>(std::max(Client, 0)) : 0;
  SI.nPos = Bar->FPosition;
  SetScrollInfo(Handle(), Which, SI, true);
}

// Recomputes the ranges, pulls positions back within them and shows or hides the bars. Several
// paths lead here, among them resizing, alignment and property changes, and some of them are set
// off by the work below; FUpdatingBars stops that recursion.
void TScrollingWinControl::UpdateScrollBars() {
  if (FUpdatingBars || ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) return;
  FUpdatingBars = true;
  // Cleared by a guard, because a flag left set by an exception would freeze the bars for good.
  TScopeGuard Updating([&] { FUpdatingBars = false; });
  // Showing one bar narrows the client area, which may call for the other:
  // settle in a few rounds.
  for (Integer Round = 0; Round < 3; ++Round) {
    const TSize Before{ClientWidth(), ClientHeight()};
    CalcAutoRange();
    // A range that shrank (children moved or gone, the area grown) takes
    // the position back with it.
    for (TControlScrollBar* B : {FHorz.get(), FVert.get()}) {
      const Integer Client = B->FKind == sbHorizontal ? ClientWidth() : ClientHeight();
      // A bar switched off by FVisible gets a limit of 0, so its content goes back to the origin
      // instead of staying scrolled with no bar to return it.
      const Integer Max = B->FVisible ? std::max(0, B->ScrollRange() - Client) : 0;
      // With a range of 500 and the position at 300, a client area that grows from 200 to 350 has
      // a new limit of 150, so the children move back by 150.
      if (B->FPosition > Max) Scrolled(B, Max);
    }
    if (HandleAllocated()) {
      ApplyScrollInfo(FHorz.get());
      ApplyScrollInfo(FVert.get());
    }
    // An unchanged client size means that the bars shown now agree with the ranges computed above.
    if (Before.cx == ClientWidth() && Before.cy == ClientHeight()) break;
  }
}

void TScrollingWinControl::CreateWnd() {
  TWinControl::CreateWnd();
  // Ranges may have been set before there was a window to show them; the new window gets them
  // here.
  UpdateScrollBars();
}

void TScrollingWinControl::Loaded() {
  // The children were stored where they lie unscrolled: the stored
  // positions scroll them now that they are all there.
  const Integer X = FHorz->FPosition, Y = FVert->FPosition;
  // The children still lie unscrolled, so the positions must read 0 meanwhile: CalcAutoRange would
  // otherwise add them to places that were never shifted and make the range too large.
  FHorz->FPosition = 0;
  FVert->FPosition = 0;
  TWinControl::Loaded();
  // The ranges have to be known before the positions return, or SetPosition would clamp these
  // against stale limits.
  UpdateScrollBars();
  if (X) FHorz->SetPosition(X);
  if (Y) FVert->SetPosition(Y);
}

void TScrollingWinControl::AlignControls(TControl* AControl, TRect& Rect) {
  TWinControl::AlignControls(AControl, Rect);
  // Alignment may have moved or resized children, so the extents are measured again afterwards.
  UpdateScrollBars();
}

// The inherited handling goes first and may use up the wheel. Otherwise Shift selects the
// horizontal bar, and false is returned if the selected bar is not showing.
bool TScrollingWinControl::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
  if (TWinControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  TControlScrollBar* B = Shift.Contains(ssShift) ? FHorz.get() : FVert.get();
  if (!B->IsScrollBarVisible()) return false;
  // One message moves three increments whatever the size of its delta: an increment of 8 gives 24
  // pixels. A positive delta scrolls towards the start.
  B->SetPosition(B->Position() - (WheelDelta > 0 ? 1 : -1) * B->Increment() * 3);
  return true;
}

// Every scroll code is turned into a wished position and given to SetPosition, which does the
// clamping, so the cases need no bounds checks of their own.
void TScrollingWinControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_HSCROLL:
    case WM_VSCROLL: {
      // Only the control's own bars; a scroll-bar control's notification
      // (LParam its window) is not ours to act on.
      if (Message.LParam != 0) break;
      TControlScrollBar* B = Message.Msg == WM_HSCROLL ? FHorz.get() : FVert.get();
      const Integer Client = B->FKind == sbHorizontal ? ClientWidth() : ClientHeight();
      Integer Pos = B->FPosition;
      switch (LOWORD(Message.WParam)) {
        case SB_LINEUP: Pos -= B->FIncrement; break;
        case SB_LINEDOWN: Pos += B->FIncrement; break;
        case SB_PAGEUP: Pos -= Client; break;
        case SB_PAGEDOWN: Pos += Client; break;
        case SB_THUMBTRACK:
          // Without tracking the content stays put during the drag and jumps when SB_THUMBPOSITION
          // arrives.
          if (!B->FTracking) {
            Message.Result = 0;
            return;
          }
          Pos = static_cast<SmallInt>(HIWORD(Message.WParam));
          break;
        case SB_THUMBPOSITION: Pos = static_cast<SmallInt>(HIWORD(Message.WParam)); break;
        case SB_TOP: Pos = 0; break;
        // Simply a number beyond any real range, which SetPosition cuts down to the last valid
        // position.
        case SB_BOTTOM: Pos = 1 << 30; break;
        default: break;
      }
      B->SetPosition(Pos);
      Message.Result = 0;
      return;
    }
    case WM_SIZE:
      // The inherited handler deals with the new size first, and the bars are fitted afterwards.
      TWinControl::Dispatch(Message);
      UpdateScrollBars();
      return;
    default: break;
  }
  TWinControl::Dispatch(Message);
}

// --- TCustomForm -------------------------------------------------------------------

TCustomForm::TCustomForm(TComponent* AOwner) : TScrollingWinControl(AOwner) {
  // The fields are set directly and not through setters, so no messages or window work start while
  // the form is still being built.
  FVisible = false;
  FParentFont = false;
  FColor = clBtnFace;
  FBrush->SetColor(FColor);
  FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  FLeft = 0;
  FTop = 0;
  FWidth = 320;
  FHeight = 240;
  // The screen may not exist yet or any more, so it is tested wherever forms use it. The
  // destructor undoes this registration.
  if (Screen) Screen->AddForm(this);
}

TCanvas* TCustomForm::Canvas() { return ControlCanvas(); }

TCustomForm::~TCustomForm() {
  // OnDestroy pairs with OnCreate: a form that never got through to AfterConstruction gets
  // neither.
  if (FConstructed) {
    try {
      DoDestroy();
    } catch (...) {
      // A destructor cannot pass it on; the loop's handler shows it.
      win::Guarded([] { throw; });
    }
  }
  // The screen and the application hold plain pointers to the form, which must go before its
  // memory does.
  if (Screen) Screen->RemoveForm(this);
  if (Application && Application->MainForm() == this) Application->SetMainForm(nullptr);
}

// Runs once, from whichever of its callers comes first: Show, ShowModal and VisibleChanged all
// call it, so a form works even if its creator did not.
void TCustomForm::AfterConstruction() {
  if (FConstructed) return;
  // Set before the work below, since reading the description can make the form visible, and
  // VisibleChanged calls this method again.
  FConstructed = true;
  // A class of its own reads its stored description; one without a form
  // file is what its constructor built.
  if (ClassType() != TForm::StaticClass() && ClassType() != TCustomForm::StaticClass())
    InitInheritedComponent(this, TForm::StaticClass());
  // OnCreate comes after the stored description is read, so its handler finds the form's
  // components in place.
  DoCreate();
}

void TCustomForm::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  // A form placed on another control (a page of an editor) is a child window
  // of it; only a form of its own is a top-level window.
  const bool Child = Parent() || ParentWindow();
  if (!Child) {
    // The inherited parameters describe a child control, so these bits are taken out again for a
    // top-level form.
    Params.Style &= ~(WS_CHILD | WS_CLIPSIBLINGS);
    Params.WndParent = nullptr;
  }
  // WS_POPUP and WS_CHILD exclude each other, so a form placed in another control never gets the
  // popup bit.
  const Cardinal Popup = Child ? 0u : WS_POPUP;
  switch (FBorderStyle) {
    case bsNone: Params.Style |= Popup; break;
    case bsSingle: Params.Style |= WS_CAPTION | WS_BORDER; break;
    case bsSizeable: Params.Style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog:
      Params.Style |= WS_CAPTION | WS_DLGFRAME | Popup;
      Params.ExStyle |= WS_EX_DLGMODALFRAME;
      break;
    case bsToolWindow:
      Params.Style |= WS_CAPTION | WS_BORDER;
      Params.ExStyle |= WS_EX_TOOLWINDOW;
      break;
    case bsSizeToolWin:
      Params.Style |= WS_CAPTION | WS_THICKFRAME;
      Params.ExStyle |= WS_EX_TOOLWINDOW;
      break;
  }
  // A form without a frame has no caption to carry a system menu, whatever FBorderIcons says.
  if (FBorderStyle != bsNone && FBorderIcons.Contains(biSystemMenu)) Params.Style |= WS_SYSMENU;
  if (FFormStyle == fsStayOnTop) Params.ExStyle |= WS_EX_TOPMOST;
}

// Goes through CreateParams again, so a living window follows the same rules as a newly made one.
// With no window there is nothing to do, as creation reads the fields then.
void TCustomForm::UpdateWindowStyles() {
  if (!FHandle) return;
  TCreateParams P;
  CreateParams(P);
  SetWindowStyle(FHandle, P.Style, P.ExStyle);
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
  if (FBorderStyle == Value) return;
  // The client area keeps its size; the frame grows or shrinks around it.
  const Integer Cw = ClientWidth(), Ch = ClientHeight();
  FBorderStyle = Value;
  UpdateWindowStyles();
  // While loading, the description brings its own client size, so none is forced here.
  if (!ComponentState().Contains(csLoading)) SetClientSize({Cw, Ch});
}

void TCustomForm::SetBorderIcons(TBorderIcons Value) {
  if (FBorderIcons == Value) return;
  FBorderIcons = Value;
  UpdateWindowStyles();
}

void TCustomForm::SetFormStyle(TFormStyle Value) {
  if (FFormStyle == Value) return;
  FFormStyle = Value;
  // The topmost state is also a matter of stacking order, which SetWindowPos changes; the flags
  // make it ignore the zero position and size. UpdateWindowStyles then brings the style bits into
  // step.
  if (FHandle)
    SetWindowPos(FHandle, Value == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  UpdateWindowStyles();
}

void TCustomForm::SetWindowState(TWindowState Value) {
  if (FWindowState == Value) return;
  const TWindowState Old = FWindowState;
  FWindowState = Value;
  if (Value == wsMaximized) {
    // Bounds are remembered only on leaving the normal state, so a minimized form that is
    // maximized does not overwrite them.
    if (Old == wsNormal) FNormalBounds = BoundsRect();
    const TRect W = Screen ? Screen->WorkAreaRect() : TRect{0, 0, 1920, 1080};
    SetBounds(W.Left, W.Top, W.Width(), W.Height());
  } else if (Value == wsNormal && Old == wsMaximized && FNormalBounds.Width() > 0) {
    // Reached only if bounds were saved before; an empty rectangle would shrink the form to
    // nothing.
    SetBoundsRect(FNormalBounds);
  }
  if (FHandle) {
    HWND H = FHandle;
    // The widget hears only of minimizing and its end, and only while the form is visible.
    // Maximizing was done above through the bounds.
    if (auto* Rec = win::Live(H); Rec && Rec->Widget && FVisible) {
      if (Value == wsMinimized) Rec->Widget->showMinimized();
      else if (Old == wsMinimized) Rec->Widget->showNormal();
    }
  }
}

// Sets which control has the focus when the form is active. On an inactive form the choice is
// merely remembered, and WM_ACTIVATE acts on it later.
void TCustomForm::SetActiveControl(TWinControl* Control) {
  if (FActiveControl == Control) return;
  // Null is accepted and clears the choice. While loading, the control may not yet have its
  // parent, so the checks would reject good values.
  if (Control && !ComponentState().Contains(csLoading)) {
    // A control that cannot take focus is refused only on an active form; elsewhere
    // FocusActiveControl tests it again when it matters.
    if (Control == this || !ContainsControl(Control) || (FActive && !Control->CanFocus()))
      throw EInvalidOperation("Cannot focus a disabled or invisible window");
  }
  FActiveControl = Control;
  if (FActive && Control && !ComponentState().Contains(csLoading)) FocusActiveControl();
}

// Falls back to the form's own window when the active control is missing or cannot take focus, so
// keys still reach the form. Comparing with GetFocus first avoids a needless round of focus
// messages.
void TCustomForm::FocusActiveControl() {
  if (FActiveControl && FActiveControl->CanFocus()) {
    if (::GetFocus() != FActiveControl->Handle()) ::SetFocus(FActiveControl->Handle());
  } else if (FHandle && ::GetFocus() != FHandle) {
    ::SetFocus(FHandle);
  }
}

void TCustomForm::FocusControl(TWinControl* Control) {
  // Read before the call: on an active form SetActiveControl moves the focus itself, while an
  // inactive one must be activated through SetFocus.
  const bool WasActive = FActive;
  SetActiveControl(Control);
  if (!WasActive) SetFocus();
}

// Moves the form's idea of the focus and tells the controls concerned. Going from an edit in panel
// A to an edit in panel B inside A, the old edit gets CM_EXIT, then B and the new edit get
// CM_ENTER, and A gets nothing. False means a handler moved the focus elsewhere meanwhile.
bool TCustomForm::SetFocusedControl(TWinControl* Control) {
  if (FFocusedControl == Control) return true;
  TWinControl* Old = FFocusedControl;
  // Exit the controls left behind, innermost first; enter the new chain
  // outermost first. The common parents hear nothing.
  std::vector<TWinControl*> NewChain;
  // Collected from the control outwards, stopping below the form.
  for (TWinControl* C = Control; C && C != this; C = C->Parent()) NewChain.push_back(C);
  std::vector<TWinControl*> Exit;
  for (TWinControl* C = Old; C && C != this; C = C->Parent())
    if (std::find(NewChain.begin(), NewChain.end(), C) == NewChain.end()) Exit.push_back(C);
  std::vector<TWinControl*> Enter;
  for (TWinControl* C : NewChain) {
    bool Common = false;
    for (TWinControl* O = Old; O && O != this; O = O->Parent())
      if (O == C) Common = true;
    // Inserting at the front turns the innermost-first chain round for entering.
    if (!Common) Enter.insert(Enter.begin(), C);
  }
  // Stored before any message goes out, so that the checks below can see whether a handler changed
  // it.
  FFocusedControl = Control;
  // The form itself may hold the focus, but it is not recorded as its own active control.
  if (Control && Control != this) FActiveControl = Control;
  for (TWinControl* C : Exit) {
    C->Perform(CM_EXIT);
    if (FFocusedControl != Control) return false;  // an OnExit moved focus
  }
  for (TWinControl* C : Enter) {
    C->Perform(CM_ENTER);
    // The nested call has already sent the messages for its own target, so the rest of this chain
    // is out of date.
    if (FFocusedControl != Control) return false;
  }
  // The window may have the focus already, and setting it again would be needless.
  if (Control && Control != this && Control->HandleAllocated() && ::GetFocus() != Control->Handle())
    ::SetFocus(Control->Handle());
  return true;
}

void TCustomForm::ControlRemoved(TWinControl* Control) {
  // Asks about containment and not equality, because removing a panel also takes away the focused
  // edit inside it.
  if (FActiveControl && Control->ContainsControl(FActiveControl)) FActiveControl = nullptr;
  if (FFocusedControl && Control->ContainsControl(FFocusedControl)) {
    FFocusedControl = nullptr;
    // An active form takes the focus onto its own window, so the keyboard is not left with a
    // control that is going away.
    if (FHandle && FActive) ::SetFocus(FHandle);
  }
}

// Offers the key to the form's event, then to its menu, then to each action list it owns; the
// first taker ends the search.
bool TCustomForm::IsShortCut(TMessage& Message) {
  bool Handled = false;
  FOnShortCut(Message, Handled);
  if (Handled) return true;
  if (FMenu && FMenu->IsShortCut(Message)) return true;
  TShiftState Shift = GetShiftState();
  // The message carries the Alt state of the moment the key was pressed, which the current
  // keyboard state may no longer show.
  if (Message.LParam & KF_ALTDOWN_LPARAM) Shift.Include(ssAlt);
  const TShortCut Key = ShortCut(static_cast<Word>(Message.WParam & 0xFFFF), Shift);
  // Zero stands for no shortcut and must not be matched against the lists.
  if (Key == 0) return false;
  // A handler may free components of the form: look each list up again.
  for (Integer I = 0; I < ComponentCount(); ++I)
    if (auto* List = dynamic_cast<TCustomActionList*>(Components(I)); List && List->IsShortCut(Key)) return true;
  return false;
}

void TCustomForm::SetMenu(TMainMenu* Value) {
  if (FMenu == Value) return;
  // The free notification belongs to the menu in use: the old menu is let go and the new one
  // watched, so that Notification can clear FMenu if the menu is destroyed first.
  if (FMenu) FMenu->RemoveFreeNotification(this);
  FMenu = Value;
  if (FMenu) FMenu->FreeNotification(this);
  if (HandleAllocated()) ShowMenuBar(FHandle, FMenu);
}

void TCustomForm::CreateWnd() {
  TScrollingWinControl::CreateWnd();
  // Covers a menu assigned before the window existed, when SetMenu could not show it.
  if (FMenu) ShowMenuBar(FHandle, FMenu);
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
  TScrollingWinControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FMenu) FMenu = nullptr;
}

void TCustomForm::Show() {
  // Comes first, so that the stored properties and OnCreate are done before the form turns
  // visible.
  AfterConstruction();
  SetVisible(true);
  // An OnShow handler can hide the form before its window is made, so there may be no handle even
  // now.
  if (FHandle) {
    BringWindowToTop(FHandle);
    ::SetActiveWindow(FHandle);
  }
}

void TCustomForm::Hide() { SetVisible(false); }

void TCustomForm::SetFocus() {
  if (!FVisible || !FEnabled) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  ::SetActiveWindow(Handle());
  // Activation may have put the focus in place already through WM_ACTIVATE; this covers the case
  // where it did not.
  if (!FActiveControl || !FActiveControl->Focused()) FocusActiveControl();
}

// Applies FPosition once. Later shows keep the place the form has by then.
void TCustomForm::PlaceOnFirstShow() {
  if (FPlaced) return;
  FPlaced = true;
  const TRect Work = Screen ? Screen->WorkAreaRect() : TRect{0, 0, 1920, 1080};
  auto CenterOn = [&](const TRect& R) {
    // In a work area of 1920 by 1080 a form of 320 by 240 lands at 800, 420. One larger than the
    // area gets a negative offset and overhangs on both sides.
    SetBounds(R.Left + (R.Width() - FWidth) / 2, R.Top + (R.Height() - FHeight) / 2, FWidth, FHeight);
  };
  TCustomForm* Main = Application ? Application->MainForm() : nullptr;
  switch (FPosition) {
    case poScreenCenter:
    case poDesktopCenter: CenterOn(Work); break;
    case poMainFormCenter:
      if (Main && Main != this && Main->Visible()) CenterOn(Main->BoundsRect());
      else CenterOn(Work);
      break;
    case poOwnerFormCenter: {
      auto* OwnerForm = dynamic_cast<TCustomForm*>(Owner());
      // Without an owning form the main form stands in, except for the main form itself, which is
      // then centred on the work area.
      if (!OwnerForm) OwnerForm = Main != this ? Main : nullptr;
      if (OwnerForm && OwnerForm->Visible()) CenterOn(OwnerForm->BoundsRect());
      else CenterOn(Work);
      break;
    }
    case poDefault:
    case poDefaultPosOnly: {
      // Cascade from the top-left corner, one caption lower per form shown.
      static Integer Cascade = 0;
      const Integer Step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
      SetBounds(Work.Left + 24 + Cascade * Step, Work.Top + 24 + Cascade * Step, FWidth, FHeight);
      // The counter is shared by all forms and wraps after eight steps, so the ninth form starts
      // at the corner again.
      Cascade = (Cascade + 1) % 8;
      break;
    }
    default: break;
  }
}

// Does the real showing and hiding after FVisible has changed.
void TCustomForm::VisibleChanged() {
  if (ComponentState().Contains(csLoading)) {
    // Only noted for now; Loaded calls this method again once the form is complete.
    FShowAfterLoad = FVisible;
    return;
  }
  if (FVisible) {
    AfterConstruction();
    PlaceOnFirstShow();
    // OnShow runs after the placement and before the window appears, so a handler can still move,
    // resize or hide the form unseen.
    DoShow();
    if (!FVisible) return;  // OnShow hid it again
    HandleNeeded();
    ShowWindow(FHandle, SW_SHOWNORMAL);
  } else {
    DoHide();
    if (FHandle) {
      // Asked before hiding, because hiding can itself change the active window.
      const bool WasActive = ::GetActiveWindow() == FHandle;
      ShowWindow(FHandle, SW_HIDE);
      // Another visible form takes over activation.
      if (WasActive) {
        TCustomForm* Next = nullptr;
        TCustomForm* Main = Application ? Application->MainForm() : nullptr;
        // The main form is preferred. Otherwise the screen's list is searched from the front,
        // where SetActiveForm puts the latest active form.
        if (Main && Main != this && Main->Visible() && Main->Enabled()) Next = Main;
        for (Integer I = 0; !Next && Screen && I < Screen->FormCount(); ++I) {
          TCustomForm* F = Screen->Forms(I);
          if (F != this && F->Visible() && F->Enabled() && F->HandleAllocated()) Next = F;
        }
        ::SetActiveWindow(Next ? Next->Handle() : nullptr);
      }
    }
  }
}

void TCustomForm::Close() {
  if (FModal) {
    // A modal form is not closed here: the loop in ShowModal sees the result and goes through
    // CloseModal, which asks CloseQuery.
    FModalResult = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  const bool IsMain = Application && Application->MainForm() == this;
  TCloseAction Action = IsMain ? caFree : caHide;
  DoClose(Action);
  if (Action == caNone) return;
  // For the main form any action but caNone ends the application, so a handler that picks caHide
  // does not keep it running.
  if (IsMain) {
    Application->Terminate();
    return;
  }
  switch (Action) {
    case caHide: Hide(); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    case caFree: Release(); break;
    default: break;
  }
}

bool TCustomForm::CloseQuery() {
  // The answer is yes unless the handler changes it.
  bool CanClose = true;
  FOnCloseQuery(this, CanClose);
  return CanClose;
}

void TCustomForm::Release() {
  Hide();
  // Posted and not done at once, because Release may be called from one of the form's own
  // handlers, which still needs the object. CM_RELEASE deletes it when the queue gets there.
  PostMessage(Handle(), CM_RELEASE, 0, 0);
}

// Decides whether a result set in a modal form really ends it. A refused CloseQuery or caNone puts
// FModalResult back to mrNone, which keeps the loop in ShowModal running. Hiding is left to
// ShowModal.
void TCustomForm::CloseModal() {
  TCloseAction Action = caNone;
  if (CloseQuery()) {
    Action = caHide;
    DoClose(Action);
  }
  switch (Action) {
    case caNone: FModalResult = mrNone; break;
    case caFree: Release(); break;
    default: break;
  }
}

// Shows the form and returns only when a result stands. An answer prepared in advance replaces the
// message loop: its action runs on the shown form and the form closes straight away.
TModalResult TCustomForm::ShowModal() {
  AfterConstruction();
  if (FVisible || !FEnabled || FModal)
    throw EInvalidOperation("Cannot make a visible window modal");
  // A window that holds the mouse, as during a drag, would go on receiving it instead of the
  // dialog, so it is told to stop first.
  if (HWND C = ::GetCapture()) SendMessage(C, WM_CANCELMODE, 0, 0);
  ::ReleaseCapture();
  HWND PreviousActive = ::GetActiveWindow();
  // The other windows wait while the modal form is up.
  std::optional<TOtherWindowsDisabled> Others(std::in_place, FHandle);
  FModal = true;
  FModalResult = mrNone;
  TDialogAnswer Answer;
  const bool Answered = TakeDialogAnswer(Answer);
  auto Restore = [&] {
    FModal = false;
    // The other windows must be enabled again before the form hides, otherwise the activation
    // could not return to one of them.
    Others.reset();
    if (FVisible) Hide();
    if (IsWindow(PreviousActive)) ::SetActiveWindow(PreviousActive);
  };
  {
    // Runs on exceptions too, so a failing handler cannot leave the other windows disabled.
    TScopeGuard Guard([&] { Restore(); });
    Show();
    if (Answered) {
      if (Answer.Action) Answer.Action(this);
      // A result set by the action itself takes precedence over the prepared one.
      if (FModalResult == mrNone) FModalResult = Answer.Result;
      const TModalResult Given = FModalResult;
      CloseModal();
      if (FModalResult == mrNone) FModalResult = Given;  // the answer stands
    } else {
      while (FModalResult == mrNone) {
        Application->HandleMessage();
        // A terminating application must not be held up by an open dialog, so this counts as a
        // cancel.
        if (Application->Terminated()) FModalResult = mrCancel;
        // May set the result back to mrNone, in which case the loop goes on.
        if (FModalResult != mrNone) CloseModal();
      }
    }
  }
  // The form still exists here even if OnClose chose caFree, since Release merely posts the
  // deletion.
  RecordShownDialog({"ShowModal", FText, ClassName(), FModalResult});
  return FModalResult;
}

// Lends the given device context to the form's canvas for the length of one Paint. The canvas
// first drops any handle it holds, and the guard takes the context away again, as it is not valid
// after painting.
void TCustomForm::PaintWindow(HDC Dc) {
  TControlCanvas* C = ControlCanvas();
  C->FreeHandle();
  C->SetHandle(Dc);
  TScopeGuard Guard([&] { C->SetHandle(nullptr); });
  Paint();
}

void TCustomForm::Paint() { FOnPaint(this); }

void TCustomForm::Loaded() {
  TScrollingWinControl::Loaded();
  // A show put off during loading happens now, after the children have been scrolled to their
  // stored positions.
  if (FShowAfterLoad) {
    FShowAfterLoad = false;
    VisibleChanged();
  }
}

void TCustomForm::DoCreate() { FOnCreate(this); }
void TCustomForm::DoDestroy() { FOnDestroy(this); }
void TCustomForm::DoShow() { FOnShow(this); }
void TCustomForm::DoHide() { FOnHide(this); }
void TCustomForm::DoClose(TCloseAction& Action) { FOnClose(this, Action); }
void TCustomForm::Activate() { FOnActivate(this); }
void TCustomForm::Deactivate() { FOnDeactivate(this); }

void TCustomForm::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_VISIBLECHANGED: VisibleChanged(); return;
    case CM_TEXTCHANGED:
      if (FHandle) ::SetWindowText(FHandle, FText);
      return;
    case WM_CLOSE: Close(); return;
    // The object is gone after this, so nothing may touch a member on the way out.
    case CM_RELEASE: delete this; return;
    case WM_ACTIVATE:
      if (LOWORD(Message.WParam) == WA_INACTIVE) {
        // Repeated messages for the same state are dropped, so OnActivate and OnDeactivate
        // alternate.
        if (!FActive) return;
        FActive = false;
        Deactivate();
      } else {
        if (FActive) return;
        FActive = true;
        // The screen is told before OnActivate runs, so a handler already finds this form as the
        // active one.
        if (Screen) Screen->SetActiveForm(this);
        Activate();
        // OnActivate may have opened or activated another window; the state is checked again so
        // that the focus is not pulled back from it.
        if (FActive && FHandle && ::GetActiveWindow() == FHandle) FocusActiveControl();
        // The active control hears that its form became active (controls
        // that keep their scroll bars or embedded editors in step use it).
        if (FActive && FActiveControl && FActiveControl != this) FActiveControl->Perform(CM_UIACTIVATE, 0, 0);
      }
      return;
    case WM_ACTIVATEAPP:
      if (Application) Application->AppActivated(Message.WParam != 0);
      return;
    case WM_SETFOCUS:
      // The form's own window got focus: pass it to the active control.
      if (FActiveControl && FActiveControl != this && FActiveControl->CanFocus() &&
          FActiveControl->HandleAllocated()) {
        ::SetFocus(FActiveControl->Handle());
        return;
      }
      // No control can take the focus, so the form holds it itself, and the controls left behind
      // get their CM_EXIT.
      SetFocusedControl(this);
      return;
    case CM_DIALOGKEY: {
      const Word Key = static_cast<Word>(Message.WParam);
      if (!(Message.LParam & KF_ALTDOWN_LPARAM)) {
        if (Key == VK_TAB) {
          // GetKeyState is negative while a key is down, so this lets plain Tab and Shift+Tab
          // through and leaves Ctrl+Tab to the handling below.
          if (GetKeyState(VK_CONTROL) >= 0) {
            SelectNext(FActiveControl, GetKeyState(VK_SHIFT) >= 0, true);
            Message.Result = 1;
            return;
          }
        } else if (Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN) {
          if (FActiveControl) {
            const bool Forward = Key == VK_RIGHT || Key == VK_DOWN;
            // Arrow keys move among the controls of the active control's own parent, while Tab
            // searches from the form.
            TWinControl* Parent = FActiveControl->Parent() ? FActiveControl->Parent() : this;
            Parent->SelectNext(FActiveControl, Forward, false);
            Message.Result = 1;
            return;
          }
        }
      }
      TWinControl::Dispatch(Message);
      // A modal dialog closes on an Escape that no control took (its Cancel
      // button, an edit it ends), as desktop dialogs do, without an OK. A form
      // that previews its keys sees Escape after this and decides itself.
      if (Message.Result == 0 && Key == VK_ESCAPE && FModal && !FKeyPreview &&
          !(Message.LParam & KF_ALTDOWN_LPARAM)) {
        SetModalResult(mrCancel);
        Message.Result = 1;
      }
      return;
    }
    default: TScrollingWinControl::Dispatch(Message);
  }
}

void TCustomForm::GetChildren(TGetChildProc Proc, TComponent* Root) {
  // Components without a parent, such as menus, are listed only when the form is the root, since
  // no control would report them. The child controls follow from the inherited method.
  if (Root == this)
    for (Integer I = 0; I < ComponentCount(); ++I)
      if (!Components(I)->HasParent()) Proc(Components(I));
  TScrollingWinControl::GetChildren(Proc, Root);
}

void TCustomForm::Publish(TPublisher<TCustomForm>& P) {
  P.Property("ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl);
  P.Property("BorderIcons", &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons)
      .Default(TBorderIcons{biSystemMenu, biMinimize, biMaximize});
  P.Property("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle).Default(bsSizeable);
  P.Property("ClientHeight", &TCustomForm::ClientHeight, &TCustomForm::SetClientHeight).NoDefault();
  P.Property("ClientWidth", &TCustomForm::ClientWidth, &TCustomForm::SetClientWidth).NoDefault();
  // The defaults of Color, ParentFont and Visible repeat what the constructor sets; change them
  // together, or a value left out as default would come back different.
  P.Property("Color", &TCustomForm::Color, &TCustomForm::SetColor).Type(TColorTypeInfo()).Default(clBtnFace);
  P.Property("ParentFont", &TCustomForm::ParentFont, &TCustomForm::SetParentFont).Default(false);
  P.Property("FormStyle", &TCustomForm::FormStyle, &TCustomForm::SetFormStyle).Default(fsNormal);
  P.Property("AutoScroll", &TCustomForm::AutoScroll, &TCustomForm::SetAutoScroll).Default(false);
  P.Property("HorzScrollBar", &TCustomForm::HorzScrollBar, &TCustomForm::SetHorzScrollBar);
  P.Property("VertScrollBar", &TCustomForm::VertScrollBar, &TCustomForm::SetVertScrollBar);
  P.Property("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview).Default(false);
  P.Property("Menu", &TCustomForm::Menu, &TCustomForm::SetMenu);
  P.Property("Position", &TCustomForm::Position, &TCustomForm::SetPosition).Default(poDesigned);
  P.Property("Visible", &TCustomForm::Visible, &TCustomForm::SetVisible).Default(false);
  P.Property("WindowState", &TCustomForm::WindowState, &TCustomForm::SetWindowState).Default(wsNormal);
  P.Property("OnActivate", &TCustomForm::OnActivate, &TCustomForm::SetOnActivate);
  P.Property("OnClose", &TCustomForm::OnClose, &TCustomForm::SetOnClose);
  P.Property("OnCloseQuery", &TCustomForm::OnCloseQuery, &TCustomForm::SetOnCloseQuery);
  P.Property("OnCreate", &TCustomForm::OnCreate, &TCustomForm::SetOnCreate);
  P.Property("OnDeactivate", &TCustomForm::OnDeactivate, &TCustomForm::SetOnDeactivate);
  P.Property("OnDestroy", &TCustomForm::OnDestroy, &TCustomForm::SetOnDestroy);
  P.Property("OnHide", &TCustomForm::OnHide, &TCustomForm::SetOnHide);
  P.Property("OnPaint", &TCustomForm::OnPaint, &TCustomForm::SetOnPaint);
  P.Property("OnShortCut", &TCustomForm::OnShortCut, &TCustomForm::SetOnShortCut);
  P.Property("OnShow", &TCustomForm::OnShow, &TCustomForm::SetOnShow);
}

TForm::TForm(TComponent* AOwner) : TCustomForm(AOwner) {}

// --- Hint window --------------------------------------------------------------------

THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
  FVisible = false;
  FColor = clInfoBk;
  FBrush->SetColor(FColor);
  FFont->SetColor(clInfoText);
  FParentFont = false;
}

void THintWindow::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // Assigned and not added, so the child style from the inherited parameters falls away and the
  // hint becomes a window of its own.
  Params.Style = WS_POPUP | WS_BORDER;
  Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  Params.WndParent = nullptr;
}

// Measures the wrapped text without needing a window. A MaxWidth of zero or less means 300. Text
// of 120 by 13 gives a rectangle of 126 by 17.
TRect THintWindow::CalcHintRect(Integer MaxWidth, const std::string& Hint) {
  HDC Dc = CreateCompatibleDC(nullptr);
  HGDIOBJ Old = SelectObject(Dc, FFont->Handle());
  TRect R{0, 0, MaxWidth > 0 ? MaxWidth : 300, 0};
  DrawText(Dc, Hint, R, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  // The old font goes back in before the context is deleted, as a font must not stay selected
  // there.
  SelectObject(Dc, Old);
  DeleteDC(Dc);
  // Border and margins round the text.
  R.Right += 6;
  R.Bottom += 4;
  return R;
}

// Rect is in screen coordinates. It is shifted, not cut: with the work area ending at 1920, a hint
// from 1850 to 1950 moves to 1820 to 1920. Left and top are corrected last, so a hint too large
// for the screen shows its beginning.
void THintWindow::ActivateHint(TRect Rect, const std::string& Hint) {
  SetCaption(Hint);
  const TRect Work = Screen ? Screen->WorkAreaRect() : TRect{0, 0, 1920, 1080};
  // Keep the whole hint on the screen.
  if (Rect.Right > Work.Right) {
    const Integer D = Rect.Right - Work.Right;
    Rect.Left -= D;
    Rect.Right -= D;
  }
  if (Rect.Bottom > Work.Bottom) {
    const Integer D = Rect.Bottom - Work.Bottom;
    Rect.Top -= D;
    Rect.Bottom -= D;
  }
  if (Rect.Left < Work.Left) {
    Rect.Right += Work.Left - Rect.Left;
    Rect.Left = Work.Left;
  }
  if (Rect.Top < Work.Top) {
    Rect.Bottom += Work.Top - Rect.Top;
    Rect.Top = Work.Top;
  }
  SetBounds(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
  HandleNeeded();
  // The field is set directly and the window shown without activation, so the form being used
  // keeps its focus.
  FVisible = true;
  ShowWindow(FHandle, SW_SHOWNOACTIVATE);
  Invalidate();
  Update();
}

// Hides the window but keeps it, ready for the next ActivateHint.
void THintWindow::ReleaseHandle() {
  FVisible = false;
  if (FHandle) ShowWindow(FHandle, SW_HIDE);
}

void THintWindow::Paint() {
  TCanvas* C = Canvas();
  TRect R = ClientRect();
  C->Brush()->SetColor(FColor);
  C->FillRect(R);
  R.Left += 2;
  R.Top += 2;
  C->Font()->Assign(FFont.get());
  // The background is filled already, so the text is drawn without one of its own.
  C->Brush()->SetStyle(bsClear);
  // Uses the same wrapping flags as CalcHintRect, so the lines break as they were measured.
  DrawText(C->Handle(), FText, R, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
}

// --- Screen ---------------------------------------------------------------------------

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}
TScreen::~TScreen() = default;

namespace {
// Maps cursor numbers to the system's stock cursors; a number not listed gets the arrow.
NativeUInt StockCursorId(Integer Index) {
  switch (Index) {
    case crCross: return IDC_CROSS;
    case crIBeam: return IDC_IBEAM;
    case crSizeNESW: return IDC_SIZENESW;
    case crSizeNS: case crVSplit: return IDC_SIZENS;
    case crSizeNWSE: return IDC_SIZENWSE;
    case crSizeWE: case crHSplit: return IDC_SIZEWE;
    case crUpArrow: return IDC_UPARROW;
    case crHourGlass: case crSQLWait: return IDC_WAIT;
    case crNoDrop: case crNo: return IDC_NO;
    case crAppStart: return IDC_APPSTARTING;
    case crHelp: return IDC_HELP;
    case crHandPoint: return IDC_HAND;
    case crSizeAll: return IDC_SIZEALL;
    default: return IDC_ARROW;
  }
}
}  // namespace

HCURSOR TScreen::Cursors(Integer Index) {
  // Registered cursors are searched first, so they can also replace a stock one.
  for (const auto& [Id, H] : FCursors)
    if (Id == Index) return H;
  return LoadCursor(0, StockCursorId(Index));
}

void TScreen::SetCursors(Integer Index, HCURSOR Handle) {
  // A null handle unregisters the id: it shows the stock cursor (or the
  // arrow) again.
  auto It = std::find_if(FCursors.begin(), FCursors.end(), [Index](const auto& E) { return E.first == Index; });
  if (It != FCursors.end()) {
    // The handle replaced or removed is not destroyed here.
    if (Handle) It->second = Handle;
    else FCursors.erase(It);
  } else if (Handle) {
    FCursors.emplace_back(Index, Handle);
  }
  // The number just changed may be the one on display.
  RefreshCursor();
}

void TScreen::SetCursor(TCursor Value) {
  if (FCursor == Value) return;
  FCursor = Value;
  RefreshCursor();
}

void TScreen::RefreshCursor() {
  TPoint P;
  GetCursorPos(&P);
  // A window that has captured the mouse decides the cursor even when the pointer is over another.
  HWND W = ::GetCapture() ? ::GetCapture() : WindowFromPoint(P);
  // A screen cursor other than crDefault overrides what the windows choose for themselves.
  if (FCursor != crDefault) {
    ::SetCursor(Cursors(FCursor));
    if (W) win::ApplyCursor(W, Cursors(FCursor));
    return;
  }
  // Back at the default, the window is asked to choose its cursor again, just as if the mouse had
  // moved in its client area; otherwise the old one would stay until it did.
  if (W) SendMessage(W, WM_SETCURSOR, reinterpret_cast<WPARAM>(W), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

// Built at the first call and kept, so fonts installed later do not appear. The screen owns the
// list.
TStrings* TScreen::Fonts() {
  if (!FFonts) {
    auto L = std::make_unique<TStringList>();
    // Qt's font database needs an application object to exist.
    win::EnsureWidgetApplication();
    for (const QString& F : QFontDatabase::families()) L->Add(F.toStdString());
    L->Sort();
    FFonts = std::move(L);
  }
  return FFonts.get();
}

TWinControl* TScreen::ActiveControl() const { return FActiveForm ? FActiveForm->ActiveControl() : nullptr; }

TCustomForm* TScreen::Forms(Integer Index) const {
  // The index is checked before the cast to size_t, which would turn a negative one into a huge
  // number.
  if (Index < 0 || Index >= FormCount())
    throw EListError("form index " + IntToStr(Index) + " outside 0.." + IntToStr(FormCount() - 1));
  return FForms[static_cast<size_t>(Index)];
}

// The list holds plain pointers and does not own the forms.
void TScreen::AddForm(TCustomForm* Form) { FForms.push_back(Form); }

void TScreen::RemoveForm(TCustomForm* Form) {
  FForms.erase(std::remove(FForms.begin(), FForms.end(), Form), FForms.end());
  // Called from the form's destructor, so the active form must not keep pointing at it.
  if (FActiveForm == Form) FActiveForm = nullptr;
}

// With forms A, B and C, activating C gives C, A, B. VisibleChanged relies on this order when it
// looks for the next form to activate.
void TScreen::SetActiveForm(TCustomForm* Form) {
  if (FActiveForm == Form) return;
  FActiveForm = Form;
  // The active form comes first, as the list of forms is in z-order.
  FForms.erase(std::remove(FForms.begin(), FForms.end(), Form), FForms.end());
  FForms.insert(FForms.begin(), Form);
  // Fired last, so a handler sees the new active form and the new order.
  FOnActiveFormChange(this);
}

void RegisterFormsClasses() {
  // The control classes that forms build on are registered before the forms themselves.
  RegisterControlsClasses();
  RegisterExtCtrlsClasses();
  RegisterClasses({TScrollingWinControl::StaticClass(), TCustomForm::StaticClass(), TForm::StaticClass(),
                   THintWindow::StaticClass()});
}

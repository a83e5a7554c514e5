// TControl: bounds, visibility, fonts, mouse, drag and drop, messages.
#include "platform/controls/Controls.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/ControlsInternal.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <unordered_map>

using namespace ControlsDetail;

// --- TControl ------------------------------------------------------------------------

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
  FConstraints = std::make_unique<TSizeConstraints>();
  // A change of limits puts the current bounds through SetBounds again, so a control that has
  // become too large or too small is corrected at once.
  FConstraints->SetOnChange([this](TObject*) { SetBounds(FLeft, FTop, FWidth, FHeight); });
  FFont = std::make_unique<TFont>();
  FFont->SetOnChange(TNotifyEvent(this, &TControl::FontChanged));
  // The default window procedure forwards to WndProc. SetWindowProc can replace it, and Perform
  // goes through whichever is installed.
  FWindowProc = [this](TMessage& M) { WndProc(M); };
}

// Drag, CaptureCtl and MouseCtl are shared by all controls and hold plain pointers, so each one
// that names this control must be cleared here or it would dangle. A drag whose source is
// destroyed is dropped without OnEndDrag.
TControl::~TControl() {
  if (Drag.Source == this) Drag = TDragInfo{};
  if (Drag.Target == this) Drag.Target = nullptr;
  if (CaptureCtl == this) {
    // Cleared before ReleaseCapture, because Windows sends WM_CAPTURECHANGED from inside that call
    // and its handling must not find a half-destroyed control here.
    CaptureCtl = nullptr;
    ReleaseCapture();
  }
  if (MouseCtl == this) MouseCtl = nullptr;
  if (Application) Application->ControlDestroyed(this);
  // The action forgets this client before the control is gone.
  FActionLink.reset();
  FCanvas.reset();
  if (FParent) FParent->RemoveControl(this);
}

TComponent* TControl::GetParentComponent() const { return FParent; }

// Only a TWinControl can be a parent. For null or another component the cast gives null and the
// present parent stays; SetParent(nullptr) is the way to detach.
void TControl::SetParentComponent(TComponent* Value) {
  if (auto* W = dynamic_cast<TWinControl*>(Value)) SetParent(W);
}

// Leaves the old parent before entering the new one, so the control is never listed under two
// parents. FParent is not written here but is left to RemoveControl and InsertControl.
void TControl::SetParent(TWinControl* AParent) {
  if (FParent == AParent) return;
  if (AParent == this) throw EInvalidOperation("A control cannot have itself as its parent");
  if (FParent) FParent->RemoveControl(this);
  if (AParent) AParent->InsertControl(this);
}

TCustomForm* TControl::GetParentForm() const { return ::GetParentForm(this); }

// Constraints apply first, then negative sizes become 0, and only then is the result compared with
// the current bounds. A request that the limits turn back into the present size therefore ends
// without events or repainting.
void TControl::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  FConstraints->Constrain(AWidth, AHeight);
  AWidth = std::max(AWidth, 0);
  AHeight = std::max(AHeight, 0);
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  // A refusal concerns the size only, and the move still happens. From (0, 0, 100, 50), a refused
  // SetBounds(10, 0, 200, 50) ends at (10, 0, 100, 50). CanResize takes both sizes by reference,
  // so a handler may also adjust them.
  if ((AWidth != FWidth || AHeight != FHeight) && !CanResize(AWidth, AHeight)) {
    AWidth = FWidth;
    AHeight = FHeight;
  }
  // Taken before the fields change: the parent must repaint the area being vacated as well as the
  // new one, which Invalidate covers.
  const TRect Old = BoundsRect();
  const bool Sized = AWidth != FWidth || AHeight != FHeight;
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  if (FParent && FParent->HandleAllocated()) {
    InvalidateRect(FParent->Handle(), &Old, true);
    Invalidate();
  }
  if (FCanvas) FCanvas->FreeHandle();  // its origin and clip were for the old place
  // A pure move raises no OnResize, and neither do the sizes set while the form is loading.
  if (Sized && !ComponentState().Contains(csLoading)) Resize();
  RequestAlign();
}

// The client area is the whole control here. SetClientWidth and its relatives measure the
// difference between the two, so they also work where ClientWidth is smaller than the width.
TRect TControl::ClientRect() { return {0, 0, FWidth, FHeight}; }

// Adds the part of the width outside the client area. With a width of 100 and a client width of
// 96, asking for 200 sets the width to 204.
void TControl::SetClientWidth(Integer Value) { SetWidth(Value + (FWidth - ClientWidth())); }
void TControl::SetClientHeight(Integer Value) { SetHeight(Value + (FHeight - ClientHeight())); }
void TControl::SetClientSize(TPoint Value) {
  // Both differences are measured before anything changes, and one SetBounds call then applies
  // width and height together, giving one resize and one layout instead of two.
  const Integer Dw = FWidth - ClientWidth(), Dh = FHeight - ClientHeight();
  SetBounds(FLeft, FTop, Value.X + Dw, Value.Y + Dh);
}

// Climbs the parent chain, adding each control's offset to its parent's origin. With the parent's
// client area at (300, 200) on screen and this control at (10, 20), the origin is (310, 220).
// Without a parent there is no screen position, so this throws, and so do ClientToScreen and
// ScreenToClient, which rely on it.
TPoint TControl::ClientOrigin() {
  if (!FParent) throw EInvalidOperation("Control '" + Name() + "' has no parent window");
  TPoint P = FParent->ClientOrigin();
  return {P.X + FLeft, P.Y + FTop};
}

TPoint TControl::ClientToScreen(TPoint Point) {
  const TPoint O = ClientOrigin();
  return {Point.X + O.X, Point.Y + O.Y};
}

TPoint TControl::ScreenToClient(TPoint Point) {
  const TPoint O = ClientOrigin();
  return {Point.X - O.X, Point.Y - O.Y};
}

// Goes by way of screen coordinates, so AParent need not be the direct parent. Null means the
// direct parent.
TPoint TControl::ClientToParent(TPoint Point, TWinControl* AParent) {
  if (!AParent) AParent = FParent;
  if (!AParent) throw EInvalidOperation("Control '" + Name() + "' has no parent window");
  const TPoint S = ClientToScreen(Point);
  return AParent->ScreenToClient(S);
}

TPoint TControl::ParentToClient(TPoint Point, TWinControl* AParent) {
  if (!AParent) AParent = FParent;
  if (!AParent) throw EInvalidOperation("Control '" + Name() + "' has no parent window");
  return ScreenToClient(AParent->ClientToScreen(Point));
}

void TControl::SetAlign(TAlign Value) {
  if (FAlign == Value) return;
  FAlign = Value;
  RequestAlign();
}

void TControl::SetAnchors(TAnchors Value) { FAnchors = Value; }

// Does nothing during loading, when bounds and siblings are still incomplete; Loaded asks for the
// layout afterwards.
void TControl::RequestAlign() {
  if (FParent && !ComponentState().Contains(csLoading)) FParent->Realign();
}

void TControl::SetVisible(bool Value) {
  if (FVisible == Value) return;
  // Called while FVisible still has its old value, so VisibleChanging sees the state being left.
  // CM_VISIBLECHANGED follows once the new value is set.
  VisibleChanging();
  FVisible = Value;
  Perform(CM_VISIBLECHANGED, Value ? 1 : 0);
  // Shown or hidden, the parent lays its children out again: a tool bar
  // puts a button shown again back in its place in the row.
  RequestAlign();
}

void TControl::Show() {
  if (FParent) FParent->Show();  // a hidden parent would hide it anyway
  SetVisible(true);
}

void TControl::Hide() { SetVisible(false); }

// True only if this control and its whole parent chain are showing; a visible control without a
// parent is not.
bool TControl::Showing() const { return FVisible && FParent && FParent->Showing(); }

void TControl::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  Perform(CM_ENABLEDCHANGED);
}

// FFont remains the same object and takes over the values of the given font. The effects follow
// through its change event, in FontChanged.
void TControl::SetFont(TFont* Value) { FFont->Assign(Value); }

void TControl::SetColor(TColor Value) {
  // Setting a colour explicitly detaches the control from its parent's colour even if the two
  // happen to be equal, so the flag is cleared although nothing needs repainting.
  if (FColor == Value) {
    FParentColor = false;
    return;
  }
  FColor = Value;
  FParentColor = false;
  Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool Value) {
  if (FParentColor == Value) return;
  FParentColor = Value;
  // Switching the flag on fetches the parent's colour at once. Switching it off keeps the colour
  // the control has now.
  if (Value && FParent) Perform(CM_PARENTCOLORCHANGED);
}

void TControl::SetParentFont(bool Value) {
  if (FParentFont == Value) return;
  FParentFont = Value;
  if (Value && FParent) Perform(CM_PARENTFONTCHANGED);
}

namespace {
// Set while a parent's font is being copied, so that FontChanged can tell that change from one
// made directly to this control's font.
bool ApplyingParentFont = false;
}

void TControl::FontChanged(TObject*) {
  // A font changed directly stops following the parent. Without the flag, copying the parent's
  // font would itself switch FParentFont off, and later changes of the parent's font would be
  // missed.
  if (!ApplyingParentFont) FParentFont = false;
  Perform(CM_FONTCHANGED);
}

void TControl::ParentFontOrColorChanged() {}

void TControl::SetText(const std::string& Value) {
  if (FText == Value) return;
  FText = Value;
  Perform(CM_TEXTCHANGED);
}

void TControl::SetBiDiMode(TBiDiMode Value) {
  if (FBiDiMode == Value) return;
  FBiDiMode = Value;
  Invalidate();
}

Cardinal TControl::DrawTextBiDiModeFlags(Cardinal Flags) const {
  if (UseRightToLeftAlignment()) {
    // The exclusive or flips the one bit: 0 becomes DT_RIGHT and DT_RIGHT becomes 0. Centred text
    // has no side to swap and is left alone.
    if ((Flags & DT_CENTER) == 0) Flags ^= DT_RIGHT;  // left (0) and right (DT_RIGHT) swap
  }
  return Flags | DrawTextBiDiModeFlagsReadingOnly();
}

Cardinal TControl::DrawTextBiDiModeFlagsReadingOnly() const {
  return UseRightToLeftReading() ? Cardinal(DT_RTLREADING) : 0u;
}

void TControl::SetShowHint(bool Value) {
  // Cleared before the comparison, since an explicit value ends the following of the parent even
  // when it equals the present one.
  FParentShowHint = false;
  if (FShowHint == Value) return;
  FShowHint = Value;
  Perform(CM_SHOWHINTCHANGED);
}

void TControl::SetParentShowHint(bool Value) {
  if (FParentShowHint == Value) return;
  FParentShowHint = Value;
  if (Value) Perform(CM_PARENTSHOWHINTCHANGED);
}

void TControl::SetCursor(TCursor Value) {
  if (FCursor == Value) return;
  FCursor = Value;
  Perform(CM_CURSORCHANGED);
}

void TControl::SetPopupMenu(TPopupMenu* Value) {
  if (FPopupMenu == Value) return;
  // The free notification makes the menu tell this control when it is destroyed, and Notification
  // then clears the pointer. It has to move along with the pointer from the old menu to the new
  // one.
  if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
  FPopupMenu = Value;
  if (FPopupMenu) FPopupMenu->FreeNotification(this);
}

TBasicAction* TControl::Action() const { return FActionLink ? FActionLink->Action() : nullptr; }

void TControl::SetAction(TBasicAction* Value) {
  if (Action() == Value) return;
  // Has to come before the link is changed or dropped, because Action() reads the old action from
  // the link.
  if (TBasicAction* Old = Action()) Old->RemoveFreeNotification(this);
  if (!Value) {
    FActionLink.reset();
    return;
  }
  if (!FActionLink) FActionLink = CreateActionLink();
  FActionLink->SetAction(Value);
  Value->FreeNotification(this);
  // During loading the action fills in only what still looks unset. At any other time its values
  // replace the control's own.
  ActionChange(Value, FComponentState.Contains(csLoading));
}

std::unique_ptr<TControlActionLink> TControl::CreateActionLink() {
  return std::make_unique<TControlActionLink>(this);
}

void TControl::ActionChange(TBasicAction* Sender, bool CheckDefaults) {
  auto* A = dynamic_cast<TCustomAction*>(Sender);
  if (!A) return;
  // While loading, what the form file stored for the control wins.
  if (!CheckDefaults || FText.empty()) SetCaption(A->Caption());
  // For a flag, true counts as unset. While loading, a stored false stays false, whereas true
  // takes whatever the action says.
  if (!CheckDefaults || FEnabled) SetEnabled(A->Enabled());
  if (!CheckDefaults || FHint.empty()) SetHint(A->Hint());
  if (!CheckDefaults || FVisible) SetVisible(A->Visible());
  if (!CheckDefaults || FHelpContext == 0) SetHelpContext(A->HelpContext());
}

// Clears references to components being destroyed. Only removal matters here, and the inherited
// handling runs first.
void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FPopupMenu) FPopupMenu = nullptr;
  // A freed action has already emptied the link.
  if (FActionLink && (!FActionLink->Action() || AComponent == FActionLink->Action())) FActionLink.reset();
}

// The control paints on its parent's window, so it is the parent's rectangle that gets
// invalidated. An opaque control covers its whole area, so the background erase is left out, which
// avoids flicker.
void TControl::Invalidate() {
  if (!FVisible || !FParent || !FParent->HandleAllocated()) return;
  const TRect R = BoundsRect();
  InvalidateRect(FParent->Handle(), &R, !FControlStyle.Contains(csOpaque));
}

void TControl::Update() {
  if (FParent) FParent->Update();
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

void TControl::BringToFront() {
  if (FParent) {
    // The end of FControls is the front. Bringing A forward in A, B, C gives B, C, A, with the
    // order of the others unchanged. A control with a window of its own also needs its place in
    // the window order changed, which is done below.
    auto& V = FParent->FControls;
    V.erase(std::remove(V.begin(), V.end(), this), V.end());
    V.push_back(this);
  }
  if (auto* W = dynamic_cast<TWinControl*>(this); W && W->HandleAllocated())
    SetWindowPos(W->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Invalidate();
}

void TControl::SendToBack() {
  if (FParent) {
    auto& V = FParent->FControls;
    V.erase(std::remove(V.begin(), V.end(), this), V.end());
    // The start of the list is the back, the reverse of BringToFront.
    V.insert(V.begin(), this);
  }
  if (auto* W = dynamic_cast<TWinControl*>(this); W && W->HandleAllocated())
    SetWindowPos(W->Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Invalidate();
}

// Delivers the message directly and returns when it has been handled, without the message queue.
// The result is 0 unless a handler sets it.
LRESULT TControl::Perform(Cardinal Msg, WPARAM WParam, LPARAM LParam) {
  TMessage M{Msg, WParam, LParam, 0};
  if (FWindowProc) FWindowProc(M);
  else WndProc(M);
  return M.Result;
}

// An empty function restores the default route to WndProc, so FWindowProc is not left empty by
// this call.
void TControl::SetWindowProc(TWndMethod Value) {
  if (Value) FWindowProc = std::move(Value);
  else FWindowProc = [this](TMessage& M) { WndProc(M); };
}

void TControl::WndProc(TMessage& Message) {
  const Cardinal Msg = Message.Msg;
  // While this control is the drag source, its mouse messages steer the drag. The wheel is left
  // out: its message carries screen coordinates, which the conversion from client coordinates
  // below would shift.
  if (Msg >= WM_MOUSEFIRST && Msg <= WM_MOUSELAST && Msg != WM_MOUSEWHEEL && Drag.Source == this) {
    const TPoint ScreenPt = ClientToScreen(MsgPoint(Message));
    if (Msg == WM_MOUSEMOVE) {
      // The drag starts once either axis reaches the threshold. With a threshold of 5 and a start
      // at (100, 100), the point (104, 104) is still a click in the making, but (105, 100) starts
      // the drag.
      if (!Drag.Active && (std::abs(ScreenPt.X - Drag.Start.X) >= Drag.Threshold ||
                           std::abs(ScreenPt.Y - Drag.Start.Y) >= Drag.Threshold)) {
        Drag.Active = true;
        TObject* DragObject = nullptr;
        FOnStartDrag(this, DragObject);
      }
      if (Drag.Active) {
        TControl* Target = FindDragTarget(ScreenPt, false);
        // The target being left hears of it before the new one is entered. Its answer goes into a
        // local variable, as it has no bearing on whether a drop is accepted.
        if (Target != Drag.Target && Drag.Target) {
          bool Accept = false;
          const TPoint P = Drag.Target->ScreenToClient(ScreenPt);
          Drag.Target->DragOver(this, P.X, P.Y, dsDragLeave, Accept);
        }
        // Must be worked out before Drag.Target is overwritten, or entering a new target would
        // look like a move within it.
        const TDragState State = Target != Drag.Target ? dsDragEnter : dsDragMove;
        Drag.Target = Target;
        // Acceptance is asked for anew on each move and starts as false, so an earlier target's
        // consent does not carry over. EndDrag uses the last answer.
        Drag.Accepted = false;
        if (Target) {
          const TPoint P = Target->ScreenToClient(ScreenPt);
          Target->DragOver(this, P.X, P.Y, State, Drag.Accepted);
        }
        if (Screen) ::SetCursor(Screen->Cursors(Drag.Accepted ? FDragCursor : crNoDrop));
      }
      // Moves are kept from Dispatch from BeginDrag on, even before the threshold is reached, so
      // OnMouseMove is not raised meanwhile.
      return;
    }
    // Releasing the left button tries to drop, while pressing the right one cancels. Neither
    // message reaches Dispatch.
    if (Msg == WM_LBUTTONUP) {
      EndDrag(true);
      return;
    }
    if (Msg == WM_RBUTTONDOWN) {
      EndDrag(false);
      return;
    }
  }
  // The press only arms a drag and is not dispatched, so a single left click on such a control
  // raises neither OnMouseDown nor OnClick from here.
  if (Msg == WM_LBUTTONDOWN && FDragMode == dmAutomatic) {
    BeginDrag(false);
    return;
  }
  Dispatch(Message);
}

void TControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDOWN: WMMouseButton(Message, mbLeft, true, false); return;
    case WM_LBUTTONUP: WMMouseButton(Message, mbLeft, false, false); return;
    case WM_LBUTTONDBLCLK: WMMouseButton(Message, mbLeft, true, true); return;
    case WM_RBUTTONDOWN: WMMouseButton(Message, mbRight, true, false); return;
    case WM_RBUTTONUP: WMMouseButton(Message, mbRight, false, false); return;
    case WM_RBUTTONDBLCLK: WMMouseButton(Message, mbRight, true, true); return;
    case WM_MBUTTONDOWN: WMMouseButton(Message, mbMiddle, true, false); return;
    case WM_MBUTTONUP: WMMouseButton(Message, mbMiddle, false, false); return;
    case WM_MBUTTONDBLCLK: WMMouseButton(Message, mbMiddle, true, true); return;
    case WM_MOUSEMOVE: WMMouseMove(Message); return;
    case WM_MOUSEWHEEL: WMMouseWheel(Message); return;
    case WM_CONTEXTMENU: WMContextMenu(Message); return;
    case CM_MOUSEENTER:
      FMouseInClient = true;
      MouseEnter();
      return;
    case CM_MOUSELEAVE:
      FMouseInClient = false;
      MouseLeave();
      return;
    case CM_HINTSHOW: CMHintShow(Message); return;
    case CM_VISIBLECHANGED:
    case CM_ENABLEDCHANGED:
    case CM_COLORCHANGED:
    case CM_FONTCHANGED:
    case CM_TEXTCHANGED:
      // Invalidates the parent directly instead of calling Invalidate, which returns early for a
      // hidden control and would leave the image of a control just hidden on screen.
      if (FParent && FParent->HandleAllocated()) {
        const TRect R = BoundsRect();
        InvalidateRect(FParent->Handle(), &R, true);
      }
      return;
    case CM_PARENTCOLORCHANGED:
      if (FParentColor && FParent) {
        SetColor(FParent->Color());
        // SetColor has just cleared the flag as it does for an explicit colour, so it is set again
        // to keep following the parent.
        FParentColor = true;
      }
      return;
    case CM_PARENTFONTCHANGED:
      if (FParentFont && FParent) {
        ApplyingParentFont = true;
        // The guard clears the flag even if Assign throws. Left set, it would stop every later
        // font change from detaching its control.
        TScopeGuard Guard([&] { ApplyingParentFont = false; });
        FFont->Assign(FParent->Font());
      }
      return;
    case CM_PARENTSHOWHINTCHANGED:
      // Written to the field directly, because SetShowHint would clear FParentShowHint.
      if (FParentShowHint && FParent) FShowHint = FParent->ShowHint();
      return;
    case CM_CURSORCHANGED:
      if (MouseCtl == this && Screen) Screen->RefreshCursor();
      return;
    case WM_CANCELMODE:
    case CM_CANCELMODE:
      if (MouseCapture()) SetMouseCapture(false);
      return;
    default: DefaultHandler(Message);
  }
}

void TControl::DefaultHandler(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETTEXTLENGTH: Message.Result = static_cast<LRESULT>(FText.size()); return;
    default: Message.Result = 0;
  }
}

// On a press, DblClick comes before MouseDown; on a release, Click comes before MouseUp. Handlers
// may depend on this order.
void TControl::WMMouseButton(TMessage& Message, TMouseButton Button, bool Down, bool Double) {
  const TPoint P = MsgPoint(Message);
  TShiftState Shift = KeysToShiftState(Message.WParam);
  // Without csDoubleClicks, the second press of a double click counts as an ordinary one.
  if (Double && !FControlStyle.Contains(csDoubleClicks)) Double = false;
  if (Double) Shift.Include(ssDouble);
  if (Down) {
    // With the capture held, the release arrives here even if the pointer has left the control by
    // then.
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
    if (Button == mbLeft) {
      FControlState.Include(csLButtonDown);
      if (FControlStyle.Contains(csClickEvents)) FControlState.Include(csClicked);
      if (Double) DblClick();
    }
    MouseDown(Button, Shift, P.X, P.Y);
    return;
  }
  if (FControlStyle.Contains(csCaptureMouse) && MouseCapture()) SetMouseCapture(false);
  if (Button == mbLeft) {
    FControlState.Exclude(csLButtonDown);
    if (FControlState.Contains(csClicked)) {
      // Cleared before Click runs, so one press gives at most one click, whatever the handler
      // does.
      FControlState.Exclude(csClicked);
      // Releasing the button outside the control abandons the click.
      if (Contains(ClientRect(), P)) Click();
    }
  }
  MouseUp(Button, Shift, P.X, P.Y);
  if (Button == mbRight) {
    bool Handled = false;
    // DoContextPopup expects screen coordinates, which is what WM_CONTEXTMENU supplies, so the
    // client point is converted first.
    DoContextPopup(ClientToScreen(P), Handled);
  }
}

void TControl::WMMouseMove(TMessage& Message) {
  const TPoint P = MsgPoint(Message);
  MouseMove(KeysToShiftState(Message.WParam), P.X, P.Y);
}

void TControl::WMMouseWheel(TMessage& Message) {
  // The low word holds the key state and the high word the signed wheel distance.
  const TShiftState Shift = KeysToShiftState(LOWORD(Message.WParam));
  const Integer Notches = FWheelNotches.Add(GET_WHEEL_DELTA_WPARAM(Message.WParam));
  const TPoint Pos = MsgPoint(Message);
  // Part of a notch: kept until the rest arrives.
  Message.Result = 1;
  if (Notches == 0) return;
  // One call per notch, so that a control moves by its step per notch
  // whatever deltas the device sends.
  const Integer Step = Notches > 0 ? WHEEL_DELTA : -WHEEL_DELTA;
  for (Integer I = 0; I != Notches; I += Notches > 0 ? 1 : -1) {
    // Each notch is offered separately. A distance of 240 gives two calls with 120 each, and any
    // notch not handled goes to the parent as a wheel message of its own.
    if (DoMouseWheel(Shift, Step, Pos)) continue;
    // Unhandled: the parent may scroll.
    if (FParent) FParent->Perform(WM_MOUSEWHEEL, MAKEWPARAM(LOWORD(Message.WParam), Step), Message.LParam);
  }
}

// Collects small distances into whole notches and keeps the remainder. With WHEEL_DELTA at 120,
// three steps of 50 return 0, 0 and 1 and leave 30. Division truncates towards zero, so -150
// likewise gives -1 and leaves -30.
Integer TWheelAccumulator::Add(Integer Delta) {
  // A change of direction discards the remainder, so the new movement need not first make up for
  // the old one.
  if ((Delta > 0 && FRest < 0) || (Delta < 0 && FRest > 0)) FRest = 0;
  FRest += Delta;
  const Integer Notches = FRest / WHEEL_DELTA;
  FRest -= Notches * WHEEL_DELTA;
  return Notches;
}

void TControl::WMContextMenu(TMessage& Message) {
  bool Handled = false;
  DoContextPopup(MsgPoint(Message), Handled);
  Message.Result = Handled ? 1 : 0;
}

// The event handler goes first and can suppress the menu by setting Handled. The control's popup
// menu is only tried after that.
void TControl::DoContextPopup(TPoint MousePos, bool& Handled) {
  FOnContextPopup(this, MousePos, Handled);
  if (Handled) return;
  if (FPopupMenu && Application) Handled = Application->PopupControlMenu(this, MousePos);
}

void TControl::CMHintShow(TMessage& Message) { Message.Result = 0; }

void TControl::Click() {
  TBasicAction* A = Action();
  // A handler of the control's own wins over the action; one that is the
  // action's handler runs as the action (with the control as its component).
  if (FOnClick && (!A || !(FOnClick == A->OnExecute()))) {
    FOnClick(this);
    return;
  }
  if (A) {
    FActionLink->Execute(this);
    return;
  }
  FOnClick(this);
}

void TControl::DblClick() { FOnDblClick(this); }
void TControl::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  FOnMouseDown(this, Button, Shift, X, Y);
}
void TControl::MouseMove(TShiftState Shift, Integer X, Integer Y) { FOnMouseMove(this, Shift, X, Y); }
void TControl::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  FOnMouseUp(this, Button, Shift, X, Y);
}

// The general event goes first. If it leaves the notch unhandled, the sign chooses the up or down
// event, and a false result lets WMMouseWheel try the parent.
bool TControl::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
  bool Handled = false;
  FOnMouseWheel(this, Shift, WheelDelta, MousePos, Handled);
  if (Handled) return true;
  if (WheelDelta < 0) return DoMouseWheelDown(Shift, MousePos);
  if (WheelDelta > 0) return DoMouseWheelUp(Shift, MousePos);
  return false;
}

bool TControl::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  bool Handled = false;
  FOnMouseWheelDown(this, Shift, MousePos, Handled);
  return Handled;
}

bool TControl::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  bool Handled = false;
  FOnMouseWheelUp(this, Shift, MousePos, Handled);
  return Handled;
}

void TControl::MouseEnter() { FOnMouseEnter(this); }
void TControl::MouseLeave() { FOnMouseLeave(this); }
void TControl::Resize() { FOnResize(this); }

bool TControl::CanResize(Integer& NewWidth, Integer& NewHeight) {
  bool Result = true;
  FOnCanResize(this, NewWidth, NewHeight, Result);
  return Result;
}

void TControl::Loaded() {
  TComponent::Loaded();
  if (FParent) {
    // A flag read before the control had a parent could not fetch anything, so the parent's values
    // are fetched now. Dispatch acts only on flags still set.
    if (FParentColor) Perform(CM_PARENTCOLORCHANGED);
    if (FParentFont) Perform(CM_PARENTFONTCHANGED);
    if (FParentShowHint) Perform(CM_PARENTSHOWHINTCHANGED);
  }
  RequestAlign();
}

void TControl::SendCancelMode(TControl* Sender) {
  // The sender travels as a pointer in LParam. Without a parent form nothing is sent.
  if (TCustomForm* F = GetParentForm()) F->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(Sender));
}

// Created on first use and owned by the control, so callers must not delete it. SetBounds frees
// its handle whenever the bounds change.
TControlCanvas* TControl::ControlCanvas() {
  if (!FCanvas) {
    FCanvas = std::make_unique<TControlCanvas>();
    FCanvas->SetControl(this);
  }
  return FCanvas.get();
}

bool TControl::MouseCapture() const { return GetCaptureControl() == this; }

void TControl::SetMouseCapture(bool Value) {
  // Also keeps a control from releasing a capture held by another: with Value false and the
  // capture elsewhere, the two sides are equal and nothing happens.
  if (MouseCapture() == Value) return;
  SetCaptureControl(Value ? this : nullptr);
}

void TControl::BeginDrag(bool Immediate, Integer Threshold) {
  // Only one drag can run at a time, so a second request is ignored.
  if (Drag.Source) return;
  Drag = TDragInfo{};
  Drag.Source = this;
  Drag.Threshold = Threshold < 0 ? Mouse->DragThreshold() : Threshold;
  // Kept in screen coordinates, which WndProc also uses when it measures the distance moved.
  GetCursorPos(&Drag.Start);
  SetCaptureControl(this);
  // An immediate drag is active from the start. Otherwise WndProc activates it and raises
  // OnStartDrag once the threshold is reached.
  if (Immediate) {
    Drag.Active = true;
    TObject* DragObject = nullptr;
    FOnStartDrag(this, DragObject);
  }
}

void TControl::EndDrag(bool Drop) {
  if (Drag.Source != this) return;
  // The shared state is copied and cleared before the capture is released and handlers run. A
  // nested EndDrag then returns at once, and a handler is free to begin a new drag.
  TDragInfo D = Drag;
  Drag = TDragInfo{};
  if (CaptureCtl == this) SetCaptureControl(nullptr);
  TPoint Screen;
  GetCursorPos(&Screen);
  // A drop needs an active drag, a request to drop and the target's last consent. In all other
  // cases the target is null, which is also what OnEndDrag then receives.
  TControl* Target = D.Active && Drop && D.Accepted ? D.Target : nullptr;
  TPoint P;
  if (Target) {
    P = Target->ScreenToClient(Screen);
    Target->DragDrop(this, P.X, P.Y);
  }
  // A press released before the threshold was never a drag, so it ends without an event.
  if (D.Active) FOnEndDrag(this, Target, P.X, P.Y);
}

bool TControl::Dragging() const { return Drag.Source == this; }

void TControl::DragDrop(TObject* Source, Integer X, Integer Y) { FOnDragDrop(this, Source, X, Y); }

void TControl::DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) {
  // Having a handler counts as consent unless the handler says otherwise; without one the control
  // accepts nothing.
  Accept = static_cast<bool>(FOnDragOver);
  FOnDragOver(this, Source, X, Y, State, Accept);
}

void TControl::Publish(TPublisher<TControl>& P) {
  P.Property("Action", &TControl::Action, &TControl::SetAction);
  // The defaults serve storage and do not initialise the fields. Each must agree with the value a
  // new control starts with, or a property left out as default would come back different.
  P.Property("Left", &TControl::Left, &TControl::SetLeft).Default(0);
  P.Property("Top", &TControl::Top, &TControl::SetTop).Default(0);
  P.Property("Width", &TControl::Width, &TControl::SetWidth).NoDefault();
  P.Property("Height", &TControl::Height, &TControl::SetHeight).NoDefault();
  P.Property("Align", &TControl::Align, &TControl::SetAlign).Default(alNone);
  P.Property("Anchors", &TControl::Anchors, &TControl::SetAnchors).Default(TAnchors{akLeft, akTop});
  P.Property("Constraints", &TControl::Constraints, &TControl::SetConstraints);
  P.Property("Caption", &TControl::Caption, &TControl::SetCaption);
  // Not stored with the form, though it can still be read and set by name.
  P.Property("Text", &TControl::Text, &TControl::SetText).Stored(false);
  P.Property("Color", &TControl::Color, &TControl::SetColor).Type(TColorTypeInfo()).Default(clWindow);
  // Listed after Color because SetColor clears this flag; when properties are applied in this
  // order, a stored ParentColor survives.
  P.Property("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(false);
  P.Property("Font", &TControl::Font, &TControl::SetFont);
  P.Property("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);
  P.Property("Cursor", &TControl::Cursor, &TControl::SetCursor).Type(TCursorTypeInfo()).Default(0);
  P.Property("DragCursor", &TControl::DragCursor, &TControl::SetDragCursor).Type(TCursorTypeInfo()).Default(crDrag);
  P.Property("DragMode", &TControl::DragMode, &TControl::SetDragMode).Default(dmManual);
  P.Property("Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true);
  P.Property("HelpContext", &TControl::HelpContext, &TControl::SetHelpContext).Default(0);
  P.Property("Hint", &TControl::Hint, &TControl::SetHint);
  P.Property("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint).Default(true);
  P.Property("ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Default(false);
  P.Property("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu);
  P.Property("Visible", &TControl::Visible, &TControl::SetVisible).Default(true);
  P.Property("OnClick", &TControl::OnClick, &TControl::SetOnClick);
  P.Property("OnDblClick", &TControl::OnDblClick, &TControl::SetOnDblClick);
  P.Property("OnMouseDown", &TControl::OnMouseDown, &TControl::SetOnMouseDown);
  P.Property("OnMouseMove", &TControl::OnMouseMove, &TControl::SetOnMouseMove);
  P.Property("OnMouseUp", &TControl::OnMouseUp, &TControl::SetOnMouseUp);
  P.Property("OnMouseWheel", &TControl::OnMouseWheel, &TControl::SetOnMouseWheel);
  P.Property("OnMouseWheelDown", &TControl::OnMouseWheelDown, &TControl::SetOnMouseWheelDown);
  P.Property("OnMouseWheelUp", &TControl::OnMouseWheelUp, &TControl::SetOnMouseWheelUp);
  P.Property("OnMouseEnter", &TControl::OnMouseEnter, &TControl::SetOnMouseEnter);
  P.Property("OnMouseLeave", &TControl::OnMouseLeave, &TControl::SetOnMouseLeave);
  P.Property("OnResize", &TControl::OnResize, &TControl::SetOnResize);
  P.Property("OnCanResize", &TControl::OnCanResize, &TControl::SetOnCanResize);
  P.Property("OnContextPopup", &TControl::OnContextPopup, &TControl::SetOnContextPopup);
  P.Property("OnDragDrop", &TControl::OnDragDrop, &TControl::SetOnDragDrop);
  P.Property("OnDragOver", &TControl::OnDragOver, &TControl::SetOnDragOver);
  P.Property("OnStartDrag", &TControl::OnStartDrag, &TControl::SetOnStartDrag);
  P.Property("OnEndDrag", &TControl::OnEndDrag, &TControl::SetOnEndDrag);
}

// Up-down spinners, track bars and date-time pickers.
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ControlsInternal.h"
#include "platform/controls/StdDraw.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cmath>

// --- TCustomUpDown --------------------------------------------------------------------

TCustomUpDown::TCustomUpDown(TComponent* AOwner) : TCustomControl(AOwner) {
  // The mouse is captured while a button is down, so MouseUp still arrives when the pointer has
  // left the control and the repeat started in MouseDown can end.
  FControlStyle = {csCaptureMouse, csDoubleClicks};
  SetBounds(0, 0, 17, 25);
  FColor = clBtnFace;
}

// Releasing the associate hands its key handler back and cancels the free notification, so that
// nothing keeps pointing at an up-down that no longer exists.
TCustomUpDown::~TCustomUpDown() { SetAssociate(nullptr); }

// Sits in front of the associate's own OnKeyDown, which SetAssociate or Loaded saved in
// FOldKeyDown.
void TCustomUpDown::AssociateKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
  // The associate's handler goes first. If it sets Key to 0, it has used the key and no step
  // follows.
  FOldKeyDown(Sender, Key, Shift);
  if (!FArrowKeys || Key == 0) return;
  if (Key == VK_UP) Step(btNext);
  else if (Key == VK_DOWN) Step(btPrev);
  else return;
  // Clearing Key marks the arrow as used, so the associate does not act on it as well. Other keys
  // return above with Key untouched.
  Key = 0;
}

// Moves the key hook from the old associate to the new one. The order matters: the old handler is
// given back before FOldKeyDown is cleared and then filled from the new control.
void TCustomUpDown::SetAssociate(TWinControl* Value) {
  if (FAssociate == Value) return;
  // While loading, the hook has not been installed yet, so there is no handler to give back; an
  // associate that is being destroyed is not given one either.
  if (FAssociate) {
    // Hand back the associate's own key handler.
    if (!FComponentState.Contains(csLoading) && !FAssociate->ComponentState().Contains(csDestroying))
      FAssociate->SetOnKeyDown(FOldKeyDown);
    FAssociate->RemoveFreeNotification(this);
  }
  FAssociate = Value;
  FOldKeyDown = nullptr;
  if (!FAssociate) return;
  // The free notification is asked for even while loading, so that Notification can clear the
  // pointer if the associate goes first.
  FAssociate->FreeNotification(this);
  // The rest waits for Loaded: the associate's own OnKeyDown, bounds and the range may still be
  // read after this property, and a handler saved now could be out of date.
  if (FComponentState.Contains(csLoading)) return;
  FOldKeyDown = FAssociate->OnKeyDown();
  FAssociate->SetOnKeyDown(TKeyEvent(this, &TCustomUpDown::AssociateKeyDown));
  PlaceBesideAssociate();
  UpdateAssociate();
}

// Does what the setters put off during loading: installs the key hook, places the control and
// brings the position into the range.
void TCustomUpDown::Loaded() {
  TCustomControl::Loaded();
  if (FAssociate) {
    FOldKeyDown = FAssociate->OnKeyDown();
    FAssociate->SetOnKeyDown(TKeyEvent(this, &TCustomUpDown::AssociateKeyDown));
    PlaceBesideAssociate();
  }
  SetPosition(FPosition);
  // SetPosition writes the text just when the value changes, so an unchanged position still has to
  // be shown here.
  UpdateAssociate();
}

void TCustomUpDown::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  // The associate is going away, so both the pointer and the saved handler are dropped without
  // touching the control again.
  if (Operation == opRemove && AComponent == FAssociate) {
    FAssociate = nullptr;
    FOldKeyDown = nullptr;
  }
}

// Puts the control flush against the associate's left or right edge and takes over its height; the
// width stays. With the associate spanning 10 to 131, udRight gives Left = 131, and otherwise a 17
// pixel wide control starts at -7.
void TCustomUpDown::PlaceBesideAssociate() {
  // The bounds of both controls are relative to their parents, so they can be compared just when
  // the parent is the same.
  if (!FAssociate || FAssociate->Parent() != FParent) return;
  const TRect R = FAssociate->BoundsRect();
  if (FAlignButton == udRight) SetBounds(R.Right, R.Top, FWidth, R.Height());
  else SetBounds(R.Left - FWidth, R.Top, FWidth, R.Height());
}

// Writes the position into the associate as text, with a thousands separator if wanted: 12345 is
// formatted with grouping or as plain digits. The flow is one way; text typed into the associate
// is not read back here.
void TCustomUpDown::UpdateAssociate() {
  if (!FAssociate || FComponentState.Contains(csLoading)) return;
  FAssociate->SetText(FThousands ? FormatFloat("#,##0", FPosition) : IntToStr(static_cast<Integer>(FPosition)));
}

void TCustomUpDown::SetMin(SmallInt Value) {
  if (FMin == Value) return;
  FMin = Value;
  // Setting the position to itself applies the new limit. With Position 5, raising Min from 0 to
  // 10 moves it to 10 and updates the associate.
  SetPosition(FPosition);
  Invalidate();
}

void TCustomUpDown::SetMax(SmallInt Value) {
  if (FMax == Value) return;
  FMax = Value;
  SetPosition(FPosition);
  Invalidate();
}

// Keeps the position between Min and Max, in whichever order these lie. While loading the value is
// stored as it comes, since the limits may not have been read yet; Loaded then calls this again to
// apply them.
void TCustomUpDown::SetPosition(SmallInt Value) {
  if (!FComponentState.Contains(csLoading)) {
    // std::clamp needs its lower bound first, and Min may be above Max in a reversed range.
    const SmallInt Lo = std::min(FMin, FMax), Hi = std::max(FMin, FMax);
    Value = std::clamp(Value, Lo, Hi);
  }
  const bool Changed = FPosition != Value;
  FPosition = Value;
  if (Changed) UpdateAssociate();
}

void TCustomUpDown::SetThousands(bool Value) {
  if (FThousands == Value) return;
  FThousands = Value;
  UpdateAssociate();
}

void TCustomUpDown::SetOrientation(TUDOrientation Value) {
  if (FOrientation == Value) return;
  FOrientation = Value;
  // Turning the control swaps width and height, so 17 by 25 becomes 25 by 17. While loading this
  // is left out, as the stored bounds already belong to the stored orientation.
  if (!FComponentState.Contains(csLoading)) SetBounds(FLeft, FTop, FHeight, FWidth);
  Invalidate();
}

void TCustomUpDown::SetAlignButton(TUDAlignButton Value) {
  if (FAlignButton == Value) return;
  FAlignButton = Value;
  PlaceBesideAssociate();
}

// Asks OnChanging for leave before a step. Allow starts as true, so the step goes ahead unless a
// handler clears it.
bool TCustomUpDown::CanChange() {
  bool Allow = true;
  FOnChanging(this, Allow);
  return Allow;
}

void TCustomUpDown::UDClick(TUDBtnType Button) { FOnClick(this, Button); }

// One step from a button, an arrow key or the repeat timer. The target is worked out and limited
// first, then OnChanging may refuse it, then the position is set and OnClick is raised.
void TCustomUpDown::Step(TUDBtnType Button) {
  // "Next" runs towards Max, whichever way Min and Max lie.
  const Integer Dir = (Button == btNext ? 1 : -1) * (FMax >= FMin ? 1 : -1);
  const Integer Lo = std::min(FMin, FMax), Hi = std::max(FMin, FMax);
  // The sum is made in 64 bits so that a large increment passes the limits instead of overflowing.
  // In a reversed range with Min 100 and Max 0, Dir is -1 for btNext, and 50 with an increment of
  // 5 goes to 45.
  Int64 New = Int64(FPosition) + Int64(Dir) * FIncrement;
  // Overshooting ends at the limit or, with FWrap, at the opposite one. In 0 to 100, a step of 5
  // from 98 gives 103, which becomes 100, or 0 when wrapping; the excess is not carried over.
  if (New > Hi) New = FWrap ? Lo : Hi;
  if (New < Lo) New = FWrap ? Hi : Lo;
  // At a limit without wrapping nothing changes, so OnChanging is not asked, but OnClick is still
  // raised below. A refused change leaves before OnClick.
  if (New != FPosition) {
    if (!CanChange()) return;
    // The cast loses nothing, because New now lies between two SmallInt limits.
    SetPosition(static_cast<SmallInt>(New));
  }
  UDClick(Button);
}

void TCustomUpDown::Paint() {
  HDC Dc = Canvas()->Handle();
  const TRect R = ClientRect();
  const bool Vert = FOrientation == udVertical;
  // A is the "next" half, at the top or on the right, and B the "previous" half. MouseDown splits
  // the area the same way, so both must change together.
  const TRect A = Vert ? TRect{0, 0, R.Right, R.Bottom / 2} : TRect{R.Right / 2, 0, R.Right, R.Bottom};
  const TRect B = Vert ? TRect{0, R.Bottom / 2, R.Right, R.Bottom} : TRect{0, 0, R.Right / 2, R.Bottom};
  const Cardinal Dis = Enabled() ? 0u : Cardinal(DFCS_INACTIVE);
  // FPressedHalf is 1 for the next half, -1 for the previous half and 0 when neither is held.
  DrawFrameControl(Dc, A, DFC_SCROLL, (Vert ? DFCS_SCROLLUP : DFCS_SCROLLRIGHT) | Dis |
                                         (FPressedHalf == 1 ? Cardinal(DFCS_PUSHED) : 0u));
  DrawFrameControl(Dc, B, DFC_SCROLL, (Vert ? DFCS_SCROLLDOWN : DFCS_SCROLLLEFT) | Dis |
                                         (FPressedHalf == -1 ? Cardinal(DFCS_PUSHED) : 0u));
}

void TCustomUpDown::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Enabled()) return;
  const bool Next = FOrientation == udVertical ? Y < FHeight / 2 : X >= FWidth / 2;
  FPressedHalf = Next ? 1 : -1;
  // The focus goes to the associate, so that the arrow keys reach AssociateKeyDown after a click.
  if (FAssociate && FAssociate->CanFocus()) FAssociate->SetFocus();
  Step(Next ? btNext : btPrev);
  // The first step has been made above; the repeat begins after a pause of 400 ms, so that a short
  // click counts once.
  SetTimer(Handle(), 1, 400);
  Invalidate();
}

void TCustomUpDown::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  FPressedHalf = 0;
  // Without a window handle there is no timer to stop, and asking for the handle is avoided.
  if (HandleAllocated()) KillTimer(Handle(), 1);
  Invalidate();
}

void TCustomUpDown::Dispatch(TMessage& Message) {
  // Timer 1 is the repeat timer started in MouseDown. It is handled here completely and not passed
  // on.
  if (Message.Msg == WM_TIMER && Message.WParam == 1) {
    // Holding a half repeats its step.
    if (FPressedHalf == 0) KillTimer(Handle(), 1);
    else {
      // Setting the same timer id again replaces the first 400 ms pause with a 100 ms interval.
      SetTimer(Handle(), 1, 100);
      Step(FPressedHalf > 0 ? btNext : btPrev);
    }
    return;
  }
  if (Message.Msg == CM_ENABLEDCHANGED) Invalidate();
  TCustomControl::Dispatch(Message);
}

TUpDown::TUpDown(TComponent* AOwner) : TCustomUpDown(AOwner) {}

void TUpDown::Publish(TPublisher<TUpDown>& P) {
  P.Property("AlignButton", &TUpDown::AlignButton, &TUpDown::SetAlignButton).Default(udRight);
  P.Property("ArrowKeys", &TUpDown::ArrowKeys, &TUpDown::SetArrowKeys).Default(true);
  P.Property("Associate", &TUpDown::Associate, &TUpDown::SetAssociate);
  P.Property("Increment", &TUpDown::Increment, &TUpDown::SetIncrement).Default(1);
  P.Property("Max", &TUpDown::Max, &TUpDown::SetMax).Default(100);
  P.Property("Min", &TUpDown::Min, &TUpDown::SetMin).Default(0);
  P.Property("Orientation", &TUpDown::Orientation, &TUpDown::SetOrientation).Default(udVertical);
  P.Property("Position", &TUpDown::Position, &TUpDown::SetPosition).Default(0);
  P.Property("Thousands", &TUpDown::Thousands, &TUpDown::SetThousands).Default(true);
  P.Property("Wrap", &TUpDown::Wrap, &TUpDown::SetWrap).Default(false);
  P.Property("OnChanging", &TUpDown::OnChanging, &TUpDown::SetOnChanging);
  // The up-down's click says which button; it replaces the plain click.
  P.Property("OnClick", static_cast<const TUDClickEvent& (TCustomUpDown::*)() const>(&TUpDown::OnClick),
             static_cast<void (TCustomUpDown::*)(TUDClickEvent)>(&TUpDown::SetOnClick));
}

// --- TTrackBar ------------------------------------------------------------------------

TTrackBar::TTrackBar(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = {csCaptureMouse, csDoubleClicks};
  SetBounds(0, 0, 150, 45);
  FTabStop = true;
  FColor = clBtnFace;
}

// Raising Min above Max takes Max along, so the range stays ordered. With 0 to 10 and position 3,
// a Min of 20 gives the range 20 to 20 and position 20, with OnChange raised. While loading, Max
// is left alone because its own value may still follow.
void TTrackBar::SetMin(Integer Value) {
  if (FMin == Value) return;
  FMin = Value;
  if (FMax < FMin && !FComponentState.Contains(csLoading)) FMax = FMin;
  SetPosition(FPosition);
  Invalidate();
}

void TTrackBar::SetMax(Integer Value) {
  if (FMax == Value) return;
  FMax = Value;
  if (FMin > FMax && !FComponentState.Contains(csLoading)) FMin = FMax;
  SetPosition(FPosition);
  Invalidate();
}

// The common way in for keys, mouse, range changes and code. An unchanged value ends early, so
// dragging within the same position neither repaints nor raises OnChange.
void TTrackBar::SetPosition(Integer Value) {
  // Loading may store a Max below Min. std::clamp must not get such a range, so the upper bound is
  // never taken below Min.
  if (!FComponentState.Contains(csLoading)) Value = std::clamp(Value, FMin, std::max(FMin, FMax));
  if (FPosition == Value) return;
  FPosition = Value;
  Invalidate();
  Changed();
}

void TTrackBar::Changed() {
  if (FComponentState.Contains(csLoading)) return;
  FOnChange(this);
}

void TTrackBar::SetOrientation(TTrackBarOrientation Value) {
  if (FOrientation == Value) return;
  FOrientation = Value;
  if (!FComponentState.Contains(csLoading)) SetBounds(FLeft, FTop, FHeight, FWidth);
  Invalidate();
}

void TTrackBar::SetFrequency(Integer Value) {
  // Paint divides by the frequency and uses it as its loop step, so it must be at least 1.
  if (Value < 1) Value = 1;
  if (FFrequency == Value) return;
  FFrequency = Value;
  Invalidate();
}

void TTrackBar::SetTickMarks(TTickMark Value) {
  if (FTickMarks == Value) return;
  FTickMarks = Value;
  Invalidate();
}

void TTrackBar::SetTickStyle(TTickStyle Value) {
  if (FTickStyle == Value) return;
  FTickStyle = Value;
  Invalidate();
}

// The selection limits are stored unchecked, even outside the range or reversed; Paint fits them
// to the range or leaves the selection out.
void TTrackBar::SetSelStart(Integer Value) {
  if (FSelStart == Value) return;
  FSelStart = Value;
  Invalidate();
}

void TTrackBar::SetSelEnd(Integer Value) {
  if (FSelEnd == Value) return;
  FSelEnd = Value;
  Invalidate();
}

void TTrackBar::SetThumbLength(Integer Value) {
  if (Value < 4) Value = 4;
  if (FThumbLength == Value) return;
  FThumbLength = Value;
  Invalidate();
}

// The groove the thumb runs in, 4 pixels thick and 12 pixels short of both ends, which leaves room
// for the thumb at its extremes. It moves away from the side that has the ticks. A horizontal bar
// of 150 by 45 with ticks at the bottom gives 12, 10, 138, 14.
TRect TTrackBar::ChannelRect() {
  const Integer Pad = 12;
  if (FOrientation == trHorizontal) {
    const Integer Y = FTickMarks == tmTopLeft ? FHeight - 14 : FTickMarks == tmBoth ? FHeight / 2 - 2 : 10;
    return {Pad, Y, FWidth - Pad, Y + 4};
  }
  const Integer X = FTickMarks == tmTopLeft ? FWidth - 14 : FTickMarks == tmBoth ? FWidth / 2 - 2 : 10;
  return {X, Pad, X + 4, FHeight - Pad};
}

// Places the thumb along the channel in proportion to the position. MouseDown tests against the
// same rectangle that Paint draws.
TRect TTrackBar::ThumbRect() {
  const TRect Ch = ChannelRect();
  // At least 1, so that an empty range puts the thumb at the start instead of dividing by zero.
  const Int64 Span = std::max<Int64>(1, Int64(FMax) - FMin);
  if (FOrientation == trHorizontal) {
    // The product is made in 64 bits, as width times position may exceed 32. With a channel of 126
    // pixels from 12 and position 3 in 0 to 10, 126 * 3 / 10 is 37, so X is 49 and the thumb
    // covers 44 to 55.
    const Integer X = Ch.Left + static_cast<Integer>(static_cast<Int64>(Ch.Width()) * (Int64(FPosition) - FMin) / Span);
    return {X - 5, Ch.Top - FThumbLength / 2 + 2, X + 6, Ch.Top + FThumbLength / 2 + 2};
  }
  const Integer Y = Ch.Top + static_cast<Integer>(static_cast<Int64>(Ch.Height()) * (Int64(FPosition) - FMin) / Span);
  return {Ch.Left - FThumbLength / 2 + 2, Y - 5, Ch.Left + FThumbLength / 2 + 2, Y + 6};
}

// The reverse of ThumbRect: turns a client point into the nearest position. With the channel from
// 12 to 138 and a range of 0 to 10, X = 50 gives 38 / 126, about 0.30, and so position 3.
Integer TTrackBar::PositionAt(TPoint P) {
  const TRect Ch = ChannelRect();
  const Integer Len = FOrientation == trHorizontal ? Ch.Width() : Ch.Height();
  const Integer At = FOrientation == trHorizontal ? P.X - Ch.Left : P.Y - Ch.Top;
  // A control too small for its padding has no channel length to divide by.
  if (Len <= 0) return FMin;
  // Points beyond the ends count as the ends, so a drag past the channel stops at Min or Max.
  const double F = std::clamp(static_cast<double>(At) / Len, 0.0, 1.0);
  return static_cast<Integer>(FMin + std::llround(F * (static_cast<double>(FMax) - FMin)));
}

void TTrackBar::Paint() {
  HDC Dc = Canvas()->Handle();
  const TRect R = ClientRect();
  ctl::FillSolid(Dc, R, Color());
  TRect Ch = ChannelRect();
  TRect E = Ch;
  DrawEdge(Dc, E, EDGE_SUNKEN, BF_RECT);
  const Int64 Span = std::max<Int64>(1, Int64(FMax) - FMin);
  // Maps a range value to an offset along the channel. Values outside the range are pulled to its
  // ends, so a selection cannot be painted past the channel.
  auto Along = [&](Integer Len, Integer V) {
    return static_cast<Integer>(Int64(Len) * (std::clamp<Int64>(V, FMin, FMax) - FMin) / Span);
  };
  if (FSelEnd > FSelStart) {
    if (FOrientation == trHorizontal) {
      const Integer A = Ch.Left + Along(Ch.Width(), FSelStart), B = Ch.Left + Along(Ch.Width(), FSelEnd);
      ctl::FillSolid(Dc, {A, Ch.Top + 1, B, Ch.Bottom - 1}, clHighlight);
    } else {
      const Integer A = Ch.Top + Along(Ch.Height(), FSelStart), B = Ch.Top + Along(Ch.Height(), FSelEnd);
      ctl::FillSolid(Dc, {Ch.Left + 1, A, Ch.Right - 1, B}, clHighlight);
    }
  }
  // More ticks than pixels would only blacken the channel.
  if (FTickStyle == tsAuto && FMax > FMin && Span / FFrequency <= 2000) {
    // V is 64 bits wide because the last addition may go past the largest Integer. Ticks are
    // counted from Min, so 0 to 10 with a frequency of 3 marks 0, 3, 6 and 9 but not 10.
    for (Int64 V = FMin; V <= FMax; V += FFrequency) {
      if (FOrientation == trHorizontal) {
        const Integer X = Ch.Left + static_cast<Integer>(static_cast<Int64>(Ch.Width()) * (V - FMin) / Span);
        // Each of the two tests excludes the opposite side, so tmBoth passes both and draws ticks
        // on both sides. The 3 pixel marks start half a thumb length from the channel, just clear
        // of the thumb.
        if (FTickMarks != tmTopLeft) ctl::Line(Dc, X, Ch.Bottom + FThumbLength / 2, X, Ch.Bottom + FThumbLength / 2 + 3, clBtnText);
        if (FTickMarks != tmBottomRight) ctl::Line(Dc, X, Ch.Top - FThumbLength / 2 - 3, X, Ch.Top - FThumbLength / 2, clBtnText);
      } else {
        const Integer Y = Ch.Top + static_cast<Integer>(static_cast<Int64>(Ch.Height()) * (V - FMin) / Span);
        if (FTickMarks != tmTopLeft) ctl::Line(Dc, Ch.Right + FThumbLength / 2, Y, Ch.Right + FThumbLength / 2 + 3, Y, clBtnText);
        if (FTickMarks != tmBottomRight) ctl::Line(Dc, Ch.Left - FThumbLength / 2 - 3, Y, Ch.Left - FThumbLength / 2, Y, clBtnText);
      }
    }
  }
  // The thumb is drawn after the channel, selection and ticks so that it lies on top of them.
  ctl::DrawButtonFace(Dc, ThumbRect(), FDragging, false, clBtnFace);
  if (Focused()) {
    // DrawFocusRect makes its dotted pattern from the current text and background colours, so
    // these are set to plain black and white first.
    SetTextColor(Dc, ctl::Rgb(clBlack));
    SetBkColor(Dc, ctl::Rgb(clWhite));
    DrawFocusRect(Dc, ctl::Inflate(R, -1, -1));
  }
}

void TTrackBar::KeyDown(Word& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  // The inherited call may have let a handler clear Key; 0 matches no case and ends in default.
  // The cases need no range checks, as SetPosition limits the result.
  switch (Key) {
    case VK_LEFT:
    case VK_UP: SetPosition(FPosition - FLineSize); break;
    case VK_RIGHT:
    case VK_DOWN: SetPosition(FPosition + FLineSize); break;
    case VK_PRIOR: SetPosition(FPosition - FPageSize); break;
    case VK_NEXT: SetPosition(FPosition + FPageSize); break;
    case VK_HOME: SetPosition(FMin); break;
    case VK_END: SetPosition(FMax); break;
    default: return;
  }
  Key = 0;
}

void TTrackBar::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Enabled()) return;
  if (CanFocus() && !Focused()) SetFocus();
  // One extra pixel around the thumb makes it easier to grab. The press itself does not move the
  // position.
  if (ctl::Inside(ctl::Inflate(ThumbRect(), 1, 1), {X, Y})) {
    FDragging = true;
    Invalidate();
    return;
  }
  // A click beside the thumb moves a page towards the point.
  const Integer Target = PositionAt({X, Y});
  // The step stops at the clicked point instead of passing it. From position 2 with a page of 2, a
  // click at 9 moves to 4 and a click at 3 moves to 3.
  if (Target > FPosition) SetPosition(std::min(Target, FPosition + FPageSize));
  else if (Target < FPosition) SetPosition(std::max(Target, FPosition - FPageSize));
}

void TTrackBar::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  if (FDragging) SetPosition(PositionAt({X, Y}));
}

void TTrackBar::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (Button == mbLeft && FDragging) {
    FDragging = false;
    Invalidate();
  }
}

void TTrackBar::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    // Inside a dialog the arrow keys would otherwise move the focus to another control and never
    // reach KeyDown.
    case WM_GETDLGCODE: Message.Result = DLGC_WANTARROWS; return;
    case CM_ENABLEDCHANGED: Invalidate(); break;
    default: break;
  }
  TCustomControl::Dispatch(Message);
}

void TTrackBar::Publish(TPublisher<TTrackBar>& P) {
  P.Property("Frequency", &TTrackBar::Frequency, &TTrackBar::SetFrequency).Default(1);
  P.Property("LineSize", &TTrackBar::LineSize, &TTrackBar::SetLineSize).Default(1);
  // The range before the position, so that the position is not clamped by the defaults.
  P.Property("Max", &TTrackBar::Max, &TTrackBar::SetMax).Default(10);
  P.Property("Min", &TTrackBar::Min, &TTrackBar::SetMin).Default(0);
  P.Property("Orientation", &TTrackBar::Orientation, &TTrackBar::SetOrientation).Default(trHorizontal);
  P.Property("PageSize", &TTrackBar::PageSize, &TTrackBar::SetPageSize).Default(2);
  P.Property("Position", &TTrackBar::Position, &TTrackBar::SetPosition).Default(0);
  P.Property("SelEnd", &TTrackBar::SelEnd, &TTrackBar::SetSelEnd).Default(0);
  P.Property("SelStart", &TTrackBar::SelStart, &TTrackBar::SetSelStart).Default(0);
  P.Property("TabStop", &TTrackBar::TabStop, &TTrackBar::SetTabStop).Default(true);
  P.Property("ThumbLength", &TTrackBar::ThumbLength, &TTrackBar::SetThumbLength).Default(20);
  P.Property("TickMarks", &TTrackBar::TickMarks, &TTrackBar::SetTickMarks).Default(tmBottomRight);
  P.Property("TickStyle", &TTrackBar::TickStyle, &TTrackBar::SetTickStyle).Default(tsAuto);
  P.Property("OnChange", &TTrackBar::OnChange, &TTrackBar::SetOnChange);
}

// --- TDateTimePicker ------------------------------------------------------------------

// The drop-down month: a title with the month and year between two arrows,
// the weekday letters, then six weeks of days from the Monday on or before
// the first of the month.
class TDateCalendarWindow : public TDropDownWindow {
  SURVEY_CLASS(TDateCalendarWindow, TDropDownWindow)
public:
  explicit TDateCalendarWindow(TDateTimePicker* Picker) : FPicker(Picker) {}
  static constexpr Integer CellW = 26, CellH = 18, TitleH = 22;
  // Seven columns plus a frame of one pixel on both sides: 7 * 26 + 2 = 184. The height has the
  // title, one row of weekday letters and six weeks: 22 + 7 * 18 + 2 = 150.
  static Integer WindowWidth() { return 7 * CellW + 2; }
  static Integer WindowHeight() { return TitleH + 7 * CellH + 2; }
  // The first day shown (a Monday).
  TDateTime FirstShown() const {
    Word Y, M, D;
    DecodeDate(FPicker->Date(), Y, M, D);
    const TDateTime First = EncodeDate(Y, M, 1);
    // DayOfWeek counts from Sunday as 1, so adding 5 modulo 7 gives the days since Monday: Monday
    // 2 gives 0, Wednesday 4 gives 2, Sunday 1 gives 6.
    return First - ((DayOfWeek(First) + 5) % 7);
  }
  // The day under a client point, or 0.
  TDateTime DayAt(Integer X, Integer Y) const {
    // Takes off the frame, title and letter row, then divides by the cell size. X = 60 and Y = 80
    // give column 59 / 26 = 2 and row 39 / 18 = 2, which is 16 days after the first one shown.
    const Integer C = (X - 1) / CellW, R = (Y - 1 - TitleH - CellH) / CellH;
    // X and Y are tested themselves, because integer division rounds towards zero and would put
    // points just left of or above the grid into column or row 0.
    if (X < 1 || Y < 1 + TitleH + CellH || C > 6 || R > 5) return 0;
    return FirstShown() + R * 7 + C;
  }

protected:
  void Paint() override {
    TCanvas* C = Canvas();
    HDC Dc = C->Handle();
    const TRect R = ClientRect();
    ctl::FillSolid(Dc, R, clWindow);
    C->SetFont(FPicker->Font());
    Word Y, M, D;
    // The window keeps no month of its own: the picker's date decides what is shown, so paging
    // through months changes that date.
    DecodeDate(FPicker->Date(), Y, M, D);
    const TRect Title{1, 1, R.Right - 1, 1 + TitleH};
    ctl::FillSolid(Dc, Title, clBtnFace);
    DrawFrameControl(Dc, {Title.Left + 2, Title.Top + 3, Title.Left + 18, Title.Bottom - 3}, DFC_SCROLL,
                     DFCS_SCROLLLEFT);
    DrawFrameControl(Dc, {Title.Right - 18, Title.Top + 3, Title.Right - 2, Title.Bottom - 3}, DFC_SCROLL,
                     DFCS_SCROLLRIGHT);
    ctl::DrawCaptionText(Dc, FormatDateTime("mmmm yyyy", FPicker->Date()), Title,
                         DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, true, clBtnText);
    static const char* const Letters[] = {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
    for (Integer I = 0; I < 7; ++I)
      ctl::DrawCaptionText(Dc, Letters[I], {1 + I * CellW, 1 + TitleH, 1 + (I + 1) * CellW, 1 + TitleH + CellH},
                           DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, true, clGrayText);
    const TDateTime First = FirstShown(), Chosen = FPicker->Date();
    for (Integer I = 0; I < 42; ++I) {
      const TDateTime Day = First + I;
      Word DY, DM, DD;
      DecodeDate(Day, DY, DM, DD);
      const TRect Cell{1 + (I % 7) * CellW, 1 + TitleH + CellH * (1 + I / 7), 1 + (I % 7 + 1) * CellW,
                       1 + TitleH + CellH * (2 + I / 7)};
      // Both sides are whole days without a time part, so an exact comparison works.
      const bool Sel = Day == Chosen;
      if (Sel) ctl::FillSolid(Dc, Cell, clHighlight);
      // Days of the neighbouring months fill up the six weeks in grey; they can be clicked like
      // the others.
      ctl::DrawCaptionText(Dc, IntToStr(DD), Cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, true,
                           Sel ? clHighlightText : DM == M ? clWindowText : clGrayText);
    }
    TRect F = R;
    ctl::Frame3D(Dc, F, clWindowFrame, clWindowFrame, 1);
  }
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override {
    TDropDownWindow::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    TDateTimePicker* P = FPicker;
    // The title bar: 20 pixels at either end act as the arrows and move the picker by a month,
    // raising its OnChange. The calendar stays open.
    if (Y >= 1 && Y < 1 + TitleH) {
      if (X < 20) P->SetDate(IncMonth(P->Date(), -1));
      else if (X >= ClientWidth() - 20) P->SetDate(IncMonth(P->Date(), 1));
      Invalidate();
      return;
    }
    // Clicks on the weekday letters or the frame give 0 and leave the calendar open. A day is
    // taken over and closes it.
    if (const TDateTime Day = DayAt(X, Y); Day != 0) {
      P->SetDate(Day);
      P->CloseCalendar(true);
    }
  }

private:
  // The picker owns this window and deletes it in its destructor, so the pointer is valid as long
  // as the window lives.
  TDateTimePicker* FPicker;
};

TDateTimePicker::~TDateTimePicker() {
  delete FCalendar;
  // DroppedDown tests this pointer, so anything asked during the rest of the destruction finds the
  // calendar closed.
  FCalendar = nullptr;
}

bool TDateTimePicker::DroppedDown() const { return FCalendar && FCalendar->Dropped(); }

TWinControl* TDateTimePicker::CalendarWindow() const { return DroppedDown() ? FCalendar : nullptr; }

// Sends the control a notification of its own, in the form a native date picker uses. Dispatch
// turns the code into OnDropDown or OnCloseUp. The header is a local, so it must not be kept
// beyond the call.
void TDateTimePicker::Notify(Integer Code) {
  NMHDR Header;
  Header.hwndFrom = HandleAllocated() ? Handle() : nullptr;
  Header.code = Code;
  Perform(CN_NOTIFY, 0, reinterpret_cast<LPARAM>(&Header));
}

void TDateTimePicker::SetDroppedDown(bool Value) {
  if (DroppedDown() == Value) return;
  if (!Value) {
    CloseCalendar(true);
    return;
  }
  // Just a date picker in combo box mode has a calendar; other kinds ignore the request.
  if (FKind != dtkDate || FDateMode != dmComboBox) return;
  // Created at the first drop-down and kept for later ones.
  if (!FCalendar) FCalendar = new TDateCalendarWindow(this);
  // Remembered before anything can change it, so that Esc can bring this value back through
  // CloseCalendar(false).
  FDroppedFrom = FDateTime;
  // A date without a value shows the calendar at the day it holds.
  if (FShowCheckbox && !FChecked) SetChecked(true);
  FCalendar->DropBelow(this, TDateCalendarWindow::WindowWidth(), TDateCalendarWindow::WindowHeight());
  Invalidate();
  Notify(DTN_DROPDOWN);
}

// Closes the calendar; Keep says whether the date chosen in it stays or the one from before the
// drop-down returns. Does nothing if it is not open, so callers need not check.
void TDateTimePicker::CloseCalendar(bool Keep) {
  if (!DroppedDown()) return;
  FCalendar->HideDropDown();
  // The date has followed each move in the calendar, so cancelling sets the old value again, and
  // OnChange is raised once more if it differs.
  if (!Keep) SetDateTime(FDroppedFrom);
  Invalidate();
  Notify(DTN_CLOSEUP);
}

void TDateTimePicker::DoExit() {
  // Leaving the control accepts the date shown, as Enter does.
  CloseCalendar(true);
  TCustomControl::DoExit();
}

TDateTimePicker::TDateTimePicker(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = {csCaptureMouse, csDoubleClicks, csFixedHeight};
  SetBounds(0, 0, 186, 21);
  FTabStop = true;
  FColor = clWindow;
  FDateTime = ::Now();
}

// A date-time is a count of days with the time as its fraction: 45000.75 has the date 45000 and
// the time 0.75, which is 18:00.
TDateTime TDateTimePicker::Date() const { return std::floor(FDateTime); }
TDateTime TDateTimePicker::Time() const { return FDateTime - std::floor(FDateTime); }

// Date, time, key and calendar changes all end here, so the limits and OnChange are dealt with in
// one place. While loading, the value is stored without checking, as the limits may not be there
// yet.
void TDateTimePicker::SetDateTime(TDateTime Value) {
  if (!FComponentState.Contains(csLoading)) {
    // The limits are days: the time of day stays as it is.
    const double Day = std::floor(Value), TimeOfDay = Value - Day;
    // A limit of 0 means none. The comparison uses whole days, so any time on the last day is
    // allowed: with a maximum of 100, 100.9 stays and 102.25 becomes 100.25.
    if (FMinDate != 0 && Day < std::floor(FMinDate)) Value = std::floor(FMinDate) + TimeOfDay;
    if (FMaxDate != 0 && Day > std::floor(FMaxDate)) Value = std::floor(FMaxDate) + TimeOfDay;
  }
  if (FDateTime == Value) return;
  FDateTime = Value;
  Invalidate();
  Change();
}

// Replaces the day and keeps the time; SetTime does the opposite. Whatever part of the argument is
// not wanted is cut off.
void TDateTimePicker::SetDate(TDateTime Value) { SetDateTime(std::floor(Value) + Time()); }
void TDateTimePicker::SetTime(TDateTime Value) { SetDateTime(Date() + (Value - std::floor(Value))); }

void TDateTimePicker::SetKind(TDateTimeKind Value) {
  if (FKind == Value) return;
  FKind = Value;
  // The field number means hours, minutes, seconds for times but day, month, year for dates, so it
  // starts over.
  FField = 0;
  Invalidate();
}

void TDateTimePicker::SetDateFormat(TDTDateFormat Value) {
  if (FDateFormat == Value) return;
  FDateFormat = Value;
  Invalidate();
}

void TDateTimePicker::SetShowCheckbox(bool Value) {
  if (FShowCheckbox == Value) return;
  FShowCheckbox = Value;
  Invalidate();
}

void TDateTimePicker::SetChecked(bool Value) {
  if (FChecked == Value) return;
  FChecked = Value;
  Invalidate();
  Change();
}

void TDateTimePicker::SetMinDate(TDateTime Value) {
  // Checked before the assignment, so a refused limit leaves the old one in place. 0 removes the
  // limit and is not compared. While loading, the two limits may come in either order, so the test
  // is skipped.
  if (FMaxDate != 0 && Value != 0 && std::floor(Value) > std::floor(FMaxDate) && !FComponentState.Contains(csLoading))
    throw EInvalidOperation("Date " + DateToStr(Value) + " is after the maximum date " + DateToStr(FMaxDate));
  FMinDate = Value;
  // Setting the date to itself brings it inside the new limit, raising OnChange if it has to move.
  SetDateTime(FDateTime);
}

void TDateTimePicker::SetMaxDate(TDateTime Value) {
  if (FMinDate != 0 && Value != 0 && std::floor(Value) < std::floor(FMinDate) && !FComponentState.Contains(csLoading))
    throw EInvalidOperation("Date " + DateToStr(Value) + " is before the minimum date " + DateToStr(FMinDate));
  FMaxDate = Value;
  SetDateTime(FDateTime);
}

void TDateTimePicker::SetFormat(const std::string& Value) {
  if (FFormat == Value) return;
  FFormat = Value;
  Invalidate();
}

// An explicit format wins over kind and date format. Without one, "dddddd" stands for the long and
// "ddddd" for the short system date.
std::string TDateTimePicker::DisplayText() const {
  if (!FFormat.empty()) return FormatDateTime(FFormat, FDateTime);
  if (FKind == dtkTime) return TimeToStr(FDateTime);
  return FormatDateTime(FDateFormat == dfLong ? "dddddd" : "ddddd", FDateTime);
}

void TDateTimePicker::Change() {
  if (FComponentState.Contains(csLoading)) return;
  FOnChange(this);
}

// Moves the field chosen with Left and Right by Delta; used by Up, Down and the spin buttons.
void TDateTimePicker::StepField(Integer Delta) {
  if (FKind == dtkTime) {
    // Hours, minutes, seconds.
    static const double Steps[] = {1.0 / 24, 1.0 / 1440, 1.0 / 86400};
    const double Step = Steps[std::clamp(FField, 0, 2)];
    double T = Time() + Delta * Step;
    // Taking off the floor works in both directions: 23:30 plus an hour becomes 0:30, and 0:30
    // minus an hour becomes 23:30. The date does not move.
    T -= std::floor(T);  // the time wraps within the day
    SetDateTime(Date() + T);
    return;
  }
  Word Y, M, D;
  DecodeDate(FDateTime, Y, M, D);
  // For dates, field 0 is the day, 1 the month and 2 the year. Days are simply added, since one
  // day is 1.0.
  switch (std::clamp(FField, 0, 2)) {
    case 0: SetDateTime(FDateTime + Delta); break;
    case 1: SetDateTime(IncMonth(FDateTime, Delta)); break;
    default: SetDateTime(IncMonth(FDateTime, 12 * Delta)); break;
  }
}

void TDateTimePicker::Paint() {
  TCanvas* C = Canvas();
  HDC Dc = C->Handle();
  TRect R = ClientRect();
  ctl::FillSolid(Dc, R, Enabled() ? Color() : clBtnFace);
  TRect E = R;
  DrawEdge(Dc, E, EDGE_SUNKEN, BF_RECT);
  R = ctl::Inflate(R, -2, -2);
  // The box takes 18 pixels after the 2 pixel edge, which is why MouseDown treats X below 20 as a
  // click on it.
  if (FShowCheckbox) {
    const TRect Box = {R.Left + 2, R.Top + (R.Height() - 13) / 2, R.Left + 15, R.Top + (R.Height() - 13) / 2 + 13};
    DrawFrameControl(Dc, Box, DFC_BUTTON, DFCS_BUTTONCHECK | (FChecked ? Cardinal(DFCS_CHECKED) : 0u));
    R.Left += 18;
  }
  if (FKind == dtkDate && FDateMode == dmComboBox) {
    const Integer BW = GetSystemMetrics(SM_CXVSCROLL);
    DrawFrameControl(Dc, {R.Right - BW, R.Top, R.Right, R.Bottom}, DFC_SCROLL, DFCS_SCROLLCOMBOBOX);
    R.Right -= BW;
  } else {
    // These 15 pixels and the 2 pixel edge make up the 17 that MouseDown tests for the spin
    // buttons.
    const Integer BW = 15;
    DrawFrameControl(Dc, {R.Right - BW, R.Top, R.Right, R.Top + R.Height() / 2}, DFC_SCROLL, DFCS_SCROLLUP);
    DrawFrameControl(Dc, {R.Right - BW, R.Top + R.Height() / 2, R.Right, R.Bottom}, DFC_SCROLL, DFCS_SCROLLDOWN);
    R.Right -= BW;
  }
  C->SetFont(Font());
  ctl::DrawCaptionText(Dc, DisplayText(), ctl::Inflate(R, -2, 0), DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX,
                       Enabled() && FChecked, Font()->Color());
}

void TDateTimePicker::KeyDown(Word& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  if (Key == 0) return;
  // An open calendar has the keys first: arrows move by a day or a week, Page Up and Page Down by
  // a month, Enter and F4 accept, Esc cancels.
  if (DroppedDown()) {
    switch (Key) {
      case VK_LEFT: SetDate(Date() - 1); break;
      case VK_RIGHT: SetDate(Date() + 1); break;
      case VK_UP:
        if (Shift.Contains(ssAlt)) CloseCalendar(true);
        else SetDate(Date() - 7);
        break;
      case VK_DOWN: SetDate(Date() + 7); break;
      case VK_PRIOR: SetDate(IncMonth(Date(), -1)); break;
      case VK_NEXT: SetDate(IncMonth(Date(), 1)); break;
      case VK_RETURN: case VK_F4: CloseCalendar(true); break;
      case VK_ESCAPE: CloseCalendar(false); break;
      default: return;
    }
    // Changing the date repaints the picker but not its calendar, whose month and highlight come
    // from that date.
    if (FCalendar) FCalendar->Invalidate();
    Key = 0;
    return;
  }
  // Handled before the plain Down key, so that Alt+Down does not step a field. Without a calendar
  // the key is passed on unused.
  if (Key == VK_F4 || (Key == VK_DOWN && Shift.Contains(ssAlt))) {
    if (FKind == dtkDate && FDateMode == dmComboBox) {
      SetDroppedDown(true);
      Key = 0;
    }
    return;
  }
  switch (Key) {
    case VK_UP: StepField(1); break;
    case VK_DOWN: StepField(-1); break;
    // The field stays between 0 and 2 and does not wrap around.
    case VK_LEFT: FField = std::max(0, FField - 1); break;
    case VK_RIGHT: FField = std::min(2, FField + 1); break;
    case VK_SPACE:
      if (FShowCheckbox) SetChecked(!FChecked);
      break;
    default: return;
  }
  Key = 0;
}

void TDateTimePicker::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Enabled()) return;
  if (CanFocus() && !Focused()) SetFocus();
  if (FShowCheckbox && X < 20) {
    SetChecked(!FChecked);
    return;
  }
  if (FKind == dtkTime || FDateMode == dmUpDown) {
    if (X >= FWidth - 17) StepField(Y < FHeight / 2 ? 1 : -1);
    return;
  }
  // The drop-down button is as wide as a system scroll bar, inside the 2 pixel edge, and a click
  // on it toggles the calendar.
  if (X >= FWidth - 2 - GetSystemMetrics(SM_CXVSCROLL)) SetDroppedDown(!DroppedDown());
}

void TDateTimePicker::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETDLGCODE:
      // An open calendar takes Enter and Esc as well.
      Message.Result = DLGC_WANTARROWS | (DroppedDown() ? LRESULT(DLGC_WANTALLKEYS) : LRESULT(0));
      return;
    case CN_NOTIFY:
      // The codes sent by Notify arrive here. The message ends here in any case and is not passed
      // to the base class.
      if (const auto* H = reinterpret_cast<const NMHDR*>(Message.LParam)) {
        if (H->code == DTN_DROPDOWN) FOnDropDown(this);
        else if (H->code == DTN_CLOSEUP) FOnCloseUp(this);
      }
      return;
    // A cancelled mode closes the calendar with the date kept, then goes on to the base class.
    case CM_CANCELMODE: CloseCalendar(true); break;
    case CM_ENABLEDCHANGED:
    case CM_FONTCHANGED: Invalidate(); break;
    default: break;
  }
  TCustomControl::Dispatch(Message);
}

void TDateTimePicker::Publish(TPublisher<TDateTimePicker>& P) {
  P.Property("Checked", &TDateTimePicker::Checked, &TDateTimePicker::SetChecked).Default(true);
  P.Property("Color", &TDateTimePicker::Color, &TDateTimePicker::SetColor).Type(TColorTypeInfo()).Default(clWindow);
  // Date and Time are two views of one stored value. Their setters leave each other's part alone,
  // so they can be set in either order.
  P.Property("Date", &TDateTimePicker::Date, &TDateTimePicker::SetDate).Type(TypeInfoDateTime());
  P.Property("DateFormat", &TDateTimePicker::DateFormat, &TDateTimePicker::SetDateFormat).Default(dfShort);
  P.Property("DateMode", &TDateTimePicker::DateMode, &TDateTimePicker::SetDateMode).Default(dmComboBox);
  P.Property("Format", &TDateTimePicker::Format, &TDateTimePicker::SetFormat);
  P.Property("Kind", &TDateTimePicker::Kind, &TDateTimePicker::SetKind).Default(dtkDate);
  P.Property("MaxDate", &TDateTimePicker::MaxDate, &TDateTimePicker::SetMaxDate).Type(TypeInfoDateTime());
  P.Property("MinDate", &TDateTimePicker::MinDate, &TDateTimePicker::SetMinDate).Type(TypeInfoDateTime());
  P.Property("ShowCheckbox", &TDateTimePicker::ShowCheckbox, &TDateTimePicker::SetShowCheckbox).Default(false);
  P.Property("TabStop", &TDateTimePicker::TabStop, &TDateTimePicker::SetTabStop).Default(true);
  P.Property("Time", &TDateTimePicker::Time, &TDateTimePicker::SetTime).Type(TypeInfoDateTime());
  P.Property("OnChange", &TDateTimePicker::OnChange, &TDateTimePicker::SetOnChange);
  P.Property("OnCloseUp", &TDateTimePicker::OnCloseUp, &TDateTimePicker::SetOnCloseUp);
  P.Property("OnDropDown", &TDateTimePicker::OnDropDown, &TDateTimePicker::SetOnDropDown);
}

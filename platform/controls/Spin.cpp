/*
 * An edit field for a whole number, with an up and a down button drawn at its right edge. The
 * number is read from the text by Value() and written back by SetValue(), both of which apply the
 * limits. Arrow keys, button presses and timer ticks all end in Step(). FPressed, 1 for up, -1 for
 * down and 0 for neither, ties together the mouse, the repeat timer and the painting.
 */
#include "platform/controls/Spin.h"
#include "platform/controls/StdDraw.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/Strings.h"

#include <algorithm>

TSpinEdit::TSpinEdit(TComponent* AOwner) : TCustomEdit(AOwner) {
  SetText("0");
  SetModified(false);
}

Integer TSpinEdit::CheckValue(Integer Value) const {
  // Two zero limits mean no limit. Swapped limits are put in order, as std::clamp needs Lo <= Hi.
  if (FMaxValue != FMinValue || FMinValue != 0) {
    const Integer Lo = std::min(FMinValue, FMaxValue), Hi = std::max(FMinValue, FMaxValue);
    Value = std::clamp(Value, Lo, Hi);
  }
  return Value;
}

Integer TSpinEdit::Value() const {
  Integer V = 0;
  // Text that is no number, such as "" or "1-2", counts as the minimum.
  if (!TryStrToInt(Trim(Text()), V)) V = FMinValue;
  return CheckValue(V);
}

void TSpinEdit::SetValue(Integer Value) { SetText(IntToStr(CheckValue(Value))); }

void TSpinEdit::SetMinValue(Integer Value) {
  FMinValue = Value;
  // While loading, limits arrive one at a time, and a half-set range could cut the value; Loaded()
  // applies them together.
  if (!FComponentState.Contains(csLoading)) SetValue(this->Value());
}

void TSpinEdit::SetMaxValue(Integer Value) {
  FMaxValue = Value;
  if (!FComponentState.Contains(csLoading)) SetValue(this->Value());
}

void TSpinEdit::Loaded() {
  TCustomEdit::Loaded();
  SetValue(Value());
}

void TSpinEdit::Step(Integer Delta) {
  if (ReadOnly()) {
    MessageBeep(0);
    return;
  }
  // Adds in Int64, so 2147483647 + 1 stops at the maximum instead of overflowing.
  const Int64 V = std::clamp<Int64>(Int64(Value()) + Delta, INT32_MIN, INT32_MAX);
  SetValue(static_cast<Integer>(V));
  SelectAll();
}

bool TSpinEdit::AcceptChar(char16_t Ch) {
  if (!FEditorEnabled) return false;
  return (Ch >= u'0' && Ch <= u'9') || Ch == u'-' || Ch == u'+';
}

void TSpinEdit::KeyDown(Word& Key, TShiftState Shift) {
  if (Key == VK_UP || Key == VK_DOWN) {
    // An event handler may set Key to 0 to take the key, and then no step is made.
    TCustomControl::KeyDown(Key, Shift);  // the events first
    if (Key == 0) return;
    Step(Key == VK_UP ? FIncrement : -FIncrement);
    Key = 0;
    return;
  }
  if (!FEditorEnabled && (Key == VK_DELETE || Key == VK_BACK)) {
    Key = 0;
    return;
  }
  TCustomEdit::KeyDown(Key, Shift);
}

void TSpinEdit::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (Button == mbLeft && X >= FWidth - 2 - ButtonWidth()) {
    if (CanFocus() && !Focused()) SetFocus();
    FPressed = Y < FHeight / 2 ? 1 : -1;
    Step(FPressed * FIncrement);
    // The repeat starts after 400 ms; Dispatch() then sets the same timer to 100 ms.
    SetTimer(Handle(), 1, 400);
    Invalidate();
    return;
  }
  TCustomEdit::MouseDown(Button, Shift, X, Y);
}

void TSpinEdit::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (FPressed) {
    FPressed = 0;
    if (HandleAllocated()) KillTimer(Handle(), 1);
    Invalidate();
  }
  TCustomEdit::MouseUp(Button, Shift, X, Y);
}

// Compares text, not numbers, so "007" is rewritten as "7" while a proper "7" is left alone.
void TSpinEdit::DoExit() {
  // Leaving the edit puts a valid number back.
  if (Text() != IntToStr(Value())) SetValue(Value());
  TCustomEdit::DoExit();
}

void TSpinEdit::Paint() {
  TCustomEdit::Paint();
  HDC Dc = Canvas()->Handle();
  const TRect R = ClientRect();
  const Integer BW = ButtonWidth();
  const TRect Up = {R.Right - 2 - BW, R.Top + 2, R.Right - 2, R.Top + R.Height() / 2};
  const TRect Down = {R.Right - 2 - BW, R.Top + R.Height() / 2, R.Right - 2, R.Bottom - 2};
  DrawFrameControl(Dc, Up, DFC_SCROLL, DFCS_SCROLLUP | (FPressed == 1 ? Cardinal(DFCS_PUSHED) : 0u));
  DrawFrameControl(Dc, Down, DFC_SCROLL, DFCS_SCROLLDOWN | (FPressed == -1 ? Cardinal(DFCS_PUSHED) : 0u));
}

void TSpinEdit::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_TIMER && Message.WParam == 1) {
    // A tick can still arrive after the button is released; it ends the timer without a step.
    if (!FPressed) KillTimer(Handle(), 1);
    else {
      SetTimer(Handle(), 1, 100);
      Step(FPressed * FIncrement);
    }
    return;
  }
  TCustomEdit::Dispatch(Message);
}

void TSpinEdit::Publish(TPublisher<TSpinEdit>& P) {
  P.Property("AutoSelect", &TSpinEdit::AutoSelect, &TSpinEdit::SetAutoSelect).Default(true);
  P.Property("Color", &TSpinEdit::Color, &TSpinEdit::SetColor).Type(TColorTypeInfo()).Default(clWindow);
  P.Property("EditorEnabled", &TSpinEdit::EditorEnabled, &TSpinEdit::SetEditorEnabled).Default(true);
  P.Property("Increment", &TSpinEdit::Increment, &TSpinEdit::SetIncrement).Default(1);
  P.Property("MaxLength", &TSpinEdit::MaxLength, &TSpinEdit::SetMaxLength).Default(0);
  P.Property("MaxValue", &TSpinEdit::MaxValue, &TSpinEdit::SetMaxValue).Default(0);
  P.Property("MinValue", &TSpinEdit::MinValue, &TSpinEdit::SetMinValue).Default(0);
  P.Property("ReadOnly", &TSpinEdit::ReadOnly, &TSpinEdit::SetReadOnly).Default(false);
  P.Property("TabStop", &TSpinEdit::TabStop, &TSpinEdit::SetTabStop).Default(true);
  P.Property("Value", &TSpinEdit::Value, &TSpinEdit::SetValue).Default(0);
  P.Property("OnChange", &TSpinEdit::OnChange, &TSpinEdit::SetOnChange);
}

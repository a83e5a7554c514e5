// The spin editor, its arrow pair and the repeating arrow button.
#include "grid/editors/GrdSpin.h"

#include "grid/html/GrdHTMLE.h"
#include "grid/base/GridTheme.h"
#include "platform/controls/EditRect.h"
#include "platform/controls/StdDraw.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cmath>

namespace {

// The built-in arrow of an up or down button: a small black triangle.
void MakeArrowGlyph(TBitmap* Glyph, bool Up) {
  // Draws into the 7 by 5 bitmap it is given, replacing its content. The triangle uses rows 0 to 3
  // in both directions, so the bottom row stays olive and the bottom-left pixel keeps marking the
  // transparent colour.
  Glyph->SetSize(7, 5);
  TCanvas* C = Glyph->Canvas();
  C->Brush()->SetColor(clOlive);  // the bottom-left pixel's colour is transparent
  C->FillRect({0, 0, 7, 5});
  for (Integer Row = 0; Row < 4; ++Row) {
    // Row counts from the tip. Row 0 is the single pixel at X 3 and row 3 spans X 0 to 6; for a
    // down arrow the rows are mirrored, so the tip lands on Y 3.
    const Integer Y = Up ? Row : 3 - Row;
    for (Integer X = 3 - Row; X <= 3 + Row; ++X) C->SetPixels(X, Y, clBlack);
  }
}

// Gives the index of the field the caret is in. In "12:34:56" a caret at 2 gives 0, at 3 or 4
// gives 1, and at 6 gives 2. A caret outside the text is clamped, so the iterator stays in range.
Integer SeparatorsBefore(const std::string& Text, Integer Caret, char Sep) {
  const Integer End = std::clamp<Integer>(Caret, 0, static_cast<Integer>(Text.size()));
  return static_cast<Integer>(std::count(Text.begin(), Text.begin() + End, Sep));
}

}  // namespace

// --- TExtTimerSpeedButton ------------------------------------------------------------

TExtTimerSpeedButton::TExtTimerSpeedButton(TComponent* AOwner) : TSpeedButton(AOwner) {}

// Clears the flag shared with TimerExpired, which may still be running further up the call stack.
// In that case the timer must outlive the button, so it is released here and TimerExpired deletes
// it; otherwise the unique_ptr frees it as usual.
TExtTimerSpeedButton::~TExtTimerSpeedButton() {
  *FAlive = false;
  // The timer whose tick freed the button goes when that tick is over.
  if (FInTick && FRepeatTimer) {
    // Disabled before it is released, so it cannot tick again with a handler that points to a
    // freed button.
    FRepeatTimer->SetEnabled(false);
    (void)FRepeatTimer.release();
  }
}

void TExtTimerSpeedButton::SetFocusMark(bool Value) {
  if (FFocusMark == Value) return;
  FFocusMark = Value;
  Invalidate();
}

void TExtTimerSpeedButton::SetIsWinXP(bool Value) {
  if (FIsWinXP == Value) return;
  FIsWinXP = Value;
  Invalidate();
}

// Changes only how the button is painted; which way a click steps is decided by TGrdSpinButton
// from the sender.
void TExtTimerSpeedButton::SetDirection(TArrowDirection Value) {
  if (FDirection == Value) return;
  FDirection = Value;
  Invalidate();
}

// Presses the button and, for the left button with auto repeat on, starts the repeat timer. The
// timer is made on the first such press and reused afterwards.
void TExtTimerSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TSpeedButton::MouseDown(Button, Shift, X, Y);
  if (Parent()) Parent()->Invalidate();
  if (Button != mbLeft || !Enabled() || !FAutoRepeat) return;
  if (!FRepeatTimer) {
    FRepeatTimer = std::make_unique<TTimer>(nullptr);
    FRepeatTimer->SetOnTimer(TNotifyEvent(this, &TExtTimerSpeedButton::TimerExpired));
  }
  // TimerExpired leaves the interval at 100, so each press sets the longer first delay of 400 ms
  // again. Switching off and on starts the count anew.
  FRepeatTimer->SetEnabled(false);
  FRepeatTimer->SetInterval(400);
  FRepeatTimer->SetEnabled(true);
}

void TExtTimerSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // Stopped before the base class handles the release, so no tick can add another click after it.
  StopRepeat();
  TSpeedButton::MouseUp(Button, Shift, X, Y);
  if (Parent()) Parent()->Invalidate();
}

void TExtTimerSpeedButton::StopRepeat() {
  if (FRepeatTimer) FRepeatTimer->SetEnabled(false);
}

// Repeats the click while the button is held. The first tick comes after 400 ms and later ones
// every 100 ms, so holding for a second gives about 7 clicks. The click handler may free this
// button, so after Click no member may be touched until Alive has been checked.
void TExtTimerSpeedButton::TimerExpired(TObject* Sender) {
  TTimer* Timer = static_cast<TTimer*>(Sender);
  Timer->SetInterval(100);
  // Without the pressed state or the mouse capture a tick does nothing, but the timer keeps
  // running, so the repeat can resume once both are back.
  if (State() != bsDown || !MouseCapture()) return;
  // This local copy keeps the flag itself in existence after the button is gone.
  const std::shared_ptr<bool> Alive = FAlive;
  // Tells the destructor that the timer is in use by this call and must be handed over, not freed.
  FInTick = true;
  try {
    Click();
  } catch (...) {
    // The exception is passed on in either case. A living button stops repeating first, so the
    // same error does not come back every 100 ms; for a freed button only the timer is left to
    // delete.
    if (*Alive) {
      FInTick = false;
      StopRepeat();
    } else {
      delete Timer;
    }
    throw;
  }
  if (!*Alive) {
    // The click freed the button; its timer is ours to free now.
    delete Timer;
    return;
  }
  FInTick = false;
  // A click that disabled the button ends the repeat.
  if (!Enabled()) StopRepeat();
}

// Tries the theme first. Without it, left and right arrows are drawn as system scroll arrows,
// which ignores the glyph, while up and down arrows use the base class's painting with the glyph.
void TExtTimerSpeedButton::Paint() {
  const bool Pressed = State() == bsDown || State() == bsExclusive;
  HDC Dc = Canvas()->Handle();
  const TRect R = ClientRect();
  if (FIsWinXP && IsWinXPOrLater) {
    // Indexed by the numeric value of TArrowDirection, so this order must follow that enumeration.
    static const Integer Parts[] = {SPNP_DOWNHORZ, SPNP_UPHORZ, SPNP_UP, SPNP_DOWN};
    const Integer St = !Enabled() ? UPS_DISABLED : Pressed ? UPS_PRESSED : MouseInControl() ? UPS_HOT : UPS_NORMAL;
    HWND Wnd = Parent() ? Parent()->Handle() : nullptr;
    if (DrawGridThemePart(Wnd, Dc, "spin", Parts[static_cast<Integer>(FDirection)], St, R)) return;
  }
  if (FDirection == adLeft || FDirection == adRight) {
    Cardinal State = FDirection == adLeft ? DFCS_SCROLLLEFT : DFCS_SCROLLRIGHT;
    if (Pressed) State |= DFCS_PUSHED;
    if (Flat()) State |= DFCS_FLAT;
    if (!Enabled()) State |= DFCS_INACTIVE;
    DrawFrameControl(Dc, R, DFC_SCROLL, State);
    return;
  }
  TSpeedButton::Paint();
}

// --- TGrdSpinButton -------------------------------------------------------------------

TGrdSpinButton::TGrdSpinButton(TComponent* AOwner) : TCustomControl(AOwner) {
  SetControlStyle(ControlStyle() - TControlStyle{csAcceptsControls, csSetCaption} + TControlStyle{csFramed, csOpaque});
  // Both arrows are built alike and report to the same two handlers, which tell them apart by
  // Sender.
  const auto Make = [this](TArrowDirection Dir) {
    auto* B = new TExtTimerSpeedButton(this);
    B->SetDirection(Dir);
    B->SetAutoRepeat(true);
    B->SetVisible(true);
    B->SetEnabled(true);
    MakeArrowGlyph(B->Glyph(), Dir == adUp);
    B->SetOnClick(TNotifyEvent(this, &TGrdSpinButton::ButtonClick));
    B->SetOnMouseDown(TMouseEvent(this, &TGrdSpinButton::ButtonMouseDown));
    B->SetParent(this);
    return B;
  };
  FUpButton = Make(adUp);
  FDownButton = Make(adDown);
  FFocusedButton = FUpButton;
  // Last, because LayoutButtons does nothing until both buttons exist.
  SetBounds(0, 0, 15, 25);
}

// Side by side, the down button is on the left: at width 21 it takes 0 to 9, column 10 stays free
// and the up button starts at 11. Stacked, the two overlap by one row: at height 25 the up button
// is 12 high, and the down button starts at 11 and is 14 high.
void TGrdSpinButton::LayoutButtons() {
  if (!FUpButton || !FDownButton) return;
  const Integer W = Width(), H = Height();
  if (FDirection == spHorizontal) {
    FDownButton->SetBounds(0, 0, W / 2, H);
    FUpButton->SetBounds(W / 2 + 1, 0, W - W / 2 - 1, H);
  } else {
    FUpButton->SetBounds(0, 0, W, H / 2);
    FDownButton->SetBounds(0, H / 2 - 1, W, H - H / 2 + 1);
  }
}

// The minimum width is 20 for arrows side by side and 15 for stacked ones, so FDirection has to be
// current before this is called.
void TGrdSpinButton::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  const Integer MinW = FDirection == spHorizontal ? 20 : 15;
  TCustomControl::SetBounds(ALeft, ATop, std::max(AWidth, MinW), AHeight);
  LayoutButtons();
}

void TGrdSpinButton::Loaded() {
  TCustomControl::Loaded();
  LayoutButtons();
}

void TGrdSpinButton::SetDirection(TSpinDirection Value) {
  if (FDirection == Value) return;
  // Set before SetBounds, which reads it for the minimum width and for the placing of the buttons.
  // A pair widened to 20 keeps that width when it is turned back.
  FDirection = Value;
  FUpButton->SetDirection(Value == spHorizontal ? adRight : adUp);
  FDownButton->SetDirection(Value == spHorizontal ? adLeft : adDown);
  SetBounds(Left(), Top(), Value == spHorizontal ? std::max(Width(), 20) : Width(), Height());
}

// Null brings back the built-in arrow. It is drawn straight into the button's existing bitmap, so
// the glyph count left by an earlier image must be reset to 1, or the 7 pixels would be split into
// several images.
void TGrdSpinButton::SetUpGlyph(TBitmap* Value) {
  if (Value) {
    FUpButton->SetGlyph(Value);
    return;
  }
  MakeArrowGlyph(FUpButton->Glyph(), true);
  FUpButton->SetNumGlyphs(1);
  FUpButton->Invalidate();
}

void TGrdSpinButton::SetDownGlyph(TBitmap* Value) {
  if (Value) {
    FDownButton->SetGlyph(Value);
    return;
  }
  MakeArrowGlyph(FDownButton->Glyph(), false);
  FDownButton->SetNumGlyphs(1);
  FDownButton->Invalidate();
}

// A reference without ownership: the free notification lets Notification set it to null when the
// control is destroyed.
void TGrdSpinButton::SetFocusControl(TWinControl* Value) {
  if (FFocusControl == Value) return;
  if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
  FFocusControl = Value;
  if (FFocusControl) FFocusControl->FreeNotification(this);
}

void TGrdSpinButton::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

void TGrdSpinButton::SetIsWinXP(bool Value) {
  if (FIsWinXP == Value) return;
  FIsWinXP = Value;
  FUpButton->SetIsWinXP(Value);
  FDownButton->SetIsWinXP(Value);
}

// Moves the mark that shows which arrow the space key clicks. Nothing changes when the pair cannot
// take the focus itself, and the new mark appears at once only if the pair is focused; otherwise
// DoEnter sets it later.
void TGrdSpinButton::SetFocusedButton(TExtTimerSpeedButton* Value) {
  if (Value == FFocusedButton || !TabStop() || !CanFocus()) return;
  FFocusedButton->SetFocusMark(false);
  FFocusedButton = Value;
  if (Focused()) FFocusedButton->SetFocusMark(true);
}

// Passes a click on with the pair as sender, not the single arrow. Clicks from the repeat timer
// and the keyboard come this way too.
void TGrdSpinButton::ButtonClick(TObject* Sender) {
  if (Sender == FUpButton && FOnUpClick) FOnUpClick(this);
  else if (Sender == FDownButton && FOnDownClick) FOnDownClick(this);
}

// Runs on the press, so the focus has settled before the repeat begins. FFocusControl is
// preferred; the pair takes the focus itself only if that control is missing or cannot be tabbed
// to.
void TGrdSpinButton::ButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState, Integer, Integer) {
  if (Button != mbLeft) return;
  SetFocusedButton(static_cast<TExtTimerSpeedButton*>(Sender));
  if (FFocusControl && FFocusControl->TabStop() && FFocusControl->CanFocus()) {
    if (!FFocusControl->Focused()) FFocusControl->SetFocus();
  } else if (TabStop() && CanFocus() && !Focused()) {
    SetFocus();
  }
}

void TGrdSpinButton::KeyDown(Word& Key, TShiftState Shift) {
  // The base class comes first, so a key it sets to 0 is not acted on below.
  TCustomControl::KeyDown(Key, Shift);
  switch (Key) {
    case VK_SPACE: FFocusedButton->Click(); break;
    case VK_UP:
      SetFocusedButton(FUpButton);
      FUpButton->Click();
      break;
    case VK_DOWN:
      SetFocusedButton(FDownButton);
      FDownButton->Click();
      break;
    default: break;
  }
}

void TGrdSpinButton::DoEnter() {
  FFocusedButton->SetFocusMark(true);
  TCustomControl::DoEnter();
}

void TGrdSpinButton::DoExit() {
  FFocusedButton->SetFocusMark(false);
  TCustomControl::DoExit();
}

void TGrdSpinButton::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_GETDLGCODE) {
    // Asks for the arrow keys; in a dialog they would otherwise move the focus to another control
    // and not reach KeyDown.
    Message.Result = DLGC_WANTARROWS;
    return;
  }
  TCustomControl::Dispatch(Message);
}

void TGrdSpinButton::Paint() {
  // The buttons cover the pair; a gap between them shows the face.
  ctl::FillSolid(Canvas()->Handle(), ClientRect(), clBtnFace);
}

// --- TGrdSpinEdit ---------------------------------------------------------------------

TGrdSpinEdit::TGrdSpinEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {
  FButton = new TGrdSpinButton(this);
  FButton->SetBounds(0, 0, 15, 17);
  FButton->SetVisible(true);
  FButton->SetParent(this);
  // With the edit as focus control, pressing an arrow keeps the caret in the edit, and Step uses
  // the caret to choose the date or time field.
  FButton->SetFocusControl(this);
  FButton->SetOnUpClick(TNotifyEvent(this, &TGrdSpinEdit::StepUp));
  FButton->SetOnDownClick(TNotifyEvent(this, &TGrdSpinEdit::StepDown));
  SetControlStyle(ControlStyle() - TControlStyle{csSetCaption});
  SetText("0");
  SetModified(false);
}

// Reads the number from the text each time; no separate value is stored. Empty or unreadable text
// gives FMinValue, so "abc" with a minimum of 5 reads as 5.
Integer TGrdSpinEdit::Value() const {
  Integer V = 0;
  if (!TryStrToInt(Trim(Text()), V)) V = FMinValue;
  return V;
}

void TGrdSpinEdit::SetValue(Integer Value) {
  // The limits are sorted first because std::clamp needs the lower one first. With MinValue 100
  // and MaxValue 0, a value of 150 still becomes 100.
  if (IntBounded()) Value = std::clamp(Value, std::min(FMinValue, FMaxValue), std::max(FMinValue, FMaxValue));
  SetText(IntToStr(Value));
  if (!FEditorEnabled) SelectAll();
}

Double TGrdSpinEdit::FloatValue() const {
  Double V = 0;
  // Text that is not a number reads as the integer minimum, as it always did.
  if (!TryStrToFloat(Trim(Text()), V)) V = FMinValue;
  return V;
}

void TGrdSpinEdit::SetFloatValue(Double Value) {
  if (FloatBounded())
    Value = std::clamp(Value, std::min(FMinFloatValue, FMaxFloatValue), std::max(FMinFloatValue, FMaxFloatValue));
  // A precision above 0 fixes the number of decimals, so 1.5 with precision 2 shows as 1.50; with
  // 0 the number is written with as many digits as it needs.
  SetText(FPrecision > 0 ? FloatToStrF(Value, ffFixed, 15, FPrecision) : FloatToStr(Value));
  if (!FEditorEnabled) SelectAll();
}

TDateTime TGrdSpinEdit::DateValue() const {
  const std::string S = Trim(Text());
  // "0" is the text the constructor sets, so an untouched date edit starts from the current date.
  // Other text that is not a date reads as FMinDateValue.
  if (S.empty() || S == "0") return Now();
  TDateTime D = 0;
  if (!TryStrToDate(S, D)) D = FMinDateValue;
  return D;
}

void TGrdSpinEdit::SetDateValue(TDateTime Value) {
  if (DateBounded())
    Value = std::clamp(Value, std::min(FMinDateValue, FMaxDateValue), std::max(FMinDateValue, FMaxDateValue));
  FDateField = Value;
  // While loading, only the field is kept; Loaded writes the text once the other properties are in
  // place.
  if (ComponentState().Contains(csLoading)) return;
  WriteKeepingCaret(DateToStr(Value));
}

// Unreadable text counts as midnight. Times have no limits, so SetTimeValue does not clamp either.
TDateTime TGrdSpinEdit::TimeValue() const {
  TDateTime T = 0;
  if (!TryStrToTime(Trim(Text()), T)) T = 0;
  return T;
}

void TGrdSpinEdit::SetTimeValue(TDateTime Value) {
  FTimeField = Value;
  if (ComponentState().Contains(csLoading)) return;
  WriteKeepingCaret(TimeToStr(Value));
}

// Setting the text moves the caret to the start. Putting it back lets repeated steps change the
// same date or time field instead of jumping to the first one.
void TGrdSpinEdit::WriteKeepingCaret(const std::string& S) {
  const Integer Caret = SelStart();
  SetText(S);
  SetSelStart(Caret);
}

// Reads the present text under the new type and writes it back in that type's format. Text that
// does not fit takes the fallback of the matching getter: "2.5" turned into an integer becomes
// FMinValue.
void TGrdSpinEdit::SetSpinType(TGrdSpinType Value) {
  if (FSpinType == Value) return;
  FSpinType = Value;
  switch (Value) {
    case sptNormal: SetValue(this->Value()); break;
    case sptFloat: SetFloatValue(FloatValue()); break;
    case sptDate: SetDateValue(DateValue()); break;
    case sptTime: SetTimeValue(TimeValue()); break;
  }
}

void TGrdSpinEdit::SetPrecision(Integer Value) {
  if (FPrecision == Value) return;
  FPrecision = Value;
  // Works from the shown text, so decimals that were dropped do not return: 1.256 shown as 1.26
  // becomes 1.260 when the precision goes from 2 to 3.
  if (FSpinType == sptFloat) SetFloatValue(FloatValue());
}

void TGrdSpinEdit::SetDirection(TSpinDirection Value) {
  FButton->SetDirection(Value);
  // Turning the pair can widen it to 20, so the text area must be fitted again.
  LayoutButton();
}

void TGrdSpinEdit::SetSpinFlat(bool Value) {
  FButton->UpButton()->SetFlat(Value);
  FButton->DownButton()->SetFlat(Value);
}

void TGrdSpinEdit::SetSpinTransparent(bool Value) {
  FButton->UpButton()->SetTransparent(Value);
  FButton->DownButton()->SetTransparent(Value);
}

void TGrdSpinEdit::Loaded() {
  TCustomMaskEdit::Loaded();
  if (FSpinType == sptDate) SetDateValue(FDateField);
  else if (FSpinType == sptTime) SetTimeValue(FTimeField);
  LayoutButton();
}

void TGrdSpinEdit::StepUp(TObject*) { Step(1); }

void TGrdSpinEdit::StepDown(TObject*) { Step(-1); }

// One step up or down: reads the value from the text, changes it and writes it back through the
// setter, which applies the limits where the type has them. It works with EditorEnabled off, as
// that blocks only typing; a read-only edit just beeps.
void TGrdSpinEdit::Step(Integer Sign) {
  if (ReadOnly()) {
    MessageBeep(0);
    return;
  }
  switch (FSpinType) {
    case sptNormal: {
      // Computed in 64 bits, so a step from 2147483647 stays there instead of overflowing.
      const Int64 V = std::clamp<Int64>(Int64(Value()) + Int64(Sign) * FIncrement, INT32_MIN, INT32_MAX);
      SetValue(static_cast<Integer>(V));
      break;
    }
    case sptFloat: SetFloatValue(FloatValue() + Sign * FIncrementFloat); break;
    case sptDate: {
      // The field under the caret, in the order of the short date format.
      const Integer Field = SeparatorsBefore(Text(), SelStart(), FormatSettings.DateSeparator);
      // The day is the fallback when the caret is in a field the format does not have. With the
      // format dd/mm/yyyy and the text 05/12/2024, a caret at 4 has one separator before it, so
      // the second field, the month, is stepped.
      char Kind = 'd';
      Integer Seen = 0;
      for (char C : LowerCase(FormatSettings.ShortDateFormat)) {
        // A slash in the format stands for the date separator, so both count as the end of a
        // field.
        if (C == FormatSettings.DateSeparator || C == '/') ++Seen;
        else if (Seen == Field && (C == 'd' || C == 'm' || C == 'y')) {
          Kind = C;
          break;
        }
      }
      const TDateTime D = DateValue();
      // A TDateTime counts in days, so adding 1 is the next day.
      if (Kind == 'd') SetDateValue(D + Sign);
      // Month and year steps keep the day where the new month has it
      // (29 February a year on is 28 February).
      else if (Kind == 'm') SetDateValue(IncMonth(D, Sign));
      else SetDateValue(IncMonth(D, 12 * Sign));
      break;
    }
    case sptTime: {
      const Integer Field = SeparatorsBefore(Text(), SelStart(), FormatSettings.TimeSeparator);
      // Times are fractions of a day: an hour is 1/24, a minute 1/1440 and a second 1/86400. From
      // the third field on, seconds are stepped.
      const TDateTime Unit = Field == 0 ? 1.0 / 24 : Field == 1 ? 1.0 / 1440 : 1.0 / 86400;
      // The sum may pass a whole day, which is cut off at the end: 23:30 plus an hour is 24.5/24
      // and shows as 00:30. The small 1e-9 makes a sum rounded to just under a full day count as
      // one, and the lower limit of 0 catches the tiny negative rest.
      TDateTime T = TimeValue();
      if (Sign > 0) {
        T += Unit;
      } else {
        // A day is added first so that the result cannot go below zero: 00:00 less an hour becomes
        // 23/24, which is 23:00. From 10:00 the sum is 33/24, and the next line takes the day off
        // again to give 09:00.
        T = T + 1 - Unit;
        if (T > 1) T -= 1;
      }
      // Past midnight only the time of day shows.
      SetTimeValue(std::max(0.0, T - std::floor(T + 1e-9)));
      break;
    }
  }
}

// Decides whether a typed character may reach the edit. Digits, signs and the locale's separators
// pass first, then the spin type narrows them down. Control characters such as Ctrl+C pass, except
// Enter; with EditorEnabled off, backspace and all printable characters are refused.
bool TGrdSpinEdit::AcceptChar(char16_t Key) {
  const TFormatSettings& F = FormatSettings;
  // The cast through unsigned char keeps a separator above 127 from turning into a negative value
  // and then a wrong wide character.
  const char16_t Dec = static_cast<unsigned char>(F.DecimalSeparator);
  const char16_t Thou = static_cast<unsigned char>(F.ThousandSeparator);
  const char16_t TimeSep = static_cast<unsigned char>(F.TimeSeparator);
  const char16_t DateSep = static_cast<unsigned char>(F.DateSeparator);
  const bool Control = Key < 32;
  if (!FEditorEnabled && (!Control || Key == u'\b')) return false;
  const bool Allowed = Key == u'+' || Key == u'-' || (Key >= u'0' && Key <= u'9') || Key == Dec || Key == Thou ||
                       Key == TimeSep || Key == DateSep || (Control && Key != u'\r');
  if (!Allowed) return false;
  // The time separator belongs to time edits. A float edit accepts it only where the locale uses
  // the same character as decimal or thousand separator; the date separator below follows the same
  // rule.
  if (Key == TimeSep && !(FSpinType == sptTime || (FSpinType == sptFloat && (TimeSep == Dec || TimeSep == Thou))))
    return false;
  if (Key == DateSep && !(FSpinType == sptDate || (FSpinType == sptFloat && (DateSep == Dec || DateSep == Thou))))
    return false;
  // The caret position counts characters while the text is UTF-8, so positions are compared in the
  // wide form.
  const std::u16string T = Utf8ToWide(Text());
  if (FSpinType == sptFloat && Key != u'\b' && Key != u'\r' && Key != 27) {
    const size_t DecPos = T.find(Dec);
    if (Key == Dec && DecPos != std::u16string::npos) return false;
    // Stops further decimals once the precision is used up. In "1.25" with precision 2 and the
    // caret at the end, 4 - 1 - 1 = 2 digits follow the point, so another is refused. Before the
    // point, or with a selection to replace, typing goes on.
    if (FPrecision > 0 && DecPos != std::u16string::npos && SelLength() == 0 &&
        static_cast<size_t>(SelStart()) > DecPos && T.size() - DecPos - 1 >= static_cast<size_t>(FPrecision))
      return false;
  }
  // Two separators are enough for hours, minutes and seconds.
  if (FSpinType == sptTime && Key == TimeSep && std::count(T.begin(), T.end(), TimeSep) >= 2) return false;
  return true;
}

void TGrdSpinEdit::KeyPress(char16_t& Key) {
  // In a float edit the thousand separator key types the decimal separator: where the comma is the
  // decimal sign, a typed point becomes a comma. This must happen before AcceptChar, which checks
  // the replaced key.
  if (FSpinType == sptFloat && Key == static_cast<unsigned char>(FormatSettings.ThousandSeparator) &&
      FEditorEnabled)
    Key = static_cast<unsigned char>(FormatSettings.DecimalSeparator);
  if (!AcceptChar(Key)) {
    Key = 0;
    MessageBeep(0);
    return;
  }
  TCustomMaskEdit::KeyPress(Key);
}

void TGrdSpinEdit::KeyDown(Word& Key, TShiftState Shift) {
  if (Key == VK_UP || Key == VK_DOWN) {
    // Calls past the mask edit, so the edit's own handling of the arrows does not run. A handler
    // that sets Key to 0 cancels the step.
    TCustomControl::KeyDown(Key, Shift);  // the events first
    if (Key == 0) return;
    if (Key == VK_UP) StepUp(this);
    else StepDown(this);
    // Keeps the edit from also moving the caret.
    Key = 0;
    return;
  }
  // Turns Enter into Tab. The message is posted, not sent, so that it passes through the message
  // loop, where Tab moves the focus on.
  if (Key == VK_RETURN && FReturnIsTab) {
    Key = VK_TAB;
    PostMessage(Handle(), WM_KEYDOWN, VK_TAB, 0);
  }
  const bool Ctrl = Shift.Contains(ssCtrl), ShiftKey = Shift.Contains(ssShift);
  const bool Paste = (Ctrl && Key == 'V') || (ShiftKey && Key == VK_INSERT);
  const bool Cut = (Ctrl && Key == 'X') || (ShiftKey && Key == VK_DELETE);
  // Stops the paste and cut keys in an edit that must not change; Dispatch stops the same actions
  // when they arrive as messages.
  if ((Paste || Cut) && (!FEditorEnabled || ReadOnly())) {
    Key = 0;
    return;
  }
  if (Key == VK_DELETE && !FEditorEnabled) {
    Key = 0;
    return;
  }
  TCustomMaskEdit::KeyDown(Key, Shift);
}

void TGrdSpinEdit::Dispatch(TMessage& Message) {
  if ((Message.Msg == WM_PASTE || Message.Msg == WM_CUT) && (!FEditorEnabled || ReadOnly())) return;
  TCustomMaskEdit::Dispatch(Message);
}

void TGrdSpinEdit::DoEnter() {
  // After a mouse click the selection is left to the click, unless typing is off; then the whole
  // text is selected in either case.
  if (AutoSelect() && !(GetKeyState(VK_LBUTTON) < 0 && FEditorEnabled)) SelectAll();
  TCustomMaskEdit::DoEnter();
}

// Applies the limits to typed text when the edit loses the focus, so the user can pass through
// values out of range while typing. With limits 0 and 100, "250" becomes 100. Text already within
// the limits is left as typed and not reformatted.
void TGrdSpinEdit::DoExit() {
  switch (FSpinType) {
    case sptNormal: {
      const Integer V = Value();
      if (IntBounded() && (V < std::min(FMinValue, FMaxValue) || V > std::max(FMinValue, FMaxValue))) SetValue(V);
      break;
    }
    case sptFloat: {
      const Double V = FloatValue();
      if (FloatBounded() &&
          (V < std::min(FMinFloatValue, FMaxFloatValue) || V > std::max(FMinFloatValue, FMaxFloatValue)))
        SetFloatValue(V);
      break;
    }
    case sptDate: {
      const TDateTime V = DateValue();
      if (DateBounded() &&
          (V < std::min(FMinDateValue, FMaxDateValue) || V > std::max(FMinDateValue, FMaxDateValue)))
        SetDateValue(V);
      break;
    }
    case sptTime: break;
  }
  TCustomMaskEdit::DoExit();
}

// Measures the edit's font before switching the probe to Arial 8. With heights 16 and 14 and a
// border line of 1 pixel, this gives 16 + 3 + 2 + 4 = 25.
Integer TGrdSpinEdit::MinHeight() {
  TBitmap Probe(1, 1);
  TCanvas* C = Probe.Canvas();
  C->SetFont(Font());
  const Integer FontH = C->TextHeight("Wg");
  C->Font()->SetName("Arial");
  C->Font()->SetSize(8);
  const Integer SysH = C->TextHeight("Wg");
  Integer H = FontH + std::min(SysH, FontH) / 4 + 2;
  if (BorderStyle() == bsSingle) H += 4 * GetSystemMetrics(SM_CYBORDER);
  return H;
}

// A bordered edit 100 wide with a 15 pixel pair puts the pair at 100 - 15 - 5 = 80 and ends the
// text at 78; without a border the pair is at 84 and the text ends at 81.
void TGrdSpinEdit::LayoutButton() {
  if (!FButton) return;
  const bool Border = BorderStyle() == bsSingle;
  const Integer A = Border ? 5 : 1;
  const Integer W = FButton->Width();
  FButton->SetBounds(Width() - W - A, 0, W, std::max(Height() - A, 1));
  // The text ends 2 pixels before the arrows (3 without a border).
  const TRect Client = ClientRect();
  const Integer B = Border ? 3 : 0;
  TRect R{Client.Left + B + (Border ? 0 : 1), Client.Top + B, FButton->Left() - (Border ? 2 : 3),
          Client.Bottom - B};
  Perform(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&R));
}

// The height is raised to fit a line of text once the pair exists, and the layout follows because
// it depends on the new size.
void TGrdSpinEdit::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  if (FButton) AHeight = std::max(AHeight, MinHeight());
  TCustomMaskEdit::SetBounds(ALeft, ATop, AWidth, AHeight);
  LayoutButton();
}

void TGrdSpinEdit::Publish(TPublisher<TGrdSpinEdit>& P) {
  P.Property("AutoSelect", &TGrdSpinEdit::AutoSelect, &TGrdSpinEdit::SetAutoSelect).Default(true);
  P.Property("Color", &TGrdSpinEdit::Color, &TGrdSpinEdit::SetColor).Type(TColorTypeInfo()).Default(clWindow);
  P.Property("SpinType", &TGrdSpinEdit::SpinType, &TGrdSpinEdit::SetSpinType).Default(sptNormal);
  P.Property("MinValue", &TGrdSpinEdit::MinValue, &TGrdSpinEdit::SetMinValue).Default(0);
  P.Property("MaxValue", &TGrdSpinEdit::MaxValue, &TGrdSpinEdit::SetMaxValue).Default(100);
  P.Property("Increment", &TGrdSpinEdit::Increment, &TGrdSpinEdit::SetIncrement).Default(1);
  P.Property("Precision", &TGrdSpinEdit::Precision, &TGrdSpinEdit::SetPrecision).Default(0);
  P.Property("EditorEnabled", &TGrdSpinEdit::EditorEnabled, &TGrdSpinEdit::SetEditorEnabled).Default(true);
  P.Property("ReturnIsTab", &TGrdSpinEdit::ReturnIsTab, &TGrdSpinEdit::SetReturnIsTab).Default(false);
  P.Property("ReadOnly", &TGrdSpinEdit::ReadOnly, &TGrdSpinEdit::SetReadOnly).Default(false);
  P.Property("TabStop", &TGrdSpinEdit::TabStop, &TGrdSpinEdit::SetTabStop).Default(true);
  P.Property("Value", &TGrdSpinEdit::Value, &TGrdSpinEdit::SetValue).Default(0);
  P.Property("OnChange", &TGrdSpinEdit::OnChange, &TGrdSpinEdit::SetOnChange);
}


#pragma once
// The spin editor: a one-line edit holding an integer, a floating-point
// number, a date or a time, with a pair of arrow buttons at its right edge
// that repeat while held. Typed characters are filtered by the kind of value
// and the value is kept within its bounds (equal bounds: no bounds).
#include "platform/controls/Buttons.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Mask.h"
#include "platform/rtl/DateTime.h"

#include <memory>

SURVEY_ENUM(TSpinDirection, spVertical, spHorizontal);
SURVEY_ENUM(TGrdSpinType, sptNormal, sptFloat, sptDate, sptTime);
SURVEY_ENUM(TArrowDirection, adLeft, adRight, adUp, adDown);

// A speed button that clicks again and again while it is held down: after
// 400 ms, then every 100 ms.
class TExtTimerSpeedButton : public TSpeedButton {
  SURVEY_CLASS(TExtTimerSpeedButton, TSpeedButton)
public:
  explicit TExtTimerSpeedButton(TComponent* AOwner);
  ~TExtTimerSpeedButton() override;
  bool AutoRepeat() const { return FAutoRepeat; }
  void SetAutoRepeat(bool Value) { FAutoRepeat = Value; }
  // The keyboard focus mark of the arrow pair.
  bool FocusMark() const { return FFocusMark; }
  void SetFocusMark(bool Value);
  bool IsWinXP() const { return FIsWinXP; }
  void SetIsWinXP(bool Value);
  TArrowDirection Direction() const { return FDirection; }
  void SetDirection(TArrowDirection Value);
  bool Repeating() const { return FRepeatTimer && FRepeatTimer->Enabled(); }

protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

private:
  void TimerExpired(TObject* Sender);
  void StopRepeat();
  std::unique_ptr<TTimer> FRepeatTimer;
  // Cleared by the destructor: a click handler run from the timer may free
  // the button.
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
  bool FInTick = false;
  bool FAutoRepeat = false, FFocusMark = false, FIsWinXP = false;
  TArrowDirection FDirection = adUp;
};

// The pair of arrow buttons.
class TGrdSpinButton : public TCustomControl {
  SURVEY_CLASS(TGrdSpinButton, TCustomControl)
public:
  explicit TGrdSpinButton(TComponent* AOwner);
  TSpinDirection Direction() const { return FDirection; }
  void SetDirection(TSpinDirection Value);
  // Assigning none puts the built-in arrow back.
  TBitmap* UpGlyph() const { return FUpButton->Glyph(); }
  void SetUpGlyph(TBitmap* Value);
  TBitmap* DownGlyph() const { return FDownButton->Glyph(); }
  void SetDownGlyph(TBitmap* Value);
  Integer UpNumGlyphs() const { return FUpButton->NumGlyphs(); }
  void SetUpNumGlyphs(Integer Value) { FUpButton->SetNumGlyphs(Value); }
  Integer DownNumGlyphs() const { return FDownButton->NumGlyphs(); }
  void SetDownNumGlyphs(Integer Value) { FDownButton->SetNumGlyphs(Value); }
  TWinControl* FocusControl() const { return FFocusControl; }
  void SetFocusControl(TWinControl* Value);
  bool IsWinXP() const { return FIsWinXP; }
  void SetIsWinXP(bool Value);
  TExtTimerSpeedButton* UpButton() const { return FUpButton; }
  TExtTimerSpeedButton* DownButton() const { return FDownButton; }
  TExtTimerSpeedButton* FocusedButton() const { return FFocusedButton; }
  void SetFocusedButton(TExtTimerSpeedButton* Value);
  const TNotifyEvent& OnUpClick() const { return FOnUpClick; }
  void SetOnUpClick(TNotifyEvent Value) { FOnUpClick = std::move(Value); }
  const TNotifyEvent& OnDownClick() const { return FOnDownClick; }
  void SetOnDownClick(TNotifyEvent Value) { FOnDownClick = std::move(Value); }
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  void Dispatch(TMessage& Message) override;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void DoEnter() override;
  void DoExit() override;
  void Loaded() override;
  void Paint() override;

private:
  void ButtonClick(TObject* Sender);
  void ButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void LayoutButtons();
  TExtTimerSpeedButton* FUpButton = nullptr;
  TExtTimerSpeedButton* FDownButton = nullptr;
  TExtTimerSpeedButton* FFocusedButton = nullptr;
  TWinControl* FFocusControl = nullptr;
  TSpinDirection FDirection = spVertical;
  bool FIsWinXP = false;
  TNotifyEvent FOnUpClick, FOnDownClick;
};

class TGrdSpinEdit : public TCustomMaskEdit {
  SURVEY_CLASS(TGrdSpinEdit, TCustomMaskEdit)
public:
  explicit TGrdSpinEdit(TComponent* AOwner);

  TGrdSpinType SpinType() const { return FSpinType; }
  // Reads the value and writes it again in the new form.
  void SetSpinType(TGrdSpinType Value);
  // The text as an integer; text that is not one reads as MinValue.
  Integer Value() const;
  void SetValue(Integer Value);
  // The text as a number; text that is not one reads as MinValue.
  Double FloatValue() const;
  void SetFloatValue(Double Value);
  // Empty text or "0" reads as now; unreadable text as MinDateValue.
  TDateTime DateValue() const;
  void SetDateValue(TDateTime Value);
  // Unreadable text reads as 0.
  TDateTime TimeValue() const;
  void SetTimeValue(TDateTime Value);
  Integer MinValue() const { return FMinValue; }
  void SetMinValue(Integer Value) { FMinValue = Value; }
  Integer MaxValue() const { return FMaxValue; }
  void SetMaxValue(Integer Value) { FMaxValue = Value; }
  Double MinFloatValue() const { return FMinFloatValue; }
  void SetMinFloatValue(Double Value) { FMinFloatValue = Value; }
  Double MaxFloatValue() const { return FMaxFloatValue; }
  void SetMaxFloatValue(Double Value) { FMaxFloatValue = Value; }
  TDateTime MinDateValue() const { return FMinDateValue; }
  void SetMinDateValue(TDateTime Value) { FMinDateValue = Value; }
  TDateTime MaxDateValue() const { return FMaxDateValue; }
  void SetMaxDateValue(TDateTime Value) { FMaxDateValue = Value; }
  Integer Increment() const { return FIncrement; }
  void SetIncrement(Integer Value) { FIncrement = Value; }
  Double IncrementFloat() const { return FIncrementFloat; }
  void SetIncrementFloat(Double Value) { FIncrementFloat = Value; }
  // Digits after the decimal separator; 0: as many as the number needs.
  Integer Precision() const { return FPrecision; }
  void SetPrecision(Integer Value);
  // Without it only the arrows change the text.
  bool EditorEnabled() const { return FEditorEnabled; }
  void SetEditorEnabled(bool Value) { FEditorEnabled = Value; }
  bool ReturnIsTab() const { return FReturnIsTab; }
  void SetReturnIsTab(bool Value) { FReturnIsTab = Value; }
  TSpinDirection Direction() const { return FButton->Direction(); }
  void SetDirection(TSpinDirection Value);
  bool SpinFlat() const { return FButton->UpButton()->Flat(); }
  void SetSpinFlat(bool Value);
  bool SpinTransparent() const { return FButton->UpButton()->Transparent(); }
  void SetSpinTransparent(bool Value);
  bool IsWinXP() const { return FButton->IsWinXP(); }
  void SetIsWinXP(bool Value) { FButton->SetIsWinXP(Value); }
  TGrdSpinButton* Button() const { return FButton; }

  // Steps the value by the increment, or the date or time by the field
  // under the caret. A read-only editor only beeps.
  virtual void StepUp(TObject* Sender);
  virtual void StepDown(TObject* Sender);

  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  void Dispatch(TMessage& Message) override;
  static void Publish(TPublisher<TGrdSpinEdit>& P);

protected:
  // Filters a typed character; false refuses it. (KeyPress has already
  // turned a thousand separator typed into a float into the decimal one.)
  bool AcceptChar(char16_t Key) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char16_t& Key) override;
  void DoEnter() override;
  void DoExit() override;
  void Loaded() override;

private:
  void Step(Integer Sign);
  // Writes Text keeping the caret where it was.
  void WriteKeepingCaret(const std::string& S);
  void LayoutButton();
  Integer MinHeight();
  bool IntBounded() const { return FMinValue != FMaxValue; }
  bool FloatBounded() const { return FMinFloatValue != FMaxFloatValue; }
  bool DateBounded() const { return FMinDateValue != FMaxDateValue; }
  TGrdSpinButton* FButton = nullptr;
  TGrdSpinType FSpinType = sptNormal;
  Integer FMinValue = 0, FMaxValue = 100, FIncrement = 1, FPrecision = 0;
  Double FMinFloatValue = 0.0, FMaxFloatValue = 100.0, FIncrementFloat = 0.0;
  TDateTime FMinDateValue = 0, FMaxDateValue = 0;
  TDateTime FDateField = 0, FTimeField = 0;
  bool FEditorEnabled = true, FReturnIsTab = false;
};


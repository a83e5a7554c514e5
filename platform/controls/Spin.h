#pragma once
// A number edit with up and down buttons.
#include "platform/controls/StdCtrls.h"

class TSpinEdit : public TCustomEdit {
  SURVEY_CLASS(TSpinEdit, TCustomEdit)
public:
  explicit TSpinEdit(TComponent* AOwner);

  // The number typed; the nearest bound when the text is not a number.
  Integer Value() const;
  // Kept within MinValue..MaxValue unless both are 0.
  void SetValue(Integer Value);
  Integer MinValue() const { return FMinValue; }
  void SetMinValue(Integer Value);
  Integer MaxValue() const { return FMaxValue; }
  void SetMaxValue(Integer Value);
  Integer Increment() const { return FIncrement; }
  void SetIncrement(Integer Value) { FIncrement = Value; }
  // Without it, only the buttons and arrow keys change the value.
  bool EditorEnabled() const { return FEditorEnabled; }
  void SetEditorEnabled(bool Value) { FEditorEnabled = Value; }
  void Dispatch(TMessage& Message) override;
  static void Publish(TPublisher<TSpinEdit>& P);

protected:
  void Paint() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  bool AcceptChar(char16_t Ch) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void DoExit() override;
  void Loaded() override;

private:
  Integer CheckValue(Integer Value) const;
  void Step(Integer Delta);
  Integer ButtonWidth() const { return 15; }
  Integer FMinValue = 0, FMaxValue = 0, FIncrement = 1;
  bool FEditorEnabled = true;
  Integer FPressed = 0;
};

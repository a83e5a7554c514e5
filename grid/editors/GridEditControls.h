#pragma once
// The editor controls a grid shows over a cell for the editor kinds that do
// not edit text in the cell itself. Each is a thin subclass of a general
// control that ties it to its grid: it hands navigation keys back to the
// grid, commits and validates the edited text, puts the old text back on
// Esc, closes itself when it loses the focus and fires the grid's editor
// events. One instance of each is owned by the grid.
#include "grid/editors/GrdCombo.h"
#include "grid/editors/GrdEditBtn.h"
#include "grid/editors/GrdSpin.h"
#include "grid/editors/GrdUni.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/StdCtrls.h"

#include <string>

class TExtStringGrid;

// How a typed character fares in a numeric or float editor.
enum TEditCharVerdict { ecvAccept, ecvBeep, ecvDrop };
// The character rules of the numeric editor kinds over an edit's text and
// selection: Integer "Numeric" digits and a leading "-", "Positive" digits
// only (both beep on anything else), "Float" digits, ",", "-" and "." where
// a number can take them (others dropped silently; a misplaced "-" beeps).
// Backspace, Tab, Enter and Esc always pass.
enum TNumberCharKind { nckNumeric, nckPositive, nckFloat };
TEditCharVerdict NumberCharVerdict(TNumberCharKind Kind, char16_t Ch, const std::u16string& Text, Integer SelStart,
                                   Integer SelLength);
// A unit cell's text split after its leading number: the number is the
// leading run of digits, ",", "-" and "."; the unit all that follows, as written.
void SplitUnitText(const std::string& Text, std::string& Number, std::string& Unit);

class TGridCheckBox : public TCheckBox {
  SURVEY_CLASS(TGridCheckBox, TCheckBox)
public:
  explicit TGridCheckBox(TComponent* AOwner);
  TExtStringGrid* Grid() const { return FGrid; }

protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
  void DoExit() override;

private:
  TExtStringGrid* FGrid;
};

class TGridSpin : public TGrdSpinEdit {
  SURVEY_CLASS(TGridSpin, TGrdSpinEdit)
public:
  explicit TGridSpin(TComponent* AOwner);
  TExtStringGrid* Grid() const { return FGrid; }
  // The steps fire the grid's spin-click event of the spin type.
  void StepUp(TObject* Sender) override;
  void StepDown(TObject* Sender) override;
  void Dispatch(TMessage& Message) override;

protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char16_t& Key) override;
  void DoExit() override;

private:
  void FireSpinClick(bool Up, bool AsInteger);
  TExtStringGrid* FGrid;
};

class TGridUniEdit : public TGrdUniEdit {
  SURVEY_CLASS(TGridUniEdit, TGrdUniEdit)
public:
  explicit TGridUniEdit(TComponent* AOwner);
  TExtStringGrid* Grid() const { return FGrid; }
  void Dispatch(TMessage& Message) override;

protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char16_t& Key) override;
  void DoExit() override;

private:
  TExtStringGrid* FGrid;
};

// What both combo editors keep beside their box: completion may act on the
// next key release, the grid filled the box (cleared at every key), and the
// Enter event.
class TGridComboState {
public:
  bool AutoCompleteOn() const { return FAutoCompleteOn; }
  bool ForcedValue() const { return FForcedValue; }
  void SetForcedValue(bool Value) { FForcedValue = Value; }
  const TNotifyEvent& OnReturnKey() const { return FOnReturnKey; }
  void SetOnReturnKey(TNotifyEvent Value) { FOnReturnKey = std::move(Value); }

protected:
  // Tab and Enter typed into the box are nothing (Enter fires OnReturnKey first).
  bool SwallowReturnAndTab(TObject* Sender, char16_t& Key);
  bool FAutoCompleteOn = true, FForcedValue = false;
  TNotifyEvent FOnReturnKey;
};

class TGridCombo : public TGRDComboBox, public TGridComboState {
  SURVEY_CLASS(TGridCombo, TGRDComboBox)
public:
  explicit TGridCombo(TComponent* AOwner);
  TExtStringGrid* Grid() const { return FGrid; }
  void Dispatch(TMessage& Message) override;

protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  void KeyPress(char16_t& Key) override;
  void DoEnter() override;
  void DoExit() override;

private:
  TExtStringGrid* FGrid;
};

class TGridUniCombo : public TGRDUniComboBox, public TGridComboState {
  SURVEY_CLASS(TGridUniCombo, TGRDUniComboBox)
public:
  explicit TGridUniCombo(TComponent* AOwner);
  TExtStringGrid* Grid() const { return FGrid; }
  void Dispatch(TMessage& Message) override;

protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  void KeyPress(char16_t& Key) override;
  void DoEnter() override;
  void DoExit() override;

private:
  TExtStringGrid* FGrid;
};

class TGridDatePicker : public TDateTimePicker {
  SURVEY_CLASS(TGridDatePicker, TDateTimePicker)
public:
  explicit TGridDatePicker(TComponent* AOwner);
  TExtStringGrid* Grid() const { return FGrid; }
  // Between the calendar's drop-down and close-up notices.
  bool CalendarOpen() const { return FCalendarOpen; }
  void Dispatch(TMessage& Message) override;

protected:
  // The picker's sunken border is painted over in the window colour: the
  // cell's own lines frame it.
  void Paint() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void DoExit() override;

private:
  TExtStringGrid* FGrid;
  bool FCalendarOpen = false;
};

class TGridEditBtn : public TGrdEditBtn {
  SURVEY_CLASS(TGridEditBtn, TGrdEditBtn)
public:
  explicit TGridEditBtn(TComponent* AOwner);
  TExtStringGrid* Grid() const { return FGrid; }
  // The text goes through the grid's ellipsis event, then is all selected.
  void ButtonClick(TObject* Sender) override;
  void Dispatch(TMessage& Message) override;

protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char16_t& Key) override;
  void DoExit() override;

private:
  TExtStringGrid* FGrid;
};

class TGridUnitEditBtn : public TGrdUnitEditBtn {
  SURVEY_CLASS(TGridUnitEditBtn, TGrdUnitEditBtn)
public:
  explicit TGridUnitEditBtn(TComponent* AOwner);
  TExtStringGrid* Grid() const { return FGrid; }
  // The number and unit as the cell holds them.
  std::string CellValue() const { return Text() + UnitID(); }
  void LoadCellValue(const std::string& Value);
  void Dispatch(TMessage& Message) override;

protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char16_t& Key) override;
  void DoExit() override;

private:
  TExtStringGrid* FGrid;
};

class TGridButton : public TButton {
  SURVEY_CLASS(TGridButton, TButton)
public:
  explicit TGridButton(TComponent* AOwner);
  TExtStringGrid* Grid() const { return FGrid; }

protected:
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  void DoExit() override;

private:
  // Hidden and disabled, the grid takes the focus back.
  void LeaveToGrid();
  TExtStringGrid* FGrid;
};

#pragma once
// The small editors the grid places over a cell for the moment: the edit
// over a fixed cell, and the edit and combo of an inline control of
// mark-up text. Each hands its text back when the user finishes it (Enter or
// the focus leaving); Escape closes it without a change.
#include "platform/controls/StdCtrls.h"

#include <functional>

class TExtStringGrid;

// The edit over a fixed cell: Col and Row name the cell it writes.
class TGridTransEdit : public TEdit {
  SURVEY_CLASS(TGridTransEdit, TEdit)
public:
  explicit TGridTransEdit(TComponent* AOwner);
  TExtStringGrid* Grid() const { return FGrid; }
  void SetGrid(TExtStringGrid* Value) { FGrid = Value; }
  Integer Col() const { return FCol; }
  void SetCol(Integer Value) { FCol = Value; }
  Integer Row() const { return FRow; }
  void SetRow(Integer Value) { FRow = Value; }
  // Writes the text into the cell and hides the edit; Cancel only hides it.
  void Finish(bool Cancel);
  static void Publish(TPublisher<TGridTransEdit>& P);

protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char16_t& Key) override;
  void DoExit() override;

private:
  TExtStringGrid* FGrid = nullptr;
  Integer FCol = -1, FRow = -1;
  bool FFinishing = false;
};

// What an inline control editor calls when the user is done with it.
using TCellControlDone = std::function<void()>;

// The edit of an inline EDIT control of mark-up text.
class TControlEdit : public TEdit {
  SURVEY_CLASS(TControlEdit, TEdit)
public:
  explicit TControlEdit(TComponent* AOwner);
  void SetOnDone(TCellControlDone Value) { FOnDone = std::move(Value); }
  // Runs the done handler once and hides the edit.
  void Done();

protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char16_t& Key) override;
  void DoExit() override;

private:
  TCellControlDone FOnDone;
  bool FDone = false;
};

// The combo of an inline COMBO control of mark-up text.
class TControlCombo : public TComboBox {
  SURVEY_CLASS(TControlCombo, TComboBox)
public:
  explicit TControlCombo(TComponent* AOwner);
  void SetOnDone(TCellControlDone Value) { FOnDone = std::move(Value); }
  void Done();

protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
  void DoExit() override;

private:
  TCellControlDone FOnDone;
  bool FDone = false;
};

void RegisterGridTransEditClasses();

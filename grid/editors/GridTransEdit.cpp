/*
 * Implements three pop-up editors that start hidden and hand their text over when the user is
 * done. Enter and loss of focus lead to one closing routine per class, and there the visibility
 * test and a busy flag stop a second run while the first is still hiding the control or moving the
 * focus. The cell edit writes straight into its grid, while the other two call a stored handler
 * and hide afterwards, so the handler still finds them visible.
 */
#include "grid/editors/GridTransEdit.h"

#include "grid/control/ExtStringGrid.h"

namespace {
// Enter and Escape end the editor in KeyDown; their characters go nowhere.
bool EndKeyCharacter(char16_t& Key) {
  if (Key != u'\r' && Key != 27) return false;
  Key = 0;
  return true;
}
}  // namespace

// ---------------------------------------------------------------- TGridTransEdit

TGridTransEdit::TGridTransEdit(TComponent* AOwner) : TEdit(AOwner) { SetVisible(false); }

void TGridTransEdit::Finish(bool Cancel) {
  if (FFinishing || !Visible()) return;
  // Hiding the edit or focusing the grid can bring DoExit and with it Finish(false), which after a
  // cancel would write the text; the flag stays set until both steps are over.
  FFinishing = true;
  // SetCol and SetRow take any value, so the cell is tested against the grid's present size; the
  // initial -1, -1 writes nothing.
  if (!Cancel && FGrid && FCol >= 0 && FRow >= 0 && FCol < FGrid->ColCount() && FRow < FGrid->RowCount())
    FGrid->WriteCellText(FCol, FRow, Text());
  SetVisible(false);
  if (FGrid && FGrid->CanFocus()) FGrid->SetFocus();
  FFinishing = false;
}

void TGridTransEdit::KeyDown(Word& Key, TShiftState Shift) {
  if (Key == VK_RETURN || Key == VK_ESCAPE) {
    Finish(Key == VK_ESCAPE);
    Key = 0;
    return;
  }
  TEdit::KeyDown(Key, Shift);
}

void TGridTransEdit::KeyPress(char16_t& Key) {
  if (!EndKeyCharacter(Key)) TEdit::KeyPress(Key);
}

void TGridTransEdit::DoExit() {
  TEdit::DoExit();
  Finish(false);
}

void TGridTransEdit::Publish(TPublisher<TGridTransEdit>& P) {
  P.Property("Col", &TGridTransEdit::Col, &TGridTransEdit::SetCol);
  P.Property("Row", &TGridTransEdit::Row, &TGridTransEdit::SetRow);
}

// ---------------------------------------------------------------- TControlEdit

TControlEdit::TControlEdit(TComponent* AOwner) : TEdit(AOwner) { SetVisible(false); }

void TControlEdit::Done() {
  if (FDone || !Visible()) return;
  FDone = true;
  if (FOnDone) FOnDone();
  SetVisible(false);
  FDone = false;
}

void TControlEdit::KeyDown(Word& Key, TShiftState Shift) {
  if (Key == VK_RETURN) {
    Done();
    Key = 0;
    return;
  }
  if (Key == VK_ESCAPE) {
    SetVisible(false);
    Key = 0;
    return;
  }
  TEdit::KeyDown(Key, Shift);
}

void TControlEdit::KeyPress(char16_t& Key) {
  if (!EndKeyCharacter(Key)) TEdit::KeyPress(Key);
}

void TControlEdit::DoExit() {
  TEdit::DoExit();
  Done();
}

// ---------------------------------------------------------------- TControlCombo

TControlCombo::TControlCombo(TComponent* AOwner) : TComboBox(AOwner) { SetVisible(false); }

void TControlCombo::Done() {
  if (FDone || !Visible()) return;
  FDone = true;
  if (FOnDone) FOnDone();
  SetVisible(false);
  FDone = false;
}

void TControlCombo::KeyDown(Word& Key, TShiftState Shift) {
  // While the list is dropped down, Enter goes on to the combo's own handling.
  if (Key == VK_RETURN && !DroppedDown()) {
    Done();
    Key = 0;
    return;
  }
  TComboBox::KeyDown(Key, Shift);
}

void TControlCombo::DoExit() {
  TComboBox::DoExit();
  Done();
}

void RegisterGridTransEditClasses() {
  RegisterClasses({TGridTransEdit::StaticClass(), TControlEdit::StaticClass(), TControlCombo::StaticClass()});
}

// The end of an open cell control and the showing of the text editor, as
// the mouse, key and focus handling need them.
#include "grid/control/ExtGrid.h"

void TExtStringGrid::EndCellControl() {
  if (!FSpecialEditorActive) return;
  HideEditor();
  FSpecialEditorActive = false;
  CanSelectCellAt(Col(), Row());
}

void TExtStringGrid::ShowTextEditor() {
  if (Col() < ColCount() && Row() < RowCount() && CellHasCheckControl(CurrentRealCol(), Row())) return;
  ShowEditor();
}

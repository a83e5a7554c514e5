// The showing of the text editor, as the mouse, key and focus handling need
// it (the end of a cell control is with the editing, ExtGridEdit.cpp).
#include "grid/control/ExtGrid.h"

void TExtStringGrid::ShowTextEditor() {
  if (Col() < ColCount() && Row() < RowCount() && CellHasCheckControl(CurrentRealCol(), Row())) return;
  ShowEditor();
}

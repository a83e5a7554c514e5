// A stand-in for ending an editor control until the grid's editor controls
// join this branch: it closes the in-place editor keeping what was typed.
#include "grid/control/ExtGrid.h"

void TExtStringGrid::EndCellControl() {
  if (EditorMode()) HideEditor();
}

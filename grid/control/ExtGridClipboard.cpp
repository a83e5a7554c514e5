// The clipboard of the grid control: ranges copied and cut as TAB and
// line-end text, pasted back with growth and smart fills.
#include "grid/control/ExtGrid.h"

void TExtStringGrid::StorePastedCell(Integer ACol, Integer ARow, const std::string& Value) {
  const TPoint B = BaseCellOf(ACol, ARow);
  SetCells(B.X, B.Y, Value);
}

#pragma once
// Sizing the grid's columns and rows to their content: the limits a sized
// column or row keeps (0: no limit). The grid's sizing-to-content topic file
// works on them; the rest of the grid asks the grid.
#include "platform/rtl/Types.h"

class TExtGridAutoSize {
  friend class TExtStringGrid;
  Integer FMinColWidth = 0, FMaxColWidth = 0;
  Integer FMinRowHeight = 0, FMaxRowHeight = 0;
};

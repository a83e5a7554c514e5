#pragma once
// Where the grid's cursor goes: the cells marked with Ctrl-clicks, the
// incremental search's typed text, and the lock that keeps OnCellChanging
// quiet while the grid moves the cursor itself. The grid's navigation topic
// file works on it; the rest of the grid asks the grid.
#include "platform/controls/Grids.h"

#include <string>
#include <vector>

class TExtGridNavigate {
  friend class TExtStringGrid;
  // Cells marked with Ctrl-clicks (display column, real row).
  std::vector<TGridCoord> FDisjunctCells;
  bool FNavigationLock = false;
  std::string FSearchText;
};

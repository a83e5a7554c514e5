#pragma once
// What the grid's wheel and scrolling carry from one message to the next: the
// wheel's turn not yet a whole notch, and the top-left scrolling cell the last
// scroll left, from which controls placed in cells are moved along. The
// grid's window-message topic file works on it.
#include "platform/controls/Controls.h"
#include "platform/controls/Grids.h"

class TExtGridWheel {
  friend class TExtStringGrid;
  TWheelAccumulator FTurn;
  // {-1, -1} until the first scroll.
  TGridCoord FLastTopLeft{-1, -1};
};

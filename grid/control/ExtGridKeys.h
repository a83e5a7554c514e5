#pragma once
// What the grid's keys leave for the next one: the selection the outline of
// the selection rectangle was last drawn around (the mouse's range selection
// moves it too), and whether editing was switched off at a cell that may not
// be edited, to come back at the next cell that may. The grid's keys topic
// file keeps it; the rest of the grid asks the grid.
#include "platform/controls/Grids.h"

class TExtGridKeys {
  friend class TExtStringGrid;
  TGridRect FLastSelectionRect{-1, -1, -1, -1};
  bool FEditToggled = false;
};

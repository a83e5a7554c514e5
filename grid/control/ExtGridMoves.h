#pragma once
// Column and row moves by the header: the arrows that mark where the moved
// column or row would go, the floating button that carries its caption, a
// row move refused onto the footer's row, whether the layout moved since the
// last release, and the client width the columns last scaled from. The
// grid's moves topic file keeps it; the rest of the grid asks the grid.
#include "platform/rtl/Types.h"

class TArrowWindow;
class TPopupButton;

class TExtGridMoves {
  friend class TExtStringGrid;
  // Created with the grid outside design time, owned by the grid.
  TArrowWindow* FArrows[4] = {};
  TPopupButton* FPopupButton = nullptr;
  bool FMoveRefused = false;
  bool FLayoutMoved = false;
  Integer FPrevClientWidth = 0;
};

#pragma once
// The data grid under the mouse: what a press, a move and a release leave
// for the next one (the button held, the deferred selection, marks, header
// sorting and sizing, links and inline controls of mark-up text, check
// boxes and radio groups, the selection resizer, the cursor the grid shows).
// The grid's mouse topic files work on it; the rest of the grid asks the grid.
#include "platform/controls/Controls.h"
#include "platform/controls/Grids.h"

#include <string>

class TControlCombo;
class TControlEdit;
class TGridTransEdit;

class TExtGridMouse {
  friend class TExtStringGrid;
  bool FLeftButtonDown = false, FCursorSetByGrid = false, FDeferredSelect = false, FUnmarkOnRelease = false;
  bool FPlainSelectDrag = false, FPressedFixedCell = false, FHtmlControlActive = false, FSelectionResizing = false;
  bool FFixedColSizing = false, FFixedColSizeZone = false, FDblClickSized = false, FSizedAll = false;
  bool FResizerPasteAllowed = false;
  Integer FCellCursorKind = 0, FMoveStartIndex = -1, FSelectAnchorIndex = -1, FFixedColSizeCol = -1;
  Integer FSortDuration = 0, FPressRow = -1, FFixedColSizeLineX = 0;
  TPoint FMouseDownPoint{0, 0}, FCellClickOffset{0, 0}, FHtmlControlCell{-1, -1};
  TGridCoord FPressedButtonCell{-1, -1};
  TRect FPressedFixedRect{0, 0, 0, 0};
  std::string FHtmlControlID, FHtmlControlType;
  TGridRect FOrigSelection{0, 0, 0, 0};
  // The selection resizer fills from this copy, never through the clipboard.
  std::string FResizerCopy;
  TGridTransEdit* FEditTrans = nullptr;
  TControlEdit* FControlEdit = nullptr;
  TControlCombo* FControlCombo = nullptr;
  // The mouse moving over the grid: the grid's own cursor, the editing a
  // range drag took away, the sizing hint, the anchor under the mouse.
  TCursor FGridCursor = crDefault;
  bool FEditingDroppedForDrag = false, FLinkCursorShown = false, FSizingHintShown = false;
  std::string FEnteredAnchor;
};

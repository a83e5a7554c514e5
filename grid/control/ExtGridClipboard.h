#pragma once
// The clipboard of the data grid: ranges copied and cut as TAB and line-end
// text, rich text and the grid's own cell block, pasted back with growth and
// smart fills, and where the last copy came from.
#include "platform/controls/Grids.h"
#include "platform/rtl/Types.h"

#include <string>

class TExtStringGrid;
class TStream;

class TExtGridClipboard {
public:
  explicit TExtGridClipboard(TExtStringGrid& Grid) : FGrid(Grid) {}

  void CopySelectedCells();
  void CutSelection();
  void PasteIntoSelection();
  void PasteTextIntoSelection(const std::string& Text);
  Integer PasteAtCell(Integer ACol, Integer ARow);
  Integer PasteTextAtCell(Integer ACol, Integer ARow, const std::string& Text);
  void CopyRange(TGridRect Range, bool Disjunct);
  // The text a copy of the range puts on the clipboard.
  std::string TextOfRange(TGridRect Range, bool Disjunct);
  // Columns (X) and rows (Y) of a clipboard text.
  static TPoint MeasureText(const std::string& Text);
  // The grid's own cell records of a range, and their paste with the
  // range's top-left at Origin (the range's size back; EExtGridError for a
  // damaged block, which changes nothing).
  void SaveCells(TGridRect Range, TStream* Stream);
  TPoint LoadCells(TPoint Origin, TStream* Stream, Int64* SourceId);
  // Tells this grid's blocks from those of other grids, also of other programs.
  Int64 BlockId() const;
  TPoint CopyOrigin() const { return FCopyOrigin; }
  bool LastWasCopy() const { return FLastWasCopy; }

private:
  // After Pasted cells went to the selection's top-left: one value repeats
  // over the selection, a series of two or more continues along it.
  void SmartFillSelection(TGridRect S, const std::string& Text, Integer Pasted);
  TExtStringGrid& FGrid;
  TPoint FCopyOrigin{-1, -1};
  bool FLastWasCopy = true;
};

#pragma once
// The cell painter of the data grid: every cell through its layers in a
// fixed order (background look, row indicator, drop-down button, text,
// borders, 3-D edges, tree lines, graphic, the drawing events, focus
// rectangle), the check boxes, radio groups and sort marks it draws, and
// what it keeps over one paint pass.
#include "grid/base/BaseGrid.h"
#include "grid/control/ExtGridOptions.h"
#include "grid/control/ExtGridTypes.h"
#include "grid/html/GrdHTMLE.h"

#include <string>

class TExtStringGrid;

class TExtGridPainter {
public:
  explicit TExtGridPainter(TExtStringGrid& Grid) : FGrid(Grid) {}

  TColor SelectionFrameColor() const { return FSelectionFrameColor; }
  void SetSelectionFrameColor(TColor Value) { FSelectionFrameColor = Value; }
  // The corner mark of comment cells; clNone shows none.
  TColor CommentColor() const { return FCommentColor; }
  void SetCommentColor(TColor Value) { FCommentColor = Value; }

  // A paint pass of the grid: whether tree lines show is decided once in it.
  void BeginPass();
  void EndPass() { FPainting = false; }
  bool TreeLinesShown();
  Integer RowIndent(Integer ARow);

  void DrawCellContent(TCanvas* C, Integer ACol, Integer ARow, TRect ARect, TGridDrawState AState);
  void DrawCheckBox(TCanvas* C, const TRect& R, bool Checked, bool Enabled, TGridControlStyle Style);
  void DrawRadioGroup(TCanvas* C, const TRect& R, TGridDrawState State, Integer Count, Integer Selected,
                      bool Horizontal, bool Disabled, const std::string& CellText, const TStrings* Items);
  void DrawSortIndicator(TCanvas* C, Integer ACol, Integer X, Integer Y);
  void PaintRTFCell(Integer ACol, Integer ARow, TCanvas* C, const TRect& R);
  void DrawFixedBackground(TCanvas* C, const TRect& R);
  void DrawTiledBackground(TCanvas* C, const TRect& R);

private:
  // What the painter keeps for its layers while it paints one cell.
  struct TCellPaint {
    TCanvas* C = nullptr;
    Integer Col = 0, RealCol = 0, Row = 0, SelRow = 0;
    TRect R;
    TGridDrawState State;
    TAlignment HAlign = taLeftJustify;
    TVAlignment VAlign = vtaTop;
    // The cell's graphic and the room the painter gives it.
    TCellGraphic* Graphic = nullptr;
    Integer GW = 0, GH = 0;
    bool TextToo = true;
    TCellHAlign GHAlign = haLeft;
    TCellVAlign GVAlign = vaTop;
    bool FixedLook = false;
    // The text as drawn: its width + 2 (0 when none was drawn) and line height.
    Integer TextWidth = 0, TextHeight = 0;
    std::string Text;
    THtmlRenderResult Html;
  };
  void DrawCellText(TCellPaint& P);
  void DrawCellGraphic(TCellPaint& P);
  void DrawCellBorders(TCanvas* C, Integer ACol, Integer ARow, TRect R);
  // The header of the sort column, or of a column in the sort list, in the sort row.
  bool SortMarkShown(Integer ACol, Integer ARow);

  TExtStringGrid& FGrid;
  TColor FSelectionFrameColor = clBlack, FCommentColor = clRed;
  // Whether rows on screen hold nodes, worked out once per paint pass.
  Integer FTreePass = -1, FTreeTop = -1;
  bool FTreeShown = false, FPainting = false;
};

// Hints for cells: comments, texts that do not fit, anchors, shown in the
// grid's own mark-up hint window.
#include "grid/control/ExtGrid.h"

#include "grid/control/ExtGridPaint.h"
#include "grid/html/GrdHTMLE.h"
#include "grid/support/HTMLHintWindow.h"
#include "grid/text/VovAdor.h"

void TExtStringGrid::HintForCell(std::string& HintText, THintInfo& HintInfo) {
  HintInfo.HintColor = FHintColor;
  const TGridCoord Cell = MouseCoord(HintInfo.CursorPos.X, HintInfo.CursorPos.Y);
  FHintCell = {Cell.X, Cell.Y};
  if (Cell.X < 0 || Cell.Y < 0) return;
  const Integer ACol = Cell.X, ARow = Cell.Y;
  TRect R = CellRect(ACol, ARow);
  if (R.Width() <= 0) R = UnclippedCellRect(ACol, ARow);
  // Below the cell's bottom-left corner unless a case below says otherwise.
  TPoint Place{R.Left, R.Bottom + 6};
  const std::string Text = Cells(ACol, ARow);
  if (FAnchorHint && FEnableHTML && Text.find('<') != std::string::npos) {
    THtmlRenderOptions O = CellHtmlOptions(this, FURLColor);
    O.HitTestOnly = true;
    O.X = HintInfo.CursorPos.X;
    O.Y = HintInfo.CursorPos.Y;
    THtmlRenderResult Hit;
    TBitmap Measure;
    Measure.Canvas()->Font()->Assign(TControl::Font());
    const TPoint M = CellMargin();
    if (RenderHtmlCell(Measure.Canvas(), Text, {R.Left + M.X, R.Top + M.Y, R.Right - M.X, R.Bottom - M.Y}, O, Hit) &&
        !Hit.AnchorVal.empty()) {
      std::string Anchor = Hit.AnchorVal;
      if (FOnAnchorHint) FOnAnchorHint(this, ARow, ACol, Anchor);
      HintText = Anchor;
    }
  }
  // A comment is what the cell has to say: the cell's own text does not
  // replace it.
  std::string Comment;
  const bool Commented = CellCommentOf(ACol, ARow, Comment);
  if (Commented) {
    HintText = Comment;
    Place = {R.Right, R.Top};
  }
  const bool Normal = ACol >= TBaseGrid::FixedCols() && ACol < ColCount() - FFixedRightCols &&
                      ARow >= TBaseGrid::FixedRows() && ARow < RowCount() - FFixedFooters;
  auto CellHint = [&] {
    std::string S = ReadCellText(ACol, ARow);
    if (!FHTMLHint && CellTextKind(S, FEnableHTML) == 1) S = HtmlToPlainText(S);
    HintText = S;
    Place = {R.Left, R.Top};
  };
  if (!Commented && FHintShowCells && Normal) {
    CellHint();
  } else if (!Commented && FHintShowLargeText && !Text.empty()) {
    TPoint Size;
    CellTextExtent(ACol, ARow, false, Size);
    if (Size.X > ColWidths(ACol)) CellHint();
  }
  GetCellHint(ACol, ARow, HintText);
  HintInfo.HintStr = HintText;
  HintInfo.HintPos = ClientToScreen(Place);
  // Moving to another cell ends the hint.
  HintInfo.CursorRect = R;
}

void TExtStringGrid::HideCellHint() {
  if (FHTMLHintWindow && FHTMLHintWindow->Visible()) FHTMLHintWindow->ReleaseHandle();
}

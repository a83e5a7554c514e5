// Hints for cells: comments, texts that do not fit, anchors, shown in the
// grid's own mark-up hint window.
#include "grid/control/ExtGridHints.h"

#include "grid/control/ExtStringGrid.h"
#include "grid/control/ExtGridPaint.h"
#include "grid/html/GrdHTMLE.h"
#include "grid/support/HTMLHintWindow.h"
#include "grid/text/VovAdor.h"
#include "platform/controls/Forms.h"

// Works out what the hint of the cell under the mouse says and where it stands, and runs the
// window that shows it. Sources are tried in turn and later ones replace earlier ones: an anchor,
// then a comment, or without one the cell's own text, and last the grid's GetCellHint. The cell is
// remembered in FHintCell, which the two "away from" methods compare with the mouse's cell to end
// the hint. The grid's methods at the end forward to this object.
void TExtGridHints::HintForCell(std::string& HintText, THintInfo& HintInfo) {
  HintInfo.HintColor = FGrid.HintColor();
  const TGridCoord Cell = FGrid.MouseCoord(HintInfo.CursorPos.X, HintInfo.CursorPos.Y);
  // Stored before the test below, so a position outside the cells replaces the former cell with a
  // negative one.
  FHintCell = {Cell.X, Cell.Y};
  if (Cell.X < 0 || Cell.Y < 0) return;
  const Integer ACol = Cell.X, ARow = Cell.Y;
  TRect R = FGrid.CellRect(ACol, ARow);
  // A cell with no visible width still needs a rectangle to place the hint and to bound the
  // cursor.
  if (R.Width() <= 0) R = FGrid.UnclippedCellRect(ACol, ARow);
  // Below the cell's bottom-left corner unless a case below says otherwise.
  TPoint Place{R.Left, R.Bottom + 6};
  const std::string Text = FGrid.Cells(ACol, ARow);
  // The search for "<" spares plain text the cost of a mark-up layout.
  if (FGrid.AnchorHint() && FGrid.EnableHTML() && Text.find('<') != std::string::npos) {
    THtmlRenderOptions O = CellHtmlOptions(&FGrid, FGrid.URLColor());
    O.HitTestOnly = true;
    O.X = HintInfo.CursorPos.X;
    O.Y = HintInfo.CursorPos.Y;
    THtmlRenderResult Hit;
    // The layout runs on a bitmap's canvas with the grid's font, leaving the grid's own canvas
    // alone. It must use the cell's margins, or the anchor found would not be the one under the
    // mouse.
    TBitmap Measure;
    Measure.Canvas()->Font()->Assign(FGrid.TControl::Font());
    const TPoint M = FGrid.CellMargin();
    if (RenderHtmlCell(Measure.Canvas(), Text, {R.Left + M.X, R.Top + M.Y, R.Right - M.X, R.Bottom - M.Y}, O, Hit) &&
        !Hit.AnchorVal.empty()) {
      std::string Anchor = Hit.AnchorVal;
      // The handler takes the row before the column, unlike most calls here.
      if (FGrid.OnAnchorHint()) FGrid.OnAnchorHint()(&FGrid, ARow, ACol, Anchor);
      HintText = Anchor;
    }
  }
  // A comment is what the cell has to say: the cell's own text does not
  // replace it.
  std::string Comment;
  const bool Commented = FGrid.CellCommentOf(ACol, ARow, Comment);
  if (Commented) {
    HintText = Comment;
    Place = {R.Right, R.Top};
  }
  // Only cells outside the fixed columns and rows, the fixed right columns and the footers count
  // as normal.
  const bool Normal = ACol >= FGrid.TBaseGrid::FixedCols() && ACol < FGrid.ColCount() - FGrid.FixedRightCols() &&
                      ARow >= FGrid.TBaseGrid::FixedRows() && ARow < FGrid.RowCount() - FGrid.FixedFooters();
  auto CellHint = [&] {
    std::string S = FGrid.ReadCellText(ACol, ARow);
    // When the hint is not to show mark-up, a mark-up text is reduced to its plain words.
    if (!FGrid.HTMLHint() && CellTextKind(S, FGrid.EnableHTML()) == 1) S = HtmlToPlainText(S);
    HintText = S;
    Place = {R.Left, R.Top};
  };
  if (!Commented && FGrid.HintShowCells() && Normal) {
    CellHint();
  } else if (!Commented && FGrid.HintShowLargeText() && !Text.empty()) {
    TPoint Size;
    FGrid.CellTextExtent(ACol, ARow, false, Size);
    // Only the width is compared: a text 80 wide in a column of 64 brings the hint up.
    if (Size.X > FGrid.ColWidths(ACol)) CellHint();
  }
  // Called last, with the text found so far, before that text is handed to HintInfo.
  FGrid.GetCellHint(ACol, ARow, HintText);
  HintInfo.HintStr = HintText;
  HintInfo.HintPos = FGrid.ClientToScreen(Place);
  // Moving to another cell ends the hint.
  HintInfo.CursorRect = R;
}

void TExtGridHints::HideCellHint() {
  if (FWindow && FWindow->Visible()) FWindow->ReleaseHandle();
}

void TExtGridHints::ReleaseWindow() {
  if (FWindow) FWindow->ReleaseHandle();
}

void TExtGridHints::ShowCellHint(const THintInfo& Info, const std::string& Text) {
  if (!FWindow) FWindow = new THTMLHintWindow(&FGrid);
  FWindow->SetColor(Info.HintColor);
  // Without a width limit in Info the text wraps at 300.
  TRect R = FWindow->CalcHintRect(Info.HintMaxWidth > 0 ? Info.HintMaxWidth : 300, Text, nullptr);
  FWindow->ActivateHint(Bounds(Info.HintPos.X, Info.HintPos.Y, R.Width(), R.Height()), Text);
}

void TExtGridHints::ShowAt(TPoint ScreenPoint, Integer MaxWidth, const std::string& Text) {
  if (!FWindow) FWindow = new THTMLHintWindow(&FGrid);
  FWindow->SetColor(FGrid.HintColor());
  const TRect Size = FWindow->CalcHintRect(MaxWidth, Text);
  const TPoint P = ScreenPoint;
  // CalcHintRect is used for its size only, which is moved to the screen point.
  FWindow->ActivateHint({P.X, P.Y, P.X + Size.Right - Size.Left, P.Y + Size.Bottom - Size.Top}, Text);
}

void TExtGridHints::EndHintAwayFrom(TGridCoord Cell) {
  if (!FWindow || !FWindow->Visible()) return;
  if (Cell.X != FHintCell.X || Cell.Y != FHintCell.Y) {
    HideCellHint();
    // The application runs its own hint state, so hiding the window alone would leave that hint
    // pending.
    if (Application) Application->CancelHint();
  }
}

void TExtGridHints::ForgetHintCellAwayFrom(TGridCoord Cell) {
  // A negative column means no cell is remembered, so there is nothing to end.
  if (FHintCell.X < 0) return;
  if (!(Cell == TGridCoord{FHintCell.X, FHintCell.Y})) {
    HideCellHint();
    FHintCell = {-1, -1};
  }
}

// ---------------------------------------------------------------- the grid forwards

void TExtStringGrid::HintForCell(std::string& HintText, THintInfo& HintInfo) { FHints->HintForCell(HintText, HintInfo); }
void TExtStringGrid::HideCellHint() { FHints->HideCellHint(); }
// Unlike its neighbours this one can be called while FHints is not there, and then gives null.
THTMLHintWindow* TExtStringGrid::HTMLHintWindow() const { return FHints ? FHints->Window() : nullptr; }
TPoint TExtStringGrid::HintCell() const { return FHints->HintCell(); }
void TExtStringGrid::ShowCellHint(const THintInfo& Info, const std::string& Text) { FHints->ShowCellHint(Info, Text); }
void TExtStringGrid::ShowHintAt(TPoint ScreenPoint, Integer MaxWidth, const std::string& Text) {
  FHints->ShowAt(ScreenPoint, MaxWidth, Text);
}
void TExtStringGrid::ReleaseHintWindow() { FHints->ReleaseWindow(); }
void TExtStringGrid::EndHintAwayFrom(TGridCoord Cell) { FHints->EndHintAwayFrom(Cell); }
void TExtStringGrid::ForgetHintCellAwayFrom(TGridCoord Cell) { FHints->ForgetHintCellAwayFrom(Cell); }

// The base painter on the screen: merged blocks under the fixed rows, cell
// gradients, grid lines, a hidden last row.
#include "tests/grid/GridTestSupport.h"

#include "grid/editors/GridInplaceEdit.h"
#include "tests/support/InkBounds.h"

#include <cstdlib>
#include <string>

namespace {

// Counts how often each cell's content is painted.
class TCountingGrid : public TExtStringGrid {
  SURVEY_CLASS(TCountingGrid, TExtStringGrid)
public:
  using TExtStringGrid::TExtStringGrid;
  Integer BlockPaints = 0;
  TPoint Watched{-1, -1};

protected:
  void DrawCellContent(TCanvas* C, Integer ACol, Integer ARow, TRect R, TGridDrawState S) override {
    if (ACol == Watched.X && ARow == Watched.Y) ++BlockPaints;
    TExtStringGrid::DrawCellContent(C, ACol, ARow, R, S);
  }
};

bool PaintNear(COLORREF A, COLORREF B, Integer Tol = 24) {
  for (Integer Shift : {0, 8, 16})
    if (std::abs(Integer((A >> Shift) & 0xFF) - Integer((B >> Shift) & 0xFF)) > Tol) return false;
  return true;
}

using Painting = GridTest;

TEST_F(Painting, AMergedBlockPaintsOncePerPassAndNeverOverTheFixedRow) {
  // Scrolled so that the base is out of view, or with the base in view.
  for (Integer Top : {4, 1}) {
    SCOPED_TRACE("top row " + std::to_string(Top));
    TForm* Fm = NewForm(100, 100, 400, 300);
    auto* G = new TCountingGrid(Fm);
    G->SetParent(Fm);
    G->SetBorderStyle(bsNone);
    G->SetScrollBars(ssNone);
    G->SetBounds(0, 0, 330, 120);
    G->SetColCount(4);
    G->SetRowCount(30);
    G->MergeCellRange(1, 2, 1, 4);  // rows 2..5 of column 1
    G->EnsureCellProps(1, 2)->SetBrushColor(clRed);
    G->Watched = {1, 2};
    G->SetTopRow(Top);
    Fm->Show();
    Application->ProcessMessages();
    // The very first paint already shows the block, once.
    EXPECT_EQ(G->BlockPaints, 1);
    auto Img = CaptureControlImage(G);
    const TRect Header = G->CellRect(1, 0), Row4 = G->CellRect(1, 4);
    const Integer X = (Header.Left + Header.Right) / 2;
    EXPECT_NE(PixelAt(Img, X, Header.Top + 5), RGB(255, 0, 0));
    EXPECT_NE(PixelAt(Img, X, Header.Bottom - 2), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(Img, X, Row4.Top + 3), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(Img, X, G->CellRect(1, 5).Top + 5), RGB(255, 0, 0));
    G->BlockPaints = 0;
    Shot(G);
    EXPECT_EQ(G->BlockPaints, 1);
  }
}

// The dark pixels of a cell (its text and graphics) in the grid's picture.
TRect InkIn(const std::shared_ptr<TDibImage>& Img, const TRect& R) {
  TRect Ink = InkBounds(R.Width(), R.Height(), [&](Integer X, Integer Y) {
    const COLORREF C = PixelAt(Img, R.Left + X, R.Top + Y);
    return (C & 0xFF) + ((C >> 8) & 0xFF) + ((C >> 16) & 0xFF) < 3 * 128;
  });
  return {Ink.Left + R.Left, Ink.Top + R.Top, Ink.Right + R.Left, Ink.Bottom + R.Top};
}

TEST_F(Painting, RightToLeftMirrorsTheColumnsTheAlignmentAndTheGraphics) {
  TExtStringGrid* G = NewGrid(4, 4);
  G->SetOptions(G->Options() + TGridOptions{goEditing});
  G->SetRawCellText(1, 1, "ab");  // left-aligned
  G->SetRawCellText(2, 1, "cd");
  G->EnsureCellProps(2, 1)->SetAlignment(taRightJustify);
  G->PlaceCellCheckBox(3, 1, true, false);  // before the (empty) text
  for (const TBiDiMode Mode : {bdLeftToRight, bdRightToLeft, bdLeftToRight}) {
    SCOPED_TRACE(Integer(Mode));
    G->SetBiDiMode(Mode);
    const bool Rtl = Mode == bdRightToLeft;
    const Integer W = G->ClientWidth();
    // Column 0 stands at the right edge, column 1 left of it.
    const TRect Fixed = G->CellRect(0, 1), C1 = G->CellRect(1, 1), C2 = G->CellRect(2, 1), C3 = G->CellRect(3, 1);
    EXPECT_EQ(Rtl ? Fixed.Right : Fixed.Left, Rtl ? W : 0);
    EXPECT_TRUE(Rtl ? C1.Right <= Fixed.Left : C1.Left >= Fixed.Right) << C1.Left << ".." << C1.Right;
    EXPECT_EQ(G->MouseCoord(C2.Left + 3, C2.Top + 3).X, 2);
    EXPECT_EQ(G->MouseCoord(Rtl ? W - 3 : 3, Fixed.Top + 3).X, 0);
    auto Img = Shot(G);
    // Left-aligned text reads from the right edge, right-aligned from the left.
    const TRect A = InkIn(Img, C1), B = InkIn(Img, C2), Box = InkIn(Img, C3);
    ASSERT_LT(A.Left, A.Right);
    ASSERT_LT(B.Left, B.Right);
    ASSERT_LT(Box.Left, Box.Right);
    const Integer Mid1 = (C1.Left + C1.Right) / 2, Mid2 = (C2.Left + C2.Right) / 2, Mid3 = (C3.Left + C3.Right) / 2;
    EXPECT_TRUE(Rtl ? A.Left > Mid1 : A.Right < Mid1) << A.Left << ".." << A.Right;
    EXPECT_TRUE(Rtl ? B.Right < Mid2 : B.Left > Mid2) << B.Left << ".." << B.Right;
    // The check box stands before the text: at the right right to left.
    EXPECT_TRUE(Rtl ? Box.Left > Mid3 : Box.Right < Mid3) << Box.Left << ".." << Box.Right;
    // The editor opens over the cell where it is shown, its text aligned as the cell's.
    G->SetFocus();
    G->FocusCell(1, 1, true);
    G->ShowEditor();
    Application->ProcessMessages();
    ZIzuZerararAded* E = G->TextEditor();
    ASSERT_TRUE(E && E->Visible());
    EXPECT_EQ(E->Left(), C1.Left);
    EXPECT_EQ(E->Alignment(), Rtl ? taRightJustify : taLeftJustify);
    G->HideEditor();
    G->FocusCell(2, 3, true);  // the current cell away from the row looked at
  }
}

TEST_F(Painting, GradientEndsLinesAndAHiddenLastRow) {
  TExtStringGrid* G = NewGrid(4, 5);
  G->SetGridLineColor(clRed);
  G->SetGridLineWidth(3);
  TCellProperties* P = G->EnsureCellProps(2, 1);
  P->SetBrushColor(clYellow);
  P->SetBrushColorTo(clBlue);
  G->SetRawCellText(1, 4, "XYZ");
  G->EnsureCellProps(1, 4)->SetBrushColor(clLime);
  auto Img = Shot(G);
  const TRect R = G->CellRect(2, 1);
  const Integer Mid = (R.Top + R.Bottom) / 2;
  EXPECT_TRUE(PaintNear(PixelAt(Img, R.Left + 1, Mid), RGB(255, 255, 0)));
  EXPECT_TRUE(PaintNear(PixelAt(Img, R.Right - 6, Mid), RGB(0, 0, 255), 40));
  // A 3-pixel line at the right and bottom edges of a normal cell, in the line colour.
  const TRect N = G->CellRect(3, 2);
  const Integer NMid = (N.Top + N.Bottom) / 2;
  for (Integer X : {N.Right - 1, N.Right - 3}) EXPECT_EQ(PixelAt(Img, X, NMid), RGB(255, 0, 0)) << X;
  EXPECT_NE(PixelAt(Img, N.Right - 5, NMid), RGB(255, 0, 0));
  EXPECT_EQ(PixelAt(Img, (N.Left + N.Right) / 2, N.Bottom - 2), RGB(255, 0, 0));
  EXPECT_NE(PixelAt(Img, (N.Left + N.Right) / 2, N.Bottom - 5), RGB(255, 0, 0));
  const TRect Last = G->CellRect(1, 4);
  EXPECT_EQ(PixelAt(Img, Last.Left + 10, Last.Top + 5), RGB(0, 255, 0));

  G->SetLastRowHidden(true);
  Img = Shot(G);
  const COLORREF Back = ColorToColorRef(G->Color());
  for (Integer X = Last.Left; X < Last.Right; X += 4)
    for (Integer Y = Last.Top; Y < Last.Bottom; Y += 2) ASSERT_EQ(PixelAt(Img, X, Y), Back) << X << "," << Y;
}

}  // namespace

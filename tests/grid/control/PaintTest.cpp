// The base painter on the screen: merged blocks under the fixed rows, cell
// gradients, grid lines, a hidden last row.
#include "tests/grid/GridTestSupport.h"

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

// How a cell looks (bands, cell colours, fixed look, colour events,
// selection, alignment, print fonts), the shared drawing routines on
// bitmaps, and the small support windows and the file picture.
#include "platform/graphics/Gdi.h"
#include "tests/grid/GridTestSupport.h"
#include "tests/support/TempFiles.h"
#include "grid/support/ZizIviControls.h"
#include "grid/text/VovAdorDraw.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/SysUtils.h"

#include <string>

namespace {

// Asks the grid for a cell's brush, font, state and alignment without painting it, and runs the
// drawing routines on in-memory bitmaps whose pixels are then read back. The look tests build
// their grid with LookGrid, change one setting at a time and read the result through LookOf. The
// drawing tests begin with a white bitmap from Canvas and look for exact colours, partly through
// CountColour. The last test covers arrow outlines and a picture whose file is deleted while it is
// in use.
struct TLook {
  TColor Brush, FontColor;
  TGridDrawState State;
  TAlignment HAlign;
  std::string FontName;
};

// Gathers the out-parameters of CellAppearance into one value; the To colour and the vertical
// alignment are dropped. H starts centred, so a left or right result must have been written by the
// call.
TLook LookOf(TExtStringGrid* G, Integer ACol, Integer ARow, bool Print = false) {
  TBrush Brush;
  TFont Font;
  TColor To = clNone;
  TGridDrawState State;
  TAlignment H = taCenter;
  TVAlignment V = vtaTop;
  static_cast<TBaseGrid*>(G)->CellAppearance(ACol, ARow, State, Print, true, true, &Brush, To, &Font, H, V);
  return {Brush.Color(), Font.Color(), State, H, Font.Name()};
}

// Rows run 0 to 6 and columns 0 to 3, so the footer is row 6 and the fixed right column is column
// 3. The expected colours below depend on these sizes and on the band lengths 2 and 1.
std::unique_ptr<TExtStringGrid> LookGrid() {
  auto G = std::make_unique<TExtStringGrid>(nullptr);
  G->SetColCount(4);
  G->SetRowCount(7);
  G->SetColor(clWhite);
  G->Bands()->SetActive(true);
  G->Bands()->SetPrimaryLength(2);
  G->Bands()->SetSecondaryLength(1);
  G->Bands()->SetPrimaryColor(clYellow);
  G->Bands()->SetSecondaryColor(clAqua);
  G->SetFixedFooters(1);
  G->SetFixedRightCols(1);
  // The selection colour replaces the band colour, so it is parked where the footer meets the
  // fixed right column, a cell no test asks about.
  G->SetSelection({3, 6, 3, 6});  // out of the way
  return G;
}

TEST(CellLook, BandsCellColoursFixedLookAndSelection) {
  auto G = LookGrid();
  struct Case {
    Integer Col, Row;
    TColor Brush;
  };
  // The band period is 2 + 1 = 3, counted from the row under the header: row 1 gives 0 and row 2
  // gives 1, both yellow, row 3 gives 2, aqua, and row 4 starts again at 0.
  const Case Bands[] = {{1, 1, clYellow}, {1, 2, clYellow}, {1, 3, clAqua}, {1, 4, clYellow},
                        {2, 5, clYellow}, {2, 3, clAqua},         {1, 0, G->FixedColor()}, {1, 6, G->FixedColor()}};
  for (const Case& C : Bands) EXPECT_EQ(LookOf(G.get(), C.Col, C.Row).Brush, C.Brush) << C.Col << "," << C.Row;
  EXPECT_TRUE(LookOf(G.get(), 1, 6).State.Contains(gdFixed)) << "a footer row looks fixed";
  EXPECT_TRUE(LookOf(G.get(), 3, 2).State.Contains(gdFixed)) << "so does a fixed right column";

  // A cell colour beats the bands and the fixed look, not the selection.
  G->EnsureCellProps(1, 3)->SetBrushColor(clLime);
  // Column 0 has the fixed look, so this cell sets its own colour against that look, while the one
  // above sets it against a band.
  G->EnsureCellProps(0, 2)->SetBrushColor(clLime);
  EXPECT_EQ(LookOf(G.get(), 1, 3).Brush, clLime);
  EXPECT_EQ(LookOf(G.get(), 0, 2).Brush, clLime);
  G->SetSelection({1, 3, 2, 3});
  const TLook Sel = LookOf(G.get(), 1, 3);
  EXPECT_EQ(Sel.Brush, G->SelectionColor());
  EXPECT_EQ(Sel.FontColor, G->SelectionTextColor());
  EXPECT_TRUE(Sel.State.Contains(gdSelected));

  // The colour event has the last word before the selection.
  G->SetOnGetCellColor([](TObject*, Integer, Integer, TGridDrawState, TBrush* B, TFont*) { B->SetColor(clRed); });
  // This cell is outside the selection in a yellow band; the next one is inside it, where the
  // handler's red must lose.
  EXPECT_EQ(LookOf(G.get(), 2, 1).Brush, clRed);
  EXPECT_EQ(LookOf(G.get(), 2, 3).Brush, G->SelectionColor());

  // Picking single cells: the current cell is not shown as picked.
  G->SetOnGetCellColor(nullptr);
  G->MouseActions()->SetDisjunctCellSelect(true);
  G->SetSelection({2, 4, 2, 4});
  // Row 4 falls in a yellow band, yet the current cell is expected in the grid's own white.
  EXPECT_EQ(LookOf(G.get(), 2, 4).Brush, clWhite);
  EXPECT_FALSE(LookOf(G.get(), 2, 4).State.Contains(gdSelected));
}

TEST(CellLook, BandPeriodZeroAndPrinting) {
  auto G = LookGrid();
  G->Bands()->SetPrimaryLength(0);
  G->Bands()->SetSecondaryLength(0);
  EXPECT_EQ(LookOf(G.get(), 1, 2).Brush, clWhite) << "no bands, no division by nothing";

  // With lengths 1 and 0 the period is 1, so row 1 is a primary row; white can then only mean that
  // bands are left out of the print.
  G->Bands()->SetPrimaryLength(1);
  EXPECT_EQ(LookOf(G.get(), 1, 1, true).Brush, clWhite) << "bands print only when asked";
  G->Bands()->SetPrint(true);
  EXPECT_EQ(LookOf(G.get(), 1, 1, true).Brush, clYellow);

  G->Font()->SetName("Liberation Serif");
  G->PrintSettings()->Font()->SetName("DejaVu Sans Mono");
  EXPECT_EQ(LookOf(G.get(), 1, 1, true).FontName, "Liberation Serif");
  // Until this is switched off, printing takes the grid's font and ignores the print font. The
  // screen look keeps the grid's font either way.
  G->PrintSettings()->SetUseDisplayFont(false);
  EXPECT_EQ(LookOf(G.get(), 1, 1, true).FontName, "DejaVu Sans Mono");
  EXPECT_EQ(LookOf(G.get(), 1, 1, false).FontName, "Liberation Serif");
}

TEST(CellLook, NumbersAlignRightUnlessTheCellSaysOtherwise) {
  auto G = LookGrid();
  G->SetAutoNumAlign(true);
  struct Case {
    const char* Text;
    TAlignment Expected;
  };
  // A sign, a decimal point and a thousands comma still make a number; one trailing letter does
  // not.
  const Case Cases[] = {{"12", taRightJustify}, {"-3.5", taRightJustify}, {"1,234", taRightJustify},
                        {"12a", taLeftJustify}, {"abc", taLeftJustify}};
  for (const Case& C : Cases) {
    G->SetCells(1, 1, C.Text);
    EXPECT_EQ(LookOf(G.get(), 1, 1).HAlign, C.Expected) << C.Text;
  }
  G->SetCells(1, 1, "12");
  // The text is a number again, so only the cell's own alignment can move it from the right.
  G->EnsureCellProps(1, 1)->SetAlignment(taCenter);
  EXPECT_EQ(LookOf(G.get(), 1, 1).HAlign, taCenter);
}

// ---------------------------------------------------------------- drawing routines

std::unique_ptr<TBitmap> Canvas(Integer W, Integer H) {
  auto B = std::make_unique<TBitmap>(W, H);
  B->Canvas()->Brush()->SetColor(clWhite);
  B->Canvas()->FillRect({0, 0, W, H});
  return B;
}

// Counts exact matches over the full height, in columns X0 up to but not including X1. A negative
// X1 stands for the right edge.
Integer CountColour(TBitmap& B, TColor C, Integer X0 = 0, Integer X1 = -1) {
  if (X1 < 0) X1 = B.Width();
  Integer N = 0;
  for (Integer Y = 0; Y < B.Height(); ++Y)
    for (Integer X = X0; X < X1; ++X)
      if (B.Canvas()->Pixels(X, Y) == C) ++N;
  return N;
}

TEST(DrawRoutines, HalvedColoursAndGradients) {
  EXPECT_EQ(HalveColor(clWhite), static_cast<TColor>(0x7F7F7F));
  // clBtnFace names a system colour, so it has to be resolved to RGB before its channels can be
  // halved.
  const COLORREF W = static_cast<COLORREF>(ColorToRGB(clBtnFace));
  EXPECT_EQ(HalveColor(clBtnFace), static_cast<TColor>(RGB(GetRValue(W) / 2, GetGValue(W) / 2, GetBValue(W) / 2)));
  // Zero bands must not divide by zero; like one band, they fill all 40 x 10 = 400 pixels with the
  // start colour.
  for (Integer Bands : {0, 1}) {
    auto B = Canvas(40, 10);
    FillGradient(B->Canvas(), clRed, clBlue, Bands, {0, 0, 40, 10}, true);
    EXPECT_EQ(CountColour(*B, clRed), 400) << Bands;
  }
  auto B = Canvas(40, 10);
  FillGradient(B->Canvas(), clBlack, clWhite, 4, {0, 0, 40, 10}, true);
  EXPECT_EQ(B->Canvas()->Pixels(0, 5), clBlack);
  // Four bands of 10 pixels start at 0, 1, 2 and 3 quarters of the way, so the last has 3 * 255 /
  // 4 = 191.
  EXPECT_EQ(B->Canvas()->Pixels(39, 5), static_cast<TColor>(RGB(191, 191, 191))) << "the end colour is one step on";
}

TEST(DrawRoutines, TheBarTextChangesColourWhereTheBarEnds) {
  const TRect R{10, 5, 110, 25};
  struct Case {
    Integer Percent;
    bool BarText, RestText;
  };
  // 250 percent must give the same result as 100: bar text only.
  for (const Case& C : {Case{0, false, true}, Case{100, true, false}, Case{50, true, true}, Case{250, true, false}}) {
    auto B = Canvas(120, 30);
    DrawProgressBar(B->Canvas(), R, clNavy, clYellow, clSilver, clMaroon, C.Percent, 0, 0);
    EXPECT_EQ(CountColour(*B, clYellow) > 0, C.BarText) << C.Percent;
    EXPECT_EQ(CountColour(*B, clMaroon) > 0, C.RestText) << C.Percent;
    if (C.Percent == 50) {
      // The bar starts at 10 and is 100 wide, so at 50 percent it ends at x = 60, where the text
      // colour changes.
      EXPECT_EQ(CountColour(*B, clYellow, 60), 0) << "bar text only left of the bar's end";
      EXPECT_EQ(CountColour(*B, clMaroon, 0, 60), 0);
    }
    // Nothing beyond the two frames, whatever the percentage.
    EXPECT_EQ(CountColour(*B, clNavy, 0, 8) + CountColour(*B, clNavy, 112), 0) << C.Percent;
  }
}

TEST(DrawRoutines, AQuarterPieFillsTheUpperRightQuarter) {
  auto B = Canvas(41, 41);
  B->Canvas()->Brush()->SetColor(clWhite);
  DrawProgressPie(B->Canvas(), {0, 0, 41, 41}, clRed, 25);
  // The centre is near (20, 20) and y grows downwards, so (28, 12) is up and to the right. The
  // other three points are its mirror images.
  EXPECT_EQ(B->Canvas()->Pixels(28, 12), clRed);
  EXPECT_NE(B->Canvas()->Pixels(12, 12), clRed);
  EXPECT_NE(B->Canvas()->Pixels(28, 28), clRed);
  EXPECT_NE(B->Canvas()->Pixels(12, 28), clRed);
}

TEST(DrawRoutines, AnUnderlineBeyondTheTextStartsFourPixelsRightOfItsLastCharacter) {
  TExtStringGrid Owner(nullptr);
  auto B = Canvas(200, 30);
  const std::string Text = "abcdef";
  DrawErrorUnderline(&Owner, B->Canvas(), Text, {0, 0, 200, 30}, 0, 10, 2);
  TBitmap M;
  M.Canvas()->Font()->Assign(Owner.Font());
  // Position 10 lies beyond the six characters, so the line is placed from the last one, which
  // begins after the width of "abcde".
  const Integer Expected = 3 + M.Canvas()->TextWidth("abcde") + 4;
  Integer Left = -1;
  // Scans column by column, so the first red pixel found is the leftmost. Without any, Left stays
  // -1 and the check below fails.
  for (Integer X = 0; X < 200 && Left < 0; ++X)
    for (Integer Y = 0; Y < 30; ++Y)
      if (B->Canvas()->Pixels(X, Y) == clRed) {
        Left = X;
        break;
      }
  EXPECT_NEAR(Left, Expected, 1);
}

// ---------------------------------------------------------------- support objects

TEST(SupportWindows, ArrowShapesAndAFilePictureThatWentAway) {
  TPoint P[7];
  TArrowWindow::ArrowPoints(0, P);
  HRGN Up = CreatePolygonRgn(P, 7, WINDING);
  EXPECT_TRUE(PtInRegion(Up, 5, 2));
  EXPECT_TRUE(PtInRegion(Up, 5, 8));
  EXPECT_FALSE(PtInRegion(Up, 1, 8));
  DeleteObject(Up);
  TArrowWindow::ArrowPoints(7, P);
  // The array still held the points of direction 0, so the zeros show that an unknown direction
  // overwrites all seven.
  for (const TPoint& Q : P) EXPECT_EQ(Q, (TPoint{0, 0}));

  const std::string File = TestTempPath("grid_file_picture_test.bmp");
  {
    TBitmap B(12, 8);
    B.SaveToFile(File);
  }
  TFilePicture F;
  F.SetFilename(File);
  EXPECT_EQ(F.Width(), 12);
  EXPECT_EQ(F.Height(), 8);
  DeleteFile(File);
  auto C = Canvas(20, 20);
  // The file is gone by now. Painting must cope with that quietly, while naming a missing file
  // raises.
  EXPECT_NO_THROW(F.PaintStretched(C->Canvas(), {0, 0, 20, 20}));
  EXPECT_THROW(F.SetFilename(File), Exception);
}

}  // namespace

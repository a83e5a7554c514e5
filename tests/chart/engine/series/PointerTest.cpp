/*
 * Draws series pointers on a small white canvas and checks them by the ink they leave: its bounds,
 * the width of single rows and the colour of chosen pixels. The remaining checks need no drawing
 * and cover refused sizes and the margins a pointer asks of its chart.
 */
#include "chart/engine/PlotEngine.h"

#include "tests/chart/engine/ChartEngineTestSupport.h"

#include <gtest/gtest.h>

namespace {
// Draws a pointer of Style round (50, 50) on a fresh 2-D frame.
void DrawPointer(TCanvasRig& Rig, TSeriesPointerStyle Style, Integer H = 4, Integer V = 4) {
  Rig.Frame(false);
  TSeriesPointer P;
  P.Pen()->SetColor(clBlack);
  P.Brush()->SetColor(clRed);
  // Loads the pen and brush into the canvas, so it comes before the shape is drawn.
  P.PrepareCanvas(&Rig.Canvas, clRed);
  P.DrawStyledShape(&Rig.Canvas, false, 50, 50, H, V, clRed, Style);
}
}  // namespace

TEST(Pointer, ShapesCoverTheirBox) {
  // The sizes reach out from the centre: 4 each way gives 2 * 4 + 1 = 9 pixels, 46 to 54, with 55
  // as the exclusive edge.
  const struct {
    TSeriesPointerStyle Style;
    TRect Ink;
  } Cases[] = {
      {psRectangle, {46, 46, 55, 55}},  // nine pixels each way
      {psDiamond, {46, 46, 55, 55}},
      {psSmallDot, {50, 50, 51, 51}},   // ignores the sizes
  };
  for (const auto& C : Cases) {
    TCanvasRig Rig(100, 100);
    DrawPointer(Rig, C.Style);
    const TRect R = Rig.InkBounds();
    EXPECT_EQ(R.Left, C.Ink.Left) << "style " << C.Style;
    EXPECT_EQ(R.Top, C.Ink.Top) << "style " << C.Style;
    EXPECT_EQ(R.Right, C.Ink.Right) << "style " << C.Style;
    EXPECT_EQ(R.Bottom, C.Ink.Bottom) << "style " << C.Style;
  }
  TCanvasRig Rig(100, 100);
  DrawPointer(Rig, psNothing);
  // A canvas without ink reports -1 as its right bound.
  EXPECT_EQ(Rig.InkBounds().Right, -1);
}

TEST(Pointer, TrianglesPointUpAndDown) {
  for (TSeriesPointerStyle Style : {psTriangle, psDownTriangle}) {
    TCanvasRig Rig(100, 100);
    DrawPointer(Rig, Style, 8, 8);
    // Count ink in the top and bottom rows of the box: the apex row is narrow.
    auto InkInRow = [&](Integer Y) {
      Integer N = 0;
      for (Integer X = 0; X < 100; ++X)
        if (Rig.Px(X, Y) != clWhite) ++N;
      return N;
    };
    // With a size of 8 the box spans rows 42 to 58, so these rows lie one in from each end.
    const Integer Top = InkInRow(43), Bottom = InkInRow(57);
    if (Style == psTriangle) EXPECT_LT(Top, Bottom) << "apex above";
    else EXPECT_GT(Top, Bottom) << "apex below";
  }
}

TEST(Pointer, FillTakesThePointColourAndSizesAreChecked) {
  TCanvasRig Rig(100, 100);
  Rig.Frame(false);
  TSeriesPointer P;
  P.PrepareCanvas(&Rig.Canvas, clBlue);  // brush colour clDefault: the point's colour
  P.DrawStyledShape(&Rig.Canvas, false, 50, 50, 6, 6, clBlue, psCircle);
  EXPECT_EQ(Rig.Px(50, 50), clBlue);
  EXPECT_EQ(Rig.Px(46, 50), clBlue);
  // Five pixels off both ways is a distance of about 7.1, beyond the radius of 6.
  EXPECT_EQ(Rig.Px(45, 45), clWhite);  // the box's corner lies outside the circle

  EXPECT_THROW(P.SetHorizSize(0), ChartException);
  EXPECT_THROW(P.SetVertSize(-3), ChartException);
  EXPECT_EQ(P.HorizSize(), 4);
}

TEST(Pointer, MarginsGrowOnlyWhenVisible) {
  TSeriesPointer P;
  P.SetHorizSize(6);
  Integer L = 2, R = 9;
  P.InflateHorizMargins(L, R);
  // A margin is raised to the size plus 1 rather than added to: 2 becomes 7, while 9 is already
  // enough.
  EXPECT_EQ(L, 7);
  EXPECT_EQ(R, 9);
  P.SetVisible(false);
  L = 0;
  R = 0;
  P.InflateHorizMargins(L, R);
  EXPECT_EQ(L, 0);
  EXPECT_EQ(R, 0);
}

// Chart pens, brushes and fonts: defaults, change notification, copies, and
// what they make the canvas draw.
#include "tests/chart/engine/ChartEngineTestSupport.h"

namespace {
constexpr TColor Red = 0x0000FF, Black = 0;

// Counts along row Y from X0 up to, but not including, X1; each comparison adds 1 or 0.
Integer CountInk(TCanvasRig& Rig, Integer Y, Integer X0, Integer X1) {
  Integer N = 0;
  for (Integer X = X0; X < X1; ++X) N += Rig.Px(X, Y) != clWhite;
  return N;
}
}  // namespace

TEST(ChartPen, DefaultsAndNotification) {
  Integer Calls = 0;
  TChartPen P([&](TObject*) { ++Calls; });
  EXPECT_TRUE(P.Visible());
  EXPECT_EQ(P.EndStyle(), esRound);
  P.SetVisible(true);
  EXPECT_EQ(Calls, 0) << "an equal value does not notify";
  P.HidePen();
  EXPECT_EQ(Calls, 1);
  P.SetColor(Red);
  EXPECT_EQ(Calls, 2) << "platform properties notify through the same handler";

  // The derived pens change the defaults themselves, so a value equal to the pen's own default,
  // such as the hidden state here or the gray below, does not count as stored.
  TChartHiddenPen H;
  EXPECT_FALSE(H.Visible());
  EXPECT_FALSE(H.IsVisibleStored());
  TDottedGrayPen D;
  EXPECT_EQ(D.Color(), clGray);
  EXPECT_EQ(D.Style(), psDot);
  EXPECT_FALSE(D.IsColorStored());
  TWhitePen W;
  EXPECT_EQ(W.Color(), clWhite);

  TChartPen Copy;
  P.SetSmallDots(true);
  P.SetEndStyle(esFlat);
  Copy.Assign(&P);
  EXPECT_FALSE(Copy.Visible());
  EXPECT_TRUE(Copy.SmallDots());
  EXPECT_EQ(Copy.EndStyle(), esFlat);
  EXPECT_EQ(Copy.Color(), Red);
  EXPECT_TRUE(Copy.DefaultVisible()) << "per-instance defaults are not copied";
}

TEST(ChartPen, InvisiblePenKeepsWidthAndColourButDrawsNothing) {
  TCanvasRig Rig(50, 50);
  Rig.Frame(false);
  TChartPen Wide;
  Wide.SetWidth(3);
  Wide.SetColor(Red);
  Rig.Canvas.ApplyPen(&Wide);
  // Applying the pen while visible first gives the canvas a red pen of width 3. Applying it again
  // hidden must change the style to psClear without resetting the width.
  Wide.SetVisible(false);
  Rig.Canvas.ApplyPen(&Wide);
  EXPECT_EQ(Rig.Canvas.Pen()->Style(), psClear);
  EXPECT_EQ(Rig.Canvas.Pen()->Width(), 3);
  Rig.Canvas.SegmentLine(5, 25, 45, 25);
  // A bitmap without ink gives a box whose right side is -1.
  EXPECT_EQ(Rig.InkBounds().Right, -1);
}

TEST(ChartPen, SmallDotsSpacing) {
  const struct {
    Integer Space;
    Integer Expected;  // inked pixels of a 40-pixel line
  } Cases[] = {{0, 20}, {3, 10}};
  // Space 3 inks one pixel in four, a dot and three blanks: 40 / 4 = 10. Space 0 still leaves gaps
  // and inks half of the line.
  for (const auto& C : Cases) {
    TCanvasRig Rig(60, 20);
    Rig.Frame(false);
    TChartPen P;
    P.SetSmallDots(true);
    P.SetSmallSpace(C.Space);
    Rig.Canvas.ApplyPen(&P);
    Rig.Canvas.SegmentLine(0, 10, 40, 10);
    EXPECT_EQ(CountInk(Rig, 10, 0, 40), C.Expected) << "space " << C.Space;
    EXPECT_NE(Rig.Px(0, 10), clWhite) << "the line starts with a dot";
  }
}

TEST(ChartPen, EndStylesOfWideLines) {
  const struct {
    TPenEndStyle Style;
    bool CapBeyondEnd;
  } Cases[] = {{esFlat, false}, {esRound, true}, {esSquare, true}};
  for (const auto& C : Cases) {
    TCanvasRig Rig(60, 40);
    Rig.Frame(false);
    TChartPen P;
    P.SetWidth(5);
    P.SetEndStyle(C.Style);
    Rig.Canvas.ApplyPen(&P);
    Rig.Canvas.SegmentLine(20, 20, 40, 20);
    EXPECT_EQ(Rig.Px(30, 20), Black) << "style " << C.Style;
    // Pixel 18 is two before the line's start at 20. A pen of width 5 reaches two pixels to each
    // side of its centre, so a round or square cap covers it, while a flat end stops at the start.
    EXPECT_EQ(Rig.Px(18, 20) != clWhite, C.CapBeyondEnd) << "style " << C.Style;
  }
}

TEST(ChartBrush, PatternStylesUseTheirBitmaps) {
  // Pattern 1 is a checkerboard with its top-left pixel set; pattern 49 is
  // the same board shifted by one.
  const struct {
    Integer Style;
    bool TopLeftSet;
  } Cases[] = {{8, true}, {56, false}};
  // Pattern styles begin at 8, so the pattern number is the style less 7: style 8 is pattern 1 and
  // style 56 is pattern 49. Neighbouring pixels of a checkerboard differ, so checking two of them
  // tells the boards apart.
  for (const auto& C : Cases) {
    TCanvasRig Rig(16, 16);
    Rig.Frame(false);
    TChartBrush B;
    B.SetStyle(C.Style);
    Rig.Canvas.ApplyBrushColor(&B, Red, clWhite);
    Rig.Canvas.FillRectArea({0, 0, 16, 16});
    EXPECT_EQ(Rig.Px(0, 0) == Red, C.TopLeftSet) << "style " << C.Style;
    EXPECT_EQ(Rig.Px(1, 0) == Red, !C.TopLeftSet) << "style " << C.Style;
  }
  TBitmap Pattern;
  // This index counts from 0, so 48 is the last of the 49 patterns and 49 is already out of range.
  LoadBrushPatternBitmap(48, &Pattern);
  EXPECT_EQ(Pattern.Width(), 8);
  EXPECT_EQ(Pattern.TransparentColor(), clWhite);
  EXPECT_THROW(LoadBrushPatternBitmap(49, &Pattern), EResNotFound);
}

TEST(ChartBrush, DefaultsImagesAndCopies) {
  Integer Calls = 0;
  TChartBrush B([&](TObject*) { ++Calls; });
  EXPECT_EQ(B.Color(), clDefault);
  EXPECT_FALSE(B.HasImage());
  // 56 is the highest style, the one for pattern 49, so 57 is the first to be refused.
  EXPECT_THROW(B.SetStyle(57), ERangeError);

  TCanvasRig Rig(20, 20);
  Rig.Frame(false);
  B.Image();  // read but never loaded: fills as a plain brush
  B.SetColor(Red);
  Rig.Canvas.ApplyBrush(&B, clWhite);
  Rig.Canvas.FillRectArea({0, 0, 20, 20});
  EXPECT_EQ(Rig.Px(10, 10), Red);

  TChartBrush Copy;
  Copy.Image();
  TChartBrush Plain;
  Copy.Assign(&Plain);
  EXPECT_FALSE(Copy.HasImage()) << "a source without picture frees the copy's";
  Calls = 0;
  // The picture was read earlier but not loaded; clearing it still notifies exactly once.
  B.SetImage(nullptr);
  EXPECT_EQ(Calls, 1);
}

TEST(PlotFont, SubObjectsAppearOnReadAndFollowCopies) {
  TPlotFont F;
  EXPECT_EQ(F.Name(), "Arial");
  EXPECT_EQ(F.Size(), 8);
  EXPECT_EQ(F.Color(), Black);
  // Shadow() creates the shadow when it is first read, while ShadowIfAny() only reports it. The
  // checks use the second, or they would create the very object whose absence they test.
  EXPECT_EQ(F.ShadowIfAny(), nullptr);
  TCanvasRig Rig(50, 50);
  Rig.Frame(false);
  Rig.Canvas.ApplyFont(&F);
  Rig.Canvas.TextWidthOf("abc");
  EXPECT_EQ(F.ShadowIfAny(), nullptr) << "measuring never creates the shadow";
  EXPECT_EQ(F.LastCanvas(), &Rig.Canvas);

  F.Shadow()->SetHorizSize(3);
  TPlotFont Other;
  Other.Shadow()->SetVertSize(2);
  TPlotFont NoShadow;
  Other.Assign(&NoShadow);
  EXPECT_EQ(Other.ShadowIfAny(), nullptr) << "copied from a font without shadow";
  Other.Assign(&F);
  ASSERT_NE(Other.ShadowIfAny(), nullptr);
  EXPECT_EQ(Other.ShadowIfAny()->HorizSize(), 3);

  // The zoom is a percentage and takes effect when the font is applied, so it is set first: 8 x
  // 200 / 100 = 16. The font object keeps its own size.
  Rig.Canvas.SetFontZoom(200);
  Rig.Canvas.ApplyFont(&F);
  EXPECT_EQ(Rig.Canvas.Font()->Size(), 16) << "font zoom scales the size";
}

TEST(Canvas, BevelFrameShrinksTheRectangle) {
  TCanvasRig Rig(40, 40);
  Rig.Frame(false);
  TRect R{10, 10, 30, 30};
  // A width of 2 draws two nested frames of one pixel and moves every side in by 2. The right side
  // is exclusive, so the outer right edge is column 29, not 30.
  Rig.Canvas.BevelFrame(R, Red, Black, 2);
  EXPECT_EQ(R, (TRect{12, 12, 28, 28}));
  EXPECT_EQ(Rig.Px(10, 20), Red) << "outer left edge";
  EXPECT_EQ(Rig.Px(29, 20), Black) << "outer right edge";
  EXPECT_EQ(Rig.Px(11, 20), Red) << "inner left edge";
  EXPECT_EQ(Rig.Px(20, 20), clWhite);
  TRect Same{1, 2, 3, 4};
  Rig.Canvas.BevelFrame(Same, Red, Black, 0);
  EXPECT_EQ(Same, (TRect{1, 2, 3, 4}));
}

TEST(Canvas, EllipseAtDepthIn2DIsOnePixelLarger) {
  TCanvasRig A(40, 40), B(40, 40);
  A.Frame(false);
  B.Frame(false);
  // Without 3-D the depth of 7 moves nothing, but the right and bottom sides go out by one, so the
  // plain ellipse to compare with ends at 31.
  A.Canvas.EllipseAtDepth(5, 5, 30, 30, 7);
  B.Canvas.EllipseIn(5, 5, 31, 31);
  for (Integer Y = 0; Y < 40; ++Y)
    for (Integer X = 0; X < 40; ++X) ASSERT_EQ(A.Px(X, Y), B.Px(X, Y)) << X << "," << Y;
}

TEST(Canvas, WidePenPixelTakesThePenColour) {
  TCanvasRig Rig(20, 20);
  Rig.Frame(false);
  Rig.Canvas.Pen()->SetColor(Red);
  Rig.Canvas.Pen()->SetWidth(3);
  // With a pen wider than 1 the point is drawn by the pen, and the green passed in is ignored. At
  // width 1, below, the passed colour is used.
  Rig.Canvas.PutPixel3D(10, 10, 0x00FF00, 0);
  EXPECT_EQ(Rig.Px(10, 10), Red);
  Rig.Canvas.Pen()->SetWidth(1);
  Rig.Canvas.PutPixel3D(5, 5, 0x00FF00, 0);
  EXPECT_EQ(Rig.Px(5, 5), TColor(0x00FF00));
}

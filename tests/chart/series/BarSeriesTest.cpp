// Bar series: the layout of bars sharing a position (side by side, stacked,
// 100 %, self-stacked), touching bars, the bar styles and thin bars by
// decisive pixels, relative gradients, tick lines and the click test.
#include "SeriesTestSupport.h"

#include "platform/rtl/SysUtils.h"

#include <vector>

namespace {

// Renders the rig's chart into a Width x 220 bitmap (plot 10..Width-10).
void DrawWide(TChartRig& Rig, Integer Width) {
  Rig.Bmp.reset(Rig.Chart->RenderBitmap(clWhite, {0, 0, Width, 220}, pf24bit));
}

TBarSeries* AddBars(TChartRig& Rig, TColor Colour, std::initializer_list<std::pair<Double, Double>> Points) {
  auto* S = Rig.Add<TBarSeries>();
  S->SetSeriesColor(Colour);
  S->Marks()->SetVisible(false);
  for (const auto& P : Points) S->AppendXY(P.first, P.second);
  return S;
}

}  // namespace

TEST(BarSeries, LayoutOfBarsSharingAPosition) {
  // Five points on a 500-pixel axis 0..6: six slots of 83 pixels.
  {
    TChartRig Rig;
    Rig.Chart->BottomAxis()->SetFixedRange(0, 6);
    auto* S = AddBars(Rig, clRed, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}});
    DrawWide(Rig, 520);
    EXPECT_EQ(S->MaxBarSlots, 6);
    EXPECT_EQ(S->BarSize, 58);
  }
  // Three side-by-side series: 58 / 3 = 19, made even: 20.
  {
    TChartRig Rig;
    Rig.Chart->BottomAxis()->SetFixedRange(0, 6);
    std::vector<TBarSeries*> S;
    for (TColor C : {clRed, clGreen, clBlue}) S.push_back(AddBars(Rig, C, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}));
    DrawWide(Rig, 520);
    const Integer Base = S[0]->XValueToScreen(3);
    ASSERT_EQ(S[0]->BarSize, 20);
    EXPECT_EQ(S[0]->ScreenXOfPoint(2), Base - 30);
    EXPECT_EQ(S[1]->ScreenXOfPoint(2), Base - 10);
    EXPECT_EQ(S[2]->ScreenXOfPoint(2), Base + 10);
  }
}

TEST(BarSeries, StackingTable) {
  TChartRig Rig;
  Rig.Chart->LeftAxis()->SetFixedRange(-10, 10);
  // Groups 0, 1, 0: series C stacks on A only; two stacks side by side.
  auto* A = AddBars(Rig, clRed, {{2, 3}, {4, -2}, {6, 0}});
  auto* B = AddBars(Rig, clGreen, {{2, 5}, {4, 5}, {6, 0}});
  auto* C = AddBars(Rig, clBlue, {{2, 4}, {4, -1}, {6, 0}});
  B->SetStackGroup(1);
  A->SetMultiBar(mbStacked);
  EXPECT_EQ(C->MultiBar(), mbStacked) << "the mode is shared by the kind";
  Rig.Draw();
  EXPECT_EQ(A->BarGroupCount, 2);
  EXPECT_EQ(A->BarOrder, 1);
  EXPECT_EQ(B->BarOrder, 2);
  EXPECT_EQ(C->BarOrder, 1);
  EXPECT_EQ(A->ScreenXOfPoint(0), C->ScreenXOfPoint(0));
  EXPECT_EQ(B->ScreenXOfPoint(0), A->ScreenXOfPoint(0) + A->BarSize);
  // Positives on positives, negatives on negatives, within the group.
  EXPECT_EQ(C->BarOriginValue(0, false), 3);
  EXPECT_EQ(C->ScreenYOfPoint(0), C->YValueToScreen(7));
  EXPECT_EQ(C->BarOriginValue(1, false), -2);
  EXPECT_EQ(C->ScreenYOfPoint(1), C->YValueToScreen(-3));
  EXPECT_EQ(B->BarOriginValue(0, false), 0);
  EXPECT_EQ(C->HighestY(), 7);
  EXPECT_EQ(C->LowestY(), -3);

  // 100 %: a zero total puts both ends on the axis at 0, not at the panel's edge.
  A->SetMultiBar(mbStacked100);
  Rig.Draw();
  const Integer Zero = A->YValueToScreen(0);
  ASSERT_EQ(Zero, 110);
  for (TBarSeries* S : {A, C}) {
    EXPECT_EQ(S->ScreenYOfPoint(2), Zero);
    EXPECT_EQ(S->BarOriginPixel(2, -1), Zero);
  }
  EXPECT_EQ(C->ScreenYOfPoint(0), C->YValueToScreen(100));
  EXPECT_EQ(A->ScreenYOfPoint(0), A->YValueToScreen(300.0 / 7));
  EXPECT_EQ(A->HighestY(), 100);
  EXPECT_EQ(A->LowestY(), 0);
}

TEST(BarSeries, SelfStackingMakesOneBarAtTheSeriesPlace) {
  TChartRig Rig;
  Rig.Chart->LeftAxis()->SetFixedRange(-10, 20);
  auto* First = AddBars(Rig, clGreen, {{0, 1}});
  auto* S = AddBars(Rig, clRed, {{1, 10}, {2, -5}, {3, 2}});
  S->SetMultiBar(mbSelfStack);
  EXPECT_EQ(First->MultiBar(), mbSelfStack);
  // The highest end is the largest running sum (10), not the total (7).
  EXPECT_EQ(S->HighestY(), 10);
  EXPECT_EQ(S->LowestY(), -5);
  EXPECT_EQ(S->LowestX(), 1);
  EXPECT_EQ(S->HighestX(), 1);
  Rig.Draw();
  for (Integer I = 1; I < 3; ++I) EXPECT_EQ(S->ScreenXOfPoint(I), S->ScreenXOfPoint(0));
  EXPECT_EQ(S->BarOriginValue(2, false), 5);
  EXPECT_EQ(S->ScreenYOfPoint(2), S->YValueToScreen(7));
}

TEST(BarSeries, BarsAtFullWidthTouchOnlyTheirOwnNeighbours) {
  // Axis 0..4 with points at 1, 2, 3: one slot (50 pixels) per unit.
  for (Integer Percent : {70, 100}) {
    TChartRig Rig;
    Rig.Chart->BottomAxis()->SetFixedRange(0, 4);
    auto* S = AddBars(Rig, clRed, {{1, 2}, {2, 2}, {3, 2}});
    S->SetBarWidthPercent(Percent);
    Rig.Draw();
    // Between the first two bars (x 60 and 110).
    for (Integer X : {80, 83, 88})
      EXPECT_EQ(Rig.Px(X, 190), Percent == 100 ? clRed : clWhite) << Percent << "% at x " << X;
  }
  // Two series side by side at 100 %: the second one's bars keep their own
  // width and leave the first one's next bar visible.
  TChartRig Rig;
  Rig.Chart->BottomAxis()->SetFixedRange(0, 4);
  auto* Red = AddBars(Rig, clRed, {{1, 2}, {2, 2}, {3, 2}});
  auto* Blue = AddBars(Rig, clBlue, {{1, 2}, {2, 2}, {3, 2}});
  Red->SetBarWidthPercent(100);
  Blue->SetBarWidthPercent(100);
  Rig.Draw();
  EXPECT_EQ(Rig.Px(95, 190), clRed) << "the red bar at x 2";
  EXPECT_EQ(Rig.Px(70, 190), clBlue) << "the blue bar at x 1";
}

TEST(BarSeries, StylesByDecisivePixels) {
  // One bar at x 1 (pixel 110) of value 8 (pixel 50): 70 pixels wide, 75..146.
  const struct {
    TBarStyle Style;
    std::vector<TPoint> Ink, Blank;
  } Cases[] = {
      {bsRectangle, {{80, 55}, {140, 200}}, {{70, 100}, {110, 45}}},
      {bsPyramid, {{110, 56}, {80, 205}}, {{80, 56}, {140, 56}}},
      {bsInvPyramid, {{80, 55}, {110, 200}}, {{80, 200}, {140, 200}}},
      {bsEllipse, {{110, 130}, {80, 130}}, {{78, 53}, {143, 207}}},
      {bsDiamond, {{110, 60}, {80, 130}, {110, 200}}, {{80, 55}, {140, 205}}},
  };
  for (const auto& C : Cases) {
    TChartRig Rig;
    Rig.Chart->BottomAxis()->SetFixedRange(0, 2);
    auto* S = AddBars(Rig, clRed, {{1, 8}});
    S->SetBarStyle(C.Style);
    S->BarPen()->SetVisible(false);
    Rig.Draw();
    for (TPoint P : C.Ink) EXPECT_EQ(Rig.Px(P.X, P.Y), clRed) << C.Style << " at " << P.X << "," << P.Y;
    for (TPoint P : C.Blank) EXPECT_EQ(Rig.Px(P.X, P.Y), clWhite) << C.Style << " at " << P.X << "," << P.Y;
  }
}

TEST(BarSeries, ThinAndFlatBarsShowTheirOwnColour) {
  // Two pixels wide under a 4-pixel pen: the outline, in the bar's colour.
  TChartRig Rig;
  Rig.Chart->BottomAxis()->SetFixedRange(0, 2);
  auto* S = AddBars(Rig, clRed, {{1, 8}});
  S->SetBarWidthPercent(1);
  S->BarPen()->SetWidth(4);
  Rig.Draw();
  EXPECT_EQ(S->BarSize, 2);
  EXPECT_EQ(Rig.Px(110, 130), clRed);

  // A value at the origin: one line in the bar's colour, not the black pen.
  TChartRig Flat;
  Flat.Chart->BottomAxis()->SetFixedRange(0, 2);
  Flat.Chart->LeftAxis()->SetFixedRange(-5, 5);
  AddBars(Flat, clRed, {{1, 0}});
  Flat.Draw();
  EXPECT_EQ(Flat.Px(110, 110), clRed);
  EXPECT_EQ(Flat.Px(110, 100), clWhite);
}

TEST(BarSeries, RelativeGradientRunsFromStartColourToTheBarColour) {
  // Axis -10..10: value v at pixel 110 - 10 v. The end colour sits at the bar's top.
  TChartRig Rig;
  Rig.Chart->BottomAxis()->SetFixedRange(0, 4);
  Rig.Chart->LeftAxis()->SetFixedRange(-10, 10);
  auto* S = AddBars(Rig, clRed, {{1, 10}, {2, 5}, {3, -5}});
  S->SetBarStyle(bsRectGradient);
  S->Gradient()->SetRelative(true);
  S->BarPen()->SetVisible(false);
  Rig.Draw();
  EXPECT_TRUE(ColorNear(Rig.Px(60, 12), clRed, 12)) << "the highest value ends at the bar colour";
  EXPECT_TRUE(ColorNear(Rig.Px(110, 62), static_cast<TColor>(RGB(255, 127, 127)), 12)) << "half way";
  // Below the origin the fraction is limited to 0: white, not a wrapped channel.
  EXPECT_TRUE(ColorNear(Rig.Px(160, 158), clWhite, 4));
  EXPECT_TRUE(ColorNear(Rig.Px(160, 112), clWhite, 4));
}

TEST(BarSeries, TickLinesCrossTheBarInsideItsEnds) {
  for (TBarStyle Style : {bsRectangle, bsPyramid}) {
    TChartRig Rig;
    Rig.Chart->BottomAxis()->SetFixedRange(0, 2);
    auto* S = AddBars(Rig, clRed, {{1, 8}});
    S->SetBarStyle(Style);
    S->TickLines()->SetVisible(true);
    S->TickLines()->SetColor(clBlue);
    Rig.Chart->LeftAxis()->TickPositions = {50, 90, 130, 170, 210};
    Rig.Draw();
    const bool Lines = Style == bsRectangle;
    for (Integer Y : {90, 130, 170}) EXPECT_EQ(Rig.Px(110, Y) == clBlue, Lines) << Style << " at y " << Y;
    for (Integer Y : {50, 210}) EXPECT_NE(Rig.Px(110, Y), clBlue) << "no line at the bar end y " << Y;
  }
}

TEST(BarSeries, StyleEventOutOfRangeDrawsNothingAndSlantCubeRestoresConeSides) {
  TChartRig Rig;
  Rig.Chart->BottomAxis()->SetFixedRange(0, 3);
  auto* S = AddBars(Rig, clRed, {{1, 8}, {2, 8}});
  S->TickLines()->SetVisible(true);
  S->TickLines()->SetColor(clBlue);
  Rig.Chart->LeftAxis()->TickPositions = {130};
  S->OnGetBarStyle = [](TCustomBarSeries*, Integer I, TBarStyle& Style) {
    if (I == 1) Style = static_cast<TBarStyle>(13);
  };
  Rig.Draw();
  const Integer X1 = S->XValueToScreen(1), X2 = S->XValueToScreen(2);
  EXPECT_EQ(Rig.Px(X1, 100), clRed);
  EXPECT_EQ(Rig.Px(X2, 100), clWhite);
  EXPECT_EQ(Rig.Px(X2, 130), clWhite) << "no tick line without a shape";

  // A slant cube in 3-D draws with four sides and puts the count back,
  // also when the next bar's handler throws.
  Rig.Chart->SetView3D(true);
  ASSERT_EQ(PlotConeSides, 16);
  Integer SidesSeen = -1;
  S->OnGetBarStyle = [&](TCustomBarSeries*, Integer I, TBarStyle& Style) {
    if (I == 0) {
      Style = bsSlantCube;
      return;
    }
    SidesSeen = PlotConeSides;
    throw Exception("bar style refused");
  };
  EXPECT_THROW(Rig.Draw(), Exception);
  EXPECT_EQ(SidesSeen, 16);
  EXPECT_EQ(PlotConeSides, 16);
}

TEST(BarSeries, ClicksFindTheBarUnderThePoint) {
  TChartRig Rig;
  Rig.Chart->BottomAxis()->SetFixedRange(0, 4);
  Rig.Chart->LeftAxis()->SetFixedRange(-10, 10);
  auto* S = AddBars(Rig, clRed, {{1, 5}, {2, -5}, {3, 8}});
  Rig.Draw();
  const struct {
    Integer X, Y, Expected;
  } Cases[] = {
      {60, 80, 0},    // inside the first bar (60 .. 110 down to the origin)
      {60, 50, -1},   // above its top
      {110, 150, 1},  // inside the bar below the origin
      {110, 100, -1}, // above the origin, where the second bar is not
      {160, 40, 2},
      {85, 100, -1},  // between two bars
  };
  for (const auto& C : Cases) EXPECT_EQ(S->PointIndexAtPixel(C.X, C.Y), C.Expected) << C.X << "," << C.Y;

  S->SetBarStyle(bsPyramid);
  EXPECT_EQ(S->PointIndexAtPixel(160, 32), 2) << "near the apex";
  EXPECT_EQ(S->PointIndexAtPixel(145, 35), -1) << "beside the apex";
}

TEST(BarSeries, AHiddenSeriesHasNoBarSize) {
  TChartRig Rig;
  auto* S = AddBars(Rig, clRed, {{1, 5}});
  S->SetActive(false);
  Integer L = 0, R = 0;
  S->PrepareBeforeChartDraw();
  S->HorizMarginsNeeded(L, R);
  EXPECT_EQ(S->BarSize, 0);
  EXPECT_EQ(S->PointIndexAtPixel(10, 10), -1);
}

TEST(HorizBarSeries, BarsRunAlongXFromTheOrigin) {
  TChartRig Rig;
  Rig.Chart->LeftAxis()->SetFixedRange(0, 4);
  auto* S = Rig.Add<THorizBarSeries>();
  S->SetSeriesColor(clRed);
  S->Marks()->SetVisible(false);
  S->AppendXY(6, 1);
  S->AppendXY(3, 2);
  Rig.Draw();
  // Y 1 at pixel 160, Y 2 at 110; X 6 at pixel 130.
  EXPECT_EQ(S->BarSize, 46);
  EXPECT_EQ(Rig.Px(100, 160), clRed);
  EXPECT_EQ(Rig.Px(135, 160), clWhite);
  EXPECT_EQ(Rig.Px(60, 110), clRed);
  EXPECT_EQ(Rig.Px(80, 110), clWhite);
  EXPECT_EQ(S->PointIndexAtPixel(100, 160), 0);
  EXPECT_EQ(S->PointIndexAtPixel(80, 110), -1);
}

// The two orientations are one series with the axes swapped: each case runs
// on a vertical and on a horizontal series fed the same (category, value)
// points, and reads the results along the category and the value axis.
TEST(BarSeries, BothOrientationsFollowTheSameRules) {
  struct TOrientation {
    const char* Name;
    bool Horizontal;
  };
  for (const TOrientation O : {TOrientation{"vertical", false}, TOrientation{"horizontal", true}}) {
    SCOPED_TRACE(O.Name);
    TChartRig Rig;
    Rig.Chart->BottomAxis()->SetFixedRange(-10, 20);
    Rig.Chart->LeftAxis()->SetFixedRange(-10, 20);
    TChartAxis* ValueAxis = O.Horizontal ? Rig.Chart->BottomAxis() : Rig.Chart->LeftAxis();
    auto Make = [&](TColor Colour, std::initializer_list<std::pair<Double, Double>> Points) -> TCustomBarSeries* {
      TCustomBarSeries* S = O.Horizontal ? static_cast<TCustomBarSeries*>(Rig.Add<THorizBarSeries>())
                                         : static_cast<TCustomBarSeries*>(Rig.Add<TBarSeries>());
      S->SetSeriesColor(Colour);
      S->Marks()->SetVisible(false);
      for (const auto& P : Points) O.Horizontal ? S->AppendXY(P.second, P.first) : S->AppendXY(P.first, P.second);
      return S;
    };
    auto CategoryPx = [&](TCustomBarSeries* S, Integer I) { return O.Horizontal ? S->ScreenYOfPoint(I) : S->ScreenXOfPoint(I); };
    auto ValuePx = [&](TCustomBarSeries* S, Integer I) { return O.Horizontal ? S->ScreenXOfPoint(I) : S->ScreenYOfPoint(I); };
    auto ValueToPx = [&](TCustomBarSeries* S, Double V) { return O.Horizontal ? S->XValueToScreen(V) : S->YValueToScreen(V); };
    auto Highest = [&](TCustomBarSeries* S) { return O.Horizontal ? S->HighestX() : S->HighestY(); };
    auto Lowest = [&](TCustomBarSeries* S) { return O.Horizontal ? S->LowestX() : S->LowestY(); };
    auto HighestCategory = [&](TCustomBarSeries* S) { return O.Horizontal ? S->HighestY() : S->HighestX(); };

    Make(clGreen, {{0, 1}});
    TCustomBarSeries* S = Make(clRed, {{1, 10}, {2, -5}, {3, 2}});
    S->SetYOrigin(5);  // the origin of unstacked bars: stacks ignore it
    S->SetMultiBar(mbSelfStack);
    EXPECT_EQ(Highest(S), 10);
    EXPECT_EQ(Lowest(S), -5);
    EXPECT_EQ(HighestCategory(S), 1) << "the series' place in the chart";
    Rig.Draw();
    for (Integer I = 1; I < 3; ++I) EXPECT_EQ(CategoryPx(S, I), CategoryPx(S, 0));
    EXPECT_EQ(ValuePx(S, 2), ValueToPx(S, 7));

    // Painting order of stacked bars: a segment going up its axis is painted
    // forward, one going down backward, whatever the origin of unstacked bars;
    // an inverted value axis turns both.
    struct TOrder {
      TMultiBar Mode;
      bool Inverted;
      Integer Index;
      bool Forward;
    };
    const TOrder Orders[] = {
        {mbSelfStack, false, 0, true}, {mbSelfStack, false, 1, false}, {mbSelfStack, false, 2, true},
        {mbSelfStack, true, 2, false}, {mbStacked, false, 2, true},     {mbStacked, false, 1, false},
        {mbStacked, true, 1, true},    {mbStacked100, false, 1, true},  {mbStacked100, true, 0, false},
    };
    for (const TOrder& C : Orders) {
      SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(C.Mode) << " inverted " << C.Inverted
                                      << " point " << C.Index);
      S->SetMultiBar(C.Mode);
      ValueAxis->SetInverted(C.Inverted);
      Rig.Draw();
      EXPECT_EQ(S->PaintsSeriesForward(C.Index), C.Forward);
    }
    ValueAxis->SetInverted(false);

    // The click test along both axes: the middle of each bar, and just past its value end.
    S->SetMultiBar(mbNone);
    S->SetYOrigin(0);
    (O.Horizontal ? Rig.Chart->LeftAxis() : Rig.Chart->BottomAxis())->SetFixedRange(-1, 5);
    Rig.Draw();
    for (Integer I = 0; I < 3; ++I) {
      const Integer Across = CategoryPx(S, I) + S->BarSize / 2;
      const Integer Along = (ValuePx(S, I) + S->BarOriginPixel(I, 0)) / 2;
      const Integer Past = ValuePx(S, I) + (ValuePx(S, I) > S->BarOriginPixel(I, 0) ? 3 : -3);
      EXPECT_EQ(O.Horizontal ? S->PointIndexAtPixel(Along, Across) : S->PointIndexAtPixel(Across, Along), I);
      EXPECT_EQ(O.Horizontal ? S->PointIndexAtPixel(Past, Across) : S->PointIndexAtPixel(Across, Past), -1);
    }
  }
}

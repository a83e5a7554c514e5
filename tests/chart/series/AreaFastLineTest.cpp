// Area series (fills to the origin, YOrigin, stacking, stairs, gradients)
// and the fast line (merged columns against every segment, the entering
// segment, drawing appended points without a repaint, clicks, steps).
#include "SeriesTestSupport.h"

#include <cstdlib>
#include <random>
#include <vector>

namespace {

using R = TChartRig;

// Points go in after the colour and before any drawing; the caller draws when all series and axis
// settings are in place.
TAreaSeries* AddArea(TChartRig& Rig, TColor Colour, std::initializer_list<std::pair<Double, Double>> Points) {
  auto* S = Rig.Add<TAreaSeries>();
  S->SetSeriesColor(Colour);
  for (const auto& P : Points) S->AppendXY(P.first, P.second);
  return S;
}

// Reads the 220 by 220 picture row by row, so two pictures can be compared index by index.
std::vector<TColor> AllPixels(const TChartRig& Rig) {
  std::vector<TColor> V;
  for (Integer Y = 0; Y < 220; ++Y)
    for (Integer X = 0; X < 220; ++X) V.push_back(Rig.Px(X, Y));
  return V;
}

}  // namespace

// The rig maps value v of its 0 to 10 axes to pixel 10 + 20 v across and 210 - 20 v down. The
// level line at 5 is therefore at y 110 and runs from x 30 to 190; the four pixels lie below it,
// near the plot's bottom, above it and left of its first point.
TEST(AreaSeries, FillsBetweenTheLineAndItsOrigin) {
  TChartRig Rig;
  auto* S = AddArea(Rig, clRed, {{1, 5}, {9, 5}});
  Rig.Draw();
  EXPECT_EQ(Rig.Px(100, 150), clRed);
  EXPECT_EQ(Rig.Px(100, 205), clRed);
  EXPECT_EQ(Rig.Px(100, 100), clWhite);
  EXPECT_EQ(Rig.Px(20, 150), clWhite);

  // YOrigin 10 under values 20..30 (axis 0..40, value v at pixel 210 - 5 v).
  TChartRig Origin;
  Origin.Chart->LeftAxis()->SetFixedRange(0, 40);
  auto* O = AddArea(Origin, clRed, {{1, 20}, {9, 30}});
  O->SetUseYOrigin(true);
  O->SetYOrigin(10);
  Origin.Draw();
  EXPECT_EQ(Origin.Px(100, 150), clRed);
  // The origin 10 is at pixel 160, so the fill ends between the two pixels tested although the
  // axis goes on to 210.
  EXPECT_EQ(Origin.Px(100, 170), clWhite);
  // The origin counts as part of the series' extent, although the smallest value is 20.
  EXPECT_EQ(O->LowestY(), 10);
  EXPECT_EQ(O->HighestY(), 30);
  (void)S;
}

TEST(AreaSeries, StackingTable) {
  TChartRig Rig;
  Rig.Chart->LeftAxis()->SetFixedRange(-10, 10);  // value v at pixel 110 - 10 v
  auto* A = AddArea(Rig, clRed, {{1, 3}, {2, -2}, {3, 0}});
  auto* B = AddArea(Rig, clBlue, {{1, 4}, {2, -1}, {3, 0}});
  // Set on A alone, after both series are on the chart; B must follow.
  A->SetMultiArea(maStacked);
  EXPECT_EQ(B->Stacked(), cssStack) << "stacking is shared by the class";
  Rig.Draw();
  // 3 + 4 = 7 gives pixel 110 - 70 = 40. At the next point -2 - 1 = -3 gives 140, and 80 below is
  // the top of A's 3.
  EXPECT_EQ(B->ScreenYOfPoint(0), 40) << "positives on positives";
  EXPECT_EQ(B->ScreenYOfPoint(1), 140) << "negatives on negatives";
  EXPECT_EQ(B->AreaOriginPosition(0), 80) << "the top of the series below";
  EXPECT_EQ(B->HighestY(), 7);
  EXPECT_EQ(B->LowestY(), -3);

  A->SetMultiArea(maStacked100);
  Rig.Draw();
  // A zero total puts both series at the value axis' end pixel.
  EXPECT_EQ(A->ScreenYOfPoint(2), 210);
  EXPECT_EQ(B->ScreenYOfPoint(2), 210);
  // A holds 3 of 7 and B the other 4, so the upper series ends at exactly 100 percent.
  EXPECT_EQ(B->ScreenYOfPoint(0), B->YValueToScreen(100));
  EXPECT_EQ(A->HighestY(), 100);
  EXPECT_EQ(A->LowestY(), 0);

  // MultiArea is a view of Stacked.
  A->SetStacked(cssOverlap);
  // An overlap has no counterpart in MultiArea and reads back as maNone.
  EXPECT_EQ(A->MultiArea(), maNone);
  A->SetMultiArea(maStacked);
  EXPECT_EQ(A->Stacked(), cssStack);
}

TEST(AreaSeries, StairsFillEachStep) {
  // (1, 2) to (5, 6): pixels (30, 170) to (110, 90).
  for (bool Inverted : {false, true}) {
    TChartRig Rig;
    auto* S = AddArea(Rig, clRed, {{1, 2}, {5, 6}});
    S->SetStairs(true);
    S->SetInvertedStairs(Inverted);
    Rig.Draw();
    // Pixel (70, 150) stands for x 3, y 3. Normal stairs stay at 2 until x 5 and leave it white;
    // inverted ones rise to 6 at x 1 and cover it.
    EXPECT_EQ(Rig.Px(70, 150) == clRed, Inverted) << "above the first level";
    // Value 1 lies under both shapes, and pixel 80, value 6.5, lies over both.
    EXPECT_EQ(Rig.Px(70, 190), clRed);
    EXPECT_EQ(Rig.Px(70, 80), clWhite);
  }
}

TEST(AreaSeries, AGradientReachesTheOriginBelowTheData) {
  // The axis starts far below the values: the origin (pixel 210) lies below
  // the lowest value's pixel (60).
  TChartRig Rig;
  Rig.Chart->LeftAxis()->SetFixedRange(-10, 10);
  auto* S = AddArea(Rig, clRed, {{1, 5}, {9, 8}});
  S->Gradient()->SetVisible(true);
  S->Gradient()->SetStartColor(clBlue);
  S->Gradient()->SetEndColor(clRed);
  Rig.Draw();
  // Only "not white" is asked, since the blended colour depends on the height. A gradient confined
  // to the values' own span, pixels 30 to 60, would leave all four pixels white.
  for (Integer Y : {70, 120, 180, 205}) EXPECT_NE(Rig.Px(100, Y), clWhite) << "y " << Y;
}

// Each case is drawn twice, merged in pass 0 and segment by segment in pass 1, and the pictures
// must be identical. Merging is a shortcut for speed, so not a single pixel may differ.
TEST(AreaSeries, MergedColumnsGiveTheSamePixelsAsEverySegment) {
  // Many points to a pixel column, single and stacked, with and without the
  // area lines and the top line, the axis inverted, values off the plot.
  const struct {
    const char* Name;
    TMultiArea Stack;
    bool AreaLines, TopLine, Inverted;
    Double Low, High;
  } Cases[] = {{"single", maNone, true, true, false, 1, 9},
               {"stacked", maStacked, true, true, false, 0, 4},
               {"stacked 100 %", maStacked100, true, true, false, 1, 97},
               {"no area lines", maNone, false, true, false, 1, 9},
               {"no top line, inverted axis", maNone, true, false, true, 1, 9},
               {"off the plot", maNone, true, true, false, -5, 15}};
  for (const auto& C : Cases) {
    std::vector<TColor> Pictures[2];
    for (Integer Pass = 0; Pass < 2; ++Pass) {
      TChartRig Rig;
      if (C.Stack == maStacked100) Rig.Chart->LeftAxis()->SetFixedRange(0, 100);
      Rig.Chart->BottomAxis()->SetInverted(C.Inverted);
      // Seeded inside the pass, so both passes plot the same values; the three stacked series draw
      // on from one generator and differ from each other.
      std::mt19937 Random(5);
      std::uniform_real_distribution<Double> Value(C.Low, C.High);
      for (Integer K = 0; K < 3; ++K) {
        auto* S = Rig.Add<TAreaSeries>();
        S->SetSeriesColor(K == 0 ? clRed : K == 1 ? clBlue : clLime);
        S->AreaLinesPen()->SetVisible(C.AreaLines);
        // The middle series takes clDefault for its area lines, so that colour goes through both
        // ways of drawing too.
        S->AreaLinesPen()->SetColor(K == 1 ? clDefault : clBlack);
        S->LinePen()->SetVisible(C.TopLine);
        S->LinePen()->SetColor(clYellow);
        S->MergeColumns = Pass == 0;
        // 6000 points over 11 units of 20 pixels are about 27 to a column. The x values run from
        // -0.5 to nearly 10.5, so points also lie off both ends of the axis.
        for (Integer I = 0; I < 6000; ++I) S->AppendXY(-0.5 + 11.0 * I / 6000, Value(Random));
        // Unstacked cases compare a single series.
        if (C.Stack == maNone) break;
      }
      // Called once all series exist; setting one switches the others, as StackingTable checks.
      // The cast holds because only area series were added.
      if (C.Stack != maNone) static_cast<TAreaSeries*>(Rig.Chart->SeriesAt(0))->SetMultiArea(C.Stack);
      Rig.Draw();
      Pictures[Pass] = AllPixels(Rig);
    }
    // Counting the differences gives one failure per case instead of up to 48400.
    size_t Differences = 0;
    for (size_t I = 0; I < Pictures[0].size(); ++I) Differences += Pictures[0][I] != Pictures[1][I];
    EXPECT_EQ(Differences, 0u) << C.Name;
  }
}

// The same comparison for the fast line, here with points at irregular distances: about 83 of them
// to a pixel column, some beyond either end of the axis.
TEST(FastLine, MergedColumnsGiveTheSamePixelsAsEverySegment) {
  const struct {
    const char* Name;
    bool Log, View3D;
    Double Low, High;
  } Cases[] = {{"linear", false, false, 0, 10},
               {"linear, points off the plot", false, false, -5, 15},
               {"log", true, false, 0.5, 40},
               {"3-D", false, true, 0, 10}};
  for (const auto& C : Cases) {
    std::mt19937 Random(7);
    std::uniform_real_distribution<Double> Value(C.Low, C.High);
    std::vector<Double> X(20000);
    for (Double& V : X) V = std::uniform_real_distribution<Double>(-1, 11)(Random);
    // Puts the points of one pixel column next to each other, the situation merging is for.
    std::sort(X.begin(), X.end());
    std::vector<TColor> Pictures[2];
    for (Integer Pass = 0; Pass < 2; ++Pass) {
      TChartRig Rig;
      if (C.Log) {
        // The positive range comes first, since zero has no place on a logarithmic scale. Values
        // from 0.5 to 40 overshoot it at both ends.
        Rig.Chart->LeftAxis()->SetFixedRange(1, 30);
        Rig.Chart->LeftAxis()->SetLogarithmic(true);
      }
      Rig.Chart->SetView3D(C.View3D);
      auto* S = Rig.Add<TFastLineSeries>();
      S->SetSeriesColor(clRed);
      S->MergeColumns = Pass == 0;
      // Restarted in each pass, so both pictures show the same heights over the shared X.
      std::mt19937 Same(11);
      for (Double V : X) S->AppendXY(V, Value(Same));
      Rig.Draw();
      Pictures[Pass] = AllPixels(Rig);
    }
    size_t Differences = 0;
    for (size_t I = 0; I < Pictures[0].size(); ++I) Differences += Pictures[0][I] != Pictures[1][I];
    EXPECT_EQ(Differences, 0u) << C.Name;
  }
}

TEST(FastLine, ThePolylineEntersFromThePointBeforeTheFirstVisible) {
  TChartRig Rig;
  Rig.Chart->BottomAxis()->SetFixedRange(4.5, 9.5);  // 40 pixels per unit
  auto* S = Rig.Add<TFastLineSeries>();
  S->SetSeriesColor(clRed);
  for (Integer I = 0; I <= 9; ++I) S->AppendXY(I, I % 2 == 0 ? 2 : 8);
  Rig.Draw();
  // Point 4 lies left of 4.5, so 5 is the first inside; yet the line must start from 4, or the
  // stretch between pixels 10 and 30 would stay empty.
  EXPECT_EQ(S->VisibleFirst, 5);
  EXPECT_EQ(S->StartPoint, S->PointPixels(4));
  // At x 4.75 the segment from (4, 2) to (5, 8) is at y 6.5: pixel 80.
  EXPECT_EQ(Rig.Px(20, 80), clRed);
}

// The series colour and the pen's colour act as one setting: changing either is seen through the
// other.
TEST(FastLine, ColourAndPenGoTogether) {
  TChartRig Rig;
  auto* S = Rig.Add<TFastLineSeries>();
  S->SetSeriesColor(clRed);
  EXPECT_EQ(S->LinePen()->Color(), clRed);
  TChartPen Blue;
  Blue.SetColor(clBlue);
  S->SetLinePen(&Blue);
  EXPECT_EQ(S->SeriesColor(), clBlue);
}

TEST(FastLine, ClicksFindPointsAndSegments) {
  TChartRig Rig;
  auto* S = Rig.Add<TFastLineSeries>();
  for (Integer I = 0; I < 5; ++I) S->AppendXY(2 * I, I % 2 == 0 ? 2 : 6);
  Rig.Draw();
  // Points 2 (4, 2) and 3 (6, 6): pixels (90, 170) and (130, 90).
  EXPECT_EQ(S->PointIndexAtPixel(110, 130), 2);
  // Point 3 is also the end of segment 2, but a hit on a point goes before a hit on a segment.
  EXPECT_EQ(S->PointIndexAtPixel(130, 90), 3);
  // Thirty pixels above the middle of the segment, too far to count as a hit.
  EXPECT_EQ(S->PointIndexAtPixel(110, 100), -1);
}

TEST(FastLine, StairsDrawSteps) {
  for (bool Inverted : {false, true}) {
    TChartRig Rig;
    auto* S = Rig.Add<TFastLineSeries>();
    S->SetSeriesColor(clRed);
    S->SetStairs(true);
    S->SetInvertedStairs(Inverted);
    S->AppendXY(1, 2);
    S->AppendXY(5, 6);
    Rig.Draw();
    // Normal: along y 170 to x 110, then up; inverted: up at x 30, then along y 90.
    EXPECT_EQ(Rig.Px(70, 170) == clRed, !Inverted);
    EXPECT_EQ(Rig.Px(70, 90) == clRed, Inverted);
    // The midpoint of the straight line between the two points, which stairs must leave out.
    EXPECT_EQ(Rig.Px(70, 130), clWhite) << "no diagonal";
  }
}

// The rig's bitmap holds the normal drawing, while a second bitmap plays the screen that the new
// segment goes to directly.
TEST(FastLine, WithoutAutoRepaintAnAppendedPointDrawsOneSegmentAtOnce) {
  TChartRig Rig;
  TBitmap Screen;
  Screen.SetPixelFormat(pf24bit);
  Screen.SetSize(220, 220);
  Rig.Chart->SetDeviceCanvas(Screen.Canvas());
  auto* S = Rig.Add<TFastLineSeries>();
  S->SetSeriesColor(clRed);
  S->SetAutoRepaint(false);
  S->AppendXY(1, 1);  // not drawn yet: nothing happens
  S->AppendXY(3, 3);
  Rig.Draw();
  // Puts the finished picture on the screen bitmap, so the later comparison sees the new segment
  // alone.
  Screen.Canvas()->Draw(0, 0, Rig.Bmp.get());
  auto ScreenPx = [&](Integer X, Integer Y) { return static_cast<TColor>(Screen.Image()->GetColor(X, Y)); };
  std::vector<TColor> Before;
  for (Integer Y = 0; Y < 220; ++Y)
    for (Integer X = 0; X < 220; ++X) Before.push_back(ScreenPx(X, Y));
  // Taken after the normal drawing; an equal count after the append means the chart did not draw
  // itself again.
  const Integer Draws = Rig.Chart->DrawCount();

  S->AppendXY(5, 1);  // from (70, 150) to (110, 190)
  EXPECT_EQ(Rig.Chart->DrawCount(), Draws) << "no repaint";
  size_t Changed = 0;
  for (Integer Y = 0; Y < 220; ++Y)
    for (Integer X = 0; X < 220; ++X) {
      if (ScreenPx(X, Y) == Before[static_cast<size_t>(Y * 220 + X)]) continue;
      ++Changed;
      EXPECT_EQ(ScreenPx(X, Y), clRed);
      EXPECT_TRUE(X >= 70 && X <= 110 && Y >= 150 && Y <= 190) << X << "," << Y;
    }
  // The diagonal covers 41 pixels with both ends. Its first one is red already from the earlier
  // segment, and the last may be left out by the line drawing, which leaves 39.
  EXPECT_GE(Changed, 39u);
  EXPECT_EQ(ScreenPx(90, 170), clRed);
}

TEST(FastLine, ItsSettingsStringAppliesDespiteTheBlankInItsTypeName) {
  TChartRig Rig;
  PlotEngineStartup();
  RegisterChartSeriesClasses();
  auto* A = Rig.Add<TFastLineSeries>();
  A->SetSeriesColor(clGreen);
  A->Marks()->SetAngle(30);
  auto* B = Rig.Add<TFastLineSeries>();
  // A different colour to start with, so the green below can only come from the string.
  B->SetSeriesColor(clRed);
  EXPECT_TRUE(SeriesFromSettingsString(B, SeriesToSettingsString(A)));
  EXPECT_EQ(B->SeriesColor(), clGreen);
  EXPECT_EQ(B->LinePen()->Color(), clGreen);
  EXPECT_EQ(B->Marks()->Angle(), 30);

  // The gallery's nine standard entries in their order.
  std::vector<TClass> Standard;
  // Keeps registration order and skips other gallery pages, so entries added there do not disturb
  // the comparison.
  for (Integer I = 0; I < RegisteredSeriesTypes->Count(); ++I)
    if (*RegisteredSeriesTypes->SeriesTypeAt(I)->GalleryPage == "Standard")
      Standard.push_back(RegisteredSeriesTypes->SeriesTypeAt(I)->SeriesClass);
  const std::vector<TClass> Expected{TLineSeries::StaticClass(),      TBarSeries::StaticClass(),
                                     THorizBarSeries::StaticClass(),  TAreaSeries::StaticClass(),
                                     TPointSeries::StaticClass(),     TPieSeries::StaticClass(),
                                     TFastLineSeries::StaticClass(),  THorizLineSeries::StaticClass(),
                                     THorizAreaSeries::StaticClass()};
  EXPECT_EQ(Standard, Expected);
}

// Axis scales: ranges from series and from the user, linear, logarithmic and
// signed-logarithmic conversions both ways, and the setters' checks.
#include "tests/chart/engine/ChartTestSeries.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Gives the chart a plot rectangle of 200 x 200 at (100, 50) without drawing.
void PlaceAxes(TCustomAxisPanel* C) {
  // Does the layout a draw would otherwise do: the rectangle, the sizes derived from it, then for
  // each axis its scale functions, value range and pixel range. Call it again after changing data,
  // ranges or the logarithmic setting, before reading positions.
  C->PlotRect = {100, 50, 300, 250};
  C->RecalcPlotRectSize();
  for (Integer I = 0; I < C->Axes()->Count(); ++I) {
    TChartAxis* A = C->Axes()->AxisAt(I);
    A->ChooseScaleFunctions();
    A->ComputeAutoRange();
    A->RecalcPixelRange();
  }
}

}  // namespace

TEST(AxisScale, SignedLogFunctionsRoundTrip) {
  for (Double C : {1.0, 1.0 / 9, 0.001})
    for (Double X : {-12345.0, -1.0, -0.01, 0.0, 0.5, 7.0, 1e6}) {
      const Double Y = SignedLogScale(C, X);
      // The tolerance is relative for large values and absolute for small ones: 1e-3 at 1e6, but
      // 1e-9 at 0.5 and at 0.
      EXPECT_NEAR(SignedLogUnscale(C, Y), X, 1e-9 * std::max(1.0, std::fabs(X))) << "c " << C << " x " << X;
      EXPECT_EQ(Y < 0, X < 0);
    }
  // With a constant of 1 both results fit log10(1 + |x|) with the sign of x put back: 9 gives
  // log10(10) = 1, and -99 gives -log10(100) = -2.
  EXPECT_DOUBLE_EQ(SignedLogScale(1, 9), 1);
  EXPECT_DOUBLE_EQ(SignedLogScale(1, -99), -2);
}

TEST(AxisScale, SettersRejectBadValues) {
  TChartRig Rig;
  TChartAxis* A = Rig.Chart->LeftAxis();
  // A base of 1 has a logarithm of zero, which cannot be divided by, and bases of zero or less
  // have no real logarithm. 0.5 is a valid base and is kept.
  for (Double Base : {1.0, 0.0, -2.0}) EXPECT_THROW(A->SetLogarithmicBase(Base), AxisException) << Base;
  A->SetLogarithmicBase(0.5);
  EXPECT_EQ(A->LogarithmicBase(), 0.5);
  EXPECT_THROW(A->SetIncrement(-1), AxisException);
  EXPECT_THROW(A->SetLabelsSeparation(-1), AxisException);
  A->SetLabelsSeparation(0);
  A->SetMaximum(10);
  // Each limit is checked against the other: 11 is above the maximum of 10, and -1 further down is
  // below the minimum of 0.
  EXPECT_THROW(A->SetMinimum(11), AxisException);
  EXPECT_EQ(A->Minimum(), 0) << "a refused value leaves the old one";
  EXPECT_THROW(A->SetMaximum(-1), AxisException);
  // Angles wrap at a full turn: 450 - 360 = 90.
  A->SetLabelsAngle(450);
  EXPECT_EQ(A->LabelsAngle(), 90);
  // Zero is not refused here but raised to 0.01, so the value read back differs from the one set.
  A->SetZPosition(0);
  EXPECT_DOUBLE_EQ(A->ZPosition(), 0.01);
}

TEST(AxisScale, AutomaticFlagsFollowEachOther) {
  TChartRig Rig;
  TChartAxis* A = Rig.Chart->BottomAxis();
  // Automatic holds only while both ends are automatic. Fixing the minimum clears it, and
  // releasing the minimum restores it because the maximum was automatic all along.
  A->SetAutomaticMinimum(false);
  EXPECT_FALSE(A->Automatic());
  A->SetAutomaticMinimum(true);
  EXPECT_TRUE(A->Automatic());
  A->SetAutomatic(false);
  EXPECT_FALSE(A->AutomaticMaximum());
  // Equal limits would leave a span of zero, so the maximum is moved up by 1e-10. Limits in the
  // wrong order are swapped, as with 8 and 2 below.
  A->SetFixedRange(5, 5);
  EXPECT_EQ(A->Minimum(), 5);
  EXPECT_DOUBLE_EQ(A->Maximum(), 5 + 1e-10);
  A->SetFixedRange(8, 2);
  EXPECT_EQ(A->Minimum(), 2);
  EXPECT_EQ(A->Maximum(), 8);
}

TEST(AxisScale, RangesComeFromTheSeriesOfEachAxis) {
  TChartRig Rig;
  TCustomChart* C = Rig.Chart.get();
  TTestLineSeries* S = Rig.AddLine({{1, 10}, {4, -2}, {3, 7}});
  S->SetActive(false);
  PlaceAxes(C);
  // The only series is inactive: it still gives its range.
  EXPECT_EQ(C->BottomAxis()->ScaleMinimum(), 1);
  EXPECT_EQ(C->BottomAxis()->ScaleMaximum(), 4);
  EXPECT_EQ(C->LeftAxis()->ScaleMinimum(), -2);
  EXPECT_EQ(C->LeftAxis()->ScaleMaximum(), 10);

  S->SetActive(true);
  TTestLineSeries* Wide = Rig.AddLine({{-100, 50}, {100, 60}});
  // The flag concerns x only: -100 to 100 is ignored, while the y values 50 and 60 still count.
  Wide->ExcludeFromHorizRange = true;
  PlaceAxes(C);
  EXPECT_EQ(C->BottomAxis()->ScaleMinimum(), 1) << "excluded from the horizontal range";
  EXPECT_EQ(C->LeftAxis()->ScaleMaximum(), 60) << "still widens the vertical axis";
  EXPECT_FALSE(C->IsAxisShown(C->TopAxis())) << "no series on the top axis";
  EXPECT_TRUE(C->IsAxisShown(C->BottomAxis()));

  // After a zoom the axes keep the user's range until the zoom is undone.
  C->AxesAutomatic = false;
  C->BottomAxis()->SetFixedRange(2, 3);
  PlaceAxes(C);
  EXPECT_EQ(C->BottomAxis()->ScaleMinimum(), 2);
  EXPECT_EQ(C->BottomAxis()->ScaleMaximum(), 3);
}

TEST(AxisScale, EmptyChartShowsEverySideAxis) {
  TChartRig Rig;
  // Once a chart has series, an axis that none of them uses is hidden, like the top axis in the
  // test above. With no series at all, the four side axes stay visible.
  for (TChartAxis* A : {Rig.Chart->LeftAxis(), Rig.Chart->RightAxis(), Rig.Chart->TopAxis(), Rig.Chart->BottomAxis()})
    EXPECT_TRUE(Rig.Chart->IsAxisShown(A));
}

TEST(AxisScale, LastPageIsStretchedUnlessScaled) {
  TChartRig Rig;
  TCustomChart* C = Rig.Chart.get();
  auto* S = Rig.AddLine({});
  for (Integer I = 0; I < 45; ++I) S->AppendXY(I, I * 2);
  C->SetMaxPointsPerPage(10);
  C->SetScaleLastPage(false);
  // 45 points at 10 a page make four full pages and a fifth with 5 points. Pages count from 1, so
  // 99 is cut to 5 and 0 is raised to 1.
  C->SetPage(99);
  EXPECT_EQ(C->Page(), 5);
  C->SetPage(0);
  EXPECT_EQ(C->Page(), 1);
  C->SetPage(5);
  PlaceAxes(C);
  // The last page holds x from 40 to 44, a span of 4. It is stretched by the page size over the
  // points present, 10 / 5, to a span of 8.
  EXPECT_EQ(C->BottomAxis()->ScaleMinimum(), 40);
  EXPECT_EQ(C->BottomAxis()->ScaleMaximum(), 48) << "40 + 4 x 10 / 5";
  EXPECT_THROW(C->SetMaxPointsPerPage(-1), ChartException);
  EXPECT_THROW(C->SetChart3DPercent(0), Exception);
}

TEST(AxisScale, RoundAutoRange) {
  TChartRig Rig;
  TCustomChart* C = Rig.Chart.get();
  TTestLineSeries* S = Rig.AddLine({{0, 0}, {10, 10}});
  TChartAxis* B = C->BottomAxis();
  B->RoundAutoRange = true;
  B->SetIncrement(3);
  PlaceAxes(C);
  // With an increment of 3 the minimum 0 is already a multiple, and the maximum 10 goes up to 12.
  EXPECT_EQ(B->ScaleMinimum(), 0);
  EXPECT_EQ(B->ScaleMaximum(), 12);
  S->StoreXValue(1, 9.0000000001);
  // The statistics are cached, so they are refreshed after the overwrite and before the axis takes
  // its range from them.
  S->XValues()->RecalcStats();
  PlaceAxes(C);
  EXPECT_DOUBLE_EQ(B->ScaleMaximum(), 9) << "within 1e-10 of a multiple";

  // Logarithmic ranges widen to whole decades: 20 to 80 becomes 10 to 100. A single value of 100
  // has no span, so it gets a decade on each side, 10 to 1000.
  const struct {
    Double Lo, Hi, ExpLo, ExpHi;
  } LogCases[] = {{20, 80, 10, 100}, {100, 100, 10, 1000}};
  B->SetIncrement(0);
  B->SetLogarithmic(true);
  for (const auto& L : LogCases) {
    S->StoreXValue(0, L.Lo);
    S->StoreXValue(1, L.Hi);
    S->XValues()->RecalcStats();
    PlaceAxes(C);
    EXPECT_NEAR(B->ScaleMinimum(), L.ExpLo, 1e-9) << L.Lo << ".." << L.Hi;
    EXPECT_NEAR(B->ScaleMaximum(), L.ExpHi, 1e-9) << L.Lo << ".." << L.Hi;
  }
}

TEST(AxisScale, SignedLogSwitchesOnForZeroAndNegativeValues) {
  TChartRig Rig;
  TCustomChart* C = Rig.Chart.get();
  Rig.AddLine({{0, -50}, {1, 2000}});
  TChartAxis* L = C->LeftAxis();
  L->SetLogarithmic(true);
  PlaceAxes(C);
  EXPECT_TRUE(L->SignedLog);
  EXPECT_NEAR(L->SignedLogConstant, 1.0 / 9, 1e-15);
  // Both ways through the pixels.
  for (Double V : {-50.0, -1.0, 0.0, 3.0, 2000.0}) {
    const Integer P = L->CalcPosValue(V);
    EXPECT_GE(P, L->ScaleStart());
    EXPECT_LE(P, L->ScaleEnd());
    // The way back uses the fractional pixel; a whole pixel would lose far more than the tolerance
    // allows.
    const Double Back = L->FloatPixelToValue(L->ValueToFloatPixel(V));
    EXPECT_NEAR(Back, V, 1e-9 * std::max(1.0, std::fabs(V)));
  }
  // A vertical scale starts at the top of the plot, so the maximum sits at ScaleStart and the
  // minimum at ScaleEnd.
  EXPECT_EQ(L->CalcPosValue(2000), L->ScaleStart());
  EXPECT_EQ(L->CalcPosValue(-50), L->ScaleEnd());
  EXPECT_LT(L->CalcPosValue(1), L->CalcPosValue(0)) << "values grow upward through zero";
}

TEST(AxisScale, LinearAndLogConversions) {
  TChartRig Rig;
  TCustomChart* C = Rig.Chart.get();
  TChartAxis* B = C->BottomAxis();
  TChartAxis* L = C->LeftAxis();
  B->SetFixedRange(0, 100);
  L->SetFixedRange(0, 100);
  PlaceAxes(C);
  ASSERT_EQ(B->ScaleStart(), 100);
  ASSERT_EQ(B->ScaleEnd(), 300);
  // 200 pixels for 100 units make 2 pixels a unit, so 25 lies 50 pixels in: 100 + 50 = 150 from
  // the left edge, and 250 - 50 = 200 up from the bottom.
  EXPECT_EQ(B->CalcPosValue(25), 150);
  EXPECT_EQ(L->CalcPosValue(25), 200);
  EXPECT_DOUBLE_EQ(B->PixelToValue(150), 25);
  EXPECT_DOUBLE_EQ(L->PixelToValue(200), 25);
  EXPECT_EQ(B->CalcPosValue(1e300), AxisPixelBound) << "clamped to the pixel bound";
  EXPECT_EQ(B->SpanToPixelCount(50), 100);
  EXPECT_EQ(B->SpanToPixelCount(-1), 0);
  B->SetInverted(true);
  L->SetInverted(true);
  // Inverting swaps the edge that is measured from, at once and without a new layout: 300 - 50 =
  // 250 and 50 + 50 = 100.
  EXPECT_EQ(B->CalcPosValue(25), 250);
  EXPECT_EQ(L->CalcPosValue(25), 100);
  EXPECT_DOUBLE_EQ(B->PixelToValue(250), 25);
  EXPECT_DOUBLE_EQ(L->PixelToValue(100), 25);
  B->SetInverted(false);
  L->SetInverted(false);

  B->SetFixedRange(1, 10000);
  L->SetFixedRange(1, 10000);
  B->SetLogarithmic(true);
  L->SetLogarithmic(true);
  PlaceAxes(C);
  // Four decades share 200 pixels, 50 each. 100 is two decades in, so it lies at 100 + 100 = 200
  // across and 250 - 100 = 150 down.
  EXPECT_EQ(B->CalcPosValue(100), 200) << "two of four decades";
  EXPECT_EQ(L->CalcPosValue(100), 150);
  EXPECT_NEAR(B->PixelToValue(200), 100, 1e-9);
  EXPECT_NEAR(L->PixelToValue(150), 100, 1e-9);
  EXPECT_EQ(B->PixelToValue(B->ScaleStart()), 1);
  EXPECT_EQ(L->PixelToValue(L->ScaleStart()), 10000);
  // Values a logarithmic scale cannot take go to the ends.
  EXPECT_EQ(B->CalcPosValue(0), 0);
  // The bottom axis tells the two apart: zero gives pixel 0, left of the plot, and a negative
  // value gives the start of the scale at 100. The left axis sends both to its lower end.
  EXPECT_EQ(B->CalcPosValue(-1), B->ScaleStart());
  EXPECT_EQ(L->CalcPosValue(0), L->ScaleEnd());
  EXPECT_EQ(L->CalcPosValue(-1), L->ScaleEnd());

  // A zero range puts everything in the middle.
  B->SetLogarithmic(false);
  // StoreRange keeps the limits equal, whereas SetFixedRange would move the maximum up by 1e-10.
  // The middle is (100 + 300) / 2 = 200.
  B->StoreRange(7, 7);
  PlaceAxes(C);
  EXPECT_EQ(B->CalcPosValue(3), 200);
  EXPECT_EQ(B->CalcPosValue(7), 200);
}

TEST(AxisScale, DateTimeAxisCannotBeLogarithmic) {
  TChartRig Rig;
  TTestLineSeries* S = Rig.AddLine({{45000, 1}, {45100, 2}});
  // The date flag is set on the series' x values, not on the axis, so the axis has to ask its
  // series before it accepts a logarithmic scale.
  S->XValues()->SetDateTime(true);
  EXPECT_THROW(Rig.Chart->BottomAxis()->SetLogarithmic(true), AxisException);
  EXPECT_FALSE(Rig.Chart->BottomAxis()->Logarithmic());
}

// Price series: candles (flat candles, close-to-close colours, long flat
// runs), volumes from a zero line, and the ADX and RSI indicators.
#include "SeriesTestSupport.h"

#include "chart/series/CandleCh.h"
#include "tests/support/CpuTime.h"

#include <functional>
#include <cmath>

namespace {

// F receives the three prices by reference and must set every one, since they are not initialised
// before the call. The index serves as X.
TOHLCSeries* Prices(TChartRig& Rig, Integer Count, const std::function<void(Integer, Double&, Double&, Double&)>& F) {
  auto* S = Rig.Add<TOHLCSeries>();
  for (Integer K = 0; K < Count; ++K) {
    Double H, L, C;
    F(K, H, L, C);
    // The close is passed as the open too, so the bars have no body and the indicators see only H,
    // L and C.
    S->AppendOHLC(K, C, H, L, C);
  }
  return S;
}

// The result series is set before the source is added, and the callers read the points straight
// after the return without drawing. Any style or period therefore has to be set on F before this
// call.
TChartSeries* ResultOf(TChartRig& Rig, TPlotFunction* F, TChartSeries* Source) {
  auto* R = Rig.Add<TLineSeries>();
  F->SetResultSeries(R);
  R->AddDataSource(Source, false);
  return R;
}

}  // namespace

TEST(Candles, AFlatCandleIsOnePixelHighInItsOwnColour) {
  TChartRig Rig;
  auto* S = Rig.Add<TCandleSeries>();
  S->SetUpCloseColor(clBlue);
  S->SetCandleWidth(6);
  S->AppendOHLC(5, 5, 8, 2, 5);  // at (110, 110)
  Rig.Draw();
  // Column 112 is inside the 6-pixel body but off the wick at 110, which would otherwise colour
  // the rows above and below.
  EXPECT_EQ(Rig.Px(112, 109), clBlue) << "the body, moved up one pixel";
  EXPECT_EQ(Rig.Px(112, 110), clWhite);
  EXPECT_EQ(Rig.Px(112, 108), clWhite);
  EXPECT_EQ(S->PointIndexAtPixel(112, 109), 0);
  EXPECT_EQ(S->PointIndexAtPixel(110, 60), 0) << "the wick";
  EXPECT_EQ(S->PointIndexAtPixel(130, 109), -1);
}

TEST(Candles, RelativeToCloseFollowsThePreviousClose) {
  TChartRig Rig;
  auto* S = Rig.Add<TCandleSeries>();
  S->SetColorStyle(cssRelativeToClose);
  // Each candle opens at its close, so only the previous close can tell them apart: 12 after 10 is
  // up, the repeated 12 stays up, 11 after 12 is down. The first has no predecessor and counts as
  // up.
  const Double Closes[] = {10, 12, 12, 11};
  for (Integer K = 0; K < 4; ++K) S->AppendOHLC(K, Closes[K], Closes[K] + 1, Closes[K] - 1, Closes[K]);
  const bool Up[] = {true, true, true, false};
  for (Integer K = 0; K < 4; ++K) EXPECT_EQ(S->IsUpCandle(K), Up[K]) << K;

  // A long flat run paints in one pass.
  TChartRig Long;
  auto* F = Long.Add<TCandleSeries>();
  F->SetColorStyle(cssRelativeToClose);
  F->SuspendRefresh();
  for (Integer K = 0; K < 200000; ++K) F->AppendOHLC(K * 1e-4, 5, 6, 4, 5);
  F->ResumeRefresh();
  // Walking back through the equal closes for each candle would take about 200000 * 200000 / 2 =
  // 2e10 steps, which this limit catches.
  EXPECT_LT(CpuSecondsOf([&] { Long.Draw(); }), 20 * SanitizerCostFactor) << "processor seconds";
  EXPECT_TRUE(F->IsUpCandle(199999));
}

TEST(Volumes, NegativeValuesReachDownFromTheOrigin) {
  TChartRig Rig;
  Rig.Chart->LeftAxis()->SetFixedRange(-10, 10);  // value v at pixel 110 - 10 v
  auto* V = Rig.Add<TVolumeSeries>();
  V->SetSeriesColor(clRed);
  V->SetUseYOrigin(true);
  V->SetYOrigin(0);
  V->AppendXY(5, -5);
  Rig.Draw();
  // The bar runs from the origin at pixel 110 down to -5 at pixel 160, so row 140 is inside and
  // row 100 above it.
  EXPECT_EQ(Rig.Px(110, 140), clRed);
  EXPECT_EQ(Rig.Px(110, 100), clWhite);
  EXPECT_EQ(V->PointIndexAtPixel(110, 150), 0);
  EXPECT_EQ(V->PointIndexAtPixel(110, 90), -1);
}

TEST(Indicators, ADXNeedsTwoPeriodsAndStaysFinite) {
  const struct {
    const char* Name;
    Integer Count;
    bool Rising;
    Integer ResultPoints;
  } Cases[] = {{"27 points", 27, true, 0}, {"28 points", 28, true, 2}, {"flat prices", 40, false, 14}};
  for (const auto& C : Cases) {
    TChartRig Rig;
    TOHLCSeries* S = Prices(Rig, C.Count, [&](Integer K, Double& H, Double& L, Double& Cl) {
      // Rising bars shift up by 1 each time, so all directional movement is upward and the index
      // is 100. Flat bars have no range at all, where a plain division would be 0 / 0.
      H = C.Rising ? K + 1 : 5;
      L = C.Rising ? K : 5;
      Cl = C.Rising ? K + 0.5 : 5;
    });
    auto* F = new TADXFunction(Rig.Chart.get());
    TChartSeries* R = ResultOf(Rig, F, S);
    ASSERT_EQ(R->PointCount(), C.ResultPoints) << C.Name;
    if (C.ResultPoints == 0) {
      EXPECT_EQ(F->UpLine()->PointCount(), 0) << C.Name;
      continue;
    }
    EXPECT_EQ(R->XValueAt(0), 26) << C.Name;
    EXPECT_EQ(F->UpLine()->XValueAt(0), 14) << C.Name;
    EXPECT_EQ(F->DownLine()->XValueAt(0), 14) << C.Name;
    const Double Expected = C.Rising ? 100 : 0;
    for (Integer I = 0; I < R->PointCount(); ++I) EXPECT_NEAR(R->YValueAt(I), Expected, 1e-9) << C.Name;
    // The down line's count also bounds the reads of the up line, so both are taken to be equally
    // long.
    for (Integer I = 0; I < F->DownLine()->PointCount(); ++I) {
      EXPECT_EQ(F->DownLine()->YValueAt(I), 0) << C.Name;
      EXPECT_FALSE(std::isnan(F->UpLine()->YValueAt(I))) << C.Name;
    }
  }
}

TEST(Indicators, RSI) {
  const struct {
    const char* Name;
    std::vector<Double> Closes;
    // Without a fall the average loss is 0, and the result must still be 100. In the alternating
    // case any three neighbouring closes hold one rise and one fall of 1, giving 100 - 100 / (1 +
    // 1) = 50.
    Double Period, Expected;
  } Cases[] = {{"no fall", {1, 2, 3, 4, 5}, 3, 100}, {"alternating", {0, 1, 0, 1, 0, 1}, 3, 50}};
  for (const auto& C : Cases) {
    TChartRig Rig;
    auto* S = Rig.Add<TOHLCSeries>();
    for (size_t K = 0; K < C.Closes.size(); ++K)
      S->AppendOHLC(static_cast<Double>(K), C.Closes[K], C.Closes[K] + 1, C.Closes[K] - 1, C.Closes[K]);
    auto* F = new TRSIFunction(Rig.Chart.get());
    F->SetStyle(rsiClose);
    F->SetPeriod(C.Period);
    TChartSeries* R = ResultOf(Rig, F, S);
    ASSERT_GT(R->PointCount(), 0) << C.Name;
    for (Integer I = 0; I < R->PointCount(); ++I) EXPECT_NEAR(R->YValueAt(I), C.Expected, 1e-12) << C.Name;
  }
}

// Statistical functions: one table of window results, the stable standard
// deviation, the exponential moving average, crossings, the stochastic
// oscillator's sources, and the gallery registration.
#include "SeriesTestSupport.h"

#include "chart/engine/texts/PlotProCo.h"
#include "chart/series/StatChar.h"

#include <cmath>
#include <functional>

namespace {

// Feeds values through a function: Source makes the input line, Result a second line that the
// function fills. Callers read the result straight after Result returns, with no drawing in
// between.
struct TFunctionRig : TChartRig {
  TChartSeries* Source(const std::vector<Double>& Values) {
    auto* S = Add<TLineSeries>();
    // The x value is the index, so {3, 4} becomes the points (0, 3) and (1, 4).
    for (size_t I = 0; I < Values.size(); ++I) S->AppendXY(static_cast<Double>(I), Values[I]);
    return S;
  }
  TChartSeries* Result(TPlotFunction* F, const std::vector<TChartSeries*>& Sources) {
    auto* R = Add<TLineSeries>();
    // The function is attached before the sources, so that it is in place when they are added. A
    // source it refuses makes this helper throw, which the stochastic test relies on.
    F->SetResultSeries(R);
    for (TChartSeries* S : Sources) R->AddDataSource(S, false);
    return R;
  }
};

std::vector<Double> YOf(TChartSeries* S) {
  std::vector<Double> V;
  for (Integer I = 0; I < S->PointCount(); ++I) V.push_back(S->YValueAt(I));
  return V;
}

}  // namespace

TEST(StatFunctions, WindowResults) {
  const struct {
    const char* Name;
    std::function<TPlotFunction*(TComponent*)> Make;
    // For the moving averages this is the number of points in a window: 4 values with period 3
    // give 2 results.
    Double Period;
    // Momentum is the last value of a window less its first: 4 - 1 = 3, then 9 - 4 = 5. The
    // dividing kind gives a percentage, 8 / 4 * 100 = 200, and 0 where the divisor is 0.
    // Performance compares with the first value of the source, not the previous one: 2 against 4
    // is -50.
    std::vector<Double> In, Out;
  } Cases[] = {
      {"moving average", [](TComponent* O) { return new TMovingAverageFunction(O); }, 3, {1, 2, 3, 4}, {2, 3}},
      {"moving average by index",
       [](TComponent* O) {
         auto* F = new TMovingAverageFunction(O);
         // Weights grow with the position in the window and are divided by their sum, 6: (1*1 +
         // 2*2 + 3*3) / 6 = 14 / 6, then (1*2 + 2*3 + 3*4) / 6 = 20 / 6.
         F->SetWeightedIndex(true);
         return F;
       },
       3, {1, 2, 3, 4}, {14.0 / 6, 20.0 / 6}},
      {"standard deviation", [](TComponent* O) { return new TStdDeviationFunction(O); }, 0,
       {2, 4, 4, 4, 5, 5, 7, 9}, {std::sqrt(32.0 / 7)}},
      {"standard deviation, complete",
       [](TComponent* O) {
         auto* F = new TStdDeviationFunction(O);
         // The mean is 5 and the squared distances add up to 32. Complete divides by all 8 values,
         // giving a root of 2; the case above divides by 7.
         F->SetComplete(true);
         return F;
       },
       0, {2, 4, 4, 4, 5, 5, 7, 9}, {2}},
      {"root mean square", [](TComponent* O) { return new TRMSFunction(O); }, 0, {3, 4}, {5}},
      {"root mean square, complete",
       [](TComponent* O) {
         auto* F = new TRMSFunction(O);
         // The squares add up to 25. Complete divides by 2 values, giving the root of 12.5;
         // without it the divisor is 1 and the result 5.
         F->SetComplete(true);
         return F;
       },
       0, {3, 4}, {std::sqrt(12.5)}},
      {"momentum", [](TComponent* O) { return new TMomentumFunction(O); }, 2, {1, 4, 9}, {3, 5}},
      {"momentum division by zero", [](TComponent* O) { return new TMomentumDivFunction(O); }, 2, {0, 4, 8},
       {0, 200}},
      {"performance", [](TComponent* O) { return new TPerformanceFunction(O); }, 1, {4, 5, 2}, {0, 25, -50}},
      {"variance", [](TComponent* O) { return new TVarianceFunction(O); }, 0, {2, 4, 4, 4, 5, 5, 7, 9}, {4}},
      {"exponential average", [](TComponent* O) { return new TExpAverageFunction(O); }, 1, {10, 20},
       {10, 0.2 * 20 + 0.8 * 10}},
  };
  for (const auto& C : Cases) {
    TFunctionRig Rig;
    TChartSeries* Src = Rig.Source(C.In);
    TPlotFunction* F = C.Make(Rig.Chart.get());
    F->SetPeriod(C.Period);
    TChartSeries* R = Rig.Result(F, {Src});
    const std::vector<Double> Got = YOf(R);
    // Period 0: one value of the whole source (at both ends of a line).
    if (C.Period == 0) {
      ASSERT_FALSE(Got.empty()) << C.Name;
      for (Double V : Got) EXPECT_NEAR(V, C.Out[0], 1e-12) << C.Name;
      continue;
    }
    // The sizes must agree before the loop, which indexes Out by the positions in Got.
    ASSERT_EQ(Got.size(), C.Out.size()) << C.Name;
    for (size_t I = 0; I < Got.size(); ++I) EXPECT_NEAR(Got[I], C.Out[I], 1e-12) << C.Name << " " << I;
  }
}

TEST(StatFunctions, DeviationStaysExactForALargeMean) {
  TFunctionRig Rig;
  std::vector<Double> In;
  // Near 1e18, the square of these values, neighbouring doubles lie 128 apart. A variance of 4
  // taken as the difference of two such sums would be lost, so the result holds only if distances
  // from the mean are summed.
  for (Double V : {2, 4, 4, 4, 5, 5, 7, 9}) In.push_back(1e9 + V);
  auto* F = new TStdDeviationFunction(Rig.Chart.get());
  F->SetComplete(true);
  TChartSeries* R = Rig.Result(F, {Rig.Source(In)});
  ASSERT_GT(R->PointCount(), 0);
  EXPECT_NEAR(R->YValueAt(0), 2, 1e-9);

  // Variance divides by all 8 values without any flag: 32 / 8 = 4.
  auto* V = new TVarianceFunction(Rig.Chart.get());
  TChartSeries* RV = Rig.Result(V, {Rig.Source(In)});
  EXPECT_NEAR(RV->YValueAt(0), 4, 1e-9);
}

TEST(StatFunctions, ExponentialMovingAverage) {
  TFunctionRig Rig;
  TChartSeries* Src = Rig.Source({3, 8, 1, 6});
  auto* F = new TExpMovAveFunction(Rig.Chart.get());
  F->SetPeriod(1);
  TChartSeries* R = Rig.Result(F, {Src});
  EXPECT_EQ(YOf(R), YOf(Src)) << "a period of one follows the source";
  // A new period recalculates the attached result at once. Each value is half the source plus half
  // the previous result: 0.5*8 + 0.5*3 = 5.5, then 0.5*1 + 0.5*5.5 = 3.25. These are exact in
  // binary, so they are compared with equality.
  F->SetPeriod(3);  // a = 0.5
  EXPECT_EQ(YOf(R), (std::vector<Double>{3, 5.5, 3.25, 4.625}));

  auto* A = new TExpAverageFunction(Rig.Chart.get());
  EXPECT_THROW(A->SetWeight(1.5), ChartException);
  // The refused weight leaves 0.2 in place, the same weight the exponential row of the window
  // table counts on.
  EXPECT_EQ(A->Weight(), 0.2);
  auto* M = new TMovingAverageFunction(Rig.Chart.get());
  M->SetPeriod(0);
  // Called directly, with no result series: period 0 has to be caught by the calculation itself.
  EXPECT_THROW(M->CalcRangeValue(Src, 0, 1), EAssertionFailed);
}

TEST(StatFunctions, CrossPointsCountEachCrossingOnce) {
  TFunctionRig Rig;
  // Rising and falling lines crossing once at (1.5, 1.5); the second pair
  // meets at a shared vertex, which both segments there report.
  const struct {
    std::vector<Double> A, B;
    std::vector<std::pair<Double, Double>> Out;
  } Cases[] = {{{0, 1, 2, 3}, {3, 2, 1, 0}, {{1.5, 1.5}}}, {{0, 2, 4}, {4, 2, 0}, {{1, 2}}}};
  for (const auto& C : Cases) {
    auto* F = new TCrossPointsFunction(Rig.Chart.get());
    TChartSeries* R = Rig.Result(F, {Rig.Source(C.A), Rig.Source(C.B)});
    // In the second pair, segments 0-1 and 1-2 both touch (1, 2), and the result must still hold
    // that point once.
    ASSERT_EQ(R->PointCount(), static_cast<Integer>(C.Out.size()));
    for (size_t I = 0; I < C.Out.size(); ++I) {
      EXPECT_NEAR(R->XValueAt(static_cast<Integer>(I)), C.Out[I].first, 1e-12);
      EXPECT_NEAR(R->YValueAt(static_cast<Integer>(I)), C.Out[I].second, 1e-12);
    }
  }
}

TEST(StatFunctions, StochasticNeedsLowAndHighPrices) {
  TFunctionRig Rig;
  TChartSeries* Src = Rig.Source({1, 2, 3});
  auto* F = new TStochasticFunction(Rig.Chart.get());
  // A plain line has no low and high prices, so the function turns it down both when asked and
  // when the source is added.
  EXPECT_FALSE(F->AcceptsSource(Src));
  EXPECT_THROW(Rig.Result(F, {Src}), ChartException) << "the source is refused";
}

TEST(StatFunctions, TheGalleryListsTheFunctionsOnTheirPages) {
  TFunctionRig Rig;
  PlotEngineStartup();
  PlotProCoStartup();
  StatCharStartup();
  const struct {
    TClass Class;
    const char* Description;
    const char* Page;
  } Entries[] = {{TMovingAverageFunction::StaticClass(), "Moving\rAverage", "Financial"},
                 {TExpAverageFunction::StaticClass(), "Exponential\rAverage", "Extended"},
                 {TStdDeviationFunction::StaticClass(), "Standard\rDeviation", "Extended"},
                 {TCrossPointsFunction::StaticClass(), "Cross Points", "Extended"}};
  for (const auto& E : Entries) {
    // The search goes by function class, because a function's gallery entry is told apart by that
    // and not by its series class.
    TPlotSeriesType* T = nullptr;
    for (Integer I = 0; I < RegisteredSeriesTypes->Count(); ++I)
      if (RegisteredSeriesTypes->SeriesTypeAt(I)->FunctionClass == E.Class) T = RegisteredSeriesTypes->SeriesTypeAt(I);
    ASSERT_NE(T, nullptr) << E.Description;
    EXPECT_EQ(*T->Description, E.Description);
    EXPECT_EQ(*T->GalleryPage, E.Page);
  }
  EXPECT_EQ(GetClass("TVarianceFunction"), TVarianceFunction::StaticClass());
}

TEST(StatFunctions, MACDAndBollingerOfAConstantSource) {
  TFunctionRig Rig;
  // Each average of a constant is 7 and its deviation is 0, so MACD must be 0 throughout and both
  // Bollinger bands must fall on 7.
  TChartSeries* Src = Rig.Source(std::vector<Double>(40, 7));
  auto* M = new TMACDFunction(Rig.Chart.get());
  TChartSeries* R = Rig.Result(M, {Src});
  // One result for each source point: the averages' run-in does not shorten the line.
  ASSERT_EQ(R->PointCount(), 40);
  for (Integer I = 0; I < 40; ++I) EXPECT_NEAR(R->YValueAt(I), 0, 1e-9) << I;
  EXPECT_EQ(M->SignalLine()->PointCount(), 40);
  EXPECT_EQ(M->Histogram()->PointCount(), 40);
  EXPECT_EQ(M->SignalLine()->ParentChart(), Rig.Chart.get()) << "the extra lines join the result's chart";

  for (bool Exponential : {true, false}) {
    auto* B = new TBollingerFunction(Rig.Chart.get());
    B->SetExponential(Exponential);
    TChartSeries* Upper = Rig.Result(B, {Src});
    ASSERT_GT(Upper->PointCount(), 0);
    EXPECT_EQ(Upper->PointCount(), B->LowBand()->PointCount());
    for (Integer I = 0; I < Upper->PointCount(); ++I) {
      EXPECT_NEAR(Upper->YValueAt(I), 7, 1e-9);
      EXPECT_NEAR(B->LowBand()->YValueAt(I), 7, 1e-9);
    }
    // A period below one point gives no bands (and reads nothing before the data).
    B->SetPeriod(0.3);
    // The points calculated before must be gone as well, not just left without new ones.
    EXPECT_EQ(Upper->PointCount(), 0);
  }

  // A source in no chart still gets its bands.
  TChartSeries Loose(nullptr);
  // The values alternate between 1e9 and 1e9 + 1, so a pair averages 1e9 + 0.5 and a band above
  // the average has to stay over 1e9.
  for (Integer I = 0; I < 30; ++I) Loose.AppendXY(I, 1e9 + (I % 2));
  auto* B = new TBollingerFunction(Rig.Chart.get());
  auto* Upper = Rig.Add<TLineSeries>();
  B->SetResultSeries(Upper);
  // Calculates straight from the loose series, without making it a data source of the result.
  B->RecalcFromSeries(&Loose);
  ASSERT_GT(Upper->PointCount(), 0);
  for (Integer I = 0; I < Upper->PointCount(); ++I) EXPECT_GT(Upper->YValueAt(I), 1e9) << I;
  // Loose is destroyed before the rig and its chart, so the function is taken off the result while
  // its source still exists.
  Upper->SetCalcFunction(nullptr);
}

TEST(StatFunctions, PerimeterOfASquareWithAnInnerPoint) {
  TFunctionRig Rig;
  auto* Src = Rig.Add<TPointSeries>();
  // The points go round the square and x falls from 8 to 5 on the way; sorting by x would change
  // their order.
  Src->XValues()->SetOrder(loNone);
  for (auto P : {std::pair<Double, Double>{2, 2}, {8, 2}, {5, 5}, {8, 8}, {2, 8}}) Src->AppendXY(P.first, P.second);
  Rig.Draw();
  auto* F = new TPerimeterFunction(Rig.Chart.get());
  TChartSeries* R = Rig.Result(F, {Src});
  // The inner point (5, 5) is dropped, and the repeated first corner closes the outline.
  ASSERT_EQ(R->PointCount(), 5) << "four corners and the first again";
  std::vector<std::pair<Double, Double>> Corners;
  for (Integer I = 0; I < 5; ++I) Corners.push_back({R->XValueAt(I), R->YValueAt(I)});
  EXPECT_EQ(Corners.front(), Corners.back());
  // Where the outline starts and which way it runs are left open; only the coordinates 2 and 8 are
  // accepted.
  for (Integer I = 0; I < 4; ++I) {
    EXPECT_TRUE(Corners[I].first == 2 || Corners[I].first == 8) << I;
    EXPECT_TRUE(Corners[I].second == 2 || Corners[I].second == 8) << I;
  }
}

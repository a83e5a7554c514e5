/*
 * Checks the functions that compute one series from others: averages, sums, extremes, medians,
 * modes, moving windows and formula curves. A test builds a chart, fills source series, ties a
 * function to a result series and compares the resulting points exactly. Settings are mostly made
 * before the sources are added, because the result is read straight afterwards with no explicit
 * recalculation. The last test is about names instead: two enums share an enumerator, and the
 * function's one is also set and read as text.
 */
#include "chart/engine/series/PlotFunci.h"

#include "tests/chart/engine/ChartEngineTestSupport.h"
#include "chart/engine/texts/PlotConst.h"
#include "platform/classes/TypInfo.h"
#include "platform/controls/Menus.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {
using TPoints = std::vector<std::pair<Double, Double>>;

// Holds the chart that the series and functions of one test are built on. Those are made with new,
// get the chart as constructor argument and are not deleted by the tests.
struct TFunctionRig {
  TFunctionRig() {
    StartChartEngineForTests();
    Chart = std::make_unique<TCustomAxisPanel>(nullptr);
  }
  // Called without points it gives the empty series that a function later fills.
  TChartSeries* NewSeries(const TPoints& Points = {}) {
    auto* S = new TChartSeries(Chart.get());
    S->SetParentChart(Chart.get());
    for (const auto& P : Points) S->AppendXY(P.first, P.second);
    return S;
  }
  // A result series computed by F from the given sources.
  TChartSeries* Result(TPlotFunction* F, const std::vector<TChartSeries*>& Sources) {
    // The function is attached first, then the sources in the given order, which matters to
    // subtraction and division, where the first source is the starting value.
    TChartSeries* R = NewSeries();
    F->SetResultSeries(R);
    for (TChartSeries* S : Sources) R->AddDataSource(S, false);
    return R;
  }
  std::unique_ptr<TCustomAxisPanel> Chart;
};

TPoints PointsOf(TChartSeries* S) {
  TPoints P;
  for (Integer I = 0; I < S->PointCount(); ++I) P.push_back({S->XValueAt(I), S->YValueAt(I)});
  return P;
}
}  // namespace

TEST(Functions, AverageByPointPeriods) {
  // The period counts points here. The first pair averages (1 + 3) / 2 = 2 and is placed midway
  // between X 0 and 2, at 1; the second gives 15 at X 5.
  const struct {
    TPoints In;
    TPoints Out;
  } Cases[] = {
      {{{0, 1}, {2, 3}, {4, 10}, {6, 20}}, {{1, 2}, {5, 15}}},
      {{{0, 1}, {2, 3}, {4, 10}, {6, 20}, {8, 99}}, {{1, 2}, {5, 15}}},  // the short last pair is dropped
  };
  for (const auto& C : Cases) {
    TFunctionRig Rig;
    TChartSeries* Src = Rig.NewSeries(C.In);
    auto* F = new TAveragePlotFunction(Rig.Chart.get());
    F->SetPeriod(2);
    TChartSeries* R = Rig.Result(F, {Src});
    EXPECT_EQ(PointsOf(R), C.Out);
  }
}

TEST(Functions, RangePeriodsEmitZeroForEmptyPeriods) {
  TFunctionRig Rig;
  TChartSeries* Src = Rig.NewSeries({{0, 4}, {1, 6}, {25, 8}});
  auto* F = new TAddPlotFunction(Rig.Chart.get());
  // With this style the period is a width in X, not a number of points. Width 10 gives periods
  // from 0, 10 and 20 with sums 4 + 6 = 10, 0 and 8, each placed at its period's start by paFirst.
  F->SetPeriodStyle(psRange);
  F->SetPeriodAlign(TFunctionPeriodAlign::paFirst);
  F->SetPeriod(10);
  TChartSeries* R = Rig.Result(F, {Src});
  EXPECT_EQ(PointsOf(R), (TPoints{{0, 10}, {10, 0}, {20, 8}}));
}

TEST(Functions, WholeSeriesGivesOnePointOrAFlatSegment) {
  TFunctionRig Rig;
  TChartSeries* Src = Rig.NewSeries({{2, 1}, {4, 5}, {10, 3}});
  auto* F = new THighPlotFunction(Rig.Chart.get());
  TChartSeries* R = Rig.Result(F, {Src});
  // No period is set, so it is 0 and the whole series is one period: the highest Y, 5, at the
  // middle of X 2 and 10.
  EXPECT_EQ(PointsOf(R), (TPoints{{6, 5}}));
  R->SinglePointResult = false;
  // SinglePointResult is assigned as a plain field, so the test asks for the new result itself.
  F->Recalculate();
  EXPECT_EQ(PointsOf(R), (TPoints{{2, 5}, {10, 5}}));
  EXPECT_THROW(F->SetPeriod(-1), ChartException);
  // The refused value leaves the earlier period in place.
  EXPECT_EQ(F->Period(), 0);
}

TEST(Functions, MedianAndMode) {
  // An even count takes the mean of the two middle values: 1, 2, 3, 4 gives 2.5. In the first mode
  // case 1 and 2 both occur twice, and the smaller wins although 2 comes first.
  const struct {
    bool Median;
    std::vector<Double> Values;
    Double Result;
  } Cases[] = {
      {true, {3, 1, 2}, 2}, {true, {4, 1, 3, 2}, 2.5}, {true, {7}, 7},
      {false, {2, 1, 3, 2, 1}, 1}, {false, {9}, 9},
  };
  for (const auto& C : Cases) {
    TFunctionRig Rig;
    TChartSeries* Src = Rig.NewSeries();
    for (Double V : C.Values) Src->AppendValue(V);
    // The cast gives both branches one type; pointers to two sibling classes have no common type
    // of their own.
    TPlotFunction* F = C.Median ? static_cast<TPlotFunction*>(new TMedianPlotFunction(Rig.Chart.get()))
                                : new TModePlotFunction(Rig.Chart.get());
    TChartSeries* R = Rig.Result(F, {Src});
    ASSERT_EQ(R->PointCount(), 1);
    EXPECT_EQ(R->YValueAt(0), C.Result) << (C.Median ? "median" : "mode");
  }
}

TEST(Functions, AcrossSeries) {
  // Subtraction gives 10 - 3 - 2 = 5. Division skips the zero divisor, so 8 / 2 = 4.
  const struct {
    const char* Name;
    std::vector<Double> Values;  // one point per source at X 0
    Double Result;
  } Cases[] = {{"subtract", {10, 3, 2}, 5}, {"divide", {8, 0, 2}, 4}, {"add", {1, 2, 3}, 6}};
  for (const auto& C : Cases) {
    TFunctionRig Rig;
    std::vector<TChartSeries*> Sources;
    for (Double V : C.Values) Sources.push_back(Rig.NewSeries({{0, V}}));
    TPlotFunction* F;
    // Name is a plain character pointer, so without the std::string the comparison would be
    // between addresses.
    if (std::string(C.Name) == "subtract") F = new TSubtractPlotFunction(Rig.Chart.get());
    else if (std::string(C.Name) == "divide") F = new TDividePlotFunction(Rig.Chart.get());
    else F = new TAddPlotFunction(Rig.Chart.get());
    TChartSeries* R = Rig.Result(F, Sources);
    ASSERT_EQ(R->PointCount(), 1) << C.Name;
    EXPECT_EQ(R->YValueAt(0), C.Result) << C.Name;
  }
}

TEST(Functions, HighAcrossStartsAtZeroWhenTheFirstSourceIsShort) {
  TFunctionRig Rig;
  TChartSeries* Short = Rig.NewSeries({{0, -1}});
  TChartSeries* Long = Rig.NewSeries({{0, -5}, {1, -3}});
  auto* F = new THighPlotFunction(Rig.Chart.get());
  TChartSeries* R = Rig.Result(F, {Short, Long});
  // At index 0 the highest of -1 and -5 is -1. At index 1 the first source has no point, so the
  // search starts from 0, which -3 does not exceed.
  EXPECT_EQ(PointsOf(R), (TPoints{{0, -1}, {1, 0}}));
}

TEST(Functions, MovingWindowAndFormula) {
  TFunctionRig Rig;
  TChartSeries* Src = Rig.NewSeries({{0, 1}, {1, 3}, {2, 5}, {3, 7}});
  // A moving sum (the base of the averages): one point per window.
  class TMovingSum : public TPlotMovingFunction {
  public:
    using TPlotMovingFunction::TPlotMovingFunction;
    // Last is included in the window.
    Double CalcRangeValue(TChartSeries* S, Integer First, Integer Last) override {
      Double Sum = 0;
      for (Integer I = First; I <= Last; ++I) Sum += S->YValueAt(I);
      return Sum;
    }
  };
  auto* M = new TMovingSum(Rig.Chart.get());
  M->SetPeriod(3);
  TChartSeries* R = Rig.Result(M, {Src});
  // Four points hold two windows of three: 1 + 3 + 5 = 9 and 3 + 5 + 7 = 15, each placed at the X
  // of its last point.
  EXPECT_EQ(PointsOf(R), (TPoints{{2, 9}, {3, 15}}));
  M->SetPeriod(0.2);  // rounds to no points: nothing, and no endless loop
  EXPECT_EQ(R->PointCount(), 0);

  auto* G = new TCustomPlotFunction(Rig.Chart.get());
  G->SetNumPoints(3);
  G->SetStartX(1);
  G->OnCalculate = [](TCustomPlotFunction*, Double X, Double& Y) { Y = X * X; };
  TChartSeries* Q = Rig.NewSeries();
  // A formula function needs no source: attaching the result series, after the handler and the
  // range are set, is enough to fill it. X advances by 1 from the start value.
  G->SetResultSeries(Q);
  EXPECT_EQ(PointsOf(Q), (TPoints{{1, 1}, {2, 4}, {3, 9}}));
}

// The popup menu's alignment and a function's period alignment both name a
// paCenter: a source sees both and each keeps its meaning and stored name.
TEST(Functions, PeriodAlignmentAndPopupAlignmentLiveSideBySide) {
  TFunctionRig Rig;
  auto* F = new TAddPlotFunction(Rig.Chart.get());
  TPopupMenu Menu(nullptr);
  Menu.SetAlignment(paCenter);
  EXPECT_EQ(Menu.Alignment(), paCenter);
  {
    using enum TFunctionPeriodAlign;
    EXPECT_EQ(F->PeriodAlign(), paCenter);
    F->SetPeriodAlign(paLast);
  }
  EXPECT_EQ(GetEnumProp(F, "PeriodAlign"), "paLast");
  SetEnumProp(F, "PeriodAlign", "paFirst");
  EXPECT_EQ(F->PeriodAlign(), TFunctionPeriodAlign::paFirst);
}

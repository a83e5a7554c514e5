// A series of a million points: adding, sorting by X, the value range and
// walking the visible range.
#include "chart/engine/PlotEngine.h"

#include <benchmark/benchmark.h>

namespace {
constexpr Integer PointCount = 1000000;

// A series whose points are painted by summing their Y values (the walk
// without drawing).
class TSumSeries : public TChartSeries {
public:
  using TChartSeries::TChartSeries;
  void PaintPointAt(Integer Index) override { Sum += YValueAt(Index); }
  Double Sum = 0;
};

void FillOrdered(TChartSeries& S) {
  S.SuspendRefresh();
  for (Integer I = 0; I < PointCount; ++I) S.AppendXY(I, (Int64(I) * 7919) % 1000);
  S.ResumeRefresh();
}

void BM_AppendMillionPoints(benchmark::State& State) {
  for (auto _ : State) {
    TChartSeries S(nullptr);
    FillOrdered(S);
    benchmark::DoNotOptimize(S.PointCount());
  }
  State.SetItemsProcessed(State.iterations() * PointCount);
}
BENCHMARK(BM_AppendMillionPoints)->Unit(benchmark::kMillisecond);

void BM_SortMillionPointsByX(benchmark::State& State) {
  for (auto _ : State) {
    State.PauseTiming();
    TChartSeries S(nullptr);
    S.XValues()->SetOrder(loNone);
    S.SuspendRefresh();
    for (Integer I = 0; I < PointCount; ++I) S.AppendXY((Int64(I) * 7919) % PointCount, I);
    S.ResumeRefresh();
    S.XValues()->SetOrder(loAscending);
    State.ResumeTiming();
    S.XValues()->SortByOrder();
    benchmark::DoNotOptimize(S.XValueAt(0));
  }
}
BENCHMARK(BM_SortMillionPointsByX)->Unit(benchmark::kMillisecond);

void BM_MinMaxMillionPoints(benchmark::State& State) {
  TChartSeries S(nullptr);
  FillOrdered(S);
  for (auto _ : State) {
    S.YValues()->MarkModified();  // recompute, not the cached answer
    benchmark::DoNotOptimize(S.LowestY() + S.HighestY());
  }
}
BENCHMARK(BM_MinMaxMillionPoints)->Unit(benchmark::kMillisecond);

void BM_WalkVisibleRange(benchmark::State& State) {
  TSumSeries S(nullptr);
  FillOrdered(S);
  for (auto _ : State) {
    S.FindVisibleRange();  // no chart: every point is visible
    S.Sum = 0;
    S.PaintAllPoints();
    benchmark::DoNotOptimize(S.Sum);
  }
  State.SetItemsProcessed(State.iterations() * PointCount);
}
BENCHMARK(BM_WalkVisibleRange)->Unit(benchmark::kMillisecond);
}  // namespace

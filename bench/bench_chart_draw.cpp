// Drawing charts into a 1600 x 1000 bitmap: four line series of 250,000
// points each (axes, walls, legend and the lines themselves), and eight bar
// series of 50,000 points stacked to 100 %, where every bar walks the series
// list for its stack. Target: the bar frame at most twice the line frame
// (measured here: see the notes of the bar series).
#include "chart/engine/panel/Chart.h"
#include "chart/engine/canvas/PlotHtml.h"
#include "chart/series/Series.h"

#include "bench/BenchChartLibrary.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr Integer PointsPerSeries = 250000;


std::unique_ptr<TChart> MakeChart() {
  StartChartLibrary();
  auto Chart = std::make_unique<TChart>(nullptr);
  Chart->SetView3D(false);
  Chart->SetBounds(0, 0, 1600, 1000);
  Chart->Title()->Text()->Add("Four series of 250,000 points");
  for (Integer S = 0; S < 4; ++S) {
    auto* Series = new TLineSeries(Chart.get());
    Series->SetParentChart(Chart.get());
    Series->SuspendRefresh();
    for (Integer I = 0; I < PointsPerSeries; ++I)
      Series->AppendXY(I, 100 * S + 50 * std::sin(I * 0.001 * (S + 1)) + (I * 7919 % 13));
    Series->ResumeRefresh();
  }
  return Chart;
}

void BM_DrawFourLineSeries(benchmark::State& State) {
  auto Chart = MakeChart();
  for (auto _ : State) {
    std::unique_ptr<TBitmap> Bmp(Chart->RenderBitmap(clWhite, {0, 0, 1600, 1000}, pf24bit));
    benchmark::DoNotOptimize(Bmp.get());
  }
  State.SetItemsProcessed(State.iterations() * 4 * PointsPerSeries);
}
BENCHMARK(BM_DrawFourLineSeries)->Unit(benchmark::kMillisecond);

constexpr Integer BarSeriesCount = 8;
constexpr Integer PointsPerBarSeries = 50000;

void BM_DrawStacked100Bars(benchmark::State& State) {
  StartChartLibrary();
  auto Chart = std::make_unique<TChart>(nullptr);
  Chart->SetView3D(false);
  Chart->SetBounds(0, 0, 1600, 1000);
  for (Integer S = 0; S < BarSeriesCount; ++S) {
    auto* Series = new TBarSeries(Chart.get());
    Series->SetParentChart(Chart.get());
    Series->Marks()->SetVisible(false);
    Series->SuspendRefresh();
    for (Integer I = 0; I < PointsPerBarSeries; ++I) Series->AppendXY(I, 1 + (I * 7919 + S * 104729) % 97);
    Series->ResumeRefresh();
  }
  static_cast<TBarSeries*>(Chart->SeriesAt(0))->SetMultiBar(mbStacked100);
  for (auto _ : State) {
    std::unique_ptr<TBitmap> Bmp(Chart->RenderBitmap(clWhite, {0, 0, 1600, 1000}, pf24bit));
    benchmark::DoNotOptimize(Bmp.get());
  }
  State.SetItemsProcessed(State.iterations() * BarSeriesCount * PointsPerBarSeries);
}
BENCHMARK(BM_DrawStacked100Bars)->Unit(benchmark::kMillisecond);

// A fast line of 1,000,000 points (a noisy sine and a random walk), drawn
// flat with a one-pixel pen, flat with a three-pixel pen, and in 3-D.
// Target: at most 30 ms a frame flat with the thin pen, at least four times
// faster than the four line series above (the same number of points).
constexpr Integer FastLinePoints = 1000000;

void BM_DrawFastLine(benchmark::State& State) {
  StartChartLibrary();
  auto Chart = std::make_unique<TChart>(nullptr);
  Chart->SetView3D(State.range(1) != 0);
  Chart->SetBounds(0, 0, 1600, 1000);
  auto* Series = new TFastLineSeries(Chart.get());
  Series->SetParentChart(Chart.get());
  Series->LinePen()->SetWidth(static_cast<Integer>(State.range(0)));
  Series->SuspendRefresh();
  Double Walk = 0;
  Cardinal Seed = 12345;
  for (Integer I = 0; I < FastLinePoints; ++I) {
    Seed = Seed * 1103515245u + 12345u;
    const Double Noise = static_cast<Double>((Seed >> 16) % 1000) / 1000.0 - 0.5;
    Walk += Noise;
    Series->AppendXY(I, (I % 2 == 0 ? 100 * std::sin(I * 0.00002) + 20 * Noise : Walk));
  }
  Series->ResumeRefresh();
  for (auto _ : State) {
    std::unique_ptr<TBitmap> Bmp(Chart->RenderBitmap(clWhite, {0, 0, 1600, 1000}, pf24bit));
    benchmark::DoNotOptimize(Bmp.get());
  }
  State.SetItemsProcessed(State.iterations() * FastLinePoints);
}
BENCHMARK(BM_DrawFastLine)->Args({1, 0})->Args({3, 0})->Args({1, 1})->Unit(benchmark::kMillisecond);

// Ten area series of 100,000 points stacked to 100 %: every point walks the
// series list for its stack. Target: at most three times the line frame.
void BM_DrawStacked100Areas(benchmark::State& State) {
  StartChartLibrary();
  auto Chart = std::make_unique<TChart>(nullptr);
  Chart->SetView3D(false);
  Chart->SetBounds(0, 0, 1600, 1000);
  for (Integer S = 0; S < 10; ++S) {
    auto* Series = new TAreaSeries(Chart.get());
    Series->SetParentChart(Chart.get());
    Series->SuspendRefresh();
    for (Integer I = 0; I < 100000; ++I) Series->AppendXY(I, 1 + (I * 7919 + S * 104729) % 97);
    Series->ResumeRefresh();
  }
  static_cast<TAreaSeries*>(Chart->SeriesAt(0))->SetMultiArea(maStacked100);
  for (auto _ : State) {
    std::unique_ptr<TBitmap> Bmp(Chart->RenderBitmap(clWhite, {0, 0, 1600, 1000}, pf24bit));
    benchmark::DoNotOptimize(Bmp.get());
  }
  State.SetItemsProcessed(State.iterations() * 10 * 100000);
}
BENCHMARK(BM_DrawStacked100Areas)->Unit(benchmark::kMillisecond);

}  // namespace

// Drawing a chart of four line series of 250,000 points each into a
// 1600 x 1000 bitmap: axes, walls, legend and the line series themselves.
#include "chart/engine/panel/Chart.h"
#include "chart/engine/canvas/PlotHtml.h"
#include "chart/series/Series.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr Integer PointsPerSeries = 250000;

std::unique_ptr<TChart> MakeChart() {
  static bool Started = false;
  if (!Started) {
    PlotCanvasStartup();
    PlotProcsStartup();
    PlotHtmlStartup();
    PlotEngineStartup();
    RegisterChartSeriesClasses();
    Started = true;
  }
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

}  // namespace

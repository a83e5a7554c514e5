// One mouse move over a line series of 1,000,000 points in a 1600 x 1000
// chart, through the nearest-point tool (drawing its marker by xor) and
// through the mark-tips tool: the survey-line editor runs both on every move.
#include "chart/engine/canvas/PlotHtml.h"
#include "chart/engine/panel/Chart.h"
#include "chart/series/PlotTools.h"
#include "chart/series/Series.h"

#include "bench/BenchChartLibrary.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr Integer PointCount = 1000000;

struct TToolChart {
  TToolChart() {
    StartChartLibrary();
    Chart = std::make_unique<TChart>(nullptr);
    Chart->SetView3D(false);
    Chart->SetBounds(0, 0, 1600, 1000);
    Screen.SetPixelFormat(pf24bit);
    Screen.SetSize(1600, 1000);
    Chart->SetDeviceCanvas(Screen.Canvas());
    Series = new TLineSeries(Chart.get());
    Series->SetParentChart(Chart.get());
    Series->SuspendRefresh();
    for (Integer I = 0; I < PointCount; ++I) Series->AppendXY(I, 500 + 400 * std::sin(I * 0.00002) + (Int64(I) * 7919 % 13));
    Series->ResumeRefresh();
    std::unique_ptr<TBitmap> Bmp(Chart->RenderBitmap(clWhite, {0, 0, 1600, 1000}, pf24bit));
  }
  std::unique_ptr<TChart> Chart;
  TBitmap Screen;
  TLineSeries* Series;
};

void BM_NearestToolMouseMove(benchmark::State& State) {
  TToolChart C;
  auto* Tool = new TNearestTool(C.Chart.get());
  C.Chart->Tools()->AddTool(Tool);
  Tool->SetSeries(C.Series);
  Tool->SetFullRepaint(false);
  Integer X = 300;
  for (auto _ : State) {
    C.Chart->ProcessMouseMove({}, X, 500);
    X = X == 300 ? 900 : 300;
    benchmark::DoNotOptimize(Tool->NearestIndex);
  }
}
BENCHMARK(BM_NearestToolMouseMove)->Unit(benchmark::kMillisecond);

void BM_MarksTipToolMouseMove(benchmark::State& State) {
  TToolChart C;
  auto* Tool = new TMarksTipTool(C.Chart.get());
  C.Chart->Tools()->AddTool(Tool);
  Tool->SetSeries(C.Series);
  Tool->SetStyle(smsLabelValue);
  // Alternately on the line and beside it.
  const TPoint On{C.Series->ScreenXOfPoint(400000), C.Series->ScreenYOfPoint(400000)};
  bool Beside = false;
  for (auto _ : State) {
    C.Chart->ProcessMouseMove({}, On.X, Beside ? On.Y - 200 : On.Y);
    Beside = !Beside;
    benchmark::DoNotOptimize(Tool->TipIndex);
  }
}
BENCHMARK(BM_MarksTipToolMouseMove)->Unit(benchmark::kMillisecond);

}  // namespace

// The survey-line editor with 100,000 stations and one line of 50 vertices:
// projection on the active line, the chart's series filled anew and one
// paint at 1600 x 1000; and the same after a click toggled one station.
#include "views/lineeditor/schem.h"

#include "app/AppStartup.h"
#include "chart/engine/panel/Chart.h"
#include "chart/series/Series.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/Graphics.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

namespace {

// Builds a repeatable scene and times redrawing it. The fixed seed scatters the stations over a
// 10000 by 10000 square, and a sine-shaped line crosses it from x = 500000 to 509800, swinging up
// to 1000 around y = 6005000. ProjectDrawPaint runs projection, series filling and painting in
// that order; the toggle benchmark runs it once untimed, then times only click and paint.
std::unique_ptr<TFormsurv> NewEditor() {
  static bool Started = false;
  if (!Started) {
    Application->Initialize();
    StartUnits();
    Started = true;
  }
  std::unique_ptr<TFormsurv> E(CreateForm<TFormsurv>(nullptr));
  E->Chart1->SetBounds(0, 0, 1600, 1000);
  std::mt19937_64 Gen(7);
  std::uniform_real_distribution<Double> U(0, 10000);
  adata& P = E->Points();
  P.resize(100000);
  for (size_t I = 0; I < P.size(); ++I) {
    P[I].X = 500000 + U(Gen);
    P[I].Y = 6000000 + U(Gen);
    P[I].Name = std::to_string(I + 1);
    P[I].Selected = 1;
  }
  E->BuildActiveLine(1);
  arofcomplexM& V = E->LineVertices()[0];
  for (Integer K = 0; K < 50; ++K) V.push_back({500000 + 200.0 * K, 6000000 + 5000 + 1000 * std::sin(K / 5.0)});
  E->SelectLinePoints(0);
  // Marks every station again, so that whatever selection the previous call left, the line is
  // built with all 100,000.
  for (fdata& D : P) D.Selected = 1;
  E->BuildActiveLine(0);
  return E;
}

void ProjectDrawPaint(TFormsurv& E) {
  E.ProjectPointsOnActiveLine();
  E.DrawPointsAndLines();
  std::unique_ptr<TBitmap> B(E.Chart1->PanelBitmap());
  benchmark::DoNotOptimize(B.get());
}

void BM_ProjectDrawPaint(benchmark::State& State) {
  auto E = NewEditor();
  for (auto _ : State) ProjectDrawPaint(*E);
}
BENCHMARK(BM_ProjectDrawPaint)->Unit(benchmark::kMillisecond);

void BM_ToggleOneStation(benchmark::State& State) {
  auto E = NewEditor();
  ProjectDrawPaint(*E);
  const fdata& P = E->Points()[12345];
  // Taken after the first untimed paint, once the series holds the stations; the same pixel serves
  // all clicks.
  const Integer X = E->Series1->XValueToScreen(P.X), Y = E->Series1->YValueToScreen(P.Y);
  for (auto _ : State) {
    // The index is the same on each pass, so successive clicks switch one station back and forth
    // and the scene does not drift.
    E->Chart1ClickSeries(E->Chart1, E->Series1, 12345, mbLeft, {}, X, Y);
    std::unique_ptr<TBitmap> B(E->Chart1->PanelBitmap());
    benchmark::DoNotOptimize(B.get());
  }
}
BENCHMARK(BM_ToggleOneStation)->Unit(benchmark::kMillisecond);

}  // namespace

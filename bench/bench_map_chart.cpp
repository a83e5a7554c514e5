// The contour map chart's vertex store: a million stations appended as the
// main window appends them (position, value, the record index as label);
// a repaint of the chart showing an unchanged map of a million stations;
// Smooth mode's rendering of a million-station map into 2000 x 2000 pixels.
#include "views/map/PseudoSection2d.h"

#include "app/AppStartup.h"
#include "platform/controls/Forms.h"

#include <benchmark/benchmark.h>

#include <cmath>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

void Start() {
  static bool Started = false;
  if (!Started) {
    Application->Initialize();
    StartUnits();
    Started = true;
  }
}

void BM_AddPointMillion(benchmark::State& State) {
  Start();
  auto Map = std::make_unique<TPseudoSection2d>(nullptr);
  std::mt19937_64 Gen(42);
  std::uniform_real_distribution<Double> U(0, 100000);
  const size_t N = 1000000;
  std::vector<Double> X(N), Y(N);
  std::vector<std::string> Labels(N);
  for (size_t I = 0; I < N; ++I) {
    X[I] = 500000 + U(Gen);
    Y[I] = 6000000 + U(Gen);
    Labels[I] = std::to_string(I);
  }
  for (auto _ : State) {
    Map->RestartVertices();
    for (size_t I = 0; I < N; ++I) Map->AddPoint(Labels[I], 0, X[I], Y[I], static_cast<Double>(I));
    benchmark::DoNotOptimize(Map->FNextVertex);
  }
}
BENCHMARK(BM_AddPointMillion)->Unit(benchmark::kMillisecond);

// The map is built once (as the main window shows it: kind 1, vertices,
// triangles, levels, redraw, a first paint); each iteration repaints the
// whole 1600 x 1000 chart with nothing changed: the picture tool blits the
// raster it keeps instead of replaying the two million triangles' bands.
// Argument 1 shows the grid points ("Display grid point"): a million
// markers drawn by their series at every paint. The markers are all alike:
// the series draws one and has its pixels repeated at every point (merged row
// by row), which took 2.5 s per repaint when each marker was drawn on its own.
// Figures on this machine under load (average about 26), CPU per repaint:
// grid points hidden 17 ms, shown 32-37 ms (limit 50 ms).
void BM_UnchangedRepaintMillion(benchmark::State& State) {
  Start();
  auto Map = std::make_unique<TPseudoSection2d>(nullptr);
  Map->FGridNodeSeries->SetActive(State.range(0) != 0);
  Map->SetBounds(0, 0, 1600, 1000);
  Map->FChartKind = 1;
  Map->ApplyChartKind();
  std::mt19937_64 Gen(17);
  std::uniform_real_distribution<Double> U(0, 1);
  Map->RestartVertices();
  for (Integer I = 0; I < 1000000; ++I) {
    const Double X = U(Gen), Y = U(Gen);
    Map->AddPoint("", 0, 500000 + 1000 * X, 6000000 + 1000 * Y,
                  std::sin(6 * X) * std::cos(4 * Y) + 0.05 * (U(Gen) - 0.5));
  }
  Map->BuildTriangles(true);
  Map->ComputeLevels();
  Map->RedrawMap(Map.get());
  std::unique_ptr<TBitmap> First(Map->RenderBitmap(clWhite, {0, 0, 1600, 1000}, pf24bit));
  for (auto _ : State) {
    std::unique_ptr<TBitmap> Frame(Map->RenderBitmap(clWhite, {0, 0, 1600, 1000}, pf24bit));
    benchmark::DoNotOptimize(Frame.get());
  }
  State.counters["triangles"] = Map->FTriangleCount;
}
BENCHMARK(BM_UnchangedRepaintMillion)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// The fill of a map of a million stations (some two million triangles)
// rendered again at a new size, as after a resize: context, texture,
// triangles, the copy into the picture.
void BM_SmoothMillion(benchmark::State& State) {
  Start();
  auto Map = std::make_unique<TPseudoSection2d>(nullptr);
  Map->SetBounds(0, 0, 2200, 2100);
  std::mt19937_64 Gen(7);
  std::uniform_real_distribution<Double> U(0, 100000);
  Map->RestartVertices();
  for (size_t I = 0; I < 1000000; ++I) {
    const Double X = U(Gen), Y = U(Gen);
    Map->AddPoint("", 0, X, Y, std::sin(X / 9000) * std::cos(Y / 7000));
  }
  Map->FChartKind = 1;
  Map->ApplyChartKind();
  Map->BuildTriangles(true);
  Map->ComputeLevels();
  Map->FShowIsolines = false;
  Map->RedrawMap(Map.get());
  std::unique_ptr<TBitmap> Shot(Map->RenderBitmap(clWhite, {0, 0, 2200, 2100}, pf24bit));
  Map->SetSmoothMode(true);
  const TRect R = Map->FMapImage->PictureRect;
  State.counters["width"] = std::abs(R.Right - R.Left);
  State.counters["height"] = std::abs(R.Bottom - R.Top);
  State.counters["triangles"] = Map->FTriangleCount;
  for (auto _ : State) benchmark::DoNotOptimize(Map->RebuildGLImage());
}
BENCHMARK(BM_SmoothMillion)->Unit(benchmark::kMillisecond);

}  // namespace

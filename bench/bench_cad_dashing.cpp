// Line-type dashing of the CAD model: the dashed lines of a drawing used as a
// map background. Compared with the CAD peer by compare_cad_dashing.sh.
#include "CadDashingSegments.h"
#include "cad/model/lines/CDLines.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// 100,000 segments about 10.4 long, each cut into its pieces.
void BM_DashSegment(benchmark::State& State) {
  const std::vector<TCADPoint3D> Ends = CadDashingSegments();
  TcdLines Lines = CadDashingPattern();
  std::vector<TCADPoint3D> Out;
  size_t Pieces = 0;
  for (auto _ : State) {
    Pieces = 0;
    for (size_t I = 0; I < Ends.size(); I += 2) {
      Out.clear();
      Lines.DashSegment(Ends[I], Ends[I + 1], Out);
      Pieces += Out.size() / 2;
    }
    benchmark::DoNotOptimize(Out.data());
  }
  State.counters["pieces"] = static_cast<double>(Pieces);
}
BENCHMARK(BM_DashSegment)->Unit(benchmark::kMillisecond);

// A chain of 1,000,000 points (a long contour line or survey track): the
// pattern runs on across every vertex.
void BM_DashCurve(benchmark::State& State) {
  std::vector<TCADPoint3D> Chain(1000000);
  for (size_t I = 0; I < Chain.size(); ++I) {
    const double T = static_cast<double>(I) * 0.01;
    Chain[I] = {500000 + T * 100, 6000000 + 50 * std::sin(T), 0};
  }
  TcdLines Lines = CadDashingPattern();
  std::vector<TCADPoint3D> Out, Points;
  for (auto _ : State) {
    State.PauseTiming();
    Points = Chain;
    Out.clear();
    State.ResumeTiming();
    Lines.DashCurve(Points, Out, false);
    benchmark::DoNotOptimize(Out.data());
  }
  State.counters["points"] = static_cast<double>(Out.size());
}
BENCHMARK(BM_DashCurve)->Unit(benchmark::kMillisecond);

// The same segments as hatch lines whose phase comes from an origin far away.
void BM_DashSegmentFromOrigin(benchmark::State& State) {
  const std::vector<TCADPoint3D> Ends = CadDashingSegments();
  TcdLines Lines = CadDashingPattern();
  std::vector<TCADPoint3D> Out;
  size_t Pieces = 0;
  for (auto _ : State) {
    Pieces = 0;
    for (size_t I = 0; I < Ends.size(); I += 2) {
      Out.clear();
      Lines.DashSegmentFromOrigin(Ends[I], Ends[I + 1], Out, {0, 0, 0});
      Pieces += Out.size() / 2;
    }
    benchmark::DoNotOptimize(Out.data());
  }
  State.counters["pieces"] = static_cast<double>(Pieces);
}
BENCHMARK(BM_DashSegmentFromOrigin)->Unit(benchmark::kMillisecond);

}  // namespace

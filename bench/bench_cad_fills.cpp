// Filled areas of the CAD model: the hatch of a survey-area boundary and the
// chaining of a boundary exported as loose line edges. Compared with the CAD
// peer by compare_cad_hatch.sh.
#include "CadHatchBoundary.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

void BM_Hatch(benchmark::State& State) {
  auto H = MakeBenchHatch(static_cast<int>(State.range(0)));
  for (auto _ : State) {
    H->FinishLoading(nullptr);
    benchmark::DoNotOptimize(H->HatchRuns.data());
  }
  State.counters["pieces"] = static_cast<double>(KeptPieces(*H));
  State.counters["lines"] = static_cast<double>(H->FamilyLineCount());
}
BENCHMARK(BM_Hatch)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// 100,000 line edges of one closed loop, shuffled, every third reversed.
void BM_ChainShuffledEdges(benchmark::State& State) {
  const int N = 100000;
  std::vector<std::unique_ptr<Tcd2DLine>> Own;
  std::vector<TCADPoint2D> V;
  for (int I = 0; I < N; ++I) {
    const double A = 2 * std::numbers::pi * I / N;
    const double R = 1000 * (1 + 0.1 * std::sin(37 * A));
    V.push_back({500000 + R * std::cos(A), 6000000 + R * std::sin(A)});
  }
  for (int I = 0; I < N; ++I) {
    Own.push_back(std::make_unique<Tcd2DLine>());
    TCADPoint2D A = V[static_cast<size_t>(I)], B = V[static_cast<size_t>((I + 1) % N)];
    if (I % 3 == 0) std::swap(A, B);
    Own.back()->SetStartPoint(A);
    Own.back()->SetEndPoint(B);
  }
  std::shuffle(Own.begin(), Own.end(), std::mt19937(75));
  std::vector<const Tcd2DCurve*> Edges;
  for (const auto& E : Own) Edges.push_back(E.get());
  size_t Polygons = 0, Points = 0;
  for (auto _ : State) {
    std::vector<TCADPolygon2D> Out;
    ChainBoundaryEdges(Edges, Out);
    Polygons = Out.size();
    Points = Out.empty() ? 0 : Out[0].size();
    benchmark::DoNotOptimize(Out.data());
  }
  State.counters["polygons"] = static_cast<double>(Polygons);
  State.counters["points"] = static_cast<double>(Points);
}
BENCHMARK(BM_ChainShuffledEdges)->Unit(benchmark::kMillisecond);

}  // namespace

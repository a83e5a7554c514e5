// The contour image of a point table behind the map: which points lie apart
// (0.001 units or more from every earlier one). Target: 1,000,000 points in
// at most 300 ms. Each point looks only into its cell of 0.001 and the 8
// around it.
// On this machine at a load of 17..22 on 8 cores: 1,000,000 points 230 ms
// wall, 130 ms CPU (100,000: 18 ms wall, 10 ms CPU). The first version,
// hashed cells in a node-based map, took 2.25 s wall, 1.0 s CPU.
#include "views/map/PseudoSection2d.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

// Points over a 10 km square of survey coordinates; one in ten a near copy
// of an earlier one, as a table of repeated readings has them.
TXYZPoints SurveyPoints(size_t Count) {
  TXYZPoints P(Count);
  std::mt19937_64 Random(67);
  std::uniform_real_distribution<Double> U(0, 1);
  for (size_t I = 0; I < Count; ++I) {
    if (I % 10 == 9) {
      P[I] = P[I - 5];
      P[I].x += 0.0004;
      continue;
    }
    P[I] = {500000.0 + 10000.0 * U(Random), 6000000.0 + 10000.0 * U(Random), 100.0 * U(Random)};
  }
  return P;
}

void BM_SeparatePoints(benchmark::State& State) {
  const TXYZPoints P = SurveyPoints(static_cast<size_t>(State.range(0)));
  for (auto _ : State) benchmark::DoNotOptimize(SeparatePoints(P));
  State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_SeparatePoints)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

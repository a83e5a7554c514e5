// The contour map's triangulation (triangles and neighbour links) on uniform
// random points at UTM offsets and on a square station grid.
//
// Peer: scipy.spatial.Delaunay (Qhull, with its neighbour table, as ours
// comes with links) on the same points, timed side by side in one minute on
// this machine as CPU seconds (both on one core; the machine was loaded, so
// only the ratios mean anything):
//   points              ours / scipy
//   10,000 random         0.04
//   100,000 random        0.06
//   1,000,000 random      0.10
//   1000 x 1000 grid      0.08 (and within 0.95x of the random million)
// The grid is all cocircular quadruples; its ties go to the exact tests,
// which stay short on such coordinates.
#include "survey/PseudoSection2dTriangulation.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

ar3d RandomPoints(size_t Count) {
  ar3d V(Count + 1);
  std::mt19937_64 Random(5);
  std::uniform_real_distribution<Double> U(0, 1);
  for (size_t I = 1; I <= Count; ++I) {
    V[I].x = 500000.0 + 10000.0 * U(Random);
    V[I].y = 6000000.0 + 10000.0 * U(Random);
  }
  return V;
}

ar3d GridPoints(size_t Side) {
  ar3d V(Side * Side + 1);
  size_t I = 1;
  for (size_t R = 0; R < Side; ++R)
    for (size_t C = 0; C < Side; ++C, ++I) {
      V[I].x = 500000.0 + 10.0 * static_cast<Double>(C);
      V[I].y = 6000000.0 + 10.0 * static_cast<Double>(R);
    }
  return V;
}

void BM_TriangulateRandom(benchmark::State& State) {
  const auto Count = static_cast<size_t>(State.range(0));
  const ar3d V = RandomPoints(Count);
  TMapTriangles T;
  for (auto _ : State) benchmark::DoNotOptimize(TriangulateMapVertices(V, static_cast<Integer>(Count), T));
  State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(Count));
}
BENCHMARK(BM_TriangulateRandom)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_TriangulateGrid(benchmark::State& State) {
  const auto Side = static_cast<size_t>(State.range(0));
  const ar3d V = GridPoints(Side);
  TMapTriangles T;
  for (auto _ : State) benchmark::DoNotOptimize(TriangulateMapVertices(V, static_cast<Integer>(Side * Side), T));
  State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(Side * Side));
}
BENCHMARK(BM_TriangulateGrid)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_RelinkNeighbours(benchmark::State& State) {
  const ar3d V = RandomPoints(1000000);
  TMapTriangles T;
  const Integer Count = TriangulateMapVertices(V, 1000000, T);
  for (auto _ : State) LinkTriangleNeighbours(T, Count);
}
BENCHMARK(BM_RelinkNeighbours)->Unit(benchmark::kMillisecond);

}  // namespace

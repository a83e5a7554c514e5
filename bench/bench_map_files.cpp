// The contour map's point tables: 1,000,000 rows written and read.
//
// Peer: numpy.loadtxt of a table of the same layout and size (73 MB; numpy
// 1.24, numpy.savetxt for the writing), timed side by side on this machine,
// CPU time (the machine was shared: only the ratios count):
//   1,000,000 rows    ours / numpy
//   read                 0.6  (275 ms against 450..520 ms: the file read in
//                             1 MB blocks, 24-byte points reserved from the
//                             file's size, the position table's slots fetched
//                             ahead for a batch of lines)
//   write                0.6  (1.2 s against 1.9..2.3 s)
// Writing formats the rows in blocks side by side: on this machine at a
// load of 9..13 on 8 cores, 0.58..0.63 s with one worker, 0.39 s with four
// (wall time; the program takes one worker per hardware thread).
#include "views/map/PseudoSection2dFiles.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

namespace {

std::string TableFile() { return (std::filesystem::temp_directory_path() / "bench_map_points.dat").string(); }

ar3d Points(size_t Count) {
  ar3d V(Count + 1);
  std::mt19937_64 Random(3);
  std::uniform_real_distribution<Double> U(0, 1);
  for (size_t I = 1; I <= Count; ++I) {
    V[I].x = 500000.0 + 10000.0 * U(Random);
    V[I].y = 6000000.0 + 10000.0 * U(Random);
    V[I].value = 100.0 * U(Random);
  }
  return V;
}

// The argument: the formatting workers (0: one per hardware thread, as the program).
void BM_WriteXYZ(benchmark::State& State) {
  const ar3d V = Points(1000000);
  for (auto _ : State) WriteXYZFile(TableFile(), V, 1000000, static_cast<unsigned>(State.range(0)));
}
BENCHMARK(BM_WriteXYZ)->Arg(0)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadXYZ(benchmark::State& State) {
  WriteXYZFile(TableFile(), Points(1000000), 1000000);
  for (auto _ : State) benchmark::DoNotOptimize(ReadXYZFile(TableFile()).size());
  std::filesystem::remove(TableFile());
}
BENCHMARK(BM_ReadXYZ)->Unit(benchmark::kMillisecond);

}  // namespace

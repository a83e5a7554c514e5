// The contour map chart's vertex store: a million stations appended as the
// main window appends them (position, value, the record index as label).
#include "views/PseudoSection2d.h"

#include "app/AppStartup.h"
#include "platform/controls/Forms.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

void BM_AddPointMillion(benchmark::State& State) {
  static bool Started = false;
  if (!Started) {
    Application->Initialize();
    StartUnits();
    Started = true;
  }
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

}  // namespace

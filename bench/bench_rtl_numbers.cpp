// Number text on the hot paths of the survey readers and writers: a million
// values per iteration, as in a large survey file.
#include "platform/rtl/FloatText.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr size_t ValueCount = 1000000;

// Survey-like values of both signs over nine decades: half of them read from
// files (six significant digits), half computed (full precision), and the
// no-data value now and then.
const std::vector<double>& Values() {
  static const std::vector<double> V = [] {
    std::mt19937_64 Gen(20240601);
    std::uniform_real_distribution<double> Mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> Scale(-3, 6);
    std::vector<double> Out(ValueCount);
    for (size_t I = 0; I < ValueCount; ++I) {
      const double X = Mantissa(Gen) * std::pow(10.0, Scale(Gen));
      const double Read = StrToFloat(FloatToStrF(X, ffGeneral, 6, 0));
      Out[I] = I % 97 == 0 ? 123456789.0 : I % 2 == 0 ? Read : X;
    }
    return Out;
  }();
  return V;
}

const std::vector<std::string>& Texts() {
  static const std::vector<std::string> T = [] {
    std::vector<std::string> Out;
    Out.reserve(ValueCount);
    for (double V : Values()) Out.push_back(FloatToStr(V));
    return Out;
  }();
  return T;
}

void BM_FloatToStr(benchmark::State& State) {
  const auto& V = Values();
  for (auto _ : State)
    for (double X : V) benchmark::DoNotOptimize(FloatToStr(X));
  State.SetItemsProcessed(static_cast<int64_t>(State.iterations() * V.size()));
}
BENCHMARK(BM_FloatToStr)->Unit(benchmark::kMillisecond);

void BM_FormatFloatGrouped(benchmark::State& State) {
  const auto& V = Values();
  const std::string Pattern = "#,##0.###";
  for (auto _ : State)
    for (double X : V) benchmark::DoNotOptimize(FormatFloat(Pattern, X));
  State.SetItemsProcessed(static_cast<int64_t>(State.iterations() * V.size()));
}
BENCHMARK(BM_FormatFloatGrouped)->Unit(benchmark::kMillisecond);

void BM_ScientificField(benchmark::State& State) {
  const auto& V = Values();
  std::string Line;
  for (auto _ : State) {
    for (double X : V) {
      Line.clear();
      AppendFloatToStrDefault(Line, X);
      benchmark::DoNotOptimize(Line.data());
    }
  }
  State.SetItemsProcessed(static_cast<int64_t>(State.iterations() * V.size()));
}
BENCHMARK(BM_ScientificField)->Unit(benchmark::kMillisecond);

void BM_StrToFloat(benchmark::State& State) {
  const auto& T = Texts();
  for (auto _ : State)
    for (const std::string& S : T) benchmark::DoNotOptimize(StrToFloat(S));
  State.SetItemsProcessed(static_cast<int64_t>(State.iterations() * T.size()));
}
BENCHMARK(BM_StrToFloat)->Unit(benchmark::kMillisecond);

}  // namespace

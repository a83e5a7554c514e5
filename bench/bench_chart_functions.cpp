// Statistical and financial functions over a source of 1,000,000 prices,
// and 100,000 candles drawn at 1600 x 1000. Targets: each function at most
// 300 ms a recalculation, the candle frame at most 200 ms.
#include "chart/engine/panel/Chart.h"
#include "chart/engine/canvas/PlotHtml.h"
#include "chart/series/CandleCh.h"
#include "chart/series/StatChar.h"

#include "bench/BenchChartLibrary.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// A chart with a price series of Count points of a noisy random walk.
struct TPriceChart {
  // The whole series is built here, so a benchmark that creates this struct before its loop leaves
  // the cost out of the timing.
  explicit TPriceChart(Integer Count, bool Candles = false) {
    StartChartLibrary();
    Chart = std::make_unique<TChart>(nullptr);
    Chart->SetView3D(false);
    Chart->SetBounds(0, 0, 1600, 1000);
    // Both branches fit the one pointer because the candle series derives from the OHLC series;
    // the filling below is the same for either.
    Prices = Candles ? new TCandleSeries(Chart.get()) : new TOHLCSeries(Chart.get());
    Prices->SetParentChart(Chart.get());
    Prices->SuspendRefresh();
    Cardinal Seed = 4711;
    Double Close = 1000;
    for (Integer I = 0; I < Count; ++I) {
      // A fixed seed gives the same prices in every run. The step below takes bits from 16 up,
      // since the low bits of such a generator repeat quickly.
      Seed = Seed * 1103515245u + 12345u;
      const Double Open = Close;
      // The step lies between -10.0 and +9.9. The first seed gives 26701 after the shift, 101
      // after the remainder, so a step of 0.1: open 1000, close 1000.1, high 1003.1, low 997.
      Close = Open + static_cast<Double>((Seed >> 16) % 200) / 10.0 - 10;
      Prices->AppendOHLC(I, Open, std::max(Open, Close) + 3, std::min(Open, Close) - 3, Close);
    }
    Prices->ResumeRefresh();
  }
  std::unique_ptr<TChart> Chart;
  // A plain pointer to the series created with Chart as its owner argument; this struct never
  // deletes it.
  TOHLCSeries* Prices;
};

constexpr Integer SourcePoints = 1000000;

// Make builds the function under test with the chart as its owner argument. Wiring it between the
// prices and the result line happens once, before the loop, so an iteration times only the
// refresh.
void RunFunction(benchmark::State& State, const std::function<TPlotFunction*(TComponent*)>& Make) {
  TPriceChart P(SourcePoints);
  auto* Result = new TLineSeries(P.Chart.get());
  Result->SetParentChart(P.Chart.get());
  TPlotFunction* F = Make(P.Chart.get());
  F->SetResultSeries(Result);
  Result->AddDataSource(P.Prices, false);
  for (auto _ : State) {
    Result->RefreshFromSource();
    benchmark::DoNotOptimize(Result->PointCount());
  }
  // Counts source prices, not the points the function produces.
  State.SetItemsProcessed(State.iterations() * SourcePoints);
}

void BM_MovingAverage(benchmark::State& State) {
  RunFunction(State, [](TComponent* O) {
    auto* F = new TMovingAverageFunction(O);
    F->SetPeriod(100);
    return F;
  });
}
BENCHMARK(BM_MovingAverage)->Unit(benchmark::kMillisecond);

void BM_StdDeviation(benchmark::State& State) {
  RunFunction(State, [](TComponent* O) {
    auto* F = new TStdDeviationFunction(O);
    F->SetPeriod(100);
    return F;
  });
}
BENCHMARK(BM_StdDeviation)->Unit(benchmark::kMillisecond);

void BM_MACD(benchmark::State& State) {
  // No period is set, so the function runs with whatever its constructor chose; the ADX case does
  // the same.
  RunFunction(State, [](TComponent* O) { return new TMACDFunction(O); });
}
BENCHMARK(BM_MACD)->Unit(benchmark::kMillisecond);

void BM_Bollinger(benchmark::State& State) {
  RunFunction(State, [](TComponent* O) {
    auto* F = new TBollingerFunction(O);
    F->SetPeriod(20);
    return F;
  });
}
BENCHMARK(BM_Bollinger)->Unit(benchmark::kMillisecond);

void BM_ADX(benchmark::State& State) {
  RunFunction(State, [](TComponent* O) { return new TADXFunction(O); });
}
BENCHMARK(BM_ADX)->Unit(benchmark::kMillisecond);

// 100,000 candles over at most 1600 pixel columns put more than 60 in a column on average.
void BM_DrawCandles(benchmark::State& State) {
  TPriceChart P(100000, true);
  for (auto _ : State) {
    // The bitmap is created and freed within each iteration, so both are part of the frame time.
    std::unique_ptr<TBitmap> Bmp(P.Chart->RenderBitmap(clWhite, {0, 0, 1600, 1000}, pf24bit));
    benchmark::DoNotOptimize(Bmp.get());
  }
  // Must stay equal to the count passed to the constructor above.
  State.SetItemsProcessed(State.iterations() * 100000);
}
BENCHMARK(BM_DrawCandles)->Unit(benchmark::kMillisecond);

}  // namespace

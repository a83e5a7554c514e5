// The plan graphs and the points map on the main chart: the off-screen band
// pass of a repaint, one frame of the points map, and the value range.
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

// Lines x Stations stations on gently curving lines across a 10 km square,
// values log-normal around 100 (shown as log10).
std::unique_ptr<TPseudoSection2d> PlanChart(Integer Kind, Integer Lines, Integer Stations) {
  Start();
  auto M = std::make_unique<TPseudoSection2d>(nullptr);
  // A chart whose plot is about 1600 x 1000 pixels.
  M->SetBounds(0, 0, 1700, 1030);
  setting* R = M->FPlanGraphs.get();
  std::mt19937_64 Gen(7);
  std::normal_distribution<Double> V(2, 0.3);
  std::vector<aroffloat3dM1> Points(static_cast<size_t>(Lines));
  arofstrM Names;
  for (Integer L = 0; L < Lines; ++L) {
    for (Integer S = 0; S < Stations; ++S) {
      TPlanGraphPoint P;
      P.X = 10000.0 * S / Stations;
      P.Y = 10000.0 * L / Lines + 20 * std::sin(S / 30.0);
      P.Value = V(Gen);
      P.SecondValue = NoDataValue;
      P.RecordIndex = L * Stations + S;
      Points[static_cast<size_t>(L)].push_back(P);
    }
    Names.push_back(std::to_string(L + 1));
  }
  R->SetLines(std::move(Points), std::move(Names));
  R->SetMinX(0);
  R->SetMaxX(10000);
  R->SetMinY(0);
  R->SetMaxY(10000);
  M->FChartKind = Kind;
  M->ApplyChartKind();
  R->ComputeValueRange(1);
  R->BuildLineSeries(true, true);
  R->ResizeImage();
  R->PlaceLineLabels();
  return M;
}

void BandPass(benchmark::State& State, Integer Lines, Integer Stations) {
  auto M = PlanChart(2, Lines, Stations);
  // The first paint sizes the picture and makes the context.
  std::unique_ptr<TBitmap> First(M->RenderBitmap(clWhite, {0, 0, 1700, 1030}, pf24bit));
  setting* R = M->FPlanGraphs.get();
  for (auto _ : State) {
    R->LinePoints();  // as after an edit: the kept band image is drawn anew
    R->RenderBands();
  }
  State.counters["image_w"] = R->ImageWidth();
  State.counters["image_h"] = R->ImageHeight();
  State.counters["stations"] = static_cast<Double>(Lines) * Stations;
}

void BM_Bands200x500(benchmark::State& State) { BandPass(State, 200, 500); }
BENCHMARK(BM_Bands200x500)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_BandsMillion(benchmark::State& State) { BandPass(State, 2000, 500); }
BENCHMARK(BM_BandsMillion)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PointsMapFrame100k(benchmark::State& State) {
  auto M = PlanChart(3, 200, 500);
  for (auto _ : State) {
    std::unique_ptr<TBitmap> Frame(M->RenderBitmap(clWhite, {0, 0, 1700, 1030}, pf24bit));
    benchmark::DoNotOptimize(Frame.get());
  }
}
BENCHMARK(BM_PointsMapFrame100k)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ComputeValueRangeMillion(benchmark::State& State) {
  Start();
  setting R;
  std::mt19937_64 Gen(3);
  std::normal_distribution<Double> V(2, 0.3);
  std::vector<aroffloat3dM1> Points(1000);
  for (auto& L : Points)
    for (Integer S = 0; S < 1000; ++S) {
      TPlanGraphPoint P;
      P.Value = V(Gen);
      L.push_back(P);
    }
  R.SetLines(std::move(Points), arofstrM(1000, "L"));
  for (auto _ : State) {
    R.ComputeValueRange(1);
    benchmark::DoNotOptimize(R.Origin());
  }
}
BENCHMARK(BM_ComputeValueRangeMillion)->Unit(benchmark::kMillisecond);

}  // namespace

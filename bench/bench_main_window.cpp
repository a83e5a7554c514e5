// The main window's bulk work: writing a million-record survey data file
// (bytes per second, read back by the reader in the test suite), and the
// contour map's vertices from a million records at half a million positions.
#include "app/AppStartup.h"
#include "app/Unit1.h"
#include "survey/SurveyWriter.h"
#include "views/map/PseudoSection2d.h"

#include "platform/controls/Forms.h"
#include "platform/rtl/FileNames.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Two readings at each of Count / 2 stations on 1000 lines.
TSurveyRecords MakeRecords(size_t Count) {
  TSurveyRecords Records;
  Records.reserve(Count);
  for (size_t I = 0; I < Count; ++I) {
    const size_t Station = I / 2;
    TSurveyRecord R = NewSurveyRecord();
    R[Slot::Line] = static_cast<Double>(Station / 500);
    R[Slot::Station] = static_cast<Double>(Station % 500);
    R[Slot::East] = static_cast<Double>(Station % 500) * 5.0 + 0.25 * static_cast<Double>(Station / 500 % 3);
    R[Slot::North] = static_cast<Double>(Station / 500) * 10.0;
    R[Slot::Value] = 1e-4 * (1.0 + static_cast<Double>(I % 7));
    R[Slot::Rho] = 50.0 + static_cast<Double>(I % 11);
    R[Slot::Sigma] = 1.0 / R[Slot::Rho];
    R[Slot::AX] = -500.0;
    R[Slot::AY] = 0.0;
    R[Slot::BX] = 500.0;
    R[Slot::BY] = 0.0;
    R[Slot::Frequency] = 2.5;
    R[Slot::FourElectrodeSource] = 0.0;
    R[Slot::CX] = R[Slot::CY] = R[Slot::DX] = R[Slot::DY] = 0.0;
    R[Slot::MX] = -5.0;
    R[Slot::MY] = 0.0;
    R[Slot::NX] = 5.0;
    R[Slot::NY] = 0.0;
    R[Slot::Elevation] = 0.0;
    Records.push_back(std::move(R));
  }
  return Records;
}

void SaveSurveyDataFile(benchmark::State& State) {
  const TSurveyRecords Records = MakeRecords(1000000);
  const std::string Name = GetTempDir() + "bench_save_survey.dat";
  TSurveyWriteOptions Options;
  for (auto _ : State) SaveSurveyData(Name, Records, Options);
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) * FileSize(Name));
  DeleteFile(Name);
}
BENCHMARK(SaveSurveyDataFile)->Unit(benchmark::kMillisecond);

// Target 0.5 s. Measured 172 ms (load about 20 on 8 cores; 520-650 ms with
// the earlier map of cells to vectors, the same vertices).
void ContourVertices(benchmark::State& State) {
  static bool Started = false;
  if (!Started) {
    Application->Initialize();
    StartUnits();
    Started = true;
  }
  std::unique_ptr<TForm1> Form(CreateForm<TForm1>(nullptr));
  Form->SurveyRecords = MakeRecords(1000000);
  Form->DisplayMode = 1;
  TPseudoSection2d& Chart = *Form->Chart1;
  for (auto _ : State) benchmark::DoNotOptimize(Form->AddContourVertices());
  State.counters["vertices"] = Chart.FNextVertex - 1;
}
BENCHMARK(ContourVertices)->Unit(benchmark::kMillisecond);

}  // namespace

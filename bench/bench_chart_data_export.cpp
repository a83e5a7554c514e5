// Chart data exports over one line series of 1,000,000 points with labels
// (X = i / 2, Y a wave, label "P<i>"): delimited text, XML and HTML, a
// worksheet of 65,536 rows, and the native chart file in binary and text
// form.
//
// Figures on the development machine (8 cores shared with seven other
// builds, load about 24), wall time:
//   text to a file        358 ms   numpy.savetxt of the same rows 1921 ms (5.4x
//                                  slower); numpy.loadtxt reads them in 156 ms
//   XML to a file         387 ms   HTML 429 ms
//   worksheet, 65,536 rows  6 ms
//   native file, binary   113 ms   text form 280 ms
// The numpy figure: labels, X and Y in a structured array, np.savetxt with
// fmt "%s\t%.15g\t%.15g" and CR LF line ends to a file, best of three.

#include "app/AppStartup.h"
#include "chart/editors/export/PlotStore.h"
#include "chart/engine/panel/Chart.h"
#include "chart/series/Series.h"
#include "platform/classes/Classes.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

void Start() {
  static bool Started = false;
  if (Started) return;
  Started = true;
  StartUnits();
}

std::unique_ptr<TChart> MakeChart(Integer Points) {
  Start();
  auto Chart = std::make_unique<TChart>(nullptr);
  auto* Series = new TLineSeries(Chart.get());
  Series->SetParentChart(Chart.get());
  Series->SetTitle("Rho");
  Series->SuspendRefresh();
  Series->ReservePoints(Points);
  for (Integer I = 0; I < Points; ++I)
    Series->AppendXY(I * 0.5, 100 + 50 * std::sin(I * 0.001), "P" + std::to_string(I));
  Series->ResumeRefresh();
  return Chart;
}

TChart* Million() {
  static std::unique_ptr<TChart> Chart = MakeChart(1000000);
  return Chart.get();
}

std::string TempName(const std::string& Name) {
  return (std::filesystem::temp_directory_path() / ("bench-" + std::to_string(::getpid()) + "-" + Name)).string();
}

template <class T>
void ExportToFile(benchmark::State& State, const std::string& Name) {
  TChart* Chart = Million();
  const std::string File = TempName(Name);
  for (auto _ : State) {
    T Exporter(Chart, nullptr);
    Exporter.AddHeader = true;
    Exporter.SaveDataFile(File);
  }
  State.counters["bytes"] = static_cast<double>(std::filesystem::file_size(File));
  std::filesystem::remove(File);
}

void BM_TextToFile(benchmark::State& State) { ExportToFile<TSeriesDataText>(State, "data.txt"); }
void BM_XmlToFile(benchmark::State& State) { ExportToFile<TSeriesDataXML>(State, "data.xml"); }
void BM_HtmlToFile(benchmark::State& State) { ExportToFile<TSeriesDataHTML>(State, "data.htm"); }

void BM_Worksheet65536Rows(benchmark::State& State) {
  static std::unique_ptr<TChart> Chart = MakeChart(65535);
  TMemoryStream M;
  for (auto _ : State) {
    M.SetSize(0);
    TSeriesDataXLS Exporter(Chart.get(), nullptr);
    Exporter.AddHeader = true;
    Exporter.WriteWorksheet(&M);
  }
  State.counters["bytes"] = static_cast<double>(M.Size());
}

void BM_NativeFile(benchmark::State& State) {
  TChart* Chart = Million();
  const bool Text = State.range(0) != 0;
  const std::string File = TempName(Text ? "text.pwk" : "binary.pwk");
  for (auto _ : State) SaveChartToFile(Chart, File, true, Text);
  State.counters["bytes"] = static_cast<double>(std::filesystem::file_size(File));
  std::filesystem::remove(File);
}

}  // namespace

BENCHMARK(BM_TextToFile)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_XmlToFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HtmlToFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Worksheet65536Rows)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_NativeFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

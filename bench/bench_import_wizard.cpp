// The import wizard on a 1,000,000-line, 5-column text table (line, station,
// easting, northing, value): loading it into the grid, and writing the survey
// data file from it. Targets: each under 1 s. numpy.loadtxt reads a million
// numeric rows of this kind in about 0.48 s here; the load takes two passes
// (words, then cells).
#include "app/AppStartup.h"
#include "app/expdata.h"
#include "grid/control/ExtGrid.h"

#include "platform/controls/Forms.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/TextFile.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr Integer Lines = 1000000;

const std::string& TableFile() {
  static const std::string Name = [] {
    std::string Text;
    Text.reserve(size_t(Lines) * 40);
    for (Integer I = 0; I < Lines; ++I) {
      const Integer Line = I / 1000, Station = I % 1000;
      Text += std::to_string(Line) + ' ' + std::to_string(Station) + ' ' + std::to_string(400000 + Station * 5) +
              ".25 " + std::to_string(6100000 + Line * 10) + ".5 " + std::to_string(10 + (I % 97)) + ".125\n";
    }
    const std::string File = GetTempDir() + "bench_import_table.txt";
    WriteAllText(File, Text);
    return File;
  }();
  return Name;
}

Texpdfrm& Wizard() {
  static std::unique_ptr<Texpdfrm> W = [] {
    Application->Initialize();
    StartUnits();
    return std::unique_ptr<Texpdfrm>(CreateForm<Texpdfrm>(nullptr));
  }();
  return *W;
}

void LoadTextTable(benchmark::State& State) {
  const std::string& File = TableFile();
  Texpdfrm& W = Wizard();
  for (auto _ : State) W.LoadTextTable(File);
  State.counters["rows"] = W.ExtStringGrid1->RowCount();
}
BENCHMARK(LoadTextTable)->Unit(benchmark::kMillisecond);

void WriteDataFile(benchmark::State& State) {
  Texpdfrm& W = Wizard();
  W.LoadTextTable(TableFile());
  const char* Roles[] = {"line", "station", "X/Longitude", "Y/Latitude", "data"};
  for (Integer C = 1; C <= 5; ++C) W.Choose(C, Texpdfrm::RoleRow, Roles[C - 1]);
  const std::string Out = GetTempDir() + "bench_import_tmp.dat";
  for (auto _ : State)
    if (!W.WriteDataFile(Out)) State.SkipWithError(W.WriteNotes().c_str());
  DeleteFile(Out);
}
BENCHMARK(WriteDataFile)->Unit(benchmark::kMillisecond);

}  // namespace

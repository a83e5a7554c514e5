// Delimited text into the data grid: a 1,000,000-row, 5-column numeric CSV
// into an empty grid, without and with a progress handler (which reads the
// file twice); and a column sum over the 1,000,000 rows.
//
// Peer, timed side by side on this machine on the same file (numpy 2.2,
// one thread, OPENBLAS_CORETYPE unset):
//   python3 -c "import numpy,time; t=time.perf_counter();
//               numpy.loadtxt('<file>', delimiter=','); print(time.perf_counter()-t)"
// Side by side on 2026-12-12 (8 cores, load average 30-48 from other builds),
// CPU time of one import: ours 316-372 ms (with a progress handler 339-401 ms),
// numpy 1.24 296-318 ms: ours / numpy = 1.1-1.2 (wall 340-435 ms against
// 313-350 ms). The column sum takes 28 ms.
#include "grid/control/ExtGrid.h"
#include "platform/rtl/TextFile.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const bool Offscreen = [] {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  return true;
}();

constexpr Integer Rows = 1000000;

// The CSV, written once per run into the temporary folder; SURVEY_BENCH_CSV
// names a file to write it to (or to read it from when it exists), so that
// the peer reads the same bytes.
const std::string& CsvFile() {
  static const std::string Path = [] {
    const char* Given = std::getenv("SURVEY_BENCH_CSV");
    std::string P = Given ? Given
                          : (std::filesystem::temp_directory_path() /
                             ("survey-bench-" + std::to_string(::getpid()) + ".csv")).string();
    if (Given && std::filesystem::exists(P)) return P;
    std::string Text;
    Text.reserve(size_t(Rows) * 40);
    unsigned Seed = 12345;
    char Buf[32];
    for (Integer R = 0; R < Rows; ++R) {
      for (int C = 0; C < 5; ++C) {
        Seed = Seed * 1103515245u + 12345u;
        std::snprintf(Buf, sizeof Buf, "%.4g", (int(Seed >> 8) % 200000 - 100000) / 997.0);
        if (C > 0) Text += ',';
        Text += Buf;
      }
      Text += '\n';
    }
    WriteAllText(P, Text);
    if (!Given) std::atexit([] { std::remove(CsvFile().c_str()); });
    return P;
  }();
  return Path;
}

void BM_ImportCsv(benchmark::State& State) {
  const std::string& File = CsvFile();
  for (auto _ : State) {
    TExtStringGrid G(nullptr);
    Integer Last = -1;
    if (State.range(0)) G.SetOnFileProgress([&](TObject*, SmallInt P) { Last = P; });
    G.LoadDelimitedText(File);
    if (G.RowCount() != Rows || G.ColCount() != 5) State.SkipWithError("wrong table size");
    State.PauseTiming();  // freeing the grid is not importing
    G.SetRowCount(1);
    State.ResumeTiming();
  }
  State.counters["rows_per_s"] = benchmark::Counter(double(Rows) * State.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ImportCsv)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ColumnSum(benchmark::State& State) {
  static TExtStringGrid* G = [] {
    auto* Grid = new TExtStringGrid(nullptr);
    Grid->LoadDelimitedText(CsvFile());
    return Grid;
  }();
  for (auto _ : State) benchmark::DoNotOptimize(G->ColumnSum(2, 0, Rows - 1));
}
BENCHMARK(BM_ColumnSum)->Unit(benchmark::kMillisecond);

}  // namespace

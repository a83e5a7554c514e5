// Reading survey data files and ordering survey lines. The file has 1,000,000
// data rows in 100 lines of 10,000 stations with a line and a station column
// (rows/s and MB/s of the file); the whole open takes its resistivity from a
// "ro_a" column so that the reader's own work shows. The chain orders one
// line of 100,000 stations given without a station column.
//
// The first open as a whole process beside numpy.loadtxt of the same file
// (bench/compare_survey_open.sh, run in turn on the shared 8-core machine):
// at load 15-16 wall time 0.59-0.98 times numpy's (median 0.88), processor
// time 0.75-0.92 times (median 0.84); at load 21 wall 0.53-1.11 (median 0.78),
// processor time 0.56-0.88 (median 0.78). Peak 366-367 MiB against 76, the
// table's payload being 313 MiB (limit 391). Before the reader grouped,
// ordered and stored the "ro_a" resistivities as it read: wall 1.3-2.1 times
// numpy's. About 40 % of the processor time is the system's first touch of
// the 330 MB of records and giving them back, which numpy's 8-byte cells do
// not pay.
#include "survey/SurveyReader.h"

#include "platform/rtl/TextFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>

namespace {

constexpr Integer RowCount = 1000000;
constexpr Integer LineCount = 100;

// A survey file in the temporary folder, removed when the program ends.
class TSurveyFile {
public:
  explicit TSurveyFile(bool RhoColumn) {
    FName = (std::filesystem::temp_directory_path() /
             ("bench_survey_reader_" + std::to_string(::getpid()) + (RhoColumn ? "_rho" : "") +
              ".dat"))
                .string();
    std::string Text = RhoColumn ? "Line Station East North Field ro_a\r\n"
                                 : "Line Station East North Field\r\n";
    Text += "AB= -5000 0 5000 0 2,5\r\nMN= -5 0 5 0\r\n";
    Text.reserve(static_cast<size_t>(RowCount) * 64);
    std::mt19937 Random(7);
    std::uniform_real_distribution<Double> Noise(-0.5, 0.5);
    char Row[160];
    const Integer PerLine = RowCount / LineCount;
    for (Integer I = 0; I < RowCount; ++I) {
      const Integer Line = I / PerLine, Station = I % PerLine;
      const Double East = -2500.0 + Station * 0.5 + Noise(Random);
      const Double North = 100.0 + Line * 50.0 + Noise(Random);
      const Double Value = 1e-4 * (1.5 + Noise(Random));
      const int N = RhoColumn ? std::snprintf(Row, sizeof(Row), "%d %d %.2f %.2f %.6e %.3f\r\n",
                                              Line + 1, Station, East, North, Value,
                                              100.0 + 10 * Noise(Random))
                              : std::snprintf(Row, sizeof(Row), "%d %d %.2f %.2f %.6e\r\n", Line + 1,
                                              Station, East, North, Value);
      Text.append(Row, static_cast<size_t>(N));
    }
    WriteAllText(FName, Text);
    FBytes = static_cast<int64_t>(Text.size());
  }
  ~TSurveyFile() { std::remove(FName.c_str()); }
  const std::string& Name() const { return FName; }
  int64_t Bytes() const { return FBytes; }

private:
  std::string FName;
  int64_t FBytes = 0;
};

const TSurveyFile& PlainFile() {
  static const TSurveyFile File(false);
  return File;
}

const TSurveyFile& RhoFile() {
  static const TSurveyFile File(true);
  return File;
}

// Header, geometry lines and rows into records, into a new table each time:
// the record storage (41 doubles a row, about 330 MB) is fresh memory.
void BM_ReadSurveyRows(benchmark::State& State) {
  const TSurveyFile& File = PlainFile();
  TQuietSurveyHost Host;
  for (auto _ : State) {
    TSurveyRecords Records;
    ReadSurveyRows(File.Name(), Records, Host);
    benchmark::DoNotOptimize(Records.front());
  }
  State.SetBytesProcessed(State.iterations() * File.Bytes());
  State.SetItemsProcessed(State.iterations() * RowCount);
}
BENCHMARK(BM_ReadSurveyRows)->Unit(benchmark::kMillisecond);

// The same into the table of the previous file, as the main window reads one
// file after another: the reader's own work.
void BM_ReadSurveyRowsReopen(benchmark::State& State) {
  const TSurveyFile& File = PlainFile();
  TQuietSurveyHost Host;
  TSurveyRecords Records;
  ReadSurveyRows(File.Name(), Records, Host);
  for (auto _ : State) {
    ReadSurveyRows(File.Name(), Records, Host);
    benchmark::DoNotOptimize(Records.front());
  }
  State.SetBytesProcessed(State.iterations() * File.Bytes());
  State.SetItemsProcessed(State.iterations() * RowCount);
}
BENCHMARK(BM_ReadSurveyRowsReopen)->Unit(benchmark::kMillisecond);

// The whole open after another file: rows, grouping into 100 lines, ordering
// by station and the resistivity from the file's column.
void BM_LoadSurveyFile(benchmark::State& State) {
  const TSurveyFile& File = RhoFile();
  TQuietSurveyHost Host;
  TSurveyRecords Records;
  for (auto _ : State) {
    const TSurveyLoadResult Result = LoadSurveyFile(File.Name(), Records, Host);
    benchmark::DoNotOptimize(Result.LineCount);
  }
  State.SetBytesProcessed(State.iterations() * File.Bytes());
  State.SetItemsProcessed(State.iterations() * RowCount);
}
BENCHMARK(BM_LoadSurveyFile)->Unit(benchmark::kMillisecond);

// Grouping alone, rows of one line following each other.
void BM_GroupByLineColumn(benchmark::State& State) {
  TSurveyRecords Records;
  TQuietSurveyHost Host;
  ReadSurveyRows(PlainFile().Name(), Records, Host);
  for (auto _ : State) {
    const TSurveyLines Lines = GroupByLineColumn(Records);
    benchmark::DoNotOptimize(Lines.Points.data());
  }
  State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(Records.size()));
}
BENCHMARK(BM_GroupByLineColumn)->Unit(benchmark::kMillisecond);

// One line of Range(0) stations: a walked line with GPS jitter and a few
// repeated readings, listed in shuffled order (arg 1) or walking order (arg 0).
void BM_NearestNeighbourChain(benchmark::State& State) {
  const Integer N = static_cast<Integer>(State.range(0));
  std::mt19937 Random(11);
  std::uniform_real_distribution<Double> Noise(-0.3, 0.3);
  aroffloat3dM1 Line;
  for (Integer I = 0; I < N; ++I) {
    const Double S = (I % 50 == 49) ? (I - 1) * 2.0 : I * 2.0;  // every 50th read twice
    Line.push_back({S + Noise(Random), 0.01 * S + Noise(Random), 0, 0, 0, I});
  }
  if (State.range(1)) std::shuffle(Line.begin(), Line.end(), Random);
  for (auto _ : State) {
    aroffloat3dM1 Points = Line;
    OrderByNearestNeighbour(Points);
    benchmark::DoNotOptimize(Points.data());
  }
  State.SetItemsProcessed(State.iterations() * N);
}
BENCHMARK(BM_NearestNeighbourChain)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);

// Scattered stations (no line at all): the chain's hardest ordinary input.
void BM_NearestNeighbourChainScattered(benchmark::State& State) {
  const Integer N = static_cast<Integer>(State.range(0));
  std::mt19937 Random(13);
  std::uniform_real_distribution<Double> Place(0, 10000);
  aroffloat3dM1 Line;
  for (Integer I = 0; I < N; ++I) Line.push_back({Place(Random), Place(Random), 0, 0, 0, I});
  for (auto _ : State) {
    aroffloat3dM1 Points = Line;
    OrderByNearestNeighbour(Points);
    benchmark::DoNotOptimize(Points.data());
  }
  State.SetItemsProcessed(State.iterations() * N);
}
BENCHMARK(BM_NearestNeighbourChainScattered)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

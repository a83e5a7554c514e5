// Reading instrument dumps: 1,000,000 readings in 100 blocks of 10,000
// stations, ten values a line, the blocks written last line first so that
// putting them in line order is part of the work. Beside it numpy.loadtxt
// (Debian python3-numpy 1.24) of the same 1,000,000 values one a line, and
// of 1,000,000 rows of the five numbers the reader makes of each value
// (line, station, east, north, reading), each timed inside its own process
// (the call alone). The resistivity pass is timed per record on one thread
// against the survey reader's pass over the same records.
//
// Measured on the shared 8-core machine at load 36 (eight engineers
// building), processor time per run: reading and ordering 210-238 ms;
// numpy.loadtxt of the values 61-71 ms (ratio 3.3-3.5), of the record rows
// 234-252 ms (ratio 0.90-0.95). About 60 % of the reader's time is the
// system clearing the fresh pages of the 328 MB table (41 doubles a
// record), which numpy's one double a value does not pay; parsing the text
// is about 15 %. The pass: 107,000-109,000 records/s on one thread, the
// survey pass 108,000-109,000 (ratio 0.99-1.0: the same field computation
// for 30 conductivities).
#include "survey/InstrumentReaders.h"
#include "survey/InstrumentTextCursor.h"
#include "survey/Resistivity.h"

#include "platform/rtl/TextFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>

namespace {

constexpr Integer Blocks = 100;
constexpr Integer Stations = 10000;

// The dump and the numpy table, in the temporary folder, removed at the end.
class TDumpFiles {
public:
  TDumpFiles() {
    const auto Temp = std::filesystem::temp_directory_path();
    const std::string Id = std::to_string(::getpid());
    Dump = (Temp / ("bench_instrument_" + Id + ".txt")).string();
    Table = (Temp / ("bench_instrument_rows_" + Id + ".txt")).string();
    RecordTable = (Temp / ("bench_instrument_records_" + Id + ".txt")).string();
    std::string D = "Instrument dump\n0 0 " + std::to_string(Blocks) + " 0 1000 0 500 20\n", T, R;
    D.reserve(static_cast<size_t>(Blocks) * Stations * 12);
    T.reserve(static_cast<size_t>(Blocks) * Stations * 12);
    R.reserve(static_cast<size_t>(Blocks) * Stations * 40);
    char Row[128];
    std::mt19937 Random(11);
    std::uniform_real_distribution<Double> Reading(0.5, 900.0);
    char Field[48];
    for (Integer B = Blocks; B >= 1; --B) {
      D += std::to_string(B) + " 2.5 " + std::to_string(B * 50) + " " + std::to_string(B * 50) + " " +
           std::to_string(Stations) + " -2500 2500\n";
      for (Integer K = 0; K < Stations; ++K) {
        const int N = std::snprintf(Field, sizeof(Field), "%.5f", Reading(Random));
        D.append(Field, static_cast<size_t>(N));
        D += (K % 10 == 9) ? '\n' : ' ';
        T.append(Field, static_cast<size_t>(N));
        T += '\n';
        const int M = std::snprintf(Row, sizeof(Row), "%d %d %.4f %d %s\n", B, K + 1,
                                    -2500 + K / (Stations - 1.0) * 5000, B * 50, Field);
        R.append(Row, static_cast<size_t>(M));
      }
      D += "777\n";
    }
    WriteAllText(Dump, D);
    WriteAllText(Table, T);
    WriteAllText(RecordTable, R);
  }
  ~TDumpFiles() {
    std::remove(Dump.c_str());
    std::remove(Table.c_str());
    std::remove(RecordTable.c_str());
  }
  // The readings one a line, and the five numbers each record gets (line,
  // station, east, north, reading) one record a line.
  std::string Dump, Table, RecordTable;
};

TDumpFiles& Files() {
  static TDumpFiles F;
  return F;
}

void BM_InstrumentReadAndOrder(benchmark::State& State) {
  const std::string& Name = Files().Dump;
  for (auto _ : State) {
    const std::string Text = InstrumentText::ReadWholeFile(Name);
    TSurveyRecords Records;
    ReadInstrumentText(Name, Text, Records);
    benchmark::DoNotOptimize(Records.size());
  }
  State.counters["values/s"] =
      benchmark::Counter(static_cast<double>(Blocks) * Stations, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_InstrumentReadAndOrder)->Unit(benchmark::kMillisecond)->Iterations(5);

// numpy.loadtxt of a table; the call alone is timed in the child, which
// prints its wall and processor seconds.
void NumpyLoadtxt(benchmark::State& State, const std::string& File) {
  const std::string Command =
      "/usr/bin/python3 -c \"import sys, time, numpy; w = time.perf_counter(); c = time.process_time(); "
      "a = numpy.loadtxt(sys.argv[1]); print(time.perf_counter() - w, time.process_time() - c, a.size)\" " +
      File;
  double Cpu = 0;
  for (auto _ : State) {
    FILE* Pipe = ::popen(Command.c_str(), "r");
    double Wall = 0, Processor = 0, Size = 0;
    if (!Pipe || std::fscanf(Pipe, "%lf %lf %lf", &Wall, &Processor, &Size) != 3) {
      if (Pipe) ::pclose(Pipe);
      State.SkipWithError("numpy.loadtxt did not run (python3-numpy missing?)");
      return;
    }
    ::pclose(Pipe);
    State.SetIterationTime(Wall);
    Cpu += Processor;
  }
  State.counters["cpu_s"] = benchmark::Counter(Cpu, benchmark::Counter::kAvgIterations);
}

// The same 1,000,000 values, one a line.
void BM_NumpyLoadtxtValues(benchmark::State& State) { NumpyLoadtxt(State, Files().Table); }
BENCHMARK(BM_NumpyLoadtxtValues)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// 1,000,000 rows of what the reader makes of each value.
void BM_NumpyLoadtxtRecordRows(benchmark::State& State) { NumpyLoadtxt(State, Files().RecordTable); }
BENCHMARK(BM_NumpyLoadtxtRecordRows)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The first records of the dump, for the per-record passes.
TSurveyRecords FirstRecords(size_t Count) {
  const std::string Text = InstrumentText::ReadWholeFile(Files().Dump);
  TSurveyRecords All, Some;
  ReadInstrumentText(Files().Dump, Text, All);
  for (size_t I = 0; I < Count; ++I) Some.push_back(All[I]);
  return Some;
}

void BM_InstrumentPassOneThread(benchmark::State& State) {
  const TSurveyRecords Records = FirstRecords(4000);
  TQuietSurveyHost Host;
  for (auto _ : State) {
    TSurveyRecords R = Records;
    ComputeInstrumentResistivity(R, Host, 1);
  }
  State.counters["records/s"] =
      benchmark::Counter(static_cast<double>(Records.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_InstrumentPassOneThread)->Unit(benchmark::kMillisecond)->Iterations(3);

// The survey reader's pass over the same records (its own trial set).
void BM_SurveyPassOneThread(benchmark::State& State) {
  const TSurveyRecords Records = FirstRecords(4000);
  for (auto _ : State) {
    TSurveyRecords R = Records;
    ComputeApparentResistivity(R, false, nullptr, 1);
  }
  State.counters["records/s"] =
      benchmark::Counter(static_cast<double>(Records.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SurveyPassOneThread)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

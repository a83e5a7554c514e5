// Opens one survey data file as the main window does (rows, lines, station
// order, resistivity) and nothing else, so that the open can be timed as a
// whole process next to another program reading the same file:
//   survey_open_probe FILE [make | WORKERS]
// With a number, the passes take that many workers (else one per hardware
// thread, as the program). With "make", first writes FILE: 1,000,000 rows in 100 lines with a "ro_a"
// column, the layout of the reader benchmark. bench/compare_survey_open.sh
// runs it beside numpy.loadtxt.
#include "survey/SurveyReader.h"

#include "platform/classes/Workers.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TextFile.h"

#include <cstdio>
#include <random>
#include <string>

namespace {

void MakeFile(const std::string& Name) {
  constexpr int RowCount = 1000000, PerLine = 10000;
  std::string Text = "Line Station East North Field ro_a\n";
  Text.reserve(static_cast<size_t>(RowCount) * 48);
  std::mt19937 Random(7);
  std::uniform_real_distribution<Double> Noise(-0.5, 0.5);
  char Row[160];
  for (int I = 0; I < RowCount; ++I) {
    const int Line = I / PerLine, Station = I % PerLine;
    const int N = std::snprintf(Row, sizeof(Row), "%d %d %.2f %.2f %.6e %.3f\n", Line + 1, Station,
                                -2500.0 + Station * 0.5 + Noise(Random), 100.0 + Line * 50.0 + Noise(Random),
                                1e-4 * (1.5 + Noise(Random)), 100.0 + 10 * Noise(Random));
    Text.append(Row, static_cast<size_t>(N));
  }
  WriteAllText(Name, Text);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: survey_open_probe FILE [make]\n");
    return 2;
  }
  try {
    if (argc > 2 && std::string(argv[2]) == "make") {
      MakeFile(argv[1]);
      return 0;
    }
    if (argc > 2) SetMachineWorkers(static_cast<unsigned>(std::stoul(argv[2])));
    TSurveyRecords Records;
    TQuietSurveyHost Host;
    const TSurveyLoadResult Result = LoadSurveyFile(argv[1], Records, Host);
    std::printf("%d records, %d lines\n", Result.RecordCount, Result.LineCount);
  } catch (const Exception& E) {
    std::fprintf(stderr, "%s\n", E.Message().c_str());
    return 1;
  }
  return 0;
}

// A survey data file is outside bytes: reading, grouping, ordering and the
// resistivity pass must neither crash nor hang, and never store a non-finite
// resistivity. The line editor answers with one line through every point.
#include "survey/SurveyReader.h"
#include "survey/SurveyWriter.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/TextFile.h"

#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace {
class TFuzzHost : public TSurveyReaderHost {
public:
  void ShowProgress(const std::string&) override {}
  void ProcessMessages() override {}
  void SetQuantityControlsVisible(bool) override {}
  bool EditSurveyLines(std::vector<TLineEditorPoint>& Points,
                       std::vector<TLineEditorLine>& Lines) override {
    TLineEditorLine Line;
    Line.Name = "1";
    for (size_t I = 0; I < Points.size(); ++I) {
      Line.PointIndexes.push_back(static_cast<Integer>(I));
      Line.Positions.push_back(static_cast<Double>(I));
    }
    Lines.push_back(Line);
    return true;
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size > 200000) return 0;  // the pass per record is what costs, not the size
  static const std::string FileName =
      GetTempDir() + "fuzz_survey_" + std::to_string(getpid()) + ".dat";
  WriteAllText(FileName, std::string(reinterpret_cast<const char*>(Data), Size));
  TSurveyRecords Records;
  TFuzzHost Host;
  TSurveyLoadResult Result;
  try {
    Result = LoadSurveyFile(FileName, Records, Host);
  } catch (const Exception&) {
    return 0;
  }
  for (const TSurveyRecordView R : std::as_const(Records))
    for (Double V : R.Values())
      if (!std::isfinite(V)) __builtin_trap();
  // Lines ended by CR alone are the same lines: every LF made a CR (a CR LF
  // pair then leaves a blank line, which is no row) gives the same records.
  {
    std::string Cr(reinterpret_cast<const char*>(Data), Size);
    for (char& C : Cr)
      if (C == '\n') C = '\r';
    WriteAllText(FileName, Cr);
    TSurveyRecords Same;
    try {
      LoadSurveyFile(FileName, Same, Host);
    } catch (const Exception&) {
      __builtin_trap();
    }
    if (!(Same == Records)) __builtin_trap();
  }
  (void)SurveyReadNotes(Result);
  // What was read, written and read again, is the same records. A value
  // within the 14 written decimals of the reader's 1e-8 threshold may fall
  // below it: such tables are not compared.
  for (const auto& R : Records)
    if (std::fabs(R[Slot::Value]) < 1.000000001e-8) return 0;
  WriteAllText(FileName, SurveyDataText(Records, Result.WriteOptions()));
  TSurveyRecords Back;
  try {
    LoadSurveyFile(FileName, Back, Host);
  } catch (const Exception&) {
    if (!Records.empty()) __builtin_trap();
    return 0;
  }
  if (Back.size() != Records.size()) __builtin_trap();
  for (size_t I = 0; I < Records.size(); ++I) {
    const Double A = Records[I][Slot::Value], B = Back[I][Slot::Value];
    if (A != B && !(std::fabs(A - B) <= std::fabs(A) * 1e-13)) __builtin_trap();
  }
  return 0;
}

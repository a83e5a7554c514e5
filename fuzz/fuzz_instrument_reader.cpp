// An instrument dump is outside bytes: reading its blocks and the resistivity
// pass must neither crash nor hang, store nothing non-finite, and leave the
// records ordered by line and station; a failed read keeps the table.
#include "survey/InstrumentReaders.h"
#include "platform/rtl/Exceptions.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size > 100000) return 0;
  const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
  TSurveyRecords Records;
  Records.push_back(NewInstrumentRecord());
  try {
    ReadInstrumentText("fuzz.txt", Text, Records);
  } catch (const Exception&) {
    if (Records.size() != 1) __builtin_trap();
    return 0;
  }
  for (size_t I = 1; I < Records.size(); ++I) {
    const TSurveyRecordView A = Records[I - 1], B = Records[I];
    if (A[Slot::Line] > B[Slot::Line] || (A[Slot::Line] == B[Slot::Line] && A[Slot::Station] > B[Slot::Station]))
      __builtin_trap();
  }
  // The pass costs per record; a few hundred show what it does with odd layouts.
  if (Records.size() <= 300) {
    TQuietSurveyHost Host;
    ComputeInstrumentResistivity(Records, Host, 1);
  }
  for (const TSurveyRecord& R : Records)
    for (Double V : R)
      if (!std::isfinite(V)) __builtin_trap();
  return 0;
}

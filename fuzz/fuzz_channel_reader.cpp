// A channel file is outside bytes: reading its "model" blocks must neither
// crash nor hang, store nothing non-finite, and a failed read keeps the table.
#include "survey/InstrumentReaders.h"
#include "platform/rtl/Exceptions.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1 || Size > 100000) return 0;
  // The first byte picks the quantity: the integral or one channel.
  const Integer Choice = Data[0] % 5;
  const std::string_view Text(reinterpret_cast<const char*>(Data) + 1, Size - 1);
  TSurveyRecords Records;
  Records.push_back(NewInstrumentRecord());
  try {
    const TChannelLoadResult Result = ReadChannelText("fuzz.txt", Text, Records, [&](const arofstrM& Items) {
      return Choice < static_cast<Integer>(Items.size()) ? Choice : -1;
    });
    if (Result.Cancelled && Records.size() != 1) __builtin_trap();
  } catch (const Exception&) {
    if (Records.size() != 1) __builtin_trap();
    return 0;
  }
  for (const TSurveyRecord& R : Records)
    for (Double V : R)
      if (!std::isfinite(V)) __builtin_trap();
  return 0;
}

// A wave image is outside bytes: whatever it holds, reading it must neither
// crash nor read past it, and what it reads must write and read back alike.
#include "platform/services/Sound.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  try {
    const TWaveSound S = ReadWaveImage(Data, Size);
    const std::vector<Byte> Again = WriteWaveImage(S);
    if (ReadWaveImage(Again.data(), Again.size()).Samples != S.Samples) __builtin_trap();
  } catch (const EWaveError&) {
  }
  return 0;
}

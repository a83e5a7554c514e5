// A program image is outside bytes: whatever it holds, reading its version
// must neither crash nor read past the data, and answers a version or -1.
#include "grid/control/ExtGridFunctions.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  // A copy of exactly Size bytes, so that the sanitizer sees any overread.
  std::vector<Byte> Bytes(Data, Data + Size);
  const Integer V = ReadFileVersionHighFromBytes(Bytes.data(), Bytes.size());
  if (V != -1 && Size < 64) __builtin_trap();  // no image that short has a version
  return 0;
}

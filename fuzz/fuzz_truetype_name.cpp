// Font files named by drawings come from anywhere: the naming table reader
// must answer a name or empty, whatever the offsets, counts and lengths say.
#include "cad/model/fonts/TrueTypeFonts.h"

#include "platform/rtl/Strings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string Name = ReadTrueTypeFullNameFromBytes(Data, Size);
  // A name is never longer than the file's bytes make it (one UTF-16 unit
  // gives at most three bytes of UTF-8; a Macintosh byte at most three).
  if (Name.size() > Size * 3) std::abort();
  StripFontStyleSuffix(Name);
  return 0;
}

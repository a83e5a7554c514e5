// libFuzzer target: delimited-text records split with every separator the
// detection can choose, the open-quote test on the same bytes, and the
// detection on the first two lines of the input.
#include "grid/text/DelimitedText.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size > 65536) return 0;
  const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
  TDelimitedSplitter Splitter;
  for (char D : {',', ';', '#', '\t', '|', '\0'}) {
    (void)RecordQuoteOpen(Text, D);
    size_t Bytes = 0;
    for (std::string_view F : Splitter.Split(Text, D, (Size & 1) != 0)) Bytes += F.size();
    // Fields only lose quotes and separators; only line breaks grow (LF or ~ to CR LF).
    if (Bytes > 2 * Size) __builtin_trap();
  }
  const size_t Break = Text.find('\n');
  const std::string_view L1 = Text.substr(0, Break);
  const std::string_view L2 = Break == std::string_view::npos ? std::string_view() : Text.substr(Break + 1);
  (void)DetectDelimiter(L1, L2);
  return 0;
}

// The two page decompressors and the code-word de-interleaving alone, on
// any bytes: the first byte picks the method, the next two the output's
// size; the rest is the page. No read before the output's start or past the
// source's end, no write past the output (its guard bytes are checked), and
// the count answered never passes the size asked.
#include "cad/io/dwg/DWGPages.h"
#include "cad/io/dwg/DWGReader.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 3) return 0;
  const size_t OutLength = static_cast<size_t>(Data[1]) << 8 | Data[2];
  const uint8_t* Source = Data + 3;
  const size_t SourceLength = Size - 3;
  // Copied, so that the sanitizer sees the source's exact end.
  std::vector<uint8_t> Page(Source, Source + SourceLength);
  std::vector<uint8_t> Out(OutLength + 16, 0xA5);
  size_t Written = 0;
  try {
    switch (Data[0] % 3) {
      case 0: Written = DecompressAC1018(Page.data(), Page.size(), Out.data(), OutLength); break;
      case 1: {
        TcdDwg2007Decompressor D;
        Written = D.Decompress(Page.data(), Page.size(), OutLength, Out.data());
        break;
      }
      default: {
        const TcdRSCoder Coder(8, (Data[0] >> 2) % 9);
        const size_t Blocks = (Data[0] >> 6) + 1;
        Written = DeinterleaveRSBlocks(Out.data(), Page.data(), OutLength, Coder, Blocks, Page.size());
        break;
      }
    }
  } catch (const EdwgError&) {
    // A damaged page.
  }
  if (Written > OutLength) __builtin_trap();
  for (size_t K = OutLength; K < Out.size(); ++K)
    if (Out[K] != 0xA5) __builtin_trap();
  return 0;
}

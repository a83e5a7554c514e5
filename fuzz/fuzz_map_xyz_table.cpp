// Point tables are outside text: every point read has finite coordinates,
// no two share a position, and a file read in blocks of any size gives what
// the whole text gives (a line end split between blocks is one end).
#include "views/map/PseudoSection2dFiles.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size == 0) return 0;
  const size_t BlockSize = 1 + Data[0] % 64;
  const std::string_view Text(reinterpret_cast<const char*>(Data) + 1, Size - 1);
  TXYZReport Report;
  const TXYZPoints Points = ReadXYZText(Text, &Report);
  std::set<std::pair<Double, Double>> Seen;
  for (const TXYZPoint& P : Points) {
    if (!std::isfinite(P.x) || !std::isfinite(P.y) || !std::isfinite(P.value)) std::abort();
    if (!Seen.insert({P.x == 0 ? 0.0 : P.x, P.y == 0 ? 0.0 : P.y}).second) std::abort();
  }
  size_t At = 0;
  TXYZReport BlockReport;
  const TXYZPoints Blocks = ReadXYZBlocks(
      [&](char* Buffer, size_t Count) {
        const size_t N = std::min({Count, Text.size() - At, BlockSize});
        std::memcpy(Buffer, Text.data() + At, N);
        At += N;
        return N;
      },
      static_cast<Int64>(Text.size()), &BlockReport, BlockSize);
  if (Blocks.size() != Points.size()) std::abort();
  for (size_t I = 0; I < Points.size(); ++I)
    if (std::memcmp(&Blocks[I], &Points[I], sizeof(TXYZPoint)) != 0) std::abort();
  if (BlockReport.SkippedLines != Report.SkippedLines || BlockReport.FirstSkippedLine != Report.FirstSkippedLine ||
      BlockReport.Duplicates != Report.Duplicates || BlockReport.FirstDuplicateLine != Report.FirstDuplicateLine)
    std::abort();
  return 0;
}

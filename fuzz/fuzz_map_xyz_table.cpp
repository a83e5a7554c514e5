// Point tables are outside text: every point read has finite coordinates
// and no two share a position.
#include "views/PseudoSection2dFiles.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TXYZReport Report;
  const ar3d Points = ReadXYZText(std::string_view(reinterpret_cast<const char*>(Data), Size), &Report);
  std::set<std::pair<Double, Double>> Seen;
  for (const dVertex3d& P : Points) {
    if (!std::isfinite(P.x) || !std::isfinite(P.y) || !std::isfinite(P.value)) std::abort();
    if (!Seen.insert({P.x == 0 ? 0.0 : P.x, P.y == 0 ? 0.0 : P.y}).second) std::abort();
  }
  return 0;
}

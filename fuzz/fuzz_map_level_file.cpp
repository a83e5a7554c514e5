// Level files and colour spectra are outside text: reading must never crash
// or hang, and a file that is taken gives a consistent, ascending level set.
#include "views/map/PseudoSection2dFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size == 0) return 0;
  const std::string_view Text(reinterpret_cast<const char*>(Data) + 1, Size - 1);
  TMapLevelSet Set;
  try {
    ReadLevelText(Text, Data[0] & 1, "fuzz.lvl", Set);
  } catch (const Exception&) {
    if (!Set.Levels.empty()) std::abort();  // a refused file changes nothing
    return 0;
  }
  if (Set.Levels.empty() || Set.FillColors.size() != Set.Levels.size() + 1 ||
      Set.LineColors.size() != Set.Levels.size() || Set.LineFlags.size() != Set.Levels.size())
    std::abort();
  for (size_t I = 1; I < Set.Levels.size(); ++I)
    if (!(Set.Levels[I] > Set.Levels[I - 1])) std::abort();
  return 0;
}

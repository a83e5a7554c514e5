// The plan graphs' and the multi-curve colouring's settings strings come
// back from saved views: whatever text they hold, the readers must neither
// crash nor hang, and a plan-graph string they refuse must change nothing.
#include "views/plangraphs/Graph112.h"
#include "views/plangraphs/Multigraphics.h"

#include "platform/rtl/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) return 0;
  const std::string Text(reinterpret_cast<const char*>(Data) + 1, Size - 1);
  if (Data[0] % 2 == 0) {
    setting R;
    R.EnsureDefaults();
    std::string Before, After;
    R.SettingsToString(Before);
    try {
      R.SettingsFromString(Text);
    } catch (const EConvertError&) {
      R.SettingsToString(After);
      if (After != Before) std::abort();  // a refused string changed the renderer
      return 0;
    }
    if (R.PointSize() < 2 || R.PointSize() > 40 || R.Transparency() < 0 || R.Transparency() > 100) std::abort();
    if (R.RampColors().size() != 257) std::abort();
    R.SettingsToString(After);
    if (After.find("nan") != std::string::npos || After.find("inf") != std::string::npos) std::abort();
  } else {
    multigraph G;
    G.InitDefaults();
    G.SettingsFromString(Text);
    std::string Out;
    G.SettingsToString(Out);
  }
  return 0;
}

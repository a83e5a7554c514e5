// Palette files and colour spectra are outside text: reading must never
// crash or hang, a refused file leaves the palette as it was, and a file
// that is taken gives one position per colour, each within 0..100.
#include "views/map/gradsetupun.h"

#include "platform/rtl/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size == 0) return 0;
  const std::string_view Text(reinterpret_cast<const char*>(Data) + 1, Size - 1);
  TGradPalette P;
  P.Colors = {255, 0};
  P.Positions = {0, 100};
  try {
    if (Data[0] & 1) ReadSpectrumPaletteText(Text, "fuzz.clr", P);
    else ReadPaletteText(Text, "fuzz.csf", P);
  } catch (const Exception&) {
    if (P.Colors != arofintM{255, 0} || P.Positions != arofdoubleM{0, 100}) std::abort();
    return 0;
  }
  if (P.Colors.empty() || P.Positions.size() != P.Colors.size()) std::abort();
  for (Double X : P.Positions)
    if (!(X >= 0 && X <= 100)) std::abort();
  // What was read draws: a ramp over it stays within its entries.
  if (RampColorsByPosition(64, P.Colors, P.Positions).size() != 65)
    std::abort();
  return 0;
}

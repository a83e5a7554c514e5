// libFuzzer target: the web map service's two replies as the program reads
// them (bounded GIF decoding, the marker path's ends on the road map, the
// satellite picture cut there). The input holds both replies; the second
// starts at the second GIF signature (or there is none).
#include "views/lineeditor/orbiskmaps.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  size_t Split = Size;
  for (size_t I = 6; I + 4 <= Size; ++I)
    if (std::memcmp(Data + I, "GIF8", 4) == 0) {
      Split = I;
      break;
    }
  const std::vector<Byte> Road(Data, Data + Split), Sky(Data + Split, Data + Size);
  try {
    const auto RoadMap = DecodeStaticMapPicture(Road, "image/gif", "http://fuzz/road?key=k");
    const auto Satellite = DecodeStaticMapPicture(Sky, "image/gif", "http://fuzz/sky?key=k");
    if (RoadMap->Width() > MaxStaticMapSide || RoadMap->Height() > MaxStaticMapSide) __builtin_trap();
    const auto Part = CropStaticMap(RoadMap.get(), Satellite.get());
    if (Part->Width() > Satellite->Width() || Part->Height() > Satellite->Height()) __builtin_trap();
  } catch (const EStaticMapError& E) {
    if (E.Message().find("key=k") != std::string::npos) __builtin_trap();  // a key never shows
  }
  return 0;
}

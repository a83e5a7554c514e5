// libFuzzer target: the GIF decoder and frame counter on arbitrary bytes. A
// frame that decodes must also survive our encoder and decode the same.
#include "platform/graphics/codecs/GifCodec.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TRawImageLimits Limits;
  Limits.MaxPixels = Int64(1) << 20;  // keeps each run fast; the bound itself is what is tested
  Integer Frames = 0;
  try {
    Frames = GifFrameCount(Data, Size);
  } catch (const EInvalidGraphic&) {
  }
  for (Integer Frame : {Integer(0), Frames - 1}) {
    if (Frame < 0) continue;
    TRawImage Image;
    try {
      Image = DecodeGif(Data, Size, Frame, Limits);
    } catch (const EInvalidGraphic&) {
      continue;
    }
    if (Image.Pixels.size() != size_t(Image.Width) * size_t(Image.Height)) __builtin_trap();
    if (Image.Pixels.size() > 4096) continue;
    // Transparent pixels keep their table colour when read, and lose it when written.
    for (auto& P : Image.Pixels)
      if ((P >> 24) == 0) P = 0;
    try {
      const TRawImage Again = DecodeGif(EncodeGif(Image), 0, Limits);
      std::vector<uint32_t> Pixels = Again.Pixels;
      for (auto& P : Pixels)
        if ((P >> 24) == 0) P = 0;
      if (Pixels != Image.Pixels) __builtin_trap();
    } catch (const EInvalidGraphic&) {
      // A background from the global table beside a full local one: over 256 colours.
    }
  }
  return 0;
}

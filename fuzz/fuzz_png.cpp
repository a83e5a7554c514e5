// libFuzzer target: the PNG decoder on arbitrary bytes. A picture that decodes
// must also survive our encoder and decode to the same pixels.
#include "platform/graphics/codecs/PngCodec.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TRawImageLimits Limits;
  Limits.MaxPixels = Int64(1) << 20;  // keeps each run fast; the bound itself is what is tested
  TRawImage Image;
  try {
    Image = DecodePng(Data, Size, Limits);
  } catch (const EInvalidGraphic&) {
    return 0;
  }
  if (Image.Pixels.size() != size_t(Image.Width) * size_t(Image.Height)) __builtin_trap();
  if (Image.Pixels.size() <= 4096) {
    const TRawImage Again = DecodePng(EncodePng(Image, {TPngPixelFormat::Rgba16, 1}), Limits);
    if (Again.Pixels != Image.Pixels) __builtin_trap();
  }
  return 0;
}

// libFuzzer target: TIFF files from outside (orthophotos of drawings), through
// the decoder and the picture class a drawing loads them with. Neither may
// crash, allocate past the pixel bound, or hand back a picture whose pixels do
// not fill it.
#include "platform/classes/Streams.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Picture.h"
#include "platform/graphics/codecs/TiffCodec.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TRawImageLimits Limits;
  Limits.MaxPixels = Int64(1) << 20;  // keeps each run fast; the bound itself is what is tested
  try {
    const TRawImage Image = DecodeTiff(Data, Size, Limits);
    if (Image.Pixels.size() != size_t(Image.Width) * size_t(Image.Height)) __builtin_trap();
  } catch (const EInvalidGraphic&) {
    return 0;
  }
  try {
    TMemoryStream Stream;
    Stream.WriteBuffer(Data, static_cast<Int64>(Size));
    Stream.SetPosition(0);
    TTIFFImage Tiff;
    Tiff.LoadFromStream(&Stream);
    TBitmap Target(8, 8);
    Target.Canvas()->StretchDraw({0, 0, 8, 8}, &Tiff);
  } catch (const EInvalidGraphic&) {
  } catch (const EReadError&) {
  }
  return 0;
}

// libFuzzer target: JPEG files from outside, through the decoder and the
// picture class a drawing loads them with. Neither may crash, allocate past
// the pixel bound, or hand back a picture whose pixels do not fill it.
#include "platform/classes/Streams.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Picture.h"
#include "platform/graphics/codecs/JpegCodec.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TRawImageLimits Limits;
  Limits.MaxPixels = Int64(1) << 20;  // keeps each run fast; the bound itself is what is tested
  try {
    const TRawImage Image = DecodeJpeg(Data, Size, Limits);
    if (Image.Pixels.size() != size_t(Image.Width) * size_t(Image.Height)) __builtin_trap();
    for (uint32_t P : Image.Pixels)
      if ((P >> 24) != 0xFF) __builtin_trap();  // JPEG has no transparency
  } catch (const EInvalidGraphic&) {
    // The picture class allows far larger pictures than a run can afford:
    // it only gets what decoded within the bound above.
    return 0;
  }
  try {
    TMemoryStream Stream;
    Stream.WriteBuffer(Data, static_cast<Int64>(Size));
    Stream.SetPosition(0);
    TJPEGImage Jpeg;
    Jpeg.LoadFromStream(&Stream);
    TBitmap Target(8, 8);
    Target.Canvas()->StretchDraw({0, 0, 8, 8}, &Jpeg);
  } catch (const EInvalidGraphic&) {
  } catch (const EReadError&) {
  }
  return 0;
}

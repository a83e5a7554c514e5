// BMP files from outside: the reader, the bitmap's stream loading and a blit
// of whatever was read must neither crash nor read out of bounds.
#include "platform/classes/Streams.h"
#include "platform/graphics/Graphics.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  try {
    auto Image = ReadBmp(Data, Size);
    const std::vector<Byte> Again = WriteBmp(*Image);
    auto Back = ReadBmp(Again.data(), Again.size());
    if (Back->Width != Image->Width || Back->Height != Image->Height) __builtin_trap();
  } catch (const EInvalidGraphic&) {
  }
  try {
    TMemoryStream Stream;
    Stream.WriteBuffer(Data, static_cast<Int64>(Size));
    Stream.SetPosition(0);
    TBitmap Bitmap;
    Bitmap.LoadFromStream(&Stream);
    TBitmap Target(16, 16);
    Target.Canvas()->StretchDraw({0, 0, 16, 16}, &Bitmap);
  } catch (const EInvalidGraphic&) {
  } catch (const EReadError&) {
  }
  return 0;
}

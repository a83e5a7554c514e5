// ICO files from outside: the reader and drawing the icon must neither crash
// nor read out of bounds.
#include "platform/classes/Streams.h"
#include "platform/graphics/Graphics.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  try {
    TMemoryStream Stream;
    Stream.WriteBuffer(Data, static_cast<Int64>(Size));
    Stream.SetPosition(0);
    TIcon Icon;
    Icon.LoadFromStream(&Stream);
    TBitmap Target(8, 8);
    Target.Canvas()->StretchDraw({0, 0, 8, 8}, &Icon);
    TMemoryStream Out;
    Icon.SaveToStream(&Out);
  } catch (const EInvalidGraphic&) {
  }
  return 0;
}

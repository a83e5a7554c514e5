#pragma once
// The drawing fuzz targets' last step: the input read by a drawing picture
// (a refused drawing leaves it empty) and painted into 16 x 16 pixels. At
// that size most of a drawing is under a pixel (references drawn as their
// pixel, texts as their box), so that an input costs about its reading and
// the fuzzer runs hundreds of inputs a second; the painters' details at
// larger sizes are the tests' part.
#include "cad/picture/DXFImage.h"
#include "platform/classes/Streams.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Exceptions.h"

#include <cstddef>
#include <cstdint>

inline void FuzzReadAndPaint(TcdDXFImage& Picture, const uint8_t* Data, size_t Size) {
  RegisterDXFImageClass();
  try {
    TMemoryStream Stream;
    if (Size > 0) Stream.WriteBuffer(Data, static_cast<Int64>(Size));
    Stream.SetPosition(0);
    Picture.ReadPictureStream(&Stream);
  } catch (const Exception&) {
    // A refused drawing leaves the picture empty; it still paints.
  }
  constexpr Integer Side = 16;
  TBitmap Bitmap(Side, Side);
  Picture.PaintInRect(Bitmap.Canvas(), TRect{0, 0, Side, Side});
  Picture.SetNativeArcs(true);
  Picture.PaintInRect(Bitmap.Canvas(), TRect{0, 0, Side, Side});
}

#pragma once
// The drawing fuzz targets' last step: the input read by a drawing picture
// (a refused drawing leaves it empty) and painted into 64 x 64 pixels.
#include "cad/io/DXFImage.h"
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
  TBitmap Bitmap(64, 64);
  Picture.PaintInRect(Bitmap.Canvas(), TRect{0, 0, 64, 64});
  Picture.SetNativeArcs(true);
  Picture.PaintInRect(Bitmap.Canvas(), TRect{0, 0, 64, 64});
}

#include "platform/graphics/codecs/qt_ToolkitImage.h"

#include <QImage>

#include <cstring>
#include <string>

TRawImage ReadToolkitImage(QImageReader& Reader, QSize Dimensions, const TRawImageLimits& Limits,
                           const char* Kind, const std::function<std::string()>& Refusal) {
  CheckRawImageSize(Dimensions.width(), Dimensions.height(), Limits, Kind);
  Reader.setAllocationLimit(0);  // our own limit above governs
  QImage Decoded;
  if (!Reader.read(&Decoded) || Decoded.isNull()) {
    if (Refusal) throw EInvalidGraphic(Refusal());
    throw EInvalidGraphic(std::string(Kind) + " image: " + Reader.errorString().toStdString());
  }
  CheckRawImageSize(Decoded.width(), Decoded.height(), Limits, Kind);
  const QImage Argb = Decoded.convertToFormat(QImage::Format_ARGB32);

  TRawImage Image;
  Image.Width = Argb.width();
  Image.Height = Argb.height();
  Image.Pixels.resize(size_t(Image.Width) * size_t(Image.Height));
  // Format_ARGB32 holds each pixel as a native 0xAARRGGBB word, as we do.
  for (Integer Y = 0; Y < Image.Height; ++Y)
    std::memcpy(Image.Pixels.data() + size_t(Y) * size_t(Image.Width), Argb.constScanLine(Y),
                size_t(Image.Width) * sizeof(uint32_t));
  // The resolution stays unknown: the reader reports a screen default when
  // the file names none, and the two cannot be told apart.
  Image.HasAlpha = Decoded.hasAlphaChannel();
  Image.BitDepth = Decoded.depth() == 1 ? 1 : 8;
  return Image;
}

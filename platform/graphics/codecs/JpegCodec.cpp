#include "platform/graphics/codecs/JpegCodec.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <climits>
#include <cstring>
#include <string>

// JPEG is decoded by the toolkit's image reader, which the platform already
// carries, rather than by a JPEG library of its own.

bool IsJpeg(const Byte* Data, size_t Size) {
  return Data && Size >= 3 && Data[0] == 0xFF && Data[1] == 0xD8 && Data[2] == 0xFF;
}

TRawImage DecodeJpeg(const std::vector<Byte>& Data, const TRawImageLimits& Limits) {
  return DecodeJpeg(Data.data(), Data.size(), Limits);
}

TRawImage DecodeJpeg(const Byte* Data, size_t Size, const TRawImageLimits& Limits) {
  if (!IsJpeg(Data, Size)) throw EInvalidGraphic("JPEG image: the data has no JPEG signature");
  if (Size > size_t(INT_MAX)) throw EInvalidGraphic("JPEG image: the file is too large");
  const QByteArray Bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(Data), qsizetype(Size));
  QBuffer Buffer;
  Buffer.setData(Bytes);
  Buffer.open(QIODevice::ReadOnly);
  QImageReader Reader(&Buffer, "jpeg");
  // The size is read from the header; check it before any pixel is allocated.
  const QSize Dimensions = Reader.size();
  if (!Dimensions.isValid())
    throw EInvalidGraphic("JPEG image: " + Reader.errorString().toStdString());
  CheckRawImageSize(Dimensions.width(), Dimensions.height(), Limits, "JPEG");
  Reader.setAllocationLimit(0);  // our own limit above governs
  QImage Decoded;
  if (!Reader.read(&Decoded) || Decoded.isNull())
    throw EInvalidGraphic("JPEG image: " + Reader.errorString().toStdString());
  CheckRawImageSize(Decoded.width(), Decoded.height(), Limits, "JPEG");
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
  Image.BitDepth = 8;
  return Image;
}

#include "platform/graphics/codecs/JpegCodec.h"

#include "platform/graphics/codecs/qt_ToolkitImage.h"

#include <QBuffer>
#include <QByteArray>

#include <climits>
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
  return ReadToolkitImage(Reader, Dimensions, Limits, "JPEG");
}

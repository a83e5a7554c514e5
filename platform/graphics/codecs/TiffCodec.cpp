#include "platform/graphics/codecs/TiffCodec.h"

#include "platform/graphics/codecs/qt_ToolkitImage.h"

#include <QBuffer>
#include <QByteArray>

#include <climits>
#include <string>

// TIFF is decoded by the toolkit's image plugin (the image-formats package),
// as JPEG is by its own plugin.

bool IsTiff(const Byte* Data, size_t Size) {
  if (!Data || Size < 8) return false;
  if (Data[0] == 'I' && Data[1] == 'I') return (Data[2] == 42 || Data[2] == 43) && Data[3] == 0;
  if (Data[0] == 'M' && Data[1] == 'M') return Data[2] == 0 && (Data[3] == 42 || Data[3] == 43);
  return false;
}

TRawImage DecodeTiff(const std::vector<Byte>& Data, const TRawImageLimits& Limits) {
  return DecodeTiff(Data.data(), Data.size(), Limits);
}

TRawImage DecodeTiff(const Byte* Data, size_t Size, const TRawImageLimits& Limits) {
  if (!IsTiff(Data, Size)) throw EInvalidGraphic("TIFF image: the data has no TIFF signature");
  if (Size > size_t(INT_MAX)) throw EInvalidGraphic("TIFF image: the file is too large");
  const QByteArray Bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(Data), qsizetype(Size));
  QBuffer Buffer;
  Buffer.setData(Bytes);
  Buffer.open(QIODevice::ReadOnly);
  QImageReader Reader(&Buffer, "tiff");
  if (!Reader.canRead()) {
    // The plugin is missing or refuses the header.
    const std::string Why = Reader.errorString().toStdString();
    throw EInvalidGraphic("TIFF image: " + (Why.empty() ? std::string("the data cannot be read") : Why));
  }
  // The size comes from the first page's header; it is checked before any
  // pixel is allocated.
  const QSize Dimensions = Reader.size();
  if (!Dimensions.isValid()) throw EInvalidGraphic("TIFF image: the picture has no valid size");
  return ReadToolkitImage(Reader, Dimensions, Limits, "TIFF");
}

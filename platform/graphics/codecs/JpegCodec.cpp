#include "platform/graphics/codecs/JpegCodec.h"

#include "platform/graphics/codecs/qt_ToolkitImage.h"

#include <QBuffer>
#include <QByteArray>

#include <climits>
#include <string>

// JPEG is decoded by the toolkit's image reader, which the platform already
// carries, rather than by a JPEG library of its own.

namespace {

// Why a JPEG that the toolkit's reader refused cannot be read, found from its
// markers (the reader itself says little more than "Unknown error"): the file
// is cut short, damaged, holds no picture, or is a kind of JPEG the reader
// does not decode. Empty when the markers show nothing wrong.
std::string JpegFault(const Byte* Data, size_t Size) {
  const auto Truncated = [Size](const char* Where) {
    return "the file is truncated: it ends after " + std::to_string(Size) + " bytes, " + Where;
  };
  const auto Unsupported = [](const std::string& Kind) {
    return "the picture is " + Kind + ", a kind of JPEG that is not read (baseline and progressive JPEG with 8-bit "
           "samples are)";
  };
  const auto Damaged = [](const std::string& What, size_t At) {
    return "the file is damaged: " + What + " at byte " + std::to_string(At);
  };
  bool Frame = false, Arithmetic = false;
  size_t P = 2;  // after the start-of-image marker
  for (;;) {
    const char* const Where = Frame ? "inside the headers before its picture data" : "before its frame header";
    if (P >= Size) return Truncated(Where);
    if (Data[P] != 0xFF) return Damaged("no marker", P);
    while (P < Size && Data[P] == 0xFF) ++P;  // fill bytes
    if (P >= Size) return Truncated(Where);
    const Byte Marker = Data[P++];
    if (Marker == 0xD9) return "the file holds no picture: its end-of-image marker comes before any picture data";
    if (Marker == 0x01 || (Marker >= 0xD0 && Marker <= 0xD7)) continue;  // markers without a segment
    if (Size - P < 2) return Truncated(Where);
    const size_t Length = size_t(Data[P]) << 8 | Data[P + 1];
    if (Length < 2) return Damaged("a segment length of " + std::to_string(Length), P);
    if (Size - P < Length) return Truncated(Where);
    const Byte* const Segment = Data + P + 2;  // Length - 2 bytes
    const bool FrameHeader = Marker >= 0xC0 && Marker <= 0xCF && Marker != 0xC4 && Marker != 0xC8 && Marker != 0xCC;
    if (FrameHeader) {
      if ((Marker & 3) == 3) return Unsupported("a lossless JPEG");
      if (Marker == 0xC5 || Marker == 0xC6 || Marker == 0xCD || Marker == 0xCE)
        return Unsupported("a hierarchical JPEG");
      if (Length < 8) return Damaged("a frame header of " + std::to_string(Length) + " bytes", P);
      if (Segment[0] != 8) return Unsupported("a JPEG with " + std::to_string(Segment[0]) + "-bit samples");
      const unsigned Height = unsigned(Segment[1]) << 8 | Segment[2];
      const unsigned Width = unsigned(Segment[3]) << 8 | Segment[4];
      const unsigned Components = Segment[5];
      if (Width == 0) return Damaged("a picture width of 0", P + 5);
      if (Height == 0) return Unsupported("a JPEG whose height follows its picture data");
      if (Components != 1 && Components != 3 && Components != 4)
        return Unsupported("a JPEG of " + std::to_string(Components) + " colour components");
      Arithmetic = Marker >= 0xC8;
      Frame = true;
    }
    if (Marker == 0xDA) {
      if (!Frame) return Damaged("picture data before any frame header", P - 2);
      // The picture data runs to the end-of-image marker.
      bool End = false;
      for (size_t Q = P + Length; Q + 1 < Size && !End; ++Q) End = Data[Q] == 0xFF && Data[Q + 1] == 0xD9;
      if (!End) return Truncated("inside its picture data");
      if (Arithmetic) return Unsupported("an arithmetic-coded JPEG");
      return {};
    }
    P += Length;
  }
}

// What to say of a JPEG the reader refused: what the markers show, else
// the reader's own words.
std::string Refusal(const Byte* Data, size_t Size, const QImageReader& Reader) {
  const std::string Fault = JpegFault(Data, Size);
  if (!Fault.empty()) return "JPEG image: " + Fault;
  return "JPEG image: the picture data cannot be decoded (" + Reader.errorString().toStdString() + ")";
}

}  // namespace

bool IsJpeg(const Byte* Data, size_t Size) {
  return Data && Size >= 3 && Data[0] == 0xFF && Data[1] == 0xD8 && Data[2] == 0xFF;
}

TRawImage DecodeJpeg(const std::vector<Byte>& Data, const TRawImageLimits& Limits) {
  return DecodeJpeg(Data.data(), Data.size(), Limits);
}

TRawImage DecodeJpeg(const Byte* Data, size_t Size, const TRawImageLimits& Limits) {
  if (!IsJpeg(Data, Size))
    throw EInvalidGraphic("JPEG image: the data is not a JPEG picture (it does not begin with a JPEG "
                          "start-of-image marker)");
  if (Size > size_t(INT_MAX)) throw EInvalidGraphic("JPEG image: the file is too large");
  const QByteArray Bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(Data), qsizetype(Size));
  QBuffer Buffer;
  Buffer.setData(Bytes);
  Buffer.open(QIODevice::ReadOnly);
  QImageReader Reader(&Buffer, "jpeg");
  // The size is read from the header; check it before any pixel is allocated.
  const QSize Dimensions = Reader.size();
  if (!Dimensions.isValid()) throw EInvalidGraphic(Refusal(Data, Size, Reader));
  return ReadToolkitImage(Reader, Dimensions, Limits, "JPEG",
                          [&] { return Refusal(Data, Size, Reader); });
}

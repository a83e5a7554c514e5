#include "platform/graphics/codecs/JpegCodec.h"

#include "platform/graphics/codecs/qt_ToolkitImage.h"

#include <QBuffer>
#include <QByteArray>
#include <QtGlobal>

#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

// JPEG is decoded by the toolkit's image reader, which the platform already
// carries, rather than by a JPEG library of its own.

namespace {

// What the markers of a JPEG show wrong with it; Text is empty when nothing.
struct TJpegFault {
  enum { None, Truncated, Damaged, Refused } Kind = None;
  std::string Text;
};

// Why a JPEG that the toolkit's reader refused cannot be read, found from its
// markers (the reader itself says little more than "Unknown error"): the file
// is cut short, damaged, holds no picture, or is a kind of JPEG the reader
// does not decode. For a JPEG that the reader decoded, whether its file is cut
// short: the reader then fills what is missing and says nothing of it.
TJpegFault JpegFault(const Byte* Data, size_t Size) {
  const auto Truncated = [Size](const char* Where) {
    return TJpegFault{TJpegFault::Truncated,
                      "the file is truncated: it ends after " + std::to_string(Size) + " bytes, " + Where};
  };
  const auto Unsupported = [](const std::string& Kind) {
    return TJpegFault{TJpegFault::Refused, "the picture is " + Kind +
                                               ", a kind of JPEG that is not read (baseline and progressive JPEG "
                                               "with 8-bit samples are)"};
  };
  const auto Damaged = [](const std::string& What, size_t At) {
    return TJpegFault{TJpegFault::Damaged, "the file is damaged: " + What + " at byte " + std::to_string(At)};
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
    if (Marker == 0xD9)
      return {TJpegFault::Refused, "the file holds no picture: its end-of-image marker comes before any picture data"};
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


// The toolkit's reader decodes what it can of damaged picture data, fills the
// rest, and tells of the damage only in a warning of its log (which goes to
// the standard error). The warnings of a decode are heard on the thread that
// decodes; every other message goes on to the handler that was there.
constexpr const char* JpegLogCategory = "qt.gui.imageio.jpeg";
thread_local std::vector<std::string>* HeardWarnings = nullptr;
std::atomic<QtMessageHandler> OtherHandler{nullptr};

void HearJpegWarning(QtMsgType Type, const QMessageLogContext& Context, const QString& Message) {
  if (HeardWarnings && Type == QtWarningMsg && Context.category &&
      std::strcmp(Context.category, JpegLogCategory) == 0) {
    HeardWarnings->push_back(Message.toStdString());
    return;
  }
  if (const QtMessageHandler Other = OtherHandler.load()) Other(Type, Context, Message);
}

class TJpegWarnings {
public:
  TJpegWarnings() {
    static std::once_flag Installed;
    std::call_once(Installed, [] { OtherHandler = qInstallMessageHandler(HearJpegWarning); });
    FOuter = HeardWarnings;
    HeardWarnings = &FHeard;
  }
  ~TJpegWarnings() { HeardWarnings = FOuter; }
  TJpegWarnings(const TJpegWarnings&) = delete;
  TJpegWarnings& operator=(const TJpegWarnings&) = delete;
  const std::vector<std::string>& Heard() const { return FHeard; }

private:
  std::vector<std::string> FHeard;
  std::vector<std::string>* FOuter;
};

// What to say of a JPEG the reader refused: what the markers show, else
// the reader's own words (the last its log heard, which say more than its
// error string).
std::string Refusal(const Byte* Data, size_t Size, const QImageReader& Reader, const std::vector<std::string>& Heard) {
  const TJpegFault Fault = JpegFault(Data, Size);
  if (Fault.Kind != TJpegFault::None) return "JPEG image: " + Fault.Text;
  const std::string Words = Heard.empty() ? Reader.errorString().toStdString() : Heard.back();
  return "JPEG image: the picture data cannot be decoded (" + Words + ")";
}

// Why a JPEG the reader decoded is not whole: its file cut short (the
// markers show it), or its picture data damaged (the reader's warnings say
// "Corrupt JPEG data" or "Premature end of JPEG file"). Bytes the reader
// skipped between segments or after the last block of a picture
// ("extraneous bytes") cost no pixel, and are common in pictures that are
// whole. Empty when whole.
std::string Incompleteness(const Byte* Data, size_t Size, const std::vector<std::string>& Warnings) {
  const TJpegFault Fault = JpegFault(Data, Size);
  if (Fault.Kind == TJpegFault::Truncated) return "JPEG image: " + Fault.Text;
  for (const std::string& W : Warnings) {
    const std::string_view Said(W);
    if ((Said.starts_with("Corrupt JPEG data") && Said.find("extraneous bytes") == std::string_view::npos) ||
        Said.starts_with("Premature end of JPEG file"))
      return "JPEG image: the picture data is damaged (" + W + ")";
  }
  return {};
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
  // What the reader's log says of this file goes into what is said of it.
  TJpegWarnings Warnings;
  const QByteArray Bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(Data), qsizetype(Size));
  QBuffer Buffer;
  Buffer.setData(Bytes);
  Buffer.open(QIODevice::ReadOnly);
  QImageReader Reader(&Buffer, "jpeg");
  // The size is read from the header; check it before any pixel is allocated.
  const QSize Dimensions = Reader.size();
  if (!Dimensions.isValid()) throw EInvalidGraphic(Refusal(Data, Size, Reader, Warnings.Heard()));
  TRawImage Image = ReadToolkitImage(Reader, Dimensions, Limits, "JPEG",
                                     [&] { return Refusal(Data, Size, Reader, Warnings.Heard()); });
  Image.Incomplete = Incompleteness(Data, Size, Warnings.Heard());
  return Image;
}

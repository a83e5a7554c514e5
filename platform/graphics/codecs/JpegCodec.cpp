#include "platform/graphics/codecs/JpegCodec.h"

#include "platform/graphics/codecs/qt_ToolkitImage.h"
#include "platform/rtl/Strings.h"

#include <QBuffer>
#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// JPEG is decoded by the toolkit's image reader, which the platform already
// carries, rather than by a JPEG library of its own.

namespace {

// What the markers of a JPEG show wrong with it; Text is empty when nothing.
struct TJpegFault {
  enum { None, Truncated, Damaged, Refused } Kind = None;
  std::string Text;
};

// A Huffman table of a DHT segment as decoding needs it: for each code
// length the largest code of that length (-1: none) and where its values
// start among Values; and for the codes of at most 8 bits, their length and
// value by the 8 bits that begin with them (length 0: a longer code).
struct THuffmanTable {
  bool Defined = false;
  int32_t MaxCode[17] = {};
  int32_t Offset[17] = {};  // the value of code C of length L is Values[Offset[L] + C]
  Byte Values[256] = {};
  Byte ShortLength[256] = {};
  Byte ShortValue[256] = {};
};

// Reads a DHT segment's tables into DC and AC; false when it is not one.
bool ReadHuffmanTables(const Byte* Segment, size_t Length, THuffmanTable (&Dc)[4], THuffmanTable (&Ac)[4]) {
  size_t P = 0;
  while (P < Length) {
    if (Length - P < 17) return false;
    const Byte Kind = Segment[P];
    if ((Kind >> 4) > 1 || (Kind & 15) > 3) return false;
    THuffmanTable& T = ((Kind >> 4) ? Ac : Dc)[Kind & 15];
    T = {};
    size_t Count = 0;
    for (int L = 1; L <= 16; ++L) Count += Segment[P + size_t(L)];
    if (Count > 256 || Length - P - 17 < Count) return false;
    std::memcpy(T.Values, Segment + P + 17, Count);
    int32_t Code = 0;
    size_t First = 0;
    for (int L = 1; L <= 16; ++L) {
      const int32_t N = Segment[P + size_t(L)];
      T.Offset[L] = int32_t(First) - Code;
      T.MaxCode[L] = N ? Code + N - 1 : -1;
      for (int32_t K = 0; L <= 8 && K < N; ++K) {
        // Every 8 bits that begin with the code (a code that does not fit
        // in its length belongs to a table the reader refuses).
        const int32_t From = (Code + K) << (8 - L), To = From + (1 << (8 - L));
        for (int32_t Bits = From; Bits < To && Bits < 256; ++Bits) {
          T.ShortLength[Bits] = Byte(L);
          T.ShortValue[Bits] = T.Values[First + size_t(K)];
        }
      }
      Code = (Code + N) << 1;
      First += size_t(N);
    }
    T.Defined = true;
    P += 17 + Count;
  }
  return true;
}

// The bits of a scan's picture data, read ahead a few bytes at a time:
// stuffed bytes (0xFF 0x00) give 0xFF, a marker or the end of the file ends
// them.
class TScanBits {
public:
  TScanBits(const Byte* Data, size_t Size, size_t At) : FData(Data), FSize(Size), FAt(At) {}
  // Count bits (at most 16) passed; false where a marker or the end comes
  // first.
  bool Skip(int Count) {
    if (FBits < Count) Fill();
    if (FBits < Count) return false;
    FBits -= Count;
    return true;
  }
  // The value of the next code of T: -1 where a marker or the end comes
  // first, -2 where no code of T begins here.
  int Decode(const THuffmanTable& T) {
    if (FBits < 16) Fill();
    if (FBits >= 8) {
      const unsigned Ahead = unsigned(FBuffer >> (FBits - 8)) & 0xFF;
      if (const int Length = T.ShortLength[Ahead]) {
        FBits -= Length;
        return T.ShortValue[Ahead];
      }
    }
    int32_t Code = 0;
    for (int L = 1; L <= 16; ++L) {
      if (FBits == 0) return -1;
      Code = Code << 1 | int32_t(FBuffer >> --FBits & 1);
      if (Code <= T.MaxCode[L]) return T.Values[T.Offset[L] + Code];
    }
    return -2;
  }
  // The bits left in the last byte read are padding; the data bytes up to
  // the next marker (left over when a block sequence ends) are counted; At
  // is then that marker's first byte, or the end of the file.
  size_t ToMarker() {
    size_t Left = size_t(FBits / 8);
    FBits = 0;
    while (FAt < FSize) {
      if (FData[FAt] != 0xFF) {
        ++FAt, ++Left;
        continue;
      }
      size_t Q = FAt + 1;
      while (Q < FSize && FData[Q] == 0xFF) ++Q;
      if (Q < FSize && FData[Q] != 0) break;
      FAt = Q + 1, ++Left;
    }
    return Left;
  }
  // The first byte not yet read: after a fault of Decode or Skip, or after
  // ToMarker, the marker's (or the end of the file).
  size_t At() const { return FAt; }
  // The byte of the next bit, as near as the bytes read ahead tell.
  size_t Position() const { return FAt - size_t(FBits / 8); }
  // The marker at At (after its fill bytes); 0 at the end of the file.
  Byte Marker() const {
    size_t Q = FAt;
    while (Q < FSize && FData[Q] == 0xFF) ++Q;
    return Q < FSize ? FData[Q] : 0;
  }
  size_t AfterMarker() const {
    size_t Q = FAt;
    while (Q < FSize && FData[Q] == 0xFF) ++Q;
    return Q + 1;
  }

private:
  // Reads bytes ahead up to a marker or the end of the file.
  void Fill() {
    while (FBits <= 56) {
      if (FAt >= FSize) return;
      const Byte B = FData[FAt];
      if (B == 0xFF) {
        size_t Q = FAt + 1;
        while (Q < FSize && FData[Q] == 0xFF) ++Q;  // fill bytes
        if (Q >= FSize || FData[Q] != 0) return;
        FAt = Q + 1;
      } else {
        ++FAt;
      }
      FBuffer = FBuffer << 8 | B;
      FBits += 8;
    }
  }

  const Byte* FData;
  size_t FSize;
  size_t FAt;
  uint64_t FBuffer = 0;
  int FBits = 0;  // the bits of FBuffer not yet taken, its lowest
};

std::string Hex(Byte Marker) { return "0x" + LowerCase(IntToHex(Cardinal(Marker), 2)); }

TJpegFault TruncatedFault(size_t Size, const char* Where) {
  return {TJpegFault::Truncated, "the file is truncated: it ends after " + std::to_string(Size) + " bytes, " + Where};
}

TJpegFault DamagedFault(const std::string& What, size_t At) {
  return {TJpegFault::Damaged, "the file is damaged: " + What + " at byte " + std::to_string(At)};
}

TJpegFault LeftOverFault(size_t Left, const TScanBits& Bits) {
  return DamagedFault("its picture data lost its place: " + std::to_string(Left) +
                          " bytes are left over before the marker " + Hex(Bits.Marker()),
                      Bits.At());
}

// After a block sequence that ends a restart interval: nothing before the
// restart marker Restart (0..7), which Bits then follows.
TJpegFault FollowRestart(TScanBits& Bits, unsigned& Restart, const Byte* Data, size_t Size) {
  const size_t Left = Bits.ToMarker();
  if (Bits.At() >= Size) return TruncatedFault(Size, "inside its picture data");
  if (Left) return LeftOverFault(Left, Bits);
  const Byte Found = Bits.Marker(), Wanted = Byte(0xD0 + Restart);
  if (Found != Wanted)
    return DamagedFault("the marker " + Hex(Found) + " where the restart marker " + Hex(Wanted) + " belongs",
                        Bits.At());
  Restart = (Restart + 1) & 7;
  Bits = TScanBits(Data, Size, Bits.AfterMarker());
  return {};
}

// A component of a sequential scan: its tables and its blocks in one block
// sequence.
struct TScanComponent {
  const THuffmanTable* Dc;
  const THuffmanTable* Ac;
  unsigned Blocks;
};

// Follows the Sequences block sequences of a sequential scan through their
// codes, with a restart marker after every Interval of them (0: none), up
// to the marker after the last, where Bits then stands.
TJpegFault FollowBlocks(TScanBits& Bits, const std::vector<TScanComponent>& Scan, uint64_t Sequences,
                        unsigned Interval, const Byte* Data, size_t Size) {
  unsigned Restart = 0;
  for (uint64_t S = 0; S < Sequences; ++S) {
    if (Interval && S && S % Interval == 0)
      if (const TJpegFault F = FollowRestart(Bits, Restart, Data, Size); F.Kind != TJpegFault::None) return F;
    for (const TScanComponent& C : Scan)
      for (unsigned B = 0; B < C.Blocks; ++B) {
        // The DC difference's size and bits, then run and size codes of the
        // AC coefficients up to the end of the block or its 63rd.
        int Value = Bits.Decode(*C.Dc);
        bool Read = Value >= 0 && Bits.Skip(Value & 15);
        for (unsigned K = 1; Read && K < 64; ++K) {
          Value = Bits.Decode(*C.Ac);
          if (Value < 0) break;
          const unsigned Run = unsigned(Value) >> 4, Length = unsigned(Value) & 15;
          if (Length) {
            K += Run;
            Read = Bits.Skip(int(Length));
          } else if (Run == 15) {
            K += 15;  // sixteen zeros
          } else {
            break;  // end of block
          }
        }
        if (Value == -2) return DamagedFault("its picture data holds no code of its tables", Bits.Position());
        if (Value == -1 || !Read) {
          if (Bits.At() >= Size) return TruncatedFault(Size, "inside its picture data");
          return DamagedFault("its picture data stops short of its last block at the marker " + Hex(Bits.Marker()),
                              Bits.At());
        }
      }
  }
  const size_t Left = Bits.ToMarker();
  if (Bits.At() >= Size) return TruncatedFault(Size, "after its picture data, before its end-of-image marker");
  if (Left) return LeftOverFault(Left, Bits);
  return {};
}

// Follows the markers of a progressive scan: restart markers in their order
// where there is an interval, up to the first other marker, where Bits then
// stands.
TJpegFault FollowMarkers(TScanBits& Bits, unsigned Interval, const Byte* Data, size_t Size) {
  unsigned Restart = 0;
  for (;;) {
    Bits.ToMarker();
    if (Bits.At() >= Size) return TruncatedFault(Size, "inside its picture data");
    const Byte Found = Bits.Marker();
    if (Found < 0xD0 || Found > 0xD7) return {};
    if (Interval == 0) return DamagedFault("a stray restart marker " + Hex(Found) + " in its picture data", Bits.At());
    if (const TJpegFault F = FollowRestart(Bits, Restart, Data, Size); F.Kind != TJpegFault::None) return F;
  }
}

// Why a JPEG that the toolkit's reader refused cannot be read, found from its
// markers (the reader itself says little more than "Unknown error"): the file
// is cut short, damaged, holds no picture, or is a kind of JPEG the reader
// does not decode. For a JPEG that the reader decoded (Scans), whether its
// file is cut short or its picture data damaged: the reader then fills what
// is missing, and its log says only the first thing it found wrong with the
// file, often something harmless in the headers. So the picture data of each
// scan is followed here: in a sequential picture block by block through its
// codes, up to its last block, its restart markers in their order, and no
// byte left over before the marker after it (bytes left over mean that the
// data lost its place); in a progressive one its markers.
TJpegFault JpegFault(const Byte* Data, size_t Size, bool Scans = false) {
  const auto Truncated = [Size](const char* Where) { return TruncatedFault(Size, Where); };
  const auto Unsupported = [](const std::string& Kind) {
    return TJpegFault{TJpegFault::Refused, "the picture is " + Kind +
                                               ", a kind of JPEG that is not read (baseline and progressive JPEG "
                                               "with 8-bit samples are)"};
  };
  const auto Damaged = DamagedFault;
  bool Frame = false, Arithmetic = false, Progressive = false, Scanned = false;
  // What the scans need: the frame's components (id, sampling), its size,
  // the tables and the restart interval in force.
  struct TComponent {
    Byte Id, H, V;
  };
  std::vector<TComponent> Components;
  unsigned Width = 0, Height = 0, Interval = 0;
  THuffmanTable Dc[4], Ac[4];
  size_t P = 2;  // after the start-of-image marker
  for (;;) {
    const char* const Where = Frame ? "inside the headers before its picture data" : "before its frame header";
    if (P >= Size) return Truncated(Scanned ? "inside its picture data" : Where);
    if (Data[P] != 0xFF) {
      // The reader skips bytes between segments; where they follow a scan,
      // the scan's own check has spoken of them.
      if (!Scans) return Damaged("no marker", P);
      while (P < Size && Data[P] != 0xFF) ++P;
      continue;
    }
    while (P < Size && Data[P] == 0xFF) ++P;  // fill bytes
    if (P >= Size) return Truncated(Scanned ? "inside its picture data" : Where);
    const Byte Marker = Data[P++];
    if (Marker == 0xD9) {
      if (Scanned) return {};
      return {TJpegFault::Refused, "the file holds no picture: its end-of-image marker comes before any picture data"};
    }
    if (Marker == 0xD8 && Scans) return Damaged("a second start-of-image marker", P - 2);
    if (Marker == 0x01 || (Marker >= 0xD0 && Marker <= 0xD7)) continue;  // markers without a segment
    if (Size - P < 2) return Truncated(Scanned ? "inside its picture data" : Where);
    const size_t Length = size_t(Data[P]) << 8 | Data[P + 1];
    if (Length < 2) return Damaged("a segment length of " + std::to_string(Length), P);
    if (Size - P < Length) return Truncated(Scanned ? "inside its picture data" : Where);
    const Byte* const Segment = Data + P + 2;  // Length - 2 bytes
    const bool FrameHeader = Marker >= 0xC0 && Marker <= 0xCF && Marker != 0xC4 && Marker != 0xC8 && Marker != 0xCC;
    if (FrameHeader) {
      if (Frame && Scans) return Damaged("a second frame header", P - 2);
      if ((Marker & 3) == 3) return Unsupported("a lossless JPEG");
      if (Marker == 0xC5 || Marker == 0xC6 || Marker == 0xCD || Marker == 0xCE)
        return Unsupported("a hierarchical JPEG");
      if (Length < 8) return Damaged("a frame header of " + std::to_string(Length) + " bytes", P);
      if (Segment[0] != 8) return Unsupported("a JPEG with " + std::to_string(Segment[0]) + "-bit samples");
      Height = unsigned(Segment[1]) << 8 | Segment[2];
      Width = unsigned(Segment[3]) << 8 | Segment[4];
      const unsigned Count = Segment[5];
      if (Width == 0) return Damaged("a picture width of 0", P + 5);
      if (Height == 0) return Unsupported("a JPEG whose height follows its picture data");
      if (Count != 1 && Count != 3 && Count != 4)
        return Unsupported("a JPEG of " + std::to_string(Count) + " colour components");
      if (Length >= 8 + 3 * size_t(Count))
        for (unsigned K = 0; K < Count; ++K)
          Components.push_back({Segment[6 + 3 * K], Byte(Segment[7 + 3 * K] >> 4), Byte(Segment[7 + 3 * K] & 15)});
      Arithmetic = Marker >= 0xC8;
      Progressive = Marker == 0xC2 || Marker == 0xCA;
      Frame = true;
    }
    if (Marker == 0xC4 && Scans && !ReadHuffmanTables(Segment, Length - 2, Dc, Ac)) return {};
    if (Marker == 0xDD && Length == 4) Interval = unsigned(Segment[0]) << 8 | Segment[1];
    if (Marker == 0xDA) {
      if (!Frame) return Damaged("picture data before any frame header", P - 2);
      if (!Scans) {
        // The picture data runs to the end-of-image marker.
        bool End = false;
        for (size_t Q = P + Length; Q + 1 < Size && !End; ++Q) End = Data[Q] == 0xFF && Data[Q + 1] == 0xD9;
        if (!End) return Truncated("inside its picture data");
        if (Arithmetic) return Unsupported("an arithmetic-coded JPEG");
        return {};
      }
      // What the reader would refuse is not followed further.
      if (Arithmetic || Components.empty()) return {};
      Scanned = true;
      TScanBits Bits(Data, Size, P + Length);
      if (Progressive) {
        if (const TJpegFault F = FollowMarkers(Bits, Interval, Data, Size); F.Kind != TJpegFault::None) return F;
        P = Bits.At();
        continue;
      }
      // The scan's components, their tables and blocks.
      const size_t Count = Segment[0];
      if (Count == 0 || Count > 4 || Length != 6 + 2 * Count) return {};
      unsigned HMax = 1, VMax = 1;
      for (const TComponent& C : Components) {
        if (C.H < 1 || C.H > 4 || C.V < 1 || C.V > 4) return {};
        HMax = std::max<unsigned>(HMax, C.H);
        VMax = std::max<unsigned>(VMax, C.V);
      }
      std::vector<TScanComponent> Scan;
      uint64_t Sequences = 0;
      for (size_t K = 0; K < Count; ++K) {
        const Byte Id = Segment[1 + 2 * K], Tables = Segment[2 + 2 * K];
        const auto C =
            std::find_if(Components.begin(), Components.end(), [Id](const TComponent& X) { return X.Id == Id; });
        if (C == Components.end() || (Tables >> 4) > 3 || (Tables & 15) > 3) return {};
        const THuffmanTable& DcTable = Dc[Tables >> 4];
        const THuffmanTable& AcTable = Ac[Tables & 15];
        if (!DcTable.Defined || !AcTable.Defined) return {};
        Scan.push_back({&DcTable, &AcTable, Count == 1 ? 1u : unsigned(C->H) * C->V});
        if (Count == 1) {
          // One component alone: its own blocks, one by one.
          const uint64_t Across = (uint64_t(Width) * C->H + HMax - 1) / HMax;
          const uint64_t Down = (uint64_t(Height) * C->V + VMax - 1) / VMax;
          Sequences = ((Across + 7) / 8) * ((Down + 7) / 8);
        }
      }
      if (Count > 1) Sequences = uint64_t((Width + 8 * HMax - 1) / (8 * HMax)) * ((Height + 8 * VMax - 1) / (8 * VMax));
      const Byte* const Spectrum = Segment + 1 + 2 * Count;  // the first and last coefficient
      if (Spectrum[0] != 0 || Spectrum[1] != 63) return {};
      if (const TJpegFault F = FollowBlocks(Bits, Scan, Sequences, Interval, Data, Size); F.Kind != TJpegFault::None)
        return F;
      P = Bits.At();
      continue;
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

// Why a JPEG the reader decoded is not whole: its file cut short, or its
// picture data damaged, as the reader's warnings say ("Corrupt JPEG data",
// "Premature end of JPEG file") or, where they do not, its scans show
// (above). Of the bytes the reader skipped ("extraneous bytes"), those
// between segments cost no pixel and are common in pictures that are whole;
// those before the end-of-image marker or a restart marker are left over
// because the picture data lost its place. Empty when whole.
std::string Incompleteness(const Byte* Data, size_t Size, const std::vector<std::string>& Warnings) {
  // The reader's log tells its first warning, always: where it heard none,
  // the reader found nothing wrong in the picture data, and the scans need
  // not be followed.
  const TJpegFault Fault = JpegFault(Data, Size, !Warnings.empty());
  if (Fault.Kind == TJpegFault::Truncated) return "JPEG image: " + Fault.Text;
  for (const std::string& W : Warnings) {
    const std::string_view Said(W);
    const size_t Extraneous = Said.find("extraneous bytes before marker 0x");
    if (Extraneous != std::string_view::npos) {
      const std::string_view Marker = Said.substr(Extraneous + 33, 2);
      if (Marker == "d9" || (Marker.size() == 2 && Marker[0] == 'd' && Marker[1] >= '0' && Marker[1] <= '7'))
        return "JPEG image: the picture data is damaged: it lost its place (" + W + ")";
      continue;
    }
    if (Said.starts_with("Corrupt JPEG data") || Said.starts_with("Premature end of JPEG file"))
      return "JPEG image: the picture data is damaged (" + W + ")";
  }
  if (Fault.Kind == TJpegFault::Damaged) return "JPEG image: " + Fault.Text;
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

/*
 * Builds whole drawing files in memory for AC1012 to AC1021, bit by bit. A bit writer packs the
 * values; a file writer holds header values, classes and objects, whose bodies are callbacks run
 * when the file is built. Build lays out the unpaged versions itself and passes AC1018 and AC1021
 * on to the paged packers, which reuse the section and object code here. For AC1021, texts and
 * handles can go to streams of their own, joined behind the data. The sample functions use the
 * entity, layout, image and proxy helpers to make ready files.
 */
#include "tests/support/dwg/DwgWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <numeric>
#include <stdexcept>

namespace dwgw {

// --- Bits ---------------------------------------------------------------------------

void TBitWriter::Bits(uint64_t Value, unsigned Count) {
  // Highest bit first, opening a zero byte at each byte boundary. Bits from 64 up are written as
  // zeros, because shifting a 64-bit value that far is undefined; the header uses this for a run
  // of 86 zero bits.
  for (unsigned K = Count; K-- > 0;) {
    if (FBits % 8 == 0) FData.push_back(0);
    if (K < 64 && ((Value >> K) & 1)) FData.back() |= static_cast<uint8_t>(0x80 >> (FBits % 8));
    ++FBits;
  }
}

// Overwrites bits that are already written and leaves the length as it is. JoinObjectStreams uses
// it to fill in a start that is known late.
void TBitWriter::PutBits(size_t At, uint64_t Value, unsigned Count) {
  for (unsigned K = 0; K < Count; ++K) {
    const size_t Bit = At + K;
    const uint8_t Mask = static_cast<uint8_t>(0x80 >> (Bit % 8));
    if ((Value >> (Count - 1 - K)) & 1) FData[Bit / 8] |= Mask;
    else FData[Bit / 8] &= static_cast<uint8_t>(~Mask);
  }
}

void TBitWriter::Text(const std::string& Value) {
  if (!Strings) {
    TV(Value);
    return;
  }
  // Each byte becomes one 16-bit unit. Reading it as unsigned keeps bytes from 0x80 up from
  // turning into 0xFFxx.
  std::u16string U;
  for (unsigned char C : Value) U.push_back(C);
  Strings->TU(U);
}

void TBitWriter::B(unsigned Bit) { Bits(Bit & 1, 1); }
void TBitWriter::BB(unsigned Code) { Bits(Code & 3, 2); }
void TBitWriter::RC(uint8_t Value) { Bits(Value, 8); }

void TBitWriter::RS(uint16_t Value) {
  RC(static_cast<uint8_t>(Value));
  RC(static_cast<uint8_t>(Value >> 8));
}

void TBitWriter::RL(uint32_t Value) {
  for (int K = 0; K < 4; ++K) RC(static_cast<uint8_t>(Value >> (8 * K)));
}

void TBitWriter::RD(double Value) {
  uint64_t U;
  std::memcpy(&U, &Value, 8);
  for (int K = 0; K < 8; ++K) RC(static_cast<uint8_t>(U >> (8 * K)));
}

void TBitWriter::Raw(const Bytes& Data) {
  for (uint8_t B : Data) RC(B);
}

// Codes 2 and 3 stand for 0 and 256 by themselves, so nothing follows them. Calling this directly
// lets a value be written in a longer form than BS would choose.
void TBitWriter::BSCode(unsigned Code, uint16_t Value) {
  BB(Code);
  if (Code == 0) RS(Value);
  else if (Code == 1) RC(static_cast<uint8_t>(Value));
}

// Picks the shortest form: 2 bits for 0 and 256, 10 bits for 1 to 255, else 18. Negative values
// take the full form, so -3 is stored as 0xFFFD.
void TBitWriter::BS(int Value) {
  if (Value == 0) BSCode(2);
  else if (Value == 256) BSCode(3);
  else if (Value > 0 && Value < 256) BSCode(1, static_cast<uint16_t>(Value));
  else BSCode(0, static_cast<uint16_t>(Value));
}

void TBitWriter::BL(int32_t Value) {
  if (Value == 0) {
    BB(2);
  } else if (Value > 0 && Value < 256) {
    BB(1);
    RC(static_cast<uint8_t>(Value));
  } else {
    BB(0);
    RL(static_cast<uint32_t>(Value));
  }
}

// Negative zero equals 0.0 but is written in full, as the short code would lose its sign.
void TBitWriter::BD(double Value) {
  if (Value == 1.0) {
    BB(1);
  } else if (Value == 0.0 && !std::signbit(Value)) {
    BB(2);
  } else {
    BB(0);
    RD(Value);
  }
}

// Compares the bits, not the values, so 0.0 and -0.0 count as different. Just two of the codes are
// used: the default unchanged, or a full double.
void TBitWriter::DD(double Value, double Default) {
  if (std::memcmp(&Value, &Default, 8) == 0) {
    BB(0);
  } else {
    BB(3);
    RD(Value);
  }
}

void TBitWriter::RD2(double X, double Y) {
  RD(X);
  RD(Y);
}

void TBitWriter::RD3(double X, double Y, double Z) {
  RD(X);
  RD(Y);
  RD(Z);
}

void TBitWriter::BD2(double X, double Y) {
  BD(X);
  BD(Y);
}

void TBitWriter::BD3(double X, double Y, double Z) {
  BD(X);
  BD(Y);
  BD(Z);
}

// From version 6 one set bit stands for zero; another value has a clear bit and then the BD. Older
// versions get the bare BD.
void TBitWriter::BT(double Value, int Version) {
  if (Version >= 6) {
    B(Value == 0.0 ? 1 : 0);
    if (Value == 0.0) return;
  }
  BD(Value);
}

// The same scheme for a direction, with (0, 0, 1) as the value that one set bit replaces.
void TBitWriter::BE(double X, double Y, double Z, int Version) {
  if (Version >= 6) {
    const bool Default = X == 0.0 && Y == 0.0 && Z == 1.0;
    B(Default ? 1 : 0);
    if (Default) return;
  }
  BD3(X, Y, Z);
}

// The length counts the terminator when there is one: an empty text takes a bare length 0, but a
// terminated empty text states 1 and stores a zero byte.
void TBitWriter::TV(const std::string& Text, bool Terminate) {
  const size_t N = Text.size() + (Terminate ? 1 : 0);
  if (N == 0) {
    BS(0);
    return;
  }
  BS(static_cast<int>(static_cast<uint16_t>(N)));
  for (char C : Text) RC(static_cast<uint8_t>(C));
  if (Terminate) RC(0);
}

void TBitWriter::TU(const std::u16string& Text) {
  BS(static_cast<int>(static_cast<uint16_t>(Text.size())));
  for (char16_t U : Text) RS(static_cast<uint16_t>(U));
}

// One byte holds the code and the number of value bytes, then the value follows high byte first,
// unlike RS and RL. Code 5 with 0x120 gives 52 01 20; with a zero value it is the single byte 50.
void TBitWriter::H(unsigned Code, uint32_t Value) {
  unsigned Count = 0;
  for (uint32_t V = Value; V; V >>= 8) ++Count;
  RC(static_cast<uint8_t>((Code & 0x0F) << 4 | Count));
  for (unsigned K = Count; K-- > 0;) RC(static_cast<uint8_t>(Value >> (8 * K)));
}

// --- Modular integers -------------------------------------------------------------------

void AppendUnsignedMC(Bytes& Out, uint32_t Value) {
  // Low seven bits first, with the top bit set while more follow: 300 is AC 02. Testing at the end
  // makes 0 still take one byte.
  do {
    uint8_t B = Value & 0x7F;
    Value >>= 7;
    if (Value) B |= 0x80;
    Out.push_back(B);
  } while (Value);
}

// The sign goes into bit 0x40 of the last byte, so 100 is E4 00 and -100 is E4 40: the first byte
// uses up all of 100's bits, yet a second is needed for the sign.
void AppendSignedMC(Bytes& Out, int32_t Value) {
  const bool Negative = Value < 0;
  uint32_t M = Negative ? static_cast<uint32_t>(-static_cast<int64_t>(Value)) : static_cast<uint32_t>(Value);
  // 7 bits a byte while more than 6 remain; the last byte holds 6 and the sign.
  while (M >= 0x40) {
    Out.push_back(static_cast<uint8_t>(0x80 | (M & 0x7F)));
    M >>= 7;
  }
  Out.push_back(static_cast<uint8_t>(M | (Negative ? 0x40 : 0)));
}

// Like the 7-bit form, but in 16-bit words of 15 bits, low byte first: 40000 is 40 9C 01 00.
void AppendMS(Bytes& Out, uint32_t Value) {
  do {
    uint16_t W = Value & 0x7FFF;
    Value >>= 15;
    if (Value) W |= 0x8000;
    Out.push_back(static_cast<uint8_t>(W));
    Out.push_back(static_cast<uint8_t>(W >> 8));
  } while (Value);
}

// Writes the pairs as differences from the pair before, in sections that each start again from
// zero. Order holds indices into Pairs and may leave out or repeat some; the difference to a
// smaller handle wraps in 32 bits.
Bytes EncodeObjectMap(const std::vector<std::pair<uint32_t, int64_t>>& Pairs, const std::vector<size_t>& Order) {
  Bytes Out;
  size_t K = 0;
  while (K < Order.size()) {
    Bytes Section;
    uint32_t Handle = 0;
    int64_t Location = 0;
    // Checked before each pair, and a pair takes at most 5 + 5 bytes, so a section's pairs come to
    // 2029 bytes at most.
    while (K < Order.size() && Section.size() < 2020) {
      const auto& [H, L] = Pairs[Order[K++]];
      AppendUnsignedMC(Section, H - Handle);
      AppendSignedMC(Section, static_cast<int32_t>(L - Location));
      Handle = H;
      Location = L;
    }
    // The size counts its own two bytes but not the CRC, and is stored high byte first. The
    // closing section below, of size 2, is therefore empty.
    const size_t S = Section.size() + 2;
    Out.push_back(static_cast<uint8_t>(S >> 8));
    Out.push_back(static_cast<uint8_t>(S));
    Out.insert(Out.end(), Section.begin(), Section.end());
    Out.push_back(0);  // CRC
    Out.push_back(0);
  }
  const uint8_t End[] = {0, 2, 0, 0};
  Out.insert(Out.end(), End, End + 4);
  return Out;
}

// --- Files ------------------------------------------------------------------------------

namespace {

// The end sentinels are not kept: Sentinelled makes them as the bitwise complement of the start
// bytes.
const uint8_t HeaderStart[16] = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                 0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};
const uint8_t ClassStart[16] = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                                0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};

void Put32(Bytes& Out, size_t At, uint32_t V) {
  for (int K = 0; K < 4; ++K) Out[At + K] = static_cast<uint8_t>(V >> (8 * K));
}

void Append32(Bytes& Out, uint32_t V) {
  for (int K = 0; K < 4; ++K) Out.push_back(static_cast<uint8_t>(V >> (8 * K)));
}

// A sentinel section: start sentinel, RL size, data, CRC, end sentinel.
Bytes Sentinelled(const uint8_t (&Start)[16], bool WithSentinel, uint32_t Size, const Bytes& Data) {
  Bytes Out;
  // Without the sentinel the complement is written, wrong bytes of the same length, so that
  // nothing behind them moves.
  for (uint8_t B : Start) Out.push_back(WithSentinel ? B : static_cast<uint8_t>(~B));
  Append32(Out, Size);
  Out.insert(Out.end(), Data.begin(), Data.end());
  Out.push_back(0);
  Out.push_back(0);
  for (uint8_t B : Start) Out.push_back(static_cast<uint8_t>(~B));
  return Out;
}

// Goes bit by bit because To may stand in the middle of a byte, and stops at BitCount so that the
// padding of the last byte stays behind.
void Append(TBitWriter& To, const TBitWriter& From) {
  const Bytes& D = From.Data();
  for (size_t K = 0; K < From.BitCount(); ++K) To.B((D[K / 8] >> (7 - K % 8)) & 1);
}

// AC1021: the string stream after the data, its size in bits and a flag
// bit, then the handle stream, whose start (bits from the data's start) goes
// into the RL at RLAt.
void JoinObjectStreams(TBitWriter& W, const TBitWriter& Strings, const TBitWriter& Handles, size_t RLAt) {
  Append(W, Strings);
  if (Strings.BitCount() > 0) {
    if (Strings.BitCount() >= 0x8000) throw std::invalid_argument("string stream too long for the writer");
    W.RS(static_cast<uint16_t>(Strings.BitCount()));
    W.B(1);
  } else {
    W.B(0);
  }
  // Taken after the strings and their flag, so it counts everything before the handles. It is
  // patched in byte by byte, as RL stores the low byte first; the 32 bits at RLAt must already be
  // there.
  const uint32_t Split = static_cast<uint32_t>(W.BitCount());
  Append(W, Handles);
  for (int K = 0; K < 4; ++K) W.PutBits(RLAt + 8 * K, (Split >> (8 * K)) & 0xFF, 8);
}

}  // namespace

// Maps the tag to the number that the version tests compare. AC1012 and AC1013 share 4; an
// unlisted tag throws.
TFileWriter::TFileWriter(std::string Tag) : FTag(std::move(Tag)) {
  if (FTag == "AC1012" || FTag == "AC1013") FVersion = 4;
  else if (FTag == "AC1014") FVersion = 5;
  else if (FTag == "AC1015") FVersion = 6;
  else if (FTag == "AC1018") FVersion = 7;
  else if (FTag == "AC1021") FVersion = 8;
  else throw std::invalid_argument("the writer makes AC1012 to AC1021 files");
}

// The fields carry no tags and many have variable width, so one field too many or too few shifts
// all that follow. The zeros hold the places of fields that a test cannot set; the values it can
// set come from Header.
Bytes TFileWriter::HeaderSection() const {
  // AC1021: texts go to a string stream, handles to a handle stream.
  TBitWriter W, Strings, Handles;
  const int V = FVersion;
  const bool R13 = V < 6, R2000 = V >= 6, R2004 = V >= 7, R2007 = V >= 8;
  if (R2007) W.RL(0);  // where the handle stream starts: set below
  const auto Text = [&](const std::string& T) {
    if (R2007) Strings.TU(std::u16string(T.begin(), T.end()));
    else W.TV(T);
  };
  // For AC1021 the handle leaves the data stream, so the fields on either side of it close up
  // there.
  const auto Handle = [&](unsigned Code, uint32_t Value) { (R2007 ? Handles : W).H(Code, Value); };
  const THeaderValues& H = Header;
  // 1
  W.BD3(0, 0, 0);
  W.BD(0);
  for (int K = 0; K < 4; ++K) Text("");
  W.BL(0);
  W.BL(0);
  if (R13) W.BS(0);
  if (!R2004) W.H(0, 0);
  // 2 - 4
  W.Bits(0, 15 + (R13 ? 5 : 0) + (R2004 ? 1 : 0));
  W.B(static_cast<unsigned>(H.TileMode));
  W.Bits(0, 4 + (R13 ? 1 : 0));
  // 5
  W.BS(0);
  if (R13) W.BS(0);
  for (int K = 0; K < 4; ++K) W.BS(0);
  for (int K = 0; K < 2; ++K) {
    W.BS(0);
    if (R13) W.BS(0);
  }
  // 6 - 8
  W.BS(H.PdMode);
  if (R13) W.BS(0);
  if (R2004)
    for (int K = 0; K < 3; ++K) W.BL(0);
  for (int K = 0; K < 16; ++K) W.BS(0);
  W.BS(H.Isolines);
  // 9 - 12
  W.BS(0);
  W.BS(0);
  W.BD(H.LtScale);
  W.BD3(0, 0, 0);
  W.BD3(0, 0, 0);
  W.BD(H.PdSize);
  // 13
  for (int K = 0; K < 11; ++K) W.BD(0);
  W.BD2(0, 0);
  Text("");
  for (int K = 0; K < 8; ++K) W.BL(0);
  if (R2004)
    for (int K = 0; K < 3; ++K) W.BL(0);
  // 14, 15
  W.BS(0);
  if (R2004) {
    W.BL(0);
    W.Bits(0, 8);
  }
  // Written to W itself, not through Handle: this one stays in the data stream even for AC1021.
  if (R2007) W.H(0, 0);
  for (int K = 0; K < 6; ++K) Handle(5, 0);
  if (R2000) W.BD(0);
  // 16: paper space, then model space
  for (int Group = 0; Group < 2; ++Group) {
    const double* Min = Group == 0 ? H.PaperExtMin : H.ExtMin;
    const double* Max = Group == 0 ? H.PaperExtMax : H.ExtMax;
    W.BD3(0, 0, 0);
    W.BD3(Min[0], Min[1], Min[2]);
    W.BD3(Max[0], Max[1], Max[2]);
    W.RD2(0, 0);
    W.RD2(12, 9);
    W.BD(0);
    W.BD3(H.UcsOrg[0], H.UcsOrg[1], H.UcsOrg[2]);
    W.BD3(1, 0, 0);
    W.BD3(0, 1, 0);
    Handle(5, 0);
    if (R2000) {
      Handle(5, 0);
      W.BS(0);
      Handle(5, 0);
      for (int K = 0; K < 6; ++K) W.BD3(0, 0, 0);
    }
  }
  // 17
  if (R2000) {
    // From version 6 these two texts stand here; older versions have them further down, after
    // DimLFac.
    Text(H.DimPost);
    Text(H.DimAPost);
  } else {
    W.Bits(0, 86);
    for (int K = 0; K < 6; ++K) W.BS(0);
    W.H(5, 0);
  }
  // 18 - 21
  W.BD(H.DimScale);
  W.BD(H.DimAsz);
  W.BD3(0, 0, 0);
  W.BD3(0, 0, 0);
  W.BD(0);
  if (R2007) {
    W.BD(0);
    W.BD(0);
    W.BS(0);
    W.BS(0);
    W.BL(0);
    W.RC(0);
  }
  if (R2000) {
    W.Bits(0, 6);
    for (int K = 0; K < 3; ++K) W.BS(0);
  }
  if (R2007) W.BS(0);
  W.BD3(0, 0, 0);
  W.BD(H.DimAltF);
  W.BD(H.DimLFac);
  W.BD3(0, 0, 0);
  // 22, 23
  if (R13) {
    W.TV(H.DimPost);
    W.TV(H.DimAPost);
  }
  if (R2000) {
    W.BD(0);
    W.B(H.DimAlt ? 1 : 0);
  }
  // What follows in a real section, not read.
  W.Bits(0, 64);
  // The RL to fill in was the first thing written, hence bit 0.
  if (R2007) JoinObjectStreams(W, Strings, Handles, 0);
  const Bytes& Data = W.Data();
  return Sentinelled(HeaderStart, HeaderSentinel, static_cast<uint32_t>(Data.size()), Data);
}

Bytes TFileWriter::ClassSection() const {
  TBitWriter W, Strings;
  const bool R2007 = FVersion >= 8;
  if (R2007) W.RL(0);  // where the (empty) handle stream starts
  // 35 bits are code 0 with a 16-bit number, the two bytes and the bit: 2 + 16 + 16 + 1.
  if (FVersion >= 7) W.Bits(0, 35);  // largest class number, two bytes, a bit
  const auto Text = [&](const std::string& T) {
    if (R2007) Strings.TU(std::u16string(T.begin(), T.end()));
    else W.TV(T);
  };
  for (const TClass& C : Classes) {
    W.BS(C.Number);
    W.BS(0);
    Text(C.AppName);
    Text(C.CppName);
    Text(C.DxfName);
    W.B(0);
    W.BS(C.ItemClassId);
    if (FVersion >= 7) {
      W.BL(0);
      for (int K = 0; K < 4; ++K) W.BS(0);
    }
  }
  if (R2007) JoinObjectStreams(W, Strings, TBitWriter(), 0);
  // The records end 8 d - 20 bits after the size.
  const size_t D = (W.BitCount() + 20 + 7) / 8;
  Bytes Data = W.Data();
  Data.resize(D, 0);
  return Sentinelled(ClassStart, ClassSentinel, static_cast<uint32_t>(D), Data);
}

// Gives one object with its size in front and a zero CRC behind. Raw bytes replace the whole body;
// otherwise the handle, the extended data and the callbacks' output are put together as the
// version wants them.
Bytes TFileWriter::ObjectBytes(const TObject& Object) const {
  Bytes Body;
  if (!Object.Raw.empty()) {
    Body = Object.Raw;
  } else {
    TBitWriter Rest;
    Rest.H(0, Object.Handle);
    for (const auto& [App, Data] : Object.XData) {
      Rest.BS(static_cast<int>(Data.size()));
      Rest.H(5, App);
      Rest.Raw(Data);
    }
    // A size of 0 ends the list of extended data, and is written even when there is none.
    Rest.BS(0);
    TBitWriter Head;
    Head.BS(Object.Type);
    // The bits in front of Rest: the type, and from version 6 the 32-bit RL. A type of 1 to 255
    // takes 10 bits, so 42 from version 6 on.
    const size_t HeadBits = Head.BitCount() + (FVersion >= 6 ? 32 : 0);
    if (FVersion >= 8) {
      // Fields, with their texts apart, then the handles apart.
      TBitWriter Strings, Handles;
      // Rest.Text now writes to Strings. The pointer is cleared again because Rest outlives the
      // Strings of this block.
      Rest.Strings = &Strings;
      if (Object.Body) Object.Body(Rest);
      Rest.Strings = nullptr;
      if (Object.Handles) Object.Handles(Handles);
      TBitWriter W;
      W.BS(Object.Type);
      W.RL(0);
      Append(W, Rest);
      JoinObjectStreams(W, Strings, Handles, Head.BitCount());
      Body = W.Data();
    } else if (Object.Body) {
      // Twice when the handles are apart: the second time with their start
      // (a fixed-width RL, so the length stays).
      TBitWriter First = Rest;
      // This run measures. With handles the body is called again, HandleStart set, so it must
      // write the same number of bits both times.
      Object.Body(First);
      if (Object.Handles) {
        Rest.HandleStart = static_cast<uint32_t>(HeadBits + First.BitCount());
        Object.Body(Rest);
      } else {
        Rest = First;
      }
    }
    if (FVersion < 8) {
      // Taken before the handles are appended, so it is the number of bits up to them.
      const uint32_t Size = static_cast<uint32_t>(HeadBits + Rest.BitCount());
      if (Object.Handles) Object.Handles(Rest);
      TBitWriter W;
      W.BS(Object.Type);
      if (FVersion >= 6) W.RL(Object.Handles ? Size : static_cast<uint32_t>(HeadBits + Rest.BitCount()));
      Append(W, Rest);
      Body = W.Data();
    }
  }
  Bytes Out;
  AppendMS(Out, static_cast<uint32_t>(Body.size()));
  Out.insert(Out.end(), Body.begin(), Body.end());
  Out.push_back(0);  // CRC (not checked)
  Out.push_back(0);
  return Out;
}

// Offsets count from the start of Out: for an unpaged file that is the file, for a paged one the
// object section. ExtraPairs add map entries without an object, placed relative to the first
// object.
std::vector<std::pair<uint32_t, int64_t>> TFileWriter::AppendObjects(Bytes& Out) {
  FObjectsStart = Out.size();
  FObjectOffsets.clear();
  std::vector<std::pair<uint32_t, int64_t>> Pairs;
  for (const TObject& O : Objects) {
    FObjectOffsets.push_back(Out.size());
    Pairs.push_back({O.Handle, static_cast<int64_t>(Out.size())});
    const Bytes B = ObjectBytes(O);
    Out.insert(Out.end(), B.begin(), B.end());
  }
  for (const auto& [Handle, Location] : ExtraPairs)
    Pairs.push_back({Handle, static_cast<int64_t>(FObjectsStart) + Location});
  return Pairs;
}

// A MapOrder that is not empty is used as it stands. By default the pairs are sorted by handle,
// and the stable sort keeps equal handles in the order they were written.
Bytes TFileWriter::ObjectMap(const std::vector<std::pair<uint32_t, int64_t>>& Pairs) const {
  std::vector<size_t> Order = MapOrder;
  if (Order.empty()) {
    Order.resize(Pairs.size());
    std::iota(Order.begin(), Order.end(), size_t{0});
    std::stable_sort(Order.begin(), Order.end(), [&](size_t A, size_t B) { return Pairs[A].first < Pairs[B].first; });
  }
  return EncodeObjectMap(Pairs, Order);
}

// The header is reserved at full length first, since the sections' places depend on it: 25 bytes
// and 9 for each locator, 70 with all five. The locators are filled in once the sections stand.
Bytes TFileWriter::Build() {
  if (FVersion >= 7) return BuildPaged();
  const Bytes HeaderVars = WriteHeaderSection ? HeaderSection() : Bytes{};
  const Bytes ClassData = ClassSection();
  struct TLocator {
    uint8_t Number;
    uint32_t Offset, Size;
  };
  const size_t LocatorCount = WriteHeaderSection ? 5 : 4;
  Bytes Out(25 + LocatorCount * 9, 0);
  std::memcpy(Out.data(), FTag.data(), 6);
  Out[12] = 1;
  Out[19] = static_cast<uint8_t>(CodePage);
  Out[20] = static_cast<uint8_t>(CodePage >> 8);
  Put32(Out, 21, static_cast<uint32_t>(LocatorCount));
  std::vector<TLocator> Locators;
  if (WriteHeaderSection) {
    Locators.push_back({0, static_cast<uint32_t>(Out.size()), static_cast<uint32_t>(HeaderVars.size())});
    Out.insert(Out.end(), HeaderVars.begin(), HeaderVars.end());
  }
  Locators.push_back({1, static_cast<uint32_t>(Out.size()), static_cast<uint32_t>(ClassData.size())});
  Out.insert(Out.end(), ClassData.begin(), ClassData.end());
  const auto Pairs = AppendObjects(Out);
  const size_t MapOffset = Out.size();
  const Bytes Map = ObjectMap(Pairs);
  Out.insert(Out.end(), Map.begin(), Map.end());
  Locators.push_back({2, static_cast<uint32_t>(MapOffset), static_cast<uint32_t>(Out.size() - MapOffset)});
  Locators.push_back({3, 0, 0});
  Locators.push_back({4, static_cast<uint32_t>(Out.size()), 4});
  Append32(Out, Measurement);
  for (size_t L = 0; L < Locators.size(); ++L) {
    Out[25 + L * 9] = Locators[L].Number;
    Put32(Out, 25 + L * 9 + 1, Locators[L].Offset);
    Put32(Out, 25 + L * 9 + 5, Locators[L].Size);
  }
  return Out;
}

// Makes a small file whose entities have no separate Handles callback: their handles are written
// among the fields. 0x20 and 0x21 form a chain in block 0x1F, and 0x30 to 0x32 a second chain
// whose owner is 0.
Bytes SampleFile(const std::string& Tag) {
  TFileWriter W(Tag);
  W.Header.ExtMin[0] = 100;
  W.Header.ExtMin[1] = 125;
  W.Header.ExtMax[0] = 200;
  W.Header.ExtMax[1] = 175;
  W.Header.PdMode = 2;
  W.Header.PdSize = 1;
  W.Header.DimAsz = 2.5;
  W.Header.TileMode = 0;
  W.Header.DimPost = "<> m";
  W.Classes = {{500, "ObjectDBX Classes", "AcDbLayout", "LAYOUT", 0x1F3},
               {501, "ObjectDBX Classes", "AcDbHatch", "HATCH", 0x1F2},
               {502, "App", "AcDbCustom", "CUSTOM", 0x1F2}};
  const auto Entity = [](uint32_t Handle, uint32_t Owner, uint32_t Next) {
    TObject O;
    O.Handle = Handle;
    O.Type = 19;
    O.Body = [Owner, Next](TBitWriter& B) {
      B.H(4, Owner);
      B.H(4, Next);
      B.BD3(1.5, -2, 0);
      B.TV("0", true);
    };
    return O;
  };
  TObject Block;
  Block.Handle = 0x1F;
  Block.Type = 49;
  Block.Body = [](TBitWriter& B) {
    B.H(4, 0x20);
    B.H(4, 0x21);
    B.BL(2);
    B.H(4, 0x20);
    B.H(4, 0x21);
  };
  TObject Layout;
  Layout.Handle = 0x22;
  Layout.Type = 500;
  W.Objects = {Block, Entity(0x20, 0x1F, 0x21), Entity(0x21, 0x1F, 0), Layout, Entity(0x30, 0, 0x31),
               Entity(0x31, 0, 0x32), Entity(0x32, 0, 0)};
  // Index 4 is the entity 0x30; reordering the list above would move the data to another object.
  W.Objects[4].XData = {{0x12, {0, 3, 'a', 'b', 'c'}}};
  return W.Build();
}

// Replaces an existing file. A failed open leaves the stream in an error state too, so the check
// at the end covers both opening and writing.
void WriteFile(const std::string& Path, const Bytes& Data) {
  std::ofstream F(Path, std::ios::binary);
  F.write(reinterpret_cast<const char*>(Data.data()), static_cast<std::streamsize>(Data.size()));
  if (!F) throw std::runtime_error("cannot write " + Path);
}

// --- Entities -------------------------------------------------------------------------------

void WriteEntityFields(TBitWriter& W, int Version, const TEntityCommon& C,
                       const std::function<void(TBitWriter&)>& Fields) {
  // The shared start of an entity's fields. WriteEntityHandles has to agree with the flags set
  // here: a reader knows from them which handles follow.
  W.B(C.Graphics.empty() ? 0 : 1);
  if (!C.Graphics.empty()) {
    W.RL(static_cast<uint32_t>(C.Graphics.size()));
    W.Raw(C.Graphics);
  }
  if (Version <= 5) W.RL(W.HandleStart);
  W.BB(static_cast<unsigned>(C.Mode));
  W.BL(0);  // reactors
  // A set bit says that no line type handle follows; WriteEntityHandles leaves it out in the same
  // case.
  if (Version <= 5) W.B(C.LineType == 0 ? 1 : 0);
  W.B(C.Linked ? 1 : 0);
  // The top bit of the colour number announces the 32-bit colour behind it: Color 7 becomes
  // 0x8007. A TrueColor of 0 counts as none.
  const bool True = Version >= 7 && C.TrueColor != 0;
  W.BS(True ? (C.Color | 0x8000) : C.Color);
  if (True) W.BL(static_cast<int32_t>(C.TrueColor));
  W.BD(C.LtScale);
  if (Version >= 6) W.BB(static_cast<unsigned>(C.LineTypeFlags));
  if (Version >= 8) {
    W.BB(0);
    W.RC(0);
  }
  if (Version >= 6) W.BB(0);  // plot style by layer
  W.BS(C.Invisible);
  if (Version >= 6) W.RC(static_cast<uint8_t>(C.LineWeight));
  if (Fields) Fields(W);
}

void WriteEntityHandles(TBitWriter& W, int Version, const TEntityCommon& C,
                        const std::function<void(TBitWriter&)>& Handles) {
  // The order of the handles depends on the version: layer and line type stand before the links up
  // to version 5 and after them from version 6.
  if (C.Mode == 0) W.H(4, C.Owner);
  if (Version <= 6) W.H(3, 0);  // the extension dictionary ends the reactors
  if (Version <= 5) {
    W.H(5, C.Layer);
    if (C.LineType != 0) W.H(5, C.LineType);
  }
  if (!C.Linked) {
    if (Version <= 6) W.H(4, C.Previous);
    W.H(4, C.Next);
  }
  if (Version >= 6) {
    W.H(5, C.Layer);
    if (C.LineTypeFlags == 3) W.H(5, C.LineType);
  }
  if (Handles) Handles(W);
}

// The lambdas hold copies of their arguments, so the object can be built after the caller's values
// are gone. Separate callbacks let ObjectBytes put the handles where the version wants them.
TObject EntityObject(int Version, uint32_t Handle, int Type, const TEntityCommon& Common,
                     std::function<void(TBitWriter&)> Fields, std::function<void(TBitWriter&)> Handles) {
  TObject O;
  O.Handle = Handle;
  O.Type = Type;
  O.Body = [Version, Common, Fields](TBitWriter& W) { WriteEntityFields(W, Version, Common, Fields); };
  O.Handles = [Version, Common, Handles](TBitWriter& W) { WriteEntityHandles(W, Version, Common, Handles); };
  return O;
}

TObject PlainTextObject(int Version, uint32_t Handle, const TEntityCommon& Common, double X, double Y, double Height,
                        const std::string& Text, double AlignX, double AlignY) {
  const int V = Version;
  return EntityObject(
      V, Handle, 1, Common,
      [=](TBitWriter& B) {
        if (V <= 5) {
          B.BD(0);
          B.RD2(X, Y);
          B.RD2(AlignX, AlignY);
          B.BD3(0, 0, 1);
          for (int K = 0; K < 3; ++K) B.BD(0);
          B.BD(Height);
          B.BD(1);
          B.Text(Text);
          for (int K = 0; K < 3; ++K) B.BS(0);
          return;
        }
        // With this byte the fields that older versions spell out, such as the alignment point,
        // are left out: AlignX and AlignY go unused in this branch.
        B.RC(0xFF);
        B.RD2(X, Y);
        B.BE(0, 0, 1, V);
        B.BT(0, V);
        B.RD(Height);
        B.Text(Text);
      },
      [](TBitWriter& B) { B.H(5, 0); });
}

// Gives each entity the next handle from 0x40 on. Some bodies hold references to locals of this
// function; they stay valid because W.Build runs the bodies before it returns.
Bytes EntitySampleFile(const std::string& Tag) {
  TFileWriter W(Tag);
  const int V = W.Version();
  TEntityCommon C;
  uint32_t H = 0x40;
  const auto Add = [&](int Type, std::function<void(TBitWriter&)> Fields,
                       std::function<void(TBitWriter&)> Handles = nullptr, const TEntityCommon* Common = nullptr) {
    W.Objects.push_back(EntityObject(V, H++, Type, Common ? *Common : C, std::move(Fields), std::move(Handles)));
  };
  const auto Line3 = [V](TBitWriter& B, double X, double Y, double Z) {
    B.BD3(X, Y, Z);
    B.BT(0, V);
    B.BE(0, 0, 1, V);
  };
  Add(19, [V](TBitWriter& B) {
    if (V <= 5) {
      B.BD3(0, 0, 0);
      B.BD3(10, 5, 0);
    } else {
      B.B(1);
      B.RD(0);
      B.DD(10, 0);
      B.RD(0);
      B.DD(5, 0);
    }
    B.BT(0, V);
    B.BE(0, 0, 1, V);
  });
  Add(17, [&](TBitWriter& B) {
    B.BD3(5, 5, 0);
    B.BD(2);
    B.BT(0, V);
    B.BE(0, 0, 1, V);
    B.BD(0.5);
    B.BD(3);
  });
  Add(18, [&](TBitWriter& B) {
    B.BD3(1, 1, 0);
    B.BD(1);
    B.BT(0, V);
    B.BE(0, 0, 1, V);
  });
  Add(27, [&](TBitWriter& B) {
    Line3(B, 3, 4, 0);
    B.BD(0);
  });
  Add(28, [V](TBitWriter& B) {
    if (V <= 5) {
      for (int K = 0; K < 4; ++K) B.BD3(K, K * K, 0);
      B.BS(0);
      return;
    }
    B.B(0);
    B.B(1);
    B.RD2(0, 0);
    for (int K = 1; K < 4; ++K) {
      // Each corner defaults to the one before it, so the third coordinate, equal to its default,
      // costs just 2 bits.
      B.DD(K, K - 1);
      B.DD(K * K, (K - 1) * (K - 1));
      B.DD(0, 0);
    }
    B.BS(1);
  });
  Add(31, [V](TBitWriter& B) {
    B.BT(0, V);
    B.BD(0);
    B.RD2(0, 0);
    B.RD2(2, 0);
    B.RD2(0, 2);
    B.RD2(2, 2);
    B.BE(0, 0, 1, V);
  });
  Add(35, [](TBitWriter& B) {
    B.BD3(20, 20, 0);
    B.BD3(5, 0, 0);
    B.BD3(0, 0, 1);
    B.BD(0.5);
    B.BD(0);
    B.BD(6.283185307179586);
  });
  W.Objects.push_back(PlainTextObject(V, H++, C, 1, 2, 2.5, "P1", 1, 2));
  Add(44, [V](TBitWriter& B) {
    B.BD3(0, 10, 0);
    B.BD3(0, 0, 1);
    B.BD3(1, 0, 0);
    B.BD(20);
    B.BD(2.5);
    B.BS(1);
    B.BS(1);
    B.BD2(0, 0);
    B.Text("line\tone\nline two");
    if (V >= 6) {
      B.BS(1);
      B.BD(1);
      B.B(0);
    }
  }, [](TBitWriter& B) { B.H(5, 0); });
  Add(77, [V](TBitWriter& B) {
    B.BS(512 | 16 | 32);
    B.BL(3);
    B.BL(3);
    B.BL(3);
    const double Points[3][2] = {{0, 0}, {4, 0}, {4, 3}};
    for (int K = 0; K < 3; ++K) {
      if (K == 0 || V <= 5) {
        B.RD2(Points[K][0], Points[K][1]);
      } else {
        B.DD(Points[K][0], Points[K - 1][0]);
        B.DD(Points[K][1], Points[K - 1][1]);
      }
    }
    for (int K = 0; K < 3; ++K) B.BD(K == 1 ? 0.5 : 0);
    for (int K = 0; K < 3; ++K) B.BD2(0.1, 0.2);
  });
  // A 2-D polyline, a polygon mesh and a polyface mesh, each owning its
  // vertices (stored with their owner) and an end-of-sequence.
  const auto Heavy = [&](int Type, std::function<void(TBitWriter&)> Fields, int VertexType, int Count) {
    // Read before Add moves H on: the owner takes H, its Count vertices the next numbers, and Last
    // + 1 is kept for the end of the sequence. The ++H below skips that handle.
    const uint32_t Owner = H;
    const uint32_t First = Owner + 1, Last = Owner + static_cast<uint32_t>(Count);
    // AC1018 on: the count of owned entities ends the fields, and the
    // handles list them all.
    Add(Type, [V, Fields, Count](TBitWriter& B) {
      Fields(B);
      if (V >= 7) B.BL(Count);
    }, [V, First, Last](TBitWriter& B) {
      if (V >= 7) {
        for (uint32_t K = First; K <= Last; ++K) B.H(4, K);
      } else {
        B.H(4, First);
        B.H(4, Last);
      }
      B.H(3, Last + 1);
    });
    TEntityCommon Owned;
    Owned.Mode = 0;
    Owned.Owner = Owner;
    for (int K = 0; K < Count; ++K) {
      // In a list of type 13 the last member is of type 14, a record of four indices rather than a
      // point.
      const int Kind = VertexType == 13 && K == Count - 1 ? 14 : VertexType;
      Add(Kind, [Kind, K](TBitWriter& B) {
        if (Kind == 14) {
          for (int I = 1; I <= 4; ++I) B.BS(I == 4 ? -3 : I);
          return;
        }
        B.RC(Kind == 10 ? 0 : 64);
        B.BD3(K % 2, K / 2, Kind == 10 ? 0 : K);
        if (Kind == 10) {
          // A negative first value stands for both, so the second is left out for this vertex.
          B.BD(K == 0 ? -2 : 0);
          if (K != 0) B.BD(0);
          B.BD(0);
          B.BD(0);
        }
      }, nullptr, &Owned);
    }
    ++H;  // the end-of-sequence is not written
  };
  Heavy(15, [V](TBitWriter& B) {
    B.BS(1);
    B.BS(0);
    B.BD2(0, 0);
    B.BT(0, V);
    B.BD(3);
    B.BE(0, 0, 1, V);
  }, 10, 3);
  Heavy(30, [](TBitWriter& B) {
    B.BS(16);
    B.BS(0);
    B.BS(2);
    B.BS(2);
    B.BS(0);
    B.BS(3);  // a density N that does not match the vertices
  }, 12, 4);
  Heavy(29, [](TBitWriter& B) {
    B.BS(3);
    B.BS(1);
  }, 13, 4);
  return W.Build();
}

}  // namespace dwgw

namespace dwgw {

// --- Proxy graphics ----------------------------------------------------------------------------

void TProxyGraphicsWriter::Put32(Bytes& Out, uint32_t V) {
  for (int K = 0; K < 4; ++K) Out.push_back(static_cast<uint8_t>(V >> (8 * K)));
}

void TProxyGraphicsWriter::PutDouble(Bytes& Out, double V) {
  uint64_t U;
  std::memcpy(&U, &V, 8);
  for (int K = 0; K < 8; ++K) Out.push_back(static_cast<uint8_t>(U >> (8 * K)));
}

void TProxyGraphicsWriter::PutPoint(Bytes& Out, TPoint P) {
  for (double V : P) PutDouble(Out, V);
}

// The size counts the 8 bytes of size and opcode: a 4-byte colour index makes 12. A StatedSize
// other than 0 replaces it without changing the data.
void TProxyGraphicsWriter::Chunk(int32_t Opcode, const Bytes& Data, uint32_t StatedSize) {
  Put32(FChunks, StatedSize ? StatedSize : static_cast<uint32_t>(Data.size() + 8));
  Put32(FChunks, static_cast<uint32_t>(Opcode));
  FChunks.insert(FChunks.end(), Data.begin(), Data.end());
  ++FCount;
}

void TProxyGraphicsWriter::Color(int32_t Index) {
  Bytes D;
  Put32(D, static_cast<uint32_t>(Index));
  Chunk(14, D);
}

void TProxyGraphicsWriter::Layer(int32_t Index) {
  Bytes D;
  Put32(D, static_cast<uint32_t>(Index));
  Chunk(16, D);
}

void TProxyGraphicsWriter::LineType(int32_t Index) {
  Bytes D;
  Put32(D, static_cast<uint32_t>(Index));
  Chunk(18, D);
}

void TProxyGraphicsWriter::Circle(TPoint Center, double Radius, TPoint Normal) {
  Bytes D;
  PutPoint(D, Center);
  PutDouble(D, Radius);
  PutPoint(D, Normal);
  Chunk(2, D);
}

void TProxyGraphicsWriter::Circle3P(TPoint P1, TPoint P2, TPoint P3) {
  Bytes D;
  PutPoint(D, P1);
  PutPoint(D, P2);
  PutPoint(D, P3);
  Chunk(3, D);
}

void TProxyGraphicsWriter::Arc(TPoint Center, double Radius, TPoint Normal, TPoint Start, double Sweep) {
  Bytes D;
  PutPoint(D, Center);
  PutDouble(D, Radius);
  PutPoint(D, Normal);
  PutPoint(D, Start);
  PutDouble(D, Sweep);
  Put32(D, 0);
  Chunk(4, D);
}

void TProxyGraphicsWriter::Polyline(const std::vector<TPoint>& Points) {
  Bytes D;
  Put32(D, static_cast<uint32_t>(Points.size()));
  for (const TPoint& P : Points) PutPoint(D, P);
  Chunk(6, D);
}

void TProxyGraphicsWriter::Polygon(const std::vector<TPoint>& Points) {
  Bytes D;
  Put32(D, static_cast<uint32_t>(Points.size()));
  for (const TPoint& P : Points) PutPoint(D, P);
  Chunk(7, D);
}

void TProxyGraphicsWriter::Text(TPoint At, TPoint Direction, const std::string& Text, double Height,
                                TPoint Direction2) {
  Bytes D;
  PutPoint(D, At);
  PutPoint(D, {0, 0, 1});
  PutPoint(D, Direction);
  D.insert(D.end(), Text.begin(), Text.end());
  D.push_back(0);
  // Fills text and terminator up to a multiple of 4: proxy takes 6 bytes and gets 2 more.
  for (size_t Used = Text.size() + 1; Used % 4 != 0; ++Used) D.push_back(0);
  Put32(D, 0xFFFFFFFF);  // the whole text
  Put32(D, 0);
  PutDouble(D, Height);
  PutDouble(D, 1.0);
  PutDouble(D, 0.0);
  PutPoint(D, Direction2);
  Put32(D, 0);
  D.insert(D.end(), {'t', 'x', 't', 0});
  Chunk(11, D);
}

void TProxyGraphicsWriter::UnicodeText(TPoint At, TPoint Direction, const std::u16string& Text, double Height) {
  Bytes D;
  PutPoint(D, At);
  PutPoint(D, {0, 0, 1});
  PutPoint(D, Direction);
  // Here the text gets a two-byte terminator and no padding, so what follows can start off a
  // multiple of 4.
  for (char16_t U : Text) {
    D.push_back(static_cast<uint8_t>(U));
    D.push_back(static_cast<uint8_t>(U >> 8));
  }
  D.push_back(0);
  D.push_back(0);
  Put32(D, 0);
  Put32(D, 0);
  PutDouble(D, Height);
  PutDouble(D, 1.0);
  PutDouble(D, 0.0);
  PutPoint(D, {0, 0, 0});
  for (int K = 0; K < 6; ++K) Put32(D, 0);
  D.push_back(0);
  D.push_back(0);
  Chunk(38, D);
}

// The total counts its own 8 bytes. The chunks are copied, so one writer can build again, with
// another TotalSize for instance.
Bytes TProxyGraphicsWriter::Build(uint32_t TotalSize) const {
  Bytes Out;
  Put32(Out, TotalSize ? TotalSize : static_cast<uint32_t>(FChunks.size() + 8));
  Put32(Out, static_cast<uint32_t>(FCount));
  Out.insert(Out.end(), FChunks.begin(), FChunks.end());
  return Out;
}

TObject ProxyObject(int Version, uint32_t Handle, const TEntityCommon& Common, const Bytes& Graphics) {
  TEntityCommon C = Common;
  C.Graphics = Graphics;
  return EntityObject(Version, Handle, 498, C, [Version](TBitWriter& W) {
    if (Version >= 6) {
      W.BL(498);  // class
      W.BL(0);    // version
    }
    W.RC(0x5A);  // the proxy's own data, not read
  });
}

}  // namespace dwgw

namespace dwgw {

// --- Viewports, layouts, images, OLE frames, modeller solids --------------------------------

void WriteViewportFields(TBitWriter& W, int Version, const TViewportValues& V) {
  W.BD3(V.Center[0], V.Center[1], V.Center[2]);
  W.BD(V.Width);
  W.BD(V.Height);
  // Older versions store no view here; FrameSampleFile puts it into extended data instead.
  if (Version < 6) return;
  W.BD3(V.Target[0], V.Target[1], V.Target[2]);
  W.BD3(V.Direction[0], V.Direction[1], V.Direction[2]);
  W.BD(V.Twist);
  W.BD(V.ViewHeight);
  W.BD(50);  // lens
  W.BD(V.FrontClip);
  W.BD(V.BackClip);
  W.BD(0);  // snap angle
  W.RD2(V.ViewCenter[0], V.ViewCenter[1]);
  W.RD2(0, 0);
  W.RD2(1, 1);
  W.RD2(1, 1);
  W.BS(100);
  if (Version >= 8) W.BS(5);
  // Has to equal the number of layer handles from WriteViewportHandles, which come without a count
  // of their own.
  W.BL(static_cast<int32_t>(V.FrozenLayers.size()));
  W.BL(V.StatusFlags);
  if (Version < 8) W.TV("");  // AC1021: in the string stream
  W.RC(0);
  W.BB(0);
  W.BD3(0, 0, 0);
  W.BD3(1, 0, 0);
  W.BD3(0, 1, 0);
  W.BD(0);
  W.BS(0);
  if (Version >= 7) W.BB(0);
}

void WriteViewportHandles(TBitWriter& W, int Version, const TViewportValues& V) {
  if (Version < 6) {
    W.H(5, 0);  // viewport entity header
    return;
  }
  for (uint32_t L : V.FrozenLayers) W.H(5, L);
  W.H(5, V.ClipBoundary);
  W.H(5, 0);
  W.H(5, 0);
  W.H(5, 0);
}

void AppendXDataReal(Bytes& Out, double Value) {
  Out.push_back(40);
  TProxyGraphicsWriter::PutDouble(Out, Value);
}

void AppendXDataPoint(Bytes& Out, double X, double Y, double Z) {
  Out.push_back(10);
  TProxyGraphicsWriter::PutPoint(Out, {X, Y, Z});
}

void AppendXDataHandle(Bytes& Out, uint8_t Code, uint64_t Value) {
  Out.push_back(Code);
  for (int K = 7; K >= 0; --K) Out.push_back(static_cast<uint8_t>(Value >> (8 * K)));
}

void AppendXDataString(Bytes& Out, const std::string& Text) {
  Out.push_back(0);
  // One byte of length, so Text may have up to 255 bytes.
  Out.push_back(static_cast<uint8_t>(Text.size()));
  Out.push_back(0x1E);  // code page
  Out.push_back(0);
  Out.insert(Out.end(), Text.begin(), Text.end());
}

TObject LayoutObject(int Version, uint32_t Handle, const TLayoutValues& L) {
  TObject O;
  O.Handle = Handle;
  O.Type = 82;
  O.Body = [Version, L](TBitWriter& W) {
    if (Version <= 5) W.RL(W.HandleStart);
    // AC1021 keeps the texts in the string stream (the caller writes them).
    const auto Text = [Version, &W](const std::string& T) {
      if (Version < 8) W.TV(T);
    };
    W.BL(0);
    if (Version >= 7) W.B(0);
    Text("");
    Text("none_device");
    W.BS(L.PlotFlags);
    for (int K = 0; K < 6; ++K) W.BD(K < 4 ? 7.5 : 210 + 87 * (K - 4));
    Text("ISO_A4");
    W.BD2(0, 0);
    W.BS(L.PaperUnits);
    W.BS(0);
    W.BS(5);
    W.BD2(0, 0);
    W.BD2(0, 0);
    if (Version <= 6) W.TV("");
    W.BD(L.RealWorldUnits);
    W.BD(L.DrawingUnits);
    Text("");
    W.BS(L.StandardScaleType);
    W.BD(1);
    W.BD(0);
    W.BD(0);
    if (Version >= 7) {
      W.BS(0);
      W.BS(0);
      W.BS(300);
    }
    Text(L.Name);
    W.BS(1);
    W.BS(1);
    W.BD3(0, 0, 0);
    W.RD2(0, 0);
    W.RD2(420, 297);
    W.BD3(0, 0, 0);
    W.BD3(1, 0, 0);
    W.BD3(0, 1, 0);
    W.BD(0);
    W.BS(0);
    W.BD3(0, 0, 0);
    W.BD3(420, 297, 0);
    if (Version >= 7) W.BS(1);
  };
  O.Handles = [Version, L](TBitWriter& W) {
    W.H(4, L.Owner);
    // AC1021: a null soft pointer, then the block header.
    W.H(Version >= 8 ? 4 : 3, 0);
    W.H(4, L.Block);
    if (Version < 8) W.H(5, 0);
  };
  return O;
}

void WriteImageFields(TBitWriter& W, const TImageValues& V) {
  W.BL(0);
  W.BD3(V.Insertion[0], V.Insertion[1], V.Insertion[2]);
  W.BD3(V.U[0], V.U[1], V.U[2]);
  W.BD3(V.V[0], V.V[1], V.V[2]);
  W.RD2(V.Size[0], V.Size[1]);
  W.BS(7);
  W.B(1);
  W.RC(50);
  W.RC(50);
  W.RC(0);
  W.BS(V.ClipType);
  // No count is written for clip type 1, so the number of points must be the one the type implies.
  if (V.ClipType != 1) W.BL(static_cast<int32_t>(V.Clip.size()));
  for (const auto& P : V.Clip) W.RD2(P[0], P[1]);
}

void WriteImageHandles(TBitWriter& W, const TImageValues& V) {
  W.H(5, V.Definition);
  W.H(3, 0);  // the definition's reactor
}

TObject ImageDefObject(int Version, uint32_t Handle, int Type, const std::string& Path) {
  TObject O;
  O.Handle = Handle;
  O.Type = Type;
  O.Body = [Version, Path](TBitWriter& W) {
    if (Version <= 5) W.RL(0);
    W.BL(0);
    W.BL(0);  // class version
    W.RD2(640, 480);
    W.TV(Path);
    W.B(1);
    W.RC(0);
    W.RD2(1, 1);
  };
  return O;
}

// Two opposite corners give four: the second and fourth mix their x and y and have z 0. Length is
// written as given, apart from Data; the fixed part from the 0x5555 up to Data is 2 + 96 + 22 + 8
// = 128 bytes, which FrameSampleFile adds.
void WriteOleFields(TBitWriter& W, int Version, const double UpperLeft[3], const double LowerRight[3],
                    uint8_t ObjectType, const Bytes& Data, uint32_t Length) {
  W.BS(0x21);
  if (Version >= 6) W.BS(2);
  W.BL(static_cast<int32_t>(Length));
  W.RS(0x5555);
  W.RD3(UpperLeft[0], UpperLeft[1], UpperLeft[2]);
  W.RD3(LowerRight[0], UpperLeft[1], 0);
  W.RD3(LowerRight[0], LowerRight[1], LowerRight[2]);
  W.RD3(UpperLeft[0], LowerRight[1], 0);
  for (int K = 0; K < 22; ++K) W.RC(0);
  W.RC(ObjectType);
  for (int K = 0; K < 7; ++K) W.RC(0);
  W.Raw(Data);
  if (Version >= 6) W.RC(0);
}

// Each block has its length in front, and a length of 0 ends the list. An empty block in Blocks is
// written as such a 0 too.
void WriteAcisTextBlocks(TBitWriter& W, const std::vector<std::string>& Blocks) {
  W.BB(1);
  W.RC(64);
  W.BD(0);
  for (const std::string& B : Blocks) {
    W.BL(static_cast<int32_t>(B.size()));
    for (char Ch : B) {
      const uint8_t C = static_cast<uint8_t>(Ch);
      // Subtracting from 159 again gives the character back: b (98) becomes 61. Space is the
      // exception and becomes 9.
      W.RC(C == ' ' ? 9 : static_cast<uint8_t>(159 - C));
    }
  }
  W.BL(0);
}

// No length is written, so Data must bring its own end, such as the one AppendAcisEndMarker adds.
void WriteAcisBinary(TBitWriter& W, const Bytes& Data) {
  W.BB(0);
  W.RC(64);
  W.BD(0);
  W.Raw(Data);
}

void AppendAcisInt(Bytes& Out, int32_t Value) {
  Out.push_back(4);
  TProxyGraphicsWriter::Put32(Out, static_cast<uint32_t>(Value));
}

void AppendAcisDouble(Bytes& Out, double Value) {
  Out.push_back(6);
  TProxyGraphicsWriter::PutDouble(Out, Value);
}

void AppendAcisEndMarker(Bytes& Out) {
  // The literal is split because A, C, d and a are hex digits and would be taken into the escape
  // before them. The 19 below leaves out the terminating zero.
  static const char Marker[] = "End\x0E\x02of\x0E\x04" "ACIS\x0D\x04" "data";
  Out.insert(Out.end(), Marker, Marker + 19);
}

Bytes FrameSampleFile(const std::string& Tag) {
  TFileWriter W(Tag);
  const int V = W.Version();
  W.Classes = {{500, "ISM", "AcDbRasterImage", "IMAGE", 0x1F2},
               {501, "ISM", "AcDbRasterImageDef", "IMAGEDEF", 0x1F3},
               {502, "App", "AcDbCustom", "CUSTOM", 0x1F2}};
  TEntityCommon Paper;
  Paper.Mode = 1;
  TViewportValues Vp;
  Vp.Center[0] = 100;
  Vp.Center[1] = 80;
  Vp.Width = 150;
  Vp.Height = 100;
  Vp.ViewHeight = 40;
  Vp.ViewCenter[0] = 20;
  Vp.ViewCenter[1] = 15;
  W.Objects.push_back(EntityObject(
      V, 0x40, 34, Paper, [V, Vp](TBitWriter& B) { WriteViewportFields(B, V, Vp); },
      [V, Vp](TBitWriter& B) { WriteViewportHandles(B, V, Vp); }));
  // Gives the viewport the view that its fields lack in these versions: 40, 20 and 15 repeat
  // ViewHeight and ViewCenter from above.
  if (V < 6) {
    Bytes X;
    AppendXDataString(X, "MVIEW");
    AppendXDataPoint(X, 0, 0, 0);
    AppendXDataPoint(X, 0, 0, 1);
    AppendXDataReal(X, 0);
    AppendXDataReal(X, 40);
    AppendXDataReal(X, 20);
    AppendXDataReal(X, 15);
    W.Objects.back().XData = {{0x12, X}};
  }
  TImageValues Im;
  // The handles in this function are fixed by hand: this one must match the image definition added
  // below.
  Im.Definition = 0x42;
  Im.Insertion[0] = 10;
  Im.U[0] = 0.1;
  Im.V[1] = 0.1;
  TEntityCommon Model;
  W.Objects.push_back(EntityObject(
      V, 0x41, 500, Model, [Im](TBitWriter& B) { WriteImageFields(B, Im); },
      [Im](TBitWriter& B) { WriteImageHandles(B, Im); }));
  W.Objects.push_back(ImageDefObject(V, 0x42, 501, "C:\\maps\\ortho.png"));
  const double UL[3] = {0, 50, 0}, LR[3] = {30, 20, 0};
  const Bytes Ole(200, 0xD0);
  W.Objects.push_back(EntityObject(V, 0x43, 74, Model, [V, UL, LR, Ole](TBitWriter& B) {
    WriteOleFields(B, V, UL, LR, 2, Ole, static_cast<uint32_t>(Ole.size() + 128));
  }));
  Bytes Acis;
  AppendAcisInt(Acis, 7);
  AppendAcisDouble(Acis, 2.5);
  Acis.push_back(17);
  AppendAcisEndMarker(Acis);
  W.Objects.push_back(EntityObject(V, 0x44, 38, Model, [Acis](TBitWriter& B) { WriteAcisBinary(B, Acis); }));
  W.Objects.push_back(EntityObject(V, 0x45, 37, Model, [](TBitWriter& B) {
    WriteAcisTextBlocks(B, {"body $-1 -1 $-1 #", ""});
  }));
  TProxyGraphicsWriter G;
  G.Color(1);
  G.Polyline({{0, 0, 0}, {5, 0, 0}, {5, 5, 0}});
  G.Circle({2, 2, 0}, 1, {0, 0, 1});
  G.Text({0, 6, 0}, {1, 0, 0}, "proxy", 1);
  W.Objects.push_back(ProxyObject(V, 0x46, Model, G.Build()));
  // Makes the object one of the class numbered 502 in the list above, in place of the fixed type
  // 498.
  W.Objects.back().Type = 502;
  TLayoutValues L;
  L.Block = 0;
  W.Objects.push_back(LayoutObject(V, 0x47, L));
  return W.Build();
}

}  // namespace dwgw

// The bit stream of binary drawings: every primitive against bit patterns
// written out by hand, the bounds of a window, and the modular integers.
#include "cad/io/dwg/DWGBits.h"
#include "cad/model/core/CADRecords.h"
#include "cad/model/database/DXFConverter.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/dwg/DwgWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<Byte>;

// "01 11111111" -> bits, most significant first; spaces are ignored.
Bytes FromBits(const std::string& Pattern) {
  Bytes Out;
  size_t N = 0;
  for (char C : Pattern) {
    if (C != '0' && C != '1') continue;
    if (N % 8 == 0) Out.push_back(0);
    if (C == '1') Out.back() |= static_cast<Byte>(0x80 >> (N % 8));
    ++N;
  }
  return Out;
}

// The eight bytes of a double as a bit pattern (little-endian).
std::string DoubleBits(double V) {
  Byte B[8];
  std::memcpy(B, &V, 8);
  std::string S;
  for (Byte X : B) {
    for (int K = 7; K >= 0; --K) S += ((X >> K) & 1) ? '1' : '0';
    S += ' ';
  }
  return S;
}

struct TRow {
  const char* Name;
  std::string Bits;
  std::function<double(TdwgBitCursor&)> Read;
  double Expected;
  UInt64 Consumed;
};

double Huge(int Which) {
  switch (Which) {
    case 0: return std::numeric_limits<double>::infinity();
    case 1: return std::numeric_limits<double>::quiet_NaN();
    default: return 1e102;
  }
}

}  // namespace

TEST(DwgBits, PrimitivesReadAsStored) {
  const auto BS = [](TdwgBitCursor& C) { return double(C.ReadBitShort()); };
  const auto BSU = [](TdwgBitCursor& C) { return double(C.ReadBitShortUnsigned()); };
  const auto BL = [](TdwgBitCursor& C) { return double(C.ReadBitLong()); };
  const auto BD = [](TdwgBitCursor& C) { return C.ReadBitDouble(); };
  const auto RD = [](TdwgBitCursor& C) { return C.ReadRawDouble(); };
  const auto DD5 = [](TdwgBitCursor& C) { return C.ReadDefaultDouble(5.0); };
  const auto H20 = [](TdwgBitCursor& C) { return double(C.ReadHandleRef(0x20).Handle); };
  const auto BT6 = [](TdwgBitCursor& C) { return C.ReadThickness(DwgR2000); };
  const auto BT5 = [](TdwgBitCursor& C) { return C.ReadThickness(DwgR14); };
  const auto RS = [](TdwgBitCursor& C) { return double(C.ReadRawShort()); };
  // DD code 2 with default 5.0 (bytes 00 .. 00 14 40): bytes 4-5 become
  // 00 00, then bytes 0-3 01 00 00 00, so the high bytes 14 40 stay.
  double Dd2;
  {
    Byte Image[8];
    const double Five = 5.0;
    std::memcpy(Image, &Five, 8);
    Image[4] = 0;
    Image[5] = 0;
    Image[0] = 1;
    std::memcpy(&Dd2, Image, 8);
  }
  const std::vector<TRow> Rows = {
      {"BS code 3 is 256", "11", BS, 256, 2},
      {"BS code 1 is a byte", "01 11111111", BS, 255, 10},
      {"BS code 0 is a signed short", "00 11111111 11111111", BS, -1, 18},
      {"BS code 2 is 0", "10", BS, 0, 2},
      {"BS as a count is unsigned", "00 01000000 10011100", BSU, 40000, 18},
      {"BL code 3 is 0", "11", BL, 0, 2},
      {"BL code 1 is a byte", "01 10000000", BL, 128, 10},
      {"BL code 0 is a long", "00 00000001 00000000 00000001 00000000", BL, 65537, 34},
      {"BD code 1 is 1.0", "01", BD, 1.0, 2},
      {"BD code 2 is 0.0", "10", BD, 0.0, 2},
      {"BD code 0 is a raw double", "00 " + DoubleBits(-2.5), BD, -2.5, 66},
      {"RD infinity is 0", DoubleBits(Huge(0)), RD, 0.0, 64},
      {"RD NaN is 0", DoubleBits(Huge(1)), RD, 0.0, 64},
      {"RD 1e102 is 0", DoubleBits(Huge(2)), RD, 0.0, 64},
      {"RD 1e101 stays", DoubleBits(1e101), RD, 1e101, 64},
      {"DD code 0 is the default", "00", DD5, 5.0, 2},
      {"DD code 2 replaces bytes 4-5, then 0-3", "10 00000000 00000000 00000001 00000000 00000000 00000000", DD5,
       Dd2, 50},
      {"DD code 3 is a raw double", "11 " + DoubleBits(7.25), DD5, 7.25, 66},
      {"H code 6 is the reference plus 1", "0110 0000", H20, 0x21, 8},
      {"H code 12 subtracts", "1100 0001 00000101", H20, 0x1B, 16},
      {"H code 5 is the value", "0101 0010 00000001 00000010", H20, 0x102, 24},
      {"H code 10 adds", "1010 0001 00000011", H20, 0x23, 16},
      {"BT 1 is 0.0 from AC1015 on", "1", BT6, 0.0, 1},
      {"BT 0 then a BD from AC1015 on", "0 01", BT6, 1.0, 3},
      {"BT before AC1015 is a BD", "01 1", BT5, 1.0, 2},
      {"RS at bit offset 5", "10101 11111110 11111111", [](TdwgBitCursor& C) {
         C.Advance(5);
         return double(C.ReadRawShort());
       }, -2, 21},
      {"RS byte-aligned", "11111110 11111111", RS, -2, 16},
  };
  for (const TRow& Row : Rows) {
    SCOPED_TRACE(Row.Name);
    const Bytes Data = FromBits(Row.Bits);
    const TByteReader Window(Data.data(), Data.size(), "test");
    TdwgBitCursor C(Window, 0);
    const double Got = Row.Read(C);
    if (std::isnan(Row.Expected)) EXPECT_TRUE(std::isnan(Got));
    else EXPECT_EQ(Got, Row.Expected);
    EXPECT_EQ(C.Position(), Row.Consumed);
  }
}

TEST(DwgBits, TextsKeepTheirBytesAndLength) {
  const struct {
    const char* Name;
    std::string Bits;
    std::string Expected;
  } Rows[] = {
      {"a last zero byte is dropped", "01 00000011 01000001 01000010 00000000", "AB"},
      {"length 0 is empty", "10", ""},
      {"bytes above 127 stay as read", "01 00000001 11101001", "\xE9"},
  };
  for (const auto& Row : Rows) {
    SCOPED_TRACE(Row.Name);
    const Bytes Data = FromBits(Row.Bits);
    TdwgBitCursor C(TByteReader(Data.data(), Data.size(), "test"), 0);
    EXPECT_EQ(C.ReadText(), Row.Expected);
  }
  // A text of 40,000 bytes (a long multi-line text): its length is a count,
  // not a negative short.
  dwgw::TBitWriter W;
  W.TV(std::string(40000, 'x'));
  W.BS(7);
  TdwgBitCursor C(TByteReader(W.Data().data(), W.Data().size(), "test"), 0);
  const std::string Long = C.ReadText();
  EXPECT_EQ(Long.size(), 40000u);
  EXPECT_EQ(Long.find_first_not_of('x'), std::string::npos);
  EXPECT_EQ(C.ReadBitShort(), 7);
  // UTF-16: trailing zero units go as the zero byte of TV does.
  dwgw::TBitWriter U;
  U.TU(u"0\0\0");
  U.TU(std::u16string(33000, u'y'));
  TdwgBitCursor D(TByteReader(U.Data().data(), U.Data().size(), "test"), 0);
  EXPECT_EQ(D.ReadUnicodeText(), u"0");
  EXPECT_EQ(D.ReadUnicodeText().size(), 33000u);
}

TEST(DwgBits, ReadsPastTheWindowRaiseWithTheOffset) {
  const Bytes File(0x120, 0xFF);
  const TByteReader Whole(File.data(), File.size(), "DWG data");
  // An object of 3 bytes at file offset 0x100.
  TdwgBitCursor C(Whole.Part(0x100, 3), 0x100);
  C.ReadRawShort();
  try {
    C.ReadRawLong();
    FAIL() << "no error";
  } catch (const EReadError& E) {
    EXPECT_NE(E.Message().find("offset 0x102"), std::string::npos) << E.Message();
  }
  // Nothing moved, and a bit read at the very end fails too.
  EXPECT_EQ(C.Position(), 16u);
  C.Advance(8);
  EXPECT_THROW(C.ReadBit(), EReadError);
  // The handle loop of a damaged object ends at the window instead of
  // reading the zero bits after it.
  TdwgBitCursor H(Whole.Part(0x100, 1), 0x100);
  EXPECT_THROW(
      {
        for (;;)
          if (H.ReadHandleRef(0).Code == 3) break;
      },
      EReadError);
  // A count is bounded by the bits left before it is used.
  TdwgBitCursor B(Whole.Part(0x100, 4), 0x100);
  EXPECT_EQ(B.BoundCount(4, DwgLeastBitsHandle), 4u);
  EXPECT_THROW(B.BoundCount(5, DwgLeastBitsHandle), EReadError);
  EXPECT_THROW(B.BoundCount(-1, DwgLeastBitsBitDouble), EReadError);
  EXPECT_THROW(B.BoundCount(1, DwgLeastBits2RawDoubles), EReadError);
}

TEST(DwgBits, ModularIntegers) {
  const struct {
    const char* Name;
    Bytes Data;
    int Kind;  // 0 unsigned MC, 1 signed MC, 2 MS
    Int64 Expected;
    size_t Consumed;
  } Rows[] = {
      {"signed MC 81 41", {0x81, 0x41}, 1, -129, 2},
      {"signed MC 3F", {0x3F}, 1, 63, 1},
      {"signed MC 40 is -0", {0x40}, 1, 0, 1},
      {"unsigned MC FF 01", {0xFF, 0x01}, 0, 255, 2},
      {"unsigned MC 7F", {0x7F}, 0, 127, 1},
      {"unsigned MC past 32 bits keeps the low ones", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}, 0, 0xFFFFFFFF, 7},
      {"MS 8001 0001", {0x01, 0x80, 0x01, 0x00}, 2, 0x8001, 4},
      {"MS one word", {0x34, 0x12}, 2, 0x1234, 2},
  };
  for (const auto& Row : Rows) {
    SCOPED_TRACE(Row.Name);
    TByteReader R(Row.Data.data(), Row.Data.size(), "test");
    const Int64 Got = Row.Kind == 0   ? Int64(ReadUnsignedModularChar(R))
                      : Row.Kind == 1 ? Int64(ReadSignedModularChar(R))
                                      : Int64(ReadModularShort(R));
    EXPECT_EQ(Got, Row.Expected);
    EXPECT_EQ(R.Position(), Row.Consumed);
  }
  // A value that never ends stops at the data's end.
  const Bytes Endless(16, 0x80);
  TByteReader R(Endless.data(), Endless.size(), "test");
  EXPECT_THROW(ReadUnsignedModularChar(R), EReadError);
  // The writer's forms read back.
  for (const int32_t V : {0, 1, -1, 63, 64, -64, 8191, -8192, 1 << 20, -(1 << 30), 0x7FFFFFFF}) {
    Bytes B;
    dwgw::AppendSignedMC(B, V);
    TByteReader S(B.data(), B.size(), "test");
    EXPECT_EQ(ReadSignedModularChar(S), V);
    EXPECT_EQ(S.Position(), B.size());
  }
}

TEST(DwgBits, ObjectStreamsLieInsideTheObject) {
  // Data start S = 0, M = 16 (after a type); RL D at M.
  const auto Split = [](uint32_t D, const std::function<void(dwgw::TBitWriter&)>& Tail, size_t Bytes) {
    dwgw::TBitWriter W;
    W.RS(0x1F2);
    W.RL(D);
    if (Tail) Tail(W);
    std::vector<uint8_t> Data = W.Data();
    Data.resize(std::max(Bytes, Data.size()), 0);
    return Data;
  };
  {
    // No strings: the has-strings bit (D - 1) is 0.
    const auto Data = Split(64, nullptr, 12);
    TdwgBitCursor C(TByteReader(Data.data(), Data.size(), "test"), 0);
    C.Advance(16);
    const TdwgObjectStreams S = LocateObjectStreams(C, 0);
    EXPECT_EQ(S.HandleStart, 64u);
    EXPECT_EQ(S.StringStart, 63u);
    EXPECT_EQ(C.Position(), 48u);
  }
  {
    // Strings of 16 bits: RS at D - 17 = 71, flag at 87; D = 88.
    auto Data = Split(88, nullptr, 12);
    dwgw::TBitWriter Patch;
    Patch.Bits(0, 71);
    Patch.RS(16);
    Patch.B(1);
    for (size_t K = 0; K < Patch.Data().size() && K < Data.size(); ++K)
      if (K >= 6) Data[K] = Patch.Data()[K];
    TdwgBitCursor C(TByteReader(Data.data(), Data.size(), "test"), 0);
    C.Advance(16);
    const TdwgObjectStreams S = LocateObjectStreams(C, 0);
    EXPECT_EQ(S.HandleStart, 88u);
    EXPECT_EQ(S.StringStart, 71u - 16u);
  }
  // A size that points before the main data, or past the object, is damage
  // (unsigned: 0xFFFFFFF0 is no negative shift).
  for (const uint32_t D : {0u, 40u, 0xFFFFFFF0u, 200u}) {
    SCOPED_TRACE(D);
    const auto Data = Split(D, nullptr, 12);
    TdwgBitCursor C(TByteReader(Data.data(), Data.size(), "test"), 0);
    C.Advance(16);
    EXPECT_THROW(LocateObjectStreams(C, 0), EReadError);
  }
  {
    // A string-stream size larger than the data before it.
    auto Data = Split(88, nullptr, 12);
    dwgw::TBitWriter Patch;
    Patch.Bits(0, 71);
    Patch.RS(0x7FFF);
    Patch.B(1);
    for (size_t K = 6; K < Patch.Data().size() && K < Data.size(); ++K) Data[K] = Patch.Data()[K];
    TdwgBitCursor C(TByteReader(Data.data(), Data.size(), "test"), 0);
    C.Advance(16);
    EXPECT_THROW(LocateObjectStreams(C, 0), EReadError);
  }
}

TEST(DwgBits, UnicodeTextsGoToTheDrawingsPage) {
  TcdDXFConverter C;
  C.SetCodePage(1252);
  // é is in 1252; Ж is not and becomes its escape; an escape in the text
  // stays; a lone surrogate half is written as its escape.
  EXPECT_EQ(DwgUnicodeToDrawingText(u"caf\u00e9", &C), "caf\xE9");
  EXPECT_EQ(DwgUnicodeToDrawingText(u"\u0416", &C), "\\U+0416");
  EXPECT_EQ(DwgUnicodeToDrawingText(u"\\U+0416", &C), "\\U+0416");
  EXPECT_EQ(DwgUnicodeToDrawingText(std::u16string(1, char16_t(0xD800)), &C), "\\U+D800");
  C.SetCodePage(1251);
  EXPECT_EQ(DwgUnicodeToDrawingText(u"\u0416", &C), "\xC6");
}

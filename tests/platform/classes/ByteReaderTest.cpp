#include "platform/classes/ByteReader.h"

#include "platform/classes/Streams.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace {

const Byte Data[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x00, 0x00, 0xC0, 0x3F};

template <class E = EReadError>
std::string MessageOf(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const E& Error) {
    return Error.Message();
  }
  return "(nothing raised)";
}

SURVEY_DECLARE_EXCEPTION(EOwnError, Exception);
void RaiseOwn(const std::string& Message) { throw EOwnError(Message); }

}  // namespace

TEST(ByteReader, ReadsLittleEndianAtThePositionOrAtAnOffset) {
  TByteReader R(Data, sizeof Data, "test data");
  EXPECT_EQ(R.U16(), 0x0201);
  EXPECT_EQ(R.U32(), 0x06050403u);
  EXPECT_EQ(R.Position(), 6u);
  EXPECT_EQ(R.U32(0), 0x04030201u);  // an offset read leaves the position
  EXPECT_EQ(R.I32(8), 0x3FC00000);
  EXPECT_EQ(R.Position(), 6u);
  EXPECT_EQ(R.I16(), 0x0807);
  EXPECT_EQ(R.F32(), 1.5f);
  EXPECT_EQ(R.Remaining(), 0u);
  R.Seek(0);
  EXPECT_EQ(R.U64(), 0x0807060504030201u);
  R.Seek(4);
  EXPECT_EQ(R.Text(2), "\x05\x06");
}

// Every way of asking for more than there is fails with the offset, the bytes
// wanted and the bytes held, also where an addition would wrap.
TEST(ByteReader, ShortReadsSayWhereWhatAndHowMuch) {
  const size_t Huge = SIZE_MAX - 1;
  const struct {
    const char* Case;
    std::function<void(TByteReader&)> Read;
    std::string Message;
  } Cases[] = {
      {"value at the end", [](TByteReader& R) {
         R.Seek(10);
         R.U32();
       },
       "test data: 4 bytes wanted at offset 10, the data holds 12"},
      {"value at an offset", [](TByteReader& R) { R.U16(11); }, "test data: 2 bytes wanted at offset 11, the data holds 12"},
      {"offset past the end", [](TByteReader& R) { R.Need(13, 0); }, "test data: 0 bytes wanted at offset 13, the data holds 12"},
      {"count that would wrap", [Huge](TByteReader& R) { R.Need(4, Huge); },
       ("test data: " + std::to_string(Huge) + " bytes wanted at offset 4, the data holds 12")},
      {"items that would wrap", [Huge](TByteReader& R) {
         R.Seek(2);
         R.NeedItems(Huge / 2, 4);
       },
       ("test data: " + std::to_string(Huge / 2) + " items announced at offset 2, of 4 bytes each; the data holds 12")},
      {"seek", [](TByteReader& R) { R.Seek(13); }, "test data: offset 13 beyond the data's 12 bytes"},
      {"text", [](TByteReader& R) { R.Text(13); }, "test data: 13 bytes wanted at offset 0, the data holds 12"},
  };
  for (const auto& C : Cases) {
    TByteReader R(Data, sizeof Data, "test data");
    EXPECT_EQ(MessageOf([&] { C.Read(R); }), C.Message) << C.Case;
  }
}

// A reader over a stream counts in the stream's offsets and leaves it just
// past what it read, so that the stream's next reader goes on from there.
TEST(ByteReader, OverAStreamFromItsPosition) {
  TMemoryStream S;
  S.WriteBuffer(Data, sizeof Data);
  S.SetPosition(2);
  TByteReader R(&S, "stream data");
  EXPECT_EQ(R.Position(), 2u);
  EXPECT_EQ(R.Remaining(), 10u);
  EXPECT_EQ(R.U16(), 0x0403);
  EXPECT_EQ(S.Position(), 4);
  EXPECT_EQ(R.U8(0), 0x01);  // an offset read leaves both where they were
  EXPECT_EQ(S.Position(), 4);
  R.Seek(3);
  EXPECT_EQ(S.Position(), 3);
  EXPECT_EQ(R.U8(), 0x04);
  R.Skip(6);
  EXPECT_EQ(MessageOf([&] { R.U32(); }), "stream data: 4 bytes wanted at offset 10, the data holds 12");
  EXPECT_EQ(S.Position(), 10);
  Byte Out[4] = {};
  EXPECT_EQ(R.ReadUpTo(Out, 4), 2u);  // a short read at the end, for decoders that report it
  EXPECT_EQ(Out[1], 0x3F);
  EXPECT_EQ(S.Position(), 12);
  EXPECT_THROW(R.Block(0, 1), EInvalidOperation);
}

TEST(ByteReader, PartsAndTheReadersOwnError) {
  const TByteReader R(Data, sizeof Data, "picture", RaiseOwn);
  const TByteReader P = R.Part(8, 4);
  EXPECT_EQ(P.U32(0), 0x3FC00000u);
  EXPECT_EQ(P.Block(1, 3), Data + 9);
  EXPECT_EQ(MessageOf<EOwnError>([&] { P.U8(4); }), "picture: 1 byte wanted at offset 4, the data holds 4");
  EXPECT_EQ(MessageOf<EOwnError>([&] { R.Part(9, 4); }), "picture: block of 4 bytes at offset 9 outside the data's 12 bytes");
  EXPECT_EQ(MessageOf<EOwnError>([&] { R.Fail("no signature"); }), "picture: no signature");
}

/*
 * Reads bounded little-endian data from memory or from a stream through one interface. Sequential
 * reads pass through Read, which checks with Need, copies and advances FPos; reads at an offset
 * pass through Fetch, which leaves the position alone. FPos never exceeds FSize, which keeps
 * Remaining from wrapping. Bounds errors end in Fail, which hands the message to the raiser chosen
 * at construction. Neither the memory nor the stream is owned, so both must outlive the reader.
 */
#include "platform/classes/ByteReader.h"

#include "platform/classes/Streams.h"
#include "platform/rtl/Exceptions.h"

#include <cstring>

void TByteReader::RaiseReadError(const std::string& Message) { throw EReadError(Message); }

// Null data counts as empty whatever Size says, so a read of one byte or more fails in Need
// instead of touching the pointer.
TByteReader::TByteReader(const Byte* Data, size_t Size, std::string What, TRaise Raise)
    : FData(Data), FSize(Data ? Size : 0), FWhat(std::move(What)), FRaise(Raise) {}

TByteReader::TByteReader(TStream* Stream, std::string What, TRaise Raise)
    : FStream(Stream), FWhat(std::move(What)), FRaise(Raise) {
  const Int64 Pos = Stream->Position(), Size = Stream->Size();
  FPos = static_cast<size_t>(Pos);
  // A stream standing past its end counts as having nothing left: at position 10 of 8 bytes, FSize
  // becomes 10 and Remaining is 0.
  FSize = static_cast<size_t>(Size < Pos ? Pos : Size);
}

void TByteReader::Fail(const std::string& Why) const {
  const std::string What = Context();
  const std::string Message = What.empty() ? Why : What + ": " + Why;
  FRaise(Message);
  throw EReadError(Message);  // a raiser that returned
}

void TByteReader::Need(size_t At, size_t Count) const {
  // At is tested first so that FSize - At cannot wrap. With 8 bytes held, 4 at offset 6 fail
  // because only 2 remain, while 0 at offset 8 pass.
  if (At > FSize || Count > FSize - At)
    Fail(std::to_string(Count) + (Count == 1 ? " byte" : " bytes") + " wanted at offset " + std::to_string(At) +
         ", the " + FWhole + " holds " + std::to_string(FSize));
}

void TByteReader::NeedItems(size_t Count, size_t ItemSize) const {
  // With 10 bytes left and items of 4, two fit and a count of 3 fails. An item size of 0 accepts
  // any count.
  if (ItemSize && Count > Remaining() / ItemSize)
    Fail(std::to_string(Count) + " items announced at offset " + std::to_string(FPos) + ", of " +
         std::to_string(ItemSize) + " bytes each; the " + FWhole + " holds " + std::to_string(FSize));
}

// A stream stands where the reader does: a reader on a stream leaves it
// just past what it read.
void TByteReader::Seek(size_t Pos) {
  if (Pos > FSize)
    Fail("offset " + std::to_string(Pos) + " beyond the " + FWhole + "'s " + std::to_string(FSize) + " bytes");
  // The stream is taken to stand at FPos already, so an unchanged position costs no call.
  if (FStream && Pos != FPos) FStream->SetPosition(static_cast<Int64>(Pos));
  FPos = Pos;
}

void TByteReader::Fetch(size_t At, void* Out, size_t Count) const {
  Need(At, Count);
  if (Count == 0) return;
  if (!FStream) {
    std::memcpy(Out, FData + At, Count);
    return;
  }
  FStream->SetPosition(static_cast<Int64>(At));
  FStream->ReadBuffer(Out, static_cast<Int64>(Count));
  // Sequential reads take bytes from where the stream stands, so it has to be put back.
  FStream->SetPosition(static_cast<Int64>(FPos));
}

void TByteReader::Read(void* Out, size_t Count) {
  Need(Count);
  if (Count == 0) return;
  // No seek is made here. Code that moves the stream itself, or reads through a copy of this
  // reader, must restore its position first.
  if (FStream) FStream->ReadBuffer(Out, static_cast<Int64>(Count));
  else std::memcpy(Out, FData + FPos, Count);
  FPos += Count;
}

size_t TByteReader::ReadUpTo(void* Out, size_t Count) {
  // Limiting the count first means the check in Read cannot fail; at the end the answer is 0.
  if (Count > Remaining()) Count = Remaining();
  Read(Out, Count);
  return Count;
}

std::string TByteReader::Text(size_t Count) {
  // Checked before the string is allocated, so a huge length taken from the data fails without
  // claiming memory.
  Need(Count);
  std::string S(Count, '\0');
  Read(S.data(), Count);
  return S;
}

namespace {

template <int N>
UInt64 LittleEndian(const Byte (&B)[N]) {
  UInt64 V = 0;
  // Starts at the last, most significant byte, so the result does not depend on the machine's byte
  // order: {0x34, 0x12} gives 0x1234.
  for (int K = N - 1; K >= 0; --K) V = V << 8 | B[K];
  return V;
}

}  // namespace

Byte TByteReader::U8() {
  Byte B[1];
  Read(B, 1);
  return B[0];
}

Word TByteReader::U16() {
  Byte B[2];
  Read(B, 2);
  return static_cast<Word>(LittleEndian(B));
}

Cardinal TByteReader::U32() {
  Byte B[4];
  Read(B, 4);
  return static_cast<Cardinal>(LittleEndian(B));
}

UInt64 TByteReader::U64() {
  Byte B[8];
  Read(B, 8);
  return LittleEndian(B);
}

Single TByteReader::F32() {
  const Cardinal U = U32();
  Single V;
  // The bits are copied, not converted: the integer already holds the number's binary form.
  std::memcpy(&V, &U, sizeof V);
  return V;
}

Double TByteReader::F64() {
  const UInt64 U = U64();
  Double V;
  std::memcpy(&V, &U, sizeof V);
  return V;
}

Byte TByteReader::U8(size_t At) const {
  Byte B[1];
  Fetch(At, B, 1);
  return B[0];
}

Word TByteReader::U16(size_t At) const {
  Byte B[2];
  Fetch(At, B, 2);
  return static_cast<Word>(LittleEndian(B));
}

Cardinal TByteReader::U32(size_t At) const {
  Byte B[4];
  Fetch(At, B, 4);
  return static_cast<Cardinal>(LittleEndian(B));
}

const Byte* TByteReader::Block(size_t At, size_t Count) const {
  if (FStream) throw EInvalidOperation(Context() + ": a stream has no bytes in place");
  if (At > FSize || Count > FSize - At)
    Fail("block of " + std::to_string(Count) + " bytes at offset " + std::to_string(At) + " outside the " + FWhole +
         "'s " + std::to_string(FSize) + " bytes");
  return FData + At;
}

TByteReader TByteReader::Part(size_t At, size_t Count) const {
  // The part stores the context text as it is now and starts with the noun "data"; a derived
  // reader's own Context is not carried over.
  return TByteReader(Block(At, Count), Count, Context(), FRaise);
}

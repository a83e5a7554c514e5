#pragma once
// The reader of bytes from outside. Every read is checked against what the
// data holds before it is made, by subtraction so that the check cannot
// wrap; a short read fails with the offset, the bytes wanted and the bytes
// held. Values are little-endian.
#include "platform/rtl/Types.h"

#include <string>

class TStream;

class TByteReader {
public:
  // Raises the reader's error with the whole message; it must not return.
  using TRaise = void (*)(const std::string& Message);
  // Raises EReadError.
  static void RaiseReadError(const std::string& Message);

  // Over Size bytes of memory. What opens every message ("BMP image").
  TByteReader(const Byte* Data, size_t Size, std::string What, TRaise Raise = RaiseReadError);
  // Over a stream, from its position to its end; offsets are the stream's.
  TByteReader(TStream* Stream, std::string What, TRaise Raise = RaiseReadError);
  virtual ~TByteReader() = default;
  TByteReader(const TByteReader&) = default;
  TByteReader& operator=(const TByteReader&) = default;

  // The offset just past the data (the stream's size), and the read position.
  size_t Size() const { return FSize; }
  size_t Position() const { return FPos; }
  size_t Remaining() const { return FSize - FPos; }
  void Seek(size_t Pos);
  void Skip(size_t Count) {
    Need(Count);
    Seek(FPos + Count);
  }

  // Count bytes at At, or at the position, must lie within the data.
  void Need(size_t At, size_t Count) const;
  void Need(size_t Count) const { Need(FPos, Count); }
  // Count items of ItemSize bytes must fit in what remains (checked by
  // division, so that the check cannot wrap).
  void NeedItems(size_t Count, size_t ItemSize) const;

  // Read at the position, which moves past them.
  Byte U8();
  Word U16();
  Cardinal U32();
  UInt64 U64();
  SmallInt I16() { return static_cast<SmallInt>(U16()); }
  Integer I32() { return static_cast<Integer>(U32()); }
  Single F32();
  Double F64();
  void Read(void* Out, size_t Count);
  std::string Text(size_t Count);
  // Up to Count bytes, fewer at the end: for decoders that report a
  // truncated file in their own words. Answers the bytes read.
  size_t ReadUpTo(void* Out, size_t Count);

  // Read at offset At; the position stays.
  Byte U8(size_t At) const;
  Word U16(size_t At) const;
  Cardinal U32(size_t At) const;
  Integer I32(size_t At) const { return static_cast<Integer>(U32(At)); }
  Integer S32(size_t At) const { return I32(At); }

  // Memory readers only: Count bytes at At in place, and a reader over them
  // (whose offsets start at 0).
  const Byte* Block(size_t At, size_t Count) const;
  TByteReader Part(size_t At, size_t Count) const;

  // Raises the reader's error: its context, then Why.
  [[noreturn]] void Fail(const std::string& Why) const;

protected:
  // What opens every message: What, unless a reader that knows more says it.
  virtual std::string Context() const { return FWhat; }
  // What the messages call the whole ("the record holds 8"); "data" unless set.
  void SetWhole(const char* Noun) { FWhole = Noun; }

private:
  void Fetch(size_t At, void* Out, size_t Count) const;

  const Byte* FData = nullptr;
  TStream* FStream = nullptr;
  size_t FSize = 0;
  size_t FPos = 0;
  std::string FWhat;
  const char* FWhole = "data";
  TRaise FRaise;
};

/*
 * Decodes the packed bit fields of binary drawings into numbers, points, texts and handles. The
 * primitive reads check their width with Need before touching the bytes and then move FPos; the
 * compressed fields first take a two-bit code from ReadBits2, which picks a stored width or a
 * constant. ReadRawDouble and ReadDefaultDouble count infinities and NaN in FNonFinite before
 * filtering them to 0, and the coordinate reads compare that count before and after to set the
 * entity's flag. The free functions below read byte-aligned modular integers, find the string and
 * handle streams of an AC1021 object, and turn UTF-16 into drawing text.
 */
#include "cad/io/dwg/DWGBits.h"

#include "cad/model/core/CADRecords.h"
#include "cad/model/database/DXFConverter.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

#include <cmath>
#include <cstring>

// --- Doubles ---------------------------------------------------------------------------

Double DwgFilterDouble(Double Value) {
  UInt64 Bits;
  std::memcpy(&Bits, &Value, sizeof Bits);
  // The top eight exponent bits all set: infinities, NaN, about 2^1017 and more.
  if (((Bits >> 55) & 0xFF) == 0xFF) return 0.0;
  // Catches finite values the exponent test lets through: 1e200 lies far below 2^1017 but past
  // 1e101, so it reads as 0 too.
  if (std::isnan(Value) || std::fabs(Value) > 1e101) return 0.0;
  return Value;
}

// --- The cursor -------------------------------------------------------------------------

TdwgBitCursor::TdwgBitCursor(const TByteReader& Window, size_t FileOffset, UInt64 StartBit, UInt64 EndBit)
    : FWindow(Window), FData(Window.Size() ? Window.Block(0, Window.Size()) : nullptr), FFileOffset(FileOffset),
      FPos(StartBit), FEnd(EndBit) {
  // An end past the window is cut back, because the byte fetches index FData with no check but
  // Need against FEnd.
  const UInt64 Limit = static_cast<UInt64>(Window.Size()) * 8;
  if (FEnd > Limit) FEnd = Limit;
}

TdwgBitCursor::TdwgBitCursor(const TByteReader& Window, size_t FileOffset)
    : TdwgBitCursor(Window, FileOffset, 0, static_cast<UInt64>(Window.Size()) * 8) {}

// The limit is the window and not the current end, so a later call can move a narrowed end
// outwards again.
void TdwgBitCursor::SetEnd(UInt64 End) {
  const UInt64 Limit = static_cast<UInt64>(FWindow.Size()) * 8;
  FEnd = End > Limit ? Limit : End;
}

void TdwgBitCursor::Fail(const std::string& Why) const { FWindow.Fail(Why); }

// SetPosition does not check its argument, so FPos may lie past FEnd; that is tested first because
// the unsigned difference would wrap to a huge number of bits left.
void TdwgBitCursor::Need(UInt64 Bits) const {
  if (FPos <= FEnd && Bits <= FEnd - FPos) return;
  Fail(Format("%d bits wanted at offset 0x%x bit %d, the data ends at offset 0x%x bit %d",
              {static_cast<Int64>(Bits), static_cast<Int64>(FFileOffset + FPos / 8), static_cast<Integer>(FPos % 8),
               static_cast<Int64>(FFileOffset + FEnd / 8), static_cast<Integer>(FEnd % 8)}));
}

// Dividing the bits left avoids the overflow that Count * LeastBits could have. With 100 bits left
// and 8 bits an item, 12 items pass and 13 raise. A LeastBits of 0 leaves only the test for a
// negative count.
UInt64 TdwgBitCursor::BoundCount(Int64 Count, UInt64 LeastBits) const {
  if (Count < 0 || (LeastBits && static_cast<UInt64>(Count) > BitsLeft() / LeastBits))
    Fail(Format("a count of %d at offset 0x%x does not fit in the %d bits left",
                {Count, static_cast<Int64>(FFileOffset + FPos / 8), static_cast<Int64>(BitsLeft())}));
  return static_cast<UInt64>(Count);
}

void TdwgBitCursor::Advance(UInt64 N) {
  Need(N);
  FPos += N;
}

void TdwgBitCursor::Retreat(UInt64 N) {
  if (N > FPos) Fail(Format("a move back of %d bits before the data's start", {static_cast<Int64>(N)}));
  FPos -= N;
}

// Eight bits from Pos (checked by the caller): two adjacent bytes shifted
// by the bit offset.
inline Byte TdwgBitCursor::PeekByteAt(UInt64 Pos) const {
  const size_t I = static_cast<size_t>(Pos >> 3);
  const unsigned Shift = static_cast<unsigned>(Pos & 7);
  // An aligned byte must return here: the line below also reads FData[I + 1], which for the
  // window's last byte lies outside it. With a shift of 3 the result is the low five bits of the
  // first byte followed by the top three of the next.
  if (Shift == 0) return FData[I];
  return static_cast<Byte>((FData[I] << Shift) | (FData[I + 1] >> (8 - Shift)));
}

Byte TdwgBitCursor::ReadBit() {
  Need(1);
  const Byte B = static_cast<Byte>((FData[FPos >> 3] >> (7 - (FPos & 7))) & 1);
  ++FPos;
  return B;
}

Byte TdwgBitCursor::ReadBits2() {
  Need(2);
  const Byte Hi = static_cast<Byte>((FData[FPos >> 3] >> (7 - (FPos & 7))) & 1);
  // The pair may straddle two bytes, so the second bit computes its own byte index.
  const UInt64 P = FPos + 1;
  const Byte Lo = static_cast<Byte>((FData[P >> 3] >> (7 - (P & 7))) & 1);
  FPos += 2;
  return static_cast<Byte>(Hi << 1 | Lo);
}

Byte TdwgBitCursor::ReadRawChar() {
  Need(8);
  const Byte B = PeekByteAt(FPos);
  FPos += 8;
  return B;
}

void TdwgBitCursor::ReadRawBytes(void* Out, size_t Count) {
  // The whole block is checked before the first byte is stored, which lets the loop below peek
  // without a check per byte.
  if (Count > BitsLeft() / 8) Need(static_cast<UInt64>(Count) * 8);
  Byte* O = static_cast<Byte*>(Out);
  for (size_t K = 0; K < Count; ++K, FPos += 8) O[K] = PeekByteAt(FPos);
}

SmallInt TdwgBitCursor::ReadRawShort() {
  Byte B[2];
  ReadRawBytes(B, 2);
  return static_cast<SmallInt>(B[0] | B[1] << 8);
}

Integer TdwgBitCursor::ReadRawLong() {
  Byte B[4];
  ReadRawBytes(B, 4);
  return static_cast<Integer>(static_cast<Cardinal>(B[0]) | static_cast<Cardinal>(B[1]) << 8 |
                              static_cast<Cardinal>(B[2]) << 16 | static_cast<Cardinal>(B[3]) << 24);
}

Double TdwgBitCursor::ReadRawDouble() {
  Byte B[8];
  ReadRawBytes(B, 8);
  UInt64 Bits = 0;
  for (int K = 7; K >= 0; --K) Bits = Bits << 8 | B[K];
  Double V;
  std::memcpy(&V, &Bits, sizeof V);
  // Counted before the filter, which would turn the value into an ordinary 0. A finite value past
  // 1e101 also becomes 0 but is not counted.
  if (!std::isfinite(V)) ++FNonFinite;
  return DwgFilterDouble(V);
}

SmallInt TdwgBitCursor::ReadBitShort() {
  switch (ReadBits2()) {
    case 0: return ReadRawShort();
    // The single byte is not sign-extended: 0xFF gives 255, so a negative value needs the full
    // short of code 0.
    case 1: return ReadRawChar();
    case 2: return 0;
    default: return 256;
  }
}

// Differs from ReadBitShort only in code 0: a stored length of 40000 stays 40000 here, where the
// signed read gives -25536.
Word TdwgBitCursor::ReadBitShortUnsigned() {
  switch (ReadBits2()) {
    case 0: return ReadRawWord();
    case 1: return ReadRawChar();
    case 2: return 0;
    default: return 256;
  }
}

Integer TdwgBitCursor::ReadBitLong() {
  switch (ReadBits2()) {
    case 0: return ReadRawLong();
    case 1: return ReadRawChar();
    // Codes 2 and 3 both give 0 and take no further bits.
    default: return 0;
  }
}

Double TdwgBitCursor::ReadBitDouble() {
  switch (ReadBits2()) {
    case 0: return ReadRawDouble();
    case 1: return 1.0;
    default: return 0.0;
  }
}

TCADPoint3D TdwgBitCursor::Read2RawDoubles() {
  // Taken afresh for each point, so a non-finite width or extent read earlier does not mark this
  // point.
  const UInt64 Before = FNonFinite;
  const Double X = ReadRawDouble();
  const Double Y = ReadRawDouble();
  CountCoordinates(Before);
  return {X, Y, 0.0};
}

TCADPoint3D TdwgBitCursor::Read3RawDoubles() {
  const UInt64 Before = FNonFinite;
  const Double X = ReadRawDouble();
  const Double Y = ReadRawDouble();
  const Double Z = ReadRawDouble();
  CountCoordinates(Before);
  return {X, Y, Z};
}

TCADPoint3D TdwgBitCursor::Read2BitDoubles() {
  // Pairs of widths, extents, pattern offsets: no position.
  const Double X = ReadBitDouble();
  const Double Y = ReadBitDouble();
  return {X, Y, 0.0};
}

TCADPoint3D TdwgBitCursor::Read3BitDoubles() {
  const UInt64 Before = FNonFinite;
  const Double X = ReadBitDouble();
  const Double Y = ReadBitDouble();
  const Double Z = ReadBitDouble();
  CountCoordinates(Before);
  return {X, Y, Z};
}

Double TdwgBitCursor::ReadRawCoordinate() {
  const UInt64 Before = FNonFinite;
  const Double V = ReadRawDouble();
  CountCoordinates(Before);
  return V;
}

Double TdwgBitCursor::ReadDefaultCoordinate(Double Default) {
  const UInt64 Before = FNonFinite;
  const Double V = ReadDefaultDouble(Default);
  CountCoordinates(Before);
  return V;
}

Double TdwgBitCursor::ReadBitCoordinate() {
  const UInt64 Before = FNonFinite;
  const Double V = ReadBitDouble();
  CountCoordinates(Before);
  return V;
}

// Patches the bytes of Default with those stored. Code 1 replaces the low four; code 2 replaces
// bytes 4 and 5, then the low four, keeping the sign, exponent and top mantissa bits. With a
// default of 1.0, code 2 and the bytes 00 80 00 00 00 00 give 1.03125.
Double TdwgBitCursor::ReadDefaultDouble(Double Default) {
  Byte Image[8];
  std::memcpy(Image, &Default, 8);  // little-endian machine image
  switch (ReadBits2()) {
    case 0: break;
    case 1: ReadRawBytes(Image, 4); break;
    case 2:
      ReadRawBytes(Image + 4, 2);
      ReadRawBytes(Image, 4);
      break;
    // ReadRawDouble counts and filters by itself, so returning here keeps a non-finite value from
    // being counted twice.
    default: return ReadRawDouble();
  }
  Double V;
  std::memcpy(&V, Image, 8);
  if (!std::isfinite(V)) ++FNonFinite;
  return DwgFilterDouble(V);
}

Double TdwgBitCursor::ReadThickness(Byte Version) {
  // The version is tested first so that older files, which have no flag bit here, do not lose a
  // bit of the double.
  if (Version >= DwgR2000 && ReadBit()) return 0.0;
  return ReadBitDouble();
}

TCADPoint3D TdwgBitCursor::ReadExtrusion(Byte Version) {
  if (Version >= DwgR2000 && ReadBit()) return {0.0, 0.0, 1.0};
  return Read3BitDoubles();
}

std::string TdwgBitCursor::ReadText() {
  const Word N = ReadBitShortUnsigned();
  if (N == 0) return {};
  // Checked before the string is allocated, so a damaged length raises instead of reserving room.
  Need(static_cast<UInt64>(N) * 8);
  std::string S(N, '\0');
  ReadRawBytes(S.data(), N);
  if (S.back() == '\0') S.pop_back();
  return S;
}

std::u16string TdwgBitCursor::ReadUnicodeText() {
  const Word N = ReadBitShortUnsigned();
  if (N == 0) return {};
  Need(static_cast<UInt64>(N) * 16);
  std::u16string S(N, u'\0');
  for (size_t K = 0; K < N; ++K) S[K] = static_cast<char16_t>(ReadRawWord());
  while (!S.empty() && S.back() == u'\0') S.pop_back();
  return S;
}

std::u16string TdwgBitCursor::ReadUnicodeTextBounded(UInt64 N) {
  if (!HasMoreBits(N)) return {};
  const Word Count = ReadBitShortUnsigned();
  // When this second test fails the length has already been consumed, and the cursor stays just
  // after it.
  if (Count == 0 || !HasMoreBits(N)) return {};
  Need(static_cast<UInt64>(Count) * 16);
  std::u16string S(Count, u'\0');
  for (size_t K = 0; K < Count; ++K) S[K] = static_cast<char16_t>(ReadRawWord());
  while (!S.empty() && S.back() == u'\0') S.pop_back();
  return S;
}

// Codes 6, 8, 10 and 12 are relative to Reference, the others absolute. The bytes A1 05 against
// Reference 0x20 mean code 10 with one value byte, giving 0x25.
TdwgHandleRef TdwgBitCursor::ReadHandleRef(Cardinal Reference) {
  const Byte First = ReadRawChar();
  TdwgHandleRef R;
  R.Code = static_cast<Byte>(First >> 4);
  const Byte Counter = static_cast<Byte>(First & 0x0F);
  Need(static_cast<UInt64>(Counter) * 8);
  Cardinal Value = 0;
  // The value bytes are consumed whatever the code, even for 6 and 8 that ignore them. The counter
  // can reach 15, but only the last four bytes remain in Value.
  for (Byte K = 0; K < Counter; ++K) Value = Value << 8 | ReadRawChar();
  switch (R.Code) {
    case 6: R.Handle = Reference + 1; break;
    case 8: R.Handle = Reference - 1; break;
    case 10: R.Handle = Reference + Value; break;
    case 12: R.Handle = Reference - Value; break;
    default: R.Handle = Value; break;
  }
  return R;
}

// --- Modular integers --------------------------------------------------------------------

Cardinal ReadUnsignedModularChar(TByteReader& R) {
  Cardinal Value = 0;
  unsigned Shift = 0;
  for (;;) {
    const Byte B = R.U8();
    // Shifting a 32-bit value by 32 or more is undefined, so later groups are dropped while their
    // bytes are still consumed. The bytes 82 01 give 2 + (1 << 7) = 130.
    if (Shift <= 31) Value |= static_cast<Cardinal>(B & 0x7F) << Shift;
    Shift += 7;
    if (!(B & 0x80)) return Value;
  }
}

Integer ReadSignedModularChar(TByteReader& R) {
  Cardinal Value = 0;
  unsigned Shift = 0;
  for (;;) {
    const Byte B = R.U8();
    if (B & 0x80) {
      if (Shift <= 31) Value |= static_cast<Cardinal>(B & 0x7F) << Shift;
      Shift += 7;
      continue;
    }
    if (Shift <= 31) Value |= static_cast<Cardinal>(B & 0x3F) << Shift;
    // Clearing the top bit keeps the negation below within range. The bytes 85 41 give 5 + (1 <<
    // 7) = 133 with the sign bit set, so -133.
    const Integer Signed = static_cast<Integer>(Value & 0x7FFFFFFF);
    return (B & 0x40) ? -Signed : Signed;
  }
}

Cardinal ReadModularShort(TByteReader& R) {
  Cardinal Value = 0;
  unsigned Shift = 0;
  for (;;) {
    const Word W = R.U16();
    // The words 0x8001 and 0x0002 give 1 + (2 << 15) = 65537.
    if (Shift <= 31) Value |= static_cast<Cardinal>(W & 0x7FFF) << Shift;
    Shift += 15;
    if (!(W & 0x8000)) return Value;
  }
}

// --- AC1021 object streams ------------------------------------------------------------------

TdwgObjectStreams LocateObjectStreams(TdwgBitCursor& Cursor, UInt64 DataStart) {
  const UInt64 M = Cursor.Position();
  const UInt64 D = static_cast<Cardinal>(Cursor.ReadRawLong());
  const UInt64 Split = DataStart + D;
  const auto Damaged = [&](const char* Why) {
    Cursor.Fail(Format("object streams at offset 0x%x: %s", {static_cast<Int64>(Cursor.FileOffsetOf(M)), Why}));
  };
  if (Split < M + 32 || Split > Cursor.End()) Damaged("the handle stream lies outside the object");
  TdwgObjectStreams S;
  S.HandleStart = Split;
  // A copy does the backward reads, so the caller's cursor stays just after the size field.
  TdwgBitCursor Probe = Cursor;
  Probe.SetPosition(Split - 1);
  // The last bit before the handle stream tells whether there is a string stream; when clear,
  // StringStart is the position of that bit.
  if (!Probe.ReadBit()) {
    S.StringStart = Split - 1;
    return S;
  }
  if (Split < M + 32 + 17) Damaged("the string stream size lies before the data");
  Probe.SetPosition(Split - 17);
  const Word First = Probe.ReadRawWord();
  // The size is stored backwards from the flag bit: 16 bits before it, then 16 more if the top bit
  // is set. With Split at 1000 and a size of 200, Base is 983 and the strings start at bit 783.
  UInt64 Size = First & 0x7FFF;
  UInt64 Base = Split - 17;
  if (First & 0x8000) {
    if (Split < M + 32 + 33) Damaged("the string stream size lies before the data");
    Probe.SetPosition(Split - 33);
    const Word Second = Probe.ReadRawWord();
    Size |= static_cast<UInt64>(Second) << 15;
    Base = Split - 33;
  }
  // Size > Base is tested first, since Base - Size would wrap and pass the second test.
  if (Size > Base || Base - Size < M + 32) Damaged("the string stream starts before the data");
  S.StringStart = Base - Size;
  return S;
}

// --- Unicode texts ----------------------------------------------------------------------------

std::string DwgUnicodeToDrawingText(const std::u16string& Text, const TcdDXFConverter* Converter) {
  std::string Utf8;
  Utf8.reserve(Text.size());
  for (size_t K = 0; K < Text.size(); ++K) {
    const char16_t U = Text[K];
    if (U >= 0xD800 && U <= 0xDBFF && K + 1 < Text.size() && Text[K + 1] >= 0xDC00 && Text[K + 1] <= 0xDFFF) {
      // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra ++K
      // skips the second half.
      AppendUtf8(Utf8, 0x10000 + ((static_cast<char32_t>(U) - 0xD800) << 10) + (Text[K + 1] - 0xDC00));
      ++K;
    } else if (U >= 0xD800 && U <= 0xDFFF) {
      Utf8 += Format("\\U+%.4x", {static_cast<Integer>(U)});  // a lone half stays as its escape
    } else {
      AppendUtf8(Utf8, U);
    }
  }
  return Converter ? Converter->Utf8ToDrawingText(Utf8) : Utf8;
}

#pragma once
// The bit stream of binary drawings (AC1012 and later): header variables,
// classes and objects are fields of 1 to 64 bits packed without alignment,
// most significant bit first; multi-byte raw fields are little-endian, the
// value bytes of a handle big-endian.
//
// TdwgBitCursor reads them from a window of the in-memory file (one object
// or one section): a read that would cross the window's end raises
// EReadError naming the file offset, so that a damaged object can never
// read the zero bits after it as more fields (a loop "until code 5" would
// not end). Counts are bounded by the bits left before a loop or an
// allocation (BoundCount).
#include "platform/classes/ByteReader.h"
#include "platform/rtl/Types.h"

#include <string>

class TcdDXFConverter;

// The version index of a file: 4 AC1012/AC1013, 5 AC1014, 6 AC1015, 7 AC1018,
// 8 AC1021 (0, 1, 3 are the release-12 family).
inline constexpr Byte DwgR13 = 4;
inline constexpr Byte DwgR14 = 5;
inline constexpr Byte DwgR2000 = 6;
inline constexpr Byte DwgR2004 = 7;
inline constexpr Byte DwgR2007 = 8;

struct TCADPoint3D;

// A handle reference: the reference code (high nibble of its first byte) and
// the handle it gives.
struct TdwgHandleRef {
  Byte Code = 0;
  Cardinal Handle = 0;
};

// The least bits one item of a list can take, for BoundCount.
inline constexpr UInt64 DwgLeastBitsHandle = 8;
inline constexpr UInt64 DwgLeastBitsBitDouble = 2;
inline constexpr UInt64 DwgLeastBits3BitDoubles = 6;
inline constexpr UInt64 DwgLeastBits2RawDoubles = 128;

// The doubles a drawing may hold: infinities, NaN and magnitudes past 1e101
// (garbage in a coordinate) read as 0.
Double DwgFilterDouble(Double Value);

class TdwgBitCursor {
public:
  TdwgBitCursor() = default;
  // Over the bytes of Window (a part of the file starting at file offset
  // FileOffset), from bit StartBit to bit EndBit of the window.
  TdwgBitCursor(const TByteReader& Window, size_t FileOffset, UInt64 StartBit, UInt64 EndBit);
  // Over the whole window.
  TdwgBitCursor(const TByteReader& Window, size_t FileOffset);

  // Positions are bits from the window's first byte.
  UInt64 Position() const { return FPos; }
  void SetPosition(UInt64 Pos) { FPos = Pos; }
  UInt64 End() const { return FEnd; }
  // Narrows the end (never widens it past the window).
  void SetEnd(UInt64 End);
  UInt64 BitsLeft() const { return FPos < FEnd ? FEnd - FPos : 0; }
  // More than N bits lie between the position and the end.
  bool HasMoreBits(UInt64 N) const { return FPos < FEnd && FEnd - FPos > N; }
  void Advance(UInt64 N);
  void Retreat(UInt64 N);
  // The file offset of a bit position, and the window's bytes.
  size_t FileOffsetOf(UInt64 Pos) const { return FFileOffset + static_cast<size_t>(Pos / 8); }
  size_t FileOffset() const { return FFileOffset; }
  const TByteReader& Window() const { return FWindow; }

  // Raises EReadError at the position unless Bits more bits are there.
  void Need(UInt64 Bits) const;
  // Count items of at least LeastBits each must fit in the bits left;
  // answers Count. Raises naming the count and the offset otherwise.
  UInt64 BoundCount(Int64 Count, UInt64 LeastBits) const;
  [[noreturn]] void Fail(const std::string& Why) const;

  // Primitive fields.
  Byte ReadBit();                   // B
  Byte ReadBits2();                 // BB
  Byte ReadRawChar();               // RC
  SmallInt ReadRawShort();          // RS, sign-extended
  Word ReadRawWord() { return static_cast<Word>(ReadRawShort()); }
  Integer ReadRawLong();            // RL
  Double ReadRawDouble();           // RD, filtered
  void ReadRawBytes(void* Out, size_t Count);
  // BS as stored: code 0 is an RS, sign-extended (face indices keep signs).
  SmallInt ReadBitShort();
  // BS as a length or count: code 0 is an RS read unsigned (0..65535).
  Word ReadBitShortUnsigned();
  Integer ReadBitLong();            // BL
  Double ReadBitDouble();           // BD
  TCADPoint3D Read2RawDoubles();    // 2RD
  TCADPoint3D Read3RawDoubles();    // 3RD
  TCADPoint3D Read2BitDoubles();    // 2BD
  TCADPoint3D Read3BitDoubles();    // 3BD
  Double ReadDefaultDouble(Double Default);  // DD
  // A coordinate read alone (RD, DD, BD): as the double, and counted for
  // NonFiniteCoordinate as the points above are.
  Double ReadRawCoordinate();
  Double ReadDefaultCoordinate(Double Default);
  Double ReadBitCoordinate();
  // Whether a point (2RD, 3RD, 3BD) or coordinate read so far held a value
  // that is no finite number (an infinity or NaN, read as 0): the entity
  // would stand where the file does not put it. 2BD pairs (widths, extents)
  // do not count.
  bool NonFiniteCoordinate() const { return FNonFiniteCoordinate; }
  Double ReadThickness(Byte Version);        // BT
  TCADPoint3D ReadExtrusion(Byte Version);   // BE
  // TV: the bytes as stored (the drawing's code page); a last zero byte is
  // dropped.
  std::string ReadText();
  // TU: UTF-16 units; trailing zero units are dropped.
  std::u16string ReadUnicodeText();
  // TU only when more than N bits are left before the end, and its units only
  // when they still are; else empty.
  std::u16string ReadUnicodeTextBounded(UInt64 N);
  // H against Reference (the handle of the object being read).
  TdwgHandleRef ReadHandleRef(Cardinal Reference);

private:
  Byte PeekByteAt(UInt64 Pos) const;

  TByteReader FWindow{nullptr, 0, std::string()};
  const Byte* FData = nullptr;
  size_t FFileOffset = 0;
  UInt64 FPos = 0;
  UInt64 FEnd = 0;
  // Doubles read that were no finite numbers.
  UInt64 FNonFinite = 0;
  bool FNonFiniteCoordinate = false;
  // Counts the coordinates read since Before (a count of FNonFinite).
  void CountCoordinates(UInt64 Before) {
    if (FNonFinite != Before) FNonFiniteCoordinate = true;
  }
};

// Byte-aligned variable-length integers of the object map and the object
// headers, read at R's position. Raise EReadError past R's end.
// MC unsigned: 7 value bits a byte, lowest group first, bit 7 = more.
Cardinal ReadUnsignedModularChar(TByteReader& R);
// MC signed: the last byte (bit 7 clear) holds 6 value bits and the sign
// (bit 6).
Integer ReadSignedModularChar(TByteReader& R);
// MS: 16-bit little-endian words of 15 value bits, bit 15 = more.
Cardinal ReadModularShort(TByteReader& R);

// AC1021 objects: their bits are main data, string stream, handle stream.
// Data start S (before the type), M the position after the type; reads the
// RL size at M (the cursor continues after it). Raises when the split does
// not lie inside the window: M + 32 <= S + D <= end and the string stream
// starting at or after M + 32.
struct TdwgObjectStreams {
  UInt64 StringStart = 0;
  UInt64 HandleStart = 0;
};
TdwgObjectStreams LocateObjectStreams(TdwgBitCursor& Cursor, UInt64 DataStart);

// UTF-16 of an AC1021 text into the drawing's code page: characters the page
// lacks are written "\U+XXXX" (the model reads them back); "\U+XXXX" in the
// text stays as it is. Without a converter (or page) the UTF-8 itself.
std::string DwgUnicodeToDrawingText(const std::u16string& Text, const TcdDXFConverter* Converter);

#pragma once
// The enhanced-metafile file layout: record types, the header, and the
// little-endian byte writer and bounded reader that the metafile writer,
// reader and player share. Multi-byte values are little-endian in the file.
#include "platform/graphics/GraphicsErrors.h"
#include "platform/classes/ByteReader.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <sys/mman.h>

namespace emf {

// The bytes of a metafile as it is written and kept: a vector of bytes that
// grows in place. A map records hundreds of megabytes; a vector would copy
// them at every doubling into memory touched for the first time (what costs
// most on a virtual machine). A block of a megabyte or more is a mapping of
// its own, which grows by moving its pages, never its contents (the heap's
// allocator would copy blocks below its own mapping threshold, which rises
// to 32 MB as a program frees large blocks). Bytes past the size are zero
// only where resize or Grow put them.
class TByteBuffer {
public:
  TByteBuffer() = default;
  TByteBuffer(const Byte* First, const Byte* Last) { assign(First, Last); }
  TByteBuffer(const TByteBuffer& Other) { assign(Other.begin(), Other.end()); }
  TByteBuffer(TByteBuffer&& Other) noexcept
      : FData(std::exchange(Other.FData, nullptr)), FSize(std::exchange(Other.FSize, 0)),
        FCapacity(std::exchange(Other.FCapacity, 0)), FMapped(std::exchange(Other.FMapped, false)) {}
  TByteBuffer& operator=(TByteBuffer Other) noexcept {
    std::swap(FData, Other.FData);
    std::swap(FSize, Other.FSize);
    std::swap(FCapacity, Other.FCapacity);
    std::swap(FMapped, Other.FMapped);
    return *this;
  }
  ~TByteBuffer() { Release(); }

  size_t size() const { return FSize; }
  bool empty() const { return FSize == 0; }
  Byte* data() { return FData; }
  const Byte* data() const { return FData; }
  Byte* begin() { return FData; }
  Byte* end() { return FData + FSize; }
  const Byte* begin() const { return FData; }
  const Byte* end() const { return FData + FSize; }
  Byte& operator[](size_t I) { return FData[I]; }
  const Byte& operator[](size_t I) const { return FData[I]; }

  void clear() { FSize = 0; }
  void reserve(size_t N) {
    if (N <= FCapacity) return;
    if (N < MapFrom) {
      void* P = std::realloc(FData, N);
      if (!P) throw std::bad_alloc();
      FData = static_cast<Byte*>(P);
      FCapacity = N;
      return;
    }
    N = (N + Page - 1) & ~(Page - 1);
    void* P = FMapped ? mremap(FData, FCapacity, N, MREMAP_MAYMOVE) : MAP_FAILED;
    if (P == MAP_FAILED) {
      // A fresh mapping, the bytes copied over (also where the system
      // would not move the old one).
      P = mmap(nullptr, N, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (P == MAP_FAILED) throw std::bad_alloc();
      if (FSize) std::memcpy(P, FData, FSize);
      Release();
      FMapped = true;
    }
    FData = static_cast<Byte*>(P);
    FCapacity = N;
    // A large block in pages of 2 MB: first touches of memory cost less. The
    // whole mapping takes the mark: marking only its aligned middle would cut
    // it into three mappings, which the system then refuses to move as one.
    if (N >= (size_t{8} << 20)) madvise(FData, N, MADV_HUGEPAGE);
  }
  // N bytes past the size, not set.
  Byte* Extend(size_t N) {
    if (N > FCapacity - FSize) reserve(std::max(FSize + N, FCapacity < 4096 ? size_t{4096} : FCapacity * 2));
    Byte* At = FData + FSize;
    FSize += N;
    return At;
  }
  void resize(size_t N, Byte Value = 0) {
    if (N > FSize) std::memset(Extend(N - FSize), Value, N - FSize);
    else FSize = N;
  }
  void push_back(Byte B) { *Extend(1) = B; }
  void append(const Byte* First, const Byte* Last) {
    const size_t N = static_cast<size_t>(Last - First);
    if (N) std::memcpy(Extend(N), First, N);
  }
  void assign(const Byte* First, const Byte* Last) {
    clear();
    append(First, Last);
  }
  // Gives the unused end of a grown block back.
  void shrink_to_fit() {
    if (FCapacity == FSize || FSize == 0) return;
    if (FMapped) {
      const size_t N = (FSize + Page - 1) & ~(Page - 1);
      if (N < FCapacity && mremap(FData, FCapacity, N, 0) != MAP_FAILED) FCapacity = N;
      return;
    }
    if (void* P = std::realloc(FData, FSize)) {
      FData = static_cast<Byte*>(P);
      FCapacity = FSize;
    }
  }

private:
  static constexpr size_t MapFrom = size_t{1} << 20, Page = 4096;
  void Release() {
    if (FMapped) munmap(FData, FCapacity);
    else std::free(FData);
  }
  Byte* FData = nullptr;
  size_t FSize = 0, FCapacity = 0;
  bool FMapped = false;
};

enum : Cardinal {
  EMR_HEADER = 1, EMR_POLYBEZIER = 2, EMR_POLYGON = 3, EMR_POLYLINE = 4, EMR_POLYBEZIERTO = 5,
  EMR_POLYLINETO = 6, EMR_POLYPOLYLINE = 7, EMR_POLYPOLYGON = 8, EMR_SETWINDOWEXTEX = 9,
  EMR_SETWINDOWORGEX = 10, EMR_SETVIEWPORTEXTEX = 11, EMR_SETVIEWPORTORGEX = 12,
  EMR_SETBRUSHORGEX = 13, EMR_EOF = 14, EMR_SETPIXELV = 15, EMR_SETMAPPERFLAGS = 16,
  EMR_SETMAPMODE = 17, EMR_SETBKMODE = 18, EMR_SETPOLYFILLMODE = 19, EMR_SETROP2 = 20,
  EMR_SETSTRETCHBLTMODE = 21, EMR_SETTEXTALIGN = 22, EMR_SETCOLORADJUSTMENT = 23,
  EMR_SETTEXTCOLOR = 24, EMR_SETBKCOLOR = 25, EMR_OFFSETCLIPRGN = 26, EMR_MOVETOEX = 27,
  EMR_SETMETARGN = 28, EMR_EXCLUDECLIPRECT = 29, EMR_INTERSECTCLIPRECT = 30,
  EMR_SCALEVIEWPORTEXTEX = 31, EMR_SCALEWINDOWEXTEX = 32, EMR_SAVEDC = 33, EMR_RESTOREDC = 34,
  EMR_SETWORLDTRANSFORM = 35, EMR_MODIFYWORLDTRANSFORM = 36, EMR_SELECTOBJECT = 37,
  EMR_CREATEPEN = 38, EMR_CREATEBRUSHINDIRECT = 39, EMR_DELETEOBJECT = 40, EMR_ANGLEARC = 41,
  EMR_ELLIPSE = 42, EMR_RECTANGLE = 43, EMR_ROUNDRECT = 44, EMR_ARC = 45, EMR_CHORD = 46,
  EMR_PIE = 47, EMR_SELECTPALETTE = 48, EMR_CREATEPALETTE = 49, EMR_SETPALETTEENTRIES = 50,
  EMR_RESIZEPALETTE = 51, EMR_REALIZEPALETTE = 52, EMR_EXTFLOODFILL = 53, EMR_LINETO = 54,
  EMR_ARCTO = 55, EMR_POLYDRAW = 56, EMR_SETARCDIRECTION = 57, EMR_SETMITERLIMIT = 58,
  EMR_BEGINPATH = 59, EMR_ENDPATH = 60, EMR_CLOSEFIGURE = 61, EMR_FILLPATH = 62,
  EMR_STROKEANDFILLPATH = 63, EMR_STROKEPATH = 64, EMR_FLATTENPATH = 65, EMR_WIDENPATH = 66,
  EMR_SELECTCLIPPATH = 67, EMR_ABORTPATH = 68, EMR_GDICOMMENT = 70, EMR_FILLRGN = 71,
  EMR_FRAMERGN = 72, EMR_INVERTRGN = 73, EMR_PAINTRGN = 74, EMR_EXTSELECTCLIPRGN = 75,
  EMR_BITBLT = 76, EMR_STRETCHBLT = 77, EMR_MASKBLT = 78, EMR_PLGBLT = 79,
  EMR_SETDIBITSTODEVICE = 80, EMR_STRETCHDIBITS = 81, EMR_EXTCREATEFONTINDIRECTW = 82,
  EMR_EXTTEXTOUTA = 83, EMR_EXTTEXTOUTW = 84, EMR_POLYBEZIER16 = 85, EMR_POLYGON16 = 86,
  EMR_POLYLINE16 = 87, EMR_POLYBEZIERTO16 = 88, EMR_POLYLINETO16 = 89, EMR_POLYPOLYLINE16 = 90,
  EMR_POLYPOLYGON16 = 91, EMR_POLYDRAW16 = 92, EMR_CREATEMONOBRUSH = 93,
  EMR_CREATEDIBPATTERNBRUSHPT = 94, EMR_EXTCREATEPEN = 95, EMR_POLYTEXTOUTA = 96,
  EMR_POLYTEXTOUTW = 97, EMR_SETICMMODE = 98, EMR_ALPHABLEND = 114, EMR_SETLAYOUT = 115,
  EMR_TRANSPARENTBLT = 116, EMR_GRADIENTFILL = 118, EMR_SMALLTEXTOUT = 108
};

constexpr Cardinal ENHMETA_SIGNATURE = 0x464D4520;  // " EMF"
constexpr Cardinal ENHMETA_VERSION = 0x10000;
constexpr Cardinal ENHMETA_STOCK_OBJECT = 0x80000000;
// The header we write: the base record plus the pixel-format and
// micrometre extensions.
constexpr Cardinal HeaderSize = 108;
constexpr Cardinal MinHeaderSize = 88;
// The largest file image the reader takes.
constexpr size_t MaxMetafileBytes = 0x7FFFFFFF;

// --- Writing ----------------------------------------------------------------

class TByteWriter {
public:
  TByteBuffer Data;
  size_t Size() const { return Data.size(); }
  void U8(Byte V) { Data.push_back(V); }
  void U16(Word V) {
    Put16(Data.Extend(2), V);
  }
  // One insertion a value, not one a byte: a map of millions of polygons is
  // recorded number by number.
  void U32(Cardinal V) {
    Put32(Data.Extend(4), V);
  }
  void I16(SmallInt V) { U16(static_cast<Word>(V)); }
  void I32(Integer V) { U32(static_cast<Cardinal>(V)); }
  void F32(Single V) {
    Cardinal U;
    std::memcpy(&U, &V, 4);
    U32(U);
  }
  void Bytes(const void* P, size_t N) {
    const Byte* B = static_cast<const Byte*>(P);
    Data.append(B, B + N);
  }
  void Pad4() {
    while (Data.size() % 4) Data.push_back(0);
  }
  // N more bytes, not set, for the caller to fill every one of them.
  Byte* Room(size_t N) { return Data.Extend(N); }
  // N more bytes (zero) for the caller to fill, and where they start.
  Byte* Grow(size_t N) {
    Byte* At = Data.Extend(N);
    std::memset(At, 0, N);
    return At;
  }
  // Little-endian values into bytes made with Grow.
  static Byte* Put16(Byte* Out, Word V) {
    Out[0] = static_cast<Byte>(V);
    Out[1] = static_cast<Byte>(V >> 8);
    return Out + 2;
  }
  static Byte* Put32(Byte* Out, Cardinal V) {
    for (int I = 0; I < 4; ++I) Out[I] = static_cast<Byte>(V >> (8 * I));
    return Out + 4;
  }
  void PutU32At(size_t Offset, Cardinal V) {
    for (int I = 0; I < 4; ++I) Data[Offset + I] = static_cast<Byte>(V >> (8 * I));
  }
};

// --- Reading ----------------------------------------------------------------

// Reads one record's bytes; every read is checked against the record's end
// and fails with the record's file offset and type in the message.
class TRecordReader : public TByteReader {
public:
  TRecordReader(const Byte* Data, Cardinal Size, size_t FileOffset, Cardinal Type)
      : TByteReader(Data, Size, std::string(), RaiseInvalidGraphic), FFileOffset(FileOffset), FType(Type) {
    SetWhole("record");
  }
  TRect Rect() {
    TRect R;
    R.Left = I32();
    R.Top = I32();
    R.Right = I32();
    R.Bottom = I32();
    return R;
  }
  TPoint Point() {
    TPoint P;
    P.X = I32();
    P.Y = I32();
    return P;
  }

protected:
  // Made only when a read fails: a metafile is read record by record.
  std::string Context() const override {
    return "Invalid metafile: record " + std::to_string(FType) + " at offset " + std::to_string(FFileOffset);
  }

private:
  size_t FFileOffset;
  Cardinal FType;
};

}  // namespace emf

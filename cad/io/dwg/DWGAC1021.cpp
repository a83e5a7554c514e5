// AC1021 drawings: a file header, a page map and a section map in system
// pages, the sections in data pages; every page is a run of Reed-Solomon
// code words interleaved byte by byte (the parity is dropped unchecked) and
// compressed with the second method. The file is rebuilt into the AC1015
// layout.
#include "cad/io/dwg/DWGPages.h"
#include "cad/io/dwg/DWGReader.h"
#include "cad/model/database/DXFConverter.h"
#include "platform/rtl/Format.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

// --- Reed-Solomon code words ---------------------------------------------------------------

TcdRSCoder::TcdRSCoder(Integer SymbolBits, Integer Correction) {
  // Each code word has 255 bytes, two of them parity per correctable error: a correction of 8
  // leaves 239 data bytes, one of 2 leaves 251. The bounds keep the data count between 239 and
  // 255.
  if (SymbolBits != 8 || Correction < 0 || Correction > 8) throw EdwgError("Block size error");
  FDataBytes = 255 - 2 * Correction;
}

size_t DeinterleaveRSBlocks(Byte* Destination, const Byte* Source, size_t DestinationLength,
                            const TcdRSCoder& Coder, size_t Blocks, size_t SourceLength) {
  const size_t Data = static_cast<size_t>(Coder.DataBytes());
  size_t Written = 0;
  for (size_t J = 0; J < Blocks && Written < DestinationLength; ++J) {
    // The code word's last byte must lie in the source (checked by
    // division: J + 254 B cannot wrap).
    if (J >= SourceLength || (SourceLength - 1 - J) / Blocks < 254) break;
    // The last word may be needed in part.
    const size_t N = std::min(Data, DestinationLength - Written);
    const Byte* From = Source + J;
    for (size_t I = 0; I < N; ++I) Destination[Written + I] = From[I * Blocks];
    Written += N;
  }
  return Written;
}

// --- Decompression ---------------------------------------------------------------------------

namespace {

// Destination byte i of a literal run shorter than 32 takes source byte
// Order[L][i].
const Byte LiteralOrder[32][31] = {
    {},
    {0},
    {1, 0},
    {2, 1, 0},
    {0, 1, 2, 3},
    {4, 0, 1, 2, 3},
    {5, 1, 2, 3, 4, 0},
    {6, 5, 1, 2, 3, 4, 0},
    {0, 1, 2, 3, 4, 5, 6, 7},
    {8, 0, 1, 2, 3, 4, 5, 6, 7},
    {9, 1, 2, 3, 4, 5, 6, 7, 8, 0},
    {10, 9, 1, 2, 3, 4, 5, 6, 7, 8, 0},
    {8, 9, 10, 11, 0, 1, 2, 3, 4, 5, 6, 7},
    {12, 8, 9, 10, 11, 0, 1, 2, 3, 4, 5, 6, 7},
    {13, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6, 7, 8, 0},
    {14, 13, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6, 7, 8, 0},
    {8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {9, 10, 11, 12, 13, 14, 15, 16, 8, 0, 1, 2, 3, 4, 5, 6, 7},
    {17, 9, 10, 11, 12, 13, 14, 15, 16, 1, 2, 3, 4, 5, 6, 7, 8, 0},
    {18, 17, 16, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {16, 17, 18, 19, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {20, 16, 17, 18, 19, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {21, 20, 16, 17, 18, 19, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {22, 21, 20, 16, 17, 18, 19, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {16, 17, 18, 19, 20, 21, 22, 23, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {17, 18, 19, 20, 21, 22, 23, 24, 16, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {25, 17, 18, 19, 20, 21, 22, 23, 24, 16, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {26, 25, 17, 18, 19, 20, 21, 22, 23, 24, 16, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {24, 25, 26, 27, 16, 17, 18, 19, 20, 21, 22, 23, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {28, 24, 25, 26, 27, 16, 17, 18, 19, 20, 21, 22, 23, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {29, 28, 24, 25, 26, 27, 16, 17, 18, 19, 20, 21, 22, 23, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {30, 26, 27, 28, 29, 18, 19, 20, 21, 22, 23, 24, 25, 10, 11, 12, 13, 14, 15, 16, 17, 2, 3, 4, 5, 6, 7, 8, 9, 1,
     0},
};

}  // namespace

// The opcode and length bytes after the first one are read through here, so a stream that breaks
// off inside an instruction throws instead of reading past its end.
Byte TcdDwg2007Decompressor::Next() {
  if (FSource >= FSourceEnd) throw EdwgError(DwgPageLengthPastSource);
  return *FSource++;
}

// Turns the opcode in FOp into a run length: 4 gives 12. Opcode 15 gives 0x17 = 23 and takes more
// bytes: 0x20 makes it 55, while FF 10 00 makes it 23 + 255 + 16 = 294. Words of 0xFFFF are added
// up until a smaller one ends the length.
size_t TcdDwg2007Decompressor::ReadLiteralLength() {
  UInt64 L = static_cast<UInt64>(FOp) + 8;
  if (L == 0x17) {
    const Byte B = Next();
    L += B;
    if (B == 0xFF) {
      for (;;) {
        // The low byte is read in a statement of its own, because two calls of Next in one
        // expression would have no fixed order.
        const UInt64 W = Next();
        const UInt64 Word = W | static_cast<UInt64>(Next()) << 8;
        L += Word;
        if (Word != 0xFFFF) break;
      }
    }
  }
  return static_cast<size_t>(L);
}

// Decodes the match whose opcode is in FOp. The last byte read replaces FOp: its upper bits extend
// the length or the offset, and its low three bits tell Decompress how many literals follow. The
// values are not checked here, so the caller has to test both before copying.
void TcdDwg2007Decompressor::ReadInstruction(size_t& Length, size_t& Offset) {
  const Integer Op = FOp;
  switch (Op >> 4) {
    case 0: {
      // Opcode 02 with bytes 10 8B gives length 2 + 19 + 16 = 37 and offset 0x10 + 0x100 + 1 =
      // 0x111; the low bits of 8B announce 3 literals. Offsets reach 0x1000.
      Length = static_cast<size_t>(Op & 0xF) + 0x13;
      Offset = Next();
      FOp = Next();
      Length += static_cast<size_t>((FOp >> 3) & 0x10);
      Offset += (static_cast<size_t>(FOp & 0x78) << 5) + 1;
      break;
    }
    case 1: {
      // Lengths of 3 to 18, with offsets of 1 to 0x2000.
      Length = static_cast<size_t>(Op & 0xF) + 3;
      Offset = Next();
      FOp = Next();
      Offset += (static_cast<size_t>(FOp & 0xF8) << 5) + 1;
      break;
    }
    case 2: {
      Offset = Next();
      Offset |= static_cast<size_t>(Next()) << 8;
      Length = static_cast<size_t>(Op & 7);
      // Bit 3 of the opcode selects the length form. The short one gives at most 255 and takes the
      // offset as stored, so 0 is possible and has to be refused by the caller.
      if ((Op & 8) == 0) {
        FOp = Next();
        Length += static_cast<size_t>(FOp & 0xF8);
      } else {
        Offset += 1;
        // The long form starts at 0x100: opcode 2A with 04 and then 08 after the offset gives 2 +
        // 32 + 2048 + 256 = 2338.
        Length += static_cast<size_t>(Next()) << 3;
        FOp = Next();
        Length += (static_cast<size_t>(FOp & 0xF8) << 8) + 0x100;
      }
      break;
    }
    default: {
      // The shortest form, two bytes in all: 54 12 gives length 5, offset 4 + 32 + 1 = 37 and 2
      // literals to follow.
      Length = static_cast<size_t>(Op >> 4);
      Offset = static_cast<size_t>(Op & 0xF);
      FOp = Next();
      Offset += (static_cast<size_t>(FOp & 0xF8) << 1) + 1;
      break;
    }
  }
}

// Literals are stored in a shuffled order. Whole blocks of 32 bytes have their four groups of 8
// reversed, and the rest goes through the order table, where a run of 3 stored as "abc" comes out
// as "cba". Nothing is checked here: the caller makes sure that source and destination both hold
// Length bytes.
void TcdDwg2007Decompressor::CopyLiteral(size_t Length) {
  const Byte* S = FSource;
  Byte* D = FDest;
  while (Length >= 32) {
    std::memcpy(D, S + 24, 8);
    std::memcpy(D + 8, S + 16, 8);
    std::memcpy(D + 16, S + 8, 8);
    std::memcpy(D + 24, S, 8);
    S += 32;
    D += 32;
    Length -= 32;
  }
  const Byte* Order = LiteralOrder[Length];
  for (size_t I = 0; I < Length; ++I) D[I] = S[Order[I]];
  FSource = S + Length;
  FDest = D + Length;
}

// Relies on the caller for 1 <= Offset <= the bytes written so far, and for the room left.
void TcdDwg2007Decompressor::CopyMatch(size_t Offset, size_t Length) {
  const Byte* From = FDest - Offset;
  if (Length >= Offset) {
    // The source may run into bytes written by this same loop, so they are copied singly and in
    // order: offset 1 repeats the last byte Length times.
    for (size_t K = 0; K < Length; ++K) FDest[K] = From[K];
  } else if (Length) {
    std::memcpy(FDest, From, Length);
  }
  FDest += Length;
}

// Alternates literal runs with chains of matches and returns the bytes written. FOp carries the
// current opcode between the helpers, and Pending a literal count taken from the last match.
// Source bytes that run out, or a match reaching before the output, throw; a run or match too long
// for the output ends the work with a short count. The pointers are all set anew, so an object can
// be used again.
size_t TcdDwg2007Decompressor::Decompress(const Byte* Source, size_t SourceLength, size_t DestinationLength,
                                          Byte* Destination) {
  FSource = Source;
  FSourceEnd = Source + SourceLength;
  FDestStart = FDest = Destination;
  FDestEnd = Destination + DestinationLength;
  // Has to come before the first opcode is read, since an empty source has none.
  if (SourceLength == 0) return 0;
  size_t Pending = 0;
  FOp = *FSource;
  if ((FOp & 0xF0) == 0x20) {
    // A run shorter than 8 at the start: its length in the third byte.
    if (SourceLength < 3) throw EdwgError(DwgPageLengthPastSource);
    FSource += 3;
    Pending = FSource[-1] & 7;
  } else {
    ++FSource;
  }
  while (FSource < FSourceEnd) {
    const size_t L = Pending ? Pending : ReadLiteralLength();
    Pending = 0;
    // The two shortages differ: a source without the literals is damaged and throws, while a full
    // destination just stops the loop.
    if (L > static_cast<size_t>(FSourceEnd - FSource)) throw EdwgError(DwgPageLiteralPastSource);
    if (L > static_cast<size_t>(FDestEnd - FDest)) break;
    CopyLiteral(L);
    // A stream may end with a literal run, with no match after it.
    if (FSource >= FSourceEnd) break;
    FOp = Next();
    bool Full = false;
    for (;;) {
      size_t Length = 0, Offset = 0;
      ReadInstruction(Length, Offset);
      if (Offset == 0 || Offset > static_cast<size_t>(FDest - FDestStart)) throw EdwgError(DwgPageBackDistance);
      // A match that does not fit is not cut but dropped whole, and Full carries the stop out to
      // the outer loop.
      if (Length > static_cast<size_t>(FDestEnd - FDest)) {
        Full = true;
        break;
      }
      CopyMatch(Offset, Length);
      // One to seven literals follow directly, without a length opcode; zero means that another
      // opcode comes next.
      Pending = static_cast<size_t>(FOp & 7);
      if (Pending != 0 || FSource >= FSourceEnd) break;
      FOp = Next();
      // After a match without literals, a high nibble of 0 means a literal length. FOp keeps it
      // for ReadLiteralLength at the top of the outer loop.
      if ((FOp >> 4) == 0) break;  // a literal-length opcode
      // Since nibble 0 is taken here, the match form of case 0 is written with nibble 15: F2
      // becomes 02. Right after a literal run, 02 itself is that match.
      if ((FOp >> 4) == 15) FOp &= 0xF;
    }
    if (Full) break;
  }
  return static_cast<size_t>(FDest - FDestStart);
}

// --- AC1021 conversion ---------------------------------------------------------------------

namespace {

UInt64 Get64(const Byte* P) {
  UInt64 V = 0;
  // Goes from the highest byte down, so the value is read as little-endian whatever the host's
  // order.
  for (int K = 7; K >= 0; --K) V = V << 8 | P[K];
  return V;
}

Cardinal Get32(const Byte* P) {
  return static_cast<Cardinal>(P[0]) | static_cast<Cardinal>(P[1]) << 8 | static_cast<Cardinal>(P[2]) << 16 |
         static_cast<Cardinal>(P[3]) << 24;
}

[[noreturn]] void Damaged(const std::string& Why) { throw EdwgError("Damaged AC1021 file: " + Why); }

// Makes names fit for messages; anything outside printable ASCII becomes a question mark, so the
// result is not meant for comparing names.
std::string DwgUtf16ToAscii(const std::u16string& S) {
  std::string Out;
  for (char16_t C : S) Out.push_back(C >= 0x20 && C < 0x7F ? static_cast<char>(C) : '?');
  return Out;
}

const char16_t* const SectionNames[DwgRebuiltRecords] = {u"AcDb:Header",      u"AcDb:Classes",
                                                         u"AcDb:Handles",     u"AcDb:AcDbObjects",
                                                         u"AcDb:SummaryInfo", u"AcDb:Template"};

// Page offsets count from here, just behind the 1024 header bytes that start at 0x80.
constexpr UInt64 PagesStart = 0x480;

// One page as the page map places it, looked up by the absolute value of its id.
struct TPageEntry {
  Int64 Id = 0;
  UInt64 Size = 0;
  UInt64 Offset = 0;  // from PagesStart
};

// Negates in unsigned arithmetic, which is defined for the most negative id too.
UInt64 AbsId(Int64 Id) { return Id < 0 ? UInt64{0} - static_cast<UInt64>(Id) : static_cast<UInt64>(Id); }

// A system page: Compressed bytes of data in code words of the t = 8 code,
// Factor times as many as they need, then decompressed.
std::vector<Byte> ReadSystemPageAC1021(UInt64 PageOffset, const Byte* File, size_t Size, const TcdRSCoder& Coder,
                                       UInt64 Factor, UInt64 Uncompressed, UInt64 Compressed, const char* What) {
  const UInt64 FileSize = Size;
  const UInt64 Rounded = (Compressed + 7) & ~UInt64{7};
  // Compressed is tested first because rounding up a value near the top of the range would wrap,
  // and the division keeps Rounded * Factor from overflowing.
  if (Compressed > FileSize || Factor == 0 || Factor > FileSize || Rounded > FileSize / Factor)
    Damaged(Format("the %s states %d bytes times %d", {What, static_cast<Int64>(Compressed), static_cast<Int64>(Factor)}));
  const UInt64 P = Rounded * Factor;
  const UInt64 Data = static_cast<UInt64>(Coder.DataBytes());
  const UInt64 Blocks = (P + Data - 1) / Data;
  // The page occupies whole blocks of 256 bytes. For 100 compressed bytes and factor 5: Rounded is
  // 104, P is 520, which takes 3 code words of 239 data bytes, and 765 bytes round up to 768.
  const UInt64 Bytes = (Blocks * 255 + 255) & ~UInt64{255};
  // The caller has made sure that the file reaches PagesStart. Testing the offset before
  // subtracting it keeps the remainder from wrapping.
  if (PageOffset > FileSize - PagesStart || Bytes > FileSize - PagesStart - PageOffset)
    Damaged(Format("the %s at offset 0x%x lies outside the file", {What, static_cast<Int64>(PagesStart + PageOffset)}));
  if (Uncompressed > FileSize * DwgMostSectionBytesPerFileByte)
    Damaged(Format("the %s states %d bytes", {What, static_cast<Int64>(Uncompressed)}));
  std::vector<Byte> Plain(static_cast<size_t>(P), 0);
  DeinterleaveRSBlocks(Plain.data(), File + PagesStart + PageOffset, Plain.size(), Coder, static_cast<size_t>(Blocks),
                       static_cast<size_t>(Bytes));
  std::vector<Byte> Out(static_cast<size_t>(Uncompressed), 0);
  try {
    TcdDwg2007Decompressor D;
    // Just the first Compressed bytes are used, although P covers Factor times as much. A short
    // result is accepted and leaves zeros at the end.
    D.Decompress(Plain.data(), static_cast<size_t>(std::min(Compressed, P)), Out.size(), Out.data());
  } catch (const EdwgError& E) {
    Damaged(Format("the %s at offset 0x%x: %s", {What, static_cast<Int64>(PagesStart + PageOffset), E.Message()}));
  }
  return Out;
}

struct TPageRecord {
  Int64 Id = 0;
  UInt64 Uncompressed = 0;
  UInt64 Compressed = 0;
};

// Size is the sum of the uncompressed page sizes, and stays 0 with no pages for a section that was
// not found.
struct TFoundSection {
  bool Present = false;
  UInt64 Encoding = 0;
  std::vector<TPageRecord> Pages;
  UInt64 Size = 0;
};

}  // namespace

// Unpacks the header for the place and size of both maps, reads the page map, uses it to reach the
// section map, then sizes the rebuilt file from the wanted sections and fills it page by page.
// Faults in the header or in reading the maps throw. Unusable data pages are noted and left as
// zeros.
std::vector<Byte> ConvertAC1021File(const Byte* File, size_t Size, TcdLoadNotes& Notes) {
  if (Size < PagesStart) Damaged(Format("the file of %d bytes ends inside its header", {static_cast<Int64>(Size)}));
  const TcdRSCoder Header8(8, 8);
  const TcdRSCoder Data2(8, 2);
  // Holds 3 code words of 239 data bytes each, 717 in all.
  Byte Head[717];
  std::memset(Head, 0, sizeof Head);
  DeinterleaveRSBlocks(Head, File + 0x80, sizeof Head, Header8, 3, 1024);
  const Cardinal C = Get32(Head + 24);
  // Record can hold no more than 272 bytes; the limit also keeps the compressed bytes, which start
  // at 32, well inside Head.
  if (C > 272) throw EdwgError("Error in DWG 2007 header");
  Byte Record[272];
  std::memset(Record, 0, sizeof Record);
  try {
    TcdDwg2007Decompressor D;
    D.Decompress(Head + 32, C, sizeof Record, Record);
  } catch (const EdwgError&) {
    throw EdwgError("Error in DWG 2007 header");
  }
  // The fields are 64-bit values at fixed places in the record. If the stream ended early, those
  // it did not reach are zero, and a zero factor is refused when its map is read.
  const UInt64 MapFactor = Get64(Record + 24), MapOffset = Get64(Record + 56), MapCompressed = Get64(Record + 80),
               MapSize = Get64(Record + 88), MaxPageId = Get64(Record + 104),
               SectionMapCompressed = Get64(Record + 176), SectionMapPage = Get64(Record + 192),
               SectionMapSize = Get64(Record + 200), SectionMapFactor = Get64(Record + 216);

  // The page map: pairs (size, id); offsets are the running sum of sizes.
  const std::vector<Byte> PageMap =
      ReadSystemPageAC1021(MapOffset, File, Size, Header8, MapFactor, MapSize, MapCompressed, "page map");
  std::unordered_map<UInt64, TPageEntry> Pages;
  Pages.reserve(PageMap.size() / 16);
  UInt64 Running = 0;
  for (size_t At = 0; At + 16 <= PageMap.size(); At += 16) {
    const UInt64 PageSize = Get64(PageMap.data() + At);
    const Int64 Id = static_cast<Int64>(Get64(PageMap.data() + At + 8));
    if (AbsId(Id) > MaxPageId) continue;
    // Running is the offset before this page's size is added. Sizes 0x400 and 0x200 put the two
    // pages at 0 and 0x400. A repeated id keeps its last entry.
    Pages[AbsId(Id)] = {Id, PageSize, Running};
    // The entry just stored is refused later by the bounds tests. Stopping here also keeps an
    // absurd size out of the running sum.
    if (PageSize > Size) break;  // no later page can lie in the file
    Running += PageSize;
  }
  const auto MapPage = Pages.find(SectionMapPage);
  if (MapPage == Pages.end())
    Damaged(Format("the section map's page %d is not in the page map", {static_cast<Int64>(SectionMapPage)}));
  const std::vector<Byte> Map = ReadSystemPageAC1021(MapPage->second.Offset, File, Size, Header8, SectionMapFactor,
                                                     SectionMapSize, SectionMapCompressed, "section map");

  // The section map: a 64-byte entry head, the UTF-16 name, the page records.
  TFoundSection Found[DwgRebuiltRecords];
  size_t At = 0;
  // At moves on just by amounts tested against the bytes left, so the subtraction cannot wrap.
  while (Map.size() - At >= 64) {
    const Byte* E = Map.data() + At;
    const UInt64 NameLength = Get64(E + 32), Encoding = Get64(E + 48), Count = Get64(E + 56);
    At += 64;
    if (NameLength == 0 && Count == 0) continue;
    // A name that runs past the map leaves no way to find the next entry, so reading stops and the
    // sections found so far are kept.
    if (NameLength > Map.size() - At) break;
    std::u16string Name;
    // NameLength counts bytes, two to a character; an odd last byte is ignored.
    for (UInt64 K = 0; K + 1 < NameLength; K += 2)
      Name.push_back(static_cast<char16_t>(Map[At + K] | Map[At + K + 1] << 8));
    At += static_cast<size_t>(NameLength);
    // The stored name may include its terminator, which would make the comparison with
    // SectionNames fail.
    if (!Name.empty() && Name.back() == 0) Name.pop_back();
    if (Count == 0) continue;
    // Dividing the room avoids the overflow that 56 * Count could have. The sections already found
    // are kept.
    if (Count > (Map.size() - At) / 56) {
      Notes.Add(DwgNoteMissingPage, -1,
                Format("the section map states %d pages, it holds room for %d",
                       {static_cast<Int64>(Count), static_cast<Int64>((Map.size() - At) / 56)}));
      break;
    }
    Integer Slot = -1;
    for (Cardinal K = 0; K < DwgRebuiltRecords; ++K)
      if (Name == SectionNames[K]) Slot = static_cast<Integer>(K);
    if (Slot >= 0) {
      TFoundSection S;
      S.Present = true;
      S.Encoding = Encoding;
      for (UInt64 K = 0; K < Count; ++K) {
        const Byte* R = Map.data() + At + 56 * K;
        S.Pages.push_back({static_cast<Int64>(Get64(R + 16)), Get64(R + 24), Get64(R + 32)});
        S.Size += Get64(R + 24);
        if (S.Size > static_cast<UInt64>(Size) * DwgMostSectionBytesPerFileByte)
          Damaged(Format("the section %s states more data than the file holds", {DwgUtf16ToAscii(Name)}));
      }
      // A later entry of the same name replaces an earlier one.
      Found[Slot] = std::move(S);
    }
    // Also done for sections that are not wanted, so their page records are stepped over.
    At += static_cast<size_t>(56 * Count);
  }

  Int64 Sizes[DwgRebuiltRecords];
  UInt64 Total = 0;
  for (Cardinal K = 0; K < DwgRebuiltRecords; ++K) {
    Sizes[K] = Found[K].Present ? static_cast<Int64>(Found[K].Size) : -1;
    Total += Found[K].Size;
  }
  // The sections were bounded one by one above; together they must stay within the limit too,
  // before the buffer is allocated.
  if (Total > static_cast<UInt64>(Size) * DwgMostSectionBytesPerFileByte)
    Damaged(Format("the sections state %d bytes, more than a file of %d bytes holds",
                   {static_cast<Int64>(Total), static_cast<Int64>(Size)}));
  TdwgRebuiltFile Rebuilt = BuildConvertedFile(File, Size, Sizes);

  // Every page fills its own slot: the sum of the sizes before it.
  std::vector<Byte> Plain;
  for (Cardinal K = 0; K < DwgRebuiltRecords; ++K) {
    const TFoundSection& S = Found[K];
    Byte* Slot = Rebuilt.Data.data() + Rebuilt.Offsets[K];
    const std::string SectionName = DwgUtf16ToAscii(SectionNames[K]);
    UInt64 Start = 0;
    // An absent section has no pages, so it needs no test of its own.
    for (const TPageRecord& R : S.Pages) {
      Byte* Out = Slot + Start;
      // Advanced before any test, so a page that fails leaves a gap of zeros and the others keep
      // their places: with sizes 100, 50 and 80 the third starts at 150 even if the second is
      // missing.
      Start += R.Uncompressed;
      const std::string PageName = Format("%s page %d", {SectionName, static_cast<Int64>(R.Id)});
      const auto Entry = Pages.find(AbsId(R.Id));
      const UInt64 FileSize = Size;
      // Offset and size are tested one after the other so that neither subtraction wraps.
      if (Entry == Pages.end() || Entry->second.Offset > FileSize - PagesStart ||
          Entry->second.Size > FileSize - PagesStart - Entry->second.Offset) {
        Notes.Add(DwgNoteMissingPage,
                  Entry == Pages.end() ? -1 : static_cast<Integer>(PagesStart + Entry->second.Offset), PageName);
        continue;
      }
      const Byte* Page = File + PagesStart + Entry->second.Offset;
      const size_t PageBytes = static_cast<size_t>(Entry->second.Size);
      const Integer Place = static_cast<Integer>(PagesStart + Entry->second.Offset);
      try {
        const Byte* Source = Page;
        size_t SourceLength = PageBytes;
        // Encoding 4 pages are interleaved code words of 251 data bytes; with other values the
        // page bytes are used as they lie in the file.
        if (S.Encoding == 4) {
          const UInt64 Rounded = (R.Compressed + 7) & ~UInt64{7};
          if (Rounded > FileSize) throw EdwgError(DwgPageLengthPastSource);
          // Rounded up to whole code words: 1000 compressed bytes need 4, which hold 1004.
          const UInt64 Blocks = (Rounded + 250) / 251;
          Plain.assign(static_cast<size_t>(Blocks * 251), 0);
          // SourceLength becomes the number of bytes actually gathered, so a page too short for
          // its code words is caught by the comparison below.
          SourceLength = DeinterleaveRSBlocks(Plain.data(), Page, Plain.size(), Data2, static_cast<size_t>(Blocks),
                                              PageBytes);
          Source = Plain.data();
        }
        if (R.Compressed > SourceLength) throw EdwgError(DwgPageLengthPastSource);
        size_t Written = 0;
        // Equal sizes mark a page that was stored without compression.
        if (R.Compressed == R.Uncompressed) {
          // A page of no bytes has no buffer to copy from (nor, in a rebuilt
          // file of no bytes, one to copy to).
          if (R.Uncompressed) std::memcpy(Out, Source, static_cast<size_t>(R.Uncompressed));
          Written = static_cast<size_t>(R.Uncompressed);
        } else {
          TcdDwg2007Decompressor D;
          // The page's own size is the output limit, so the result cannot run into the next page's
          // place.
          Written = D.Decompress(Source, static_cast<size_t>(R.Compressed), static_cast<size_t>(R.Uncompressed), Out);
        }
        if (Written < R.Uncompressed)
          Notes.Add(DwgNoteDamagedPage, Place,
                    Format("%s gives %d of its %d bytes", {PageName, static_cast<Int64>(Written),
                                                            static_cast<Int64>(R.Uncompressed)}));
      } catch (const EdwgError& Fault) {
        // Removes what the decompressor wrote before it failed, so the damaged page reads as
        // zeros.
        if (R.Uncompressed) std::memset(Out, 0, static_cast<size_t>(R.Uncompressed));
        Notes.Add(DwgNoteDamagedPage, Place, PageName + ": " + Fault.Message());
      }
    }
  }
  // Moved because returning a member by name would copy the whole file.
  return std::move(Rebuilt.Data);
}

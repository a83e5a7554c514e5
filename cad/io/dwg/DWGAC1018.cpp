// AC1018 drawings: a scrambled file header, a page map and a section map in
// compressed system pages, and the sections in compressed data pages of at
// most 0x7400 bytes each. The file is rebuilt into the AC1015 layout.
#include "cad/io/dwg/DWGPages.h"
#include "cad/io/dwg/DWGReader.h"
#include "cad/model/database/DXFConverter.h"
#include "platform/rtl/Format.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

// --- Decompression -------------------------------------------------------------------------

namespace {

[[noreturn]] void PageFault(const char* Why) { throw EdwgError(Why); }

}  // namespace

// Runs opcodes until the output is full or the source is used up and returns the bytes written; a
// source that ends between opcodes is no error here, so callers that care compare the count.
// Opcodes below 0x10 copy a literal run. The others copy L bytes of earlier output, with the
// distance and a count T of trailing literals packed together in R. Throws EdwgError when a
// length, literal or distance leaves its buffer, by which time part of Out may already be written.
size_t DecompressAC1018(const Byte* Source, size_t SourceLength, Byte* Out, size_t OutLength) {
  const Byte* S = Source;
  const Byte* const SEnd = Source + SourceLength;
  Byte* O = Out;
  Byte* const OEnd = Out + OutLength;
  // Base + 255 for every zero byte, then + the first non-zero one; counted
  // in 64 bits and ended by the source's end.
  const auto LongLength = [&](UInt64 Base) {
    UInt64 L = Base;
    for (;;) {
      if (S >= SEnd) PageFault(DwgPageLengthPastSource);
      const Byte B = *S++;
      if (B != 0) return L + B;
      L += 255;
    }
  };
  const auto Word16 = [&] {
    if (SEnd - S < 2) PageFault(DwgPageLengthPastSource);
    const UInt64 W = static_cast<UInt64>(S[0]) | static_cast<UInt64>(S[1]) << 8;
    S += 2;
    return W;
  };
  while (O < OEnd && S < SEnd) {
    const Byte Op = *S++;
    UInt64 L = 0;
    UInt64 R = 0;
    const bool Literal = Op < 0x10;
    if (Literal) {
      // Opcode 5 means 8 literals. Opcode 0 takes its length from the bytes after it: 00 00 07
      // gives 0x12 + 255 + 7 = 280.
      L = Op == 0 ? LongLength(0x12) : static_cast<UInt64>(Op) + 3;
    } else if (Op < 0x20) {
      L = Op == 0x10 ? LongLength(9) : static_cast<UInt64>(Op & 0x0F) + 2;
      // Adding 0x10000 - 4 leaves the low two bits of the word, the trailing count, unchanged and
      // makes the smallest distance 0x4000, the largest the next form can reach. In the long form
      // the length bytes come before this word, so L has to be read first.
      R = Word16() + 0x10000 - 4;
    } else if (Op < 0x40) {
      L = Op == 0x20 ? LongLength(0x21) : static_cast<UInt64>(Op & 0x1F) + 2;
      R = Word16();
    } else {
      L = static_cast<UInt64>(Op >> 4) - 1;
      if (S >= SEnd) PageFault(DwgPageLengthPastSource);
      // Bytes 57 02 give L = 4 and R = 0x27, hence T = 3 and a distance of 9 + 1 = 10.
      R = static_cast<UInt64>(Op & 0x0F) + (static_cast<UInt64>(*S++) << 4);
    }
    const UInt64 T = Literal ? 0 : (R & 3);
    const UInt64 Room = static_cast<UInt64>(OEnd - O);
    // The trailing literals have to fit whole, while the run before them may be cut: with 10 bytes
    // of room, L = 20 and T = 3, L becomes 7 and the output ends exactly full. Testing T first
    // keeps Room - T from wrapping.
    if (T > Room) PageFault(DwgPageTrailingPastRoom);
    if (L + T > Room) L = Room - T;
    if (Literal) {
      // L is already cut to the room left, so the source needs to hold just the bytes that will be
      // copied.
      if (L > static_cast<UInt64>(SEnd - S)) PageFault(DwgPageLiteralPastSource);
      std::memcpy(O, S, static_cast<size_t>(L));
      S += L;
      O += L;
    } else {
      const UInt64 Distance = (R >> 2) + 1;
      // A match may reach back to the first byte of Out but not before it; at the start of the
      // output no distance is valid.
      if (Distance > static_cast<UInt64>(O - Out)) PageFault(DwgPageBackDistance);
      const Byte* From = O - Distance;
      if (Distance >= L) {
        std::memcpy(O, From, static_cast<size_t>(L));
        O += L;
      } else {
        // Overlapping: short distances repeat a pattern.
        for (UInt64 K = 0; K < L; ++K) *O++ = *From++;
      }
      if (T > static_cast<UInt64>(SEnd - S)) PageFault(DwgPageLiteralPastSource);
      std::memcpy(O, S, static_cast<size_t>(T));
      S += T;
      O += T;
    }
  }
  return static_cast<size_t>(O - Out);
}

// XORs the header in place with bits 16 to 23 of a running seed, so a second pass would scramble
// it again. The first seed is 0x343FD + 0x269EC3 = 0x29E2C0, its key byte 0x29, and a stored 0x68
// becomes 0x41, the letter A.
void DescrambleAC1018Header(Byte* Header, size_t Length) {
  Cardinal Seed = 1;
  for (size_t K = 0; K < Length; ++K) {
    Seed = Seed * 0x343FDu + 0x269EC3u;
    Header[K] ^= static_cast<Byte>(Seed >> 16);
  }
}

// --- The rebuilt file ------------------------------------------------------------------------

TdwgRebuiltFile BuildConvertedFile(const Byte* File, size_t Size, const Int64 (&Sizes)[DwgRebuiltRecords]) {
  // Lays out a zeroed buffer: the fixed header, then the sections back to back in slot order. The
  // callers fill the sections afterwards through Offsets. A negative size means the section is
  // absent and gets no record, while zero gives a record of length 0. Bytes that are not filled
  // later stay zero.
  TdwgRebuiltFile R;
  size_t Total = DwgRebuiltHeaderSize;
  for (Int64 S : Sizes)
    if (S > 0) Total += static_cast<size_t>(S);
  R.Data.assign(Total, 0);
  std::memcpy(R.Data.data(), File, std::min<size_t>(Size, 21));
  size_t At = DwgRebuiltHeaderSize;
  for (Cardinal K = 0; K < DwgRebuiltRecords; ++K) {
    // Set before the absent test, so each slot has an offset within the buffer or at its end; an
    // absent one shares the offset of the slot after it.
    R.Offsets[K] = At;
    if (Sizes[K] < 0) continue;
    // A record takes 9 bytes: the slot number, then offset and length, low byte first. Slot 2 has
    // its record at 25 + 18 = 43.
    Byte* Record = R.Data.data() + 25 + 9 * K;
    const Cardinal Offset = static_cast<Cardinal>(At), Length = static_cast<Cardinal>(Sizes[K]);
    Record[0] = static_cast<Byte>(K);
    for (int B = 0; B < 4; ++B) {
      Record[1 + B] = static_cast<Byte>(Offset >> (8 * B));
      Record[5 + B] = static_cast<Byte>(Length >> (8 * B));
    }
    At += static_cast<size_t>(Sizes[K]);
  }
  return R;
}

// --- AC1018 conversion ----------------------------------------------------------------------------

namespace {

Cardinal Get32(const Byte* P) {
  // Assembled byte by byte, so it works at unaligned addresses and on hosts of either byte order.
  // The casts come before the shifts because a byte promoted to int could overflow when shifted by
  // 24.
  return static_cast<Cardinal>(P[0]) | static_cast<Cardinal>(P[1]) << 8 | static_cast<Cardinal>(P[2]) << 16 |
         static_cast<Cardinal>(P[3]) << 24;
}

UInt64 Get64(const Byte* P) { return static_cast<UInt64>(Get32(P)) | static_cast<UInt64>(Get32(P + 4)) << 32; }

// Names of the rebuilt records, after the "AcDb:" prefix.
const char* const SectionNames[DwgRebuiltRecords] = {"Header", "Classes", "Handles",
                                                     "AcDbObjects", "SummaryInfo", "Template"};

// The largest page a section map may state (real files use 0x7400).
constexpr UInt64 MostPageSize = 0x100000;

// Ends the whole conversion. It is used for the header and the maps, without which no section can
// be located; faults in single data pages become notes instead.
[[noreturn]] void Damaged(const std::string& Why) { throw EdwgError("Damaged AC1018 file: " + Why); }

// A system page (page map, section map) at file offset At: its 20-byte
// header, then the compressed data; the output has 4 zero bytes more.
std::vector<Byte> DecompressSystemPage(const Byte* File, size_t Size, UInt64 At, const char* What) {
  // At is compared first, so that Size - At cannot wrap.
  if (At > Size || Size - At < 20)
    Damaged(Format("the %s page at offset 0x%x lies outside the file", {What, static_cast<Int64>(At)}));
  const Byte* Head = File + At;
  const UInt64 Decompressed = Get32(Head + 4);
  const UInt64 Compressed = Get32(Head + 8);
  // A system page's output is bounded by what its source (inside the file)
  // can give.
  const UInt64 Available = std::min<UInt64>(Compressed, Size - At - 20);
  // Tested before the output is allocated, so a false size in the page header cannot ask for
  // memory out of proportion to the file. The constant leaves room for small pages that compress
  // very well.
  if (Decompressed > Available * DwgMostSectionBytesPerFileByte + 0x10000)
    Damaged(Format("the %s page at offset 0x%x states %d bytes from %d", {What, static_cast<Int64>(At),
                                                                            static_cast<Int64>(Decompressed),
                                                                            static_cast<Int64>(Compressed)}));
  // The last three bytes end the data (not decompressed).
  const UInt64 SourceLength = std::min<UInt64>(Compressed >= 3 ? Compressed - 3 : 0, Size - At - 20);
  std::vector<Byte> Out(static_cast<size_t>(Decompressed) + 4, 0);
  try {
    // The count is ignored: a page that ends early leaves zeros up to its stated size.
    DecompressAC1018(Head + 20, static_cast<size_t>(SourceLength), Out.data(), static_cast<size_t>(Decompressed));
  } catch (const EdwgError& E) {
    Damaged(Format("the %s page at offset 0x%x: %s", {What, static_cast<Int64>(At), E.Message()}));
  }
  return Out;
}

// What the section map says about one wanted section. The page entries stay in the decompressed
// map, so PagesAt is valid just as long as that map is.
struct TSection {
  UInt64 Size = 0;
  UInt64 MaxPage = 0x7400;
  bool Stored = false;
  size_t PagesAt = 0;  // the page entries in the section map
  Cardinal Pages = 0;
};

}  // namespace

// Descrambles the header, reads the page map to turn page numbers into file offsets, finds the
// section map through it, then collects the wanted sections, sizes the rebuilt file and fills it
// page by page. Damage to the header or the maps throws; a missing or damaged data page is added
// to Notes and its bytes are left zero.
std::vector<Byte> ConvertAC1018File(const Byte* File, size_t Size, TcdLoadNotes& Notes) {
  // The scrambled header occupies 0x80 to 0xFF, so a shorter file could not supply the copy below.
  if (Size < 0x100) Damaged(Format("the file of %d bytes ends inside its header", {static_cast<Int64>(Size)}));
  Byte Header[0x80];
  std::memcpy(Header, File + 0x80, sizeof Header);
  DescrambleAC1018Header(Header, sizeof Header);
  if (std::memcmp(Header, "AcFssFcAJMB", 11) != 0) Damaged("the file header at offset 0x80 does not descramble");
  const UInt64 PageMapAt = static_cast<UInt64>(Get32(Header + 0x54)) + 0x100;
  const Cardinal SectionMapPage = Get32(Header + 0x5C);

  // Pages lie one after the other from 0x100; a page's data follows its
  // 32-byte header. Negative numbers are gaps: no entry, but their size.
  const std::vector<Byte> PageMap = DecompressSystemPage(File, Size, PageMapAt, "page map");
  const size_t Pairs = (PageMap.size() - 4) / 8;
  std::unordered_map<Int64, UInt64> PageData;
  PageData.reserve(Pairs);
  // Starts at 0x100 + 0x20, so the table holds the offsets of page data rather than of page
  // headers. Pages of 0x400 and 0x200 bytes have their data at 0x120 and 0x520.
  UInt64 Running = 0x120;
  for (size_t K = 0; K < Pairs; ++K) {
    const Integer Number = static_cast<Integer>(Get32(PageMap.data() + 8 * K));
    const Integer PageSize = static_cast<Integer>(Get32(PageMap.data() + 8 * K + 4));
    // emplace keeps the first entry when a page number is repeated.
    if (Number >= 0) PageData.emplace(Number, Running);
    if (PageSize >= 0 && static_cast<UInt64>(PageSize) < Size) Running += static_cast<UInt64>(PageSize);
  }
  const auto MapEntry = PageData.find(SectionMapPage);
  if (MapEntry == PageData.end())
    Damaged(Format("the section map's page %d is not in the page map", {static_cast<Int64>(SectionMapPage)}));
  // Steps back over the 0x20 bytes added above, because a system page is read from its own header
  // at the start of the page.
  const std::vector<Byte> Map = DecompressSystemPage(File, Size, MapEntry->second - 0x20, "section map");
  const size_t MapSize = Map.size() - 4;

  // The descriptors: 0x60 bytes each, then 16 bytes per page. The first is
  // the empty one; an empty name after it ends the map.
  TSection Found[DwgRebuiltRecords];
  bool Have[DwgRebuiltRecords] = {};
  for (size_t At = 0x14, Index = 0; At + 0x60 <= MapSize; ++Index) {
    const Byte* D = Map.data() + At;
    const UInt64 SectionSize = Get32(D);
    const Integer Pages = static_cast<Integer>(Get32(D + 8));
    const UInt64 MaxPage = Get32(D + 12);
    const Cardinal Compressed = Get32(D + 20);
    const Cardinal Encrypted = Get32(D + 28);
    const char* Name = reinterpret_cast<const char*>(D + 32);
    // A name may fill all 64 bytes with no terminator, so the length is bounded by the field,
    // which ends with the descriptor at 0x60.
    const std::string Full(Name, strnlen(Name, 64));
    const size_t PagesAt = At + 0x60;
    const UInt64 PageBytes = Pages > 0 ? 16 * static_cast<UInt64>(Pages) : 0;
    // The loop condition guarantees PagesAt <= MapSize, so the subtraction cannot wrap.
    if (PageBytes > MapSize - PagesAt)
      Damaged(Format("the section %s states %d pages, the map holds room for %d",
                     {Full, static_cast<Int64>(Pages), static_cast<Int64>((MapSize - PagesAt) / 16)}));
    // Moved on before the name is looked at, so that the continue below already stands at the next
    // descriptor.
    At = PagesAt + static_cast<size_t>(PageBytes);
    if (Full.empty()) {
      if (Index == 0) continue;
      break;
    }
    const std::string Short = Full.size() > 5 ? Full.substr(5) : std::string();
    for (Cardinal Slot = 0; Slot < DwgRebuiltRecords; ++Slot) {
      if (Short != SectionNames[Slot] || Pages <= 0) continue;
      // Raised for wanted sections alone; an encrypted section that is not rebuilt does not stop
      // the conversion.
      if (Encrypted == 1) throw EdwgError(Format("The section %s is encrypted", {Full}));
      TSection S;
      S.MaxPage = MaxPage > 0 && MaxPage <= MostPageSize ? MaxPage : 0x7400;
      // A section cannot hold more than its pages: a stated 0x10000 bytes in 2 pages of 0x7400 is
      // cut to 0xE800.
      S.Size = std::min<UInt64>(SectionSize, static_cast<UInt64>(Pages) * S.MaxPage);
      // Slot 1, Classes, is rebuilt without its last 8 bytes. The page lengths below follow from
      // this reduced size.
      if (Slot == 1) S.Size = S.Size >= 8 ? S.Size - 8 : 0;
      S.Stored = Compressed == 1;
      S.PagesAt = PagesAt;
      S.Pages = static_cast<Cardinal>(Pages);
      // If a name occurs twice, the later descriptor replaces the earlier one.
      Found[Slot] = S;
      Have[Slot] = true;
    }
  }

  Int64 Sizes[DwgRebuiltRecords];
  UInt64 Total = 0;
  for (Cardinal K = 0; K < DwgRebuiltRecords; ++K) {
    Sizes[K] = Have[K] ? static_cast<Int64>(Found[K].Size) : -1;
    if (Have[K]) Total += Found[K].Size;
  }
  if (Total > static_cast<UInt64>(Size) * DwgMostSectionBytesPerFileByte)
    Damaged(Format("the sections state %d bytes, more than a file of %d bytes holds",
                   {static_cast<Int64>(Total), static_cast<Int64>(Size)}));
  TdwgRebuiltFile Rebuilt = BuildConvertedFile(File, Size, Sizes);

  // Each page fills exactly its part of the section: from its start offset,
  // at most one page long, never past the section's end.
  for (Cardinal K = 0; K < DwgRebuiltRecords; ++K) {
    if (!Have[K]) continue;
    const TSection& S = Found[K];
    Byte* Section = Rebuilt.Data.data() + Rebuilt.Offsets[K];
    const std::string Name = std::string("AcDb:") + SectionNames[K];
    for (Cardinal P = 0; P < S.Pages; ++P) {
      const Byte* E = Map.data() + S.PagesAt + 16 * P;
      const Integer Number = static_cast<Integer>(Get32(E));
      const UInt64 Compressed = Get32(E + 4);
      const UInt64 Start = Get64(E + 8);
      const std::string PageName = Format("%s page %d", {Name, static_cast<Int64>(Number)});
      // An empty section whose page starts at 0 is passed over silently; otherwise a page starting
      // at or past the end is noted.
      if (Start >= S.Size) {
        if (Start > S.Size || S.Size > 0) Notes.Add(DwgNoteDamagedPage, -1, PageName + " starts past its section");
        continue;
      }
      // With 0x9000 bytes in pages of 0x7400, the page starting at 0x7400 gets the remaining
      // 0x1C00.
      const size_t Length = static_cast<size_t>(std::min<UInt64>(S.MaxPage, S.Size - Start));
      const auto Entry = PageData.find(Number);
      // The offset is compared with Size before it is subtracted, so the room left for the page
      // cannot wrap.
      if (Entry == PageData.end() || Entry->second > Size || Compressed > Size - Entry->second) {
        Notes.Add(DwgNoteMissingPage, Entry == PageData.end() ? -1 : static_cast<Integer>(Entry->second), PageName);
        continue;
      }
      const Byte* Data = File + Entry->second;
      size_t Written = 0;
      try {
        if (S.Stored) {
          Written = static_cast<size_t>(std::min<UInt64>(Compressed, Length));
          std::memcpy(Section + Start, Data, Written);
        } else {
          Written = DecompressAC1018(Data, static_cast<size_t>(Compressed), Section + Start, Length);
        }
      } catch (const EdwgError& Fault) {
        // The decompressor may have written part of the page before it threw; clearing it makes a
        // damaged page read as zeros, like a missing one.
        std::memset(Section + Start, 0, Length);
        Notes.Add(DwgNoteDamagedPage, static_cast<Integer>(Entry->second), PageName + ": " + Fault.Message());
        continue;
      }
      // A short page keeps the bytes it gave, and the rest stays zero.
      if (Written < Length)
        Notes.Add(DwgNoteDamagedPage, static_cast<Integer>(Entry->second),
                  Format("%s gives %d of its %d bytes", {PageName, static_cast<Int64>(Written),
                                                          static_cast<Int64>(Length)}));
    }
  }
  // Data is a member, which a plain return would copy; the move hands over the buffer.
  return std::move(Rebuilt.Data);
}

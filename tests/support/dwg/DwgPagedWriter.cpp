// The paged files of the test writer: AC1018 (compressed pages behind a
// scrambled header, a page map and a section map) and AC1021 (the same
// sections in pages of Reed-Solomon code words, parity zero).
#include "tests/support/dwg/DwgWriter.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <stdexcept>

namespace dwgw {

namespace {

void Put32At(Bytes& Out, size_t At, uint32_t V) {
  for (int K = 0; K < 4; ++K) Out[At + K] = static_cast<uint8_t>(V >> (8 * K));
}

void Add32(Bytes& Out, uint32_t V) {
  for (int K = 0; K < 4; ++K) Out.push_back(static_cast<uint8_t>(V >> (8 * K)));
}

void Add64(Bytes& Out, uint64_t V) {
  for (int K = 0; K < 8; ++K) Out.push_back(static_cast<uint8_t>(V >> (8 * K)));
}

// A length past the short forms: Base + 255 per zero byte + a last byte.
void AddLongLength(Bytes& Out, size_t Length, size_t Base) {
  // Length must lie above Base. The loop keeps up to 255 back for the last byte, which is
  // therefore 1 to 255: a zero there would read as another 255. Length 300 with Base 18 leaves
  // 282, written as 00 1B.
  size_t X = Length - Base;
  while (X > 255) {
    Out.push_back(0);
    X -= 255;
  }
  Out.push_back(static_cast<uint8_t>(X));
}

// Length must be at least 4: 4 to 18 become the byte 1 to 15, while 3 would give 0, the mark of
// the long form. Length 19 goes out as 00 01, then its bytes.
void AddLiteralRun(Bytes& Out, const uint8_t* Data, size_t Length) {
  if (Length <= 18) {
    Out.push_back(static_cast<uint8_t>(Length - 3));
  } else {
    Out.push_back(0);
    AddLongLength(Out, Length, 0x12);
  }
  Out.insert(Out.end(), Data, Data + Length);
}

}  // namespace

// Greedy matching over a table that keeps the latest tried position of a three-byte key. Ten zero
// bytes become 01 00 00 00 00 70 00: a run of four literals, then a match of length 6 at distance
// 1. No end mark is added, so PackAC1018 puts one after its system pages, and empty data gives
// empty output.
Bytes CompressAC1018(const Bytes& Data) {
  Bytes Out;
  const size_t N = Data.size();
  std::vector<int64_t> Last(1 << 16, -1);
  const auto Key = [&](size_t P) {
    return (static_cast<uint32_t>(Data[P]) * 2654435761u ^ static_cast<uint32_t>(Data[P + 1]) << 8 ^
            static_cast<uint32_t>(Data[P + 2]) * 40503u) & 0xFFFF;
  };
  size_t Literal = 0;  // start of the pending literals
  bool AfterMatch = false;
  // A match's trailing literals (0..3) are its last two offset bits: the
  // match is written when the literals after it are known.
  size_t MatchLength = 0, MatchDistance = 0;
  const auto FlushMatch = [&](size_t Trailing, size_t TrailingAt) {
    const uint32_t R = static_cast<uint32_t>(((MatchDistance - 1) << 2) | Trailing);
    // The short form has 12 bits for R: distance 1024 with 3 trailing gives 4095. Length 5,
    // distance 10 and 2 trailing make R 0x26 and the bytes 66 02.
    if (MatchLength <= 14 && MatchDistance <= 1024) {
      Out.push_back(static_cast<uint8_t>(((MatchLength + 1) << 4) | (R & 0x0F)));
      Out.push_back(static_cast<uint8_t>(R >> 4));
    } else {
      // The length sits in the low five bits: 3 gives 0x21, 33 gives 0x3F. A bare 0x20 announces
      // the long length, so 34 starts with 20 01.
      if (MatchLength <= 33) {
        Out.push_back(static_cast<uint8_t>(0x20 | (MatchLength - 2)));
      } else {
        Out.push_back(0x20);
        AddLongLength(Out, MatchLength, 0x21);
      }
      Out.push_back(static_cast<uint8_t>(R));
      Out.push_back(static_cast<uint8_t>(R >> 8));
    }
    Out.insert(Out.end(), Data.begin() + static_cast<std::ptrdiff_t>(TrailingAt),
               Data.begin() + static_cast<std::ptrdiff_t>(TrailingAt + Trailing));
  };
  // The match kept back, then the Pending literals from Literal on: up to 3
  // in its last bits, more as a run of their own.
  const auto CloseMatch = [&](size_t Pending) {
    if (Pending <= 3) {
      FlushMatch(Pending, Literal);
    } else {
      FlushMatch(0, 0);
      AddLiteralRun(Out, Data.data() + Literal, Pending);
    }
  };
  size_t P = 0;
  while (P < N) {
    size_t Length = 0, Distance = 0;
    if (P + 3 <= N) {
      const uint32_t K = Key(P);
      const int64_t Candidate = Last[K];
      Last[K] = static_cast<int64_t>(P);
      // The farthest distance, 0x4000, with 3 trailing literals makes R exactly 0xFFFF, the most
      // that the two bytes of the longer form hold.
      if (Candidate >= 0 && P - static_cast<size_t>(Candidate) <= 0x4000) {
        const size_t C = static_cast<size_t>(Candidate);
        while (P + Length < N && Data[C + Length] == Data[P + Length] && Length < 0x10000) ++Length;
      }
      Distance = P - static_cast<size_t>(Candidate);
    }
    const size_t Pending = P - Literal;
    // 1 to 3 literals can only trail a match.
    const bool Allowed = Pending == 0 || Pending >= 4 || AfterMatch;
    // A refused match costs one step: P moves on and the byte joins the pending literals. In the
    // ten zeros, the matches at positions 1 to 3 are passed over until four literals are pending.
    if (Length >= 3 && Allowed) {
      if (AfterMatch) {
        CloseMatch(Pending);
      } else if (Pending > 0) {
        AddLiteralRun(Out, Data.data() + Literal, Pending);
      }
      MatchLength = Length;
      MatchDistance = Distance;
      AfterMatch = true;
      P += Length;
      Literal = P;
    } else {
      ++P;
    }
  }
  const size_t Pending = N - Literal;
  if (AfterMatch) {
    CloseMatch(Pending);
  } else if (Pending > 0) {
    // A run of at least 4: shorter data is padded (the reader stops at the
    // output's end).
    Bytes Padded(Data.begin() + static_cast<std::ptrdiff_t>(Literal), Data.end());
    while (Padded.size() < 4) Padded.push_back(0);
    AddLiteralRun(Out, Padded.data(), Padded.size());
  }
  return Out;
}

// XORs each byte with bits 16 to 23 of a generator that starts at 1 and wraps at 32 bits; the
// first byte meets 0x29. The stream depends on position alone, so a second pass from the same
// start restores the header.
void ScrambleAC1018Header(uint8_t* Header, size_t Length) {
  uint32_t Seed = 1;
  for (size_t K = 0; K < Length; ++K) {
    Seed = Seed * 0x343FDu + 0x269EC3u;
    Header[K] ^= static_cast<uint8_t>(Seed >> 16);
  }
}

// Collects named sections, then hands them to the packer for the version. The objects are laid out
// before the handle section is built, because the map needs their offsets; the order of the pushes
// sets the order in the file.
Bytes TFileWriter::BuildPaged() {
  std::vector<std::pair<std::string, Bytes>> Sections;
  if (WriteHeaderSection) Sections.push_back({"AcDb:Header", HeaderSection()});
  Sections.push_back({"AcDb:Classes", ClassSection()});
  Bytes ObjectData;
  // Four bytes come before the objects, so the first object's offset is 4, counted from the start
  // of this section and not of the file.
  Add32(ObjectData, 0x0DCA);
  const auto Pairs = AppendObjects(ObjectData);
  Sections.push_back({"AcDb:Handles", ObjectMap(Pairs)});
  Sections.push_back({"AcDb:AcDbObjects", ObjectData});
  Bytes Template;
  Template.push_back(0);
  Template.push_back(0);
  Template.push_back(static_cast<uint8_t>(Measurement));
  Template.push_back(static_cast<uint8_t>(Measurement >> 8));
  Sections.push_back({"AcDb:Template", Template});
  SectionSizes.clear();
  for (const auto& [Name, Data] : Sections) SectionSizes.push_back({Name, Data.size()});
  Pages.clear();
  return FVersion == 7 ? PackAC1018(Sections) : PackAC1021(Sections);
}

// Writes section pages, section map, page map and last the header, since it points to the two
// maps. Pages are numbered from 1 in file order; the page map gives sizes but no offsets, so a
// page's place is the sum of the sizes before it.
Bytes TFileWriter::PackAC1018(const std::vector<std::pair<std::string, Bytes>>& Sections) {
  Bytes Out(0x100, 0);
  std::memcpy(Out.data(), FTag.data(), 6);
  Out[0x0B] = 0x4C;
  Out[0x0C] = 3;
  Out[0x13] = static_cast<uint8_t>(CodePage);
  Out[0x14] = static_cast<uint8_t>(CodePage >> 8);
  std::vector<std::pair<int32_t, int32_t>> PageMap;
  int32_t Number = 1;
  Bytes Map;
  for (int K = 0; K < 5; ++K) Add32(Map, K == 1 ? 2 : K == 2 ? 0x7400 : K == 3 ? 0 : static_cast<uint32_t>(Sections.size()));
  // 0x60 is the size of one descriptor as written below: 8 bytes, six 4-byte values and the
  // 64-byte name. The section counts above leave this one out.
  Map.resize(Map.size() + 0x60, 0);  // the empty first descriptor
  uint32_t Id = 1;
  for (const auto& [Name, Data] : Sections) {
    struct TEntry {
      int32_t Number;
      uint32_t Size;
      uint64_t Start;
    };
    std::vector<TEntry> Entries;
    for (size_t Start = 0; Start < Data.size(); Start += PageSize) {
      const Bytes Chunk(Data.begin() + static_cast<std::ptrdiff_t>(Start),
                        Data.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(Data.size(), Start + PageSize)));
      const Bytes Page = StoredPages ? Chunk : CompressAC1018(Chunk);
      Out.resize(Out.size() + 32, 0);  // the page's own (scrambled) header: not read
      Pages.push_back({Name, Out.size(), Page.size()});
      Out.insert(Out.end(), Page.begin(), Page.end());
      Entries.push_back({Number, static_cast<uint32_t>(Page.size()), Start});
      // The mapped size counts the 32 bytes too, or later pages would be looked for too early. The
      // entry above has to take Number before it moves on here.
      PageMap.push_back({Number++, static_cast<int32_t>(32 + Page.size())});
      // True just after the first page of the file. The gap gets its own entry, numbered -1, so
      // that the sizes still add up to the right place for the next page.
      if (GapBytes && PageMap.size() == 1) {
        Out.resize(Out.size() + GapBytes, 0xEE);
        PageMap.push_back({-1, static_cast<int32_t>(GapBytes)});
      }
    }
    Add64(Map, Data.size());
    Add32(Map, static_cast<uint32_t>(Entries.size()));
    Add32(Map, PageSize);
    Add32(Map, 1);
    Add32(Map, StoredPages ? 1 : 2);
    Add32(Map, Id++);
    Add32(Map, EncryptedSections ? 1 : 0);
    char Field[64] = {};
    std::strncpy(Field, Name.c_str(), 63);
    Map.insert(Map.end(), Field, Field + 64);
    for (const TEntry& E : Entries) {
      Add32(Map, static_cast<uint32_t>(E.Number));
      Add32(Map, E.Size);
      Add64(Map, E.Start);
    }
  }
  // A system page: type, sizes, compression, checksum, data, end mark.
  const auto SystemPage = [&](uint32_t Type, const Bytes& Data) {
    Bytes Packed = CompressAC1018(Data);
    Packed.push_back(0x11);
    Packed.push_back(0);
    Packed.push_back(0);
    Add32(Out, Type);
    Add32(Out, static_cast<uint32_t>(Data.size()));
    Add32(Out, static_cast<uint32_t>(Packed.size()));
    Add32(Out, 2);
    Add32(Out, 0);
    Out.insert(Out.end(), Packed.begin(), Packed.end());
    return static_cast<int32_t>(20 + Packed.size());
  };
  const int32_t MapPage = Number++;
  // The section map has to be written first, for its size to stand in the page map. The page map
  // does not list itself; the header points to it by offset.
  PageMap.push_back({MapPage, SystemPage(0x4163003B, Map)});
  const size_t PageMapAt = Out.size();
  Bytes Pairs;
  for (const auto& [N, S] : PageMap) {
    Add32(Pairs, static_cast<uint32_t>(N));
    Add32(Pairs, static_cast<uint32_t>(S));
  }
  SystemPage(0x41630E3B, Pairs);
  uint8_t Header[0x80] = {};
  std::memcpy(Header, "AcFssFcAJMB", 12);
  Bytes H(Header, Header + 0x80);
  Put32At(H, 0x54, static_cast<uint32_t>(PageMapAt - 0x100));
  Put32At(H, 0x5C, static_cast<uint32_t>(MapPage));
  ScrambleAC1018Header(H.data(), H.size());
  std::memcpy(Out.data() + 0x80, H.data(), 0x80);
  return Out;
}

namespace {

// Destination byte i of a literal run shorter than 32 is source byte
// Order[L][i] (runs of 32 swap their 8-byte groups end for end).
const uint8_t LiteralOrder21[32][31] = {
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

// Code words of 255 bytes, DataBytes of data each (the rest zero parity),
// interleaved byte by byte; the file bytes rounded up to 256.
Bytes Interleave(const Bytes& Data, size_t DataBytes, size_t Blocks) {
  // One code word takes 255 bytes and fills 256 of the file; three take 765 and fill 768. Blocks
  // must be large enough for Data, as bytes past Blocks * DataBytes are left out.
  Bytes Out((Blocks * 255 + 255) / 256 * 256, 0);
  for (size_t J = 0; J < Blocks; ++J)
    for (size_t I = 0; I < DataBytes; ++I) {
      const size_t From = J * DataBytes + I;
      Out[J + I * Blocks] = From < Data.size() ? Data[From] : 0;
    }
  return Out;
}

}  // namespace

// Stores everything as one literal run and looks for no matches, so the packed length depends on
// the input length alone. PackAC1021 relies on that when it sizes the page map.
Bytes CompressAC1021(const Bytes& Data) {
  Bytes Out;
  const size_t N = Data.size();
  if (N == 0) return Out;
  if (N < 8) {
    // The short form: its length in the third byte.
    Out = {0x20, 0, static_cast<uint8_t>(N)};
  } else if (N - 8 < 15) {
    Out.push_back(static_cast<uint8_t>(N - 8));
  } else {
    Out.push_back(15);
    size_t R = N - 0x17;
    if (R < 0xFF) {
      Out.push_back(static_cast<uint8_t>(R));
    } else {
      Out.push_back(0xFF);
      R -= 0xFF;
      for (;;) {
        // A word of 0xFFFF says that another follows, so a remainder of exactly 0xFFFF is closed
        // by a zero word. For 300 bytes, 277 remain after the 0x17: FF, then 22 as 16 00.
        const size_t W = std::min<size_t>(R, 0xFFFF);
        Out.push_back(static_cast<uint8_t>(W));
        Out.push_back(static_cast<uint8_t>(W >> 8));
        R -= W;
        if (W != 0xFFFF) break;
      }
    }
  }
  // The bytes in the order the reader puts back.
  size_t At = 0;
  while (N - At >= 32) {
    for (int G = 0; G < 4; ++G)
      Out.insert(Out.end(), Data.begin() + static_cast<std::ptrdiff_t>(At + 8 * (3 - G)),
                 Data.begin() + static_cast<std::ptrdiff_t>(At + 8 * (3 - G) + 8));
    At += 32;
  }
  const size_t L = N - At;
  Bytes Tail(L);
  // The table gives the stored place of each byte, so it is used on the writing side of the
  // assignment. Three bytes abc have the order 2, 1, 0 and are stored as cba.
  for (size_t I = 0; I < L; ++I) Tail[LiteralOrder21[L][I]] = Data[At + I];
  Out.insert(Out.end(), Tail.begin(), Tail.end());
  return Out;
}

// Lays out data pages, the section map, the page map and last the header block, for which the
// first 0x480 bytes are kept free. Offsets in the header record count from there.
Bytes TFileWriter::PackAC1021(const std::vector<std::pair<std::string, Bytes>>& Sections) {
  Bytes Out(0x480, 0);
  std::memcpy(Out.data(), FTag.data(), 6);
  Out[0x0B] = 0x4C;
  Out[0x13] = static_cast<uint8_t>(CodePage);
  Out[0x14] = static_cast<uint8_t>(CodePage >> 8);
  std::vector<std::pair<uint64_t, int64_t>> PageMap;  // size, id
  int64_t Id = 1;
  const auto AddPage = [&](const Bytes& Stored) {
    PageMap.push_back({Stored.size(), Id});
    Out.insert(Out.end(), Stored.begin(), Stored.end());
    return Id++;
  };
  const auto Put64 = [](Bytes& B, uint64_t V) { Add64(B, V); };
  Bytes Map;
  for (const auto& [Name, Data] : Sections) {
    Bytes Records;
    uint64_t Count = 0;
    for (size_t Start = 0; Start < Data.size(); Start += PageSize) {
      const Bytes Chunk(Data.begin() + static_cast<std::ptrdiff_t>(Start),
                        Data.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(Data.size(), Start + PageSize)));
      const Bytes Packed = CompressAC1021(Chunk);
      // The packed size is rounded up to 8 before it is divided into words. 500 bytes would fit in
      // two words of 251, but 504 need three.
      const size_t Blocks = (((Packed.size() + 7) & ~size_t{7}) + 250) / 251;
      const size_t At = Out.size();
      const int64_t Page = AddPage(Interleave(Packed, 251, Blocks));
      Pages.push_back({Name, At, Out.size() - At});
      Put64(Records, Start);  // offset in the section (not read)
      Put64(Records, 0);
      Put64(Records, static_cast<uint64_t>(Page));
      Put64(Records, Chunk.size());
      Put64(Records, Packed.size());
      Put64(Records, 0);
      Put64(Records, 0);
      ++Count;
      if (GapBytes && PageMap.size() == 1) {
        // A page of negative id: its size moves the later pages on.
        PageMap.push_back({GapBytes, -Id});
        Out.resize(Out.size() + GapBytes, 0xEE);
        ++Id;
      }
    }
    std::u16string Wide(Name.begin(), Name.end());
    Wide.push_back(0);
    Put64(Map, Data.size());
    Put64(Map, PageSize);
    Put64(Map, 0);
    Put64(Map, 0);
    Put64(Map, Wide.size() * 2);
    Put64(Map, 0);
    Put64(Map, 4);
    Put64(Map, Count);
    for (char16_t C : Wide) {
      Map.push_back(static_cast<uint8_t>(C));
      Map.push_back(static_cast<uint8_t>(C >> 8));
    }
    Map.insert(Map.end(), Records.begin(), Records.end());
  }
  // System pages: the t = 8 code (239 data bytes a code word).
  const auto SystemPage = [&](const Bytes& Data, uint64_t& Compressed) {
    const Bytes Packed = CompressAC1021(Data);
    Compressed = Packed.size();
    const size_t Blocks = (((Packed.size() + 7) & ~size_t{7}) + 238) / 239;
    return Interleave(Packed, 239, Blocks);
  };
  uint64_t SectionMapCompressed = 0;
  const uint64_t SectionMapOffset = Out.size() - 0x480;
  (void)SectionMapOffset;
  const int64_t SectionMapPage = AddPage(SystemPage(Map, SectionMapCompressed));
  // The page map lists itself too: its size is known before it is written
  // (one literal run of a fixed length).
  const int64_t PageMapPage = Id;
  const uint64_t PageMapOffset = Out.size() - 0x480;
  Bytes Pairs;
  const auto MapBytes = [&](uint64_t OwnSize) {
    Bytes P;
    for (const auto& [S, I] : PageMap) {
      Put64(P, S);
      Put64(P, static_cast<uint64_t>(I));
    }
    Put64(P, OwnSize);
    Put64(P, static_cast<uint64_t>(PageMapPage));
    return P;
  };
  uint64_t PageMapCompressed = 0;
  // A first pass with size 0 measures the page. The second packs as many bytes, so the size put in
  // from the first pass still holds. No page may be added between reading PageMapPage and the
  // AddPage below.
  const Bytes Trial = SystemPage(MapBytes(0), PageMapCompressed);
  Pairs = MapBytes(Trial.size());
  AddPage(SystemPage(Pairs, PageMapCompressed));
  // The header record, its first 232 bytes as one literal run.
  Bytes Record(272, 0);
  const auto Set = [&](size_t At, uint64_t V) {
    for (int K = 0; K < 8; ++K) Record[At + K] = static_cast<uint8_t>(V >> (8 * K));
  };
  Set(24, 1);
  Set(56, PageMapOffset);
  Set(80, PageMapCompressed);
  Set(88, Pairs.size());
  Set(104, HeaderMaxPageId ? HeaderMaxPageId : static_cast<uint64_t>(Id));
  Set(176, SectionMapCompressed);
  Set(192, HeaderSectionMapPage ? HeaderSectionMapPage : static_cast<uint64_t>(SectionMapPage));
  Set(200, Map.size());
  Set(216, 1);
  // 232 bytes pack into 234: two length bytes (15 and 209), then the run. They fit easily in Head,
  // which is the 717 data bytes of three code words.
  const Bytes Packed = CompressAC1021(Bytes(Record.begin(), Record.begin() + 232));
  Bytes Head(717, 0);
  for (int K = 0; K < 4; ++K) {
    Head[24 + K] = static_cast<uint8_t>(Packed.size() >> (8 * K));
    Head[28 + K] = static_cast<uint8_t>(Packed.size() >> (8 * K));
  }
  std::copy(Packed.begin(), Packed.end(), Head.begin() + 32);
  const Bytes Words = Interleave(Head, 239, 3);
  std::copy(Words.begin(), Words.begin() + 765, Out.begin() + 0x80);
  return Out;
}

}  // namespace dwgw

// The paged containers of AC1018 and AC1021 drawings: the decompressors
// alone (the cases of their formats and hostile data), the conversion of
// writer-made files (which must read as their AC1015 form does), damaged
// and missing pages (zeros in their place, a note naming section and file
// offset, later pages where they belong), and the installed AC1018 drawing.
#include "cad/io/dwg/DWGConverter.h"
#include "cad/io/dwg/DWGPages.h"
#include "cad/io/dwg/DWGReader.h"
#include "cad/model/database/DXFConverter.h"
#include "platform/classes/Streams.h"
#include "platform/rtl/Exceptions.h"
#include "tests/cad/io/support/DxfDump.h"
#include "tests/support/dwg/DwgWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

std::string PagesFault(const std::vector<Byte>& Source, size_t OutLength) {
  std::vector<Byte> Out(OutLength + 1, 0xAB);
  try {
    DecompressAC1018(Source.data(), Source.size(), Out.data(), OutLength);
  } catch (const EdwgError& E) {
    return E.Message();
  }
  return {};
}

std::vector<Byte> PagesDecompress(const std::vector<Byte>& Source, size_t OutLength) {
  std::vector<Byte> Out(OutLength, 0);
  Out.resize(DecompressAC1018(Source.data(), Source.size(), Out.data(), OutLength));
  return Out;
}

std::vector<Byte> PagesText(const std::string& S) { return std::vector<Byte>(S.begin(), S.end()); }

std::vector<Byte> PagesJoin(std::initializer_list<std::vector<Byte>> Parts) {
  std::vector<Byte> All;
  for (const auto& P : Parts) All.insert(All.end(), P.begin(), P.end());
  return All;
}

void PagesLoad(TcdDWGConverter& C, const dwgw::Bytes& Data, const std::string& Name = "paged.dwg") {
  TMemoryStream S;
  if (!Data.empty()) S.WriteBuffer(Data.data(), static_cast<Int64>(Data.size()));
  S.SetPosition(0);
  LoadDwgStream(C, &S, Name);
}

std::string PagesDump(const dwgw::Bytes& Data) {
  TcdDWGConverter C;
  PagesLoad(C, Data);
  return DumpDxfDrawing(C);
}

std::string PagesNotes(const TcdDXFConverter& C) {
  std::string All;
  for (const TcdLoadNote& N : C.LoadNotes().Items()) All += DwgNoteText(N) + "\n";
  return All;
}

// Many small line entities, so that the objects take many pages.
dwgw::TFileWriter PagesLines(const std::string& Tag, size_t Count) {
  dwgw::TFileWriter W(Tag);
  dwgw::TEntityCommon Common;
  const int V = W.Version();
  for (size_t K = 0; K < Count; ++K) {
    const double X = static_cast<double>(K);
    W.Objects.push_back(dwgw::EntityObject(V, static_cast<uint32_t>(0x100 + K), 19, Common, [=](dwgw::TBitWriter& B) {
      B.B(1);
      B.RD(X);
      B.DD(X + 1, X);
      B.RD(2 * X);
      B.DD(3, 2 * X);
      B.BT(0, V);
      B.BE(0, 0, 1, V);
    }));
  }
  return W;
}

}  // namespace

TEST(DwgPages, Ac1018DecompressorCases) {
  // Opcode 0, then 00 00 05: a literal run of 0x12 + 255 + 255 + 5 = 527.
  std::vector<Byte> Long(527);
  for (size_t K = 0; K < Long.size(); ++K) Long[K] = static_cast<Byte>(K * 7);
  EXPECT_EQ(PagesDecompress(PagesJoin({{0x00, 0x00, 0x00, 0x05}, Long}), 527), Long);
  // A match of distance 1 and length 5 repeats the last byte five times.
  EXPECT_EQ(PagesDecompress(PagesJoin({{0x01}, PagesText("ABCD"), {0x60, 0x00}}), 9), PagesText("ABCDDDDDD"));
  // 0x41 0x02: length 3, offset bits 0x21: one trailing literal, distance 9.
  EXPECT_EQ(PagesDecompress(PagesJoin({{0x06}, PagesText("123456789"), {0x41, 0x02}, PagesText("X")}), 13),
            PagesText("123456789123X"));
  // Output exactly full: the loop ends although source bytes remain.
  EXPECT_EQ(PagesDecompress(PagesJoin({{0x05}, PagesText("abcdefgh"), {0x0F, 0x0F}}), 8), PagesText("abcdefgh"));
  // A source that ends first gives fewer bytes, no fault.
  EXPECT_EQ(PagesDecompress(PagesJoin({{0x01}, PagesText("abcd")}), 100).size(), 4u);
  // Matches of the two-byte offset forms, long lengths included.
  EXPECT_EQ(PagesDecompress(PagesJoin({{0x01}, PagesText("wxyz"), {0x20, 0x05, 0x0C, 0x00}}), 4 + 0x26),
            PagesText("wxyz" + std::string("wxyz") + std::string("wxyzwxyzwxyzwxyzwxyzwxyzwxyzwxyzw") + "x"));
}

TEST(DwgPages, Ac1018DecompressorRefusesHostileData) {
  const struct {
    const char* Name;
    std::vector<Byte> Source;
    size_t Out;
    const char* Fault;
  } Cases[] = {
      {"distance past the start", {0x60, 0x10}, 20, DwgPageBackDistance},
      {"distance past what this page wrote", PagesJoin({{0x01}, PagesText("abcd"), {0x40, 0x04}}), 20,
       DwgPageBackDistance},
      {"run past the source", PagesJoin({{0x0F}, PagesText("short")}), 40, DwgPageLiteralPastSource},
      {"trailing literals past the source", PagesJoin({{0x01}, PagesText("abcd"), {0x43, 0x00}}), 40,
       DwgPageLiteralPastSource},
      {"trailing literals above the room", PagesJoin({{0x01}, PagesText("abcd"), {0x43, 0x00}, PagesText("xyz")}),
       5, DwgPageTrailingPastRoom},
      {"long length at the source's end", {0x00, 0x00, 0x00}, 600, DwgPageLengthPastSource},
      {"offset word cut", {0x21, 0x05}, 20, DwgPageLengthPastSource},
  };
  for (const auto& C : Cases) EXPECT_EQ(PagesFault(C.Source, C.Out), C.Fault) << C.Name;
}

TEST(DwgPages, Ac1018WriterCompressionRoundTrips) {
  std::mt19937 Random(5);
  for (size_t Size : {1u, 3u, 4u, 17u, 18u, 19u, 600u, 40000u}) {
    dwgw::Bytes Data(Size);
    // Runs, repeats from near and far, and noise.
    for (size_t K = 0; K < Size; ++K)
      Data[K] = K % 97 < 40 ? static_cast<uint8_t>(K % 13) : K % 97 < 60 ? 0 : static_cast<uint8_t>(Random());
    const dwgw::Bytes Packed = dwgw::CompressAC1018(Data);
    EXPECT_EQ(PagesDecompress(std::vector<Byte>(Packed.begin(), Packed.end()), Size),
              std::vector<Byte>(Data.begin(), Data.end()))
        << Size;
    if (Size == 40000) {
      EXPECT_LT(Packed.size(), Size / 2);
    }
  }
}

TEST(DwgPages, Ac1018WriterFilesReadAsTheirAc1015Form) {
  const std::string Reference = PagesDump(dwgw::EntitySampleFile("AC1015"));
  EXPECT_NE(Reference.find("C LINE"), std::string::npos) << Reference;
  EXPECT_EQ(PagesDump(dwgw::EntitySampleFile("AC1018")), Reference);
  // Stored pages, a gap of 0x200 bytes in the page map and small pages.
  dwgw::TFileWriter W = PagesLines("AC1018", 50);
  const std::string Lines = [&] {
    dwgw::TFileWriter R = PagesLines("AC1015", 50);
    return PagesDump(R.Build());
  }();
  W.StoredPages = true;
  W.GapBytes = 0x200;
  W.PageSize = 0x100;
  TcdDWGConverter C;
  PagesLoad(C, W.Build());
  EXPECT_EQ(DumpDxfDrawing(C), Lines);
  EXPECT_TRUE(C.LoadNotes().Empty()) << PagesNotes(C);
  EXPECT_TRUE(C.Header().MEASUREMENT);
}

TEST(DwgPages, Ac1018RebuiltLayout) {
  dwgw::TFileWriter W = PagesLines("AC1018", 20);
  const dwgw::Bytes File = W.Build();
  TcdLoadNotes Notes;
  const std::vector<Byte> R = ConvertAC1018File(File.data(), File.size(), Notes);
  ASSERT_GE(R.size(), DwgRebuiltHeaderSize);
  EXPECT_EQ(std::string(R.begin(), R.begin() + 6), "AC1018");
  // Records 0..5 in order, the sections one after the other from 80; the
  // Classes record is 8 bytes shorter than its descriptor says.
  size_t At = DwgRebuiltHeaderSize;
  const auto Size = [&](const std::string& Name) {
    for (const auto& [N, S] : W.SectionSizes)
      if (N == Name) return S;
    return size_t{0};
  };
  const size_t Expected[] = {Size("AcDb:Header"), Size("AcDb:Classes") - 8, Size("AcDb:Handles"),
                             Size("AcDb:AcDbObjects"), 0, Size("AcDb:Template")};
  for (size_t K = 0; K < DwgRebuiltRecords; ++K) {
    const Byte* Rec = R.data() + 25 + 9 * K;
    const size_t Offset = Rec[1] | Rec[2] << 8 | Rec[3] << 16 | static_cast<size_t>(Rec[4]) << 24;
    const size_t Length = Rec[5] | Rec[6] << 8 | Rec[7] << 16 | static_cast<size_t>(Rec[8]) << 24;
    SCOPED_TRACE(K);
    if (K == 4) {  // no SummaryInfo: a zero record
      EXPECT_EQ(Offset, 0u);
      EXPECT_EQ(Length, 0u);
      continue;
    }
    EXPECT_EQ(Rec[0], K);
    EXPECT_EQ(Offset, At);
    EXPECT_EQ(Length, Expected[K]);
    At += Length;
  }
  EXPECT_EQ(R.size(), At);
  EXPECT_TRUE(Notes.Empty());
}

TEST(DwgPages, Ac1018ThousandsOfPagesLoadEveryObject) {
  // 3,000 pages and more: page numbers far past 2,047.
  dwgw::TFileWriter W = PagesLines("AC1018", 6000);
  W.PageSize = 0x60;
  const dwgw::Bytes File = W.Build();
  ASSERT_GT(W.Pages.size(), 3000u);
  TcdDWGConverter C;
  PagesLoad(C, File);
  EXPECT_TRUE(C.LoadNotes().Empty()) << PagesNotes(C);
  dwgw::TFileWriter R = PagesLines("AC1015", 6000);
  EXPECT_EQ(DumpDxfDrawing(C), PagesDump(R.Build()));
}

TEST(DwgPages, Ac1018DamagedAndMissingPagesKeepTheirSlots) {
  dwgw::TFileWriter W = PagesLines("AC1018", 400);
  W.PageSize = 0x400;
  dwgw::Bytes File = W.Build();
  const dwgw::Bytes Clean = File;
  const dwgw::TFileWriter::TPage* Victim = nullptr;
  size_t ObjectPages = 0;
  for (const auto& P : W.Pages)
    if (P.Section == "AcDb:AcDbObjects" && ++ObjectPages == 3) Victim = &P;
  ASSERT_NE(Victim, nullptr);
  // A match reaching before the page's start, as its first opcode.
  File[Victim->Offset] = 0x60;
  File[Victim->Offset + 1] = 0x10;
  TcdDWGConverter C;
  PagesLoad(C, File);
  const TcdLoadNote* Note = C.LoadNotes().Find(DwgNoteDamagedPage);
  ASSERT_NE(Note, nullptr) << PagesNotes(C);
  EXPECT_EQ(Note->FirstPlace, static_cast<Integer>(Victim->Offset));
  EXPECT_NE(Note->FirstName.find("AcDb:AcDbObjects"), std::string::npos) << Note->FirstName;
  EXPECT_NE(Note->FirstName.find(DwgPageBackDistance), std::string::npos) << Note->FirstName;
  // The objects of the other pages are all there: a quarter of them at
  // most is lost with one page of 0x400 bytes.
  TcdDWGConverter Whole;
  PagesLoad(Whole, Clean);
  const auto Lines = [](TcdDWGConverter& D) {
    const std::string S = DumpDxfDrawing(D);
    const size_t At = S.find("\nC LINE ");
    return At == std::string::npos ? 0 : std::stoi(S.substr(At + 8));
  };
  EXPECT_EQ(Lines(Whole), 400);
  EXPECT_GT(Lines(C), 330);
  EXPECT_LT(Lines(C), 400);
}

TEST(DwgPages, Ac1018DamagedMapsAreErrorsNamingTheFile) {
  dwgw::TFileWriter W = PagesLines("AC1018", 10);
  const dwgw::Bytes Clean = W.Build();
  // The section map's page number names no page of the page map.
  dwgw::Bytes File = Clean;
  Byte Header[0x80];
  std::memcpy(Header, File.data() + 0x80, 0x80);
  DescrambleAC1018Header(Header, 0x80);
  Header[0x5C] = 0x77;
  Header[0x5D] = 0x77;
  DescrambleAC1018Header(Header, 0x80);
  std::memcpy(File.data() + 0x80, Header, 0x80);
  TcdDWGConverter C;
  try {
    PagesLoad(C, File, "nomap.dwg");
    FAIL() << "no error";
  } catch (const EdwgError& E) {
    EXPECT_EQ(E.Message().rfind("nomap.dwg: ", 0), 0u) << E.Message();
    EXPECT_NE(E.Message().find("not in the page map"), std::string::npos) << E.Message();
  }
  // A page map stating 2 GB from a compressed size past the file: refused
  // before anything is allocated (found by the fuzzer).
  File = Clean;
  std::memcpy(Header, File.data() + 0x80, 0x80);
  DescrambleAC1018Header(Header, 0x80);
  const size_t MapAt = 0x100 + (Header[0x54] | Header[0x55] << 8 | Header[0x56] << 16);
  for (int K = 0; K < 4; ++K) {
    File[MapAt + 4 + K] = static_cast<uint8_t>(0x7FFFFFF0u >> (8 * K));
    File[MapAt + 8 + K] = 0xFF;
  }
  TcdDWGConverter Big;
  try {
    PagesLoad(Big, File, "big.dwg");
    FAIL() << "no error";
  } catch (const EdwgError& E) {
    EXPECT_NE(E.Message().find("page map"), std::string::npos) << E.Message();
  }
  // Encrypted sections are refused, naming the section.
  dwgw::TFileWriter Locked = PagesLines("AC1018", 10);
  Locked.EncryptedSections = true;
  TcdDWGConverter L;
  try {
    PagesLoad(L, Locked.Build(), "locked.dwg");
    FAIL() << "no error";
  } catch (const EdwgError& E) {
    EXPECT_EQ(E.Message(), "locked.dwg: The section AcDb:Header is encrypted");
  }
  // A scrambled header that is none.
  File = Clean;
  File[0x80] ^= 0xFF;
  TcdDWGConverter D;
  try {
    PagesLoad(D, File, "scrambled.dwg");
    FAIL() << "no error";
  } catch (const EdwgError& E) {
    EXPECT_EQ(E.Message().rfind("scrambled.dwg: ", 0), 0u) << E.Message();
  }
  // Cut anywhere, the file gives an error or fewer objects, never a crash.
  for (size_t Cut = 0x100; Cut < Clean.size(); Cut += 97) {
    TcdDWGConverter E;
    try {
      PagesLoad(E, dwgw::Bytes(Clean.begin(), Clean.begin() + static_cast<std::ptrdiff_t>(Cut)));
    } catch (const Exception&) {
    }
  }
}

// --- AC1021 ---------------------------------------------------------------------------------

namespace {

std::vector<Byte> Pages21(const std::vector<Byte>& Source, size_t OutLength) {
  std::vector<Byte> Out(OutLength, 0);
  TcdDwg2007Decompressor D;
  Out.resize(D.Decompress(Source.data(), Source.size(), OutLength, Out.data()));
  return Out;
}

std::string Pages21Fault(const std::vector<Byte>& Source, size_t OutLength) {
  std::vector<Byte> Out(OutLength, 0);
  try {
    TcdDwg2007Decompressor D;
    D.Decompress(Source.data(), Source.size(), OutLength, Out.data());
  } catch (const EdwgError& E) {
    return E.Message();
  }
  return {};
}

std::vector<Byte> Pages21Count(size_t N, size_t From = 0) {
  std::vector<Byte> V(N);
  for (size_t K = 0; K < N; ++K) V[K] = static_cast<Byte>(From + K);
  return V;
}

}  // namespace

TEST(DwgPages, Ac1021CodeWordsAndDecompressorCases) {
  EXPECT_THROW(TcdRSCoder(7, 2), EdwgError);
  EXPECT_THROW(TcdRSCoder(8, 9), EdwgError);
  EXPECT_EQ(TcdRSCoder(8, 2).DataBytes(), 251);
  // 765 bytes 0, 1, 2, ... as three code words of 239 data bytes.
  std::vector<Byte> Source(765);
  for (size_t K = 0; K < Source.size(); ++K) Source[K] = static_cast<Byte>(K % 251);
  std::vector<Byte> Plain(717, 0);
  EXPECT_EQ(DeinterleaveRSBlocks(Plain.data(), Source.data(), Plain.size(), TcdRSCoder(8, 8), 3, Source.size()), 717u);
  EXPECT_EQ(Plain[0], 0);
  EXPECT_EQ(Plain[1], 3);
  EXPECT_EQ(Plain[2], 6);
  EXPECT_EQ(Plain[239], 1);
  EXPECT_EQ(Plain[478], 2);
  // A code word that would pass the source is not taken.
  EXPECT_EQ(DeinterleaveRSBlocks(Plain.data(), Source.data(), Plain.size(), TcdRSCoder(8, 8), 3, 764), 478u);

  // 33 literal bytes: a block of 32 with its 8-byte groups end for end, then
  // byte 32 as it is.
  std::vector<Byte> Expected;
  for (size_t G : {24u, 16u, 8u, 0u})
    for (size_t K = 0; K < 8; ++K) Expected.push_back(static_cast<Byte>(G + K));
  Expected.push_back(32);
  EXPECT_EQ(Pages21(PagesJoin({{0x0F, 0x0A}, Pages21Count(33)}), 100), Expected);
  // Literal length 0x17 + 0xFF + 0xFFFF + 3.
  const size_t Long = 0x17 + 0xFF + 0xFFFF + 3;
  EXPECT_EQ(Pages21(PagesJoin({{0x0F, 0xFF, 0xFF, 0xFF, 0x03, 0x00}, std::vector<Byte>(Long, 7)}), Long + 10).size(),
            Long);
  // 0x45 0x28: a match of 4 bytes from 86 back, after a run of 86.
  std::vector<Byte> Run = Pages21Count(86);
  const std::vector<Byte> Out = Pages21(PagesJoin({{0x0F, 86 - 0x17}, Run, {0x45, 0x28}}), 200);
  ASSERT_EQ(Out.size(), 90u);
  EXPECT_EQ(std::vector<Byte>(Out.begin() + 86, Out.end()), std::vector<Byte>(Out.begin(), Out.begin() + 4));
  // The short form at the start: 3 literal bytes (reversed when stored).
  EXPECT_EQ(Pages21({0x20, 0x00, 0x03, 'c', 'b', 'a'}, 10), PagesText("abc"));
  // Hostile data.
  EXPECT_EQ(Pages21Fault(PagesJoin({{0x00}, Pages21Count(8), {0x45, 0x28}}), 100), DwgPageBackDistance);
  EXPECT_EQ(Pages21Fault(PagesJoin({{0x05}, Pages21Count(3)}), 100), DwgPageLiteralPastSource);
  EXPECT_EQ(Pages21Fault(PagesJoin({{0x00}, Pages21Count(8), {0x20}}), 100), DwgPageLengthPastSource);
  EXPECT_EQ(Pages21Fault({0x0F, 0xFF, 0xFF, 0xFF}, 100), DwgPageLengthPastSource);
  EXPECT_EQ(Pages21Fault({0x2F, 0x00}, 100), DwgPageLengthPastSource);
  // A run past the destination ends the page early.
  EXPECT_EQ(Pages21(PagesJoin({{0x0F, 10}, Pages21Count(33)}), 20).size(), 0u);
}

TEST(DwgPages, Ac1021WriterFilesReadAsTheirAc1015Form) {
  const std::string Reference = PagesDump(dwgw::EntitySampleFile("AC1015"));
  EXPECT_EQ(PagesDump(dwgw::EntitySampleFile("AC1021")), Reference);
  dwgw::TFileWriter W = PagesLines("AC1021", 300);
  W.GapBytes = 0x200;
  W.PageSize = 0x200;
  TcdDWGConverter C;
  PagesLoad(C, W.Build());
  EXPECT_TRUE(C.LoadNotes().Empty()) << PagesNotes(C);
  dwgw::TFileWriter R = PagesLines("AC1015", 300);
  EXPECT_EQ(DumpDxfDrawing(C), PagesDump(R.Build()));
  EXPECT_TRUE(C.Header().MEASUREMENT);
}

TEST(DwgPages, Ac1021DamagedPagesAndHeaders) {
  dwgw::TFileWriter W = PagesLines("AC1021", 300);
  W.PageSize = 0x400;
  const dwgw::Bytes Clean = W.Build();
  const dwgw::TFileWriter::TPage* Victim = nullptr;
  size_t ObjectPages = 0;
  for (const auto& P : W.Pages)
    if (P.Section == "AcDb:AcDbObjects" && ++ObjectPages == 2) Victim = &P;
  ASSERT_NE(Victim, nullptr);
  // The first code word's first two bytes: a literal run longer than the page.
  dwgw::Bytes File = Clean;
  File[Victim->Offset] = 0x0F;
  File[Victim->Offset + Victim->Length / 255] = 0xF0;
  TcdDWGConverter C;
  PagesLoad(C, File);
  const TcdLoadNote* Note = C.LoadNotes().Find(DwgNoteDamagedPage);
  ASSERT_NE(Note, nullptr) << PagesNotes(C);
  EXPECT_EQ(Note->FirstPlace, static_cast<Integer>(Victim->Offset));
  EXPECT_NE(Note->FirstName.find("AcDb:AcDbObjects page"), std::string::npos) << Note->FirstName;
  // The pages after it keep their places: only the objects of that page
  // (and one across its edges) are lost.
  const std::string Dump = DumpDxfDrawing(C);
  const size_t At = Dump.find("\nC LINE ");
  ASSERT_NE(At, std::string::npos);
  const int Lines = std::stoi(Dump.substr(At + 8));
  EXPECT_GT(Lines, 240);
  EXPECT_LT(Lines, 300);
  // The header's compressed size above 272.
  File = Clean;
  File[0x80 + 24 * 3] = 0x11;
  File[0x80 + 25 * 3] = 0x01;
  TcdDWGConverter D;
  try {
    PagesLoad(D, File, "head.dwg");
    FAIL() << "no error";
  } catch (const EdwgError& E) {
    EXPECT_EQ(E.Message(), "head.dwg: Error in DWG 2007 header");
  }
  // A maximum page id of 2^62 sizes nothing; a section-map page the page
  // map lacks is an error naming the file.
  dwgw::TFileWriter Huge = PagesLines("AC1021", 20);
  Huge.HeaderMaxPageId = uint64_t{1} << 62;
  TcdDWGConverter H;
  PagesLoad(H, Huge.Build());
  EXPECT_TRUE(H.LoadNotes().Find(DwgNoteDamagedPage) == nullptr);
  EXPECT_EQ(H.LayoutAt(0)->Block()->CountChildEntities(), 20);
  dwgw::TFileWriter Lost = PagesLines("AC1021", 20);
  Lost.HeaderSectionMapPage = 999;
  TcdDWGConverter L;
  try {
    PagesLoad(L, Lost.Build(), "lost.dwg");
    FAIL() << "no error";
  } catch (const EdwgError& E) {
    EXPECT_EQ(E.Message().rfind("lost.dwg: ", 0), 0u) << E.Message();
    EXPECT_NE(E.Message().find("not in the page map"), std::string::npos) << E.Message();
  }
  // Cut anywhere: an error or fewer objects, never a crash.
  for (size_t Cut = 0x480; Cut < Clean.size(); Cut += 211) {
    TcdDWGConverter E;
    try {
      PagesLoad(E, dwgw::Bytes(Clean.begin(), Clean.begin() + static_cast<std::ptrdiff_t>(Cut)));
    } catch (const Exception&) {
    }
  }
}

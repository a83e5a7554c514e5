// Drawings of a few kilobytes that place far more than they hold: blocks
// inserting blocks ten times, eight deep (10^8 lines when drawn), as DXF and
// as a binary drawing; external references fanning out level by level; a
// text of 10^7 characters. Each is read and exported to a metafile as the
// map's "Load background" does it. The paint stops at its bound and says so,
// or costs what it shows; every referenced file is read once. The cases
// count the entities drawn and the files read, and take the memory and the
// processor time (not the wall clock, which a loaded machine stretches); they
// run as their own CTest entry (tests/CMakeLists.txt): these drawings once
// held the program for minutes and gigabytes.
#include "cad/picture/DXFImage.h"
#include "cad/picture/DWGImage.h"
#include "cad/model/text/DXFText.h"
#include "platform/graphics/Metafile.h"
#include "tests/cad/io/DxfGroupWriter.h"
#include "tests/support/CpuTime.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/TempFiles.h"
#include "tests/support/dwg/DwgWriter.h"
#include "tests/support/dwg/DwgWriterTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

std::string HostileFile(const std::string& Name, const std::string& Text) {
  const std::string Path = TestTempFolder("cad-hostile") + "/" + Name;
  std::ofstream(Path, std::ios::binary) << Text;
  return Path;
}

// Read and exported as the map's background: the longer side 1,000,000
// hundredths of a millimetre.
std::unique_ptr<TcdDXFImage> LoadAsBackground(const std::string& Path) {
  RegisterDXFImageClass();
  RegisterDWGImageClass();
  std::unique_ptr<TcdDXFImage> P;
  if (Path.ends_with(".dwg"))
    P = std::make_unique<TcdDWGImage>();
  else
    P = std::make_unique<TcdDXFImage>();
  P->LoadFromFile(Path);
  const TCADBox3D& B = P->DrawingBox;
  const double W = std::fabs(B.x2 - B.x1), H = std::fabs(B.y2 - B.y1);
  const Integer MW = std::max(1, static_cast<Integer>(W >= H ? 1e6 : 1e6 * W / H));
  const Integer MH = std::max(1, static_cast<Integer>(H >= W ? 1e6 : 1e6 * H / W));
  std::unique_ptr<TMetafile> Meta(P->ExportToMetafile(MW, MH));
  EXPECT_FALSE(Meta->Empty());
  return P;
}

// Blocks L0 .. L7: each inserts the next ten times (at X = Step * i, scaled
// by Scale); L7 holds one line; the model inserts L0 ten times.
std::string NestedBlocksDxf(double Step, double Scale) {
  TDxfGroups Blocks;
  for (int K = 0; K < 8; ++K) {
    Blocks.G(0, "BLOCK").G(2, "L" + std::to_string(K)).G(70, "0").G(10, "0").G(20, "0");
    if (K == 7)
      Blocks.G(0, "LINE").G(8, "0").G(10, "0").G(20, "0").G(11, "1").G(21, "1");
    else
      for (int I = 0; I < 10; ++I)
        Blocks.G(0, "INSERT").G(8, "0").G(2, "L" + std::to_string(K + 1)).G(10, TDxfGroups::Num(Step * I))
            .G(20, "0").G(41, TDxfGroups::Num(Scale)).G(42, TDxfGroups::Num(Scale));
    Blocks.G(0, "ENDBLK");
  }
  TDxfGroups W;
  W.Header("AC1015", "");
  W.G(0, "SECTION").G(2, "BLOCKS").Raw(Blocks.Text()).EndSection();
  W.BeginEntities();
  for (int I = 0; I < 10; ++I) W.G(0, "INSERT").G(8, "0").G(2, "L0").G(10, TDxfGroups::Num(Step * I * 10)).G(20, "0");
  return W.EndSection().Eof().Text();
}

// The same nest as an AC1015 binary drawing (all inserts in one place).
dwgw::Bytes NestedBlocksDwg() {
  const int V = 6;
  std::vector<dwgw::TObject> Objects;
  for (uint32_t K = 0; K < 8; ++K) {
    const uint32_t Header = 0x100 + K * 0x20;
    dwgw::TBlockHeader B;
    B.Name = "L" + std::to_string(K);
    B.BlockEntity = Header + 1;
    B.FirstEntity = Header + 2;
    B.LastEntity = K == 7 ? Header + 2 : Header + 11;
    Objects.push_back(dwgw::BlockHeaderObject(V, Header, B));
    Objects.push_back(dwgw::BlockBeginObject(V, Header + 1, Header, B.Name));
    dwgw::TEntityCommon Owned;
    Owned.Mode = 0;
    Owned.Owner = Header;
    if (K == 7) {
      Objects.push_back(dwgw::FlatLineObject(V, Header + 2, Owned, 0, 0, 1, 1));
      continue;
    }
    for (uint32_t I = 0; I < 10; ++I) {
      dwgw::TInsertRecord R;
      R.Block = Header + 0x20;
      Objects.push_back(dwgw::InsertObject(V, Header + 2 + I, R, Owned));
    }
  }
  for (uint32_t I = 0; I < 10; ++I) {
    dwgw::TInsertRecord R;
    R.Block = 0x100;
    Objects.push_back(dwgw::InsertObject(V, 0x400 + I, R));
  }
  dwgw::TFileWriter W("AC1015");
  W.Objects = Objects;
  return W.Build();
}

}  // namespace

// Ten inserts of ten inserts, eight deep, all in one place: the paint stops
// at its bound, keeps what it drew and notes the cut. A nest that shrinks
// ten times a level reaches a pixel after a few levels: each reference
// there is drawn as its pixel, and the paint stays far below the bound.
TEST(DrawingHostileSizes, NestedBlockReferencesCostWhatTheyShow) {
  struct TCase {
    const char* Name;
    std::string File;
    bool Cut;
  };
  const TCase Cases[] = {
      {"DXF, in one place", HostileFile("nest.dxf", NestedBlocksDxf(0, 1)), true},
      {"AC1015, in one place", "", true},
      {"DXF, shrinking", HostileFile("shrinking.dxf", NestedBlocksDxf(1, 0.1)), false},
  };
  for (TCase C : Cases) {
    SCOPED_TRACE(C.Name);
    if (C.File.empty()) {
      C.File = TestTempFolder("cad-hostile") + "/nest.dwg";
      dwgw::WriteFile(C.File, NestedBlocksDwg());
    }
    EXPECT_LT(std::filesystem::file_size(C.File), 8000u);
    auto P = LoadAsBackground(C.File);
    TcdDXFConverter* Conv = P->Converter();
    const TcdLoadNote* Note = Conv->LoadNotes().Find(CADNoteDrawingCut);
    const Int64 Bound = CADMaxDrawnEntities + Conv->LoadedEntityCount();
    EXPECT_LE(Conv->DrawnCount(), Bound);
    if (C.Cut) {
      ASSERT_NE(Note, nullptr);
      EXPECT_EQ(Note->Count, 1);
      EXPECT_EQ(Conv->DrawnCount(), Bound);
    } else {
      EXPECT_EQ(Note, nullptr);
      EXPECT_LT(Conv->DrawnCount(), CADMaxDrawnEntities);
    }
    ExpectPeakMemoryUnderOneGigabyte(C.Name);
  }
}

namespace {

// Files f<level>_<j> (levels 1 .. 8, Fan files each): one line, and below
// the last level a reference to every file of the next level; the drawing
// opened refers to the Fan files of level 1.
std::string FanningReferences(int Fan) {
  const std::string Folder = TestTempFolder("cad-hostile-fan" + std::to_string(Fan));
  auto Drawing = [](int Level, int J, int Fan, bool Refers) {
    TDxfGroups Blocks, Entities;
    Entities.Line("", "0", Level, J, Level + 1, J + 1);
    for (int K = 0; Refers && K < Fan; ++K) {
      const std::string Name = "f" + std::to_string(Level + 1) + "_" + std::to_string(K);
      Blocks.G(0, "BLOCK").G(2, "X" + Name).G(70, "4").G(10, "0").G(20, "0").G(1, Name + ".dxf").G(0, "ENDBLK");
      Entities.G(0, "INSERT").G(8, "0").G(2, "X" + Name).G(10, "0").G(20, "0");
    }
    TDxfGroups W;
    W.Header("AC1015", "");
    W.G(0, "SECTION").G(2, "BLOCKS").Raw(Blocks.Text()).EndSection();
    return W.BeginEntities().Raw(Entities.Text()).EndSection().Eof().Text();
  };
  for (int Level = 1; Level <= 8; ++Level)
    for (int J = 0; J < Fan; ++J)
      std::ofstream(Folder + "/f" + std::to_string(Level) + "_" + std::to_string(J) + ".dxf")
          << Drawing(Level, J, Fan, Level < 8);
  const std::string Root = Folder + "/root.dxf";
  std::ofstream(Root) << Drawing(0, 0, Fan, true);
  return Root;
}

}  // namespace

// References fanning out 4 and 10 to a level, eight deep: each of the
// 8 x Fan files is read once (not 4 + 16 + ... + 4^8 times); drawn through
// every reference, 4 to a level stays within the paint's bound, 10 to a
// level (10^8 lines) is cut and says so.
TEST(DrawingHostileSizes, FanningReferencesAreReadOnceAndDrawnWithinTheBound) {
  for (const int Fan : {4, 10}) {
    SCOPED_TRACE(Fan);
    const std::string Root = FanningReferences(Fan);
    EXPECT_LT(std::filesystem::file_size(Root), 2000u);
    auto P = LoadAsBackground(Root);
    TcdDXFConverter* C = P->Converter();
    EXPECT_EQ(C->XrefLibrary()->FilesLoaded, 8 * Fan);
    const bool Cut = C->LoadNotes().Find(CADNoteDrawingCut) != nullptr;
    EXPECT_EQ(Cut, Fan == 10);
    EXPECT_LE(C->DrawnCount(), CADMaxDrawnEntities + C->LoadedEntityCount() + 8 * Fan * 8);
    ExpectPeakMemoryUnderOneGigabyte("fanning out " + std::to_string(Fan));
    if (Fan == 4) {
      // Read again into the same picture after a referenced file changed:
      // the files are read anew (and counted from none), not taken from the
      // load before.
      const std::string Changed = std::filesystem::path(Root).parent_path() / "f1_0.dxf";
      TDxfGroups Plain;
      Plain.Header("AC1015", "");
      std::ofstream(Changed) << Plain.BeginEntities().Line("", "0", 1, 0, 2, 1).EndSection().Eof().Text();
      P->LoadFromFile(Root);
      EXPECT_EQ(P->Converter()->XrefLibrary()->FilesLoaded, 8 * Fan);
      TcdDXFXref* X = P->Converter()->BlockByName("Xf1_0")->Xref();
      ASSERT_NE(X, nullptr);
      EXPECT_EQ(X->Picture()->Converter()->ModelLayout()->Block()->CountChildEntities(), 1);
    }
  }
}

// A single-line text and a paragraph text of 10^7 characters, exported as
// the background and painted into 2000 x 2000 pixels (as the picture
// previews do, x and y scaled apart, so that each letter is some 1500 pixels
// tall and a ten-thousandth of a pixel wide): what cannot be read is drawn
// as the text's box, in time and memory linear in the text.
TEST(DrawingHostileSizes, TextsOfTenMillionCharactersPaintAsTheirBox) {
  const std::string Letters(10000000, 'A');
  const std::pair<const char*, std::string> Cases[] = {
      {"text.dxf", "0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n1\n1\n" + Letters + "\n"},
      {"mtext.dxf", "0\nMTEXT\n8\n0\n10\n0\n20\n0\n40\n1\n1\n" + Letters + "\n"},
  };
  for (const auto& [Name, Entity] : Cases) {
    SCOPED_TRACE(Name);
    TDxfGroups W;
    W.Header("AC1015", "");
    const std::string Path = HostileFile(Name, W.BeginEntities().Raw(Entity).EndSection().Eof().Text());
    std::unique_ptr<TcdDXFImage> P;
    TBitmap Bitmap(2000, 2000);
    const double Seconds = CpuSecondsOf([&] {
      P = LoadAsBackground(Path);
      P->PaintInRect(Bitmap.Canvas(), TRect{0, 0, 2000, 2000});
    });
    EXPECT_LT(Seconds, 20 * SanitizerCostFactor) << "processor seconds";
    // The box, stretched as the letters are, fills the picture.
    EXPECT_NE(Bitmap.Canvas()->Pixels(1000, 1000), clWhite);
    ExpectPeakMemoryUnderOneGigabyte(Name);
  }
}

// What a referenced drawing holds is drawn where its reference places it
// (the picture once loaded the drawing and drew nothing of it).
TEST(DrawingReferences, AReferencedDrawingIsDrawnInPlace) {
  const std::string Folder = TestTempFolder("cad-referenced");
  std::ofstream(Folder + "/part.dxf") << FramedDrawing([](TDxfGroups& W) { W.Line("", "0", 10, 20, 40, 20); }, {},
                                                       {}, "AC1015");
  TDxfGroups Blocks;
  Blocks.G(0, "BLOCK").G(2, "PART").G(70, "4").G(10, "0").G(20, "0").G(1, "part.dxf").G(0, "ENDBLK");
  const std::string Root = Folder + "/site.dxf";
  std::ofstream(Root) << FramedDrawing(
      [](TDxfGroups& W) { W.G(0, "INSERT").G(8, "0").G(2, "PART").G(10, "50").G(20, "50"); }, {}, Blocks.Text(),
      "AC1015");
  RegisterDXFImageClass();
  TcdDXFImage P;
  P.LoadFromFile(Root);
  ASSERT_NE(P.Converter()->BlockByName("PART")->Xref(), nullptr);
  TBitmap Bitmap(101, 101);
  P.PaintInRect(Bitmap.Canvas(), TRect{0, 0, 101, 101});
  // The box reaches (150, 150): 2 / 3 of a pixel per unit.
  const auto Ink = [&](double X, double Y) {
    const int PX = static_cast<int>(X * 100 / 150 + 0.5), PY = static_cast<int>(100 - Y * 100 / 150 + 0.5);
    for (int DY = -1; DY <= 1; ++DY)
      if (Bitmap.Canvas()->Pixels(PX, PY + DY) != clWhite) return true;
    return false;
  };
  EXPECT_TRUE(Ink(75, 70)) << "the referenced line, moved by (50, 50)";
  EXPECT_FALSE(Ink(75, 60));
}

// A block inserting itself, and two blocks inserting each other: the
// drawing loads, shows the rest and says that the cycle was cut.
TEST(DrawingSilentLoads, BlocksInsertingThemselvesAreNoted) {
  auto Block = [](TDxfGroups& B, const std::string& Name, const std::string& Inserts) {
    B.G(0, "BLOCK").G(2, Name).G(70, "0").G(10, "0").G(20, "0");
    B.G(0, "INSERT").G(8, "0").G(2, Inserts).G(10, "5").G(20, "5");
    B.Line("", "0", 0, 0, 10, 0);
    B.G(0, "ENDBLK");
  };
  TDxfGroups Self, Pair;
  Block(Self, "SELF", "SELF");
  Block(Pair, "A", "B");
  Block(Pair, "B", "A");
  const std::pair<std::string, std::string> Cases[] = {{Self.Text(), "SELF"}, {Pair.Text(), "A"}};
  for (const auto& [Blocks, Placed] : Cases) {
    SCOPED_TRACE(Placed);
    RegisterDXFImageClass();
    TcdDXFImage P;
    TMemoryStream S;
    const std::string Text = FramedDrawing(
        [&](TDxfGroups& W) { W.G(0, "INSERT").G(8, "0").G(2, Placed).G(10, "20").G(20, "20"); }, {}, Blocks, "AC1015");
    S.WriteBuffer(Text.data(), static_cast<Int64>(Text.size()));
    S.SetPosition(0);
    P.ReadPictureStream(&S);
    EXPECT_NE(P.Converter()->LoadNotes().Find(CADNoteBlockCycle), nullptr);
    TBitmap Bitmap(101, 101);
    P.PaintInRect(Bitmap.Canvas(), TRect{0, 0, 101, 101});
    EXPECT_NE(Bitmap.Canvas()->Pixels(25, 80), clWhite) << "the block's own line";
  }
}

// References that cannot be followed are told in the notes of the drawing
// opened, however deep they lie: a drawing referring to itself, two
// referring to each other, the levels past the eighth of a chain of
// twelve, and a reference to a device.
TEST(DrawingSilentLoads, ReferencesNotFollowedAreNoted) {
  const std::string Folder = TestTempFolder("cad-silent-refs");
  auto Write = [&](const std::string& Name, const std::string& Target) {
    TDxfGroups Blocks;
    Blocks.G(0, "BLOCK").G(2, "REF").G(70, "4").G(10, "0").G(20, "0").G(1, Target).G(0, "ENDBLK");
    std::ofstream(Folder + "/" + Name) << FramedDrawing(
        [](TDxfGroups& W) { W.G(0, "INSERT").G(8, "0").G(2, "REF").G(10, "0").G(20, "0"); }, {}, Blocks.Text(),
        "AC1015");
    return Folder + "/" + Name;
  };
  Write("b.dxf", "a.dxf");
  for (int I = 0; I < 12; ++I) Write("d" + std::to_string(I) + ".dxf", "d" + std::to_string(I + 1) + ".dxf");
  struct TCase {
    std::string File;
    const char* Kind;
    std::string First;
  };
  const TCase Cases[] = {
      {Write("self.dxf", "self.dxf"), CADNoteXrefCycle, "self.dxf"},
      {Write("a.dxf", "b.dxf"), CADNoteXrefCycle, "b.dxf: a.dxf"},
      {Folder + "/d0.dxf", CADNoteXrefDepth, "d8.dxf: d9.dxf"},
      {Write("device.dxf", "/dev/zero"), CADNoteXrefNotFile, "/dev/zero"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.File);
    auto P = LoadAsBackground(C.File);
    const TcdLoadNote* N = P->Converter()->LoadNotes().Find(C.Kind);
    ASSERT_NE(N, nullptr);
    EXPECT_EQ(N->FirstName, C.First);
    EXPECT_EQ(P->Converter()->LoadNotes().Find(CADNoteMissingXref), nullptr);
  }
}

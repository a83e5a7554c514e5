// Drawings of a few kilobytes that place far more than they hold: blocks
// inserting blocks ten times, eight deep (10^8 lines when drawn), as DXF and
// as a binary drawing; external references fanning out level by level; a
// text of 10^7 characters. Each is read and exported to a metafile as the
// map's "Load background" does it. The paint stops at its bound and says so,
// or costs what it shows; every referenced file is read once. The cases run
// once more as their own CTest entry under a timeout (tests/CMakeLists.txt):
// these drawings once held the program for minutes and gigabytes.
#include "cad/io/DXFImage.h"
#include "cad/io/dwg/DWGImage.h"
#include "cad/model/text/DXFText.h"
#include "platform/graphics/Metafile.h"
#include "tests/cad/io/DxfGroupWriter.h"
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

#include <sys/resource.h>

namespace {
#if defined(__SANITIZE_ADDRESS__)
#define DRAWING_SIZES_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DRAWING_SIZES_UNDER_ASAN 1
#endif
#endif

// The most memory the process has held so far is under 1 GB (not checked
// under the address sanitizer, whose shadow and quarantine take their own).
void ExpectPeakUnderOneGigabyte(const std::string& What) {
#ifndef DRAWING_SIZES_UNDER_ASAN
  rusage Usage{};
  getrusage(RUSAGE_SELF, &Usage);
  EXPECT_LT(Usage.ru_maxrss, 1024L * 1024) << What << ": peak " << Usage.ru_maxrss << " KB";
#else
  (void)What;
#endif
}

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
    ExpectPeakUnderOneGigabyte(C.Name);
  }
}

// Small binary drawings made to cost the reader without bound or to load
// empty without a word: an object map whose entries overlap, running out of
// memory in a load. Each is loaded as the map's "Load background" loads a
// drawing (a picture read from its file), and bounded by counts.
#include "cad/io/dwg/DWGConverter.h"
#include "cad/picture/DWGImage.h"
#include "cad/io/dwg/DWGReader.h"
#include "cad/model/database/DXFConverter.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/Exceptions.h"
#include "tests/cad/io/dwg/DwgDrawingSupport.h"
#include "tests/cad/io/dwg/DwgTestDecoders.h"
#include "tests/support/TempFiles.h"
#include "tests/support/dwg/DwgWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <string>
#include <vector>

namespace {

std::string HostileDwgFile(const std::string& Name, const dwgw::Bytes& Data) {
  const std::string Path = TestTempFolder("dwg-hostile") + "/" + Name;
  dwgw::WriteFile(Path, Data);
  return Path;
}

// The drawing as the background's loader reads it: through the picture
// registry, by the file's extension.
TcdDWGImage* LoadDwgAsBackground(TPicture& Picture, const std::string& Path) {
  RegisterDWGImageClass();
  Picture.LoadFromFile(Path);
  return dynamic_cast<TcdDWGImage*>(Picture.Graphic());
}

Integer ModelCount(const TcdDXFImage& Image) { return Image.Converter()->LayoutAt(0)->Block()->CountChildEntities(); }

}  // namespace

TEST(DwgHostile, AnObjectBehindMillionsOfHandlesIsReadOnce) {
  // 2,000,000 more handles point at the one line: the paged file stays
  // small, its rebuilt map lists them all.
  for (const char* Tag : {"AC1015", "AC1018"}) {
    SCOPED_TRACE(Tag);
    dwgw::TFileWriter W(Tag);
    W.Objects = {dwgdraw::Line(W.Version(), 0x30, 0)};
    constexpr uint32_t Extra = 2000000;
    W.ExtraPairs.reserve(Extra);
    for (uint32_t K = 0; K < Extra; ++K) W.ExtraPairs.emplace_back(0x100 + K, 0);
    const std::string Path = HostileDwgFile(std::string("shared-") + Tag + ".dwg", W.Build());
    TPicture Picture;
    TcdDWGImage* Image = LoadDwgAsBackground(Picture, Path);
    ASSERT_NE(Image, nullptr);
    EXPECT_EQ(ModelCount(*Image), 1);
    const TcdLoadNote* Shared = Image->Converter()->LoadNotes().Find(DwgNoteSharedObject);
    ASSERT_NE(Shared, nullptr);
    EXPECT_EQ(Shared->Count, static_cast<Integer>(Extra));
    EXPECT_EQ(Shared->FirstName, "handle 0x100");
  }
}

TEST(DwgHostile, OverlappingMapEntries) {
  dwgtest::TInstalled Decoders;
  // Rows: the extra pairs (handle, location from the first object) and what
  // the load must show.
  const struct {
    const char* Name;
    std::vector<std::pair<uint32_t, int64_t>> Extra;
    size_t Reads;
    Integer Shared, Overlapping;
  } Rows[] = {
      // Clean: three objects, three reads.
      {"clean", {}, 3, 0, 0},
      // Two more handles of the second object: it is read once, and the
      // later handle answers with it.
      {"two more handles", {{0x90, 1}, {0x91, 1}}, 3, 2, 0},
      // A handle into the middle of the first object: noted, every object
      // still read.
      {"inside another", {{0x92, 3}}, 3, 0, 1},
  };
  for (const auto& Row : Rows) {
    SCOPED_TRACE(Row.Name);
    dwgtest::ReadLog().clear();
    dwgw::TFileWriter W;
    W.Objects = {dwgtest::Entity(0x30), dwgtest::Entity(0x31), dwgtest::Entity(0x32)};
    W.Build();
    // Locations as offsets of objects: 1 stands for the second object.
    W.ExtraPairs.clear();
    for (auto [Handle, At] : Row.Extra)
      W.ExtraPairs.emplace_back(Handle, At == 1 ? static_cast<int64_t>(W.ObjectOffsets()[1] - W.ObjectOffsets()[0]) : At);
    TcdDWGConverter C;
    dwgtest::LoadSource(C, W.Build());
    TdwgReader R(&C);
    R.SetVersion(DwgR2000);
    R.ReadAll();
    EXPECT_EQ(dwgtest::ReadLog().size(), Row.Reads);
    EXPECT_EQ(C.LayoutAt(0)->Block()->CountChildEntities(), static_cast<Integer>(Row.Reads));
    const TcdLoadNote* Shared = C.LoadNotes().Find(DwgNoteSharedObject);
    const TcdLoadNote* Overlap = C.LoadNotes().Find(DwgNoteOverlap);
    EXPECT_EQ(Shared ? Shared->Count : 0, Row.Shared);
    EXPECT_EQ(Overlap ? Overlap->Count : 0, Row.Overlapping);
    // Every handle of an object answers with its one model object.
    for (auto [Handle, At] : Row.Extra) {
      if (At == 1) {
        EXPECT_EQ(R.ObjectByHandle(Handle), R.ObjectByHandle(0x31));
      }
    }
    EXPECT_EQ(dwgtest::ReadLog().size(), Row.Reads);
  }
}

TEST(DwgHostile, ObjectsNestedInsideEachOtherAreReadUpToTheFilesBytes) {
  dwgtest::TInstalled Decoders;
  // One object whose bytes hold 1,000 object heads, each stating a size that
  // reaches the end of the outer object: the map points a handle at each.
  // Read all, they would pass over 6.5 MB of a file of 20 KB.
  constexpr int Heads = 1000;
  const auto HeadBits = [](uint32_t Handle) {
    dwgw::TBitWriter B;
    B.BS(19);
    B.RL(0);
    B.H(0, Handle);
    B.BS(0);
    B.H(4, 0);
    B.H(4, 0);
    return B.Data();
  };
  const dwgw::Bytes Outer = HeadBits(0x30);
  const size_t HeadLength = 2 + HeadBits(0x1000).size();
  const size_t Region = Heads * HeadLength;
  dwgw::Bytes Raw = Outer;
  for (int K = 0; K < Heads; ++K) {
    const size_t Size = Region - K * HeadLength - 2;
    ASSERT_LT(Size, 0x8000u);
    dwgw::AppendMS(Raw, static_cast<uint32_t>(Size));
    const dwgw::Bytes Head = HeadBits(0x1000 + K);
    Raw.insert(Raw.end(), Head.begin(), Head.end());
  }
  dwgw::TFileWriter W;
  dwgw::TObject O;
  O.Handle = 0x30;
  O.Raw = Raw;
  W.Objects = {O};
  for (int K = 0; K < Heads; ++K)
    W.ExtraPairs.emplace_back(0x1000 + K, static_cast<int64_t>(2 + Outer.size() + K * HeadLength));
  const dwgw::Bytes File = W.Build();
  TcdDWGConverter C;
  TMemoryStream S;
  S.WriteBuffer(File.data(), static_cast<Int64>(File.size()));
  LoadDwgStream(C, &S, "nested.dwg");
  // The outer object and the first nested ones, up to the file's bytes.
  EXPECT_GE(dwgtest::ReadLog().size(), 2u);
  EXPECT_LE(dwgtest::ReadLog().size() * (Region / 2), File.size() + Region);
  const TcdLoadNote* Overlap = C.LoadNotes().Find(DwgNoteOverlap);
  ASSERT_NE(Overlap, nullptr);
  EXPECT_EQ(Overlap->Count, Heads);
  const TcdLoadNote* Unread = C.LoadNotes().Find(DwgNoteOverlapUnread);
  ASSERT_NE(Unread, nullptr);
  EXPECT_EQ(static_cast<size_t>(Unread->Count) + dwgtest::ReadLog().size(), Heads + 1u);
}

TEST(DwgHostile, OutOfMemoryInALoadNamesTheFileAndChangesNothing) {
  // The load runs out of memory half way through its objects (an allocation
  // made from the progress report fails).
  dwgw::TFileWriter W("AC1018");
  for (uint32_t H = 0x30; H < 0x30 + 400; ++H) W.Objects.push_back(dwgdraw::Line(W.Version(), H, 0));
  const std::string Path = HostileDwgFile("memory.dwg", W.Build());
  TcdDWGImage Picture;
  const TcdDXFConverter* Shown = Picture.Converter();
  bool Failed = false;
  Picture.SetOnProgress([&](TObject*, TProgressStage Stage, Byte Percent, bool, const TRect&, const std::string&) {
    Picture.LastProgressTick = -1;  // every percent reaches here
    if (Stage == psRunning && Percent >= 50 && !Failed) {
      Failed = true;
      throw std::bad_alloc();
    }
  });
  Picture.LastProgressTick = -1;
  try {
    Picture.LoadPictureFile(Path);
    ADD_FAILURE() << "no error";
  } catch (const EOutOfMemory& E) {
    EXPECT_EQ(E.Message().rfind(Path + ": Not enough memory to read the drawing", 0), 0u) << E.Message();
    EXPECT_NE(E.Message().find("of the 400 entries of its object map"), std::string::npos) << E.Message();
  }
  EXPECT_TRUE(Failed);
  EXPECT_EQ(Picture.Converter(), Shown);
  // The picture loads the same file whole afterwards.
  Picture.SetOnProgress(nullptr);
  Picture.LoadPictureFile(Path);
  EXPECT_EQ(ModelCount(Picture), 400);
}

namespace {

uint32_t Get32At(const dwgw::Bytes& B, size_t At) {
  return static_cast<uint32_t>(B[At] | B[At + 1] << 8 | B[At + 2] << 16 | static_cast<uint32_t>(B[At + 3]) << 24);
}

}  // namespace

TEST(DwgHostile, DamageThatLeavesNothingToReadIsSaid) {
  // Drawings that once loaded empty without a word: each is refused with a
  // message naming the file, or loads with a note of what could not be read.
  const dwgw::Bytes Entities = dwgw::EntitySampleFile("AC1015");
  const auto Changed = [](dwgw::Bytes B, const std::function<void(dwgw::Bytes&)>& Change) {
    Change(B);
    return B;
  };
  struct TRow {
    const char* Name;
    dwgw::Bytes Data;
    const char* Refusal;  // nullptr: a note is enough
  };
  std::vector<TRow> Rows = {
      // Four bytes: no section locators at all.
      {"no locators", Changed(Entities, [](dwgw::Bytes& B) { B[21] = B[22] = B[23] = B[24] = 0; }),
       "it lists no sections"},
      // The object map's locator renumbered: the map is never read.
      {"map locator renumbered", Changed(Entities, [](dwgw::Bytes& B) { B[25 + 2 * 9] = 7; }),
       "none of its 5 sections is the object map"},
      // The map's first part states no size.
      {"map without a size",
       Changed(Entities, [](dwgw::Bytes& B) { B[Get32At(B, 25 + 2 * 9 + 1)] = B[Get32At(B, 25 + 2 * 9 + 1) + 1] = 0; }),
       "lists no object"},
      // The same in a paged drawing: the section map's page (compressed)
      // with a byte flipped, so that the map section shrinks to nothing or
      // loses its pages.
      {"paged map damaged", Changed(dwgw::EntitySampleFile("AC1018"), [](dwgw::Bytes& B) { B[0x57a] ^= 0xFF; }),
       nullptr},
      {"paged map page damaged", Changed(dwgw::EntitySampleFile("AC1018"), [](dwgw::Bytes& B) { B[0x539] ^= 0x80; }),
       nullptr},
      {"AC1021 map damaged", Changed(dwgw::EntitySampleFile("AC1021"), [](dwgw::Bytes& B) { B[0xe74] ^= 0x40; }),
       nullptr},
  };
  // Release 12: the entity section's start moved past the file's end, or
  // onto bytes that give no entity (a record of length 0 ends it at once).
  const dwgw::Bytes R12 = dwgw::R12SampleFile();
  Rows.push_back({"R12 entities past the end", Changed(R12, [](dwgw::Bytes& B) { B[0x17] ^= 0x10; }), nullptr});
  Rows.push_back({"R12 entities on no record", Changed(R12, [](dwgw::Bytes& B) {
                    const uint32_t Start = Get32At(B, 0x14);
                    B[Start + 2] = B[Start + 3] = 0;
                  }),
                  nullptr});
  // The same in installed drawings: the locator count of an AC1015 drawing
  // cleared, and a bit of the section map of an AC1018 one that shrinks its
  // object map to a byte.
  const auto Installed = [](const char* Path) {
    std::ifstream In(Path, std::ios::binary);
    return dwgw::Bytes{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
  };
  if (const dwgw::Bytes Step = Installed("/usr/share/z88/b16step1.dwg"); Step.size() > 25)
    Rows.push_back({"installed, no locators", Changed(Step, [](dwgw::Bytes& B) { B[21] = B[22] = B[23] = B[24] = 0; }),
                    "it lists no sections"});
  if (const dwgw::Bytes Paged = Installed("/usr/share/z88/b16_n.dwg"); Paged.size() > 0x7d83)
    Rows.push_back({"installed, paged map shrunk", Changed(Paged, [](dwgw::Bytes& B) { B[0x7d83] ^= 0x01; }),
                    "lists no object in its 1 bytes"});
  for (const auto& Row : Rows) {
    SCOPED_TRACE(Row.Name);
    const std::string Path = HostileDwgFile("damaged.dwg", Row.Data);
    TcdDWGImage Picture;
    try {
      Picture.LoadPictureFile(Path);
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message().rfind(Path + ": ", 0), 0u) << E.Message();
      if (Row.Refusal) {
        EXPECT_NE(E.Message().find(Row.Refusal), std::string::npos) << E.Message();
      }
      continue;
    }
    EXPECT_EQ(Row.Refusal, nullptr) << "loaded";
    // Loaded: nothing drawable, and a note says why.
    EXPECT_EQ(ModelCount(Picture), 0);
    EXPECT_FALSE(Picture.Converter()->LoadNotes().Empty());
  }
}

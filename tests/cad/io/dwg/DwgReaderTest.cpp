// The reader of binary drawings over files the test writer makes: version
// tags and damaged headers, header variables and classes of every version
// the writer makes, the object map, the object loop with its notes, depth
// bound, stop and progress.
#include "cad/io/dwg/DWGConverter.h"
#include "cad/io/dwg/DWGReader.h"
#include "platform/classes/Streams.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "tests/cad/io/dwg/DwgTestDecoders.h"
#include "tests/support/dwg/DwgWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <random>
#include <string>

namespace {

using dwgtest::Entity;

void Load(TcdDWGConverter& C, const dwgw::Bytes& Data, const std::string& Name = "test.dwg") {
  TMemoryStream S;
  if (!Data.empty()) S.WriteBuffer(Data.data(), static_cast<Int64>(Data.size()));
  S.SetPosition(0);
  LoadDwgStream(C, &S, Name);
}

// The message of the exception Load raises (empty when none).
template <class E>
std::string LoadError(const dwgw::Bytes& Data, const std::string& Name = "test.dwg") {
  TcdDWGConverter C;
  try {
    Load(C, Data, Name);
  } catch (const E& Error) {
    return Error.Message();
  }
  return {};
}

dwgw::Bytes WithTag(const std::string& Tag, size_t Size = 64) {
  dwgw::Bytes B(Size, 0);
  std::memcpy(B.data(), Tag.data(), std::min(Tag.size(), Size));
  return B;
}

bool Contains(const std::string& S, const std::string& Part) { return S.find(Part) != std::string::npos; }

Integer BlockCount(TcdDXFConverter& C) { return C.LayoutAt(0)->Block()->CountChildEntities(); }

}  // namespace

TEST(DwgReader, VersionTagsChooseOrRefuse) {
  const struct {
    const char* Tag;
    Integer Index;
  } Known[] = {{"AC1003", 0}, {"AC1004", 0}, {"AC1006", 1}, {"AC1009", 3}, {"AC1012", 4},
               {"AC1013", 4}, {"AC1014", 5}, {"AC1015", 6}, {"AC1018", 7}, {"AC1021", 8}};
  for (const auto& K : Known) EXPECT_EQ(DwgVersionFromTag(K.Tag), K.Index) << K.Tag;
  EXPECT_EQ(LoadError<EdwgError>(WithTag("AC1016"), "new.dwg"),
            "new.dwg: Unsupported new DWG version ID: \"AC1016\"");
  EXPECT_EQ(LoadError<EdwgError>(WithTag("AC1001"), "old.dwg"),
            "old.dwg: Unsupported old DWG version ID: \"AC1001\"");
  EXPECT_EQ(LoadError<EdwgError>(WithTag("ABCDEF"), "x.dwg"), "x.dwg: Unsupported old DWG version ID: \"ABCDEF\"");
  // Versions whose files are no such files end in an error naming the file
  // and the version.
  for (const char* Tag : {"AC1018", "AC1021"}) {
    const std::string M = LoadError<EdwgError>(WithTag(Tag), "later.dwg");
    EXPECT_TRUE(Contains(M, "later.dwg: ") && Contains(M, Tag)) << M;
  }
  for (const char* Tag : {"AC1009", "AC1003"}) {
    const std::string M = LoadError<EReadError>(WithTag(Tag), "later.dwg");
    EXPECT_TRUE(Contains(M, "later.dwg: DWG file header is corrupted") && Contains(M, Tag)) << M;
  }
  dwgw::Bytes Locked = WithTag("AC1018");
  Locked[24] = 1;
  EXPECT_EQ(LoadError<EdwgError>(Locked, "locked.dwg"), "locked.dwg: Encrypted by password");
}

TEST(DwgReader, EmptyAndDamagedFileHeaders) {
  {
    TcdDWGConverter C;
    EXPECT_NO_THROW(Load(C, {}));
    EXPECT_EQ(BlockCount(C), 0);
  }
  // Ten bytes of a file are no header.
  std::string M = LoadError<EReadError>(WithTag("AC1015", 10), "short.dwg");
  EXPECT_TRUE(Contains(M, "short.dwg: DWG file header is corrupted")) << M;
  // A locator whose offset + size wraps in 32 bits.
  dwgw::TFileWriter W;
  dwgw::Bytes File = W.Build();
  for (int K = 0; K < 4; ++K) {
    File[25 + 1 + K] = static_cast<uint8_t>(0x7FFFFFF0u >> (8 * K));
    File[25 + 5 + K] = static_cast<uint8_t>(0x7FFFFFF0u >> (8 * K));
  }
  M = LoadError<EReadError>(File, "wrap.dwg");
  EXPECT_TRUE(Contains(M, "wrap.dwg: DWG file header is corrupted") && Contains(M, "0x7FFFFFF0")) << M;
  // More locators announced than the file holds.
  File = W.Build();
  File[21] = 0xFF;
  File[22] = 0xFF;
  M = LoadError<EReadError>(File, "count.dwg");
  EXPECT_TRUE(Contains(M, "count.dwg: DWG file header is corrupted")) << M;
}

TEST(DwgReader, HeaderVariablesOfEveryVersion) {
  for (const char* Tag : {"AC1012", "AC1013", "AC1014", "AC1015"}) {
    SCOPED_TRACE(Tag);
    dwgw::TFileWriter W(Tag);
    W.CodePage = 29;
    W.Header.ExtMin[0] = 100;
    W.Header.ExtMin[1] = 125;
    W.Header.ExtMax[0] = 200;
    W.Header.ExtMax[1] = 175;
    W.Header.ExtMax[2] = 3;
    W.Header.PaperExtMin[0] = -7;  // the model space's extents remain
    W.Header.PaperExtMax[0] = 7;
    W.Header.LtScale = 2.5;
    W.Header.PdMode = 34;
    W.Header.PdSize = -1.5;
    W.Header.TileMode = 0;
    W.Header.Isolines = 0;
    W.Header.DimScale = 2;
    W.Header.DimAsz = 2.5;
    W.Header.DimAltF = 0.0394;
    W.Header.DimLFac = 3;
    W.Header.DimAlt = true;
    W.Header.DimPost = "<> mm";
    W.Header.DimAPost = "[]\"";
    W.Header.UcsOrg[2] = 9;
    W.Measurement = 0;
    TcdDWGConverter C;
    Load(C, W.Build());
    const TcdHeadVarStruct& H = C.Header();
    EXPECT_EQ(C.CodePage(), 1251);
    EXPECT_EQ(C.ExtentsMin, (TCADPoint3D{100, 125, 0}));
    EXPECT_EQ(C.ExtentsMax, (TCADPoint3D{200, 175, 3}));
    EXPECT_EQ(C.LTScale(), 2.5);
    EXPECT_EQ(C.PDMode(), 34);
    EXPECT_EQ(H.PDSIZE, -1.5);
    EXPECT_EQ(H.TILEMODE, 0);
    EXPECT_EQ(C.PaperSpace, 1);
    EXPECT_EQ(H.DIMASZ, 2.5);
    EXPECT_EQ(H.DIMALTF, 0.0394);
    EXPECT_EQ(H.DIMLFAC, 3);
    EXPECT_EQ(H.DIMPOST, "<> mm");
    EXPECT_EQ(H.DIMAPOST, "[]\"");
    EXPECT_EQ(H.UCSORG, (TCADPoint3D{0, 0, 9}));
    EXPECT_FALSE(H.MEASUREMENT);
    EXPECT_EQ(H.DIMALT, std::string(Tag) == "AC1015");  // DIMALT is read from AC1015 on
  }
}

TEST(DwgReader, DamagedHeaderSectionsKeepDefaultsOrWhatWasRead) {
  dwgtest::TInstalled Decoders;
  dwgw::TFileWriter W;
  W.Header.LtScale = 2.5;
  W.Header.PdMode = 3;
  W.Header.TileMode = 0;
  W.Objects = {Entity(0x10)};
  const TcdDWGConverter Fresh;
  {
    // Without its sentinel the section is not read; the objects are.
    W.HeaderSentinel = false;
    TcdDWGConverter C;
    Load(C, W.Build());
    EXPECT_EQ(C.LTScale(), Fresh.LTScale());
    EXPECT_EQ(C.PDMode(), Fresh.PDMode());
    EXPECT_EQ(BlockCount(C), 1);
    W.HeaderSentinel = true;
  }
  {
    // Data of 10 bytes: TILEMODE and PDMODE are in them, LTSCALE is not.
    dwgw::Bytes File = W.Build();
    const size_t Header = File[25 + 1] | File[25 + 2] << 8;
    File[Header + 16] = 10;
    File[Header + 17] = File[Header + 18] = File[Header + 19] = 0;
    TcdDWGConverter C;
    Load(C, File);
    EXPECT_EQ(C.PDMode(), 3);
    EXPECT_EQ(C.PaperSpace, 1);
    EXPECT_EQ(C.LTScale(), Fresh.LTScale());
    EXPECT_EQ(BlockCount(C), 1);
  }
}

TEST(DwgReader, ClassesMapTypeNumbers) {
  dwgw::TFileWriter W;
  W.Classes = {{500, "app", "AcDbHatch", "hatch", 0x1F2},
               {501, "app", "AcDbX", "UNKNOWN_ENTITY", 0x1F2},
               {502, "app", "AcDbY", "UNKNOWN_OBJECT", 0x1F3},
               {499, "app", "AcDbZ", "LWPOLYLINE", 0x1F2},
               {510, "app", "AcDbRasterImage", "IMAGE", 0x1F2},
               {503, "app", "AcDbLayout", "LAYOUT", 0x1F3}};
  TcdDWGConverter C;
  dwgw::Bytes File = W.Build();
  dwgtest::LoadSource(C, File);
  TdwgReader R(&C);
  R.SetVersion(DwgR2000);
  R.ReadHeader();
  EXPECT_EQ(R.MapClassNumber(500), 78);
  EXPECT_EQ(R.MapClassNumber(501), 83);
  EXPECT_EQ(R.MapClassNumber(502), 502);
  EXPECT_EQ(R.MapClassNumber(503), 82);
  EXPECT_EQ(R.MapClassNumber(510), 54);
  EXPECT_EQ(R.MapClassNumber(499), 499);
  EXPECT_EQ(R.MapClassNumber(600), 600);
  // A class section without its sentinel maps nothing.
  W.ClassSentinel = false;
  File = W.Build();
  TcdDWGConverter C2;
  dwgtest::LoadSource(C2, File);
  TdwgReader R2(&C2);
  R2.SetVersion(DwgR2000);
  R2.ReadHeader();
  EXPECT_TRUE(R2.ClassMap().empty());
}

TEST(DwgReader, ImagesComeOnlyThroughAClass) {
  dwgtest::TInstalled Decoders;
  dwgtest::TScopedRow Image(54, dwgtest::Row<dwgtest::TTestEntity, TcdDXFLine>());
  dwgw::TFileWriter W;
  W.Classes = {{510, "app", "AcDbRasterImage", "IMAGE", 0x1F2}};
  W.Objects = {Entity(0x20, 0, 0, 54), Entity(0x21, 0, 0, 510), Entity(0x22, 0, 0, 19)};
  TcdDWGConverter C;
  Load(C, W.Build());
  EXPECT_EQ(dwgtest::ReadLog(), (std::vector<Cardinal>{0x21, 0x22}));
}

TEST(DwgReader, ObjectMapKeepsEveryHandleAndDropsBadLocations) {
  dwgtest::TInstalled Decoders;
  dwgw::TFileWriter W;
  for (uint32_t H = 0x30; H < 0x30 + 2000; ++H) W.Objects.push_back(Entity(H));
  // Two handles of one object read it once (noted); a location before the
  // data and one past the file are dropped and counted.
  W.ExtraPairs = {{0x9000, 0}, {0x9001, -100000}, {0x9002, 50000000}};
  const dwgw::Bytes File = W.Build();
  TcdDWGConverter C;
  Load(C, File);
  EXPECT_EQ(BlockCount(C), 2000);
  const TcdLoadNote* Bad = C.LoadNotes().Find(DwgNoteBadLocation);
  ASSERT_NE(Bad, nullptr);
  EXPECT_EQ(Bad->Count, 2);
  const TcdLoadNote* Shared = C.LoadNotes().Find(DwgNoteSharedObject);
  ASSERT_NE(Shared, nullptr);
  EXPECT_EQ(Shared->Count, 1);
  EXPECT_EQ(Shared->FirstName, "handle 0x9000");
  EXPECT_EQ(dwgtest::ReadLog().size(), 2000u);
  EXPECT_EQ(dwgtest::ReadLog().front(), 0x30u);
  EXPECT_EQ(dwgtest::ReadLog().back(), 0x30u + 1999);
}

TEST(DwgReader, MapInAnyOrderIsSortedOnce) {
  dwgtest::TInstalled Decoders;
  dwgw::TFileWriter W;
  for (uint32_t H = 1; H <= 3000; ++H) W.Objects.push_back(Entity(H * 3));
  W.MapOrder.resize(W.Objects.size());
  std::iota(W.MapOrder.begin(), W.MapOrder.end(), size_t{0});
  std::mt19937 Random(7);
  std::shuffle(W.MapOrder.begin(), W.MapOrder.end(), Random);
  TcdDWGConverter C;
  dwgtest::LoadSource(C, W.Build());
  TdwgReader R(&C);
  R.SetVersion(DwgR2000);
  R.ReadHeader();
  ASSERT_EQ(R.ObjectMap().size(), 3000u);
  for (size_t K = 0; K < 3000; ++K) {
    EXPECT_EQ(R.ObjectMap()[K].Handle(), (K + 1) * 3);
    EXPECT_EQ(R.ObjectMap()[K].Location(), static_cast<Int64>(W.ObjectOffsets()[K]));
  }
  EXPECT_EQ(R.FindHandle(3 * 1234), 1233);
  EXPECT_EQ(R.FindHandle(4), -1);
  EXPECT_EQ(R.FindHandle(0xFFFFFFFF), -1);
}

TEST(DwgReader, DamagedObjectsAreDroppedAndNoted) {
  dwgtest::TInstalled Decoders;
  dwgw::TFileWriter W;
  W.Objects = {Entity(0x40), Entity(0x41), Entity(0x42), Entity(0x43), Entity(0x44), Entity(0x45)};
  // 0x41: extended data of a negative size; 0x42: more data bits stated than
  // the object holds; 0x43: its handles run past its end; 0x45: extended
  // data past its end.
  W.Objects[1].XData = {{0x12, {1, 2, 3}}};
  W.Objects[3].Body = [](dwgw::TBitWriter& B) { B.RC(0x44); };
  const dwgw::Bytes Good = W.Build();
  dwgw::Bytes File = Good;
  // The xdata size of 0x41 (a BS of code 1 just after the handle): turn it
  // into code 0 with the value -3.
  {
    dwgw::TObject O = W.Objects[1];
    dwgw::TBitWriter B;
    B.BS(19);
    B.RL(0);
    B.H(0, 0x41);
    B.BSCode(0, static_cast<uint16_t>(-3));
    B.H(5, 0x12);
    B.Raw({1, 2, 3});
    B.BS(0);
    B.H(4, 0);
    B.H(4, 0);
    W.Objects[1].Raw = B.Data();
    dwgw::TBitWriter Big;
    Big.BS(19);
    Big.RL(0xFFFFFF);
    Big.H(0, 0x42);
    Big.BS(0);
    Big.H(4, 0);
    Big.H(4, 0);
    W.Objects[2].Raw = Big.Data();
    // 0x45: extended data of 200 bytes in an object of a few.
    dwgw::TBitWriter Past;
    Past.BS(19);
    Past.RL(0);
    Past.H(0, 0x45);
    Past.BS(200);
    Past.H(5, 0x12);
    Past.Raw({1, 2, 3});
    W.Objects[5].Raw = Past.Data();
  }
  File = W.Build();
  TcdDWGConverter C;
  Load(C, File);
  EXPECT_EQ(BlockCount(C), 2);  // 0x40 and 0x44
  const TcdLoadNote* N = C.LoadNotes().Find(DwgNoteUnreadable);
  ASSERT_NE(N, nullptr);
  EXPECT_EQ(N->Count, 4);
  EXPECT_EQ(DwgNoteText(*N), "4 objects unreadable, the first at offset 0x" +
                                 Format("%x", {static_cast<Int64>(W.ObjectOffsets()[1])}) + ", type 19");
  // The objects made are kept, not freed: one may have been looked up.
  EXPECT_GE(C.KeptObjectCount(), 3u);
}

TEST(DwgReader, DeepOwnerChainsAreBounded) {
  dwgtest::TInstalled Decoders;
  dwgw::TFileWriter W;
  // Each entity is owned by the next one: 100,000 deep.
  const uint32_t Count = 100000;
  W.Objects.reserve(Count);
  for (uint32_t K = 0; K < Count; ++K) W.Objects.push_back(Entity(0x100 + K, K + 1 < Count ? 0x101 + K : 0));
  TcdDWGConverter C;
  EXPECT_NO_THROW(Load(C, W.Build()));
  const TcdLoadNote* Deep = C.LoadNotes().Find(DwgNoteDeepReference);
  ASSERT_NE(Deep, nullptr);
  EXPECT_GT(Deep->Count, 0);
  EXPECT_EQ(dwgtest::ReadLog().size(), Count);  // every object read once
  // A negative location among them neither crashes nor reads.
  W.Objects.resize(10);
  W.ExtraPairs = {{0x50, -static_cast<int64_t>(W.Build().size())}};
  TcdDWGConverter D;
  EXPECT_NO_THROW(Load(D, W.Build()));
}

TEST(DwgReader, OwnersReadOnDemandFinishTheirEntities) {
  dwgtest::TInstalled Decoders;
  dwgw::TFileWriter W;
  // 0x60 lies in block 0x70, whose entities are 0x60 .. 0x62; 0x61 is a
  // layout, left for the map-order pass while the block is read.
  dwgw::TObject Block;
  Block.Handle = 0x70;
  Block.Type = 49;
  Block.Body = [](dwgw::TBitWriter& B) {
    B.H(4, 0x60);
    B.H(4, 0x62);
  };
  dwgw::TObject Layout;
  Layout.Handle = 0x61;
  Layout.Type = 82;
  W.Objects = {Entity(0x60, 0x70, 0x61), Layout, Entity(0x62, 0x70), Block, Entity(0x80)};
  TcdDWGConverter C;
  Load(C, W.Build());
  // 0x60 asks for its owner 0x70, which reads its entities 0x60 (itself,
  // being read) .. 0x62, skipping the layout; the map pass reads the rest.
  EXPECT_EQ(dwgtest::ReadLog(), (std::vector<Cardinal>{0x60, 0x70, 0x62, 0x61, 0x80}));
  TcdDXFBlock* B = nullptr;
  for (Integer K = 0; K < C.Blocks()->CountChildEntities(); ++K)
    if (C.Blocks()->ChildEntityAt(K)->GetEntityHandle() == 0x70) B = dynamic_cast<TcdDXFBlock*>(C.Blocks()->ChildEntityAt(K));
  ASSERT_NE(B, nullptr);
  EXPECT_EQ(B->CountChildEntities(), 2);
  EXPECT_EQ(BlockCount(C), 1);  // 0x80
}

TEST(DwgReader, StopAndProgress) {
  dwgtest::TInstalled Decoders;
  dwgw::TFileWriter W;
  for (uint32_t H = 1; H <= 1000; ++H) W.Objects.push_back(Entity(H));
  const dwgw::Bytes File = W.Build();
  TcdDWGConverter C;
  dwgtest::LoadSource(C, File);
  std::vector<std::pair<Integer, Integer>> Calls;
  ReadDwgSource(C, [&](Integer Stage, Integer Percent) { Calls.push_back({Stage, Percent}); });
  ASSERT_GE(Calls.size(), 3u);
  EXPECT_EQ(Calls.front(), (std::pair<Integer, Integer>{0, 0}));
  EXPECT_EQ(Calls.back(), (std::pair<Integer, Integer>{2, 100}));
  for (size_t K = 1; K + 1 < Calls.size(); ++K) EXPECT_GT(Calls[K].second, Calls[K - 1].second);
  EXPECT_LE(Calls.size(), 103u);  // once per percent
  // A stop asked for during the load ends it between two objects.
  TcdDWGConverter D;
  dwgtest::LoadSource(D, File);
  ReadDwgSource(D, [&](Integer Stage, Integer Percent) {
    if (Stage == 1 && Percent >= 10) D.BeginReading();
  });
  EXPECT_LT(BlockCount(D), 200);
  EXPECT_NE(D.LoadNotes().Find(DwgNoteStopped), nullptr);
}

namespace {

class THeadReader : public TdwgObject {
public:
  TcdDXFEntity* GetOwner(TdwgReader&) override { return nullptr; }
  void ReadObject(TdwgBitCursor&) override {}
};

}  // namespace

TEST(DwgReader, TableEntryHeadsAndOwnedHandles) {
  for (const int Version : {4, 5, 6, 7}) {
    SCOPED_TRACE(Version);
    dwgw::TBitWriter W;
    if (Version < 6) W.RL(1234);
    W.BL(3);
    if (Version >= 7) W.B(1);
    W.TV("LAYER1", true);
    W.B(1);   // bit 6
    W.BS(5);  // external reference index
    W.B(1);   // bit 4
    // Owned handles: two, or a list of three.
    if (Version < 7) {
      W.H(4, 0x20);
      W.H(4, 0x2F);
    } else {
      W.H(4, 0x21);
      W.H(4, 0x22);
      W.H(4, 0x23);
    }
    THeadReader O;
    O.Version = static_cast<Byte>(Version);
    O.OwnedCount = 3;
    TdwgBitCursor C(TByteReader(W.Data().data(), W.Data().size(), "test"), 0);
    std::string Name;
    Integer Flags = 0;
    O.ReadTableEntryHeader(C, nullptr, Name, Flags);
    EXPECT_EQ(Name, "LAYER1");
    EXPECT_EQ(Flags, 64 | 16);
    O.ReadOwnedHandles(C);
    if (Version < 7) {
      EXPECT_EQ(O.FirstOwned, 0x20u);
      EXPECT_EQ(O.LastOwned, 0x2Fu);
      EXPECT_TRUE(O.OwnedHandles.empty());
    } else {
      EXPECT_EQ(O.OwnedHandles, (std::vector<Cardinal>{0x21, 0x22, 0x23}));
      EXPECT_EQ(O.FirstOwned, 0x21u);
      EXPECT_EQ(O.LastOwned, 0x23u);
      // A count the bits left cannot hold is refused before any allocation.
      TdwgBitCursor Short(TByteReader(W.Data().data(), W.Data().size(), "test"), 0);
      O.OwnedCount = 0x7FFFFFFF;
      EXPECT_THROW(O.ReadOwnedHandles(Short), EReadError);
    }
  }
}

namespace {

// Replaces its model by another line while it resolves its references.
class TReplacing : public dwgtest::TTestEntity {
public:
  static inline TcdDXFEntity* First = nullptr;
  static inline TcdDXFEntity* Second = nullptr;
  void ResolveReferences(TdwgReader& R) override {
    First = Entity;
    R.ReplaceModel(*this, std::make_unique<TcdDXFLine>());
    Second = Entity;
  }
};

}  // namespace

TEST(DwgReader, AReplacedModelIsKeptAndTheMapFollows) {
  dwgtest::TInstalled Decoders;
  dwgtest::TScopedRow Replacing(27, dwgtest::Row<TReplacing, TcdDXFLine>());
  dwgw::TFileWriter W;
  W.Objects = {Entity(0x10, 0, 0, 27), Entity(0x11)};
  TcdDWGConverter C;
  dwgtest::LoadSource(C, W.Build());
  TdwgReader R(&C);
  R.SetVersion(DwgR2000);
  R.ReadAll();
  ASSERT_NE(TReplacing::First, TReplacing::Second);
  EXPECT_EQ(R.ObjectByHandle(0x10), TReplacing::Second);
  EXPECT_EQ(C.LayoutAt(0)->Block()->ChildEntityAt(0), TReplacing::Second);
  EXPECT_EQ(TReplacing::Second->GetEntityHandle(), 0x10);
  EXPECT_EQ(C.KeptObjectCount(), 1u);  // the first model, alive
}

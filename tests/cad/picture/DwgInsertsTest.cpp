// Block references through the test writer and back: inserts and their
// scale flags, multiple inserts, the dimension kinds, leaders, and a block
// that inserts itself.
#include "cad/picture/DWGImage.h"
#include "cad/io/dwg/DWGInserts.h"
#include "cad/model/annotations/DXFAnnotations.h"
#include "platform/graphics/Graphics.h"
#include "tests/cad/picture/DwgPictureSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double InsertsPi = 3.14159265358979323846;

// A block "B" (header 0x60, begin entity 0x61) of one line (0x62).
std::vector<dwgw::TObject> InsertsBlock(int V) {
  dwgw::TBlockHeader B;
  B.Name = "B";
  B.BlockEntity = 0x61;
  B.FirstEntity = B.LastEntity = 0x62;
  return {dwgw::BlockHeaderObject(V, 0x60, B), dwgw::BlockBeginObject(V, 0x61, 0x60, "B"),
          dwgdraw::Line(V, 0x62, 0, 0x60)};
}

}  // namespace

TEST(DwgInserts, ScaleFlagsAndDefaults) {
  struct TCase {
    int Flags;
    dwgw::TPoint Stored;
    TCADPoint3D Expected;
  } Cases[] = {{0, {2, 3, 4}, {2, 3, 4}},
               {0, {2, 2, 2}, {2, 2, 2}},   // y and z stored as their default x
               {1, {1, 5, 6}, {1, 5, 6}},
               {1, {1, 1, 1}, {1, 1, 1}},   // both DD values at their default 1
               {2, {7, 0, 0}, {7, 7, 7}},
               {3, {9, 9, 9}, {1, 1, 1}}};  // nothing stored
  for (int V = 4; V <= 6; ++V) {
    SCOPED_TRACE("version index " + std::to_string(V));
    std::vector<dwgw::TObject> Objects = InsertsBlock(V);
    uint32_t H = 0x80;
    for (const TCase& Case : Cases) {
      dwgw::TInsertRecord I;
      I.Block = 0x60;
      I.Base = {1, 2, 0};
      I.ScaleFlags = Case.Flags;
      I.Scale = V >= 6 ? Case.Stored : dwgw::TPoint{Case.Expected.x, Case.Expected.y, Case.Expected.z};
      I.Rotation = InsertsPi / 2;
      Objects.push_back(dwgw::InsertObject(V, H++, I));
    }
    const auto D = dwgdraw::Load(V, Objects);
    EXPECT_TRUE(D->Converter.LoadNotes().Empty());
    auto* Block = dynamic_cast<TcdDXFBlock*>(D->ByHandle(0x60));
    ASSERT_NE(Block, nullptr);
    ASSERT_EQ(D->Model()->CountChildEntities(), 6);
    for (size_t K = 0; K < 6; ++K) {
      SCOPED_TRACE(K);
      auto* I = dynamic_cast<TcdDXFInsert*>(D->Model()->ChildEntityAt(static_cast<Integer>(K)));
      ASSERT_NE(I, nullptr);
      EXPECT_EQ(I->Scale(), Cases[K].Expected);
      EXPECT_EQ(I->Block(), Block);
      EXPECT_EQ(I->BasePoint(), (TCADPoint3D{1, 2, 0}));
      EXPECT_NEAR(I->Rotation(), 90.0f, 1e-4);
    }
  }
}

// A multiple insert of 3 columns and 2 rows is one block reference.
TEST(DwgInserts, MultipleInsertIsOneInsert) {
  const int V = 6;
  std::vector<dwgw::TObject> Objects = InsertsBlock(V);
  dwgw::TInsertRecord I;
  I.Block = 0x60;
  I.Columns = 3;
  I.Rows = 2;
  Objects.push_back(dwgw::InsertObject(V, 0x80, I));
  Objects.push_back(dwgdraw::Line(V, 0x81, 0));
  const auto D = dwgdraw::Load(V, Objects);
  EXPECT_TRUE(D->Converter.LoadNotes().Empty());
  ASSERT_EQ(D->Model()->CountChildEntities(), 2);
  auto* Insert = dynamic_cast<TcdDXFInsert*>(D->Model()->ChildEntityAt(0));
  ASSERT_NE(Insert, nullptr);
  EXPECT_EQ(Insert->Block(), D->ByHandle(0x60));
  // The line after it is read at its place: the extra fields were read.
  EXPECT_NE(dynamic_cast<TcdDXFLine*>(D->Model()->ChildEntityAt(1)), nullptr);
}

TEST(DwgInserts, DimensionKinds) {
  for (int V = 4; V <= 6; ++V) {
    SCOPED_TRACE("version index " + std::to_string(V));
    std::vector<dwgw::TObject> Objects = InsertsBlock(V);
    dwgw::TDimStyleRecord Style;
    Style.Name = "ISO";
    Objects.push_back(dwgw::DimStyleObject(V, 0x50, Style));
    uint32_t H = 0x80;
    for (int Type = 20; Type <= 26; ++Type) {
      dwgw::TDimensionRecord R;
      R.Type = Type;
      R.Def = {1, 2, 0};
      R.Lin1 = {3, 4, 0};
      R.Lin2 = {5, 6, 0};
      R.Text[0] = 7;
      R.Text[1] = 8;
      R.Override = "<> mm";
      R.StoredFlags = Type == 21 ? 0 : 1;
      R.Flags2 = 1;
      R.Style = 0x50;
      R.Block = 0x60;
      R.Measurement = 2.75;
      R.IntegerOverrides = {{271, 1}, {77, 1}};
      Objects.push_back(dwgw::DimensionObject(V, H++, R));
    }
    const auto D = dwgdraw::Load(V, Objects);
    EXPECT_EQ(D->Converter.LoadNotes().Find(DwgNoteUnreadable), nullptr);
    ASSERT_EQ(D->Model()->CountChildEntities(), 7);
    const Byte Forms[] = {6 | 64, 0 | 128, 1, 5, 2, 4, 3};
    for (Integer K = 0; K < 7; ++K) {
      SCOPED_TRACE(20 + K);
      auto* Dim = dynamic_cast<TcdDXFDimension*>(D->Model()->ChildEntityAt(K));
      ASSERT_NE(Dim, nullptr);
      EXPECT_EQ(Dim->Flags, Forms[K]);
      EXPECT_EQ(Dim->DefPoint(), (TCADPoint3D{1, 2, 0}));
      EXPECT_EQ(Dim->TextPosition, (TCADPoint3D{7, 8, 0}));
      EXPECT_EQ(Dim->TextOverride(), "<> mm");
      EXPECT_EQ(Dim->Style(), D->ByHandle(0x50));
      EXPECT_EQ(Dim->Block(), D->ByHandle(0x60));
      // AC1015 on, the measured value; the overrides in the dimension's
      // own copy of its style.
      EXPECT_EQ(Dim->Measurement, V >= 6 ? 2.75 : 0);
      ASSERT_NE(Dim->OwnStyle(), nullptr);
      EXPECT_EQ(Dim->OwnStyle()->Decimals, 1);
      EXPECT_EQ(Dim->OwnStyle()->TextAbove, 1);
      EXPECT_EQ(Dim->Style()->Decimals, 4);
      if (K < 5) {
        EXPECT_EQ(Dim->LinDefPoint1(), (TCADPoint3D{3, 4, 0}));
        EXPECT_EQ(Dim->LinDefPoint2(), (TCADPoint3D{5, 6, 0}));
      }
    }
  }
}

TEST(DwgInserts, LeadersArrowSizeDirectionAndBlock) {
  for (int V = 5; V <= 6; ++V) {
    SCOPED_TRACE("version index " + std::to_string(V));
    std::vector<dwgw::TObject> Objects = InsertsBlock(V);
    // Variable 41 of the extended data wins; x direction (0, 1, 0); the
    // path is too short for the arrow, so finishing keeps its rotation.
    dwgw::TLeaderRecord A;
    A.Points = {{0, 0, 0}, {0.1, 0, 0}};
    A.XDirection = {0, 1, 0};
    A.ArrowSize = 0.25;
    A.XDataArrowSize = 0.5;
    A.ArrowBlock = 0x60;
    dwgw::TLeaderRecord B;
    B.Points = {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}};
    B.ArrowSize = 0.25;
    B.PathType = 1;
    Objects.push_back(dwgw::LeaderObject(V, 0x80, A));
    Objects.push_back(dwgw::LeaderObject(V, 0x81, B));
    const auto D = dwgdraw::Load(V, Objects);
    EXPECT_TRUE(D->Converter.LoadNotes().Empty());
    auto* La = dynamic_cast<TcdDXFLeader*>(D->ByHandle(0x80));
    auto* Lb = dynamic_cast<TcdDXFLeader*>(D->ByHandle(0x81));
    ASSERT_NE(La, nullptr);
    ASSERT_NE(Lb, nullptr);
    EXPECT_FLOAT_EQ(La->ArrowSize(), 0.5f);
    EXPECT_NEAR(La->Arrow()->Rotation(), 90.0f, 1e-4);
    EXPECT_EQ(La->Arrow()->Block(), D->ByHandle(0x60));
    EXPECT_EQ(La->ControlCount(), 2);
    // Without the variable: AC1014 its own field, AC1015 the drawing's
    // DIMSCALE x DIMASZ (the writer's 1 x 0.18).
    EXPECT_FLOAT_EQ(Lb->ArrowSize(), V == 5 ? 0.25f : 0.18f);
    EXPECT_EQ(Lb->IsSpline, 1);
    EXPECT_EQ(Lb->ControlCount(), 3);
  }
}

// A block holding an insert of itself (a damaged or hostile file) loads; the
// model cuts the cycle, notes it, and the drawing paints.
TEST(DwgInserts, SelfInsertingBlockLoadsAndPaints) {
  for (int V = 4; V <= 6; ++V) {
    SCOPED_TRACE("version index " + std::to_string(V));
    dwgw::TBlockHeader B;
    B.Name = "SELF";
    B.BlockEntity = 0x61;
    B.FirstEntity = 0x62;
    B.LastEntity = 0x63;
    dwgw::TInsertRecord Inner;
    Inner.Block = 0x60;
    Inner.Base = {5, 5, 0};
    dwgw::TEntityCommon Owned;
    Owned.Mode = 0;
    Owned.Owner = 0x60;
    dwgw::TInsertRecord Outer;
    Outer.Block = 0x60;
    dwgw::TFileWriter W(dwgdraw::Tag(V));
    // The insert comes first: the line after it still joins the block.
    W.Objects = {dwgw::BlockHeaderObject(V, 0x60, B), dwgw::BlockBeginObject(V, 0x61, 0x60, "SELF"),
                 dwgw::InsertObject(V, 0x62, Inner, Owned), dwgdraw::Line(V, 0x63, 0, 0x60),
                 dwgw::InsertObject(V, 0x70, Outer)};
    TcdDWGImage Picture;
    dwgdraw::LoadPicture(Picture, W.Build(), false);
    TcdDXFConverter* C = Picture.Converter();
    ASSERT_NE(C, nullptr);
    EXPECT_NE(C->LoadNotes().Find(CADNoteBlockCycle), nullptr);
    auto* Block = C->BlockByName("SELF");
    ASSERT_NE(Block, nullptr);
    ASSERT_EQ(Block->CountChildEntities(), 2);
    EXPECT_EQ(static_cast<TcdDXFInsert*>(Block->ChildEntityAt(0))->Block(), Block);
    EXPECT_NE(dynamic_cast<TcdDXFLine*>(Block->ChildEntityAt(1)), nullptr);
    TBitmap Bitmap(64, 64);
    Picture.PaintInRect(Bitmap.Canvas(), TRect{0, 0, 64, 64});
  }
}

// Blocks that reach themselves through two or three others (a damaged or
// hostile file): the cycle is cut and noted as a block inserting itself is.
TEST(DwgInserts, BlockCyclesOfTwoAndThreeAreCutAndNoted) {
  for (int Length : {1, 2, 3}) {
    for (int V = 4; V <= 6; ++V) {
      SCOPED_TRACE("cycle of " + std::to_string(Length) + ", version index " + std::to_string(V));
      dwgw::TFileWriter W(dwgdraw::Tag(V));
      // Block K (header 0x60 + 16 K) holds an insert of block K + 1, the
      // last one an insert of the first, and a line.
      for (int K = 0; K < Length; ++K) {
        const uint32_t H = 0x60 + 16 * static_cast<uint32_t>(K);
        dwgw::TBlockHeader B;
        B.Name = "C" + std::to_string(K);
        B.BlockEntity = H + 1;
        B.FirstEntity = H + 2;
        B.LastEntity = H + 3;
        dwgw::TInsertRecord Inner;
        Inner.Block = 0x60 + 16 * static_cast<uint32_t>((K + 1) % Length);
        Inner.Base = {1, 1, 0};
        dwgw::TEntityCommon Owned;
        Owned.Mode = 0;
        Owned.Owner = H;
        for (const dwgw::TObject& O : {dwgw::BlockHeaderObject(V, H, B), dwgw::BlockBeginObject(V, H + 1, H, B.Name),
                                 dwgw::InsertObject(V, H + 2, Inner, Owned), dwgdraw::Line(V, H + 3, 0, H)})
          W.Objects.push_back(O);
      }
      dwgw::TInsertRecord Outer;
      Outer.Block = 0x60;
      W.Objects.push_back(dwgw::InsertObject(V, 0x100, Outer));
      TcdDWGImage Picture;
      dwgdraw::LoadPicture(Picture, W.Build(), false);
      TcdDXFConverter* C = Picture.Converter();
      ASSERT_NE(C, nullptr);
      const auto* Note = C->LoadNotes().Find(CADNoteBlockCycle);
      ASSERT_NE(Note, nullptr);
      EXPECT_GE(Note->Count, 1);
      for (int K = 0; K < Length; ++K) {
        auto* Block = C->BlockByName("C" + std::to_string(K));
        ASSERT_NE(Block, nullptr);
        EXPECT_EQ(Block->CountChildEntities(), 2);
      }
      // The drawing is walked once round the cycle, not without end.
      TCADDrawParams P;
      P.Matrix = IdentityMatrix4x3();
      Integer Visits = 0;
      C->IterateEntities(&P, [&](TcdDXFEntity*) { return ++Visits < 1000; }, nullptr);
      EXPECT_LT(Visits, 1000);
      TBitmap Bitmap(64, 64);
      Picture.PaintInRect(Bitmap.Canvas(), TRect{0, 0, 64, 64});
    }
  }
}

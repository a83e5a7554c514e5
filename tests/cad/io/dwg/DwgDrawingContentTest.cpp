// What binary drawings hold beyond their plain entities, read through the
// reader: the cells of a multiple insert and the true colour of an entity.
#include "cad/io/dwg/DWGReader.h"
#include "cad/model/entities/DXFCurves.h"
#include "tests/cad/io/dwg/DwgDrawingSupport.h"

#include <gtest/gtest.h>

// A multiple insert of 3 columns and 2 rows (the writer's spacings: 10
// between columns, 20 between rows) keeps its cells: its box holds all six.
TEST(DwgDrawingContent, MultipleInsertKeepsItsCells) {
  for (int V = 4; V <= 6; ++V) {
    SCOPED_TRACE("version index " + std::to_string(V));
    dwgw::TBlockHeader Header;
    Header.Name = "B";
    Header.BlockEntity = 0x61;
    Header.FirstEntity = Header.LastEntity = 0x62;
    std::vector<dwgw::TObject> Objects = {dwgw::BlockHeaderObject(V, 0x60, Header),
                                          dwgw::BlockBeginObject(V, 0x61, 0x60, "B"),
                                          dwgdraw::Line(V, 0x62, 0, 0x60, {0, 0, 0}, {5, 0, 0})};
    dwgw::TInsertRecord I;
    I.Block = 0x60;
    I.Base = {100, 200, 0};
    I.Columns = 3;
    I.Rows = 2;
    Objects.push_back(dwgw::InsertObject(V, 0x80, I));
    const auto D = dwgdraw::Load(V, Objects);
    auto* Insert = dynamic_cast<TcdDXFInsert*>(D->Model()->ChildEntityAt(0));
    ASSERT_NE(Insert, nullptr);
    EXPECT_EQ(Insert->Columns(), 3);
    EXPECT_EQ(Insert->Rows(), 2);
    EXPECT_DOUBLE_EQ(Insert->ColumnSpacing(), 10);
    EXPECT_DOUBLE_EQ(Insert->RowSpacing(), 20);
    TCADBox3D Box;
    Insert->GetEntityBox(Box);
    EXPECT_DOUBLE_EQ(Box.x1, 100);
    EXPECT_DOUBLE_EQ(Box.x2, 125);
    EXPECT_DOUBLE_EQ(Box.y2, 200);
    EXPECT_DOUBLE_EQ(Box.y1, 220);
  }
}

// An AC1018 line with a true colour of its own draws in it; one with its
// index only keeps the index colour.
TEST(DwgDrawingContent, TrueColourOfAnEntityIsItsColour) {
  dwgw::TFileWriter W("AC1018");
  const int V = W.Version();
  dwgw::TEntityCommon Own;
  Own.Color = 5;
  Own.TrueColor = 0xC2FF8040;  // red 0xFF, green 0x80, blue 0x40
  W.Objects.push_back(dwgw::EntityObject(V, 0x100, 19, Own, dwgdraw::LineFields(V, {0, 0, 0}, {1, 1, 0})));
  dwgw::TEntityCommon Index;
  Index.Color = 5;
  W.Objects.push_back(dwgw::EntityObject(V, 0x101, 19, Index, dwgdraw::LineFields(V, {0, 2, 0}, {1, 3, 0})));
  const dwgw::Bytes Data = W.Build();
  TcdDWGConverter C;
  TMemoryStream S;
  S.WriteBuffer(Data.data(), static_cast<Int64>(Data.size()));
  S.SetPosition(0);
  LoadDwgStream(C, &S, "colours.dwg");
  TcdDXFBlock* Model = C.LayoutAt(0)->Block();
  ASSERT_EQ(Model->CountChildEntities(), 2);
  EXPECT_EQ(Model->ChildEntityAt(0)->GetColorCode(), 0x4080FF);
  EXPECT_EQ(Model->ChildEntityAt(1)->GetColorCode(), TcdDXFConverter::ColorFromIndex(5));
}

// A release-12 multiple insert stores its columns, rows and spacings (option
// bits 16 to 128) before its extrusion (256): all are read in their place.
TEST(DwgDrawingContent, Release12MultipleInsertReadsItsCells) {
  dwgw::TR12Writer W;
  dwgw::Bytes Base;
  dwgw::PutRD(Base, 0);
  dwgw::PutRD(Base, 0);
  dwgw::Bytes Line;
  for (double V : {0.0, 0.0, 0.0, 5.0, 0.0, 0.0}) dwgw::PutRD(Line, V);
  W.BlockRecords = {dwgw::R12Record(12, 0, 0, 0, {}, Base), dwgw::R12Record(1, 0, 0, 0, {}, Line),
                    dwgw::R12Record(13, 0, 0, 0, {}, {})};
  W.BlockNames = {{"CELL", 0, 0}};
  dwgw::Bytes I;
  dwgw::PutRS(I, 0);
  dwgw::PutRD(I, 100);
  dwgw::PutRD(I, 200);
  dwgw::PutRS(I, 3);
  dwgw::PutRS(I, 2);
  dwgw::PutRD(I, 10);
  dwgw::PutRD(I, 20);
  for (double V : {0.0, 0.0, 1.0}) dwgw::PutRD(I, V);
  W.Entities = {dwgw::R12Record(14, 0, 0, 0x10 | 0x20 | 0x40 | 0x80 | 0x100, {}, I)};
  const dwgw::Bytes Data = W.Build();
  TcdDWGConverter C;
  TMemoryStream S;
  S.WriteBuffer(Data.data(), static_cast<Int64>(Data.size()));
  S.SetPosition(0);
  LoadDwgStream(C, &S, "r12.dwg");
  TcdDXFBlock* Model = C.LayoutAt(0)->Block();
  ASSERT_EQ(Model->CountChildEntities(), 1);
  auto* Insert = dynamic_cast<TcdDXFInsert*>(Model->ChildEntityAt(0));
  ASSERT_NE(Insert, nullptr);
  EXPECT_EQ(Insert->Block(), C.BlockByName("CELL"));
  EXPECT_EQ(Insert->Columns(), 3);
  EXPECT_EQ(Insert->Rows(), 2);
  TCADPoint3D Extrusion;
  Insert->GetExtrusionDir(Extrusion);
  EXPECT_EQ(Extrusion, (TCADPoint3D{0, 0, 1}));
  TCADBox3D Box;
  Insert->GetEntityBox(Box);
  EXPECT_DOUBLE_EQ(Box.x2, 125);
  EXPECT_DOUBLE_EQ(Box.y1, 220);
}

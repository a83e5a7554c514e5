// Sections, tables, header variables and objects as the reader builds them,
// with the faults of files that list tables twice, late or out of order.
#include "cad/io/DXF.h"
#include "cad/model/core/CADConsts.h"
#include "cad/model/annotations/DXFAnnotations.h"
#include "cad/model/entities/DXFCurves.h"
#include "cad/model/special/DXFSpecial.h"
#include "cad/model/text/DXFText.h"
#include "platform/classes/Streams.h"
#include "tests/cad/io/DxfGroupWriter.h"
#include "tests/cad/io/support/DxfDump.h"
#include "tests/support/PeakMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

TDxfGroups& LayerTable(TDxfGroups& W, std::string_view Name, std::string_view Colour, std::string_view LineType) {
  W.G(0, "TABLE").G(2, "LAYER");
  W.G(0, "LAYER").G(2, Name).G(70, "0").G(62, Colour);
  if (!LineType.empty()) W.G(6, LineType);
  return W.G(0, "ENDTAB");
}

TDxfGroups& LineTypeTable(TDxfGroups& W) {
  W.G(0, "TABLE").G(2, "LTYPE");
  W.G(0, "LTYPE").G(2, "DASHED").G(70, "0").G(73, "2").G(40, "1.5").G(49, "1.0").G(49, "-0.5");
  return W.G(0, "ENDTAB");
}

TEST(DxfStructure, HeaderVariablesAndCodePage) {
  TDxfGroups W;
  W.G(0, "SECTION").G(2, "HEADER");
  W.G(9, "$ACADVER").G(1, "AC1015").G(9, "$DWGCODEPAGE").G(3, "ANSI_1251");
  W.G(9, "$UCSORG").G(10, "1").G(20, "2").G(30, "3").G(9, "$PDMODE").G(70, "35");
  W.G(9, "$UNKNOWN").G(40, "9").G(9, "$PDSIZE").G(40, "0.75");
  W.G(0, "ENDSEC").Eof();
  TcdDXFConverter C;
  LoadDxfText(C, W.Text());
  EXPECT_EQ(C.CodePage(), 1251);
  EXPECT_EQ(C.PDMode(), 35);
  EXPECT_DOUBLE_EQ(C.Header().PDSIZE, 0.75);  // the last variable, applied at the end
  EXPECT_DOUBLE_EQ(C.Header().UCSORG.z, 3);
  EXPECT_DOUBLE_EQ(C.LTScale(), 0);  // no $LTSCALE
}

// A line's dashes are LTSCALE x its own line-type scale (group 48) long; a
// drawing that gives no $LTSCALE (no header at all, a header without it, or
// 0) has the format's default 1, while the drawing's value reads 0 as read.
// Only a scale of 0 means the default: a tiny one is kept, a line of more
// patterns than a figure is cut into is drawn whole.
TEST(DxfStructure, LineTypeScalesAsTheFileGivesThem) {
  struct TCase {
    const char* Name;
    const char* Header;  // $LTSCALE's value; "" none; nullptr no HEADER
    const char* Own;     // group 48; nullptr none
    const char* Length;  // of the line along x
    double Dash;         // a whole dash's length
    size_t Pieces;       // 0: drawn whole
  };
  // The pattern is a dash of 1 and a gap of 0.5.
  const TCase Cases[] = {
      {"no header, own 0.5", nullptr, "0.5", "15", 0.5, 21},
      {"no $LTSCALE, own 0.5", "", "0.5", "15", 0.5, 21},
      {"$LTSCALE 0, own 0.5", "0", "0.5", "15", 0.5, 21},
      {"$LTSCALE 2, own 0.5", "2", "0.5", "15", 1, 11},
      {"$LTSCALE 2, own 0 (the default)", "2", "0", "15", 2, 6},
      {"no $LTSCALE, no own", "", nullptr, "15", 1, 11},
      {"own 1e-6", "", "1e-6", "15e-6", 1e-6, 11},
      {"$LTSCALE 1e-3, own 1e-3", "1e-3", "1e-3", "15e-6", 1e-6, 11},
      {"own 1e-6 over 10^6 patterns: whole", "", "1e-6", "15", 0, 0},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TDxfGroups W;
    if (Case.Header) {
      W.G(0, "SECTION").G(2, "HEADER").G(9, "$ACADVER").G(1, "AC1015");
      if (*Case.Header) W.G(9, "$LTSCALE").G(40, Case.Header);
      W.EndSection();
    }
    W.G(0, "SECTION").G(2, "TABLES");
    LineTypeTable(W).EndSection().BeginEntities();
    W.G(0, "LINE").G(8, "0").G(6, "DASHED");
    if (Case.Own) W.G(48, Case.Own);
    W.G(10, "0").G(20, "0").G(11, Case.Length).G(21, "0").EndSection().Eof();
    TcdDXFConverter C;
    LoadDxfText(C, W.Text());
    EXPECT_DOUBLE_EQ(C.LTScale(), Case.Header && *Case.Header ? std::atof(Case.Header) : 0);
    auto* L = Nth<TcdDXFLine>(C, 0);
    ASSERT_NE(L, nullptr);
    const std::vector<TCADPoint3D>& P = L->DrawnPoints();
    if (Case.Pieces == 0) {
      EXPECT_EQ(P.size(), 2u);
      continue;
    }
    EXPECT_EQ(P.size(), 2 * Case.Pieces);
    ASSERT_GE(P.size(), 4u);
    EXPECT_NEAR(P[3].x - P[2].x, Case.Dash, Case.Dash * 1e-5);
  }
}

// Entities name a layer before the tables define it: the layer made for
// them takes the record's colour and line type, and stays the one they
// point to.
TEST(DxfStructure, EntitiesBeforeTables) {
  TDxfGroups W;
  W.BeginEntities().Line("10", "WALL", 0, 0, 1, 1).EndSection();
  W.G(0, "SECTION").G(2, "TABLES");
  LineTypeTable(W);
  LayerTable(W, "WALL", "1", "DASHED");
  W.EndSection().Eof();
  TcdDXFConverter C;
  LoadDxfText(C, W.Text());
  auto* L = Nth<TcdDXFLine>(C, 0);
  ASSERT_NE(L, nullptr);
  TcdDXFLayer* Layer = C.LayerByName("WALL");
  EXPECT_EQ(L->GetEntityLayer(), Layer);
  EXPECT_EQ(Layer->GetColorCode(), TcdDXFConverter::ColorFromIndex(1));
  EXPECT_EQ(Layer->LineType(), C.LineTypeByName("DASHED"));
}

// Two LAYER tables (a merged file) and two TABLES sections: the records go
// into the first table, the first layer of a name wins, nothing the
// entities point to is freed.
TEST(DxfStructure, TablesReadTwiceMergeIntoTheFirst) {
  TDxfGroups W;
  W.G(0, "SECTION").G(2, "TABLES");
  LayerTable(W, "WALL", "1", "");
  LayerTable(W, "WALL", "3", "");
  LayerTable(W, "DOOR", "5", "");
  W.EndSection();
  W.BeginEntities().Line("10", "WALL", 0, 0, 1, 1).Line("11", "DOOR", 0, 0, 2, 2).EndSection();
  W.G(0, "SECTION").G(2, "TABLES");
  LayerTable(W, "DOOR", "6", "");
  W.EndSection().Eof();
  TcdDXFConverter C;
  LoadDxfText(C, W.Text());
  TcdDXFLayer* Wall = C.LayerByName("WALL");
  TcdDXFLayer* Door = C.LayerByName("DOOR");
  EXPECT_EQ(Wall->GetColorCode(), TcdDXFConverter::ColorFromIndex(1));
  EXPECT_EQ(Door->GetColorCode(), TcdDXFConverter::ColorFromIndex(5));
  EXPECT_EQ(Nth<TcdDXFLine>(C, 0)->GetEntityLayer(), Wall);
  EXPECT_EQ(Nth<TcdDXFLine>(C, 1)->GetEntityLayer(), Door);
  Integer Walls = 0;
  auto* Layers = dynamic_cast<TcdDXFTable*>(C.SectionByKind(CADSectionLayer));
  for (const auto& Child : Layers->Children())
    if (auto* L = dynamic_cast<TcdDXFLayer*>(Child.get()); L && L->Name() == "WALL") ++Walls;
  EXPECT_EQ(Walls, 1);
}

// Entities name layers in any letter case of the drawing's code page, and
// name layers no record defines (made once, then shared), around a second
// LAYER table read between them: every entity points to the layer the
// converter gives for its name once the file is read.
TEST(DxfStructure, EntitiesOfOneLayerNameShareItsLayer) {
  TDxfGroups W;
  W.Header("AC1015", "ANSI_1251");
  W.G(0, "SECTION").G(2, "TABLES");
  LayerTable(W, "Walls", "1", "");
  LayerTable(W, "\xD1\xC5\xD2\xDC", "2", "");  // the Cyrillic word for "net" in capitals
  W.EndSection();
  W.BeginEntities();
  W.Line("10", "walls", 0, 0, 1, 1).Line("11", "WALLS", 0, 0, 1, 1).Line("12", "Roads", 0, 0, 1, 1);
  W.Line("13", "\xF1\xE5\xF2\xFC", 0, 0, 1, 1).Line("14", "roads", 0, 0, 1, 1);
  W.Line("19", "FENCES", 0, 0, 1, 1).EndSection();
  W.G(0, "SECTION").G(2, "TABLES");
  LayerTable(W, "Fences", "4", "");
  W.EndSection();
  W.BeginEntities().Line("15", "fences", 0, 0, 1, 1).Line("16", "Walls", 0, 0, 1, 1);
  W.Line("17", "Roads", 0, 0, 1, 1).Line("18", "FENCES", 0, 0, 1, 1).EndSection().Eof();
  TcdDXFConverter C;
  LoadDxfText(C, W.Text());
  ASSERT_EQ(Model(C)->CountChildEntities(), 10);
  const std::string Expected[] = {"Walls",  "Walls",  "Roads", "\xD1\xC5\xD2\xDC", "Roads",
                                  "Fences", "Fences", "Walls", "Roads",            "Fences"};
  for (size_t I = 0; I < std::size(Expected); ++I) {
    TcdDXFLayer* Layer = C.LayerByName(Expected[I]);
    ASSERT_NE(Layer, nullptr) << I;
    EXPECT_EQ(Nth<TcdDXFLine>(C, I)->GetEntityLayer(), Layer) << I;
    EXPECT_TRUE(Layer->Used()) << I;
  }
  EXPECT_EQ(C.LayerByName("Walls")->GetColorCode(), TcdDXFConverter::ColorFromIndex(1));
  EXPECT_EQ(C.LayerByName("Fences")->GetColorCode(), TcdDXFConverter::ColorFromIndex(4));
  Integer Roads = 0;
  auto* Layers = dynamic_cast<TcdDXFTable*>(C.SectionByKind(CADSectionLayer));
  for (const auto& Child : Layers->Children())
    if (auto* L = dynamic_cast<TcdDXFLayer*>(Child.get()); L && C.FoldName(L->Name()) == "ROADS") ++Roads;
  EXPECT_EQ(Roads, 1);
}

TEST(DxfStructure, LayerTableBeforeLineTypes) {
  TDxfGroups W;
  W.G(0, "SECTION").G(2, "TABLES");
  LayerTable(W, "HIDDEN", "2", "DASHED");
  LineTypeTable(W);
  W.EndSection().BeginEntities().Line("10", "HIDDEN", 0, 0, 10, 0).EndSection().Eof();
  TcdDXFConverter C;
  LoadDxfText(C, W.Text());
  TcdDXFLineType* Dashed = C.LineTypeByName("DASHED");
  ASSERT_NE(Dashed, nullptr);
  EXPECT_EQ(C.LayerByName("HIDDEN")->LineType(), Dashed);
  EXPECT_FALSE(Dashed->Lines().IsSolidPattern());
}

TEST(DxfStructure, RecordsBlocksAndPaperSpace) {
  TDxfGroups W;
  W.G(0, "SECTION").G(2, "TABLES");
  W.G(0, "TABLE").G(2, "STYLE").G(0, "STYLE").G(2, "NOTES").G(3, "").G(40, "2.5").G(0, "STYLE").G(2, "PLAIN");
  W.G(0, "ENDTAB");
  W.G(0, "TABLE").G(2, "VPORT").G(0, "VPORT").G(2, "*Active").G(12, "5").G(40, "10");
  W.G(0, "VPORT").G(2, "*ACTIVE").G(12, "7").G(0, "ENDTAB");
  W.EndSection();
  W.G(0, "SECTION").G(2, "BLOCKS").G(0, "BLOCK").G(2, " DOOR ").G(10, "1").G(70, "0");
  W.Line("20", "0", 0, 0, 1, 0).G(0, "ENDBLK").EndSection();
  W.BeginEntities().G(0, "INSERT").G(2, "DOOR").G(10, "5").G(67, "0");
  W.G(0, "LINE").G(67, "1").G(11, "3").EndSection().Eof();
  TcdDXFConverter C;
  LoadDxfText(C, W.Text());
  EXPECT_EQ(C.StyleByName("NOTES")->FontFile, "simplex.shx");
  EXPECT_EQ(C.StyleByName("PLAIN")->FontFile, "txt");
  EXPECT_FLOAT_EQ(C.StyleByName("NOTES")->FixedHeight, 2.5f);
  EXPECT_DOUBLE_EQ(C.ActiveVport()->ViewCenter.x, 5);  // the first "*ACTIVE" wins
  TcdDXFBlock* Door = C.BlockByName("DOOR");
  ASSERT_NE(Door, nullptr);
  EXPECT_EQ(Door->CountChildEntities(), 1);
  auto* Insert = Nth<TcdDXFInsert>(C, 0);
  ASSERT_NE(Insert, nullptr);
  EXPECT_EQ(Insert->Block(), Door);
  EXPECT_EQ(Insert->Scale().x, 1);
}

TEST(DxfStructure, ObjectsSectionPlacesLayoutsAndSortTable) {
  TDxfGroups W;
  W.G(0, "SECTION").G(2, "TABLES").G(0, "TABLE").G(2, "BLOCK_RECORD");
  W.G(0, "BLOCK_RECORD").G(5, "1F").G(2, "*Paper_Space").G(0, "ENDTAB").EndSection();
  W.G(0, "SECTION").G(2, "BLOCKS").G(0, "BLOCK").G(2, "*Paper_Space").G(0, "ENDBLK").EndSection();
  W.BeginEntities().Line("A1", "0", 0, 0, 1, 0).Line("A2", "0", 0, 0, 2, 0);
  W.G(0, "CIRCLE").G(67, "1").G(40, "5").EndSection();  // keeps the paper layout
  W.G(0, "SECTION").G(2, "OBJECTS");
  W.G(0, "LAYOUT").G(100, "AcDbPlotSettings").G(70, "1").G(100, "AcDbLayout").G(1, "Sheet").G(330, "1F");
  W.G(0, "IMAGEDEF").G(1, "photo.png");
  W.G(0, "SORTENTSTABLE").G(5, "99").G(331, "A1").G(5, "B2").G(331, "A2").G(5, "B1");
  W.EndSection().Eof();
  TcdDXFConverter C;
  LoadDxfText(C, W.Text());
  ASSERT_NE(C.SortEntsTable(), nullptr);
  EXPECT_EQ(C.SortEntsTable()->GetEntityHandle(), 0x99);
  EXPECT_EQ(C.SortEntsTable()->EntityHandles(), (std::vector<Integer>{0xA1, 0xA2}));
  EXPECT_EQ(C.SortEntsTable()->SortHandles(), (std::vector<Integer>{0xB2, 0xB1}));
  EXPECT_EQ(Nth<TcdDXFLine>(C, 0)->GetEntityHandle(), 0xA2);  // drawn in the table's order
  bool Sheet = false;
  for (Integer I = 0; I < C.LayoutCount(); ++I) Sheet = Sheet || C.LayoutAt(I)->Name() == "Sheet";
  EXPECT_TRUE(Sheet);
}

// Many dimension associations among many entities use one handle index.
TEST(DxfStructure, DimAssocFindsItsEntitiesByHandle) {
  TDxfGroups W;
  W.BeginEntities();
  for (int I = 1; I <= 2000; ++I) W.Line(std::to_string(1000 + I), "0", I, 0, I, 1);
  W.G(0, "DIMENSION").G(5, "D1").G(70, "0").G(0, "DIMENSION").G(5, "D2");
  W.EndSection().G(0, "SECTION").G(2, "OBJECTS");
  W.G(0, "DIMASSOC").G(330, "D1").G(331, "1500");
  W.G(0, "DIMASSOC").G(330, "1700").G(331, "1500");  // a line is no dimension
  W.G(0, "DIMASSOC").G(330, "D2").G(331, "FFFF");    // missing object
  for (int I = 0; I < 500; ++I) W.G(0, "DIMASSOC").G(330, "7777").G(331, "1001");
  W.EndSection().Eof();
  TcdDXFConverter C;
  LoadDxfText(C, W.Text());
  auto* D1 = Nth<TcdDXFDimension>(C, 2000);
  auto* D2 = Nth<TcdDXFDimension>(C, 2001);
  ASSERT_NE(D1, nullptr);
  ASSERT_NE(D2, nullptr);
  ASSERT_NE(D1->AssociatedObject, nullptr);
  EXPECT_EQ(D1->AssociatedObject->GetEntityHandle(), 0x1500);
  EXPECT_EQ(D2->AssociatedObject, nullptr);
}

TEST(DxfStructure, DamagedOleDataIsDroppedWithANote) {
  TDxfGroups W;
  W.BeginEntities();
  W.G(0, "OLE2FRAME").G(10, "1").G(71, "2").G(310, "D0CF11E0").G(310, "ZZ-not-hex").G(310, "0011");
  W.Line("5", "0", 0, 0, 1, 1).EndSection().Eof();
  TcdDXFConverter C;
  LoadDxfText(C, W.Text());
  auto* Frame = Nth<TcdDXFOle2Frame>(C, 0);
  ASSERT_NE(Frame, nullptr);
  EXPECT_TRUE(Frame->Data.empty());
  EXPECT_NE(Nth<TcdDXFLine>(C, 1), nullptr);  // the load went on
  EXPECT_NE(C.LoadNotes().Find(DxfNoteBadOleData), nullptr);
}

// Cyrillic as raw bytes of an R2000 drawing in 1251, and as UTF-8 of an
// R2013 drawing whatever its code page says.
TEST(DxfStructure, TextsInCodePagesAndUtf8) {
  const std::string Utf8 = "\xD0\x9C\xD0\xB8\xD1\x80";  // "Мир"
  const std::string Cp1251 = "\xCC\xE8\xF0";
  struct TCase {
    const char* Version;
    const char* Page;
    std::string Value;
    std::string Expected;
  };
  const TCase Cases[] = {
      {"AC1015", "ANSI_1251", Cp1251, Cp1251},
      {"AC1027", "ANSI_1251", Utf8, Cp1251},
      {"AC1027", "ANSI_1252", Utf8, "\\U+041C\\U+0438\\U+0440"},
      {"AC1021", "ANSI_1252", "caf\xC3\xA9 %%d", "caf\xE9 %%d"},
  };
  for (const TCase& Case : Cases) {
    TDxfGroups W;
    W.Header(Case.Version, Case.Page).BeginEntities();
    W.G(0, "TEXT").G(8, Case.Value).G(1, Case.Value).G(40, "2.5");
    W.G(0, "MTEXT").G(3, Case.Value.substr(0, 1)).G(1, Case.Value.substr(1)).G(40, "2.5");
    W.EndSection().Eof();
    TcdDXFConverter C;
    LoadDxfText(C, W.Text());
    auto* T = Nth<TcdDXFText>(C, 0);
    ASSERT_NE(T, nullptr) << Case.Version;
    EXPECT_EQ(T->GetEntityLayer()->Name(), Case.Expected) << Case.Version << Case.Page;
    auto* M = Nth<TcdDXFMText>(C, 1);
    ASSERT_NE(M, nullptr);
    EXPECT_EQ(M->Text, Case.Expected) << Case.Version << Case.Page;
  }
}

}  // namespace

// A drawing that names no code page (none at all, an empty one, one the
// reader does not know, or no header) holds UTF-8 where every byte past
// ASCII is UTF-8: layer, text, multi-line text (a character split between
// its pieces), block and attribute read as written, in memory and from a
// stream in pieces of any size that begins within a larger file. A code
// page named, or a single string that is no UTF-8, keeps the whole drawing's
// bytes as they stand.
TEST(DxfStructure, Utf8TextsOfADrawingThatNamesNoCodePage) {
  const std::string Name = "Stra\xC3\x9F" "e \xD0\xA1\xD0\xBA\xD0\xB2\xD0\xB0\xD0\xB6\xD0\xB8\xD0\xBD\xD0\xB0 \xE4\xBA\x95";
  const std::string Cp1251 = "\xCC\xE8\xF0";  // "Мир"
  struct TCase {
    const char* Title;
    std::string Header;
    bool Cp1251Text;
    bool Utf8;
  };
  auto Header = [](std::string_view Version, std::string_view Page, bool WithPage) {
    TDxfGroups W;
    W.G(0, "SECTION").G(2, "HEADER").G(9, "$ACADVER").G(1, Version);
    if (WithPage) W.G(9, "$DWGCODEPAGE").G(3, Page);
    return W.G(0, "ENDSEC").Text();
  };
  const TCase Cases[] = {
      {"R2000 without a code page", Header("AC1015", "", false), false, true},
      {"R2004, code page empty", Header("AC1018", "", true), false, true},
      {"R12 without a code page", Header("AC1009", "", false), false, true},
      {"a code page the reader does not know", Header("AC1015", "UTF-8", true), false, true},
      {"no header", "", false, true},
      {"a code page named", Header("AC1015", "ANSI_1252", true), false, false},
      {"one text in cp1251 beside", Header("AC1015", "", false), true, false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Title);
    TDxfGroups W;
    W.Raw(Case.Header);
    W.G(0, "SECTION").G(2, "TABLES").G(0, "TABLE").G(2, "LAYER").G(70, "1");
    W.G(0, "LAYER").G(2, Name).G(70, "0").G(62, "1").G(6, "CONTINUOUS").G(0, "ENDTAB").G(0, "ENDSEC");
    W.G(0, "SECTION").G(2, "BLOCKS").G(0, "BLOCK").G(8, "0").G(2, Name).G(70, "2").G(10, "0").G(20, "0");
    W.Line("", "0", 0, 0, 1, 0);
    W.G(0, "ATTDEF").G(8, "0").G(10, "0").G(20, "0").G(40, "1").G(1, "").G(3, "?").G(2, "T").G(70, "0");
    W.G(0, "ENDBLK").G(0, "ENDSEC");
    W.BeginEntities();
    W.G(0, "TEXT").G(8, Name).G(10, "0").G(20, "0").G(40, "2.5").G(1, Name);
    W.G(0, "MTEXT").G(8, "0").G(10, "0").G(20, "0").G(40, "2.5").G(3, Name.substr(0, 6)).G(1, Name.substr(6));
    W.G(0, "INSERT").G(8, "0").G(66, "1").G(2, Name).G(10, "0").G(20, "0");
    W.G(0, "ATTRIB").G(8, "0").G(10, "0").G(20, "0").G(40, "1").G(1, Name).G(2, "T").G(70, "0");
    W.G(0, "SEQEND");
    if (Case.Cp1251Text) W.G(0, "TEXT").G(8, "0").G(10, "0").G(20, "0").G(40, "2.5").G(1, Cp1251);
    W.EndSection().Eof();
    auto Check = [&](TcdDXFConverter& C) {
      auto* T = Nth<TcdDXFText>(C, 0);
      auto* M = Nth<TcdDXFMText>(C, 1);
      auto* I = Nth<TcdDXFInsert>(C, 2);
      ASSERT_TRUE(T && M && I);
      ASSERT_NE(T->GetEntityLayer(), nullptr);
      ASSERT_NE(I->Block(), nullptr);  // found by its name
      ASSERT_EQ(I->CountChildEntities(), 1);
      auto* A = dynamic_cast<TcdDXFAttrib*>(I->ChildEntityAt(0));
      ASSERT_NE(A, nullptr);
      const std::string Read[] = {T->GetEntityLayer()->Name(), T->TextString(), M->Text, I->Block()->GetEntityName(),
                                  A->TextString()};
      for (const std::string& Text : Read) {
        if (Case.Utf8) {
          EXPECT_EQ(C.TextToUtf8(Text), Name);
        } else {
          EXPECT_EQ(Text, Name);  // the bytes as they stand
        }
      }
      // The layer table holds the one layer of that name, not a second.
      EXPECT_EQ(C.LayerByName(T->GetEntityLayer()->Name()), T->GetEntityLayer());
      if (Case.Cp1251Text) {
        auto* Other = Nth<TcdDXFText>(C, 3);
        ASSERT_NE(Other, nullptr);
        EXPECT_EQ(Other->TextString(), Cp1251);
        EXPECT_EQ(C.TextToUtf8(Other->TextString()), "\xD0\x9C\xD0\xB8\xD1\x80");
      }
    };
    {
      TcdDXFConverter C;
      LoadDxfText(C, W.Text());
      Check(C);
    }
    // From a stream in pieces, the drawing after bytes that are no UTF-8.
    const std::string Before = "\xFF\xC3";
    for (const size_t Piece : {1, 5, 4096}) {
      SCOPED_TRACE(Piece);
      TMemoryStream Stream;
      Stream.WriteBuffer(Before.data(), static_cast<Int64>(Before.size()));
      Stream.WriteBuffer(W.Text().data(), static_cast<Int64>(W.Text().size()));
      Stream.SetPosition(static_cast<Int64>(Before.size()));
      TcdDXFConverter C;
      {
        TcdDXFLoad Read(&C);
        TdxfReader Reader(&C);
        Reader.SetPieceSource(&Stream, Piece);
        Reader.ReadAll();
      }
      C.PrepareViewAndLayouts();
      Check(C);
    }
  }
}

// A writer's R2000 drawing with its code page empty: the layer and the
// text named in UTF-8 read as written.
TEST(DxfStructure, AWritersUtf8DrawingWithAnEmptyCodePage) {
  TcdDXFConverter C;
  LoadDxfFile(C, SURVEY_TEST_DATA "/cad/utf8_without_code_page.dxf");
  auto* T = Nth<TcdDXFText>(C, 0);
  ASSERT_NE(T, nullptr);
  const std::string Written = "Stra\xC3\x9F" "e_\xC3\x84rger_\xD0\xA1\xD0\xBA\xD0\xB2\xD0\xB0\xD0\xB6\xD0\xB8\xD0\xBD\xD0\xB0";
  EXPECT_EQ(C.TextToUtf8(T->TextString()), Written);
  ASSERT_NE(T->GetEntityLayer(), nullptr);
  EXPECT_EQ(C.TextToUtf8(T->GetEntityLayer()->Name()), Written);
  EXPECT_EQ(C.CountInSection(CADSectionLayer), 1);  // the table's layer, not one made for the text
}

// A drawing in cp1251 that names no code page reads as before: its bytes
// in the system's page.
TEST(DxfStructure, Cp1251TextsOfADrawingThatNamesNoCodePage) {
  const std::string Cp1251 = "\xD1\xEA\xE2\xE0\xE6\xE8\xED\xE0 \xB3\xF1";  // "Скважина іс"
  TDxfGroups W;
  W.Header("AC1015", "").BeginEntities();
  W.G(0, "TEXT").G(8, Cp1251).G(10, "0").G(20, "0").G(40, "2.5").G(1, Cp1251);
  W.EndSection().Eof();
  TcdDXFConverter C;
  LoadDxfText(C, W.Text());
  auto* T = Nth<TcdDXFText>(C, 0);
  ASSERT_NE(T, nullptr);
  EXPECT_EQ(T->TextString(), Cp1251);
  EXPECT_EQ(T->GetEntityLayer()->Name(), Cp1251);
  EXPECT_EQ(C.TextToUtf8(T->TextString()), "\xD0\xA1\xD0\xBA\xD0\xB2\xD0\xB0\xD0\xB6\xD0\xB8\xD0\xBD\xD0\xB0 \xD1\x96\xD1\x81");
}

// A chain of blocks, each holding a line and a reference to the next one
// turned and unevenly scaled: the extents are the box of the placed lines
// themselves at any depth, and a chain longer than a drawing expands is
// noted once.
TEST(DxfStructure, NestedTurnedReferencesKeepTheBoxOfTheirGeometry) {
  struct TAffine {
    double A = 1, B = 0, C = 0, D = 1, X = 0, Y = 0;  // (x, y) -> (A x + C y + X, B x + D y + Y)
    TCADPoint3D Of(double Px, double Py) const { return {A * Px + C * Py + X, B * Px + D * Py + Y, 0}; }
    // This one after the placement by Scale, then Turn degrees, then At.
    TAffine Then(double Sx, double Sy, double Turn, double AtX, double AtY) const {
      const double R = Turn * std::numbers::pi / 180, Cs = std::cos(R), Sn = std::sin(R);
      const double A2 = Sx * Cs, B2 = Sx * Sn, C2 = -Sy * Sn, D2 = Sy * Cs;
      const TCADPoint3D T = Of(AtX, AtY);
      return {A * A2 + C * B2, B * A2 + D * B2, A * C2 + C * D2, B * C2 + D * D2, T.x, T.y};
    }
  };
  for (const int Depth : {4, 50, 64, 65, 200}) {
    TDxfGroups W;
    W.G(0, "SECTION").G(2, "BLOCKS");
    // The innermost first: every block is finished as it is read, and the
    // whole chain counts for the extents.
    for (int N = Depth - 1; N >= 0; --N) {
      W.G(0, "BLOCK").G(2, "B" + std::to_string(N)).G(70, "0").G(10, "0").G(20, "0");
      W.Line(std::to_string(100 + N), "0", 0, 0, 1, 0);
      if (N + 1 < Depth)
        W.G(0, "INSERT").G(8, "0").G(2, "B" + std::to_string(N + 1)).G(10, "1").G(20, "0.5");
      if (N + 1 < Depth) W.G(41, "1.25").G(42, "0.75").G(50, "30");
      W.G(0, "ENDBLK");
    }
    W.EndSection();
    W.BeginEntities().G(0, "INSERT").G(8, "0").G(2, "B0").G(41, "2").G(50, "45").EndSection().Eof();
    TcdDXFConverter C;
    LoadDxfText(C, W.Text());
    auto* Top = Nth<TcdDXFInsert>(C, 0);
    ASSERT_NE(Top, nullptr);
    TCADBox3D Got;
    Top->GetEntityBox(Got);
    TCADBox3D Exact;
    InitEmptyBox(Exact);
    TAffine Level = TAffine{}.Then(2, 1, 45, 0, 0);
    for (int N = 0; N < Depth; ++N) {
      ExtendBox3D(Exact, Level.Of(0, 0));
      ExtendBox3D(Exact, Level.Of(1, 0));
      Level = Level.Then(1.25, 0.75, 30, 1, 0.5);
    }
    const double Size = std::max(Exact.x2 - Exact.x1, Exact.y1 - Exact.y2);
    EXPECT_NEAR(Got.x1, Exact.x1, 1e-9 * Size) << Depth;
    EXPECT_NEAR(Got.x2, Exact.x2, 1e-9 * Size) << Depth;
    EXPECT_NEAR(Got.y1, Exact.y1, 1e-9 * Size) << Depth;
    EXPECT_NEAR(Got.y2, Exact.y2, 1e-9 * Size) << Depth;
    const TcdLoadNote* Deep = C.LoadNotes().Find(CADNoteDeepNesting);
    if (Depth <= CADMaxBlockNesting) {
      EXPECT_EQ(Deep, nullptr) << Depth;
    } else {
      ASSERT_NE(Deep, nullptr) << Depth;
      EXPECT_EQ(Deep->Count, 1) << Depth;
    }
  }
  // The outermost first: the chain is resolved once the drawing is read,
  // and noted once too.
  TDxfGroups W;
  W.G(0, "SECTION").G(2, "BLOCKS");
  for (int N = 0; N < 200; ++N) {
    W.G(0, "BLOCK").G(2, "B" + std::to_string(N)).G(70, "0");
    W.Line(std::to_string(100 + N), "0", 0, 0, 1, 0);
    if (N + 1 < 200) W.G(0, "INSERT").G(8, "0").G(2, "B" + std::to_string(N + 1)).G(10, "1").G(50, "30");
    W.G(0, "ENDBLK");
  }
  W.EndSection().BeginEntities().G(0, "INSERT").G(8, "0").G(2, "B0").EndSection().Eof();
  TcdDXFConverter C;
  LoadDxfText(C, W.Text());
  const TcdLoadNote* Deep = C.LoadNotes().Find(CADNoteDeepNesting);
  ASSERT_NE(Deep, nullptr);
  EXPECT_EQ(Deep->Count, 1);
}

// Damaged structure: a HEADER that ends too early and then goes on with
// more variables and a second ENDSEC (as one widely used writing library
// puts it), a section that runs into the next SECTION without its ENDSEC,
// objects and groups outside any section. Each damaged stretch is skipped
// to the next SECTION (or the end) and counted once; what follows is read.
TEST(DxfStructure, DamagedSectionStructureIsSkippedToTheNextSection) {
  const auto StrayHeaderEnd = [](TDxfGroups& W) {
    W.G(0, "SECTION").G(2, "HEADER").G(9, "$ACADVER").G(1, "AC1015").G(0, "ENDSEC");
    W.G(9, "$DIMASZ").G(40, "2.5").G(9, "$LTSCALE").G(40, "7").G(9, "$INSUNITS").G(70, "0");
    W.G(0, "ENDSEC");
  };
  const auto Tables = [](TDxfGroups& W) {
    W.G(0, "SECTION").G(2, "TABLES");
    LayerTable(W, "WALL", "1", "");
  };
  const auto Entities = [](TDxfGroups& W) {
    W.BeginEntities().Line("10", "WALL", 0, 0, 10, 5).G(0, "INSERT").G(8, "0").G(2, "B").G(10, "20").G(20, "0");
  };
  const auto Blocks = [](TDxfGroups& W) {
    W.G(0, "SECTION").G(2, "BLOCKS").G(0, "BLOCK").G(2, "B").G(70, "0");
    W.Line("20", "0", 0, 0, 1, 1).G(0, "ENDBLK").EndSection();
  };
  const auto Stray = [](TDxfGroups& W) {
    W.G(0, "LINE").G(8, "WALL").G(10, "50").G(20, "50").G(11, "60").G(21, "60");
  };
  struct TCase {
    const char* Name;
    std::function<void(TDxfGroups&)> Write;
    Integer Places;
  };
  const TCase Cases[] = {
      {"sound", [&](TDxfGroups& W) { Tables(W), W.EndSection(), Entities(W), W.EndSection(), Blocks(W); }, 0},
      {"stray HEADER end",
       [&](TDxfGroups& W) { StrayHeaderEnd(W), Tables(W), W.EndSection(), Entities(W), W.EndSection(), Blocks(W); },
       1},
      {"sections without their end",
       [&](TDxfGroups& W) { Tables(W), Entities(W), Blocks(W); }, 2},
      {"all of it",
       [&](TDxfGroups& W) { StrayHeaderEnd(W), Tables(W), Entities(W), Blocks(W); }, 3},
      {"an object between sections, then a section's second end",
       [&](TDxfGroups& W) {
         Tables(W), W.EndSection(), Stray(W), W.EndSection(), Entities(W), W.EndSection(), Blocks(W);
       },
       1},
      {"groups before the first section and after the last",
       [&](TDxfGroups& W) {
         W.G(8, "WALL").G(62, "3");
         Tables(W), W.EndSection(), Entities(W), W.EndSection(), Blocks(W);
         W.G(9, "$LTSCALE").G(40, "7").G(0, "ENDSEC");
         Stray(W);
       },
       2},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TDxfGroups W;
    Case.Write(W);
    W.Eof();
    TcdDXFConverter C;
    LoadDxfText(C, W.Text());
    ASSERT_EQ(Model(C)->CountChildEntities(), 2);
    auto* L = Nth<TcdDXFLine>(C, 0);
    ASSERT_NE(L, nullptr);
    EXPECT_EQ(L->GetEntityLayer(), C.LayerByName("WALL"));
    EXPECT_EQ(C.LayerByName("WALL")->GetColorCode(), TcdDXFConverter::ColorFromIndex(1));
    ASSERT_NE(Nth<TcdDXFInsert>(C, 1), nullptr);
    TCADBox3D Box;
    Nth<TcdDXFInsert>(C, 1)->GetEntityBox(Box);
    EXPECT_DOUBLE_EQ(Box.x2, 21);  // the reference draws its block
    EXPECT_DOUBLE_EQ(Box.y1, 1);
    EXPECT_DOUBLE_EQ(C.LTScale(), 0);  // variables past a damage are skipped
    const TcdLoadNote* Note = C.LoadNotes().Find(DxfNoteDamagedStructure);
    if (Case.Places == 0) {
      EXPECT_EQ(Note, nullptr);
      continue;
    }
    ASSERT_NE(Note, nullptr);
    EXPECT_EQ(Note->Count, Case.Places);
  }
  // The small file of that writer: its header's first ENDSEC is on line 10.
  TDxfGroups W;
  StrayHeaderEnd(W);
  W.BeginEntities().Line("10", "0", 0, 0, 10, 5).EndSection().Eof();
  TcdDXFConverter C;
  LoadDxfText(C, W.Text());
  ASSERT_EQ(Model(C)->CountChildEntities(), 1);
  EXPECT_NE(Nth<TcdDXFLine>(C, 0), nullptr);
  const TcdLoadNote* Note = C.LoadNotes().Find(DxfNoteDamagedStructure);
  ASSERT_NE(Note, nullptr);
  EXPECT_EQ(Note->Count, 1);
  EXPECT_EQ(Note->FirstPlace, 10);
  EXPECT_EQ(Note->FirstName, "line 10");
  EXPECT_EQ(C.LoadNotes().Find(DxfNoteTruncated), nullptr);
}

// A table's end outside a table, a block's end outside a block, a
// sequence's end where none is open or a block's start that no ENDBLK
// closes, among the entities (a hand-edited or badly merged file): only
// the word and its own groups are lost, every
// entity and block around it is read. A table there is read as far as its
// records go: a lone TABLE word is lost alike, a whole table merged in
// gives its records to the drawing's table. Each place is counted, with the
// line of the first.
TEST(DxfStructure, StrayStructureWordAmongEntitiesLosesOnlyItself) {
  enum TPlace { BlocksStart, BlockStart, BlockMiddle, BlockEnd, BetweenBlocks, BlocksEnd, EntitiesStart,
                EntitiesMiddle, EntitiesEnd, PlaceCount };
  const char* PlaceNames[] = {"before the first block", "at a block's start", "in a block's middle",
                              "at a block's end", "between blocks", "after the last block",
                              "at the start of ENTITIES", "in the middle of ENTITIES", "at the end of ENTITIES"};
  const std::string_view WholeTable = "TABLE of LAYER WALL";
  struct TStray {
    std::string_view Word;
    TPlace Place;
  };
  // Reads the drawing with the strays; answers the line of the first.
  const auto Load = [&](const std::vector<TStray>& Strays, TcdDXFConverter& C) {
    TDxfGroups W;
    Integer FirstLine = 0;
    const auto At = [&](TPlace Place) {
      for (const TStray& S : Strays) {
        if (S.Place != Place) continue;
        const Integer Line = static_cast<Integer>(std::count(W.Text().begin(), W.Text().end(), '\n')) + 2;
        if (FirstLine == 0) FirstLine = Line;
        if (S.Word == WholeTable) {
          W.G(0, "TABLE").G(2, "LAYER").G(70, "1");
          W.G(0, "LAYER").G(2, "WALL").G(70, "0").G(62, "1").G(6, "CONTINUOUS").G(0, "ENDTAB");
          continue;
        }
        W.G(0, S.Word);
        if (S.Word == "TABLE") W.G(2, "LAYER").G(70, "1");
      }
    };
    W.G(0, "SECTION").G(2, "BLOCKS");
    At(BlocksStart);
    W.G(0, "BLOCK").G(8, "0").G(2, "B").G(70, "0").G(10, "0").G(20, "0");
    At(BlockStart);
    W.Line("20", "0", 0, 0, 1, 1);
    At(BlockMiddle);
    W.Line("21", "0", 2, 0, 3, 1);
    At(BlockEnd);
    W.G(0, "ENDBLK");
    At(BetweenBlocks);
    W.G(0, "BLOCK").G(8, "0").G(2, "C").G(70, "0").G(10, "0").G(20, "0");
    W.Line("22", "0", 0, 0, 5, 5).G(0, "ENDBLK");
    At(BlocksEnd);
    W.EndSection().BeginEntities();
    At(EntitiesStart);
    W.Line("10", "WALL", 0, 0, 1, 0).Line("11", "0", 0, 1, 1, 1);
    At(EntitiesMiddle);
    W.G(0, "INSERT").G(5, "12").G(8, "0").G(2, "B").G(10, "10").G(20, "20");
    W.G(0, "INSERT").G(5, "13").G(8, "0").G(2, "C").G(10, "30").G(20, "0");
    At(EntitiesEnd);
    W.EndSection().Eof();
    LoadDxfText(C, W.Text());
    return FirstLine;
  };
  const auto Check = [&](const std::vector<TStray>& Strays, Integer Places) {
    TcdDXFConverter C;
    const Integer FirstLine = Load(Strays, C);
    ASSERT_EQ(Model(C)->CountChildEntities(), 4);
    ASSERT_NE(Nth<TcdDXFLine>(C, 0), nullptr);
    EXPECT_NE(Nth<TcdDXFLine>(C, 1), nullptr);
    const struct { size_t Index; const char* Block; Integer Lines; Double X1, X2, Top; } Inserts[] = {
        {2, "B", 2, 10, 13, 21}, {3, "C", 1, 30, 35, 5}};
    for (const auto& I : Inserts) {
      SCOPED_TRACE(I.Block);
      ASSERT_NE(C.BlockByName(I.Block), nullptr);
      EXPECT_EQ(C.BlockByName(I.Block)->CountChildEntities(), I.Lines);
      auto* Insert = Nth<TcdDXFInsert>(C, I.Index);
      ASSERT_NE(Insert, nullptr);
      TCADBox3D Box;
      Insert->GetEntityBox(Box);  // the reference draws its whole block
      EXPECT_DOUBLE_EQ(Box.x1, I.X1);
      EXPECT_DOUBLE_EQ(Box.x2, I.X2);
      EXPECT_DOUBLE_EQ(Box.y1, I.Top);  // y1 is the top
    }
    // The merged table's layer is the drawing's, and the line's.
    const bool Merged = std::any_of(Strays.begin(), Strays.end(), [&](const TStray& S) { return S.Word == WholeTable; });
    EXPECT_EQ(Nth<TcdDXFLine>(C, 0)->GetEntityLayer(), C.LayerByName("WALL"));
    EXPECT_EQ(C.LayerByName("WALL")->GetColorCode() == TcdDXFConverter::ColorFromIndex(1), Merged);
    const TcdLoadNote* Note = C.LoadNotes().Find(DxfNoteDamagedStructure);
    ASSERT_NE(Note, nullptr);
    EXPECT_EQ(Note->Count, Places);
    EXPECT_EQ(Note->FirstPlace, FirstLine);
    EXPECT_EQ(Note->FirstName, "line " + std::to_string(FirstLine));
  };
  for (const std::string_view Word : {std::string_view("ENDTAB"), std::string_view("TABLE"),
                                      std::string_view("ENDBLK"), std::string_view("SEQEND"),
                                      std::string_view("BLOCK"), WholeTable})
    for (Integer P = 0; P < PlaceCount; ++P) {
      const auto Place = static_cast<TPlace>(P);
      // In a block its ENDBLK is its end, not a stray word; outside blocks
      // in BLOCKS a BLOCK begins a block.
      if (Word == "ENDBLK" && Place >= BlockStart && Place <= BlockEnd) continue;
      if (Word == "BLOCK" && (Place == BlocksStart || Place == BetweenBlocks || Place == BlocksEnd)) continue;
      SCOPED_TRACE(std::string(Word) + " " + PlaceNames[P]);
      Check({{Word, Place}}, 1);
    }
  SCOPED_TRACE("three places");
  Check({{"TABLE", BlockMiddle}, {"ENDBLK", BlocksEnd}, {"ENDTAB", EntitiesStart}}, 3);
}

namespace {

// Writes objects as a release writes them: R12 with a layer only; R2000 and
// later with a handle, an owner and subclass markers.
class TReleaseGroups {
public:
  TReleaseGroups(TDxfGroups& Groups, std::string_view Version) : W(Groups), FHandles(Version != "AC1009") {
    W.G(0, "SECTION").G(2, "HEADER").G(9, "$ACADVER").G(1, Version).EndSection();
  }
  TDxfGroups& Head(std::string_view Name, std::string_view Subclass = {}, bool Paper = false) {
    W.G(0, Name);
    if (FHandles) W.G(5, Hex(FNext++)).G(330, "1F").G(100, "AcDbEntity");
    if (Paper) W.G(67, "1");
    W.G(8, "0");
    if (FHandles && !Subclass.empty()) W.G(100, Subclass);
    return W;
  }
  TDxfGroups& Block(std::string_view Name) {
    Head("BLOCK", "AcDbBlockBegin").G(2, Name).G(70, "0").G(10, "0").G(20, "0").G(30, "0");
    return FHandles ? W : W.G(3, Name);
  }
  // A BLOCKS section of one block: a line and an attribute definition
  // tagged TAG.
  TDxfGroups& TaggedBlock(std::string_view Name) {
    W.G(0, "SECTION").G(2, "BLOCKS");
    Block(Name);
    Line(0, 0, 1, 1);
    Head("ATTDEF", "AcDbText").G(10, "0").G(20, "0").G(40, "1").G(1, "").G(2, "TAG").G(70, "0");
    Head("ENDBLK", "AcDbBlockEnd");
    return W.EndSection();
  }
  TDxfGroups& Line(double X1, double Y1, double X2, double Y2, bool Paper = false) {
    Head("LINE", "AcDbLine", Paper);
    return W.G(10, TDxfGroups::Num(X1)).G(20, TDxfGroups::Num(Y1)).G(11, TDxfGroups::Num(X2)).G(21, TDxfGroups::Num(Y2));
  }
  TDxfGroups& Insert(std::string_view Block, double X, double Y) {
    return Head("INSERT", "AcDbBlockReference").G(2, Block).G(10, TDxfGroups::Num(X)).G(20, TDxfGroups::Num(Y));
  }
  TDxfGroups& Circle(double X, double Y, double R) {
    Head("CIRCLE", "AcDbCircle").G(10, TDxfGroups::Num(X)).G(20, TDxfGroups::Num(Y));
    return W.G(40, TDxfGroups::Num(R));
  }
  TDxfGroups& Text(double X, double Y, std::string_view Text) {
    Head("TEXT", "AcDbText").G(10, TDxfGroups::Num(X)).G(20, TDxfGroups::Num(Y)).G(40, "2");
    return W.G(1, Text);
  }
  // A polyline's head: Follow is group 66 ("" leaves it out); then its
  // vertices and, when Seqend is set, its SEQEND.
  TDxfGroups& Polyline(std::string_view Follow, bool Closed, const std::vector<std::pair<double, double>>& Points,
                       bool Seqend, bool Paper = false) {
    Head("POLYLINE", "AcDb2dPolyline", Paper);
    if (!Follow.empty()) W.G(66, Follow);
    W.G(10, "0").G(20, "0").G(30, "0").G(70, Closed ? "1" : "0");
    for (const auto& [X, Y] : Points)
      Head("VERTEX", "AcDb2dVertex", Paper).G(10, TDxfGroups::Num(X)).G(20, TDxfGroups::Num(Y)).G(70, "0");
    if (Seqend) Head("SEQEND", {}, Paper);
    return W;
  }
  // The line the value of the next group will stand on.
  Integer NextValueLine() const {
    return static_cast<Integer>(std::count(W.Text().begin(), W.Text().end(), '\n')) + 2;
  }

private:
  static std::string Hex(int V) {
    static const char Digits[] = "0123456789ABCDEF";
    std::string S;
    for (; V; V /= 16) S.insert(S.begin(), Digits[V % 16]);
    return S;
  }
  TDxfGroups& W;
  bool FHandles;
  int FNext = 0x100;
};

const std::vector<std::pair<double, double>> Frame40x20 = {{0, 0}, {40, 0}, {40, 20}, {0, 20}};

// The closed 40 x 20 polyline, drawn as its four corners.
void ExpectFrame40x20(const TcdDXFEntity* Entity) {
  auto* L = dynamic_cast<const TcdDXFPolyline*>(Entity);
  ASSERT_NE(L, nullptr);
  ASSERT_EQ(L->VertexCount(), 4);
  EXPECT_TRUE(L->IsClosed());
  EXPECT_DOUBLE_EQ(L->PolyPoints(2).x, 40);
  EXPECT_DOUBLE_EQ(L->PolyPoints(2).y, 20);
  TCADBox3D Box;
  L->GetEntityBox(Box);
  EXPECT_DOUBLE_EQ(Box.x1, 0);
  EXPECT_DOUBLE_EQ(Box.x2, 40);
  EXPECT_DOUBLE_EQ(Box.y1, 20);  // y1 is the top
  EXPECT_DOUBLE_EQ(Box.y2, 0);
}

const char* const Releases[] = {"AC1009", "AC1015", "AC1027"};

}  // namespace

// A POLYLINE takes the VERTEX objects after it whatever its group 66 says
// (from R2000 on the group is optional and writers leave it out), and a
// vertex run without its SEQEND ends at the next object of another kind,
// which is read as itself; each missing SEQEND is counted at the line of
// the object in its place. In model space, paper space and a block.
TEST(DxfStructure, PolylineTakesItsVerticesWithoutGroup66OrSeqend) {
  enum TPlace { ModelSpace, PaperSpace, InBlock };
  const char* PlaceNames[] = {"model space", "paper space", "in a block"};
  struct TForm {
    const char* Name;
    std::string_view Follow;
    bool Seqend;
  };
  const TForm Forms[] = {{"whole", "1", true},
                         {"without 66", "", true},
                         {"66 is 0", "0", true},
                         {"without SEQEND", "1", false},
                         {"without 66 and SEQEND", "", false}};
  for (const char* Release : Releases)
    for (const TForm& Form : Forms)
      for (const TPlace Place : {ModelSpace, PaperSpace, InBlock}) {
        SCOPED_TRACE(std::string(Release) + ", " + Form.Name + ", " + PlaceNames[Place]);
        TDxfGroups W;
        TReleaseGroups R(W, Release);
        Integer SeqendLine = 0;
        // The polyline and a line after it; a circle in model space.
        const auto Frame = [&](bool Paper) {
          R.Polyline(Form.Follow, true, Frame40x20, Form.Seqend, Paper);
          SeqendLine = R.NextValueLine();
          R.Line(0, -5, 40, -5, Paper);
        };
        if (Place == InBlock) {
          W.G(0, "SECTION").G(2, "BLOCKS");
          R.Block("P");
          Frame(false);
          R.Head("ENDBLK", "AcDbBlockEnd");
          W.EndSection();
        }
        W.BeginEntities();
        if (Place == InBlock)
          R.Insert("P", 100, 0);
        else
          Frame(Place == PaperSpace);
        R.Circle(200, 200, 1);
        W.EndSection().Eof();
        TcdDXFConverter C;
        LoadDxfText(C, W.Text());

        TcdDXFBlock* Holder = Place == ModelSpace   ? Model(C)
                              : Place == PaperSpace ? C.LayoutAt(1)->Block()
                                                    : C.BlockByName("P");
        ASSERT_NE(Holder, nullptr);
        ASSERT_EQ(Holder->CountChildEntities(), Place == ModelSpace ? 3 : 2);
        ExpectFrame40x20(Holder->ChildEntityAt(0));
        EXPECT_NE(dynamic_cast<TcdDXFLine*>(Holder->ChildEntityAt(1)), nullptr);
        ASSERT_EQ(Model(C)->CountChildEntities(), Place == ModelSpace ? 3 : Place == PaperSpace ? 1 : 2);
        EXPECT_NE(Nth<TcdDXFCircle>(C, Model(C)->CountChildEntities() - 1), nullptr);
        if (Place == InBlock) {
          TCADBox3D Box;
          Nth<TcdDXFInsert>(C, 0)->GetEntityBox(Box);  // the reference draws the frame and the line
          EXPECT_DOUBLE_EQ(Box.x1, 100);
          EXPECT_DOUBLE_EQ(Box.x2, 140);
          EXPECT_DOUBLE_EQ(Box.y1, 20);
          EXPECT_DOUBLE_EQ(Box.y2, -5);
        }
        const TcdLoadNote* Note = C.LoadNotes().Find(DxfNoteDamagedStructure);
        if (Form.Seqend) {
          EXPECT_EQ(Note, nullptr);
          continue;
        }
        ASSERT_NE(Note, nullptr);
        EXPECT_EQ(Note->Count, 1);
        EXPECT_EQ(Note->FirstPlace, SeqendLine);
        EXPECT_EQ(Note->FirstName, "line " + std::to_string(SeqendLine));
      }
}

// As a plotting program writes contours: many whole polylines, one-vertex
// polylines without SEQEND among them (before a polyline, a text, a block's
// end or the section's end), and texts. Every polyline and text is kept;
// the note counts the missing SEQENDs.
TEST(DxfStructure, OneVertexPolylinesWithoutSeqendAmongWholeOnes) {
  for (const char* Release : Releases) {
    SCOPED_TRACE(Release);
    TDxfGroups W;
    TReleaseGroups R(W, Release);
    Integer Missing = 0, FirstLine = 0;
    const auto Lone = [&](double Y) {
      R.Polyline("1", false, {{0, Y}}, false);
      ++Missing;
      if (FirstLine == 0) FirstLine = R.NextValueLine();
    };
    // A block of two contours, the second without its SEQEND.
    W.G(0, "SECTION").G(2, "BLOCKS");
    R.Block("K");
    R.Polyline("1", false, {{0, 0}, {1, 1}, {2, 0}}, true);
    Lone(5);
    R.Head("ENDBLK", "AcDbBlockEnd");
    W.EndSection();
    W.BeginEntities();
    const int Whole = 60, Texts = 12;
    int TextsWritten = 0;
    for (int K = 0; K < Whole; ++K) {
      R.Polyline("1", false, {{0, double(K)}, {30, K + 0.5}, {60, double(K)}}, true);
      if (K % 5 == 0) Lone(K + 0.25);
      if (K % 5 == 1) {
        Lone(K + 0.25);
        R.Text(70, K, "level " + std::to_string(K));
        ++TextsWritten;
      }
    }
    for (; TextsWritten < Texts; ++TextsWritten) R.Text(0, -10 - TextsWritten, "after");
    R.Insert("K", 100, 0);
    Lone(-20);  // before the section's end
    W.EndSection().Eof();
    TcdDXFConverter C;
    LoadDxfText(C, W.Text());

    int Polylines = 0, Single = 0, TextsRead = 0, Inserts = 0;
    for (const auto& Child : Model(C)->Children()) {
      if (auto* L = dynamic_cast<TcdDXFPolyline*>(Child.get())) {
        ++Polylines;
        EXPECT_TRUE(L->VertexCount() == 3 || L->VertexCount() == 1);
        if (L->VertexCount() == 1) ++Single;
      }
      if (dynamic_cast<TcdDXFText*>(Child.get())) ++TextsRead;
      if (dynamic_cast<TcdDXFInsert*>(Child.get())) ++Inserts;
    }
    EXPECT_EQ(Polylines, Whole + Missing - 1);
    EXPECT_EQ(Single, Missing - 1);
    EXPECT_EQ(TextsRead, Texts);
    EXPECT_EQ(Inserts, 1);
    ASSERT_NE(C.BlockByName("K"), nullptr);
    EXPECT_EQ(C.BlockByName("K")->CountChildEntities(), 2);
    const TcdLoadNote* Note = C.LoadNotes().Find(DxfNoteDamagedStructure);
    ASSERT_NE(Note, nullptr);
    EXPECT_EQ(Note->Count, Missing);
    EXPECT_EQ(Note->FirstPlace, FirstLine);
  }
}

// A "0 BLOCK" among a layout's entities that no ENDBLK closes before the
// section's end loses only itself and its own groups: the entities after
// it are read as entities (paper space ones into paper space). Inside a
// block a BLOCK word is lost alike, and the block keeps its entities. A
// BLOCK ... ENDBLK pair among entities loses its two words alike (its
// entities are the layout's, as the reference draws them) and counts once.
TEST(DxfStructure, LoneBlockAmongEntitiesLosesOnlyItself) {
  enum TPlace { Entities, EntitiesWithPair, InBlock };
  const char* PlaceNames[] = {"among entities", "among entities, with a pair", "in a block"};
  for (const char* Release : Releases)
    for (const TPlace Place : {Entities, EntitiesWithPair, InBlock}) {
      SCOPED_TRACE(std::string(Release) + ", " + PlaceNames[Place]);
      TDxfGroups W;
      TReleaseGroups R(W, Release);
      Integer LoneLine = 0;
      const auto LoneBlock = [&] {
        LoneLine = R.NextValueLine();
        R.Block("STRAY");
      };
      W.G(0, "SECTION").G(2, "BLOCKS");
      R.Block("B");
      R.Line(0, 0, 1, 1);
      if (Place == InBlock) LoneBlock();
      R.Line(2, 0, 3, 1);
      R.Head("ENDBLK", "AcDbBlockEnd");
      W.EndSection();
      W.BeginEntities();
      R.Line(0, 0, 10, 0);
      if (Place != InBlock) LoneBlock();
      R.Line(0, 5, 10, 5);
      R.Line(0, 7, 10, 7, true);
      if (Place == EntitiesWithPair) {
        R.Block("PAIR");
        R.Line(50, 50, 60, 60);
        R.Head("ENDBLK", "AcDbBlockEnd");
      }
      R.Insert("B", 20, 0);
      R.Polyline("1", true, Frame40x20, true);
      W.EndSection().Eof();
      TcdDXFConverter C;
      LoadDxfText(C, W.Text());

      const size_t Pair = Place == EntitiesWithPair ? 1 : 0;
      ASSERT_EQ(Model(C)->CountChildEntities(), 4 + Pair);
      EXPECT_NE(Nth<TcdDXFLine>(C, 0), nullptr);
      EXPECT_NE(Nth<TcdDXFLine>(C, 1), nullptr);
      if (Pair) {
        auto* PairLine = Nth<TcdDXFLine>(C, 2);
        ASSERT_NE(PairLine, nullptr);
        EXPECT_DOUBLE_EQ(PairLine->Point().x, 50);
        EXPECT_EQ(C.BlockByName("PAIR"), nullptr);
      }
      auto* Insert = Nth<TcdDXFInsert>(C, 2 + Pair);
      ASSERT_NE(Insert, nullptr);
      ASSERT_NE(C.BlockByName("B"), nullptr);
      EXPECT_EQ(C.BlockByName("B")->CountChildEntities(), 2);
      TCADBox3D Box;
      Insert->GetEntityBox(Box);  // the reference draws its whole block
      EXPECT_DOUBLE_EQ(Box.x1, 20);
      EXPECT_DOUBLE_EQ(Box.x2, 23);
      ExpectFrame40x20(Model(C)->ChildEntityAt(static_cast<Integer>(3 + Pair)));
      ASSERT_EQ(C.LayoutAt(1)->Block()->CountChildEntities(), 1);
      EXPECT_NE(dynamic_cast<TcdDXFLine*>(C.LayoutAt(1)->Block()->ChildEntityAt(0)), nullptr);
      EXPECT_EQ(C.BlockByName("STRAY"), nullptr);
      const TcdLoadNote* Note = C.LoadNotes().Find(DxfNoteDamagedStructure);
      ASSERT_NE(Note, nullptr);
      EXPECT_EQ(Note->Count, 1 + static_cast<Integer>(Pair));
      EXPECT_EQ(Note->FirstPlace, LoneLine);
    }
}

// Two writers' drawings: an AC1015 closed polyline whose head lacks group
// 66, with a line (tests/data/cad/dxf, where the cross-check compares it
// with ezdxf's reading); a plotting program's contours whose first,
// one-vertex polyline lacks its SEQEND, with a line and a text
// (tests/data/cad: ezdxf refuses it).
TEST(DxfStructure, DrawingsOfWritersThatLeaveOutGroup66OrSeqend) {
  {
    TcdDXFConverter C;
    LoadDxfFile(C, SURVEY_TEST_DATA "/cad/dxf/polyline_without_66.dxf");
    ASSERT_EQ(Model(C)->CountChildEntities(), 2);
    ExpectFrame40x20(Model(C)->ChildEntityAt(0));
    EXPECT_NE(Nth<TcdDXFLine>(C, 1), nullptr);
    // The drawing's extents: the frame and the line below it.
    EXPECT_NE(DumpDxfDrawing(C).find("\nX 0 -5 0 40 20 0\n"), std::string::npos);
    EXPECT_EQ(C.LoadNotes().Find(DxfNoteDamagedStructure), nullptr);
  }
  TcdDXFConverter C;
  LoadDxfFile(C, SURVEY_TEST_DATA "/cad/polyline_without_seqend.dxf");
  ASSERT_EQ(Model(C)->CountChildEntities(), 8);
  for (Integer K = 0; K < 6; ++K) {
    auto* L = Nth<TcdDXFPolyline>(C, static_cast<size_t>(K));
    ASSERT_NE(L, nullptr);
    EXPECT_EQ(L->VertexCount(), K == 0 ? 1 : 3);
  }
  EXPECT_NE(Nth<TcdDXFLine>(C, 6), nullptr);
  ASSERT_NE(Nth<TcdDXFText>(C, 7), nullptr);
  EXPECT_EQ(Nth<TcdDXFText>(C, 7)->TextString(), "after");
  const TcdLoadNote* Note = C.LoadNotes().Find(DxfNoteDamagedStructure);
  ASSERT_NE(Note, nullptr);
  EXPECT_EQ(Note->Count, 1);
  EXPECT_EQ(Note->FirstPlace, 20);  // the second POLYLINE, in the first one's SEQEND's place
}

// An insert's attributes (group 66) that end without SEQEND end as a
// polyline's vertices do: at the next object of another kind, read as
// itself, and counted.
TEST(DxfStructure, InsertAttributesWithoutSeqendEndAtTheNextObject) {
  for (const char* Release : Releases)
    for (const bool Seqend : {true, false}) {
      SCOPED_TRACE(std::string(Release) + (Seqend ? ", whole" : ", without SEQEND"));
      TDxfGroups W;
      TReleaseGroups R(W, Release);
      R.TaggedBlock("B").BeginEntities();
      R.Insert("B", 20, 0).G(66, "1");
      R.Head("ATTRIB", "AcDbText").G(10, "20").G(20, "0").G(40, "1").G(1, "value").G(2, "TAG").G(70, "0");
      if (Seqend) R.Head("SEQEND");
      const Integer Line = R.NextValueLine();
      R.Line(0, 5, 10, 5);
      R.Circle(50, 50, 1);
      W.EndSection().Eof();
      TcdDXFConverter C;
      LoadDxfText(C, W.Text());
      ASSERT_EQ(Model(C)->CountChildEntities(), 3);
      ASSERT_NE(Nth<TcdDXFInsert>(C, 0), nullptr);
      EXPECT_EQ(Nth<TcdDXFInsert>(C, 0)->CountChildEntities(), 1);
      EXPECT_NE(Nth<TcdDXFLine>(C, 1), nullptr);
      EXPECT_NE(Nth<TcdDXFCircle>(C, 2), nullptr);
      const TcdLoadNote* Note = C.LoadNotes().Find(DxfNoteDamagedStructure);
      if (Seqend) {
        EXPECT_EQ(Note, nullptr);
        continue;
      }
      ASSERT_NE(Note, nullptr);
      EXPECT_EQ(Note->Count, 1);
      EXPECT_EQ(Note->FirstPlace, Line);
    }
}

namespace {

std::string FileText(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::ostringstream Text;
  Text << In.rdbuf();
  return Text.str();
}

// The line of the first value line that reads Value.
Integer LineOfValue(const std::string& Text, std::string_view Value) {
  std::istringstream In(Text);
  std::string Line;
  for (Integer N = 1; std::getline(In, Line); ++N)
    if (Line == Value) return N;
  return 0;
}

}  // namespace

// What the drawing's EOF ends while it is still open lacks its end: a
// polyline's vertices without SEQEND, a section without ENDSEC, a block
// without ENDBLK each count as a place at the EOF's line (the finding's
// vertices, read whole, said nothing). Where another word stands in the
// end's place it is counted there; a file cut short before its EOF is
// noted as cut, not as damaged.
TEST(DxfStructure, TheDrawingsEndCountsWhatItLeavesOpen) {
  const std::string Finding = FileText(SURVEY_TEST_DATA "/cad/vertices_then_eof.dxf");
  const size_t Eof = Finding.rfind("  0\nEOF");
  ASSERT_NE(Eof, std::string::npos);
  const std::string Before = Finding.substr(0, Eof), End = Finding.substr(Eof);
  const Integer EofLine = LineOfValue(Finding, "EOF");
  struct TCase {
    const char* Name;
    std::string Text;
    Integer Places;
    Integer FirstPlace;
    bool Cut;
  };
  const TCase Cases[] = {
      {"vertices, then EOF (the finding)", Finding, 2, EofLine, false},
      {"vertices, then EOF and a blank line", Finding + "\n", 2, EofLine, false},
      {"vertices, ENDSEC, EOF", Before + "  0\nENDSEC\n" + End, 1, EofLine, false},
      {"vertices, SEQEND, EOF", Before + "  0\nSEQEND\n" + End, 1, EofLine + 2, false},
      {"whole", Before + "  0\nSEQEND\n  0\nENDSEC\n" + End, 0, 0, false},
      {"cut before its ENDSEC and EOF", Before + "  0\nSEQEND\n999\ncut here\n", 0, 0, true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TcdDXFConverter C;
    LoadDxfText(C, Case.Text);
    ASSERT_EQ(Model(C)->CountChildEntities(), 2);
    EXPECT_NE(Nth<TcdDXFLine>(C, 0), nullptr);
    ExpectFrame40x20(Model(C)->ChildEntityAt(1));
    EXPECT_EQ(C.LoadNotes().Find(DxfNoteTruncated) != nullptr, Case.Cut);
    const TcdLoadNote* Note = C.LoadNotes().Find(DxfNoteDamagedStructure);
    if (Case.Places == 0) {
      EXPECT_EQ(Note, nullptr);
      continue;
    }
    ASSERT_NE(Note, nullptr);
    EXPECT_EQ(Note->Count, Case.Places);
    EXPECT_EQ(Note->FirstPlace, Case.FirstPlace);
  }
  // A block whose ENDBLK and section end the EOF takes the place of.
  TDxfGroups W;
  W.G(0, "SECTION").G(2, "BLOCKS").G(0, "BLOCK").G(8, "0").G(2, "B").G(70, "0").G(10, "0").G(20, "0");
  W.Line("20", "0", 0, 0, 1, 1).Eof();
  TcdDXFConverter C;
  LoadDxfText(C, W.Text());
  ASSERT_NE(C.BlockByName("B"), nullptr);
  EXPECT_EQ(C.BlockByName("B")->CountChildEntities(), 1);
  const TcdLoadNote* Note = C.LoadNotes().Find(DxfNoteDamagedStructure);
  ASSERT_NE(Note, nullptr);
  EXPECT_EQ(Note->Count, 2);
  EXPECT_EQ(Note->FirstPlace, LineOfValue(W.Text(), "EOF"));
}

// VERTEX objects that no POLYLINE takes (among the entities, after a whole
// polyline's SEQEND, in a block) draw nothing: they are dropped as they
// are read, each counted, and the drawing holds nothing for them (10^6 of
// them took 164 MB as loose entities).
TEST(DxfStructure, VerticesWithoutTheirPolylineAreDroppedAndCounted) {
  {
    TcdDXFConverter C;
    LoadDxfFile(C, SURVEY_TEST_DATA "/cad/vertices_without_polyline.dxf");
    ASSERT_EQ(Model(C)->CountChildEntities(), 2);
    EXPECT_NE(Nth<TcdDXFLine>(C, 0), nullptr);
    EXPECT_NE(Nth<TcdDXFLine>(C, 1), nullptr);
    const TcdLoadNote* Note = C.LoadNotes().Find(DxfNoteDamagedStructure);
    ASSERT_NE(Note, nullptr);
    EXPECT_EQ(Note->Count, 3);
    EXPECT_EQ(Note->FirstPlace, 28);
  }
  for (const char* Release : Releases) {
    SCOPED_TRACE(Release);
    TDxfGroups W;
    TReleaseGroups R(W, Release);
    const auto Loose = [&](double X) { R.Head("VERTEX", "AcDb2dVertex").G(10, TDxfGroups::Num(X)).G(20, "0"); };
    W.G(0, "SECTION").G(2, "BLOCKS");
    R.Block("B");
    Loose(1);
    R.Line(0, 0, 1, 1);
    R.Head("ENDBLK", "AcDbBlockEnd");
    W.EndSection().BeginEntities();
    const Integer FirstLine = R.NextValueLine();
    R.Polyline("1", true, Frame40x20, true);
    Loose(2);
    Loose(3);
    R.Insert("B", 100, 0);
    W.EndSection().Eof();
    TcdDXFConverter C;
    LoadDxfText(C, W.Text());
    ASSERT_EQ(Model(C)->CountChildEntities(), 2);
    ExpectFrame40x20(Model(C)->ChildEntityAt(0));
    EXPECT_NE(Nth<TcdDXFInsert>(C, 1), nullptr);
    ASSERT_NE(C.BlockByName("B"), nullptr);
    ASSERT_EQ(C.BlockByName("B")->CountChildEntities(), 1);
    EXPECT_NE(dynamic_cast<TcdDXFLine*>(C.BlockByName("B")->ChildEntityAt(0)), nullptr);
    const TcdLoadNote* Note = C.LoadNotes().Find(DxfNoteDamagedStructure);
    ASSERT_NE(Note, nullptr);
    EXPECT_EQ(Note->Count, 3);
    EXPECT_LT(Note->FirstPlace, FirstLine);  // the one in the block
  }
  // The heap the drawing holds after reading 200,000 of them, against its
  // twin of the same size whose objects are of a name the reader drops.
  const int Count = 200000;
  const auto Drawing = [&](std::string_view Name) {
    TDxfGroups W;
    W.BeginEntities().Line("10", "0", 0, 0, 1, 1);
    for (int K = 0; K < Count; ++K) W.G(0, Name).G(8, "0").G(10, "1.5").G(20, "2.5");
    return W.EndSection().Eof().Text();
  };
  const auto HeapHeld = [](const std::string& Text, TcdDXFConverter& C) {
    const size_t Before = HeapBytesInUse();
    LoadDxfText(C, Text);
    return static_cast<long>(HeapBytesInUse()) - static_cast<long>(Before);
  };
  TcdDXFConverter Vertices, Twin;
  const long Held = HeapHeld(Drawing("VERTEX"), Vertices);
  const long TwinHeld = HeapHeld(Drawing("VERTEY"), Twin);
  ASSERT_EQ(Model(Vertices)->CountChildEntities(), 1);
  ASSERT_NE(Vertices.LoadNotes().Find(DxfNoteDamagedStructure), nullptr);
  EXPECT_EQ(Vertices.LoadNotes().Find(DxfNoteDamagedStructure)->Count, Count);
  if (HeapBytesInUse() > 0) {
    EXPECT_LT(Held - TwinHeld, 1L << 20) << Held << " bytes held against " << TwinHeld;
  }
}

// BLOCK words among a layout's entities never nest: 64 of them (the
// finding, refused before as "objects nested deeper than 64") or 1,000 lose
// only themselves, each counted, and every line between them is drawn; a
// BLOCK ... ENDBLK pair there (the other finding, whose line was not drawn)
// gives its entities to the layout and counts once.
TEST(DxfStructure, BlocksAmongEntitiesNeitherNestNorHideTheirEntities) {
  {
    TcdDXFConverter C;
    LoadDxfFile(C, SURVEY_TEST_DATA "/cad/lone_blocks_64.dxf");
    ASSERT_EQ(Model(C)->CountChildEntities(), 66);
    const TcdLoadNote* Note = C.LoadNotes().Find(DxfNoteDamagedStructure);
    ASSERT_NE(Note, nullptr);
    EXPECT_EQ(Note->Count, 64);
    EXPECT_EQ(Note->FirstPlace, 28);
  }
  {
    TcdDXFConverter C;
    LoadDxfFile(C, SURVEY_TEST_DATA "/cad/block_pair_among_entities.dxf");
    ASSERT_EQ(Model(C)->CountChildEntities(), 3);
    for (size_t K = 0; K < 3; ++K) {
      auto* L = Nth<TcdDXFLine>(C, K);
      ASSERT_NE(L, nullptr);
      EXPECT_DOUBLE_EQ(L->Point().y, 5.0 * static_cast<double>(K));
    }
    EXPECT_EQ(C.BlockByName("P"), nullptr);
    const TcdLoadNote* Note = C.LoadNotes().Find(DxfNoteDamagedStructure);
    ASSERT_NE(Note, nullptr);
    EXPECT_EQ(Note->Count, 1);
    EXPECT_EQ(Note->FirstPlace, 38);
  }
  for (const char* Release : Releases)
    for (const int Blocks : {64, 1000}) {
      SCOPED_TRACE(std::string(Release) + ", " + std::to_string(Blocks) + " lone BLOCKs and a pair");
      TDxfGroups W;
      TReleaseGroups R(W, Release);
      W.BeginEntities();
      const Integer FirstLine = R.NextValueLine();
      for (int K = 0; K < Blocks; ++K) {
        R.Block("B" + std::to_string(K));
        R.Line(K, 0, K, 1, K % 2 == 1);
      }
      R.Block("PAIR");
      R.Circle(0, 0, 5);
      R.Head("ENDBLK", "AcDbBlockEnd");
      R.Line(0, 0, 0, 1);
      W.EndSection().Eof();
      TcdDXFConverter C;
      LoadDxfText(C, W.Text());
      ASSERT_EQ(Model(C)->CountChildEntities(), Blocks / 2 + 2);
      EXPECT_EQ(C.LayoutAt(1)->Block()->CountChildEntities(), Blocks / 2);
      EXPECT_NE(Nth<TcdDXFCircle>(C, static_cast<size_t>(Blocks / 2)), nullptr);
      const TcdLoadNote* Note = C.LoadNotes().Find(DxfNoteDamagedStructure);
      ASSERT_NE(Note, nullptr);
      EXPECT_EQ(Note->Count, Blocks + 1);
      EXPECT_EQ(Note->FirstPlace, FirstLine);
    }
}

namespace {

// The kinds of a block's entities, in order, as the dump names them.
std::vector<std::string> KindsOf(const TcdDXFBlock* Block) {
  std::vector<std::string> Kinds;
  if (Block)
    for (const auto& Child : Block->Children()) Kinds.push_back(DxfDumpKindName(*Child));
  return Kinds;
}

// The notes of the file's structure, one a line (empty when there are
// none; a missing font is none of them).
std::string NotesOf(TcdDXFConverter& C) {
  const std::string_view Structure[] = {DxfNoteTruncated, DxfNoteUnknownObject, DxfNoteCutObject,
                                        DxfNoteDamagedStructure, DxfNoteMissingFollowers};
  std::string Text;
  for (const TcdLoadNote& N : C.LoadNotes().Items())
    if (std::any_of(std::begin(Structure), std::end(Structure),
                    [&](std::string_view K) { return N.Kind.compare(0, K.size(), K) == 0; }))
      Text += N.Kind + " x" + std::to_string(N.Count) + " at " + std::to_string(N.FirstPlace) + " " + N.FirstName + "\n";
  return Text;
}

std::map<std::string, int> CountsOf(const TcdDXFBlock* Block) {
  std::map<std::string, int> Counts;
  for (const std::string& Kind : KindsOf(Block)) ++Counts[Kind];
  return Counts;
}

// An entity of each kind, written after its head and its group 66.
struct TFlaggedKind {
  const char* Name;
  const char* Subclass;
  std::function<void(TDxfGroups&)> Groups;
  const char* Kind;  // as the dump names it
};

const TFlaggedKind FlaggedKinds[] = {
    {"LINE", "AcDbLine", [](TDxfGroups& W) { W.G(10, "0").G(20, "0").G(11, "9").G(21, "9"); }, "LINE"},
    {"3DLINE", "AcDbLine", [](TDxfGroups& W) { W.G(10, "0").G(20, "0").G(11, "9").G(21, "9"); }, "LINE"},
    {"CIRCLE", "AcDbCircle", [](TDxfGroups& W) { W.G(10, "0").G(20, "0").G(40, "5"); }, "CIRCLE"},
    {"ARC", "AcDbCircle", [](TDxfGroups& W) { W.G(10, "0").G(20, "0").G(40, "5").G(50, "0").G(51, "90"); }, "ARC"},
    {"ELLIPSE", "AcDbEllipse",
     [](TDxfGroups& W) { W.G(10, "0").G(20, "0").G(11, "5").G(21, "0").G(40, "0.5").G(41, "0").G(42, "6.283185307179586"); },
     "ELLIPSE"},
    {"POINT", "AcDbPoint", [](TDxfGroups& W) { W.G(10, "3").G(20, "4"); }, "POINT"},
    {"TEXT", "AcDbText", [](TDxfGroups& W) { W.G(10, "0").G(20, "0").G(40, "2").G(1, "text"); }, "TEXT"},
    {"MTEXT", "AcDbMText", [](TDxfGroups& W) { W.G(10, "0").G(20, "0").G(40, "2").G(1, "mtext"); }, "MTEXT"},
    {"ATTDEF", "AcDbText",
     [](TDxfGroups& W) { W.G(10, "0").G(20, "0").G(40, "2").G(1, "").G(2, "TAG").G(3, "Tag?").G(70, "0"); }, "ATTDEF"},
    {"SOLID", "AcDbTrace",
     [](TDxfGroups& W) { W.G(10, "0").G(20, "0").G(11, "1").G(21, "0").G(12, "0").G(22, "1").G(13, "1").G(23, "1"); },
     "SOLID"},
    {"TRACE", "AcDbTrace",
     [](TDxfGroups& W) { W.G(10, "0").G(20, "0").G(11, "1").G(21, "0").G(12, "0").G(22, "1").G(13, "1").G(23, "1"); },
     "SOLID"},
    {"3DFACE", "AcDbFace",
     [](TDxfGroups& W) { W.G(10, "0").G(20, "0").G(11, "1").G(21, "0").G(12, "1").G(22, "1").G(13, "0").G(23, "1"); },
     "3DFACE"},
    {"LWPOLYLINE", "AcDbPolyline",
     [](TDxfGroups& W) { W.G(90, "2").G(70, "0").G(10, "0").G(20, "0").G(10, "7").G(20, "7"); }, "POLYLINE"},
    {"SPLINE", "AcDbSpline",
     [](TDxfGroups& W) {
       W.G(70, "8").G(71, "3").G(72, "8").G(73, "4");
       for (const char* K : {"0", "0", "0", "0", "1", "1", "1", "1"}) W.G(40, K);
       W.G(10, "0").G(20, "0").G(10, "1").G(20, "2").G(10, "3").G(20, "2").G(10, "4").G(20, "0");
     },
     "SPLINE"},
    {"LEADER", "AcDbLeader", [](TDxfGroups& W) { W.G(71, "1").G(76, "2").G(10, "0").G(20, "0").G(10, "5").G(20, "5"); },
     "LEADER"},
    {"HATCH", "AcDbHatch",
     [](TDxfGroups& W) {
       W.G(10, "0").G(20, "0").G(30, "0").G(210, "0").G(220, "0").G(230, "1").G(2, "SOLID").G(70, "1").G(71, "0");
       W.G(91, "1").G(92, "2").G(72, "0").G(73, "1").G(93, "4");
       W.G(10, "0").G(20, "0").G(10, "4").G(20, "0").G(10, "4").G(20, "4").G(10, "0").G(20, "4");
       W.G(97, "0").G(75, "0").G(76, "1").G(98, "0");
     },
     "HATCH"},
    {"DIMENSION", "AcDbDimension",
     [](TDxfGroups& W) {
       W.G(10, "0").G(20, "5").G(11, "5").G(21, "6").G(70, "1").G(13, "0").G(23, "0").G(14, "10").G(24, "0");
     },
     "DIMENSION"},
};

}  // namespace

// Group 66 ("entities follow") belongs to a POLYLINE's vertices and an
// INSERT's attributes. A writer that puts it on any other entity (a layout
// editor writes it on every line) loses nothing: the entity after it is
// read as itself, in model space and in a block, and nothing is noted.
TEST(DxfStructure, Group66OnEntitiesWithoutFollowersIsIgnored) {
  for (const char* Release : Releases)
    for (const TFlaggedKind& K : FlaggedKinds)
      for (const bool InBlock : {false, true}) {
        SCOPED_TRACE(std::string(Release) + ", " + K.Name + (InBlock ? ", in a block" : ""));
        TDxfGroups W;
        TReleaseGroups R(W, Release);
        const auto Flagged = [&] {
          R.Head(K.Name, K.Subclass).G(66, "1");
          K.Groups(W);
          R.Line(0, 5, 10, 5);
        };
        if (InBlock) {
          W.G(0, "SECTION").G(2, "BLOCKS");
          R.Block("B");
          Flagged();
          R.Head("ENDBLK", "AcDbBlockEnd");
          W.EndSection();
        }
        W.BeginEntities();
        if (InBlock)
          R.Insert("B", 100, 0);
        else
          Flagged();
        R.Circle(50, 50, 1);
        W.EndSection().Eof();
        TcdDXFConverter C;
        LoadDxfText(C, W.Text());
        if (InBlock) {
          EXPECT_EQ(KindsOf(C.BlockByName("B")), (std::vector<std::string>{K.Kind, "LINE"}));
          EXPECT_EQ(KindsOf(Model(C)), (std::vector<std::string>{"INSERT", "CIRCLE"}));
        } else {
          EXPECT_EQ(KindsOf(Model(C)), (std::vector<std::string>{K.Kind, "LINE", "CIRCLE"}));
        }
        EXPECT_EQ(C.LoadNotes().Find(DxfNoteDamagedStructure), nullptr);
        EXPECT_EQ(C.LoadNotes().Find(DxfNoteMissingFollowers), nullptr);
      }
}

// The writers' drawings: lines, circles, texts and solids flagged with
// group 66 (the layout editor's own output: its polygons' lines, one of
// twelve per cell read before, and a file refused as nested too deep).
TEST(DxfStructure, DrawingsWithGroup66OnEveryEntityReadWhole) {
  struct TCase {
    const char* File;
    std::map<std::string, int> Counts;
  };
  const TCase Cases[] = {
      {"/cad/lines_flagged_entities_follow.dxf", {{"LINE", 3}, {"CIRCLE", 1}}},
      {"/cad/seventy_lines_flagged_entities_follow.dxf", {{"LINE", 70}, {"CIRCLE", 1}}},
      {"/cad/circles_flagged_entities_follow.dxf", {{"CIRCLE", 2}, {"LINE", 1}}},
      {"/cad/texts_flagged_entities_follow.dxf", {{"TEXT", 2}, {"LINE", 1}}},
      {"/cad/solids_flagged_entities_follow.dxf", {{"SOLID", 2}, {"LINE", 1}}},
      {"/cad/dxf/layout_editor_lines_flagged_entities_follow.dxf", {{"LINE", 137}}},
      {"/cad/layout_editor_paths_lines_flagged_entities_follow.dxf", {{"LINE", 36}, {"POLYLINE", 5}}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.File);
    TcdDXFConverter C;
    LoadDxfFile(C, std::string(SURVEY_TEST_DATA) + Case.File);
    EXPECT_EQ(CountsOf(Model(C)), Case.Counts);
    EXPECT_EQ(NotesOf(C), "");
  }
  // The paths' polylines keep their vertices.
  TcdDXFConverter C;
  LoadDxfFile(C, SURVEY_TEST_DATA "/cad/layout_editor_paths_lines_flagged_entities_follow.dxf");
  for (const auto& Child : Model(C)->Children())
    if (auto* L = dynamic_cast<TcdDXFPolyline*>(Child.get())) {
      EXPECT_GE(L->VertexCount(), 4);
    }
}

// A hundred flagged lines with a polyline among them: every line is read,
// the polyline keeps its vertices, and nothing nests.
TEST(DxfStructure, HundredFlaggedLinesAroundAPolyline) {
  for (const char* Release : Releases) {
    SCOPED_TRACE(Release);
    TDxfGroups W;
    TReleaseGroups R(W, Release);
    W.BeginEntities();
    const auto FlaggedLine = [&](int K) {
      R.Head("LINE", "AcDbLine").G(66, "1");
      W.G(10, "0").G(20, TDxfGroups::Num(K)).G(11, "10").G(21, TDxfGroups::Num(K));
    };
    for (int K = 0; K < 50; ++K) FlaggedLine(K);
    R.Polyline("1", true, Frame40x20, true);
    for (int K = 50; K < 100; ++K) FlaggedLine(K);
    W.EndSection().Eof();
    TcdDXFConverter C;
    LoadDxfText(C, W.Text());
    ASSERT_EQ(Model(C)->CountChildEntities(), 101);
    ExpectFrame40x20(Model(C)->ChildEntityAt(50));
    EXPECT_EQ(CountsOf(Model(C)), (std::map<std::string, int>{{"LINE", 100}, {"POLYLINE", 1}}));
    auto* Last = Nth<TcdDXFLine>(C, 100);
    ASSERT_NE(Last, nullptr);
    EXPECT_DOUBLE_EQ(Last->Point().y, 99);
    EXPECT_EQ(NotesOf(C), "");
  }
}

// Group 66 on what is no entity of a layout says nothing either: a block
// with 66 = 0 keeps its entities, a layer record with 66 = 1 does not take
// the records after it, nor an attribute the attributes after it, nor a
// vertex the vertices after it.
TEST(DxfStructure, Group66OnBlocksRecordsAttributesAndVerticesIsIgnored) {
  for (const char* Release : Releases) {
    SCOPED_TRACE(Release);
    TDxfGroups W;
    TReleaseGroups R(W, Release);
    W.G(0, "SECTION").G(2, "TABLES").G(0, "TABLE").G(2, "LAYER");
    for (const char* Name : {"A", "B", "C"}) W.G(0, "LAYER").G(66, "1").G(2, Name).G(70, "0").G(62, "3");
    W.G(0, "ENDTAB").EndSection();
    W.G(0, "SECTION").G(2, "BLOCKS");
    R.Block("B").G(66, "0");
    R.Line(0, 0, 1, 1);
    R.Head("ATTDEF", "AcDbText").G(10, "0").G(20, "0").G(40, "1").G(1, "").G(2, "T1").G(70, "0");
    R.Head("ENDBLK", "AcDbBlockEnd");
    W.EndSection().BeginEntities();
    R.Insert("B", 20, 0).G(66, "1");
    for (const char* Tag : {"T1", "T2"})
      R.Head("ATTRIB", "AcDbText").G(66, "1").G(10, "20").G(20, "0").G(40, "1").G(1, "v").G(2, Tag).G(70, "0");
    R.Head("SEQEND");
    R.Head("POLYLINE", "AcDb2dPolyline").G(66, "1").G(10, "0").G(20, "0").G(70, "1");
    for (const auto& [X, Y] : Frame40x20)
      R.Head("VERTEX", "AcDb2dVertex").G(66, "1").G(10, TDxfGroups::Num(X)).G(20, TDxfGroups::Num(Y)).G(70, "0");
    R.Head("SEQEND");
    R.Line(0, 5, 10, 5);
    W.EndSection().Eof();
    TcdDXFConverter C;
    LoadDxfText(C, W.Text());
    for (const char* Name : {"A", "B", "C"}) {
      ASSERT_NE(C.LayerByName(Name), nullptr);
      EXPECT_EQ(C.LayerByName(Name)->GetColorCode(), TcdDXFConverter::ColorFromIndex(3)) << Name;
    }
    EXPECT_EQ(KindsOf(C.BlockByName("B")), (std::vector<std::string>{"LINE", "ATTDEF"}));
    EXPECT_EQ(KindsOf(Model(C)), (std::vector<std::string>{"INSERT", "POLYLINE", "LINE"}));
    ASSERT_NE(Nth<TcdDXFInsert>(C, 0), nullptr);
    EXPECT_EQ(Nth<TcdDXFInsert>(C, 0)->CountChildEntities(), 2);
    ExpectFrame40x20(Model(C)->ChildEntityAt(1));
    EXPECT_EQ(NotesOf(C), "");
  }
}

// An INSERT whose group 66 announces attributes, or a POLYLINE, after
// which none comes nor a SEQEND (the next object is another entity, or the
// section ends) is a writer's slip: what follows is the layout's own, and
// the object is counted at its line in a note of its own.
TEST(DxfStructure, AnnouncedAttributesOrVerticesThatDoNotComeAreNoted) {
  struct TCase {
    const char* Name;
    bool Polyline;
    bool AtSectionEnd;
  };
  const TCase Cases[] = {{"insert, then a line", false, false},
                         {"insert, then the section's end", false, true},
                         {"polyline, then a line", true, false},
                         {"polyline, then the section's end", true, true}};
  for (const char* Release : Releases)
    for (const TCase& Case : Cases) {
      SCOPED_TRACE(std::string(Release) + ", " + Case.Name);
      TDxfGroups W;
      TReleaseGroups R(W, Release);
      R.TaggedBlock("B").BeginEntities();
      R.Circle(50, 50, 1);
      const Integer Line = R.NextValueLine();
      if (Case.Polyline)
        R.Polyline("1", true, {}, false);
      else
        R.Insert("B", 20, 0).G(66, "1");
      if (!Case.AtSectionEnd) {
        R.Line(0, 5, 10, 5);
        R.Text(0, 0, "after");
      }
      W.EndSection().Eof();
      TcdDXFConverter C;
      LoadDxfText(C, W.Text());
      std::vector<std::string> Kinds = {"CIRCLE", Case.Polyline ? "POLYLINE" : "INSERT"};
      if (!Case.AtSectionEnd) Kinds.insert(Kinds.end(), {"LINE", "TEXT"});
      ASSERT_EQ(KindsOf(Model(C)), Kinds);
      EXPECT_EQ(Model(C)->ChildEntityAt(1)->CountChildEntities(), 0);
      EXPECT_EQ(NotesOf(C), std::string(DxfNoteMissingFollowers) + " x1 at " + std::to_string(Line) + " " +
                                (Case.Polyline ? "POLYLINE" : "INSERT") + "\n");
    }
}

namespace {

// The drawing with its group codes written in another form: Zero for code
// 0, and the others padded to as many characters as Zero has, with zeros
// or blanks as Zero leads; with Blanks, the names of objects (the values
// of code 0) between blanks.
std::string WithCodes(const std::string& Text, const std::string& Zero, bool Blanks = false) {
  std::istringstream In(Text);
  std::string Out, Line;
  bool Name = false;
  for (size_t N = 0; std::getline(In, Line); ++N) {
    if (N % 2 == 0) {
      Name = Line == "0";
      if (Name) {
        Line = Zero;
      } else if (Zero.size() > 1 && Line.size() < Zero.size()) {
        Line.insert(0, Zero.size() - Line.size(), Zero[0]);
      }
    } else if (Name && Blanks) {
      Line = " " + Line + "  ";
    }
    Out += Line + "\n";
  }
  return Out;
}

}  // namespace

// A group code is an integer however many zeros or blanks lead it ("0",
// "00", "000", "0000", " 0", "  0"; "010", " 10"), in the header, the
// tables, the blocks and among the entities, and before ENDSEC and EOF:
// every form reads the same drawing, and nothing is cut; so do names of
// objects written between blanks (" LINE  "). The finding's
// "000" before ENDSEC and EOF and a cave-survey program's drawing (which
// writes its structure codes so) lose nothing either.
TEST(DxfStructure, GroupCodesWithLeadingZerosOrBlanks) {
  for (const char* Release : Releases) {
    SCOPED_TRACE(Release);
    TDxfGroups W;
    TReleaseGroups R(W, Release);
    LineTypeTable(LayerTable(W.G(0, "SECTION").G(2, "TABLES"), "WALL", "3", "DASHED")).EndSection();
    R.TaggedBlock("B").BeginEntities();
    R.Line(0, 5, 10, 5);
    R.Head("POINT", "AcDbPoint").G(10, "3").G(20, "4");
    R.Insert("B", 20, 0).G(66, "1");
    R.Head("ATTRIB", "AcDbText").G(10, "20").G(20, "0").G(40, "1").G(1, "value").G(2, "TAG").G(70, "0");
    R.Head("SEQEND");
    R.Polyline("1", true, Frame40x20, true);
    R.Head("LINE", "AcDbLine").G(8, "WALL").G(10, "0").G(20, "9").G(11, "5").G(21, "9");
    R.Text(0, 0, "last");
    W.EndSection().Eof();
    TcdDXFConverter Plain;
    LoadDxfText(Plain, W.Text());
    const std::string Expected = DumpDxfDrawing(Plain);
    ASSERT_EQ(CountsOf(Model(Plain)),
              (std::map<std::string, int>{{"INSERT", 1}, {"LINE", 2}, {"POINT", 1}, {"POLYLINE", 1}, {"TEXT", 1}}));
    const std::pair<std::string, bool> Forms[] = {{"00", false}, {"000", false}, {"0000", false}, {" 0", false},
                                                  {"  0", false}, {"   0", false}, {"0", true}};
    for (const auto& [Zero, Blanks] : Forms) {
      SCOPED_TRACE("\"" + Zero + "\"" + (Blanks ? ", names between blanks" : ""));
      TcdDXFConverter C;
      LoadDxfText(C, WithCodes(W.Text(), Zero, Blanks));
      EXPECT_EQ(DumpDxfDrawing(C), Expected);
      EXPECT_EQ(NotesOf(C), "");
      ASSERT_NE(C.BlockByName("B"), nullptr);
      EXPECT_EQ(C.BlockByName("B")->CountChildEntities(), 2);
      auto* Insert = Nth<TcdDXFInsert>(C, 2);
      ASSERT_NE(Insert, nullptr);
      EXPECT_EQ(Insert->CountChildEntities(), 1);
      EXPECT_EQ(C.LayerByName("WALL")->GetColorCode(), TcdDXFConverter::ColorFromIndex(3));
    }
  }
  TcdDXFConverter Finding;
  LoadDxfFile(Finding, SURVEY_TEST_DATA "/cad/code_000_before_endsec_and_eof.dxf");
  EXPECT_EQ(KindsOf(Model(Finding)), (std::vector<std::string>{"LINE", "POINT"}));
  EXPECT_EQ(NotesOf(Finding), "");
  TcdDXFConverter Survey;
  LoadDxfFile(Survey, SURVEY_TEST_DATA "/cad/dxf/cave_survey_codes_000.dxf");
  EXPECT_EQ(CountsOf(Model(Survey)), (std::map<std::string, int>{{"LINE", 26}, {"POINT", 26}, {"TEXT", 26}}));
  EXPECT_EQ(NotesOf(Survey), "");
}

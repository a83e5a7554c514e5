// The drawing database: defaults, colours, tables and their records, the
// font search path, layouts, drawing order, clearing and usage.
#include "cad/model/core/CADConsts.h"
#include "cad/model/database/DXFConverter.h"
#include "cad/model/fonts/SHX.h"
#include "platform/classes/Registry.h"
#include "platform/classes/Streams.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"
#include "tests/cad/model/database/DatabaseTestSupport.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Lists the handles in child order, which is the order of drawing once ApplyDrawOrder has run.
// Equal handles are all kept, so the result also shows lost or doubled children.
std::vector<Integer> Handles(const TcdDXFBlock* Block) {
  std::vector<Integer> Result;
  for (const auto& Child : Block->Children()) Result.push_back(Child->GetEntityHandle());
  return Result;
}

// A new converter has its two layouts but no sections yet. Asking for a layout outside the range
// or for an absent section gives nullptr, and counting in an absent section gives 0, so callers
// can ask before anything is loaded.
TEST(CADDatabase, NewConverterHasItsDefaults) {
  TcdDXFConverter C;
  EXPECT_EQ(C.LayoutCount(), 2);
  EXPECT_EQ(C.LayoutAt(0)->Name(), "Model");
  EXPECT_EQ(C.LayoutAt(1)->Name(), "Layout1");
  EXPECT_EQ(C.LayoutAt(2), nullptr);
  EXPECT_EQ(C.LayoutAt(-1), nullptr);
  EXPECT_TRUE(C.LayoutAt(0)->IsModel());
  EXPECT_FALSE(C.LayoutAt(1)->IsModel());
  EXPECT_EQ(C.UsageCount(), 1);
  EXPECT_EQ(C.NumberOfCircleParts(), 47);
  EXPECT_EQ(C.NumberOfSplineParts(), 24);
  EXPECT_EQ(C.Header().LTSCALE, 1.0);
  EXPECT_EQ(C.Header().DIMASZ, 2.5);
  EXPECT_EQ(C.Header().TILEMODE, 1);
  EXPECT_EQ(C.Header().UCSXDIR, (TCADPoint3D{1, 0, 0}));
  EXPECT_EQ(C.CodePage(), 0);
  EXPECT_TRUE(IsEmptyBox(C.ViewBox()));
  EXPECT_EQ(C.ViewMatrix(), IdentityMatrix4x3());
  EXPECT_EQ(C.ParentMatrix(), IdentityMatrix4x3());
  EXPECT_EQ(C.ParentConverter(), nullptr);
  EXPECT_EQ(C.SectionByKind(CADSectionLayer), nullptr);
  EXPECT_EQ(C.CountInSection(CADSectionLayer), 0);
  EXPECT_EQ(C.ProgressTotal(), 1);
  EXPECT_EQ(C.ProgressPosition(), 0);
  ASSERT_NE(C.SHXFonts(), nullptr);

  TcdDXFObjectEntity E;
  EXPECT_EQ(E.GetEntityHandle(), -1);
  EXPECT_EQ(E.GetEntityLayer(), nullptr);
  EXPECT_TRUE(E.GetVisibleFlag());
  EXPECT_EQ(E.GetLineWeight(), -1.0);
  EXPECT_EQ(E.GetColorCode(), CADColorForeground);
  EXPECT_EQ(E.GetEntityKind(), 0);
  TCADPoint3D Ext;
  E.GetExtrusionDir(Ext);
  EXPECT_EQ(Ext, (TCADPoint3D{0, 0, 1}));
  EXPECT_EQ(E.GetLineTypeScale(), 1.0f);
  // Pen entities start from other defaults than plain ones: their colour is by layer instead of
  // the foreground, and their line type scale is 0 instead of 1.
  TcdDXFPenEntity Pen;
  EXPECT_EQ(Pen.GetColorCode(), CADColorByLayer);
  EXPECT_EQ(Pen.GetLineTypeScale(), 0.0f);
}

TEST(CADDatabase, ColoursFromIndices) {
  // Negative indices pass through unchanged, since layers use the sign; 0 is by block and
  // everything from 256 up is by layer. Colours carry red in the low byte, so index 1 gives
  // 0x0000FF and index 5, blue, gives 0xFF0000.
  const struct {
    Integer Index, Colour;
  } Cases[] = {{-5, -5}, {0, CADColorByBlock}, {1, 0x0000FF}, {3, 0x00FF00}, {5, 0xFF0000},
               {7, CADColorForeground}, {8, 0x808080}, {255, 0xFFFFFF}, {256, CADColorByLayer},
               {1000, CADColorByLayer}};
  for (const auto& C : Cases) EXPECT_EQ(TcdDXFConverter::ColorFromIndex(C.Index), C.Colour) << C.Index;
}

// A record without a name answers with its kind's name. Once it is named, that name is used, with
// the blanks around it cut off.
TEST(CADDatabase, EntityNamesFollowClassAndRecordNames) {
  TTestEntity Line;
  EXPECT_EQ(Line.GetEntityName(), "LINE");
  TcdDXFLayer Layer;
  EXPECT_EQ(Layer.GetEntityName(), "LAYER");
  Layer.SetName("Walls");
  EXPECT_EQ(Layer.GetEntityName(), "Walls");
  TcdDXFBlock Block;
  EXPECT_EQ(Block.GetEntityName(), "BLOCK");
  Block.SetName("  Door ");
  EXPECT_EQ(Block.GetEntityName(), "Door");
}

TEST(CADDatabase, LayersFrozenOffAndReadWithNegativeColours) {
  TcdDXFConverter C;
  // Asking for an unknown layer creates it, and asking again in another letter case returns the
  // same object.
  TcdDXFLayer* Layer = C.LayerByName("Walls");
  ASSERT_NE(Layer, nullptr);
  EXPECT_EQ(C.LayerByName("WALLS"), Layer);
  EXPECT_EQ(Layer->GetLineWeight(), CADLineWeightDefault);
  EXPECT_TRUE(Layer->Plottable());
  // A negative colour is an index with the layer switched off. Finishing turns -3 into the colour
  // of index 3, green, and clears the displayed state.
  Layer->SetColorCode(-3);
  C.FinishEntityLoading(Layer);
  EXPECT_EQ(Layer->GetColorCode(), 0x00FF00);
  EXPECT_FALSE(Layer->IsDisplayed());
  EXPECT_EQ(Layer->GetEntityHandle(), 1);  // the number of layers

  TTestEntity E;
  // An entity is displayed only if its own flag is set and its layer is both switched on and not
  // frozen. The steps below break one of these at a time, starting with the layer that is off.
  E.SetEntityLayer(Layer);
  EXPECT_FALSE(E.IsDisplayed());
  Layer->SetDisplayed(true);
  EXPECT_TRUE(E.IsDisplayed());
  Layer->SetFlags(1);
  EXPECT_TRUE(Layer->Frozen());
  EXPECT_FALSE(E.IsDisplayed());
  Layer->SetFlags(0);
  E.SetVisibleFlag(false);
  EXPECT_FALSE(E.IsDisplayed());
  // The addresses are compared: a layer without a line type refers to the one shared solid pattern
  // and has no copy of its own.
  EXPECT_EQ(&Layer->Pattern(), &CADSolidLines());
}

TEST(CADDatabase, TablesFindNamesIgnoringTheCodePagesLetterCase) {
  TcdDXFConverter C;
  // Letters above 0x7F can be folded only by a code page: in 1251 the bytes 0xF1 and 0xD1 are the
  // small and capital form of one letter. The page is therefore set before the first name is
  // looked up.
  C.SetCodePage(1251);
  TcdDXFLayer* First = C.LayerByName("\xF1\xF2\xE5\xED\xFB");  // "стены"
  EXPECT_EQ(C.LayerByName("\xD1\xD2\xC5\xCD\xDB"), First);       // "СТЕНЫ"
  auto* Table = dynamic_cast<TcdDXFTable*>(C.SectionByKind(CADSectionLayer));
  ASSERT_NE(Table, nullptr);
  // A name added twice: the first stays found.
  auto Twin = std::make_unique<TcdDXFLayer>();
  Twin->SetName("\xF1\xF2\xE5\xED\xFB");
  TcdDXFLayer* Second = Append(Table, std::move(Twin));
  ASSERT_NE(Second, nullptr);
  EXPECT_EQ(Table->FindByName("\xD1\xD2\xC5\xCD\xDB"), First);
  EXPECT_EQ(Table->CountChildEntities(), 2);

  // Without an index (ENTITIES) names are scanned, ignoring case too.
  TcdDXFTable Entities;
  Entities.SetTableName("ENTITIES");
  auto Layer = std::make_unique<TcdDXFLayer>();
  Layer->SetName("Road");
  TcdDXFLayer* Road = Append(&Entities, std::move(Layer));
  EXPECT_EQ(Entities.FindByName("ROAD"), Road);
  EXPECT_EQ(Entities.FindByName("rail"), nullptr);

  // Double-byte pages: the second byte of a pair is never changed.
  EXPECT_EQ(FoldDrawingName("a\x82\x61z", 932), "A\x82\x61Z");
  EXPECT_EQ(FoldDrawingName("\xE4x", 1252), "\xC4X");

  // End-of-sequence records are refused and stay with the caller.
  std::unique_ptr<TcdDXFEntity> End = std::make_unique<TcdDXFSeqend>();
  EXPECT_FALSE(Table->AppendChildEntity(End));
  EXPECT_NE(End, nullptr);
}

TEST(CADDatabase, StylesAndLineTypes) {
  TcdDXFConverter C;
  // An empty name stands for the standard style, which is created on demand with its default font,
  // width and height.
  TcdDXFStyle* Standard = C.StyleByName("");
  ASSERT_NE(Standard, nullptr);
  EXPECT_EQ(Standard->Name(), "STANDARD");
  EXPECT_EQ(C.StyleByName("standard"), Standard);
  EXPECT_EQ(Standard->FontFile, "txt");
  EXPECT_EQ(Standard->WidthFactor, 1.0f);
  EXPECT_EQ(Standard->LastHeight, 2.5f);

  const struct {
    const char* Font;
    const char* Face;
  } Faces[] = {{"romans.shx", "romans"}, {"arial.ttf", "Arial"}, {"simplex", "simplex"}};
  // Finishing derives a face name from the font file: a .shx file gives its name without the
  // ending, a .ttf file its face, and a name without an ending stays. A width factor of 0 becomes
  // 1, as text would otherwise have no width.
  for (const auto& F : Faces) {
    TcdDXFStyle S;
    S.FontFile = F.Font;
    S.WidthFactor = 0;
    S.FinishLoading(&C);
    EXPECT_EQ(S.FontFaceName, F.Face);
    EXPECT_EQ(S.WidthFactor, 1.0f);
  }
  TcdDXFStyle Named;
  // A face name that is already there wins; deriving one is only for styles without it.
  Named.FontFaceName = "Kept";
  Named.FinishLoading(&C);
  EXPECT_EQ(Named.FontFaceName, "Kept");
  TcdDXFDimensionStyle* Dim = C.DimStyleByName("Iso");
  EXPECT_EQ(C.DimStyleByName("ISO"), Dim);
  EXPECT_EQ(Dim->ArrowSize, 0.18);

  // The drawing defined two of the standard line types already.
  C.CreateStandardSections();
  C.SetReadingState(true);
  for (const char* Name : {"Continuous", "ByLayer", "DASHED"}) {
    auto L = std::make_unique<TcdDXFLineType>();
    L->SetName(Name);
    L->Lines().AddDashLength(1);
    L->Lines().AddDashLength(-1);
    TcdDXFLineType* Added = Append(C.SectionByKind(CADSectionLType), std::move(L), &C);
    ASSERT_NE(Added, nullptr);
    // All three line types get the same dash and gap, yet "Continuous" ends up solid: its name
    // decides over the pattern read for it.
    EXPECT_EQ(Added->Lines().IsSolidPattern(), std::string(Name) == "Continuous") << Name;
  }
  C.SetReadingState(false);
  std::vector<std::string> Names;
  for (Integer I = 0; I < C.CountInSection(CADSectionLType); ++I) Names.push_back(C.LineTypeAt(I)->Name());
  // The missing standard type is added behind the drawing's own. "ByLayer" is recognised in spite
  // of its letter case and not added again, so there are four, and index 4 is the first to throw.
  EXPECT_EQ(Names, (std::vector<std::string>{"Continuous", "ByLayer", "DASHED", "BYBLOCK"}));
  EXPECT_THROW(C.LineTypeAt(4), EListError);
}

TEST(CADDatabase, SearchPathComesFromTheCADProductsFolders) {
  const std::filesystem::path Root = TestTempFolder("cad-database-fonts");
  TRegistry::SetBaseFolder((Root / "registry").string());
  // The base folder is shared by all registry objects. The guard puts it back on every way out,
  // also when the ASSERT below leaves the test early.
  TScopeGuard Restore([] { TRegistry::SetBaseFolder(""); });
  const std::filesystem::path A = Root / "A", B = Root / "B";
  for (const auto& Dir : {A, B}) {
    std::filesystem::create_directories(Dir);
    std::ofstream(Dir / "simplex.shx") << "x";
  }
  {
    // The registry object lives in a block of its own, so it is closed and the value written
    // before the converter is built and looks for its fonts.
    TRegistry Registry;
    ASSERT_TRUE(Registry.OpenKey(
        "Software\\Autodesk\\AutoCAD\\Release\\Product\\Profiles\\Default\\General", true));
    Registry.WriteString("ACAD", A.string() + ";" + B.string());
  }
  TcdDXFConverter C;
  EXPECT_EQ(C.SHXSearchPath(), A.string() + ";" + B.string() + ";");
}

TEST(CADDatabase, LayoutsMakeTheirBlocksAndPlaceThemselves) {
  TcdDXFConverter C;
  auto Sheet = std::make_unique<TcdDXFLayout>();
  Sheet->SetName("Sheet 1");
  TcdDXFLayout* S = Sheet.get();
  C.AddLayout(std::move(Sheet));
  // The layout makes its block when first asked, named after itself in square brackets, and
  // returns the same one afterwards. It needs the database for that: the loose layout below has
  // none and gets nullptr.
  TcdDXFBlock* B = S->Block();
  ASSERT_NE(B, nullptr);
  EXPECT_EQ(B->Name(), "[Sheet 1]");
  EXPECT_TRUE(B->IsLayoutBlock());
  EXPECT_EQ(S->Block(), B);
  EXPECT_EQ(C.BlockByName("[sheet 1]"), B);
  TcdDXFLayout Loose;
  EXPECT_EQ(Loose.Block(), nullptr);
  EXPECT_TRUE(Loose.IsModel());

  // A section hands layouts on to the database.
  auto* ModelBlock = AddBlock(&C, "*Model_Space");
  auto Read = std::make_unique<TcdDXFLayout>();
  Read->SetBlock(ModelBlock);
  TcdDXFLayout* R = Read.get();
  // The section accepts the layout without keeping it as a child. It replaces the model layout at
  // index 0, and R stays valid because the database now owns the object.
  std::unique_ptr<TcdDXFEntity> E = std::move(Read);
  EXPECT_TRUE(C.Sections()->AppendChildEntity(E));
  EXPECT_EQ(C.LayoutAt(0), R);
  EXPECT_EQ(C.Sections()->CountChildEntities(), 0);
  EXPECT_EQ(R->Mode(), 1);

  // Paper space: replaces layout 1 while that has no entities.
  auto* Paper = AddBlock(&C, "*Paper_Space");
  auto P1 = std::make_unique<TcdDXFLayout>();
  P1->SetBlock(Paper);
  TcdDXFLayout* First = P1.get();
  // Calling Block() here also creates the block of layout 1 if there was none. It is fetched
  // before PlaceLayout because the layout it belongs to is replaced there.
  TcdDXFBlock* ReadSoFar = C.LayoutAt(1)->Block();
  C.PlaceLayout(std::move(P1));
  EXPECT_EQ(C.LayoutAt(1), First);
  EXPECT_EQ(First->Mode(), 2);
  // It keeps the block of the layout it replaced: what was read so far stays.
  EXPECT_NE(First->Block(), Paper);
  EXPECT_EQ(First->Block(), ReadSoFar);
  // This point makes layout 1 count as used, so the next paper layout is appended instead of
  // taking its place.
  TTestEntity* OnPaper = AddPoint(First->Block(), &C, {1, 1, 0});
  auto* Paper0 = AddBlock(&C, "*Paper_Space0");
  AddPoint(Paper0, &C, {2, 2, 0});
  auto P2 = std::make_unique<TcdDXFLayout>();
  P2->SetBlock(Paper0);
  C.PlaceLayout(std::move(P2));
  EXPECT_EQ(C.LayoutCount(), 4);  // Model, paper, Sheet 1, appended

  // Extents: a point counts as it is drawn, as a spot or a display shape,
  // and is left out only while points are hidden (point mode 1); Sheet 1
  // (empty) is dropped.
  C.PrepareViewAndLayouts();
  EXPECT_EQ(C.LayoutCount(), 3);
  TCADBox3D Box;
  C.LayoutAt(1)->GetEntityBox(Box);
  EXPECT_EQ(Box.x1, 1);
  // As a point, the entity now depends on the point mode. The layout keeps its box, so
  // CalcLayoutBox has to run after each change of the mode before the box is read.
  OnPaper->Kind = CADKindPoint;
  for (const Integer Mode : {0, 3, 1}) {
    C.SetPDMode(Mode);
    C.LayoutAt(1)->CalcLayoutBox();
    C.LayoutAt(1)->GetEntityBox(Box);
    EXPECT_EQ(IsEmptyBox(Box), Mode == 1) << Mode;
  }
  // The loop ends on mode 1, so the box of layout 1 is empty when this runs, and three layouts
  // become two.
  C.DropEmptyPaperLayouts(true);
  EXPECT_EQ(C.LayoutCount(), 2);
}

// A layout replacing one that never had a block keeps its own (a binary
// drawing's layout names the block of its entities).
TEST(CADDatabase, ReplacedLayoutWithoutBlockLeavesTheNewOneItsOwn) {
  TcdDXFConverter C;
  // BlockIfAny is used because Block() would create the block and turn this into the case above,
  // where the old layout's block is taken over.
  ASSERT_EQ(C.LayoutAt(1)->BlockIfAny(), nullptr);
  auto* Sheet = AddBlock(&C, "Sheet block");
  AddPoint(Sheet, &C, {1, 1, 0});
  auto L = std::make_unique<TcdDXFLayout>();
  L->SetBlock(Sheet);
  TcdDXFLayout* Placed = L.get();
  C.PlaceLayout(std::move(L));
  EXPECT_EQ(C.LayoutAt(1), Placed);
  EXPECT_EQ(Placed->Block(), Sheet);
}

TEST(CADDatabase, InsertsOnLayersSwitchedOffCountForExtentsByTheirBlocks) {
  TcdDXFConverter C;
  TcdDXFLayer* Off = C.LayerByName("Off");
  Off->SetDisplayed(false);
  TcdDXFLayer* Frozen = C.LayerByName("Frozen");
  Frozen->SetFlags(1);
  TcdDXFLayer* Visible = C.LayerByName("Visible");
  TcdDXFBlock* B = AddBlock(&C, "B");
  AddPoint(B, &C, {5, 5, 0})->SetEntityLayer(Visible);
  C.FinishEntityLoading(B);
  TcdDXFBlock* Model = C.ModelLayout()->Block();
  TcdDXFInsert* I = AddInsert(Model, &C, "B");
  // For extents a layer that is switched off and a frozen one differ: the insert on "Off" still
  // counts because its block's point lies on a visible layer, while the frozen layer takes the
  // insert out altogether.
  const struct {
    TcdDXFLayer* Layer;
    bool Counts;
  } Cases[] = {{Off, true}, {Frozen, false}, {Visible, true}};
  for (const auto& K : Cases) {
    I->SetEntityLayer(K.Layer);
    C.ModelLayout()->CalcLayoutBox();
    TCADBox3D Box;
    C.ModelLayout()->GetEntityBox(Box);
    EXPECT_EQ(!IsEmptyBox(Box), K.Counts) << K.Layer->Name();
  }
  // Its block's child on a layer switched off too: the insert no longer counts.
  B->Children()[0]->SetEntityLayer(Off);
  I->SetEntityLayer(Off);
  C.ModelLayout()->CalcLayoutBox();
  TCADBox3D Box;
  C.ModelLayout()->GetEntityBox(Box);
  EXPECT_TRUE(IsEmptyBox(Box));
}

// Draw order: the direct and the sorted path agree, no handle changes.
TEST(CADDatabase, DrawOrderMovesListedEntitiesWithoutChangingHandles) {
  // Each entity sorts by its own handle unless the table gives it another. In the first case 10
  // sorts as 12 and goes behind the real 12. With 3 and 1 both sent to 2, the real 2 comes first
  // and the others follow in table order. The last case shows that a table sorts the block even if
  // no entry matches.
  const struct {
    const char* What;
    std::vector<Integer> Block;
    std::vector<std::pair<Integer, Integer>> Entries;  // entity, sort handle
    std::vector<Integer> Order;
  } Cases[] = {
      {"one entry", {10, 11, 12}, {{10, 12}}, {11, 12, 10}},
      {"handles spread wide", {10, 11, 12, 9000000}, {{10, 12}}, {11, 12, 10, 9000000}},
      {"listed twice, the last wins", {10, 11, 12}, {{10, 12}, {10, 9}}, {10, 11, 12}},
      {"two moved to one place, in table order", {1, 2, 3}, {{3, 2}, {1, 2}}, {2, 3, 1}},
      {"equal handles stay both", {5, 5, 6}, {{6, 4}}, {6, 5, 5}},
      {"entity 0 and unknown handles are skipped", {1, 2}, {{0, 5}, {77, 0}}, {1, 2}},
      {"sorted by handle otherwise", {3, 1, 2}, {{9, 9}}, {1, 2, 3}},
  };
  for (const auto& K : Cases) {
    TcdDXFConverter C;
    TcdDXFBlock* Model = C.ModelLayout()->Block();
    std::vector<TcdDXFEntity*> Items;
    // The entities are appended in the order listed, so the expected Order shows what
    // ApplyDrawOrder moved; the handles themselves stay the same.
    for (Integer H : K.Block) Items.push_back(AddPoint(Model, &C, {0, 0, 0}, H));
    auto Table = std::make_unique<TcdDXFSortEntsTable>();
    for (const auto& [Entity, Sort] : K.Entries) {
      Table->EntityHandles().push_back(Entity);
      Table->SortHandles().push_back(Sort);
    }
    C.PlaceSortEntsTable(std::move(Table));
    C.ApplyDrawOrder();
    EXPECT_EQ(Handles(Model), K.Order) << K.What;
    EXPECT_EQ(Model->CountChildEntities(), static_cast<Integer>(K.Block.size())) << K.What;
  }
}

TEST(CADDatabase, ElevationOrderIsStable) {
  TcdDXFConverter C;
  TcdDXFBlock* Model = C.ModelLayout()->Block();
  const Double Z[] = {5, 1, 5, 1, std::numeric_limits<Double>::quiet_NaN(), -1};
  for (Integer I = 0; I < 6; ++I) AddPoint(Model, &C, {0, 0, Z[I]}, I);
  C.ApplyDrawOrder();
  // Heights rise from -1 to 5, and equal ones keep their order: 1 before 3, 0 before 2. The NaN of
  // handle 4 lands between -1 and 1, where a height of 0 would; compared as it is, it would have
  // no consistent place in a sort.
  EXPECT_EQ(Handles(Model), (std::vector<Integer>{5, 4, 1, 3, 0, 2}));
  // All at one height: the order stays.
  TcdDXFConverter Flat;
  TcdDXFBlock* M = Flat.ModelLayout()->Block();
  // Without a sort table the handles play no part: 3, 1, 2 stays as it was appended.
  for (Integer H : {3, 1, 2}) AddPoint(M, &Flat, {0, 0, 7}, H);
  Flat.ApplyDrawOrder();
  EXPECT_EQ(Handles(M), (std::vector<Integer>{3, 1, 2}));
}

TEST(CADDatabase, SortTableFinishedTwiceStaysAndANewerOneReplacesIt) {
  TcdDXFConverter C;
  auto Table = std::make_unique<TcdDXFSortEntsTable>();
  TcdDXFSortEntsTable* T = Table.get();
  std::unique_ptr<TcdDXFEntity> E = std::move(Table);
  auto Objects = std::make_unique<TcdDXFSection>();
  TcdDXFSection* Section = Append(C.Sections(), std::move(Objects));
  ASSERT_NE(Section, nullptr);
  // Like a layout, a sort table offered to a section is handed on to the database, which finds it
  // again as its own.
  EXPECT_TRUE(Section->AppendChildEntity(E));
  EXPECT_EQ(C.SortEntsTable(), T);
  C.FinishEntityLoading(T);
  C.FinishEntityLoading(T);
  EXPECT_EQ(C.SortEntsTable(), T);
  // The new table is built before the old one is released, so the two addresses differ for
  // certain. After this line T may be compared but no longer followed.
  C.PlaceSortEntsTable(std::make_unique<TcdDXFSortEntsTable>());
  EXPECT_NE(C.SortEntsTable(), T);
}

// Clearing resets every reference into the old drawing; a second load
// fills the database again (under the sanitizers: nothing freed is used).
TEST(CADDatabase, ClearAndRefill) {
  TcdDXFConverter C;
  for (Integer Round = 0; Round < 3; ++Round) {
    // The first round clears a converter that has never been filled, the later ones a full
    // drawing. Anything left behind shows in the counts: an old layer would make 3 instead of 2,
    // an old image definition 2 instead of 1.
    C.ClearDrawing();
    C.SetReadingState(true);
    C.CreateStandardSections();
    TcdDXFLayer* L = C.LayerByName("L" + IntToStr(Round));
    C.ActiveVport()->SetViewTwistAngle(static_cast<Single>(Round));
    TcdDXFBlock* B = AddBlock(&C, "B");
    AddPoint(B, &C, {1, 2, 3});
    C.FinishEntityLoading(B);
    TcdDXFInsert* I = AddInsert(C.ModelLayout()->Block(), &C, "B", {10, 0, 0});
    I->SetEntityLayer(L);
    auto Sorting = std::make_unique<TcdDXFSortEntsTable>();
    Sorting->EntityHandles().push_back(1);
    Sorting->SortHandles().push_back(2);
    C.PlaceSortEntsTable(std::move(Sorting));
    auto Extra = std::make_unique<TcdDXFLayout>();
    Extra->SetName("Extra");
    C.AddLayout(std::move(Extra));
    C.AddImageDef(B);
    C.ApplyDrawOrder();
    C.SetReadingState(false);
    C.PrepareViewAndLayouts();
    EXPECT_EQ(C.CountInSection(CADSectionLayer), 2);  // L<n> and "0"
    EXPECT_EQ(C.ViewTwistAngle(), static_cast<Single>(Round));
    EXPECT_EQ(C.ImageDefCount(), 1);
    TCADBox3D Box;
    C.ModelLayout()->GetEntityBox(Box);
    // The insert at 10 and the block's point at 1 give 11 in every round, so the insert has found
    // the block of its own round.
    EXPECT_EQ(Box.x1, 11);
  }
  C.ClearDrawing();
  EXPECT_EQ(C.SortEntsTable(), nullptr);
  EXPECT_EQ(C.ImageDefCount(), 0);
  EXPECT_EQ(C.SectionByKind(CADSectionLayer), nullptr);
  EXPECT_EQ(C.LayoutCount(), 2);
  // The order matters: BlockIfAny must be asked first, since Block() on the next line creates a
  // new, empty block.
  EXPECT_EQ(C.ModelLayout()->BlockIfAny(), nullptr);
  EXPECT_EQ(C.ModelLayout()->Block()->CountChildEntities(), 0);
}

TEST(CADDatabase, FlatteningPrecisionIsBoundedAndRefinishesCurves) {
  TcdDXFConverter C;
  TTestEntity* Curve = AddPoint(C.ModelLayout()->Block(), &C, {});
  // Use tells which of the two part counts the entity depends on. One entity lies in the model
  // layout and one in a block, so both places have to be searched when a count changes.
  Curve->Use = CADUsesCircleParts;
  TcdDXFBlock* B = AddBlock(&C, "B");
  TTestEntity* Spline = AddPoint(B, &C, {});
  Spline->Use = CADUsesSplineParts;
  // The cases build on each other. Values below 2 come first and leave the starting 47 and 24 in
  // place; 2 is the smallest accepted, and 1 << 30 is cut to 4096.
  const struct {
    Integer Set, Stored;
  } Cases[] = {{0, 47}, {1, 47}, {-5, 47}, {2, 2}, {100, 100}, {4096, 4096}, {1 << 30, 4096}};
  for (const auto& K : Cases) {
    C.SetNumberOfCircleParts(K.Set);
    EXPECT_EQ(C.NumberOfCircleParts(), K.Stored) << K.Set;
    C.SetNumberOfSplineParts(K.Set);
    EXPECT_EQ(C.NumberOfSplineParts(), K.Set <= 1 ? 24 : K.Stored) << K.Set;
  }
  // Finished counts the finishing calls. Appending accounts for one, so more than one means that a
  // changed count finished the entity again.
  EXPECT_GT(Curve->Finished, 1);
  EXPECT_GT(Spline->Finished, 1);
  const Integer Before = Curve->Finished;
  C.SetNumberOfCircleParts(4096);  // unchanged
  EXPECT_EQ(Curve->Finished, Before);
}

TEST(CADDatabase, TextGoesThroughTheReadersDecoderBeforeThePlatform) {
  // A decoder with a table for one page only, as a reader lends it.
  struct TOnePage final : TcdTextDecoder {
    // An empty result means that there is no table for the page, and the caller goes on to the
    // platform. The # signs can come from nowhere else, so they prove which way was taken.
    WideString SingleByteToWide(Integer CodePage, std::string_view Text) const override {
      return CodePage == 1251 ? WideString(Text.size(), u'#') : WideString();
    }
  } OnePage;
  TcdDXFConverter C;
  // Without one, text goes through the platform's pages.
  EXPECT_EQ(C.SingleByteToWide(1251, "\xC0"), u"\u0410");
  // The decoder is passed by address. It is declared before the converter and so outlives it.
  C.SetTextDecoder(&OnePage);
  EXPECT_EQ(C.SingleByteToWide(1251, "\xC0\xC1"), u"##");
  // A page the decoder has no table for falls back to the platform.
  EXPECT_EQ(C.SingleByteToWide(866, "\x80"), u"\u0410");
}

TEST(CADDatabase, TextLeavesAsUtf8WithItsEscapesDecoded) {
  TcdDXFConverter C;
  C.SetCodePage(1251);
  // Escapes take four hexadecimal digits in either case, so 2205 and 00e4 are decoded. With two
  // digits the last one is no escape and stays as written.
  EXPECT_EQ(C.TextToUtf8("\xC0 \\U+2205 \\U+00e4 \\U+12"), "\xD0\x90 \xE2\x88\x85 \xC3\xA4 \\U+12");
  // Unicode input: what the page lacks is kept as escapes and comes back.
  const std::string Unicode = "\xD0\x90\xC3\xA4\xE2\x88\x85\xF0\x9F\x98\x80 x";
  const std::string Bytes = C.Utf8ToDrawingText(Unicode);
  // The page has the first letter, and the rest becomes escapes. U+1F600 does not fit into four
  // digits and is written as its surrogate pair, D83D and DE00, which has to be joined again on
  // the way back.
  EXPECT_EQ(Bytes, "\xC0\\U+00E4\\U+2205\\U+D83D\\U+DE00 x");
  EXPECT_EQ(C.TextToUtf8(Bytes), Unicode);
  C.CountCodePageLetters("\xC0\xC1\x80\xE5");
  // Four bytes give 2 + 1 letters, so not every byte is taken as evidence. With the ANSI count
  // ahead, the text is not treated as OEM.
  EXPECT_EQ(C.AnsiLetterCount(), 2);
  EXPECT_EQ(C.OemLetterCount(), 1);
  EXPECT_FALSE(C.IsOEMText());
}

TEST(CADDatabase, FontsNotFoundAreNotedWhenReadingEnds) {
  TcdDXFConverter C;
  C.SetReadingState(true);
  TcdDXFStyle* S = C.StyleByName("Notes");
  S->FontFile = "nowhere.shx";
  C.FinishEntityLoading(S);
  // A font no text shows in is not worth a note.
  C.SetReadingState(false);
  EXPECT_EQ(C.LoadNotes().Find(CADNoteMissingFont), nullptr);
  // Missing fonts are noted at the end of reading, so the state is switched on and off again after
  // the styles have been marked as used.
  C.SetReadingState(true);
  for (const char* Name : {"Notes", "STANDARD"}) C.StyleByName(Name)->UsedByText = true;
  C.SetReadingState(false);
  const TcdLoadNote* N = C.LoadNotes().Find(CADNoteMissingFont);
  ASSERT_NE(N, nullptr);
  // Each font once: "txt" of the new style, then "nowhere.shx".
  const Integer Count = N->Count;
  // The total is compared with the converter's font lists instead of a fixed number, and the next
  // line asks for at least one.
  EXPECT_EQ(Count, static_cast<Integer>(C.SHXFonts()->MissingFonts().size() + C.SHXFonts()->FailedFonts().size()));
  EXPECT_GE(Count, 1);
  // Ending the reading once more must not note the same fonts again.
  C.SetReadingState(false);
  EXPECT_EQ(C.LoadNotes().Find(CADNoteMissingFont)->Count, Count);
}

TEST(CADDatabase, UserCoordinatesAndParentMatrices) {
  TcdDXFConverter C;
  C.Header().UCSORG = {1, 2, 3};
  C.Header().UCSXDIR = {0, 1, 0};
  C.Header().UCSYDIR = {-1, 0, 0};
  // The axes are the rows of this matrix and the last row holds the shift, so each result is the
  // point's product with one row plus its shift. For (1, 3, 3) the x result is 3 * 1 - 2 = 1.
  auto ToUCS = [](const TCADMatrix4x3& M, const TCADPoint3D& P) {
    TCADPoint3D R;
    Double* Out[3] = {&R.x, &R.y, &R.z};
    for (int I = 0; I < 3; ++I) *Out[I] = P.x * M.M[I][0] + P.y * M.M[I][1] + P.z * M.M[I][2] + M.M[3][I];
    return R;
  };
  // One unit along the UCS x axis (world y) from its origin.
  EXPECT_EQ(ToUCS(C.GetUCSMatrix(C.ModelLayout()), {1, 3, 3}), (TCADPoint3D{1, 0, 0}));
  // The header's user coordinates apply to the model alone: a paper layout gets the point back
  // unchanged.
  EXPECT_EQ(ToUCS(C.GetUCSMatrix(C.LayoutAt(1)), {1, 3, 3}), (TCADPoint3D{1, 3, 3}));
  C.ActiveVport()->UCSPerViewport = true;
  C.ActiveVport()->UCSOrigin = {5, 0, 0};
  // A viewport with its own coordinates overrides the header: from the origin (5, 0, 0) the point
  // at 6 is one unit along x.
  EXPECT_EQ(ToUCS(C.GetUCSMatrix(C.ModelLayout()), {6, 0, 0}), (TCADPoint3D{1, 0, 0}));

  // Parent matrices multiply up the chain of referencing drawings, each
  // parent's matrix the first factor.
  TcdDXFConverter Outer, Inner;
  Outer.SetParentMatrix(MakeScaleOffsetMatrix({2, 2, 2}, {0, 0, 0}));
  Inner.SetParentMatrix(MakeScaleOffsetMatrix({1, 1, 1}, {10, 0, 0}));
  Inner.SetParentConverter(&Outer);
  TCADMatrix4x3 M;
  EXPECT_EQ(Inner.CumulativeParentMatrix(M), &Outer);
  // The outer scale is applied first and the inner shift second: 1 * 2 + 10 = 12. The other order
  // would give (1 + 10) * 2 = 22. The call returns the outermost converter of the chain.
  EXPECT_EQ(TransformPoint3D({1, 0, 0}, M), (TCADPoint3D{12, 0, 0}));
}

TEST(CADDatabase, LoadNotesCountPerKindWithTheFirstPlace) {
  // Notes of one kind share an entry: later ones raise the count, while the place and name stay
  // those of the first, 12 and "A".
  TcdLoadNotes Notes;
  Notes.Add("missing", 12, "A");
  Notes.Add("other", 3);
  Notes.Add("missing", 40, "B");
  ASSERT_EQ(Notes.Items().size(), 2u);
  const TcdLoadNote* N = Notes.Find("missing");
  ASSERT_NE(N, nullptr);
  EXPECT_EQ(N->Count, 2);
  EXPECT_EQ(N->FirstPlace, 12);
  EXPECT_EQ(N->FirstName, "A");
  EXPECT_EQ(Notes.Find("none"), nullptr);
}

TEST(CADDatabase, SectionsAndTablesByKind) {
  TcdDXFConverter C;
  C.CreateStandardSections();
  EXPECT_EQ(C.Sections()->CountChildEntities(), 2);
  for (TCADSectionKind K = CADSectionLType; K <= CADSectionVPort; ++K) {
    auto* T = dynamic_cast<TcdDXFTable*>(C.SectionByKind(K));
    ASSERT_NE(T, nullptr);
    EXPECT_EQ(T->TableName(), CADSectionName(K));
    // The bit 0x80 is ignored in the lookup, so a kind with and without it finds the same table.
    EXPECT_EQ(C.SectionByKind(K | 0x80), T);
  }
  EXPECT_EQ(C.SectionByKind(9), nullptr);
  TTestEntity NotATable;
  // Table and block kinds accept only an object of the fitting class and throw otherwise, while
  // the entities kind on the line after next is passed over without an error.
  EXPECT_THROW(C.SetSectionByKind(CADSectionLayer, &NotATable), EInvalidCast);
  EXPECT_THROW(C.SetSectionByKind(CADSectionBlocks, &NotATable), EInvalidCast);
  C.SetSectionByKind(CADSectionEntities, &NotATable);  // ignored
  auto Record = std::make_unique<TcdDXFBlockRecord>();
  Record->SetName("*Model_Space");
  Record->SetEntityHandle(0x1F);
  Append(C.SectionByKind(CADSectionBlockRecord), std::move(Record));
  // The name comes back in capitals, and an unknown handle gives an empty string, not an error.
  EXPECT_EQ(C.BlockRecordNameByHandle(0x1F), "*MODEL_SPACE");
  EXPECT_EQ(C.BlockRecordNameByHandle(0x20), "");
}

}  // namespace

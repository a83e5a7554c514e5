// Dimensions without a block of their own: the block they build (extension
// lines, dimension line, measured value, arrows) against hand computation,
// the arrangements of short dimensions, the shared arrow blocks, and the
// names and lifetime of generated blocks.
#include "tests/cad/model/annotations/AnnotationTestSupport.h"
#include "tests/cad/model/database/DatabaseTestSupport.h"

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Default style sizes.
constexpr Double A = 0.18, E = 0.18, O = 0.0625, G = 0.0625, H = 0.18;

struct TParts {
  std::vector<TcdDXFLine*> Lines;
  std::vector<TcdDXFText*> Texts;
  std::vector<TcdDXFInsert*> Arrows;
  std::vector<TcdDXFInsert*> Ticks;
  std::vector<TcdDXFPoint*> Points;
};

TParts PartsOfDimension(const TcdDXFDimension* D) {
  TParts P;
  const TcdDXFBlock* B = D->Block();
  P.Lines = PartsOf<TcdDXFLine>(B, CADKindLine);
  P.Texts = PartsOf<TcdDXFText>(B, CADKindText);
  P.Points = PartsOf<TcdDXFPoint>(B, CADKindPoint);
  for (TcdDXFInsert* I : PartsOf<TcdDXFInsert>(B, CADKindInsert))
    (I->Block() && I->Block()->Name() == CADTickBlockName ? P.Ticks : P.Arrows).push_back(I);
  return P;
}

TCADBox3D BoxOf(const TcdDXFEntity* E) {
  TCADBox3D B;
  E->GetEntityBox(B);
  return B;
}

// A point of the arrowhead's body, one arrow length behind its tip.
TCADPoint3D ArrowBody(const TcdDXFInsert* Arrow) { return TransformPoint3D({-1, 0, 0}, Arrow->BlockMatrix()); }
TCADPoint3D ArrowTip(const TcdDXFInsert* Arrow) { return TransformPoint3D({0, 0, 0}, Arrow->BlockMatrix()); }

TEST(CADDimensions, RotatedDimensionAgainstHandComputation) {
  TcdDXFConverter C;
  TcdDXFDimension* D = AddDimension(C, {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {5, 5, 0}, 0, ""});
  ASSERT_NE(D->Block(), nullptr);
  EXPECT_EQ(D->Block()->Name(), "cdDim0");
  EXPECT_EQ(D->GeneratedBlock(), D->Block());
  EXPECT_EQ(D->BasePoint(), (TCADPoint3D{0, 0, 0}));
  const TParts P = PartsOfDimension(D);

  // Definition points, without their display shape.
  ASSERT_EQ(P.Points.size(), 2u);
  EXPECT_EQ(P.Points[0]->BasePoint(), (TCADPoint3D{10, 0, 0}));
  EXPECT_EQ(P.Points[1]->BasePoint(), (TCADPoint3D{0, 0, 0}));

  // Extension lines from the offset to one extension past the definition
  // point's height, the dimension line through the definition point, broken
  // for the text.
  ASSERT_EQ(P.Lines.size(), 4u);
  EXPECT_TRUE(Near(P.Lines[0]->Point(), {10, O, 0}));
  EXPECT_TRUE(Near(P.Lines[0]->Point1(), {10, 5 + E, 0}));
  EXPECT_TRUE(Near(P.Lines[1]->Point(), {0, O, 0}));
  EXPECT_TRUE(Near(P.Lines[1]->Point1(), {0, 5 + E, 0}));
  EXPECT_TRUE(Near(P.Lines[2]->Point(), {10, 5, 0}));
  EXPECT_TRUE(Near(P.Lines[3]->Point(), {0, 5, 0}));

  ASSERT_EQ(P.Texts.size(), 1u);
  const TcdDXFText* T = P.Texts[0];
  EXPECT_EQ(T->TextString(), "10.0000");
  EXPECT_EQ(T->Height(), H);
  EXPECT_EQ(T->GetColorCode(), CADColorByBlock);
  const TCADBox3D TB = BoxOf(T);
  ASSERT_FALSE(IsEmptyBox(TB));
  EXPECT_NEAR((TB.x1 + TB.x2) / 2, 5, 1e-9);  // centred between the ends
  EXPECT_NEAR(T->BasePoint().y, 5 - H / 2, 1e-9);
  // The text fits: 2 arrows + text width + 2 gaps + 4 gaps < 10.
  const Double Width = TB.x2 - TB.x1;
  ASSERT_LT(2 * A + Width + 2 * G + 4 * G, 10);
  EXPECT_TRUE(Near(P.Lines[2]->Point1(), {TB.x2 + G, 5, 0}, 1e-9));
  EXPECT_TRUE(Near(P.Lines[3]->Point1(), {TB.x1 - G, 5, 0}, 1e-9));

  // Arrows inside, pointing out to the extension lines; ticks with them.
  ASSERT_EQ(P.Arrows.size(), 2u);
  ASSERT_EQ(P.Ticks.size(), 2u);
  for (const TcdDXFInsert* I : P.Arrows) {
    EXPECT_EQ(I->Block()->Name(), CADArrowBlockName);
    EXPECT_EQ(I->Scale(), (TCADPoint3D{A, A, A}));
  }
  EXPECT_TRUE(Near(ArrowTip(P.Arrows[0]), {10, 5, 0}));
  EXPECT_TRUE(Near(ArrowBody(P.Arrows[0]), {10 - A, 5, 0}));
  EXPECT_TRUE(Near(ArrowTip(P.Arrows[1]), {0, 5, 0}));
  EXPECT_TRUE(Near(ArrowBody(P.Arrows[1]), {A, 5, 0}));
  for (const TcdDXFInsert* I : P.Ticks) EXPECT_EQ(I->Scale(), (TCADPoint3D{E, E, E}));

  // The dimension is placed and drawn through its block.
  const TCADBox3D DB = BoxOf(D);
  EXPECT_NEAR(DB.x1, 0, 1e-9);
  EXPECT_NEAR(DB.x2, 10, 1e-9);
  EXPECT_NEAR(DB.y1, 5 + E, 1e-9);
  Integer Reached = 0;
  for (const TDrawn& Item : DrawDrawing(C))
    if (Item.Insert == D && Item.Entity == T) ++Reached;
  EXPECT_EQ(Reached, 1);
}

TEST(CADDimensions, ShortDimensionsPutArrowsAndTextOutside) {
  // Horizontal both ways round, and vertical: the arrows go outside with
  // tails and point in, the text sits beyond the end nearer the definition
  // point, on a leader of two arrow lengths.
  const struct {
    TDimensionValues V;
    bool Vertical;
    Double TextLeft, TextRight;  // the text box's side nearer its leader (NAN: not checked)
  } Cases[] = {
      {{{0, 0, 0}, {0.3, 0, 0}, {0.3, 5, 0}, {0.15, 5, 0}, 0, ""}, false, 0.3 + 2 * A + G, NAN},
      {{{0.3, 0, 0}, {0, 0, 0}, {0, 5, 0}, {0.15, 5, 0}, 0, ""}, false, NAN, -2 * A - G},
      {{{0, 0, 0}, {0, 0.3, 0}, {-5, 0.3, 0}, {-5, 0.15, 0}, 32, ""}, true, NAN, NAN},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.V.Def2.x);
    TcdDXFConverter C;
    TcdDXFDimension* D = AddDimension(C, Case.V);
    const TParts P = PartsOfDimension(D);
    ASSERT_EQ(P.Arrows.size(), 2u);
    for (const TcdDXFInsert* I : P.Arrows) {
      EXPECT_EQ(I->Block()->Name(), CADArrowTailBlockName);
      const TCADPoint3D Tip = ArrowTip(I), Body = ArrowBody(I);
      // The body lies outside the measured span, beyond its own tip.
      if (Case.Vertical) {
        EXPECT_TRUE(Tip.y < 0.15 ? Body.y < Tip.y : Body.y > Tip.y) << Tip.y << " " << Body.y;
      } else {
        EXPECT_TRUE(Tip.x < 0.15 ? Body.x < Tip.x : Body.x > Tip.x) << Tip.x << " " << Body.x;
      }
    }
    ASSERT_EQ(P.Texts.size(), 1u);
    EXPECT_EQ(P.Texts[0]->TextString(), "0.3000");
    const TCADBox3D TB = BoxOf(P.Texts[0]);
    if (!std::isnan(Case.TextLeft)) {
      EXPECT_NEAR(TB.x1, Case.TextLeft, 1e-9);
    }
    if (!std::isnan(Case.TextRight)) {
      EXPECT_NEAR(TB.x2, Case.TextRight, 1e-9);
    }
    // The leader of the text is one line more than the four.
    EXPECT_GE(P.Lines.size(), 5u);
  }
}

TEST(CADDimensions, AlignedDimensionAtThirtyDegrees) {
  const Double Angle = std::numbers::pi / 6;
  const TCADPoint3D Along{std::cos(Angle), std::sin(Angle), 0}, Normal{-std::sin(Angle), std::cos(Angle), 0};
  const TCADPoint3D D2{10 * Along.x, 10 * Along.y, 0};
  const TCADPoint3D DP{D2.x + 2 * Normal.x, D2.y + 2 * Normal.y, 0};
  TcdDXFConverter C;
  TcdDXFDimension* D = AddDimension(C, {{0, 0, 0}, D2, DP, {5 * Along.x + 2 * Normal.x, 5 * Along.y + 2 * Normal.y, 0}, 1, ""});
  const TParts P = PartsOfDimension(D);
  ASSERT_EQ(P.Lines.size(), 4u);
  // Extension lines perpendicular to the measured segment, from the offset
  // to one extension past the definition point's line, which the dimension
  // line runs on.
  EXPECT_TRUE(Near(P.Lines[0]->Point(), {D2.x + O * Normal.x, D2.y + O * Normal.y, 0}));
  EXPECT_TRUE(Near(P.Lines[0]->Point1(), {DP.x + E * Normal.x, DP.y + E * Normal.y, 0}));
  EXPECT_TRUE(Near(P.Lines[1]->Point(), {O * Normal.x, O * Normal.y, 0}));
  EXPECT_TRUE(Near(P.Lines[1]->Point1(), {(2 + E) * Normal.x, (2 + E) * Normal.y, 0}));
  const TCADPoint3D Start2 = P.Lines[2]->Point(), Start3 = P.Lines[3]->Point();
  EXPECT_TRUE(Near(Start2, DP));
  EXPECT_TRUE(Near(Start3, {2 * Normal.x, 2 * Normal.y, 0}));
  ASSERT_EQ(P.Texts.size(), 1u);
  EXPECT_EQ(P.Texts[0]->TextString(), "10.0000");
  const TCADBox3D TB = BoxOf(P.Texts[0]);
  EXPECT_NEAR((TB.x1 + TB.x2) / 2, (Start2.x + Start3.x) / 2, 1e-9);
  EXPECT_NEAR(P.Texts[0]->BasePoint().y, (Start2.y + Start3.y) / 2 - H / 2, 1e-9);
  // The line stops at the grown text box, each half on its own side.
  EXPECT_LT(std::hypot(P.Lines[2]->Point1().x - Start2.x, P.Lines[2]->Point1().y - Start2.y), 5);
  EXPECT_LT(std::hypot(P.Lines[3]->Point1().x - Start3.x, P.Lines[3]->Point1().y - Start3.y), 5);
  // Arrows inside along the dimension line: 30 and 210 degrees.
  ASSERT_EQ(P.Arrows.size(), 2u);
  EXPECT_NEAR(P.Arrows[0]->Rotation(), 30, 1e-4);
  EXPECT_NEAR(P.Arrows[1]->Rotation(), 210, 1e-4);
  EXPECT_TRUE(Near(ArrowTip(P.Arrows[0]), Start2, 1e-6));
}

TEST(CADDimensions, TextPointDimensions) {
  {
    // Type 128: the dimension line moves to the text point's height; the
    // text is centred on the point, a little above it; no ticks.
    TcdDXFConverter C;
    TcdDXFDimension* D = AddDimension(C, {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {3, 7, 0}, 128, ""});
    const TParts P = PartsOfDimension(D);
    ASSERT_EQ(P.Lines.size(), 4u);
    EXPECT_TRUE(Near(P.Lines[0]->Point1(), {10, 7 + E, 0}));
    EXPECT_TRUE(Near(P.Lines[1]->Point1(), {0, 7 + E, 0}));
    EXPECT_TRUE(Near(P.Lines[2]->Point(), {10, 7, 0}));
    EXPECT_TRUE(Near(P.Lines[3]->Point(), {0, 7, 0}));
    ASSERT_EQ(P.Texts.size(), 1u);
    EXPECT_EQ(P.Texts[0]->TextString(), "10.0000");
    const TCADBox3D TB = BoxOf(P.Texts[0]);
    // The text stands on the line: the line is broken for it.
    EXPECT_TRUE(Near(P.Lines[2]->Point1(), {TB.x2 + G, 7, 0}, 1e-9));
    EXPECT_TRUE(Near(P.Lines[3]->Point1(), {TB.x1 - G, 7, 0}, 1e-9));
    EXPECT_NEAR((TB.x1 + TB.x2) / 2, 3, 1e-9);
    EXPECT_NEAR(P.Texts[0]->BasePoint().y, 7 - H / 2 + 1.4 * G, 1e-9);
    EXPECT_EQ(P.Arrows.size(), 2u);
    EXPECT_TRUE(P.Ticks.empty());
  }
  {
    // Type 129 with the definition point on the second origin: the
    // dimension line runs through the text point parallel to the segment,
    // broken for the text standing on it.
    TcdDXFConverter C;
    TcdDXFDimension* D = AddDimension(C, {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {5, 3, 0}, 129, ""});
    const TParts P = PartsOfDimension(D);
    ASSERT_EQ(P.Lines.size(), 4u);
    EXPECT_TRUE(Near(P.Lines[0]->Point(), {10, O, 0}));
    EXPECT_TRUE(Near(P.Lines[0]->Point1(), {10, 3 + E, 0}));
    EXPECT_TRUE(Near(P.Lines[1]->Point(), {0, O, 0}));
    EXPECT_TRUE(Near(P.Lines[1]->Point1(), {0, 3 + E, 0}));
    EXPECT_TRUE(Near(P.Lines[2]->Point(), {10, 3, 0}));
    EXPECT_TRUE(Near(P.Lines[3]->Point(), {0, 3, 0}));
    const TCADBox3D TB = BoxOf(P.Texts.at(0));
    EXPECT_NEAR(P.Lines[2]->Point1().x, TB.x2 + G, 1e-9);
    EXPECT_NEAR(P.Lines[3]->Point1().x, TB.x1 - G, 1e-9);
    EXPECT_EQ(P.Texts[0]->TextString(), "10.0000");
  }
}

TEST(CADDimensions, MeasuredAlongTheDimensionLine) {
  // A horizontal dimension of points at different heights (the file's type
  // byte also carries bit 32): the distance along the dimension line is
  // shown, and both extension lines reach it.
  TcdDXFConverter C;
  TcdDXFDimension* D = AddDimension(C, {{0, 0, 0}, {10, 3, 0}, {10, 5, 0}, {5, 5, 0}, 32, ""});
  const TParts P = PartsOfDimension(D);
  ASSERT_EQ(P.Lines.size(), 4u);
  EXPECT_TRUE(Near(P.Lines[1]->Point1(), {0, 5 + E, 0}));
  EXPECT_TRUE(Near(P.Lines[2]->Point(), {10, 5, 0}));
  EXPECT_TRUE(Near(P.Lines[3]->Point(), {0, 5, 0}));
  EXPECT_EQ(P.Texts.at(0)->TextString(), "10.0000");

  // Overrides: as they stand, "<>" standing for the value.
  for (const auto& [Override, Shown] :
       {std::pair<const char*, const char*>{"ABC", "ABC"}, {"<> mm", "10.0000 mm"}}) {
    TcdDXFDimension* O = AddDimension(C, {{0, 0, 0}, {10, 3, 0}, {10, 5, 0}, {5, 5, 0}, 0, Override});
    EXPECT_EQ(PartsOfDimension(O).Texts.at(0)->TextString(), Shown);
  }
}

TEST(CADDimensions, ADefinitionPointOnTheSecondOriginKeepsTheStoredPoints) {
  // Type 0 with the text beside the segment: the dimension line runs from
  // the definition point towards the text, the first origin's extension
  // line meets it square. The stored points stay as read, so that a second
  // finishing builds the same.
  TcdDXFConverter C;
  TcdDXFDimension* D = AddDimension(C, {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {12, 5, 0}, 0, ""});
  EXPECT_EQ(D->LinDefPoint2(), (TCADPoint3D{10, 0, 0}));
  TParts P = PartsOfDimension(D);
  ASSERT_EQ(P.Lines.size(), 4u);
  const std::string Shown = P.Texts.at(0)->TextString();
  const Integer Children = D->Block()->CountChildEntities();
  C.FinishEntityLoading(D);
  EXPECT_EQ(D->LinDefPoint2(), (TCADPoint3D{10, 0, 0}));
  P = PartsOfDimension(D);
  EXPECT_EQ(P.Texts.at(0)->TextString(), Shown);
  EXPECT_EQ(D->Block()->CountChildEntities(), Children);
}

TEST(CADDimensions, ValuesAreWrittenWithAPoint) {
  TFormatSettings Saved = FormatSettings;
  TScopeGuard Restore([&] { FormatSettings = Saved; });
  FormatSettings.DecimalSeparator = ',';
  EXPECT_EQ(FormatDimensionValue(12.5), "12.5000");
  EXPECT_EQ(FormatDimensionValue(0.3), "0.3000");
  EXPECT_EQ(FormatDimensionValue(12345.678), "12345.6800");  // 7 significant digits
  EXPECT_EQ(FormatDimensionValue(0), "0.0000");
  const std::string Big = FormatDimensionValue(123456789.0);
  EXPECT_NE(Big.find('E'), std::string::npos) << Big;
  EXPECT_EQ(Big.find(','), std::string::npos) << Big;
}

TEST(CADDimensions, NumbersWithTheStylesDecimalsAndZeroSuppression) {
  TFormatSettings Saved = FormatSettings;
  TScopeGuard Restore([&] { FormatSettings = Saved; });
  FormatSettings.DecimalSeparator = ',';
  struct TCase {
    double Value;
    int Decimals, Zeros;
    const char* Text;
  };
  const TCase Cases[] = {
      {12345.678, 4, 0, "12345.6780"}, {12.5, 2, 8, "12.5"},   {12.0, 2, 8, "12"},  {0.5, 3, 4, ".500"},
      {-0.5, 1, 12, "-.5"},            {0.6, 0, 0, "1"},       {-0.001, 2, 0, "0.00"}, {0.0, 3, 12, "0"},
      {3000, 0, 0, "3000"},            {1.25, 12, 0, "1.25000000"},  // at most eight decimals
  };
  for (const TCase& C : Cases)
    EXPECT_EQ(FormatDimensionNumber(C.Value, C.Decimals, C.Zeros), C.Text) << C.Value << " " << C.Decimals;
  EXPECT_EQ(FormatDimensionNumber(1e300, 2, 0), FormatDimensionValue(1e300));
}

TEST(CADDimensions, AnOverriddenArrowSizeLeavesTheNamedStyle) {
  TcdDXFConverter C;
  TcdDXFDimension* D = AddDimension(C, {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {5, 5, 0}, 0, ""}, 0.5);
  for (const TcdDXFInsert* I : PartsOfDimension(D).Arrows) EXPECT_EQ(I->Scale(), (TCADPoint3D{0.5, 0.5, 0.5}));
  EXPECT_EQ(C.DimStyleByName("STANDARD")->ArrowSize, A);
  ASSERT_NE(D->OwnStyle(), nullptr);
  EXPECT_EQ(D->OwnStyle()->ArrowSize, 0.5);
  D->SetDimTextHeight(-0.25);
  EXPECT_EQ(D->OwnStyle()->TextHeight, 0.25);
  // A new style drops the overrides.
  D->SetStyle(C.DimStyleByName("STANDARD"));
  EXPECT_EQ(D->OwnStyle(), nullptr);
  C.FinishEntityLoading(D);
  for (const TcdDXFInsert* I : PartsOfDimension(D).Arrows) EXPECT_EQ(I->Scale(), (TCADPoint3D{A, A, A}));
}

TEST(CADDimensions, GeneratedBlocksAreRebuiltInPlaceAndNamedFreely) {
  TcdDXFConverter C;
  // A drawing that holds "cdDim0" already (a block of its own).
  auto Existing = std::make_unique<TcdDXFBlock>();
  Existing->SetName("cdDim0");
  TcdDXFBlock* Theirs = AppendTo(C.Blocks(), std::move(Existing));
  TcdDXFDimension* D = AddDimension(C, {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {5, 5, 0}, 0, ""});
  ASSERT_NE(D->Block(), nullptr);
  EXPECT_EQ(D->Block()->Name(), "cdDim1");
  EXPECT_EQ(C.BlockByName("cdDim0"), Theirs);
  EXPECT_EQ(C.BlockByName("cdDim1"), D->Block());

  // Finishing again: the same block, emptied and filled the same way.
  TcdDXFBlock* Block = D->Block();
  const Integer Blocks = C.Blocks()->CountChildEntities();
  const Integer Children = Block->CountChildEntities();
  const TCADPoint3D End = PartsOfDimension(D).Lines.at(2)->Point1();
  C.FinishEntityLoading(D);
  EXPECT_EQ(D->Block(), Block);
  EXPECT_EQ(Block->Name(), "cdDim1");
  EXPECT_EQ(C.Blocks()->CountChildEntities(), Blocks);
  EXPECT_EQ(Block->CountChildEntities(), Children);
  EXPECT_TRUE(Near(PartsOfDimension(D).Lines.at(2)->Point1(), End));
  EXPECT_EQ(C.GeneratedBlockCounter, 2);

  // A copy does not rebuild the original's block: it makes its own.
  TcdDXFDimension Copy;
  Copy.AssignEntity(*D);
  Copy.SetDefPoint({10, 8, 0});
  Copy.TextPosition = {5, 8, 0};
  C.FinishEntityLoading(&Copy);
  ASSERT_NE(Copy.Block(), nullptr);
  EXPECT_NE(Copy.Block(), Block);
  EXPECT_EQ(Copy.Block()->Name(), "cdDim2");
  EXPECT_TRUE(Near(PartsOfDimension(D).Lines.at(2)->Point1(), End));
  // Nor does a dimension that names it.
  auto Named = std::make_unique<TcdDXFDimension>();
  Named->SetDefPoint({10, -4, 0});
  Named->TextPosition = {5, -4, 0};
  Named->SetLinDefPoint2({10, 0, 0});
  // (The name finds no built block at all.)
  Named->SetBlock(Named->LookupBlock(&C, "cdDim1"));
  EXPECT_EQ(Named->Block(), nullptr);
  TcdDXFDimension* N = AppendTo(C.ModelLayout()->Block(), std::move(Named), &C);
  EXPECT_NE(N->Block(), Block);
  EXPECT_EQ(N->Block()->Name(), "cdDim3");
  EXPECT_TRUE(Near(PartsOfDimension(D).Lines.at(2)->Point1(), End));

  // A block of the file's own is kept as it is, whatever its name ("cdDim0"
  // too); a text point on the definition point builds nothing.
  auto Own = std::make_unique<TcdDXFBlock>();
  Own->SetName("*D7");
  TcdDXFBlock* Kept = AppendTo(C.Blocks(), std::move(Own));
  for (TcdDXFBlock* Its : {Kept, Theirs}) {
    auto WithBlock = std::make_unique<TcdDXFDimension>();
    WithBlock->SetBlock(Its);
    WithBlock->SetDefPoint({10, 5, 0});
    WithBlock->TextPosition = {5, 5, 0};
    TcdDXFDimension* W = AppendTo(C.ModelLayout()->Block(), std::move(WithBlock), &C);
    EXPECT_EQ(W->Block(), Its);
    EXPECT_EQ(Its->CountChildEntities(), 0);
  }
  TcdDXFDimension* Nothing = AddDimension(C, {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {10, 5, 0}, 0, ""});
  EXPECT_EQ(Nothing->Block(), nullptr);
}

TEST(CADDimensions, ArrowBlocksAreOneSharedSetInTheDrawingsBlocks) {
  TcdDXFConverter C;
  C.CreateStandardSections();
  const Integer Sections = C.Sections()->CountChildEntities();
  TcdDXFDimension* First = AddDimension(C, {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {5, 5, 0}, 0, ""});
  TcdDXFDimension* Second = AddDimension(C, {{0, 0, 0}, {0.3, 0, 0}, {0.3, 5, 0}, {0.15, 5, 0}, 0, ""});
  EXPECT_EQ(C.Sections()->CountChildEntities(), Sections);  // no second BLOCKS section
  for (const char* Name : {CADArrowBlockName, CADArrowTailBlockName, CADTickBlockName}) {
    Integer Count = 0;
    for (const auto& Child : C.Blocks()->Children())
      if (auto* B = dynamic_cast<TcdDXFBlock*>(Child.get()); B && B->Name() == Name) ++Count;
    EXPECT_EQ(Count, 1) << Name;
    ASSERT_NE(C.BlockByName(Name), nullptr) << Name;
  }
  EXPECT_EQ(PartsOfDimension(First).Arrows.at(0)->Block(), C.BlockByName(CADArrowBlockName));
  EXPECT_EQ(PartsOfDimension(Second).Arrows.at(0)->Block(), C.BlockByName(CADArrowTailBlockName));
  EXPECT_EQ(PartsOfDimension(First).Ticks.at(0)->Block(), PartsOfDimension(Second).Ticks.at(0)->Block());

  // A drawing that brings its own arrow block keeps it, and it is used.
  TcdDXFConverter Other;
  auto Own = std::make_unique<TcdDXFBlock>();
  Own->SetName("_ClosedFilled");
  TcdDXFBlock* Theirs = AppendTo(Other.Blocks(), std::move(Own));
  TcdDXFDimension* D = AddDimension(Other, {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {5, 5, 0}, 0, ""});
  EXPECT_EQ(PartsOfDimension(D).Arrows.at(0)->Block(), Theirs);
}

TEST(CADDimensions, ReadDimensionsGetTheirBlockWhenTheDrawingIsPrepared) {
  TcdDXFConverter C;
  TcdDXFDimension* D = nullptr;
  {
    TTestRead Read(&C);
    D = AddDimension(C, {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {5, 5, 0}, 0, ""});
    EXPECT_EQ(D->Block(), nullptr);  // nothing is built while reading
    EXPECT_EQ(C.BlockByName("cdDim0"), nullptr);
  }
  C.PrepareViewAndLayouts();
  ASSERT_NE(D->Block(), nullptr);
  EXPECT_EQ(D->Block()->Name(), "cdDim0");
  EXPECT_EQ(D->DeferredConverter(), nullptr);
  TCADBox3D B;
  C.ModelLayout()->GetEntityBox(B);
  EXPECT_NEAR(B.x2, 10, 1e-9);
  EXPECT_NEAR(B.y1, 5 + E, 1e-9);

  // A dimension whose named block comes later in the file takes that block.
  TcdDXFConverter Later;
  TcdDXFDimension* L = nullptr;
  {
    TTestRead Read(&Later);
    auto Dim = std::make_unique<TcdDXFDimension>();
    Dim->SetDeferredConverter(&Later);
    Dim->SetDefPoint({10, 5, 0});
    Dim->TextPosition = {5, 5, 0};
    Dim->SetBlock(Dim->LookupBlock(&Later, "*D1"));
    L = AppendTo(Later.ModelLayout()->Block(), std::move(Dim), &Later);
    auto Block = std::make_unique<TcdDXFBlock>();
    Block->SetName("*D1");
    TcdDXFBlock* Raw = AppendTo(Later.Blocks(), std::move(Block));
    auto Line = std::make_unique<TcdDXFLine>();
    Line->SetPoint1({1, 1, 0});
    AppendTo(Raw, std::move(Line), &Later);
  }
  Later.PrepareViewAndLayouts();
  ASSERT_NE(L->Block(), nullptr);
  EXPECT_EQ(L->Block()->Name(), "*D1");
  EXPECT_EQ(L->Block()->CountChildEntities(), 1);
}

}  // namespace

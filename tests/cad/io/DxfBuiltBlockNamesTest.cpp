// The blocks the model makes for itself (built dimensions, arrowheads,
// ticks, the leaders' arrow) beside a file's blocks of the same names: the
// file's blocks keep their content wherever the file places them, ours
// never take theirs, and no name the file gives finds one of ours.
#include "DxfGroupWriter.h"
#include "cad/io/DXF.h"
#include "cad/model/annotations/DXFAnnotations.h"
#include "cad/model/core/CADConsts.h"
#include "cad/model/entities/DXFCurves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

// The names the builders give their blocks when the drawing holds none of
// them ("_CLOSEDFILLED" aside: a file's block of that name is the arrow).
const std::vector<std::string> OurNames = {CADObliqueBlockName, CADTickBlockName, CADArrowTailBlockName, "cdDim0",
                                           "cdDim1", CADLeaderArrowBlockName};

// A drawing whose BLOCKS hold a circle under each of our names, placed by
// the file's own references; dimensions and a leader that ask for every
// block the builders make; a dimension whose block is the file's "cdDim1";
// and a reference to "cdDim2", a block the file lacks.
std::string ClashingDrawing() {
  TDxfGroups W;
  W.G(0, "SECTION").G(2, "TABLES").G(0, "TABLE").G(2, "DIMSTYLE").G(70, "1");
  W.G(0, "DIMSTYLE").G(2, "V").G(70, "0").G(41, "0.25").G(140, "0.25").G(147, "0.1").G(42, "0.125");
  W.G(44, "0.375").G(271, "2");
  W.G(0, "ENDTAB").G(0, "ENDSEC");
  W.G(0, "SECTION").G(2, "BLOCKS");
  for (const std::string& Name : OurNames) {
    W.G(0, "BLOCK").G(8, "0").G(2, Name).G(70, "0").G(10, "0").G(20, "0");
    W.G(0, "CIRCLE").G(8, "0").G(10, "0").G(20, "0").G(40, "1");
    W.G(0, "ENDBLK");
  }
  W.G(0, "ENDSEC");
  W.BeginEntities();
  for (size_t K = 0; K < OurNames.size(); ++K)
    W.G(0, "INSERT").G(8, "0").G(2, OurNames[K]).G(10, TDxfGroups::Num(100 + 10.0 * K)).G(20, "100");
  // A linear dimension at height Y over 0..Length (without block), with the
  // extended data asking for ticks of size Ticks when not empty.
  auto Linear = [&W](double Y, double Length, const char* Ticks, const char* Block) {
    W.G(0, "DIMENSION").G(8, "0");
    if (Block) W.G(2, Block);
    W.G(3, "V").G(70, "32").G(10, TDxfGroups::Num(Length)).G(20, TDxfGroups::Num(Y + 5));
    W.G(11, TDxfGroups::Num(Length / 2)).G(21, TDxfGroups::Num(Y + 5)).G(13, "0").G(23, TDxfGroups::Num(Y));
    W.G(14, TDxfGroups::Num(Length)).G(24, TDxfGroups::Num(Y)).G(50, "0");
    if (*Ticks) W.G(1001, "ACAD").G(1000, "DSTYLE").G(1002, "{").G(1070, "142").G(1040, Ticks).G(1002, "}");
  };
  Linear(0, 20, "0.2", nullptr);   // oblique ticks
  Linear(20, 20, "", nullptr);     // arrows inside, ticks across the line
  Linear(40, 0.3, "", nullptr);    // arrows outside, with tails
  Linear(60, 20, "", "cdDim1");    // the file's block
  // A radius with ticks.
  W.G(0, "DIMENSION").G(8, "0").G(3, "V").G(70, "36").G(10, "50").G(20, "0").G(11, "58").G(21, "0");
  W.G(15, "55").G(25, "0");
  W.G(1001, "ACAD").G(1000, "DSTYLE").G(1002, "{").G(1070, "142").G(1040, "0.2").G(1002, "}");
  // A leader with its arrowhead (no arrow block of the file's).
  W.G(0, "LEADER").G(8, "0").G(71, "1").G(72, "0").G(76, "2").G(10, "0").G(20, "80").G(10, "10").G(20, "80");
  W.G(0, "INSERT").G(8, "0").G(2, "cdDim2").G(10, "0").G(20, "120");
  return W.EndSection().Eof().Text();
}

// The outermost reference a drawn entity is placed by.
const TcdDXFInsert* Outermost(const TcdDXFInsert* Insert) {
  while (Insert && Insert->OwnerInsert()) Insert = Insert->OwnerInsert();
  return Insert;
}

TEST(DxfBuiltBlockNames, AFilesBlocksNamedLikeOursKeepTheirContentAndPlaces) {
  TcdDXFConverter C;
  LoadDxfText(C, ClashingDrawing());

  // The file's blocks: a circle each, not ours.
  std::set<const TcdDXFBlock*> Theirs;
  for (const std::string& Name : OurNames) {
    SCOPED_TRACE(Name);
    TcdDXFBlock* B = C.BlockByName(Name);
    ASSERT_NE(B, nullptr);
    EXPECT_FALSE(B->Generated);
    ASSERT_EQ(B->CountChildEntities(), 1);
    EXPECT_EQ(B->ChildEntityAt(0)->GetEntityKind(), CADKindCircle);
    Theirs.insert(B);
  }

  // Where the file places them, they are its blocks; the dimension naming
  // "cdDim1" keeps it as it is.
  std::set<const TcdDXFEntity*> FilePlaced;
  std::vector<const TcdDXFDimension*> Built;
  const TcdDXFLeader* Leader = nullptr;
  const TcdDXFInsert* Missing = nullptr;
  for (const auto& Child : Model(C)->Children()) {
    if (const auto* D = dynamic_cast<const TcdDXFDimension*>(Child.get())) {
      if (D->GeneratedBlock()) {
        Built.push_back(D);
      } else {
        EXPECT_EQ(D->Block(), C.BlockByName("cdDim1"));
        FilePlaced.insert(D);
      }
    } else if (const auto* L = dynamic_cast<const TcdDXFLeader*>(Child.get())) {
      Leader = L;
    } else if (const auto* I = dynamic_cast<const TcdDXFInsert*>(Child.get())) {
      if (I->BasePoint().y == 120) {
        Missing = I;
        continue;
      }
      EXPECT_EQ(Theirs.count(I->Block()), 1u) << I->GetEntityName();
      FilePlaced.insert(I);
    }
  }
  ASSERT_EQ(Built.size(), 4u);
  ASSERT_EQ(FilePlaced.size(), OurNames.size() + 1);

  // The built blocks and every block they place are ours: marked, and
  // none of the file's.
  std::set<std::string> Placed;
  for (const TcdDXFDimension* D : Built) {
    EXPECT_TRUE(D->Block()->Generated);
    EXPECT_EQ(Theirs.count(D->Block()), 0u);
    for (const auto& Part : D->Block()->Children())
      if (const auto* I = dynamic_cast<const TcdDXFInsert*>(Part.get())) {
        ASSERT_NE(I->Block(), nullptr);
        EXPECT_TRUE(I->Block()->Generated) << I->Block()->Name();
        Placed.insert(I->Block()->Name());
      }
  }
  // Ticks, arrows with and without tails, strokes across the line: all four
  // shared blocks took part.
  EXPECT_EQ(Placed.size(), 4u);
  ASSERT_NE(Leader, nullptr);
  ASSERT_TRUE(Leader->ArrowShown());
  ASSERT_NE(Leader->Arrow()->Block(), nullptr);
  EXPECT_TRUE(Leader->Arrow()->Block()->Generated);
  EXPECT_EQ(Leader->Arrow()->Block()->OwnerHandle(), CADLeaderArrowOwner);

  // The file names a block it lacks and a built dimension got: the
  // reference finds nothing.
  ASSERT_NE(C.BlockByName("cdDim2"), nullptr);
  EXPECT_TRUE(C.BlockByName("cdDim2")->Generated);
  ASSERT_NE(Missing, nullptr);
  EXPECT_EQ(Missing->Block(), nullptr);

  // Drawn: the circles once per place the file put them, nowhere else.
  TCADDrawParams P;
  P.Matrix = IdentityMatrix4x3();
  Integer Circles = 0;
  C.IterateEntities(&P, [&](TcdDXFEntity* E) {
    if (E->GetEntityKind() == CADKindCircle) {
      ++Circles;
      EXPECT_EQ(FilePlaced.count(Outermost(P.Insert)), 1u);
    }
    return true;
  }, nullptr);
  EXPECT_EQ(Circles, static_cast<Integer>(FilePlaced.size()));
}

TEST(DxfBuiltBlockNames, TheStylesArrowheadsAreTheFilesBlocksOrOurs) {
  // The style asks for "_OBLIQUE", which the drawing defines (a circle); the
  // dimensions override it with a name the drawing lacks ("_DOT", which a
  // reference of the file names too), a record handle naming nothing, a
  // name that is no standard one, and open heads inside and outside.
  TDxfGroups W;
  W.G(0, "SECTION").G(2, "TABLES").G(0, "TABLE").G(2, "DIMSTYLE").G(70, "1");
  W.G(0, "DIMSTYLE").G(2, "V").G(70, "0").G(41, "0.25").G(140, "0.25").G(147, "0.1").G(42, "0.125");
  W.G(44, "0.375").G(271, "2").G(5, "_OBLIQUE");
  W.G(0, "ENDTAB").G(0, "ENDSEC");
  W.G(0, "SECTION").G(2, "BLOCKS");
  W.G(0, "BLOCK").G(8, "0").G(2, "_OBLIQUE").G(70, "0").G(10, "0").G(20, "0");
  W.G(0, "CIRCLE").G(8, "0").G(10, "0").G(20, "0").G(40, "1");
  W.G(0, "ENDBLK").G(0, "ENDSEC");
  W.BeginEntities();
  W.G(0, "INSERT").G(8, "0").G(2, "_DOT").G(10, "0").G(20, "-50");
  // Linear dimensions over 0..Length at height Y, with one override.
  auto Linear = [&W](double Y, double Length, int Code, int Group, const char* Value) {
    W.G(0, "DIMENSION").G(8, "0").G(3, "V").G(70, "32").G(10, TDxfGroups::Num(Length));
    W.G(20, TDxfGroups::Num(Y + 5)).G(11, TDxfGroups::Num(Length / 2)).G(21, TDxfGroups::Num(Y + 5));
    W.G(13, "0").G(23, TDxfGroups::Num(Y)).G(14, TDxfGroups::Num(Length)).G(24, TDxfGroups::Num(Y)).G(50, "0");
    if (Code)
      W.G(1001, "ACAD").G(1000, "DSTYLE").G(1002, "{").G(1070, std::to_string(Code)).G(Group, Value).G(1002, "}");
  };
  Linear(0, 20, 0, 0, "");
  Linear(20, 20, 5, 1000, "_DOT");
  Linear(40, 20, 342, 1005, "FFF");
  Linear(60, 20, 5, 1000, "NoSuchArrow");
  Linear(80, 20, 5, 1000, "_CLOSEDBLANK");
  Linear(100, 0.3, 5, 1000, "_OPEN");
  TcdDXFConverter C;
  LoadDxfText(C, W.EndSection().Eof().Text());

  std::vector<const TcdDXFDimension*> Dims;
  const TcdDXFInsert* Reference = nullptr;
  for (const auto& Child : Model(C)->Children()) {
    if (const auto* D = dynamic_cast<const TcdDXFDimension*>(Child.get()))
      Dims.push_back(D);
    else if (const auto* I = dynamic_cast<const TcdDXFInsert*>(Child.get()))
      Reference = I;
  }
  ASSERT_EQ(Dims.size(), 6u);
  // The arrowheads of each (the strokes across the line aside), and the
  // lines of its block.
  auto Heads = [](const TcdDXFDimension* D) {
    std::vector<const TcdDXFInsert*> Out;
    for (const auto& Part : D->Block()->Children())
      if (const auto* I = dynamic_cast<const TcdDXFInsert*>(Part.get()))
        if (I->Block() && I->Block()->Name() != CADTickBlockName) Out.push_back(I);
    return Out;
  };
  auto Lines = [](const TcdDXFDimension* D) {
    std::vector<const TcdDXFLine*> Out;
    for (const auto& Part : D->Block()->Children())
      if (Part->GetEntityKind() == CADKindLine) Out.push_back(static_cast<const TcdDXFLine*>(Part.get()));
    return Out;
  };
  const struct {
    const char* Name;
    const char* Block;
    bool Ours;
  } Expected[] = {{"the drawing's block", "_OBLIQUE", false},
                  {"a standard name the drawing lacks", "_DOT", true},
                  {"a handle naming nothing", CADArrowBlockName, true},
                  {"a name the drawing lacks", CADArrowBlockName, true},
                  {"blank heads inside", "_CLOSEDBLANK", true},
                  {"open heads outside", "_OPEN", true}};
  for (size_t K = 0; K < Dims.size(); ++K) {
    SCOPED_TRACE(Expected[K].Name);
    ASSERT_NE(Dims[K]->GeneratedBlock(), nullptr);
    const auto H = Heads(Dims[K]);
    ASSERT_EQ(H.size(), 2u);
    for (const TcdDXFInsert* I : H) {
      EXPECT_EQ(I->Block()->Name(), Expected[K].Block);
      EXPECT_EQ(I->Block()->Generated, Expected[K].Ours);
      EXPECT_DOUBLE_EQ(I->Scale().x, 0.25);
    }
  }
  // The file's reference to "_DOT" finds nothing: ours answers no name.
  ASSERT_NE(Reference, nullptr);
  EXPECT_EQ(Reference->Block(), nullptr);
  // Blank heads inside: the dimension line stops an arrow length short of
  // each tip (0 and 20), clear of the head's middle.
  {
    double Low = 1e9, High = -1e9;
    for (const TcdDXFLine* L : Lines(Dims[4]))
      if (std::fabs(L->Point().y - 85) < 1e-9 && std::fabs(L->Point1().y - 85) < 1e-9)
        for (const double X : {L->Point().x, L->Point1().x}) {
          Low = std::min(Low, X);
          High = std::max(High, X);
        }
    EXPECT_NEAR(Low, 0.25, 1e-9);
    EXPECT_NEAR(High, 19.75, 1e-9);
  }
  // Open heads outside point into the line, each with a tail of one arrow
  // length behind it: from 0.25 to 0.5 beyond each tip.
  {
    int Tails = 0;
    for (const TcdDXFLine* L : Lines(Dims[5])) {
      const double A = std::min(L->Point().x, L->Point1().x), B = std::max(L->Point().x, L->Point1().x);
      if (std::fabs(L->Point().y - 105) > 1e-9) continue;
      Tails += (std::fabs(A + 0.5) < 1e-9 && std::fabs(B + 0.25) < 1e-9) ||
               (std::fabs(A - 0.55) < 1e-9 && std::fabs(B - 0.8) < 1e-9);
    }
    EXPECT_EQ(Tails, 2);
  }
}

}  // namespace

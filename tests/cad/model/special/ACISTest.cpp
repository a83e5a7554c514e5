// Regions, bodies and solids: wire edges from the modeller text, and damaged
// texts that loop or point outside the records.
#include "cad/model/special/DXFACIS.h"

#include "cad/model/database/DXFConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// As drawings store it: every character but the blanks XOR 0x5F.
std::string Encode(const std::vector<std::string>& Records) {
  std::string Out;
  for (const std::string& R : Records) {
    // XOR with the same value decodes as well: 'b' (0x62) becomes '=' (0x3D) and back. The line
    // end added after each record is encoded too and becomes 'U' (0x55).
    for (char C : R) Out += C == ' ' ? C : static_cast<char>(C ^ 0x5F);
    Out += static_cast<char>('\n' ^ 0x5F);
  }
  return Out;
}

// A unit square: one lump, shell, face and loop of four coedges (6..9) over
// straight edges (10..13) between vertices 14..17 at points 18..21.
std::vector<std::string> AcisSquare() {
  return {
      "400 0 1 0 #",  // stands for the header, which ends record 0
      "body $-1 -1 $-1 $-1 $2 $-1 $-1 #",
      "lump $-1 -1 $-1 $-1 $3 $1 #",
      "shell $-1 -1 $-1 $-1 $-1 $4 $2 #",
      "face $-1 -1 $-1 $-1 $5 $3 $-1 forward single #",
      "loop $-1 -1 $-1 $-1 $6 $4 #",
      "coedge $-1 -1 $-1 $7 $9 $-1 $10 forward $5 $-1 #",
      "coedge $-1 -1 $-1 $8 $6 $-1 $11 forward $5 $-1 #",
      "coedge $-1 -1 $-1 $9 $7 $-1 $12 forward $5 $-1 #",
      "coedge $-1 -1 $-1 $6 $8 $-1 $13 forward $5 $-1 #",
      "edge $-1 -1 $-1 $14 0 $15 1 $6 $22 forward #",
      "edge $-1 -1 $-1 $15 0 $16 1 $7 $23 forward #",
      "edge $-1 -1 $-1 $16 0 $17 1 $8 $24 forward #",
      "edge $-1 -1 $-1 $17 0 $14 1 $9 $25 forward #",
      "vertex $-1 -1 $-1 $10 $18 #",
      "vertex $-1 -1 $-1 $11 $19 #",
      "vertex $-1 -1 $-1 $12 $20 #",
      "vertex $-1 -1 $-1 $13 $21 #",
      "point $-1 -1 $-1 0 0 0 #",
      "point $-1 -1 $-1 1 0 0 #",
      "point $-1 -1 $-1 1 1 0 #",
      "point $-1 -1 $-1 0 1 0 #",
      "straight-curve $-1 -1 $-1 0 0 0 1 0 0 F 0 F 0 #",
      "straight-curve $-1 -1 $-1 1 0 0 0 1 0 F 0 F 0 #",
      "straight-curve $-1 -1 $-1 1 1 0 -1 0 0 F 0 F 0 #",
      "straight-curve $-1 -1 $-1 0 1 0 0 -1 0 F 0 F 0 #",
  };
}

// Loads a solid in its constructor, so the children are ready as soon as the object exists. The
// converter is declared before the solid and is therefore destroyed after it.
struct TFinished {
  TcdDXFConverter C;
  TcdDXF3dSolid Solid;
  explicit TFinished(const std::vector<std::string>& Records) {
    Solid.Data = Encode(Records);
    C.FinishEntityLoading(&Solid);
  }
  // Gives null when the child is not a line. The index is not checked, so callers assert the
  // number of children first.
  const TcdDXFLine* LineAt(size_t I) const { return dynamic_cast<const TcdDXFLine*>(Solid.Children()[I].get()); }
};

bool Same(const TCADPoint3D& A, const TCADPoint3D& B) {
  return std::fabs(A.x - B.x) < 1e-9 && std::fabs(A.y - B.y) < 1e-9 && std::fabs(A.z - B.z) < 1e-9;
}

TEST(CADACIS, FourStraightEdgesOfOneLoop) {
  TFinished F(AcisSquare());
  ASSERT_EQ(F.Solid.Children().size(), 4u);
  const TCADPoint3D Corners[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  for (size_t I = 0; I < 4; ++I) {
    const TcdDXFLine* L = F.LineAt(I);
    ASSERT_NE(L, nullptr);
    EXPECT_EQ(L->GetEntityHandle(), 1);
    EXPECT_TRUE(Same(L->Point(), Corners[I]));
    // The remainder closes the square: the last line runs from corner 3 back to corner 0.
    EXPECT_TRUE(Same(L->Point1(), Corners[(I + 1) % 4]));
  }
  TCADBox3D B;
  F.Solid.GetEntityBox(B);
  EXPECT_NEAR(B.x2, 1, 1e-12);
  EXPECT_EQ(F.Solid.GetEntityKind(), CADKind3dSolid);
}

TEST(CADACIS, AReversedCoedgeExchangesItsPoints) {
  auto R = AcisSquare();
  // Edge 11 runs from (1, 0, 0) to (1, 1, 0). Its direction is unchanged; the word "reversed" in
  // the coedge alone makes the line start at (1, 1, 0).
  R[7] = "coedge $-1 -1 $-1 $8 $6 $-1 $11 reversed $5 $-1 #";
  TFinished F(R);
  ASSERT_EQ(F.Solid.Children().size(), 4u);
  EXPECT_TRUE(Same(F.LineAt(1)->Point(), {1, 1, 0}));
  EXPECT_TRUE(Same(F.LineAt(1)->Point1(), {1, 0, 0}));
}

TEST(CADACIS, DamagedChainsEndWithWhatWasRead) {
  struct TCase {
    const char* Name;
    size_t Record;
    const char* Text;
    size_t Lines;
  } Cases[] = {
      // The last coedge leads back to the second, never to the first.
      {"loop never returns", 9, "coedge $-1 -1 $-1 $7 $8 $-1 $13 forward $5 $-1 #", 4},
      {"pointer past the records", 8, "coedge $-1 -1 $-1 $999999 $7 $-1 $12 forward $5 $-1 #", 3},
      {"lump pointing at itself", 2, "lump $-1 -1 $-1 $2 $3 $1 #", 4},
      {"shell chain looping", 3, "shell $-1 -1 $-1 $3 $-1 $4 $2 #", 4},
      {"vertex referring to itself", 14, "vertex $-1 -1 $-1 $10 $14 #", 4},
      {"edge curve past the records", 11, "edge $-1 -1 $-1 $15 0 $16 1 $7 $77 forward #", 3},
  };
  // Each case replaces one record of an intact square. With the loop 6, 7, 8, 9, 7 the reader has
  // to notice a coedge it has already seen, not just wait for the first, and keeps four lines. A
  // next pointer of 999999 ends the chain after coedges 6, 7 and 8, so three lines remain. A
  // missing curve costs that one edge, and the chain goes on past it. The self-references of lump
  // and shell must neither hang nor draw the square twice.
  for (const TCase& Case : Cases) {
    auto R = AcisSquare();
    R[Case.Record] = Case.Text;
    TFinished F(R);
    EXPECT_EQ(F.Solid.Children().size(), Case.Lines) << Case.Name;
  }
  // A pointer field that is no pointer: the text is damaged, nothing shows.
  auto R = AcisSquare();
  // The word stands where the edge pointer belongs. Unlike a number out of range, which merely
  // ends a chain, it leaves no children at all.
  R[6] = "coedge $-1 -1 $-1 $7 $9 $-1 ten forward #";
  // The temporary lives until the end of the full expression, so the reference to its children is
  // still valid here.
  EXPECT_TRUE(TFinished(R).Solid.Children().empty());
}

TEST(CADACIS, AnEllipseEndingAtItsStartIsWhole) {
  auto R = AcisSquare();
  // Both ends are vertex 15 at (1, 0, 0), the tip of the major axis and so angle 0. Equal ends
  // have to be read as a full turn, 0 to 360, and not as an empty arc.
  R[10] = "edge $-1 -1 $-1 $15 0 $15 1 $6 $22 forward #";
  R[22] = "ellipse-curve $-1 -1 $-1 0 0 0 0 0 1 1 0 0 0.5 I I #";
  TFinished F(R);
  ASSERT_EQ(F.Solid.Children().size(), 4u);
  auto* E = dynamic_cast<const TcdDXFEllipse*>(F.Solid.Children()[0].get());
  ASSERT_NE(E, nullptr);
  EXPECT_NEAR(E->StartAngle(), 0, 1e-9);
  EXPECT_NEAR(E->EndAngle(), 360, 1e-9);
  EXPECT_NEAR(E->Ratio(), 0.5, 1e-12);
}

TEST(CADACIS, SplinesTakeDegreeKnotMultiplicitiesAndWeights) {
  auto R = AcisSquare();
  // After the degree come the number of distinct knots and then pairs of value and multiplicity:
  // here 0 three times and 1 three times. One more value at each end makes 3 + 3 + 2 = 8 knots,
  // which fits 4 control points of degree 3 (4 + 3 + 1).
  R[22] = "intcurve-curve $-1 -1 $-1 forward { exactcur nubs 3 open 2 0 3 1 3 "
          "0 0 0 1 1 0 2 1 0 3 0 0 0 null_surface } I I #";
  // With "nurbs" each control point has a fourth number, its weight. The middle weight is the
  // cosine of 45 degrees, which makes this quadratic an exact quarter circle.
  R[23] = "intcurve-curve $-1 -1 $-1 forward { exactcur nurbs 2 open 2 0 2 1 2 "
          "1 0 0 1 1 1 0 0.7071067811865476 0 1 0 1 0 null_surface } I I #";
  R[24] = "intcurve-curve $-1 -1 $-1 forward { exactcur nubs 1 open 3 0 1 0.5 1 1 1 "
          "0 0 0 1 1 0 2 0 0 0 null_surface } I I #";
  TFinished F(R);
  ASSERT_EQ(F.Solid.Children().size(), 4u);
  auto* Cubic = dynamic_cast<const TcdDXFSpline*>(F.Solid.Children()[0].get());
  auto* Arc = dynamic_cast<const TcdDXFSpline*>(F.Solid.Children()[1].get());
  auto* Linear = dynamic_cast<const TcdDXFSpline*>(F.Solid.Children()[2].get());
  ASSERT_TRUE(Cubic && Arc && Linear);
  EXPECT_EQ(Cubic->Degree(), 3);
  EXPECT_EQ(Cubic->Knots.size(), 8u);  // multiplicity 3 gives four values at each end
  EXPECT_EQ(Cubic->ControlPoints.size(), 4u);
  EXPECT_EQ(Linear->Degree(), 1);
  EXPECT_EQ(Linear->Knots.size(), 3u);  // multiplicity 1 gives one value
  EXPECT_EQ(Linear->ControlPoints.size(), 3u);
  // The rational quarter circle keeps its weights: its middle lies on the arc.
  EXPECT_EQ(Arc->Degree(), 2);
  ASSERT_EQ(Arc->Weights.size(), 3u);
  // If the weights were lost, the middle would be (0.75, 0.75), about 1.06 from the centre, far
  // outside the tolerance.
  for (const TCADPoint3D& P : Arc->CurvePoints()) EXPECT_NEAR(std::hypot(P.x, P.y), 1, 1e-6);
}

TEST(CADACIS, EmptyOrUnreadableTextShowsNothing) {
  // Three ways to have nothing to read: no text, bytes that do not decode to records, and a
  // decoded record that leads to no edges.
  for (const std::string& Data : {std::string(), std::string("\x01\x02garbage"), Encode({"lump"})}) {
    TcdDXFConverter C;
    TcdDXFRegion Region;
    Region.Data = Data;
    C.FinishEntityLoading(&Region);
    EXPECT_TRUE(Region.Children().empty());
    TCADBox3D B;
    Region.GetEntityBox(B);
    // A left side greater than the right side marks an empty box.
    EXPECT_GT(B.x1, B.x2);
  }
}

// What shows nothing is counted once in the load notes, however often it is
// finished; what draws its edges is not counted.
TEST(CADACIS, AnEntityWithoutEdgesIsNotedOnce) {
  TcdDXFConverter C;
  TcdDXF3dSolid Empty;
  TcdDXFRegion Square;
  Square.Data = Encode(AcisSquare());
  // Finishing again has to rebuild the children, not add to them; otherwise the square would have
  // 8 lines after the second pass.
  for (int K = 0; K < 2; ++K) {
    Empty.FinishLoading(&C);
    Square.FinishLoading(&C);
  }
  ASSERT_EQ(Square.Children().size(), 4u);
  const TcdLoadNote* N = C.LoadNotes().Find(CADNoteUnreadableSolid);
  ASSERT_NE(N, nullptr);
  EXPECT_EQ(N->Count, 1);
}

}  // namespace

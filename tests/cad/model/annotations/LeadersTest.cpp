// Leaders: the arrow's direction, the knots of a spline path, and the
// arrowhead that each leader draws or leaves out by itself, whatever other
// leaders and dimensions sharing its arrow block decided.
#include "tests/cad/model/annotations/AnnotationTestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

TcdDXFLeader* AddLeader(TcdDXFConverter& C, std::initializer_list<TCADPoint3D> Vertices, bool Finish = true,
                        const std::string& ArrowHandle = "#") {
  auto L = std::make_unique<TcdDXFLeader>();
  L->ControlPoints.assign(Vertices);
  L->SetArrowSize(0.18f);
  L->ArrowBlockHandle = ArrowHandle;
  return AppendTo(C.ModelLayout()->Block(), std::move(L), Finish ? &C : nullptr);
}

// How many arrowhead solids a drawing visit reaches inside the reference.
Integer SolidsDrawnIn(TcdDXFConverter& C, const TcdDXFInsert* Insert) {
  Integer N = 0;
  for (const TDrawn& D : DrawDrawing(C))
    if (D.Insert == Insert && D.Entity->GetEntityKind() == CADKindSolid) ++N;
  return N;
}

TEST(CADLeaders, TheArrowPointsAwayFromThePath) {
  const struct {
    TCADPoint3D Second;
    Single Rotation;
  } Cases[] = {{{-1, 0, 0}, 0}, {{0, 1, 0}, -90}, {{1, 0, 0}, 180}, {{0, -2, 0}, 90}};
  for (const auto& Case : Cases) {
    TcdDXFConverter C;
    TcdDXFLeader* L = AddLeader(C, {{0, 0, 0}, Case.Second});
    EXPECT_NEAR(L->ArrowRotation(), Case.Rotation, 1e-4) << Case.Second.x << " " << Case.Second.y;
    EXPECT_EQ(L->Arrow()->Rotation(), L->ArrowRotation());
    EXPECT_EQ(L->FirstVertex(), (TCADPoint3D{0, 0, 0}));
    EXPECT_EQ(L->LastVertex(), Case.Second);
  }
  // A second vertex on the first: the next one gives the direction and the
  // segment that the arrow must fit.
  TcdDXFConverter C;
  TcdDXFLeader* L = AddLeader(C, {{0, 0, 0}, {0, 0, 0}, {-1, 0, 0}});
  EXPECT_NEAR(L->ArrowRotation(), 0, 1e-6);
  EXPECT_TRUE(L->ArrowShown());
  // One vertex: a plain spline without an arrowhead.
  TcdDXFLeader* One = AddLeader(C, {{5, 5, 0}});
  EXPECT_FALSE(One->ArrowShown());
}

TEST(CADLeaders, SplinePathKnotsFromTheVertexDistances) {
  TcdDXFConverter C;
  auto Leader = std::make_unique<TcdDXFLeader>();
  Leader->ControlPoints = {{0, 0, 0}, {3, 4, 0}, {6, 4, 0}};
  Leader->IsSpline = 1;
  TcdDXFLeader* L = AppendTo(C.ModelLayout()->Block(), std::move(Leader), &C);
  EXPECT_EQ(L->Knots, (std::vector<Single>{0, 0, 5, 8, 8, 8, 8}));
  C.FinishEntityLoading(L);  // derived again, not appended to
  EXPECT_EQ(L->Knots, (std::vector<Single>{0, 0, 5, 8, 8, 8, 8}));
  ASSERT_FALSE(L->CurvePoints().empty());
  EXPECT_TRUE(Near(L->CurvePoints().front(), {0, 0, 0}));
  EXPECT_TRUE(Near(L->CurvePoints().back(), {6, 4, 0}));
  // Copies carry the leader's values, not its arrowhead placement.
  TcdDXFLeader Copy;
  Copy.AssignEntity(*L);
  EXPECT_EQ(Copy.IsSpline, 1);
  EXPECT_EQ(Copy.ArrowSize(), L->ArrowSize());
  EXPECT_EQ(Copy.ArrowRotation(), L->ArrowRotation());
  EXPECT_EQ(Copy.Arrow()->Block(), nullptr);
}

TEST(CADLeaders, EachLeaderDecidesItsOwnArrowhead) {
  // Arrow 0.18 on a first segment of 1 fits (0.18 <= 0.7), on 0.2 it does
  // not (0.18 > 0.14); finished in either order, each keeps its decision and
  // the shared block keeps its solid.
  for (const bool ShortFirst : {true, false}) {
    SCOPED_TRACE(ShortFirst);
    TcdDXFConverter C;
    TcdDXFLeader* Short = nullptr;
    TcdDXFLeader* Long = nullptr;
    if (ShortFirst) Short = AddLeader(C, {{0, 0, 0}, {0.2, 0, 0}});
    Long = AddLeader(C, {{0, 5, 0}, {1, 5, 0}});
    if (!ShortFirst) Short = AddLeader(C, {{0, 0, 0}, {0.2, 0, 0}});
    EXPECT_TRUE(Long->ArrowShown());
    EXPECT_FALSE(Short->ArrowShown());
    TcdDXFBlock* Arrow = C.BlockByName(CADLeaderArrowBlockName);
    ASSERT_NE(Arrow, nullptr);
    EXPECT_EQ(Long->Arrow()->Block(), Arrow);
    ASSERT_EQ(Arrow->CountChildEntities(), 1);
    EXPECT_TRUE(Arrow->ChildEntityAt(0)->GetVisibleFlag());
    EXPECT_EQ(SolidsDrawnIn(C, Long->Arrow()), 1);
    EXPECT_EQ(SolidsDrawnIn(C, Short->Arrow()), 0);
    // The arrowhead is drawn as part of the leader: no reference is passed.
    for (const TDrawn& D : DrawDrawing(C)) EXPECT_NE(D.Entity, Long->Arrow());
    // Its box joins the leader's: the arrow reaches back over the path.
    TCADBox3D B;
    Long->GetEntityBox(B);
    EXPECT_NEAR(B.y1, 5 + 0.18 / 6, 1e-6);
  }

  // Two leaders without arrow blocks in the file share one block; an
  // arrowhead switched off has no block at all.
  TcdDXFConverter C;
  TcdDXFLeader* First = AddLeader(C, {{0, 0, 0}, {5, 0, 0}});
  TcdDXFLeader* Second = AddLeader(C, {{0, 1, 0}, {5, 1, 0}});
  EXPECT_EQ(First->Arrow()->Block(), Second->Arrow()->Block());
  Integer Made = 0;
  for (const auto& Child : C.Blocks()->Children())
    if (auto* B = dynamic_cast<TcdDXFBlock*>(Child.get()); B && B->Name() == CADLeaderArrowBlockName) ++Made;
  EXPECT_EQ(Made, 1);
  auto Off = std::make_unique<TcdDXFLeader>();
  Off->ControlPoints = {{0, 2, 0}, {5, 2, 0}};
  Off->ArrowHeadOn = 0;
  TcdDXFLeader* O = AppendTo(C.ModelLayout()->Block(), std::move(Off), &C);
  EXPECT_EQ(O->Arrow()->Block(), nullptr);
  EXPECT_FALSE(O->ArrowShown());
  // An invisible leader draws no arrowhead either.
  Second->SetVisibleFlag(false);
  EXPECT_FALSE(Second->Arrow()->GetVisibleFlag());
  EXPECT_EQ(SolidsDrawnIn(C, Second->Arrow()), 0);
  EXPECT_EQ(SolidsDrawnIn(C, First->Arrow()), 1);
}

TEST(CADLeaders, ADimensionSharingTheArrowBlockKeepsItsArrows) {
  // The file's "_CLOSEDFILLED" (block record handle 1F) serves a dimension
  // and a leader too short for its arrowhead.
  TcdDXFConverter C;
  auto Block = std::make_unique<TcdDXFBlock>();
  Block->SetName(CADArrowBlockName);
  Block->SetOwnerHandle("1f");
  TcdDXFBlock* Arrow = AppendTo(C.Blocks(), std::move(Block));
  auto Solid = std::make_unique<TcdDXFSolid>();
  Solid->SetPoint({-1, 1.0 / 6, 0});
  Solid->SetPoint2({-1, 1.0 / 6, 0});
  Solid->SetPoint3({-1, -1.0 / 6, 0});
  AppendTo(Arrow, std::move(Solid), &C);
  C.FinishEntityLoading(Arrow);

  TcdDXFDimension* D = AddDimension(C, {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {5, 5, 0}, 0, ""});
  TcdDXFLeader* Short = AddLeader(C, {{0, 0, 0}, {0.2, 0, 0}}, true, "1F");
  TcdDXFLeader* Long = AddLeader(C, {{0, 9, 0}, {3, 9, 0}}, true, "1F");
  EXPECT_FALSE(Short->ArrowShown());
  EXPECT_EQ(Long->Arrow()->Block(), Arrow);
  EXPECT_EQ(C.BlockByName(CADLeaderArrowBlockName), nullptr);
  C.FinishEntityLoading(Short);  // finished again last
  EXPECT_TRUE(Arrow->ChildEntityAt(0)->GetVisibleFlag());
  Integer DimensionArrows = 0;
  for (const TDrawn& Item : DrawDrawing(C))
    if (Item.Entity->GetEntityKind() == CADKindSolid && Item.Outer == D)
      ++DimensionArrows;
  EXPECT_EQ(DimensionArrows, 2);
  EXPECT_EQ(SolidsDrawnIn(C, Long->Arrow()), 1);
}

}  // namespace

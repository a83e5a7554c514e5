// Lines, solids, 3-D faces and points: drawn points and dashes, boxes,
// defining points, extrusion, line weights and the point display shapes.
#include "tests/cad/model/entities/EntityTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(CADLines, ContinuousLineKeepsItsTwoPointsAndBoxGrowsWithThickness) {
  TcdDXFConverter C;
  TcdDXFLine L;
  L.SetPoint({0, 0, 0});
  L.SetPoint1({10, 0, 0});
  C.FinishEntityLoading(&L);
  ASSERT_EQ(L.DrawnPoints().size(), 2u);
  EXPECT_EQ(L.DrawnPoints()[0], (TCADPoint3D{0, 0, 0}));
  EXPECT_EQ(L.DrawnPoints()[1], (TCADPoint3D{10, 0, 0}));
  ASSERT_NE(L.GetEntityLayer(), nullptr);
  EXPECT_EQ(L.GetEntityLayer()->Name(), "0");
  TCADBox3D B;
  L.GetEntityBox(B);
  EXPECT_EQ(B, MakeBox3D(0, 0, 0, 10, 0, 0));
  std::vector<TCADPoint3D> Defining;
  EXPECT_TRUE(L.ForEachDefiningPoint(false, [&](const TCADPoint3D& P) { Defining.push_back(P); }));
  EXPECT_EQ(Defining.size(), 2u);

  // The two points are made on use and may be let go after drawing; so are
  // a dashed line's pieces.
  L.ReleaseDrawnPoints();
  EXPECT_EQ(L.DrawnPoints(), (std::vector<TCADPoint3D>{{0, 0, 0}, {10, 0, 0}}));
  auto Dashes = MakeLineType({4, -1});
  TcdDXFLine Dashed;
  Dashed.SetPoint({0, 0, 0});
  Dashed.SetPoint1({10, 0, 0});
  Dashed.SetLineType(Dashes.get());
  C.FinishEntityLoading(&Dashed);
  const std::vector<TCADPoint3D> Pieces = Dashed.DrawnPoints();
  EXPECT_GT(Pieces.size(), 2u);
  Dashed.ReleaseDrawnPoints();
  EXPECT_EQ(Dashed.DrawnPoints(), Pieces);

  L.SetThickness(2);
  L.GetEntityBox(B);
  EXPECT_EQ(B.z2, 2);
  EXPECT_FALSE(L.ForEachDefiningPoint(false, [](const TCADPoint3D&) {}));
  EXPECT_EQ(L.GetEntityName(), "LINE");
}

TEST(CADLines, DashesUseTheirOwnScaleEveryTime) {
  // Two lines share one line type with different line-type scales: each
  // gets the pieces of its own scale, whichever was finished last.
  auto Type = MakeLineType({1.0f, -1.0f});
  TcdDXFConverter C;
  C.SetLTScale(1);
  TcdDXFLine A, B;
  for (TcdDXFLine* L : {&A, &B}) {
    L->SetPoint({0, 0, 0});
    L->SetPoint1({8, 0, 0});
    L->SetLineType(Type.get());
  }
  A.SetLineTypeScale(1);
  B.SetLineTypeScale(2);
  C.FinishEntityLoading(&A);
  C.FinishEntityLoading(&B);
  auto Expect = [](const TcdDXFLine& L, Double Scale) {
    TcdLines Reference;
    Reference.AddDashLength(1);
    Reference.AddDashLength(-1);
    Reference.SetPatternScale(Scale);
    std::vector<TCADPoint3D> Pieces;
    Reference.DashSegment(L.Point(), L.Point1(), Pieces);
    EXPECT_EQ(L.DrawnPoints(), Pieces) << Scale;
  };
  Expect(A, 1);
  Expect(B, 2);
  EXPECT_NE(A.DrawnPoints().size(), B.DrawnPoints().size());
  // Refinished after B, A is cut with its own scale again.
  C.FinishEntityLoading(&A);
  Expect(A, 1);

  // A line-type scale of 0 with LTSCALE 1 uses scale 1.
  TcdDXFLine Z;
  Z.SetPoint1({8, 0, 0});
  Z.SetLineType(Type.get());
  Z.SetLineTypeScale(0);
  C.FinishEntityLoading(&Z);
  Expect(Z, 1);

  // Without a line type of its own the layer's pattern counts.
  TcdDXFLine ByLayer;
  ByLayer.SetPoint1({8, 0, 0});
  ByLayer.SetLineTypeScale(1);
  TcdDXFLayer Layer;
  Layer.SetLineType(Type.get());
  ByLayer.SetEntityLayer(&Layer);
  C.FinishEntityLoading(&ByLayer);
  Expect(ByLayer, 1);
}

TEST(CADLines, LineWeightsAndExtrusion) {
  TcdDXFLine L;
  L.SetLineWeightHundredths(35);
  EXPECT_DOUBLE_EQ(L.GetLineWeight(), 0.35);
  TcdDXFLine M;
  M.SetLineWeight(0.5);
  M.SetLineWeightHundredths(35);
  EXPECT_DOUBLE_EQ(M.GetLineWeight(), 0.5);

  TCADPoint3D E;
  const Double NaN = std::nan("");
  for (TCADPoint3D Bad : {TCADPoint3D{0, 0, 0}, TCADPoint3D{NaN, 0, 1}, TCADPoint3D{0, 1e300 * 1e300, 0}}) {
    L.SetExtrusionDir(Bad);
    L.GetExtrusionDir(E);
    EXPECT_EQ(E, (TCADPoint3D{0, 0, 1}));
  }
  L.SetExtrusionDir({0, 0, -1});
  L.GetExtrusionDir(E);
  EXPECT_EQ(E, (TCADPoint3D{0, 0, -1}));
}

TEST(CADSolids, CornersAreMirroredOnceByADownwardExtrusion) {
  TcdDXFConverter C;
  for (bool Down : {false, true}) {
    TcdDXFSolid S;
    S.SetPoint({1, 2, 0});
    S.SetPoint1({3, 2, 0});
    S.SetPoint2({1, 4, 0});
    S.SetPoint3({3, 4, 0});
    if (Down) S.SetExtrusionDir({0, 0, -1});
    C.FinishEntityLoading(&S);
    C.FinishEntityLoading(&S);  // again: not mirrored back
    const Double X = Down ? -1 : 1;
    EXPECT_EQ(S.Point(), (TCADPoint3D{1 * X, 2, 0}));
    EXPECT_EQ(S.Point1(), (TCADPoint3D{3 * X, 2, 0}));
    EXPECT_EQ(S.Point2(), (TCADPoint3D{1 * X, 4, 0}));
    EXPECT_EQ(S.Point3(), (TCADPoint3D{3 * X, 4, 0}));
    // The first edge is drawn where the corners are.
    EXPECT_EQ(S.DrawnPoints(), (std::vector<TCADPoint3D>{S.Point(), S.Point1()}));
    TCADBox3D B;
    S.GetEntityBox(B);
    EXPECT_EQ(B, MakeBox3D(std::min(X, 3 * X), 4, 0, std::max(X, 3 * X), 2, 0));
    std::vector<TCADPoint3D> Defining;
    EXPECT_TRUE(S.ForEachDefiningPoint(false, [&](const TCADPoint3D& P) { Defining.push_back(P); }));
    EXPECT_EQ(Defining.size(), 4u);
  }
  TcdDXF3dFace F;
  F.InvisibleEdges = 1 | 8;
  F.SetPoint3({1, 1, 1});
  TcdDXF3dFace G;
  G.AssignEntity(F);
  EXPECT_EQ(G.InvisibleEdges, 9);
  EXPECT_EQ(G.Point3(), (TCADPoint3D{1, 1, 1}));
  EXPECT_EQ(G.GetEntityKind(), CADKind3dFace);
  EXPECT_EQ(G.GetEntityName(), "3DFACE");
}

struct TShapeCase {
  Integer Mode;
  Double Size;
  Single Thickness;
  std::vector<Integer> Runs;  // empty: no shape
  Double BoxHalf;             // half the box side in x
};

TEST(CADPoints, DisplayShapesFollowTheDrawingsMode) {
  const std::vector<TShapeCase> Cases = {
      {0, 0, 0, {}, 0},
      {1, 5, 0, {}, 0},
      {256 + 1, 5, 0, {}, 0},  // only the low byte counts
      {2, 0, 0, {2, 2}, 1.0},  // PDSIZE 0 gives 1
      {3, 2, 0, {2, 2}, 2 * 0.7071067811865476},
      {4, 2, 0, {2}, 0},
      {5, 2, 0, {}, 0},  // nothing drawn, yet a (empty) shape
      {34, 0, 0, {2, 2, 48}, 1.0},
      {66, 0, 0, {2, 2, 5}, 1.0},
      {32, 4, 0, {1, 48}, 0},  // the dot of mode 0, then the circle
      {3, 1, 1, {2, 2, 2, 2}, 0.7071067811865476},
      {2, -2, 0, {2, 2}, 2.0},  // a negative size is used as it is
  };
  for (const TShapeCase& Case : Cases) {
    TcdDXFConverter C;
    C.SetPDMode(Case.Mode);
    C.Header().PDSIZE = Case.Size;
    TcdDXFPoint P;
    P.SetBasePoint({10, 20, 0});
    P.SetThickness(Case.Thickness);
    C.FinishEntityLoading(&P);
    SCOPED_TRACE(Case.Mode);
    if (Case.Runs.empty() && (Case.Mode & 0xFF) <= 1) {
      EXPECT_EQ(P.Shape(), nullptr);
      continue;
    }
    ASSERT_NE(P.Shape(), nullptr);
    EXPECT_EQ(P.Shape()->RunCounts, Case.Runs);
    Integer Total = 0;
    for (Integer N : P.Shape()->RunCounts) Total += N;
    EXPECT_EQ(static_cast<Integer>(P.Shape()->Points.size()), Total);
    if (Case.BoxHalf > 0) {
      TCADBox3D B;
      P.GetEntityBox(B);
      EXPECT_NEAR(B.x2 - 10, Case.BoxHalf, 1e-9);
      EXPECT_NEAR(10 - B.x1, Case.BoxHalf, 1e-9);
      EXPECT_EQ(B.z2, Case.Thickness);
    }
  }
}

TEST(CADPoints, CircleAndCopiesAtTheThickness) {
  TcdDXFConverter C;
  C.SetPDMode(34);
  TcdDXFPoint P;
  P.SetBasePoint({1, 1, 0});
  C.FinishEntityLoading(&P);
  const TcdPointShape& S = *P.Shape();
  ASSERT_EQ(S.RunCounts, (std::vector<Integer>{2, 2, 48}));
  for (size_t I = 4; I < S.Points.size(); ++I)
    EXPECT_NEAR(std::hypot(S.Points[I].x - 1, S.Points[I].y - 1), 0.5, 1e-12);
  EXPECT_EQ(P.FlatteningUse(), CADUsesCircleParts);
  C.SetNumberOfCircleParts(94);
  C.FinishEntityLoading(&P);
  EXPECT_EQ(P.Shape()->RunCounts.back(), 95);

  C.SetPDMode(3);
  TcdDXFPoint Q;
  Q.SetThickness(1);
  C.FinishEntityLoading(&Q);
  const TcdPointShape& T = *Q.Shape();
  ASSERT_EQ(T.RunCounts.size(), 4u);
  for (size_t I = 0; I < 4; ++I) {
    EXPECT_EQ(T.Points[I + 4].z, 1);
    EXPECT_EQ(T.Points[I + 4].x, T.Points[I].x);
  }

  // A point under a downward extrusion: the shape is mirrored in x.
  C.SetPDMode(4);
  C.Header().PDSIZE = 2;
  TcdDXFPoint R;
  R.SetExtrusionDir({0, 0, -1});
  R.SetBasePoint({5, 0, 0});
  C.FinishEntityLoading(&R);
  EXPECT_TRUE(PointNear(R.Shape()->Points[1], {5, 1, 0}));
}

TEST(CADPoints, DefinitionPointsOfDimensionsLoseTheirShape) {
  class TDimension : public TcdDXFInsert {
  public:
    TCADEntityKind GetEntityKind() const override { return CADKindDimension; }
  };
  TcdDXFConverter C;
  C.SetPDMode(2);
  TcdDXFPoint P;
  C.FinishEntityLoading(&P);
  ASSERT_NE(P.Shape(), nullptr);
  TDimension D;
  TCADDrawParams Params;
  Params.Insert = &D;
  C.SetDrawParams(&Params);
  Integer Seen = 0;
  P.IterateForDrawing(&C, [&](TcdDXFEntity*) { return ++Seen, true; }, {});
  EXPECT_EQ(Seen, 1);
  EXPECT_EQ(P.Shape(), nullptr);
  EXPECT_EQ(C.PDMode(), 2);
  C.SetDrawParams(nullptr);
}

}  // namespace

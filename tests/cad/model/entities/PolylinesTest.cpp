// Polylines: curve points with bulge arcs, dashes, thickness copies, boxes,
// polygon and polyface meshes, DWG elevations and the vertex list.
#include "tests/cad/model/entities/EntityTestSupport.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

TEST(CADPolylines, CurvePointCounts) {
  struct TCase {
    const char* Name;
    std::vector<TCADPoint3D> Points;
    std::vector<Double> Bulges;
    Integer Flags;
    size_t Expected;
  };
  const Double NaN = std::numeric_limits<Double>::quiet_NaN();
  const std::vector<TCase> Cases = {
      {"open", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, {0, 0, 0}, 0, 3},
      {"closed", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, {0, 0, 0}, 1, 3},
      // P, 47 arc points, Q, then the last vertex.
      {"bulge", {{0, 0, 0}, {2, 0, 0}}, {1, 0}, 0, 50},
      {"closing bulge", {{0, 0, 0}, {2, 0, 0}}, {0, 1}, 1, 50},
      {"bulge on coinciding vertices", {{0, 0, 0}, {0, 0, 1e-7}}, {1, 0}, 0, 2},
      {"tiny bulge is straight", {{0, 0, 0}, {2, 0, 0}}, {1e-11, 0}, 0, 2},
      {"non-finite bulge is straight", {{0, 0, 0}, {2, 0, 0}}, {NaN, 0}, 0, 2},
      {"single vertex", {{1, 1, 0}}, {1}, 1, 1},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TcdDXFConverter C;
    TcdDXFPolyline P;
    P.SetFlags(Case.Flags);
    for (size_t I = 0; I < Case.Points.size(); ++I) AddVertex(P, Case.Points[I], Case.Bulges[I]);
    C.FinishEntityLoading(&P);
    EXPECT_EQ(P.CurvePoints().size(), Case.Expected);
    EXPECT_EQ(&P.PatternPoints(), &P.CurvePoints());
    for (const TCADPoint3D& Q : P.CurvePoints()) EXPECT_TRUE(std::isfinite(Q.x) && std::isfinite(Q.y));
  }
}

TEST(CADPolylines, BulgeArcPassesBelowAndItsHeightEndsAtTheNextVertex) {
  TcdDXFConverter C;
  TcdDXFPolyline P;
  AddVertex(P, {0, 0, 0}, 1);
  AddVertex(P, {2, 0, 6});
  C.FinishEntityLoading(&P);
  const auto& S = P.CurvePoints();
  ASSERT_EQ(S.size(), 50u);
  EXPECT_EQ(S[0], (TCADPoint3D{0, 0, 0}));
  Double MinY = 0;
  for (size_t I = 1; I <= 47; ++I) {
    EXPECT_NEAR(std::hypot(S[I].x - 1, S[I].y), 1, 1e-12);
    // The height climbs evenly and never passes the next vertex's.
    EXPECT_NEAR(S[I].z, 6.0 * static_cast<Double>(I) / 47, 1e-12);
    MinY = std::min(MinY, S[I].y);
  }
  EXPECT_NEAR(MinY, -1, 1e-3);
  EXPECT_TRUE(PointNear(S[47], {2, 0, 6}));
  EXPECT_EQ(S[48], (TCADPoint3D{2, 0, 6}));
  EXPECT_EQ(S[49], (TCADPoint3D{2, 0, 6}));
  TCADBox3D B;
  P.GetEntityBox(B);
  EXPECT_NEAR(B.y2, -1, 1e-3);
  EXPECT_EQ(B.z2, 6);

  // A negative bulge turns the other way (through (1, 1)).
  TcdDXFPolyline N;
  AddVertex(N, {0, 0, 0}, -1);
  AddVertex(N, {2, 0, 0});
  C.FinishEntityLoading(&N);
  Double MaxY = 0;
  for (const TCADPoint3D& Q : N.CurvePoints()) MaxY = std::max(MaxY, Q.y);
  EXPECT_NEAR(MaxY, 1, 1e-3);
}

TEST(CADPolylines, ThickClosedPolylineBecomesABandWithCopies) {
  TcdDXFConverter C;
  TcdDXFPolyline P;
  P.SetClosed(true);
  P.SetThickness(5);
  AddVertices(P, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  C.FinishEntityLoading(&P);
  EXPECT_EQ(P.Flags(), 32);
  EXPECT_FALSE(P.IsClosed());
  EXPECT_TRUE(P.ClosedN());
  ASSERT_EQ(P.CurvePoints().size(), 6u);
  for (size_t I = 0; I < 3; ++I)
    EXPECT_EQ(P.CurvePoints()[I + 3], AddOrSubtractPoint(P.CurvePoints()[I], {0, 0, 5}, true));
  TCADBox3D B;
  P.GetEntityBox(B);
  EXPECT_EQ(B.z2, 5);

  // With a downward extrusion the thickness goes down.
  TcdDXFPolyline D;
  D.SetThickness(5);
  D.SetExtrusionDir({0, 0, -1});
  AddVertices(D, {{1, 0, 0}, {2, 0, 0}});
  C.FinishEntityLoading(&D);
  ASSERT_EQ(D.CurvePoints().size(), 4u);
  EXPECT_EQ(D.CurvePoints()[0], (TCADPoint3D{-1, 0, 0}));
  EXPECT_EQ(D.CurvePoints()[2], (TCADPoint3D{-1, 0, -5}));
}

TEST(CADPolylines, DashedPolylineCutsEverySegmentAndCopiesThePiecesUp) {
  auto Type = MakeLineType({1.0f, -0.5f});
  TcdDXFConverter C;
  TcdDXFPolyline P;
  P.SetLineType(Type.get());
  P.SetLineTypeScale(1);
  P.SetThickness(1);
  AddVertex(P, {0, 0, 0});
  AddVertex(P, {10, 0, 0}, 1);
  AddVertex(P, {10, 10, 0});
  C.FinishEntityLoading(&P);
  ASSERT_FALSE(P.PatternIsCurve());
  const auto& Pieces = P.PatternPoints();
  ASSERT_EQ(Pieces.size() % 2, 0u);
  // Each piece of the first segment is one of the segment's own dashes.
  std::vector<TCADPoint3D> First;
  TcdLines Reference;
  Reference.AddDashLength(1);
  Reference.AddDashLength(-0.5f);
  Reference.DashSegment({0, 0, 0}, {10, 0, 0}, First);
  ASSERT_LT(First.size(), Pieces.size() / 2);
  for (size_t I = 0; I < First.size(); ++I) EXPECT_EQ(Pieces[I], First[I]);
  // The upper half repeats the lower half at z 1.
  const size_t Half = Pieces.size() / 2;
  for (size_t I = 0; I < Half; ++I) EXPECT_EQ(Pieces[I + Half].z, Pieces[I].z + 1);
  // The curve keeps its own points (and their copies).
  EXPECT_EQ(P.CurvePoints().size(), 2u * (1 + 49 + 1));
}

// A bulge arc flattened into 4096 pieces, each just within the limit of a
// segment (about 950 patterns), made millions of dash points from two
// vertices (a thick one of four bulges took 1.4 GB). The arc's pieces are
// bounded by its own points; a pattern the arc holds a few hundred times is
// still cut.
TEST(CADPolylines, DashPiecesOfABulgeArcAreBoundedByItsPoints) {
  const struct {
    const char* Name;
    Single Dash;
    bool Cut;
  } Cases[] = {{"pattern under a pixel", 2e-5f, false}, {"visible pattern", 0.25f, true}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    auto Type = MakeLineType({Case.Dash, -Case.Dash});
    TcdDXFConverter C;
    C.SetNumberOfCircleParts(CADMaxCurveParts);
    TcdDXFPolyline P;
    P.SetLineType(Type.get());
    P.SetLineTypeScale(1);
    P.SetThickness(5);
    AddVertex(P, {0, 0, 0}, 1);
    AddVertex(P, {100, 0, 0}, 1);
    AddVertex(P, {0, 0, 0});
    C.FinishEntityLoading(&P);
    const size_t ArcPoints = CADMaxCurveParts + 2;
    ASSERT_EQ(P.CurvePoints().size(), 2 * (2 * ArcPoints + 1)) << "two arcs, the last vertex and their copies";
    ASSERT_FALSE(P.PatternIsCurve());
    const auto& Pieces = P.PatternPoints();
    EXPECT_LE(Pieces.size(), 2 * 2 * (16000 + 6 * ArcPoints)) << "two arcs and their copies";
    // Cut, half of the arcs is drawn; else all of them, piece by piece.
    Double Drawn = 0;
    for (size_t I = 0; I + 1 < Pieces.size(); I += 2) Drawn += Distance3D(Pieces[I], Pieces[I + 1]);
    const Double Arcs = 2 * 2 * 50 * std::numbers::pi;
    EXPECT_NEAR(Drawn / Arcs, Case.Cut ? 0.5 : 1.0, 0.01);
  }
}

TEST(CADPolylines, PolygonMeshes) {
  TcdDXFConverter C;
  for (Integer Count : {12, 11}) {
    TcdDXFPolyline P;
    P.SetFlags(16);
    P.SetMeshM(3);
    P.SetMeshN(4);
    for (Integer I = 0; I < Count; ++I) AddVertex(P, {Double(I % 4), Double(I / 4), Double(I)});
    C.FinishEntityLoading(&P);
    SCOPED_TRACE(Count);
    EXPECT_EQ(P.IsPolygonMesh(), Count == 12);
    if (Count == 12) {
      ASSERT_EQ(P.CurvePoints().size(), 12u);
      for (Integer I = 0; I < 12; ++I) EXPECT_EQ(P.PolyPoints(I).z, I);
    }
  }
}

TEST(CADPolylines, ThickClosedMeshKeepsItsFlags) {
  TcdDXFConverter C;
  TcdDXFPolyline P;
  P.SetFlags(16 | 1 | 32);
  P.SetMeshM(2);
  P.SetMeshN(2);
  P.SetThickness(3);
  AddVertices(P, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
  C.FinishEntityLoading(&P);
  EXPECT_EQ(P.Flags(), 16 | 1 | 32);
  EXPECT_TRUE(P.IsPolygonMesh());
  EXPECT_EQ(P.CurvePoints().size(), 4u);  // no thickness copies for a mesh
  EXPECT_TRUE(P.PatternIsCurve());
}

TEST(CADPolylines, MeshCountsBeyond32BitsAreNotAMatch) {
  // 65536 x 65537 wraps to 65536 in 32 bits: a count the vertices would
  // match without 64-bit arithmetic.
  TcdDXFConverter C;
  TcdDXFPolyline P;
  P.SetMeshM(65536);
  P.SetMeshN(65537);
  for (Integer I = 0; I < 65536; ++I) AddVertex(P, {Double(I), 0, 0});
  C.FinishEntityLoading(&P);
  EXPECT_FALSE(P.IsPolygonMesh());
  TcdDXFPolyline Q;
  Q.SetMeshM(std::numeric_limits<Integer>::max());
  Q.SetMeshN(std::numeric_limits<Integer>::max());
  AddVertex(Q, {1, 1, 1});
  C.FinishEntityLoading(&Q);
  EXPECT_FALSE(Q.IsPolygonMesh());
  EXPECT_EQ(Q.CurvePoints().size(), 1u);
}

TEST(CADPolylines, PolyfaceMeshKeepsFaceNumbersAsRead) {
  TcdDXFConverter C;
  TcdDXFPolyline P;
  P.SetFlags(64);
  P.SetMeshM(4);
  P.SetMeshN(2);
  AddVertex(P, {0, 0, 0}, 0, 0, 0, 192);
  AddVertex(P, {1, 0, 0}, 0, 0, 0, 192);
  AddVertex(P, {1, 1, 0}, 0, 0, 0, 192);
  AddVertex(P, {0, 1, 0}, 0, 0, 0, 192);
  TcdDXFVertex* F = AddVertex(P, {}, 0, 0, 0, 128);
  F->SetFaceIndex1(1);
  F->SetFaceIndex2(-2);  // invisible edge
  F->SetFaceIndex3(3);
  TcdDXFVertex* G = AddVertex(P, {}, 0, 0, 0, 128);
  G->SetFaceIndex1(1);
  G->SetFaceIndex2(3);
  G->SetFaceIndex3(99);  // out of range: kept for the painter to check
  G->SetFaceIndex4(4);
  C.FinishEntityLoading(&P);
  EXPECT_TRUE(P.IsPolyfaceMesh());
  EXPECT_EQ(P.FaceIndices(), (std::vector<Integer>{1, -2, 3, 0, 1, 3, 99, 4}));
  EXPECT_EQ(P.CurvePoints().size(), 4u);
  EXPECT_EQ(P.VertexAt(4)->FaceIndex4(), 0);
  TcdDXFVertex Plain;
  EXPECT_FALSE(Plain.HasFaceIndices());
  EXPECT_EQ(Plain.FaceIndex1(), 0);
}

// A dashed mesh's edges are cut where they are drawn: the reader cut the
// chain of its vertices into dashes (hundreds of megabytes for thousands of
// small meshes on a long pattern) that no painter drew. They are cut when
// asked for (a mesh drawn as a plain chain), the face list kept as read, and
// let go after the drawing.
TEST(CADPolylines, ADashedPolyfaceMeshCutsNoPiecesAtTheLoad) {
  auto Type = MakeLineType({0.25f, -0.125f});
  TcdDXFConverter C;
  TcdDXFPolyline P;
  P.SetLineType(Type.get());
  P.SetLineTypeScale(1);
  P.SetFlags(64);
  P.SetMeshM(4);
  P.SetMeshN(1);
  for (const TCADPoint3D& V : {TCADPoint3D{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}) AddVertex(P, V, 0, 0, 0, 192);
  TcdDXFVertex* F = AddVertex(P, {}, 0, 0, 0, 128);
  F->SetFaceIndex1(1);
  F->SetFaceIndex2(2);
  F->SetFaceIndex3(3);
  F->SetFaceIndex4(-4);
  C.FinishEntityLoading(&P);
  EXPECT_TRUE(P.IsPolyfaceMesh());
  EXPECT_FALSE(P.PatternIsCurve());
  EXPECT_FALSE(P.HoldsPatternPoints()) << "pieces cut at the load";
  const std::vector<TCADPoint3D> Pieces = P.PatternPoints();
  std::vector<TCADPoint3D> First;
  TcdLines Reference;
  Reference.AddDashLength(0.25f);
  Reference.AddDashLength(-0.125f);
  Reference.DashSegment({0, 0, 0}, {1, 0, 0}, First);
  ASSERT_GT(Pieces.size(), First.size());
  for (size_t I = 0; I < First.size(); ++I) EXPECT_EQ(Pieces[I], First[I]);
  EXPECT_EQ(P.FaceIndices(), (std::vector<Integer>{1, 2, 3, -4})) << "the faces after the pieces were cut";
  P.ReleaseDrawnCurve();
  EXPECT_FALSE(P.HoldsPatternPoints()) << "pieces held after the drawing";
  EXPECT_EQ(P.CurvePoints().size(), 4u);
}

TEST(CADPolylines, VerticesOnlyAndDwgElevation) {
  TcdDXFPolyline P;
  std::unique_ptr<TcdDXFEntity> Seqend = std::make_unique<TcdDXFSeqend>();
  EXPECT_FALSE(P.AppendChildEntity(Seqend));
  EXPECT_NE(Seqend, nullptr);
  std::unique_ptr<TcdDXFEntity> Line = std::make_unique<TcdDXFLine>();
  EXPECT_FALSE(P.AppendChildEntity(Line));
  AddVertex(P, {1, 2, 3});
  EXPECT_EQ(P.CountChildEntities(), 1);
  EXPECT_EQ(P.ChildEntityAt(0), P.VertexAt(0));
  EXPECT_THROW(P.VertexAt(1), EListError);
  EXPECT_THROW(P.PolyPoints(0), EListError);

  TcdDWGPolyline D;
  D.SetPoint({0, 0, 3});
  AddVertex(D, {1, 1, 0});
  AddVertex(D, {2, 2, 5});
  EXPECT_EQ(D.VertexAt(0)->Point().z, 3);
  EXPECT_EQ(D.VertexAt(1)->Point().z, 5);
}

TEST(CADPolylines, DefiningPointsAndCopies) {
  TcdDXFConverter C;
  TcdDXFPolyline P;
  P.SetDefaultStartWidth(1);
  AddVertex(P, {0, 0, 0}, 0.5, 1, 2, 0);
  AddVertices(P, {{3, 0, 0}, {3, 3, 0}});
  C.FinishEntityLoading(&P);
  std::vector<TCADPoint3D> Fed;
  EXPECT_FALSE(P.ForEachDefiningPoint(true, [&](const TCADPoint3D& Q) { Fed.push_back(Q); }));
  EXPECT_EQ(Fed.size(), 8u);  // too many points: the box corners

  TcdDXFPolyline Small;
  AddVertices(Small, {{0, 0, 0}, {3, 0, 0}});
  C.FinishEntityLoading(&Small);
  Fed.clear();
  EXPECT_TRUE(Small.ForEachDefiningPoint(true, [&](const TCADPoint3D& Q) { Fed.push_back(Q); }));
  EXPECT_EQ(Fed, Small.CurvePoints());

  TcdDXFPolyline Copy;
  Copy.AssignEntity(P);
  C.FinishEntityLoading(&Copy);
  EXPECT_EQ(Copy.CurvePoints(), P.CurvePoints());
  EXPECT_EQ(Copy.OutlinePoints(), P.OutlinePoints());
  EXPECT_NE(Copy.VertexAt(0), P.VertexAt(0));
}

// A plain polyline, a wide one too, lets its curve go after finishing and
// makes it again from its vertices when asked: the same points, to the bit,
// as a copy with thickness (which keeps its curve, its copy at the thickness
// behind it) holds.
TEST(CADPolylines, CurveMadeWhenDrawnEqualsTheHeldOne) {
  struct TCase {
    const char* Name;
    std::vector<TCADPoint3D> Points;
    std::vector<Double> Bulges;
    Integer Flags;
    TCADPoint3D Extrusion;
  };
  const std::vector<TCase> Cases = {
      {"straight", {{0, 0, 0}, {10.3, 0.1, 0}, {10, 10.7, 0}}, {0, 0, 0}, 0, {0, 0, 1}},
      {"bulges", {{0.5, 0, 0}, {2.25, 0.5, 0}, {4, -3, 1}, {7, 1, 2}}, {0.4, -0.3, 0, 0.2}, 0, {0, 0, 1}},
      {"closing bulge", {{0, 0, 0}, {2, 0, 0}, {1, 3, 0}}, {0, 0.7, -1}, 1, {0, 0, 1}},
      {"tilted", {{1, 2, 3}, {4, -5, 3}, {9, 1, 3}}, {0.25, 0, 0}, 1, {0.3, 0.4, 0.866}},
      {"tilted, wide arcs climbing", {{1, 2, 0}, {4, -5, 6}, {9, 1, 3}}, {2.5, -1.5, 4}, 1, {0.6, -0.8, 0.1}},
      {"upside down", {{1, 2, 0}, {4, -5, 0}, {9, 1, 0}}, {-3, 0.9, 0}, 0, {0, 0, -1}},
      {"half circles and major arcs both ways",
       {{0, 0, 0}, {10, 0, 0}, {10, 6, 0}, {3, 6, 0}, {-2, 1, 0}},
       {1, -2.5, 0.05, 7, -1},
       1,
       {0, 0, 1}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TcdDXFConverter C;
    TcdDXFLWPolyline Plain, Wide, Thick;
    for (TcdDXFLWPolyline* P : {&Plain, &Wide, &Thick}) {
      P->SetFlags(Case.Flags);
      P->SetExtrusionDir(Case.Extrusion);
      if (P == &Thick) P->SetThickness(2);
      const Single Width = P == &Wide ? 0.5f : 0.0f;
      for (size_t I = 0; I < Case.Points.size(); ++I) AddVertex(*P, Case.Points[I], Case.Bulges[I], Width, Width);
      C.FinishEntityLoading(P);
    }
    for (const TcdDXFLWPolyline* P : {&Plain, &Wide}) {
      EXPECT_TRUE(P->CurveMadeWhenDrawn());
      EXPECT_FALSE(P->HoldsCurvePoints());
    }
    EXPECT_FALSE(Thick.CurveMadeWhenDrawn());
    const std::vector<TCADPoint3D> Made = Plain.CurvePoints();
    ASSERT_EQ(2 * Made.size(), Thick.CurvePoints().size());
    EXPECT_TRUE(Wide.CurvePoints() == Made);
    ASSERT_FALSE(Wide.OutlinePoints().empty());
    for (size_t I = 0; I < Made.size(); ++I) {
      EXPECT_EQ(Made[I].x, Thick.CurvePoints()[I].x) << I;
      EXPECT_EQ(Made[I].y, Thick.CurvePoints()[I].y) << I;
      EXPECT_EQ(Made[I].z, Thick.CurvePoints()[I].z) << I;
    }
    EXPECT_TRUE(Plain.PatternIsCurve());
    EXPECT_TRUE(Plain.PatternPoints() == Made);
    // The box, found without the curve, holds it and meets it on every side
    // (within what the curve's 47 pieces an arc cut off).
    TCADBox3D Box;
    Plain.GetEntityBox(Box);
    const Double Low[3] = {Box.x1, Box.y2, Box.z1}, High[3] = {Box.x2, Box.y1, Box.z2};
    for (int K = 0; K < 3; ++K) {
      Double Least = 1e300, Most = -1e300;
      for (const TCADPoint3D& Q : Made) {
        const Double V = K == 0 ? Q.x : K == 1 ? Q.y : Q.z;
        Least = std::min(Least, V);
        Most = std::max(Most, V);
      }
      EXPECT_LE(Low[K], Least + 1e-9) << "axis " << K;
      EXPECT_GE(Low[K], Least - 0.05) << "axis " << K;
      EXPECT_GE(High[K], Most - 1e-9) << "axis " << K;
      EXPECT_LE(High[K], Most + 0.05) << "axis " << K;
    }
    Plain.ReleaseDrawnCurve();
    Wide.ReleaseDrawnCurve();
    Thick.ReleaseDrawnCurve();
    EXPECT_FALSE(Plain.HoldsCurvePoints());
    EXPECT_FALSE(Wide.HoldsCurvePoints());
    EXPECT_TRUE(Thick.HoldsCurvePoints());
    EXPECT_TRUE(Plain.PolyPoints(static_cast<Integer>(Made.size()) - 1) == Made.back());
    EXPECT_TRUE(Plain.PatternIsCurve());
    C.FinishEntityLoading(&Plain);
    EXPECT_TRUE(Plain.CurvePoints() == Made);
  }
  // Thick and mesh polylines keep their curves; a dashed one makes its curve
  // and its pieces when drawn (DashesWhenDrawnTest.cpp).
  TcdDXFConverter C;
  auto Dashes = MakeLineType({1, -0.5});
  TcdDXFPolyline Dashed, Thick, Mesh;
  Dashed.SetLineType(Dashes.get());
  Thick.SetThickness(2);
  Mesh.SetMeshM(2);
  Mesh.SetMeshN(2);
  Mesh.SetFlags(TcdDXFPolyline::PolygonMeshFlag);
  for (TcdDXFPolyline* P : {&Dashed, &Thick, &Mesh}) {
    AddVertices(*P, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    C.FinishEntityLoading(P);
    EXPECT_EQ(P->CurveMadeWhenDrawn(), P == &Dashed);
    EXPECT_EQ(P->HoldsCurvePoints(), P != &Dashed);
  }
}

}  // namespace

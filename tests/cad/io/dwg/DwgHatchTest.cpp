// Hatches and splines through the test writer and back: a solid fill that
// becomes a curve polygon in the hatch's place, boundary paths and their
// edges, pattern lines, an AC1018 gradient, and splines of both scenarios.
#include "cad/io/dwg/DWGInserts.h"
#include "cad/model/boundary/Curves2D.h"
#include "cad/model/entities/DXFCurves.h"
#include "cad/model/fills/CADFills.h"
#include "tests/cad/io/dwg/DwgDrawingSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double HatchPi = 3.14159265358979323846;

// The three paths of the tests: a closed polyline of four vertices with
// bulges, an edge path of a line, an arc, an elliptic arc and a rational
// degree-2 spline (a quarter circle), and a path of flag 32 with one edge.
std::vector<dwgw::THatchPath> HatchPaths() {
  dwgw::THatchPath Poly;
  Poly.Flags = 2 | 1;
  Poly.Vertices = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  Poly.Bulges = {0, 0.5, 0, 0};
  dwgw::THatchPath Edges;
  Edges.Flags = 1;
  Edges.EdgeCount = 4;
  Edges.Edges = [](dwgw::TBitWriter& W) {
    dwgw::LineEdge(W, 0, 0, 10, 0);
    dwgw::ArcEdge(W, 10, 5, 5, -HatchPi / 2, HatchPi / 2, true);
    dwgw::EllipseEdge(W, 5, 10, 5, 0, 0.5, 0, HatchPi, true);
    const double R = std::sqrt(0.5);
    dwgw::SplineEdge(W, 2, {0, 0, 0, 1, 1, 1}, {{0, 10}, {-5, 10}, {-5, 5}}, {1, R, 1});
  };
  dwgw::THatchPath Dropped;
  Dropped.Flags = 32;
  Dropped.EdgeCount = 1;
  Dropped.Edges = [](dwgw::TBitWriter& W) { dwgw::LineEdge(W, 0, 0, 1, 1); };
  return {Poly, Edges, Dropped};
}

}  // namespace

TEST(DwgHatch, SolidFillBecomesCurvePolygonInTheHatchesPlace) {
  for (int V = 4; V <= 6; ++V) {
    SCOPED_TRACE("version index " + std::to_string(V));
    dwgw::THatchRecord H;
    H.Solid = true;
    H.PatternName = "SOLID";
    H.Elevation = 2;
    H.Paths = HatchPaths();
    H.Seeds = 2;
    std::vector<TcdDXFEntity*> Created;
    const auto D = dwgdraw::Load(V, {dwgw::HatchObject(V, 0x40, H), dwgdraw::Line(V, 0x41, 0)}, {},
                                 [&Created](TcdDWGConverter& C) {
                                   C.OnEntityCreated = [&Created](TcdDXFEntity* E) { Created.push_back(E); };
                                 });
    EXPECT_TRUE(D->Converter.LoadNotes().Empty());
    ASSERT_EQ(D->Model()->CountChildEntities(), 2);
    TcdDXFEntity* First = nullptr;
    for (Integer K = 0; K < 2; ++K)
      if (D->Model()->ChildEntityAt(K)->GetEntityHandle() == 0x40) First = D->Model()->ChildEntityAt(K);
    ASSERT_NE(First, nullptr);
    auto* P = dynamic_cast<TcdCADCurvePolygon*>(First);
    ASSERT_NE(P, nullptr) << First->ClassName();
    EXPECT_EQ(dynamic_cast<TcdCADHatch*>(First), nullptr);
    // The map and the creation event know the polygon, not the hatch.
    EXPECT_EQ(D->ByHandle(0x40), First);
    EXPECT_NE(std::find(Created.begin(), Created.end(), First), Created.end());
    EXPECT_EQ(P->GetEntityHandle(), 0x40);
    EXPECT_EQ(P->Elevation, (TCADPoint3D{0, 0, 2}));
    ASSERT_EQ(P->Boundaries.size(), 3u);
    const Tcd2DBoundaryList& Poly = *P->Boundaries[0];
    EXPECT_EQ(Poly.Flags(), 3);
    ASSERT_EQ(Poly.Count(), 1);
    auto* Pl = dynamic_cast<Tcd2DPolyline*>(Poly.Items(0));
    ASSERT_NE(Pl, nullptr);
    EXPECT_EQ(Pl->VertexCount(), 4);
    EXPECT_FLOAT_EQ(Pl->GetBulge(1), 0.5f);
    EXPECT_TRUE(Pl->Closed());
    const Tcd2DBoundaryList& Edges = *P->Boundaries[1];
    ASSERT_EQ(Edges.Count(), 4);
    EXPECT_NE(dynamic_cast<Tcd2DLine*>(Edges.Items(0)), nullptr);
    auto* Arc = dynamic_cast<Tcd2DArc*>(Edges.Items(1));
    ASSERT_NE(Arc, nullptr);
    EXPECT_EQ(Arc->Radius(), 5.0);
    EXPECT_NEAR(Arc->StartAngle(), -90.0, 1e-9);
    EXPECT_NEAR(Arc->EndAngle(), 90.0, 1e-9);
    EXPECT_TRUE(Arc->CounterClockwise());
    auto* Ell = dynamic_cast<Tcd2DEllipse*>(Edges.Items(2));
    ASSERT_NE(Ell, nullptr);
    EXPECT_FALSE(Ell->TrueAngles());
    EXPECT_EQ(Ell->MajorPoint().x, 5.0);
    EXPECT_EQ(Ell->Radius(), 0.5);
    // The rational degree-2 edge keeps degree and weights.
    auto* Sp = dynamic_cast<Tcd2DSpline*>(Edges.Items(3));
    ASSERT_NE(Sp, nullptr);
    EXPECT_EQ(Sp->Degree(), 2);
    EXPECT_EQ(Sp->KnotCount(), 6);
    EXPECT_EQ(Sp->ControlCount(), 3);
    EXPECT_TRUE(Sp->IsRational());
    // Flag 32: the path is there, its edges are not.
    EXPECT_EQ(P->Boundaries[2]->Flags(), 32);
    EXPECT_EQ(P->Boundaries[2]->Count(), 0);
    // The line after the hatch is read at its place.
    EXPECT_NE(dynamic_cast<TcdDXFLine*>(D->ByHandle(0x41)), nullptr);
  }
}

TEST(DwgHatch, PatternLinesAndDerivedPaths) {
  const int V = 6;
  dwgw::THatchRecord H;
  H.PatternName = "ANSI31";
  H.PatternAngle = 45;
  H.PatternScale = 2;
  dwgw::THatchPath Derived;
  Derived.Flags = 4 | 2;
  Derived.Vertices = {{0, 0}, {1, 0}, {1, 1}};
  H.Paths = {Derived};
  dwgw::THatchPatternLine Plain;
  Plain.Angle = HatchPi / 4;
  Plain.Base[0] = 1;
  Plain.Offset[1] = 3.175;
  dwgw::THatchPatternLine Dashed;
  Dashed.Dashes = {3.175, -1.5875};
  H.Lines = {Plain, Dashed};
  H.Seeds = 1;
  const auto D = dwgdraw::Load(V, {dwgw::HatchObject(V, 0x40, H), dwgdraw::Line(V, 0x41, 0)});
  EXPECT_TRUE(D->Converter.LoadNotes().Empty());
  auto* Hatch = dynamic_cast<TcdCADHatch*>(D->ByHandle(0x40));
  ASSERT_NE(Hatch, nullptr);
  EXPECT_EQ(Hatch->PatternName, "ANSI31");
  EXPECT_EQ(Hatch->PatternAngle, 45.0);
  EXPECT_EQ(Hatch->PatternScale, 2.0);
  ASSERT_EQ(Hatch->PatternLines.size(), 2u);
  const TCADPatternLine& A = Hatch->PatternLines[0];
  EXPECT_NEAR(A.Angle, 45.0, 1e-9);
  EXPECT_EQ(A.BasePoint, (TCADPoint3D{1, 0, 0}));
  EXPECT_EQ(A.Offset, (TCADPoint3D{0, 3.175, 0}));
  EXPECT_EQ(A.Dashes, nullptr);
  EXPECT_EQ(A.Dashed, 0);
  const TCADPatternLine& B = Hatch->PatternLines[1];
  EXPECT_EQ(B.Dashed, 1);
  ASSERT_NE(B.Dashes, nullptr);
  EXPECT_EQ(B.Dashes->ElementCount(), 2);
  EXPECT_NE(dynamic_cast<TcdDXFLine*>(D->ByHandle(0x41)), nullptr);
}

// An AC1018 gradient: its first colour is the entity's and stays so after
// the references are resolved (the common colour is red here).
TEST(DwgHatch, Ac1018GradientKeepsItsFirstColour) {
  dwgw::THatchRecord H;
  H.Gradient = true;
  H.Color1 = 0x336699;
  H.Color2 = 0x0000FF;
  H.PatternName = "SOLID";
  H.Paths = {HatchPaths()[0]};
  dwgw::TEntityCommon Common;
  Common.Color = 1;
  const auto Fields = [&H](dwgw::TBitWriter& W) { dwgw::WriteHatchFields(W, 7, H); };
  dwgw::TBitWriter First;
  dwgw::WriteEntityFields(First, 7, Common, Fields);
  dwgw::TBitWriter W;
  W.HandleStart = static_cast<uint32_t>(First.BitCount());
  dwgw::WriteEntityFields(W, 7, Common, Fields);
  const size_t HandleStart = W.BitCount();
  dwgw::WriteEntityHandles(W, 7, Common, nullptr);
  const dwgw::Bytes Data = W.Data();
  TByteReader Bytes(Data.data(), Data.size(), "hatch");
  TdwgBitCursor C(Bytes, 0, 0, W.BitCount());
  TcdDWGConverter Drawing;
  TdwgReader Reader(&Drawing);
  TdwgHatch Decoder;
  Decoder.Model = std::make_unique<TcdCADHatch>();
  Decoder.Entity = Decoder.Model.get();
  Decoder.Version = 7;
  Decoder.Converter = &Drawing;
  Decoder.SetDataSizeBits(HandleStart);
  Decoder.ReadObject(C);
  Decoder.ResolveReferences(Reader);
  auto* P = dynamic_cast<TcdCADCurvePolygon*>(Decoder.Entity);
  ASSERT_NE(P, nullptr);
  EXPECT_EQ(P->GetColorCode(), 0x336699);
  EXPECT_EQ(P->GradientColor2, 0x0000FF);
  EXPECT_EQ(P->GradientName(), "LINEAR");
  EXPECT_EQ(P->Boundaries.size(), 1u);
}

TEST(DwgHatch, SplinesOfBothScenarios) {
  for (int V = 4; V <= 6; ++V) {
    SCOPED_TRACE("version index " + std::to_string(V));
    dwgw::TSplineRecord Fit;
    Fit.Scenario = 2;
    Fit.Fit = {{0, 0, 0}, {5, 5, 0}, {10, 0, 0}};
    Fit.StartTangent = {1, 1, 0};
    Fit.EndTangent = {1, -1, 0};
    // A quarter circle: rational, degree 2.
    dwgw::TSplineRecord Arc;
    Arc.Degree = 2;
    Arc.Knots = {0, 0, 0, 1, 1, 1};
    Arc.Controls = {{10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    Arc.Weights = {1, std::sqrt(0.5), 1};
    const auto D = dwgdraw::Load(V, {dwgw::SplineObject(V, 0x40, Fit), dwgw::SplineObject(V, 0x41, Arc)});
    EXPECT_TRUE(D->Converter.LoadNotes().Empty());
    auto* F = dynamic_cast<TcdDXFSpline*>(D->ByHandle(0x40));
    auto* A = dynamic_cast<TcdDXFSpline*>(D->ByHandle(0x41));
    ASSERT_NE(F, nullptr);
    ASSERT_NE(A, nullptr);
    EXPECT_EQ(F->FitCount(), 3);
    EXPECT_EQ(F->ControlCount(), 0);
    EXPECT_TRUE(F->Knots.empty());
    EXPECT_EQ(F->StartTangent, (TCADPoint3D{1, 1, 0}));
    EXPECT_EQ(F->EndTangent, (TCADPoint3D{1, -1, 0}));
    EXPECT_EQ(A->Degree(), 2);
    EXPECT_EQ(A->ControlCount(), 3);
    ASSERT_EQ(A->Weights.size(), 3u);
    EXPECT_NEAR(A->Weights[1], std::sqrt(0.5), 1e-12);
    EXPECT_TRUE(A->IsRational());
    // On its curve: every drawn point lies on the circle of radius 10.
    ASSERT_GT(A->CurvePoints().size(), 2u);
    for (const TCADPoint3D& Q : A->CurvePoints()) EXPECT_NEAR(std::hypot(Q.x, Q.y), 10.0, 1e-6);
  }
}

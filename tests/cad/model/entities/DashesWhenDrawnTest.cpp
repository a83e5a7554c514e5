// Dashed lines, polylines, circles, arcs, splines and spline leaders hold no
// dash pieces between drawings: what a finished one holds does not grow with
// its number of dashes, and the pieces made when drawn are, to the bit, those
// a copy that keeps its pieces (a thick one) holds.
#include "tests/cad/model/entities/EntityTestSupport.h"

#include "cad/model/annotations/DXFAnnotations.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace {

// Whether the entity holds drawn points now (curve, pieces or line ends).
bool HoldsPoints(const TcdDXFEntity& E) {
  if (const auto* L = dynamic_cast<const TcdDXFLine*>(&E)) return L->HoldsDrawnPoints();
  const auto& P = dynamic_cast<const TcdDXFPolyline&>(E);
  // A spline keeps the curve its finishing evaluated; its pieces it does not.
  if (dynamic_cast<const TcdDXFSpline*>(&E)) return P.HoldsPatternPoints();
  return P.HoldsCurvePoints() || P.HoldsPatternPoints();
}

const std::vector<TCADPoint3D>& Drawn(const TcdDXFEntity& E) {
  if (const auto* L = dynamic_cast<const TcdDXFLine*>(&E)) return L->DrawnPoints();
  return dynamic_cast<const TcdDXFPolyline&>(E).PatternPoints();
}

void Release(const TcdDXFEntity& E) {
  if (const auto* L = dynamic_cast<const TcdDXFLine*>(&E)) L->ReleaseDrawnPoints();
  else dynamic_cast<const TcdDXFPolyline&>(E).ReleaseDrawnCurve();
}

TEST(CADDashesWhenDrawn, HeldPointsDoNotGrowWithTheDashCount) {
  struct TCase {
    const char* Name;
    std::unique_ptr<TcdDXFPenLine> (*Make)();
  };
  const std::vector<TCase> Cases = {
      {"line",
       [] {
         auto L = std::make_unique<TcdDXFLine>();
         L->SetPoint({1, 2, 0});
         L->SetPoint1({41.5, -7.25, 0});
         return std::unique_ptr<TcdDXFPenLine>(std::move(L));
       }},
      {"polyline with bulges",
       [] {
         auto P = std::make_unique<TcdDXFLWPolyline>();
         AddVertex(*P, {0, 0, 0}, 0.4);
         AddVertex(*P, {12.5, 3, 0});
         AddVertex(*P, {20, -9.5, 0}, -0.3);
         AddVertex(*P, {31, 4, 0});
         return std::unique_ptr<TcdDXFPenLine>(std::move(P));
       }},
      {"closed polyline",
       [] {
         auto P = std::make_unique<TcdDXFPolyline>();
         P->SetClosed(true);
         AddVertices(*P, {{0, 0, 0}, {25, 0, 0}, {25, 14, 0}, {3, 17, 0}});
         return std::unique_ptr<TcdDXFPenLine>(std::move(P));
       }},
      {"circle",
       [] {
         auto C = std::make_unique<TcdDXFCircle>();
         C->SetPoint({5, 5, 0});
         C->SetRadius(9.5);
         return std::unique_ptr<TcdDXFPenLine>(std::move(C));
       }},
      {"arc",
       [] {
         auto A = std::make_unique<TcdDXFArc>();
         A->SetPoint({-3, 8, 0});
         A->SetRadius(12);
         A->SetStartAngle(35);
         A->SetEndAngle(290);
         return std::unique_ptr<TcdDXFPenLine>(std::move(A));
       }},
      {"spline of control points",
       [] {
         auto S = std::make_unique<TcdDXFSpline>();
         S->ControlPoints = {{0, 0, 0}, {6, 20, 0}, {18, -20, 0}, {30, 2, 0}, {36, 9, 0}};
         for (const Single K : {0.f, 0.f, 0.f, 0.f, 0.5f, 1.f, 1.f, 1.f, 1.f}) S->AddKnot(K);
         return std::unique_ptr<TcdDXFPenLine>(std::move(S));
       }},
      {"spline through fit points",
       [] {
         auto S = std::make_unique<TcdDXFSpline>();
         S->FitPoints = {{0, 0, 0}, {14, 3, 0}, {20, 15, 0}, {4, 11, 0}};
         return std::unique_ptr<TcdDXFPenLine>(std::move(S));
       }},
      {"spline leader",
       [] {
         auto L = std::make_unique<TcdDXFLeader>();
         L->IsSpline = 1;
         L->ArrowHeadOn = 0;
         L->ControlPoints = {{0, 0, 0}, {10, 12, 0}, {25, 4, 0}, {33, 15, 0}};
         return std::unique_ptr<TcdDXFPenLine>(std::move(L));
       }},
  };
  auto Type = MakeLineType({0.5f, -0.25f});
  for (const TCase& Case : Cases) {
    size_t Fewest = 0, Most = 0;
    for (const Single Scale : {1.0f, 0.25f, 0.06f}) {
      SCOPED_TRACE(std::string(Case.Name) + " at line-type scale " + std::to_string(Scale));
      TcdDXFConverter C;
      auto Thin = Case.Make();
      auto Thick = Case.Make();
      Thick->SetThickness(1);
      for (TcdDXFPenLine* E : {Thin.get(), Thick.get()}) {
        E->SetLineType(Type.get());
        E->SetLineTypeScale(Scale);
        C.FinishEntityLoading(E);
      }
      // Finished, the dashed one holds nothing, however many dashes it has.
      EXPECT_FALSE(HoldsPoints(*Thin));
      const std::vector<TCADPoint3D> Pieces = Drawn(*Thin);
      ASSERT_GE(Pieces.size(), 2u);
      EXPECT_EQ(Pieces.size() % 2, 0u);
      if (Scale == 1.0f) Fewest = Pieces.size();
      Most = Pieces.size();
      // The pieces of the thick twin: its own dashes (the line's reference
      // ones) with the raised copies after them.
      std::vector<TCADPoint3D> Reference;
      if (const auto* L = dynamic_cast<const TcdDXFLine*>(Thin.get())) {
        TcdLines Lines;
        Lines.AddDashLength(0.5f);
        Lines.AddDashLength(-0.25f);
        Lines.SetPatternScale(Scale);
        Lines.DashSegment(L->Point(), L->Point1(), Reference);
      } else {
        const auto& Held = dynamic_cast<const TcdDXFPolyline&>(*Thick).PatternPoints();
        ASSERT_EQ(Held.size(), 2 * Pieces.size());
        Reference.assign(Held.begin(), Held.begin() + static_cast<std::ptrdiff_t>(Pieces.size()));
      }
      ASSERT_EQ(Pieces.size(), Reference.size());
      for (size_t I = 0; I < Pieces.size(); ++I) {
        EXPECT_EQ(Pieces[I].x, Reference[I].x) << I;
        EXPECT_EQ(Pieces[I].y, Reference[I].y) << I;
        EXPECT_EQ(Pieces[I].z, Reference[I].z) << I;
      }
      // Let go after drawing, and the same pieces again when drawn next.
      Release(*Thin);
      EXPECT_FALSE(HoldsPoints(*Thin));
      EXPECT_TRUE(Drawn(*Thin) == Pieces);
      Release(*Thin);
      // A second finishing holds nothing either.
      C.FinishEntityLoading(Thin.get());
      EXPECT_FALSE(HoldsPoints(*Thin));
      EXPECT_TRUE(Drawn(*Thin) == Pieces);
    }
    // The scales gave ever more dashes (else the case shows nothing).
    EXPECT_GT(Most, 8 * Fewest) << Case.Name;
  }
}

// A caller reading the pieces of a dashed polyline keeps them while the
// curve is made for another caller (a hull or a snap), and the other way
// round.
TEST(CADDashesWhenDrawn, MakingTheCurveKeepsThePiecesBeingRead) {
  auto Type = MakeLineType({1.0f, -0.5f});
  TcdDXFConverter C;
  TcdDXFLWPolyline P;
  P.SetLineType(Type.get());
  P.SetLineTypeScale(1);
  AddVertex(P, {0, 0, 0}, 0.5);
  AddVertex(P, {10, 0, 0});
  AddVertex(P, {10, 10, 0});
  C.FinishEntityLoading(&P);
  const std::vector<TCADPoint3D> Copy = P.PatternPoints();
  P.ReleaseDrawnCurve();
  const TCADPoint3D* Held = P.PatternPoints().data();
  // P, 47 arc points and Q, then the corner and the last vertex.
  size_t Hull = 0;
  P.ForEachHullPoint([&Hull](const TCADPoint3D&) { ++Hull; });
  EXPECT_EQ(Hull, 51u);
  EXPECT_EQ(P.PatternPoints().data(), Held);
  EXPECT_TRUE(P.PatternPoints() == Copy);
  const std::vector<TCADPoint3D> Curve = P.CurvePoints();
  EXPECT_EQ(P.PatternPoints().data(), Held);
  P.ReleaseDrawnCurve();
  EXPECT_FALSE(P.HoldsCurvePoints());
  EXPECT_FALSE(P.HoldsPatternPoints());
  EXPECT_TRUE(P.CurvePoints() == Curve);
  EXPECT_TRUE(P.PatternPoints() == Copy);
}

}  // namespace

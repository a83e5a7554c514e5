// Filled polygons: chaining of boundary edges, damaged paths, gradient
// names, two-point polygons, boxes in the boundary plane.
#include "tests/cad/model/fills/FillsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

using TPolys = std::vector<TCADPolygon2D>;

// The chaining as a full search over the remaining edges (the reference the
// grid index must agree with): the nearest end below the tolerance, the
// earlier edge on a tie, remaining edges forming further polygons.
TPolys ReferenceChain(std::vector<std::pair<TCADPoint2D, TCADPoint2D>> E) {
  TPolys Out;
  // Squared distances (the order of distances).
  auto D = [](TCADPoint2D A, TCADPoint2D B) { return (A.x - B.x) * (A.x - B.x) + (A.y - B.y) * (A.y - B.y); };
  while (!E.empty()) {
    const size_t N = E.size();
    std::vector<bool> Rev(N, false);
    size_t J = 0;
    TCADPoint2D End = E[0].second;
    for (;;) {
      size_t Found = N;
      bool Last = false;
      Double Best = CADChainTolerance * CADChainTolerance;
      for (size_t K = J + 1; K < N; ++K) {
        const Double D1 = D(End, E[K].first), D2 = D(End, E[K].second);
        if (D1 < Best) Best = D1, Found = K, Last = false;
        if (D2 < Best) Best = D2, Found = K, Last = true;
      }
      if (Found == N) break;
      std::swap(E[J + 1], E[Found]);
      Rev[J + 1] = Last;
      ++J;
      End = Last ? E[J].first : E[J].second;
    }
    TCADPoint2D Start = E[0].first;
    for (;;) {
      size_t Found = N;
      bool Last = false;
      Double Best = CADChainTolerance * CADChainTolerance;
      for (size_t K = J + 1; K < N; ++K) {
        const Double D1 = D(Start, E[K].first), D2 = D(Start, E[K].second);
        if (D1 < Best) Best = D1, Found = K, Last = false;
        if (D2 < Best) Best = D2, Found = K, Last = true;
      }
      if (Found == N) break;
      auto Edge = E[Found];
      E.erase(E.begin() + static_cast<long>(Found));
      E.insert(E.begin(), Edge);
      ++J;
      Start = Last ? Edge.first : Edge.second;
    }
    TCADPolygon2D P;
    for (size_t K = 0; K <= J; ++K) {
      bool R = false;
      if (K > 0) R = !(D(E[K].first, P.back()) < D(E[K].second, P.back()));
      P.push_back(R ? E[K].second : E[K].first);
      P.push_back(R ? E[K].first : E[K].second);
    }
    Out.push_back(P);
    E.erase(E.begin(), E.begin() + static_cast<long>(J + 1));
  }
  return Out;
}

TPolys Finished(TcdCADCurvePolygon& P) {
  P.FinishLoading(nullptr);
  return P.Polygons;
}

}  // namespace

TEST(CADChaining, ShuffledSquareRunsAround) {
  TcdCADCurvePolygon P;
  Tcd2DBoundaryList* Path = P.AddBoundary();
  AddLineEdge(*Path, {0, 0}, {10, 0});    // bottom
  AddLineEdge(*Path, {0, 10}, {10, 10});  // top, reversed
  AddLineEdge(*Path, {10, 0}, {10, 10});  // right
  AddLineEdge(*Path, {0, 0}, {0, 10});    // left, reversed
  const TPolys R = Finished(P);
  ASSERT_EQ(R.size(), 1u);
  const TCADPolygon2D Want{{0, 0}, {10, 0}, {10, 0}, {10, 10}, {10, 10}, {0, 10}, {0, 10}, {0, 0}};
  EXPECT_EQ(R[0], Want);
  // The stored path is unchanged: finishing again gives the same polygon.
  EXPECT_EQ(Finished(P), R);
}

TEST(CADChaining, PathsSplitSkipAndSurviveDamage) {
  {  // Two triangles in one path: two polygons.
    TcdCADCurvePolygon P;
    Tcd2DBoundaryList* Path = P.AddBoundary();
    AddLineEdge(*Path, {0, 0}, {1, 0});
    AddLineEdge(*Path, {5, 5}, {6, 5});
    AddLineEdge(*Path, {1, 0}, {0, 1});
    AddLineEdge(*Path, {6, 5}, {5, 6});
    AddLineEdge(*Path, {0, 1}, {0, 0});
    AddLineEdge(*Path, {5, 6}, {5, 5});
    const TPolys R = Finished(P);
    ASSERT_EQ(R.size(), 2u);
    EXPECT_EQ(R[0].size(), 6u);
    // The edges left keep the order the exchanges gave them: (6, 5)-(5, 6) first.
    EXPECT_EQ(R[1].front(), (TCADPoint2D{6, 5}));
    EXPECT_EQ(R[1].size(), 6u);
  }
  {  // Flag 8: no polygon; an empty and a missing path in the middle keep the later ones.
    TcdCADCurvePolygon P;
    AddLoop(P, {{0, 0}, {10, 0}, {10, 10}});
    AddLoop(P, {{20, 0}, {30, 0}, {30, 10}}, 8);
    P.AddBoundary();
    P.Boundaries.push_back(nullptr);
    AddLoop(P, {{2, 2}, {3, 2}, {3, 3}});
    const TPolys R = Finished(P);
    ASSERT_EQ(R.size(), 2u);
    EXPECT_EQ(R[1].front(), (TCADPoint2D{2, 2}));
  }
  {  // Edges without points are left out, not chained to the origin.
    TcdCADCurvePolygon P;
    AddLoop(P, {{5, 5}, {10, 5}, {10, 10}});
    P.Boundaries[0]->Add(std::make_unique<Tcd2DSpline>());
    P.Boundaries[0]->Add(std::make_unique<Tcd2DPolyline>());
    const TPolys R = Finished(P);
    ASSERT_EQ(R.size(), 1u);
    EXPECT_EQ(R[0].size(), 6u);
    for (const TCADPoint2D& Q : R[0]) EXPECT_FALSE(Q.x == 0 && Q.y == 0);
  }
}

TEST(CADChaining, GridAgreesWithTheFullSearch) {
  // Shuffled, partly reversed edges of several loops, some with gaps larger
  // than the tolerance, some with ends just inside it and exact ties.
  std::mt19937 Rng(75);
  for (int Round = 0; Round < 40; ++Round) {
    std::vector<std::pair<TCADPoint2D, TCADPoint2D>> E;
    const int Loops = 1 + Round % 3;
    for (int L = 0; L < Loops; ++L) {
      const int N = 3 + static_cast<int>(Rng() % 30);
      const Double CX = 500000 + L * 3, CY = 6000000;
      std::vector<TCADPoint2D> V;
      for (int I = 0; I < N; ++I) {
        const Double A = 2 * 3.141592653589793 * I / N;
        V.push_back({CX + std::cos(A), CY + std::sin(A)});
      }
      for (int I = 0; I < N; ++I) {
        TCADPoint2D A = V[static_cast<size_t>(I)], B = V[static_cast<size_t>((I + 1) % N)];
        const unsigned K = Rng() % 10;
        if (K == 0) B.x += 0.0004;  // still joined
        if (K == 1) B.y += 0.002;   // a gap
        if (Rng() % 2) std::swap(A, B);
        E.push_back({A, B});
      }
      if (Round % 5 == 0) E.push_back(E.back());  // a duplicate: exact ties
    }
    std::shuffle(E.begin(), E.end(), Rng);
    std::vector<std::unique_ptr<Tcd2DLine>> Own;
    std::vector<const Tcd2DCurve*> Edges;
    for (const auto& [A, B] : E) {
      Own.push_back(std::make_unique<Tcd2DLine>());
      Own.back()->SetStartPoint(A);
      Own.back()->SetEndPoint(B);
      Edges.push_back(Own.back().get());
    }
    TPolys Ours;
    ChainBoundaryEdges(Edges, Ours);
    EXPECT_EQ(Ours, ReferenceChain(E)) << "round " << Round;
  }
}

TEST(CADFilledPolygons, GradientNamesTwoPointPolygonsAndBoxes) {
  TcdCADGradientPolygon G;
  struct {
    const char* Written;
    Byte Type;
    const char* Read;
  } const Cases[] = {{"linear", 4, "LINEAR"}, {"Radial", 10, "UNKNOWN"}, {"InvSpherical", 9, "INVSPHERICAL"},
                     {"", 0, ""}};
  for (const auto& C : Cases) {
    G.SetGradientName(C.Written);
    EXPECT_EQ(G.GradientType, C.Type) << C.Written;
    EXPECT_EQ(G.GradientName(), C.Read);
  }
  EXPECT_EQ(G.GetFillName(), "SOLID");
  G.GradientType = 2;
  EXPECT_EQ(G.GetFillName(), "GRADIENT");
  EXPECT_EQ(TcdDXFGradient().GetFillName(), "GRADIENT");

  TcdCADPolyPolygon P;
  P.Polygons = {{{0, 0}, {1, 1}}, {{0, 0}, {0, 1}}};
  P.FinishLoading(nullptr);
  EXPECT_EQ(P.Polygons[0].size(), 3u);
  EXPECT_EQ(P.Polygons[0][2], (TCADPoint2D{0, 0}));
  EXPECT_EQ(P.Polygons[1].size(), 2u);

  TcdCADCurvePolygon C;
  C.Elevation = {0, 0, 5};
  AddLoop(C, {{1, 2}, {4, 2}, {4, 6}});
  C.FinishLoading(nullptr);
  TCADBox3D B;
  C.GetEntityBox(B);
  EXPECT_DOUBLE_EQ(B.z1, 5);
  EXPECT_DOUBLE_EQ(B.z2, 5);
  EXPECT_DOUBLE_EQ(B.x1, 1);
  EXPECT_DOUBLE_EQ(B.x2, 4);

  // A copy keeps the paths (flags too) and finishes to the same polygons.
  C.Boundaries[0]->SetFlags(1);
  C.GradientColor2 = -2;
  TcdCADCurvePolygon Copy;
  Copy.AssignEntity(C);
  Copy.FinishLoading(nullptr);
  EXPECT_EQ(Copy.Polygons, C.Polygons);
  EXPECT_EQ(Copy.Boundaries[0]->Flags(), 1);
  EXPECT_EQ(Copy.GradientColor2, -2);
}

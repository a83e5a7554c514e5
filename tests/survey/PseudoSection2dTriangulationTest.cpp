/*
 * Checks the geometric predicates and the map triangulation against answers found by other means:
 * 128-bit integer determinants, a separately built convex hull and a brute-force search of every
 * circumcircle. Point pairs become vertices in MakeVertices, go through TriangulateMapVertices,
 * and the resulting triangles, neighbour links and report are then examined. Vertices and
 * triangles are both numbered from 1, so element 0 of each array carries no data and a neighbour
 * of 0 means a hull edge. Later tests cover dropped boundary triangles, degenerate and duplicate
 * input, and equal results under different worker counts.
 */
#include "survey/PseudoSection2dTriangulation.h"

#include "platform/classes/Workers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// --- exact tests against integer arithmetic -------------------------------------------
// Coordinates are k / 1024 + 2^19 for integers k below 2^21: every one is a
// double, every difference exact in 128-bit integers after scaling by 1024.

using Int128 = __int128;

// Holds the integers k, not map coordinates. The offset cancels in every difference and the scale
// only multiplies a determinant by a positive factor, so the signs are those of the converted
// points.
struct TIntPoint {
  long long X, Y;
};

// The sums in the test can carry K slightly past 2^21. A value below 2^20 with ten binary places
// still needs only 30 of a double's 53 bits, so the conversion stays exact.
Double ToDouble(long long K) { return 524288.0 + static_cast<Double>(K) / 1024.0; }

int Sign(Int128 V) { return V > 0 ? 1 : V < 0 ? -1 : 0; }
int Sign(Double V) { return V > 0 ? 1 : V < 0 ? -1 : 0; }

// Positive when A, B, C turn counter-clockwise: (0,0), (1,0), (0,1) gives 0 * -1 - (-1 * 1) = 1.
// The cast comes before the multiplication, so the product is formed in 128 bits.
int IntOrient(TIntPoint A, TIntPoint B, TIntPoint C) {
  return Sign(Int128(A.X - C.X) * (B.Y - C.Y) - Int128(A.Y - C.Y) * (B.X - C.X));
}

// For counter-clockwise A, B, C the sign is positive when D lies inside their circle, and zero
// when it lies on it. With (0,0), (2,0), (2,2) and D = (1,1) the three terms are 4, 0 and 4, so
// the sign is 1.
int IntInCircle(TIntPoint A, TIntPoint B, TIntPoint C, TIntPoint D) {
  // The determinant is of fourth degree: differences near 2^21 would give products around 2^84,
  // too large for long long.
  const Int128 Adx = A.X - D.X, Ady = A.Y - D.Y, Bdx = B.X - D.X, Bdy = B.Y - D.Y, Cdx = C.X - D.X,
               Cdy = C.Y - D.Y;
  const Int128 Det = (Adx * Adx + Ady * Ady) * (Bdx * Cdy - Cdx * Bdy) +
                     (Bdx * Bdx + Bdy * Bdy) * (Cdx * Ady - Adx * Cdy) +
                     (Cdx * Cdx + Cdy * Cdy) * (Adx * Bdy - Bdx * Ady);
  return Sign(Det);
}

TEST(MapPredicates, SignsAgreeWithIntegerArithmeticOnNearDegenerateInput) {
  // A fixed seed repeats the same cases on every run with the same standard library, so a failure
  // can be reproduced.
  std::mt19937_64 Random(7);
  std::uniform_int_distribution<long long> Coord(0, (1LL << 21) - 1), Jitter(-2, 2);
  int Checked = 0, Zeros = 0;
  for (int I = 0; I < 20000; ++I) {
    // Near-collinear and near-cocircular on purpose: points on a line or on
    // an axis-parallel square, moved by a few units of the last place.
    const TIntPoint A{Coord(Random), Coord(Random)};
    const long long DX = Coord(Random) / 64, DY = Coord(Random) / 64;
    const TIntPoint B{A.X + DX, A.Y + DY};
    // C is A plus twice the step to B. When both jitters are 0, one draw in 25, the three points
    // are exactly collinear.
    const TIntPoint C{A.X + 2 * DX + Jitter(Random), A.Y + 2 * DY + Jitter(Random)};
    const int Expected = IntOrient(A, B, C);
    EXPECT_EQ(Sign(Orient2d(ToDouble(A.X), ToDouble(A.Y), ToDouble(B.X), ToDouble(B.Y), ToDouble(C.X),
                            ToDouble(C.Y))),
              Expected);
    const long long S = 1 + Coord(Random) / 128;
    // P, Q and R are three corners of a square in counter-clockwise order. T is the fourth,
    // exactly on their circle when its jitter is zero.
    const TIntPoint P{A.X, A.Y}, Q{A.X + S, A.Y}, R{A.X + S, A.Y + S};
    const TIntPoint T{A.X + Jitter(Random), A.Y + S + Jitter(Random)};
    const int ExpectedCircle = IntInCircle(P, Q, R, T);
    EXPECT_EQ(Sign(InCircle(ToDouble(P.X), ToDouble(P.Y), ToDouble(Q.X), ToDouble(Q.Y), ToDouble(R.X),
                            ToDouble(R.Y), ToDouble(T.X), ToDouble(T.Y))),
              ExpectedCircle);
    Zeros += (Expected == 0) + (ExpectedCircle == 0);
    Checked += 2;
  }
  // Each of the two predicates should meet an exact zero in at least about 1 case in 25, some 1600
  // of the 40000 checks. The limit of 800 leaves room for chance but fails if the generator stops
  // producing degenerate cases.
  EXPECT_GT(Zeros, Checked / 50) << "the cases must include exact degeneracies";
}

TEST(MapPredicates, InCircumcircleTakesEitherTurningOrderAndCountsTheCircleItself) {
  // The corners (0,0), (1,0), (0,1) have their circle centred at (0.5, 0.5) with squared radius
  // 0.5. (1,1) is exactly on it and counts as inside, while (1.2,1.2) at 0.98 and (-0.3,0.5) at
  // 0.64 are outside.
  const struct {
    Double XP, YP;
    bool Inside;
  } Cases[] = {{0.5, 0.5, true}, {1, 1, true}, {1.2, 1.2, false}, {-0.3, 0.5, false}};
  for (const auto& C : Cases) {
    EXPECT_EQ(InCircumcircle(C.XP, C.YP, 0, 0, 1, 0, 0, 1), C.Inside) << C.XP << "," << C.YP;
    EXPECT_EQ(InCircumcircle(C.XP, C.YP, 0, 0, 0, 1, 1, 0), C.Inside) << C.XP << "," << C.YP;
  }
  EXPECT_FALSE(InCircumcircle(0.5, 0.5, 0, 0, 1, 1, 2, 2)) << "collinear corners have no circle";
}

// --- the triangulation against independent checks -------------------------------------

ar3d MakeVertices(const std::vector<std::pair<Double, Double>>& Points, const std::vector<Byte>& Flags = {}) {
  // One element more than there are points, because Points[0] becomes vertex 1.
  ar3d V(Points.size() + 1);
  for (size_t I = 0; I < Points.size(); ++I) {
    V[I + 1].x = Points[I].first;
    V[I + 1].y = Points[I].second;
    // A missing or short flag list leaves the remaining vertices unflagged, that is, not on the
    // boundary.
    V[I + 1].edge = I < Flags.size() ? Flags[I] : 0;
  }
  return V;
}

using LD = long double;

// Twice the signed area of triangle O, A, B, positive when it turns counter-clockwise. It does not
// call Orient2d, so an error in that predicate cannot hide itself here.
LD Cross(LD OX, LD OY, LD AX, LD AY, LD BX, LD BY) { return (AX - OX) * (BY - OY) - (AY - OY) * (BX - OX); }

// Area of the convex hull (monotone chain), computed apart from the code.
LD HullArea(const ar3d& V, Integer N) {
  std::vector<std::pair<LD, LD>> P;
  for (Integer I = 1; I <= N; ++I) P.push_back({V[I].x, V[I].y});
  std::sort(P.begin(), P.end());
  // Removing repeats relies on the sort just done, which brings equal points together.
  P.erase(std::unique(P.begin(), P.end()), P.end());
  std::vector<std::pair<LD, LD>> H(2 * P.size());
  size_t K = 0;
  for (size_t I = 0; I < P.size(); ++I) {
    // Testing <= 0 also drops points in the middle of a straight side. For the unit square, (0,1)
    // is pushed second and popped again when (1,0) arrives, as their cross product is -1.
    while (K >= 2 && Cross(H[K - 2].first, H[K - 2].second, H[K - 1].first, H[K - 1].second, P[I].first,
                           P[I].second) <= 0)
      --K;
    H[K++] = P[I];
  }
  // The upper chain runs back from the second last point. T keeps it from popping the finished
  // lower chain, and its last push is P[0], which closes the polygon.
  for (size_t I = P.size() - 1, T = K + 1; I > 0; --I) {
    while (K >= T && Cross(H[K - 2].first, H[K - 2].second, H[K - 1].first, H[K - 1].second, P[I - 1].first,
                           P[I - 1].second) <= 0)
      --K;
    H[K++] = P[I - 1];
  }
  LD Area = 0;
  // Since the first point is repeated at the end, the sum needs no wrap-around. The order is
  // counter-clockwise, so the area comes out positive.
  for (size_t I = 0; I + 1 < K; ++I) Area += H[I].first * H[I + 1].second - H[I + 1].first * H[I].second;
  return Area / 2;
}

// The checks work together: positive triangles, each directed edge used once, and a total area
// equal to the hull's leave no room for overlaps or holes. The circumcircle search then shows that
// the mesh is Delaunay. A failed ASSERT ends only this function, and the calling test goes on.
void CheckTriangulation(const std::string& Name, const ar3d& V, Integer N, const TMapTriangles& T,
                        Integer Count) {
  SCOPED_TRACE(Name);
  ASSERT_GT(Count, 0);
  ASSERT_EQ(static_cast<Integer>(T.size()), Count + 1);
  LD XMin = V[1].x, XMax = XMin, YMin = V[1].y, YMax = YMin;
  for (Integer I = 1; I <= N; ++I) {
    XMin = std::min<LD>(XMin, V[I].x), XMax = std::max<LD>(XMax, V[I].x);
    YMin = std::min<LD>(YMin, V[I].y), YMax = std::max<LD>(YMax, V[I].y);
  }
  // Scales y so that the height of the set equals its width, the space in which the Delaunay rule
  // is checked. The set must have some height, since the range is a divisor. Adding XMin makes no
  // difference, as only differences of SY are used.
  auto SY = [&](Integer I) { return XMin + (XMax - XMin) * (V[I].y - YMin) / (YMax - YMin); };

  LD Area = 0;
  // In a mesh that turns one way throughout, two triangles sharing an edge run along it in
  // opposite directions, so no directed edge may be counted twice.
  std::map<std::pair<Integer, Integer>, int> Directed;
  std::set<Integer> Used;
  // Stops a badly broken mesh from flooding the log. After an early stop Area covers only some of
  // the triangles, so the hull comparison below can fail as a consequence.
  int Failures = 0;
  for (Integer I = 1; I <= Count && Failures < 5; ++I) {
    const TMapTriangle& M = T[I];
    const Integer A = M.vertices[0], B = M.vertices[1], C = M.vertices[2];
    const LD TwiceArea = Cross(V[A].x, V[A].y, V[B].x, V[B].y, V[C].x, V[C].y);
    if (!(TwiceArea > 0)) {
      ADD_FAILURE() << "triangle " << I << " is not counter-clockwise with positive area";
      ++Failures;
    }
    Area += TwiceArea / 2;
    for (int E = 0; E < 3; ++E) {
      Used.insert(M.vertices[E]);
      // Edge E runs from corner E to corner (E + 1) % 3, and neighbours, neighbouredges and
      // hullflags use the same index.
      ++Directed[{M.vertices[E], M.vertices[(E + 1) % 3]}];
      const Integer Nb = M.neighbours[E];
      EXPECT_EQ(M.hullflags[E], Nb == 0 ? 1 : 0);
      if (Nb) {
        // Asserted rather than expected, because Nb and F are used as indices straight afterwards.
        ASSERT_LE(Nb, Count);
        const Byte F = M.neighbouredges[E];
        ASSERT_LT(F, 3);
        // Links must be mutual: the neighbour's edge F leads back to this triangle and to edge E,
        // and runs between the same two vertices in reverse.
        EXPECT_EQ(T[Nb].neighbours[F], I);
        EXPECT_EQ(T[Nb].neighbouredges[F], E);
        EXPECT_EQ(T[Nb].vertices[F], M.vertices[(E + 1) % 3]);
        EXPECT_EQ(T[Nb].vertices[(F + 1) % 3], M.vertices[E]);
      } else {
        EXPECT_EQ(M.neighbouredges[E], 255);
      }
    }
    // Empty circumcircle in the stretched space, by brute force, with
    // coordinates taken from corner A so that UTM offsets cost no digits.
    const LD BX = V[B].x - V[A].x, BY = SY(B) - SY(A), CX = V[C].x - V[A].x, CY = SY(C) - SY(A);
    // (UX, UY) is the circumcentre relative to A. With B at (2,0) and C at (0,2), D is 8 and the
    // centre (1,1), so R2 is 2.
    const LD D = 2 * (BX * CY - BY * CX);
    const LD UX = (CY * (BX * BX + BY * BY) - BY * (CX * CX + CY * CY)) / D;
    const LD UY = (BX * (CX * CX + CY * CY) - CX * (BX * BX + BY * BY)) / D;
    const LD R2 = UX * UX + UY * UY;
    for (Integer P = 1; P <= N; ++P) {
      const LD PX = V[P].x - V[A].x - UX, PY = SY(P) - SY(A) - UY;
      // The corners themselves, and cocircular neighbours such as those of a grid cell, lie at R2
      // apart from rounding. The relative slack keeps them from being reported as inside.
      if (PX * PX + PY * PY < R2 * (1 - 1e-9L)) {
        ADD_FAILURE() << "vertex " << P << " inside the circumcircle of triangle " << I;
        ++Failures;
        break;
      }
    }
  }
  for (const auto& [Edge, Times] : Directed) {
    EXPECT_EQ(Times, 1) << "edge " << Edge.first << "-" << Edge.second << " used twice the same way";
  }
  const LD Hull = HullArea(V, N);
  // Both areas are in unstretched map coordinates. Comparing their ratio makes the tolerance
  // relative, whatever the size of the set.
  EXPECT_NEAR(static_cast<double>(Area / Hull), 1.0, 1e-9);
  // Every position takes part.
  std::set<std::pair<Double, Double>> Positions, Covered;
  // Counted by position, not by vertex number, because only one of several coincident vertices
  // appears in the triangles.
  for (Integer I = 1; I <= N; ++I) Positions.insert({V[I].x, V[I].y});
  for (Integer I : Used) Covered.insert({V[I].x, V[I].y});
  EXPECT_EQ(Covered.size(), Positions.size());
}

struct TPointSet {
  std::string Name;
  std::vector<std::pair<Double, Double>> Points;
};

std::vector<TPointSet> PointSets() {
  std::vector<TPointSet> Sets;
  std::mt19937_64 Random(11);
  std::uniform_real_distribution<Double> U(0, 1);
  TPointSet Utm{"2000 random points at UTM offsets", {}};
  for (int I = 0; I < 2000; ++I) Utm.Points.push_back({512345.0 + 3000 * U(Random), 6123456.0 + 2000 * U(Random)});
  Sets.push_back(Utm);
  // The four corners of every cell are cocircular, so either diagonal is valid and the
  // construction has to settle ties throughout.
  TPointSet Grid{"40 x 40 station grid", {}};
  for (int I = 0; I < 40; ++I)
    for (int J = 0; J < 40; ++J) Grid.Points.push_back({450000.0 + 25 * I, 7000000.0 + 25 * J});
  Sets.push_back(Grid);
  // Each row is exactly straight, and so are the slanted ends of the rows, so the hull sides carry
  // many vertices that are not hull corners.
  TPointSet Rows{"collinear rows", {}};
  for (int R = 0; R < 4; ++R)
    for (int I = 0; I < 50; ++I) Rows.Points.push_back({I * 2.0 + R * 0.5, R * 7.0});
  Sets.push_back(Rows);
  TPointSet Dups{"duplicates", {}};
  for (int I = 0; I < 300; ++I) {
    // Rounding down to whole numbers leaves 144 places for 300 points, so at least 156 of them
    // repeat an earlier one.
    const Double X = std::floor(U(Random) * 12), Y = std::floor(U(Random) * 12);
    Dups.Points.push_back({X, Y});
  }
  Sets.push_back(Dups);
  // Stretching multiplies y by about 1000 here, so a triangulation made in plain map space would
  // fail the circumcircle check.
  TPointSet Thin{"1:1000 thin rectangle", {}};
  for (int I = 0; I < 500; ++I) Thin.Points.push_back({1000 * U(Random), U(Random)});
  Sets.push_back(Thin);
  return Sets;
}

TEST(MapTriangulation, IsDelaunayInTheStretchedSpaceOverATableOfPointSets) {
  for (const TPointSet& S : PointSets()) {
    const ar3d V = MakeVertices(S.Points);
    const Integer N = static_cast<Integer>(S.Points.size());
    TMapTriangles T;
    TTriangulationReport Report;
    const Integer Count = TriangulateMapVertices(V, N, T, &Report);
    EXPECT_EQ(Report.Outcome, TTriangulationOutcome::Triangulated) << S.Name;
    EXPECT_EQ(Report.Triangles, Count) << S.Name;
    CheckTriangulation(S.Name, V, N, T, Count);

    // Relinking from the corners alone gives the links the construction made.
    TMapTriangles Relinked = T;
    // Neither value can come from correct linking, so a link or hull flag that is not rewritten
    // shows up in the comparison.
    for (Integer I = 1; I <= Count; ++I)
      for (int E = 0; E < 3; ++E) Relinked[I].neighbours[E] = -1, Relinked[I].hullflags[E] = 7;
    LinkTriangleNeighbours(Relinked, Count);
    for (Integer I = 1; I <= Count; ++I)
      for (int E = 0; E < 3; ++E) {
        ASSERT_EQ(Relinked[I].neighbours[E], T[I].neighbours[E]) << S.Name << " triangle " << I;
        ASSERT_EQ(Relinked[I].neighbouredges[E], T[I].neighbouredges[E]) << S.Name;
        ASSERT_EQ(Relinked[I].hullflags[E], T[I].hullflags[E]) << S.Name;
      }
  }
}

TEST(MapTriangulation, SquareWithCentreGivesFourTrianglesWithOneHullEdgeEach) {
  // The centre lies inside the circle through the corners, so two triangles split along a diagonal
  // are ruled out. Each side of the square must join to vertex 5.
  const ar3d V = MakeVertices({{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 1}});
  TMapTriangles T;
  ASSERT_EQ(TriangulateMapVertices(V, 5, T), 4);
  for (Integer I = 1; I <= 4; ++I) {
    EXPECT_NE(std::find(std::begin(T[I].vertices), std::end(T[I].vertices), 5), std::end(T[I].vertices));
    EXPECT_EQ(T[I].hullflags[0] + T[I].hullflags[1] + T[I].hullflags[2], 1);
  }
}

// Reduces the triangles to sorted corner numbers, so that two results compare equal whatever the
// triangles' numbering or starting corner. The turning direction is lost as well.
std::set<std::vector<Integer>> TriangleSet(const TMapTriangles& T, Integer Count) {
  std::set<std::vector<Integer>> S;
  for (Integer I = 1; I <= Count; ++I) {
    std::vector<Integer> C(std::begin(T[I].vertices), std::end(T[I].vertices));
    std::sort(C.begin(), C.end());
    S.insert(C);
  }
  return S;
}

TEST(MapTriangulation, TallSetIsTriangulatedAsItsSquaredCopy) {
  // In map space the short diagonal of this tall quadrilateral is the
  // horizontal one; stretched onto a square it is the vertical one.
  const ar3d Tall = MakeVertices({{0, 0}, {1, 40}, {2, 0}, {1, -45}, {0, 100}, {2, 100}, {1, 130}});
  // The tall set is 2 wide and 175 high, from -45 to 130, and 175 / 87.5 = 2. This copy is already
  // square, so stretching leaves its shape unchanged.
  const ar3d Square = MakeVertices({{0, 0}, {1, 40 / 87.5}, {2, 0}, {1, -45 / 87.5}, {0, 100 / 87.5},
                                    {2, 100 / 87.5}, {1, 130 / 87.5}});
  TMapTriangles A, B;
  const Integer NA = TriangulateMapVertices(Tall, 7, A), NB = TriangulateMapVertices(Square, 7, B);
  EXPECT_EQ(TriangleSet(A, NA), TriangleSet(B, NB));
  // After stretching, diagonal 2-4 is 85 / 87.5, about 0.97 long, against 2 for diagonal 1-3.
  EXPECT_TRUE(TriangleSet(A, NA).count({1, 2, 4})) << "the vertical diagonal 2-4 splits the lower quadrilateral";
}

TEST(MapTriangulation, ThreeBoundaryCornersMakeNoTriangleAcrossANotch) {
  // A square outline whose top edge is pulled in to (2, 1): all boundary
  // vertices; one station inside.
  const ar3d V = MakeVertices({{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}, {2, 0.5}}, {1, 1, 1, 1, 1, 0});
  TMapTriangles T;
  TTriangulationReport Report;
  const Integer Count = TriangulateMapVertices(V, 6, T, &Report);
  // Triangles fill the convex hull first, including the notch, and those with three flagged
  // corners are then left out and counted.
  EXPECT_GT(Report.BoundaryDropped, 0);
  for (Integer I = 1; I <= Count; ++I) {
    const TMapTriangle& M = T[I];
    // Vertex 6 is the only unflagged one here, so every triangle that is kept has to contain it.
    EXPECT_FALSE(V[M.vertices[0]].edge && V[M.vertices[1]].edge && V[M.vertices[2]].edge);
    const auto Set = TriangleSet(T, Count);
    EXPECT_FALSE(Set.count({3, 4, 5})) << "no triangle across the notch";
  }
}

TEST(MapTriangulation, DegenerateInputGivesNoTrianglesAndSaysWhy) {
  // The number of points is judged apart from their positions: three points at one place report
  // ZeroExtent, not TooFewPoints. The diagonal has extent both ways and is found only as
  // Collinear.
  const struct {
    std::string Name;
    std::vector<std::pair<Double, Double>> Points;
    TTriangulationOutcome Outcome;
  } Cases[] = {
      {"two points", {{0, 0}, {1, 1}}, TTriangulationOutcome::TooFewPoints},
      {"one column", {{5, 0}, {5, 1}, {5, 3}, {5, 7}}, TTriangulationOutcome::ZeroExtent},
      {"one row", {{0, 2}, {1, 2}, {3, 2}}, TTriangulationOutcome::ZeroExtent},
      {"a diagonal", {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {1, 1}}, TTriangulationOutcome::Collinear},
      {"all at one place", {{4, 4}, {4, 4}, {4, 4}}, TTriangulationOutcome::ZeroExtent},
  };
  for (const auto& C : Cases) {
    const ar3d V = MakeVertices(C.Points);
    // Starts with five elements so that clearing can be seen. The one left afterwards is the
    // unused element 0.
    TMapTriangles T(5);
    TTriangulationReport Report;
    EXPECT_EQ(TriangulateMapVertices(V, static_cast<Integer>(C.Points.size()), T, &Report), 0) << C.Name;
    EXPECT_EQ(Report.Outcome, C.Outcome) << C.Name;
    EXPECT_EQ(T.size(), 1u) << C.Name << ": no old triangles are left";
    EXPECT_FALSE(TriangulationOutcomeText(Report).empty()) << C.Name;
  }
}

TEST(MapTriangulation, TheEarliestOfCoincidentVerticesTakesPart) {
  // Vertices 5 and 7 repeat vertex 3, and vertex 6 repeats vertex 1: three duplicates, the first
  // being number 5. Four positions remain, which make two triangles.
  const ar3d V = MakeVertices({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {1, 1}, {0, 0}, {1, 1}});
  TMapTriangles T;
  TTriangulationReport Report;
  const Integer Count = TriangulateMapVertices(V, 7, T, &Report);
  ASSERT_EQ(Count, 2);
  EXPECT_EQ(Report.Duplicates, 3);
  EXPECT_EQ(Report.FirstDuplicate, 5);
  for (Integer I = 1; I <= Count; ++I)
    for (Integer C : T[I].vertices) EXPECT_LE(C, 4);
}

TEST(MapTriangulation, ALargeSurveyGivesTheSameLinkedTrianglesWithAnyNumberOfWorkers) {
  // Lines of noisy stations, far more than one pass block of points and of
  // triangles; the stations of the first and last line and the ends of every
  // line are boundary vertices, so that triangles are left out all through
  // the construction's order and the kept ones are renumbered across blocks.
  constexpr int Lines = 12, PerLine = 12000;
  std::mt19937 Random(5);
  std::uniform_real_distribution<Double> Jitter(-0.3, 0.3);
  std::vector<std::pair<Double, Double>> Points;
  std::vector<Byte> Flags;
  for (int L = 0; L < Lines; ++L)
    for (int S = 0; S < PerLine; ++S) {
      // Stations are 0.5 apart but move by up to 0.3 each way, so neighbours can even change
      // places along a line.
      Points.push_back({431000.0 + S * 0.5 + Jitter(Random), 5912000.0 + L * 40.0 + Jitter(Random)});
      Flags.push_back(L == 0 || L == Lines - 1 || S == 0 || S == PerLine - 1 ? 1 : 0);
    }
  // A duplicate far into the set: the earliest of the two takes part.
  Points.push_back(Points[100000]);
  Flags.push_back(0);
  const ar3d V = MakeVertices(Points, Flags);
  const auto N = static_cast<Integer>(Points.size());

  struct TRun {
    TMapTriangles Triangles;
    TTriangulationReport Report;
    Integer Count = 0;
  };
  std::vector<TRun> Runs;
  for (unsigned Workers : {1u, 4u, 8u}) {
    SetMachineWorkers(Workers);
    TRun Run;
    Run.Count = TriangulateMapVertices(V, N, Run.Triangles, &Run.Report);
    Runs.push_back(std::move(Run));
  }
  // The worker setting is made outside the call and would outlast it. It is reset before the
  // checks, because a failing ASSERT leaves the test at once.
  SetMachineWorkers(0);

  const TRun& First = Runs[0];
  // Makes sure the case stays large: about 288000 triangles are constructed, and more than 131072
  // must remain after the boundary ones are dropped.
  ASSERT_GT(First.Count, 2 * 65536);
  ASSERT_EQ(static_cast<Integer>(First.Triangles.size()), First.Count + 1);
  EXPECT_GT(First.Report.BoundaryDropped, 1000);
  EXPECT_EQ(First.Report.Duplicates, 1);
  EXPECT_EQ(First.Report.FirstDuplicate, N);

  // The links agree with those found from the corners alone, every triangle
  // turns counter-clockwise, and the boundary triangles are gone.
  TMapTriangles Relinked = First.Triangles;
  LinkTriangleNeighbours(Relinked, First.Count);
  Integer Wrong = 0;
  for (Integer I = 1; I <= First.Count && Wrong < 5; ++I) {
    const TMapTriangle& M = First.Triangles[I];
    const Integer A = M.vertices[0], B = M.vertices[1], C = M.vertices[2];
    bool Bad = !(Cross(V[A].x, V[A].y, V[B].x, V[B].y, V[C].x, V[C].y) > 0);
    // Vertex N is the later of the two coincident vertices, so no triangle may use it.
    Bad = Bad || (V[A].edge && V[B].edge && V[C].edge) || A == N || B == N || C == N;
    for (int E = 0; E < 3; ++E) {
      Bad = Bad || Relinked[I].neighbours[E] != M.neighbours[E] ||
            Relinked[I].neighbouredges[E] != M.neighbouredges[E] || Relinked[I].hullflags[E] != M.hullflags[E];
      // The visited marks have to come back as zero along with the links.
      Bad = Bad || M.visited[E] != 0;
    }
    if (Bad) ADD_FAILURE() << "triangle " << I << " is wrong", ++Wrong;
  }

  // Requires the same triangle numbers and the same corner order, not just the same set of
  // triangles. Differences are counted, so a mismatch gives one message instead of thousands.
  for (size_t R = 1; R < Runs.size(); ++R) {
    const TRun& Other = Runs[R];
    SCOPED_TRACE(R);
    ASSERT_EQ(Other.Count, First.Count);
    EXPECT_EQ(Other.Report.BoundaryDropped, First.Report.BoundaryDropped);
    EXPECT_EQ(Other.Report.Duplicates, First.Report.Duplicates);
    Integer Differing = 0;
    for (Integer I = 1; I <= First.Count; ++I) {
      const TMapTriangle& P = First.Triangles[I];
      const TMapTriangle& Q = Other.Triangles[I];
      if (!std::equal(P.vertices, P.vertices + 3, Q.vertices) ||
          !std::equal(P.neighbours, P.neighbours + 3, Q.neighbours) ||
          !std::equal(P.neighbouredges, P.neighbouredges + 3, Q.neighbouredges))
        ++Differing;
    }
    EXPECT_EQ(Differing, 0);
  }
}

}  // namespace

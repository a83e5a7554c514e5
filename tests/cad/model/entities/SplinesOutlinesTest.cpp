// Splines (control points of any degree, weights, fit points) and the wide
// outlines of polylines.
#include "tests/cad/model/entities/EntityTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace {

TEST(CADSplines, CubicOfOneSpanGivesTwentySixPoints) {
  TcdDXFConverter C;
  TcdDXFSpline S;
  S.ControlPoints = {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}};
  S.Knots = {0, 0, 0, 0, 1, 1, 1, 1};
  C.FinishEntityLoading(&S);
  const auto& P = S.CurvePoints();
  ASSERT_EQ(P.size(), 26u);
  EXPECT_EQ(P.front(), S.ControlPoints.front());
  EXPECT_EQ(P.back(), S.ControlPoints.back());
  // Bezier at t = 0.5: (0 + 3 + 9 + 4) / 8, (0 + 6 + 6 + 0) / 8.
  EXPECT_TRUE(PointNear(P[13], {2, 1.5, 0}, 1e-12));
  EXPECT_EQ(S.FlatteningUse(), CADUsesSplineParts);
  EXPECT_EQ(S.GetEntityKind(), CADKindSpline);
}

TEST(CADSplines, KnotsArePaddedAndMissingKnotsDrawTheControlPolygon) {
  TcdDXFConverter C;
  TcdDXFSpline Padded;
  Padded.ControlPoints = {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}};
  Padded.Knots = {0, 0, 0, 0, 1};  // three knots short
  C.FinishEntityLoading(&Padded);
  EXPECT_EQ(Padded.CurvePoints().size(), 26u);
  EXPECT_EQ(Padded.Knots.size(), 5u);  // the stored knots stay as read

  TcdDXFSpline Bare;
  Bare.ControlPoints = {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}};
  C.FinishEntityLoading(&Bare);
  EXPECT_EQ(Bare.CurvePoints(), Bare.ControlPoints);
}

TEST(CADSplines, LowerDegreesAndWeightsStayOnTheirCurve) {
  TcdDXFConverter C;
  // Degree 1: the control polygon itself.
  TcdDXFSpline Linear;
  Linear.SetDegree(1);
  Linear.ControlPoints = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}};
  Linear.Knots = {0, 0, 1, 2, 2};
  C.FinishEntityLoading(&Linear);
  for (const TCADPoint3D& P : Linear.CurvePoints())
    EXPECT_TRUE(std::fabs(P.y) < 1e-12 || std::fabs(P.x - 2) < 1e-12) << P.x << " " << P.y;

  // A quarter circle as a rational quadratic: every point at radius 1.
  TcdDXFSpline Arc;
  Arc.SetDegree(2);
  Arc.ControlPoints = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  Arc.Knots = {0, 0, 0, 1, 1, 1};
  Arc.Weights = {1, std::sqrt(0.5), 1};
  C.FinishEntityLoading(&Arc);
  ASSERT_EQ(Arc.CurvePoints().size(), 26u);
  for (const TCADPoint3D& P : Arc.CurvePoints()) EXPECT_NEAR(std::hypot(P.x, P.y), 1, 1e-12);

  // Weights of another count, or damaged ones, are ignored.
  Arc.Weights = {1, -1, 1};
  C.FinishEntityLoading(&Arc);
  EXPECT_FALSE(Arc.IsRational());
  EXPECT_GT(std::fabs(std::hypot(Arc.CurvePoints()[13].x, Arc.CurvePoints()[13].y) - 1), 1e-3);

  TcdDXFSpline Bad;
  Bad.SetDegree(0);
  EXPECT_EQ(Bad.Degree(), 3);
  Bad.SetDegree(26);
  EXPECT_EQ(Bad.Degree(), 3);
}

// An open (unclamped) spline runs over its knots from the degree's on to the
// count of control points' only: a uniform cubic from (P0 + 4 P1 + P2) / 6 to
// (Pn-3 + 4 Pn-2 + Pn-1) / 6, a uniform quadratic from the middle of its first
// leg to the middle of its last, never out to its end control points. Its
// box is the curve's. A spline clamped at one end only ends there at its
// control point.
TEST(CADSplines, AnOpenSplineRunsOverItsKnotsOnly) {
  struct TCase {
    const char* Name;
    Integer Degree;
    std::vector<TCADPoint3D> Control;
    std::vector<Single> Knots;
    TCADPoint3D Start, End;
  };
  const TCase Cases[] = {
      {"cubic of one span", 3, {{0, 0, 0}, {6, 6, 0}, {12, 6, 0}, {18, 0, 0}}, {0, 1, 2, 3, 4, 5, 6, 7},
       {6, 5, 0}, {12, 5, 0}},
      {"cubic of three spans", 3, {{0, 0, 0}, {6, 6, 0}, {12, 0, 0}, {18, 6, 0}, {24, 0, 0}, {30, 6, 0}},
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {6, 4, 0}, {24, 2, 0}},
      {"quadratic", 2, {{0, 0, 0}, {4, 8, 0}, {8, 0, 0}, {12, 8, 0}}, {0, 1, 2, 3, 4, 5, 6}, {2, 4, 0},
       {10, 4, 0}},
      {"clamped at its start only", 2, {{0, 0, 0}, {4, 8, 0}, {8, 0, 0}, {12, 8, 0}}, {0, 0, 0, 1, 2, 3, 4},
       {0, 0, 0}, {10, 4, 0}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TcdDXFConverter C;
    TcdDXFSpline S;
    S.SetDegree(Case.Degree);
    S.ControlPoints = Case.Control;
    S.Knots = Case.Knots;
    C.FinishEntityLoading(&S);
    const auto& P = S.CurvePoints();
    ASSERT_GT(P.size(), 2u);
    EXPECT_TRUE(PointNear(P.front(), Case.Start, 1e-9)) << P.front().x << " " << P.front().y;
    EXPECT_TRUE(PointNear(P.back(), Case.End, 1e-9)) << P.back().x << " " << P.back().y;
    TCADBox3D Box;
    S.GetEntityBox(Box);
    double X1 = 1e9, Y1 = 1e9, X2 = -1e9, Y2 = -1e9;
    for (const TCADPoint3D& At : P)
      X1 = std::min(X1, At.x), Y1 = std::min(Y1, At.y), X2 = std::max(X2, At.x), Y2 = std::max(Y2, At.y);
    // A box's y1 is its top.
    EXPECT_DOUBLE_EQ(Box.x1, X1);
    EXPECT_DOUBLE_EQ(Box.y1, Y2);
    EXPECT_DOUBLE_EQ(Box.x2, X2);
    EXPECT_DOUBLE_EQ(Box.y2, Y1);
    EXPECT_GE(Box.x1, Case.Start.x - 1e-9);
    EXPECT_LE(Box.x2, Case.End.x + 1e-9);
  }
}

TEST(CADSplines, FitPointInterpolation) {
  TcdDXFConverter C;
  TcdDXFSpline S;
  S.FitPoints = {{0, 0, 0}, {1, 1, 0}, {1, 1, 0}, {2, 0, 0}};  // one repeated point
  C.FinishEntityLoading(&S);
  EXPECT_EQ(S.FitCount(), 3);
  const auto& P = S.CurvePoints();
  ASSERT_EQ(P.size(), 48u);
  EXPECT_EQ(P.front(), (TCADPoint3D{0, 0, 0}));
  EXPECT_TRUE(PointNear(P[24], {1, 1, 0}, 1e-12));
  EXPECT_EQ(P.back(), (TCADPoint3D{2, 0, 0}));
  EXPECT_NEAR(S.FitLength(), 2 * std::sqrt(2.0), 1e-12);

  // All fit points equal: the curve is that one point.
  TcdDXFSpline Same;
  Same.FitPoints = {{3, 4, 0}, {3, 4, 0}, {3, 4, 0}};
  C.FinishEntityLoading(&Same);
  EXPECT_EQ(Same.CurvePoints(), (std::vector<TCADPoint3D>{{3, 4, 0}}));
}

TEST(CADSplines, ManySplinePartsAndAStepForRepeatedControlPoints) {
  TcdDXFConverter C;
  TcdDXFSpline S;
  S.ControlPoints = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {3, 1, 0}, {4, 0, 0}};
  S.Knots = {0, 0, 0, 0, 1, 2, 3, 3, 3, 3};
  C.FinishEntityLoading(&S);
  // Control points 3 and 4 equal: 100 steps per span, 3 spans.
  EXPECT_EQ(S.CurvePoints().size(), 302u);
}

// --- Wide outlines -------------------------------------------------------------------

TEST(CADOutlines, NoWidthNoOutline) {
  TcdDXFConverter C;
  TcdDXFPolyline P;
  AddVertices(P, {{0, 0, 0}, {10, 0, 0}});
  C.FinishEntityLoading(&P);
  EXPECT_TRUE(P.OutlinePoints().empty());
}

TEST(CADOutlines, StraightSegmentsAndMitres) {
  struct TCase {
    const char* Name;
    std::vector<TCADPoint3D> Points;
    Single Width;
    std::vector<TCADPoint3D> FirstQuad;
  };
  const Double R = std::cos(5 * std::numbers::pi / 180), I = std::sin(5 * std::numbers::pi / 180);
  const std::vector<TCase> Cases = {
      {"two vertices", {{0, 0, 0}, {10, 0, 0}}, 2, {{0, -1, 0}, {0, 1, 0}, {10, 1, 0}, {10, -1, 0}}},
      {"right angle", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, 2, {{0, -1, 0}, {0, 1, 0}, {9, 1, 0}, {11, -1, 0}}},
      {"sharp spike", {{0, 0, 0}, {10, 0, 0}, {0, 1, 0}}, 2, {{0, -1, 0}, {0, 1, 0}, {10, 1, 0}, {10, -1, 0}}},
      // Seen from the tip, one arm at 355 degrees and the other at 5: a 10
      // degree spike, no mitre.
      {"spike across zero", {{10 * R, -10 * I, 0}, {0, 0, 0}, {10 * R, 10 * I, 0}}, 2, {}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TcdDXFConverter C;
    TcdDXFPolyline P;
    P.SetConstantWidth(Case.Width);
    for (const TCADPoint3D& V : Case.Points) AddVertex(P, V);
    C.FinishEntityLoading(&P);
    const auto& O = P.OutlinePoints();
    ASSERT_EQ(O.size(), 4 * (Case.Points.size() - 1));
    if (!Case.FirstQuad.empty()) {
      for (size_t K = 0; K < 4; ++K) EXPECT_TRUE(PointNear(O[K], Case.FirstQuad[K], 1e-9)) << K;
    }
    // No join reaches further than a width from its vertex.
    for (size_t K = 0; K < O.size(); ++K) {
      const TCADPoint3D& V = Case.Points[K / 4 + (K % 4 >= 2 ? 1 : 0)];
      EXPECT_LE(std::hypot(O[K].x - V.x, O[K].y - V.y), 1.5 * Case.Width) << K;
    }
  }
}

// Where the widths at a joint differ, or its mitre would reach beyond four
// half widths, each segment keeps its own side points there: the crossing
// of tapered sides at a slight bend lay far off (a spike many times the
// drawing's size). One width at the joint mitres as a constant width does.
TEST(CADOutlines, JointsOfOneWidthMitreAndOthersKeepTheirSides) {
  const Double Turn = std::numbers::pi / 6;
  struct TCase {
    const char* Name;
    std::vector<TCADPoint3D> Points;
    std::vector<std::pair<Single, Single>> Widths;  // of the two segments
    // The first segment's end points (plus side, minus side) and the second
    // one's start points (minus side, plus side).
    TCADPoint3D EndPlus, EndMinus, StartMinus, StartPlus;
  };
  const Double Y1 = 0.95 / 0.9975, Y2 = 1.05 / 0.9975;
  const TCADPoint3D Bend{20, 10 * std::tan(std::numbers::pi / 1800), 0};
  const Double Bx = 10 + 10 * std::cos(Turn), By = 10 * std::sin(Turn);
  const std::vector<TCase> Cases = {
      {"right angle, one width at the joint",
       {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}},
       {{1, 2}, {2, 1}},
       {9 + 0.05 * Y1, Y1, 0},
       {11 + 0.05 * Y2, -Y2, 0},
       {11 + 0.05 * Y2, -Y2, 0},
       {9 + 0.05 * Y1, Y1, 0}},
      {"0.1 degree bend, tapered from nothing each",
       {{0, 0, 0}, {10, 0, 0}, Bend},
       {{0, 0.5f}, {0, 0.5f}},
       {10, 0.25, 0},
       {10, -0.25, 0},
       {10, 0, 0},
       {10, 0, 0}},
      // Turned 30 degrees: the right sides, tapered at 29 and 0.5 degrees,
      // cross 14 units off.
      {"30 degree turn, right sides tapered almost parallel",
       {{0, 0, 0}, {10, 0, 0}, {Bx, By, 0}},
       {{static_cast<Single>(2 + 20 * std::tan(29 * std::numbers::pi / 180)), 2},
        {2, static_cast<Single>(2 + 20 * std::tan(std::numbers::pi / 360))}},
       {10, 1, 0},
       {10, -1, 0},
       {10 + std::sin(Turn), -std::cos(Turn), 0},
       {10 - std::sin(Turn), std::cos(Turn), 0}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TcdDXFConverter C;
    TcdDXFLWPolyline P;
    for (size_t I = 0; I < 3; ++I) {
      const auto W = I < 2 ? Case.Widths[I] : std::pair<Single, Single>{0, 0};
      AddVertex(P, Case.Points[I], 0, W.first, W.second);
    }
    C.FinishEntityLoading(&P);
    const auto& O = P.OutlinePoints();
    ASSERT_EQ(O.size(), 8u);
    EXPECT_TRUE(PointNear(O[2], Case.EndPlus, 1e-6));
    EXPECT_TRUE(PointNear(O[3], Case.EndMinus, 1e-6));
    EXPECT_TRUE(PointNear(O[4], Case.StartMinus, 1e-6));
    EXPECT_TRUE(PointNear(O[5], Case.StartPlus, 1e-6));
    // The box holds the band and no more; so do the points of its hull
    // (a block's box in a turned reference).
    TCADBox3D Box;
    P.GetEntityBox(Box);
    Double Least = 1e300, Most = -1e300;
    for (const TCADPoint3D& Q : O) Least = std::min(Least, Q.x), Most = std::max(Most, Q.x);
    EXPECT_DOUBLE_EQ(Box.x1, Least);
    EXPECT_DOUBLE_EQ(Box.x2, Most);
    Double HullLeast = 1e300, HullMost = -1e300;
    P.ForEachHullPoint([&](const TCADPoint3D& Q) {
      HullLeast = std::min(HullLeast, Q.x);
      HullMost = std::max(HullMost, Q.x);
    });
    EXPECT_DOUBLE_EQ(HullLeast, Least);
    EXPECT_DOUBLE_EQ(HullMost, Most);
  }
}

TEST(CADOutlines, VertexWidthsTaperAndUniformWidthsBecomeConstant) {
  TcdDXFConverter C;
  TcdDXFPolyline T;
  AddVertex(T, {0, 0, 0}, 0, 2, 4);
  AddVertex(T, {10, 0, 0});
  C.FinishEntityLoading(&T);
  ASSERT_EQ(T.OutlinePoints().size(), 4u);
  EXPECT_TRUE(PointNear(T.OutlinePoints()[0], {0, -1, 0}));
  EXPECT_TRUE(PointNear(T.OutlinePoints()[2], {10, 2, 0}));

  // An arrow: its taper wins over the polyline's default width.
  TcdDXFPolyline Arrow;
  Arrow.SetDefaultStartWidth(0.3f);
  AddVertex(Arrow, {0, 0, 0}, 0, 0.5f, 0);
  AddVertex(Arrow, {1, 0, 0});
  C.FinishEntityLoading(&Arrow);
  EXPECT_EQ(Arrow.ConstantWidth(), 0);
  ASSERT_EQ(Arrow.OutlinePoints().size(), 4u);
  EXPECT_TRUE(PointNear(Arrow.OutlinePoints()[2], {1, 0, 0}));
  EXPECT_TRUE(PointNear(Arrow.OutlinePoints()[1], {0, 0.25, 0}));

  // Without own widths the defaults apply: equal ones as a constant width,
  // different ones tapering every segment from start to end width.
  TcdDXFPolyline Default;
  Default.SetDefaultStartWidth(0.3f);
  Default.SetDefaultEndWidth(0.3f);
  AddVertices(Default, {{0, 0, 0}, {1, 0, 0}});
  C.FinishEntityLoading(&Default);
  EXPECT_EQ(Default.ConstantWidth(), 0.3f);
  EXPECT_EQ(Default.OutlinePoints().size(), 4u);
  TcdDXFPolyline Taper;
  Taper.SetDefaultStartWidth(4);
  Taper.SetDefaultEndWidth(0);
  AddVertices(Taper, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
  C.FinishEntityLoading(&Taper);
  EXPECT_EQ(Taper.ConstantWidth(), 0);
  ASSERT_EQ(Taper.OutlinePoints().size(), 8u);
  for (size_t K : {0u, 4u}) {
    EXPECT_NEAR(Taper.OutlinePoints()[K + 1].y - Taper.OutlinePoints()[K].y, 4, 1e-6) << K;
    EXPECT_NEAR(Taper.OutlinePoints()[K + 2].y - Taper.OutlinePoints()[K + 3].y, 0, 1e-6) << K;
  }

  // All vertices but the last 3 wide: constant 3, used by every segment,
  // also the closing one of the last vertex with widths of its own.
  TcdDXFPolyline U;
  U.SetClosed(true);
  AddVertex(U, {0, 0, 0}, 0, 3, 3);
  AddVertex(U, {10, 0, 0}, 0, 3, 3);
  AddVertex(U, {10, 10, 0}, 0, 7, 1);
  C.FinishEntityLoading(&U);
  EXPECT_EQ(U.ConstantWidth(), 3);
  ASSERT_EQ(U.OutlinePoints().size(), 12u);
  // The closing segment runs from (10, 10) to (0, 0), 1.5 to each side.
  const TCADPoint3D& Side = U.OutlinePoints()[9];
  EXPECT_NEAR(std::fabs(Side.x - Side.y) / std::sqrt(2.0), 1.5, 1e-9);
  // The box holds the band, its mitred corners too: at the 45-degree
  // corners (0, 0) and (10, 10) the mitre reaches 1.5 / tan(22.5 degrees)
  // beyond the corner in x and in y.
  TCADBox3D B;
  U.GetEntityBox(B);
  const double Mitre = 1.5 / std::tan(std::numbers::pi / 8);
  EXPECT_NEAR(B.x1, -Mitre, 1e-9);
  EXPECT_NEAR(B.y1, 10 + Mitre, 1e-9);
  EXPECT_NEAR(B.x2, 11.5, 1e-9);
  EXPECT_NEAR(B.y2, -1.5, 1e-9);
}

TEST(CADOutlines, BulgeSegmentsFollowTheArcWithLimitedWidths) {
  TcdDXFConverter C;
  TcdDXFPolyline P;
  AddVertex(P, {0, 0, 0}, 1, 0.4f, 0);  // tapers to 0 along the half circle
  AddVertex(P, {2, 0, 0});
  C.FinishEntityLoading(&P);
  const auto& O = P.OutlinePoints();
  ASSERT_EQ(O.size(), 4u * 47);
  // First piece: half width 0.2 across the arc at (0, 0); last ends at 0.
  EXPECT_TRUE(PointNear(O[0], {-0.2, 0, 0}, 1e-7));
  EXPECT_TRUE(PointNear(O[1], {0.2, 0, 0}, 1e-7));
  EXPECT_TRUE(PointNear(O[O.size() - 1], {2, 0, 0}, 1e-9));
  EXPECT_TRUE(PointNear(O[O.size() - 2], {2, 0, 0}, 1e-9));
  for (const TCADPoint3D& Q : O) EXPECT_LE(std::fabs(std::hypot(Q.x - 1, Q.y) - 1), 0.2 + 1e-7);

  // Widths wider than the chord are held to half the chord.
  TcdDXFPolyline W;
  AddVertex(W, {0, 0, 0}, 1, 10, 10);
  AddVertex(W, {2, 0, 0});
  C.FinishEntityLoading(&W);
  ASSERT_FALSE(W.OutlinePoints().empty());
  EXPECT_TRUE(PointNear(W.OutlinePoints()[0], {-1, 0, 0}, 1e-12));
}

}  // namespace

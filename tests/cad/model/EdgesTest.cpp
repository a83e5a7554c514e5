// Boundary edges of hatches: arcs, elliptic arcs, polylines with bulges,
// splines of any degree (rational too) and lines.
#include "cad/model/boundary/Curves2D.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr Double Deg = std::numbers::pi / 180;

void ExpectPoint(const TCADPoint2D& Got, Double X, Double Y, Double Tolerance = 1e-9) {
  EXPECT_NEAR(Got.x, X, Tolerance);
  EXPECT_NEAR(Got.y, Y, Tolerance);
}

TEST(CADEdges, CircularArcs) {
  const struct {
    Double Start, End;
    bool CounterClockwise;
    Double From, To;  // angles of the first and the last point
  } Cases[] = {{0, 90, true, 0, 90},      {0, 90, false, -90, 0},   {350, 10, true, -10, 10},
               {0, 360, true, 0, 360},    {90, 90, true, 90, 450},  {-30, 30, false, -30, 30}};
  for (const auto& C : Cases) {
    Tcd2DArc Arc;
    Arc.SetCenter({10, -5});
    Arc.SetRadius(2);
    Arc.SetStartAngle(C.Start);
    Arc.SetEndAngle(C.End);
    Arc.SetCounterClockwise(C.CounterClockwise);
    EXPECT_EQ(Arc.GetPointCount(), 0);
    Arc.BuildPoints();
    ASSERT_EQ(Arc.GetPointCount(), 47);
    ExpectPoint(Arc.GetFirstPoint(), 10 + 2 * std::cos(C.From * Deg), -5 + 2 * std::sin(C.From * Deg));
    ExpectPoint(Arc.GetLastPoint(), 10 + 2 * std::cos(C.To * Deg), -5 + 2 * std::sin(C.To * Deg));
    const Double Mid = (C.From + C.To) / 2 * Deg;
    ExpectPoint(Arc.GetPointAt(23), 10 + 2 * std::cos(Mid), -5 + 2 * std::sin(Mid));
    EXPECT_THROW(Arc.GetPointAt(47), ERangeError);
    EXPECT_EQ(Arc.GetEdgeType(), CADEdgeArc);
  }
  Tcd2DArc Arc;
  Arc.SetCounterClockwise(true);
  EXPECT_EQ(Arc.Flags(), 1);
  Arc.SetCounterClockwise(false);
  EXPECT_EQ(Arc.Flags(), 0);
  EXPECT_THROW(Arc.GetPointAt(0), ERangeError);  // not built
  // A damaged value gives no points rather than 47 NaN ones.
  Arc.SetRadius(std::numeric_limits<Double>::quiet_NaN());
  Arc.BuildPoints();
  EXPECT_EQ(Arc.GetPointCount(), 0);
}

TEST(CADEdges, EllipticArcsUseTrueAngles) {
  Tcd2DEllipse E;
  EXPECT_TRUE(E.TrueAngles());
  EXPECT_EQ(E.GetEdgeType(), CADEdgeEllipse);
  E.SetCenter({1, 1});
  E.SetMajorPoint({0, 2});  // major axis along y, length 2
  E.SetRadius(0.5);
  E.SetStartAngle(45);
  E.SetEndAngle(90);
  E.SetCounterClockwise(true);
  EXPECT_NEAR(E.ToCurveAngle(45), std::atan(2.0) / Deg, 1e-9);  // 63.43 degrees
  EXPECT_NEAR(E.ToCurveAngle(135), 180 - std::atan(2.0) / Deg, 1e-9);
  EXPECT_EQ(E.ToCurveAngle(90), 90);
  E.BuildPoints();
  ASSERT_EQ(E.GetPointCount(), 47);
  // The first point lies on the ray at 45 degrees of the ellipse's own axes
  // (rotated by 90 degrees here), the last at the end of the minor axis.
  const TCADPoint2D First = E.GetFirstPoint();
  const Double X = First.y - 1, Y = -(First.x - 1);  // back into the ellipse's axes
  EXPECT_NEAR(std::atan2(Y, X) / Deg, 45, 1e-9);
  EXPECT_NEAR(X * X / 4 + Y * Y, 1, 1e-12);
  ExpectPoint(E.GetLastPoint(), 0, 1);
  // Curve parameters as given.
  E.SetTrueAngles(false);
  EXPECT_EQ(E.Flags(), 1);
  E.BuildPoints();
  ExpectPoint(E.GetFirstPoint(), 1 - std::sin(45 * Deg), 1 + 2 * std::cos(45 * Deg));

  Tcd2DEllipse Copy;
  Copy.AssignCurve(E);
  Copy.BuildPoints();
  ExpectPoint(Copy.GetFirstPoint(), E.GetFirstPoint().x, E.GetFirstPoint().y, 0);
}

TEST(CADEdges, PolylineBulges) {
  Tcd2DPolyline P;
  EXPECT_EQ(P.LastVertex(), nullptr);
  P.AddVertex({0, 0});
  P.AddVertex({2, 0});
  P.AddBulge(1);
  EXPECT_EQ(P.GetBulge(0), 0);
  EXPECT_EQ(P.GetBulge(1), 1);
  // The bulge belongs to the latest vertex; here the first.
  Tcd2DPolyline Half;
  Half.AddVertex({0, 0});
  Half.AddBulge(1);
  Half.AddVertex({2, 0});
  Half.BuildPoints();
  // P, 47 arc points ending at Q, Q, then the last vertex on its own.
  ASSERT_EQ(Half.GetPointCount(), 50);
  ExpectPoint(Half.GetPointAt(0), 0, 0);
  for (Integer I = 1; I <= 47; ++I) {
    const TCADPoint2D Q = Half.GetPointAt(I);
    EXPECT_NEAR(std::hypot(Q.x - 1, Q.y), 1, 1e-12);
    EXPECT_LE(Q.y, 1e-12);  // below the chord: counter-clockwise from the start
  }
  ExpectPoint(Half.GetPointAt(24), 1 + std::cos(-std::numbers::pi + 24 * std::numbers::pi / 47),
              std::sin(-std::numbers::pi + 24 * std::numbers::pi / 47));
  ExpectPoint(Half.GetPointAt(47), 2, 0);
  ExpectPoint(Half.GetPointAt(48), 2, 0);
  ExpectPoint(Half.GetPointAt(49), 2, 0);
  EXPECT_THROW(Half.GetPointAt(50), ERangeError);
  EXPECT_THROW(Half.GetPointAt(-1), ERangeError);

  Tcd2DPolyline Slots;
  for (Integer I = 0; I < 3; ++I) Slots.AddVertex({static_cast<Double>(I), 0});
  Slots.AddBulge(0.5f);
  EXPECT_EQ(Slots.BulgeCount(), 3);
  EXPECT_EQ(Slots.GetBulge(0), 0);
  EXPECT_EQ(Slots.GetBulge(1), 0);
  EXPECT_EQ(Slots.GetBulge(2), 0.5f);
  EXPECT_EQ(Slots.GetBulge(3), 0);
  // A bulge on the last vertex arcs back to the first.
  Slots.BuildPoints();
  EXPECT_EQ(Slots.GetPointCount(), 2 + 49);
  ExpectPoint(Slots.GetLastPoint(), 2, 0);  // the last vertex, as the edge ends there
  ExpectPoint(Slots.GetPointAt(Slots.GetPointCount() - 1), 0, 0);

  // A tiny or non-finite bulge is a straight segment.
  for (const Single B : {1e-12f, std::numeric_limits<Single>::quiet_NaN(), std::numeric_limits<Single>::infinity()}) {
    Tcd2DPolyline S;
    S.AddVertex({0, 0});
    S.AddBulge(B);
    S.AddVertex({2, 0});
    S.BuildPoints();
    ASSERT_EQ(S.GetPointCount(), 2);
    ExpectPoint(S.GetPointAt(1), 2, 0);
  }
  Tcd2DPolyline Copy;
  Half.SetClosed(true);
  Copy.AssignCurve(Half);
  EXPECT_TRUE(Copy.Closed());
  Copy.BuildPoints();
  EXPECT_EQ(Copy.GetPointCount(), 50);
}

Double Bezier(Double T, Double A, Double B, Double C) {
  return (1 - T) * (1 - T) * A + 2 * T * (1 - T) * B + T * T * C;
}

TEST(CADEdges, SplinesOfDegreeTwo) {
  // A degree-2 edge is the quadratic Bezier curve of its control points; a
  // cubic over the same points with padded knots would be another curve.
  Tcd2DSpline S;
  S.SetDegree(2);
  const TCADPoint2D C[] = {{0, 0}, {1, 2}, {3, 1}};
  for (const auto& P : C) S.AddControlPoint(P);
  for (const Single K : {0.f, 0.f, 0.f, 1.f, 1.f, 1.f}) S.AddKnot(K);
  S.BuildPoints();
  ASSERT_EQ(S.GetPointCount(), 26);  // control point 0, t = 0 .. 23/24, control point 2
  ExpectPoint(S.GetFirstPoint(), 0, 0);
  for (Integer I = 0; I < 24; ++I) {
    const Double T = I / 24.0;
    ExpectPoint(S.GetPointAt(I + 1), Bezier(T, 0, 1, 3), Bezier(T, 0, 2, 1), 1e-12);
  }
  ExpectPoint(S.GetLastPoint(), 3, 1);
  EXPECT_THROW(S.GetPointAt(26), ERangeError);
}

TEST(CADEdges, RationalQuarterCircleStaysOnTheCircle) {
  Tcd2DSpline S;
  S.SetDegree(2);
  const Double W = std::sqrt(0.5);
  const struct {
    TCADPoint2D P;
    Double Weight;
  } Controls[] = {{{1, 0}, 1}, {{1, 1}, W}, {{0, 1}, 1}};
  for (const auto& C : Controls) {
    S.AddControlPoint(C.P);
    S.AddWeight(C.Weight);
  }
  for (const Single K : {0.f, 0.f, 0.f, 1.f, 1.f, 1.f}) S.AddKnot(K);
  EXPECT_TRUE(S.IsRational());
  S.BuildPoints();
  ASSERT_EQ(S.GetPointCount(), 26);
  for (Integer I = 0; I < S.GetPointCount(); ++I) {
    const TCADPoint2D P = S.GetPointAt(I);
    EXPECT_NEAR(std::hypot(P.x, P.y), 1, 1e-9) << "point " << I;
  }
}

TEST(CADEdges, CubicSplinesKeepTheirRules) {
  // Clamped cubic with four control points: the cubic Bezier curve.
  Tcd2DSpline S;
  EXPECT_EQ(S.Degree(), 3);
  const TCADPoint2D C[] = {{0, 0}, {1, 3}, {4, 3}, {5, 0}};
  for (const auto& P : C) S.AddControlPoint(P);
  for (const Single K : {0.f, 0.f, 0.f, 0.f, 2.f, 2.f}) S.AddKnot(K);  // padded with the last knot
  S.BuildPoints();
  ASSERT_EQ(S.GetPointCount(), 26);
  for (Integer I = 0; I < 24; ++I) {
    const Double T = I / 24.0, U = 1 - T;
    const Double X = U * U * U * 0 + 3 * U * U * T * 1 + 3 * U * T * T * 4 + T * T * T * 5;
    const Double Y = 3 * U * U * T * 3 + 3 * U * T * T * 3;
    ExpectPoint(S.GetPointAt(I + 1), X, Y, 1e-12);
  }
  EXPECT_EQ(S.KnotCount(), 6);  // padding does not change the edge
  EXPECT_EQ(S.GetKnot(6), 0);

  // Control points 3 and 4 equal: a hundred steps per span.
  Tcd2DSpline Fine;
  const TCADPoint2D F[] = {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {3, 1}};
  for (const auto& P : F) Fine.AddControlPoint(P);
  for (const Single K : {0.f, 0.f, 0.f, 0.f, 1.f, 2.f, 2.f, 2.f, 2.f}) Fine.AddKnot(K);
  Fine.BuildPoints();
  EXPECT_EQ(Fine.GetPointCount(), 2 + 100 + 100);

  // Without knots: the control points.
  Tcd2DSpline Plain;
  for (const auto& P : C) Plain.AddControlPoint(P);
  Plain.BuildPoints();
  ASSERT_EQ(Plain.GetPointCount(), 4);
  ExpectPoint(Plain.GetPointAt(1), 1, 3);
  // Damaged values: an impossible degree keeps 3, non-finite knots give no
  // curve points, and nothing runs away.
  Tcd2DSpline Bad;
  Bad.SetDegree(0);
  EXPECT_EQ(Bad.Degree(), 3);
  Bad.SetDegree(1000000);
  EXPECT_EQ(Bad.Degree(), 3);
  for (const auto& P : C) Bad.AddControlPoint(P);
  for (const Single K : {0.f, 0.f, 0.f, std::numeric_limits<Single>::quiet_NaN(), 1e30f,
                         std::numeric_limits<Single>::infinity()})
    Bad.AddKnot(K);
  Bad.BuildPoints();
  EXPECT_LE(Bad.GetPointCount(), 30);
  for (Integer I = 0; I < Bad.GetPointCount(); ++I) {
    EXPECT_TRUE(std::isfinite(Bad.GetPointAt(I).x));
    EXPECT_TRUE(std::isfinite(Bad.GetPointAt(I).y));
  }
}

TEST(CADEdges, LinesAndBoundaryLists) {
  Tcd2DLine L;
  L.SetStartPoint({1, 2});
  L.SetEndPoint({3, 4});
  EXPECT_EQ(L.GetPointCount(), 2);
  ExpectPoint(L.GetPointAt(0), 1, 2, 0);
  ExpectPoint(L.GetPointAt(1), 3, 4, 0);
  EXPECT_THROW(L.GetPointAt(2), ERangeError);
  ExpectPoint(L.GetFirstPoint(), 1, 2, 0);
  ExpectPoint(L.GetLastPoint(), 3, 4, 0);

  // A boundary copied edge by edge keeps each edge's class and values.
  Tcd2DBoundaryList Path;
  Path.SetFlags(2);
  Path.Add(std::make_unique<Tcd2DLine>())->AssignCurve(L);
  auto* Arc = static_cast<Tcd2DArc*>(Path.Add(std::make_unique<Tcd2DEllipse>()));
  Arc->SetRadius(0.5);
  Tcd2DBoundaryList Copy;
  for (const auto& Edge : Path.Edges()) Copy.Add(Edge->NewCurve())->AssignCurve(*Edge);
  ASSERT_EQ(Copy.Count(), 2);
  EXPECT_EQ(Copy.Items(0)->GetEdgeType(), CADEdgeLine);
  EXPECT_EQ(Copy.Items(1)->GetEdgeType(), CADEdgeEllipse);
  EXPECT_EQ(static_cast<Tcd2DArc*>(Copy.Items(1))->Radius(), 0.5);
  ExpectPoint(Copy.Items(0)->GetLastPoint(), 3, 4, 0);
  EXPECT_THROW(Copy.Items(2), ERangeError);
  // A source of another class copies nothing.
  Tcd2DLine Other;
  Other.AssignCurve(*Arc);
  ExpectPoint(Other.GetLastPoint(), 0, 0, 0);
  EXPECT_EQ(Tcd2DCurve().GetEdgeType(), CADEdgeNone);
}

}  // namespace

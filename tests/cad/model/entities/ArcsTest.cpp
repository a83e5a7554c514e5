// Circles, arcs and ellipses: parameters, curve points, extrusion, dashes,
// and the device parameters of a native arc.
#include "tests/cad/model/entities/EntityTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

TEST(CADArcs, CircleOfFortySevenParts) {
  TcdDXFConverter C;
  TcdDXFCircle Circle;
  Circle.SetPoint({1, 1, 0});
  Circle.SetRadius(2);
  C.FinishEntityLoading(&Circle);
  const auto& S = Circle.CurvePoints();
  ASSERT_EQ(S.size(), 48u);
  EXPECT_TRUE(PointNear(S.front(), {3, 1, 0}));
  EXPECT_TRUE(PointNear(S.back(), {3, 1, 0}));
  for (const TCADPoint3D& P : S) EXPECT_NEAR(std::hypot(P.x - 1, P.y - 1), 2, 1e-12);
  EXPECT_TRUE(Circle.Closed());
  EXPECT_EQ(Circle.FlatteningUse(), CADUsesCircleParts);
  TCADBox3D B;
  Circle.GetEntityBox(B);
  EXPECT_NEAR(B.x2, 3, 1e-12);
  EXPECT_NEAR(B.y1, 3, 1e-2);
}

TEST(CADArcs, ArcParameters) {
  struct TCase {
    Double Start, End, ExpectStart, ExpectEnd;
  };
  const std::vector<TCase> Cases = {
      {350, 10, -10, 10}, {0, 360, 0, 360}, {90, 180, 90, 180}, {270, 90, -90, 90},
      {30, 30, 30, 30},   {720, 10, 0, 10}, {-30, 30, -30, 30}, {200, 100, -160, 100},
      // Angles are angles: an end past a turn is the same end, a sweep is
      // at most a turn, and a huge angle is its remainder of 360 (1e10 is
      // 27,777,777 turns and 280 degrees, 1e300 whole turns).
      {0, 450, 0, 90},    {0, 1e10, 0, 280}, {0, 1e300, 0, 360}, {-1e300, 1e300, 0, 360},
      {360, 0, 0, 360},   {10, -350, -350, 10}, {400, 400, 40, 40}, {1e17, 1e17 + 96, -80, 16},
      // A whole turn written short of its digits (2 pi as 6.283186 radians).
      {0, 360.00004, 0.00004 - 360, 0.00004},
  };
  for (const TCase& Case : Cases) {
    TcdDXFArc A;
    A.SetRadius(1);
    A.SetStartAngle(Case.Start);
    A.SetEndAngle(Case.End);
    Double Ma = 0, Mi = 0, Co = 0, Si = 0, E = 0, S = 0;
    A.GetArcParameters(Ma, Mi, Co, Si, E, S);
    EXPECT_NEAR(S, Case.ExpectStart, 1e-9) << Case.Start << " " << Case.End;
    EXPECT_NEAR(E, Case.ExpectEnd, 1e-9) << Case.Start << " " << Case.End;
    EXPECT_EQ(Co, 1);
    EXPECT_EQ(Si, 0);
  }
  TcdDXFConverter C;
  TcdDXFArc A;
  A.SetRadius(1);
  A.SetStartAngle(350);
  A.SetEndAngle(10);
  C.FinishEntityLoading(&A);
  ASSERT_EQ(A.CurvePoints().size(), 48u);
  EXPECT_FALSE(A.Closed());
  EXPECT_TRUE(PointNear(A.CurvePoints().front(), A.StartPoint()));
  EXPECT_TRUE(PointNear(A.CurvePoints().back(), A.EndPoint()));
  EXPECT_TRUE(PointNear(A.EndPoint(), {std::cos(10 * std::numbers::pi / 180), std::sin(10 * std::numbers::pi / 180), 0}));
  TcdDXFArc Default;
  EXPECT_EQ(Default.EndAngle(), 360);
}

TEST(CADArcs, ArcUnderADownwardExtrusionIsMirrored) {
  TcdDXFConverter C;
  TcdDXFArc A;
  A.SetPoint({5, 0, 2});
  A.SetRadius(1);
  A.SetStartAngle(0);
  A.SetEndAngle(90);
  A.SetExtrusionDir({0, 0, -1});
  C.FinishEntityLoading(&A);
  EXPECT_TRUE(PointNear(A.CurvePoints().front(), {-6, 0, -2}));
  EXPECT_TRUE(PointNear(A.CurvePoints().back(), {-5, 1, -2}));
  EXPECT_TRUE(PointNear(A.StartPoint(), {-6, 0, -2}));
}

TEST(CADArcs, EllipseParametersAndPoints) {
  TcdDXFConverter C;
  TcdDXFEllipse E;
  E.SetMajorAxisEnd({2, 0, 0});
  E.SetRatio(0.5);
  E.SetStartAngle(0);
  E.SetEndAngle(360);
  C.FinishEntityLoading(&E);
  ASSERT_EQ(E.CurvePoints().size(), 48u);
  for (const TCADPoint3D& P : E.CurvePoints()) EXPECT_NEAR(P.x * P.x / 4 + P.y * P.y, 1, 1e-12);
  EXPECT_EQ(E.Radius(), 2);

  Double Ma = 0, Mi = 0, Co = 0, Si = 0, En = 0, St = 0;
  TcdDXFEllipse Up;
  Up.SetMajorAxisEnd({0, 2, 0});
  Up.SetRatio(0.5);
  C.FinishEntityLoading(&Up);
  Up.GetArcParameters(Ma, Mi, Co, Si, En, St);
  EXPECT_NEAR(Co, 0, 1e-15);
  EXPECT_EQ(Si, 1);
  EXPECT_EQ(Mi, 1);
  EXPECT_NEAR(Up.Rotation(), std::numbers::pi / 2, 1e-15);

  TcdDXFEllipse Zero;
  C.FinishEntityLoading(&Zero);
  Zero.GetArcParameters(Ma, Mi, Co, Si, En, St);
  EXPECT_EQ(Co, 0);
  EXPECT_EQ(Si, 1);

  // Parameters are angles as an arc's are: 300 to 800 runs from 300 to 80
  // (ezdxf draws that part too), 0 to a hair past a turn is the whole.
  TcdDXFEllipse Past;
  Past.SetMajorAxisEnd({1, 0, 0});
  Past.SetRatio(1);
  Past.SetStartAngle(300);
  Past.SetEndAngle(800);
  C.FinishEntityLoading(&Past);
  Past.GetArcParameters(Ma, Mi, Co, Si, En, St);
  EXPECT_EQ(St, -60);
  EXPECT_EQ(En, 80);
  TcdDXFEllipse Whole;
  Whole.SetMajorAxisEnd({1, 0, 0});
  Whole.SetRatio(0.5);
  Whole.SetStartAngle(0);
  Whole.SetEndAngle(6.283186 * 180 / std::numbers::pi);
  C.FinishEntityLoading(&Whole);
  Whole.GetArcParameters(Ma, Mi, Co, Si, En, St);
  EXPECT_NEAR(En - St, 360, 1e-9);
}

TEST(CADArcs, DashedCircleIsCutAlongItsCurve) {
  auto Type = MakeLineType({0.5f, -0.25f});
  TcdDXFConverter C;
  TcdDXFCircle Circle;
  Circle.SetRadius(3);
  Circle.SetLineType(Type.get());
  Circle.SetLineTypeScale(1);
  C.FinishEntityLoading(&Circle);
  ASSERT_FALSE(Circle.PatternIsCurve());
  EXPECT_GT(Circle.PatternPoints().size(), 40u);
  EXPECT_EQ(Circle.PatternPoints().size() % 2, 0u);
  for (const TCADPoint3D& P : Circle.PatternPoints()) EXPECT_NEAR(std::hypot(P.x, P.y), 3, 1e-2);
  EXPECT_EQ(Circle.CurvePoints().size(), 48u);  // the curve is not touched by the dashing
}

TEST(CADArcs, ScreenArcOnlyWhereFourImagesGiveTheBox) {
  TcdDXFConverter C;
  TcdDXFArc A;
  A.SetPoint({10, 20, 0});
  A.SetRadius(5);
  A.SetStartAngle(0);
  A.SetEndAngle(90);
  C.FinishEntityLoading(&A);

  auto Rotation = [](Double Degrees, Double Scale) {
    const Double R = Degrees * std::numbers::pi / 180;
    TCADDrawParams P;
    P.Matrix = IdentityMatrix4x3();
    P.Matrix.M[0][0] = Scale * std::cos(R);
    P.Matrix.M[0][1] = Scale * std::sin(R);
    P.Matrix.M[1][0] = -Scale * std::sin(R);
    P.Matrix.M[1][1] = Scale * std::cos(R);
    P.Matrix.M[3][0] = 100;
    return P;
  };
  TCADArcScreenParams S;
  ComputeScreenArc(A, Rotation(45, 2), S);
  EXPECT_FALSE(S.Valid);
  ComputeScreenArc(A, Rotation(30, 1), S);
  EXPECT_FALSE(S.Valid);

  TCADDrawParams Quarter = Rotation(90, 2);
  Quarter.Matrix.M[0][0] = Quarter.Matrix.M[1][1] = 0;  // exactly a quarter turn
  ComputeScreenArc(A, Quarter, S);
  ASSERT_TRUE(S.Valid);
  // The circle's true box: centre (10, 20) turns to (-40, 20) + 100 in x.
  EXPECT_TRUE(PointNear(S.Centre, {60, 20, 0}));
  EXPECT_NEAR(S.HalfAxisX, 10, 1e-12);
  EXPECT_NEAR(S.HalfAxisY, 10, 1e-12);
  EXPECT_NEAR(S.Box.x1, 50, 1e-12);
  EXPECT_NEAR(S.Box.x2, 70, 1e-12);
  EXPECT_TRUE(PointNear(S.StartPoint, {60, 30, 0}));  // (15, 20) turned
  EXPECT_NEAR(S.StartAngle, std::numbers::pi / 2, 1e-12);
  EXPECT_NEAR(S.EndAngle, std::numbers::pi, 1e-12);

  // A mirrored matrix exchanges the ends.
  TCADDrawParams Mirror;
  Mirror.Matrix = IdentityMatrix4x3();
  Mirror.Matrix.M[0][0] = -1;
  ComputeScreenArc(A, Mirror, S);
  ASSERT_TRUE(S.Valid);
  EXPECT_TRUE(PointNear(S.StartPoint, {-10, 25, 0}));

  // Downward extrusion and ellipses are drawn from their points.
  TcdDXFArc Down;
  Down.SetRadius(1);
  Down.SetExtrusionDir({0, 0, -1});
  C.FinishEntityLoading(&Down);
  ComputeScreenArc(Down, Rotation(0, 1), S);
  EXPECT_FALSE(S.Valid);
  TcdDXFEllipse E;
  E.SetMajorAxisEnd({1, 0, 0});
  E.SetRatio(0.5);
  C.FinishEntityLoading(&E);
  ComputeScreenArc(E, Rotation(0, 1), S);
  EXPECT_FALSE(S.Valid);
}

// Plain circles, arcs and ellipses let their points go after finishing and
// make them again when asked: the same points, to the bit, as a thick copy
// (which keeps its points) holds in its first half.
TEST(CADArcs, CurveMadeWhenDrawnEqualsTheHeldOne) {
  struct TCase {
    const char* Name;
    TCADEntityKind Kind;
    TCADPoint3D Extrusion;
    Double Start, End;
  };
  const std::vector<TCase> Cases = {
      {"circle", CADKindCircle, {0, 0, 1}, 0, 360},
      {"arc", CADKindArc, {0, 0, 1}, 350, 10},
      {"arc turned over", CADKindArc, {0, 0, -1}, 30, 200},
      {"arc tilted", CADKindArc, {0.3, -0.4, 0.866}, 100, 80},
      {"ellipse", CADKindEllipse, {0, 0, 1}, 20, 300},
      {"ellipse tilted", CADKindEllipse, {0.6, 0, 0.8}, 0, 360},
  };
  auto Make = [](const TCase& Case) -> std::unique_ptr<TcdDXFCircle> {
    std::unique_ptr<TcdDXFCircle> E;
    if (Case.Kind == CADKindCircle) E = std::make_unique<TcdDXFCircle>();
    else if (Case.Kind == CADKindArc) E = std::make_unique<TcdDXFArc>();
    else {
      auto Ellipse = std::make_unique<TcdDXFEllipse>();
      Ellipse->SetMajorAxisEnd({3, 1.5, 0});
      Ellipse->SetRatio(0.4);
      E = std::move(Ellipse);
    }
    E->SetPoint({12.5, -7.25, 2});
    E->SetRadius(4.75);
    E->SetExtrusionDir(Case.Extrusion);
    if (auto* Arc = dynamic_cast<TcdDXFArc*>(E.get())) {
      Arc->SetStartAngle(Case.Start);
      Arc->SetEndAngle(Case.End);
    }
    return E;
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TcdDXFConverter C;
    auto Thin = Make(Case);
    auto Thick = Make(Case);
    Thick->SetThickness(2);
    C.FinishEntityLoading(Thin.get());
    C.FinishEntityLoading(Thick.get());
    EXPECT_TRUE(Thin->CurveMadeWhenDrawn());
    EXPECT_FALSE(Thin->HoldsCurvePoints());
    EXPECT_FALSE(Thick->CurveMadeWhenDrawn());
    const std::vector<TCADPoint3D> Made = Thin->CurvePoints();
    const auto& Held = Thick->CurvePoints();
    ASSERT_EQ(Held.size(), 2 * Made.size());
    ASSERT_GT(Made.size(), 2u);
    for (size_t I = 0; I < Made.size(); ++I) {
      EXPECT_EQ(Made[I].x, Held[I].x) << I;
      EXPECT_EQ(Made[I].y, Held[I].y) << I;
      EXPECT_EQ(Made[I].z, Held[I].z) << I;
    }
    TCADBox3D Box;
    Thin->GetEntityBox(Box);
    for (const TCADPoint3D& P : Made) {
      EXPECT_LE(std::min(Box.x1, Box.x2), P.x);
      EXPECT_GE(std::max(Box.x1, Box.x2), P.x);
    }
    // Let go after drawing, made again alike; the thick one keeps its own.
    Thin->ReleaseDrawnCurve();
    Thick->ReleaseDrawnCurve();
    EXPECT_FALSE(Thin->HoldsCurvePoints());
    EXPECT_TRUE(Thick->HoldsCurvePoints());
    EXPECT_TRUE(Thin->PolyPoints(1) == Made[1]);
    EXPECT_TRUE(Thin->PatternPoints() == Made);
    // A second finishing makes the same points again.
    C.FinishEntityLoading(Thin.get());
    EXPECT_TRUE(Thin->CurvePoints() == Made);
  }
}

}  // namespace

// A curve cut for a paint that shows a small window of it: the pieces that
// reach into the window stray at most the tolerance from the curve, the
// rest keep the drawing's parts of a circle (a circle of 10^6 units cut to
// a thousandth everywhere would be some 70,000 pieces, zoomed further
// millions), every point lies on the curve, the ends are the curve's, and
// the ways run along the curve's own length, not the chords'.
TEST(CADArcs, CurvesCutForAWindowStayWithinTheToleranceThereAndKeepTheirPartsBesideIt) {
  struct TCase {
    const char* Name;
    TCADEntityKind Kind;
    TCADPoint3D Centre, Extrusion;
    Double Radius, Start, End;
    // The point of the finished curve the window is about, its half size
    // and the tolerance (drawing units).
    size_t About;
    Double Half, Tolerance;
  };
  const std::vector<TCase> Cases = {
      {"a circle of 10^6 units", CADKindCircle, {0, 0, 0}, {0, 0, 1}, 1e6, 0, 360, 5, 10000, 1e-3},
      {"an arc of 5,000 units", CADKindArc, {100, -40, 0}, {0, 0, 1}, 5000, 30, 200, 20, 300, 1e-3},
      {"a circle in a leaning plane", CADKindCircle, {0, 0, 0}, {0.6, 0, 0.8}, 1000, 0, 360, 33, 40, 1e-4},
      {"an ellipse", CADKindEllipse, {-7, 3, 0}, {0, 0, 1}, 0, 0, 360, 12, 60, 1e-4},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TcdDXFConverter C;
    std::unique_ptr<TcdDXFCircle> E;
    // The curve's plane: its centre, the unit vectors of its axes and their
    // half lengths, as the test sets them up (an ellipse in the drawing's
    // plane; a circle's axes are any two at right angles in its plane).
    TCADPoint3D Mid{}, U{1, 0, 0}, V{0, 1, 0};
    Double A = Case.Radius, B = Case.Radius;
    if (Case.Kind == CADKindEllipse) {
      auto Ellipse = std::make_unique<TcdDXFEllipse>();
      Ellipse->SetMajorAxisEnd({3000, 1500, 0});
      Ellipse->SetRatio(0.4);
      A = std::hypot(3000.0, 1500.0);
      B = 0.4 * A;
      U = {3000 / A, 1500 / A, 0};
      V = {-U.y, U.x, 0};
      E = std::move(Ellipse);
    } else if (Case.Kind == CADKindArc) {
      auto Arc = std::make_unique<TcdDXFArc>();
      Arc->SetStartAngle(Case.Start);
      Arc->SetEndAngle(Case.End);
      E = std::move(Arc);
    } else {
      E = std::make_unique<TcdDXFCircle>();
    }
    E->SetPoint(Case.Centre);
    if (Case.Kind != CADKindEllipse) E->SetRadius(Case.Radius);
    E->SetExtrusionDir(Case.Extrusion);
    C.FinishEntityLoading(E.get());
    const std::vector<TCADPoint3D> Parts = E->CurvePoints();
    ASSERT_EQ(Parts.size(), 48u);
    // The centre in the world: the middle of the circle's 47 corners.
    Mid = Case.Centre;
    if (Case.Kind == CADKindCircle) {
      Mid = {0, 0, 0};
      for (size_t I = 0; I + 1 < Parts.size(); ++I) {
        Mid.x += Parts[I].x / 47;
        Mid.y += Parts[I].y / 47;
        Mid.z += Parts[I].z / 47;
      }
    }
    const TCADPoint3D N = Case.Extrusion;
    // How far P lies off the curve (a circle: off its sphere and its plane;
    // the ellipse: its implicit equation over its gradient, near enough).
    auto Off = [&](const TCADPoint3D& P) {
      const TCADPoint3D D{P.x - Mid.x, P.y - Mid.y, P.z - Mid.z};
      if (Case.Kind != CADKindEllipse) {
        const Double Across = D.x * N.x + D.y * N.y + D.z * N.z;
        return std::hypot(std::sqrt(D.x * D.x + D.y * D.y + D.z * D.z - Across * Across) - Case.Radius, Across);
      }
      const Double X = D.x * U.x + D.y * U.y, Y = D.x * V.x + D.y * V.y;
      const Double F = X * X / (A * A) + Y * Y / (B * B) - 1;
      return std::fabs(F) / std::hypot(2 * X / (A * A), 2 * Y / (B * B));
    };
    const TCADPoint3D& At = Parts[Case.About];
    const TcdDashWindow Window{At.x - Case.Half, At.y - Case.Half, At.x + Case.Half, At.y + Case.Half};
    std::vector<TCADPoint3D> Points;
    std::vector<Double> Ways;
    ASSERT_TRUE(E->ViewedPoints(Case.Tolerance, Window, Points, &Ways));
    ASSERT_EQ(Ways.size(), Points.size());
    EXPECT_TRUE(PointNear(Points.front(), Parts.front(), 1e-9 * A));
    EXPECT_TRUE(PointNear(Points.back(), Parts.back(), 1e-9 * A));
    // Cut finer than the parts, but nowhere near as fine over the whole.
    const Double Whole = 2 * std::numbers::pi / (2 * std::acos(1 - Case.Tolerance / std::max(A, B)));
    EXPECT_GT(Points.size(), 60u);
    EXPECT_LT(static_cast<Double>(Points.size()), std::min(2000.0, Whole / 10)) << Whole;
    size_t Inside = 0;
    for (size_t I = 0; I < Points.size(); ++I) {
      ASSERT_LT(Off(Points[I]), 1e-9 * A) << I;
      if (I == 0) continue;
      const TCADPoint3D &P = Points[I - 1], &Q = Points[I];
      const bool Meets = !(std::max(P.x, Q.x) < Window.Left || std::min(P.x, Q.x) > Window.Right ||
                           std::max(P.y, Q.y) < Window.Top || std::min(P.y, Q.y) > Window.Bottom);
      if (!Meets) continue;
      ++Inside;
      // The chord's middle strays most from the curve.
      EXPECT_LE(Off({(P.x + Q.x) / 2, (P.y + Q.y) / 2, (P.z + Q.z) / 2}), 1.01 * Case.Tolerance) << I;
      EXPECT_GE(Ways[I], Ways[I - 1]);
    }
    EXPECT_GT(Inside, 10u);
    // The way round is the curve's own length: a circle's, or the ellipse's
    // summed over a million chords.
    Double Length = Case.Radius * (Case.End - Case.Start) * std::numbers::pi / 180;
    if (Case.Kind == CADKindEllipse) {
      Length = 0;
      constexpr int Steps = 1000000;
      for (int K = 0; K < Steps; ++K) {
        const Double T0 = 2 * std::numbers::pi * K / Steps, T1 = 2 * std::numbers::pi * (K + 1) / Steps;
        Length += std::hypot(A * (std::cos(T1) - std::cos(T0)), B * (std::sin(T1) - std::sin(T0)));
      }
    }
    EXPECT_NEAR(Ways.back(), Length, 1e-9 * Length);
  }
}

namespace {

// A curve so large that its pieces in the window stray more than the
// tolerance even when their parameters lie a step of the last digit apart:
// such a piece is kept as it is, not split into itself again and again (a
// circle of 10^40 units made a million pieces through some 16,000 calls
// deep, and overflowed the stack of a sanitizer build); a window far
// from it or on it costs a few hundred pieces.
TEST(CADArcs, CurveWhosePiecesNoLongerPartIsCutBoundedForAWindow) {
  const struct {
    const char* Name;
    Double Radius, Start, End;
    TCADPoint3D Centre;
  } Cases[] = {
      {"a circle of 10^40 units", 1e40, 0, 360, {0, 0, 0}},
      {"an arc of 10^300 units", 1e300, 10, 100, {0, 0, 0}},
      {"a circle of 10^20 units far out", 1e20, 0, 360, {3e22, -1e22, 0}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TcdDXFConverter C;
    TcdDXFArc Arc;
    Arc.SetPoint(Case.Centre);
    Arc.SetRadius(Case.Radius);
    Arc.SetStartAngle(Case.Start);
    Arc.SetEndAngle(Case.End);
    C.FinishEntityLoading(&Arc);
    const std::vector<TCADPoint3D> Parts = Arc.CurvePoints();
    ASSERT_EQ(Parts.size(), 48u);
    const TCADPoint3D& At = Parts[17];
    for (const Double Half : {1.0, 1e6}) {
      const TcdDashWindow Window{At.x - Half, At.y - Half, At.x + Half, At.y + Half};
      std::vector<TCADPoint3D> Points;
      ASSERT_TRUE(Arc.ViewedPoints(1e-3, Window, Points, nullptr));
      EXPECT_GT(Points.size(), 48u);
      EXPECT_LT(Points.size(), 20000u);
      EXPECT_TRUE(PointNear(Points.front(), Parts.front(), 1e-9 * Case.Radius));
      EXPECT_TRUE(PointNear(Points.back(), Parts.back(), 1e-9 * Case.Radius));
    }
  }
}

}  // namespace

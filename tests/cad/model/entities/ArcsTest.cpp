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
  };
  for (const TCase& Case : Cases) {
    TcdDXFArc A;
    A.SetRadius(1);
    A.SetStartAngle(Case.Start);
    A.SetEndAngle(Case.End);
    Double Ma = 0, Mi = 0, Co = 0, Si = 0, E = 0, S = 0;
    A.GetArcParameters(Ma, Mi, Co, Si, E, S);
    EXPECT_DOUBLE_EQ(S, Case.ExpectStart) << Case.Start << " " << Case.End;
    EXPECT_DOUBLE_EQ(E, Case.ExpectEnd) << Case.Start << " " << Case.End;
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

  // Parameters past a whole turn keep their start; the end is at most one
  // turn further.
  TcdDXFEllipse Past;
  Past.SetMajorAxisEnd({1, 0, 0});
  Past.SetRatio(1);
  Past.SetStartAngle(300);
  Past.SetEndAngle(800);
  C.FinishEntityLoading(&Past);
  Past.GetArcParameters(Ma, Mi, Co, Si, En, St);
  EXPECT_EQ(St, 300);
  EXPECT_EQ(En, 660);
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

// Circles, arcs and ellipses, and the device parameters of a native arc.
#include "cad/model/entities/DXFCurves.h"

#include "cad/model/entities/CurveSampling.h"

#include "cad/model/core/CADConsts.h"
#include "cad/model/core/CADVectors.h"
#include "cad/model/database/DXFConverter.h"
#include "platform/rtl/RtlMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr Double TwoPi = 2 * std::numbers::pi;

// The angle taken modulo 360, in [0, 360); fmod is exact at every size.
Double Turned(Double A) {
  Double R = std::fmod(A, 360);
  if (R < 0) R += 360;
  return R < 360 ? R : 0;
}

// How far past a whole turn an arc's ends may lie and still close it: a
// full ellipse's parameter written to six places (2 pi as 6.283186) ends a
// few hundred-thousandths of a degree past its start.
constexpr Double TurnSlack = 1e-3;

// An arc runs counter-clockwise from its start angle to its end angle, both
// taken modulo 360, as the angles they are: End comes back in (0, 360] and
// Start before it by at most a turn, so that 0 to 450 is the quarter from
// 0 to 90 and an angle of 1e300 costs what 30 does. Ends a whole number of
// turns apart (0 and 360, 90 and -270, or within TurnSlack of that) give
// the whole circle; ends given as the same number, no sweep at all.
void ArcAngles(Double& Start, Double& End) {
  if (Start == End) {
    Start = End = Turned(End);
    return;
  }
  const Double Raw = End - Start;
  Double Sweep = Turned(End) - Turned(Start);
  if (Sweep < 0) Sweep += 360;
  if (Sweep == 0 || (Sweep < TurnSlack && !(std::fabs(Raw) < 180))) Sweep = 360;
  End = Turned(End);
  if (End == 0) End = 360;
  Start = End - Sweep;
}

Double AngleAbout(const TCADPoint3D& P, const TCADPoint3D& C) {
  Double A = std::atan2(P.y - C.y, P.x - C.x);
  if (A < 0) A += TwoPi;
  return A;
}

}  // namespace

// --- TcdDXFCircle -------------------------------------------------------------------

void TcdDXFCircle::GetArcParameters(Double& Major, Double& Minor, Double& Cos, Double& Sin, Double& End,
                                    Double& Start) const {
  Major = Minor = FRadius;
  Cos = 1;
  Sin = 0;
  End = 360;
  Start = 0;
}

void TcdDXFCircle::AssignEntity(const TcdDXFEntity& Source) {
  TcdDXFPolyline::AssignEntity(Source);
  if (const auto* S = dynamic_cast<const TcdDXFCircle*>(&Source)) FRadius = S->FRadius;
}

void TcdDXFCircle::GeneratePoints(TcdDXFConverter* Converter) {
  if (Converter) FConverter = Converter;
  FCurveMadeWhenDrawn = false;
  FCurvePoints.clear();
  Double RX = 0, RY = 0, C = 1, S = 0, End = 0, Start = 0;
  GetArcParameters(RX, RY, C, S, End, Start);
  End = End * std::numbers::pi / 180;
  Start = Start * std::numbers::pi / 180;
  const Integer N = CircleParts();
  FDrawnParts = N;
  const Double Step = (End - Start) / N;
  FCurvePoints.resize(static_cast<size_t>(N) + 1);
  TCADPoint3D* Out = FCurvePoints.data();
  cad_entities::SweepAngles(Start, Step, 0, N, [&](int K, Double Ct, Double St) {
    const Double X = RX * Ct, Y = RY * St;
    Out[K] = {X * C - Y * S + FPoint.x, X * S + Y * C + FPoint.y, FPoint.z};
  });
}

void TcdDXFCircle::MakeWorldPoints(Integer Parts, std::vector<TCADPoint3D>& Out) const {
  Double RX = 0, RY = 0, C = 1, S = 0, End = 0, Start = 0;
  GetArcParameters(RX, RY, C, S, End, Start);
  End = End * std::numbers::pi / 180;
  Start = Start * std::numbers::pi / 180;
  const Double Step = (End - Start) / Parts;
  Out.resize(static_cast<size_t>(Parts) + 1);
  TCADPoint3D* Points = Out.data();
  cad_entities::SweepAngles(Start, Step, 0, Parts, [&](int K, Double Ct, Double St) {
    const Double X = RX * Ct, Y = RY * St;
    Points[K] = {X * C - Y * S + FPoint.x, X * S + Y * C + FPoint.y, FPoint.z};
  });
  if (IsNonDefaultExtrusion(FExtrusion))
    for (TCADPoint3D& P : Out) PointFromOCS(P, FExtrusion);
}

namespace {

// The length of the ellipse (RX cos t, RY sin t) from T0 to T1, by
// Gauss-Legendre's rule of eight points (a piece is at most a few degrees of
// a smooth curve: the rule is exact there to the last digits).
Double EllipseLength(Double RX, Double RY, Double T0, Double T1) {
  if (RX == RY) return std::fabs(RX) * std::fabs(T1 - T0);
  static constexpr Double Nodes[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267,
                                      0.9602898564975363};
  static constexpr Double Weights[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745,
                                        0.1012285362903763};
  const Double Mid = (T0 + T1) / 2, Half = (T1 - T0) / 2;
  Double Sum = 0;
  for (int K = 0; K < 4; ++K)
    for (const Double Sign : {-1.0, 1.0}) {
      const Double T = Mid + Sign * Half * Nodes[K];
      Sum += Weights[K] * std::hypot(RX * std::sin(T), RY * std::cos(T));
    }
  return std::fabs(Sum * Half);
}

}  // namespace

bool TcdDXFCircle::DrawnPointWays(std::vector<Double>& Ways) const {
  Ways.clear();
  if (FDrawnParts <= 0) return false;
  Double RX = 0, RY = 0, C = 1, S = 0, End = 0, Start = 0;
  GetArcParameters(RX, RY, C, S, End, Start);
  End = End * std::numbers::pi / 180;
  Start = Start * std::numbers::pi / 180;
  if (!std::isfinite(RX + RY) || !std::isfinite(End - Start)) return false;
  const Double Step = (End - Start) / FDrawnParts;
  Ways.reserve(static_cast<size_t>(FDrawnParts) + 1);
  Ways.push_back(0);
  Double Way = 0;
  for (Integer K = 1; K <= FDrawnParts; ++K) {
    Way += EllipseLength(RX, RY, Start + Step * (K - 1), K == FDrawnParts ? End : Start + Step * K);
    Ways.push_back(Way);
  }
  return true;
}

bool TcdDXFCircle::ViewedPoints(Double Tolerance, const TcdDashWindow& Window, std::vector<TCADPoint3D>& Points,
                                std::vector<Double>* Ways) const {
  Points.clear();
  if (Ways) Ways->clear();
  if (FDrawnParts <= 0 || !(Tolerance > 0) || !std::isfinite(Tolerance)) return false;
  if (!(Window.Left <= Window.Right && Window.Top <= Window.Bottom)) return false;
  Double RX = 0, RY = 0, C = 1, S = 0, End = 0, Start = 0;
  GetArcParameters(RX, RY, C, S, End, Start);
  End = End * std::numbers::pi / 180;
  Start = Start * std::numbers::pi / 180;
  const Double Major = std::max(std::fabs(RX), std::fabs(RY));
  if (!std::isfinite(Major) || !std::isfinite(End - Start) || !std::isfinite(C + S) ||
      !std::isfinite(FPoint.x + FPoint.y + FPoint.z))
    return false;
  const bool Tilted = IsNonDefaultExtrusion(FExtrusion);
  auto At = [&](Double T) {
    const Double X = RX * std::cos(T), Y = RY * std::sin(T);
    TCADPoint3D P{X * C - Y * S + FPoint.x, X * S + Y * C + FPoint.y, FPoint.z};
    if (Tilted) PointFromOCS(P, FExtrusion);
    return P;
  };
  // The chords' stray is measured on the major circle: the ellipse is that
  // circle pressed along one axis, which brings no point farther from the
  // chord; the object's plane is turned into the world's whole, and the
  // window sees x and y only.
  const cad_entities::TcdWindowCut Cut{&Window, Tolerance, Major, 0};
  const Double Step = (End - Start) / FDrawnParts;
  Double Way = 0;
  size_t Made = 0;
  auto Emit = [&](Double T0, Double T1, const TCADPoint3D& P) {
    if (Ways) {
      Way += EllipseLength(RX, RY, T0, T1);
      Ways->push_back(Way);
    }
    Points.push_back(P);
  };
  auto Seen = [](const TCADPoint3D& P) { return P; };
  const TCADPoint3D First = At(Start);
  Points.push_back(First);
  if (Ways) Ways->push_back(0);
  Double T0 = Start;
  TCADPoint3D P0 = First;
  // A whole circle ends on the point it starts from.
  const bool Round = GetEntityKind() == CADKindCircle;
  for (Integer K = 1; K <= FDrawnParts; ++K) {
    const Double T1 = K == FDrawnParts ? End : Start + Step * K;
    const TCADPoint3D P1 = K == FDrawnParts && Round ? First : At(T1);
    cad_entities::CutInWindow(Cut, T0, P0, T1, P1, Made, At, Seen, Emit);
    T0 = T1;
    P0 = P1;
  }
  return true;
}

void TcdDXFCircle::RemakeCurve(bool WithPieces) const {
  if (FDrawnParts <= 0) return;
  if (FCurvePoints.empty()) MakeWorldPoints(FDrawnParts, FCurvePoints);
  // The pieces of a dashed one: DashCurvePoints of the finishing, on the
  // same points.
  if (WithPieces) CutDrawnPieces();
}

void TcdDXFCircle::FinishLoading(TcdDXFConverter* Converter) {
  SetClosed(true);
  GeneratePoints(Converter);
  TcdDXFPolyline::FinishLoading(Converter);
  HoldCurveOnlyWhenDrawn();
}

void TcdDXFCircle::HoldCurveOnlyWhenDrawn() {
  // A thick curve holds its raised copy beside the points: it keeps them.
  if (HasThickness() || !FOutline.empty()) return;
  FCurveMadeWhenDrawn = true;
  std::vector<TCADPoint3D>().swap(FCurvePoints);
  FOwnPattern.clear();
}

void TcdDXFCircle::RebuildCurvePoints() {
  DropDerivedLists();
  if (IsNonDefaultExtrusion(FExtrusion))
    for (TCADPoint3D& P : FCurvePoints) PointFromOCS(P, FExtrusion);
}

void TcdDXFCircle::ApplyLineTypePattern() {
  if (ResolveLines().IsSolidPattern()) {
    FOwnPattern.clear();
    FPatternIsCurve = true;
    return;
  }
  // A thin one cuts its pieces when drawn (RemakeCurve), not here.
  if (!HasThickness()) {
    FOwnPattern.clear();
    FPatternIsCurve = false;
    return;
  }
  DashCurvePoints(Closed());
}

// --- TcdDXFArc ----------------------------------------------------------------------

void TcdDXFArc::GetArcParameters(Double& Major, Double& Minor, Double& Cos, Double& Sin, Double& End,
                                 Double& Start) const {
  TcdDXFCircle::GetArcParameters(Major, Minor, Cos, Sin, End, Start);
  Start = FStartAngle;
  End = FEndAngle;
  ArcAngles(Start, End);
}

void TcdDXFArc::AssignEntity(const TcdDXFEntity& Source) {
  TcdDXFCircle::AssignEntity(Source);
  if (const auto* S = dynamic_cast<const TcdDXFArc*>(&Source)) {
    FStartAngle = S->FStartAngle;
    FEndAngle = S->FEndAngle;
  }
}

void TcdDXFArc::FinishLoading(TcdDXFConverter* Converter) {
  SetClosed(false);
  GeneratePoints(Converter);
  TcdDXFPolyline::FinishLoading(Converter);
  HoldCurveOnlyWhenDrawn();
}

TCADPoint3D TcdDXFArc::StartPoint() const {
  Double Start = FStartAngle, End = FEndAngle;
  ArcAngles(Start, End);
  const Double A = Start * std::numbers::pi / 180;
  TCADPoint3D P{FPoint.x + FRadius * std::cos(A), FPoint.y + FRadius * std::sin(A), FPoint.z};
  PointFromOCS(P, FExtrusion);
  return P;
}

TCADPoint3D TcdDXFArc::EndPoint() const {
  Double Start = FStartAngle, End = FEndAngle;
  ArcAngles(Start, End);
  const Double A = End * std::numbers::pi / 180;
  TCADPoint3D P{FPoint.x + FRadius * std::cos(A), FPoint.y + FRadius * std::sin(A), FPoint.z};
  PointFromOCS(P, FExtrusion);
  return P;
}

// --- TcdDXFEllipse ------------------------------------------------------------------

void TcdDXFEllipse::GetArcParameters(Double& Major, Double& Minor, Double& Cos, Double& Sin, Double& End,
                                     Double& Start) const {
  // Its parameters are angles as an arc's are.
  TcdDXFArc::GetArcParameters(Major, Minor, Cos, Sin, End, Start);
  Minor = Major * FRatio;
  if (std::fabs(FRadius) <= 1e-10) {
    Cos = 0;
    Sin = 1;
  } else {
    Cos = FMajorAxisEnd.x / FRadius;
    Sin = FMajorAxisEnd.y / FRadius;
  }
}

void TcdDXFEllipse::AssignEntity(const TcdDXFEntity& Source) {
  TcdDXFArc::AssignEntity(Source);
  if (const auto* S = dynamic_cast<const TcdDXFEllipse*>(&Source)) {
    FRotation = S->FRotation;
    FMajorAxisEnd = S->FMajorAxisEnd;
    FRatio = S->FRatio;
    FConversionPending = S->FConversionPending;
  }
}

void TcdDXFEllipse::FinishLoading(TcdDXFConverter* Converter) {
  if (FConversionPending && IsNonDefaultExtrusion(FExtrusion)) {
    FConversionPending = 0;
    WorldToOCSPoint(FPoint, FExtrusion);
    WorldToOCSPoint(FMajorAxisEnd, FExtrusion);
  }
  FRadius = std::hypot(FMajorAxisEnd.x, FMajorAxisEnd.y);
  FRotation = std::atan2(FMajorAxisEnd.y, FMajorAxisEnd.x);
  TcdDXFArc::FinishLoading(Converter);
}

// --- ComputeScreenArc ----------------------------------------------------------------

void ComputeScreenArc(const TcdDXFCircle& Entity, const TCADDrawParams& DrawParams, TCADArcScreenParams& Params) {
  Params.Valid = 0;
  TCADPoint3D Extrusion;
  Entity.GetExtrusionDir(Extrusion);
  if (IsNonDefaultExtrusion(Extrusion)) return;
  // Ellipses are drawn from their points; so is everything under a matrix
  // that turns the device axes by other than a multiple of 90 degrees, where
  // four images of the circle no longer give its box.
  if (Entity.GetEntityKind() == CADKindEllipse) return;
  const auto& M = DrawParams.Matrix.M;
  const bool Straight = M[0][1] == 0 && M[1][0] == 0;
  const bool Quarter = M[0][0] == 0 && M[1][1] == 0;
  if (!Straight && !Quarter) return;
  const auto& Curve = Entity.CurvePoints();
  if (Curve.empty()) return;
  InitEmptyBox(Params.Box);
  const TCADPoint3D& C = Entity.Point();
  const Double R = Entity.Radius();
  const TCADPoint3D Around[4] = {{C.x, C.y + R, C.z}, {C.x, C.y - R, C.z}, {C.x + R, C.y, C.z}, {C.x - R, C.y, C.z}};
  for (TCADPoint3D P : Around) {
    PointFromOCS(P, Extrusion);
    ExtendBox3D(Params.Box, TransformPoint3D(P, DrawParams.Matrix));
  }
  Params.EndPoint = TransformPoint3D(Curve.back(), DrawParams.Matrix);
  Params.StartPoint = TransformPoint3D(Curve.front(), DrawParams.Matrix);
  TCADDrawParams Copy = DrawParams;
  UpdateDrawScales(Copy);
  if (Copy.ScaleX == 0) return;
  if (Copy.ScaleX < 0) std::swap(Params.StartPoint, Params.EndPoint);
  Params.Centre = TransformPoint3D(C, DrawParams.Matrix);
  Params.HalfAxisX = std::fabs(Params.Box.x2 - Params.Box.x1) / 2;
  Params.HalfAxisY = std::fabs(Params.Box.y2 - Params.Box.y1) / 2;
  Params.StartAngle = AngleAbout(Params.StartPoint, Params.Centre);
  Params.EndAngle = AngleAbout(Params.EndPoint, Params.Centre);
  Params.Valid = 1;
}

/*
 * Flattens boundary edges into lists of points that are then read by index. Setters and
 * AssignCurve change only an edge's defining values, so BuildPoints must run, or run again, before
 * the points reflect them; it clears the old list first. A line has no list and answers from its
 * two ends at once. The elliptic arc reuses the circular arc's BuildPoints and changes only the
 * angle conversion and the axes it calls. Polylines expand their bulges into arcs, and splines are
 * sampled from fit points or from control points and knots.
 */
#include "cad/model/boundary/Curves2D.h"

#include "cad/model/core/CADConsts.h"
#include "cad/model/entities/CurveSampling.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlMath.h"

#include <cmath>
#include <numbers>

namespace {

// An arc edge gets this many points, both ends included, so 46 steps; a bulge segment of a
// polyline takes this many steps after its start point.
constexpr Integer ArcPoints = 47;

bool IsFinite(const TCADPoint2D& P) { return std::isfinite(P.x) && std::isfinite(P.y); }

// The angle less the nearest whole multiple of 360 (halves to even).
Double ReduceAngle(Double A) {
  const Double Turns = A / 360;
  // Reduces to -180 .. 180: 270 is 0.75 turns, rounds to 1 and gives -90. Larger quotients skip
  // the conversion to a whole number, and NaN or infinity also falls through to fmod and comes out
  // as NaN, which BuildPoints later refuses.
  if (std::fabs(Turns) < 1e15) return A - static_cast<Double>(Round(Turns)) * 360;
  return std::fmod(A, 360);
}

// Angle of P about C in 0 .. 2 pi.
Double AngleAbout(const TCADPoint2D& P, const TCADPoint2D& C) {
  Double A = std::atan2(P.y - C.y, P.x - C.x);
  // atan2 gives -pi .. pi, so the lower half is lifted by one turn.
  if (A < 0) A += 2 * std::numbers::pi;
  return A;
}

const TCADPoint2D& PointOf(const std::vector<TCADPoint2D>& Points, Integer Index, const char* What) {
  CheckIndex(Index, static_cast<Int64>(Points.size()), What);
  return Points[static_cast<size_t>(Index)];
}

}  // namespace

// --- Tcd2DCurve ------------------------------------------------------------------

TCADPoint2D Tcd2DCurve::GetPointAt(Integer Index) const {
  // The base curve has no points, so the count of 0 refuses every index.
  CheckIndex(Index, 0, "Edge point");
  return {};
}

void Tcd2DCurve::AssignCurve(const Tcd2DCurve&) {}

// --- Tcd2DArc --------------------------------------------------------------------

void Tcd2DArc::SetCounterClockwise(bool Value) {
  // Only bit 0 changes; the elliptic arc keeps its true-angle flag in bit 1 of the same byte.
  FFlags = static_cast<Byte>(Value ? (FFlags | 1) : (FFlags & ~1));
}

// Read from the built points, so a default point comes back before BuildPoints and after
// FreePoints.
TCADPoint2D Tcd2DArc::GetLastPoint() const { return FPoints.empty() ? TCADPoint2D{} : FPoints.back(); }

TCADPoint2D Tcd2DArc::GetFirstPoint() const { return FPoints.empty() ? TCADPoint2D{} : FPoints.front(); }

TCADPoint2D Tcd2DArc::GetPointAt(Integer Index) const { return PointOf(FPoints, Index, "Arc edge point"); }

// A source of another class is ignored, but an elliptic arc passes the cast because it derives
// from this class. Built points are not copied.
void Tcd2DArc::AssignCurve(const Tcd2DCurve& Source) {
  const auto* S = dynamic_cast<const Tcd2DArc*>(&Source);
  if (!S) return;
  FCenter = S->FCenter;
  FFlags = S->FFlags;
  FEndAngle = S->FEndAngle;
  FRadius = S->FRadius;
  FStartAngle = S->FStartAngle;
}

// A circle has equal radii and no rotation, which lets BuildPoints use one formula for circles and
// ellipses.
void Tcd2DArc::GetAxes(Double& Major, Double& Minor, Double& Cos, Double& Sin) const {
  Major = FRadius;
  Minor = FRadius;
  Cos = 1;
  Sin = 0;
}

void Tcd2DArc::BuildPoints() {
  FPoints.clear();
  Double Start = static_cast<Single>(FStartAngle);
  Double End = static_cast<Single>(FEndAngle);
  // Clockwise angles are measured the other way, so both are negated and swapped to keep the sweep
  // increasing: 30 to 90 becomes -90 to -30.
  if (!CounterClockwise()) {
    const Double S = -End;
    End = -Start;
    Start = S;
  }
  Start = ReduceAngle(Start);
  End = ReduceAngle(End);
  Double RX = 0, RY = 0, C = 0, S = 0;
  GetAxes(RX, RY, C, S);
  Start = ToCurveAngle(Start);
  End = ToCurveAngle(End);
  // An end not past the start gets one more turn: 90 to 270 is reduced to 90 to -90 and becomes 90
  // to 270 again, and 0 to 360 is reduced to 0 to 0 and becomes the full circle. This must follow
  // ToCurveAngle, which can move either angle by a turn.
  if (End <= Start) End += 360;
  // A value that is not finite (a damaged file) gives no points rather than
  // 47 NaN points in a boundary.
  for (const Double V : {Start, End, RX, RY, C, S})
    if (!std::isfinite(V)) return;
  if (!IsFinite(FCenter)) return;
  FPoints.reserve(ArcPoints);
  for (Integer K = 0; K < ArcPoints; ++K) {
    // K = 0 falls on the start and K = 46 on the end.
    const Double T = DegToRad(Start + (End - Start) * K / (ArcPoints - 1));
    const Double X = RX * std::cos(T), Y = RY * std::sin(T);
    // Turns the point from the axes' own frame to the major axis direction, then moves it to the
    // centre.
    FPoints.push_back({X * C - Y * S + FCenter.x, X * S + Y * C + FCenter.y});
  }
}

// --- Tcd2DEllipse ----------------------------------------------------------------

void Tcd2DEllipse::SetTrueAngles(bool Value) {
  FFlags = static_cast<Byte>(Value ? (FFlags | 2) : (FFlags & ~2));
}

void Tcd2DEllipse::AssignCurve(const Tcd2DCurve& Source) {
  const auto* S = dynamic_cast<const Tcd2DEllipse*>(&Source);
  if (!S) return;
  Tcd2DArc::AssignCurve(Source);
  FMajorPoint = S->FMajorPoint;
}

// Converts a true angle to the ellipse parameter by tan(t) = tan(angle) / ratio. With ratio 0.5,
// 45 degrees gives atan(2), about 63.4.
Double Tcd2DEllipse::ToCurveAngle(Double Angle) const {
  const Double Rad = DegToRad(Angle);
  const Double Cos = std::cos(Rad);
  // Near 90 and 270 degrees the tangent grows without bound, while angle and parameter agree
  // there, so the angle is returned as it is.
  if (!TrueAngles() || !(std::fabs(Cos) > 1e-6)) return Angle;
  Double A = RadToDeg(std::atan(std::tan(Rad) / FRadius));
  // atan covers only the right half of the ellipse. With ratio 0.5, 135 degrees gives -63.4, and
  // adding 180 brings it to 116.6.
  if (Cos < 0) {
    A += 180;
    A -= std::floor(A / 360) * 360;
  }
  return A;
}

void Tcd2DEllipse::GetAxes(Double& Major, Double& Minor, Double& Cos, Double& Sin) const {
  Major = std::hypot(FMajorPoint.x, FMajorPoint.y);
  // FRadius is a ratio here, not a length.
  Minor = Major * FRadius;
  const Double A = std::atan2(FMajorPoint.y, FMajorPoint.x);
  Cos = std::cos(A);
  Sin = std::sin(A);
}

// --- Tcd2DLine -------------------------------------------------------------------

TCADPoint2D Tcd2DLine::GetPointAt(Integer Index) const {
  CheckIndex(Index, 2, "Line edge point");
  return Index == 0 ? FStartPoint : FEndPoint;
}

void Tcd2DLine::AssignCurve(const Tcd2DCurve& Source) {
  const auto* S = dynamic_cast<const Tcd2DLine*>(&Source);
  if (!S) return;
  FStartPoint = S->FStartPoint;
  FEndPoint = S->FEndPoint;
}

// --- Tcd2DPolyline ---------------------------------------------------------------

Integer Tcd2DPolyline::AddVertex(const TCADPoint2D& Point) {
  FVertices.push_back(Point);
  return static_cast<Integer>(FVertices.size()) - 1;
}

TCADPoint2D* Tcd2DPolyline::LastVertex() { return FVertices.empty() ? nullptr : &FVertices.back(); }

// Call it after AddVertex for the same vertex. With three vertices and no bulges yet, two zeros
// are stored first and the value lands in slot 2.
void Tcd2DPolyline::AddBulge(Single Value) {
  if (FBulges.empty()) FBulges.reserve(FVertices.size());
  while (FBulges.size() + 1 < FVertices.size()) FBulges.push_back(0);
  FBulges.push_back(Value);
}

Single Tcd2DPolyline::GetBulge(Integer Index) const {
  if (Index < 0 || static_cast<size_t>(Index) >= FBulges.size()) return 0;
  return FBulges[static_cast<size_t>(Index)];
}

void Tcd2DPolyline::SetClosed(bool Value) {
  FFlags = static_cast<Byte>(Value ? (FFlags | 1) : (FFlags & ~1));
}

// Taken from the vertices rather than the built points, so it works before BuildPoints.
TCADPoint2D Tcd2DPolyline::GetLastPoint() const {
  return FVertices.empty() ? TCADPoint2D{} : FVertices.back();
}

TCADPoint2D Tcd2DPolyline::GetFirstPoint() const {
  return FVertices.empty() ? TCADPoint2D{} : FVertices.front();
}

TCADPoint2D Tcd2DPolyline::GetPointAt(Integer Index) const {
  return PointOf(FPoints, Index, "Polyline edge point");
}

void Tcd2DPolyline::AssignCurve(const Tcd2DCurve& Source) {
  const auto* S = dynamic_cast<const Tcd2DPolyline*>(&Source);
  if (!S) return;
  FFlags = S->FFlags;
  FVertices = S->FVertices;
  FBulges = S->FBulges;
}

void Tcd2DPolyline::BuildPoints() {
  FPoints.clear();
  const size_t N = FVertices.size();
  for (size_t I = 0; I < N; ++I) {
    const TCADPoint2D& P = FVertices[I];
    // The last vertex is joined back to the first, whatever the closed flag says.
    const TCADPoint2D& Q = FVertices[I + 1 == N ? 0 : I + 1];
    const Double B = GetBulge(static_cast<Integer>(I));
    // The centre formula divides by the bulge: a tiny or non-finite one is
    // a straight segment.
    if (!std::isfinite(B) || std::fabs(B) < 1e-10) {
      FPoints.push_back(P);
      continue;
    }
    // M is the chord's middle, C the arc's centre and Mid the arc's own middle point. For P = (0,
    // 0), Q = (2, 0) and B = 0.5, F is 0.75, C is (1, 0.75), Mid is (1, -0.5) and R is 1.25.
    const TCADPoint2D M = {(P.x + Q.x) / 2, (P.y + Q.y) / 2};
    const Double F = (1 - B * B) / 2 / B;
    const TCADPoint2D C = {M.x + F * (P.y - M.y), M.y - F * (P.x - M.x)};
    const TCADPoint2D Mid = {M.x - B * (P.y - M.y), M.y + B * (P.x - M.x)};
    const Double R = std::hypot(Mid.x - C.x, Mid.y - C.y);
    if (!IsFinite(C) || !std::isfinite(R)) {
      FPoints.push_back(P);
      continue;
    }
    Double U = AngleAbout(P, C);
    Double V = AngleAbout(Q, C);
    // A positive bulge runs counter-clockwise and needs U below V; a negative one runs clockwise
    // and needs V below U. For P = (0, 0), Q = (2, 0) and B = 1, U goes from pi to -pi and the arc
    // passes through (1, -1).
    if (B > 0 && U > V) U -= 2 * std::numbers::pi;
    if (B < 0 && U < V) V -= 2 * std::numbers::pi;
    FPoints.push_back(P);
    for (Integer K = 1; K <= ArcPoints; ++K) {
      const Double A = U + K * (V - U) / ArcPoints;
      FPoints.push_back({C.x + R * std::cos(A), C.y + R * std::sin(A)});
    }
    // The last step reaches Q only up to rounding, so the exact vertex is added too. The next
    // segment adds it again as its P, so neighbouring points can repeat.
    FPoints.push_back(Q);
  }
}

// --- Tcd2DSpline -----------------------------------------------------------------

Integer Tcd2DSpline::AddControlPoint(const TCADPoint2D& Point) {
  FControlPoints.push_back(Point);
  return static_cast<Integer>(FControlPoints.size()) - 1;
}

TCADPoint2D* Tcd2DSpline::LastControlPoint() {
  return FControlPoints.empty() ? nullptr : &FControlPoints.back();
}

Integer Tcd2DSpline::AddFitPoint(const TCADPoint2D& Point) {
  FFitPoints.push_back(Point);
  return static_cast<Integer>(FFitPoints.size()) - 1;
}

TCADPoint2D* Tcd2DSpline::LastFitPoint() { return FFitPoints.empty() ? nullptr : &FFitPoints.back(); }

Single Tcd2DSpline::GetKnot(Integer Index) const {
  if (Index < 0 || static_cast<size_t>(Index) >= FKnots.size()) return 0;
  return FKnots[static_cast<size_t>(Index)];
}

void Tcd2DSpline::SetDegree(Integer Value) { FDegree = (Value >= 1 && Value <= MaxDegree) ? Value : 3; }

TCADPoint2D Tcd2DSpline::GetLastPoint() const { return FPoints.empty() ? TCADPoint2D{} : FPoints.back(); }

TCADPoint2D Tcd2DSpline::GetFirstPoint() const {
  return FPoints.empty() ? TCADPoint2D{} : FPoints.front();
}

TCADPoint2D Tcd2DSpline::GetPointAt(Integer Index) const {
  return PointOf(FPoints, Index, "Spline edge point");
}

void Tcd2DSpline::AssignCurve(const Tcd2DCurve& Source) {
  const auto* S = dynamic_cast<const Tcd2DSpline*>(&Source);
  if (!S) return;
  FControlPoints = S->FControlPoints;
  FFitPoints = S->FFitPoints;
  StartTangent = S->StartTangent;
  EndTangent = S->EndTangent;
  FKnots = S->FKnots;
  FDegree = S->FDegree;
  FWeights = S->FWeights;
}

// With equal counts of fit and control points, the control points win.
void Tcd2DSpline::BuildPoints() {
  FPoints.clear();
  if (FControlPoints.size() < FFitPoints.size()) {
    // A tangent without a usable length becomes the zero vector, meaning none given.
    auto Unit = [](const TCADPoint2D& V) {
      const Double L = std::hypot(V.x, V.y);
      if (!(L > 0) || !std::isfinite(L)) return TCADPoint3D{0, 0, 0};
      return TCADPoint3D{V.x / L, V.y / L, 0};
    };
    std::vector<TCADPoint3D> Fit, Curve;
    for (const TCADPoint2D& P : FFitPoints)
      if (IsFinite(P)) Fit.push_back({P.x, P.y, 0});
    cad_entities::InterpolateThroughPoints(Fit, Unit(StartTangent), Unit(EndTangent), 24, Curve);
    for (const TCADPoint3D& P : Curve)
      if (std::isfinite(P.x) && std::isfinite(P.y)) FPoints.push_back({P.x, P.y});
    return;
  }
  const size_t N = FControlPoints.size();
  if (N == 0) return;
  // Without knots the control points themselves serve as the polyline.
  if (FKnots.empty()) {
    FPoints = FControlPoints;
    return;
  }
  const Integer P = FDegree;
  // Each span takes 100 steps when the fourth and fifth control points coincide, otherwise 24.
  const Double StepFactor =
      (N >= 5 && FControlPoints[3].x == FControlPoints[4].x && FControlPoints[3].y == FControlPoints[4].y)
          ? 0.01
          : 1.0 / 24;
  // Evaluate reads knots up to B + P, so a short list is padded with its last value: 4 control
  // points of degree 3 need 8 knots.
  std::vector<Double> Knots(FKnots.begin(), FKnots.end());
  while (Knots.size() < N + static_cast<size_t>(P) + 1) Knots.push_back(FKnots.back());
  const bool Weighted = IsRational();

  // de Boor's algorithm in span B (Knots[B] <= T < Knots[B + 1]), on
  // homogeneous coordinates when weighted.
  auto Evaluate = [&](size_t B, Double T) {
    // SetDegree keeps P within MaxDegree, so these arrays are large enough.
    Double X[MaxDegree + 1], Y[MaxDegree + 1], W[MaxDegree + 1];
    for (Integer J = 0; J <= P; ++J) {
      const size_t I = B - static_cast<size_t>(P) + static_cast<size_t>(J);
      const Double Wi = Weighted ? FWeights[I] : 1.0;
      X[J] = FControlPoints[I].x * Wi;
      Y[J] = FControlPoints[I].y * Wi;
      W[J] = Wi;
    }
    for (Integer R = 1; R <= P; ++R) {
      // J runs downwards because each step still needs the previous round's value at J - 1.
      for (Integer J = P; J >= R; --J) {
        const size_t I = B - static_cast<size_t>(P) + static_cast<size_t>(J);
        const Double Den = Knots[I + static_cast<size_t>(P - R) + 1] - Knots[I];
        // Repeated knots make the interval empty; Alpha 0 avoids dividing by zero.
        const Double Alpha = Den == 0 ? 0 : (T - Knots[I]) / Den;
        X[J] = (1 - Alpha) * X[J - 1] + Alpha * X[J];
        Y[J] = (1 - Alpha) * Y[J - 1] + Alpha * Y[J];
        W[J] = (1 - Alpha) * W[J - 1] + Alpha * W[J];
      }
    }
    return TCADPoint2D{X[P] / W[P], Y[P] / W[P]};
  };

  // Each span takes 1 / StepFactor steps; the bound holds however the knots
  // round.
  const Int64 MaxSteps = Trunc(std::ceil(1 / StepFactor)) + 2;
  FPoints.push_back(FControlPoints.front());
  // Starting at P keeps the control point index in Evaluate from going below 0. With no more than
  // P control points the loop does not run, leaving a straight line between the first and last.
  for (size_t B = static_cast<size_t>(P); B < N; ++B) {
    const Double End = Knots[B + 1];
    const Double Step = std::fabs(End - Knots[B]) * StepFactor;
    // Each parameter from the span's start, not by adding up steps: added
    // steps fall short of the end and give one more point next to it.
    Double T = Knots[B];
    // Empty spans are skipped, and a span's end is left to the next span's start or to the final
    // control point.
    for (Int64 S = 1; T < End && S <= MaxSteps; ++S) {
      const TCADPoint2D Point = Evaluate(B, T);
      if (IsFinite(Point)) FPoints.push_back(Point);
      T = Knots[B] + static_cast<Double>(S) * Step;
    }
  }
  FPoints.push_back(FControlPoints.back());
}

// --- Tcd2DBoundaryList -----------------------------------------------------------

Tcd2DCurve* Tcd2DBoundaryList::Items(Integer Index) const {
  CheckIndex(Index, Count(), "Boundary edge");
  return FEdges[static_cast<size_t>(Index)].get();
}

// The list owns the edge. The returned pointer survives later additions, since growth moves only
// the owning pointers.
Tcd2DCurve* Tcd2DBoundaryList::Add(std::unique_ptr<Tcd2DCurve> Edge) {
  FEdges.push_back(std::move(Edge));
  return FEdges.back().get();
}

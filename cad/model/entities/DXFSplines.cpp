// Splines: B-spline evaluation of any degree (rational with weights) and the
// interpolation through fit points.
#include "cad/model/entities/DXFCurves.h"
#include "cad/model/entities/CurveSampling.h"

#include "cad/model/core/CADConsts.h"
#include "cad/model/database/DXFConverter.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/RtlMath.h"

#include <algorithm>
#include <cmath>

namespace {

bool IsFinite(const TCADPoint3D& P) { return std::isfinite(P.x) && std::isfinite(P.y) && std::isfinite(P.z); }

// The point of span B (K[B] <= T < K[B + 1]): the basis functions by the
// Cox-de Boor recursion, a term with a zero denominator being 0, summed over
// the control points (weighted when rational). FixedDegree 0: the degree is
// Degree (the common cubic gets a loop the compiler can unroll).
template <int FixedDegree>
TCADPoint3D EvaluateSpan(const std::vector<TCADPoint3D>& Points, const std::vector<Double>& Weights, bool Weighted,
                         const Double* K, size_t B, Double T, Integer Degree) {
  const Integer P = FixedDegree > 0 ? FixedDegree : Degree;
  Double Basis[TcdDXFSpline::MaxDegree + 1], Left[TcdDXFSpline::MaxDegree + 1], Right[TcdDXFSpline::MaxDegree + 1];
  Basis[0] = 1;
  for (Integer J = 1; J <= P; ++J) {
    Left[J] = T - K[B + 1 - static_cast<size_t>(J)];
    Right[J] = K[B + static_cast<size_t>(J)] - T;
    Double Saved = 0;
    for (Integer R = 0; R < J; ++R) {
      const Double Den = Right[R + 1] + Left[J - R];
      const Double Temp = Den == 0 ? 0 : Basis[R] / Den;
      Basis[R] = Saved + Right[R + 1] * Temp;
      Saved = Left[J - R] * Temp;
    }
    Basis[J] = Saved;
  }
  Double X = 0, Y = 0, Z = 0, W = 0;
  const size_t First = B - static_cast<size_t>(P);
  for (Integer J = 0; J <= P; ++J) {
    const size_t I = First + static_cast<size_t>(J);
    const Double Nw = Weighted ? Basis[J] * Weights[I] : Basis[J];
    const TCADPoint3D& C = Points[I];
    X += Nw * C.x;
    Y += Nw * C.y;
    Z += Nw * C.z;
    W += Nw;
  }
  if (!Weighted) return {X, Y, Z};
  return {X / W, Y / W, Z / W};
}

// Whether the points lie on one line, within rounding: off the line through
// the first and the one farthest from it by a billionth of their distance
// at most (and a trillionth of the coordinates, as far off the origin as
// they lie).
bool OnOneLine(const std::vector<TCADPoint3D>& Points) {
  if (Points.empty()) return true;
  const TCADPoint3D& A = Points.front();
  TCADPoint3D B = A;
  Double Length = 0, Far = 0;
  for (const TCADPoint3D& P : Points) {
    if (!IsFinite(P)) return false;
    Far = std::max({Far, std::fabs(P.x), std::fabs(P.y), std::fabs(P.z)});
    if (Distance3D(A, P) > Length) {
      Length = Distance3D(A, P);
      B = P;
    }
  }
  if (!(Length > 0) || !std::isfinite(Length)) return Length == 0;
  const Double DX = (B.x - A.x) / Length, DY = (B.y - A.y) / Length, DZ = (B.z - A.z) / Length;
  const Double Slack = 1e-9 * Length + 1e-12 * Far;
  for (const TCADPoint3D& P : Points) {
    const Double X = P.x - A.x, Y = P.y - A.y, Z = P.z - A.z;
    // The length of (P - A) x D: P's distance from the line.
    if (std::hypot(Y * DZ - Z * DY, Z * DX - X * DZ, X * DY - Y * DX) > Slack) return false;
  }
  return true;
}

// Whether B lies on the way from A to C, within rounding: between them, off
// their line by a billionth of their distance at most (and a trillionth of
// their coordinates, as far off the origin as they lie).
bool OnTheWay(const TCADPoint3D& A, const TCADPoint3D& B, const TCADPoint3D& C) {
  const Double ABx = B.x - A.x, ABy = B.y - A.y, ABz = B.z - A.z;
  const Double BCx = C.x - B.x, BCy = C.y - B.y, BCz = C.z - B.z;
  if (!(ABx * BCx + ABy * BCy + ABz * BCz >= 0)) return false;
  const Double ACx = C.x - A.x, ACy = C.y - A.y, ACz = C.z - A.z;
  const Double Length = std::sqrt(ACx * ACx + ACy * ACy + ACz * ACz);
  // |AB x AC| is B's distance from the line times Length.
  const Double Cx = ABy * ACz - ABz * ACy, Cy = ABz * ACx - ABx * ACz, Cz = ABx * ACy - ABy * ACx;
  const Double Far = std::max({std::fabs(A.x), std::fabs(A.y), std::fabs(A.z), std::fabs(C.x), std::fabs(C.y),
                               std::fabs(C.z)});
  return std::sqrt(Cx * Cx + Cy * Cy + Cz * Cz) <= (1e-9 * Length + 1e-12 * Far) * Length;
}

// Takes out of a chain the points where it goes straight on (one after the
// other along one line, within rounding). A point where the chain turns, or
// turns back on its line, stays.
void MergeStraightRuns(std::vector<TCADPoint3D>& Points) {
  if (Points.size() < 3) return;
  size_t Kept = 1;
  for (size_t I = 1; I + 1 < Points.size(); ++I)
    if (!OnTheWay(Points[Kept - 1], Points[I], Points[I + 1])) Points[Kept++] = Points[I];
  Points[Kept++] = Points.back();
  Points.resize(Kept);
}

}  // namespace

bool TcdDXFSpline::IsRational() const {
  if (Weights.empty() || Weights.size() != ControlPoints.size()) return false;
  for (Double W : Weights)
    if (!(W > 0) || !std::isfinite(W)) return false;  // a damaged file: drawn unweighted
  return true;
}

TCADPoint3D TcdDXFSpline::ControlPointAt(Integer Index) const {
  if (Index < 0 || Index >= ControlCount())
    throw EListError("List index out of bounds (" + IntToStr(Index) + "), " + IntToStr(ControlCount()) +
                     " control points");
  return ControlPoints[static_cast<size_t>(Index)];
}

void TcdDXFSpline::AssignEntity(const TcdDXFEntity& Source) {
  TcdDXFLWPolyline::AssignEntity(Source);
  const auto* S = dynamic_cast<const TcdDXFSpline*>(&Source);
  if (!S) return;
  StartTangent = S->StartTangent;
  EndTangent = S->EndTangent;
  ControlPoints = S->ControlPoints;
  FitPoints = S->FitPoints;
  Knots = S->Knots;
  Weights = S->Weights;
  FDegree = S->FDegree;
  FStraightChain = S->FStraightChain;
}

const std::vector<TCADPoint3D>& TcdDXFSpline::DashedChainPoints() const {
  return FStraightChain.empty() ? CurvePoints() : FStraightChain;
}

void TcdDXFSpline::FinishLoading(TcdDXFConverter* Converter) {
  if (Converter) FConverter = Converter;
  FCurvePoints.clear();
  FStraightChain.clear();
  FExtrusion = {0, 0, 1};
  const Integer Parts = FConverter && FConverter->NumberOfSplineParts() > 0 ? FConverter->NumberOfSplineParts()
                                                                             : CADSplineSegments;
  BuildSplineCurve(Parts);
  TcdDXFLWPolyline::FinishLoading(Converter);
}

void TcdDXFSpline::BuildSplineCurve(Integer Parts) {
  if (ControlCount() < FitCount())
    InterpolateFitPoints(Parts);
  else
    EvaluateControlPoints(Parts);
}

void TcdDXFSpline::RebuildCurvePoints() {
  DropDerivedLists();
  if (FitCount() > ControlCount() && FCurvePoints.empty())
    for (const TCADPoint3D& P : FitPoints) FCurvePoints.push_back({P.x, P.y, 0});
}

void TcdDXFSpline::ApplyLineTypePattern() {
  if (ResolveLines().IsSolidPattern()) {
    FOwnPattern.clear();
    FPatternIsCurve = true;
    FPiecesWhenDrawn = false;
    return;
  }
  // A thin one cuts its pieces when drawn, as a circle does: the map's
  // recording and a device that cannot show the pattern draw the curve, and
  // pieces cut here (2,100 for a spline 1,000 units wide on a 0.75-unit
  // pattern) were made only to be dropped. A thick one raises its pieces
  // here.
  if (!HasThickness()) {
    FOwnPattern.clear();
    FPatternIsCurve = false;
    FPiecesWhenDrawn = true;
    return;
  }
  DashCurvePoints(Closed());
}

void TcdDXFSpline::RemakeCurve(bool Pieces) const {
  if (Pieces) CutDrawnPieces();
}

void TcdDXFSpline::EvaluateControlPoints(Integer Parts) {
  const size_t N = ControlPoints.size();
  if (N == 0) return;
  if (Knots.empty()) {
    FCurvePoints = ControlPoints;
    return;
  }
  const Integer P = FDegree;
  Double F = 1.0 / Parts;
  if (FitPoints.size() < 2 && N > 4 && ControlPoints[3].x == ControlPoints[4].x &&
      ControlPoints[3].y == ControlPoints[4].y)
    F = 0.01;
  std::vector<Double> K(Knots.begin(), Knots.end());
  while (K.size() < N + static_cast<size_t>(P) + 1) K.push_back(Knots.back());
  const bool Weighted = IsRational();

  auto Evaluate = [&](size_t B, Double T) {
    return P == 3 ? EvaluateSpan<3>(ControlPoints, Weights, Weighted, K.data(), B, T, P)
                  : EvaluateSpan<0>(ControlPoints, Weights, Weighted, K.data(), B, T, P);
  };

  const Int64 MaxSteps = Trunc(std::ceil(1 / F)) + 2;
  FCurvePoints.reserve(N > static_cast<size_t>(P) ? (N - static_cast<size_t>(P)) * static_cast<size_t>(Parts) + 2
                                                  : 2);
  // Where the points of each span that has any start.
  std::vector<size_t> Spans;
  // The curve runs over the knots from K[P] to K[N] only. Clamped there
  // (the degree's knots repeated at an end, as most writers give them), it
  // ends at its end control point, taken as it stands; an open one ends
  // inside its control polygon, where its last span ends.
  const auto ClampedAt = [&](size_t From) {
    for (size_t J = From; J < From + static_cast<size_t>(P); ++J)
      if (K[J] != K[J + 1]) return false;
    return true;
  };
  const bool ClampedStart = ClampedAt(0), ClampedEnd = ClampedAt(N);
  size_t LastSpan = N;
  if (ClampedStart) FCurvePoints.push_back(ControlPoints.front());
  for (size_t B = static_cast<size_t>(P); B < N; ++B) {
    const Double End = K[B + 1];
    const Double Step = std::fabs(End - K[B]) * F;
    const size_t Before = FCurvePoints.size();
    // Each parameter from the span's start: added steps fall short of the
    // end and would give one more point next to it.
    Double T = K[B];
    for (Int64 S = 1; T < End && S <= MaxSteps; ++S) {
      const TCADPoint3D Point = Evaluate(B, T);
      if (IsFinite(Point)) FCurvePoints.push_back(Point);
      T = K[B] + static_cast<Double>(S) * Step;
    }
    if (FCurvePoints.size() > Before) {
      Spans.push_back(Before);
      LastSpan = B;
    }
  }
  if (ClampedEnd || LastSpan == N) {
    // No span of any length (too few control points, damaged knots): from
    // the first control point to the last, as ever.
    if (LastSpan == N && !ClampedStart) FCurvePoints.insert(FCurvePoints.begin(), ControlPoints.front());
    FCurvePoints.push_back(ControlPoints.back());
  } else if (const TCADPoint3D End = Evaluate(LastSpan, K[LastSpan + 1]); IsFinite(End)) {
    FCurvePoints.push_back(End);
  }
  if (P == 1 || OnOneLine(ControlPoints)) MakeStraightChain(Spans);
}

void TcdDXFSpline::MakeStraightChain(const std::vector<size_t>& Spans) {
  // Each span from its first point (the first from the curve's start) to
  // the next one's (the last to the curve's end), without the points where
  // it goes straight on.
  std::vector<TCADPoint3D> Span;
  for (size_t S = 0; S < Spans.size(); ++S) {
    const size_t From = S == 0 ? 0 : Spans[S], To = S + 1 < Spans.size() ? Spans[S + 1] : FCurvePoints.size() - 1;
    Span.assign(FCurvePoints.begin() + static_cast<std::ptrdiff_t>(From),
                FCurvePoints.begin() + static_cast<std::ptrdiff_t>(To) + 1);
    MergeStraightRuns(Span);
    FStraightChain.insert(FStraightChain.end(), Span.begin() + (FStraightChain.empty() ? 0 : 1), Span.end());
  }
  if (FStraightChain.size() >= FCurvePoints.size()) std::vector<TCADPoint3D>().swap(FStraightChain);
}

void TcdDXFSpline::InterpolateFitPoints(Integer Parts) {
  // A closed spline runs on smoothly from its last fit point to its first:
  // end tangents have no place there.
  FFitLength = Closed() ? cad_entities::InterpolateClosedThroughPoints(FitPoints, Parts, FCurvePoints)
                        : cad_entities::InterpolateThroughPoints(FitPoints, StartTangent, EndTangent, Parts,
                                                                 FCurvePoints);
}

Double cad_entities::InterpolateClosedThroughPoints(std::vector<TCADPoint3D>& Points, Integer Parts,
                                                    std::vector<TCADPoint3D>& Curve) {
  for (size_t I = 1; I < Points.size();) {
    if (Distance3D(Points[I - 1], Points[I]) == 0)
      Points.erase(Points.begin() + static_cast<std::ptrdiff_t>(I));
    else
      ++I;
  }
  while (Points.size() > 1 && Distance3D(Points.back(), Points.front()) == 0) Points.pop_back();
  const size_t N = Points.size();
  if (N < 3) return InterpolateThroughPoints(Points, {}, {}, Parts, Curve);
  // Parameter steps by chord length round the closed polygon.
  std::vector<Double> H(N);
  Double L = 0;
  for (size_t I = 0; I < N; ++I) {
    H[I] = Distance3D(Points[I], Points[(I + 1) % N]);
    L += H[I];
  }
  if (!(L > 0) || !std::isfinite(L)) return InterpolateThroughPoints(Points, {}, {}, Parts, Curve);
  for (Double& Step : H) Step /= L;
  // The derivatives D (by the parameter) at every point: with the step
  // before (Hp) and after (Hn) point i,
  //   Mu D[i-1] + 2 D[i] + Lambda D[i+1] = 3 (Mu (P[i] - P[i-1]) / Hp + Lambda (P[i+1] - P[i]) / Hn),
  // Lambda = Hp / (Hp + Hn), Mu = Hn / (Hp + Hn), indices round the loop: a
  // cyclic tridiagonal system, solved as a plain one plus a correction for
  // its two corner terms.
  std::vector<Double> Lower(N), Upper(N);
  for (size_t I = 0; I < N; ++I) {
    const Double Hp = H[(I + N - 1) % N], Hn = H[I];
    Lower[I] = Hn / (Hp + Hn);
    Upper[I] = Hp / (Hp + Hn);
  }
  const Double Gamma = -2;
  const Double Alpha = Upper[N - 1];  // the corner term of row N-1 (D[0])
  const Double Beta = Lower[0];        // the corner term of row 0 (D[N-1])
  std::vector<Double> Diagonal(N, 2.0);
  Diagonal[0] = 2 - Gamma;
  Diagonal[N - 1] = 2 - Alpha * Beta / Gamma;
  // Thomas algorithm for the plain system with the changed diagonal.
  std::vector<Double> Scratch(N);
  auto SolvePlain = [&](std::vector<Double>& R) {
    Double Pivot = Diagonal[0];
    R[0] /= Pivot;
    for (size_t I = 1; I < N; ++I) {
      Scratch[I] = Upper[I - 1] / Pivot;
      Pivot = Diagonal[I] - Lower[I] * Scratch[I];
      R[I] = (R[I] - Lower[I] * R[I - 1]) / Pivot;
    }
    for (size_t I = N - 1; I-- > 0;) R[I] -= Scratch[I + 1] * R[I + 1];
  };
  std::vector<Double> Z(N, 0.0);
  Z[0] = Gamma;
  Z[N - 1] = Alpha;
  SolvePlain(Z);
  const size_t K = static_cast<size_t>(Parts);
  Curve.assign(N * K, TCADPoint3D{});
  std::vector<Double> D(N), Pc(N);
  for (Integer Axis = 0; Axis < 3; ++Axis) {
    auto Coord = [Axis](const TCADPoint3D& P) { return Axis == 0 ? P.x : Axis == 1 ? P.y : P.z; };
    for (size_t I = 0; I < N; ++I) Pc[I] = Coord(Points[I]);
    for (size_t I = 0; I < N; ++I) {
      const size_t Prev = (I + N - 1) % N, Next = (I + 1) % N;
      D[I] = 3 * (Lower[I] * (Pc[I] - Pc[Prev]) / H[Prev] + Upper[I] * (Pc[Next] - Pc[I]) / H[I]);
    }
    SolvePlain(D);
    const Double Factor = (D[0] + Beta * D[N - 1] / Gamma) / (1 + Z[0] + Beta * Z[N - 1] / Gamma);
    for (size_t I = 0; I < N; ++I) D[I] -= Factor * Z[I];
    for (size_t E = 0; E < N; ++E) {
      const size_t Next = (E + 1) % N;
      for (size_t I = 0; I < K; ++I) {
        const Double S = static_cast<Double>(I) / static_cast<Double>(K);
        const Double Wt = 1 - S;
        const Double V = H[E] * D[E] * S * Wt * Wt + Wt * Wt * (2 * S + 1) * Pc[E] + S * S * (3 - 2 * S) * Pc[Next] -
                         Wt * S * S * H[E] * D[Next];
        TCADPoint3D& Out = Curve[E * K + I];
        (Axis == 0 ? Out.x : Axis == 1 ? Out.y : Out.z) = V;
      }
    }
  }
  return L;
}

Double cad_entities::InterpolateThroughPoints(std::vector<TCADPoint3D>& Points, const TCADPoint3D& StartTangent,
                                              const TCADPoint3D& EndTangent, Integer Parts,
                                              std::vector<TCADPoint3D>& Curve) {
  Curve.clear();
  // Repeated points carry no length and are dropped.
  Double L = 0;
  for (size_t I = 1; I < Points.size();) {
    const Double Dist = Distance3D(Points[I - 1], Points[I]);
    if (Dist == 0) {
      Points.erase(Points.begin() + static_cast<std::ptrdiff_t>(I));
    } else {
      L += Dist;
      ++I;
    }
  }
  const size_t M = Points.size();
  if (M == 0) return L;
  if (M == 1 || !(L > 0) || !std::isfinite(L)) {
    // One point (all were equal), or lengths that cannot be divided by.
    Curve = Points;
    return L;
  }
  std::vector<Double> T(M), H(M - 1);
  T[0] = 0;
  for (size_t I = 1; I + 1 < M; ++I) T[I] = T[I - 1] + Distance3D(Points[I - 1], Points[I]) / L;
  T[M - 1] = 1;
  for (size_t I = 0; I + 1 < M; ++I) H[I] = T[I + 1] - T[I];
  const size_t K = static_cast<size_t>(Parts);
  Curve.assign((M - 1) * K, TCADPoint3D{});
  std::vector<Double> Dv(M), B(M + 1), Cc(M + 1), Pc(M);
  for (Integer Axis = 0; Axis < 3; ++Axis) {
    auto Coord = [Axis](const TCADPoint3D& P) { return Axis == 0 ? P.x : Axis == 1 ? P.y : P.z; };
    for (size_t I = 0; I < M; ++I) Pc[I] = Coord(Points[I]);
    std::fill(Dv.begin(), Dv.end(), 0.0);
    std::fill(B.begin(), B.end(), 0.0);
    std::fill(Cc.begin(), Cc.end(), 0.0);
    Dv[0] = Coord(StartTangent) * L;
    Dv[M - 1] = Coord(EndTangent) * L;
    B[1] = 0;
    Cc[1] = Dv[0];
    for (size_t D = 1; D + 1 < M; ++D) {
      const size_t E = D + 1, G = D - 1;
      const Double Lambda = H[G] / (T[E] - T[G]);
      const Double Mu = H[D] / (T[E] - T[G]);
      const Double Den = -2 - Mu * B[D];
      B[E] = Lambda / Den;
      Cc[E] = (Mu * Cc[D] - 3 * (Lambda * (Pc[E] - Pc[D]) / H[D] + Mu * (Pc[D] - Pc[G]) / H[G])) / Den;
    }
    for (size_t D = M - 2; D >= 1; --D) Dv[D] = B[D + 1] * Dv[D + 1] + Cc[D + 1];
    for (size_t E = 0; E + 1 < M; ++E) {
      const Double Seg = Distance3D(Points[E], Points[E + 1]) / L;
      for (size_t I = 0; I < K; ++I) {
        const Double S = (Seg * static_cast<Double>(I) / static_cast<Double>(K)) / H[E];
        const Double Wt = 1 - S;
        const Double V = H[E] * Dv[E] * S * Wt * Wt + Wt * Wt * (2 * S + 1) * Pc[E] +
                         S * S * (3 - 2 * S) * Pc[E + 1] - Wt * S * S * H[E] * Dv[E + 1];
        TCADPoint3D& Out = Curve[E * K + I];
        (Axis == 0 ? Out.x : Axis == 1 ? Out.y : Out.z) = V;
      }
    }
    TCADPoint3D& Last = Curve.back();
    (Axis == 0 ? Last.x : Axis == 1 ? Last.y : Last.z) = Pc[M - 1];
  }
  return L;
}

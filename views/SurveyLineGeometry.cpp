/*
 * Two independent groups of plane geometry on points held as complex numbers, Re for x and Im for
 * y. ProjectPointsOnPolyline sends the selected points one by one through the segments of a line
 * and writes distance, foot and length along the line back into each record. BuildSelectionPolygon
 * turns a line into a closed band around it, an outline that PointInPolygon can test points
 * against. Nothing is kept between calls.
 */
#include "views/SurveyLineGeometry.h"

#include "survey/Supermath2d.h"

#include <algorithm>
#include <cmath>

namespace {

// Strictly between the two bounds, in either order.
bool StrictlyBetween(Double V, Double A, Double B) {
  return (A < V && V < B) || (B < V && V < A);
}

}  // namespace

// Solves two equations for the foot: the perpendicular through P (Dx x + Dy y = C1) and the line
// AB (Dy x - Dx y = C2). Det is minus the squared length of AB, so A and B must differ.
TComplex PerpendicularFoot(TComplex P, TComplex A, TComplex B) {
  const Double Dx = B.Re - A.Re;
  const Double Dy = B.Im - A.Im;
  const Double C1 = Dx * P.Re + Dy * P.Im;
  const Double C2 = A.Re * Dy - Dx * A.Im;
  const Double Det = -Dx * Dx - Dy * Dy;
  return {(-Dx * C1 - Dy * C2) / Det, (Dx * C2 - Dy * C1) / Det};
}

// The cross product of AP and AB divided by the length of AB, measured to the unbounded line: P
// (3, 4) against (0, 0)-(10, 0) gives 40 / 10 = 4.
Double PointLineDistance(TComplex P, TComplex A, TComplex B) {
  return std::fabs((P.Re - A.Re) * (B.Im - A.Im) - (P.Im - A.Im) * (B.Re - A.Re)) /
         ComplexAbs(ComplexSub(B, A));
}

// Foot is set even when the result is OffSegmentDistance, so callers must judge by the returned
// distance. Sign is -1 only for a foot on the extension before the first vertex.
Double ProjectOnSegment(TComplex A, TComplex B, TComplex P, Integer& Sign, Integer SegmentIndex,
                        bool EndSegment, bool SingleSegment, TComplex& Foot) {
  Sign = 1;
  const Double Length = ComplexAbs(ComplexSub(B, A));
  // Without a direction there is neither an extension nor a foot; the point
  // then falls to the nearest vertex instead of getting NaN coordinates.
  if (Length == 0.0 || !std::isfinite(Length)) {
    Foot = A;
    return OffSegmentDistance;
  }
  const TComplex Unit = ComplexScale(ComplexSub(B, A), 1.0 / Length);
  TComplex A1 = A;
  TComplex B1 = B;
  // Only the outer ends of the line are lengthened, so points beyond them still get a foot; a line
  // of one segment is lengthened at both ends.
  if (EndSegment && SegmentIndex == 0) {
    A1 = ComplexSub(A, ComplexScale(Unit, SegmentExtension));
    if (SingleSegment) B1 = ComplexAdd(B, ComplexScale(Unit, SegmentExtension));
  } else if (EndSegment) {
    B1 = ComplexAdd(B, ComplexScale(Unit, SegmentExtension));
  }
  Foot = PerpendicularFoot(P, A1, B1);
  const bool First = SegmentIndex == 0;
  // On an axis-parallel first segment one coordinate of A and A1 is equal and nothing lies
  // strictly between, so that axis counts as passed. For later segments A1 is A, which keeps Sign
  // at 1.
  const bool BeforeX = StrictlyBetween(Foot.Re, A.Re, A1.Re) || (A.Re == A1.Re && First);
  const bool BeforeY = StrictlyBetween(Foot.Im, A.Im, A1.Im) || (A.Im == A1.Im && First);
  if (BeforeX && BeforeY) Sign = -1;
  // The box around an axis-parallel segment has no thickness; without the tolerance, rounding in
  // the foot would throw it out.
  const Double Tol = 1e-7;
  const bool Inside = Foot.Re >= std::min(A1.Re, B1.Re) - Tol && Foot.Re <= std::max(A1.Re, B1.Re) + Tol &&
                      Foot.Im >= std::min(A1.Im, B1.Im) - Tol && Foot.Im <= std::max(A1.Im, B1.Im) + Tol;
  if (Inside) return PointLineDistance(P, A1, B1);
  Sign = 1;
  return OffSegmentDistance;
}

void ProjectPointOnPolyline(fdata& Point, Integer Index, const arofcomplexM& Vertices, Integer Line) {
  Point.Position = 0.0;
  Point.Distance = NotProjectedDistance;
  const TComplex P{Point.X, Point.Y};
  const size_t Count = Vertices.size();
  const bool SingleSegment = Count == 2;
  Double Along = 0.0;
  for (size_t K = 0; K + 1 < Count; ++K) {
    Integer Sign = 1;
    TComplex Foot;
    const bool EndSegment = K == 0 || K + 2 == Count;
    const Double D = ProjectOnSegment(Vertices[K], Vertices[K + 1], P, Sign, static_cast<Integer>(K),
                                      EndSegment, SingleSegment, Foot);
    // Strictly less: of segments at equal distance, the earlier one keeps the point.
    if (D < Point.Distance) {
      Point.Distance = D;
      Point.FootX = Foot.Re;
      Point.FootY = Foot.Im;
      Point.LineIndex = Line;
      Point.PointIndex = Index;
      // Length of the earlier segments plus the way from this segment's start. On (0, 0), (10, 0),
      // (10, 10) the point (12, 4) has its foot at (10, 4) and gets 10 + 4 = 14. A foot before the
      // first vertex gives a negative position.
      Point.Position = ComplexAbs(ComplexSub(Foot, Vertices[K])) * Sign + Along;
    }
    Along += ComplexAbs(ComplexSub(Vertices[K + 1], Vertices[K]));
  }
  // Only feet outside their segments (beside an inner bend): the nearest
  // vertex stands in, at its length along the line.
  if (Point.Distance > 1e98) {
    Along = 0.0;
    for (size_t K = 0; K < Count; ++K) {
      if (K > 0) Along += ComplexAbs(ComplexSub(Vertices[K], Vertices[K - 1]));
      const Double D = ComplexAbs(ComplexSub(P, Vertices[K]));
      if (D < Point.Distance) {
        Point.Distance = D;
        Point.FootX = Vertices[K].Re;
        Point.FootY = Vertices[K].Im;
        Point.LineIndex = Line;
        Point.PointIndex = Index;
        Point.Position = Along;
      }
    }
  }
}

void ProjectPointsOnPolyline(adata& Points, const arofcomplexM& Vertices, Integer Line) {
  // Cleared for unselected points too, whose other fields keep old values: FootX is what tells
  // whether a point was projected in this run.
  for (fdata& P : Points) P.FootX = NoDataValue;
  for (size_t I = 0; I < Points.size(); ++I)
    if (Points[I].Selected) ProjectPointOnPolyline(Points[I], static_cast<Integer>(I), Vertices, Line);
}

// Moves the chosen end at right angles to AB: for (0, 0)-(10, 0) and Distance 2 the start becomes
// (0, -2). A negative Distance goes to the other side.
TComplex OffsetSegmentEnd(TComplex A, TComplex B, bool AtStart, Double Distance) {
  const TComplex Base = AtStart ? A : B;
  const Double Length = ComplexAbs(ComplexSub(B, A));
  if (Length == 0.0) return Base;
  const Double Ux = (B.Re - A.Re) / Length;
  const Double Uy = (B.Im - A.Im) / Length;
  return {Base.Re + Distance * Uy, Base.Im - Distance * Ux};
}

// Crossing of the unbounded lines P1P2 and P3P4 by determinants. Offsets (0, -2)-(10, -2) and (12,
// 0)-(12, 10) meet at the corner (12, -2).
TComplex IntersectOffsetSegments(TComplex P1, TComplex P2, TComplex P3, TComplex P4) {
  const Double B = P1.Re * P2.Im - P1.Im * P2.Re;
  const Double D = P3.Re * P4.Im - P3.Im * P4.Re;
  const TComplex Mid{(P2.Re + P3.Re) / 2, (P2.Im + P3.Im) / 2};
  if (std::fabs(B - D) < 1e-5) return Mid;
  const TComplex D1 = ComplexSub(P1, P2);
  const TComplex D2 = ComplexSub(P3, P4);
  const Double Det = D1.Re * D2.Im - D1.Im * D2.Re;
  // Parallel offset segments (a line that doubles back) have no crossing:
  // the joint between their ends keeps the polygon finite.
  if (Det == 0.0) return Mid;
  return {(B * D2.Re - D1.Re * D) / Det, (B * D2.Im - D1.Im * D) / Det};
}

arofcomplexM BuildSelectionPolygon(const arofcomplexM& Polyline, Double HalfWidth) {
  if (Polyline.size() < 2) return {};
  // Equal ends give an outline of two equal points, which holds no point in PointInPolygon.
  if (Polyline.front() == Polyline.back()) return {Polyline.front(), Polyline.front()};
  arofcomplexM W = Polyline;
  const size_t N = W.size() - 1;
  // The ends reach a little past the outer stations, so that a station right
  // at an end still falls inside.
  W[0] = ComplexSub(Polyline[0], ComplexScale(ComplexSub(Polyline[1], Polyline[0]), 0.001));
  W[N] = ComplexSub(Polyline[N], ComplexScale(ComplexSub(Polyline[N - 1], Polyline[N]), 0.001));
  // Repeated vertices would make segments without a direction, whose ends OffsetSegmentEnd leaves
  // unshifted. Going backwards keeps the remaining indexes valid while erasing.
  for (size_t I = W.size() - 1; I >= 1; --I)
    if (W[I] == W[I - 1]) W.erase(W.begin() + static_cast<std::ptrdiff_t>(I));
  const size_t C = W.size();  // at least 2: the ends differ
  // One side of the band, with as many points as W: the outer ends are shifted squarely, the inner
  // vertices are where neighbouring shifted segments meet.
  auto Side = [&W, C](Double M) {
    arofcomplexM Ends;  // segment s: start 2s, end 2s + 1
    Ends.reserve(2 * (C - 1));
    for (size_t S = 0; S + 1 < C; ++S) {
      Ends.push_back(OffsetSegmentEnd(W[S], W[S + 1], true, M));
      Ends.push_back(OffsetSegmentEnd(W[S], W[S + 1], false, M));
    }
    arofcomplexM Out;
    Out.reserve(C);
    Out.push_back(Ends.front());
    for (size_t J = 1; J + 1 < C; ++J)
      Out.push_back(IntersectOffsetSegments(Ends[2 * (J - 1)], Ends[2 * (J - 1) + 1], Ends[2 * J],
                                            Ends[2 * J + 1]));
    Out.push_back(Ends.back());
    return Out;
  };
  const arofcomplexM A = Side(HalfWidth);
  const arofcomplexM B = Side(-HalfWidth);
  arofcomplexM Polygon(A);
  // The second side runs backwards so that the outline goes round the band; the first point is
  // repeated to close it. Three vertices give 3 + 3 + 1 = 7 points.
  Polygon.insert(Polygon.end(), B.rbegin(), B.rend());
  Polygon.push_back(A.front());
  return Polygon;
}

// Height thousandths of the diagonal of the axis ranges: ranges of 300 and 400 with Height 5 give
// 500 * 5 / 1000 = 2.5.
Double SelectionHalfWidth(Double LeftMin, Double LeftMax, Double BottomMin, Double BottomMax,
                          Double Height) {
  const Double Dy = LeftMin - LeftMax;
  const Double Dx = BottomMin - BottomMax;
  return std::sqrt(Dy * Dy + Dx * Dx) * Height / 1000.0;
}

// Counts the edges crossed by a ray towards larger Re; an odd count is inside.
bool PointInPolygon(TComplex Q, const arofcomplexM& Polygon) {
  bool Inside = false;
  const size_t N = Polygon.size();
  for (size_t I = 0; I < N; ++I) {
    const TComplex Cur = Polygon[I];
    const TComplex Prev = Polygon[I == 0 ? N - 1 : I - 1];
    // Each edge includes its lower end and not its upper one, so a ray through a vertex is not
    // counted twice. Level edges fail both tests, which also keeps the division below from a zero
    // divisor.
    if ((Cur.Im <= Q.Im && Q.Im < Prev.Im) || (Prev.Im <= Q.Im && Q.Im < Cur.Im)) {
      const Double X = Cur.Re + (Q.Im - Cur.Im) * (Prev.Re - Cur.Re) / (Prev.Im - Cur.Im);
      if (X > Q.Re) Inside = !Inside;
    }
  }
  return Inside;
}

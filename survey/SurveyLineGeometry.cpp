/*
 * Projects stations onto a polyline, builds and tests a polygon around one, and converts
 * geographic stations to UTM. TPolylineProjector readies each segment once, keeps the nearest
 * accepted foot for a station and falls back to the nearest vertex when no segment accepts one.
 * The selection polygon offsets the line to both sides and joins neighbouring offset segments at
 * their crossings. The conversion checks the whole set before it changes a point, then records the
 * zone it used in the shared UtmZone.
 */
#include "survey/SurveyLineGeometry.h"

#include "survey/Supermath2d.h"
#include "survey/Utm.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Strictly between the two bounds, in either order.
bool StrictlyBetween(Double V, Double A, Double B) {
  // Equal bounds give false, which is why the sign test in ProjectOnPreparedSegment handles
  // axis-parallel segments separately.
  return (A < V && V < B) || (B < V && V < A);
}

}  // namespace

TComplex PerpendicularFoot(TComplex P, TComplex A, TComplex B) {
  const Double Dx = B.Re - A.Re;
  const Double Dy = B.Im - A.Im;
  // The foot solves two linear equations: same dot product with AB as P (C1), and lying on the
  // line AB (C2). Det is -|AB|^2, so A and B must differ. A = (0,0), B = (2,0), P = (1,5) give C1
  // = 2, C2 = 0, Det = -4 and foot (1, 0).
  const Double C1 = Dx * P.Re + Dy * P.Im;
  const Double C2 = A.Re * Dy - Dx * A.Im;
  const Double Det = -Dx * Dx - Dy * Dy;
  return {(-Dx * C1 - Dy * C2) / Det, (Dx * C2 - Dy * C1) / Det};
}

Double PointLineDistance(TComplex P, TComplex A, TComplex B) {
  // The cross product is the area of the parallelogram on AB and AP; divided by the base length it
  // leaves the height.
  return std::fabs((P.Re - A.Re) * (B.Im - A.Im) - (P.Im - A.Im) * (B.Re - A.Re)) /
         ComplexAbs(ComplexSub(B, A));
}

TPreparedSegment PrepareSegment(TComplex A, TComplex B, Integer SegmentIndex, bool EndSegment, bool SingleSegment) {
  TPreparedSegment S;
  S.A = A;
  S.B = B;
  S.First = SegmentIndex == 0;
  const Double Length = ComplexAbs(ComplexSub(B, A));
  // Without a direction there is neither an extension nor a foot; the point
  // then falls to the nearest vertex instead of getting NaN coordinates.
  S.Valid = Length != 0.0 && std::isfinite(Length);
  if (!S.Valid) return S;
  const TComplex Unit = ComplexScale(ComplexSub(B, A), 1.0 / Length);
  S.A1 = A;
  S.B1 = B;
  // Only the free ends of the line are moved outwards; inner joints stay put. A and B keep the
  // drawn ends, since the sign test compares A with A1.
  if (EndSegment && SegmentIndex == 0) {
    S.A1 = ComplexSub(A, ComplexScale(Unit, SegmentExtension));
    if (SingleSegment) S.B1 = ComplexAdd(B, ComplexScale(Unit, SegmentExtension));
  } else if (EndSegment) {
    S.B1 = ComplexAdd(B, ComplexScale(Unit, SegmentExtension));
  }
  S.Dx = S.B1.Re - S.A1.Re;
  S.Dy = S.B1.Im - S.A1.Im;
  S.C2 = S.A1.Re * S.Dy - S.Dx * S.A1.Im;
  S.Det = -S.Dx * S.Dx - S.Dy * S.Dy;
  S.Length1 = ComplexAbs(ComplexSub(S.B1, S.A1));
  return S;
}

Double ProjectOnPreparedSegment(const TPreparedSegment& S, TComplex P, Integer& Sign, TComplex& Foot) {
  Sign = 1;
  if (!S.Valid) {
    Foot = S.A;
    return OffSegmentDistance;
  }
  // The same arithmetic as PerpendicularFoot and PointLineDistance, with the
  // segment's own terms computed once.
  const Double C1 = S.Dx * P.Re + S.Dy * P.Im;
  Foot = {(-S.Dx * C1 - S.Dy * S.C2) / S.Det, (S.Dx * S.C2 - S.Dy * C1) / S.Det};
  // A foot counts as before the line when both coordinates lie between A1 and A. On an
  // axis-parallel first segment one coordinate is the same at both, so equality passes and the
  // other decides: with A = (0,0) and B = (10,0), foot (-5, 0) gives Sign -1.
  const bool BeforeX = StrictlyBetween(Foot.Re, S.A.Re, S.A1.Re) || (S.A.Re == S.A1.Re && S.First);
  const bool BeforeY = StrictlyBetween(Foot.Im, S.A.Im, S.A1.Im) || (S.A.Im == S.A1.Im && S.First);
  if (BeforeX && BeforeY) Sign = -1;
  // Absorbs rounding in the foot; an axis-parallel segment has a box without width or height,
  // which a tiny error would miss.
  const Double Tol = 1e-7;
  const bool Inside = Foot.Re >= std::min(S.A1.Re, S.B1.Re) - Tol && Foot.Re <= std::max(S.A1.Re, S.B1.Re) + Tol &&
                      Foot.Im >= std::min(S.A1.Im, S.B1.Im) - Tol && Foot.Im <= std::max(S.A1.Im, S.B1.Im) + Tol;
  if (Inside) return std::fabs((P.Re - S.A1.Re) * S.Dy - (P.Im - S.A1.Im) * S.Dx) / S.Length1;
  Sign = 1;
  // Foot still holds the rejected place here, so callers must go by the returned distance.
  return OffSegmentDistance;
}

Double ProjectOnSegment(TComplex A, TComplex B, TComplex P, Integer& Sign, Integer SegmentIndex,
                        bool EndSegment, bool SingleSegment, TComplex& Foot) {
  return ProjectOnPreparedSegment(PrepareSegment(A, B, SegmentIndex, EndSegment, SingleSegment), P, Sign, Foot);
}

TPolylineProjector::TPolylineProjector(const arofcomplexM& Vertices) : FVertices(Vertices) {
  const size_t Count = Vertices.size();
  const bool SingleSegment = Count == 2;
  Double Along = 0.0;
  // Fewer than two vertices ready no segment, and Project then relies on its vertex search alone.
  for (size_t K = 0; K + 1 < Count; ++K) {
    const bool EndSegment = K == 0 || K + 2 == Count;
    FSegments.push_back(
        PrepareSegment(Vertices[K], Vertices[K + 1], static_cast<Integer>(K), EndSegment, SingleSegment));
    // Stored before this segment's own length is added, at the same index as its segment. Vertices
    // (0,0), (3,4), (3,10) give 0 and 5.
    FAlong.push_back(Along);
    Along += ComplexAbs(ComplexSub(Vertices[K + 1], Vertices[K]));
  }
}

void TPolylineProjector::Project(fdata& Point, Integer Index, Integer Line) const {
  Point.Position = 0.0;
  // Starts above OffSegmentDistance, so a real distance replaces either value.
  Point.Distance = NotProjectedDistance;
  const TComplex P{Point.X, Point.Y};
  for (size_t K = 0; K < FSegments.size(); ++K) {
    Integer Sign = 1;
    TComplex Foot;
    const Double D = ProjectOnPreparedSegment(FSegments[K], P, Sign, Foot);
    // Strictly less, so the earlier of two equally near segments stays.
    if (D < Point.Distance) {
      Point.Distance = D;
      Point.FootX = Foot.Re;
      Point.FootY = Foot.Im;
      Point.LineIndex = Line;
      Point.PointIndex = Index;
      // Measured from the drawn start vertex, not the extended one. A foot 2 past a vertex at
      // length 5 gives 7; a foot 5 before the first vertex gives -5.
      Point.Position = ComplexAbs(ComplexSub(Foot, FVertices[K])) * Sign + FAlong[K];
    }
  }
  // Only feet outside their segments (beside an inner bend): the nearest
  // vertex stands in, at its length along the line.
  if (Point.Distance > 1e98) {
    // Lengths are summed again from the vertices, because FAlong has no entry for the last one.
    // Without vertices the point keeps NotProjectedDistance.
    Double Along = 0.0;
    for (size_t K = 0; K < FVertices.size(); ++K) {
      if (K > 0) Along += ComplexAbs(ComplexSub(FVertices[K], FVertices[K - 1]));
      const Double D = ComplexAbs(ComplexSub(P, FVertices[K]));
      if (D < Point.Distance) {
        Point.Distance = D;
        Point.FootX = FVertices[K].Re;
        Point.FootY = FVertices[K].Im;
        Point.LineIndex = Line;
        Point.PointIndex = Index;
        Point.Position = Along;
      }
    }
  }
}

void ProjectPointOnPolyline(fdata& Point, Integer Index, const arofcomplexM& Vertices, Integer Line) {
  // Readies all segments for this one point; for many points ProjectPointsOnPolyline shares a
  // single projector.
  TPolylineProjector(Vertices).Project(Point, Index, Line);
}

void ProjectPointsOnPolyline(adata& Points, const arofcomplexM& Vertices, Integer Line) {
  // FootX alone marks a missing projection. Unselected points keep their earlier Position,
  // Distance and LineIndex.
  for (fdata& P : Points) P.FootX = NoDataValue;
  const TPolylineProjector Projector(Vertices);
  for (size_t I = 0; I < Points.size(); ++I)
    if (Points[I].Selected) Projector.Project(Points[I], static_cast<Integer>(I), Line);
}

TComplex OffsetSegmentEnd(TComplex A, TComplex B, bool AtStart, Double Distance) {
  const TComplex Base = AtStart ? A : B;
  const Double Length = ComplexAbs(ComplexSub(B, A));
  if (Length == 0.0) return Base;
  const Double Ux = (B.Re - A.Re) / Length;
  const Double Uy = (B.Im - A.Im) / Length;
  // (Uy, -Ux) is the direction turned right by 90 degrees; a negative Distance goes left. Going
  // from (0,0) to (0,10) with Distance 2, the start moves to (2, 0).
  return {Base.Re + Distance * Uy, Base.Im - Distance * Ux};
}

TComplex IntersectOffsetSegments(TComplex P1, TComplex P2, TComplex P3, TComplex P4) {
  const Double B = P1.Re * P2.Im - P1.Im * P2.Re;
  const Double D = P3.Re * P4.Im - P3.Im * P4.Re;
  const TComplex Mid{(P2.Re + P3.Re) / 2, (P2.Im + P3.Im) / 2};
  if (std::fabs(B - D) < 1e-5) return Mid;
  const TComplex D1 = ComplexSub(P1, P2);
  const TComplex D2 = ComplexSub(P3, P4);
  // Cross product of the two directions, zero when they are parallel; it is the divisor below.
  const Double Det = D1.Re * D2.Im - D1.Im * D2.Re;
  // Parallel offset segments (a line that doubles back) have no crossing:
  // the joint between their ends keeps the polygon finite.
  if (Det == 0.0) return Mid;
  // Cramer's rule on the two line equations. (0,1)->(10,1) and (9,0)->(9,10) give B = -10, D = 90,
  // Det = 100 and the crossing (9, 1).
  return {(B * D2.Re - D1.Re * D) / Det, (B * D2.Im - D1.Im * D) / Det};
}

arofcomplexM BuildSelectionPolygon(const arofcomplexM& Polyline, Double HalfWidth) {
  if (Polyline.size() < 2) return {};
  if (Polyline.front() == Polyline.back()) return {Polyline.front(), Polyline.front()};
  arofcomplexM W = Polyline;
  const size_t N = W.size() - 1;
  // The ends reach a little past the outer stations, so that a station right
  // at an end still falls inside.
  W[0] = ComplexSub(Polyline[0], ComplexScale(ComplexSub(Polyline[1], Polyline[0]), 0.001));
  W[N] = ComplexSub(Polyline[N], ComplexScale(ComplexSub(Polyline[N - 1], Polyline[N]), 0.001));
  // Repeated vertices would make segments without a direction to offset. Going backwards, an erase
  // does not shift the entries still to be visited.
  for (size_t I = W.size() - 1; I >= 1; --I)
    if (W[I] == W[I - 1]) W.erase(W.begin() + static_cast<std::ptrdiff_t>(I));
  const size_t C = W.size();  // at least 2: the ends differ
  // Gives one side of the polygon with one point per vertex: the outer ends as offset, and each
  // inner vertex as the joint of the segments before and after it.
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
  // The second side is appended in reverse, so the outline runs up one side and back down the
  // other instead of crossing itself at the ends. A two-vertex line gives five entries, the last
  // repeating the first.
  Polygon.insert(Polygon.end(), B.rbegin(), B.rend());
  Polygon.push_back(A.front());
  return Polygon;
}

Double SelectionHalfWidth(Double LeftMin, Double LeftMax, Double BottomMin, Double BottomMax,
                          Double Height) {
  const Double Dy = LeftMin - LeftMax;
  const Double Dx = BottomMin - BottomMax;
  // The differences are squared, so reversed axis ranges do not matter. Ranges of 300 and 400 with
  // Height 10 give 500 * 10 / 1000 = 5.
  return std::sqrt(Dy * Dy + Dx * Dx) * Height / 1000.0;
}

bool PointInPolygon(TComplex Q, const arofcomplexM& Polygon) {
  bool Inside = false;
  const size_t N = Polygon.size();
  for (size_t I = 0; I < N; ++I) {
    const TComplex Cur = Polygon[I];
    const TComplex Prev = Polygon[I == 0 ? N - 1 : I - 1];
    // The half-open test counts a vertex at Q's height for just one of two edges passing through
    // it. Horizontal edges never pass, so the division below is not by zero, and the repeated
    // closing vertex of a selection polygon adds nothing.
    if ((Cur.Im <= Q.Im && Q.Im < Prev.Im) || (Prev.Im <= Q.Im && Q.Im < Cur.Im)) {
      const Double X = Cur.Re + (Q.Im - Cur.Im) * (Prev.Re - Cur.Re) / (Prev.Im - Cur.Im);
      // Only crossings to the right of Q count; an odd number of them means inside.
      if (X > Q.Re) Inside = !Inside;
    }
  }
  return Inside;
}

// ---- The editor's points from geographic to UTM (survey/Utm.h) ------------------

Integer FirstPointNotLatLong(const adata& Points) {
  for (size_t I = 0; I < Points.size(); ++I) {
    const fdata& P = Points[I];
    // Written so that a NaN fails too.
    const bool Fits = P.X >= UtmMinLatitude && P.X <= UtmMaxLatitude && P.Y >= UtmMinLongitude &&
                      P.Y <= UtmMaxLongitude;
    if (!Fits) return static_cast<Integer>(I);
  }
  return -1;
}

void ConvertPointsToUTM(adata& Points) {
  // Must come before the first write, so that a refusal leaves all points as they were.
  const Integer Bad = FirstPointNotLatLong(Points);
  if (Bad >= 0) {
    const fdata& P = Points[static_cast<size_t>(Bad)];
    throw ERangeError("Point " + (P.Name.empty() ? std::to_string(Bad + 1) : P.Name) + " (" +
                      NumberToText(P.X, 0, true) + " " + NumberToText(P.Y, 0, true) +
                      ") is not a latitude and longitude: latitude must lie in -80..84 and longitude in "
                      "-180..360 degrees. No coordinates were changed.");
  }
  if (Points.empty()) return;
  // One zone and one hemisphere for the whole set, from its first point:
  // zones taken point by point would tear a survey apart at a zone border.
  const Integer Zone = UtmZoneOf(Points.front().X, Points.front().Y);
  // A first point on the equator counts as north.
  const bool South = Points.front().X < 0.0;
  for (fdata& P : Points) {
    Double E = 0, N = 0;
    LatLongToUTMInZone(P.X, P.Y, Zone, South, E, N);
    P.X = E;
    P.Y = N;
  }
  // Set only after the whole set is converted; an empty or refused set leaves the former zone.
  // Zone 33 in the south is stored as -33.
  UtmZone = South ? -Zone : Zone;
}

#pragma once
// Plane geometry of the survey-line editor: the editor's point and line
// records, the projection of stations onto a drawn polyline (nearest place
// on the line and its along-line position), the selection polygon around a
// polyline and the point-in-polygon test. Points are complex values (x, y).
#include "survey/DataConfig.h"

#include <string>
#include <vector>

// A point's line index when it lies on no line.
inline constexpr Integer NoLineIndex = -100;
// Distance of a point that was not projected yet.
inline constexpr Double NotProjectedDistance = 1e100;
// Distance given for a foot that lies outside its segment.
inline constexpr Double OffSegmentDistance = 1e99;
// How far the first and last segments of a polyline are extended, map units.
inline constexpr Double SegmentExtension = 100000.0;

// One station of the editor.
struct fdata {
  Double X = 0.0;  // east (or latitude before a geographic conversion)
  Double Y = 0.0;  // north (or longitude)
  Double Z = 0.0;  // elevation
  Double Value = NoDataValue;
  Byte Selected = 0;  // selected for the active line
  std::string Name;   // label shown beside the station
  Double FootX = NoDataValue;  // projection on the line; NoDataValue when none
  Double FootY = NoDataValue;
  Double Position = 0.0;                   // along-line position of the projection
  Double Distance = NotProjectedDistance;  // distance from the line
  Integer LineIndex = NoLineIndex;         // line last projected on
  Integer PointIndex = 0;                  // the point's own index
};
using adata = std::vector<fdata>;

// One survey line of the editor.
struct tlines3d {
  arofintM PointIndexes;   // the line's points (indexes into the editor's points)
  arofdoubleM Positions;   // their along-line positions, parallel to PointIndexes
  arofcomplexM Vertices;   // copy of the line's polyline
  std::string Name;
  Integer Number = 0;      // 1-based, set when the editor closes with OK
};

// The foot of the perpendicular from P onto the straight line through A and B.
TComplex PerpendicularFoot(TComplex P, TComplex A, TComplex B);
// Distance of P from the straight line through A and B.
Double PointLineDistance(TComplex P, TComplex A, TComplex B);

// Projects P on segment K of a polyline (A = its start vertex, B its end).
// An end segment is extended outwards by SegmentExtension (the first one
// backwards, the last one forwards; a polyline's only segment, SingleSegment,
// both ways). Returns the distance of P from the segment's line when the foot
// lies on the (extended) segment, else OffSegmentDistance. Sign is -1 when the
// foot lies on the backward extension of the first segment, else +1. A
// segment of zero length has no direction: OffSegmentDistance with Foot = A.
Double ProjectOnSegment(TComplex A, TComplex B, TComplex P, Integer& Sign, Integer SegmentIndex,
                        bool EndSegment, bool SingleSegment, TComplex& Foot);

// A segment of a polyline readied for projecting many points: its ends, the
// ends as extended (see ProjectOnSegment) and the terms of the foot and the
// distance that do not depend on the point.
struct TPreparedSegment {
  TComplex A, B, A1, B1;
  bool Valid = false;  // has a direction
  bool First = false;  // the polyline's first segment
  Double Dx = 0, Dy = 0, C2 = 0, Det = 0, Length1 = 0;
};
TPreparedSegment PrepareSegment(TComplex A, TComplex B, Integer SegmentIndex, bool EndSegment, bool SingleSegment);
// ProjectOnSegment on a readied segment, with the same results.
Double ProjectOnPreparedSegment(const TPreparedSegment& S, TComplex P, Integer& Sign, TComplex& Foot);

// Projects points on one polyline (see ProjectPointOnPolyline), its segments
// readied once. Keeps a reference to Vertices, which must outlive it.
class TPolylineProjector {
public:
  explicit TPolylineProjector(const arofcomplexM& Vertices);
  void Project(fdata& Point, Integer Index, Integer Line) const;

private:
  const arofcomplexM& FVertices;
  std::vector<TPreparedSegment> FSegments;
  std::vector<Double> FAlong;  // length of the polyline up to each segment's start
};

// Projects one point on polyline Vertices (line number Line): the nearest
// segment (the first of equally near ones) gives its foot, distance and
// along-line position; when the foot falls outside every segment, the nearest
// vertex with its length along the line. Sets LineIndex = Line and
// PointIndex = Index when the point gets a projection.
void ProjectPointOnPolyline(fdata& Point, Integer Index, const arofcomplexM& Vertices, Integer Line);
// Clears every point's foot, then projects every selected point.
void ProjectPointsOnPolyline(adata& Points, const arofcomplexM& Vertices, Integer Line);

// Moves the start (AtStart) or the end of segment A->B sideways by Distance,
// to the right of its direction; a zero-length segment leaves it in place.
TComplex OffsetSegmentEnd(TComplex A, TComplex B, bool AtStart, Double Distance);
// The joint of offset segments P1->P2 and P3->P4: the crossing of their lines,
// or the midpoint of P2 and P3 when the lines are (nearly) the same or parallel.
TComplex IntersectOffsetSegments(TComplex P1, TComplex P2, TComplex P3, TComplex P4);
// A closed polygon of half-width HalfWidth around Polyline; empty for fewer
// than two vertices, two copies of the first vertex for a closed polyline.
arofcomplexM BuildSelectionPolygon(const arofcomplexM& Polyline, Double HalfWidth);
// Half-width of the selection polygon from the editor chart's axis ranges and
// its height field (1..100): the chart's diagonal x Height / 1000.
Double SelectionHalfWidth(Double LeftMin, Double LeftMax, Double BottomMin, Double BottomMax,
                          Double Height);
// Even-odd test of Q against Polygon (edges closed from the last vertex).
bool PointInPolygon(TComplex Q, const arofcomplexM& Polygon);

// ---- The editor's points from geographic to UTM (survey/Utm.h) ------------------

// The index of the first point whose X (latitude) or Y (longitude) lies
// outside the accepted ranges, or is not a number; -1 when every point fits.
Integer FirstPointNotLatLong(const adata& Points);
// Converts every point's X (latitude) and Y (longitude) to easting and
// northing, all in the zone and hemisphere of the first point, so that
// distances between the points keep; UtmZone := that zone (negative when
// south). Refuses (ERangeError naming the point, nothing changed) when a
// point is not a latitude/longitude pair.
void ConvertPointsToUTM(adata& Points);

/*
 * Follows stations from their coordinates to their place on a survey line. Selected points are
 * projected on a polyline and get a position along it, a distance from it and a foot point; a band
 * polygon around the polyline together with PointInPolygon decides which points lie near it. The
 * last tests convert latitude and longitude to UTM metres in place. That conversion also sets the
 * global UtmZone, so those tests hold a TRestore on it to leave the other tests unaffected.
 */
#include "survey/SurveyLineGeometry.h"

#include "platform/rtl/Exceptions.h"
#include "tests/support/Restore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Selected has to be set, since the projection passes over the points where it is 0.
fdata SelectedAt(Double X, Double Y) {
  fdata P;
  P.X = X;
  P.Y = Y;
  P.Selected = 1;
  return P;
}

TEST(LineProjection, PositionsAlongThePolyline) {
  const arofcomplexM L = {{0, 0}, {10, 0}, {10, 10}};   // an L, 20 long
  const arofcomplexM Diagonal = {{0, 0}, {10, 10}};     // a single segment
  // Position is the length along the line up to the foot. On the L, (12, 4) has its foot at (10,
  // 4), giving 10 + 4 = 14. Only the outer ends are extended: before the start the position is
  // negative, and past the end it exceeds the length, as 20 + 5 = 25 for (12, 15).
  const struct {
    const char* What;
    const arofcomplexM* Line;
    Double X, Y;
    Double Position, Distance, FootX, FootY;
  } Cases[] = {
      {"on the first segment", &L, 5, 2, 5, 2, 5, 0},
      {"on the second segment", &L, 12, 4, 14, 2, 10, 4},
      {"before the start", &L, -3, 1, -3, 1, -3, 0},
      {"past the end", &L, 12, 15, 25, 2, 10, 15},
      {"equally near two segments: the earlier wins", &L, 7, 3, 7, 3, 7, 0},
      {"before the start of a slanted line", &Diagonal, -2, -4, -std::sqrt(18.0), std::sqrt(2.0), -3, -3},
      {"past the end of a single segment", &Diagonal, 25, 25, std::sqrt(1250.0), 0, 25, 25},
  };
  for (const auto& C : Cases) {
    adata Points = {SelectedAt(C.X, C.Y)};
    // The 4 is merely the index of the line, written to every selected point.
    ProjectPointsOnPolyline(Points, *C.Line, 4);
    const fdata& P = Points[0];
    EXPECT_NEAR(P.Position, C.Position, 1e-9) << C.What;
    EXPECT_NEAR(P.Distance, C.Distance, 1e-9) << C.What;
    EXPECT_NEAR(P.FootX, C.FootX, 1e-9) << C.What;
    EXPECT_NEAR(P.FootY, C.FootY, 1e-9) << C.What;
    EXPECT_EQ(P.LineIndex, 4) << C.What;
  }
}

TEST(LineProjection, FootOutsideEverySegmentTakesTheNearestVertex) {
  // A U: the station lies outside the bend, where no segment's foot reaches.
  const arofcomplexM U = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  // From (15, -5) the feet on the three sides fall beyond their corners, and only the first side's
  // start and the last side's end are extended. The corner (10, 0) is nearest, with position 10
  // and distance sqrt(25 + 25).
  adata Points = {SelectedAt(15, -5)};
  ProjectPointsOnPolyline(Points, U, 0);
  EXPECT_DOUBLE_EQ(Points[0].Position, 10.0);
  EXPECT_DOUBLE_EQ(Points[0].FootX, 10.0);
  EXPECT_DOUBLE_EQ(Points[0].FootY, 0.0);
  EXPECT_NEAR(Points[0].Distance, std::sqrt(50.0), 1e-12);
  EXPECT_EQ(Points[0].LineIndex, 0);
}

TEST(LineProjection, UnselectedPointsKeepTheirLineButLoseTheirFoot) {
  const arofcomplexM L = {{0, 0}, {10, 0}};
  fdata Other = SelectedAt(3, 1);
  Other.Selected = 0;
  Other.LineIndex = 2;
  Other.Position = 42;
  Other.Distance = 7;
  Other.FootX = 3;
  adata Points = {Other, SelectedAt(4, 1)};
  ProjectPointsOnPolyline(Points, L, 0);
  EXPECT_EQ(Points[0].LineIndex, 2);
  EXPECT_EQ(Points[0].Position, 42);
  EXPECT_EQ(Points[0].Distance, 7);
  // The foot is cleared even for a point that is not selected, while its line, position and
  // distance may belong to another line and have to survive.
  EXPECT_EQ(Points[0].FootX, NoDataValue);
  EXPECT_EQ(Points[1].LineIndex, 0);
  // PointIndex is the place in the whole array, with the unselected points counted.
  EXPECT_EQ(Points[1].PointIndex, 1);
  EXPECT_DOUBLE_EQ(Points[1].Position, 4);
}

TEST(LineProjection, RepeatedVerticesNeverGiveNonFiniteResults) {
  // A segment without length has no direction, and projecting on it would divide 0 by 0. The NaN
  // could then spread to the position and the foot.
  const arofcomplexM Lines[] = {
      {{0, 0}, {0, 0}, {10, 0}},             // zero-length first segment
      {{0, 0}, {10, 0}, {10, 0}},            // zero-length last segment
      {{0, 0}, {5, 0}, {5, 0}, {10, 0}},     // zero-length inner segment
      {{3, 3}, {3, 3}},                      // a line that is one point
  };
  for (const arofcomplexM& V : Lines) {
    adata Points = {SelectedAt(4, 2), SelectedAt(-6, 1), SelectedAt(20, -3)};
    ProjectPointsOnPolyline(Points, V, 1);
    for (const fdata& P : Points) {
      EXPECT_TRUE(std::isfinite(P.Position)) << V.size() << " vertices, point " << P.X;
      EXPECT_TRUE(std::isfinite(P.FootX) && std::isfinite(P.FootY));
      EXPECT_LT(P.Distance, 1e98);
      EXPECT_EQ(P.LineIndex, 1);
    }
  }
  // Repeating the last vertex loses the forward extension; the station
  // past the end falls to the end vertex, at the full length.
  adata Points = {SelectedAt(20, 0)};
  ProjectPointsOnPolyline(Points, Lines[1], 1);
  EXPECT_DOUBLE_EQ(Points[0].Position, 10.0);
}

TEST(SelectionPolygon, CoversTheBandAroundTheLine) {
  const arofcomplexM L = {{0, 0}, {10, 0}, {10, 10}};
  // Each of the three vertices gives a point on either side, and the first point is repeated to
  // close the ring: 2 * 3 + 1 = 7. At the bend the offset sides meet at (11, -1).
  const arofcomplexM Polygon = BuildSelectionPolygon(L, 1.0);
  // Outer corner at the joint of the offset segments, inner one likewise.
  ASSERT_EQ(Polygon.size(), 7u);
  EXPECT_NEAR(Polygon[1].Re, 11.0, 1e-9);
  EXPECT_NEAR(Polygon[1].Im, -1.0, 1e-9);
  EXPECT_EQ(Polygon.front(), Polygon.back());
  // Across the line the band reaches the half width of 1, but past the ends only a little: 0.005
  // beyond is inside and 0.5 is not.
  const struct {
    Double X, Y;
    bool Inside;
  } Cases[] = {{5, 0.5, true},   {5, -0.9, true},  {5, 1.5, false}, {10.5, -0.5, true},
               {10.5, 5, true},  {9.5, 5, true},   {8.5, 5, false}, {11.5, 5, false},
               {-0.005, 0, true}, {-0.5, 0, false}, {10, 10.005, true}, {10, 10.5, false}};
  for (const auto& C : Cases)
    EXPECT_EQ(PointInPolygon({C.X, C.Y}, Polygon), C.Inside) << C.X << ", " << C.Y;
}

TEST(SelectionPolygon, DegenerateAndRepeatedVertices) {
  EXPECT_TRUE(BuildSelectionPolygon({}, 1).empty());
  EXPECT_TRUE(BuildSelectionPolygon({{1, 1}}, 1).empty());
  // A closed polyline selects nothing.
  const arofcomplexM Closed = BuildSelectionPolygon({{0, 0}, {10, 0}, {10, 10}, {0, 0}}, 5);
  // What comes back is the shared end point twice, a ring without area that can hold no point.
  EXPECT_EQ(Closed, (arofcomplexM{{0, 0}, {0, 0}}));
  EXPECT_FALSE(PointInPolygon({5, 1}, Closed));
  // A doubled inner vertex leaves the polygon as it was.
  EXPECT_EQ(BuildSelectionPolygon({{0, 0}, {10, 0}, {10, 0}, {10, 10}}, 2),
            BuildSelectionPolygon({{0, 0}, {10, 0}, {10, 10}}, 2));
  // A line that doubles back has parallel offset segments: the joint stays finite.
  for (const TComplex& P : BuildSelectionPolygon({{0, 0}, {10, 0}, {0, 0.0001}, {5, 5}}, 1))
    EXPECT_TRUE(std::isfinite(P.Re) && std::isfinite(P.Im));
}

TEST(SelectionPolygon, HalfOpenEdges) {
  // The first vertex is not repeated, so PointInPolygon closes the ring itself. Left and lower
  // edges belong to the square, right and upper ones do not, so a point on the border between two
  // adjoining squares falls in just one.
  const arofcomplexM Square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const struct {
    Double X, Y;
    bool Inside;
  } Cases[] = {{5, 5, true}, {0, 5, true}, {5, 0, true}, {10, 5, false}, {5, 10, false}, {-1, 5, false}};
  for (const auto& C : Cases)
    EXPECT_EQ(PointInPolygon({C.X, C.Y}, Square), C.Inside) << C.X << ", " << C.Y;
  EXPECT_DOUBLE_EQ(SelectionHalfWidth(0, 30, 0, 40, 15), 0.75);
}

// X takes the latitude and Y the longitude. The conversion overwrites them with easting in X and
// northing in Y, so the axes change their meaning as well as their unit.
adata LatLongPoints(std::initializer_list<std::pair<Double, Double>> LatLon) {
  adata Points;
  for (auto [Lat, Lon] : LatLon) {
    fdata P;
    P.X = Lat;
    P.Y = Lon;
    Points.push_back(P);
  }
  return Points;
}

Double GeometryDistance(const fdata& A, const fdata& B) { return std::hypot(A.X - B.X, A.Y - B.Y); }

TEST(LatLongToUtm, ASetKeepsOneZoneAndOneHemisphere) {
  TRestore KeepZone(UtmZone);
  // Two stations 69 m apart on either side of 12 E (a zone border), and two
  // 220 m apart on either side of the equator: each pair keeps its distance.
  const struct {
    adata Points;
    Integer Zone;
    Double Metres;
  } Cases[] = {{LatLongPoints({{52.0003, 11.9995}, {51.9997, 12.0005}}), 32, 95.8},
               {LatLongPoints({{51.9997, 12.0005}, {52.0003, 11.9995}}), 33, 95.8},
               {LatLongPoints({{0.001, 10}, {-0.001, 10}}), 32, 221.1},
               {LatLongPoints({{-0.001, 10}, {0.001, 10}}), -32, 221.1}};
  // Copied on purpose, because the conversion changes the points in place and the table is const.
  for (auto C : Cases) {
    const fdata First = C.Points[0];
    // A zone that no case expects, so a conversion that failed to set it would be noticed.
    UtmZone = 30;
    ConvertPointsToUTM(C.Points);
    EXPECT_EQ(UtmZone, C.Zone) << First.X;
    // The 0.1 % leaves room for the scale of the projection, which is 0.9996 on a zone's central
    // meridian.
    EXPECT_NEAR(GeometryDistance(C.Points[0], C.Points[1]), C.Metres, C.Metres * 0.001) << First.X;
  }
  // The first point as a single conversion gives.
  adata Set = LatLongPoints({{52.0003, 11.9995}, {51.9997, 12.0005}});
  ConvertPointsToUTM(Set);
  EXPECT_NEAR(Set[0].X, 705893.228, 0.01);
  EXPECT_NEAR(Set[1].X, 705964.611, 0.01);
  EXPECT_NEAR(Set[1].Y, 5765256.316, 0.01);
}

TEST(LatLongToUtm, RefusesPointsThatAreNotLatitudeAndLongitude) {
  TRestore KeepZone(UtmZone);
  const struct {
    adata Points;
    Integer Bad;
  } Cases[] = {{LatLongPoints({{52, 12}, {5765256, 705964}}), 1},  // already in metres
               {LatLongPoints({{-80.5, 12}}), 0},
               {LatLongPoints({{84.5, 12}}), 0},
               {LatLongPoints({{10, -180.5}}), 0},
               {LatLongPoints({{10, 360.5}}), 0},
               {LatLongPoints({{10, 12}, {10, std::nan("")}}), 1}};
  for (auto C : Cases) {
    // The index counts from 0, but the message names the point counting from 1, hence the + 1
    // below.
    EXPECT_EQ(FirstPointNotLatLong(C.Points), C.Bad);
    // All points are checked before the first is converted. In the cases whose second point is
    // bad, the good first one must still hold its degrees.
    const adata Before = C.Points;
    UtmZone = 30;
    try {
      ConvertPointsToUTM(C.Points);
      ADD_FAILURE() << "converted point " << C.Bad + 1;
    } catch (const ERangeError& E) {
      EXPECT_NE(std::string(E.Message()).find("Point " + std::to_string(C.Bad + 1)), std::string::npos)
          << E.Message();
    }
    for (size_t I = 0; I < Before.size(); ++I) {
      // NaN is unequal to itself, so a coordinate that was NaN before is let through by the second
      // test.
      EXPECT_TRUE(C.Points[I].X == Before[I].X || std::isnan(Before[I].X));
      EXPECT_TRUE(C.Points[I].Y == Before[I].Y || std::isnan(Before[I].Y));
    }
    EXPECT_EQ(UtmZone, 30);
  }
  // The limits themselves are allowed: latitude -80 to 84 and longitude -180 to 360, so both ways
  // of counting longitude are taken. -1 means that no point is bad.
  adata Edges = LatLongPoints({{-80, -180}, {84, 360}});
  EXPECT_EQ(FirstPointNotLatLong(Edges), -1);
}

}  // namespace

// UTM both ways: against reference values of an independent transverse
// Mercator, the zone rules, and forward then back within a millimetre.
#include "survey/Utm.h"

#include "tests/support/Restore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr Double UtmPi = 3.14159265358979323846;

// Ground distance in metres between two nearby geographic positions.
Double GroundMetres(Double Lat0, Double Lon0, Double Lat1, Double Lon1) {
  const Double MetresPerDegree = 111320.0;
  return std::hypot((Lat1 - Lat0) * MetresPerDegree, (Lon1 - Lon0) * MetresPerDegree * std::cos(Lat0 * UtmPi / 180));
}

// Reference values from an independent transverse Mercator (the sixth-order
// series in the third flattening n, with WGS84's own flattening), which the
// conversion matches within 1 cm; the zone is negative south of the equator.
const struct TReference {
  Double Lat, Lon;
  Integer Zone;
  Double E, N;
} References[] = {{0, 3, 31, 500000.000, 0.000},                 // equator on a central meridian
                  {55.75, 37.62, 37, 413380.720, 6179118.147},
                  {60, 10.5, 32, 583661.747, 6652359.683},       // zone 32 widened over Norway
                  {59, 3, 32, 155582.539, 6555531.571},          // its western edge
                  {-33.9, 18.4, -34, 259583.222, 6245888.045},
                  {-10, 190, -2, 609600.773, 8894421.411},       // east of 180
                  {45, 5.999, 31, 736367.211, 4987326.584},      // zone edges
                  {-45, 0.001, -31, 263632.789, 5012673.416},
                  {0, -174.001, 1, 833867.128, 0.000},
                  {83.5, 15, 33, 500000.000, 9272275.871},       // high north, Svalbard zones
                  {78.2, 8.9, 31, 634470.789, 8687473.561},
                  {-79.5, -70, -19, 479656.772, 1174046.407}};  // high south

}  // namespace

TEST(LatLongToUtm, MatchesAnIndependentProjection) {
  TRestore KeepZone(UtmZone);
  for (const auto& C : References) {
    Double E = 0, N = 0;
    UtmZone = 30;
    LatLongToUTM(C.Lat, C.Lon, E, N);
    EXPECT_NEAR(E, C.E, 0.01) << C.Lat << ", " << C.Lon;
    EXPECT_NEAR(N, C.N, 0.01) << C.Lat << ", " << C.Lon;
    EXPECT_EQ(UtmZone, C.Zone) << C.Lat << ", " << C.Lon;
  }
}

TEST(LatLongToUtm, ZoneRules) {
  const struct {
    Double Lat, Lon;
    Integer Zone;
  } Cases[] = {{52, 5, 31},   {56, 3, 32},   {63.9, 11.9, 32}, {64, 5, 31},    {55.9, 5, 31},
               {72, 8.9, 31}, {72, 9, 33},   {80, 20.9, 33},   {83.9, 21, 35}, {75, 33, 37},
               {75, 41.9, 37}, {75, 42, 38}, {84, 5, 31},      {0, -180, 1},   {0, 179.9, 60},
               {0, 359, 30}, {0, 181, 1}};
  for (const auto& C : Cases) EXPECT_EQ(UtmZoneOf(C.Lat, C.Lon), C.Zone) << C.Lat << ", " << C.Lon;
}

TEST(UtmToLatLon, MatchesAnIndependentProjection) {
  for (const auto& C : References) {
    Double Lat = 0, Lon = 0;
    UtmToLatLon(C.Zone, C.N, C.E, Lat, Lon);
    const Double Wanted = C.Lon > 180 ? C.Lon - 360 : C.Lon;
    // Within a six-degree zone 2 mm (the reference's own rounding is 0.5 mm
    // in each coordinate); in the widened zones, up to six degrees off the
    // central meridian, the series keeps within 10 cm.
    const bool Widened = std::abs(Wanted - (6.0 * std::abs(C.Zone) - 183)) > 3.0;
    EXPECT_LT(GroundMetres(C.Lat, Wanted, Lat, Lon), Widened ? 0.1 : 0.002) << C.Lat << ", " << C.Lon;
  }
  // Zone -33: the false northing comes off and the central meridian is 15 degrees.
  Double Lat, Lon;
  UtmToLatLon(-33, 10000000, 500000, Lat, Lon);
  EXPECT_NEAR(Lat, 0, 1e-12);
  EXPECT_NEAR(Lon, 15, 1e-12);
}

// Forward then back gives the position again within a millimetre, in zones
// across the turn, both hemispheres, from the equator to the ends of UTM and
// out to the zones' edges three degrees off the central meridian.
TEST(UtmToLatLon, InvertsTheForwardConversionWithinAMillimetre) {
  for (Integer Zone : {1, 2, 31, 32, 33, 59, 60})
    for (bool South : {false, true})
      for (Double Lat : {0.0, 0.5, 23.5, 47.3, 63.9, 71.0, 79.9})
        for (Double Off : {-3.0, -2.9, -1.0, 0.0, 0.7, 2.9, 2.999}) {
          const Double L = South ? -Lat : Lat, Lon = 6.0 * Zone - 183 + Off;
          Double E, N, BackLat, BackLon;
          LatLongToUTMInZone(L, Lon, Zone, South, E, N);
          UtmToLatLon(South ? -Zone : Zone, N, E, BackLat, BackLon);
          EXPECT_LT(GroundMetres(L, Lon, BackLat, BackLon), 0.001)
              << "zone " << Zone << (South ? " south " : " ") << L << ", " << Lon;
        }
  // The widened zones: zone 32 six degrees west of its meridian, the
  // Svalbard zones out to their edges. So far off the meridian the inverse
  // series drifts by some centimetres (5 cm at 56 N, 3 E), far below the
  // 0.1 m that the web map's six decimals of a degree resolve.
  const struct {
    Double Lat, Lon;
  } Wide[] = {{56, 3}, {63.9, 3.5}, {72, 0}, {83.9, 8.9}, {72, 20.9}, {80, 41.9}};
  for (const auto& C : Wide) {
    const Integer Zone = UtmZoneOf(C.Lat, C.Lon);
    Double E, N, BackLat, BackLon;
    LatLongToUTMInZone(C.Lat, C.Lon, Zone, false, E, N);
    UtmToLatLon(Zone, N, E, BackLat, BackLon);
    EXPECT_LT(GroundMetres(C.Lat, C.Lon, BackLat, BackLon), 0.1) << "zone " << Zone << " " << C.Lat << ", " << C.Lon;
  }
}

#include "survey/Utm.h"

#include <cmath>

namespace {

// The WGS84 ellipsoid: semi-major axis and first eccentricity squared, the
// latter to eight places (0.00669437999014...), which moves no point by as
// much as 0.1 mm. Both directions use these; the numeric series terms below
// are the textbook expressions in Wgs84E2 (and in e1 = (1 - sqrt(1 - e2)) /
// (1 + sqrt(1 - e2)) for the footpoint latitude), evaluated once.
constexpr Double Wgs84A = 6378137.0;
constexpr Double Wgs84E2 = 0.00669438;
constexpr Double Wgs84Ep2 = Wgs84E2 / (1.0 - Wgs84E2);  // second eccentricity squared
constexpr Double UtmK0 = 0.9996;                         // scale on the central meridian
constexpr Double UtmFalseEasting = 500000.0;
constexpr Double UtmSouthFalseNorthing = 10000000.0;
constexpr Double Pi = 3.14159265358979323846;

// Meridian arc: M = a (M1 phi - M2 sin 2phi + M3 sin 4phi - M4 sin 6phi).
constexpr Double M1 = 0.9983242984503243783;          // 1 - e2/4 - 3e2^2/64 - 5e2^3/256
constexpr Double M2 = 0.002514607064228144045;        // 3e2/8 + 3e2^2/32 + 45e2^3/1024
constexpr Double M3 = 0.0000026390466021299825247;    // 15e2^2/256 + 45e2^3/1024
constexpr Double M4 = 0.000000003418046101696858242;  // 35e2^3/3072
// Footpoint latitude from the rectifying latitude mu.
constexpr Double F1 = 0.002518826588112582;   // 3e1/2 - 27e1^3/32
constexpr Double F2 = 3.7009490465577947e-6;  // 21e1^2/16 - 55e1^4/32
constexpr Double F3 = 7.447813800519393e-9;   // 151e1^3/96

// Longitude into -180 .. 180.
Double WrapLongitude(Double Longitude) {
  return (Longitude + 180.0) - std::floor((Longitude + 180.0) / 360.0) * 360.0 - 180.0;
}

}  // namespace

Integer UtmZoneOf(Double Latitude, Double Longitude) {
  const Double Lon = WrapLongitude(Longitude);
  Integer Zone = static_cast<Integer>(std::floor((Lon + 180.0) / 6.0)) + 1;
  if (Zone > 60) Zone = 60;  // rounding at the very end of the turn
  if (Latitude >= 56.0 && Latitude < 64.0 && Lon >= 3.0 && Lon < 12.0) Zone = 32;
  if (Latitude >= 72.0 && Latitude < 84.0) {
    if (Lon >= 0.0 && Lon < 9.0) Zone = 31;
    else if (Lon >= 9.0 && Lon < 21.0) Zone = 33;
    else if (Lon >= 21.0 && Lon < 33.0) Zone = 35;
    else if (Lon >= 33.0 && Lon < 42.0) Zone = 37;
  }
  return Zone;
}

void LatLongToUTMInZone(Double Latitude, Double Longitude, Integer Zone, bool South, Double& Easting,
                        Double& Northing) {
  const Double CentralMeridian = 6.0 * Zone - 183.0;
  // The offset from the central meridian, taken the short way round: a set
  // that straddles the date line stays in one piece.
  const Double DeltaLon = WrapLongitude(Longitude - CentralMeridian);
  const Double Phi = Latitude * Pi / 180.0;
  const Double SinPhi = std::sin(Phi), CosPhi = std::cos(Phi), TanPhi = std::tan(Phi);
  const Double N = Wgs84A / std::sqrt(1.0 - Wgs84E2 * SinPhi * SinPhi);
  const Double T = TanPhi * TanPhi;
  const Double C = Wgs84Ep2 * CosPhi * CosPhi;
  const Double A = CosPhi * DeltaLon * Pi / 180.0;
  const Double M = Wgs84A * (M1 * Phi - M2 * std::sin(2 * Phi) + M3 * std::sin(4 * Phi) - M4 * std::sin(6 * Phi));
  const Double A2 = A * A, A3 = A2 * A, A4 = A3 * A, A5 = A4 * A, A6 = A5 * A;
  Easting = UtmK0 * N * (A + (1 - T + C) * A3 / 6 + (5 - 18 * T + T * T + 72 * C - 58 * Wgs84Ep2) * A5 / 120) +
            UtmFalseEasting;
  Northing = UtmK0 * (M + N * TanPhi *
                              (A2 / 2 + (5 - T + 9 * C + 4 * C * C) * A4 / 24 +
                               (61 - 58 * T + T * T + 600 * C - 330 * Wgs84Ep2) * A6 / 720));
  if (South) Northing += UtmSouthFalseNorthing;
}

void LatLongToUTM(Double Latitude, Double Longitude, Double& Easting, Double& Northing) {
  const Integer Zone = UtmZoneOf(Latitude, Longitude);
  const bool South = Latitude < 0.0;
  LatLongToUTMInZone(Latitude, Longitude, Zone, South, Easting, Northing);
  UtmZone = South ? -Zone : Zone;
}

void UtmToLatLon(Integer Zone, Double Northing, Double Easting, Double& Latitude, Double& Longitude) {
  const Double X = Easting - UtmFalseEasting;
  const Double Y = Zone < 0 ? Northing - UtmSouthFalseNorthing : Northing;
  const Double Lambda0 = 6.0 * std::abs(Zone) - 183;
  const Double Mu = Y / UtmK0 / (Wgs84A * M1);
  const Double Phi1 = Mu + F1 * std::sin(2 * Mu) + F2 * std::sin(4 * Mu) + F3 * std::sin(6 * Mu);
  const Double S = std::sin(Phi1), C = std::cos(Phi1), T = std::tan(Phi1);
  const Double N1 = Wgs84A / std::sqrt(1 - Wgs84E2 * S * S);
  const Double T1 = T * T;
  const Double C1 = Wgs84Ep2 * C * C;
  const Double R1 = Wgs84A * (1 - Wgs84E2) / std::pow(1 - Wgs84E2 * S * S, 1.5);
  const Double D = X / (N1 * UtmK0);
  const Double D2 = D * D, D3 = D2 * D, D4 = D3 * D, D5 = D4 * D, D6 = D5 * D;
  const Double Phi = Phi1 - (N1 * T / R1) *
                                (D2 / 2 - (5 + 3 * T1 + 10 * C1 - 4 * C1 * C1 - 9 * Wgs84Ep2) * D4 / 24 +
                                 (61 + 90 * T1 + 298 * C1 + 45 * T1 * T1 - 252 * Wgs84Ep2 - 3 * C1 * C1) * D6 / 720);
  const Double Lambda =
      (D - (1 + 2 * T1 + C1) * D3 / 6 + (5 - 2 * C1 + 28 * T1 - 3 * C1 * C1 + 8 * Wgs84Ep2 + 24 * T1 * T1) * D5 / 120) /
      C;
  Latitude = Phi * 180 / Pi;
  Longitude = Lambda0 + Lambda * 180 / Pi;
}


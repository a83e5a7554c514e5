// The static web map's geometry: coordinates, request size and zoom, and
// the marker path's ends.
#include "views/orbiskmaps.h"

#include <algorithm>
#include <cmath>

void UtmToLatLon(Integer Zone, Double Northing, Double Easting, Double& Latitude, Double& Longitude) {
  constexpr Double Pi = 3.1415926535897932385;
  constexpr Double A = 6378137, E2 = 0.00669438, Ep2 = 0.006739496752268451, K0 = 0.9996;
  const Double X = Easting - 500000;
  const Double Y = Zone < 0 ? Northing - 10000000 : Northing;
  const Double Lambda0 = 6.0 * std::abs(Zone) - 183;
  const Double Mu = Y / K0 / 6367449.1459450565794;
  const Double Phi1 = Mu + 0.002518826588112582 * std::sin(2 * Mu) + 3.7009490465577947e-6 * std::sin(4 * Mu) +
                      7.447813800519393e-9 * std::sin(6 * Mu);
  const Double S = std::sin(Phi1), C = std::cos(Phi1), T = std::tan(Phi1);
  const Double N1 = A / std::sqrt(1 - E2 * S * S);
  const Double T1 = T * T;
  const Double C1 = Ep2 * C * C;
  const Double R1 = 6335439.32722994 / std::pow(1 - E2 * S * S, 1.5);
  const Double D = X / (N1 * K0);
  const Double D2 = D * D, D3 = D2 * D, D4 = D3 * D, D5 = D4 * D, D6 = D5 * D;
  const Double Phi = Phi1 - (N1 * T / R1) *
                                (D2 / 2 - (5 + 3 * T1 + 10 * C1 - 4 * C1 * C1 - 0.06065547077041606) * D4 / 24 +
                                 (61 + 90 * T1 + 298 * C1 + 45 * T1 * T1 - 1.6983531815716496165 - 3 * C1 * C1) * D6 / 720);
  const Double Lambda =
      (D - (1 + 2 * T1 + C1) * D3 / 6 + (5 - 2 * C1 + 28 * T1 - 3 * C1 * C1 + 0.05391597401814761 + 24 * T1 * T1) * D5 / 120) /
      C;
  Latitude = Phi * 180 / Pi;
  Longitude = Lambda0 + Lambda * 180 / Pi;
}

bool StaticMapImageSize(Integer Width, Integer Height, Integer& ImageWidth, Integer& ImageHeight) {
  const Integer M = std::max(Width, Height);
  if (M <= 0) return false;
  if (M <= 1024) {
    ImageWidth = Width;
    ImageHeight = Height;
  } else {
    ImageWidth = static_cast<Integer>(std::floor(static_cast<Double>(Width) / M * 1024));
    ImageHeight = static_cast<Integer>(std::floor(static_cast<Double>(Height) / M * 1024));
  }
  return true;
}

Integer StaticMapZoom(Double Span) {
  // Corners in one point make log2(360 / 0) infinite: the closest zoom.
  if (!(Span > 0)) return 21;
  const Double Z = std::nearbyint(std::log2(360 / Span)) + 1;
  return static_cast<Integer>(std::clamp(Z, 0.0, 21.0));
}

namespace {

// Accepts marker pixels that continue the path: the first one, then those
// within 5 pixels of the last accepted one.
struct TPathWalk {
  bool Any = false;
  Integer LastX = 0, LastY = 0;
  bool Accept(Integer X, Integer Y) {
    if (Any && (X - LastX) * (X - LastX) + (Y - LastY) * (Y - LastY) > 25) return false;
    Any = true;
    LastX = X;
    LastY = Y;
    return true;
  }
};

// Visits the accepted marker pixels, row by row from row and column From.
template <typename F>
void ScanPath(TBitmap* RoadMap, Integer From, F Visit) {
  TDibImage* Image = RoadMap->Image();
  TPathWalk Walk;
  for (Integer Y = From; Y < RoadMap->Height(); ++Y)
    for (Integer X = From; X < RoadMap->Width(); ++X)
      if ((static_cast<TColor>(Image->GetColor(X, Y)) & 0xFFFFFF) == StaticMapMarker && Walk.Accept(X, Y)) Visit(X, Y);
}

}  // namespace

bool FindPathCorners(TBitmap* RoadMap, TPathCorners& Corners) {
  // Pass 1, by columns: the leftmost and rightmost pixels of the path.
  Integer Left = 10000, Right = -10000, LeftRow = 0, RightRow = 0;
  ScanPath(RoadMap, 1, [&](Integer X, Integer Y) {
    if (X < Left) Left = X, LeftRow = Y;
    if (X > Right) Right = X, RightRow = Y;
  });
  Integer Top = LeftRow, Bottom = RightRow;
  if (Left == Right) {
    // Pass 2, by rows: a vertical path.
    Top = 10000;
    Bottom = -10000;
    ScanPath(RoadMap, 0, [&](Integer X, Integer Y) {
      if (Y < Top) Top = Y, Left = X;
      if (Y > Bottom) Bottom = Y, Right = X;
    });
  }
  if (Bottom < Top) std::swap(Top, Bottom);
  if (Right < Left) std::swap(Left, Right);
  if (Left == -10000) return false;
  Corners = {Left, Top, Right, Bottom};
  return true;
}

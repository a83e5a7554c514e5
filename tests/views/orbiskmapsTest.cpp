// The static web map's geometry: UTM to geographic coordinates checked
// against a forward transverse Mercator from the textbook series, the
// request's size and zoom, and the marker path's ends in drawn road maps.
#include "views/orbiskmaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <array>
#include <vector>
#include <algorithm>

namespace {

// The tests feed small hand-made inputs to the static map helpers and compare the results with
// known answers. LatLonToUtm is a forward projection built from standard maths alone, so its
// metres passed through UtmToLatLon must give back the starting degrees. For the marker path,
// DrawLine paints a white bitmap in StaticMapMarker and FindPathCorners has to recover the
// rectangle from those pixels.
constexpr Double Pi = 3.14159265358979323846;

// Geographic (degrees) to UTM in the zone's meridian, the textbook series.
void LatLonToUtm(Integer Zone, Double Lat, Double Lon, Double& Northing, Double& Easting) {
  const Double A = 6378137, E2 = 0.00669438, Ep2 = E2 / (1 - E2), K0 = 0.9996;
  const Double E4 = E2 * E2, E6 = E4 * E2;
  // The sign of Zone only tells the hemisphere, so the central meridian comes from its absolute
  // value: 33 and -33 both give 6 * 33 - 183 = 15 degrees.
  const Double Phi = Lat * Pi / 180, Lambda0 = (6.0 * std::abs(Zone) - 183) * Pi / 180;
  const Double S = std::sin(Phi), C = std::cos(Phi), T = std::tan(Phi) * std::tan(Phi);
  const Double N = A / std::sqrt(1 - E2 * S * S);
  const Double Cc = Ep2 * C * C;
  const Double Aa = (Lon * Pi / 180 - Lambda0) * C;
  const Double M = A * ((1 - E2 / 4 - 3 * E4 / 64 - 5 * E6 / 256) * Phi -
                        (3 * E2 / 8 + 3 * E4 / 32 + 45 * E6 / 1024) * std::sin(2 * Phi) +
                        (15 * E4 / 256 + 45 * E6 / 1024) * std::sin(4 * Phi) - (35 * E6 / 3072) * std::sin(6 * Phi));
  Easting = 500000 + K0 * N *
                         (Aa + (1 - T + Cc) * std::pow(Aa, 3) / 6 +
                          (5 - 18 * T + T * T + 72 * Cc - 58 * Ep2) * std::pow(Aa, 5) / 120);
  Northing = K0 * (M + N * std::tan(Phi) *
                           (Aa * Aa / 2 + (5 - T + 9 * Cc + 4 * Cc * Cc) * std::pow(Aa, 4) / 24 +
                            (61 - 58 * T + T * T + 600 * Cc - 330 * Ep2) * std::pow(Aa, 6) / 720));
  // M is negative south of the equator; the false northing keeps the result positive. Latitude -1
  // gives about -110 km, stored as about 9890 km.
  if (Zone < 0) Northing += 10000000;
}

void DrawLine(TBitmap* B, Integer X0, Integer Y0, Integer X1, Integer Y1) {
  // One step per pixel of the longer side leaves no gaps: from (20, 30) to (80, 60) takes 60
  // steps, y moving half a pixel each time.
  const Integer Steps = std::max(std::abs(X1 - X0), std::abs(Y1 - Y0));
  for (Integer I = 0; I <= Steps; ++I) {
    // A line of a single point has no steps; T = 0 avoids 0 / 0 and the loop still paints that one
    // pixel.
    const Double T = Steps ? static_cast<Double>(I) / Steps : 0;
    B->Image()->SetColor(static_cast<Integer>(std::lround(X0 + T * (X1 - X0))),
                         static_cast<Integer>(std::lround(Y0 + T * (Y1 - Y0))), StaticMapMarker);
  }
}

}  // namespace

TEST(StaticMap, UtmToLatLonInvertsTheTransverseMercatorWithinAMillimetre) {
  // A millimetre is some 9e-9 degrees of latitude.
  for (Integer Zone : {1, 31, 33, -33, 60, -1})
    for (Double Lat : {1.0, 23.5, 47.3, 71.0})
      for (Double Off : {-2.9, -1.0, 0.0, 0.7, 2.9}) {
        const Double L = Zone < 0 ? -Lat : Lat, Lon = 6.0 * std::abs(Zone) - 183 + Off;
        Double N, E, BackLat, BackLon;
        LatLonToUtm(Zone, L, Lon, N, E);
        UtmToLatLon(Zone, N, E, BackLat, BackLon);
        const std::string Where = std::to_string(Zone) + " " + std::to_string(L) + " " + std::to_string(Lon);
        EXPECT_NEAR(BackLat, L, 9e-9) << Where;
        // Degrees of longitude shrink with the cosine of the latitude, so the same millimetre
        // allows more of them: about 2.8e-8 at 71 degrees.
        EXPECT_NEAR(BackLon, Lon, 9e-9 / std::cos(L * Pi / 180)) << Where;
      }
  // Zone -33: the false northing comes off and the central meridian is 15 degrees.
  Double Lat, Lon;
  UtmToLatLon(-33, 10000000, 500000, Lat, Lon);
  EXPECT_NEAR(Lat, 0, 1e-12);
  EXPECT_NEAR(Lon, 15, 1e-12);
}

TEST(StaticMap, RequestSizeAndZoom) {
  // The longer side is held to 1024 and the other shrinks in proportion: 800 x 1500 becomes 800 *
  // 1024 / 1500 = 546 by 1024. Smaller sizes pass unchanged, and an empty one asks for no map.
  const struct {
    Integer W, H, ImageW, ImageH;
    bool Asks;
  } Sizes[] = {{1600, 800, 1024, 512, true}, {300, 200, 300, 200, true}, {800, 1500, 546, 1024, true}, {0, 0, 0, 0, false}};
  for (const auto& S : Sizes) {
    Integer W = 0, H = 0;
    EXPECT_EQ(StaticMapImageSize(S.W, S.H, W, H), S.Asks) << S.W;
    if (S.Asks) {
      EXPECT_EQ(W, S.ImageW) << S.W << " x " << S.H;
      EXPECT_EQ(H, S.ImageH) << S.W << " x " << S.H;
    }
  }
  const struct {
    Double Span;
    Integer Zoom;
  } Zooms[] = {{0.01, 16}, {360, 1}, {1000, 0}, {1e-9, 21}, {0, 21}};
  for (const auto& Z : Zooms) EXPECT_EQ(StaticMapZoom(Z.Span), Z.Zoom) << Z.Span;
}

TEST(StaticMap, MarkerPathEndsPlaceTheRectangle) {
  // Corners are ordered whichever way the path runs, so both diagonals expect the same rectangle.
  const struct {
    std::string Name;
    std::vector<std::array<Integer, 4>> Lines;
    bool Found;
    TPathCorners Corners;
  } Cases[] = {
      {"a diagonal", {{20, 30, 80, 60}}, true, {20, 30, 80, 60}},
      {"the other diagonal", {{20, 60, 80, 30}}, true, {20, 30, 80, 60}},
      {"a second line far away is ignored", {{20, 30, 80, 60}, {85, 75, 99, 75}}, true, {20, 30, 80, 60}},
      {"a vertical path", {{40, 10, 40, 70}}, true, {40, 10, 40, 70}},
      {"no path", {}, false, {}},
  };
  for (const auto& C : Cases) {
    TBitmap B;
    B.SetPixelFormat(pf24bit);
    B.SetSize(100, 80);
    B.Canvas()->Brush()->SetColor(clWhite);
    B.Canvas()->FillRect({0, 0, 100, 80});
    for (const auto& L : C.Lines) DrawLine(&B, L[0], L[1], L[2], L[3]);
    TPathCorners Got;
    ASSERT_EQ(FindPathCorners(&B, Got), C.Found) << C.Name;
    if (!C.Found) continue;
    EXPECT_EQ(Got.Left, C.Corners.Left) << C.Name;
    EXPECT_EQ(Got.Top, C.Corners.Top) << C.Name;
    EXPECT_EQ(Got.Right, C.Corners.Right) << C.Name;
    EXPECT_EQ(Got.Bottom, C.Corners.Bottom) << C.Name;
  }
}

// The static web map's geometry: the request's size and zoom, and the marker
// path's ends in drawn road maps (corners placed with a forward transverse
// Mercator from the textbook series).
#include "views/lineeditor/orbiskmaps.h"

#include "platform/services/Internet.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/Restore.h"
#include "tests/support/TempFiles.h"
#include "tests/views/WebMapTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include <cmath>
#include <string>
#include <array>
#include <vector>
#include <algorithm>

namespace {

// Checks how a plot rectangle becomes two picture requests and one cropped picture. Pure
// calculations are tested first with tables of cases; marker lines are then drawn into bitmaps to
// see whether their ends are found again. The download tests run a local HTTP server that answers
// with generated GIFs, so the crop can be compared with the very bitmap that was served. The last
// tests cover error messages and the settings file. Pictures and reply texts that a server's
// handler reads are declared before the server, so they outlive it.
constexpr Double Pi = 3.14159265358979323846;

// Geographic (degrees) to UTM in the zone's meridian, the textbook series.
void LatLonToUtm(Integer Zone, Double Lat, Double Lon, Double& Northing, Double& Easting) {
  const Double A = 6378137, E2 = 0.00669438, Ep2 = E2 / (1 - E2), K0 = 0.9996;
  const Double E4 = E2 * E2, E6 = E4 * E2;
  // The central meridian comes from the zone number: zone 33 gives 6 * 33 - 183 = 15 degrees. The
  // sign of Zone only selects the hemisphere, hence the abs.
  const Double Phi = Lat * Pi / 180, Lambda0 = (6.0 * std::abs(Zone) - 183) * Pi / 180;
  const Double S = std::sin(Phi), C = std::cos(Phi), T = std::tan(Phi) * std::tan(Phi);
  const Double N = A / std::sqrt(1 - E2 * S * S);
  const Double Cc = Ep2 * C * C;
  // Distance from the central meridian in radians, shrunk by the cosine of the latitude. It is 0
  // on the meridian itself, so longitude 15 in zone 33 gives an easting of exactly 500000.
  const Double Aa = (Lon * Pi / 180 - Lambda0) * C;
  // Length of the meridian arc from the equator to Phi on the ellipsoid; the northing starts from
  // it.
  const Double M = A * ((1 - E2 / 4 - 3 * E4 / 64 - 5 * E6 / 256) * Phi -
                        (3 * E2 / 8 + 3 * E4 / 32 + 45 * E6 / 1024) * std::sin(2 * Phi) +
                        (15 * E4 / 256 + 45 * E6 / 1024) * std::sin(4 * Phi) - (35 * E6 / 3072) * std::sin(6 * Phi));
  Easting = 500000 + K0 * N *
                         (Aa + (1 - T + Cc) * std::pow(Aa, 3) / 6 +
                          (5 - 18 * T + T * T + 72 * Cc - 58 * Ep2) * std::pow(Aa, 5) / 120);
  Northing = K0 * (M + N * std::tan(Phi) *
                           (Aa * Aa / 2 + (5 - T + 9 * Cc + 4 * Cc * Cc) * std::pow(Aa, 4) / 24 +
                            (61 - 58 * T + T * T + 600 * Cc - 330 * Ep2) * std::pow(Aa, 6) / 720));
  // Southern zones are passed as negative numbers and get the false northing of 10000 km, which
  // keeps their northings positive.
  if (Zone < 0) Northing += 10000000;
}

void DrawLine(TBitmap* B, Integer X0, Integer Y0, Integer X1, Integer Y1) {
  // The longer side sets the number of steps, so neither coordinate moves more than one pixel per
  // step and the line has no gaps. Both ends are drawn.
  const Integer Steps = std::max(std::abs(X1 - X0), std::abs(Y1 - Y0));
  for (Integer I = 0; I <= Steps; ++I) {
    // A line of length zero has no steps; T = 0 then avoids 0 / 0 and a single pixel is set. From
    // (20, 30) to (80, 60) there are 60 steps, and step 30 gives T = 0.5 and the pixel (50, 45).
    const Double T = Steps ? static_cast<Double>(I) / Steps : 0;
    B->Image()->SetColor(static_cast<Integer>(std::lround(X0 + T * (X1 - X0))),
                         static_cast<Integer>(std::lround(Y0 + T * (Y1 - Y0))), StaticMapMarker);
  }
}

}  // namespace

TEST(StaticMap, RequestSizeAndZoom) {
  // The longer side is held to 1024 and the other follows in proportion: 800 x 1500 becomes 800 *
  // 1024 / 1500 = 546 wide. Smaller sizes are kept, not enlarged, and an empty plot asks for
  // nothing.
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
  // Span is in degrees. The last three rows pin the ends of the range: too wide a span gives 0, a
  // tiny one 21, and a span of zero also 21.
  const struct {
    Double Span;
    Integer Zoom;
  } Zooms[] = {{0.01, 16}, {360, 1}, {1000, 0}, {1e-9, 21}, {0, 21}};
  for (const auto& Z : Zooms) EXPECT_EQ(StaticMapZoom(Z.Span), Z.Zoom) << Z.Span;
}

TEST(StaticMap, MarkerPathEndsPlaceTheRectangle) {
  // Corners are expected as left, top, right, bottom whichever way the line runs, so both
  // diagonals give the same rectangle. A vertical path counts as found although its width is zero.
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
    // Without a path there are no corners to compare.
    if (!C.Found) continue;
    EXPECT_EQ(Got.Left, C.Corners.Left) << C.Name;
    EXPECT_EQ(Got.Top, C.Corners.Top) << C.Name;
    EXPECT_EQ(Got.Right, C.Corners.Right) << C.Name;
    EXPECT_EQ(Got.Bottom, C.Corners.Bottom) << C.Name;
  }
}

// --- The download, against a server of the test --------------------------------------------

namespace {

std::unique_ptr<TBitmap> Blank(Integer W, Integer H) { return BlankPicture(W, H); }

// A satellite picture whose colour tells where a pixel lies (blocks of 64).
std::unique_ptr<TBitmap> Satellite(Integer W, Integer H) {
  // Each block to the right adds 15 to the colour and each block down adds 3840. At 1024 x 512 the
  // 16 columns add at most 225, less than one row's step, so all 128 blocks differ and still fit
  // the 256 entries of a GIF palette.
  auto B = Blank(W, H);
  for (Integer Y = 0; Y < H; ++Y)
    for (Integer X = 0; X < W; ++X) B->Image()->SetColor(X, Y, static_cast<TColor>(0x102030 + (X / 64) * 0x0F + (Y / 64) * 0x0F00));
  return B;
}

// Pictures for requests of the given size: a road map with the path from
// (10 %, 10 %) to (90 %, 80 %) of it, and the satellite picture.
struct TMapPictures {
  Integer W = 0, H = 0;
  std::string Road, Sky;
  TPathCorners Path;
  // Kept beside its GIF bytes so that a test can compare the cropped result with the source
  // pixels.
  std::unique_ptr<TBitmap> SkyBitmap;
  TMapPictures(Integer AW, Integer AH) : W(AW), H(AH) {
    // Integer division cuts the fractions off: 1024 x 512 gives (102, 51) to (921, 409).
    Path = {W / 10, H / 10, W * 9 / 10, H * 8 / 10};
    auto R = Blank(W, H);
    DrawLine(R.get(), Path.Left, Path.Top, Path.Right, Path.Bottom);
    Road = GifBytes(R.get());
    SkyBitmap = Satellite(W, H);
    Sky = GifBytes(SkyBitmap.get());
  }
};

// The kind of map is chosen by the query text alone; the size asked for is ignored, so P must be
// built for the size the test expects to be requested.
THttpReply ServeMaps(const THttpRequest& R, const TMapPictures& P) {
  if (R.Target.find("maptype=roadmap") != std::string::npos) return THttpReply::Ok("image/gif", P.Road);
  if (R.Target.find("maptype=satellite") != std::string::npos) return THttpReply::Ok("image/gif", P.Sky);
  return THttpReply::Error(400, "Bad Request");
}

// The key holds a space and an ampersand on purpose: both must be escaped to survive in a query.
TStaticMapService LocalService(const TLocalHttpServer& Server) { return {"http", Server.Host(), "se cret&x"}; }

// The key's query item of a URL, "|" as sent on the wire ("%7C") read back.
std::string Query(const std::string& Target, const std::string& Key) {
  // A plain text search, so Key must not also be the end of an earlier item's name.
  const size_t At = Target.find(Key + "=");
  if (At == std::string::npos) return "";
  const size_t End = Target.find('&', At);
  // Skips the name and its "=", then stops before the next "&" or at the end. For "path=ab&x" At
  // is 0 and End is 7, which leaves 7 - 0 - 4 - 1 = 2 characters, "ab".
  std::string V = Target.substr(At + Key.size() + 1, End == std::string::npos ? std::string::npos : End - At - Key.size() - 1);
  for (size_t P; (P = V.find("%7C")) != std::string::npos;) V.replace(P, 3, "|");
  return V;
}

}  // namespace

TEST(StaticMap, TheSatellitePictureIsCutAtTheRoadMapsPath) {
  // Corners 0.01 degrees apart near 47.3 N 15 E (zone 33) on a plot of
  // 1600 x 800 pixels: pictures of 1024 x 512 at zoom 16.
  const TMapPictures P(1024, 512);
  TLocalHttpServer Server([&](const THttpRequest& R) { return ServeMaps(R, P); });
  Double N0, E0, N1, E1;
  // Northing comes out first here, while GetStaticMapBitmap takes each corner as easting, then
  // northing.
  LatLonToUtm(33, 47.30, 15.00, N0, E0);
  LatLonToUtm(33, 47.31, 15.01, N1, E1);
  const auto Picture = GetStaticMapBitmap(LocalService(Server), 1600, 800, 33, E0, N0, E1, N1);
  ASSERT_TRUE(Picture);
  // The right and bottom edges are exclusive: 921 - 102 = 819 columns and 409 - 51 = 358 rows.
  ASSERT_EQ(Picture->Width(), P.Path.Right - P.Path.Left);
  ASSERT_EQ(Picture->Height(), P.Path.Bottom - P.Path.Top);
  for (const auto& [X, Y] : {std::pair<Integer, Integer>{0, 0}, {Picture->Width() - 1, Picture->Height() - 1}, {100, 50}})
    EXPECT_EQ(Picture->Image()->GetColor(X, Y), P.SkyBitmap->Image()->GetColor(P.Path.Left + X, P.Path.Top + Y));

  const auto Requests = Server.Requests();
  ASSERT_EQ(Requests.size(), 2u);
  for (const auto& R : Requests) {
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // The centre is the mean of the two corners.
    EXPECT_EQ(R.Target.rfind("/maps/api/staticmap?center=47.305000,15.005000&zoom=16&size=1024x512&format=gif&", 0), 0u)
        << R.Target;
    EXPECT_EQ(Query(R.Target, "key"), "se%20cret%26x");  // the key's characters cannot end it early
  }
  // The road map is requested first and carries the path, each corner as latitude, longitude.
  EXPECT_EQ(Query(Requests[0].Target, "path"), "color:0x123456FF|weight:2|47.300000,15.000000|47.310000,15.010000");
  EXPECT_EQ(Query(Requests[0].Target, "maptype"), "roadmap");
  EXPECT_EQ(Query(Requests[1].Target, "maptype"), "satellite");
  EXPECT_EQ(Requests[0].Headers.at("user-agent"), "views_tests");

  // Nothing to show asks for nothing.
  EXPECT_EQ(GetStaticMapBitmap(LocalService(Server), 0, 0, 33, E0, N0, E1, N1), nullptr);
  EXPECT_EQ(Server.Requests().size(), 2u);
}

TEST(StaticMap, TheCropStaysInsideBothPictures) {
  auto Road = Blank(100, 80);
  DrawLine(Road.get(), 20, 30, 80, 60);
  const auto Small = Satellite(50, 50);
  auto Part = CropStaticMap(Road.get(), Small.get());
  // The path's rectangle is 60 x 30 from (20, 30), but the satellite picture ends at 50, leaving
  // 50 - 20 = 30 columns and 50 - 30 = 20 rows.
  EXPECT_EQ(Part->Width(), 30);
  EXPECT_EQ(Part->Height(), 20);
  EXPECT_EQ(Part->Image()->GetColor(29, 19), Small->Image()->GetColor(49, 49));
  // Beside the satellite picture altogether, or no path: an empty picture.
  const auto Tiny = Satellite(10, 10);
  // The result is an empty bitmap, not a null pointer, so it can be used without a check.
  EXPECT_TRUE(CropStaticMap(Road.get(), Tiny.get())->Empty());
  EXPECT_TRUE(CropStaticMap(Blank(100, 80).get(), Small.get())->Empty());
}

TEST(StaticMap, FailedRequestsNameStatusAndAddressButNotTheKey) {
  TRestore<TInternetLimits> Keep(InternetLimits);
  InternetLimits.TimeoutMs = 300;
  const TMapPictures P(300, 200);
  // One pixel over the limit in width only, in an otherwise complete GIF.
  auto Huge = Blank(MaxStaticMapSide + 1, 1);
  const std::string HugeGif = GifBytes(Huge.get());
  std::string Reply;
  // The handler looks at Reply on every request, so one server plays all the cases; the loop sets
  // Reply before it asks.
  TLocalHttpServer Server([&](const THttpRequest& R) {
    if (Reply == "404") return THttpReply::Error(404, "Not Found", "<html>no such map</html>");
    if (Reply == "html") return THttpReply::Ok("text/html; charset=UTF-8", "<html>sign in first</html>");
    // Forty bytes keep the GIF signature but end before the picture is complete.
    if (Reply == "damaged") return THttpReply::Ok("image/gif", P.Road.substr(0, 40));
    if (Reply == "huge") return THttpReply::Ok("image/gif", HugeGif);
    if (Reply == "silent") {
      THttpReply S;
      S.Silent = true;
      return S;
    }
    return ServeMaps(R, P);
  });
  // Says is one piece of the expected message, so the 404 reply appears twice: once for the
  // address, once for the status. The 0.3 of the silent case is its 300 ms limit in seconds.
  const struct {
    std::string Reply, Says;
  } Cases[] = {
      {"404", "answered http://" + Server.Host() + "/maps/api/staticmap?center="},
      {"404", "with HTTP status 404 (Not Found)."},
      {"html", "is no GIF picture (\"text/html; charset=UTF-8\", 26 bytes)"},
      {"damaged", "cannot be read: GIF image"},
      {"huge", "cannot be read: GIF image"},
      {"silent", "did not answer within 0.3"},
  };
  for (const auto& C : Cases) {
    Reply = C.Reply;
    // Only the silent server is waited for to the end: the others answer,
    // however slowly a loaded machine lets them.
    InternetLimits.TimeoutMs = C.Reply == "silent" ? 300 : 30000;
    try {
      GetStaticMapBitmap(LocalService(Server), 300, 200, 33, 500000, 5240000, 501000, 5241000);
      ADD_FAILURE() << C.Reply << " gave a picture";
    } catch (const EStaticMapError& E) {
      EXPECT_NE(E.Message().find(C.Says), std::string::npos) << E.Message();
      // This piece of the key is the same raw and percent-encoded, so the check catches both
      // forms.
      EXPECT_EQ(E.Message().find("cret"), std::string::npos) << E.Message();
    }
  }
  // Corners that no UTM zone holds, and zone 0, are refused before any request.
  const size_t Asked = Server.Requests().size();
  EXPECT_THROW(GetStaticMapBitmap(LocalService(Server), 300, 200, 33, 500000, 1e9, 501000, 1e9), EStaticMapError);
  EXPECT_THROW(GetStaticMapBitmap(LocalService(Server), 300, 200, 0, 500000, 5240000, 501000, 5241000), EStaticMapError);
  EXPECT_EQ(Server.Requests().size(), Asked);
}

TEST(StaticMap, TheServiceComesFromTheSettingsFile) {
  const std::string File = TestTempPath("static_map.in");
  TRestore<std::string> Keep(StaticMapSettingsFile, File);
  // Without a Scheme https is used, and HTTP is accepted in capitals. A port stays with the host,
  // and a key is escaped and added only if one is set. A host with a path or query is refused.
  const struct {
    std::string Text;
    bool Usable;
    std::string Url, Says;
  } Cases[] = {
      {"", false, "", "No web map service is set. Give its address as \"Host\""},
      {"[StaticMap]\nHost=maps.example.org\n", true, "https://maps.example.org/p?a=1", ""},
      {"[StaticMap]\nScheme=HTTP\nHost=127.0.0.1:8080\nKey=k/1\n", true, "http://127.0.0.1:8080/p?a=1&key=k%2F1", ""},
      {"[StaticMap]\nHost=maps.example.org/evil?x=\n", false, "", "give only a name or address"},
      {"[StaticMap]\nScheme=ftp\nHost=maps.example.org\n", false, "", "\"Scheme\" in section [StaticMap]"},
  };
  for (const auto& C : Cases) {
    // The temporary stream closes at the end of this statement, so the text is on disk before it
    // is read; opening it again replaces the previous case's text.
    std::ofstream(File) << C.Text;
    TStaticMapService Service;
    std::string Problem;
    EXPECT_EQ(ReadStaticMapService(Service, Problem), C.Usable) << C.Text;
    if (C.Usable) {
      EXPECT_EQ(StaticMapUrl(Service, "/p?a=1"), C.Url);
    } else {
      EXPECT_NE(Problem.find(C.Says), std::string::npos) << Problem;
      // Each refusal must also name the settings file, so the user knows where to correct it.
      EXPECT_NE(Problem.find(File), std::string::npos) << Problem;
    }
  }
  std::remove(File.c_str());
  // Only the key's value is replaced; the items before and after it stay readable.
  EXPECT_EQ(UrlWithoutKey("http://h/p?a=1&key=abc&b=2"), "http://h/p?a=1&key=...&b=2");
}

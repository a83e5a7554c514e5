// Wide polylines as the picture draws them: two writers' tapered segments
// at a slight bend without a spike, the band at the size drawn (its dashes
// where the pattern shows, the band itself where it cannot, on the map's
// recording too), and (as cases of the hostile sizes' own CTest entry)
// 10^4 and 10^5 wide half circles read, painted and exported at about the
// cost of their twins.
#include "cad/model/entities/DXFCurves.h"
#include "cad/picture/DXFImage.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Metafile.h"
#include "tests/cad/io/DxfGroupWriter.h"
#include "tests/cad/picture/DxfPictureSupport.h"
#include "tests/support/CpuTime.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/WorkCost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

namespace {

// A layer ROUTE drawn DASHED: dash 0.5, gap 0.25.
const char* const WideDashTables =
    "0\nTABLE\n2\nLTYPE\n0\nLTYPE\n2\nDASHED\n70\n0\n72\n65\n73\n2\n40\n0.75\n49\n0.5\n49\n-0.25\n0\nENDTAB\n"
    "0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nROUTE\n70\n0\n62\n7\n6\nDASHED\n0\nENDTAB\n";

// One light-weight polyline of Count vertices zigzagging between x = 0 and
// x = Across, Step up each, with the bulges +1 and -1 in turn (half circles
// as wide as the drawing), of the constant width Band (none when 0); on the
// dashed layer or the continuous layer 0; the patterns' scale LtScale.
// The polyline lies in the plane of its Extrusion: the drawing's, one
// tilted out of it, one seen edge on (a thin strip along x) or nearly so.
using TExtrusion = std::array<const char*, 3>;
const TExtrusion Plan{"0", "0", "1"}, Tilted{"0", "0.6", "0.8"}, EdgeOn{"0", "-1", "0"},
    NearlyEdgeOn{"0.8", "0", "0.0008"};

// Writes the extrusion of a polyline that does not lie in the drawing's plane.
void PutExtrusion(TDxfGroups& W, const TExtrusion& Extrusion) {
  if (Extrusion != Plan) W.G(210, Extrusion[0]).G(220, Extrusion[1]).G(230, Extrusion[2]);
}

std::string WideHalfCircles(Integer Count, double Across, double Step, double Band, bool Dashed,
                            double LtScale = 1, const TExtrusion& Extrusion = Plan, double Climb = 0) {
  TDxfGroups W;
  W.G(0, "SECTION").G(2, "HEADER").G(9, "$LTSCALE").G(40, TDxfGroups::Num(LtScale)).G(0, "ENDSEC");
  W.G(0, "SECTION").G(2, "TABLES").Raw(WideDashTables).G(0, "ENDSEC");
  W.BeginEntities();
  if (Climb != 0) {
    // A 2-D POLYLINE whose vertices climb Climb each: its arcs rise along
    // them (as a hostile writer's or a DWG's vertices make them).
    const char* Layer = Dashed ? "ROUTE" : "0";
    W.G(0, "POLYLINE").G(8, Layer).G(66, "1").G(10, "0").G(20, "0").G(30, "0").G(70, "0");
    W.G(40, TDxfGroups::Num(Band)).G(41, TDxfGroups::Num(Band));
    PutExtrusion(W, Extrusion);
    for (Integer I = 0; I < Count; ++I) {
      W.G(0, "VERTEX").G(8, Layer).G(10, TDxfGroups::Num(I % 2 == 0 ? 0.0 : Across));
      W.G(20, TDxfGroups::Num(I * Step)).G(30, TDxfGroups::Num(I * Climb)).G(42, I % 2 == 0 ? "1" : "-1");
    }
    W.G(0, "SEQEND").G(8, Layer);
    return W.EndSection().Eof().Text();
  }
  W.G(0, "LWPOLYLINE").G(8, Dashed ? "ROUTE" : "0").G(90, std::to_string(Count)).G(70, "0");
  if (Band != 0) W.G(43, TDxfGroups::Num(Band));
  PutExtrusion(W, Extrusion);
  for (Integer I = 0; I < Count; ++I)
    W.G(10, TDxfGroups::Num(I % 2 == 0 ? 0.0 : Across)).G(20, TDxfGroups::Num(I * Step)).G(42, I % 2 == 0 ? "1" : "-1");
  return W.EndSection().Eof().Text();
}

// Count closed light-weight polylines of two half circles each about the
// origin, the radius 300 + 0.01 i, of width 2, on the dashed layer (its
// pattern scaled to 3 units, which shows at the map's size) or the
// continuous layer 0.
std::string WideRings(Integer Count, bool Dashed) {
  TDxfGroups W;
  W.G(0, "SECTION").G(2, "HEADER").G(9, "$LTSCALE").G(40, "4").G(0, "ENDSEC");
  W.G(0, "SECTION").G(2, "TABLES").Raw(WideDashTables).G(0, "ENDSEC");
  W.BeginEntities();
  for (Integer I = 0; I < Count; ++I) {
    const std::string R = TDxfGroups::Num(300 + 0.01 * I);
    W.G(0, "LWPOLYLINE").G(8, Dashed ? "ROUTE" : "0").G(90, "2").G(70, "1").G(43, "2");
    W.G(10, "-" + R).G(20, "0").G(42, "1").G(10, R).G(20, "0").G(42, "1");
  }
  return W.EndSection().Eof().Text();
}

TcdDXFPolyline* FirstPolyline(TcdDXFImage& Image) {
  for (const auto& E : Model(*Image.Converter())->Children())
    if (auto* P = dynamic_cast<TcdDXFPolyline*>(E.get())) return P;
  return nullptr;
}

// The bitmap of the picture at Scale pixels a unit, and its inked pixels.
using TWidePicture = TInkedPicture;

TWidePicture PaintedAtScale(TcdDXFImage& Image, double Scale) {
  const TCADBox3D& Box = Image.DrawingBox;
  const TRect R{0, 0, static_cast<Integer>(std::lround(std::fabs(Box.x2 - Box.x1) * Scale)),
                static_cast<Integer>(std::lround(std::fabs(Box.y1 - Box.y2) * Scale))};
  TWidePicture P{std::make_unique<TBitmap>(R.Right + 1, R.Bottom + 1), 0};
  Image.PaintInRect(P.Bitmap->Canvas(), R);
  P.Inked = InkedPixels(*P.Bitmap);
  return P;
}

bool SameBandPixels(const TWidePicture& A, const TWidePicture& B) {
  TCanvas* CA = A.Bitmap->Canvas();
  TCanvas* CB = B.Bitmap->Canvas();
  if (A.Bitmap->Width() != B.Bitmap->Width() || A.Bitmap->Height() != B.Bitmap->Height()) return false;
  for (Integer Y = 0; Y < A.Bitmap->Height(); ++Y)
    for (Integer X = 0; X < A.Bitmap->Width(); ++X)
      if (CA->Pixels(X, Y) != CB->Pixels(X, Y)) return false;
  return true;
}

}  // namespace

// Two writers' polylines (tests/data/cad) of two segments 10 units long
// that meet at a 0.1 degree bend, each tapering from width 0 to 0.5: a
// POLYLINE by its default end width (group 41 without 40), an LWPOLYLINE by
// its vertices' widths. The joint took the crossing of the segments' sides,
// 133 units off: a wedge from x = -133 to 153. Each segment keeps its own
// sides now, and the box holds the band, no more.
TEST(DxfWidePolyline, TaperedSegmentsAtASlightBendKeepTheirSides) {
  const TCADPoint3D End{19.999985, 0.017453, 0};
  const double Length = std::hypot(End.x - 10, End.y);
  const double Dx = (End.x - 10) / Length, Dy = End.y / Length;
  // Each segment from a point to a quarter unit each side of its end.
  const TCADPoint3D Expected[8] = {{0, 0, 0},
                                   {0, 0, 0},
                                   {10, 0.25, 0},
                                   {10, -0.25, 0},
                                   {10, 0, 0},
                                   {10, 0, 0},
                                   {End.x - 0.25 * Dy, End.y + 0.25 * Dx, 0},
                                   {End.x + 0.25 * Dy, End.y - 0.25 * Dx, 0}};
  for (const char* Name : {"tapered_polyline_slight_bend.dxf", "tapered_lwpolyline_slight_bend.dxf"}) {
    SCOPED_TRACE(Name);
    RegisterDXFImageClass();
    TcdDXFImage Image;
    Image.LoadFromFile(std::string(SURVEY_TEST_DATA "/cad/") + Name);
    TcdDXFPolyline* P = FirstPolyline(Image);
    ASSERT_NE(P, nullptr);
    const std::vector<TCADPoint3D>& O = P->OutlinePoints();
    ASSERT_EQ(O.size(), 8u);
    for (size_t K = 0; K < 8; ++K)
      EXPECT_TRUE(std::hypot(O[K].x - Expected[K].x, O[K].y - Expected[K].y) < 1e-9)
          << K << ": " << O[K].x << " " << O[K].y;
    TCADBox3D Box;
    P->GetEntityBox(Box);
    for (const TCADBox3D& B : {Box, Image.DrawingBox}) {
      EXPECT_NEAR(B.x1, 0, 1e-9);
      EXPECT_NEAR(B.x2, Expected[7].x, 1e-9);
      EXPECT_NEAR(B.y1, Expected[6].y, 1e-9);
      EXPECT_NEAR(B.y2, -0.25, 1e-9);
    }
  }
}

// Drawn from its vertices at the size drawn, a band of half circles still
// covers its width along the arcs: one half circle of radius 40 and width
// 20 about (50, 50), one unit a pixel, inked across the band and nowhere
// beyond it.
TEST(DxfWidePolyline, TheBandCoversItsWidthAtTheSizeDrawn) {
  auto Image = PictureOfDxfText(FramedDrawing(
      [](TDxfGroups& W) {
        W.G(0, "LWPOLYLINE").G(8, "0").G(90, "2").G(70, "0").G(43, "20");
        W.G(10, "10").G(20, "50").G(42, "1").G(10, "90").G(20, "50");
      },
      WideDashTables, {}, "AC1015"));
  TBitmap B(101, 101);
  Image->PaintInRect(B.Canvas(), TRect{0, 0, 101, 101});
  Integer Off = 0, Missing = 0;
  for (Integer Y = 0; Y <= 100; ++Y)
    for (Integer X = 0; X <= 100; ++X) {
      // The framing points (0, 0) and (100, 100) are not the band's.
      if ((X < 3 && Y > 97) || (X > 97 && Y < 3)) continue;
      // Device y runs down: the half circle below y 50 lies below row 50.
      const double R = std::hypot(X - 50.0, Y - 50.0);
      const bool Inked = B.Canvas()->Pixels(X, Y) != clWhite;
      if (Inked && (std::fabs(R - 40) > 11.5 || Y < 49)) ++Off;
      if (!Inked && std::fabs(R - 40) < 7 && Y > 51) ++Missing;
    }
  EXPECT_EQ(Off, 0) << "ink beyond the band";
  EXPECT_EQ(Missing, 0) << "holes in the band";
}

// A wide polyline made its dash pieces, and its band of them, whatever the
// size it was drawn at. Under two pixels a pattern draws the band as its
// continuous twin does; at ten pixels a unit the gaps cross the band.
TEST(DxfWidePolyline, TheBandShowsTheDashesThePatternShows) {
  auto Dashed = PictureOfDxfText(WideHalfCircles(21, 100, 5, 2, true));
  auto Continuous = PictureOfDxfText(WideHalfCircles(21, 100, 5, 2, false));
  // One pixel a unit: the pattern repeats every 0.75 pixels.
  EXPECT_TRUE(SameBandPixels(PaintedAtScale(*Dashed, 1), PaintedAtScale(*Continuous, 1))) << "the continuous band";
  // Ten pixels a unit: dashes of 5 pixels, gaps of 2.5 across a band of 20.
  const TWidePicture Zoomed = PaintedAtScale(*Dashed, 10);
  const TWidePicture ZoomedBand = PaintedAtScale(*Continuous, 10);
  EXPECT_LT(Zoomed.Inked, ZoomedBand.Inked * 85 / 100) << "the gaps show";
  EXPECT_GT(Zoomed.Inked, ZoomedBand.Inked / 2);
}

// The map records its background at some 33,000 pixels, where the band's
// pattern shows: every dash of the band was recorded (10^4 half circles
// took 10 s and 680 MB against 0.5 s). Its arcs are recorded whole with
// their pattern now, their dashes cut where the recording is played: the
// continuous twin's band at a pixel a unit, the gaps at ten pixels as a
// paint at that size shows them, and zoomed in on the middle of the
// picture; also where the map's rectangle stretches y a little more than x.
// The same for a band as wide as its arcs' diameter (its dashes wedges that
// meet at the centres), for one in a plane tilted out of the drawing's and
// for one there whose arcs climb to other heights, all of which were still
// recorded dash by dash.
TEST(DxfWidePolyline, TheMapsRecordingCutsTheBandsDashesAtTheSizeItIsShown) {
  const struct {
    const char* Name;
    Integer Count;
    double Across, Step, Band, LtScale;
    TExtrusion Extrusion;
    long Off;  // pixels of ink more than a pixel off the band
    double Climb = 0;
  } Bands[] = {
      {"a band of width 2", 21, 100, 5, 2, 1, Plan, 0},
      // Half circles of radius 18, each a half disc of twice that, on a
      // 3-unit pattern.
      {"a band as wide as its arcs' diameter", 11, 20, 30, 1000, 4, Plan, 0},
      // Ellipses whose pieces are cut apart from the recorded band's: a
      // dash's corner may round a pixel further out at a few places.
      {"a band in a tilted plane", 21, 100, 5, 2, 1, Tilted, 8},
      // Each half circle rises 3 units along it: the band moves across
      // the view as it turns.
      {"a band that climbs in a tilted plane", 21, 100, 5, 2, 1, Tilted, 8, 3},
  };
  for (const auto& C : Bands) {
    SCOPED_TRACE(C.Name);
    auto Dashed =
        PictureOfDxfText(WideHalfCircles(C.Count, C.Across, C.Step, C.Band, true, C.LtScale, C.Extrusion, C.Climb));
    auto Continuous =
        PictureOfDxfText(WideHalfCircles(C.Count, C.Across, C.Step, C.Band, false, C.LtScale, C.Extrusion, C.Climb));
    const TCADBox3D& Box = Dashed->DrawingBox;
    const double BW = std::fabs(Box.x2 - Box.x1), BH = std::fabs(Box.y1 - Box.y2);
    for (const double Stretch : {1.0, 1.005}) {
      SCOPED_TRACE(Stretch);
      Integer W = 0, H = 0;
      ExportSizeAsTheMap(*Dashed, 1000000, W, H);
      H = static_cast<Integer>(std::lround(H * Stretch));
      std::unique_ptr<TMetafile> DashedMeta(Dashed->ExportToMetafile(W, H));
      std::unique_ptr<TMetafile> BandMeta(Continuous->ExportToMetafile(W, H));
      EXPECT_LT(MetafileBytes(*DashedMeta), 2 * MetafileBytes(*BandMeta)) << "no dash recorded";

      // Scale pixels a unit of the wider band's box, at most 2,000 pixels a side.
      auto At = [&](double Scale) {
        Scale = std::min(Scale, 2000 / std::max(BW, BH));
        return TRect{0, 0, static_cast<Integer>(std::lround(BW * Scale)),
                     static_cast<Integer>(std::lround(BH * Scale * Stretch))};
      };
      // Where the pattern repeats within a pixel.
      const TRect Fine = At(1 / C.LtScale);
      EXPECT_TRUE(SameBandPixels(PlayedAt(*DashedMeta, Fine, Fine.Right + 1, Fine.Bottom + 1),
                                 PlayedAt(*BandMeta, Fine, Fine.Right + 1, Fine.Bottom + 1)))
          << "the continuous band at a pixel a unit";

      const TRect Coarse = At(10);
      const TWidePicture Shown = PlayedAt(*DashedMeta, Coarse, Coarse.Right + 1, Coarse.Bottom + 1);
      const TWidePicture Band = PlayedAt(*BandMeta, Coarse, Coarse.Right + 1, Coarse.Bottom + 1);
      EXPECT_LT(Shown.Inked, Band.Inked * 85 / 100) << "the gaps show";
      EXPECT_GT(Shown.Inked, Band.Inked / 2);
      if (Stretch == 1.0) {
        const TWidePicture Painted = PaintedAtScale(*Dashed, static_cast<double>(Coarse.Right) / BW);
        EXPECT_NEAR(Shown.Inked, Painted.Inked, Painted.Inked / 20) << "as a paint at that size draws them";
      }
      // Every dash on the band (the two are rounded apart).
      EXPECT_LE(InkedAPixelOff(Shown, Band), C.Off) << "ink off the band";

      // Forty pixels a unit, 400 x 400 pixels of the middle.
      const TRect Deep{0, 0, static_cast<Integer>(std::lround(BW * 40)),
                       static_cast<Integer>(std::lround(BH * 40 * Stretch))};
      const TRect Window{200 - Deep.Right / 2, 200 - Deep.Bottom / 2, 200 - Deep.Right / 2 + Deep.Right,
                         200 - Deep.Bottom / 2 + Deep.Bottom};
      const TWidePicture Zoomed = PlayedAt(*DashedMeta, Window, 400, 400);
      const TWidePicture ZoomedBand = PlayedAt(*BandMeta, Window, 400, 400);
      EXPECT_GT(ZoomedBand.Inked, 2000);
      EXPECT_LT(Zoomed.Inked, ZoomedBand.Inked * 85 / 100) << "the gaps show zoomed in";
      EXPECT_GT(Zoomed.Inked, ZoomedBand.Inked / 2);
    }
  }
}

// A band seen edge on is a thin strip; the map recorded it dash by dash
// (1,500 half circles, a 61 MB recording). Recorded whole with its pattern,
// as a band in any plane is, it plays as its continuous twin where the
// pattern is finer than two pixels, and zoomed in on the middle of its arc
// (its dashes cut there, along the arc) it inks the twin's strip and no
// more. The same for a band a thousandth of edge on (a thin ellipse). One
// half circle of radius 40 and width 2 in each, its strip through the
// middle of a 100 x 100 drawing.
TEST(DxfWidePolyline, ABandSeenEdgeOnShowsAsAThinStripOnTheMap) {
  const struct {
    const char* Name;
    TExtrusion Extrusion;
    const char* X0;
    const char* Elevation;  // the plane's distance from the origin
    TPoint Middle;          // the middle of the arc as drawn at a pixel a unit
  } Cases[] = {
      // Object x along x, the strip at y = 50.
      {"edge on", EdgeOn, "10", "-50", {50, 50}},
      // Object x along y, object y along z (and a thousandth along -x), the
      // strip at x = 50.
      {"a thousandth of edge on", NearlyEdgeOn, "10", "50", {50, 50}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto Band = [&](bool Dashed) {
      return PictureOfDxfText(FramedDrawing(
          [&](TDxfGroups& W) {
            W.G(0, "LWPOLYLINE").G(8, Dashed ? "ROUTE" : "0").G(90, "2").G(70, "0").G(38, C.Elevation).G(43, "2");
            PutExtrusion(W, C.Extrusion);
            W.G(10, C.X0).G(20, "0").G(42, "1").G(10, "90").G(20, "0");
          },
          WideDashTables, {}, "AC1015"));
    };
    auto Dashed = Band(true), Continuous = Band(false);
    Integer W = 0, H = 0;
    ExportSizeAsTheMap(*Dashed, 1000000, W, H);
    std::unique_ptr<TMetafile> DashedMeta(Dashed->ExportToMetafile(W, H));
    std::unique_ptr<TMetafile> BandMeta(Continuous->ExportToMetafile(W, H));
    EXPECT_LT(MetafileBytes(*DashedMeta), 2 * MetafileBytes(*BandMeta)) << "no dash recorded";
    // A pixel a unit: the pattern repeats every 0.75 pixels.
    const TWidePicture Fine = PlayedAt(*DashedMeta, {0, 0, 100, 100}, 101, 101);
    EXPECT_TRUE(SameBandPixels(Fine, PlayedAt(*BandMeta, {0, 0, 100, 100}, 101, 101))) << "the twin's strip";
    EXPECT_LT(Fine.Inked, 250) << "a thin strip";
    // Forty pixels a unit, 400 x 400 pixels about the middle of the arc:
    // dashes of 20 pixels, gaps of 10 where the strip is thinnest.
    const TRect Deep{200 - 40 * C.Middle.X, 200 - 40 * C.Middle.Y, 200 - 40 * C.Middle.X + 4000,
                     200 - 40 * C.Middle.Y + 4000};
    const TWidePicture Zoomed = PlayedAt(*DashedMeta, Deep, 400, 400);
    const TWidePicture ZoomedBand = PlayedAt(*BandMeta, Deep, 400, 400);
    EXPECT_GE(ZoomedBand.Inked, 400);
    EXPECT_LT(Zoomed.Inked, ZoomedBand.Inked * 9 / 10) << "the gaps show zoomed in";
    EXPECT_GT(Zoomed.Inked, ZoomedBand.Inked / 2);
    EXPECT_EQ(InkedAPixelOff(Zoomed, ZoomedBand), 0) << "ink off the strip";
  }
  // The finding of 1,000 half circles in an upright plane (a strip along
  // y), played as the map does across 1920 x 1080 pixels and zoomed in ten
  // times on its middle: millions of dashes, in batches, on the strip.
  const std::array<std::string, 2> Finding = FindingAndTwin("edge_on_wide_dashed_band.dxf", "\n6\nDASHX\n");
  auto ZoomedIn = [](const std::string& Text) {
    auto Image = PictureOfDxfText(Text);
    std::unique_ptr<TMetafile> Meta = ExportAsTheMap(*Image);
    return PlayedAt(*Meta, {-8640, -4860, 10560, 5940}, 1920, 1080);
  };
  const TWidePicture Strip = ZoomedIn(Finding[0]), Shown = ZoomedIn(Finding[1]);
  EXPECT_GT(Shown.Inked, Strip.Inked / 2);
  EXPECT_EQ(InkedAPixelOff(Shown, Strip), 0) << "ink off the finding's strip";
}

// 10^5 half circles 1000 units wide, one unit apart, of width 2: on a layer
// of a 0.75-unit pattern they made every dash and its band at the load
// (10^4 of them took more than 90 s); on a continuous layer they held an
// outline of 47 pieces an arc (15 s and 1.2 GB against 0.7 s and 104 MB
// without width). 10^4 of them, where the map records the pattern's dashes
// large enough to show, recorded every dash (10 s and 680 MB against 0.5 s
// and 50 MB). Read, painted at 1000 pixels and exported as the map's
// background: the dashed band at most twice its continuous twin, time and
// memory; the band at most five times the time and twice the memory of the
// same half circles without width (it measures about four, under a loaded
// machine a hair over; the fault it guards was twenty).
TEST(DxfWidePolylineHostileSizes, ReadPaintedAndExportedAtAboutTheCostOfTheirTwins) {
  const struct {
    const char* Name;
    Integer Count;
    bool Dashed[2];  // the twin's, the polyline's
    double Band[2];
    double Time, Memory;
  } Cases[] = {
      {"dashed band against continuous band", 100000, {false, true}, {2, 2}, 2, 2},
      {"dashed band whose dashes the map's recording shows", 10000, {false, true}, {2, 2}, 2, 2},
      {"band against no width", 100000, {false, false}, {0, 2}, 5, 2},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::string Texts[2];
    for (size_t K = 0; K < 2; ++K) Texts[K] = WideHalfCircles(C.Count, 1000, 1, C.Band[K], C.Dashed[K]);
    std::vector<std::function<void()>> Works;
    for (size_t K = 0; K < 2; ++K)
      Works.push_back([&, K] {
        auto Image = PictureOfDxfText(Texts[K]);
        TBitmap B(1001, 1001);
        Image->PaintInRect(B.Canvas(), TRect{0, 0, 1000, 1000});
        std::unique_ptr<TMetafile> Meta = ExportAsTheMap(*Image);
        EXPECT_FALSE(Meta->Empty());
      });
    // The twin's and the polyline's in turn: a second of processor time is
    // easily stretched by what else the machine runs.
    const std::vector<TWorkCost> Cost = WorkCostsInTurns(Works);
    const long Growth[2] = {Cost[0].Growth, Cost[1].Growth};
    EXPECT_LT(TimesAsLong(Cost[1], Cost[0]), C.Time * SanitizerRatioFactor) << "processor seconds against the twin";
    if (Growth[0] >= 0 && Growth[1] >= 0) {
      EXPECT_LT(Growth[1], C.Memory * Growth[0]) << "bytes taken against the twin";
    }
  }
}

// On the map's path (read, recorded as the map's background, played across
// 1920 x 1080 pixels) a wide dashed band whose dashes the recording shows
// costs at most twice its continuous twin in time, memory and recording,
// and its recording played again (a repaint) at most twice the twin's:
// the finding of 100 half circles of radius 500 and width 1000 on a
// 0.75-unit pattern (2.5 s and a 4.6 MB recording against 0.01 s and 39 KB),
// and 1,000 half circles of width 2 in a plane tilted out of the drawing's
// (3 s and 41 MB against 0.2 s and 0.6 MB), each band recorded dash by dash;
// 2,000 rings of width 2 about one centre, whose millions of small dashes
// played at the window's size were filled and outlined through the scan of
// each whole batch at 3-4 times their twin's cost. Bands seen edge on or
// within a thousandth of it were still cut at the recording's size: the
// finding of 1,000 half circles of width 2 in an upright plane (1.4 s, a
// 40 MB recording against 0.2 s and 0.55 MB), 1,500 of them in another
// (12 times the twin, a 61 MB recording, every repaint 40 times the
// twin's), 1,500 tilted to a thousandth of edge on (9 times); played
// stretched across the thin strip they show, a band's dashes were cut
// where they could not show along it. The finding of 600 wide bulged
// polylines on a line type of two 0 elements (a pattern of no length) was
// played point by point, filled out to the recording's bounds (1 s a
// repaint against 0.02 s).
TEST(DxfWidePolylineHostileSizes, PlayedOnTheMapsPathAtAboutTheCostOfTheirContinuousTwins) {
  // The rings' millions of small dashes show at the window's size, each a
  // figure of its own where the twin fills one band; their line's dashes,
  // drawn over the band's, took them to 2.1 to 2.4 times the twin's repaint
  // (each dash cut, placed and drawn twice): all to twice.
  const struct {
    const char* Name;
    std::array<std::string, 2> Texts;  // the twin's, the band's
    double Bound = 2;
  } Cases[] = {
      {"a band as wide as its arcs' diameter",
       FindingAndTwin("wide_band_width_of_its_diameter_dashed.dxf", "\n6\nDASHED\n")},
      {"a band in a tilted plane",
       {WideHalfCircles(1000, 1000, 1, 2, false, 1, Tilted), WideHalfCircles(1000, 1000, 1, 2, true, 1, Tilted)}},
      {"rings about one centre", {WideRings(2000, false), WideRings(2000, true)}},
      {"a band seen edge on", FindingAndTwin("edge_on_wide_dashed_band.dxf", "\n6\nDASHX\n")},
      {"a band seen edge on from another side",
       {WideHalfCircles(1500, 1000, 1, 2, false, 1, EdgeOn), WideHalfCircles(1500, 1000, 1, 2, true, 1, EdgeOn)}},
      {"a band a thousandth of edge on",
       {WideHalfCircles(1500, 1000, 1, 2, false, 1, NearlyEdgeOn),
        WideHalfCircles(1500, 1000, 1, 2, true, 1, NearlyEdgeOn)}},
      {"bulged bands on a pattern of no length", FindingAndTwin("wide_bulged_zero_pattern.dxf", "\n6\nDASHY\n")},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TWorkCost Repaint[2];
    size_t Bytes[2] = {};
    std::vector<std::function<void()>> Works;
    for (size_t K = 0; K < 2; ++K)
      Works.push_back([&, K] {
        SCOPED_TRACE(K == 0 ? "twin" : "band");
        auto Image = PictureOfDxfText(C.Texts[K]);
        std::unique_ptr<TMetafile> Meta = ExportAsTheMap(*Image);
        Bytes[K] = MetafileBytes(*Meta);
        EXPECT_GT(PlayedAt(*Meta, {0, 0, 1920, 1080}, 1920, 1080).Inked, 0);
        TBitmap Again(1920, 1080);
        const double Replayed = CpuSecondsOf(
            [&] { PlayEnhMetaFile(Again.Canvas()->Handle(), Meta->Handle(), TRect{0, 0, 1920, 1080}); });
        Repaint[K].Seconds = Repaint[K].Runs.empty() ? Replayed : std::min(Repaint[K].Seconds, Replayed);
        Repaint[K].Runs.push_back(Replayed);
      });
    // The twin's and the band's in turn.
    const std::vector<TWorkCost> Cost = WorkCostsInTurns(Works);
    const long Growth[2] = {Cost[0].Growth, Cost[1].Growth};
    EXPECT_LT(TimesAsLong(Cost[1], Cost[0]), C.Bound * SanitizerRatioFactor) << "processor seconds against the twin";
    EXPECT_LT(TimesAsLong(Repaint[1], Repaint[0]), C.Bound * SanitizerRatioFactor) << "a repaint against the twin's";
    EXPECT_LT(Bytes[1], 2 * Bytes[0]) << "the recording against the twin's";
    if (Growth[0] >= 0 && Growth[1] >= 0) {
      EXPECT_LT(Growth[1], 2 * Growth[0]) << "bytes taken against the twin";
    }
  }
}

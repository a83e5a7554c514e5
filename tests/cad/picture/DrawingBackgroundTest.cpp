// A drawing shown as the map shows its background (PaintDrawingBackground):
// over a window of 1920 x 1080 pixels, the drawing box from the window's
// first pixel to its last, or zoomed in about a point of it. Whatever the
// zoom and whatever the drawing's shape, a plain point is a dot of a pixel
// or two within a pixel of its place, a line stands within a pixel of its
// place, and a frame on the box inks the window's edge pixels.
#include "cad/picture/DrawingBackground.h"

#include "cad/model/entities/DXFCurves.h"
#include "cad/picture/DXFImage.h"
#include "cad/picture/RecordedDashes.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Metafile.h"
#include "tests/cad/io/DxfGroupWriter.h"
#include "tests/cad/picture/DxfPictureSupport.h"
#include "tests/support/WorkCost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int WindowW = 1920, WindowH = 1080;

// A drawing and its recording, shown as the map shows it.
struct TShownDrawing {
  std::unique_ptr<TcdDXFImage> Picture;
  std::unique_ptr<TMetafile> Recording;
  TCADBox3D Box;

  explicit TShownDrawing(std::unique_ptr<TcdDXFImage> P) : Picture(std::move(P)) {
    Recording.reset(RecordDrawingBackground(*Picture));
    Box = Picture->DrawingBox;
  }
  // The frame of the box zoomed Zoom times about the drawing point (X, Y)
  // at the window's middle: its near corner's pixel and its far corner's.
  TRect FrameAbout(double Zoom, double X, double Y) const {
    const double SX = Zoom * (WindowW - 1) / (Box.x2 - Box.x1), SY = Zoom * (WindowH - 1) / (Box.y1 - Box.y2);
    const double Left = WindowW / 2 - (X - Box.x1) * SX, Top = WindowH / 2 - (Box.y1 - Y) * SY;
    const auto Px = [](double V) { return static_cast<Integer>(std::lround(V)); };
    return {Px(Left), Px(Top), Px(Left + (Box.x2 - Box.x1) * SX), Px(Top + (Box.y1 - Box.y2) * SY)};
  }
  // Where the point (X, Y) of the drawing lands in Frame (not rounded; the
  // box's y1 is its top).
  static double Across(const TRect& Frame, const TCADBox3D& B, double X) {
    return Frame.Left + (X - B.x1) / (B.x2 - B.x1) * (Frame.Right - Frame.Left);
  }
  static double Down(const TRect& Frame, const TCADBox3D& B, double Y) {
    return Frame.Top + (B.y1 - Y) / (B.y1 - B.y2) * (Frame.Bottom - Frame.Top);
  }
  std::unique_ptr<TBitmap> Shown(const TRect& Frame) const {
    auto B = std::make_unique<TBitmap>(WindowW, WindowH);
    EXPECT_TRUE(PaintDrawingBackground(Picture.get(), *Recording, B->Canvas()->Handle(), Frame, {}));
    return B;
  }
};

bool Inked(TBitmap& B, int X, int Y) {
  return X >= 0 && Y >= 0 && X < B.Width() && Y < B.Height() && B.Canvas()->Pixels(X, Y) != clWhite;
}

// The inked pixels within Reach of (X, Y), and the box they span.
struct TDot {
  int Pixels = 0, Left = 1 << 30, Top = 1 << 30, Right = -(1 << 30), Bottom = -(1 << 30);
};

TDot DotAround(TBitmap& B, double X, double Y, int Reach = 6) {
  TDot D;
  const int CX = static_cast<int>(std::lround(X)), CY = static_cast<int>(std::lround(Y));
  for (int PY = CY - Reach; PY <= CY + Reach; ++PY)
    for (int PX = CX - Reach; PX <= CX + Reach; ++PX)
      if (Inked(B, PX, PY)) {
        ++D.Pixels;
        D.Left = std::min(D.Left, PX);
        D.Top = std::min(D.Top, PY);
        D.Right = std::max(D.Right, PX);
        D.Bottom = std::max(D.Bottom, PY);
      }
  return D;
}

// A dot of at most 2 x 2 pixels within a pixel of (X, Y).
void ExpectDotAt(TBitmap& B, double X, double Y, const std::string& What) {
  const TDot D = DotAround(B, X, Y);
  ASSERT_GT(D.Pixels, 0) << What << " at " << X << ", " << Y;
  EXPECT_LE(D.Right - D.Left + 1, 2) << What;
  EXPECT_LE(D.Bottom - D.Top + 1, 2) << What;
  EXPECT_LE(std::max(std::fabs(D.Left - X), std::fabs(D.Right - X)), 1.5) << What << " across";
  EXPECT_LE(std::max(std::fabs(D.Top - Y), std::fabs(D.Bottom - Y)), 1.5) << What << " down";
}

// A frame Across x Down from the origin with wells (plain points) at the
// tenths of its long side, on its middle line.
std::string FrameWithWells(double W, double H) {
  TDxfGroups G;
  G.G(0, "SECTION").G(2, "HEADER").G(9, "$ACADVER").G(1, "AC1015").G(0, "ENDSEC");
  G.BeginEntities();
  G.Line("F1", "0", 0, 0, W, 0).Line("F2", "0", W, 0, W, H).Line("F3", "0", W, H, 0, H).Line("F4", "0", 0, H, 0, 0);
  for (int K = 1; K < 10; ++K) {
    const double X = W >= H ? W * K / 10 : W / 2, Y = W >= H ? H / 2 : H * K / 10;
    G.G(0, "POINT").G(8, "0").G(10, TDxfGroups::Num(X)).G(20, TDxfGroups::Num(Y));
  }
  return G.EndSection().Eof().Text();
}

std::vector<TCADPoint3D> PointsOfLayout(TcdDXFImage& P) {
  std::vector<TCADPoint3D> Points;
  for (const auto& Child : P.Converter()->ModelLayout()->Block()->Children())
    if (auto* Point = dynamic_cast<TcdDXFPoint*>(Child.get())) Points.push_back(Point->BasePoint());
  return Points;
}

// A number as a DXF holds it, to its last digit, whatever the locale.
std::string Exact(double V) {
  char Buffer[32];
  return std::string(Buffer, std::to_chars(Buffer, Buffer + sizeof Buffer, V).ptr);
}

// A drawing of dashed figures on a sheet of W x H units (below).
std::string DashedOnTheWindow(const std::function<void(TDxfGroups&)>& Figures, double W, double H);

// The largest step of red, green or blue between two colours.
int ColourStep(COLORREF A, COLORREF B) {
  int Step = 0;
  for (int Shift = 0; Shift < 24; Shift += 8)
    Step = std::max(Step, std::abs(int((A >> Shift) & 0xFF) - int((B >> Shift) & 0xFF)));
  return Step;
}

// The frame of the box zoomed Zoom times with the drawing's column X at the
// window's middle, and its row Y there where the box has a height (without
// one, the frame's middle row on the window's).
TRect FrameAboutColumn(const TCADBox3D& Box, double Zoom, double X, double Y) {
  const double W = Zoom * (WindowW - 1), H = Zoom * (WindowH - 1);
  const double Left = WindowW / 2 - (X - Box.x1) / (Box.x2 - Box.x1) * W;
  const double Top = Box.y1 > Box.y2 ? WindowH / 2 - (Box.y1 - Y) / (Box.y1 - Box.y2) * H : WindowH / 2 - H / 2;
  const auto Px = [](double V) { return static_cast<Integer>(std::lround(V)); };
  return {Px(Left), Px(Top), Px(Left + W), Px(Top + H)};
}

}  // namespace

// Drawings far longer than tall (a road, a corridor of wells), and one far
// taller than wide, shown over the whole window, their axes stretched apart
// as the map's are when it opens: the frame's four sides ink the window's
// edge pixels, and each well is a dot on its place. A corridor of 1000 x 5
// lost its bottom side 7 pixels inside the window, its wells bars 6 pixels
// tall (a recorded pixel stretched), and a column of 4 x 1000 its right side.
TEST(DrawingBackground, FlatAndTallDrawingsSpanTheWindowWithTheirWellsAsDots) {
  struct TCase {
    std::string Name;
    std::string Text;
  };
  std::vector<TCase> Cases{{"corridor_wells_1000x5.dxf", CadFixtureText("corridor_wells_1000x5.dxf")}};
  for (const auto& [W, H] : {std::pair{100.0, 1.0}, {250.0, 1.0}, {1000.0, 1.0}, {1.0, 250.0}, {4.0, 1000.0}})
    Cases.push_back({std::to_string(int(W)) + " x " + std::to_string(int(H)), FrameWithWells(W, H)});
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TShownDrawing D(PictureOfDxfText(C.Text));
    ASSERT_NE(D.Recording, nullptr);
    const TRect Frame{0, 0, WindowW - 1, WindowH - 1};
    auto B = D.Shown(Frame);
    int Left = 0, Right = 0, Top = 0, Bottom = 0;
    for (int Y = 0; Y < WindowH; ++Y) Left += Inked(*B, 0, Y), Right += Inked(*B, WindowW - 1, Y);
    for (int X = 0; X < WindowW; ++X) Top += Inked(*B, X, 0), Bottom += Inked(*B, X, WindowH - 1);
    EXPECT_GE(Left, WindowH * 9 / 10) << "left";
    EXPECT_GE(Right, WindowH * 9 / 10) << "right";
    EXPECT_GE(Top, WindowW * 9 / 10) << "top";
    EXPECT_GE(Bottom, WindowW * 9 / 10) << "bottom";
    const auto Wells = PointsOfLayout(*D.Picture);
    ASSERT_GE(Wells.size(), 9u);
    for (const TCADPoint3D& P : Wells)
      ExpectDotAt(*B, TShownDrawing::Across(Frame, D.Box, P.x), TShownDrawing::Down(Frame, D.Box, P.y), "well");
  }
}

// The wells a GIS program writes as plain points, the map zoomed in about
// each: a dot of a pixel on its place at every zoom. Played from the
// recording they grew with the zoom (3 x 3 pixels at 50, 12 x 11 at 200).
TEST(DrawingBackground, PlainPointsStayDotsOnTheirPlaceAtEveryZoom) {
  TShownDrawing D(PictureOfDxfText(CadFixtureText("wells_plain_points.dxf")));
  const auto Wells = PointsOfLayout(*D.Picture);
  ASSERT_EQ(Wells.size(), 15u);
  for (const double Zoom : {1.0, 20.0, 50.0, 100.0, 200.0}) {
    SCOPED_TRACE("zoom " + std::to_string(Zoom));
    for (const TCADPoint3D& About : {Wells[5], Wells[14]}) {
      const TRect Frame = D.FrameAbout(Zoom, About.x, About.y);
      auto B = D.Shown(Frame);
      for (const TCADPoint3D& P : Wells) {
        const double X = TShownDrawing::Across(Frame, D.Box, P.x), Y = TShownDrawing::Down(Frame, D.Box, P.y);
        if (X < 2 || Y < 2 || X > WindowW - 3 || Y > WindowH - 3) continue;
        ExpectDotAt(*B, X, Y, "well (" + std::to_string(P.x) + ", " + std::to_string(P.y) + ")");
      }
    }
  }
}

// A grid of lines 2 units apart over 100 x 56 units, zoomed in about a point
// off its lines: each line in view within a pixel of its place, none
// missing. From the recording they stood 1.5 pixels off at zoom 20, 5.5 at
// 100.
TEST(DrawingBackground, AGridStaysOnItsCoordinatesAtEveryZoom) {
  TDxfGroups G;
  G.G(0, "SECTION").G(2, "HEADER").G(9, "$ACADVER").G(1, "AC1015").G(0, "ENDSEC");
  G.BeginEntities();
  for (int X = 0; X <= 100; X += 2) G.Line("V", "0", X, 0, X, 56);
  for (int Y = 0; Y <= 56; Y += 2) G.Line("H", "0", 0, Y, 100, Y);
  TShownDrawing D(PictureOfDxfText(G.EndSection().Eof().Text()));
  for (const double Zoom : {1.0, 5.0, 20.0, 50.0, 100.0}) {
    SCOPED_TRACE("zoom " + std::to_string(Zoom));
    const TRect Frame = D.FrameAbout(Zoom, 37.9, 21.9);
    auto B = D.Shown(Frame);
    int Lines = 0;
    for (int X = 0; X <= 100; X += 2) {
      const double At = TShownDrawing::Across(Frame, D.Box, X);
      if (At < 1 || At > WindowW - 2) continue;
      // Half way down the window: a vertical line's pixel there.
      double Nearest = 99;
      for (int PX = static_cast<int>(At) - 3; PX <= static_cast<int>(At) + 3; ++PX)
        if (Inked(*B, PX, WindowH / 2 + 3) && std::fabs(PX - At) < std::fabs(Nearest)) Nearest = PX - At;
      EXPECT_LE(std::fabs(Nearest), 1.0) << "line x = " << X << " at " << At;
      ++Lines;
    }
    for (int Y = 0; Y <= 56; Y += 2) {
      const double At = TShownDrawing::Down(Frame, D.Box, Y);
      if (At < 1 || At > WindowH - 2) continue;
      double Nearest = 99;
      for (int PY = static_cast<int>(At) - 3; PY <= static_cast<int>(At) + 3; ++PY)
        if (Inked(*B, WindowW / 2 + 3, PY) && std::fabs(PY - At) < std::fabs(Nearest)) Nearest = PY - At;
      EXPECT_LE(std::fabs(Nearest), 1.0) << "line y = " << Y << " at " << At;
      ++Lines;
    }
    EXPECT_GT(Lines, 0);
  }
}

// Figures reaching far outside the view (to 1e300), with the device sums a
// painter makes of their coordinates: the axes icon about the drawing's
// middle (far off), a gradient whose ends lie far off on either side of the
// view, the box of a text too small to read but 1e12 times as wide, points
// of a wide pen. Painted into a window of a few units, their coordinates
// lie on the device's saturated ends: no sum of them overflows (the
// sanitizers' build checks it), and the window shows what lies in it. So
// also shown as the map shows a drawing into a frame on those ends.
TEST(DrawingBackground, FiguresReachingFarOutsideTheViewPaintWithoutOverflow) {
  TDxfGroups G;
  G.G(0, "SECTION").G(2, "HEADER").G(9, "$ACADVER").G(1, "AC1015").G(9, "$PDMODE").G(70, "3");
  G.G(9, "$PDSIZE").G(40, "-5").G(0, "ENDSEC");
  G.BeginEntities();
  G.Line("A", "0", 0, 0, 10, 10);
  for (const char* Far : {"1e300", "1000000"})
    G.G(0, "POINT").G(8, "0").G(370, "211").G(10, Far).G(20, Far).G(50, "30");
  G.G(0, "TEXT").G(8, "0").G(10, "5").G(20, "5").G(40, "0.0001").G(41, "1e12").G(1, "Station 12");
  G.G(0, "HATCH").G(8, "0").G(62, "1").G(2, "SOLID").G(70, "1").G(91, "1");
  G.G(92, "3").G(72, "0").G(73, "1").G(93, "4");
  G.G(10, "-1e300").G(20, "-1e300").G(10, "1e300").G(20, "-1e300").G(10, "1e300").G(20, "1e300");
  G.G(10, "-1e300").G(20, "1e300").G(97, "0");
  G.G(98, "0").G(450, "1").G(451, "0").G(460, "0.5").G(461, "0").G(452, "0").G(453, "2");
  G.G(463, "0").G(421, "16711680").G(463, "1").G(421, "255").G(470, "SPHERICAL");
  TShownDrawing D(PictureOfDxfText(G.EndSection().Eof().Text()));
  D.Picture->ShowAxesIcon = true;
  const TCADBox3D Window{0, 0, 0, 10, 10, 0};
  D.Picture->SetCustomExtents(&Window);
  TBitmap B(400, 400);
  D.Picture->PaintInRect(B.Canvas(), {0, 0, 400, 400});
  D.Picture->SetCustomExtents(nullptr);
  EXPECT_TRUE(Inked(B, 200, 200));
  TBitmap Shown(WindowW, WindowH);
  EXPECT_TRUE(PaintDrawingBackground(D.Picture.get(), *D.Recording, Shown.Canvas()->Handle(),
                                     {-2147483647, -2147483647, 2147483647, 2147483647}, {}));
}

// Dashed drawings on the map's path against their recording played over the
// same frame, as the map did before it painted past the recording (the
// findings, fixtures): flat ones the map stretches (a band seen edge on,
// 1,500 arcs of width 1 or 1,000 of width 2), whose recording is too short
// on one side for the window and is painted at zoom 1 too, and dashed
// figures zoomed far into (1,000 wide half circles, 1,000 splines 1,000
// units long, bands as wide as their diameter). Painted at the window's
// scale each figure was dashed along its whole length and cut to the view
// afterwards: the edge-on narrow band 1.0 s a repaint at zoom 1 where its
// recording plays in 0.015 s, the wide polyline 0.6 to 1.0 s at zoom 18
// and 50 against 0.011 and 0.005. Its dashes are now cut only where the
// window shows them, and a pattern within two pixels along a part drawn as
// its line, as the recording's player does: a repaint's processor time at
// most twice the recording's play, or that play and 0.15 s where the play
// is too short for twice to say much (the picture's own walk of the
// drawing's entities), at every zoom. A wide dashed polyline of 20,000
// straight segments had its band cut into a piece a dash over its whole
// length at every zoom (0.3 s a repaint at zoom 200 and 2,000 for 10,000
// segments, the recording's play 0.007 s).
TEST(DrawingBackgroundHostileSizes, DashedDrawingsCostWhatTheirRecordingsPlayCostsAtEveryZoom) {
  // 20,000 segments of a thousandth along a row, half a unit wide, some
  // three patterns a segment.
  const std::string ManySegments = DashedOnTheWindow(
      [](TDxfGroups& G) {
        G.G(0, "LWPOLYLINE").G(8, "0").G(6, "DASH2").G(48, "0.0003").G(90, "20001").G(70, "0").G(43, "0.5");
        for (int K = 0; K <= 20000; ++K) G.G(10, Exact(0.001 * K)).G(20, "1");
      },
      20, 2);
  const struct {
    const char* Name;
    std::vector<double> Zooms;
    std::string Text;  // none: the test data's drawing Name
  } Cases[] = {
      {"edge_on_narrow_dashed_band.dxf", {1, 18, 50, 200}, {}},
      {"edge_on_wide_dashed_band.dxf", {1, 18, 50, 200}, {}},
      {"wide_dashed_polyline.dxf", {1, 18, 50, 200}, {}},
      {"dashed_splines_1000.dxf", {1, 18, 50, 200}, {}},
      {"straight_dashed_splines.dxf", {1, 50}, {}},
      {"wide_band_width_of_its_diameter_dashed.dxf", {1, 200}, {}},
      {"a wide dashed polyline of 20,000 segments", {1, 18, 200, 2000}, ManySegments},
  };
  for (const auto& C : Cases) {
    const TShownDrawing Shown(PictureOfDxfText(C.Text.empty() ? CadFixtureText(C.Name) : C.Text));
    for (const double Zoom : C.Zooms) {
      SCOPED_TRACE(std::string(C.Name) + " at zoom " + std::to_string(static_cast<int>(Zoom)));
      // As the probe frames it: the drawing's middle on the window's.
      const Integer W = static_cast<Integer>(WindowW * Zoom), H = static_cast<Integer>(WindowH * Zoom);
      const TRect Frame{WindowW / 2 - W / 2, WindowH / 2 - H / 2, WindowW / 2 - W / 2 + W - 1,
                        WindowH / 2 - H / 2 + H - 1};
      TBitmap Window(WindowW, WindowH);
      const HDC Dc = Window.Canvas()->Handle();
      const std::vector<TWorkCost> Cost = WorkCostsInTurns(
          {[&] { PaintDrawingBackground(Shown.Picture.get(), *Shown.Recording, Dc, Frame, {}); },
           [&] { PlayEnhMetaFile(Dc, Shown.Recording->Handle(), Frame); }});
      // Run by run, the repaint beside the play it ran next to: the middle
      // of the runs keeps the bound.
      std::vector<double> Over;
      for (size_t K = 0; K < Cost[0].Runs.size(); ++K) {
        const double Play = Cost[1].Runs[K];
        Over.push_back(Cost[0].Runs[K] - std::max(2 * Play * SanitizerRatioFactor, Play + 0.15 * SanitizerCostFactor));
      }
      std::sort(Over.begin(), Over.end());
      EXPECT_LE(Over[Over.size() / 2], 0) << "repaint " << Cost[0].Seconds << " s, the recording's play "
                                          << Cost[1].Seconds << " s (the least runs)";
    }
  }
}

// Painted at the window's scale, a dashed figure's pattern is named at the
// scale of that zoom: each zoom's patterns are let go when its paint ends,
// where the process's table of recorded patterns (kept for its life, and
// bounded) filled with every zoom of every line type, and recordings made
// after it could no longer name theirs.
TEST(DrawingBackground, PaintsAtManyZoomsLeaveTheTableOfRecordedPatternsAsItWas) {
  const TShownDrawing Shown(PictureOfDxfText(CadFixtureText("edge_on_wide_dashed_band.dxf")));
  TcdLines Before, After;
  for (TcdLines* L : {&Before, &After}) {
    L->AddDashLength(L == &Before ? 0.31f : 0.37f);
    L->AddDashLength(-0.29f);
  }
  const Cardinal First = RecordedPatternNumber(Before, 3.7, {});
  ASSERT_NE(First, 0u);
  TBitmap Window(WindowW, WindowH);
  for (const double Zoom : {18.0, 23.0, 31.0, 47.0, 64.0, 97.0, 150.0, 200.0}) {
    const TRect Frame = Shown.FrameAbout(Zoom, (Shown.Box.x1 + Shown.Box.x2) / 2, (Shown.Box.y1 + Shown.Box.y2) / 2);
    ASSERT_FALSE(DrawingRecordingHolds(*Shown.Picture, Frame)) << Zoom;
    EXPECT_TRUE(PaintDrawingBackground(Shown.Picture.get(), *Shown.Recording, Window.Canvas()->Handle(), Frame, {}));
  }
  EXPECT_GT(InkedPixels(Window), 0);
  EXPECT_EQ(RecordedPatternNumber(After, 3.7, {}), First + 1);
}

// Profiles far flatter than long (some 100,000:1, recorded a pixel tall or
// none at all) stretched over the window as the map stretches a drawing
// under a single survey line, and zoomed in about a point of theirs: each
// profile inks the window where it runs, and nowhere else, at every zoom.
// From their recording of one row, a sine showed as a square wave in the
// window's top half, a zigzag filled that half, and zoomed in the figures
// were gone or off their place; a single line inked the window's top row
// at zoom 1 and nothing zoomed in.
TEST(DrawingBackground, FlatProfilesStretchedOverTheWindowStandWhereTheyRun) {
  struct TCase {
    std::string Name;
    std::vector<TCADPoint2D> Profile;  // along x, as one polyline
    bool AsLines;                      // LINE entities rather than an LWPOLYLINE
  };
  std::vector<TCase> Cases;
  {
    TCase Sine{"sine 6000 x 0.08 far from the origin", {}, false};
    for (int K = 0; K <= 1200; ++K)
      Sine.Profile.push_back({350000.0 + 5.0 * K, 5000.04 + 0.04 * std::sin(2 * std::numbers::pi * K / 120)});
    Cases.push_back(Sine);
    TCase Zigzag{"zigzag 5000 x 0.05 of lines", {}, true};
    for (int K = 0; K <= 100; ++K) Zigzag.Profile.push_back({50.0 * K, 0.025 * (K % 3)});
    Cases.push_back(Zigzag);
    Cases.push_back({"one horizontal line", {{0, 0}, {1000, 0}}, true});
  }
  for (const TCase& C : Cases) {
    TDxfGroups G;
    G.G(0, "SECTION").G(2, "HEADER").G(9, "$ACADVER").G(1, "AC1015").G(0, "ENDSEC");
    G.BeginEntities();
    if (C.AsLines) {
      for (size_t K = 0; K + 1 < C.Profile.size(); ++K) {
        const TCADPoint2D &A = C.Profile[K], &B = C.Profile[K + 1];
        G.G(0, "LINE").G(8, "0").G(10, Exact(A.x)).G(20, Exact(A.y)).G(11, Exact(B.x)).G(21, Exact(B.y));
      }
    } else {
      G.G(0, "LWPOLYLINE").G(8, "0").G(90, std::to_string(C.Profile.size())).G(70, "0");
      for (const TCADPoint2D& P : C.Profile) G.G(10, Exact(P.x)).G(20, Exact(P.y));
    }
    TShownDrawing D(PictureOfDxfText(G.EndSection().Eof().Text()));
    ASSERT_NE(D.Recording, nullptr);
    ASSERT_LT(std::min(D.Picture->RecordedPixels.X, D.Picture->RecordedPixels.Y), 2) << C.Name;
    // The profile's rows from x = From to x = To.
    const auto RowsBetween = [&](const TRect& Frame, double From, double To) {
      const auto RowOf = [&](double Y) {
        return D.Box.y1 > D.Box.y2 ? TShownDrawing::Down(Frame, D.Box, Y) : (Frame.Top + Frame.Bottom) / 2.0;
      };
      const auto YAt = [&](double X) {
        for (size_t K = 0; K + 1 < C.Profile.size(); ++K)
          if (X <= C.Profile[K + 1].x || K + 2 == C.Profile.size()) {
            const TCADPoint2D &A = C.Profile[K], &B = C.Profile[K + 1];
            return A.y + (B.y - A.y) * std::clamp((X - A.x) / (B.x - A.x), 0.0, 1.0);
          }
        return C.Profile.back().y;
      };
      double Low = std::min(RowOf(YAt(From)), RowOf(YAt(To))), High = std::max(RowOf(YAt(From)), RowOf(YAt(To)));
      for (const TCADPoint2D& P : C.Profile)
        if (P.x > From && P.x < To) Low = std::min(Low, RowOf(P.y)), High = std::max(High, RowOf(P.y));
      return std::pair{Low, High};
    };
    const TCADPoint2D On = C.Profile[C.Profile.size() * 3 / 7];
    for (const double Zoom : {1.0, 18.0, 200.0}) {
      SCOPED_TRACE(C.Name + " at zoom " + std::to_string(int(Zoom)));
      const TRect Frame = Zoom == 1 ? TRect{0, 0, WindowW - 1, WindowH - 1} : FrameAboutColumn(D.Box, Zoom, On.x, On.y);
      auto B = D.Shown(Frame);
      // Column by column: the window inked on the profile's rows there
      // (within two pixels, and a pixel and a half across: a steep part),
      // and nowhere else.
      int Columns = 0, Unlinked = 0, Stray = 0;
      for (int X = 2; X < WindowW - 2; ++X) {
        const auto WorldX = [&](double Px) {
          return D.Box.x1 + (Px - Frame.Left) / (Frame.Right - Frame.Left) * (D.Box.x2 - D.Box.x1);
        };
        if (WorldX(X) < C.Profile.front().x || WorldX(X) > C.Profile.back().x) continue;
        const auto [Low, High] = RowsBetween(Frame, WorldX(X - 1.5), WorldX(X + 1.5));
        const auto [Top, Bottom] = RowsBetween(Frame, WorldX(X - 0.5), WorldX(X + 0.5));
        // A column where the profile leaves the window is looked at only
        // for stray ink.
        const bool Within = Top >= 2 && Bottom <= WindowH - 3;
        Columns += Within;
        bool Found = !Within;
        for (int Y = 0; Y < WindowH; ++Y) {
          if ((B->Image()->GetColor(X, Y) & 0xFFFFFF) == 0xFFFFFF) continue;
          if (Y >= Low - 2 && Y <= High + 2) Found = true;
          else ++Stray;
        }
        Unlinked += !Found;
      }
      EXPECT_GT(Columns, 20);
      EXPECT_EQ(Unlinked, 0) << "of " << Columns << " columns the profile crosses";
      EXPECT_EQ(Stray, 0) << "pixels off the profile";
    }
  }
}

// A gradient hatch shown over the map: a world point keeps its colour
// across the zoom where the recording gives way to the paint at the
// window's scale, at every deeper zoom, and painted band by band as a long
// paint goes; so also on a sheet of other proportions than the window's,
// which the map stretches. Painted at the window's scale the gradient
// spread over the window instead of the hatch (a point left of the middle
// (130, 0, 125) at zoom 17 and (176, 0, 79) at 18), and each band over the
// band: white at both of its ends, one colour between; on a stretched sheet
// a turned or round gradient was made in the stretched pixels, some 30
// steps off the recording's colours.
TEST(DrawingBackground, GradientsKeepTheirColoursWhereTheDrawingIsInOnePieceAndInBands) {
  for (const auto& [SheetW, SheetH] : {std::pair{1920.0, 1080.0}, {2400.0, 600.0}})
    for (const char* Kind : {"LINEAR", "CYLINDER", "SPHERICAL", "CURVED"}) {
      SCOPED_TRACE(std::string(Kind) + " on a sheet of " + std::to_string(int(SheetW)) + " x " +
                   std::to_string(int(SheetH)));
      // A frame on the sheet's edges, the hatch within it, its colours from
      // red to blue turned 30 degrees.
      TDxfGroups G;
      G.G(0, "SECTION").G(2, "HEADER").G(9, "$ACADVER").G(1, "AC1018").G(0, "ENDSEC");
      G.BeginEntities();
      G.Line("F1", "0", 0, 0, SheetW, 0).Line("F2", "0", SheetW, 0, SheetW, SheetH);
      G.Line("F3", "0", SheetW, SheetH, 0, SheetH).Line("F4", "0", 0, SheetH, 0, 0);
      const double L = SheetW * 0.1, R = SheetW * 0.9, B = SheetH * 0.14, T = SheetH * 0.88;
      G.G(0, "HATCH").G(8, "0").G(62, "7").G(10, "0").G(20, "0").G(30, "0").G(2, "SOLID").G(70, "1").G(71, "0");
      G.G(91, "1").G(92, "3").G(72, "0").G(73, "1").G(93, "4");
      for (const auto& [X, Y] : {std::pair{L, B}, {R, B}, {R, T}, {L, T}})
        G.G(10, TDxfGroups::Num(X)).G(20, TDxfGroups::Num(Y));
      G.G(97, "0").G(75, "0").G(76, "1").G(98, "0");
      G.G(450, "1").G(451, "0").G(460, "0.5235987755982988").G(461, "0").G(452, "0").G(462, "0").G(453, "2");
      G.G(463, "0").G(421, "16711680").G(463, "1").G(421, "255").G(470, Kind);
      TShownDrawing D(PictureOfDxfText(G.EndSection().Eof().Text()));
      ASSERT_NE(D.Recording, nullptr);
      for (const TCADPoint2D About : {TCADPoint2D{SheetW * 0.36, SheetH / 2}, TCADPoint2D{SheetW * 0.78, SheetH * 0.28}}) {
        // The recording at the deepest zoom it holds for, then the zooms
        // past it.
        double Last = 17;
        while (Last > 1 && !DrawingRecordingHolds(*D.Picture, D.FrameAbout(Last, About.x, About.y))) --Last;
        const TRect Recorded = D.FrameAbout(Last, About.x, About.y);
        ASSERT_TRUE(DrawingRecordingHolds(*D.Picture, Recorded));
        const auto Reference = D.Shown(Recorded);
        for (const double Zoom : {Last + 1, 18.0, 200.0, 2000.0}) {
          if (Zoom == 18 && Last == 17) continue;
          SCOPED_TRACE("zoom " + std::to_string(int(Zoom)) + " about " + std::to_string(int(About.x)));
          const TRect Frame = D.FrameAbout(Zoom, About.x, About.y);
          ASSERT_FALSE(DrawingRecordingHolds(*D.Picture, Frame));
          const auto Whole = D.Shown(Frame);
          // Band by band, each a clip of its rows, as a long paint goes.
          TBitmap Banded(WindowW, WindowH);
          const HDC Dc = Banded.Canvas()->Handle();
          for (int Top = 0; Top < WindowH; Top += 67) {
            const Integer Saved = SaveDC(Dc);
            IntersectClipRect(Dc, 0, Top, WindowW, std::min(WindowH, Top + 67));
            EXPECT_TRUE(PaintDrawingBackground(D.Picture.get(), *D.Recording, Dc, Frame, {}));
            RestoreDC(Dc, Saved);
          }
          // Points of the window at the colours the recording gives them.
          for (int PY = 140; PY < WindowH; PY += 200)
            for (int PX = 160; PX < WindowW; PX += 400) {
              const double X = D.Box.x1 + (PX - Frame.Left) / double(Frame.Right - Frame.Left) * (D.Box.x2 - D.Box.x1);
              const double Y = D.Box.y1 - (PY - Frame.Top) / double(Frame.Bottom - Frame.Top) * (D.Box.y1 - D.Box.y2);
              const int RX = static_cast<int>(std::lround(TShownDrawing::Across(Recorded, D.Box, X)));
              const int RY = static_cast<int>(std::lround(TShownDrawing::Down(Recorded, D.Box, Y)));
              const COLORREF Want = Reference->Image()->GetColor(RX, RY), Got = Whole->Image()->GetColor(PX, PY);
              EXPECT_LE(ColourStep(Want, Got), 10) << std::hex << "at (" << X << ", " << Y << "): " << Got
                                                     << " where the recording shows " << Want;
            }
          Integer Apart = 0;
          for (Integer Y = 0; Y < WindowH; ++Y)
            for (Integer X = 0; X < WindowW; ++X)
              Apart += ColourStep(Banded.Image()->GetColor(X, Y), Whole->Image()->GetColor(X, Y)) > 10;
          EXPECT_EQ(Apart, 0) << "pixels of the bands apart from the paint in one piece";
        }
      }
    }
}

namespace {

// A drawing on the window's own 1920 x 1080 units (a frame of four lines
// on its box), two line types (a dash and a gap; a dash, a gap, a dot and
// a gap) and the figures Figures writes.
std::string DashedOnTheWindow(const std::function<void(TDxfGroups&)>& Figures, double W = 1920, double H = 1080) {
  TDxfGroups G;
  G.G(0, "SECTION").G(2, "HEADER").G(9, "$ACADVER").G(1, "AC1015").G(9, "$LTSCALE").G(40, "1.0").G(0, "ENDSEC");
  G.G(0, "SECTION").G(2, "TABLES").G(0, "TABLE").G(2, "LTYPE");
  G.G(0, "LTYPE").G(2, "DASH2").G(70, "0").G(72, "65").G(73, "2").G(40, "1.0").G(49, "0.6").G(49, "-0.4");
  G.G(0, "LTYPE").G(2, "DDOT").G(70, "0").G(72, "65").G(73, "4").G(40, "1.0").G(49, "0.5").G(49, "-0.2");
  G.G(49, "0.0").G(49, "-0.3");
  G.G(0, "LTYPE").G(2, "DASHED").G(70, "0").G(72, "65").G(73, "2").G(40, "1.524").G(49, "1.27").G(49, "-0.254");
  G.G(0, "ENDTAB").G(0, "ENDSEC");
  G.BeginEntities();
  G.Line("F1", "0", 0, 0, W, 0).Line("F2", "0", W, 0, W, H).Line("F3", "0", W, H, 0, H).Line("F4", "0", 0, H, 0, 0);
  Figures(G);
  return G.EndSection().Eof().Text();
}

// The inked pixels of A with no inked pixel of B within Reach pixels.
long InkBeyond(TBitmap& A, TBitmap& B, int Reach) {
  long Far = 0;
  for (int Y = 0; Y < WindowH; ++Y)
    for (int X = 0; X < WindowW; ++X) {
      if (!Inked(A, X, Y)) continue;
      bool Near = false;
      for (int DY = -Reach; DY <= Reach && !Near; ++DY)
        for (int DX = -Reach; DX <= Reach && !Near; ++DX) Near = Inked(B, X + DX, Y + DY);
      Far += !Near;
    }
  return Far;
}


}  // namespace

// Dashed figures zoomed into on the map's path (as the probe frames them:
// the drawing's middle on the window's) against the picture painted whole
// over the same world window (its box set to the window): the window's ink
// within two pixels of the picture's, no more than 20 pixels apart either
// way, at zoom 18 to 2000. A line a whole number of patterns long and a
// polyline's segment just over a whole number had their dashes half a
// period off (the pattern counted along the points rounded to pixels); a
// circle in a leaning plane had its pattern laid along the shorter length
// the plan shows (dashes 94 pixels long where the picture's are 90, drifting
// 100 to 300 pixels around it); a line of 1,100 patterns, and a square of
// 1,000 units on a pattern of half a unit, were solid at every zoom on both
// paths (counted whole, longer than a segment is cut into), as were a
// straight spline and an arc as long. A wide polyline is dashed along its
// straight parts as along its bulged one.
TEST(DrawingBackground, ZoomedDashesStandWhereThePicturePaintedWholeOverTheWindowPutsThem) {
  const double Dash2Scale900 = 1914.0 / 900, Dash2Scale1100 = 1914.0 / 1100;
  auto LineAcross = [](const char* Type, double Scale, double Y) {
    return [=](TDxfGroups& G) {
      G.G(0, "LINE").G(8, "0").G(6, Type).G(48, Exact(Scale));
      G.G(10, "3.3").G(20, Exact(Y)).G(11, "1917.3").G(21, Exact(Y));
    };
  };
  const struct {
    const char* Name;
    std::string Text;
    std::vector<double> Zooms;
    // The length of the figures' pattern (drawing units): where the window
    // spans three of them, its ink is three dashes or more.
    double Period;
  } Cases[] = {
      {"a line of 900 patterns", DashedOnTheWindow(LineAcross("DASH2", Dash2Scale900, 540)), {18, 50, 200},
       Dash2Scale900},
      {"a line of 1,100 patterns", DashedOnTheWindow(LineAcross("DASH2", Dash2Scale1100, 540)), {50, 200, 2000},
       Dash2Scale1100},
      {"a line of 300 patterns of a dash and a dot, at 45 degrees",
       DashedOnTheWindow([](TDxfGroups& G) {
         const double Half = 300 * 2.3 / 2 / std::sqrt(2.0);
         G.G(0, "LINE").G(8, "0").G(6, "DDOT").G(48, "2.3").G(10, Exact(960 - Half)).G(20, Exact(540 - Half));
         G.G(11, Exact(960 + Half)).G(21, Exact(540 + Half));
       }),
       {18, 50, 200},
       2.3},
      {"a polyline's segment 35.01 patterns long",
       DashedOnTheWindow([](TDxfGroups& G) {
         G.G(0, "LWPOLYLINE").G(8, "0").G(6, "DASH2").G(48, "0.6510204").G(90, "3").G(70, "0");
         G.G(10, "937.307775796").G(20, "540").G(10, "960.1").G(20, "540").G(10, "1500").G(20, "540");
       }),
       {18, 50, 200},
       0.6510204},
      {"segments 0.0002 to 0.02 patterns over whole numbers",
       DashedOnTheWindow([](TDxfGroups& G) {
         const double P = 0.9;
         double X = 960 - 40.003 * P;
         G.G(0, "LWPOLYLINE").G(8, "0").G(6, "DASH2").G(48, Exact(P)).G(90, "5").G(70, "0");
         G.G(10, Exact(X)).G(20, "541");
         for (const double K : {40.0002, 13.005, 27.02, 33.0001}) {
           X += K * P;
           G.G(10, Exact(X)).G(20, "541");
         }
       }),
       {18, 50, 200},
       0.9},
      {"a circle in a leaning plane",
       DashedOnTheWindow([](TDxfGroups& G) {
         G.G(0, "CIRCLE").G(8, "0").G(6, "DASH2").G(48, "0.8975979010256552");
         G.G(10, "540").G(20, "-1011.2563530783606").G(30, "303.37690592350816").G(40, "100");
         G.G(210, "0.2873478855663454").G(220, "0").G(230, "0.9578262852211513");
       }),
       {18, 50, 200},
       0.8975979010256552},
      {"a square of 1,000 units on a pattern of half a unit",
       DashedOnTheWindow(
           [](TDxfGroups& G) {
             G.G(0, "LWPOLYLINE").G(8, "0").G(6, "DASH2").G(48, "0.5").G(90, "4").G(70, "1");
             G.G(10, "0").G(20, "0").G(10, "1000").G(20, "0").G(10, "1000").G(20, "1000").G(10, "0").G(20, "1000");
             G.G(0, "LINE").G(8, "0").G(6, "DASH2").G(48, "0.5").G(10, "0").G(20, "500.2").G(11, "1000");
             G.G(21, "500.2");
           },
           1000, 1000),
       {200, 2000},
       0.5},
      {"a straight spline of 1,100 patterns and an arc of 17,000",
       DashedOnTheWindow([&](TDxfGroups& G) {
         G.G(0, "SPLINE").G(8, "0").G(6, "DASH2").G(48, Exact(Dash2Scale1100)).G(70, "8").G(71, "1").G(72, "4");
         G.G(73, "2").G(74, "0").G(40, "0").G(40, "0").G(40, "1").G(40, "1");
         G.G(10, "3.3").G(20, "540.3").G(30, "0").G(10, "1917.3").G(20, "540.3").G(30, "0");
         G.G(0, "ARC").G(8, "0").G(6, "DASH2").G(48, "0.1").G(10, "960").G(20, "-4459.4").G(40, "5000");
         G.G(50, "80").G(51, "100");
       }),
       {18, 50, 200},
       Dash2Scale1100},
      {"a wide polyline, straight and bulged",
       DashedOnTheWindow([](TDxfGroups& G) {
         G.G(0, "LWPOLYLINE").G(8, "0").G(6, "DASHED").G(48, "20").G(90, "4").G(70, "0").G(43, "2");
         G.G(10, "100").G(20, "540").G(10, "1000").G(20, "540").G(42, "0.4").G(10, "1300").G(20, "540");
         G.G(10, "1800").G(20, "540");
       }),
       {18, 50},
       20 * 1.524},
  };
  for (const auto& C : Cases) {
    const TShownDrawing Shown(PictureOfDxfText(C.Text));
    auto Whole = PictureOfDxfText(C.Text);
    const TCADBox3D B = Whole->DrawingBox;
    for (const double Zoom : C.Zooms) {
      SCOPED_TRACE(std::string(C.Name) + " at zoom " + std::to_string(static_cast<int>(Zoom)));
      const Integer W = static_cast<Integer>(WindowW * Zoom), H = static_cast<Integer>(WindowH * Zoom);
      const TRect Frame{WindowW / 2 - W / 2, WindowH / 2 - H / 2, WindowW / 2 - W / 2 + W - 1,
                        WindowH / 2 - H / 2 + H - 1};
      ASSERT_FALSE(DrawingRecordingHolds(*Shown.Picture, Frame));
      auto Map = Shown.Shown(Frame);
      // The world points of the window's first and last pixels.
      const auto X = [&](double P) { return B.x1 + (P - Frame.Left) * (B.x2 - B.x1) / (Frame.Right - Frame.Left); };
      const auto Y = [&](double P) { return B.y1 - (P - Frame.Top) * (B.y1 - B.y2) / (Frame.Bottom - Frame.Top); };
      Whole->SetUserBox(TCADBox3D{X(0), Y(0), B.z1, X(WindowW - 1), Y(WindowH - 1), B.z2});
      TBitmap Picture(WindowW, WindowH);
      Whole->PaintInRect(Picture.Canvas(), TRect{0, 0, WindowW, WindowH});
      ASSERT_GT(InkedPixels(Picture), 100);
      EXPECT_LE(InkBeyond(*Map, Picture, 2), 20) << "the window's ink off the picture's";
      EXPECT_LE(InkBeyond(Picture, *Map, 2), 20) << "the picture's ink off the window's";
      if (X(WindowW - 1) - X(0) >= 3 * C.Period) {
        EXPECT_GE(InkedFigures(*Map), 3) << "the dashes show";
      }
    }
  }
}

namespace {

// A point of a curve on the window, in pixels.
struct TPixelPoint {
  double X = 0, Y = 0;
};

// The points of a curve (At(t) in drawing units, t from T0 to T1) that fall
// within the window as ToPixel maps them, and some 50 pixels around it, at
// most a quarter of a pixel apart.
template <class TAt, class TToPixel>
std::vector<TPixelPoint> CurveOnTheWindow(TAt At, double T0, double T1, TToPixel ToPixel) {
  std::vector<TPixelPoint> Out;
  constexpr int Coarse = 100000;
  TPixelPoint A = ToPixel(At(T0));
  for (int K = 1; K <= Coarse; ++K) {
    const double Ta = T0 + (T1 - T0) * (K - 1) / Coarse, Tb = T0 + (T1 - T0) * K / Coarse;
    const TPixelPoint B = ToPixel(At(Tb));
    const double Chord = std::hypot(B.X - A.X, B.Y - A.Y);
    const double Reach = 50 + Chord;
    if (std::max(A.X, B.X) > -Reach && std::min(A.X, B.X) < WindowW + Reach && std::max(A.Y, B.Y) > -Reach &&
        std::min(A.Y, B.Y) < WindowH + Reach) {
      const int Steps = static_cast<int>(std::min(1e6, std::ceil(Chord / 0.25) + 1));
      for (int S = 0; S <= Steps; ++S) Out.push_back(ToPixel(At(Ta + (Tb - Ta) * S / Steps)));
    }
    A = B;
  }
  return Out;
}

// Of the inked pixels of B, how far the farthest lies from the curve's
// points (TPixelPoint, dense) and how many there are; the points are kept in
// cells of 8 pixels, looked up around each pixel.
struct TOffCurve {
  long Inked = 0;
  double Farthest = 0;
};

TOffCurve InkOffCurve(TBitmap& B, const std::vector<TPixelPoint>& Curve) {
  constexpr int Cell = 8, Across = WindowW / Cell + 1, Down = WindowH / Cell + 1;
  std::vector<std::vector<TPixelPoint>> Cells(static_cast<size_t>(Across * Down));
  for (const TPixelPoint& P : Curve) {
    const int CX = static_cast<int>(std::floor(P.X / Cell)), CY = static_cast<int>(std::floor(P.Y / Cell));
    if (CX >= 0 && CY >= 0 && CX < Across && CY < Down) Cells[static_cast<size_t>(CY * Across + CX)].push_back(P);
  }
  TOffCurve Out;
  for (int Y = 0; Y < WindowH; ++Y)
    for (int X = 0; X < WindowW; ++X) {
      if (!Inked(B, X, Y)) continue;
      ++Out.Inked;
      double Nearest = 1e9;
      for (int CY = Y / Cell - 1; CY <= Y / Cell + 1; ++CY)
        for (int CX = X / Cell - 1; CX <= X / Cell + 1; ++CX) {
          if (CX < 0 || CY < 0 || CX >= Across || CY >= Down) continue;
          for (const TPixelPoint& P : Cells[static_cast<size_t>(CY * Across + CX)])
            Nearest = std::min(Nearest, std::hypot(P.X - X, P.Y - Y));
        }
      Out.Farthest = std::max(Out.Farthest, Nearest);
    }
  return Out;
}

// The points of the curve on the window with no inked pixel of B within
// 1.5 pixels (those a pixel or more inside its edges).
long CurveNotInked(TBitmap& B, const std::vector<TPixelPoint>& Curve) {
  long Missed = 0;
  for (const TPixelPoint& P : Curve) {
    if (P.X < 1 || P.Y < 1 || P.X > WindowW - 2 || P.Y > WindowH - 2) continue;
    bool Near = false;
    for (int DY = -2; DY <= 2 && !Near; ++DY)
      for (int DX = -2; DX <= 2 && !Near; ++DX) {
        const int X = static_cast<int>(std::lround(P.X)) + DX, Y = static_cast<int>(std::lround(P.Y)) + DY;
        Near = Inked(B, X, Y) && std::hypot(X - P.X, Y - P.Y) <= 1.5;
      }
    Missed += !Near;
  }
  return Missed;
}

// A point given in a plane of normal N (its object coordinates) in the
// drawing's, by the format's rule for the plane's axes.
TCADPoint3D FromPlane(const TCADPoint3D& N, double X, double Y, double Z) {
  TCADPoint3D AX = std::fabs(N.x) < 1.0 / 64 && std::fabs(N.y) < 1.0 / 64 ? TCADPoint3D{N.z, 0, -N.x}
                                                                           : TCADPoint3D{-N.y, N.x, 0};
  const double L = std::sqrt(AX.x * AX.x + AX.y * AX.y + AX.z * AX.z);
  AX = {AX.x / L, AX.y / L, AX.z / L};
  const TCADPoint3D AY{N.y * AX.z - N.z * AX.y, N.z * AX.x - N.x * AX.z, N.x * AX.y - N.y * AX.x};
  return {X * AX.x + Y * AY.x + Z * N.x, X * AX.y + Y * AY.y + Z * N.y, X * AX.z + Y * AY.z + Z * N.z};
}

// The picture painted whole over the world window Frame shows of Shown's
// box (its box set to that window), on a bitmap of the window's size.
std::unique_ptr<TBitmap> PaintedWholeOver(const std::string& Text, const TRect& Frame) {
  auto Whole = PictureOfDxfText(Text);
  const TCADBox3D B = Whole->DrawingBox;
  const auto X = [&](double P) { return B.x1 + (P - Frame.Left) * (B.x2 - B.x1) / (Frame.Right - Frame.Left); };
  const auto Y = [&](double P) { return B.y1 - (P - Frame.Top) * (B.y1 - B.y2) / (Frame.Bottom - Frame.Top); };
  Whole->SetUserBox(TCADBox3D{X(0), Y(0), B.z1, X(WindowW - 1), Y(WindowH - 1), B.z2});
  auto Picture = std::make_unique<TBitmap>(WindowW, WindowH);
  Whole->PaintInRect(Picture->Canvas(), TRect{0, 0, WindowW, WindowH});
  return Picture;
}

}  // namespace

// Circles, arcs, ellipses, a polyline's arc and a circle in a leaning
// plane, dashed and not, zoomed into on the map's path and painted whole
// over the same window, the window about a point of the curve halfway
// between two of the drawing's 47 parts of a circle: every inked pixel
// within two pixels of the true curve (computed here from the figure's own
// numbers: half a pixel for the chords, the rest the rounding of their ends
// and of the line's pixels), and a continuous curve inked all along it.
// Drawn with the drawing's parts at every zoom, a circle of radius 1,810
// stood 107 pixels off its line at zoom 50 and 429 at zoom 200, an arc of
// 400 35 pixels, and a leaning circle showed its chords' corners; a
// polyline's arcs were cut no finer.
TEST(DrawingBackground, ZoomedCurvesStandOnTheirTrueLines) {
  const double Pi = std::numbers::pi;
  const TCADPoint3D Leaning{0.2873478855663454, 0, 0.9578262852211513};
  const TCADPoint3D LeaningCentre{540, -1011.2563530783606, 303.37690592350816};
  const struct {
    const char* Name;
    std::string Text;
    std::function<TCADPoint3D(double)> At;
    double T0, T1;
    bool Dashed;
    std::vector<double> Zooms;
  } Cases[] = {
      {"a dashed circle of radius 1,810",
       DashedOnTheWindow([](TDxfGroups& G) {
         G.G(0, "CIRCLE").G(8, "0").G(6, "DASHED").G(10, "2760").G(20, "540").G(40, "1810.7");
       }),
       [](double T) { return TCADPoint3D{2760 + 1810.7 * std::cos(T), 540 + 1810.7 * std::sin(T), 0}; }, 0, 2 * Pi,
       true, {50, 200}},
      {"an arc of radius 400",
       DashedOnTheWindow([](TDxfGroups& G) {
         G.G(0, "ARC").G(8, "0").G(10, "960").G(20, "140").G(40, "400").G(50, "20").G(51, "160");
       }),
       [](double T) { return TCADPoint3D{960 + 400 * std::cos(T), 140 + 400 * std::sin(T), 0}; }, 20 * Pi / 180,
       160 * Pi / 180, false, {200, 2000}},
      // Angles are angles: an end past a turn ends where its remainder of
      // 360 does (0 to 450 is the quarter ezdxf draws, 0 to 1e10 ends at
      // 280 degrees, 0 to 1e300 is whole turns). The arc lies whole in the
      // window: drawn as a circle and a quarter, or a star of chords across
      // its disc, it inked far off the true arc.
      {"an arc from 0 to 450 degrees",
       DashedOnTheWindow([](TDxfGroups& G) {
         G.G(0, "ARC").G(8, "0").G(10, "960").G(20, "540").G(40, "20").G(50, "0").G(51, "450");
       }),
       [](double T) { return TCADPoint3D{960 + 20 * std::cos(T), 540 + 20 * std::sin(T), 0}; }, 0, Pi / 2, false,
       {20, 200}},
      {"an arc from 0 to 1e10 degrees",
       DashedOnTheWindow([](TDxfGroups& G) {
         G.G(0, "ARC").G(8, "0").G(10, "960").G(20, "540").G(40, "20").G(50, "0").G(51, "1e10");
       }),
       [](double T) { return TCADPoint3D{960 + 20 * std::cos(T), 540 + 20 * std::sin(T), 0}; }, 0,
       280 * Pi / 180, false, {20}},
      {"a dashed arc from 0 to 1e300 degrees",
       DashedOnTheWindow([](TDxfGroups& G) {
         G.G(0, "ARC").G(8, "0").G(6, "DASHED").G(10, "960").G(20, "540").G(40, "20").G(50, "0").G(51, "1e300");
       }),
       [](double T) { return TCADPoint3D{960 + 20 * std::cos(T), 540 + 20 * std::sin(T), 0}; }, 0, 2 * Pi, true,
       {20, 200}},
      {"a dashed ellipse",
       DashedOnTheWindow([](TDxfGroups& G) {
         G.G(0, "ELLIPSE").G(8, "0").G(6, "DDOT").G(10, "960").G(20, "540").G(11, "600").G(21, "300");
         G.G(40, "0.4").G(41, "0").G(42, Exact(2 * std::numbers::pi));
       }),
       [](double T) {
         const double A = std::hypot(600.0, 300.0), UX = 600 / A, UY = 300 / A;
         const double X = A * std::cos(T), Y = 0.4 * A * std::sin(T);
         return TCADPoint3D{960 + X * UX - Y * UY, 540 + X * UY + Y * UX, 0};
       },
       0, 2 * Pi, true, {200}},
      {"a polyline's half circle of radius 400",
       DashedOnTheWindow([](TDxfGroups& G) {
         G.G(0, "LWPOLYLINE").G(8, "0").G(90, "2").G(70, "0").G(10, "560").G(20, "540").G(42, "1");
         G.G(10, "1360").G(20, "540");
       }),
       [](double T) { return TCADPoint3D{960 + 400 * std::cos(T), 540 + 400 * std::sin(T), 0}; }, Pi, 2 * Pi, false,
       {200, 2000}},
      {"a dashed polyline's half circle of radius 400",
       DashedOnTheWindow([](TDxfGroups& G) {
         G.G(0, "LWPOLYLINE").G(8, "0").G(6, "DASHED").G(90, "2").G(70, "0").G(10, "560").G(20, "540").G(42, "1");
         G.G(10, "1360").G(20, "540");
       }),
       [](double T) { return TCADPoint3D{960 + 400 * std::cos(T), 540 + 400 * std::sin(T), 0}; }, Pi, 2 * Pi, true,
       {50, 200}},
      {"a circle in a leaning plane",
       DashedOnTheWindow([&](TDxfGroups& G) {
         G.G(0, "CIRCLE").G(8, "0").G(10, Exact(LeaningCentre.x)).G(20, Exact(LeaningCentre.y));
         G.G(30, Exact(LeaningCentre.z)).G(40, "100").G(210, Exact(Leaning.x)).G(220, "0").G(230, Exact(Leaning.z));
       }),
       [&](double T) {
         return FromPlane(Leaning, LeaningCentre.x + 100 * std::cos(T), LeaningCentre.y + 100 * std::sin(T),
                          LeaningCentre.z);
       },
       0, 2 * Pi, false, {50, 200}},
      {"a dashed circle in a leaning plane",
       DashedOnTheWindow([&](TDxfGroups& G) {
         G.G(0, "CIRCLE").G(8, "0").G(6, "DASH2").G(48, "0.8975979010256552").G(10, Exact(LeaningCentre.x));
         G.G(20, Exact(LeaningCentre.y)).G(30, Exact(LeaningCentre.z)).G(40, "100").G(210, Exact(Leaning.x));
         G.G(220, "0").G(230, Exact(Leaning.z));
       }),
       [&](double T) {
         return FromPlane(Leaning, LeaningCentre.x + 100 * std::cos(T), LeaningCentre.y + 100 * std::sin(T),
                          LeaningCentre.z);
       },
       0, 2 * Pi, true, {200}},
  };
  for (const auto& C : Cases) {
    const TShownDrawing Shown(PictureOfDxfText(C.Text));
    const TCADBox3D B = Shown.Box;
    // Halfway between the fifth and the sixth of the parts.
    const TCADPoint3D About = C.At(C.T0 + (C.T1 - C.T0) * 5.5 / 47);
    for (const double Zoom : C.Zooms) {
      SCOPED_TRACE(std::string(C.Name) + " at zoom " + std::to_string(static_cast<int>(Zoom)));
      const TRect Frame = Shown.FrameAbout(Zoom, About.x, About.y);
      ASSERT_FALSE(DrawingRecordingHolds(*Shown.Picture, Frame));
      auto ToPixel = [&](const TCADPoint3D& P) {
        return TPixelPoint{TShownDrawing::Across(Frame, B, P.x), TShownDrawing::Down(Frame, B, P.y)};
      };
      const std::vector<TPixelPoint> Curve = CurveOnTheWindow(C.At, C.T0, C.T1, ToPixel);
      ASSERT_GT(Curve.size(), 1000u);
      auto Map = Shown.Shown(Frame);
      // The picture painted whole over the world window of the same pixels.
      auto Picture = PaintedWholeOver(C.Text, Frame);
      for (TBitmap* Painted : {Map.get(), Picture.get()}) {
        const char* Way = Painted == Picture.get() ? "painted whole" : "on the map's path";
        const TOffCurve Off = InkOffCurve(*Painted, Curve);
        EXPECT_GT(Off.Inked, 300) << Way;
        EXPECT_LE(Off.Farthest, 2) << Way;
        if (!C.Dashed) {
          EXPECT_EQ(CurveNotInked(*Painted, Curve), 0) << Way;
        }
      }
    }
  }
}

// A wide polyline's half circle (a band 0.1 units wide about a radius of
// 400), solid and dashed, zoomed into on the map's path and painted whole
// about a point halfway between two of its 47 pieces: every inked pixel lies
// within the band's edges and two pixels, and the solid band is inked from
// a pixel and a half inside one edge to as far inside the other. Its
// pieces were never cut finer: at zoom 200 each edge's chords stood 45
// pixels inside the edge at their middles, the inner edge's beyond the band.
TEST(DrawingBackground, ZoomedBandsOfArcsStayWithinTheirEdges) {
  const double Pi = std::numbers::pi, R = 400, H = 0.05;
  for (const bool Dashed : {false, true}) {
    const std::string Text = DashedOnTheWindow([&](TDxfGroups& G) {
      G.G(0, "LWPOLYLINE").G(8, "0").G(6, Dashed ? "DASH2" : "CONTINUOUS").G(48, "0.05").G(90, "2").G(70, "0");
      G.G(43, Exact(2 * H)).G(10, "560").G(20, "540").G(42, "1").G(10, "1360").G(20, "540");
    });
    const TShownDrawing Shown(PictureOfDxfText(Text));
    const TCADBox3D B = Shown.Box;
    auto At = [&](double Radius, double T) { return TCADPoint3D{960 + Radius * std::cos(T), 540 + Radius * std::sin(T), 0}; };
    const TCADPoint3D About = At(R, Pi + Pi * 5.5 / 47);
    for (const double Zoom : {200.0, 2000.0}) {
      SCOPED_TRACE(std::string(Dashed ? "dashed" : "solid") + " at zoom " + std::to_string(static_cast<int>(Zoom)));
      const TRect Frame = Shown.FrameAbout(Zoom, About.x, About.y);
      ASSERT_FALSE(DrawingRecordingHolds(*Shown.Picture, Frame));
      const double Pixel = (B.x2 - B.x1) / (Frame.Right - Frame.Left);
      auto ToPixel = [&](const TCADPoint3D& P) {
        return TPixelPoint{TShownDrawing::Across(Frame, B, P.x), TShownDrawing::Down(Frame, B, P.y)};
      };
      auto Map = Shown.Shown(Frame);
      auto Whole = PaintedWholeOver(Text, Frame);
      for (TBitmap* Painted : {Map.get(), Whole.get()}) {
        const char* Way = Painted == Whole.get() ? "painted whole" : "on the map's path";
        long Ink = 0;
        double Beyond = 0;
        for (int Y = 0; Y < WindowH; ++Y)
          for (int X = 0; X < WindowW; ++X) {
            if (!Inked(*Painted, X, Y)) continue;
            ++Ink;
            const double WX = B.x1 + (X - Frame.Left) * Pixel;
            const double WY = B.y1 - (Y - Frame.Top) * (B.y1 - B.y2) / (Frame.Bottom - Frame.Top);
            Beyond = std::max(Beyond, (std::fabs(std::hypot(WX - 960, WY - 540) - R) - H) / Pixel);
          }
        EXPECT_GT(Ink, 3000) << Way;
        EXPECT_LE(Beyond, 2) << Way;
        if (Dashed) {
          EXPECT_GE(InkedFigures(*Painted), 3) << Way << ": the dashes show";
          continue;
        }
        for (const double Inside : {R - H + 1.5 * Pixel, R, R + H - 1.5 * Pixel}) {
          const auto Edge = CurveOnTheWindow([&](double T) { return At(Inside, T); }, Pi, 2 * Pi, ToPixel);
          ASSERT_GT(Edge.size(), 1000u);
          EXPECT_EQ(CurveNotInked(*Painted, Edge), 0) << Way << " at radius " << Inside;
        }
      }
    }
  }
}

// A drawing shown about the point (X, Y) at zoom Last and at the next: the
// ink at Last where the next zoom puts it (Moved).
struct TAcrossTheSwitch {
  std::unique_ptr<TBitmap> Before, After;
  std::unique_ptr<TBitmap> Moved = std::make_unique<TBitmap>(WindowW, WindowH);
  TAcrossTheSwitch(const TShownDrawing& Shown, double Last, double X, double Y) {
    const TCADBox3D& B = Shown.Box;
    const TRect L = Shown.FrameAbout(Last, X, Y), N = Shown.FrameAbout(Last + 1, X, Y);
    Before = Shown.Shown(L);
    After = Shown.Shown(N);
    Moved->Canvas()->Brush()->SetColor(clWhite);
    Moved->Canvas()->FillRect(TRect{0, 0, WindowW, WindowH});
    for (int V = 0; V < WindowH; ++V)
      for (int U = 0; U < WindowW; ++U) {
        if (!Inked(*Before, U, V)) continue;
        const double WX = B.x1 + (U - L.Left) * (B.x2 - B.x1) / (L.Right - L.Left);
        const double WY = B.y1 - (V - L.Top) * (B.y1 - B.y2) / (L.Bottom - L.Top);
        const int MX = static_cast<int>(std::lround(TShownDrawing::Across(N, B, WX)));
        const int MY = static_cast<int>(std::lround(TShownDrawing::Down(N, B, WY)));
        if (MX >= 0 && MY >= 0 && MX < WindowW && MY < WindowH) Moved->Canvas()->SetPixels(MX, MY, clBlack);
      }
  }
};

// Zoomed from the recording's last zoom (17, the recording played) to the
// next (18, the drawing painted at the window's scale) about a point of a
// dashed figure, its dashes stay where they were: the ink at zoom 18 within
// two pixels of the ink at 17 taken to zoom 18, but for a few pixels at the
// dashes' ends. A line of 900 whole patterns, recorded a hair shorter, had
// its dashes half a pattern off in the recording (19 pixels at zoom 18),
// as did the segments of a polyline just over whole numbers of patterns.
TEST(DrawingBackground, DashesStayWhereTheyAreAcrossTheRecordingsLastZoom) {
  const double Dash2Scale900 = 1914.0 / 900;
  const struct {
    const char* Name;
    std::string Text;
    double X, Y;
  } Cases[] = {
      {"a line of 900 patterns", DashedOnTheWindow([&](TDxfGroups& G) {
         G.G(0, "LINE").G(8, "0").G(6, "DASH2").G(48, Exact(Dash2Scale900));
         G.G(10, "3.3").G(20, "540").G(11, "1917.3").G(21, "540");
       }),
       960.3, 540},
      {"a line of 300 patterns of a dash and a dot, at 45 degrees", DashedOnTheWindow([](TDxfGroups& G) {
         const double Half = 300 * 2.3 / 2 / std::sqrt(2.0);
         G.G(0, "LINE").G(8, "0").G(6, "DDOT").G(48, "2.3").G(10, Exact(960 - Half)).G(20, Exact(540 - Half));
         G.G(11, Exact(960 + Half)).G(21, Exact(540 + Half));
       }),
       960, 540},
      {"segments 0.0002 to 0.02 patterns over whole numbers", DashedOnTheWindow([](TDxfGroups& G) {
         const double P = 0.9;
         double X = 960 - 40.003 * P;
         G.G(0, "LWPOLYLINE").G(8, "0").G(6, "DASH2").G(48, Exact(P)).G(90, "5").G(70, "0");
         G.G(10, Exact(X)).G(20, "541");
         for (const double K : {40.0002, 13.005, 27.02, 33.0001}) {
           X += K * P;
           G.G(10, Exact(X)).G(20, "541");
         }
       }),
       960, 541},
      // (A circle of 75.05 patterns has 75 along the recording's chords.)
      {"a circle of radius 20 just over 75 patterns", DashedOnTheWindow([](TDxfGroups& G) {
         G.G(0, "CIRCLE").G(8, "0").G(6, "DASH2").G(48, Exact(2 * std::numbers::pi * 20 / 75.05));
         G.G(10, "960").G(20, "200").G(40, "20");
       }),
       980, 200},
      // (Of radius 100, the recording's 47 chords stand within a pixel of
      // the arc at zoom 18, where it is drawn on the arc.)
      {"a polyline's half circle", DashedOnTheWindow([](TDxfGroups& G) {
         G.G(0, "LWPOLYLINE").G(8, "0").G(6, "DASH2").G(48, "0.9").G(90, "2").G(70, "0");
         G.G(10, "860").G(20, "540").G(42, "1").G(10, "1060").G(20, "540");
       }),
       960 + 100 * std::cos(std::numbers::pi * (1 + 5.5 / 47)), 540 + 100 * std::sin(std::numbers::pi * (1 + 5.5 / 47))},
      {"a wide polyline's half circle", DashedOnTheWindow([](TDxfGroups& G) {
         G.G(0, "LWPOLYLINE").G(8, "0").G(6, "DASH2").G(48, "0.9").G(90, "2").G(70, "0").G(43, "0.5");
         G.G(10, "860").G(20, "540").G(42, "1").G(10, "1060").G(20, "540");
       }),
       960 + 100 * std::cos(std::numbers::pi * 1.9), 540 + 100 * std::sin(std::numbers::pi * 1.9)},
      // A dashed polyline of 2,000 arcs, each its own part, painted at
      // zoom 18 without the arcs beside the window.
      {"a polyline of 2,000 arcs", DashedOnTheWindow([](TDxfGroups& G) {
         G.G(0, "LWPOLYLINE").G(8, "0").G(6, "DASH2").G(48, "0.2").G(90, "2000").G(70, "0");
         for (int K = 0; K < 2000; ++K)
           G.G(10, Exact(200 + 0.75 * K)).G(20, K % 2 == 0 ? "540" : "540.5").G(42, K % 2 == 0 ? "0.5" : "-0.7");
       }),
       960, 540.25},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const TShownDrawing Shown(PictureOfDxfText(C.Text));
    ASSERT_TRUE(DrawingRecordingHolds(*Shown.Picture, Shown.FrameAbout(17, C.X, C.Y)));
    ASSERT_FALSE(DrawingRecordingHolds(*Shown.Picture, Shown.FrameAbout(18, C.X, C.Y)));
    const TAcrossTheSwitch Seen(Shown, 17, C.X, C.Y);
    const long Ink = InkedPixels(*Seen.After);
    ASSERT_GT(Ink, 500);
    ASSERT_GT(InkedFigures(*Seen.After), 10) << "the dashes show";
    EXPECT_LE(InkBeyond(*Seen.After, *Seen.Moved, 2), Ink / 50) << "of " << Ink;
  }
}

// A circle in a tilted plane (an ellipse on the drawing), an ellipse and an
// arc in another tilted plane, dashed, zoomed from the recording's last zoom
// to the next as above: the dashes stay on their places, their ink moving
// no farther than that of their continuous twins (whose recorded chords
// stand a few pixels off the curve). The recording laid the pattern in
// proportion along the chords that the tilt shortens unevenly: a fifth of
// the tilted circle's dashes moved along it by 4 to 6 pixels, twice the ink
// its twin moves.
TEST(DrawingBackground, TiltedCurvesKeepTheirDashesAcrossTheRecordingsLastZoom) {
  const auto Curves = [](const char* Type) {
    return DashedOnTheWindow([Type](TDxfGroups& G) {
      G.G(0, "CIRCLE").G(8, "0").G(6, Type).G(48, "8").G(10, "540").G(20, "-1011.2563530783606");
      G.G(30, "303.37690592350816").G(40, "100").G(210, "0.2873478855663454").G(220, "0").G(230, "0.9578262852211513");
      G.G(0, "ELLIPSE").G(8, "0").G(6, Type).G(48, "8").G(10, "1300").G(20, "400").G(30, "0");
      G.G(11, "200").G(21, "60").G(31, "0").G(40, "0.35").G(41, "0").G(42, Exact(2 * std::numbers::pi));
      G.G(0, "ARC").G(8, "0").G(6, Type).G(48, "8").G(10, "278.5430072655778").G(20, "-547.1493498326497");
      G.G(30, "350.7725503530131").G(40, "150").G(210, "0.5011036433614473").G(220, "0.2004414573445789");
      G.G(230, "0.8418541208472314").G(50, "20").G(51, "250");
    });
  };
  const TShownDrawing Dashed(PictureOfDxfText(Curves("DASH2"))), Twin(PictureOfDxfText(Curves("CONTINUOUS")));
  // Points on each: the circle's steep sides and its flat bottom, the
  // ellipse's side and end, the arc's middle.
  const std::pair<double, double> Points[] = {{1126.3, 472.334}, {1126.3, 607.666}, {962.873, 515.617},
                                              {1357.14, 487.63}, {1395.94, 358.29}, {456.49, 368.36}};
  for (const auto& [X, Y] : Points) {
    SCOPED_TRACE("about " + std::to_string(X) + ", " + std::to_string(Y));
    ASSERT_TRUE(DrawingRecordingHolds(*Dashed.Picture, Dashed.FrameAbout(17, X, Y)));
    ASSERT_FALSE(DrawingRecordingHolds(*Dashed.Picture, Dashed.FrameAbout(18, X, Y)));
    const TAcrossTheSwitch Seen(Dashed, 17, X, Y), Solid(Twin, 17, X, Y);
    const long Ink = InkedPixels(*Seen.After);
    ASSERT_GT(Ink, 300);
    ASSERT_GT(InkedFigures(*Seen.After), 5) << "the dashes show";
    EXPECT_LE(InkBeyond(*Seen.After, *Seen.Moved, 3), InkBeyond(*Solid.After, *Solid.Moved, 3) + Ink / 50)
        << "of " << Ink;
  }
}

// Texts set as text (upright, in a font of their own height) on a sheet the
// window stretches one way more than the other, as a map whose axes are
// not equal stretches it, zoomed from the recording's last zoom to the next
// about each: their ink stays where it was, as a line's does, and the
// recording played at its last zoom gives them the width the paint at the
// next one does (the picture painted whole over that window too). Played
// stretched, the recording's glyphs were narrower by the stretch: from a
// fifth to a quarter of each text's ink moved, up to 70 pixels.
TEST(DrawingBackground, TextsKeepTheirInkAcrossTheRecordingsLastZoom) {
  for (const double Stretch : {1.13, 0.9}) {
    SCOPED_TRACE("the sheet " + std::to_string(Stretch) + " times as wide as the window's proportions");
    const double W = 1919.0 / 1079 * 50 * Stretch;
    const std::string Text = DashedOnTheWindow(
        [W](TDxfGroups& G) {
          G.G(0, "TEXT").G(8, "0").G(10, Exact(W / 2)).G(20, "25").G(40, "2").G(1, "P 1 Wg");
          G.G(0, "TEXT").G(8, "0").G(10, Exact(W / 4)).G(20, "10").G(40, "1.5").G(1, "Well 17");
        },
        W, 50);
    const TShownDrawing Shown(PictureOfDxfText(Text));
    for (const auto& [X, Y] : {std::pair<double, double>{W / 2 + 2, 26}, {W / 4 + 2.5, 10.7}}) {
      int Last = 1;
      while (DrawingRecordingHolds(*Shown.Picture, Shown.FrameAbout(Last + 1, X, Y))) ++Last;
      ASSERT_GE(Last, 10);
      const TAcrossTheSwitch Seen(Shown, Last, X, Y);
      const long Ink = InkedPixels(*Seen.After);
      ASSERT_GT(Ink, 20000);
      EXPECT_LE(InkBeyond(*Seen.After, *Seen.Moved, 2), Ink / 100) << "of " << Ink;
      // The text's width at the last zoom, played, and painted whole.
      const TRect Frame = Shown.FrameAbout(Last, X, Y);
      auto Whole = PaintedWholeOver(Text, Frame);
      const auto Extent = [](TBitmap& B) {
        int Left = WindowW, Right = -1;
        for (int Y = 0; Y < WindowH; ++Y)
          for (int X = 1; X < WindowW - 1; ++X)
            if (Inked(B, X, Y) && Y > 1 && Y < WindowH - 2) Left = std::min(Left, X), Right = std::max(Right, X);
        return std::pair<int, int>{Left, Right};
      };
      const auto Played = Extent(*Seen.Before), Painted = Extent(*Whole);
      EXPECT_NEAR(Played.first, Painted.first, 3);
      EXPECT_NEAR(Played.second, Painted.second, 3);
    }
  }
}

// A wide dashed polyline (a road's or a pipe's band, 20 units wide on a
// pattern of 6) zoomed into with the window on the band beside its centre
// line, on either side, and on the line itself, on a straight segment
// after a bulged one and on one after a turn: the map paints the band's
// dashes wherever they lie in the window, as its recording played over the
// same frame draws them (cut from the whole figure, the build before the
// window's cut) and the picture painted whole over that window; painted in
// 16 bands of rows it is the paint in one piece. Its dashes were cut only
// where the centre line met the window: beside it nothing was drawn at
// zoom 200 (the recording 1.5 million pixels), and in bands a staircase.
TEST(DrawingBackground, AWideDashedBandIsDrawnWhereverItLiesInTheWindow) {
  const std::string Text = DashedOnTheWindow([](TDxfGroups& G) {
    G.G(0, "LWPOLYLINE").G(8, "0").G(6, "DASH2").G(48, "6").G(90, "4").G(70, "0").G(43, "20");
    G.G(10, "100").G(20, "200").G(10, "900").G(20, "220").G(42, "0.6").G(10, "1300").G(20, "700");
    G.G(10, "1800").G(20, "900");
  });
  const TShownDrawing Shown(PictureOfDxfText(Text));
  const struct {
    const char* Name;
    double Zoom, X, Y;
  } Cases[] = {
      {"beside the line, above", 200, 500, 214},  {"beside the line, below", 200, 500, 206},
      {"on the line", 200, 500, 210},             {"beside the last segment", 200, 1550, 806},
      {"across the band", 18, 500, 212},          {"across the turn", 18, 1300, 700},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::string(C.Name) + " at zoom " + std::to_string(int(C.Zoom)));
    const TRect Frame = Shown.FrameAbout(C.Zoom, C.X, C.Y);
    ASSERT_FALSE(DrawingRecordingHolds(*Shown.Picture, Frame));
    auto Map = Shown.Shown(Frame);
    TBitmap Recorded(WindowW, WindowH);
    PlayEnhMetaFile(Recorded.Canvas()->Handle(), Shown.Recording->Handle(), Frame);
    const long Ink = InkedPixels(*Map), RecordedInk = InkedPixels(Recorded);
    ASSERT_GT(RecordedInk, 100000);
    // The recording's points are whole pixels of a 32,767-pixel sheet: its
    // dashes' ends stand up to some 6 pixels off at zoom 200.
    EXPECT_NEAR(Ink, RecordedInk, 0.03 * RecordedInk);
    EXPECT_LE(InkBeyond(*Map, Recorded, 8), RecordedInk / 100) << "the window's ink off the recording's";
    EXPECT_LE(InkBeyond(Recorded, *Map, 8), RecordedInk / 100) << "the recording's ink off the window's";
    auto Whole = PaintedWholeOver(Text, Frame);
    EXPECT_LE(InkBeyond(*Map, *Whole, 2), 20) << "the window's ink off the picture's";
    EXPECT_LE(InkBeyond(*Whole, *Map, 2), 20) << "the picture's ink off the window's";
    // Band by band, each a clip of its rows, as a long paint goes.
    TBitmap Banded(WindowW, WindowH);
    const HDC Dc = Banded.Canvas()->Handle();
    for (int Top = 0; Top < WindowH; Top += WindowH / 16) {
      const Integer Saved = SaveDC(Dc);
      IntersectClipRect(Dc, 0, Top, WindowW, std::min(WindowH, Top + WindowH / 16));
      EXPECT_TRUE(PaintDrawingBackground(Shown.Picture.get(), *Shown.Recording, Dc, Frame, {}));
      RestoreDC(Dc, Saved);
    }
    long Apart = 0;
    for (Integer Y = 0; Y < WindowH; ++Y)
      for (Integer X = 0; X < WindowW; ++X) Apart += Inked(Banded, X, Y) != Inked(*Map, X, Y);
    EXPECT_EQ(Apart, 0) << "pixels of the bands apart from the paint in one piece";
  }
}

// A dashed user hatch of lines 50,000 units long (5 on, 5 off from the
// hatch's origin, 5,000 patterns a line) zoomed into: on the map's path and
// in the picture painted whole over the window, each line in view is dashed
// where its pattern puts the dashes, a dash over every x of [10 k, 10 k + 5]
// and a gap over (10 k + 5, 10 k + 10). Longer than 1,000 patterns, the
// lines stayed solid at every zoom on both paths.
TEST(DrawingBackground, LongDashedHatchLinesAreDashedWhereTheWindowShowsThem) {
  const std::string Text = CadFixtureText("dashed_hatch_50000_units.dxf");
  const TShownDrawing Shown(PictureOfDxfText(Text));
  const TCADBox3D& B = Shown.Box;
  for (const double Zoom : {18.0, 200.0, 2000.0}) {
    const TRect Frame = Shown.FrameAbout(Zoom, 25001, 25003);
    ASSERT_FALSE(DrawingRecordingHolds(*Shown.Picture, Frame));
    auto Map = Shown.Shown(Frame);
    auto Whole = PaintedWholeOver(Text, Frame);
    for (TBitmap* Painted : {Map.get(), Whole.get()}) {
      SCOPED_TRACE(std::string(Painted == Map.get() ? "the map" : "the picture painted whole") + " at zoom " +
                   std::to_string(int(Zoom)));
      // The columns at the middles of dashes and of gaps, a pixel or more
      // from their ends, on each row a line inks.
      int Rows = 0, Dashes = 0, Gaps = 0, Wrong = 0;
      for (Integer Y = 0; Y < WindowH; ++Y) {
        long RowInk = 0;
        for (Integer X = 0; X < WindowW; ++X) RowInk += Inked(*Painted, X, Y);
        if (RowInk < WindowW / 4) continue;
        ++Rows;
        for (Integer X = 1; X + 1 < WindowW; ++X) {
          const double World = B.x1 + (X - Frame.Left) * (B.x2 - B.x1) / (Frame.Right - Frame.Left);
          const double PixelWidth = (B.x2 - B.x1) / (Frame.Right - Frame.Left);
          const double At = World - 10 * std::floor(World / 10);
          if (At > 1.5 * PixelWidth && At < 5 - 1.5 * PixelWidth) {
            ++Dashes;
            Wrong += !Inked(*Painted, X, Y);
          } else if (At > 5 + 1.5 * PixelWidth && At < 10 - 1.5 * PixelWidth) {
            ++Gaps;
            Wrong += Inked(*Painted, X, Y);
          }
        }
      }
      EXPECT_GE(Rows, 1);
      EXPECT_GT(Dashes, 0);
      EXPECT_GT(Gaps, 0);
      EXPECT_EQ(Wrong, 0) << "of " << Dashes << " dash and " << Gaps << " gap pixels on " << Rows << " rows";
    }
  }
}

// Polylines zoomed into on the map's path make the arc points of what the
// window shows: a dashed polyline of 20,000 arcs a piece for each arc
// beside the window (as many as its size drawn needs before: 9 each here,
// tens of millions of points a paint of 10^6 arcs), and a wide dashed one whose bulge
// of 1e300 puts its centre at infinity the drawing's parts (its pieces near
// the window were split again and again up to a million each pass, 2 to 4
// s a paint). Both still ink what lies in the window.
TEST(DrawingBackground, ZoomedPolylinesMakeTheArcsTheWindowShows) {
  const struct {
    const char* Name;
    std::string Text;
    double X, Y, Zoom;
    Int64 Most;
  } Cases[] = {
      {"20,000 dashed arcs", DashedOnTheWindow([](TDxfGroups& G) {
         G.G(0, "LWPOLYLINE").G(8, "0").G(6, "DASH2").G(48, "0.2").G(90, "20000").G(70, "0");
         for (int K = 0; K < 20000; ++K)
           G.G(10, Exact(100 + 0.75 * K)).G(20, K % 2 == 0 ? "540" : "540.5").G(42, K % 2 == 0 ? "0.5" : "-0.7");
       }),
       960, 540.25, 200, 2 * 20000},
      {"a wide dashed bulge of 1e300", DashedOnTheWindow([](TDxfGroups& G) {
         G.G(0, "LWPOLYLINE").G(8, "0").G(6, "DASH2").G(48, "0.05").G(90, "3").G(70, "0").G(43, "0.5");
         G.G(10, "900").G(20, "540").G(42, "1e300").G(10, "960").G(20, "540").G(10, "1020").G(20, "540");
       }),
       960, 540, 18, 10000},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const TShownDrawing Shown(PictureOfDxfText(C.Text));
    const TRect Frame = Shown.FrameAbout(C.Zoom, C.X, C.Y);
    ASSERT_FALSE(DrawingRecordingHolds(*Shown.Picture, Frame));
    const TcdCurveWork Before = PolylineCurveWork();
    auto Map = Shown.Shown(Frame);
    EXPECT_LT(PolylineCurveWork().ArcPoints - Before.ArcPoints, C.Most);
    EXPECT_GT(InkedPixels(*Map), 1000);
  }
}

// A polyline painted for the window inks what its segments do each drawn
// as a polyline of its own (the pattern starts over on each alike), within
// a pixel either way: one that goes back and forth over the same place,
// its arcs each 0.14 pixels right of the last (and given as a few: an arc
// that repeats one less than half a pixel away is left out), and a zigzag
// of 2,000 arcs zoomed into (those beside the window one segment), dashed
// and continuous.
TEST(DrawingBackground, PolylinesInkWhatTheirSegmentsEachOnTheirOwnInk) {
  struct TVertex {
    double X, Y, Bulge;
  };
  std::vector<TVertex> Over, Zigzag;
  for (int K = 0; K < 400; ++K) {
    Over.push_back({900 + K / 128.0, 540, 0.8});
    Over.push_back({900 + K / 128.0, 544, 0});
  }
  for (int K = 0; K < 2000; ++K)
    Zigzag.push_back({200 + 0.75 * K, K % 2 == 0 ? 540 : 540.5, K % 2 == 0 ? 0.5 : -0.7});
  const struct {
    const char* Name;
    const std::vector<TVertex>& Vertices;
    const char* Type;
    double Zoom, X, Y;
    bool Repeats;
  } Cases[] = {
      {"arcs over one another", Over, "DASH2", 18, 901.5, 542, true},
      {"a dashed zigzag zoomed into", Zigzag, "DASH2", 200, 960, 540.25, false},
      {"a continuous zigzag zoomed into", Zigzag, "CONTINUOUS", 200, 960, 540.25, false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const auto Text = [&](bool Apart) {
      return DashedOnTheWindow([&](TDxfGroups& G) {
        const auto& V = C.Vertices;
        for (size_t K = 0; K + 1 < V.size(); K += Apart ? 1 : V.size()) {
          const size_t Last = Apart ? K + 1 : V.size() - 1;
          G.G(0, "LWPOLYLINE").G(8, "0").G(6, C.Type).G(48, "0.2").G(90, std::to_string(Last - K + 1)).G(70, "0");
          for (size_t I = K; I <= Last; ++I) G.G(10, Exact(V[I].X)).G(20, Exact(V[I].Y)).G(42, Exact(V[I].Bulge));
        }
      });
    };
    const TShownDrawing One(PictureOfDxfText(Text(false))), Each(PictureOfDxfText(Text(true)));
    const TRect Frame = One.FrameAbout(C.Zoom, C.X, C.Y);
    ASSERT_FALSE(DrawingRecordingHolds(*One.Picture, Frame));
    const TcdCurveWork Before = PolylineCurveWork();
    const auto Whole = One.Shown(Frame);
    const TcdCurveWork Between = PolylineCurveWork();
    const auto Apart = Each.Shown(Frame);
    const long Ink = InkedPixels(*Apart);
    ASSERT_GT(Ink, 1000);
    EXPECT_EQ(InkBeyond(*Whole, *Apart, 1), 0) << "of " << InkedPixels(*Whole);
    EXPECT_EQ(InkBeyond(*Apart, *Whole, 1), 0) << "of " << Ink;
    if (C.Repeats) {
      EXPECT_LT(3 * (Between.ArcPoints - Before.ArcPoints), PolylineCurveWork().ArcPoints - Between.ArcPoints);
    }
  }
}

// Every kind of dashed figure, of every width, in every plane and on every
// length of pattern, taken through the map's path (read, recorded as the
// map's background at some 33,000 pixels, played across 1920 x 1080 pixels
// and zoomed in) at the cost of its continuous twin: the recording holds
// each figure whole with its pattern and the dashes are cut where it is
// played, so that no figure is recorded dash by dash at the recording's own
// size. Five rounds mended members of this family one at a time (bands seen
// edge on, tilted arcs, straight splines, ...); the sweep holds the whole
// family to one bound: at most twice the twin's recording, the twin's work
// of one repaint (what it draws, recorded) and processor time and memory.
#include "cad/picture/DXFImage.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Metafile.h"
#include "tests/cad/io/DxfGroupWriter.h"
#include "tests/cad/picture/DxfPictureSupport.h"
#include "tests/support/WorkCost.h"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// A number as the reader takes it, to the last digit.
std::string Number(double V) {
  std::array<char, 32> Text{};
  const auto End = std::to_chars(Text.data(), Text.data() + Text.size(), V).ptr;
  return std::string(Text.data(), End);
}

struct TVector {
  double X = 0, Y = 0, Z = 0;
};

TVector Cross(const TVector& A, const TVector& B) {
  return {A.Y * B.Z - A.Z * B.Y, A.Z * B.X - A.X * B.Z, A.X * B.Y - A.Y * B.X};
}

TVector Unit(const TVector& V) {
  const double L = std::sqrt(V.X * V.X + V.Y * V.Y + V.Z * V.Z);
  return {V.X / L, V.Y / L, V.Z / L};
}

// The planes: the drawing's, one seen edge on, one a thousandth from edge
// on, and the drawing's seen from below.
const TVector Planes[] = {{0, 0, 1}, {0, -1, 0}, {0.8, 0, 0.0008}, {0, 0, -1}};

// The patterns: 2, 8 or 64 elements, dashes and gaps of one length, a whole
// pattern 0.01, 0.75 or 100 units long; then patterns of no length (from
// FirstOfNoLength on): two dots, one, a dot and a gap of none, 64 elements
// of none.
struct TPattern {
  int Elements;
  double Length;
  bool Gaps = true;  // every other element a gap (-0 where the length is 0)
};
const TPattern Patterns[] = {{2, 0.01}, {8, 0.75}, {64, 100}, {8, 0.01}, {64, 0.75},
                             {2, 100},  {64, 0.01}, {2, 0.75}, {8, 100},
                             {2, 0, false}, {1, 0}, {2, 0}, {64, 0}};
constexpr size_t FirstOfNoLength = 9;

// Element E of a pattern's line type.
double Element(const TPattern& T, int E) { return (T.Gaps && E % 2 == 1 ? -1 : 1) * T.Length / T.Elements; }

std::string PatternName(size_t P) { return "P" + std::to_string(P); }

// The line types of the patterns and a layer of each: dashed, or
// continuous for the twin.
std::string Tables(bool Dashed) {
  TDxfGroups W;
  W.G(0, "SECTION").G(2, "TABLES").G(0, "TABLE").G(2, "LTYPE");
  W.G(0, "LTYPE").G(2, "CONTINUOUS").G(70, "0").G(72, "65").G(73, "0").G(40, "0");
  for (size_t P = 0; P < std::size(Patterns); ++P) {
    const TPattern& T = Patterns[P];
    W.G(0, "LTYPE").G(2, "L" + PatternName(P)).G(70, "0").G(72, "65");
    W.G(73, std::to_string(T.Elements)).G(40, Number(T.Length));
    for (int E = 0; E < T.Elements; ++E) W.G(49, Number(Element(T, E))).G(74, "0");
  }
  W.G(0, "ENDTAB").G(0, "TABLE").G(2, "LAYER");
  for (size_t P = 0; P < std::size(Patterns); ++P)
    W.G(0, "LAYER").G(2, PatternName(P)).G(70, "0").G(62, "7").G(6, Dashed ? "L" + PatternName(P) : "CONTINUOUS");
  W.G(0, "ENDTAB").G(0, "ENDSEC");
  return W.Text();
}

enum class TKind { Line, Arc, Circle, Ellipse, Spline, Polyline, Band, Leader, Hatch, PolyfaceMesh, PolygonMesh,
                   HatchOfFamilies };
constexpr TKind Kinds[] = {TKind::Line,   TKind::Arc,      TKind::Circle, TKind::Ellipse, TKind::Spline,
                           TKind::Polyline, TKind::Band,   TKind::Leader, TKind::Hatch,
                           TKind::PolyfaceMesh, TKind::PolygonMesh, TKind::HatchOfFamilies};

// A figure of Kind about (X, 0, 0) of radius R in the plane of normal N on
// the layer of pattern P; a polyline (a band) of Width: half circles and a
// straight segment. A hatch's records take the pattern where Width is not 0
// (the twin's are continuous). A mesh's vertices (world points) lie in the
// plane: a polyface mesh of four faces over a grid of 3 x 3 vertices (edges
// hidden, a triangle among them), a polygon mesh of 3 x 4 vertices.
void Figure(TDxfGroups& W, TKind Kind, double X, double R, const TVector& N, size_t P, double Width) {
  const std::string Layer = PatternName(P);
  // The plane's own axes in the world, for the figures given in world
  // points.
  const TVector U = std::fabs(N.X) < 1e-9 && std::fabs(N.Y) < 1e-9 ? TVector{1, 0, 0}
                                                                   : Unit(Cross(N, {0, 0, 1}));
  const TVector V = Unit(Cross(N, U));
  auto InPlane = [&](double A, double B) {
    return TVector{X + A * U.X + B * V.X, A * U.Y + B * V.Y, A * U.Z + B * V.Z};
  };
  auto Normal = [&] { W.G(210, Number(N.X)).G(220, Number(N.Y)).G(230, Number(N.Z)); };
  auto Point = [&](int Code, const TVector& Q) {
    W.G(Code, Number(Q.X)).G(Code + 10, Number(Q.Y)).G(Code + 20, Number(Q.Z));
  };
  switch (Kind) {
    case TKind::Line:
      W.G(0, "LINE").G(8, Layer);
      Point(10, InPlane(-R, -R / 3));
      Point(11, InPlane(R, R / 2));
      Normal();
      break;
    case TKind::Arc:
    case TKind::Circle: {
      // The centre in the plane's own coordinates (the figures of a plane
      // whose x axis is not the world's stand along another line).
      W.G(0, Kind == TKind::Arc ? "ARC" : "CIRCLE").G(8, Layer).G(10, Number(X)).G(20, "0").G(30, "0");
      W.G(40, Number(R));
      Normal();
      if (Kind == TKind::Arc) W.G(50, "20").G(51, "250");
      break;
    }
    case TKind::Ellipse:
      W.G(0, "ELLIPSE").G(8, Layer);
      Point(10, InPlane(0, 0));
      W.G(11, Number(R * U.X)).G(21, Number(R * U.Y)).G(31, Number(R * U.Z));
      Normal();
      W.G(40, "0.5").G(41, "0").G(42, "6.283185307179586");
      break;
    case TKind::Spline: {
      W.G(0, "SPLINE").G(8, Layer);
      Normal();
      W.G(70, "8").G(71, "3").G(72, "8").G(73, "4");
      for (const char* K : {"0", "0", "0", "0", "1", "1", "1", "1"}) W.G(40, K);
      const double A[4] = {-1, -1.0 / 3, 1.0 / 3, 1}, B[4] = {0, 2, -2, 0};
      for (int K = 0; K < 4; ++K) Point(10, InPlane(A[K] * R, B[K] * R));
      break;
    }
    case TKind::Leader:
      W.G(0, "LEADER").G(8, Layer).G(71, "0").G(72, "0").G(76, "4");
      for (int K = 0; K < 4; ++K) Point(10, InPlane((K - 1.5) * R, K % 2 == 0 ? 0 : R));
      Normal();
      break;
    case TKind::Hatch:
    case TKind::HatchOfFamilies: {
      // A square about the figure's place in the plane, hatched by two
      // families a sixth and a quarter of its radius apart, at 45 and 120
      // degrees, on the pattern (the twin's records continuous); or by 100
      // families 1.8 degrees apart, from a tenth of its radius apart to
      // over a radius, each run a record of its own (the finding of
      // hatch_100_dashed_families.dxf in the planes and on the patterns).
      const bool Many = Kind == TKind::HatchOfFamilies;
      const std::string X0 = Number(X - R), X1 = Number(X + R), Y0 = Number(-R), Y1 = Number(R);
      W.G(0, "HATCH").G(8, Layer).G(10, "0").G(20, "0").G(30, "0");
      Normal();
      W.G(2, "SWEEP").G(70, "0").G(71, "0").G(91, "1");
      W.G(92, "3").G(72, "0").G(73, "1").G(93, "4");
      W.G(10, X0).G(20, Y0).G(10, X1).G(20, Y0).G(10, X1).G(20, Y1).G(10, X0).G(20, Y1).G(97, "0");
      W.G(75, "0").G(76, "0").G(52, "0").G(41, "1").G(77, "0").G(78, Many ? "100" : "2");
      const TPattern& T = Patterns[P];
      std::vector<double> Angles{45.0, 120.0};
      if (Many) {
        Angles.clear();
        for (int F = 0; F < 100; ++F) Angles.push_back(1.8 * F);
      }
      for (size_t F = 0; F < Angles.size(); ++F) {
        const double Angle = Angles[F], A = Angle * 3.141592653589793 / 180;
        const double Across = Many ? R * (0.1 + 0.01 * static_cast<double>(F)) : R / (Angle < 90 ? 6 : 4);
        W.G(53, Number(Angle)).G(43, Number(X)).G(44, "0");
        W.G(45, Number(-Across * std::sin(A))).G(46, Number(Across * std::cos(A)));
        // The 100 families take the pattern's first dash and gap (its
        // elements 100 times over would make the drawing's text five times
        // its twin's).
        const int Elements = Many ? 2 : T.Elements;
        W.G(79, Width > 0 ? std::to_string(Elements) : "0");
        if (Width > 0)
          for (int E = 0; E < Elements; ++E) W.G(49, Number(Element(T, E)));
      }
      W.G(98, "0");
      break;
    }
    case TKind::PolyfaceMesh: {
      W.G(0, "POLYLINE").G(8, Layer).G(66, "1").G(10, "0").G(20, "0").G(30, "0").G(70, "64").G(71, "9").G(72, "4");
      for (int K = 0; K < 9; ++K) {
        W.G(0, "VERTEX").G(8, Layer);
        Point(10, InPlane((K % 3 - 1) * R, (K / 3 - 1) * R));
        W.G(70, "192");
      }
      const char* Faces[4][4] = {{"1", "2", "5", "4"}, {"2", "-3", "6", "-5"}, {"4", "5", "8", "-7"}, {"5", "6", "9", "0"}};
      for (const auto& Face : Faces) {
        W.G(0, "VERTEX").G(8, Layer).G(10, "0").G(20, "0").G(30, "0").G(70, "128");
        for (int K = 0; K < 4; ++K) W.G(71 + K, Face[K]);
      }
      W.G(0, "SEQEND").G(8, Layer);
      break;
    }
    case TKind::PolygonMesh: {
      W.G(0, "POLYLINE").G(8, Layer).G(66, "1").G(10, "0").G(20, "0").G(30, "0").G(70, "16").G(71, "3").G(72, "4");
      for (int K = 0; K < 12; ++K) {
        W.G(0, "VERTEX").G(8, Layer);
        Point(10, InPlane((K % 4 - 1.5) * R * 2 / 3, (K / 4 - 1) * R));
        W.G(70, "64");
      }
      W.G(0, "SEQEND").G(8, Layer);
      break;
    }
    case TKind::Polyline:
    case TKind::Band: {
      W.G(0, "LWPOLYLINE").G(8, Layer).G(90, "4").G(70, "0");
      if (Width > 0) W.G(43, Number(Width));
      Normal();
      // Half circles up and down, then a straight segment, in the plane's
      // own coordinates about the figure's place there.
      const double Ox = X, Oy = 0;
      const double Xs[4] = {Ox - R, Ox, Ox + R, Ox + 2 * R}, Bulges[4] = {1, -1, 0, 0};
      for (int K = 0; K < 4; ++K) {
        W.G(10, Number(Xs[K])).G(20, Number(Oy + (K == 3 ? R : 0)));
        if (Bulges[K] != 0) W.G(42, Number(Bulges[K]));
      }
      break;
    }
  }
}

// The widths a band takes: a tenth, one and two units, and half its radius.
double BandWidth(size_t I, double R) {
  const double Widths[4] = {0.1, 1, 2, R / 2};
  return Widths[I % 4];
}

// The drawing of one plane: Each figures of every kind, each kind on every
// pattern in turn, the bands on every width in turn, side by side and over
// one another within some 1,000 units: the recording shows a unit at some
// 33 pixels, where the patterns of 0.75 and 100 units show (the window at
// two, where that of 100 units does); dashed or its twin. From: the first
// pattern taken (the figures take those from it on).
std::string Sweep(const TVector& N, size_t Plane, int Each, bool Dashed, size_t From = 0) {
  TDxfGroups W;
  W.Raw(Tables(Dashed));
  W.BeginEntities();
  size_t Step = Plane;
  for (const TKind Kind : Kinds)
    for (int I = 0; I < Each; ++I, ++Step) {
      const double R = 5 + 3 * (I % 7);
      const bool Hatch = Kind == TKind::Hatch || Kind == TKind::HatchOfFamilies;
      const double Width = Kind == TKind::Band ? BandWidth(Step, R) : Hatch && Dashed ? 1 : 0;
      Figure(W, Kind, 130.0 * (I % 8), R, N, From + Step % (std::size(Patterns) - From), Width);
    }
  return W.EndSection().Eof().Text();
}

// The findings of the last round: 1,500 half circles 900 units wide of
// width 1 in one polyline seen edge on, on a 0.75-unit pattern; 10,000 arcs
// seen edge on of radius 1 to 10,000 on a pattern of 64 elements.
std::string EdgeOnNarrowBand(bool Dashed) {
  TDxfGroups W;
  W.G(0, "SECTION").G(2, "TABLES").G(0, "TABLE").G(2, "LTYPE");
  W.G(0, "LTYPE").G(2, "DASHY").G(70, "0").G(72, "65").G(73, "2").G(40, "0.75").G(49, "0.5").G(49, "-0.25");
  W.G(0, "ENDTAB").G(0, "TABLE").G(2, "LAYER");
  W.G(0, "LAYER").G(2, "L").G(70, "0").G(62, "3").G(6, Dashed ? "DASHY" : "CONTINUOUS");
  W.G(0, "ENDTAB").G(0, "ENDSEC");
  W.BeginEntities();
  W.G(0, "LWPOLYLINE").G(8, "L").G(90, "1500").G(70, "0").G(210, "0").G(220, "-1").G(230, "0").G(43, "1");
  for (int I = 0; I < 1500; ++I)
    W.G(10, I % 2 == 0 ? "0" : "900").G(20, Number(1.1 * I)).G(42, I % 2 == 0 ? "1" : "-1");
  return W.EndSection().Eof().Text();
}

std::string EdgeOnArcsOfALongPattern(bool Dashed) {
  TDxfGroups W;
  W.G(0, "SECTION").G(2, "TABLES").G(0, "TABLE").G(2, "LTYPE");
  W.G(0, "LTYPE").G(2, "DASHY").G(70, "0").G(72, "65").G(73, "64").G(40, "0.96");
  for (int E = 0; E < 64; ++E) W.G(49, E % 2 == 0 ? "0.02" : "-0.01").G(74, "0");
  W.G(0, "ENDTAB").G(0, "TABLE").G(2, "LAYER");
  W.G(0, "LAYER").G(2, "L").G(70, "0").G(62, "3").G(6, Dashed ? "DASHY" : "CONTINUOUS");
  W.G(0, "ENDTAB").G(0, "ENDSEC");
  W.BeginEntities();
  for (int I = 0; I < 10000; ++I) {
    W.G(0, "ARC").G(8, "L").G(10, Number(3.0 * I)).G(20, "0").G(30, "0").G(40, std::to_string(I + 1));
    W.G(210, "0").G(220, "-1").G(230, "0").G(50, "0").G(51, "180");
  }
  return W.EndSection().Eof().Text();
}

// A finding: 400 polyface meshes of four faces (two edges of
// each hidden) on a line type of 64 elements, 0.96 units long (a test
// fixture). The reader cut the chain of each mesh's vertices into dashes at
// the load, pieces no painter drew: 1.7 s and 139 MB against 0.3 s and 90 MB
// continuous (4,000 of them 17-25 s and 596 MB against 0.5 s and 98 MB).
std::string PolyfaceMeshesOfALongPattern(bool Dashed) {
  return FindingAndTwin("polyface_64_element_pattern.dxf", "\n6\nDASHY\n")[Dashed ? 1 : 0];
}

// The frame a repaint plays the recording over on 1920 x 1080 pixels: the
// whole picture, as the map shows it.
const TRect Frame{0, 0, 1920, 1080};

// A drawing and its twin through the map's path: the recording's bytes and
// the processor time and memory of the load with the recording at most
// twice the twin's, the processor time of a repaint at most Repaints times.
// (What a repaint draws is more: the dashes that show there are pieces of
// their own, where the twin draws a line. The sweep's patterns of 100
// units show at the window's size, and their dashes take its repaint to
// 1.4 to 1.8 times the twin's, too near twice for a loaded machine; a
// recording cut dash by dash, or a long pattern cut into pieces under a
// pixel, took 5 to 7 times, the findings 13 to 50.)
// Each run does the load Times times over and the repaint ten times that
// (the sweep's drawings take milliseconds, a repaint of them one).
void ExpectTheTwinsCost(const std::function<std::string(bool Dashed)>& Drawing, int Times, double Repaints) {
  size_t Recorded[2] = {};
  std::string Text[2];
  std::unique_ptr<TMetafile> Meta[2];
  TBitmap Window(1920, 1080);
  std::vector<std::function<void()>> Loads, Plays;
  for (const bool Dashed : {false, true}) {
    const size_t K = Dashed ? 1 : 0;
    Text[K] = Drawing(Dashed);
    Loads.push_back([&, K] {
      for (int T = 0; T < Times; ++T) {
        auto Image = PictureOfDxfText(Text[K]);
        Recorded[K] = MetafileBytes(*ExportAsTheMap(*Image));
      }
    });
    Meta[K] = ExportAsTheMap(*PictureOfDxfText(Text[K]));
    Plays.push_back([&, K] {
      for (int T = 0; T < 10 * Times; ++T) Window.Canvas()->StretchDraw(Frame, Meta[K].get());
    });
  }
  const std::vector<TWorkCost> Load = WorkCostsInTurns(Loads), Repaint = WorkCostsInTurns(Plays);
  EXPECT_LE(Recorded[1], 2 * Recorded[0]) << "recording bytes, dashed against continuous";
  EXPECT_LT(TimesAsLong(Load[1], Load[0]), 2 * SanitizerRatioFactor) << "processor seconds of the load, dashed against continuous";
  EXPECT_LT(TimesAsLong(Repaint[1], Repaint[0]), Repaints * SanitizerRatioFactor) << "processor seconds of a repaint";
  if (Load[0].Growth >= 0 && Load[1].Growth >= 0) {
    EXPECT_LT(Load[1].Growth, 2 * Load[0].Growth + (4L << 20)) << "bytes taken, dashed against continuous";
  }
}

}  // namespace

TEST(DxfDashedFamilyHostileSizes, EveryKindWidthPlaneAndPatternCostsWhatItsContinuousTwinCosts) {
  for (size_t Plane = 0; Plane < std::size(Planes); ++Plane) {
    const TVector& N = Planes[Plane];
    SCOPED_TRACE("extrusion " + Number(N.X) + ", " + Number(N.Y) + ", " + Number(N.Z));
    ExpectTheTwinsCost([&](bool Dashed) { return Sweep(N, Plane, 40, Dashed); }, 8, 2.5);
  }
}

TEST(DxfDashedFamilyHostileSizes, TheFindingsSeenEdgeOnCostWhatTheirTwinsCost) {
  {
    SCOPED_TRACE("1,500 half circles of width 1 seen edge on");
    ExpectTheTwinsCost(EdgeOnNarrowBand, 1, 2);
  }
  {
    SCOPED_TRACE("10,000 arcs seen edge on, a pattern of 64 elements");
    ExpectTheTwinsCost(EdgeOnArcsOfALongPattern, 1, 2);
  }
}

namespace {

// The pixels where two pictures of one size differ.
long PixelsApart(TBitmap& A, TBitmap& B) {
  long Apart = 0;
  for (Integer Y = 0; Y < A.Height(); ++Y)
    for (Integer X = 0; X < A.Width(); ++X) Apart += A.Canvas()->Pixels(X, Y) != B.Canvas()->Pixels(X, Y) ? 1 : 0;
  return Apart;
}

}  // namespace

// A line type whose elements are all 0 has no length: it repeats within
// any length, as a pattern under two pixels does, and is drawn as the line.
// Its figures were cut point by point where the map's recording was played
// (600 wide bulged polylines on one repainted in 50 times their twin's
// time). Every kind in every plane on the patterns of no length, painted at
// 1000 pixels, and recorded as the map does and played across the window
// and zoomed in 20 times: the continuous twin's pixels.
TEST(DxfDashedFamily, APatternOfNoLengthIsDrawnAsTheLine) {
  for (size_t Plane = 0; Plane < std::size(Planes); ++Plane) {
    const TVector& N = Planes[Plane];
    SCOPED_TRACE("extrusion " + Number(N.X) + ", " + Number(N.Y) + ", " + Number(N.Z));
    std::unique_ptr<TcdDXFImage> Image[2];
    std::unique_ptr<TMetafile> Meta[2];
    for (const bool Dashed : {false, true}) {
      Image[Dashed] = PictureOfDxfText(Sweep(N, Plane, 16, Dashed, FirstOfNoLength));
      Meta[Dashed] = ExportAsTheMap(*Image[Dashed]);
    }
    EXPECT_LE(MetafileBytes(*Meta[1]), MetafileBytes(*Meta[0]) + MetafileBytes(*Meta[0]) / 20)
        << "the recording against the twin's";
    TBitmap Painted[2] = {TBitmap(1001, 1001), TBitmap(1001, 1001)};
    for (const bool Dashed : {false, true})
      Image[Dashed]->PaintInRect(Painted[Dashed].Canvas(), TRect{0, 0, 1000, 1000});
    EXPECT_GT(InkedPixels(Painted[0]), 400);
    EXPECT_EQ(PixelsApart(Painted[1], Painted[0]), 0) << "painted at 1000 pixels";
    // Across the window, and zoomed in about the first pixel the twin inks
    // there.
    TPoint On{960, 540};
    for (const Integer Zoom : {1, 20}) {
      const TRect Shown{On.X - On.X * Zoom, On.Y - On.Y * Zoom, On.X + (1920 - On.X) * Zoom,
                        On.Y + (1080 - On.Y) * Zoom};
      TInkedPicture Played[2] = {PlayedAt(*Meta[0], Shown, 1920, 1080), PlayedAt(*Meta[1], Shown, 1920, 1080)};
      EXPECT_GT(Played[0].Inked, 400) << "zoom " << Zoom;
      EXPECT_EQ(PixelsApart(*Played[1].Bitmap, *Played[0].Bitmap), 0) << "played at zoom " << Zoom;
      for (Integer Y = 0; Y < 1080 && Zoom == 1 && On.X == 960; ++Y)
        for (Integer X = 0; X < 1920 && On.X == 960; ++X)
          if (Played[0].Bitmap->Canvas()->Pixels(X, Y) != clWhite) On = {X, Y};
    }
  }
}

TEST(DxfDashedFamilyHostileSizes, PolyfaceMeshesOfALongPatternCostWhatTheirTwinsCost) {
  ExpectTheTwinsCost(PolyfaceMeshesOfALongPattern, 4, 2);
}

// The finding of 20,000 circles tilted to a thousandth of edge on (each a
// thin ellipse a few pixels across, the drawing a strip stretched across the
// window) on a pattern of 64 elements, and the same circles seen edge on and
// a thousandth from edge on about the other axis: along the steps of their
// recorded points the pattern showed, and each circle was walked element by
// element into dashes under a pixel, a repaint 3 to 5 times the twin's.
// Then the finding of 20,000 circles seen edge on about the x axis, and the
// same circles about the y axis: each a line up or across the view, up to
// 500 or 1,900 pixels each way, along which the pattern shows at every step
// of its recorded points. Each circle was cut into some 350 dashes of a
// pixel or two, each a figure of its own, a repaint 7 to 13 times the
// twin's; the dashes are now stepped along the line the segments lie on.
// Their dashes do show: seen edge on about the x axis a repaint takes 1.8
// to 2.1 times the twin's on an idle machine, so the bound is three times,
// well below the faults'.
TEST(DxfDashedFamilyHostileSizes, CirclesTiltedOrSeenEdgeOnOnALongPatternCostWhatTheirTwinsCost) {
  const std::array<std::string, 2> Findings[] = {
      FindingAndTwin("tilted_circles_64_element_pattern.dxf", "\n6\nDASHY\n"),
      FindingAndTwin("edge_on_circles_x_64_element_pattern.dxf", "\n6\nDASHY\n")};
  // Every circle's extrusion in a finding's text (Found) replaced by Normal.
  auto InPlane = [&](const std::string& Text, const std::string& Found, const std::string& Normal) {
    std::string Out = Text;
    for (size_t At = Out.find(Found); At != std::string::npos; At = Out.find(Found, At + Normal.size()))
      Out.replace(At, Found.size(), Normal);
    return Out;
  };
  const std::string Tilted = "\n210\n0.8\n220\n0\n230\n0.0008\n", EdgeOnX = "\n210\n1\n220\n0\n230\n0\n";
  const struct {
    const char* Name;
    size_t Finding;
    std::string Found, Normal;
  } Cases[] = {
      {"tilted to a thousandth of edge on", 0, Tilted, Tilted},
      {"seen edge on", 0, Tilted, "\n210\n0\n220\n-1\n230\n0\n"},
      {"a thousandth of edge on about the other axis", 0, Tilted, "\n210\n0.0008\n220\n-0.8\n230\n0\n"},
      {"seen edge on about the x axis", 1, EdgeOnX, EdgeOnX},
      {"seen edge on about the y axis", 1, EdgeOnX, "\n210\n0\n220\n1\n230\n0\n"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::array<std::string, 2>& Finding = Findings[C.Finding];
    ExpectTheTwinsCost([&](bool Dashed) { return InPlane(Finding[Dashed ? 1 : 0], C.Found, C.Normal); }, 1, 3);
  }
}

// 40 squares each hatched by 100 families on one 0.5-unit pattern (at 100
// angles and spacings): some 400,000 dashes show at the window's size. Each
// played dash was a figure of its own points through the platform, a
// repaint 5.5 times the twin's; the dashes now go to the pixels as spans of
// their pieces and a hatch's families on one pattern are one record, a
// repaint 1.7 to 1.8 times (the dashes' ends, some seven times the pieces,
// cut and stepped to), held to 2.5 as the sweep is, for a loaded machine
// (the load, some 0.03 s, four times over a run for the same reason).
TEST(DxfDashedFamilyHostileSizes, HatchesOfAHundredDashedFamiliesCostWhatTheirTwinsCost) {
  ExpectTheTwinsCost(
      [](bool Dashed) {
        return CadFixtureText(Dashed ? "hatch_100_dashed_families.dxf" : "hatch_100_dashed_families_twin.dxf");
      },
      4, 2.5);
}

// Many small figures in one PolyPolygon call (a wide band's dashes) are
// filled figure by figure when that cannot change a pixel; the same call
// with one more figure that crosses itself, far off the picture, takes the
// scan of all figures together. Both must paint the same pixels; so must
// many lines in one PolyPolyline call, stepped without a list of points
// each, and the same with one more line far out.
#include "tests/platform/graphics/GdiTestSupport.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

struct TSmallFigures {
  std::vector<TPoint> Points;
  std::vector<Integer> Counts;
  void Add(std::initializer_list<TPoint> P) {
    Points.insert(Points.end(), P);
    Counts.push_back(static_cast<Integer>(P.size()));
  }
};

// A fixed sequence of numbers in [0, N).
struct TSmallFiguresSequence {
  uint32_t State = 12345;
  Integer Next(Integer N) {
    State = State * 1664525u + 1013904223u;
    return static_cast<Integer>((State >> 8) % static_cast<uint32_t>(N));
  }
};

// Quadrilaterals of a few pixels over the picture, overlapping; Turn 1 or -1
// gives their way round, 0 mixes both.
TSmallFigures SmallQuads(Integer Count, Integer Scale, Integer Turn) {
  TSmallFigures F;
  TSmallFiguresSequence R;
  for (Integer I = 0; I < Count; ++I) {
    const Integer X = R.Next(60 * Scale) - 5 * Scale, Y = R.Next(60 * Scale) - 5 * Scale;
    const Integer W = 1 + R.Next(4 * Scale), H = 1 + R.Next(4 * Scale), S = R.Next(3 * Scale);
    const bool Back = Turn < 0 || (Turn == 0 && I % 3 == 0);
    if (Back)
      F.Add({{X, Y}, {X + S, Y + H}, {X + W + S, Y + H}, {X + W, Y}});
    else
      F.Add({{X, Y}, {X + W, Y}, {X + W + S, Y + H}, {X + S, Y + H}});
  }
  return F;
}

// The quadrilaterals with figures that fill nothing among them: a dash on
// one pixel (two points, or four on one spot) and a line there and back.
TSmallFigures SmallQuadsAndDots(Integer Count) {
  TSmallFigures F = SmallQuads(Count, 1, 1), Out;
  size_t At = 0;
  for (size_t I = 0; I < F.Counts.size(); ++I) {
    const TPoint* Q = F.Points.data() + At;
    At += static_cast<size_t>(F.Counts[I]);
    Out.Add({Q[0], Q[1], Q[2], Q[3]});
    if (I % 5 == 0) Out.Add({Q[2], Q[2]});
    if (I % 5 == 1) Out.Add({Q[3], Q[3], Q[3], Q[3]});
    if (I % 5 == 2) Out.Add({Q[0], Q[2], Q[2], Q[0]});
  }
  return Out;
}

// The dashes of rings about one centre, each cut by its outer arc forward
// and its inner arc back (three points each: not convex), in Unit logical
// units a pixel.
TSmallFigures SmallRingDashes(Integer Unit) {
  TSmallFigures F;
  for (Integer Ring = 0; Ring < 6; ++Ring) {
    const double R = 18 + 0.37 * Ring, Half = 1.3;
    for (double A = 0; A < 6.28; A += 0.21) {
      auto At = [&](double Radius, double T) {
        return TPoint{static_cast<Integer>(std::lround(Unit * (32 + Radius * std::cos(T)))),
                      static_cast<Integer>(std::lround(Unit * (32 + Radius * std::sin(T))))};
      };
      F.Add({At(R + Half, A), At(R + Half, A + 0.06), At(R + Half, A + 0.12), At(R - Half, A + 0.12),
             At(R - Half, A + 0.06), At(R - Half, A)});
    }
  }
  return F;
}

struct TSmallFiguresCase {
  const char* Name;
  TSmallFigures Figures;
  Integer Mode = WINDING;
  bool Pen = true;     // a red thin pen, else none
  bool Brush = true;   // a blue brush, else none
  bool Clip = false;   // an elliptic clip
  XFORM Transform{1, 0, 0, 1, 0, 0};
  bool Lines = false;  // drawn as open lines (PolyPolyline)
};

// The pixels of the call on a 64 x 64 picture, with the figure that sends
// the whole call through the scan of all figures together or without.
std::vector<COLORREF> PaintSmallFigures(const TSmallFiguresCase& C, bool Decoy) {
  TTestSurface S(64, 64);
  SetGraphicsMode(S.Dc, GM_ADVANCED);
  SetWorldTransform(S.Dc, C.Transform);
  SetPolyFillMode(S.Dc, C.Mode);
  if (C.Clip) {
    HRGN R = CreateEllipticRgn(6, 3, 58, 50);
    SelectClipRgn(S.Dc, R);
    DeleteObject(R);
  }
  TScopedPen Pen(S.Dc, C.Pen ? CreatePen(PS_SOLID, 0, Red) : static_cast<HPEN>(GetStockObject(NULL_PEN)));
  TScopedBrush Brush(S.Dc, C.Brush ? CreateSolidBrush(Blue) : static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
  TSmallFigures F = C.Figures;
  if (Decoy && C.Lines) {
    // A line through a point near the end of 32 bits, off the picture under
    // the transforms used with lines.
    F.Add({{2147483000, 3}, {2147483000, 9}});
  } else if (Decoy) {
    // A bow tie far off the picture, also under the transforms used.
    const Integer O = -1000000;
    F.Add({{O, O}, {O + 10, O + 10}, {O + 10, O}, {O, O + 10}});
  }
  const auto Figures = static_cast<Integer>(F.Counts.size());
  if (C.Lines)
    EXPECT_TRUE(PolyPolyline(S.Dc, F.Points.data(), F.Counts.data(), Figures));
  else
    EXPECT_TRUE(PolyPolygon(S.Dc, F.Points.data(), F.Counts.data(), Figures));
  std::vector<COLORREF> Out;
  for (Integer Y = 0; Y < 64; ++Y)
    for (Integer X = 0; X < 64; ++X) Out.push_back(S.At(X, Y));
  return Out;
}

}  // namespace

TEST(GdiSmallFigures, FillFigureByFigureAsTheWholeCallDoes) {
  const XFORM Tenth{0.1f, 0, 0, 0.1f, 0, 0};
  const XFORM Turned{0.0866f, 0.05f, -0.05f, 0.0866f, 20, -8};
  const XFORM Mirrored{-1, 0, 0, 1, 64, 0};
  const TSmallFiguresCase Cases[] = {
      {"overlapping quads", SmallQuads(400, 1, 1)},
      {"overlapping quads turning back", SmallQuads(400, 1, -1)},
      {"quads turning both ways", SmallQuads(400, 1, 0)},
      {"overlapping quads, alternate", SmallQuads(400, 1, 1), ALTERNATE},
      {"quads without a pen", SmallQuads(400, 1, 1), WINDING, false},
      {"quads without a brush", SmallQuads(400, 1, 1), WINDING, true, false},
      {"quads clipped to an ellipse", SmallQuads(400, 1, 1), WINDING, true, true, true},
      {"quads at a tenth", SmallQuads(400, 10, 1), WINDING, true, true, false, Tenth},
      {"quads turned", SmallQuads(400, 10, 1), WINDING, true, true, false, Turned},
      {"quads mirrored", SmallQuads(400, 1, 1), WINDING, true, true, false, Mirrored},
      {"ring dashes", SmallRingDashes(1)},
      {"quads and dots", SmallQuadsAndDots(400)},
      {"quads and dots, lines", SmallQuadsAndDots(400), WINDING, true, true, false, {1, 0, 0, 1, 0, 0}, true},
      {"quads as lines", SmallQuads(400, 1, 1), WINDING, true, true, false, {1, 0, 0, 1, 0, 0}, true},
      {"quads as lines, clipped", SmallQuads(400, 1, 1), WINDING, true, true, true, {1, 0, 0, 1, 0, 0}, true},
      {"quads as lines, mirrored", SmallQuads(400, 1, 1), WINDING, true, true, false, Mirrored, true},
      {"ring dashes clipped", SmallRingDashes(10), WINDING, true, true, true, Tenth},
  };
  for (const TSmallFiguresCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::vector<COLORREF> Alone = PaintSmallFigures(C, false), Together = PaintSmallFigures(C, true);
    ASSERT_EQ(Alone.size(), Together.size());
    Integer Differ = 0, Inked = 0;
    for (size_t I = 0; I < Alone.size(); ++I) {
      Differ += Alone[I] != Together[I];
      Inked += Together[I] != White;
    }
    EXPECT_EQ(Differ, 0);
    EXPECT_GT(Inked, 200);
  }
}

TEST(GdiSmallFigures, FiguresFarOutAreFilledAsTheWholeCallDoes) {
  // Points near the ends of 32 bits, alone and through a transform that
  // brings some of them back onto the picture.
  TSmallFigures Far;
  for (Integer I = 0; I < 40; ++I) {
    const Integer X = 2 * I, Y = 3 * I % 60;
    if (I % 2 == 0)
      Far.Add({{X, Y}, {2147483000, Y}, {2147483000, Y + 4}, {X, Y + 4}});
    else
      Far.Add({{X, Y}, {X + 5, Y}, {X + 5, Y + 3}, {X, Y + 3}});
  }
  const TSmallFiguresCase Cases[] = {
      {"far points", Far},
      {"far points scaled down", Far, WINDING, true, true, false, XFORM{1e-8f, 0, 0, 1, 0, 0}},
  };
  for (const TSmallFiguresCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(PaintSmallFigures(C, false), PaintSmallFigures(C, true));
  }
}

// The spans of pieces along a row or a column (a circle seen edge on about
// an axis plays millions of their dashes) are written as runs of pixels:
// they must be the pixels of each span's own figure, whichever way the
// piece runs and where it reaches off the picture.
TEST(GdiSmallFigures, SpansAlongARowOrAColumnAreThePixelsOfTheirFigures) {
  const std::vector<TPoint> Pieces = {{2, 5},   {60, 5},  {61, 9},  {3, 9},   {5, 2},   {5, 62},
                                      {9, 60},  {9, 1},   {20, 30}, {90, 30}, {30, 80}, {30, 20}};
  // Each piece's spans (a dot among them), as shares of its way.
  const std::vector<double> Spans = {0, 0.1, 0.15, 0.15, 0.2, 0.43, 0.43, 0.5, 0.61, 0.9, 0.95, 1};
  const auto Count = static_cast<Integer>(Pieces.size() / 2);
  std::vector<Integer> Ends;
  std::vector<double> Shares;
  for (Integer K = 0; K < Count; ++K) {
    Shares.insert(Shares.end(), Spans.begin(), Spans.end());
    Ends.push_back(static_cast<Integer>(Shares.size() / 2));
  }
  TTestSurface Played(64, 64), Figures(64, 64);
  ASSERT_TRUE(PolyPolylineSpans(Played.Dc, Pieces.data(), Ends.data(), Count, Shares.data()));
  for (Integer K = 0; K < Count; ++K) {
    const TPoint &A = Pieces[2 * K], &B = Pieces[2 * K + 1];
    auto Along = [&](double S) {
      return TPoint{static_cast<Integer>(std::floor(A.X + (B.X - A.X) * S + 0.5)),
                    static_cast<Integer>(std::floor(A.Y + (B.Y - A.Y) * S + 0.5))};
    };
    for (size_t S = 0; S < Spans.size(); S += 2) {
      const TPoint Figure[2] = {Along(Spans[S]), Along(Spans[S + 1])};
      if (Figure[0] == Figure[1])
        SetPixel(Figures.Dc, Figure[0].X, Figure[0].Y, Black);
      else
        Polyline(Figures.Dc, Figure, 2);
    }
  }
  EXPECT_EQ(Played.Picture(), Figures.Picture());
  EXPECT_GT(Played.InkBox().Right, 60);
}

#include "views/map/PseudoSection2dContours.h"

#include "platform/graphics/Gdi.h"
#include "platform/graphics/Metafile.h"
#include "survey/DataConfig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// --- limits and levels ---------------------------------------------------------------

TEST(MapLevels, EvenLevelsAreRoundedByTheirSpacingAndSize) {
  const struct {
    std::string Name;
    Double Min, Max;
    Integer Count;
    bool Log;
    std::vector<Double> Expected;
  } Cases[] = {
      {"0..100, 15 levels", 0, 100, 15, false, {6, 12, 19, 25, 31, 38, 44, 50, 56, 62, 69, 75, 81, 88, 94}},
      {"-50..50, 3 levels", -50, 50, 3, false, {-20, 0, 20}},
      {"1..1000 logarithmic, 2 levels", 1, 1000, 2, true, {10, 100}},
      {"no levels", 0, 1, 0, false, {}},
      {"one level takes its spacing from the nearer end", 0, 30, 1, false, {20}},
      // The level nearest 0 becomes 0, not the one below it.
      {"-96..97, 15 levels", -96, 97, 15, false,
       {-80, -70, -60, -50, -40, -20, -10, 0, 10, 20, 40, 50, 60, 70, 80}},
      {"-100..110, 6 levels", -100, 110, 6, false, {-70, -40, 0, 20, 50, 80}},
  };
  for (const auto& C : Cases) {
    const std::vector<Double> L = EvenLevels(C.Min, C.Max, C.Count, C.Log);
    ASSERT_EQ(L.size(), C.Expected.size()) << C.Name;
    for (size_t I = 0; I < L.size(); ++I) EXPECT_NEAR(L[I], C.Expected[I], 1e-12) << C.Name << " level " << I;
  }
}

TEST(MapLevels, LevelsComeOutStrictlyAscendingOverRandomRanges) {
  std::mt19937_64 Random(3);
  std::uniform_real_distribution<Double> Exponent(-6, 6), Unit(0, 1);
  std::uniform_int_distribution<Integer> Count(1, 60);
  for (int I = 0; I < 20000; ++I) {
    const bool Log = I % 2 == 0;
    const Double Scale = std::pow(10.0, Exponent(Random));
    const Double A = Log ? Scale * (0.001 + Unit(Random)) : Scale * (Unit(Random) * 2 - 1);
    const Double B = A + Scale * Unit(Random) * std::pow(10.0, Exponent(Random) / 3);
    const std::vector<Double> L = EvenLevels(A, B, Count(Random), Log);
    for (size_t K = 1; K < L.size(); ++K)
      ASSERT_LT(L[K - 1], L[K]) << "range " << A << ".." << B << (Log ? " log" : "") << ", level " << K;
  }
  // Neighbours that round onto one value (5, 15, 25 at a step of 10).
  const std::vector<Double> L = EvenLevels(-5, 35, 3, false);
  ASSERT_EQ(L.size(), 3u);
  EXPECT_LT(L[0], L[1]);
  EXPECT_LT(L[1], L[2]);
}

// Ranges out to the largest doubles give finite levels, ascending, inside
// the range, about evenly spread (a span of -1e308 .. 1e308 is itself
// beyond the largest double); so do the colour limits of a flat set there.
TEST(MapLevels, RangesOutToTheLargestDoublesGiveFiniteLevels) {
  constexpr Double Largest = std::numeric_limits<Double>::max();
  const struct {
    Double Min, Max;
    Integer Count;
    bool Log;
  } Cases[] = {
      {-1e308, 1e308, 20, false}, {-Largest, Largest, 1, false},  {-Largest, Largest, 1000, false},
      {1e307, Largest, 19, false}, {-Largest, -1e300, 7, false},   {1e-308, 1e308, 20, true},
      {1e-300, Largest, 15, true}, {Largest, Largest, 5, false},   {Largest, Largest, 5, true},
  };
  for (const auto& C : Cases) {
    const std::vector<Double> L = EvenLevels(C.Min, C.Max, C.Count, C.Log);
    ASSERT_EQ(L.size(), static_cast<size_t>(C.Count));
    const bool Flat = C.Min == C.Max;
    for (size_t K = 0; K < L.size(); ++K) {
      ASSERT_TRUE(std::isfinite(L[K])) << C.Min << ".." << C.Max << " level " << K;
      if (K > 0) {
        EXPECT_LT(L[K - 1], L[K]) << C.Min << ".." << C.Max << " level " << K;
      }
      if (!Flat) {
        EXPECT_TRUE(C.Min < L[K] && L[K] < C.Max) << C.Min << ".." << C.Max << " level " << K << " " << L[K];
      }
    }
    if (!C.Log && !Flat && C.Count > 2) {
      // Rounded to a power of ten below their spacing, or to 0 between a
      // negative and a positive one: within half a spacing of their place.
      const Double Step = C.Max / (C.Count + 1) - C.Min / (C.Count + 1);
      for (size_t K = 0; K < L.size(); ++K)
        EXPECT_NEAR(L[K] / Step, C.Min / Step + static_cast<Double>(K + 1), 0.5 + 1e-9)
            << C.Min << ".." << C.Max << " level " << K;
    }
  }
  for (const Double Flat : {1e307, -1e307, Largest}) {
    Double UserMin = NoDataValue, UserMax = NoDataValue, Min = 0, Max = 0;
    ChooseColorLimits(false, false, Flat, Flat, UserMin, UserMax, Min, Max);
    EXPECT_TRUE(std::isfinite(Min) && std::isfinite(Max) && Min < Max) << Flat << ": " << Min << ".." << Max;
  }
}

ar3d ValueVertices(const std::vector<Double>& Values) {
  ar3d V(Values.size() + 1);
  for (size_t I = 0; I < Values.size(); ++I) V[I + 1].value = Values[I];
  return V;
}

TEST(MapLevels, RobustLimitsLeaveOutTwoPercentEachSide) {
  std::vector<Double> Ten, Hundred;
  for (int I = 1; I <= 10; ++I) Ten.push_back(I);
  for (int I = 100; I >= 1; --I) Hundred.push_back(I);
  Double Lo = 0, Hi = 0;
  ASSERT_TRUE(RobustLimits(ValueVertices(Ten), 10, Lo, Hi));
  EXPECT_EQ(Lo, 1);
  EXPECT_EQ(Hi, 10);
  ASSERT_TRUE(RobustLimits(ValueVertices(Hundred), 100, Lo, Hi));
  EXPECT_EQ(Lo, 3);
  EXPECT_EQ(Hi, 98);
  EXPECT_FALSE(RobustLimits(ValueVertices({}), 0, Lo, Hi));
  // Limits one value but for the sixth digit count as equal ones: the
  // smallest and largest value, which take in 15 stations of a body among
  // 1,000 (fewer than the 20 left out at either end) on a noisy 50.
  for (const Double Body : {80.0, 20.0}) {
    std::vector<Double> Survey;
    for (int I = 0; I < 1000; ++I) Survey.push_back(I % 66 == 0 && I < 990 ? Body : 50 * (1 + 1e-6 * (I % 7 - 3)));
    ASSERT_TRUE(RobustLimits(ValueVertices(Survey), 1000, Lo, Hi));
    EXPECT_DOUBLE_EQ(Lo, std::min(Body, 50 * (1 - 3e-6))) << Body;
    EXPECT_DOUBLE_EQ(Hi, std::max(Body, 50 * (1 + 3e-6))) << Body;
  }
}

TEST(MapLevels, ColourLimitsFromTheUserOnlyWhenBothAreGivenAndOrdered) {
  const struct {
    std::string Name;
    bool Fixed, Log;
    Double RobustMin, RobustMax, UserMin, UserMax;
    Double ColorMin, ColorMax, UserMinAfter, UserMaxAfter;
  } Cases[] = {
      {"user limits", true, false, 1, 9, 2, 5, 2, 5, 2, 5},
      {"not fixed", false, false, 1, 9, 2, 5, 1, 9, 1, 9},
      {"user limits 5 and 1 are ignored", true, false, 1, 9, 5, 1, 1, 9, 1, 9},
      {"no maximum given", true, false, 1, 9, 2, NoDataValue, 1, 9, 1, 9},
      {"non-positive minimum on a log scale", true, true, 1, 9, 0, 5, 1, 9, 1, 9},
      {"flat 7", false, false, 7, 7, 0, 0, 0.07, 700, 7, 7},
      {"flat -7 keeps its order", false, false, -7, -7, 0, 0, -700, -0.07, -7, -7},
  };
  for (const auto& C : Cases) {
    Double UserMin = C.UserMin, UserMax = C.UserMax, Min = 0, Max = 0;
    ChooseColorLimits(C.Fixed, C.Log, C.RobustMin, C.RobustMax, UserMin, UserMax, Min, Max);
    EXPECT_DOUBLE_EQ(Min, C.ColorMin) << C.Name;
    EXPECT_DOUBLE_EQ(Max, C.ColorMax) << C.Name;
    EXPECT_DOUBLE_EQ(UserMin, C.UserMinAfter) << C.Name;
    EXPECT_DOUBLE_EQ(UserMax, C.UserMaxAfter) << C.Name;
  }
}

TEST(MapLevels, ValuesOnALevelAreMovedOffItInAWorkingCopyOnly) {
  const ar3d V = ValueVertices({100, 50, 100.5});
  const std::vector<Double> C = ContourValues(V, 3, {100, 200});
  EXPECT_DOUBLE_EQ(C[1], 100 + 100.0 / 100000 + 1e-20);
  EXPECT_EQ(C[2], 50);
  EXPECT_EQ(C[3], 100.5);
  EXPECT_EQ(V[1].value, 100) << "the measured value stays for the exports";
}

TEST(MapLevels, ColourBarDecimalsFollowSpacingAndSize) {
  EXPECT_EQ(LevelDecimals({0.5, 1.0, 1.5}, 0), 1);
  EXPECT_EQ(LevelDecimals({0.5, 1.0, 1.5}, 2), 1);
  EXPECT_EQ(LevelDecimals({100, 200}, 1), 0);
  EXPECT_EQ(LevelDecimals({0, 0.01}, 0), 0);
  EXPECT_EQ(LevelDecimals({0.05}, 0), 2) << "a single level takes its decimals from itself";
  // The bar's texts: fixed decimals, and below 0.001 the same digits in
  // exponent form, short enough for the room beside the bar.
  const std::vector<Double> Field = {2.95e-7, 2.96e-7, 2.97e-7};
  EXPECT_EQ(LevelText(Field, 0), "2.95E-7");
  EXPECT_EQ(LevelText(Field, 2), "2.97E-7");
  EXPECT_EQ(LevelText({0.5, 1.0, 1.5}, 1), "1.0");
  EXPECT_EQ(LevelText({36.98, 36.99}, 1), "36.99");
}

// --- isolines and bands ----------------------------------------------------------------

struct TField {
  ar3d V;
  TMapTriangles T;
  Integer Count = 0;
  std::vector<Double> Values, Levels;
  TContourMap Map;
};

template <typename F>
void MakeField(TField& Fd, const std::vector<std::pair<Double, Double>>& Points, F Function,
               std::vector<Double> Levels) {
  Fd.V.assign(Points.size() + 1, dVertex3d{});
  for (size_t I = 0; I < Points.size(); ++I) {
    Fd.V[I + 1].x = Points[I].first;
    Fd.V[I + 1].y = Points[I].second;
    Fd.V[I + 1].value = Function(Points[I].first, Points[I].second);
  }
  const Integer N = static_cast<Integer>(Points.size());
  Fd.Count = TriangulateMapVertices(Fd.V, N, Fd.T);
  Fd.Levels = std::move(Levels);
  Fd.Values = ContourValues(Fd.V, N, Fd.Levels);
  Fd.Map.Vertices = &Fd.V;
  Fd.Map.Values = &Fd.Values;
  Fd.Map.Triangles = &Fd.T;
  Fd.Map.TriangleCount = Fd.Count;
  Fd.Map.Levels = &Fd.Levels;
}

std::vector<std::pair<Double, Double>> RandomPoints(int N, unsigned Seed) {
  std::mt19937_64 Random(Seed);
  std::uniform_real_distribution<Double> U(0, 1);
  std::vector<std::pair<Double, Double>> P;
  for (int I = 0; I < N; ++I) P.push_back({U(Random), U(Random)});
  return P;
}

TEST(MapIsolines, CrossingsAreOnePerStraddlingEdgeAtTheInterpolatedPlace) {
  TField F;
  std::mt19937_64 Random(9);
  std::uniform_real_distribution<Double> Noise(-1, 1);
  MakeField(F, RandomPoints(400, 2), [&](Double X, Double Y) { return std::sin(6 * X) + std::cos(5 * Y) + 0.3 * Noise(Random); },
            {-1, -0.5, 0, 0.5, 1});
  std::vector<std::set<std::pair<Double, Double>>> Drawn(F.Levels.size());
  TraceIsolines(F.Map, {}, [&](const std::vector<TMapPoint>& P, bool, Integer Level) {
    for (const TMapPoint& Q : P) Drawn[Level].insert({Q.X, Q.Y});
  });
  for (size_t K = 0; K < F.Levels.size(); ++K) {
    // Every edge once, computed here from its two ends.
    std::set<std::pair<Integer, Integer>> Edges;
    for (Integer I = 1; I <= F.Count; ++I)
      for (int E = 0; E < 3; ++E) {
        const Integer A = F.T[I].vertices[E], B = F.T[I].vertices[(E + 1) % 3];
        Edges.insert({std::min(A, B), std::max(A, B)});
      }
    std::vector<std::pair<Double, Double>> Expected;
    const Double L = F.Levels[K];
    for (const auto& [A, B] : Edges) {
      const Double VA = F.Values[A], VB = F.Values[B];
      if (!(std::min(VA, VB) < L && L < std::max(VA, VB))) continue;
      const Double T = (L - VA) / (VB - VA);
      Expected.push_back({F.V[A].x + T * (F.V[B].x - F.V[A].x), F.V[A].y + T * (F.V[B].y - F.V[A].y)});
    }
    ASSERT_EQ(Drawn[K].size(), Expected.size()) << "level " << L;
    for (const auto& P : Expected) {
      auto It = Drawn[K].lower_bound({P.first - 1e-12, -1e9});
      bool Found = false;
      for (; It != Drawn[K].end() && It->first <= P.first + 1e-12; ++It)
        Found = Found || std::fabs(It->second - P.second) < 1e-12;
      EXPECT_TRUE(Found) << "level " << L << ": crossing at " << P.first << "," << P.second;
    }
  }
}

TEST(MapIsolines, AroundAConeEachLevelIsOneClosedLoopAndSwitchedOffLevelsDrawNone) {
  std::vector<std::pair<Double, Double>> P;
  for (int I = 0; I <= 30; ++I)
    for (int J = 0; J <= 30; ++J) P.push_back({I / 30.0 + 0.001 * ((I * 7 + J) % 5), J / 30.0});
  TField F;
  MakeField(F, P, [](Double X, Double Y) { return 1 - std::hypot(X - 0.5, Y - 0.5); }, {0.6, 0.7, 0.8, 0.9});
  std::map<Integer, std::vector<bool>> Lines;
  TraceIsolines(F.Map, {true, false, true, true}, [&](const std::vector<TMapPoint>& Points, bool Closed, Integer Level) {
    Lines[Level].push_back(Closed);
    if (Closed) {
      ASSERT_GE(Points.size(), 4u);
      EXPECT_EQ(Points.front().X, Points.back().X);
      EXPECT_EQ(Points.front().Y, Points.back().Y);
    }
  });
  EXPECT_EQ(Lines.count(1), 0u) << "a level with its line off draws none";
  for (Integer K : {0, 2, 3}) {
    ASSERT_EQ(Lines[K].size(), 1u) << "level " << K;
    EXPECT_TRUE(Lines[K][0]);
  }
}

// The lines of a level as one walk over its triangles by number gives
// them: first the open ones, each from the earlier of its ends on the hull
// (by triangle, then edge), then the closed ones, each from the earliest
// edge it crosses, on into that edge's triangle, and ending on that
// crossing twice. Crossings as the map computes them, from the edge's
// lower-numbered corner.
struct TWalkedLine {
  Integer Level;
  bool Closed;
  std::vector<std::pair<Double, Double>> Points;
  bool operator==(const TWalkedLine&) const = default;
};

std::vector<TWalkedLine> WalkedLines(const TField& F) {
  std::vector<TWalkedLine> Out;
  const auto Crossed = [&](Integer Tri, int E, Double L) {
    const Double A = F.Values[F.T[Tri].vertices[E]], B = F.Values[F.T[Tri].vertices[(E + 1) % 3]];
    return A < B ? (A < L && L < B) : (B < L && L < A);
  };
  const auto Crossing = [&](Integer Tri, int E, Double L) {
    Integer A = F.T[Tri].vertices[E], B = F.T[Tri].vertices[(E + 1) % 3];
    if (B < A) std::swap(A, B);
    const Double VA = F.Values[A], VB = F.Values[B];
    if (VA == VB) return std::pair<Double, Double>{(F.V[A].x + F.V[B].x) / 2, (F.V[A].y + F.V[B].y) / 2};
    const Double T = (L - VA) / (VB - VA);
    return std::pair<Double, Double>{F.V[A].x + T * (F.V[B].x - F.V[A].x), F.V[A].y + T * (F.V[B].y - F.V[A].y)};
  };
  for (Integer K = 0; K < static_cast<Integer>(F.Levels.size()); ++K) {
    const Double L = F.Levels[static_cast<size_t>(K)];
    std::vector<std::array<bool, 3>> Seen(static_cast<size_t>(F.Count) + 1, {false, false, false});
    for (const bool Closed : {false, true})
      for (Integer I = 1; I <= F.Count; ++I)
        for (int E = 0; E < 3; ++E) {
          if ((F.T[I].neighbours[E] == 0) == Closed || Seen[I][E] || !Crossed(I, E, L)) continue;
          TWalkedLine Line{K, Closed, {Crossing(I, E, L)}};
          Integer Tri = I;
          int In = E;
          for (;;) {
            Seen[Tri][In] = true;
            int Out = -1;
            for (int X = 0; X < 3; ++X)
              if (X != In && !Seen[Tri][X] && Crossed(Tri, X, L) && Out < 0) Out = X;
            if (Out < 0) {
              Line.Points.push_back(Line.Points.back());
              break;
            }
            Seen[Tri][Out] = true;
            Line.Points.push_back(Crossing(Tri, Out, L));
            const Integer N = F.T[Tri].neighbours[Out];
            if (N <= 0) break;
            In = F.T[Tri].neighbouredges[Out];
            Tri = N;
          }
          Out.push_back(std::move(Line));
        }
  }
  return Out;
}

std::vector<TWalkedLine> TracedLines(TField& F, unsigned Workers) {
  std::vector<TWalkedLine> Out;
  TraceIsolines(F.Map, {}, [&](const std::vector<TMapPoint>& Points, bool Closed, Integer Level) {
    TWalkedLine Line{Level, Closed, {}};
    for (const TMapPoint& P : Points) Line.Points.push_back({P.X, P.Y});
    Out.push_back(std::move(Line));
  }, Workers);
  return Out;
}

// A noisy field's lines, traced in parts on several workers and joined,
// come in the one walk's order with its crossings, bit for bit; so do those
// of a level a corner lies exactly on (walked in one piece).
TEST(MapIsolines, LinesComeAsOneWalkGivesThemWhateverTheWorkers) {
  TField F;
  std::mt19937_64 Random(41);
  std::uniform_real_distribution<Double> Noise(-1, 1);
  MakeField(F, RandomPoints(20000, 43), [&](Double X, Double Y) { return std::sin(5 * X) * std::cos(4 * Y) + 0.4 * Noise(Random); },
            {-0.6, -0.3, 0, 0.3, 0.6});
  ASSERT_GT(F.Count, 10000);
  for (const bool CornerOnLevel : {false, true}) {
    if (CornerOnLevel) F.Values[F.T[F.Count / 2].vertices[1]] = F.Levels[2];
    const std::vector<TWalkedLine> Walked = WalkedLines(F);
    size_t Open = 0, Closed = 0;
    for (const TWalkedLine& Line : Walked) ++(Line.Closed ? Closed : Open);
    ASSERT_GT(Open, 10u);
    ASSERT_GT(Closed, 500u);
    for (const unsigned Workers : {1u, 4u, 8u}) {
      const std::vector<TWalkedLine> Traced = TracedLines(F, Workers);
      ASSERT_EQ(Traced.size(), Walked.size()) << Workers << " workers, corner on a level " << CornerOnLevel;
      for (size_t I = 0; I < Walked.size(); ++I)
        ASSERT_TRUE(Traced[I] == Walked[I]) << "line " << I << " of level " << Walked[I].Level << ", " << Workers
                                           << " workers, corner on a level " << CornerOnLevel;
    }
  }
}

// The map [0, 1] x [0, 1] onto a Size x Size bitmap, in Units units a
// pixel (the DC's transform taking them to pixels, as the map's own
// picture is painted).
struct TMapBitmap {
  TBitmap Bmp;
  Integer Size, Units;
  explicit TMapBitmap(Integer S, Integer UnitsAPixel = 1) : Size(S), Units(UnitsAPixel) {
    Bmp.SetPixelFormat(pf24bit);
    Bmp.SetSize(S, S);
    Bmp.Canvas()->Brush()->SetColor(clWhite);
    Bmp.Canvas()->FillRect(TRect{0, 0, S, S});
    if (Units > 1) {
      SetGraphicsMode(Bmp.Canvas()->Handle(), GM_ADVANCED);
      XFORM Scale{};
      Scale.eM11 = Scale.eM22 = static_cast<Single>(1.0 / Units);
      SetWorldTransform(Bmp.Canvas()->Handle(), Scale);
    }
  }
  TMapToMeta ToMeta() const {
    return TMapToMeta{0, 0, static_cast<Double>(Size * Units), static_cast<Double>(Size * Units)};
  }
  // The pixel itself, whatever the DC's transform.
  TColor Pixel(Integer X, Integer Y) { return static_cast<TColor>(Bmp.Image()->GetColor(X, Y) & 0xFFFFFF); }
};

TEST(MapIsolines, ALinearFieldsLinesLieOnTheLevel) {
  TField F;
  MakeField(F, RandomPoints(300, 5), [](Double X, Double) { return X; }, {0.25, 0.5, 0.75});
  TMapBitmap B(400);
  F.Map.ToMeta = B.ToMeta();
  B.Bmp.Canvas()->Pen()->SetColor(clBlack);
  DrawIsolines(F.Map, {}, {clBlack, clBlack, clBlack}, B.Bmp.Canvas());
  int Ink = 0;
  for (Integer Y = 0; Y < 400; ++Y)
    for (Integer X = 0; X < 400; ++X) {
      if (B.Pixel(X, Y) != clBlack) continue;
      ++Ink;
      const Double D = std::min({std::fabs(X - 100.0), std::fabs(X - 200.0), std::fabs(X - 300.0)});
      ASSERT_LE(D, 1.5) << "ink at " << X << "," << Y;
    }
  EXPECT_GT(Ink, 3 * 300);
}

// A noisy field of a pixel or two a triangle is stroked as its lines one
// at a time are, to the pixel: the points left out are those that add no
// pixel, and a level's lines are stroked together.
TEST(MapIsolines, AllLinesOfALevelAreStrokedAsEachOneAlone) {
  TField F;
  std::mt19937_64 Random(31);
  std::uniform_real_distribution<Double> Noise(-1, 1);
  MakeField(F, RandomPoints(40000, 17), [&](Double X, Double Y) { return X + Y + 0.5 * Noise(Random); },
            {0.2, 0.5, 0.8, 1.1, 1.4, 1.7});
  const std::vector<TColor> Colors = {RGB(200, 0, 0), RGB(0, 150, 0), RGB(0, 0, 200),
                                      RGB(150, 150, 0), RGB(0, 150, 150), RGB(150, 0, 150)};
  for (const Integer Units : {1, 16}) {
    TMapBitmap Together(300, Units), Alone(300, Units);
    F.Map.ToMeta = Together.ToMeta();
    Together.Bmp.Canvas()->Pen()->SetWidth(0);
    DrawIsolines(F.Map, {}, Colors, Together.Bmp.Canvas());
    TCanvas* C = Alone.Bmp.Canvas();
    C->Pen()->SetWidth(0);
    TraceIsolines(F.Map, {}, [&](const std::vector<TMapPoint>& Points, bool Closed, Integer Level) {
      C->Pen()->SetColor(Colors[static_cast<size_t>(Level)]);
      DrawIsoline(C, F.Map.ToMeta, Points, Closed);
    });
    Integer Ink = 0, Differ = 0;
    for (Integer Y = 0; Y < 300; ++Y)
      for (Integer X = 0; X < 300; ++X) {
        const TColor A = Together.Pixel(X, Y);
        Ink += A != clWhite;
        Differ += A != Alone.Pixel(X, Y);
      }
    EXPECT_GT(Ink, 300 * 300 / 4) << Units << " units a pixel";
    EXPECT_EQ(Differ, 0) << Units << " units a pixel";
  }
}

const std::vector<TColor> ContourPalette = {RGB(0, 0, 200), RGB(0, 150, 0), RGB(200, 200, 0), RGB(220, 0, 0),
                                      RGB(120, 0, 120)};

TEST(MapBands, ALinearFieldIsFilledWithTheBandOfItsValue) {
  // Triangles of some hundred pixels, cut along their curves; and of a
  // pixel or two, painted pixel by pixel in sixteen units a pixel (as the
  // map's picture is), or cut in whole pixels.
  const struct {
    int Points;
    Integer Units;
  } Cases[] = {{500, 1}, {40000, 16}, {40000, 1}};
  for (const auto& Case : Cases) {
    std::vector<std::pair<Double, Double>> P = RandomPoints(Case.Points, 8);
    for (Double C : {0.0, 1.0}) P.push_back({C, 0}), P.push_back({C, 1});
    TField F;
    const std::vector<Double> Levels = {0.3, 0.6, 0.9, 1.2};
    MakeField(F, P, [](Double X, Double Y) { return X + 0.5 * Y; }, Levels);
    TMapBitmap B(300, Case.Units);
    F.Map.ToMeta = B.ToMeta();
    FillAllBands(F.Map, ContourPalette, B.Bmp.Canvas());
    if (std::getenv("MAP_DUMP")) B.Bmp.SaveToFile("/tmp/bands_linear.bmp");
    const std::string Where = std::to_string(Case.Points) + " stations, " + std::to_string(Case.Units) + " units";
    int Checked = 0;
    for (Integer Y = 1; Y < 299; ++Y)
      for (Integer X = 1; X < 299; ++X) {
        const Double V = (X + 0.5) / 300 + 0.5 * (Y + 0.5) / 300;
        // Distance to the nearest level line x + y/2 = L, in pixels.
        Double Near = 1e9;
        for (Double L : Levels) Near = std::min(Near, std::fabs(V - L) * 300 / std::hypot(1.0, 0.5));
        if (Near <= 2) continue;
        const auto Band = std::lower_bound(Levels.begin(), Levels.end(), V) - Levels.begin();
        ASSERT_EQ(B.Pixel(X, Y), ContourPalette[Band]) << Where << ": pixel " << X << "," << Y << " value " << V;
        ++Checked;
      }
    EXPECT_GT(Checked, 60000) << Where;
  }
}

TEST(MapBands, ARandomFieldLeavesNoGapInsideTheData) {
  // Large triangles only; and a mesh of triangles of a pixel or two painted
  // pixel by pixel beside larger ones cut into pieces.
  const struct {
    int Points;
    Integer Units;
  } Cases[] = {{2000, 1}, {60000, 16}, {60000, 1}};
  for (const auto& Case : Cases) {
    std::vector<std::pair<Double, Double>> P = RandomPoints(Case.Points, 13);
    for (Double C : {0.0, 1.0}) P.push_back({C, 0}), P.push_back({C, 1});
    TField F;
    std::mt19937_64 Random(4);
    std::uniform_real_distribution<Double> U(0, 1);
    MakeField(F, P, [&](Double, Double) { return U(Random); }, {0.2, 0.4, 0.6, 0.8});
    TMapBitmap B(500, Case.Units);
    F.Map.ToMeta = B.ToMeta();
    FillAllBands(F.Map, ContourPalette, B.Bmp.Canvas());
    for (Integer Y = 0; Y < 499; ++Y)
      for (Integer X = 0; X < 499; ++X)
        ASSERT_NE(B.Pixel(X, Y), clWhite) << Case.Points << " stations, " << Case.Units << " units: gap at " << X
                                          << "," << Y;
  }
}

TEST(MapBands, ASingleTriangleCutByTwoLevelsHasThreePieces) {
  TField F;
  F.V.assign(4, dVertex3d{});
  const Double Corners[3][3] = {{0, 0, 0}, {1, 0, 10}, {0.5, 1, 20}};
  for (int I = 0; I < 3; ++I) {
    F.V[I + 1].x = Corners[I][0];
    F.V[I + 1].y = Corners[I][1];
    F.V[I + 1].value = Corners[I][2];
  }
  F.Count = TriangulateMapVertices(F.V, 3, F.T);
  ASSERT_EQ(F.Count, 1);
  F.Levels = {5, 15};
  F.Values = ContourValues(F.V, 3, F.Levels);
  F.Map = TContourMap{&F.V, &F.Values, &F.T, F.Count, &F.Levels, {}};
  TMapBitmap B(200);
  F.Map.ToMeta = B.ToMeta();
  FillAllBands(F.Map, ContourPalette, B.Bmp.Canvas());
  EXPECT_EQ(B.Pixel(30, 10), ContourPalette[0]) << "near the 0 corner";
  EXPECT_EQ(B.Pixel(160, 10), ContourPalette[1]) << "near the 10 corner";
  EXPECT_EQ(B.Pixel(100, 180), ContourPalette[2]) << "near the 20 corner";
  EXPECT_EQ(B.Pixel(5, 190), clWhite) << "outside the triangle";
}

}  // namespace

namespace {

// The bands and isolines of a map of tens of thousands of stations, recorded
// into a metafile by the given number of workers; the file image.
std::vector<Byte> MapMetafileBytes(unsigned Workers) {
  const Integer Count = 30000;
  ar3d V(static_cast<size_t>(Count) + 1);
  std::mt19937_64 Random(23);
  std::uniform_real_distribution<Double> U(0, 1);
  for (Integer I = 1; I <= Count; ++I) {
    const Double X = U(Random), Y = U(Random);
    V[I].x = 1000 * X;
    V[I].y = 1000 * Y;
    V[I].value = std::sin(9 * X) * std::cos(7 * Y) + 0.1 * U(Random);
  }
  TMapTriangles T;
  const Integer Triangles = TriangulateMapVertices(V, Count, T);
  const std::vector<Double> Levels = EvenLevels(-1, 1, 19, false);
  const std::vector<Double> Values = ContourValues(V, Count, Levels);
  TContourMap Map{&V, &Values, &T, Triangles, &Levels, {0, 0, 1000, 1000}};
  std::vector<TColor> Fill, Lines;
  for (int I = 0; I < 20; ++I) Fill.push_back(RGB(12 * I, 255 - 12 * I, 128));
  for (int I = 0; I < 19; ++I) Lines.push_back(RGB(I, 0, 0));
  TMetafile Metafile;
  Metafile.SetWidth(1000000);
  Metafile.SetHeight(1000000);
  {
    TMetafileCanvas Canvas(&Metafile, nullptr);
    FillAllBands(Map, Fill, &Canvas, Workers);
    DrawIsolines(Map, {}, Lines, &Canvas, Workers);
  }
  std::vector<Byte> Bytes(GetEnhMetaFileBits(Metafile.Handle(), 0, nullptr));
  GetEnhMetaFileBits(Metafile.Handle(), static_cast<Cardinal>(Bytes.size()), Bytes.data());
  return Bytes;
}

}  // namespace

// The triangles are cut and the levels traced on several workers: the map's
// metafile is the same, byte for byte, as one worker's.
TEST(MapBands, SeveralWorkersRecordTheSameMapAsOne) {
  const std::vector<Byte> One = MapMetafileBytes(1);
  ASSERT_GT(One.size(), 100000u);
  EXPECT_TRUE(One == MapMetafileBytes(4));
}

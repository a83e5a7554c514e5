// Line-type dashing: straight segments, point chains and hatch segments whose
// phase is fixed by an origin.
#include "cad/model/core/CADConsts.h"
#include "cad/model/lines/CDLines.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

constexpr Double NaN = std::numeric_limits<Double>::quiet_NaN();
constexpr Double Inf = std::numeric_limits<Double>::infinity();

TcdLines Pattern(std::initializer_list<Single> Elements, Double Scale = 1) {
  TcdLines L;
  for (Single E : Elements) L.AddDashLength(E);
  L.SetPatternScale(Scale);
  return L;
}

void ExpectPoints(const std::vector<TCADPoint3D>& Got, const std::vector<TCADPoint3D>& Want,
                  Double Tolerance = 1e-9) {
  ASSERT_EQ(Got.size(), Want.size());
  for (size_t I = 0; I < Got.size(); ++I) {
    EXPECT_NEAR(Got[I].x, Want[I].x, Tolerance) << "point " << I;
    EXPECT_NEAR(Got[I].y, Want[I].y, Tolerance) << "point " << I;
    EXPECT_NEAR(Got[I].z, Want[I].z, Tolerance) << "point " << I;
  }
}

TEST(CADDashing, PatternRecord) {
  TcdLines L;
  EXPECT_TRUE(L.IsSolidPattern());
  EXPECT_EQ(L.Scale(), 1);
  L.AddDashLength(0.5f);
  EXPECT_TRUE(L.IsSolidPattern());
  L.AddDashLength(-0.25f);
  EXPECT_FALSE(L.IsSolidPattern());
  EXPECT_EQ(L.ElementAt(1), -0.25f);
  EXPECT_THROW(L.ElementAt(2), ERangeError);
  const struct {
    Double In, Scale;
  } Scales[] = {{-2, 2}, {0, 1}, {5e-7, 5e-7}, {-1e-12, 1e-12}, {NaN, 1}, {Inf, 1}, {-Inf, 1}, {0.5, 0.5}};
  for (const auto& S : Scales) {
    L.SetPatternScale(S.In);
    EXPECT_EQ(L.Scale(), S.Scale);
  }
  TcdLines Copy;
  L.SetPatternScale(3);
  Copy.AssignPattern(L);
  EXPECT_EQ(Copy.ElementCount(), 2);
  EXPECT_EQ(Copy.Scale(), 3);
  EXPECT_TRUE(CADSolidLines().IsSolidPattern());
}

TEST(CADDashing, PreconditionsRaiseListErrors) {
  std::vector<TCADPoint3D> Out, Chain = {{0, 0, 0}, {1, 0, 0}};
  TcdLines One = Pattern({0.5f});
  const struct {
    std::function<void()> Call;
    const char* Message;
  } Cases[] = {
      {[&] { One.DashSegment({0, 0, 0}, {1, 0, 0}, Out); }, "TcdLines.Line: FTicks.Count <= 1"},
      {[&] { One.DashSegmentFromOrigin({0, 0, 0}, {1, 0, 0}, Out, {}); }, "TcdLines.Line: FTicks.Count <= 1"},
      {[&] { One.DashCurve(Chain, Out, false); }, "TcdLines.Curve: FTicks.Count <= 1"},
  };
  for (const auto& C : Cases) {
    try {
      C.Call();
      ADD_FAILURE() << "no error for " << C.Message;
    } catch (const EListError& E) {
      EXPECT_EQ(E.Message(), C.Message);
    }
  }
  TcdLines Two = Pattern({0.5f, -0.25f});
  Out = {{9, 9, 9}};
  try {
    Two.DashSegment({0, 0, 0}, {1, 0, 0}, Out);
    ADD_FAILURE();
  } catch (const EListError& E) {
    EXPECT_EQ(E.Message(), "TcdLines.Line: DottedSingPts.Count > 0");
  }
  try {
    Two.DashCurve(Chain, Out, false);
    ADD_FAILURE();
  } catch (const EListError& E) {
    EXPECT_EQ(E.Message(), "TcdLines.Curve: DottedSingPts.Count > 0");
  }
  EXPECT_EQ(Out.size(), 1u);
}

TEST(CADDashing, SegmentIsCentred) {
  // P = 0.75, two whole patterns, the remainder split over both ends.
  const TCADPoint3D A = {1, 2, 3};
  const TCADPoint3D B = {1 + 1.2, 2 + 1.6, 3};  // length 2
  auto At = [&](Double S) { return TCADPoint3D{A.x + 0.6 * S, A.y + 0.8 * S, 3}; };
  const std::vector<TCADPoint3D> Want = {At(0), At(0.5), At(0.75), At(1.25), At(1.5), At(2)};
  for (TcdLines L : {Pattern({0.5f, -0.25f}), Pattern({0.5f, -0.25f, 0.1f}), Pattern({0.25f, -0.125f}, 2)}) {
    std::vector<TCADPoint3D> Out;
    L.DashSegment(A, B, Out);
    ExpectPoints(Out, Want);
  }
}

TEST(CADDashing, SegmentLimits) {
  TcdLines L = Pattern({0.5f, -0.25f});
  std::vector<TCADPoint3D> Out;
  L.DashSegment({1, 1, 1}, {1, 1, 1}, Out);
  ExpectPoints(Out, {{1, 1, 1}, {1, 1, 1}});
  // Longer than 1000 patterns: one continuous piece.
  Out.clear();
  L.DashSegment({0, 0, 0}, {751, 0, 0}, Out);
  ExpectPoints(Out, {{0, 0, 0}, {751, 0, 0}});
  // Just below the limit it is cut: 998 whole patterns and the two ends.
  Out.clear();
  L.DashSegment({0, 0, 0}, {749, 0, 0}, Out);
  EXPECT_EQ(Out.size(), 1998u);
  // A pattern of 40 elements (a damaged file) on 600 patterns would give
  // 24,000 points: more than 16,000 is drawn continuous too.
  TcdLines Many;
  for (Integer I = 0; I < 40; ++I) Many.AddDashLength(I % 2 == 0 ? 0.01f : -0.01f);
  Out.clear();
  Many.DashSegment({0, 0, 0}, {240, 0, 0}, Out);
  ExpectPoints(Out, {{0, 0, 0}, {240, 0, 0}});
  Out.clear();
  Many.DashSegment({0, 0, 0}, {150, 0, 0}, Out);
  EXPECT_GT(Out.size(), 10000u);
  // Dots: pairs of equal points, the first at the start, the last at the end.
  TcdLines Dots = Pattern({0, -0.5f});
  Out.clear();
  Dots.DashSegment({0, 0, 0}, {1.2, 0, 0}, Out);
  ASSERT_EQ(Out.size() % 2, 0u);
  ASSERT_GE(Out.size(), 4u);
  for (size_t I = 0; I < Out.size(); I += 2) EXPECT_EQ(Out[I], Out[I + 1]);
  EXPECT_EQ(Out.front(), MakePoint3D(0, 0, 0));
  EXPECT_EQ(Out.back(), MakePoint3D(1.2, 0, 0));
}

// The walk ends at the segment's end after the whole patterns it counted:
// neither a pattern that starts with a gap (its first piece ran back before
// the start, its last pattern backwards, the walk on for patterns more) nor
// small elements lost to rounding far from the origin carry it past them.
TEST(CADDashing, SegmentWalkEndsAfterItsPatterns) {
  std::vector<Single> GapFirst(26, 0.001f);
  GapFirst[0] = -1;
  // Elements of 2^30 count in a pattern of 2^80 but are lost beside
  // positions of 2^88: the walk fell short of the end by them.
  std::vector<Single> Far = {1e-30f, -std::ldexp(1.0f, 80)};
  for (int I = 0; I < 36; ++I) Far.push_back(I % 2 == 0 ? std::ldexp(1.0f, 30) : -std::ldexp(1.0f, 30));
  const struct {
    std::vector<Single> Elements;
    Double Length;
    size_t MostPoints;  // two ends and a point per element of each whole pattern
  } Cases[] = {
      {{-1, 2}, 6, 6},
      {GapFirst, 610 * 1.025, 2 + 610 * 26},
      {Far, 421 * (std::ldexp(1.0, 80) + 36 * std::ldexp(1.0, 30)), 2 + 421 * 38},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Length);
    TcdLines L;
    for (Single E : C.Elements) L.AddDashLength(E);
    std::vector<TCADPoint3D> Out;
    L.DashSegment({0, 0, 0}, {C.Length, 0, 0}, Out);
    EXPECT_LE(Out.size(), C.MostPoints);
    ASSERT_GE(Out.size(), 2u);
    EXPECT_EQ(Out.front().x, 0);
    EXPECT_EQ(Out.back().x, C.Length);
    std::vector<TCADPoint3D> Chain = {{0, 0, 0}, {C.Length, 0, 0}}, Pieces;
    L.DashCurve(Chain, Pieces, false);
    // The first point off the segment or behind the one before it.
    auto FirstAmiss = [&](const std::vector<TCADPoint3D>& Points) {
      for (size_t I = 0; I < Points.size(); ++I)
        if (!(Points[I].x >= 0 && Points[I].x <= C.Length) || (I > 0 && Points[I].x < Points[I - 1].x))
          return I;
      return Points.size();
    };
    EXPECT_EQ(FirstAmiss(Out), Out.size()) << "segment";
    EXPECT_EQ(FirstAmiss(Pieces), Pieces.size()) << "chain";
  }
}

TEST(CADDashing, NonFiniteInputsEnd) {
  // Each of these used to loop for ever or build NaN pieces in a loop.
  const struct {
    std::initializer_list<Single> Elements;
    TCADPoint3D A, B;
  } Cases[] = {
      {{0.5f, std::numeric_limits<Single>::quiet_NaN()}, {0, 0, 0}, {2, 0, 0}},
      {{0.5f, -std::numeric_limits<Single>::infinity()}, {0, 0, 0}, {2, 0, 0}},
      {{0.5f, -0.25f}, {0, 0, 0}, {NaN, 0, 0}},
      {{0.5f, -0.25f}, {0, 0, 0}, {Inf, 0, 0}},
      {{0.5f, -0.25f}, {-Inf, 0, 0}, {Inf, 0, 0}},
      {{1e-30f, -1e-30f}, {0, 0, 0}, {2, 0, 0}},
      {{-0.5f, 0.25f}, {0, 0, 0}, {2.4, 0, 0}},  // a pattern that starts with a gap
  };
  for (const auto& C : Cases) {
    TcdLines L;
    for (Single E : C.Elements) L.AddDashLength(E);
    std::vector<TCADPoint3D> Out;
    L.DashSegment(C.A, C.B, Out);
    EXPECT_EQ(Out.size() % 2, 0u);
    EXPECT_LE(Out.size(), 4000u);
    Out.clear();
    L.DashSegmentFromOrigin(C.A, C.B, Out, {NaN, Inf, 0});
    EXPECT_EQ(Out.size() % 2, 0u);
    EXPECT_LE(Out.size(), 4000u);
    Out.clear();
    std::vector<TCADPoint3D> Chain = {C.A, C.B, {1, 1, 0}};
    L.DashCurve(Chain, Out, true);
    EXPECT_EQ(Out.size() % 2, 0u);
    EXPECT_LE(Out.size(), 8000u);
  }
}

TEST(CADDashing, CurveContinuesAcrossVertices) {
  TcdLines L = Pattern({0.3f, -0.2f});
  std::vector<TCADPoint3D> Chain = {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  std::vector<TCADPoint3D> Out;
  L.DashCurve(Chain, Out, false);
  // The dash in progress at (1, 0) is closed there and continued from it;
  // the first and the last dash are equally long (0.15).
  ExpectPoints(Out, {{0, 0, 0}, {0.15, 0, 0}, {0.35, 0, 0}, {0.65, 0, 0}, {0.85, 0, 0}, {1, 0, 0},
                     {1, 0, 0}, {1, 0.15, 0}, {1, 0.35, 0}, {1, 0.65, 0}, {1, 0.85, 0}, {1, 1, 0}},
               1e-6);
  EXPECT_EQ(Chain.size(), 3u);  // the repeated vertex is gone

  // Closed: the chain comes back to its start.
  std::vector<TCADPoint3D> Square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  Out.clear();
  L.DashCurve(Square, Out, true);
  EXPECT_EQ(Out.size() % 2, 0u);
  EXPECT_EQ(Out.front(), MakePoint3D(0, 0, 0));
  EXPECT_NEAR(Out.back().x, 0, 1e-9);
  EXPECT_NEAR(Out.back().y, 0, 1e-9);
  Double Drawn = 0;
  for (size_t I = 0; I < Out.size(); I += 2) Drawn += Distance3D(Out[I], Out[I + 1]);
  EXPECT_NEAR(Drawn, 0.15 * 2 + 0.3 * 7, 1e-6);

  // All points equal: one dot.
  std::vector<TCADPoint3D> Same = {{2, 2, 2}, {2, 2, 2}, {2, 2, 2}};
  Out.clear();
  L.DashCurve(Same, Out, false);
  ExpectPoints(Out, {{2, 2, 2}, {2, 2, 2}});
  // Dots run across vertices too, the last one at the chain's end.
  TcdLines Dots = Pattern({0, -0.5f});
  std::vector<TCADPoint3D> Bent = {{0, 0, 0}, {1, 0, 0}, {1, 0.2, 0}};
  Out.clear();
  Dots.DashCurve(Bent, Out, false);
  ExpectPoints(Out, {{0, 0, 0}, {0, 0, 0}, {0.6, 0, 0}, {0.6, 0, 0}, {1, 0.2, 0}, {1, 0.2, 0}});
  Out.clear();
  Dots.DashSegmentFromOrigin({0, 0, 0}, {1.2, 0, 0}, Out, {0, 0, 0});
  ExpectPoints(Out, {{0, 0, 0}, {0, 0, 0}, {0.5, 0, 0}, {0.5, 0, 0}, {1, 0, 0}, {1, 0, 0}});
  // A segment of more than 1000 patterns: every segment continuous.
  std::vector<TCADPoint3D> Long = {{0, 0, 0}, {1, 0, 0}, {1, 600, 0}};
  Out.clear();
  L.DashCurve(Long, Out, false);
  ExpectPoints(Out, {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 600, 0}});
}

// A chain of 4000 unit segments (a flattened arc or spline): each segment
// within its limit of 1000 patterns, the chain cut while its points stay
// within 16,000 beyond four per chain point, else drawn as its segments
// (about 900 patterns each gave 7 million points).
TEST(CADDashing, ChainLimits) {
  std::vector<TCADPoint3D> Chain;
  for (int I = 0; I <= 4000; ++I) Chain.push_back({static_cast<Double>(I), 0, 0});
  const struct {
    Single Dash;
    bool Cut;
  } Cases[] = {{0.25f, true}, {0.00055f, false}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Dash);
    TcdLines L = Pattern({Case.Dash, -Case.Dash});
    std::vector<TCADPoint3D> Points = Chain, Out;
    L.DashCurve(Points, Out, false);
    if (Case.Cut) {
      EXPECT_GE(Out.size(), 16000u);
      EXPECT_LE(Out.size(), 16000u + 6 * Chain.size());
    } else {
      ASSERT_EQ(Out.size(), 2 * (Chain.size() - 1));
      for (size_t I = 0; I + 1 < Chain.size(); ++I) {
        EXPECT_EQ(Out[2 * I], Chain[I]);
        EXPECT_EQ(Out[2 * I + 1], Chain[I + 1]);
      }
    }
  }
}

// Cut for a window (the part of a picture a zoomed view shows), a segment
// or a chain gives the pieces it gives whole where they meet the window, in
// their order, and passes over most of the rest: the pieces of a zoomed
// view cost what it shows.
TEST(CADDashing, AWindowKeepsThePiecesThatMeetIt) {
  // Half a circle of radius 1000 in 47 pieces, and a segment of 150 units.
  std::vector<TCADPoint3D> Arc;
  for (int I = 0; I <= 47; ++I) {
    const Double A = 3.14159265358979 * I / 47;
    Arc.push_back({1000 * std::cos(A), 1000 * std::sin(A), 0});
  }
  const TCADPoint3D A{100, 0, 0}, B{-20, 90, 0};
  const struct {
    const char* Name;
    Double At;  // where the window lies along the figure, 0 to 1; beyond: nowhere
  } Windows[] = {{"middle", 0.5}, {"start", 0}, {"end", 1}, {"nowhere", 9}};
  const struct {
    const char* Name;
    std::vector<Single> Elements;
  } Patterns[] = {{"dash", {0.5f, -0.25f}}, {"dot", {0, -0.5f}}, {"dash dot", {1, -0.5f, 0, -0.5f}},
                  {"gap first", {-0.3f, 0.6f}}};
  for (const auto& Pat : Patterns) {
    SCOPED_TRACE(Pat.Name);
    TcdLines L;
    for (Single E : Pat.Elements) L.AddDashLength(E);
    for (const bool Chain : {false, true}) {
      SCOPED_TRACE(Chain ? "chain" : "segment");
      for (const auto& W : Windows) {
        SCOPED_TRACE(W.Name);
        const TCADPoint3D C = W.At > 1 ? TCADPoint3D{5000, 5000, 0}
                              : Chain  ? Arc[static_cast<size_t>(std::lround(W.At * 47))]
                                       : TCADPoint3D{A.x + (B.x - A.x) * W.At, A.y + (B.y - A.y) * W.At, 0};
        const TcdDashWindow Window{C.x - 10, C.y - 10, C.x + 10, C.y + 10};
        std::vector<TCADPoint3D> Whole, Cut, Points;
        if (Chain) {
          Points = Arc;
          L.DashCurve(Points, Whole, false);
          Points = Arc;
          L.DashCurve(Points, Cut, false, &Window);
        } else {
          L.DashSegment(A, B, Whole);
          L.DashSegment(A, B, Cut, &Window);
        }
        ASSERT_EQ(Cut.size() % 2, 0U);
        // The cut pieces are whole ones, in order; every whole one whose
        // middle lies in the window is among them.
        size_t J = 0, Meeting = 0;
        for (size_t I = 0; I + 1 < Whole.size(); I += 2) {
          const bool Same = J + 1 < Cut.size() && Distance3D(Whole[I], Cut[J]) < 1e-6 &&
                            Distance3D(Whole[I + 1], Cut[J + 1]) < 1e-6;
          const Double MX = (Whole[I].x + Whole[I + 1].x) / 2, MY = (Whole[I].y + Whole[I + 1].y) / 2;
          if (MX >= Window.Left && MX <= Window.Right && MY >= Window.Top && MY <= Window.Bottom) {
            ++Meeting;
            EXPECT_TRUE(Same) << "the piece from (" << Whole[I].x << ", " << Whole[I].y << ")";
          }
          if (Same) J += 2;
        }
        EXPECT_EQ(J, Cut.size()) << "pieces not of the whole";
        if (W.At <= 1) {
          EXPECT_GT(Meeting, 0U);
        }
        // Past a few patterns a segment (or a piece of the chain) beside
        // the window, nothing more.
        EXPECT_LE(Cut.size(), 2 * Meeting + 8 * (Chain ? Arc.size() : 1) * Pat.Elements.size())
            << "of " << Whole.size();
      }
    }
  }
}

// A segment or chain too long to be cut whole (more patterns than a segment
// or chain is cut into) is cut where a window shows it, the bound holding
// for what the window shows: its dashes there stand where the whole
// figure's pattern puts them (the first dash from the start, whole patterns
// after it), and few lie beside the window. Without a window it stays
// one piece a segment. A length given for the segment (its length where
// drawn) lays the pattern along that length, in proportion along the points.
TEST(CADDashing, ALongFigureIsCutWhereAWindowShowsIt) {
  TcdLines L = Pattern({0.5f, -0.25f});
  const Double P = 0.75;
  const struct {
    const char* Name;
    bool Chain;
    Double Length;  // along x from 0
    Double Own;     // the segment's length given (0: none)
  } Cases[] = {
      {"a segment of 2,000.3 patterns", false, 2000.3 * P, 0},
      {"a segment of 2,000 patterns to a hundred-millionth", false, 2000 * P - 1e-8, 0},
      {"a segment 1,500 long drawn at 1,400", false, 1400, 2000.3 * P},
      {"a chain of 2,000 segments, 26,667 patterns", true, 20000, 0},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const Double Own = C.Own > 0 ? C.Own : C.Length;
    // Along the drawn length: the first dash from the start, then every
    // pattern a dash after its gap.
    const Double Whole = std::floor(Own / P + 1e-6);
    const Double First = (0.5 + (Own - Whole * P)) / 2;
    for (const Double At : {0.1, 0.5, 0.97}) {
      const TcdDashWindow Window{At * C.Length - 3, -1, At * C.Length + 3, 1};
      std::vector<TCADPoint3D> Cut, Points, Plain;
      if (C.Chain) {
        for (Double X = 0; X <= C.Length; X += 10) Points.push_back({X, 0, 0});
        std::vector<TCADPoint3D> Again = Points;
        L.DashCurve(Points, Cut, false, &Window);
        L.DashCurve(Again, Plain, false);
        EXPECT_EQ(Plain.size(), 2 * (Again.size() - 1)) << "whole without a window";
      } else {
        L.DashSegment({0, 0, 0}, {C.Length, 0, 0}, Cut, &Window, C.Own);
        L.DashSegment({0, 0, 0}, {C.Length, 0, 0}, Plain, nullptr, C.Own);
        EXPECT_EQ(Plain.size(), 2u) << "whole without a window";
      }
      ASSERT_EQ(Cut.size() % 2, 0u);
      size_t Inside = 0;
      for (size_t I = 0; I + 1 < Cut.size(); I += 2) {
        const Double From = Cut[I].x * Own / C.Length, To = Cut[I + 1].x * Own / C.Length;
        if (Cut[I + 1].x < Window.Left || Cut[I].x > Window.Right) continue;
        ++Inside;
        // A chain's dash goes on over a vertex as two pieces.
        const Double Phase = std::fmod(From - First - 0.25, P);
        EXPECT_TRUE(std::fabs(Phase) < 1e-6 || std::fabs(Phase - P) < 1e-6 || C.Chain) << From;
        EXPECT_LE(To - From, 0.5 + 1e-6) << From;
        EXPECT_GE(From, First) << "past the first dash";
      }
      EXPECT_GE(Inside, 6u) << "at " << At;
      // Beside the window, a few pieces (a chain: a few a segment).
      EXPECT_LE(Cut.size(), 2 * Inside + 16 + 6 * Points.size()) << "at " << At;
    }
  }
}

TEST(CADDashing, HatchSegmentPhaseComesFromTheOrigin) {
  TcdLines L = Pattern({0.5f, -0.25f});
  // Horizontal line through the origin: phase 1.1 mod 0.75 = 0.35, inside a dash.
  const std::vector<TCADPoint3D> Want = {{1.1, 0, 0}, {1.25, 0, 0}, {1.5, 0, 0},
                                         {2, 0, 0},   {2.25, 0, 0}, {2.75, 0, 0}};
  std::vector<TCADPoint3D> Out;
  L.DashSegmentFromOrigin({1.1, 0, 4}, {3, 0, 4}, Out, {0, 0, 0});
  ExpectPoints(Out, Want);
  // Either direction gives the same pieces: the walk runs from the lower end.
  Out.clear();
  L.DashSegmentFromOrigin({3, 0, 4}, {1.1, 0, 4}, Out, {0, 0, 0});
  ExpectPoints(Out, Want);
  // An origin several patterns away on either side gives the same phase.
  Out.clear();
  L.DashSegmentFromOrigin({1.1, 0, 0}, {3, 0, 0}, Out, {7.5, 0, 0});
  ExpectPoints(Out, Want);
  // Shorter than 1e-4: the segment as it stands.
  Out.clear();
  L.DashSegmentFromOrigin({1, 1, 0}, {1, 1 + 5e-5, 0}, Out, {0, 0, 0});
  ExpectPoints(Out, {{1, 1, 0}, {1, 1 + 5e-5, 0}});
}

// A hatch line's piece kept uncut with its phase is cut where drawn: from
// its first point, never turned round (a device's y runs down), and with a
// window only where it can show, the pieces there those of the whole piece.
TEST(CADDashing, HatchSegmentCutAtItsPhase) {
  TcdLines L = Pattern({0.5f, -0.25f});
  std::vector<TCADPoint3D> Out;
  L.DashSegmentAtPhase({1.1, 0, 4}, {3, 0, 4}, 0.35, Out);
  ExpectPoints(Out, {{1.1, 0, 0}, {1.25, 0, 0}, {1.5, 0, 0}, {2, 0, 0}, {2.25, 0, 0}, {2.75, 0, 0}});
  // Run from its other end, the pattern starts there.
  Out.clear();
  L.DashSegmentAtPhase({3, 0, 0}, {1.1, 0, 0}, 0, Out);
  ExpectPoints(Out, {{3, 0, 0}, {2.5, 0, 0}, {2.25, 0, 0}, {1.75, 0, 0}, {1.5, 0, 0}, {1.1, 0, 0}});
  // A window over part of a long piece: the pieces that meet it, as cut
  // whole, and no more than a pattern beyond it on either side.
  std::vector<TCADPoint3D> Whole, Shown;
  L.DashSegmentAtPhase({0, 0, 0}, {600, 0, 0}, 0.6, Whole);
  const TcdDashWindow Window{300.2, -1, 301.9, 1};
  L.DashSegmentAtPhase({0, 0, 0}, {600, 0, 0}, 0.6, Shown, &Window);
  ASSERT_FALSE(Shown.empty());
  EXPECT_LT(Shown.size(), 12u);
  size_t Meeting = 0;
  for (size_t I = 0; I + 1 < Whole.size(); I += 2) {
    if (Whole[I + 1].x < Window.Left || Whole[I].x > Window.Right) continue;
    ++Meeting;
    bool Found = false;
    for (size_t K = 0; K + 1 < Shown.size(); K += 2)
      Found = Found || (std::fabs(Shown[K].x - Whole[I].x) < 1e-9 && std::fabs(Shown[K + 1].x - Whole[I + 1].x) < 1e-9);
    EXPECT_TRUE(Found) << Whole[I].x;
  }
  EXPECT_EQ(Meeting, 3u);
  // A piece of 8,000 patterns, whole without a window (longer than a piece
  // is cut into), is cut where a window shows it: its dashes there where
  // the phase puts them (a dash from every 0.15 + 0.75 k, half a unit
  // long), few beside it.
  std::vector<TCADPoint3D> Long;
  L.DashSegmentAtPhase({0, 0, 0}, {6000, 0, 0}, 0.6, Long);
  ExpectPoints(Long, {{0, 0, 0}, {6000, 0, 0}});
  Long.clear();
  const TcdDashWindow Zoomed{3000.2, -1, 3004.9, 1};
  L.DashSegmentAtPhase({0, 0, 0}, {6000, 0, 0}, 0.6, Long, &Zoomed);
  ASSERT_GE(Long.size(), 12u);
  EXPECT_LE(Long.size(), 20u);
  size_t Meets = 0;
  for (size_t K = 0; K + 1 < Long.size(); K += 2) {
    // (Beside the window the stretch cut may end within a dash.)
    if (Long[K + 1].x < Zoomed.Left || Long[K].x > Zoomed.Right) continue;
    ++Meets;
    const Double Start = std::fmod(Long[K].x - 0.15, 0.75);
    EXPECT_TRUE(std::fabs(Start) < 1e-6 || std::fabs(Start - 0.75) < 1e-6) << Long[K].x;
    EXPECT_NEAR(Long[K + 1].x - Long[K].x, 0.5, 1e-6) << Long[K].x;
  }
  EXPECT_GE(Meets, 6u);
  // A window the piece misses: nothing; a phase that is no number: whole.
  Out.clear();
  const TcdDashWindow Away{0, 5, 10, 6};
  L.DashSegmentAtPhase({0, 0, 0}, {600, 0, 0}, 0.6, Out, &Away);
  EXPECT_TRUE(Out.empty());
  L.DashSegmentAtPhase({0, 0, 0}, {6, 0, 0}, std::nan(""), Out);
  ExpectPoints(Out, {{0, 0, 0}, {6, 0, 0}});
}

// The player cuts a hatch's pieces as shares of their way (TcdDashSpans):
// the pieces DashSegmentAtPhase makes, for patterns with dots, runs of one
// sign and a first gap, any phase, slanted pieces and windows over them,
// and pieces too long to be cut whole that a window shows a little of.
TEST(CADDashing, HatchSpansAreThePiecesCutAtThePhase) {
  const std::vector<std::vector<Single>> Patterns = {
      {0.3f, -0.2f}, {0.1f, -0.05f, 0.0f, -0.05f}, {-0.2f, 0.3f}, {0.2f, 0.1f, -0.1f, -0.3f}, {0.0f, -0.4f}};
  const struct {
    TCADPoint3D A, B;
  } Pieces[] = {{{0, 0, 0}, {7.3, 0, 0}}, {{2, 1, 0}, {-3.7, 6.1, 0}}, {{5, 5, 0}, {5.01, 5.2, 0}},
                {{0, 0, 0}, {0.1, 0, 0}}, {{-40, 3, 0}, {60, -20, 0}},
                // thousands of patterns: whole but where the window shows it
                {{-3000, 2, 0}, {4000, 0, 0}}};
  const TcdDashWindow Window{1, -2, 2.5, 4};
  for (const auto& E : Patterns) {
    TcdLines L;
    for (const Single V : E) L.AddDashLength(V);
    L.SetPatternScale(1.7);
    const TcdDashSpans Spans(L);
    for (const auto& P : Pieces)
      for (const double Phase : {0.0, 0.13, 0.25, 0.4999, 3.2})
        for (const TcdDashWindow* W : {static_cast<const TcdDashWindow*>(nullptr), &Window}) {
          SCOPED_TRACE(std::to_string(E.size()) + " elements, phase " + std::to_string(Phase) +
                       (W ? ", windowed" : "") + ", piece to " + std::to_string(P.B.x));
          std::vector<TCADPoint3D> Out;
          L.DashSegmentAtPhase(P.A, P.B, Phase, Out, W);
          std::vector<Double> Shares;
          if (!Spans.CutAtPhase(P.A, P.B, Phase, Shares, W)) {
            // Whole: the segment, or a dot at its start.
            ASSERT_EQ(Out.size(), 2u);
            EXPECT_EQ(Out[0].x, P.A.x);
            continue;
          }
          ASSERT_EQ(Shares.size(), Out.size());
          for (size_t K = 0; K < Out.size(); ++K) {
            EXPECT_NEAR(P.A.x + (P.B.x - P.A.x) * Shares[K], Out[K].x, 1e-9) << K;
            EXPECT_NEAR(P.A.y + (P.B.y - P.A.y) * Shares[K], Out[K].y, 1e-9) << K;
          }
        }
  }
}

TEST(CADDashing, CollinearHatchSegmentsAtSurveyCoordinatesLineUp) {
  // A hatch line through its pattern origin (0, 0) that passes the survey
  // area at x 500,000, y 6,000,000, cut by the boundary into two segments.
  TcdLines L = Pattern({0.5f, -0.25f});
  const Double P = 0.75;
  const Double Length = std::hypot(500000.0, 6000000.0);
  const Double UX = 500000.0 / Length, UY = 6000000.0 / Length;
  auto On = [&](Double S) { return TCADPoint3D{UX * S, UY * S, 0}; };
  const Double Cuts[][2] = {{Length + 0.1, Length + 20.3}, {Length + 27.45, Length + 61.2}};
  std::vector<Double> DashStarts;
  for (const auto& Cut : Cuts) {
    std::vector<TCADPoint3D> Out;
    L.DashSegmentFromOrigin(On(Cut[1]), On(Cut[0]), Out, {0, 0, 0});
    ASSERT_EQ(Out.size() % 2, 0u);
    ASSERT_GT(Out.size(), 20u);
    for (size_t I = 0; I < Out.size(); I += 2) {
      // Every piece lies on the pattern's dashes: its start a whole number
      // of patterns from the origin (unless cut by the segment's start) and
      // its end half a unit further (unless cut by the segment's end).
      const Double S0 = Out[I].x * UX + Out[I].y * UY;
      const Double S1 = Out[I + 1].x * UX + Out[I + 1].y * UY;
      if (std::fabs(S0 - Cut[0]) > 1e-6) {
        const Double Phase = std::remainder(S0, P);
        EXPECT_NEAR(Phase, 0, 1e-6) << "piece " << I / 2;
        DashStarts.push_back(S0);
      }
      if (std::fabs(S1 - Cut[1]) > 1e-6) {
        EXPECT_NEAR(std::remainder(S1 - 0.5, P), 0, 1e-6);
      }
    }
  }
  // Dashes of both segments are whole patterns apart.
  const Double Apart = (DashStarts.back() - DashStarts.front()) / P;
  EXPECT_NEAR(Apart, std::round(Apart), 1e-6 / P);
}

}  // namespace

// The contour map's limits, levels, isolines and colour bands.
//
// Isolines are traced through the triangles whose value range holds the
// level (bucketed once for all levels), and drawn as chains of quadratic
// pieces whose control points are the edge crossings. The colour bands are
// cut along exactly these curves: each triangle is walked around its edges,
// and each band's piece is the stretch of boundary inside the band closed by
// the cuts of the levels on either side. A crossing is always interpolated
// from the edge's lower-numbered vertex, so that a triangle and its
// neighbour find the same point, and their pieces meet without a gap.
#include "views/map/PseudoSection2dContours.h"

#include "platform/classes/Workers.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/PolygonFillBatch.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/LargeArrays.h"
#include "platform/rtl/RtlMath.h"
#include "survey/DataConfig.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>

// --- limits and levels ---------------------------------------------------------------

void SelectionSortDoubles(std::vector<Double>& Values) { std::sort(Values.begin(), Values.end()); }

bool OneValue(Double A, Double B) {
  return A == B || std::fabs(B - A) <= OneValueSpan * std::max(std::fabs(A), std::fabs(B));
}

bool RobustLimits(const ar3d& Vertices, Integer N, Double& Minimum, Double& Maximum) {
  N = std::min<Integer>(N, static_cast<Integer>(Vertices.size()) - 1);
  if (N < 1) return false;
  std::vector<Double> Work(N);
  for (Integer I = 1; I <= N; ++I) Work[I - 1] = Vertices[I].value;
  // Only three order statistics are needed: select them, do not sort.
  const auto A = static_cast<size_t>(std::nearbyint(0.02 * N));
  const size_t Last = static_cast<size_t>(N) - 1;
  std::nth_element(Work.begin(), Work.begin() + A, Work.end());
  Double Lo = Work[A];
  std::nth_element(Work.begin() + A, Work.begin() + (Last - A), Work.end());
  Double Hi = Work[Last - A];
  // Limits that are one value but for their last digits are equal ones: a
  // few stations of a body on a uniform background lie among the values
  // left out, and only the whole range shows them. Widening such limits
  // as a flat set's would give the body the background's colour.
  if (OneValue(Lo, Hi)) {
    Lo = *std::min_element(Work.begin(), Work.end());
    Hi = *std::max_element(Work.begin(), Work.end());
  }
  Minimum = Lo;
  Maximum = Hi;
  return true;
}

void ChooseColorLimits(bool FixedLimits, bool LogScale, Double RobustMin, Double RobustMax, Double& UserMin,
                       Double& UserMax, Double& ColorMin, Double& ColorMax) {
  if (FixedLimits && UserMin != NoDataValue && UserMax != NoDataValue && UserMin < UserMax &&
      (UserMin > 0 || !LogScale)) {
    ColorMax = UserMax;
    ColorMin = UserMin;
  } else {
    ColorMax = RobustMax;
    ColorMin = RobustMin;
    UserMax = RobustMax;
    UserMin = RobustMin;
  }
  // Limits closer than the values' own precision are one value: a uniform
  // half-space is one colour, not the whole palette.
  if (ColorMin != ColorMax && OneValue(ColorMin, ColorMax)) ColorMin = ColorMax = Midpoint(ColorMin, ColorMax);
  if (ColorMin == ColorMax) {
    // Widened no further than the largest double: a value near it stays
    // a range that levels can be spread over.
    constexpr Double Largest = std::numeric_limits<Double>::max();
    ColorMin = ColorMin / 100;
    ColorMax = std::clamp(ColorMax * 100, -Largest, Largest);
    // A flat negative set would come out as minimum above maximum.
    if (ColorMin > ColorMax) std::swap(ColorMin, ColorMax);
  }
}

namespace {
// The power of ten a level is rounded to, from its spacing and its size.
Double RoundingStep(Double Level, Double Gap) {
  const Double O = std::floor(std::min(std::log10(Gap), std::log10(std::fabs(Level))));
  return std::pow(10.0, O);
}

// A value within a step of the largest double may round past it: it then
// stays as it is.
Double RoundTo(Double Value, Double Step) {
  const Double Rounded = Step * std::nearbyint(Value / Step);
  return std::isfinite(Rounded) ? Rounded : Value;
}
}  // namespace

Double Midpoint(Double A, Double B) {
  const Double Sum = A + B;
  return std::isfinite(Sum) ? Sum / 2 : A / 2 + B / 2;
}

Double ValueBetween(Double A, Double B, Double T) {
  const Double Span = B - A;
  if (std::isfinite(Span)) return A + Span * T;
  // A and B of opposite signs: each share is finite, and so is their sum.
  return A * (1 - T) + B * T;
}

void RoundLevels(std::vector<Double>& Levels, Double RangeMin, Double RangeMax) {
  const size_t N = Levels.size();
  if (N == 0) return;
  const std::vector<Double> Unrounded = Levels;
  std::vector<Double> Steps(N, 0);
  for (size_t I = 0; I < N; ++I) {
    const Double L = Unrounded[I];
    if (L == 0 || !std::isfinite(L)) continue;
    Double Gap;
    if (N == 1)
      Gap = std::min(std::fabs(L - RangeMin), std::fabs(RangeMax - L));
    else
      Gap = I + 1 < N ? Unrounded[I + 1] - L : L - Unrounded[I - 1];
    Gap = std::fabs(Gap);
    if (!(Gap > 0) || !std::isfinite(Gap)) continue;
    Steps[I] = RoundingStep(L, Gap);
    if (Steps[I] > 0 && std::isfinite(Steps[I])) Levels[I] = RoundTo(L, Steps[I]);
  }
  // The level where the values change sign becomes 0: the one between a
  // negative and a positive neighbour that lies nearest to 0 (the first of
  // two as near). Zeroing every such level in turn would take the one below
  // 0 and leave its neighbour (0.5 next to 0 in a -96..97 range).
  auto NoFarther = [](Double A, Double B) { return std::fabs(A) <= std::fabs(B) * (1 + 1e-9); };
  for (size_t I = 1; I + 1 < N; ++I)
    if (Levels[I - 1] < 0 && Levels[I + 1] > 0 && NoFarther(Unrounded[I], Unrounded[I - 1]) &&
        NoFarther(Unrounded[I], Unrounded[I + 1]))
      Levels[I] = 0;
  // Two neighbours may round to one value (5, 15, 25 at a step of 10 give
  // 0, 20, 20): such a level is rounded more finely until it is above the
  // one before; its unrounded value always is.
  for (size_t I = 1; I < N; ++I) {
    if (Levels[I] > Levels[I - 1]) continue;
    Double Step = Steps[I] > 0 ? Steps[I] / 10 : 0;
    Double Value = Unrounded[I];
    for (int Tries = 0; Step > 0 && Tries < 30; ++Tries, Step /= 10) {
      const Double Candidate = RoundTo(Unrounded[I], Step);
      if (Candidate > Levels[I - 1]) {
        Value = Candidate;
        break;
      }
    }
    if (!(Value > Levels[I - 1])) Value = std::nextafter(Levels[I - 1], HUGE_VAL);
    Levels[I] = Value;
  }
}

std::vector<Double> EvenLevels(Double ColorMin, Double ColorMax, Integer Count, bool LogScale) {
  if (Count < 1) return {};
  Count = std::min(Count, MaxLevelCount);
  const bool Log = LogScale && ColorMin > 0 && ColorMax > 0;
  Double Lo = Log ? std::log(ColorMin) : ColorMin;
  Double Hi = Log ? std::log(ColorMax) : ColorMax;
  if (std::fabs(Lo - Hi) < 0.0000001) {
    constexpr Double Largest = std::numeric_limits<Double>::max();
    if (Log) {
      Hi = std::log(std::exp(Hi) * 10);
      Lo = std::log(std::exp(Lo) / 10);
      if (!std::isfinite(Hi)) Hi = std::log(Largest);
    } else {
      Hi = std::clamp(2 * Hi, -Largest, Largest);
      Lo = Lo / 2;
    }
    if (Lo == Hi) Hi = 1;
  }
  if (Lo > Hi) std::swap(Lo, Hi);
  std::vector<Double> Levels(Count);
  for (Integer I = 0; I < Count; ++I) {
    Levels[I] = Lo + (Hi - Lo) * (I + 1) / (Count + 1);
    // A range wider than the largest double (-1e308 .. 1e308) is spread
    // by shares of its ends.
    if (!std::isfinite(Levels[I])) Levels[I] = ValueBetween(Lo, Hi, static_cast<Double>(I + 1) / (Count + 1));
    if (Log) Levels[I] = std::exp(Levels[I]);
  }
  RoundLevels(Levels, Log ? std::exp(Lo) : Lo, Log ? std::exp(Hi) : Hi);
  return Levels;
}

Integer LevelDecimals(const std::vector<Double>& Levels, Integer Index) {
  const Integer N = static_cast<Integer>(Levels.size());
  if (Index < 0 || Index >= N) return 0;
  const Double L = Levels[Index];
  if (L == 0) return 0;
  Double M = std::log10(std::fabs(L));
  if (N > 1) {
    const Double Gap = std::fabs(Index > 0 ? L - Levels[Index - 1] : Levels[1] - L);
    if (Gap > 0) M = std::min(M, std::log10(Gap));
  }
  const Double D = std::floor(M);
  return D < 0 && std::isfinite(D) ? static_cast<Integer>(std::min(-D, 15.0)) : 0;
}

std::string LevelText(const std::vector<Double>& Levels, Integer Index) {
  if (Index < 0 || Index >= static_cast<Integer>(Levels.size())) return "";
  const Double L = Levels[static_cast<size_t>(Index)];
  const Integer Decimals = LevelDecimals(Levels, Index);
  if (L != 0 && std::isfinite(L) && std::fabs(L) < 0.001) {
    const Integer Significant =
        std::clamp(Decimals + static_cast<Integer>(std::floor(std::log10(std::fabs(L)))), 0, 15);
    return FormatFloat("0" + std::string(Significant > 0 ? "." : "") + std::string(static_cast<size_t>(Significant), '0') +
                           "E-0",
                       L);
  }
  return FormatFloat("0" + std::string(Decimals > 0 ? "." : "") + std::string(static_cast<size_t>(Decimals), '0'), L);
}

std::vector<Double> ContourValues(const ar3d& Vertices, Integer N, const std::vector<Double>& Levels) {
  N = std::clamp<Integer>(N, 0, static_cast<Integer>(Vertices.size()) - 1);
  std::vector<Double> Values;
  Values.reserve(static_cast<size_t>(N) + 1);
  PrepareForWriting(Values.data(), (static_cast<size_t>(N) + 1) * sizeof(Double));
  Values.resize(static_cast<size_t>(N) + 1);
  // In blocks side by side: each value on its own.
  constexpr Integer Block = 1 << 15;
  RunBlocks((N + Block - 1) / Block, N < 4 * Block ? 1 : MachineWorkers(), [&](Integer B, unsigned) {
    for (Integer I = 1 + B * Block, To = std::min(N, (B + 1) * Block); I <= To; ++I) {
      Double V = Vertices[I].value;
      const auto It = std::lower_bound(Levels.begin(), Levels.end(), V);
      const bool Near = (It != Levels.end() && std::fabs(V - *It) < 0.0000000001) ||
                        (It != Levels.begin() && std::fabs(V - *(It - 1)) < 0.0000000001);
      if (Near) V = V + (V / 100000 + 0.00000000000000000001);
      Values[I] = V;
    }
  });
  return Values;
}

void LevelRangeOfTriangle(const std::vector<Double>& Levels, Double Low, Double High, Integer& First,
                          Integer& Last) {
  First = static_cast<Integer>(std::lower_bound(Levels.begin(), Levels.end(), Low) - Levels.begin());
  Last = static_cast<Integer>(std::upper_bound(Levels.begin(), Levels.end(), High) - Levels.begin()) - 1;
  if (Last < 0) Last = 0;
}

// --- geometry ------------------------------------------------------------------------

namespace {

// (1 - u)^2 and u^2 for u = 0, 0.1, ..., 1.
constexpr Double W1[11] = {1, 0.81, 0.64, 0.49, 0.36, 0.25, 0.16, 0.09, 0.04, 0.01, 0};
constexpr Double W2[11] = {0, 0.01, 0.04, 0.09, 0.16, 0.25, 0.36, 0.49, 0.64, 0.81, 1};

TMapPoint Mid(const TMapPoint& A, const TMapPoint& B) { return {(A.X + B.X) / 2, (A.Y + B.Y) / 2}; }

// The quadratic piece with control C from M to M2 at u = K / 10.
TMapPoint BezierPoint(const TMapPoint& C, const TMapPoint& M, const TMapPoint& M2, int K) {
  return {C.X + (M.X - C.X) * W1[K] + (M2.X - C.X) * W2[K], C.Y + (M.Y - C.Y) * W1[K] + (M2.Y - C.Y) * W2[K]};
}

inline bool StrictlyBetween(Double Level, Double A, Double B) {
  return A < B ? (A < Level && Level < B) : (B < Level && Level < A);
}

inline int NextEdge(int E) { return E == 2 ? 0 : E + 1; }

struct TGeometry {
  const ar3d& V;
  const std::vector<Double>& Values;
  const TMapTriangles& T;

  Double Value(Integer Vertex) const { return Values[Vertex]; }
  Integer Corner(Integer Tri, int E) const { return T[Tri].vertices[E]; }
  bool Crossed(Integer Tri, int E, Double Level) const {
    return StrictlyBetween(Level, Value(Corner(Tri, E)), Value(Corner(Tri, NextEdge(E))));
  }
  // The level's crossing of an edge, from its lower-numbered vertex, so
  // that both triangles of the edge find the same point.
  TMapPoint Crossing(Integer A, Integer B, Double Level) const {
    if (B < A) std::swap(A, B);
    const Double VA = Value(A), VB = Value(B);
    if (VA == VB) return {(V[A].x + V[B].x) / 2, (V[A].y + V[B].y) / 2};
    const Double F = (Level - VA) / (VB - VA);
    return {V[A].x + F * (V[B].x - V[A].x), V[A].y + F * (V[B].y - V[A].y)};
  }
  TMapPoint EdgeCrossing(Integer Tri, int E, Double Level) const {
    return Crossing(Corner(Tri, E), Corner(Tri, NextEdge(E)), Level);
  }
  // The crossing on the far edge of the triangle beyond edge E.
  bool NeighbourCrossing(Integer Tri, int E, Double Level, TMapPoint& P) const {
    const Integer N = T[Tri].neighbours[E];
    if (N <= 0) return false;
    const int S = T[Tri].neighbouredges[E];
    if (S > 2) return false;
    int E1 = NextEdge(S), E2 = NextEdge(E1);
    if (E2 < E1) std::swap(E1, E2);
    P = EdgeCrossing(N, Crossed(N, E1, Level) ? E1 : E2, Level);
    return true;
  }
};

}  // namespace

// --- isolines ------------------------------------------------------------------------

namespace {

// The lines of one level: their crossings one after another, and each
// line's point count and whether it is closed.
struct TLevelLines {
  std::vector<TMapPoint, TLargeArrayAllocator<TMapPoint>> Points;
  std::vector<std::pair<size_t, bool>> Lines;
};

template <class T>
using TLargeVector = std::vector<T, TLargeArrayAllocator<T>>;

// Traces every level whose line flag is on, side by side on the workers.
// Traced(K, Lines) runs on the worker that traced level K, Hand(K, Lines) on
// the calling thread, level by level in order, as one thread would. With a
// Traced the lines are those of the worker's own room, used again for its
// next level, and Hand is given no lines; without one they are kept for Hand.
void TraceLevels(TContourMap& Map, const std::vector<bool>& LevelLines, unsigned Workers,
                 const std::function<void(Integer Level, TLevelLines& Lines)>& Traced,
                 const std::function<void(Integer Level, TLevelLines& Lines)>& Hand) {
  if (!Map.Vertices || !Map.Values || !Map.Triangles || !Map.Levels) return;
  const std::vector<Double>& Levels = *Map.Levels;
  const TMapTriangles& T = *Map.Triangles;
  const Integer Count = std::min<Integer>(Map.TriangleCount, static_cast<Integer>(T.size()) - 1);
  const Integer L = static_cast<Integer>(Levels.size());
  if (Count < 1 || L < 1) return;
  const TGeometry G{*Map.Vertices, *Map.Values, T};

  // Triangles by the levels that cross them, once for all levels, in
  // triangle order within each level. Blocks of triangles count their
  // levels side by side, then each puts its triangles at the places the
  // blocks before it leave.
  const bool Chosen = Workers != 0;
  if (!Chosen) Workers = Count < 50000 ? 1 : MachineWorkers();
  constexpr Integer Block = 1 << 14;
  const Integer Blocks = (Count + Block - 1) / Block;
  // Large arrays the workers fill are left unwritten here, so that each
  // page's first touch (costly on a virtual machine) happens on a worker.
  struct TSpan {
    Integer First, Last;
  };
  const auto Span = std::make_unique_for_overwrite<TSpan[]>(static_cast<size_t>(Count) + 1);
  std::vector<std::vector<Integer>> Fill(static_cast<size_t>(Blocks), std::vector<Integer>(static_cast<size_t>(L), 0));
  RunBlocks(Blocks, Workers, [&](Integer B, unsigned) {
    std::vector<Integer>& Counts = Fill[static_cast<size_t>(B)];
    for (Integer I = 1 + B * Block, To = std::min(Count, (B + 1) * Block); I <= To; ++I) {
      const Double A = G.Value(G.Corner(I, 0)), V = G.Value(G.Corner(I, 1)), C = G.Value(G.Corner(I, 2));
      const Double Lo = std::min({A, V, C}), Hi = std::max({A, V, C});
      const auto First = static_cast<Integer>(std::upper_bound(Levels.begin(), Levels.end(), Lo) - Levels.begin());
      const auto Last = static_cast<Integer>(std::lower_bound(Levels.begin(), Levels.end(), Hi) - Levels.begin()) - 1;
      Span[I] = {First, Last};
      for (Integer K = First; K <= Last; ++K) ++Counts[K];
    }
  });
  std::vector<Integer> Start(static_cast<size_t>(L) + 1, 0);
  for (Integer K = 0; K < L; ++K) {
    Integer At = Start[K];
    for (std::vector<Integer>& Counts : Fill) {
      const Integer N = Counts[K];
      Counts[K] = At;
      At += N;
    }
    Start[K + 1] = At;
  }
  const auto Bucket = std::make_unique_for_overwrite<Integer[]>(static_cast<size_t>(Start[L]));
  RunBlocks(Blocks, Workers, [&](Integer B, unsigned) {
    std::vector<Integer>& At = Fill[static_cast<size_t>(B)];
    for (Integer I = 1 + B * Block, To = std::min(Count, (B + 1) * Block); I <= To; ++I)
      for (Integer K = Span[I].First; K <= Span[I].Last; ++K) Bucket[At[K]++] = I;
  });

  // The levels are traced side by side, each thread with visited marks of
  // its own (three bits a triangle); the lines of each level are kept and
  // handed on in level order.
  std::vector<TLevelLines> Traces(static_cast<size_t>(L));
  if (!Chosen) Workers = Start[L] < 20000 ? 1 : MachineWorkers();
  Workers = std::clamp<unsigned>(Workers, 1, static_cast<unsigned>(L));
  std::vector<TLargeVector<unsigned char>> Marks(Workers);
  std::vector<TLevelLines> Rooms(Traced ? Workers : 0);

  const auto TraceLevel = [&](Integer K, unsigned W) {
    if (LevelLines.size() == Levels.size() && !LevelLines[K]) return;
    const Double Level = Levels[K];
    const Integer* Begin = Bucket.get() + Start[K];
    const Integer* End = Bucket.get() + Start[K + 1];
    // A triangle's three marks are the low bits of its byte.
    TLargeVector<unsigned char>& Visited = Marks[W];
    if (Visited.empty()) Visited.resize(static_cast<size_t>(Count) + 1);
    const auto Marked = [&Visited](Integer Tri, int E) { return (Visited[static_cast<size_t>(Tri)] >> E) & 1; };
    const auto Mark = [&Visited](Integer Tri, int E) { Visited[static_cast<size_t>(Tri)] |= static_cast<unsigned char>(1 << E); };
    for (const Integer* I = Begin; I != End; ++I) Visited[static_cast<size_t>(*I)] = 0;
    TLevelLines& Out = Traced ? Rooms[W] : Traces[static_cast<size_t>(K)];
    Out.Points.clear();
    Out.Lines.clear();
    // A crossed triangle adds one crossing, a line one more to start it.
    Out.Points.reserve(static_cast<size_t>(End - Begin) + static_cast<size_t>(End - Begin) / 2 + 2);

    // One step of a trace: from the edge it came in by to the edge it
    // leaves by, and on into the neighbour.
    auto Step = [&](Integer& Tri, int& Entry, TMapPoint& Current) {
      const TMapTriangle& M = T[Tri];
      Mark(Tri, Entry);
      int A = NextEdge(Entry), B = NextEdge(A);
      if (B < A) std::swap(A, B);
      int Leave = -1;
      if (!Marked(Tri, A) && G.Crossed(Tri, A, Level))
        Leave = A;
      else {
        Mark(Tri, A);
        if (!Marked(Tri, B) && G.Crossed(Tri, B, Level)) Leave = B;
      }
      if (Leave < 0) return false;
      Current = G.EdgeCrossing(Tri, Leave, Level);
      Mark(Tri, Leave);
      const Integer N = M.neighbours[Leave];
      if (N <= 0) return false;
      Entry = M.neighbouredges[Leave];
      Tri = N;
      return Entry <= 2;
    };
    auto Trace = [&](Integer Tri, int E, bool Closed) {
      TMapPoint Current = G.EdgeCrossing(Tri, E, Level);
      const size_t First = Out.Points.size();
      Out.Points.push_back(Current);
      Mark(Tri, E);
      int Entry = E;
      // A level line passes each triangle once: a trace is no longer than
      // the triangles it can pass, plus its closing step.
      for (Integer Guard = 0; Guard <= Count + 1; ++Guard) {
        const bool On = Step(Tri, Entry, Current);
        Out.Points.push_back(Current);
        if (!On) break;
      }
      Out.Lines.emplace_back(Out.Points.size() - First, Closed);
    };
    for (int Pass = 0; Pass < 2; ++Pass) {  // open lines from the hull first, then closed ones
      const bool Closed = Pass == 1;
      for (const Integer* I = Begin; I != End; ++I)
        for (int E = 0; E < 3; ++E) {
          const TMapTriangle& M = T[*I];
          if ((M.neighbours[E] == 0) != !Closed || Marked(*I, E) || !G.Crossed(*I, E, Level)) continue;
          Trace(*I, E, Closed);
        }
    }
    if (Traced) Traced(K, Out);
  };

  const auto HandOn = [&](Integer K) {
    TLevelLines& Lines = Traces[static_cast<size_t>(K)];
    Hand(K, Lines);
    Lines = TLevelLines{};
  };
  RunBlocks(L, Workers, TraceLevel, [&](Integer K) {
    if (K > 0) HandOn(K - 1);
  });
  HandOn(L - 1);
}

// The points of the smoothed line through the crossings In[0..Size), in
// order, each handed to Add: a chain of quadratic pieces with the
// crossings as controls, from the middle of one step to the middle of the
// next (an open line ends straight on its end crossings). Whole(C, A, B)
// false for the piece with control C from A to B hands on its first point
// only.
template <class TAdd, class TWhole>
void SmoothedPoints(const TMapPoint* In, size_t Size, bool Closed, std::vector<TMapPoint>& P,
                    std::vector<TMapPoint>& M, const TAdd& Add, const TWhole& Whole) {
  P.assign(In, In + Size);
  const size_t N = P.size() - 1;  // points p0..pN
  if (!Closed && N == 1) {
    Add(P[0]);
    Add(P[1]);
    return;
  }
  if (Closed) P[N] = P[1];
  M.resize(N);
  for (size_t I = 0; I < N; ++I) M[I] = Mid(P[I], P[I + 1]);
  if (!Closed) Add(P[0]);
  // Closed: pieces with controls p1..p(N-1) from m(i) to m(i+1); open: the
  // same, between straight ends.
  for (size_t I = 0; I + 1 < N; ++I) {
    const int Last = Whole(P[I + 1], M[I], M[I + 1]) ? 10 : 0;
    for (int K = 0; K <= Last; ++K) Add(BezierPoint(P[I + 1], M[I], M[I + 1], K));
  }
  if (!Closed) {
    Add(M[N - 1]);
    Add(P[N]);
  }
}

// The polyline DrawIsoline draws, in metafile units; empty for a line of
// fewer than two crossings.
void IsolinePoints(const TMapToMeta& ToMeta, const TMapPoint* In, size_t Size, bool Closed, std::vector<TMapPoint>& P,
                   std::vector<TMapPoint>& M, std::vector<TPoint>& Out) {
  Out.clear();
  if (Size < 2) return;
  const auto Add = [&](const TMapPoint& Q) {
    const TPoint D = ToMeta(Q);
    if (Out.empty() || !(Out.back() == D)) Out.push_back(D);
  };
  const auto Every = [](const TMapPoint&, const TMapPoint&, const TMapPoint&) { return true; };
  SmoothedPoints(In, Size, Closed, P, M, Add, Every);
  if (Out.size() == 1) Out.push_back(Out.front());
}

// The points of IsolinePoints' polyline that stay when it is stroked on a
// raster, the same as filtering its output there: of the points that round
// to the pixel of the point kept before, none is kept, and a line left with
// fewer than two points is none. A piece all of whose points fall in one
// pixel keeps at most its first: the rest are looked at only when the
// piece's control points, in the units the points are rounded to, may reach
// beyond that pixel.
void IsolineRasterPoints(const TMapToMeta& ToMeta, const TUnitsToPixels& Pixels, const TMapPoint* In, size_t Size,
                         bool Closed, std::vector<TMapPoint>& P, std::vector<TMapPoint>& M, std::vector<TPoint>& Out) {
  Out.clear();
  if (Size < 2) return;
  Double LastX = 0, LastY = 0;
  const auto Add = [&](const TMapPoint& Q) {
    const TPoint D = ToMeta(Q);
    const Double X = WholeHalfAway(Pixels.X(D.X, D.Y)), Y = WholeHalfAway(Pixels.Y(D.X, D.Y));
    if (!Out.empty() && X == LastX && Y == LastY) return;
    Out.push_back(D);
    LastX = X, LastY = Y;
  };
  // Whether every point of the quadratic piece with control C from A to B
  // rounds to one pixel. The piece lies in the triangle of the three; their
  // units are widened by one on either side for the rounding of the points
  // on the way, and the pixels' bounds by a hair for the rounding of the
  // mapping.
  auto OnePixel = [&](const TMapPoint& C, const TMapPoint& A, const TMapPoint& B) {
    const Double Ax = (A.X - ToMeta.MinX) * ToMeta.ScaleX, Bx = (B.X - ToMeta.MinX) * ToMeta.ScaleX,
                 Cx = (C.X - ToMeta.MinX) * ToMeta.ScaleX;
    const Double Ay = (A.Y - ToMeta.MinY) * ToMeta.ScaleY, By = (B.Y - ToMeta.MinY) * ToMeta.ScaleY,
                 Cy = (C.Y - ToMeta.MinY) * ToMeta.ScaleY;
    const Double X0 = std::min({Ax, Bx, Cx}), X1 = std::max({Ax, Bx, Cx});
    const Double Y0 = std::min({Ay, By, Cy}), Y1 = std::max({Ay, By, Cy});
    constexpr Double Far = 1e9;  // well inside the units' range: no clamping
    if (!(X0 > -Far && X1 < Far && Y0 > -Far && Y1 < Far)) return false;
    const Double U0 = WholeHalfEven(X0) - 1, U1 = WholeHalfEven(X1) + 1;
    const Double V0 = WholeHalfEven(Y0) - 1, V1 = WholeHalfEven(Y1) + 1;
    const Double Px[4] = {Pixels.X(U0, V0), Pixels.X(U1, V0), Pixels.X(U0, V1), Pixels.X(U1, V1)};
    const Double Py[4] = {Pixels.Y(U0, V0), Pixels.Y(U1, V0), Pixels.Y(U0, V1), Pixels.Y(U1, V1)};
    constexpr Double Hair = 1e-6;
    return WholeHalfAway(std::min({Px[0], Px[1], Px[2], Px[3]}) - Hair) ==
               WholeHalfAway(std::max({Px[0], Px[1], Px[2], Px[3]}) + Hair) &&
           WholeHalfAway(std::min({Py[0], Py[1], Py[2], Py[3]}) - Hair) ==
               WholeHalfAway(std::max({Py[0], Py[1], Py[2], Py[3]}) + Hair);
  };
  SmoothedPoints(In, Size, Closed, P, M, Add,
                 [&](const TMapPoint& C, const TMapPoint& A, const TMapPoint& B) { return !OnePixel(C, A, B); });
  if (Out.size() < 2) Out.clear();
}

}  // namespace

void TraceIsolines(TContourMap& Map, const std::vector<bool>& LevelLines, const TIsolineSink& Sink,
                   unsigned Workers) {
  std::vector<TMapPoint> Points;
  TraceLevels(Map, LevelLines, Workers, nullptr, [&](Integer K, TLevelLines& Lines) {
    size_t At = 0;
    for (const auto& [Size, Closed] : Lines.Lines) {
      Points.assign(Lines.Points.begin() + static_cast<std::ptrdiff_t>(At),
                    Lines.Points.begin() + static_cast<std::ptrdiff_t>(At + Size));
      At += Size;
      Sink(Points, Closed, K);
    }
  });
}

void DrawIsoline(TCanvas* Canvas, const TMapToMeta& ToMeta, const std::vector<TMapPoint>& In, bool Closed) {
  std::vector<TMapPoint> P, M;
  std::vector<TPoint> Out;
  IsolinePoints(ToMeta, In.data(), In.size(), Closed, P, M, Out);
  if (!Out.empty()) Canvas->Polyline(Out);
}

void DrawIsolines(TContourMap& Map, const std::vector<bool>& LevelLines, const std::vector<TColor>& LineColors,
                  TCanvas* Canvas, unsigned Workers) {
  // The bands leave the pen clear: isolines need a solid line.
  if (Canvas->Pen()->Style() == psClear) Canvas->Pen()->SetStyle(psSolid);
  // On a DC with pixels a line is stroked between its points rounded to
  // pixels: of the points that round to the pixel of the point before, all
  // but the first are left out (the stroke between them is empty), and a
  // line left with one point draws nothing. A level's lines are then
  // stroked by one call. A recording keeps every point, one call a line.
  TUnitsToPixels Pixels;
  const bool Raster = PixelMapOfDc(Canvas->Handle(), Pixels);
  // Each level's polylines are made by the worker that traced it; the
  // canvas draws them here, level by level.
  struct TLevelPolylines {
    TLargeVector<TPoint> Points;
    std::vector<Integer> Sizes;
  };
  const size_t L = Map.Levels ? Map.Levels->size() : 0;
  std::vector<TLevelPolylines> Made(L);
  TraceLevels(Map, LevelLines, Workers, [&](Integer K, TLevelLines& Lines) {
    thread_local std::vector<TMapPoint> P, M;
    thread_local std::vector<TPoint> Out;
    TLevelPolylines& To = Made[static_cast<size_t>(K)];
    size_t At = 0;
    for (const auto& [Size, Closed] : Lines.Lines) {
      if (Raster)
        IsolineRasterPoints(Map.ToMeta, Pixels, Lines.Points.data() + At, Size, Closed, P, M, Out);
      else
        IsolinePoints(Map.ToMeta, Lines.Points.data() + At, Size, Closed, P, M, Out);
      At += Size;
      if (Out.empty()) continue;
      To.Points.insert(To.Points.end(), Out.begin(), Out.end());
      To.Sizes.push_back(static_cast<Integer>(Out.size()));
    }
  }, [&](Integer K, TLevelLines&) {
    TLevelPolylines& From = Made[static_cast<size_t>(K)];
    if (From.Sizes.empty()) return;
    if (K < static_cast<Integer>(LineColors.size())) Canvas->Pen()->SetColor(LineColors[K]);
    if (Raster) {
      Canvas->RequiredState();
      // In parts of some thousand lines: the call's own copy stays small.
      constexpr size_t LinesAPart = 4096;
      size_t At = 0;
      for (size_t First = 0; First < From.Sizes.size(); First += LinesAPart) {
        const size_t N = std::min(LinesAPart, From.Sizes.size() - First);
        PolyPolyline(Canvas->Handle(), From.Points.data() + At, From.Sizes.data() + First, static_cast<Integer>(N));
        for (size_t I = First; I < First + N; ++I) At += static_cast<size_t>(From.Sizes[I]);
      }
    } else {
      std::vector<TPoint> Line;
      size_t At = 0;
      for (const Integer Size : From.Sizes) {
        Line.assign(From.Points.begin() + static_cast<std::ptrdiff_t>(At),
                    From.Points.begin() + static_cast<std::ptrdiff_t>(At + static_cast<size_t>(Size)));
        At += static_cast<size_t>(Size);
        Canvas->Polyline(Line);
      }
    }
    From = TLevelPolylines{};
  });
}

// --- bands ---------------------------------------------------------------------------

namespace {

// Collects band pieces and draws runs of one colour as one polygon set. On
// a raster the sets are gathered and painted together on the workers.
class TBandWriter {
public:
  explicit TBandWriter(TCanvas* Canvas) : FCanvas(Canvas), FBatch(Canvas->Handle()) {
    FCanvas->Pen()->SetStyle(psClear);
    FCanvas->Brush()->SetStyle(bsSolid);
    // Pieces of one set may overlap a little where cuts meet: the set is
    // filled as a union, never with holes.
    SetPolyFillMode(FCanvas->Handle(), WINDING);
  }
  // The last run and the gathered sets painted; a failure (out of memory on
  // the workers) reaches the map, which says so. Left out while an error
  // unwinds: a destructor that raised then would end the program.
  void Finish() {
    Flush();
    FBatch.Paint();
  }

  void Add(TColor Color, const TPoint* Piece, size_t Size) {
    if (Size < 3) return;
    if (Color != FColor || FCounts.size() >= 4096) Flush();
    FColor = Color;
    FPoints.insert(FPoints.end(), Piece, Piece + Size);
    FCounts.push_back(static_cast<Integer>(Size));
  }

  void Flush() {
    if (FCounts.empty()) return;
    FCanvas->Brush()->SetColor(FColor);
    FCanvas->RequiredState();
    if (FBatch.Add(FPoints.data(), FCounts.data(), static_cast<Integer>(FCounts.size()))) {
      // Gathered for the workers.
    } else if (FCounts.size() == 1) {
      FCanvas->Polygon(FPoints);
    } else {
      PolyPolygon(FCanvas->Handle(), FPoints.data(), FCounts.data(), static_cast<Integer>(FCounts.size()));
    }
    FPoints.clear();
    FCounts.clear();
  }

private:
  TCanvas* FCanvas;
  TPolygonFillBatch FBatch;
  TColor FColor = clNone;
  std::vector<TPoint> FPoints;
  std::vector<Integer> FCounts;
};

// The largest triangle painted pixel by pixel on a raster: its area in
// pixels, and its box's side.
constexpr Double RasterTriangleArea = 12, RasterTriangleSide = 12;

struct TBoundaryEvent {
  Double Value;     // the corner's value or the level
  Integer Level;    // -1 for a corner
  int Edge;         // the edge a crossing lies on, the corner's number for a corner
  int Partner = -1; // the other end of the level's cut
};

}  // namespace

namespace {

// The band pieces of a run of triangles, in the order they are cut.
struct TPieceList {
  std::vector<TPoint> Points;
  std::vector<std::pair<Integer, Integer>> Pieces;  // band, point count
  void Clear() {
    Points.clear();
    Pieces.clear();
  }
  void Add(Integer Band, const std::vector<TPoint>& Piece) {
    Points.insert(Points.end(), Piece.begin(), Piece.end());
    Pieces.emplace_back(Band, static_cast<Integer>(Piece.size()));
  }
  // The pieces of Cut band by band, each band's in the order cut. Pieces of
  // different triangles meet along the triangles' shared edges, and a
  // triangle's own pieces keep their ascending band order: the block fills
  // the same area with a few polygon sets, one a band, instead of a run a
  // triangle (only where smoothed cuts of neighbours touch could the order
  // between triangles show, in a pixel or so).
  void GroupByBand(const TPieceList& Cut, Integer Bands, std::vector<size_t>& Start) {
    Clear();
    Start.assign(static_cast<size_t>(Bands) + 1, 0);
    for (const auto& [Band, Size] : Cut.Pieces) Start[static_cast<size_t>(Band) + 1] += 1;
    for (Integer B = 0; B < Bands; ++B) Start[B + 1] += Start[B];
    Pieces.resize(Cut.Pieces.size());
    std::vector<size_t> From(Cut.Pieces.size());
    size_t At = 0;
    for (size_t I = 0; I < Cut.Pieces.size(); ++I) {
      const size_t To = Start[static_cast<size_t>(Cut.Pieces[I].first)]++;
      Pieces[To] = Cut.Pieces[I];
      From[To] = At;
      At += static_cast<size_t>(Cut.Pieces[I].second);
    }
    Points.resize(Cut.Points.size());
    At = 0;
    for (size_t I = 0; I < Pieces.size(); ++I) {
      const auto Size = static_cast<size_t>(Pieces[I].second);
      std::copy_n(Cut.Points.begin() + static_cast<std::ptrdiff_t>(From[I]), Size,
                  Points.begin() + static_cast<std::ptrdiff_t>(At));
      At += Size;
    }
  }
};

// What one thread reuses from triangle to triangle.
struct TBandScratch {
  std::vector<TBoundaryEvent> Events;
  std::vector<std::array<TPoint, 12>> Cuts;
  std::vector<std::array<int, 2>> CutEdges;
  std::vector<TPoint> Outline;
  std::vector<Integer> SegmentBand;
  TPieceList Cut;
  std::vector<size_t> Start;
};

}  // namespace

void FillAllBands(const TContourMap& Map, const std::vector<TColor>& FillColors, TCanvas* Canvas, unsigned Workers) {
  if (!Map.Vertices || !Map.Values || !Map.Triangles || !Map.Levels || FillColors.empty()) return;
  const std::vector<Double>& Levels = *Map.Levels;
  const TMapTriangles& T = *Map.Triangles;
  const Integer Count = std::min<Integer>(Map.TriangleCount, static_cast<Integer>(T.size()) - 1);
  const TGeometry G{*Map.Vertices, *Map.Values, T};
  const Integer LastBand = static_cast<Integer>(FillColors.size()) - 1;
  // A band as it is filled: those beyond the colours take the last one.
  auto Clamped = [&](Integer B) { return std::clamp<Integer>(B, 0, LastBand); };
  auto BandOf = [&](Double V) {
    return static_cast<Integer>(std::lower_bound(Levels.begin(), Levels.end(), V) - Levels.begin());
  };

  // On a DC with pixels, a triangle of a pixel or a few is painted pixel by
  // pixel, each taking the band of the value at its centre: its cut along
  // the smoothed curves could move a band's edge within it by a pixel or so,
  // and no more than the noise of the stations that make such triangles
  // does. The pieces of the larger ones meet them as the triangles' own
  // fills would. The workers paint side by side the triangles that keep
  // their turn once their corners are rounded to units; one folded over its
  // neighbour by the rounding shares pixels with it, and is painted here,
  // in order, after its block.
  TCanvas& C = *Canvas;
  C.RequiredState();
  std::vector<COLORREF> ColorRefs;
  for (const TColor F : FillColors) ColorRefs.push_back(ColorToColorRef(F));
  const TBandRaster Raster(C.Handle(), Levels.data(), Levels.size(), ColorRefs.data(), ColorRefs.size());
  const TUnitsToPixels& Pixels = Raster.Map();
  const bool Mirrored = (Map.ToMeta.ScaleX < 0) != (Map.ToMeta.ScaleY < 0);
  // Only where a unit is a small part of a pixel (the map's picture takes
  // sixteen): whole pixels would move the corners too far for the pieces
  // beside to meet them.
  const bool FineUnits = std::fabs(Pixels.M11) + std::fabs(Pixels.M21) <= 0.25 &&
                         std::fabs(Pixels.M12) + std::fabs(Pixels.M22) <= 0.25;
  // The corners of a triangle in units.
  const auto CornersOf = [&](const TMapTriangle& M, TPoint* Corner) {
    for (int K = 0; K < 3; ++K) {
      const dVertex3d& V = (*Map.Vertices)[M.vertices[K]];
      Corner[K] = Map.ToMeta({V.x, V.y});
    }
  };
  // Whether corners in pixels lie within a box of RasterTriangleSide.
  const auto SmallBox = [](const Double* X, const Double* Y) {
    return std::max({X[0], X[1], X[2]}) - std::min({X[0], X[1], X[2]}) <= RasterTriangleSide &&
           std::max({Y[0], Y[1], Y[2]}) - std::min({Y[0], Y[1], Y[2]}) <= RasterTriangleSide;
  };
  // How a triangle is painted, from its corners in units (X and Y take
  // them in pixels). Pixel by pixel when it and its neighbours are small:
  // its cuts run from the neighbours' crossings, and a large neighbour
  // could bend them further from the straight edges of the bands.
  struct TOnPixels {
    bool Small = false;   // pixel by pixel
    bool Folded = true;   // turned over by the rounding (or no raster at all)
  };
  const auto OnPixels = [&](const TMapTriangle& M, const TPoint* Corner, Double* X, Double* Y) {
    TOnPixels How;
    if (!Raster.Ready() || !FineUnits) return How;
    for (int E = 0; E < 3; ++E) {
      X[E] = Pixels.X(Corner[E].X, Corner[E].Y);
      Y[E] = Pixels.Y(Corner[E].X, Corner[E].Y);
    }
    const Int64 Units = (Int64{Corner[1].X} - Corner[0].X) * (Int64{Corner[2].Y} - Corner[0].Y) -
                        (Int64{Corner[2].X} - Corner[0].X) * (Int64{Corner[1].Y} - Corner[0].Y);
    const dVertex3d &A = (*Map.Vertices)[M.vertices[0]], &B = (*Map.Vertices)[M.vertices[1]],
                    &D = (*Map.Vertices)[M.vertices[2]];
    const Double Turn = (B.x - A.x) * (D.y - A.y) - (D.x - A.x) * (B.y - A.y);
    How.Folded = Units == 0 || !(Turn != 0) || ((Units > 0) != (Turn > 0)) != Mirrored;
    const Double Twice = std::fabs((X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]));
    How.Small = Twice <= 2 * RasterTriangleArea && SmallBox(X, Y);
    for (int E = 0; E < 3 && How.Small; ++E) {
      const Integer N = M.neighbours[E];
      if (N <= 0 || N > Count) continue;
      TPoint Beyond[3];
      Double Bx[3], By[3];
      CornersOf(T[N], Beyond);
      for (int K = 0; K < 3; ++K) {
        Bx[K] = Pixels.X(Beyond[K].X, Beyond[K].Y);
        By[K] = Pixels.Y(Beyond[K].X, Beyond[K].Y);
      }
      How.Small = SmallBox(Bx, By);
    }
    return How;
  };
  // Whether the neighbour across an edge is painted pixel by pixel: the
  // cuts of a level then end on the edge itself, where the neighbour's
  // pixels end, not on the curve beyond it.
  const auto NeighbourByPixels = [&](const TMapTriangle& M, int E) {
    const Integer N = M.neighbours[E];
    if (!Raster.Ready() || !FineUnits || N <= 0 || N > Count) return false;
    TPoint Corner[3];
    Double X[3], Y[3];
    CornersOf(T[N], Corner);
    return OnPixels(T[N], Corner, X, Y).Small;
  };

  // The pieces of one triangle, appended to Writer.
  const auto TriangleBands = [&](Integer I, TBandScratch& Scratch, TPieceList& Writer,
                                 std::vector<std::array<Double, 9>>& Later) {
    std::vector<TBoundaryEvent>& Events = Scratch.Events;
    std::vector<std::array<TPoint, 12>>& Cuts = Scratch.Cuts;
    std::vector<std::array<int, 2>>& CutEdges = Scratch.CutEdges;
    std::vector<TPoint>& Outline = Scratch.Outline;
    std::vector<Integer>& SegmentBand = Scratch.SegmentBand;
    const TMapTriangle& M = T[I];
    TPoint Corner[3];
    Double Value[3];
    for (int E = 0; E < 3; ++E) {
      const Integer V = M.vertices[E];
      Corner[E] = Map.ToMeta({(*Map.Vertices)[V].x, (*Map.Vertices)[V].y});
      Value[E] = G.Value(V);
    }
    Double X[3], Y[3];
    const TOnPixels How = OnPixels(M, Corner, X, Y);
    if (How.Small && !How.Folded) {
      Raster.Paint(X, Y, Value);
      return;
    }
    if (How.Small) {
      Later.push_back({X[0], X[1], X[2], Y[0], Y[1], Y[2], Value[0], Value[1], Value[2]});
      return;
    }
    const Double Lo = std::min({Value[0], Value[1], Value[2]}), Hi = std::max({Value[0], Value[1], Value[2]});
    const auto First = static_cast<Integer>(std::upper_bound(Levels.begin(), Levels.end(), Lo) - Levels.begin());
    const auto Last = static_cast<Integer>(std::lower_bound(Levels.begin(), Levels.end(), Hi) - Levels.begin()) - 1;
    if (First > Last) {  // wholly inside one band
      Writer.Add(Clamped(BandOf(Lo)), {Corner[0], Corner[1], Corner[2]});
      return;
    }

    // The cut of each level: the smoothed isoline across the triangle, from
    // its crossing on one edge to that on the other.
    // Beside a neighbour painted pixel by pixel, the triangle is first
    // painted so too: its pieces then cover it over, and a pixel the pieces
    // leave open at their ends on the shared edge (a corner rounded to a
    // unit moves the edge) keeps the band of its value, not the background.
    int Beyond[3] = {-1, -1, -1};
    const auto BeyondByPixels = [&](int E) {
      if (Beyond[E] < 0) Beyond[E] = NeighbourByPixels(M, E) ? 1 : 0;
      return Beyond[E] == 1;
    };
    if (!How.Folded && (BeyondByPixels(0) || BeyondByPixels(1) || BeyondByPixels(2))) Raster.Paint(X, Y, Value);
    const Integer Crossing = Last - First + 1;
    Cuts.resize(static_cast<size_t>(Crossing));
    CutEdges.resize(static_cast<size_t>(Crossing));
    for (Integer K = First; K <= Last; ++K) {
      const Double Level = Levels[K];
      int A, B;
      if (!G.Crossed(I, 0, Level)) {
        A = 1, B = 2;
      } else if (!G.Crossed(I, 1, Level)) {
        A = 0, B = 2;
      } else {
        A = 0, B = 1;
      }
      const TMapPoint P1 = G.EdgeCrossing(I, A, Level), P2 = G.EdgeCrossing(I, B, Level);
      TMapPoint Q0, Q3;
      const bool Found0 = G.NeighbourCrossing(I, A, Level, Q0), Found3 = G.NeighbourCrossing(I, B, Level, Q3);
      const TMapPoint M0 = Found0 ? Mid(Q0, P1) : P1, M1 = Mid(P1, P2), M2 = Found3 ? Mid(P2, Q3) : P2;
      std::array<TPoint, 12>& Cut = Cuts[K - First];
      for (int U = 5; U <= 10; ++U) Cut[U - 5] = Map.ToMeta(BezierPoint(P1, M0, M1, U));
      for (int U = 0; U <= 5; ++U) Cut[U + 6] = Map.ToMeta(BezierPoint(P2, M1, M2, U));
      if (!Found0 || BeyondByPixels(A)) Cut[0] = Map.ToMeta(P1);
      if (!Found3 || BeyondByPixels(B)) Cut[11] = Map.ToMeta(P2);
      CutEdges[K - First] = {A, B};
    }

    // Round the triangle: corners, and on each edge the levels it crosses
    // in the order met.
    Events.clear();
    for (int E = 0; E < 3; ++E) {
      Events.push_back({Value[E], -1, E});
      const Double VA = Value[E], VB = Value[NextEdge(E)];
      if (VA < VB) {
        for (Integer K = First; K <= Last; ++K)
          if (VA < Levels[K] && Levels[K] < VB) Events.push_back({Levels[K], K, E});
      } else {
        for (Integer K = Last; K >= First; --K)
          if (VB < Levels[K] && Levels[K] < VA) Events.push_back({Levels[K], K, E});
      }
    }
    const int NE = static_cast<int>(Events.size());
    for (int A = 0; A < NE; ++A)
      for (int B = A + 1; B < NE; ++B)
        if (Events[A].Level >= 0 && Events[A].Level == Events[B].Level) Events[A].Partner = B, Events[B].Partner = A;
    SegmentBand.resize(static_cast<size_t>(NE));
    for (int A = 0; A < NE; ++A) SegmentBand[A] = BandOf((Events[A].Value + Events[(A + 1) % NE].Value) / 2);

    // A level through the middle corner exactly meets one edge only; such a
    // triangle (the contouring values make it all but impossible) takes the
    // band of its mean value.
    bool Paired = true;
    for (const TBoundaryEvent& Ev : Events) Paired = Paired && (Ev.Level < 0 || Ev.Partner >= 0);
    if (!Paired) {
      Writer.Add(Clamped(BandOf((Value[0] + Value[1] + Value[2]) / 3)), {Corner[0], Corner[1], Corner[2]});
      return;
    }

    // Each band's piece: walk the boundary (counter-clockwise) inside the
    // band; at a level's crossing follow its cut to the other end and walk on.
    auto AddPoint = [&](const TPoint& P) {
      if (Outline.empty() || !(Outline.back() == P)) Outline.push_back(P);
    };
    for (Integer Band = BandOf(Lo); Band <= Last + 1; ++Band) {
      int S = -1;
      for (int A = 0; A < NE && S < 0; ++A)
        if (SegmentBand[A] == Band) S = A;
      if (S < 0) continue;
      Outline.clear();
      int At = S;
      for (int Guard = 0; Guard < 2 * NE + 2; ++Guard) {
        const TBoundaryEvent& Ev = Events[At];
        if (Ev.Level < 0) {
          AddPoint(Corner[Ev.Edge]);
        } else {
          const std::array<TPoint, 12>& Cut = Cuts[Ev.Level - First];
          AddPoint(Ev.Edge == CutEdges[Ev.Level - First][0] ? Cut[0] : Cut[11]);
        }
        const int Next = (At + 1) % NE;
        if (Events[Next].Level >= 0) {
          const Integer K = Events[Next].Level - First;
          const bool Forward = Events[Next].Edge == CutEdges[K][0];
          for (int U = 0; U < 12; ++U) AddPoint(Cuts[K][Forward ? U : 11 - U]);
          At = Events[Next].Partner;
          if (At == S) break;
          continue;
        }
        At = Next;
        if (At == S) break;
      }
      if (Outline.size() > 1 && Outline.front() == Outline.back()) Outline.pop_back();
      Writer.Add(Clamped(Band), Outline);
    }
  };

  // Blocks of triangles are cut on the workers, each into a list of its own
  // grouped by band, and written in block order: the metafile is the same
  // whatever their number. A few dozen blocks at a time bound the pieces held.
  constexpr Integer BlockTriangles = 2048, BlocksAtOnce = 64;
  const Integer Blocks = (Count + BlockTriangles - 1) / BlockTriangles;
  if (Workers == 0) Workers = Blocks < 4 ? 1 : MachineWorkers();
  Workers = std::clamp<unsigned>(Workers, 1, static_cast<unsigned>(std::max<Integer>(Blocks, 1)));
  std::vector<TBandScratch> Scratch(Workers);
  std::vector<TPieceList> Lists(static_cast<size_t>(std::min(Blocks, BlocksAtOnce)));
  std::vector<std::vector<std::array<Double, 9>>> Later(Lists.size());
  TBandWriter Writer(Canvas);
  for (Integer First = 0; First < Blocks; First += BlocksAtOnce) {
    const Integer N = std::min(BlocksAtOnce, Blocks - First);
    RunBlocks(N, Workers, [&](Integer B, unsigned W) {
      TBandScratch& S = Scratch[W];
      S.Cut.Clear();
      std::vector<std::array<Double, 9>>& Folded = Later[static_cast<size_t>(B)];
      Folded.clear();
      const Integer From = 1 + (First + B) * BlockTriangles, To = std::min(Count, From + BlockTriangles - 1);
      for (Integer I = From; I <= To; ++I) TriangleBands(I, S, S.Cut, Folded);
      Lists[static_cast<size_t>(B)].GroupByBand(S.Cut, LastBand + 1, S.Start);
    });
    for (Integer B = 0; B < N; ++B) {
      for (const std::array<Double, 9>& F : Later[static_cast<size_t>(B)]) Raster.Paint(&F[0], &F[3], &F[6]);
      const TPieceList& List = Lists[static_cast<size_t>(B)];
      size_t At = 0;
      for (const auto& [Band, Size] : List.Pieces) {
        Writer.Add(FillColors[static_cast<size_t>(Band)], List.Points.data() + At, static_cast<size_t>(Size));
        At += static_cast<size_t>(Size);
      }
    }
  }
  Writer.Finish();
}

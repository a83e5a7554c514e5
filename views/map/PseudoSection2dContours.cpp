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
#include "survey/DataConfig.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

// --- limits and levels ---------------------------------------------------------------

void SelectionSortDoubles(std::vector<Double>& Values) { std::sort(Values.begin(), Values.end()); }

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
  if (Lo == Hi) {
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
  // Limits closer than the values' own precision (1e-5 of their size) are
  // one value: a uniform half-space is one colour, not the whole palette.
  if (ColorMin != ColorMax && std::fabs(ColorMax - ColorMin) <= 1e-5 * std::max(std::fabs(ColorMin), std::fabs(ColorMax)))
    ColorMin = ColorMax = (ColorMin + ColorMax) / 2;
  if (ColorMin == ColorMax) {
    ColorMin = ColorMin / 100;
    ColorMax = ColorMax * 100;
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

Double RoundTo(Double Value, Double Step) { return Step * std::nearbyint(Value / Step); }
}  // namespace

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
    if (Log) {
      Hi = std::log(std::exp(Hi) * 10);
      Lo = std::log(std::exp(Lo) / 10);
    } else {
      Hi = 2 * Hi;
      Lo = Lo / 2;
    }
    if (Lo == Hi) Hi = 1;
  }
  if (Lo > Hi) std::swap(Lo, Hi);
  std::vector<Double> Levels(Count);
  for (Integer I = 0; I < Count; ++I) {
    Levels[I] = Lo + (Hi - Lo) * (I + 1) / (Count + 1);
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
  std::vector<Double> Values(static_cast<size_t>(N) + 1, 0);
  for (Integer I = 1; I <= N; ++I) {
    Double V = Vertices[I].value;
    const auto It = std::lower_bound(Levels.begin(), Levels.end(), V);
    const bool Near = (It != Levels.end() && std::fabs(V - *It) < 0.0000000001) ||
                      (It != Levels.begin() && std::fabs(V - *(It - 1)) < 0.0000000001);
    if (Near) V = V + (V / 100000 + 0.00000000000000000001);
    Values[I] = V;
  }
  return Values;
}

void LevelRangeOfTriangle(const std::vector<Double>& Levels, Double Low, Double High, Integer& First,
                          Integer& Last) {
  First = static_cast<Integer>(std::lower_bound(Levels.begin(), Levels.end(), Low) - Levels.begin());
  Last = static_cast<Integer>(std::upper_bound(Levels.begin(), Levels.end(), High) - Levels.begin()) - 1;
  if (Last < 0) Last = 0;
}

// --- geometry ------------------------------------------------------------------------

TPoint TMapToMeta::operator()(const TMapPoint& P) const {
  auto Unit = [](Double V) {
    if (std::isnan(V)) return 0;
    V = std::nearbyint(V);
    if (V >= static_cast<Double>(INT_MAX)) return INT_MAX;
    if (V <= static_cast<Double>(INT_MIN + 1)) return INT_MIN + 1;
    return static_cast<Integer>(V);
  };
  return TPoint{Unit((P.X - MinX) * ScaleX), Unit((P.Y - MinY) * ScaleY)};
}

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
  std::vector<TMapPoint> Points;
  std::vector<std::pair<size_t, bool>> Lines;
};

// A level's lines come in the order of one walk over its triangles, by
// number: first the open lines, each from the earlier of its two ends on
// the hull, then the closed ones, each from the earliest edge it crosses
// and on into that edge's triangle; an edge is earlier by its triangle's
// number, then by its own. One walk per level would leave the largest
// level to one thread: a level's triangles are cut into parts of
// neighbouring numbers instead, each part traced on its own into the
// stretches of line within it, and the stretches joined again into the
// same lines, in the same order, with the same crossings.

// An edge of a triangle, numbered in the walk's order.
using TSlot = Int64;
inline TSlot SlotOf(Integer Tri, int E) { return 3 * static_cast<TSlot>(Tri) + E; }

// A stretch of a line within one part: the edges it crosses, from the one
// it starts on (Head) to the one it ends on (Tail), each triangle between
// adding the edge it is left by.
struct TStretch {
  TSlot Head = 0, Tail = 0;
  TSlot Least = 0;           // its earliest edge
  size_t First = 0, Size = 0;
  size_t LeastAt = 0;        // Least's place, counted from First
  bool LeastOnward = true;   // Least's triangle lies after that place
  bool Cycle = false;        // a closed line wholly within the part
};

// The stretches of one part. Plain is false when the part's triangles are
// not a plain mesh for the level (a corner on the level, a neighbour that
// does not point back): the level is then walked in one piece.
struct TPartLines {
  std::vector<uint32_t> Edges;  // the stretches' edges (slots), one after another
  std::vector<TStretch> Stretches;
  bool Plain = true;
};

// The lines of one level: walked in one piece, or joined from stretches.
struct TLevelTrace {
  struct TPiece {
    const TPartLines* Part;
    const TStretch* Stretch;
    bool Backwards;
  };
  struct TLine {
    size_t FirstPiece = 0, Pieces = 0, Size = 0;
    bool Closed = false;
    TSlot Key = 0;            // where the walk starts it
    size_t LeastPiece = 0;    // closed: the piece holding Key
  };
  bool Joined = false;
  const TGeometry* G = nullptr;  // the crossings of the joined lines' edges
  Double Level = 0;
  TLevelLines Walked;
  std::vector<size_t> WalkedAt;
  std::vector<TPiece> Pieces;
  std::vector<TLine> Lines;

  size_t LineCount() const { return Joined ? Lines.size() : Walked.Lines.size(); }
  size_t LineSize(size_t I) const { return Joined ? Lines[I].Size : Walked.Lines[I].first; }
  // Line I's crossings as the walk gives them.
  void Line(size_t I, std::vector<TMapPoint>& Out, bool& Closed, std::vector<TMapPoint>& Ring) const {
    Out.clear();
    if (!Joined) {
      const auto& [Size, IsClosed] = Walked.Lines[I];
      Closed = IsClosed;
      const TMapPoint* From = Walked.Points.data() + WalkedAt[I];
      Out.assign(From, From + Size);
      return;
    }
    const TLine& L = Lines[I];
    Closed = L.Closed;
    std::vector<TMapPoint>& Chain = L.Closed ? Ring : Out;
    Chain.clear();
    size_t Start = 0;
    bool Onward = true;
    for (size_t P = 0; P < L.Pieces; ++P) {
      const TPiece& Piece = Pieces[L.FirstPiece + P];
      const TStretch& S = *Piece.Stretch;
      const uint32_t* Edges = Piece.Part->Edges.data() + S.First;
      // Each piece after the first begins on the crossing the one before ends on.
      const size_t Offset = Chain.empty() ? 0 : Chain.size() - 1;
      if (L.Closed && P == L.LeastPiece) {
        Start = Offset + (Piece.Backwards ? S.Size - 1 - S.LeastAt : S.LeastAt);
        Onward = S.LeastOnward != Piece.Backwards;
      }
      for (size_t K = Chain.empty() ? 0 : 1; K < S.Size; ++K) {
        const uint32_t Slot = Edges[Piece.Backwards ? S.Size - 1 - K : K];
        Chain.push_back(G->EdgeCrossing(static_cast<Integer>(Slot / 3), static_cast<int>(Slot % 3), Level));
      }
    }
    if (!L.Closed) return;
    // Round the ring from the earliest edge, towards its triangle, back
    // to it, and that crossing once more.
    const size_t M = Ring.size() - 1;
    if (M == 0) return;
    Start %= M;
    for (size_t K = 0; K <= M; ++K) Out.push_back(Ring[Onward ? (Start + K) % M : (Start + M - K) % M]);
    Out.push_back(Ring[Start]);
  }
};

// What one thread reuses from part to part.
struct TTraceScratch {
  std::vector<uint8_t> Seen;  // the part a triangle was last taken by
  uint8_t Stamp = 0;
  struct TStep {
    Integer Tri;
    int In, Out;
  };
  std::vector<TStep> Back, On;
  std::vector<unsigned char> Marks;  // the one-piece walk's, three a triangle
};

// The one walk of a level, over its triangles in order (Begin, End), with
// visited marks three a triangle.
void WalkLevel(const TGeometry& G, Integer Count, Double Level, const Integer* Begin, const Integer* End,
               std::vector<unsigned char>& Visited, TLevelLines& Out) {
  const TMapTriangles& T = G.T;
  if (Visited.empty()) Visited.assign(3 * (static_cast<size_t>(Count) + 1), 0);
  const auto Mark = [&Visited](Integer Tri, int E) -> unsigned char& { return Visited[3 * static_cast<size_t>(Tri) + E]; };
  for (const Integer* I = Begin; I != End; ++I) Mark(*I, 0) = Mark(*I, 1) = Mark(*I, 2) = 0;

  // One step of a trace: from the edge it came in by to the edge it
  // leaves by, and on into the neighbour.
  auto Step = [&](Integer& Tri, int& Entry, TMapPoint& Current) {
    const TMapTriangle& M = T[Tri];
    Mark(Tri, Entry) = 1;
    int A = NextEdge(Entry), B = NextEdge(A);
    if (B < A) std::swap(A, B);
    int Leave = -1;
    if (!Mark(Tri, A) && G.Crossed(Tri, A, Level))
      Leave = A;
    else {
      Mark(Tri, A) = 1;
      if (!Mark(Tri, B) && G.Crossed(Tri, B, Level)) Leave = B;
    }
    if (Leave < 0) return false;
    Current = G.EdgeCrossing(Tri, Leave, Level);
    Mark(Tri, Leave) = 1;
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
    Mark(Tri, E) = 1;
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
        if ((M.neighbours[E] == 0) != !Closed || Mark(*I, E) || !G.Crossed(*I, E, Level)) continue;
        Trace(*I, E, Closed);
      }
  }
}

// The stretches of the part Begin..End of a level's triangles: those the
// level crosses whose strip (Strip, none: all one) is Own, by number.
void TracePart(const TGeometry& G, Integer Count, Double Level, const Integer* Begin, const Integer* End,
               const uint16_t* Strip, uint16_t Own, TTraceScratch& S, TPartLines& Out) {
  const TMapTriangles& T = G.T;
  // Edges are kept in 32 bits: a mesh beyond that is walked in one piece.
  if (Int64{Count} * 3 + 3 > Int64{UINT32_MAX}) {
    Out.Plain = false;
    return;
  }
  if (S.Seen.empty()) S.Seen.assign(static_cast<size_t>(Count) + 1, 0);
  if (++S.Stamp == 0) {
    std::fill(S.Seen.begin(), S.Seen.end(), 0);
    S.Stamp = 1;
  }
  const uint8_t Stamp = S.Stamp;
  // Never more crossings than two a triangle.
  Out.Edges.reserve(static_cast<size_t>(End - Begin) * 5 / 4 + 16);
  // The two edges the level crosses, or false.
  const auto Crossings = [&](Integer Tri, int& E1, int& E2) {
    const bool C0 = G.Crossed(Tri, 0, Level), C1 = G.Crossed(Tri, 1, Level), C2 = G.Crossed(Tri, 2, Level);
    if (C0 + C1 + C2 != 2) return false;
    E1 = C0 ? 0 : 1;
    E2 = C2 ? 2 : 1;
    return true;
  };
  // Across edge E of Tri: 0 the hull, 1 out of the part, 2 on to (N, S)
  // within it, -1 not a plain mesh.
  const auto Across = [&](Integer Tri, int E, Integer& N, int& Edge) {
    const TMapTriangle& M = T[Tri];
    N = M.neighbours[E];
    if (N == 0) return 0;
    if (N < 0 || N > Count || M.neighbouredges[E] > 2) return -1;
    Edge = M.neighbouredges[E];
    const TMapTriangle& B = T[N];
    if (B.neighbours[Edge] != Tri || B.neighbouredges[Edge] != E) return -1;
    const Integer A0 = M.vertices[E], A1 = M.vertices[NextEdge(E)];
    const Integer B0 = B.vertices[Edge], B1 = B.vertices[NextEdge(Edge)];
    if (!((A0 == B1 && A1 == B0) || (A0 == B0 && A1 == B1))) return -1;
    return Strip && Strip[N] != Own ? 1 : 2;
  };
  // Walks from Tri out by edge E as far as the part goes; the steps into
  // Steps (each triangle entered, in by, out by). 0 ends on the hull or the
  // part's end, 1 back at First (a closed line), -1 not plain.
  const auto Walk = [&](Integer First, Integer Tri, int E, std::vector<TTraceScratch::TStep>& Steps) {
    Steps.clear();
    for (;;) {
      Integer N;
      int In = 0;
      const int Where = Across(Tri, E, N, In);
      if (Where < 0) return -1;
      if (Where < 2) return 0;
      if (N == First) return 1;
      int E1, E2;
      if (S.Seen[static_cast<size_t>(N)] == Stamp || !Crossings(N, E1, E2)) return -1;
      S.Seen[static_cast<size_t>(N)] = Stamp;
      const int Out = In == E1 ? E2 : E1;
      if (In != E1 && In != E2) return -1;
      Steps.push_back({N, In, Out});
      Tri = N, E = Out;
    }
  };
  for (const Integer* I = Begin; I != End; ++I) {
    const Integer First = *I;
    if (S.Seen[static_cast<size_t>(First)] == Stamp) continue;
    int E1, E2;
    if (!Crossings(First, E1, E2)) {
      Out.Plain = false;
      return;
    }
    S.Seen[static_cast<size_t>(First)] = Stamp;
    const int Ahead = Walk(First, First, E2, S.On);
    if (Ahead < 0) {
      Out.Plain = false;
      return;
    }
    TStretch R;
    R.Cycle = Ahead == 1;
    if (R.Cycle) {
      // Closed within the part: it must come back in by E1.
      Integer N;
      int In = 0;
      const TTraceScratch::TStep& Last = S.On.empty() ? TTraceScratch::TStep{First, E1, E2} : S.On.back();
      if (Across(Last.Tri, Last.Out, N, In) != 2 || In != E1) {
        Out.Plain = false;
        return;
      }
      S.Back.clear();
    } else if (Walk(First, First, E1, S.Back) != 0) {
      Out.Plain = false;
      return;
    }
    // The steps in order: those behind turned round, this one, those ahead.
    R.First = Out.Edges.size();
    R.Least = std::numeric_limits<TSlot>::max();
    size_t At = 0;
    const auto Add = [&](Integer Tri, int In, int Leave) {
      if (At == 0) {
        Out.Edges.push_back(static_cast<uint32_t>(SlotOf(Tri, In)));
        R.Head = SlotOf(Tri, In);
      }
      Out.Edges.push_back(static_cast<uint32_t>(SlotOf(Tri, Leave)));
      R.Tail = SlotOf(Tri, Leave);
      if (SlotOf(Tri, In) < R.Least) R.Least = SlotOf(Tri, In), R.LeastAt = At, R.LeastOnward = true;
      if (SlotOf(Tri, Leave) < R.Least) R.Least = SlotOf(Tri, Leave), R.LeastAt = At + 1, R.LeastOnward = false;
      ++At;
    };
    for (size_t K = S.Back.size(); K-- > 0;) Add(S.Back[K].Tri, S.Back[K].Out, S.Back[K].In);
    Add(First, E1, E2);
    for (const TTraceScratch::TStep& Step : S.On) Add(Step.Tri, Step.In, Step.Out);
    R.Size = Out.Edges.size() - R.First;
    Out.Stretches.push_back(R);
  }
}

// Joins the stretches of a level's parts into its lines, in the walk's
// order; false when they do not join up as a plain mesh's do.
bool JoinParts(const TMapTriangles& T, const TPartLines* Begin, const TPartLines* End, TLevelTrace& Out) {
  using TPiece = TLevelTrace::TPiece;
  using TLine = TLevelTrace::TLine;
  std::vector<TPiece> All;
  for (const TPartLines* Part = Begin; Part != End; ++Part) {
    const TPartLines& P = *Part;
    if (!P.Plain) return false;
    for (const TStretch& S : P.Stretches) All.push_back({&P, &S, false});
  }
  const auto OnHull = [&](TSlot Slot) { return T[static_cast<size_t>(Slot / 3)].neighbours[Slot % 3] == 0; };
  const auto Twin = [&](TSlot Slot) {
    const TMapTriangle& M = T[static_cast<size_t>(Slot / 3)];
    return SlotOf(M.neighbours[Slot % 3], M.neighbouredges[Slot % 3]);
  };
  // The ends that run on into another part, by edge: end 2 i is stretch
  // i's head, 2 i + 1 its tail.
  std::vector<std::pair<TSlot, size_t>> Ends;
  for (size_t I = 0; I < All.size(); ++I) {
    const TStretch& S = *All[I].Stretch;
    if (S.Cycle) continue;
    if (!OnHull(S.Head)) Ends.push_back({S.Head, 2 * I});
    if (!OnHull(S.Tail)) Ends.push_back({S.Tail, 2 * I + 1});
  }
  std::sort(Ends.begin(), Ends.end());
  const auto EndAt = [&](TSlot Slot) -> Int64 {
    const auto It = std::lower_bound(Ends.begin(), Ends.end(), std::pair<TSlot, size_t>{Slot, 0});
    return It != Ends.end() && It->first == Slot ? static_cast<Int64>(It->second) : -1;
  };
  const auto EndSlot = [&](size_t End) { return End % 2 ? All[End / 2].Stretch->Tail : All[End / 2].Stretch->Head; };
  std::vector<bool> Used(All.size(), false);
  std::vector<TLine> Open, Closed;
  std::vector<TPiece> Pieces;
  // The line that enters at end Start: its pieces to Pieces; the end it
  // leaves by last, -1 when the ends do not join.
  const auto Follow = [&](size_t Start, TLine& L, bool Ring) -> Int64 {
    L.FirstPiece = Pieces.size();
    size_t End = Start;
    TSlot Least = std::numeric_limits<TSlot>::max();
    for (;;) {
      const size_t I = End / 2;
      if (Used[I]) return Ring && End == Start && L.Pieces > 0 ? static_cast<Int64>(End) : -1;
      Used[I] = true;
      const TStretch& S = *All[I].Stretch;
      Pieces.push_back({All[I].Part, &S, End % 2 == 1});
      L.Size += S.Size - (L.Pieces > 0 ? 1 : 0);
      if (S.Least < Least) Least = S.Least, L.LeastPiece = L.Pieces;
      ++L.Pieces;
      const size_t Leave = End ^ 1;
      const TSlot Slot = EndSlot(Leave);
      if (OnHull(Slot)) {
        L.Key = Least;
        return Ring ? -1 : static_cast<Int64>(Leave);
      }
      const Int64 Next = EndAt(Twin(Slot));
      if (Next < 0) return -1;
      End = static_cast<size_t>(Next);
      if (Ring && End == Start) {
        L.Key = Least;
        return static_cast<Int64>(End);
      }
    }
  };
  for (size_t I = 0; I < All.size(); ++I) {
    const TStretch& S = *All[I].Stretch;
    if (Used[I] || S.Cycle) continue;
    for (const size_t Start : {2 * I, 2 * I + 1}) {
      if (Used[I] || !OnHull(EndSlot(Start))) continue;
      TLine L;
      const Int64 Last = Follow(Start, L, false);
      if (Last < 0) return false;
      // From the earlier of its two ends.
      const TSlot A = EndSlot(Start), B = EndSlot(static_cast<size_t>(Last));
      L.Key = std::min(A, B);
      if (B < A) {
        std::reverse(Pieces.begin() + static_cast<std::ptrdiff_t>(L.FirstPiece), Pieces.end());
        for (size_t P = L.FirstPiece; P < Pieces.size(); ++P) Pieces[P].Backwards = !Pieces[P].Backwards;
      }
      Open.push_back(L);
    }
  }
  for (size_t I = 0; I < All.size(); ++I) {
    if (Used[I]) continue;
    TLine L;
    L.Closed = true;
    if (All[I].Stretch->Cycle) {
      Used[I] = true;
      L.FirstPiece = Pieces.size();
      Pieces.push_back(All[I]);
      L.Pieces = 1;
      L.Size = All[I].Stretch->Size;
      L.Key = All[I].Stretch->Least;
    } else if (Follow(2 * I, L, true) < 0) {
      return false;
    }
    L.Size += 1;  // the first crossing once more
    Closed.push_back(L);
  }
  const auto ByKey = [](const TLine& A, const TLine& B) { return A.Key < B.Key; };
  std::sort(Open.begin(), Open.end(), ByKey);
  std::sort(Closed.begin(), Closed.end(), ByKey);
  Out.Joined = true;
  Out.Pieces = std::move(Pieces);
  Out.Lines = std::move(Open);
  Out.Lines.insert(Out.Lines.end(), Closed.begin(), Closed.end());
  return true;
}

// What TraceLevels hands on. Begin(Blocks) once the levels are traced and
// their lines cut into blocks; Work(Level, Trace, First, End, Block,
// Worker) on the workers for the lines First..End - 1 of a level; Hand(Level,
// Trace, FirstBlock, EndBlock) on the calling thread, level by level in
// order, once the level's blocks FirstBlock..EndBlock - 1 are done.
struct TTraceHands {
  std::function<void(Integer Blocks)> Begin;
  std::function<void(Integer Level, const TLevelTrace& Trace, size_t First, size_t End, Integer Block, unsigned Worker)>
      Work;
  std::function<void(Integer Level, const TLevelTrace& Trace, Integer FirstBlock, Integer EndBlock)> Hand;
};

// Traces every level whose line flag is on, on the workers.
void TraceLevels(TContourMap& Map, const std::vector<bool>& LevelLines, unsigned Workers, const TTraceHands& Hands) {
  if (!Map.Vertices || !Map.Values || !Map.Triangles || !Map.Levels) return;
  const std::vector<Double>& Levels = *Map.Levels;
  const TMapTriangles& T = *Map.Triangles;
  const Integer Count = std::min<Integer>(Map.TriangleCount, static_cast<Integer>(T.size()) - 1);
  const Integer L = static_cast<Integer>(Levels.size());
  if (Count < 1 || L < 1) return;
  const TGeometry G{*Map.Vertices, *Map.Values, T};
  const auto LevelsOf = [&](Integer I, Integer& First, Integer& Last) {
    const Double A = G.Value(G.Corner(I, 0)), B = G.Value(G.Corner(I, 1)), C = G.Value(G.Corner(I, 2));
    const Double Lo = std::min({A, B, C}), Hi = std::max({A, B, C});
    First = static_cast<Integer>(std::upper_bound(Levels.begin(), Levels.end(), Lo) - Levels.begin());
    Last = static_cast<Integer>(std::lower_bound(Levels.begin(), Levels.end(), Hi) - Levels.begin()) - 1;
  };
  const auto On = [&](Integer K) { return LevelLines.size() != Levels.size() || LevelLines[static_cast<size_t>(K)]; };

  // The levels' triangles are traced in parts side by side: each level's
  // in strips across the map of about equal triangle counts (by the first
  // corner's x), so that a line leaves its part seldom. One worker walks
  // each level in one piece.
  if (Workers == 0) Workers = Count < 10000 ? 1 : MachineWorkers();
  Workers = std::max(Workers, 1u);
  // (Fewer strips for many levels: the counts a block keeps stay small.)
  const Integer Strips = Workers == 1 ? 1 : std::clamp<Integer>(std::min<Integer>(4 * static_cast<Integer>(Workers), 16384 / L), 1, 64);
  const ar3d& V = *Map.Vertices;
  const auto XOf = [&](Integer I) { return V[static_cast<size_t>(T[static_cast<size_t>(I)].vertices[0])].x; };
  std::vector<Double> Edges;  // the strips' bounds
  if (Strips > 1) {
    std::vector<Double> Sample;
    const Integer Every = std::max<Integer>(1, Count / 65536);
    for (Integer I = 1; I <= Count; I += Every)
      if (std::isfinite(XOf(I))) Sample.push_back(XOf(I));
    std::sort(Sample.begin(), Sample.end());
    if (!Sample.empty())
      for (Integer P = 1; P < Strips; ++P) Edges.push_back(Sample[Sample.size() * static_cast<size_t>(P) / static_cast<size_t>(Strips)]);
  }
  std::vector<uint16_t> StripOf(Strips > 1 ? static_cast<size_t>(Count) + 1 : 0, 0);
  // Each triangle's first and last level, kept from the count for the placing.
  std::vector<std::pair<Integer, Integer>> Crossed(static_cast<size_t>(Count) + 1);

  // Triangles by the levels that cross them and their strip, in number
  // order within each: counted and placed by blocks of triangles side by side.
  const Integer Buckets = L * Strips;
  constexpr Integer BucketBlock = 65536;
  const Integer Blocks = (Count + BucketBlock - 1) / BucketBlock;
  std::vector<Integer> Counted(static_cast<size_t>(Blocks) * static_cast<size_t>(Buckets), 0);
  RunBlocks(Blocks, Workers, [&](Integer B, unsigned) {
    Integer* C = Counted.data() + static_cast<size_t>(B) * static_cast<size_t>(Buckets);
    const Integer From = 1 + B * BucketBlock, To = std::min(Count, From + BucketBlock - 1);
    for (Integer I = From; I <= To; ++I) {
      Integer First, Last;
      LevelsOf(I, First, Last);
      if (First > Last) First = 1, Last = 0;
      Crossed[static_cast<size_t>(I)] = {First, Last};
      Integer S = 0;
      if (Strips > 1) {
        S = static_cast<Integer>(std::upper_bound(Edges.begin(), Edges.end(), XOf(I)) - Edges.begin());
        StripOf[static_cast<size_t>(I)] = static_cast<uint16_t>(S);
      }
      for (Integer K = First; K <= Last; ++K) ++C[K * Strips + S];
    }
  });
  std::vector<Integer> Start(static_cast<size_t>(Buckets) + 1, 0);
  {
    Integer At = 0;
    for (Integer K = 0; K < Buckets; ++K) {
      Start[static_cast<size_t>(K)] = At;
      for (Integer B = 0; B < Blocks; ++B) {
        Integer& C = Counted[static_cast<size_t>(B) * static_cast<size_t>(Buckets) + static_cast<size_t>(K)];
        const Integer N = C;
        C = At;
        At += N;
      }
    }
    Start[static_cast<size_t>(Buckets)] = At;
  }
  std::vector<Integer> Bucket(static_cast<size_t>(Start[static_cast<size_t>(Buckets)]));
  RunBlocks(Blocks, Workers, [&](Integer B, unsigned) {
    Integer* Fill = Counted.data() + static_cast<size_t>(B) * static_cast<size_t>(Buckets);
    const Integer From = 1 + B * BucketBlock, To = std::min(Count, From + BucketBlock - 1);
    for (Integer I = From; I <= To; ++I) {
      const Integer First = Crossed[static_cast<size_t>(I)].first, Last = Crossed[static_cast<size_t>(I)].second;
      const Integer S = Strips > 1 ? StripOf[static_cast<size_t>(I)] : 0;
      for (Integer K = First; K <= Last; ++K) Bucket[static_cast<size_t>(Fill[K * Strips + S]++)] = I;
    }
  });
  Counted = {};
  Crossed = {};

  struct TPartOf {
    Integer Level, Strip, Begin, End;
  };
  std::vector<TPartOf> Parts;
  std::vector<size_t> FirstPart(static_cast<size_t>(L) + 1, 0);
  for (Integer K = 0; K < L; ++K) {
    FirstPart[static_cast<size_t>(K)] = Parts.size();
    if (!On(K)) continue;
    for (Integer S = 0; S < Strips; ++S) {
      const Integer B = Start[static_cast<size_t>(K * Strips + S)], E = Start[static_cast<size_t>(K * Strips + S + 1)];
      if (B < E) Parts.push_back({K, S, B, E});
    }
  }
  FirstPart[static_cast<size_t>(L)] = Parts.size();
  std::vector<TPartLines> Traced(Parts.size());
  std::vector<TTraceScratch> Scratch(Workers);
  RunBlocks(static_cast<Integer>(Parts.size()), Workers, [&](Integer P, unsigned W) {
    const TPartOf& Part = Parts[static_cast<size_t>(P)];
    TracePart(G, Count, Levels[static_cast<size_t>(Part.Level)], Bucket.data() + Part.Begin, Bucket.data() + Part.End,
              Strips > 1 ? StripOf.data() : nullptr, static_cast<uint16_t>(Part.Strip), Scratch[W],
              Traced[static_cast<size_t>(P)]);
  });
  for (TTraceScratch& S : Scratch) S.Seen = {};

  // The parts joined into each level's lines (a level that is no plain
  // mesh walked in one piece). The joined lines read their crossings from
  // the parts, which stay until the level is handed on.
  std::vector<TLevelTrace> Lines(static_cast<size_t>(L));
  RunBlocks(L, Workers, [&](Integer K, unsigned W) {
    const size_t From = FirstPart[static_cast<size_t>(K)], To = FirstPart[static_cast<size_t>(K) + 1];
    if (From == To) return;
    TLevelTrace& Out = Lines[static_cast<size_t>(K)];
    if (JoinParts(T, Traced.data() + From, Traced.data() + To, Out)) {
      Out.G = &G;
      Out.Level = Levels[static_cast<size_t>(K)];
      return;
    }
    Out = TLevelTrace{};
    for (size_t P = From; P < To; ++P) Traced[P] = TPartLines{};
    // The level's triangles in number order, all strips together.
    std::vector<Integer> Own(Bucket.begin() + Start[static_cast<size_t>(K * Strips)],
                             Bucket.begin() + Start[static_cast<size_t>((K + 1) * Strips)]);
    std::sort(Own.begin(), Own.end());
    WalkLevel(G, Count, Levels[static_cast<size_t>(K)], Own.data(), Own.data() + Own.size(), Scratch[W].Marks,
              Out.Walked);
    size_t At = 0;
    for (const auto& [Size, Closed] : Out.Walked.Lines) Out.WalkedAt.push_back(At), At += Size;
  });
  Scratch = {};
  Bucket = {};

  // The lines in blocks of some ten thousand crossings, handed to Work side
  // by side and on to Hand level by level.
  struct TBlockOf {
    Integer Level;
    size_t First, End;
  };
  std::vector<TBlockOf> LineBlocks;
  std::vector<Integer> FirstBlock(static_cast<size_t>(L) + 1, 0);
  constexpr size_t BlockCrossings = 16384;
  for (Integer K = 0; K < L; ++K) {
    FirstBlock[static_cast<size_t>(K)] = static_cast<Integer>(LineBlocks.size());
    const TLevelTrace& Trace = Lines[static_cast<size_t>(K)];
    const size_t N = Trace.LineCount();
    size_t First = 0, Size = 0;
    for (size_t I = 0; I < N; ++I) {
      Size += Trace.LineSize(I);
      if (Size >= BlockCrossings) {
        LineBlocks.push_back({K, First, I + 1});
        First = I + 1;
        Size = 0;
      }
    }
    if (First < N) LineBlocks.push_back({K, First, N});
  }
  FirstBlock[static_cast<size_t>(L)] = static_cast<Integer>(LineBlocks.size());
  if (Hands.Begin) Hands.Begin(static_cast<Integer>(LineBlocks.size()));
  Integer Handed = 0;
  const auto HandUpTo = [&](Integer Level) {
    for (; Handed < Level; ++Handed) {
      const auto K = static_cast<size_t>(Handed);
      if (Hands.Hand) Hands.Hand(Handed, Lines[K], FirstBlock[K], FirstBlock[K + 1]);
      Lines[K] = TLevelTrace{};
      for (size_t P = FirstPart[K]; P < FirstPart[K + 1]; ++P) Traced[P] = TPartLines{};
    }
  };
  RunBlocks(
      static_cast<Integer>(LineBlocks.size()), Workers,
      [&](Integer B, unsigned W) {
        const TBlockOf& Block = LineBlocks[static_cast<size_t>(B)];
        if (Hands.Work) Hands.Work(Block.Level, Lines[static_cast<size_t>(Block.Level)], Block.First, Block.End, B, W);
      },
      [&](Integer B) { HandUpTo(LineBlocks[static_cast<size_t>(B)].Level); });
  HandUpTo(L);
}

// The polyline DrawIsoline draws, in metafile units; empty for a line of
// fewer than two crossings.
void IsolinePoints(const TMapToMeta& ToMeta, const TMapPoint* In, size_t Size, bool Closed, std::vector<TMapPoint>& P,
                   std::vector<TMapPoint>& M, std::vector<TPoint>& Out) {
  Out.clear();
  if (Size < 2) return;
  P.assign(In, In + Size);
  auto Add = [&](const TMapPoint& Q) {
    const TPoint D = ToMeta(Q);
    if (Out.empty() || !(Out.back() == D)) Out.push_back(D);
  };
  const size_t N = P.size() - 1;  // points p0..pN
  if (!Closed && N == 1) {
    Add(P[0]);
    Add(P[1]);
  } else {
    if (Closed) P[N] = P[1];
    M.resize(N);
    for (size_t I = 0; I < N; ++I) M[I] = Mid(P[I], P[I + 1]);
    if (!Closed) Add(P[0]);
    // Closed: pieces with controls p1..p(N-1) from m(i) to m(i+1); open:
    // the same, between straight ends.
    for (size_t I = 0; I + 1 < N; ++I)
      for (int K = 0; K <= 10; ++K) Add(BezierPoint(P[I + 1], M[I], M[I + 1], K));
    if (!Closed) {
      Add(M[N - 1]);
      Add(P[N]);
    }
  }
  if (Out.size() == 1) Out.push_back(Out.front());
}

}  // namespace

void TraceIsolines(TContourMap& Map, const std::vector<bool>& LevelLines, const TIsolineSink& Sink,
                   unsigned Workers) {
  std::vector<TMapPoint> Points, Ring;
  TTraceHands Hands;
  Hands.Hand = [&](Integer K, const TLevelTrace& Trace, Integer, Integer) {
    for (size_t I = 0; I < Trace.LineCount(); ++I) {
      bool Closed = false;
      Trace.Line(I, Points, Closed, Ring);
      Sink(Points, Closed, K);
    }
  };
  TraceLevels(Map, LevelLines, Workers, Hands);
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
  // The polylines are made on the workers, a block of lines each; the
  // canvas draws them here, level by level.
  struct TPolylines {
    std::vector<TPoint> Points;
    std::vector<Integer> Sizes;
  };
  std::vector<TPolylines> Made;
  TPolylineStrokeBatch Strokes(Canvas->Handle());
  TTraceHands Hands;
  Hands.Begin = [&](Integer Blocks) { Made.resize(static_cast<size_t>(Blocks)); };
  Hands.Work = [&](Integer, const TLevelTrace& Trace, size_t First, size_t End, Integer Block, unsigned) {
    thread_local std::vector<TMapPoint> Line, Ring, P, M;
    thread_local std::vector<TPoint> Out;
    TPolylines& To = Made[static_cast<size_t>(Block)];
    for (size_t I = First; I < End; ++I) {
      bool Closed = false;
      Trace.Line(I, Line, Closed, Ring);
      IsolinePoints(Map.ToMeta, Line.data(), Line.size(), Closed, P, M, Out);
      if (Raster) {
        size_t Kept = 0;
        Double LastX = 0, LastY = 0;
        for (const TPoint& Q : Out) {
          const Double X = std::round(Pixels.X(Q.X, Q.Y)), Y = std::round(Pixels.Y(Q.X, Q.Y));
          if (Kept > 0 && X == LastX && Y == LastY) continue;
          Out[Kept++] = Q;
          LastX = X, LastY = Y;
        }
        Out.resize(Kept < 2 ? 0 : Kept);
      }
      if (Out.empty()) continue;
      To.Points.insert(To.Points.end(), Out.begin(), Out.end());
      To.Sizes.push_back(static_cast<Integer>(Out.size()));
    }
  };
  Hands.Hand = [&](Integer K, const TLevelTrace&, Integer FirstBlock, Integer EndBlock) {
    bool Colored = false;
    for (Integer B = FirstBlock; B < EndBlock; ++B) {
      TPolylines& From = Made[static_cast<size_t>(B)];
      if (From.Sizes.empty()) continue;
      if (!Colored && K < static_cast<Integer>(LineColors.size())) Canvas->Pen()->SetColor(LineColors[K]);
      Colored = true;
      if (Raster) {
        Canvas->RequiredState();
        // Gathered and stroked in bands of rows on the workers at the end;
        // else in parts of some thousand lines (the call's own copy stays small).
        constexpr size_t LinesAPart = 4096;
        size_t At = 0;
        for (size_t First = 0; First < From.Sizes.size(); First += LinesAPart) {
          const size_t N = std::min(LinesAPart, From.Sizes.size() - First);
          if (!Strokes.Add(From.Points.data() + At, From.Sizes.data() + First, static_cast<Integer>(N)))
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
      From = TPolylines{};
    }
  };
  TraceLevels(Map, LevelLines, Workers, Hands);
  Strokes.Paint();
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
  ~TBandWriter() {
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
}

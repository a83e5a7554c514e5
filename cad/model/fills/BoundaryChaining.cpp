// Chaining of boundary edges into closed point polygons. The free ends of the
// edges are indexed in a grid of tolerance-sized cells, so each step looks at
// the ends near the chain's end only (the edges of survey and GIS boundaries
// run to tens of thousands); the choice is the one of a full search: the
// nearest end below the tolerance, the earlier edge in the path's current
// order on a tie, the first point of an edge before its last.
#include "cad/model/fills/CADFills.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <unordered_map>

namespace {

struct TEdgeEnds {
  const Tcd2DCurve* Edge;
  TCADPoint2D First;
  TCADPoint2D Last;
};

// A cell of the grid; false for a coordinate out of reach (not finite or huge).
bool CellOf(const TCADPoint2D& P, Int64& CX, Int64& CY) {
  const Double X = P.x / CADChainTolerance;
  const Double Y = P.y / CADChainTolerance;
  if (!(std::fabs(X) < 1e15) || !(std::fabs(Y) < 1e15)) return false;
  CX = static_cast<Int64>(std::floor(X));
  CY = static_cast<Int64>(std::floor(Y));
  return true;
}

uint64_t CellKey(Int64 CX, Int64 CY) {
  return (static_cast<uint64_t>(CX) * 0x9E3779B97F4A7C15ull) ^ static_cast<uint64_t>(CY);
}

Double Distance(const TCADPoint2D& A, const TCADPoint2D& B) { return std::hypot(A.x - B.x, A.y - B.y); }

class TChainer {
public:
  explicit TChainer(std::vector<TEdgeEnds>& Ends) : FEnds(Ends) {
    const size_t N = Ends.size();
    FRank.resize(N);
    FSlot.resize(N);
    FUsed.assign(N, 0);
    for (size_t I = 0; I < N; ++I) FRank[I] = FSlot[I] = static_cast<Integer>(I);
    // The grid: entries (edge * 2 + end) sorted by cell key.
    std::vector<std::pair<uint64_t, Integer>> Entries;
    Entries.reserve(2 * N);
    for (size_t I = 0; I < N; ++I) {
      Int64 CX, CY;
      if (CellOf(Ends[I].First, CX, CY)) Entries.push_back({CellKey(CX, CY), static_cast<Integer>(2 * I)});
      if (CellOf(Ends[I].Last, CX, CY)) Entries.push_back({CellKey(CX, CY), static_cast<Integer>(2 * I + 1)});
    }
    std::sort(Entries.begin(), Entries.end());
    FEntries.reserve(Entries.size());
    FCells.reserve(Entries.size());
    for (size_t I = 0; I < Entries.size(); ++I) {
      if (I == 0 || Entries[I].first != Entries[I - 1].first)
        FCells[Entries[I].first] = {static_cast<Integer>(I), 0};
      ++FCells[Entries[I].first].second;
      FEntries.push_back(Entries[I].second);
    }
  }

  void Run(std::vector<TCADPolygon2D>& Polygons) {
    for (;;) {
      while (FNextSlot < static_cast<Integer>(FSlot.size()) && FUsed[FSlot[FNextSlot]]) ++FNextSlot;
      if (FNextSlot >= static_cast<Integer>(FSlot.size())) return;
      ChainOne(Polygons);
    }
  }

private:
  // The nearest free end below the tolerance: edge index and whether it is
  // the last point; -1 when none.
  Integer Nearest(const TCADPoint2D& P, bool& IsLast) const {
    Int64 CX, CY;
    if (!CellOf(P, CX, CY)) return -1;
    Integer Best = -1;
    Integer BestRank = 0;
    bool BestLast = false;
    Double BestDist = CADChainTolerance;
    for (Int64 DX = -1; DX <= 1; ++DX)
      for (Int64 DY = -1; DY <= 1; ++DY) {
        const auto It = FCells.find(CellKey(CX + DX, CY + DY));
        if (It == FCells.end()) continue;
        for (Integer K = It->second.first; K < It->second.first + It->second.second; ++K) {
          const Integer E = FEntries[static_cast<size_t>(K)] / 2;
          if (FUsed[static_cast<size_t>(E)]) continue;
          const bool Last = (FEntries[static_cast<size_t>(K)] & 1) != 0;
          const Double D = Distance(P, Last ? FEnds[static_cast<size_t>(E)].Last : FEnds[static_cast<size_t>(E)].First);
          if (!(D < CADChainTolerance)) continue;
          const Integer R = FRank[static_cast<size_t>(E)];
          if (Best < 0 || D < BestDist || (D == BestDist && (R < BestRank || (R == BestRank && !Last)))) {
            Best = E;
            BestRank = R;
            BestLast = Last;
            BestDist = D;
          }
        }
      }
    IsLast = BestLast;
    return Best;
  }

  void Take(Integer E) { FUsed[static_cast<size_t>(E)] = 1; }

  // The free edge of the smallest rank changes places with E (the Part's
  // exchange with the edge after the chain).
  void MoveToFront(Integer E) {
    while (FUsed[static_cast<size_t>(FSlot[static_cast<size_t>(FNextSlot)])]) ++FNextSlot;
    const Integer Front = FSlot[static_cast<size_t>(FNextSlot)];
    const Integer R = FRank[static_cast<size_t>(E)];
    std::swap(FSlot[static_cast<size_t>(FNextSlot)], FSlot[static_cast<size_t>(R)]);
    FRank[static_cast<size_t>(Front)] = R;
    FRank[static_cast<size_t>(E)] = FNextSlot;
  }

  void ChainOne(std::vector<TCADPolygon2D>& Polygons) {
    const Integer First = FSlot[static_cast<size_t>(FNextSlot)];
    Take(First);
    std::deque<Integer> Chain{First};
    TCADPoint2D End = FEnds[static_cast<size_t>(First)].Last;
    bool IsLast = false;
    for (Integer E; (E = Nearest(End, IsLast)) >= 0;) {
      MoveToFront(E);
      Take(E);
      Chain.push_back(E);
      End = IsLast ? FEnds[static_cast<size_t>(E)].First : FEnds[static_cast<size_t>(E)].Last;
    }
    TCADPoint2D Start = FEnds[static_cast<size_t>(First)].First;
    for (Integer E; (E = Nearest(Start, IsLast)) >= 0;) {
      Take(E);
      Chain.push_front(E);
      Start = IsLast ? FEnds[static_cast<size_t>(E)].First : FEnds[static_cast<size_t>(E)].Last;
    }
    Emit(Chain, Polygons);
  }

  void Emit(const std::deque<Integer>& Chain, std::vector<TCADPolygon2D>& Polygons) const {
    TCADPolygon2D Polygon;
    bool Started = false;
    for (const Integer E : Chain) {
      const Tcd2DCurve* Edge = FEnds[static_cast<size_t>(E)].Edge;
      const Integer Count = Edge->GetPointCount();
      bool Reverse = false;
      if (Started) {
        const TCADPoint2D& P = Polygon.back();
        Reverse = !(Distance(FEnds[static_cast<size_t>(E)].First, P) < Distance(FEnds[static_cast<size_t>(E)].Last, P));
      }
      for (Integer I = 0; I < Count; ++I) Polygon.push_back(Edge->GetPointAt(Reverse ? Count - 1 - I : I));
      Started = true;
    }
    Polygons.push_back(std::move(Polygon));
  }

  std::vector<TEdgeEnds>& FEnds;
  std::vector<Integer> FRank;  // position among the path's edges
  std::vector<Integer> FSlot;  // edge at a position
  std::vector<Byte> FUsed;
  Integer FNextSlot = 0;
  std::vector<Integer> FEntries;
  std::unordered_map<uint64_t, std::pair<Integer, Integer>> FCells;
};

}  // namespace

void ChainBoundaryEdges(const std::vector<const Tcd2DCurve*>& Edges, std::vector<TCADPolygon2D>& Polygons) {
  std::vector<TEdgeEnds> Ends;
  Ends.reserve(Edges.size());
  for (const Tcd2DCurve* Edge : Edges) {
    // An edge without points (a spline without control points, a polyline
    // without vertices) answers (0, 0) for its ends: it is left out.
    if (Edge == nullptr || Edge->GetPointCount() <= 0) continue;
    Ends.push_back({Edge, Edge->GetFirstPoint(), Edge->GetLastPoint()});
  }
  if (Ends.empty()) return;
  TChainer Chainer(Ends);
  Chainer.Run(Polygons);
}

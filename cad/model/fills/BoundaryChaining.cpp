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

// Squared distance: the order of distances, without square roots.
Double Distance2(const TCADPoint2D& A, const TCADPoint2D& B) {
  const Double DX = A.x - B.x, DY = A.y - B.y;
  return DX * DX + DY * DY;
}

constexpr Double Tolerance2 = CADChainTolerance * CADChainTolerance;

// An end in the grid: its point and edge * 2 + (1 for the last point).
struct TEntry {
  TCADPoint2D Point;
  Integer Code;
};

// Cells of the grid in an open-addressed table: key, first entry, count.
struct TCell {
  uint64_t Key = 0;
  Integer First = -1;
  Integer Count = 0;
};

class TChainer {
public:
  explicit TChainer(std::vector<TEdgeEnds>& Ends) : FEnds(Ends) {
    const size_t N = Ends.size();
    FRank.resize(N);
    FSlot.resize(N);
    FUsed.assign(N, 0);
    for (size_t I = 0; I < N; ++I) FRank[I] = FSlot[I] = static_cast<Integer>(I);
    // The grid: entries (edge * 2 + end) sorted by cell key.
    std::vector<std::pair<uint64_t, TEntry>> Entries;
    Entries.reserve(2 * N);
    for (size_t I = 0; I < N; ++I) {
      Int64 CX, CY;
      if (CellOf(Ends[I].First, CX, CY)) Entries.push_back({CellKey(CX, CY), {Ends[I].First, static_cast<Integer>(2 * I)}});
      if (CellOf(Ends[I].Last, CX, CY)) Entries.push_back({CellKey(CX, CY), {Ends[I].Last, static_cast<Integer>(2 * I + 1)}});
    }
    std::sort(Entries.begin(), Entries.end(),
              [](const auto& A, const auto& B) { return A.first < B.first || (A.first == B.first && A.second.Code < B.second.Code); });
    size_t Size = 16;
    while (Size < 2 * Entries.size()) Size *= 2;
    FCells.assign(Size, TCell{});
    FMask = Size - 1;
    FEntries.reserve(Entries.size());
    TCell* Current = nullptr;
    for (size_t I = 0; I < Entries.size(); ++I) {
      if (I == 0 || Entries[I].first != Entries[I - 1].first) {
        size_t H = Hash(Entries[I].first);
        while (FCells[H].First >= 0) H = (H + 1) & FMask;
        Current = &FCells[H];
        *Current = {Entries[I].first, static_cast<Integer>(I), 0};
      }
      ++Current->Count;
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
  // The mixing steps of splitmix64: neighbouring cells spread over the table.
  size_t Hash(uint64_t Key) const {
    Key ^= Key >> 30;
    Key *= 0xBF58476D1CE4E5B9ull;
    Key ^= Key >> 27;
    Key *= 0x94D049BB133111EBull;
    Key ^= Key >> 31;
    return static_cast<size_t>(Key) & FMask;
  }

  const TCell* FindCell(uint64_t Key) const {
    for (size_t H = Hash(Key);; H = (H + 1) & FMask) {
      const TCell& C = FCells[H];
      if (C.First < 0) return nullptr;
      if (C.Key == Key) return &C;
    }
  }

  // The nearest free end below the tolerance: edge index and whether it is
  // the last point; -1 when none.
  Integer Nearest(const TCADPoint2D& P, bool& IsLast) const {
    Int64 CX, CY;
    if (!CellOf(P, CX, CY)) return -1;
    Integer Best = -1;
    Integer BestRank = 0;
    bool BestLast = false;
    Double BestDist = Tolerance2;
    auto Visit = [&](const TCell* Cell) {
      for (Integer K = Cell->First; K < Cell->First + Cell->Count; ++K) {
        const TEntry& N = FEntries[static_cast<size_t>(K)];
        const Integer E = N.Code / 2;
        if (FUsed[static_cast<size_t>(E)]) continue;
        const bool Last = (N.Code & 1) != 0;
        const Double D = Distance2(P, N.Point);
        if (!(D < Tolerance2)) continue;
        const Integer R = FRank[static_cast<size_t>(E)];
        if (Best < 0 || D < BestDist || (D == BestDist && (R < BestRank || (R == BestRank && !Last)))) {
          Best = E;
          BestRank = R;
          BestLast = Last;
          BestDist = D;
        }
      }
    };
    if (const TCell* Own = FindCell(CellKey(CX, CY))) Visit(Own);
    // A neighbouring cell is looked at only when it may hold an end as near
    // as the best so far (ties included): usually the own cell decides.
    const Double FX = P.x / CADChainTolerance - static_cast<Double>(CX);
    const Double FY = P.y / CADChainTolerance - static_cast<Double>(CY);
    for (Int64 DX = -1; DX <= 1; ++DX)
      for (Int64 DY = -1; DY <= 1; ++DY) {
        if (DX == 0 && DY == 0) continue;
        const Double GX = DX == 0 ? 0 : (DX < 0 ? FX : 1 - FX);
        const Double GY = DY == 0 ? 0 : (DY < 0 ? FY : 1 - FY);
        const Double Gap = std::max(0.0, (GX * GX + GY * GY) * (1 - 1e-9) - 1e-12) * Tolerance2;
        if (Gap > BestDist) continue;
        if (const TCell* Cell = FindCell(CellKey(CX + DX, CY + DY))) Visit(Cell);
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
        Reverse = !(Distance2(FEnds[static_cast<size_t>(E)].First, P) < Distance2(FEnds[static_cast<size_t>(E)].Last, P));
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
  std::vector<TEntry> FEntries;
  std::vector<TCell> FCells;
  size_t FMask = 0;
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

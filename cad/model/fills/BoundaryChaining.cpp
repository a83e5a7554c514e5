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
// Cells of eight tolerances: an end's neighbours lie in its own cell and, only
// when it is within a tolerance of a border, in the cells across it.
constexpr Double CellSize = 8 * CADChainTolerance;

bool CellOf(const TCADPoint2D& P, Int64& CX, Int64& CY) {
  const Double X = P.x / CellSize;
  const Double Y = P.y / CellSize;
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

// An end within the tolerance of another, with the squared distance.
struct TNear {
  Integer Code;
  Double Dist;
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
    // The ends near each end, found once for all (independent look-ups the
    // processor overlaps, where the chain's steps would wait for each other).
    FNearStart.assign(FEntries.size() + 1, 0);
    FNear.reserve(FEntries.size());
    auto Scan = [&](const TEntry& A, Integer From, Integer To) {
      for (Integer K = From; K < To; ++K) {
        const TEntry& B = FEntries[static_cast<size_t>(K)];
        if (B.Code / 2 == A.Code / 2) continue;  // the edge itself is taken when asked
        const Double D = Distance2(A.Point, B.Point);
        if (D < Tolerance2) FNear.push_back({B.Code, D});
      }
    };
    size_t RunStart = 0, RunEnd = 0;
    for (size_t I = 0; I < FEntries.size(); ++I) {
      // The own cell is the run of equal keys around I: no look-up.
      if (I >= RunEnd) {
        RunStart = I;
        RunEnd = I + 1;
        while (RunEnd < Entries.size() && Entries[RunEnd].first == Entries[I].first) ++RunEnd;
      }
      const TEntry& A = FEntries[I];
      FNearStart[I] = static_cast<Integer>(FNear.size());
      Scan(A, static_cast<Integer>(RunStart), static_cast<Integer>(RunEnd));
      Int64 CX = 0, CY = 0;
      CellOf(A.Point, CX, CY);
      const Double FX = A.Point.x / CellSize - static_cast<Double>(CX);
      const Double FY = A.Point.y / CellSize - static_cast<Double>(CY);
      const Double Reach = 1.000001 * CADChainTolerance / CellSize;
      for (Int64 DX = -1; DX <= 1; ++DX) {
        if ((DX < 0 && FX > Reach) || (DX > 0 && 1 - FX > Reach)) continue;
        for (Int64 DY = -1; DY <= 1; ++DY) {
          if (DX == 0 && DY == 0) continue;
          if ((DY < 0 && FY > Reach) || (DY > 0 && 1 - FY > Reach)) continue;
          if (const TCell* Cell = FindCell(CellKey(CX + DX, CY + DY))) Scan(A, Cell->First, Cell->First + Cell->Count);
        }
      }
    }
    FNearStart[FEntries.size()] = static_cast<Integer>(FNear.size());
    // Reordered by end code, so a step reads one range and no entry index.
    std::vector<Integer> ByCode(2 * N + 1, 0);
    for (size_t I = 0; I < FEntries.size(); ++I)
      ByCode[static_cast<size_t>(FEntries[I].Code) + 1] = FNearStart[I + 1] - FNearStart[I];
    for (size_t C = 1; C < ByCode.size(); ++C) ByCode[C] += ByCode[C - 1];
    std::vector<TNear> Near(FNear.size());
    for (size_t I = 0; I < FEntries.size(); ++I)
      std::copy(FNear.begin() + FNearStart[I], FNear.begin() + FNearStart[I + 1],
                Near.begin() + ByCode[static_cast<size_t>(FEntries[I].Code)]);
    FNear = std::move(Near);
    FNearStart = std::move(ByCode);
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

  // The nearest free end below the tolerance to the end Code (edge * 2 +
  // 1 for its last point): edge index and whether it is the last point; -1
  // when none.
  Integer Nearest(Integer Code, bool& IsLast) const {
    Integer Best = -1;
    Integer BestRank = 0;
    bool BestLast = false;
    Double BestDist = Tolerance2;
    for (Integer K = FNearStart[static_cast<size_t>(Code)]; K < FNearStart[static_cast<size_t>(Code) + 1]; ++K) {
      const TNear& N = FNear[static_cast<size_t>(K)];
      const Integer E = N.Code / 2;
      if (FUsed[static_cast<size_t>(E)]) continue;
      const bool Last = (N.Code & 1) != 0;
      const Integer R = FRank[static_cast<size_t>(E)];
      if (Best < 0 || N.Dist < BestDist || (N.Dist == BestDist && (R < BestRank || (R == BestRank && !Last)))) {
        Best = E;
        BestRank = R;
        BestLast = Last;
        BestDist = N.Dist;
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
    Integer End = 2 * First + 1;
    bool IsLast = false;
    for (Integer E; (E = Nearest(End, IsLast)) >= 0;) {
      MoveToFront(E);
      Take(E);
      Chain.push_back(E);
      End = IsLast ? 2 * E : 2 * E + 1;
    }
    Integer Start = 2 * First;
    for (Integer E; (E = Nearest(Start, IsLast)) >= 0;) {
      Take(E);
      Chain.push_front(E);
      Start = IsLast ? 2 * E : 2 * E + 1;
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
  std::vector<Integer> FNearStart;  // per end code, its range in FNear
  std::vector<TNear> FNear;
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

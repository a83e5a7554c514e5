// The parity region of many polygons in one scan. Combining polygon regions
// one after another by exclusive-or costs each step the size of everything
// combined so far: a hatch of a hundred thousand boundaries took minutes.
// Here every edge is scanned once, each crossing tells its polygon's winding
// number, and a pixel is inside when an odd number of polygons wind round
// it: the very pixels the exclusive-or of their winding regions gives. An
// area may be several figures, filled by the winding or the alternate rule
// (a run of clip paths a metafile combines by exclusive-or). A row depends
// only on the pixel columns its crossings round to, not on their order
// within a column: a row crossed tens of thousands of times (a thousand
// stars over one spot) is ordered by a counting pass over its columns.
#include "platform/graphics/qt_Gdi.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

namespace gdi {

namespace {

std::atomic<Int64> RegionWork{0};

// The crossings and spans between two calls of a scan's step.
constexpr Int64 StepWork = 1 << 16;

// As the scan conversion of the polygon fills rounds (GdiRegion.cpp).
Integer ParityCeil(double V) {
  if (!(V > -2e9)) return -2000000000;
  if (!(V < 2e9)) return 2000000000;
  return static_cast<Integer>(std::ceil(V));
}

struct TParityEdge {
  double X0, Y0, Slope;  // x at y = Y0; dx/dy
  Integer RowStart, RowEnd;
  // The area (Key >> 2), the edge's direction (Key & 1: downwards) and the
  // area's rule (Key & 2: alternate); areas number under 2^30, more than
  // memory holds edges of.
  uint32_t Key;
};

}  // namespace

void AddRegionWork(Int64 Units) { RegionWork.fetch_add(Units, std::memory_order_relaxed); }

Int64 RegionWorkDone() { return RegionWork.load(std::memory_order_relaxed); }

TRegionData ParityOfAreas(const TPolygonView* Figures, const uint32_t* Areas, size_t Count,
                          const std::vector<bool>& Alternate, const TRect& Bounds, const std::function<void()>& Step) {
  const size_t AreaCount = Areas ? Alternate.size() : Count;
  std::vector<TParityEdge> Edges;
  for (size_t F = 0; F < Count; ++F) {
    const TPointF* Poly = Figures[F].Points;
    const size_t N = Figures[F].Count;
    const uint32_t Area = Areas ? Areas[F] : static_cast<uint32_t>(F);
    if (N < 2 || Area >= AreaCount || Area >= (1u << 30)) continue;
    const bool Toggles = Areas && Alternate[Area];
    for (size_t I = 0; I < N; ++I) {
      TPointF A = Poly[I], B = Poly[(I + 1) % N];
      if (A.Y == B.Y || !std::isfinite(A.Y) || !std::isfinite(B.Y) || !std::isfinite(A.X) || !std::isfinite(B.X))
        continue;
      int Dir = 1;
      if (A.Y > B.Y) {
        std::swap(A, B);
        Dir = -1;
      }
      // Rows whose centre line y + 0.5 lies in [A.Y, B.Y), x as the fills
      // work it out, so that the crossings round alike.
      TParityEdge E{A.X, A.Y, (B.X - A.X) / (B.Y - A.Y), ParityCeil(A.Y - 0.5), ParityCeil(B.Y - 0.5),
                    (Area << 2) | (Toggles ? 2u : 0u) | (Dir > 0 ? 0u : 1u)};
      E.RowStart = std::max(E.RowStart, Bounds.Top);
      E.RowEnd = std::min(E.RowEnd, Bounds.Bottom);
      if (E.RowStart < E.RowEnd) Edges.push_back(E);
    }
  }
  TRegionBuilder Out;
  if (Edges.empty()) return Out.Take();
  std::sort(Edges.begin(), Edges.end(),
            [](const TParityEdge& A, const TParityEdge& B) { return A.RowStart < B.RowStart; });
  // Winding numbers (crossings, for the alternate rule) of the areas a row
  // crosses; a row sets back only those it touched.
  std::vector<int> Winding(AreaCount, 0);
  // The edges a row crosses, kept in place (a crowded row crosses tens of
  // thousands, read once a row: as small as they go): each row computes
  // their columns and keys (area and step), then orders the keys by column.
  struct TActiveEdge {
    double X0, Y0, Slope;
    Integer RowEnd;
    uint32_t Key;
  };
  std::vector<TActiveEdge> Active;
  std::vector<Integer> Columns;
  std::vector<uint32_t> Keys, Sorted;
  std::vector<uint32_t> Ends;
  std::vector<std::pair<Integer, uint32_t>> Pairs;
  std::vector<TSpan> Spans;
  Int64 Work = 0, NextStep = Step ? StepWork : -1;
  size_t Next = 0;
  Integer At = Edges.front().RowStart;
  while (Next < Edges.size() || !Active.empty()) {
    if (Active.empty()) At = std::max(At, Edges[Next].RowStart);
    for (; Next < Edges.size() && Edges[Next].RowStart <= At; ++Next) {
      const TParityEdge& E = Edges[Next];
      Active.push_back({E.X0, E.Y0, E.Slope, E.RowEnd, E.Key});
    }
    const double Yc = At + 0.5;
    // The edges that end above the row leave (the last one takes the
    // place: the order of the edges does not matter); the crossings of the
    // others.
    for (size_t I = 0; I < Active.size();) {
      if (Active[I].RowEnd > At) {
        ++I;
        continue;
      }
      Active[I] = Active.back();
      Active.pop_back();
    }
    const size_t Kept = Active.size();
    if (Kept == 0) continue;
    Columns.resize(Kept);
    Keys.resize(Kept);
    Integer Lo = 2000000000, Hi = -2000000000;
    for (size_t I = 0; I < Kept; ++I) {
      const TActiveEdge& E = Active[I];
      const Integer C = CrossingColumn(E.X0 + (Yc - E.Y0) * E.Slope);
      Lo = std::min(Lo, C);
      Hi = std::max(Hi, C);
      Columns[I] = C;
      Keys[I] = E.Key;
    }
    Work += static_cast<Int64>(Kept);
    // A pixel takes the state after every crossing that rounds to it or to
    // a pixel on its left: crossings rounding alike are taken together, in
    // any order.
    Spans.clear();
    bool Odd = false;
    Integer SpanFrom = 0;
    // An area holds the pixel where its count is not 0 (winding) or odd
    // (alternate).
    const auto Take = [&](uint32_t Key) {
      int& W = Winding[Key >> 2];
      const int Inside = (Key & 2) ? 1 : -1;
      const bool Before = (W & Inside) != 0;
      W += (Key & 1) ? -1 : 1;
      Odd = Odd != (Before != ((W & Inside) != 0));
    };
    const auto Turned = [&](bool Was, Integer Column) {
      if (Odd == Was) return;
      if (Odd) {
        SpanFrom = Column;
        return;
      }
      const Integer A = std::max(SpanFrom, Bounds.Left), B = std::min(Column, Bounds.Right);
      if (A < B) Spans.push_back({A, B});
    };
    const int64_t Range = static_cast<int64_t>(Hi) - Lo + 1;
    if (Range <= static_cast<int64_t>(2 * Kept) + 1024) {
      // One counting pass over the row's columns.
      Ends.assign(static_cast<size_t>(Range) + 1, 0);
      for (const Integer C : Columns) ++Ends[static_cast<size_t>(C - Lo) + 1];
      for (size_t K = 1; K < Ends.size(); ++K) Ends[K] += Ends[K - 1];
      Sorted.resize(Kept);
      for (size_t I = 0; I < Kept; ++I) Sorted[Ends[static_cast<size_t>(Columns[I] - Lo)]++] = Keys[I];
      size_t P = 0;
      for (int64_t K = 0; K < Range; ++K) {
        const size_t End = Ends[static_cast<size_t>(K)];
        if (P == End) continue;
        const bool Was = Odd;
        for (; P < End; ++P) Take(Sorted[P]);
        Turned(Was, static_cast<Integer>(Lo + K));
      }
    } else {
      Pairs.clear();
      for (size_t I = 0; I < Kept; ++I) Pairs.push_back({Columns[I], Keys[I]});
      std::sort(Pairs.begin(), Pairs.end(),
                [](const std::pair<Integer, uint32_t>& A, const std::pair<Integer, uint32_t>& B) {
                  return A.first < B.first;
                });
      for (size_t I = 0; I < Pairs.size();) {
        const Integer Column = Pairs[I].first;
        const bool Was = Odd;
        for (; I < Pairs.size() && Pairs[I].first == Column; ++I) Take(Pairs[I].second);
        Turned(Was, Column);
      }
    }
    for (const uint32_t Key : Keys) Winding[Key >> 2] = 0;
    Out.AddRow(At, Spans);
    Work += static_cast<Int64>(Spans.size());
    ++At;
    if (NextStep >= 0 && Work >= NextStep) {
      AddRegionWork(Work);
      Work = 0;
      Step();
    }
  }
  AddRegionWork(Work);
  return Out.Take();
}

TRegionData ParityOfWindingPolygons(const TPolygonView* Polygons, size_t Count, const TRect& Bounds,
                                    const std::function<void()>& Step) {
  return ParityOfAreas(Polygons, nullptr, Count, {}, Bounds, Step);
}

}  // namespace gdi

using namespace gdi;

HRGN CreatePolygonParityRgn(const TPoint* Points, const Integer* Counts, Integer Polygons,
                            const std::function<void()>& Step) {
  if (Polygons < 0 || (Polygons > 0 && !Counts)) return nullptr;
  std::vector<TPointF> All;
  std::vector<TPolygonView> Views;
  size_t Total = 0;
  for (Integer I = 0; I < Polygons; ++I) {
    if (Counts[I] < 0) return nullptr;
    Total += static_cast<size_t>(Counts[I]);
  }
  if (Total > 0 && !Points) return nullptr;
  All.reserve(Total);
  for (size_t K = 0; K < Total; ++K) All.push_back({double(Points[K].X), double(Points[K].Y)});
  Views.reserve(static_cast<size_t>(Polygons));
  size_t K = 0;
  for (Integer I = 0; I < Polygons; ++I) {
    Views.push_back({All.data() + K, static_cast<size_t>(Counts[I])});
    K += static_cast<size_t>(Counts[I]);
  }
  // Regions are not limited by any surface (as CreatePolygonRgn).
  const TRect Bounds{-(1 << 28), -(1 << 28), 1 << 28, 1 << 28};
  auto R = std::make_unique<TRegionObject>();
  R->Data = ParityOfWindingPolygons(Views.data(), Views.size(), Bounds, Step);
  return AddObject(std::move(R));
}

Int64 RegionWorkCount() { return RegionWorkDone(); }

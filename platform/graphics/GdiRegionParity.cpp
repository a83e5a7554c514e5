// The parity region of many polygons in one scan. Combining polygon regions
// one after another by exclusive-or costs each step the size of everything
// combined so far: a hatch of a hundred thousand boundaries took minutes.
// Here every edge is scanned once, each crossing tells its polygon's winding
// number, and a pixel is inside when an odd number of polygons wind round
// it: the very pixels the exclusive-or of their winding regions gives.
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
  int Dir;  // +1 or -1 for an area filled by the winding rule, 2 by the alternate rule
  uint32_t Area;
};

struct TCrossing {
  Integer Column;
  int Dir;
  uint32_t Area;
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
    if (N < 2 || Area >= AreaCount) continue;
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
                    Toggles ? 2 : Dir, Area};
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
  std::vector<const TParityEdge*> Active;
  std::vector<TCrossing> Xs, Spare;
  TColumnOrder Order;
  std::vector<TSpan> Spans;
  Int64 Work = 0, NextStep = Step ? StepWork : -1;
  size_t Next = 0;
  Integer At = Edges.front().RowStart;
  while (Next < Edges.size() || !Active.empty()) {
    if (Active.empty()) At = std::max(At, Edges[Next].RowStart);
    while (Next < Edges.size() && Edges[Next].RowStart <= At) Active.push_back(&Edges[Next++]);
    Active.erase(std::remove_if(Active.begin(), Active.end(), [At](const TParityEdge* E) { return E->RowEnd <= At; }),
                 Active.end());
    if (Active.empty()) continue;
    const double Yc = At + 0.5;
    Xs.clear();
    for (const TParityEdge* E : Active)
      Xs.push_back({ParityCeil(E->X0 + (Yc - E->Y0) * E->Slope - 0.5), E->Dir, E->Area});
    OrderByColumn(Xs, Spare, Order, [](const TCrossing& C) { return C.Column; });
    Work += static_cast<Int64>(Xs.size());
    // A pixel takes the state after every crossing that rounds to it or to
    // a pixel on its left: crossings rounding alike are taken together.
    Spans.clear();
    bool Odd = false;
    for (size_t I = 0; I < Xs.size();) {
      const Integer From = Xs[I].Column;
      for (; I < Xs.size() && Xs[I].Column == From; ++I) {
        int& W = Winding[Xs[I].Area];
        const bool Before = W != 0;
        W = Xs[I].Dir == 2 ? W ^ 1 : W + Xs[I].Dir;
        Odd = Odd != (Before != (W != 0));
      }
      if (!Odd || I == Xs.size()) continue;
      const Integer A = std::max(From, Bounds.Left);
      const Integer B = std::min(Xs[I].Column, Bounds.Right);
      if (A < B) Spans.push_back({A, B});
    }
    for (const TCrossing& X : Xs) Winding[X.Area] = 0;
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

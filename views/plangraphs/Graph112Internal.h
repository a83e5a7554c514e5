#pragma once
// What the plan-graph renderer's source files share: the watch over the
// series it keeps, and the walk over a line's band polygons.
#include "views/plangraphs/Graph112.h"

#include "platform/classes/Component.h"
#include "survey/Supermath2d.h"

#include <algorithm>
#include <cmath>

// Hears of a line or label series being freed elsewhere (with the chart, or
// by a kind change) so that the renderer never keeps a dangling pointer.
class TPlanSeriesWatch : public TComponent {
public:
  explicit TPlanSeriesWatch(setting* Owner) : TComponent(nullptr), FOwner(Owner) {}
  ~TPlanSeriesWatch() override { FOwner = nullptr; }
  void Watch(TComponent* Component) {
    if (Component) Component->FreeNotification(this);
  }

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  setting* FOwner;
};

// The band polygons of a line in order, handed to Visit(corners, count)
// one by one (see LineBands) without keeping them.
template <typename TVisit>
void setting::ForEachLineBand(Integer Line, Double UnitsPerPixelX, Double UnitsPerPixelY, bool Second,
                              TVisit&& Visit) const {
  const aroffloat3dM1& P = FLinePoints.at(static_cast<size_t>(Line));
  const std::vector<std::pair<Double, Double>> Dir = LineDirections(Line, UnitsPerPixelX, UnitsPerPixelY);
  auto HasValue = [](Double V) { return std::isfinite(V) && V != NoDataValue; };
  TBandEdge Previous;
  const Double O = FOrigin, S = FBandScale;
  for (size_t I = 0; I < P.size(); ++I) {
    const Double V = Second ? P[I].SecondValue : P[I].Value;
    if (!HasValue(V)) {
      // No band here: the graph of the first values starts afresh at the
      // next station; the second graph joins its last station to it.
      if (!Second) Previous.Valid = false;
      continue;
    }
    // The band leaves the line along its normal: (-ty, tx) while the line
    // runs with growing x, (ty, -tx) against it, so values above the origin
    // lie towards growing y whichever way the line was walked.
    const auto [TX, TY] = Dir[I];
    const Double NX = TX >= 0 ? -TY : TY, NY = TX >= 0 ? TX : -TX;
    const TBandEdge Edge{P[I].X + NX * (V - O) * S * UnitsPerPixelX, P[I].Y + NY * (V - O) * S * UnitsPerPixelY, V,
                         true};
    if (Previous.Valid) {
      size_t K = I - 1;
      while (K > 0 && !HasValue(Second ? P[K].SecondValue : P[K].Value)) --K;
      const TPlanGraphPoint& A = P[K];
      const TPlanGraphPoint& B = P[I];
      const Double Lo = std::min(Previous.Value, V), Hi = std::max(Previous.Value, V);
      if (Lo <= O && O <= Hi) {
        const Double F = Previous.Value == V ? 0 : (O - Previous.Value) / (V - Previous.Value);
        const TBandVertex Cross{A.X + F * (B.X - A.X), A.Y + F * (B.Y - A.Y), O};
        const TBandVertex First[3] = {{Previous.X, Previous.Y, Previous.Value}, Cross, {A.X, A.Y, O}};
        Visit(First, 3);
        const TBandVertex Then[3] = {Cross, {Edge.X, Edge.Y, V}, {B.X, B.Y, O}};
        Visit(Then, 3);
      } else {
        const TBandVertex Quad[4] = {{Previous.X, Previous.Y, Previous.Value}, {Edge.X, Edge.Y, V}, {B.X, B.Y, O},
                                     {A.X, A.Y, O}};
        Visit(Quad, 4);
      }
    }
    Previous = Edge;
  }
}

// Sutherland-Hodgman against each side of the rectangle in turn: a convex
// clip window keeps the polygon one ring, whatever its own shape.
#include "cad/picture/PolygonClip.h"

#include <cmath>

namespace {

// In clipped to the rectangle from (L, T) to (Rt, Bm).
std::vector<TCADPoint2D> ClipToEdges(const std::vector<TCADPoint2D>& In, Double L, Double T, Double Rt, Double Bm) {
  std::vector<TCADPoint2D> Out = In, Next;
  const auto Pass = [&](auto Inside, auto Cross) {
    Next.clear();
    const size_t N = Out.size();
    for (size_t I = 0; I < N; ++I) {
      const TCADPoint2D& A = Out[I];
      const TCADPoint2D& B = Out[(I + 1) % N];
      const bool InA = Inside(A), InB = Inside(B);
      if (InA) Next.push_back(A);
      if (InA != InB) Next.push_back(Cross(A, B));
    }
    Out.swap(Next);
  };
  const auto AtX = [](const TCADPoint2D& A, const TCADPoint2D& B, Double X) {
    const Double T = (X - A.x) / (B.x - A.x);
    return TCADPoint2D{X, A.y + (B.y - A.y) * T};
  };
  const auto AtY = [](const TCADPoint2D& A, const TCADPoint2D& B, Double Y) {
    const Double T = (Y - A.y) / (B.y - A.y);
    return TCADPoint2D{A.x + (B.x - A.x) * T, Y};
  };
  Pass([&](const TCADPoint2D& P) { return P.x >= L; }, [&](auto& A, auto& B) { return AtX(A, B, L); });
  if (Out.empty()) return Out;
  Pass([&](const TCADPoint2D& P) { return P.x <= Rt; }, [&](auto& A, auto& B) { return AtX(A, B, Rt); });
  if (Out.empty()) return Out;
  Pass([&](const TCADPoint2D& P) { return P.y >= T; }, [&](auto& A, auto& B) { return AtY(A, B, T); });
  if (Out.empty()) return Out;
  Pass([&](const TCADPoint2D& P) { return P.y <= Bm; }, [&](auto& A, auto& B) { return AtY(A, B, Bm); });
  return Out;
}

}  // namespace

std::vector<TCADPoint2D> ClipToRect(const std::vector<TCADPoint2D>& In, const TRect& R) {
  return ClipToEdges(In, R.Left, R.Top, R.Right, R.Bottom);
}

std::vector<TPoint> CutToArea(const TPoint* P, size_t N, const TRect& Area) {
  std::vector<TCADPoint2D> Ring;
  Ring.reserve(N);
  for (size_t K = 0; K < N; ++K) Ring.push_back({static_cast<Double>(P[K].X), static_cast<Double>(P[K].Y)});
  // Grown in doubles: an area on the device's last pixels grows too.
  const std::vector<TCADPoint2D> Cut =
      ClipToEdges(Ring, static_cast<Double>(Area.Left) - 2, static_cast<Double>(Area.Top) - 2,
                  static_cast<Double>(Area.Right) + 2, static_cast<Double>(Area.Bottom) + 2);
  std::vector<TPoint> Out;
  Out.reserve(Cut.size());
  for (const TCADPoint2D& Q : Cut) Out.push_back({static_cast<Integer>(std::lround(Q.x)), static_cast<Integer>(std::lround(Q.y))});
  return Out;
}

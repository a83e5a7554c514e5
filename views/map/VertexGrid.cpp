#include "views/map/VertexGrid.h"

#include <algorithm>
#include <cmath>

TVertexGrid::TVertexGrid(size_t Expected) {
  size_t Size = 1024;
  while (Size < Expected) Size *= 2;
  FCells.assign(Size, TCell{});
  FX.reserve(Expected);
  FY.reserve(Expected);
  FNext.reserve(Expected);
}

bool TVertexGrid::NearAny(Double X, Double Y) const {
  // The window is widened a little so that rounding of the division never
  // leaves out a cell; the distance itself decides.
  constexpr Double Reach = SamePosition * 1.001;
  const long long X0 = Cell(X - Reach), X1 = Cell(X + Reach);
  const long long Y0 = Cell(Y - Reach), Y1 = Cell(Y + Reach);
  for (long long Cx = X0; Cx <= X1; ++Cx)
    for (long long Cy = Y0; Cy <= Y1; ++Cy) {
      const TCell& C = FCells[Find(Cx, Cy)];
      for (Integer V = C.Head; V >= 0; V = FNext[static_cast<size_t>(V)])
        if (std::hypot(FX[static_cast<size_t>(V)] - X, FY[static_cast<size_t>(V)] - Y) < SamePosition) return true;
    }
  return false;
}

void TVertexGrid::Add(Double X, Double Y) {
  if (2 * (FUsed + 1) > FCells.size()) Grow();
  const long long Cx = Cell(X), Cy = Cell(Y);
  TCell& C = FCells[Find(Cx, Cy)];
  if (C.Head < 0) {
    C.Cx = Cx;
    C.Cy = Cy;
    ++FUsed;
  }
  FNext.push_back(C.Head);
  C.Head = static_cast<Integer>(FX.size());
  FX.push_back(X);
  FY.push_back(Y);
}

long long TVertexGrid::Cell(Double V) {
  // Far-off coordinates share the outermost cells; the lists still hold
  // every vertex, so the answer stays exact.
  constexpr Double Limit = 1e15;
  return static_cast<long long>(std::floor(std::clamp(V / (2 * SamePosition), -Limit, Limit)));
}

size_t TVertexGrid::Find(long long Cx, long long Cy) const {
  unsigned long long H = static_cast<unsigned long long>(Cx) * 0x9E3779B97F4A7C15ull ^
                         static_cast<unsigned long long>(Cy) * 0xC2B2AE3D27D4EB4Full;
  H ^= H >> 31;
  const size_t Mask = FCells.size() - 1;
  for (size_t I = static_cast<size_t>(H) & Mask;; I = (I + 1) & Mask) {
    const TCell& C = FCells[I];
    if (C.Head < 0 || (C.Cx == Cx && C.Cy == Cy)) return I;
  }
}

void TVertexGrid::Grow() {
  std::vector<TCell> Old(FCells.size() * 2);
  Old.swap(FCells);
  for (const TCell& C : Old)
    if (C.Head >= 0) FCells[Find(C.Cx, C.Cy)] = C;
}

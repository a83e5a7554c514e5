#pragma once
// Internal helpers of the entity classes: the box of a point list and the
// sampling of a circle by equal angular steps.
#include "cad/model/core/CADConsts.h"
#include "cad/model/core/CADRecords.h"
#include "cad/model/lines/CDLines.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace cad_entities {

// The cubic curve through Points with the given end tangents (unit vectors,
// or zero), Parts pieces between two points, into Curve. Repeated points are
// dropped from Points; answers the length of the polygon through them.
Double InterpolateThroughPoints(std::vector<TCADPoint3D>& Points, const TCADPoint3D& StartTangent,
                                const TCADPoint3D& EndTangent, Integer Parts, std::vector<TCADPoint3D>& Curve);

// The smooth closed cubic curve through Points and back to the first (C2 at
// every point, parameters by chord length), Parts pieces between two points,
// into Curve: the last piece ends short of the first point, which closes it.
// Repeated points, and a last point repeating the first, are dropped from
// Points; answers the length round the closed polygon. Fewer than three
// distinct points give the open curve of InterpolateThroughPoints.
Double InterpolateClosedThroughPoints(std::vector<TCADPoint3D>& Points, Integer Parts, std::vector<TCADPoint3D>& Curve);

// The box of the points with finite coordinates (empty when there are none).
inline void PointListBox(const std::vector<TCADPoint3D>& Points, TCADBox3D& Box) {
  InitEmptyBox(Box);
  bool Any = false;
  Double X1 = 0, Y1 = 0, Z1 = 0, X2 = 0, Y2 = 0, Z2 = 0;
  for (const TCADPoint3D& P : Points) {
    if (!(std::isfinite(P.x) && std::isfinite(P.y) && std::isfinite(P.z))) continue;
    if (!Any) {
      X1 = X2 = P.x;
      Y1 = Y2 = P.y;
      Z1 = Z2 = P.z;
      Any = true;
      continue;
    }
    X1 = P.x < X1 ? P.x : X1;
    X2 = P.x > X2 ? P.x : X2;
    Y2 = P.y < Y2 ? P.y : Y2;
    Y1 = P.y > Y1 ? P.y : Y1;
    Z1 = P.z < Z1 ? P.z : Z1;
    Z2 = P.z > Z2 ? P.z : Z2;
  }
  if (Any) Box = {X1, Y1, Z1, X2, Y2, Z2};
}

// The pieces of an arc of radius R over Sweep radians whose chords stray at
// most Tolerance from it (the sagitta R (1 - cos(a / 2)) of a piece over the
// angle a), at most Parts; Parts when Tolerance is 0 or less.
Integer ArcPieces(Double R, Double Sweep, Double Tolerance, Integer Parts);

// Calls Emit(K, cos t, sin t) for t = Start + K * Step, K = First..Last.
// The angles are turned on by one rotation per step and taken afresh every
// eighth step, which keeps them within a few units in the last place.
template <class F>
void SweepAngles(Double Start, Double Step, int First, int Last, F&& Emit) {
  const Double CS = std::cos(Step), SN = std::sin(Step);
  Double C = 0, S = 0;
  for (int K = First; K <= Last; ++K) {
    if (K == First || (K & 7) == 0) {
      const Double T = Start + K * Step;
      C = std::cos(T);
      S = std::sin(T);
    } else {
      const Double NC = C * CS - S * SN;
      S = S * CS + C * SN;
      C = NC;
    }
    Emit(K, C, S);
  }
}

// How a curve is cut finer where a window shows it (CutInWindow).
struct TcdWindowCut {
  // The window, in x and y as Seen gives them.
  const TcdDashWindow* Window = nullptr;
  // How far a chord may stray from the curve.
  Double Tolerance = 0;
  // The curve turns about a centre at most this far from it, evenly with
  // its parameter (a circle, or an ellipse within its major circle).
  Double Radius = 0;
  // How far beside the curve its figure reaches (a band along it): the
  // band's edge is cut as finely, and a piece reaches the window by it.
  Double Reach = 0;
};

// The piece of a curve from parameter T0 (point P0, given already) to T1
// (point P1), cut where it reaches into the window until its chords stray
// at most the tolerance: Emit(T0, T1, P1) for each piece in turn. A piece
// beside the window stays whole, and so does one whose parameters no
// longer part when split (a centre or angle so large that its steps round
// back to its ends). At(T) is the curve's point at T, Seen(P) where the
// window sees P (x and y). Made counts the pieces given: beyond MostPoints
// no piece is cut further (a window of a few pixels on a curve of 10^12 of
// them needs a few hundred).
template <class FAt, class FSeen, class FEmit>
void CutInWindow(const TcdWindowCut& Cut, Double T0, const TCADPoint3D& P0, Double T1, const TCADPoint3D& P1,
                 size_t& Made, FAt&& At, FSeen&& Seen, FEmit&& Emit) {
  constexpr size_t MostPoints = size_t{1} << 20;
  // The most steps a piece is split into at once.
  constexpr Integer MostSplit = 64;
  const Double Outer = Cut.Radius + Cut.Reach;
  const Double Fine = 2 * std::acos(std::max(-1.0, 1 - Cut.Tolerance / Outer));
  struct TPiece {
    Double T0, T1;
    TCADPoint3D P0, P1;
  };
  // Whether a piece is to be split, and into how many steps (0: kept).
  auto Steps = [&](const TPiece& Piece) -> Integer {
    const Double D = Piece.T1 - Piece.T0;
    const Double H = std::sin(D / 4);
    const Double Off = 2 * Outer * H * H;
    // A curve about a centre at infinity (a bulge of 1e300) has no piece
    // to place finer.
    if (!(Off > Cut.Tolerance) || !std::isfinite(Outer) || Made >= MostPoints) return 0;
    // A piece of more than a quarter turn may reach beyond the box of its
    // chord and stray: it is split wherever it lies.
    if (std::fabs(D) <= std::numbers::pi / 2) {
      const TCADPoint3D A = Seen(Piece.P0), B = Seen(Piece.P1);
      if (!std::isfinite(A.x + A.y + B.x + B.y)) return 0;
      const Double Wide = Off + Cut.Reach;
      const TcdDashWindow& W = *Cut.Window;
      if (std::max(A.x, B.x) + Wide < W.Left || std::min(A.x, B.x) - Wide > W.Right ||
          std::max(A.y, B.y) + Wide < W.Top || std::min(A.y, B.y) - Wide > W.Bottom)
        return 0;
    }
    // As many steps as the tolerance asks for, at most MostSplit at once.
    Double Wanted = std::ceil(std::fabs(D) / Fine);
    if (!(Wanted >= 2)) Wanted = 2;
    const auto N = static_cast<Integer>(std::min<Double>(Wanted, MostSplit));
    // Steps that round back to the piece's ends would split it into itself
    // again and again.
    const Double First = Piece.T0 + D / N, Last = Piece.T0 + D * (N - 1) / N;
    if (First == Piece.T0 || Last == Piece.T1) return 0;
    return N;
  };
  const TPiece Whole{T0, T1, P0, P1};
  if (Steps(Whole) == 0) {
    Emit(T0, T1, P1);
    ++Made;
    return;
  }
  // The pieces still to be looked at, the next one last: a list rather
  // than calls within calls, whose depth the stack could not hold.
  std::vector<TPiece> Pending{Whole};
  while (!Pending.empty()) {
    const TPiece Piece = Pending.back();
    Pending.pop_back();
    const Integer N = Steps(Piece);
    if (N == 0) {
      Emit(Piece.T0, Piece.T1, Piece.P1);
      ++Made;
      continue;
    }
    const Double D = Piece.T1 - Piece.T0;
    const size_t Base = Pending.size();
    Double Ta = Piece.T0;
    TCADPoint3D Pa = Piece.P0;
    for (Integer K = 1; K <= N; ++K) {
      const Double Tb = K == N ? Piece.T1 : Piece.T0 + D * K / N;
      const TCADPoint3D Pb = K == N ? Piece.P1 : At(Tb);
      Pending.push_back({Ta, Tb, Pa, Pb});
      Ta = Tb;
      Pa = Pb;
    }
    std::reverse(Pending.begin() + static_cast<std::ptrdiff_t>(Base), Pending.end());
  }
}

}  // namespace cad_entities

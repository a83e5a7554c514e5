#pragma once
// Internal helpers of the entity classes: the box of a point list and the
// sampling of a circle by equal angular steps.
#include "cad/model/core/CADConsts.h"
#include "cad/model/core/CADRecords.h"

#include <cmath>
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

}  // namespace cad_entities

#pragma once
// Helpers of the filled-area tests: boundaries of line edges.
#include "cad/model/fills/CADFills.h"

#include <cmath>
#include <memory>
#include <vector>

inline void AddLineEdge(Tcd2DBoundaryList& Path, TCADPoint2D A, TCADPoint2D B) {
  auto E = std::make_unique<Tcd2DLine>();
  E->SetStartPoint(A);
  E->SetEndPoint(B);
  Path.Add(std::move(E));
}

// A closed loop of line edges through the points.
inline void AddLoop(TcdCADCurvePolygon& Polygon, const std::vector<TCADPoint2D>& Points, Byte Flags = 0) {
  Tcd2DBoundaryList* Path = Polygon.AddBoundary(Flags);
  for (size_t I = 0; I < Points.size(); ++I) AddLineEdge(*Path, Points[I], Points[(I + 1) % Points.size()]);
}

inline Double PiecesLength(const std::vector<TCADPoint3D>& P) {
  Double L = 0;
  for (size_t I = 0; I + 1 < P.size(); I += 2) L += std::hypot(P[I + 1].x - P[I].x, P[I + 1].y - P[I].y);
  return L;
}

// The hatch's pieces as its patterns cut them in drawing units.
inline std::vector<TCADPoint3D> CutPieces(const TcdCADHatch& H) {
  std::vector<TCADPoint3D> All;
  H.WalkPieces(nullptr, [&](const std::vector<TCADPoint3D>& Pairs) {
    All.insert(All.end(), Pairs.begin(), Pairs.end());
    return true;
  });
  return All;
}

#pragma once
// Helpers of the drawable geometry tests: vertices appended as the readers
// do, dashed line types, and point comparisons.
#include "cad/model/core/CADConsts.h"
#include "cad/model/database/DXFConverter.h"
#include "cad/model/entities/DXFCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

inline TcdDXFVertex* AddVertex(TcdDXFPolyline& Owner, TCADPoint3D P, Double Bulge = 0, Single StartWidth = 0,
                               Single EndWidth = 0, Byte Flags = 0) {
  auto V = std::make_unique<TcdDXFVertex>();
  V->SetPoint(P);
  V->SetBulge(Bulge);
  V->SetStartWidth(StartWidth);
  V->SetEndWidth(EndWidth);
  V->SetFlags(Flags);
  std::unique_ptr<TcdDXFEntity> E = std::move(V);
  EXPECT_TRUE(Owner.AppendChildEntity(E));
  // The polyline holds its vertices by value: the one in its array.
  return Owner.VertexAt(Owner.VertexCount() - 1);
}

inline void AddVertices(TcdDXFPolyline& Owner, std::initializer_list<TCADPoint3D> Points) {
  for (const TCADPoint3D& P : Points) AddVertex(Owner, P);
}

// A line type of the given dash lengths.
inline std::unique_ptr<TcdDXFLineType> MakeLineType(std::initializer_list<Single> Elements) {
  auto T = std::make_unique<TcdDXFLineType>();
  for (Single E : Elements) T->Lines().AddDashLength(E);
  return T;
}

inline ::testing::AssertionResult PointNear(const TCADPoint3D& A, const TCADPoint3D& B, Double Tolerance = 1e-9) {
  if (std::fabs(A.x - B.x) <= Tolerance && std::fabs(A.y - B.y) <= Tolerance && std::fabs(A.z - B.z) <= Tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << A.x << ", " << A.y << ", " << A.z << ") is not (" << B.x << ", "
                                       << B.y << ", " << B.z << ")";
}

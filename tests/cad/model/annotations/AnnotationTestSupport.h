#pragma once
// Helpers of the annotation tests: dimensions and leaders made in the
// readers' calling order, the parts of a generated block by class, and a
// visit that records what the picture would draw.
#include "cad/model/annotations/DXFAnnotations.h"
#include "cad/model/core/CADConsts.h"
#include "cad/model/database/DXFConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

inline ::testing::AssertionResult Near(const TCADPoint3D& A, const TCADPoint3D& B, Double Tolerance = 1e-9) {
  if (std::fabs(A.x - B.x) <= Tolerance && std::fabs(A.y - B.y) <= Tolerance && std::fabs(A.z - B.z) <= Tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << A.x << ", " << A.y << ", " << A.z << ") is not (" << B.x << ", "
                                       << B.y << ", " << B.z << ")";
}

// Appends to a container as the readers do (finished when a drawing is
// given); the pointer stays valid while the container lives.
template <class T>
T* AppendTo(TcdDXFEntity* Owner, std::unique_ptr<T> Entity, TcdDXFConverter* Converter = nullptr) {
  T* Raw = Entity.get();
  std::unique_ptr<TcdDXFEntity> E = std::move(Entity);
  if (!Owner->AppendChildEntity(E)) return nullptr;
  if (Converter) Converter->FinishEntityLoading(Raw);
  return Raw;
}

struct TDimensionValues {
  TCADPoint3D Def1, Def2, DefPoint, Text;
  Byte Flags = 0;
  std::string Override;
};

// A dimension without a block, read into the model layout and finished.
inline TcdDXFDimension* AddDimension(TcdDXFConverter& C, const TDimensionValues& V, Double ArrowSize = 0) {
  auto D = std::make_unique<TcdDXFDimension>();
  D->SetDeferredConverter(&C);
  D->SetStyle(C.DimStyleByName("STANDARD"));
  D->SetDefPoint(V.DefPoint);
  D->TextPosition = V.Text;
  D->SetLinDefPoint1(V.Def1);
  D->SetLinDefPoint2(V.Def2);
  D->Flags = V.Flags;
  D->SetTextOverride(V.Override);
  if (ArrowSize > 0) D->SetArrowSize(ArrowSize);
  return AppendTo(C.ModelLayout()->Block(), std::move(D), &C);
}

// The children of a block of one exact kind, in order.
template <class T>
std::vector<T*> PartsOf(const TcdDXFBlock* Block, TCADEntityKind Kind) {
  std::vector<T*> Out;
  if (!Block) return Out;
  for (const auto& Child : Block->Children())
    if (Child->GetEntityKind() == Kind)
      if (auto* P = dynamic_cast<T*>(Child.get())) Out.push_back(P);
  return Out;
}

// What a visit of the drawing reaches: each simple entity with the
// reference it is drawn in (and the one around that) and the matrix.
struct TDrawn {
  TcdDXFEntity* Entity;
  TcdDXFInsert* Insert;
  TcdDXFInsert* Outer;
  TCADMatrix4x3 Matrix;
};

inline std::vector<TDrawn> DrawDrawing(TcdDXFConverter& C) {
  TCADDrawParams P;
  P.Matrix = IdentityMatrix4x3();
  std::vector<TDrawn> Out;
  C.IterateEntities(&P, [&](TcdDXFEntity* E) {
    Out.push_back({E, P.Insert, P.Insert ? P.Insert->OwnerInsert() : nullptr, P.Matrix});
    return true;
  }, nullptr);
  return Out;
}

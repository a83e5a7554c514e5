// Leaders: a path through the vertices with an arrowhead at the first one.
// The arrowhead is a block reference of the leader's own; the arrow block
// (the file's, found by its block record handle, or one made once per
// drawing) is shared with other leaders and dimensions and never changed
// here: a leader whose arrow does not fit its first segment simply does not
// draw its arrowhead.
#include "cad/model/annotations/DXFAnnotations.h"

#include "cad/model/core/CADConsts.h"
#include "cad/model/database/DXFConverter.h"
#include "cad/model/entities/CurveSampling.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"

#include <cmath>

TcdDXFLeader::TcdDXFLeader() : FArrow(std::make_unique<TcdDXFInsert>()) {}

TcdDXFLeader::~TcdDXFLeader() = default;

void TcdDXFLeader::SetArrowSize(Single Value) {
  FArrowSize = Value;
  DimScale = 1;
}

void TcdDXFLeader::SetVisibleFlag(bool Value) {
  TcdDXFSpline::SetVisibleFlag(Value);
  FArrow->SetVisibleFlag(Value);
}

void TcdDXFLeader::SetColorCode(Integer Value) {
  TcdDXFSpline::SetColorCode(Value);
  FArrow->SetColorCode(Value);
}

void TcdDXFLeader::AssignEntity(const TcdDXFEntity& Source) {
  TcdDXFSpline::AssignEntity(Source);
  const auto* S = dynamic_cast<const TcdDXFLeader*>(&Source);
  if (!S || S == this) return;
  DimScale = S->DimScale;
  FArrowSize = S->FArrowSize;
  ArrowHeadOn = S->ArrowHeadOn;
  AssociatedValue = S->AssociatedValue;
  FArrowRotation = S->FArrowRotation;
  ArrowBlockHandle = S->ArrowBlockHandle;
  IsSpline = S->IsSpline;
}

bool TcdDXFLeader::IterateForDrawing(TcdDXFConverter* Converter, const TcdSimpleCallback& OnSimple,
                                     const TcdCompositeCallback& OnComposite) {
  const bool Result = TcdDXFSpline::IterateForDrawing(Converter, OnSimple, OnComposite);
  if (!Converter || !GetVisibleFlag() || !FArrowShown || !FArrow->Block()) return Result;
  // The arrowhead is drawn as part of the leader: its block's entities, not
  // the reference itself.
  const Byte Saved = Converter->InsertExpansionFlag();
  TScopeGuard Restore([Converter, Saved] { Converter->SetInsertExpansionFlag(Saved); });
  Converter->SetInsertExpansionFlag(1);
  FArrow->IterateForDrawing(Converter, OnSimple, OnComposite);
  return Result;
}

void TcdDXFLeader::FinishLoading(TcdDXFConverter* Converter) {
  if (Converter) FConverter = Converter;
  FArrowShown = false;
  const Integer N = ControlCount() - 1;
  if (N <= 0) {
    TcdDXFSpline::FinishLoading(Converter);
    return;
  }
  const TCADPoint3D& P0 = ControlPoints.front();
  FFirstVertex = P0;
  FLastVertex = ControlPoints.back();

  // The arrow points away from the path: along P0 - Pk of the first vertex
  // Pk apart from P0.
  Integer Index = 1;
  for (Integer K = 1; K <= N; ++K) {
    const TCADPoint3D& P = ControlPoints[static_cast<size_t>(K)];
    const Double D = Distance3D(P0, P);
    if (!(D >= 1e-6)) continue;
    const Double Sign = P0.y - P.y >= 0 ? 1 : -1;
    FArrowRotation = static_cast<Single>(RadiansToDegrees(SafeArcCos((P0.x - P.x) / D)) * Sign);
    Index = K;
    break;
  }

  // A spline path gets its knots from the vertex distances; they are derived
  // again on every finishing.
  if (IsSpline) {
    Knots.clear();
    Knots.push_back(0);
    Knots.push_back(0);
    Single Sum = 0;
    for (Integer K = 1; K <= N; ++K) {
      Sum += static_cast<Single>(
          Distance3D(ControlPoints[static_cast<size_t>(K - 1)], ControlPoints[static_cast<size_t>(K)]));
      Knots.push_back(Sum);
    }
    for (Integer I = 0; I < 3; ++I) Knots.push_back(Sum);
  }
  TcdDXFSpline::FinishLoading(Converter);
  PlaceArrow(FConverter, Index);
}

// A spline path runs through every vertex, leaving the first along the
// first segment (where the arrowhead points) and reaching the last along the
// last segment.
void TcdDXFLeader::BuildSplineCurve(Integer Parts) {
  if (!IsSpline || ControlCount() < 3) {
    TcdDXFSpline::BuildSplineCurve(Parts);
    return;
  }
  // The tangents are those of the first and last segments of length.
  std::vector<TCADPoint3D> Vertices;
  for (const TCADPoint3D& P : ControlPoints)
    if (Vertices.empty() || Distance3D(Vertices.back(), P) != 0) Vertices.push_back(P);
  auto Direction = [](const TCADPoint3D& From, const TCADPoint3D& To) {
    const Double D = Distance3D(From, To);
    if (!(D > 0) || !std::isfinite(D)) return TCADPoint3D{0, 0, 0};
    return TCADPoint3D{(To.x - From.x) / D, (To.y - From.y) / D, (To.z - From.z) / D};
  };
  const size_t N = Vertices.size();
  const TCADPoint3D Start = N >= 2 ? Direction(Vertices[0], Vertices[1]) : TCADPoint3D{0, 0, 0};
  const TCADPoint3D End = N >= 2 ? Direction(Vertices[N - 2], Vertices[N - 1]) : TCADPoint3D{0, 0, 0};
  cad_entities::InterpolateThroughPoints(Vertices, Start, End, Parts, FCurvePoints);
}

TcdDXFBlock* TcdDXFLeader::FindOrMakeArrowBlock(TcdDXFConverter* Converter) {
  TcdDXFSection* Blocks = Converter ? Converter->Blocks() : nullptr;
  if (!Blocks) return nullptr;
  auto ByOwner = [Blocks](const std::string& Owner) -> TcdDXFBlock* {
    if (Owner.empty()) return nullptr;
    for (size_t I = 0; I < Blocks->Children().size(); ++I)
      if (auto* B = dynamic_cast<TcdDXFBlock*>(Blocks->Children()[I].get()); B && B->OwnerHandle() == Owner)
        return B;
    return nullptr;
  };
  if (TcdDXFBlock* B = ByOwner(UpperCase(ArrowBlockHandle))) return B;
  if (TcdDXFBlock* B = GeneratedSharedBlock(Converter, CADLeaderArrowBlockName)) return B;

  auto Solid = std::make_unique<TcdDXFSolid>();
  Solid->SetPoint({-1, 1.0 / 6, 0});
  Solid->SetPoint1({0, 0, 0});
  Solid->SetPoint2({-1, 1.0 / 6, 0});
  Solid->SetPoint3({-1, -1.0 / 6, 0});
  Solid->SetColorCode(FPen.Color);
  Solid->SetEntityLayer(FLayer);
  if (Converter->OnEntityCreated) Converter->OnEntityCreated(Solid.get());
  Converter->FinishEntityLoading(Solid.get());
  auto Block = std::make_unique<TcdDXFBlock>();
  Block->SetConverter(Converter);
  Block->SetEntityLayer(FLayer);
  Block->SetName(CADLeaderArrowBlockName);
  Block->SetOwnerHandle(CADLeaderArrowOwner);
  std::unique_ptr<TcdDXFEntity> Child = std::move(Solid);
  Block->AppendChildEntity(Child);
  Converter->FinishEntityLoading(Block.get());
  for (const auto& C : Block->Children()) C->SetColorCode(CADColorByBlock);
  return AppendSharedBlock(Converter, std::move(Block), CADLeaderArrowBlockName);
}

void TcdDXFLeader::PlaceArrow(TcdDXFConverter* Converter, Integer Index) {
  FArrow->SetEntityLayer(FLayer);
  if (ArrowHeadOn == 0 || !Converter) return;
  if (FArrowSize == 0) FArrowSize = static_cast<Single>(Converter->Header().DIMASZ);
  if (DimScale == 0) DimScale = static_cast<Single>(Converter->Header().DIMSCALE);
  const Double Size = static_cast<Double>(DimScale) * FArrowSize;
  const Double D = Distance3D(ControlPoints.front(), ControlPoints[static_cast<size_t>(Index)]);
  // An arrow longer than 0.7 of its segment would cover it: not drawn.
  if (!(Size <= 0.7 * D)) return;
  if (!FArrow->Block()) FArrow->SetBlock(FindOrMakeArrowBlock(Converter));
  FArrow->SetInsertRotation(FArrowRotation);
  FArrow->SetScale({Size, Size, Size});
  FArrow->SetColorCode(FPen.Color);
  FArrow->SetBasePoint(FFirstVertex);
  Converter->FinishEntityLoading(FArrow.get());
  FArrowShown = true;
  TCADBox3D B;
  FArrow->GetEntityBox(B);
  UnionBox(FBox, B);
}

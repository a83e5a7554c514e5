/*
 * Places a viewport on its sheet and draws the model layout through it. FinishLoading turns the
 * stored centre, size and view values into the box, scale and view matrix that IterateForDrawing
 * relies on, so it has to run before drawing. For the model pass, drawing borrows the converter's
 * shared state (parent matrix, draw parameters, view box, clipping, layer marks) and a scope guard
 * puts it back on leaving.
 */
#include "cad/model/database/DXFViewport.h"

#include "cad/model/core/CADConsts.h"
#include "cad/model/core/CADVectors.h"
#include "cad/model/database/DXFConverter.h"
#include "platform/rtl/ScopeGuard.h"

#include <algorithm>

TcdDXFViewport::TcdDXFViewport() : FViewMatrix(IdentityMatrix4x3()) {
  InitEmptyBox(FBox);
  InitEmptyBox(FLoadBox);
}

// With an owner block the number alone decides; without one, ID 1 also needs a positive number.
// The defaults (Status 1, ID 1, Number -1, no block) are therefore inactive, and setting Number to
// 2 makes them active.
bool TcdDXFViewport::IsActiveView() const {
  if ((StatusFlags & CADViewportOffFlag) != 0) return false;
  if (OwnerBlock) return Number > 0;
  return Status > 0 && !(ID == 1 && Number <= 0);
}

void TcdDXFViewport::GetEntityBox(TCADBox3D& Box) const {
  if (IsActiveView() || Status == 0)
    Box = FBox;
  else
    InitEmptyBox(Box);
}

void TcdDXFViewport::FinishLoading(TcdDXFConverter* Converter) {
  FConverter = Converter;
  // The first corner is top left and the second bottom right, so y1 is the larger y.
  FBox = {Center.x - Width / 2.0, Center.y + Height / 2.0, 0, Center.x + Width / 2.0, Center.y - Height / 2.0, 0};
  FLoadBox = FBox;
  // Zero heights are replaced to keep the division defined: Height 10 with ViewHeight 50 gives
  // 0.2, and a ViewHeight of 0 gives 1.
  const Double S = Height != 0 ? Height : 1.0;
  const Double V = ViewHeight != 0 ? ViewHeight : S;
  FScale = S / V;
  if (ViewDirection == TCADPoint3D{0, 0, 0}) ViewDirection = {0, 0, 1};
  const TCADMatrix4x3 M = ViewDirectionMatrix(ViewDirection, TwistAngle);
  const TCADPoint3D T = TransformPoint3D(ViewTarget, M);
  // Chosen so that the view centre lands on Center: with T.x 100, ViewCenter.x 20, scale 0.2 and
  // Center.x 50 the offset is 26, and 120 * 0.2 + 26 = 50.
  const TCADPoint3D Offset{Center.x - (T.x + ViewCenter.x) * FScale, Center.y - (T.y + ViewCenter.y) * FScale,
                           Center.z - T.z * FScale};
  FViewMatrix = MultiplyAffine(M, MakeScaleOffsetMatrix({FScale, FScale, FScale}, Offset));
  TcdDXFPenEntity::FinishLoading(Converter);
}

// The clip entity and owner block are shared with the source, not cloned. FBox and FLoadBox are
// not taken over; FinishLoading derives them from the copied values.
void TcdDXFViewport::AssignEntity(const TcdDXFEntity& Source) {
  TcdDXFPenEntity::AssignEntity(Source);
  const auto* S = dynamic_cast<const TcdDXFViewport*>(&Source);
  if (!S || S == this) return;
  BackClip = S->BackClip;
  ClipEntity = S->ClipEntity;
  ClipBoundaryHandle = S->ClipBoundaryHandle;
  StatusFlags = S->StatusFlags;
  FrontClip = S->FrontClip;
  FrozenLayers = S->FrozenLayers;
  FViewMatrix = S->FViewMatrix;
  ViewCenter = S->ViewCenter;
  ViewHeight = S->ViewHeight;
  Number = S->Number;
  OwnerBlock = S->OwnerBlock;
  Center = S->Center;
  Height = S->Height;
  Width = S->Width;
  FScale = S->FScale;
  Status = S->Status;
  ID = S->ID;
  ViewDirection = S->ViewDirection;
  ViewTarget = S->ViewTarget;
  TwistAngle = S->TwistAngle;
  FrameFlag = S->FrameFlag;
  ApplicationName = S->ApplicationName;
}

TcdDXFEntity* TcdDXFViewport::FindClipEntity(TcdDXFConverter* Converter) const {
  if (ClipEntity) return ClipEntity;
  if (ClipBoundaryHandle == 0) return nullptr;
  auto Search = [&](const TcdDXFEntity* Group) -> TcdDXFEntity* {
    for (Integer I = 0; I < Group->CountChildEntities(); ++I) {
      TcdDXFEntity* E = Group->ChildEntityAt(I);
      if (E && E->GetEntityHandle() == ClipBoundaryHandle) return E;
    }
    return nullptr;
  };
  // An owner block settles the search: when it lacks the handle, the current block is not tried.
  if (OwnerBlock) return Search(static_cast<const TcdDXFEntity*>(static_cast<const TcdDXFGroup*>(OwnerBlock)));
  if (!Converter) return nullptr;
  if (TcdDXFBlock* B = Converter->CurrentBlock())
    return Search(static_cast<const TcdDXFEntity*>(static_cast<const TcdDXFGroup*>(B)));
  return nullptr;
}

bool TcdDXFViewport::IterateForDrawing(TcdDXFConverter* Converter, const TcdSimpleCallback& OnSimple,
                                       const TcdCompositeCallback& OnComposite) {
  if (!IsActiveView()) {
    // Status 0 still draws its own entity and reports itself, but never the model.
    if (Status != 0) return false;
    const bool Result = TcdDXFPenEntity::IterateForDrawing(Converter, OnSimple, OnComposite);
    if (OnComposite) OnComposite(this);
    return Result;
  }
  const bool Result = TcdDXFPenEntity::IterateForDrawing(Converter, OnSimple, OnComposite);
  // Met while a viewport already shows the model (placed in the model
  // layout, or in a block inserted there): the frame only.
  if (!Converter || Converter->InsideViewport) return Result;
  TCADDrawParams* Params = Converter->DrawParams();
  TcdDXFLayout* Model = Converter->ModelLayout();
  if (!Params || !Model) return Result;

  TCADMatrix4x3 Cumulative;
  TcdDXFConverter* Outer = Converter->CumulativeParentMatrix(Cumulative);
  const TCADMatrix4x3 SavedParent = Outer->ParentMatrix();
  const TCADDrawParams SavedParams = *Params;
  std::vector<TcdDXFLayer*> Marked;
  // Everything is put back also when a callback raises.
  TScopeGuard Restore([&] {
    *Params = SavedParams;
    TCADBox3D Empty;
    InitEmptyBox(Empty);
    Converter->SetViewBox(Empty);
    Converter->SetViewClipping(false);
    for (TcdDXFLayer* L : Marked) L->SetFrozenInViewport(false);
    Outer->SetParentMatrix(SavedParent);
    Converter->InsideViewport = false;
  });
  Outer->SetParentMatrix(MultiplyAffine(FViewMatrix, SavedParent));
  Converter->SetViewClipping(true);
  TCADBox3D View;
  InitEmptyBox(View);
  // Needs the sheet's matrix, so this must come before Params->Matrix takes in the view.
  ExtendBox3D(View, TransformPoint3D(FBox.Corner1(), Params->Matrix));
  ExtendBox3D(View, TransformPoint3D(FBox.Corner2(), Params->Matrix));
  NormalizeBox(View);
  Converter->SetViewBox(View);
  if (!FrozenLayers.empty()) {
    const Integer Count = Converter->CountInSection(CADSectionLayer);
    for (Integer I = 0; I < Count; ++I) {
      TcdDXFLayer* L = Converter->LayerAt(I);
      // Layers already marked are skipped, so that Restore clears only the marks made here.
      if (!L || L->FrozenInViewport()) continue;
      if (std::find(FrozenLayers.begin(), FrozenLayers.end(), L->GetEntityHandle()) != FrozenLayers.end()) {
        L->SetFrozenInViewport(true);
        Marked.push_back(L);
      }
    }
  }
  Params->Matrix = MultiplyAffine(FViewMatrix, Params->Matrix);
  Params->Rotation = MatrixHasRotation(Params->Matrix) ? 1 : 0;
  Params->Insert = nullptr;
  Params->ScaleX = 0;
  Params->ScaleY = 0;
  Converter->InsideViewport = true;
  Model->IterateEntities(Converter, OnSimple, OnComposite);
  *Params = SavedParams;
  // The sheet's parameters are back for this call, while clipping, layer marks and InsideViewport
  // last until Restore runs on return.
  if (OnComposite) OnComposite(this);
  return Result;
}

// Blocks and block references: finishing with cycle protection, the block
// matrix, deferred resolution of blocks read after their references, and the
// nested visit for drawing.
#include "cad/model/database/DXFEntities.h"

#include "cad/model/core/CADConsts.h"
#include "cad/model/core/CADVectors.h"
#include "cad/model/database/DXFConverter.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cmath>

namespace {

std::string TrimmedText(const std::string& S) { return Trim(S); }

TCADMatrix4x3 Translation(const TCADPoint3D& Offset) {
  return MakeScaleOffsetMatrix({1, 1, 1}, Offset);
}

// Whether a child of a block counts for the block's box: as in the layouts'
// extents, a point the drawing hides does not (a hidden point far off
// stretched every insert of its block out to it).
bool CountsForBlockBox(const TcdDXFEntity* Child, const TcdDXFConverter* Converter) {
  if (!Child->GetVisibleFlag()) return false;
  if (Converter && Converter->HidesPoint(*Child)) return false;
  if (Child->IsAttributeDefinition()) {
    const Byte Flags = Child->AttributeFlags();
    if (Flags == 0 || (Flags & 1)) return false;
  }
  return true;
}

// Hull points kept for one block at most; past it the corners of their box
// stand for them (a box that may be larger when turned, never smaller).
constexpr size_t MaxHullPoints = 20000;

Double Cross(const TCADPoint3D& O, const TCADPoint3D& A, const TCADPoint3D& B) {
  return (A.x - O.x) * (B.y - O.y) - (A.y - O.y) * (B.x - O.x);
}

// Keeps of Points (sorted by x, then y, all of one z) the corners of their
// convex hull, appended to Out.
void AppendPlaneHull(const TCADPoint3D* Points, size_t Count, std::vector<TCADPoint3D>& Out) {
  if (Count <= 2) {
    Out.insert(Out.end(), Points, Points + Count);
    return;
  }
  std::vector<TCADPoint3D> Hull(2 * Count);
  size_t K = 0;
  for (size_t I = 0; I < Count; ++I) {
    while (K >= 2 && Cross(Hull[K - 2], Hull[K - 1], Points[I]) <= 0) --K;
    Hull[K++] = Points[I];
  }
  for (size_t I = Count - 1, Lower = K + 1; I-- > 0;) {
    while (K >= Lower && Cross(Hull[K - 2], Hull[K - 1], Points[I]) <= 0) --K;
    Hull[K++] = Points[I];
  }
  Out.insert(Out.end(), Hull.begin(), Hull.begin() + static_cast<std::ptrdiff_t>(K - 1));
}

// Reduces Points to the corners of the convex hull of each plane of equal z
// (together they hold every corner of the hull in space), without points
// that are not finite.
void ReduceToHull(std::vector<TCADPoint3D>& Points) {
  std::erase_if(Points, [](const TCADPoint3D& P) {
    return !(std::isfinite(P.x) && std::isfinite(P.y) && std::isfinite(P.z));
  });
  if (Points.size() <= 4) return;
  std::sort(Points.begin(), Points.end(), [](const TCADPoint3D& A, const TCADPoint3D& B) {
    if (A.z != B.z) return A.z < B.z;
    if (A.x != B.x) return A.x < B.x;
    return A.y < B.y;
  });
  Points.erase(std::unique(Points.begin(), Points.end(),
                           [](const TCADPoint3D& A, const TCADPoint3D& B) {
                             return A.x == B.x && A.y == B.y && A.z == B.z;
                           }),
               Points.end());
  std::vector<TCADPoint3D> Kept;
  for (size_t First = 0; First < Points.size();) {
    size_t Last = First + 1;
    while (Last < Points.size() && Points[Last].z == Points[First].z) ++Last;
    AppendPlaneHull(Points.data() + First, Last - First, Kept);
    First = Last;
  }
  if (Kept.size() > MaxHullPoints) {
    TCADBox3D Box;
    InitEmptyBox(Box);
    for (const TCADPoint3D& P : Kept) ExtendBox3D(Box, P);
    Kept.clear();
    ForEachBoxCorner(Box, true, [&Kept](const TCADPoint3D& P) { Kept.push_back(P); });
  }
  Points = std::move(Kept);
}

}  // namespace

// --- TcdDXFBlock ----------------------------------------------------------------------

void TcdDXFBlock::SetName(const std::string& Value) { FName = TrimmedText(Value); }

void TcdDXFBlock::SetOwnerHandle(const std::string& Value) { FOwnerHandle = UpperCase(Value); }

void TcdDXFBlock::SetXrefPath(const std::string& Value) { FXrefPath = TrimmedText(Value); }

std::string TcdDXFBlock::GetEntityName() const {
  return FName.empty() ? TcdDXFEntity::GetEntityName() : FName;
}

bool TcdDXFBlock::AppendChildEntity(std::unique_ptr<TcdDXFEntity>& Entity) {
  ++FOffered;
  if (!Entity) return false;
  const bool Taken = !FFinished && !Entity->IsSequenceEnd();
  // Only a viewport the block keeps is numbered: a refused one is freed by
  // the caller and must not stay the block's first viewport.
  if (Taken && Entity->IsViewport()) {
    NumberViewport(Entity.get());
    Entity->SetViewportOwnerBlock(this);
  }
  if (Taken) FChildren.push_back(std::move(Entity));
  return Taken;
}

void TcdDXFBlock::FinishLoading(TcdDXFConverter* Converter) {
  // Finished already, or being finished further up: a block that reaches
  // itself through its references must not recurse.
  if (FFinished || FFinishing) return;
  if (Converter) FConverter = Converter;
  FFinishing = true;
  TScopeGuard Unmark([this] { FFinishing = false; });

  if ((FFlags & (4 | 32)) && !FXrefPath.empty() && !FXrefTried && FConverter) {
    FXrefTried = true;
    auto Xref = std::make_unique<TcdDXFXref>();
    Xref->SetEntityLayer(FLayer);
    if (Xref->LoadFromFile(FXrefPath, FConverter->XrefFolder(), FConverter->FileChain(), FConverter->XrefLibrary(),
                           &FConverter->LoadNotes())) {
      Xref->FinishLoading(FConverter);
      FXref = Xref.get();
      FChildren.push_back(std::move(Xref));
    } else {
      FConverter->LoadNotes().Add(Xref->FailureNote() ? Xref->FailureNote() : CADNoteMissingXref, FSourceStart,
                                  FXrefPath);
    }
  }

  TCADBox3D Box;
  InitEmptyBox(Box);
  FPendingIndex = -1;
  FHullKnown = false;
  for (size_t I = 0; I < FChildren.size(); ++I) {
    TcdDXFEntity* Child = FChildren[I].get();
    if (!CountsForBlockBox(Child, FConverter)) continue;
    TCADBox3D B;
    Child->GetEntityBox(B);
    UnionBox(Box, B);
    if (auto* Insert = dynamic_cast<TcdDXFInsert*>(Child); Insert && Insert->DeferredConverter()) {
      InitEmptyBox(Box);
      FPendingIndex = static_cast<Integer>(I);
      break;
    }
  }
  FBox = Box;
  FFinished = FPendingIndex == -1;
}

void TcdDXFBlock::MakeHull() const {
  if (FHullKnown || FHullBusy) return;
  FHullBusy = true;
  TScopeGuard Done([this] { FHullBusy = false; });
  FHull.clear();
  FHeight = 0;
  for (const auto& Child : FChildren) {
    if (!CountsForBlockBox(Child.get(), FConverter)) continue;
    Child->ForEachHullPoint([this](const TCADPoint3D& P) {
      FHull.push_back(P);
      // A large block is reduced on the way: the hull of the hull and the
      // points still to come is the hull of them all.
      if (FHull.size() >= 4 * MaxHullPoints) ReduceToHull(FHull);
    });
    if (const auto* Insert = dynamic_cast<const TcdDXFInsert*>(Child.get());
        Insert && Insert->Placed() && Insert->Block())
      FHeight = std::max(FHeight, 1 + Insert->Block()->NestingHeight());
  }
  ReduceToHull(FHull);
  FHull.shrink_to_fit();
  // An open block may still change.
  FHullKnown = FFinished;
}

const std::vector<TCADPoint3D>& TcdDXFBlock::HullPoints() const {
  MakeHull();
  return FHull;
}

Integer TcdDXFBlock::NestingHeight() const {
  MakeHull();
  return FHeight;
}

// --- TcdDXFInsert ---------------------------------------------------------------------

TcdDXFInsert::TcdDXFInsert() {
  FBlockMatrix = IdentityMatrix4x3();
  TcdDXFEntity::SetLineWeight(CADLineWeightByLayer);
}

void TcdDXFInsert::GetEntityBox(TCADBox3D& Box) const {
  if (FDeferred) const_cast<TcdDXFInsert*>(this)->ResolveDeferred();
  Box = FInsertBox;
}

TcdDXFEntity* TcdDXFInsert::ChildEntityAt(Integer Index) const {
  if (Index < 0 || Index >= CountChildEntities())
    throw EListError("List index out of bounds (" + IntToStr(Index) + "), " +
                     IntToStr(CountChildEntities()) + " attributes");
  return FAttributes[static_cast<size_t>(Index)].get();
}

bool TcdDXFInsert::AppendChildEntity(std::unique_ptr<TcdDXFEntity>& Entity) {
  if (!Entity || !Entity->IsAttribute()) return false;
  FAttributes.push_back(std::move(Entity));
  return true;
}

std::string TcdDXFInsert::GetEntityName() const {
  std::string Name = TcdDXFEntity::GetEntityName();
  if (FBlock) Name += " " + FBlock->Name();
  return Name;
}

TcdDXFBlock* TcdDXFInsert::LookupBlock(TcdDXFConverter* Converter, const std::string& Name) {
  TcdDXFBlock* B = Converter ? Converter->BlockByName(Name) : nullptr;
  // A name from the file never means a block the builders made (it can
  // only be free when they made it: the file lacks that block).
  if (B && B->Generated) B = nullptr;
  if (B)
    FPendingName.clear();
  else if (FPendingName.empty())
    FPendingName = Name;
  return B;
}

void TcdDXFInsert::ResolveDeferred() {
  TcdDXFConverter* C = FDeferred;
  if (!C) return;
  if (!FPendingName.empty()) FBlock = LookupBlock(C, FPendingName);
  if (FBlock && !FBlock->Finished() && !FBlock->Finishing()) FBlock->FinishLoading(C);
  FinishLoading(C);
}

void TcdDXFInsert::FinishLoading(TcdDXFConverter* Converter) {
  if (Converter) FConverter = Converter;
  InitEmptyBox(FInsertBox);
  FPlaced = false;
  TcdDXFConverter* C = FConverter;
  auto Note = [this, C](const char* Kind, const std::string& Name) {
    if (C && !FNoted) C->LoadNotes().Add(Kind, FSourceStart, Name);
    FNoted = true;
  };
  // Reached again while it is being finished: the insert lies inside its own
  // block. It is cut: no box, no expansion.
  if (FInProgress || FCycleCut || (FBlock && FBlock->Finishing())) {
    FCycleCut = true;
    FDeferred = nullptr;
    Note(CADNoteBlockCycle, FBlock ? FBlock->Name() : FPendingName);
    return;
  }
  FInProgress = true;
  TScopeGuard Done([this] { FInProgress = false; });

  if (!FBlock) {
    // Once the drawing is read a missing block is final: the insert adds
    // nothing and the block holding it can finish.
    if (FDeferred && !FDeferred->Reading()) {
      FDeferred = nullptr;
      if (!FPendingName.empty()) Note(CADNoteMissingBlock, FPendingName);
    }
    return;
  }
  if (!FBlock->Finished()) {
    if (C && C->NestingDepth() >= CADMaxBlockNesting) {
      FDeferred = nullptr;
      Note(CADNoteDeepNesting, FBlock->Name());
      return;
    }
    if (C) ++C->NestingDepth();
    TScopeGuard Depth([C] {
      if (C) --C->NestingDepth();
    });
    FBlock->FinishLoading(C);
  }
  if (FCycleCut) return;  // cut while its block was finished
  if (FBlock->PendingIndex() < 0) FDeferred = nullptr;
  if (FBlock->CountChildEntities() == 0 && FAttributes.empty()) return;
  if (FBlock->PendingIndex() >= 0) return;

  if (TcdDXFXref* X = FBlock->Xref(); X && C && X->Picture()) C->AddExternalConverter(X->Picture()->Converter());

  TCADBox3D BlockBox;
  FBlock->GetEntityBox(BlockBox);
  TCADPoint3D P = FBasePoint;
  if (IsNonDefaultExtrusion(FExtrusion)) OCSToWorldPoint(P, FExtrusion);
  ResetBlockMatrix();
  const TCADPoint3D Base = FBlock->BasePoint();
  FBlockMatrix = MultiplyAffine(FBlockMatrix, Translation({-Base.x, -Base.y, -Base.z}));
  FBlockMatrix = MultiplyAffine(FBlockMatrix, MakeScaleOffsetMatrix(FScale, {0, 0, 0}));
  FBlockMatrix = MultiplyAffine(FBlockMatrix, ExtrusionMatrix(FExtrusion, FRotation));
  FBlockMatrix = MultiplyAffine(FBlockMatrix, Translation(P));
  FPlaced = true;
  if (FBlock->CountChildEntities() > 0 && !IsEmptyBox(BlockBox)) {
    const Integer Columns = DrawnColumns(CADMaxInsertCells);
    const Integer Rows = DrawnRows(Columns, CADMaxInsertCells);
    if (Columns * Rows < static_cast<Int64>(FColumns) * FRows && !FCellsNoted && C) {
      FCellsNoted = true;
      C->LoadNotes().Add(CADNoteInsertCells, FSourceStart, FBlock->Name());
    }
    // The block's hull placed: the box of the placed geometry itself (the
    // corners of a box turned and turned again would grow with every level).
    ForEachPlacedCellPoint([this](const TCADPoint3D& P) { ExtendBox3D(FInsertBox, P); });
  }
  for (const auto& A : FAttributes) {
    if (A->AttributeFlags() & 1) continue;
    TCADBox3D B;
    A->GetEntityBox(B);
    UnionBox(FInsertBox, B);
  }
  if (!FLayer && C) FLayer = C->LayerByName("0");
  // A chain of references longer than a drawing expands is cut where it is
  // drawn: noted once, at the reference whose chain is one level too long.
  if (C && !FDepthNoted && 1 + FBlock->NestingHeight() == CADMaxBlockNesting + 1) {
    FDepthNoted = true;
    C->LoadNotes().Add(CADNoteDeepNesting, FSourceStart, FBlock->Name());
  }
}

void TcdDXFInsert::ForEachPlacedCellPoint(const TcdPointCallback& Callback) const {
  if (!FBlock) return;
  const std::vector<TCADPoint3D>& Hull = FBlock->HullPoints();
  if (Hull.empty()) return;
  // The cells form a grid: its four corner cells hold every other.
  const Integer Columns = DrawnColumns(CADMaxInsertCells);
  const Integer Rows = DrawnRows(Columns, CADMaxInsertCells);
  for (const Integer Column : {0, Columns - 1}) {
    for (const Integer Row : {0, Rows - 1}) {
      const TCADMatrix4x3 Cell = CellMatrix(Column, Row);
      for (const TCADPoint3D& P : Hull) Callback(TransformPoint3D(P, Cell));
      if (Rows == 1) break;
    }
    if (Columns == 1) break;
  }
}

void TcdDXFInsert::ForEachHullPoint(const TcdPointCallback& Callback) const {
  if (!Callback) return;
  if (FDeferred) const_cast<TcdDXFInsert*>(this)->ResolveDeferred();
  if (IsEmptyBox(FInsertBox)) return;
  if (!FPlaced || !FBlock) {
    TcdDXFEntity::ForEachHullPoint(Callback);
    return;
  }
  if (FBlock->CountChildEntities() > 0) ForEachPlacedCellPoint(Callback);
  for (const auto& A : FAttributes)
    if (!(A->AttributeFlags() & 1)) A->ForEachHullPoint(Callback);
}

void TcdDXFInsert::ResetBlockMatrix() { FBlockMatrix = IdentityMatrix4x3(); }

void TcdDXFInsert::SetCells(Integer Columns, Integer Rows, Double ColumnSpacing, Double RowSpacing) {
  FColumns = std::max<Integer>(1, Columns);
  FRows = std::max<Integer>(1, Rows);
  FColumnSpacing = std::isfinite(ColumnSpacing) ? ColumnSpacing : 0;
  FRowSpacing = std::isfinite(RowSpacing) ? RowSpacing : 0;
}

Integer TcdDXFInsert::DrawnColumns(Integer Budget) const {
  return std::clamp<Integer>(FColumns, 1, std::max<Integer>(1, Budget));
}

Integer TcdDXFInsert::DrawnRows(Integer Columns, Integer Budget) const {
  return std::clamp<Integer>(FRows, 1, std::max<Integer>(1, Budget / std::max<Integer>(1, Columns)));
}

TCADMatrix4x3 TcdDXFInsert::CellMatrix(Integer Column, Integer Row) const {
  TCADMatrix4x3 M = FBlockMatrix;
  if (Column == 0 && Row == 0) return M;
  // The cell's offset in the insert's plane, turned with it (the scale does
  // not apply), added to the placement.
  const TCADMatrix4x3 Turn = ExtrusionMatrix(FExtrusion, FRotation);
  const TCADPoint3D Origin = TransformPoint3D({0, 0, 0}, Turn);
  const TCADPoint3D Offset = TransformPoint3D({Column * FColumnSpacing, Row * FRowSpacing, 0}, Turn);
  M.M[3][0] += Offset.x - Origin.x;
  M.M[3][1] += Offset.y - Origin.y;
  M.M[3][2] += Offset.z - Origin.z;
  return M;
}

void TcdDXFInsert::SetInsertRotation(Single Angle) {
  const Double Delta = DegreesToRadians(static_cast<Double>(Angle) - FRotation);
  FRotation = Angle;
  const Double Cos = std::cos(Delta), Sin = std::sin(Delta);
  auto Turn = [&](const TCADPoint3D& Q) {
    const Double X = Q.x - FBasePoint.x, Y = Q.y - FBasePoint.y;
    return TCADPoint3D{X * Cos - Y * Sin + FBasePoint.x, X * Sin + Y * Cos + FBasePoint.y, Q.z};
  };
  for (const auto& A : FAttributes) {
    A->SetAttributeBasePoint(Turn(A->AttributeBasePoint()));
    TCADPoint3D P1;
    if (A->AttributePoint1(P1)) A->SetAttributePoint1(Turn(P1));
    A->SetAttributeRotation(Angle);
  }
}

void TcdDXFInsert::SetBasePoint(const TCADPoint3D& Point) {
  const TCADPoint3D Delta = AddOrSubtractPoint(Point, FBasePoint, false);
  FBasePoint = Point;
  for (const auto& A : FAttributes) {
    A->SetAttributeBasePoint(AddOrSubtractPoint(A->AttributeBasePoint(), Delta, true));
    TCADPoint3D P1;
    if (A->AttributePoint1(P1)) A->SetAttributePoint1(AddOrSubtractPoint(P1, Delta, true));
  }
}

void TcdDXFInsert::AssignEntity(const TcdDXFEntity& Source) {
  TcdDXFCustomVertex::AssignEntity(Source);
  const auto* S = dynamic_cast<const TcdDXFInsert*>(&Source);
  if (!S || S == this) return;
  FRotation = S->FRotation;
  FAttributes.clear();
  for (const auto& A : S->FAttributes) {
    std::unique_ptr<TcdDXFEntity> Copy = A->CloneAttribute();
    if (!Copy) continue;
    if (FConverter) Copy->FinishLoading(FConverter);
    FAttributes.push_back(std::move(Copy));
  }
  FBlock = S->FBlock;
  FColor = S->FColor;
  FExtrusion = S->FExtrusion;
  FBlockMatrix = S->FBlockMatrix;
  FPendingName = S->FPendingName;
  FOwnerInsert = S->FOwnerInsert;
  FDeferred = S->FDeferred;
  FScale = S->FScale;
  FColumns = S->FColumns;
  FRows = S->FRows;
  FColumnSpacing = S->FColumnSpacing;
  FRowSpacing = S->FRowSpacing;
  FInsertBox = S->FInsertBox;
  FPlaced = S->FPlaced;
  FLineWeight = S->FLineWeight;
  FSavedParams = nullptr;
}

TcdDXFLayer* TcdDXFInsert::EffectiveLayer() const {
  const TcdDXFInsert* I = this;
  for (Integer Steps = 0; Steps <= CADMaxBlockNesting; ++Steps) {
    if (I->FLayer && I->FLayer->Name() != "0") return I->FLayer;
    if (!I->FOwnerInsert) return I->FLayer;
    I = I->FOwnerInsert;
  }
  return I->FLayer;
}

bool TcdDXFInsert::IterateForDrawing(TcdDXFConverter* Converter, const TcdSimpleCallback& OnSimple,
                                     const TcdCompositeCallback& OnComposite) {
  if (!Converter) return false;
  if (FDeferred) ResolveDeferred();
  if (!(Converter->InsertExpansionFlag() && FBlock)) {
    if (!IsInsideView(Converter)) return false;
    if (!OnSimple || !OnSimple(this)) return false;
  }
  TCADDrawParams* Params = Converter->DrawParams();
  // Nothing to expand: no block, not placed (missing or cut), a block that is
  // already being drawn further up, or nesting too deep.
  if (Params && FBlock && FPlaced && !FBlock->Visiting() &&
      Converter->NestingDepth() < CADMaxBlockNesting) {
    TCADMatrix4x3 Product;
    TcdDXFConverter* Outer = FConverter ? FConverter->CumulativeParentMatrix(Product) : nullptr;
    const TCADMatrix4x3 SavedParent = Outer ? Outer->ParentMatrix() : TCADMatrix4x3();
    if (Outer) Outer->SetParentMatrix(MultiplyAffine(FBlockMatrix, Product));
    const TCADDrawParams Saved = *Params;
    const TCADDrawParams* SavedRef = FSavedParams;
    FSavedParams = &Saved;
    TcdDXFBlock* Block = FBlock;
    ++Block->FVisiting;
    ++Converter->NestingDepth();
    // Definitions answered by an attribute of this reference: their mark
    // lasts for this visit only, however it ends.
    std::vector<TcdDXFEntity*> Answered;
    {
      TScopeGuard Restore([&] {
        for (TcdDXFEntity* Def : Answered) Def->SetSuppressOnce(false);
        --Converter->NestingDepth();
        --Block->FVisiting;
        FSavedParams = SavedRef;
        *Params = Saved;
        FOwnerInsert = Params->Insert;
        if (Outer) Outer->SetParentMatrix(SavedParent);
      });
      FOwnerInsert = Params->Insert;
      Params->Insert = this;
      Params->ScaleX = Params->ScaleY = 0;
      Params->ColorCode = FColor;
      for (size_t I = 0; I < FAttributes.size(); ++I) {
        TcdDXFEntity* A = FAttributes[I].get();
        const std::string Tag = A->AttributeTag();
        TcdDXFEntity* Def = nullptr;
        for (const auto& Child : Block->Children())
          if (Child->IsAttributeDefinition() && Child->AttributeTag() == Tag) {
            Def = Child.get();
            break;
          }
        if (Def) {
          if (!(Def->AttributeFlags() & 2)) {
            Def->SetSuppressOnce(true);
            Answered.push_back(Def);
          }
          A->IterateForDrawing(Converter, OnSimple, OnComposite);
        } else if (!(A->AttributeFlags() & 1)) {
          A->IterateForDrawing(Converter, OnSimple, OnComposite);
        }
      }
      // Every cell of a multiple insert (one for a plain insert), within
      // what the enclosing multiple inserts leave of the cell bound.
      Integer& Factor = Converter->CellFactor();
      const Integer SavedFactor = Factor;
      TScopeGuard RestoreFactor([&Factor, SavedFactor] { Factor = SavedFactor; });
      const Integer Budget = CADMaxInsertCells / std::max<Integer>(1, Factor);
      const Integer Columns = DrawnColumns(Budget);
      const Integer Rows = DrawnRows(Columns, Budget);
      Factor = std::max<Integer>(1, Factor) * Columns * Rows;
      const TCADMatrix4x3 Outside = Saved.Matrix;
      for (Integer Row = 0; Row < Rows && !Converter->DrawCut(); ++Row)
        for (Integer Column = 0; Column < Columns && !Converter->DrawCut(); ++Column) {
          const TCADMatrix4x3 Cell = CellMatrix(Column, Row);
          if (Outer) Outer->SetParentMatrix(MultiplyAffine(Cell, Product));
          Params->ScaleX = Params->ScaleY = 0;
          Params->Matrix = MultiplyAffine(Cell, Outside);
          Params->Rotation = MatrixHasRotation(Params->Matrix) ? 1 : 0;
          Params->Insert = this;
          Params->ColorCode = FColor;
          Block->IterateChildrenForDrawing(Converter, OnSimple, OnComposite);
        }
    }
  }
  if (OnComposite) OnComposite(this);
  return true;
}

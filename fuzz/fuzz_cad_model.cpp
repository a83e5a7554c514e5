// The drawing database as the readers drive it: the bytes choose the calling
// order (blocks, entities, inserts with any values, layers, sort tables,
// layouts, attributes, finishing, reading switched off, ordering, visits,
// clearing) and the drawable geometry (lines, solids, faces, points,
// polylines with bulges, widths, meshes and faces, splines, circles, arcs,
// ellipses) with any values and dash patterns, and the annotations
// (dimensions building their blocks, leaders, attribute definitions and
// attributes). Whatever the order and the values (NaN, huge, blocks inserting
// themselves or missing), nothing may hang, crash or leave state behind a
// visit.
#include "cad/model/annotations/DXFAnnotations.h"
#include "cad/model/core/CADConsts.h"
#include "cad/model/database/DXFConverter.h"
#include "cad/model/database/DXFViewport.h"
#include "cad/model/entities/DXFCurves.h"
#include "cad/model/fills/CADFills.h"
#include "cad/model/special/DXFACIS.h"
#include "cad/model/special/DXFSpecial.h"
#include "fuzz/FuzzAllocations.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

class TValues {
public:
  TValues(const uint8_t* Data, size_t Size) : FData(Data), FSize(Size) {}
  size_t Left() const { return FSize - FPos; }
  uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }
  template <class T>
  T Value() {
    T V{};
    if (Left() >= sizeof(T)) {
      std::memcpy(&V, FData + FPos, sizeof(T));
      FPos += sizeof(T);
    }
    return V;
  }
  // Small values mostly, any double now and then.
  double Coordinate() {
    const uint8_t Kind = Byte();
    if (Kind < 200) return static_cast<double>(static_cast<int8_t>(Byte()));
    return Value<double>();
  }
  TCADPoint3D Point() { return {Coordinate(), Coordinate(), Coordinate()}; }

private:
  const uint8_t* FData;
  size_t FSize;
  size_t FPos = 0;
};

void Check(bool Condition) {
  if (!Condition) std::abort();
}

class TAttribute : public TcdDXFCustomVertex {
public:
  const char* ClassName() const override { return Definition ? "TcdDXFAttdef" : "TcdDXFAttrib"; }
  bool IsAttribute() const override { return !Definition; }
  bool IsAttributeDefinition() const override { return Definition; }
  Byte AttributeFlags() const override { return Flags; }
  std::string AttributeTag() const override { return Tag; }
  TCADPoint3D AttributeBasePoint() const override { return FBasePoint; }
  void SetAttributeBasePoint(const TCADPoint3D& P) override { FBasePoint = P; }
  std::unique_ptr<TcdDXFEntity> CloneAttribute() const override {
    auto C = std::make_unique<TAttribute>();
    C->AssignEntity(*this);
    C->Definition = Definition;
    C->Flags = Flags;
    C->Tag = Tag;
    return C;
  }
  bool Definition = false;
  Byte Flags = 0;
  std::string Tag;
};

class TShape : public TcdDXFCustomVertex {
public:
  const char* ClassName() const override { return "TcdDXFLine"; }
  TCADEntityKind GetEntityKind() const override { return Kind; }
  Integer GetColorCode() const override { return Color; }
  void SetColorCode(Integer V) override { Color = V; }
  Double GetLineWeight() const override { return Weight; }
  void SetLineWeight(Double V) override { Weight = V; }
  Byte FlatteningUse() const override { return 3; }
  TCADEntityKind Kind = CADKindLine;
  Integer Color = CADColorByLayer;
  Double Weight = CADLineWeightByLayer;
};

// A drawable entity of any class with values from the bytes.
std::unique_ptr<TcdDXFEntity> MakeGeometry(TValues& In, TcdDXFLineType* Dashed) {
  const uint8_t Kind = In.Byte() % 11;
  auto Pen = [&](TcdDXFPenLine& E) {
    if (In.Byte() % 2) E.SetLineType(Dashed);
    E.SetLineTypeScale(static_cast<float>(In.Coordinate()));
    E.SetExtrusionDir(In.Point());
    E.SetThickness(static_cast<float>(In.Coordinate()));
    E.SetPoint(In.Point());
  };
  switch (Kind) {
    case 0:
    case 1:
    case 2: {
      std::unique_ptr<TcdDXFSolid> E;
      if (Kind == 2) E = std::make_unique<TcdDXF3dFace>();
      else E = std::make_unique<TcdDXFSolid>();
      Pen(*E);
      E->SetPoint1(In.Point());
      E->SetPoint2(In.Point());
      E->SetPoint3(In.Point());
      return E;
    }
    case 3: {
      auto E = std::make_unique<TcdDXFPoint>();
      E->SetBasePoint(In.Point());
      E->SetExtrusionDir(In.Point());
      E->SetThickness(static_cast<float>(In.Coordinate()));
      return E;
    }
    case 4:
    case 5:
    case 6: {
      std::unique_ptr<TcdDXFPolyline> E;
      if (Kind == 5) E = std::make_unique<TcdDWGPolyline>();
      else E = std::make_unique<TcdDXFPolyline>();
      Pen(*E);
      E->SetFlags(In.Value<int32_t>());
      E->SetMeshM(In.Byte() % 4 == 0 ? In.Value<int32_t>() : In.Byte() % 8);
      E->SetMeshN(In.Byte() % 4 == 0 ? In.Value<int32_t>() : In.Byte() % 8);
      E->SetDefaultStartWidth(static_cast<float>(In.Coordinate()));
      E->SetConstantWidth(In.Byte() % 4 == 0 ? static_cast<float>(In.Coordinate()) : 0.0f);
      const int N = In.Byte();
      for (int I = 0; I < N && In.Left() > 0; ++I) {
        auto V = std::make_unique<TcdDXFVertex>();
        V->SetPoint(In.Point());
        const uint8_t What = In.Byte();
        if (What & 1) V->SetBulge(In.Coordinate());
        if (What & 2) V->SetStartWidth(static_cast<float>(In.Coordinate()));
        if (What & 4) V->SetEndWidth(static_cast<float>(In.Coordinate()));
        if (What & 8) V->SetFlags(In.Byte());
        if (What & 16) V->SetFaceIndex(In.Byte(), In.Value<int32_t>());
        std::unique_ptr<TcdDXFEntity> Child = std::move(V);
        E->AppendChildEntity(Child);
      }
      return E;
    }
    case 7: {
      auto E = std::make_unique<TcdDXFSpline>();
      Pen(*E);
      E->SetDegree(In.Byte() % 28);
      E->SetFlags(In.Byte());
      const int N = In.Byte() % 64, K = In.Byte() % 80, W = In.Byte() % 64, F = In.Byte() % 64;
      for (int I = 0; I < N; ++I) E->ControlPoints.push_back(In.Point());
      for (int I = 0; I < K; ++I) E->AddKnot(static_cast<float>(In.Coordinate()));
      for (int I = 0; I < W; ++I) E->Weights.push_back(In.Coordinate());
      for (int I = 0; I < F; ++I) E->FitPoints.push_back(In.Point());
      E->StartTangent = In.Point();
      E->EndTangent = In.Point();
      return E;
    }
    default: {
      std::unique_ptr<TcdDXFCircle> E;
      if (Kind == 8) E = std::make_unique<TcdDXFCircle>();
      else if (Kind == 9) E = std::make_unique<TcdDXFArc>();
      else E = std::make_unique<TcdDXFEllipse>();
      Pen(*E);
      E->SetRadius(In.Coordinate());
      if (auto* A = dynamic_cast<TcdDXFArc*>(E.get())) {
        A->SetStartAngle(In.Coordinate());
        A->SetEndAngle(In.Coordinate());
      }
      if (auto* L = dynamic_cast<TcdDXFEllipse*>(E.get())) {
        L->SetMajorAxisEnd(In.Point());
        L->SetRatio(In.Coordinate());
      }
      return E;
    }
  }
}

bool Append(TcdDXFEntity* Owner, std::unique_ptr<TcdDXFEntity> E, TcdDXFConverter* C) {
  TcdDXFEntity* Raw = E.get();
  if (!Owner || !Owner->AppendChildEntity(E)) return false;  // refused: freed here
  C->FinishEntityLoading(Raw);
  return true;
}

}  // namespace

// --- Filled areas, hatches and viewports ---------------------------------------------

namespace {

// A curve polygon or hatch with boundary edges of every class, paths with
// any flags (empty and missing ones too), and pattern records with hostile
// angles, offsets, base points and dash lengths.
std::unique_ptr<TcdCADCurvePolygon> MakeFill(TValues& In) {
  const uint8_t Kind = In.Byte() % 3;
  std::unique_ptr<TcdCADCurvePolygon> F;
  TcdCADHatch* H = nullptr;
  if (Kind == 0) {
    auto Hatch = std::make_unique<TcdCADHatch>();
    H = Hatch.get();
    F = std::move(Hatch);
  } else if (Kind == 1) {
    F = std::make_unique<TcdCADCurvePolygon>();
  } else {
    F = std::make_unique<TcdDXFGradient>();
  }
  if (In.Byte() % 4 == 0) F->Elevation = In.Point();
  if (In.Byte() % 4 == 0) F->Extrusion = In.Point();
  const int Paths = In.Byte() % 5;
  for (int P = 0; P < Paths; ++P) {
    if (In.Byte() % 8 == 0) {
      F->Boundaries.push_back(nullptr);
      continue;
    }
    Tcd2DBoundaryList* Path = F->AddBoundary(In.Byte());
    const int Edges = In.Byte() % 12;
    for (int E = 0; E < Edges; ++E) {
      switch (In.Byte() % 5) {
        case 0: {
          auto L = std::make_unique<Tcd2DLine>();
          L->SetStartPoint({In.Coordinate(), In.Coordinate()});
          L->SetEndPoint({In.Coordinate(), In.Coordinate()});
          Path->Add(std::move(L));
          break;
        }
        case 1: {
          auto A = std::make_unique<Tcd2DArc>();
          A->SetCenter({In.Coordinate(), In.Coordinate()});
          A->SetRadius(In.Coordinate());
          A->SetStartAngle(In.Coordinate());
          A->SetEndAngle(In.Coordinate());
          A->SetCounterClockwise(In.Byte() % 2);
          Path->Add(std::move(A));
          break;
        }
        case 2: {
          auto L = std::make_unique<Tcd2DPolyline>();
          const int N = In.Byte() % 6;
          for (int K = 0; K < N; ++K) {
            L->AddVertex({In.Coordinate(), In.Coordinate()});
            if (In.Byte() % 3 == 0) L->AddBulge(static_cast<float>(In.Coordinate()));
          }
          L->SetClosed(In.Byte() % 2);
          Path->Add(std::move(L));
          break;
        }
        case 3: {
          auto S = std::make_unique<Tcd2DSpline>();
          const int N = In.Byte() % 6;
          for (int K = 0; K < N; ++K) S->AddControlPoint({In.Coordinate(), In.Coordinate()});
          const int Knots = In.Byte() % 10;
          for (int K = 0; K < Knots; ++K) S->AddKnot(static_cast<float>(In.Coordinate()));
          S->SetDegree(In.Byte() % 5);
          Path->Add(std::move(S));
          break;
        }
        default:
          Path->Add(std::make_unique<Tcd2DEllipse>());
          break;
      }
    }
  }
  if (H) {
    const int Records = In.Byte() % 4;
    for (int R = 0; R < Records; ++R) {
      TCADPatternLine& L = H->AddPatternLine(In.Byte() % 5);
      L.Angle = In.Coordinate();
      L.BasePoint = In.Point();
      L.Offset = In.Point();
      if (In.Byte() % 2) {
        L.Offset.x /= 256.0;
        L.Offset.y /= 256.0;
      }
      for (int K = 0; L.Dashes && K < L.DashCount; ++K) L.Dashes->AddDashLength(static_cast<float>(In.Coordinate() / 4));
    }
    H->SetPatternName(In.Byte() % 2 ? "ANSI31" : "");
  }
  return F;
}

void CheckFill(const TcdCADCurvePolygon& F) {
  if (const auto* H = dynamic_cast<const TcdCADHatch*>(&F)) {
    size_t Kept = 0;
    for (const TcdHatchRun& Run : H->HatchRuns) {
      Check(Run.Pairs.size() == 2 * Run.Phases.size());
      Check(Run.Record < H->PatternLines.size());
      Kept += Run.Pairs.size();
      for (const TCADPoint3D& P : Run.Pairs) Check(P.z == 0);
    }
    Check(Kept <= CADMaxKeptHatchPoints);
    Check(!H->PiecesMadeWhenDrawn() || H->HatchRuns.empty());
  }
}

std::unique_ptr<TcdDXFViewport> MakeViewport(TValues& In) {
  auto V = std::make_unique<TcdDXFViewport>();
  V->SetEntityHandle(In.Byte());
  V->Center = In.Point();
  V->Width = static_cast<float>(In.Coordinate());
  V->Height = static_cast<float>(In.Coordinate());
  V->ViewHeight = static_cast<float>(In.Coordinate());
  V->ViewCenter = In.Point();
  V->ViewDirection = In.Point();
  V->ViewTarget = In.Point();
  V->TwistAngle = static_cast<float>(In.Coordinate());
  V->Status = static_cast<int8_t>(In.Byte());
  V->ID = In.Byte() % 3;
  V->StatusFlags = In.Byte() % 2 ? CADViewportOffFlag : 0;
  V->ClipBoundaryHandle = In.Byte() % 4;
  const int Frozen = In.Byte() % 3;
  for (int K = 0; K < Frozen; ++K) V->FrozenLayers.push_back(In.Byte());
  return V;
}

}  // namespace

// --- Annotations -------------------------------------------------------------------

namespace {

// A dimension, leader, attribute definition or attribute with values from
// the bytes (or an end record); answers the entities made.
int Annotate(TValues& In, TcdDXFConverter* C, TcdDXFEntity* Owner, TcdDXFInsert* LastInsert,
             const std::vector<TcdDXFLayer*>& Layers) {
  switch (In.Byte() % 5) {
    case 0: {
      auto D = std::make_unique<TcdDXFDimension>();
      TcdDXFDimension* Raw = D.get();
      D->SetDeferredConverter(C);
      D->SetEntityLayer(Layers[In.Byte() % Layers.size()]);
      if (In.Byte() % 2) D->SetStyle(C->DimStyleByName(In.Byte() % 2 ? "STANDARD" : "S1"));
      D->SetDefPoint(In.Point());
      D->TextPosition = In.Point();
      D->SetBasePoint(In.Point());
      D->SetLinDefPoint1(In.Point());
      D->SetLinDefPoint2(In.Point());
      D->Flags = In.Byte();
      static const char* const Overrides[] = {"", "", "<>", "x <> y", " "};
      D->SetTextOverride(Overrides[In.Byte() % 5]);
      const uint8_t What = In.Byte();
      if (What & 1) D->SetArrowSize(In.Coordinate());
      if (What & 2) D->SetDimTextHeight(In.Coordinate() / 8);
      if (What & 4) D->SetBlock(D->LookupBlock(C, (What & 8 ? "cdDim" : "B") + IntToStr(In.Byte() % 4)));
      if (!Append(Owner, std::move(D), C)) return 1;
      if (What & 16) C->FinishEntityLoading(Raw);  // again: rebuilt in place
      // A built block and all it places are the builders' own, never a
      // block of the drawing's named like one of them (the drawing's closed
      // filled arrowhead aside).
      if (TcdDXFBlock* B = Raw->GeneratedBlock()) {
        Check(C->BlockByName(B->Name()) == B && B->Generated);
        for (const auto& Part : B->Children())
          if (const auto* I = dynamic_cast<const TcdDXFInsert*>(Part.get()))
            Check(!I->Block() || I->Block()->Generated || SameText(I->Block()->Name(), CADArrowBlockName));
      }
      if (What & 32) {
        auto Copy = std::make_unique<TcdDXFDimension>();
        Copy->AssignEntity(*Raw);
        TcdDXFBlock* Before = Raw->Block();
        Append(Owner, std::move(Copy), C);
        Check(Raw->Block() == Before);
      }
      return 1;
    }
    case 1: {
      auto L = std::make_unique<TcdDXFLeader>();
      L->SetEntityLayer(Layers[In.Byte() % Layers.size()]);
      L->SetColorCode(In.Value<int32_t>());
      const int N = In.Byte() % 8;
      for (int K = 0; K < N; ++K) L->ControlPoints.push_back(In.Point());
      L->IsSpline = In.Byte() % 2;
      L->ArrowHeadOn = In.Byte() % 3;
      if (In.Byte() % 2) L->SetArrowSize(static_cast<float>(In.Coordinate()));
      if (In.Byte() % 2) L->DimScale = static_cast<float>(In.Coordinate());
      L->ArrowBlockHandle = In.Byte() % 2 ? "#" : "H" + IntToStr(In.Byte() % 4);
      if (In.Byte() % 8 == 0) L->SetVisibleFlag(false);
      TcdDXFLeader* Raw = L.get();
      if (!Append(Owner, std::move(L), C)) return 1;
      const std::vector<Single> Knots = Raw->Knots;
      C->FinishEntityLoading(Raw);
      // Derived again, not grown. Bit for bit: a NaN knot never equals itself.
      Check(Raw->Knots.size() == Knots.size() &&
            (Knots.empty() || std::memcmp(Raw->Knots.data(), Knots.data(), Knots.size() * sizeof(Single)) == 0));
      if (TcdDXFBlock* B = Raw->Arrow()->Block())
        for (const auto& Child : B->Children()) Check(Child->GetVisibleFlag());
      return 1;
    }
    case 2:
    case 3: {
      const bool Definition = In.Byte() % 2;
      std::unique_ptr<TcdDXFAttdef> A;
      if (Definition) A = std::make_unique<TcdDXFAttdef>();
      else A = std::make_unique<TcdDXFAttrib>();
      A->SetTextString(In.Byte() % 2 ? "%%dV" : "v");
      A->SetTag("T" + IntToStr(In.Byte() % 4));
      A->Flags = In.Byte() % 16;
      A->SetBasePoint(In.Point());
      A->SetHeight(In.Coordinate() / 4);
      A->Rotation = static_cast<float>(In.Coordinate());
      if (In.Byte() % 4 == 0) A->SetPoint1(In.Point());
      A->HAlign = In.Byte() % 6;
      if (Definition)
        Append(Owner, std::move(A), C);
      else if (LastInsert)
        Append(LastInsert, std::move(A), C);
      return 1;
    }
    default: {
      std::unique_ptr<TcdDXFEntity> End = std::make_unique<TcdDXFSeqend>();
      if (Owner) Owner->AppendChildEntity(End);
      return 0;
    }
  }
}

// No visit leaves an attribute definition marked.
void CheckNoMarks(const TcdDXFConverter* C) {
  for (const auto& Child : C->Blocks()->Children())
    if (auto* B = dynamic_cast<const TcdDXFBlock*>(Child.get()))
      for (const auto& E : B->Children())
        if (auto* D = dynamic_cast<const TcdDXFAttdef*>(E.get())) Check(!D->SuppressOnce());
}

// Filled areas made by the input: each may hold its bounded pattern lines.
int FillsMade = 0;

// The bytes an input's steps may allocate in all before the rest are left.
constexpr size_t FuzzMaxWorkBytes = size_t(16) << 20;

// The parts of a curve times the input's bytes, at most.
constexpr size_t FuzzMaxPartBytes = size_t(1) << 19;

void Run(const uint8_t* Data, size_t Size) {
  TValues In(Data, Size);
  // Outlives the drawing (its entities refer to it).
  TcdDXFLineType Dashed;
  auto* C = new TcdDXFConverter;
  C->SetReadingState(true);
  TcdDXFEntity* Owner = C->ModelLayout()->Block();
  TcdDXFInsert* LastInsert = nullptr;
  std::vector<TcdDXFLayer*> Layers{C->LayerByName("0")};
  TCADDrawParams Params;
  Params.Matrix = IdentityMatrix4x3();
  int Entities = 0;
  // The steps end early once the input's work passes a bound (the bytes its
  // curves, outlines and pieces took): a few bytes make a bulge an arc of
  // 4096 parts, and every curve is made again when the parts change, so
  // that an input may otherwise cost seconds under the sanitizers. What
  // follows the steps runs all the same.
  for (int Step = 0; Step < 3000 && In.Left() > 0 && Entities < 20000 && FuzzAllocations::Total < FuzzMaxWorkBytes;
       ++Step) {
    const uint8_t Op = In.Byte() % 23;
    // Now and then a name the builders give their own blocks.
    static const char* const Ours[] = {CADObliqueBlockName, CADTickBlockName, CADArrowTailBlockName,
                                       CADLeaderArrowBlockName, "cdDim0", "cdDim1"};
    const uint8_t Pick = In.Byte();
    const std::string Name = Pick >= 240 ? std::string(Ours[Pick % 6]) : "B" + IntToStr(Pick % 24);
    switch (Op) {
      case 0: {  // a block; its entities follow
        auto B = std::make_unique<TcdDXFBlock>();
        B->SetName(Name);
        B->SetBasePoint(In.Point());
        if (In.Byte() % 4 == 0) B->SetOwnerHandle("h" + IntToStr(In.Byte() % 4));
        TcdDXFBlock* Raw = B.get();
        if (Append(C->Blocks(), std::move(B), C)) Owner = Raw;
        break;
      }
      case 1: {
        auto E = std::make_unique<TShape>();
        E->SetBasePoint(In.Point());
        E->SetEntityHandle(In.Value<int32_t>());
        E->Kind = In.Byte() % 36;
        E->Color = In.Value<int32_t>();
        E->Weight = In.Coordinate();
        E->SetEntityLayer(Layers[In.Byte() % Layers.size()]);
        E->SetVisibleFlag(In.Byte() % 8 != 0);
        ++Entities;
        Append(Owner, std::move(E), C);
        break;
      }
      case 2: {  // an insert in the readers' calling order
        auto I = std::make_unique<TcdDXFInsert>();
        TcdDXFInsert* Raw = I.get();
        I->SetDeferredConverter(C);
        I->SetEntityHandle(In.Value<int32_t>());
        I->SetColorCode(In.Value<int32_t>());
        I->SetLineWeight(In.Coordinate());
        I->SetEntityLayer(Layers[In.Byte() % Layers.size()]);
        I->SetBasePoint(In.Point());
        I->SetExtrusionDir(In.Point());
        I->SetScale(In.Point());
        I->SetInsertRotation(static_cast<float>(In.Coordinate()));
        I->SetBlock(I->LookupBlock(C, Name));
        ++Entities;
        if (Append(Owner, std::move(I), C)) LastInsert = Raw;
        break;
      }
      case 3:
        if (Owner) C->FinishEntityLoading(Owner);
        Owner = C->ModelLayout()->Block();
        break;
      case 4: {
        TcdDXFLayer* L = C->LayerByName("L" + IntToStr(In.Byte() % 8));
        L->SetColorCode(In.Value<int32_t>());
        L->SetLineWeight(In.Coordinate());
        L->SetFlags(In.Byte());
        L->SetDisplayed(In.Byte() % 2);
        C->FinishEntityLoading(L);
        Layers.push_back(L);
        if (Layers.size() > 64) Layers.erase(Layers.begin() + 1);
        break;
      }
      case 5: {
        auto T = std::make_unique<TcdDXFSortEntsTable>();
        const int N = In.Byte() % 16;
        for (int K = 0; K < N; ++K) {
          T->EntityHandles().push_back(In.Value<int32_t>());
          T->SortHandles().push_back(In.Value<int32_t>());
        }
        C->PlaceSortEntsTable(std::move(T));
        break;
      }
      case 6:
        C->SetReadingState(false);
        break;
      case 7:
        if (TcdDXFLayout* L = C->LayoutAt(In.Byte() % 3)) Owner = L->Block();
        if (!Owner) Owner = C->ModelLayout()->Block();
        break;
      case 8:
        C->ApplyDrawOrder();
        break;
      case 9:
        C->PrepareViewAndLayouts();
        LastInsert = nullptr;  // layouts may have been dropped with nothing of theirs
        Owner = C->ModelLayout()->Block();
        break;
      case 10: {  // a visit with the picture's resolution, bounded
        long Visits = 0;
        C->SetCurrentLayoutIndex(static_cast<Byte>(In.Byte() % std::max(1, static_cast<int>(C->LayoutCount()))));
        C->SetInsertExpansionFlag(In.Byte() % 4 == 0);
        C->IterateEntities(&Params,
                           [&](TcdDXFEntity* E) {
                             EffectiveEntityColor(E, Params.Insert);
                             EffectiveEntityLayer(E, Params.Insert);
                             Check(EffectiveEntityLineWeight(E, Params.Insert) >= 0);
                             return ++Visits < 100000;
                           },
                           [&](TcdDXFEntity*) {});
        Check(Params.Insert == nullptr);
        Check(C->NestingDepth() == 0);
        CheckNoMarks(C);
        C->SetCurrentLayoutIndex(0);
        C->SetInsertExpansionFlag(0);
        break;
      }
      case 11:
        C->SetNumberOfCircleParts(In.Value<int32_t>());
        C->SetNumberOfSplineParts(In.Value<int32_t>());
        Check(C->NumberOfCircleParts() >= 2 && C->NumberOfCircleParts() <= CADMaxCurveParts);
        // Every bulge of the input may become an arc of that many parts
        // (with its outline and dash pieces): the parts are held to a share
        // of the input's size, so that a short input still reaches the
        // model's 4096 and a long one costs milliseconds.
        if (const auto Most = static_cast<Integer>(std::max<size_t>(2, FuzzMaxPartBytes / Size));
            C->NumberOfCircleParts() > Most)
          C->SetNumberOfCircleParts(Most);
        break;
      case 12:
        C->ClearDrawing();
        C->SetReadingState(true);
        Owner = C->ModelLayout()->Block();
        LastInsert = nullptr;
        Layers.assign(1, C->LayerByName("0"));
        break;
      case 13: {
        auto L = std::make_unique<TcdDXFLayout>();
        L->SetName(Name);
        if (TcdDXFEntity* B = C->BlockByName(In.Byte() % 2 ? "*Paper_Space" : Name))
          L->SetBlock(dynamic_cast<TcdDXFBlock*>(B));
        std::unique_ptr<TcdDXFEntity> E = std::move(L);
        if (In.Byte() % 2) C->Sections()->AppendChildEntity(E);  // refused ones are freed
        LastInsert = nullptr;
        Owner = C->ModelLayout()->Block();
        break;
      }
      case 14: {
        auto A = std::make_unique<TAttribute>();
        A->Definition = In.Byte() % 2;
        A->Flags = In.Byte();
        A->Tag = "T" + IntToStr(In.Byte() % 4);
        A->SetBasePoint(In.Point());
        ++Entities;
        if (A->Definition)
          Append(Owner, std::move(A), C);
        else if (LastInsert)
          Append(LastInsert, std::move(A), C);
        break;
      }
      case 15:
        if (LastInsert) {
          TCADBox3D Box;
          LastInsert->GetEntityBox(Box);
          LastInsert->SetInsertRotation(static_cast<float>(In.Coordinate()));
          LastInsert->SetBasePoint(In.Point());
        }
        break;
      case 16:
        if (LastInsert) {
          auto Copy = std::make_unique<TcdDXFInsert>();
          Copy->AssignEntity(*LastInsert);
          Append(Owner, std::move(Copy), C);
        }
        break;
      case 17: {
        std::unique_ptr<TcdDXFEntity> E = MakeGeometry(In, &Dashed);
        TcdDXFEntity* Raw = E.get();
        ++Entities;
        if (Append(Owner, std::move(E), C)) {
          C->FinishEntityLoading(Raw);  // again: same result, no growth
          if (auto* Circle = dynamic_cast<TcdDXFCircle*>(Raw)) {
            TCADDrawParams Screen;
            for (auto& Row : Screen.Matrix.M)
              for (double& V : Row) V = In.Coordinate();
            TCADArcScreenParams Arc;
            ComputeScreenArc(*Circle, Screen, Arc);
          }
        }
        break;
      }
      case 18:
        C->SetPDMode(In.Value<int32_t>());
        C->Header().PDSIZE = In.Coordinate();
        C->SetLTScale(In.Coordinate());
        break;
      case 19: {
        Dashed.Lines().ClearElements();
        const int N = In.Byte() % 8;
        for (int K = 0; K < N; ++K) Dashed.Lines().AddDashLength(static_cast<float>(In.Coordinate()));
        break;
      }
      case 21: {  // a filled area, finished twice: the same pieces
        std::unique_ptr<TcdCADCurvePolygon> F = MakeFill(In);
        TcdCADCurvePolygon* Raw = F.get();
        ++Entities;
        ++FillsMade;
        if (Append(Owner, std::move(F), C)) {
          CheckFill(*Raw);
          if (auto* H = dynamic_cast<TcdCADHatch*>(Raw)) {
            const size_t Before = H->HatchRuns.size();
            C->FinishEntityLoading(Raw);
            Check(Before == H->HatchRuns.size());
          }
        }
        break;
      }
      case 22: {  // a viewport in the current owner or on the sheet, then a bounded sheet visit
        // The paper layout may have been dropped by a clearing or a preparation.
        TcdDXFLayout* Paper = C->LayoutCount() > 1 ? C->LayoutAt(1) : nullptr;
        TcdDXFEntity* Sheet = In.Byte() % 2 || !Paper ? Owner : Paper->Block();
        std::unique_ptr<TcdDXFViewport> V = MakeViewport(In);
        TcdDXFViewport* Raw = V.get();
        if (Append(Sheet, std::move(V), C)) Raw->FindClipEntity(C);
        const Byte Saved = C->CurrentLayoutIndex();
        C->SetCurrentLayoutIndex(static_cast<Byte>(In.Byte() % std::max(1, static_cast<int>(C->LayoutCount()))));
        int Visits = 0;
        C->IterateEntities(&Params, [&](TcdDXFEntity*) { return ++Visits < 5000; }, nullptr);
        C->SetCurrentLayoutIndex(Saved);
        Check(!C->InsideViewport && !C->ViewClipping());
        for (TcdDXFLayer* L : Layers) Check(!L->FrozenInViewport());
        break;
      }
      case 20:
        Entities += Annotate(In, C, Owner, LastInsert, Layers);
        break;
      default: {
        std::unique_ptr<TcdDXFEntity> End = std::make_unique<TcdDXFSeqend>();
        if (Owner) Owner->AppendChildEntity(End);
        break;
      }
    }
  }
  // --- Solids, tables, proxies and OLE frames --------------------------------
  // From the input's last bytes, while the drawing is still being read: a
  // table naming one of the blocks (read before or after it), a proxy of
  // geometry, a solid of modeller text and a frame of hexadecimal lines.
  if (Owner && Size > 0) {
    const size_t Tail = Size < 512 ? Size : 512;
    const std::string Bytes(reinterpret_cast<const char*>(Data + Size - Tail), Tail);
    auto Table = std::make_unique<TcdDXFAcadTable>();
    Table->BlockName = "B" + IntToStr(Data[0] % 24);
    Append(Owner, std::move(Table), C);
    auto Proxy = std::make_unique<TcdDXFProxy>();
    TValues Geometry(Data + Size - Tail, Tail);
    for (int K = 0; K < 4 && Geometry.Left() > 0; ++K) {
      std::unique_ptr<TcdDXFEntity> E = MakeGeometry(Geometry, &Dashed);
      if (!Append(Proxy.get(), std::move(E), C)) break;
    }
    Append(Owner, std::move(Proxy), C);
    auto Solid = std::make_unique<TcdDXF3dSolid>();
    Solid->Data = Bytes;
    Append(Owner, std::move(Solid), C);
    auto Frame = std::make_unique<TcdDXFOle2Frame>();
    try {
      static const char Hex[] = "0123456789ABCDEF";
      std::string Line;
      for (unsigned char B : Bytes) Line += Hex[B >> 4], Line += Hex[B & 15];
      Frame->AppendHexData(Line.substr(0, Line.size() - (Data[0] & 1)));
      Frame->AppendHexData(Bytes.substr(0, 9));  // rarely hexadecimal: raises
    } catch (const EConvertError&) {
    }
    Append(Owner, std::move(Frame), C);
  }
  C->SetReadingState(false);
  C->PrepareViewAndLayouts();
  C->ReleaseUsage();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  FillsMade = 0;
  const size_t Peak = FuzzAllocations::PeakOf([&] { Run(Data, Size); });
  // What the input holds, drawn: a vertex of a few bytes may become a bulge
  // arc of 4098 points with its dash pieces (16,000 beyond 6 per arc point),
  // its wide outline and their raised copies, about 3 MB; a filled area its
  // pattern lines (8 million points, twice while it is made again).
  if (Peak > (size_t(1) << 20) * Size + (size_t(400) << 20) * static_cast<size_t>(FillsMade) + (64u << 20))
    __builtin_trap();
  return 0;
}

#pragma once
// Small entities for the drawing database tests: a drawable entity at a
// point, an attribute and an attribute definition, and the calling order of
// the readers in a few helpers.
#include "cad/model/database/DXFConverter.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

// The reading state of a drawing a test fills as a reader would: set while
// it lives, then ended with the reading's finishing (only the flag while an
// error unwinds).
class TTestRead {
public:
  explicit TTestRead(TcdDXFConverter* Converter) : FConverter(Converter), FUncaught(std::uncaught_exceptions()) {
    FConverter->SetReadingState(true);
  }
  ~TTestRead() {
    if (std::uncaught_exceptions() == FUncaught)
      FConverter->SetReadingState(false);
    else
      FConverter->EndReadingQuietly();
  }
  TTestRead(const TTestRead&) = delete;
  TTestRead& operator=(const TTestRead&) = delete;

private:
  TcdDXFConverter* FConverter;
  int FUncaught;
};

// A drawable entity at its base point (kind "line", a box of one point).
class TTestEntity : public TcdDXFCustomVertex {
public:
  const char* ClassName() const override { return "TcdDXFLine"; }
  TCADEntityKind GetEntityKind() const override { return Kind; }
  Integer GetColorCode() const override { return Color; }
  void SetColorCode(Integer Value) override { Color = Value; }
  Double GetLineWeight() const override { return Weight; }
  void SetLineWeight(Double Value) override { Weight = Value; }
  Byte FlatteningUse() const override { return Use; }
  void FinishLoading(TcdDXFConverter* Converter) override {
    ++Finished;
    TcdDXFCustomVertex::FinishLoading(Converter);
  }
  TCADEntityKind Kind = CADKindLine;
  Integer Color = CADColorByLayer;
  Double Weight = CADLineWeightByLayer;
  Byte Use = 0;
  Integer Finished = 0;
};

class TTestAttribute : public TcdDXFCustomVertex {
public:
  const char* ClassName() const override { return Definition ? "TcdDXFAttdef" : "TcdDXFAttrib"; }
  TCADEntityKind GetEntityKind() const override { return Definition ? CADKindAttdef : CADKindAttrib; }
  bool IsAttribute() const override { return !Definition; }
  bool IsAttributeDefinition() const override { return Definition; }
  Byte AttributeFlags() const override { return Flags; }
  std::string AttributeTag() const override { return Tag; }
  void SetSuppressOnce(bool Value) override { Suppressed = Value; }
  TCADPoint3D AttributeBasePoint() const override { return FBasePoint; }
  void SetAttributeBasePoint(const TCADPoint3D& P) override { FBasePoint = P; }
  bool AttributePoint1(TCADPoint3D& P) const override {
    P = Point1;
    return HasPoint1;
  }
  void SetAttributePoint1(const TCADPoint3D& P) override { Point1 = P; }
  void SetAttributeRotation(Single A) override { Rotation = A; }
  std::unique_ptr<TcdDXFEntity> CloneAttribute() const override {
    auto C = std::make_unique<TTestAttribute>();
    C->AssignEntity(*this);
    C->Definition = Definition;
    C->Flags = Flags;
    C->Tag = Tag;
    return C;
  }
  bool Definition = false;
  Byte Flags = 0;
  std::string Tag;
  bool Suppressed = false;
  bool HasPoint1 = false;
  TCADPoint3D Point1;
  Single Rotation = 0;
};

// Appends an entity to a container as the readers do; the pointer stays
// valid while the container lives.
template <class T>
T* Append(TcdDXFEntity* Owner, std::unique_ptr<T> Entity, TcdDXFConverter* Converter = nullptr) {
  T* Raw = Entity.get();
  std::unique_ptr<TcdDXFEntity> E = std::move(Entity);
  if (!Owner->AppendChildEntity(E)) return nullptr;
  if (Converter) Converter->FinishEntityLoading(Raw);
  return Raw;
}

inline TTestEntity* AddPoint(TcdDXFEntity* Owner, TcdDXFConverter* C, TCADPoint3D P, Integer Handle = -1) {
  auto E = std::make_unique<TTestEntity>();
  E->SetBasePoint(P);
  E->SetEntityHandle(Handle);
  return Append(Owner, std::move(E), C);
}

inline TcdDXFBlock* AddBlock(TcdDXFConverter* C, const std::string& Name, TCADPoint3D Base = {}) {
  auto B = std::make_unique<TcdDXFBlock>();
  B->SetName(Name);
  B->SetBasePoint(Base);
  return Append(C->Blocks(), std::move(B));
}

// An insert read in the readers' order: values, lookup, then finished.
inline TcdDXFInsert* AddInsert(TcdDXFEntity* Owner, TcdDXFConverter* C, const std::string& BlockName,
                               TCADPoint3D At = {}, TCADPoint3D Scale = {1, 1, 1}, Single Rotation = 0,
                               TCADPoint3D Extrusion = {0, 0, 1}) {
  auto I = std::make_unique<TcdDXFInsert>();
  I->SetDeferredConverter(C);
  I->SetBasePoint(At);
  I->SetExtrusionDir(Extrusion);
  I->SetScale(Scale);
  I->SetInsertRotation(Rotation);
  I->SetBlock(I->LookupBlock(C, BlockName));
  return Append(Owner, std::move(I), C);
}

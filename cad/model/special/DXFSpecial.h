// Entities shown through other means: a table (its block through an inner
// insert), a proxy (the decoded graphics as children) and an OLE frame (an
// embedded object loaded through the platform's object services).
#pragma once

#include "cad/model/entities/DXFCurves.h"
#include "platform/services/StructuredStorage.h"

#include <memory>
#include <string>
#include <vector>

class TcdDXFAcadTable : public TcdDXFObjectEntity {
public:
  ~TcdDXFAcadTable() override;
  const char* ClassName() const override { return "TcdDXFAcadTable"; }
  TCADEntityKind GetEntityKind() const override { return CADKindAcadTable; }
  void GetEntityBox(TCADBox3D& Box) const override;
  void FinishLoading(TcdDXFConverter* Converter) override;
  bool IterateForDrawing(TcdDXFConverter* Converter, const TcdSimpleCallback& OnSimple,
                         const TcdCompositeCallback& OnComposite) override;

  TCADPoint3D InsertPoint;
  std::string BlockName;
  TcdDXFInsert* InnerInsert() const { return FInnerInsert.get(); }

private:
  std::unique_ptr<TcdDXFInsert> FInnerInsert;
};

class TcdDXFProxy : public TcdDXFPenLine {
public:
  ~TcdDXFProxy() override;
  const char* ClassName() const override { return "TcdDXFProxy"; }
  TCADEntityKind GetEntityKind() const override { return CADKindProxy; }
  bool AppendChildEntity(std::unique_ptr<TcdDXFEntity>& Entity) override;
  Integer CountChildEntities() const override { return static_cast<Integer>(Children.size()); }
  // EListError outside the list.
  TcdDXFEntity* ChildEntityAt(Integer Index) const override;
  void GetEntityBox(TCADBox3D& Box) const override { Box = this->Box; }
  void FinishLoading(TcdDXFConverter* Converter) override;
  bool IterateForDrawing(TcdDXFConverter* Converter, const TcdSimpleCallback& OnSimple,
                         const TcdCompositeCallback& OnComposite) override;

  TCADBox3D Box = [] {
    TCADBox3D B;
    InitEmptyBox(B);
    return B;
  }();
  std::vector<std::unique_ptr<TcdDXFEntity>> Children;
  // One block per child, laid out by the proxy-graphics decoder.
  std::vector<std::vector<Byte>> ChildAttributes;
};

class TcdDXFOle2Frame : public TcdDXFCustomVertex {
public:
  ~TcdDXFOle2Frame() override;
  const char* ClassName() const override { return "TcdDXFOle2Frame"; }
  TCADEntityKind GetEntityKind() const override { return CADKindOle2Frame; }
  void GetEntityBox(TCADBox3D& Box) const override;
  void FinishLoading(TcdDXFConverter* Converter) override;
  void AssignEntity(const TcdDXFEntity& Source) override;
  // One group 310 line of hexadecimal pairs; lines before the first that
  // begins with "D0CF" are the header, whose byte 24 is the draw aspect.
  // EConvertError on a character that is no hexadecimal digit.
  void AppendHexData(const std::string& Line);
  void ReleaseOleObjects();

  IOleObject* OleObject() const { return FOleObject; }
  IStorage* Storage() const { return FStorage; }
  ILockBytes* LockBytes() const { return FLockBytes; }
  const TCADPoint3D& Point1() const { return FPoint1; }
  void SetPoint1(const TCADPoint3D& Value) { FPoint1 = Value; }

  std::string Data;
  Byte ObjectType = 2;
  Byte DrawAspect = 0;
  // Flags of the object's record (DWG).
  Integer OleFlags = 0;

private:
  IOleObject* FOleObject = nullptr;
  ILockBytes* FLockBytes = nullptr;
  IStorage* FStorage = nullptr;
  TCADPoint3D FPoint1;
};

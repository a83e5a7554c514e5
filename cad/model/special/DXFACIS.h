// Regions, bodies and 3-D solids: the modeller text of the drawing decoded
// into the wire edges (lines, elliptical arcs, splines) drawn as children.
#pragma once

#include "cad/model/entities/DXFCurves.h"

#include <memory>
#include <string>

// The stored text made readable: every byte XOR 0x5F, blanks become 0x7F
// field separators, every record ends a line.
std::string DecodeACISText(const std::string& Data);

class TcdDXFACISEntity : public TcdDXFGroup {
public:
  TcdDXFACISEntity();
  ~TcdDXFACISEntity() override;
  const char* ClassName() const override { return "TcdDXFACISEntity"; }
  Integer GetColorCode() const override { return FInnerLine->GetColorCode(); }
  void SetColorCode(Integer Value) override { FInnerLine->SetColorCode(Value); }
  void GetExtrusionDir(TCADPoint3D& Point) const override { FInnerLine->GetExtrusionDir(Point); }
  void SetExtrusionDir(const TCADPoint3D& Point) override { FInnerLine->SetExtrusionDir(Point); }
  Single GetLineTypeScale() const override { return FInnerLine->GetLineTypeScale(); }
  void SetLineTypeScale(Single Value) override { FInnerLine->SetLineTypeScale(Value); }
  void SetLineType(TcdDXFLineType* Value) override { FInnerLine->SetLineType(Value); }
  bool IterateForDrawing(TcdDXFConverter* Converter, const TcdSimpleCallback& OnSimple,
                         const TcdCompositeCallback& OnComposite) override {
    return IterateChildrenForDrawing(Converter, OnSimple, OnComposite);
  }
  void FinishLoading(TcdDXFConverter* Converter) override;
  void AssignEntity(const TcdDXFEntity& Source) override;

  TcdDXFPenLine& InnerLine() { return *FInnerLine; }

  // The encoded modeller text as the reader collected it.
  std::string Data;
  bool RationalCurves = true;
  // Set by the DWG reader: the text came in blocks.
  bool TextBlocks = false;

private:
  std::unique_ptr<TcdDXFPenLine> FInnerLine;
  // Counted in the load notes as showing nothing.
  bool FNoted = false;
};

class TcdDXFRegion : public TcdDXFACISEntity {
public:
  const char* ClassName() const override { return "TcdDXFRegion"; }
  TCADEntityKind GetEntityKind() const override { return CADKindRegion; }
};

class TcdDXFBody : public TcdDXFACISEntity {
public:
  const char* ClassName() const override { return "TcdDXFBody"; }
  TCADEntityKind GetEntityKind() const override { return CADKindBody; }
};

class TcdDXF3dSolid : public TcdDXFACISEntity {
public:
  const char* ClassName() const override { return "TcdDXF3dSolid"; }
  TCADEntityKind GetEntityKind() const override { return CADKind3dSolid; }
};

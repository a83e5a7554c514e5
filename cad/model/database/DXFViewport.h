#pragma once
// A paper-space viewport: a rectangle on a sheet through which the model
// layout is shown with its own view direction, twist, target, scale and
// frozen layers. While a viewport shows the model, the converter is marked
// as inside a viewport: a viewport met then (one placed in the model layout,
// or in a block inserted there) draws its frame only, so the model is never
// visited from within itself.
#include "cad/model/database/DXFEntities.h"

#include <string>
#include <vector>

// StatusFlags bit that switches a viewport off.
inline constexpr Integer CADViewportOffFlag = 131072;

class TcdDXFViewport : public TcdDXFPenEntity {
public:
  TcdDXFViewport();
  const char* ClassName() const override { return "TcdDXFViewport"; }
  TCADEntityKind GetEntityKind() const override { return CADKindViewport; }
  void GetEntityBox(TCADBox3D& Box) const override;
  bool IterateForDrawing(TcdDXFConverter* Converter, const TcdSimpleCallback& OnSimple,
                         const TcdCompositeCallback& OnComposite) override;
  void FinishLoading(TcdDXFConverter* Converter) override;
  void AssignEntity(const TcdDXFEntity& Source) override;
  bool IsViewport() const override { return true; }
  Integer ViewportNumber() const override { return Number; }
  void SetViewportNumber(Integer Value) override { Number = Value; }
  void SetViewportOwnerBlock(TcdDXFBlock* Value) override { OwnerBlock = Value; }

  // Whether the viewport shows the model (the first one of a block is the
  // sheet itself).
  bool IsActiveView() const;
  // The clipping outline: ClipEntity, or the entity whose handle is
  // ClipBoundaryHandle in the owner block (or the current layout); nullptr.
  TcdDXFEntity* FindClipEntity(TcdDXFConverter* Converter) const;
  void ShiftViewCenter(const TCADPoint3D& P) {
    ViewCenter.x += P.x;
    ViewCenter.y += P.y;
  }
  const TCADBox3D& Box() const { return FBox; }
  const TCADBox3D& LoadBox() const { return FLoadBox; }
  const TCADMatrix4x3& ViewMatrix() const { return FViewMatrix; }
  Double ScaleFactor() const { return FScale; }

  Single BackClip = 0;
  TcdDXFEntity* ClipEntity = nullptr;
  Integer ClipBoundaryHandle = 0;
  Integer StatusFlags = 0;
  Single FrontClip = 0;
  std::vector<Integer> FrozenLayers;  // layer handles
  TCADPoint3D ViewCenter;
  Single ViewHeight = 0;
  Integer Number = -1;
  TcdDXFBlock* OwnerBlock = nullptr;
  TCADPoint3D Center;
  Single Height = 0;
  Single Width = 0;
  Integer Status = 1;
  Integer ID = 1;
  TCADPoint3D ViewDirection{0, 0, 1};
  TCADPoint3D ViewTarget;
  Single TwistAngle = 0;
  bool FrameFlag = true;
  std::string ApplicationName = "Drevalon";

private:
  TCADBox3D FBox;
  TCADBox3D FLoadBox;
  TCADMatrix4x3 FViewMatrix;
  Double FScale = 1;
};

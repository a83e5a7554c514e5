// The visit of the drawing picture: the mapping of the drawing onto a
// rectangle, the saving and restoring of the canvas, the walk over the
// current layout with the per-entity tests and the dispatch by kind to the
// painters, the targets (canvas and selection matrix), the pen, the two
// point emitters, the metafile export and the snap points. The paint's state
// and what follows from it alone are TcdFrameState's (PictureFrameState.h).
#include "cad/picture/DXFImage.h"

#include "cad/model/annotations/DXFAnnotations.h"
#include "cad/model/core/CADText.h"
#include "cad/model/core/CADVectors.h"
#include "cad/model/entities/DXFCurves.h"
#include "cad/model/special/SelectionMatrix.h"
#include "cad/model/text/DXFText.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

Double MillimetresPerPixelOf(HDC Dc, Integer SizeIndex, Integer ResIndex) {
  const Integer Size = GetDeviceCaps(Dc, SizeIndex);
  const Integer Res = GetDeviceCaps(Dc, ResIndex);
  if (Size <= 0 || Res <= 0) return 25.4 / 96.0;
  return static_cast<Double>(Size) / static_cast<Double>(Res);
}

}  // namespace

// The colour of the pen selected into the device context (the device
// context's own pen colour only when its stock DC pen is selected).
COLORREF PenColorOf(HDC Dc) {
  HGDIOBJ Pen = GetCurrentObject(Dc, OBJ_PEN);
  if (Pen && Pen != GetStockObject(DC_PEN)) {
    LOGPEN Log{};
    if (GetLogPen(Pen, Log)) return Log.lopnColor;
  }
  return GetDCPenColor(Dc);
}

// --- View scale ---------------------------------------------------------------------------

void TcdDXFImage::PrepareViewScale(Integer AWidth, Integer AHeight) {
  if (AWidth == 0) AWidth = 1;
  if (AHeight == 0) AHeight = 1;
  Double W = DrawingBox.x2 - DrawingBox.x1;
  Double H = DrawingBox.y1 - DrawingBox.y2;
  if (W == 0) W = AWidth;
  if (H == 0) H = AHeight;
  const Double SX = AWidth / W;
  const Double SY = AHeight / H;
  if (!std::isfinite(SX) || !std::isfinite(SY) || SX == 0 || SY == 0)
    throw EInvalidOperation("The drawing cannot be scaled into the rectangle");
  ScaleFactors = {SX, SY, std::fabs(SY) < std::fabs(SX) ? SY : SX};
  GetViewMatrix(DrawParams.Matrix);
  BuildViewMatrix();
  DrawParams.ScaleX = DrawParams.ScaleY = DrawParams.Angle = 0;
  // The drawing is moved to its own centre and then scaled: the offset row
  // is the scaled centre taken back, in double precision, however far from
  // the origin the drawing lies.
  const TCADPoint3D C = TransformPoint3D(Center, DrawParams.Matrix);
  const Double OX = AWidth / 2.0 - C.x;
  const Double OY = AHeight / 2.0 - C.y;
  if (!std::isfinite(OX) || !std::isfinite(OY))
    throw EInvalidOperation("The drawing cannot be placed into the rectangle");
  DeviceOffset = {OX, OY};
}

void TcdDXFImage::BoxToScreenRect(const TCADBox3D& Box, TRect& Rect) {
  Rect = {2147483647, 2147483647, -2147483647, -2147483647};
  for (Integer I = 0; I < 8; ++I) {
    const TCADPoint3D P{(I & 1) ? Box.x2 : Box.x1, (I & 2) ? Box.y2 : Box.y1, (I & 4) ? Box.z2 : Box.z1};
    TPoint D;
    ToDevicePoint(P, D);
    WidenToPoint(Rect, D);
  }
}

void TcdDXFImage::PointToUCS(TCADPoint3D& Point) {
  if (!FConverter) return;
  const TCADMatrix4x3 M = FConverter->GetUCSMatrix(CurrentLayout);
  const Double In[3] = {Point.x, Point.y, Point.z};
  Double Out[3];
  for (Integer I = 0; I < 3; ++I)
    Out[I] = M.M[I][0] * In[0] + M.M[I][1] * In[1] + M.M[I][2] * In[2] + M.M[3][I];
  Point = {Out[0], Out[1], Out[2]};
}

// --- Painting into a rectangle ---------------------------------------------------------------

void TcdDXFImage::PaintInRect(TCanvas* Canvas, const TRect& Rect) {
  if (!Canvas) return;
  ResetSnapGrid();
  const Byte Mode = GetDrawMode();
  TcdSelectionMatrix& Matrix = SelectionMatrix();
  if (Mode != 0 || EnteredInsert) Matrix.ResizeMatrix(SnapGridSize);
  else if (Matrix.Bitmap()->Width() != 1 || Matrix.Bitmap()->Height() != 1 || !Matrix.Entities().empty())
    Matrix.ResizeMatrix(TPoint{1, 1});  // an empty 1 x 1 matrix stays as it is

  TRect R = Rect;
  if (CustomExtents) {
    const TCADBox3D& E = *CustomExtents;
    const TCADBox3D& D = ExtentsBox;
    const Integer W = Rect.Right - Rect.Left;
    Double K = 1.0;
    if (E.x2 - E.x1 != 0) K = W / (E.x2 - E.x1);
    R.Left = Rect.Left - DeviceCoordinate(E.x1 * K);
    if (E.x2 - E.x1 != 0) K = (D.x2 - D.x1) / (E.x2 - E.x1);
    R.Right = SaturatingAdd(DeviceCoordinate(W * K), R.Left);
    const Integer H = Rect.Bottom - Rect.Top;
    if (E.y2 - E.y1 != 0) K = H / (E.y2 - E.y1);
    R.Top = Rect.Top - DeviceCoordinate(E.y1 * K);
    if (E.y2 - E.y1 != 0) K = (D.y1 - D.y2) / std::fabs(E.y2 - E.y1);
    R.Bottom = SaturatingAdd(DeviceCoordinate(H * K), R.Top);
  }
  TargetCanvas = Canvas;
  PaintFailure.clear();
  try {
    PrepareViewScale(R.Right - R.Left, R.Bottom - R.Top);
  } catch (const Exception& E) {
    PaintFailure = E.Message();
    return;
  }
  HDC Dc = Canvas->Handle();
  const Integer OldGraphicsMode = SetGraphicsMode(Dc, 1);
  DeviceOffset.x += R.Left;
  DeviceOffset.y += R.Top;
  DrawParams.Rotation = MatrixHasRotation(DrawParams.Matrix) ? 1 : 0;
  DrawParams.Matrix.M[3][0] += DeviceOffset.x;
  DrawParams.Matrix.M[3][1] += DeviceOffset.y;
  HPALETTE OldPalette = ColorCubePalette ? SelectPalette(Dc, ColorCubePalette, true) : nullptr;
  MillimetresPerPixel = MillimetresPerPixelOf(Dc, HORZSIZE, HORZRES);
  SavedBrush->Assign(Canvas->Brush());
  SavedFont->Assign(Canvas->Font());
  SavedPen->Assign(Canvas->Pen());
  if (CanvasClipRegion) DeleteObject(CanvasClipRegion);
  CanvasClipRegion = CreateRectRgn(0, 0, 0, 0);
  if (GetClipRgn(Dc, CanvasClipRegion) != 1) {
    DeleteObject(CanvasClipRegion);
    CanvasClipRegion = nullptr;
  }
  TCADDrawParams* OldParams = FConverter ? FConverter->DrawParams() : nullptr;
  TScopeGuard Restore([&] {
    // A viewport whose end was never reached (an exception) gives its
    // state back first.
    if (SavedCanvasState) EndViewport(nullptr);
    HDC Back = Canvas->Handle();
    SelectClipRgn(Back, CanvasClipRegion);
    if (CanvasClipRegion) DeleteObject(CanvasClipRegion);
    CanvasClipRegion = nullptr;
    if (ColorCubePalette) SelectPalette(Back, OldPalette, true);
    Canvas->Brush()->Assign(SavedBrush.get());
    Canvas->Font()->Assign(SavedFont.get());
    Canvas->Pen()->Assign(SavedPen.get());
    SetGraphicsMode(Back, OldGraphicsMode);
    if (FConverter) {
      FConverter->SetDrawParams(OldParams);
      FConverter->EndDrawBound();
    }
    DrawParams.Insert = nullptr;
    TargetCanvas = nullptr;
    CanvasVisibleBoxValid = false;
    WeightEntity = nullptr;
  });
  if (ColorCubePalette) RealizePalette(Dc);
  if (!Transparent()) {
    Canvas->Brush()->SetColor(BackgroundColor);
    Canvas->Brush()->SetStyle(bsSolid);
    if (FillBackground && Mode != 2) Canvas->FillRect(R);
  }
  Canvas->Pen()->SetMode(pmCopy);
  Canvas->Pen()->SetStyle(psSolid);
  Canvas->Brush()->SetStyle(bsClear);
  if (!FConverter) return;
  FConverter->DrawingNestedPart = false;
  FConverter->SetDrawParams(&DrawParams);
  Dc = Canvas->Handle();
  if (!IsEmptyBox(UserBox)) {
    TRect B;
    BoxToScreenRect(UserBox, B);
    IntersectClipRect(Dc, SaturatingAdd(B.Left, -1), SaturatingAdd(B.Top, -1), SaturatingAdd(B.Right, 1),
                      SaturatingAdd(B.Bottom, 1));
  }
  if (CustomExtents) IntersectClipRect(Dc, Rect.Left, Rect.Top, Rect.Right, Rect.Bottom);
  SetStretchBltMode(Dc, 4);
  LastRegisteredEntity = nullptr;
  WeightEntity = nullptr;
  // What the canvas shows does not change during the walk: its box is taken
  // once (a box test passes a little more than an exact clip would; the
  // device clips what is drawn anyway).
  CanvasVisibleBoxValid = GetClipBox(Dc, &CanvasVisibleBox) != 0;
  PaintArea = R;
  PaintingMetafile = dynamic_cast<TMetafileCanvas*>(Canvas) != nullptr;
  // A metafile canvas records everything.
  if (PaintingMetafile) {
    CanvasVisibleBox = {-DeviceLimit, -DeviceLimit, DeviceLimit, DeviceLimit};
    CanvasVisibleBoxValid = true;
  }
  // The cost of a paint is bounded by the drawing's size: block references,
  // multiple inserts and external references may place far more entities
  // than the files hold. Past the bound the paint keeps what it drew.
  Int64 Own = FConverter->LoadedEntityCount();
  for (TcdDXFConverter* X : FConverter->ExternalConverters()) Own += X->LoadedEntityCount();
  FConverter->BeginDrawBound(CADMaxDrawnEntities + Own);
  if (CurrentLayout)
    CurrentLayout->IterateEntities(
        FConverter, [this](TcdDXFEntity* E) { return DrawEntityCallback(E) != 0; },
        [this](TcdDXFEntity* E) { PaintCompositeEntity(E); });
  if (FConverter->DrawCut() && !FConverter->LoadNotes().Find(CADNoteDrawingCut))
    FConverter->LoadNotes().Add(CADNoteDrawingCut, -1,
                                IntToStr(static_cast<Integer>(std::min<Int64>(FConverter->DrawnCount(), 2147483647))) +
                                    " entities drawn");
  if (ShowAxesIcon) DrawAxesIcon();
}

// --- The per-entity visit ----------------------------------------------------------------------

bool TcdDXFImage::IsEntityDrawable(TcdDXFEntity* Entity) {
  if (!Entity->GetVisibleFlag()) return false;
  TcdDXFLayer* Layer = EffectiveEntityLayer(Entity, DrawParams.Insert);
  const TCADEntityKind Kind = Entity->GetEntityKind() & 0x7F;
  const bool IsInsert = Kind == CADKindInsert || Kind == CADKindDimension || Kind == CADKindMText;
  if (Layer && !Layer->IsDisplayed() && !IsInsert) return false;
  if (PlottableLayersOnly && Layer && !Layer->Plottable()) return false;
  if (Layer && Layer->Frozen()) return false;
  if (Kind == CADKindPoint && FConverter && FConverter->PDMode() == 1) return false;
  return true;
}

bool TcdDXFImage::IsEntityRectVisible(const TRect& Rect) {
  if (GetDrawMode() == 2) return RectVisible(SelectionMatrix().GetMatrixCanvas()->Handle(), Rect);
  if (TargetCanvas) {
    if (CanvasVisibleBoxValid) {
      // Ordered as RectVisible orders a reversed rectangle.
      const Integer L = std::min(Rect.Left, Rect.Right), R = std::max(Rect.Left, Rect.Right);
      const Integer T = std::min(Rect.Top, Rect.Bottom), B = std::max(Rect.Top, Rect.Bottom);
      const TRect& V = CanvasVisibleBox;
      if (L < V.Right && V.Left < R && T < V.Bottom && V.Top < B) return true;
    } else if (RectVisible(TargetCanvas->Handle(), Rect)) {
      return true;
    }
  }
  return PaintsSelection() && RectVisible(SelectionMatrix().GetMatrixCanvas()->Handle(), Rect);
}

namespace {
void SetEntityPenColor(TcdDXFImage& Image, TcdDXFEntity* Entity) {
  Image.TargetCanvas->Pen()->SetColor(Image.EntityPenColor(Image.ResolveEntityColor(Entity, Image.DrawParams.Insert)));
}
}  // namespace

Integer TcdDXFImage::DrawEntityCallback(TcdDXFEntity* Entity) {
  if (!Entity || !TargetCanvas) return 0;
  const Byte Mode = GetDrawMode();
  TScopeGuard RestoreMode([&] { SetDrawModeValue(Mode); });
  const bool Drawable = IsEntityDrawable(Entity);
  const TCADEntityKind Kind = Entity->GetEntityKind() & 0x7F;
  if (Kind == CADKindViewport) {
    SetEntityPenColor(*this, Entity);
    return PaintSimpleEntity(Entity);
  }
  if (!Drawable) return 0;
  CollectSnapPoints(Entity);
  if (OffscreenInsertPass) return 0;
  const bool IsAttdef = Entity->IsAttributeDefinition();
  ScreenPointsValid = false;
  TRect R{0, 0, 0, 0};
  if (!IsAttdef) {
    ScreenBounds = {32767, 32767, -32767, -32767};
    ScreenPointCount = 0;
    ScreenPointsValid = Entity->ForEachDefiningPoint(DrawParams.Rotation != 0,
                                                     [this](const TCADPoint3D& P) { CollectScreenPoint(P); });
    R = ScreenBounds;
    R.Right = SaturatingAdd(R.Right, 1);
    R.Bottom = SaturatingAdd(R.Bottom, 1);
    const Double Weight = EffectiveEntityLineWeight(Entity, DrawParams.Insert);
    WeightEntity = Entity;
    WeightInsert = DrawParams.Insert;
    WeightValue = Weight;
    Double HalfD = Weight * GetLineWeightFactor() * 0.5 / MillimetresPerPixel;
    if (!std::isfinite(HalfD) || HalfD < 0) HalfD = 0;
    const Int64 Half = static_cast<Int64>(std::ceil(std::min(HalfD, 1e6)));
    R.Left = SaturatingAdd(R.Left, -Half);
    R.Top = SaturatingAdd(R.Top, -Half);
    R.Right = SaturatingAdd(R.Right, Half);
    R.Bottom = SaturatingAdd(R.Bottom, Half);
  }
  // A block reference whose whole box maps to less than a pixel shows as
  // the pixel of its first corner in its colour: its block is not expanded
  // (a deep nest of references costs what it shows).
  if (Kind == CADKindInsert && ScreenPointCount > 0 && SnapMode == 0 && !EnteredInsert &&
      ScreenBounds.Right - ScreenBounds.Left <= 1 && ScreenBounds.Bottom - ScreenBounds.Top <= 1 &&
      IsUnderAPixel(Entity)) {
    if (IsEntityRectVisible(R)) {
      SetEntityPenColor(*this, Entity);
      const TPoint Dot = ScreenPoints[0];
      ForEachPaintTarget(Entity, [&](HDC Dc, bool) { SetPixel(Dc, Dot.X, Dot.Y, PenColorOf(Dc)); });
    }
    return 0;
  }
  if (!IsAttdef && SnapMode != 0 && Kind == CADKindInsert) {
    const bool MeetsWindow = R.Left < SnapWindow.Right && SnapWindow.Left < R.Right && R.Top < SnapWindow.Bottom &&
                             SnapWindow.Top < R.Bottom;
    if (MeetsWindow && !RectVisible(TargetCanvas->Handle(), R)) {
      const bool WasActive = OffscreenInsertPass;
      if (!WasActive) {
        OffscreenInsertPass = true;
        OffscreenPassInsert = DrawParams.Insert;
      }
      PaintSimpleEntity(Entity);
      if (OffscreenPassInsert == DrawParams.Insert && !WasActive) {
        OffscreenInsertPass = false;
        OffscreenPassInsert = nullptr;
      }
    }
  }
  if (IsAttdef || DrawingToMetafile || IsEntityRectVisible(R)) {
    SetEntityPenColor(*this, Entity);
    if (Kind == CADKindText || Kind == CADKindMText) TargetCanvas->Font()->SetColor(TargetCanvas->Pen()->Color());
    return PaintSimpleEntity(Entity);
  }
  return 0;
}

bool TcdDXFImage::IsUnderAPixel(TcdDXFEntity* Entity) const {
  TCADBox3D Box;
  Entity->GetEntityBox(Box);
  return BoxUnderAPixel(Box);
}

// --- Targets ------------------------------------------------------------------------------------------

bool TcdDXFImage::PaintsSelection() const {
  if (FConverter && FConverter->InsideViewport) return false;
  return GetDrawMode() != 0 || InsideEnteredInsert;
}

bool TcdDXFImage::PaintsCanvas() const { return GetDrawMode() != 2; }

void TcdDXFImage::RegisterForHitTest(TcdDXFEntity* Entity) {
  if (Entity && Entity == LastRegisteredEntity) {
    SelectionMatrix().SelectEntityColor(nullptr);
    return;
  }
  if (!DrawParams.Insert || DrawParams.Insert == EnteredInsert) {
    SelectionMatrix().SelectEntityColor(Entity);
    LastRegisteredEntity = Entity;
  } else {
    SelectionMatrix().SelectEntityColor(nullptr);
  }
}

void TcdDXFImage::ForEachPaintTarget(TcdDXFEntity* Entity, const std::function<void(HDC Dc, bool Matrix)>& Action) {
  if (PaintsSelection()) {
    RegisterForHitTest(Entity);
    TCanvas* MatrixCanvas = SelectionMatrix().GetMatrixCanvas();
    if (TargetCanvas) MatrixCanvas->Pen()->SetWidth(TargetCanvas->Pen()->Width());
    Action(MatrixCanvas->Handle(), true);
  }
  if (PaintsCanvas() && TargetCanvas) Action(TargetCanvas->Handle(), false);
}

void TcdDXFImage::ClipToEntityBox(TcdDXFEntity* Entity) {
  if (!PaintsSelection() && !PaintsCanvas()) return;
  TCADBox3D Box;
  Entity->GetEntityBox(Box);
  if (IsEmptyBox(Box)) return;
  const TCADPoint3D Corners[4] = {{Box.x1, Box.y1, 0}, {Box.x1, Box.y2, 0}, {Box.x2, Box.y2, 0}, {Box.x2, Box.y1, 0}};
  const Double OutX[4] = {-1, -1, 1, 1};
  const Double OutY[4] = {1, -1, -1, 1};
  TPoint Points[4];
  for (Integer I = 0; I < 4; ++I) {
    const TPoint C = ToDevicePoint(Corners[I]);
    Double Step = 1.0;
    TPoint O = C;
    for (Integer Tries = 0; Tries < 64; ++Tries) {
      O = ToDevicePoint(TCADPoint3D{Corners[I].x + OutX[I] * Step, Corners[I].y + OutY[I] * Step, 0});
      if (O.X != C.X && O.Y != C.Y) break;
      Step *= 2;
    }
    Points[I] = {C.X + (O.X > C.X ? 1 : O.X < C.X ? -1 : 0), C.Y + (O.Y > C.Y ? 1 : O.Y < C.Y ? -1 : 0)};
  }
  HRGN Region = CreatePolygonRgn(Points, 4, 2);
  if (CanvasClipRegion) CombineRgn(Region, Region, CanvasClipRegion, RGN_AND);
  if (PaintsSelection()) SelectClipRgn(SelectionMatrix().GetMatrixCanvas()->Handle(), Region);
  if (PaintsCanvas() && TargetCanvas) SelectClipRgn(TargetCanvas->Handle(), Region);
  DeleteObject(Region);
}

// --- Colours and pens ---------------------------------------------------------------------------------

void TcdDXFImage::ApplyColorModeToBrush() {
  if (!TargetCanvas) return;
  TBrush* Brush = TargetCanvas->Brush();
  TColor Color = 0;
  if (Brush->Color() != 0xFFFFFF && ModeColor(Color)) Brush->SetColor(Color);
}

void TcdDXFImage::ApplyColorModeToFontAndPen() {
  if (!TargetCanvas) return;
  TColor Color = 0;
  if (!ModeColor(Color)) return;
  TargetCanvas->Font()->SetColor(Color);
  TargetCanvas->Pen()->SetColor(Color);
}

void TcdDXFImage::SetupEntityPen(TcdDXFEntity* Entity) {
  if (!TargetCanvas) return;
  TPen* Pen = TargetCanvas->Pen();
  const Double Weight = Entity == WeightEntity && DrawParams.Insert == WeightInsert
                            ? WeightValue
                            : EffectiveEntityLineWeight(Entity, DrawParams.Insert);
  Pen->SetWidth(PenWidth(Weight, GetLineWeightFactor(), MillimetresPerPixel, Pen->Color()));
  TColor Color = 0;
  if (Pen->Color() != 0xFFFFFF && ModeColor(Color)) Pen->SetColor(Color);
}

// --- The point emitters -------------------------------------------------------------------------------

void TcdDXFImage::DrawPointChain(TcdDXFEntity* Entity, const std::vector<TCADPoint3D>& Points) {
  DrawPointChain(Entity, Points, false);
}

void TcdDXFImage::DrawPointChain(TcdDXFEntity* Entity, const std::vector<TCADPoint3D>& Points, bool Close) {
  TPoint Dot{};
  switch (ChainToDevice(Points, Close, Dot)) {
    case 1: ForEachPaintTarget(Entity, [&](HDC Dc, bool) { SetPixel(Dc, Dot.X, Dot.Y, PenColorOf(Dc)); }); return;
    case 2:
      ForEachPaintTarget(Entity, [&](HDC Dc, bool) {
        Polyline(Dc, PointBuffer.data(), static_cast<Integer>(PointBuffer.size()));
      });
      return;
    default: return;
  }
}

void TcdDXFImage::DrawSegmentPairs(TcdDXFEntity* Entity, const std::vector<TCADPoint3D>& Points) {
  std::vector<TPoint> Dots;
  const Integer Pieces = PairsToDevice(Points, Dots);
  if (Dots.empty() && Pieces == 0) return;
  ForEachPaintTarget(Entity, [&](HDC Dc, bool) {
    const COLORREF Color = PenColorOf(Dc);
    for (const TPoint& D : Dots) SetPixel(Dc, D.X, D.Y, Color);
    if (Pieces > 0) PolyPolyline(Dc, PointBuffer.data(), PairCounts.data(), Pieces);
  });
}

// --- Drawing helpers ----------------------------------------------------------------------------------

void DrawBufferPolyline(HDC Dc, const std::vector<Integer>& List) {
  std::vector<TPoint> Points;
  for (size_t I = 0; I + 1 < List.size(); I += 2) Points.push_back({List[I], List[I + 1]});
  Polyline(Dc, Points.data(), static_cast<Integer>(Points.size()));
}

void DrawBufferSegments(HDC Dc, std::vector<Integer>& List) {
  if (List.size() < 4) return;
  const size_t Pieces = List.size() / 4;
  std::vector<TPoint> Points;
  for (size_t I = 0; I + 1 < Pieces * 4; I += 2) Points.push_back({List[I], List[I + 1]});
  for (size_t I = 0; I < Pieces; ++I) List.push_back(2);
  PolyPolyline(Dc, Points.data(), List.data() + List.size() - Pieces, static_cast<Integer>(Pieces));
}

Double PointAngleDegrees(const TPoint& Centre, const TPoint& P) {
  const Double DX = static_cast<Double>(P.X) - Centre.X;
  const Double DY = static_cast<Double>(P.Y) - Centre.Y;
  if (DX == 0) return DY < 0 ? 270 : 90;
  const Double A = std::atan(std::fabs(DY) / std::fabs(DX)) * 180.0 / M_PI;
  if (DX >= 0) return DY >= 0 ? A : 360 - A;
  return DY >= 0 ? 180 - A : 180 + A;
}

void RotatePointAround(const TPoint& P, const TPoint& Centre, TPoint& Out, Double Degrees) {
  const Double Angle = (PointAngleDegrees(Centre, P) + Degrees) * M_PI / 180.0;
  const Double DX = static_cast<Double>(P.X) - Centre.X;
  const Double DY = static_cast<Double>(P.Y) - Centre.Y;
  const Double Square = DX * DX + DY * DY;
  const Double Radius = Square <= 1e-6 ? 0 : std::sqrt(Square);
  Out = {Centre.X + TcdFrameState::DeviceCoordinate(std::cos(Angle) * Radius),
         Centre.Y + TcdFrameState::DeviceCoordinate(std::sin(Angle) * Radius)};
}

void TcdDXFImage::DrawAxesIcon() {
  if (!TargetCanvas) return;
  Double Len = std::min(ExtentsWidth(), ExtentsHeight()) / 4;
  if (!(Len > 0)) Len = 1.0;
  const TPoint C = ToDevicePoint(Center);
  TargetCanvas->Pen()->SetWidth(2);
  auto Arrow = [&](const char* Label, const TCADPoint3D& Offset, TColor Color) {
    TargetCanvas->Pen()->SetColor(Color);
    TargetCanvas->Font()->SetColor(Color);
    const TPoint E = ToDevicePoint(TCADPoint3D{Center.x + Offset.x, Center.y + Offset.y, Center.z + Offset.z});
    TargetCanvas->MoveTo(C.X, C.Y);
    TargetCanvas->LineTo(E.X, E.Y);
    TargetCanvas->TextOut(E.X, E.Y, Label);
  };
  TargetCanvas->Brush()->SetStyle(bsClear);
  Arrow("X", {Len, 0, 0}, 0x0000FF);
  Arrow("Y", {0, Len, 0}, RGB(68, 235, 140));
  Arrow("Z", {0, 0, Len}, 0xFF0000);
  TargetCanvas->Font()->SetSize(6);
  TargetCanvas->Pen()->SetColor(0xFFFF00);
  TargetCanvas->Ellipse(C.X - 1, C.Y - 1, C.X + 1, C.Y + 1);
}

// --- Metafile export --------------------------------------------------------------------------------------

TMetafile* TcdDXFImage::ExportToMetafile(Integer AWidth, Integer AHeight) {
  Integer Limit = 3276500;
  HDC Screen = GetDC(nullptr);
  const Double MX = MillimetresPerPixelOf(Screen, HORZSIZE, HORZRES);
  const Double MY = MillimetresPerPixelOf(Screen, VERTSIZE, VERTRES);
  ReleaseDC(nullptr, Screen);
  if (AWidth < 1) AWidth = 1;
  if (AHeight < 1) AHeight = 1;
  const Double Aspect = static_cast<Double>(AWidth) / AHeight;
  Limit = DeviceCoordinate(MX > MY ? Limit * MY : Limit * MX);
  if (AWidth > Limit || AHeight > Limit) {
    if (Aspect > 1) {
      AWidth = Limit;
      AHeight = std::max(1, DeviceCoordinate(Limit / Aspect));
    } else {
      AHeight = Limit;
      AWidth = std::max(1, DeviceCoordinate(Limit * Aspect));
    }
  }
  auto Meta = std::make_unique<TMetafile>();
  Meta->SetMMWidth(AWidth);
  Meta->SetMMHeight(AHeight);
  FillBackground = false;
  {
    TMetafileCanvas Canvas(Meta.get(), nullptr);
    DrawingToMetafile = true;
    TScopeGuard Done([&] {
      DrawingToMetafile = false;
      FillBackground = true;
    });
    PaintInRect(&Canvas, TRect{0, 0, DeviceCoordinate(AWidth / (MX * 100)), DeviceCoordinate(AHeight / (MY * 100))});
  }
  // A drawing that could not be placed would give an empty picture without
  // a word.
  if (!PaintFailure.empty())
    throw EInvalidOperation(PaintFailure + " of " + IntToStr(AWidth) + " x " + IntToStr(AHeight) +
                            " hundredths of a millimetre");
  return Meta.release();
}

// --- Snap points ------------------------------------------------------------------------------------------

void TcdDXFImage::AddSnapPoint(const TCADPoint3D& Point) {
  TPoint Cell;
  if (!SnapCell(Point, Cell)) return;
  const TCADPoint3D P = FConverter ? TransformPoint3D(Point, FConverter->ParentMatrix()) : Point;
  TCADPoint3D UCS = P;
  PointToUCS(UCS);
  PlaceSnap(Cell, P, UCS);
}

void TcdDXFImage::CollectSnapPoints(TcdDXFEntity* Entity) {
  if (SnapMode == 0 || SnapMode == 9 || !Entity) return;
  SnapEntity = Entity;
  const TCADEntityKind Kind = Entity->GetEntityKind() & 0x7F;
  if (SnapMode == 6) {
    if ((Kind == CADKindInsert || Kind == CADKindDimension) && !DrawParams.Insert) {
      SnapKind = 6;
      if (auto* Dim = dynamic_cast<TcdDXFDimension*>(Entity)) AddSnapPoint(Dim->DefPoint());
      else if (auto* Insert = dynamic_cast<TcdDXFInsert*>(Entity)) AddSnapPoint(Insert->BasePoint());
    }
    return;
  }
  if (auto* Solid = dynamic_cast<TcdDXFSolid*>(Entity)) {
    SnapKind = 2;
    AddSnapPoint(Solid->Point());
    AddSnapPoint(Solid->Point1());
    AddSnapPoint(Solid->Point2());
    AddSnapPoint(Solid->Point3());
    return;
  }
  if (auto* Line = dynamic_cast<TcdDXFLine*>(Entity)) {
    SnapKind = 2;
    AddSnapPoint(Line->Point());
    AddSnapPoint(Line->Point1());
    return;
  }
  if (auto* Ellipse = dynamic_cast<TcdDXFEllipse*>(Entity)) {
    SnapKind = 4;
    TCADPoint3D C = Ellipse->Point();
    WorldToOCSPoint(C, Ellipse->Extrusion());
    AddSnapPoint(C);
    const bool Closed = std::fabs(Ellipse->StartAngle() - Ellipse->EndAngle() + 360) < 1e-6;
    const auto& Pts = Ellipse->CurvePoints();
    if (!Closed && !Pts.empty()) {
      SnapKind = 2;
      AddSnapPoint(Pts.front());
      AddSnapPoint(Pts.back());
    }
    Ellipse->ReleaseDrawnCurve();
    return;
  }
  if (auto* Arc = dynamic_cast<TcdDXFArc*>(Entity)) {
    SnapKind = 4;
    AddSnapPoint(Arc->Point());
    SnapKind = 2;
    AddSnapPoint(Arc->StartPoint());
    AddSnapPoint(Arc->EndPoint());
    return;
  }
  if (auto* Circle = dynamic_cast<TcdDXFCircle*>(Entity)) {
    SnapKind = 4;
    AddSnapPoint(Circle->Point());
    return;
  }
  if (auto* Spline = dynamic_cast<TcdDXFSpline*>(Entity)) {
    SnapKind = 2;
    const auto& Pts = Spline->CurvePoints();
    if (!Pts.empty()) {
      AddSnapPoint(Pts.front());
      AddSnapPoint(Pts.back());
    }
    return;
  }
  if (auto* Poly = dynamic_cast<TcdDXFPolyline*>(Entity)) {
    SnapKind = 2;
    for (const TCADPoint3D& P : Poly->CurvePoints()) AddSnapPoint(P);
    Poly->ReleaseDrawnCurve();
    return;
  }
  if (auto* Point = dynamic_cast<TcdDXFPoint*>(Entity)) AddSnapPoint(Point->BasePoint());
}

// --- Dispatch -------------------------------------------------------------------------------

Integer TcdDXFImage::PaintSimpleEntity(TcdDXFEntity* Entity) {
  if (!Entity) return 0;
  switch (Entity->GetEntityKind() & 0x7F) {
    case CADKindPoint: PaintPoint(Entity); return 0;
    case CADKindLine: PaintLine(Entity); return 0;
    case CADKindSolid: PaintSolid(Entity); return 0;
    case CADKindCircle: PaintCircle(Entity); return 0;
    case CADKindArc: case CADKindEllipse: PaintArc(Entity); return 0;
    case CADKindPolyline: case 35: PaintPolyline(Entity); return 0;
    case CADKindSpline: PaintSpline(Entity); return 0;
    case CADKindLeader: PaintLeader(Entity); return 0;
    case CADKindInsert: case CADKindMText: return PaintInsert(Entity);
    case CADKindDimension: return PaintDimension(Entity);
    case CADKindText: case CADKindAttdef: case CADKindAttrib: PaintText(Entity); return 0;
    case CADKind3dFace: Paint3dFace(Entity); return 0;
    case CADKindImageEnt: PaintImageEntity(Entity); return 0;
    case CADKindViewport: return PaintViewport(Entity);
    case CADKindGradient: case CADKindPolyPolygon: case CADKindGradientPolygon: case CADKindCurvePolygon:
    case CADKindHatch: PaintPolyPolygon(Entity); return 0;
    case CADKindOle2Frame: PaintOleFrame(Entity); return 0;
    case 31: PaintPackedPolylines(Entity); return 0;
    case 32: PaintPackedPolygons(Entity); return 0;
    case CADKindXref: return PaintXref(Entity);
    default: return 0;
  }
}

Integer TcdDXFImage::PaintCompositeEntity(TcdDXFEntity* Entity) {
  if (!Entity) return 0;
  switch (Entity->GetEntityKind() & 0x7F) {
    case CADKindInsert: case CADKindDimension: case CADKindMText: EndInsert(Entity); break;
    case CADKindViewport: EndViewport(Entity); break;
    case CADKindXref: EndXref(Entity); break;
    default: break;
  }
  return 0;
}

// --- Composites -----------------------------------------------------------------------------------------

Integer TcdDXFImage::PaintInsert(TcdDXFEntity* Entity) {
  auto* Insert = dynamic_cast<TcdDXFInsert*>(Entity);
  if (!Insert || !Insert->Block()) return 0;
  if (PaintsSelection()) RegisterForHitTest(Entity);
  return 1;
}

Integer TcdDXFImage::PaintDimension(TcdDXFEntity* Entity) {
  auto* Dimension = dynamic_cast<TcdDXFInsert*>(Entity);
  if (!ShowDimensions || !Dimension || !Dimension->Block()) return 0;
  if (PaintsSelection()) RegisterForHitTest(Entity);
  return 1;
}

Integer TcdDXFImage::PaintXref(TcdDXFEntity* Entity) {
  if (PaintsSelection()) RegisterForHitTest(Entity);
  auto* Xref = dynamic_cast<TcdDXFXref*>(Entity);
  auto* Nested = Xref ? dynamic_cast<TcdDXFImage*>(Xref->Picture()) : nullptr;
  if (!Nested || Nested == this) {
    EndXref(Entity);
    return 0;
  }
  // The referenced drawing's entities use its own stroke fonts; its draw
  // mode follows this picture's for the paint.
  Nested->DrawMode = GetDrawMode();
  FDrawModeOwner = Nested;
  DrawModeGetter = [Nested] { return Nested->DrawMode; };
  DrawModeSetter = [Nested](Byte Value) { Nested->DrawMode = Value; };
  FontListGetter = [Nested]() -> TcdSHXFontList* {
    return Nested->Converter() ? Nested->Converter()->SHXFonts() : nullptr;
  };
  // The referenced drawing's entities are visited next (EndXref ends it).
  return 1;
}

void TcdDXFImage::EndXref(TcdDXFEntity*) {
  if (FDrawModeOwner) DrawMode = FDrawModeOwner->DrawMode;
  FDrawModeOwner = nullptr;
  DrawModeGetter = nullptr;
  DrawModeSetter = nullptr;
  FontListGetter = nullptr;
}

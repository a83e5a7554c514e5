// The visit of the drawing picture (TcdPictureVisit): the mapping of the
// drawing onto a rectangle, the saving and restoring of the canvas, the walk
// over the current layout with the per-entity tests and the dispatch by kind
// to the painters, the targets (canvas and selection matrix), the pen, the
// two point emitters, the metafile export and the snap points. The paint's
// state and what follows from it alone are TcdFrameState's
// (PictureFrameState.h); the picture is reached through its hooks only.
#include "cad/picture/DXFImageVisit.h"
#include "cad/picture/EntityPainter.h"
#include "cad/picture/FillPainter.h"
#include "cad/picture/RasterPainter.h"
#include "cad/picture/RecordedDashes.h"
#include "cad/picture/TextPainter.h"

#include "cad/model/annotations/DXFAnnotations.h"
#include "cad/model/core/CADText.h"
#include "cad/model/core/CADVectors.h"
#include "cad/model/database/DXFConverter.h"
#include "cad/model/entities/DXFCurves.h"
#include "cad/model/fills/CADFills.h"
#include "cad/model/special/SelectionMatrix.h"
#include "cad/model/text/DXFText.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/GraphicsErrors.h"
#include "platform/graphics/Metafile.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// A device pixel's size in millimetres, from the device's resolution. Its
// size in whole millimetres (HORZSIZE, VERTSIZE) is rounded: 1,080 pixels at
// 96 an inch are 285.75 mm, answered as 286, and a recording drawn at that
// figure fell 0.09 % short of the frame it is played into (a background's
// lines pixels off their coordinates once the map is zoomed).
Double MillimetresPerPixelOf(HDC Dc, Integer PpiIndex) {
  const Integer Ppi = GetDeviceCaps(Dc, PpiIndex);
  return 25.4 / (Ppi > 0 ? Ppi : 96);
}

// The axes of a band's arc in a recording (from its centre to its start
// and to its quarter point): where they lie on one line, or nearly, (the
// arc's plane seen edge on, the arc a line there) the shorter is moved
// across the longer by a hundred-millionth of it, the least that the band
// comment takes (its axes must span the plane) and far below any device's
// pixel; the arc keeps the way it turns. False when they span the plane.
bool SpreadEdgeOnAxes(Double& UX, Double& UY, Double& VX, Double& VY) {
  const Double U = std::hypot(UX, UY), V = std::hypot(VX, VY);
  const Double Cross = UX * VY - UY * VX;
  if (!(std::max(U, V) > 0) || std::fabs(Cross) > 1e-8 * U * V) return false;
  const Double Spread = (Cross < 0 ? -1e-8 : 1e-8) * std::max(U, V);
  if (U >= V) {
    VX -= UY / U * Spread;
    VY += UX / U * Spread;
  } else {
    UX += VY / V * Spread;
    UY -= VX / V * Spread;
  }
  return true;
}

// Whether the pattern of Lines, at Scale recording units to a unit of its
// elements and measured through Metric, keeps every one of Parts of the
// recorded polyline Device (its points' Depths, when it has them) whole
// where it is played (as DrawRecordedDashesLine cuts them).
bool PartsKeptWhole(const TcdLines& Lines, Double Scale, const TRecordedMetric& Metric,
                    const std::vector<TPoint>& Device, const std::vector<Single>& Depths,
                    const std::vector<TcdDashPart>& Parts) {
  TcdLines Played;
  Played.AssignPattern(Lines);
  Played.SetPatternScale(Scale);
  auto At = [&](size_t I) {
    TCADPoint3D P{0, 0, Depths.empty() ? 0.0 : Depths[I]};
    Metric.Apply(Device[I].X, Device[I].Y, P.x, P.y);
    return P;
  };
  std::vector<TCADPoint3D> Chain;
  for (size_t K = 0; K < Parts.size(); ++K) {
    const size_t First = Parts[K].First, Last = K + 1 < Parts.size() ? Parts[K + 1].First : Device.size() - 1;
    if (!Parts[K].Chain) {
      if (!Played.KeepsSegmentWhole(At(First), At(Last))) return false;
      continue;
    }
    Chain.clear();
    for (size_t I = First; I <= Last; ++I) Chain.push_back(At(I));
    if (!Played.KeepsChainWhole(Chain.data(), Chain.size())) return false;
  }
  return true;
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

namespace {

// The width of the pen selected into the device context, in its units.
Integer PenWidthOf(HDC Dc) {
  LOGPEN Log{};
  HGDIOBJ Pen = GetCurrentObject(Dc, OBJ_PEN);
  return Pen && GetLogPen(Pen, Log) ? Log.lopnWidth.x : 1;
}

}  // namespace

TcdPictureVisit::TcdPictureVisit(TcdPictureVisitHost& Host, TcdFrameState& State, TcdPictureSettings& Settings,
                                 const TcdVisitedDrawing& Drawing, const TcdVisitPainters& Painters)
    : FHost(Host),
      FState(State),
      FSettings(Settings),
      FDrawing(Drawing),
      FPainters(Painters),
      FSavedBrush(std::make_unique<TBrush>()),
      FSavedFont(std::make_unique<TFont>()),
      FSavedPen(std::make_unique<TPen>()) {}

TcdPictureVisit::~TcdPictureVisit() = default;

// --- View scale ---------------------------------------------------------------------------

void TcdPictureVisit::PrepareViewScale(Integer AWidth, Integer AHeight) {
  if (AWidth == 0) AWidth = 1;
  if (AHeight == 0) AHeight = 1;
  // The drawing box spans the target from its first pixel to its last: a
  // figure on the box's far edge (a sheet's frame, the last column of wells)
  // inks the last pixel inside, not the one past the picture. A target of
  // one pixel keeps a span of one, so that the scale is not zero.
  const Integer SpanX = AWidth > 1 ? AWidth - 1 : AWidth;
  const Integer SpanY = AHeight > 1 ? AHeight - 1 : AHeight;
  Double W = FDrawing.DrawingBox.x2 - FDrawing.DrawingBox.x1;
  Double H = FDrawing.DrawingBox.y1 - FDrawing.DrawingBox.y2;
  if (W == 0) W = SpanX;
  if (H == 0) H = SpanY;
  const Double SX = SpanX / W;
  const Double SY = SpanY / H;
  if (!std::isfinite(SX) || !std::isfinite(SY) || SX == 0 || SY == 0)
    throw EInvalidOperation("The drawing cannot be scaled into the rectangle");
  FState.ScaleFactors = {SX, SY, std::fabs(SY) < std::fabs(SX) ? SY : SX};
  FHost.GetViewMatrix(FState.DrawParams.Matrix);
  FHost.BuildViewMatrix();
  FState.DrawParams.ScaleX = FState.DrawParams.ScaleY = FState.DrawParams.Angle = 0;
  // The drawing is moved to its own centre and then scaled: the offset row
  // is the scaled centre taken back, in double precision, however far from
  // the origin the drawing lies.
  const TCADPoint3D C = TransformPoint3D(FDrawing.Center, FState.DrawParams.Matrix);
  const Double OX = SpanX / 2.0 - C.x;
  const Double OY = SpanY / 2.0 - C.y;
  if (!std::isfinite(OX) || !std::isfinite(OY))
    throw EInvalidOperation("The drawing cannot be placed into the rectangle");
  FState.DeviceOffset = {OX, OY};
}

void TcdPictureVisit::BoxToScreenRect(const TCADBox3D& Box, TRect& Rect) {
  Rect = {2147483647, 2147483647, -2147483647, -2147483647};
  for (Integer I = 0; I < 8; ++I) {
    const TCADPoint3D P{(I & 1) ? Box.x2 : Box.x1, (I & 2) ? Box.y2 : Box.y1, (I & 4) ? Box.z2 : Box.z1};
    TPoint D;
    FHost.ToDevicePoint(P, D);
    WidenToPoint(Rect, D);
  }
}

void TcdPictureVisit::PointToUCS(TCADPoint3D& Point) {
  if (!FDrawing.Converter) return;
  const TCADMatrix4x3 M = FDrawing.Converter->GetUCSMatrix(FDrawing.Layout);
  const Double In[3] = {Point.x, Point.y, Point.z};
  Double Out[3];
  for (Integer I = 0; I < 3; ++I)
    Out[I] = M.M[I][0] * In[0] + M.M[I][1] * In[1] + M.M[I][2] * In[2] + M.M[3][I];
  Point = {Out[0], Out[1], Out[2]};
}

// --- Painting into a rectangle ---------------------------------------------------------------

void TcdPictureVisit::PaintInRect(TCanvas* Canvas, const TRect& Rect) {
  if (!Canvas) return;
  FState.ResetSnapGrid();
  const Byte Mode = FHost.GetDrawMode();
  TcdSelectionMatrix& Matrix = SelectionMatrix();
  if (Mode != 0 || FState.EnteredInsert) Matrix.ResizeMatrix(FState.SnapGridSize);
  else if (Matrix.Bitmap()->Width() != 1 || Matrix.Bitmap()->Height() != 1 || !Matrix.Entities().empty())
    Matrix.ResizeMatrix(TPoint{1, 1});  // an empty 1 x 1 matrix stays as it is

  TRect R = Rect;
  if (FDrawing.CustomExtents) {
    const TCADBox3D& E = *FDrawing.CustomExtents;
    const TCADBox3D& D = FDrawing.ExtentsBox;
    // The window spans the rectangle from its first pixel to its last, as
    // the drawing box spans the one it is painted into (PrepareViewScale).
    const Integer W = Rect.Right - Rect.Left, SpanW = W > 1 ? W - 1 : W;
    Double K = 1.0;
    if (E.x2 - E.x1 != 0) K = SpanW / (E.x2 - E.x1);
    R.Left = TcdFrameState::SaturatingAdd(Rect.Left, -static_cast<Int64>(TcdFrameState::DeviceCoordinate(E.x1 * K)));
    if (E.x2 - E.x1 != 0) K = (D.x2 - D.x1) / (E.x2 - E.x1);
    const Integer Across = TcdFrameState::DeviceCoordinate(SpanW * K);
    R.Right = TcdFrameState::SaturatingAdd(TcdFrameState::SaturatingAdd(Across, R.Left), W - SpanW);
    const Integer H = Rect.Bottom - Rect.Top, SpanH = H > 1 ? H - 1 : H;
    if (E.y2 - E.y1 != 0) K = SpanH / (E.y2 - E.y1);
    R.Top = TcdFrameState::SaturatingAdd(Rect.Top, -static_cast<Int64>(TcdFrameState::DeviceCoordinate(E.y1 * K)));
    if (E.y2 - E.y1 != 0) K = (D.y1 - D.y2) / std::fabs(E.y2 - E.y1);
    const Integer Down = TcdFrameState::DeviceCoordinate(SpanH * K);
    R.Bottom = TcdFrameState::SaturatingAdd(TcdFrameState::SaturatingAdd(Down, R.Top), H - SpanH);
  }
  FState.TargetCanvas = Canvas;
  FState.PaintFailure.clear();
  try {
    // A window far inside the drawing puts its corners at the ends of the
    // device range: the span between them saturates too.
    const auto Span = [](Integer From, Integer To) {
      return static_cast<Integer>(std::clamp<Int64>(static_cast<Int64>(To) - From, INT32_MIN, INT32_MAX));
    };
    PrepareViewScale(Span(R.Left, R.Right), Span(R.Top, R.Bottom));
  } catch (const Exception& E) {
    FState.PaintFailure = E.Message();
    return;
  }
  HDC Dc = Canvas->Handle();
  const Integer OldGraphicsMode = SetGraphicsMode(Dc, 1);
  FState.DeviceOffset.x += R.Left;
  FState.DeviceOffset.y += R.Top;
  FState.DrawParams.Rotation = MatrixHasRotation(FState.DrawParams.Matrix) ? 1 : 0;
  FState.DrawParams.Matrix.M[3][0] += FState.DeviceOffset.x;
  FState.DrawParams.Matrix.M[3][1] += FState.DeviceOffset.y;
  HPALETTE OldPalette = ColorCubePalette ? SelectPalette(Dc, ColorCubePalette, true) : nullptr;
  FState.MillimetresPerPixel = MillimetresPerPixelOf(Dc, LOGPIXELSX);
  FSavedBrush->Assign(Canvas->Brush());
  FSavedFont->Assign(Canvas->Font());
  FSavedPen->Assign(Canvas->Pen());
  if (FState.CanvasClipRegion) DeleteObject(FState.CanvasClipRegion);
  FState.CanvasClipRegion = CreateRectRgn(0, 0, 0, 0);
  if (GetClipRgn(Dc, FState.CanvasClipRegion) != 1) {
    DeleteObject(FState.CanvasClipRegion);
    FState.CanvasClipRegion = nullptr;
  }
  TCADDrawParams* OldParams = FDrawing.Converter ? FDrawing.Converter->DrawParams() : nullptr;
  TScopeGuard Restore([&] {
    // A viewport whose end was never reached (an exception) gives its
    // state back first.
    if (FPainters.Raster.SavedCanvasState) FPainters.Raster.EndViewport(nullptr);
    HDC Back = Canvas->Handle();
    SelectClipRgn(Back, FState.CanvasClipRegion);
    if (FState.CanvasClipRegion) DeleteObject(FState.CanvasClipRegion);
    FState.CanvasClipRegion = nullptr;
    if (ColorCubePalette) SelectPalette(Back, OldPalette, true);
    Canvas->Brush()->Assign(FSavedBrush.get());
    Canvas->Font()->Assign(FSavedFont.get());
    Canvas->Pen()->Assign(FSavedPen.get());
    SetGraphicsMode(Back, OldGraphicsMode);
    if (FDrawing.Converter) {
      FDrawing.Converter->SetDrawParams(OldParams);
      FDrawing.Converter->EndDrawBound();
    }
    FState.DrawParams.Insert = nullptr;
    FState.TargetCanvas = nullptr;
    FState.CanvasVisibleBoxValid = false;
    FState.WeightEntity = nullptr;
  });
  if (ColorCubePalette) RealizePalette(Dc);
  if (!FHost.TransparentPicture()) {
    Canvas->Brush()->SetColor(FSettings.BackgroundColor);
    Canvas->Brush()->SetStyle(bsSolid);
    if (FSettings.FillBackground && Mode != 2) Canvas->FillRect(R);
  }
  Canvas->Pen()->SetMode(pmCopy);
  Canvas->Pen()->SetStyle(psSolid);
  Canvas->Brush()->SetStyle(bsClear);
  if (!FDrawing.Converter) return;
  FDrawing.Converter->DrawingNestedPart = false;
  FDrawing.Converter->SetDrawParams(&FState.DrawParams);
  Dc = Canvas->Handle();
  if (!IsEmptyBox(FDrawing.UserBox)) {
    TRect B;
    BoxToScreenRect(FDrawing.UserBox, B);
    IntersectClipRect(Dc, TcdFrameState::SaturatingAdd(B.Left, -1), TcdFrameState::SaturatingAdd(B.Top, -1),
                      TcdFrameState::SaturatingAdd(B.Right, 1), TcdFrameState::SaturatingAdd(B.Bottom, 1));
  }
  if (FDrawing.CustomExtents) IntersectClipRect(Dc, Rect.Left, Rect.Top, Rect.Right, Rect.Bottom);
  SetStretchBltMode(Dc, 4);
  FState.LastRegisteredEntity = nullptr;
  FState.WeightEntity = nullptr;
  // What the canvas shows does not change during the walk: its box is taken
  // once (a box test passes a little more than an exact clip would; the
  // device clips what is drawn anyway).
  FState.CanvasVisibleBoxValid = GetClipBox(Dc, &FState.CanvasVisibleBox) != 0;
  FState.PaintArea = R;
  FState.PaintingMetafile = dynamic_cast<TMetafileCanvas*>(Canvas) != nullptr;
  // A metafile canvas records everything.
  if (FState.PaintingMetafile) {
    const Integer Limit = TcdFrameState::DeviceLimit;
    FState.CanvasVisibleBox = {-Limit, -Limit, Limit, Limit};
    FState.CanvasVisibleBoxValid = true;
  }
  // The cost of a paint is bounded by the drawing's size: block references,
  // multiple inserts and external references may place far more entities
  // than the files hold. Past the bound the paint keeps what it drew.
  Int64 Own = FDrawing.Converter->LoadedEntityCount();
  for (TcdDXFConverter* X : FDrawing.Converter->ExternalConverters()) Own += X->LoadedEntityCount();
  FDrawing.Converter->BeginDrawBound(CADMaxDrawnEntities + Own);
  // An export (a drawing of millions of entities takes minutes) reports
  // its progress and looks at Escape between entities (and, through
  // EntityStep, inside one that takes long).
  const bool Export = FState.DrawingToMetafile;
  Int64 Visited = 0;
  if (FDrawing.Layout)
    FDrawing.Layout->IterateEntities(
        FDrawing.Converter,
        [this, Export, Own, &Visited](TcdDXFEntity* E) {
          if (Export) {
            FHost.ExportStep(FDrawing.Converter->DrawnCount(), Own);
          } else if (FState.PaintStop && (++Visited & 1023) == 0) {
            const Int64 Done = FDrawing.Converter->DrawnCount();
            if (FState.PaintStop(static_cast<Integer>(std::clamp<Int64>(Own > 0 ? Done * 100 / Own : 0, 0, 100))))
              throw EAbort("Drawing the picture was stopped");
          }
          return DrawEntityCallback(E) != 0;
        },
        [this](TcdDXFEntity* E) { FHost.PaintCompositeEntity(E); });
  // Escape pressed while the last entity was drawn (one hatch may take the
  // whole export) stops it as well: the caller keeps what it showed.
  if (Export) FHost.ExportEnd();
  if (FDrawing.Converter->DrawCut() && !FDrawing.Converter->LoadNotes().Find(CADNoteDrawingCut))
    FDrawing.Converter->LoadNotes().Add(
        CADNoteDrawingCut, -1,
        IntToStr(static_cast<Integer>(std::min<Int64>(FDrawing.Converter->DrawnCount(), 2147483647))) +
            " entities drawn");
  if (FSettings.ShowAxesIcon) DrawAxesIcon();
}

// --- The per-entity visit ----------------------------------------------------------------------

bool TcdPictureVisit::IsEntityDrawable(TcdDXFEntity* Entity) {
  if (!Entity->GetVisibleFlag()) return false;
  TcdDXFLayer* Layer = EffectiveEntityLayer(Entity, FState.DrawParams.Insert);
  const TCADEntityKind Kind = Entity->GetEntityKind() & 0x7F;
  const bool IsInsert = Kind == CADKindInsert || Kind == CADKindDimension || Kind == CADKindMText;
  if (Layer && !Layer->IsDisplayed() && !IsInsert) return false;
  if (FSettings.PlottableLayersOnly && Layer && !Layer->Plottable()) return false;
  if (Layer && Layer->Frozen()) return false;
  if (FDrawing.Converter && FDrawing.Converter->HidesPoint(*Entity)) return false;
  return true;
}

bool TcdPictureVisit::IsEntityRectVisible(const TRect& Rect) {
  if (FHost.GetDrawMode() == 2) return RectVisible(SelectionMatrix().GetMatrixCanvas()->Handle(), Rect);
  if (FState.TargetCanvas) {
    if (FState.CanvasVisibleBoxValid) {
      // Ordered as RectVisible orders a reversed rectangle.
      const Integer L = std::min(Rect.Left, Rect.Right), R = std::max(Rect.Left, Rect.Right);
      const Integer T = std::min(Rect.Top, Rect.Bottom), B = std::max(Rect.Top, Rect.Bottom);
      const TRect& V = FState.CanvasVisibleBox;
      if (L < V.Right && V.Left < R && T < V.Bottom && V.Top < B) return true;
    } else if (RectVisible(FState.TargetCanvas->Handle(), Rect)) {
      return true;
    }
  }
  return FHost.PaintsSelection() && RectVisible(SelectionMatrix().GetMatrixCanvas()->Handle(), Rect);
}

void TcdPictureVisit::SetEntityPenColor(TcdDXFEntity* Entity) {
  const Integer Resolved = FHost.ResolveEntityColor(Entity, FState.DrawParams.Insert);
  FState.TargetCanvas->Pen()->SetColor(FSettings.EntityPenColor(Resolved));
}

Integer TcdPictureVisit::DrawEntityCallback(TcdDXFEntity* Entity) {
  if (!Entity || !FState.TargetCanvas) return 0;
  const Byte Mode = FHost.GetDrawMode();
  TScopeGuard RestoreMode([&] { FHost.SetDrawModeValue(Mode); });
  const bool Drawable = IsEntityDrawable(Entity);
  const TCADEntityKind Kind = Entity->GetEntityKind() & 0x7F;
  if (Kind == CADKindViewport) {
    SetEntityPenColor(Entity);
    return FHost.PaintSimpleEntity(Entity);
  }
  if (!Drawable) return 0;
  CollectSnapPoints(Entity);
  if (FState.OffscreenInsertPass) return 0;
  const bool IsAttdef = Entity->IsAttributeDefinition();
  FState.ScreenPointsValid = false;
  TRect R{0, 0, 0, 0};
  if (!IsAttdef) {
    FState.ScreenBounds = {32767, 32767, -32767, -32767};
    FState.ScreenPointCount = 0;
    FState.ScreenPointsValid = Entity->ForEachDefiningPoint(FState.DrawParams.Rotation != 0,
                                                     [this](const TCADPoint3D& P) { FState.CollectScreenPoint(P); });
    R = FState.ScreenBounds;
    R.Right = TcdFrameState::SaturatingAdd(R.Right, 1);
    R.Bottom = TcdFrameState::SaturatingAdd(R.Bottom, 1);
    const Double Weight = EffectiveEntityLineWeight(Entity, FState.DrawParams.Insert);
    FState.WeightEntity = Entity;
    FState.WeightInsert = FState.DrawParams.Insert;
    FState.WeightValue = Weight;
    Double HalfD = Weight * FHost.GetLineWeightFactor() * 0.5 / FState.MillimetresPerPixel;
    if (!std::isfinite(HalfD) || HalfD < 0) HalfD = 0;
    const Int64 Half = static_cast<Int64>(std::ceil(std::min(HalfD, 1e6)));
    R.Left = TcdFrameState::SaturatingAdd(R.Left, -Half);
    R.Top = TcdFrameState::SaturatingAdd(R.Top, -Half);
    R.Right = TcdFrameState::SaturatingAdd(R.Right, Half);
    R.Bottom = TcdFrameState::SaturatingAdd(R.Bottom, Half);
  }
  // A block reference whose whole box maps to less than a pixel shows as
  // the pixel of its first corner in its colour, as a point does: its block
  // is not expanded (a deep nest of references costs what it shows).
  if (Kind == CADKindInsert && FState.ScreenPointCount > 0 && FState.SnapMode == 0 && !FState.EnteredInsert &&
      FState.ScreenBounds.Right - FState.ScreenBounds.Left <= 1 &&
      FState.ScreenBounds.Bottom - FState.ScreenBounds.Top <= 1 &&
      IsUnderAPixel(Entity)) {
    if (IsEntityRectVisible(R)) {
      SetEntityPenColor(Entity);
      const TPoint Dot = FState.ScreenPoints[0];
      FHost.ForEachPaintTarget(Entity, [&](HDC Dc, bool) { SetPixel(Dc, Dot.X, Dot.Y, PenColorOf(Dc)); });
    }
    return 0;
  }
  if (!IsAttdef && FState.SnapMode != 0 && Kind == CADKindInsert) {
    const TRect& W = FState.SnapWindow;
    const bool MeetsWindow = R.Left < W.Right && W.Left < R.Right && R.Top < W.Bottom && W.Top < R.Bottom;
    if (MeetsWindow && !RectVisible(FState.TargetCanvas->Handle(), R)) {
      const bool WasActive = FState.OffscreenInsertPass;
      if (!WasActive) {
        FState.OffscreenInsertPass = true;
        FState.OffscreenPassInsert = FState.DrawParams.Insert;
      }
      FHost.PaintSimpleEntity(Entity);
      if (FState.OffscreenPassInsert == FState.DrawParams.Insert && !WasActive) {
        FState.OffscreenInsertPass = false;
        FState.OffscreenPassInsert = nullptr;
      }
    }
  }
  if (IsAttdef || FState.DrawingToMetafile || IsEntityRectVisible(R)) {
    SetEntityPenColor(Entity);
    if (Kind == CADKindText || Kind == CADKindMText)
      FState.TargetCanvas->Font()->SetColor(FState.TargetCanvas->Pen()->Color());
    return FHost.PaintSimpleEntity(Entity);
  }
  return 0;
}

bool TcdPictureVisit::IsUnderAPixel(TcdDXFEntity* Entity) const {
  TCADBox3D Box;
  Entity->GetEntityBox(Box);
  return FState.BoxUnderAPixel(Box);
}

// --- Targets ------------------------------------------------------------------------------------------

bool TcdPictureVisit::PaintsSelection() const {
  if (FDrawing.Converter && FDrawing.Converter->InsideViewport) return false;
  return FHost.GetDrawMode() != 0 || FState.InsideEnteredInsert;
}

bool TcdPictureVisit::PaintsCanvas() const { return FHost.GetDrawMode() != 2; }

void TcdPictureVisit::RegisterForHitTest(TcdDXFEntity* Entity) {
  if (Entity && Entity == FState.LastRegisteredEntity) {
    SelectionMatrix().SelectEntityColor(nullptr);
    return;
  }
  if (!FState.DrawParams.Insert || FState.DrawParams.Insert == FState.EnteredInsert) {
    SelectionMatrix().SelectEntityColor(Entity);
    FState.LastRegisteredEntity = Entity;
  } else {
    SelectionMatrix().SelectEntityColor(nullptr);
  }
}

void TcdPictureVisit::ForEachPaintTarget(TcdDXFEntity* Entity, const std::function<void(HDC Dc, bool Matrix)>& Action) {
  if (FHost.PaintsSelection()) {
    FHost.RegisterForHitTest(Entity);
    TCanvas* MatrixCanvas = SelectionMatrix().GetMatrixCanvas();
    if (FState.TargetCanvas) MatrixCanvas->Pen()->SetWidth(FState.TargetCanvas->Pen()->Width());
    Action(MatrixCanvas->Handle(), true);
  }
  if (FHost.PaintsCanvas() && FState.TargetCanvas) Action(FState.TargetCanvas->Handle(), false);
}

// --- Colours and pens ---------------------------------------------------------------------------------

void TcdPictureVisit::ApplyColorModeToBrush() {
  if (!FState.TargetCanvas) return;
  TBrush* Brush = FState.TargetCanvas->Brush();
  TColor Color = 0;
  if (Brush->Color() != 0xFFFFFF && FSettings.ModeColor(Color)) Brush->SetColor(Color);
}

void TcdPictureVisit::ApplyColorModeToFontAndPen() {
  if (!FState.TargetCanvas) return;
  TColor Color = 0;
  if (!FSettings.ModeColor(Color)) return;
  FState.TargetCanvas->Font()->SetColor(Color);
  FState.TargetCanvas->Pen()->SetColor(Color);
}

void TcdPictureVisit::SetupEntityPen(TcdDXFEntity* Entity) {
  if (!FState.TargetCanvas) return;
  TPen* Pen = FState.TargetCanvas->Pen();
  const Double Weight = Entity == FState.WeightEntity && FState.DrawParams.Insert == FState.WeightInsert
                            ? FState.WeightValue
                            : EffectiveEntityLineWeight(Entity, FState.DrawParams.Insert);
  Pen->SetWidth(FSettings.PenWidth(Weight, FHost.GetLineWeightFactor(), FState.MillimetresPerPixel, Pen->Color()));
  TColor Color = 0;
  if (Pen->Color() != 0xFFFFFF && FSettings.ModeColor(Color)) Pen->SetColor(Color);
}

// --- The point emitters -------------------------------------------------------------------------------

void TcdPictureVisit::DrawPointChain(TcdDXFEntity* Entity, const std::vector<TCADPoint3D>& Points) {
  FHost.DrawPointChain(Entity, Points, false);
}

void TcdPictureVisit::DrawPointChain(TcdDXFEntity* Entity, const std::vector<TCADPoint3D>& Points, bool Close) {
  TPoint Dot{};
  switch (FState.ChainToDevice(Points, Close, Dot)) {
    case 1: FHost.ForEachPaintTarget(Entity, [&](HDC Dc, bool) { SetPixel(Dc, Dot.X, Dot.Y, PenColorOf(Dc)); }); return;
    case 2:
      FHost.ForEachPaintTarget(Entity, [&](HDC Dc, bool) {
        Polyline(Dc, FState.PointBuffer.data(), static_cast<Integer>(FState.PointBuffer.size()));
      });
      return;
    default: return;
  }
}

void TcdPictureVisit::DrawSegmentPairs(TcdDXFEntity* Entity, const std::vector<TCADPoint3D>& Points) {
  std::vector<TPoint> Dots;
  const Integer Pieces = FState.PairsToDevice(Points, Dots);
  if (Dots.empty() && Pieces == 0) return;
  FHost.ForEachPaintTarget(Entity, [&](HDC Dc, bool) {
    const COLORREF Color = PenColorOf(Dc);
    for (const TPoint& D : Dots) SetPixel(Dc, D.X, D.Y, Color);
    if (Pieces > 0) PolyPolyline(Dc, FState.PointBuffer.data(), FState.PairCounts.data(), Pieces);
  });
}

void TcdPictureVisit::DrawDot(TcdDXFEntity* Entity, const TCADPoint3D& Point) {
  const TPoint Dot = FState.DotOf(Point);
  FHost.ForEachPaintTarget(Entity, [&](HDC Dc, bool) {
    // A pixel, not a line one pixel long: a metafile played smaller than
    // it was recorded (a map's background) scales such a line to nothing.
    // A pixel at the screen's scale: painted on paper, the square a screen
    // pixel is there, not one of the printer's dots.
    SetScreenPixel(Dc, Dot.X, Dot.Y, PenColorOf(Dc));
    if (PenWidthOf(Dc) > 1) {
      const TPoint Spot[2] = {Dot, {TcdFrameState::SaturatingAdd(Dot.X, 1), Dot.Y}};
      Polyline(Dc, Spot, 2);
    }
  });
}

TcdDashWay TcdPictureVisit::DashWay(const TcdLines& Lines) const {
  if (Lines.IsSolidPattern() || Lines.IsFinerThan(ShortestShownPattern(FState.DrawParams))) return TcdDashWay::Line;
  TRecordedMetric Metric;
  return RecordedDashScale(Lines, Metric) > 0 ? TcdDashWay::Recorded : TcdDashWay::Pieces;
}

Double TcdPictureVisit::RecordedDashScale(const TcdLines& Lines, TRecordedMetric& Metric) const {
  Metric = {};
  if (!(FState.DrawingToMetafile || FState.PlaysRecordedDashes) || Lines.ElementCount() > MaxRecordedDashElements)
    return 0;
  const auto& M = FState.DrawParams.Matrix.M;
  // The matrix's mean stretch and metric, worked out once for a matrix on
  // this thread: every dashed figure of a paint asks, twice (a drawing of
  // 200,000 small ones painted at the window's scale).
  thread_local struct {
    bool Set = false;
    Double Key[6] = {};
    bool Sound = false;
    Double Mean = 0;
    TRecordedMetric Metric;
  } Last;
  const Double Key[6] = {M[0][0], M[0][1], M[1][0], M[1][1], M[2][0], M[2][1]};
  if (!Last.Set || std::memcmp(Key, Last.Key, sizeof Key) != 0) {
    std::memcpy(Last.Key, Key, sizeof Key);
    Last.Set = true;
    Last.Metric = {};
    // A turn and a scale, mirrored or not, that z does not move: the dashes
    // cut along the recorded points are those cut along the drawing's. A
    // stretch of one direction up to a hundredth more than another (a map's
    // rectangle a few units off the drawing's box) is taken as the mean of
    // the two: no dash is a two-hundredth off.
    Double Most = 0, Least = 0;
    PlaneStretches(M[0][0], M[0][1], M[1][0], M[1][1], Most, Least);
    const Double Slack = 1e-3 * Most;
    if (Least > 0 && std::isfinite(Most) && Most <= 1.01 * Least && std::fabs(M[2][0]) <= Slack &&
        std::fabs(M[2][1]) <= Slack) {
      Last.Mean = std::sqrt(Most * Least);
      Last.Sound = true;
    } else {
      // Any other matrix takes the drawing's vectors v to the recording's
      // A v = S R v, R the projection onto the plane of the view (rows of
      // unit length, at right angles) and S a stretch of that plane: a
      // recorded vector d is as long there as |S^-1 d|, and (A A^T)^(-1/2) d
      // is a vector of that length. Times the mean stretch, the metric keeps
      // the recording's units for the pattern's scale.
      const Double G11 = M[0][0] * M[0][0] + M[1][0] * M[1][0] + M[2][0] * M[2][0];
      const Double G22 = M[0][1] * M[0][1] + M[1][1] * M[1][1] + M[2][1] * M[2][1];
      const Double G12 = M[0][0] * M[0][1] + M[1][0] * M[1][1] + M[2][0] * M[2][1];
      const Double Half = (G11 + G22) / 2, Spread = std::hypot((G11 - G22) / 2, G12);
      Most = std::sqrt(Half + Spread);
      Least = std::sqrt(std::max(0.0, Half - Spread));
      // A view that puts the drawing on a line has no such plane.
      Last.Sound = std::isfinite(Most) && Least > 1e-9 * Most;
      if (Last.Sound) {
        Last.Mean = std::sqrt(Most * Least);
        // (A A^T)^(1/2) = (G + s I) / t, s = Most Least its determinant, t = Most + Least.
        const Double S = Most * Least, T = Most + Least;
        const Double H11 = (G11 + S) / T, H22 = (G22 + S) / T, H12 = G12 / T;
        const Double Mean = Last.Mean;
        Last.Metric = {Mean * H22 / S, -Mean * H12 / S, -Mean * H12 / S, Mean * H11 / S};
        Last.Sound = std::isfinite(Last.Metric.XX + Last.Metric.XY + Last.Metric.YY);
      }
    }
  }
  if (!Last.Sound) return 0;
  const Double Scale = Lines.Scale() * Last.Mean;
  if (!(std::isfinite(Scale) && Scale >= 1e-6)) return 0;
  Metric = Last.Metric;
  return Scale;
}

bool TcdPictureVisit::Commented(HDC Dc, const std::vector<Byte>& Comment, const TPoint* Points, Integer Count,
                                const Double* Ways) const {
  if (Comment.empty()) return false;
  if (FState.PlaysRecordedDashes && !FState.DrawingToMetafile)
    return DrawCommentedRecord(Dc, Comment, Points, Count, Ways);
  GdiComment(Dc, static_cast<Cardinal>(Comment.size()), Comment.data());
  return false;
}

void TcdPictureVisit::DrawRecordedDashes(TcdDXFEntity* Entity, const TcdLines& Lines,
                                         const std::vector<TCADPoint3D>& Points, const std::vector<TcdDashPart>& Parts,
                                         const std::vector<Double>* Ways) {
  TRecordedMetric Metric;
  const Double Scale = RecordedDashScale(Lines, Metric);
  if (!(Scale > 0) || Parts.empty() || Points.empty()) return;
  // The comment names the pattern in the table; one that cannot (the table
  // full) holds it, where the recording keeps lengths in proportion.
  const Cardinal Pattern = RecordedPatternNumber(Lines, Scale, Metric);
  if (Pattern == 0 && !Metric.IsIdentity()) {
    DrawPartsCut(Entity, Lines, Points, Parts);
    return;
  }
  // The view's depth, in the units the pattern is measured in: the
  // recording shows a figure that climbs across the view shorter than it is.
  const TCADPoint3D Depth = DepthAxis(Scale / Lines.Scale());
  if (!ProjectRecordedFigure(Entity, Points, Parts, Depth, Ways)) return;
  const std::vector<TPoint>& Device = FState.PointBuffer;
  const Integer Count = static_cast<Integer>(Device.size());
  // The pattern is laid along the figure's own lengths, in its units, of
  // which the device points are a rounded picture: played here, along all
  // of them; recorded, along those of the parts the recorded points would
  // put it elsewhere on, so that the recording played at its last zoom has
  // the dashes a paint at the next puts there.
  const Double Unit = Lines.Scale();
  for (Double& W : FRecordedWays) W /= Unit;
  const bool Measured = FRecordedWays.size() == Device.size() && std::isfinite(FRecordedWays.back());
  // A figure whose parts the pattern keeps whole at every size (lines longer
  // than 1,000 patterns) is its polyline alone, as a continuous one is.
  std::vector<Byte> Comment;
  if (!PartsKeptWhole(Lines, Scale, Metric, Device, FRecordedDepths, FRecordedParts)) {
    RegisterRecordedDashes();
    std::vector<TRecordedPartLength> Own;
    std::vector<Double> Along;
    if (Measured && FState.DrawingToMetafile) {
      // Each point's own way where the parts' lengths laid in proportion
      // would put the dashes elsewhere: a curve's chords (a tilted circle,
      // an ellipse) whose own ways were given.
      if (Ways) Along = RecordedPointWays(Scale, Metric, Device, FRecordedDepths, FRecordedParts, FRecordedWays);
      if (Along.empty())
        Own = RecordedPartLengths(Lines, Scale, Metric, Device, FRecordedDepths, FRecordedParts, FRecordedWays);
    }
    Comment = Pattern != 0
                  ? RecordedDashesComment(Pattern, FRecordedParts, Device.size(), FRecordedDepths, Own, Along)
                  : RecordedDashesComment(Lines, Scale, FRecordedParts, Device.size(), FRecordedDepths, Own, Along);
  }
  const bool Played = Measured && FState.PlaysRecordedDashes && !FState.DrawingToMetafile;
  FHost.ForEachPaintTarget(Entity, [&](HDC Dc, bool Matrix) {
    // The comment right before its polyline: the selection matrix takes
    // the line.
    if (!Matrix && Commented(Dc, Comment, Device.data(), Count, Played ? FRecordedWays.data() : nullptr)) return;
    Polyline(Dc, Device.data(), Count);
  });
}

void TcdPictureVisit::DrawRecordedHatchRun(TcdDXFEntity* Entity, const TcdHatchRun& Run) {
  TRecordedMetric Metric;
  const Double Scale = RecordedDashScale(Run.Along, Metric);
  const Double Used = Run.Along.Period() / Run.Along.Scale();
  const Cardinal Pattern = Scale > 0 && Used > 0 ? RecordedPatternNumber(Run.Along, Scale, Metric) : 0;
  if (Pattern == 0) {
    // No comment can name the pattern (the table full): cut here.
    CutHatchRun(Run, [&](const std::vector<TCADPoint3D>& Pieces) {
      DrawSegmentPairs(Entity, Pieces);
      return true;
    });
    return;
  }
  // The runs of a hatch on one pattern wait to be recorded together.
  TPendingHatchRuns& P = FHatchRuns;
  if (P.Entity != Entity || P.Pattern != Pattern) {
    EndRecordedHatchRuns(true);
    P.Entity = Entity;
    P.Pattern = Pattern;
  }
  // The pieces in device units with their phases as shares of the pattern;
  // a piece on one pixel is that pixel.
  std::vector<TPoint> Dots;
  for (size_t K = 0; K < Run.Phases.size(); ++K) {
    const TPoint A = FState.ProjectPoint(Run.Pairs[2 * K]), B = FState.ProjectPoint(Run.Pairs[2 * K + 1]);
    if (A == B) {
      Dots.push_back(A);
      continue;
    }
    P.Device.push_back(A);
    P.Device.push_back(B);
    Double Share = Run.Phases[K] / Used;
    Share -= std::floor(Share);
    P.Shares.push_back(std::isfinite(Share) ? static_cast<Single>(Share) : 0.0f);
    // A comment's worth at a time.
    if (P.Shares.size() >= MaxRecordedHatchPieces) {
      EndRecordedHatchRuns(true);
      P.Entity = Entity;
      P.Pattern = Pattern;
    }
  }
  if (!Dots.empty())
    FHost.ForEachPaintTarget(Entity, [&](HDC Dc, bool) {
      const COLORREF Color = PenColorOf(Dc);
      for (const TPoint& D : Dots) SetPixel(Dc, D.X, D.Y, Color);
    });
}

void TcdPictureVisit::EndRecordedHatchRuns(bool Record) {
  TPendingHatchRuns& P = FHatchRuns;
  const Integer Pieces = static_cast<Integer>(P.Shares.size());
  if (Record && Pieces > 0) {
    RegisterRecordedDashes();
    const std::vector<Integer> Counts(static_cast<size_t>(Pieces), 2);
    const std::vector<Byte> Comment = RecordedHatchComment(P.Pattern, P.Shares);
    FHost.ForEachPaintTarget(P.Entity, [&](HDC Dc, bool Matrix) {
      // The comment right before its pieces: the selection matrix takes
      // the lines.
      if (!Matrix && Commented(Dc, Comment, P.Device.data(), 2 * Pieces)) return;
      PolyPolyline(Dc, P.Device.data(), Counts.data(), Pieces);
    });
  }
  P.Entity = nullptr;
  P.Pattern = 0;
  P.Device.clear();
  P.Shares.clear();
}

void TcdPictureVisit::DrawRecordedArcLine(TcdDXFEntity* Entity, const TcdLines& Lines,
                                          const std::vector<TCADPoint3D>& Points, const std::vector<TcdBandArc>& Arcs) {
  std::vector<TcdDashPart> Parts;
  for (const TcdBandArc& A : Arcs) Parts.push_back({A.First, true});
  const std::vector<Byte> Comment = BandArcsComment(Lines, Arcs);
  if (Comment.empty()) {
    DrawRecordedDashes(Entity, Lines, Points, Parts);
    return;
  }
  if (Parts.empty() || Points.empty() || !ProjectRecordedFigure(Entity, Points, Parts, {0, 0, 0})) return;
  const std::vector<TPoint>& Device = FState.PointBuffer;
  FHost.ForEachPaintTarget(Entity, [&](HDC Dc, bool Matrix) {
    if (!Matrix && Commented(Dc, Comment, Device.data(), static_cast<Integer>(Device.size()))) return;
    Polyline(Dc, Device.data(), static_cast<Integer>(Device.size()));
  });
}

TCADPoint3D TcdPictureVisit::DepthAxis(Double Mean) const {
  // Across the plane the matrix's two device rows span, Mean units to a
  // drawing unit (as lengths within that plane are recorded).
  const auto& M = FState.DrawParams.Matrix.M;
  const Double CX = M[1][0] * M[2][1] - M[2][0] * M[1][1];
  const Double CY = M[2][0] * M[0][1] - M[0][0] * M[2][1];
  const Double CZ = M[0][0] * M[1][1] - M[1][0] * M[0][1];
  const Double Norm = std::sqrt(CX * CX + CY * CY + CZ * CZ);
  const Double K = Mean / Norm;
  if (!(Norm > 0) || !std::isfinite(K)) return {0, 0, 0};
  return {CX * K, CY * K, CZ * K};
}

bool TcdPictureVisit::ProjectRecordedFigure(TcdDXFEntity* Entity, const std::vector<TCADPoint3D>& Points,
                                            const std::vector<TcdDashPart>& Parts, const TCADPoint3D& Depth,
                                            const std::vector<Double>* Ways) {
  // Each point's depth along Depth from the first's; a figure that keeps
  // within a thousandth of a recording unit of one depth has none. Only
  // straight parts take them (lines, a 3D polyline's segments): the chains
  // of curves are cut where played along the recorded plane's runs, which
  // a curve seen edge on needs to cost what its line costs.
  std::vector<Single>& Depths = FRecordedDepths;
  Depths.clear();
  const TCADPoint3D& O = Points.front();
  auto DepthAt = [&](size_t I) {
    const TCADPoint3D& P = Points[I];
    return (P.x - O.x) * Depth.x + (P.y - O.y) * Depth.y + (P.z - O.z) * Depth.z;
  };
  bool Deep = false;
  const bool Straight = std::none_of(Parts.begin(), Parts.end(), [](const TcdDashPart& P) { return P.Chain; });
  if (Straight && (Depth.x != 0 || Depth.y != 0 || Depth.z != 0)) {
    Double Low = 0, High = 0;
    for (size_t I = 1; I < Points.size(); ++I) {
      const Double D = DepthAt(I);
      Low = std::min(Low, D);
      High = std::max(High, D);
    }
    // (Within what a Single holds: a figure out at 1e300 is recorded flat.)
    Deep = High - Low > 1e-3 && High - Low < 1e30;
  }
  // The device points as a chain's (points on the pixel of the ones before
  // are passed over), but for the points where parts start and the last,
  // and those half a unit or more deeper or shallower than the one before.
  std::vector<TPoint>& Device = FState.PointBuffer;
  Device.clear();
  FRecordedParts.clear();
  FRecordedWays.clear();
  const bool Given = Ways && Ways->size() == Points.size();
  Double Way = 0;
  size_t Part = 0;
  for (size_t I = 0; I < Points.size(); ++I) {
    if (Given) Way = (*Ways)[I];
    else if (I > 0) Way += Distance3D(Points[I - 1], Points[I]);
    const TPoint D = FState.ProjectPoint(Points[I]);
    const bool Starts = Part < Parts.size() && Parts[Part].First <= I;
    const size_t N = Device.size();
    const Double At = Deep ? DepthAt(I) : 0;
    const bool Climbs = Deep && N > 0 && !(std::fabs(At - Depths.back()) < 0.5);
    bool Keep = N == 0 || Climbs || !(Device[N - 1] == D);
    if (Keep && !Climbs && !Starts && I + 1 < Points.size() && N > 1) {
      const TPoint& Last = Device[N - 1];
      const TPoint& Before = Device[N - 2];
      Keep = !(std::llabs(static_cast<Int64>(D.X) - Last.X) < 2 && std::llabs(static_cast<Int64>(D.Y) - Last.Y) < 2 &&
               std::llabs(static_cast<Int64>(D.X) - Before.X) <= 1 && std::llabs(static_cast<Int64>(D.Y) - Before.Y) <= 1);
    }
    if (Keep) {
      Device.push_back(D);
      if (Deep) Depths.push_back(static_cast<Single>(At));
      FRecordedWays.push_back(Way);
    }
    for (; Part < Parts.size() && Parts[Part].First <= I; ++Part)
      FRecordedParts.push_back({Device.size() - 1, Parts[Part].Chain});
  }
  if (Device.size() < 2) {
    const TPoint Dot = Device.front();
    FHost.ForEachPaintTarget(Entity, [&](HDC Dc, bool) { SetPixel(Dc, Dot.X, Dot.Y, PenColorOf(Dc)); });
    return false;
  }
  return true;
}

void TcdPictureVisit::DrawPartsCut(TcdDXFEntity* Entity, const TcdLines& Lines, const std::vector<TCADPoint3D>& Points,
                                   const std::vector<TcdDashPart>& Parts) {
  TcdLines Cut;
  Cut.AssignPattern(Lines);
  // The cutters take an empty list: each part is cut into one of its own.
  std::vector<TCADPoint3D> Chain, Part, Pieces;
  for (size_t K = 0; K < Parts.size(); ++K) {
    const size_t First = Parts[K].First;
    const size_t Last = K + 1 < Parts.size() ? Parts[K + 1].First : Points.size() - 1;
    if (First >= Last || Last >= Points.size()) continue;
    Part.clear();
    if (Parts[K].Chain) {
      Chain.assign(Points.begin() + static_cast<std::ptrdiff_t>(First),
                   Points.begin() + static_cast<std::ptrdiff_t>(Last + 1));
      Cut.DashCurve(Chain, Part, false);
    } else {
      Cut.DashSegment(Points[First], Points[Last], Part);
    }
    Pieces.insert(Pieces.end(), Part.begin(), Part.end());
  }
  DrawSegmentPairs(Entity, Pieces);
}

std::vector<Byte> TcdPictureVisit::BandArcsComment(const TcdLines& Lines, const std::vector<TcdBandArc>& Arcs) const {
  TRecordedMetric Metric;
  const Double Scale = RecordedDashScale(Lines, Metric);
  if (!(Scale > 0) || Arcs.empty()) return {};
  const Cardinal Pattern = RecordedPatternNumber(Lines, Scale, Metric);
  if (Pattern == 0 && !Metric.IsIdentity()) return {};
  // Each arc in the recording's units, as its centre, start and quarter
  // point lie there.
  std::vector<TRecordedBandArc> Recorded;
  Recorded.reserve(Arcs.size());
  for (const TcdBandArc& A : Arcs) {
    if (!(A.Radius > 0)) return {};
    TCADPoint3D C, S, Q;
    FHost.ToDevice3D(A.Centre, C);
    FHost.ToDevice3D(A.Start, S);
    FHost.ToDevice3D(A.Quarter, Q);
    Double UX = S.x - C.x, UY = S.y - C.y, VX = Q.x - C.x, VY = Q.y - C.y;
    // An arc seen edge on, a line in the recording, is centred on the
    // recording's units as its band's points are rounded there: the player
    // rounds its dashes' points within a hair of the line they lie on, on the
    // band's side of a half unit (a background of no height is played
    // stretched across that line thousands of times).
    if (SpreadEdgeOnAxes(UX, UY, VX, VY)) {
      C.x = TcdFrameState::DeviceCoordinate(C.x);
      C.y = TcdFrameState::DeviceCoordinate(C.y);
    }
    // A band as wide as its arc's diameter reaches the centre: no further.
    Recorded.push_back({C.x, C.y, UX, UY, VX, VY, A.Sweep, std::min(A.Half1 / A.Radius, 1.0),
                        std::min(A.Half2 / A.Radius, 1.0), static_cast<Cardinal>(std::max<Integer>(A.Pieces, 1))});
    // The line of a wide polyline's arc names the band that covers it.
    if (A.Half1 == 0 && A.Half2 == 0 && A.Band1 > 0 && A.Band2 > 0) {
      Recorded.back().Band1 = std::min(A.Band1 / A.Radius, 1.0);
      Recorded.back().Band2 = std::min(A.Band2 / A.Radius, 1.0);
    }
    // An arc that climbs moves across the recording as far as its rise
    // shows there, evenly along its sweep.
    if (A.Rise.x != 0 || A.Rise.y != 0 || A.Rise.z != 0) {
      TCADPoint3D Top;
      FHost.ToDevice3D({A.Centre.x + A.Rise.x, A.Centre.y + A.Rise.y, A.Centre.z + A.Rise.z}, Top);
      TCADPoint3D Base;
      FHost.ToDevice3D(A.Centre, Base);
      const Double DX = (Top.x - Base.x) / A.Sweep, DY = (Top.y - Base.y) / A.Sweep;
      if (!std::isfinite(DX) || !std::isfinite(DY)) return {};
      Recorded.back().DriftX = DX;
      Recorded.back().DriftY = DY;
    }
  }
  RegisterRecordedDashes();
  return Pattern != 0 ? RecordedBandsComment(Pattern, Recorded) : RecordedBandsComment(Lines, Scale, Recorded);
}

void TcdPictureVisit::DrawRecordedPieces(TcdDXFEntity* Entity, const TcdLines& Lines,
                                         const std::vector<TCADPoint3D>& Pairs) {
  TRecordedMetric Metric;
  const Double Scale = RecordedDashScale(Lines, Metric);
  const Cardinal Pattern = Scale > 0 ? RecordedPatternNumber(Lines, Scale, Metric) : 0;
  if (Pattern == 0) {
    // No comment can name the pattern (the table full): cut here.
    TcdLines Cut;
    Cut.AssignPattern(Lines);
    std::vector<TCADPoint3D> Pieces, One;
    for (size_t K = 0; K + 1 < Pairs.size(); K += 2) {
      One.clear();
      Cut.DashSegment(Pairs[K], Pairs[K + 1], One);
      Pieces.insert(Pieces.end(), One.begin(), One.end());
      if (Pieces.size() < (size_t{1} << 16) && K + 3 < Pairs.size()) continue;
      DrawSegmentPairs(Entity, Pieces);
      Pieces.clear();
    }
    return;
  }
  RegisterRecordedDashes();
  // The pieces in device units, a comment's worth at a time, as one
  // poly-polyline after its comment (what another program's player draws:
  // the pieces whole); a piece on one pixel is that pixel. Each piece's
  // depths go from its first point's (a mesh of a surface seen in plan
  // climbs along its edges), kept where any piece climbs.
  const TCADPoint3D Depth = DepthAxis(Scale / Lines.Scale());
  auto DepthOf = [&](const TCADPoint3D& P) { return P.x * Depth.x + P.y * Depth.y + P.z * Depth.z; };
  std::vector<TPoint> Device, Dots;
  std::vector<Single> Depths;
  // Played here, each piece is cut along its own length (its ways' difference).
  const bool Played = FState.PlaysRecordedDashes && !FState.DrawingToMetafile;
  std::vector<Double> Ways;
  bool Climbs = false;
  std::vector<Integer> Counts;
  const size_t Count = Pairs.size() / 2;
  for (size_t From = 0; From < Count; From += MaxRecordedPieces) {
    const size_t To = std::min(Count, From + MaxRecordedPieces);
    Device.clear();
    Dots.clear();
    Depths.clear();
    Ways.clear();
    Climbs = false;
    for (size_t K = From; K < To; ++K) {
      const TPoint A = FState.ProjectPoint(Pairs[2 * K]), B = FState.ProjectPoint(Pairs[2 * K + 1]);
      if (A == B) {
        Dots.push_back(A);
        continue;
      }
      Device.push_back(A);
      Device.push_back(B);
      if (Played) {
        Ways.push_back(0);
        Ways.push_back(Distance3D(Pairs[2 * K], Pairs[2 * K + 1]) / Lines.Scale());
      }
      const Double Rise = DepthOf(Pairs[2 * K + 1]) - DepthOf(Pairs[2 * K]);
      Depths.push_back(0);
      Depths.push_back(std::fabs(Rise) < 1e30 ? static_cast<Single>(Rise) : 0.0f);
      Climbs = Climbs || std::fabs(Rise) > 1e-3;
    }
    if (!Climbs) Depths.clear();
    const Integer Pieces = static_cast<Integer>(Device.size() / 2);
    if (static_cast<Integer>(Counts.size()) < Pieces) Counts.assign(static_cast<size_t>(Pieces), 2);
    const std::vector<Byte> Comment =
        Pieces > 0 ? RecordedPiecesComment(Pattern, static_cast<size_t>(Pieces), Depths) : std::vector<Byte>();
    FHost.ForEachPaintTarget(Entity, [&](HDC Dc, bool Matrix) {
      const COLORREF Color = PenColorOf(Dc);
      for (const TPoint& D : Dots) SetPixel(Dc, D.X, D.Y, Color);
      if (Pieces == 0) return;
      // The comment right before its pieces: the selection matrix takes
      // the lines.
      const bool Measured = Played && Ways.size() == Device.size();
      if (!Matrix && Commented(Dc, Comment, Device.data(), 2 * Pieces, Measured ? Ways.data() : nullptr)) return;
      PolyPolyline(Dc, Device.data(), Counts.data(), Pieces);
    });
  }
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
  Out = {TcdFrameState::SaturatingAdd(Centre.X, TcdFrameState::DeviceCoordinate(std::cos(Angle) * Radius)),
         TcdFrameState::SaturatingAdd(Centre.Y, TcdFrameState::DeviceCoordinate(std::sin(Angle) * Radius))};
}

void TcdPictureVisit::DrawAxesIcon() {
  if (!FState.TargetCanvas) return;
  Double Len = std::min(FHost.ExtentsWidth(), FHost.ExtentsHeight()) / 4;
  if (!(Len > 0)) Len = 1.0;
  const TPoint C = FHost.ToDevicePoint(FDrawing.Center);
  FState.TargetCanvas->Pen()->SetWidth(2);
  auto Arrow = [&](const char* Label, const TCADPoint3D& Offset, TColor Color) {
    FState.TargetCanvas->Pen()->SetColor(Color);
    FState.TargetCanvas->Font()->SetColor(Color);
    const TCADPoint3D& O = FDrawing.Center;
    const TPoint E = FHost.ToDevicePoint(TCADPoint3D{O.x + Offset.x, O.y + Offset.y, O.z + Offset.z});
    FState.TargetCanvas->MoveTo(C.X, C.Y);
    FState.TargetCanvas->LineTo(E.X, E.Y);
    FState.TargetCanvas->TextOut(E.X, E.Y, Label);
  };
  FState.TargetCanvas->Brush()->SetStyle(bsClear);
  Arrow("X", {Len, 0, 0}, 0x0000FF);
  Arrow("Y", {0, Len, 0}, RGB(68, 235, 140));
  Arrow("Z", {0, 0, Len}, 0xFF0000);
  FState.TargetCanvas->Font()->SetSize(6);
  FState.TargetCanvas->Pen()->SetColor(0xFFFF00);
  FState.TargetCanvas->Ellipse(TcdFrameState::SaturatingAdd(C.X, -1), TcdFrameState::SaturatingAdd(C.Y, -1),
                               TcdFrameState::SaturatingAdd(C.X, 1), TcdFrameState::SaturatingAdd(C.Y, 1));
}

// --- Metafile export --------------------------------------------------------------------------------------

TMetafile* TcdPictureVisit::ExportToMetafile(Integer AWidth, Integer AHeight) {
  Integer Limit = 3276500;
  HDC Screen = GetDC(nullptr);
  const Double MX = MillimetresPerPixelOf(Screen, LOGPIXELSX);
  const Double MY = MillimetresPerPixelOf(Screen, LOGPIXELSY);
  ReleaseDC(nullptr, Screen);
  if (AWidth < 1) AWidth = 1;
  if (AHeight < 1) AHeight = 1;
  const Double Aspect = static_cast<Double>(AWidth) / AHeight;
  Limit = TcdFrameState::DeviceCoordinate(MX > MY ? Limit * MY : Limit * MX);
  if (AWidth > Limit || AHeight > Limit) {
    if (Aspect > 1) {
      AWidth = Limit;
      AHeight = std::max(1, TcdFrameState::DeviceCoordinate(Limit / Aspect));
    } else {
      AHeight = Limit;
      AWidth = std::max(1, TcdFrameState::DeviceCoordinate(Limit * Aspect));
    }
  }
  auto Meta = std::make_unique<TMetafile>();
  Meta->SetMMWidth(AWidth);
  Meta->SetMMHeight(AHeight);
  FSettings.FillBackground = false;
  {
    TMetafileCanvas Canvas(Meta.get(), nullptr);
    FState.DrawingToMetafile = true;
    TScopeGuard Done([&] {
      FState.DrawingToMetafile = false;
      FSettings.FillBackground = true;
    });
    FState.RecordedPixels = {TcdFrameState::DeviceCoordinate(AWidth / (MX * 100)),
                             TcdFrameState::DeviceCoordinate(AHeight / (MY * 100))};
    FHost.PaintInRect(&Canvas, TRect{0, 0, FState.RecordedPixels.X, FState.RecordedPixels.Y});
    // Closed here, not by the canvas going: a recording that passed what a
    // metafile holds (or ran out of memory) fails, and the caller hears it
    // rather than getting an empty picture.
    try {
      Canvas.Close();
    } catch (const EInvalidGraphic& E) {
      throw EInvalidGraphic("The drawing could not be drawn into a metafile of " + IntToStr(AWidth) + " x " +
                            IntToStr(AHeight) + " hundredths of a millimetre: " + E.Message());
    }
  }
  // A drawing that could not be placed would give an empty picture without
  // a word.
  if (!FState.PaintFailure.empty())
    throw EInvalidOperation(FState.PaintFailure + " of " + IntToStr(AWidth) + " x " + IntToStr(AHeight) +
                            " hundredths of a millimetre");
  return Meta.release();
}

// --- Snap points ------------------------------------------------------------------------------------------

void TcdPictureVisit::AddSnapPoint(const TCADPoint3D& Point) {
  TPoint Cell;
  if (!FState.SnapCell(Point, Cell)) return;
  const TCADPoint3D P = FDrawing.Converter ? TransformPoint3D(Point, FDrawing.Converter->ParentMatrix()) : Point;
  TCADPoint3D UCS = P;
  PointToUCS(UCS);
  FState.PlaceSnap(Cell, P, UCS);
}

void TcdPictureVisit::CollectSnapPoints(TcdDXFEntity* Entity) {
  if (FState.SnapMode == 0 || FState.SnapMode == 9 || !Entity) return;
  FState.SnapEntity = Entity;
  const TCADEntityKind Kind = Entity->GetEntityKind() & 0x7F;
  if (FState.SnapMode == 6) {
    if ((Kind == CADKindInsert || Kind == CADKindDimension) && !FState.DrawParams.Insert) {
      FState.SnapKind = 6;
      if (auto* Dim = dynamic_cast<TcdDXFDimension*>(Entity)) AddSnapPoint(Dim->DefPoint());
      else if (auto* Insert = dynamic_cast<TcdDXFInsert*>(Entity)) AddSnapPoint(Insert->BasePoint());
    }
    return;
  }
  if (auto* Solid = dynamic_cast<TcdDXFSolid*>(Entity)) {
    FState.SnapKind = 2;
    AddSnapPoint(Solid->Point());
    AddSnapPoint(Solid->Point1());
    AddSnapPoint(Solid->Point2());
    AddSnapPoint(Solid->Point3());
    return;
  }
  if (auto* Line = dynamic_cast<TcdDXFLine*>(Entity)) {
    FState.SnapKind = 2;
    AddSnapPoint(Line->Point());
    AddSnapPoint(Line->Point1());
    return;
  }
  if (auto* Ellipse = dynamic_cast<TcdDXFEllipse*>(Entity)) {
    FState.SnapKind = 4;
    TCADPoint3D C = Ellipse->Point();
    WorldToOCSPoint(C, Ellipse->Extrusion());
    AddSnapPoint(C);
    const bool Closed = std::fabs(Ellipse->StartAngle() - Ellipse->EndAngle() + 360) < 1e-6;
    const auto& Pts = Ellipse->CurvePoints();
    if (!Closed && !Pts.empty()) {
      FState.SnapKind = 2;
      AddSnapPoint(Pts.front());
      AddSnapPoint(Pts.back());
    }
    Ellipse->ReleaseDrawnCurve();
    return;
  }
  if (auto* Arc = dynamic_cast<TcdDXFArc*>(Entity)) {
    FState.SnapKind = 4;
    AddSnapPoint(Arc->Point());
    FState.SnapKind = 2;
    AddSnapPoint(Arc->StartPoint());
    AddSnapPoint(Arc->EndPoint());
    return;
  }
  if (auto* Circle = dynamic_cast<TcdDXFCircle*>(Entity)) {
    FState.SnapKind = 4;
    AddSnapPoint(Circle->Point());
    return;
  }
  if (auto* Spline = dynamic_cast<TcdDXFSpline*>(Entity)) {
    FState.SnapKind = 2;
    const auto& Pts = Spline->CurvePoints();
    if (!Pts.empty()) {
      AddSnapPoint(Pts.front());
      AddSnapPoint(Pts.back());
    }
    return;
  }
  if (auto* Poly = dynamic_cast<TcdDXFPolyline*>(Entity)) {
    FState.SnapKind = 2;
    for (const TCADPoint3D& P : Poly->CurvePoints()) AddSnapPoint(P);
    Poly->ReleaseDrawnCurve();
    return;
  }
  if (auto* Point = dynamic_cast<TcdDXFPoint*>(Entity)) AddSnapPoint(Point->BasePoint());
}

// --- Dispatch -------------------------------------------------------------------------------

Integer TcdPictureVisit::PaintSimpleEntity(TcdDXFEntity* Entity) {
  if (!Entity) return 0;
  switch (Entity->GetEntityKind() & 0x7F) {
    case CADKindPoint: FPainters.Entities.PaintPoint(Entity); return 0;
    case CADKindLine: FPainters.Entities.PaintLine(Entity); return 0;
    case CADKindSolid: FHost.PaintSolid(Entity); return 0;
    case CADKindCircle: FPainters.Entities.PaintCircle(Entity); return 0;
    case CADKindArc: case CADKindEllipse: FPainters.Entities.PaintArc(Entity); return 0;
    case CADKindPolyline: case 35: FHost.PaintPolyline(Entity); return 0;
    case CADKindSpline: FPainters.Entities.PaintSpline(Entity); return 0;
    case CADKindLeader: FPainters.Entities.PaintLeader(Entity); return 0;
    case CADKindInsert: case CADKindMText: return PaintInsert(Entity);
    case CADKindDimension: return PaintDimension(Entity);
    case CADKindText: case CADKindAttdef: case CADKindAttrib: FPainters.Texts.Paint(Entity); return 0;
    case CADKind3dFace: FPainters.Entities.Paint3dFace(Entity); return 0;
    case CADKindImageEnt: FPainters.Raster.PaintImage(Entity); return 0;
    case CADKindViewport: return FPainters.Raster.PaintViewport(Entity);
    case CADKindGradient: case CADKindPolyPolygon: case CADKindGradientPolygon: case CADKindCurvePolygon:
    case CADKindHatch: FPainters.Fills.Paint(Entity); return 0;
    case CADKindOle2Frame: FPainters.Raster.PaintOleFrame(Entity); return 0;
    case 31: FPainters.Entities.PaintPackedPolylines(Entity); return 0;
    case 32: FPainters.Entities.PaintPackedPolygons(Entity); return 0;
    case CADKindXref: return FHost.PaintXref(Entity);
    default: return 0;
  }
}

Integer TcdPictureVisit::PaintCompositeEntity(TcdDXFEntity* Entity) {
  if (!Entity) return 0;
  switch (Entity->GetEntityKind() & 0x7F) {
    case CADKindInsert: case CADKindDimension: case CADKindMText: break;  // nothing ends with a block reference
    case CADKindViewport: FPainters.Raster.EndViewport(Entity); break;
    case CADKindXref: FHost.EndXref(Entity); break;
    default: break;
  }
  return 0;
}

// --- Composites -----------------------------------------------------------------------------------------

Integer TcdPictureVisit::PaintInsert(TcdDXFEntity* Entity) {
  auto* Insert = dynamic_cast<TcdDXFInsert*>(Entity);
  if (!Insert || !Insert->Block()) return 0;
  if (FHost.PaintsSelection()) FHost.RegisterForHitTest(Entity);
  return 1;
}

Integer TcdPictureVisit::PaintDimension(TcdDXFEntity* Entity) {
  auto* Dimension = dynamic_cast<TcdDXFInsert*>(Entity);
  if (!FSettings.ShowDimensions || !Dimension || !Dimension->Block()) return 0;
  if (FHost.PaintsSelection()) FHost.RegisterForHitTest(Entity);
  return 1;
}

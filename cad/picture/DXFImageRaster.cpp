// The painters of raster images, OLE frames and paper-space viewports.
//
// Pictures and OLE presentations go to the user's canvas only when the
// draw mode paints it (a hit-test pass, mode 2, leaves the canvas alone).
// An image whose picture is missing still shows its outline, so that the
// user sees where it belongs.
#include "cad/picture/RasterPainter.h"
#include "cad/picture/PolygonClip.h"

#include "cad/model/database/DXFConverter.h"
#include "cad/model/database/DXFViewport.h"
#include "cad/model/entities/DXFCurves.h"
#include "cad/model/raster/DXFImages.h"
#include "cad/model/special/DXFSpecial.h"
#include "cad/model/special/SelectionMatrix.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Metafile.h"
#include "platform/services/StructuredStorage.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A polygon's region, cut to where this paint shows (CutToArea) when it
// reaches far beyond (nothing else changes: the region is taken with the
// canvas's clip). A region is made row by row: a frame of a viewport that
// the drawing puts 2^31 units tall spans 2^28 rows cut nowhere else, tens
// of seconds and gigabytes a paint.
HRGN PolygonRegionIn(const TPoint* P, size_t N, bool Bounded, const TRect& Area) {
  bool Far = false;
  // Ten times the area's size beyond it is far.
  const Int64 W = static_cast<Int64>(Area.Right) - Area.Left, H = static_cast<Int64>(Area.Bottom) - Area.Top;
  for (size_t K = 0; K < N && Bounded; ++K)
    Far = Far || P[K].X < Area.Left - 10 * W - 8 || P[K].X > Area.Right + 10 * W + 8 ||
          P[K].Y < Area.Top - 10 * H - 8 || P[K].Y > Area.Bottom + 10 * H + 8;
  if (!Far) return CreatePolygonRgn(P, static_cast<Integer>(N), ALTERNATE);
  const std::vector<TPoint> Cut = CutToArea(P, N, Area);
  if (Cut.size() < 3) return CreateRectRgn(0, 0, 0, 0);
  return CreatePolygonRgn(Cut.data(), static_cast<Integer>(Cut.size()), ALTERNATE);
}

// The direction of the image's x axis on the device, in degrees (0..360,
// counter-clockwise as the user sees it).
Double RasterDirectionAngle(const TCADPoint3D& A, const TCADPoint3D& B) {
  const Double Dx = B.x - A.x, Dy = -(B.y - A.y);
  if (std::fabs(Dx) < 1e-6) return Dy >= 0 ? 90.0 : 270.0;
  const Double Deg = std::atan(std::fabs(Dy) / std::fabs(Dx)) * 57.29577951308232;
  if (Dx >= 0) return Dy >= 0 ? Deg : 360.0 - Deg;
  return Dy >= 0 ? 180.0 - Deg : 180.0 + Deg;
}

// Round(Value) truncated towards zero to a multiple of 90.
Integer RasterRightAngle(Double Value) {
  if (!std::isfinite(Value) || std::fabs(Value) > 1e9) return 0;
  const Int64 Rounded = std::llround(Value);
  return static_cast<Integer>((Rounded / 90) * 90);
}

// How far Degrees lies from a whole number of turns.
Double RasterTurnGap(Double Degrees) {
  const Double D = std::fabs(std::fmod(Degrees, 360.0));
  return std::min(D, 360.0 - D);
}

void CollectOleFrames(TcdDXFEntity* Group, Integer Depth, TcdLoadNotes& Notes) {
  if (!Group || Depth > 64) return;
  const Integer Count = Group->CountChildEntities();
  for (Integer I = 0; I < Count; ++I) {
    TcdDXFEntity* Child = Group->ChildEntityAt(I);
    if (!Child) continue;
    if (auto* Frame = dynamic_cast<TcdDXFOle2Frame*>(Child)) {
      if (!Frame->OleObject()) Notes.Add(DXFNoteOleWithoutPicture, -1);
      continue;
    }
    if ((Child->GetEntityKind() & 0x7F) == CADKindInsert) continue;  // the block is walked itself
    CollectOleFrames(Child, Depth + 1, Notes);
  }
}

}  // namespace

TcdRasterPainter::~TcdRasterPainter() {
  if (ViewportClipRegion) DeleteObject(ViewportClipRegion);
}

void TcdRasterPainter::NoteGaps(TcdDXFConverter* Target) {
  if (!Target) return;
  for (Integer I = 0; I < Target->ImageDefCount(); ++I) {
    auto* Def = dynamic_cast<TcdDXFImageDef*>(Target->ImageDefAt(I));
    if (Def && Def->LoadedFile().empty())
      Target->LoadNotes().Add(DXFNoteMissingPicture, -1, Def->LoadError().empty() ? Def->FileName : Def->LoadError());
  }
  CollectOleFrames(Target->SectionByKind(CADSectionEntities), 0, Target->LoadNotes());
  CollectOleFrames(Target->Blocks(), 0, Target->LoadNotes());
}

void TcdRasterPainter::PaintImage(TcdDXFEntity* Entity) {
  auto* Image = dynamic_cast<TcdDXFImageEnt*>(Entity);
  if (!Image || !FFrame.PaintCanvas()) return;
  Image->LinkImageDef(FFrame.PaintConverter());
  TPicture* Picture = Image->Picture();
  const bool HasPicture = Picture && Picture->Graphic() && !Picture->Graphic()->Empty();
  if (!HasPicture) {
    // A missing picture: its frame, so that the user sees where it belongs.
    FFrame.PaintSolid(Entity);
    return;
  }
  TPoint Corners[5] = {FFrame.ToDevicePoint(Image->Point()), FFrame.ToDevicePoint(Image->Point1()), FFrame.ToDevicePoint(Image->Point3()),
                       FFrame.ToDevicePoint(Image->Point2()), {}};
  Corners[4] = Corners[0];
  if (FFrame.PaintsSelection()) {
    FFrame.RegisterForHitTest(Entity);
    TCanvas* M = SelectionMatrix().GetMatrixCanvas();
    M->Brush()->SetStyle(bsSolid);
    Polygon(M->Handle(), Corners, 5);
    M->Brush()->SetStyle(bsClear);
  }
  if (!Image->KeepsStreamImage() && !dynamic_cast<TMetafile*>(Picture->Graphic())) Image->ConvertPictureToDIB();
  TCADPoint3D A, B;
  FFrame.ToDevice3D(Image->Point(), A);
  FFrame.ToDevice3D(Image->Point1(), B);
  const Double Angle = RasterDirectionAngle(A, B);
  // The picture is turned by right angles only, and the entity remembers
  // how far it is turned: a view at 135 degrees turns it by 90 and shows the
  // outline; at 180 it turns once more and is stretched again.
  const Integer Turn = RasterRightAngle(Angle - Image->AppliedRotation);
  if (Turn != 0) {
    Image->RotatePicture(Turn);
    Image->AppliedRotation += Turn;
    if (Image->AppliedRotation >= 360 || Image->AppliedRotation <= -360)
      Image->AppliedRotation = std::fmod(Image->AppliedRotation, 360.0);
  }
  if (!FFrame.PaintsCanvas()) return;
  TRect Bounds = FFrame.VisitedScreenBounds();
  if (Bounds.Left > Bounds.Right || Bounds.Top > Bounds.Bottom) {
    // Not collected by the visit (a direct call): the corners' box.
    Bounds = {Corners[0].X, Corners[0].Y, Corners[0].X, Corners[0].Y};
    for (const TPoint& P : Corners) {
      Bounds.Left = std::min(Bounds.Left, P.X);
      Bounds.Top = std::min(Bounds.Top, P.Y);
      Bounds.Right = std::max(Bounds.Right, P.X);
      Bounds.Bottom = std::max(Bounds.Bottom, P.Y);
    }
  }
  // Stretched only when the picture, as turned, lies square on the device.
  const bool RightAngle = std::fabs(Angle - RasterRightAngle(Angle)) < 1e-6 &&
                          RasterTurnGap(Angle - Image->AppliedRotation) < 1e-6;
  HDC Dc = FFrame.PaintCanvas()->Handle();
  if (FFrame.PaintSettings().StretchRightAngleImages && RightAngle) {
    // Shrunk photos are averaged rather than sampled.
    const Integer OldMode = SetStretchBltMode(Dc, HALFTONE);
    // The entity's own picture once it is turned.
    FFrame.PaintCanvas()->StretchDraw(Bounds, Image->Picture()->Graphic());
    if (OldMode) SetStretchBltMode(Dc, OldMode);
  } else {
    FFrame.PaintSolid(Entity);
  }
  if (Image->Monochrome() && (FFrame.PaintSettings().BackgroundColor & 0xFFFFFF) == 0)
    PatBlt(Dc, Bounds.Left, Bounds.Top, Bounds.Right - Bounds.Left, Bounds.Bottom - Bounds.Top, DSTINVERT);
}

void TcdRasterPainter::PaintOleFrame(TcdDXFEntity* Entity) {
  auto* Frame = dynamic_cast<TcdDXFOle2Frame*>(Entity);
  if (!Frame || !Frame->OleObject() || !FFrame.PaintCanvas()) return;
  const TPoint P1 = FFrame.ToDevicePoint(Frame->BasePoint()), P2 = FFrame.ToDevicePoint(Frame->Point1());
  const TRect R{std::min(P1.X, P2.X), std::min(P1.Y, P2.Y), std::max(P1.X, P2.X), std::max(P1.Y, P2.Y)};
  if (FFrame.PaintsSelection()) {
    FFrame.RegisterForHitTest(Entity);
    TCanvas* M = SelectionMatrix().GetMatrixCanvas();
    M->Brush()->SetStyle(bsSolid);
    M->FillRect(R);
    M->Brush()->SetStyle(bsClear);
  }
  if (!FFrame.PaintsCanvas()) return;
  TBrush* Brush = FFrame.PaintCanvas()->Brush();
  const TBrushStyle OldStyle = Brush->Style();
  Brush->SetColor(static_cast<TColor>(0xFF000005));
  Brush->SetStyle(bsSolid);
  FFrame.PaintCanvas()->FillRect(R);
  OleDraw(Frame->OleObject(), Frame->DrawAspect, FFrame.PaintCanvas()->Handle(), R);
  Brush->SetStyle(OldStyle);
}

Integer TcdRasterPainter::PaintViewport(TcdDXFEntity* Entity) {
  auto* Viewport = dynamic_cast<TcdDXFViewport*>(Entity);
  if (!Viewport || !FFrame.PaintCanvas()) return 0;
  // Viewports do not nest: one whose end was not reached gives its state
  // back before the next takes the canvas's.
  if (SavedCanvasState) EndViewport(nullptr);
  HDC Dc = FFrame.PaintCanvas()->Handle();
  auto State = std::make_unique<TcdSavedCanvasState>();
  State->SavedDC = SaveDC(Dc);
  State->Brush = std::make_unique<TBrush>();
  State->Brush->Assign(FFrame.PaintCanvas()->Brush());
  State->Font = std::make_unique<TFont>();
  State->Font->Assign(FFrame.PaintCanvas()->Font());
  State->Pen = std::make_unique<TPen>();
  State->Pen->Assign(FFrame.PaintCanvas()->Pen());
  SavedCanvasState = std::move(State);

  const TCADBox3D& Box = Viewport->Box();
  const TPoint C1 = FFrame.ToDevicePoint(TCADPoint3D{Box.x1, Box.y1, 0}), C3 = FFrame.ToDevicePoint(TCADPoint3D{Box.x2, Box.y2, 0});
  const TPoint C2 = FFrame.ToDevicePoint(TCADPoint3D{Box.x2, Box.y1, 0}), C4 = FFrame.ToDevicePoint(TCADPoint3D{Box.x1, Box.y2, 0});
  const TPoint Frame[5] = {C1, C2, C3, C4, C1};

  TcdDXFEntity* Clip = Viewport->FindClipEntity(FFrame.PaintConverter());
  FPoints.clear();
  if (FFrame.PaintsSelection()) FFrame.RegisterForHitTest(Entity);
  if (ViewportClipRegion) DeleteObject(ViewportClipRegion);
  ViewportClipRegion = nullptr;

  auto DrawOutline = [&](const TPoint* Points, Integer Count) {
    FFrame.ForEachPaintTarget(nullptr, [&](HDC Target, bool Matrix) {
      if (Matrix) SelectionMatrix().GetMatrixCanvas()->Brush()->SetStyle(bsClear);
      else FFrame.PaintCanvas()->Brush()->SetStyle(bsClear);
      Polyline(Target, Points, Count);
    });
  };

  TRect Area{};
  const bool Bounded = FFrame.TextPaintArea(Area);
  auto* Poly = dynamic_cast<TcdDXFPolyline*>(Clip);
  const Integer ClipKind = Clip ? (Clip->GetEntityKind() & 0x7F) : 0;
  if (Poly && Poly->CurvePoints().size() > 2) {
    for (const TCADPoint3D& P : Poly->CurvePoints()) FPoints.push_back(FFrame.ToDevicePoint(P));
    Poly->ReleaseDrawnCurve();
    ViewportClipRegion = PolygonRegionIn(FPoints.data(), FPoints.size(), Bounded, Area);
  } else if (Clip && ClipKind == CADKindRegion && Clip->CountChildEntities() > 0) {
    ViewportClipRegion = CreateRectRgn(0, 0, 0, 0);
    const Integer Count = Clip->CountChildEntities();
    Integer I = 0;
    while (I < Count) {
      TcdDXFEntity* First = Clip->ChildEntityAt(I);
      const Integer Handle = First ? First->GetEntityHandle() : CADNoHandle;
      FPoints.clear();
      for (; I < Count; ++I) {
        TcdDXFEntity* Child = Clip->ChildEntityAt(I);
        if (!Child) continue;
        if (Child->GetEntityHandle() != Handle) break;
        if ((Child->GetEntityKind() & 0x7F) == CADKindLine) {
          auto* Line = static_cast<TcdDXFLine*>(Child);
          FPoints.push_back(FFrame.ToDevicePoint(Line->Point()));
          FPoints.push_back(FFrame.ToDevicePoint(Line->Point1()));
        } else if (auto* Curve = dynamic_cast<TcdDXFPolyline*>(Child)) {
          const auto& Points = Curve->CurvePoints();
          if ((Curve->Flags() & 8) != 0)
            for (auto It = Points.rbegin(); It != Points.rend(); ++It) FPoints.push_back(FFrame.ToDevicePoint(*It));
          else
            for (const TCADPoint3D& P : Points) FPoints.push_back(FFrame.ToDevicePoint(P));
        }
      }
      if (FPoints.size() < 3) continue;
      HRGN Loop = PolygonRegionIn(FPoints.data(), FPoints.size(), Bounded, Area);
      if (Loop) {
        CombineRgn(ViewportClipRegion, ViewportClipRegion, Loop, RGN_XOR);
        DeleteObject(Loop);
      }
      if (Viewport->FrameFlag) {
        FPoints.push_back(FPoints.front());
        DrawOutline(FPoints.data(), static_cast<Integer>(FPoints.size()));
      }
    }
  } else {
    ViewportClipRegion = PolygonRegionIn(Frame, 5, Bounded, Area);
    if (Viewport->FrameFlag) DrawOutline(Frame, 5);
  }
  if (!ViewportClipRegion) return 0;
  TPoint Origin{0, 0};
  LPtoDP(Dc, &Origin, 1);
  OffsetRgn(ViewportClipRegion, Origin.X, Origin.Y);
  HRGN Current = CreateRectRgn(0, 0, 0, 0);
  if (GetClipRgn(Dc, Current) == 1) CombineRgn(ViewportClipRegion, ViewportClipRegion, Current, RGN_AND);
  DeleteObject(Current);
  if (FFrame.PaintsCanvas()) return SelectClipRgn(Dc, ViewportClipRegion);
  return 1;
}

void TcdRasterPainter::EndViewport(TcdDXFEntity*) {
  if (!SavedCanvasState) return;
  if (ViewportClipRegion) DeleteObject(ViewportClipRegion);
  ViewportClipRegion = nullptr;
  std::unique_ptr<TcdSavedCanvasState> State = std::move(SavedCanvasState);
  if (!FFrame.PaintCanvas()) return;
  RestoreDC(FFrame.PaintCanvas()->Handle(), State->SavedDC);
  FFrame.PaintCanvas()->Brush()->Assign(State->Brush.get());
  FFrame.PaintCanvas()->Font()->Assign(State->Font.get());
  FFrame.PaintCanvas()->Pen()->Assign(State->Pen.get());
}

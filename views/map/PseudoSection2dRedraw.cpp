// The contour map's levels and its picture: levels and their colours from
// the colour limits, map coordinates by the axes' scale modes, the bands
// and isolines drawn into the map metafile that the picture tool stretches
// over the map's extent, Smooth mode's picture (its image rendered by
// PseudoSection2dSmooth), and the colour bar beside the map.
#include "views/map/PseudoSection2d.h"
#include "views/map/PseudoSection2dContours.h"

#include "platform/controls/Forms.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Metafile.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlMath.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/SysUtils.h"
#include "platform/services/OpenGL.h"
#include "survey/Supermath2d.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {

// A coordinate in an axis' scale space: unchanged, log10, or the signed
// logarithm; NaN where the axis cannot show it.
Double ScaleOf(TChartAxis* Axis, Double V) {
  if (!Axis->Logarithmic()) return V;
  if (Axis->SignedLog) return SignedLogScale(Axis->SignedLogConstant, V);
  return V > 0 ? std::log10(V) : std::nan("");
}

}  // namespace

void TPseudoSection2d::RedrawMap(TObject* Sender) {
  (void)Sender;
  const Integer N = FNextVertex - 1;
  if (FChartKind > 1 || !FMapImage->Active()) return;
  FPaintedGraphic = nullptr;
  if (N < 2) {
    // No stations to draw: nothing of an earlier map (of another quantity)
    // may stay in the picture, and the plot says why.
    FMetafile->Clear();
    FMapImage->Picture()->SetGraphic(nullptr);
    if (FChartKind == 1) FNoMapText = TriangulationNote().empty() ? "No map: fewer than 3 stations" : TriangulationNote();
    Invalidate();
    return;
  }
  FNoMapText.clear();
  Double MinX, MaxX, MinY, MaxY;
  PlotExtent(MinX, MaxX, MinY, MaxY);
  if (FExtentSeries->PointCount() == 2) {
    FExtentSeries->StoreXValue(0, MinX);
    FExtentSeries->StoreYValue(0, MinY);
    FExtentSeries->StoreXValue(1, MaxX);
    FExtentSeries->StoreYValue(1, MaxY);
  } else {
    FExtentSeries->ClearPoints();
    FExtentSeries->AppendXY(MinX, MinY, "", clDefault);
    FExtentSeries->AppendXY(MaxX, MaxY, "", clDefault);
  }
  Invalidate();

  // Map coordinates by each axis' scale mode. A station a logarithmic axis
  // cannot show (at or below 0) makes no map: nothing is drawn from a
  // coordinate that is not a number.
  bool Drawable = true;
  for (Integer I = 1; I <= N; ++I) {
    dVertex3d& V = FVertices[static_cast<size_t>(I)];
    V.y = ScaleOf(LeftAxis(), V.ploty);
    V.x = ScaleOf(BottomAxis(), V.plotx);
    if (!std::isfinite(V.x) || !std::isfinite(V.y)) Drawable = false;
  }
  if (!Drawable) {
    FMetafile->Clear();
    FMapImage->Picture()->SetGraphic(nullptr);
    FNoMapText = "No map: a logarithmic axis cannot show stations at or below 0";
    Say(FNoMapText);
    return;
  }
  if (FTriangleCount < 3) {
    // No triangles: nothing of an earlier map may stay in the picture.
    FMetafile->Clear();
    FMapImage->Picture()->SetGraphic(nullptr);
    if (FChartKind == 1) FNoMapText = TriangulationNote().empty() ? "No map: fewer than 3 stations" : TriangulationNote();
    return;
  }
  UpdateMapScale();
  if (!FUseOpenGL && !FRecordPicture && FRecordingSide <= 0) {
    ShowPaintedMap();
    return;
  }
  if (!DrawMapMetafile()) return;
  if (FUseOpenGL) {
    // The fill rendered into the picture, the isolines drawn over it; when
    // that cannot be had the map is drawn in bands.
    if (DrawSmoothPicture()) return;
    if (!DrawMapMetafile()) return;
  }
  FMapImage->Picture()->SetGraphic(FMetafile.get());
  // The tool keeps a raster of what the plot shows: a new map renews it.
  if (auto* Shown = dynamic_cast<TMetafile*>(FMapImage->Picture()->Graphic())) Shown->SetModified(true);
}

Integer TPseudoSection2d::MapRecordingSide() const {
  // The picture is replayed into a raster of the picture tool's rectangle
  // (in the window, printed and saved alike), which is never larger than
  // the chart, the screen, or the rectangle a zoom gives it. Sixteen units
  // to a pixel of the largest of these keeps every edge within a
  // sixteenth of a pixel of where the full 1,000,000 units put it, and a
  // piece smaller than that adds nothing to any picture.
  const TRect R = MapPictureRect();
  const Int64 Largest = std::max<Int64>({Screen->Width(), Screen->Height(), Width(), Height(),
                                         std::abs(Int64{R.Right} - R.Left), std::abs(Int64{R.Bottom} - R.Top)});
  const Int64 Full = std::max(FMetafileWidth, FMetafileHeight);
  return static_cast<Integer>(std::clamp<Int64>(MapUnitsPerPixel * Largest, 1, std::max<Int64>(Full, 1)));
}

bool TPseudoSection2d::DrawMapMetafile() {
  if (FLevelCount < 1 || FTriangleCount < 3) return true;
  FMetafile->Clear();
  FRecordedSide = 0;
  const Integer Side = FRecordingSide > 0 ? FRecordingSide : MapRecordingSide();
  // The frame keeps the full size's shape; the units are fewer.
  const Double UnitsX = FMetafileWidth > 0 ? static_cast<Double>(Side) / std::max(FMetafileWidth, FMetafileHeight) : 1;
  const Integer W = std::max<Integer>(1, static_cast<Integer>(std::lround(FMetafileWidth * UnitsX)));
  const Integer H = std::max<Integer>(1, static_cast<Integer>(std::lround(FMetafileHeight * UnitsX)));
  FMetafile->SetWidth(W);
  FMetafile->SetHeight(H);
  if (static_cast<Integer>(ContourValuesInUse().size()) < FNextVertex) ComputeLevels();
  try {
    TMetafileCanvas Canvas(FMetafile.get(), nullptr);
    // Smooth mode renders the fill itself: the recording holds the isolines.
    DrawContours(&Canvas, UnitsX, !FUseOpenGL);
    Canvas.Close();
  } catch (const std::bad_alloc&) {
    MapNotRecorded("there is not enough memory for its picture");
    return false;
  } catch (const Exception& E) {
    MapNotRecorded(E.Message());
    return false;
  }
  FRecordedSide = Side;
  return true;
}

void TPseudoSection2d::DrawContours(TCanvas* Canvas, Double UnitsX, bool Bands) {
  TContourMap Map;
  Map.Vertices = &FVertices;
  Map.Values = &ContourValuesInUse();
  Map.Triangles = &FTriangles;
  Map.TriangleCount = FTriangleCount;
  Map.Levels = &FLevels;
  Map.ToMeta = {FMapMinX, FMapMinY, FScaleX * UnitsX, FScaleY * UnitsX};
  std::vector<TColor> Fill(FFillColors.begin(), FFillColors.end()), Lines(FLineColors.begin(), FLineColors.end());
  if (Bands) FillAllBands(Map, Fill, Canvas);
  // The bands leave the pen clear. Isolines take a solid cosmetic pen: one
  // pixel wide however far the picture is stretched.
  Canvas->Pen()->SetStyle(psSolid);
  Canvas->Pen()->SetWidth(0);
  if (FShowIsolines) DrawIsolines(Map, FLevelLines, Lines, Canvas);
}

void TPseudoSection2d::ShowPaintedMap() {
  // No recording is held: an empty metafile of the map's shape stands for
  // the picture, and the tool's raster is painted by PaintMapPicture
  // whenever it is made (at each size, part and zoom).
  FMetafile->Clear();
  FRecordedSide = 0;
  FMetafile->SetWidth(FMetafileWidth);
  FMetafile->SetHeight(FMetafileHeight);
  FMapImage->Picture()->SetGraphic(FMetafile.get());
  FPaintedGraphic = FMapImage->Picture()->Graphic();
  if (auto* Shown = dynamic_cast<TMetafile*>(FMapImage->Picture()->Graphic())) Shown->SetModified(true);
}

bool TPseudoSection2d::PaintMapPicture(HDC Dc, const TRect& Frame) {
  if (!FPaintedGraphic || FChartKind > 1 || FMapImage->Picture()->Graphic() != FPaintedGraphic) return false;
  // The map in the units a recording for the window has (MapRecordingSide
  // a side, at least a sixteenth of the frame's pixel), mapped onto the
  // frame by the DC as its replay maps them: the same points, painted
  // without being recorded. A piece smaller than a unit adds nothing, and
  // the points to cut, fill and stroke grow with the size painted, not with
  // the stations.
  const Double FrameWide = Double(Frame.Right) - Frame.Left, FrameHigh = Double(Frame.Bottom) - Frame.Top;
  const Integer Full = std::max(FMetafileWidth, FMetafileHeight);
  if (FLevelCount < 1 || FTriangleCount < 3 || Full < 1 || !(FrameWide > 0) || !(FrameHigh > 0)) return true;
  // A frame zoomed beyond a few million pixels takes fewer units a pixel:
  // the units stay within the integers a point holds.
  const Double Side = std::min(std::max<Double>(MapRecordingSide(), MapUnitsPerPixel * std::max(FrameWide, FrameHigh)), 1e9);
  const Double UnitsX = Side / Full;
  const Double W = std::max<Double>(1, std::lround(FMetafileWidth * UnitsX)) * MetafileUnitFactor;
  const Double H = std::max<Double>(1, std::lround(FMetafileHeight * UnitsX)) * MetafileUnitFactor;
  if (static_cast<Integer>(ContourValuesInUse().size()) < FNextVertex) ComputeLevels();
  const Integer Saved = SaveDC(Dc);
  TScopeGuard Restore([&] { RestoreDC(Dc, Saved); });
  SetGraphicsMode(Dc, GM_ADVANCED);
  XFORM Units{};
  Units.eM11 = static_cast<Single>(FrameWide / W);
  Units.eM22 = static_cast<Single>(FrameHigh / H);
  Units.eDx = static_cast<Single>(Frame.Left);
  Units.eDy = static_cast<Single>(Frame.Top);
  ModifyWorldTransform(Dc, &Units, MWT_LEFTMULTIPLY);
  try {
    TCanvas Canvas;
    Canvas.SetHandle(Dc);
    DrawContours(&Canvas, UnitsX, true);
  } catch (const std::bad_alloc&) {
    FNoMapText = "No map: there is not enough memory for its picture";
    Say(FNoMapText);
  } catch (const Exception& E) {
    FNoMapText = "No map: " + E.Message();
    Say(FNoMapText);
  }
  return true;
}

void TPseudoSection2d::MapNotRecorded(const std::string& Why) {
  // Never an empty map without a word: the picture goes, the reason shows.
  FPaintedGraphic = nullptr;
  FMetafile->Clear();
  FRecordedSide = 0;
  FMapImage->Picture()->SetGraphic(nullptr);
  Say("No map: " + Why);
}

void TPseudoSection2d::ResizeImage(TObject* Sender) {
  (void)Sender;
  if (FChartKind > 1) {
    FPlanGraphs->ResizeImage();
    return;
  }
  // Called from the picture tool's own painting, before it draws the
  // picture: Smooth mode renders the fill again at the new size (the
  // triangles and levels stay). Then ask for a new paint, never paint from
  // inside one.
  if (FUseOpenGL && FTriangleCount >= 3 && FNextVertex - 1 >= 2 && !RebuildGLImage()) {
    if (DrawMapMetafile()) FMapImage->Picture()->SetGraphic(FMetafile.get());
  } else if (!FUseOpenGL && FRecordedSide > 0 && FRecordingSide <= 0 && MapRecordingSide() > FRecordedSide &&
             FMapImage->Picture()->Graphic() != nullptr) {
    // Drawn larger than it was recorded for (a zoom): recorded again, finer.
    if (DrawMapMetafile()) {
      FMapImage->Picture()->SetGraphic(FMetafile.get());
      if (auto* Shown = dynamic_cast<TMetafile*>(FMapImage->Picture()->Graphic())) Shown->SetModified(true);
    }
  }
  Invalidate();
}

// --- Smooth mode: its image made, renewed and given up as the map asks -----------------

TRect TPseudoSection2d::MapPictureRect() const {
  // As the picture tool places it: over the extent series, turned
  // vertically (the picture's first row lies at the lowest y).
  TRect R{0, 0, 0, 0};
  if (FExtentSeries->PointCount() < 2 || !FExtentSeries->ActiveHorizAxis || !FExtentSeries->ActiveVertAxis) return R;
  R.Left = FExtentSeries->XValueToScreen(FExtentSeries->LowestX());
  R.Right = FExtentSeries->XValueToScreen(FExtentSeries->HighestX());
  R.Top = FExtentSeries->YValueToScreen(FExtentSeries->HighestY());
  R.Bottom = FExtentSeries->YValueToScreen(FExtentSeries->LowestY());
  if (FMapImage->VertInverted) std::swap(R.Top, R.Bottom);
  return R;
}

TSmoothScene TPseudoSection2d::SmoothScene() const {
  return {FVertices, FNextVertex - 1, FTriangles, FTriangleCount, FExtentSeries->ActiveHorizAxis,
          FExtentSeries->ActiveVertAxis, MapPictureRect(), FColorMin, FColorMax, FLogColorScale};
}

bool TPseudoSection2d::DrawSmoothPicture() {
  const TRect R = MapPictureRect();
  Integer W, H;
  SmoothImageSize(std::abs(R.Right - R.Left), std::abs(R.Bottom - R.Top), W, H);
  if (W < 1 || H < 1) return true;  // not placed yet: the first painting sizes it
  if (!FSmooth->GL().Context() || W != FSmooth->GL().Width() || H != FSmooth->GL().Height()) {
    FreePaletteTexture();
    if (!CreateGLBitmapContext(W, H)) {
      SmoothModeFailed();
      return false;
    }
  }
  if (!RenderGL()) {
    SmoothModeFailed();
    return false;
  }
  // The isolines over the fill.
  if (FShowIsolines && !FMetafile->Empty()) {
    TBitmap* Picture = FMapImage->Picture()->Bitmap();
    Picture->Canvas()->StretchDraw(TRect{0, 0, FSmooth->GL().Width(), FSmooth->GL().Height()}, FMetafile.get());
  }
  return true;
}

void TPseudoSection2d::SmoothModeFailed() {
  FUseOpenGL = false;
  ReleaseMapGLContext();
  FreePaletteTexture();
  FFillPalette()->Table.clear();
  Say("Smooth mode is not available: " + FSmooth->Error());
}

bool TPseudoSection2d::RebuildGLImage() {
  FreePaletteTexture();
  ReleaseMapGLContext();
  return DrawSmoothPicture();
}

bool TPseudoSection2d::ResetGLImage() {
  ReleaseMapGLContext();
  FreePaletteTexture();
  return DrawSmoothPicture();
}

bool TPseudoSection2d::SetSmoothMode(bool On) {
  if (On == FUseOpenGL) return true;
  FUseOpenGL = On;
  FSmooth->ClearError();
  if (!On) {
    ReleaseMapGLContext();
    FreePaletteTexture();
    FFillPalette()->Table.clear();
  }
  RedrawMap(this);
  return FUseOpenGL == On;
}

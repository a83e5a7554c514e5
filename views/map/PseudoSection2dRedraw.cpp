// The contour map's picture: map coordinates by the axes' scale modes, the
// bands and isolines painted into the picture tool's raster or drawn into
// the map metafile that the tool stretches over the map's extent, and
// Smooth mode's picture (its image rendered by PseudoSection2dSmooth).
#include "views/map/PseudoSection2dRedraw.h"
#include "views/map/PseudoSection2dContours.h"
#include "views/map/gradsetupun.h"

#include "chart/engine/panel/Chart.h"
#include "chart/series/PlotTools.h"
#include "chart/series/Series.h"
#include "survey/Supermath2d.h"

#include "platform/controls/Forms.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Metafile.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlMath.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/SysUtils.h"
#include "platform/services/OpenGL.h"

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

TMapPicture::TMapPicture(TCustomAxisPanel* Chart, TChartImageTool*& Image, TPointSeries*& Extent,
                         TMapPictureSource Source, std::function<void(const std::string&)> Say)
    : FChart(Chart),
      FImage(Image),
      FExtent(Extent),
      FSource(std::move(Source)),
      FSay(std::move(Say)),
      FSmooth(std::make_unique<TMapSmoothImage>()) {}

TMapPicture::~TMapPicture() = default;

void TMapPicture::MakeMetafile() {
  FMetafile = std::make_unique<TMetafile>();
  FMetafile->SetWidth(FSource.FullWidth);
  FMetafile->SetHeight(FSource.FullHeight);
}

void TMapPicture::Redraw() {
  const Integer N = FSource.NextVertex - 1;
  if (FSource.ChartKind > 1 || !FImage->Active()) return;
  FPaintedGraphic = nullptr;
  if (N < 2) {
    // No stations to draw: nothing of an earlier map (of another quantity)
    // may stay in the picture, and the plot says why.
    FMetafile->Clear();
    FImage->Picture()->SetGraphic(nullptr);
    if (FSource.ChartKind == 1) FNoMapText = FSource.Note().empty() ? "No map: fewer than 3 stations" : FSource.Note();
    FChart->Invalidate();
    return;
  }
  FNoMapText.clear();
  Double MinX, MaxX, MinY, MaxY;
  FSource.PlotExtent(MinX, MaxX, MinY, MaxY);
  if (FExtent->PointCount() == 2) {
    FExtent->StoreXValue(0, MinX);
    FExtent->StoreYValue(0, MinY);
    FExtent->StoreXValue(1, MaxX);
    FExtent->StoreYValue(1, MaxY);
  } else {
    FExtent->ClearPoints();
    FExtent->AppendXY(MinX, MinY, "", clDefault);
    FExtent->AppendXY(MaxX, MaxY, "", clDefault);
  }
  FChart->Invalidate();

  // Map coordinates by each axis' scale mode. A station a logarithmic axis
  // cannot show (at or below 0) makes no map: nothing is drawn from a
  // coordinate that is not a number.
  bool Drawable = true;
  for (Integer I = 1; I <= N; ++I) {
    dVertex3d& V = FSource.Vertices[static_cast<size_t>(I)];
    V.y = ScaleOf(FChart->LeftAxis(), V.ploty);
    V.x = ScaleOf(FChart->BottomAxis(), V.plotx);
    if (!std::isfinite(V.x) || !std::isfinite(V.y)) Drawable = false;
  }
  if (!Drawable) {
    FMetafile->Clear();
    FImage->Picture()->SetGraphic(nullptr);
    FNoMapText = "No map: a logarithmic axis cannot show stations at or below 0";
    FSay(FNoMapText);
    return;
  }
  if (FSource.TriangleCount < 3) {
    // No triangles: nothing of an earlier map may stay in the picture.
    FMetafile->Clear();
    FImage->Picture()->SetGraphic(nullptr);
    if (FSource.ChartKind == 1) FNoMapText = FSource.Note().empty() ? "No map: fewer than 3 stations" : FSource.Note();
    return;
  }
  FSource.UpdateScale();
  if (!FUseOpenGL && !FRecordPicture && FRecordingSide <= 0) {
    ShowPainted();
    return;
  }
  if (!Record()) return;
  if (FUseOpenGL) {
    // The fill rendered into the picture, the isolines drawn over it; when
    // that cannot be had the map is drawn in bands.
    if (DrawSmooth()) return;
    if (!Record()) return;
  }
  FImage->Picture()->SetGraphic(FMetafile.get());
  // The tool keeps a raster of what the plot shows: a new map renews it.
  if (auto* Shown = dynamic_cast<TMetafile*>(FImage->Picture()->Graphic())) Shown->SetModified(true);
}

Integer TMapPicture::RecordingSide() const {
  // The picture is replayed into a raster of the picture tool's rectangle
  // (in the window, printed and saved alike), which is never larger than
  // the chart, the screen, or the rectangle a zoom gives it. Sixteen units
  // to a pixel of the largest of these keeps every edge within a
  // sixteenth of a pixel of where the full 1,000,000 units put it, and a
  // piece smaller than that adds nothing to any picture.
  const TRect R = PictureRect();
  const Int64 Largest = std::max<Int64>({Screen->Width(), Screen->Height(), FChart->Width(), FChart->Height(),
                                         std::abs(Int64{R.Right} - R.Left), std::abs(Int64{R.Bottom} - R.Top)});
  const Int64 Full = std::max(FSource.FullWidth, FSource.FullHeight);
  return static_cast<Integer>(std::clamp<Int64>(MapUnitsPerPixel * Largest, 1, std::max<Int64>(Full, 1)));
}

bool TMapPicture::Record() {
  if (FSource.LevelCount < 1 || FSource.TriangleCount < 3) return true;
  FMetafile->Clear();
  FRecordedSide = 0;
  const Integer Side = FRecordingSide > 0 ? FRecordingSide : RecordingSide();
  // The frame keeps the full size's shape; the units are fewer.
  const Double UnitsX = FSource.FullWidth > 0 ? static_cast<Double>(Side) / std::max(FSource.FullWidth, FSource.FullHeight) : 1;
  const Integer W = std::max<Integer>(1, static_cast<Integer>(std::lround(FSource.FullWidth * UnitsX)));
  const Integer H = std::max<Integer>(1, static_cast<Integer>(std::lround(FSource.FullHeight * UnitsX)));
  FMetafile->SetWidth(W);
  FMetafile->SetHeight(H);
  if (static_cast<Integer>(FSource.Values.size()) < FSource.NextVertex) FSource.RenewLevels();
  try {
    TMetafileCanvas Canvas(FMetafile.get(), nullptr);
    // Smooth mode renders the fill itself: the recording holds the isolines.
    DrawContours(&Canvas, UnitsX, !FUseOpenGL);
    Canvas.Close();
  } catch (const std::bad_alloc&) {
    NotRecorded("there is not enough memory for its picture");
    return false;
  } catch (const Exception& E) {
    NotRecorded(E.Message());
    return false;
  }
  FRecordedSide = Side;
  return true;
}

void TMapPicture::DrawContours(TCanvas* Canvas, Double UnitsX, bool Bands) {
  TContourMap Map;
  Map.Vertices = &FSource.Vertices;
  Map.Values = &FSource.Values;
  Map.Triangles = &FSource.Triangles;
  Map.TriangleCount = FSource.TriangleCount;
  Map.Levels = &FSource.Levels;
  Map.ToMeta = {FSource.MinX, FSource.MinY, FSource.ScaleX * UnitsX, FSource.ScaleY * UnitsX};
  std::vector<TColor> Fill(FSource.FillColors.begin(), FSource.FillColors.end()), Lines(FSource.LineColors.begin(), FSource.LineColors.end());
  if (Bands) FillAllBands(Map, Fill, Canvas);
  // The bands leave the pen clear. Isolines take a solid cosmetic pen: one
  // pixel wide however far the picture is stretched.
  Canvas->Pen()->SetStyle(psSolid);
  Canvas->Pen()->SetWidth(0);
  if (FSource.ShowIsolines) DrawIsolines(Map, FSource.LevelLines, Lines, Canvas);
}

void TMapPicture::ShowPainted() {
  // No recording is held: an empty metafile of the map's shape stands for
  // the picture, and the tool's raster is painted by PaintMapPicture
  // whenever it is made (at each size, part and zoom).
  FMetafile->Clear();
  FRecordedSide = 0;
  FMetafile->SetWidth(FSource.FullWidth);
  FMetafile->SetHeight(FSource.FullHeight);
  FImage->Picture()->SetGraphic(FMetafile.get());
  FPaintedGraphic = FImage->Picture()->Graphic();
  if (auto* Shown = dynamic_cast<TMetafile*>(FImage->Picture()->Graphic())) Shown->SetModified(true);
}

bool TMapPicture::Paint(HDC Dc, const TRect& Frame) {
  if (!FPaintedGraphic || FSource.ChartKind > 1 || FImage->Picture()->Graphic() != FPaintedGraphic) return false;
  // The map in the units a recording for the window has (MapRecordingSide
  // a side, at least a sixteenth of the frame's pixel), mapped onto the
  // frame by the DC as its replay maps them: the same points, painted
  // without being recorded. A piece smaller than a unit adds nothing, and
  // the points to cut, fill and stroke grow with the size painted, not with
  // the stations.
  const Double FrameWide = Double(Frame.Right) - Frame.Left, FrameHigh = Double(Frame.Bottom) - Frame.Top;
  const Integer Full = std::max(FSource.FullWidth, FSource.FullHeight);
  if (FSource.LevelCount < 1 || FSource.TriangleCount < 3 || Full < 1 || !(FrameWide > 0) || !(FrameHigh > 0)) return true;
  // A frame zoomed beyond a few million pixels takes fewer units a pixel:
  // the units stay within the integers a point holds. A page's frame holds
  // several of its dots to a pixel of the picture as the chart lays it out:
  // the units stay those of the chart's pixels, the points the window's
  // recording has, drawn finer.
  const TRect Shown = PictureRect();
  const Double ShownWide = std::abs(Double(Shown.Right) - Shown.Left), ShownHigh = std::abs(Double(Shown.Bottom) - Shown.Top);
  const Double Wide = ShownWide > 0 ? std::min(FrameWide, ShownWide) : FrameWide;
  const Double High = ShownHigh > 0 ? std::min(FrameHigh, ShownHigh) : FrameHigh;
  const Double Side = std::min(std::max<Double>(RecordingSide(), MapUnitsPerPixel * std::max(Wide, High)), 1e9);
  const Double UnitsX = Side / Full;
  const Double W = std::max<Double>(1, std::lround(FSource.FullWidth * UnitsX)) * FSource.UnitFactor;
  const Double H = std::max<Double>(1, std::lround(FSource.FullHeight * UnitsX)) * FSource.UnitFactor;
  if (static_cast<Integer>(FSource.Values.size()) < FSource.NextVertex) FSource.RenewLevels();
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
    FSay(FNoMapText);
  } catch (const Exception& E) {
    FNoMapText = "No map: " + E.Message();
    FSay(FNoMapText);
  }
  return true;
}

void TMapPicture::NotRecorded(const std::string& Why) {
  // Never an empty map without a word: the picture goes, the reason shows.
  FPaintedGraphic = nullptr;
  FMetafile->Clear();
  FRecordedSide = 0;
  FImage->Picture()->SetGraphic(nullptr);
  FSay("No map: " + Why);
}

void TMapPicture::Resize() {
  // Called from the picture tool's own painting, before it draws the
  // picture: Smooth mode renders the fill again at the new size (the
  // triangles and levels stay). Then ask for a new paint, never paint from
  // inside one.
  if (FUseOpenGL && FSource.TriangleCount >= 3 && FSource.NextVertex - 1 >= 2 && !RebuildSmooth()) {
    if (Record()) FImage->Picture()->SetGraphic(FMetafile.get());
  } else if (!FUseOpenGL && FRecordedSide > 0 && FRecordingSide <= 0 && RecordingSide() > FRecordedSide &&
             FImage->Picture()->Graphic() != nullptr) {
    // Drawn larger than it was recorded for (a zoom): recorded again, finer.
    if (Record()) {
      FImage->Picture()->SetGraphic(FMetafile.get());
      if (auto* Shown = dynamic_cast<TMetafile*>(FImage->Picture()->Graphic())) Shown->SetModified(true);
    }
  }
  FChart->Invalidate();
}

// --- Smooth mode: its image made, renewed and given up as the map asks -----------------

TRect TMapPicture::PictureRect() const {
  // As the picture tool places it: over the extent series, turned
  // vertically (the picture's first row lies at the lowest y).
  TRect R{0, 0, 0, 0};
  if (FExtent->PointCount() < 2 || !FExtent->ActiveHorizAxis || !FExtent->ActiveVertAxis) return R;
  R.Left = FExtent->XValueToScreen(FExtent->LowestX());
  R.Right = FExtent->XValueToScreen(FExtent->HighestX());
  R.Top = FExtent->YValueToScreen(FExtent->HighestY());
  R.Bottom = FExtent->YValueToScreen(FExtent->LowestY());
  if (FImage->VertInverted) std::swap(R.Top, R.Bottom);
  return R;
}

TSmoothScene TMapPicture::SmoothScene() const {
  return {FSource.Vertices, FSource.NextVertex - 1, FSource.Triangles, FSource.TriangleCount, FExtent->ActiveHorizAxis,
          FExtent->ActiveVertAxis, PictureRect(), FSource.ColorMin, FSource.ColorMax, FSource.LogScale};
}

bool TMapPicture::DrawSmooth() {
  const TRect R = PictureRect();
  Integer W, H;
  TMapSmoothImage::ImageSize(std::abs(R.Right - R.Left), std::abs(R.Bottom - R.Top), W, H);
  if (W < 1 || H < 1) return true;  // not placed yet: the first painting sizes it
  if (!FSmooth->GL().Context() || W != FSmooth->GL().Width() || H != FSmooth->GL().Height()) {
    FSmooth->FreeTexture();
    if (!FSmooth->CreateContext(W, H)) {
      SmoothFailed();
      return false;
    }
  }
  if (!FSmooth->Render(SmoothScene(), *FSource.Fill(), FImage->Picture(), FChart->LeftAxis()->Inverted())) {
    SmoothFailed();
    return false;
  }
  // The isolines over the fill.
  if (FSource.ShowIsolines && !FMetafile->Empty()) {
    TBitmap* Picture = FImage->Picture()->Bitmap();
    Picture->Canvas()->StretchDraw(TRect{0, 0, FSmooth->GL().Width(), FSmooth->GL().Height()}, FMetafile.get());
  }
  return true;
}

void TMapPicture::SmoothFailed() {
  FUseOpenGL = false;
  FSmooth->Release();
  FSmooth->FreeTexture();
  FSource.Fill()->Table.clear();
  FSay("Smooth mode is not available: " + FSmooth->Error());
}

bool TMapPicture::RebuildSmooth() {
  FSmooth->FreeTexture();
  FSmooth->Release();
  return DrawSmooth();
}

bool TMapPicture::ResetSmooth() {
  FSmooth->Release();
  FSmooth->FreeTexture();
  return DrawSmooth();
}

bool TMapPicture::SetSmoothMode(bool On) {
  if (On == FUseOpenGL) return true;
  FUseOpenGL = On;
  FSmooth->ClearError();
  if (!On) {
    FSmooth->Release();
    FSmooth->FreeTexture();
    FSource.Fill()->Table.clear();
  }
  Redraw();
  return FUseOpenGL == On;
}

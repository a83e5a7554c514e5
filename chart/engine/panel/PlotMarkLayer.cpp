// The pointers of a page at the window's size.
#include "chart/engine/panel/PlotMarkLayer.h"

#include "chart/engine/canvas/PlotCanvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/ScopeGuard.h"

#include <algorithm>
#include <cmath>

namespace {

// The most pixels a layer holds (two bitmaps of 24 bits: 96 MB at most).
constexpr Double MaxLayerPixels = 16.0 * 1024 * 1024;

}  // namespace

TPlotMarkLayer::TPlotMarkLayer() = default;
TPlotMarkLayer::~TPlotMarkLayer() = default;

bool TPlotMarkLayer::Start(const TRect& Plot, Double Scale) {
  FUsed = false;
  const Double W = std::abs(static_cast<Double>(Plot.Right) - Plot.Left);
  const Double H = std::abs(static_cast<Double>(Plot.Bottom) - Plot.Top);
  if (!(Scale > 0) || W < 1 || H < 1) return false;
  const Double LW = std::max(1.0, std::round(W / Scale)), LH = std::max(1.0, std::round(H / Scale));
  if (!(LW * LH <= MaxLayerPixels)) return false;
  FPlot = NormalizedRect(Plot);
  FWidth = static_cast<Integer>(LW);
  FHeight = static_cast<Integer>(LH);
  const auto Prepare = [this](std::unique_ptr<TBitmap>& Bitmap, std::unique_ptr<TPlotCanvas3D>& Canvas, Cardinal Rop) {
    if (!Bitmap) {
      Bitmap = std::make_unique<TBitmap>();
      Bitmap->SetPixelFormat(pf24bit);
    }
    Bitmap->SetSize(FWidth, FHeight);
    PatBlt(Bitmap->Canvas()->Handle(), 0, 0, FWidth, FHeight, Rop);
    if (!Canvas) Canvas = std::make_unique<TPlotCanvas3D>();
    Canvas->BindCanvas(Bitmap->Canvas());
  };
  // The colours on black, the mask black on white: the page keeps its own
  // pixels where the mask is white (AND), and takes the colours (OR).
  Prepare(FColour, FColourCanvas, BLACKNESS);
  Prepare(FMask, FMaskCanvas, WHITENESS);
  return true;
}

TPoint TPlotMarkLayer::Place(Double X, Double Y) const {
  const Double U = (X - FPlot.Left) * FWidth / (static_cast<Double>(FPlot.Right) - FPlot.Left);
  const Double V = (Y - FPlot.Top) * FHeight / (static_cast<Double>(FPlot.Bottom) - FPlot.Top);
  const auto Clamped = [](Double T) { return static_cast<Integer>(std::lround(std::clamp(T, -1e8, 1e8))); };
  return {Clamped(U), Clamped(V)};
}

void TPlotMarkLayer::Draw(TCanvas3D* From, TPoint At, Integer Reach, const std::function<void(TCanvas3D*)>& Shape) {
  // What the shape may touch, within the layer; nothing there, nothing drawn.
  const Int64 R = std::max<Int64>(Reach, 0) + 2;
  const TRect Box{static_cast<Integer>(std::max<Int64>(0, Int64(At.X) - R)),
                  static_cast<Integer>(std::max<Int64>(0, Int64(At.Y) - R)),
                  static_cast<Integer>(std::min<Int64>(FWidth, Int64(At.X) + R + 1)),
                  static_cast<Integer>(std::min<Int64>(FHeight, Int64(At.Y) + R + 1))};
  if (Box.Right <= Box.Left || Box.Bottom <= Box.Top) return;
  FColourCanvas->Pen()->Assign(From->Pen());
  FColourCanvas->Brush()->Assign(From->Brush());
  Shape(FColourCanvas.get());
  FMaskCanvas->Pen()->Assign(From->Pen());
  FMaskCanvas->Pen()->SetColor(clBlack);
  FMaskCanvas->Brush()->Assign(From->Brush());
  FMaskCanvas->Brush()->SetColor(clBlack);
  Shape(FMaskCanvas.get());
  if (!FUsed) {
    FDirty = Box;
    FUsed = true;
    return;
  }
  FDirty = {std::min(FDirty.Left, Box.Left), std::min(FDirty.Top, Box.Top), std::max(FDirty.Right, Box.Right),
            std::max(FDirty.Bottom, Box.Bottom)};
}

void TPlotMarkLayer::LayOnto(HDC Dc) {
  if (!FUsed) return;
  FUsed = false;
  const Integer Saved = SaveDC(Dc);
  TScopeGuard Restore([&] { RestoreDC(Dc, Saved); });
  // The layer's pixels are units of a transform onto the plot: each part of
  // the layer lands where the whole would, and every page pixel takes the
  // one layer pixel under it (no mixing: the share each colour covers stays).
  SetGraphicsMode(Dc, GM_ADVANCED);
  XFORM Onto{};
  Onto.eM11 = static_cast<Single>((static_cast<Double>(FPlot.Right) - FPlot.Left) / FWidth);
  Onto.eM22 = static_cast<Single>((static_cast<Double>(FPlot.Bottom) - FPlot.Top) / FHeight);
  Onto.eDx = static_cast<Single>(FPlot.Left);
  Onto.eDy = static_cast<Single>(FPlot.Top);
  ModifyWorldTransform(Dc, &Onto, MWT_LEFTMULTIPLY);
  SetStretchBltMode(Dc, COLORONCOLOR);
  const TRect& D = FDirty;
  const Integer W = D.Right - D.Left, H = D.Bottom - D.Top;
  StretchBlt(Dc, D.Left, D.Top, W, H, FMask->Canvas()->Handle(), D.Left, D.Top, W, H, SRCAND);
  StretchBlt(Dc, D.Left, D.Top, W, H, FColour->Canvas()->Handle(), D.Left, D.Top, W, H, SRCPAINT);
  PatBlt(FColour->Canvas()->Handle(), D.Left, D.Top, W, H, BLACKNESS);
  PatBlt(FMask->Canvas()->Handle(), D.Left, D.Top, W, H, WHITENESS);
}

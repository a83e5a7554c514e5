#pragma once
// The pointers of a page at the window's size. A page lays the chart out
// smaller than the window (or larger, with more detail) while a series
// sizes its pointers in pixels: drawn there as they are, the pointers of a
// dense survey would merge. They are drawn on a layer of the plot at the
// window's pixels instead, as the window shows them, and the layer is laid
// onto the page after each series, scaled with the plot: on paper the
// pointers cover the share of the map that they cover on the screen.
#include "platform/graphics/GdiTypes.h"
#include "platform/rtl/Types.h"

#include <functional>
#include <memory>

class TBitmap;
class TCanvas3D;
class TPlotCanvas3D;

class TPlotMarkLayer {
public:
  TPlotMarkLayer();
  ~TPlotMarkLayer();
  TPlotMarkLayer(const TPlotMarkLayer&) = delete;
  TPlotMarkLayer& operator=(const TPlotMarkLayer&) = delete;

  // A layer over Plot (logical units of the page) at Scale of its units a
  // pixel of the layer. False, no layer, when it would be empty or larger
  // than the memory a page's layer may take.
  bool Start(const TRect& Plot, Double Scale);
  // Where a point of the page (between its units) falls on the layer.
  TPoint Place(Double X, Double Y) const;
  // Draws a pointer with From's pen and brush on the layer: Shape draws it
  // on the canvas given, around At (a point of Place), at most Reach pixels
  // away from it.
  void Draw(TCanvas3D* From, TPoint At, Integer Reach, const std::function<void(TCanvas3D*)>& Shape);
  // Lays the pointers drawn since the last call onto Dc (the page), over
  // the plot, and clears them from the layer.
  void LayOnto(HDC Dc);

private:
  TRect FPlot{0, 0, 0, 0};
  Integer FWidth = 0, FHeight = 0;
  std::unique_ptr<TBitmap> FColour, FMask;
  std::unique_ptr<TPlotCanvas3D> FColourCanvas, FMaskCanvas;
  TRect FDirty{0, 0, 0, 0};
  bool FUsed = false;
};

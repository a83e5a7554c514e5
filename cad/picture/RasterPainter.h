#pragma once
// The raster painter of a drawing picture: raster images, OLE frames and
// paper-space viewports (DXFImageRaster.cpp). From the start of a
// viewport to its end it keeps the canvas's saved state and the viewport's
// clip region.
#include "cad/picture/PictureFrame.h"
#include "platform/graphics/Graphics.h"

#include <memory>

// The canvas's state a viewport saved (its DC and its tools).
struct TcdSavedCanvasState {
  Integer SavedDC = 0;
  std::unique_ptr<TBrush> Brush;
  std::unique_ptr<TFont> Font;
  std::unique_ptr<TPen> Pen;
};

class TcdRasterPainter {
public:
  explicit TcdRasterPainter(TcdPictureFrame& Frame) : FFrame(Frame) {}
  ~TcdRasterPainter();
  TcdRasterPainter(const TcdRasterPainter&) = delete;
  TcdRasterPainter& operator=(const TcdRasterPainter&) = delete;

  void PaintImage(TcdDXFEntity* Entity);
  void PaintOleFrame(TcdDXFEntity* Entity);
  // 1 when the viewport's contents are to be visited (its clip selected),
  // else 0.
  Integer PaintViewport(TcdDXFEntity* Entity);
  void EndViewport(TcdDXFEntity* Entity);
  // Load notes of what cannot be shown: image pictures not found (the
  // first file named) and OLE frames without a cached picture.
  static void NoteGaps(TcdDXFConverter* Target);

  // From PaintViewport to EndViewport of one viewport: the canvas's saved
  // state and the viewport's clip region.
  std::unique_ptr<TcdSavedCanvasState> SavedCanvasState;
  HRGN ViewportClipRegion = nullptr;

private:
  TcdPictureFrame& FFrame;
  // One clip boundary's device points.
  std::vector<TPoint> FPoints;
};

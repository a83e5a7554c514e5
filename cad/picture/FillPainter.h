#pragma once
// The fill painter of a drawing picture: hatches, solid fills,
// poly-polygons and gradients (DXFImageFill.cpp).
#include "cad/picture/PictureFrame.h"
#include "platform/rtl/Types.h"

#include <vector>

class TcdFillPainter {
public:
  explicit TcdFillPainter(TcdPictureFrame& Frame) : FFrame(Frame) {}
  TcdFillPainter(const TcdFillPainter&) = delete;
  TcdFillPainter& operator=(const TcdFillPainter&) = delete;

  void Paint(TcdDXFEntity* Entity);

private:
  TcdPictureFrame& FFrame;
  // One boundary's device points, reused from one boundary to the next.
  std::vector<TPoint> FPolygon;
};

#pragma once
// The fill painter of a drawing picture: hatches, solid fills,
// poly-polygons and gradients (DXFImageFill.cpp).
#include "cad/picture/PictureFrame.h"
#include "platform/rtl/Types.h"

#include <vector>

class TcdCADHatch;

class TcdFillPainter {
public:
  explicit TcdFillPainter(TcdPictureFrame& Frame) : FFrame(Frame) {}
  TcdFillPainter(const TcdFillPainter&) = delete;
  TcdFillPainter& operator=(const TcdFillPainter&) = delete;

  void Paint(TcdDXFEntity* Entity);

private:
  // The hatch's lines, each run the way its pattern is drawn in this paint;
  // false (nothing drawn) when they pass what one drawing of a hatch takes.
  bool DrawHatchLines(TcdCADHatch& Hatch);
  bool SelectRecordedClip(HDC Dc, TRect& Box);

  TcdPictureFrame& FFrame;
  // The boundaries' device points one after another, and their counts;
  // the room is kept from one fill to the next.
  std::vector<TPoint> FPoints;
  std::vector<Integer> FCounts;
  // The boundaries recorded as clip paths of their own.
  std::vector<bool> FOften;
};

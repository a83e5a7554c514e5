#pragma once
#include "platform/graphics/Gdi.h"

#include <memory>

namespace gdi {
class TFillBatch;
}

// Plain polygon fills (a solid brush, no pen, no path, a raster DC) gathered
// on a DC and painted together, in bands of rows on the workers, each fill
// over the ones before it as PolyPolygon would paint them one by one. Add
// gathers PolyPolygon(Dc, Points, Counts, Polygons) with the DC's brush,
// raster operation and fill mode of the moment; false when the DC would do
// more than fill: then it paints what it holds first, and the caller draws
// that figure itself. What is held is painted by Paint and at the end.
class TPolygonFillBatch {
public:
  explicit TPolygonFillBatch(HDC Dc);
  ~TPolygonFillBatch();
  TPolygonFillBatch(const TPolygonFillBatch&) = delete;
  TPolygonFillBatch& operator=(const TPolygonFillBatch&) = delete;
  bool Add(const TPoint* Points, const Integer* Counts, Integer Polygons);
  void Paint();

private:
  std::unique_ptr<gdi::TFillBatch> FBatch;
};

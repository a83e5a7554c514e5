#pragma once
#include "platform/graphics/Gdi.h"

#include <memory>

namespace gdi {
class TFillBatch;
struct TBandRasterState;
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

// How a DC with pixels maps logical units to them (x' = M11 x + M21 y + Dx,
// y' = M12 x + M22 y + Dy), exactly as its drawing calls map their points:
// for figures made at the resolution they are painted at.
struct TUnitsToPixels {
  double M11 = 1, M12 = 0, M21 = 0, M22 = 1, Dx = 0, Dy = 0;
  double X(double Ux, double Uy) const { return M11 * Ux + M21 * Uy + Dx; }
  double Y(double Ux, double Uy) const { return M12 * Ux + M22 * Uy + Dy; }
};
// False, Map untouched, when the DC paints no pixels of its own (it records,
// or builds a path).
bool PixelMapOfDc(HDC Dc, TUnitsToPixels& Map);

// Triangles painted straight into a DC's pixels, each pixel whose centre
// lies inside taking the colour of the band its value falls in (the value
// interpolated linearly between the corners; band i holds the values above
// level i - 1 up to level i, the last colour those beyond). A pixel is
// inside by the centre rule of the polygon fills, on the corners mapped as
// those fills map them: triangles of a mesh neither overlap nor leave a gap,
// and meet the polygons filled beside them. For a map's triangles of a pixel
// or two, where cutting them along their level curves shows nothing more.
// Ready only on a DC with pixels of eight bits or more painted with the
// copying mix, neither recording nor in a path. Paint may run on several
// threads at once for triangles that share no pixel.
class TBandRaster {
public:
  TBandRaster(HDC Dc, const double* Levels, size_t LevelCount, const COLORREF* Colors, size_t ColorCount);
  ~TBandRaster();
  TBandRaster(const TBandRaster&) = delete;
  TBandRaster& operator=(const TBandRaster&) = delete;
  bool Ready() const { return FState != nullptr; }
  // The DC's mapping to pixels (valid when Ready).
  const TUnitsToPixels& Map() const { return FMap; }
  // X, Y: the corners in pixels, as Map gives them; V: their values.
  void Paint(const double* X, const double* Y, const double* V) const;

private:
  HDC FDc;
  TUnitsToPixels FMap;
  std::unique_ptr<gdi::TBandRasterState> FState;
};

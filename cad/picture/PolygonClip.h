#pragma once
// Polygons cut to a rectangle of the device, the one way the painters of a
// drawing picture cut them (a fill's boundaries, a viewport's frame).
#include "cad/model/core/CADRecords.h"
#include "platform/graphics/GdiTypes.h"

#include <cstddef>
#include <vector>

// Polygon In (device units) clipped to R: the parity of every point inside
// R stays as it was, and no region made of it grows past R.
std::vector<TCADPoint2D> ClipToRect(const std::vector<TCADPoint2D>& In, const TRect& R);

// Polygon P of N points clipped to Area grown by two pixels (the edges
// along the cut stay outside what shows), rounded to whole pixels.
std::vector<TPoint> CutToArea(const TPoint* P, size_t N, const TRect& Area);

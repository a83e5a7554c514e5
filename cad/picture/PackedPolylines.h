#pragma once
// Packed polylines and polygons: a drawing entity the picture paints
// (EntityPainter.h) for drawings that hand over many small outlines at once.
#include "cad/model/entities/DXFCurves.h"

#include <vector>

// Polylines or polygons stored as packed single x, y pairs (kinds 31, 32),
// for drawings that hand over many small outlines at once.
class TcdDXFPackedPolylines : public TcdDXFPenLine {
public:
  explicit TcdDXFPackedPolylines(bool Polygons = false) : FPolygons(Polygons) {}
  const char* ClassName() const override { return "TcdDXFPackedPolylines"; }
  TCADEntityKind GetEntityKind() const override { return FPolygons ? 32 : 31; }
  void GetEntityBox(TCADBox3D& Box) const override;
  // The points, x and y in turn.
  std::vector<Single> Packed;
  // Polylines: the number of points of each, in turn. Polygons: groups,
  // each a count c, then c polygon point counts, then the number of points
  // the group uses; a count of 0 ends the table.
  std::vector<Integer> Runs;

private:
  bool FPolygons;
};

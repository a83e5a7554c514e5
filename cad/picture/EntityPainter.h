#pragma once
// The painter of the simple entity kinds of a drawing picture: points,
// lines, solids, 3-D faces, circles, arcs, splines, leaders and packed
// polylines and polygons (DXFImagePaintEntities.cpp). Curves it does not
// draw natively go to the polyline painter through the frame.
#include "cad/picture/PictureFrame.h"
#include "platform/rtl/Types.h"

#include <vector>

class TcdEntityPainter {
public:
  explicit TcdEntityPainter(TcdPictureFrame& Frame) : FFrame(Frame) {}
  TcdEntityPainter(const TcdEntityPainter&) = delete;
  TcdEntityPainter& operator=(const TcdEntityPainter&) = delete;

  void PaintPoint(TcdDXFEntity* Entity);
  void PaintLine(TcdDXFEntity* Entity);
  void PaintSolid(TcdDXFEntity* Entity);
  void Paint3dFace(TcdDXFEntity* Entity);
  void PaintCircle(TcdDXFEntity* Entity);
  void PaintArc(TcdDXFEntity* Entity);
  void PaintSpline(TcdDXFEntity* Entity);
  void PaintLeader(TcdDXFEntity* Entity);
  void PaintPackedPolylines(TcdDXFEntity* Entity);
  void PaintPackedPolygons(TcdDXFEntity* Entity);
  // The device points of packed x, y pairs, into the painter's list.
  void ProjectPackedPoints(const std::vector<Single>& Packed);
  // The dash pieces of a straight segment in the entity's line type,
  // appended to Out (the segment itself for an entity without one).
  static void DashEdge(TcdDXFEntity* Entity, const TCADPoint3D& A, const TCADPoint3D& B, std::vector<TCADPoint3D>& Out);

private:
  TcdPictureFrame& FFrame;
  // The device points of one figure, and the counts of two-point pieces.
  std::vector<TPoint> FPoints;
  std::vector<Integer> FPairCounts;
  // The two ends of a line or edge drawn whole or recorded with its
  // pattern, the points of a spline recorded so.
  std::vector<TCADPoint3D> FEnds;
};

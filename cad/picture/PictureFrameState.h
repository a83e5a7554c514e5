#pragma once
// The state of a drawing picture's paint and what follows from it alone: the
// drawing parameters (the matrix from drawing to device pixels, the insert
// being drawn) and the projection through them, the device points the visit
// collects of the entity being painted, the point buffer of the two point
// emitters, the box the canvas shows, and the snap grid of the hit tests.
// TcdDXFImage holds it as its own fields (the tests and the map views read
// them by name); the visit of the entities (DXFImageVisit.cpp) drives it.
#include "cad/model/core/CADRecords.h"
#include "cad/model/lines/CDLines.h"
#include "platform/graphics/GdiTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TCanvas;
class TcdDXFEntity;
class TcdDXFInsert;

// Widens Rect to take in Point.
inline void WidenToPoint(TRect& Rect, const TPoint& Point) {
  if (Point.X < Rect.Left) Rect.Left = Point.X;
  if (Point.Y < Rect.Top) Rect.Top = Point.Y;
  if (Point.X > Rect.Right) Rect.Right = Point.X;
  if (Point.Y > Rect.Bottom) Rect.Bottom = Point.Y;
}

// One snap point found on the device grid.
struct TcdSnapRecord {
  Integer Marker = 1;
  TcdDXFEntity* Entity = nullptr;
  Integer Kind = 0;  // 2 end point, 4 centre, 6 insertion point
  TCADPoint3D Point;
  TCADPoint3D UCSPoint;
};

struct TcdFrameState {
  // The largest device coordinate either way.
  static constexpr Integer DeviceLimit = 2147483647;
  // Rounded to the nearest pixel; beyond 32 bits the coordinate keeps its
  // sign (+-2147483647); NaN gives +2147483647.
  static Integer DeviceCoordinate(Double V);
  // A + B held within +-2147483647.
  static Integer SaturatingAdd(Integer A, Int64 B);

  // Through the drawing matrix, rounded (DeviceCoordinate) or not.
  void ProjectPoint(const TCADPoint3D& Point, TPoint& Device) const;
  TPoint ProjectPoint(const TCADPoint3D& Point) const {
    TPoint P;
    ProjectPoint(Point, P);
    return P;
  }
  void Project3D(const TCADPoint3D& Point, TCADPoint3D& Device) const;
  // The box of drawing x and y (as DrawParams take them) that the target
  // shows in this paint, widened by a few pixels: where a dashed figure
  // too long to be cut whole has its dashes cut. False when none is known
  // (a recording, or a view in which z moves a point across the target).
  bool DashWindow(TcdDashWindow& Window) const;
  // Adds a defining point of the entity being visited: its device point
  // widens ScreenBounds and is kept among the first 8 ScreenPoints.
  void CollectScreenPoint(const TCADPoint3D& Point);
  // The box maps to less than a pixel each way (false for an empty box).
  bool BoxUnderAPixel(const TCADBox3D& Box) const;
  // Where a text's glyphs can show on the target in this paint (a metafile
  // records everything: there the painted rectangle, widened by its size on
  // every side); false when no bound is known.
  bool TextArea(TRect& Area) const;

  // The point emitters' device points. A chain: 0 nothing to draw, 1 a
  // single pixel (Dot: two points on one pixel), 2 PointBuffer holds the
  // chain (points on the pixel of the one before passed over, back to the
  // first when Close is set). Pairs: the pieces in PointBuffer (PairCounts
  // long enough for them), the pieces on one pixel in Dots.
  Integer ChainToDevice(const std::vector<TCADPoint3D>& Points, bool Close, TPoint& Dot);
  // The pixel a point inks: its device pixel.
  TPoint DotOf(const TCADPoint3D& Point) const;
  Integer PairsToDevice(const std::vector<TCADPoint3D>& Points, std::vector<TPoint>& Dots);

  // The snap grid: emptied and sized to SnapGridSize (kept when no snap
  // mode is set and it is empty).
  void ResetSnapGrid();
  // Whether a cell (1-based, x column, y row) lies in the grid.
  bool InSnapGrid(const TPoint& Cell) const;
  // The record of a grid cell (row y, column x, 0-based), or nullptr.
  const TcdSnapRecord* SnapAt(Integer Row, Integer Column) const;
  // The grid cell (1-based) of a drawing point, false outside the grid.
  bool SnapCell(const TCADPoint3D& Point, TPoint& Cell) const;
  // Records a snap point of SnapEntity and SnapKind in a cell of SnapCell.
  void PlaceSnap(const TPoint& Cell, const TCADPoint3D& Point, const TCADPoint3D& UCSPoint);

  TCADDrawParams DrawParams;
  TCADPoint3D ScaleFactors{1, 1, 1};
  // Where the drawing box lands on the device, in pixels: kept in double
  // precision, so that a drawing far from the origin for its size (a site
  // plan in UTM metres) is placed exactly.
  TCADPoint2D DeviceOffset{0, 0};
  // Why the last paint could not place the drawing in its rectangle (empty
  // when it could).
  std::string PaintFailure;
  Double MillimetresPerPixel = 0.25;
  TCanvas* TargetCanvas = nullptr;
  // The canvas's own clip region while a paint runs (nullptr: none).
  HRGN CanvasClipRegion = nullptr;
  TRect ScreenBounds{};
  TPoint ScreenPoints[8] = {};
  Integer ScreenPointCount = 0;
  bool ScreenPointsValid = false;
  TcdDXFInsert* EnteredInsert = nullptr;
  bool InsideEnteredInsert = false;
  bool DrawingToMetafile = false;
  // A paint at a frame's own scale (a map's background where its recording
  // no longer holds): its dashed figures are drawn as its recording would
  // hold them and this program's player draw them (DrawCommentedRecord),
  // their dashes cut only where the target shows them, the pattern's phase
  // stepped to there, and a pattern that repeats within two pixels along a
  // part drawn as the line, so that a zoom costs what it shows and a
  // drawing stretched one way costs what its recording costs.
  bool PlaysRecordedDashes = false;
  std::vector<TPoint> PointBuffer;
  std::vector<Integer> PairCounts;

  // Hit-test support.
  Integer SnapMode = 0;
  Integer SnapKind = 0;
  TcdDXFEntity* SnapEntity = nullptr;
  std::vector<std::vector<std::unique_ptr<TcdSnapRecord>>> SnapGrid;
  TPoint SnapGridSize{0, 0};
  TRect SnapWindow{2147483647, 2147483647, 0, 0};
  bool OffscreenInsertPass = false;
  // The entity registered last in the selection matrix (its parts re-select
  // its index).
  TcdDXFEntity* LastRegisteredEntity = nullptr;
  // The box of the target canvas's visible area for this paint (tested for
  // every entity instead of asking the device each time).
  TRect CanvasVisibleBox{0, 0, 0, 0};
  // The line weight the visit resolved for the entity being painted (the
  // pen set-up reuses it).
  TcdDXFEntity* WeightEntity = nullptr;
  TcdDXFInsert* WeightInsert = nullptr;
  Double WeightValue = 0;
  bool CanvasVisibleBoxValid = false;
  TcdDXFInsert* OffscreenPassInsert = nullptr;
  TRect PaintArea{0, 0, 0, 0};
  bool PaintingMetafile = false;
  // The pixels of the last metafile export's rectangle: the drawing box
  // spans them from the first to the last (0 x 0 before any export).
  TPoint RecordedPixels{0, 0};
  // Asked now and then between the entities of a paint that is no export
  // (the percent of them visited): true stops it with EAbort, the target
  // keeping what was drawn.
  std::function<bool(Integer Percent)> PaintStop;
};

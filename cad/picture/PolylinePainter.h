#pragma once
// The polyline painter of a drawing picture: 2-D and 3-D polylines,
// light-weight polylines, polygon and polyface meshes, polylines with
// thickness and wide polylines; also the fallback of circles, arcs,
// ellipses and splines (DXFImagePolylines.cpp).
#include "cad/picture/PictureFrame.h"
#include "cad/model/entities/DXFCurves.h"
#include "cad/model/lines/CDLines.h"
#include "platform/rtl/Types.h"

#include <vector>

class TcdDXFPolyline;
struct TcdCurveWalk;

class TcdPolylinePainter {
public:
  explicit TcdPolylinePainter(TcdPictureFrame& Frame) : FFrame(Frame) {}
  TcdPolylinePainter(const TcdPolylinePainter&) = delete;
  TcdPolylinePainter& operator=(const TcdPolylinePainter&) = delete;

  void Paint(TcdDXFEntity* Entity);
  // The parts: the mesh of rows and columns (or the thickness's sides), the
  // faces of a polyface mesh, the chain of points, the filled outline of
  // the widths.
  void PaintMesh(TcdDXFPolyline* Polyline);
  void PaintPolyfaceMesh(TcdDXFPolyline* Polyline);
  void PaintChain(TcdDXFPolyline* Polyline);
  void FillWidths(TcdDXFPolyline* Polyline);
  // The chain of a dashed curve that holds (or makes) its pieces, as the
  // paint's way with its pattern has it: its pieces, the line (Close: back
  // to the first point) or, a curve dashed as one chain, the line recorded
  // with its pattern (Scratch holds its points meanwhile).
  static void DrawDashedCurve(TcdPictureFrame& Frame, TcdDXFPolyline* Curve, bool Close,
                              std::vector<TCADPoint3D>& Scratch);
  // A chain of points drawn as its line; painted for a window, a long one
  // without the runs of points that lie beyond one side of it.
  static void DrawChainForWindow(TcdPictureFrame& Frame, TcdDXFEntity* Entity, const std::vector<TCADPoint3D>& Points,
                                 bool Close);
  // A curve cut into its pieces for this paint that its pattern would keep
  // whole for its length (a piece, or the whole of it, longer than a curve
  // is cut into): its dashes cut where the paint shows it, and drawn. False,
  // nothing drawn, for any other curve or where no window is known.
  static bool DrawLongCurveInWindow(TcdPictureFrame& Frame, TcdDXFPolyline* Curve, std::vector<TCADPoint3D>& Scratch);
  // A circle, arc or ellipse in a paint that knows the window it shows:
  // its pieces that reach into the window cut within half a pixel of the
  // curve, its pattern laid along the curve's own length (Close: back to
  // the first point). False, nothing drawn, where no window is known.
  bool PaintViewedCurve(TcdDXFCircle* Curve, bool Close);

private:
  // The chain of a polyline drawn from its vertices, walked run by run with
  // its arcs divided for the size drawn, continuous when its dashes are
  // finer than a pixel (Close: back to the first point).
  void PaintWalkedChain(TcdDXFPolyline* Polyline, bool Close);
  // Records a run of a walked chain (FRun) with its pattern: its parts
  // (FParts), and the arcs whose band FillWidths records whole (FLineArcs)
  // as the band's are.
  void DrawRecordedRun(TcdDXFPolyline* Polyline, const TcdLines& Lines);
  // The walk over a curve drawn from its vertices for the size of this
  // paint: the arcs' pieces and the dashes it shows.
  TcdCurveWalk WalkForThisPaint();
  // Fills the quadrilaterals of a wide outline, four points each; with
  // Comment, recorded right before their poly-polygon.
  void FillQuadrilaterals(TcdDXFPolyline* Polyline, const std::vector<TCADPoint3D>& Outline,
                          const std::vector<Byte>* Comment = nullptr);
  // Fills a run of a wide outline walked with its arcs whole (FRun,
  // FBandArcs), the arcs' band recorded with the pattern of Lines.
  void FillRecordedBands(TcdDXFPolyline* Polyline, const TcdLines& Lines);
  // The edges of a dashed mesh: whether its pattern shows in this paint
  // (FEdgeWay, as the frame's DashWay has it; false: drawn as the line),
  // an edge from A to B (each dashed from its own ends, gathered in FEdges),
  // and the edges gathered drawn: cut here or recorded whole with their
  // pattern.
  bool MeshEdgesDashed(TcdDXFPolyline* Polyline);
  void AddMeshEdge(TcdDXFPolyline* Polyline, const TCADPoint3D& A, const TCADPoint3D& B);
  void DrawMeshEdges(TcdDXFPolyline* Polyline);

  TcdPictureFrame& FFrame;
  // The device points of one call, reused from one polyline to the next.
  std::vector<TPoint> FPoints;
  // The drawing points of one run of a walked chain or outline, and the
  // chain's parts when recorded with its pattern.
  std::vector<TCADPoint3D> FRun;
  // Where the paint shows the drawing (WalkForThisPaint).
  TcdDashWindow FWindow;
  // The ways along a curve cut for the window (PaintViewedCurve), or along
  // a run of a walk cut for it (PaintWalkedChain).
  std::vector<Double> FWays;
  std::vector<TcdDashPart> FParts;
  // The arcs of a run recorded as a band's, and one stretch of a run (its
  // points, parts or arcs) recorded on its own.
  std::vector<TcdBandArc> FLineArcs;
  std::vector<TCADPoint3D> FStretch;
  std::vector<TcdDashPart> FStretchParts;
  std::vector<TcdBandArc> FStretchArcs;
  // The arcs a run of a wide outline gives whole, and its quadrilaterals
  // parted into theirs and the others.
  std::vector<TcdBandArc> FBandArcs;
  std::vector<TCADPoint3D> FArcQuads;
  std::vector<TCADPoint3D> FOtherQuads;
  // The bands of a wide outline (polygons and their point counts), one side
  // of a band while it is made, and quadrilaterals filled on their own.
  std::vector<TPoint> FBandPoints;
  std::vector<Integer> FBandCounts;
  std::vector<TPoint> FSide;
  std::vector<TPoint> FLoose;
  // The edges of a dashed mesh drawn with one call, their points in pairs,
  // and how they are drawn.
  static constexpr size_t MeshEdgeBatch = 16384;
  std::vector<TCADPoint3D> FEdges;
  TcdDashWay FEdgeWay = TcdDashWay::Line;
};

#pragma once
// The drawable geometry of a drawing: the pen-line base of every curve,
// lines, solids, 3-D faces, points with their display shapes, polylines with
// their vertices (bulge arcs, meshes, dash pieces, thickness copies and wide
// outlines), splines, circles, arcs and ellipses, and the device parameters
// of a native arc.
//
// The readers set the values, the converter finishes the entity (as often as
// it likes: the result is the same each time), the picture draws the derived
// points. Derived lists are rebuilt from the stored values on every finish.
#include "cad/model/core/CADLists.h"
#include "cad/model/database/DXFEntities.h"

#include <array>
#include <memory>
#include <vector>

// A pen entity with extrusion, line type, first point, weight and thickness.
class TcdDXFPenLine : public TcdDXFPenEntity {
public:
  const char* ClassName() const override { return "TcdDXFPenLine"; }
  void GetEntityBox(TCADBox3D& Box) const override;
  void GetExtrusionDir(TCADPoint3D& Point) const override { Point = FExtrusion; }
  // A zero or non-finite direction (a damaged file) is (0, 0, 1).
  void SetExtrusionDir(const TCADPoint3D& Point) override;
  Double GetLineWeight() const override { return FLineWeight; }
  void SetLineWeight(Double Value) override { FLineWeight = Value; }
  Double GetOwnLineWeight() const override { return FLineWeight; }
  void SetLineWeightHundredths(Integer Value) override;
  void SetLineType(TcdDXFLineType* Value) override { FLineType = Value; }
  // Converts the first point to world coordinates once.
  void FinishLoading(TcdDXFConverter* Converter) override;
  void AssignEntity(const TcdDXFEntity& Source) override;

  // The pattern to draw with: the own line type's, the layer's, or the
  // shared continuous one. Its scale is set right before each dashing.
  TcdLines& ResolveLines() const;
  // LTSCALE x line-type scale, each 1 where it is 0 (not given).
  Double PatternScale() const;
  // ResolveLines with the scale PatternScale.
  TcdLines& ScaledLines() const;
  // The same pattern and scale in a copy of this thread's own: pieces cut
  // with it when drawn are those of the finishing, and the shared pattern
  // is left as it is.
  TcdLines& CopiedScaledLines() const;

  TcdDXFLineType* LineType() const { return FLineType; }
  const TCADPoint3D& Point() const { return FPoint; }
  void SetPoint(const TCADPoint3D& Value) { FPoint = Value; }
  Single Thickness() const { return FThickness; }
  void SetThickness(Single Value) { FThickness = Value; }
  const TCADPoint3D& Extrusion() const { return FExtrusion; }

protected:
  // Gives a layerless entity layer "0".
  void EnsureLayer(TcdDXFConverter* Converter);

  TCADPoint3D FExtrusion{0, 0, 1};
  TcdDXFLineType* FLineType = nullptr;
  TCADPoint3D FPoint;
  Double FLineWeight = CADLineWeightByLayer;
  Single FThickness = 0;
  bool FConverted = false;  // the stored points are world coordinates now
};

class TcdDXFLine : public TcdDXFPenLine {
public:
  const char* ClassName() const override { return "TcdDXFLine"; }
  TCADEntityKind GetEntityKind() const override { return CADKindLine; }
  void GetEntityBox(TCADBox3D& Box) const override;
  bool ForEachDefiningPoint(bool AllCorners, const TcdPointCallback& Callback) const override;
  // Its defining points (the solid's corners, the box of a thick one).
  void ForEachHullPoint(const TcdPointCallback& Callback) const override {
    if (Callback) ForEachDefiningPoint(true, Callback);
  }
  void FinishLoading(TcdDXFConverter* Converter) override;
  void AssignEntity(const TcdDXFEntity& Source) override;

  const TCADPoint3D& Point1() const { return FPoint1; }
  void SetPoint1(const TCADPoint3D& Value) { FPoint1 = Value; }
  // The pieces to draw, in pairs: the two points, or the dashes. Both are
  // made on use after finishing, not held between drawings.
  const std::vector<TCADPoint3D>& DrawnPoints() const {
    if ((FDrawnAreEnds || FDashedWhenDrawn) && FDrawnPoints.empty()) MakeDrawnPoints();
    return FDrawnPoints.View();
  }
  // Frees the drawn points once drawn; any later use makes them again.
  void ReleaseDrawnPoints() const {
    if (FDrawnAreEnds || FDashedWhenDrawn) FDrawnPoints.clear();
  }
  // Whether the drawn points are in memory now.
  bool HoldsDrawnPoints() const { return !FDrawnPoints.empty(); }

protected:
  void MakeDrawnPoints() const;

  bool FDrawnAreEnds = false;     // the drawn points are Point and Point1
  bool FDashedWhenDrawn = false;  // the drawn points are the dashes of Point-Point1
  mutable TcdSparseList<TCADPoint3D> FDrawnPoints;
  TCADPoint3D FPoint1;
};

// A filled triangle or quadrilateral: corners Point, Point1, Point2, Point3.
class TcdDXFSolid : public TcdDXFLine {
public:
  const char* ClassName() const override { return "TcdDXFSolid"; }
  TCADEntityKind GetEntityKind() const override { return CADKindSolid; }
  void GetEntityBox(TCADBox3D& Box) const override;
  bool ForEachDefiningPoint(bool AllCorners, const TcdPointCallback& Callback) const override;
  // The corners become world coordinates once, then the line's finishing.
  void FinishLoading(TcdDXFConverter* Converter) override;
  void AssignEntity(const TcdDXFEntity& Source) override;

  const TCADPoint3D& Point2() const { return FPoint2; }
  void SetPoint2(const TCADPoint3D& Value) { FPoint2 = Value; }
  const TCADPoint3D& Point3() const { return FPoint3; }
  void SetPoint3(const TCADPoint3D& Value) { FPoint3 = Value; }

protected:
  TCADPoint3D FPoint2;
  TCADPoint3D FPoint3;
};

class TcdDXF3dFace : public TcdDXFSolid {
public:
  const char* ClassName() const override { return "TcdDXF3dFace"; }
  TCADEntityKind GetEntityKind() const override { return CADKind3dFace; }
  void AssignEntity(const TcdDXFEntity& Source) override;
  // Bit values 1, 2, 4, 8: edge 1..4 is not drawn.
  Integer InvisibleEdges = 0;
};

// The display shape of a point: its box, then runs of points (a polyline
// each; a run of one point is a dot).
struct TcdPointShape {
  TCADPoint3D BoxCorner1;
  TCADPoint3D BoxCorner2;
  std::vector<Integer> RunCounts;
  std::vector<TCADPoint3D> Points;  // the runs one after the other
};

class TcdDXFPoint : public TcdDXFCustomVertex {
public:
  const char* ClassName() const override { return "TcdDXFPoint"; }
  TCADEntityKind GetEntityKind() const override { return CADKindPoint; }
  Integer GetColorCode() const override { return FColor; }
  void SetColorCode(Integer Value) override { FColor = Value; }
  void GetExtrusionDir(TCADPoint3D& Point) const override { Point = FExtrusion; }
  void SetExtrusionDir(const TCADPoint3D& Point) override;
  void GetEntityBox(TCADBox3D& Box) const override;
  bool ForEachDefiningPoint(bool AllCorners, const TcdPointCallback& Callback) const override;
  void ForEachHullPoint(const TcdPointCallback& Callback) const override;
  // Builds the shape of the drawing's PDMODE and PDSIZE.
  void FinishLoading(TcdDXFConverter* Converter) override;
  // Inside a dimension the point is drawn without its shape.
  bool IterateForDrawing(TcdDXFConverter* Converter, const TcdSimpleCallback& OnSimple,
                         const TcdCompositeCallback& OnComposite) override;
  void AssignEntity(const TcdDXFEntity& Source) override;
  Byte FlatteningUse() const override { return FUsesCircle ? CADUsesCircleParts : Byte(0); }

  Single Thickness() const { return FThickness; }
  void SetThickness(Single Value) { FThickness = Value; }
  // The thickness as a vector of the world: along the extrusion.
  TCADPoint3D ThicknessVector() const;
  // nullptr without a shape.
  const TcdPointShape* Shape() const { return FShape.get(); }

private:
  Integer FColor = CADColorByLayer;
  TCADPoint3D FExtrusion{0, 0, 1};
  Single FThickness = 0;
  std::unique_ptr<TcdPointShape> FShape;
  bool FUsesCircle = false;
};

// A polyline vertex (no handle, layer or colour of its own). A polyline
// holds its vertices by value in one array: a vertex moves with it.
class TcdDXFVertex : public TcdDXFEntity {
public:
  static constexpr Byte FrameControlFlag = 16;
  static constexpr Byte FaceRecordFlags = 128;

  TcdDXFVertex() = default;
  TcdDXFVertex(TcdDXFVertex&& Source) noexcept { *this = std::move(Source); }
  TcdDXFVertex& operator=(TcdDXFVertex&& Source) noexcept {
    FPoint = Source.FPoint;
    FBulge = Source.FBulge;
    FStartWidth = Source.FStartWidth;
    FEndWidth = Source.FEndWidth;
    FFlags = Source.FFlags;
    FFaces = std::move(Source.FFaces);
    return *this;
  }

  const char* ClassName() const override { return "TcdDXFVertex"; }
  void GetEntityBox(TCADBox3D& Box) const override;
  void AssignEntity(const TcdDXFEntity& Source) override;

  const TCADPoint3D& Point() const { return FPoint; }
  void SetPoint(const TCADPoint3D& Value) { FPoint = Value; }
  Double Bulge() const { return FBulge; }
  void SetBulge(Double Value) { FBulge = Value; }
  Single StartWidth() const { return FStartWidth; }
  void SetStartWidth(Single Value) { FStartWidth = Value; }
  Single EndWidth() const { return FEndWidth; }
  void SetEndWidth(Single Value) { FEndWidth = Value; }
  Byte Flags() const { return FFlags; }
  void SetFlags(Byte Value) { FFlags = Value; }
  bool IsFrameControlPoint() const { return (FFlags & FrameControlFlag) != 0; }
  bool IsFaceRecord() const { return FFlags == FaceRecordFlags; }
  bool HasWidth() const { return FStartWidth != 0 || FEndWidth != 0; }
  // Signed 1-based vertex numbers of a face record (0: none), as read.
  Integer FaceIndex(Integer Which) const { return FFaces ? (*FFaces)[static_cast<size_t>(Which & 3)] : 0; }
  void SetFaceIndex(Integer Which, Integer Value);
  Integer FaceIndex1() const { return FaceIndex(0); }
  Integer FaceIndex2() const { return FaceIndex(1); }
  Integer FaceIndex3() const { return FaceIndex(2); }
  Integer FaceIndex4() const { return FaceIndex(3); }
  void SetFaceIndex1(Integer Value) { SetFaceIndex(0, Value); }
  void SetFaceIndex2(Integer Value) { SetFaceIndex(1, Value); }
  void SetFaceIndex3(Integer Value) { SetFaceIndex(2, Value); }
  void SetFaceIndex4(Integer Value) { SetFaceIndex(3, Value); }
  bool HasFaceIndices() const { return FFaces != nullptr; }

private:
  TCADPoint3D FPoint;
  Double FBulge = 0;
  Single FStartWidth = 0;
  Single FEndWidth = 0;
  std::unique_ptr<std::array<Integer, 4>> FFaces;
  Byte FFlags = 0;
};

// What the polylines' curves cost, counted for tests and probes (all
// threads together): the passes over a polyline's vertices that make its
// drawn points, and the points made on its bulge arcs.
struct TcdCurveWork {
  Int64 Passes = 0;
  Int64 ArcPoints = 0;
};
TcdCurveWork PolylineCurveWork();

// An arc of a wide outline given whole by a walk (TcdCurveWalk::BandArcs):
// its centre, its start and the point of its circle a quarter turn on the
// way it sweeps, in drawing units; its radius, its sweep (radians), its half
// widths at the start and the end, the pieces its band was given in, and
// the run's points that hold them (First to End, four a piece). An arc
// whose end lies at another height than its start (a 2-D polyline's
// vertices at other heights) climbs evenly along its sweep: Rise is the
// drawing's move from the start's height to the end's, along the arc's
// normal (none for an arc at one height). An arc of the line of a wide
// polyline (TcdCurveWalk::LineArcs, its half widths 0) holds in Band1 and
// Band2 the half widths of its band at its ends, as the outline's walk
// gives that band.
struct TcdBandArc {
  TCADPoint3D Centre{}, Start{}, Quarter{};
  Double Radius = 0, Sweep = 0, Half1 = 0, Half2 = 0;
  Integer Pieces = 0;
  size_t First = 0, End = 0;
  TCADPoint3D Rise{};
  Double Band1 = 0, Band2 = 0;
};

// The box about a polyline segment, its arc too (x and y as drawn), and its
// ends as drawn (TcdDXFPolyline::SegmentBox).
struct TcdSegmentBox {
  TCADPoint3D P{}, Q{};
  Double X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
};

// A walk over the drawn curve of a polyline drawn from its vertices
// (TcdDXFPolyline::DrawnFromVertices), run by run.
struct TcdCurveWalk {
  // How far a piece of a bulge arc may stray from the arc, in drawing units:
  // each arc gets as few pieces as that allows, at most NumberOfCircleParts.
  // 0 (or less) gives every arc NumberOfCircleParts pieces.
  Double Tolerance = 0;
  // A dashed curve whose whole pattern is shorter than this (drawing units)
  // is walked as a continuous one: the painter gives the shortest pattern
  // the device can show (a pattern of 0.75 units on half circles of 1000
  // drawn at 1000 pixels was millions of pieces that all looked like the
  // line itself). 0 keeps every pattern's dashes.
  Double SolidBelow = 0;
  // With Parts, a dashed walk cuts no dashes: it gives the curve's points,
  // each segment whole (to its end point) and appended to Parts as the part
  // the pattern starts over on, an arc a chain, a straight one a segment
  // (the dashes are cut later, at another size: a recording when played).
  // Each run's parts start over at 0.
  std::vector<TcdDashPart>* Parts = nullptr;
  // With BandArcs, a dashed outline walk cuts no dashes on an arc that lies
  // in one plane, at any tilt (edge on too), of any width: it gives the
  // arc's band whole, as a continuous walk does, and appends the arc to
  // BandArcs (its dashes are cut later, at another size: a recording when
  // played). Each run's arcs count their points from the run's start.
  std::vector<TcdBandArc>* BandArcs = nullptr;
  // With Parts, a walk over the curve of a wide polyline gives the arcs
  // whose band a walk over its outline gives whole (GivesBandArcWhole) as
  // no part: their points go into the run all the same, each arc into
  // LineArcs (its half widths 0, its band's in Band1 and Band2), so that
  // the line is recorded with the arcs as the band is (its pattern along
  // each arc's own length).
  std::vector<TcdBandArc>* LineArcs = nullptr;
  // Where the paint shows the drawing (x and y as the points have them):
  // a straight segment too long to be cut whole has its dashes cut there,
  // and a continuous walk cuts the pieces of an arc that reach into it
  // until they stray at most Tolerance, beyond NumberOfCircleParts.
  const TcdDashWindow* Window = nullptr;
  // With Parts and Window, the arcs are cut finer where the window shows
  // them too, and where a run has such an arc Ways gets each point of the
  // run its way along the figure from the run's first (drawing units), as
  // the pattern is laid along it: an arc's pieces share the lengths of
  // those it has unzoomed (an arc whose band is given whole, its own
  // length), so that its dashes stand where they stood. Otherwise Ways is
  // left empty: the points' distances are their ways.
  std::vector<Double>* Ways = nullptr;
  // With Window, the paint's map of a drawing point (x, y, z, 1) to device
  // pixels (x and y), and whether it is set: a dashed walk leaves out a
  // segment that repeats one it gave less than a pixel away, the box about
  // it on the same pixels (the pattern starts over on each, so it inks that
  // one's pixels again), and ends its run there (a run's parts join end to
  // start).
  bool Pixels = false;
  Double PixelMap[4][2] = {};
  // A run ends with the segment that brings its output to this many points.
  size_t Budget = 16384;
  // The vertex the next run starts at, and the first drawn one (both kept
  // by the runs).
  size_t Next = 0;
  size_t First = 0;
};

// 2-D and 3-D polylines, polygon and polyface meshes, and the base of every
// curve entity.
class TcdDXFPolyline : public TcdDXFPenLine {
public:
  static constexpr Integer ClosedFlag = 1;
  static constexpr Integer PolygonMeshFlag = 16;
  static constexpr Integer ClosedNFlag = 32;
  static constexpr Integer PolyfaceFlag = 64;

  const char* ClassName() const override { return "TcdDXFPolyline"; }
  TCADEntityKind GetEntityKind() const override { return CADKindPolyline; }
  void GetEntityBox(TCADBox3D& Box) const override { Box = FBox; }
  // The curve points (and a wide outline's corners) the box is made of.
  void ForEachHullPoint(const TcdPointCallback& Callback) const override;
  // Takes vertices only (exactly that class): their values move into the
  // polyline's own array and the object given is freed. A pointer to a
  // vertex (VertexAt) holds until the next vertex is added or the polyline
  // is finished.
  bool AppendChildEntity(std::unique_ptr<TcdDXFEntity>& Entity) override;
  // Adds a vertex of these values (what AppendChildEntity does without an
  // object of its own).
  void AddVertex(const TCADPoint3D& Point, Single StartWidth, Single EndWidth, Double Bulge);
  // Room for Count more vertices (a file's own count: bounded, so that a
  // damaged count costs nothing).
  void ReserveVertices(Integer Count);
  Integer CountChildEntities() const override { return static_cast<Integer>(FVertices.size()); }
  TcdDXFEntity* ChildEntityAt(Integer Index) const override;
  void AssignEntity(const TcdDXFEntity& Source) override;
  void FinishLoading(TcdDXFConverter* Converter) override;
  bool ForEachDefiningPoint(bool AllCorners, const TcdPointCallback& Callback) const override;
  Byte FlatteningUse() const override { return CADUsesCircleParts; }

  // The pattern points become the curve when drawn continuous (or a mesh).
  virtual void ApplyLineTypePattern();
  // Rebuilds the curve, face list, dash pieces and outline from the vertices.
  virtual void RebuildCurvePoints();
  // Visits the attached entities (none in this system).
  virtual void IterateAttachedForDrawing(TcdDXFConverter*, const TcdSimpleCallback&, const TcdCompositeCallback&) {}

  Integer Flags() const { return FFlags; }
  void SetFlags(Integer Value) { FFlags = Value; }
  bool Closed() const { return (FFlags & ClosedFlag) != 0; }
  void SetClosed(bool Value) { FFlags = Value ? (FFlags | ClosedFlag) : (FFlags & ~ClosedFlag); }
  bool IsClosed() const { return Closed(); }
  bool ClosedN() const { return (FFlags & ClosedNFlag) != 0; }
  bool HasThickness() const { return FThickness != 0; }
  // M > 1, N > 1 and exactly M x N curve points.
  bool IsPolygonMesh() const;
  bool IsPolyfaceMesh() const;
  Integer MeshM() const { return FMeshM; }
  void SetMeshM(Integer Value) { FMeshM = Value; }
  Integer MeshN() const { return FMeshN; }
  void SetMeshN(Integer Value) { FMeshN = Value; }
  Single DefaultStartWidth() const { return FDefaultStartWidth; }
  void SetDefaultStartWidth(Single Value) { FDefaultStartWidth = Value; }
  Single DefaultEndWidth() const { return FDefaultEndWidth; }
  void SetDefaultEndWidth(Single Value) { FDefaultEndWidth = Value; }
  Single ConstantWidth() const { return FConstantWidth; }
  void SetConstantWidth(Single Value) { FConstantWidth = Value; }

  // EListError outside the lists.
  TCADPoint3D PolyPoints(Integer Index) const;
  TcdDXFVertex* VertexAt(Integer Index) const;
  Integer VertexCount() const { return static_cast<Integer>(FVertices.size()); }
  // A curve made when drawn (a plain circle, arc or ellipse) is made again
  // here on first use after finishing, from its stored values: the same points
  // the finishing made. Reading the points may thus write them: one thread
  // at a time reads or draws an entity.
  const std::vector<TCADPoint3D>& CurvePoints() const {
    if (FCurveMadeWhenDrawn && FCurvePoints.empty()) RemakeCurve(false);
    return FCurvePoints;
  }
  // The dash pieces in pairs, or the curve itself when drawn continuous.
  // The dash pieces of a curve made when drawn, and those cut when drawn,
  // are made on first use.
  const std::vector<TCADPoint3D>& PatternPoints() const {
    if (FPatternIsCurve) return CurvePoints();
    if ((FCurveMadeWhenDrawn || FPiecesWhenDrawn) && FOwnPattern.empty()) RemakeCurve(true);
    return FOwnPattern.View();
  }
  // Whether its dash pieces are its curve points cut as one chain (back to
  // the first point when Closed): a circle, arc, ellipse or spline; a
  // polyline's start over on each segment.
  virtual bool DashedAsOneChain() const { return false; }
  // Whether its dash pieces are those of the straight segments between its
  // curve points, the pattern starting over on each (back to the first
  // point when Closed): a polyline of no arcs that is not dashed as one
  // chain (a leader's lines, say).
  bool DashedBySegments() const;
  // The points a curve dashed as one chain is cut along: its curve points,
  // or fewer where its pieces are straight lines (a spline of degree 1, or
  // of control points on one line: the lines of its spans).
  virtual const std::vector<TCADPoint3D>& DashedChainPoints() const { return CurvePoints(); }
  // Frees the points (and dash pieces) of a curve made when drawn once they
  // are drawn, and the pieces of one whose pieces are cut when drawn; any
  // later use makes them again. Other curves keep theirs.
  void ReleaseDrawnCurve() const {
    if (FPiecesWhenDrawn) FOwnPattern.clear();
    if (!FCurveMadeWhenDrawn) return;
    std::vector<TCADPoint3D>().swap(FCurvePoints);
    if (!FPatternIsCurve) FOwnPattern.clear();
    FOutline.clear();
  }
  bool CurveMadeWhenDrawn() const { return FCurveMadeWhenDrawn; }
  // A plain polyline (no mesh, faces or thickness) once finished: its drawn
  // points, and a wide one's outline, are walked from the vertices
  // (WalkDrawnCurve, WalkOutline) as it is drawn, and its box was found from
  // the vertices and arcs alone.
  bool DrawnFromVertices() const { return FDrawnFromVertices; }
  // One run of a walk over the drawn curve of a polyline DrawnFromVertices:
  // appends to Out the points of the curve (continuous) or its dash pieces in
  // pairs (dashed), segment by segment from Walk.Next, as the finishing
  // makes them but for the arcs' pieces, until Out holds Walk.Budget points
  // or the curve ends. Answers whether more runs follow. A continuous curve
  // goes on from the last point of one run at the first of the next; a
  // closed one returns to its first point only when drawn closed.
  bool WalkDrawnCurve(TcdCurveWalk& Walk, std::vector<TCADPoint3D>& Out) const;
  // Whether that walk gives the points of the curve (continuous) rather
  // than dash pieces: a continuous line type, or a pattern shorter than
  // Walk.SolidBelow.
  bool WalksContinuous(const TcdCurveWalk& Walk) const;
  // One run of a walk over the wide outline of a polyline DrawnFromVertices,
  // as WalkDrawnCurve walks its curve: appends the quadrilaterals of the
  // segments from Walk.Next (as OutlinePoints holds them, but for the arcs'
  // pieces, and cut into the dashes of the pattern unless WalksContinuous,
  // or given whole with Walk.BandArcs) until Out holds Walk.Budget points or
  // the polyline ends. Answers whether more runs follow.
  bool WalkOutline(TcdCurveWalk& Walk, std::vector<TCADPoint3D>& Out) const;
  // Whether the curve points are in memory now.
  bool HoldsCurvePoints() const { return FCurvePoints.capacity() != 0; }
  // Whether dash pieces of its own are in memory now.
  bool HoldsPatternPoints() const { return !FOwnPattern.empty(); }
  bool PatternIsCurve() const { return FPatternIsCurve; }
  // Whether a segment has a width: the polyline is drawn as a band.
  bool IsWide() const { return FWide; }
  // Quadrilaterals of the wide outline, four points each; empty without. The
  // outline of a curve made when drawn is made here on first use (and let go
  // with the curve, ReleaseDrawnCurve).
  const std::vector<TCADPoint3D>& OutlinePoints() const {
    if (FCurveMadeWhenDrawn && FWide && FOutline.empty()) BuildOutline();
    return FOutline.View();
  }
  // Four vertex numbers per face record; HasFaceList false until one is met.
  const std::vector<Integer>& FaceIndices() const { return FFaceIndices.View(); }
  bool HasFaceList() const { return FHasFaceList; }
  TcdDXFConverter* Converter() const { return FConverter; }

protected:
  // Empties everything derived except the curve points.
  void DropDerivedLists();
  // The curve of the vertices (bulge arcs flattened, dashes cut).
  void BuildCurve();
  // The drawn vertex after vertex I (the first one, First, when the
  // polyline wraps); the vertex count when there is none.
  size_t NextDrawnVertex(size_t I, size_t First) const;
  // Whether vertex V is a point of the curve BuildCurve makes: a frame
  // control point is one of a mesh whose vertices all carry that flag.
  bool BuildsFromVertex(const TcdDXFVertex& V) const;
  // The points of the segment from vertex I to vertex J (the vertex count:
  // I ends the curve), its arc in pieces as Tolerance allows (see
  // TcdCurveWalk): the curve's points into Curve and, with Lines, the dash
  // pieces into Pieces (each when given), a straight segment too long to be
  // cut whole cut where Window (when given) shows it, an arc cut finer
  // where it shows it. With Steps, an arc cut finer appends there, for each
  // point it gives Curve, its way from the point before, as a pattern is
  // laid along it (its first point 0; BulgeArc's Ways, AlongArc as there);
  // any other segment appends nothing. Answers the arc points made. Thin
  // as BulgeArc has it.
  Integer AppendSegment(size_t I, size_t J, Double Tolerance, TcdLines* Lines, std::vector<TCADPoint3D>* Curve,
                        std::vector<TCADPoint3D>* Pieces, const TcdDashWindow* Window = nullptr,
                        std::vector<Double>* Steps = nullptr, bool AlongArc = false, bool Thin = false) const;
  // The box about the segment from vertex I to vertex J: its chord's widened
  // by as far as its arc strays from it (up to a half turn its sagitta, past
  // that its circle's diameter), not finite where its centre is at infinity.
  TcdSegmentBox SegmentBox(size_t I, size_t J) const;
  // The box of the curve of a polyline DrawnFromVertices, from its vertices
  // and the extremes of its arcs.
  void VertexCurveBox(TCADBox3D& Box) const;
  // The constant width, and whether the polyline is wide, from the widths of
  // the polyline and its vertices.
  void ResolveWidths();
  // The widths at the start and end of the segment from vertex V, and
  // whether it has any.
  void SegmentWidths(const TcdDXFVertex& V, Double& W1, Double& W2) const;
  bool SegmentIsWide(const TcdDXFVertex& V) const;
  // The wide outline: the quadrilaterals of every segment, each arc in
  // NumberOfCircleParts pieces, dashed as the curve is.
  void BuildOutline() const;
  // The quadrilaterals of the segment from drawn vertex I on (First: the
  // first drawn one) into Out, its arc in pieces as Tolerance allows, with
  // Lines cut into the dash pieces of its arc or of its straight line (the
  // band dashed as its line is, straight or bulged alike). Answers the arc
  // points made. With BandArcs, an arc is given whole where a walk with
  // them has it (TcdCurveWalk::BandArcs). With Window, a straight one's
  // dashes are cut only where its band shows (TcdCurveWalk::Window), and
  // one whose band lies outside gives nothing.
  Integer AppendOutlineSegment(size_t I, size_t First, Double Tolerance, TcdLines* Lines,
                               std::vector<TCADPoint3D>& Out, std::vector<TcdBandArc>* BandArcs = nullptr,
                               const TcdDashWindow* Window = nullptr) const;
  // Whether the segment from drawn vertex I (First: the first drawn one) is
  // an arc whose band a walk with BandArcs gives whole: a wide arc, also
  // one that climbs to another height along it.
  bool GivesBandArcWhole(size_t I, size_t First) const;
  // The arc of the segment from vertex I to vertex J as a walk gives it
  // whole (centre, start and quarter point in drawing units), of the half
  // widths H1 and H2 and in Parts pieces.
  TcdBandArc BandArcOf(size_t I, size_t J, Double H1, Double H2, Integer Parts) const;
  // The pieces the arc of segment I to J is recorded in where a paint is
  // for a window: as many as keep it and a band Reach wide on either side
  // within Tolerance (a played arc is cut as finely as its play needs, at
  // most this), and at least Parts.
  Integer FineArcParts(size_t I, size_t J, Double Reach, Double Tolerance, Integer Parts) const;
  // The first vertex that is a point of the curve (the vertex count when
  // none is).
  size_t FirstDrawnVertex() const;
  // The drawn vertex the wide outline goes to from I (not round a polyline
  // closed in N alone), and the one it comes from to I; the vertex count
  // when there is none.
  size_t OutlineNext(size_t I, size_t First) const;
  size_t OutlinePrevious(size_t I, size_t First) const;
  // The points of the arc from P to Q of bulge B (in the object's plane):
  // P, the ends of its pieces (as Tolerance allows, at most
  // NumberOfCircleParts), Q again; its centre. Answers the pieces. With
  // Window (x and y of the drawing), the pieces that reach into it are cut
  // further until they stray at most Tolerance from the arc, and a band
  // Reach wide on either side of it at most Tolerance from its edges; Ways
  // then gets each piece's length along which a pattern is laid (its share
  // of the chord of the piece it was cut from or, AlongArc, its length
  // along the arc), and stays empty otherwise. With Thin, an arc whose
  // circle lies wholly beside the window (by a quarter of its size) is one
  // piece, its chord: a paint that shows none of it (a polyline of 10^6
  // arcs zoomed into) makes two points of it.
  Integer BulgeArc(const TCADPoint3D& P, const TCADPoint3D& Q, Double B, Double Tolerance,
                   std::vector<TCADPoint3D>& Arc, TCADPoint3D& Centre, const TcdDashWindow* Window = nullptr,
                   Double Reach = 0, std::vector<Double>* Ways = nullptr, bool AlongArc = false,
                   bool Thin = false) const;
  // Widens the box of a polyline DrawnFromVertices by its band.
  void BandBox(TCADBox3D& Box) const;
  // Whether the polyline is a mesh by its counts and flags (known before the
  // curve exists).
  bool IsMeshByDefinition() const;
  // A polyline of the plain classes without mesh, faces or thickness: once
  // finished it makes its curve, dashes and outline when drawn.
  bool IsPlainByDefinition() const;
  Integer CircleParts() const;
  // The curve dashed into the own pattern list (closed: back to the start).
  void DashCurvePoints(bool Closed);
  // The same when drawn: the curve points held now cut into the own pattern
  // list, left as it is when that holds pieces already.
  void CutDrawnPieces() const;
  void ConvertFromOCS(TCADPoint3D& P) const;
  // Fills what is missing of a curve made when drawn, the curve points and,
  // with Pieces, (dashed) its pieces: a plain polyline's from its vertices.
  // What is held stays as it is.
  virtual void RemakeCurve(bool Pieces) const;

  mutable TcdSparseList<TCADPoint3D> FOutline;
  mutable TcdSparseList<TCADPoint3D> FOwnPattern;
  TcdSparseList<Integer> FFaceIndices;
  std::vector<TcdDXFVertex, TcdModelAllocator<TcdDXFVertex>> FVertices;
  mutable std::vector<TCADPoint3D> FCurvePoints;
  TCADBox3D FBox = EmptyBox();
  Integer FFlags = 0;
  Integer FMeshM = 0;
  Integer FMeshN = 0;
  Single FDefaultStartWidth = 0;
  Single FDefaultEndWidth = 0;
  Single FConstantWidth = 0;
  bool FPatternIsCurve = true;
  bool FHasFaceList = false;
  // The curve points are not held between drawings: RemakeCurve makes them.
  bool FCurveMadeWhenDrawn = false;
  // While finishing: the curve is built without its dash pieces.
  bool FDashesWhenDrawn = false;
  // The curve is held, its dash pieces are not: PatternPoints cuts them.
  bool FPiecesWhenDrawn = false;
  bool FDrawnFromVertices = false;
  // A polygon mesh whose vertices are all flagged as frame control points,
  // fewer or more than its counts cover: they are its points (BuildCurve).
  bool FFrameVerticesDrawn = false;
  // A segment has a width; without own widths the vertices taper from the
  // polyline's default start width to its default end width.
  bool FWide = false;
  bool FTapersByDefaults = false;

  static TCADBox3D EmptyBox() {
    TCADBox3D B;
    InitEmptyBox(B);
    return B;
  }
};

class TcdDXFLWPolyline : public TcdDXFPolyline {
public:
  const char* ClassName() const override { return "TcdDXFLWPolyline"; }
};

// A polyline of a DWG file: vertices read with z = 0 take the elevation.
class TcdDWGPolyline : public TcdDXFPolyline {
public:
  const char* ClassName() const override { return "TcdDWGPolyline"; }
  bool AppendChildEntity(std::unique_ptr<TcdDXFEntity>& Entity) override;
};

// A B-spline of its degree (3 unless the reader sets one), rational with one
// weight per control point, or a curve through fit points.
class TcdDXFSpline : public TcdDXFLWPolyline {
public:
  static constexpr Integer MaxDegree = 25;

  const char* ClassName() const override { return "TcdDXFSpline"; }
  TCADEntityKind GetEntityKind() const override { return CADKindSpline; }
  Byte FlatteningUse() const override { return CADUsesSplineParts; }
  void AssignEntity(const TcdDXFEntity& Source) override;
  void FinishLoading(TcdDXFConverter* Converter) override;
  void RebuildCurvePoints() override;
  // A thin dashed spline cuts its pieces when drawn (PatternPoints): a
  // recording or a device that cannot show them draws from the curve.
  void ApplyLineTypePattern() override;
  bool DashedAsOneChain() const override { return true; }
  // A straight one is cut along the lines of its spans (each a line where
  // it goes straight on): as LINEs of those spans are, a line longer than
  // 1,000 patterns continuous.
  const std::vector<TCADPoint3D>& DashedChainPoints() const override;

  std::vector<TCADPoint3D> ControlPoints;
  std::vector<TCADPoint3D> FitPoints;
  std::vector<Single> Knots;
  // One per control point to count (group 41); any other count is ignored.
  std::vector<Double> Weights;
  TCADPoint3D StartTangent;
  TCADPoint3D EndTangent;

  Integer ControlCount() const { return static_cast<Integer>(ControlPoints.size()); }
  Integer FitCount() const { return static_cast<Integer>(FitPoints.size()); }
  void AddKnot(Single Value) { Knots.push_back(Value); }
  // EListError outside the list.
  TCADPoint3D ControlPointAt(Integer Index) const;
  Integer Degree() const { return FDegree; }
  // A degree outside 1..MaxDegree (a damaged file) keeps 3.
  void SetDegree(Integer Value) { FDegree = (Value >= 1 && Value <= MaxDegree) ? Value : 3; }
  Double FitLength() const { return FFitLength; }
  bool IsRational() const;

protected:
  // The curve points of FinishLoading: through the fit points when there are
  // more of them than control points, else from the control points.
  virtual void BuildSplineCurve(Integer Parts);
  // The curve is held from the finishing; only the pieces are made here.
  void RemakeCurve(bool Pieces) const override;

private:
  void EvaluateControlPoints(Integer Parts);
  // FStraightChain of the curve points whose spans start at Spans (the
  // first span's at the curve's start).
  void MakeStraightChain(const std::vector<size_t>& Spans);
  void InterpolateFitPoints(Integer Parts);

  Integer FDegree = 3;
  Double FFitLength = 0;
  // The points of the curve without those where it goes straight on within
  // a span, when every span is straight (degree 1, or control points on
  // one line) and that leaves out any; else empty.
  std::vector<TCADPoint3D> FStraightChain;
};

class TcdDXFCircle : public TcdDXFPolyline {
public:
  const char* ClassName() const override { return "TcdDXFCircle"; }
  TCADEntityKind GetEntityKind() const override { return CADKindCircle; }
  void AssignEntity(const TcdDXFEntity& Source) override;
  void FinishLoading(TcdDXFConverter* Converter) override;
  void RebuildCurvePoints() override;
  void ApplyLineTypePattern() override;
  bool DashedAsOneChain() const override { return true; }
  // Half axes, direction (cos, sin) of the major axis, end and start angles
  // in degrees.
  virtual void GetArcParameters(Double& Major, Double& Minor, Double& Cos, Double& Sin, Double& End,
                                Double& Start) const;

  Double Radius() const { return FRadius; }
  void SetRadius(Double Value) { FRadius = Value; }

  // The curve's points for a paint that shows Window of the drawing (x and
  // y as the points have them), into Points: the finished curve's pieces,
  // and those that reach into the window cut further until their chords
  // stray at most Tolerance (drawing units) from the curve, so that a curve
  // zoomed into stays on its line while what lies beside the window costs
  // no more than it did. With Ways, each point's way along the curve from
  // the first (drawing units): the curve's own length, which the chords'
  // falls short of by an amount that depends on how finely they are cut.
  // False, nothing made, for a curve not finished or a tolerance or window
  // that is not sound.
  // Each of its drawn points' way along the curve from the first (drawing
  // units, the curve's own length over each of its parts, as ViewedPoints
  // gives it): a recording lays its pattern there, as a paint for a window
  // does. False, nothing made, for a curve not finished.
  bool DrawnPointWays(std::vector<Double>& Ways) const;
  bool ViewedPoints(Double Tolerance, const TcdDashWindow& Window, std::vector<TCADPoint3D>& Points,
                    std::vector<Double>* Ways) const;

protected:
  // The curve points of the parameters, in object coordinates.
  void GeneratePoints(TcdDXFConverter* Converter);
  // The points of the parameters in Parts pieces, in world coordinates.
  void MakeWorldPoints(Integer Parts, std::vector<TCADPoint3D>& Out) const;
  void RemakeCurve(bool Pieces) const override;
  // After finishing: a curve without thickness or outline lets its points go
  // (a circle or arc is drawn natively, or from points made at paint).
  void HoldCurveOnlyWhenDrawn();

  Double FRadius = 0;
  Integer FDrawnParts = 0;  // the pieces of the finished curve
};

class TcdDXFArc : public TcdDXFCircle {
public:
  const char* ClassName() const override { return "TcdDXFArc"; }
  TCADEntityKind GetEntityKind() const override { return CADKindArc; }
  void AssignEntity(const TcdDXFEntity& Source) override;
  void FinishLoading(TcdDXFConverter* Converter) override;
  void GetArcParameters(Double& Major, Double& Minor, Double& Cos, Double& Sin, Double& End,
                        Double& Start) const override;

  Double StartAngle() const { return FStartAngle; }
  void SetStartAngle(Double Value) { FStartAngle = Value; }
  Double EndAngle() const { return FEndAngle; }
  void SetEndAngle(Double Value) { FEndAngle = Value; }
  // World points of the start and end angles on the circle.
  TCADPoint3D StartPoint() const;
  TCADPoint3D EndPoint() const;

protected:
  Double FEndAngle = 360;
  Double FStartAngle = 0;
};

// The angles hold the start and end parameters in degrees; Radius is the
// length of the major axis once finished.
class TcdDXFEllipse : public TcdDXFArc {
public:
  const char* ClassName() const override { return "TcdDXFEllipse"; }
  TCADEntityKind GetEntityKind() const override { return CADKindEllipse; }
  void AssignEntity(const TcdDXFEntity& Source) override;
  void FinishLoading(TcdDXFConverter* Converter) override;
  void GetArcParameters(Double& Major, Double& Minor, Double& Cos, Double& Sin, Double& End,
                        Double& Start) const override;

  const TCADPoint3D& MajorAxisEnd() const { return FMajorAxisEnd; }
  void SetMajorAxisEnd(const TCADPoint3D& Value) { FMajorAxisEnd = Value; }
  Double Ratio() const { return FRatio; }
  void SetRatio(Double Value) { FRatio = Value; }
  Double Rotation() const { return FRotation; }

private:
  Double FRotation = 0;
  TCADPoint3D FMajorAxisEnd;
  Double FRatio = 0;
  Byte FConversionPending = 1;
};

// The device parameters of a native arc or ellipse.
struct TCADArcScreenParams {
  TCADBox3D Box;          // device box of the full circle
  TCADPoint3D Centre;
  TCADPoint3D EndPoint;   // image of the last curve point
  TCADPoint3D StartPoint; // image of the first curve point
  Double StartAngle = 0;  // radians, 0..2 pi, about the centre
  Double EndAngle = 0;
  Double HalfAxisX = 0;
  Double HalfAxisY = 0;
  Byte Valid = 0;
};

// Valid only for a circle or arc with the extrusion (0, 0, 1) under a
// drawing matrix whose x and y axes stay on the device axes (any scale,
// rotations by multiples of 90 degrees): there the images of four points
// give the true box. Ellipses are always drawn from their points.
void ComputeScreenArc(const TcdDXFCircle& Entity, const TCADDrawParams& DrawParams, TCADArcScreenParams& Params);

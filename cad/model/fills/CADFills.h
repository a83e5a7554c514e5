#pragma once
// Filled areas: point polygons with one colour, gradient fills, curve
// polygons whose boundaries are paths of 2-D edges in a plane, banded
// gradients, and hatches whose boundaries are covered by families of
// parallel pattern lines, clipped at the boundaries and cut into dashes.
//
// The readers set the values and append boundary edges; FinishLoading chains
// the edges into closed point polygons and, for hatches, computes the pattern
// pieces once. Finishing again gives the same result: the stored paths are
// never changed by it.
#include "cad/model/boundary/Curves2D.h"
#include "cad/model/database/DXFEntities.h"
#include "cad/model/lines/CDLines.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

using TCADPolygon2D = std::vector<TCADPoint2D>;

// Boundary chaining tolerance in drawing units (2-D distance).
inline constexpr Double CADChainTolerance = 0.0005;

// Chains the edges of one path into closed point polygons, appended to
// Polygons. Each edge must have built its points; edges without points are
// left out. Ends nearer than CADChainTolerance are joined (the nearest end,
// the earlier edge on a tie); edges that cannot be joined form further
// polygons, in their order.
void ChainBoundaryEdges(const std::vector<const Tcd2DCurve*>& Edges, std::vector<TCADPolygon2D>& Polygons);

class TcdCADPolyPolygon : public TcdDXFObjectEntity {
public:
  TcdCADPolyPolygon();
  ~TcdCADPolyPolygon() override;
  const char* ClassName() const override { return "TcdCADPolyPolygon"; }
  TCADEntityKind GetEntityKind() const override { return CADKindPolyPolygon; }
  void GetEntityBox(TCADBox3D& Box) const override;
  Integer GetColorCode() const override { return ColorCode; }
  void SetColorCode(Integer Value) override { ColorCode = Value; }
  void AssignEntity(const TcdDXFEntity& Source) override;
  void FinishLoading(TcdDXFConverter* Converter) override;

  virtual void BuildPlaneMatrix() {}
  virtual void FreeBoundaryCurves() {}
  // A polygon of two points apart in x and in y gains a copy of its first.
  virtual void CloseTwoPointBoundaries();
  virtual void TransformBoxToView(TCADBox3D& Box) const { Box = FBox; }
  virtual std::string GetFillName() const { return "SOLID"; }
  virtual void BuildPolygonsFromBoundaries() {}
  virtual void GenerateHatchLines() {}
  virtual void SetPatternName(const std::string&) {}

  const TCADBox3D& Box() const { return FBox; }

  std::vector<TCADPolygon2D> Polygons;
  Integer ColorCode = CADColorByLayer;

protected:
  TCADBox3D FBox;
};

// Gradient type codes; 10 is a name not in the list.
inline constexpr Byte CADGradientUnknown = 10;

class TcdCADGradientPolygon : public TcdCADPolyPolygon {
public:
  const char* ClassName() const override { return "TcdCADGradientPolygon"; }
  TCADEntityKind GetEntityKind() const override { return CADKindGradientPolygon; }
  void AssignEntity(const TcdDXFEntity& Source) override;
  std::string GetFillName() const override { return GradientType != 0 ? "GRADIENT" : "SOLID"; }

  // "CURVED" .. "INVSPHERICAL" for types 1..9, "UNKNOWN" for 10, else empty.
  std::string GradientName() const;
  // Empty: type 0; otherwise matched upper-cased against the nine names.
  void SetGradientName(const std::string& Value);

  // -1 while no gradient colour was read, -2 after the first one.
  Integer GradientColor2 = -1;
  Double GradientAngle = 0;
  Byte GradientCentered = 1;
  Byte GradientType = 0;
};

using TcdBoundaryPaths = std::vector<std::unique_ptr<Tcd2DBoundaryList>>;

// Boundary paths of edges in the plane given by Elevation and Extrusion.
class TcdCADCurvePolygon : public TcdCADGradientPolygon {
public:
  TcdCADCurvePolygon();
  ~TcdCADCurvePolygon() override;
  const char* ClassName() const override { return "TcdCADCurvePolygon"; }
  TCADEntityKind GetEntityKind() const override { return CADKindCurvePolygon; }
  void GetExtrusionDir(TCADPoint3D& Point) const override { Point = Extrusion; }
  void SetExtrusionDir(const TCADPoint3D& Point) override { Extrusion = Point; }
  bool IterateForDrawing(TcdDXFConverter* Converter, const TcdSimpleCallback& OnSimple,
                         const TcdCompositeCallback& OnComposite) override;
  bool ForEachDefiningPoint(bool AllCorners, const TcdPointCallback& Callback) const override;
  void AssignEntity(const TcdDXFEntity& Source) override;
  void BuildPlaneMatrix() override;
  void FreeBoundaryCurves() override { Boundaries.clear(); }
  void TransformBoxToView(TCADBox3D& Box) const override;
  // Empty paths (an unreadable boundary) are skipped, the later ones kept;
  // paths with flag 8 give no polygon.
  void BuildPolygonsFromBoundaries() override;

  // A new path at the end (nullptr entries are allowed and skipped).
  Tcd2DBoundaryList* AddBoundary(Byte Flags = 0);
  bool InPlane() const;

  TcdBoundaryPaths Boundaries;
  TCADPoint3D Elevation{0, 0, 0};
  TCADPoint3D Extrusion{0, 0, 1};
  TCADMatrix4x3 PlaneMatrix;
};

// A banded gradient fill.
class TcdDXFGradient : public TcdCADCurvePolygon {
public:
  const char* ClassName() const override { return "TcdDXFGradient"; }
  TCADEntityKind GetEntityKind() const override { return CADKindGradient; }
  void AssignEntity(const TcdDXFEntity& Source) override;
  std::string GetFillName() const override { return "GRADIENT"; }

  TCADPoint3D Center;
  std::vector<Integer> Colors;
  std::vector<Single> Positions;  // band borders, percent of the extent
  Double TwoColor = -1.0;         // > 0: from the first to the last colour only
  Byte Vertical = 0;              // bands run along y
};

// One pattern definition line of a hatch.
struct TCADPatternLine {
  Double Angle = 0;  // degrees
  TCADPoint3D BasePoint;
  TCADPoint3D Offset;
  Integer DashCount = 0;
  std::unique_ptr<TcdLines> Dashes;  // nullptr: continuous
  Byte Dashed = 0;
};

// A record whose offset runs along its lines (or is nought): every line of
// its family is the same line, drawn once through the base point.
bool IsOneLineFamily(const TCADPatternLine& R);

// A family of a pattern record has at most this many lines; a denser one
// gives none and marks the hatch too dense (the picture fills it solid).
inline constexpr Integer CADMaxHatchLinesPerRecord = 100000;
// A hatch keeps at most this many points of its lines' inside pieces, uncut
// (1.5 MB); one that would have more (by an estimate from its crossings)
// makes them each time it is drawn, where its lines do not lie closer than
// a pixel (closer, it is filled solid).
inline constexpr size_t CADMaxKeptHatchPoints = 1 << 16;
// The pieces one drawing of a hatch may have; past it the picture fills
// the hatch solid.
inline constexpr size_t CADMaxHatchPoints = 8000000;
// The note of the hatches too dense to keep or to make that the picture
// filled solid (counted once each, when first so drawn).
inline constexpr const char* CADNoteDenseHatch =
    "pattern hatches too dense to keep (filled solid where their lines lie under a pixel apart)";

// Pattern pieces handed out a batch at a time: pairs of points (z 0).
// Answering false stops the walk.
using TcdHatchPieceSink = std::function<bool(const std::vector<TCADPoint3D>& Pairs)>;

// Inside pieces of one pattern record's lines, uncut: a hatch keeps its
// lines so and they are cut where they are drawn, at the size drawn (a map's
// recording keeps them whole with their pattern). Each piece runs the way
// the record's pattern runs along its lines.
struct TcdHatchRun {
  size_t Record = 0;  // in PatternLines
  // The record's pattern as it runs along the pieces (from 180 degrees on
  // its elements run the other way); Dashed: it cuts them.
  bool Dashed = false;
  TcdLines Along;
  std::vector<TCADPoint3D> Pairs;  // points taken in pairs, z 0
  // For each pair: the pattern's phase at its first point, in the
  // pattern's units before its scale (its line's dash origin sets it).
  std::vector<Double> Phases;
};
using TcdHatchRunSink = std::function<bool(const TcdHatchRun& Run)>;

// The pieces of Run as its pattern cuts them in drawing units, handed to
// Sink a batch at a time (a continuous run's pieces as they are). False
// when Sink stopped. With Window (where a paint shows the drawing), each
// piece is cut only where it shows (TcdLines::DashSegmentAtPhase).
bool CutHatchRun(const TcdHatchRun& Run, const TcdHatchPieceSink& Sink, const TcdDashWindow* Window = nullptr);

class TcdCADHatch : public TcdCADCurvePolygon {
public:
  TcdCADHatch();
  ~TcdCADHatch() override;
  const char* ClassName() const override { return "TcdCADHatch"; }
  TCADEntityKind GetEntityKind() const override { return CADKindHatch; }
  Double GetLineWeight() const override { return FLineWeight; }
  Double GetOwnLineWeight() const override { return FLineWeight; }
  void SetLineWeight(Double Value) override { FLineWeight = Value; }
  void AssignEntity(const TcdDXFEntity& Source) override;
  std::string GetFillName() const override;
  void SetPatternName(const std::string& Value) override { PatternName = Value; }
  // Keeps the records' lines in HatchRuns, uncut, up to
  // CADMaxKeptHatchPoints points.
  void GenerateHatchLines() override;

  // The records' lines, uncut, a run at a time: those kept, or made again
  // for a hatch that keeps none. False when Sink stopped the walk.
  bool WalkLines(const TcdHatchRunSink& Sink) const;
  // The pattern pieces, cut, a batch at a time. With ToDevice (the boundary
  // plane to device pixels), a dashed record whose pattern is shorter than
  // a pixel along its lines gives each inside piece whole, as it looks at
  // that size. False when Sink stopped the walk.
  bool WalkPieces(const TCADMatrix4x3* ToDevice, const TcdHatchPieceSink& Sink) const;

  // A new record at the end; Dashes is created when DashCount > 0.
  TCADPatternLine& AddPatternLine(Integer DashCount = 0);
  // A record's family was denser than CADMaxHatchLinesPerRecord, or its
  // pieces passed CADMaxHatchPoints.
  bool TooDense() const { return FTooDense; }
  // The lines were more than a hatch keeps: HatchRuns is empty and the
  // picture makes them when it draws the hatch (WalkLines).
  bool PiecesMadeWhenDrawn() const { return FMadeWhenDrawn; }
  // Lines of all families computed by the last generation (clipped or not).
  Int64 FamilyLineCount() const { return FFamilyLines; }
  // The picture filled the hatch solid: one too dense to keep or to make
  // counts once in the converter's CADNoteDenseHatch.
  void NoteFilledSolid(TcdDXFConverter* Converter);

  std::string PatternName;
  std::vector<TCADPatternLine> PatternLines;
  std::vector<TcdHatchRun> HatchRuns;  // the lines kept, a run for each record
  Double PatternAngle = 0;
  Double PatternScale = 1;

private:
  enum class TWalkEnd { Done, Stopped };
  TWalkEnd Walk(const TcdHatchRunSink& Sink, bool& Dense, Int64& Lines) const;
  // The points the lines of all records would have inside, from their
  // crossings of the boundaries without making them; Dense and Lines as
  // Walk sets them.
  Double EstimatePoints(bool& Dense, Int64& Lines) const;

  Double FLineWeight = CADLineWeightByLayer;
  bool FTooDense = false;
  bool FMadeWhenDrawn = false;
  bool FNoted = false;
  Int64 FFamilyLines = 0;
};

#pragma once
// The visit of a drawing picture: the mapping of the drawing onto a
// rectangle, the saving and restoring of the canvas, the walk over the
// current layout with the per-entity tests and the dispatch by kind to the
// painters, the targets (canvas and selection matrix), the pen, the two
// point emitters, the metafile export and the snap points. TcdPictureVisit
// drives the paint's state (TcdFrameState, PictureFrameState.h) with the
// settings (PictureSettings.h) and the painters, reads what the picture
// holds of the drawing (TcdVisitedDrawing), and reaches the picture itself
// only through the hooks TcdPictureVisitHost names (the painting frame of
// PictureFrame.h and the picture's overridable steps). TcdDXFImage is the
// host; its visit operations are this class's.
#include "cad/model/core/CADRecords.h"
#include "cad/picture/PictureFrame.h"
#include "cad/picture/PictureFrameState.h"
#include "cad/picture/PictureSettings.h"
#include "cad/picture/RecordedDashes.h"
#include "platform/graphics/GdiTypes.h"

#include <functional>
#include <memory>
#include <vector>

class TBrush;
class TCanvas;
class TFont;
class TMetafile;
class TPen;
class TcdDXFConverter;
class TcdDXFEntity;
class TcdDXFInsert;
class TcdDXFLayout;
class TcdEntityPainter;
class TcdFillPainter;
class TcdRasterPainter;
class TcdTextPainter;

// The palette of 216 colours (a 6 x 6 x 6 cube) the picture realises.
extern HPALETTE ColorCubePalette;

// Polyline through the list's integers taken as x, y pairs.
void DrawBufferPolyline(HDC Dc, const std::vector<Integer>& List);
// The colour of the pen selected into the device context (single pixels are
// set in it).
COLORREF PenColorOf(HDC Dc);
// The list's integers as two-point pieces (x1, y1, x2, y2 each); the counts
// are appended to the list.
void DrawBufferSegments(HDC Dc, std::vector<Integer>& List);
// Degrees of P about Centre, 0..360, device axes.
Double PointAngleDegrees(const TPoint& Centre, const TPoint& P);
void RotatePointAround(const TPoint& P, const TPoint& Centre, TPoint& Out, Double Degrees);

// The picture as its visit sees it: the painting frame, and the steps a
// picture class may take its own way.
class TcdPictureVisitHost : public TcdPictureFrame {
public:
  // The painter of an entity by its kind (1: visit the entities it holds
  // next), and the end of such a composite.
  virtual Integer PaintSimpleEntity(TcdDXFEntity* Entity) = 0;
  virtual Integer PaintCompositeEntity(TcdDXFEntity* Entity) = 0;
  // An external reference: 1 when its drawing is to be visited (its nested
  // picture set up), and its end.
  virtual Integer PaintXref(TcdDXFEntity* Entity) = 0;
  virtual void EndXref(TcdDXFEntity* Entity) = 0;
  // The whole paint (the metafile export paints through it).
  virtual void PaintInRect(TCanvas* Canvas, const TRect& Rect) = 0;
  // The view matrix of the layout shown, and the drawing matrix built on it.
  virtual void GetViewMatrix(TCADMatrix4x3& Matrix) const = 0;
  virtual void BuildViewMatrix() = 0;
  virtual Integer ResolveEntityColor(TcdDXFEntity* Entity, TcdDXFInsert* Insert) const = 0;
  virtual Double GetLineWeightFactor() const = 0;
  // 0 the canvas, 1 the canvas and the selection matrix, 2 the matrix
  // alone (a nested picture's while its reference is visited).
  virtual Byte GetDrawMode() const = 0;
  virtual void SetDrawModeValue(Byte Value) = 0;
  // Whether the picture leaves its background unpainted.
  virtual bool TransparentPicture() const = 0;
  // The drawing's extents (the axes icon's size).
  virtual Double ExtentsWidth() const = 0;
  virtual Double ExtentsHeight() const = 0;
  // Between two entities of a metafile export: Done of about Total drawn.
  // Reports the progress, and stops the export (EAbort) when Escape was
  // pressed, as a load looks at it.
  virtual void ExportStep(Int64 Done, Int64 Total) = 0;
  // After the last entity of a metafile export: Escape pressed while it was
  // drawn stops the export too (EAbort); nothing is reported.
  virtual void ExportEnd() = 0;

protected:
  ~TcdPictureVisitHost() override = default;
};

// What the picture holds of the drawing that the visit reads: the database
// and the layout shown, the drawing's box and centre, the extents with the
// custom ones (nullptr: none), and the user's clip box (empty: none).
struct TcdVisitedDrawing {
  TcdDXFConverter* const& Converter;
  TcdDXFLayout* const& Layout;
  const TCADBox3D& DrawingBox;
  const TCADPoint3D& Center;
  const TCADBox3D& ExtentsBox;
  const std::unique_ptr<TCADBox3D>& CustomExtents;
  const TCADBox3D& UserBox;
};

// The painters the visit dispatches to (the polyline and solid painters are
// reached through the frame).
struct TcdVisitPainters {
  TcdEntityPainter& Entities;
  TcdTextPainter& Texts;
  TcdFillPainter& Fills;
  TcdRasterPainter& Raster;
};

class TcdPictureVisit {
public:
  TcdPictureVisit(TcdPictureVisitHost& Host, TcdFrameState& State, TcdPictureSettings& Settings,
                  const TcdVisitedDrawing& Drawing, const TcdVisitPainters& Painters);
  ~TcdPictureVisit();
  TcdPictureVisit(const TcdPictureVisit&) = delete;
  TcdPictureVisit& operator=(const TcdPictureVisit&) = delete;

  // --- View scale
  // Maps the drawing box onto Width x Height pixels, x and y apart: its far
  // edges onto the last column and row.
  void PrepareViewScale(Integer AWidth, Integer AHeight);
  void BoxToScreenRect(const TCADBox3D& Box, TRect& Rect);
  void PointToUCS(TCADPoint3D& Point);

  // --- The paint and the per-entity visit
  void PaintInRect(TCanvas* Canvas, const TRect& Rect);
  bool IsEntityDrawable(TcdDXFEntity* Entity);
  bool IsEntityRectVisible(const TRect& Rect);
  Integer DrawEntityCallback(TcdDXFEntity* Entity);
  bool IsUnderAPixel(TcdDXFEntity* Entity) const;

  // --- Targets, colours and pens, the point emitters (the frame's)
  bool PaintsSelection() const;
  bool PaintsCanvas() const;
  void RegisterForHitTest(TcdDXFEntity* Entity);
  void ForEachPaintTarget(TcdDXFEntity* Entity, const std::function<void(HDC Dc, bool Matrix)>& Action);
  void ApplyColorModeToBrush();
  void ApplyColorModeToFontAndPen();
  void SetupEntityPen(TcdDXFEntity* Entity);
  void DrawPointChain(TcdDXFEntity* Entity, const std::vector<TCADPoint3D>& Points);
  void DrawPointChain(TcdDXFEntity* Entity, const std::vector<TCADPoint3D>& Points, bool Close);
  void DrawSegmentPairs(TcdDXFEntity* Entity, const std::vector<TCADPoint3D>& Points);
  void DrawDot(TcdDXFEntity* Entity, const TCADPoint3D& Point);
  TcdDashWay DashWay(const TcdLines& Lines) const;
  // A record after Comment (none when it is empty) on a paint target:
  // the comment recorded there before it, false (the caller draws the
  // record); or, in a paint that plays its dashes, the record drawn as the
  // player draws it, true where it drew it (Ways as DrawCommentedRecord
  // takes them).
  bool Commented(HDC Dc, const std::vector<Byte>& Comment, const TPoint* Points, Integer Count,
                 const Double* Ways = nullptr) const;
  void DrawRecordedDashes(TcdDXFEntity* Entity, const TcdLines& Lines, const std::vector<TCADPoint3D>& Points,
                          const std::vector<TcdDashPart>& Parts, const std::vector<Double>* Ways = nullptr);
  void DrawRecordedHatchRun(TcdDXFEntity* Entity, const TcdHatchRun& Run);
  void EndRecordedHatchRuns(bool Record);
  void DrawRecordedArcLine(TcdDXFEntity* Entity, const TcdLines& Lines, const std::vector<TCADPoint3D>& Points,
                           const std::vector<TcdBandArc>& Arcs);
  std::vector<Byte> BandArcsComment(const TcdLines& Lines, const std::vector<TcdBandArc>& Arcs) const;
  void DrawRecordedPieces(TcdDXFEntity* Entity, const TcdLines& Lines, const std::vector<TCADPoint3D>& Pairs);
  void DrawAxesIcon();

  // --- Metafile export: a new metafile (the caller owns it) of Width x
  // Height hundredths of a millimetre.
  TMetafile* ExportToMetafile(Integer AWidth, Integer AHeight);

  // --- Snap points
  void CollectSnapPoints(TcdDXFEntity* Entity);
  void AddSnapPoint(const TCADPoint3D& Point);

  // --- Dispatch by kind, and the composites
  Integer PaintSimpleEntity(TcdDXFEntity* Entity);
  Integer PaintCompositeEntity(TcdDXFEntity* Entity);
  Integer PaintInsert(TcdDXFEntity* Entity);
  Integer PaintDimension(TcdDXFEntity* Entity);

private:
  void SetEntityPenColor(TcdDXFEntity* Entity);
  // Recording units to a unit of the pattern of Lines where its dashes can
  // be recorded with their line (a metafile being recorded, a pattern a
  // comment holds; else 0), and the metric its figures are measured through
  // there: none under a drawing matrix that keeps lengths in proportion (a
  // plan view, no direction stretched a hundredth more than another), else
  // the one that measures the recording as the view's plane is.
  Double RecordedDashScale(const TcdLines& Lines, TRecordedMetric& Metric) const;
  // The figure of Points dashed by Lines, its pattern starting over on each
  // of Parts, cut here (a recording whose table of patterns is full).
  void DrawPartsCut(TcdDXFEntity* Entity, const TcdLines& Lines, const std::vector<TCADPoint3D>& Points,
                    const std::vector<TcdDashPart>& Parts);
  // The drawing vector a recording unit deep across the view's plane, at
  // Mean recording units to a drawing unit (none when the view puts the
  // drawing on a line).
  TCADPoint3D DepthAxis(Double Mean) const;
  // The device points of a figure recorded with its pattern (the point
  // buffer), its parts in them (FRecordedParts) and, where it climbs along
  // Depth (DepthAxis; none: not measured), their depths (FRecordedDepths):
  // as a chain's, but for the points where parts start, the last, and
  // those that climb half a unit. Each kept point's way along Points from
  // the first (FRecordedWays, drawing units: Ways' where given, one for
  // each point, else the points' own). False when they fall on one pixel,
  // which is then set.
  bool ProjectRecordedFigure(TcdDXFEntity* Entity, const std::vector<TCADPoint3D>& Points,
                             const std::vector<TcdDashPart>& Parts, const TCADPoint3D& Depth,
                             const std::vector<Double>* Ways = nullptr);

  TcdPictureVisitHost& FHost;
  TcdFrameState& FState;
  TcdPictureSettings& FSettings;
  TcdVisitedDrawing FDrawing;
  TcdVisitPainters FPainters;
  // The canvas's brush, font and pen, saved while a paint runs.
  std::unique_ptr<TBrush> FSavedBrush;
  std::unique_ptr<TFont> FSavedFont;
  std::unique_ptr<TPen> FSavedPen;
  // The parts of a figure recorded with its pattern, in its device points.
  std::vector<TcdDashPart> FRecordedParts;
  // Their depths (recording units from the first point's), or none.
  std::vector<Single> FRecordedDepths;
  // Their ways along the figure as drawn.
  std::vector<Double> FRecordedWays;
  // A hatch's runs on one pattern waiting to be recorded as one record:
  // their entity, the pattern's number, the pieces' device points in pairs
  // and their phases as shares of the pattern.
  struct TPendingHatchRuns {
    TcdDXFEntity* Entity = nullptr;
    Cardinal Pattern = 0;
    std::vector<TPoint> Device;
    std::vector<Single> Shares;
  } FHatchRuns;
};

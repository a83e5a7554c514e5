#pragma once
// The painting frame as the painters of a drawing picture see it: the
// target canvas, the drawing parameters (the matrix from drawing to device
// pixels, the insert being drawn), the projection onto the device, the pen
// of an entity, and the targets a paint reaches (the canvas, the selection
// matrix of the hit tests, or both). TcdDXFImage is the frame; a painter
// (EntityPainter.h, TextPainter.h, FillPainter.h, PolylinePainter.h,
// RasterPainter.h) holds its own working state and reaches the
// picture through this interface only.
#include "cad/model/core/CADRecords.h"
#include "cad/model/lines/CDLines.h"
#include "cad/picture/PictureSettings.h"
#include "platform/graphics/GdiTypes.h"

#include <functional>
#include <vector>

struct TcdHatchRun;

class TCanvas;
class TcdDXFConverter;
class TcdDXFEntity;
class TcdLines;
struct TcdDashPart;
struct TcdBandArc;

// The drawing length one device pixel spans where the drawing matrix
// stretches most (a length shorter than it is shorter than a pixel in every
// direction); 0 when the matrix is not finite, a huge length when it puts
// the whole drawing on one point.
Double DevicePixelLength(const TCADDrawParams& Params);
// The shortest whole line-type pattern, in drawing units, whose dashes this
// paint can show: two device pixels (of DevicePixelLength). A pattern that
// repeats within less is drawn continuous: under a pixel its dashes fill
// the line's pixels as the line does, and from one to two pixels the grid
// cannot hold its dashes and gaps, only holes scattered by the rounding.
Double ShortestShownPattern(const TCADDrawParams& Params);

// How a paint draws a dashed figure.
enum class TcdDashWay {
  // Its pieces, cut at the size drawn.
  Pieces,
  // As the line itself: the pattern is continuous or repeats within
  // ShortestShownPattern.
  Line,
  // As the line recorded with its pattern (DrawRecordedDashes): a metafile
  // being recorded, whose dashes this program cuts where it plays the
  // metafile, at the size it plays it (a map's background shown at a tenth
  // of the size it was recorded at, or zoomed in).
  Recorded,
};

class TcdPictureFrame {
public:
  virtual ~TcdPictureFrame() = default;

  // The picture's settings.
  virtual const TcdPictureSettings& PaintSettings() const = 0;
  // The drawing database being painted.
  virtual TcdDXFConverter* PaintConverter() const = 0;
  // The canvas being painted (nullptr outside a paint).
  virtual TCanvas* PaintCanvas() const = 0;
  // The drawing parameters of this paint; a painter that changes them puts
  // them back.
  virtual TCADDrawParams& PaintParams() = 0;
  // Whether the selection matrix, the canvas is painted.
  virtual bool PaintsSelection() const = 0;
  virtual bool PaintsCanvas() const = 0;
  // Whether the canvas records a metafile (ExportToMetafile).
  virtual bool DrawsToMetafile() const = 0;
  // Whether a record after a dashes comment is drawn as this program's
  // player draws it (PlaysRecordedDashes), not recorded after the comment.
  virtual bool PlaysRecordedComments() const = 0;
  // The device pixels a drawing unit spans across and down in this paint
  // (the frame's own scale, before any insert's).
  virtual TCADPoint2D PaintScale() const = 0;
  // The drawing's x and y the target shows, as TcdFrameState::DashWindow.
  virtual bool DashWindowOfPaint(TcdDashWindow& Window) const = 0;
  // Called now and then inside an entity that takes long to draw (a fill of
  // very many boundaries or crossings): a metafile export reports and stops
  // on Escape (EAbort) there as it does between entities; nothing else.
  virtual void EntityStep() = 0;
  // The canvas pen for the entity (colour, width, style).
  virtual void SetupEntityPen(TcdDXFEntity* Entity) = 0;
  // The colour mode applied to the canvas brush.
  virtual void ApplyColorModeToBrush() = 0;
  // Through the drawing matrix, rounded (ToDevicePoint) or not (ToDevice3D).
  virtual void ToDevicePoint(const TCADPoint3D& Point, TPoint& Device) const = 0;
  TPoint ToDevicePoint(const TCADPoint3D& Point) const {
    TPoint P;
    ToDevicePoint(Point, P);
    return P;
  }
  virtual void ToDevice3D(const TCADPoint3D& Point, TCADPoint3D& Device) const = 0;
  // Where a text's glyphs can show in this paint; false when no bound is
  // known.
  virtual bool TextPaintArea(TRect& Area) const = 0;
  // Registers the entity in the selection matrix (its index selected).
  virtual void RegisterForHitTest(TcdDXFEntity* Entity) = 0;
  // Calls Action with the device context of each painted target: the
  // selection matrix first (registered for Entity), then the canvas.
  virtual void ForEachPaintTarget(TcdDXFEntity* Entity, const std::function<void(HDC Dc, bool Matrix)>& Action) = 0;
  // Two-point pieces (the points taken in pairs) in the entity's pen.
  virtual void DrawSegmentPairs(TcdDXFEntity* Entity, const std::vector<TCADPoint3D>& Points) = 0;
  // How a figure dashed by Lines (its scale set) is drawn in this paint.
  virtual TcdDashWay DashWay(const TcdLines& Lines) const = 0;
  // A figure dashed by Lines where DashWay answers Recorded: Points in
  // drawing units, the pattern starting over on each of Parts (the first
  // starting at the first point, each ending where the next starts),
  // recorded as the line of its points in the entity's pen with the
  // pattern and the parts. Ways, when given (one for each point), hold each
  // point's way along the figure from the first, in drawing units: a curve's
  // own length, where its points are chords of it; else the way is the
  // points' own.
  virtual void DrawRecordedDashes(TcdDXFEntity* Entity, const TcdLines& Lines, const std::vector<TCADPoint3D>& Points,
                                  const std::vector<TcdDashPart>& Parts, const std::vector<Double>* Ways = nullptr) = 0;
  // A hatch's run of line pieces (Run, kept uncut with their phases) where
  // DashWay answers Recorded for its pattern: recorded as the pieces in the
  // entity's pen with the pattern and each piece's phase, cut where the
  // recording is played (cut here when no comment can name the pattern).
  virtual void DrawRecordedHatchRun(TcdDXFEntity* Entity, const TcdHatchRun& Run) = 0;
  // The runs of one hatch given to DrawRecordedHatchRun since the last call
  // are recorded (Record; else let go, as by a paint stopped midway): those
  // on one pattern as one comment and one poly-polyline (a hatch of 100
  // families on one pattern is one record, not 100).
  virtual void EndRecordedHatchRuns(bool Record) = 0;
  // The line of the arcs of a wide band (Arcs, given whole by a walk of its
  // outline; Points their points, each arc's from its First to its End)
  // where DashWay answers Recorded: recorded as DrawRecordedDashes records
  // a chain of them, with the band comment of the arcs at no width in place
  // of the pattern's, so that the dashes are cut along each arc's own
  // length (in a plane seen leaning away too) where it is played.
  virtual void DrawRecordedArcLine(TcdDXFEntity* Entity, const TcdLines& Lines,
                                   const std::vector<TCADPoint3D>& Points, const std::vector<TcdBandArc>& Arcs) = 0;
  // The comment that records the arcs of a wide band (Arcs, given whole by
  // a walk of its outline) with the pattern of Lines where DashWay answers
  // Recorded: it goes right before the poly-polygon of their continuous
  // band, whose dashes this program cuts where it plays the metafile
  // (RecordedDashes.h). Empty when they cannot be recorded so.
  virtual std::vector<Byte> BandArcsComment(const TcdLines& Lines, const std::vector<TcdBandArc>& Arcs) const = 0;
  // Straight pieces (Pairs: drawing points taken in pairs) each dashed by
  // Lines on its own, the pattern centred on it as on a segment (a mesh's
  // edges), where DashWay answers Recorded: recorded whole in the entity's
  // pen with the pattern, cut where the recording is played (cut here when
  // no comment can name the pattern).
  virtual void DrawRecordedPieces(TcdDXFEntity* Entity, const TcdLines& Lines,
                                  const std::vector<TCADPoint3D>& Pairs) = 0;
  // A chain of points in the entity's pen, back to the first when Close is
  // set; points on the pixel of the one before are passed over.
  virtual void DrawPointChain(TcdDXFEntity* Entity, const std::vector<TCADPoint3D>& Points, bool Close) = 0;
  // A point inking its one pixel in the entity's pen (DotOf: on the
  // picture's far edge, the last pixel inside), recorded as that pixel,
  // which a metafile played at any size keeps; a pen wider than a pixel
  // adds its spot around it.
  virtual void DrawDot(TcdDXFEntity* Entity, const TCADPoint3D& Point) = 0;
  // The device box of those points (left above right when none were).
  virtual TRect VisitedScreenBounds() const = 0;
  // The solid painter (an image without its picture shows as its outline)
  // and the polyline painter (the curves not drawn natively).
  virtual void PaintSolid(TcdDXFEntity* Entity) = 0;
  virtual void PaintPolyline(TcdDXFEntity* Entity) = 0;
  // Whether the model is seen through a view matrix (no native arcs then).
  virtual bool HasViewTransform() const = 0;
  // The device points the visit of the entity being painted collected
  // (its defining points, at most 8); false when they are not valid.
  virtual bool VisitedScreenPoints(const TPoint*& Points, Integer& Count) const = 0;
};

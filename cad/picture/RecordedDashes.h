#pragma once
// Dashes cut where a recording is played. A dashed figure recorded into a
// metafile the Recorded way (PictureFrame.h) is the polyline of its points
// with a comment right before it that holds its pattern, in the recording's
// units, and the parts the pattern starts over on. This program's player
// cuts the dashes at the size it plays the metafile, only on the parts that
// can show there, and draws a pattern that repeats within two pixels as
// the line, as a paint at that size does (a map's background is recorded at
// some 33,000 pixels and shown at a thirtieth of that, or zoomed in).
// Another program's player draws the polyline: the line without dashes.
// Played into a new recording (the chart's export), the dashes are cut at
// that recording's size, where its clip shows them, and recorded as lines.
#include "cad/model/lines/CDLines.h"
#include "platform/graphics/GdiTypes.h"
#include "platform/rtl/Types.h"

#include <vector>

// The most and the least a plane map x' = A x + C y, y' = B x + D y
// stretches a length (its singular values).
void PlaneStretches(Double A, Double B, Double C, Double D, Double& Most, Double& Least);

// The tag that opens the comments ("DASH").
inline constexpr Cardinal RecordedDashesTag = 0x48534144;
// The most pattern elements a comment holds; a longer pattern (a damaged
// line type) is cut into pieces when recorded.
inline constexpr Integer MaxRecordedDashElements = 1024;

// How a recording measures lengths along its points: the map (x, y) to
// (XX x + YX y, XY x + YY y) of its units into a plane where a length is
// the drawing's, in proportion (the pattern's scale keeps them in
// recording units). Where the drawing matrix stretches one direction more
// than another (a map's rectangle of another shape than the drawing's box)
// or moves z (a view from aside), the figure's points as recorded are
// measured through it: its dashes are cut along the path played, at the
// length the drawing gives it there. A plan view that keeps lengths in
// proportion has none (the identity).
struct TRecordedMetric {
  Double XX = 1, XY = 0, YX = 0, YY = 1;
  bool IsIdentity() const { return XX == 1 && XY == 0 && YX == 0 && YY == 1; }
  // A point (or vector) of the recording in the metric's plane.
  void Apply(Double X, Double Y, Double& OutX, Double& OutY) const {
    OutX = XX * X + YX * Y;
    OutY = XY * X + YY * Y;
  }
};

struct TRecordedBandArc;

// The number of the pattern of Lines at Scale recording units to a unit of
// its elements, measured through Metric, in this process's table of
// recorded patterns: a figure's comment names it instead of holding it (a
// long pattern on thousands of small figures cost more than the figures).
// The table keeps each pattern once for the process's life, as only its
// own recordings are played with their comments; 0 when it is full or the
// pattern is none a comment takes.
Cardinal RecordedPatternNumber(const TcdLines& Lines, Double Scale, const TRecordedMetric& Metric);

// While one lives, RecordedPatternNumber numbers the patterns in a table of
// this thread's own, let go when the outermost ends: a paint that plays its
// dashes as it goes (DrawCommentedRecord) and records none names its
// patterns so, at the scale of its zoom, which the process's table would
// keep for good.
class TPlayedPatterns {
public:
  TPlayedPatterns();
  ~TPlayedPatterns();
  TPlayedPatterns(const TPlayedPatterns&) = delete;
  TPlayedPatterns& operator=(const TPlayedPatterns&) = delete;
};

// A part of a recorded figure (its index among the parts) and its own
// length in the units of its pattern's elements: the pattern is laid along
// that length where the comment is played (in proportion along the part's
// recorded points) rather than along the length those points give it, as
// a paint of the drawing lays it.
struct TRecordedPartLength {
  Cardinal Part = 0;
  Double Length = 0;
};

// The comments that name a pattern of the table (Pattern, from
// RecordedPatternNumber): of Parts of a polyline of Count points, and of
// the arcs of a band. Depths, when not empty, holds each point's depth
// across the recording's plane (Count of them, in the units the pattern is
// measured in there): a figure that climbs where the view looks down on it
// (a 3D breakline or contour in a plan) has its pattern laid along its own
// length, as a paint lays it, not along the shorter one the recording
// shows. Lengths, in ascending order of their parts, give the parts whose
// own lengths the recorded points do not give closely enough; Ways, when
// not empty, each point's way along the figure (Count of them, none
// shorter than the one before), which hold for every part (each part's
// way inside it kept to a 130,000th of its length).
std::vector<Byte> RecordedDashesComment(Cardinal Pattern, const std::vector<TcdDashPart>& Parts, size_t Count,
                                        const std::vector<Single>& Depths = {},
                                        const std::vector<TRecordedPartLength>& Lengths = {},
                                        const std::vector<Double>& Ways = {});
std::vector<Byte> RecordedBandsComment(Cardinal Pattern, const std::vector<TRecordedBandArc>& Arcs);

// The comment's data, tag first: the pattern of Lines with Scale recording
// units to a unit of its elements, Parts of a polyline of Count points and
// their Depths (as above).
std::vector<Byte> RecordedDashesComment(const TcdLines& Lines, Double Scale, const std::vector<TcdDashPart>& Parts,
                                        size_t Count, const std::vector<Single>& Depths = {},
                                        const std::vector<TRecordedPartLength>& Lengths = {},
                                        const std::vector<Double>& Ways = {});

// The parts of a figure recorded with the pattern of Lines at Scale
// recording units to a unit of its elements, through Metric (Device its
// recorded points, Depths their depths or none, Parts its parts there),
// whose own lengths (from Ways, each point's way along the figure in the
// units of the elements) the comment holds: those whose recorded points
// give a length that holds another number of whole patterns (a line a
// whole number of patterns long, its ends rounded a hair inside, had its
// dashes half a pattern off where the recording was played), or that is
// more than two recording units off.
std::vector<TRecordedPartLength> RecordedPartLengths(const TcdLines& Lines, Double Scale,
                                                     const TRecordedMetric& Metric, const std::vector<TPoint>& Device,
                                                     const std::vector<Single>& Depths,
                                                     const std::vector<TcdDashPart>& Parts,
                                                     const std::vector<Double>& Ways);

// Each recorded point's way along the figure (Ways, in the units of the
// elements, as RecordedPartLengths takes them), for a comment to hold:
// where a curve's part laid with its own length in proportion along its
// recorded points would put a dash more than half a recording unit from
// where a paint lays it (an ellipse, or a circle in a plane tilted away
// from the view: its chords are shortened unevenly there). Empty where the
// proportion holds for every part.
std::vector<Double> RecordedPointWays(Double Scale, const TRecordedMetric& Metric, const std::vector<TPoint>& Device,
                                      const std::vector<Single>& Depths, const std::vector<TcdDashPart>& Parts,
                                      const std::vector<Double>& Ways);

// Draws on Dc the polyline of Count Points (logical units) with the dashes
// Data (a comment's data after its tag) gives it, cut at the size Dc's
// transform shows them, on the parts that can show on Dc. False, nothing
// drawn, when the data is not sound (it comes from a file) or the pattern
// repeats within two pixels of Dc: the polyline is drawn as it is then.
bool DrawRecordedDashesLine(HDC Dc, const Byte* Data, size_t Size, const TPoint* Points, Integer Count);

// The tag of the comments of dashed bands ("DSHB"). The arcs of a wide
// dashed polyline are recorded as their continuous band (the poly-polygon
// right after the comment, what another program's player fills) with a
// comment that holds the pattern and the arcs; this program's player cuts
// the dashes at the size it plays the metafile and fills their band, or
// fills the band as recorded where the pattern repeats within two pixels.
inline constexpr Cardinal RecordedBandsTag = 0x42485344;

// An arc of a band in a recording's units, as the drawing's arc lies there
// (a plan view that may stretch one direction more than another, of an arc
// that may lie in a plane tilted away from the drawing's): its centre, the
// vectors from it to its start (U) and to the point of its circle a quarter
// turn on the way it sweeps (V), so that its points are Centre + U cos t + V
// sin t for t from 0 to Sweep (radians, 0 to 2 pi); its half widths at the
// start and the end as shares of its radius (1 at most: the band reaches the
// centre); the pieces it was recorded in (at most as many are cut when
// played). Its pattern runs along the arc's own length: by t, on the longer
// of the two axes the vectors span. An arc that climbs to another height
// along it moves evenly across the recording as it turns: Drift t more
// (recording units a radian; none for an arc at one height). An arc of no
// width that is the line of a wide polyline's arc, whose band this
// program records right after it (the same arc whole, the same pattern),
// holds that band's half widths in Band1 and Band2 (shares of its radius,
// none where it has no such band): where the band's dashes are at least a
// pixel wide on each side of it as played, they hold every pixel of the
// line's (the player draws those once, not twice).
struct TRecordedBandArc {
  Double CentreX = 0, CentreY = 0, UX = 0, UY = 0, VX = 0, VY = 0, Sweep = 0, Half1 = 0, Half2 = 0;
  Cardinal Pieces = 1;
  Double DriftX = 0, DriftY = 0;
  Double Band1 = 0, Band2 = 0;
};

// The comment's data, tag first: the pattern of Lines with Scale recording
// units to a unit of its elements, started over on each of Arcs.
std::vector<Byte> RecordedBandsComment(const TcdLines& Lines, Double Scale, const std::vector<TRecordedBandArc>& Arcs);

// Fills on Dc the dashes of the band that Data (a comment's data after its
// tag) gives, cut at the size Dc's transform shows them, on the arcs that can
// show on Dc, with Dc's brush and pen. False, nothing drawn, when the data is
// not sound or the pattern repeats within two pixels of Dc: the record after
// the comment (the continuous band, whose points are Points) is drawn as it
// is then.
bool DrawRecordedBands(HDC Dc, const Byte* Data, size_t Size, const TPoint* Points, Integer Count);

// The tag of the comments of hatch lines ("DSHH"). The inside pieces of a
// hatch's dashed lines are recorded whole, as the poly-polyline of their
// two-point pieces (what another program's player draws), right after a
// comment that names their pattern and holds each piece's phase there;
// this program's player cuts them where it plays the metafile.
inline constexpr Cardinal RecordedHatchTag = 0x48485344;
// The most pieces one such comment holds.
inline constexpr size_t MaxRecordedHatchPieces = 8192;

// The comment's data, tag first: the pattern of the table numbered Pattern
// (RecordedPatternNumber) and, for each piece, the pattern's phase at its
// first point as a share of the pattern's length (0 to 1).
std::vector<Byte> RecordedHatchComment(Cardinal Pattern, const std::vector<Single>& Shares);

// Draws on Dc the pieces of Points (logical units, taken in pairs) cut by
// the pattern that Data (a comment's data after its tag) names, each from
// its phase, at the size Dc's transform shows them, those that can show on
// Dc. False, nothing drawn, when the data is not sound or the pattern
// repeats within two pixels of Dc along every piece: they are drawn as
// recorded then.
bool DrawRecordedHatchLines(HDC Dc, const Byte* Data, size_t Size, const TPoint* Points, Integer Count);

// The tag of the comments of straight pieces each dashed on its own
// ("DSHS"): the visible edges of a mesh, recorded whole as the
// poly-polyline of their two-point pieces (what another program's player
// draws) right after a comment that names their pattern; this program's
// player cuts each as a segment is cut (the pattern centred on it) where it
// plays the metafile.
inline constexpr Cardinal RecordedPiecesTag = 0x53485344;
// The most pieces one such comment goes before.
inline constexpr size_t MaxRecordedPieces = 8192;

// The comment's data, tag first: the pattern of the table numbered Pattern
// (RecordedPatternNumber), the count of the pieces it goes before and,
// when not empty, the depths of their points (two a piece, as
// RecordedDashesComment takes them).
std::vector<Byte> RecordedPiecesComment(Cardinal Pattern, size_t Pieces, const std::vector<Single>& Depths = {});

// Draws on Dc the pieces of Points (logical units, taken in pairs), each cut
// by the pattern that Data (a comment's data after its tag) names as a
// segment is, at the size Dc's transform shows them, those that can show on
// Dc. False, nothing drawn, when the data is not sound or the pattern
// repeats within two pixels of Dc along every piece: they are drawn as
// recorded then.
bool DrawRecordedPieceLines(HDC Dc, const Byte* Data, size_t Size, const TPoint* Points, Integer Count);

// Draws on Dc the record that Comment (its data, tag first, as recorded)
// goes before, whose points are Points, as this program's player draws it
// (the drawer of the comment's tag, for a record that can show on Dc):
// a paint at a frame's own scale draws its dashed figures so, their dashes
// cut only where Dc shows them. False, nothing drawn, where the player
// draws the record as it is (Polyline, PolyPolyline or PolyPolygon of the
// points): the caller draws it then. Ways, when given for a polyline's
// dashes or for pieces each dashed on its own, holds each point's way
// along the figure as the drawing has it, in the pattern's units (a part's,
// a segment's or a piece's length from the differences): the pattern is laid along those lengths, so that a part a
// whole number of patterns long, or a curve in a plane the view leans
// away, has its dashes where a paint of the drawing puts them, whatever
// the rounding of the points to the target's units.
bool DrawCommentedRecord(HDC Dc, const std::vector<Byte>& Comment, const TPoint* Points, Integer Count,
                         const Double* Ways = nullptr);

// Has the metafile player draw these comments' lines and bands
// (DrawRecordedDashesLine, DrawRecordedBands, DrawRecordedHatchLines, DrawRecordedPieceLines). Called by every recording that
// makes them; what once is enough.
void RegisterRecordedDashes();

#pragma once
// The map's background: the picture tool and its series behind a chart,
// pictures with the rectangle they cover, ".sec" map files, CAD drawings,
// point tables shown as a contour image and the static web map; and the
// contour map's own background (TMapBackground), which the map's commands
// load through.
#include "views/map/PseudoSection2dFiles.h"
#include "views/map/SecMapFile.h"

#include "chart/series/PlotTools.h"
#include "chart/series/Series.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TPseudoSection2d;

// The open dialog's filter of what a background loads: bitmaps, metafiles,
// ".sec" and ".dat" files and the other registered picture formats.
std::string BackgroundFileFilter(bool WithPointTables);

// The four fields of a "Set rectangle" dialog as a rectangle: false, with
// the field named in Problem, when a field is no number or the rectangle
// has no width or no height.
class Trectfrm;
bool ReadRectangleFields(Trectfrm* Dialog, TBackgroundRect& Rect, std::string& Problem);
// Shows "Set rectangle" (its topography row hidden) preset to Preset and
// reads it back; false (after a message naming the field) when the fields
// make no rectangle. ExactPreset writes the preset so that it reads back
// exactly (a CAD drawing's box), else as the axes label numbers.
// Note, when given, stands below the fields.
bool AskBackgroundRectangle(const TBackgroundRect& Preset, TBackgroundRect& Rect, bool ExactPreset = false,
                            const std::string& Note = {});
// Whether the file is of a kind a CAD picture class registered (".dxf").
bool IsCadDrawingFile(const std::string& FileName);

// The picture of a background file and the rectangle it covers: a ".sec"
// file's, or for a picture the one the user gives in "Set rectangle"
// (preset to Preset; for a CAD drawing, to the drawing's box in drawing
// units, and the picture is the drawing exported to a metafile). False,
// after a message naming the file and the fault, when it cannot be shown.
// Status shows a drawing's loading progress (Esc stops it). Drawing, when
// given, gets a CAD drawing's picture as read (PaintDrawingBackground shows
// it at any zoom from it and its recording; null for other files).
class TPicture;
class TcdDXFImage;
bool ReadBackgroundPicture(const std::string& FileName, const TBackgroundRect& Preset, TPicture& Picture,
                           TBackgroundRect& Rect, const std::function<void(const std::string&)>& Status = {},
                           std::unique_ptr<TcdDXFImage>* Drawing = nullptr);
// A drawing's load notes as the background's message lists them: objects
// not read on one line (MaxCadNoteKinds kinds by name, the rest counted),
// at most MaxCadNoteLines lines of at most MaxCadNoteWidth characters, each
// after a line break; notes of objects that draw nothing left out.
struct TcdLoadNote;
inline constexpr size_t MaxCadNoteKinds = 3, MaxCadNoteLines = 8, MaxCadNoteWidth = 120;
std::string CadLoadNotesText(const std::vector<TcdLoadNote>& Items);
// Moves First to the front of the chart's tools (drawn before the others).
void MoveToolFirst(TCustomAxisPanel* Chart, TPlotCustomTool* First);

// A chart's background: the picture tool (owned by Owner) and the hidden
// series whose two points are the corners of the rectangle it covers.
struct TChartBackground {
  TComponent* Owner;
  TCustomAxisPanel* Chart;
  TChartImageTool*& Image;
  TPointSeries*& Series;
};
// Makes tool and series on first use, the tool first of the chart's tools;
// then empties the series, keeps it out of the axes' ranges and turns the
// picture as the left axis runs.
void PrepareChartBackground(const TChartBackground& Background);
// Prepares the background and shows Picture stretched from corner (X0, Y0)
// to corner (X1, Y1).
void ShowChartBackground(const TChartBackground& Background, Double X0, Double Y0, Double X1, Double Y1,
                         TPersistent* Picture);
// Shows Picture and its Rect as ReadBackgroundPicture gave them (Read: the
// drawing it was recorded from, if any) as Background's picture: a metafile
// is played into the tool's buffer first, its share said in Say, where
// Escape stops it and leaves the background as it was (false); a drawing
// is shown from its recording or painted at the chart's scale as
// PaintDrawingBackground does. The buffer reaches Margin pixels past the
// picture (the chart's plot must be white there). Repaints of the same
// frame show the buffer.
bool ShowReadBackground(const TChartBackground& Background, const std::string& FileName, const TBackgroundRect& Rect,
                        TPicture& Picture, std::unique_ptr<TcdDXFImage> Read, Integer Margin,
                        const std::function<void(const std::string&)>& Say);
// Asks for the zone, then fetches the static web map of the plotted area
// (Corners gives it in chart units, Left/Top first) and shows it. A refused
// or failed request leaves the background as it was; a picture that cannot
// be placed is said in a message whose corners are the Where's ("map's").
void LoadStaticMapBackground(const TChartBackground& Background, const std::string& Where,
                             const std::function<TBackgroundRect()>& Corners);

// Which points of a contour image are used: point i is left out when an
// earlier point (used or not) lies closer than MinDistance. Each point is
// compared only with those in its cell of MinDistance and the 8 around it
// (the points sorted by cell; hashed cells when the span is too wide).
inline constexpr Double BackgroundMinDistance = 0.001;
std::vector<bool> SeparatePoints(const TXYZPoints& Points, Double MinDistance = BackgroundMinDistance);

// What RenderContourBackground draws into and how its scratch map is set up;
// set by the caller before each call.
extern TChartImageTool* BackgroundImageTool;
extern TPointSeries* BackgroundExtentSeries;
extern TComponent* BackgroundOwner;
extern TNotifyEvent BackgroundConfigure;
extern TPseudoSection2d* ContourScratchMap;
// Asked while a background is read (a point table between its blocks, a
// drawing once it is read and once it is drawn): true stops the loading,
// which then changes nothing. Paints the windows and answers whether Escape
// was pressed since the last look (other input waits), unless a test sets it.
extern std::function<bool()> BackgroundStopRequested;
// How long a drawing plays on a page (a print, the print preview) before it
// says its share and asks BackgroundStopRequested, and then how often, at
// most; 0: at every look.
inline Double PageProgressSeconds = 0.1;
// What the status bar says once a print's pages are drawn, while the job
// writes its file ("Writing map.pdf ...") or goes to its printer: a step
// with no share to tell.
std::string PrintJobWritingText();
// The contour image of the points (those SeparatePoints keeps) into
// BackgroundImageTool, the points' extent into BackgroundExtentSeries, the
// tool made active. Without 3 usable points or without triangles: false
// with the reason in Problem, and tool and series as they were.
bool RenderContourBackground(const TXYZPoints& Points, std::string& Problem);

// The contour map's background: its picture tool and series, made on first
// use and owned by the map, and what the map's commands load into them. A
// file that cannot be shown leaves the background as it was.
class TMapBackground {
public:
  // Chart: the map the background lies behind; Say: its status text.
  TMapBackground(TCustomAxisPanel* Chart, std::function<void(const std::string&)> Say);
  TMapBackground(const TMapBackground&) = delete;
  TMapBackground& operator=(const TMapBackground&) = delete;

  // The picture tool and the hidden series whose two points are the
  // corners of the rectangle it covers (null until first used).
  TChartImageTool* FImage = nullptr;
  TPointSeries* FSeries = nullptr;

  TChartBackground Background();
  // The tool and series made on first use (the tool first of the chart's
  // tools, so that it draws behind everything), the tool turned as the left
  // axis is and the series emptied.
  void Prepare();
  // The static web map of the plotted rectangle, in the UTM zone the user
  // confirms. The background changes only when the picture came; otherwise
  // a message says why.
  void LoadStaticMap();
  // A file chosen in the open dialog, loaded as LoadFile does.
  void Load();
  // A picture (with its rectangle asked for), a ".sec" file naming a
  // picture and its rectangle, a CAD drawing, or a ".dat" point table shown
  // as a contour image. False (after the message) when the background did
  // not change.
  bool LoadFile(const std::string& FileName);
  // A white-to-black contour image of the points (30 levels, no isolines);
  // with 6 points or fewer, or when the points make no triangles, false
  // with the reason in Problem and nothing changed.
  bool ShowPoints(const TXYZPoints& Points, std::string& Problem);

private:
  TCustomAxisPanel* FChart;
  std::function<void(const std::string&)> FSay;
};

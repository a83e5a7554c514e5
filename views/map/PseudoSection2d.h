#pragma once
// The main window's chart: a contour map of scattered stations (kind 1), the
// plan graphs (2) or the points map (3) of the survey lines. This unit holds
// the chart class with its construction, kinds, mouse and legend
// (PseudoSection2d.cpp). Each topic's state and logic is a collaborator with
// its own header, which the chart holds and forwards to: the mesh
// (PseudoSection2dTriangles.h), the colours and levels (...Levels.h), the
// settings string (...Settings.h), the picture with Smooth mode
// (...Redraw.h), the popup menu (...Menu.h), the commands it runs
// (...Commands.h), the background (...Background.h) and the files
// (MapFiles.h). The fields that are a collaborator's are references to it
// under the chart's own names. The setup dialog and the commands see the
// chart through the interfaces it implements (TContourSetupTarget,
// TMapCommandHost).
#include "views/plangraphs/Graph112.h"
#include "views/plangraphs/Multigraphics.h"
#include "views/map/PseudoSection2dBackground.h"
#include "views/map/PseudoSection2dCommands.h"
#include "views/map/PseudoSection2dMenu.h"
#include "views/map/MapFiles.h"
#include "views/map/PseudoSection2dFiles.h"
#include "views/map/PseudoSection2dLevels.h"
#include "views/map/PseudoSection2dSettings.h"
#include "views/map/PseudoSection2dRedraw.h"
#include "views/map/PseudoSection2dSmooth.h"
#include "views/map/PseudoSection2dTriangles.h"
#include "views/map/PseudoSetup.h"
#include "survey/PseudoSection2dTriangulation.h"
#include "views/map/SecMapFile.h"
#include "views/map/gradsetupun.h"

#include "chart/engine/panel/Chart.h"
#include "chart/series/PlotTools.h"
#include "chart/series/Series.h"
#include "platform/controls/Menus.h"
#include "platform/graphics/Metafile.h"
#include "survey/DataConfig.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// --- The chart ---------------------------------------------------------------------------

class TPseudoSection2d;
class TLegendScrollBar;

// Where the map's axes start and end, in percent of the plot from its frame.
inline constexpr Double MapAxisEndPercent = 3;
// How long the window's paint of the points view runs before it says its
// share in the status bar and looks for Escape, and then how often at most.
inline Double PointsPaintProgressSeconds = 0.1;
using TStatusTextEvent = TNotifyEvent;

class TPseudoSection2d : public TChart, public TContourSetupTarget, public TMapCommandHost {
  SURVEY_CLASS(TPseudoSection2d, TChart)
public:
  explicit TPseudoSection2d(TComponent* AOwner);
  ~TPseudoSection2d() override;

  // --- Kinds: 0 after construction, 1 contour plan map, 2 plan graphs, 3 points map.
  Integer FChartKind = 0;
  void ApplyChartKind();
  // The renderer of kinds 2 and 3, and the two multi-curve configurations.
  std::unique_ptr<setting> FPlanGraphs;
  std::unique_ptr<multigraph> FCurves1, FCurves2;

  // --- Vertices (1-based) and triangles (1-based), the mesh's own
  // (PseudoSection2dTriangles.h) ---
private:
  std::unique_ptr<TMapMesh> FMesh;

public:
  ar3d& FVertices;
  Integer& FNextVertex;
  bool& FPointsChanged;
  TMapTriangles& FTriangles;
  Integer& FTriangleCount;
  Integer& FTriangleCountWork;
  // Appends a vertex; refuses (and counts) one whose position or value is
  // not finite or whose value is the no-data value.
  void AddPoint(const std::string& Label, Byte Flag, Double X, Double Y, Double Value) {
    FMesh->AddPoint(Label, Flag, X, Y, Value);
  }
  // Vertices refused by AddPoint since the set restarted.
  Integer RefusedPoints() const { return FMesh->RefusedPoints(); }
  // Starts a new vertex set (the main window's restart).
  void RestartVertices() { FMesh->Restart(); }
  // Makes room for Count vertices at once, so that a large set is not
  // moved while it grows.
  void ReserveVertices(size_t Count) { FMesh->Reserve(Count); }
  void BuildTriangles(bool Rebuild) override;
  // Triangulates vertices 1..N (with Rebuild: the extent, the metafile
  // scale and the triangles with their links) and renews the limits; the
  // triangle count.
  Integer TriangulatePoints(Integer N, bool Rebuild);
  // Neighbour links and hull flags of triangles 1..Count from their corners
  // (the triangulation makes its own; this serves triangles made elsewhere).
  void LinkTriangleNeighbours(Integer Count) { FMesh->LinkTriangleNeighbours(Count); }

  // --- Extent and metafile scale of the last triangulation ---
  Double &FMapMinX, &FMapMaxX, &FMapMinY, &FMapMaxY, &FMapSpanX, &FMapSpanY;
  Double &FScaleX, &FScaleY;
  Integer &FMetafileWidth, &FMetafileHeight;

  // --- Colours and levels, the levels' own (PseudoSection2dLevels.h) ---
private:
  std::unique_ptr<TMapLevels> FLevelsTopic;

public:
  TGradPalette* FFillPalette() const { return FLevelsTopic->FillPalette(); }
  TGradPalette* FLinePalette() const { return FLevelsTopic->LinePalette(); }
  Integer& FLevelCount;
  Double &FColorMax, &FColorMin;
  Double &FUserMax, &FUserMin;
  Double &FRobustMax, &FRobustMin;
  bool& FFixedLimits;
  bool& FShowIsolines;
  bool& FLogColorScale;
  bool& FShowColorBar;
  bool& FCustomLevels;
  arofdoubleM& FLevels;
  // The one value of a flat set (values closer than 1e-5 of their size),
  // which the colour bar shows alone; the no-data value otherwise.
  Double& FFlatValue;
  std::vector<bool>& FLevelLines;
  arofintM &FFillColors, &FLineColors;
  // The isolines' styles as a level file named them (TMapLevels::FLineStyles).
  std::vector<std::string>& FLineStyles;
  std::string& FColorBarTitle;
  TPlotFont* FColorBarFont() const { return FLevelsTopic->ColorBarFont(); }
  // The 99 named colours of level files and the level dialog.
  std::vector<scr>& FNamedColours;
  // Colour bar, isolines, fill colours and margins as a new chart has them.
  void SetDefaults();
  // Levels, their band and line colours and the contouring values, from the
  // colour limits (nothing without a level count, 3 triangles, 2 vertices).
  void ComputeLevels() override { FLevelsTopic->Compute(FVertices, FNextVertex - 1, FTriangleCount); }
  // The vertices' values for contouring: those lying on a level moved off it.
  const arofdoubleM& ContourValuesInUse() const { return FLevelsTopic->ContourValuesInUse(); }

  // --- The settings string (PseudoSection2dSettings.h): palettes, level
  // count, margins, flags, grid nodes and user limits as one line ("-999"
  // first; "*" for an unset limit).
  std::string SettingsToString();
  // Applies a string from SettingsToString (or its older form without the
  // marker) and recomputes the levels. A string that does not parse whole
  // changes nothing and gives false.
  bool SettingsFromString(const std::string& Text);

  // --- The map picture, the picture's own (PseudoSection2dRedraw.h) ---
private:
  std::unique_ptr<TMapPicture> FPicture;

public:
  TMetafile* FMapMetafile() const { return FPicture->Metafile(); }
  // Map coordinates by the axes' scale modes, the extent the picture covers,
  // the bands and isolines into the map metafile, the picture tool's picture.
  void RedrawMap(TObject* Sender) override;
  // The bands and isolines into the map metafile, at MapRecordingSide units
  // a side (or FRecordingSide when that is set). False, the picture gone
  // and the status text saying why, when the recording failed.
  bool DrawMapMetafile() { return FPicture->Record(); }
  // The units a side the map is recorded at: MapUnitsPerPixel to a pixel
  // of the largest size its picture is drawn at, at most the metafile's
  // full size (FMetafileWidth, FMetafileHeight).
  Integer MapRecordingSide() const { return FPicture->RecordingSide(); }
  // A fixed recording size (units a side) instead of MapRecordingSide; 0:
  // none. The units of the map metafile in force (0 without one).
  Integer& FRecordingSide;
  Integer RecordedSide() const { return FPicture->RecordedSide(); }
  // The map shown is painted straight into the picture tool's raster at the
  // size it is drawn (in the window, printed or saved alike), from the
  // triangles and levels, without a recording. A recording is made instead
  // where one is asked for: FRecordPicture (a picture handed to another
  // chart), FRecordingSide, and Smooth mode's isolines.
  bool& FRecordPicture;
  // Whether the map shown is painted so (false while a recording shows).
  bool MapPainted() const { return FPicture->Painted(); }
  // The picture tool's painter: the bands and isolines into Dc, the whole
  // map over Frame (device pixels). False when the tool's picture is not the
  // painted map (a recording or another chart kind's picture).
  bool PaintMapPicture(HDC Dc, const TRect& Frame) { return FPicture->Paint(Dc, Frame); }
  // The picture tool's size callback: asks for a new paint.
  void ResizeImage(TObject* Sender);
  // Why the contour map shows no picture ("" while it shows one): written
  // in the plot where the map would be. The main window may name a better
  // reason after RedrawMap (a quantity without values).
  std::string& FNoMapText;
  // Smooth mode is on.
  bool& FUseOpenGL;
  // The extent of the given coordinates of vertices 1..n; false without vertices.
  bool PlotExtent(Double& MinX, Double& MaxX, Double& MinY, Double& MaxY) const {
    return FMesh->PlotExtent(MinX, MaxX, MinY, MaxY);
  }
  void UpdateMapScale() { FMesh->UpdateMapScale(); }
  // The colour bar: one band per fill colour, top band highest, ticks and
  // labels at the levels (labels that would overlap are left out), the title
  // above, a black frame.
  void DrawLevelColorBar(Integer X0, Integer Y0, TCanvas* Canvas, const std::string& Title, Integer Height,
                         Integer Width);

  // --- Smooth mode: the fill rendered off-screen through OpenGL, every
  // triangle coloured by a 1-D texture of the fill palette, so that the
  // colours run continuously across the map. The image, its context and
  // the texture are Smooth mode's own (PseudoSection2dSmooth.h).
  static constexpr Integer MaxSmoothImageSide = TMapSmoothImage::MaxSide;
  static constexpr Int64 MaxSmoothImagePixels = TMapSmoothImage::MaxPixels;
  // (Re)makes the bitmap and the rendering context at the given image size;
  // false with SmoothError set when it cannot.
  bool CreateGLBitmapContext(Integer Width, Integer Height) { return FPicture->Smooth().CreateContext(Width, Height); }
  // The texture colour table (kept as the fill palette's Table) and the
  // texture from the fill palette.
  void BuildPaletteTexture() { FPicture->Smooth().BuildTexture(*FFillPalette()); }
  // Renders the triangles into the bitmap and copies it into the map
  // picture (rows turned so that the first lies at the lowest y); false
  // with SmoothError set when there is no usable context.
  bool RenderGL() {
    return FPicture->Smooth().Render(FPicture->SmoothScene(), *FFillPalette(), FMapImage->Picture(),
                                     LeftAxis()->Inverted());
  }
  void DrawTexturedTriangles() { FPicture->Smooth().DrawTriangles(FPicture->SmoothScene()); }
  // The texture coordinate of a value between the colour limits (SmoothTexCoord).
  Double ValueToTexCoord(Double Value) const { return SmoothTexCoord(Value, FColorMin, FColorMax, FLogColorScale); }
  void ReleaseMapGLContext() { FPicture->Smooth().Release(); }
  // After a resize: a new context at the picture's size, a new texture, a
  // rendering. False (with the reason) when Smooth mode cannot be had.
  bool RebuildGLImage() { return FPicture->RebuildSmooth(); }
  // After the palette or the switch changed: the same, keeping the texture
  // bytes to rebuild from the palette.
  bool ResetGLImage() { return FPicture->ResetSmooth(); }
  void FreePaletteTexture() override { FPicture->Smooth().FreeTexture(); }
  // The image size for the map picture's rectangle (capped as above).
  static void SmoothImageSize(Integer RectWidth, Integer RectHeight, Integer& Width, Integer& Height) {
    TMapSmoothImage::ImageSize(RectWidth, RectHeight, Width, Height);
  }
  // Why Smooth mode failed last ("" when it worked).
  const std::string& SmoothError() const { return FPicture->Smooth().Error(); }
  // Switches Smooth mode and redraws the map; false (Smooth mode stays off,
  // the status text says why) when it is not available.
  bool SetSmoothMode(bool On) override { return FPicture->SetSmoothMode(On); }
  const std::vector<Byte>& PaletteTexture() const { return FPicture->Smooth().Texture(); }

  // --- Series and tools ---
  TChartImageTool* FMapImage = nullptr;
  TPointSeries* FExtentSeries = nullptr;

private:
  std::unique_ptr<TMapBackground> FBackgroundTopic;

public:
  // The background's picture tool and series (null until first used).
  TChartImageTool*& FBackgroundImage;
  TPointSeries*& FBackgroundSeries;
  TPointSeries* FStationSeries = nullptr;
  TPointSeries* FGridNodeSeries = nullptr;
  TPointSeries* FSpareSeries = nullptr;
  // Scrolls the legend when it cannot list every survey line.
  TLegendScrollBar* FLegendScrollBar = nullptr;

  // --- Mouse, status text, the popup menu and its commands (the menu and
  // the mouse's zone are the menu's own, PseudoSection2dMenu.h; the
  // commands', PseudoSection2dCommands.h) ---
private:
  std::unique_ptr<TMapMenu> FMenuTopic;
  std::unique_ptr<TMapCommands> FCommands;

public:
  TMapMouseZone& FMouseZone;
  Double FCursorX = 0, FCursorY = 0;
  // What the map or the window last said in the status bar (the cursor's
  // place, a message), without the note of left-out grid points: the panel
  // shows StatusWithNote of it.
  std::string FStatusText;
  TStatusTextEvent FOnStatusText;
  TPopupMenu*& FMapMenu;
  TPseudoSection2d* FPopupChart = nullptr;
  // The "X:Y=1:1" command's switch (both axes at one scale).
  bool& FEqualScale;
  void UpdateMouseZone(Integer X, Integer Y) { FMenuTopic->UpdateZone(PlotRect, X, Y); }
  // Sets the items' visibility and check marks for the current state;
  // false when the zone shows no menu (the mouse was last inside the plot).
  bool PrepareMapMenu() {
    return FMenuTopic->Prepare({FChartKind, LeftAxis()->EqualScale == 1, FLogColorScale, FUseOpenGL,
                                FGridNodeSeries->Active(), FShowColorBar});
  }
  void PlaceLegend(TObject* Sender);
  // Plan graphs and points map, before the axes are laid out: the plot
  // leaves room at its right for the legend of the survey lines (every
  // name, the check boxes, the scroll bar) and for BesideLegend pixels
  // written from the legend's left edge (the colour bar's labels), so that
  // none of it is cut at the panel's edge.
  void FitLegendIntoPanel(Integer BesideLegend);
  // The gap between the plot and the legend (PlaceLegend).
  static constexpr Integer LegendGap = 15;
  void AfterDrawMap(TObject* Sender) override;
  void ChartMouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y);
  // A right click outside the plot rectangle (without Shift) pops the map
  // menu up; the chart then starts no zoom or scroll for it.
  void ChartMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void ShowMapMenu(TObject* Sender);
  // The menu items' click: the command of the item's index.
  void MapMenuClick(TObject* Sender);
  // Runs command 0..12 (TMapCommand) on the chart; other numbers do nothing.
  void ExecuteCommand(Integer Command) { FCommands->Execute(Command); }
  // The background: its picture tool and series and the commands that load
  // into them are the background's own (PseudoSection2dBackground.h).
  void PrepareBackgroundTool() { FBackgroundTopic->Prepare(); }
  TChartBackground Background() { return FBackgroundTopic->Background(); }
  // Command 10: the static web map of the plotted rectangle as background.
  void LoadStaticMap() { FBackgroundTopic->LoadStaticMap(); }
  // Command 9: a picture, a ".sec" file, a CAD drawing or a ".dat" point
  // table chosen in the open dialog.
  void LoadBackground() { FBackgroundTopic->Load(); }
  // Loads FileName as LoadBackground does once it is chosen; false (after
  // the message) when the background did not change.
  bool LoadBackgroundFile(const std::string& FileName) { return FBackgroundTopic->LoadFile(FileName); }
  // A white-to-black contour image of the points as background.
  bool ShowPointsBackground(const TXYZPoints& Points, std::string& Problem) {
    return FBackgroundTopic->ShowPoints(Points, Problem);
  }
  // The map's levels with their colours and isoline switches.
  TMapLevelSet LevelSet() const { return FLevelsTopic->LevelSet(); }
  // Why the last triangulation made no triangles ("" when it made some).
  const std::string& TriangulationNote() const { return FMesh->TriangulationNote(); }

  // Markers are drawn only where they leave the picture readable: the
  // outlines of the points map's stations are left out while more stations
  // than this lie in view per pixel of the plot (100 pixels a station).
  static constexpr Double MaxMarkersPerPixel = 0.01;
  // The half size the grid points are drawn at with Stations in view over a
  // plot of Pixels, their own half size being Own: a dot is told apart from
  // its neighbours while the stations lie on average at least twice its
  // width (2 x half size + 1) apart, that is while the dots cover at most a
  // quarter of the plot. Dense stations get smaller dots, down to a single
  // pixel (0); -1 when even single pixels would lie closer.
  static Integer GridPointSize(Int64 Stations, Double Pixels, Integer Own);
  // What the status bar says while the grid points are left out, after
  // what it says besides (the cursor's place, a message of the window); the
  // short form, advice first, where the panel cannot show the whole note.
  static constexpr const char* GridPointsTooDense =
      "Grid points too dense to show at this size: zoom in or enlarge the window";
  static constexpr const char* GridPointsTooDenseShort = "Zoom in or enlarge to see grid points";
  // Whether the status panel shows a text whole (the window's; unset, every
  // text fits).
  std::function<bool(const std::string&)> FStatusTextFits;
  // The panel's text for Message, which the map keeps as its status text:
  // Message, followed by the note while the last paint of this view left
  // the grid points out (StatusWithNote). The window shows every message of
  // its own through this, so the note stays without waiting for a paint.
  std::string ShowStatus(const std::string& Message);
  // Message with the note while it holds: the whole note where it fits the
  // panel, else the short one; where even that does not fit beside the
  // message, the message is cut short with an ellipsis (the advice is never
  // cut), and left out where none of it fits.
  std::string StatusWithNote(const std::string& Message) const;
  // Whether the last painting left the grid points or the station
  // outlines out for their density.
  bool GridNodesThinned() const { return FGridNodesThinned; }
  bool OutlinesThinned() const { return FOutlinesThinned; }

  static void Publish(TPublisher<TPseudoSection2d>& P);

  // --- The map as the setup dialog sees it (PseudoSetup.h) ---
  TCustomAxisPanel* SetupChart() override { return this; }
  TMapLevels& SetupLevels() override { return *FLevelsTopic; }

  // --- The map as its commands see it (PseudoSection2dCommands.h) ---
  Integer MapChartKind() const override { return FChartKind; }
  bool SmoothMode() const override { return FUseOpenGL; }
  const std::string& MapStatusText() const override { return FStatusText; }
  TPointSeries* GridNodes() const override { return FGridNodeSeries; }
  void RefreshGridNodes(bool Rebuild) override { RefreshGridNodeSeries(FGridNodeSeries, *FMesh, Rebuild); }
  setting& PlanGraphs() override { return *FPlanGraphs; }
  TCustomPlotPanel* PreviewPanel() override;

  // The plot of this paint; on a page, the plot of the last paint in the
  // window (or "Save picture"): what the markers' density and the plan
  // graphs' margins are counted against, so that paper shows what the
  // screen shows.
  TRect WindowPlotRect() const;

protected:
  // While the zoom's rubber band is up the window is not painted (the paint
  // would cover the band, which lies on the window): it is painted once the
  // band is gone.
  void PaintPanel() override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void FireAxesLaidOut() override;
  void FireBeforeDrawSeries() override;
  void FireAfterDraw() override;

private:
  // Shows or hides the dense markers for the axes of this painting.
  void ThinDenseMarkers();
  // Sizes the markers and bands of a page as the window shows them
  // (MarkScale): the page's pixels a unit of the map against the window's.
  void ScaleMarksForPage();
  // The window's pixels a unit of the map, across and up, and its plot, at
  // its last paint.
  Double FScreenPerUnitX = 0, FScreenPerUnitY = 0;
  TRect FScreenPlotRect{0, 0, 0, 0};
  bool FGridNodesThinned = false, FOutlinesThinned = false;
  // Whether the window's last paint of this view left the grid points
  // out: its status text then ends in the note.
  bool FSaysGridPointsTooDense = false;
  // What the panel was last given: the note's coming or going, or its
  // form at a new size, is said again once it differs.
  std::string FStatusShown;
  void SayNoteIfChanged();
  TMapSettings GatherSettings() const;
  void Say(const std::string& Text);
  bool FHoldsGdiPlus = false;  // this chart shares the GDI+ binding
  // The window's paint of the points view under way: the stations painted
  // of all (those of the series being painted not yet counted), when it
  // started and last said its share, what the status said before, and
  // whether Escape or the user's input stopped it.
  struct TPointsPaint {
    bool Running = false, Said = false, Stopped = false;
    Int64 Done = 0, Total = 0, SeriesLeft = 0;
    TChartSeries* Series = nullptr;
    std::chrono::steady_clock::time_point Start, Last;
    std::string Before;
  };
  TPointsPaint FPointsPaint;
  // A window paint was left for the end of the zoom's drag.
  bool FPaintAfterZoom = false;
  void PaintAfterZoom();
  // Expires with the chart: a repaint queued from a paint finds it gone.
  std::shared_ptr<int> FAlive = std::make_shared<int>(0);
  // Between blocks of stations of Series painted (Painted since its last
  // look): true stops the paint.
  bool PointsPaintLook(TChartSeries* Series, Integer Painted);
};

Double MeasureMetafileUnitFactor();

// The outside program driven with the chart's levels (MapFiles.h).
inline bool DrawInSurfer(TPseudoSection2d* Chart, Integer Columns, Integer Rows, const std::string& DataFile,
                         const std::string& BlankingFile, const std::string& LevelFile, Integer ZColumn) {
  return DrawInSurfer(Chart->LevelSet(), Chart->FShowIsolines, Columns, Rows, DataFile, BlankingFile, LevelFile,
                      ZColumn);
}

// The chart class for stored forms.
void RegisterPseudoSection2dClasses();

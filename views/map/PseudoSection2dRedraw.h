#pragma once
// The contour map's picture: map coordinates by the axes' scale modes, the
// bands and isolines painted straight into the picture tool's raster or
// recorded into the map metafile that the tool stretches over the map's
// extent, and Smooth mode's picture (its image rendered by
// PseudoSection2dSmooth). TMapPicture keeps the metafile, how it was
// recorded and Smooth mode's image; the map hands it what it draws from.
#include "views/map/PseudoSection2dSmooth.h"

#include "survey/DataConfig.h"
#include "survey/PseudoSection2dTriangulation.h"

#include "platform/graphics/GdiTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TCanvas;
class TChartImageTool;
class TCustomAxisPanel;
class TGradPalette;
class TGraphic;
class TMetafile;
class TPointSeries;

// Recording units of the map metafile to a pixel of its picture.
inline constexpr Integer MapUnitsPerPixel = 16;

// What the picture is drawn from: the map's vertices, triangles, extent and
// metafile size, its levels and colours (the map's own, which stay where
// they are), and what it asks of the map.
struct TMapPictureSource {
  const Integer& ChartKind;
  // Vertices 1..NextVertex-1; their map coordinates are set here from the
  // axes' scale modes.
  ar3d& Vertices;
  const Integer& NextVertex;
  TMapTriangles& Triangles;
  const Integer& TriangleCount;
  const Double &MinX, &MinY, &ScaleX, &ScaleY;
  const Integer &FullWidth, &FullHeight;
  // Metafile units per requested unit of our metafiles (MetafileUnitFactor).
  const Double& UnitFactor;
  const Integer& LevelCount;
  const arofdoubleM& Levels;
  const arofdoubleM& Values;  // the contouring values
  const arofintM &FillColors, &LineColors;
  const std::vector<bool>& LevelLines;
  const bool& ShowIsolines;
  const Double &ColorMin, &ColorMax;
  const bool& LogScale;
  // The levels and contouring values renewed (they are stale).
  std::function<void()> RenewLevels;
  // Why the last triangulation made no triangles ("" when it made some).
  std::function<const std::string&()> Note;
  std::function<bool(Double& MinX, Double& MaxX, Double& MinY, Double& MaxY)> PlotExtent;
  // The extent and scale renewed from the vertices' map coordinates.
  std::function<void()> UpdateScale;
  std::function<TGradPalette*()> Fill;
};

class TMapPicture {
public:
  // Chart: the map; Image, Extent: its picture tool and the series whose
  // two points span the picture (made after this); Say: its status text.
  TMapPicture(TCustomAxisPanel* Chart, TChartImageTool*& Image, TPointSeries*& Extent, TMapPictureSource Source,
              std::function<void(const std::string&)> Say);
  ~TMapPicture();
  TMapPicture(const TMapPicture&) = delete;
  TMapPicture& operator=(const TMapPicture&) = delete;

  // The map metafile at the full size, made when the chart is built for use.
  void MakeMetafile();
  TMetafile* Metafile() const { return FMetafile.get(); }

  // A fixed recording size (units a side) instead of RecordingSide; 0: none.
  Integer FRecordingSide = 0;
  // A recording is made instead of painting the map (a picture handed to
  // another chart).
  bool FRecordPicture = false;
  // Smooth mode is on.
  bool FUseOpenGL = false;
  // Why the map shows no picture ("" while it shows one).
  std::string FNoMapText;

  // Map coordinates by the axes' scale modes, the extent the picture
  // covers, the picture painted, recorded or rendered.
  void Redraw();
  // The units a side the map is recorded at (MapUnitsPerPixel to a pixel of
  // the largest size its picture is drawn at, at most the full size).
  Integer RecordingSide() const;
  // The bands and isolines into the metafile; false, the picture gone and
  // the reason said, when the recording failed.
  bool Record();
  Integer RecordedSide() const { return FRecordedSide; }
  bool Painted() const { return FPaintedGraphic != nullptr; }
  // The painted map into Dc over Frame; false when the tool's picture is
  // not the painted map.
  bool Paint(HDC Dc, const TRect& Frame);
  // After the picture tool's size changed: Smooth mode renders again, a
  // recording drawn larger than it was made for is made again; then a new
  // paint is asked for.
  void Resize();

  // --- Smooth mode ---
  TMapSmoothImage& Smooth() const { return *FSmooth; }
  // The map picture's rectangle as the picture tool will place it.
  TRect PictureRect() const;
  // What Smooth mode renders now.
  TSmoothScene SmoothScene() const;
  // Renders into a bitmap of the picture rectangle's size and draws the
  // isolines of the metafile over it. False when Smooth mode failed.
  bool DrawSmooth();
  bool RebuildSmooth();
  bool ResetSmooth();
  // Switches Smooth mode and redraws; false when it is not available.
  bool SetSmoothMode(bool On);

private:
  TCustomAxisPanel* FChart;
  TChartImageTool*& FImage;
  TPointSeries*& FExtent;
  TMapPictureSource FSource;
  std::function<void(const std::string&)> FSay;
  std::unique_ptr<TMetafile> FMetafile;
  Integer FRecordedSide = 0;
  // The tool's graphic that stands for the painted map (null: none).
  const TGraphic* FPaintedGraphic = nullptr;
  std::unique_ptr<TMapSmoothImage> FSmooth;

  void DrawContours(TCanvas* Canvas, Double UnitsX, bool Bands);
  void ShowPainted();
  void NotRecorded(const std::string& Why);
  void SmoothFailed();
};

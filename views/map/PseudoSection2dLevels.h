#pragma once
// The contour map's colours and levels: the fill and isoline palettes, the
// colour limits (robust, the user's, those in force), the levels with their
// band and line colours and isoline switches, the contouring values, and
// the colour bar that shows them beside the map. TMapLevels holds them; the
// map keeps one and shows its fields under their own names.
#include "views/map/PseudoSection2dContours.h"
#include "views/map/PseudoSection2dFiles.h"

#include "survey/DataConfig.h"
#include "survey/PseudoSection2dTriangulation.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TCanvas;
class TGradPalette;
class TPlotFont;

class TMapLevels {
public:
  TMapLevels();
  ~TMapLevels();
  TMapLevels(const TMapLevels&) = delete;
  TMapLevels& operator=(const TMapLevels&) = delete;

  // The palettes, the colour bar's font and the named colours, made when
  // the chart is built for use (not while it is designed).
  void MakePalettes();
  TGradPalette* FillPalette() const { return FFill.get(); }
  TGradPalette* LinePalette() const { return FLine.get(); }
  TPlotFont* ColorBarFont() const { return FBarFont.get(); }

  Integer FLevelCount = 15;
  Double FColorMax = 0, FColorMin = 0;
  Double FUserMax = NoDataValue, FUserMin = NoDataValue;
  Double FRobustMax = 0, FRobustMin = 0;
  bool FFixedLimits = false;
  bool FShowIsolines = true;
  bool FLogColorScale = false;
  bool FShowColorBar = true;
  bool FCustomLevels = false;
  arofdoubleM FLevels;
  // The one value of a flat set (values closer than NarrowSpan of their
  // size), which the colour bar shows alone and the map in one band; the
  // no-data value otherwise.
  Double FFlatValue = NoDataValue;
  static constexpr Double NarrowSpan = OneValueSpan;
  std::vector<bool> FLevelLines;
  arofintM FFillColors, FLineColors;
  // The isolines' styles as a level file named them (TMapLevelSet::LineStyles).
  std::vector<std::string> FLineStyles;
  std::string FColorBarTitle;
  // The 99 named colours of level files and the level dialog.
  std::vector<scr> FNamedColours;

  // The colour bar, the log scale, the palettes and the level count as a
  // new chart has them.
  void SetDefaults();
  // The colour limits from the values of vertices 1..N: the robust ones,
  // those in force, and the flat value.
  void RenewLimits(const ar3d& Vertices, Integer N);
  // Levels, their band and line colours and the contouring values of
  // vertices 1..Count, from the colour limits (nothing without a level
  // count, 3 triangles, 2 vertices).
  void Compute(const ar3d& Vertices, Integer Count, Integer TriangleCount);
  // The vertices' values for contouring: those lying on a level moved off it.
  const arofdoubleM& ContourValuesInUse() const { return FContourValues; }
  // The levels with their colours and isoline switches.
  TMapLevelSet LevelSet() const;

  // Writes the bar's title at (X, Y) on Canvas (as the chart writes its
  // texts, which may be HTML).
  using TTitleWriter = std::function<void(TCanvas* Canvas, Integer X, Integer Y, const std::string& Title)>;
  // The colour bar: one band per fill colour, top band highest, ticks and
  // labels at the levels (labels that would overlap are left out), the title
  // above, a black frame. SmoothRamp: the bands show the fill palette's
  // texture colours row by row, as Smooth mode colours the map.
  void DrawColorBar(Integer X0, Integer Y0, TCanvas* Canvas, const std::string& Title, Integer Height,
                    Integer Width, bool SmoothRamp, const TTitleWriter& WriteTitle);

private:
  // The band of the flat value (the first level at or above it), within the
  // band colours.
  size_t FlatBand() const;
  // The value the flat set is contoured as: inside FlatBand, clear of its levels.
  Double FlatContourValue() const;

  std::unique_ptr<TGradPalette> FFill, FLine;
  std::unique_ptr<TPlotFont> FBarFont;
  arofdoubleM FContourValues;
};

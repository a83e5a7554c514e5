#pragma once
// The plan-graph renderer of the main chart: its per-line point lists, the
// line names and the data extent that the main window fills, the displayed
// quantity, and the logarithmic flags of the three quantities.
#include "chart/engine/series/PlotEnginePointer.h"
#include "survey/DataConfig.h"
#include "platform/classes/Object.h"
#include "platform/controls/Controls.h"
#include "platform/graphics/Graphics.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class TChartImageTool;
class TChartSeries;
class TCustomChart;
class TPointSeries;
class TPseudoSection2d;
class TPlanSeriesWatch;
class TRasterBatch;

// Per displayed quantity (0 measured value, 1 apparent resistivity,
// 2 apparent conductivity): 1 when the quantity is shown as log10 values.
// 0, 1, 1 at start.
extern std::array<Byte, 3> LogScaleFlags;

// The six key colours of the plan-graph ramp sit at 0, 0.25, 0.5, 0.5, 0.75
// and 1: keys 2 and 3 share the origin, so the ramp may jump there.
inline constexpr Integer PlanGraphKeyCount = 6;
// Defaults: blue, green, white, white, yellow, red.
extern const std::array<TColor, 6> DefaultPlanGraphKeys;

// A ramp of N + 1 colours through the enabled keys, linear in red, green and
// blue between neighbouring enabled keys; black below the first and above
// the last enabled key (all black with fewer than two).
arofintM BuildColorRamp(Integer N, const arofintM& Keys, const std::vector<bool>& Enabled);
// Red, green and blue over 255 and alpha 1.
void ColorToGLRGBA(TColor Colour, float Rgba[4]);

// A corner of a band polygon: map coordinates and the value it stands for
// (the origin on the survey line itself).
struct TBandVertex {
  Double X = 0, Y = 0, Value = 0;
};
using TBandPolygon = std::vector<TBandVertex>;
// The outer edge of a band where it left the last station.
struct TBandEdge {
  Double X = 0, Y = 0, Value = 0;
  bool Valid = false;  // false before the first station and after one without a value
};

// Set while a wheel step is being handled (its repaint included), so that a
// wheel event arriving meanwhile does not act twice.
extern Byte BandRenderBusy;

// The largest band image: the image tool stretches a smaller one over a
// larger picture rectangle.
inline constexpr Integer MaxBandImageSide = 16384;
inline constexpr Integer MaxBandImagePixels = 16 * 1024 * 1024;

class setting : public TPersistent {
  SURVEY_CLASS(setting, TPersistent)
public:
  setting();
  ~setting() override;

  // One point list per survey line, in station order; every point carries
  // the index of its record in the main window's table.
  // Changing the points through it draws the bands anew at the next paint.
  std::vector<aroffloat3dM1>& LinePoints() {
    FBandsKey.clear();
    return FLinePoints;
  }
  const std::vector<aroffloat3dM1>& LinePoints() const { return FLinePoints; }
  // The name of each line, parallel to LinePoints.
  const arofstrM& LineNames() const { return FLineNames; }
  Integer LineCount() const { return static_cast<Integer>(FLinePoints.size()); }
  // Replaces the lines. ERangeError when Names is not parallel to Points.
  void SetLines(std::vector<aroffloat3dM1> Points, arofstrM Names);
  // Empties the point lists and the names.
  void ClearLines();

  // The data extent, written by the main window.
  Double MinX() const { return FMinX; }
  void SetMinX(Double Value) { FMinX = Value; }
  Double MaxX() const { return FMaxX; }
  void SetMaxX(Double Value) { FMaxX = Value; }
  Double MinY() const { return FMinY; }
  void SetMinY(Double Value) { FMinY = Value; }
  Double MaxY() const { return FMaxY; }
  void SetMaxY(Double Value) { FMaxY = Value; }

  // The displayed quantity (0, 1, 2); selects the entry of LogScaleFlags.
  Integer Quantity() const { return FQuantity; }
  // ERangeError outside 0..2: the quantity indexes LogScaleFlags.
  void SetQuantity(Integer Value);

  // --- appearance -----------------------------------------------------------------
  // 0 plan graphs (bands), 1 points map.
  Integer Mode() const { return FMode; }
  void SetMode(Integer Value);
  // Gives the keys, point size, transparency and second colour their
  // defaults the first time (the chart's first switch to these views).
  void EnsureDefaults();
  const arofintM& KeyColors() const { return FKeyColors; }
  const std::vector<bool>& KeyEnabled() const { return FKeyEnabled; }
  // Index 0..5 (ERangeError otherwise); the ramp follows.
  void SetKeyColor(Integer Index, TColor Value);
  void SetKeyEnabled(Integer Index, bool Value);
  Integer PointSize() const { return FPointSize; }
  void SetPointSize(Integer Value);  // held to 2..40
  Integer Transparency() const { return FTransparency; }
  void SetTransparency(Integer Value);  // held to 0..100
  TColor SecondColor() const { return FSecondColor; }
  void SetSecondColor(TColor Value) { FSecondColor = Value; }

  // --- value range and colours ------------------------------------------------------
  Double Origin() const { return FOrigin; }
  Double RangeMin() const { return FRangeMin; }
  Double RangeMax() const { return FRangeMax; }
  Double BandScale() const { return FBandScale; }
  void SetRange(Double Minimum, Double Origin, Double Maximum);
  void SetBandScale(Double Value) { FBandScale = Value; }
  // The 257 ramp colours, index 0 at the range minimum.
  const arofintM& RampColors() const { return FRampColors; }
  void RebuildRamp();
  // Origin, range and band scale from the stations' values: the median and
  // twice the mean deviation from it each way, rounded by the deviation's
  // size. Stations without a value take no part; with none the range is
  // -1..1 around 0.
  void ComputeValueRange(Integer Quantity);
  // The ramp colour of a value; clNone for a station without a value.
  TColor ColorOfValue(Double Value) const;
  // The colour of the points map of one value (a uniform half-space), which
  // every point and the colour bar take: the value's ramp colour, or where
  // that is the chart's background (the ramp's white middle on a white
  // chart) the nearest ramp colour that shows on it; clNone for values that
  // are not one. Set when the series are filled.
  TColor OneValueColour() const { return FOneValueColour; }
  Double OneValue() const { return FOneValue; }
  // The ramp coordinate of a value (not held to 0..1: the bands' colours
  // are clamped to the ramp's ends).
  Double TextureCoordinate(Double Value) const;

  // --- settings string ----------------------------------------------------------------
  // " k0 .. k5 e0 .. e5 size transparency min max origin scale minx maxx miny maxy second";
  // nothing before the defaults are set.
  void SettingsToString(std::string& Text) const;
  // Fewer than 22 tokens change nothing; a token that does not read raises
  // EConvertError naming it, and changes nothing.
  void SettingsFromString(const std::string& Text);

  // One wheel step: the points map's point size by one (2..40), the bands'
  // scale by 1.2. False when nothing changed.
  bool WheelStep(bool Up);

  // --- band geometry -------------------------------------------------------------------
  // Smoothed directions (tx, ty) along line Line in pixel proportions, given
  // the axis units per pixel.
  std::vector<std::pair<Double, Double>> LineDirections(Integer Line, Double UnitsPerPixelX,
                                                        Double UnitsPerPixelY) const;
  // The band polygons of line Line for its values (Second: its second
  // values), in map coordinates: per segment a quadrilateral, or two
  // triangles meeting on the line where the values cross the origin. A
  // station without a value draws no band; the next one starts afresh.
  std::vector<TBandPolygon> LineBands(Integer Line, Double UnitsPerPixelX, Double UnitsPerPixelY,
                                      bool Second = false) const;
  // The same polygons handed one by one to Visit(const TBandVertex*, size_t)
  // (defined in Graph112Internal.h).
  template <typename TVisit>
  void ForEachLineBand(Integer Line, Double UnitsPerPixelX, Double UnitsPerPixelY, bool Second, TVisit&& Visit) const;

  // --- the chart -------------------------------------------------------------------------
  // The owning chart; its map image tool and extent series are handed over
  // before AttachToChart.
  TPseudoSection2d* FChart = nullptr;
  TChartImageTool* FImageTool = nullptr;
  TPointSeries* FExtentSeries = nullptr;
  // Defaults on first use, the chart's hooks, the image tool on the extent
  // series, the label series; the wheel reaches the handlers below.
  void AttachToChart();
  // Fills (Fill) or rebuilds (Rebuild, or a changed line count) one series
  // per line: error series carrying the bands in plan graphs, point series
  // coloured by value in the points map.
  void BuildLineSeries(bool Fill, bool Rebuild);
  // The line series (null where one was freed elsewhere) and the label series.
  const std::vector<TChartSeries*>& LineSeries() const { return FLineSeries; }
  TPointSeries* LabelSeries() const { return FLabelSeries; }
  // Frees the line series (the chart's kind changes), and the label series.
  void FreeLineSeries();
  void FreeLabelSeries();
  // The line names as marks at the ends of the lines (empty for a hidden line).
  void PlaceLineLabels();
  // Follows the size of the image tool's picture rectangle: the band image at
  // that size and the bands drawn again.
  void ResizeImage();
  // After the settings dialog: the points map's transparency, the texture
  // and the bands again, and a repaint.
  void ApplySettings();

  // --- chart hooks ------------------------------------------------------------------------
  void BeforeDrawChart(TObject* Sender);
  // Pixels the plot keeps free inside its frame at each end of both axes
  // (by the axes' start and end positions): the largest
  // amplitude of the graphs (the points' size on the points map), so that
  // the graphs of the edge lines stay inside the frame.
  Integer AmplitudeMargin() const;
  // The image tool's hook, after the axes of the paint are laid out.
  void BeforeDrawImage(TObject* Sender);
  void AfterDrawChart(TObject* Sender);
  void WheelDown(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled);
  void WheelUp(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled);
  // A click marks its line red and on top; a second click clears the mark.
  void HighlightClickedLine(TCustomChart* Sender, TChartSeries* Series, Integer ValueIndex, TMouseButton Button,
                            TShiftState Shift, Integer X, Integer Y);
  void LegendToggled(TObject* Sender);
  // The points map's pointer: none for a station without a value.
  TSeriesPointerStyle StationPointerStyle(TChartSeries* Sender, Integer ValueIndex);
  // Turns the line's name along the line's last segment.
  void LabelMarkAngle(TChartSeries* Sender, Integer ValueIndex, std::string& MarkText);

  // --- band rendering -----------------------------------------------------------------------
  // The ramp's first 256 colours as the bands' colours; the bands are drawn
  // anew at the next render.
  void BuildColorTexture();
  // Every active plan-graph line's band into the image tool's picture, on
  // MachineWorkers() workers (the same picture on any number of them).
  void RenderBands();
  Integer ImageWidth() const { return FImageWidth; }
  Integer ImageHeight() const { return FImageHeight; }
  // Axis units per pixel at the last render.
  Double UnitsPerPixelX() const { return FUnitsPerPixelX; }
  Double UnitsPerPixelY() const { return FUnitsPerPixelY; }
  // Why the last band image could not be drawn ("" when it was).
  const std::string& RenderError() const { return FRenderError; }

private:
  friend class TPlanSeriesWatch;
  // The line's bands as polygons and lines of the raster for a picture
  // Height rows high, in the order they are drawn (fills, outlines, the
  // second values' lines). Reads only: lines are added side by side.
  void AddSeriesBands(Integer Line, TChartSeries* Series, Integer Height, std::vector<TRasterBatch>& Batches) const;
  void AddLinePoints(Integer Line, TChartSeries* Series);
  // The line's points added to its series in one step; false (nothing
  // added) where they must go one by one. Safe on a worker.
  bool AppendLinePoints(Integer Line, TChartSeries* Series) const;
  // Every line series filled with its points (the series empty before).
  void FillLineSeries();
  // The index of a value's colour in the ramp (the ramp not empty).
  Integer RampIndex(Double Value) const;
  // The colour of a point on the points map (OneValueColour where set).
  TColor PointColour(Double Value) const;
  // OneValueColour for the values of now, with the one value.
  TColor FindOneValueColour(Double& Value) const;
  TColor FOneValueColour = clNone;
  Double FOneValue = 0;
  void Say(const std::string& Text);
  void WheelTurned(bool Up, bool& Handled);

  std::vector<TChartSeries*> FLineSeries;
  TPointSeries* FLabelSeries = nullptr;
  std::unique_ptr<TPlanSeriesWatch> FWatch;
  Integer FImageWidth = 0, FImageHeight = 0;
  // The band colours: the ramp's first 256 (empty until built).
  std::vector<TColor> FBandColours;
  Double FUnitsPerPixelX = 0, FUnitsPerPixelY = 0;
  std::string FRenderError;
  // What the band image in the picture was drawn from: a repaint with the
  // same (the same size, axes, series, range and colours, and lines left
  // alone) keeps the image instead of drawing a million stations again.
  std::vector<Double> FBandsKey;
  std::vector<Double> BandsKey() const;

  std::vector<aroffloat3dM1> FLinePoints;
  arofstrM FLineNames;
  Double FMinX = 0.0;
  Double FMaxX = 0.0;
  Double FMinY = 0.0;
  Double FMaxY = 0.0;
  Integer FQuantity = 0;
  Integer FMode = 0;
  Double FOrigin = 0, FBandScale = 0, FRangeMax = 0, FRangeMin = 0;
  arofintM FRampColors;
  Integer FTransparency = 0;
  arofintM FKeyColors;
  TColor FSecondColor = 0;
  std::vector<bool> FKeyEnabled;
  Integer FPointSize = 0;
};

// Values that span less than this part of their size are taken as one value
// (a uniform half-space): the plan graphs and the contour map draw them flat.
inline constexpr Double NarrowRelativeSpan = 1e-5;
// Whether values from Least to Most are one value by that measure (Log: the
// values are logarithms).
bool IsOneValue(Double Least, Double Most, bool Log);

// The colour bar beside the legend: the ramp from the maximum (top row) to
// the minimum, at least 21 and at most 151 rows, with the maximum, origin and
// minimum written beside it.
void DrawColorBar(setting& Renderer, Integer X, TCanvas* Canvas, Integer BarWidth, Integer YOffset);
// How far the bar with its labels reaches right of its left edge.
Integer ColorBarWidth(const setting& Renderer, TCanvas* Canvas, Integer BarWidth);

// Texts for labels of the given values, with the fewest decimals (at least
// those NumberToText gives adaptively) that tell apart every two values that
// differ: nearly constant data (36.9998 and 37.00005) must not read "37.0"
// twice.
std::vector<std::string> DistinctNumberTexts(const std::vector<Double>& Values);

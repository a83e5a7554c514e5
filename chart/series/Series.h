#pragma once
// Line and point series: values drawn as connected lines (straight, as
// stairs, as 3-D ribbons) and as free-standing pointers, with error whiskers,
// click tests, legend symbols, shadow and outline; bar series side by side
// or stacked, in their bar styles; the registration of the standard series
// types and the series settings string.
#include "chart/engine/PlotEngine.h"

#include <memory>
#include <string>
#include <vector>

SURVEY_ENUM(TCustomSeriesStack, cssNone, cssOverlap, cssStack, cssStack100);

class TCustomSeries;
using TSeriesClickPointerEvent = TEvent<void(TCustomSeries* Sender, Integer ValueIndex, Integer X, Integer Y)>;
using TOnGetPointerStyle = TEvent<TSeriesPointerStyle(TChartSeries* Sender, Integer ValueIndex)>;

// A series drawn with a line pen (the element pen).
class TCustomLineSeries : public TChartSeries {
  SURVEY_CLASS(TCustomLineSeries, TChartSeries)
public:
  explicit TCustomLineSeries(TComponent* AOwner) : TChartSeries(AOwner) {}
  TChartPen* LinePen() const { return Pen(); }
  void SetLinePen(TChartPen* Value) { SetPen(Value); }
  static void Publish(TPublisher<TCustomLineSeries>& P);
};

// Lines, stairs, ribbons and pointers; the base of the line, point, area and
// financial series.
class TCustomSeries : public TCustomLineSeries {
  SURVEY_CLASS(TCustomSeries, TCustomLineSeries)
public:
  explicit TCustomSeries(TComponent* AOwner);
  ~TCustomSeries() override;

  // --- settings ---
  TChartBrush* AreaChartBrush() const { return FAreaChartBrush.get(); }
  void SetAreaChartBrush(TChartBrush* Value) { FAreaChartBrush->Assign(Value); }
  TChartBrushStyle AreaBrush() const { return FAreaChartBrush->Style(); }
  void SetAreaBrush(TChartBrushStyle Value) { FAreaChartBrush->SetStyle(Value); }
  TColor AreaColor() const { return FAreaColor; }
  void SetAreaColor(TColor Value) { ChangeColorField(FAreaColor, Value); }
  TChartPen* AreaLinesPen() const { return FAreaLinesPen.get(); }
  void SetAreaLinesPen(TChartPen* Value) { FAreaLinesPen->Assign(Value); }
  bool ClickableLine() const { return FClickableLine; }
  void SetClickableLine(bool Value) { ChangeBooleanField(FClickableLine, Value); }
  bool ColorEachLine() const { return FColorEachLine; }
  void SetColorEachLine(bool Value) { ChangeBooleanField(FColorEachLine, Value); }
  bool Dark3D() const { return FDark3D; }
  void SetDark3D(bool Value) { ChangeBooleanField(FDark3D, Value); }
  bool DrawArea() const { return FDrawArea; }
  void SetDrawArea(bool Value) { ChangeBooleanField(FDrawArea, Value); }
  bool LinksPoints() const { return FLinksPoints; }
  void SetLinksPoints(bool Value) { ChangeBooleanField(FLinksPoints, Value); }
  bool InvertedStairs() const { return FInvertedStairs; }
  void SetInvertedStairs(bool Value) { ChangeBooleanField(FInvertedStairs, Value); }
  Integer LineHeight() const { return FLineHeight; }
  void SetLineHeight(Integer Value) { ChangeIntegerField(FLineHeight, Value); }
  TChartBrushStyle LineBrush() const { return Brush()->Style(); }
  void SetLineBrush(TChartBrushStyle Value) { Brush()->SetStyle(Value); }
  TChartHiddenPen* OutLine() const { return FOutLine.get(); }
  void SetOutLine(TChartHiddenPen* Value) { FOutLine->Assign(Value); }
  TSeriesPointer* Pointer() const { return FPointer.get(); }
  void SetPointer(TSeriesPointer* Value) { FPointer->Assign(Value); }
  TPlotShadow* Shadow() const { return FShadow.get(); }
  void SetShadow(TPlotShadow* Value) { FShadow->Assign(Value); }
  TCustomSeriesStack Stacked() const { return FStacked; }
  // Also sets every series of the chart of this series' class.
  void SetStacked(TCustomSeriesStack Value);
  bool Stairs() const { return FStairs; }
  void SetStairs(bool Value) { ChangeBooleanField(FStairs, Value); }
  virtual TPlotGradient* Gradient() const { return FGradient.get(); }
  void SetGradient(TPlotGradient* Value) { FGradient->Assign(Value); }
  // Percent 0..100 of the area and stairs fills (ERangeError outside).
  virtual TPlotTransparency Transparency() const { return FTransparency; }
  virtual void SetTransparency(TPlotTransparency Value);

  TSeriesClickPointerEvent OnClickPointer;
  TOnGetPointerStyle OnGetPointerStyle;

  // --- operations ---
  virtual Integer MarkCalloutDistance();
  virtual bool PointerHitTest(Integer ValueIndex, Integer PointX, Integer ClickY, Integer ClickX, Integer PointY);
  // Called before the pointer of ValueIndex is hit-tested.
  virtual void PreparePointerForIndex(Integer ValueIndex) { (void)ValueIndex; }
  // Pixel where the fill of ValueIndex starts: the top of the stack below,
  // else the end of the mandatory axis.
  virtual Integer AreaOriginPosition(Integer ValueIndex);
  // The sum of the same-sign values at ValueIndex of the same-kind series
  // listed before this one (every one of them with IncludeSelf).
  Double StackedBelow(Integer ValueIndex, bool IncludeSelf);
  // The pixel of Value stacked on the series below (percent of the whole
  // stack with cssStack100), on the mandatory axis.
  Integer StackedPixel(Integer ValueIndex, Double Value);
  bool IsStacked() const { return FStacked == cssStack || FStacked == cssStack100; }
  virtual void DrawPointerAt(Integer X, Integer Y, Integer ValueIndex, TColor Colour);
  TColor AreaColorOf(TColor Colour) const;
  static TBrushStyle BrushPatternOfIndex(Integer Index);

  // --- series base overrides ---
  std::string EditorClassName() const override { return "TCustomSeriesEditor"; }
  void SetParentChart(TCustomAxisPanel* Value) override;
  void HorizMarginsNeeded(Integer& Left, Integer& Right) override;
  void VertMarginsNeeded(Integer& Top, Integer& Bottom) override;
  void PaintAllPoints() override;
  void PaintLegendShape(Integer Index, const TRect& Rect) override;
  void PaintPointMark(Integer Index, const std::string& Text, TSeriesMarkPosition* Position) override;
  void PaintPointAt(Integer Index) override;
  Integer PointIndexAtPixel(Integer X, Integer Y) override;
  void TakeSettingsFrom(TPersistent* Source) override;
  void AssignZOrder() override;
  Double HighestX() override;
  Double HighestY() override;
  Double LowestX() override;
  Double LowestY() override;
  Integer ScreenXOfPoint(Integer Index) override;
  Integer ScreenYOfPoint(Integer Index) override;

  // Cleared, every area segment is drawn on its own (the merged drawing of
  // the segments inside one pixel column must give the same pixels).
  bool MergeColumns = true;

  // Drawing state, rewritten by every PaintPointAt.
  Integer OriginPixel = 0, PreviousOriginPixel = 0;
  Integer PreviousX = 0, PreviousY = 0;
  TColor PreviousColor = 0;
  Double DarkSlope = 0;

  static void Publish(TPublisher<TCustomSeries>& P);

protected:
  // The area fill between the previous point and (X, Y), down to the origin.
  virtual void DrawAreaSegment(Integer X, Integer Y, Integer ValueIndex, TColor Colour, bool IsLast);
  // The extremes of the mandatory values with the stacking applied.
  Double StackedHighest(Double Base);
  Double StackedLowest(Double Base);
  void DrawSegment(Integer X, Integer Y, Integer ValueIndex, TColor Colour, bool IsLast);
  void DrawWhiskers(Integer X, Integer ValueIndex);
  Integer EdgeYOfEnteringSegment(Integer Index, Integer EdgePixel);
  void DrawLegendLine(TColor Colour, const TRect& Rect);
  // The points of the visible range, area segments that stay inside one
  // pixel column merged where that gives the same pixels.
  void PaintVisiblePoints();
  bool CanMergeAreaColumns();
  void PaintMergedAreaColumns();
  bool PaintRepeatedPointers();

  std::unique_ptr<TChartBrush> FAreaChartBrush;
  TColor FAreaColor = clDefault;
  std::unique_ptr<TChartPen> FAreaLinesPen;
  bool FColorEachLine = true;
  bool FDark3D = true;
  bool FDrawArea = false;
  bool FLinksPoints = false;
  bool FInvertedStairs = false;
  Integer FLineHeight = 0;
  std::unique_ptr<TChartHiddenPen> FOutLine;
  std::unique_ptr<TSeriesPointer> FPointer;
  std::unique_ptr<TPlotShadow> FShadow;
  TCustomSeriesStack FStacked = cssNone;
  bool FStairs = false;
  TPlotTransparency FTransparency = 0;
  std::unique_ptr<TPlotGradient> FGradient;
  bool FClickableLine = true;

private:
  // While the series paints its points: the active series of its stack in
  // chart order (with their point counts) and the stack sums of the last
  // point asked, so that a point's pixel and origin walk the stack once.
  std::vector<std::pair<TChartSeries*, Integer>> FStackMembers;
  Integer FStackSelf = -1, FStackIndex = -1;
  Double FStackBelow = 0, FStackTotal = 0;
  bool FStackCached = false;
};

class TLineSeries : public TCustomSeries {
  SURVEY_CLASS(TLineSeries, TCustomSeries)
public:
  explicit TLineSeries(TComponent* AOwner);
  std::vector<std::string> ListGalleryVariants() const override;
  void ApplyGalleryVariant(Integer Variant) override;
  void PrepareLegendCanvas(Integer Index, TColor& BackColor, TChartBrushStyle& BrushStyle) override;
  void TakeSettingsFrom(TPersistent* Source) override;
  static void Publish(TPublisher<TLineSeries>& P);
};

// X is the mandatory list: X drawn on the horizontal axis, points ordered by Y.
class THorizLineSeries : public TLineSeries {
  SURVEY_CLASS(THorizLineSeries, TLineSeries)
public:
  explicit THorizLineSeries(TComponent* AOwner);
  void PaintPointMark(Integer Index, const std::string& Text, TSeriesMarkPosition* Position) override;
  Integer MarkCalloutDistance() override;
};

class TPointSeries : public TCustomSeries {
  SURVEY_CLASS(TPointSeries, TCustomSeries)
public:
  explicit TPointSeries(TComponent* AOwner);
  std::string EditorClassName() const override { return "TSeriesPointerEditor"; }
  std::vector<std::string> ListGalleryVariants() const override;
  void ApplyGalleryVariant(Integer Variant) override;
  void SetColorEachPoint(bool Value) override;
  // The pointer's transparency.
  TPlotTransparency Transparency() const override { return FPointer->Transparency(); }
  void SetTransparency(TPlotTransparency Value) override { FPointer->SetTransparency(Value); }
  virtual bool OffersPointerGalleryVariants() const { return true; }
  void PrepareGalleryPreview(bool Colorful) override;
  void TakeSettingsFrom(TPersistent* Source) override;
  static void Publish(TPublisher<TPointSeries>& P);

private:
  void ApplyPointDefaults();
};

// --- Area series (SeriesArea.cpp) -------------------------------------------------------------

SURVEY_ENUM(TMultiArea, maNone, maStacked, maStacked100);

// Lines filled down to an origin: the axis end, YOrigin, or the series
// stacked below.
class TAreaSeries : public TCustomSeries {
  SURVEY_CLASS(TAreaSeries, TCustomSeries)
public:
  explicit TAreaSeries(TComponent* AOwner);
  bool UseYOrigin() const { return FUseYOrigin; }
  void SetUseYOrigin(bool Value) { ChangeBooleanField(FUseYOrigin, Value); }
  Double YOrigin() const { return FYOrigin; }
  void SetYOrigin(Double Value) { ChangeDoubleField(FYOrigin, Value); }
  // A view of Stacked.
  TMultiArea MultiArea() const;
  void SetMultiArea(TMultiArea Value);

  std::string EditorClassName() const override { return "TAreaSeriesEditor"; }
  std::vector<std::string> ListGalleryVariants() const override;
  void ApplyGalleryVariant(Integer Variant) override;
  void PaintLegendShape(Integer Index, const TRect& Rect) override;
  void PrepareLegendCanvas(Integer Index, TColor& BackColor, TChartBrushStyle& BrushStyle) override;
  Double HighestX() override;
  Double HighestY() override;
  Double LowestX() override;
  Double LowestY() override;
  bool PaintsSeriesForward(Integer Index) override;
  Integer AreaOriginPosition(Integer ValueIndex) override;
  void PrepareGalleryPreview(bool Colorful) override;
  void TakeSettingsFrom(TPersistent* Source) override;
  static void Publish(TPublisher<TAreaSeries>& P);

protected:
  bool FUseYOrigin = false;
  Double FYOrigin = 0;
};

// The horizontal area: X is the mandatory list, points ordered by Y.
class THorizAreaSeries : public TAreaSeries {
  SURVEY_CLASS(THorizAreaSeries, TAreaSeries)
public:
  explicit THorizAreaSeries(TComponent* AOwner);
  void PaintPointMark(Integer Index, const std::string& Text, TSeriesMarkPosition* Position) override;
  Integer DefaultSampleCount() const override { return 10; }
};

// --- Fast line series (SeriesFastLine.cpp) ----------------------------------------------------

// All points as one polyline with one pen: no pointers, areas or point colours.
class TFastLineSeries : public TCustomLineSeries {
  SURVEY_CLASS(TFastLineSeries, TCustomLineSeries)
public:
  explicit TFastLineSeries(TComponent* AOwner);

  // Off: an appended point draws its segment at once instead of repainting.
  bool AutoRepaint() const { return FAutoRepaint; }
  void SetAutoRepaint(bool Value) { ChangeBooleanField(FAutoRepaint, Value); }
  // Off: a point on the pixel of the last drawn one is skipped.
  bool DrawAllPoints() const { return FDrawAllPoints; }
  void SetDrawAllPoints(bool Value) { ChangeBooleanField(FDrawAllPoints, Value); }
  // Off: a null point breaks the line.
  bool IgnoreNulls() const { return FIgnoreNulls; }
  void SetIgnoreNulls(bool Value) { ChangeBooleanField(FIgnoreNulls, Value); }
  bool InvertedStairs() const { return FInvertedStairs; }
  void SetInvertedStairs(bool Value) { ChangeBooleanField(FInvertedStairs, Value); }
  bool Stairs() const { return FStairs; }
  void SetStairs(bool Value) { ChangeBooleanField(FStairs, Value); }

  // The series colour and the line pen's colour go together.
  void SetSeriesColor(TColor Value) override;
  void SetPen(TChartPen* Value) override;

  std::string EditorClassName() const override { return "TFastLineSeriesEditor"; }
  void HorizMarginsNeeded(Integer& Left, Integer& Right) override;
  void VertMarginsNeeded(Integer& Top, Integer& Bottom) override;
  void PaintAllPoints() override;
  void PaintLegendShape(Integer Index, const TRect& Rect) override;
  void PaintPointMark(Integer Index, const std::string& Text, TSeriesMarkPosition* Position) override;
  void PaintPointAt(Integer Index) override;
  void NotifyPointAdded(TChartSeries* Sender, Integer Index) override;
  void PrepareLegendCanvas(Integer Index, TColor& BackColor, TChartBrushStyle& BrushStyle) override;
  std::vector<std::string> ListGalleryVariants() const override;
  void ApplyGalleryVariant(Integer Variant) override;
  Integer PointIndexAtPixel(Integer X, Integer Y) override;
  void TakeSettingsFrom(TPersistent* Source) override;

  // The pixels of point Index (ERangeError outside the lists).
  TPoint PointPixels(Integer Index);
  // The last point drawn and where this paint's polyline began.
  TPoint LastPoint, StartPoint;
  // Cleared, every segment is drawn on its own (the merged drawing must
  // give the same pixels).
  bool MergeColumns = true;

  static void Publish(TPublisher<TFastLineSeries>& P);

private:
  void PrepareLineCanvas();
  void MoveToPixel(TPoint P);
  void LineToPixel(TPoint P);
  bool CanMergeColumns();
  void PaintMergedColumns(Integer Start, Integer Last);

  bool FAutoRepaint = true;
  bool FDrawAllPoints = true;
  bool FIgnoreNulls = true;
  bool FInvertedStairs = false;
  bool FStairs = false;
  std::vector<Integer> FXPixels, FYPixels;
};

// --- Bar series (SeriesBar.cpp) --------------------------------------------------------------

SURVEY_ENUM(TBarStyle, bsRectangle, bsPyramid, bsInvPyramid, bsCilinder, bsEllipse, bsArrow, bsRectGradient, bsCone,
            bsBevel, bsSlantCube, bsDiamond, bsInvArrow, bsInvCone);
SURVEY_ENUM(TMultiBar, mbNone, mbSide, mbStacked, mbStacked100, mbSideAll, mbSelfStack);

class TCustomBarSeries;
using TGetBarStyleEvent = TEvent<void(TCustomBarSeries* Sender, Integer ValueIndex, TBarStyle& TheBarStyle)>;

// The gradient of gradient bars; its end colour is each bar's own colour.
class TBarSeriesGradient : public TCustomPlotGradient {
  SURVEY_CLASS(TBarSeriesGradient, TCustomPlotGradient)
public:
  explicit TBarSeriesGradient(TNotifyEvent ChangeHandler = nullptr);
  void Assign(TPersistent* Source) override;
  // The end colour runs from StartColor to the bar colour by the bar's value.
  bool Relative() const { return FRelative; }
  void SetRelative(bool Value);
  static void Publish(TPublisher<TBarSeriesGradient>& P);

private:
  bool FRelative = false;
};

// Which way the bars run: up from the horizontal axis (the values are Y) or
// along it from the vertical axis (the values are X).
enum class TBarOrientation { Vertical, Horizontal };

// Bars from an origin to each value; several bar series of one chart share
// a position side by side or stacked (MultiBar). Both orientations share the
// layout, stacking, extremes, margins, painting order and click test: the
// category axis runs across the bars, the value axis along them.
class TCustomBarSeries : public TChartSeries {
  SURVEY_CLASS(TCustomBarSeries, TChartSeries)
public:
  explicit TCustomBarSeries(TComponent* AOwner, TBarOrientation Orientation = TBarOrientation::Vertical);
  ~TCustomBarSeries() override;
  TBarOrientation Orientation() const { return FOrientation; }

  // --- settings ---
  bool AutoBarSize() const { return FAutoBarSize; }
  void SetAutoBarSize(bool Value) { ChangeBooleanField(FAutoBarSize, Value); }
  bool AutoMarkPosition() const { return FAutoMarkPosition; }
  void SetAutoMarkPosition(bool Value) { ChangeBooleanField(FAutoMarkPosition, Value); }
  TChartBrush* BarBrush() const { return Brush(); }
  void SetBarBrush(TChartBrush* Value) { SetBrush(Value); }
  TChartPen* BarPen() const { return Pen(); }
  void SetBarPen(TChartPen* Value) { SetPen(Value); }
  TBarStyle BarStyle() const { return FBarStyle; }
  void SetBarStyle(TBarStyle Value);
  Integer BarWidthPercent() const { return FBarWidthPercent; }
  void SetBarWidthPercent(Integer Value) { ChangeIntegerField(FBarWidthPercent, Value); }
  Integer BevelSize() const { return FBevelSize; }
  void SetBevelSize(Integer Value) { ChangeIntegerField(FBevelSize, Value); }
  bool Dark3D() const { return FDark3D; }
  void SetDark3D(bool Value) { ChangeBooleanField(FDark3D, Value); }
  Integer DepthPercent() const { return FDepthPercent; }
  void SetDepthPercent(Integer Value) { ChangeIntegerField(FDepthPercent, Value); }
  TBarSeriesGradient* Gradient() const { return FGradient.get(); }
  void SetGradient(TBarSeriesGradient* Value) { FGradient->Assign(Value); }
  TMultiBar MultiBar() const { return FMultiBar; }
  // Also sets MultiBar and SideMargins of every same-kind series of the chart.
  void SetMultiBar(TMultiBar Value);
  Integer OffsetPercent() const { return FOffsetPercent; }
  void SetOffsetPercent(Integer Value) { ChangeIntegerField(FOffsetPercent, Value); }
  bool SideMargins() const { return FSideMargins; }
  void SetSideMargins(bool Value);
  Integer StackGroup() const { return FStackGroup; }
  void SetStackGroup(Integer Value) { ChangeIntegerField(FStackGroup, Value); }
  TChartHiddenPen* TickLines() const { return FTickLines.get(); }
  void SetTickLines(TChartHiddenPen* Value) { FTickLines->Assign(Value); }
  Byte BarTransparency() const { return FBarTransparency; }
  void SetBarTransparency(Byte Percent);
  bool UseYOrigin() const { return FUseYOrigin; }
  void SetUseYOrigin(bool Value) { ChangeBooleanField(FUseYOrigin, Value); }
  Double YOrigin() const { return FYOrigin; }
  void SetYOrigin(Double Value) { ChangeDoubleField(FYOrigin, Value); }
  Integer CustomBarWidth() const { return FCustomBarWidth; }
  void SetCustomBarWidth(Integer Value) { ChangeIntegerField(FCustomBarWidth, Value); }

  TGetBarStyleEvent OnGetBarStyle;

  // --- operations ---
  TBarStyle BarStyleOf(Integer ValueIndex);
  virtual bool OffersStackGalleryVariants() const { return true; }
  // The value a bar starts from: the stack below it, or YOrigin.
  virtual Double BarOriginValue(Integer ValueIndex, bool IncludeSelf);
  // Paints the bar of ValueIndex between the value-axis pixels A < B.
  virtual void PaintBar(Integer ValueIndex, Integer A, Integer B) { (void)ValueIndex; (void)A; (void)B; }
  // Pixel of the bar's start on the value axis; Default without UseYOrigin.
  Integer BarOriginPixel(Integer ValueIndex, Integer Default);
  // Computes BarSize from the layout and the category axis.
  void CalcBarSize();
  // The index of the series in its chart's list (-1 without a chart).
  Integer IndexInChart() const;

  // --- series base overrides ---
  void HorizMarginsNeeded(Integer& Left, Integer& Right) override;
  void VertMarginsNeeded(Integer& Top, Integer& Bottom) override;
  bool ZOrderShared() override;
  Double HighestX() override;
  Double HighestY() override;
  Double LowestX() override;
  Double LowestY() override;
  // Across the bars: where the bar begins; along them: the value end.
  Integer ScreenXOfPoint(Integer Index) override;
  Integer ScreenYOfPoint(Integer Index) override;
  bool PaintsSeriesForward(Integer Index) override;
  // The marks' extent along the value axis: the font height of vertical
  // bars, the mark's width (the widest for -1) of horizontal ones.
  virtual Integer MarkTextExtent(Integer ValueIndex);
  virtual bool BarContainsPoint(Integer ValueIndex, TPoint P);
  std::string EditorClassName() const override { return "TBarSeriesEditor"; }
  void SetParentChart(TCustomAxisPanel* Value) override;
  void PrepareBeforeChartDraw() override;
  void FindVisibleRange() override;
  void AssignZOrder() override;
  void ComputeDepthRange() override;
  std::vector<std::string> ListGalleryVariants() const override;
  void ApplyGalleryVariant(Integer Variant) override;
  void PaintLegendShape(Integer Index, const TRect& Rect) override;
  void PrepareLegendCanvas(Integer Index, TColor& BackColor, TChartBrushStyle& BrushStyle) override;
  void PaintAllPoints() override;
  void PaintPointAt(Integer Index) override;
  Integer PointIndexAtPixel(Integer X, Integer Y) override;
  Integer AddRandomPoints(Integer Count, bool OnlyMandatory) override;
  void PrepareGalleryPreview(bool Colorful) override;
  Integer DefaultSampleCount() const override;
  void TakeSettingsFrom(TPersistent* Source) override;

  // --- layout and drawing state (rewritten before each paint and bar) ---
  TRect BarBounds;
  Integer BarGroupCount = 0;
  Integer MaxBarSlots = -1;
  Integer BarOrder = 1;
  Integer PointsBefore = 0;
  Integer BarSize = 0;
  TColor BarColor = clDefault;
  // A data carrier: paints nothing, clicks find the nearest point.
  bool PointsOnly = false;

  static void Publish(TPublisher<TCustomBarSeries>& P);

protected:
  // Fills BarBounds for ValueIndex.
  virtual void CalcBarBounds(Integer ValueIndex) { (void)ValueIndex; }
  // Tick lines across the current bar at pixel P.
  virtual void DrawTickLine(Integer P, TBarStyle Style) { (void)P; (void)Style; }
  void DrawTickLines(Integer A, Integer B, TBarStyle Style);
  void PrepareBarCanvas();
  void PaintBarRectangle(Integer Left, Integer Top, Integer Right, Integer Bottom);
  void PaintGradientBar(Integer ValueIndex, TRect R);
  void PaintBevel();
  TColor RelativeGradientColor(Integer ValueIndex);
  // Pixels of the marks beside the bars (0 without marks).
  Integer MarksExtent(Integer ValueIndex);
  Double MaxMandatoryValue(Double Base);
  Double MinMandatoryValue(Double Base);
  // The category axis (across the bars) and the value axis.
  TChartAxis* CategoryAxis() const { return YMandatory() ? ActiveHorizAxis : ActiveVertAxis; }
  TChartAxis* ValueAxis() const { return YMandatory() ? ActiveVertAxis : ActiveHorizAxis; }
  bool Horizontal() const { return FOrientation == TBarOrientation::Horizontal; }
  // The pixel of a category value, and the start of the bar of Index across
  // the bars (left edge of vertical bars, top edge of horizontal ones).
  Integer CategoryToScreen(Double Value) const;
  Integer CategoryStartPixel(Integer Index);
  // The value-axis pixel a bar of Index starts from when UseYOrigin is off.
  Integer DefaultOriginPixel() const;
  // Margins for the marks at both ends of the value axis (LowSide: where
  // low values lie on an axis that is not inverted), and for the bars'
  // width at both ends of the category axis.
  void ValueMargins(Integer& LowSide, Integer& HighSide);
  void CategoryMargins(Integer& Low, Integer& High);
  // The stack below point ValueIndex and the whole stack at it (YOrigin
  // for both outside the stacked modes).
  void StackOfPoint(Integer ValueIndex, Double& Below, Double& Total);
  // The pixel of a stacked value (percent of Total with mbStacked100).
  Integer StackedPixel(Double Value, Double Total);
  // Both value-axis ends of a bar in one pass over the stack.
  void BarEndPixels(Integer ValueIndex, Integer Default, Integer& ValueEnd, Integer& Origin);
  // Group width for the margins (BarSize x groups, halved without side margins).
  Integer GroupWidth() const;
  void SpreadSharedSettings();

  bool FAutoBarSize = false;
  bool FAutoMarkPosition = true;
  TBarStyle FBarStyle = bsRectangle;
  Integer FBarWidthPercent = 70;
  Integer FBevelSize = 1;
  bool FDark3D = true;
  Integer FDepthPercent = 100;
  std::unique_ptr<TBarSeriesGradient> FGradient;
  TMultiBar FMultiBar = mbSide;
  Integer FOffsetPercent = 0;
  bool FSideMargins = true;
  Integer FStackGroup = 0;
  std::unique_ptr<TChartHiddenPen> FTickLines;
  Byte FBarTransparency = 0;
  bool FUseYOrigin = true;
  Double FYOrigin = 0;
  Integer FCustomBarWidth = 0;
  const TBarOrientation FOrientation;

private:
  // The series of this bar's stack, each with "listed before this one";
  // valid while the series paints its points.
  std::vector<std::pair<TCustomBarSeries*, bool>> FStackMembers;
  bool FStackMembersValid = false;
};

class TBarSeries : public TCustomBarSeries {
  SURVEY_CLASS(TBarSeries, TCustomBarSeries)
public:
  explicit TBarSeries(TComponent* AOwner);
  void PaintPointMark(Integer Index, const std::string& Text, TSeriesMarkPosition* Position) override;
  void PaintBar(Integer ValueIndex, Integer A, Integer B) override;
  static void Publish(TPublisher<TBarSeries>& P);

protected:
  void CalcBarBounds(Integer ValueIndex) override;
  void DrawTickLine(Integer P, TBarStyle Style) override;
};

// Bars along X at each Y position; X is the mandatory list.
class THorizBarSeries : public TCustomBarSeries {
  SURVEY_CLASS(THorizBarSeries, TCustomBarSeries)
public:
  explicit THorizBarSeries(TComponent* AOwner);
  void PaintPointMark(Integer Index, const std::string& Text, TSeriesMarkPosition* Position) override;
  void PaintBar(Integer ValueIndex, Integer A, Integer B) override;
  static void Publish(TPublisher<THorizBarSeries>& P);

protected:
  void CalcBarBounds(Integer ValueIndex) override;
  void DrawTickLine(Integer P, TBarStyle Style) override;
};

// --- Circled and pie series (SeriesPie.cpp) ------------------------------------------------------

#include "chart/series/SeriesPie.h"

// --- Registration and the settings string -----------------------------------------------------

// Enters the standard series types of this unit into RegisteredSeriesTypes
// (page "Standard"); repeated calls add nothing.
void RegisterSeriesClasses();

// The "~"-separated appearance of a series; "" for null.
std::string SeriesToSettingsString(TChartSeries* Series);
// Applies a settings string. False when the series or the text is absent,
// and when the string was refused (too short, another series type, an error
// series) so that nothing was applied.
bool SeriesFromSettingsString(TChartSeries* Series, const std::string& Text);

// Start-up of the series library: the series and tool classes for streaming,
// the gallery entries and the tool registry, the settings-string hook of the
// series base. Call once at program start, after the engine's start-up.
void RegisterChartSeriesClasses();

#pragma once
// Axes of a chart: the scale (linear, logarithmic, signed-logarithmic) and
// the conversions between values and pixels, the label steps and label
// values, the layout beside the plot rectangle and the drawing of lines,
// ticks, grids, labels and titles; custom axis labels, the grid pen, the
// chart's axes list and its custom axes collection.
#include "chart/engine/PlotEngineFwd.h"
#include "chart/engine/series/PlotEngineSeries.h"
#include "chart/engine/procs/PlotProcs.h"
#include "platform/classes/Classes.h"

#include <memory>
#include <string>
#include <vector>

SURVEY_DECLARE_EXCEPTION(AxisException, Exception);

// --- Scale functions and constants --------------------------------------------------------

// Pixel bound of the clamped linear conversion (67108863 on this platform).
extern Integer AxisPixelBound;

constexpr Double AxisMinimumStep = 1e-12;
constexpr Double AxisMinimumSpan = 1e-10;

// sign(x) * log10(|x| / c + 1), and its inverse sign(y) * c * (10^|y| - 1).
Double SignedLogScale(Double C, Double X);
Double SignedLogUnscale(Double C, Double Y);
// The nearest integer when X lies within 1e-10 of it, else the ceiling / floor.
Double CeilTolerant(Double X);
Double FloorTolerant(Double X);
// 1 -> 2, 2..5 -> 5, 5..10 -> 10, scaled by powers of ten; 1 for infinity.
Double NextNiceStep(Double X);
// Moves X by K signed-log units and snaps to a signed power of ten (0 inside
// the linear zone).
Double SignedLogStep(Double C, Double K, Double X);

SURVEY_ENUM(TAxisLabelStyle, talAuto, talNone, talValue, talMark, talText);
SURVEY_ENUM(TAxisLabelAlign, alDefault, alOpposite);
SURVEY_ENUM(TAxisLineMode, lmLine, lmCylinder, lmRectangle);

using TAxisTicks = std::vector<Integer>;

// (Sender axis, var X, var Y, var Z, var Text, var DrawLabel)
using TAxisDrawLabelEvent =
    TEvent<void(TChartAxis* Sender, Integer& X, Integer& Y, Integer& Z, std::string& Text, bool& DrawLabel)>;
// Chart hooks used by the axes: (axis, series or null, index or -1, var text)
using TAxisOnGetLabel =
    TEvent<void(TChartAxis* Sender, TChartSeries* Series, Integer ValueIndex, std::string& LabelText)>;
// (axis, label index, var stop, var value): leave Stop false to label Value.
using TAxisOnGetNextLabel = TEvent<void(TChartAxis* Sender, Integer LabelIndex, Double& LabelValue, bool& Stop)>;

// --- Small classes of the axis ------------------------------------------------------------------

class TChartAxisTitle : public TPlotCustomShape {
  SURVEY_CLASS(TChartAxisTitle, TPlotCustomShape)
public:
  explicit TChartAxisTitle(TCustomPlotPanel* Panel = nullptr);
  Integer Angle() const { return FAngle; }
  // Stored modulo 360.
  void SetAngle(Integer Value);
  // The angle the owning axis gives its title (0; 90 left, 270 right).
  Integer DefaultAngle() const { return FDefaultAngle; }
  void SetDefaultAngle(Integer Value) { FDefaultAngle = Value; }
  bool IsAngleStored() const { return FAngle != FDefaultAngle; }
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  void TakeSettingsFrom(TPersistent* Source) override;
  static void Publish(TPublisher<TChartAxisTitle>& P);

private:
  Integer FAngle = 0;
  Integer FDefaultAngle = 0;
  std::string FCaption;
};

// The axis line: a chart pen of width 2 with a line mode.
class TChartAxisPen : public TChartPen {
  SURVEY_CLASS(TChartAxisPen, TChartPen)
public:
  explicit TChartAxisPen(TNotifyEvent ChangeHandler = nullptr);
  TAxisLineMode LineMode() const { return FLineMode; }
  void SetLineMode(TAxisLineMode Value);
  void Assign(TPersistent* Source) override;
  static void Publish(TPublisher<TChartAxisPen>& P);

private:
  TAxisLineMode FLineMode = lmLine;
};

// Grid lines: dotted gray; ZPosition is the depth percent where side-wall
// grid lines start; Centered puts the lines between the ticks.
class TAxisGridPen : public TDottedGrayPen {
  SURVEY_CLASS(TAxisGridPen, TDottedGrayPen)
public:
  explicit TAxisGridPen(TNotifyEvent ChangeHandler = nullptr);
  Double ZPosition() const { return FZPosition; }
  void SetZPosition(Double Value);
  Double DefaultZPosition() const { return FDefaultZPosition; }
  void SetDefaultZPosition(Double Value) { FDefaultZPosition = FZPosition = Value; }
  bool IsZPositionStored() const { return FZPosition != FDefaultZPosition; }
  bool Centered() const { return FCentered; }
  void ChangeCentered(bool Flag);
  void Assign(TPersistent* Source) override;
  static void Publish(TPublisher<TAxisGridPen>& P);

private:
  Double FZPosition = 0;
  Double FDefaultZPosition = 0;
  bool FCentered = false;
};

class TAxisItems;

// A custom axis label: a value, an optional text, its own frame.
class TAxisItem : public TPlotCustomShape {
  SURVEY_CLASS(TAxisItem, TPlotCustomShape)
public:
  TAxisItem(TAxisItems* Owner, TCustomPlotPanel* Panel);
  const std::string& Text() const { return FText; }
  void SetText(const std::string& Value);
  Double Value() const { return FValue; }
  void SetValue(Double Value);
  TAxisItems* Items() const { return FItems; }
  static void Publish(TPublisher<TAxisItem>& P);

private:
  TAxisItems* FItems;
  std::string FText;
  Double FValue = 0;
};

// The custom labels of an axis (owned items) and their common look.
class TAxisItems : public TObject {
  SURVEY_CLASS(TAxisItems, TObject)
public:
  explicit TAxisItems(TChartAxis* Axis);
  ~TAxisItems() override;
  TAxisItem* Add(Double Value);
  TAxisItem* Add(Double Value, const std::string& Text);
  void CopyFrom(TAxisItems* Other);
  void Clear();
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  // ERangeError outside 0..Count-1.
  TAxisItem* ItemAt(Integer Index) const;
  TPlotShape* Format() const { return FFormat.get(); }
  TChartAxis* Axis() const { return FAxis; }

private:
  TChartAxis* FAxis;
  std::unique_ptr<TPlotShape> FFormat;
  std::vector<std::unique_ptr<TAxisItem>> FItems;
};

// --- The axis ------------------------------------------------------------------------------------------

class TChartAxis : public TCollectionItem {
  SURVEY_CLASS(TChartAxis, TCollectionItem)
public:
  // A custom axis: an item of the chart's custom axes collection (whose
  // owner is the chart).
  explicit TChartAxis(TCollection* Collection);
  // One of the chart's six default axes: not an item of any collection.
  explicit TChartAxis(TCustomAxisPanel* Chart);
  ~TChartAxis() override;

  TCustomAxisPanel* ParentChart() const { return FParentChart; }
  static void Publish(TPublisher<TChartAxis>& P);
  // Streaming predicates.
  bool IsMinimumStored() const { return !FAutomatic && !FAutomaticMinimum; }
  bool IsMaximumStored() const { return !FAutomatic && !FAutomaticMaximum; }
  bool IsLogBaseStored() const { return FLogarithmicBase != 10; }
  bool IsValuesFormatStored() const { return FAxisValuesFormat != "#,##0.###"; }
  bool IsStartPositionStored() const { return FStartPosition != 0; }
  bool IsEndPositionStored() const { return FEndPosition != 100; }
  bool IsPositionPercentStored() const { return FPositionPercent != 0; }
  // Only axes after the first six store their side.
  bool IsSideStored() const;
  void Assign(TPersistent* Source) override;
  void TakeSettingsFrom(TPersistent* Source);

  // --- Scale properties (setters repaint the chart when the value changes) ---
  bool Automatic() const { return FAutomatic; }
  void SetAutomatic(bool Value);
  bool AutomaticMinimum() const { return FAutomaticMinimum; }
  void SetAutomaticMinimum(bool Value);
  bool AutomaticMaximum() const { return FAutomaticMaximum; }
  void SetAutomaticMaximum(bool Value);
  Double Minimum() const { return FMinimum; }
  void SetMinimum(Double Value);  // AxisException when above Maximum
  Double Maximum() const { return FMaximum; }
  void SetMaximum(Double Value);  // AxisException when below Minimum
  Double Increment() const { return FIncrement; }
  void SetIncrement(Double Value);
  bool Logarithmic() const { return FLogarithmic; }
  void SetLogarithmic(bool Value);
  Double LogarithmicBase() const { return FLogarithmicBase; }
  void SetLogarithmicBase(Double Value);
  bool Inverted() const { return FInverted; }
  virtual void SetInverted(bool Value);
  bool ExactDateTime() const { return FExactDateTime; }
  void SetExactDateTime(bool Value);
  bool RoundFirstLabel() const { return FRoundFirstLabel; }
  void SetRoundFirstLabel(bool Value);
  const std::string& AxisValuesFormat() const { return FAxisValuesFormat; }
  void SetAxisValuesFormat(const std::string& Value);
  const std::string& DateTimeFormat() const { return FDateTimeFormat; }
  void SetDateTimeFormat(const std::string& Value);
  Integer LabelsSeparation() const { return FLabelsSeparation; }
  void SetLabelsSeparation(Integer Value);
  bool LabelsMultiLine() const { return FLabelsMultiLine; }
  void SetLabelsMultiLine(bool Value);
  bool LabelsAlternate() const { return FLabelsAlternate; }
  void SetLabelsAlternate(bool Value);
  Double StartPosition() const { return FStartPosition; }
  void SetStartPosition(Double Value);
  Double EndPosition() const { return FEndPosition; }
  void SetEndPosition(Double Value);
  Integer MinimumOffset() const { return FMinimumOffset; }
  void SetMinimumOffset(Integer Value);
  Integer MaximumOffset() const { return FMaximumOffset; }
  void SetMaximumOffset(Integer Value);
  bool Horizontal() const { return FHorizontal; }
  void SetHorizontal(bool Value);
  bool OtherSide() const { return FOtherSide; }
  void SetOtherSide(bool Value);

  // --- Appearance properties ---
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  TChartAxisPen* Axis() const { return FAxisPen.get(); }
  void SetAxis(TChartAxisPen* Value) { FAxisPen->Assign(Value); }
  TAxisGridPen* Grid() const { return FGrid.get(); }
  void SetGrid(TAxisGridPen* Value) { FGrid->Assign(Value); }
  bool GridCentered() const { return FGrid->Centered(); }
  void SetGridCentered(bool Value) { FGrid->ChangeCentered(Value); }
  TChartHiddenPen* MinorGrid() const { return FMinorGrid.get(); }
  void SetMinorGrid(TChartHiddenPen* Value) { FMinorGrid->Assign(Value); }
  TDarkGrayPen* Ticks() const { return FTicks.get(); }
  void SetTicks(TDarkGrayPen* Value) { FTicks->Assign(Value); }
  TDarkGrayPen* TicksInner() const { return FTicksInner.get(); }
  void SetTicksInner(TDarkGrayPen* Value) { FTicksInner->Assign(Value); }
  TDarkGrayPen* MinorTicks() const { return FMinorTicks.get(); }
  void SetMinorTicks(TDarkGrayPen* Value) { FMinorTicks->Assign(Value); }
  Integer TickLength() const { return FTickLength; }
  void SetTickLength(Integer Value);
  Integer TickInnerLength() const { return FTickInnerLength; }
  void SetTickInnerLength(Integer Value);
  Integer MinorTickLength() const { return FMinorTickLength; }
  void SetMinorTickLength(Integer Value);
  Integer MinorTickCount() const { return FMinorTickCount; }
  void SetMinorTickCount(Integer Value);
  bool TickOnLabelsOnly() const { return FTickOnLabelsOnly; }
  void SetTickOnLabelsOnly(bool Value);
  bool Labels() const { return FLabels; }
  void SetLabels(bool Value);
  TPlotFont* LabelsFont() const { return FItems->Format()->Font(); }
  void SetLabelsFont(TPlotFont* Value) { LabelsFont()->Assign(Value); }
  TAxisLabelAlign LabelsAlign() const { return FLabelsAlign; }
  void SetLabelsAlign(TAxisLabelAlign Value);
  Integer LabelsAngle() const { return FLabelsAngle; }
  void SetLabelsAngle(Integer Value);  // stored modulo 360
  bool LabelsOnAxis() const { return FLabelsOnAxis; }
  void SetLabelsOnAxis(bool Value);
  Integer LabelsSize() const { return FLabelsSize; }
  void SetLabelsSize(Integer Value);
  Integer TitleSize() const { return FTitleSize; }
  void SetTitleSize(Integer Value);
  TAxisLabelStyle LabelStyle() const { return FLabelStyle; }
  void SetLabelStyle(TAxisLabelStyle Value);
  bool LabelsExponent() const { return FLabelsExponent; }
  void SetLabelsExponent(bool Value);
  TChartAxisTitle* Title() const { return FTitle.get(); }
  void SetTitle(TChartAxisTitle* Value) { FTitle->TakeSettingsFrom(Value); }
  Double PositionPercent() const { return FPositionPercent; }
  void SetPositionPercent(Double Value);
  TPlotUnits PositionUnits() const { return FPositionUnits; }
  void SetPositionUnits(TPlotUnits Value);
  Double ZPosition() const { return FZPosition; }
  void SetZPosition(Double Value);  // 0 reads back as 0.01
  bool IsZPositionStored() const;
  TAxisItems* Items() const { return FItems.get(); }
  TAxisDrawLabelEvent OnDrawLabel;

  // --- Unpublished scale fields ---
  // The working range and the pixel span it maps to; the setters keep the
  // length and the cached scale factors in step.
  Double ScaleMinimum() const { return FScaleMinimum; }
  Double ScaleMaximum() const { return FScaleMaximum; }
  void SetScaleRange(Double Minimum, Double Maximum);
  Integer ScaleStart() const { return FScaleStart; }
  Integer ScaleEnd() const { return FScaleEnd; }
  Integer ScaleLength() const { return FScaleLength; }
  void SetScalePixels(Integer Start, Integer End);
  bool IsDateTime = false;
  bool IsDepthAxis = false;
  Double LabelValueOffset = 0;
  Double LabelValueFactor = 1;
  bool LogLabelFormat = false;
  bool SignedLog = false;
  Double SignedLogConstant = 1;
  Byte SignedLogMode = 0;
  Double SignedLogThreshold = 0.01;
  Integer SignedLogDecades = 3;
  bool RoundAutoRange = false;
  bool UsePresetLimits = false;
  Double PresetMinimum = 0, PresetMaximum = 0;
  // The settings string the chart's SnapshotAxesDefaults took ("" before).
  std::string DefaultSettings;
  bool RangeLocked = false;
  Integer EqualScale = 0;
  bool RangeChanged = false;
  TNotifyEvent OnRangeRefreshed;

  // --- Unpublished layout fields ---
  Integer AxisPosition = 0, LabelsPosition = 0, TitlePosition = 0;
  TAxisTicks TickPositions;
  Integer ZPositionPixels = 0;
  bool TitlePlacementOn = false;
  Integer TitlePlacement = 0;  // 0..4
  // Set by the chart while it draws side axes in 3-D: grid lines only at the
  // back (GridBackOnly) or only on the side wall (GridSideOnly).
  bool GridBackOnly = false, GridSideOnly = false;
  TNotifyEvent OnBeforeGrid;
  // Set by the axis panel for each drawing (IsAxisShown).
  bool Shown = true;
  Integer MiddlePixel() const { return FMiddle; }
  // Kept so that the chart's pixel-margin step can widen the range.
  Integer RangeWidth() const { return FScaleLength; }

  // --- Scale operations ---
  void ComputeAutoRange();
  void RefreshRange();
  void SetFixedRange(Double AMinimum, Double AMaximum);
  // Stores both ends as they are, without checks or flag changes (undo zoom).
  void StoreRange(Double AMinimum, Double AMaximum);
  void ShiftRange(bool CheckLimits, Double Delta);
  void UpdateScaleFactors();
  void RecalcPixelRange();
  // Keeps the values at the old pixel ends and moves the pixel range by the
  // given margins (left/top, right/bottom pixels into the axis).
  void SetPixelRange(const TRect& Margins);
  void ChooseScaleFunctions();
  bool HasDateTimeValues();

  // Value to pixel through the current routine; the horizontal and vertical
  // routines are available separately (series of both orientations use them).
  Integer CalcPosValue(Double Value) const;
  Integer CalcXPosValue(Double Value) const;
  Integer CalcYPosValue(Double Value) const;
  // The same for Count values at once, into Out.
  void CalcXPosValues(const Double* Values, Integer Count, Integer* Out) const;
  void CalcYPosValues(const Double* Values, Integer Count, Integer* Out) const;
  // Pixel to value.
  Double CalcPosPoint(Integer Pixel) const { return PixelToValue(Pixel); }
  Double PixelToValue(Integer Pixel) const { return FloatPixelToValue(Pixel); }
  Double FloatPixelToValue(Double Pixel) const;
  Double ValueToFloatPixel(Double Value) const;
  // Pixels of a positive span; 0 otherwise.
  Integer SpanToPixelCount(Double Span) const;
  Integer CalcSizeValue(Double Span) const { return SpanToPixelCount(Span); }
  // Log of a value in the scale's units (natural log, or signed-log units).
  Double ScaleLog(Double Value) const;

  // --- Label steps and values ---
  Double CalcIncrement(Integer MaxLabels);
  Double CalcIncrementForLabelSize(Integer Size);
  Double LabelSpacingIncrement();
  Integer LabelSize(Double Value);
  virtual std::string LabelTextOfValue(Double Value);
  void StepLabelValue(bool Up, Double& Value, Integer StepIndex, Double Step);
  Double LogRound(Double X) const;
  // Every (value, pixel, text) the default value labels take, in drawing
  // order; what Draw writes for the value label style.
  struct TLabelValue {
    Double Value;
    Integer Pixel;
    std::string Text;
  };
  std::vector<TLabelValue> LabelValues();

  // --- Layout and drawing ---
  virtual TAxisLabelStyle ChooseLabelStyle();
  TAxisLabelStyle EffectiveLabelStyle();
  Integer AxisLineSize() const;
  Integer TextSpace(TPlotFont* Font, Integer Angle, Integer FixedSize, const std::string& Text);
  Integer LabelsSpace();
  Integer MaxLabelsWidth();
  void CalcRect(TRect& Rect, bool Calculate);
  void Draw(bool CalculatePosition);
  void DrawLabel(Integer Pixel, const std::string& Text, TPlotCustomShape* Shape);
  void DrawLabelText(Integer X, Integer Y, const std::string& Text, TPlotCustomShape* Shape, Integer Angle);
  void DrawExponentLabel(Integer X, Integer Y, const std::string& Text, Integer Z);
  void DrawAxisTitle(Integer X, Integer Y);
  // Text in mark-up, whole, anchored at X, Y as plain text with Align and
  // Angle would be.
  void DrawHtmlText(Integer X, Integer Y, Integer Z, Cardinal Align, Integer Angle, const std::string& Text);
  TRect AxisRect() const;
  bool IsPointOnAxis(Integer X, Integer Y);
  // Moves the labels position from the axis position after a margin change.
  void OffsetAcross();

protected:
  // The axis draws itself by the series' labels and names (Draw step 4).
  void DrawSeriesLabels(bool Marks);
  void DrawDepthSeriesNames();
  void DrawValueLabels();
  void DrawTicks(const TAxisTicks& Ticks, TChartPen* Pen, Integer Length);
  void DrawMinor(bool Grid);
  void DrawGrid();
  void DrawGridLine(Integer P);
  void DrawAxisLine();
  Integer MovePosition(Integer Position, Integer Amount) const;  // outward by Amount
  Integer PositionShift() const;                                 // toward the chart centre
  bool HasFewPoints(Integer N);
  Double NumericIncrement(Integer N);
  Double DateTimeIncrement(Integer N);
  Integer DepthLabelsPosition() const;
  void Repaint();
  void StyleChanged(TObject* Sender);
  template <class T>
  void Change(T& Field, const T& Value) {
    if (Field == Value) return;
    Field = Value;
    Repaint();
  }

  TCustomAxisPanel* FParentChart = nullptr;
  Double FScaleMinimum = 0, FScaleMaximum = 0;
  Integer FScaleStart = 0, FScaleEnd = 0, FScaleLength = 0;
  bool FAutomatic = true, FAutomaticMinimum = true, FAutomaticMaximum = true;
  Double FMinimum = 0, FMaximum = 0, FIncrement = 0;
  bool FLogarithmic = false;
  Double FLogarithmicBase = 10;
  bool FInverted = false, FExactDateTime = true, FRoundFirstLabel = true;
  std::string FAxisValuesFormat = "#,##0.###";
  std::string FDateTimeFormat;
  Integer FLabelsSeparation = 10;
  bool FLabelsMultiLine = false, FLabelsAlternate = false;
  Double FStartPosition = 0, FEndPosition = 100;
  Integer FMinimumOffset = 0, FMaximumOffset = 0;
  bool FHorizontal = false, FOtherSide = false;
  bool FVisible = true;
  std::unique_ptr<TChartAxisPen> FAxisPen;
  std::unique_ptr<TAxisGridPen> FGrid;
  std::unique_ptr<TChartHiddenPen> FMinorGrid;
  std::unique_ptr<TDarkGrayPen> FTicks, FTicksInner, FMinorTicks;
  Integer FTickLength = 4, FTickInnerLength = 0, FMinorTickLength = 2, FMinorTickCount = 3;
  bool FTickOnLabelsOnly = true, FLabels = true;
  TAxisLabelAlign FLabelsAlign = alDefault;
  Integer FLabelsAngle = 0;
  bool FLabelsOnAxis = true;
  Integer FLabelsSize = 0, FTitleSize = 0;
  TAxisLabelStyle FLabelStyle = talAuto;
  bool FLabelsExponent = false;
  std::unique_ptr<TChartAxisTitle> FTitle;
  Double FPositionPercent = 0;
  TPlotUnits FPositionUnits = muPercent;
  Double FZPosition = 0;
  std::unique_ptr<TAxisItems> FItems;

  // Derived scale state.
  Double FRange = 0, FPixelsPerUnit = 0;
  bool FZeroRange = true;
  Integer FMiddle = 0;
  Double FLogMinimum = 0, FLogMaximum = 0, FLogRange = 0, FLogPixelsPerUnit = 0;
  Double FPreviousMinimum = 0, FPreviousMaximum = 0;
  // 0 linear (clamped), 1 linear (unclamped), 2 logarithmic, 3 depth.
  Integer FScaleKind = 0;
  // Extra ticks of the logarithmic minor grid (values).
  std::vector<Double> FExtraMinorValues;
  // Size of the widest label of the last values-layout (alternate rows).
  Integer FLastLabelsWidth = 0;
  // Set while labels are measured: the chart's label hook stays out.
  bool FSuppressLabelHook = false;
  // Alternate-row toggle of the current drawing.
  bool FAlternateOuter = true;

private:
  void Init();
};

class TChartDepthAxis : public TChartAxis {
  SURVEY_CLASS(TChartDepthAxis, TChartAxis)
public:
  explicit TChartDepthAxis(TCollection* Collection);
  explicit TChartDepthAxis(TCustomAxisPanel* Chart);
  TAxisLabelStyle ChooseLabelStyle() override;
  void SetInverted(bool Value) override;
};

// --- Axes lists ------------------------------------------------------------------------------------------

class TChartCustomAxes : public TOwnedCollection {
  SURVEY_CLASS(TChartCustomAxes, TOwnedCollection)
public:
  explicit TChartCustomAxes(TCustomAxisPanel* Chart);
  TChartAxis* CustomAxisAt(Integer Index) const;
};

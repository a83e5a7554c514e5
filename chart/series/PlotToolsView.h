#pragma once
// Tools that change what the chart shows: axis arrows, axis scrolling,
// rotation, series animation, clipping a series.
#include "chart/series/PlotToolsImage.h"

SURVEY_ENUM(TAxisArrowToolPosition, aaStart, aaEnd, aaBoth);
using TAxisArrowClickEvent = TEvent<void(TObject* Sender, bool AtStart)>;

// Arrows at the ends of an axis; a click on one scrolls the axis by a part of its range.
class TAxisArrowTool : public TPlotCustomToolAxis {
  SURVEY_CLASS(TAxisArrowTool, TPlotCustomToolAxis)
public:
  explicit TAxisArrowTool(TComponent* AOwner) : TPlotCustomToolAxis(AOwner) {}

  Integer HeadWidth() const { return FHeadWidth; }
  void SetHeadWidth(Integer Value) { ChangeIntegerField(FHeadWidth, Value); }
  Integer Length() const { return FLength; }
  void SetLength(Integer Value) { ChangeIntegerField(FLength, Value); }
  TAxisArrowToolPosition Position() const { return FPosition; }
  void SetPosition(TAxisArrowToolPosition Value);
  bool ScrollInverted() const { return FScrollInverted; }
  void SetScrollInverted(bool Value) { FScrollInverted = Value; }
  Integer ScrollPercent() const { return FScrollPercent; }
  void SetScrollPercent(Integer Value) { FScrollPercent = Value; }
  Integer SizePercent() const { return FSizePercent; }
  void SetSizePercent(Integer Value) { ChangeIntegerField(FSizePercent, Value); }
  TAxisArrowClickEvent OnClick;

  // 0 the start arrow, 1 the end arrow, -1 none.
  Integer ArrowAt(Integer X, Integer Y) const;
  // Shifts the axis (and the opposite one its series share) unless the chart refuses.
  void ScrollAxis(Double Delta);
  void ReactToChartEvent(Integer Stage) override;
  void ReactToChartMouse(Integer Event, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  std::string ToolDescription() const override { return MsgAxisArrowTool; }
  std::string EditorClassName() const override { return "TAxisArrowToolEditor"; }

  static void Publish(TPublisher<TAxisArrowTool>& P);

private:
  Integer FHeadWidth = 8, FLength = 16;
  TAxisArrowToolPosition FPosition = aaBoth;
  bool FScrollInverted = false;
  Integer FScrollPercent = 10, FSizePercent = 50;
};

// Dragging along an axis line scrolls that axis and the axes sharing its series.
class TAxisScrollTool : public TPlotCustomToolAxis {
  SURVEY_CLASS(TAxisScrollTool, TPlotCustomToolAxis)
public:
  explicit TAxisScrollTool(TComponent* AOwner) : TPlotCustomToolAxis(AOwner) {}

  bool ScrollInverted() const { return FScrollInverted; }
  void SetScrollInverted(bool Value) { FScrollInverted = Value; }
  TPoint LastScrollPoint{0, 0};
  // The axis being dragged; null when idle (or once it left the chart).
  TChartAxis* ScrollingAxis() const;

  void ReactToChartMouse(Integer Event, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  std::string ToolDescription() const override { return MsgAxisScrollTool; }

  static void Publish(TPublisher<TAxisScrollTool>& P);

private:
  TChartAxis* AxisUnder(Integer X, Integer Y) const;
  bool FScrollInverted = false;
  TChartAxis* FScrollingAxis = nullptr;
};

SURVEY_ENUM(TRotateToolStyles, rsAll, rsRotation, rsElevation);

// Dragging rotates and tilts the chart in 3-D, optionally showing only a wire box meanwhile.
class TRotateTool : public TPlotCustomTool {
  SURVEY_CLASS(TRotateTool, TPlotCustomTool)
public:
  explicit TRotateTool(TComponent* AOwner);
  ~TRotateTool() override;

  TMouseButton Button() const { return FButton; }
  void SetButton(TMouseButton Value) { FButton = Value; }
  bool Inverted() const { return FInverted; }
  void SetInverted(bool Value) { FInverted = Value; }
  TRotateToolStyles Style() const { return FStyle; }
  void SetStyle(TRotateToolStyles Value) { FStyle = Value; }
  // A drag in progress ends when the tool is switched off or leaves its chart.
  void SetActive(bool Value) override;
  void SetParentChart(TCustomAxisPanel* Value) override;
  TNotifyEvent OnRotate;

  TPoint LastRotatePoint{0, 0};
  bool Rotating = false;
  bool FirstRotateMove = false;
  bool SavedAutoRepaint = true;

  // Angle + Step folded into 0..360.
  static Double RotationStep(Double Angle, Double Step);
  // Angle + Step held within 270..360 (an increase capped at 360, a decrease floored at 270).
  static Double ElevationStep(Double Angle, Double Step);
  void ReactToChartMouse(Integer Event, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  std::string ToolDescription() const override { return MsgRotateTool; }
  std::string EditorClassName() const override { return "TRotateToolEditor"; }

  static void Publish(TPublisher<TRotateTool>& P);

private:
  void DrawWireBox();
  void EndRotation();
  TMouseButton FButton = mbLeft;
  bool FInverted = false;
  TRotateToolStyles FStyle = rsAll;
  bool FBoxShown = false;
};

SURVEY_ENUM(TSeriesAnimationLoop, salNo, salOneWay, salCircular);
class TSeriesAnimationTool;
using TSeriesAnimationStep = TEvent<void(TSeriesAnimationTool* Sender, Integer Step)>;

// Animates the main values of its series from a start value to their real values.
class TSeriesAnimationTool : public TPlotCustomToolSeries {
  SURVEY_CLASS(TSeriesAnimationTool, TPlotCustomToolSeries)
public:
  explicit TSeriesAnimationTool(TComponent* AOwner) : TPlotCustomToolSeries(AOwner) {}
  ~TSeriesAnimationTool() override;

  Integer DrawEvery() const { return FDrawEvery; }
  void SetDrawEvery(Integer Value) { FDrawEvery = Value; }
  TSeriesAnimationLoop Loop() const { return FLoop; }
  void SetLoop(TSeriesAnimationLoop Value) { FLoop = Value; }
  bool StartAtMin() const { return FStartAtMin; }
  void SetStartAtMin(bool Value) { FStartAtMin = Value; }
  Double StartValue() const { return FStartValue; }
  void SetStartValue(Double Value) { FStartValue = Value; }
  Integer Steps() const { return FSteps; }
  void SetSteps(Integer Value) { FSteps = Value; }
  TSeriesAnimationStep OnStep;

  // The real values while a run lasts (null when idle).
  std::unique_ptr<TChartSeries> ValueCopy;
  // True when idle; setting it stops a run at its next step.
  bool AnimationStopped = true;

  // Runs the animation (pumping messages between steps). The real values
  // come back however the run ends; it stops when the series is freed or
  // its points change, and when the program ends.
  virtual void Execute();
  std::string ToolDescription() const override { return MsgSeriesAnimationTool; }
  std::string EditorClassName() const override { return "TSeriesAnimToolEditor"; }

  static void Publish(TPublisher<TSeriesAnimationTool>& P);

private:
  // False once the run must stop (series gone, points changed, program ending).
  bool StillValid(TChartSeries* Series, Integer Count) const;
  void AnimatePass(bool Forward, TChartSeries* Series, Integer Count);
  void Refresh(TChartSeries* Series);
  void RestoreValues(TChartSeries* Series);
  Integer FDrawEvery = 0;
  TSeriesAnimationLoop FLoop = salNo;
  bool FStartAtMin = true;
  Double FStartValue = 0;
  Integer FSteps = 100;
};

// Clips the drawing of its series to the rectangle of the series' axes.
class TClipSeriesTool : public TPlotCustomToolSeries {
  SURVEY_CLASS(TClipSeriesTool, TPlotCustomToolSeries)
public:
  explicit TClipSeriesTool(TComponent* AOwner) : TPlotCustomToolSeries(AOwner) {}
  ~TClipSeriesTool() override;

  void SetSeries(TChartSeries* Value) override;
  bool ClipApplied = false;
  // The series' drawing hooks.
  void BeginClip(TObject* Sender);
  void EndClip(TObject* Sender);
  std::string ToolDescription() const override { return MsgClipSeriesTool; }

private:
  void Unhook();
  // The device's clip region found at BeginClip, put back at EndClip.
  HRGN FSavedRegion = nullptr;
  bool FHadRegion = false;
};

// Enters the tools of this library into RegisteredToolTypes and the class

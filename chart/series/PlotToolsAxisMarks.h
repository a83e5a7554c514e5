#pragma once
// Axis tools that mark values across the plot: colour line, colour band,
// grid band.
#include "chart/series/PlotToolsImage.h"

SURVEY_ENUM(TColorLineStyle, clCustom, clMaximum, clCenter, clMinimum);

// A line across the plot at a value of its axis, dragged with the left button.
// Drawing never changes Value: a line outside the axis' visible range is drawn
// at the nearer end while Value keeps what the user or the program set.
class TColorLineTool : public TPlotCustomToolAxis {
  SURVEY_CLASS(TColorLineTool, TPlotCustomToolAxis)
public:
  explicit TColorLineTool(TComponent* AOwner);

  bool AllowDrag() const { return FAllowDrag; }
  void SetAllowDrag(bool Value) { FAllowDrag = Value; }
  bool DragRepaint() const { return FDragRepaint; }
  void SetDragRepaint(bool Value) { FDragRepaint = Value; }
  bool Draw3D() const { return FDraw3D; }
  void SetDraw3D(bool Value) { ChangeBooleanField(FDraw3D, Value); }
  bool DrawBehind() const { return FDrawBehind; }
  void SetDrawBehind(bool Value) { ChangeBooleanField(FDrawBehind, Value); }
  bool NoLimitDrag() const { return FNoLimitDrag; }
  void SetNoLimitDrag(bool Value) { FNoLimitDrag = Value; }
  TColorLineStyle Style() const { return FStyle; }
  void SetStyle(TColorLineStyle Value);
  Double Value() const { return FValue; }
  // Outside loading the style becomes clCustom; during a drag without
  // DragRepaint the value is only stored.
  void SetValue(Double Value);
  TNotifyEvent OnBeginDragLine, OnDragLine, OnEndDragLine;

  bool IsDragging = false;
  // The chart to draw on instead of ParentChart (the band's edge lines have none).
  TCustomAxisPanel* HostChart = nullptr;
  // Fired when a drag ends, before OnEndDragLine.
  TNotifyEvent OnDragDone;
  Double LowerLimit = 0, UpperLimit = 0;
  bool UseLimits = false;

  TCustomAxisPanel* DrawingChart() const { return HostChart ? HostChart : FParentChart; }
  // The axis' maximum, minimum or centre for those styles, else Value.
  Double EffectiveValue() const;
  // V kept within the values at the axis' two end pixels.
  Double LimitToAxisRange(Double V) const;
  bool IsNearLine(Integer X, Integer Y) const;
  // One pass of the line with Pen, at the position the line is shown at.
  void DrawColorLine(bool Behind);
  virtual void DragFinished();
  void TakeSettingsFrom(TPersistent* Source) override;
  void ReactToChartEvent(Integer Stage) override;
  void ReactToChartMouse(Integer Event, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  std::string ToolDescription() const override { return MsgColorLineTool; }
  std::string EditorClassName() const override { return "TColorLineToolEditor"; }

  static void Publish(TPublisher<TColorLineTool>& P);

protected:
  // The pixel of the effective value, limited to the axis while the line can be dragged.
  Integer ShownPixel() const;
  void DrawLinePass(bool Behind, Integer P);

private:
  bool FAllowDrag = true, FDragRepaint = false, FDraw3D = true, FDrawBehind = false, FNoLimitDrag = false;
  TColorLineStyle FStyle = clCustom;
  Double FValue = 0;
  // Where the line was drawn last, so that a drag's xor pass erases exactly it.
  Integer FDrawnPixel = 0;
};

// Fills the stretch of the plot between two values of its axis, optionally
// with draggable edge lines.
class TColorBandTool : public TPlotCustomToolAxis {
  SURVEY_CLASS(TColorBandTool, TPlotCustomToolAxis)
public:
  explicit TColorBandTool(TComponent* AOwner);
  ~TColorBandTool() override;

  void SetAxis(TChartAxis* Value) override;
  void AxisFreed() override;
  void SetParentChart(TCustomAxisPanel* Value) override;
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { ChangeColorField(FColor, Value); }
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value) { FCursor = Value; }
  bool DrawBehind() const { return FDrawBehind; }
  void SetDrawBehind(bool Value) { ChangeBooleanField(FDrawBehind, Value); }
  bool DrawBehindAxes() const { return FDrawBehindAxes; }
  void SetDrawBehindAxes(bool Value) { ChangeBooleanField(FDrawBehindAxes, Value); }
  TChartPen* StartLinePen() const { return FStartLine->Pen(); }
  void SetStartLinePen(TChartPen* Value) { FStartLine->SetPen(Value); }
  TChartPen* EndLinePen() const { return FEndLine->Pen(); }
  void SetEndLinePen(TChartPen* Value) { FEndLine->SetPen(Value); }
  Double StartValue() const { return FStartValue; }
  void SetStartValue(Double Value);
  Double EndValue() const { return FEndValue; }
  void SetEndValue(Double Value);
  TPlotGradient* Gradient() const { return FGradient.get(); }
  void SetGradient(TPlotGradient* Value) { FGradient->Assign(Value); }
  bool ResizeStart() const { return FStartLine->Active(); }
  void SetResizeStart(bool Value);
  bool ResizeEnd() const { return FEndLine->Active(); }
  void SetResizeEnd(bool Value);
  TPlotTransparency Transparency() const { return FTransparency; }
  void SetTransparency(TPlotTransparency Value);
  TMouseEvent OnClick;
  TNotifyEvent OnBandMouseUp;

  // The edge lines (owned, never in a chart's tool list).
  TColorLineTool* StartLine() const { return FStartLine.get(); }
  TColorLineTool* EndLine() const { return FEndLine.get(); }
  // The band in chart pixels; (0, 0, 0, 0) when it lies outside the axis range.
  TRect BandRect();
  // The chart's depth when drawn behind, else 0.
  Integer BandDepth() const;
  bool IsInsideBand(Integer X, Integer Y);
  void DrawBand();
  void SyncEdgeLines();
  void ReactToChartEvent(Integer Stage) override;
  void ReactToChartMouse(Integer Event, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  std::string ToolDescription() const override { return MsgColorBandTool; }
  std::string EditorClassName() const override { return "TColorBandToolEditor"; }

  static void Publish(TPublisher<TColorBandTool>& P);

protected:
  void Loaded() override;

private:
  std::unique_ptr<TColorLineTool> NewEdgeLine();
  void EdgeLineDragged(TObject* Sender);
  void EdgeLineDropped(TObject* Sender);
  void TakeEdgeValue(TColorLineTool* Line);
  std::unique_ptr<TColorLineTool> FStartLine, FEndLine;
  std::unique_ptr<TPlotGradient> FGradient;
  TColor FColor = clWhite;
  TCursor FCursor = crDefault;
  bool FDrawBehind = true, FDrawBehindAxes = false;
  Double FStartValue = 0, FEndValue = 0;
  TPlotTransparency FTransparency = 0;
};

// One of the two alternating fills of a grid band.
class TGridBandBrush : public TChartBrush {
  SURVEY_CLASS(TGridBandBrush, TChartBrush)
public:
  explicit TGridBandBrush(TNotifyEvent ChangeHandler = nullptr);
  ~TGridBandBrush() override;
  // clNone: the chart's back-wall colour shows behind a hatch.
  TColor BackColor() const { return FBackColor; }
  void SetBackColor(TColor Value);
  TPlotGradient* Gradient() const { return FGradient.get(); }
  void SetGradient(TPlotGradient* Value) { FGradient->Assign(Value); }
  TPlotTransparency Transparency() const { return FTransparency; }
  void SetTransparency(TPlotTransparency Value);
  void Assign(TPersistent* Source) override;
  static void Publish(TPublisher<TGridBandBrush>& P);

private:
  void Notify();
  TColor FBackColor = clNone;
  std::unique_ptr<TPlotGradient> FGradient;
  TPlotTransparency FTransparency = 0;
};

// Fills the stripes between the grid lines of its axis with two alternating
// brushes, drawn by the axis just before its grid.
class TGridBandTool : public TPlotCustomToolAxis {
  SURVEY_CLASS(TGridBandTool, TPlotCustomToolAxis)
public:
  explicit TGridBandTool(TComponent* AOwner);
  ~TGridBandTool() override;

  void SetAxis(TChartAxis* Value) override;
  void AxisFreed() override;
  TGridBandBrush* Band1() const { return FBand1.get(); }
  void SetBand1(TGridBandBrush* Value) { FBand1->Assign(Value); }
  TGridBandBrush* Band2() const { return FBand2.get(); }
  void SetBand2(TGridBandBrush* Value) { FBand2->Assign(Value); }

  // The axis' before-grid hook (Sender is the axis).
  void DrawBands(TObject* Sender);
  std::string ToolDescription() const override { return MsgGridBandTool; }
  std::string EditorClassName() const override { return "TGridBandToolEdit"; }

  static void Publish(TPublisher<TGridBandTool>& P);

private:
  void DrawOneBand(TGridBandBrush* Band, TPlotBlend* Blend, Integer P1, Integer P2);
  void Unhook();
  std::unique_ptr<TGridBandBrush> FBand1, FBand2;
};

#pragma once
// A scroll bar drawn in a chart: a track between two arrow buttons with a
// thumb, turning presses and drags into a position between 0 and a maximum,
// with auto-repeat while a button is held. The legend scroll bar takes its
// position from the chart legend's first item (or the chart's page) and
// lies along the legend.
#include "chart/engine/PlotEngine.h"
#include "chart/series/PlotTools.h"
#include "platform/controls/Controls.h"

#include <array>
#include <memory>
#include <string>

class TTimer;

extern std::string MsgLegendScrollBar;

SURVEY_ENUM(TPlotScrollBarDrawStyle, dsAlways, dsWhenNeeded);
using TSetPositionEvent = TEvent<void(TObject* Sender, Integer Value)>;

class TPlotScrollBar : public TPlotCustomTool {
  SURVEY_CLASS(TPlotScrollBar, TPlotCustomTool)
public:
  explicit TPlotScrollBar(TComponent* AOwner);
  ~TPlotScrollBar() override;

  // Position change for a move from pixel B to pixel A along the bar; 0
  // without a track to move along.
  virtual Double PixelsToPositionDelta(Integer A, Integer B);
  virtual Integer ThumbPageSize() { return ScrollPageSize; }
  virtual Integer ScrollStep() { return ThumbPageSize() / 4; }
  virtual Integer CurrentPosition() { return ScrollPosition; }
  // Stores the position (repainting on change) and fires OnSetPosition.
  virtual void ChangePosition(Integer Value);
  // True when the bar is to be drawn; may set Area.
  virtual bool CalcScrollArea(TRect& Area);
  virtual Integer MaximumPosition() { return ScrollMaximum; }

  TChartBrush* ArrowBrush() const { return FArrowBrush.get(); }
  void SetArrowBrush(TChartBrush* Value) { FArrowBrush->Assign(Value); }
  bool AutoRepeat() const { return FAutoRepeat; }
  void SetAutoRepeat(bool Value) { FAutoRepeat = Value; }
  TColor BackColor() const { return FBackColor; }
  void SetBackColor(TColor Value) { ChangeColorField(FBackColor, Value); }
  TBevelCut Bevel() const { return FBevel; }
  void SetBevel(TBevelCut Value);
  TPlotScrollBarDrawStyle DrawStyle() const { return FDrawStyle; }
  void SetDrawStyle(TPlotScrollBarDrawStyle Value) { FDrawStyle = Value; }
  TPlotGradient* Gradient() const { return FGradient.get(); }
  void SetGradient(TPlotGradient* Value) { FGradient->Assign(Value); }
  Integer InitialDelay() const { return FInitialDelay; }
  void SetInitialDelay(Integer Value) { FInitialDelay = Value; }
  Integer MinThumbSize() const { return FMinThumbSize; }
  void SetMinThumbSize(Integer Value) { ChangeIntegerField(FMinThumbSize, Value); }
  Integer Size() const { return FSize; }
  void SetSize(Integer Value);
  TChartBrush* ThumbBrush() const { return FThumbBrush.get(); }
  void SetThumbBrush(TChartBrush* Value) { FThumbBrush->Assign(Value); }
  void SetParentChart(TCustomAxisPanel* Value) override;
  TNotifyEvent OnChangeSize, OnScrolled;
  TSetPositionEvent OnSetPosition;

  std::array<TPoint, 3> StartArrowPoints{}, EndArrowPoints{};
  Integer ThumbStart = 0, ThumbSize = 0, ThumbEnd = 0;
  // Created at the first auto-repeat, owned by the tool.
  TTimer* RepeatTimer = nullptr;
  bool DraggingThumb = false, StartArrowDown = false, EndArrowDown = false;
  TPoint LastMousePoint{0, 0};
  bool HorizontalBar = false;
  TRect ScrollArea{0, 0, 0, 0};
  Integer ScrollPosition = 0, ScrollMaximum = 0, ScrollPageSize = 0;

  // The parts of the bar for the present ScrollArea.
  TRect BarRect() const;
  TRect StartArrowRect() const;
  TRect EndArrowRect() const;
  TRect TrackRect() const;
  TRect ThumbRect() const;
  // Moves the position by Delta, kept within 0..(maximum - page); a step
  // from a press arms the auto-repeat.
  void MoveThumbBy(Double Delta, bool FromPress);
  void PressAt(TPoint P);
  void DragThumb(TPoint P, TShiftState Shift);
  void ReleaseButtons();
  // The repeat timer's tick: the press again, then every 50 ms.
  void RepeatTick(TObject* Sender);
  void ReactToChartEvent(Integer Stage) override;
  void ReactToChartMouse(Integer Event, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  std::string ToolDescription() const override { return "Scrollbar"; }
  std::string EditorClassName() const override { return "TScrollBarEditor"; }

  static void Publish(TPublisher<TPlotScrollBar>& P);

private:
  Integer AlongOf(TPoint P) const { return HorizontalBar ? P.X : P.Y; }
  void DrawBar();
  std::unique_ptr<TChartBrush> FArrowBrush, FThumbBrush;
  std::unique_ptr<TPlotGradient> FGradient;
  bool FAutoRepeat = true;
  TColor FBackColor = static_cast<TColor>(0xFF000000);
  TBevelCut FBevel = bvRaised;
  TPlotScrollBarDrawStyle FDrawStyle = dsAlways;
  Integer FInitialDelay = 250, FMinThumbSize = 4, FSize = 18;
};

// The scroll bar of the chart legend: scrolls its items, or the chart's
// pages when the chart pages its points.
class TLegendScrollBar : public TPlotScrollBar {
  SURVEY_CLASS(TLegendScrollBar, TPlotScrollBar)
public:
  explicit TLegendScrollBar(TComponent* AOwner) : TPlotScrollBar(AOwner) {}
  ~TLegendScrollBar() override;

  Integer CurrentPosition() override;
  void ChangePosition(Integer Value) override;
  Integer ThumbPageSize() override;
  Integer ScrollStep() override;
  Integer MaximumPosition() override;
  // With dsWhenNeeded the bar hides while the legend lists every item from the first.
  bool CalcScrollArea(TRect& Area) override;
  void SetParentChart(TCustomAxisPanel* Value) override;
  // The legend's size hook: room for the bar.
  void ReserveLegendSpace(TCustomChartLegend* Legend, Integer& Size);
  std::string ToolDescription() const override { return MsgLegendScrollBar; }

  TCustomChartLegend* BoundLegend = nullptr;

private:
  bool ChartPages() const;
  void Unhook(TCustomAxisPanel* Chart);
};

// Enters TLegendScrollBar into the tool registry (after the main tools unit).
void RegisterLegendScrollBarClasses();

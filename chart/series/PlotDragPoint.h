#pragma once
// The drag point tool: the user moves the points of its series with the left
// mouse button, along X, along Y or both.
#include "chart/engine/PlotEngine.h"
#include "chart/series/PlotTools.h"

#include <string>

SURVEY_ENUM(TDragPointStyle, dsX, dsY, dsBoth);
using TDragPointToolEvent = TEvent<void(TObject* Sender, Integer Index)>;

extern std::string MsgDragPointTool;

class TDragPointTool : public TPlotCustomToolSeries {
  SURVEY_CLASS(TDragPointTool, TPlotCustomToolSeries)
public:
  explicit TDragPointTool(TComponent* AOwner) : TPlotCustomToolSeries(AOwner) {}

  TDragPointStyle DragStyle() const { return FDragStyle; }
  void SetDragStyle(TDragPointStyle Value) { FDragStyle = Value; }
  TDragPointToolEvent OnDragPoint;
  // The point being dragged, -1 when none.
  Integer DragIndex = -1;

  // The axis' value at Pixel into Value; false (Value untouched) when the
  // axis has no range to convert with, or the value would not be finite.
  static bool AxisValueAtPixel(TChartAxis* Axis, Integer Pixel, Double& Value);
  void ReactToChartMouse(Integer Event, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  std::string ToolDescription() const override { return MsgDragPointTool; }
  std::string EditorClassName() const override { return "TDragPointToolEdit"; }

  static void Publish(TPublisher<TDragPointTool>& P);

private:
  TDragPointStyle FDragStyle = dsBoth;
};

// Enters TDragPointTool into the tool registry (after the legend scroll bar).
void RegisterDragPointClasses();

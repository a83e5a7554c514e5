#include "chart/series/PlotDragPoint.h"

#include <cmath>

std::string MsgDragPointTool = "Drag Point";

// An axis whose minimum equals its maximum converts every pixel to that one
// value (or to nothing): it is widened by a tenth of the smallest step first,
// and when even that leaves no range (large values such as survey eastings)
// the coordinate is kept as it was.
bool TDragPointTool::AxisValueAtPixel(TChartAxis* Axis, Integer Pixel, Double& Value) {
  if (!Axis) return false;
  if (Axis->Maximum() == Axis->Minimum()) {
    Axis->SetAutomaticMaximum(false);
    Axis->SetMaximum(Axis->Maximum() + 0.1 * AxisMinimumStep);
    if (Axis->Maximum() == Axis->Minimum()) return false;
  }
  if (Axis->ScaleMaximum() == Axis->ScaleMinimum()) return false;
  const Double V = Axis->PixelToValue(Pixel);
  if (!std::isfinite(V)) return false;
  Value = V;
  return true;
}

void TDragPointTool::ReactToChartMouse(Integer Event, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TPlotCustomToolSeries::ReactToChartMouse(Event, Button, Shift, X, Y);
  if (Button != mbLeft || !FSeries) return;
  TChartSeries* S = FSeries;
  if (Event == 0) {
    DragIndex = S->PointIndexAtPixel(X, Y);
    if (DragIndex >= 0 && FParentChart) FParentChart->MouseHandled = true;
  } else if (Event == 1) {
    if (DragIndex == -1) return;
    // A handler may have taken the point away: the drag ends.
    if (DragIndex >= S->PointCount()) {
      DragIndex = -1;
      return;
    }
    S->SuspendRefresh();
    Double V = 0;
    if (FDragStyle != dsY && AxisValueAtPixel(S->ActiveHorizAxis, X, V)) S->StoreXValue(DragIndex, V);
    if (FDragStyle != dsX && AxisValueAtPixel(S->ActiveVertAxis, Y, V)) S->StoreYValue(DragIndex, V);
    S->ResumeRefresh();
    OnDragPoint(this, DragIndex);
  } else if (Event == 2) {
    const Integer Old = DragIndex;
    DragIndex = -1;
    OnDragPoint(this, Old);
  }
}

void TDragPointTool::Publish(TPublisher<TDragPointTool>& P) {
  P.Property("DragStyle", &TDragPointTool::DragStyle, &TDragPointTool::SetDragStyle).Default(dsBoth);
  P.Property("OnDragPoint", &TDragPointTool::OnDragPoint, &TDragPointTool::OnDragPoint);
}

void RegisterDragPointClasses() { RegisterToolClasses({TDragPointTool::StaticClass()}); }

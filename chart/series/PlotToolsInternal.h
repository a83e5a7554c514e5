#pragma once
// Helpers the tool sources share (not part of the tools' interface).
#include "chart/engine/PlotEngine.h"

#include <utility>

namespace plot_tools {

// The chart's canvas for drawing outside a paint: bound to the chart's screen,
// so that what a mouse handler draws shows at once.
inline TPlotCanvas3D* ScreenCanvas(TCustomAxisPanel* Chart) {
  TPlotCanvas3D* C = Chart->Canvas3D();
  if (Chart->DeviceCanvas() && C->Canvas() != Chart->DeviceCanvas()) C->BindCanvas(Chart->DeviceCanvas());
  return C;
}

// The series' visible point range (first and last index); false when there is none.
inline bool VisibleRange(TChartSeries* Series, Integer& First, Integer& Last) {
  const Integer Count = Series->PointCount();
  First = std::max(Series->VisibleFirst, 0);
  Last = Series->VisibleLast;
  if (Last < 0 || Last >= Count) Last = Count - 1;
  return Count > 0 && First <= Count && Last <= Count && First <= Last;
}

inline bool InsideInclusive(const TRect& R, Integer X, Integer Y) {
  return X >= R.Left && X <= R.Right && Y >= R.Top && Y <= R.Bottom;
}

}  // namespace plot_tools

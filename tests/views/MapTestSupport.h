#pragma once
// What the map tests share: the chart library started once per test program,
// and a contour map of a fixed size to draw on.
#include "chart/engine/PlotEngine.h"
#include "chart/engine/canvas/PlotHtml.h"
#include "chart/engine/texts/PlotConst.h"
#include "tests/support/ChartLibrary.h"
#include "views/PseudoSection2d.h"

#include <memory>

inline void StartChartLibrary() { StartChartLibraryForTests(); }

// A map of 600 x 400 pixels, not shown.
inline std::unique_ptr<TPseudoSection2d> NewMap() {
  StartChartLibrary();
  auto M = std::make_unique<TPseudoSection2d>(nullptr);
  M->SetBounds(0, 0, 600, 400);
  return M;
}

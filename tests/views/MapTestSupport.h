#pragma once
// What the map tests share: the chart library started once per test program,
// and a contour map of a fixed size to draw on.
#include "chart/editors/ChartEditors.h"
#include "chart/engine/PlotEngine.h"
#include "chart/engine/canvas/PlotHtml.h"
#include "chart/engine/texts/PlotConst.h"
#include "tests/support/ChartLibrary.h"
#include "views/map/PseudoSection2d.h"

#include <memory>

inline void StartChartLibrary() { StartChartLibraryForTests(); }

// The chart editors' forms and export formats, registered once per test program.
inline void StartChartEditorsOnce() {
  static bool Started = false;
  if (Started) return;
  Started = true;
  ChartEditorsStartup();
}

// A map of 600 x 400 pixels, not shown.
inline std::unique_ptr<TPseudoSection2d> NewMap() {
  StartChartLibrary();
  auto M = std::make_unique<TPseudoSection2d>(nullptr);
  M->SetBounds(0, 0, 600, 400);
  return M;
}

// A 6 x 6 grid of stations with the value x + y + 1, triangulated, its
// levels computed and drawn once.
inline void LoadSmallMap(TPseudoSection2d* M) {
  M->RestartVertices();
  for (Integer I = 0; I < 6; ++I)
    for (Integer J = 0; J < 6; ++J) M->AddPoint("", 0, I, J, I + J + 1);
  M->FChartKind = 1;
  M->ApplyChartKind();
  M->BuildTriangles(true);
  M->ComputeLevels();
  M->RedrawMap(M);
}

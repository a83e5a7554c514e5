#pragma once
// The chart library started for the tests, each stage once per test program
// whichever test asks first, and the rig of a chart with plain series on it.
// Each stage is what one group of tests needs and no more: a later stage
// changes what the library draws (HTML text, the texts of the messages).
#include "chart/engine/PlotEngine.h"
#include "chart/engine/canvas/PlotHtml.h"
#include "chart/engine/texts/PlotConst.h"
#include "tests/support/RunOnce.h"

#include <memory>

// Drawing and the procedures.
inline void StartChartEngineForTests() {
  RunOnce([] {
    PlotCanvasStartup();
    PlotProcsStartup();
  });
}

// The engine with the library's message texts (marks, legends, titles).
inline void StartChartTextsForTests() {
  StartChartEngineForTests();
  RunOnce([] { PlotConstStartup(); });
}

// Everything the series draw with: the engine, HTML text and the texts.
inline void StartSeriesLibraryForTests() {
  StartChartEngineForTests();
  RunOnce([] {
    PlotHtmlStartup();
    PlotConstStartup();
  });
}

// The whole library as the program starts it: the series' needs and the
// registries of series types, tools and palettes.
inline void StartChartLibraryForTests() {
  StartSeriesLibraryForTests();
  RunOnce([] { PlotEngineStartup(); });
}

// A chart without a window and plain series on it, with the texts started.
struct TSeriesRig {
  TSeriesRig() {
    StartChartTextsForTests();
    Chart = std::make_unique<TCustomAxisPanel>(nullptr);
  }
  TChartSeries* NewSeries() {
    auto* S = new TChartSeries(Chart.get());
    S->SetParentChart(Chart.get());
    return S;
  }
  std::unique_ptr<TCustomAxisPanel> Chart;
};

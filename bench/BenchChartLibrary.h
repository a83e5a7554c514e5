#pragma once
// The chart library as the chart benchmarks start it, once per program: drawing,
// procedures, HTML text, the engine's registries and the series classes.
#include "chart/engine/PlotEngine.h"
#include "chart/engine/canvas/PlotHtml.h"
#include "chart/series/Series.h"

inline void StartChartLibrary() {
  static const bool Started = [] {
    PlotCanvasStartup();
    PlotProcsStartup();
    PlotHtmlStartup();
    PlotEngineStartup();
    RegisterChartSeriesClasses();
    return true;
  }();
  (void)Started;
}

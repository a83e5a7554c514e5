#pragma once
// The data side of the chart engine: value lists (columns of doubles), the
// chart element and series base with points, labels, colours and null
// points, series marks with callouts, the series pointer, the tool bases,
// series sources and the chart's lists, series texts and data links, and the
// calculation-function base. The axis panel (PlotEnginePanel.h) draws what
// these classes hold; the axes (PlotEngineAxes.h) convert values to pixels.
#include "chart/engine/series/PlotEngineValues.h"
#include "chart/engine/series/PlotEngineChartSeries.h"
#include "chart/engine/series/PlotEnginePointer.h"
#include "chart/engine/series/PlotEngineMarks.h"
#include "chart/engine/series/PlotEngineTools.h"
#include "chart/engine/series/PlotEngineFunction.h"

#include <string>

// The series settings string (installed by the series registration unit);
// SnapshotDefaults keeps an empty text without it.
using TSeriesSettingsProc = std::string (*)(TChartSeries* Series);
extern TSeriesSettingsProc SeriesSettingsStringHook;
// Applies a series settings string; false when refused (installed by the
// series registration unit; without it nothing is applied).
using TSeriesSettingsReadProc = bool (*)(TChartSeries* Series, const std::string& Text);
extern TSeriesSettingsReadProc SeriesFromSettingsStringHook;

// Which values a series must carry besides its main values, as bits:
// 1 X values that are not the point indexes, 2 point colours of their own,
// 4 point labels, 8 custom mark positions, 16 a label longer than 255 bytes.
// Every point is looked at: saving and export keep all X values, colours
// and labels, however long the series.
enum : Byte {
  sfXValues = 1,
  sfColors = 2,
  sfLabels = 4,
  sfMarkPositions = 8,
  sfLongLabels = 16,
};
Byte GetSeriesStoreFlags(TChartSeries* Series);
// Bit 1 of the above alone, without walking the points.
bool HasNonIndexXValues(TChartSeries* Series);
// The Z value list of a series that carries Z values of its own (an X, Y, Z
// series), else null.
TChartValueList* OwnZValues(TChartSeries* Series);

// Start-up and shut-down of the engine unit: the persistent classes for
// streaming, the conversion's pixel bound.
void PlotEngineSeriesStartup();
void PlotEngineSeriesShutdown();

#pragma once
// The chart engine proper: value lists, the series base, marks, pointers,
// tools, sources, axes, the axis panel and its drawing sequence, walls,
// titles and the legend. The unit is large, so its declarations are split by
// topic; include this header to get all of them.
#include "chart/engine/PlotEngineFwd.h"
#include "chart/engine/series/PlotEngineSeries.h"
#include "chart/engine/axes/PlotEngineAxes.h"
#include "chart/engine/panel/PlotEnginePanel.h"

#pragma once
// A look while a series paints its points one by one (a million stations
// take a second or more): asked when the loop starts (Painted 0) and then
// after every SeriesPaintLookPoints points (Painted that many), true stops
// the loop there, the points painted so far staying drawn. Unset, nothing is
// asked. A count, not a clock, between looks: nothing measurable per point.
#include "chart/engine/PlotEngineFwd.h"
#include "platform/rtl/Types.h"

#include <functional>

inline std::function<bool(TChartSeries* Series, Integer Painted)> SeriesPaintLook;
inline constexpr Integer SeriesPaintLookPoints = 4096;

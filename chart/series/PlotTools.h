#pragma once
// The chart tools and their registration: the picture background tool; the
// tools that follow the mouse over points and marks (nearest point, mark tips,
// cursor, dragging marks); the axis tools that mark values across the plot
// (colour line, colour band, grid band); the drawing tools (lines, annotations,
// rectangles); the tools that change what the chart shows (axis arrows and
// scrolling, rotation, series animation, clipping). Transient marks that
// follow the mouse are drawn in an xor pen mode on the chart's screen, so
// that drawing them again erases them.
#include "chart/series/PlotToolsImage.h"
#include "chart/series/PlotToolsPoints.h"
#include "chart/series/PlotToolsAxisMarks.h"
#include "chart/series/PlotToolsDraw.h"
#include "chart/series/PlotToolsView.h"

// Enters the tools of this library into RegisteredToolTypes and the class
// registry (repeated calls add nothing).
void RegisterPlotToolsClasses();

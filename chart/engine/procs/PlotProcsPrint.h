#pragma once
// Printing a panel laid out on a size of the caller's choosing.
#include "chart/engine/procs/PlotProcs.h"

// Draws Panel onto Rect of Canvas (a printer's page, or a picture of one) as
// TCustomPlotPanel::PrintToCanvas does, but laid out on Layout instead of the
// panel's drawing bounds: the print preview lays a panel out on the size it
// shows it at, so that the page prints what the preview shows.
void PrintPanelLaidOut(TCustomPlotPanel* Panel, TCanvas* Canvas, const TRect& Rect, const TRect& Layout);

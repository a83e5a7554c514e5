#pragma once
// The slot for a Russian language object that the chart's popup menus
// consult: while it is null, they show their English captions. Nothing in
// the program assigns it.
#include "platform/classes/Classes.h"

extern TObject* RussianChartLanguage;

// Frees the object when one was set.
void PlotRussianShutdown();

/*
 * Holds one global language object, freed and nulled at shutdown.
 */
#include "chart/engine/PlotRussian.h"

TObject* RussianChartLanguage = nullptr;

void PlotRussianShutdown() {
  delete RussianChartLanguage;
  RussianChartLanguage = nullptr;
}

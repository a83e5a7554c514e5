/*
 * Frees the language object and nulls its slot, so a repeated shutdown does nothing.
 */
#include "chart/engine/texts/PlotRussian.h"

TObject* RussianChartLanguage = nullptr;

void PlotRussianShutdown() {
  delete RussianChartLanguage;
  RussianChartLanguage = nullptr;
}

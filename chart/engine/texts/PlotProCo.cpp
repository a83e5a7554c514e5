/*
 * Expands the second text list into variables, address table and start-up assignments, all in list
 * order. The variables are empty until PlotProCoStartup fills them and again after the shut-down.
 */
#include "chart/engine/texts/PlotProCo.h"

#define PLOT_PROCO_TEXTS_DEFINE(Name, Text) std::string Name;
PLOT_PROCO_TEXTS(PLOT_PROCO_TEXTS_DEFINE)
#undef PLOT_PROCO_TEXTS_DEFINE

const std::vector<std::string*>& PlotProCoTexts() {
#define PLOT_PROCO_TEXTS_ADDRESS(Name, Text) &Name,
  // Holds the addresses of the variables, built on the first call, so replaced texts show through
  // it.
  static const std::vector<std::string*> Table = {PLOT_PROCO_TEXTS(PLOT_PROCO_TEXTS_ADDRESS)};
#undef PLOT_PROCO_TEXTS_ADDRESS
  return Table;
}

void PlotProCoStartup() {
#define PLOT_PROCO_TEXTS_ASSIGN(Name, Text) Name = Text;
  PLOT_PROCO_TEXTS(PLOT_PROCO_TEXTS_ASSIGN)
#undef PLOT_PROCO_TEXTS_ASSIGN
}

void PlotProCoShutdown() {
  for (std::string* Text : PlotProCoTexts()) Text->clear();
}

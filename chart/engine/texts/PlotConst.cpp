/*
 * Expands the text list three times, into the string variables, the table of their addresses and
 * the assignments of the start-up, so that the three agree in content and order. The variables
 * begin empty, and the shut-down returns them to that state through the table.
 */
#include "chart/engine/texts/PlotConst.h"

std::string PlotFileExtension = "pwk";

#define PLOT_CONST_TEXTS_DEFINE(Name, Text) std::string Name;
PLOT_CONST_TEXTS(PLOT_CONST_TEXTS_DEFINE)
#undef PLOT_CONST_TEXTS_DEFINE

const std::vector<std::string*>& PlotConstTexts() {
#define PLOT_CONST_TEXTS_ADDRESS(Name, Text) &Name,
  // Built on the first call. It holds addresses, so a text replaced later is seen through it at
  // once.
  static const std::vector<std::string*> Table = {PLOT_CONST_TEXTS(PLOT_CONST_TEXTS_ADDRESS)};
#undef PLOT_CONST_TEXTS_ADDRESS
  return Table;
}

void PlotConstStartup() {
#define PLOT_CONST_TEXTS_ASSIGN(Name, Text) Name = Text;
  // The file texts read PlotFileExtension at this moment: "pwk" makes MsgEmptyPwkFile "Empty *.pwk
  // file".
  PLOT_CONST_TEXTS(PLOT_CONST_TEXTS_ASSIGN)
#undef PLOT_CONST_TEXTS_ASSIGN
}

void PlotConstShutdown() {
  for (std::string* Text : PlotConstTexts()) Text->clear();
}

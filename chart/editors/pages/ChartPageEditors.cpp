/*
 * One class list drives both registration and its undoing, so a page form added to that list is
 * covered at start-up and shut-down alike.
 */
#include "chart/editors/pages/ChartPageEditors.h"

#include "chart/editors/pages/Plot3DEditor.h"
#include "chart/editors/pages/PlotGeneralEditors.h"
#include "chart/editors/pages/PlotLegendEditor.h"
#include "chart/editors/pages/PlotPanelEditors.h"
#include "chart/engine/panel/Chart.h"
#include "platform/classes/ClassRegistry.h"

#include <vector>

namespace {

std::vector<TClass> PageClasses() {
  return {TFormPlotLegend::StaticClass(), TSymbolEditor::StaticClass(), TFormPlotPanel::StaticClass(),
          TFormPlotTitle::StaticClass(), TFormPlotWall::StaticClass(), TFormPlotGeneral::StaticClass(),
          TFormPlotPage::StaticClass(), TChartPageNavigator::StaticClass(),
          TFormPlot3D::StaticClass()};
}

}  // namespace

void RegisterChartPageEditors() {
  for (TClass C : PageClasses()) RegisterClass(C);
  EditLegendHook = &EditChartLegend;
}

void UnregisterChartPageEditors() {
  // Cleared only while it still points at this editor, so a handler that other code has installed
  // since start-up stays in place.
  if (EditLegendHook == &EditChartLegend) EditLegendHook = nullptr;
  for (TClass C : PageClasses()) UnRegisterClass(C);
}

/*
 * Registers the form classes of the chart's editor pages and sets the hook that opens the legend
 * editor, then undoes both.
 */
#include "chart/editors/ChartPageEditors.h"

#include "chart/editors/Plot3DEditor.h"
#include "chart/editors/PlotGeneralEditors.h"
#include "chart/editors/PlotLegendEditor.h"
#include "chart/editors/PlotPanelEditors.h"
#include "chart/engine/panel/Chart.h"
#include "platform/classes/ClassRegistry.h"

#include <vector>

namespace {

// The one list both functions below walk, so a page added here is registered and unregistered
// alike.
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

// The hook goes before the classes, and only if it is still this unit's own.
void UnregisterChartPageEditors() {
  if (EditLegendHook == &EditChartLegend) EditLegendHook = nullptr;
  for (TClass C : PageClasses()) UnRegisterClass(C);
}

/*
 * Puts the chart editors into the program's shared registries and takes them out again. Startup
 * fills the class registry, the export format list and two hook variables, partly itself and
 * partly through the register functions of the single editor units. Shutdown undoes this with the
 * matching unregister calls, so what is added to one function needs its counterpart in the other.
 * The state is global and neither function guards against a second call, so the caller pairs them.
 */
#include "chart/editors/ChartEditors.h"

#include "chart/editors/pages/ChartPageEditors.h"
#include "chart/editors/axis/PlotAxisDialogs.h"
#include "chart/editors/axis/PlotAxisEditor.h"
#include "chart/editors/series/PlotEdiSeri.h"
#include "chart/editors/series/PlotChartGrid.h"
#include "chart/editors/pages/PlotEditCha.h"
#include "chart/editors/tools/PlotEditTools.h"
#include "chart/editors/galleries/PlotGally.h"
#include "chart/editors/export/PlotExport.h"
#include "chart/editors/common/PlotFormatEditor.h"
#include "chart/editors/galleries/PlotGalleryPanel.h"
#include "chart/editors/common/PlotGradientEditor.h"
#include "chart/editors/common/PlotPenBrush.h"
#include "chart/editors/common/PlotNavigator.h"
#include "chart/editors/preview/PlotPrevi.h"
#include "chart/editors/preview/PlotPreviewPanel.h"
#include "chart/editors/common/PlotShapeEditors.h"
#include "chart/editors/export/PlotStore.h"
#include "chart/editors/tools/PlotToolEditors.h"
#include "chart/engine/canvas/PlotCanvasControls.h"
#include "platform/classes/ClassRegistry.h"

// Declared here by hand rather than through an include, so the signature must be kept in step with
// its definition.
void RegisterChartEditorsResources();

// Runs straight through without a result: no step's outcome is checked here. The gallery comes
// last and is the first to go in ChartEditorsShutdown.
void ChartEditorsStartup() {
  RegisterChartEditorsResources();
  PlotStoreStartup();
  RegisterClasses({TPlotExportFormBase::StaticClass(), TPlotExportForm::StaticClass()});
  RegisterExportFormat(TEMFExportFormat::StaticClass());
  RegisterExportFormat(TBMPExportFormat::StaticClass());
  // Both hooks are overwritten whatever they held before; the earlier value is not kept, so
  // shutdown can only clear them, not restore it.
  ExportPictureHook = &CreateGraphicForExtension;
  ShowAxisEditorHook = &ShowAxisEditor;
  // This list is written out a second time in ChartEditorsShutdown; a class added here has to be
  // added there too, or it stays registered after shutdown.
  RegisterClasses({TBMPOptions::StaticClass(), TEMFOptions::StaticClass(), TChartPreview::StaticClass(),
                   TPlotPreviewPanel::StaticClass(), TPlotNavButton::StaticClass(), TPenDialog::StaticClass(),
                   TBrushDialog::StaticClass(), TPlotGradientEditor::StaticClass(), TButtonPen::StaticClass(),
                   TButtonGradient::StaticClass(), TPreviewGradient::StaticClass(),
                   TChartGalleryPanel::StaticClass(), TGalleryChart::StaticClass(),
                   // The tools' settings forms, in the order of their tools' units.
                   TScrollbarEditor::StaticClass(), TSeriesToolEditor::StaticClass(),
                   TDragPointToolEdit::StaticClass(), TPlotShadowEditor::StaticClass(),
                   TPlotFontEditor::StaticClass(), TFormPlotShape::StaticClass(), TFormatEditor::StaticClass(),
                   TAxisMaxMin::StaticClass(), TAxisIncrement::StaticClass(), TFormPlotAxis::StaticClass(),
                   // The engine's controls that the editors' stored forms name.
                   TButtonColor::StaticClass(), TComboFlat::StaticClass()});
  RegisterSeriesEditorClasses();
  RegisterChartPageEditors();
  RegisterToolsPage();
  RegisterChartGridClasses();
  RegisterChartEditForm();
  PlotGallyStartup();
}

// Not an exact mirror of startup: the gallery goes first and the export formats last, but the
// chart edit form, for one, leaves before the tools page and the grid classes, as it came after
// them.
void ChartEditorsShutdown() {
  PlotGallyShutdown();
  UnregisterChartEditForm();
  UnregisterToolsPage();
  UnregisterChartGridClasses();
  PlotStoreShutdown();
  UnRegisterClasses({TPlotExportFormBase::StaticClass(), TPlotExportForm::StaticClass()});
  UnregisterChartPageEditors();
  UnregisterSeriesEditorClasses();
  UnRegisterClasses({TBMPOptions::StaticClass(), TEMFOptions::StaticClass(), TChartPreview::StaticClass(),
                     TPlotPreviewPanel::StaticClass(), TPlotNavButton::StaticClass(), TPenDialog::StaticClass(),
                     TBrushDialog::StaticClass(), TPlotGradientEditor::StaticClass(), TButtonPen::StaticClass(),
                     TButtonGradient::StaticClass(), TPreviewGradient::StaticClass(),
                     TChartGalleryPanel::StaticClass(), TGalleryChart::StaticClass(),
                     TScrollbarEditor::StaticClass(), TSeriesToolEditor::StaticClass(),
                     TDragPointToolEdit::StaticClass(), TPlotShadowEditor::StaticClass(),
                     TPlotFontEditor::StaticClass(), TFormPlotShape::StaticClass(), TFormatEditor::StaticClass(),
                     TAxisMaxMin::StaticClass(), TAxisIncrement::StaticClass(), TFormPlotAxis::StaticClass(),
                     TButtonColor::StaticClass(),
                     TComboFlat::StaticClass()});
  // A hook is cleared only while it still points at this library's function, so one that other
  // code has installed since startup survives.
  if (ExportPictureHook == &CreateGraphicForExtension) ExportPictureHook = nullptr;
  if (ShowAxisEditorHook == &ShowAxisEditor) ShowAxisEditorHook = nullptr;
  // The formats leave in the reverse of the order they were registered in, bitmap before metafile.
  UnregisterExportFormat(TBMPExportFormat::StaticClass());
  UnregisterExportFormat(TEMFExportFormat::StaticClass());
}

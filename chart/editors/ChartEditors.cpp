#include "chart/editors/ChartEditors.h"

#include "chart/editors/ChartPageEditors.h"
#include "chart/editors/PlotAxisDialogs.h"
#include "chart/editors/PlotAxisEditor.h"
#include "chart/editors/PlotEdiSeri.h"
#include "chart/editors/PlotChartGrid.h"
#include "chart/editors/PlotEditCha.h"
#include "chart/editors/PlotEditTools.h"
#include "chart/editors/PlotGally.h"
#include "chart/editors/PlotExport.h"
#include "chart/editors/PlotFormatEditor.h"
#include "chart/editors/PlotGalleryPanel.h"
#include "chart/editors/PlotGradientEditor.h"
#include "chart/editors/PlotPenBrush.h"
#include "chart/editors/PlotNavigator.h"
#include "chart/editors/PlotPrevi.h"
#include "chart/editors/PlotPreviewPanel.h"
#include "chart/editors/PlotShapeEditors.h"
#include "chart/editors/PlotStore.h"
#include "chart/editors/PlotToolEditors.h"
#include "platform/classes/ClassRegistry.h"

void RegisterChartEditorsResources();

void ChartEditorsStartup() {
  RegisterChartEditorsResources();
  PlotStoreStartup();
  RegisterClasses({TPlotExportFormBase::StaticClass(), TPlotExportForm::StaticClass()});
  RegisterExportFormat(TEMFExportFormat::StaticClass());
  RegisterExportFormat(TBMPExportFormat::StaticClass());
  ExportPictureHook = &CreateGraphicForExtension;
  ShowAxisEditorHook = &ShowAxisEditor;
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
  if (ExportPictureHook == &CreateGraphicForExtension) ExportPictureHook = nullptr;
  if (ShowAxisEditorHook == &ShowAxisEditor) ShowAxisEditorHook = nullptr;
  UnregisterExportFormat(TBMPExportFormat::StaticClass());
  UnregisterExportFormat(TEMFExportFormat::StaticClass());
}

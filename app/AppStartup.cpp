/*
 * Runs the start-up and shut-down routines of the program's libraries in one fixed sequence.
 * StartUnits registers the platform classes first, then the picture, translation and ui classes,
 * the chart engine with its series and editors, and last the grid, views and application parts.
 * FinishUnits takes the chart units down from the editors back to the canvas, the reverse of how
 * they came up. Neither function keeps any state, so the caller has to pair them and run each
 * once.
 */
#include "app/AppStartup.h"

#include "app/AppResources.h"
#include "app/FileMO.h"
#include "cad/picture/DXFImage.h"
#include "cad/picture/DWGImage.h"
#include "chart/editors/ChartEditors.h"
#include "chart/engine/canvas/PlotCanvas.h"
#include "chart/engine/texts/PlotConst.h"
#include "chart/engine/PlotEngine.h"
#include "chart/engine/series/PlotFunci.h"
#include "chart/engine/canvas/PlotHtml.h"
#include "chart/engine/texts/PlotProCo.h"
#include "chart/engine/procs/PlotProcs.h"
#include "chart/engine/texts/PlotRussian.h"
#include "chart/engine/texts/PlotTranslate.h"
#include "chart/series/CandleCh.h"
#include "chart/series/Series.h"
#include "chart/series/StatChar.h"
#include "grid/control/ExtGridFunctions.h"
#include "i18n/trComp.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Picture.h"
#include "platform/services/Workbooks.h"
#include "ui/uireg.h"
#include "views/map/PseudoSection2d.h"
#include "views/ViewsResources.h"

void StartUnits() {
  RegisterFormsClasses();
  RegisterStdControlsClasses();
  RegisterPictureClasses();
  RegisterDXFImageClass();
  RegisterDWGImageClass();
  RegisterI18nClasses();
  RegisterUiClasses();
  PlotCanvasStartup();
  PlotProcsStartup();
  PlotHtmlStartup();
  PlotConstStartup();
  PlotProCoStartup();
  PlotTranslateStartup();
  PlotEngineSeriesStartup();
  PlotEngineStartup();
  PlotFunciStartup();
  RegisterChartSeriesClasses();
  CandleChStartup();
  StatCharStartup();
  ChartEditorsStartup();
  RegisterGridClasses();
  RegisterPseudoSection2dClasses();
  RegisterViewsResources();
  RegisterFileMOClasses();
  RegisterAppResources();
  RegisterWorkbookServer();
}

// Shorter than StartUnits, because registrations without a shut-down routine have no line here. A
// new chart unit needs its shut-down at the mirrored place.
void FinishUnits() {
  UnregisterDXFImageClass();
  ChartEditorsShutdown();
  StatCharShutdown();
  CandleChShutdown();
  PlotFunciShutdown();
  PlotEngineShutdown();
  PlotEngineSeriesShutdown();
  PlotRussianShutdown();
  PlotTranslateShutdown();
  PlotProCoShutdown();
  PlotConstShutdown();
  PlotHtmlShutdown();
  PlotProcsShutdown();
  PlotCanvasShutdown();
  FinalizeUiClasses();
}

/*
 * Carries a calculation function through an option page: showing the page takes the function from
 * its Tag and fills the controls, and the close query writes the controls back. Derived pages
 * supply the two transfers and report edits, which are ignored while the controls are being
 * filled.
 */
#include "chart/editors/sources/PlotBaseFuncEdit.h"

#include "chart/editors/common/PlotEditorHelpers.h"
#include "chart/editors/sources/PlotFuncEdit.h"
#include "chart/engine/PlotEngine.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/ScopeGuard.h"

void TBaseFunctionEditor::FormCreate(TObject*) { SetAlign(alClient); }

void TBaseFunctionEditor::FormShow(TObject*) {
  FCreating = true;
  TScopeGuard Done([this] { FCreating = false; });
  FFunction = dynamic_cast<TPlotFunction*>(TagObject(this));
  if (FFunction) ShowSettings();
}

void TBaseFunctionEditor::FormCloseQuery(TObject*, bool& CanClose) {
  auto* Page = dynamic_cast<TPlotFuncEditor*>(Owner());
  TChartSeries* Series = Page ? Page->TheSeries() : nullptr;
  // A page shown before its series had a function gets one of the chosen class here, and the Tag
  // follows so that a later show finds the same one.
  if (!FFunction && Series && Page->ChosenClass()) {
    FFunction = AttachNewFunction(Series, Page->ChosenClass());
    SetTagObject(this, FFunction);
  }
  if (FFunction) {
    FFunction->SuspendRecalc();
    {
      // Recalculation resumes even when StoreSettings raises over bad input.
      TScopeGuard Resume([this] { FFunction->ResumeRecalc(); });
      StoreSettings();
    }
    if (Series && !Series->CalcFunction()) Series->AttachFunction(FFunction);
  }
  CanClose = true;
}

void TBaseFunctionEditor::MarkChanged() {
  if (FCreating) return;
  if (auto* Page = dynamic_cast<TBaseSourceEditor*>(Owner())) Page->BApply->SetEnabled(true);
}

void TBaseFunctionEditor::Publish(TPublisher<TBaseFunctionEditor>& P) {
  P.Method("FormCreate", &TBaseFunctionEditor::FormCreate);
  P.Method("FormShow", &TBaseFunctionEditor::FormShow);
  P.Method("FormCloseQuery", &TBaseFunctionEditor::FormCloseQuery);
}

/*
 * Keeps track of whether a data-source page holds changes not yet applied, using the Apply
 * button's enabled state as the only record. Showing the page takes the series from the form's Tag
 * and clears that state, a new source choice sets it, and the close query reads it to decide
 * whether to ask.
 */
#include "chart/editors/sources/PlotSourceEdit.h"

#include "chart/editors/common/PlotEditorHelpers.h"
#include "chart/engine/PlotEngine.h"
#include "chart/engine/texts/PlotConst.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"

void TBaseSourceEditor::FormCreate(TObject*) { SetAlign(alClient); }

void TBaseSourceEditor::FormShow(TObject*) {
  FSeries = dynamic_cast<TChartSeries*>(TagObject(this));
  BApply->SetEnabled(false);
}

void TBaseSourceEditor::FormCloseQuery(TObject*, bool& CanClose) {
  if (!BApply->Enabled()) return;
  switch (MessageDlg(MsgApplyChanges, mtConfirmation, {mbYes, mbNo, mbCancel}, 0)) {
    case mrYes:
      BApply->Click();
      // Click runs the button's handler at once, so a button still enabled afterwards means the
      // changes were not applied and the page stays open.
      CanClose = !BApply->Enabled();
      break;
    case mrNo:
      BApply->SetEnabled(false);
      CanClose = true;
      break;
    default: CanClose = false; break;
  }
}

void TBaseSourceEditor::CBSourcesChange(TObject*) { BApply->SetEnabled(true); }

void TBaseSourceEditor::Publish(TPublisher<TBaseSourceEditor>& P) {
  P.Field("Pan", &TBaseSourceEditor::Pan);
  P.Field("LLabel", &TBaseSourceEditor::LLabel);
  P.Field("CBSources", &TBaseSourceEditor::CBSources);
  P.Field("BApply", &TBaseSourceEditor::BApply);
  P.Method("FormCreate", &TBaseSourceEditor::FormCreate);
  P.Method("FormShow", &TBaseSourceEditor::FormShow);
  P.Method("FormCloseQuery", &TBaseSourceEditor::FormCloseQuery);
  P.Method("CBSourcesChange", &TBaseSourceEditor::CBSourcesChange);
}

/*
 * Lets the user pick a calculation function and the series it reads, and applies both to FSeries.
 * The function combo drives the rest: its choice decides whether a single source with a value list
 * or a two-list selection is shown, and which options page is embedded. Picking another function
 * attaches it at once and picking the copy entry detaches the current one, while the chosen
 * sources wait for BApplyClick. The source lists are filled from the series on showing and again
 * on chart events, and removal notifications clear the pointers to components that go away.
 */
#include "chart/editors/sources/PlotFuncEdit.h"

#include "chart/editors/common/PlotEditorHelpers.h"
#include "chart/editors/sources/PlotSelectList.h"
#include "chart/engine/texts/PlotConst.h"
#include "chart/engine/texts/PlotTranslate.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/SysUtils.h"

#include <memory>

namespace {

// Function classes ride in the combo's object slots.
TObject* ClassAsObject(TClass C) { return reinterpret_cast<TObject*>(const_cast<TMetaClass*>(C)); }
// The slots of CBSources hold class references, not objects, so they must come back through this
// cast and never be used as a TObject.
TClass ObjectAsClass(TObject* O) { return reinterpret_cast<TClass>(O); }

// Gives null both for no selection and for an entry whose object is not a series.
TChartSeries* ItemSeries(TComboBox* Combo) {
  const Integer I = Combo->ItemIndex();
  return I < 0 ? nullptr : dynamic_cast<TChartSeries*>(Combo->Items()->Objects(I));
}

}  // namespace

TPlotFuncEditor::~TPlotFuncEditor() {
  RunOnDestroyNow(this);
  // Stops listening while this object is still a complete listener, so the chart is not left with
  // a destroyed one.
  ListenTo(nullptr);
}

void TPlotFuncEditor::Loaded() {
  TBaseSourceEditor::Loaded();
  CBSources->SetSorted(true);
  CBSources->Items()->Clear();
  // The copy entry has a null object, which lets FormShow find it by looking up null. Because the
  // list is sorted, entries are found by their object and not by a fixed position.
  CBSources->Items()->AddObject(MsgCopy, nullptr);
  if (!RegisteredSeriesTypes) return;
  for (Integer I = 0; I < RegisteredSeriesTypes->Count(); ++I) {
    TPlotSeriesType* T = RegisteredSeriesTypes->SeriesTypeAt(I);
    // Only pure functions are listed: a type that also names a series class is skipped, and a
    // function class registered several times appears once, under its first description.
    if (!T->FunctionClass || T->SeriesClass) continue;
    if (CBSources->Items()->IndexOfObject(ClassAsObject(T->FunctionClass)) >= 0) continue;
    std::string Text = T->Description ? *T->Description : T->FunctionClass->ClassName();
    // A description may contain line breaks, while a combo entry has to stay on one line.
    for (char& Ch : Text)
      if (Ch == '\r') Ch = ' ';
    CBSources->Items()->AddObject(Text, ClassAsObject(T->FunctionClass));
  }
}

TClass TPlotFuncEditor::ChosenClass() const {
  const Integer I = CBSources->ItemIndex();
  return I < 0 ? nullptr : ObjectAsClass(CBSources->Items()->Objects(I));
}

void TPlotFuncEditor::ListenTo(TCustomAxisPanel* Chart) { ListenToChart(this, this, FChart, Chart); }

void TPlotFuncEditor::Notification(TComponent* AComponent, TOperation Operation) {
  TBaseSourceEditor::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FChart) FChart = nullptr;
  if (AComponent == FSelectList) FSelectList = nullptr;
  if (AComponent == FOptions) FOptions = nullptr;
  if (AComponent == FSeries) FSeries = nullptr;
}

void TPlotFuncEditor::FormShow(TObject* Sender) {
  TBaseSourceEditor::FormShow(Sender);
  PageControl1->SetActivePage(TabSource);
  if (FSeries) {
    // The notification clears FSeries if the series is deleted while the page exists, and
    // listening to its chart keeps the source lists current as other series change.
    FSeries->FreeNotification(this);
    ListenTo(FSeries->ParentChart());
  }
  // Built on the first show and reused afterwards. Each move in the list comes back through
  // CBSourcesChange, which enables the apply button.
  if (!FSelectList) {
    FSelectList = CreateForm<TSelectListForm>(this);
    FSelectList->FreeNotification(this);
    FSelectList->FromList->SetWidth(FSelectList->FromList->Width() - 5);
    FSelectList->ToList->SetWidth(FSelectList->ToList->Width() - 5);
    FSelectList->SetWidth(FSelectList->Width() - 8);
    FSelectList->SetAlign(alClient);
    FSelectList->OnChangeList = TNotifyEvent(this, &TPlotFuncEditor::CBSourcesChange);
    EmbedFormInSheetWithTag(FSelectList, TabSource, FSeries);
    TranslateControl(FSelectList);
  }
  if (FSeries) {
    FillSourceLists();
    TPlotFunction* F = FSeries->CalcFunction();
    CBSources->SetItemIndex(F ? CBSources->Items()->IndexOfObject(ClassAsObject(F->ClassType()))
                              : CBSources->Items()->IndexOfObject(nullptr));
    CBSourcesChange(CBSources);
    // Must follow CBSourcesChange, which enables the button regardless. Just after showing, there
    // is something to apply only for a series with neither a function nor a data source.
    BApply->SetEnabled(!FSeries->CalcFunction() && !FSeries->DataSource());
  }
  FSelectList->EnableButtons();
}

void TPlotFuncEditor::FormDestroy(TObject*) { ListenTo(nullptr); }

void TPlotFuncEditor::FillSourceLists() {
  if (!FSeries || !FSelectList) return;
  CBSingle->Items()->Clear();
  FSelectList->FromList->Items()->Clear();
  FSelectList->ToList->Items()->Clear();
  // Candidates are the series with the same owner that FSeries accepts as a source. The single
  // combo lists all of them, the left list only those not yet in use.
  if (TComponent* Owner = FSeries->Owner())
    for (Integer I = 0; I < Owner->ComponentCount(); ++I) {
      auto* S = dynamic_cast<TChartSeries*>(Owner->Components(I));
      if (!S || !FSeries->IsValidSourceSeries(S)) continue;
      const std::string Title = SeriesDisplayTitle(S);
      CBSingle->Items()->AddObject(Title, S);
      if (FSeries->DataSources()->IndexOf(S) < 0) FSelectList->FromList->Items()->AddObject(Title, S);
    }
  TDataSourcesList* Sources = FSeries->DataSources();
  // The right list keeps the order of the stored sources, since ApplySources appends them in list
  // order.
  for (Integer I = 0; I < Sources->Count(); ++I)
    if (auto* S = dynamic_cast<TChartSeries*>(Sources->SourceAt(I))) {
      FSelectList->ToList->Items()->AddObject(SeriesDisplayTitle(S), S);
      const Integer J = FSelectList->FromList->Items()->IndexOfObject(S);
      if (J >= 0) FSelectList->FromList->Items()->Delete(J);
    }
  if (PanSingle->Visible()) {
    if (auto* Source = dynamic_cast<TChartSeries*>(FSeries->DataSource())) {
      const Integer I = CBSingle->Items()->IndexOfObject(Source);
      if (I != CBSingle->ItemIndex()) {
        CBSingle->SetItemIndex(I);
        // CBSingleChange is called to refill the value lists, and the flag stops this from
        // counting as a user edit that enables the apply button.
        FFilling = true;
        TScopeGuard Filled([this] { FFilling = false; });
        CBSingleChange(CBSingle);
      }
      // Restores the stored value list after CBSingleChange has selected the first one. An unknown
      // name falls back to entry 0, or to -1 when there are no entries.
      const Integer V = CBValues->Items()->IndexOf(FSeries->MandatoryValues()->ValueSource());
      CBValues->SetItemIndex(V >= 0 ? V : (CBValues->Items()->Count() > 0 ? 0 : -1));
    } else {
      CBSingle->SetItemIndex(-1);
    }
  }
}

void TPlotFuncEditor::CBSourcesChange(TObject*) {
  BApply->SetEnabled(true);
  TClass C = ChosenClass();
  if (C) {
    TabOptions->SetTabVisible(true);
    // The series gets the new function immediately, so the options page below has a function to
    // edit. A function of the same class is kept along with its settings.
    if (FSeries && (!FSeries->CalcFunction() || FSeries->CalcFunction()->ClassType() != C)) {
      AttachNewFunction(FSeries, C);
      BApply->SetEnabled(false);
    }
    // A temporary instance is created only to read the traits of the class. The editor name is
    // copied out before it is freed. The cast holds because Loaded puts only function classes in
    // the combo.
    std::unique_ptr<TObject> Probe(C->CreateOwned(nullptr));
    auto* F = static_cast<TPlotFunction*>(Probe.get());
    const bool NoSource = F->NoSourceRequired;
    PanSingle->SetVisible(F->SingleSource && !NoSource);
    ShowControls(!F->FixedValueList, {LValues, CBValues});
    const std::string EditorName = F->EditorClassName();
    Probe.reset();
    // Only registered option pages show; a function naming another editor
    // gets no "Options" tab rather than an empty one.
    TClass PageClass = FindEditorForm(EditorName);
    // A page still showing the series' function keeps what the user typed
    // there (moving source series comes back here).
    TPlotFunction* Current = FSeries ? FSeries->CalcFunction() : nullptr;
    // Two functions can share one page class, so the Tag is compared as well: after a switch
    // between them the old page still edits the previous function and has to be replaced.
    if (FOptions && (!PageClass || FOptions->ClassType() != PageClass || TagObject(FOptions) != Current))
      FreeOptionsPage();
    if (!PageClass) {
      TabOptions->SetTabVisible(false);
    } else if (!FOptions) {
      FOptions = CreateFormOfClass(PageClass, this);
      FOptions->FreeNotification(this);
      TranslateControl(FOptions);
      // The page reads its function from this Tag when it is shown, and it finds this editor
      // through its owner.
      EmbedFormInSheetWithTag(FOptions, TabOptions, Current);
    }
    if (NoSource) {
      TabOptions->SetTabVisible(true);
      PageControl1->SetActivePage(TabOptions);
    }
    TabSource->SetTabVisible(!NoSource);
    // The tab switch is left to a timer so that it happens after this handler has finished.
    if (FSeries && (FSeries->DataSource() || NoSource) && FOptions) Timer1->SetEnabled(true);
  } else {
    // The page goes first because it points to the function that the series gives up next.
    FreeOptionsPage();
    if (FSeries) FSeries->SetCalcFunction(nullptr);
    TabSource->SetTabVisible(true);
    TabOptions->SetTabVisible(false);
    PanSingle->SetVisible(false);
  }
  if (FSelectList) {
    // The single-source panel and the two-list selection exclude each other, and ApplySources uses
    // the panel's visibility to tell which one counts.
    FSelectList->SetVisible(!PanSingle->Visible());
    if (FSelectList->Visible()) Timer2->SetEnabled(true);
  }
}

void TPlotFuncEditor::FreeOptionsPage() {
  TForm* Old = FOptions;
  // The field is cleared before the delete so that nothing running during destruction reaches the
  // dying page through it.
  FOptions = nullptr;
  delete Old;
}

void TPlotFuncEditor::CBSingleChange(TObject*) {
  if (!FFilling) BApply->SetEnabled(true);
  CBValues->Items()->Clear();
  TChartSeries* S = ItemSeries(CBSingle);
  CBValues->SetEnabled(S != nullptr);
  BNone->SetEnabled(S != nullptr);
  if (!S) return;
  TChartValueLists* Lists = S->ValueLists();
  // List 0 is left out, so entry 0 of the combo is value list 1: a series with three lists offers
  // two entries.
  for (Integer I = 1; I < Lists->Count(); ++I) CBValues->Items()->Add(Lists->ValueListAt(I)->Name());
  if (CBValues->Items()->Count() > 0) CBValues->SetItemIndex(0);
}

void TPlotFuncEditor::CBValuesChange(TObject*) { BApply->SetEnabled(true); }

void TPlotFuncEditor::BNoneClick(TObject* Sender) {
  CBSingle->SetItemIndex(-1);
  // With nothing selected, this empties and disables the value lists and enables the apply button,
  // so the removal takes effect on apply.
  CBSingleChange(Sender);
}

void TPlotFuncEditor::ApplySources() {
  TCustomAxisPanel* Chart = FSeries->ParentChart();
  if (PanSingle->Visible()) {
    TChartSeries* Chosen = ItemSeries(CBSingle);
    if (!Chosen) {
      FSeries->SetDataSource(nullptr);
      FSeries->MandatoryValues()->SetValueSource("");
      return;
    }
    // Checked before anything changes, as the list path does.
    if (Chart) Chart->CheckSourceCycle(FSeries, Chosen);
    FSeries->SetDataSource(Chosen);
    FSeries->MandatoryValues()->SetValueSource(CBValues->ItemIndex() >= 0 ? CBValues->Text() : std::string());
    return;
  }
  TStrings* Items = FSelectList ? FSelectList->ToList->Items() : nullptr;
  if (!Items || Items->Count() == 0) {
    FSeries->SetDataSource(nullptr);
    return;
  }
  // All sources are checked in a pass of their own, since checking while appending could raise
  // with the old list cleared and the new one half built.
  if (Chart)
    for (Integer I = 0; I < Items->Count(); ++I)
      if (auto* S = dynamic_cast<TChartSeries*>(Items->Objects(I))) Chart->CheckSourceCycle(FSeries, S);
  FSeries->DataSources()->Clear();
  for (Integer I = 0; I < Items->Count(); ++I) FSeries->AppendSource(dynamic_cast<TComponent*>(Items->Objects(I)));
}

void TPlotFuncEditor::ApplyFunction() {
  TClass C = ChosenClass();
  // A function of the chosen class stays attached, which preserves the options that BApplyClick
  // has just stored in it.
  if (!C) FSeries->SetCalcFunction(nullptr);
  else if (!FSeries->CalcFunction() || FSeries->CalcFunction()->ClassType() != C) AttachNewFunction(FSeries, C);
}

void TPlotFuncEditor::BApplyClick(TObject*) {
  if (!FSeries) return;
  // Options are stored first by calling the page's close handler directly, without closing it. If
  // it raises over bad input, sources and function are not touched; the CanClose answer is not
  // used.
  if (FOptions && FOptions->OnCloseQuery()) {
    bool CanClose = true;
    FOptions->OnCloseQuery()(FOptions, CanClose);
  }
  FSeries->SuspendRefresh();
  {
    // A refused source must not leave the series deaf to its sources.
    TScopeGuard Resume([this] {
      if (FSeries) FSeries->ResumeRefresh();
    });
    ApplySources();
    ApplyFunction();
  }
  // One refresh covers both changes. When a source is refused this point is not reached, so the
  // apply button stays enabled for another try.
  FSeries->RefreshFromSource();
  BApply->SetEnabled(false);
}

void TPlotFuncEditor::Timer1Timer(TObject*) {
  // Switching the timer off makes it fire once per request. Passing through no page makes the next
  // line a real page change even if that tab was already active.
  Timer1->SetEnabled(false);
  PageControl1->SetActivePage(nullptr);
  PageControl1->SetActivePage(TabOptions);
}

void TPlotFuncEditor::Timer2Timer(TObject*) {
  Timer2->SetEnabled(false);
  PageControl1->SetActivePage(nullptr);
  PageControl1->SetActivePage(TabSource);
}

void TPlotFuncEditor::ReceiveEvent(TPlotEvent* Event) {
  // During destruction the controls used below may already be gone.
  if (ComponentState().Contains(csDestroying)) return;
  auto* E = dynamic_cast<TPlotSeriesEvent*>(Event);
  if (!E || (E->Event != 0 && E->Event != 1 && E->Event != 4)) return;
  // An event about the edited series only clears the pending state; one about another series, or
  // none, may change the candidates or their titles, so the lists are refilled.
  if (E->Series && E->Series == FSeries) BApply->SetEnabled(false);
  else FillSourceLists();
}

void TPlotFuncEditor::Publish(TPublisher<TPlotFuncEditor>& P) {
  P.Field("PageControl1", &TPlotFuncEditor::PageControl1);
  P.Field("TabSource", &TPlotFuncEditor::TabSource);
  P.Field("TabOptions", &TPlotFuncEditor::TabOptions);
  P.Field("PanSingle", &TPlotFuncEditor::PanSingle);
  P.Field("LSingle", &TPlotFuncEditor::LSingle);
  P.Field("LValues", &TPlotFuncEditor::LValues);
  P.Field("CBSingle", &TPlotFuncEditor::CBSingle);
  P.Field("CBValues", &TPlotFuncEditor::CBValues);
  P.Field("BNone", &TPlotFuncEditor::BNone);
  P.Field("Timer1", &TPlotFuncEditor::Timer1);
  P.Field("Timer2", &TPlotFuncEditor::Timer2);
  P.Method("FormDestroy", &TPlotFuncEditor::FormDestroy);
  P.Method("CBSingleChange", &TPlotFuncEditor::CBSingleChange);
  P.Method("CBValuesChange", &TPlotFuncEditor::CBValuesChange);
  P.Method("BNoneClick", &TPlotFuncEditor::BNoneClick);
  P.Method("BApplyClick", &TPlotFuncEditor::BApplyClick);
  P.Method("Timer1Timer", &TPlotFuncEditor::Timer1Timer);
  P.Method("Timer2Timer", &TPlotFuncEditor::Timer2Timer);
}

/*
 * Lets the user pick a series or function type from live sample charts, and turns the choice into
 * a new or converted series on a chart. Two modal forms offer the choice: one pages through the
 * registered types on tabs, the other lists series types beside a panel of their variants. Both
 * leave the choice in their gallery panel and close with mrOk; ShowSeriesGallery then reads it
 * back as classes plus a variant index. The code that creates or substitutes series builds on that
 * function, and the startup routine exposes it through two hooks. The registered type list is the
 * shared source of pages and types.
 */
#include "chart/editors/galleries/PlotGally.h"

#include "chart/editors/common/PlotEditorHelpers.h"
#include "chart/editors/galleries/PlotGalleryPanel.h"
#include "chart/editors/series/PlotLisB.h"
#include "chart/engine/panel/Chart.h"
#include "chart/engine/procs/PlotProcs.h"
#include "chart/engine/texts/PlotTranslate.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const char* const TabSeriesCaption = "Series";
const char* const TabFunctionsCaption = "Functions";
// Both the text of the combo entry and the marker FillSeriesList compares with to switch off the
// page filter.
const char* const AllPages = "(all)";
const char* const StandardPage = "Standard";

// A missing type list counts as empty, so the loops that run up to this count do not touch the
// null pointer.
Integer TypeCount() { return RegisteredSeriesTypes ? RegisteredSeriesTypes->Count() : 0; }

// The distinct gallery pages of the registered types, in registration order.
std::vector<std::string> GalleryPages(bool Functions) {
  std::vector<std::string> Pages;
  for (Integer I = 0; I < TypeCount(); ++I) {
    TPlotSeriesType* T = RegisteredSeriesTypes->SeriesTypeAt(I);
    // A type without gallery series or without a page name has no place on a tab.
    if (T->NumGallerySeries <= 0 || !T->GalleryPage) continue;
    // Functions keeps only the types with a function class, otherwise only those without one; a
    // type thus counts for one of the two tabs, not both.
    if (Functions ? !T->FunctionClass : T->FunctionClass != nullptr) continue;
    // The linear search keeps the order of first appearance: types on pages A, B, A give A, B.
    if (std::find(Pages.begin(), Pages.end(), *T->GalleryPage) == Pages.end()) Pages.push_back(*T->GalleryPage);
  }
  return Pages;
}

// Flattens a description that is broken over lines into one line: "A\rB" becomes "A B". S is a
// copy, so the registered text stays as it is.
std::string WithoutReturns(std::string S) {
  std::replace(S.begin(), S.end(), '\r', ' ');
  return S;
}

void CentreOn(TForm* Form, TComponent* Owner) {
  Form->SetPosition(OwnerFormOf(Owner) ? poOwnerFormCenter : poScreenCenter);
}

}  // namespace

// --- The tabbed gallery --------------------------------------------------------------------------

void TPlotGallery::FormCreate(TObject*) {
  // The order fixes the indexes: Series is 0 and Functions is 1, which ShowSeriesGallery relies on
  // when it deletes tab 1.
  TabTypes->Tabs()->Clear();
  TabTypes->Tabs()->Add(TabSeriesCaption);
  TabTypes->Tabs()->Add(TabFunctionsCaption);
}

void TPlotGallery::FormShow(TObject*) {
  CBSmooth->SetChecked(ChartGalleryPanel1->Smooth());
  TabTypes->SetTabIndex(0);
  TabTypesChange(TabTypes);
  TranslateControl(this);
}

void TPlotGallery::TabTypesChange(TObject*) {
  // The index is tested first because -1, no tab selected, is not a valid position for Strings.
  const bool Functions = TabTypes->TabIndex() >= 0 && TabTypes->Tabs()->Strings(TabTypes->TabIndex()) == TabFunctionsCaption;
  std::vector<std::string> Pages = GalleryPages(Functions);
  auto Standard = std::find(Pages.begin(), Pages.end(), StandardPage);
  // Brings the standard page to the front by exchanging it with the first one, so A, B, Standard
  // becomes Standard, B, A. The other pages keep their places.
  if (Standard != Pages.end() && Standard != Pages.begin()) std::iter_swap(Pages.begin(), Standard);
  TabPages->Tabs()->Clear();
  for (const std::string& P : Pages) TabPages->Tabs()->Add(P);
  // With no pages the index is -1, which makes TabPagesChange clear the charts instead of filling
  // a page.
  TabPages->SetTabIndex(Pages.empty() ? -1 : 0);
  TabPagesChange(TabPages);
}

void TPlotGallery::TabPagesChange(TObject*) {
  // Must be set before FillGalleryPage, which shows function or series types according to this
  // flag.
  ChartGalleryPanel1->FunctionsGallery =
      TabTypes->TabIndex() >= 0 && TabTypes->Tabs()->Strings(TabTypes->TabIndex()) == TabFunctionsCaption;
  ChartGalleryPanel1->SetView3D(CB3D->Checked());
  if (TabPages->TabIndex() < 0)
    ChartGalleryPanel1->ClearCharts();
  else
    ChartGalleryPanel1->FillGalleryPage(TabPages->Tabs()->Strings(TabPages->TabIndex()));
}

void TPlotGallery::CB3DClick(TObject*) { ChartGalleryPanel1->SetView3D(CB3D->Checked()); }

void TPlotGallery::CBSmoothClick(TObject*) {
  ChartGalleryPanel1->SetSmooth(CBSmooth->Checked());
  // Stored as an editor setting, so the choice outlives the form; the alternate gallery reads the
  // same key when it is created.
  WriteEditorBool("SmoothGallery", CBSmooth->Checked());
}

// Runs when a chart is chosen in the panel, and closes the form just as an accepted dialog does;
// the caller then asks the panel for the selected type.
void TPlotGallery::ChartGalleryPanel1SelectedChart(TObject*) { SetModalResult(mrOk); }

// --- The alternate gallery -----------------------------------------------------------------------

void TPlotGalleryForm::FormCreate(TObject*) {
  // This chart holds the sample series that the list box shows. The form owns it, and FormDestroy
  // detaches the list box from it.
  FChart = new TChart(this);
  ChartListBox1->SetChart(FChart);
  ChartListBox1->SetMultiSelect(false);
  ChartListBox1->SetOnClick(TNotifyEvent([this](TObject* Sender) { ChartListBox1Click(Sender); }));
  std::vector<std::string> Pages = GalleryPages(false);
  std::sort(Pages.begin(), Pages.end());
  CBPage->Items()->Clear();
  for (const std::string& P : Pages) CBPage->Items()->Add(P);
  // Sorting has to be off before the insertion, or the list could move the "(all)" entry away from
  // index 0.
  CBPage->SetSorted(false);
  CBPage->Items()->Insert(0, AllPages);
  // IndexOf gives -1 when there is no standard page, and max turns that into 0, the "(all)" entry.
  CBPage->SetItemIndex(std::max<Integer>(0, CBPage->Items()->IndexOf(StandardPage)));
  CBSmooth->SetChecked(ReadEditorBool("SmoothGallery", false));
}

void TPlotGalleryForm::FormShow(TObject*) { FillSeriesList(); }

void TPlotGalleryForm::CBPageChange(TObject*) { FillSeriesList(); }

// Rebuilds the sample series for the chosen page. The old ones are deleted from the front until
// the list is empty, which relies on a deleted series removing itself from the chart's list.
void TPlotGalleryForm::FillSeriesList() {
  while (FChart->SeriesList()->Count() > 0) delete (*FChart->SeriesList())[0];
  const std::string Page = CBPage->ItemIndex() < 0 ? AllPages : CBPage->Items()->Strings(CBPage->ItemIndex());
  for (Integer I = 0; I < TypeCount(); ++I) {
    TPlotSeriesType* T = RegisteredSeriesTypes->SeriesTypeAt(I);
    if (T->FunctionClass || !T->SeriesClass) continue;
    // Under "(all)" the page is not tested, so types without a page name are listed too.
    if (Page != AllPages && (!T->GalleryPage || *T->GalleryPage != Page)) continue;
    // The series is made from its class reference, so the cast holds only while each registered
    // SeriesClass derives from TChartSeries. The form is the owner; the chart is set separately
    // below.
    auto* S = static_cast<TChartSeries*>(T->SeriesClass->CreateOwned(this));
    TPlotSeriesType* First = RegisteredSeriesTypes->FindSeriesType(T->SeriesClass);
    if (First && First->Description) S->SetTitle(WithoutReturns(*First->Description));
    S->SetParentChart(FChart);
  }
  // Forgets the last class so that the click handler below refills the panel even when the new
  // page starts with the same class.
  FShownClass = nullptr;
  if (ChartListBox1->Items()->Count() > 0 && ChartListBox1->ItemIndex() < 0) ChartListBox1->SetItemIndex(0);
  ChartListBox1Click(ChartListBox1);
}

void TPlotGalleryForm::ChartListBox1Click(TObject*) {
  TChartSeries* S = ChartListBox1->SelectedSeries();
  // A click on a series of the class already shown leaves the panel alone, which keeps the chart
  // the user has focused there.
  if (!S || S->ClassType() == FShownClass) return;
  FShownClass = S->ClassType();
  ChartGalleryPanel1->SetNumRows(3);
  // The panel already shows the variants of one type, so the charts need no further variants
  // popup.
  ChartGalleryPanel1->SetDisplaySub(false);
  ChartGalleryPanel1->FillVariants(FShownClass);
  // Focuses the first enabled chart if none is, so that pressing OK straight away has a selection
  // to return.
  ChartGalleryPanel1->ShowSelectedFocus();
}

// Hands the form's keys to the panel, with the panel as sender. Key is a reference, so a key the
// panel changes is changed for the caller as well.
void TPlotGalleryForm::FormKeyDown(TObject*, Word& Key, TShiftState Shift) {
  ChartGalleryPanel1->ChartKeyDown(ChartGalleryPanel1, Key, Shift);
}

void TPlotGalleryForm::CB3DClick(TObject*) { ChartGalleryPanel1->SetView3D(CB3D->Checked()); }
void TPlotGalleryForm::CBSmoothClick(TObject*) { ChartGalleryPanel1->SetSmooth(CBSmooth->Checked()); }
void TPlotGalleryForm::ChartGalleryPanel1SelectedChart(TObject*) { SetModalResult(mrOk); }

// The destroy handler has to run here, while the object is still a complete TPlotGalleryForm; once
// the base destructor runs, this class's part is gone.
TPlotGalleryForm::~TPlotGalleryForm() { RunOnDestroyNow(this); }

void TPlotGalleryForm::FormDestroy(TObject*) {
  ChartListBox1->SetChart(nullptr);
}

// --- Showing and the list box's hooks ------------------------------------------------------------

bool ShowSeriesGallery(TComponent* Owner, TChartSeries* Series, bool AllowFunctions, bool CheckSeries,
                       TClass& SeriesClass, TClass& FunctionClass, bool& View3D, Integer& SubIndex) {
  // The results are reset first, so a cancelled dialog leaves null classes and variant 0. View3D
  // is both input and output and is written only after a successful choice.
  SeriesClass = FunctionClass = nullptr;
  SubIndex = 0;
  // Mode 0, also the default when nothing is stored, opens the tabbed gallery; other values open
  // the alternate one.
  if (ReadEditorInteger("GalleryMode", 0) == 0) {
    std::unique_ptr<TPlotGallery> G(CreateForm<TPlotGallery>(Owner));
    CentreOn(G.get(), Owner);
    G->CB3D->SetChecked(View3D);
    G->ChartGalleryPanel1->SetCurrentSeries(Series);
    if (!AllowFunctions) {
      // Removes the Functions tab, which leaves series types as the only choice.
      G->TabTypes->Tabs()->Delete(1);
      G->ChartGalleryPanel1->FunctionsGallery = false;
    }
    G->ChartGalleryPanel1->CheckSeries = CheckSeries;
    if (G->ShowModal() != mrOk) return false;
    if (!G->ChartGalleryPanel1->GetSelectedType(SeriesClass, FunctionClass, SubIndex)) return false;
    View3D = G->CB3D->Checked();
    return SeriesClass != nullptr;
  }
  std::unique_ptr<TPlotGalleryForm> G(CreateForm<TPlotGalleryForm>(Owner));
  CentreOn(G.get(), Owner);
  G->CB3D->SetChecked(View3D);
  // The tabbed gallery translates itself in its FormShow; this form does not, so it is done here
  // before showing.
  TranslateControl(G.get());
  if (G->ShowModal() != mrOk) return false;
  if (!G->ChartGalleryPanel1->GetSelectedType(SeriesClass, FunctionClass, SubIndex)) return false;
  View3D = G->CB3D->Checked();
  return SeriesClass != nullptr;
}

namespace {

// Runs the dialog and creates the chosen series on Chart, or answers null when there is no chart
// or no choice. SubIndex goes back to the caller because a later substitution overwrites the
// variant's settings, and it must then be applied again.
TChartSeries* NewSeriesFromGallery(TComponent* Owner, TChartSeries* Series, TCustomAxisPanel* Chart,
                                   bool CheckSeries, bool AllowFunctions, Integer& SubIndex) {
  SubIndex = 0;
  if (!Chart) return nullptr;
  bool View3D = Chart->View3D();
  TClass SeriesClass = nullptr, FunctionClass = nullptr;
  if (!ShowSeriesGallery(Owner, Series, AllowFunctions, CheckSeries, SeriesClass, FunctionClass, View3D, SubIndex))
    return nullptr;
  Chart->SetView3D(View3D);
  // The new series gets the owner of the one it starts from, or else the chart's owner. Owner
  // serves only the dialog.
  TComponent* SeriesOwner = Series ? Series->Owner() : Chart->Owner();
  TChartSeries* S = CreateNewSeries(SeriesOwner, Chart, SeriesClass, FunctionClass);
  if (S) S->ApplyGalleryVariant(SubIndex);
  return S;
}

}  // namespace

TChartSeries* CreateSeriesFromGallery(TComponent* Owner, TChartSeries* Series, TCustomAxisPanel* Chart,
                                      bool CheckSeries, bool AllowFunctions) {
  Integer SubIndex = 0;
  return NewSeriesFromGallery(Owner, Series, Chart, CheckSeries, AllowFunctions, SubIndex);
}

TChartSeries* AddSeriesFromGallery(TComponent* Owner, TCustomAxisPanel* Chart, TChartSeries* Current) {
  if (!Chart) return nullptr;
  // Current supplies the owner and the panel's current series; with the check off, types that
  // could not replace it stay available.
  return CreateSeriesFromGallery(Owner, Current, Chart, false, true);
}

// Replaces Series by one of the chosen type and answers its class. Functions are excluded and the
// replacement check is on. Series is a reference, so the caller's pointer moves to the new object;
// after a cancel it is unchanged.
TClass ChangeSeriesTypeFromGallery(TComponent* Owner, TChartSeries*& Series) {
  if (!Series) return nullptr;
  Integer Variant = 0;
  TChartSeries* New = NewSeriesFromGallery(Owner, Series, Series->ParentChart(), true, false, Variant);
  // Cancelled: none, so that the list box converts no other series.
  if (!New) return nullptr;
  SubstituteSeries(Series, New);
  Series = New;
  // The new series took over the old one's settings; the variant goes on top.
  Series->ApplyGalleryVariant(Variant);
  return Series->ClassType();
}

// --- Publishing ---------------------------------------------------------------------------------

void TPlotGallery::Publish(TPublisher<TPlotGallery>& P) {
  // Each string is the published name of the member beside it; the compiler does not check that
  // the two agree.
  P.Field("P1", &TPlotGallery::P1);
  P.Field("BOk", &TPlotGallery::BOk);
  P.Field("BCancel", &TPlotGallery::BCancel);
  P.Field("CB3D", &TPlotGallery::CB3D);
  P.Field("CBSmooth", &TPlotGallery::CBSmooth);
  P.Field("TabTypes", &TPlotGallery::TabTypes);
  P.Field("TabPages", &TPlotGallery::TabPages);
  P.Field("ChartGalleryPanel1", &TPlotGallery::ChartGalleryPanel1);
  P.Method("FormCreate", &TPlotGallery::FormCreate);
  P.Method("FormShow", &TPlotGallery::FormShow);
  P.Method("TabTypesChange", &TPlotGallery::TabTypesChange);
  P.Method("TabPagesChange", &TPlotGallery::TabPagesChange);
  P.Method("CB3DClick", &TPlotGallery::CB3DClick);
  P.Method("CBSmoothClick", &TPlotGallery::CBSmoothClick);
  P.Method("ChartGalleryPanel1SelectedChart", &TPlotGallery::ChartGalleryPanel1SelectedChart);
}

void TPlotGalleryForm::Publish(TPublisher<TPlotGalleryForm>& P) {
  P.Field("Panel1", &TPlotGalleryForm::Panel1);
  P.Field("Label1", &TPlotGalleryForm::Label1);
  P.Field("CBPage", &TPlotGalleryForm::CBPage);
  P.Field("CB3D", &TPlotGalleryForm::CB3D);
  P.Field("CBSmooth", &TPlotGalleryForm::CBSmooth);
  P.Field("ChartListBox1", &TPlotGalleryForm::ChartListBox1);
  P.Field("Splitter1", &TPlotGalleryForm::Splitter1);
  P.Field("ChartGalleryPanel1", &TPlotGalleryForm::ChartGalleryPanel1);
  P.Field("PanelBottom", &TPlotGalleryForm::PanelBottom);
  P.Field("BOK", &TPlotGalleryForm::BOK);
  P.Field("BCancel", &TPlotGalleryForm::BCancel);
  P.Method("FormCreate", &TPlotGalleryForm::FormCreate);
  P.Method("FormShow", &TPlotGalleryForm::FormShow);
  P.Method("FormDestroy", &TPlotGalleryForm::FormDestroy);
  P.Method("FormKeyDown", &TPlotGalleryForm::FormKeyDown);
  P.Method("CBPageChange", &TPlotGalleryForm::CBPageChange);
  P.Method("CB3DClick", &TPlotGalleryForm::CB3DClick);
  P.Method("CBSmoothClick", &TPlotGalleryForm::CBSmoothClick);
  P.Method("ChartGalleryPanel1SelectedChart", &TPlotGalleryForm::ChartGalleryPanel1SelectedChart);
}

void PlotGallyStartup() {
  // The form classes are registered before the hooks that lead to them are set; shutdown goes the
  // opposite way.
  RegisterClasses({TPlotGallery::StaticClass(), TPlotGalleryForm::StaticClass()});
  AddSeriesGalleryHook = &AddSeriesFromGallery;
  ChangeSeriesTypeHook = &ChangeSeriesTypeFromGallery;
}

void PlotGallyShutdown() {
  // A hook is cleared only while it still points here, so a handler installed later by other code
  // survives.
  if (AddSeriesGalleryHook == &AddSeriesFromGallery) AddSeriesGalleryHook = nullptr;
  if (ChangeSeriesTypeHook == &ChangeSeriesTypeFromGallery) ChangeSeriesTypeHook = nullptr;
  UnRegisterClasses({TPlotGallery::StaticClass(), TPlotGalleryForm::StaticClass()});
}

/*
 * Edits one chart series at a time through a tabbed form and writes each control's value straight
 * to that series. Choosing an entry in the series combo stores it in FSeries, and ShowSeries then
 * sets up the header, the tabs and the embedded format page; the general, marks and data source
 * tabs are filled when they become active. FFilling is on while code rather than the user sets the
 * controls, so handlers that test it don't write values back. The embedded forms are held by plain
 * pointers, which Notification clears when a form is freed, and the data source page may refuse to
 * close. The last part inserts pages for other editors and registers the editor classes.
 */
#include "chart/editors/series/PlotEdiSeri.h"

#include "chart/editors/series/PlotChartGrid.h"
#include "chart/editors/sources/PlotBaseFuncEdit.h"
#include "chart/editors/sources/PlotEdiPeri.h"
#include "chart/editors/common/PlotEditorHelpers.h"
#include "chart/editors/common/PlotFormatEditor.h"
#include "chart/editors/sources/PlotFuncEdit.h"
#include "chart/editors/series/PlotLineSeriesEditor.h"
#include "chart/editors/series/PlotLisB.h"
#include "chart/editors/common/PlotPenBrush.h"
#include "chart/editors/series/PlotPointerEditor.h"
#include "chart/editors/sources/PlotSelectList.h"
#include "chart/editors/common/PlotShapeEditors.h"
#include "chart/editors/sources/PlotSourceEdit.h"
#include "chart/engine/canvas/PlotCanvasControls.h"
#include "chart/engine/texts/PlotConst.h"
#include "chart/engine/texts/PlotTranslate.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/SysUtils.h"

#include <memory>

namespace {

// Value may be overwritten even when the answer is false: "1300" against 0 to 1200 leaves 1300 in
// it. Callers therefore use the number only after a true answer.
bool EditInteger(TEdit* Edit, Integer Min, Integer Max, Integer& Value) {
  return TryStrToInt(Trim(Edit->Text()), Value) && Value >= Min && Value <= Max;
}

// The text is written last and from Value itself, so the edit ends up showing that number whatever
// the position change put there.
void SetEditNumber(TEdit* Edit, TUpDown* UpDown, Integer Value) {
  UpDown->SetPosition(static_cast<SmallInt>(Value));
  Edit->SetText(IntToStr(Value));
}

// A single ampersand in a caption marks the next letter as a shortcut and isn't drawn; doubled, it
// shows as itself. "A&B" has its first one at index 1 and becomes "A&&B". Text without one comes
// back unchanged.
std::string DoubleFirstAmpersand(std::string Text) {
  const size_t P = Text.find('&');
  if (P != std::string::npos) Text.insert(P, 1, '&');
  return Text;
}

}  // namespace

// In the destructor's body the object is still a whole TFormPlotSeries, so code run from here can
// use its members. The final ListenTo repeats what FormDestroy does, so the form stops listening
// even when that handler isn't connected.
TFormPlotSeries::~TFormPlotSeries() {
  RunOnDestroyNow(this);
  ListenTo(nullptr);
}

void TFormPlotSeries::ListenTo(TCustomAxisPanel* Chart) { ListenToChart(this, this, FChart, Chart); }

// Clears the pointer to each component that is being freed, so that no later tab change or event
// reaches a dead object. The tests are separate and not an else chain because one component may be
// held in more than one field.
void TFormPlotSeries::Notification(TComponent* AComponent, TOperation Operation) {
  TForm::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FChart) FChart = nullptr;
  // Either match clears both fields. If FShownSeries kept the old address, a new series created at
  // the same place would look as if it were already shown.
  if (AComponent == FSeries || AComponent == FShownSeries) ForgetSeries();
  if (AComponent == FListBox) FListBox = nullptr;
  if (AComponent == FDataSourcePage) FDataSourcePage = nullptr;
  if (AComponent == FFormatPage) FFormatPage = nullptr;
  if (AComponent == FMarksEditor) FMarksEditor = nullptr;
  if (AComponent == FSymbolEditor) FSymbolEditor = nullptr;
}

// With FShownSeries null, the next series chosen differs from it, and CBSeriesChange rebuilds the
// pages.
void TFormPlotSeries::ForgetSeries() {
  FSeries = nullptr;
  FShownSeries = nullptr;
}

// --- Creation, showing, closing -----------------------------------------------------------------

void TFormPlotSeries::FormCreate(TObject*) {
  // Stays on until FormShow, so change events raised while the form is being set up don't count as
  // the user's input.
  FFilling = true;
  AllowPersistent = false;
  AllowDataSource = true;
  ShowTabGeneral = true;
  ShowTabMarks = true;
  // The function entry carries its editor's class as its object. The count test keeps the index
  // valid when the combo has fewer entries.
  if (CBDataSourcestyle->Items()->Count() > StyleFunction)
    CBDataSourcestyle->Items()->SetObjects(
        StyleFunction, reinterpret_cast<TObject*>(const_cast<TMetaClass*>(TPlotFuncEditor::StaticClass())));
  // CBSeriesChange reads the active page's caption to choose the tab for a series, so this makes
  // the format page the first one requested.
  PageSeries->SetActivePage(TheTabSheet);
  PageControlMarks->SetActivePage(TabSheet1);
}

void TFormPlotSeries::FormShow(TObject*) { FFilling = false; }

// The embedded editors go first, while the form and its tabs still exist; after that no chart
// event is wanted.
void TFormPlotSeries::FormDestroy(TObject*) {
  ClearSeriesEditors();
  ListenTo(nullptr);
}

// Asks the embedded page's close handler directly, since the page sits inside this form and isn't
// closed like a window. With no page, or a page without a handler, the answer is yes. Closing the
// form, changing tabs, switching the source style and clearing the editors all ask here first.
bool TFormPlotSeries::DataSourcePageMayClose() {
  if (!FDataSourcePage) return true;
  bool CanClose = true;
  if (FDataSourcePage->OnCloseQuery()) FDataSourcePage->OnCloseQuery()(FDataSourcePage, CanClose);
  return CanClose;
}

void TFormPlotSeries::FormCloseQuery(TObject*, bool& CanClose) { CanClose = DataSourcePageMayClose(); }

// --- Choosing and showing a series ----------------------------------------------------------------

void TFormPlotSeries::SelectEditedSeries(TChartSeries* Series) {
  // Null just hides the pages; the combo and FSeries stay as they were.
  if (!Series) {
    PageSeries->SetVisible(false);
    return;
  }
  Integer I = CBSeries->Items()->IndexOfObject(Series);
  if (I < 0 && Series->ParentChart()) {
    // Without a series list box to mirror, the combo lists the chart's series.
    CBSeries->Items()->Clear();
    ListSeriesInStrings(CBSeries->Items(), Series->ParentChart()->SeriesList(), true);
    I = CBSeries->Items()->IndexOfObject(Series);
  }
  // Still not found: the series has no chart, or the listing left it out. It gets an entry of its
  // own, so that there is an index to select.
  if (I < 0) {
    CBSeries->Items()->AddObject(SeriesDisplayTitle(Series), Series);
    I = CBSeries->Items()->Count() - 1;
  }
  CBSeries->SetItemIndex(I);
  // Called directly, so the choice takes effect whether or not setting the index raises a change
  // event.
  CBSeriesChange(CBSeries);
}

// Both the user's choice and SelectEditedSeries end up here. The combo's entry becomes FSeries,
// and the pages are rebuilt just when it differs from the series already shown.
void TFormPlotSeries::CBSeriesChange(TObject*) {
  FFilling = true;
  TScopeGuard Done([this] { FFilling = false; });
  // Taken before ShowSeries deletes and recreates tabs. The caption outlives them, so the same
  // kind of tab can be opened again for the next series.
  const std::string Caption = PageSeries->ActivePage() ? PageSeries->ActivePage()->Caption() : std::string();
  const Integer I = CBSeries->ItemIndex();
  // The cast also gives null for an entry that has no object or one that isn't a series; both
  // count as no choice.
  auto* S = I < 0 ? nullptr : dynamic_cast<TChartSeries*>(CBSeries->Items()->Objects(I));
  if (!S) {
    ImageSeries->SetVisible(false);
    LabelSeriesClass->SetCaption("");
    PageSeries->SetVisible(false);
    FSeries = nullptr;
    return;
  }
  FSeries = S;
  // Makes the series report its destruction to Notification, which then drops the pointers to it.
  FSeries->FreeNotification(this);
  if (FListBox) {
    FListBox->ClearSelection();
    FListBox->SelectSeries(S);
  }
  // Choosing the series already shown keeps its pages, with whatever has been entered in them.
  if (FSeries != FShownSeries) {
    ShowSeries(Caption);
    // Set after ShowSeries has finished: if that throws, the series doesn't count as shown and
    // choosing it again retries.
    FShownSeries = FSeries;
  }
}

// The first tab with exactly this caption, or null when the current series has none.
TTabSheet* TFormPlotSeries::TabByCaption(const std::string& Caption) const {
  for (Integer I = 0; I < PageSeries->PageCount(); ++I)
    if (PageSeries->Pages(I)->Caption() == Caption) return PageSeries->Pages(I);
  return nullptr;
}

void TFormPlotSeries::ShowSeries(const std::string& RequestedCaption) {
  // Chart events must come from the chart of the series now edited, which may be another one than
  // before.
  ListenTo(FSeries->ParentChart());
  ImageSeries->SetVisible(true);
  LoadSeriesIcon(FSeries, ImageSeries->Picture()->Bitmap());
  ImageSeries->Invalidate();
  PaintBox1->SetVisible(FSeries->SeriesColorEditable);
  LabelSeriesClass->SetCaption(DoubleFirstAmpersand(GetSeriesTypeName(FSeries)) + ": " + SeriesDisplayTitle(FSeries));
  PageSeries->SetVisible(true);

  const TChartSeriesStyle Style = FSeries->Style();
  TabGeneral->SetTabVisible(ShowTabGeneral);
  TabMarks->SetTabVisible(ShowTabMarks);
  // Three conditions must hold: the host allows the tab, the series is no template, and its style
  // doesn't hide the data source.
  TabDataSource->SetTabVisible(AllowDataSource && !Style.Contains(tssIsTemplate) &&
                               !Style.Contains(tssHideDataSource));
  std::string Caption = RequestedCaption;
  // Falls back to the format page when no tab was open, or when the open one was the data source
  // tab and this series doesn't offer it.
  if (Caption.empty() || (Caption == TabDataSource->Caption() && !TabDataSource->TabVisible()))
    Caption = TheTabSheet->Caption();

  ShowControls(FSeries->UsesAxes(), {GBHorizAxis, GBVertAxis});
  CBPersistent->SetVisible(AllowPersistent && !Style.Contains(tssIsTemplate));
  CBPersistent->SetChecked(Style.Contains(tssIsPersistent));

  // The previous series' format page and inserted tabs must go before the new page brings its own.
  ClearSeriesEditors();
  // The previous series may have had no format page and left this tab hidden, so it is shown again
  // before the lookup decides.
  TheTabSheet->SetTabVisible(true);
  // The element class supplies the name of its editor, and the form is looked up by that name.
  // With none found, the format tab is hidden.
  if (TClass PageClass = FindEditorForm(TCustomChartElement::ElementEditorClassName(FSeries->ClassType()))) {
    FFormatPage = CreateFormOfClass(PageClass, this);
    FFormatPage->FreeNotification(this);
    FFormatPage->SetAlign(alClient);
    TranslateControl(FFormatPage);
    EmbedForm(FFormatPage, TheTabSheet, FSeries);
  } else {
    TheTabSheet->SetTabVisible(false);
  }

  // Looked up after the format page is embedded, because InsertSeriesEditorPage may have added
  // tabs by then. The choice falls from the requested tab to the format page, and from there to
  // the general tab if the format page is hidden.
  TTabSheet* Tab = TabByCaption(Caption);
  if (!Tab || !Tab->TabVisible()) Tab = TheTabSheet;
  if (!Tab->TabVisible()) Tab = TabGeneral;
  PageSeries->SetActivePage(Tab);
  // FillDataSource stops early when the style is unchanged. No style has the number -1, so the new
  // series always gets its data source controls rebuilt.
  FSourceStyle = -1;
  // Fills the chosen tab even if it was active already and no change event came.
  PageSeriesChange(PageSeries);
  PaintBox1->Invalidate();
}

// Removes what belongs to one series: the format page, inserted tabs and, if it agrees, the data
// source page. The marks and symbol editors stay, because FillMarks points them at the next
// series.
void TFormPlotSeries::ClearSeriesEditors() {
  if (FFormatPage) {
    TForm* Page = FFormatPage;
    // Cleared before the delete, so code that runs during the form's destruction finds no page
    // here instead of a half-destroyed one.
    FFormatPage = nullptr;
    delete Page;
  }
  while (TheTabSheet->ControlCount() > 0) delete TheTabSheet->Controls(0);
  // Runs backwards because deleting a tab moves the later ones down by one; counting up would skip
  // a tab after each deletion.
  for (Integer I = PageSeries->PageCount() - 1; I >= 0; --I) {
    TTabSheet* Tab = PageSeries->Pages(I);
    if (Tab == TheTabSheet || Tab == TabGeneral || Tab == TabMarks || Tab == TabDataSource) continue;
    while (Tab->ControlCount() > 0) delete Tab->Controls(0);
    // The tab at index 0 is emptied but kept. A tab already being destroyed must not be deleted a
    // second time.
    if (I != 0 && !Tab->ComponentState().Contains(csDestroying)) delete Tab;
  }
  // A page that refuses to close stays in place, and FDataSourcePage goes on pointing at it.
  if (FDataSourcePage && DataSourcePageMayClose()) {
    TForm* Page = FDataSourcePage;
    FDataSourcePage = nullptr;
    delete Page;
  }
}

// Entries 0 to 2 of both combos are fixed and match the axis enumerations' numbers. Everything
// from 3 on is a custom axis and is listed afresh, so that axes added or deleted meanwhile show
// correctly.
void TFormPlotSeries::RefreshCustomAxes() {
  for (TComboBox* Combo : {CBHorizAxis, CBVertAxis})
    while (Combo->Items()->Count() > 3) Combo->Items()->Delete(3);
  // Without a series, the chart being listened to supplies the axes.
  TCustomAxisPanel* Chart = FSeries ? FSeries->ParentChart() : FChart;
  if (!Chart) return;
  TChartAxes* Axes = Chart->Axes();
  // Custom axes start at index 6 and are numbered from 0 across both combos. If axis 6 is
  // horizontal and axis 7 vertical, the horizontal combo gets number 0 and the vertical one number
  // 1.
  for (Integer I = 6; I < Axes->Count(); ++I) {
    TChartAxis* A = Axes->AxisAt(I);
    (A->Horizontal() ? CBHorizAxis : CBVertAxis)->Items()->AddObject(MsgCustom + " " + IntToStr(I - 6), A);
  }
}

// --- Tabs -----------------------------------------------------------------------------------------

void TFormPlotSeries::PageSeriesChanging(TObject* Sender, bool& AllowChange) {
  // A data source page that refuses to close keeps its tab open.
  AllowChange = DataSourcePageMayClose();
  // Marks a change under way until PageSeriesChange clears it. A call sent by the form's owner
  // leaves the flag alone.
  if (Sender != Owner()) FChangingPage = AllowChange;
}

// Tabs are filled each time they are opened, not once per series, so they show values changed
// elsewhere in the meantime. Tabs other than these three hold forms that look after themselves.
void TFormPlotSeries::PageSeriesChange(TObject*) {
  TTabSheet* Tab = PageSeries->ActivePage();
  if (FSeries) {
    if (Tab == TabGeneral) FillGeneral();
    else if (Tab == TabMarks) FillMarks();
    else if (Tab == TabDataSource) FillDataSource();
  }
  FChangingPage = false;
}

void TFormPlotSeries::FillGeneral() {
  // The old state is restored instead of simply switching the flag off: when this runs inside
  // CBSeriesChange, filling must stay on after it returns.
  const bool Was = FFilling;
  FFilling = true;
  TScopeGuard Done([this, Was] { FFilling = Was; });
  CBShowInLegend->SetChecked(FSeries->ShowInLegend());
  // A depth of -1 means automatic. The box is then checked and the edit shows 0, not the -1.
  CBDepth->SetChecked(FSeries->Depth() == -1);
  SetEditNumber(EDepth, UDDepth, FSeries->Depth() == -1 ? 0 : FSeries->Depth());
  CBFormat->Items()->Clear();
  AddValueFormats(CBFormat->Items());
  const std::string Format = NumberTextToLocal(FSeries->ValueFormat());
  // A format of the user's own is missing from the standard list and is added, so that the combo
  // can show it as an entry.
  if (CBFormat->Items()->IndexOf(Format) < 0) CBFormat->Items()->Add(Format);
  CBFormat->SetText(Format);
  EPercentFormat->SetText(NumberTextToLocal(FSeries->PercentFormat()));
  // Must come before the two indexes below: a custom axis can be found by its object just when its
  // entry exists.
  RefreshCustomAxes();
  CBHorizAxis->SetItemIndex(FSeries->HorizAxis() == aCustomHorizAxis
                                ? CBHorizAxis->Items()->IndexOfObject(FSeries->CustomHorizAxis())
                                : static_cast<Integer>(FSeries->HorizAxis()));
  CBVertAxis->SetItemIndex(FSeries->VertAxis() == aCustomVertAxis
                               ? CBVertAxis->Items()->IndexOfObject(FSeries->CustomVertAxis())
                               : static_cast<Integer>(FSeries->VertAxis()));
  CBXDateTime->SetChecked(FSeries->XValues()->DateTime());
  CBYDateTime->SetChecked(FSeries->YValues()->DateTime());
  // The third value list is the one drawn against the depth axis or, failing that, the top depth
  // axis. Without a chart or such a list, its date-time box is hidden.
  TChartValueList* Z = nullptr;
  if (TCustomAxisPanel* Chart = FSeries->ParentChart()) {
    Z = FSeries->ValueListOfAxis(Chart->DepthAxis());
    if (!Z) Z = FSeries->ValueListOfAxis(Chart->DepthTopAxis());
  }
  CBZDateTime->SetVisible(Z != nullptr);
  if (Z) CBZDateTime->SetChecked(Z->DateTime());
  // The indexes are those of the Orders table in CBSortChange; the two must be changed together.
  switch (FSeries->MandatoryValues()->Order()) {
    case loAscending: CBSort->SetItemIndex(0); break;
    case loDescending: CBSort->SetItemIndex(1); break;
    default: CBSort->SetItemIndex(2); break;
  }
  // Series with three or more value lists get neither the sort nor the depth controls.
  ShowControls(FSeries->ValueLists()->Count() < 3, {CBSort, LSort, LDepth, EDepth, UDDepth, CBDepth});
  FillCursorCombo(CBCursor, FSeries->Cursor());
}

// The radio group's item index is the style's number, so both can be compared directly. The five
// styles listed here are the ones that offer several lines.
void TFormPlotSeries::EnableMultiLine() {
  const Integer S = RGMarkStyle->ItemIndex();
  CBMultiLine->SetEnabled(S == smsLabelPercent || S == smsLabelValue || S == smsPercentTotal ||
                          S == smsLabelPercentTotal || S == smsXY);
}

void TFormPlotSeries::FillMarks() {
  TSeriesMarks* Marks = FSeries->Marks();
  // Created on first use and kept from then on; for later series, SetShape below points it at
  // their marks.
  if (!FMarksEditor) {
    FMarksEditor = InsertShapePages(PageControlMarks, Marks);
    FMarksEditor->FreeNotification(this);
  }
  if (!FSymbolEditor) {
    FSymbolEditor = CreateShapeEditor(this, Marks->Symbol(), TabSymbol);
    FSymbolEditor->FreeNotification(this);
    // The symbol's background colour button isn't wanted here. It is hidden, and the check box
    // made below takes its parent, place and width.
    TButtonColor* Color = FSymbolEditor->BBackColor;
    Color->SetVisible(false);
    FSymbolEditor->TabText->SetTabVisible(false);
    // Owned by the symbol editor, so the two are destroyed together.
    CBSymbolVisible = new TCheckBox(FSymbolEditor);
    CBSymbolVisible->SetParent(Color->Parent());
    CBSymbolVisible->SetBounds(Color->Left(), Color->Top(), Color->Width(), 17);
    CBSymbolVisible->SetCaption("&Visible");
    // The click goes to the symbol editor's own handler, because the box changes the shape that
    // editor holds and not the series directly.
    CBSymbolVisible->SetOnClick(TNotifyEvent(FSymbolEditor, &TFormPlotShape::CBVisibleChecked));
  }
  const bool Was = FFilling;
  FFilling = true;
  TScopeGuard Done([this, Was] { FFilling = Was; });
  RGMarkStyle->SetItemIndex(static_cast<Integer>(Marks->Style()));
  SetEditNumber(SEArrowLength, UDArrowsLength, Marks->Callout()->Length());
  SetEditNumber(EArrowDist, UDArrowDist, Marks->Callout()->Distance());
  SetEditNumber(SEMarksAngle, UDMarksAngle, Marks->Angle());
  CBMarkClip->SetChecked(Marks->Clip());
  SetEditNumber(EMarksEvery, UDEvery, Marks->DrawEvery());
  CBMultiLine->SetChecked(Marks->MultiLine());
  CBMarksVisible->SetChecked(Marks->Visible());
  BMarkLinCol->LinkPen(Marks->Callout()->Arrow());
  CBHead->SetItemIndex(static_cast<Integer>(Marks->Callout()->ArrowHead()));
  SetEditNumber(Edit1, UDHeadSize, Marks->Callout()->ArrowHeadSize());
  // Stays true when no series of the chart has hidden marks, and also when the series has no
  // chart.
  bool All = true;
  if (TCustomAxisPanel* Chart = FSeries->ParentChart())
    for (Integer I = 0; I < Chart->SeriesTotal(); ++I) All = All && Chart->SeriesAt(I)->Marks()->Visible();
  CBAllVisible->SetChecked(All);
  EnableMultiLine();
  FMarksEditor->Loading = true;
  FMarksEditor->SetShape(Marks);
  FMarksEditor->Loading = false;
  // Loading stays on past SetShape, until the check box is set too, because that box's click is
  // handled by the symbol editor.
  FSymbolEditor->Loading = true;
  FSymbolEditor->SetShape(Marks->Symbol());
  CBSymbolVisible->SetChecked(Marks->Symbol()->Visible());
  FSymbolEditor->Loading = false;
}

void TFormPlotSeries::FillDataSource() {
  // Works out the style from the series' state. A function or a source series means function;
  // points with no source that aren't marked as the series' own data mean random; anything else is
  // manual. So 20 points count as manual with DataFromStream set and as random without it, while a
  // series with no points, source or function is manual.
  Integer Style = StyleManual;
  if (FSeries->CalcFunction() || dynamic_cast<TChartSeries*>(FSeries->DataSource())) Style = StyleFunction;
  else if (!FSeries->DataSource() && FSeries->PointCount() > 0 && !FSeries->DataFromStream) Style = StyleRandom;
  // An unchanged style keeps the present page, including entries not yet applied.
  if (Style == FSourceStyle) return;
  CBDataSourcestyle->SetItemIndex(Style);
  RebuildDataSource();
}

// --- Data source ------------------------------------------------------------------------------------

void TFormPlotSeries::CBDataSourcestyleChange(TObject*) {
  // Comes before RebuildDataSource, which asks this page whether it may close.
  if (auto* Page = dynamic_cast<TBaseSourceEditor*>(FDataSourcePage)) Page->BApply->SetEnabled(false);
  if (FSeries) {
    switch (CBDataSourcestyle->ItemIndex()) {
      case StyleManual:
      case StyleRandom:
        // Typed or random values must not be recalculated from a source
        // series: the source goes with the function (first, so that the
        // function's removal copies nothing), and the points stay.
        FSeries->DataFromStream = true;
        FSeries->SetDataSource(nullptr);
        FSeries->SetCalcFunction(nullptr);
        // The flag was set for both styles during the removal above and now gets its final value:
        // on for manual, off for random. FillDataSource tells the two apart by it.
        FSeries->DataFromStream = CBDataSourcestyle->ItemIndex() == StyleManual;
        break;
      default: break;
    }
  }
  RebuildDataSource();
}

// Swaps the controls of the data source tab for those of the style chosen in the combo: the grid
// with its navigator, the sample count panel, or the function page.
void TFormPlotSeries::RebuildDataSource() {
  if (FDataSourcePage) {
    if (!DataSourcePageMayClose()) {
      // The page refused to close, so the combo goes back to the style still on display.
      CBDataSourcestyle->SetItemIndex(FSourceStyle);
      return;
    }
    TForm* Page = FDataSourcePage;
    FDataSourcePage = nullptr;
    delete Page;
  }
  const Integer Style = CBDataSourcestyle->ItemIndex();
  FSourceStyle = Style;
  // Everything is hidden first; each branch below shows just what its style needs.
  ShowControls(false, {NewDataButton, EditDataButton, DeleteDataButton, Panel4, ChartGrid1, ChartGridNavigator1});
  // For the other styles the grid lets go of the series, so it doesn't follow one it isn't
  // showing.
  ChartGrid1->SetSeries(Style == StyleManual ? FSeries : nullptr);
  if (!FSeries) return;
  if (Style == StyleManual) {
    ChartGridNavigator1->SetGrid(ChartGrid1);
    ShowControls(true, {ChartGridNavigator1, ChartGrid1});
  } else if (Style == StyleRandom) {
    Panel4->SetVisible(true);
    const bool Was = FFilling;
    // Without this, setting the text below would run ESamplesChange, which would store the count
    // and enable the apply button as if the user had typed.
    FFilling = true;
    TScopeGuard Done([this, Was] { FFilling = Was; });
    RefreshSamplesDefault();
    // A SampleCount of 0 stands for the default. With a default of 25, the edit shows 25 while the
    // series keeps its 0.
    ESamples->SetText(IntToStr(FSeries->SampleCount > 0 ? FSeries->SampleCount : FSeries->DefaultSampleCount()));
  } else if (Style == StyleFunction) {
    FDataSourcePage = CreateForm<TPlotFuncEditor>(this);
    FDataSourcePage->FreeNotification(this);
    FDataSourcePage->SetAlign(alClient);
    EmbedForm(FDataSourcePage, Panel2, FSeries);
    // The series titles in "&Series:" are the user's, not texts to translate.
    TComponent* const Keep[] = {static_cast<TPlotFuncEditor*>(FDataSourcePage)->CBSingle};
    CallTranslationHook(FDataSourcePage, Keep, 0);
    // Lets Timer1Timer select the tab again once this handler has returned.
    Timer1->SetEnabled(true);
  }
}

// The box is enabled just while it is unchecked, so the user can return to the default but not
// click it away; typing another number does that.
void TFormPlotSeries::RefreshSamplesDefault() {
  const bool Default = FSeries->SampleCount == 0 || FSeries->SampleCount == FSeries->DefaultSampleCount();
  CBSamplesDefault->SetChecked(Default);
  CBSamplesDefault->SetEnabled(!Default);
}

void TFormPlotSeries::ESamplesChange(TObject*) {
  if (FFilling || !FSeries) return;
  const std::string Text = Trim(ESamples->Text());
  // An empty text leaves N at 0, which stands for the default count.
  Integer N = 0;
  // Texts that are no count stay in the edit; "&Apply" says what is wrong.
  if (Text.empty() || (TryStrToInt(Text, N) && N >= 0 && N <= MaxSampleValues))
    FSeries->SampleCount = N;
  // Reads SampleCount, so it must follow the assignment above.
  RefreshSamplesDefault();
  BApplyRandom->SetEnabled(true);
}

void TFormPlotSeries::CBSamplesDefaultClick(TObject*) {
  // Unchecking is ignored; RefreshSamplesDefault does that itself when another number is typed.
  if (!FSeries || !CBSamplesDefault->Checked()) return;
  // The count isn't stored here: ESamplesChange does it when the text changes.
  ESamples->SetText(IntToStr(FSeries->DefaultSampleCount()));
  CBSamplesDefault->SetEnabled(false);
}

void TFormPlotSeries::BApplyRandomClick(TObject*) {
  if (!FSeries) return;
  // Parsed again instead of using SampleCount, because ESamplesChange leaves the old count
  // standing when the text isn't valid. Empty text passes as 0.
  const std::string Text = Trim(ESamples->Text());
  Integer N = 0;
  if (!Text.empty() && (!TryStrToInt(Text, N) || N < 0 || N > MaxSampleValues)) {
    ShowMessage("Number of sample values: \"" + Text + "\" is not a whole number from 0 to " +
                IntToStr(MaxSampleValues));
    return;
  }
  FSeries->SampleCount = N;
  FSeries->FillSampleValues(N);
}

void TFormPlotSeries::Button3Click(TObject*) {
  if (!FSeries) return;
  FSeries->ClearPoints();
  // Goes the same way as a user's choice of manual, so the source and the function are dropped too
  // and the empty grid appears.
  CBDataSourcestyle->SetItemIndex(StyleManual);
  CBDataSourcestyleChange(CBDataSourcestyle);
}

void TFormPlotSeries::Timer1Timer(TObject*) {
  // Runs once for each time RebuildDataSource starts it.
  Timer1->SetEnabled(false);
  // Selecting the page that is already active would change nothing, so it is left first and then
  // entered again.
  PageSeries->SetActivePage(nullptr);
  PageSeries->SetActivePage(TabDataSource);
}

// --- Value handlers -----------------------------------------------------------------------------------

void TFormPlotSeries::PaintBox1Click(TObject*) {
  if (!FSeries) return;
  TColor C = FSeries->SeriesColor();
  if (EditColorByDialog(this, C)) {
    FSeries->SetSeriesColor(C);
    PaintBox1->Invalidate();
  }
}

void TFormPlotSeries::PaintBox1Paint(TObject*) {
  TCanvas* C = PaintBox1->Canvas();
  const TRect R = PaintBox1->ClientRect();
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(PaintBox1->Color());
  // The background is wiped first because the symbol needn't cover the whole box. The symbol keeps
  // 4 pixels clear above and below: a box 24 high leaves it 16.
  C->FillRect(R);
  if (FSeries)
    TCustomChartLegend::PaintSeriesLegendSymbol(FSeries, C, {R.Left, R.Top + 4, R.Right, R.Bottom - 4},
                                                FSeries->ParentChart());
}

void TFormPlotSeries::CBPersistentClick(TObject*) {
  if (!FSeries) return;
  // The whole style is read, changed in one member and written back, so the other members survive.
  TChartSeriesStyle S = FSeries->Style();
  if (CBPersistent->Checked()) S.Include(tssIsPersistent);
  else S.Exclude(tssIsPersistent);
  FSeries->SetStyle(S);
}

void TFormPlotSeries::CBShowInLegendClick(TObject*) {
  if (FSeries) FSeries->SetShowInLegend(CBShowInLegend->Checked());
}

void TFormPlotSeries::CBCursorChange(TObject*) {
  if (FSeries) FSeries->SetCursor(CursorFromComboText(FSeries->Cursor(), CBCursor->Text()));
}

void TFormPlotSeries::EDepthChange(TObject*) {
  Integer V = 0;
  // FSeries is used below without a test of its own, here and in the other handlers that begin
  // with Guarded(); they rely on it to turn them away when there is no series.
  if (Guarded() || !EditInteger(EDepth, 0, 1200, V)) return;
  FSeries->SetDepth(V);
  // A depth typed by hand ends the automatic one.
  CBDepth->SetChecked(false);
}

void TFormPlotSeries::CBDepthClick(TObject*) {
  if (Guarded()) return;
  // Checked stores -1, the automatic depth that FillGeneral recognises; unchecked takes the number
  // held by the up-down.
  FSeries->SetDepth(CBDepth->Checked() ? -1 : UDDepth->Position());
}

void TFormPlotSeries::CBFormatChange(TObject*) {
  // The edit holds the format with local separators, the series the neutral form. FillGeneral
  // converts the other way.
  if (FSeries && !FFilling) FSeries->SetValueFormat(NumberTextToNeutral(CBFormat->Text()));
}

void TFormPlotSeries::EPercentFormatChange(TObject*) {
  if (FSeries && !FFilling) FSeries->SetPercentFormat(NumberTextToNeutral(EPercentFormat->Text()));
}

void TFormPlotSeries::Button1Click(TObject*) {
  CBFormat->SetText(EditNumberFormat(this, CBFormat->Text(), true));
  // Passes the dialog's result on to the series even if setting the text raised no change event.
  CBFormatChange(CBFormat);
}

void TFormPlotSeries::Button2Click(TObject*) {
  EPercentFormat->SetText(EditNumberFormat(this, EPercentFormat->Text(), true));
  EPercentFormatChange(EPercentFormat);
}

void TFormPlotSeries::CBHorizAxisChange(TObject*) {
  const Integer I = CBHorizAxis->ItemIndex();
  if (!FSeries || I < 0) return;
  // Entries 0 to 2 are the enumeration's own values. From 3 on, the entry's object is the axis
  // that RefreshCustomAxes stored with it, so index 3 is the first custom one.
  if (I < 3) FSeries->SetHorizAxis(static_cast<THorizAxis>(I));
  else FSeries->AssignCustomHorizAxis(dynamic_cast<TChartAxis*>(CBHorizAxis->Items()->Objects(I)));
}

void TFormPlotSeries::CBVertAxisChange(TObject*) {
  const Integer I = CBVertAxis->ItemIndex();
  if (!FSeries || I < 0) return;
  if (I < 3) FSeries->SetVertAxis(static_cast<TVertAxis>(I));
  else FSeries->AssignCustomVertAxis(dynamic_cast<TChartAxis*>(CBVertAxis->Items()->Objects(I)));
}

void TFormPlotSeries::CBXDateTimeClick(TObject*) {
  if (FSeries) FSeries->XValues()->SetDateTime(CBXDateTime->Checked());
}

void TFormPlotSeries::CBYDateTimeClick(TObject*) {
  if (FSeries) FSeries->YValues()->SetDateTime(CBYDateTime->Checked());
}

// Looks the list up again just as FillGeneral does, because the series may have changed chart or
// axes since the tab was filled. If there is no such list any more, the box is hidden.
void TFormPlotSeries::CBZDateTimeClick(TObject*) {
  if (!FSeries) return;
  TChartValueList* Z = nullptr;
  if (TCustomAxisPanel* Chart = FSeries->ParentChart()) {
    Z = FSeries->ValueListOfAxis(Chart->DepthAxis());
    if (!Z) Z = FSeries->ValueListOfAxis(Chart->DepthTopAxis());
  }
  if (Z) Z->SetDateTime(CBZDateTime->Checked());
  else CBZDateTime->SetVisible(false);
}

void TFormPlotSeries::CBSortChange(TObject*) {
  if (!FSeries || CBSort->ItemIndex() < 0) return;
  // The other list gives up its order, so that the points follow one list at most.
  FSeries->NotMandatoryValues()->SetOrder(loNone);
  static constexpr TChartListOrder Orders[] = {loAscending, loDescending, loNone};
  const TChartListOrder Order = Orders[CBSort->ItemIndex()];
  FSeries->MandatoryValues()->SetOrder(Order);
  // Sorted as a whole: the other list keeps its values (renumbering it, as
  // after sample values, would throw the user's X values away).
  if (Order != loNone) {
    // Choosing an order also rearranges the points already there. With loNone they stay in their
    // present order.
    FSeries->MandatoryValues()->SortByOrder();
    FSeries->RepaintParent();
  }
}

void TFormPlotSeries::RGMarkStyleClick(TObject*) {
  if (!FSeries || RGMarkStyle->ItemIndex() < 0) return;
  FSeries->Marks()->SetStyle(static_cast<TSeriesMarksStyle>(RGMarkStyle->ItemIndex()));
  EnableMultiLine();
}

void TFormPlotSeries::CBMarksVisibleClick(TObject*) {
  if (!FSeries) return;
  FSeries->Marks()->SetVisible(CBMarksVisible->Checked());
  bool All = true;
  if (TCustomAxisPanel* Chart = FSeries->ParentChart())
    for (Integer I = 0; I < Chart->SeriesTotal(); ++I) All = All && Chart->SeriesAt(I)->Marks()->Visible();
  // CBAllVisible is just being updated here. Without the flag its click handler would act on the
  // whole chart: hiding the marks of one series out of three would hide those of the other two as
  // well.
  const bool Was = FFilling;
  FFilling = true;
  CBAllVisible->SetChecked(All);
  FFilling = Was;
}

void TFormPlotSeries::CBMarkClipClick(TObject*) {
  if (FSeries) FSeries->Marks()->SetClip(CBMarkClip->Checked());
}

void TFormPlotSeries::CBMultiLineClick(TObject*) {
  if (FSeries) FSeries->Marks()->SetMultiLine(CBMultiLine->Checked());
}

void TFormPlotSeries::SEMarksAngleChange(TObject*) {
  Integer V = 0;
  if (!Guarded() && EditInteger(SEMarksAngle, 0, 360, V)) FSeries->Marks()->SetAngle(V);
}

void TFormPlotSeries::EMarksEveryChange(TObject*) {
  Integer V = 0;
  // The smallest step is 1, which draws every mark; 0 is refused.
  if (!Guarded() && EditInteger(EMarksEvery, 1, 5000, V)) FSeries->Marks()->SetDrawEvery(V);
}

void TFormPlotSeries::CBAllVisibleClick(TObject*) {
  if (Guarded()) return;
  // Applies to every series of the chart, or to this one alone when it has no chart. The series'
  // own box then follows.
  const bool On = CBAllVisible->Checked();
  if (TCustomAxisPanel* Chart = FSeries->ParentChart())
    for (Integer I = 0; I < Chart->SeriesTotal(); ++I) Chart->SeriesAt(I)->Marks()->SetVisible(On);
  else FSeries->Marks()->SetVisible(On);
  CBMarksVisible->SetChecked(On);
}

void TFormPlotSeries::SEArrowLengthChange(TObject*) {
  Integer V = 0;
  // Negative lengths are accepted, as are negative distances and head sizes in the handlers below.
  if (!Guarded() && EditInteger(SEArrowLength, -1000, 1000, V)) FSeries->Marks()->Callout()->SetLength(V);
}

void TFormPlotSeries::EArrowDistChange(TObject*) {
  Integer V = 0;
  if (!Guarded() && EditInteger(EArrowDist, -1000, 1000, V)) FSeries->Marks()->Callout()->SetDistance(V);
}

void TFormPlotSeries::CBHeadChange(TObject*) {
  if (!Guarded() && CBHead->ItemIndex() >= 0)
    FSeries->Marks()->Callout()->SetArrowHead(static_cast<TArrowHeadStyle>(CBHead->ItemIndex()));
}

void TFormPlotSeries::Edit1Change(TObject*) {
  Integer V = 0;
  if (!Guarded() && EditInteger(Edit1, -1000, 1000, V)) FSeries->Marks()->Callout()->SetArrowHeadSize(V);
}

void TFormPlotSeries::BCalloutPointerClick(TObject*) {
  if (FSeries) EditSeriesPointer(this, FSeries->Marks()->Callout());
}

// --- Chart events -------------------------------------------------------------------------------------------

void TFormPlotSeries::ReceiveEvent(TPlotEvent* Event) {
  // While the form is being destroyed its controls may already be gone, so events are dropped.
  if (ComponentState().Contains(csDestroying)) return;
  auto* E = dynamic_cast<TPlotSeriesEvent*>(Event);
  if (!E) return;
  if (E->Event == 3) {
    PaintBox1->Invalidate();
  } else if (E->Event == 1 && E->Series && E->Series == FSeries) {
    ClearSeriesEditors();
    ForgetSeries();
    const Integer I = CBSeries->Items()->IndexOfObject(E->Series);
    if (I >= 0) CBSeries->Items()->Delete(I);
    CBSeries->SetItemIndex(-1);
    CBSeriesChange(CBSeries);
  }
}

void TFormPlotSeries::Publish(TPublisher<TFormPlotSeries>& P) {
// The member's own name becomes its published name, here and in METHOD below, so renaming a
// control or handler also changes the name it is looked up by.
#define FIELD(N) P.Field(#N, &TFormPlotSeries::N)
  FIELD(Panel1); FIELD(ImageSeries); FIELD(LabelSeriesClass); FIELD(PaintBox1); FIELD(CBSeries); FIELD(Panel3);
  FIELD(CBPersistent); FIELD(PageSeries); FIELD(TheTabSheet); FIELD(TabGeneral); FIELD(TabMarks);
  FIELD(TabDataSource); FIELD(CBShowInLegend); FIELD(CBCursor); FIELD(LDepth); FIELD(EDepth); FIELD(UDDepth);
  FIELD(CBDepth); FIELD(CBFormat); FIELD(EPercentFormat); FIELD(Button1); FIELD(Button2); FIELD(GBHorizAxis);
  FIELD(CBHorizAxis); FIELD(CBXDateTime); FIELD(GBVertAxis); FIELD(CBVertAxis); FIELD(CBYDateTime); FIELD(LSort);
  FIELD(CBSort); FIELD(CBZDateTime); FIELD(PageControlMarks); FIELD(TabSheet1); FIELD(CBMarksVisible);
  FIELD(CBMarkClip); FIELD(CBMultiLine); FIELD(SEMarksAngle); FIELD(UDMarksAngle); FIELD(EMarksEvery);
  FIELD(UDEvery); FIELD(CBAllVisible); FIELD(RGMarkStyle); FIELD(TabSheet2); FIELD(BMarkLinCol);
  FIELD(SEArrowLength); FIELD(UDArrowsLength); FIELD(EArrowDist); FIELD(UDArrowDist); FIELD(CBHead); FIELD(Edit1);
  FIELD(UDHeadSize); FIELD(BCalloutPointer); FIELD(TabSymbol); FIELD(PanTop); FIELD(CBDataSourcestyle);
  FIELD(NewDataButton); FIELD(EditDataButton); FIELD(DeleteDataButton); FIELD(Panel2); FIELD(Panel4);
  FIELD(ChartGrid1); FIELD(ChartGridNavigator1);
  FIELD(ESamples); FIELD(CBSamplesDefault); FIELD(BApplyRandom); FIELD(Button3); FIELD(Timer1);
#undef FIELD
#define METHOD(N) P.Method(#N, &TFormPlotSeries::N)
  METHOD(FormCreate); METHOD(FormShow); METHOD(FormDestroy); METHOD(FormCloseQuery); METHOD(CBSeriesChange);
  METHOD(PageSeriesChange); METHOD(PageSeriesChanging); METHOD(PaintBox1Click); METHOD(PaintBox1Paint);
  METHOD(CBPersistentClick); METHOD(CBShowInLegendClick); METHOD(CBCursorChange); METHOD(EDepthChange);
  METHOD(CBDepthClick); METHOD(CBFormatChange); METHOD(EPercentFormatChange); METHOD(Button1Click);
  METHOD(Button2Click); METHOD(CBHorizAxisChange); METHOD(CBVertAxisChange); METHOD(CBXDateTimeClick);
  METHOD(CBYDateTimeClick); METHOD(CBZDateTimeClick); METHOD(CBSortChange); METHOD(RGMarkStyleClick);
  METHOD(CBMarksVisibleClick); METHOD(CBMarkClipClick); METHOD(CBMultiLineClick); METHOD(SEMarksAngleChange);
  METHOD(EMarksEveryChange); METHOD(CBAllVisibleClick); METHOD(SEArrowLengthChange); METHOD(EArrowDistChange);
  METHOD(CBHeadChange); METHOD(Edit1Change); METHOD(BCalloutPointerClick); METHOD(CBDataSourcestyleChange);
  METHOD(ESamplesChange); METHOD(CBSamplesDefaultClick); METHOD(BApplyRandomClick); METHOD(Button3Click);
  METHOD(Timer1Timer);
#undef METHOD
}

// --- Pages other editors insert ----------------------------------------------------------------------------

TForm* InsertSeriesEditorPage(TClass EditorClass, TWinControl* Parent, TObject* Object, const std::string& Caption,
                              Integer TabIndex) {
  // Answers the new editor page for Object. If Parent belongs to a series editor, the page gets a
  // tab of its own there, which ClearSeriesEditors removes with the next series. Otherwise it is a
  // separate form owned by Parent. Parent must not be null.
  if (auto* SeriesForm = dynamic_cast<TFormPlotSeries*>(Parent->Owner())) {
    auto* Tab = new TTabSheet(SeriesForm);
    Tab->SetPageControl(SeriesForm->PageSeries);
    // The new tab is already counted here, so PageCount() - 1 is the last valid index. With five
    // tabs including the new one, a requested index of 9 becomes 4.
    Tab->SetPageIndex(std::min(TabIndex, SeriesForm->PageSeries->PageCount() - 1));
    Tab->SetCaption(Caption);
    TForm* Editor = CreateFormOfClass(EditorClass, SeriesForm);
    Editor->SetAlign(alClient);
    TranslateControl(Editor);
    EmbedForm(Editor, Tab, Object);
    return Editor;
  }
  TForm* Editor = CreateFormOfClass(EditorClass, Parent);
  Editor->SetCaption(Caption);
  // Not embedded anywhere, so the form gets the object it edits through its tag.
  SetTagObject(Editor, Object);
  return Editor;
}

// --- Start-up -------------------------------------------------------------------------------------------------

namespace {

// Built on first use, not while the program's globals are being initialised. Registering and
// unregistering share this list, so they can't drift apart.
const std::initializer_list<TClass>& SeriesEditorClasses() {
  static const std::initializer_list<TClass> Classes = {
      TChartListBox::StaticClass(),      TBaseSourceEditor::StaticClass(),   TSelectListForm::StaticClass(),
      TBaseFunctionEditor::StaticClass(), TPlotFunctionEditor::StaticClass(), TPlotFuncEditor::StaticClass(),
      TSeriesPointerEditor::StaticClass(), TCustomSeriesEditor::StaticClass(), TFormPlotSeries::StaticClass()};
  return Classes;
}

}  // namespace

// The second list also makes its classes known as editor forms. The same four must be listed in
// UnregisterSeriesEditorClasses, or one would stay registered.
void RegisterSeriesEditorClasses() {
  RegisterClasses(SeriesEditorClasses());
  // The pages the series editor and the function page find by name.
  for (TClass C : {TBaseFunctionEditor::StaticClass(), TPlotFunctionEditor::StaticClass(),
                   TSeriesPointerEditor::StaticClass(), TCustomSeriesEditor::StaticClass()})
    RegisterEditorFormClass(C);
}

// Undoes the registration in reverse order: first the editor forms, then the classes themselves.
void UnregisterSeriesEditorClasses() {
  for (TClass C : {TBaseFunctionEditor::StaticClass(), TPlotFunctionEditor::StaticClass(),
                   TSeriesPointerEditor::StaticClass(), TCustomSeriesEditor::StaticClass()})
    UnregisterEditorFormClass(C);
  UnRegisterClasses(SeriesEditorClasses());
}

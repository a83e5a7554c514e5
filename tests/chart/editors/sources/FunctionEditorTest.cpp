// The function page of the series editor: the close question about changes
// not applied, "Copy", the period options, several source series in their
// order, and a circular choice that is refused without leaving the series
// deaf to its sources.
#include "tests/chart/editors/SeriesEditTestSupport.h"

#include "chart/editors/sources/PlotEdiPeri.h"
#include "chart/editors/series/PlotEdiSeri.h"
#include "chart/editors/sources/PlotFuncEdit.h"
#include "chart/editors/sources/PlotSelectList.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"

namespace {

// A typical test opens the function page of a series, picks a function by its text, chooses
// sources in the single combo box or the two lists, and presses Apply. Voltage has 10 points to
// calculate from, while Result starts empty, so its points come from its sources.
class FunctionEditorTest : public SeriesEditTest {
protected:
  void SetUp() override {
    SeriesEditTest::SetUp();
    Voltage = AddSeries("Voltage", 10);
    Result = AddSeries("Result", 0);
    Editor = ShowSeriesEditor();
  }
  // The function page of Series as the series editor shows it.
  TPlotFuncEditor* Open(TChartSeries* Series) {
    // Selecting the tab and the style from code is followed by the handlers by hand. The style is
    // switched only if it is not yet the function style, so a series that already has a function
    // is shown as it stands. The result is null if another kind of page appears.
    Editor->SelectEditedSeries(Series);
    Editor->PageSeries->SetActivePage(Editor->TabDataSource);
    Editor->PageSeriesChange(Editor->PageSeries);
    if (Editor->CBDataSourcestyle->ItemIndex() != TFormPlotSeries::StyleFunction) {
      Editor->CBDataSourcestyle->SetItemIndex(TFormPlotSeries::StyleFunction);
      Editor->CBDataSourcestyleChange(Editor->CBDataSourcestyle);
    }
    return dynamic_cast<TPlotFuncEditor*>(Editor->DataSourcePage());
  }
  static void ChooseFunction(TPlotFuncEditor* Page, const std::string& Text) {
    Page->CBSources->SetItemIndex(Page->CBSources->Items()->IndexOf(Text));
    // IndexOf gives -1 for a text that is not listed. The assertion leaves only this helper, not
    // the calling test, but the failure names the missing text.
    ASSERT_GE(Page->CBSources->ItemIndex(), 0) << Text;
    Page->CBSourcesChange(Page->CBSources);
  }
  static void MoveToSelected(TPlotFuncEditor* Page, std::initializer_list<TChartSeries*> Series) {
    TSelectListForm* L = Page->SelectList();
    for (TChartSeries* S : Series) {
      // A series that is not offered is skipped, so a test may pass one on purpose and then check
      // that it did not arrive.
      if (L->FromList->Items()->IndexOfObject(S) < 0) continue;
      // With one row selected at a time, the series reach the right list in the order given and
      // not in the order of the left list. The index is looked up again because each move shifts
      // the rows.
      L->FromList->ClearSelection();
      L->FromList->SetSelected(L->FromList->Items()->IndexOfObject(S), true);
      L->BRightOneClick(L->BRightOne);
    }
  }
  // Null when the function has no options page or one of another type.
  TPlotFunctionEditor* Period(TPlotFuncEditor* Page) { return dynamic_cast<TPlotFunctionEditor*>(Page->OptionsPage()); }
  TLineSeries* Voltage = nullptr;
  TLineSeries* Result = nullptr;
  TFormPlotSeries* Editor = nullptr;
};

}  // namespace

TEST_F(FunctionEditorTest, AMovingAverageOfAnotherSeriesFollowsItsSource) {
  auto* Page = Open(Result);
  ASSERT_NE(Page, nullptr);
  EXPECT_EQ(Page->CBSources->Items()->Strings(0), "Add") << "sorted";
  EXPECT_GE(Page->CBSources->Items()->IndexOf("Copy"), 0);
  ChooseFunction(Page, "Moving Average");
  ASSERT_NE(dynamic_cast<TMovingAverageFunction*>(Result->CalcFunction()), nullptr);
  EXPECT_TRUE(Page->PanSingle->Visible()) << "one source series";
  EXPECT_FALSE(Page->SelectList()->Visible());
  EXPECT_EQ(Period(Page), nullptr) << "its own options page is not part of this program";
  EXPECT_FALSE(Page->TabOptions->TabVisible());
  // Three points per average turn the 10 source points into 10 - 3 + 1 = 8 results, and the point
  // appended later makes it 9.
  Result->CalcFunction()->SetPeriod(3);
  // The combo box keeps the series as row objects, so the row is found by the series itself and
  // not by its title.
  Page->CBSingle->SetItemIndex(Page->CBSingle->Items()->IndexOfObject(Voltage));
  Page->CBSingleChange(Page->CBSingle);
  EXPECT_EQ(Page->CBValues->Text(), "Y");
  EXPECT_TRUE(Page->BNone->Enabled());
  EXPECT_TRUE(Page->BApply->Enabled());
  Page->BApply->Click();
  EXPECT_FALSE(Page->BApply->Enabled());
  EXPECT_EQ(Result->DataSource(), Voltage);
  EXPECT_EQ(Result->MandatoryValues()->ValueSource(), "Y");
  EXPECT_EQ(Result->PointCount(), 8);
  Voltage->AppendXY(10, 4);
  // Nothing on the page is touched between this and the count, so the new result can come only
  // from the link to the source.
  Voltage->AnnounceDataChange();
  EXPECT_EQ(Result->PointCount(), 9) << "recalculated as the source grows";
  // Choosing none only prepares the change; the source is released by Apply.
  Page->BNoneClick(Page->BNone);
  Page->BApply->Click();
  EXPECT_EQ(Result->DataSource(), nullptr);
}

TEST_F(FunctionEditorTest, UnappliedChangesAskBeforeThePageCloses) {
  auto* Page = Open(Result);
  ChooseFunction(Page, "Moving Average");
  // Chosen but deliberately not applied, so that the page has something to ask about.
  Page->CBSingle->SetItemIndex(Page->CBSingle->Items()->IndexOfObject(Voltage));
  Page->CBSingleChange(Page->CBSingle);
  ASSERT_TRUE(Page->BApply->Enabled());
  bool CanClose = true;
  QueueDialogAnswer(mrCancel);
  // The query is called directly and the form is never really closed, which lets one page go
  // through all three answers.
  Editor->FormCloseQuery(Editor, CanClose);
  EXPECT_FALSE(CanClose);
  EXPECT_EQ(ShownDialogs().back().Text, "Apply Changes ?");
  EXPECT_EQ(Editor->DataSourcePage(), Page);
  QueueDialogAnswer(mrNo);
  // Closing is allowed, yet the source chosen above must not have reached the series.
  Editor->FormCloseQuery(Editor, CanClose);
  EXPECT_TRUE(CanClose);
  EXPECT_EQ(Result->DataSource(), nullptr) << "No discards";
  // Choosing the same row again marks the page as changed, as there would otherwise be no question
  // left for Yes.
  Page->CBSingleChange(Page->CBSingle);
  QueueDialogAnswer(mrYes);
  Editor->FormCloseQuery(Editor, CanClose);
  EXPECT_TRUE(CanClose);
  EXPECT_EQ(Result->DataSource(), Voltage) << "Yes applies";
  EXPECT_EQ(PendingDialogAnswers(), 0u);
  // No answer is queued for this call, because after Yes the page must let the form close without
  // a question.
  Editor->FormCloseQuery(Editor, CanClose);
  EXPECT_TRUE(CanClose) << "nothing left to ask about";
}

TEST_F(FunctionEditorTest, CopyRemovesTheFunctionAndOffersSeveralSources) {
  // Function and source are attached before the page opens, so the page has to read them from the
  // series.
  AttachNewFunction(Result, TMovingAverageFunction::StaticClass());
  Result->SetDataSource(Voltage);
  auto* Page = Open(Result);
  EXPECT_EQ(Page->CBSources->Text(), "Moving Average");
  ChooseFunction(Page, "Copy");
  // Choosing a function acts on the series at once; Apply has not been pressed.
  EXPECT_EQ(Result->CalcFunction(), nullptr);
  EXPECT_FALSE(Page->PanSingle->Visible());
  EXPECT_TRUE(Page->SelectList()->Visible());
  EXPECT_FALSE(Page->TabOptions->TabVisible());
  // The single source moves over to the list when the page switches from one source to several.
  EXPECT_EQ(Page->SelectList()->ToList->Items()->Strings(0), "Voltage");
}

TEST_F(FunctionEditorTest, SeriesMovedToSelectedBecomeTheSourcesInThatOrder) {
  auto* Third = AddSeries("Conductivity", 10);
  auto* Fourth = AddSeries("Resistivity", 10);
  auto* Page = Open(Result);
  ChooseFunction(Page, "Add");
  EXPECT_FALSE(Page->PanSingle->Visible());
  // Result is the edited series and is passed on purpose: it is not offered, so the helper skips
  // it and three sources remain.
  MoveToSelected(Page, {Fourth, Voltage, Third, Result});
  TSelectListForm* L = Page->SelectList();
  EXPECT_EQ(L->ToList->Count(), 3) << "the series itself is no candidate";
  EXPECT_FALSE(L->BRightOne->Enabled());
  // Row 2 is the last of three, so it can go up but not down. Moving it up turns Resistivity,
  // Voltage, Conductivity into Resistivity, Conductivity, Voltage, the order expected after Apply.
  L->ToList->SetItemIndex(2);
  L->ToListClick(L->ToList);
  EXPECT_TRUE(L->BMoveUP->Enabled());
  EXPECT_FALSE(L->BMoveDown->Enabled());
  L->BMoveUPClick(L->BMoveUP);
  Page->BApply->Click();
  ASSERT_EQ(Result->DataSources()->Count(), 3);
  EXPECT_EQ(Result->DataSources()->SourceAt(0), Fourth);
  EXPECT_EQ(Result->DataSources()->SourceAt(1), Third);
  EXPECT_EQ(Result->DataSources()->SourceAt(2), Voltage);
  // Adding works point by point: three sources of 10 points give 10 sums, not 30.
  EXPECT_EQ(Result->PointCount(), 10);
}

TEST_F(FunctionEditorTest, ACircularChoiceIsRefusedAndTheSeriesStillRecalculates) {
  // Result = Voltage + Other; then Voltage is offered Result as a source.
  auto* Other = AddSeries("Other", 10);
  AttachNewFunction(Result, TAddPlotFunction::StaticClass());
  Result->DataSources()->Add(Voltage);
  Result->DataSources()->Add(Other);
  // Follows Voltage without a function and serves as the witness at the end that Voltage still
  // passes its changes on.
  auto* Copy = AddSeries("Copy of voltage", 0);
  Copy->SetDataSource(Voltage);
  auto* Page = Open(Voltage);
  ChooseFunction(Page, "Add");
  // Other alone would be a valid source and comes first. Result already depends on Voltage, so it
  // closes the circle, and the refusal must take back Other too: the count is 0, not 1.
  MoveToSelected(Page, {Other, Result});
  EXPECT_THROW(Page->BApply->Click(), ChartException);
  EXPECT_EQ(Voltage->DataSources()->Count(), 0) << "the sources stay as they were";
  // A lock kept after the exception would leave the series ignoring later changes, so the count
  // has to be back at zero.
  EXPECT_EQ(Voltage->RefreshLock, 0);
  // Back to a plain series: its dependants still follow it.
  ChooseFunction(Page, "Copy");
  // Empties the list of chosen sources, so that Apply leaves Voltage with none.
  Page->SelectList()->BLeftAllClick(nullptr);
  Page->BApply->Click();
  // Read after Apply, so that the difference comes from the appended point alone.
  const Integer Before = Copy->PointCount();
  Voltage->AppendXY(20, 1);
  EXPECT_EQ(Copy->PointCount(), Before + 1);
}

TEST_F(FunctionEditorTest, PeriodOptionsShowAndStoreTheFunctionsPeriod) {
  // A moving function whose options are the period page.
  auto* F = AttachNewFunction(Result, TMomentumFunction::StaticClass());
  // Style and period are set before the page opens, which has to show them without marking itself
  // as changed.
  F->SetPeriodStyle(psRange);
  F->SetPeriod(4);
  Result->SetDataSource(Voltage);
  auto* Page = Open(Result);
  TPlotFunctionEditor* P = Period(Page);
  ASSERT_NE(P, nullptr);
  EXPECT_EQ(P->CBStyle->Text(), "Every number of points") << "a moving function counts points";
  EXPECT_EQ(P->ENum->Text(), "4");
  EXPECT_FALSE(P->BChange->Enabled());
  EXPECT_FALSE(Page->BApply->Enabled()) << "showing is no change";

  struct Case {
    std::string Text;
    bool Stored;
    Double Period;
  };
  // The cases build on each other: an empty text stores 0, then 6 is stored, and the text that is
  // no number throws and must leave that 6 in place. Changing their order would change the
  // expected periods.
  const Case Cases[] = {{"", true, 0}, {"6", true, 6}, {"six", false, 6}};
  for (const auto& K : Cases) {
    P->ENum->SetText(K.Text);
    EXPECT_TRUE(Page->BApply->Enabled());
    if (K.Stored) {
      Page->BApply->Click();
    } else {
      EXPECT_THROW(Page->BApply->Click(), EConvertError) << "not stored as all points in silence";
    }
    EXPECT_EQ(Result->CalcFunction()->Period(), K.Period) << K.Text;
  }
  // The first row is a choice that needs no number, so the number box is emptied and disabled.
  P->CBStyle->SetItemIndex(0);
  P->CBStyleChange(P->CBStyle);
  EXPECT_FALSE(P->ENum->Enabled());
  EXPECT_EQ(P->ENum->Text(), "");
}

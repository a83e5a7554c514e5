// The series editor embedded in a form as the chart editor shows it: the
// pages a series class gets, the general and marks settings changing the
// chart, custom axes, sorting, and the data-source styles (manual values,
// random sample values, a calculation function).
#include "tests/chart/editors/SeriesEditTestSupport.h"

#include "chart/editors/series/PlotEdiSeri.h"
#include "chart/editors/sources/PlotFuncEdit.h"
#include "chart/editors/series/PlotLineSeriesEditor.h"
#include "chart/editors/series/PlotLisB.h"
#include "chart/editors/series/PlotPointerEditor.h"
#include "chart/series/OHLChart.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"

namespace {

// Each test starts with an open editor, adds its own series to the chart, hands one to
// SelectEditedSeries and then works the editor's public controls. The helpers set a control and
// see that its handler runs, so a test follows the path of a user's action through to the series,
// where most results are read back. Dialogs take their answers from a queue, so an answer has to
// be queued before the step that opens the dialog.
class SeriesEditorTest : public SeriesEditTest {
protected:
  void SetUp() override {
    SeriesEditTest::SetUp();
    Editor = ShowSeriesEditor();
  }
  // The handler is called by hand after the index is set, so the combo must have an OnChange
  // handler assigned.
  static void Choose(TComboBox* Combo, Integer Index) {
    Combo->SetItemIndex(Index);
    Combo->OnChange()(Combo);
  }
  static void Tick(TCheckBox* Box, bool Checked) {
    Box->SetChecked(Checked);  // the check box fires its click
  }
  // The editor's change handler is called directly after the page is set, so its page-switching
  // code runs as it would for a clicked tab.
  void ShowTab(TTabSheet* Tab) {
    Editor->PageSeries->SetActivePage(Tab);
    Editor->PageSeriesChange(Editor->PageSeries);
  }
  // Hidden pages are skipped and page order is kept, so comparing the result checks both which
  // tabs show and their sequence.
  std::vector<std::string> TabCaptions() const {
    std::vector<std::string> R;
    for (Integer I = 0; I < Editor->PageSeries->PageCount(); ++I)
      if (Editor->PageSeries->Pages(I)->TabVisible()) R.push_back(Editor->PageSeries->Pages(I)->Caption());
    return R;
  }
  TFormPlotSeries* Editor = nullptr;
};

}  // namespace

TEST_F(SeriesEditorTest, ALineSeriesGetsItsFormatAndPointPagesAndItsSettingsChangeTheChart) {
  auto* Line = AddSeries("Resistivity", 5);
  Editor->SelectEditedSeries(Line);
  EXPECT_EQ(Editor->LabelSeriesClass->Caption(), "Line: Resistivity");
  EXPECT_EQ(TabCaptions(), (std::vector<std::string>{"Format", "Point", "General", "Marks", "Data Source"}));
  auto* Page = dynamic_cast<TCustomSeriesEditor*>(Editor->FormatPage());
  ASSERT_NE(Page, nullptr);
  EXPECT_EQ(Page->TheSeries(), Line);
  ASSERT_NE(Page->PointerPage(), nullptr);
  EXPECT_EQ(Page->PointerPage()->ThePointer(), Line->Pointer());
  EXPECT_TRUE(Editor->PaintBox1->Visible());

  // The enum value serves as the item index, so the style combo must list its entries in the order
  // of the enumeration.
  Choose(Page->PointerPage()->CBStyle, static_cast<Integer>(psDiamond));
  EXPECT_EQ(Line->Pointer()->Style(), psDiamond);
  Tick(Page->CBStairs, true);
  EXPECT_TRUE(Line->Stairs());

  // The answer is hexadecimal colour text. TColor holds blue, green and red from high to low byte,
  // so $00FF00 is pure green.
  QueueDialogAnswer(mrOk, "$00FF00");
  Editor->PaintBox1Click(Editor->PaintBox1);
  EXPECT_EQ(Line->SeriesColor(), static_cast<TColor>(0x00FF00));

  ShowTab(Editor->TabGeneral);
  Choose(Editor->CBHorizAxis, 0);
  EXPECT_EQ(Line->HorizAxis(), aTopAxis);
  Editor->CBFormat->SetText("0.00");
  Editor->CBFormatChange(Editor->CBFormat);
  EXPECT_EQ(Line->ValueFormat(), "0.00");
  Tick(Editor->CBShowInLegend, false);
  EXPECT_FALSE(Line->ShowInLegend());

  ShowTab(Editor->TabMarks);
  EXPECT_GT(Editor->TabSheet1->Height(), 100) << "the marks' style page fills its page control";
  Tick(Editor->CBMarksVisible, true);
  EXPECT_TRUE(Line->Marks()->Visible());
  Editor->RGMarkStyle->SetItemIndex(static_cast<Integer>(smsLabelValue));
  Editor->RGMarkStyleClick(Editor->RGMarkStyle);
  EXPECT_EQ(Line->Marks()->Style(), smsLabelValue);
  EXPECT_TRUE(Editor->CBMultiLine->Enabled());
  // No handler is called here, unlike for CBFormat above: setting the text must itself reach the
  // series.
  Editor->EMarksEvery->SetText("3");
  EXPECT_EQ(Line->Marks()->DrawEvery(), 3);

  // Another series replaces the pages.
  auto* Other = AddSeries("Voltage", 3);
  // Page still refers to the first series' editor, so the page is fetched again through FormatPage
  // instead of being reused.
  Editor->SelectEditedSeries(Other);
  EXPECT_EQ(dynamic_cast<TCustomSeriesEditor*>(Editor->FormatPage())->TheSeries(), Other);
  EXPECT_EQ(TabCaptions().size(), 5u) << "one Point tab, not two";
}

TEST_F(SeriesEditorTest, ASeriesWithoutAxesOrWithManyValueListsHidesWhatItCannotUse) {
  auto* Pie = AddSeries<TPieSeries>("Shares", 4);
  Editor->SelectEditedSeries(Pie);
  ShowTab(Editor->TabGeneral);
  EXPECT_FALSE(Editor->GBHorizAxis->Visible());
  EXPECT_FALSE(Editor->GBVertAxis->Visible());
  EXPECT_FALSE(Editor->PaintBox1->Visible()) << "no single colour, no colour box";
  EXPECT_TRUE(Editor->CBSort->Visible());

  // The series has no points: the controls must hide because of its class, not because of its
  // data.
  auto* Prices = AddSeries<TOHLCSeries>("Prices", 0);
  Editor->SelectEditedSeries(Prices);
  EXPECT_TRUE(Editor->GBHorizAxis->Visible());
  for (TControl* C : std::initializer_list<TControl*>{Editor->CBSort, Editor->LSort, Editor->EDepth, Editor->CBDepth})
    EXPECT_FALSE(C->Visible()) << C->Name();
}

TEST_F(SeriesEditorTest, CustomAxesAreListedByTheirNumberAndChosenForTheSeries) {
  auto* Line = AddSeries("Resistivity", 3);
  // Both axes are created in the chart's CustomAxes collection, so Vert gets number 0 and Horiz
  // number 1.
  auto* Vert = new TChartAxis(Chart->CustomAxes());
  auto* Horiz = new TChartAxis(Chart->CustomAxes());
  Horiz->SetHorizontal(true);
  Editor->SelectEditedSeries(Line);
  ShowTab(Editor->TabGeneral);
  // Each combo has three fixed entries, at 0 to 2, followed by the custom axes of its own
  // direction. The caption carries the number in CustomAxes, not the place in the combo, so the
  // only horizontal custom axis is still "Custom  1".
  ASSERT_EQ(Editor->CBVertAxis->Items()->Count(), 4);
  EXPECT_EQ(Editor->CBVertAxis->Items()->Strings(3), "Custom  0");
  ASSERT_EQ(Editor->CBHorizAxis->Items()->Count(), 4);
  EXPECT_EQ(Editor->CBHorizAxis->Items()->Strings(3), "Custom  1");
  Choose(Editor->CBVertAxis, 3);
  EXPECT_EQ(Line->VertAxis(), aCustomVertAxis);
  EXPECT_EQ(Line->CustomVertAxis(), Vert);
  // Leaving the page and coming back makes the editor find the item again from the series' axis,
  // not from what the combo last held.
  ShowTab(Editor->TabMarks);
  ShowTab(Editor->TabGeneral);
  EXPECT_EQ(Editor->CBVertAxis->ItemIndex(), 3) << "the custom axis shows again";
}

TEST_F(SeriesEditorTest, DescendingSortsThePointsAtOnceAndKeepsTheirXValues) {
  auto* Line = AddSeries("Profile", 0);
  // The Y values are 10, 50 and 30 for X = 1, 2 and 3, so they start in neither rising nor falling
  // order and the sort has to move points.
  for (Double X : {1.0, 2.0, 3.0}) Line->AppendXY(X, X == 2.0 ? 50 : X * 10);
  Editor->SelectEditedSeries(Line);
  ShowTab(Editor->TabGeneral);
  EXPECT_EQ(Editor->CBSort->Text(), "None") << "the plotted (Y) values are not sorted";
  Choose(Editor->CBSort, 1);
  EXPECT_EQ(Line->YValues()->Order(), loDescending);
  // After the sort the X values run 2, 3, 1. An X list that still kept an order of its own would
  // contradict that sequence.
  EXPECT_EQ(Line->XValues()->Order(), loNone);
  const std::vector<std::pair<Double, Double>> Expected = {{2, 50}, {3, 30}, {1, 10}};
  for (Integer I = 0; I < 3; ++I) {
    EXPECT_EQ(Line->XValues()->ValueAt(I), Expected[I].first) << I;
    EXPECT_EQ(Line->YValues()->ValueAt(I), Expected[I].second) << I;
  }
}

TEST_F(SeriesEditorTest, RemovingTheEditedSeriesEmptiesTheEditor) {
  auto* Line = AddSeries("Resistivity", 3);
  Editor->SelectEditedSeries(Line);
  ASSERT_NE(Editor->FormatPage(), nullptr);
  // The series is deleted behind the editor's back. The editor must drop its pointer and the
  // format page by itself, or both would refer to a destroyed object.
  delete Line;
  EXPECT_EQ(Editor->TheSeries(), nullptr);
  EXPECT_EQ(Editor->FormatPage(), nullptr);
  EXPECT_FALSE(Editor->PageSeries->Visible());
  EXPECT_EQ(Editor->CBSeries->ItemIndex(), -1);
}

TEST_F(SeriesEditorTest, RandomSampleValuesUseTheDefaultCountAndRefuseHugeOnes) {
  auto* Line = AddSeries("Resistivity", 3);
  Editor->SelectEditedSeries(Line);
  ShowTab(Editor->TabDataSource);
  EXPECT_EQ(Editor->CBDataSourcestyle->ItemIndex(), TFormPlotSeries::StyleRandom);
  EXPECT_TRUE(Editor->Panel4->Visible());
  EXPECT_EQ(Editor->ESamples->Text(), "25");
  EXPECT_TRUE(Editor->CBSamplesDefault->Checked());
  // While the count equals the default, the box is ticked and disabled, as there is nothing to
  // restore. Typing another count unticks it, and ticking it again brings back 25.
  EXPECT_FALSE(Editor->CBSamplesDefault->Enabled());
  Editor->BApplyRandom->Click();
  EXPECT_EQ(Line->PointCount(), 25);

  Editor->ESamples->SetText("40");
  EXPECT_FALSE(Editor->CBSamplesDefault->Checked());
  EXPECT_TRUE(Editor->BApplyRandom->Enabled());
  Editor->BApplyRandom->Click();
  EXPECT_EQ(Line->PointCount(), 40);

  // This number still fits a signed 32-bit integer, whose maximum is 2,147,483,647, so it has to
  // be refused for its size and not as unreadable text. The 40 points from the previous step must
  // remain.
  Editor->ESamples->SetText("2000000000");
  Editor->BApplyRandom->Click();
  EXPECT_EQ(Line->PointCount(), 40) << "two thousand million points would exhaust the memory";
  ASSERT_FALSE(ShownDialogs().empty());
  EXPECT_NE(ShownDialogs().back().Text.find("2000000000"), std::string::npos);

  Tick(Editor->CBSamplesDefault, true);
  EXPECT_EQ(Editor->ESamples->Text(), "25");
  // Clearing the points also moves the style to manual.
  Editor->Button3->Click();
  EXPECT_EQ(Line->PointCount(), 0);
  EXPECT_EQ(Editor->CBDataSourcestyle->ItemIndex(), TFormPlotSeries::StyleManual);
}

TEST_F(SeriesEditorTest, ManualTakesAwayTheFunctionAndItsSourceButKeepsThePoints) {
  auto* Source = AddSeries("Voltage", 10);
  auto* Average = AddSeries("Average", 0);
  // The function is attached before the source is set, so the points already exist once
  // SetDataSource returns. The count is read only after that.
  AttachNewFunction(Average, TMovingAverageFunction::StaticClass())->SetPeriod(2);
  Average->SetDataSource(Source);
  ASSERT_GT(Average->PointCount(), 0);
  const Integer Points = Average->PointCount();
  Editor->SelectEditedSeries(Average);
  ShowTab(Editor->TabDataSource);
  EXPECT_EQ(Editor->CBDataSourcestyle->ItemIndex(), TFormPlotSeries::StyleFunction);
  ASSERT_NE(dynamic_cast<TPlotFuncEditor*>(Editor->DataSourcePage()), nullptr);
  Choose(Editor->CBDataSourcestyle, TFormPlotSeries::StyleManual);
  EXPECT_EQ(Editor->DataSourcePage(), nullptr);
  EXPECT_EQ(Average->CalcFunction(), nullptr);
  EXPECT_EQ(Average->DataSource(), nullptr);
  EXPECT_EQ(Average->PointCount(), Points);
  // A source still linked would make the average follow this eleventh point. The unchanged count
  // shows that the link is gone and not just the function's page.
  Source->AppendXY(10, 100);
  EXPECT_EQ(Average->PointCount(), Points) << "no longer calculated from the source";
}

TEST_F(SeriesEditorTest, StyleFlagsHideTheDataSourceAndShowPersistence) {
  auto* Line = AddSeries("Resistivity", 3);
  // The style flags and AllowPersistent are set before the series is selected, so the editor sees
  // them when it loads the series.
  Line->SetStyle({tssHideDataSource});
  Editor->AllowPersistent = true;
  Editor->SelectEditedSeries(Line);
  EXPECT_FALSE(Editor->TabDataSource->TabVisible());
  EXPECT_TRUE(Editor->CBPersistent->Visible());
  Tick(Editor->CBPersistent, true);
  EXPECT_TRUE(Line->Style().Contains(tssIsPersistent));
  // AllowPersistent is still true here, so it is the template flag alone that hides the
  // persistence box.
  auto* Template = AddSeries("Template", 3);
  Template->SetStyle({tssIsTemplate});
  Editor->SelectEditedSeries(Template);
  EXPECT_FALSE(Editor->TabDataSource->TabVisible());
  EXPECT_FALSE(Editor->CBPersistent->Visible());
}

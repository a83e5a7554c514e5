// The tools' settings forms: the series choice with "(none)" first, the drag
// style and the series' cursor of the drag point tool, and the scroll bar's
// settings shown and set.
#include "tests/chart/editors/EditorsTestSupport.h"

#include "chart/editors/common/PlotEditorHelpers.h"
#include "chart/engine/panel/Chart.h"
#include "chart/editors/common/PlotGradientEditor.h"
#include "chart/editors/common/PlotPenBrush.h"
#include "chart/editors/tools/PlotToolEditors.h"
#include "chart/series/PlotDragPoint.h"
#include "chart/series/PlotLegendScrollBar.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "tests/platform/controls/ControlsTestSupport.h"

namespace {

// Each test creates a tool, hands it to the fixture, and shows a settings form on it. The checks
// then go both ways: what the form loaded from the tool, and what a change in the form wrote back.
class ToolEditorsTest : public ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    StartEditorsForTests();
    Chart = std::make_unique<TChart>(nullptr);
    for (const char* Title : {"Stations", "Profile"}) {
      // The chart is the owner, so the vector only points at the series and must not be used after
      // the chart is gone.
      auto* S = new TLineSeries(Chart.get());
      S->SetParentChart(Chart.get());
      S->SetTitle(Title);
      Series.push_back(S);
    }
  }
  void TearDown() override {
    // The form goes first because it still refers to the tool, and the tool goes before the chart
    // it may have been added to.
    delete Editor;
    Tool.reset();
    Chart.reset();
    ControlsTest::TearDown();
  }
  // Shows a form of class T on Object, the way the tool page does.
  template <class T>
  T* Show(TObject* Object) {
    auto* F = CreateForm<T>(nullptr);
    // Only the latest form is remembered for TearDown, so a test that shows two has to delete the
    // first itself.
    Editor = F;
    // Tagged before it is shown, so that the form can find its object when it fills its controls.
    SetTagObject(F, Object);
    F->Show();
    return F;
  }
  static void Choose(TComboBox* Combo, Integer Index) {
    Combo->SetItemIndex(Index);
    // The handler is called by hand after the row is set, and a combo box without one is left at
    // that.
    if (Combo->OnChange()) Combo->OnChange()(Combo);
  }
  std::unique_ptr<TChart> Chart;
  std::vector<TChartSeries*> Series;
  std::unique_ptr<TPlotCustomTool> Tool;
  TForm* Editor = nullptr;
};

}  // namespace

TEST_F(ToolEditorsTest, TheSeriesChoiceStartsWithNoneWhichClearsTheSeriesAndTheCursor) {
  auto* Drag = new TDragPointTool(nullptr);
  // The tool has no owner, so the fixture takes it over at once and frees it even if an assertion
  // ends the test early.
  Tool.reset(Drag);
  Chart->Tools()->AddTool(Drag);
  auto* E = Show<TDragPointToolEdit>(Drag);
  // Two series and "(none)" make three rows, so row N stands for Series[N - 1]: row 2 is
  // Series[1], "Profile".
  ASSERT_EQ(E->CBSeries->Items()->Count(), 3);
  EXPECT_EQ(E->CBSeries->Items()->Strings(0), "(none)");
  EXPECT_EQ(E->CBSeries->Items()->Strings(2), "Profile");
  EXPECT_EQ(E->CBSeries->ItemIndex(), 0);
  EXPECT_FALSE(E->CBCursor->Enabled()) << "no series, no cursor";
  EXPECT_EQ(E->RGStyle->ItemIndex(), 2);
  Choose(E->CBSeries, 2);
  EXPECT_EQ(Drag->Series(), Series[1]);
  EXPECT_TRUE(E->CBCursor->Enabled());
  // The cursor is stored in the chosen series and not in the tool, which is why the box is
  // disabled while no series is chosen.
  Choose(E->CBCursor, E->CBCursor->Items()->IndexOf("PlotHand"));
  EXPECT_EQ(Series[1]->Cursor(), static_cast<TCursor>(2020));
  E->RGStyle->SetItemIndex(1);
  E->RGStyleClick(E->RGStyle);
  EXPECT_EQ(Drag->DragStyle(), dsY);
  Choose(E->CBSeries, 0);
  EXPECT_EQ(Drag->Series(), nullptr);
  EXPECT_FALSE(E->CBCursor->Enabled());
}

TEST_F(ToolEditorsTest, AToolWithASeriesShowsItsSeriesStyleAndCursor) {
  auto* Drag = new TDragPointTool(nullptr);
  Tool.reset(Drag);
  Chart->Tools()->AddTool(Drag);
  // Everything is set before the form is shown, so this covers loading only.
  Drag->SetSeries(Series[0]);
  Drag->SetDragStyle(dsX);
  Series[0]->SetCursor(crCross);
  auto* E = Show<TDragPointToolEdit>(Drag);
  EXPECT_EQ(E->CBSeries->Text(), "Stations");
  EXPECT_EQ(E->RGStyle->ItemIndex(), 0);
  EXPECT_TRUE(E->CBCursor->Enabled());
  EXPECT_EQ(E->CBCursor->Text(), "Cross");
  // The plain series tool page offers the same choice.
  auto* Plain = Show<TSeriesToolEditor>(Drag);
  EXPECT_EQ(Plain->Align(), alClient);
  EXPECT_EQ(Plain->CBSeries->ItemIndex(), 1);
  delete E;
}

TEST_F(ToolEditorsTest, TheScrollBarFormShowsAndSetsTheBar) {
  auto* Bar = new TLegendScrollBar(nullptr);
  Tool.reset(Bar);
  Bar->SetSize(10);
  Bar->SetInitialDelay(300);
  Bar->SetBevel(bvLowered);
  Bar->SetAutoRepeat(false);
  auto* E = Show<TScrollbarEditor>(Bar);
  EXPECT_EQ(E->Edit1->Text(), "10");
  EXPECT_EQ(E->Edit2->Text(), "300");
  EXPECT_EQ(E->ComboBox1->Text(), "Lowered");
  EXPECT_FALSE(E->CBAuto->Checked());
  EXPECT_EQ(E->ButtonPen1->LinkedObject(), Bar->Pen());
  EXPECT_EQ(E->BGradient->TheGradient(), Bar->Gradient());
  E->Edit1->SetText("40");
  EXPECT_EQ(Bar->Size(), 40);
  // One above the upper limit: the entry is ignored and 40 stays, where clamping would have given
  // 300.
  E->Edit1->SetText("301");
  EXPECT_EQ(Bar->Size(), 40) << "outside 1..300: kept";
  E->Edit2->SetText("500");
  EXPECT_EQ(Bar->InitialDelay(), 500);
  Choose(E->ComboBox1, 2);
  EXPECT_EQ(Bar->Bevel(), bvRaised);
  E->CBAuto->SetChecked(true);
  EXPECT_TRUE(Bar->AutoRepeat());
  // "Thumb..." edits the thumb brush in the brush dialog.
  TDialogAnswer A;
  A.Result = mrOk;
  A.Action = [&](TObject* Dialog) {
    // The assertion leaves only this lambda. The dialog works on the bar's own brush and not on a
    // copy, so the red set here shows up in the bar.
    auto* D = dynamic_cast<TBrushDialog*>(Dialog);
    ASSERT_NE(D, nullptr);
    EXPECT_EQ(D->TheBrush, Bar->ThumbBrush());
    D->TheBrush->SetColor(clRed);
  };
  QueueDialogAnswer(A);
  E->Button1->Click();
  EXPECT_EQ(Bar->ThumbBrush()->Color(), clRed);
}

// The axis editor: the modal entry's caption and refusal of foreign axes,
// limits through the axis' display transform, the custom-axis controls,
// the logarithm base and the signed-logarithm threshold, and a date-time
// axis refusing the logarithmic scale.
#include "tests/chart/editors/EditorsTestSupport.h"

#include "chart/editors/axis/PlotAxisDialogs.h"
#include "chart/editors/axis/PlotAxisEditor.h"
#include "chart/engine/panel/Chart.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/NativeWindows.h"
#include "platform/controls/WinApi.h"
#include "tests/platform/controls/ControlsTestSupport.h"

#include <cmath>

namespace {

// Checks the axis editor against a chart with one line series of two points. Open shows the editor
// without a modal loop, so a test sets its controls directly and reads the axis afterwards;
// ShowAxisEditor runs it modally, and its checks sit in the Action of an answer queued beforehand.
// Changes go straight to the axis of the chart, which is why the tests compare the axis and not a
// result of the editor.
class AxisEditorTest : public ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    StartEditorsForTests();
    Chart = std::make_unique<TChart>(nullptr);
    Chart->SetBounds(0, 0, 300, 200);
    Series = new TLineSeries(Chart.get());
    Series->SetParentChart(Chart.get());
    Series->AppendXY(0, 1);
    Series->AppendXY(10, 4);
  }
  void TearDown() override {
    // The editor works on an axis of the chart, so it goes first. Both are released here and not
    // left to the member destructors, which would run after ControlsTest::TearDown.
    Editor.reset();
    Chart.reset();
    ControlsTest::TearDown();
  }
  // The editor as the chart editor's page shows it.
  TFormPlotAxis* Open(TChartAxis* Axis) {
    // A second call destroys the editor opened before, so a pointer returned earlier is dead from
    // then on.
    Editor.reset(TFormPlotAxis::CreateForAxis(nullptr, Axis));
    Editor->Show();
    return Editor.get();
  }
  std::unique_ptr<TChart> Chart;
  TLineSeries* Series = nullptr;
  std::unique_ptr<TFormPlotAxis> Editor;
};

}  // namespace

TEST_F(AxisEditorTest, TheModalEditorIsTitledByItsAxisAndOnlyForItsChart) {
  auto* Custom = new TChartAxis(Chart->CustomAxes());
  const struct { TChartAxis* Axis; std::string Caption; } Cases[] = {
      {Chart->BottomAxis(), "Bottom axis edit"}, {Chart->LeftAxis(), "Left axis edit"}, {Custom, ""}};
  for (const auto& C : Cases) {
    // Starts as "?" because the custom axis is expected to give an empty caption: a dialog that
    // never opened would otherwise pass for it.
    std::string Caption = "?";
    bool ListHidden = false;
    TDialogAnswer A;
    A.Result = mrOk;
    A.Action = [&](TObject* Dialog) {
      auto* F = static_cast<TFormPlotAxis*>(Dialog);
      Caption = F->Caption();
      ListHidden = !F->Panel1->Visible() && !F->CBLabelStyle->Visible();
    };
    QueueDialogAnswer(A);
    ShowAxisEditor(Chart.get(), C.Axis);
    EXPECT_EQ(Caption, C.Caption);
    EXPECT_TRUE(ListHidden);
  }
  TChart Other(nullptr);
  ShowAxisEditor(&Other, Chart->LeftAxis());
  // The loop's three answers have been used up, so the call for the foreign axis took none.
  EXPECT_EQ(PendingDialogAnswers(), 0u);
  bool Shown = false;
  for (const auto& D : ShownDialogs()) Shown = Shown || D.Kind == "ShowModal";
  EXPECT_TRUE(Shown);
  // The check above shows that modal forms are recorded in ShownDialogs, so an unchanged count
  // here does mean that nothing opened.
  const size_t Before = ShownDialogs().size();
  ShowAxisEditor(&Other, Chart->LeftAxis());
  EXPECT_EQ(ShownDialogs().size(), Before) << "an axis of another chart opens nothing";
}

TEST_F(AxisEditorTest, LimitsGoThroughTheDisplayTransform) {
  TChartAxis* A = Chart->LeftAxis();
  A->SetAutomatic(false);
  A->SetMaximum(10);
  A->SetMinimum(2);
  // The shown value is (value + offset) * factor: (2 + 0.5) * 1000 = 2500. A typed limit goes the
  // other way: 3000 / 1000 - 0.5 = 2.5, the minimum expected at the end.
  A->LabelValueFactor = 1000;
  A->LabelValueOffset = 0.5;
  A->SetAxisValuesFormat("0");
  TFormPlotAxis* E = Open(A);
  EXPECT_EQ(E->LAxisMin->Caption(), "2500");
  TDialogAnswer D;
  D.Result = mrCancel;
  D.Action = [](TObject* Dialog) {
    auto* M = static_cast<TAxisMaxMin*>(Dialog);
    EXPECT_EQ(M->EMaximum->Text(), "2500");
    M->EMaximum->SetText("3000");
    M->BitBtn1->Click();
  };
  QueueDialogAnswer(D);
  E->BAxisMin->Click();
  EXPECT_DOUBLE_EQ(A->Minimum(), 2.5);
  EXPECT_FALSE(A->AutomaticMinimum());
  // A factor of 0 would divide by zero: the values are shown and stored as they are.
  A->LabelValueFactor = 0;
  // LabelValueFactor is a plain field, so setting it tells the editor nothing; this call makes the
  // editor read the axis again.
  E->PageAxisChange(E);
  EXPECT_EQ(E->LAxisMin->Caption(), "3");
}

TEST_F(AxisEditorTest, OnlyCustomAxesCanBeDeletedMovedOrTurned) {
  new TChartAxis(Chart->CustomAxes());
  TFormPlotAxis* E = Open(Chart->LeftAxis());
  E->PageAxis->SetActivePage(E->TabPositions);
  // Six built-in axes come first, so the custom axis, made before the editor was opened, has index
  // 6.
  ASSERT_EQ(E->LBAxes->Items()->Count(), 7);
  EXPECT_EQ(E->LBAxes->Items()->Strings(6), "Custom 0");
  // The custom axis comes first, so the controls must be enabled and then disabled again for the
  // built-in ones.
  const struct { Integer Index; bool Custom; } Cases[] = {{6, true}, {0, false}, {3, false}};
  for (const auto& C : Cases) {
    E->LBAxes->SetItemIndex(C.Index);
    // Setting ItemIndex from code raises no click, so the handler is called by hand.
    E->LBAxesClick(E->LBAxes);
    EXPECT_EQ(E->BDelete->Enabled(), C.Custom) << C.Index;
    EXPECT_EQ(E->CBOtherSide->Enabled(), C.Custom) << C.Index;
    EXPECT_EQ(E->CBHorizAxis->Enabled(), C.Custom) << C.Index;
  }
  // Index 3, the last case, is the bottom axis: selecting in the list also changes the axis being
  // edited.
  EXPECT_EQ(E->EditedAxis, Chart->BottomAxis());
}

TEST_F(AxisEditorTest, OnlyAFinitePositiveBaseOtherThanOneIsTaken) {
  TChartAxis* A = Chart->LeftAxis();
  TFormPlotAxis* E = Open(A);
  // A base of 1 has a logarithm of 0, which scaling would divide by, and "1e999" overflows a
  // Double. A lone "-" is what stands in the edit while a negative number is being typed.
  for (const char* Text : {"1", "0", "abc", "-2", "-", "1e999"}) {
    E->ELogBase->SetText(Text);
    EXPECT_EQ(A->LogarithmicBase(), 10) << Text;
  }
  E->ELogBase->SetText("2");
  EXPECT_EQ(A->LogarithmicBase(), 2);
  E->LogE->SetChecked(true);
  EXPECT_EQ(A->LogarithmicBase(), std::exp(1.0)) << "e itself, not its 15-digit text";
  // Loads the controls from the axis again: LogE must recognise the stored base as e and stay
  // checked.
  E->PageAxisChange(E);
  EXPECT_TRUE(E->LogE->Checked());
}

TEST_F(AxisEditorTest, TheThresholdMustLieBelowTheLargerLimit) {
  TChartAxis* A = Chart->LeftAxis();
  A->SetAutomatic(false);
  A->SetMinimum(0);
  A->SetMaximum(0.4);
  TFormPlotAxis* E = Open(A);
  // Must come before SetFocus below, as a control inside a disabled group cannot take the focus.
  E->GroupBox1->SetEnabled(true);  // as on a logarithmic axis
  E->CheckBox1->SetChecked(true);
  E->Edit3->SetFocus();
  const Double Before = A->SignedLogThreshold;
  // With limits 0 and 0.4, 0.5 is a valid number but lies above the larger limit, so it is refused
  // like the unfinished texts.
  for (const char* Text : {"-", "1e", "0.5"}) E->Edit3->SetText(Text);  // no message for half-typed texts
  EXPECT_EQ(A->SignedLogThreshold, Before);
  A->SetMaximum(0.6);
  // Written "0.50" because the edit still holds "0.5": setting an equal text would raise no
  // change, and the new maximum of 0.6 would not be tried.
  E->Edit3->SetText("0.50");
  EXPECT_EQ(A->SignedLogThreshold, 0.5);
}

TEST_F(AxisEditorTest, ADateTimeAxisRefusesTheLogarithmicScale) {
  // The bottom axis takes its date-time kind from the X values of the series, so this comes before
  // the editor opens.
  Series->XValues()->SetDateTime(true);
  TChartAxis* A = Chart->BottomAxis();
  TFormPlotAxis* E = Open(A);
  EXPECT_ANY_THROW(E->CBLogarithmic->SetChecked(true));
  EXPECT_FALSE(A->Logarithmic());
  // The check box must fall back too, or it would show a scale the axis does not have.
  EXPECT_FALSE(E->CBLogarithmic->Checked());
}

namespace {
// Adds nothing to the fixture; it gives the test below a suite name of its own with the same chart
// and editor.
class AxisEditorShown : public AxisEditorTest {};
}  // namespace

// The modal editor leaves the label style to the program: its combo and the
// combo's label stay hidden on the labels' "Style" page when that page shows,
// while the page's other controls show.
TEST_F(AxisEditorShown, TheLabelStyleComboStaysHiddenOnItsPage) {
  struct TSeen {
    // Each flag starts at the opposite of what is expected, so an action that never runs fails the
    // test.
    bool Combo = true, ComboLabel = true, Visible = false, Size = false;
  } Seen;
  TDialogAnswer A;
  A.Result = mrOk;
  A.Action = [&](TObject* Dialog) {
    auto* F = static_cast<TFormPlotAxis*>(Dialog);
    F->PageAxis->SetActivePage(F->TabLabels);
    F->PageControlLabels->SetActivePage(F->TabLabelsStyle);
    // Lets the page changes reach the native windows before their visibility is asked.
    Application->ProcessMessages();
    Seen.Combo = IsWindowVisible(F->CBLabelStyle->Handle()) || NativeWindowShown(F->CBLabelStyle->Handle());
    Seen.ComboLabel = F->Label13->Showing();
    // The hidden combo proves something only if its page is up, so two neighbours on that page are
    // looked at as well.
    Seen.Visible = NativeWindowShown(F->CBLabels->Handle());
    Seen.Size = IsWindowVisible(F->SELabelsSize->Handle());
  };
  QueueDialogAnswer(A);
  ShowAxisEditor(Chart.get(), Chart->LeftAxis());
  EXPECT_FALSE(Seen.Combo);
  EXPECT_FALSE(Seen.ComboLabel);
  EXPECT_TRUE(Seen.Visible) << "the page is shown";
  EXPECT_TRUE(Seen.Size);
}

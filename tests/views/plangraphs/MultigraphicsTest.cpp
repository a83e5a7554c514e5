// The multi-curve kind's colouring and its "Graphics setup" dialog, headless.
#include "views/plangraphs/Multigraphics.h"

#include "chart/engine/panel/Chart.h"
#include "chart/series/Series.h"
#include "i18n/trComp.h"
#include "platform/controls/DialogAnswers.h"
#include "platform/controls/StdCtrls.h"
#include "survey/Supermath2d.h"
#include "tests/support/Restore.h"
#include "ui/uicombo.h"
#include "ui/uireg.h"
#include "views/ViewsResources.h"
#include "views/plangraphs/setupMG.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs the multi-curve graph without a window: every test starts from a multigraph reset to its
// defaults, changes its settings directly or through the setup dialog, and reads back colours,
// series and control states. The colour mode decides how curve colours are made, and the built
// series then take their own colour or a shared one.
class Multigraph : public ::testing::Test {
protected:
  void SetUp() override {
    // SetUp runs before each test, but the static flag outlives the fixture objects, so the
    // classes are registered once per process.
    static bool Registered = false;
    if (!Registered) {
      RegisterFormsClasses();
      RegisterStdControlsClasses();
      RegisterUiClasses();
      RegisterI18nClasses();
      RegisterViewsResources();
      Registered = true;
    }
    ClearDialogAnswers();
    M.InitDefaults();
  }
  void TearDown() override { ClearDialogAnswers(); }
  multigraph M;
};

TEST_F(Multigraph, SettingsStringRoundTripsAndShortOnesChangeNothing) {
  std::string Text;
  M.SettingsToString(Text);
  // Twelve numbers separated by spaces. The fourth, 16711680, is 0xFF0000, which the tests below
  // expect for the last curve and in the fourth colour box.
  EXPECT_EQ(Text, "255 65280 32768 16711680 0 0 1 0 0 0 16777215 0");
  EXPECT_EQ(M.DefaultSettings(), Text);
  M.SettingsFromString("1 2 3 4 5 1 0 1 9 10 11 2");
  std::string Again;
  M.SettingsToString(Again);
  EXPECT_EQ(Again, "1 2 3 4 5 1 0 1 9 10 11 2");
  // One number short of twelve. No 7 occurs in the settings loaded above, so even a partly applied
  // string would show up in the comparison.
  M.SettingsFromString("7 7 7 7 7 7 7 7 7 7 7");
  M.SettingsToString(Again);
  EXPECT_EQ(Again, "1 2 3 4 5 1 0 1 9 10 11 2") << "eleven numbers are ignored";
}

TEST_F(Multigraph, CurveColoursByModeAndRandomColoursAreColours) {
  M.SetCurveCount(7);
  M.AssignCurveColors();
  const arofintM Keys(M.PaletteKeys().begin(), M.PaletteKeys().end());
  // With seven curves the first argument is 6, the index of the last curve, so that curve lands
  // exactly on the last key, 0xFF0000.
  EXPECT_EQ(M.CurveColors(), SpreadPaletteColors(6, Keys, 3)) << "Interpolate, from the first key to the last";
  EXPECT_EQ(M.CurveColors().back(), 0xFF0000);
  M.SetColorMode(1);
  M.SetSingleColor(0x123456);
  M.AssignCurveColors();
  EXPECT_EQ(M.CurveColors(), arofintM(7, 0x123456));
  M.SetColorMode(2);
  M.AssignCurveColors();
  // The unsigned cast checks both bounds at once: a negative colour such as -1 becomes 0xFFFFFFFF
  // and fails, as does anything above 0xFFFFFF.
  for (Integer I = 0; I < 7; ++I) EXPECT_LT(static_cast<Cardinal>(M.CurveColors()[I]), 0x1000000u);
  // An index equal to the constant wraps round to the first colour. The comparison also needs
  // RandomColor to give the same answer for the same index on every call.
  EXPECT_EQ(M.RandomColor(MultigraphRandomColours), M.RandomColor(0)) << "curve 10001 as curve 0";
}

TEST_F(Multigraph, CurveSeriesTakeTheSharedOrTheirOwnColours) {
  TChart Chart(nullptr);
  M.SetChart(&Chart);
  M.SetCurveCount(3);
  M.SetColorMode(1);
  M.SetSingleColor(clRed);
  M.BuildCurveSeries();
  ASSERT_EQ(M.CurveSeries().size(), 3u);
  auto* S = static_cast<TLineSeries*>(M.CurveSeries()[1]);
  // Titles count from one, so the series at index 1 is called "2".
  EXPECT_EQ(S->Title(), "2");
  EXPECT_EQ(S->SeriesColor(), clRed) << "own colour";
  EXPECT_EQ(S->Pointer()->Brush()->Color(), clWhite) << "shared pointer colour";
  EXPECT_EQ(S->ParentChart(), &Chart);
  EXPECT_NE(S->ValueListByName("TMPINT"), nullptr);
  M.SetOneLineColor(true);
  M.SetLineColor(clBlue);
  M.BuildCurveSeries();
  // The next line reads through the old pointer S, which is only valid because a rebuild with an
  // unchanged count reuses the series.
  EXPECT_EQ(M.CurveSeries()[1], S) << "same count: the series stay";
  EXPECT_EQ(S->SeriesColor(), clBlue);
  M.SetCurveCount(2);
  M.BuildCurveSeries();
  EXPECT_EQ(M.CurveSeries().size(), 2u);
  // A curve freed elsewhere leaves no stale entry behind.
  delete M.CurveSeries()[0];
  // The slot is emptied, not removed, so index 0 still stands for the first curve and the next
  // build can fill it again.
  EXPECT_EQ(M.CurveSeries()[0], nullptr);
  M.BuildCurveSeries();
  EXPECT_NE(M.CurveSeries()[0], nullptr);
  // Building with no chart attached must also work; the test only needs the call to return.
  M.SetChart(nullptr);
  M.BuildCurveSeries();
}

TEST_F(Multigraph, TheDialogShowsTheStyleAndAppliesEveryChange) {
  // The chart editors, when a test before this one started them, install one.
  TRestore<TEditSeriesProc> NoSeriesEditor(EditSeriesHook, nullptr);
  TChart Chart(nullptr);
  M.SetChart(&Chart);
  M.SetCurveCount(2);
  // Declared after Chart, so the dialog is destroyed first, while the chart is still there.
  std::unique_ptr<TsetMG> D(CreateForm<TsetMG>(nullptr));
  D->SetConfiguration(&M);
  D->LoadControls();
  EXPECT_EQ(D->Caption(), "Graphics setup");
  EXPECT_FALSE(D->Button1->Visible()) << "no series editor installed";
  EXPECT_TRUE(D->uiColorComboBox1->Visible());
  // Box 8 belongs to the single-colour mode: hidden in the default mode 0, shown once mode 1 is
  // chosen below.
  EXPECT_FALSE(D->uiColorComboBox8->Visible());
  EXPECT_EQ(D->uiColorComboBox4->SelectedColor(), 0xFF0000);
  EXPECT_FALSE(D->uiColorComboBox5->Enabled()) << "line colour not shared";

  D->Show();  // changes now apply at once
  D->ComboBox1->SetItemIndex(1);
  // The handler is called by hand, so the test does not depend on whether setting the index in
  // code raises a change event.
  D->ComboBox1Change(D->ComboBox1);
  EXPECT_EQ(D->Label1->Caption(), "  Color");
  EXPECT_FALSE(D->Label2->Visible());
  EXPECT_TRUE(D->uiColorComboBox8->Visible());
  EXPECT_EQ(M.ColorMode(), 1);
  // The test never calls BuildCurveSeries itself, so these two series come from the dialog.
  EXPECT_EQ(M.CurveSeries().size(), 2u) << "the curves were rebuilt";

  D->ComboBox1->SetItemIndex(2);
  D->ComboBox1Change(D->ComboBox1);
  EXPECT_FALSE(D->GroupBox9->Enabled());
  EXPECT_FALSE(D->uiColorComboBox1->Enabled());

  // The button must reset both sides: the graph's mode goes from 2 back to 0, and the controls
  // follow it.
  D->Button2Click(D->Button2);  // "Default"
  EXPECT_EQ(M.ColorMode(), 0);
  EXPECT_EQ(D->ComboBox1->ItemIndex(), 0);
  EXPECT_TRUE(D->uiColorComboBox1->Enabled());
  D->Hide();
}

TEST_F(Multigraph, AColourNoItemHoldsIsAddedNotLost) {
  // Keys count from zero and the boxes from one, so key 2 appears in uiColorComboBox3. Loading and
  // storing without an edit must hand the same colour back.
  M.SetPaletteKey(2, 0x123456);
  std::unique_ptr<TsetMG> D(CreateForm<TsetMG>(nullptr));
  D->SetConfiguration(&M);
  D->LoadControls();
  EXPECT_EQ(D->uiColorComboBox3->SelectedColor(), 0x123456);
  D->StoreControls();
  EXPECT_EQ(M.PaletteKeys()[2], 0x123456);
}

}  // namespace

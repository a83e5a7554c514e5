// The main window's chart and the series popup: Shift + right-click on the
// contour map's grid nodes, "Options", opens the "Graphic editor" on them;
// the plan graphs' lines offer no series menu.
#include "app/Unit1.h"
#include "chart/editors/series/PlotEdiSeri.h"
#include "chart/editors/pages/PlotEditCha.h"
#include "views/plangraphs/Graph112.h"
#include "views/map/PseudoSection2d.h"
#include "views/lineeditor/schem.h"

#include "platform/controls/DialogAnswers.h"
#include "platform/controls/WinApi.h"

#include "tests/app/AppTestSupport.h"
#include "tests/support/Restore.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

std::string SeriesEditorDataFile(const std::string& Name) { return std::string(SURVEY_TEST_DATA) + "/survey/" + Name; }

class MainWindowSeriesEditor : public ::testing::Test {
protected:
  void SetUp() override {
    StartUnitsOnce();
    ClearDialogAnswers();
    ClearShownDialogs();
    Form.reset(CreateForm<TForm1>(nullptr));
    Editor.reset(CreateForm<TFormsurv>(nullptr));
    // The global is pointed at this test's editor before the survey is loaded; KeepFormsurv puts
    // the earlier pointer back.
    Formsurv = Editor.get();
    Form->SetBounds(0, 0, 900, 700);
    Form->Show();
    Form->LoadSurveyData(SeriesEditorDataFile("two_electrode.dat"));
  }
  void TearDown() override {
    // Answers a failed test left unused are dropped, so that the next test's dialogs do not take
    // them.
    ClearDialogAnswers();
    Editor.reset();
    Form.reset();
  }
  // Shift + right-click at a point of the series, as the mouse gives it.
  void ShiftRightClick(TChartSeries* S, Integer Index) {
    // The pixel position below is computed from the axes, so the chart is painted and waiting
    // messages are handled first.
    Form->Chart1->Repaint();
    Application->ProcessMessages();
    TPseudoSection2d* C = Form->Chart1;
    const TPoint At = C->ClientToScreen(
        {C->BottomAxis()->CalcPosValue(S->XValueAt(Index)), C->LeftAxis()->CalcPosValue(S->YValueAt(Index))});
    // The button flag is set for the press and gone at the release, as Windows reports the state
    // after each event.
    SendMouseInput(WM_MOUSEMOVE, At, MK_SHIFT);
    SendMouseInput(WM_RBUTTONDOWN, At, MK_SHIFT | MK_RBUTTON);
    SendMouseInput(WM_RBUTTONUP, At, MK_SHIFT);
    Application->ProcessMessages();
  }
  // Counts from the last ClearShownDialogs, which SetUp calls, so the number adds up over all
  // clicks of a test.
  Integer Popups() const {
    Integer N = 0;
    for (const TShownDialog& D : ShownDialogs()) N += D.Kind == "Popup";
    return N;
  }

  std::unique_ptr<TForm1> Form;
  // Takes the global's value while the fixture is constructed, before SetUp changes it.
  TRestore<TFormsurv*> KeepFormsurv{Formsurv};
  std::unique_ptr<TFormsurv> Editor;
};

TEST_F(MainWindowSeriesEditor, GridNodesOfTheContourMapOpenTheGraphicEditor) {
  Form->SwitchMode(1);
  TPointSeries* Nodes = Form->Chart1->FGridNodeSeries;
  ASSERT_TRUE(Nodes->Active());
  ASSERT_GT(Nodes->PointCount(), 0);
  std::string Caption;
  TChartSeries* Edited = nullptr;
  TDialogAnswer Frame;
  Frame.Result = mrCancel;
  Frame.Action = [&](TObject* Dialog) {
    auto* F = dynamic_cast<TChartEditForm*>(Dialog);
    // A failed assertion leaves only this lambda; Caption and Edited then stay empty and the
    // checks at the end fail too.
    ASSERT_NE(F, nullptr);
    Caption = F->Caption();
    Edited = F->SeriesEditor()->TheSeries();
  };
  // Answers are used in the order queued: the popup menu takes "Options", the editor it opens
  // takes Frame. Both must be waiting before the click.
  QueueDialogAnswer(IDOK, "Options");
  QueueDialogAnswer(Frame);
  ShiftRightClick(Nodes, 0);
  EXPECT_EQ(PendingDialogAnswers(), 0u);
  EXPECT_EQ(Caption, "Graphic editor");
  EXPECT_EQ(Edited, Nodes);
}

TEST_F(MainWindowSeriesEditor, ThePlanGraphLinesOfferNoSeriesMenu) {
  Form->SwitchMode(0);
  ASSERT_FALSE(Form->PlanGraphs()->LineSeries().empty());
  TChartSeries* Line = Form->PlanGraphs()->LineSeries()[0];
  ASSERT_GT(Line->PointCount(), 0);
  ShiftRightClick(Line, 0);
  EXPECT_EQ(Popups(), 0);
  // The click does land on the line: without the lock the menu would open.
  Line->EditingLocked = false;
  // Closes the menu now expected without choosing an entry.
  QueueDialogAnswer(IDCANCEL);
  ShiftRightClick(Line, 0);
  EXPECT_EQ(Popups(), 1);
}

}  // namespace

// The main window reading survey files: records grouped and ordered, the
// status texts, the quantity controls, and the hand-over to the survey-line
// editor answered through the dialog queue.
#include "app/Unit1.h"
#include "app/AppResources.h"
#include "views/plangraphs/Graph112.h"
#include "views/ViewsResources.h"
#include "views/map/PseudoSection2d.h"
#include "views/lineeditor/schem.h"
#include "chart/engine/panel/Chart.h"
#include "chart/series/Series.h"

#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Exceptions.h"

#include "tests/app/MainWindowFixture.h"
#include "ui/uitctls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

std::string Unit1DataFile(const std::string& Name) { return std::string(SURVEY_TEST_DATA) + "/survey/" + Name; }

class MainWindow : public TMainWindowFixture {
protected:
  MainWindow() : TMainWindowFixture("main_window_unit1_") {}
  void SetUp() override {
    StartUnitsOnce();
    ClearShownDialogs();
    TMainWindowFixture::SetUp();
  }

  std::string Panel(Integer I) const { return Form->StatusBar1->Panels()->Items(I)->Text(); }
  std::vector<std::string> LineRecords(Integer Line) const {
    std::vector<std::string> Out;
    for (const TPlanGraphPoint& P : Form->PlanGraphs()->LinePoints()[static_cast<size_t>(Line)])
      Out.push_back(std::to_string(P.RecordIndex));
    return Out;
  }
  bool QuantityControlsVisible() const {
    const bool All = Form->SpeedButton9->Visible() && Form->SpeedButton7->Visible() &&
                     Form->SpeedButton8->Visible() && Form->Valtage1->Visible() &&
                     Form->Apparentresistivity1->Visible() && Form->Apparentconductivity1->Visible();
    const bool None = !Form->SpeedButton9->Visible() && !Form->SpeedButton7->Visible() &&
                      !Form->SpeedButton8->Visible() && !Form->Valtage1->Visible() &&
                      !Form->Apparentresistivity1->Visible() && !Form->Apparentconductivity1->Visible();
    EXPECT_TRUE(All || None) << "the six quantity controls show together";
    return All;
  }
  // The user draws line 1 along y = 0 over stations 0-2 and line 2 along
  // y = 100 over stations 3-4 (no_line_column.dat), then closes with OK.
  static void DrawTwoLines(TObject* Dialog) {
    auto* E = dynamic_cast<TFormsurv*>(Dialog);
    ASSERT_NE(E, nullptr);
    const struct {
      std::vector<Integer> Stations;
      arofcomplexM Vertices;
    } Lines[] = {{{0, 1, 2}, {{-5, 0}, {25, 0}}}, {{3, 4}, {{15, 100}, {-5, 100}}}};
    for (const auto& L : Lines) {
      E->BuildActiveLine(1);
      E->LineVertices().back() = L.Vertices;
      E->SelectLinePoints(static_cast<Integer>(E->Lines().size()) - 1);
      for (Integer S : L.Stations) E->Points()[static_cast<size_t>(S)].Selected = 1;
      E->BuildActiveLine(0);
    }
    E->Lines()[1].Name = "North";
    auto* Goto = dynamic_cast<TSpeedButton*>(E->FindComponent("SpeedButton4"));  // "Goto Interpretation mode"
    ASSERT_NE(Goto, nullptr);
    Goto->Click();
    EXPECT_EQ(E->ModalResult(), mrOk);
  }
};

TEST_F(MainWindow, IsReadFromItsFormFile) {
  EXPECT_EQ(Form->Caption(), "Brantel");
  EXPECT_EQ(Form->WindowState(), wsMaximized);
  ASSERT_NE(Form->StatusBar1, nullptr);
  ASSERT_EQ(Form->StatusBar1->Panels()->Count(), 2);
  EXPECT_EQ(Form->StatusBar1->Panels()->Items(0)->Width(), 200);
  ASSERT_NE(Form->SpeedButton9, nullptr);
  EXPECT_EQ(Form->SpeedButton9->Caption(), "U");
  EXPECT_EQ(Form->SpeedButton7->Caption(), "r");
  EXPECT_EQ(Form->SpeedButton8->Caption(), "s");
  EXPECT_EQ(Form->Valtage1->Caption(), "Voltage");
  EXPECT_EQ(Form->Apparentconductivity1->Caption(), "Apparent conductivity");
  // FormCreate filled the five Gauss-Legendre rules, 3 to 7 points.
  ASSERT_EQ(Form->GaussNodes.size(), 5u);
  EXPECT_EQ(Form->GaussNodes[4].size(), 7u);
}

TEST_F(MainWindow, EqualScaleButtonSwitchesTheMapsOneToOneScale) {
  ASSERT_NE(Form->Chart1, nullptr);
  Form->SpeedButton6->Click();
  EXPECT_EQ(Form->Chart1->LeftAxis()->EqualScale, 1);
  EXPECT_EQ(Form->Chart1->BottomAxis()->EqualScale, 1);
  Form->SpeedButton6->Click();
  EXPECT_EQ(Form->Chart1->LeftAxis()->EqualScale, 0);
}

TEST_F(MainWindow, FileWithALineColumnOpensIntoGroupedOrderedRecords) {
  Form->LoadSurveyData(Unit1DataFile("two_electrode.dat"));
  // Line 1 holds stations 10, 30, 20 (and a dropped zero reading); line 2
  // stations 10, 20.
  ASSERT_EQ(Form->SurveyRecords.size(), 5u);
  const setting& S = *Form->PlanGraphs();
  ASSERT_EQ(S.LineCount(), 2);
  EXPECT_EQ(S.LineNames(), (arofstrM{"1", "2"}));
  EXPECT_EQ(LineRecords(0), (std::vector<std::string>{"0", "2", "1"}));
  EXPECT_EQ(LineRecords(1), (std::vector<std::string>{"3", "4"}));
  const Double Stations[] = {0, 2, 1, 0, 1};
  for (size_t I = 0; I < 5; ++I) {
    const TSurveyRecord& R = Form->SurveyRecords[I];
    EXPECT_EQ(R[Slot::Station], Stations[I]) << "record " << I;
    EXPECT_TRUE(std::isfinite(R[Slot::Rho]) && R[Slot::Rho] > 0 && R[Slot::Rho] != NoDataValue)
        << "record " << I;
    EXPECT_NEAR(R[Slot::Sigma] * R[Slot::Rho], 1.0, 1e-12) << "record " << I;
  }
  EXPECT_EQ(Panel(1), "Process data,  points -5, lines - 2");
  // The view starts at the measured value: log10 of |value| in the plan graphs.
  EXPECT_EQ(S.Quantity(), 0);
  EXPECT_EQ(LogScaleFlags[0], 1);
  EXPECT_NEAR(S.LinePoints()[0][0].Value, std::log10(1.5e-4), 1e-12);
  EXPECT_EQ(S.LinePoints()[0][0].SecondValue, NoDataValue);
  EXPECT_EQ(S.MinX(), -100);
  EXPECT_EQ(S.MaxY(), 300);
  EXPECT_TRUE(Form->SpeedButton9->Flat());
  EXPECT_FALSE(Form->SpeedButton7->Flat());
  EXPECT_TRUE(QuantityControlsVisible());
}

TEST_F(MainWindow, UserDataHidesTheQuantityControlsUntilTheNextFile) {
  TSpeedButton* const Quantity[] = {Form->SpeedButton9, Form->SpeedButton7, Form->SpeedButton8};
  std::vector<TRect> Places;
  for (TSpeedButton* B : Quantity) Places.push_back(B->BoundsRect());
  ASSERT_LT(Places[0].Right, Places[2].Left);
  Form->LoadSurveyData(Unit1DataFile("user_data.dat"));
  EXPECT_FALSE(QuantityControlsVisible());
  EXPECT_EQ(LogScaleFlags[0], 0);
  EXPECT_EQ(Form->SurveyRecords[0][Slot::Rho], NoDataValue);
  EXPECT_EQ(Form->PlanGraphs()->LinePoints()[0][0].Value, 5);  // shown as read
  Form->LoadSurveyData(Unit1DataFile("two_electrode.dat"));
  EXPECT_TRUE(QuantityControlsVisible());
  EXPECT_EQ(LogScaleFlags[0], 1);
  // Back in the tool bar each in its own place, not piled on one another.
  for (size_t I = 0; I < 3; ++I) EXPECT_EQ(Quantity[I]->BoundsRect(), Places[I]) << Quantity[I]->Caption();
}

TEST_F(MainWindow, FileWithoutAnEastColumnRaisesAndKeepsTheSurveyShown) {
  Form->LoadSurveyData(Unit1DataFile("two_electrode.dat"));
  try {
    Form->LoadSurveyData(Unit1DataFile("missing_columns.dat"));
    FAIL() << "no error for a file without north column";
  } catch (const EConvertError& E) {
    EXPECT_NE(std::string(E.Message()).find("has no north column"), std::string::npos) << E.Message();
  }
  // The file is read into a table of its own: the survey shown stays whole.
  EXPECT_EQ(Form->SurveyRecords.size(), 5u);
  EXPECT_EQ(Form->PlanGraphs()->LineCount(), 2);
}

TEST_F(MainWindow, LineEditorAnsweredOkGivesTheDrawnLines) {
  std::string PanelWhileEditing;
  TDialogAnswer Answer;
  Answer.Result = mrOk;
  Answer.Action = [&](TObject* Dialog) {
    PanelWhileEditing = Panel(1);
    // The editor got every station and no line of an earlier use.
    auto* E = dynamic_cast<TFormsurv*>(Dialog);
    ASSERT_NE(E, nullptr);
    EXPECT_EQ(E->Points().size(), 5u);
    EXPECT_TRUE(E->Lines().empty());
    EXPECT_EQ(E->Points()[4].X, 10);
    EXPECT_EQ(E->Points()[4].Value, 5e-3);
    DrawTwoLines(Dialog);
  };
  QueueDialogAnswer(Answer);
  Editor->Lines().push_back({});  // left over from a previous file
  Editor->LineVertices().push_back({{0, 0}});
  Form->LoadSurveyData(Unit1DataFile("no_line_column.dat"));
  EXPECT_EQ(PendingDialogAnswers(), 0u);
  // The editor opens over the number of records read.
  EXPECT_EQ(PanelWhileEditing, "5 records loaded");
  ASSERT_FALSE(ShownDialogs().empty());
  EXPECT_EQ(ShownDialogs().back().Caption, "Line settings");

  const setting& S = *Form->PlanGraphs();
  ASSERT_EQ(S.LineCount(), 2);
  EXPECT_EQ(S.LineNames(), (arofstrM{"1", "North"}));
  EXPECT_EQ(LineRecords(0), (std::vector<std::string>{"0", "1", "2"}));
  // Line 2 was drawn from east to west: its stations run that way.
  EXPECT_EQ(LineRecords(1), (std::vector<std::string>{"4", "3"}));
  const struct {
    Double Line, Station;
  } Expected[] = {{0, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 0}};
  for (size_t I = 0; I < 5; ++I) {
    EXPECT_EQ(Form->SurveyRecords[I][Slot::Line], Expected[I].Line) << "record " << I;
    EXPECT_EQ(Form->SurveyRecords[I][Slot::Station], Expected[I].Station) << "record " << I;
    EXPECT_NE(Form->SurveyRecords[I][Slot::Rho], NoDataValue) << "record " << I;
  }
  EXPECT_EQ(Panel(1), "Process data,  points -5, lines - 2");
}

TEST_F(MainWindow, LineDrawnWithTheMouseOrdersTheStations) {
  TDialogAnswer Answer;
  Answer.Action = [](TObject* Dialog) {
    auto* E = dynamic_cast<TFormsurv*>(Dialog);
    ASSERT_NE(E, nullptr);
    // Station labels are the record numbers.
    EXPECT_EQ(E->Points()[4].Name, "5");
    TChart* C = E->Chart1;
    C->SetBounds(0, 0, 600, 400);
    auto Paint = [C] { std::unique_ptr<TBitmap> B(C->PanelBitmap()); };
    auto At = [E](Double X, Double Y) {
      return TPoint{E->Series1->XValueToScreen(X), E->Series1->YValueToScreen(Y)};
    };
    auto Press = [&](TMouseButton Button, TPoint P) {
      Paint();
      C->ProcessMouseMove({}, P.X, P.Y);
      C->ProcessMouseDown(Button, {}, P.X, P.Y);
      C->ProcessMouseUp(Button, {}, P.X, P.Y);
    };
    Paint();
    E->SpeedButton1->Click();  // "Add new line"
    // From east to west along y = 0: a left click starts, a right click ends.
    Press(mbLeft, At(25, 0));
    Press(mbLeft, At(12, 0));
    Press(mbRight, At(-5, 0));
    ASSERT_FALSE(E->Drawing());
    // The two northern stations leave the line.
    Press(mbLeft, At(0, 100));
    Press(mbLeft, At(10, 100));
    E->Edit1->SetText("Profile A");
    E->SpeedButton4->Click();  // "Goto Interpretation mode"
  };
  QueueDialogAnswer(Answer);
  Form->LoadSurveyData(Unit1DataFile("no_line_column.dat"));
  EXPECT_EQ(PendingDialogAnswers(), 0u);
  const setting& S = *Form->PlanGraphs();
  ASSERT_EQ(S.LineCount(), 1);
  EXPECT_EQ(S.LineNames(), (arofstrM{"Profile A"}));
  EXPECT_EQ(LineRecords(0), (std::vector<std::string>{"2", "1", "0"}));
  for (size_t I = 0; I < 3; ++I) EXPECT_EQ(Form->SurveyRecords[I][Slot::Line], 0) << "record " << I;
  for (size_t I = 3; I < 5; ++I) EXPECT_EQ(Form->SurveyRecords[I][Slot::Line], NoDataValue) << "record " << I;
}

TEST_F(MainWindow, LineEditorCancelledLeavesTheRecordsWithoutLines) {
  Form->LoadSurveyData(Unit1DataFile("two_electrode.dat"));
  ASSERT_EQ(Form->PlanGraphs()->LineCount(), 2);
  QueueDialogAnswer(mrCancel);
  Form->LoadSurveyData(Unit1DataFile("no_line_column.dat"));
  EXPECT_EQ(PendingDialogAnswers(), 0u);
  ASSERT_EQ(Form->SurveyRecords.size(), 5u);
  // The previous file's lines would name records of the old table.
  EXPECT_EQ(Form->PlanGraphs()->LineCount(), 0);
  for (const TSurveyRecord& R : Form->SurveyRecords) {
    EXPECT_EQ(R[Slot::Line], NoDataValue);
    EXPECT_NE(R[Slot::Rho], NoDataValue);
  }
  EXPECT_EQ(Panel(1), "Process data,  points -5, lines - 0");
}

TEST_F(MainWindow, DisplayValuesFollowTheLogarithmicFlags) {
  Form->LoadSurveyData(Unit1DataFile("two_electrode.dat"));
  auto R = Form->SurveyRecords[0];
  R[Slot::Rho] = 100;
  R[Slot::Sigma] = NoDataValue;
  EXPECT_DOUBLE_EQ(Form->GetDisplayValue(1, 0), 2.0);
  EXPECT_EQ(Form->GetDisplayValue(2, 0), NoDataValue);  // empty stays empty
  Form->DisplayMode = 1;                                // the contour map shows plain values
  EXPECT_EQ(Form->GetDisplayValue(1, 0), 100);
  EXPECT_THROW(Form->GetDisplayValue(1, 5), ERangeError);
  EXPECT_THROW(Form->GetDisplayValue(3, 0), ERangeError);
}

}  // namespace

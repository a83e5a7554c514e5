// The main window reading survey files: records grouped and ordered, the
// status texts, the quantity controls, and the hand-over to the survey-line
// editor answered through the dialog queue.
#include "app/Unit1.h"
#include "app/AppResources.h"
#include "views/plangraphs/Graph112.h"
#include "views/ViewsResources.h"
#include "views/map/PseudoSection2d.h"
#include "views/lineeditor/locun.h"
#include "views/lineeditor/schem.h"
#include "chart/engine/panel/Chart.h"
#include "chart/series/Series.h"

#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Menus.h"
#include "platform/controls/WinApi.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileNames.h"

#include "tests/app/MainWindowFixture.h"
#include "ui/uitctls.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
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
  // The user draws a line through Vertices in the line editor over the
  // stations Stations (every station when empty), named Name when given.
  static void DrawLine(TFormsurv& E, const arofcomplexM& Vertices, const std::vector<Integer>& Stations,
                       const std::string& Name = "") {
    E.BuildActiveLine(1);
    E.LineVertices().back() = Vertices;
    E.SelectLinePoints(static_cast<Integer>(E.Lines().size()) - 1);
    if (Stations.empty()) {
      for (fdata& P : E.Points()) P.Selected = 1;
    } else {
      for (Integer S : Stations) E.Points()[static_cast<size_t>(S)].Selected = 1;
    }
    E.BuildActiveLine(0);
    if (!Name.empty()) E.Lines().back().Name = Name;
  }
  // The line editor's answer: the user draws one line through Vertices over
  // Stations (every station when empty) and goes to interpretation.
  static void QueueOneDrawnLine(const arofcomplexM& Vertices, const std::vector<Integer>& Stations) {
    TDialogAnswer Draw;
    Draw.Action = [Vertices, Stations](TObject* Dialog) {
      auto* E = dynamic_cast<TFormsurv*>(Dialog);
      ASSERT_NE(E, nullptr);
      DrawLine(*E, Vertices, Stations);
      E->SpeedButton4->Click();  // "Goto Interpretation mode"
    };
    QueueDialogAnswer(Draw);
  }
  // The East of every station of the plan graphs, line by line in order.
  std::vector<Double> EastInLineOrder() const {
    std::vector<Double> Out;
    for (const aroffloat3dM1& Points : Form->PlanGraphs()->LinePoints())
      for (const TPlanGraphPoint& P : Points)
        Out.push_back(Form->SurveyRecords[static_cast<size_t>(P.RecordIndex)][Slot::East]);
    return Out;
  }
  // The user draws line 1 along y = 0 over stations 0-2 and line 2 along
  // y = 100 over stations 3-4 (no_line_column.dat), then closes with OK.
  static void DrawTwoLines(TObject* Dialog) {
    auto* E = dynamic_cast<TFormsurv*>(Dialog);
    ASSERT_NE(E, nullptr);
    DrawLine(*E, {{-5, 0}, {25, 0}}, {0, 1, 2});
    DrawLine(*E, {{15, 100}, {-5, 100}}, {3, 4}, "North");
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
  } Expected[] = {{1, 0}, {1, 1}, {1, 2}, {2, 1}, {2, 0}};  // lines "1" and "North", the second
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
  for (size_t I = 0; I < 3; ++I) EXPECT_EQ(Form->SurveyRecords[I][Slot::Line], 1) << "record " << I;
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

// "Save data" writes each record's line as the window names it: a line
// drawn in the editor and named "1" is line 1 in the file (not its index 0),
// and the file opened again shows the same lines with the same stations in
// the same order. A name that is no number goes by the lines' order from 1,
// and the save says so.
TEST_F(MainWindow, LinesDrawnInTheEditorAreSavedAndReopenedUnderTheirNames) {
  // Three rows of four stations, y = 0, 100, 200, without a line column.
  const std::string Survey = ::testing::TempDir() + "unit1_rows.dat";
  {
    std::ofstream Out(Survey, std::ios::binary);
    Out << "East North Field\r\nAB= -500 -1000 500 -1000 1\r\nMN= -5 0 5 0\r\n";
    for (Integer Row = 0; Row < 3; ++Row)
      for (Integer K = 0; K < 4; ++K) Out << 10 * K << ' ' << 100 * Row << ' ' << 1e-3 * (1 + Row + K) << "\r\n";
  }
  struct TDrawn {
    std::vector<Integer> Stations;
    arofcomplexM Vertices;
    std::string Name;  // empty: the name the editor gives
  };
  const std::vector<Integer> Row0 = {0, 1, 2, 3}, Row1 = {4, 5, 6, 7}, Row2 = {8, 9, 10, 11};
  const struct {
    const char* What;
    std::vector<TDrawn> Lines;
    arofstrM Shown, Reopened;
    std::string Said;  // in the save's message; empty: nothing of the lines
  } Cases[] = {
      {"one line over every station",
       {{{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {{-5, 100}, {35, 100}}, ""}},
       {"1"},
       {"1"},
       ""},
      {"three lines, the second named P5",
       {{Row0, {{-5, 0}, {35, 0}}, ""}, {Row1, {{35, 100}, {-5, 100}}, "P5"}, {Row2, {{-5, 200}, {35, 200}}, ""}},
       {"1", "P5", "3"},
       {"1", "2", "3"},
       "line \"P5\" is saved as line 2"},
      {"lines named by numbers of their own",
       {{Row0, {{-5, 0}, {35, 0}}, "12"}, {Row2, {{-5, 200}, {35, 200}}, "7.5"}},
       {"12", "7.5"},
       {"12", "7.5"},
       ""},
  };
  // Each line's stations (east, north) in the line's order, by line name.
  const auto StationsByLine = [this] {
    std::map<std::string, std::vector<std::pair<Double, Double>>> Out;
    const setting& S = *Form->PlanGraphs();
    for (size_t L = 0; L < S.LinePoints().size(); ++L)
      for (const TPlanGraphPoint& P : S.LinePoints()[L]) {
        const TSurveyRecord& R = Form->SurveyRecords[static_cast<size_t>(P.RecordIndex)];
        Out[S.LineNames()[L]].emplace_back(R[Slot::East], R[Slot::North]);
      }
    return Out;
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    TDialogAnswer Draw;
    Draw.Action = [&C](TObject* Dialog) {
      auto* E = dynamic_cast<TFormsurv*>(Dialog);
      ASSERT_NE(E, nullptr);
      for (const TDrawn& L : C.Lines) DrawLine(*E, L.Vertices, L.Stations, L.Name);
      E->SpeedButton4->Click();  // "Goto Interpretation mode"
    };
    QueueDialogAnswer(Draw);
    ASSERT_TRUE(Form->OpenSurveyFile(Survey));
    EXPECT_EQ(Form->PlanGraphs()->LineNames(), C.Shown);
    auto Drawn = StationsByLine();

    const std::string Saved = ::testing::TempDir() + "unit1_saved_lines.dat";
    DeleteFile(Saved);
    TDialogAnswer Save;
    Save.Text = Saved;
    Save.Action = [](TObject* D) { dynamic_cast<TSaveDialog*>(D)->SetFilterIndex(2); };
    QueueDialogAnswer(Save);
    Form->SpeedButton2->Click();
    EXPECT_EQ(PendingDialogAnswers(), 0u);
    const std::string Message = Panel(0);
    if (C.Said.empty()) EXPECT_EQ(Message, "Data saved to unit1_saved_lines.dat");
    else EXPECT_EQ(Message, "Data saved to unit1_saved_lines.dat; " + C.Said);

    ASSERT_TRUE(Form->OpenSurveyFile(Saved));  // a line column now: no editor
    EXPECT_EQ(PendingDialogAnswers(), 0u);
    EXPECT_EQ(Form->PlanGraphs()->LineNames(), C.Reopened);
    for (size_t L = 0; L < C.Shown.size(); ++L) Drawn[C.Reopened[L]] = Drawn[C.Shown[L]];
    for (size_t L = 0; L < C.Shown.size(); ++L)
      if (C.Shown[L] != C.Reopened[L]) Drawn.erase(C.Shown[L]);
    EXPECT_EQ(StationsByLine(), Drawn);
  }
}

// A station table (a station column, no line column) has its lines drawn in
// the editor; each line's stations run as it was drawn, whatever numbers
// the table gave them. "Save data" and open again, any number of times:
// the line runs the same way, where the file's numbers came back ordering
// it 0 30 60 10 40 70 20 50 80, or from its other end.
TEST_F(MainWindow, LinesDrawnOverAStationTableKeepTheirOrderThroughSaves) {
  const std::string Numbered = ::testing::TempDir() + "unit1_numbered_table.dat";
  std::ofstream(Numbered, std::ios::binary) << "Station East North Field\r\nAB= -500 -1000 500 -1000 1\r\n"
                                               "MN= -5 0 5 0\r\n1 0 0 1e-3\r\n2 10 0 2e-3\r\n3 20 0 3e-3\r\n"
                                               "4 30 0 4e-3\r\n5 40 0 5e-3\r\n6 50 0 6e-3\r\n";
  const struct {
    const char* What;
    std::string File;
    arofcomplexM Vertices;  // the line drawn
    std::vector<Double> East;  // its stations in order
  } Cases[] = {
      {"three times 1 2 3, drawn from the west", Unit1DataFile("survey-station-table-drawn.dat"), {{-5, 0}, {85, 0}},
       {0, 10, 20, 30, 40, 50, 60, 70, 80}},
      {"1..6, drawn from the east", Numbered, {{55, 0}, {-5, 0}}, {50, 40, 30, 20, 10, 0}},
  };
  const std::string Saved = ::testing::TempDir() + "unit1_drawn_saved.dat";
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    QueueOneDrawnLine(C.Vertices, {});
    ASSERT_TRUE(Form->OpenSurveyFile(C.File));
    ASSERT_EQ(Form->PlanGraphs()->LineCount(), 1);
    ASSERT_EQ(EastInLineOrder(), C.East);
    DeleteFile(Saved);
    for (Integer Save = 1; Save <= 3; ++Save) {
      SCOPED_TRACE("save " + std::to_string(Save));
      TDialogAnswer Answer;
      Answer.Text = Saved;
      Answer.Action = [](TObject* D) { dynamic_cast<TSaveDialog*>(D)->SetFilterIndex(2); };
      QueueDialogAnswer(Answer);
      if (Save > 1) QueueDialogAnswer(IDYES);  // it replaces the file opened
      Form->SpeedButton2->Click();
      EXPECT_EQ(PendingDialogAnswers(), 0u);
      ASSERT_TRUE(Form->OpenSurveyFile(Saved));  // a line column now: no editor
      EXPECT_EQ(PendingDialogAnswers(), 0u);
      EXPECT_EQ(EastInLineOrder(), C.East);
    }
  }
}

// The question before a file is replaced, as the save dialog asked it ("" when
// it asked none).
std::string ReplaceQuestion() {
  for (const TShownDialog& D : ShownDialogs())
    if (D.Kind == "MessageBox") return D.Text;
  return {};
}

// A station table's lines drawn in the editor run as drawn, so "Save data"
// writes the positions along them where the table had the user's pickets:
// the question before the table is replaced says so, and so does the save's
// message. The file saved names its lines and so keeps its numbers: saved
// over again, nothing is said.
TEST_F(MainWindow, SavingDrawnLinesOverAStationTableSaysTheirNumbersBecomePositions) {
  const std::string Table = ::testing::TempDir() + "unit1_pickets.dat";
  const std::string Head = "Station East North Field\r\nAB= -500 -1000 500 -1000 1\r\nMN= -5 0 5 0\r\n";
  std::string Descending;
  for (Integer K = 0; K < 10; ++K)
    Descending += std::to_string(20 - K) + " " + std::to_string(10 * K) + " 0 " + std::to_string(K + 1) + "e-3\r\n";
  const struct {
    const char* What;
    std::string Rows;
    arofcomplexM Vertices;
    std::vector<Double> East;  // the line's stations in order
    const char* Said;
  } Cases[] = {
      {"pickets 20..11, drawn from the west", Descending, {{-5, 0}, {95, 0}},
       {0, 10, 20, 30, 40, 50, 60, 70, 80, 90},
       "the station numbers of 10 records, which are saved as their positions along the drawn lines (counted from 0 "
       "at each line's start)"},
      // The picket 3 is at its position 3 already.
      {"pickets 5 3 1 2 4, drawn from the east", "5 0 0 1e-3\r\n3 10 0 2e-3\r\n1 20 0 3e-3\r\n2 30 0 4e-3\r\n4 40 0 5e-3\r\n",
       {{45, 0}, {-5, 0}}, {40, 30, 20, 10, 0},
       "the station numbers of 4 records, which are saved as their positions along the drawn lines (counted from 0 "
       "at each line's start)"},
  };
  // "Save data" over the table, answering "Yes"; the question asked.
  const auto SaveOver = [&] {
    ClearShownDialogs();
    TDialogAnswer Answer;
    Answer.Text = Table;
    Answer.Action = [](TObject* D) { dynamic_cast<TSaveDialog*>(D)->SetFilterIndex(2); };
    QueueDialogAnswer(Answer);
    QueueDialogAnswer(IDYES);
    Form->SpeedButton2->Click();
    EXPECT_EQ(PendingDialogAnswers(), 0u);
    return ReplaceQuestion();
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    DeleteFile(Table);
    std::ofstream(Table, std::ios::binary) << Head + C.Rows;
    QueueOneDrawnLine(C.Vertices, {});
    ASSERT_TRUE(Form->OpenSurveyFile(Table));
    ASSERT_EQ(EastInLineOrder(), C.East);
    EXPECT_EQ(SaveOver(), Table + " already exists.\nIt is the survey file that was opened, and the save will not "
                                  "write " + C.Said + ".\nDo you want to replace it?");
    EXPECT_EQ(Panel(0), "Data saved to unit1_pickets.dat; " + std::string(C.Said));
    ASSERT_TRUE(Form->OpenSurveyFile(Table));  // a line column now: no editor
    EXPECT_EQ(PendingDialogAnswers(), 0u);
    EXPECT_EQ(EastInLineOrder(), C.East);
    EXPECT_EQ(SaveOver(), Table + " already exists.\nDo you want to replace it?");
    EXPECT_EQ(Panel(0), "Data saved to unit1_pickets.dat");
  }
}

// A table of positions only (no line, no station column) with a line drawn
// over part of it: saved, opened and saved again, the file is the same, the
// records in no line are in no line again, and no station nor line is
// written as the no-data value.
TEST_F(MainWindow, APartlyDrawnTableSavesTheSameFileTwice) {
  const std::string Saved = ::testing::TempDir() + "unit1_part_drawn.dat";
  const auto Bytes = [](const std::string& Name) {
    std::ifstream In(Name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
  };
  const struct {
    const char* What;
    arofcomplexM Vertices;
  } Cases[] = {
      {"a line over the first three points, drawn from the west", {{-5, 0}, {25, 0}}},
      {"the same, drawn from the east", {{25, 0}, {-5, 0}}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    QueueOneDrawnLine(C.Vertices, {0, 1, 2});
    ASSERT_TRUE(Form->OpenSurveyFile(Unit1DataFile("survey-table-no-line-no-station.dat")));
    const std::vector<std::string> Line = LineRecords(0);
    ASSERT_EQ(Line.size(), 3u);
    DeleteFile(Saved);
    Form->SaveSurveyDataFile(Saved);
    const std::string First = Bytes(Saved);
    EXPECT_EQ(First.find("123456789"), std::string::npos) << First;
    ClearShownDialogs();
    ASSERT_TRUE(Form->OpenSurveyFile(Saved));  // a line column now: no editor
    EXPECT_EQ(PendingDialogAnswers(), 0u);
    ASSERT_EQ(Form->PlanGraphs()->LineCount(), 1);
    EXPECT_EQ(LineRecords(0), Line);
    // Of the records only that three are in no line is said.
    ASSERT_FALSE(ShownDialogs().empty());
    EXPECT_EQ(ShownDialogs().back().Text.find("station"), std::string::npos) << ShownDialogs().back().Text;
    EXPECT_NE(ShownDialogs().back().Text.find("3 record(s) belong to no survey line"), std::string::npos)
        << ShownDialogs().back().Text;
    Form->SaveSurveyDataFile(Saved);
    EXPECT_EQ(Bytes(Saved), First);
  }
}

// A file whose lines the file names keeps them, numbers and all, when saved
// and opened again.
TEST_F(MainWindow, LinesOfALineColumnAreSavedAsTheyWere) {
  const std::string Survey = ::testing::TempDir() + "unit1_numbered.dat";
  std::ofstream(Survey, std::ios::binary) << "Line Station East North Field\r\nAB= -500 -1000 500 -1000 1\r\n"
                                             "MN= -5 0 5 0\r\n0 1 0 0 1e-3\r\n0 2 10 0 2e-3\r\n-3 1 0 50 3e-3\r\n"
                                             "12.5 1 0 100 4e-3\r\n250000 1 0 150 5e-3\r\n7 1 0 200 6e-3\r\n";
  ASSERT_TRUE(Form->OpenSurveyFile(Survey));
  const arofstrM Names = Form->PlanGraphs()->LineNames();
  EXPECT_EQ(Names, (arofstrM{"0", "-3", "12.5", "250000", "7"}));
  std::vector<Double> Lines;
  for (const TSurveyRecord& R : Form->SurveyRecords) Lines.push_back(R[Slot::Line]);
  const std::string Saved = ::testing::TempDir() + "unit1_numbered_saved.dat";
  Form->SaveSurveyDataFile(Saved);
  EXPECT_EQ(Panel(0), "Data saved to unit1_numbered_saved.dat");
  ASSERT_TRUE(Form->OpenSurveyFile(Saved));
  EXPECT_EQ(Form->PlanGraphs()->LineNames(), Names);
  std::vector<Double> Back;
  for (const TSurveyRecord& R : Form->SurveyRecords) Back.push_back(R[Slot::Line]);
  EXPECT_EQ(Back, Lines);
}

// Stations numbered by their chainage are shown by position but saved under
// their numbers: saved, opened and saved again, the rows are the same.
TEST_F(MainWindow, StationNumbersAreSavedAsTheFileGaveThem) {
  const std::string Saved = ::testing::TempDir() + "unit1_chainage_saved.dat";
  const auto Rows = [](const std::string& Name) {
    std::ifstream In(Name, std::ios::binary);
    std::vector<std::string> Out;
    for (std::string L; std::getline(In, L);)
      if (!L.empty() && (std::isdigit(static_cast<unsigned char>(L[0])) || L[0] == '-')) Out.push_back(L);
    return Out;
  };
  ASSERT_TRUE(Form->OpenSurveyFile(std::string(SURVEY_TEST_DATA) + "/survey/chainage_stations.dat"));
  Form->SaveSurveyDataFile(Saved);
  const std::vector<std::string> First = Rows(Saved);
  ASSERT_EQ(First.size(), 5u);
  const char* Starts[] = {"1 120 ", "1 100 ", "1 110 ", "2 5 ", "2 15 "};
  for (size_t I = 0; I < 5; ++I) EXPECT_EQ(First[I].rfind(Starts[I], 0), 0u) << First[I];
  ASSERT_TRUE(Form->OpenSurveyFile(Saved));
  Form->SaveSurveyDataFile(Saved);
  EXPECT_EQ(Rows(Saved), First);
}

// A line column of words: each word is a line shown under it in the plan
// graphs, and "Save data" writes the words; the file saved opens to the same
// lines and a second save writes the same bytes. A table with neither a line
// nor a station column whose line editor was closed with Escape is saved in
// its own form: opened again, it offers the line editor, and saves the same.
TEST_F(MainWindow, SavesKeepLineWordsAndATableWithoutLines) {
  Form->SetBounds(0, 0, 800, 600);
  Form->Show();
  const auto Bytes = [](const std::string& Name) {
    std::ifstream In(Name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
  };
  const auto Titles = [this] {
    arofstrM Out;
    for (TChartSeries* S : Form->PlanGraphs()->LineSeries()) Out.push_back(S->Title());
    return Out;
  };
  const std::string Saved = ::testing::TempDir() + "unit1_kept.dat";
  ASSERT_TRUE(Form->OpenSurveyFile(Unit1DataFile("survey-line-labels.dat")));
  const arofstrM Words{"L100N", "L200N", "L300N"};
  EXPECT_EQ(Form->PlanGraphs()->LineNames(), Words);
  EXPECT_EQ(Titles(), Words);
  EXPECT_EQ(Form->ReplaceNote(Unit1DataFile("survey-line-labels.dat"), 2), "");
  Form->SaveSurveyDataFile(Saved);
  EXPECT_EQ(Form->StatusBar1->Panels()->Items(0)->Text(), "Data saved to unit1_kept.dat");
  const std::string First = Bytes(Saved);
  EXPECT_NE(First.find("\r\nL200N 10 "), std::string::npos) << First;
  ASSERT_TRUE(Form->OpenSurveyFile(Saved));
  EXPECT_EQ(Form->PlanGraphs()->LineNames(), Words);
  EXPECT_EQ(Titles(), Words);
  Form->SaveSurveyDataFile(Saved);
  EXPECT_EQ(Bytes(Saved), First);

  const auto OpenWithoutLines = [this](const std::string& Name) {
    ClearShownDialogs();
    TDialogAnswer Escape;
    Escape.Action = [](TObject* Dialog) {
      auto* E = dynamic_cast<TFormsurv*>(Dialog);
      ASSERT_NE(E, nullptr);
      Application->ProcessMessages();
      E->Edit1->SetFocus();
      SendKeyStroke(VK_ESCAPE);
    };
    QueueDialogAnswer(Escape);
    QueueDialogAnswer(mrYes);  // "Close without survey lines?"
    QueueDialogAnswer(mrOk);   // what the open says of the survey
    ASSERT_TRUE(Form->OpenSurveyFile(Name));
    EXPECT_EQ(PendingDialogAnswers(), 0u);
    ASSERT_FALSE(ShownDialogs().empty());
    EXPECT_EQ(ShownDialogs()[0].Text, "Close without survey lines?");
    EXPECT_EQ(Form->PlanGraphs()->LineCount(), 0);
  };
  OpenWithoutLines(Unit1DataFile("survey-no-line-escape.dat"));
  Form->SaveSurveyDataFile(Saved);
  const std::string Table = Bytes(Saved);
  EXPECT_EQ(Table.substr(0, Table.find('\r')), "East North Field  ro_a");
  EXPECT_EQ(Table.find('*'), std::string::npos) << Table;
  OpenWithoutLines(Saved);
  ASSERT_EQ(Form->SurveyRecords.size(), 9u);
  Form->SaveSurveyDataFile(Saved);
  EXPECT_EQ(Bytes(Saved), Table);
  Form->Hide();
  std::remove(Saved.c_str());
}

// A file without geometry lines, one whose elevations are all "*", one cut
// by a Ctrl+Z inside a number: "Save data" writes no geometry the file did
// not hold, the heights as empty, not the row cut short; the file saved
// opens to the same records, and a second save writes the same bytes.
TEST_F(MainWindow, SavesWriteWhatTheFileHeld) {
  const auto Bytes = [](const std::string& Name) {
    std::ifstream In(Name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
  };
  const std::string Saved = ::testing::TempDir() + "unit1_held.dat";
  const struct {
    const char* File;
    size_t Records;
    const char* Lacks;  // never in the saved file
  } Cases[] = {{"survey-no-geometry.dat", 11, "AB="},
               {"survey-elevation-all-star.dat", 4, "E+0008"},
               {"survey-ctrlz-inside-number.dat", 1, "\r\n1 30 "}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.File);
    ASSERT_TRUE(Form->OpenSurveyFile(Unit1DataFile(C.File)));
    ASSERT_EQ(Form->SurveyRecords.size(), C.Records);
    std::vector<TSurveyRecord> Read(Form->SurveyRecords.begin(), Form->SurveyRecords.end());
    Form->SaveSurveyDataFile(Saved);
    const std::string First = Bytes(Saved);
    EXPECT_EQ(First.find(C.Lacks), std::string::npos) << First;
    EXPECT_EQ(First.find("M="), std::string::npos) << First;
    ASSERT_TRUE(Form->OpenSurveyFile(Saved));
    ASSERT_EQ(Form->SurveyRecords.size(), C.Records);
    for (size_t I = 0; I < C.Records; ++I)
      for (size_t S : {Slot::East, Slot::North, Slot::Elevation, Slot::Value, Slot::AX, Slot::MX})
        EXPECT_EQ(Form->SurveyRecords[I][S], Read[I][S]) << "record " << I << " slot " << S;
    Form->SaveSurveyDataFile(Saved);
    EXPECT_EQ(Bytes(Saved), First);
  }
  std::remove(Saved.c_str());
}

// Escape in the line editor and "Yes": the survey has no line, and it opens
// on the view that shows its records, the contour map, as the message says,
// whichever view the survey before was shown in.
TEST_F(MainWindow, ASurveyWhoseEditorClosesWithoutLinesOpensOnTheContourMap) {
  Form->SetBounds(0, 0, 800, 600);
  Form->Show();
  for (const Integer Before : {0, 1}) {
    SCOPED_TRACE(Before == 0 ? "after plan graphs" : "after a contour map");
    ASSERT_TRUE(Form->OpenSurveyFile(Unit1DataFile("two_electrode.dat")));
    Form->SwitchMode(Before);
    ASSERT_EQ(Form->DisplayMode, Before);
    ClearShownDialogs();
    TDialogAnswer Escape;
    Escape.Action = [](TObject* Dialog) {
      auto* E = dynamic_cast<TFormsurv*>(Dialog);
      ASSERT_NE(E, nullptr);
      Application->ProcessMessages();
      E->Edit1->SetFocus();
      SendKeyStroke(VK_ESCAPE);
    };
    QueueDialogAnswer(Escape);
    QueueDialogAnswer(mrYes);  // "Close without survey lines?"
    QueueDialogAnswer(mrOk);   // what the open says of the survey
    ASSERT_TRUE(Form->OpenSurveyFile(Unit1DataFile("no_line_column.dat")));
    EXPECT_EQ(PendingDialogAnswers(), 0u);
    ASSERT_GE(ShownDialogs().size(), 3u);
    EXPECT_EQ(ShownDialogs()[0].Text, "Close without survey lines?");
    const std::string Said = ShownDialogs().back().Text;
    EXPECT_NE(Said.find("the contour map shows the records."), std::string::npos) << Said;

    EXPECT_EQ(Form->PlanGraphs()->LineCount(), 0);
    EXPECT_EQ(Form->DisplayMode, 1);
    EXPECT_EQ(Chart()->FChartKind, 1);
    EXPECT_TRUE(Form->SpeedButton5->Flat());
    EXPECT_FALSE(Form->SpeedButton3->Flat());
    EXPECT_FALSE(Form->uiToolbarButton1->Flat());
    Form->Options1Click(nullptr);
    EXPECT_TRUE(Form->Contourmap1->Checked());
    EXPECT_FALSE(Form->Graphics1->Checked());
    // The map of the new survey's five stations, on their own axes.
    EXPECT_EQ(Chart()->FNextVertex - 1, 5);
    EXPECT_NE(Chart()->FMapImage->Picture()->Graphic(), nullptr);
    EXPECT_EQ(Chart()->FNoMapText, "");
    EXPECT_EQ(Chart()->BottomAxis()->Minimum(), 0);
    EXPECT_EQ(Chart()->BottomAxis()->Maximum(), 20);
    // The plan graphs are there to switch to, and show no line.
    Form->SwitchMode(0);
    EXPECT_EQ(Form->DisplayMode, 0);
    EXPECT_TRUE(Form->SpeedButton3->Flat());
  }
  Form->Hide();
}

// Coordinates loaded in the line editor's table are the user's work: the
// editor closed without lines (Escape, "Yes") keeps them, as "Goto
// Interpretation mode" does, and the map shows the stations there.
TEST_F(MainWindow, CoordinatesLoadedInTheLineEditorStayWhenItClosesWithoutLines) {
  Form->SetBounds(0, 0, 800, 600);
  Form->Show();
  const std::string Coordinates = ::testing::TempDir() + "unit1_loaded_coordinates.txt";
  std::ofstream(Coordinates, std::ios::binary) << "1 1000 5000 11\n2 1010 5000 12\n3 1020 5000 13\n"
                                                  "4 1000 5100 14\n5 1010 5100 15\n";
  std::string TableSaid;
  TDialogAnswer Editor;
  Editor.Action = [](TObject* Dialog) {
    auto* E = dynamic_cast<TFormsurv*>(Dialog);
    ASSERT_NE(E, nullptr);
    Application->ProcessMessages();
    E->SpeedButton9->Click();  // "Set coordinates in table"
    EXPECT_EQ(E->Points()[4].X, 1010) << "the stations moved in the editor";
    E->Edit1->SetFocus();
    SendKeyStroke(VK_ESCAPE);
  };
  TDialogAnswer Table;
  Table.Action = [&TableSaid](TObject* Dialog) {
    auto* L = dynamic_cast<Tlocfrm*>(Dialog);
    ASSERT_NE(L, nullptr);
    L->SpeedButton1->Click();  // "Load coordinates"
    TableSaid = L->StatusBar1->SimpleText();
  };
  QueueDialogAnswer(Editor);
  QueueDialogAnswer(Table);
  QueueDialogAnswer(mrOk, Coordinates);  // the open dialog
  QueueDialogAnswer(mrYes);              // "Close without survey lines?"
  QueueDialogAnswer(mrOk);               // what the open says of the survey
  ASSERT_TRUE(Form->OpenSurveyFile(Unit1DataFile("no_line_column.dat")));
  EXPECT_EQ(PendingDialogAnswers(), 0u);
  EXPECT_EQ(TableSaid, "5 of 5 points got coordinates from unit1_loaded_coordinates.txt");
  ASSERT_EQ(Form->SurveyRecords.size(), 5u);
  for (size_t I = 0; I < 5; ++I) {
    EXPECT_EQ(Form->SurveyRecords[I][Slot::East], 1000 + 10 * static_cast<Double>(I % 3)) << "record " << I;
    EXPECT_EQ(Form->SurveyRecords[I][Slot::North], I < 3 ? 5000 : 5100) << "record " << I;
    EXPECT_EQ(Form->SurveyRecords[I][Slot::Elevation], 11 + static_cast<Double>(I)) << "record " << I;
  }
  // The map shows the stations where they were loaded.
  EXPECT_EQ(Form->DisplayMode, 1);
  EXPECT_EQ(Chart()->FNextVertex - 1, 5);
  EXPECT_EQ(Chart()->BottomAxis()->Minimum(), 1000);
  EXPECT_EQ(Chart()->BottomAxis()->Maximum(), 1020);
  EXPECT_EQ(Chart()->LeftAxis()->Minimum(), 5000);
  EXPECT_EQ(Chart()->LeftAxis()->Maximum(), 5100);
  Form->Hide();
  std::remove(Coordinates.c_str());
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

// The survey-line editor: lines built from the selected stations, a line
// made active with exactly its stations, projection on the active line, the
// close with OK; drawing with the mouse, selection by click and rectangle,
// the line commands, dragged vertices and the geographic conversion, driven
// through the chart's mouse and the dialog answers.
#include "views/lineeditor/schem.h"
#include "views/ViewsResources.h"
#include "views/map/rectunit.h"

#include "chart/engine/PlotEngine.h"
#include "chart/engine/canvas/PlotCanvas.h"
#include "chart/engine/canvas/PlotHtml.h"
#include "chart/engine/panel/Chart.h"
#include "chart/engine/procs/PlotProcs.h"
#include "chart/engine/texts/PlotConst.h"
#include "chart/series/PlotDragPoint.h"
#include "chart/series/Series.h"
#include "survey/Supermath2d.h"
#include "ui/uireg.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Menus.h"
#include "platform/controls/Spin.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/Restore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <tuple>

namespace {

class LineEditor : public ::testing::Test {
protected:
  void SetUp() override {
    static bool Registered = false;
    if (!Registered) {
      Application->Initialize();
      RegisterFormsClasses();
      RegisterStdControlsClasses();
      RegisterUiClasses();
      PlotCanvasStartup();
      PlotProcsStartup();
      PlotHtmlStartup();
      PlotConstStartup();
      PlotEngineSeriesStartup();
      PlotEngineStartup();
      RegisterChartSeriesClasses();
      RegisterViewsResources();
      Registered = true;
    }
    ClearDialogAnswers();
    Editor.reset(CreateForm<TFormsurv>(nullptr));
  }
  void TearDown() override { ClearDialogAnswers(); }

  // Stations along y = 0 at x = 0, 10, 20 and along x = 50 at y = 5, 15.
  void FiveStations() {
    adata& P = Editor->Points();
    P.clear();
    for (auto [X, Y] : {std::pair{0.0, 1.0}, {10.0, -1.0}, {20.0, 0.5}, {50.0, 5.0}, {51.0, 15.0}}) {
      fdata D;
      D.X = X;
      D.Y = Y;
      P.push_back(D);
    }
  }
  void Select(std::initializer_list<Integer> Indexes) {
    for (fdata& P : Editor->Points()) P.Selected = 0;
    for (Integer I : Indexes) Editor->Points()[static_cast<size_t>(I)].Selected = 1;
  }
  // What a user does: start a new line, pick its stations, draw it.
  void DrawLine(std::initializer_list<Integer> Stations, arofcomplexM Vertices) {
    Editor->BuildActiveLine(1);
    Select(Stations);
    Editor->LineVertices().back() = std::move(Vertices);
    Editor->SelectLinePoints(static_cast<Integer>(Editor->Lines().size()) - 1);
    Select(Stations);
    Editor->BuildActiveLine(0);
  }
  std::vector<Integer> SelectedIndexes() const {
    std::vector<Integer> Out;
    for (size_t I = 0; I < Editor->Points().size(); ++I)
      if (Editor->Points()[I].Selected) Out.push_back(static_cast<Integer>(I));
    return Out;
  }

  std::unique_ptr<TFormsurv> Editor;
};

TEST_F(LineEditor, IsReadFromItsFormFile) {
  EXPECT_EQ(Editor->Caption(), "Line settings");
  EXPECT_NE(dynamic_cast<TEdit*>(Editor->FindComponent("Edit1")), nullptr);
}

TEST_F(LineEditor, ResetStartsEmptyAndANewLineIsNamedByItsNumber) {
  FiveStations();
  Editor->ResetEditor(0);
  EXPECT_TRUE(Editor->Lines().empty());
  EXPECT_TRUE(Editor->LineVertices().empty());
  Editor->BuildActiveLine(1);
  Editor->BuildActiveLine(1);
  ASSERT_EQ(Editor->Lines().size(), 2u);
  EXPECT_EQ(Editor->Lines()[0].Name, "1");
  EXPECT_EQ(Editor->Lines()[1].Name, "2");
  EXPECT_EQ(Editor->LineVertices().size(), 2u);
}

TEST_F(LineEditor, ALineTakesItsSelectedStationsWithTheirPositions) {
  FiveStations();
  Editor->ResetEditor(0);
  DrawLine({0, 1, 2}, {{0, 0}, {20, 0}});
  DrawLine({3, 4}, {{50, 0}, {50, 20}});
  const tlines3d& First = Editor->Lines()[0];
  const tlines3d& Second = Editor->Lines()[1];
  EXPECT_EQ(First.PointIndexes, (arofintM{0, 1, 2}));
  EXPECT_EQ(First.Positions, (arofdoubleM{0, 10, 20}));
  EXPECT_EQ(First.Vertices, (arofcomplexM{{0, 0}, {20, 0}}));
  EXPECT_EQ(Second.PointIndexes, (arofintM{3, 4}));
  EXPECT_EQ(Second.Positions, (arofdoubleM{5, 15}));
}

TEST_F(LineEditor, SelectLinePointsMakesTheLineActiveWithExactlyItsStations) {
  FiveStations();
  Editor->ResetEditor(0);
  DrawLine({0, 1, 2}, {{0, 0}, {20, 0}});
  DrawLine({3, 4}, {{50, 0}, {50, 20}});
  const struct {
    Integer Line;
    Integer ActiveValue;
    std::vector<Integer> Selected;
  } Cases[] = {{0, 1, {0, 1, 2}}, {1, 2, {3, 4}}, {5, 2, {}}, {-1, 0, {}}};
  for (const auto& C : Cases) {
    Select({0, 1, 2, 3, 4});
    Editor->SelectLinePoints(C.Line);
    EXPECT_EQ(Editor->ActiveLineValue(), C.ActiveValue) << "line " << C.Line;
    EXPECT_EQ(SelectedIndexes(), C.Selected) << "line " << C.Line;
  }
}

TEST_F(LineEditor, ChoosingTheActiveLineSelectsAndProjectsItsStations) {
  FiveStations();
  Editor->ResetEditor(0);
  DrawLine({0, 1, 2}, {{0, 0}, {20, 0}});
  DrawLine({3, 4}, {{50, 0}, {50, 20}});
  auto* Active = dynamic_cast<TSpinEdit*>(Editor->FindComponent("SpinEdit2"));
  ASSERT_NE(Active, nullptr);
  Select({});
  Active->SetValue(1);  // as the user sets it
  EXPECT_EQ(SelectedIndexes(), (std::vector<Integer>{0, 1, 2}));
  EXPECT_EQ(Editor->Points()[1].LineIndex, 0);
  EXPECT_EQ(Editor->Points()[3].FootX, NoDataValue);
  Active->SetValue(2);
  EXPECT_EQ(SelectedIndexes(), (std::vector<Integer>{3, 4}));
  EXPECT_DOUBLE_EQ(Editor->Points()[4].Position, 15.0);
}

TEST_F(LineEditor, ProjectionOnTheActiveLineTouchesOnlyItsStations) {
  FiveStations();
  Editor->ResetEditor(0);
  DrawLine({0, 1, 2}, {{0, 0}, {20, 0}});
  DrawLine({3, 4}, {{50, 0}, {50, 20}});
  for (fdata& P : Editor->Points()) P.LineIndex = NoLineIndex;
  Editor->SelectLinePoints(1);
  Editor->ProjectPointsOnActiveLine();
  const struct {
    Integer LineIndex;
    Double Position;
    bool HasFoot;
  } Expected[] = {{NoLineIndex, 0, false}, {NoLineIndex, 0, false}, {NoLineIndex, 0, false},
                  {1, 5, true},            {1, 15, true}};
  for (size_t I = 0; I < 5; ++I) {
    const fdata& P = Editor->Points()[I];
    EXPECT_EQ(P.LineIndex, Expected[I].LineIndex) << "station " << I;
    EXPECT_EQ(P.FootX != NoDataValue, Expected[I].HasFoot) << "station " << I;
    if (Expected[I].HasFoot) {
      EXPECT_DOUBLE_EQ(P.Position, Expected[I].Position) << "station " << I;
      EXPECT_EQ(P.PointIndex, static_cast<Integer>(I));
    }
  }
  EXPECT_DOUBLE_EQ(Editor->Points()[4].Distance, 1.0);
  // A line number past the lines makes the last line active.
  Editor->SelectLinePoints(0);
  Select({0, 3});
  Editor->SelectLinePoints(7);
  Select({0, 3});
  Editor->ProjectPointsOnActiveLine();
  EXPECT_EQ(Editor->Points()[0].LineIndex, 1);
  EXPECT_DOUBLE_EQ(Editor->Points()[0].Position, 1.0);  // foot (50, 1) on x = 50
}

TEST_F(LineEditor, GotoInterpretationModeDropsEmptyLinesAndAnswersOk) {
  FiveStations();
  Editor->ResetEditor(0);
  DrawLine({0, 1, 2}, {{0, 0}, {20, 0}});
  DrawLine({}, {{50, 0}, {50, 20}});
  DrawLine({3, 4}, {{50, 0}, {50, 20}});
  Editor->SelectLinePoints(2);
  Editor->SpeedButton4Click(nullptr);
  ASSERT_EQ(Editor->Lines().size(), 2u);
  EXPECT_EQ(Editor->LineVertices().size(), 2u);
  EXPECT_EQ(Editor->Lines()[0].Name, "1");
  EXPECT_EQ(Editor->Lines()[1].Name, "3");
  EXPECT_EQ(Editor->Lines()[1].Number, 2);
  EXPECT_EQ(Editor->ModalResult(), mrOk);

  // A single line stays even without stations; no line at all is no answer.
  auto Single = std::unique_ptr<TFormsurv>(CreateForm<TFormsurv>(nullptr));
  Single->BuildActiveLine(1);
  Single->LineVertices()[0] = {{100, 100}, {200, 100}};
  Single->SpeedButton4Click(nullptr);
  EXPECT_EQ(Single->Lines().size(), 1u);
  EXPECT_EQ(Single->ModalResult(), mrOk);
  auto None = std::unique_ptr<TFormsurv>(CreateForm<TFormsurv>(nullptr));
  None->SpeedButton4Click(nullptr);
  EXPECT_EQ(None->ModalResult(), mrNone);
}

TEST_F(LineEditor, ClosingWithoutAVertexAsksAndYesLeavesWithoutOk) {
  // No: the editor stays. Yes: it closes, with a result other than OK.
  const struct {
    Integer Answer;
    bool CanClose;
  } Cases[] = {{mrNo, false}, {mrYes, true}};
  for (const auto& C : Cases) {
    Editor->BuildActiveLine(1);
    Editor->SetModalResult(mrOk);  // even "Goto Interpretation mode" on a line with no vertex
    ClearShownDialogs();
    QueueDialogAnswer(C.Answer);
    bool CanClose = !C.CanClose;
    Editor->FormCloseQuery(nullptr, CanClose);
    EXPECT_EQ(CanClose, C.CanClose) << C.Answer;
    ASSERT_EQ(ShownDialogs().size(), 1u);
    EXPECT_EQ(ShownDialogs()[0].Text, "Close without survey lines?");
    if (C.CanClose) {
      EXPECT_NE(Editor->ModalResult(), mrOk);
    }
  }
  // With a vertex it closes without a question.
  Editor->LineVertices()[0].push_back({1, 1});
  ClearShownDialogs();
  bool CanClose = false;
  Editor->FormCloseQuery(nullptr, CanClose);
  EXPECT_TRUE(CanClose);
  EXPECT_TRUE(ShownDialogs().empty());

  auto* Name = dynamic_cast<TEdit*>(Editor->FindComponent("Edit1"));
  ASSERT_NE(Name, nullptr);
  Editor->SelectLinePoints(0);
  Editor->DrawPointsAndLines();
  EXPECT_EQ(Name->Text(), "1");
  Name->SetText("North");  // as the user types
  EXPECT_EQ(Editor->Lines()[0].Name, "North");
}

// ---- The chart -----------------------------------------------------------------

class LineEditorChart : public LineEditor {
protected:
  void SetUp() override {
    LineEditor::SetUp();
    Editor->Chart1->SetBounds(0, 0, 600, 400);
    FiveStations();
    Editor->ResetEditor(0);
    Paint();
  }
  void Paint() { std::unique_ptr<TBitmap> B(Editor->Chart1->PanelBitmap()); }
  TPoint Pixel(Double X, Double Y) const {
    return {Editor->Series1->XValueToScreen(X), Editor->Series1->YValueToScreen(Y)};
  }
  void Press(TMouseButton Button, TPoint P, TShiftState Shift = {}) {
    TChart* C = Editor->Chart1;
    Paint();  // as the screen shows the last change before the next click
    C->ProcessMouseMove(Shift, P.X, P.Y);
    C->ProcessMouseDown(Button, Shift, P.X, P.Y);
    C->ProcessMouseUp(Button, Shift, P.X, P.Y);
  }
  std::string Panel0() const { return Editor->StatusBar1->Panels()->Items(0)->Text(); }
  // Draws a line through stations (snapped to them), closed by a right click.
  void DrawThrough(std::initializer_list<std::pair<Double, Double>> Stations) {
    Editor->SpeedButton1->Click();
    if (!Editor->Cursortonearpoint1->Checked()) Editor->Cursortonearpoint1->Click();
    size_t K = 0;
    for (auto [X, Y] : Stations) {
      Press(++K == Stations.size() ? mbRight : mbLeft, Pixel(X, Y));
      Paint();
    }
  }
};

TEST_F(LineEditorChart, DrawingWithTheMouse) {
  Editor->SpeedButton1->Click();  // "Add new line"
  EXPECT_TRUE(Editor->Drawing());
  ASSERT_EQ(Editor->Lines().size(), 1u);
  EXPECT_EQ(SelectedIndexes(), (std::vector<Integer>{0, 1, 2, 3, 4}));  // a new line takes every station

  const TPoint A = Pixel(0, 0);
  Editor->Chart1->ProcessMouseMove({}, A.X, A.Y);
  EXPECT_EQ(Editor->Chart1->Hint(), "Use mouse left click to add lines nodes. Use right click to close line");
  const Double X0 = Editor->Series1->XScreenToValue(A.X), Y0 = Editor->Series1->YScreenToValue(A.Y);
  EXPECT_EQ(Panel0(), NumberToText(X0, 0, true) + " " + NumberToText(Y0, 0, true));

  Press(mbLeft, A);
  ASSERT_EQ(Editor->LineVertices()[0].size(), 1u);
  const Double PixelSize = 60.0 / 300;  // far less than a pixel's worth of map units
  EXPECT_NEAR(Editor->LineVertices()[0][0].Re, 0, PixelSize);
  EXPECT_NEAR(Editor->LineVertices()[0][0].Im, 0, PixelSize);
  const TPoint B = Pixel(20, 0);
  Editor->Chart1->ProcessMouseMove({}, B.X, B.Y);
  EXPECT_EQ(Editor->Chart1->Hint(), "Add point to line or close line by right click");
  EXPECT_EQ(Editor->Series4->PointCount(), 2);  // the rubber band
  EXPECT_EQ(Editor->Chart1->Zoom()->Active, false);
  // A right click adds the last vertex and ends the drawing.
  Press(mbRight, B);
  EXPECT_FALSE(Editor->Drawing());
  EXPECT_EQ(Editor->LineVertices()[0].size(), 2u);
  EXPECT_EQ(Editor->Lines()[0].Vertices, Editor->LineVertices()[0]);
  EXPECT_EQ(Editor->Series4->PointCount(), 0);
  Editor->Chart1->ProcessMouseMove({}, B.X, B.Y);
  EXPECT_EQ(Editor->Chart1->Hint(), "");
  // Every station went onto the line.
  EXPECT_EQ(Editor->Lines()[0].PointIndexes.size(), 5u);
  // The polyline: vertex labels are line numbers, the end the name and "*".
  ASSERT_EQ(Editor->Series2->PointCount(), 2);
  EXPECT_EQ(Editor->Series2->PointLabel(0), "1");
  EXPECT_EQ(Editor->Series2->PointLabel(1), "1*");
  EXPECT_EQ(Editor->Series2->StoredPointColor(0), static_cast<TColor>(255));
  EXPECT_EQ(Editor->Series2->StoredPointColor(1), clNone);
}

TEST_F(LineEditorChart, StationsOnTwoLinesAreNamedAndTheUserChooses) {
  // Two lines drawn one after the other without "Select": each new line
  // starts with every station, so both hold all five.
  DrawThrough({{0, 1}, {20, 0.5}});
  DrawThrough({{50, 5}, {51, 15}});
  ASSERT_EQ(Editor->Lines().size(), 2u);
  ASSERT_EQ(Editor->Lines()[1].PointIndexes.size(), 5u);

  // No: nothing is taken over, the editor stays open with its lines.
  ClearShownDialogs();
  QueueDialogAnswer(mrNo);
  Editor->SpeedButton4Click(nullptr);
  EXPECT_NE(Editor->ModalResult(), mrOk);
  ASSERT_EQ(ShownDialogs().size(), 1u);
  const std::string& Text = ShownDialogs()[0].Text;
  EXPECT_NE(Text.find("5 stations lie on more than one line"), std::string::npos) << Text;
  EXPECT_NE(Text.find("station 1: lines 1, 2"), std::string::npos) << Text;
  EXPECT_EQ(Editor->Lines()[0].PointIndexes.size(), 5u);

  // Yes: each station stays on its nearest line only.
  ClearShownDialogs();
  QueueDialogAnswer(mrYes);
  Editor->SpeedButton4Click(nullptr);
  EXPECT_EQ(Editor->ModalResult(), mrOk);
  EXPECT_EQ(ShownDialogs().size(), 1u);
  EXPECT_EQ(Editor->Lines()[0].PointIndexes, (arofintM{0, 1, 2}));
  EXPECT_EQ(Editor->Lines()[1].PointIndexes, (arofintM{3, 4}));
  EXPECT_EQ(Editor->Lines()[0].Positions.size(), 3u);

  // Lines with their own stations close without a question.
  Editor->SetModalResult(mrNone);
  ClearShownDialogs();
  Editor->SpeedButton4Click(nullptr);
  EXPECT_EQ(Editor->ModalResult(), mrOk);
  EXPECT_TRUE(ShownDialogs().empty());
}

// Three rows of stations at y = 200, 350 and 600, lines drawn along the
// first two without "Select": the row at 600 lies 250 from every line, more
// than the lines lie apart (150). The question counts it, and "Yes" puts
// those stations on no line instead of zig-zagging the nearest.
TEST_F(LineEditor, YesLeavesStationsFarFromEveryLineOnNone) {
  adata& P = Editor->Points();
  P.clear();
  for (Double Y : {200.0, 350.0, 600.0})
    for (Integer K = 0; K < 5; ++K) {
      fdata D;
      D.X = 25.0 * K;
      D.Y = Y;
      P.push_back(D);
    }
  const std::initializer_list<Integer> All = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  DrawLine(All, {{0, 200}, {100, 200}});
  DrawLine(All, {{0, 350}, {100, 350}});
  ClearShownDialogs();
  QueueDialogAnswer(mrYes);
  Editor->SpeedButton4Click(nullptr);
  EXPECT_EQ(Editor->ModalResult(), mrOk);
  ASSERT_EQ(ShownDialogs().size(), 1u);
  const std::string& Text = ShownDialogs()[0].Text;
  EXPECT_NE(Text.find("5 of them lie farther from every line than the line spacing (150"), std::string::npos) << Text;
  EXPECT_EQ(Editor->Lines()[0].PointIndexes, (arofintM{0, 1, 2, 3, 4}));
  EXPECT_EQ(Editor->Lines()[1].PointIndexes, (arofintM{5, 6, 7, 8, 9}));
}

TEST_F(LineEditorChart, EscapeEndsADrawingThenClosesTheEditor) {
  DrawThrough({{0, 1}, {20, 0.5}});
  Editor->Show();
  Application->ProcessMessages();
  Editor->Edit1->SetFocus();
  Editor->SpeedButton1->Click();  // a second line
  ASSERT_TRUE(Editor->Drawing());
  SendKeyStroke(VK_ESCAPE);
  EXPECT_FALSE(Editor->Drawing());
  EXPECT_EQ(Editor->ModalResult(), mrNone);
  SendKeyStroke(VK_ESCAPE);
  EXPECT_EQ(Editor->ModalResult(), mrCancel);
  Editor->Hide();
}

TEST_F(LineEditorChart, ClickTogglesTheFirstOfEqualStations) {
  Editor->Points()[1].X = Editor->Points()[0].X;  // station 1 on station 0
  Editor->Points()[1].Y = Editor->Points()[0].Y;
  Editor->DrawPointsAndLines();
  Paint();
  Press(mbLeft, Pixel(0, 1));
  EXPECT_EQ(SelectedIndexes(), (std::vector<Integer>{0}));
  Press(mbLeft, Pixel(0, 1));
  EXPECT_TRUE(SelectedIndexes().empty());
  Press(mbLeft, Pixel(50, 5));
  EXPECT_EQ(SelectedIndexes(), (std::vector<Integer>{3}));
  EXPECT_EQ(Editor->Series1->StoredPointColor(3), static_cast<TColor>(0xFF0000));
  EXPECT_EQ(Editor->Series1->StoredPointColor(0), clWhite);
  // The marks tip over a station: x, y and the name.
  Editor->Points()[3].Name = "4";
  EXPECT_EQ(Editor->MarksTipText(3), "50 5 4");
  Paint();
  const TPoint Over = Pixel(50, 5);
  Editor->Chart1->ProcessMouseMove({}, Over.X, Over.Y);
  EXPECT_EQ(Editor->Chart1->Hint(), "50 5 4");
}

TEST_F(LineEditorChart, RightClickOnAStationSetsItsCoordinates) {
  // A word among the numbers ("3O" for 30) would move Z into Y: the
  // station stays, and a message names the word.
  const struct {
    std::string Answer;
    Double X, Y, Z;
    std::string Said;
  } Cases[] = {{"12 34 5", 12, 34, 5, ""},
               {"7 8", 12, 34, 5, ""},
               {"12 3O 5 7", 12, 34, 5, "\"3O\" is not a number"},
               {"1,5 2 3 9", 1.5, 2, 3, ""},
               {"\xE2\x88\x92" "4 2 3 cm", -4, 2, 3, ""}};
  for (const auto& C : Cases) {
    Paint();
    const fdata& P = Editor->Points()[4];
    QueueDialogAnswer(mrOk, C.Answer);
    ClearShownDialogs();
    Press(mbRight, Pixel(P.X, P.Y));
    ASSERT_EQ(ShownDialogs().size(), C.Said.empty() ? 1u : 2u) << C.Answer;
    EXPECT_EQ(ShownDialogs()[0].Caption, "Set XYZ coordinates for " + P.Name);
    if (!C.Said.empty()) {
      EXPECT_NE(ShownDialogs()[1].Text.find(C.Said), std::string::npos) << ShownDialogs()[1].Text;
    }
    EXPECT_EQ(P.X, C.X) << C.Answer;
    EXPECT_EQ(P.Y, C.Y) << C.Answer;
    EXPECT_EQ(P.Z, C.Z) << C.Answer;
  }
}

TEST_F(LineEditorChart, SelectionRectangleTakesTheStationsNearTheActiveLine) {
  DrawThrough({{0, 1}, {20, 0.5}});
  // Stations 0-2 lie within 2 units of the line, 3 and 4 far off; the
  // polygon's half-width is 5 % of the chart's diagonal.
  Editor->SpinEdit1->SetValue(50);
  Editor->SpeedButton3->Click();
  EXPECT_EQ(SelectedIndexes(), (std::vector<Integer>{0, 1, 2}));
  EXPECT_EQ(Editor->Lines()[0].PointIndexes, (arofintM{0, 1, 2}));
  EXPECT_GT(Editor->Series5->PointCount(), 0);  // the polygon is drawn
  // A closed polyline selects none.
  Editor->LineVertices()[0] = {{0, 0}, {20, 0}, {20, 10}, {0, 0}};
  Editor->SpeedButton3->Click();
  EXPECT_TRUE(SelectedIndexes().empty());
}

TEST_F(LineEditorChart, InvertLineReversesThePositions) {
  DrawThrough({{0, 1}, {20, 0.5}});
  Select({0, 1, 2});
  Editor->BuildActiveLine(0);
  const arofdoubleM Before = Editor->Lines()[0].Positions;
  QueueDialogAnswer(mrOk, "Invert line ");
  Editor->SpeedButton1MouseDown(Editor->SpeedButton1, mbRight, {}, 2, 2);
  Application->ProcessMessages();  // the chosen command runs from the event loop
  const arofdoubleM After = Editor->Lines()[0].Positions;
  ASSERT_EQ(After.size(), 3u);
  const Double Length = std::hypot(20.0, 0.5);
  for (size_t I = 0; I < 3; ++I) EXPECT_NEAR(After[I], Length - Before[I], 1e-9) << I;
  EXPECT_EQ(Editor->LineVertices()[0].front(), (TComplex{20, 0.5}));
}

TEST_F(LineEditorChart, RemovingLines) {
  DrawThrough({{0, 1}, {20, 0.5}});
  DrawThrough({{50, 5}, {51, 15}});
  ASSERT_EQ(Editor->Lines().size(), 2u);
  Editor->Lines()[1].Name = "East";
  // The active line (the second) goes; the first stays, active.
  Editor->SpeedButton7->Click();
  ASSERT_EQ(Editor->Lines().size(), 1u);
  EXPECT_EQ(Editor->Lines()[0].Name, "1");
  EXPECT_EQ(Editor->ActiveLineValue(), 1);
  EXPECT_FALSE(Editor->Drawing());
  // The only line goes: a new first line is drawn at once.
  Editor->SpeedButton7->Click();
  ASSERT_EQ(Editor->Lines().size(), 1u);
  EXPECT_TRUE(Editor->LineVertices()[0].empty());
  EXPECT_TRUE(Editor->Drawing());
  EXPECT_EQ(SelectedIndexes().size(), 5u);
  // The line being drawn removed: drawing ends, the other line keeps its vertices.
  Press(mbLeft, Pixel(0, 1));
  Press(mbRight, Pixel(20, 0.5));
  Editor->SpeedButton1->Click();  // a second line, removed before its first vertex
  ASSERT_EQ(Editor->Lines().size(), 2u);
  Editor->SpeedButton7->Click();
  EXPECT_FALSE(Editor->Drawing());
  Press(mbLeft, Pixel(50, 5));
  EXPECT_EQ(Editor->LineVertices()[0].size(), 2u);
  // "Remove all lines" likewise.
  DrawThrough({{0, 1}, {20, 0.5}});
  DrawThrough({{50, 5}, {51, 15}});
  Editor->SpeedButton2->Click();
  ASSERT_EQ(Editor->Lines().size(), 1u);
  EXPECT_TRUE(Editor->LineVertices()[0].empty());
  EXPECT_TRUE(Editor->Drawing());
}

TEST_F(LineEditorChart, WithoutALineRemovalAndRectangleDoNothing) {
  ASSERT_TRUE(Editor->Lines().empty());
  Select({1, 3});
  Editor->SpeedButton7->Click();
  Editor->SpeedButton3->Click();
  Editor->RemoveLine(-1);
  Editor->RemoveLine(5);
  EXPECT_TRUE(Editor->Lines().empty());
  EXPECT_TRUE(Editor->LineVertices().empty());
  EXPECT_EQ(SelectedIndexes(), (std::vector<Integer>{1, 3}));
}

TEST_F(LineEditorChart, DraggedVertexMovesOnRelease) {
  DrawThrough({{0, 1}, {20, 0.5}});
  DrawThrough({{50, 5}, {51, 15}});
  Editor->SelectLinePoints(0);
  Editor->DrawPointsAndLines();
  Paint();
  // Running index 3 is the second vertex of the second line.
  const TPoint From = Pixel(51, 15), To = Pixel(40, 30);
  TChart* C = Editor->Chart1;
  C->ProcessMouseDown(mbLeft, {}, From.X, From.Y);
  ASSERT_EQ(Editor->ChartTool3->DragIndex, 3);
  C->ProcessMouseMove({ssLeft}, To.X, To.Y);
  C->ProcessMouseUp(mbLeft, {}, To.X, To.Y);
  const TComplex Moved = Editor->LineVertices()[1][1];
  EXPECT_NEAR(Moved.Re, Editor->Series1->XScreenToValue(To.X), 1e-9);
  EXPECT_NEAR(Moved.Im, Editor->Series1->YScreenToValue(To.Y), 1e-9);
  EXPECT_EQ(Editor->Lines()[1].Vertices, Editor->LineVertices()[1]);
  EXPECT_EQ(Editor->LineVertices()[0], (arofcomplexM{{0, 1}, {20, 0.5}}));
}

TEST_F(LineEditorChart, SetLineCoordinatesNeedsFourNumbers) {
  Editor->SpeedButton1->Click();
  const struct {
    const char* Fields[4];
    bool Added;
  } Cases[] = {{{"1", "2", "abc", "4"}, false}, {{"", "2", "3", "4"}, false}, {{"1", "2,5", "30", "4"}, true}};
  for (const auto& C : Cases) {
    TDialogAnswer Fill;
    Fill.Action = [&C](TObject* Dialog) {
      auto* R = dynamic_cast<Trectfrm*>(Dialog);
      ASSERT_NE(R, nullptr);
      EXPECT_EQ(R->Caption(), "Line coordinates");
      R->Edit1->SetText(C.Fields[0]);
      R->Edit2->SetText(C.Fields[1]);
      R->Edit3->SetText(C.Fields[2]);
      R->Edit4->SetText(C.Fields[3]);
      EXPECT_FALSE(R->CheckBox1->Visible());  // no "Insert topography" here
      // Enter closes the dialog.
      char16_t Key = u'\r';
      R->FormKeyPress(nullptr, Key);
      EXPECT_EQ(R->ModalResult(), mrOk);
    };
    QueueDialogAnswer(Fill);
    ClearShownDialogs();
    Editor->Setlinecoordinates1->Click();
    EXPECT_EQ(Editor->Drawing(), !C.Added) << C.Fields[0] << C.Fields[2];
    if (C.Added) {
      EXPECT_EQ(Editor->LineVertices()[0], (arofcomplexM{{1, 2.5}, {30, 4}}));
    } else {
      EXPECT_TRUE(Editor->LineVertices()[0].empty());
      ASSERT_EQ(ShownDialogs().size(), 2u);
      EXPECT_NE(ShownDialogs()[1].Text.find(C.Fields[0][0] == '1' ? "\"Right\"" : "\"Left\""), std::string::npos)
          << ShownDialogs()[1].Text;
    }
  }
}

TEST_F(LineEditorChart, GeographicCoordinatesBecomeUtmOnce) {
  TRestore KeepZone(UtmZone);
  adata& P = Editor->Points();
  const struct {
    Double Lat, Lon;
  } Stations[] = {{52.0003, 11.9995}, {51.9997, 12.0005}, {52.0, 12.0}, {52.001, 12.0}, {52.002, 12.0}};
  for (size_t I = 0; I < 5; ++I) {
    P[I].X = Stations[I].Lat;
    P[I].Y = Stations[I].Lon;
  }
  // Asked first: No changes nothing.
  const adata Degrees = P;
  DrawThrough({{52.0, 12.0}, {52.002, 12.0}});
  ClearShownDialogs();
  QueueDialogAnswer(mrNo);
  Editor->SpeedButton5->Click();
  ASSERT_EQ(ShownDialogs().size(), 1u);
  EXPECT_NE(ShownDialogs()[0].Text.find("convert them to UTM metres (zone 32)"), std::string::npos)
      << ShownDialogs()[0].Text;
  EXPECT_NE(ShownDialogs()[0].Text.find("The lines drawn so far are removed."), std::string::npos);
  EXPECT_EQ(P[0].X, Degrees[0].X);
  EXPECT_EQ(Editor->LineVertices()[0].size(), 2u);
  QueueDialogAnswer(mrYes);
  Editor->SpeedButton5->Click();
  EXPECT_NEAR(P[0].X, 705893.228, 0.01);
  EXPECT_NEAR(P[1].Y, 5765256.316, 0.01);
  EXPECT_EQ(UtmZone, 32);
  EXPECT_TRUE(Editor->Drawing());  // a new line starts
  // Pressed again: the points are metres now, and nothing changes.
  const adata Before = P;
  EXPECT_THROW(Editor->SpeedButton5->Click(), ERangeError);
  for (size_t I = 0; I < 5; ++I) EXPECT_EQ(P[I].X, Before[I].X);

  // A survey in metres is refused without a question, lines kept.
  const std::pair<Double, Double> Metres[] = {{-800, 200}, {-400, 300}, {0, 400}, {400, 500}, {800, 600}};
  for (size_t I = 0; I < 5; ++I) std::tie(P[I].X, P[I].Y) = Metres[I];
  Editor->SpeedButton1->Click();  // ends the drawing the conversion started
  DrawThrough({{-800, 200}, {800, 600}});
  const size_t Lines = Editor->Lines().size();
  ClearShownDialogs();
  EXPECT_THROW(Editor->SpeedButton5->Click(), ERangeError);
  EXPECT_TRUE(ShownDialogs().empty());
  EXPECT_EQ(P[0].X, -800);
  EXPECT_EQ(Editor->Lines().size(), Lines);
}

TEST_F(LineEditorChart, PaintsSelectedStationsAndTheActiveLine) {
  Editor->BuildActiveLine(1);
  Editor->LineVertices()[0] = {{0, 10}, {40, 10}};
  Editor->BuildActiveLine(1);
  Editor->LineVertices()[1] = {{30, -1}, {30, 14}};
  // Whether a colour shows within a pixel of P.
  auto Shows = [](TBitmap& B, TPoint P, TColor Colour) {
    for (Integer Dy = -1; Dy <= 1; ++Dy)
      for (Integer Dx = -1; Dx <= 1; ++Dx)
        if (B.Canvas()->Pixels(P.X + Dx, P.Y + Dy) == Colour) return true;
    return false;
  };
  const TColor Red = static_cast<TColor>(255), Blue = static_cast<TColor>(0xFF0000);
  const struct {
    Integer Active;
    TColor First, Second;
  } Cases[] = {{0, Red, clBlack}, {1, clBlack, Red}};
  for (const auto& C : Cases) {
    Editor->SelectLinePoints(C.Active);
    Select({3});
    Editor->DrawPointsAndLines();
    Paint();
    std::unique_ptr<TBitmap> B(Editor->Chart1->PanelBitmap());
    // Inside the marker, off its centre (where a name's arrow starts) and
    // off the grid lines through it (the axes are drawn in front).
    EXPECT_EQ(B->Canvas()->Pixels(Pixel(50, 5).X - 2, Pixel(50, 5).Y - 2), Blue) << "selected station";
    EXPECT_EQ(B->Canvas()->Pixels(Pixel(51, 15).X - 2, Pixel(51, 15).Y - 2), clWhite) << "other station";
    EXPECT_TRUE(Shows(*B, Pixel(20, 10), C.First)) << "line 1, active " << C.Active + 1;
    EXPECT_FALSE(Shows(*B, Pixel(20, 10), C.Second)) << "line 1, active " << C.Active + 1;
    EXPECT_TRUE(Shows(*B, Pixel(30, 4), C.Second)) << "line 2, active " << C.Active + 1;
  }
}

// The axes' titles are mark-up: the coordinate letter and its unit smaller
// beside it, drawn without the tags.
TEST_F(LineEditorChart, AxisTitlesShowTheirMarkUp) {
  TChart* C = Editor->Chart1;
  EXPECT_EQ(C->BottomAxis()->Title()->Caption(), "<font name=arial>X<font name=arial size=-2>m");
  EXPECT_EQ(C->LeftAxis()->Title()->Caption(), "<font name=arial>Y<font name=arial size=-2>m");
  for (TChartAxis* A : {C->BottomAxis(), C->LeftAxis()}) {
    EXPECT_EQ(A->Title()->TextFormat(), ttfHtml);
    A->Title()->Font()->SetColor(clRed);
  }
  std::unique_ptr<TBitmap> B(C->PanelBitmap());
  // Red ink below the plot (X m) and left of it (Y m), each narrower than
  // the tags would be as plain text.
  TCanvas3D* Canvas = C->Canvas3D();
  Canvas->ApplyFont(C->BottomAxis()->Title()->Font());
  const Integer Plain = Canvas->TextWidthOf(C->BottomAxis()->Title()->Caption());
  const TRect& P = C->PlotRect;
  Integer Below = 0, Beside = 0, BelowLeft = B->Width(), BelowRight = -1, BesideTop = B->Height(), BesideBottom = -1;
  for (Integer Y = 0; Y < B->Height(); ++Y)
    for (Integer X = 0; X < B->Width(); ++X) {
      if (B->Canvas()->Pixels(X, Y) != clRed) continue;
      if (Y > P.Bottom) {
        ++Below;
        BelowLeft = std::min(BelowLeft, X);
        BelowRight = std::max(BelowRight, X);
      } else if (X < P.Left) {
        ++Beside;
        BesideTop = std::min(BesideTop, Y);
        BesideBottom = std::max(BesideBottom, Y);
      }
    }
  EXPECT_GT(Below, 0);
  EXPECT_GT(Beside, 0);
  EXPECT_LT(BelowRight - BelowLeft, Plain / 3);
  EXPECT_LT(BesideBottom - BesideTop, Plain / 3);
}

// A zoom is of the stations shown: stations moved by "Table" (coordinates
// loaded) or those of the next survey are shown whole, not in the area
// zoomed before, and an undo returns to their own full view.
TEST_F(LineEditorChart, NewStationsAreShownWholeAfterAZoom) {
  TChart* C = Editor->Chart1;
  const auto FarAway = [this] {
    Double X = 499000;
    for (fdata& P : Editor->Points()) {
      P.X = X;
      P.Y = 5800000 + (X - 499000) / 2;
      X += 20;
    }
  };
  const std::function<void()> Moves[] = {
      [this, &FarAway] {
        TDialogAnswer Table;
        Table.Action = [&FarAway](TObject*) { FarAway(); };  // as "Load coordinates" does
        QueueDialogAnswer(Table);
        Editor->SpeedButton9->Click();
        EXPECT_EQ(PendingDialogAnswers(), 0u);
      },
      [this, &FarAway] {
        FarAway();  // the next survey's stations, handed over
        Editor->ResetEditor(0);
      },
  };
  for (const auto& Move : Moves) {
    FiveStations();
    Editor->ResetEditor(0);
    Paint();
    C->ZoomToValues(0, 5, 0, 5, 0, 2, 0, 2);
    Paint();
    ASSERT_EQ(C->BottomAxis()->Maximum(), 5);
    Move();
    Paint();
    EXPECT_LE(C->BottomAxis()->Minimum(), 499000);
    EXPECT_GE(C->BottomAxis()->Maximum(), 499080);
    EXPECT_LE(C->LeftAxis()->Minimum(), 5800000);
    EXPECT_GE(C->LeftAxis()->Maximum(), 5800040);
    // Zoomed and undone, the view is theirs again.
    C->ZoomToValues(499000, 499010, 499000, 499010, 5800000, 5800010, 5800000, 5800010);
    C->UndoZoomDone();
    Paint();
    EXPECT_LE(C->BottomAxis()->Minimum(), 499000);
    EXPECT_GE(C->BottomAxis()->Maximum(), 499080);
  }
}

TEST_F(LineEditorChart, EqualScaleToggles) {
  EXPECT_EQ(Editor->Chart1->LeftAxis()->EqualScale, 1);
  Editor->SpeedButton6->Click();
  for (TChartAxis* A : {Editor->Chart1->LeftAxis(), Editor->Chart1->BottomAxis(), Editor->Chart1->RightAxis(),
                        Editor->Chart1->TopAxis()})
    EXPECT_EQ(A->EqualScale, 0);
  Editor->SpeedButton6->Click();
  EXPECT_EQ(Editor->Chart1->BottomAxis()->EqualScale, 1);
}

}  // namespace

// The editor's lines on paper: its chart printed on a page of three dots a
// pixel (as 300 dpi takes a layout of the screen's 96) draws the active
// line three times as wide, as wide against the chart as on the screen,
// across and along.
TEST_F(LineEditorChart, ItsLinesKeepTheirShareOfTheChartOnPaper) {
  Editor->BuildActiveLine(1);
  Editor->LineVertices()[0] = {{0, 10}, {40, 10}};
  Editor->BuildActiveLine(1);
  Editor->LineVertices()[1] = {{30, -1}, {30, 14}};
  // The red pixels of the column (or row) through P: where it crosses the
  // line, all of them.
  const auto Across = [&](TBitmap& B, TPoint P, bool Column) {
    Integer Count = 0;
    const Integer N = Column ? B.Height() : B.Width();
    for (Integer D = 0; D < N; ++D) {
      const Cardinal C = B.Image()->GetColor(Column ? P.X : D, Column ? D : P.Y) & 0xFFFFFF;
      if ((C & 0xFF) > 200 && ((C >> 8) & 0xFF) < 60 && ((C >> 16) & 0xFF) < 60) ++Count;
    }
    return Count;
  };
  const struct {
    Integer Active;
    Double X, Y;
    bool Column;
  } Cases[] = {{0, 21, 10, true}, {1, 30, 5, false}};  // between the grid's lines, drawn over them
  for (const auto& C : Cases) {
    Editor->SelectLinePoints(C.Active);
    Editor->DrawPointsAndLines();
    Paint();
    std::unique_ptr<TBitmap> Screen(Editor->Chart1->PanelBitmap());
    const TPoint P = Pixel(C.X, C.Y);
    const Integer OnScreen = Across(*Screen, P, C.Column);
    const Integer W = 3 * Screen->Width(), H = 3 * Screen->Height();
    TBitmap Page;
    Page.SetPixelFormat(pf24bit);
    Page.SetSize(W, H);
    PatBlt(Page.Canvas()->Handle(), 0, 0, W, H, WHITENESS);
    Editor->Chart1->PrintToCanvas(Page.Canvas(), {0, 0, W, H});
    const Integer OnPaper = Across(Page, {3 * P.X + 1, 3 * P.Y + 1}, C.Column);
    ASSERT_GT(OnScreen, 0) << "line " << C.Active + 1;
    EXPECT_GE(OnPaper, 2 * OnScreen) << "line " << C.Active + 1 << ": " << OnPaper << " dots, " << OnScreen << " pixels";
    EXPECT_LE(OnPaper, 4.5 * OnScreen) << "line " << C.Active + 1 << ": " << OnPaper << " dots, " << OnScreen << " pixels";
  }
}

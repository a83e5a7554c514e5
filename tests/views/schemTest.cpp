// The survey-line editor as the survey reader drives it: lines built from the
// selected stations, a line made active with exactly its stations, projection
// on the active line, and the close with OK.
#include "views/schem.h"
#include "views/ViewsResources.h"

#include "platform/controls/Spin.h"
#include "platform/controls/StdCtrls.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives the survey-line editor through its public calls and controls. Stations are put into the
// editor's own list, marked as selected and built into lines; making a line active then replaces
// the selection, and projection works on whatever is selected at that moment. Most tests therefore
// depend on the order of selecting, activating and building.
class LineEditor : public ::testing::Test {
protected:
  void SetUp() override {
    static bool Registered = false;
    if (!Registered) {
      RegisterFormsClasses();
      RegisterStdControlsClasses();
      RegisterViewsResources();
      Registered = true;
    }
    ClearDialogAnswers();
    Editor.reset(CreateForm<TFormsurv>(nullptr));
  }
  void TearDown() override { ClearDialogAnswers(); }

  // Stations along y = 0 at x = 0, 10, 20 and along x = 50 at y = 5, 15.
  void FiveStations() {
    // A reference to the editor's own list, so the stations added here are in the editor at once.
    adata& P = Editor->Points();
    P.clear();
    // The stations lie slightly off the lines, so a position has to come from a projection: (51,
    // 15) has its foot on x = 50 at (50, 15), at distance 1.
    for (auto [X, Y] : {std::pair{0.0, 1.0}, {10.0, -1.0}, {20.0, 0.5}, {50.0, 5.0}, {51.0, 15.0}}) {
      fdata D;
      D.X = X;
      D.Y = Y;
      P.push_back(D);
    }
  }
  void Select(std::initializer_list<Integer> Indexes) {
    // Clearing every mark first makes the selection exactly the given indexes, which must lie
    // within the station list.
    for (fdata& P : Editor->Points()) P.Selected = 0;
    for (Integer I : Indexes) Editor->Points()[static_cast<size_t>(I)].Selected = 1;
  }
  // What a user does: start a new line, pick its stations, draw it.
  void DrawLine(std::initializer_list<Integer> Stations, arofcomplexM Vertices) {
    // An argument of 1 appends a new line; the 0 at the end builds the active line from the
    // selection without adding another.
    Editor->BuildActiveLine(1);
    Select(Stations);
    Editor->LineVertices().back() = std::move(Vertices);
    Editor->SelectLinePoints(static_cast<Integer>(Editor->Lines().size()) - 1);
    // SelectLinePoints has just replaced the selection with the stations the line already held, so
    // they must be picked again before the line is built.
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
  // The reset clears the lines but keeps the stations, so they can be loaded before it.
  Editor->ResetEditor(0);
  DrawLine({0, 1, 2}, {{0, 0}, {20, 0}});
  DrawLine({3, 4}, {{50, 0}, {50, 20}});
  const tlines3d& First = Editor->Lines()[0];
  const tlines3d& Second = Editor->Lines()[1];
  EXPECT_EQ(First.PointIndexes, (arofintM{0, 1, 2}));
  EXPECT_EQ(First.Positions, (arofdoubleM{0, 10, 20}));
  EXPECT_EQ(First.Vertices, (arofcomplexM{{0, 0}, {20, 0}}));
  EXPECT_EQ(Second.PointIndexes, (arofintM{3, 4}));
  // Positions are measured along the line from its first vertex: from (50, 0), the stations' feet
  // at (50, 5) and (50, 15) give 5 and 15.
  EXPECT_EQ(Second.Positions, (arofdoubleM{5, 15}));
}

TEST_F(LineEditor, SelectLinePointsMakesTheLineActiveWithExactlyItsStations) {
  FiveStations();
  Editor->ResetEditor(0);
  DrawLine({0, 1, 2}, {{0, 0}, {20, 0}});
  DrawLine({3, 4}, {{50, 0}, {50, 20}});
  // Line counts from zero and ActiveValue from one, with 0 for no active line. Of the two lines,
  // index 5 is past the end, so the last becomes active (value 2) but no station is selected; -1
  // gives 0 and also selects none.
  const struct {
    Integer Line;
    Integer ActiveValue;
    std::vector<Integer> Selected;
  } Cases[] = {{0, 1, {0, 1, 2}}, {1, 2, {3, 4}}, {5, 2, {}}, {-1, 0, {}}};
  for (const auto& C : Cases) {
    // Every station starts out selected, so a mark that the call fails to clear shows up.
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
  // The spin edit counts lines from one but LineIndex counts from zero, so value 1 gives 0.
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
  // Wipes what drawing the lines left behind, so any LineIndex found afterwards was written by the
  // projection below.
  for (fdata& P : Editor->Points()) P.LineIndex = NoLineIndex;
  Editor->SelectLinePoints(1);
  Editor->ProjectPointsOnActiveLine();
  // One row per station. Position is compared only where HasFoot is set; the zeros in the first
  // three rows are fillers.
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
  // Activating a line past the end has cleared the selection, so it is made again; otherwise there
  // would be nothing to project.
  Select({0, 3});
  Editor->ProjectPointsOnActiveLine();
  // Station 0 was built into the first line, yet it lands on the second: projection follows the
  // current selection and active line, not the stations stored with a line.
  EXPECT_EQ(Editor->Points()[0].LineIndex, 1);
  EXPECT_DOUBLE_EQ(Editor->Points()[0].Position, 1.0);  // foot (50, 1) on x = 50
}

TEST_F(LineEditor, GotoInterpretationModeDropsEmptyLinesAndAnswersOk) {
  FiveStations();
  Editor->ResetEditor(0);
  DrawLine({0, 1, 2}, {{0, 0}, {20, 0}});
  // This line has vertices but no stations, and that is enough for it to count as empty and be
  // dropped.
  DrawLine({}, {{50, 0}, {50, 20}});
  DrawLine({3, 4}, {{50, 0}, {50, 20}});
  Editor->SelectLinePoints(2);
  Editor->SpeedButton4Click(nullptr);
  ASSERT_EQ(Editor->Lines().size(), 2u);
  EXPECT_EQ(Editor->LineVertices().size(), 2u);
  EXPECT_EQ(Editor->Lines()[0].Name, "1");
  EXPECT_EQ(Editor->Lines()[1].Name, "3");
  // After the middle line goes, the third keeps the name "3" it got when created, but its Number
  // closes the gap and becomes 2.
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
  // With no line to hand over, the click leaves the result at mrNone instead of answering OK.
  EXPECT_EQ(None->ModalResult(), mrNone);
}

TEST_F(LineEditor, ClosesOnlyOnceALineHasAVertexAndNamesTheActiveLine) {
  bool CanClose = true;
  Editor->FormCloseQuery(nullptr, CanClose);
  EXPECT_FALSE(CanClose);
  Editor->BuildActiveLine(1);
  // A line now exists but has no vertex yet, which is still not enough to close.
  Editor->FormCloseQuery(nullptr, CanClose);
  EXPECT_FALSE(CanClose);
  Editor->LineVertices()[0].push_back({1, 1});
  // CanClose is still false from the previous call, so the handler has to write true itself, not
  // merely leave the value alone.
  Editor->FormCloseQuery(nullptr, CanClose);
  EXPECT_TRUE(CanClose);

  auto* Name = dynamic_cast<TEdit*>(Editor->FindComponent("Edit1"));
  ASSERT_NE(Name, nullptr);
  Editor->SelectLinePoints(0);
  Editor->DrawPointsAndLines();
  EXPECT_EQ(Name->Text(), "1");
  Name->SetText("North");  // as the user types
  EXPECT_EQ(Editor->Lines()[0].Name, "North");
}

}  // namespace

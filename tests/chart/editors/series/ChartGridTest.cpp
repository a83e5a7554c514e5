// The chart data grid: layout, typed values, rows, colours, the XYZ table and the navigator.
#include "tests/chart/editors/SeriesEditTestSupport.h"

#include "chart/editors/series/PlotChartGrid.h"
#include "platform/controls/DialogAnswers.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/Grids.h"

#include <array>

namespace {

// The grid with its key handling reachable.
class TTestChartGrid : public TChartGrid {
public:
  using TChartGrid::TChartGrid;
  void Key(Word K, TShiftState Shift = {}) { KeyDown(K, Shift); }
  void DoubleClick() { DblClick(); }
  // The cursor shown with the mouse over the middle of a cell.
  TCursor CursorOver(Integer ACol, Integer ARow) {
    const TRect R = CellRect(ACol, ARow);
    MouseMove({}, (R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
    return Cursor();
  }
};

class ChartGridTest : public SeriesEditTest {
protected:
  void SetUp() override {
    SeriesEditTest::SetUp();
    ClearDialogAnswers();
    Grid = new TTestChartGrid(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(0, 160, 500, 240);
    Form->Show();
  }
  void TearDown() override {
    ClearDialogAnswers();
    SeriesEditTest::TearDown();
  }
  // Types Text into the cell as the user does and closes the editor.
  void Type(Integer Col, Integer Row, const std::string& Text) {
    Grid->FocusCell(Col, Row, true);
    Grid->SetEditorMode(true);
    ASSERT_TRUE(Grid->EditorMode());
    Grid->InplaceEditor()->SetText(Text);
    Grid->HideEditor();
  }
  TTestChartGrid* Grid = nullptr;
};

TEST_F(ChartGridTest, TwoSeriesLieSideBySideWithEmptyCellsBelowTheShorter) {
  AddSeries("short", 3);
  AddSeries("long", 5);
  Grid->SetChart(Chart);
  EXPECT_EQ(Grid->RowCount(), 7);
  EXPECT_EQ(Grid->ColCount(), 4) << "index, labels, one Y column per series";
  const struct { Integer Col, Row; std::string Text; } Cells[] = {
      {0, 1, "#"}, {0, 4, "2"}, {1, 1, "Text"}, {2, 1, "Y"}, {2, 4, "4"}, {2, 5, ""}, {2, 6, ""}, {3, 6, "3"}};
  for (const auto& C : Cells) EXPECT_EQ(Grid->CellText(C.Col, C.Row), C.Text) << C.Col << "," << C.Row;
}

TEST_F(ChartGridTest, TypedValuesAppendNullPointsAndClearedCellsBecomeNull) {
  TLineSeries* S = AddSeries("s", 3);
  Grid->SetChart(Chart);
  Grid->SetEditText(2, 9, "7.5");
  ASSERT_EQ(S->PointCount(), 8);
  EXPECT_EQ(S->YValues()->ValueAt(7), 7.5);
  for (Integer P = 3; P < 7; ++P) EXPECT_TRUE(S->PointIsNull(P)) << P;
  EXPECT_FALSE(S->PointIsNull(7));
  EXPECT_EQ(S->StoredPointColor(7), clDefault);
  // Cleared: null; a number again: the default colour.
  Grid->SetEditText(2, 3, "");
  EXPECT_TRUE(S->PointIsNull(1));
  Type(2, 3, "2.25");
  EXPECT_EQ(S->YValues()->ValueAt(1), 2.25);
  EXPECT_EQ(S->StoredPointColor(1), clDefault);
  EXPECT_TRUE(S->DataFromStream) << "the chart stores the typed points";
}

TEST_F(ChartGridTest, PostingAnUnchangedCellKeepsTheValueExactly) {
  TLineSeries* S = AddSeries("s", 0);
  S->AppendXY(0, 1234.56789);
  S->SetValueFormat("#,##0.###");
  Grid->SetChart(Chart);
  EXPECT_EQ(Grid->CellText(2, 2), "1,234.568");
  Grid->FocusCell(2, 2, true);
  Grid->SetEditorMode(true);
  EXPECT_EQ(Grid->InplaceEditor()->Text(), "1234.56789");
  Grid->HideEditor();
  EXPECT_EQ(S->YValues()->ValueAt(0), 1234.56789);
  // A comma is a decimal separator in a text without a point.
  Type(2, 2, "12,5");
  EXPECT_EQ(S->YValues()->ValueAt(0), 12.5);
}

TEST_F(ChartGridTest, ATextThatIsNoNumberIsRefusedAndAppendsNothing) {
  TLineSeries* S = AddSeries("s", 3);
  Grid->SetChart(Chart);
  Grid->SetRowCount(8);
  QueueDialogAnswer(IDOK);
  Type(2, 7, "abc");
  EXPECT_EQ(PendingDialogAnswers(), 0u) << "a message named the text";
  ASSERT_FALSE(ShownDialogs().empty());
  EXPECT_NE(ShownDialogs().back().Text.find("\"abc\""), std::string::npos);
  EXPECT_EQ(S->PointCount(), 3);
  EXPECT_TRUE(Grid->EditorMode()) << "the editor stays open";
  EXPECT_EQ(Grid->InplaceEditor()->Text(), "abc");
}

TEST_F(ChartGridTest, RowsAreAddedRemovedAndDeletedAcrossSeries) {
  TLineSeries* A = AddSeries("a", 3);
  TLineSeries* B = AddSeries("b", 2);
  Grid->SetChart(Chart);
  // Down on the last row appends a null point; Up on it, empty and unlabelled, takes it away.
  Grid->FocusCell(2, Grid->RowCount() - 1, true);
  Grid->Key(VK_DOWN);
  EXPECT_EQ(A->PointCount(), 4);
  EXPECT_EQ(Grid->Row(), 5);
  Grid->Key(VK_UP);
  EXPECT_EQ(A->PointCount(), 3);
  EXPECT_EQ(Grid->RowCount(), 5);
  // Ctrl+Delete removes the point of the row from every series that has it.
  Grid->FocusCell(2, 3, true);
  Grid->Key(VK_DELETE, {ssCtrl});
  EXPECT_EQ(A->PointCount(), 2);
  EXPECT_EQ(B->PointCount(), 1);
  EXPECT_EQ(A->XValues()->ValueAt(1), 1) << "index X values are numbered again";
}

TEST_F(ChartGridTest, RealXValuesSurviveDeletesAndInsertsStayLast) {
  TLineSeries* S = AddSeries("s", 0);
  for (Double X : {100.0, 200.0, 300.0}) S->AppendXY(X, X / 10);
  Grid->SetShowXValues(cgsNo);
  Grid->SetChart(Chart);
  Grid->FocusCell(1, 2, true);
  Grid->DeleteRow();
  ASSERT_EQ(S->PointCount(), 2);
  EXPECT_EQ(S->XValues()->ValueAt(0), 200);
  EXPECT_EQ(S->XValues()->ValueAt(1), 300);
  // Inserting makes the new, last row current; typing fills the new point.
  Grid->InsertRow();
  ASSERT_EQ(S->PointCount(), 3);
  EXPECT_EQ(Grid->Row(), 4);
  Type(2, Grid->Row(), "5");
  const Integer Last = S->PointCount() - 1;
  EXPECT_GT(S->XValues()->ValueAt(Last), 300);
  EXPECT_EQ(S->YValues()->ValueAt(Last), 5);
  EXPECT_EQ(S->YValues()->ValueAt(1), 30) << "300's value stays";
}

TEST_F(ChartGridTest, XColumnsFollowShowXValuesAndManySeriesLayOut) {
  AddSeries("s", 3);
  Grid->SetShowXValues(cgsYes);
  Grid->SetChart(Chart);
  EXPECT_EQ(Grid->CellText(2, 1), "X");
  EXPECT_EQ(Grid->CellText(2, 4), "2");
  Grid->SetShowXValues(cgsAuto);
  EXPECT_EQ(Grid->CellText(2, 1), "Y");
  // An X value moved off its index shows the X column at the next change.
  TChartSeries* S = Chart->SeriesAt(0);
  S->XValues()->SetValueAt(2, 7.5);
  S->AnnounceDataChange();
  EXPECT_EQ(Grid->CellText(2, 1), "X");
  EXPECT_EQ(Grid->CellText(2, 4), "7.5");
  S->XValues()->SetValueAt(2, 2);
  S->AnnounceDataChange();
  EXPECT_EQ(Grid->CellText(2, 1), "Y");
  for (Integer I = 1; I < 1200; ++I) AddSeries("s", 1);
  Grid->SetShowXValues(cgsYes);
  EXPECT_EQ(Grid->ColCount(), 2 + 2 * 1200);
  EXPECT_NE(Grid->SeriesOfColumn(Grid->ColCount() - 1), nullptr);
}

TEST_F(ChartGridTest, TheColoursColumnEditsPointColoursByKeyAndDoubleClick) {
  TLineSeries* S = AddSeries("s", 3);
  AddSeries("longer", 5);
  Grid->SetShowColors(true);
  Grid->SetChart(Chart);
  Integer Changes = 0;
  Grid->OnChangeColor = TNotifyEvent([&](TObject*) { ++Changes; });
  const struct { Word Key; const char* Answer; TColor Expected; } Cases[] = {
      {VK_RETURN, "clFuchsia", clFuchsia}, {VK_SPACE, "clLime", clLime}, {VK_F2, "clBlue", clBlue}};
  for (Integer I = 0; I < 3; ++I) {
    Grid->FocusCell(1, 2 + I, true);
    QueueDialogAnswer(IDOK, Cases[I].Answer);
    Grid->Key(Cases[I].Key);
    EXPECT_EQ(PendingDialogAnswers(), 0u) << Cases[I].Key << ": the colour dialog was shown";
    EXPECT_EQ(S->ColorOfPoint(I), Cases[I].Expected) << Cases[I].Key;
    EXPECT_FALSE(Grid->EditorMode()) << "no text editor on a colour";
  }
  EXPECT_EQ(Changes, 3);
  EXPECT_TRUE(S->DataFromStream) << "the chart stores the recoloured points";
  // A double click; a cancelled dialog changes nothing.
  Grid->FocusCell(1, 2, true);
  QueueDialogAnswer(IDCANCEL);
  Grid->DoubleClick();
  EXPECT_EQ(S->ColorOfPoint(0), clFuchsia);
  QueueDialogAnswer(IDOK, "clYellow");
  Grid->DoubleClick();
  EXPECT_EQ(S->ColorOfPoint(0), clYellow);
  EXPECT_EQ(Changes, 4);
  // Below the first series' points there is no colour to edit.
  ClearShownDialogs();
  Grid->FocusCell(1, 5, true);
  Grid->Key(VK_RETURN);
  EXPECT_TRUE(ShownDialogs().empty());
  // F2 on a value still opens the text editor.
  Grid->FocusCell(3, 2, true);
  Grid->Key(VK_F2);
  EXPECT_TRUE(Grid->EditorMode());
  Grid->CancelEditing();
  // The hand is shown over colours that exist, and only while editing is allowed.
  EXPECT_EQ(Grid->CursorOver(1, 3), crHandPoint);
  EXPECT_EQ(Grid->CursorOver(1, 5), crDefault) << "no point of the first series";
  EXPECT_EQ(Grid->CursorOver(2, 3), crDefault);
  Grid->SetOptions(Grid->Options() - TGridOptions{goEditing});
  EXPECT_EQ(Grid->CursorOver(1, 3), crDefault);
  Grid->FocusCell(1, 2, true);
  Grid->Key(VK_RETURN);
  Grid->DoubleClick();
  EXPECT_TRUE(ShownDialogs().empty());
}

// The three-value table: X across, Z down, Y in the cells.
TEST_F(ChartGridTest, AnXYZSeriesShowsAsATableOfXAcrossAndZDown) {
  auto* S = AddSeries<TXYZSeries>("surface");
  for (const auto& P : {std::array<Double, 3>{2, 6, 10}, {1, 5, 10}, {1, 7, 20}, {1, 99, 20}}) S->AppendXYZ(P[0], P[1], P[2]);
  AddSeries("line", 3);
  Grid->SetShowColors(true);
  Grid->SetGrid3D(true);
  Grid->SetChart(Chart);
  ASSERT_TRUE(Grid->Grid3DShown());
  EXPECT_EQ(Grid->ColCount(), 3) << "Z, then X = 1 and X = 2; no colours or labels";
  EXPECT_EQ(Grid->RowCount(), 4) << "Z = 10 and Z = 20";
  const struct { Integer Col, Row; std::string Text; } Cells[] = {
      {0, 1, "Z \\ X"}, {1, 1, "1"}, {2, 1, "2"}, {0, 2, "10"}, {0, 3, "20"},
      {1, 2, "5"}, {2, 2, "6"}, {1, 3, "7"}, {2, 3, ""}};
  for (const auto& C : Cells) EXPECT_EQ(Grid->CellText(C.Col, C.Row), C.Text) << C.Col << "," << C.Row;
  // An empty cell takes a new point at its X and Z; a full one changes its Y.
  Type(2, 3, "8.5");
  ASSERT_EQ(S->PointCount(), 5);
  EXPECT_EQ(Grid->CellText(2, 3), "8.5");
  const Integer Added = Grid->CurrentPointIndex();
  ASSERT_GE(Added, 0);
  EXPECT_EQ(S->XValues()->ValueAt(Added), 2);
  EXPECT_EQ(S->Z->ValueAt(Added), 20);
  Type(1, 2, "4");
  EXPECT_EQ(Grid->CellText(1, 2), "4");
  EXPECT_EQ(S->PointCount(), 5);
  // Cleared, the point is null and its cell empty.
  Grid->SetEditText(1, 2, "");
  EXPECT_EQ(Grid->CellText(1, 2), "");
  EXPECT_EQ(S->PointCount(), 5);
  EXPECT_TRUE(S->DataFromStream);
  // No new rows: a row is a Z value; deleting one removes all its points.
  Grid->FocusCell(1, 3, true);
  Grid->Key(VK_INSERT);
  EXPECT_EQ(S->PointCount(), 5);
  Grid->Key(VK_DELETE, {ssCtrl});
  EXPECT_EQ(S->PointCount(), 2);
  EXPECT_EQ(Grid->RowCount(), 3);
  EXPECT_EQ(Grid->CellText(0, 2), "10");
  // Off again, or with another series first, the usual columns come back.
  Grid->SetGrid3D(false);
  EXPECT_FALSE(Grid->Grid3DShown());
  EXPECT_EQ(Grid->CellText(1, 1), "Colors");
  Grid->SetGrid3D(true);
  Chart->ExchangeSeriesAt(0, 1);
  EXPECT_FALSE(Grid->Grid3DShown());
}

TEST_F(ChartGridTest, TheNavigatorFollowsTheRowAndDrivesEditing) {
  AddSeries("s", 3);
  Grid->SetChart(Chart);
  auto* Nav = new TChartGridNavigator(Form);
  Nav->SetParent(Form);
  Nav->SetGrid(Grid);
  Grid->FocusCell(1, 2, true);
  Nav->EnableButtons();
  EXPECT_FALSE(Nav->Buttons(nbFirst)->Enabled());
  EXPECT_TRUE(Nav->Buttons(nbLast)->Enabled());
  EXPECT_TRUE(Nav->Buttons(nbInsert)->Enabled());
  EXPECT_FALSE(Nav->Buttons(nbPost)->Enabled());
  Nav->ButtonClicked(nbLast);
  EXPECT_EQ(Grid->Row(), 4);
  Nav->ButtonClicked(nbEdit);
  EXPECT_TRUE(Grid->EditorMode());
  EXPECT_TRUE(Nav->Buttons(nbCancel)->Enabled());
  Nav->ButtonClicked(nbCancel);
  EXPECT_FALSE(Grid->EditorMode());
}

TEST_F(ChartGridTest, TheSeriesEditorsManualSourceEditsThePointsInTheGrid) {
  TLineSeries* S = AddSeries("s", 4);
  TFormPlotSeries* Editor = ShowSeriesEditor();
  Editor->SelectEditedSeries(S);
  Editor->CBDataSourcestyle->SetItemIndex(TFormPlotSeries::StyleManual);
  Editor->CBDataSourcestyleChange(Editor->CBDataSourcestyle);
  EXPECT_EQ(Editor->ChartGrid1->Series(), S);
  EXPECT_TRUE(Editor->ChartGrid1->Visible() && Editor->ChartGridNavigator1->Visible());
  EXPECT_EQ(Editor->ChartGrid1->RowCount(), 6);
  Editor->CBDataSourcestyle->SetItemIndex(TFormPlotSeries::StyleRandom);
  Editor->CBDataSourcestyleChange(Editor->CBDataSourcestyle);
  EXPECT_FALSE(Editor->ChartGrid1->Visible());
  EXPECT_EQ(Editor->ChartGrid1->Series(), nullptr);
}

}  // namespace

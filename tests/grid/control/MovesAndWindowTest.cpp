// What follows a column or row move, resizing, the grid's timer and the
// update bracket that holds painting back.
#include "tests/grid/GridTestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Counts its paints and the cells it draws.
class CountingGrid : public TExtStringGrid {
public:
  using TExtStringGrid::TExtStringGrid;
  Integer Paints = 0;
  // Kept in drawing order and with repeats, since a cell is added each time its content is drawn;
  // WasDrawn asks only whether it is in there at all.
  std::vector<TGridCoord> Drawn;
  bool WasDrawn(Integer C, Integer R) const {
    return std::any_of(Drawn.begin(), Drawn.end(), [&](const TGridCoord& P) { return P.X == C && P.Y == R; });
  }
  void DrawCellContent(TCanvas* Canvas, Integer ACol, Integer ARow, TRect ARect, TGridDrawState AState) override {
    Drawn.push_back({ACol, ARow});
    TExtStringGrid::DrawCellContent(Canvas, ACol, ARow, ARect, AState);
  }

protected:
  void Paint() override {
    ++Paints;
    TExtStringGrid::Paint();
  }
};

class MovesAndWindow : public GridTest {
protected:
  // Built by hand because the grid has to be the counting subclass. Messages are processed after
  // Show so that the first paint is over before both records are emptied; otherwise it would count
  // against the test.
  CountingGrid* NewCountingGrid(Integer Cols, Integer Rows) {
    Form = NewForm(100, 100, 400, 300);
    auto* G = new CountingGrid(Form);
    G->SetParent(Form);
    G->SetBorderStyle(bsNone);
    G->SetScrollBars(ssNone);
    G->SetBounds(0, 0, 330, 200);
    G->SetColCount(Cols);
    G->SetRowCount(Rows);
    Form->Show();
    Application->ProcessMessages();
    G->Paints = 0;
    G->Drawn.clear();
    return G;
  }
};

TEST_F(MovesAndWindow, AMovedColumnTakesItsWidthOnceAndTheSortColumnAndCursorFollow) {
  TExtStringGrid* G = NewGrid(5, 4);
  const Integer Widths[] = {10, 20, 30, 40, 50};
  for (Integer C = 0; C < 5; ++C) G->SetColWidths(C, Widths[C]);
  G->MoveColumnRaw(1, 3);
  // Column 1 is taken out and put back at place 3, so its 20 lands there while 30 and 40 slide one
  // place left. Columns 0 and 4 lie outside the move.
  const Integer Moved[] = {10, 30, 40, 20, 50};
  for (Integer C = 0; C < 5; ++C) EXPECT_EQ(G->ColWidths(C), Moved[C]) << C;
  EXPECT_TRUE(G->LayoutMoved());

  struct Case {
    Integer SortCol, From, To, Expected;
  };
  // Sort column 2 drops to 1 when column 1 passes it to the right, and rises to 3 when column 3 is
  // put in at 1. Column 4 lies beyond the move, and in the last case the sort column is itself the
  // one moved.
  const Case Cases[] = {{2, 1, 3, 1}, {2, 3, 1, 3}, {3, 1, 3, 2}, {4, 1, 3, 4}, {1, 1, 3, 3}};
  for (const Case& C : Cases) {
    G->SortSettings()->SetColumn(C.SortCol);
    G->MoveColumnRaw(C.From, C.To);
    EXPECT_EQ(G->SortSettings()->Column(), C.Expected) << C.SortCol << ": " << C.From << " to " << C.To;
  }
  // The sort index follows too, each entry keeping its direction.
  G->SortSettings()->SetIndexShow(true);
  G->SortIndexes()->Clear();
  G->SortIndexes()->AddSortColumn(3, false);
  G->SortIndexes()->AddSortColumn(1, true);
  // The entry for column 3 becomes 1 with the move and the entry for 1 is pushed to 2, while the
  // order of the entries stays as it was.
  G->MoveColumnRaw(3, 1);
  EXPECT_EQ(TSortIndexList::ColumnOf(G->SortIndexes()->Values(0)), 1);
  EXPECT_TRUE(TSortIndexList::Descending(G->SortIndexes()->Values(0)));
  EXPECT_EQ(TSortIndexList::ColumnOf(G->SortIndexes()->Values(1)), 2);
  EXPECT_FALSE(TSortIndexList::Descending(G->SortIndexes()->Values(1)));

  G->FocusCell(3, 1, true);
  G->SetRawCellText(3, 1, "here");
  G->MoveColumnRaw(3, 1);
  EXPECT_EQ(G->Col(), 1);
  EXPECT_EQ(G->Cells(G->Col(), 1), "here");
  G->MoveColumnRaw(2, 4);  // columns right of the cursor leave it alone
  EXPECT_EQ(G->Col(), 1);
}

TEST_F(MovesAndWindow, ARowDroppedOnTheFooterRowStays) {
  TExtStringGrid* G = NewGrid(3, 6);
  G->FloatingFooter()->SetFooterStyle(fsFixedLastRow);
  G->FloatingFooter()->SetVisible(true);
  for (Integer R = 0; R < 6; ++R) G->SetRawCellText(1, R, "r" + std::to_string(R));
  G->MoveRowRaw(2, 5);
  for (Integer R = 0; R < 6; ++R) EXPECT_EQ(G->RawCellText(1, R), "r" + std::to_string(R));
  G->MoveRowRaw(2, 4);  // any other row moves
  EXPECT_EQ(G->RawCellText(1, 4), "r2");
}

TEST_F(MovesAndWindow, ResizingStretchesOrScalesTheColumns) {
  TExtStringGrid* G = NewGrid(3, 4, 200, 150);
  G->ColumnSize()->SetStretch(true);
  G->ColumnSize()->SetStretchColumn(-1);
  G->SetBounds(0, 0, 260, 150);
  Application->ProcessMessages();
  EXPECT_EQ(G->ColWidths(0) + G->ColWidths(1) + G->ColWidths(2), G->ClientWidth() - 1);

  TExtStringGrid* S = NewGrid(3, 4, 200, 150);
  S->SetColWidths(1, 40);
  S->ColumnSize()->SetSynchWithGrid(true);
  S->SetBounds(0, 0, 300, 150);
  Application->ProcessMessages();
  EXPECT_EQ(S->PrevClientWidth(), 300);
  // Widths scale with the client width: 40 * 300 / 200 = 60, and by the same factor column 0 goes
  // from 64 to 96.
  EXPECT_EQ(S->ColWidths(1), 60);
  EXPECT_EQ(S->ColWidths(0), 96);
}

TEST_F(MovesAndWindow, BlinkingTextIsRepaintedOnEveryTickButNotTheCorner) {
  CountingGrid* G = NewCountingGrid(4, 5);
  G->SetEnableBlink(true);
  G->SetRawCellText(0, 0, "<blink>corner</blink>");
  G->SetRawCellText(2, 2, "<BLINK>alarm</BLINK>");
  G->SetRawCellText(2, 0, "<blink>head</blink>");
  Application->ProcessMessages();
  G->Drawn.clear();
  const bool Phase = G->BlinkPhase();
  G->Perform(WM_TIMER, 111, 0);
  Application->ProcessMessages();
  EXPECT_NE(G->BlinkPhase(), Phase);
  EXPECT_TRUE(G->WasDrawn(2, 2));
  EXPECT_TRUE(G->WasDrawn(2, 0));
  EXPECT_FALSE(G->WasDrawn(0, 0));
  EXPECT_FALSE(G->WasDrawn(1, 1));
}

TEST_F(MovesAndWindow, PaintingWaitsForTheOutermostBracket) {
  CountingGrid* G = NewCountingGrid(4, 5);
  G->BeginGridUpdate();
  G->BeginGridUpdate();
  // The request made inside both brackets is held, not dropped: after one EndGridUpdate Paints is
  // still 0, and the second lets a single paint through.
  G->Invalidate();
  Application->ProcessMessages();
  G->EndGridUpdate();
  Application->ProcessMessages();
  EXPECT_EQ(G->Paints, 0);
  G->EndGridUpdate();
  Application->ProcessMessages();
  EXPECT_EQ(G->Paints, 1);

  G->BeginGridUpdateSilent();
  G->Invalidate();
  Application->ProcessMessages();
  EXPECT_EQ(G->Paints, 1);
  G->ResetGridUpdate();
  G->Invalidate();
  Application->ProcessMessages();
  EXPECT_EQ(G->Paints, 2);
}

TEST_F(MovesAndWindow, AHeaderSortPaintsOnce) {
  CountingGrid* G = NewCountingGrid(3, 2001);
  G->SortSettings()->SetShow(true);
  // 7919 shares no factor with 2000, so rows 1 to 2000 get each number from 0 to 1999 once, in
  // scattered order. Row 2000 gets the "0" that the sort has to bring up to row 1.
  for (Integer R = 1; R < 2001; ++R) G->SetRawCellText(1, R, std::to_string((R * 7919) % 2000));
  const TRect H = G->CellRect(1, 0);
  Click(G, H.Left + 25, H.Top + 8);
  Application->ProcessMessages();
  EXPECT_EQ(G->RawCellText(1, 1), "0");
  // Paints has been counting since NewCountingGrid, so filling the cells and sorting them together
  // may cost no more than this one paint.
  EXPECT_EQ(G->Paints, 1);
}

TEST_F(MovesAndWindow, HoveringTakesTheFocusAndAlwaysEditOpensTheEditor) {
  TExtStringGrid* G = NewGrid(4, 5);
  auto* Other = new TEdit(Form);
  Other->SetParent(Form);
  Other->SetBounds(0, 220, 80, 20);
  Other->SetFocus();
  Application->ProcessMessages();
  G->SetHovering(true);
  const TRect Cell = G->CellRect(2, 3);
  SendMouseInput(WM_MOUSEMOVE, ScreenOf(G, Cell.Left + 10, Cell.Top + 8));
  G->Perform(WM_TIMER, 111, 0);
  EXPECT_TRUE(G->Focused());
  EXPECT_EQ(G->Col(), 2);
  EXPECT_EQ(G->Row(), 3);

  // Hovering goes off first because the mouse still rests over the grid, and Other has to keep the
  // focus until SetFocus below gives it back.
  G->SetHovering(false);
  G->SetOptions(TGridOptions(G->Options()).Include(goEditing));
  G->Navigation()->SetAlwaysEdit(true);
  Other->SetFocus();
  Application->ProcessMessages();
  EXPECT_FALSE(G->EditorMode());
  G->SetFocus();
  Application->ProcessMessages();
  EXPECT_TRUE(G->EditorMode());
}

}  // namespace

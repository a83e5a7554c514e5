// Typed cells: check boxes of the three kinds, radio groups, the check-box
// hit test, buttons, comments, and graphics freed with their rows.
#include "tests/grid/GridTestSupport.h"

#include <functional>
#include <string>

namespace {

using CellGraphics = GridTest;

// Checks cells that hold a check box, radio group, button or comment through the grid's calls,
// without looking at pixels. A data check box and a radio group show their state in the cell text,
// while a plain check box keeps it in the cell's graphic, so the cases read both places. The first
// test runs a table of named checks, and the others cover the mouse hit test, packed button sizes
// and the removal of rows.
TEST_F(CellGraphics, CheckAndRadioCellsBehaveAsSpecified) {
  const struct {
    const char* Name;
    std::function<void(TExtStringGrid&)> Check;
  } Cases[] = {
      {"a data check box compares its text exactly",
       [](TExtStringGrid& G) {
         G.PlaceCellCheckBox(1, 1, false, true);
         // State starts as the opposite of the expected answer, so False must have been written by
         // the call. A lower-case "y" does not match the checked text "Y".
         bool State = true;
         G.SetRawCellText(1, 1, "y");
         ASSERT_TRUE(G.GetCellCheckState(1, 1, State));
         EXPECT_FALSE(State);
         G.SetRawCellText(1, 1, "Y");
         G.GetCellCheckState(1, 1, State);
         EXPECT_TRUE(State);
         EXPECT_TRUE(G.ToggleCellCheck(1, 1, false));
         EXPECT_EQ(G.RawCellText(1, 1), "N");
       }},
      {"a plain check box keeps its state in the graphic and its text",
       [](TExtStringGrid& G) {
         // The text is set before the box is placed, to show that placing and switching a plain
         // box both leave it alone.
         G.SetRawCellText(2, 1, "keep");
         G.PlaceCellCheckBox(2, 1, true, false);
         EXPECT_EQ(G.RawCellText(2, 1), "keep");
         EXPECT_EQ(G.CellTypeOf(2, 1), ctCheckBox);
         EXPECT_TRUE(G.SetCellCheckState(2, 1, false));
         bool State = true;
         G.GetCellCheckState(2, 1, State);
         EXPECT_FALSE(State);
         EXPECT_TRUE(G.CellHasCheckControl(2, 1));
       }},
      {"an empty cell keeps its empty text",
       [](TExtStringGrid& G) {
         G.PlaceCellCheckBox(3, 2, false, false);
         EXPECT_EQ(G.RawCellText(3, 2), "");
       }},
      {"a plain text cell is no check box",
       [](TExtStringGrid& G) {
         G.SetRawCellText(1, 2, "text");
         bool State = true;
         EXPECT_FALSE(G.SetCellCheckState(1, 2, true));
         EXPECT_FALSE(G.GetCellCheckState(1, 2, State));
         // A failed read must leave the caller's variable as it was.
         EXPECT_TRUE(State);
         EXPECT_EQ(G.RawCellText(1, 2), "text");
         EXPECT_EQ(G.CellTypeOf(1, 2), ctEmpty);
       }},
      {"a refused edit leaves the check box",
       [](TExtStringGrid& G) {
         G.SetOnCanEditCell([](TObject*, Integer, Integer, bool& Can) { Can = false; });
         G.PlaceCellCheckBox(1, 3, true, false);
         // With True as the last argument the edit event is asked, and its refusal keeps the box
         // checked. With False the event has no say.
         EXPECT_FALSE(G.ToggleCellCheck(1, 3, true));
         EXPECT_TRUE(G.CellGraphicOf(1, 3)->CellBoolean());
         EXPECT_TRUE(G.ToggleCellCheck(1, 3, false));  // the program may
         EXPECT_FALSE(G.CellGraphicOf(1, 3)->CellBoolean());
       }},
      {"the check texts come from the hooks",
       [](TExtStringGrid& G) {
         // The hook replaces "Y" as the text written for a checked data box.
         G.SetOnGetCheckTrue([](TObject*, Integer, Integer, std::string& V) { V = "yes"; });
         G.PlaceCellCheckBox(2, 2, false, true);
         G.SetCellCheckState(2, 2, true);
         EXPECT_EQ(G.RawCellText(2, 2), "yes");
       }},
      {"a radio cell moves through its options and wraps",
       [](TExtStringGrid& G) {
         TCellGraphic* R = G.CreateCellGraphic(3, 3);
         auto* Items = new TStringList;
         for (const char* T : {"low", "mid", "high"}) Items->Add(T);
         R->SetCellType(ctRadio);
         R->SetCellCreated(true);
         R->SetContentObject(Items);
         // With index -1 the current option is found from the cell text. "none" matches nothing,
         // so the first step lands on option 0, and the next two go through "mid" to "high".
         R->SetCellIndex(-1);
         G.SetRawCellText(3, 3, "none");
         EXPECT_FALSE(G.AdvanceCellRadio(3, 3, false));  // always False
         EXPECT_EQ(G.RawCellText(3, 3), "low");           // no match: option 0
         G.AdvanceCellRadio(3, 3, false);
         G.AdvanceCellRadio(3, 3, false);
         EXPECT_EQ(G.RawCellText(3, 3), "high");
         G.AdvanceCellRadio(3, 3, false);
         EXPECT_EQ(G.RawCellText(3, 3), "low");  // past the last: wraps
         // A set index counts before the text: the cell says "low", but the step goes from 1 to 2,
         // "high", and not to "mid".
         R->SetCellIndex(1);
         G.AdvanceCellRadio(3, 3, false);
         Integer Index = -5;
         EXPECT_TRUE(G.RadioIndexOf(3, 3, Index));
         EXPECT_EQ(Index, 2);
         EXPECT_EQ(G.RawCellText(3, 3), "high");
         EXPECT_TRUE(G.CellIsRadio(3, 3));
         // The very list handed over comes back, not a copy.
         EXPECT_EQ(G.RadioItemsOf(3, 3), Items);
       }},
      {"the bottom alignment of the grid places the box at the bottom",
       [](TExtStringGrid& G) {
         // The grid's alignment is set first because the box takes its vertical place from it when
         // placed.
         G.SetVAlignment(vtaBottom);
         G.PlaceCellCheckBox(1, 1, false, false);
         EXPECT_EQ(G.CellGraphicOf(1, 1)->CellVAlign(), vaBottom);
         EXPECT_EQ(G.CellGraphicOf(1, 1)->CellHAlign(), haBeforeText);
         EXPECT_TRUE(G.CellGraphicOf(1, 1)->CellTransparent());
       }},
      {"a merged block's covered cell reads its base's check box",
       [](TExtStringGrid& G) {
         G.PlaceCellCheckBox(1, 1, true, false);
         // The block is two columns wide and one row high, so (2, 1) is covered and has no check
         // box of its own.
         G.MergeCellRange(1, 1, 2, 1);
         bool State = false;
         EXPECT_TRUE(G.GetCellCheckState(2, 1, State));
         EXPECT_TRUE(State);
       }},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    // A new grid for each case keeps hooks, texts and merges from reaching the next one. A failed
    // ASSERT leaves only its own lambda, so the later cases still run.
    TExtStringGrid G(nullptr);
    G.SetColCount(5);
    G.SetRowCount(5);
    C.Check(G);
  }
}

TEST_F(CellGraphics, ThePreciseCheckBoxHitIsTheSquareOnly) {
  TExtStringGrid* G = NewGrid(4, 4);
  G->SetDefaultRowHeight(30);
  G->PlaceCellCheckBox(1, 1, false, false);
  // Read after the row height is set, since the points below are offsets from this rectangle.
  const TRect R = G->CellRect(1, 1);
  EXPECT_TRUE(G->PointInCheckBox(1, 1, R.Right - 2, R.Bottom - 2));  // anywhere without precision
  G->MouseActions()->SetPreciseCheckBoxCheck(true);
  EXPECT_TRUE(G->PointInCheckBox(1, 1, R.Left + 3, R.Top + 3));
  EXPECT_FALSE(G->PointInCheckBox(1, 1, R.Right - 2, R.Bottom - 2));
  // Right alignment moves the square to the other side, so the point that hit before must now
  // miss.
  G->EnsureCellProps(1, 1)->SetAlignment(taRightJustify);
  EXPECT_TRUE(G->PointInCheckBox(1, 1, R.Right - 4, R.Top + 3));
  EXPECT_FALSE(G->PointInCheckBox(1, 1, R.Left + 3, R.Top + 3));
  EXPECT_FALSE(G->PointInCheckBox(2, 1, R.Right + 3, R.Top + 3));  // no check box there
}

TEST_F(CellGraphics, ButtonsCommentsAndGraphicsGoingWithTheirRows) {
  TExtStringGrid G(nullptr);
  G.SetColCount(4);
  G.SetRowCount(6);
  TCellGraphic* B = G.CreateCellGraphic(1, 1);
  B->SetCellType(ctButton);
  // The size is packed with the height in the high 16 bits and the width in the low 16; the
  // position below likewise holds y above x.
  B->SetCellIndex((10 << 16) | 30);  // 30 x 10
  B->SetCellValue((4 << 16) | 5);    // at (5, 4) in the cell
  TRect R{};
  G.CellButtonRect(1, 1, R);
  const TRect Cell = G.CellRect(1, 1);
  // The right edge is 5 + 30 = 35 and the bottom 4 + 10 = 14, measured from the cell's corner.
  EXPECT_EQ(R, Rect(Cell.Left + 5, Cell.Top + 4, Cell.Left + 35, Cell.Top + 14));
  EXPECT_TRUE(G.CellIsButton(1, 1));
  G.SetCellGraphicFlag(1, 1, true);
  EXPECT_TRUE(B->CellBoolean());

  TCellGraphic* Note = G.CreateCellGraphic(2, 2);
  Note->SetCellType(ctComment);
  Note->SetCellText("check this");
  std::string Comment;
  EXPECT_TRUE(G.CellCommentOf(2, 2, Comment));
  EXPECT_EQ(Comment, "check this");
  // A button cell has a graphic too, but it must not be taken for a comment.
  EXPECT_FALSE(G.CellCommentOf(1, 1, Comment));

  // Rows that go take their graphics and properties: nothing is left behind.
  G.PlaceCellCheckBox(1, 5, true, false);
  // Shrinking to three rows drops rows 3 to 5, and growing back makes a new row 5. A graphic left
  // behind would show up again at (1, 5).
  G.SetRowCount(3);
  G.SetRowCount(6);
  EXPECT_EQ(G.CellTypeOf(1, 5), ctEmpty);
  EXPECT_FALSE(G.CellPropsAssigned(1, 5));
}

}  // namespace

// Scrolling the grid: proportional thumbs, hints under a dragged thumb,
// tracking, flat bars, centring a cell; and the columns merged by equal
// texts and sized to their cells.
#include "tests/grid/GridTestSupport.h"
#include "platform/rtl/RtlMath.h"
#include "platform/rtl/Strings.h"

#include <string>

namespace {

using Scroll = GridTest;

// fMask has to be set before the call, since it tells GetScrollInfo which fields to fill.
SCROLLINFO BarInfo(TWinControl* C, Integer Bar) {
  SCROLLINFO SI;
  SI.fMask = SIF_ALL;
  GetScrollInfo(C->Handle(), Bar, SI);
  return SI;
}

// The scroll code goes in the low word and the thumb position in the high word, which limits Pos
// to 16 bits. The zero last argument marks the message as coming from the window's own bar.
// SendMessage returns after the grid has handled it, so callers can check the result at once.
void SendScroll(TWinControl* C, bool Vertical, Word Code, Integer Pos = 0) {
  SendMessage(C->Handle(), Vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(Code, Word(Pos)), 0);
}

TEST_F(Scroll, ProportionalThumbFollowsTheVisibleShareOfThePixels) {
  TExtStringGrid* G = NewGrid(3, 101, 330, 200);
  G->SetScrollBars(ssVertical);
  G->SetScrollProportional(true);
  EXPECT_EQ(BarInfo(G, SB_VERT).nPage, 0u) << "the thumbs change on the next update";
  // Setting the same count again is enough to make the grid recompute its bars.
  G->SetRowCount(101);
  // The figures below rest on this height: 200 less the fixed 21 gives the 179 visible pixels.
  ASSERT_EQ(G->ClientHeight(), 200);
  // The lines lie inside the cells: fixed 21, total 100 x 21 = 2100,
  // R = 179 / 2100 = 0.0852, Max = trunc(127.0852 / 0.9148) = 138, page 12.
  SCROLLINFO SI = BarInfo(G, SB_VERT);
  // A bar's thumb stops at nMax - nPage + 1, here 138 - 12 + 1 = 127, so the larger maximum leaves
  // the usual run of positions unchanged.
  EXPECT_EQ(SI.nMax, 138);
  EXPECT_EQ(SI.nPage, 12u);
  EXPECT_EQ(SI.nPos, 0);
  G->SetTopRow(51);  // scrolled 50 x 21 = 1050 of 2100 - 200: 70 of 128
  EXPECT_EQ(BarInfo(G, SB_VERT).nPos, 70);
  // The thumb runs over 0..127 as before: its last position shows the last page.
  SendScroll(G, true, SB_THUMBPOSITION, 127);
  EXPECT_EQ(G->TopRow(), 101 - G->VisibleRowCount());

  G->SetScrollProportional(false);
  EXPECT_EQ(BarInfo(G, SB_VERT).nMax, 127);
  EXPECT_EQ(BarInfo(G, SB_VERT).nPage, 0u);

  // Columns that fit exactly show no horizontal bar.
  G->SetScrollBars(ssBoth);
  G->SetScrollProportional(true);
  // Columns 0 and 1 take 64 pixels each and the last gets the rest, so the sum equals the client
  // width exactly. One pixel more would need a bar. The width is read after the bars are chosen,
  // since a vertical bar narrows the client area.
  G->SetColWidths(2, G->ClientWidth() - 2 * 64);
  G->SetRowCount(101);
  EXPECT_FALSE(ScrollBarVisible(G->Handle(), SB_HORZ));
}

// Three columns fit into 330 pixels, so the horizontal range is empty and nMax is 0. A thumb
// message sent anyway must not make the flat-bar correction divide by that empty range, and the
// grid stays at its first scrolling column.
TEST_F(Scroll, EveryColumnVisibleKeepsTheRegularBarAndTheThumbCorrectionDividesByNothing) {
  TExtStringGrid* G = NewGrid(3, 4, 330, 200);
  G->SetScrollBars(ssBoth);
  G->SetScrollProportional(true);
  G->SetScrollType(ssFlatBars);
  ASSERT_TRUE(G->FlatScrollActive());
  EXPECT_EQ(BarInfo(G, SB_HORZ).nMax, 0);
  EXPECT_FALSE(ScrollBarVisible(G->Handle(), SB_HORZ));
  SendScroll(G, false, SB_THUMBPOSITION, 50);
  EXPECT_EQ(G->LeftCol(), 1);
}

TEST_F(Scroll, AFlatThumbLetGoAtTheEndOfItsShorterRunShowsTheLastColumns) {
  TExtStringGrid* G = NewGrid(20, 4, 330, 200);
  G->SetScrollBars(ssBoth);
  G->SetScrollType(ssFlatBars);
  SCROLLINFO SI;
  SI.fMask = SIF_ALL;
  // The bar is set by hand: 127 - 32 + 1 = 96 is the furthest the thumb can go. Position 96 must
  // therefore count as the full run; read as 96 of 127 it would stop short of the last columns.
  SI.nMax = 127;
  SI.nPage = 32;  // the thumb stops at 96
  SetScrollInfo(G->Handle(), SB_HORZ, SI, true);
  SendScroll(G, false, SB_THUMBPOSITION, 96);
  EXPECT_EQ(G->LeftCol(), 20 - G->VisibleColCount());
}

TEST_F(Scroll, HintsNameTheRowOrColumnUnderTheThumb) {
  TExtStringGrid* G = NewGrid(20, 101, 330, 200);
  G->SetScrollBars(ssBoth);
  G->SetScrollHints(shBoth);
  std::string Seen;
  // Position 0 names row 1, not 0, because the fixed row does not scroll.
  SendScroll(G, true, SB_THUMBTRACK, 0);
  ASSERT_NE(G->HintWindow(), nullptr);
  EXPECT_TRUE(G->HintShowing());
  EXPECT_EQ(G->HintWindow()->Caption(), "Row : 1");
  EXPECT_EQ(G->HintWindow()->Color(), G->HintColor());
  SendScroll(G, true, SB_ENDSCROLL);
  EXPECT_FALSE(G->HintShowing());

  // The handler gets the grid's default text and may replace it. Seen keeps the default, so both
  // the text offered and the text finally shown can be checked.
  G->SetOnScrollHint([&](TObject*, Integer Nr, std::string& Text) {
    Seen = Text;
    Text = "column " + IntToStr(Nr);
  });
  SendScroll(G, false, SB_THUMBTRACK, 127);
  const Integer Last = 20 - G->VisibleColCount();
  EXPECT_EQ(Seen, "Col : " + IntToStr(Last));
  EXPECT_EQ(G->HintWindow()->Caption(), "column " + IntToStr(Last));

  // Vertical hints only: the horizontal thumb shows none.
  SendScroll(G, false, SB_ENDSCROLL);
  // The previous drag was ended first; otherwise its hint could still be showing when the
  // horizontal thumb is tested.
  G->SetScrollHints(shVertical);
  SendScroll(G, false, SB_THUMBTRACK, 60);
  EXPECT_FALSE(G->HintShowing());
}

TEST_F(Scroll, WithSynchTheGridFollowsTheThumbWhileItIsDragged) {
  TExtStringGrid* G = NewGrid(3, 101, 330, 200);
  G->SetScrollBars(ssVertical);
  // goThumbTracking would also make the grid follow the thumb, so it has to be off for the next
  // check to mean anything.
  ASSERT_FALSE(G->Options().Contains(goThumbTracking));
  SendScroll(G, true, SB_THUMBTRACK, 64);
  EXPECT_EQ(G->TopRow(), 1) << "without synch the grid waits for the release";
  G->SetScrollSynch(true);
  SendScroll(G, true, SB_THUMBTRACK, 64);
  // The top row has 101 - visible - 1 steps spread over positions 0 to 127, and the fixed row adds
  // 1. With 8 visible rows, for example, 64 of 127 over 92 steps rounds to 46, giving top row 47.
  EXPECT_EQ(G->TopRow(), MulDiv(64, 101 - G->VisibleRowCount() - 1, 127) + 1);
}

TEST_F(Scroll, FlatBarsShowTheirColourAndWidthInTheWindow) {
  TExtStringGrid* G = NewGrid(3, 101, 330, 200);
  G->SetScrollBars(ssVertical);
  const Integer Regular = G->ClientWidth();
  G->SetScrollColor(clRed);
  G->SetScrollWidth(24);
  EXPECT_EQ(G->ClientWidth(), Regular) << "a regular bar keeps its look";
  G->SetScrollType(ssFlatBars);
  EXPECT_EQ(G->ClientWidth(), 330 - 24);
  auto RedInBar = [&] {
    Application->ProcessMessages();
    auto Img = GetWindowFrameImage(G->Handle());
    Integer N = 0;
    for (Integer Y = 0; Y < Img->Height; ++Y)
      if (Img->GetColor(Img->Width - 12, Y) == RGB(255, 0, 0)) ++N;
    return N;
  };
  EXPECT_GT(RedInBar(), 60);
  G->SetScrollColor(clNone);  // no colour set: the bar keeps the one it has
  EXPECT_GT(RedInBar(), 60);
  G->SetScrollType(ssEncarta);
  EXPECT_GT(RedInBar(), 60);
  // Going back to the normal type must restore the regular width and look even though the colour
  // and width settings were never reset.
  G->SetScrollType(ssNormal);
  EXPECT_FALSE(G->FlatScrollActive());
  EXPECT_EQ(G->ClientWidth(), Regular);
  EXPECT_EQ(RedInBar(), 0);
}

TEST_F(Scroll, ACellOutOfViewComesToTheMiddle) {
  TExtStringGrid* G = NewGrid(30, 201, 330, 200);
  const Integer VR = G->VisibleRowCount(), VC = G->VisibleColCount();
  // Column -1 and row 201 (rows run 0 to 200) are both out of range, and neither call may move the
  // view or the current cell.
  G->ScrollCellIntoCenter(-1, 100);  // nothing, like an index beyond the count
  G->ScrollCellIntoCenter(2, 201);
  EXPECT_EQ(G->TopRow(), 1);
  EXPECT_EQ(G->Row(), 1);
  G->ScrollCellIntoCenter(2, 100);
  EXPECT_EQ(G->Row(), 100);
  // Integer division: half the visible rows, rounded down, stand above the target.
  EXPECT_EQ(G->TopRow(), 100 - VR / 2);
  EXPECT_EQ(G->LeftCol(), 1) << "a column in view does not move";
  // Near the end a centred cell would leave empty space behind the last row and column, so the
  // view stops at the last full page.
  G->ScrollCellIntoCenter(29, 199);
  EXPECT_EQ(G->Col(), 29);
  EXPECT_EQ(G->LeftCol(), 30 - VC);
  EXPECT_EQ(G->TopRow(), 201 - VR);
}

TEST_F(Scroll, AutoMergedColumnsGroupEqualTextsColumnByColumn) {
  TExtStringGrid* G = NewGrid(3, 6);
  const char* Col1[] = {"A", "A", "B", "B", "B"};
  const char* Col2[] = {"x", "x", "x", "y", "y"};
  for (Integer R = 1; R <= 5; ++R) {
    G->SetCells(1, R, Col1[R - 1]);
    G->SetCells(2, R, Col2[R - 1]);
  }
  G->MergeCellRange(2, 2, 1, 3);  // an older merge is split by the first change
  G->AutoMergedColumns()->AddValue(1);
  G->AutoMergedColumns()->AddValue(2);
  struct Case {
    Integer Col, Row, BaseRow, Span;
  };
  // Span counts the rows after the base, not the whole block: {1, 5, 3, 2} says that row 5 of
  // column 1 belongs to a block starting at row 3 and reaching two rows further, to row 5.
  const Case Cases[] = {{1, 2, 1, 1}, {1, 5, 3, 2}, {2, 2, 1, 1}, {2, 4, 4, 1}, {2, 5, 4, 1}};
  for (const Case& C : Cases) {
    EXPECT_EQ(G->BaseCellOf(C.Col, C.Row).Y, C.BaseRow) << C.Col << "," << C.Row;
    EXPECT_EQ(G->MergedCellSpan(C.Col, C.BaseRow).Y, C.Span) << C.Col << "," << C.Row;
  }
  // "x" in row 3 continues "x" above but lies in the other group of column 1.
  EXPECT_FALSE(G->CellIsMerged(2, 3));
  // The argument is a position in the list, not a column number. Entry 1 is column 2, so column 2
  // is split while column 1 stays merged.
  G->AutoMergedColumns()->DeleteValue(1);
  EXPECT_FALSE(G->CellIsMerged(2, 5));
  EXPECT_TRUE(G->CellIsMerged(1, 5));
}

// Column 1 is sized by its widest line, not its whole text: "\r" breaks the cell in row 3, and its
// second line wins. The fixed column keeps its width.
TEST_F(Scroll, AutoSizeFitsTheWidestTextOfEveryNormalColumn) {
  TExtStringGrid* G = NewGrid(3, 4);
  G->SetCells(1, 2, "a rather long cell text");
  G->SetCells(1, 3, "short\rand a second, longer line");
  G->SetCells(2, 1, "x");
  // Text is measured on a separate canvas with the grid's font; another font would give widths
  // that do not match.
  TBitmap B;
  B.Canvas()->Font()->Assign(G->Font());
  const Integer Wide = B.Canvas()->TextWidth("and a second, longer line");
  const Integer Narrow = B.Canvas()->TextWidth("x");
  const Integer Fixed = G->ColWidths(0);
  G->SetAutoSize(true);
  // text + margin 2 + 2 lines + 2, then 10 more
  EXPECT_EQ(G->ColWidths(1), Wide + 6 + 10);
  EXPECT_EQ(G->ColWidths(2), Narrow + 6 + 10);
  EXPECT_EQ(G->ColWidths(0), Fixed);

  G->SetOnUpdateColumnSize([](TObject*, Integer, Integer& W) { W += 1; });
  G->SetColWidths(2, 200);
  // With true the column may only grow, so 200 stays. With false it shrinks to the text plus 6,
  // without the extra 10 that SetAutoSize adds, and the handler adds its 1.
  G->AutoSizeColumn(2, true);
  EXPECT_EQ(G->ColWidths(2), 200) << "a wider column keeps its width";
  G->AutoSizeColumn(2, false);
  EXPECT_EQ(G->ColWidths(2), Narrow + 6 + 1);
  // The minimum is applied after the fitted width is known, so the narrow "x" column ends at 40.
  G->SetMinColWidth(40);
  G->AutoSizeColumn(2, false);
  EXPECT_EQ(G->ColWidths(2), 40);
}

}  // namespace

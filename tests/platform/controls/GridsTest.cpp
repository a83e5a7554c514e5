// The framework grid: sparse sizes, geometry, scrolling a tall grid through
// a 0..127 bar, keys, mouse sizing and moving, moves carrying contents, and
// the in-place editor.
#include "ControlsTestSupport.h"
#include "platform/classes/TypInfo.h"
#include "platform/controls/Grids.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

// An axis keeps one default size and the exceptions to it, here 25 at index 3 and 0 at index
// 999998.
TEST(GridAxis, OffsetsFollowOwnSizesInsertsRemovesAndMoves) {
  TGridAxis A;
  A.SetDefaultSize(10);
  A.SetCount(1000000);
  A.SetSize(3, 25);
  A.SetSize(999998, 0);
  // The offset of an item is the sum of the sizes before it: 4 gives 3 * 10 + 25 = 55, and 999998
  // gives 999998 * 10 + 15 = 9999995. The item of size 0 adds nothing, so the next one starts at
  // the same place. The count itself is a valid index and gives the total length.
  const struct {
    Integer Index;
    Int64 Offset;
  } Cases[] = {{0, 0}, {3, 30}, {4, 55}, {999998, 9999995}, {999999, 9999995}, {1000000, 10000005}};
  for (const auto& C : Cases) EXPECT_EQ(A.Offset(C.Index), C.Offset) << "offset of " << C.Index;

  A.Insert(2, 3);  // the own size of 3 moves to 6
  EXPECT_EQ(A.Count(), 1000003);
  EXPECT_EQ(A.Size(3), 10);
  EXPECT_EQ(A.Size(6), 25);
  A.Remove(0, 5);  // 6 -> 1
  EXPECT_EQ(A.Size(1), 25);
  A.Move(1, 4);  // the moved item keeps its size; the ones between shift up
  EXPECT_EQ(A.Size(4), 25);
  EXPECT_EQ(A.Size(1), 10);
  // Four items of 10 and the moved one of 25 lie before index 5: 40 + 25 = 65.
  EXPECT_EQ(A.Offset(5), 65);
}

class Grids : public ControlsTest {
protected:
  // Without border and scroll bars the client area is exactly W x H, which the pixel numbers in
  // the tests rely on. The grid is shown and its messages are handled before it is returned, so
  // its window exists and has been laid out.
  TStringGrid* NewGrid(Integer Cols, Integer Rows, Integer W = 300, Integer H = 200) {
    Form = NewForm();
    auto* G = new TStringGrid(Form);
    G->SetParent(Form);
    G->SetBorderStyle(bsNone);
    G->SetScrollBars(ssNone);
    G->SetBounds(0, 0, W, H);
    G->SetColCount(Cols);
    G->SetRowCount(Rows);
    Form->Show();
    Application->ProcessMessages();
    return G;
  }
  // The form of the latest NewGrid call, which also owns that grid.
  TForm* Form = nullptr;
};

TEST_F(Grids, CellRectAndMouseToCellAgreeAcrossFixedAndScrolledCells) {
  TStringGrid* G = NewGrid(6, 20);  // 64 x 24 cells, 1-pixel lines
  G->SetColWidths(0, 30);
  G->SetTopRow(5);
  G->SetLeftCol(2);
  EXPECT_EQ(G->CellRect(0, 0), Rect(0, 0, 30, 24));
  // Column 0 takes 30 pixels and its line one more, so the first scrolled column starts at 31 and
  // ends at 31 + 64 = 95. Row 5 follows the fixed row in the same way, from 25 to 49.
  EXPECT_EQ(G->CellRect(2, 5), Rect(31, 25, 95, 49));
  EXPECT_EQ(G->CellRect(1, 5), TRect{});  // scrolled out of view
  // A line belongs to the cell before it: y = 24 is the line under row 0 and still hits row 0. At
  // 250, 199 the column is 5, which begins at 226, and the row is 5 + (199 - 25) / 25 = 11. Past
  // the last column, which ends with its line at 290, both results are -1 although a row exists at
  // that height.
  const struct {
    Integer X, Y, Col, Row;
  } Cases[] = {{5, 5, 0, 0}, {40, 30, 2, 5}, {100, 60, 3, 6}, {31, 24, 2, 0}, {250, 199, 5, 11}, {299, 100, -1, -1}};
  for (const auto& C : Cases) {
    // Starts from a value that is neither a cell nor the -1 for a miss, so a result left unwritten
    // shows up.
    Integer Col = -2, Row = -2;
    G->MouseToCell(C.X, C.Y, Col, Row);
    EXPECT_EQ(Col, C.Col) << C.X << "," << C.Y;
    EXPECT_EQ(Row, C.Row) << C.X << "," << C.Y;
  }
}

TEST_F(Grids, RightToLeftMirrorsCellsHitsAndThePaintedLayout) {
  TStringGrid* G = NewGrid(6, 20);  // 64 x 24 cells, 1-pixel lines, 300 wide
  G->SetColWidths(0, 30);
  G->SetLeftCol(2);
  G->SetFixedColor(clRed);
  G->SetBiDiMode(bdRightToLeft);
  EXPECT_TRUE(G->UseRightToLeftAlignment());
  // The same cells as left to right, mirrored in the 300 pixels.
  EXPECT_EQ(G->CellRect(0, 0), Rect(270, 0, 300, 24));
  // A mirrored rectangle runs from 300 - right to 300 - left: 31 to 95 becomes 205 to 269. The
  // rows are not affected; row 5 starts at 25 + 4 * 25 = 125.
  EXPECT_EQ(G->CellRect(2, 5), Rect(205, 125, 269, 149));
  // A pixel mirrors to 299 - x, so 294, 259, 199, 268 and 0 stand for 5, 40, 100, 31 and 299 of
  // the left-to-right test.
  const struct {
    Integer X, Y, Col, Row;
  } Cases[] = {{294, 5, 0, 0}, {259, 30, 2, 1}, {199, 60, 3, 2}, {268, 24, 2, 0}, {0, 100, -1, -1}};
  for (const auto& C : Cases) {
    Integer Col = -2, Row = -2;
    G->MouseToCell(C.X, C.Y, Col, Row);
    EXPECT_EQ(Col, C.Col) << C.X << "," << C.Y;
    EXPECT_EQ(Row, C.Row) << C.X << "," << C.Y;
  }
  // The fixed column is painted at the right edge, the grid's colour past
  // the last column at the left.
  G->SetColor(clWhite);
  G->Repaint();
  auto Img = CaptureControlImage(G);
  EXPECT_EQ(PixelAt(Img, 290, 50), RGB(255, 0, 0));
  EXPECT_EQ(PixelAt(Img, 5, 50), RGB(255, 255, 255));
  EXPECT_EQ(PixelAt(Img, 269, 50), RGB(0, 0, 0)) << "the fixed column's line stands left of it";
  // Read from a stored form; left to right again all is as before.
  EXPECT_EQ(GetEnumProp(G, "BiDiMode"), "bdRightToLeft");
  // Set by name, the way a stored form gives it, so the published property has to reach the same
  // setter and undo the mirroring.
  SetEnumProp(G, "BiDiMode", "bdLeftToRight");
  EXPECT_EQ(G->CellRect(0, 0), Rect(0, 0, 30, 24));
}

// Only bdRightToLeft swaps left and right; the other two right-to-left modes keep the alignment
// and add just the reading order. Centred text stays centred in all four.
TEST_F(Grids, ADirectionAdjustsTextFlagsAsTheModeSays) {
  TStringGrid* G = NewGrid(2, 2);
  const struct {
    TBiDiMode Mode;
    Cardinal Left, Right, Centre, ReadingOnly;
  } Cases[] = {
      {bdLeftToRight, DT_LEFT, DT_RIGHT, DT_CENTER, 0},
      {bdRightToLeft, DT_RIGHT | DT_RTLREADING, DT_LEFT | DT_RTLREADING, DT_CENTER | DT_RTLREADING, DT_RTLREADING},
      {bdRightToLeftNoAlign, DT_LEFT | DT_RTLREADING, DT_RIGHT | DT_RTLREADING, DT_CENTER | DT_RTLREADING,
       DT_RTLREADING},
      {bdRightToLeftReadingOnly, DT_LEFT | DT_RTLREADING, DT_RIGHT | DT_RTLREADING, DT_CENTER | DT_RTLREADING,
       DT_RTLREADING},
  };
  for (const auto& C : Cases) {
    G->SetBiDiMode(C.Mode);
    // DT_VCENTER has nothing to do with direction and must come through unchanged.
    EXPECT_EQ(G->DrawTextBiDiModeFlags(DT_LEFT | DT_VCENTER), C.Left | DT_VCENTER) << Integer(C.Mode);
    EXPECT_EQ(G->DrawTextBiDiModeFlags(DT_RIGHT), C.Right) << Integer(C.Mode);
    EXPECT_EQ(G->DrawTextBiDiModeFlags(DT_CENTER), C.Centre) << Integer(C.Mode);
    EXPECT_EQ(G->DrawTextBiDiModeFlagsReadingOnly(), C.ReadingOnly) << Integer(C.Mode);
    EXPECT_EQ(G->UseRightToLeftAlignment(), C.Mode == bdRightToLeft);
  }
}

TEST_F(Grids, ASingleBorderIsASunkenEdgeIn3DAndAPlainLineWithoutOnTheSameWindow) {
  TStringGrid* G = NewGrid(3, 3);
  G->SetBorderStyle(bsSingle);
  Application->ProcessMessages();
  // Read after the border style is set, as the comparison below is about the change of Ctl3D
  // alone.
  const HWND Wnd = G->Handle();
  EXPECT_TRUE(GetWindowExStyle(Wnd) & WS_EX_CLIENTEDGE);
  EXPECT_FALSE(GetWindowStyle(Wnd) & WS_BORDER);
  // The sunken edge takes two pixels on each side, 300 - 4 = 296. The plain line takes one, which
  // gives the 298 further down.
  EXPECT_EQ(G->ClientWidth(), 296);
  EXPECT_EQ(PixelAt(GetWindowFrameImage(Wnd), 1, 1), RGB(105, 105, 105));

  G->SetCtl3D(false);
  EXPECT_EQ(G->Handle(), Wnd) << "the frame changes without a new window";
  EXPECT_FALSE(GetWindowExStyle(Wnd) & WS_EX_CLIENTEDGE);
  EXPECT_TRUE(GetWindowStyle(Wnd) & WS_BORDER);
  EXPECT_EQ(G->ClientWidth(), 298);
  Application->ProcessMessages();
  auto Img = GetWindowFrameImage(Wnd);
  // Opposite corners of the 300 x 200 window, so the line is known to run round the whole frame
  // and not just along the top and left.
  EXPECT_EQ(PixelAt(Img, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(PixelAt(Img, 299, 199), RGB(0, 0, 0));
  EXPECT_NE(PixelAt(Img, 1, 1), RGB(105, 105, 105));
}

TEST_F(Grids, AMillionRowsScrollAtOnceThroughABarOf128Steps) {
  TStringGrid* G = NewGrid(3, 1000000);
  G->SetScrollBars(ssVertical);
  Application->ProcessMessages();
  SCROLLINFO SI;
  SI.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(G->Handle(), SB_VERT, SI));
  EXPECT_EQ(SI.nMax, 127);
  EXPECT_EQ(SI.nPos, 0);
  // The highest top row is the one that puts the last row at the bottom of the view, not the last
  // row itself.
  const Integer MaxTop = 1000000 - G->VisibleRowCount();
  G->Perform(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 127));
  EXPECT_EQ(G->TopRow(), MaxTop);
  EXPECT_EQ(G->LastVisibleRow(), 999999);
  G->Perform(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 64));
  // The bar's 0 to 127 is spread over the top rows from 1, the first row below the fixed one, to
  // MaxTop. Step 64 lands just under row 504,000; one row of tolerance allows for rounding.
  EXPECT_NEAR(G->TopRow(), 1 + Int64(MaxTop - 1) * 64 / 127, 1);
  ASSERT_TRUE(GetScrollInfo(G->Handle(), SB_VERT, SI));
  // The position is worked out from the top row again, so rounding must bring it back to the step
  // that was asked for and the thumb does not jump.
  EXPECT_EQ(SI.nPos, 64);
  G->SetCells(1, 999999, "last");
  G->FocusCell(1, 999999, true);
  EXPECT_EQ(G->Cells(1, G->Row()), "last");
  // Row 999999 is fully in view with MaxTop at the top, so focusing it must not scroll any
  // further.
  EXPECT_EQ(G->TopRow(), MaxTop);
}

TEST_F(Grids, KeysMoveTheCurrentCellWithinTheNormalCells) {
  TStringGrid* G = NewGrid(5, 30);
  G->SetFocus();
  const Integer Page = G->VisibleRowCount();
  // The steps build on one another, starting from cell 1, 1. Right at the last column and Left at
  // column 1 change nothing, since column 0 is fixed. With Ctrl, Home and End go to the first and
  // last normal cell of the whole grid.
  const struct {
    Word Key;
    bool Ctrl;
    Integer Col, Row;
  } Steps[] = {{VK_RIGHT, false, 2, 1}, {VK_DOWN, false, 2, 2},  {VK_END, false, 4, 2},     {VK_RIGHT, false, 4, 2},
               {VK_HOME, false, 1, 2},  {VK_LEFT, false, 1, 2},  {VK_NEXT, false, 1, 2 + Page}, {VK_END, true, 4, 29},
               {VK_HOME, true, 1, 1},   {VK_UP, false, 1, 1}};
  for (const auto& S : Steps) {
    if (S.Ctrl) SendKeyStroke(S.Key, {VK_CONTROL});
    else SendKeyStroke(S.Key);
    Application->ProcessMessages();
    EXPECT_EQ(G->Col(), S.Col) << "key " << S.Key;
    EXPECT_EQ(G->Row(), S.Row) << "key " << S.Key;
  }
}

TEST_F(Grids, MouseSizesAColumnAndMovesARowWithItsContents) {
  TStringGrid* G = NewGrid(4, 6);
  G->SetOptions(G->Options() + TGridOptions{goColSizing, goRowMoving});
  G->SetCells(1, 2, "two");
  G->SetCells(1, 4, "four");
  G->SetRowHeights(2, 40);
  // Drag the right edge of column 1 (x = 65 + 63) 20 pixels to the right.
  const Integer Edge = G->CellRect(1, 0).Right - 1;
  SendMouseInput(WM_MOUSEMOVE, ScreenOf(G, Edge, 5));
  SendMouseInput(WM_LBUTTONDOWN, ScreenOf(G, Edge, 5), MK_LBUTTON);
  SendMouseInput(WM_MOUSEMOVE, ScreenOf(G, Edge + 20, 5), MK_LBUTTON);
  SendMouseInput(WM_LBUTTONUP, ScreenOf(G, Edge + 20, 5));
  EXPECT_EQ(G->ColWidths(1), 84);
  // Drag row 2 by its fixed cell onto row 4.
  const TRect From = G->CellRect(0, 2), To = G->CellRect(0, 4);
  Click(G, From.Left + 5, From.Top + 5);
  SendMouseInput(WM_LBUTTONDOWN, ScreenOf(G, From.Left + 5, From.Top + 5), MK_LBUTTON);
  SendMouseInput(WM_MOUSEMOVE, ScreenOf(G, To.Left + 5, To.Top + 5), MK_LBUTTON);
  SendMouseInput(WM_LBUTTONUP, ScreenOf(G, To.Left + 5, To.Top + 5));
  EXPECT_EQ(G->Cells(1, 4), "two");
  // Rows 3 and 4 move up by one to fill the gap, so the text of row 4 is now in row 3.
  EXPECT_EQ(G->Cells(1, 3), "four");
  EXPECT_EQ(G->RowHeights(4), 40);  // the height travels with the row
  EXPECT_EQ(G->RowHeights(2), G->DefaultRowHeight());
}

TEST_F(Grids, TypingOpensTheEditorWhoseTextReachesTheCellEscapeRestoresIt) {
  TStringGrid* G = NewGrid(4, 6);
  G->SetOptions(G->Options() + TGridOptions{goEditing});
  G->SetCells(2, 2, "old");
  std::vector<std::string> Set;
  G->SetOnSetEditText([&](TObject*, Integer, Integer, const std::string& V) { Set.push_back(V); });
  G->FocusCell(2, 2, true);
  G->SetFocus();
  // The first character opens the editor and replaces the old text, which is why the cell holds
  // "ab" and not "oldab".
  SendKeyStroke('A', {}, u"a");
  SendKeyStroke('B', {}, u"b");
  Application->ProcessMessages();
  ASSERT_TRUE(G->EditorMode());
  ASSERT_TRUE(G->InplaceEditor()->Visible());
  EXPECT_EQ(G->InplaceEditor()->BoundsRect(), G->CellRect(2, 2));
  // The text reaches the cell while the editor is still open, so Escape has to put the earlier
  // text back rather than merely drop the edit.
  EXPECT_EQ(G->Cells(2, 2), "ab");
  ASSERT_FALSE(Set.empty());
  EXPECT_EQ(Set.back(), "ab");
  SendKeyStroke(VK_ESCAPE);
  Application->ProcessMessages();
  EXPECT_FALSE(G->EditorMode());
  EXPECT_EQ(G->Cells(2, 2), "old");
  // Enter on a kept edit: the text stays and the grid has the focus back.
  SendKeyStroke(VK_F2);
  SendKeyStroke(VK_END);
  SendKeyStroke('X', {}, u"x");
  SendKeyStroke(VK_RETURN);
  Application->ProcessMessages();
  EXPECT_FALSE(G->EditorMode());
  EXPECT_EQ(G->Cells(2, 2), "oldx");
  EXPECT_TRUE(G->Focused());
}

TEST_F(Grids, TextsAndObjectsStayWithTheirCellsThroughCountChangesAndMoves) {
  TStringGrid G(nullptr);
  G.SetColCount(4);
  G.SetRowCount(1000);
  TObject Tag1, Tag2;
  // Each row has one text, in column R % 4, with 0, 9 or 18 dots after it so that lengths differ.
  // Row 5, for example, gets 5 % 3 * 9 = 18 dots in column 1.
  for (Integer R = 0; R < 1000; ++R) G.SetCells(R % 4, R, "r" + std::to_string(R) + std::string(R % 3 * 9, '.'));
  G.SetObjects(2, 6, &Tag1);
  G.SetObjects(3, 7, &Tag2);
  G.MoveRow(6, 1);       // row 6 becomes row 1, rows 1..5 move down
  G.MoveColumn(2, 0);    // column 2 becomes column 0
  EXPECT_EQ(G.Cells(0, 1), "r6");
  EXPECT_EQ(G.Objects(0, 1), &Tag1);
  // Row 5 moved down to row 6, and its column 1 became column 2 when the old column 2 went to the
  // front.
  EXPECT_EQ(G.Cells(2, 6), "r5..................");
  // A column read for many rows at once, in any order, as single reads give it.
  std::vector<Integer> Rows(1000);
  // 7 and 1000 have no common factor, so each row comes up exactly once, in scattered order: 999,
  // 992, 985 and so on.
  for (Integer R = 0; R < 1000; ++R) Rows[size_t(R)] = 999 - (R * 7) % 1000;
  // The views hold no text of their own, so they are compared before the grid is changed again.
  std::vector<std::string_view> Views(Rows.size());
  G.ColumnViews(2, Rows.data(), Rows.size(), Views.data());
  for (size_t I = 0; I < Rows.size(); ++I) ASSERT_EQ(Views[I], G.CellView(2, Rows[I])) << Rows[I];
  // Row 1000 is one past the end. A single bad row makes the call throw, even though row 3 is
  // valid.
  const Integer Outside[] = {3, 1000};
  EXPECT_THROW(G.ColumnViews(2, Outside, 2, Views.data()), ERangeError);
  G.SetColCount(3);      // column 3 goes, with its object
  // The neighbouring column must not take over the object of the removed one.
  EXPECT_EQ(G.Objects(2, 7), nullptr);
  G.SetRowCount(10);     // most of the rows go: the rest is laid out anew
  EXPECT_EQ(G.Objects(0, 1), &Tag1);
  EXPECT_EQ(G.Cells(0, 1), "r6");
  // Row 9 lay below the moved rows and kept its number; its text went from column 1 to column 2
  // with the column move.
  EXPECT_EQ(G.Cells(2, 9), "r9");
  G.SetRowCount(12);
  EXPECT_EQ(G.Cells(1, 11), "");  // new rows are empty
  EXPECT_EQ(G.Cells(2, 9), "r9");
}

TEST_F(Grids, CountsRejectFixedCountsThatLeaveNoCell) {
  TStringGrid* G = NewGrid(3, 3);
  // At least one normal row must remain, so a fixed count equal to the row count is refused, as is
  // a negative one.
  EXPECT_THROW(G->SetFixedRows(3), EInvalidGridOperation);
  EXPECT_THROW(G->SetFixedCols(-1), EInvalidGridOperation);
  EXPECT_THROW(G->Cells(3, 0), ERangeError);
  // Lowering the count is not refused: the fixed rows shrink to 0 and the current row moves to the
  // one row left.
  G->SetRowCount(1);  // the fixed row gives way
  EXPECT_EQ(G->FixedRows(), 0);
  EXPECT_EQ(G->Row(), 0);
}

}  // namespace

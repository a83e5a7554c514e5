// Counts, fixed areas and headers of the grid control.
#include "tests/grid/GridTestSupport.h"

#include <string>

namespace {

using Dimensions = GridTest;

TEST_F(Dimensions, FixedRowsAndColumnsThatStayFixed) {
  const struct {
    const char* Name;
    bool RowAlways, ColAlways;
    Integer Rows, Cols, FixedRows, FixedCols;
  } Cases[] = {
      {"shrunk to one row, the row reads fixed", true, false, 1, 3, 1, 1},
      {"shrunk to one row without the switch", false, false, 1, 3, 0, 1},
      {"grown again, the header row is fixed again", true, false, 5, 3, 1, 1},
      {"any column count above 1 forces one fixed column", false, true, 5, 4, 0, 1},
      {"one column reads as fixed with the switch", false, true, 5, 1, 0, 1},
      {"one column without the switch", false, false, 5, 1, 0, 0},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TExtStringGrid G(nullptr);
    G.SetColCount(5);
    G.SetRowCount(5);
    G.SetFixedCols(2);
    G.SetFixedCols(1);
    G.SetFixedRowAlways(C.RowAlways);
    G.SetFixedColAlways(C.ColAlways);
    G.SetRowCount(1);
    G.SetRowCount(C.Rows);
    G.SetColCount(C.Cols);
    EXPECT_EQ(G.FixedRows(), C.FixedRows);
    EXPECT_EQ(G.FixedCols(), C.FixedCols);
    EXPECT_EQ(G.BaseRowCount(), C.Rows);
  }
  // A fixed column count set by hand gives way to one with the switch.
  TExtStringGrid G(nullptr);
  G.SetColCount(5);
  G.SetFixedCols(3);
  G.SetFixedColAlways(true);
  G.SetColCount(6);
  EXPECT_EQ(G.FixedCols(), 1);
}

TEST_F(Dimensions, HeadersWidthsAndTheLastNormalRow) {
  TExtStringGrid G(nullptr);
  G.SetColCount(3);
  G.SetRowCount(4);
  G.ColumnHeaders()->Add("#");
  G.ColumnHeaders()->Add("a\\nb");
  G.ColumnHeaders()->Add("c");
  G.ColumnHeaders()->Add("past the columns");
  EXPECT_EQ(G.RawCellText(1, 0), "a\rb");  // two lines
  EXPECT_EQ(G.RawCellText(2, 0), "c");
  G.SetFixedRows(0);
  G.SetRawCellText(1, 0, "data");
  G.ColumnHeaders()->Add("more");  // no fixed row: row 0 stays as it is
  EXPECT_EQ(G.RawCellText(1, 0), "data");
  G.SetFixedRows(1);

  const Integer Before = G.ColWidths(0);
  G.SetFixedColWidth(Before + 40);  // only the designer sets it
  EXPECT_EQ(G.ColWidths(0), Before);

  // The only normal row is emptied, not removed; with FixedRowAlways it goes.
  G.SetRowCount(2);
  G.SetRawCellText(1, 1, "x");
  Integer Deleted = -1;
  G.SetOnAutoDeleteRow([&](TObject*, Integer ARow) { Deleted = ARow; });
  G.AutoDeleteRow(1);
  EXPECT_EQ(G.RowCount(), 2);
  EXPECT_EQ(G.RawCellText(1, 1), "");
  EXPECT_EQ(Deleted, 1);
  G.SetFixedRowAlways(true);
  G.AutoDeleteRow(1);
  EXPECT_EQ(G.RowCount(), 1);
  EXPECT_EQ(G.FixedRows(), 1);
}

TEST_F(Dimensions, RowsInsertAndRemoveWholeWithTheirHeightsAndProperties) {
  TExtStringGrid G(nullptr);
  G.SetColCount(3);
  G.SetRowCount(10);
  for (Integer R = 0; R < 10; ++R) G.SetRawCellText(1, R, "r" + std::to_string(R));
  G.SetRowHeights(2, 40);
  G.SetRowHeights(7, 33);
  G.EnsureCellProps(1, 2)->SetBrushColor(clRed);
  G.InsertRows(2, 3);
  EXPECT_EQ(G.RowCount(), 13);
  for (Integer R = 2; R <= 4; ++R) {
    EXPECT_EQ(G.RawCellText(1, R), "");
    EXPECT_EQ(G.RowHeights(R), G.DefaultRowHeight());
    EXPECT_FALSE(G.CellPropsAssigned(1, R));
  }
  EXPECT_EQ(G.RawCellText(1, 5), "r2");
  EXPECT_EQ(G.RowHeights(5), 40);
  ASSERT_TRUE(G.CellPropsAssigned(1, 5));
  EXPECT_EQ(G.RawCellProps(1, 5)->OwnerRow(), 5);

  // Removing two rows above the current row keeps the same data row current.
  G.FocusCell(1, 10, true);  // "r7"
  G.RemoveRows(2, 2);
  EXPECT_EQ(G.RawCellText(1, G.Row()), "r7");
  EXPECT_EQ(G.RowHeights(G.Row()), 33);
  EXPECT_EQ(G.RowHeights(3), 40);  // "r2" kept its height too
  // Removing the current last row moves to the new last row.
  G.FocusCell(1, G.RowCount() - 1, true);
  G.RemoveRows(G.RowCount() - 1, 1);
  EXPECT_EQ(G.Row(), G.RowCount() - 1);

  // With the floating footer the new row goes before the footer row.
  G.SetRawCellText(1, G.RowCount() - 1, "footer");
  G.FloatingFooter()->SetVisible(true);
  G.AddRow();
  EXPECT_EQ(G.RawCellText(1, G.RowCount() - 1), "footer");
  EXPECT_EQ(G.RawCellText(1, G.RowCount() - 2), "");
}

}  // namespace

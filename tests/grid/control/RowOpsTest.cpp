// Row and column operations: what travels with a moved row or column (cell
// objects, merges, marks, hidden-row records, heights and widths), merges
// cut by an operation, removal of marked rows and the footer round removal.
#include "tests/grid/GridTestSupport.h"

#include <string>
#include <vector>

namespace {

using RowOps = GridTest;

// Column 1 reads "r<row>".
std::unique_ptr<TExtStringGrid> RowOpsGrid(Integer Rows, Integer Cols = 3) {
  auto G = std::make_unique<TExtStringGrid>(nullptr);
  G->SetColCount(Cols);
  G->SetRowCount(Rows);
  for (Integer R = 0; R < Rows; ++R) G->SetRawCellText(1, R, "r" + std::to_string(R));
  return G;
}

std::vector<std::string> RowOpsColumn(TExtStringGrid& G, Integer C) {
  std::vector<std::string> S;
  for (Integer R = 0; R < G.RowCount(); ++R) S.push_back(G.RawCellText(C, R));
  return S;
}

TEST_F(RowOps, InsertedRowsMoveCheckBoxesMergesMarksAndHiddenRecords) {
  auto G = RowOpsGrid(10);
  G->MouseActions()->SetDisjunctRowSelect(true);
  G->PlaceCellCheckBox(2, 6, true, false);
  G->MergeCellRange(0, 7, 2, 2);  // rows 7 and 8, columns 0 and 1
  G->SetRowSelected(3, true);
  G->SetRowSelected(4, true);
  G->SetRowSelected(7, true);
  G->HideRowRange(9, 9);  // real row 9 kept aside
  G->InsertRows(2, 3);
  EXPECT_EQ(G->RowCount(), 12);
  bool State = false;
  EXPECT_TRUE(G->GetCellCheckState(2, 9, State));
  EXPECT_TRUE(State);
  EXPECT_FALSE(G->CellIsCheckBox(2, 6));
  EXPECT_EQ(G->MergedCellSpan(0, 10), (TPoint{1, 1}));
  EXPECT_EQ(G->BaseCellOf(1, 11), (TPoint{0, 10}));
  for (Integer R = 0; R < G->RowCount(); ++R) EXPECT_EQ(G->RowSelected(R), R == 6 || R == 7 || R == 10) << R;
  EXPECT_EQ(static_cast<TGridItem*>(G->HiddenRows()->Items(0))->Idx(), 12);
  // The marks stayed with their rows: exactly those three go.
  G->RemoveSelectedRows();
  EXPECT_EQ(RowOpsColumn(*G, 1), (std::vector<std::string>{"r0", "r1", "", "", "", "r2", "r5", "r6", "r8"}));
  EXPECT_EQ(static_cast<TGridItem*>(G->HiddenRows()->Items(0))->Idx(), 9);
  G->UnhideAllRows();
  EXPECT_EQ(G->RawCellText(1, 9), "r9");
}

TEST_F(RowOps, AnOperationCuttingAMergeSplitsItFirst) {
  auto G = RowOpsGrid(10);
  G->MergeCellRange(1, 2, 1, 3);  // rows 2..4
  G->InsertRows(3, 1);
  EXPECT_FALSE(G->CellIsMerged(1, 2));
  EXPECT_FALSE(G->CellIsMerged(1, 4));
  EXPECT_EQ(G->RawCellText(1, 4), "r3");

  G->MergeCellRange(1, 6, 1, 3);  // rows 6..8
  G->RemoveRows(8, 1);
  for (Integer R = 5; R < G->RowCount(); ++R) EXPECT_FALSE(G->CellIsMerged(1, R)) << R;
  // A merge that goes whole or stays whole is kept.
  G->MergeCellRange(1, 1, 1, 2);
  G->MergeCellRange(1, 5, 1, 2);
  G->RemoveRows(3, 2);
  EXPECT_EQ(G->MergedCellSpan(1, 1), (TPoint{0, 1}));
  EXPECT_EQ(G->MergedCellSpan(1, 3), (TPoint{0, 1}));

  // Columns the same way.
  G->MergeCellRange(0, 0, 3, 1);
  G->InsertCols(1, 1);
  EXPECT_FALSE(G->CellIsMerged(0, 0));
  EXPECT_FALSE(G->CellIsMerged(3, 0));
}

TEST_F(RowOps, RemovingPastTheLastRowClampsAndLeavesTheGridLive) {
  auto G = RowOpsGrid(8);
  G->FloatingFooter()->SetVisible(true);
  G->DeleteRowRange(5, 100);
  EXPECT_EQ(G->RowCount(), 5);
  EXPECT_TRUE(G->FloatingFooter()->Visible());
  EXPECT_EQ(G->UpdateDepth(), 0);
  G->RemoveRows(G->RowCount(), 3);  // beyond: nothing
  EXPECT_EQ(G->RowCount(), 5);
}

TEST_F(RowOps, RemovingSelectedRowsTakesTheMarksOrTheSelectionInOnePass) {
  auto G = RowOpsGrid(10);
  G->SetRowHeights(8, 44);
  G->MouseActions()->SetDisjunctRowSelect(true);
  for (Integer R : {3, 4, 7}) G->SetRowSelected(R, true);
  G->FocusCell(1, 8, true);
  G->RemoveSelectedRows();
  EXPECT_EQ(RowOpsColumn(*G, 1), (std::vector<std::string>{"r0", "r1", "r2", "r5", "r6", "r8", "r9"}));
  EXPECT_EQ(G->RawCellText(1, G->Row()), "r8");
  EXPECT_EQ(G->RowHeights(5), 44);
  for (Integer R = 0; R < G->RowCount(); ++R) EXPECT_FALSE(G->RowSelected(R));

  G->MouseActions()->SetDisjunctRowSelect(false);
  G->SetSelection({1, 2, 2, 3});
  G->RemoveSelectedRows();
  EXPECT_EQ(RowOpsColumn(*G, 1), (std::vector<std::string>{"r0", "r1", "r6", "r8", "r9"}));
}

TEST_F(RowOps, ColumnsMoveWithWidthsPropertiesAndMarks) {
  auto G = RowOpsGrid(4, 5);
  for (Integer C = 0; C < 5; ++C) G->SetRawCellText(C, 2, "c" + std::to_string(C));
  G->SetColWidths(2, 90);
  G->SetColWidths(3, 30);
  G->EnsureCellProps(3, 2)->SetBrushColor(clRed);
  G->SetColSelected(3, true);
  G->RemoveCols(1, 1);
  EXPECT_EQ(G->RawCellText(1, 2), "c2");
  EXPECT_EQ(G->ColWidths(1), 90);
  EXPECT_EQ(G->ColWidths(2), 30);
  ASSERT_TRUE(G->CellPropsAssigned(2, 2));
  EXPECT_EQ(G->RawCellProps(2, 2)->BrushColor(), clRed);
  EXPECT_TRUE(G->ColSelected(2));
  G->InsertCols(1, 2);
  EXPECT_EQ(G->ColCount(), 6);
  EXPECT_EQ(G->RawCellText(1, 2), "");
  EXPECT_EQ(G->ColWidths(1), G->DefaultColWidth());
  EXPECT_EQ(G->RawCellText(3, 2), "c2");
  EXPECT_EQ(G->ColWidths(4), 30);
  EXPECT_EQ(G->RawCellProps(4, 2)->BrushColor(), clRed);
  EXPECT_EQ(G->RawCellProps(4, 2)->OwnerCol(), 4);
  EXPECT_TRUE(G->ColSelected(4));
}

TEST_F(RowOps, AColouredMergeShowsAtItsNewPlaceAfterInsertAndSort) {
  TExtStringGrid* G = NewGrid(4, 8, 330, 200);
  for (Integer R = 1; R < 8; ++R) G->SetRawCellText(2, R, std::to_string(9 - R));
  G->MergeCellRange(1, 2, 1, 2);  // rows 2 and 3 of column 1
  G->EnsureCellProps(1, 2)->SetBrushColor(clRed);
  G->InsertRows(1, 2);  // the block moves to rows 4 and 5
  auto Img = Shot(G);
  const Integer X = (G->CellRect(1, 0).Left + G->CellRect(1, 0).Right) / 2;
  EXPECT_EQ(PixelAt(Img, X, G->CellRect(1, 4).Top + 3), RGB(255, 0, 0));
  EXPECT_EQ(PixelAt(Img, X, G->CellRect(1, 5).Bottom - 3), RGB(255, 0, 0));
  EXPECT_NE(PixelAt(Img, X, G->CellRect(1, 2).Top + 3), RGB(255, 0, 0));
  // Sorting by column 2 (the two new empty rows, then "8" down to "2")
  // turns the block's rows round: it is split, its colour stays with its row.
  G->SortSettings()->SetColumn(2);
  G->SortByColumn();
  EXPECT_EQ(G->RawCellText(2, 3), "2");
  EXPECT_EQ(G->RawCellText(2, 8), "7");
  EXPECT_FALSE(G->CellIsMerged(1, 8));
  EXPECT_FALSE(G->CellIsMerged(1, 7));
  Img = Shot(G);
  EXPECT_EQ(PixelAt(Img, X, G->CellRect(1, 8).Top + 3), RGB(255, 0, 0));
  EXPECT_NE(PixelAt(Img, X, G->CellRect(1, 7).Top + 3), RGB(255, 0, 0));
  HoldForLooking();
}

}  // namespace

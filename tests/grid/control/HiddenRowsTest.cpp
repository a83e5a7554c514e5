// Hidden rows and outline nodes: the display/real mapping, rows that come
// back whole (texts, heights, check boxes, colours, nested nodes), ranges
// overlapping hidden rows, and the node operations.
#include "tests/grid/GridTestSupport.h"

#include <string>
#include <vector>

namespace {

// A grid whose column 1 reads "r<real row>".
std::unique_ptr<TExtStringGrid> RowsGrid(Integer Rows) {
  auto G = std::make_unique<TExtStringGrid>(nullptr);
  G->SetColCount(3);
  G->SetRowCount(Rows);
  for (Integer R = 0; R < Rows; ++R) G->SetRawCellText(1, R, "r" + std::to_string(R));
  return G;
}

// The real rows shown, in order.
std::vector<std::string> Shown(TExtStringGrid& G) {
  std::vector<std::string> S;
  for (Integer R = 0; R < G.RowCount(); ++R) S.push_back(G.RawCellText(1, R));
  return S;
}

void MakeNode(TExtStringGrid& G, Integer Row, Integer Span, Integer Level = 1) {
  TCellGraphic* N = G.CreateCellGraphic(0, Row);
  N->SetCellType(ctNode);
  N->SetCellIndex(Span);
  G.EnsureCellProps(0, Row)->SetNodeLevel(Level);
}

using HiddenRows = GridTest;

TEST_F(HiddenRows, HidingMapsDisplayAndRealRows) {
  auto G = RowsGrid(10);
  G->HideRowRange(5, 7);
  EXPECT_EQ(G->RowCount(), 7);
  EXPECT_EQ(G->RawCellText(1, 5), "r8");
  EXPECT_EQ(G->RealRowOf(5), 8);
  EXPECT_EQ(G->DisplayRowOf(8), 5);
  EXPECT_EQ(G->RealRowOf(4), 4);
  EXPECT_TRUE(G->IsHiddenRow(6));
  EXPECT_FALSE(G->IsHiddenRow(8));
  EXPECT_EQ(G->HiddenRowCount(), 3);
  // The collection shows the rows with their texts.
  ASSERT_EQ(G->HiddenRows()->Count(), 3);
  auto* Item = static_cast<TGridItem*>(G->HiddenRows()->Items(1));
  EXPECT_EQ(Item->Idx(), 6);
  EXPECT_EQ(Item->Items()->Strings(1), "r6");

  // A range overlapping hidden rows hides only the shown ones, each from its own row.
  G->HideRowRange(3, 8);
  EXPECT_EQ(Shown(*G), (std::vector<std::string>{"r0", "r1", "r2", "r9"}));
  EXPECT_EQ(G->HiddenRowCount(), 6);
  // Showing a range whose first row is shown changes nothing.
  G->UnhideRowRange(2, 8);
  EXPECT_EQ(G->RowCount(), 4);
  G->UnhideRowRange(5, 6);
  EXPECT_EQ(Shown(*G), (std::vector<std::string>{"r0", "r1", "r2", "r5", "r6", "r9"}));
  G->UnhideAllRows();
  EXPECT_EQ(G->RowCount(), 10);
  for (Integer R = 0; R < 10; ++R) EXPECT_EQ(G->RawCellText(1, R), "r" + std::to_string(R));
}

TEST_F(HiddenRows, RowsComeBackWithHeightsCheckBoxesColoursAndNestedNodes) {
  auto G = RowsGrid(12);
  MakeNode(*G, 1, 6);       // rows 1..6
  MakeNode(*G, 3, 3, 2);    // nested: rows 3..5
  G->PlaceCellCheckBox(2, 4, true, false);
  G->EnsureCellProps(1, 5)->SetBrushColor(clRed);
  G->SetRowHeights(4, 40);
  G->MergeCellRange(2, 8, 1, 3);  // rows 8..10: cut by the list below, split first

  auto Check = [&](const char* When) {
    SCOPED_TRACE(When);
    ASSERT_EQ(G->RowCount(), 12);
    for (Integer R = 0; R < 12; ++R) EXPECT_EQ(G->RawCellText(1, R), "r" + std::to_string(R));
    EXPECT_EQ(G->CellTypeOf(2, 4), ctCheckBox);
    EXPECT_EQ(G->RowHeights(4), 40);
    ASSERT_TRUE(G->CellPropsAssigned(1, 5));
    EXPECT_EQ(G->RawCellProps(1, 5)->BrushColor(), clRed);
    EXPECT_TRUE(G->IsNodeRow(3));
    EXPECT_EQ(G->NodeLevelOf(3), 2);
    EXPECT_TRUE(G->IsNodeRow(1));
  };
  G->ContractNode(3);
  EXPECT_EQ(G->RowCount(), 10);
  G->ContractNode(1);
  EXPECT_EQ(Shown(*G), (std::vector<std::string>{"r0", "r1", "r7", "r8", "r9", "r10", "r11"}));
  G->ExpandNode(1);
  Check("after contract and expand");
  EXPECT_FALSE(G->NodeContracted(3));  // the nested node comes back open
  G->HideRowList({2, 4, 9});
  EXPECT_EQ(G->RowCount(), 9);
  EXPECT_FALSE(G->CellIsMerged(2, 8));  // the block would have been cut
  G->UnhideAllRows();
  Check("after a list hidden and all shown");
  G->ContractAllNodes();
  G->ExpandAllNodes();
  Check("after all contracted and expanded");
}

TEST_F(HiddenRows, ContractAllExpandOneAndTheNodeGlyph) {
  auto G = RowsGrid(8);
  MakeNode(*G, 1, 3);
  MakeNode(*G, 4, 3);
  G->ContractAllNodes();
  EXPECT_EQ(Shown(*G), (std::vector<std::string>{"r0", "r1", "r4", "r7"}));
  EXPECT_TRUE(G->NodeContracted(1));
  G->CellNode()->SetExpandOne(true);
  G->ExpandNode(1);
  EXPECT_EQ(Shown(*G), (std::vector<std::string>{"r0", "r1", "r2", "r3", "r4", "r7"}));
  G->ExpandNode(4);  // only this one stays open
  EXPECT_EQ(Shown(*G), (std::vector<std::string>{"r0", "r1", "r4", "r5", "r6", "r7"}));
  MakeNode(*G, 2, 1, 2);
  for (Integer X : {16, 17, 31, 32}) EXPECT_EQ(G->PointOnNodeGlyph(2, X), X > 16 && X < 32) << X;
  EXPECT_EQ(G->NodeLineKind(1), 0);
  EXPECT_EQ(G->NodeSpanOf(3), -1);
}

}  // namespace

// Merged blocks: text through the base cell, the span encoding, splitting,
// overlapping merges, blocks past the grid, and keys that treat a block as
// one cell.
#include "tests/grid/GridTestSupport.h"

#include <functional>
#include <string>

namespace {

// One cell's merge state, flat enough to compare. A plain cell reads as base with both spans at
// -1, which is also what a split has to leave behind.
struct TSpans {
  bool Base;
  Integer X, Y;
};

TSpans SpansOf(TBaseGrid& G, Integer C, Integer R) {
  const TCellProperties* P = G.RawCellProps(C, R);
  // A cell with no stored properties counts as plain, so the split check holds whether the grid
  // drops the properties or resets them.
  if (!P) return {true, -1, -1};
  return {P->IsBaseCell(), P->CellSpanX(), P->CellSpanY()};
}

using Merges = GridTest;

TEST_F(Merges, BlocksKeepTheirEncodingThroughMergeSplitAndOverlap) {
  const struct {
    const char* Name;
    std::function<void(TExtStringGrid&)> Do;
    std::function<void(TExtStringGrid&)> Check;
  } Cases[] = {
      {"covered cells read and write their base",
       [](TExtStringGrid& G) {
         G.MergeCellRange(1, 1, 3, 2);
         G.SetRawCellText(1, 1, "base");
         // Raw access does not go through the block: this text lands in the covered cell itself,
         // and the reads below must not show it.
         G.SetRawCellText(2, 2, "lost");
       },
       [](TExtStringGrid& G) {
         for (Integer R = 1; R <= 2; ++R)
           for (Integer C = 1; C <= 3; ++C) EXPECT_EQ(G.ReadCellText(C, R), "base") << C << "," << R;
         // (3, 2) resolves to its base (1, 1), so the text is stored there and the covered cell's
         // own raw text stays empty.
         G.WriteCellText(3, 2, "new");
         EXPECT_EQ(G.RawCellText(1, 1), "new");
         EXPECT_EQ(G.RawCellText(3, 2), "");
         // The span counts the cells beyond the base, so a 3 x 2 block gives {2, 1}, and a covered
         // cell answers for its whole block.
         EXPECT_EQ(G.MergedCellSpan(3, 2), (TPoint{2, 1}));
         EXPECT_TRUE(G.CellIsMergedX(2, 2));
         EXPECT_TRUE(G.CellIsMergedY(3, 1));
         EXPECT_EQ(G.BaseCellOf(3, 2), (TPoint{1, 1}));
       }},
      {"a 1 x 1 block is not merged",
       [](TExtStringGrid& G) { G.MergeCellRange(2, 2, 1, 1); },
       [](TExtStringGrid& G) {
         EXPECT_FALSE(G.CellIsMerged(2, 2));
         EXPECT_TRUE(G.CellIsBase(2, 2));
         EXPECT_EQ(G.MergedCellSpan(2, 2), (TPoint{0, 0}));
       }},
      {"a split from a covered cell restores the whole block",
       [](TExtStringGrid& G) {
         G.MergeCellRange(1, 1, 2, 2);
         G.SplitMergedCell(2, 2);
       },
       [](TExtStringGrid& G) {
         for (Integer R = 1; R <= 2; ++R)
           for (Integer C = 1; C <= 2; ++C) {
             const TSpans S = SpansOf(G, C, R);
             EXPECT_TRUE(S.Base && S.X == -1 && S.Y == -1) << C << "," << R;
           }
       }},
      {"an overlapping merge splits the old block first",
       [](TExtStringGrid& G) {
         G.MergeCellRange(1, 1, 2, 2);
         // Both blocks claim (2, 2): it is the last cell of the first and the base of the second.
         // The first must be split whole, or its three other cells would still point to (1, 1).
         G.MergeCellRange(2, 2, 2, 2);
       },
       [](TExtStringGrid& G) {
         // What is left of the old block are plain cells, not cells of a
         // base whose block no longer holds them.
         for (auto [C, R] : {std::pair{1, 1}, {2, 1}, {1, 2}}) {
           EXPECT_FALSE(G.CellIsMerged(C, R)) << C << "," << R;
           EXPECT_EQ(G.BaseCellOf(C, R), (TPoint{C, R}));
         }
         EXPECT_EQ(G.MergedCellSpan(3, 3), (TPoint{1, 1}));
         EXPECT_EQ(G.BaseCellOf(3, 3), (TPoint{2, 2}));
         G.SplitMergedCell(3, 3);
         EXPECT_FALSE(G.CellIsMerged(2, 2));
       }},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TExtStringGrid G(nullptr);
    G.SetColCount(6);
    G.SetRowCount(6);
    C.Do(G);
    C.Check(G);
  }
}

TEST_F(Merges, ABlockPastTheGridRaisesNamingBlockAndGrid) {
  TExtStringGrid G(nullptr);
  G.SetColCount(6);
  G.SetRowCount(5);
  // On 6 columns and 5 rows the first block would need column 6 and the second row 5, each one
  // past the last index. The third starts before the grid and the fourth has no width.
  const struct {
    Integer Col, Row, SX, SY;
  } Bad[] = {{4, 1, 3, 1}, {1, 4, 1, 2}, {-1, 1, 2, 2}, {1, 1, 0, 2}};
  for (const auto& B : Bad) {
    try {
      G.MergeCellRange(B.Col, B.Row, B.SX, B.SY);
      ADD_FAILURE() << "no error for " << B.Col << "," << B.Row;
    } catch (const EExtGridError& E) {
      EXPECT_NE(std::string(E.Message()).find("6 x 5"), std::string::npos) << E.Message();
    }
  }
  // (5, 1) lies inside the first bad block, columns 4 to 6. A merge that wrote cells before
  // checking the range would have left properties there.
  EXPECT_FALSE(G.CellPropsAssigned(5, 1));  // nothing was half merged
}

class MergeKeys : public GridTest {
protected:
  // An 8 x 8 grid with a 3 x 2 block at (2, 2), focused.
  TExtStringGrid* Grid() {
    TExtStringGrid* G = NewGrid(8, 8, 560, 200);
    G->MergeCellRange(2, 2, 3, 2);
    // Keystrokes are sent without naming a window, so the grid must hold the focus to get them.
    G->SetFocus();
    return G;
  }
  static void Press(Word Key) {
    SendKeyStroke(Key);
    Application->ProcessMessages();
  }
};

// The block covers columns 2 to 4 and rows 2 to 3. Leaving from a covered cell keeps that cell's
// own row or column: right from (4, 3) gives (5, 3). Entering from (5, 3) changes the row too,
// because the cursor goes to the base (2, 2).
TEST_F(MergeKeys, ArrowsLeaveABlockPastItsEndOrJustBeforeIt) {
  TExtStringGrid* G = Grid();
  const struct {
    Integer FromCol, FromRow;
    Word Key;
    Integer Col, Row;
  } Cases[] = {
      {2, 2, VK_RIGHT, 5, 2}, {2, 2, VK_DOWN, 2, 4},  // from the base: past the block
      {4, 3, VK_RIGHT, 5, 3}, {3, 3, VK_DOWN, 3, 4},  // from a covered cell: the same
      {4, 3, VK_LEFT, 1, 3},  {4, 3, VK_UP, 4, 1},    // inside: just before the block
      {2, 2, VK_LEFT, 1, 2},  {2, 2, VK_UP, 2, 1},
      {1, 2, VK_RIGHT, 2, 2}, {5, 3, VK_LEFT, 2, 2},  // entering lands on the base
  };
  for (const auto& C : Cases) {
    G->FocusCell(C.FromCol, C.FromRow, true);
    Press(C.Key);
    EXPECT_EQ(G->Col(), C.Col) << "from " << C.FromCol << "," << C.FromRow << " key " << C.Key;
    EXPECT_EQ(G->Row(), C.Row) << "from " << C.FromCol << "," << C.FromRow << " key " << C.Key;
  }
}

// Six rows end at index 5. With that row hidden the page stops at 4; shown again, the same key
// from the same cell reaches 5.
TEST_F(MergeKeys, PageDownNeverSelectsAHiddenLastRow) {
  TExtStringGrid* G = NewGrid(4, 6);
  G->SetFocus();
  G->FocusCell(1, 1, true);
  G->SetLastRowHidden(true);
  Press(VK_NEXT);
  EXPECT_EQ(G->Row(), 4);
  G->SetLastRowHidden(false);
  G->FocusCell(1, 1, true);
  Press(VK_NEXT);
  EXPECT_EQ(G->Row(), 5);
}

}  // namespace

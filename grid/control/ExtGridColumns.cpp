// Column merges by equal texts and column widths sized to the cells.
#include "grid/control/ExtGrid.h"

#include "platform/rtl/Strings.h"

#include <algorithm>

// ---------------------------------------------------------------- merging equal cells

void TExtStringGrid::SetAutoMergedColumns(TIntList* Value) {
  // The numbers are copied, so the caller keeps its own list. The grid's own list is turned away
  // because Clear would empty it before the copy.
  if (!Value || Value == FAutoMergedColumns.get()) return;
  FAutoMergedColumns->Clear();
  for (Integer V : Value->Items()) FAutoMergedColumns->InsertValue(FAutoMergedColumns->Count(), V);
  RemergeColumns();
}

void TExtStringGrid::SplitColumnCells(Integer ACol) {
  const Integer Last = RowCount() - FFixedFooters - 1;
  Integer R = 0;
  while (R < Last) {
    if (CellIsMerged(ACol, R)) {
      const TPoint B = BaseCellOf(ACol, R);
      // Read before the split, which ends the span. The span counts the rows beyond the base: base
      // row 2 with span 3 covers rows 2 to 5, so the scan goes on at 6.
      const Integer Below = B.Y + MergedCellSpan(B.X, B.Y).Y + 1;
      SplitMergedCell(ACol, R);
      R = std::max(R + 1, Below);
    } else {
      ++R;
    }
  }
}

void TExtStringGrid::MergeColumnCells(Integer ACol, bool MergeAlways) {
  const Integer First = TBaseGrid::FixedRows(), Last = RowCount() - FFixedFooters - 1;
  if (ACol < 0 || ACol >= ColCount() || First > Last) return;
  auto Merge = [&](Integer From, Integer To) {
    if (To > From) MergeCellRange(ACol, From, 1, To - From + 1);
  };
  // Texts A A B B B in rows 1 to 5 give the runs 1-2 and 3-5; a run of one row is not merged.
  Integer RunStart = First;
  for (Integer J = First + 1; J <= Last; ++J) {
    const bool Joins = CellView(ACol, J) == CellView(ACol, J - 1) && (MergeAlways || SameMergeRows(J - 1, J));
    if (!Joins) {
      Merge(RunStart, J - 1);
      RunStart = J;
    }
  }
  Merge(RunStart, Last);
}

void TExtStringGrid::RemergeColumns() {
  // All columns are split, not just the listed ones, so a column dropped from the list loses its
  // merges.
  for (Integer C = 0; C < ColCount(); ++C) SplitColumnCells(C);
  bool FirstOfList = true;
  for (Integer C : FAutoMergedColumns->Items()) {
    if (C < 0 || C >= ColCount()) continue;  // a column the grid does not have (yet)
    MergeColumnCells(C, FirstOfList);
    FirstOfList = false;
  }
  Invalidate();
}

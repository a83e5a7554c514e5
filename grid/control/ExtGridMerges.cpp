// Column merges by equal texts, kept for the listed columns as the texts change.
#include "grid/control/ExtGridMerges.h"

#include "grid/control/ExtStringGrid.h"
#include "grid/support/ZizIvi.h"
#include "platform/rtl/Strings.h"

#include <algorithm>

// ---------------------------------------------------------------- merging equal cells

TExtGridMerges::TExtGridMerges(TExtStringGrid& Grid) : FGrid(Grid), FAutoMergedColumns(std::make_unique<TIntList>(0, 0)) {
  FAutoMergedColumns->SetOnChange(TIntList::TChangeEvent([this](TObject*, Integer, Integer) { RemergeColumns(); }));
}

TExtGridMerges::~TExtGridMerges() = default;

void TExtGridMerges::SetAutoMergedColumns(TIntList* Value) {
  // The list's own pointer is turned away because Clear would empty it before it could be copied.
  // Only the values are taken over; Value itself is not kept.
  if (!Value || Value == FAutoMergedColumns.get()) return;
  FAutoMergedColumns->Clear();
  for (Integer V : Value->Items()) FAutoMergedColumns->InsertValue(FAutoMergedColumns->Count(), V);
  RemergeColumns();
}

void TExtGridMerges::SplitColumnCells(Integer ACol) {
  const Integer Last = FGrid.RowCount() - FGrid.FixedFooters() - 1;
  Integer R = 0;
  while (R < Last) {
    if (FGrid.CellIsMerged(ACol, R)) {
      // Below is worked out before the split, while the span can still be read. A merge based at
      // row 3 with a span of 2 ends at row 5, so the scan goes on at row 6.
      const TPoint B = FGrid.BaseCellOf(ACol, R);
      const Integer Below = B.Y + FGrid.MergedCellSpan(B.X, B.Y).Y + 1;
      FGrid.SplitMergedCell(ACol, R);
      R = std::max(R + 1, Below);
    } else {
      ++R;
    }
  }
}

void TExtGridMerges::MergeColumnCells(Integer ACol, bool MergeAlways) {
  const Integer First = FGrid.TBaseGrid::FixedRows(), Last = FGrid.RowCount() - FGrid.FixedFooters() - 1;
  if (ACol < 0 || ACol >= FGrid.ColCount() || First > Last) return;
  auto Merge = [&](Integer From, Integer To) {
    if (To > From) FGrid.MergeCellRange(ACol, From, 1, To - From + 1);
  };
  // A run is closed by the first row that does not join it, and the last run by the call after the
  // loop. Texts A A B B B in rows 1 to 5 give Merge(1, 2) and Merge(3, 5); a run of one row is
  // left alone.
  Integer RunStart = First;
  for (Integer J = First + 1; J <= Last; ++J) {
    const bool Joins = FGrid.CellView(ACol, J) == FGrid.CellView(ACol, J - 1) && (MergeAlways || FGrid.SameMergeRows(J - 1, J));
    if (!Joins) {
      Merge(RunStart, J - 1);
      RunStart = J;
    }
  }
  Merge(RunStart, Last);
}

void TExtGridMerges::RemergeColumns() {
  // All columns are split, since one may just have left the list. The first listed column that
  // exists merges on its texts alone; later ones also need SameMergeRows. A skipped column does
  // not use up that first turn.
  for (Integer C = 0; C < FGrid.ColCount(); ++C) SplitColumnCells(C);
  bool FirstOfList = true;
  for (Integer C : FAutoMergedColumns->Items()) {
    if (C < 0 || C >= FGrid.ColCount()) continue;  // a column the grid does not have (yet)
    MergeColumnCells(C, FirstOfList);
    FirstOfList = false;
  }
  FGrid.Invalidate();
}

// ---------------------------------------------------------------- the grid forwards

TIntList* TExtStringGrid::AutoMergedColumns() const { return FMerges->AutoMergedColumns(); }
void TExtStringGrid::SetAutoMergedColumns(TIntList* Value) { FMerges->SetAutoMergedColumns(Value); }
void TExtStringGrid::RemergeColumns() { FMerges->RemergeColumns(); }
void TExtStringGrid::MergeColumnCells(Integer ACol, bool MergeAlways) { FMerges->MergeColumnCells(ACol, MergeAlways); }
void TExtStringGrid::SplitColumnCells(Integer ACol) { FMerges->SplitColumnCells(ACol); }

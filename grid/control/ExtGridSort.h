#pragma once
// Sorting of the data grid: by a column, by a list of columns, within
// groups, back to the order before sorting, and the order list kept in step
// while rows are inserted, removed and moved.
#include "grid/support/ZizIvi.h"

#include <memory>
#include <vector>

class TExtStringGrid;

class TExtGridSort {
public:
  explicit TExtGridSort(TExtStringGrid& Grid);
  ~TExtGridSort();

  // The columns sorted on, in order (bit 31 set for descending).
  TSortIndexList* SortIndexes() const { return FSortIndexes.get(); }
  // Per row, the row's index before any sort (empty until a sort needs it).
  const std::vector<Integer>& UnsortedOrder() const { return FUnsortedOrder; }
  // The tracked current row of a running sort (-1 outside one).
  Integer TrackedRow() const { return FTrackedRow; }

  // Cells and rows compared by the column's sort style (-1, 0, 1).
  Integer CompareCells(Integer ACol, Integer ARow1, Integer ARow2);
  Integer CompareRows(Integer ACol, Integer ARow1, Integer ARow2);
  Integer CompareRowsIndexed(Integer Depth, Integer ARow1, Integer ARow2);
  void ResetUnsortedOrder();
  void SortByColumn();
  void SortByIndexes();
  void SortGroups();
  void RestoreUnsortedOrder();

  // The row operations' news, so that the order before sorting and the
  // tracked row follow the rows: Count rows inserted at ARow into OldCount;
  // the flagged rows of N removed; rows [First, First + Count) taking rows
  // Full[...] (Full covers the N rows); two rows swapped (the tracked row
  // follows only when whole rows were swapped).
  void RowsInserted(Integer ARow, Integer Count, Integer OldCount);
  void RowsRemoved(const std::vector<char>& Going, Integer N);
  void RowsReordered(Integer First, Integer Count, const std::vector<Integer>& Full, Integer N);
  void RowsSwapped(Integer ARow1, Integer ARow2, Integer N, bool WholeRows);

private:
  void SortRowRange(Integer Lo, Integer Hi, Integer Depth, bool Indexed);
  template <typename Body> void SortBracket(Body&& Run);
  TExtStringGrid& FGrid;
  std::unique_ptr<TSortIndexList> FSortIndexes = std::make_unique<TSortIndexList>();
  std::vector<Integer> FUnsortedOrder;
  Integer FTrackedRow = -1;
};

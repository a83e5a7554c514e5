#pragma once
// Column merges of the data grid: runs of equal texts in a column merged into
// one cell, split again, and the list of columns kept merged as the texts change.
#include "platform/rtl/Types.h"

#include <memory>

class TExtStringGrid;
class TIntList;

class TExtGridMerges {
public:
  // The list of merged columns starts empty; a change of it merges again.
  explicit TExtGridMerges(TExtStringGrid& Grid);
  ~TExtGridMerges();

  TIntList* AutoMergedColumns() const { return FAutoMergedColumns.get(); }
  void SetAutoMergedColumns(TIntList* Value);
  // Splits every vertical merge and merges the listed columns again, each
  // later column only inside the groups of the ones before it.
  void RemergeColumns();
  void MergeColumnCells(Integer ACol, bool MergeAlways);
  void SplitColumnCells(Integer ACol);

private:
  TExtStringGrid& FGrid;
  std::unique_ptr<TIntList> FAutoMergedColumns;
};

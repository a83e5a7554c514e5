#pragma once
// The row filter of the data grid: switched on, it hides every normal row
// that fails the Filter items (into the hidden-row store); switched off, it
// brings them back.
#include "grid/text/VovAdor.h"

#include <vector>

class TExtStringGrid;

class TExtGridFilter {
public:
  explicit TExtGridFilter(TExtStringGrid& Grid) : FGrid(Grid) {}

  bool Active() const { return FActive; }
  void SetActive(bool Value);
  // Hides the normal rows that fail the filter (EExtGridError for an item
  // testing a column the grid lacks).
  void Apply();
  // Whether the row passes the Filter items.
  bool Passes(Integer ARow);
  Integer SavedFixedRows() const { return FSavedFixedRows; }

private:
  TExtStringGrid& FGrid;
  bool FActive = false;
  Integer FSavedFixedRows = 0;
  // The Filter items read once for a filter run (empty outside one).
  std::vector<TFilterCondition> FConditions;
};

#pragma once
// The grid's hidden rows: each keeps its real row, its height and the slot
// that holds its texts and cell properties, in a store sorted by real row so
// that display and real rows map by binary search. The collection handed out
// as HiddenRows() is rebuilt from the store when it has changed. The grid's
// rows topic file works on it; row insertion and removal shift it through the grid.
#include "platform/rtl/Types.h"

#include <memory>
#include <vector>

class TOwnedCollection;

class TExtGridHiddenRows {
  friend class TExtStringGrid;

public:
  struct THiddenRow {
    Integer Idx, Height, Slot;
  };
  explicit TExtGridHiddenRows(std::unique_ptr<TOwnedCollection> Items);
  ~TExtGridHiddenRows();

  Integer Count() const { return static_cast<Integer>(FRows.size()); }
  Integer DisplayRowOf(Integer RealRow) const;
  Integer RealRowOf(Integer DisplayRow) const;
  bool IsHidden(Integer RealRow) const;
  // Real rows from Real on move down by Count rows inserted above them.
  void RowsInserted(Integer Real, Integer Count);
  // Real rows move up by the rows removed above them (GoneReal ascending).
  void RowsRemoved(const std::vector<Integer>& GoneReal);
  // Rows that went out of view (ascending, none of them hidden yet) join the store.
  void Add(const std::vector<THiddenRow>& Added);
  // Takes the hidden rows of a real range (or all of them) out of the store.
  std::vector<THiddenRow> Take(Integer FromReal, Integer ToReal);
  std::vector<THiddenRow> TakeAll();

private:
  std::vector<THiddenRow> FRows;  // sorted by Idx, unique
  bool FItemsStale = false;
  std::unique_ptr<TOwnedCollection> FItems;
};

#pragma once
// Column sizing of the data grid: the stretch column, the proportional sizing
// of all columns or rows after the mouse sized one, the sizing border, and
// column widths kept in an ini file or the registry.
#include "platform/rtl/Types.h"

#include <memory>

class TExtStringGrid;
class TObject;

class TExtGridSizing {
public:
  explicit TExtGridSizing(TExtStringGrid& Grid) : FGrid(Grid) {}

  // Gives column ACol (-1: the last) the client width the others leave.
  void StretchColumnToFit(Integer ACol);
  // Before the grid takes new widths: the stretch column takes up the rest.
  void StretchBeforeWidthsChange();
  // After the mouse sized a column or row: the others follow in proportion
  // (all-column or all-row sizing), the end-of-sizing event fires.
  void ColumnSized();
  void RowSized();
  // A press of the mouse begins sizing column or row Index of the given size.
  void ColSizingStarted(Integer Index, Integer Width);
  void RowSizingStarted(Integer Index, Integer Height);
  bool AtSizingBorder(Integer X, Integer Y);
  void StoreColumnWidths();
  void LoadColumnWidths();

private:
  std::unique_ptr<TObject> OpenWidthStore();
  TExtStringGrid& FGrid;
  bool FStretchSuspend = true, FColSizing = false, FRowSizing = false;
  Integer FColSizingCol = -1, FRowSizingRow = -1, FSizingOrigWidth = 0, FSizingOrigHeight = 0;
};

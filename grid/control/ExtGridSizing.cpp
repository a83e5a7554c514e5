// Column sizing of the grid control: the stretch column, proportional sizing
// of all columns or rows, the sizing border, and column widths kept in an
// ini file or the registry.
#include "grid/control/ExtGridSizing.h"

#include "grid/control/ExtGridOptions.h"
#include "grid/control/ExtStringGrid.h"

#include "platform/classes/IniFiles.h"
#include "platform/classes/Registry.h"
#include "platform/rtl/Strings.h"

#include <cmath>

namespace {
// Widths read back from a file the user can edit: anything outside this is ignored.
constexpr Integer MaxStoredWidth = 10000;
}  // namespace

// Column -1 is turned into the last index before the range check, so on an empty grid it stays -1
// and returns quietly, while an index past the end throws even when stretching is off.
void TExtGridSizing::StretchColumnToFit(Integer ACol) {
  if (FGrid.ComponentState().Contains(csLoading)) return;
  if (ACol == -1) ACol = FGrid.ColCount() - 1;
  if (ACol >= FGrid.ColCount()) throw Exception("Stretch column index out of range");
  if (FGrid.ColCount() == 0 || !FGrid.ColumnSize()->Stretch() || ACol < 0) return;
  // While this flag is false, StretchBeforeWidthsChange does nothing, so a ColWidthsChanged raised
  // by the widths set below cannot start another stretch. Despite its name, true is the state in
  // which stretching may run.
  FStretchSuspend = false;
  const Integer Client = FGrid.ClientWidth();
  if (FGrid.ColCount() == 1) {
    FGrid.SetColWidths(0, Client);
  } else {
    Integer Others = 0;
    for (Integer C = 0; C < FGrid.ColCount(); ++C)
      if (C != ACol) Others += FGrid.ColWidths(C);
    // One pixel of the client width is left over: with a client of 500 and other columns totalling
    // 380, the column gets 119. Once the others fill the client or exceed it, no remainder exists
    // and the default width is used.
    FGrid.SetColWidths(ACol, Others < Client ? Client - Others - 1 : FGrid.DefaultColWidth());
  }
  FStretchSuspend = true;
  if (FGrid.FloatingFooter()->Visible()) FGrid.FooterPanel()->SetAlign(alBottom);
}

void TExtGridSizing::StretchBeforeWidthsChange() {
  if (FStretchSuspend && FGrid.ColumnSize()->Stretch()) StretchColumnToFit(FGrid.ColumnSize()->StretchColumn());
}

void TExtGridSizing::ColumnSized() {
  // The starting width must be positive because it is the divisor below, and the index is checked
  // against the current column count.
  if (FColSizing && FGrid.MouseActions()->AllColumnSize() && FSizingOrigWidth > 0 && FColSizingCol >= 0 &&
      FColSizingCol < FGrid.ColCount()) {
    // The factor is the new width over the width at the mouse press: a column dragged from 100 to
    // 150 gives 1.5, so a neighbour of 80 becomes 120. Fixed columns keep their widths.
    const Double F = Double(FGrid.ColWidths(FColSizingCol)) / FSizingOrigWidth;
    // Cleared during the loop so that a nested ColumnSized, reached through ColWidthsChanged,
    // neither scales again nor fires the end event. It is set again afterwards so that the event
    // below still fires once for the drag.
    FColSizing = false;
    for (Integer C = FGrid.TBaseGrid::FixedCols(); C < FGrid.ColCount(); ++C)
      if (C != FColSizingCol) FGrid.SetColWidths(C, static_cast<Integer>(std::lround(FGrid.ColWidths(C) * F)));
    FColSizing = true;
  }
  if (FColSizing) {
    if (FGrid.OnEndColumnSize()) FGrid.OnEndColumnSize()(&FGrid, FColSizingCol);
    // The index is checked again because the event handler has run in between and may have changed
    // the number of columns.
    if (FColSizingCol >= 0 && FColSizingCol < FGrid.ColCount()) {
      Integer W = FGrid.ColWidths(FColSizingCol);
      const Integer Before = W;
      // UpdateColumnSize may alter W. Only a changed value is written back, with the sizing flag
      // cleared first so that the correction is not taken for another finished drag.
      FGrid.UpdateColumnSize(FColSizingCol, W);
      if (W != Before) {
        FColSizing = false;
        FGrid.SetColWidths(FColSizingCol, W);
      }
    }
  }
  if (FColSizing) FColSizingCol = FRowSizingRow = -1;
  FColSizing = false;
}

// Works as ColumnSized does, with heights: a row dragged from 20 to 30 turns a scrolling row of 24
// into 36. The flag is dropped around the loop for the same reason, and the height is not adjusted
// after the event.
void TExtGridSizing::RowSized() {
  if (FRowSizing && FGrid.MouseActions()->AllRowSize() && FSizingOrigHeight > 0 && FRowSizingRow >= 0 &&
      FRowSizingRow < FGrid.RowCount()) {
    const Double F = Double(FGrid.RowHeights(FRowSizingRow)) / FSizingOrigHeight;
    FRowSizing = false;
    for (Integer R = FGrid.TBaseGrid::FixedRows(); R < FGrid.RowCount(); ++R)
      if (R != FRowSizingRow) FGrid.SetRowHeights(R, static_cast<Integer>(std::lround(FGrid.RowHeights(R) * F)));
    FRowSizing = true;
  }
  if (FRowSizing) {
    if (FGrid.OnEndRowSize()) FGrid.OnEndRowSize()(&FGrid, FRowSizingRow);
    FColSizingCol = FRowSizingRow = -1;
  }
  FRowSizing = false;
}

// Keeps the width from before the drag, which ColumnSized later divides by. The flag stays set
// until ColumnSized clears it.
void TExtGridSizing::ColSizingStarted(Integer Index, Integer Width) {
  FColSizing = true;
  FColSizingCol = Index;
  FSizingOrigWidth = Width;
}

void TExtGridSizing::RowSizingStarted(Integer Index, Integer Height) {
  FRowSizing = true;
  FRowSizingRow = Index;
  FSizingOrigHeight = Height;
}

void TExtStringGrid::ColWidthsChanged() {
  // The stretch column is fitted before the base class handles the change; ColumnSized follows the
  // base call and so works from the widths as they then stand.
  FSizing->StretchBeforeWidthsChange();
  TBaseGrid::ColWidthsChanged();
  SetLayoutMoved(true);
  FSizing->ColumnSized();
  if (CellIsCheckBox(Col(), Row())) HideEditor();
  FFooterPanel->Invalidate();
}

void TExtStringGrid::RowHeightsChanged() {
  TBaseGrid::RowHeightsChanged();
  FSizing->RowSized();
  if (CellIsCheckBox(Col(), Row())) HideEditor();
}

void TExtStringGrid::SizeChanged(Integer OldColCount, Integer OldRowCount) {
  // Without a parent only the base class handles the change; stretching and the flat bars are left
  // alone.
  if (!Parent()) {
    TBaseGrid::SizeChanged(OldColCount, OldRowCount);
    return;
  }
  if (FColumnSize->Stretch()) StretchColumnToFit(FColumnSize->StretchColumn());
  TBaseGrid::SizeChanged(OldColCount, OldRowCount);
  if (FlatScrollActive()) {
    // A bar is needed when the visible and fixed rows together fall short of the total: 20 visible
    // and 1 fixed out of 100 show it. Its position is synchronised only when it is shown.
    const bool V = VisibleRowCount() + TBaseGrid::FixedRows() < RowCount();
    ShowFlatScrollBar(SB_VERT, V);
    if (V) SyncFlatVScroll();
    const bool H = VisibleColCount() + TBaseGrid::FixedCols() < ColCount();
    ShowFlatScrollBar(SB_HORZ, H);
    if (H) SyncFlatHScroll();
  }
  if (FFixedFooters > 0 || FFixedRightCols > 0) Invalidate();
}

void TExtStringGrid::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // The base class goes first because it decides whether the press starts sizing; the grid state
  // tested below is its result.
  TBaseGrid::MouseDown(Button, Shift, X, Y);
  // Sizing by the mouse: what the release will change is noted now.
  if (GridState() == gsColSizing && FSizingIndex >= 0 && FSizingIndex < ColCount()) {
    FSizing->ColSizingStarted(FSizingIndex, ColWidths(FSizingIndex));
  } else if (GridState() == gsRowSizing && FSizingIndex >= 0 && FSizingIndex < RowCount()) {
    FSizing->RowSizingStarted(FSizingIndex, RowHeights(FSizingIndex));
  }
}

bool TExtGridSizing::AtSizingBorder(Integer X, Integer Y) {
  Integer C = -1, R = -1;
  FGrid.MouseToCell(X, Y, C, R);
  if (C < 0 || R < 0) return false;
  const TRect Cell = FGrid.SpannedCellRect(C, R);
  constexpr Integer Zone = 4;
  // The comparison is strict, so a point counts up to 3 pixels from either edge.
  auto Near = [](Integer P, Integer A, Integer B) { return std::abs(P - A) < Zone || std::abs(P - B) < Zone; };
  bool Result = false;
  const TGridOptions Options = FGrid.Options();
  // The test includes the row just after the fixed ones: with one fixed row, rows 0 and 1 both
  // offer column borders.
  if (Options.Contains(goColSizing) && R <= FGrid.TBaseGrid::FixedRows()) Result = Near(X, Cell.Left, Cell.Right);
  if (Options.Contains(goRowSizing) && C <= FGrid.TBaseGrid::FixedCols()) Result = Near(Y, Cell.Top, Cell.Bottom);
  return Result;
}

// The ini file or the registry key of the widths; null without a key and a section.
std::unique_ptr<TObject> TExtGridSizing::OpenWidthStore() {
  const TColumnSize* Size = FGrid.ColumnSize();
  if (Size->Key().empty() || Size->Section().empty() || FGrid.ComponentState().Contains(csDesigning)) return nullptr;
  if (Size->Location() == clIniFile) return std::make_unique<TIniFile>(Size->Key());
  // Every location other than clIniFile means the registry. The caller owns the returned store.
  return std::make_unique<TRegIniFile>(Size->Key());
}

void TExtGridSizing::StoreColumnWidths() {
  auto Store = OpenWidthStore();
  if (!Store) return;
  const std::string& Section = FGrid.ColumnSize()->Section();
  for (Integer C = 0; C < FGrid.ColCount(); ++C) {
    const Integer W = FGrid.ColWidths(C);
    // OpenWidthStore creates just these two classes, so when the cast to TIniFile fails the static
    // cast to TRegIniFile holds. Entries are named by column position, such as Col0, not by the
    // column's content.
    if (auto* Ini = dynamic_cast<TIniFile*>(Store.get())) Ini->WriteInteger(Section, "Col" + IntToStr(C), W);
    else static_cast<TRegIniFile*>(Store.get())->WriteInteger(Section, "Col" + IntToStr(C), W);
  }
}

void TExtGridSizing::LoadColumnWidths() {
  auto Store = OpenWidthStore();
  if (!Store) return;
  const std::string& Section = FGrid.ColumnSize()->Section();
  for (Integer C = 0; C < FGrid.ColCount(); ++C) {
    const std::string Name = "Col" + IntToStr(C);
    // The default width stands in for a missing entry, so a column that was never stored is set to
    // the default rather than keeping its current width.
    Integer W = FGrid.DefaultColWidth();
    if (auto* Ini = dynamic_cast<TIniFile*>(Store.get())) W = Ini->ReadInteger(Section, Name, W);
    else W = static_cast<TRegIniFile*>(Store.get())->ReadInteger(Section, Name, W);
    // Widths from 0 to 10000 are accepted. A stored -5 or 20000 is skipped and that column keeps
    // the width it has.
    if (W < 0 || W > MaxStoredWidth) continue;
    if (W != FGrid.ColWidths(C)) FGrid.SetColWidths(C, W);
  }
}

// ---------------------------------------------------------------- the grid forwards

void TExtStringGrid::StretchColumnToFit(Integer ACol) { FSizing->StretchColumnToFit(ACol); }
bool TExtStringGrid::AtSizingBorder(Integer X, Integer Y) { return FSizing->AtSizingBorder(X, Y); }
void TExtStringGrid::StoreColumnWidths() { FSizing->StoreColumnWidths(); }
void TExtStringGrid::LoadColumnWidths() { FSizing->LoadColumnWidths(); }

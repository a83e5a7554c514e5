// Column sizing of the grid control: the stretch column, proportional sizing
// of all columns or rows, the sizing border, and column widths kept in an
// ini file or the registry.
#include "grid/control/ExtGrid.h"

#include "platform/classes/IniFiles.h"
#include "platform/classes/Registry.h"
#include "platform/rtl/Strings.h"

#include <cmath>

namespace {
// Widths read back from a file the user can edit: anything outside this is ignored.
constexpr Integer MaxStoredWidth = 10000;
}  // namespace

void TExtStringGrid::StretchColumnToFit(Integer ACol) {
  if (ComponentState().Contains(csLoading)) return;
  if (ACol == -1) ACol = ColCount() - 1;
  if (ACol >= ColCount()) throw Exception("Stretch column index out of range");
  if (ColCount() == 0 || !FColumnSize->Stretch() || ACol < 0) return;
  FStretchSuspend = false;
  const Integer Client = ClientWidth();
  if (ColCount() == 1) {
    SetColWidths(0, Client);
  } else {
    Integer Others = 0;
    for (Integer C = 0; C < ColCount(); ++C)
      if (C != ACol) Others += ColWidths(C);
    SetColWidths(ACol, Others < Client ? Client - Others - 1 : DefaultColWidth());
  }
  FStretchSuspend = true;
  if (FFloatingFooter->Visible()) FFooterPanel->SetAlign(alBottom);
}

void TExtStringGrid::ColWidthsChanged() {
  if (FStretchSuspend && FColumnSize->Stretch()) StretchColumnToFit(FColumnSize->StretchColumn());
  TBaseGrid::ColWidthsChanged();
  FLayoutMoved = true;
  if (FColSizing && FMouseActions->AllColumnSize() && FSizingOrigWidth > 0 && FColSizingCol >= 0 &&
      FColSizingCol < ColCount()) {
    const Double F = Double(ColWidths(FColSizingCol)) / FSizingOrigWidth;
    FColSizing = false;
    for (Integer C = TBaseGrid::FixedCols(); C < ColCount(); ++C)
      if (C != FColSizingCol) SetColWidths(C, static_cast<Integer>(std::lround(ColWidths(C) * F)));
    FColSizing = true;
  }
  if (FColSizing) {
    if (FOnEndColumnSize) FOnEndColumnSize(this, FColSizingCol);
    if (FColSizingCol >= 0 && FColSizingCol < ColCount()) {
      Integer W = ColWidths(FColSizingCol);
      const Integer Before = W;
      UpdateColumnSize(FColSizingCol, W);
      if (W != Before) {
        FColSizing = false;
        SetColWidths(FColSizingCol, W);
      }
    }
  }
  if (FColSizing) FColSizingCol = FRowSizingRow = -1;
  FColSizing = false;
  if (CellIsCheckBox(Col(), Row())) HideEditor();
  FFooterPanel->Invalidate();
}

void TExtStringGrid::RowHeightsChanged() {
  TBaseGrid::RowHeightsChanged();
  if (FRowSizing && FMouseActions->AllRowSize() && FSizingOrigHeight > 0 && FRowSizingRow >= 0 &&
      FRowSizingRow < RowCount()) {
    const Double F = Double(RowHeights(FRowSizingRow)) / FSizingOrigHeight;
    FRowSizing = false;
    for (Integer R = TBaseGrid::FixedRows(); R < RowCount(); ++R)
      if (R != FRowSizingRow) SetRowHeights(R, static_cast<Integer>(std::lround(RowHeights(R) * F)));
    FRowSizing = true;
  }
  if (FRowSizing) {
    if (FOnEndRowSize) FOnEndRowSize(this, FRowSizingRow);
    FColSizingCol = FRowSizingRow = -1;
  }
  FRowSizing = false;
  if (CellIsCheckBox(Col(), Row())) HideEditor();
}

void TExtStringGrid::SizeChanged(Integer OldColCount, Integer OldRowCount) {
  if (!Parent()) {
    TBaseGrid::SizeChanged(OldColCount, OldRowCount);
    return;
  }
  if (FColumnSize->Stretch()) StretchColumnToFit(FColumnSize->StretchColumn());
  TBaseGrid::SizeChanged(OldColCount, OldRowCount);
  if (FlatScrollActive()) {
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
  TBaseGrid::MouseDown(Button, Shift, X, Y);
  // Sizing by the mouse: what the release will change is noted now.
  if (GridState() == gsColSizing && FSizingIndex >= 0 && FSizingIndex < ColCount()) {
    FColSizing = true;
    FColSizingCol = FSizingIndex;
    FSizingOrigWidth = ColWidths(FSizingIndex);
  } else if (GridState() == gsRowSizing && FSizingIndex >= 0 && FSizingIndex < RowCount()) {
    FRowSizing = true;
    FRowSizingRow = FSizingIndex;
    FSizingOrigHeight = RowHeights(FSizingIndex);
  }
}

bool TExtStringGrid::AtSizingBorder(Integer X, Integer Y) {
  Integer C = -1, R = -1;
  MouseToCell(X, Y, C, R);
  if (C < 0 || R < 0) return false;
  const TRect Cell = SpannedCellRect(C, R);
  constexpr Integer Zone = 4;
  auto Near = [](Integer P, Integer A, Integer B) { return std::abs(P - A) < Zone || std::abs(P - B) < Zone; };
  bool Result = false;
  if (Options().Contains(goColSizing) && R <= TBaseGrid::FixedRows()) Result = Near(X, Cell.Left, Cell.Right);
  if (Options().Contains(goRowSizing) && C <= TBaseGrid::FixedCols()) Result = Near(Y, Cell.Top, Cell.Bottom);
  return Result;
}

// The ini file or the registry key of the widths; null without a key and a section.
std::unique_ptr<TObject> TExtStringGrid::OpenWidthStore() {
  if (FColumnSize->Key().empty() || FColumnSize->Section().empty() || ComponentState().Contains(csDesigning))
    return nullptr;
  if (FColumnSize->Location() == clIniFile) return std::make_unique<TIniFile>(FColumnSize->Key());
  return std::make_unique<TRegIniFile>(FColumnSize->Key());
}

void TExtStringGrid::StoreColumnWidths() {
  auto Store = OpenWidthStore();
  if (!Store) return;
  const std::string& Section = FColumnSize->Section();
  for (Integer C = 0; C < ColCount(); ++C) {
    if (auto* Ini = dynamic_cast<TIniFile*>(Store.get())) Ini->WriteInteger(Section, "Col" + IntToStr(C), ColWidths(C));
    else static_cast<TRegIniFile*>(Store.get())->WriteInteger(Section, "Col" + IntToStr(C), ColWidths(C));
  }
}

void TExtStringGrid::LoadColumnWidths() {
  auto Store = OpenWidthStore();
  if (!Store) return;
  const std::string& Section = FColumnSize->Section();
  for (Integer C = 0; C < ColCount(); ++C) {
    const std::string Name = "Col" + IntToStr(C);
    Integer W = DefaultColWidth();
    if (auto* Ini = dynamic_cast<TIniFile*>(Store.get())) W = Ini->ReadInteger(Section, Name, W);
    else W = static_cast<TRegIniFile*>(Store.get())->ReadInteger(Section, Name, W);
    if (W < 0 || W > MaxStoredWidth) continue;
    if (W != ColWidths(C)) SetColWidths(C, W);
  }
}

// Column merges by equal texts and column widths sized to the cells.
#include "grid/control/ExtGrid.h"

#include "platform/rtl/Strings.h"

#include <algorithm>

// ---------------------------------------------------------------- merging equal cells

void TExtStringGrid::SetAutoMergedColumns(TIntList* Value) {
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
  for (Integer C = 0; C < ColCount(); ++C) SplitColumnCells(C);
  bool FirstOfList = true;
  for (Integer C : FAutoMergedColumns->Items()) {
    if (C < 0 || C >= ColCount()) continue;  // a column the grid does not have (yet)
    MergeColumnCells(C, FirstOfList);
    FirstOfList = false;
  }
  Invalidate();
}

// ---------------------------------------------------------------- sizing to content

static Integer CheckLimits(Integer Value, Integer Min, Integer Max) {
  if (Min == Max) return Value;
  if (Min > 0 && Value < Min) return Min;
  if (Max > 0 && Value > Max) return Max;
  return Value;
}

void TExtStringGrid::AutoSizeColumn(Integer ACol, bool DoNotShrink) {
  if (ACol < 0 || ACol >= ColCount()) return;
  TBitmap Measure;
  TCanvas* C = Measure.Canvas();
  TBrush Brush;
  TFont Font;
  const Integer Line = GridLineWidth();
  Integer Widest = 0;
  for (Integer R = 0; R < RowCount(); ++R) {
    if (CellIsMergedX(ACol, R)) continue;
    const bool Fixed = ACol < TBaseGrid::FixedCols() || R < TBaseGrid::FixedRows();
    Font.Assign(Fixed ? FFixedFont.get() : TControl::Font());
    TGridDrawState State;
    if (Fixed) State.Include(gdFixed);
    GetCellColor(ACol, R, State, &Brush, &Font);
    C->Font()->Assign(&Font);
    // The widest line, measured without wrapping.
    Integer TextW = 0;
    const std::string Text = ReadCellText(ACol, R);
    size_t From = 0;
    while (From <= Text.size()) {
      size_t To = Text.find_first_of("\r\n", From);
      if (To == std::string::npos) To = Text.size();
      if (To > From) TextW = std::max(TextW, C->TextWidth(Text.substr(From, To - From)));
      From = To + 1;
    }
    Widest = std::max(Widest, CellGraphicSize(ACol, R).X + TextW);
  }
  Integer Width = Widest + FCellMargin.X + 2 * Line + 2;
  if (DoNotShrink && ColWidths(ACol) >= Width) return;
  UpdateAutoColumnSize(ACol, Width);
  SetColWidths(ACol, std::max(0, CheckLimits(Width, FMinColWidth, FMaxColWidth)));
}

void TExtStringGrid::AutoSizeColumns(bool IncludeFixed, Integer Extra) {
  for (Integer C = IncludeFixed ? 0 : TBaseGrid::FixedCols(); C < ColCount(); ++C) {
    AutoSizeCol(C);
    if (Extra != 0) SetColWidths(C, std::max(0, CheckLimits(ColWidths(C) + Extra, FMinColWidth, FMaxColWidth)));
  }
}

// Row and column operations of the grid control: inserting, removing and
// moving rows and columns with everything that belongs to them (texts, cell
// properties and graphics, heights and widths, merges, selection marks,
// hidden-row records and the order before sorting).
#include "grid/control/ExtGrid.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <functional>
#include <numeric>

namespace {

// Frees a cell's properties and graphic (a virtual check box's graphic is
// shared and only detached).
void FreeCellObject(TExtStringGrid* G, Integer ACol, Integer ARow) {
  TCellProperties* P = G->RawCellProps(ACol, ARow);
  if (!P) return;
  auto* Graphic = dynamic_cast<TCellGraphic*>(P->GraphicRef());
  if (Graphic && Graphic->CellType() != ctVirtCheckBox) delete Graphic;
  // The graphic reference and the grid's slot are both cleared before P is deleted, so neither can
  // lead to a freed object.
  P->SetGraphicRef(nullptr);
  G->SetRawCellProps(ACol, ARow, nullptr);
  delete P;
}

// Runs Body; puts the floating footer back and closes the update bracket
// whatever happens.
template <typename Body>
void WithFooterHidden(TExtStringGrid* G, Body&& Run) {
  TFloatingFooter* F = G->FloatingFooter();
  const bool Footer = F->Visible();
  if (Footer) F->SetVisible(false);
  G->BeginUpdate();
  TScopeGuard Guard([&] {
    G->EndUpdate();
    if (Footer) F->SetVisible(true);
  });
  Run();
}

}  // namespace

// ---------------------------------------------------------------- wide cells

bool TExtStringGrid::IsWideCell(Integer ACol, Integer ARow) {
  const std::string_view T = CellView(ACol, ARow);
  // The length is tested before the two characters are read. A text starting with a bar and a
  // backslash is wide; a bar alone or a bar before another character is not.
  return T.size() >= 2 && T[0] == '|' && T[1] == '\\';
}

// ---------------------------------------------------------------- merges cut by a row operation

namespace {

struct TMergeBlock {
  Integer Col, Row, SpanX, SpanY;  // base cell and extra cells (>= 0)
};

// The blocks are copied into a list first, because splitting one changes the cell properties that
// ForEachObject walks through.
std::vector<TMergeBlock> MergeBlocks(TExtStringGrid* G) {
  std::vector<TMergeBlock> Blocks;
  G->ForEachObject([&](Integer C, Integer R, TObject* Obj) {
    auto* P = dynamic_cast<TCellProperties*>(Obj);
    if (P && P->IsBaseCell() && (P->CellSpanX() > 0 || P->CellSpanY() > 0))
      Blocks.push_back({C, R, std::max(P->CellSpanX(), 0), std::max(P->CellSpanY(), 0)});
  });
  return Blocks;
}

// Splits every merged block for which Cut(first, last) holds over its rows
// (Rows) or columns.
void SplitCutMerges(TExtStringGrid* G, bool Rows, const std::function<bool(Integer, Integer)>& Cut) {
  for (const TMergeBlock& B : MergeBlocks(G)) {
    const bool IsCut = Rows ? Cut(B.Row, B.Row + B.SpanY) : Cut(B.Col, B.Col + B.SpanX);
    if (IsCut) G->SplitMergedCell(B.Col, B.Row);
  }
}

}  // namespace

// ---------------------------------------------------------------- rows

// Properties know their cell: after rows moved, those from FromRow on learn their new row.
void TExtStringGrid::RenumberProps(Integer FromRow) {
  ForEachObject([&](Integer, Integer R, TObject* Obj) {
    if (R >= FromRow)
      if (auto* P = dynamic_cast<TCellProperties*>(Obj)) P->SetOwnerRow(R);
  });
}

void TExtStringGrid::AddRow() {
  // With the footer visible the last row has to stay last: in a grid of 10 rows the new row goes
  // in at 9, otherwise it is appended at 10.
  if (FFloatingFooter->Visible()) InsertRows(RowCount() - 1, 1);
  else InsertRows(RowCount(), 1);
}

void TExtStringGrid::InsertRows(Integer ARow, Integer Count) {
  if (Count <= 0) return;
  if (ARow < 0 || ARow > RowCount())
    throw EExtGridError("cannot insert rows at " + IntToStr(ARow) + " of a grid of " + IntToStr(RowCount()) + " rows");
  // A block over rows 2 to 4 is split by an insertion at 3 or 4; at 2 it moves down whole and at 5
  // it is not touched.
  SplitCutMerges(this, true, [&](Integer First, Integer Last) { return First < ARow && Last >= ARow; });
  const Integer OldCount = RowCount();
  // The real row is worked out while the old mapping still holds. With real row 2 hidden, an
  // insertion at display row 2 is at real row 3, so the hidden row keeps its number; an append
  // lies behind the hidden rows too.
  const Integer Real = ARow < OldCount ? RealRowOf(ARow) : OldCount + HiddenRowCount();
  // Whole rows move (texts, properties and heights together): the new rows
  // are empty and take the default height.
  SetRowCount(OldCount + Count);
  // Brings the new rows from the end up to ARow: with 5 rows and 2 inserted at 1, rows 5 and 6
  // become 1 and 2, and the old rows 1 to 4 become 3 to 6.
  RotateRows(ARow, OldCount, RowCount());
  FRows.Remove(OldCount, Count);
  FRows.Insert(ARow, Count);
  for (Integer R = ARow; R < ARow + Count; ++R)
    for (Integer C = 0; C < ColCount(); ++C)
      if (TCellProperties* P = RawCellProps(C, R)) P->SetOwnerRow(R);
  RenumberProps(ARow + Count);
  // The mark list may be shorter than the grid, so it is widened only when ARow falls within it.
  if (size_t(ARow) < FRowMarks.size()) FRowMarks.insert(FRowMarks.begin() + ARow, size_t(Count), 0);
  SortKeepsRowsInserted(ARow, Count, OldCount);
  HiddenKeepsRowsInserted(Real, Count);
  Invalidate();
}

void TExtStringGrid::RemoveRows(Integer ARow, Integer Count) {
  if (Count <= 0 || ARow < 0 || ARow >= RowCount()) return;
  Count = std::min(Count, RowCount() - ARow);
  std::vector<char> Going(size_t(RowCount()), 0);
  std::fill(Going.begin() + ARow, Going.begin() + ARow + Count, 1);
  RemoveRowSet(Going, true);
}

// Unlike RemoveRows this leaves the cell properties and graphics alive, so the caller has to hold
// them elsewhere or they are lost.
void TExtStringGrid::DeleteRowRange(Integer ARow, Integer Count) {
  if (Count <= 0 || ARow < 0 || ARow >= RowCount()) return;
  Count = std::min(Count, RowCount() - ARow);
  std::vector<char> Going(size_t(RowCount()), 0);
  std::fill(Going.begin() + ARow, Going.begin() + ARow + Count, 1);
  RemoveRowSet(Going, false);
}

void TExtStringGrid::RemoveRowsWithHidden(Integer ARow, Integer Count) { RemoveRows(ARow, Count); }

// Nothing calls it; it removes the rows as RemoveRows does.
void TExtStringGrid::RemoveRowsShifted(Integer ARow, Integer Count) { RemoveRows(ARow, Count); }

void TExtStringGrid::RemoveSelectedRows() {
  const bool Disjunct = FMouseActions->DisjunctRowSelect();
  if (!Disjunct) SelectRowsInSelection();
  const bool Persistent = Disjunct && FMouseActions->RowSelectPersistent();
  std::vector<char> Going(size_t(RowCount()), 0);
  bool Any = false;
  // Fixed rows and footer rows stay even when they are selected.
  for (Integer R = FixedRows(); R < RowCount() - FFixedFooters; ++R)
    if (RowSelected(Persistent ? RealRowOf(R) : R)) {
      Going[size_t(R)] = 1;
      Any = true;
    }
  if (Any) RemoveRowSet(Going, true);
}

void TExtStringGrid::RemoveRowSet(const std::vector<char>& Going, bool FreeObjects) {
  const Integer N = RowCount();
  // With rows 1 and 2 of four going, the running count is 0, 0, 1, 2, 2, so row 3 moves up by 2 to
  // row 1.
  std::vector<Integer> Before(size_t(N) + 1, 0);  // going rows above each row
  for (Integer R = 0; R < N; ++R) Before[size_t(R) + 1] = Before[size_t(R)] + (Going[size_t(R)] ? 1 : 0);
  const Integer Gone = Before[size_t(N)];
  // The two searches below have no end test and rely on at least one going row.
  if (Gone == 0) return;
  Integer FirstGone = 0, LastGone = N - 1;
  while (!Going[size_t(FirstGone)]) ++FirstGone;
  while (!Going[size_t(LastGone)]) --LastGone;
  WithFooterHidden(this, [&] {
    const Integer OldTop = TopRow(), OldRow = Row();
    SplitCutMerges(this, true, [&](Integer First, Integer Last) {
      Last = std::min(Last, N - 1);
      // A block is split when some but not all of its rows go, such as one or two of three. With
      // all three going it is removed whole.
      const Integer In = Before[size_t(Last) + 1] - Before[size_t(First)];
      return In > 0 && In < Last - First + 1;
    });
    // The going rows' cell objects are freed, or only dropped when they were handed elsewhere.
    ForEachObject([&](Integer C, Integer R, TObject*) {
      if (!Going[size_t(R)]) return;
      if (FreeObjects) FreeCellObject(this, C, R);
      else SetObjects(C, R, nullptr);
    });
    if (HiddenRowCount() > 0) {
      std::vector<Integer> GoneReal;
      // Going upwards keeps GoneReal sorted, which the binary search in RowsRemoved needs; the
      // real rows are read while the old mapping still holds.
      for (Integer R = FirstGone; R <= LastGone; ++R)
        if (Going[size_t(R)]) GoneReal.push_back(RealRowOf(R));
      HiddenKeepsRowsRemoved(GoneReal);
    }
    SortKeepsRowsRemoved(Going, N);
    if (!FRowMarks.empty()) {
      FRowMarks.resize(size_t(N), 0);
      size_t Out = 0;
      // The marks are packed in place: Out never passes R, so no mark is overwritten before it is
      // read.
      for (Integer R = 0; R < N; ++R)
        if (!Going[size_t(R)]) FRowMarks[Out++] = FRowMarks[size_t(R)];
      FRowMarks.resize(Out);
    }
    // The kept rows first, in order, the going rows last; then the grid is shortened.
    std::vector<Integer> Order;
    Order.reserve(size_t(N));
    // Order names the old row for each new position. With rows 1 and 2 of four going it becomes 0,
    // 3, 1, 2, and the shortened grid drops the last two, whose cell objects were dealt with
    // above.
    for (Integer R = 0; R < N; ++R)
      if (!Going[size_t(R)]) Order.push_back(R);
    for (Integer R = FirstGone; R <= LastGone; ++R)
      if (Going[size_t(R)]) Order.push_back(R);
    PermuteRows(Order);
    SetRowCount(N - Gone);
    RenumberProps(FirstGone);
    const Integer LastNormal = RowCount() - FFixedFooters - 1;
    // A current row above the footers follows its content: with rows 3 and 4 removed, row 6
    // becomes 4, while row 3, itself removed, stays at 3 on the former row 5. The second test also
    // keeps the lower clamp bound from passing the upper one.
    if (OldRow <= N - FFixedFooters - 1 && LastNormal >= TBaseGrid::FixedRows()) {
      FCurrent.Y = FAnchor.Y = std::clamp(OldRow - Before[size_t(OldRow)], TBaseGrid::FixedRows(), LastNormal);
      SetTopRow(std::clamp(OldTop - Before[size_t(std::min(OldTop, N - 1))], TBaseGrid::FixedRows(),
                           std::max(TBaseGrid::FixedRows(), RowCount() - 1)));
    } else if (LastNormal >= TBaseGrid::FixedRows()) {
      FCurrent.Y = FAnchor.Y = LastNormal;
    } else {
      // No normal row is left, so the current cell is held inside a grid that may consist of fixed
      // rows and footers alone.
      FCurrent = FAnchor = {std::min(TBaseGrid::FixedCols(), ColCount() - 1),
                            std::min(TBaseGrid::FixedRows(), RowCount() - 1)};
    }
  });
  CellsChanged({0, FirstGone, ColCount() - 1, LastGone});
  if (TopRow() >= RowCount() - 1 && RowCount() > TBaseGrid::FixedRows()) SetTopRow(RowCount() - 1);
  Invalidate();
}

// Order[I] is the old row that comes to First + I. It has to hold each row of the range it covers
// exactly once, since rows outside that range keep their place.
void TExtStringGrid::ApplyRowOrder(Integer First, const std::vector<Integer>& Order) {
  const Integer N = RowCount();
  std::vector<Integer> Full(static_cast<size_t>(N));
  std::iota(Full.begin(), Full.end(), 0);
  bool Moves = false;
  for (size_t I = 0; I < Order.size(); ++I) {
    Full[size_t(First) + I] = Order[I];
    Moves = Moves || Order[I] != First + Integer(I);
  }
  if (!Moves) return;
  // A vertical merge whose rows do not stay together and in order is split.
  std::vector<Integer> NewPos(static_cast<size_t>(N));
  // NewPos turns Full round: for the order 0, 2, 3, 1 it is 0, 3, 1, 2. A merge over rows 2 and 3
  // then lands on 1 and 2 and stays; one over rows 1 and 2 lands on 3 and 1 and is split.
  for (Integer R = 0; R < N; ++R) NewPos[size_t(Full[size_t(R)])] = R;
  SplitCutMerges(this, true, [&](Integer Top, Integer Bottom) {
    for (Integer R = Top + 1; R <= std::min(Bottom, N - 1); ++R)
      if (NewPos[size_t(R)] != NewPos[size_t(R - 1)] + 1) return true;
    return false;
  });
  PermuteRows(Full);
  auto Permute = [&](auto& List) {
    if (List.size() != size_t(N)) return;
    auto Copy = List;
    for (Integer R = First; R < First + Integer(Order.size()); ++R) List[size_t(R)] = Copy[size_t(Full[size_t(R)])];
  };
  SortKeepsRowsReordered(First, Integer(Order.size()), Full, N);
  // The marks follow their rows only under these settings; otherwise they stay at their row
  // numbers.
  if (FMouseActions->DisjunctRowSelect() && FNavigation->MoveRowOnSort() && !FRowMarks.empty()) {
    FRowMarks.resize(size_t(N), 0);
    Permute(FRowMarks);
  }
  RenumberProps(First);
}

void TExtStringGrid::SwapRows(Integer ARow1, Integer ARow2) {
  if (ARow1 == ARow2) return;
  const Integer N = RowCount();
  SortKeepsRowsSwapped(ARow1, ARow2, N, !FSortSettings->SingleColumn());
  // In single-column mode the sort column's texts and properties change places, while the other
  // columns, the heights and the marks stay.
  if (FSortSettings->SingleColumn()) {
    const Integer C = FSortSettings->Column();
    if (C < 0 || C >= ColCount()) return;
    // This is a copy and not a view, because the next line overwrites the text in that cell.
    const std::string T1 = Cells(C, ARow1);
    SetCells(C, ARow1, CellView(C, ARow2));
    SetCells(C, ARow2, T1);
    TCellProperties* P1 = RawCellProps(C, ARow1);
    TCellProperties* P2 = RawCellProps(C, ARow2);
    SetObjects(C, ARow1, P2);
    SetObjects(C, ARow2, P1);
    if (P1) P1->SetOwnerRow(ARow2);
    if (P2) P2->SetOwnerRow(ARow1);
    Invalidate();
    return;
  }
  SwapRowContents(ARow1, ARow2);
  const Integer H1 = RowHeights(ARow1), H2 = RowHeights(ARow2);
  if (H1 != H2) {
    FRows.SetSize(ARow1, H2);
    FRows.SetSize(ARow2, H1);
  }
  if (FMouseActions->DisjunctRowSelect() && FNavigation->MoveRowOnSort() && !FRowMarks.empty()) {
    FRowMarks.resize(size_t(N), 0);
    std::swap(FRowMarks[size_t(ARow1)], FRowMarks[size_t(ARow2)]);
  }
  for (Integer C = 0; C < ColCount(); ++C) {
    if (TCellProperties* P = RawCellProps(C, ARow1)) P->SetOwnerRow(ARow1);
    if (TCellProperties* P = RawCellProps(C, ARow2)) P->SetOwnerRow(ARow2);
  }
  Invalidate();
}

// ---------------------------------------------------------------- columns

void TExtStringGrid::InsertCols(Integer ACol, Integer Count) {
  if (Count <= 0) return;
  if (ACol < 0 || ACol > ColCount())
    throw EExtGridError("cannot insert columns at " + IntToStr(ACol) + " of a grid of " + IntToStr(ColCount()) +
                        " columns");
  SplitCutMerges(this, false, [&](Integer First, Integer Last) { return First < ACol && Last >= ACol; });
  const Integer Old = ColCount();
  // The new columns start at the right end. With 4 columns and 2 inserted at 1, column 4 moves to
  // 1 and then column 5 to 2; the first move leaves column 5 where it was.
  SetColCount(Old + Count);
  // Each new (empty) column at the end moves to its place; the others shift right with their widths.
  for (Integer I = 0; I < Count; ++I) MoveColumnRaw(Old + I, ACol + I);
  for (Integer C = ACol; C < ACol + Count; ++C) SetColWidths(C, DefaultColWidth());
  if (size_t(ACol) < FColMarks.size()) FColMarks.insert(FColMarks.begin() + ACol, size_t(Count), 0);
  ForEachObject([&](Integer C, Integer, TObject* Obj) {
    if (auto* P = dynamic_cast<TCellProperties*>(Obj)) P->SetOwnerCol(C);
  });
  CellsChanged({ACol, 0, ColCount() - 1, RowCount() - 1});
}

void TExtStringGrid::RemoveCols(Integer ACol, Integer Count) {
  if (Count <= 0 || ACol < 0 || ACol >= ColCount()) return;
  Count = std::min(Count, ColCount() - ACol);
  SplitCutMerges(this, false, [&](Integer First, Integer Last) {
    // Counts the block's columns that go, 0 when it lies outside the range. Removing columns 3 and
    // 4 takes one of two from a block over 2 and 3, which is split, and both from a block over 3
    // and 4, which is not.
    const Integer In = std::max(0, std::min(Last, ACol + Count - 1) - std::max(First, ACol) + 1);
    return In > 0 && In < Last - First + 1;
  });
  ClearCols(ACol, Count);
  // Each move brings the next going column to ACol, so the same index serves for the whole loop.
  // The going columns end up at the right edge, where the smaller count cuts them off.
  for (Integer I = 0; I < Count; ++I) MoveColumnRaw(ACol, ColCount() - 1);
  SetColCount(ColCount() - Count);
  if (size_t(ACol) < FColMarks.size())
    FColMarks.erase(FColMarks.begin() + ACol, FColMarks.begin() + std::min(size_t(ACol + Count), FColMarks.size()));
  ForEachObject([&](Integer C, Integer, TObject* Obj) {
    if (auto* P = dynamic_cast<TCellProperties*>(Obj)) P->SetOwnerCol(C);
  });
  CellsChanged({ACol, 0, ACol + Count, RowCount() - 1});
}

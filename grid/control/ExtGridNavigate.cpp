// Where the cursor of the grid may go and what happens around a move: the
// select-cell check, the move to the next cell after Enter, the incremental
// search of a sorted grid, the marks of rows, columns and cells, and the
// repaint requests the other grid code uses.
#include "grid/control/ExtGridNavigate.h"

#include "grid/control/ExtGridOptions.h"
#include "grid/control/ExtStringGrid.h"
#include "grid/html/GrdHTMLE.h"
#include "grid/text/VovAdor.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"

#include <algorithm>

// ---------------------------------------------------------------- the select-cell check

bool TExtStringGrid::SelectCell(Integer ACol, Integer ARow) { return CanSelectCellAt(ACol, ARow); }

// Decides whether the cursor may enter a cell and prepares the grid for it on the way: it can
// scroll, raise the changing events, switch goEditing and close an open control editor. Calling it
// is therefore more than a query, even when the answer is false.
bool TExtStringGrid::CanSelectCellAt(Integer ACol, Integer ARow) {
  bool Allow = true;
  // The floating footer covers the bottom of the client area.
  if (FFloatingFooter->Visible() && ACol >= 0 && ARow >= 0 && ACol < ColCount() && ARow < RowCount()) {
    // A cell counts as covered when its bottom passes the footer's top by more than 2 pixels: with
    // a client height of 300 and a footer of 20, from 283 on. The grid then scrolls by one row.
    // With the fixed-last-row footer, the last row itself is refused before any event is raised.
    const TRect R = CellRect(ACol, ARow);
    const bool Under = R.Bottom > ClientHeight() - FFloatingFooter->Height() + 2;
    if (FFloatingFooter->FooterStyle() == fsFixedLastRow) {
      if (Under && ARow < RowCount() - 1) SetTopRow(TopRow() + 1);
      if (ARow == RowCount() - 1) return false;
    } else {
      FFooterPanel->Invalidate();
      if (Under && ARow < RowCount()) SetTopRow(TopRow() + 1);
    }
  }
  if (ACol < 0 || ARow < 0) return false;
  const Integer OldCol = Col(), OldRow = Row();
  // All handlers share Allow and it is tested only after the last of them, so a later handler
  // still runs after a refusal and can overturn it. AdvanceCell raises the cell event itself and
  // sets the lock to keep it from being raised twice.
  if (ARow != OldRow && FOnRowChanging) FOnRowChanging(this, OldRow, ARow, Allow);
  if (ACol != OldCol && FOnColChanging) FOnColChanging(this, OldCol, ACol, Allow);
  if ((ACol != OldCol || ARow != OldRow) && FOnCellChanging && !FNavigate->FNavigationLock)
    FOnCellChanging(this, OldRow, OldCol, ARow, ACol, Allow);
  // Column 0 holds the tree lines, so the cursor stays out of it unless whole rows are selected.
  if (ACol == 0 && TreeLinesShown() && !Options().Contains(goRowSelect)) return false;
  if (!Allow) return false;

  const TGridRect Sel = Selection();
  const Integer RC = RealColOf(ACol);
  std::string Text = ReadCellText(RC, ARow);
  // Taken before the editing option is switched below, since that can affect the editor and its
  // focus.
  const bool EditorFocused = InplaceEditor() && InplaceEditor()->Focused();
  if (!CellHasCheckControl(RC, ARow)) {
    // EditToggled records that goEditing was taken away here for a read-only cell. Entering such a
    // cell removes the option and sets the mark; at the next cell the mark makes CanEdit start as
    // true, so editing comes back if CanEditCell agrees. Cells with a check control leave the
    // option as it is.
    bool CanEdit = Options().Contains(goEditing) || EditToggled();
    CanEditCell(RC, ARow, CanEdit);
    if (CanEdit) {
      SetEditToggled(false);
      if (!Options().Contains(goEditing)) {
        FSkipNextInvalidate = true;
        if (!EditPending()) RememberEditCell(RC, ARow);
        SetOptions(TGridOptions(Options()).Include(goEditing));
      }
    } else if (Options().Contains(goEditing)) {
      SetEditToggled(true);
      FSkipNextInvalidate = true;
      SetOptions(TGridOptions(Options()).Exclude(goEditing));
    }
    // Closing the control editor may change the cell's text, so it is read again to keep the
    // Escape text current.
    if (EditPending()) {
      HideControlEditor();
      Text = ReadCellText(RC, ARow);
    }
  }

  bool Result = false;
  if (!EditPending() || EditorFocused) {
    Result = !DrawAsFixed(ACol, ARow) && TBaseGrid::SelectCell(ACol, ARow);
  } else {
    // The pending edit of the cell being left must be valid first.
    const bool Valid = IsWideCell(CurrentRealCol(), OldRow) ? ValidateCellWide(DecodeWideText(CellView(CurrentRealCol(), OldRow)))
                                                            : ValidateCell(CurrentCellText());
    // Text that fails validation leaves Result false, so the cursor stays in the cell being
    // edited.
    if (Valid) Result = TBaseGrid::SelectCell(ACol, ARow);
  }
  // The indicator is drawn in column 0, so both the row being left and the row entered need
  // repainting.
  if (!FRowIndicator->Empty() && FixedCols() > 0) {
    RepaintGridCell(0, OldRow);
    RepaintGridCell(0, ARow);
  }
  if (FActiveCellShow) {
    MarkActiveHeaders(OldCol, OldRow, ARow, ACol);
    // The selection's corner can lie away from the old cursor cell; its headers were highlighted
    // too and are repainted separately.
    if (Sel.Left != OldCol && Sel.Top != OldRow) MarkActiveHeaders(Sel.Left, Sel.Top, ARow, ACol);
  }
  // Only a cell the cursor reaches starts the text an Escape goes back to:
  // a refused move keeps the text of the cell still being edited.
  if (Result) SetEditOrigText(Text);
  return Result;
}

// Repaints the header cells in row 0 and column 0 for both positions. Mind the parameters: the old
// position comes as column, row and the new one as row, column.
void TExtStringGrid::MarkActiveHeaders(Integer OldCol, Integer OldRow, Integer NewRow, Integer NewCol) {
  RepaintGridCell(OldCol, 0);
  RepaintGridCell(0, OldRow);
  RepaintGridCell(NewCol, 0);
  RepaintGridCell(0, NewRow);
}

// ---------------------------------------------------------------- moving on after Enter

void TExtStringGrid::AdvanceCell(Integer ACol, Integer ARow, bool Force, bool FromEditor, bool Forward) {
  // Searches from the given cell for the next editable one in the configured direction, growing
  // the grid at its end if allowed, and moves there. Force overrides a switched-off
  // AdvanceOnEnter, Forward false walks backwards, and FromEditor asks for the editor to open
  // again in the new cell.
  if (!FNavigation->AdvanceOnEnter() && !Force) return;
  if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount()) return;
  if (FMouseActions->RangeSelectAndEdit() && !Options().Contains(goEditing)) SetOptions(TGridOptions(Options()).Include(goEditing));
  const Integer OrigCol = ACol, OrigRow = ARow;
  SetPendingEditChar(0);
  const Integer FirstCol = FirstNormalCol();
  const TAdvanceDirection Dir = FNavigation->AdvanceDirection();
  Integer C = ACol, R = ARow;
  bool Found = false;
  // One pass over the grid at most: a grid without a cell that can be
  // entered leaves the cursor where it was.
  const Int64 Limit = Int64(std::max(ColCount(), 1)) * Int64(std::max(RowCount(), 1)) + 1;
  for (Int64 Step = 0; Step < Limit && !Found; ++Step) {
    // The span counts the extra cells of a merged cell, so a plain cell gives 0. From column 2
    // merged with column 3, Span.X is 1 and the next column is 2 + 1 + 1 = 4.
    const TPoint Span = MergedCellSpan(C, R);
    const Integer LastRow = RowCount() - FFixedFooters - 1;
    if (Forward && Dir == adLeftRight) {
      if (C + Span.X != ColCount() - 1 - VisibleRightFixedCols()) {
        C = C + Span.X + 1;
      } else if (R != LastRow) {
        C = FirstCol;
        R = R + 1;
      } else if (FNavigation->AdvanceInsert()) {
        // CanAddRow may refuse the new row. The row then stays the same and the search goes on
        // from its first normal column.
        bool CanAdd = true;
        CanAddRow(CanAdd);
        C = FirstCol;
        if (CanAdd) {
          AddRow();
          R = R + 1;
          if (FOnAutoAddRow) FOnAutoAddRow(this, RowCount() - FFixedFooters - 1);
        }
      } else {
        // Without row insertion the search wraps from the last cell to the first normal cell of
        // the grid.
        R = FixedRows();
        C = FirstCol;
      }
    } else if (Forward) {
      // Top to bottom, the row advances first; at the last normal row the search continues at the
      // top of the next column, adds a column, or wraps to the first.
      if (R != LastRow) {
        R = R + 1;
      } else {
        if (C != ColCount() - FFixedRightCols - 1) {
          R = FixedRows();
          C = C + Span.X + 1;
          if (C >= ColCount()) C = FirstCol;
        } else if (FNavigation->AdvanceInsert()) {
          SetColCount(ColCount() + 1);
          C = C + Span.X + 1;
          R = FixedRows();
          if (FOnAutoInsertCol) FOnAutoInsertCol(this, ColCount() - FFixedRightCols - 1);
        } else {
          R = FixedRows();
          C = FirstCol;
        }
        Invalidate();
      }
    } else if (Dir == adLeftRight) {
      // Backwards, the search steps one column at a time and wraps from the first normal column to
      // the end of the row above, or from the top row to the last normal row.
      if (C > FirstCol) {
        --C;
      } else {
        R = R > FixedRows() ? R - 1 : LastRow;
        C = ColCount() - FFixedRightCols - 1;
      }
    } else {
      // The vertical counterpart: up one row, then to the bottom of the column before, and from
      // the first normal column to the last.
      if (R > FixedRows()) {
        --R;
      } else {
        R = LastRow;
        C = C > FirstCol ? C - 1 : ColCount() - FFixedRightCols - 1;
      }
    }
    // Found is still false here, so a step that lands outside the grid ends the search without
    // moving the cursor.
    if (C < 0 || R < 0 || C >= ColCount() || R >= RowCount()) break;
    Found = CellEditable(RealColOf(C), R);
    // Being back at the start means no other editable cell was found on the way round.
    if (!Found && C == OrigCol && R == OrigRow) break;
  }
  if (!Found) return;

  bool Allow = true;
  if (FOnCellChanging) FOnCellChanging(this, OrigRow, OrigCol, R, C, Allow);
  // The event has just been raised, so the lock silences it in the select-cell check that the move
  // runs. The guard lifts the lock even if a handler throws; a lock left set would suppress the
  // event for later moves.
  FNavigate->FNavigationLock = true;
  {
    TScopeGuard Guard([&] { FNavigate->FNavigationLock = false; });
    if (Allow) FocusCell(C, R, true);
    else CanSelectCellAt(OrigCol, OrigRow);
  }
  const bool Check = CellHasCheckControl(RealColOf(C), R);
  // A move that did not start in an editor ends here, unless the new cell has a check control.
  if (!FromEditor && !Check) return;
  if (Check) {
    // The check cell only becomes current: its box changes by Space or a
    // click of the user, never by moving on with Enter.
    HideEditor();
  } else if (Col() == C && Row() == R) {
    // Reached only if the cursor really arrived, as the move above can be refused; otherwise the
    // editor would open in the wrong cell.
    ShowEditor();
  }
  Allow = true;
  if (FOnCellChanging) FOnCellChanging(this, OrigRow, OrigCol, Row(), Col(), Allow);
}

// With no fixed columns, shown tree lines take column 0, so normal cells begin at 1.
Integer TExtStringGrid::FirstNormalCol() { return FixedCols() == 0 && TreeLinesShown() ? 1 : FixedCols(); }

Integer TExtStringGrid::VisibleRightFixedCols() {
  // Counts how many of the right fixed columns are shown, walking back from the last column with
  // hidden ones included. With 8 shown, 2 hidden and 2 right fixed columns, it looks at 9 and 8;
  // if 9 is hidden, the result is 1.
  if (HiddenColCount() == 0) return FFixedRightCols;
  Integer N = 0;
  const Integer Last = ColCount() + HiddenColCount() - 1;
  for (Integer C = Last; C > Last - FFixedRightCols && C >= 0; --C)
    if (!IsHiddenColumn(C)) ++N;
  return N;
}

// ---------------------------------------------------------------- character keys and the search

void TExtStringGrid::KeyPress(char16_t& Key) {
  // An Enter that EatEnterChar consumes goes neither to the search nor to the base class.
  if (!EatEnterChar(Key)) CharKeyPressed(Key);
}

void TExtStringGrid::CharKeyPressed(char16_t& Key) {
  // Escape ends here whether or not an edit was reverted, so it never becomes part of the search
  // text.
  if (Key == 27) {
    if (Options().Contains(goEditing) && EditPending()) RevertCellEdit();
    return;
  }
  const Integer RC = CurrentRealCol();
  // A grid showing only its fixed rows has its cursor parked outside.
  auto CheckAt = [&](Integer ARow) { return RC < ColCount() && ARow < RowCount() && CellHasCheckControl(RC, ARow); };
  // Enter advances from here when the grid itself lacks the focus or the current cell has a check
  // control. If the cursor ends on a check cell, the key stops there and does not reach the base
  // class.
  if (Key == 13 && Col() < ColCount() && Row() < RowCount() && (!Focused() || CheckAt(Row()))) {
    AdvanceCell(Col(), Row(), false, false, true);
    if (CheckAt(Row())) return;
  }
  // The search runs only while editing is off, as typed characters otherwise belong to the cell.
  // Without the incremental option each key replaces the text; with it, keys from 32 up are
  // appended.
  if (!Options().Contains(goEditing) && FNavigation->AutoGotoWhenSorted()) {
    const std::string Typed = WideToUtf8(std::u16string(1, Key));
    if (!FNavigation->AutoGotoIncremental()) {
      FNavigate->FSearchText = Typed;
    } else if (Key == 8) {
      // One character (not byte) goes.
      while (!FNavigate->FSearchText.empty() && (static_cast<unsigned char>(FNavigate->FSearchText.back()) & 0xC0) == 0x80)
        FNavigate->FSearchText.pop_back();
      // The loop has removed the UTF-8 continuation bytes, and this removes the lead byte. For é,
      // stored as C3 A9, the loop takes A9 and this line takes C3.
      if (!FNavigate->FSearchText.empty()) FNavigate->FSearchText.pop_back();
    } else if (Key >= 32) {
      FNavigate->FSearchText += Typed;
    }
    if (!FNavigate->FSearchText.empty()) {
      // FindRowByPrefix expects its prefix in upper case. Without a match the cursor stays put and
      // the typed text is kept.
      const Integer Found = FindRowByPrefix(AnsiUpperCase(FNavigate->FSearchText));
      if (Found != -1) SetRow(Found);
    }
  }
  TBaseGrid::KeyPress(Key);
}

std::string TExtStringGrid::SortTextOfCell(Integer ACol, Integer ARow) {
  const std::string_view T = CellView(ACol, ARow);
  // Only text containing a '<' can hold markup, so other text skips the conversion.
  if (T.find('<') == std::string_view::npos) return std::string(T);
  return HtmlToPlainText(std::string(T));
}

// Returns the first row from the top, after the fixed ones, whose text starts with the upper-case
// Prefix, or -1. It looks in the sort column while sorting is shown and in column 1 otherwise.
Integer TExtStringGrid::FindRowByPrefix(const std::string& Prefix) {
  if (RowCount() <= 1) return -1;
  const Integer C = FSortSettings->Show() ? FSortSettings->Column() : 1;
  if (C < 0 || C >= ColCount()) return -1;
  const bool AsciiPrefix = std::all_of(Prefix.begin(), Prefix.end(), [](char Ch) { return (Ch & 0x80) == 0; });
  for (Integer R = FixedRows(); R < RowCount(); ++R) {
    const std::string_view T = CellView(C, R);
    // Plain ASCII text compares in place; anything else through the full conversion.
    if (AsciiPrefix && T.find('<') == std::string_view::npos) {
      bool Same = T.size() >= Prefix.size();
      for (size_t I = 0; Same && I < Prefix.size(); ++I) {
        const unsigned char Ch = static_cast<unsigned char>(T[I]);
        // Leaving the loop here can keep Same true without a full comparison; the Ascii test below
        // then rejects this result and sends the row to the conversion.
        if (Ch & 0x80) break;
        Same = static_cast<char>(std::toupper(Ch)) == Prefix[I];
      }
      // Only the bytes the prefix covers matter: for "AB", the text "abé" is settled here, while
      // "aé" takes the full conversion.
      const bool Ascii = std::all_of(T.begin(), T.begin() + std::min(T.size(), Prefix.size()),
                                     [](char Ch) { return (Ch & 0x80) == 0; });
      if (Ascii) {
        if (Same) return R;
        continue;
      }
    }
    const std::string U = AnsiUpperCase(SortTextOfCell(C, R));
    if (U.compare(0, Prefix.size(), Prefix) == 0) return R;
  }
  return -1;
}

// ---------------------------------------------------------------- marks

bool TExtStringGrid::RowSelected(Integer ARow) const {
  // Valid row numbers include the hidden rows. The mark list grows only when a mark is set, so a
  // row beyond its end is simply unmarked.
  if (ARow < 0 || ARow >= RowCount() + HiddenRowCount()) throw EExtGridError("Invalid row accessed");
  return size_t(ARow) < FRowMarks.size() && FRowMarks[size_t(ARow)];
}

void TExtStringGrid::SetRowSelected(Integer ARow, bool Value) {
  if (ARow < 0 || ARow >= RowCount() + HiddenRowCount()) throw EExtGridError("Invalid row accessed");
  if (FRowMarks.size() <= size_t(ARow)) FRowMarks.resize(size_t(ARow) + 1, 0);
  char& Slot = FRowMarks[size_t(ARow)];
  // Repaints only on a real change. With persistent row selection the marks belong to real rows,
  // so the display row is looked up first, and a row that is not shown needs no repaint.
  if (bool(Slot) != Value) {
    const Integer Shown = FMouseActions->RowSelectPersistent() ? DisplayRowOf(ARow) : ARow;
    if (Shown >= 0 && Shown < RowCount()) RepaintGridRow(Shown);
  }
  Slot = Value ? 1 : 0;
}

bool TExtStringGrid::ColSelected(Integer ACol) const {
  if (ACol < 0 || ACol >= ColCount()) throw EExtGridError("Invalid column accessed");
  return size_t(ACol) < FColMarks.size() && FColMarks[size_t(ACol)];
}

void TExtStringGrid::SetColSelected(Integer ACol, bool Value) {
  if (ACol < 0 || ACol >= ColCount()) throw EExtGridError("Invalid column accessed");
  // As with the rows, the list is extended on demand and the new places start unmarked.
  if (FColMarks.size() <= size_t(ACol)) FColMarks.resize(size_t(ACol) + 1, 0);
  char& Slot = FColMarks[size_t(ACol)];
  if (bool(Slot) != Value) RepaintGridCol(ACol);
  Slot = Value ? 1 : 0;
}

void TExtStringGrid::ClearRowSelected() {
  const bool Persistent = FMouseActions->RowSelectPersistent();
  for (size_t R = 0; R < FRowMarks.size(); ++R) {
    // Marks are reset in place and the list keeps its length; only rows that were marked and are
    // on display get repainted.
    if (!FRowMarks[R]) continue;
    const Integer Shown = Persistent ? DisplayRowOf(Integer(R)) : Integer(R);
    if (Shown >= 0 && Shown < RowCount()) RepaintGridRow(Shown);
    FRowMarks[R] = 0;
  }
}

void TExtStringGrid::ClearColSelected() {
  for (size_t C = 0; C < FColMarks.size(); ++C) {
    if (!FColMarks[C]) continue;
    // The list can be longer than the present column count, so marks beyond it are cleared without
    // a repaint.
    if (Integer(C) < ColCount()) RepaintGridCol(Integer(C));
    FColMarks[C] = 0;
  }
}

void TExtStringGrid::SelectRowsInSelection(bool All) {
  const TGridRect S = Selection();
  const bool Persistent = FMouseActions->RowSelectPersistent();
  const Integer Last = RowCount() - FFixedFooters - 1;
  Integer From = FixedRows(), To = Last;
  // With All, every normal row is visited and those outside the selection lose their mark;
  // otherwise only selected rows are touched and older marks remain. With 10 rows, 1 fixed and 1
  // footer, a selection of 3 to 9 marks rows 3 to 8.
  if (!All) {
    From = std::max(From, S.Top);
    To = std::min(To, S.Bottom);
  }
  for (Integer R = From; R <= To; ++R) {
    const bool In = R >= S.Top && R <= S.Bottom;
    SetRowSelected(Persistent ? RealRowOf(R) : R, In);
  }
}

void TExtStringGrid::SelectColsInSelection(bool All) {
  const TGridRect S = Selection();
  for (Integer C = FixedCols(); C < ColCount(); ++C) {
    const bool In = C >= S.Left && C <= S.Right;
    // The same rule for columns: without All, a column outside the selection keeps whatever mark
    // it has.
    if (All || In) SetColSelected(C, In);
  }
}

// A mark read for painting: false outside the lists instead of an error.
bool TExtStringGrid::MarkedAt(Integer ACol, Integer ARow, bool Rows) {
  if (Rows) return ARow >= 0 && size_t(ARow) < FRowMarks.size() && FRowMarks[size_t(ARow)];
  return ACol >= 0 && size_t(ACol) < FColMarks.size() && FColMarks[size_t(ACol)];
}

bool TExtStringGrid::CellDisjunctMarked(Integer ACol, Integer ARow) const {
  return std::any_of(FNavigate->FDisjunctCells.begin(), FNavigate->FDisjunctCells.end(),
                     [&](const TGridCoord& P) { return P.X == ACol && P.Y == ARow; });
}

void TExtStringGrid::SetCellDisjunctMarked(Integer ACol, Integer ARow, bool Value) {
  auto It = std::find_if(FNavigate->FDisjunctCells.begin(), FNavigate->FDisjunctCells.end(),
                         [&](const TGridCoord& P) { return P.X == ACol && P.Y == ARow; });
  // Returning when nothing changes keeps each cell in the list at most once and ensures that erase
  // below gets a real entry.
  if (Value == (It != FNavigate->FDisjunctCells.end())) return;
  if (Value) FNavigate->FDisjunctCells.push_back({ACol, ARow});
  else FNavigate->FDisjunctCells.erase(It);
  RepaintGridCell(ACol, ARow);
}

void TExtStringGrid::ClearDisjunctCells() {
  // The repaints come first because they need the coordinates that clear() drops.
  for (const TGridCoord& P : FNavigate->FDisjunctCells) RepaintGridCell(P.X, P.Y);
  FNavigate->FDisjunctCells.clear();
}

bool TExtStringGrid::CellInSelection(Integer ACol, Integer ARow) {
  // Fixed cells never count as selected. After that, disjunct row selection takes precedence over
  // disjunct column selection, and the plain selection rectangle counts only when both are off.
  if (ARow < FixedRows() || ACol < FixedCols()) return false;
  if (FMouseActions->DisjunctRowSelect()) {
    const Integer R = FMouseActions->RowSelectPersistent() ? RealRowOf(ARow) : ARow;
    // A negative row is answered here, since RowSelected would throw for it.
    return R >= 0 && RowSelected(R);
  }
  if (FMouseActions->DisjunctColSelect()) return ColSelected(ACol);
  return Selection().Contains(ACol, ARow);
}

// ---------------------------------------------------------------- repaint requests

void TExtStringGrid::RepaintGridRect(TGridRect R) {
  if (R.Left < 0 || R.Top < 0 || R.Right < 0 || R.Bottom < 0 || !HandleAllocated()) return;
  const TRect A = SpannedCellRect(R.Left, R.Top), B = SpannedCellRect(R.Right, R.Bottom);
  const TRect CA = CellRect(R.Left, R.Top), CB = CellRect(R.Right, R.Bottom);
  // A corner cell without width gives no usable edge for the area, so the whole grid is repainted
  // instead.
  if (CA.Right <= CA.Left || CB.Right <= CB.Left) {
    Invalidate();
    return;
  }
  // Merged cells can reach beyond the two corner cells, so the area takes the outermost edge of
  // both spans on every side.
  TRect U{std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right), std::max(A.Bottom, B.Bottom)};
  ::InvalidateRect(Handle(), &U, true);
}

void TExtStringGrid::RepaintGridCell(Integer ACol, Integer ARow) {
  // Positions outside the grid are ignored, so callers can pass a parked cursor or a negative
  // index unchecked.
  if (!HandleAllocated() || ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount()) return;
  const TRect R = SpannedCellRect(ACol, ARow);
  if (R.Right <= R.Left || R.Bottom <= R.Top) return;
  ::InvalidateRect(Handle(), &R, true);
}

void TExtStringGrid::RepaintGridRow(Integer ARow) {
  if (ARow >= 0 && ARow < RowCount()) InvalidateRow(ARow);
}

void TExtStringGrid::RepaintGridCol(Integer ACol) {
  if (ACol >= 0 && ACol < ColCount()) InvalidateCol(ACol);
}

// Unlike RepaintGridRect, this uses the plain cell rectangles, gives up on an empty area instead
// of repainting everything, and leaves the background unerased.
void TExtStringGrid::RepaintSelectionOutline(TGridRect R) {
  if (!HandleAllocated() || R.Left < 0 || R.Top < 0 || R.Right >= ColCount() || R.Bottom >= RowCount()) return;
  const TRect A = CellRect(R.Left, R.Top), B = CellRect(R.Right, R.Bottom);
  TRect U{std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right), std::max(A.Bottom, B.Bottom)};
  if (U.Right <= U.Left) return;
  ::InvalidateRect(Handle(), &U, false);
}

// ---------------------------------------------------------------- the navigation state others ask for

const std::string& TExtStringGrid::SearchText() const { return FNavigate->FSearchText; }
// The next typed character starts a new search instead of extending the old one.
void TExtStringGrid::ClearSearchText() { FNavigate->FSearchText.clear(); }
// The list is returned by reference, so marking or clearing cells while walking through it
// invalidates the walk.
const std::vector<TGridCoord>& TExtStringGrid::DisjunctCells() const { return FNavigate->FDisjunctCells; }
bool TExtStringGrid::NavigationLock() const { return FNavigate->FNavigationLock; }

// What the grid does with keys while it (not an editor) has the focus: Home
// and End, Tab, arrows over cells drawn as fixed, the clipboard shortcuts,
// inserting and deleting rows, select all, check boxes and radio groups by
// Space, the marks of the disjunct selection modes, and typed characters.
#include "grid/control/ExtGridKeys.h"
#include "grid/control/ExtGridOptions.h"
#include "grid/control/ExtStringGrid.h"

#include "platform/controls/WinApi.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuard.h"

#include <algorithm>

namespace {
// Turns key messages into cell moves, selections, row edits and clipboard work. WMKeyDown first
// takes the keys that must replace or precede the platform grid's own handling, then dispatches
// the message, and only after that runs the shortcuts, the row keys and the marks, which therefore
// see the cursor at its new place. WMChar receives the typed character afterwards and drops it,
// opens the editor with it or passes it on. The selection last outlined is kept in FKeys from one
// key to the next.
bool IsNavigationKey(Word Key) {
  return Key == VK_PRIOR || Key == VK_NEXT || Key == VK_END || Key == VK_HOME || Key == VK_LEFT || Key == VK_UP ||
         Key == VK_RIGHT || Key == VK_DOWN;
}
}  // namespace

void TExtStringGrid::KeepLeftCol(Integer Left) {
  if (LeftCol() == Left) return;
  BeginGridUpdateSilent();
  TScopeGuard Guard([&] { ResetGridUpdate(); });
  SetLeftCol(Left);
}

void TExtStringGrid::WMKeyDown(TMessage& Message) {
  const Word Key = static_cast<Word>(Message.WParam);
  const TShiftState Shift = KeyDataToShiftState(Message.LParam);
  const bool Ctrl = Shift.Contains(ssCtrl), Shifted = Shift.Contains(ssShift), Alt = Shift.Contains(ssAlt);
  // Read before the dispatch below, which may scroll the columns; KeepLeftCol puts this value back
  // in a row-select grid.
  const Integer KeptLeft = LeftCol();
  const Integer RC = CurrentRealCol();

  // Space on a check box or a radio group.
  if (Key == VK_SPACE && Col() < ColCount() && Row() < RowCount() && CellHasCheckControl(RC, Row())) {
    // CanEditCell may overrule the options, so it is asked before anything changes. The new index
    // or state is read back after the change, for the event. There is no return here: Space goes
    // on to the platform grid and to the marks further down.
    bool Editable = Options().Contains(goEditing) || FMouseActions->RangeSelectAndEdit();
    CanEditCell(RC, Row(), Editable);
    if (Editable) {
      if (CellIsRadio(RC, Row())) {
        if (AdvanceCellRadio(RC, Row(), true)) {
          Integer Index = -1;
          RadioIndexOf(RC, Row(), Index);
          if (FOnRadioClick) FOnRadioClick(this, RC, Row(), Index);
        }
      } else if (ToggleCellCheck(RC, Row(), true)) {
        bool State = false;
        GetCellCheckState(RC, Row(), State);
        if (FOnCheckBoxClick) FOnCheckBoxClick(this, RC, Row(), State);
      }
      RepaintGridCell(Col(), Row());
    }
  }

  // Home and End.
  const THomeEndAction HomeEnd = FNavigation->HomeEndKey();
  if (Key == VK_HOME || Key == VK_END) {
    const bool Home = Key == VK_HOME;
    if (HomeEnd == heFirstLastRow) {
      // The limits keep the row inside a grid that has hardly more than its fixed rows. With 10
      // rows and 1 fixed footer End goes to row 8.
      if (Home) SetRow(std::min(FixedRows(), RowCount() - 1));
      else if (FFloatingFooter->Visible() && RowCount() > 2) SetRow(RowCount() - 2);
      else SetRow(std::max(RowCount() - FFixedFooters - 1, 0));
      SnapToBaseCell();
      Message.Result = 0;
      return;
    }
    if (Options().Contains(goRowSelect)) {
      if (Home) {
        SetCol(FirstNormalCol());
        SnapToBaseCell();
        SetLeftCol(FirstNormalCol());
      } else {
        SetCol(ColCount() - 1);
        SnapToBaseCell();
        // The platform grid keeps the left column among the scrolling ones.
        SetLeftCol(std::max(ColCount() - VisibleColCount(), FixedCols()));
      }
      Message.Result = 0;
      return;
    }
  }

  if (Key == VK_TAB && Options().Contains(goTabs)) {
    TabAdvance(Shifted);
    return;
  }

  // Arrows jump over cells drawn as fixed.
  if (FNavigation->SkipFixedCells() && Col() < ColCount() && Row() < RowCount()) {
    // From column 5, with FixedCols() 1 and columns 3 and 4 drawn as fixed, C runs down to 3 and
    // the cursor lands on 2. When no normal cell is left in that direction the cursor stays where
    // it is, and the key is used up all the same.
    const Integer C0 = Col(), R0 = Row();
    switch (Key) {
      case VK_LEFT:
        if (C0 > FixedCols() && DrawAsFixed(C0 - 1, R0)) {
          Integer C = C0;
          while (C > FixedCols() + 1 && DrawAsFixed(C - 1, R0)) --C;
          if (C - 1 >= FixedCols() && !DrawAsFixed(C - 1, R0)) SetCol(C - 1);
          return;
        }
        break;
      case VK_UP:
        if (R0 > FixedRows() && DrawAsFixed(C0, R0 - 1)) {
          Integer R = R0;
          while (R > FixedRows() + 1 && DrawAsFixed(C0, R - 1)) --R;
          if (R - 1 >= FixedRows() && !DrawAsFixed(C0, R - 1)) SetRow(R - 1);
          return;
        }
        break;
      case VK_RIGHT: {
        const Integer End = ColCount() - FFixedRightCols;
        if (C0 < End && C0 + 1 < ColCount() && DrawAsFixed(C0 + 1, R0)) {
          Integer C = C0;
          while (C + 1 < End && DrawAsFixed(C + 1, R0)) ++C;
          if (C + 1 < End && !DrawAsFixed(C + 1, R0)) SetCol(C + 1);
          return;
        }
        break;
      }
      case VK_DOWN: {
        const Integer End = RowCount() - FFixedFooters;
        if (R0 < End && R0 + 1 < RowCount() && DrawAsFixed(C0, R0 + 1)) {
          Integer R = R0;
          while (R + 1 < End && DrawAsFixed(C0, R + 1)) ++R;
          if (R + 1 < End && !DrawAsFixed(C0, R + 1)) SetRow(R + 1);
          return;
        }
        break;
      }
      default: break;
    }
  }

  // LastSelectionRect() returns the noted rectangle, so the first repaint covers the old place and
  // the second, after NoteSelectionRect, the new one. Noting first would leave the old outline
  // standing.
  if (FSelectionRectangle && !(Selection() == LastSelectionRect())) {
    RepaintSelectionOutline(LastSelectionRect());
    NoteSelectionRect(Selection());
    RepaintSelectionOutline(LastSelectionRect());
  }

  // A grid showing only its fixed rows has no current cell to move.
  if (Col() < ColCount() && Row() < RowCount()) TBaseGrid::Dispatch(Message);

  if ((Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN) && Options().Contains(goRowSelect) &&
      FNavigation->KeepHorizScroll())
    KeepLeftCol(KeptLeft);

  if (FNavigation->AllowClipboardShortCuts()) {
    // With no handler assigned the action is allowed. A refused shortcut still returns, so while
    // the shortcuts are on Shift+Delete does not fall through to deleting a row.
    auto Ask = [&](const TGridBoolEvent& Event) {
      bool Allow = true;
      if (Event) Event(this, Allow);
      return Allow;
    };
    if ((Ctrl && Key == 'X') || (Shifted && Key == VK_DELETE)) {
      if (Ask(FOnClipboardCut)) CutSelectionToClipboard();
      return;
    }
    if ((Ctrl && Key == 'V') || (Shifted && Key == VK_INSERT)) {
      if (Ask(FOnClipboardPaste)) PasteClipboardIntoSelection();
      return;
    }
    if (Ctrl && (Key == 'C' || Key == VK_INSERT)) {
      if (Ask(FOnClipboardCopy)) CopySelectedCellsToClipboard();
      return;
    }
  }

  if (Key == VK_INSERT && !Ctrl && !Shifted && !Alt && FNavigation->AllowInsertRow()) {
    bool CanInsert = true;
    CanInsertRow(Row(), CanInsert);
    if (!CanInsert) return;
    // The new row goes in at Row() or at Row() + 1, and in the second case the cursor is moved on
    // to it. A grid of fixed rows only has no current row to count from, so RowCount() gives the
    // place.
    if (FNavigation->InsertPosition() == pInsertBefore) {
      AutoInsertRow(Row());
    } else if (FFixedRowAlways && FixedRows() >= RowCount()) {
      // Only the fixed row: the new row comes after it.
      AutoInsertRow(RowCount());
      SetRow(1);
    } else {
      AutoInsertRow(Row() + 1);
      SetRow(Row() + 1);
    }
    FooterChanged(-1);
    return;
  }

  if (Ctrl && Key == 'A') {
    // Fixed right columns and footers stay out: with 10 columns, 1 of them fixed at the right, the
    // range ends at column 8. The key is used up even when neither option is on.
    if (Options().Contains(goRowSelect) || Options().Contains(goRangeSelect))
      SetSelection({FirstNormalCol(), FixedRows(), ColCount() - FFixedRightCols - 1, RowCount() - FFixedFooters - 1});
    return;
  }

  // Persistent marks are kept by real row, the others by shown row. The dispatch has already run,
  // so Row() is the row moved to.
  const bool Persistent = FMouseActions->RowSelectPersistent();
  const Integer MarkRow = Persistent ? RealRowOf(Row()) : Row();
  if (IsNavigationKey(Key)) {
    if (FMouseActions->DisjunctRowSelect() && MarkRow >= 0) {
      if (!Shifted && !Ctrl) ClearRowSelected();
      if (Shifted) SelectRowsInSelection(true);
      else SetRowSelected(MarkRow, true);
    }
    if (FMouseActions->DisjunctColSelect() && Col() < ColCount()) {
      if (!Shifted && !Ctrl) ClearColSelected();
      if (Shifted) SelectColsInSelection(true);
      else SetColSelected(Col(), true);
    }
  } else if (Key == VK_SPACE) {
    if (FMouseActions->DisjunctRowSelect() && MarkRow >= 0) SetRowSelected(MarkRow, !RowSelected(MarkRow));
    if (FMouseActions->DisjunctColSelect() && Col() < ColCount()) SetColSelected(Col(), !ColSelected(Col()));
  } else if (Key == VK_DELETE && !Alt && FNavigation->AllowDeleteRow() &&
             RowCount() - FFixedFooters - FixedRows() >= 1) {
    // Reached only with a normal row to delete: 3 rows with 1 fixed and 1 footer leave one, 2 such
    // rows leave none.
    bool CanDelete = true;
    if (FOnCanDeleteRow) FOnCanDeleteRow(this, Row(), CanDelete);
    if (CanDelete) {
      AutoDeleteRow(Row());
      FooterChanged(-1);
    }
  }
}

void TExtStringGrid::WMChar(TMessage& Message) {
  char16_t Ch = static_cast<char16_t>(Message.WParam);
  const bool Ctrl = GetKeyState(VK_CONTROL) < 0;
  // Ctrl+C, Ctrl+V and Ctrl+X arrive here again as the characters 3, 22 and 24. WMKeyDown has
  // already dealt with them, so they must not be typed.
  if (FNavigation->AllowClipboardShortCuts() && Ctrl && (Ch == 3 || Ch == 22 || Ch == 24)) return;
  const Integer RC = CurrentRealCol();
  const bool Inside = Col() < ColCount() && Row() < RowCount();
  if (!Inside) return;  // only the fixed rows: nothing to type into
  const bool CheckCell = CellHasCheckControl(RC, Row());
  if (FMouseActions->RangeSelectAndEdit() && !CheckCell && CellEditable(RC, Row())) {
    // The character is stored before the press opens the editor. WMLButtonDown notes the left
    // button as held, and no release follows this simulated press, so state, flag and capture are
    // reset by hand; otherwise the next mouse move would count as a drag.
    SetPendingEditChar(Ch);
    if (!Options().Contains(goEditing)) SetOptions(TGridOptions(Options()).Include(goEditing));
    // A press on the cell opens the editor as a click would; no button is held.
    const TRect R = CellRect(Col(), Row());
    Perform(WM_LBUTTONDOWN, 0, MAKELPARAM(R.Left + 2, R.Top + 2));
    FGridState = gsNormal;
    SetLeftButtonDown(false);
    if (MouseCapture()) SetMouseCapture(false);
    TBaseGrid::Dispatch(Message);
    return;
  }
  // The keypad's point types the locale's separator: with a comma set, 1.5 becomes 1,5. Going
  // through unsigned char keeps a separator above 127 from being sign-extended into another
  // character.
  if (FExcelStyleDecimalSeparator && Ch == u'.' && KeyDataScanCode(Message.LParam) == SCAN_KEYPAD_DECIMAL &&
      !KeyDataExtended(Message.LParam))
    Ch = static_cast<char16_t>(static_cast<unsigned char>(FormatSettings.DecimalSeparator));
  // Space has already changed the check box in WMKeyDown; only Enter goes on from such a cell.
  if (CheckCell && Ch != 13) return;
  if (Options().Contains(goEditing) && (Ch == 8 || Ch >= 32)) {
    SetPendingEditChar(Ch);
    if (!EditorMode()) ShowEditor();
    if (EditorMode() && InplaceEditor()) InplaceEditor()->Perform(WM_CHAR, Ch, Message.LParam);
    return;
  }
  Message.WParam = Ch;
  TBaseGrid::Dispatch(Message);
}

void TExtStringGrid::TabAdvance(bool Backward) {
  // WMKeyDown returns before the platform grid sees this Tab, so the key event is raised here. A
  // handler that changes the key cancels the move.
  if (OnKeyDown()) {
    Word Key = VK_TAB;
    TShiftState Shift;
    if (Backward) Shift.Include(ssShift);
    OnKeyDown()(this, Key, Shift);
    if (Key != VK_TAB) return;
  }
  const Integer LastRow = RowCount() - FFixedFooters - 1;
  const Integer LastCol = ColCount() - VisibleRightFixedCols() - 1;
  const Integer First = FirstNormalCol();
  if (LastRow < FixedRows() || LastCol < First || Col() >= ColCount() || Row() >= RowCount()) return;
  // The span counts the cells covered beyond the first: a merged cell three columns wide at column
  // 2 has Span.X 2, so the next stop is column 5.
  const TPoint Span = MergedCellSpan(Col(), Row());
  Integer C = Col(), R = Row();
  bool PostToParent = false;
  const bool LeftRight = FNavigation->TabAdvanceDirection() == adLeftRight;
  // Going forward past the last cell wraps to the first one and, with TabToNextAtEnd, also hands
  // Tab to the parent. Going backward past the first cell wraps to the last and stays in the grid.
  if (!Backward && LeftRight) {
    if (C + Span.X + 1 <= LastCol) {
      C = C + Span.X + 1;
    } else {
      C = First;
      if (R < LastRow) ++R;
      else {
        R = FixedRows();
        PostToParent = FNavigation->TabToNextAtEnd();
      }
    }
  } else if (!Backward) {
    if (R + Span.Y + 1 <= LastRow) {
      R = R + Span.Y + 1;
    } else {
      R = FixedRows();
      if (C < LastCol) ++C;
      else {
        C = First;
        PostToParent = FNavigation->TabToNextAtEnd();
      }
    }
  } else if (LeftRight) {
    if (C > First) --C;
    else {
      C = LastCol;
      R = R > FixedRows() ? R - 1 : LastRow;
    }
  } else {
    if (R > FixedRows()) --R;
    else {
      R = LastRow;
      C = C > First ? C - 1 : LastCol;
    }
  }
  if (C >= 0 && R >= 0 && C < ColCount() && R < RowCount()) FocusCell(C, R, true);
  if (PostToParent && Parent() && Parent()->HandleAllocated()) PostMessage(Parent()->Handle(), WM_KEYDOWN, VK_TAB, 0);
  if (FNavigation->AlwaysEdit() && CanFocus()) SetFocus();
}

// ---------------------------------------------------------------- what the keys leave

bool TExtStringGrid::EditToggled() const { return FKeys->FEditToggled; }
void TExtStringGrid::SetEditToggled(bool Value) { FKeys->FEditToggled = Value; }
TGridRect TExtStringGrid::LastSelectionRect() const { return FKeys->FLastSelectionRect; }

bool TExtStringGrid::NoteSelectionRect(const TGridRect& S) {
  if (S == FKeys->FLastSelectionRect) return false;
  FKeys->FLastSelectionRect = S;
  return true;
}

// The grid's window-level behaviour: what follows a column or row move
// (widths and heights, hidden-row texts, the sort column and index, the
// current column), resizing (stretch column, columns scaled with the grid),
// the 500 ms timer (hovering, blinking text), the focus, and the update
// bracket that holds painting back during bulk changes.
#include "grid/control/ExtGridMoves.h"
#include "grid/control/ExtGridOptions.h"
#include "grid/control/ExtStringGrid.h"

#include "grid/control/ExtRichEdit.h"
#include "grid/text/VovAdor.h"
#include "platform/controls/WinApi.h"
#include "platform/rtl/ScopeGuard.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- the messages handled here

bool TExtStringGrid::NavigationMessage(TMessage& Message) {
  // The result tells the caller whether the message is finished here. Cases that merely react to a
  // change, such as a lost capture or a changed cursor, return false after doing their part.
  switch (Message.Msg) {
    case WM_KEYDOWN: WMKeyDown(Message); return true;
    case WM_CHAR: WMChar(Message); return true;
    case CM_DIALOGCHAR:
      // The grid keeps plain characters: other controls' accelerators wait for Alt.
      if (Message.LParam & KF_ALTDOWN_LPARAM) return false;
      Message.WParam = 0;
      Message.Result = 0;
      return true;
    case WM_LBUTTONDOWN:
      WMLButtonDown(Message);
      FixedCellEditOnPress(mbLeft, Message);
      return true;
    case WM_LBUTTONUP:
      // A release that ends a sizing outside is not treated as a click, but the mouse state ends
      // in both cases.
      if (!SizingReleasedOutside(Message)) WMLButtonUp(Message);
      EndMouseMoveState();
      return true;
    case WM_CAPTURECHANGED: EndMouseMoveState(); return false;
    case WM_LBUTTONDBLCLK: WMLButtonDblClk(Message); return true;
    case WM_RBUTTONDOWN:
      WMRButtonDown(Message);
      FixedCellEditOnPress(mbRight, Message);
      return true;
    case WM_RBUTTONUP: WMRButtonUp(Message); return true;
    case WM_SETCURSOR: WMSetCursor(Message); return true;
    case CM_CURSORCHANGED:
      CursorChangedOutside();
      return false;
    case WM_SIZE: WMSizeGrid(Message); return true;
    case WM_TIMER:
      // Only timer 111 is handled here; any other timer id is left to the caller.
      if (Message.WParam != 111) return false;
      WMTimerGrid(Message);
      return true;
    case WM_PAINT:
      // Inside the update bracket the message is consumed without drawing. EndGridUpdate
      // invalidates the whole window afterwards, so nothing skipped here stays stale.
      if (FUpdateDepth == 0) return false;
      Message.Result = 0;
      return true;
    case WM_ERASEBKGND:
      // The grid paints every pixel itself.
      Message.Result = 0;
      return true;
    case WM_SETFOCUS: WMSetFocusGrid(Message); return true;
    case WM_KILLFOCUS: WMKillFocusGrid(Message); return true;
    case CM_ENTER: CMEnterGrid(Message); return true;
    default: return false;
  }
}

// ---------------------------------------------------------------- moves

// The platform grid carries the widths and heights, the cell properties and
// the texts of hidden rows along with the cell contents; what follows here
// is the rest: the sort column and index and the current column.
void TExtStringGrid::ColumnMoved(Integer From, Integer To) {
  // The sort settings hold real column numbers while From and To are display positions, so both
  // are converted first. Follow then gives each column's new place: for a move from 2 to 5, column
  // 2 becomes 5, columns 3 to 5 become 2 to 4, and the others stay.
  const Integer RealFrom = RealColOf(From), RealTo = RealColOf(To);
  if (FEnhRowColMove) FMoves->FLayoutMoved = true;
  auto Follow = [&](Integer C) {
    if (C == RealFrom) return RealTo;
    if (RealFrom < C && C <= RealTo) return C - 1;
    if (RealTo <= C && C < RealFrom) return C + 1;
    return C;
  };
  TSortSettings* S = FSortSettings.get();
  S->SetColumn(Follow(S->Column()));
  if (S->IndexShow()) {
    TSortIndexList* I = SortIndexes();
    for (Integer K = 0; K < I->Count(); ++K) {
      const Integer E = I->Values(K);
      const Integer N = Follow(TSortIndexList::ColumnOf(E));
      // The top bit of an entry is carried over and the rest replaced by the new column:
      // 0x80000003 whose column 3 moves to 2 becomes 0x80000002.
      I->SetValues(K, Integer((Cardinal(E) & 0x80000000u) | Cardinal(N)));
    }
  }
  // The cursor works in display positions, so From and To are used unconverted: with the cursor in
  // 4, a move from 2 to 5 puts it in 3. FCurrent is written directly, so no select-cell check or
  // changing event runs for a cell that merely shifted. The anchor follows only when it stood in
  // the cursor's column.
  const Integer Cur = Col();
  Integer NewCol = Cur;
  if (From == Cur) NewCol = To;
  else if (From < Cur && Cur <= To) NewCol = Cur - 1;
  else if (To <= Cur && Cur < From) NewCol = Cur + 1;
  if (NewCol != Cur && NewCol >= 0 && NewCol < ColCount()) {
    if (FAnchor.X == Cur) FAnchor.X = NewCol;
    FCurrent.X = NewCol;
  }
  TBaseGrid::ColumnMoved(From, To);
}

// The last row lives in the footer while it shows there: nothing moves onto it.
void TExtStringGrid::MoveCellContents(bool IsColumn, Integer FromIndex, Integer ToIndex) {
  // The flag is set anew on each call and read by RowMoved, so the contents must be moved before
  // RowMoved is called for the same move.
  FMoves->FMoveRefused = !IsColumn && FFloatingFooter->Visible() && FFloatingFooter->FooterStyle() == fsFixedLastRow &&
                         ToIndex == RowCount() - 1;
  if (FMoves->FMoveRefused) return;
  TBaseGrid::MoveCellContents(IsColumn, FromIndex, ToIndex);
}

void TExtStringGrid::RowMoved(Integer From, Integer To) {
  // The refused move is dropped once: the flag is reset, the layout does not count as moved, and
  // the base class is not told of a move that never took place.
  if (FMoves->FMoveRefused) {
    FMoves->FMoveRefused = false;
    return;
  }
  if (FEnhRowColMove) FMoves->FLayoutMoved = true;
  TBaseGrid::RowMoved(From, To);
}

// The arrows and the button go with the grid's components; a part asking
// for them while the grid is taken down gets none.
TArrowWindow* TExtStringGrid::MoveArrow(Integer Index) const {
  return FMoves && Index >= 0 && Index < 4 ? FMoves->FArrows[Index] : nullptr;
}
TPopupButton* TExtStringGrid::PopupButton() const { return FMoves ? FMoves->FPopupButton : nullptr; }
// Unlike the two lookups above, this accessor and the two after it need FMoves to exist.
bool TExtStringGrid::LayoutMoved() const { return FMoves->FLayoutMoved; }
void TExtStringGrid::SetLayoutMoved(bool Value) { FMoves->FLayoutMoved = Value; }
Integer TExtStringGrid::PrevClientWidth() const { return FMoves->FPrevClientWidth; }

// ---------------------------------------------------------------- size, timer, focus

void TExtStringGrid::WMSizeGrid(TMessage& Message) {
  if (!FColumnSize) {
    TBaseGrid::Dispatch(Message);
    return;
  }
  // The platform's size handling keeps the bounds and the scroll range; it always runs.
  TBaseGrid::Dispatch(Message);
  const Integer NewWidth = ClientWidth();
  bool Fitted = false;
  // An invalid stretch column stands for the last one in this sum. Stretching happens only if the
  // other columns leave room: with others of 50 and 80 and a client width of 300, 170 pixels
  // remain. If they fill the width already, proportional scaling below may still apply.
  if (FColumnSize->Stretch() && ColCount() > 0) {
    Integer SC = FColumnSize->StretchColumn();
    if (SC < 0 || SC >= ColCount()) SC = ColCount() - 1;
    Int64 Others = 0;
    for (Integer C = 0; C < ColCount(); ++C)
      if (C != SC) Others += ColWidths(C);
    if (Others < NewWidth) {
      StretchColumnToFit(FColumnSize->StretchColumn());
      Fitted = true;
    }
  }
  // Scaling needs an earlier width to form a ratio, so the first sizing only records one. Going
  // from 400 to 500 gives 1.25, and a column of 64 becomes 80. The control editor is hidden before
  // the cell beneath it changes size.
  if (!Fitted && FColumnSize->SynchWithGrid() && FMoves->FPrevClientWidth > 0 && NewWidth != FMoves->FPrevClientWidth) {
    HideControlEditor();
    const double F = double(NewWidth) / FMoves->FPrevClientWidth;
    for (Integer C = 0; C < ColCount(); ++C)
      SetColWidths(C, Integer(std::nearbyint(ColWidths(C) * F)));
  }
  // Recorded even when nothing was scaled, so the next ratio always starts from the latest width.
  FMoves->FPrevClientWidth = NewWidth;
  if (FlatScrollActive()) {
    SyncFlatVScroll();
    SyncFlatHScroll();
    ShowFlatScrollBar(SB_HORZ, VisibleColCount() + FixedCols() < ColCount());
    ShowFlatScrollBar(SB_VERT, VisibleRowCount() + FixedRows() < RowCount());
  }
}

void TExtStringGrid::WMTimerGrid(TMessage&) {
  // The cursor follows the mouse only while this very window is under it, so another window lying
  // over the grid stops the hovering. C and R stay -1 outside the client area, which the range
  // test below then rejects.
  if (FHovering && !ComponentState().Contains(csDesigning) && HandleAllocated()) {
    TPoint P{0, 0};
    GetCursorPos(&P);
    if (WindowFromPoint(P) == Handle()) {
      const TPoint Q = ScreenToClient(P);
      Integer C = -1, R = -1;
      if (Q.X >= 0 && Q.Y >= 0 && Q.X < ClientWidth() && Q.Y < ClientHeight()) MouseToCell(Q.X, Q.Y, C, R);
      if (C >= FixedCols() && R >= FixedRows() && C < ColCount() && R < RowCount()) {
        if (CanFocus() && !Focused()) SetFocus();
        SetRow(R);
        SetCol(C);
      }
    }
  }
  if (FEnableBlink) {
    // Each tick flips the phase and then repaints only cells whose text contains the blink tag.
    // The scan goes one row and column past the visible counts, clamped to the grid, so with
    // TopRow 1 and 10 visible rows it covers rows 1 to 11.
    FBlinkPhase = !FBlinkPhase;
    const Integer VR = VisibleRowCount(), VC = VisibleColCount();
    const Integer LastRow = std::min(TopRow() + VR, RowCount() - 1), LastCol = std::min(LeftCol() + VC, ColCount() - 1);
    auto Blinking = [&](Integer C, Integer R) {
      if (PosInUpperCase("<BLI", CellView(C, R)) > 0) RepaintGridCell(C, R);
    };
    for (Integer R = TopRow(); R <= LastRow; ++R)
      for (Integer C = LeftCol(); C <= LastCol; ++C) Blinking(C, R);
    for (Integer R = 0; R < FixedRows() && R < RowCount(); ++R)
      for (Integer C = LeftCol(); C <= LastCol; ++C) Blinking(C, R);
    for (Integer C = 0; C < FixedCols() && C < ColCount(); ++C)
      for (Integer R = TopRow(); R <= LastRow; ++R) Blinking(C, R);
  }
}

void TExtStringGrid::WMSetFocusGrid(TMessage& Message) {
  TBaseGrid::Dispatch(Message);
  // The cursor can be parked outside the cells when only fixed rows or columns remain, so cell
  // lookups depend on this check.
  const bool Inside = Col() < ColCount() && Row() < RowCount();
  if (Inside && CellIsCheckBox(CurrentRealCol(), Row())) return;
  if (RichEditor() && RichEditor()->Visible()) HideControlEditor();
  const bool Dragging = GridState() == gsColMoving || GridState() == gsRowMoving;
  if (TInplaceEdit* E = InplaceEditor()) {
    // For WM_SETFOCUS, WParam is the window losing the focus. When that is the in-place editor
    // itself, the editor is not opened again, nor is it during a column or row drag.
    const HWND Lost = reinterpret_cast<HWND>(Message.WParam);
    if ((!E->HandleAllocated() || Lost != E->Handle()) && !Dragging && FNavigation->AlwaysEdit()) {
      TEditorType Ed = edNormal;
      if (Inside) GetCellEditor(CurrentRealCol(), Row(), Ed);
      // Only the plain text editor opens by itself on focus; cells with another editor type wait
      // for the user.
      if (Ed == edNormal) {
        ShowTextEditor();
        Message.Result = 0;
        return;
      }
    }
  } else if (FNavigation->AlwaysEdit() && Inside) {
    ShowTextEditor();
  }
  if ((RowCount() == 1 && FFixedRowAlways) || (ColCount() == 1 && FFixedColAlways)) ParkSelection();
}

void TExtStringGrid::WMKillFocusGrid(TMessage& Message) {
  TBaseGrid::Dispatch(Message);
  // A pressed HTML button is released when the focus goes, and its cell repainted. The stored cell
  // has a real column, so it is converted to the display column first.
  if (FHtmlButtonDown) {
    FHtmlButtonDown = false;
    RepaintGridCell(DisplayColOf(HtmlControlCell().X), HtmlControlCell().Y);
  }
}

void TExtStringGrid::CMEnterGrid(TMessage& Message) {
  if (KeyForwarding()) return;
  // The guard runs on leaving the method, even by an exception, so the cell is remembered after
  // the check below. That check is called for its effects, such as switching editing on or off for
  // the cell; as the position is unchanged, it raises no changing events.
  TScopeGuard Guard([&] { if (Col() < ColCount() && Row() < RowCount()) RememberEditCell(Col(), Row()); });
  TBaseGrid::Dispatch(Message);
  if (Col() < ColCount() && Row() < RowCount()) CanSelectCellAt(Col(), Row());
}

// ---------------------------------------------------------------- the update bracket

void TExtStringGrid::BeginGridUpdate() {
  // WM_SETREDRAW with 1 would make a hidden window visible, so both ends of the bracket skip a
  // hidden grid. Visible() must therefore not change between them, or the depth gets out of step.
  if (!Visible()) return;
  ++FUpdateDepth;
  if (HandleAllocated()) SendMessage(Handle(), WM_SETREDRAW, 0, 0);
}

void TExtStringGrid::EndGridUpdate() {
  if (!Visible()) return;
  // Brackets nest: after two begins the first end goes from 2 to 1 and returns, and the second
  // reaches 0 and redraws. The depth never goes below zero.
  if (FUpdateDepth > 0) --FUpdateDepth;
  if (FUpdateDepth != 0) return;
  if (HandleAllocated()) {
    SendMessage(Handle(), WM_SETREDRAW, 1, 0);
    ::InvalidateRect(Handle(), nullptr, false);
  }
  RepaintFrame();
}

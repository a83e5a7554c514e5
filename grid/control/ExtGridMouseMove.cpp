// The mouse moving over the grid: a range drag without the editor, the start
// of a drag of the selection, whole rows or columns from a header press, the
// hand cursor and anchor events over links, the grid's own cursor, the size
// hint while a column or row is sized, and the sizing veto events.
#include "grid/control/ExtGrid.h"
#include "grid/control/ExtGridMouse.h"

#include "grid/html/GrdHTMLE.h"
#include "grid/support/HTMLHintWindow.h"
#include "grid/support/ZizIviControls.h"
#include "grid/text/VovAdor.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// A drag of the selection starts this far from the press point.
constexpr Integer DragStartDistance = 4;
// Width the size hint's text is laid out in.
constexpr Integer SizingHintWidth = 200;

}  // namespace

// Follows the mouse between press and release and keeps the grid's state, cursor and on-screen
// aids in step with it. The methods share FMouse: the press leaves its point, button flag and
// header anchor there, and each move is judged against them. Several methods write FGridState
// themselves and take or give up the mouse capture with it. What a drag changes for a while, such
// as the editing option, the shown cursor and the size hint, is recorded in FMouse so that
// EndMouseMoveState can undo it. Cursors shown for a while go through TControl::SetCursor, because
// the override here would overwrite the remembered one.
void TExtStringGrid::SetCursor(TCursor Value) {
  FMouse->FGridCursor = Value;
  TControl::SetCursor(Value);
}

// ---------------------------------------------------------------- editing while a range is dragged

void TExtStringGrid::DropEditingForDrag(Integer X, Integer Y) {
  if (!FMouseActions->RangeSelectAndEdit() || !Options().Contains(goEditing)) return;
  // Only once the mouse has left the pressed cell: a hand shaking inside the
  // cell keeps the editor the press opened.
  const TGridCoord Pressed = MouseCoord(FMouse->FMouseDownPoint.X, FMouse->FMouseDownPoint.Y);
  // A press on a fixed cell never drops editing; header drags are handled by HeaderSelectOnMove.
  if (Pressed.X < FixedCols() || Pressed.Y < FixedRows() || MouseCoord(X, Y) == Pressed) return;
  if (FMouse->FSelectionResizing || FMouse->FFixedColSizing || FMouse->FSelectAnchorIndex >= 0) return;
  // Dragging selects a range; the editor would take the press instead.
  SetOptions(TGridOptions(Options()).Exclude(goEditing));
  // Set only after goEditing was found switched on, so the restore never turns on editing that the
  // owner had disabled.
  FMouse->FEditingDroppedForDrag = true;
  if (GridState() == gsNormal && Options().Contains(goRangeSelect)) {
    // The press on the current cell opened the editor instead of selecting.
    FGridState = gsSelecting;
    // With the capture the grid still gets the moves and the release when the mouse leaves its
    // window.
    SetMouseCapture(true);
  }
}

// Does nothing unless DropEditingForDrag ran before, so it may be called from several exits. The
// flag is cleared before the options change, which makes a repeated call return at once.
void TExtStringGrid::RestoreEditingAfterDrag() {
  if (!FMouse->FEditingDroppedForDrag) return;
  FMouse->FEditingDroppedForDrag = false;
  if (!Options().Contains(goEditing)) SetOptions(TGridOptions(Options()).Include(goEditing));
}

void TExtStringGrid::EndMouseMoveState() {
  RestoreEditingAfterDrag();
  SetOleDragPending(false);
  // While an OLE drag is running the arrows and the cursor still belong to it and stay as they
  // are.
  if (!OleDragging()) {
    HideOleIndicators();
    if (TControl::Cursor() != FMouse->FGridCursor) TControl::SetCursor(FMouse->FGridCursor);
  }
  if (FMouse->FSizingHintShown) {
    FMouse->FSizingHintShown = false;
    ReleaseHintWindow();
  }
}

// ---------------------------------------------------------------- drag start and header selection

bool TExtStringGrid::DragStartOnMove(Integer X, Integer Y) {
  // True means the drag ran and consumed the release, so the move is finished. False covers both
  // "not yet" and "refused".
  if (!OleDragPending() || !FMouse->FLeftButtonDown) return false;
  // Either axis is enough: a move of (3, 3) still waits, a move of (4, 0) starts the drag.
  if (std::abs(X - FMouse->FMouseDownPoint.X) < DragStartDistance && std::abs(Y - FMouse->FMouseDownPoint.Y) < DragStartDistance)
    return false;
  // Cleared before the remaining tests, so one press makes at most one attempt, whether it
  // succeeds or not.
  SetOleDragPending(false);
  if (GridState() == gsColSizing || FMouse->FFixedColSizing || FMouse->FCellCursorKind == 5) return false;
  Integer C = -1, R = -1;
  // The dragged cell is the one that was pressed; the mouse may already be over its neighbour.
  MouseToCell(FMouse->FMouseDownPoint.X, FMouse->FMouseDownPoint.Y, C, R);
  if (C < 0 || R < 0 || C >= ColCount() || R >= RowCount()) return false;
  // The selection held back at the press is dropped, since either the drag or the FocusCell call
  // below takes its place.
  FMouse->FDeferredSelect = false;
  if (StartOleDrag(C, R)) {
    // The drag loop took the release.
    FMouse->FLeftButtonDown = false;
    RestoreEditingAfterDrag();
    return true;
  }
  // Refused: the press selects as an ordinary one would, and the move
  // extends that selection.
  if (C >= FixedCols() && R >= FixedRows()) {
    FocusCell(C, R, true);
    if (Options().Contains(goRangeSelect)) {
      FGridState = gsSelecting;
      SetMouseCapture(true);
    }
  }
  return false;
}

// Extends a whole-column or whole-row selection from the header cell that was pressed. An anchor
// index below zero means no such selection is under way.
void TExtStringGrid::HeaderSelectOnMove(Integer X, Integer Y) {
  if (FMouse->FSelectAnchorIndex < 0 || !FMouse->FLeftButtonDown) return;
  Integer C = -1, R = -1;
  MouseToCell(X, Y, C, R);
  TGridRect S{0, 0, 0, 0};
  if (FMouse->FCellCursorKind == 1 && FMouseActions->ColSelect()) {
    if (C < 0) return;
    // Over the fixed columns the selection stops at the first ordinary one. With one fixed column,
    // anchor 3 and the mouse over column 0, C becomes 1 and columns 1 to 3 are selected.
    C = std::max(C, FixedCols());
    S = {std::min(FMouse->FSelectAnchorIndex, C), FixedRows(), std::max(FMouse->FSelectAnchorIndex, C), RowCount() - 1};
    // S is sorted, but the anchor stays on the pressed column and FCurrent follows the mouse, so
    // the drag direction is kept.
    FAnchor = {FMouse->FSelectAnchorIndex, FixedRows()};
    FCurrent = {C, RowCount() - 1};
  } else if (FMouse->FCellCursorKind == 2 && FMouseActions->RowSelect()) {
    if (R < 0) return;
    R = std::max(R, FixedRows());
    S = {FixedCols(), std::min(FMouse->FSelectAnchorIndex, R), ColCount() - 1, std::max(FMouse->FSelectAnchorIndex, R)};
    FAnchor = {FixedCols(), FMouse->FSelectAnchorIndex};
    FCurrent = {ColCount() - 1, R};
  } else {
    return;
  }
  if (!NoteSelectionRect(S)) return;
  Invalidate();
  SelectionChanged(S.Left, S.Top, S.Right, S.Bottom);
}

// ---------------------------------------------------------------- links and anchors

bool TExtStringGrid::HtmlHitAt(Integer ACol, Integer ARow, Integer X, Integer Y, THtmlRenderResult& Hit) {
  // Lays out the cell's mark-up without drawing and reports what lies at X, Y. Text is read by the
  // real column, while geometry and appearance go by the displayed one.
  const Integer RC = RealColOf(ACol);
  TRect R = SpannedCellRect(ACol, ARow);
  // The rectangle has to match where the cell's text is painted, check box included, or hits would
  // land beside the visible link.
  R.Left += FCellMargin.X + 1;
  R.Top += FCellMargin.Y + 1;
  if (CellIsCheckBox(RC, ARow)) R.Left += FControlLook->CheckSize();
  TCanvas* C = Canvas();
  TGridDrawState State;
  TColor ColorTo = clNone;
  TAlignment HA = taLeftJustify;
  TVAlignment VA = vtaTop;
  // Loads the cell's own font into the canvas, on which the width and wrapping of the text depend.
  CellAppearance(ACol, ARow, State, false, false, true, C->Brush(), ColorTo, C->Font(), HA, VA);
  THtmlRenderOptions O;
  O.WinHandle = HandleAllocated() ? Handle() : nullptr;
  O.Pictures = FPictureContainer;
  O.PictureCache = FPictureCache.get();
  O.Images = FGridImages;
  O.URLColor = FURLColor;
  O.HitTestOnly = true;
  O.X = X;
  O.Y = Y;
  return RenderHtmlCell(C, ReadCellText(RC, ARow), R, O, Hit);
}

// Returns whether the link cursor is wanted, and raises the anchor events when the anchor under
// the mouse changes.
bool TExtStringGrid::LinkCursorOnMove(Integer X, Integer Y) {
  Integer C = -1, R = -1;
  MouseToCell(X, Y, C, R);
  bool Over = false;
  std::string Anchor;
  if (C >= 0 && R >= 0 && C < ColCount() && R < RowCount()) {
    const std::string Text = ReadCellText(RealColOf(C), R);
    if (CellTextKind(Text, FEnableHTML) != 1) {
      // Text that is itself a link counts over its whole cell and has no anchor, so it raises no
      // enter event.
      Over = FURLShow && IsLinkText(Text);
    } else {
      THtmlRenderResult Hit;
      if (HtmlHitAt(C, R, X, Y, Hit) && !Hit.AnchorVal.empty()) {
        Over = true;
        Anchor = Hit.AnchorVal;
      }
    }
  }
  // Comparing with the stored anchor keeps the enter event from repeating on every move within the
  // same link.
  if (!Anchor.empty() && Anchor != FMouse->FEnteredAnchor) {
    FMouse->FEnteredAnchor = Anchor;
    if (FOnAnchorEnter) FOnAnchorEnter(this, R, C, Anchor);
  } else if (Anchor.empty() && !FMouse->FEnteredAnchor.empty()) {
    FMouse->FEnteredAnchor.clear();
    // The row and column are those now under the mouse, not those of the anchor just left, and may
    // lie outside the grid.
    if (FOnAnchorExit) FOnAnchorExit(this, R, C, std::string());
  }
  return Over;
}

// ---------------------------------------------------------------- moving columns and rows

bool TExtStringGrid::MoveFeedbackOnMove(Integer X, Integer Y) {
  // False means only that a handler refused the move and the state was reset; with no move in
  // progress the result is true.
  const bool ColMove = GridState() == gsColMoving, RowMove = GridState() == gsRowMoving;
  if ((!ColMove && !RowMove) || ComponentState().Contains(csDesigning) || FMoveIndex < 0) return true;
  bool Allow = true;
  // The handler is asked on every mouse move, and before the FEnhRowColMove test, so it can refuse
  // even when no floating button is used.
  if (ColMove && FOnColumnMove) FOnColumnMove(this, FMoveIndex, Allow);
  if (RowMove && FOnRowMove) FOnRowMove(this, FMoveIndex, Allow);
  if (!Allow) {
    FGridState = gsNormal;
    FMoveIndex = FMovePos = -1;
    SetMouseCapture(false);
    HideOleIndicators();
    return false;
  }
  if (!FEnhRowColMove || FMouse->FFixedColSizing || (X == FMouse->FMouseDownPoint.X && Y == FMouse->FMouseDownPoint.Y)) return true;
  TPopupButton* const Button = PopupButton();
  if (!Button) return true;

  // The floating button carries the moved column's or row's caption.
  const TPoint At = ClientToScreen({X - FMouse->FCellClickOffset.X, Y - FMouse->FCellClickOffset.Y});
  if (ColMove) {
    Button->SetCaption(Cells(FMoveIndex, 0));
    Button->SetBounds(At.X, At.Y, ColWidths(FMoveIndex), RowHeights(0));
  } else {
    Button->SetCaption(Cells(0, FMoveIndex));
    Button->SetBounds(At.X, At.Y, ColWidths(0), RowHeights(FMoveIndex));
  }

  // The arrows mark where the moved column or row would go.
  const TGridCoord Under = MouseCoord(X, Y);
  if (ColMove) {
    const Integer C = Under.X;
    // Only a scrolling column that is in view can be a target; fixed columns on either side hide
    // the arrows.
    const bool Shown = C >= FixedCols() && C < ColCount() - FFixedRightCols && C >= LeftCol() &&
                       C < LeftCol() + VisibleColCount();
    if (Shown) {
      const TRect R = CellRect(C, 0);
      // Moving right lands behind the target, moving left in front of it: column 2 over column 5
      // marks the right edge of 5, over column 1 the left edge of 1.
      const Integer Edge = C > FMoveIndex ? R.Right : R.Left;
      ShowOleArrow(1, {Edge - 5, R.Top - 8});
      ShowOleArrow(0, {Edge - 5, R.Bottom});
    } else {
      for (const Integer I : {0, 1})
        if (MoveArrow(I)) MoveArrow(I)->SetVisible(false);
    }
    // Each mouse move beyond the edge scrolls by one column.
    if (X < FixedWidth() && LeftCol() > FixedCols()) {
      SetLeftCol(LeftCol() - 1);
      Repaint();
    } else if (X > ClientWidth() && LeftCol() + VisibleColCount() < ColCount()) {
      SetLeftCol(LeftCol() + 1);
      Repaint();
    }
  } else {
    const Integer R = Under.Y;
    const bool Footer = FFixedFooters > 0 && R >= RowCount() - FFixedFooters;
    if (R >= FixedRows() && !Footer) {
      const TRect Cell = CellRect(0, R);
      const Integer Edge = R > FMoveIndex ? Cell.Bottom : Cell.Top;
      // The arrow sits at the end of the last visible column, or at the client edge if that column
      // is cut off. With LeftCol 3 and 4 visible columns that is column 6; the lower bound keeps
      // the index out of the fixed columns.
      const Integer RightEnd = std::min(ClientWidth(), CellRect(std::max(FixedCols(), LeftCol() + VisibleColCount() - 1), R).Right);
      ShowOleArrow(2, {Cell.Left - 10, Edge - 5});
      ShowOleArrow(3, {RightEnd, Edge - 5});
    } else {
      for (const Integer I : {2, 3})
        if (MoveArrow(I)) MoveArrow(I)->SetVisible(false);
    }
    if (Y < FixedHeight() && TopRow() > FixedRows()) {
      SetTopRow(TopRow() - 1);
      Repaint();
    } else if (Y > ClientHeight() && TopRow() + VisibleRowCount() < RowCount()) {
      SetTopRow(TopRow() + 1);
      Repaint();
    }
  }

  // Colours, focus and cursor are set once, when the button first appears, not on every move.
  if (!Button->Visible()) {
    switch (FLook) {
      case glQol:
        Button->SetGradFrom(TColor(0xC0C0C0));
        Button->SetGradTo(clWhite);
        break;
      case glXP:
        Button->SetGradFrom(clWhite);
        Button->SetGradTo(clBtnFace);
        break;
      default:
        Button->SetGradFrom(clNone);
        Button->SetGradTo(clNone);
        break;
    }
    Button->SetVisible(true);
    // While the header floats the keys are not the grid's: the focus goes
    // to the control that holds it (the mouse stays captured by the grid).
    if (TWinControl* P = Parent(); P && P->CanFocus()) P->SetFocus();
    TControl::SetCursor(DragCursor());
  }
  // The moved column or row shows its place at once.
  Update();
  return true;
}

// ---------------------------------------------------------------- sizing

bool TExtStringGrid::SizingReleasedOutside(const TMessage& Message) {
  // Under capture the coordinates can be negative. A release at X = -5 arrives as 65531, and
  // without the signed cast it would count as right of the client area.
  const Integer X = static_cast<SmallInt>(LOWORD(Message.LParam)), Y = static_cast<SmallInt>(HIWORD(Message.LParam));
  const bool Outside = (GridState() == gsColSizing && X > ClientWidth()) ||
                       (GridState() == gsRowSizing && Y > ClientHeight());
  if (!Outside) return false;
  FMouse->FLeftButtonDown = false;
  FGridState = gsNormal;
  SetMouseCapture(false);
  return true;
}

void TExtStringGrid::SizingHintOnMove(Integer X, Integer Y) {
  // In the designer the hint appears whatever FHintShowSizing says.
  if (!ComponentState().Contains(csDesigning) && !FHintShowSizing) return;
  std::string Text;
  TPoint Corner{0, 0};
  if (FMouse->FFixedColSizing && FMouse->FFixedColSizeCol >= 0) {
    Text = "cw=<b>" + std::to_string(FMouse->FFixedColSizeLineX) + "</b>";
    Corner = {Integer(ColOffset(FMouse->FFixedColSizeCol)), 0};
  } else if (GridState() == gsColSizing && FSizingIndex >= 0 && FSizingIndex < ColCount()) {
    // Fixed columns do not scroll, so their offset is their position; the others are asked for
    // their current cell rectangle.
    const Integer Left =
        FSizingIndex < FixedCols() ? Integer(ColOffset(FSizingIndex)) : CellRect(FSizingIndex, 0).Left;
    // The grab offset is taken off so that the size does not jump at the press: X 183, Left 100
    // and offset 3 give 80.
    Text = "cw=<b>" + std::to_string(X - Left - FSizingOfs) + "</b>";
    Corner = {Left, 0};
  } else if (GridState() == gsRowSizing && FSizingIndex >= 0 && FSizingIndex < RowCount()) {
    const Integer Top =
        FSizingIndex < FixedRows() ? Integer(RowOffset(FSizingIndex)) : CellRect(0, FSizingIndex).Top;
    Text = "rh=<b>" + std::to_string(Y - Top - FSizingOfs) + "</b>";
    Corner = {0, Top};
  } else {
    return;
  }
  ShowHintAt(ClientToScreen(Corner), SizingHintWidth, Text);
  FMouse->FSizingHintShown = true;
}

// The base class finds the border under the mouse first; the events can then only refuse that
// sizing, not start another.
void TExtStringGrid::CalcSizingState(Integer X, Integer Y, TGridState& State, Integer& Index, Integer& SizingPos,
                                     Integer& SizingOfs) {
  TBaseGrid::CalcSizingState(X, Y, State, Index, SizingPos, SizingOfs);
  if (State == gsNormal || Index < 0) return;
  Integer C = -1, R = -1;
  bool Allow = true;
  if (State == gsColSizing) {
    // Looking 6 pixels back finds a cell even when the mouse is just past the last column's edge.
    // Only the row is used, to confirm that the mouse is in the header.
    MouseToCell(X - 6, Y, C, R);
    if (R >= 0 && R < FixedRows() && FOnColumnSize) FOnColumnSize(this, Index, Allow);
  } else if (State == gsRowSizing) {
    MouseToCell(X, Y - 6, C, R);
    if (C >= 0 && C < FixedCols() && FOnRowSize) FOnRowSize(this, Index, Allow);
  }
  if (!Allow) {
    // Both outputs are reset together, so the caller sees the same result as with no border under
    // the mouse.
    State = gsNormal;
    Index = -1;
  }
}

// ---------------------------------------------------------------- fixed cells by press

void TExtStringGrid::FixedCellEditOnPress(TMouseButton Button, const TMessage& Message) {
  const Integer X = static_cast<SmallInt>(LOWORD(Message.LParam)), Y = static_cast<SmallInt>(HIWORD(Message.LParam));
  Integer C = -1, R = -1;
  MouseToCell(X, Y, C, R);
  if (C < 0 || R < 0 || C >= ColCount() || R >= RowCount()) return;
  if (C >= FixedCols() && R >= FixedRows()) return;
  // Any button other than the left one is treated as a right click.
  const TGridFixedCellEdit Wanted = Button == mbLeft ? fceLeftClick : fceRightClick;
  // A corner cell is both fixed row and fixed column, so either setting is enough to open it.
  if ((R < FixedRows() && FMouseActions->FixedRowsEdit() == Wanted) ||
      (C < FixedCols() && FMouseActions->FixedColsEdit() == Wanted))
    EditFixedCell(C, R);
}

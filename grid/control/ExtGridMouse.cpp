// What the grid does on mouse presses, releases and double clicks: check
// boxes, radio groups, cell buttons, outline nodes, links and the inline
// controls of mark-up text, whole rows, columns or all cells from the fixed
// cells, marks by Ctrl-click, sorting by a header click, the selection
// resizer's fill, sizing a column by a double click on a header edge, and
// the grid's cursors.
#include "grid/control/ExtGridMouse.h"

#include "grid/control/ExtGridOptions.h"
#include "grid/control/ExtStringGrid.h"
#include "grid/editors/GridTransEdit.h"
#include "grid/html/GrdHTMLE.h"
#include "grid/support/ZizIviControls.h"
#include "grid/text/VovAdor.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"
#include "platform/classes/Resources.h"
#include "platform/controls/WinApi.h"
#include "platform/services/Links.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

// Turns mouse messages into grid actions through state in FMouse that lasts from one message to
// the next: a press records what it hit, moves act on that record, and the release finishes the
// action. MouseMove also chooses the cursor kind, which WMLButtonDown reads to tell a whole-row,
// whole-column, select-all or resizer press from an ordinary one. The press tests its targets in a
// fixed order, and a target that claims it returns before the platform grid sees it. Content calls
// such as CellIsCheckBox take a real column from RealColOf, while CellRect and RepaintGridCell
// take the displayed one.
void RegisterGridCursorResources();  // generated from grid/CMakeLists.txt

namespace {

TPoint MessagePoint(const TMessage& M) {
  // The coordinates are signed: with the mouse captured they can lie left of or above the window,
  // and without the cast -5 would read as 65531.
  return {static_cast<SmallInt>(LOWORD(M.LParam)), static_cast<SmallInt>(HIWORD(M.LParam))};
}

// The grid's own cursors: 1 column select, 2 row select, 3 and 5 all.
HCURSOR GridCursor(Integer Kind) {
  // The static initializer registers the cursor resources once, before the first LoadCursor needs
  // them.
  static const bool Registered = (RegisterGridCursorResources(), true);
  (void)Registered;
  const char* Name = Kind == 1 ? "GRID_CURSOR_8011" : Kind == 2 ? "GRID_CURSOR_8010" : "GRID_CURSOR_8012";
  static HCURSOR Cache[3] = {};
  // Kinds 3 and 5 share the third slot. A load that fails leaves the slot empty and is tried again
  // at the next call, while WMSetCursor goes on to its other choices.
  HCURSOR& C = Cache[Kind == 1 ? 0 : Kind == 2 ? 1 : 2];
  if (!C) C = LoadCursor(HInstance, std::string(Name));
  return C;
}

}  // namespace

// ---------------------------------------------------------------- the selection zones under the mouse

void TExtStringGrid::SetCellCursorKind(Integer Value) {
  if (FMouse->FCellCursorKind == Value) return;
  FMouse->FCellCursorKind = Value;
  // Tells CursorChangedOutside that this change came from the grid, so that it keeps the kind.
  // WM_SETCURSOR is then sent at once, because the mouse may not move again soon.
  FMouse->FCursorSetByGrid = true;
  if (HandleAllocated()) Perform(WM_SETCURSOR, reinterpret_cast<WPARAM>(Handle()), HTCLIENT);
}

void TExtStringGrid::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  if (FMouse->FLeftButtonDown) DropEditingForDrag(X, Y);
  if (DragStartOnMove(X, Y)) return;
  // The top-left corner stays at the original selection, and the range cannot shrink past it: with
  // an original left column of 2, a mouse over column 1 gives columns 2 to 2. Over fixed cells the
  // last range is kept.
  if (FMouse->FSelectionResizing && FMouse->FLeftButtonDown) {
    // The resizer drags the selection's bottom-right corner.
    Integer C = -1, R = -1;
    MouseToCell(X, Y, C, R);
    if (C >= FixedCols() && R >= FixedRows()) {
      const TGridRect S{FMouse->FOrigSelection.Left, FMouse->FOrigSelection.Top, std::max(C, FMouse->FOrigSelection.Left),
                        std::max(R, FMouse->FOrigSelection.Top)};
      if (!(S == Selection())) {
        FAnchor = {S.Left, S.Top};
        FCurrent = {S.Right, S.Bottom};
        Invalidate();
        SelectionChanged(S.Left, S.Top, S.Right, S.Bottom);
      }
    }
    TBaseGrid::MouseMove(Shift, X, Y);
    return;
  }
  // The line is drawn at its old place again before the new one, and once more on release, so
  // FFixedColSizeLineX must hold the X of the last drawing.
  if (FMouse->FFixedColSizing) {
    // The sizing line of the last fixed column follows the mouse.
    DrawColumnSizingLine(FMouse->FFixedColSizeLineX);
    FMouse->FFixedColSizeLineX = X;
    DrawColumnSizingLine(X);
    SizingHintOnMove(X, Y);
    return;
  }
  HeaderSelectOnMove(X, Y);
  if (!MoveFeedbackOnMove(X, Y)) return;
  if (FMouseActions->SizeFixedCol() && FixedCols() > 0 && !FMouse->FLeftButtonDown) {
    // Any fixed column is sized by its right border.
    FMouse->FFixedColSizeZone = false;
    // Three pixels on either side of a border count as the border. With ColOffset(1) at 60 the
    // first column's border is 59, so X from 56 to 62 picks column 0. The zone is not worked out
    // again while the button is held, so a sizing keeps its column.
    FMouse->FFixedColSizeCol = FixedCols() - 1;
    if (Y >= FixedRowsHeight())
      for (Integer I = 0; I < FixedCols() && !FMouse->FFixedColSizeZone; ++I)
        if (std::abs(X - (Integer(ColOffset(I + 1)) - 1)) <= 3) {
          FMouse->FFixedColSizeZone = true;
          FMouse->FFixedColSizeCol = I;
        }
  }
  // A grid without a normal cell has nothing to select or move.
  if (RowCount() <= 1 || FixedCols() >= ColCount())
    if (GridState() == gsSelecting || GridState() == gsColMoving || GridState() == gsRowMoving) FGridState = gsNormal;
  // The platform grid extends the range during a drag. Comparing with the selection from before
  // the call limits SelectionChanged to moves that really changed it.
  const TGridRect Before = Selection();
  TBaseGrid::MouseMove(Shift, X, Y);
  if (!(Selection() == Before)) {
    const TGridRect S = Selection();
    if (FSelectionRectangle && GridState() == gsSelecting)
      // The outline is drawn around the whole range: both places repaint.
      InvalidateCellRange({std::min(S.Left, Before.Left), std::min(S.Top, Before.Top), std::max(S.Right, Before.Right),
                           std::max(S.Bottom, Before.Bottom)});
    SelectionChanged(S.Left, S.Top, S.Right, S.Bottom);
  }
  SizingHintOnMove(X, Y);
  // Another cell under the mouse ends the cell's hint.
  if (HintCell().X >= 0) ForgetHintCellAwayFrom(MouseCoord(X, Y));
  // During a drag or a sizing the cursor kind chosen before the press stays; the release clears
  // it.
  if (FMouse->FLeftButtonDown || GridState() != gsNormal) return;
  Integer C = -1, R = -1;
  MouseToCell(X, Y, C, R);
  // Kind stays 0 over ordinary cells. The fixed-cell zones need goRangeSelect and the matching
  // mouse option, and they are tested before the resizer, so they win where both could apply.
  Integer Kind = 0;
  if (C >= 0 && R >= 0 && Options().Contains(goRangeSelect)) {
    const bool FixedRow = R < FixedRows(), FixedCol = C < FixedCols();
    if (FixedRow && FixedCol && FMouseActions->AllSelect()) Kind = 3;
    else if (FixedCol && !FixedRow && FMouseActions->RowSelect() &&
             !(C == 0 && IsNodeRow(R) && PointOnNodeGlyph(R, X - CellRect(C, R).Left)))
      Kind = 2;  // the node's button opens and closes the node instead
    else if (FixedRow && !FixedCol && FMouseActions->ColSelect()) Kind = 1;
  }
  if (Kind == 0 && FSelectionResizer && FSelectionRectangle) {
    // The resizer is caught within 4 pixels of the selection's bottom-right corner: for a corner
    // at 200, 120 that is X 196 to 204 and Y 116 to 124. A corner cell with no width on the screen
    // offers no resizer.
    const TGridRect S = Selection();
    const TRect Corner = CellRect(S.Right, S.Bottom);
    if (Corner.Right > Corner.Left && std::abs(X - Corner.Right) <= 4 && std::abs(Y - Corner.Bottom) <= 4) Kind = 5;
  }
  // At a sizing border the kind is 0, which leaves a press there to the sizing instead of
  // selecting a whole row or column.
  if (GridState() == gsNormal && !AtSizingBorder(X, Y)) SetCellCursorKind(Kind);
  else SetCellCursorKind(0);
  // The hand over links, else the grid's own cursor again.
  const bool OverLink = LinkCursorOnMove(X, Y) && Kind == 0;
  const TCursor Wanted = OverLink ? crHandPoint : FMouse->FGridCursor;
  if (TControl::Cursor() != Wanted) TControl::SetCursor(Wanted);
}

void TExtStringGrid::WMSetCursor(TMessage& Message) {
  // While the platform grid sizes a row or column its own cursor has to show, so the grid's zone
  // cursors step aside. A result of 1 tells Windows that the cursor is set and ends further
  // handling.
  const bool Sizing = GridState() == gsColSizing || GridState() == gsRowSizing;
  if (FMouse->FCellCursorKind != 0 && !Sizing) {
    if (HCURSOR C = GridCursor(FMouse->FCellCursorKind)) {
      ::SetCursor(C);
      Message.Result = 1;
      return;
    }
  }
  if (FMouse->FFixedColSizeZone) {
    ::SetCursor(LoadCursor(0, IDC_SIZEWE));
    Message.Result = 1;
    return;
  }
  TBaseGrid::Dispatch(Message);
}

// ---------------------------------------------------------------- left press

void TExtStringGrid::WMLButtonDown(TMessage& Message) {
  const TPoint P = MessagePoint(Message);
  const Integer X = P.X, Y = P.Y;
  const TShiftState Shift = KeysToShiftState(Message.WParam);
  // Set before any early return, because MouseMove and the release depend on it whichever branch
  // takes the press.
  FMouse->FLeftButtonDown = true;

  // Tested before the cell is looked up, since the resizer's 4 pixels reach into the neighbouring
  // cells. The text is copied now, while the selection is still the original one; the release
  // pastes it over the enlarged range. The capture brings that release here even from outside the
  // window.
  if (FMouse->FCellCursorKind == 5) {
    // The resizer fills from a copy of the selection kept by the grid:
    // what the user has on the clipboard stays.
    FMouse->FOrigSelection = Selection();
    FMouse->FResizerCopy = ClipboardTextOfRange(FMouse->FOrigSelection, false);
    FMouse->FSelectionResizing = true;
    if (CanFocus() && !Focused()) SetFocus();
    SetMouseCapture(true);
    return;
  }

  ClearSearchText();
  FMouse->FDeferredSelect = false;
  FMouse->FPressedButtonCell = {-1, -1};
  // The dispatch further down may scroll the columns; a row-select grid that keeps its horizontal
  // scroll gets this value back.
  const Integer KeptLeft = LeftCol();
  Integer C = -1, R = -1;
  MouseToCell(X, Y, C, R);
  FMouse->FMouseDownPoint = P;
  // Kept as the row under the mouse, before the move to a merged cell's base, because the release
  // compares it with a row found the same way.
  FMouse->FPressRow = R;
  const bool Inside = C >= 0 && R >= 0 && C < ColCount() && R < RowCount();
  if (!Inside) {
    HideControlEditor();
    TBaseGrid::Dispatch(Message);
    return;
  }
  // Decided from the cell actually under the mouse. After this C and R name the base of a merged
  // cell, so the rest of the press treats any part of that cell alike.
  const bool FixedClick = C < FixedCols() || R < FixedRows();
  const TPoint B = BaseCellOf(C, R);
  C = B.X;
  R = B.Y;
  // The editor this press opens puts its caret at the clicked character.
  if (FMouseActions->CaretPositioning()) SetCaretFromMouse(true);
  // Returning here keeps the press from the platform grid, so sizing a fixed column does not also
  // select cells.
  if (FMouse->FFixedColSizeZone && FMouse->FFixedColSizeCol >= 0) {
    FMouse->FFixedColSizing = true;
    FMouse->FFixedColSizeLineX = X;
    DrawColumnSizingLine(X);
    SetMouseCapture(true);
    return;
  }
  const bool DrawFixed = DrawAsFixed(C, R);
  if (FixedClick || DrawFixed) HideControlEditor();
  // A normal cell that is only drawn as fixed. It is not given to the platform grid at the end, so
  // the cursor does not enter it; it still reports its click.
  const bool LogicallyFixed = DrawFixed && !FixedClick;
  if (FFixedAsButtons && Options().Contains(goFixedVertLine) && Options().Contains(goFixedHorzLine) && Ctl3D() &&
      (FixedClick || LogicallyFixed)) {
    // The sunken edge is painted straight on the canvas, so the rectangle is remembered for the
    // release, which invalidates it to bring the normal look back.
    FMouse->FPressedFixedCell = true;
    FMouse->FPressedFixedRect = CellRect(C, R);
    TRect E = FMouse->FPressedFixedRect;
    DrawEdge(Canvas()->Handle(), E, BDR_SUNKENINNER, BF_BOTTOMRIGHT);
    DrawEdge(Canvas()->Handle(), E, BDR_SUNKENINNER, BF_TOPLEFT);
  }

  const Integer RC = RealColOf(C);
  const TRect CR = CellRect(C, R);
  if (!ComponentState().Contains(csDesigning)) {
    if (C == 0 && R < FixedRows() && IsNodeRow(R) && PointOnNodeGlyph(R, X - CR.Left)) {
      if (FMouseActions->NodeAllExpandContract()) {
        // Read first, because opening or closing all nodes may change this node's own state, which
        // is then set to the opposite of what it was.
        const bool Contracted = NodeContracted(R);
        if (Contracted) ExpandAllNodes();
        else ContractAllNodes();
        SetNodeContracted(R, !Contracted);
      }
    }
    if (C == 0 && R >= FixedRows() && IsNodeRow(R) && PointOnNodeGlyph(R, X - CR.Left)) {
      // The real row is fetched before the node changes, as the shown rows may shift when it does.
      // The events receive both numbers, and the handler called beforehand can forbid the change.
      // The press ends here, so the row moves only when MoveRowOnNodeClick asks for it.
      const Integer Real = RealRowOf(R);
      bool Allow = true;
      if (NodeContracted(R)) {
        if (FOnBeforeExpandNode) FOnBeforeExpandNode(this, R, Real, Allow);
        if (Allow) {
          ExpandNode(Real);
          if (FOnExpandNode) FOnExpandNode(this, R, Real);
        }
      } else {
        if (FOnBeforeContractNode) FOnBeforeContractNode(this, R, Real, Allow);
        if (Allow) {
          ContractNode(Real);
          if (FOnContractNode) FOnContractNode(this, R, Real);
        }
      }
      if (FMouseActions->MoveRowOnNodeClick()) SetRow(R);
      return;
    }
    if (!FixedClick && CellIsRadio(RC, R) && CellEditable(RC, R)) {
      HideControlEditor();
      RadioClickAt(RC, R, Y - CR.Top, X - CR.Left);
      return;
    }
    if (C == 0 && TreeLinesShown() && !FMouseActions->RowSelect()) return;
    // Selecting now would destroy the range the user may be about to drag, so the press only notes
    // it and the release selects the cell if FDeferredSelect is still set. With goColSizing the 3
    // pixels at either side of the cell are left out, for the sizing of columns.
    if ((CellInSelection(C, R) || (R < FixedRows() && !FEnhRowColMove)) && !Options().Contains(goEditing) &&
        FDragDropSettings->OleDropSource() && !FMouseActions->ColSelect() && !FMouseActions->AllSelect()) {
      if ((X > CR.Left + 3 && X < CR.Right - 3) || !Options().Contains(goColSizing)) {
        // A drag may start from the selection: the release selects.
        FMouse->FDeferredSelect = true;
        SetOleDragPending(true);
        if (FOnClickCell) FOnClickCell(this, R, C);
        return;
      }
    }
  }

  if (CellIsButton(RC, R)) {
    HideControlEditor();
    // The cell is selected even when the press misses the button's rectangle, but only a hit sinks
    // the button and records it for the release. The right and bottom edges lie outside the
    // rectangle.
    if (CanSelectCellAt(C, R)) SetSelection({C, R, C, R});
    TRect BR{0, 0, 0, 0};
    CellButtonRect(C, R, BR);
    if (X >= BR.Left && X < BR.Right && Y >= BR.Top && Y < BR.Bottom) {
      SetCellGraphicFlag(C, R, true);
      FMouse->FPressedButtonCell = {C, R};
      SetMouseCapture(true);
    }
    if (FOnClickCell) FOnClickCell(this, R, C);
    return;
  }

  const bool Ctrl = Shift.Contains(ssCtrl);
  // A plain press drops the old marks and starts a drag that shows the range. With Ctrl the marks
  // stay, and FUnmarkOnRelease remembers that the row was marked already: the release marks the
  // selected rows first and then takes this one out, which makes Ctrl-click a toggle.
  if (R >= FixedRows() && FMouseActions->DisjunctRowSelect()) {
    const Integer MR = FMouseActions->RowSelectPersistent() ? RealRowOf(R) : R;
    if (Ctrl) {
      FMouse->FUnmarkOnRelease = MR >= 0 && RowSelected(MR);
    } else {
      FMouse->FPlainSelectDrag = true;
      ClearRowSelected();
    }
  }
  if (C >= FixedCols() && FMouseActions->DisjunctColSelect()) {
    if (Ctrl) {
      FMouse->FUnmarkOnRelease = ColSelected(C);
    } else {
      FMouse->FPlainSelectDrag = true;
      ClearColSelected();
    }
  }

  if (PressOnLink(C, R, X, Y)) return;

  FMouse->FMoveStartIndex = -1;
  // The range is written straight into FAnchor and FCurrent instead of going through the platform
  // grid's press, so the focus, the repaint and SelectionChanged have to be seen to here.
  auto WholeSelection = [&](const TGridRect& S) {
    const TGridRect Old = Selection();
    if (CanFocus() && !Focused()) SetFocus();
    ParkSelection();
    FSelectionParked = false;
    FAnchor = {S.Left, S.Top};
    FCurrent = {S.Right, S.Bottom};
    Invalidate();
    SelectionChanged(S.Left, S.Top, S.Right, S.Bottom);
    if (OnExit()) OnExit()(this);
    if (FActiveCellShow) MarkActiveHeaders(Old.Left, Old.Top, R, C);
  };
  // Both the cell and the cursor kind must agree, so a press on a sizing border or a node's
  // button, where the kind is 0, selects nothing here. The ranges run to the last column and row,
  // fixed right columns and footers included, where Ctrl+A leaves those out.
  if (Options().Contains(goRangeSelect)) {
    if (C < FixedCols() && R < FixedRows() && FMouseActions->AllSelect() && FMouse->FCellCursorKind == 3) {
      WholeSelection({FixedCols(), FixedRows(), ColCount() - 1, RowCount() - 1});
      return;
    }
    if (C < FixedCols() && R >= FixedRows() && FMouseActions->RowSelect() && FMouse->FCellCursorKind == 2) {
      WholeSelection({FixedCols(), R, ColCount() - 1, R});
      FMouse->FSelectAnchorIndex = R;
      return;
    }
    if (R < FixedRows() && C >= FixedCols() && FMouseActions->ColSelect() && FMouse->FCellCursorKind == 1) {
      WholeSelection({C, FixedRows(), C, RowCount() - 1});
      FMouse->FSelectAnchorIndex = C;
      return;
    }
  }
  // Holds a column index for a press in the header and a row index for one in the fixed columns.
  // It stays -1 for normal cells and for the corner.
  if (R < FixedRows() && C >= FixedCols()) FMouse->FMoveStartIndex = C;
  else if (C < FixedCols() && R >= FixedRows()) FMouse->FMoveStartIndex = R;
  FMouse->FCellClickOffset = {X - CR.Left, Y - CR.Top};

  bool Editable = Options().Contains(goEditing) || FMouseActions->RangeSelectAndEdit();
  CanEditCell(RC, R, Editable);
  // A check box in the header takes clicks only when it serves to check the whole column.
  const bool InCheckRow = R >= FixedRows() || FMouseActions->CheckAllCheck();
  if (CellIsCheckBox(RC, R) && InCheckRow && C >= FixedCols() && Editable && PointInCheckBox(RC, R, X, Y)) {
    HideControlEditor();
    if (CanFocus() && !Focused()) SetFocus();
    // The state is read back after the toggle, so the event and the rows below get what the cell
    // really holds. A header box then copies it to the check boxes of its column. The platform
    // grid does not see this press, so Click is called directly.
    ToggleCellCheck(RC, R, true);
    bool State = false;
    GetCellCheckState(RC, R, State);
    if (!FNavigation->AlwaysEdit() && R >= FixedRows()) FocusCell(C, R, true);
    if (FOnCheckBoxClick) FOnCheckBoxClick(this, RC, R, State);
    if (FHideFocusRect) RepaintGridCell(C, R);
    if (R < FixedRows() && FMouseActions->CheckAllCheck())
      for (Integer Q = FixedRows(); Q < RowCount(); ++Q)
        if (CellIsCheckBox(RC, Q)) SetCellCheckState(RC, Q, State);
    Click();
    return;
  }
  if (FMouseActions->DirectEdit() && !FixedClick && !DrawFixed && CellEditable(RC, R)) {
    if (CanFocus() && !Focused()) SetFocus();
    HideEditor();
  }
  // Taken before the dispatch moves the selection. It tells a second click on a merged cell, which
  // opens its editor, from the click that first selects it.
  const bool OnSelectedCell = Selection() == TGridRect{C, R, C, R};

  if (!LogicallyFixed) {
    if (!FSelectionParked) {
      // Always-edit is off while the platform grid handles the press, and the guard restores it
      // even when a handler throws.
      const bool AlwaysEdit = FNavigation->AlwaysEdit();
      FNavigation->SetAlwaysEdit(false);
      const TGridRect Before = Selection();
      {
        TScopeGuard Guard([&] { FNavigation->SetAlwaysEdit(AlwaysEdit); });
        TBaseGrid::Dispatch(Message);
      }
      if (!(Selection() == Before)) {
        const TGridRect S = Selection();
        SelectionChanged(S.Left, S.Top, S.Right, S.Bottom);
      }
    }
    // The row or column just after the fully visible ones is cut off at the edge: with TopRow() 5
    // and 10 visible rows that is row 15. Ending the selecting state there keeps the press from
    // starting a drag that would scroll.
    if (GridState() == gsSelecting && FMouseActions->NoAutoRangeScroll() &&
        (R == TopRow() + VisibleRowCount() || C == LeftCol() + VisibleColCount()))
      FGridState = gsNormal;
    if (Options().Contains(goRowSelect) && FNavigation->KeepHorizScroll()) KeepLeftCol(KeptLeft);
    if (FOnClickCell) FOnClickCell(this, R, C);
    if (FOnCellValidate) {
      SetEditPending(false);
      RememberEditCell(Col(), Row());
    }
    if (CellIsMerged(C, R) && !DrawFixed) {
      // The platform grid selects the cell under the mouse, which may be a covered part of the
      // merged cell; this moves the selection to the base cell, where the text is.
      if (!Options().Contains(goRowSelect)) SetSelection({C, R, C, R});
      if (OnSelectedCell && Editable) ShowTextEditor();
    }
    // An editor the press itself opened (a click on the current cell) keeps
    // its caret: showing it again would load the text and select it all.
    if (FMouseActions->DirectEdit() && X > CR.Left + 3 && X < CR.Right - 3 && !FixedClick && !DrawFixed &&
        Editable && !CellHasCheckControl(RC, R) && !EditorMode())
      ShowEditor();
  } else if (FOnClickCell) {
    FOnClickCell(this, R, C);
  }
}

bool TExtStringGrid::PressOnLink(Integer ACol, Integer ARow, Integer X, Integer Y) {
  const Integer RC = RealColOf(ACol);
  // True means the press has been used up. A plain text counts as a link as a whole, whatever part
  // of the cell is pressed; in mark-up text the position decides, and the hit is either an inline
  // control, when it has an ID, or an anchor.
  const std::string Text = ReadCellText(RC, ARow);
  const bool Html = CellTextKind(Text, FEnableHTML) == 1;
  if (!FURLShow && !Html) return false;
  std::string Anchor;
  THtmlRenderResult Hit;
  bool Found = false;
  if (!Html) {
    if (IsLinkText(Text)) {
      Anchor = Text;
      Found = true;
    }
  } else {
    Found = HtmlHitAt(ACol, ARow, X, Y, Hit);
    Anchor = Hit.AnchorVal;
  }
  if (!Found) return false;
  if (!Hit.CtrlID.empty()) {
    // An inline editor still open is committed first, because the cell, ID and type fields that
    // describe it are about to be reused.
    if (FMouse->FHtmlControlActive) CommitHtmlControl();
    const std::string Type = UpperCase(Hit.CtrlType);
    if (Type == "BUTTON") {
      FMouse->FHtmlControlCell = {RC, ARow};
      FHtmlButtonDown = true;
      RepaintGridCell(ACol, ARow);
    } else if (Type == "CHECK") {
      std::string T = Text;
      // Only TRUE, in any letter case, turns to FALSE; any other value, an empty one included,
      // turns to TRUE. The new value is kept in the cell's own mark-up, and the event reports it.
      const std::string Value = UpperCase(Hit.CtrlValue) == "TRUE" ? "FALSE" : "TRUE";
      if (SetHtmlControlValue(T, Hit.CtrlID, Value)) WriteCellText(RC, ARow, T);
      if (FOnControlClick) FOnControlClick(this, ARow, RC, Hit.CtrlID, Hit.CtrlType, Value);
    } else {
      if (FOnControlClick) FOnControlClick(this, ARow, RC, Hit.CtrlID, Hit.CtrlType, Hit.CtrlValue);
    }
    if (Type == "EDIT" || Type == "COMBO") {
      FMouse->FHtmlControlCell = {RC, ARow};
      FMouse->FHtmlControlID = Hit.CtrlID;
      FMouse->FHtmlControlType = Type;
      // From here on CommitHtmlControl acts; without this flag it would return at once and the
      // typed value would be lost.
      FMouse->FHtmlControlActive = true;
      const TRect& B = Hit.CtrlRect;
      if (Type == "EDIT") {
        TControlEdit* E = ControlEdit();
        E->SetText(Hit.CtrlValue);
        E->SetBorderStyle(bsNone);
        E->SetBounds(B.Left + 3, B.Top + 5, B.Right - B.Left - 4, B.Bottom - B.Top - 4);
        E->SetVisible(true);
        E->BringToFront();
        if (E->CanFocus()) E->SetFocus();
      } else {
        TControlCombo* Co = ControlCombo();
        // The handler may fill the list and change whether typing is allowed and how many lines
        // drop down, so the style and the sizes are set after it. On Windows the height of a combo
        // box includes its list: 8 lines of 16 pixels give 160 with the two extra.
        bool Edit = true;
        Integer DropCount = 8;
        Co->Items()->Clear();
        if (FOnControlComboList)
          FOnControlComboList(this, ARow, RC, Hit.CtrlID, Hit.CtrlType, Hit.CtrlValue, Co->Items(), Edit, DropCount);
        Co->SetStyle(Edit ? csDropDown : csDropDownList);
        Co->SetItemIndex(Co->Items()->IndexOf(Hit.CtrlValue));
        Co->SetText(Hit.CtrlValue);
        Co->SetDropDownCount(DropCount);
        Co->SetBounds(B.Left + 3, B.Top + 5, B.Right - B.Left - 4, Co->ItemHeight() * (DropCount + 2));
        Co->SetVisible(true);
        Co->BringToFront();
        if (Co->CanFocus()) Co->SetFocus();
        Co->SetDroppedDown(true);
      }
    }
    return true;
  }
  // A handler can clear this to follow the link itself; with no handler the grid follows it.
  bool AutoHandle = true;
  if (FOnAnchorClick) FOnAnchorClick(this, ARow, RC, Anchor, AutoHandle);
  if (AutoHandle) FollowAnchor(ACol, ARow, Anchor);
  return true;
}

void TExtStringGrid::FollowAnchor(Integer, Integer, const std::string& Anchor) {
  // The position counts from 1, and 0 means not found. For an anchor that begins with the prefix
  // At is 1, and At + 6 is offset 7, just after the seven characters of the prefix.
  const Integer At = PosInUpperCase("CELL://", Anchor);
  if (At == 0) {
    // Only web and mail addresses go to the desktop; nothing from the data is run.
    OpenLinkWithDesktop(Anchor);
    return;
  }
  TPoint Ref{-1, -1};
  if (!ParseCellReference(std::string_view(Anchor).substr(size_t(At) + 6), Ref)) return;
  // The reference comes from the cell's text and may name a cell this grid does not have; such a
  // link does nothing.
  if (Ref.X < 0 || Ref.Y < 0 || Ref.X >= ColCount() || Ref.Y >= RowCount()) return;
  FocusCell(Ref.X, Ref.Y, true);
}

// ---------------------------------------------------------------- left release

void TExtStringGrid::WMLButtonUp(TMessage& Message) {
  const TPoint P = MessagePoint(Message);
  const Integer X = P.X, Y = P.Y;
  const TShiftState Shift = KeysToShiftState(Message.WParam);
  // Both flags are cleared before the dispatch, so the tests after it see only what this release
  // has moved or sized.
  SetLayoutMoved(false);
  FMouse->FSizedAll = false;
  const bool PlainDrag = FMouse->FPlainSelectDrag;
  FMouse->FPlainSelectDrag = false;
  (void)PlainDrag;
  // The zone belongs to the press that just ended; the next move without a button chooses it
  // again.
  FMouse->FCellCursorKind = 0;
  if (FHtmlButtonDown) {
    FHtmlButtonDown = false;
    // The inline control's cell is kept by real column, so it is converted back to the displayed
    // one for the repaint.
    RepaintGridCell(DisplayColOf(FMouse->FHtmlControlCell.X), FMouse->FHtmlControlCell.Y);
  }
  FMouse->FLeftButtonDown = false;
  FMouse->FSelectAnchorIndex = -1;

  if (FMouse->FSelectionResizing) {
    SetMouseCapture(false);
    // The handler sees the old and the new range before the fill writes any cell. The fill then
    // pastes into the current selection, which the drag has already enlarged.
    const TGridRect Now = Selection();
    if (FOnSelectionResize) FOnSelectionResize(this, FMouse->FOrigSelection, Now);
    FillFromResizer();
    FMouse->FSelectionResizing = false;
    return;
  }

  if (FMouse->FFixedColSizing) {
    DrawColumnSizingLine(FMouse->FFixedColSizeLineX);
    SetMouseCapture(false);
    FMouse->FFixedColSizeZone = false;
    FMouse->FFixedColSizing = false;
    const Integer Col = FMouse->FFixedColSizeCol;
    if (Col >= 0 && Col < ColCount()) {
      // The new width runs from the column's start to the mouse: a start of 40 and a release at
      // 100 give 60.
      const Int64 Left = ColOffset(Col);
      // Released left of the column's start: the column closes, it never gets a negative width.
      SetColWidths(Col, Integer(std::max<Int64>(0, X - Left)));
    }
    return;
  }
  if (FMouse->FPressedFixedCell) {
    FMouse->FPressedFixedCell = false;
    if (HandleAllocated()) ::InvalidateRect(Handle(), &FMouse->FPressedFixedRect, false);
  }
  if (FMouse->FPressedButtonCell.X >= 0) {
    // The cell is copied and the record cleared before the event runs, so whatever the handler
    // does finds no button still held. The grid may have shrunk since the press, hence the bounds
    // test. The click is reported wherever the mouse was let go.
    const TGridCoord B = FMouse->FPressedButtonCell;
    FMouse->FPressedButtonCell = {-1, -1};
    if (B.X < ColCount() && B.Y < RowCount()) SetCellGraphicFlag(B.X, B.Y, false);
    SetMouseCapture(false);
    if (FOnButtonClick) FOnButtonClick(this, B.X, B.Y);
    TBaseGrid::Dispatch(Message);
    return;
  }
  Integer C = -1, R = -1;
  MouseToCell(X, Y, C, R);
  const bool Inside = C >= 0 && R >= 0 && C < ColCount() && R < RowCount();
  // A release over a button that took no press goes to the platform grid and stops, so it neither
  // sorts nor marks cells.
  if (Inside && CellIsButton(RealColOf(C), R)) {
    TRect BR{0, 0, 0, 0};
    CellButtonRect(C, R, BR);
    if (X >= BR.Left && X < BR.Right && Y >= BR.Top && Y < BR.Bottom) {
      TBaseGrid::Dispatch(Message);
      return;
    }
  }
  // A release that ends a column sizing in the header is no click.
  const bool NoClick = Inside && R < FixedRows() && Options().Contains(goColSizing) && GridState() == gsColSizing;
  if (NoClick) SetControlState(TControlState(ControlState()).Exclude(csClicked));

  // No drag took over the press, so the selection it postponed happens now. With a row indicator
  // the first column is repainted for the row left and for the row entered.
  if (FMouse->FDeferredSelect) {
    FMouse->FDeferredSelect = false;
    if (Inside && C >= FixedCols() && R >= FixedRows()) {
      const bool Indicator = !FRowIndicator->Empty() && FixedCols() > 0;
      if (Indicator) RepaintGridCell(0, Row());
      FocusCell(C, R, true);
      if (Indicator) RepaintGridCell(0, Row());
      const TGridRect S = Selection();
      SelectionChanged(S.Left, S.Top, S.Right, S.Bottom);
    }
  }
  const bool Persistent = FMouseActions->RowSelectPersistent();
  if (FMouseActions->DisjunctRowSelect()) {
    // The order matters. If row 4 was marked and is Ctrl-clicked, the first call marks it with the
    // selected range and the second removes it; the other way round it would end up marked.
    SelectRowsInSelection(false);
    if (Inside && R >= FixedRows() && FMouse->FUnmarkOnRelease) SetRowSelected(Persistent ? RealRowOf(R) : R, false);
    FMouse->FUnmarkOnRelease = false;
  }
  if (FMouseActions->DisjunctColSelect()) {
    SelectColsInSelection(false);
    if (Inside && C >= FixedCols() && FMouse->FUnmarkOnRelease) SetColSelected(C, false);
    FMouse->FUnmarkOnRelease = false;
  }
  for (Integer I = 0; I < 4; ++I)
    if (TArrowWindow* Arrow = MoveArrow(I)) Arrow->SetVisible(false);

  const TGridState Before = GridState();
  TBaseGrid::Dispatch(Message);
  const bool Moved = LayoutMoved() || ((Before == gsColMoving || Before == gsRowMoving) && LayoutMoved());

  if (FMouseActions->DisjunctCellSelect() && Inside && C >= FixedCols() && R >= FixedRows()) {
    // Ctrl-click picks or drops a cell (a merged cell by its base cell); a
    // plain click leaves only the clicked cell picked, with the rest of a
    // selected range.
    const TPoint B = BaseCellOf(C, R);
    const Integer MR = RealRowOf(B.Y);
    if (Shift.Contains(ssCtrl)) {
      SetCellDisjunctMarked(B.X, MR, !CellDisjunctMarked(B.X, MR));
    } else {
      ClearDisjunctCells();
      SetCellDisjunctMarked(B.X, MR, true);
    }
    // A range of more than one cell is picked as a whole. The clicked cell is left out of the
    // loop, so that a Ctrl-click that has just dropped it is not undone.
    const TGridRect S = Selection();
    if (S.Right > S.Left || S.Bottom > S.Top)
      for (Integer Q = S.Top; Q <= S.Bottom; ++Q)
        for (Integer P = S.Left; P <= S.Right; ++P)
          if (P != B.X || Q != B.Y) SetCellDisjunctMarked(P, RealRowOf(Q), true);
    SelectionChanged(S.Left, S.Top, S.Right, S.Bottom);
  }

  // A release that moved or sized something, or that lies outside the cells, is no header click
  // and must not sort.
  if (Moved || FMouse->FSizedAll || !Inside) return;
  if (C < FixedCols() && !FSortSettings->FixedCols()) return;
  const Integer RC = RealColOf(C);
  if (CellIsCheckBox(RC, R)) {
    bool State = false;
    GetCellCheckState(RC, R, State);
    if (FOnCheckBoxMouseUp) FOnCheckBoxMouseUp(this, RC, R, State);
  } else if (CellIsRadio(RC, R)) {
    Integer Index = -1;
    RadioIndexOf(RC, R, Index);
    if (FOnRadioMouseUp) FOnRadioMouseUp(this, RC, R, Index);
  }
  // Set by a double click that sized a column. The release belonging to that double click is used
  // up here once, so the header is not sorted as well.
  if (FMouse->FDblClickSized) {
    FMouse->FDblClickSized = false;
    return;
  }
  const TRect CR = CellRect(C, R);
  // Close to a column edge the release is taken as aimed at the sizing border. The last 16 pixels
  // of a header with a filter button belong to that button.
  if (R == 0 && Options().Contains(goColSizing) && (std::abs(X - CR.Left) <= 4 || std::abs(X - CR.Right) <= 4))
    return;
  if (X >= CR.Right - 16 && HasFilterButton(RC)) return;
  // Press and release must both be on the sort row, so a drag that merely ends in the header does
  // not sort. With 2 rows or fewer there is nothing to put in order.
  if (FSortSettings->Row() == R && FMouse->FPressRow == R && FixedRows() > 0 && FSortSettings->Show() && RowCount() > 2)
    HeaderSortAt(C, Shift);
}

void TExtStringGrid::HeaderSortAt(Integer ACol, TShiftState Shift) {
  bool DoSort = true;
  if (FOnCanSort) FOnCanSort(this, ACol, DoSort);
  if (!DoSort) {
    RepaintGridCell(ACol, FSortSettings->Row());
    return;
  }
  HideControlEditor();
  const auto Start = std::chrono::steady_clock::now();
  const Integer KeptLeft = LeftCol();
  const Integer RC = RealColOf(ACol);
  TSortSettings* S = FSortSettings.get();
  // One update bracket: the grid is painted once, when the sort is done.
  BeginGridUpdate();
  {
    TScopeGuard Guard([&] { EndGridUpdate(); });
    // Merged cells are split before the rows change places and merged again afterwards by the new
    // neighbours, all inside the one update bracket.
    const bool Merged = S->AutoColumnMerge();
    if (Merged)
      for (Integer C = 0; C < ColCount(); ++C) SplitColumnCells(C);
    if (S->IndexShow()) {
      TSortIndexList* I = SortIndexes();
      // Shift adds the column to the sort or turns it round when it is already there. A plain
      // click turns it round only if it is the sole sort column; otherwise the list starts again
      // with it, so with columns 2 and 5 listed a click on 2 leaves just 2.
      if (Shift.Contains(ssShift)) {
        if (I->FindSortColumn(RC) < 0) I->AddSortColumn(RC, true);
        else I->ToggleSortColumn(RC);
      } else if (I->Count() == 1 && TSortIndexList::ColumnOf(I->Values(0)) == RC) {
        I->ToggleSortColumn(RC);
      } else {
        I->Clear();
        I->AddSortColumn(RC, true);
      }
      SortByIndexes();
    } else {
      bool Undo = false;
      if (S->Column() == RC) {
        // Undo is decided before the direction flips. With an ascending start and UndoSort on, the
        // first click sorts ascending, the second descending, and the third restores the unsorted
        // order and sets the column to -1, so that a fourth begins anew. A grid showing tree lines
        // sorts its groups instead of undoing.
        Undo = S->Direction() != S->InitSortDirection() && S->UndoSort();
        S->SetDirection(S->Direction() == sdAscending ? sdDescending : sdAscending);
      } else {
        S->SetDirection(S->InitSortDirection());
        S->SetColumn(RC);
      }
      if (TreeLinesShown()) {
        SortGroups();
      } else if (Undo) {
        RestoreUnsortedOrder();
        S->SetColumn(-1);
      } else {
        SortByColumn();
      }
    }
    if (Merged) RemergeColumns();
    if (Options().Contains(goRowSelect) && FNavigation->KeepHorizScroll()) SetLeftCol(KeptLeft);
  }
  // Measured after the bracket has closed, in whole milliseconds.
  FMouse->FSortDuration = Integer(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Start).count());
  if (FOnClickSort) FOnClickSort(this, S->Column());
}

void TExtStringGrid::FillFromResizer() {
  // The copy is moved out and the field cleared, so one drag fills once; an empty copy fills
  // nothing. The paste permission lasts only for this call, and the guard withdraws it even if the
  // paste throws.
  const std::string Copy = std::move(FMouse->FResizerCopy);
  FMouse->FResizerCopy.clear();
  if (Copy.empty()) return;
  FMouse->FResizerPasteAllowed = true;
  TScopeGuard Guard([&] { FMouse->FResizerPasteAllowed = false; });
  PasteTextIntoSelection(Copy);
}

bool TExtStringGrid::CellTakesPaste(Integer ACol, Integer ARow) {
  // The special rule applies only during a resizer fill in a grid without goEditing; otherwise
  // CellEditable decides. Under it a cell must be the base of its merge, not read-only, not
  // refused by CanEditCell and not fixed.
  if (!FMouse->FResizerPasteAllowed || Options().Contains(goEditing)) return CellEditable(ACol, ARow);
  // The resizer's permission opens a grid without editing, never a cell the
  // application keeps read-only.
  if (!CellIsBase(ACol, ARow) || GetCellReadOnly(ACol, ARow)) return false;
  bool CanEdit = true;
  CanEditCell(ACol, ARow, CanEdit);
  bool Fixed = false;
  IsFixed(ACol, ARow, Fixed);
  return CanEdit && !Fixed;
}

// ---------------------------------------------------------------- double click and the right button

void TExtStringGrid::WMLButtonDblClk(TMessage& Message) {
  const TPoint P = MessagePoint(Message);
  const Integer X = P.X, Y = P.Y;
  Integer C = -1, R = -1;
  MouseToCell(X, Y, C, R);
  // To the right of the last column there is no cell, yet a double click just beyond its edge is
  // meant for that edge, so it is treated as the last column's header.
  if (C < 0 && R < 0 && X > 0 && ColCount() > 0 && X >= CellRect(ColCount() - 1, 0).Right) {
    C = ColCount() - 1;
    R = 0;
  }
  if (R >= 0 && R < FixedRows() && C >= 0 && Options().Contains(goColSizing)) {
    const TRect CR = CellRect(C, R);
    auto SizeColumn = [&](Integer ACol) {
      // Set before the handler is asked, so the release that follows does not sort even when the
      // sizing was refused.
      FMouse->FDblClickSized = true;
      bool Allow = true;
      if (FOnColumnSize) FOnColumnSize(this, ACol, Allow);
      if (!Allow) return;
      AutoSizeColumn(ACol, false);
      if (FOnEndColumnSize) FOnEndColumnSize(this, ACol);
    };
    // The left edge of a header belongs to the column before it: near the left edge of column 4 it
    // is column 3 that is sized. When that neighbour is a fixed column nothing is sized, but the
    // double click still ends here.
    if (std::abs(X - CR.Left) <= 4) {
      FMouse->FDblClickSized = true;
      if (C - 1 >= FixedCols()) SizeColumn(C - 1);
      return;
    }
    if (std::abs(X - CR.Right) <= 4 && C >= FixedCols()) {
      SizeColumn(C);
      return;
    }
  }
  TBaseGrid::Dispatch(Message);
  if (FOnDblClickCell) FOnDblClickCell(this, R, C);
  const bool Inside = C >= 0 && R >= 0 && C < ColCount() && R < RowCount();
  if (FMouseActions->RangeSelectAndEdit() && Inside && CellEditable(RealColOf(C), R)) {
    if (!Options().Contains(goEditing)) SetOptions(TGridOptions(Options()).Include(goEditing));
    // The double click is replayed as a press on the same point, with editing switched on first so
    // that the press can open the editor.
    TMessage Press = Message;
    Press.Msg = WM_LBUTTONDOWN;
    WMLButtonDown(Press);
  }
  if (Inside && ((FMouseActions->FixedRowsEdit() == fceDblClick && R < FixedRows()) ||
                 (FMouseActions->FixedColsEdit() == fceDblClick && C < FixedCols())))
    EditFixedCell(C, R);
}

void TExtStringGrid::WMRButtonDown(TMessage& Message) {
  const TPoint P = MessagePoint(Message);
  TBaseGrid::Dispatch(Message);
  Integer C = -1, R = -1;
  MouseToCell(P.X, P.Y, C, R);
  // Raised after the platform grid has handled the press. Outside the cells the handler can
  // receive -1 for both, so it has to test them.
  if (FOnRightClickCell) FOnRightClickCell(this, R, C);
  if (FURLShow && FURLEdit && C >= 0 && R >= 0 && IsLinkText(ReadCellText(RealColOf(C), R))) {
    // A left click follows the link; the right one edits it.
    FocusCell(C, R, true);
    ShowEditor();
  }
}

void TExtStringGrid::WMRButtonUp(TMessage& Message) {
  // While the grid's own row or column move is running, a right release is kept from the platform
  // grid, so that it cannot disturb the move.
  if ((GridState() == gsColMoving || GridState() == gsRowMoving) && FEnhRowColMove) return;
  TBaseGrid::Dispatch(Message);
}

void TExtStringGrid::Click() {
  TBaseGrid::Click();
  SetEditPending(false);
  if (Col() < ColCount() && Row() < RowCount()) RememberEditCell(Col(), Row());
}

// ---------------------------------------------------------------- radio items, fixed cells, inline controls

void TExtStringGrid::RadioClickAt(Integer ACol, Integer ARow, Integer OffsetY, Integer OffsetX) {
  TCanvas* Cv = Canvas();
  // The items are measured with the canvas font, so the cell's font has to be set before TextWidth
  // and TextHeight are used.
  GetCellColor(ACol, ARow, TGridDrawState(), Cv->Brush(), Cv->Font());
  const TPoint B = BaseCellOf(ACol, ARow);
  TCellGraphic* G = CellGraphicOf(B.X, B.Y);
  if (!G || G->CellType() != ctRadio) return;
  auto* Items = dynamic_cast<TStrings*>(G->ContentObject());
  if (!Items || Items->Count() == 0) return;
  if (DisplayColOf(B.X) != Col() || B.Y != Row()) FocusCell(DisplayColOf(B.X), B.Y, true);
  const Integer Size = FControlLook->ControlStyle() >= csWinXP ? 16 : FControlLook->RadioSize();
  Integer End = 0, Hit = -1;
  // Items lie side by side when CellBoolean is set and below each other otherwise. With a button
  // size of 16 and a text height of 14 each stacked item takes 16 pixels, so an offset of 20 hits
  // item 1. An offset exactly on a boundary, such as 16, hits none.
  for (Integer I = 0; I < Items->Count() && Hit < 0; ++I) {
    const Integer Start = End;
    if (G->CellBoolean()) End = Start + Cv->TextWidth(Items->Strings(I)) + Size;
    else End = Start + std::max(Size, Cv->TextHeight("gh"));
    const Integer Offset = G->CellBoolean() ? OffsetX : OffsetY;
    if (Offset > Start && Offset < End) Hit = I;
  }
  if (Hit < 0) return;
  // With an index of -1 the cell's text itself names the chosen item. Otherwise the index is
  // stored and the unchanged text is written back, so the choice passes through WriteCellText in
  // both cases.
  if (G->CellIndex() == -1) {
    WriteCellText(B.X, B.Y, Items->Strings(Hit));
  } else {
    G->SetCellIndex(Hit);
    WriteCellText(B.X, B.Y, ReadCellText(B.X, B.Y));
  }
  RepaintGridCell(DisplayColOf(B.X), B.Y);
}

TGridTransEdit* TExtStringGrid::EditTrans() {
  if (!FMouse->FEditTrans) {
    FMouse->FEditTrans = new TGridTransEdit(this);
    FMouse->FEditTrans->SetGrid(this);
  }
  return FMouse->FEditTrans;
}

TControlEdit* TExtStringGrid::ControlEdit() {
  // Made at the first use and kept for later ones. When the user is done with it,
  // CommitHtmlControl takes the value over.
  if (!FMouse->FControlEdit) {
    FMouse->FControlEdit = new TControlEdit(this);
    FMouse->FControlEdit->SetOnDone([this] { CommitHtmlControl(); });
  }
  return FMouse->FControlEdit;
}

TControlCombo* TExtStringGrid::ControlCombo() {
  if (!FMouse->FControlCombo) {
    FMouse->FControlCombo = new TControlCombo(this);
    FMouse->FControlCombo->SetOnDone([this] { CommitHtmlControl(); });
  }
  return FMouse->FControlCombo;
}

void TExtStringGrid::EditFixedCell(Integer ACol, Integer ARow) {
  if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount()) return;
  TGridTransEdit* E = EditTrans();
  const TRect R = CellRect(ACol, ARow);
  E->SetParent(this);
  // One pixel is left free on each side, so the cell's lines stay visible around the editor.
  E->SetBounds(R.Left + 1, R.Top + 1, R.Right - R.Left - 2, R.Bottom - R.Top - 2);
  E->SetText(ReadCellText(ACol, ARow));
  E->SetCol(ACol);
  E->SetRow(ARow);
  E->SetVisible(true);
  if (E->CanFocus()) E->SetFocus();
}

void TExtStringGrid::CommitHtmlControl() {
  if (!FMouse->FHtmlControlActive) return;
  // Cleared first: hiding the control further down may report it as done again, and the test above
  // then ends that second call.
  FMouse->FHtmlControlActive = false;
  const TPoint Cell = FMouse->FHtmlControlCell;
  std::string Value;
  if (FMouse->FHtmlControlType == "EDIT" && FMouse->FControlEdit) Value = FMouse->FControlEdit->Text();
  else if (FMouse->FHtmlControlType == "COMBO" && FMouse->FControlCombo) Value = FMouse->FControlCombo->Text();
  else return;
  // The grid may have lost rows or columns while the control was open. The text is read afresh, so
  // changes made to the cell in the meantime are kept and only this control's value is replaced.
  if (Cell.X >= 0 && Cell.Y >= 0 && Cell.X < ColCount() && Cell.Y < RowCount()) {
    std::string T = ReadCellText(Cell.X, Cell.Y);
    if (SetHtmlControlValue(T, FMouse->FHtmlControlID, Value)) WriteCellText(Cell.X, Cell.Y, T);
  }
  if (FMouse->FHtmlControlType == "EDIT" && FMouse->FControlEdit) FMouse->FControlEdit->SetVisible(false);
  if (FMouse->FHtmlControlType == "COMBO" && FMouse->FControlCombo) FMouse->FControlCombo->SetVisible(false);
  // Copied before the field is cleared, and the event comes last, when the editor is already
  // closed, so its handler may open another one.
  const std::string Type = FMouse->FHtmlControlType, ID = FMouse->FHtmlControlID;
  FMouse->FHtmlControlType.clear();
  if (FOnControlEditDone) FOnControlEditDone(this, Cell.Y, Cell.X, ID, Type, Value);
}

// ---------------------------------------------------------------- the mouse state others ask for

TCursor TExtStringGrid::OwnCursor() const { return FMouse->FGridCursor; }
bool TExtStringGrid::EditingDroppedForDrag() const { return FMouse->FEditingDroppedForDrag; }
const std::string& TExtStringGrid::EnteredAnchor() const { return FMouse->FEnteredAnchor; }
Integer TExtStringGrid::CellCursorKind() const { return FMouse->FCellCursorKind; }
bool TExtStringGrid::SelectionResizing() const { return FMouse->FSelectionResizing; }
bool TExtStringGrid::DeferredSelect() const { return FMouse->FDeferredSelect; }
Integer TExtStringGrid::SortDuration() const { return FMouse->FSortDuration; }
bool TExtStringGrid::HtmlControlActive() const { return FMouse->FHtmlControlActive; }
void TExtStringGrid::SetFixedColSizeZone(bool Zone, Integer ACol) {
  FMouse->FFixedColSizeZone = Zone;
  FMouse->FFixedColSizeCol = ACol;
}
Integer TExtStringGrid::MoveStartIndex() const { return FMouse->FMoveStartIndex; }
void TExtStringGrid::SetLeftButtonDown(bool Value) { FMouse->FLeftButtonDown = Value; }
void TExtStringGrid::CursorChangedOutside() {
  // A cursor change the grid did not make itself ends the zone cursor. The flag covers one change
  // only, so it is cleared either way.
  if (!FMouse->FCursorSetByGrid) FMouse->FCellCursorKind = 0;
  FMouse->FCursorSetByGrid = false;
}
TPoint TExtStringGrid::HtmlControlCell() const { return FMouse->FHtmlControlCell; }
bool TExtStringGrid::PlainSelectDrag() const { return FMouse->FPlainSelectDrag; }
bool TExtStringGrid::ResizerPasteAllowed() const { return FMouse->FResizerPasteAllowed; }

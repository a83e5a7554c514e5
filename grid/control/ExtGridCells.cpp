// Typed cells of the grid control: check boxes, radio groups, buttons,
// comments, error ranges and rotated texts on the cell's graphic.
#include "grid/control/ExtGrid.h"

#include "platform/classes/StringList.h"

namespace {
// Two of these types, ctDataCheckBox and ctVirtCheckBox, keep their state in the cell's text,
// compared with GetCheckTrue. ctCheckBox keeps it as the graphic's boolean. Every method that
// reads or writes a state therefore tests for ctCheckBox again after this check.
bool IsCheckType(TCellType T) { return T == ctCheckBox || T == ctDataCheckBox || T == ctVirtCheckBox; }
}  // namespace

// Clears the cells about to fall outside the grid while RowCount and ColCount still give the old
// size, so this must come before the base call. Shrinking 10 columns by 8 rows to 6 by 5 clears
// rows 5 to 7 over columns 0 to 9, then columns 6 to 9 over rows 0 to 4 only, so the shared corner
// is not cleared twice.
void TExtStringGrid::CountChanging(Integer NewColCount, Integer NewRowCount) {
  if (!ComponentState().Contains(csDestroying)) {
    if (NewRowCount < RowCount()) ClearRect(0, NewRowCount, ColCount() - 1, RowCount() - 1);
    if (NewColCount < ColCount()) ClearRect(NewColCount, 0, ColCount() - 1, std::min(RowCount(), NewRowCount) - 1);
  }
  TBaseGrid::CountChanging(NewColCount, NewRowCount);
}

// Looks at the cell that BaseCellOf names, not at the one passed in, so the check box and radio
// methods reach one graphic from any cell that maps to the same base. The result is null when that
// cell has no graphic.
TCellGraphic* TExtStringGrid::BaseGraphic(Integer ACol, Integer ARow) {
  const TPoint B = BaseCellOf(ACol, ARow);
  return CellGraphicOf(B.X, B.Y);
}

// A new graphic for the cell, the old one freed; an empty cell text stays empty.
TCellGraphic* TExtStringGrid::CreateCellGraphic(Integer ACol, Integer ARow) {
  delete CellGraphicOf(ACol, ARow);
  // The properties still point to the graphic just deleted, so the reference is dropped before the
  // new one is set. A pointer taken earlier from CellGraphicOf for this cell is invalid from here
  // on.
  if (TCellProperties* P = RawCellProps(ACol, ARow)) P->SetGraphicRef(nullptr);
  auto* G = new TCellGraphic;
  SetCellGraphicRef(ACol, ARow, G);
  return G;
}

void TExtStringGrid::PlaceCellCheckBox(Integer ACol, Integer ARow, bool State, bool Data) {
  TCellGraphic* G = CreateCellGraphic(ACol, ARow);
  const TCellVAlign V = VAlignment() == vtaCenter ? vaCenter : VAlignment() == vtaBottom ? vaBottom : vaTop;
  G->SetCheckBox(State, Data, V, haBeforeText, true);
  InvalidateCell(ACol, ARow);
}

// State is written only when the result is true; for a cell without a check box the caller's value
// stays as it was.
bool TExtStringGrid::GetCellCheckState(Integer ACol, Integer ARow, bool& State) {
  TCellGraphic* G = BaseGraphic(ACol, ARow);
  if (!G || !IsCheckType(G->CellType())) return false;
  if (G->CellType() == ctCheckBox) {
    State = G->CellBoolean();
  } else {
    std::string True;
    GetCheckTrue(ACol, ARow, True);
    // Only an exact match with the true text counts as checked; an empty or unknown text reads as
    // unchecked.
    State = ReadCellText(ACol, ARow) == True;
  }
  return true;
}

// Sets the state without asking CanEditCell; only ToggleCellCheck and AdvanceCellRadio ask it, and
// only for a user's action.
bool TExtStringGrid::SetCellCheckState(Integer ACol, Integer ARow, bool State) {
  TCellGraphic* G = BaseGraphic(ACol, ARow);
  if (!G || !IsCheckType(G->CellType())) return false;
  if (G->CellType() == ctCheckBox) {
    G->SetCellBoolean(State);
    InvalidateCellArea(ACol, ARow);
  } else {
    std::string Text;
    if (State) GetCheckTrue(ACol, ARow, Text);
    else GetCheckFalse(ACol, ARow, Text);
    WriteCellText(ACol, ARow, Text);
  }
  return true;
}

bool TExtStringGrid::ToggleCellCheck(Integer ACol, Integer ARow, bool ByUser) {
  TCellGraphic* G = BaseGraphic(ACol, ARow);
  if (!G || !IsCheckType(G->CellType())) return false;
  if (ByUser) {
    bool CanEdit = true;
    CanEditCell(ACol, ARow, CanEdit);
    if (!CanEdit) return false;
  }
  if (G->CellType() == ctCheckBox) {
    G->SetCellBoolean(!G->CellBoolean());
  } else {
    std::string True, False;
    GetCheckTrue(ACol, ARow, True);
    GetCheckFalse(ACol, ARow, False);
    // A text that is neither the true nor the false text counts as unchecked, so the first toggle
    // writes the true text.
    WriteCellText(ACol, ARow, ReadCellText(ACol, ARow) == True ? False : True);
  }
  InvalidateCellArea(ACol, ARow);
  return true;
}

bool TExtStringGrid::AdvanceCellRadio(Integer ACol, Integer ARow, bool ByUser) {
  TCellGraphic* G = BaseGraphic(ACol, ARow);
  if (!G || G->CellType() != ctRadio) return false;
  if (ByUser) {
    bool CanEdit = true;
    CanEditCell(ACol, ARow, CanEdit);
    if (!CanEdit) return false;
  }
  auto* Items = dynamic_cast<TStrings*>(G->ContentObject());
  if (!Items) return false;
  // An index of 0 or more means the graphic itself tracks the choice; a negative one means the
  // cell's text does. A text missing from the list gives IndexOf -1, so Next becomes 0 and the
  // first item is taken.
  Integer Next = G->CellIndex() >= 0 ? G->CellIndex() + 1 : Items->IndexOf(ReadCellText(ACol, ARow)) + 1;
  // Wraps past the last item: with 3 items, index 2 gives 3 and then 0. For an empty list Next is
  // 0 as well, and the test before WriteCellText keeps item 0 from being read.
  if (Next >= Items->Count()) Next = 0;
  if (G->CellIndex() >= 0) G->SetCellIndex(Next);
  if (Next < Items->Count()) WriteCellText(ACol, ARow, Items->Strings(Next));
  InvalidateCellArea(ACol, ARow);
  return false;
}

bool TExtStringGrid::CellIsRadio(Integer ACol, Integer ARow) {
  TCellGraphic* G = BaseGraphic(ACol, ARow);
  return G && G->CellType() == ctRadio;
}

TStrings* TExtStringGrid::RadioItemsOf(Integer ACol, Integer ARow) {
  TCellGraphic* G = BaseGraphic(ACol, ARow);
  return G && G->CellType() == ctRadio ? dynamic_cast<TStrings*>(G->ContentObject()) : nullptr;
}

// Index is set for a graphic of any type, so it means a radio choice only when the result is true.
bool TExtStringGrid::RadioIndexOf(Integer ACol, Integer ARow, Integer& Index) {
  TCellGraphic* G = BaseGraphic(ACol, ARow);
  if (!G) return false;
  Index = G->CellIndex();
  return G->CellType() == ctRadio;
}

bool TExtStringGrid::CellIsCheckBox(Integer ACol, Integer ARow) {
  TCellGraphic* G = BaseGraphic(ACol, ARow);
  return G && IsCheckType(G->CellType());
}

bool TExtStringGrid::CellHasCheckControl(Integer ACol, Integer ARow) {
  TCellGraphic* G = BaseGraphic(ACol, ARow);
  return G && (IsCheckType(G->CellType()) || G->CellType() == ctRadio);
}

bool TExtStringGrid::PointInCheckBox(Integer ACol, Integer ARow, Integer X, Integer Y) {
  TCellGraphic* G = BaseGraphic(ACol, ARow);
  if (!G || !IsCheckType(G->CellType())) return false;
  // Without the precise check a click anywhere in the cell counts as a hit.
  if (!MouseActions()->PreciseCheckBoxCheck()) return true;
  const TRect R = CellRect(ACol, ARow);
  const Integer S = ControlLook()->CheckSize();
  // Rebuilds the square of the box from the alignments, 2 pixels off the edge or centred. In a
  // cell 20 high with a box of 13, the centred top is R.Top + 3. The right and bottom edges are
  // outside the square.
  Integer Top = R.Top + 2;
  if (G->CellVAlign() == vaBottom) Top = R.Bottom - S - 2;
  else if (G->CellVAlign() == vaCenter) Top = R.Top + (R.Height() - S) / 2;
  Integer LeftX = R.Left + 2;
  const TAlignment A = CellAlignmentOf(ACol, ARow);
  if (A == taRightJustify) LeftX = R.Right - S - 2;
  else if (A == taCenter) LeftX = R.Left + (R.Width() - S) / 2;
  return X >= LeftX && X < LeftX + S && Y >= Top && Y < Top + S;
}

bool TExtStringGrid::CellIsButton(Integer ACol, Integer ARow) {
  TCellGraphic* G = BaseGraphic(ACol, ARow);
  return G && (G->CellType() == ctButton || G->CellType() == ctBitButton);
}

void TExtStringGrid::CellButtonRect(Integer ACol, Integer ARow, TRect& R) {
  TCellGraphic* G = CellGraphicOf(RealColOf(ACol), ARow);
  if (!G) return;
  const TRect Cell = CellRect(ACol, ARow);
  // Offset and size are each packed in one number, the low 16 bits horizontal and the high 16 bits
  // vertical. An offset of 196613 is 3 * 65536 + 5, so the button starts 5 pixels right of and 3
  // below the cell's corner.
  const auto Offset = static_cast<Cardinal>(static_cast<Int64>(G->CellValue()));
  const auto Size = static_cast<Cardinal>(G->CellIndex());
  R.Left = Cell.Left + Integer(Offset & 0xFFFF);
  R.Top = Cell.Top + Integer(Offset >> 16);
  R.Right = R.Left + Integer(Size & 0xFFFF);
  R.Bottom = R.Top + Integer(Size >> 16);
  // A full alignment replaces the packed offset and size on its own axis only; the other axis
  // keeps them.
  if (G->CellVAlign() == vaFull) {
    R.Top = Cell.Top;
    R.Bottom = Cell.Bottom;
  }
  if (G->CellHAlign() == haFull) {
    R.Left = Cell.Left;
    R.Right = Cell.Right;
  }
}

void TExtStringGrid::SetCellGraphicFlag(Integer ACol, Integer ARow, bool Value) {
  TCellGraphic* G = CellGraphicOf(RealColOf(ACol), ARow);
  if (!G) return;
  G->SetCellBoolean(Value);
  InvalidateCell(ACol, ARow);
}

bool TExtStringGrid::CellCommentOf(Integer ACol, Integer ARow, std::string& Comment) {
  TCellGraphic* G = CellGraphicOf(ACol, ARow);
  if (!G || G->CellType() != ctComment) return false;
  Comment = G->CellText();
  return true;
}

// A cell without a graphic reports 0 for both values, so there is no separate result for a missing
// range.
void TExtStringGrid::CellErrorRange(Integer ACol, Integer ARow, Integer& From, Integer& Len) {
  TCellGraphic* G = CellGraphicOf(ACol, ARow);
  From = G ? G->CellErrFrom() : 0;
  Len = G ? G->CellErrLen() : 0;
}

bool TExtStringGrid::CellRotationOf(Integer ACol, Integer ARow, Integer& Angle) {
  TCellGraphic* G = CellGraphicOf(ACol, ARow);
  if (!G || G->CellType() != ctRotated) return false;
  Angle = G->CellAngle();
  return true;
}

// Custom editors of edCustom cells: the application's edit link, opened by
// the grid's editing over the cell and committed into that same cell; and
// the Enter the text editor moves on with.
#include "grid/control/ExtGrid.h"

#include "grid/editors/EditLink.h"

void TExtStringGrid::SetEditLink(TEditLink* Value) {
  if (FEditLink == Value) return;
  if (FEditLink) FEditLink->RemoveFreeNotification(this);
  FEditLink = Value;
  if (FEditLink) FEditLink->FreeNotification(this);
}

void TExtStringGrid::EditorCellLook(Integer ACol, Integer ARow, TColor& Color, TFont* Font) {
  TBrush Brush;
  Brush.SetColor(this->Color());
  Font->Assign(this->Font());
  TGridDrawState State;
  TColor ColorTo = clNone;
  TAlignment HAlign = taLeftJustify;
  TVAlignment VAlign = vtaTop;
  CellAppearance(ACol, ARow, State, false, false, false, &Brush, ColorTo, Font, HAlign, VAlign);
  Color = Brush.Color();
}

void TExtStringGrid::GetEditorProp(Integer ACol, Integer ARow, TEditLink* Link) {
  if (FOnGetEditorProp) FOnGetEditorProp(this, ACol, ARow, Link);
}

// The link of the cell opens over it (display column ACol) and takes the
// key that opened the edit.
bool TExtStringGrid::OpenEditLink(Integer ACol, Integer ARow) {
  if (!FEditLink) return false;
  TEditLink* Link = FEditLink;
  // A link still open elsewhere stores its edit first.
  if (Link->Editing()) Link->FinishEdit();
  Link->SetGrid(this);
  Link->OpenEditor(ACol, ARow);
  TWinControl* Control = Link->EditorControl();
  if (FPendingEditChar && Control) Control->Perform(WM_CHAR, FPendingEditChar, 0);
  return true;
}

void TExtStringGrid::CommitEditLink() {
  if (FActiveEditLink) FActiveEditLink->FinishEdit();
  FSpecialEditorActive = false;
}

bool TExtStringGrid::EatEnterChar(char16_t& Key) {
  if (!FEnterActedOn || Key != u'\r') return false;
  FEnterActedOn = false;
  Key = 0;
  return true;
}

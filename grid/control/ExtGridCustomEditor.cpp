// Custom editors of edCustom cells: the application's edit link, opened by
// the grid's editing over the cell and committed into that same cell; and
// the Enter the text editor moves on with.
#include "grid/control/ExtGridCustomEditor.h"

#include "grid/control/ExtStringGrid.h"
#include "grid/editors/EditLink.h"

void TExtGridCustomEditor::SetEditLink(TEditLink* Value) {
  if (FEditLink == Value) return;
  if (FEditLink) FEditLink->RemoveFreeNotification(&FGrid);
  FEditLink = Value;
  if (FEditLink) FEditLink->FreeNotification(&FGrid);
}

void TExtGridCustomEditor::Forget(TComponent* AComponent) {
  if (AComponent == FEditLink) FEditLink = nullptr;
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
bool TExtGridCustomEditor::OpenEditLink(Integer ACol, Integer ARow, char16_t PendingChar) {
  if (!FEditLink) return false;
  TEditLink* Link = FEditLink;
  // A link still open elsewhere stores its edit first.
  if (Link->Editing()) Link->FinishEdit();
  Link->SetGrid(&FGrid);
  Link->OpenEditor(ACol, ARow);
  TWinControl* Control = Link->EditorControl();
  if (PendingChar && Control) Control->Perform(WM_CHAR, PendingChar, 0);
  return true;
}

void TExtStringGrid::CommitEditLink() {
  if (ActiveEditLink()) ActiveEditLink()->FinishEdit();
  SetSpecialEditorActive(false);
}

bool TExtGridCustomEditor::EatEnterChar(char16_t& Key) {
  if (!FEnterActedOn || Key != u'\r') return false;
  FEnterActedOn = false;
  Key = 0;
  return true;
}

// ---------------------------------------------------------------- the grid forwards

TEditLink* TExtStringGrid::EditLink() const { return FCustomEditor->EditLink(); }
void TExtStringGrid::SetEditLink(TEditLink* Value) { FCustomEditor->SetEditLink(Value); }
bool TExtStringGrid::OpenEditLink(Integer ACol, Integer ARow) {
  return FCustomEditor->OpenEditLink(ACol, ARow, PendingEditChar());
}
void TExtStringGrid::SetEnterActedOn(bool Value) { FCustomEditor->SetEnterActedOn(Value); }
bool TExtStringGrid::EatEnterChar(char16_t& Key) { return FCustomEditor->EatEnterChar(Key); }

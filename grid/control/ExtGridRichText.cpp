// Rich-text cells: the grid's two rich-edit controls, loading a cell's rich
// text into one and taking it back, and the editor growing its row while
// the user types.
#include "grid/control/ExtGridRichText.h"

#include "grid/control/ExtGridOptions.h"
#include "grid/control/ExtRichEdit.h"
#include "grid/control/ExtStringGrid.h"

// Both of the grid's rich-edit controls are of this type and act by which of the two they are: the
// converter notes the size its content needs, the editor grows the grid row it stands in and ends
// cell editing when the focus returns to the grid. A cell's text reaches a control through a
// memory stream and comes back the same way in TextFromEditor. LoadForDisplay turns a parser error
// into plain text, while LoadIntoEditor lets the error through to its caller.
TExtRichEdit::TExtRichEdit(TExtStringGrid* AGrid) : TCustomRichEdit(AGrid), FGrid(AGrid) {
  // A rich-edit control sends resize requests only when this bit is in its event mask;
  // RequestSizeNotice depends on them.
  Perform(EM_SETEVENTMASK, 0, ENM_REQUESTRESIZE);
}

void TExtRichEdit::RequestSizeNotice(const TRect& Rect) {
  TCustomRichEdit::RequestSizeNotice(Rect);
  if (!FGrid) return;
  if (this == FGrid->RichConverter()) {
    // The measuring control only remembers what its content needs.
    FReqWidth = Rect.Width();
    FReqHeight = Rect.Height();
    return;
  }
  if (!FGrid->SizeWhileTyping()->Height() || FLocked || !Visible()) return;
  const Integer Row = FGrid->Row();
  const Integer H = Rect.Height();
  const TRect Cell = FGrid->CellRect(FGrid->Col(), Row);
  // The row only grows here: with a row of 20 and content needing 33 the editor gets 37 and the
  // row 38. The row is then higher than H, so a repeated notice for the same content changes
  // nothing. Content that would reach the bottom of the client area leaves the row as it is.
  if (H > FGrid->RowHeights(Row) && Cell.Top + H < FGrid->ClientHeight()) {
    SetHeight(H + 4);
    FGrid->SetRowHeights(Row, H + 5);
    if (FGrid->OnEndRowSize()) FGrid->OnEndRowSize()(FGrid, Row);
  }
}

void TExtRichEdit::KeyDown(Word& Key, TShiftState Shift) {
  // Without wrapped or multi-line cells, Up and Down move to another row.
  if (FGrid && (Key == VK_UP || Key == VK_DOWN) && !FGrid->WordWrap() && !FGrid->Multilinecells()) {
    if (FGrid->CanFocus()) FGrid->SetFocus();
    Word K = Key;
    FGrid->Perform(WM_KEYDOWN, K, 0);
    // A zero key marks the key as used up, so that it has no further effect in the editor.
    Key = 0;
    return;
  }
  TCustomRichEdit::KeyDown(Key, Shift);
}

void TExtRichEdit::DoExit() {
  TCustomRichEdit::DoExit();
  // Focus going to a control other than the grid does not end the cell control here.
  if (FGrid && this == FGrid->RichEditor() && FGrid->Focused()) FGrid->EndCellControl();
}

void TExtRichEdit::SelectionChange() {
  TCustomRichEdit::SelectionChange();
  if (FGrid && this == FGrid->RichEditor() && FGrid->OnRichEditSelectionChange())
    FGrid->OnRichEditSelectionChange()(FGrid);
}

TExtGridRichText::TExtGridRichText(TExtStringGrid& Grid)
    : FGrid(Grid), FConverter(new TExtRichEdit(&Grid)), FEditor(new TExtRichEdit(&Grid)) {}

void TExtGridRichText::PlaceConverter() {
  FConverter->SetParent(&FGrid);
  FConverter->SetVisible(false);
  FConverter->SetBounds(0, 0, 0, 0);
  FConverter->SetBorderStyle(bsNone);
  FConverter->SetTransparent(true);
}

void TExtGridRichText::LoadIntoEditor(Integer ACol, Integer ARow, TCustomRichEdit* RichEdit) {
  if (!RichEdit) return;
  const std::string Text = FGrid.Cells(ACol, ARow);
  if (Text.empty()) {
    RichEdit->Clear();
    return;
  }
  TMemoryStream S;
  S.WriteBuffer(Text.data(), static_cast<Int64>(Text.size()));
  // Writing leaves the position at the end; without the rewind the load would find nothing to
  // read.
  S.SetPosition(0);
  RichEdit->LoadFromStream(&S);
}

bool TExtGridRichText::LoadForDisplay(Integer ACol, Integer ARow, TCustomRichEdit* RichEdit) {
  if (!RichEdit) return false;
  try {
    LoadIntoEditor(ACol, ARow, RichEdit);
    return true;
  } catch (const EParserError&) {
    // Painting and measuring never raise: the stored text is shown as it is.
    RichEdit->Clear();
    RichEdit->SetText(FGrid.Cells(ACol, ARow));
    return false;
  }
}

std::string TExtGridRichText::TextFromEditor(TCustomRichEdit* RichEdit) {
  // An emptied control gives an empty string and not rich text around nothing, so the cell later
  // loads through the clearing branch.
  if (!RichEdit || RichEdit->Document().Length() == 0) return std::string();
  TMemoryStream S;
  RichEdit->SaveToStream(&S);
  return std::string(static_cast<const char*>(S.Memory()), static_cast<size_t>(S.Size()));
}

void TExtStringGrid::SetPictureContainer(TPictureContainer* Value) {
  if (FPictureContainer == Value) return;
  if (FPictureContainer) FPictureContainer->RemoveFreeNotification(this);
  FPictureContainer = Value;
  // The container can be freed before the grid, so the grid asks to be told of it.
  if (FPictureContainer) FPictureContainer->FreeNotification(this);
  Invalidate();
}

void TExtStringGrid::CellToRichEdit(Integer ACol, Integer ARow, TCustomRichEdit* RichEdit) {
  LoadRichTextIntoEditor(ACol, ARow, RichEdit);
}
void TExtStringGrid::RichEditToText(TCustomRichEdit* RichEdit, std::string& S) { S = RichTextFromEditor(RichEdit); }

// ---------------------------------------------------------------- the grid forwards

// Null once the grid's members are gone, while its base frees the controls.
TExtRichEdit* TExtStringGrid::RichConverter() const { return FRichText ? FRichText->Converter() : nullptr; }
TExtRichEdit* TExtStringGrid::RichEditor() const { return FRichText ? FRichText->Editor() : nullptr; }
void TExtStringGrid::LoadRichTextIntoEditor(Integer ACol, Integer ARow, TCustomRichEdit* RichEdit) {
  FRichText->LoadIntoEditor(ACol, ARow, RichEdit);
}
std::string TExtStringGrid::RichTextFromEditor(TCustomRichEdit* RichEdit) { return FRichText->TextFromEditor(RichEdit); }
bool TExtStringGrid::LoadRichTextForDisplay(Integer ACol, Integer ARow, TCustomRichEdit* RichEdit) {
  return FRichText->LoadForDisplay(ACol, ARow, RichEdit);
}

// The grid side of cell editing: the edit-text hook, keys after an editor,
// the window procedure hooked into editors, and rich and wide cell text.
#include "grid/control/ExtGridEditing.h"

#include "grid/control/ExtGrid.h"

#include "grid/editors/EditLink.h"
#include "grid/editors/GridInplaceEdit.h"
#include "grid/html/GrdHTMLE.h"
#include "grid/text/VovAdor.h"
#include "platform/rtl/Strings.h"

std::string TExtStringGrid::GetEditText(Integer ACol, Integer ARow) {
  // A vertically centred cell is edited where its text stands.
  if (ZIzuZerararAded* E = TextEditor(); E && ACol >= 0 && ARow >= 0 && ACol < ColCount() && ARow < RowCount()) {
    TAlignment HAlign = taLeftJustify;
    TVAlignment VAlign = vtaTop;
    ResolveCellAlignment(RealColOf(ACol), ARow, HAlign, VAlign);
    E->ApplyVCentre(VAlign == vtaCenter);
  }
  std::string Text = TBaseGrid::GetEditText(ACol, ARow);
  // Only text the grid paints as mark-up loses its tags: "x < 5" stays whole.
  if (!FEditWithTags && CellTextKind(Text, FEnableHTML) == 1) Text = HtmlToPlainText(Text);
  return Text;
}

void TExtStringGrid::CellTextWithoutHTML(Integer ACol, Integer ARow, std::string& S) {
  S = Cells(ACol, ARow);
  if (S.find('<') != std::string::npos) S = HtmlToPlainText(S);
}

void TExtStringGrid::ShowEditorUnlessControl() {
  if (CellHasCheckControl(Col(), Row()) || CellIsRadio(Col(), Row())) return;
  ShowEditor();
}

void TExtStringGrid::KeyUp(Word& Key, TShiftState Shift) {
  const bool Arrow = Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN;
  if (Arrow || Key == VK_PRIOR || Key == VK_NEXT || Key == VK_END || Key == VK_INSERT || Key == VK_DELETE)
    ForgetLastEditedText();
  if (Key == VK_RETURN) SetEnterActedOn(false);
  const Word K = Key;
  TBaseGrid::KeyUp(Key, Shift);
  if (FNavigation->AlwaysEdit() && (Arrow || (K == VK_TAB && Options().Contains(goTabs))))
    ShowEditorUnlessControl();
}

// ---------------------------------------------------------------- editor window procedure

void TExtGridEditing::HookEditor(TWinControl* Editor, TWndMethod Proc) {
  if (!Editor || FHookedEditor == Editor) return;
  if (FHookedEditor) RestoreEditor(FHookedEditor);
  FHookedEditor = Editor;
  FHookedEditorProc = Editor->WindowProc();
  // Told when the editor goes first, so that nothing calls into it after.
  Editor->FreeNotification(&FGrid);
  Editor->SetWindowProc(std::move(Proc));
}

void TExtGridEditing::RestoreEditor(TWinControl* Editor) {
  if (!Editor || Editor != FHookedEditor) return;
  TWndMethod Previous = std::move(FHookedEditorProc);
  FHookedEditor = nullptr;
  FHookedEditorProc = nullptr;
  Editor->RemoveFreeNotification(&FGrid);
  Editor->SetWindowProc(std::move(Previous));
}

void TExtGridEditing::Forget(TComponent* AComponent) {
  if (AComponent == FCellChecker) FCellChecker = nullptr;
  if (AComponent == FHookedEditor) {
    FHookedEditor = nullptr;
    FHookedEditorProc = nullptr;
  }
}

void TExtGridEditing::EditorMessage(TMessage& Message, bool WantTabs) {
  TWinControl* Editor = FHookedEditor;
  if (!Editor || !FHookedEditorProc) return;
  if (Message.Msg == WM_GETDLGCODE && WantTabs) {
    FHookedEditorProc(Message);
    Message.Result |= DLGC_WANTTAB;
    return;
  }
  TEditLink* Link = FActiveEditLink && FActiveEditLink->EditorControl() == Editor ? FActiveEditLink : nullptr;
  if (Link && Message.Msg == WM_KEYDOWN) {
    Word Key = static_cast<Word>(Message.WParam);
    Link->HandleEditorKey(Editor, Key, GetShiftState());
    if (Key == 0) return;
    Message.WParam = Key;
  }
  // Copied: the procedure may be put back (and this one dropped) while it runs.
  const TWndMethod Previous = FHookedEditorProc;
  Previous(Message);
  // Leaving the editor closes the link's edit into the cell it was opened on.
  if (Link && Message.Msg == CM_EXIT && FActiveEditLink == Link) Link->EditorExited(Editor);
}

void TExtStringGrid::HookEditorWindowProc(TWinControl* Editor) {
  FEditing->HookEditor(Editor, [this](TMessage& Message) { EditorWindowProc(Message); });
}

void TExtStringGrid::RestoreEditorWindowProc(TWinControl* Editor) { FEditing->RestoreEditor(Editor); }

void TExtStringGrid::EditorWindowProc(TMessage& Message) {
  FEditing->EditorMessage(Message, Options().Contains(goTabs));
}

TWinControl* TExtStringGrid::HookedEditor() const { return FEditing->FHookedEditor; }
TEditLink* TExtStringGrid::ActiveEditLink() const { return FEditing->FActiveEditLink; }
void TExtStringGrid::SetActiveEditLink(TEditLink* Value) { FEditing->FActiveEditLink = Value; }

// ---------------------------------------------------------------- cell queries

TColor TExtStringGrid::GetCellColor(Integer ACol, Integer ARow) const {
  const TCellProperties* P = RawCellProps(ACol, ARow);
  return P ? P->BrushColor() : clNone;
}

WideString TExtStringGrid::GetWideCell(Integer ACol, Integer ARow) {
  const std::string S = Cells(ACol, ARow);
  if (S.compare(0, 2, "|\\") == 0) return DecodeWideText(S);
  // Text without the marker is UTF-8 here: widened as it stands.
  return Utf8ToWide(S);
}

void TExtStringGrid::SetWideCell(Integer ACol, Integer ARow, const WideString& W) {
  WriteCellText(ACol, ARow, EncodeWideText(W));
}

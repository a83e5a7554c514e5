#include "grid/editors/EditLink.h"

#include "grid/control/ExtStringGrid.h"
#include "platform/classes/ClassRegistry.h"

TEditLink::TEditLink(TComponent* AOwner) : TComponent(AOwner) {}

TEditLink::~TEditLink() {
  if (FGrid) {
    // A link freed while open leaves no hooked procedure behind.
    if (FEditing) RestoreEditorWindowProc();
    if (FGrid->ActiveEditLink() == this) FGrid->SetActiveEditLink(nullptr);
    FGrid->RemoveFreeNotification(this);
  }
}

void TEditLink::SetGrid(TExtStringGrid* Value) {
  if (FGrid == Value) return;
  if (FGrid) FGrid->RemoveFreeNotification(this);
  FGrid = Value;
  if (FGrid) FGrid->FreeNotification(this);
}

void TEditLink::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FGrid) {
    FGrid = nullptr;
    FEditing = false;
  }
  if (AComponent == FPopupForm) FPopupForm = nullptr;
}

void TEditLink::OpenEditor(Integer ACol, Integer ARow) {
  if (!FGrid) throw EExtGridError("The edit link serves no grid");
  FEditCol = FGrid->RealColOf(ACol);
  FEditRow = ARow;
  FCancelled = false;
  const TRect Cell = FGrid->SpannedCellRect(ACol, ARow);
  TWinControl* Parent = FGrid;
  if (FEditStyle == esPopup) {
    if (FAutoPopupWidth) FPopupWidth = Cell.Width();
    // A borderless form over the cell; leaving it ends the edit.
    FPopupForm = new TForm(FGrid);
    FPopupForm->FreeNotification(this);
    const TPoint P = FGrid->ClientToScreen({Cell.Left, Cell.Top});
    FPopupForm->SetBorderStyle(bsNone);
    FPopupForm->SetBounds(P.X, P.Y, FPopupWidth, FPopupHeight);
    FPopupForm->SetOnDeactivate(TNotifyEvent(this, &TEditLink::PopupFormExited));
    Parent = FPopupForm;
  }
  BuildEditor(Parent);
  if (FEditStyle == esPopup) {
    PlaceEditor({0, 0, FPopupWidth, FPopupHeight});
    FPopupForm->Show();
  } else {
    PlaceEditor(Cell);
  }
  ShowEditorControl(true);
  TColor Color = clNone;
  TFont Font;
  FGrid->EditorCellLook(ACol, ARow, Color, &Font);
  ApplyCellLook(Color, &Font);
  ApplyEditorOptions();
  FGrid->SetActiveEditLink(this);
  FEditing = true;
  FGrid->GetEditorProp(FEditCol, ARow, this);
  FGrid->SetEditOrigText(FGrid->RawCellText(FEditCol, ARow));
  WriteEditorValue(FGrid->GetEditText(ACol, ARow));
  FocusEditor(true);
}

void TEditLink::FocusEditor(bool Value) {
  TWinControl* E = EditorControl();
  if (FGrid && E) FGrid->HookEditorWindowProc(E);
  if (Value) {
    if (E && E->CanFocus()) E->SetFocus();
  } else if (FGrid && FGrid->CanFocus()) {
    FGrid->SetFocus();
  }
}

void TEditLink::PlaceEditor(TRect R) {
  TWinControl* E = EditorControl();
  if (!E || !FGrid) return;
  const Integer Line = FGrid->GridLineWidth();
  E->SetBounds(R.Left, R.Top, R.Right - R.Left - Line, R.Bottom - R.Top - Line);
}

void TEditLink::ShowEditorControl(bool Value) {
  if (TWinControl* E = EditorControl()) E->SetVisible(Value);
}

void TEditLink::StoreInCell(const std::string& S) {
  if (!FGrid || FEditCol < 0 || FEditRow < 0) return;
  // The cell may be gone (rows removed while editing): nothing to store into.
  if (FEditCol >= FGrid->ColCount() || FEditRow >= FGrid->RowCount()) return;
  FGrid->WriteCellText(FEditCol, FEditRow, S);
}

void TEditLink::FinishEdit() {
  if (!FEditing || !FGrid) return;
  FEditing = false;
  std::string S;
  if (FCancelled) S = FGrid->EditOrigText();
  else ReadEditorValue(S);
  FCancelled = false;
  StoreInCell(S);
  ShowEditorControl(false);
  RestoreEditorWindowProc();
  if (FGrid->ActiveEditLink() == this) FGrid->SetActiveEditLink(nullptr);
  // The pop-up form goes with its edit, however the edit ended.
  if (TCustomForm* F = FPopupForm) {
    FPopupForm = nullptr;
    F->RemoveFreeNotification(this);
    F->Release();
  }
}

void TEditLink::CloseEditor() {
  if (!FEditing || FClosing || !FGrid) return;
  FClosing = true;
  TExtStringGrid* G = FGrid;
  FinishEdit();
  // The grid's edit of the cell (if it opened the link) ends with it: the
  // stored text passes the grid's validation there.
  G->EndCellControl();
  FClosing = false;
}

void TEditLink::RestoreEditorWindowProc() {
  TWinControl* E = EditorControl();
  if (!FGrid || !E) return;
  FGrid->RestoreEditorWindowProc(E);
  // No close message to the control: it would destroy the window of an
  // editor that the link shows again at the next edit. A drop-down of its
  // own is closed by the loss of focus.
}

void TEditLink::EditorExited(TObject*) { CloseEditor(); }

void TEditLink::PopupFormExited(TObject* Sender) {
  if (!FGrid) return;
  if (FForcedExit) {
    if (FCancelled) return;
    std::string S;
    ReadEditorValue(S);
    StoreInCell(S);
    return;
  }
  EditorExited(Sender);
}

void TEditLink::HandleEditorKey(TObject*, Word& Key, TShiftState Shift) {
  if (!FGrid) return;
  bool Ends = false;
  switch (Key) {
    case VK_TAB: Ends = true; break;
    case VK_RETURN: Ends = !FWantKeyReturn; break;
    case VK_ESCAPE: Ends = !FWantKeyEscape; break;
    case VK_PRIOR:
    case VK_NEXT: Ends = !FWantKeyPriorNext; break;
    case VK_END: Ends = !FWantKeyHomeEnd; break;
    case VK_UP:
    case VK_DOWN: Ends = !FWantKeyUpDown; break;
    case VK_LEFT:
    case VK_RIGHT: Ends = !FWantKeyLeftRight; break;
    default: break;
  }
  if (!Ends) return;
  const Word K = Key;
  Key = 0;
  TExtStringGrid* G = FGrid;
  // Esc puts back what the cell held when editing began; the editor's
  // value is never stored (nor validated) then.
  if (K == VK_ESCAPE) FCancelled = true;
  FForcedExit = true;
  if (G->CanFocus()) G->SetFocus();
  FForcedExit = false;
  CloseEditor();
  G->EndCellControl();
  // Enter moves on as after Enter in a cell (Shift: back); TAB, Up and
  // Down go to the grid's own key handling (the key state tells it of Shift).
  if (K == VK_RETURN) G->AdvanceCell(G->Col(), G->Row(), false, true, !Shift.Contains(ssShift));
  else if (K == VK_TAB || K == VK_UP || K == VK_DOWN) G->Perform(WM_KEYDOWN, K, 0);
}

void TEditLink::Publish(TPublisher<TEditLink>& P) {
  P.Property("AutoPopupWidth", &TEditLink::AutoPopupWidth, &TEditLink::SetAutoPopupWidth).Default(false);
  P.Property("EditStyle", &TEditLink::EditStyle, &TEditLink::SetEditStyle).Default(esInplace);
  P.Property("PopupWidth", &TEditLink::PopupWidth, &TEditLink::SetPopupWidth).Default(0);
  P.Property("PopupHeight", &TEditLink::PopupHeight, &TEditLink::SetPopupHeight).Default(0);
  P.Property("WantKeyLeftRight", &TEditLink::WantKeyLeftRight, &TEditLink::SetWantKeyLeftRight).Default(false);
  P.Property("WantKeyUpDown", &TEditLink::WantKeyUpDown, &TEditLink::SetWantKeyUpDown).Default(false);
  P.Property("WantKeyHomeEnd", &TEditLink::WantKeyHomeEnd, &TEditLink::SetWantKeyHomeEnd).Default(false);
  P.Property("WantKeyPriorNext", &TEditLink::WantKeyPriorNext, &TEditLink::SetWantKeyPriorNext).Default(false);
  P.Property("WantKeyReturn", &TEditLink::WantKeyReturn, &TEditLink::SetWantKeyReturn).Default(false);
  P.Property("WantKeyEscape", &TEditLink::WantKeyEscape, &TEditLink::SetWantKeyEscape).Default(false);
}

void RegisterEditLinkClasses() { RegisterClasses({TEditLink::StaticClass()}); }

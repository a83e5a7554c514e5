#include "grid/editors/EditLink.h"

#include "grid/control/ExtGrid.h"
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
  FEditCol = ACol;
  FEditRow = ARow;
  TWinControl* Parent = FGrid;
  if (FEditStyle == esPopup) {
    FPopupForm = new TForm(FGrid);
    FPopupForm->FreeNotification(this);
    const TRect Cell = FGrid->CellRect(ACol, ARow);
    const TPoint P = FGrid->ClientToScreen({Cell.Left, Cell.Bottom});
    const Integer W = FAutoPopupWidth ? Cell.Width() : FPopupWidth;
    FPopupForm->SetBorderStyle(bsNone);
    FPopupForm->SetBounds(P.X, P.Y, W, FPopupHeight);
    FPopupForm->SetOnDeactivate(TNotifyEvent(this, &TEditLink::PopupFormExited));
    Parent = FPopupForm;
  }
  BuildEditor(Parent);
  if (FEditStyle == esPopup) {
    PlaceEditor(FPopupForm->ClientRect());
    FPopupForm->Show();
  } else {
    PlaceEditor(FGrid->CellRect(ACol, ARow));
  }
  ShowEditorControl(true);
  TBrush Brush;
  TFont Font;
  Font.Assign(FGrid->Font());
  Brush.SetColor(FGrid->Color());
  FGrid->GetCellColor(ACol, ARow, TGridDrawState(), &Brush, &Font);
  ApplyCellLook(Brush.Color(), &Font);
  ApplyEditorOptions();
  const std::string Text = FGrid->Cells(ACol, ARow);
  FGrid->SetEditOrigText(Text);
  FGrid->SetActiveEditLink(this);
  FEditing = true;
  WriteEditorValue(Text);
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

void TEditLink::CloseEditor() {
  if (!FEditing || FClosing || !FGrid) return;
  FClosing = true;
  std::string S;
  ReadEditorValue(S);
  StoreInCell(S);
  FEditing = false;
  FGrid->EndCellControl();
  ShowEditorControl(false);
  RestoreEditorWindowProc();
  if (FGrid->ActiveEditLink() == this) FGrid->SetActiveEditLink(nullptr);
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

void TEditLink::EditorExited(TObject*) {
  CloseEditor();
  if (FEditStyle == esPopup && FPopupForm) {
    TCustomForm* F = FPopupForm;
    FPopupForm = nullptr;
    F->Release();
  }
}

void TEditLink::PopupFormExited(TObject* Sender) {
  if (!FGrid) return;
  if (FForcedExit) {
    std::string S;
    ReadEditorValue(S);
    StoreInCell(S);
    return;
  }
  EditorExited(Sender);
}

void TEditLink::HandleEditorKey(TObject*, Word& Key, TShiftState) {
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
  FForcedExit = true;
  if (G->CanFocus()) G->SetFocus();
  FForcedExit = false;
  // Esc puts back what the cell held when editing began.
  if (K == VK_ESCAPE) StoreInCell(G->EditOrigText());
  CloseEditor();
  G->EndCellControl();
  // Enter advances as after Enter in a cell; TAB, Up and Down go to the
  // grid's own key handling (the key state tells it of Shift).
  if (K == VK_RETURN || K == VK_TAB || K == VK_UP || K == VK_DOWN) G->Perform(WM_KEYDOWN, K, 0);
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

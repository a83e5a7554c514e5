// Editing cells in place: choosing the editor of a cell, the validation of
// every committed edit with its tracking, and the grid's side of the text
// editor and the editor controls.
#include "grid/control/ExtGrid.h"
#include "grid/control/ExtRichEdit.h"
#include "grid/editors/EditLink.h"
#include "grid/editors/GrdCheck.h"
#include "grid/editors/GridEditControls.h"
#include "grid/editors/GridInplaceEdit.h"
#include "grid/text/VovAdor.h"
#include "platform/controls/EditRect.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"

#include <algorithm>

bool TExtStringGrid::IsTextEditorKind(TEditorType Kind) {
  switch (Kind) {
    case edNormal: case edNumeric: case edPositiveNumeric: case edFloat: case edCapital: case edMixedCase:
    case edPassword: case edLowerCase: case edUpperCase: return true;
    default: return false;
  }
}

void TExtStringGrid::SetCellChecker(TExtStringGridCheck* Value) {
  if (FCellChecker == Value) return;
  if (FCellChecker) FCellChecker->RemoveFreeNotification(this);
  FCellChecker = Value;
  if (FCellChecker) FCellChecker->FreeNotification(this);
}

ZIzuZerararAded* TExtStringGrid::TextEditor() const { return dynamic_cast<ZIzuZerararAded*>(InplaceEditor()); }

WideString TExtStringGrid::GetCellWideText(Integer ACol, Integer ARow) { return GetWideCell(RealColOf(ACol), ARow); }

void TExtStringGrid::SetCellWideText(Integer ACol, Integer ARow, const WideString& Value) {
  SetWideCell(RealColOf(ACol), ARow, Value);
}

void TExtStringGrid::CreateEditorControls() {
  auto Prepare = [this](TWinControl* C) {
    C->SetVisible(false);
    C->SetEnabled(false);
    C->SetParent(this);
  };
  FEditSpin = new TGridSpin(this);
  FEditSpin->SetBorderStyle(bsNone);
  FEditSpin->SetIsWinXP(FIsWinXP);
  Prepare(FEditSpin);
  FEditCombo = new TGridCombo(this);
  FEditCombo->SetIsWinXP(FIsWinXP);
  Prepare(FEditCombo);
  FEditBtn = new TGridEditBtn(this);
  FEditBtn->SetButtonCaption("...");
  FEditBtn->SetBorderStyle(bsNone);
  FEditBtn->SetIsWinXP(FIsWinXP);
  Prepare(FEditBtn);
  FEditCheck = new TGridCheckBox(this);
  Prepare(FEditCheck);
  FEditDate = new TGridDatePicker(this);
  Prepare(FEditDate);
  FEditButton = new TGridButton(this);
  Prepare(FEditButton);
  FEditUnitBtn = new TGridUnitEditBtn(this);
  FEditUnitBtn->SetButtonCaption("...");
  FEditUnitBtn->SetBorderStyle(bsNone);
  FEditUnitBtn->SetIsWinXP(FIsWinXP);
  Prepare(FEditUnitBtn);
  FEditUni = new TGridUniEdit(this);
  FEditUni->SetBorderStyle(bsNone);
  Prepare(FEditUni);
  FEditUniCombo = new TGridUniCombo(this);
  FEditUniCombo->SetIsWinXP(FIsWinXP);
  Prepare(FEditUniCombo);
}

void TExtStringGrid::FreeEditorControls() {
  auto Free = [](auto*& Control) {
    delete Control;
    Control = nullptr;
  };
  Free(FEditSpin);
  Free(FEditCombo);
  Free(FEditBtn);
  Free(FEditCheck);
  Free(FEditDate);
  Free(FEditButton);
  Free(FEditUnitBtn);
  Free(FEditUni);
  Free(FEditUniCombo);
}

// ---------------------------------------------------------------- the text editor

TInplaceEdit* TExtStringGrid::CreateEditor() {
  auto* E = new ZIzuZerararAded(this);
  E->SetWordWrap(FWordWrap);
  E->SetLengthLimit(static_cast<SmallInt>(std::clamp(FMaxEditLength, 0, 32767)));
  return E;
}

void TExtStringGrid::SetEditText(Integer ACol, Integer ARow, const std::string& Value) {
  TBaseGrid::SetEditText(ACol, ARow, Value);
}

// The text editor is gone: its edit has ended (Esc: with the old text back).
void TExtStringGrid::EditorHidden(Integer ACol, Integer ARow, bool Cancelled) {
  TBaseGrid::EditorHidden(ACol, ARow, Cancelled);
  if (IsTextEditorKind(FActiveEditor)) FSpecialEditorActive = false;
  if (Cancelled) {
    if (!FValidating) {
      FEditPending = false;
      RememberEditCell(Col(), Row());
    }
    return;
  }
  FLastEditedText = RawCellText(ACol, ARow);
}

void TExtStringGrid::ShowTextEditor() { ShowEditor(); }

void TExtStringGrid::DoEditingDone() {
  if (FOnEditingDone) FOnEditingDone(this);
}

void TExtStringGrid::GridKeyDown(Word Key, TShiftState Shift) { KeyDown(Key, Shift); }

// One move from the editor along the row, whatever the advance direction
// and AdvanceOnEnter say.
void TExtStringGrid::WalkEditor(bool Backward) {
  const TAdvanceDirection Direction = FNavigation->AdvanceDirection();
  FNavigation->SetAdvanceDirection(adLeftRight);
  TScopeGuard Restore([&] { FNavigation->SetAdvanceDirection(Direction); });
  HideEditor();
  AdvanceCell(Col(), Row(), true, true, !Backward);
}

// ---------------------------------------------------------------- choosing the editor

bool TExtStringGrid::CanEditShow() {
  if (FEditSuppressed) return false;
  bool Result = TBaseGrid::CanEditShow();
  if (ComponentState().Contains(csDesigning)) return Result;
  if (Result && !CellEditable(Col(), Row())) Result = false;
  if (!Result) return false;
  // An editor control is up: the text editor stays away.
  if (FSpecialEditorActive && !IsTextEditorKind(FActiveEditor)) return false;
  const TPoint B = BaseCellOf(Col(), Row());
  if (FSpecialEditorActive) {
    FEditPending = true;
    return true;
  }
  // Check-box and radio cells toggle instead of editing.
  if (CellHasCheckControl(B.X, B.Y)) return false;
  if (!FEditPending) RememberEditCell(Col(), Row());
  FEditOrigText = RawCellText(RealColOf(Col()), Row());
  FActiveEditor = edNormal;
  GetCellEditor(B.X, B.Y, FActiveEditor);
  FSpecialEditorActive = true;
  FEditPending = true;
  if (IsTextEditorKind(FActiveEditor)) return true;
  ShowSpecialEditor(B.X, B.Y);
  if (!FControlEditorShown) {
    // A kind without a control here (data check box, custom without a link).
    FSpecialEditorActive = false;
    FEditPending = false;
  }
  return false;
}

void TExtStringGrid::ClearEditorComboItems() {
  if (FEditCombo) FEditCombo->Items()->Clear();
}

void TExtStringGrid::AddEditorComboItem(const std::string& Text) {
  if (FEditCombo) FEditCombo->Items()->Add(Text);
}

void TExtStringGrid::FitComboDropWidth(TGridCombo* Combo) {
  Integer Width = Combo->Width();
  Canvas()->SetFont(Font());
  const bool Scrolls = Combo->Items()->Count() > Combo->DropDownCount();
  for (Integer I = 0; I < Combo->Items()->Count(); ++I) {
    const Integer W = Canvas()->TextWidth(Combo->Items()->Strings(I));
    if (Scrolls) {
      if (Width - 25 < W) Width = W + 25;
    } else if (Width - 5 < W) {
      Width = W + 8;
    }
  }
  Combo->SetDropDownWidth(Width);
}

void TExtStringGrid::ShowSpecialEditor(Integer ACol, Integer ARow) {
  if (!FEditSpin) return;
  TRect R = SpannedCellRect(ACol, ARow);
  const Integer W = R.Width() - 1, H = R.Height() - 1;
  TColor C = clNone;
  TFont CellFont;
  EditorCellLook(ACol, Row(), C, &CellFont);
  const std::string T = GetEditText(ACol, ARow);
  FSpecialEditorText = T;
  const char16_t Pending = FPendingEditChar;
  auto Deliver = [Pending](TWinControl* Control) {
    if (Pending) Control->Perform(WM_CHAR, Pending, 0);
  };
  auto Place = [&](TWinControl* Control) {
    Control->SetEnabled(true);
    Control->SetVisible(true);
    if (Control->CanFocus()) Control->SetFocus();
  };
  const bool FlatLook = FLook == glSoft || FLook == glQol || FLook == glXP;
  FControlEditorShown = true;
  switch (FActiveEditor) {
    case edSpinEdit: case edFloatSpinEdit: case edTimeSpinEdit: case edDateSpinEdit: {
      TGridSpin* S = FEditSpin;
      S->SetBounds(R.Left, R.Top, W, H);
      S->SetColor(C);
      TDateTime D = 0;
      Double F = 0;
      Integer N = 0;
      // A text that is not of the spin's kind opens at the spin's own fallback.
      switch (FActiveEditor) {
        case edSpinEdit:
          S->SetSpinType(sptNormal);
          if (TryStrToInt(Trim(T), N)) S->SetText(Trim(T));
          else S->SetValue(S->MinValue());
          break;
        case edFloatSpinEdit: {
          std::string V = Trim(T);
          std::replace(V.begin(), V.end(), ',', FormatSettings.DecimalSeparator);
          S->SetSpinType(sptFloat);
          if (TryStrToFloat(V, F)) S->SetText(V);
          else S->SetFloatValue(S->MinValue());
          FSpecialEditorText = S->Text();
          break;
        }
        case edTimeSpinEdit:
          S->SetSpinType(sptTime);
          S->SetText(T);
          break;
        default:
          S->SetSpinType(sptDate);
          S->SetDateValue(!T.empty() && TryStrToDate(T, D) ? D : Now());
          break;
      }
      Place(S);
      S->SelectAll();
      Deliver(S);
      break;
    }
    case edComboEdit: case edComboList: {
      TGridCombo* Box = FEditCombo;
      Box->SetDroppedDown(false);
      Box->SetStyle(FActiveEditor == edComboEdit ? csDropDown : csDropDownList);
      Box->SetBounds(R.Left, R.Top, W, H);
      if (FActiveEditor == edComboList) {
        const Integer I = Box->Items()->IndexOf(ReadCellText(ACol, ARow));
        Box->SetItemIndex(I >= 0 ? I : 0);
      } else {
        Box->SetText(T);
      }
      Box->SetForcedValue(true);
      Box->SetColor(C);
      Box->SetFlat(FlatLook);
      Box->SetEtched(FlatLook);
      if (FNavigation->AutoComboDropSize()) FitComboDropWidth(Box);
      Place(Box);
      if (FMouseActions->DirectComboDrop()) Box->SetDroppedDown(true);
      Deliver(Box);
      break;
    }
    case edEditBtn: case edNumericEditBtn: case edFloatEditBtn:
      FEditBtn->SetBounds(R.Left, R.Top, W, H);
      FEditBtn->SetText(T);
      FEditBtn->SetMaxLength(FMaxEditLength);
      FEditBtn->SetColor(C);
      Place(FEditBtn);
      Deliver(FEditBtn);
      break;
    case edCheckBox:
      FEditCheck->SetBounds(R.Left, R.Top, W, H);
      FEditCheck->SetCaption(T);
      FEditCheck->SetState(cbUnchecked);
      Place(FEditCheck);
      break;
    case edDateEdit: case edDateEditUpDown: case edTimeEdit: {
      TGridDatePicker* P = FEditDate;
      TDateTime D = 0;
      const bool Time = FActiveEditor == edTimeEdit;
      const bool Read = !T.empty() && (Time ? TryStrToTime(T, D) : TryStrToDate(T, D));
      P->SetKind(Time ? dtkTime : dtkDate);
      P->SetDateMode(FActiveEditor == edDateEditUpDown ? dmUpDown : dmComboBox);
      P->SetDateTime(Read ? D : Now());
      P->SetChecked(true);
      P->SetBounds(R.Left, R.Top, W, H < P->Height() ? H : P->Height());
      P->SetColor(C);
      Place(P);
      if (!Time && FMouseActions->DirectDateDrop()) P->Perform(WM_KEYDOWN, VK_F4, 0);
      break;
    }
    case edButton:
      FEditButton->SetBounds(R.Left - 1, R.Top - 1, W + 2, H + 2);
      FEditButton->SetCaption(T);
      Place(FEditButton);
      break;
    case edUnitEditBtn:
      FEditUnitBtn->SetBounds(R.Left, R.Top, W, H);
      FEditUnitBtn->SetMaxLength(FMaxEditLength);
      FEditUnitBtn->LoadCellValue(T);
      FEditUnitBtn->SetColor(C);
      Place(FEditUnitBtn);
      Deliver(FEditUnitBtn);
      break;
    case edRichEdit:
      RichEditor()->SetParent(this);
      RichEditor()->SetBounds(R.Left, R.Top, W, H);
      LoadRichTextIntoEditor(ACol, ARow, RichEditor());
      RichEditor()->SelectAll();
      RichEditor()->SetColor(C);
      Place(RichEditor());
      Deliver(RichEditor());
      break;
    case edUniEdit:
      FEditUni->SetBounds(R.Left + FCellMargin.X + 2, R.Top + FCellMargin.Y + 2, W - 2 * FCellMargin.X - 2,
                          H - 2 * FCellMargin.Y - 2);
      FEditUni->SetColor(C);
      FEditUni->SetFont(Font());
      FEditUni->SetText(GetCellWideText(ACol, ARow));
      Place(FEditUni);
      Deliver(FEditUni);
      break;
    case edUniComboEdit: case edUniComboList: {
      TGridUniCombo* Box = FEditUniCombo;
      const WideString Wide = GetCellWideText(ACol, ARow);
      Box->SetDroppedDown(false);
      Box->SetStyle(FActiveEditor == edUniComboEdit ? csDropDown : csDropDownList);
      Box->SetBounds(R.Left, R.Top, W, H);
      if (FActiveEditor == edUniComboList) {
        const Integer I = Box->WideItems()->IndexOf(Wide);
        Box->SetItemIndex(I >= 0 ? I : 0);
      } else {
        Box->SetText(Wide);
      }
      Box->SetColor(C);
      Box->SetFont(Font());
      Box->SetFlat(FlatLook);
      Box->SetEtched(FlatLook);
      Place(Box);
      if (FMouseActions->DirectComboDrop()) Box->SetDroppedDown(true);
      break;
    }
    case edCustom:
      if (!OpenEditLink(ACol, ARow)) FControlEditorShown = false;
      break;
    default:
      // No control for this kind here (a data check box; a custom kind without a link).
      FControlEditorShown = false;
      break;
  }
  FPendingEditChar = 0;
}

void TExtStringGrid::CommitSpecialEditor(Integer ACol, Integer ARow) {
  FPendingEditChar = 0;
  const Integer C = RealColOf(ACol);
  auto Close = [](TWinControl* Control) {
    Control->SetEnabled(false);
    Control->SetVisible(false);
  };
  switch (FActiveEditor) {
    case edSpinEdit: case edFloatSpinEdit: case edTimeSpinEdit: case edDateSpinEdit: {
      FSpecialEditorActive = false;
      TGridSpin* S = FEditSpin;
      if (FActiveEditor == edFloatSpinEdit) {
        // Only a changed value is written in the float format: a cell left
        // alone keeps all its digits.
        if (S->Text() != FSpecialEditorText) CommitCellText(C, ARow, Format(FFloatFormat, {S->FloatValue()}));
      } else if (FActiveEditor == edDateSpinEdit) {
        CommitCellText(C, ARow, DateToStr(S->DateValue()));
      } else {
        CommitCellText(C, ARow, S->Text());
      }
      Close(S);
      break;
    }
    case edComboEdit: case edComboList:
      if (!FSpecialEditorActive) break;
      FSpecialEditorActive = false;
      CommitCellText(C, ARow, FEditCombo->Text());
      Close(FEditCombo);
      break;
    case edEditBtn: case edNumericEditBtn: case edFloatEditBtn:
      CommitCellText(C, ARow, FEditBtn->Text());
      Close(FEditBtn);
      FSpecialEditorActive = false;
      break;
    case edCheckBox:
      // The check box writes no value: check-box cells are the grid's own cells.
      Close(FEditCheck);
      FSpecialEditorActive = false;
      break;
    case edDateEdit: case edDateEditUpDown:
      CommitCellText(C, ARow, FEditDate->Checked() ? DateToStr(FEditDate->Date()) : std::string());
      Close(FEditDate);
      break;
    case edTimeEdit:
      CommitCellText(C, ARow, FEditDate->Checked() ? FEditDate->DisplayText() : std::string());
      Close(FEditDate);
      break;
    case edButton: Close(FEditButton); break;
    case edUnitEditBtn:
      CommitCellText(C, ARow, FEditUnitBtn->CellValue());
      Close(FEditUnitBtn);
      break;
    case edRichEdit:
      CommitCellText(C, ARow, RichTextFromEditor(RichEditor()));
      Close(RichEditor());
      break;
    case edUniEdit:
      FSpecialEditorActive = false;
      SetCellWideText(ACol, ARow, FEditUni->WideText());
      Close(FEditUni);
      break;
    case edUniComboEdit: case edUniComboList:
      FSpecialEditorActive = false;
      SetCellWideText(ACol, ARow, FEditUniCombo->WideText());
      Close(FEditUniCombo);
      break;
    case edCustom: CommitEditLink(); break;
    default: break;
  }
  DoEditingDone();
  FControlEditorShown = false;
}

void TExtStringGrid::EndCellControl() {
  if (!FControlEditorShown) return;
  // A control that gave up its edit itself (the push button's Esc) commits nothing.
  if (!FSpecialEditorActive) {
    FControlEditorShown = false;
    return;
  }
  // Hiding the focused control hands the focus to the grid, whose exit
  // notice would end the control a second time.
  FControlEditorShown = false;
  bool ControlFocused = false;
  for (TWinControl* Control : std::initializer_list<TWinControl*>{
           FEditSpin, FEditCombo, FEditBtn, FEditCheck, FEditDate, FEditButton, FEditUnitBtn, FEditUni,
           FEditUniCombo, RichEditor(), FActiveEditLink ? FActiveEditLink->EditorControl() : nullptr})
    if (Control && Control->Focused()) ControlFocused = true;
  if (ControlFocused && CanFocus()) SetFocus();
  HideEditor();
  FControlEditorShown = true;
  CommitSpecialEditor(Col(), Row());
  FSpecialEditorActive = false;
  SelectCell(Col(), Row());
}

void TExtStringGrid::CellControlKeyDown(Word Key, TShiftState Shift) {
  FKeyForwarding = true;
  TScopeGuard Done([this] { FKeyForwarding = false; });
  EndCellControl();
  const bool AlwaysEdit = FNavigation->AlwaysEdit();
  FNavigation->SetAlwaysEdit(false);
  if (CanFocus()) SetFocus();
  FNavigation->SetAlwaysEdit(AlwaysEdit);
  switch (Key) {
    case VK_TAB: case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: GridKeyDown(Key, Shift); break;
    case VK_RETURN:
      // Enter goes on from the cell as after an edit.
      AdvanceCell(Col(), Row(), false, true, true);
      break;
    default: break;
  }
}

// ---------------------------------------------------------------- validation

void TExtStringGrid::CellEdited(Integer ACol, Integer) { FooterChanged(ACol); }

void TExtStringGrid::RememberEditCell(Integer ACol, Integer ARow) {
  FValidateCol = ACol;
  FValidateRow = ARow;
  FValidateBaseText = RawCellText(RealColOf(ACol), ARow);
  FValidateBaseWideText = DecodeWideText(FValidateBaseText);
}

void TExtStringGrid::CellsChanged(TRect R) {
  if (FOnCellsChanged) FOnCellsChanged(this, R);
  FooterChanged(-1);
}

void TExtStringGrid::AllCellsChanged() { FooterChanged(-1); }

void TExtStringGrid::RefuseEdit(Integer ACol, Integer ARow, const std::string& Text, bool Restored) {
  const bool ControlUp = FControlEditorShown;
  const std::string OrigText = FEditOrigText;
  HideEditor();
  WriteCellText(ACol, ARow, Text);
  const Integer DisplayCol = DisplayColOf(ACol);
  if (DisplayCol != Col() || ARow != Row()) FocusCell(DisplayCol, ARow, true);
  FValidating = false;
  FEditPending = true;
  // An editor control still up reloads its text itself.
  if (!ControlUp && !CellHasCheckControl(ACol, ARow)) {
    ShowEditor();
    FEditOrigText = OrigText;
  }
  if (Restored && FValidateCol != Col() && InplaceEditor()) InplaceEditor()->Invalidate();
}

bool TExtStringGrid::BeginValidation() {
  if (!FEditPending || FValidating) return false;
  FEditPending = false;
  FValidating = true;
  return true;
}

// Tracking starts again at the current cell; a refused edit stays pending.
void TExtStringGrid::EndValidation() {
  const bool Pending = FEditPending;
  RememberEditCell(Col(), Row());
  FEditPending = Pending;
  FValidating = false;
}

bool TExtStringGrid::ValidateCell(const std::string& Value) {
  if (!BeginValidation()) return true;
  TScopeGuard Done([this] { EndValidation(); });
  bool Valid = true;
  const Integer C = RealColOf(FValidateCol), R = FValidateRow;
  if (Value != FValidateBaseText) {
    CellEdited(C, R);
    std::string Text = Value;
    if (FCellChecker && FCellChecker->AutoCorrect()) Text = FCellChecker->CorrectCellText(C, R, Text);
    if (FOnCellValidate) FOnCellValidate(this, C, R, Text, Valid);
    if (FCellChecker && FCellChecker->AutoMarkError()) Text = FCellChecker->MarkCellErrors(C, R, Text);
    const bool Replaced = Text != Value;
    // Undo and the change notice hear only of a text that is written.
    if (Valid || Replaced) {
      if (UndoRedo()) UndoRedo()->RecordUndoStep(C, R, Text, FEditOrigText);
      CellsChanged({C, R, C, R});
    }
    if (Valid) WriteCellText(C, R, Text);
    else RefuseEdit(C, R, Replaced ? Text : FValidateBaseText, !Replaced);
  }
  return Valid;
}

bool TExtStringGrid::ValidateCellWide(const WideString& Value) {
  if (!BeginValidation()) return true;
  TScopeGuard Done([this] { EndValidation(); });
  bool Valid = true;
  const Integer C = RealColOf(FValidateCol), R = FValidateRow;
  if (Value != FValidateBaseWideText) {
    CellEdited(C, R);
    WideString Text = Value;
    if (FOnCellValidateWide) FOnCellValidateWide(this, C, R, Text, Valid);
    const bool Replaced = Text != Value;
    if (Valid || Replaced) CellsChanged({C, R, C, R});
    if (Valid) SetCellWideText(DisplayColOf(C), R, Text);
    else RefuseEdit(C, R, Replaced ? EncodeWideText(Text) : EncodeWideText(FValidateBaseWideText), !Replaced);
  }
  return Valid;
}

void TExtStringGrid::EditorKeyToGrid(Word Key, TShiftState Shift) { CellControlKeyDown(Key, Shift); }
void TExtStringGrid::HideControlEditor() { EndCellControl(); }

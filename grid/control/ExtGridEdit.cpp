// Editing cells in place: choosing the editor of a cell, the validation of
// every committed edit with its tracking, and the grid's side of the text
// editor and the editor controls.
#include "grid/control/ExtGridEditing.h"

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

// Tells the kinds edited in the in-place text editor from those with a control of their own.
// CanEditShow and EditorHidden both branch on it, so a new text kind has to be added here.
bool TExtStringGrid::IsTextEditorKind(TEditorType Kind) {
  switch (Kind) {
    case edNormal: case edNumeric: case edPositiveNumeric: case edFloat: case edCapital: case edMixedCase:
    case edPassword: case edLowerCase: case edUpperCase: return true;
    default: return false;
  }
}

void TExtStringGrid::SetCellChecker(TExtStringGridCheck* Value) {
  if (FEditing->FCellChecker == Value) return;
  // The notice is withdrawn from the old checker before the new one is stored, so the grid hears
  // only of the checker it holds.
  if (FEditing->FCellChecker) FEditing->FCellChecker->RemoveFreeNotification(this);
  FEditing->FCellChecker = Value;
  if (FEditing->FCellChecker) FEditing->FCellChecker->FreeNotification(this);
}

ZIzuZerararAded* TExtStringGrid::TextEditor() const { return dynamic_cast<ZIzuZerararAded*>(InplaceEditor()); }

// ACol is a display column here and in SetCellWideText; both turn it into the real column before
// they reach the cell store.
WideString TExtStringGrid::GetCellWideText(Integer ACol, Integer ARow) { return GetWideCell(RealColOf(ACol), ARow); }

void TExtStringGrid::SetCellWideText(Integer ACol, Integer ARow, const WideString& Value) {
  SetWideCell(RealColOf(ACol), ARow, Value);
}

// ---------------------------------------------------------------- the editor controls

void TExtGridEditing::CreateControls(bool IsWinXP) {
  TExtStringGrid* Grid = &FGrid;
  // Hidden and disabled before it gets its parent, so no control shows up on the grid until
  // ShowControl places it.
  auto Prepare = [Grid](TWinControl* C) {
    C->SetVisible(false);
    C->SetEnabled(false);
    C->SetParent(Grid);
  };
  FEditSpin = new TGridSpin(Grid);
  FEditSpin->SetBorderStyle(bsNone);
  FEditSpin->SetIsWinXP(IsWinXP);
  Prepare(FEditSpin);
  FEditCombo = new TGridCombo(Grid);
  FEditCombo->SetIsWinXP(IsWinXP);
  Prepare(FEditCombo);
  FEditBtn = new TGridEditBtn(Grid);
  FEditBtn->SetButtonCaption("...");
  FEditBtn->SetBorderStyle(bsNone);
  FEditBtn->SetIsWinXP(IsWinXP);
  Prepare(FEditBtn);
  FEditCheck = new TGridCheckBox(Grid);
  Prepare(FEditCheck);
  FEditDate = new TGridDatePicker(Grid);
  Prepare(FEditDate);
  FEditButton = new TGridButton(Grid);
  Prepare(FEditButton);
  FEditUnitBtn = new TGridUnitEditBtn(Grid);
  FEditUnitBtn->SetButtonCaption("...");
  FEditUnitBtn->SetBorderStyle(bsNone);
  FEditUnitBtn->SetIsWinXP(IsWinXP);
  Prepare(FEditUnitBtn);
  FEditUni = new TGridUniEdit(Grid);
  FEditUni->SetBorderStyle(bsNone);
  Prepare(FEditUni);
  FEditUniCombo = new TGridUniCombo(Grid);
  FEditUniCombo->SetIsWinXP(IsWinXP);
  Prepare(FEditUniCombo);
}

void TExtGridEditing::FreeControls() {
  auto Free = [](auto*& Control) {
    delete Control;
    // The pointers go back to null because ControlFocused, the combo helpers and ShowControl test
    // them to learn whether the controls exist.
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

// True when one of the grid's own controls or one of Others has the focus. Null entries are
// skipped, so a caller may pass an editor that does not exist.
bool TExtGridEditing::ControlFocused(std::initializer_list<TWinControl*> Others) const {
  for (TWinControl* Control : std::initializer_list<TWinControl*>{FEditSpin, FEditCombo, FEditBtn, FEditCheck,
                                                                  FEditDate, FEditButton, FEditUnitBtn, FEditUni,
                                                                  FEditUniCombo})
    if (Control && Control->Focused()) return true;
  for (TWinControl* Control : Others)
    if (Control && Control->Focused()) return true;
  return false;
}

void TExtGridEditing::ClearComboItems() {
  if (FEditCombo) FEditCombo->Items()->Clear();
}

void TExtGridEditing::AddComboItem(const std::string& Text) {
  if (FEditCombo) FEditCombo->Items()->Add(Text);
}

// ---------------------------------------------------------------- the text editor

TInplaceEdit* TExtStringGrid::CreateEditor() {
  auto* E = new ZIzuZerararAded(this);
  E->SetWordWrap(FWordWrap);
  // The limit is a 16-bit value. Clamping first keeps a large setting from wrapping to a negative
  // one: 40000 becomes 32767 and -5 becomes 0.
  E->SetLengthLimit(static_cast<SmallInt>(std::clamp(FMaxEditLength, 0, 32767)));
  return E;
}

void TExtStringGrid::SetEditText(Integer ACol, Integer ARow, const std::string& Value) {
  TBaseGrid::SetEditText(ACol, ARow, Value);
}

// The text editor is gone: its edit has ended (Esc: with the old text back).
void TExtStringGrid::EditorHidden(Integer ACol, Integer ARow, bool Cancelled) {
  TBaseGrid::EditorHidden(ACol, ARow, Cancelled);
  // Only text kinds are finished at this point. For a control kind the flag has to survive,
  // because EndCellControl hides the text editor first and CommitControl still reads the flag
  // afterwards.
  if (IsTextEditorKind(FEditing->FActiveEditor)) FEditing->FSpecialEditorActive = false;
  if (Cancelled) {
    // While a validation runs, the pending state and the tracked cell belong to that validation
    // and are left alone. Otherwise the cancelled edit is dropped and tracking starts afresh at
    // the current cell.
    if (!FEditing->FValidating) {
      FEditing->FEditPending = false;
      RememberEditCell(Col(), Row());
    }
    return;
  }
  FEditing->FLastEditedText = RawCellText(ACol, ARow);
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
  // The guard puts the direction back on every way out, also when an event handler throws during
  // the move.
  TScopeGuard Restore([&] { FNavigation->SetAdvanceDirection(Direction); });
  // The edit ends before the cursor moves, while Col and Row still name the edited cell.
  HideEditor();
  AdvanceCell(Col(), Row(), true, true, !Backward);
}

// ---------------------------------------------------------------- choosing the editor

bool TExtStringGrid::CanEditShow() {
  // Decides whether the in-place text editor may open and, for other kinds, opens their control on
  // the way. A false result therefore does not mean that no edit has begun.
  if (FEditing->FEditSuppressed) return false;
  bool Result = TBaseGrid::CanEditShow();
  // At design time the base grid's answer stands and no cell editor is chosen.
  if (ComponentState().Contains(csDesigning)) return Result;
  if (Result && !CellEditable(Col(), Row())) Result = false;
  if (!Result) return false;
  // An editor control is up: the text editor stays away.
  if (FEditing->FSpecialEditorActive && !IsTextEditorKind(FEditing->FActiveEditor)) return false;
  const TPoint B = BaseCellOf(Col(), Row());
  // A text edit is already under way. Asking again only confirms it, so the original text and the
  // chosen kind are not read anew.
  if (FEditing->FSpecialEditorActive) {
    FEditing->FEditPending = true;
    return true;
  }
  // Check-box and radio cells toggle instead of editing.
  if (CellHasCheckControl(B.X, B.Y)) return false;
  // An edit still pending, as when RefuseEdit reopens the editor, keeps its tracked cell and base
  // text. Tracking anew would take the refused state as the starting point.
  if (!FEditing->FEditPending) RememberEditCell(Col(), Row());
  FEditing->FEditOrigText = RawCellText(RealColOf(Col()), Row());
  // edNormal is the default that GetCellEditor may replace for this cell.
  FEditing->FActiveEditor = edNormal;
  GetCellEditor(B.X, B.Y, FEditing->FActiveEditor);
  // Both flags are set before the control opens, so code that runs while it takes the focus
  // already sees an edit in progress.
  FEditing->FSpecialEditorActive = true;
  FEditing->FEditPending = true;
  if (IsTextEditorKind(FEditing->FActiveEditor)) return true;
  ShowSpecialEditor(B.X, B.Y);
  // ShowControl clears FControlEditorShown when it opened nothing. The flags set above are then
  // taken back, or the cell would count as being edited with no editor in sight.
  if (!FEditing->FControlEditorShown) {
    // A kind without a control here (data check box, custom without a link).
    FEditing->FSpecialEditorActive = false;
    FEditing->FEditPending = false;
  }
  // False also when a control did open: the control does the editing and the text editor must not
  // come up over it.
  return false;
}

void TExtStringGrid::ClearEditorComboItems() { FEditing->ClearComboItems(); }

void TExtStringGrid::AddEditorComboItem(const std::string& Text) { FEditing->AddComboItem(Text); }

void TExtGridEditing::FitComboDropWidth(TGridCombo* Combo) {
  Integer Width = Combo->Width();
  FGrid.Canvas()->SetFont(FGrid.Font());
  // A list longer than the drop-down shows a scroll bar, which needs extra room.
  const bool Scrolls = Combo->Items()->Count() > Combo->DropDownCount();
  for (Integer I = 0; I < Combo->Items()->Count(); ++I) {
    const Integer W = FGrid.Canvas()->TextWidth(Combo->Items()->Strings(I));
    // In a 100 pixel wide combo, a text of 90 widens a scrolling list to 115, since only 75 is
    // free beside the bar. Without the bar 95 is free: 90 still fits, while 97 widens the list to
    // 105.
    if (Scrolls) {
      if (Width - 25 < W) Width = W + 25;
    } else if (Width - 5 < W) {
      Width = W + 8;
    }
  }
  Combo->SetDropDownWidth(Width);
}

void TExtGridEditing::ShowControl(Integer ACol, Integer ARow) {
  // Without the controls nothing opens. FControlEditorShown is left as it was, and CanEditShow
  // reads it to see whether an editor came up.
  if (!FEditSpin) return;
  TRect R = FGrid.SpannedCellRect(ACol, ARow);
  const Integer W = R.Width() - 1, H = R.Height() - 1;
  TColor C = clNone;
  TFont CellFont;
  FGrid.EditorCellLook(ACol, FGrid.Row(), C, &CellFont);
  const std::string T = FGrid.GetEditText(ACol, ARow);
  FSpecialEditorText = T;
  // The key that opened the edit is copied first, because CommitControl clears the field. Deliver
  // passes it on once the control has the focus, so the first typed character is not lost.
  const char16_t Pending = FPendingEditChar;
  auto Deliver = [Pending](TWinControl* Control) {
    if (Pending) Control->Perform(WM_CHAR, Pending, 0);
  };
  // Enabled and shown before the focus is asked for, since a hidden or disabled window cannot take
  // it.
  auto Place = [&](TWinControl* Control) {
    Control->SetEnabled(true);
    Control->SetVisible(true);
    if (Control->CanFocus()) Control->SetFocus();
  };
  const TGridLook Look = FGrid.Look();
  const bool FlatLook = Look == glSoft || Look == glQol || Look == glXP;
  // Assumed for all kinds; the cases that open nothing set it back.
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
          // A comma is accepted as the decimal mark whatever the locale: with a point as
          // separator, "1,5" is read as 1.5.
          std::replace(V.begin(), V.end(), ',', FormatSettings.DecimalSeparator);
          S->SetSpinType(sptFloat);
          if (TryStrToFloat(V, F)) S->SetText(V);
          else S->SetFloatValue(S->MinValue());
          // Taken back from the spin, which may word the number differently from the cell.
          // CommitControl compares with this text to see whether the user changed anything.
          FSpecialEditorText = S->Text();
          break;
        }
        case edTimeSpinEdit:
          S->SetSpinType(sptTime);
          S->SetText(T);
          break;
        default:
          S->SetSpinType(sptDate);
          // An empty or unreadable date opens at the current day.
          S->SetDateValue(!T.empty() && TryStrToDate(T, D) ? D : Now());
          break;
      }
      Place(S);
      // The text is selected before the opening key is delivered, so the typed character replaces
      // the old value instead of being added to it.
      S->SelectAll();
      Deliver(S);
      break;
    }
    case edComboEdit: case edComboList: {
      TGridCombo* Box = FEditCombo;
      // Closed first, as the box may still be dropped down from the cell it served before.
      Box->SetDroppedDown(false);
      Box->SetStyle(FActiveEditor == edComboEdit ? csDropDown : csDropDownList);
      Box->SetBounds(R.Left, R.Top, W, H);
      if (FActiveEditor == edComboList) {
        // A pure list can show only its own items. A cell text that is not among them gives -1 and
        // the box opens at the first item.
        const Integer I = Box->Items()->IndexOf(FGrid.ReadCellText(ACol, ARow));
        Box->SetItemIndex(I >= 0 ? I : 0);
      } else {
        Box->SetText(T);
      }
      Box->SetForcedValue(true);
      Box->SetColor(C);
      Box->SetFlat(FlatLook);
      Box->SetEtched(FlatLook);
      if (FGrid.Navigation()->AutoComboDropSize()) FitComboDropWidth(Box);
      Place(Box);
      // Dropped down only after the box has been placed and shown.
      if (FGrid.MouseActions()->DirectComboDrop()) Box->SetDroppedDown(true);
      Deliver(Box);
      break;
    }
    case edEditBtn: case edNumericEditBtn: case edFloatEditBtn:
      FEditBtn->SetBounds(R.Left, R.Top, W, H);
      FEditBtn->SetText(T);
      FEditBtn->SetMaxLength(FGrid.MaxEditLength());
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
      // Text that cannot be read as the wanted kind, like an empty one, opens the picker at the
      // current date and time.
      const bool Read = !T.empty() && (Time ? TryStrToTime(T, D) : TryStrToDate(T, D));
      P->SetKind(Time ? dtkTime : dtkDate);
      P->SetDateMode(FActiveEditor == edDateEditUpDown ? dmUpDown : dmComboBox);
      P->SetDateTime(Read ? D : Now());
      P->SetChecked(true);
      // The picker gets the smaller of the cell's height and its own, so a tall row does not
      // stretch it.
      P->SetBounds(R.Left, R.Top, W, H < P->Height() ? H : P->Height());
      P->SetColor(C);
      Place(P);
      // F4 is the key that opens the calendar of a date picker; a time has no calendar to open.
      if (!Time && FGrid.MouseActions()->DirectDateDrop()) P->Perform(WM_KEYDOWN, VK_F4, 0);
      break;
    }
    case edButton:
      // One pixel larger on each side than the other controls, so that the button's edge covers
      // the cell's lines.
      FEditButton->SetBounds(R.Left - 1, R.Top - 1, W + 2, H + 2);
      FEditButton->SetCaption(T);
      Place(FEditButton);
      break;
    case edUnitEditBtn:
      FEditUnitBtn->SetBounds(R.Left, R.Top, W, H);
      FEditUnitBtn->SetMaxLength(FGrid.MaxEditLength());
      FEditUnitBtn->LoadCellValue(T);
      FEditUnitBtn->SetColor(C);
      Place(FEditUnitBtn);
      Deliver(FEditUnitBtn);
      break;
    case edRichEdit:
      FGrid.RichEditor()->SetParent(&FGrid);
      FGrid.RichEditor()->SetBounds(R.Left, R.Top, W, H);
      FGrid.LoadRichTextIntoEditor(ACol, ARow, FGrid.RichEditor());
      FGrid.RichEditor()->SelectAll();
      FGrid.RichEditor()->SetColor(C);
      Place(FGrid.RichEditor());
      Deliver(FGrid.RichEditor());
      break;
    case edUniEdit: {
      const TPoint Margin = FGrid.CellMargin();
      // Inset by the cell margin, so the text being edited stays close to where the painted text
      // was.
      FEditUni->SetBounds(R.Left + Margin.X + 2, R.Top + Margin.Y + 2, W - 2 * Margin.X - 2, H - 2 * Margin.Y - 2);
      FEditUni->SetColor(C);
      FEditUni->SetFont(FGrid.Font());
      FEditUni->SetText(FGrid.GetCellWideText(ACol, ARow));
      Place(FEditUni);
      Deliver(FEditUni);
      break;
    }
    case edUniComboEdit: case edUniComboList: {
      TGridUniCombo* Box = FEditUniCombo;
      const WideString Wide = FGrid.GetCellWideText(ACol, ARow);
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
      Box->SetFont(FGrid.Font());
      Box->SetFlat(FlatLook);
      Box->SetEtched(FlatLook);
      Place(Box);
      if (FGrid.MouseActions()->DirectComboDrop()) Box->SetDroppedDown(true);
      break;
    }
    case edCustom:
      // The link fetches the opening key from the grid itself, so this case needs no Deliver.
      // Without a link no editor counts as shown.
      if (!FGrid.OpenEditLink(ACol, ARow)) FControlEditorShown = false;
      break;
    default:
      // No control for this kind here (a data check box; a custom kind without a link).
      FControlEditorShown = false;
      break;
  }
  // The key is used up here, whichever control got it, so that it cannot turn up in the next edit.
  FPendingEditChar = 0;
}

void TExtGridEditing::CommitControl(Integer ACol, Integer ARow) {
  FPendingEditChar = 0;
  // CommitCellText is given the real column, while SetCellWideText takes the display column and
  // converts it itself. The cases below must not mix up C and ACol.
  const Integer C = FGrid.RealColOf(ACol);
  auto Close = [](TWinControl* Control) {
    Control->SetEnabled(false);
    Control->SetVisible(false);
  };
  switch (FActiveEditor) {
    case edSpinEdit: case edFloatSpinEdit: case edTimeSpinEdit: case edDateSpinEdit: {
      // Cleared before the text is written, so code run by the commit no longer sees an active
      // editor.
      FSpecialEditorActive = false;
      TGridSpin* S = FEditSpin;
      if (FActiveEditor == edFloatSpinEdit) {
        // Only a changed value is written in the float format: a cell left
        // alone keeps all its digits.
        if (S->Text() != FSpecialEditorText)
          FGrid.CommitCellText(C, ARow, Format(FGrid.FloatFormat(), {S->FloatValue()}));
      } else if (FActiveEditor == edDateSpinEdit) {
        FGrid.CommitCellText(C, ARow, DateToStr(S->DateValue()));
      } else {
        FGrid.CommitCellText(C, ARow, S->Text());
      }
      Close(S);
      break;
    }
    case edComboEdit: case edComboList:
      // A box whose edit has already ended writes nothing, so a second commit cannot store its
      // text again.
      if (!FSpecialEditorActive) break;
      FSpecialEditorActive = false;
      FGrid.CommitCellText(C, ARow, FEditCombo->Text());
      Close(FEditCombo);
      break;
    case edEditBtn: case edNumericEditBtn: case edFloatEditBtn:
      FGrid.CommitCellText(C, ARow, FEditBtn->Text());
      Close(FEditBtn);
      FSpecialEditorActive = false;
      break;
    case edCheckBox:
      // The check box writes no value: check-box cells are the grid's own cells.
      Close(FEditCheck);
      FSpecialEditorActive = false;
      break;
    case edDateEdit: case edDateEditUpDown:
      // A picker whose check mark is off stands for no date, and the cell is emptied.
      FGrid.CommitCellText(C, ARow, FEditDate->Checked() ? DateToStr(FEditDate->Date()) : std::string());
      Close(FEditDate);
      break;
    case edTimeEdit:
      FGrid.CommitCellText(C, ARow, FEditDate->Checked() ? FEditDate->DisplayText() : std::string());
      Close(FEditDate);
      break;
    case edButton: Close(FEditButton); break;
    case edUnitEditBtn:
      FGrid.CommitCellText(C, ARow, FEditUnitBtn->CellValue());
      Close(FEditUnitBtn);
      break;
    case edRichEdit:
      // The rich text is read before the editor is closed below.
      FGrid.CommitCellText(C, ARow, FGrid.RichTextFromEditor(FGrid.RichEditor()));
      Close(FGrid.RichEditor());
      break;
    case edUniEdit:
      FSpecialEditorActive = false;
      FGrid.SetCellWideText(ACol, ARow, FEditUni->WideText());
      Close(FEditUni);
      break;
    case edUniComboEdit: case edUniComboList:
      FSpecialEditorActive = false;
      FGrid.SetCellWideText(ACol, ARow, FEditUniCombo->WideText());
      Close(FEditUniCombo);
      break;
    case edCustom: FGrid.CommitEditLink(); break;
    default: break;
  }
  // Reported for each kind, also for the check box and the push button, which write no text. The
  // shown flag falls only after the handler has run.
  FGrid.DoEditingDone();
  FControlEditorShown = false;
}

void TExtStringGrid::ShowSpecialEditor(Integer ACol, Integer ARow) { FEditing->ShowControl(ACol, ARow); }

void TExtStringGrid::CommitSpecialEditor(Integer ACol, Integer ARow) { FEditing->CommitControl(ACol, ARow); }

void TExtStringGrid::EndCellControl() {
  if (!FEditing->FControlEditorShown) return;
  // A control that gave up its edit itself (the push button's Esc) commits nothing.
  if (!FEditing->FSpecialEditorActive) {
    FEditing->FControlEditorShown = false;
    return;
  }
  // Hiding the focused control hands the focus to the grid, whose exit
  // notice would end the control a second time.
  FEditing->FControlEditorShown = false;
  // When the focus is in one of the editors it goes to the grid first, so hiding the control later
  // does not throw it elsewhere. With the shown flag down, an exit notice that calls back in
  // returns at the first test.
  TEditLink* Link = FEditing->FActiveEditLink;
  if (FEditing->ControlFocused({RichEditor(), Link ? Link->EditorControl() : nullptr}) && CanFocus()) SetFocus();
  HideEditor();
  // Raised again because the control is in fact still up. RefuseEdit, reached through the commit,
  // reads the flag to decide whether to reopen the text editor; CommitControl lowers it at the
  // end.
  FEditing->FControlEditorShown = true;
  CommitSpecialEditor(Col(), Row());
  FEditing->FSpecialEditorActive = false;
  SelectCell(Col(), Row());
}

void TExtStringGrid::CellControlKeyDown(Word Key, TShiftState Shift) {
  // Marks the whole time in which a control's key is handled by the grid; the guard lowers it on
  // every way out.
  FEditing->FKeyForwarding = true;
  TScopeGuard Done([this] { FEditing->FKeyForwarding = false; });
  EndCellControl();
  const bool AlwaysEdit = FNavigation->AlwaysEdit();
  // Always-edit is off while the grid takes the focus, or an editor could open again on the cell
  // just left. It is back on before the key moves the cursor, so the new cell can open its editor.
  FNavigation->SetAlwaysEdit(false);
  if (CanFocus()) SetFocus();
  FNavigation->SetAlwaysEdit(AlwaysEdit);
  // Only keys that move the cursor are passed on. With other keys the edit ends and the cursor
  // stays.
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

// Notes the cell and the text an edit is measured against. ACol is the display column; the base
// text is kept in both forms because ValidateCell compares bytes and ValidateCellWide compares
// wide text.
void TExtGridEditing::Track(Integer ACol, Integer ARow, const std::string& BaseText) {
  FValidateCol = ACol;
  FValidateRow = ARow;
  FValidateBaseText = BaseText;
  FValidateBaseWideText = DecodeWideText(BaseText);
}

void TExtStringGrid::RememberEditCell(Integer ACol, Integer ARow) {
  FEditing->Track(ACol, ARow, RawCellText(RealColOf(ACol), ARow));
}

void TExtStringGrid::CellsChanged(TRect R) {
  if (FOnCellsChanged) FOnCellsChanged(this, R);
  FooterChanged(-1);
}

void TExtStringGrid::AllCellsChanged() { FooterChanged(-1); }

// Puts Text into the refused cell and leads the user back to it. ACol is a real column. Restored
// means that Text is the old value and not one supplied by a handler or the checker.
void TExtStringGrid::RefuseEdit(Integer ACol, Integer ARow, const std::string& Text, bool Restored) {
  const bool ControlUp = FEditing->FControlEditorShown;
  // Saved because ShowEditor below passes through CanEditShow, which sets the original text from
  // the cell. Undo needs the text from before the edit, not the one just written.
  const std::string OrigText = FEditing->FEditOrigText;
  // FValidating is still set, so a ValidateCell call made while the editor closes returns at once
  // instead of starting a second check.
  HideEditor();
  WriteCellText(ACol, ARow, Text);
  const Integer DisplayCol = DisplayColOf(ACol);
  // The cursor may have moved on before the check ran, so it is brought back to the refused cell.
  if (DisplayCol != Col() || ARow != Row()) FocusCell(DisplayCol, ARow, true);
  // Lowered with the edit marked pending before the editor reopens, so the next commit of this
  // cell is checked again.
  FEditing->FValidating = false;
  FEditing->FEditPending = true;
  // An editor control still up reloads its text itself.
  if (!ControlUp && !CellHasCheckControl(ACol, ARow)) {
    ShowEditor();
    FEditing->FEditOrigText = OrigText;
  }
  if (Restored && FEditing->FValidateCol != Col() && InplaceEditor()) InplaceEditor()->Invalidate();
}

// Entry to both validations. It succeeds once for each pending edit: nothing pending or a check
// already running gives false, which the callers report as valid.
bool TExtGridEditing::BeginValidation() {
  if (!FEditPending || FValidating) return false;
  FEditPending = false;
  FValidating = true;
  return true;
}

void TExtGridEditing::EndValidation(bool Pending) {
  FEditPending = Pending;
  FValidating = false;
}

// Tracking starts again at the current cell; a refused edit stays pending.
void TExtStringGrid::EndValidation() {
  // RefuseEdit sets the pending flag again in the course of a validation. It is carried through
  // here, so the refused edit is checked anew and an accepted one is finished.
  const bool Pending = FEditing->FEditPending;
  RememberEditCell(Col(), Row());
  FEditing->EndValidation(Pending);
}

bool TExtStringGrid::ValidateCell(const std::string& Value) {
  if (!FEditing->BeginValidation()) return true;
  // Set up only after BeginValidation succeeded. A nested call that returned above must not end
  // the validation it was called from.
  TScopeGuard Done([this] { EndValidation(); });
  bool Valid = true;
  const Integer C = RealColOf(FEditing->FValidateCol), R = FEditing->FValidateRow;
  // An unchanged text passes without events, undo or a write.
  if (Value != FEditing->FValidateBaseText) {
    CellEdited(C, R);
    std::string Text = Value;
    // Auto-correction comes before the event, so the handler judges the corrected text. Error
    // marking comes after it and works on what the handler left.
    if (FEditing->FCellChecker && FEditing->FCellChecker->AutoCorrect())
      Text = FEditing->FCellChecker->CorrectCellText(C, R, Text);
    if (FOnCellValidate) FOnCellValidate(this, C, R, Text, Valid);
    if (FEditing->FCellChecker && FEditing->FCellChecker->AutoMarkError())
      Text = FEditing->FCellChecker->MarkCellErrors(C, R, Text);
    // With base "12", a refused "1x" puts "12" back and leaves no undo step. If the handler
    // refuses but sets the text to "10", then "10" is recorded and written, and the result is
    // still false.
    const bool Replaced = Text != Value;
    // Undo and the change notice hear only of a text that is written.
    if (Valid || Replaced) {
      // The step pairs the new text with the one from before the edit and is recorded before the
      // cell is written.
      if (UndoRedo()) UndoRedo()->RecordUndoStep(C, R, Text, FEditing->FEditOrigText);
      CellsChanged({C, R, C, R});
    }
    if (Valid) WriteCellText(C, R, Text);
    else RefuseEdit(C, R, Replaced ? Text : FEditing->FValidateBaseText, !Replaced);
  }
  return Valid;
}

bool TExtStringGrid::ValidateCellWide(const WideString& Value) {
  if (!FEditing->BeginValidation()) return true;
  TScopeGuard Done([this] { EndValidation(); });
  bool Valid = true;
  const Integer C = RealColOf(FEditing->FValidateCol), R = FEditing->FValidateRow;
  // Compared in decoded form, as the cell stores wide text encoded.
  if (Value != FEditing->FValidateBaseWideText) {
    CellEdited(C, R);
    WideString Text = Value;
    if (FOnCellValidateWide) FOnCellValidateWide(this, C, R, Text, Valid);
    const bool Replaced = Text != Value;
    if (Valid || Replaced) CellsChanged({C, R, C, R});
    // SetCellWideText expects a display column, so the real column is turned back first; passing C
    // would hit the wrong cell once columns are moved or hidden.
    if (Valid) SetCellWideText(DisplayColOf(C), R, Text);
    else RefuseEdit(C, R, Replaced ? EncodeWideText(Text) : EncodeWideText(FEditing->FValidateBaseWideText), !Replaced);
  }
  return Valid;
}

void TExtStringGrid::EditorKeyToGrid(Word Key, TShiftState Shift) { CellControlKeyDown(Key, Shift); }
void TExtStringGrid::HideControlEditor() { EndCellControl(); }

// ---------------------------------------------------------------- the grid forwards

TExtStringGridCheck* TExtStringGrid::CellChecker() const { return FEditing->FCellChecker; }
TGridSpin* TExtStringGrid::EditSpin() const { return FEditing->FEditSpin; }
TGridCombo* TExtStringGrid::EditCombo() const { return FEditing->FEditCombo; }
TGridEditBtn* TExtStringGrid::EditBtn() const { return FEditing->FEditBtn; }
TGridCheckBox* TExtStringGrid::EditCheck() const { return FEditing->FEditCheck; }
TGridDatePicker* TExtStringGrid::EditDate() const { return FEditing->FEditDate; }
TGridButton* TExtStringGrid::EditButton() const { return FEditing->FEditButton; }
TGridUnitEditBtn* TExtStringGrid::EditUnitBtn() const { return FEditing->FEditUnitBtn; }
TGridUniEdit* TExtStringGrid::EditUni() const { return FEditing->FEditUni; }
TGridUniCombo* TExtStringGrid::EditUniCombo() const { return FEditing->FEditUniCombo; }
TEditorType TExtStringGrid::ActiveEditor() const { return FEditing->FActiveEditor; }
bool TExtStringGrid::CaretFromMouse() const { return FEditing->FCaretFromMouse; }
void TExtStringGrid::SetCaretFromMouse(bool Value) { FEditing->FCaretFromMouse = Value; }
bool TExtStringGrid::EditSuppressed() const { return FEditing->FEditSuppressed; }
bool TExtStringGrid::Validating() const { return FEditing->FValidating; }
Integer TExtStringGrid::ValidateCol() const { return FEditing->FValidateCol; }
Integer TExtStringGrid::ValidateRow() const { return FEditing->FValidateRow; }
const std::string& TExtStringGrid::ValidateBaseText() const { return FEditing->FValidateBaseText; }
const std::string& TExtStringGrid::SpecialEditorText() const { return FEditing->FSpecialEditorText; }
bool TExtStringGrid::EditPending() const { return FEditing->FEditPending; }
// Setting false drops the edit from checking: the next ValidateCell or ValidateCellWide returns
// true without looking at the text.
void TExtStringGrid::SetEditPending(bool Value) { FEditing->FEditPending = Value; }
bool TExtStringGrid::SpecialEditorActive() const { return FEditing->FSpecialEditorActive; }
// A control that clears this flag before it closes gives up its edit, as EndCellControl then
// commits nothing.
void TExtStringGrid::SetSpecialEditorActive(bool Value) { FEditing->FSpecialEditorActive = Value; }
char16_t TExtStringGrid::PendingEditChar() const { return FEditing->FPendingEditChar; }
// Has to be set before the editor opens; ShowControl hands the key over and clears it.
void TExtStringGrid::SetPendingEditChar(char16_t Value) { FEditing->FPendingEditChar = Value; }
bool TExtStringGrid::KeyForwarding() const { return FEditing->FKeyForwarding; }
void TExtStringGrid::SetKeyForwarding(bool Value) { FEditing->FKeyForwarding = Value; }
const std::string& TExtStringGrid::EditOrigText() const { return FEditing->FEditOrigText; }
void TExtStringGrid::SetEditOrigText(const std::string& Value) { FEditing->FEditOrigText = Value; }
void TExtStringGrid::ForgetLastEditedText() { FEditing->FLastEditedText.clear(); }
const std::string& TExtStringGrid::LastEditedText() const { return FEditing->FLastEditedText; }

/*
 * Edits a cell's text in place and keeps it in step with the grid. UpdateContents and Move take
 * limit, look and rectangle from the current cell; Dispatch then sends characters through
 * TypedChar and pastes through PasteText, where the grid's active editor kind decides what gets
 * in. Keys that commit go through CommitOrReload, so the grid validates the text before the cursor
 * moves. KeyDown arms or disarms lookup completion, which KeyUp carries out once the character is
 * in the text. DoExit validates when the focus goes anywhere but the grid, then reloads the cell's
 * text.
 */
#include "grid/editors/GridInplaceEdit.h"

#include "grid/control/ExtGridOptions.h"
#include "grid/control/ExtStringGrid.h"
#include "grid/editors/GridEditControls.h"
#include "grid/text/VovAdor.h"
#include "platform/controls/Clipbrd.h"
#include "platform/controls/EditRect.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdDraw.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cwctype>

ZIzuZerararAded::ZIzuZerararAded(TComponent* AOwner) : TInplaceEdit(AOwner) {}

// Null when the owner is no TExtStringGrid. KeyDown, DoExit and Dispatch then keep to the base
// behaviour; CommitOrReload, AutoComplete, TypedChar and PasteText rely on their callers having
// checked.
TExtStringGrid* ZIzuZerararAded::Grid() const { return dynamic_cast<TExtStringGrid*>(FGrid); }

// True means right-justified text, not a vertical position.
void ZIzuZerararAded::SetVAlign(bool Value) {
  if (FVAlign == Value) return;
  FVAlign = Value;
  SetAlignment(Value ? taRightJustify : taLeftJustify);
}

void ZIzuZerararAded::SetLengthLimit(SmallInt Value) {
  FLengthLimit = Value;
  SetMaxLength(std::max<Integer>(Value, 0));
}

void ZIzuZerararAded::UpdateContents() {
  TInplaceEdit::UpdateContents();
  TExtStringGrid* G = Grid();
  if (!G) return;
  SetWordWrap(G->WordWrap());
  SetWantReturn(G->Navigation()->LineFeedOnEnter());
  // Right to left the text stands mirrored, as the cell shows it.
  const bool Mirrored = G->UseRightToLeftAlignment();
  // The two flags cancel out: right-justified text in a mirrored grid is set to the left.
  SetAlignment(FVAlign != Mirrored ? taRightJustify : taLeftJustify);
  // The limit is 16-bit: a larger MaxEditLength is taken as the largest one.
  if (FLengthLimit <= 0) FLengthLimit = static_cast<SmallInt>(std::clamp(G->MaxEditLength(), 0, 32767));
  // A limit already above zero is kept. Otherwise 40000 from the grid becomes 32767 and a negative
  // value 0, which TypedChar and PasteText take as no limit.
  SetMaxLength(std::max<Integer>(FLengthLimit, 0));
  SetPasswordChar(G->ActiveEditor() == edPassword ? static_cast<char16_t>(G->PasswordChar()) : 0);
  FLookupArmed = true;
  // The cell's own look: colour and font as the cell paints.
  TBrush Brush;
  Brush.SetColor(G->Color());
  TFont Font;
  Font.Assign(G->Font());
  // Brush and font start from the grid's own, so whatever CellAppearance leaves alone keeps the
  // grid's look. ColorTo and the alignments only complete the call; nothing here reads them back.
  TGridDrawState State;
  TColor ColorTo = clNone;
  TAlignment HAlign = taLeftJustify;
  TVAlignment VAlign = vtaTop;
  G->CellAppearance(G->Col(), G->Row(), State, false, false, false, &Brush, ColorTo, &Font, HAlign, VAlign);
  SetColor(Brush.Color());
  SetFont(&Font);
}

// With a grid, Loc is only the fallback for an empty rectangle: the editor covers the whole span
// of the merged cell that holds the current one.
void ZIzuZerararAded::Move(const TRect& Loc) {
  TExtStringGrid* G = Grid();
  TRect R = Loc;
  if (G) {
    const TPoint B = G->BaseCellOf(G->Col(), G->Row());
    R = G->SpannedCellRect(B.X, B.Y);
    if (R.Right <= R.Left) R = Loc;
  }
  R.Right -= 1;
  R.Bottom -= 1;
  TInplaceEdit::Move(R);
  // In the edit's own coordinates, so it is taken from the reduced size: a cell of 100 by 20 gives
  // an edit of 99 by 19 and a text rectangle from 2,2 to 97,19.
  TRect Format{2, 2, R.Width() - 2, R.Height()};
  Perform(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&Format));
}

// Pos and Length count UTF-16 units, not bytes of the UTF-8 text, so callers measure with
// Utf8ToWide first.
void ZIzuZerararAded::SetCaret(Integer Pos, Integer Length) {
  SetSelStart(Pos);
  SetSelLength(Length);
  Invalidate();
}

// True when the grid took the text. On refusal the cell's present text replaces what was typed,
// and the Enter and arrow handlers drop the key so that the cursor stays in the cell.
bool ZIzuZerararAded::CommitOrReload() {
  TExtStringGrid* G = Grid();
  if (G->ValidateCell(EditText())) return true;
  SetEditText(G->CurrentCellText());
  const Integer Len = static_cast<Integer>(Utf8ToWide(EditText()).size());
  if (G->Navigation()->EditSelectAll()) SetCaret(0, Len);
  else SetCaret(Len, 0);
  return false;
}

// Moves over lines as wrapped on screen. The column is kept in pixels: the caret's X is joined
// with the Y of the target line's first character. False, in a single-line edit or beyond the
// first or last line, lets KeyDown pass the arrow on.
bool ZIzuZerararAded::CaretToLine(Integer Delta) {
  if (!MultiLine()) return false;
  const auto Lines = WrappedLines();
  const Integer Line = LineOfChar(SelStart());
  const Integer Target = Line + Delta;
  if (Target < 0 || Target >= static_cast<Integer>(Lines.size())) return false;
  const TPoint P = PosOfChar(SelStart());
  const TPoint T = PosOfChar(Lines[size_t(Target)].first);
  SetCaret(CharAtPos({P.X, T.Y}), 0);
  return true;
}

void ZIzuZerararAded::KeyDown(Word& Key, TShiftState Shift) {
  TExtStringGrid* G = Grid();
  if (!G) {
    TInplaceEdit::KeyDown(Key, Shift);
    return;
  }
  const bool Ctrl = Shift.Contains(ssCtrl), ShiftKey = Shift.Contains(ssShift), Alt = Shift.Contains(ssAlt);
  const bool LineFeed = G->Navigation()->LineFeedOnEnter();
  // Without this, AutoComplete would put back on key release the letters just deleted.
  FLookupArmed = Key != VK_BACK && Key != VK_DELETE;
  switch (Key) {
    case VK_ESCAPE:
      SetEditText(G->EditOrigText());
      break;
    case VK_TAB:
      if (!G->Options().Contains(goTabs)) break;
      // Unlike Enter and the arrows, Tab goes on even after a refusal; the edit then already shows
      // the cell's own text again.
      CommitOrReload();
      Key = 0;
      G->HideControlEditor();
      G->TabAdvance(ShiftKey);
      return;
    case VK_UP: case VK_DOWN:
      if (Ctrl || ShiftKey) break;
      if (!CommitOrReload()) {
        Key = 0;
        return;
      }
      // Keeps the edit equal to the cell, whatever validation stored there.
      SetEditText(G->CurrentCellText());
      // Within wrapped text the caret moves between the lines first; the
      // edit stays open and is tracked again.
      if (CaretToLine(Key == VK_UP ? -1 : 1)) {
        G->SetEditPending(true);
        Key = 0;
        return;
      }
      break;
    case VK_RETURN:
      if (Ctrl && LineFeed) {
        // Ctrl+Enter ends a multi-line edit as Enter ends a single-line one.
        Key = 0;
        G->GridKeyDown(VK_RETURN, {});
        return;
      }
      if (Ctrl && !LineFeed && MultiLine()) {
        // Ctrl+Enter breaks the line of wrapped text; the row follows.
        Key = 0;
        // WantReturn is on for this one character only, so that the edit can take a line break.
        // The base KeyPress is called directly because the override would commit the text instead.
        const bool Want = WantReturn();
        SetWantReturn(true);
        char16_t Ch = u'\r';
        TInplaceEdit::KeyPress(Ch);
        SetWantReturn(Want);
        if (G->SizeWhileTyping()->Height() && G->Multilinecells()) {
          // If MaxCellLines gives 3, a text of 2 lines leaves the height to AutoSizeRow, while 3
          // or more lines set it from their own count plus the top and bottom margins.
          const Integer Lines = CountTextLines(EditText(), true);
          if (Lines < G->MaxCellLines(G->Row())) G->AutoSizeRow(G->Row(), false);
          else G->SetRowHeightForLines(G->Row(), Lines, 2 * G->CellMargin().Y);
          if (G->OnEndRowSize()) G->OnEndRowSize()(G, G->Row());
        }
        return;
      }
      if (LineFeed || Ctrl) break;
      if (!CommitOrReload()) {
        Key = 0;
        return;
      }
      SetEditText(G->CurrentCellText());
      if (G->Navigation()->AdvanceOnEnter()) {
        // The edit is in: the cursor moves on (Shift: back) and the editor
        // opens there. The key's character must not reach that editor.
        Key = 0;
        G->SetEnterActedOn(true);
        G->HideEditor();
        G->AdvanceCell(G->Col(), G->Row(), false, true, !ShiftKey);
        return;
      }
      break;
    case VK_LEFT: case VK_RIGHT: {
      // An arrow leaves the cell only from the edge of the text with nothing selected: in "abc",
      // Left at caret 0 or Right at caret 3. Otherwise it moves the caret as usual.
      if (!G->Navigation()->CursorWalkEditor() || SelLength() != 0 || Ctrl || ShiftKey || Alt) break;
      const bool Left = Key == VK_LEFT;
      const Integer Len = static_cast<Integer>(Utf8ToWide(EditText()).size());
      if (Left ? SelStart() != 0 : SelStart() < Len) break;
      Key = 0;
      const Integer Next = G->Col() + (Left ? -1 : 1);
      // Keeps Next out of the fixed columns: with 10 columns and 1 fixed at the right, Right
      // counts as inside up to column 7, so Next is at most 8.
      const bool Inside = Left ? G->Col() > G->FixedCols() : G->Col() < G->ColCount() - G->FixedRightCols() - 1;
      if (Inside && G->CellHasCheckControl(Next, G->Row())) {
        // A refused text still uses up the key, and the editor stays open on it.
        if (G->ValidateCell(EditText())) {
          G->HideControlEditor();
          G->HideEditor();
          G->SetCol(Next);
        }
        return;
      }
      G->WalkEditor(Left);
      return;
    }
    default: break;
  }
  TInplaceEdit::KeyDown(Key, Shift);
}

void ZIzuZerararAded::KeyUp(Word& Key, TShiftState Shift) {
  TInplaceEdit::KeyUp(Key, Shift);
  TExtStringGrid* G = Grid();
  // Clears the mark KeyDown set when Enter moved the cursor.
  if (G && Key == VK_RETURN) G->SetEnterActedOn(false);
  if (!G || Key == VK_LEFT || Key == VK_RIGHT) return;
  // Completion runs first so that the progress call and the sizing follow the completed text.
  AutoComplete();
  G->EditorTextProgress();
  if (G->SizeWhileTyping()->Width()) G->AutoSizeColumn(G->Col(), true);
  if (G->SizeWhileTyping()->Height() && G->WordWrap()) {
    G->AutoSizeRow(G->Row(), false);
    if (G->OnEndRowSize()) G->OnEndRowSize()(G, G->Row());
  }
}

void ZIzuZerararAded::KeyPress(char16_t& Key) {
  TExtStringGrid* G = Grid();
  if (G && G->EatEnterChar(Key)) return;
  if (G && Key == u'\r' && !G->Navigation()->LineFeedOnEnter()) {
    if (!CommitOrReload()) {
      Key = 0;
      return;
    }
  }
  TInplaceEdit::KeyPress(Key);
  // A filled mask moves on by itself.
  if (G && G->Navigation()->AdvanceAuto() && IsMasked() && G->EditorMode()) {
    // A space anywhere counts as unfilled, even one that was typed, and the caret must stand at
    // the end.
    const std::string T = EditText();
    if (T.find(' ') == std::string::npos && SelStart() >= static_cast<Integer>(Utf8ToWide(T).size()) &&
        NextBlankFree())
      G->GridKeyDown(VK_RETURN, {});
  }
}

// Looks at the whole text, not only at what follows the caret.
bool ZIzuZerararAded::NextBlankFree() const {
  return Utf8ToWide(EditText()).find(BlankChar()) == std::u16string::npos;
}

// The first item in list order that starts with the text before the caret wins. Typed letters keep
// their case and the added rest is selected, so the next letter replaces it: "be" with the item
// "Berlin" gives "berlin" with "rlin" selected, if case is ignored. Text after the caret is
// dropped.
void ZIzuZerararAded::AutoComplete() {
  TExtStringGrid* G = Grid();
  if (!FLookupArmed || SelLength() != 0 || !G->Lookup() || !G->LookupItems() || G->LookupItems()->Count() == 0)
    return;
  const std::u16string Text = Utf8ToWide(EditText());
  const std::u16string Prefix = Text.substr(0, size_t(std::min<Integer>(SelStart(), Integer(Text.size()))));
  if (Prefix.empty()) return;
  // Folding goes unit by unit and keeps the length, so the prefix size also fits the unfolded
  // item.
  auto Upper = [&](std::u16string S) {
    if (!G->LookupCaseSensitive())
      for (auto& C : S) C = static_cast<char16_t>(std::towupper(C));
    return S;
  };
  const std::u16string P = Upper(Prefix);
  for (Integer I = 0; I < G->LookupItems()->Count(); ++I) {
    const std::u16string Item = Utf8ToWide(G->LookupItems()->Strings(I));
    const std::u16string U = Upper(Item);
    if (U.size() < P.size() || U.compare(0, P.size(), P) != 0) continue;
    const std::u16string Completed = Prefix + Item.substr(Prefix.size(), 255);
    SetEditText(WideToUtf8(Completed));
    SetCaret(Integer(Prefix.size()), Integer(Completed.size() - Prefix.size()));
    return;
  }
}

void ZIzuZerararAded::DoEnter() {
  TInplaceEdit::DoEnter();
  TExtStringGrid* G = Grid();
  if (!G) return;
  if (IsMasked() && !G->CaretFromMouse() && G->Navigation()->ImproveMaskSel()) {
    SetCaret(0, 1);
    return;
  }
  if (!G->Navigation()->EditSelectAll()) SetCaret(static_cast<Integer>(Utf8ToWide(EditText()).size()), 0);
  // A click overrides the placing above: the caret goes to the character under the pointer. The
  // flag serves one entry only.
  if (G->CaretFromMouse()) {
    TPoint P{};
    GetCursorPos(&P);
    P = ScreenToClient(P);
    if (ctl::Inside(ClientRect(), P)) {
      const LRESULT Pos = Perform(EM_CHARFROMPOS, 0, PointToLParam(P));
      if (Pos >= 0) SetCaret(static_cast<Integer>(Pos), 0);
    }
    G->SetCaretFromMouse(false);
  }
}

void ZIzuZerararAded::DoExit() {
  TExtStringGrid* G = Grid();
  if (!G) {
    TInplaceEdit::DoExit();
    return;
  }
  G->SetPendingEditChar(0);
  const std::string T = EditText();
  // Runs before the validation below, so the history also takes a text the grid then refuses.
  if (G->LookupHistory() && G->LookupItems() && !T.empty() && G->LookupItems()->IndexOf(T) < 0)
    G->LookupItems()->Add(T);
  TInplaceEdit::DoExit();
  // Focus going anywhere but the grid ends the edit here.
  if (!G->Focused()) {
    G->ValidateCell(EditText());
    G->HideControlEditor();
    G->SetEditPending(false);
    G->SetSpecialEditorActive(false);
  }
  const bool Shown = FShown;
  FShown = false;  // reloading writes nothing back
  SetEditText(G->CurrentCellText());
  FShown = Shown;
  G->EditorTextProgress();
  G->DoEditingDone();
}

void ZIzuZerararAded::DblClick() {
  TInplaceEdit::DblClick();
  TExtStringGrid* G = Grid();
  // This event takes the row before the column, the reverse of OnClipboardBeforePasteCell.
  if (G && G->OnDblClickCell()) G->OnDblClickCell()(G, G->Row(), G->Col());
}

void ZIzuZerararAded::TypedChar(TMessage& Message) {
  TExtStringGrid* G = Grid();
  // Bits 16 to 23 of LParam hold the scan code, so bit 22 is set for the keypad's decimal key
  // (0x53) and clear for the main period key (0x34).
  char16_t Ch = static_cast<char16_t>(Message.WParam);
  // The keypad's decimal key types the decimal separator.
  if (G->ExcelStyleDecimalSeparator() && Ch == u'.' && (Message.LParam & (LPARAM(1) << 22)))
    Ch = static_cast<unsigned char>(FormatSettings.DecimalSeparator);
  // A full edit still takes a character that replaces a selection: at limit 5, "abcde" refuses an
  // "f" unless something is selected. Backspace, Esc and an Enter that advances get through as
  // well.
  const std::u16string Text = Utf8ToWide(EditText());
  if (FLengthLimit > 0 && static_cast<Integer>(Text.size()) >= FLengthLimit && SelLength() == 0 && Ch != u'\b' &&
      Ch != 27 && !(Ch == u'\r' && G->Navigation()->AdvanceOnEnter()))
    return;
  const TEditorType Kind = G->ActiveEditor();
  const bool LineBreak = Ch == u'\r' && G->Navigation()->LineFeedOnEnter();
  // Goes to the base Dispatch, since the override would bring the character back here.
  auto Pass = [&](char16_t C) {
    Message.WParam = C;
    TInplaceEdit::Dispatch(Message);
  };
  switch (Kind) {
    case edNormal: case edPassword: Pass(Ch); return;
    case edNumeric: case edPositiveNumeric: case edFloat: {
      const TNumberCharKind N = Kind == edNumeric ? nckNumeric : Kind == edFloat ? nckFloat : nckPositive;
      const TEditCharVerdict V = NumberCharVerdict(N, Ch, Text, SelStart(), SelLength());
      if (V == ecvBeep) MessageBeep(0);
      if (V == ecvAccept) Pass(Ch);
      return;
    }
    case edCapital: case edUpperCase:
      Pass(LineBreak ? Ch : static_cast<char16_t>(std::towupper(Ch)));
      return;
    case edLowerCase:
      Pass(LineBreak ? Ch : static_cast<char16_t>(std::towlower(Ch)));
      return;
    case edMixedCase: {
      // The character must be in before the whole text is recased, and the reload then needs the
      // caret set again, one past its old place. Control characters return early because
      // Backspace, for one, does not move the caret forward.
      const Integer Caret = SelStart();
      Pass(Ch);
      if (LineBreak || Ch < 32) return;
      SetEditText(ProperCaseText(EditText()));
      SetCaret(Caret + 1, 0);
      return;
    }
    default: return;
  }
}

// The result is built aside, so a refusal leaves the edit's text as it was. The first event may
// change the pasted text as well as veto it; the second is asked only once the length fits.
void ZIzuZerararAded::PasteText() {
  TExtStringGrid* G = Grid();
  if (!Clipboard()->HasFormat(CF_TEXT)) return;
  std::string Pasted = Clipboard()->AsText();
  bool Allow = true;
  if (G->OnClipboardBeforePasteCell()) G->OnClipboardBeforePasteCell()(this, G->Col(), G->Row(), Pasted, Allow);
  if (!Allow) return;
  const std::u16string P = Utf8ToWide(Pasted);
  const Integer Limit = FLengthLimit;
  if (Limit > 0 && static_cast<Integer>(P.size()) > Limit) return;
  std::u16string Text = Utf8ToWide(EditText());
  const Integer Start = std::min<Integer>(SelStart(), Integer(Text.size())), Len = SelLength();
  const bool HadSelection = Len > 0;
  // The limit applies to the result: at limit 10, "abcdefgh" with 3 characters selected has room
  // for 5 pasted ones.
  Text.replace(size_t(Start), size_t(Len), P);
  if (Limit > 0 && static_cast<Integer>(Text.size()) > Limit) return;
  if (G->OnClipboardPaste()) G->OnClipboardPaste()(this, Allow);
  if (!Allow) return;
  std::string New = WideToUtf8(Text);
  bool Take = true;
  // Judges the whole resulting text, not just the pasted part, since typing checks do not see a
  // paste.
  switch (G->ActiveEditor()) {
    case edNumeric: Take = NumberTextKind(New) == 0; break;
    // A minus sign is refused when typed; pasted, it is refused as well.
    case edPositiveNumeric: Take = NumberTextKind(New) == 0 && New.find('-') == std::string::npos; break;
    case edFloat: Take = NumberTextKind(New) <= 1; break;
    case edMixedCase: New = ProperCaseText(New); break;
    case edLowerCase: New = AnsiLowerCase(New); break;
    case edUpperCase: New = AnsiUpperCase(New); break;
    default: break;
  }
  if (Take) SetEditText(New);
  if (HadSelection) SetCaret(Start, Integer(P.size()));
  else SetCaret(Start + Integer(P.size()), 0);
}

void ZIzuZerararAded::Dispatch(TMessage& Message) {
  TExtStringGrid* G = Grid();
  if (G) {
    switch (Message.Msg) {
      case WM_CHAR: TypedChar(Message); return;
      case WM_COPY: case WM_CUT: {
        bool Allow = true;
        // Without a handler Allow stays true and the base copies or cuts as usual.
        const auto& Event = Message.Msg == WM_COPY ? G->OnClipboardCopy() : G->OnClipboardCut();
        if (Event) Event(this, Allow);
        if (Allow) TInplaceEdit::Dispatch(Message);
        return;
      }
      case WM_PASTE: PasteText(); return;
      default: break;
    }
  }
  TInplaceEdit::Dispatch(Message);
}

/*
 * Lets edit, spin, combo, date and button controls work as cell editors of a grid, with their keys
 * acting on that grid. A control takes its owner as the grid when it is built. Its KeyDown either
 * leaves a key to the base class or zeroes it and carries it to the grid; several text editors
 * first store their text in the current cell and have it validated, and a refusal keeps the user
 * in the control. Escape brings the cell's text back in those editors. Losing the focus makes the
 * grid hide the editor, and shared helpers do the commit, the lookup completion and the wheel
 * handling.
 */
#include "grid/editors/GridEditControls.h"

#include "grid/control/ExtStringGrid.h"
#include "grid/text/VovAdor.h"
#include "platform/controls/EditRect.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdDraw.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Strings.h"

#include <cwctype>
#include <functional>

// Editing keys and digits pass at once; other characters are judged against the text left after
// the selection is replaced. In "-12" with the minus selected, Rest is "12" and a typed minus is
// accepted; with nothing selected at position 0, Rest still has its minus and the answer is
// ecvBeep. Both ecvBeep and ecvDrop refuse the character, but the caller sounds a beep for the
// first.
TEditCharVerdict NumberCharVerdict(TNumberCharKind Kind, char16_t Ch, const std::u16string& Text, Integer SelStart,
                                   Integer SelLength) {
  if (Ch == u'\b' || Ch == u'\t' || Ch == u'\r' || Ch == 27) return ecvAccept;
  const bool Digit = Ch >= u'0' && Ch <= u'9';
  if (Digit) return ecvAccept;
  // substr throws when the start lies past the end, hence the clamp. A length past the end is cut
  // by substr, so Sel.size() is the number of characters that erase really removes.
  const std::u16string Sel = Text.substr(size_t(std::clamp<Integer>(SelStart, 0, Integer(Text.size()))),
                                         size_t(std::max<Integer>(SelLength, 0)));
  // The text as it stands once the selection is typed over.
  std::u16string Rest = Text;
  Rest.erase(size_t(std::clamp<Integer>(SelStart, 0, Integer(Text.size()))), Sel.size());
  const bool MinusPlace = SelStart == 0 && Rest.find(u'-') == std::u16string::npos;
  switch (Kind) {
    case nckNumeric: return Ch == u'-' && MinusPlace ? ecvAccept : ecvBeep;
    case nckPositive: return ecvBeep;
    case nckFloat: {
      // Going through unsigned char keeps a separator above 127 from being sign-extended into a
      // different UTF-16 unit.
      const char16_t Decimal = static_cast<unsigned char>(FormatSettings.DecimalSeparator);
      const char16_t Thousand = static_cast<unsigned char>(FormatSettings.ThousandSeparator);
      if (Ch == u'-') return MinusPlace ? ecvAccept : ecvBeep;
      if (Ch == Decimal) return Rest.find(Decimal) == std::u16string::npos ? ecvAccept : ecvDrop;
      // The decimal separator has been dealt with above, so the order of the tests matters. With a
      // comma as decimal and a dot as thousand separator, a typed dot ends here, while a second
      // comma is dropped one line earlier.
      if (Ch == Thousand) return ecvDrop;
      return Ch == u',' || Ch == u'.' ? ecvAccept : ecvDrop;
    }
  }
  return ecvDrop;
}

// The number is the longest leading run of digits, commas, minus signs and dots, and everything
// after it is the unit, spaces included: "12.5 kg" gives "12.5" and " kg", and "kg" gives an empty
// number. The run is not checked for being a valid number. Number must not be the same string as
// Text, because it is written before the unit is cut out.
void SplitUnitText(const std::string& Text, std::string& Number, std::string& Unit) {
  size_t N = 0;
  while (N < Text.size() && (std::isdigit(static_cast<unsigned char>(Text[N])) || Text[N] == ',' ||
                             Text[N] == '-' || Text[N] == '.'))
    ++N;
  Number = Text.substr(0, N);
  Unit = Text.substr(N);
}

namespace {

// Runs in the constructors' initializer lists, so a wrong or null owner stops the construction.
// The methods can therefore use FGrid without testing it for null.
TExtStringGrid* OwningGrid(TComponent* AOwner, const char* ClassName) {
  auto* G = dynamic_cast<TExtStringGrid*>(AOwner);
  if (!G) throw EInvalidOperation(std::string(ClassName) + " must be owned by a grid");
  return G;
}

// With goTabs off, Tab is not turned into a move by TabFromControl.
bool WantsTab(TExtStringGrid* G) { return G->Options().Contains(goTabs); }

// Tab and Enter are keys of the grid here, never text.
bool SwallowTabAndEnter(char16_t& Key) {
  if (Key != u'\t' && Key != u'\r') return false;
  Key = 0;
  return true;
}

// Dialog keys: the control takes Tab when the grid moves with it.
bool AnswerSpecialKey(TExtStringGrid* G, TMessage& Message) {
  if (Message.Msg != CM_WANTSPECIALKEY || Message.WParam != VK_TAB || !WantsTab(G)) return false;
  // Callers run this after the base Dispatch, so the 1 replaces whatever answer the base class
  // left in Result.
  Message.Result = 1;
  return true;
}

// Tab leaves the control for the next (or previous) cell.
void TabFromControl(TExtStringGrid* G, TShiftState Shift) {
  // The editor is hidden and the focus is back on the grid before the move, so TabAdvance starts
  // from a grid with no open editor.
  G->HideControlEditor();
  if (G->CanFocus()) G->SetFocus();
  G->TabAdvance(Shift.Contains(ssShift));
}

// The commit of a text control: the text goes into the current cell and is
// validated; a refused text brings the cell's text back into the control
// (caret at the end, repainted) and false. Passed, the control takes the
// cell's text again when Reload asks (the handler may have changed it).
template <class TEditControl>
bool CommitEditText(TExtStringGrid* G, TEditControl* E, bool Reload) {
  // The typed text is kept in T, because ValidateCell must get what the user entered while the
  // cell already holds it. Storing comes before validating.
  const std::string T = E->Text();
  G->SetCurrentCellText(T);
  if (!G->ValidateCell(T)) {
    E->SetText(G->CurrentCellText());
    // The caret counts UTF-16 units while Text() is UTF-8, so the text is converted before it is
    // measured: "é5" is three bytes but two units.
    E->SetSelStart(static_cast<Integer>(Utf8ToWide(E->Text()).size()));
    E->SetSelLength(0);
    E->Invalidate();
    return false;
  }
  if (Reload) E->SetText(G->CurrentCellText());
  return true;
}

// Converts unit by unit and so keeps the length. CompleteFromList relies on that when it cuts the
// original item at the length of the prefix.
std::u16string UpperWide(std::u16string S) {
  for (auto& C : S) C = static_cast<char16_t>(std::towupper(C));
  return S;
}

// The first of Items that starts with the typed prefix: Completed is the
// prefix as typed followed by the rest of the item (at most 255 characters).
Integer CompleteFromList(const std::vector<std::u16string>& Items, const std::u16string& Prefix, bool CaseSensitive,
                         std::u16string& Completed) {
  // An empty prefix would match the first item, so it is turned away before the search.
  if (Prefix.empty()) return -1;
  const std::u16string P = CaseSensitive ? Prefix : UpperWide(Prefix);
  for (size_t I = 0; I < Items.size(); ++I) {
    const std::u16string Item = CaseSensitive ? Items[I] : UpperWide(Items[I]);
    if (Item.size() >= P.size() && Item.compare(0, P.size(), P) == 0) {
      // Typing "ne" with the items "Boston" and "New York" gives "new York" and index 1: the
      // user's letters keep their case and the remainder comes from the item. The size test above
      // keeps substr within the item.
      Completed = Prefix + Items[I].substr(Prefix.size(), 255);
      return static_cast<Integer>(I);
    }
  }
  return -1;
}

std::vector<std::u16string> WideListOf(const TStrings* S) {
  std::vector<std::u16string> R;
  // A null list counts as an empty one, so a caller need not check it first.
  if (!S) return R;
  for (Integer I = 0; I < S->Count(); ++I) R.push_back(Utf8ToWide(S->Strings(I)));
  return R;
}

// The lookup completion of a combo after a key release: an item of the box
// is selected; the grid's lookup words complete the text of an 8-bit combo
// when no item matched.
template <class TCombo>
void ComboAutoComplete(TExtStringGrid* G, TCombo* C, const std::vector<std::u16string>& Items, bool UseLookupItems) {
  if (!G->Lookup()) return;
  const std::u16string Text = Utf8ToWide(C->Text());
  // The text left of the caret is taken as typed. A tail added by an earlier completion is
  // selected to the right of it and stays out of the new prefix. The minimum keeps substr within
  // the text.
  const Integer Caret = std::min<Integer>(C->SelStart(), Integer(Text.size()));
  const std::u16string Prefix = Text.substr(0, size_t(Caret));
  std::u16string Completed;
  Integer Index = CompleteFromList(Items, Prefix, G->LookupCaseSensitive(), Completed);
  if (Index >= 0) {
    // Selecting an item in a combo box also replaces its edit text, so this has to come before
    // SetText writes the text with the user's own letters.
    C->SetItemIndex(Index);
  } else if (UseLookupItems) {
    if (CompleteFromList(WideListOf(G->LookupItems()), Prefix, G->LookupCaseSensitive(), Completed) < 0) return;
  } else {
    return;
  }
  C->SetText(WideToUtf8(Completed));
  // The added tail is left selected, so the next character typed replaces it. For "ne" completed
  // to "new York" the caret is at 2 and six characters are selected.
  C->SetSelStart(Integer(Prefix.size()));
  C->SetSelLength(Integer(Completed.size() - Prefix.size()));
}

}  // namespace

// ---------------------------------------------------------------- TGridCheckBox

TGridCheckBox::TGridCheckBox(TComponent* AOwner) : TCheckBox(AOwner), FGrid(OwningGrid(AOwner, "TGridCheckBox")) {}

// These keys close the editor and return the focus to the grid. Enter and the vertical arrows are
// then passed on as grid keys; the others, such as Left or Page Up, do no more than close it.
void TGridCheckBox::KeyDown(Word& Key, TShiftState Shift) {
  switch (Key) {
    case VK_RETURN: case VK_PRIOR: case VK_NEXT: case VK_END: case VK_LEFT: case VK_UP: case VK_RIGHT:
    case VK_DOWN: {
      const Word K = Key;
      Key = 0;
      TExtStringGrid* G = FGrid;
      G->HideControlEditor();
      if (G->CanFocus()) G->SetFocus();
      if (K == VK_RETURN) G->CellControlKeyDown(VK_RETURN, Shift);
      else if (K == VK_UP || K == VK_DOWN) G->GridKeyDown(K, Shift);
      return;
    }
    default: break;
  }
  TCheckBox::KeyDown(Key, Shift);
}

void TGridCheckBox::DoExit() {
  // Keys that leave a control hide the editor and then move the focus, which can bring a second
  // call from here. HideControlEditor therefore has to bear being repeated; the other controls'
  // DoExit methods depend on this too.
  FGrid->HideControlEditor();
  TCheckBox::DoExit();
}

// ---------------------------------------------------------------- TGridSpin

TGridSpin::TGridSpin(TComponent* AOwner) : TGrdSpinEdit(AOwner), FGrid(OwningGrid(AOwner, "TGridSpin")) {
  SetMaxValue(100);
  SetMinValue(0);
  SetIncrement(1);
}

// The value is read when the event fires, so after a step the handler gets the new one. AsInteger
// selects OnSpinClick whatever the spin type is; the page, Home and End keys ask for that.
void TGridSpin::FireSpinClick(bool Up, bool AsInteger) {
  TExtStringGrid* G = FGrid;
  if (AsInteger || SpinType() == sptNormal) {
    if (G->OnSpinClick()) G->OnSpinClick()(G, G->Col(), G->Row(), Value(), Up);
    return;
  }
  switch (SpinType()) {
    case sptFloat:
      if (G->OnFloatSpinClick()) G->OnFloatSpinClick()(G, G->Col(), G->Row(), FloatValue(), Up);
      break;
    case sptDate:
      if (G->OnDateSpinClick()) G->OnDateSpinClick()(G, G->Col(), G->Row(), DateValue(), Up);
      break;
    case sptTime:
      if (G->OnTimeSpinClick()) G->OnTimeSpinClick()(G, G->Col(), G->Row(), TimeValue(), Up);
      break;
    default: break;
  }
}

void TGridSpin::StepUp(TObject* Sender) {
  TGrdSpinEdit::StepUp(Sender);
  FireSpinClick(true, false);
}

void TGridSpin::StepDown(TObject* Sender) {
  TGrdSpinEdit::StepDown(Sender);
  FireSpinClick(false, false);
}

void TGridSpin::KeyDown(Word& Key, TShiftState Shift) {
  // Page keys, End and Home step an integer or float spin within its bounds.
  if (Key == VK_PRIOR || Key == VK_NEXT || Key == VK_END || Key == VK_HOME) {
    if (SpinType() == sptNormal) {
      const Integer V = Value();
      // A step that would pass the bound is not taken at all, not shortened: with a maximum of
      // 100, an increment of 7 and a value of 98, Page Up leaves 98.
      if (Key == VK_PRIOR && V + Increment() <= MaxValue()) SetValue(V + Increment());
      if (Key == VK_NEXT && V - Increment() >= MinValue()) SetValue(V - Increment());
      // End goes to the lower bound and Home to the upper one, which is why FireSpinClick below
      // reports Home as an upward move.
      if (Key == VK_END) SetValue(MinValue());
      if (Key == VK_HOME) SetValue(MaxValue());
    } else if (SpinType() == sptFloat) {
      const Double V = FloatValue();
      if (Key == VK_PRIOR && V + IncrementFloat() <= MaxFloatValue()) SetFloatValue(V + IncrementFloat());
      if (Key == VK_NEXT && V - IncrementFloat() >= MinFloatValue()) SetFloatValue(V - IncrementFloat());
      if (Key == VK_END) SetFloatValue(MinFloatValue());
      if (Key == VK_HOME) SetFloatValue(MaxFloatValue());
    }
    FireSpinClick(Key == VK_PRIOR || Key == VK_HOME, true);
    TGrdSpinEdit::KeyDown(Key, Shift);
    return;
  }
  if (Key != VK_TAB && Key != VK_RETURN && Key != VK_ESCAPE && Key != VK_UP && Key != VK_DOWN) {
    TGrdSpinEdit::KeyDown(Key, Shift);
    return;
  }
  const Word K = Key;
  // Zeroed before the commit, so a key whose text is refused is used up as well and does not reach
  // the base class.
  Key = 0;
  TExtStringGrid* G = FGrid;
  if (K == VK_ESCAPE) SetText(G->CurrentCellText());
  else if (!CommitEditText(G, this, false)) return;
  if (K == VK_TAB && WantsTab(G)) TabFromControl(G, Shift);
  else G->EditorKeyToGrid(K, Shift);
}

void TGridSpin::KeyPress(char16_t& Key) {
  // The character of a key arrives as a message of its own, so zeroing the key in KeyDown does not
  // stop it; it has to be swallowed here too.
  if (SwallowTabAndEnter(Key)) return;
  TGrdSpinEdit::KeyPress(Key);
}

void TGridSpin::DoExit() {
  FGrid->HideControlEditor();
  TGrdSpinEdit::DoExit();
}

void TGridSpin::Dispatch(TMessage& Message) {
  TGrdSpinEdit::Dispatch(Message);
  AnswerSpecialKey(FGrid, Message);
}

// ---------------------------------------------------------------- TGridUniEdit

TGridUniEdit::TGridUniEdit(TComponent* AOwner) : TGrdUniEdit(AOwner), FGrid(OwningGrid(AOwner, "TGridUniEdit")) {}

// Follows the same path as the spin editor but commits through the grid's wide calls and
// ValidateCellWide instead of CommitEditText. Escape skips the commit and reloads the cell's text.
void TGridUniEdit::KeyDown(Word& Key, TShiftState Shift) {
  if (Key != VK_TAB && Key != VK_RETURN && Key != VK_ESCAPE && Key != VK_UP && Key != VK_DOWN) {
    TGrdUniEdit::KeyDown(Key, Shift);
    return;
  }
  const Word K = Key;
  Key = 0;
  TExtStringGrid* G = FGrid;
  if (K == VK_ESCAPE) {
    SetText(G->GetCellWideText(G->Col(), G->Row()));
  } else {
    const WideString W = WideText();
    G->SetCellWideText(G->Col(), G->Row(), W);
    if (!G->ValidateCellWide(W)) {
      SetText(G->GetCellWideText(G->Col(), G->Row()));
      SetSelStart(static_cast<Integer>(WideText().size()));
      Invalidate();
      return;
    }
    // The cell is read back after a successful check, so a change made during validation shows in
    // the edit.
    SetText(G->GetCellWideText(G->Col(), G->Row()));
  }
  if (K == VK_TAB && WantsTab(G)) TabFromControl(G, Shift);
  else G->EditorKeyToGrid(K, Shift);
}

void TGridUniEdit::KeyPress(char16_t& Key) {
  if (SwallowTabAndEnter(Key)) return;
  TGrdUniEdit::KeyPress(Key);
}

void TGridUniEdit::DoExit() {
  FGrid->HideControlEditor();
  TGrdUniEdit::DoExit();
}

void TGridUniEdit::Dispatch(TMessage& Message) {
  TGrdUniEdit::Dispatch(Message);
  AnswerSpecialKey(FGrid, Message);
}

// ---------------------------------------------------------------- combo boxes

namespace {

// The keys a combo hands to the grid: in a list-style or open box the
// sideways arrows too, in a closed editable box the vertical movers.
bool ComboGridKey(Word Key, bool ListLike) {
  // In a list-style or open box the vertical arrows and the page keys choose items, so the box
  // keeps them. In a closed editable box Left and Right move the caret and stay with the box. Home
  // is not handed over in either case.
  switch (Key) {
    case VK_TAB: case VK_RETURN: case VK_ESCAPE: return true;
    case VK_LEFT: case VK_RIGHT: return ListLike;
    case VK_PRIOR: case VK_NEXT: case VK_END: case VK_UP: case VK_DOWN: return !ListLike;
    default: return false;
  }
}

// The grid's wheel message steps the box to the next item (a turn towards
// the user) or the previous one, and the grid's combo events fire with the
// box as sender. True when the message was the wheel's.
template <class TCombo>
bool ComboWheel(TExtStringGrid* G, TCombo* C, TMessage& Message, const std::function<std::string(Integer)>& ItemText,
                const std::function<TObject*(Integer)>& ItemObject, Integer Count) {
  // An id of 0 means that there is no wheel message; without this test a message numbered 0 would
  // be taken for one.
  if (G->WheelMsgId() == 0 || Message.Msg != G->WheelMsgId()) return false;
  Message.Result = 0;
  const Integer Index = C->ItemIndex();
  const Integer Next = GET_WHEEL_DELTA_WPARAM(Message.WParam) < 0 ? Index + 1 : Index - 1;
  // At either end of the list the message is used up without events. With no item selected the
  // index is -1, so a turn towards the user selects item 0 and a turn away gives -2 and does
  // nothing.
  if (Next < 0 || Next >= Count) return true;
  C->SetItemIndex(Next);
  const std::string Text = ItemText(Next);
  if (G->OnComboChange()) G->OnComboChange()(C, G->Col(), G->Row(), Next, Text);
  // The object is looked up after the first handler has run, so that handler must leave the item
  // in the list. The text was fetched earlier and is the same for both events.
  if (G->OnComboObjectChange()) G->OnComboObjectChange()(C, G->Col(), G->Row(), Next, Text, ItemObject(Next));
  return true;
}

// A combo given the focus by a click on its cell: with the grid's caret
// positioning the caret goes to the character under the mouse, nothing
// selected. The flag is the grid's for one opening only.
void ComboCaretFromMouse(TExtStringGrid* G, TCustomComboBox* C) {
  if (!G || !G->CaretFromMouse()) return;
  TPoint P{};
  GetCursorPos(&P);
  // The cursor position comes in screen coordinates, while the inside test and EM_CHARFROMPOS need
  // client ones.
  P = C->ScreenToClient(P);
  if (ctl::Inside(C->ClientRect(), P)) {
    const LRESULT Pos = C->Perform(EM_CHARFROMPOS, 0, PointToLParam(P));
    if (Pos >= 0) {
      C->SetSelStart(static_cast<Integer>(Pos));
      C->SetSelLength(0);
      C->Invalidate();
    }
  }
  // Cleared even if the mouse was outside the box, so that a later entry by keyboard does not move
  // the caret.
  G->SetCaretFromMouse(false);
}

}  // namespace

// Enter is reported to the handler before it is swallowed. True tells the combo not to pass the
// character to its base class.
bool TGridComboState::SwallowReturnAndTab(TObject* Sender, char16_t& Key) {
  if (Key == u'\r' && FOnReturnKey) FOnReturnKey(Sender);
  return SwallowTabAndEnter(Key);
}

TGridCombo::TGridCombo(TComponent* AOwner) : TGRDComboBox(AOwner), FGrid(OwningGrid(AOwner, "TGridCombo")) {
  SetButtonWidth(16);
}

void TGridCombo::KeyDown(Word& Key, TShiftState Shift) {
  FForcedValue = false;
  const bool ListLike = Style() == csDropDownList || DroppedDown();
  bool GridKey = ComboGridKey(Key, ListLike);
  // Alt+Down opens the list.
  if (Key == VK_DOWN && Shift.Contains(ssAlt)) GridKey = false;
  // Without this, releasing Backspace or Delete would complete the text again and put back what
  // was just removed. The next other key turns completion on again.
  FAutoCompleteOn = Key != VK_BACK && Key != VK_DELETE;
  if (!GridKey) {
    TGRDComboBox::KeyDown(Key, Shift);
    return;
  }
  TExtStringGrid* G = FGrid;
  Word K = Key;
  if (K == VK_ESCAPE) {
    const std::string T = G->CurrentCellText();
    SetText(T);
    // Escape also selects the matching list item, so index and text agree; text not in the list
    // leaves the index alone.
    if (const Integer I = Items()->IndexOf(T); I >= 0) SetItemIndex(I);
  }
  if (K == VK_TAB || K == VK_RETURN || K == VK_UP || K == VK_DOWN) {
    if (!CommitEditText(G, this, true)) {
      Key = 0;
      return;
    }
    if (K == VK_TAB && WantsTab(G)) {
      Key = 0;
      TabFromControl(G, Shift);
      return;
    }
  } else if (ListLike) {
    // In a list-style or open box, Escape and the sideways arrows close the editor first. Left and
    // Right then go straight to GridKeyDown, and K becomes 0 so that the last line does not send
    // them a second time.
    G->HideControlEditor();
    if (K == VK_LEFT || K == VK_RIGHT) {
      G->GridKeyDown(K, Shift);
      K = 0;
    } else if (K == VK_PRIOR || K == VK_NEXT) {
      K = 0;
    }
  }
  Key = 0;
  if (K != 0) G->EditorKeyToGrid(K, Shift);
}

void TGridCombo::KeyUp(Word& Key, TShiftState Shift) {
  if (Key != VK_RETURN) TGRDComboBox::KeyUp(Key, Shift);
  // Completion waits for the release because the typed character is in the text by then. Keys that
  // move the caret or leave the box are excluded, or they would change the text too.
  if (FAutoCompleteOn && Key != VK_LEFT && Key != VK_RIGHT && Key != VK_RETURN && Key != VK_ESCAPE &&
      Key != VK_TAB)
    ComboAutoComplete(FGrid, this, WideListOf(Items()), true);
}

void TGridCombo::KeyPress(char16_t& Key) {
  if (!SwallowReturnAndTab(this, Key)) TGRDComboBox::KeyPress(Key);
}

void TGridCombo::DoExit() {
  TExtStringGrid* G = FGrid;
  const std::string T = Text();
  // Text that is new to the list joins it as a later choice; empty or already listed text is not
  // added. This is done before the grid hides the editor.
  if (G->LookupHistory() && !T.empty() && Items()->IndexOf(T) < 0) Items()->Add(T);
  G->HideControlEditor();
  TGRDComboBox::DoExit();
}

void TGridCombo::DoEnter() {
  TGRDComboBox::DoEnter();
  // Runs after the base class, so a selection made on entry does not undo the caret position.
  ComboCaretFromMouse(FGrid, this);
}

void TGridCombo::Dispatch(TMessage& Message) {
  // The wheel message is tested first and, once handled, does not reach the base class.
  if (ComboWheel(
          FGrid, this, Message, [this](Integer I) { return Items()->Strings(I); },
          [this](Integer I) { return Items()->Objects(I); }, Items()->Count()))
    return;
  TGRDComboBox::Dispatch(Message);
  AnswerSpecialKey(FGrid, Message);
}

TGridUniCombo::TGridUniCombo(TComponent* AOwner)
    : TGRDUniComboBox(AOwner), FGrid(OwningGrid(AOwner, "TGridUniCombo")) {
  SetButtonWidth(16);
}

void TGridUniCombo::DoEnter() {
  TGRDUniComboBox::DoEnter();
  ComboCaretFromMouse(FGrid, this);
}

// Unlike TGridCombo, each key meant for the grid, Tab included, ends in the one EditorKeyToGrid
// call below, and a refusal cannot hold the user in the box.
void TGridUniCombo::KeyDown(Word& Key, TShiftState Shift) {
  FForcedValue = false;
  const bool ListLike = Style() == csDropDownList || DroppedDown();
  const bool GridKey = ComboGridKey(Key, ListLike);
  FAutoCompleteOn = Key != VK_BACK && Key != VK_DELETE;
  if (!GridKey) {
    TGRDUniComboBox::KeyDown(Key, Shift);
    return;
  }
  TExtStringGrid* G = FGrid;
  const Word K = Key;
  Key = 0;
  if (K == VK_ESCAPE) {
    const WideString W = G->GetCellWideText(G->Col(), G->Row());
    SetText(W);
    if (const Integer I = WideItems()->IndexOf(W); I >= 0) SetItemIndex(I);
  }
  // The value is stored when the grid hides the editor; no validation here.
  G->EditorKeyToGrid(K, Shift);
}

void TGridUniCombo::KeyUp(Word& Key, TShiftState Shift) {
  if (Key != VK_RETURN) TGRDUniComboBox::KeyUp(Key, Shift);
  if (FAutoCompleteOn && Key != VK_LEFT && Key != VK_RIGHT && Key != VK_RETURN && Key != VK_ESCAPE &&
      Key != VK_TAB) {
    std::vector<std::u16string> Items;
    for (Integer I = 0; I < WideItems()->Count(); ++I) Items.push_back(WideItems()->Strings(I));
    // The items are already wide and need no conversion. False leaves out the grid's lookup words,
    // so the completion comes from the box's own items.
    ComboAutoComplete(FGrid, this, Items, false);
  }
}

void TGridUniCombo::KeyPress(char16_t& Key) {
  if (!SwallowReturnAndTab(this, Key)) TGRDUniComboBox::KeyPress(Key);
}

void TGridUniCombo::DoExit() {
  TExtStringGrid* G = FGrid;
  const WideString W = WideText();
  if (G->LookupHistory() && !W.empty() && WideItems()->IndexOf(W) < 0) WideItems()->Add(W);
  G->HideControlEditor();
  TGRDUniComboBox::DoExit();
}

void TGridUniCombo::Dispatch(TMessage& Message) {
  // The grid's combo events take UTF-8 text, so the wide items are converted for them.
  if (ComboWheel(
          FGrid, this, Message, [this](Integer I) { return WideToUtf8(WideItems()->Strings(I)); },
          [this](Integer I) { return WideItems()->Objects(I); }, WideItems()->Count()))
    return;
  TGRDUniComboBox::Dispatch(Message);
  AnswerSpecialKey(FGrid, Message);
}

// ---------------------------------------------------------------- TGridDatePicker

TGridDatePicker::TGridDatePicker(TComponent* AOwner)
    : TDateTimePicker(AOwner), FGrid(OwningGrid(AOwner, "TGridDatePicker")) {}

void TGridDatePicker::Dispatch(TMessage& Message) {
  // The open state is recorded before the base class handles the notice, so code that runs from
  // there sees the new state. KeyDown uses it to tell calendar keys from grid keys.
  if (Message.Msg == CN_NOTIFY && Message.LParam) {
    const Integer Code = reinterpret_cast<const NMHDR*>(Message.LParam)->code;
    if (Code == DTN_DROPDOWN) FCalendarOpen = true;
    else if (Code == DTN_CLOSEUP) FCalendarOpen = false;
  }
  TDateTimePicker::Dispatch(Message);
  AnswerSpecialKey(FGrid, Message);
}

void TGridDatePicker::Paint() {
  TDateTimePicker::Paint();
  TRect R = ClientRect();
  // Drawn after the base class, so the frame in the window colour covers the outermost two pixels
  // of the control.
  ctl::Frame3D(Canvas()->Handle(), R, clWindow, clWindow, 2);
}

void TGridDatePicker::KeyDown(Word& Key, TShiftState Shift) {
  TExtStringGrid* G = FGrid;
  if (Key == VK_ESCAPE) {
    // The cell's text back; one that does not read gives the present moment.
    const std::string T = G->CurrentCellText();
    TDateTime D = 0;
    // The kind of picker decides how the cell's text is read. D is used only if that succeeds, so
    // its starting 0 does not reach the control.
    const bool Read = Kind() == dtkTime ? TryStrToTime(T, D) : TryStrToDate(T, D);
    SetDateTime(Read ? D : Now());
  }
  if (Key == VK_TAB && WantsTab(G)) {
    Key = 0;
    TabFromControl(G, Shift);
    return;
  }
  // While the calendar is open these keys belong to it. When it is closed they go to the grid; the
  // arrows are not among them, so the base class can still use them to change the date.
  if (!FCalendarOpen) {
    switch (Key) {
      case VK_TAB: case VK_RETURN: case VK_ESCAPE: case VK_PRIOR: case VK_NEXT: case VK_END: {
        const Word K = Key;
        Key = 0;
        G->EditorKeyToGrid(K, Shift);
        return;
      }
      default: break;
    }
  }
  TDateTimePicker::KeyDown(Key, Shift);
}

void TGridDatePicker::DoExit() {
  FGrid->HideControlEditor();
  TDateTimePicker::DoExit();
}

// ---------------------------------------------------------------- TGridEditBtn

TGridEditBtn::TGridEditBtn(TComponent* AOwner) : TGrdEditBtn(AOwner), FGrid(OwningGrid(AOwner, "TGridEditBtn")) {}

void TGridEditBtn::ButtonClick(TObject*) {
  std::string Result;
  // Whatever EllipsisClick leaves in Result becomes the text, an empty string included.
  FGrid->EllipsisClick(Text(), Result);
  SetText(Result);
  SelectAll();
  Invalidate();
}

void TGridEditBtn::KeyDown(Word& Key, TShiftState Shift) {
  // With Ctrl held, these keys stay with the edit. Page Up and Page Down go to the grid without
  // the commit that Tab, Enter, Up and Down make first.
  const bool GridKey = !Shift.Contains(ssCtrl) && (Key == VK_TAB || Key == VK_RETURN || Key == VK_ESCAPE ||
                                                    Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP ||
                                                    Key == VK_DOWN);
  if (!GridKey) {
    TGrdEditBtn::KeyDown(Key, Shift);
    return;
  }
  const Word K = Key;
  Key = 0;
  TExtStringGrid* G = FGrid;
  if (K == VK_ESCAPE) SetText(G->CurrentCellText());
  if ((K == VK_TAB || K == VK_RETURN || K == VK_UP || K == VK_DOWN) && !CommitEditText(G, this, true)) return;
  if (K == VK_TAB && WantsTab(G)) TabFromControl(G, Shift);
  else G->EditorKeyToGrid(K, Shift);
}

void TGridEditBtn::KeyPress(char16_t& Key) {
  // Enter is removed before the filter, since NumberCharVerdict would accept it.
  if (Key == u'\r') {
    Key = 0;
    return;
  }
  TEditCharVerdict V = ecvAccept;
  // The grid's active editor decides the filter: plain text takes any character, the two number
  // editors ask NumberCharVerdict, and under any other editor the character is dropped silently.
  switch (FGrid->ActiveEditor()) {
    case edEditBtn: break;
    case edNumericEditBtn: V = NumberCharVerdict(nckNumeric, Key, Utf8ToWide(Text()), SelStart(), SelLength()); break;
    case edFloatEditBtn: V = NumberCharVerdict(nckFloat, Key, Utf8ToWide(Text()), SelStart(), SelLength()); break;
    default: V = ecvDrop; break;
  }
  if (V != ecvAccept) {
    if (V == ecvBeep) MessageBeep(0);
    Key = 0;
    return;
  }
  TGrdEditBtn::KeyPress(Key);
}

void TGridEditBtn::DoExit() {
  FGrid->HideControlEditor();
  TGrdEditBtn::DoExit();
}

void TGridEditBtn::Dispatch(TMessage& Message) {
  TGrdEditBtn::Dispatch(Message);
  AnswerSpecialKey(FGrid, Message);
}

// ---------------------------------------------------------------- TGridUnitEditBtn

TGridUnitEditBtn::TGridUnitEditBtn(TComponent* AOwner)
    : TGrdUnitEditBtn(AOwner), FGrid(OwningGrid(AOwner, "TGridUnitEditBtn")) {}

void TGridUnitEditBtn::LoadCellValue(const std::string& Value) {
  std::string Number, Unit;
  // The cell holds number and unit in one text; "12kg" sets the unit to "kg" and the edit to "12".
  SplitUnitText(Value, Number, Unit);
  SetUnitID(Unit);
  SetText(Number);
}

void TGridUnitEditBtn::KeyDown(Word& Key, TShiftState Shift) {
  const bool GridKey = Key == VK_TAB || Key == VK_RETURN || Key == VK_ESCAPE || Key == VK_PRIOR || Key == VK_NEXT ||
                       Key == VK_UP || Key == VK_DOWN;
  if (!GridKey) {
    TGrdUnitEditBtn::KeyDown(Key, Shift);
    return;
  }
  const Word K = Key;
  Key = 0;
  TExtStringGrid* G = FGrid;
  if (K == VK_ESCAPE) LoadCellValue(G->CurrentCellText());
  if (K == VK_TAB || K == VK_RETURN || K == VK_UP || K == VK_DOWN) {
    const std::string T = CellValue();
    G->SetCurrentCellText(T);
    const bool Valid = G->ValidateCell(T);
    // Reloaded before the result is tested, so the control shows the cell's text after a refusal
    // as well as after a change made during validation.
    LoadCellValue(G->CurrentCellText());
    if (!Valid) return;
  }
  if (K == VK_TAB && WantsTab(G)) TabFromControl(G, Shift);
  else G->EditorKeyToGrid(K, Shift);
}

void TGridUnitEditBtn::KeyPress(char16_t& Key) {
  if (Key == u'\r') {
    Key = 0;
    return;
  }
  TGrdUnitEditBtn::KeyPress(Key);
}

void TGridUnitEditBtn::DoExit() {
  FGrid->HideControlEditor();
  TGrdUnitEditBtn::DoExit();
}

void TGridUnitEditBtn::Dispatch(TMessage& Message) {
  TGrdUnitEditBtn::Dispatch(Message);
  AnswerSpecialKey(FGrid, Message);
}

// ---------------------------------------------------------------- TGridButton

TGridButton::TGridButton(TComponent* AOwner) : TButton(AOwner), FGrid(OwningGrid(AOwner, "TGridButton")) {}

// Closes the button without HideControlEditor: it is hidden and disabled, the grid's mark for a
// special editor is cleared, and the focus goes to the grid last.
void TGridButton::LeaveToGrid() {
  TExtStringGrid* G = FGrid;
  SetVisible(false);
  SetEnabled(false);
  G->SetSpecialEditorActive(false);
  if (G->CanFocus()) G->SetFocus();
}

void TGridButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (Button == mbLeft) {
    std::string Result;
    // The caption stands for the cell's text here: it is handed to EllipsisClick and then replaced
    // by the result.
    FGrid->EllipsisClick(Caption(), Result);
    SetCaption(Result);
  }
  TButton::MouseUp(Button, Shift, X, Y);
}

void TGridButton::KeyDown(Word& Key, TShiftState Shift) {
  if (Key != VK_ESCAPE) {
    TButton::KeyDown(Key, Shift);
    return;
  }
  Key = 0;
  TExtStringGrid* G = FGrid;
  // The button is closed before the edit is reverted, and the grid gets Escape last, when it has
  // the focus and the old text.
  LeaveToGrid();
  G->RevertCellEdit();
  G->GridKeyDown(VK_ESCAPE, Shift);
}

void TGridButton::KeyUp(Word& Key, TShiftState Shift) {
  TExtStringGrid* G = FGrid;
  if (Key == VK_LEFT || Key == VK_UP || Key == VK_RIGHT || Key == VK_DOWN) {
    const Word K = Key;
    Key = 0;
    // Arrows act on release, and in the reverse order to Escape: the grid handles the key first
    // and the button is closed afterwards.
    G->GridKeyDown(K, Shift);
    LeaveToGrid();
    return;
  }
  if (Key == VK_SPACE) {
    std::string Result;
    G->EllipsisClick(Caption(), Result);
    SetCaption(Result);
    // Space works like a click. The handler may have moved the focus, for instance to a dialog, so
    // the button takes it back.
    if (CanFocus()) SetFocus();
    Invalidate();
  }
  TButton::KeyUp(Key, Shift);
}

void TGridButton::DoExit() {
  FGrid->HideControlEditor();
  TButton::DoExit();
}

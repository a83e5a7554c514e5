/*
 * An edit control that holds its text to a pattern. SetEditMask parses the pattern into slots,
 * each a fixed literal or a place for one kind of character, and FShown keeps one character per
 * slot. Masked lays a plain value into the slots, Unmasked takes it out again, and Store puts the
 * two forms into Text and the visible edit. Typing and deleting edit a copy of FShown and hand it
 * to Store, while text set from outside arrives through Dispatch.
 */
#include "platform/controls/Mask.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cwctype>

namespace {
bool IsDigit(char16_t C) { return C >= u'0' && C <= u'9'; }
// The answer for letters beyond ASCII depends on the current C locale.
bool IsLetter(char16_t C) { return std::iswalpha(static_cast<wint_t>(C)) != 0; }
// These kinds may be left blank; ValidateEdit insists on the others.
bool Optional(char K) { return K == '9' || K == '#' || K == 'l' || K == 'a' || K == 'c'; }
}  // namespace

TCustomMaskEdit::TCustomMaskEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}

void TCustomMaskEdit::SetEditMask(const TEditMask& Value) {
  // The value must be read before the slots and FSaveLiterals change, since Unmasked depends on
  // both. It is laid into the new mask at the end.
  const std::u16string Old = IsMasked() ? Unmasked(FShown) : Utf8ToWide(Text());
  FEditMask = Value;
  FSlots.clear();
  FSaveLiterals = true;
  FBlank = u'_';
  // "slots;save;blank": the fields after the slots come from the end.
  std::u16string M = Utf8ToWide(Value);
  const size_t Semi = M.find(u';');
  if (Semi != std::u16string::npos) {
    // For "00/00;0;*" Rest is "0;*": literals are not saved, and the blank is the character after
    // the second semicolon, '*'.
    const std::u16string Rest = M.substr(Semi + 1);
    M = M.substr(0, Semi);
    if (!Rest.empty()) FSaveLiterals = Rest[0] != u'0';
    const size_t Semi2 = Rest.find(u';');
    if (Semi2 != std::u16string::npos && Semi2 + 1 < Rest.size()) FBlank = Rest[Semi2 + 1];
  }
  // Carried into each slot made from here on: 1 raises letters, -1 lowers them and 0 leaves them
  // as typed.
  Integer Case = 0;
  for (size_t I = 0; I < M.size(); ++I) {
    const char16_t C = M[I];
    if (C == u'>' && I + 1 < M.size() && M[I + 1] == u'<') {
      Case = 0;
      ++I;
      continue;
    }
    if (C == u'>') { Case = 1; continue; }
    if (C == u'<') { Case = -1; continue; }
    if (C == u'!') continue;
    TSlot S;
    S.Case = Case;
    // The next character is taken as it stands, so "\L" shows an L. A backslash at the very end
    // has nothing to escape and becomes a literal itself.
    if (C == u'\\' && I + 1 < M.size()) {
      S.Literal = true;
      S.Char = M[++I];
    } else if (C < 128 && std::string("09#LlAaCc").find(static_cast<char>(C)) != std::string::npos) {
      // The test for C below 128 comes before the cast, which would otherwise cut a character such
      // as U+0130 down to '0' and make it a digit slot.
      S.Kind = static_cast<char>(C);
    } else {
      S.Literal = true;
      S.Char = C;
    }
    FSlots.push_back(S);
  }
  if (IsMasked()) SetMaxLength(static_cast<Integer>(FSlots.size()));
  Store(Masked(Old));
}

// Ch is both input and output: an accepted character comes back in the slot's case, a refused one
// unchanged.
bool TCustomMaskEdit::Fits(const TSlot& S, char16_t& Ch) const {
  bool Ok;
  switch (S.Kind) {
    case '0':
    case '9': Ok = IsDigit(Ch); break;
    case '#': Ok = IsDigit(Ch) || Ch == u'+' || Ch == u'-'; break;
    case 'L':
    case 'l': Ok = IsLetter(Ch); break;
    case 'A':
    case 'a': Ok = IsLetter(Ch) || IsDigit(Ch); break;
    default: Ok = Ch >= 32; break;
  }
  if (Ok && S.Case != 0) {
    const std::string U = WideToUtf8(std::u16string(1, Ch));
    Ch = Utf8ToWide(S.Case > 0 ? AnsiUpperCase(U) : AnsiLowerCase(U))[0];
  }
  return Ok;
}

// Characters of Value go into the slots in order; with literals saved, a
// value character equal to the literal at its place is taken as that literal.
std::u16string TCustomMaskEdit::Masked(const std::u16string& Value) const {
  std::u16string Shown;
  size_t V = 0;
  for (const TSlot& S : FSlots) {
    if (S.Literal) {
      Shown += S.Char;
      // With the mask "00/00", both "1234" and "12/34" become "12/34", since a literal uses up a
      // value character only when they match.
      if (V < Value.size() && Value[V] == S.Char) ++V;
      continue;
    }
    char16_t Ch = V < Value.size() ? Value[V] : FBlank;
    if (V < Value.size()) ++V;
    // A character that does not fit is still used up and leaves its slot blank, so "1a" in "00"
    // shows as "1" and a blank.
    if (Ch == u' ' || Ch == FBlank || !Fits(S, Ch)) Ch = FBlank;
    Shown += Ch;
  }
  return Shown;
}

std::u16string TCustomMaskEdit::Unmasked(const std::u16string& Shown) const {
  std::u16string R;
  for (size_t I = 0; I < FSlots.size() && I < Shown.size(); ++I) {
    if (FSlots[I].Literal && !FSaveLiterals) continue;
    // An inner blank becomes a space to hold its place: "1_/2_" gives "1 /2" with literals saved
    // and "1 2" without, and Masked can lay either back into the same slots.
    R += Shown[I] == FBlank && !FSlots[I].Literal ? u' ' : Shown[I];
  }
  // Trailing blanks of optional slots are not text.
  while (!R.empty() && R.back() == u' ') R.pop_back();
  return R;
}

void TCustomMaskEdit::Store(const std::u16string& Shown) {
  if (!IsMasked()) return;
  FShown = Shown;
  FStoring = true;
  {
    // FStoring tells Dispatch that this text change is our own. The guard resets it even if
    // SetText throws; left set, later outside changes would bypass the mask.
    TScopeGuard Guard([&] { FStoring = false; });
    SetText(WideToUtf8(Unmasked(Shown)));
  }
  FEdit.Text = FShown;
  FEdit.MoveTo(std::min(FEdit.Caret, static_cast<Integer>(FShown.size())), false);
  Invalidate();
}

std::string TCustomMaskEdit::EditText() const { return IsMasked() ? WideToUtf8(FShown) : Text(); }

void TCustomMaskEdit::SetEditText(const std::string& Value) {
  if (!IsMasked()) {
    SetText(Value);
    return;
  }
  Store(Masked(Utf8ToWide(Value)));
}

// Returns Pos itself if it is editable. Past the last slot in either direction the result is -1 or
// the slot count, which callers must check.
Integer TCustomMaskEdit::NextEditable(Integer Pos, Integer Dir) const {
  const Integer N = static_cast<Integer>(FSlots.size());
  while (Pos >= 0 && Pos < N && FSlots[static_cast<size_t>(Pos)].Literal) Pos += Dir;
  return Pos;
}

void TCustomMaskEdit::ValidateEdit() {
  if (!IsMasked()) return;
  for (size_t I = 0; I < FSlots.size(); ++I) {
    const TSlot& S = FSlots[I];
    if (!S.Literal && !Optional(S.Kind) && (I >= FShown.size() || FShown[I] == FBlank)) {
      // The caret goes to the first required slot still blank before the exception is raised, so
      // the user lands on the gap.
      FEdit.MoveTo(static_cast<Integer>(I), false);
      Invalidate();
      throw EDBEditError("Invalid input value.  Use escape key to abandon changes");
    }
  }
}

void TCustomMaskEdit::KeyDown(Word& Key, TShiftState Shift) {
  if (!IsMasked() || (Key != VK_DELETE && Key != VK_BACK)) {
    TCustomEdit::KeyDown(Key, Shift);
    return;
  }
  // TCustomEdit is passed over on purpose: its own deletion would shorten the text and shift the
  // literals. A handler may still cancel the key by setting it to 0.
  TCustomControl::KeyDown(Key, Shift);
  if (Key == 0 || ReadOnly()) return;
  // Deleting blanks the slots; the literals and the length stay.
  std::u16string S = FShown;
  Integer From = FEdit.SelStart(), To = From + FEdit.SelLength();
  if (From == To) {
    // Backspace steps over literals: with the caret at 3 in "12/34" it blanks the 2 in slot 1.
    // With nothing editable to the left From is -1 and no slot changes.
    if (Key == VK_BACK) From = NextEditable(From - 1, -1);
    To = From + 1;
  }
  if (From >= 0) {
    for (Integer I = From; I < To && I < static_cast<Integer>(S.size()); ++I)
      if (!FSlots[static_cast<size_t>(I)].Literal) S[static_cast<size_t>(I)] = FBlank;
    FEdit.MoveTo(std::max(From, 0), false);
    Store(S);
    SetModified(true);
  }
  Key = 0;
}

void TCustomMaskEdit::KeyPress(char16_t& Key) {
  if (!IsMasked()) {
    TCustomEdit::KeyPress(Key);
    return;
  }
  TCustomControl::KeyPress(Key);
  if (Key == 0) return;
  if (Key == u'\b') {  // handled as a key going down
    Key = 0;
    return;
  }
  if (Key < 32 || ReadOnly()) return;
  // A character typed in front of a literal goes into the next editable slot.
  Integer Pos = NextEditable(FEdit.SelStart(), 1);
  if (Pos >= static_cast<Integer>(FSlots.size())) {
    MessageBeep(0);
    Key = 0;
    return;
  }
  char16_t Ch = Key;
  if (!Fits(FSlots[static_cast<size_t>(Pos)], Ch)) {
    MessageBeep(0);
    Key = 0;
    return;
  }
  std::u16string S = FShown;
  // A selection is blanked before the character goes in.
  for (Integer I = FEdit.SelStart(); I < FEdit.SelStart() + FEdit.SelLength(); ++I)
    if (!FSlots[static_cast<size_t>(I)].Literal) S[static_cast<size_t>(I)] = FBlank;
  S[static_cast<size_t>(Pos)] = Ch;
  FEdit.MoveTo(NextEditable(Pos + 1, 1), false);
  // The caret, already past the following literals, is remembered because Store replaces the text
  // beneath it.
  const Integer Caret = FEdit.Caret;
  Store(S);
  FEdit.MoveTo(std::min(Caret, static_cast<Integer>(FShown.size())), false);
  SetModified(true);
  Key = 0;
}

void TCustomMaskEdit::DoExit() {
  // If validation throws, the inherited exit handling does not run.
  ValidateEdit();
  TCustomEdit::DoExit();
}

void TCustomMaskEdit::Dispatch(TMessage& Message) {
  if (Message.Msg == CM_TEXTCHANGED && IsMasked() && !FStoring) {
    // Text set from outside: lay it into the mask; Text becomes what the mask keeps.
    FShown = Masked(Utf8ToWide(Text()));
    // Store sets the corrected text, whose own change message reaches the inherited handler while
    // FStoring is set, so the original message is dropped here. In "00/00" with literals saved,
    // "1234" turns into "12/34" this way.
    if (WideToUtf8(Unmasked(FShown)) != Text()) {
      Store(FShown);
      FEdit.MoveTo(0, false);
      return;
    }
    TCustomEdit::Dispatch(Message);
    FEdit.Text = FShown;
    FEdit.MoveTo(0, false);
    return;
  }
  TCustomEdit::Dispatch(Message);
  // The visible text is put back after the inherited handling so that blanks and literals stay on
  // show.
  if (Message.Msg == CM_TEXTCHANGED && IsMasked()) FEdit.Text = FShown;
}

std::string FormatMaskText(const TEditMask& EditMask, const std::string& Value) {
  TCustomMaskEdit E(nullptr);
  // The mask has to be in place before the text, which Dispatch then lays into it.
  E.SetEditMask(EditMask);
  E.SetText(Value);
  return E.EditText();
}

TMaskEdit::TMaskEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {}

void TMaskEdit::Publish(TPublisher<TMaskEdit>& P) {
  P.Property("AutoSelect", &TMaskEdit::AutoSelect, &TMaskEdit::SetAutoSelect).Default(true);
  P.Property("BorderStyle", &TMaskEdit::BorderStyle, &TMaskEdit::SetBorderStyle).Default(bsSingle);
  P.Property("CharCase", &TMaskEdit::CharCase, &TMaskEdit::SetCharCase).Default(ecNormal);
  P.Property("Color", &TMaskEdit::Color, &TMaskEdit::SetColor).Type(TColorTypeInfo()).Default(clWindow);
  P.Property("EditMask", &TMaskEdit::EditMask, &TMaskEdit::SetEditMask);
  P.Property("MaxLength", &TMaskEdit::MaxLength, &TMaskEdit::SetMaxLength).Default(0);
  P.Property("PasswordChar", &TMaskEdit::PasswordChar, &TMaskEdit::SetPasswordChar).Default(0);
  P.Property("ReadOnly", &TMaskEdit::ReadOnly, &TMaskEdit::SetReadOnly).Default(false);
  P.Property("TabStop", &TMaskEdit::TabStop, &TMaskEdit::SetTabStop).Default(true);
  P.Property("Text", &TMaskEdit::Text, &TMaskEdit::SetText);
  P.Property("OnChange", &TMaskEdit::OnChange, &TMaskEdit::SetOnChange);
}

/*
 * Implements a label, a one-line edit and a memo that measure, draw and edit their text
 * themselves. The edit keeps its text, anchor and caret as UTF-16 in FEdit; keys, mouse and
 * clipboard change that state, and UserEdited then writes it to the control's UTF-8 Text. A Text
 * assigned from outside travels the other way, through CM_TEXTCHANGED and SyncFromText, and
 * FSyncing tells the two directions apart. The memo reuses this state but works on rows that
 * Layout computes afresh from text, font and width, with FTopLine as the first row shown. Its line
 * list keeps no copy of the text except between the start and end of an update.
 */
#include "platform/controls/StdCtrls.h"
#include "platform/controls/Clipbrd.h"
#include "platform/controls/EditRect.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdDraw.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <map>
#include <cwctype>

// --- TTextEditState -------------------------------------------------------------------

void TTextEditState::Select(Integer Start, Integer Length) {
  // Out-of-range values are pulled in and a negative Length counts as 0. In a text of 5
  // characters, Select(3, 10) gives Anchor 3 and Caret 5.
  const Integer N = static_cast<Integer>(Text.size());
  Start = std::clamp(Start, 0, N);
  Anchor = Start;
  Caret = std::clamp(Start + std::max(Length, 0), 0, N);
}

// Clamping here lets callers pass Caret - 1 at the start or Caret + 1 at the end without a check.
// With Extend the Anchor stays, so the selection grows or shrinks from it.
void TTextEditState::MoveTo(Integer Pos, bool Extend) {
  Caret = std::clamp(Pos, 0, static_cast<Integer>(Text.size()));
  if (!Extend) Anchor = Caret;
}

// A MaxLength of 0 means no limit. The result is true when a selection was removed or something
// was put in, and callers go on to UserEdited only then.
bool TTextEditState::ReplaceSelection(const std::u16string& S, Integer MaxLength) {
  const Integer Start = SelStart(), Len = SelLength();
  std::u16string Insert = S;
  if (MaxLength > 0) {
    // The selected characters are about to go, so they count as free room. With MaxLength 10, a
    // text of 9 and 2 selected, Room is 10 - 7 = 3, and only the first 3 characters of a longer
    // insert are kept.
    const Integer Room = MaxLength - (static_cast<Integer>(Text.size()) - Len);
    // With no room the insert is dropped, but a selection is still deleted below.
    if (Room <= 0) Insert.clear();
    else if (static_cast<Integer>(Insert.size()) > Room) Insert.resize(static_cast<size_t>(Room));
  }
  if (Len == 0 && Insert.empty()) return false;
  Text.replace(static_cast<size_t>(Start), static_cast<size_t>(Len), Insert);
  // The caret ends after the inserted text with nothing selected.
  Anchor = Caret = Start + static_cast<Integer>(Insert.size());
  return true;
}

bool TTextEditState::DeleteBack() {
  // A selection is deleted as a whole, and the character before the caret is then left alone.
  if (SelLength() > 0) return ReplaceSelection(u"", 0);
  if (Caret == 0) return false;
  // A line break "\r\n" goes as one.
  Integer From = Caret - 1;
  // In "a\r\nb" with the caret at 3, From starts at 2 on the line feed and steps back to 1, so
  // "ab" remains with the caret at 1.
  if (From > 0 && Text[static_cast<size_t>(From)] == u'\n' && Text[static_cast<size_t>(From) - 1] == u'\r') --From;
  Text.erase(static_cast<size_t>(From), static_cast<size_t>(Caret - From));
  Anchor = Caret = From;
  return true;
}

bool TTextEditState::DeleteForward() {
  if (SelLength() > 0) return ReplaceSelection(u"", 0);
  if (Caret >= static_cast<Integer>(Text.size())) return false;
  Integer To = Caret + 1;
  // The length check comes before Text[To] is read, because a carriage return can be the last
  // character.
  if (Text[static_cast<size_t>(Caret)] == u'\r' && To < static_cast<Integer>(Text.size()) &&
      Text[static_cast<size_t>(To)] == u'\n')
    ++To;
  Text.erase(static_cast<size_t>(Caret), static_cast<size_t>(To - Caret));
  Anchor = Caret;
  return true;
}

namespace {
// Looks at a single UTF-16 unit, and the answer of iswalnum depends on the C locale in force.
bool IsWordChar(char16_t C) { return std::iswalnum(static_cast<wint_t>(C)) || C == u'_'; }
}  // namespace

// Skips back over separators first and then over the word, so it lands on a word's first
// character. In "foo bar  " position 9 goes to 7 and then to 4.
Integer TTextEditState::WordLeft(Integer Pos) const {
  while (Pos > 0 && !IsWordChar(Text[static_cast<size_t>(Pos) - 1])) --Pos;
  while (Pos > 0 && IsWordChar(Text[static_cast<size_t>(Pos) - 1])) --Pos;
  return Pos;
}

// Skips the rest of the word and then the separators, so it lands on the start of the next word or
// at the end of the text. In "foo bar" position 1 goes to 3 and then to 4.
Integer TTextEditState::WordRight(Integer Pos) const {
  const Integer N = static_cast<Integer>(Text.size());
  while (Pos < N && IsWordChar(Text[static_cast<size_t>(Pos)])) ++Pos;
  while (Pos < N && !IsWordChar(Text[static_cast<size_t>(Pos)])) ++Pos;
  return Pos;
}

// --- TCustomLabel ---------------------------------------------------------------------

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  // Paint fills the whole client area unless the label is transparent, and SetTransparent takes
  // this flag out and puts it back to match.
  FControlStyle.Include(csOpaque);
  FControlStyle.Include(csReplicatable);
  SetBounds(0, 0, 65, 17);
  FColor = clBtnFace;
  FParentColor = true;
}

void TCustomLabel::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout Value) {
  if (FLayout == Value) return;
  FLayout = Value;
  Invalidate();
}

void TCustomLabel::SetAutoSize(bool Value) {
  if (FAutoSize == Value) return;
  FAutoSize = Value;
  // Switching AutoSize off leaves the present size, since AdjustBounds then returns at once.
  AdjustBounds();
}

void TCustomLabel::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetFocusControl(TWinControl* Value) {
  if (FFocusControl == Value) return;
  // The notification is moved from the old control to the new one, so that Notification can clear
  // FFocusControl when that control is destroyed. Without it the pointer would dangle.
  if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
  FFocusControl = Value;
  if (FFocusControl) FFocusControl->FreeNotification(this);
}

void TCustomLabel::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  if (Value) FControlStyle.Exclude(csOpaque);
  else FControlStyle.Include(csOpaque);
  Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool Value) {
  if (FShowAccelChar == Value) return;
  FShowAccelChar = Value;
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

void TCustomLabel::Loaded() {
  TGraphicControl::Loaded();
  // AdjustBounds does nothing while csLoading is set, so setters called during loading leave the
  // size alone and it is worked out here from the final properties.
  AdjustBounds();
}

// Measures or draws, depending on the flags: with DT_CALCRECT the text's size comes back in Rect
// and nothing is painted.
void TCustomLabel::DoDrawText(TRect& Rect, Cardinal Flags) {
  std::string Text = GetLabelText();
  // An empty caption still has the height of a line.
  if ((Flags & DT_CALCRECT) && (Text.empty() || (FShowAccelChar && Text == "&"))) Text += " ";
  // With DT_NOPREFIX an ampersand is shown as it is; otherwise it underlines the character after
  // it.
  if (!FShowAccelChar) Flags |= DT_NOPREFIX;
  TCanvas* C = Canvas();
  C->SetFont(Font());
  HDC Dc = C->Handle();
  SetBkMode(Dc, TRANSPARENT);
  // Disabled text is drawn twice for an engraved look: a highlight copy one pixel down and to the
  // right, then the shadow copy. The order matters, since the second copy must lie on top.
  if (!Enabled() && !(Flags & DT_CALCRECT)) {
    TRect R = Rect;
    R = ctl::Offset(R, 1, 1);
    SetTextColor(Dc, static_cast<COLORREF>(ColorToRGB(clBtnHighlight)));
    DrawText(Dc, Text, R, Flags);
    SetTextColor(Dc, static_cast<COLORREF>(ColorToRGB(clBtnShadow)));
    DrawText(Dc, Text, Rect, Flags);
  } else {
    SetTextColor(Dc, static_cast<COLORREF>(ColorToRGB(Font()->Color())));
    DrawText(Dc, Text, Rect, Flags);
  }
}

void TCustomLabel::Paint() {
  TCanvas* C = Canvas();
  if (!FTransparent) {
    C->Brush()->SetColor(Color());
    C->Brush()->SetStyle(bsSolid);
    C->FillRect(ClientRect());
  }
  C->Brush()->SetStyle(bsClear);
  TRect R = ClientRect();
  Cardinal Flags = DT_EXPANDTABS | (FWordWrap ? Cardinal(DT_WORDBREAK) : 0u);
  Flags |= FAlignment == taCenter ? DT_CENTER : FAlignment == taRightJustify ? DT_RIGHT : DT_LEFT;
  // DrawText can place only a single line vertically, so the block is measured first and the top
  // moved. With a client height of 40 and text 16 high, tlBottom moves it by 24 and the centred
  // layout by 12.
  if (FLayout != tlTop) {
    // Measuring overwrites the rectangle it is given, so it works on a copy and R keeps the full
    // width for the alignment flags.
    TRect Calc = R;
    DoDrawText(Calc, Flags | DT_CALCRECT);
    const Integer H = Calc.Height();
    const Integer Off = FLayout == tlBottom ? R.Height() - H : (R.Height() - H) / 2;
    R.Top += Off;
  }
  DoDrawText(R, Flags);
}

void TCustomLabel::AdjustBounds() {
  if (FComponentState.Contains(csLoading) || !FAutoSize) return;
  TRect R = ClientRect();
  // Without wrapping the width must not limit the measurement, so it starts very wide and DrawText
  // shrinks it to the text. With wrapping the present width holds, and the height follows from it.
  if (!FWordWrap) R.Right = R.Left + 32767;
  // Measuring needs a DC: the screen's does, with the label's font.
  HDC Dc = GetDC(nullptr);
  HGDIOBJ Old = SelectObject(Dc, Font()->Handle());
  std::string Text = GetLabelText();
  if (Text.empty() || (FShowAccelChar && Text == "&")) Text += " ";
  Cardinal Flags = DT_CALCRECT | DT_EXPANDTABS | (FWordWrap ? Cardinal(DT_WORDBREAK) : 0u) | (FShowAccelChar ? 0u : Cardinal(DT_NOPREFIX));
  DrawText(Dc, Text, R, Flags);
  // The old font goes back in before the DC is released, so the label's font is not left selected
  // in it.
  SelectObject(Dc, Old);
  ReleaseDC(nullptr, Dc);
  Integer X = FLeft;
  const Integer W = R.Width();
  // A right-aligned label keeps its right edge while its width changes. With Left 100, width 65
  // and a new width of 45, X becomes 120 and the right edge stays at 165.
  if (FAlignment == taRightJustify && !FWordWrap) X = FLeft + FWidth - W;
  SetBounds(X, FTop, W, R.Height());
}

void TCustomLabel::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
      AdjustBounds();
      Invalidate();
      break;
    case CM_DIALOGCHAR:
      // The label cannot take the focus itself, so its accelerator passes the focus to the linked
      // control. If any condition fails, the message goes on to the base class.
      if (FFocusControl && Enabled() && FShowAccelChar && IsAccel(static_cast<Word>(Message.WParam), Caption()) &&
          FFocusControl->CanFocus()) {
        FFocusControl->SetFocus();
        // A result of 1 and the early return mark the character as used.
        Message.Result = 1;
        return;
      }
      break;
    default: break;
  }
  TGraphicControl::Dispatch(Message);
}

TLabel::TLabel(TComponent* AOwner) : TCustomLabel(AOwner) {}

// The colour defaults given here repeat the values the TCustomLabel constructor sets, so a change
// to one needs the same change in the other.
void TLabel::Publish(TPublisher<TLabel>& P) {
  P.Property("Alignment", &TLabel::Alignment, &TLabel::SetAlignment).Default(taLeftJustify);
  P.Property("AutoSize", &TLabel::AutoSize, &TLabel::SetAutoSize).Default(true);
  P.Property("FocusControl", &TLabel::FocusControl, &TLabel::SetFocusControl);
  P.Property("Layout", &TLabel::Layout, &TLabel::SetLayout).Default(tlTop);
  P.Property("ShowAccelChar", &TLabel::ShowAccelChar, &TLabel::SetShowAccelChar).Default(true);
  P.Property("Transparent", &TLabel::Transparent, &TLabel::SetTransparent).Default(false);
  P.Property("WordWrap", &TLabel::WordWrap, &TLabel::SetWordWrap).Default(false);
  P.Property("Color", &TLabel::Color, &TLabel::SetColor).Type(TColorTypeInfo()).Default(clBtnFace);
  P.Property("ParentColor", &TLabel::ParentColor, &TLabel::SetParentColor).Default(true);
}

// --- TCustomEdit ----------------------------------------------------------------------

TCustomEdit::TCustomEdit(TComponent* AOwner) : TCustomControl(AOwner) {
  // The set is assigned as a whole, so style flags put in by base constructors do not survive
  // unless they are listed here.
  FControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks, csFramed};
  SetBounds(0, 0, 121, 21);
  FTabStop = true;
  FColor = clWindow;
  FCursor = crIBeam;
}

void TCustomEdit::SetMaxLength(Integer Value) {
  // A negative limit becomes 0, which means no limit. Text already present is not shortened; the
  // limit is applied when characters are typed or pasted.
  if (Value < 0) Value = 0;
  FMaxLength = Value;
}

namespace {
// The case functions work on UTF-8 strings, hence the conversion there and back.
std::u16string ApplyCase(std::u16string S, TEditCharCase Case) {
  if (Case == ecNormal) return S;
  const std::string U = WideToUtf8(S);
  return Utf8ToWide(Case == ecUpperCase ? AnsiUpperCase(U) : AnsiLowerCase(U));
}
}  // namespace

void TCustomEdit::SetCharCase(TEditCharCase Value) {
  if (FCharCase == Value) return;
  FCharCase = Value;
  // The text already present is converted through SetText, so it counts as a change from outside:
  // undo and the modified flag are reset by CM_TEXTCHANGED.
  if (Value != ecNormal) SetText(WideToUtf8(ApplyCase(Utf8ToWide(Text()), Value)));
}

void TCustomEdit::SetPasswordChar(char16_t Value) {
  if (FPasswordChar == Value) return;
  FPasswordChar = Value;
  Invalidate();
}

void TCustomEdit::SetHideSelection(bool Value) {
  if (FHideSelection == Value) return;
  FHideSelection = Value;
  Invalidate();
}

void TCustomEdit::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Invalidate();
}

void TCustomEdit::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  Invalidate();
}

void TCustomEdit::SetSelStart(Integer Value) {
  FEdit.Select(Value, 0);
  Invalidate();
}

void TCustomEdit::SetSelLength(Integer Value) {
  // The selection is laid out anew from its start, so the caret ends at its right end even if it
  // was first dragged from right to left.
  FEdit.Select(FEdit.SelStart(), Value);
  Invalidate();
}

std::string TCustomEdit::SelText() const {
  return WideToUtf8(FEdit.Text.substr(static_cast<size_t>(FEdit.SelStart()), static_cast<size_t>(FEdit.SelLength())));
}

void TCustomEdit::SetSelText(const std::string& Value) {
  // ReplaceSelection changes the text in place, so the undo copy must be taken before the call.
  FUndoText = FEdit.Text;
  // The 0 switches the length limit off: text set by the program is not cut to FMaxLength, unlike
  // typed or pasted text.
  if (FEdit.ReplaceSelection(Utf8ToWide(Value), 0)) {
    FCanUndo = true;
    UserEdited();
  }
}

void TCustomEdit::SelectAll() {
  FEdit.Select(0, static_cast<Integer>(FEdit.Text.size()));
  Invalidate();
}

void TCustomEdit::ClearSelection() {
  if (FEdit.SelLength() == 0) return;
  SetSelText("");
}

void TCustomEdit::CopyToClipboard() {
  // A password is not handed to other programs.
  if (FPasswordChar || FEdit.SelLength() == 0) return;
  Clipboard()->SetAsText(SelText());
}

void TCustomEdit::CutToClipboard() {
  // The password test is needed here as well as in CopyToClipboard. That method would return
  // without copying, and the selection would then be deleted with no copy kept.
  if (FReadOnly || FPasswordChar) return;
  CopyToClipboard();
  ClearSelection();
}

void TCustomEdit::PasteFromClipboard() {
  if (FReadOnly) return;
  std::string S = Clipboard()->AsText();
  if (!MultiLine()) {
    // One line: the text up to the first line break.
    const size_t Br = S.find_first_of("\r\n");
    if (Br != std::string::npos) S.resize(Br);
  }
  FUndoText = FEdit.Text;
  // The case is applied before the length limit, and a paste that is too long puts in as many
  // characters as fit.
  if (FEdit.ReplaceSelection(ApplyCase(Utf8ToWide(S), FCharCase), FMaxLength)) {
    FCanUndo = true;
    UserEdited();
  }
}

// There is one undo step, and it swaps the two texts, so a second Undo brings the undone edit
// back. If "a" became "ab", Undo shows "a" and the next Undo shows "ab".
void TCustomEdit::Undo() {
  if (!FCanUndo) return;
  std::u16string Cur = FEdit.Text;
  FEdit.Text = FUndoText;
  FUndoText = Cur;
  // The saved step holds only the text, not the caret, so the caret goes to the end.
  FEdit.MoveTo(static_cast<Integer>(FEdit.Text.size()), false);
  UserEdited();
}

// Common end of every edit made through FEdit: marks the control modified and copies the text to
// Text. Call it after FEdit has changed.
void TCustomEdit::UserEdited() {
  FModified = true;
  // While this is set, CM_TEXTCHANGED neither reloads FEdit nor clears the undo step and the
  // modified flag. The guard resets it even when a change handler throws.
  FSyncing = true;
  {
    TScopeGuard Guard([&] { FSyncing = false; });
    SetText(WideToUtf8(FEdit.Text));
  }
  Invalidate();
}

void TCustomEdit::SyncFromText() {
  const std::u16string T = Utf8ToWide(Text());
  // Setting an equal text leaves the caret and selection where they are.
  if (T == FEdit.Text) return;
  FEdit.Text = T;
  // The caret keeps its place as far as the new text reaches: at 8 it moves to 5 when the new text
  // has 5 characters.
  FEdit.MoveTo(std::min(FEdit.Caret, static_cast<Integer>(T.size())), false);
  FEdit.Anchor = FEdit.Caret;
}

void TCustomEdit::Change() {
  // Values read in while loading are not changes made by the user, so OnChange stays silent.
  if (FComponentState.Contains(csLoading)) return;
  FOnChange(this);
}

void TCustomEdit::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_TEXTCHANGED:
      // A text from outside replaces the content, so the saved undo text no longer belongs to it.
      if (!FSyncing) {
        SyncFromText();
        FCanUndo = false;
        FModified = false;
      }
      Invalidate();
      Change();
      return;
    case WM_GETDLGCODE:
      // Asks for arrow keys and characters, which dialog navigation would otherwise use up. A
      // multi-line control asks for all keys, so Enter and Tab can reach it too.
      Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL |
                       (MultiLine() ? LRESULT(DLGC_WANTALLKEYS) : LRESULT(0));
      return;
    case CM_FONTCHANGED:
    case CM_ENABLEDCHANGED:
    case CM_COLORCHANGED: Invalidate(); break;
    case EM_SETRECT: {
      const auto* R = reinterpret_cast<const TRect*>(Message.LParam);
      // A null pointer drops the custom rectangle, and TextRect computes one from the client area
      // again.
      FHasFormatRect = R != nullptr;
      if (R) FFormatRect = *R;
      Invalidate();
      return;
    }
    case EM_GETRECT:
      if (auto* R = reinterpret_cast<TRect*>(Message.LParam)) *R = TextRect();
      return;
    case EM_CHARFROMPOS: {
      const TPoint P = LParamToPoint(Message.LParam);
      // A point outside the text rectangle gives -1, while CharAtPos itself would return the
      // nearest position.
      Message.Result = ctl::Inside(TextRect(), P) ? CharAtPos(P) : -1;
      return;
    }
    case EM_POSFROMCHAR: {
      const Integer Index = static_cast<Integer>(Message.WParam);
      // An Index equal to the text's length is valid: it is the place of the caret after the last
      // character.
      Message.Result = Index < 0 || Index > static_cast<Integer>(FEdit.Text.size()) ? -1
                                                                                    : PointToLParam(PosOfChar(Index));
      return;
    }
    case WM_COPY: CopyToClipboard(); return;
    case WM_CUT: CutToClipboard(); return;
    case WM_PASTE: PasteFromClipboard(); return;
    case WM_CLEAR: ClearSelection(); return;
    default: break;
  }
  TCustomControl::Dispatch(Message);
}

// Gives the client position of a character's left edge. It measures the displayed text before
// Index, then applies the same alignment, scrolling and vertical centring as Paint, so the
// formulas must change together.
TPoint TCustomEdit::PosOfChar(Integer Index) {
  ctl::TMeasure C(Font());
  C->SetFont(Font());
  const TRect R = TextRect();
  const std::u16string T = DisplayText();
  const Integer H = C->TextHeight("Wg");
  const Integer Left = AlignedLeft(R, C->TextWidth(WideToUtf8(T)));
  const Integer X = C->TextWidth(WideToUtf8(T.substr(0, static_cast<size_t>(std::max(Index, 0)))));
  return {Left + X - FScrollX, R.Top + std::max(0, (R.Height() - H) / 2)};
}

// The mask has exactly one character for each UTF-16 unit of the text, so caret and selection
// indexes fit both strings and measuring never has to know about the mask.
std::u16string TCustomEdit::DisplayText() const {
  if (FPasswordChar) return std::u16string(FEdit.Text.size(), FPasswordChar);
  return FEdit.Text;
}

// A rectangle set by EM_SETRECT wins. Otherwise the sunken edge takes 2 pixels and a margin takes
// 1: a bordered client area of 121 by 21 gives 3, 3, 118, 18.
TRect TCustomEdit::TextRect() {
  if (FHasFormatRect) return FFormatRect;
  TRect R = ClientRect();
  const Integer B = FBorderStyle == bsSingle ? 2 : 0;
  return {R.Left + B + 1, R.Top + B + 1, R.Right - B - 1, R.Bottom - B - 1};
}

Integer TCustomEdit::AlignedLeft(const TRect& R, Integer TextWidth) const {
  // One column stays free on the right for the caret after the last character.
  const Integer Slack = R.Width() - 1 - TextWidth;
  // Text that does not fit starts at the left whatever the alignment, since scrolling then takes
  // over. With a width of 100 and text 59 wide, Slack is 40: right alignment shifts by 40,
  // centring by 20.
  if (Slack <= 0 || FAlignment == taLeftJustify) return R.Left;
  return R.Left + (FAlignment == taRightJustify ? Slack : Slack / 2);
}

// The reverse of PosOfChar: the alignment offset is taken away and the scroll offset added, which
// gives a distance from the start of the text.
Integer TCustomEdit::CharAtPos(TPoint Pos) {
  ctl::TMeasure C(Font());
  C->SetFont(Font());
  const TRect R = TextRect();
  const std::u16string T = DisplayText();
  const Integer X = Pos.X - AlignedLeft(R, C->TextWidth(WideToUtf8(T))) + FScrollX;
  return ctl::NearestBoundary(C, T, X);
}

void TCustomEdit::Paint() {
  TCanvas* C = Canvas();
  TRect R = ClientRect();
  HDC Dc = C->Handle();
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(Enabled() ? Color() : clBtnFace);
  C->FillRect(R);
  if (FBorderStyle == bsSingle) DrawEdge(Dc, R, EDGE_SUNKEN, BF_RECT);
  C->SetFont(Font());
  const TRect TR = TextRect();
  const std::u16string T = DisplayText();
  const Integer H = C->TextHeight("Wg");
  const Integer Y = TR.Top + std::max(0, (TR.Height() - H) / 2);
  // Measured from the start of the text, without scrolling. In a rectangle 100 wide, a CaretX of
  // 130 with FScrollX 0 sets the offset to 31, which puts the caret in the last column, 99.
  const Integer CaretX = C->TextWidth(WideToUtf8(T.substr(0, static_cast<size_t>(FEdit.Caret))));
  const Integer TextW = C->TextWidth(WideToUtf8(T));
  // Keep the caret in view; a line that fits needs no scrolling.
  if (CaretX - FScrollX > TR.Width() - 1) FScrollX = CaretX - TR.Width() + 1;
  if (CaretX < FScrollX) FScrollX = CaretX;
  // Text that fits again, after a deletion for example, drops the old offset, so alignment counts
  // from an unscrolled position.
  if (FScrollX < 0 || TextW <= TR.Width() - 1) FScrollX = 0;
  const Integer Left = AlignedLeft(TR, TextW);
  // The saved state brackets the clip rectangle, so scrolled text cannot run over the border and
  // later drawing is not clipped.
  SaveDC(Dc);
  IntersectClipRect(Dc, TR.Left, TR.Top, TR.Right, TR.Bottom);
  const bool ShowSel = FEdit.SelLength() > 0 && (Focused() || !FHideSelection);
  const Integer S0 = FEdit.SelStart(), S1 = S0 + FEdit.SelLength();
  const Integer Len = static_cast<Integer>(T.size());
  // When no selection is to be shown, both ends are set to the text's length, which leaves an
  // empty selected part.
  ctl::DrawEditText(C, T, ShowSel ? S0 : Len, ShowSel ? S1 : Len, Enabled() ? Font()->Color() : clGrayText,
                    Left - FScrollX, Y, H);
  if (Focused() && FEdit.SelLength() == 0) {
    const Integer CX = Left + CaretX - FScrollX;
    // Inverting the pixels keeps the caret visible on any background colour.
    PatBlt(Dc, CX, Y, 1, H, DSTINVERT);
  }
  RestoreDC(Dc, -1);
  C->Font()->SetColor(Font()->Color());
}

// Hook for descendants: KeyPress asks it about each character after the case has been applied, and
// a refused character is dropped without a beep.
bool TCustomEdit::AcceptChar(char16_t) { return true; }

void TCustomEdit::KeyDown(Word& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  // The base call comes first, and a Key of 0 after it means the key has been used up.
  if (Key == 0) return;
  const bool Ext = Shift.Contains(ssShift), Ctrl = Shift.Contains(ssCtrl);
  bool Handled = true;
  switch (Key) {
    case VK_LEFT:
      // Without Shift, an arrow key only collapses a selection to the edge on its side. With 2 to
      // 5 selected, Left goes to 2 and Right to 5.
      if (FEdit.SelLength() && !Ext) FEdit.MoveTo(FEdit.SelStart(), false);
      else FEdit.MoveTo(Ctrl ? FEdit.WordLeft(FEdit.Caret) : FEdit.Caret - 1, Ext);
      break;
    case VK_RIGHT:
      if (FEdit.SelLength() && !Ext) FEdit.MoveTo(FEdit.SelStart() + FEdit.SelLength(), false);
      else FEdit.MoveTo(Ctrl ? FEdit.WordRight(FEdit.Caret) : FEdit.Caret + 1, Ext);
      break;
    case VK_HOME: FEdit.MoveTo(0, Ext); break;
    case VK_END: FEdit.MoveTo(static_cast<Integer>(FEdit.Text.size()), Ext); break;
    case VK_DELETE:
      // Shift+Delete, Ctrl+Insert and Shift+Insert are the older keys for cut, copy and paste.
      // They go through Perform as messages, so they take the same path through Dispatch as
      // commands sent from outside.
      if (Ext) Perform(WM_CUT, 0, 0);
      else if (!FReadOnly) {
        FUndoText = FEdit.Text;
        if (FEdit.DeleteForward()) {
          FCanUndo = true;
          UserEdited();
        }
      }
      break;
    case VK_INSERT:
      if (Ctrl) Perform(WM_COPY, 0, 0);
      else if (Ext) Perform(WM_PASTE, 0, 0);
      break;
    case 'A':
      // Without Ctrl the key stays unhandled, so that the plain letter still arrives as a
      // character in KeyPress.
      if (Ctrl) SelectAll();
      else Handled = false;
      break;
    case 'C':
      if (Ctrl) Perform(WM_COPY, 0, 0);
      else Handled = false;
      break;
    case 'X':
      if (Ctrl) Perform(WM_CUT, 0, 0);
      else Handled = false;
      break;
    case 'V':
      if (Ctrl) Perform(WM_PASTE, 0, 0);
      else Handled = false;
      break;
    case 'Z':
      if (Ctrl) Undo();
      else Handled = false;
      break;
    default: Handled = false; break;
  }
  if (Handled) {
    Key = 0;
    Invalidate();
  }
}

void TCustomEdit::KeyPress(char16_t& Key) {
  TCustomControl::KeyPress(Key);
  if (Key == 0) return;
  // Backspace is handled here as a character, not in KeyDown, and must come before the test that
  // turns control characters away.
  if (Key == u'\b') {
    if (!FReadOnly) {
      FUndoText = FEdit.Text;
      if (FEdit.DeleteBack()) {
        FCanUndo = true;
        UserEdited();
      }
    }
    Key = 0;
    return;
  }
  // Control characters other than those a memo takes are not text.
  if (Key < 32 && !(MultiLine() && (Key == u'\r' || Key == u'\t'))) return;
  if (FReadOnly) {
    MessageBeep(0);
    Key = 0;
    return;
  }
  // The case is applied before AcceptChar sees the character, so descendants judge what would
  // really be stored.
  char16_t Ch = ApplyCase(std::u16string(1, Key), FCharCase)[0];
  if (!AcceptChar(Ch)) {
    Key = 0;
    return;
  }
  std::u16string S(1, Ch);
  // Enter arrives as a carriage return alone, but the text holds line breaks as CR LF.
  if (Ch == u'\r') S = u"\r\n";
  FUndoText = FEdit.Text;
  if (FEdit.ReplaceSelection(S, FMaxLength)) {
    FCanUndo = true;
    UserEdited();
  } else {
    // The length limit left no room and nothing was selected, so the text is unchanged.
    MessageBeep(0);
  }
  Key = 0;
}

void TCustomEdit::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (Button == mbLeft) {
    // The focus is taken before the caret is placed. DoEnter sees the left button held down and
    // skips SelectAll, so a click puts the caret where the user pointed.
    if (CanFocus() && !Focused()) SetFocus();
    const Integer Pos = CharAtPos({X, Y});
    if (Shift.Contains(ssDouble)) {
      // A double click selects from the start of the word to the start of the next one, including
      // the blanks between. In "foo bar" a double click at 1 selects 0 to 4.
      FEdit.Anchor = FEdit.WordLeft(Pos);
      FEdit.Caret = FEdit.WordRight(FEdit.Anchor);
    } else {
      // A plain click starts a new selection, and Shift+click extends the present one from its
      // anchor.
      FEdit.MoveTo(Pos, Shift.Contains(ssShift));
      FSelecting = true;
    }
    Invalidate();
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomEdit::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  if (FSelecting && Shift.Contains(ssLeft)) {
    // Only the caret follows the mouse; the anchor stays where the button went down.
    FEdit.MoveTo(CharAtPos({X, Y}), true);
    Invalidate();
  } else if (!Shift.Contains(ssLeft)) {
    // A drag whose button was released unnoticed ends at the first move without the left button.
    FSelecting = false;
  }
  TCustomControl::MouseMove(Shift, X, Y);
}

void TCustomEdit::DoEnter() {
  // Tabbing into an edit selects its text.
  if (FAutoSelect && !MultiLine() && !(GetKeyState(VK_LBUTTON) < 0)) SelectAll();
  Invalidate();
  TCustomControl::DoEnter();
}

void TCustomEdit::DoExit() {
  // A drag does not outlive the focus.
  FSelecting = false;
  Invalidate();
  TCustomControl::DoExit();
}

TEdit::TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}

// The defaults for Color and TabStop repeat what the TCustomEdit constructor sets and must be kept
// equal to it.
void TEdit::Publish(TPublisher<TEdit>& P) {
  P.Property("Alignment", &TEdit::Alignment, &TEdit::SetAlignment).Default(taLeftJustify);
  P.Property("AutoSelect", &TEdit::AutoSelect, &TEdit::SetAutoSelect).Default(true);
  P.Property("BorderStyle", &TEdit::BorderStyle, &TEdit::SetBorderStyle).Default(bsSingle);
  P.Property("CharCase", &TEdit::CharCase, &TEdit::SetCharCase).Default(ecNormal);
  P.Property("Color", &TEdit::Color, &TEdit::SetColor).Type(TColorTypeInfo()).Default(clWindow);
  P.Property("HideSelection", &TEdit::HideSelection, &TEdit::SetHideSelection).Default(true);
  P.Property("MaxLength", &TEdit::MaxLength, &TEdit::SetMaxLength).Default(0);
  P.Property("PasswordChar", &TEdit::PasswordChar, &TEdit::SetPasswordChar).Default(0);
  P.Property("ReadOnly", &TEdit::ReadOnly, &TEdit::SetReadOnly).Default(false);
  P.Property("Text", &TEdit::Text, &TEdit::SetText);
  P.Property("TabStop", &TEdit::TabStop, &TEdit::SetTabStop).Default(true);
  P.Property("OnChange", &TEdit::OnChange, &TEdit::SetOnChange);
}

// --- TMemoStrings ---------------------------------------------------------------------

std::vector<std::string> TMemoStrings::Split() const {
  // During an update the pending lines are the current ones, so code between begin and end reads
  // back its own changes.
  if (FUpdating) return FPending;
  std::vector<std::string> Lines;
  const std::string& T = FMemo->Text();
  // An empty text has no lines, rather than one empty line.
  if (T.empty()) return Lines;
  size_t Start = 0;
  // CR LF, CR and LF each end a line. "a\n\nb" gives "a", an empty line and "b", while
  // "a\r\nb\r\n" gives only "a" and "b".
  while (Start <= T.size()) {
    const size_t Br = T.find_first_of("\r\n", Start);
    if (Br == std::string::npos) {
      Lines.push_back(T.substr(Start));
      break;
    }
    Lines.push_back(T.substr(Start, Br - Start));
    Start = Br + ((T[Br] == '\r' && Br + 1 < T.size() && T[Br + 1] == '\n') ? 2 : 1);
    if (Start == T.size()) break;  // a break at the very end adds no line
  }
  return Lines;
}

// The counterpart of Split for every changing method. During an update it only stores the lines,
// and the memo sees nothing until SetUpdateState ends it.
void TMemoStrings::Join(const std::vector<std::string>& Lines) {
  if (FUpdating) {
    FPending = Lines;
    return;
  }
  std::string T;
  for (size_t I = 0; I < Lines.size(); ++I) {
    if (I) T += "\r\n";
    T += Lines[I];
  }
  FMemo->SetText(T);
}

// Outside an update this splits the whole text, and so does Get, so walking the lines by index
// costs a full split at each step.
Integer TMemoStrings::Count() const { return static_cast<Integer>(Split().size()); }

std::string TMemoStrings::Get(Integer Index) const {
  const auto L = Split();
  // The line below relies on Error not returning.
  if (Index < 0 || Index >= static_cast<Integer>(L.size())) Error("List index out of bounds (%d)", Index);
  return L[static_cast<size_t>(Index)];
}

void TMemoStrings::Put(Integer Index, const std::string& S) {
  auto L = Split();
  if (Index < 0 || Index >= static_cast<Integer>(L.size())) Error("List index out of bounds (%d)", Index);
  L[static_cast<size_t>(Index)] = S;
  Join(L);
}

void TMemoStrings::Insert(Integer Index, const std::string& S) {
  auto L = Split();
  // An Index equal to the number of lines is allowed and appends.
  if (Index < 0 || Index > static_cast<Integer>(L.size())) Error("List index out of bounds (%d)", Index);
  // A line with breaks inside becomes several lines.
  std::vector<std::string> New;
  size_t Start = 0;
  // At least one line is always produced, even from an empty S. Unlike in Split, a break at the
  // end does add a line: "a\n" gives "a" and an empty line.
  for (;;) {
    const size_t Br = S.find_first_of("\r\n", Start);
    New.push_back(S.substr(Start, Br == std::string::npos ? std::string::npos : Br - Start));
    if (Br == std::string::npos) break;
    Start = Br + ((S[Br] == '\r' && Br + 1 < S.size() && S[Br + 1] == '\n') ? 2 : 1);
  }
  L.insert(L.begin() + Index, New.begin(), New.end());
  Join(L);
}

void TMemoStrings::Delete(Integer Index) {
  auto L = Split();
  if (Index < 0 || Index >= static_cast<Integer>(L.size())) Error("List index out of bounds (%d)", Index);
  L.erase(L.begin() + Index);
  Join(L);
}

void TMemoStrings::Clear() {
  if (FUpdating) FPending.clear();
  else FMemo->SetText("");
}

std::string TMemoStrings::Text() const { return TStrings::Text(); }

void TMemoStrings::SetText(const std::string& Value) {
  if (FUpdating) {
    TStrings::SetText(Value);
    return;
  }
  // The memo keeps the lines joined by CR LF, without a final break.
  std::string T = Value;
  // One final break is removed, not all of them: "a\r\n" becomes "a", and "a\r\n\r\n" becomes
  // "a\r\n".
  if (T.size() >= 2 && T.compare(T.size() - 2, 2, "\r\n") == 0) T.resize(T.size() - 2);
  else if (!T.empty() && (T.back() == '\n' || T.back() == '\r')) T.pop_back();
  std::string Norm;
  // Each kind of break is rewritten as CR LF, and the second half of an existing pair is skipped
  // so that it does not count twice. "a\nb\rc" becomes "a\r\nb\r\nc".
  for (size_t I = 0; I < T.size(); ++I) {
    if (T[I] == '\r') {
      Norm += "\r\n";
      if (I + 1 < T.size() && T[I + 1] == '\n') ++I;
    } else if (T[I] == '\n') {
      Norm += "\r\n";
    } else {
      Norm += T[I];
    }
  }
  FMemo->SetText(Norm);
}

void TMemoStrings::SetUpdateState(bool Updating) {
  // Many changes in a bracket become one change of the memo's text.
  if (Updating) {
    // The lines must be taken before FUpdating is set, because Split would then return FPending
    // instead of the memo's text.
    FPending = Split();
    FUpdating = true;
  } else {
    // Cleared before Join, which would otherwise only store the lines again and never write them
    // to the memo.
    FUpdating = false;
    Join(FPending);
    FPending.clear();
  }
}

// --- TCustomMemo ----------------------------------------------------------------------

TCustomMemo::TCustomMemo(TComponent* AOwner) : TCustomEdit(AOwner), FLines(std::make_unique<TMemoStrings>(this)) {
  SetBounds(0, 0, 185, 89);
  SetAutoSelect(false);
}

TCustomMemo::~TCustomMemo() = default;

void TCustomMemo::CreateParams(TCreateParams& Params) {
  TCustomEdit::CreateParams(Params);
  if (FScrollBars == ssVertical || FScrollBars == ssBoth) Params.Style |= WS_VSCROLL;
  // Wrapped rows are broken at the width, so there is nothing to scroll sideways and the
  // horizontal bar is left out.
  if ((FScrollBars == ssHorizontal || FScrollBars == ssBoth) && !FWordWrap) Params.Style |= WS_HSCROLL;
}

void TCustomMemo::SetScrollBars(TScrollStyle Value) {
  if (FScrollBars == Value) return;
  FScrollBars = Value;
  // The bars are window styles set in CreateParams, so an existing window is created again to take
  // them on.
  if (HandleAllocated()) RecreateWnd();
}

void TCustomMemo::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  if (HandleAllocated()) RecreateWnd();
  Invalidate();
}

Integer TCustomMemo::LineHeight() {
  ctl::TMeasure C(Font());
  C->SetFont(Font());
  // At least 1, since VisibleRows and CharAtPos divide by it.
  return std::max(1, C->TextHeight("Wg"));
}

Integer TCustomMemo::VisibleRows() { return std::max(1, TextRect().Height() / LineHeight()); }

// Rows as shown: the text's lines, broken at the width when WordWrap is on
// (at the last blank that fits, else at the width).
std::vector<TCustomMemo::TRow> TCustomMemo::Layout() {
  // The result is never empty: an empty text gives the single row 0, 0, and RowOf and CharAtPos
  // count on having a row. Row lengths leave out the line break characters.
  std::vector<TRow> Rows;
  const std::u16string& T = FEdit.Text;
  ctl::TMeasure C(Font());
  C->SetFont(Font());
  const Integer Width = TextRect().Width();
  Integer Start = 0;
  const Integer N = static_cast<Integer>(T.size());
  for (;;) {
    Integer End = Start;
    while (End < N && T[static_cast<size_t>(End)] != u'\r' && T[static_cast<size_t>(End)] != u'\n') ++End;
    // One text line [Start, End).
    Integer RowStart = Start;
    if (FWordWrap && Width > 0) {
      while (RowStart < End) {
        // Fit grows one character at a time until the measured piece is too wide, and ends just
        // past the last character that fits. If the whole rest fits, it is added after the loop.
        Integer Fit = RowStart;
        while (Fit < End && C->TextWidth(WideToUtf8(T.substr(static_cast<size_t>(RowStart),
                                                              static_cast<size_t>(Fit - RowStart + 1)))) <= Width)
          ++Fit;
        if (Fit >= End) break;
        Integer Break = Fit;
        // The break falls after the blank, which stays on the upper row. If 9 characters of "one
        // two three" fit, Fit is 9 and the blank at 7 gives Break 8, so the rows are 0, 8 and 8,
        // 5.
        for (Integer K = Fit; K > RowStart; --K)
          if (T[static_cast<size_t>(K) - 1] == u' ') {
            Break = K;
            break;
          }
        // When not even one character fits, one is taken anyway; otherwise RowStart would never
        // advance and the loop would not end.
        if (Break == RowStart) Break = std::max(RowStart + 1, Fit);
        Rows.push_back({RowStart, Break - RowStart});
        RowStart = Break;
      }
    }
    Rows.push_back({RowStart, End - RowStart});
    // A text that ends with a line break goes round once more and adds an empty row, so the caret
    // can stand below the last break. The list of lines does not count that row.
    if (End >= N) break;
    Start = End + ((T[static_cast<size_t>(End)] == u'\r' && End + 1 < N && T[static_cast<size_t>(End) + 1] == u'\n') ? 2 : 1);
  }
  return Rows;
}

Integer TCustomMemo::RowOf(const std::vector<TRow>& Rows, Integer Pos) const {
  // With wrapped rows 0, 8 and 8, 5, position 8 falls in the second row. With "ab\r\ncd" the rows
  // are 0, 2 and 4, 2, and position 2 stays in the first, because the next row starts elsewhere.
  for (size_t I = 0; I < Rows.size(); ++I) {
    const bool Last = I + 1 == Rows.size();
    // A position at a wrap point belongs to the next row.
    if (Pos < Rows[I].Start + Rows[I].Length || (Pos == Rows[I].Start + Rows[I].Length &&
                                                 (Last || Rows[I + 1].Start != Pos)))
      return static_cast<Integer>(I);
  }
  return static_cast<Integer>(Rows.size()) - 1;
}

// Counts real text lines from 0, not wrapped rows, and X is the number of characters since the
// last break. A CR LF pair is counted once, at its line feed.
TPoint TCustomMemo::CaretPos() const {
  Integer Line = 0, LineStart = 0;
  const std::u16string& T = FEdit.Text;
  for (Integer I = 0; I < FEdit.Caret && I < static_cast<Integer>(T.size()); ++I) {
    if (T[static_cast<size_t>(I)] == u'\n') {
      ++Line;
      LineStart = I + 1;
    } else if (T[static_cast<size_t>(I)] == u'\r' && !(I + 1 < static_cast<Integer>(T.size()) && T[static_cast<size_t>(I) + 1] == u'\n')) {
      ++Line;
      LineStart = I + 1;
    }
  }
  return {FEdit.Caret - LineStart, Line};
}

void TCustomMemo::SetCaretPos(TPoint Value) {
  const std::u16string& T = FEdit.Text;
  Integer Line = 0, I = 0;
  const Integer N = static_cast<Integer>(T.size());
  while (I < N && Line < Value.Y) {
    if (T[static_cast<size_t>(I)] == u'\r' && I + 1 < N && T[static_cast<size_t>(I) + 1] == u'\n') ++I;
    if (T[static_cast<size_t>(I)] == u'\n' || T[static_cast<size_t>(I)] == u'\r') ++Line;
    ++I;
  }
  Integer Pos = I;
  // X stops at the end of its line and never runs over into the next one.
  for (Integer K = 0; K < Value.X && Pos < N && T[static_cast<size_t>(Pos)] != u'\r' && T[static_cast<size_t>(Pos)] != u'\n'; ++K) ++Pos;
  FEdit.MoveTo(Pos, false);
  ScrollToCaret();
  Invalidate();
}

Integer TCustomMemo::CharAtPos(TPoint Pos) {
  const auto Rows = Layout();
  const TRect TR = TextRect();
  Integer Row = FTopLine + (Pos.Y - TR.Top) / LineHeight();
  // Points above or below the text count for the first or last row, so a drag may leave the
  // control. With FTopLine 10, a top of 3 and rows 16 high, Y 40 gives row 12.
  Row = std::clamp(Row, 0, static_cast<Integer>(Rows.size()) - 1);
  const TRow& R = Rows[static_cast<size_t>(Row)];
  ctl::TMeasure C(Font());
  const std::u16string Line = FEdit.Text.substr(static_cast<size_t>(R.Start), static_cast<size_t>(R.Length));
  Integer XOff = TR.Left;
  const Integer LineW = C->TextWidth(WideToUtf8(Line));
  // The same alignment offsets as in Paint; if they differ, clicks miss the characters drawn.
  if (FAlignment == taRightJustify) XOff = TR.Right - LineW;
  else if (FAlignment == taCenter) XOff = TR.Left + (TR.Width() - LineW) / 2;
  const Integer X = Pos.X - XOff;
  Integer Prev = 0;
  for (size_t I = 1; I <= Line.size(); ++I) {
    const Integer W = C->TextWidth(WideToUtf8(Line.substr(0, I)));
    // A point belongs to the nearer edge of the character under it. With edges at 0, 10 and 18, X
    // 13 lies left of the middle at 14, so the caret goes after the first character.
    if (X < (Prev + W) / 2) return R.Start + static_cast<Integer>(I) - 1;
    Prev = W;
  }
  return R.Start + R.Length;
}

void TCustomMemo::ScrollToCaret() {
  const auto Rows = Layout();
  const Integer Row = RowOf(Rows, FEdit.Caret);
  const Integer Vis = VisibleRows();
  // Scrolls only as far as needed. With 5 visible rows and FTopLine 0, a caret in row 7 sets
  // FTopLine to 3, which makes row 7 the last one shown.
  if (Row < FTopLine) FTopLine = Row;
  else if (Row >= FTopLine + Vis) FTopLine = Row - Vis + 1;
  FTopLine = std::clamp(FTopLine, 0, std::max(0, static_cast<Integer>(Rows.size()) - 1));
  UpdateScrollBar();
}

void TCustomMemo::UpdateScrollBar() {
  if (!HandleAllocated() || !(FScrollBars == ssVertical || FScrollBars == ssBoth)) return;
  SCROLLINFO SI;
  // SIF_DISABLENOSCROLL greys the bar when everything fits instead of hiding it, so the text width
  // does not jump.
  SI.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
  SI.nMin = 0;
  SI.nMax = static_cast<Integer>(Layout().size()) - 1;
  // With a page size given, the thumb stops at the row count less the visible rows, which is also
  // MaxTop in WM_VSCROLL.
  SI.nPage = static_cast<Cardinal>(VisibleRows());
  SI.nPos = FTopLine;
  SetScrollInfo(Handle(), SB_VERT, SI, true);
}

void TCustomMemo::Paint() {
  TCanvas* C = Canvas();
  TRect R = ClientRect();
  HDC Dc = C->Handle();
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(Enabled() ? Color() : clBtnFace);
  C->FillRect(R);
  if (BorderStyle() == bsSingle) DrawEdge(Dc, R, EDGE_SUNKEN, BF_RECT);
  C->SetFont(Font());
  const TRect TR = TextRect();
  const auto Rows = Layout();
  const Integer LH = LineHeight();
  const bool ShowSel = FEdit.SelLength() > 0 && (Focused() || !HideSelection());
  const Integer S0 = FEdit.SelStart(), S1 = S0 + FEdit.SelLength();
  SaveDC(Dc);
  IntersectClipRect(Dc, TR.Left, TR.Top, TR.Right, TR.Bottom);
  const Integer CaretRow = RowOf(Rows, FEdit.Caret);
  for (Integer Row = FTopLine; Row < static_cast<Integer>(Rows.size()); ++Row) {
    // Rows are placed relative to FTopLine, and a row only partly visible at the bottom is still
    // drawn and clipped.
    const Integer Y = TR.Top + (Row - FTopLine) * LH;
    if (Y >= TR.Bottom) break;
    const TRow& RW = Rows[static_cast<size_t>(Row)];
    const std::u16string Line = FEdit.Text.substr(static_cast<size_t>(RW.Start), static_cast<size_t>(RW.Length));
    const Integer LineW = C->TextWidth(WideToUtf8(Line));
    Integer X = TR.Left;
    if (FAlignment == taRightJustify) X = TR.Right - LineW;
    else if (FAlignment == taCenter) X = TR.Left + (TR.Width() - LineW) / 2;
    // Cuts the selection down to this row. For a selection from 5 to 10 and the row 8, 5, A is 0
    // and B is 2; a row outside the selection gets equal ends and no highlight.
    const Integer A = ShowSel ? std::clamp(S0 - RW.Start, 0, RW.Length) : RW.Length;
    const Integer B = ShowSel ? std::clamp(S1 - RW.Start, 0, RW.Length) : RW.Length;
    ctl::DrawEditText(C, Line, A, B, Enabled() ? Font()->Color() : clGrayText, X, Y, LH);
    // The caret is drawn in the one row RowOf names, so it does not show twice at a wrap point.
    if (Focused() && FEdit.SelLength() == 0 && Row == CaretRow) {
      const Integer CX = X + C->TextWidth(WideToUtf8(Line.substr(0, static_cast<size_t>(FEdit.Caret - RW.Start))));
      PatBlt(Dc, CX, Y, 1, LH, DSTINVERT);
    }
  }
  RestoreDC(Dc, -1);
  C->Font()->SetColor(Font()->Color());
}

// KeyPress lets Enter and Tab through for multi-line controls, and these two properties then
// decide whether they become text.
bool TCustomMemo::AcceptChar(char16_t Ch) {
  if (Ch == u'\r') return FWantReturns;
  if (Ch == u'\t') return FWantTabs;
  return true;
}

void TCustomMemo::KeyDown(Word& Key, TShiftState Shift) {
  const bool Ext = Shift.Contains(ssShift);
  if (Key == VK_UP || Key == VK_DOWN || Key == VK_PRIOR || Key == VK_NEXT ||
      (Key == VK_HOME && !Shift.Contains(ssCtrl)) || (Key == VK_END && !Shift.Contains(ssCtrl))) {
    // TCustomEdit::KeyDown is bypassed on purpose: its Home and End go to the ends of the whole
    // text, which here is wanted only with Ctrl.
    TCustomControl::KeyDown(Key, Shift);  // the events only
    if (Key == 0) return;
    // Laid out after the event call, since a handler may have changed the text. Cur refers into
    // Rows, so Rows must live as long as it is used.
    const auto Rows = Layout();
    const Integer Row = RowOf(Rows, FEdit.Caret);
    const TRow& Cur = Rows[static_cast<size_t>(Row)];
    ctl::TMeasure C(Font());
    C->SetFont(Font());
    if (Key == VK_HOME) {
      FEdit.MoveTo(Cur.Start, Ext);
    } else if (Key == VK_END) {
      FEdit.MoveTo(Cur.Start + Cur.Length, Ext);
    } else {
      // Up and down keep the column the caret had when the move began.
      if (FGoalX < 0)
        FGoalX = C->TextWidth(WideToUtf8(FEdit.Text.substr(static_cast<size_t>(Cur.Start),
                                                           static_cast<size_t>(FEdit.Caret - Cur.Start))));
      // A page move keeps one row of the old view: with 5 visible rows it steps by 4, and by at
      // least 1.
      const Integer Step = (Key == VK_UP || Key == VK_DOWN) ? 1 : std::max(1, VisibleRows() - 1);
      const Integer Dir = (Key == VK_UP || Key == VK_PRIOR) ? -1 : 1;
      const Integer Target = std::clamp(Row + Dir * Step, 0, static_cast<Integer>(Rows.size()) - 1);
      const TRow& T = Rows[static_cast<size_t>(Target)];
      Integer Pos = T.Start;
      const std::u16string Line = FEdit.Text.substr(static_cast<size_t>(T.Start), static_cast<size_t>(T.Length));
      Integer Prev = 0;
      // Finds the position nearest to the goal column by the same middle-of-character rule as
      // CharAtPos. A shorter row leaves the caret at its end, while FGoalX still holds the old
      // column for the next move.
      for (size_t I = 1; I <= Line.size(); ++I) {
        const Integer W = C->TextWidth(WideToUtf8(Line.substr(0, I)));
        if (FGoalX < (Prev + W) / 2) break;
        Pos = T.Start + static_cast<Integer>(I);
        Prev = W;
      }
      FEdit.MoveTo(Pos, Ext);
      const Integer KeepGoal = FGoalX;
      ScrollToCaret();
      Invalidate();
      Key = 0;
      FGoalX = KeepGoal;
      return;
    }
    ScrollToCaret();
    Invalidate();
    Key = 0;
    // A negative goal means none is held, so the next vertical move measures the caret's column
    // again.
    FGoalX = -1;
    return;
  }
  // Any other key ends a run of vertical moves, so the goal column is forgotten.
  FGoalX = -1;
  TCustomEdit::KeyDown(Key, Shift);
  ScrollToCaret();
}

bool TCustomMemo::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
  if (TCustomEdit::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  const Integer Rows = static_cast<Integer>(Layout().size());
  // A positive delta means up, towards smaller row numbers. Only its sign counts: with 3 lines per
  // step, FTopLine goes from 10 to 7. The 3 also serves when there is no Mouse object.
  const Integer Lines = (Mouse ? Mouse->WheelScrollLines() : 3) * (WheelDelta > 0 ? -1 : 1);
  // Scrolling stops when the last row reaches the bottom of the view.
  FTopLine = std::clamp(FTopLine + Lines, 0, std::max(0, Rows - VisibleRows()));
  UpdateScrollBar();
  Invalidate();
  return true;
}

void TCustomMemo::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_VSCROLL: {
      const Integer Rows = static_cast<Integer>(Layout().size());
      const Integer MaxTop = std::max(0, Rows - VisibleRows());
      switch (LOWORD(Message.WParam)) {
        case SB_LINEUP: --FTopLine; break;
        case SB_LINEDOWN: ++FTopLine; break;
        case SB_PAGEUP: FTopLine -= VisibleRows(); break;
        case SB_PAGEDOWN: FTopLine += VisibleRows(); break;
        case SB_THUMBTRACK:
        // The thumb position travels in the upper 16 bits of WParam and is read as a signed
        // number.
        case SB_THUMBPOSITION: FTopLine = static_cast<SmallInt>(HIWORD(Message.WParam)); break;
        case SB_TOP: FTopLine = 0; break;
        case SB_BOTTOM: FTopLine = MaxTop; break;
        default: break;
      }
      // The steps above may leave the range, so all of them are brought back to 0..MaxTop here.
      FTopLine = std::clamp(FTopLine, 0, MaxTop);
      UpdateScrollBar();
      Invalidate();
      Message.Result = 0;
      return;
    }
    case CM_TEXTCHANGED:
    case WM_SIZE:
      // The base class goes first, so FEdit already holds the new text when UpdateScrollBar counts
      // the rows.
      TCustomEdit::Dispatch(Message);
      if (HandleAllocated()) UpdateScrollBar();
      return;
    default: break;
  }
  TCustomEdit::Dispatch(Message);
}

TMemo::TMemo(TComponent* AOwner) : TCustomMemo(AOwner) {}

// The defaults for Color and TabStop come from the TCustomEdit constructor. AutoSelect and
// PasswordChar are not published for the memo, unlike for TEdit.
void TMemo::Publish(TPublisher<TMemo>& P) {
  P.Property("Alignment", &TMemo::Alignment, &TMemo::SetAlignment).Default(taLeftJustify);
  P.Property("BorderStyle", &TMemo::BorderStyle, &TMemo::SetBorderStyle).Default(bsSingle);
  P.Property("CharCase", &TMemo::CharCase, &TMemo::SetCharCase).Default(ecNormal);
  P.Property("Color", &TMemo::Color, &TMemo::SetColor).Type(TColorTypeInfo()).Default(clWindow);
  P.Property("HideSelection", &TMemo::HideSelection, &TMemo::SetHideSelection).Default(true);
  P.Property("Lines", &TMemo::Lines, &TMemo::SetLines);
  P.Property("MaxLength", &TMemo::MaxLength, &TMemo::SetMaxLength).Default(0);
  P.Property("ReadOnly", &TMemo::ReadOnly, &TMemo::SetReadOnly).Default(false);
  P.Property("ScrollBars", &TMemo::ScrollBars, &TMemo::SetScrollBars).Default(ssNone);
  P.Property("TabStop", &TMemo::TabStop, &TMemo::SetTabStop).Default(true);
  P.Property("WantReturns", &TMemo::WantReturns, &TMemo::SetWantReturns).Default(true);
  P.Property("WantTabs", &TMemo::WantTabs, &TMemo::SetWantTabs).Default(false);
  P.Property("WordWrap", &TMemo::WordWrap, &TMemo::SetWordWrap).Default(true);
  P.Property("OnChange", &TMemo::OnChange, &TMemo::SetOnChange);
}

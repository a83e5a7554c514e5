/*
 * Draws and runs a grid of cells with fixed and scrolling rows and columns, an editor placed over
 * the current cell, and a descendant that stores text and objects. Row and column sizes sit in two
 * TGridAxis objects, and the geometry helpers work on a TAxisView, so both directions share one
 * code. Keys and mouse end in MoveCurrent, which asks SelectCell, moves the current cell and
 * scrolls it into view. The editor reads and writes through GetEditText and SetEditText.
 * TStringGrid reaches its cells through FRowSlot, so rows move by reordering slot numbers, and its
 * storage is resized in CountChanging before the axis takes the new count.
 */
#include "platform/controls/Grids.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Filer.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdDraw.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/LargeArrays.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <new>

namespace {
// The vertical and horizontal bars run over this range whatever the count,
// so that the thumb's position fits a 16-bit message for any grid.
constexpr Integer ScrollRange = 127;

// Zero passes; a negative value throws before the calling setter has changed anything.
void CheckCount(const char* What, Integer Value) {
  if (Value < 0) throw EInvalidGridOperation(std::string(What) + " must not be negative, got " + IntToStr(Value));
}
}  // namespace

// ------------------------------------------------------------------- TGridAxis

void TGridAxis::SetCount(Integer Value) {
  if (Value == FCount) return;
  // Shrinking drops the own sizes at or past the new count, so growing again later brings those
  // items back at the default size. Growing leaves the cached sums valid, since no key changes.
  if (Value < FCount) {
    FSizes.erase(FSizes.lower_bound(Value), FSizes.end());
    FValid = false;
  }
  FCount = Value;
}

// A new default throws away every own size, so all items take the new size at once.
void TGridAxis::SetDefaultSize(Integer Value) {
  FDefault = Value;
  FSizes.clear();
  FValid = false;
}

Integer TGridAxis::Size(Integer Index) const {
  if (FSizes.empty()) return FDefault;
  auto It = FSizes.find(Index);
  return It == FSizes.end() ? FDefault : It->second;
}

// FSizes holds just the sizes that differ from the default. Setting an item to the default
// therefore erases its entry, which keeps the map small and lets an empty map mean that all items
// are equal.
void TGridAxis::SetSize(Integer Index, Integer Value) {
  if (Value == FDefault) {
    if (FSizes.erase(Index)) FValid = false;
    return;
  }
  FSizes[Index] = Value;
  FValid = false;
}

// Turns the map into two parallel arrays: the keys in rising order and the running sum of their
// differences from the default. With a default of 24 and own sizes 30 at 2 and 10 at 5, FKeys is
// {2, 5} and FDeltas is {6, -8}. Each change to FSizes or FDefault has to clear FValid, or Offset
// would go on using old sums.
void TGridAxis::Rebuild() const {
  FKeys.clear();
  FDeltas.clear();
  Int64 Sum = 0;
  for (const auto& [Key, Size] : FSizes) {
    Sum += Int64(Size) - FDefault;
    FKeys.push_back(Key);
    FDeltas.push_back(Sum);
  }
  FValid = true;
}

// The distance from item 0 to the start of Index, without grid lines. It takes Index times the
// default and corrects it by one cached sum, so the cost grows with the logarithm of the number of
// own sizes. With default 24 and own sizes 30 at 2 and 10 at 5, Offset(6) is 144 - 8 = 136. The
// result is 64-bit because count times size can pass 32 bits.
Int64 TGridAxis::Offset(Integer Index) const {
  Int64 Result = Int64(Index) * FDefault;
  if (FSizes.empty()) return Result;
  // The sums are built on first use after a change, so a run of SetSize calls costs one rebuild.
  // This writes to the cache although the method is const.
  if (!FValid) Rebuild();
  // The differences of every own size before Index.
  auto It = std::lower_bound(FKeys.begin(), FKeys.end(), Index);
  if (It != FKeys.begin()) Result += FDeltas[static_cast<size_t>(It - FKeys.begin()) - 1];
  return Result;
}

// Own sizes at or after At move up by N with their items. The new items have no entry and so start
// at the default size.
void TGridAxis::Insert(Integer At, Integer N) {
  if (N <= 0) return;
  FCount += N;
  if (FSizes.empty()) return;
  std::map<Integer, Integer> Moved;
  for (const auto& [Key, Size] : FSizes) Moved.emplace(Key >= At ? Key + N : Key, Size);
  FSizes.swap(Moved);
  FValid = false;
}

// Own sizes inside At..At + N - 1 vanish and later ones move down by N. The range must lie within
// the count, because N is subtracted as it stands.
void TGridAxis::Remove(Integer At, Integer N) {
  if (N <= 0) return;
  FCount -= N;
  if (FSizes.empty()) return;
  std::map<Integer, Integer> Moved;
  for (const auto& [Key, Size] : FSizes) {
    if (Key < At) Moved.emplace(Key, Size);
    else if (Key >= At + N) Moved.emplace(Key - N, Size);
  }
  FSizes.swap(Moved);
  FValid = false;
}

// Gives the item at From the index To and shifts those between by one. Moving 1 to 3 turns keys 2
// and 3 into 1 and 2, and the size of 1 lands at 3. The count stays, and with no own sizes there
// is nothing to do.
void TGridAxis::Move(Integer From, Integer To) {
  if (From == To || FSizes.empty()) return;
  // The local variable hides the method of the same name, hence the call through this.
  const Integer Size = this->Size(From);
  std::map<Integer, Integer> Moved;
  for (const auto& [Key, S] : FSizes) {
    if (Key == From) continue;
    Integer K = Key;
    if (From < To && Key > From && Key <= To) --K;
    else if (From > To && Key >= To && Key < From) ++K;
    Moved.emplace(K, S);
  }
  // A default size gets no entry, which keeps the rule that the map holds differing sizes only.
  if (Size != FDefault) Moved[To] = Size;
  FSizes.swap(Moved);
  FValid = false;
}

// Keeps the items whose flag is nonzero and closes the gaps. Rank holds the new index of each kept
// item: flags {1, 0, 1} give ranks {0, 1, 1}, so a size at 2 moves to 1. Keep should have one flag
// per item, as the new count is the number of flags set.
void TGridAxis::Filter(const std::vector<char>& Keep) {
  Integer Kept = 0;
  std::vector<Integer> Rank(Keep.size());
  for (size_t I = 0; I < Keep.size(); ++I) {
    Rank[I] = Kept;
    if (Keep[I]) ++Kept;
  }
  std::map<Integer, Integer> Sizes;
  for (const auto& [Key, Size] : FSizes)
    if (size_t(Key) < Keep.size() && Keep[size_t(Key)]) Sizes.emplace_hint(Sizes.end(), Rank[size_t(Key)], Size);
  FSizes.swap(Sizes);
  FCount = Kept;
  FValid = false;
}

// Order[I] is the old index of the item that now stands at I, so sizes are looked up by old index
// and stored under the new one. The count is left alone.
void TGridAxis::Permute(const std::vector<Integer>& Order) {
  if (FSizes.empty()) return;
  std::map<Integer, Integer> Sizes;
  for (size_t I = 0; I < Order.size(); ++I)
    if (auto It = FSizes.find(Order[I]); It != FSizes.end()) Sizes.emplace_hint(Sizes.end(), Integer(I), It->second);
  FSizes.swap(Sizes);
  FValid = false;
}

// Adds Delta to the default and to the own sizes, but leaves a size of zero, which hides an item,
// and any size that would fall to zero or below. With default 5, own size 15 and Delta -10, the
// default stays 5 and the own size becomes 5, so its entry is erased.
void TGridAxis::GrowPositive(Integer Delta) {
  auto Grows = [Delta](Integer Size) { return Size > 0 && Size + Delta > 0; };
  const Integer NewDefault = Grows(FDefault) ? FDefault + Delta : FDefault;
  // The keys stay; only values change, and those that meet the new default go.
  for (auto It = FSizes.begin(); It != FSizes.end();) {
    if (Grows(It->second)) It->second += Delta;
    if (It->second == NewDefault) It = FSizes.erase(It);
    else ++It;
  }
  FDefault = NewDefault;
  FValid = false;
}

// Puts new items in among the old ones. Positions are indices in the finished axis, in rising
// order, and Sizes runs parallel to them. Positions[J] - J is the number of old items before new
// item J: with positions {1, 2}, old item 1 passes both and moves to 3, while old item 0 stays.
void TGridAxis::Merge(const std::vector<Integer>& Positions, const std::vector<Integer>& Sizes) {
  std::map<Integer, Integer> Result;
  // An old item moves down by the number of new items placed before it.
  size_t J = 0;
  for (const auto& [Key, Size] : FSizes) {
    while (J < Positions.size() && Positions[J] - Integer(J) <= Key) ++J;
    Result.emplace_hint(Result.end(), Key + Integer(J), Size);
  }
  for (size_t I = 0; I < Positions.size(); ++I)
    if (Sizes[I] != FDefault) Result[Positions[I]] = Sizes[I];
  FSizes.swap(Result);
  FCount += static_cast<Integer>(Positions.size());
  FValid = false;
}

// ------------------------------------------------------------------ TInplaceEdit

TInplaceEdit::TInplaceEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {
  // The cast gives null when the owner is not a grid. The methods that reach for the grid test
  // FGrid first, and the control then behaves as a plain mask edit.
  FGrid = dynamic_cast<TCustomGrid*>(AOwner);
  SetBorderStyle(bsNone);
  SetVisible(false);
  SetTabStop(false);
}

// FShown opens the way for Change to pass text on to the grid, so it is set here, after ShowEditor
// has loaded the contents.
void TInplaceEdit::Move(const TRect& Loc) {
  SetBounds(Loc.Left, Loc.Top, Loc.Width(), Loc.Height());
  SetVisible(true);
  FShown = true;
}

void TInplaceEdit::Hide() {
  // FShown goes first, so that a change or a loss of focus caused by the hiding neither writes to
  // the grid nor calls HideEditor again.
  FShown = false;
  SetVisible(false);
}

void TInplaceEdit::UpdateContents() {
  if (!FGrid) return;
  // The mask and the length limit come before the text, so that the text is loaded under the rules
  // of the current cell and not of the one edited before.
  SetEditMask(FGrid->GetEditMask(FGrid->Col(), FGrid->Row()));
  SetMaxLength(FGrid->GetEditLimit());
  SetEditText(FGrid->GetEditText(FGrid->Col(), FGrid->Row()));
}

void TInplaceEdit::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  Invalidate();
}

void TInplaceEdit::SetVCentre(bool Value) {
  if (FVCentre == Value) return;
  FVCentre = Value;
  Invalidate();
}

// Centring gives half of the free height to the space above the text: 40 pixels and two lines of
// 13 leave 14, so the text starts 7 down. Text taller than the area starts at its top, which keeps
// the first line in view.
Integer TInplaceEdit::LinesTop(const TRect& TR, Integer LineCount, Integer LineHeight) const {
  if (!FVCentre) return TR.Top;
  return TR.Top + std::max(0, (TR.Height() - LineCount * LineHeight) / 2);
}

// Splits the display text into lines of start and length, counted in UTF-16 units, wrapped to the
// width of the text area. Line break characters belong to no line. At least one line comes back,
// even for empty text, so callers may index the result without a test for empty.
std::vector<std::pair<Integer, Integer>> TInplaceEdit::WrappedLines() {
  std::vector<std::pair<Integer, Integer>> Lines;
  const std::u16string T = DisplayText();
  const Integer Width = std::max(TextRect().Width(), 1);
  TCanvas* C = Canvas();
  C->SetFont(Font());
  auto Fits = [&](Integer From, Integer Count) {
    return C->TextWidth(WideToUtf8(T.substr(size_t(From), size_t(Count)))) <= Width;
  };
  const Integer N = static_cast<Integer>(T.size());
  Integer Start = 0;
  while (Start < N) {
    Integer End = Start;
    while (End < N && T[size_t(End)] != u'\r' && T[size_t(End)] != u'\n') ++End;
    // The longest part of the paragraph that fits, broken after a blank where there is one.
    Integer Take = End - Start;
    if (!Fits(Start, Take)) {
      // Binary search for the longest part that fits, which relies on the width growing with the
      // length. Lo starts at 1, so at least one character is taken even when it is wider than the
      // area; without that the outer loop would never advance.
      Integer Lo = 1, Hi = Take;
      while (Lo < Hi) {
        const Integer Mid = (Lo + Hi + 1) / 2;
        if (Fits(Start, Mid)) Lo = Mid;
        else Hi = Mid - 1;
      }
      Take = Lo;
      // Looks back for the last blank and breaks after it, so the blank stays at the end of the
      // line. A word longer than the line has none and is cut at the width.
      for (Integer K = Take; K > 0; --K)
        if (T[size_t(Start + K - 1)] == u' ') {
          Take = K;
          break;
        }
    }
    Lines.push_back({Start, Take});
    Start += Take;
    // Reached at the end of a paragraph, not at a wrapped line. A carriage return and line feed
    // count as one break. Text that ends in a break gets an empty last line for the caret: "ab"
    // followed by both characters gives {0, 2} and {4, 0}.
    if (Start == End && End < N) {
      Start = End + 1;
      if (T[size_t(End)] == u'\r' && Start < N && T[size_t(Start)] == u'\n') ++Start;
      if (Start == N) Lines.push_back({N, 0});
    }
  }
  if (Lines.empty()) Lines.push_back({0, 0});
  return Lines;
}

// The line on which the caret for Index stands. An index at the very end of a line belongs to it
// when a line break follows or it is the last line; at a wrapped end the same index is the start
// of the next line and counts there. Larger indices give the last line.
Integer TInplaceEdit::LineOfChar(Integer Index) {
  const auto Lines = WrappedLines();
  for (size_t I = 0; I < Lines.size(); ++I) {
    const bool Last = I + 1 == Lines.size();
    if (Index < Lines[I].first + Lines[I].second || (Index == Lines[I].first + Lines[I].second &&
                                                     (Last || Lines[I + 1].first > Index)))
      return static_cast<Integer>(I);
  }
  return static_cast<Integer>(Lines.size()) - 1;
}

// The caret index nearest to a point. Points above or below the text use the first or last line.
Integer TInplaceEdit::CharAtPos(TPoint Pos) {
  if (!MultiLine()) return TCustomMaskEdit::CharAtPos(Pos);
  ctl::TMeasure C(Font());
  C->SetFont(Font());
  const TRect TR = TextRect();
  // The height divides below, so it must not be zero.
  const Integer H = std::max(C->TextHeight("Wg"), 1);
  const auto Lines = WrappedLines();
  const Integer Top = LinesTop(TR, static_cast<Integer>(Lines.size()), H);
  const Integer Line = std::clamp((Pos.Y - Top) / H, 0, static_cast<Integer>(Lines.size()) - 1);
  const auto [Start, Len] = Lines[size_t(Line)];
  const std::u16string T = DisplayText();
  const Integer X = Pos.X - TR.Left;
  Integer Prev = 0;
  for (Integer I = 1; I <= Len; ++I) {
    const Integer W = C->TextWidth(WideToUtf8(T.substr(size_t(Start), size_t(I))));
    // The switch to the next index comes at the middle of a character. With text widths 10 and 18,
    // X of 13 is left of 14, so the caret goes before the second character.
    if (X < (Prev + W) / 2) return Start + I - 1;
    Prev = W;
  }
  // The end of a line broken after a blank stands before that blank.
  const bool Broken = Len > 0 && Line + 1 < static_cast<Integer>(Lines.size()) &&
                      Lines[size_t(Line + 1)].first == Start + Len;
  // Start + Len is also the start of the next line, where LineOfChar would place the caret.
  // Stepping back over the blank keeps a click past the line's end on the line that was clicked.
  return Start + Len - (Broken && T[size_t(Start + Len - 1)] == u' ' ? 1 : 0);
}

// The reverse of CharAtPos: finds the line, measures the text before Index on it, and adds the
// line's top. It uses the same LinesTop, so that clicks and caret agree when the text is centred.
TPoint TInplaceEdit::PosOfChar(Integer Index) {
  if (!MultiLine()) return TCustomMaskEdit::PosOfChar(Index);
  ctl::TMeasure C(Font());
  C->SetFont(Font());
  const TRect TR = TextRect();
  const Integer H = C->TextHeight("Wg");
  const Integer Line = LineOfChar(Index);
  const auto Lines = WrappedLines();
  const Integer Start = Lines[size_t(Line)].first;
  const std::u16string T = DisplayText();
  return {TR.Left + C->TextWidth(WideToUtf8(T.substr(size_t(Start), size_t(std::max(Index - Start, 0))))),
          LinesTop(TR, static_cast<Integer>(Lines.size()), H) + Line * H};
}

void TInplaceEdit::Paint() {
  // Wrapped painting is for unmasked text; a mask is drawn by the base class on one line.
  if (!FWordWrap || IsMasked()) {
    TCustomMaskEdit::Paint();
    return;
  }
  TCanvas* C = Canvas();
  const TRect R = ClientRect();
  HDC Dc = C->Handle();
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(Enabled() ? Color() : clBtnFace);
  C->FillRect(R);
  C->SetFont(Font());
  const TRect TR = TextRect();
  const std::u16string T = DisplayText();
  const Integer H = C->TextHeight("Wg");
  const auto Lines = WrappedLines();
  // The selection is shown without focus only when HideSelection is off.
  const bool ShowSel = FEdit.SelLength() > 0 && (Focused() || !HideSelection());
  const Integer S0 = FEdit.SelStart(), S1 = S0 + FEdit.SelLength();
  // The clip keeps lines that are too tall or too wide inside the text area. RestoreDC below has
  // to match this call, or the clip would stay on the device context.
  SaveDC(Dc);
  IntersectClipRect(Dc, TR.Left, TR.Top, TR.Right, TR.Bottom);
  Integer Y = LinesTop(TR, static_cast<Integer>(Lines.size()), H);
  for (size_t I = 0; I < Lines.size(); ++I) {
    const auto [Start, Len] = Lines[I];
    const std::u16string Part = T.substr(size_t(Start), size_t(Len));
    // A and B bound the selected part within this line. A selection of 3..9 on a line that starts
    // at 5 gives 0 and 4. Without a selection both equal Len, an empty range.
    const Integer A = ShowSel ? std::clamp(S0 - Start, 0, Len) : Len, B = ShowSel ? std::clamp(S1 - Start, 0, Len) : Len;
    ctl::DrawEditText(C, Part, A, B, Enabled() ? Font()->Color() : clGrayText, TR.Left, Y, H);
    // The same rule as in LineOfChar, so a caret on a wrapped boundary is drawn once, at the start
    // of the lower line.
    const bool CaretHere = FEdit.Caret >= Start && (FEdit.Caret < Start + Len || I + 1 == Lines.size() ||
                                                   Lines[I + 1].first > FEdit.Caret);
    if (Focused() && FEdit.SelLength() == 0 && CaretHere) {
      const Integer CX = TR.Left + C->TextWidth(WideToUtf8(T.substr(size_t(Start), size_t(FEdit.Caret - Start))));
      // The caret is a column one pixel wide with the pixels under it inverted.
      PatBlt(Dc, CX, Y, 1, H, DSTINVERT);
    }
    Y += H;
  }
  RestoreDC(Dc, -1);
  C->Font()->SetColor(Font()->Color());
}

void TInplaceEdit::Dispatch(TMessage& Message) {
  // Asks for arrows, Tab and the remaining keys, so that a dialog does not take them for its own
  // navigation before KeyDown can hand them to the grid.
  if (Message.Msg == WM_GETDLGCODE) {
    Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB | DLGC_WANTALLKEYS;
    return;
  }
  TCustomMaskEdit::Dispatch(Message);
}

// Splits the keys between editor and grid. Vertical moves, paging, Tab, Enter and Escape go to the
// grid. Left and Right go there only when the caret stands at that end of the text with nothing
// selected, so that otherwise they move within the text.
void TInplaceEdit::KeyDown(Word& Key, TShiftState Shift) {
  if (!FGrid) {
    TCustomMaskEdit::KeyDown(Key, Shift);
    return;
  }
  const Integer Len = static_cast<Integer>(FEdit.Text.size());
  const bool NoSel = SelLength() == 0;
  bool ToGrid = false;
  switch (Key) {
    case VK_UP: case VK_DOWN: case VK_PRIOR: case VK_NEXT: case VK_TAB: case VK_RETURN: case VK_ESCAPE:
      ToGrid = true;
      break;
    case VK_LEFT: ToGrid = NoSel && SelStart() == 0; break;
    case VK_RIGHT: ToGrid = NoSel && SelStart() >= Len; break;
    default: break;
  }
  if (ToGrid) {
    TCustomGrid* G = FGrid;
    G->KeyDown(Key, Shift);
    // Cleared even if the grid did nothing with the key, so the key has no second effect in the
    // editor, which the grid may have closed meanwhile.
    Key = 0;
    return;
  }
  TCustomMaskEdit::KeyDown(Key, Shift);
}

void TInplaceEdit::KeyPress(char16_t& Key) {
  // Characters from 32 up need the grid's consent; Backspace and other control characters skip the
  // question.
  if (FGrid && Key != u'\b' && Key >= 32 && !FGrid->CanEditAcceptKey(Key)) {
    Key = 0;
    MessageBeep(0);
    return;
  }
  // Enter reaches the text as a line break only in a multi-line editor that wants it.
  if (Key == u'\r' && FWantReturn && MultiLine()) {
    TCustomMaskEdit::KeyPress(Key);
    return;
  }
  // Enter, Tab and Escape have already had their effect through KeyDown. Swallowing their
  // characters here keeps them out of the text.
  if (Key == u'\r' || Key == u'\t' || Key == 27) {
    Key = 0;
    return;
  }
  TCustomMaskEdit::KeyPress(Key);
}

void TInplaceEdit::Change() {
  TCustomMaskEdit::Change();
  // Each change goes straight to the grid, so the cell is up to date while the editor is still
  // open. FShown is false while ShowEditor loads the text, which keeps the loading from counting
  // as an edit.
  if (FGrid && FShown) FGrid->SetEditText(FGrid->Col(), FGrid->Row(), EditText());
}

void TInplaceEdit::DoExit() {
  TCustomMaskEdit::DoExit();
  // Leaving for another control closes the editor. When the grid itself has the focus, the grid
  // decides.
  if (FGrid && FShown && !FGrid->Focused()) FGrid->HideEditor();
}

// -------------------------------------------------------------------- TCustomGrid

TCustomGrid::TCustomGrid(TComponent* AOwner) : TCustomControl(AOwner) {
  // The sizes, counts and options set here are repeated as defaults in Publish, and the two places
  // have to be kept in step.
  FCols.SetDefaultSize(64);
  FRows.SetDefaultSize(24);
  FCols.SetCount(5);
  FRows.SetCount(5);
  FOptions = {goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
  FColor = clWindow;
  FTabStop = true;
  FControlStyle.Include(csOpaque);
  SetBounds(0, 0, 320, 120);
}

TCustomGrid::~TCustomGrid() = default;

void TCustomGrid::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // Scroll bars and border are window styles, so they are fixed when the window is made; their
  // setters recreate an existing window for this reason.
  if (FScrollBars == ssVertical || FScrollBars == ssBoth) Params.Style |= WS_VSCROLL;
  if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) Params.Style |= WS_HSCROLL;
  // A single border is a sunken edge in the 3-D look, a plain line without it.
  if (FBorderStyle == bsSingle) {
    if (Ctl3D()) Params.ExStyle |= WS_EX_CLIENTEDGE;
    else Params.Style |= WS_BORDER;
  }
}

void TCustomGrid::CreateWnd() {
  TCustomControl::CreateWnd();
  // UpdateScrollRange does nothing without a window, so the bars get their first range here.
  UpdateScrollRange();
}

// Rows and columns alike: the new count, then the current cell, anchor and
// first scrolling index kept inside it.
void TCustomGrid::SetCount(bool Cols, Integer Value) {
  // A grid keeps at least one row and one column.
  if (Value < 1) Value = 1;
  if (Value == (Cols ? ColCount() : RowCount())) return;
  const Integer OldCols = ColCount(), OldRows = RowCount();
  // Runs while ColCount and RowCount still give the old values. TStringGrid resizes its storage
  // here, so if that throws, the axis still has its old count.
  CountChanging(Cols ? Value : OldCols, Cols ? OldRows : Value);
  (Cols ? FCols : FRows).SetCount(Value);
  Integer& Fixed = Cols ? FFixedCols : FFixedRows;
  // At least one scrolling index remains: with two fixed rows, cutting the count to 2 leaves one
  // fixed row, and a count of 1 leaves none.
  if (Fixed >= Value) Fixed = Value - 1;
  const Integer Low = std::min(Fixed, Value - 1);
  auto Pick = [Cols](TGridCoord& C) -> Integer& { return Cols ? C.X : C.Y; };
  Pick(FCurrent) = std::clamp(Pick(FCurrent), Low, Value - 1);
  Pick(FAnchor) = std::clamp(Pick(FAnchor), Low, Value - 1);
  // The count and the fixed number are already new here, so MaxFirst works with the final layout.
  // The max with Fixed keeps the upper bound from falling below the lower one, which std::clamp
  // needs.
  Pick(FTopLeft) = std::clamp(Pick(FTopLeft), Low, std::max(Fixed, MaxFirst(View(Cols))));
  SizeChanged(OldCols, OldRows);
  UpdateScrollRange();
  Invalidate();
}

// Unlike SetCount, a value that leaves no scrolling index is refused with an exception.
void TCustomGrid::SetFixed(bool Cols, Integer Value) {
  CheckCount(Cols ? "FixedCols" : "FixedRows", Value);
  if (Value >= (Cols ? ColCount() : RowCount()))
    throw EInvalidGridOperation(Cols ? "Fixed column count must be less than column count"
                                     : "Fixed row count must be less than row count");
  Integer& Fixed = Cols ? FFixedCols : FFixedRows;
  if (Value == Fixed) return;
  Fixed = Value;
  // The current cell, the anchor and the first scrolling index must not lie in the fixed part, so
  // each is pushed up to the first scrolling index. SelectCell is not asked here.
  for (TGridCoord* C : {&FCurrent, &FAnchor, &FTopLeft}) {
    Integer& I = Cols ? C->X : C->Y;
    I = std::max(I, Value);
  }
  UpdateScrollRange();
  Invalidate();
}

// Also resets every column that had its own width, even when Value equals the present default.
void TCustomGrid::SetDefaultColWidth(Integer Value) {
  CheckCount("DefaultColWidth", Value);
  FCols.SetDefaultSize(Value);
  ColWidthsChanged();
}

void TCustomGrid::SetDefaultRowHeight(Integer Value) {
  CheckCount("DefaultRowHeight", Value);
  FRows.SetDefaultSize(Value);
  RowHeightsChanged();
}

void TCustomGrid::CheckIndex(bool Cols, Integer Index) const {
  const Integer Count = Cols ? ColCount() : RowCount();
  if (Index < 0 || Index >= Count)
    throw ERangeError(std::string(Cols ? "column " : "row ") + IntToStr(Index) + " outside 0.." + IntToStr(Count - 1));
}

Integer TCustomGrid::ColWidths(Integer Index) const {
  CheckIndex(true, Index);
  return FCols.Size(Index);
}

Integer TCustomGrid::RowHeights(Integer Index) const {
  CheckIndex(false, Index);
  return FRows.Size(Index);
}

// A negative size becomes zero, which hides the item. Setting the size it already has returns
// early and repaints nothing.
void TCustomGrid::SetSize(bool Cols, Integer Index, Integer Value) {
  CheckIndex(Cols, Index);
  TGridAxis& Axis = Cols ? FCols : FRows;
  Value = std::max(Value, 0);
  if (Axis.Size(Index) == Value) return;
  Axis.SetSize(Index, Value);
  if (Cols) ColWidthsChanged();
  else RowHeightsChanged();
}

// The common end of every width change: the bars get a new range, an open editor follows its cell,
// and the grid repaints.
void TCustomGrid::ColWidthsChanged() {
  UpdateScrollRange();
  UpdateEdit();
  Invalidate();
}

void TCustomGrid::RowHeightsChanged() {
  UpdateScrollRange();
  UpdateEdit();
  Invalidate();
}

void TCustomGrid::SetGridLineWidth(Integer Value) {
  CheckCount("GridLineWidth", Value);
  if (Value == FGridLineWidth) return;
  FGridLineWidth = Value;
  // The line width counts in both directions, but one call is enough, since the row version does
  // the same work.
  ColWidthsChanged();
}

void TCustomGrid::SetOptions(TGridOptions Value) {
  if (Value == FOptions) return;
  // Row selection leaves no cell to edit, so it switches the permanent editor off. The comparison
  // above sees the value as passed, before this change.
  if (Value.Contains(goRowSelect)) Value.Exclude(goAlwaysShowEditor);
  FOptions = Value;
  // Taking goEditing away closes an open editor; adding goAlwaysShowEditor opens one at once if
  // the window exists.
  if (!FOptions.Contains(goEditing)) HideEditor();
  else if (FOptions.Contains(goAlwaysShowEditor) && HandleAllocated()) ShowEditor();
  Invalidate();
}

void TCustomGrid::SetFixedColor(TColor Value) {
  if (Value == FFixedColor) return;
  FFixedColor = Value;
  Invalidate();
}

void TCustomGrid::SetScrollBars(TScrollStyle Value) {
  if (Value == FScrollBars) return;
  FScrollBars = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomGrid::SetDefaultDrawing(bool Value) {
  if (Value == FDefaultDrawing) return;
  FDefaultDrawing = Value;
  Invalidate();
}

void TCustomGrid::SetBorderStyle(TBorderStyle Value) {
  if (Value == FBorderStyle) return;
  FBorderStyle = Value;
  if (HandleAllocated()) RecreateWnd();
}

// ---------------------------------------------------------------- geometry

Integer TCustomGrid::FixedWidth() const { return static_cast<Integer>(ColOffset(FFixedCols)); }
Integer TCustomGrid::FixedHeight() const { return static_cast<Integer>(RowOffset(FFixedRows)); }

// Gathers what the helpers need for one direction: the axis, the number of fixed items, the first
// scrolling index, the client size and the line width. It is made anew for each call, because
// scrolling and resizing change these values.
TCustomGrid::TAxisView TCustomGrid::View(bool Cols) {
  return Cols ? TAxisView{FCols, FFixedCols, FTopLeft.X, ClientWidth(), FGridLineWidth}
              : TAxisView{FRows, FFixedRows, FTopLeft.Y, ClientHeight(), FGridLineWidth};
}

// The index at a client position along one direction (-1 past the last):
// the fixed ones first, then from the first scrolling index on. Only what
// is on screen is walked, so a tall grid costs nothing here.
Integer TCustomGrid::IndexAt(const TAxisView& V, Integer Pos, Integer* Start) {
  // The grid line after an item counts as part of it. With columns of 64, a line of 1, one fixed
  // column and First at 3, position 70 falls past the fixed 0..64 into column 3, and Start
  // receives 65. Start stays untouched when the result is -1.
  if (Pos < 0) return -1;
  Integer At = 0;
  for (Integer I = 0; I < V.Fixed; ++I) {
    const Integer S = V.Axis.Size(I) + V.Line;
    if (Pos < At + S) {
      if (Start) *Start = At;
      return I;
    }
    At += S;
  }
  for (Integer I = V.First; I < V.Axis.Count(); ++I) {
    const Integer S = V.Axis.Size(I) + V.Line;
    if (Pos < At + S) {
      if (Start) *Start = At;
      return I;
    }
    At += S;
    // Items that begin past the client edge are not looked at, so a drag beyond the last item on
    // screen gives -1.
    if (At > V.Client) break;
  }
  return -1;
}

// The client space taken by the fixed items, with one grid line after each.
Integer TCustomGrid::FixedExtent(const TAxisView& V) { return static_cast<Integer>(V.Axis.Offset(V.Fixed)) + V.Fixed * V.Line; }

// The last index that is at least partly on screen. With a client of 200, one fixed column and
// columns of 64 plus a line of 1, scrolling from 1, the ends fall at 130, 195 and 260, so the
// result is 3.
Integer TCustomGrid::LastShown(const TAxisView& V) {
  Integer At = FixedExtent(V);
  for (Integer I = V.First; I < V.Axis.Count(); ++I) {
    At += V.Axis.Size(I) + V.Line;
    if (At >= V.Client) return I;
  }
  return V.Axis.Count() - 1;
}

// Counts the scrolling items that fit completely. The line after an item is added after the test,
// so an item whose line alone is cut off still counts. At least 1 is returned, so that paging
// moves even when no item fits.
Integer TCustomGrid::WhollyShown(const TAxisView& V) {
  Integer At = FixedExtent(V), N = 0;
  for (Integer I = V.First; I < V.Axis.Count(); ++I) {
    At += V.Axis.Size(I);
    if (At > V.Client) break;
    At += V.Line;
    ++N;
  }
  return std::max(N, 1);
}

// The largest first scrolling index that still fills the client: walks up
// from the last index while the items fit beside the fixed ones.
Integer TCustomGrid::MaxFirst(const TAxisView& V) {
  const Integer Room = V.Client - FixedExtent(V), Last = V.Axis.Count() - 1;
  Integer Used = 0, I = Last;
  while (I > V.Fixed) {
    const Integer S = V.Axis.Size(I) + V.Line;
    if (Used + S > Room) break;
    Used += S;
    --I;
  }
  // The loop stops either at the first item that does not fit or at the first scrolling one, which
  // it has not tested, so the step back depends on the test here. With room for 135 and ten items
  // of 65, it stops at 7 and the result is 8. A last item too big for the room stays as it is.
  if (I < Last && Used + V.Axis.Size(I) + V.Line > Room) ++I;
  return std::max(std::min(I, Last), V.Fixed);
}

// The first scrolling index that shows Index wholly (or as the first).
Integer TCustomGrid::FirstToShow(const TAxisView& V, Integer Index) {
  // A fixed item is on screen anyway, so nothing scrolls for it. An item before the first becomes
  // the first.
  if (Index < V.Fixed) return V.First;
  if (Index < V.First) return Index;
  const Integer Room = V.Client - FixedExtent(V);
  Integer First = V.First;
  // The space from First to the end of Index with its lines. Items leave at the front until it
  // fits: with room for 135 and items of 65, First at 1 and Index at 4, the span falls from 260
  // through 195 to 130, and First becomes 3. An item larger than the room ends up first.
  Int64 Span = V.Axis.Offset(Index + 1) - V.Axis.Offset(First) + Int64(Index + 1 - First) * V.Line;
  while (Span > Room && First < Index) {
    Span -= V.Axis.Size(First) + V.Line;
    ++First;
  }
  return First;
}

Integer TCustomGrid::RowAtY(Integer Y, Integer* Top) { return IndexAt(View(false), Y, Top); }
Integer TCustomGrid::ColAtX(Integer X, Integer* Left) {
  if (!UseRightToLeftAlignment()) return IndexAt(View(true), X, Left);
  // Right to left: the column at the mirrored point, and its left edge on screen.
  const Integer W = ClientWidth();
  Integer Start = 0;
  const Integer C = IndexAt(View(true), W - 1 - X, &Start);
  if (C >= 0 && Left) *Left = W - Start - FCols.Size(C);
  return C;
}

// Lets the other methods lay out from left to right and mirror the result at the end. Left and
// right change places, so the rectangle keeps a positive width.
TRect TCustomGrid::LayoutRect(const TRect& R) {
  if (!UseRightToLeftAlignment()) return R;
  const Integer W = ClientWidth();
  return {W - R.Right, R.Top, W - R.Left, R.Bottom};
}
Integer TCustomGrid::LastVisibleRow() { return LastShown(View(false)); }
Integer TCustomGrid::LastVisibleCol() { return LastShown(View(true)); }
Integer TCustomGrid::VisibleRowCount() { return WhollyShown(View(false)); }
Integer TCustomGrid::VisibleColCount() { return WhollyShown(View(true)); }
Integer TCustomGrid::MaxTopRow() { return MaxFirst(View(false)); }
Integer TCustomGrid::MaxLeftCol() { return MaxFirst(View(true)); }

// The cell's rectangle in client pixels, without its grid lines. It is empty for a cell outside
// the grid or scrolled out of view, and callers test for that by comparing the edges.
TRect TCustomGrid::CellRect(Integer ACol, Integer ARow) {
  if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount()) return {};
  if ((ACol >= FFixedCols && (ACol < FTopLeft.X || ACol > LastVisibleCol())) ||
      (ARow >= FFixedRows && (ARow < FTopLeft.Y || ARow > LastVisibleRow())))
    return {};
  // A scrolling cell stands after the fixed part, at its distance from the first scrolling one.
  // The offsets are 64-bit because far down a tall grid they can be large even though their
  // difference is small.
  const Int64 X = ACol < FFixedCols ? ColOffset(ACol) : FixedWidth() + ColOffset(ACol) - ColOffset(FTopLeft.X);
  const Int64 Y = ARow < FFixedRows ? RowOffset(ARow) : FixedHeight() + RowOffset(ARow) - RowOffset(FTopLeft.Y);
  const Integer L = static_cast<Integer>(X), T = static_cast<Integer>(Y);
  return LayoutRect({L, T, L + FCols.Size(ACol), T + FRows.Size(ARow)});
}

void TCustomGrid::MouseToCell(Integer X, Integer Y, Integer& ACol, Integer& ARow) {
  ACol = ColAtX(X);
  ARow = RowAtY(Y);
  // A point outside in one direction gives -1 for both, so a caller has to test one of them only.
  if (ACol < 0 || ARow < 0) ACol = ARow = -1;
}

TGridCoord TCustomGrid::MouseCoord(Integer X, Integer Y) {
  TGridCoord C;
  MouseToCell(X, Y, C.X, C.Y);
  return C;
}

// ---------------------------------------------------------------- scrolling

void TCustomGrid::SetTopRow(Integer Value) {
  // The value is held between the first scrolling row and the last useful top row, so callers may
  // pass a position beyond either end. An unchanged row raises no event.
  Value = std::clamp(Value, std::min(FFixedRows, RowCount() - 1), std::max(FFixedRows, MaxTopRow()));
  if (Value == FTopLeft.Y) return;
  FTopLeft.Y = Value;
  TopLeftChanged();
}

void TCustomGrid::SetLeftCol(Integer Value) {
  Value = std::clamp(Value, std::min(FFixedCols, ColCount() - 1), std::max(FFixedCols, MaxLeftCol()));
  if (Value == FTopLeft.X) return;
  FTopLeft.X = Value;
  TopLeftChanged();
}

// The event comes last, so a handler finds the scroll bars and the editor already in their new
// places.
void TCustomGrid::TopLeftChanged() {
  UpdateScrollRange();
  UpdateEdit();
  Invalidate();
  if (FOnTopLeftChanged) FOnTopLeftChanged(this);
}

// For changes that have already altered FRows directly, past SetCount. It brings the fixed count,
// current row, anchor and top row back within the new count, without asking SelectCell or calling
// CountChanging.
void TCustomGrid::RowsRearranged() {
  const Integer N = RowCount();
  if (FFixedRows >= N) FFixedRows = N - 1;
  const Integer Low = std::min(FFixedRows, N - 1);
  FCurrent.Y = std::clamp(FCurrent.Y, Low, N - 1);
  FAnchor.Y = std::clamp(FAnchor.Y, Low, N - 1);
  FTopLeft.Y = std::clamp(FTopLeft.Y, Low, std::max(FFixedRows, MaxTopRow()));
  UpdateScrollRange();
  UpdateEdit();
  Invalidate();
}

void TCustomGrid::UpdateScrollRange() {
  // Setting a bar can change the client size, and WM_SIZE calls this method again; the counter
  // stops that second entry.
  if (!HandleAllocated() || FUpdatingScroll) return;
  ++FUpdatingScroll;
  auto SetBar = [&](Integer Bar, Integer Pos, Integer First, Integer Max) {
    SCROLLINFO SI;
    SI.fMask = SIF_ALL;
    SI.nMin = 0;
    SI.nPage = 0;
    // With nothing to scroll the range is left empty, which also avoids a division by zero below.
    if (Max <= First) {
      SI.nMax = 0;
      SI.nPos = 0;
    } else {
      SI.nMax = ScrollRange;
      // Maps the first index onto 0..127. With First 1, Max 101 and Pos 51 this is 50 * 127 / 100
      // = 63. The product is 64-bit so that a tall grid does not overflow it.
      SI.nPos = static_cast<Integer>((Int64(Pos - First) * ScrollRange) / (Max - First));
    }
    SetScrollInfo(Handle(), Bar, SI, true);
  };
  if (FScrollBars == ssVertical || FScrollBars == ssBoth) SetBar(SB_VERT, FTopLeft.Y, FFixedRows, MaxTopRow());
  if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) SetBar(SB_HORZ, FTopLeft.X, FFixedCols, MaxLeftCol());
  --FUpdatingScroll;
}

void TCustomGrid::ScrollMessage(TMessage& Message, bool Vertical) {
  const Integer First = Vertical ? FFixedRows : FFixedCols;
  const Integer Max = Vertical ? MaxTopRow() : MaxLeftCol();
  const Integer Page = Vertical ? VisibleRowCount() : VisibleColCount();
  Integer Pos = Vertical ? FTopLeft.Y : FTopLeft.X;
  const Integer Code = LOWORD(Message.WParam);
  switch (Code) {
    case SB_LINEUP: --Pos; break;
    case SB_LINEDOWN: ++Pos; break;
    case SB_PAGEUP: Pos -= Page; break;
    case SB_PAGEDOWN: Pos += Page; break;
    case SB_THUMBTRACK:
      // Without live tracking the position stays as it is during the drag, and the grid moves when
      // the thumb is let go.
      if (!FOptions.Contains(goThumbTracking)) break;
      [[fallthrough]];
    case SB_THUMBPOSITION: {
      const Integer Thumb = std::clamp<Integer>(static_cast<SmallInt>(HIWORD(Message.WParam)), 0, ScrollRange);
      // The reverse of the mapping in UpdateScrollRange, rounded to the nearest index: thumb 63
      // over 100 steps gives (6300 + 63) / 127 = 50, so a thumb left in place maps back to the
      // same row here. Beyond 127 steps the thumb cannot reach every index.
      Pos = First + static_cast<Integer>((Int64(Max - First) * Thumb + ScrollRange / 2) / ScrollRange);
      break;
    }
    case SB_TOP: Pos = First; break;
    case SB_BOTTOM: Pos = Max; break;
    default: break;
  }
  // Pos may lie outside the range after a line or page step; the setters clamp it.
  if (Vertical) SetTopRow(Pos);
  else SetLeftCol(Pos);
  Message.Result = 0;
}

// Scrolls by the least amount that shows the cell. Both directions are worked out before either
// changes, so one TopLeftChanged covers a diagonal move.
void TCustomGrid::ClampInView(Integer ACol, Integer ARow) {
  if (!HandleAllocated() && Width() <= 0) return;
  const TGridCoord TL{FirstToShow(View(true), ACol), FirstToShow(View(false), ARow)};
  if (TL == FTopLeft) return;
  FTopLeft = TL;
  TopLeftChanged();
}

// ---------------------------------------------------------------- selection

TGridRect TCustomGrid::Selection() const {
  // The selection is not stored; it is the rectangle between the anchor and the current cell, in
  // whichever order they stand. Row selection widens it to all the scrolling columns.
  TGridRect R{std::min(FCurrent.X, FAnchor.X), std::min(FCurrent.Y, FAnchor.Y), std::max(FCurrent.X, FAnchor.X),
              std::max(FCurrent.Y, FAnchor.Y)};
  if (FOptions.Contains(goRowSelect)) {
    R.Left = FFixedCols;
    R.Right = ColCount() - 1;
  }
  return R;
}

// The top left becomes the anchor and the bottom right the current cell, which is then scrolled
// into view. The values are used as given, without a range check or a call to SelectCell, so the
// caller must pass cells of the grid.
void TCustomGrid::SetSelection(const TGridRect& Value) {
  const TGridRect Old = Selection();
  FAnchor = {Value.Left, Value.Top};
  FCurrent = {Value.Right, Value.Bottom};
  InvalidateSelection(Old);
  InvalidateSelection(Selection());
  ClampInView(FCurrent.X, FCurrent.Y);
}

// Without a handler a cell may be selected; a handler refuses by setting Result to false.
bool TCustomGrid::SelectCell(Integer ACol, Integer ARow) {
  bool Result = true;
  if (FOnSelectCell) FOnSelectCell(this, ACol, ARow, Result);
  return Result;
}

void TCustomGrid::FocusCell(Integer ACol, Integer ARow, bool MoveAnchor) { MoveCurrent(ACol, ARow, MoveAnchor, true); }

void TCustomGrid::MoveCurrent(Integer ACol, Integer ARow, bool MoveAnchor, bool Show) {
  if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount())
    throw EInvalidGridOperation("Grid index out of range: column " + IntToStr(ACol) + ", row " + IntToStr(ARow));
  // The question comes before anything has changed, so a refusal leaves selection, editor and view
  // as they were.
  if (!SelectCell(ACol, ARow)) return;
  const TGridRect Old = Selection();
  const bool Moved = ACol != FCurrent.X || ARow != FCurrent.Y;
  // The editor closes while FCurrent still names the old cell, since CloseEditor uses FCurrent to
  // restore the text and to report which cell was edited.
  if (Moved && FEditorMode) HideEditor();
  FCurrent = {ACol, ARow};
  // Keeping the anchor stretches the selection. Without range selection the anchor follows, so the
  // selection stays one cell, or one row.
  if (MoveAnchor || !FOptions.Contains(goRangeSelect)) FAnchor = FCurrent;
  // The old selection has to be redrawn to lose its highlight, and the new one to gain it.
  InvalidateSelection(Old);
  InvalidateSelection(Selection());
  if (Show) ClampInView(ACol, ARow);
  if (Moved && FOptions.Contains(goAlwaysShowEditor) && FOptions.Contains(goEditing) && Focused()) ShowEditor();
}

void TCustomGrid::InvalidateRect(const TRect& R) {
  // CellRect gives an empty rectangle for a cell out of view, so calls for such cells end here.
  if (!HandleAllocated() || R.Right <= R.Left || R.Bottom <= R.Top) return;
  // The grid lines stand after the cell: right of it, or left of it right to left.
  const bool Rtl = UseRightToLeftAlignment();
  TRect Full{R.Left - (Rtl ? FGridLineWidth : 0), R.Top, R.Right + (Rtl ? 0 : FGridLineWidth), R.Bottom + FGridLineWidth};
  ::InvalidateRect(Handle(), &Full, false);
}

void TCustomGrid::InvalidateSelection(const TGridRect& Sel) {
  if (!HandleAllocated()) return;
  // The selection is cut to the scrolling cells on screen first, because CellRect gives nothing
  // for a corner out of view and the visible part would then miss its repaint.
  const Integer R0 = std::max(Sel.Top, FTopLeft.Y), R1 = std::min(Sel.Bottom, LastVisibleRow());
  const Integer C0 = std::max(Sel.Left, FTopLeft.X), C1 = std::min(Sel.Right, LastVisibleCol());
  if (R0 > R1 || C0 > C1) return;
  const TRect A = CellRect(C0, R0), B = CellRect(C1, R1);
  // From right to left the first column stands to the right of the last, so the outer edges are
  // taken by comparison.
  InvalidateRect({std::min(A.Left, B.Left), A.Top, std::max(A.Right, B.Right), B.Bottom});
}

void TCustomGrid::InvalidateCell(Integer ACol, Integer ARow) { InvalidateRect(CellRect(ACol, ARow)); }

void TCustomGrid::InvalidateRow(Integer ARow) {
  if (!HandleAllocated()) return;
  const TRect R = CellRect(0, ARow);
  InvalidateRect({0, R.Top, ClientWidth(), R.Bottom});
}

void TCustomGrid::InvalidateCol(Integer ACol) {
  if (!HandleAllocated()) return;
  const TRect R = CellRect(ACol, 0);
  InvalidateRect({R.Left, 0, R.Right, ClientHeight()});
}

// ---------------------------------------------------------------- moves

void TCustomGrid::MoveColumn(Integer FromIndex, Integer ToIndex) {
  if (FromIndex < 0 || ToIndex < 0 || FromIndex >= ColCount() || ToIndex >= ColCount())
    throw EInvalidGridOperation("Grid index out of range: column " + IntToStr(FromIndex) + " to " + IntToStr(ToIndex));
  if (FromIndex == ToIndex) return;
  // The contents move before the notification, so a handler of OnColumnMoved finds the cells in
  // their new order.
  MoveCellContents(true, FromIndex, ToIndex);
  ColumnMoved(FromIndex, ToIndex);
  Invalidate();
}

void TCustomGrid::MoveRow(Integer FromIndex, Integer ToIndex) {
  if (FromIndex < 0 || ToIndex < 0 || FromIndex >= RowCount() || ToIndex >= RowCount())
    throw EInvalidGridOperation("Grid index out of range: row " + IntToStr(FromIndex) + " to " + IntToStr(ToIndex));
  if (FromIndex == ToIndex) return;
  MoveCellContents(false, FromIndex, ToIndex);
  RowMoved(FromIndex, ToIndex);
  Invalidate();
}

void TCustomGrid::ColumnMoved(Integer FromIndex, Integer ToIndex) {
  if (FOnColumnMoved) FOnColumnMoved(this, FromIndex, ToIndex);
}

void TCustomGrid::RowMoved(Integer FromIndex, Integer ToIndex) {
  if (FOnRowMoved) FOnRowMoved(this, FromIndex, ToIndex);
}

// Moves the column to the end and then cuts the count, so the others close up in order. An
// OnColumnMoved handler hears of this move too, unless the column was already last.
void TCustomGrid::DeleteColumn(Integer ACol) {
  MoveColumn(ACol, ColCount() - 1);
  SetColCount(ColCount() - 1);
}

void TCustomGrid::DeleteRow(Integer ARow) {
  MoveRow(ARow, RowCount() - 1);
  SetRowCount(RowCount() - 1);
}

// ---------------------------------------------------------------- editor

std::string TCustomGrid::GetEditText(Integer ACol, Integer ARow) {
  std::string Result;
  if (FOnGetEditText) FOnGetEditText(this, ACol, ARow, Result);
  return Result;
}

void TCustomGrid::SetEditText(Integer ACol, Integer ARow, const std::string& Value) {
  if (FOnSetEditText) FOnSetEditText(this, ACol, ARow, Value);
}

std::string TCustomGrid::GetEditMask(Integer ACol, Integer ARow) {
  std::string Result;
  if (FOnGetEditMask) FOnGetEditMask(this, ACol, ARow, Result);
  return Result;
}

// Editing needs goEditing, a current cell outside the fixed part, no row selection, and a grid
// that is not open in a designer.
bool TCustomGrid::CanEditShow() {
  return FOptions.Contains(goEditing) && !FOptions.Contains(goRowSelect) && FCurrent.X >= FFixedCols &&
         FCurrent.Y >= FFixedRows && !ComponentState().Contains(csDesigning);
}

TInplaceEdit* TCustomGrid::CreateEditor() { return new TInplaceEdit(this); }

void TCustomGrid::SetEditorMode(bool Value) {
  if (Value) ShowEditor();
  else HideEditor();
}

// Opens the editor on the current cell, or does nothing if CanEditShow refuses, so callers that
// need it test FEditorMode afterwards. The order is load, remember, scroll, place, focus.
void TCustomGrid::ShowEditor() {
  if (!CanEditShow()) return;
  // One editor is made on first use and kept for later cells.
  if (!FInplaceEdit) {
    FInplaceEdit = CreateEditor();
    FInplaceEdit->FGrid = this;
    FInplaceEdit->SetParent(this);
  }
  FEditorMode = true;
  FInplaceShowing = true;
  FInplaceEdit->SetFont(Font());
  FInplaceEdit->SetColor(Color());
  FInplaceEdit->FShown = false;  // no SetEditText while the contents load
  FInplaceEdit->UpdateContents();
  // Kept so that Escape can put it back, since edits reach the cell as they are typed.
  FEditOrigText = FInplaceEdit->EditText();
  // Scrolling comes before CellRect, which would give an empty rectangle for a cell out of view.
  ClampInView(FCurrent.X, FCurrent.Y);
  FInplaceEdit->Move(CellRect(FCurrent.X, FCurrent.Y));
  FInplaceEdit->SelectAll();
  if (Focused() || (HandleAllocated() && GetFocus() == nullptr)) FInplaceEdit->SetFocus();
  else if (Showing()) FInplaceEdit->SetFocus();
  FInplaceShowing = false;
}

void TCustomGrid::HideEditor() { CloseEditor(false); }

void TCustomGrid::CloseEditor(bool Cancel) {
  if (!FEditorMode) return;
  // Cleared first, because the focus changes below can lead back here, and the second call then
  // returns at once.
  FEditorMode = false;
  if (!FInplaceEdit) return;
  // Both are read before the hiding changes them.
  const bool HadFocus = FInplaceEdit->Focused();
  const bool Shown = FInplaceEdit->FShown;
  FInplaceEdit->FShown = false;
  // FShown is already false, so the old text goes to the grid by this call alone.
  if (Cancel && Shown) SetEditText(FCurrent.X, FCurrent.Y, FEditOrigText);
  FInplaceEdit->Hide();
  // The focus returns to the grid only if the editor had it; otherwise the user has gone to
  // another control and should stay there.
  if (HadFocus && CanFocus()) SetFocus();
  if (Shown) EditorHidden(FCurrent.X, FCurrent.Y, Cancel);
}

void TCustomGrid::UpdateEdit() {
  if (!FEditorMode || !FInplaceEdit || !FInplaceEdit->FShown) return;
  const TRect R = CellRect(FCurrent.X, FCurrent.Y);
  // A cell scrolled out of view shrinks its editor to nothing without ending the edit, and
  // scrolling back restores the size.
  if (R.Right <= R.Left) FInplaceEdit->SetBounds(0, 0, 0, 0);
  else FInplaceEdit->SetBounds(R.Left, R.Top, R.Width(), R.Height());
}

void TCustomGrid::DoExit() {
  TCustomControl::DoExit();
  // Opening the editor takes the focus from the grid, so a focus that went to the editor must not
  // close it.
  if (!FOptions.Contains(goAlwaysShowEditor) && FInplaceEdit && !FInplaceEdit->Focused()) HideEditor();
}

// ---------------------------------------------------------------- painting

void TCustomGrid::Paint() {
  TCanvas* C = Canvas();
  const TRect Client = ClientRect();
  const TGridRect Sel = Selection();
  const bool HasFocus = Focused();
  const TRect Clip = C->ClipRect();
  Integer MaxX = 0, MaxY = 0;

  // Paints a run of rows from Y0 down and returns the position after the last. It serves first the
  // fixed rows and then the scrolling ones. The loops stop at the client's edge, so a tall grid
  // costs no more than the rows on screen.
  auto PaintRows = [&](Integer RFirst, Integer RLast, Integer Y0) {
    Integer Y = Y0;
    for (Integer R = RFirst; R <= RLast && Y < Client.Bottom; ++R) {
      const Integer H = FRows.Size(R);
      // A row outside the clip is skipped but still advances Y, or the rows after it would be
      // drawn too high.
      if (Y + H + FGridLineWidth > Clip.Top && Y < Clip.Bottom) {
        Integer X = 0;
        auto PaintCol = [&](Integer Col) {
          const Integer W = FCols.Size(Col);
          const TRect Span = LayoutRect({X, Y, X + W + FGridLineWidth, Y + H});
          if (Span.Right > Clip.Left && Span.Left < Clip.Right) {
            const TRect Cell = LayoutRect({X, Y, X + W, Y + H});
            TGridDrawState State;
            const bool Fixed = Col < FFixedCols || R < FFixedRows;
            if (Fixed) State.Include(gdFixed);
            else {
              const bool Current = Col == FCurrent.X && R == FCurrent.Y;
              if (Current && HasFocus) State.Include(gdFocused);
              // The current cell is left out of the highlight so that it stands out in a range,
              // unless goDrawFocusSelected or row selection asks for it.
              if (Sel.Contains(Col, R) && (!Current || FOptions.Contains(goDrawFocusSelected) ||
                                           FOptions.Contains(goRowSelect)))
                State.Include(gdSelected);
            }
            if (FDefaultDrawing) {
              TBrush* B = C->Brush();
              B->SetStyle(bsSolid);
              B->SetColor(Fixed ? FFixedColor : State.Contains(gdSelected) ? clHighlight : Color());
              C->FillRect(Cell);
            }
            // The cell is drawn after its background and before its lines, so a handler can paint
            // over the first and the lines stay on top.
            DrawCell(Col, R, Cell, State);
            if (FGridLineWidth > 0) {
              const bool Horz = FOptions.Contains(Fixed ? goFixedHorzLine : goHorzLine);
              const bool Vert = FOptions.Contains(Fixed ? goFixedVertLine : goVertLine);
              TBrush* B = C->Brush();
              B->SetStyle(bsSolid);
              B->SetColor(Fixed ? clBlack : clSilver);
              // The lines lie after the cell, right and below, and both run through the crossing
              // point, so no gap is left at the corner.
              if (Vert) C->FillRect(LayoutRect({X + W, Y, X + W + FGridLineWidth, Y + H + FGridLineWidth}));
              if (Horz) C->FillRect(LayoutRect({X, Y + H, X + W + FGridLineWidth, Y + H + FGridLineWidth}));
            }
          }
          X += W + FGridLineWidth;
        };
        for (Integer Col = 0; Col < FFixedCols && X < Client.Right; ++Col) PaintCol(Col);
        for (Integer Col = FTopLeft.X; Col < ColCount() && X < Client.Right; ++Col) PaintCol(Col);
        MaxX = std::max(MaxX, X);
      }
      Y += H + FGridLineWidth;
    }
    MaxY = std::max(MaxY, Y);
    return Y;
  };
  const Integer YAfterFixed = PaintRows(0, FFixedRows - 1, 0);
  PaintRows(FTopLeft.Y, RowCount() - 1, YAfterFixed);
  if (MaxX == 0) {  // no row was in the clip: the width of the columns shown
    Integer X = FixedWidth();
    for (Integer Col = FTopLeft.X; Col < ColCount() && X < Client.Right; ++Col) X += FCols.Size(Col) + FGridLineWidth;
    MaxX = X;
  }
  // The area past the last column and row.
  TBrush* B = C->Brush();
  B->SetStyle(bsSolid);
  B->SetColor(Color());
  // The right strip takes the full height and the lower one ends at MaxX, so they do not overlap
  // and together cover what the cells leave free.
  if (MaxX < Client.Right) C->FillRect(LayoutRect({MaxX, 0, Client.Right, Client.Bottom}));
  if (MaxY < Client.Bottom) C->FillRect(LayoutRect({0, MaxY, std::min(MaxX, Client.Right), Client.Bottom}));
  // The focus frame comes last so that no cell is painted over it. An open editor shows the
  // current cell by itself.
  if (HasFocus && !FEditorMode && !FOptions.Contains(goRowSelect)) {
    const TRect F = CellRect(FCurrent.X, FCurrent.Y);
    if (F.Right > F.Left && FCurrent.X >= FFixedCols && FCurrent.Y >= FFixedRows) C->DrawFocusRect(F);
  }
}

void TCustomGrid::DrawCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState AState) {
  if (FOnDrawCell) FOnDrawCell(this, ACol, ARow, ARect, AState);
}

// ---------------------------------------------------------------- keyboard

void TCustomGrid::KeyDown(Word& Key, TShiftState Shift) {
  // The base class goes first, and a key set to 0 there is treated as used up.
  TCustomControl::KeyDown(Key, Shift);
  if (Key == 0) return;
  const bool Ctrl = Shift.Contains(ssCtrl);
  const bool Extend = Shift.Contains(ssShift) && FOptions.Contains(goRangeSelect);
  TGridCoord To = FCurrent;
  const Integer FirstCol = std::min(FFixedCols, ColCount() - 1), FirstRow = std::min(FFixedRows, RowCount() - 1);
  const Integer LastCol = ColCount() - 1, LastRow = RowCount() - 1;
  bool Move = true;
  switch (Key) {
    case VK_UP: --To.Y; break;
    case VK_DOWN: ++To.Y; break;
    case VK_LEFT:
      // With whole rows selected, Left and Right scroll the view by one column, since the current
      // column has no visible meaning.
      if (FOptions.Contains(goRowSelect)) {
        SetLeftCol(FTopLeft.X - 1);
        Move = false;
      } else --To.X;
      break;
    case VK_RIGHT:
      if (FOptions.Contains(goRowSelect)) {
        SetLeftCol(FTopLeft.X + 1);
        Move = false;
      } else ++To.X;
      break;
    case VK_NEXT: {
      const Integer Page = VisibleRowCount();
      To.Y += Page;
      // The view moves a whole page along with the cell. Near the end, where a full page is not
      // left, the target is clamped below and the move itself scrolls as far as needed.
      if (To.Y <= LastRow) SetTopRow(FTopLeft.Y + Page);
      break;
    }
    case VK_PRIOR: {
      const Integer Page = VisibleRowCount();
      To.Y -= Page;
      SetTopRow(FTopLeft.Y - Page);
      break;
    }
    case VK_HOME:
      if (Ctrl) To = {FirstCol, FirstRow};
      else To.X = FirstCol;
      break;
    case VK_END:
      if (Ctrl) To = {LastCol, LastRow};
      else To.X = LastCol;
      break;
    case VK_TAB:
      if (!FOptions.Contains(goTabs)) return;
      // Tab runs through the scrolling cells row by row and wraps around at the ends. In a grid of
      // 5 by 5 with one fixed row and column, Tab at column 4, row 4 goes to 1, 1, and Shift+Tab
      // goes the other way.
      if (Shift.Contains(ssShift)) {
        if (--To.X < FirstCol) {
          To.X = LastCol;
          if (--To.Y < FirstRow) To.Y = LastRow;
        }
      } else if (++To.X > LastCol) {
        To.X = FirstCol;
        if (++To.Y > LastRow) To.Y = FirstRow;
      }
      Key = 0;
      MoveCurrent(To.X, To.Y, true, true);
      return;
    case VK_F2:
      ShowEditor();
      Key = 0;
      return;
    case VK_RETURN:
      // Enter opens and closes the editor by turns. Closing here keeps the text, while Escape puts
      // the old text back.
      if (FEditorMode) HideEditor();
      else if (FOptions.Contains(goEditing)) ShowEditor();
      Key = 0;
      return;
    case VK_ESCAPE:
      if (FEditorMode && FInplaceEdit) {
        // The text the cell had before editing goes back.
        CloseEditor(true);
        Key = 0;
      }
      return;
    default: return;
  }
  if (!Move) return;
  To.X = std::clamp(To.X, FirstCol, LastCol);
  To.Y = std::clamp(To.Y, FirstRow, LastRow);
  // At an edge without Shift nothing moves, so SelectCell is not asked about the cell that is
  // already current.
  if (To == FCurrent && !Extend) return;
  // With Shift the anchor stays, so the selection grows or shrinks from it.
  MoveCurrent(To.X, To.Y, !Extend, true);
}

void TCustomGrid::KeyPress(char16_t& Key) {
  TCustomControl::KeyPress(Key);
  // Typing on a cell opens its editor. Characters below 32 are control keys and do not count as
  // typing.
  if (Key == 0 || Key < 32 || !FOptions.Contains(goEditing) || FEditorMode) return;
  if (!CanEditShow() || !CanEditAcceptKey(Key)) return;
  ShowEditor();
  // ShowEditor may have refused; the key then stays as it was.
  if (FEditorMode && FInplaceEdit) {
    // The typed character replaces the editor's selected text.
    FInplaceEdit->Perform(WM_CHAR, Key, 0);
    Key = 0;
  }
}

// ---------------------------------------------------------------- mouse

void TCustomGrid::CalcSizingState(Integer X, Integer Y, TGridState& State, Integer& Index, Integer& SizingPos,
                                  Integer& SizingOfs) {
  // Tells whether a point is on a border that can be dragged, and of which item. SizingPos and
  // SizingOfs are filled in only when State is not gsNormal, so callers have to look at State
  // first.
  State = gsNormal;
  Index = -1;
  constexpr Integer Zone = 3;
  const bool InFixedRows = Y < FixedHeight(), InFixedCols = X < FixedWidth();
  if (FOptions.Contains(goColSizing) && InFixedRows) {
    Integer Left = 0;
    const Integer C = ColAtX(X, &Left);
    if (C >= 0) {
      const Integer Right = Left + FCols.Size(C);
      // The last pixels of a column and its line size that column, and the first pixels of the
      // next size it too, which makes the border easier to hit. For a column from 65 to 129, X of
      // 126 to 129 hits it from inside and 130 to 132 from the next column.
      if (X >= Right - Zone) {
        State = gsColSizing;
        Index = C;
      } else if (X < Left + Zone && C > 0 && C != FTopLeft.X && C != 0) {
        State = gsColSizing;
        Index = C - 1;
      }
      if (State == gsColSizing) {
        const TRect R = CellRect(Index, 0);
        SizingPos = R.Right;
        // How far the pointer is from the border. MouseUp subtracts it, so the border does not
        // jump to the pointer when the drag starts off centre.
        SizingOfs = X - R.Right;
        return;
      }
    }
  }
  if (FOptions.Contains(goRowSizing) && InFixedCols) {
    Integer Top = 0;
    const Integer R = RowAtY(Y, &Top);
    if (R >= 0 && Y >= Top + FRows.Size(R) - Zone) {
      State = gsRowSizing;
      Index = R;
      SizingPos = Top + FRows.Size(R);
      SizingOfs = Y - SizingPos;
    }
  }
}

void TCustomGrid::DrawSizingLine() {}

void TCustomGrid::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // A press takes the focus for the grid unless its own editor has it.
  if (CanFocus() && !Focused() && !(FInplaceEdit && FInplaceEdit->Focused())) {
    SetFocus();
    // The focus change sent the focus back into an editor of the grid's own
    // (an edit refused as it ended reopened it): the press goes no further.
    if (!Focused()) {
      HWND Now = GetFocus();
      if (Now && HandleAllocated() && IsChild(Handle(), Now)) return;
    }
  }
  if (Button == mbLeft) {
    TGridState State;
    Integer Index, Pos, Ofs;
    CalcSizingState(X, Y, State, Index, Pos, Ofs);
    if (State != gsNormal) {
      FGridState = State;
      FSizingIndex = Index;
      // Starting from the pointer makes a press and release without movement give the old size
      // again.
      FSizingPos = State == gsColSizing ? X : Y;
      FSizingOfs = Ofs;
    } else {
      const TGridCoord Cell = MouseCoord(X, Y);
      if (Cell.X >= 0) {
        // A press on a fixed row above a scrolling column starts a column move; the next branch
        // does the same for rows. The target starts as the source, so a plain click moves nothing.
        if (Cell.Y < FFixedRows && Cell.X >= FFixedCols && FOptions.Contains(goColMoving)) {
          FGridState = gsColMoving;
          FMoveIndex = FMovePos = Cell.X;
        } else if (Cell.X < FFixedCols && Cell.Y >= FFixedRows && FOptions.Contains(goRowMoving)) {
          FGridState = gsRowMoving;
          FMoveIndex = FMovePos = Cell.Y;
        } else if (Cell.X >= FFixedCols && Cell.Y >= FFixedRows) {
          const bool Again = Cell == FCurrent;
          const bool Extend = Shift.Contains(ssShift) && FOptions.Contains(goRangeSelect);
          // The first click on a cell selects it and a second one opens the editor.
          if (Again && FOptions.Contains(goEditing) && !Extend) {
            ShowEditor();
          } else {
            MoveCurrent(Cell.X, Cell.Y, !Extend, true);
            if (FOptions.Contains(goRangeSelect)) FGridState = gsSelecting;
          }
        }
      }
    }
    // With the capture set, moves and the release arrive even outside the window, so a drag does
    // not stay open.
    if (FGridState != gsNormal) SetMouseCapture(true);
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomGrid::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  switch (FGridState) {
    case gsSelecting: {
      const TGridCoord Cell = MouseCoord(X, Y);
      // Dragging moves the current cell and leaves the anchor. Points outside the cells give -1
      // and fail the comparison, and staying on one cell asks SelectCell just once.
      if (Cell.X >= FFixedCols && Cell.Y >= FFixedRows && !(Cell == FCurrent)) MoveCurrent(Cell.X, Cell.Y, false, true);
      break;
    }
    // The new size applies when the button is released.
    case gsColSizing: FSizingPos = X; break;
    case gsRowSizing: FSizingPos = Y; break;
    case gsColMoving: {
      const Integer C = ColAtX(X);
      if (C >= FFixedCols) FMovePos = C;
      break;
    }
    case gsRowMoving: {
      const Integer R = RowAtY(Y);
      if (R >= FFixedRows) FMovePos = R;
      break;
    }
    default: {
      TGridState State;
      Integer Index, Pos, Ofs;
      CalcSizingState(X, Y, State, Index, Pos, Ofs);
      ::SetCursor(LoadCursor(0, State == gsColSizing ? IDC_SIZEWE : State == gsRowSizing ? IDC_SIZENS : IDC_ARROW));
      break;
    }
  }
  TCustomControl::MouseMove(Shift, X, Y);
}

void TCustomGrid::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // The state is reset before the move or resize, so code called from those finds the grid at
  // rest.
  const TGridState State = FGridState;
  FGridState = gsNormal;
  if (State != gsNormal) SetMouseCapture(false);
  if (State == gsColMoving && FMovePos != FMoveIndex && FMovePos >= 0) MoveColumn(FMoveIndex, FMovePos);
  if (State == gsRowMoving && FMovePos != FMoveIndex && FMovePos >= 0) MoveRow(FMoveIndex, FMovePos);
  FMoveIndex = FMovePos = -1;
  if (State == gsColSizing && FSizingIndex >= 0 && FSizingIndex < ColCount()) {
    const Integer Left = FSizingIndex < FFixedCols ? static_cast<Integer>(ColOffset(FSizingIndex))
                                                   : CellRect(FSizingIndex, 0).Left;
    // The new size is the border's place less the item's start. A column from 65 to 129, pressed
    // at 127 and released at 147, has an offset of -2, so the width becomes 147 + 2 - 65 = 84.
    // Dragging past the start gives zero and hides the column.
    SetColWidths(FSizingIndex, std::max(0, FSizingPos - FSizingOfs - Left));
  } else if (State == gsRowSizing && FSizingIndex >= 0 && FSizingIndex < RowCount()) {
    const Integer Top = FSizingIndex < FFixedRows ? static_cast<Integer>(RowOffset(FSizingIndex))
                                                  : CellRect(0, FSizingIndex).Top;
    SetRowHeights(FSizingIndex, std::max(0, FSizingPos - FSizingOfs - Top));
  }
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

bool TCustomGrid::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  if (TCustomControl::DoMouseWheelDown(Shift, MousePos)) return true;
  // The wheel moves the current cell by one row and drops a range selection; the view follows if
  // it has to. The wheel counts as handled even at the last row.
  if (FCurrent.Y < RowCount() - 1) MoveCurrent(FCurrent.X, FCurrent.Y + 1, true, true);
  return true;
}

bool TCustomGrid::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  if (TCustomControl::DoMouseWheelUp(Shift, MousePos)) return true;
  if (FCurrent.Y > FFixedRows) MoveCurrent(FCurrent.X, FCurrent.Y - 1, true, true);
  return true;
}

// ---------------------------------------------------------------- messages

void TCustomGrid::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETDLGCODE:
      Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | (FOptions.Contains(goTabs) ? Cardinal(DLGC_WANTTAB) : 0u);
      // With editing on, Enter and Escape are needed here as well, so a dialog must not take them
      // for its buttons.
      if (FOptions.Contains(goEditing)) Message.Result |= DLGC_WANTALLKEYS;
      return;
    case WM_VSCROLL:
      // A nonzero LParam means that the message comes from a separate scroll bar control and not
      // from the grid's own bar.
      if (Message.LParam != 0) break;
      ScrollMessage(Message, true);
      return;
    case WM_HSCROLL:
      if (Message.LParam != 0) break;
      ScrollMessage(Message, false);
      return;
    case WM_SIZE:
      TCustomControl::Dispatch(Message);
      // Setting the present values again clamps them: a larger client lowers the largest useful
      // first row and column. The base class has to handle the message first, so that the new
      // client size is known.
      SetTopRow(FTopLeft.Y);
      SetLeftCol(FTopLeft.X);
      UpdateScrollRange();
      UpdateEdit();
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      TCustomControl::Dispatch(Message);
      // The focus changes how the current cell is drawn.
      InvalidateCell(FCurrent.X, FCurrent.Y);
      return;
    case WM_LBUTTONDBLCLK:
      TCustomControl::Dispatch(Message);
      if (FOptions.Contains(goEditing) && !FEditorMode) ShowEditor();
      return;
    default: break;
  }
  TCustomControl::Dispatch(Message);
}

// Column widths and row heights are stored beside the published properties
// as lists, only when some size differs from the default.
void TCustomGrid::DefineProperties(TFiler* Filer) {
  TCustomControl::DefineProperties(Filer);
  // The position in the list is the index. Values past the count are still read, so that the end
  // of the list is reached, but they are dropped. The count and the default size must therefore be
  // set before the list is read; a later change of the default would also clear these sizes.
  auto ReadSizes = [](TReader* Reader, TGridAxis& Axis) {
    Reader->ReadListBegin();
    Integer I = 0;
    while (!Reader->EndOfList()) {
      const Integer V = Reader->ReadInteger();
      if (I < Axis.Count()) Axis.SetSize(I, std::max(0, V));
      ++I;
    }
    Reader->ReadListEnd();
  };
  auto WriteSizes = [](TWriter* Writer, const TGridAxis& Axis) {
    Writer->WriteListBegin();
    // Default sizes are written too, because a value is matched to its item by position alone.
    for (Integer I = 0; I < Axis.Count(); ++I) Writer->WriteInteger(Axis.Size(I));
    Writer->WriteListEnd();
  };
  Filer->DefineProperty(
      "ColWidths", [this, ReadSizes](TReader* R) { ReadSizes(R, FCols); ColWidthsChanged(); },
      [this, WriteSizes](TWriter* W) { WriteSizes(W, FCols); }, FCols.HasOwnSizes());
  Filer->DefineProperty(
      "RowHeights", [this, ReadSizes](TReader* R) { ReadSizes(R, FRows); RowHeightsChanged(); },
      [this, WriteSizes](TWriter* W) { WriteSizes(W, FRows); }, FRows.HasOwnSizes());
}

void TCustomGrid::Publish(TPublisher<TCustomGrid>& P) {
  P.Property("BiDiMode", &TCustomGrid::BiDiMode, &TCustomGrid::SetBiDiMode).Default(bdLeftToRight);
  // The counts stand before the fixed numbers. When values are applied in this order, a fixed
  // number is checked against the right count; SetFixed would refuse 7 fixed columns while the
  // count is still 5.
  P.Property("ColCount", &TCustomGrid::ColCount, &TCustomGrid::SetColCount).Default(5);
  P.Property("DefaultColWidth", &TCustomGrid::DefaultColWidth, &TCustomGrid::SetDefaultColWidth).Default(64);
  P.Property("DefaultRowHeight", &TCustomGrid::DefaultRowHeight, &TCustomGrid::SetDefaultRowHeight).Default(24);
  P.Property("DefaultDrawing", &TCustomGrid::DefaultDrawing, &TCustomGrid::SetDefaultDrawing).Default(true);
  P.Property("FixedColor", &TCustomGrid::FixedColor, &TCustomGrid::SetFixedColor)
      .Type(TColorTypeInfo())
      .Default(clBtnFace);
  P.Property("FixedCols", &TCustomGrid::FixedCols, &TCustomGrid::SetFixedCols).Default(1);
  P.Property("RowCount", &TCustomGrid::RowCount, &TCustomGrid::SetRowCount).Default(5);
  P.Property("FixedRows", &TCustomGrid::FixedRows, &TCustomGrid::SetFixedRows).Default(1);
  P.Property("GridLineWidth", &TCustomGrid::GridLineWidth, &TCustomGrid::SetGridLineWidth).Default(1);
  P.Property("Options", &TCustomGrid::Options, &TCustomGrid::SetOptions)
      .Default(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect});
  P.Property("ScrollBars", &TCustomGrid::ScrollBars, &TCustomGrid::SetScrollBars).Default(ssBoth);
  P.Property("BorderStyle", &TCustomGrid::BorderStyle, &TCustomGrid::SetBorderStyle).Default(bsSingle);
  P.Property("OnDrawCell", &TCustomGrid::OnDrawCell, &TCustomGrid::SetOnDrawCell);
  P.Property("OnSelectCell", &TCustomGrid::OnSelectCell, &TCustomGrid::SetOnSelectCell);
  P.Property("OnGetEditText", &TCustomGrid::OnGetEditText, &TCustomGrid::SetOnGetEditText);
  P.Property("OnGetEditMask", &TCustomGrid::OnGetEditMask, &TCustomGrid::SetOnGetEditMask);
  P.Property("OnSetEditText", &TCustomGrid::OnSetEditText, &TCustomGrid::SetOnSetEditText);
  P.Property("OnTopLeftChanged", &TCustomGrid::OnTopLeftChanged, &TCustomGrid::SetOnTopLeftChanged);
  P.Property("OnColumnMoved", &TCustomGrid::OnColumnMoved, &TCustomGrid::SetOnColumnMoved);
  P.Property("OnRowMoved", &TCustomGrid::OnRowMoved, &TCustomGrid::SetOnRowMoved);
}

// ---------------------------------------------------------------- TDrawGrid

TDrawGrid::TDrawGrid(TComponent* AOwner) : TCustomGrid(AOwner) {}

void TDrawGrid::Publish(TPublisher<TDrawGrid>&) {}

// ---------------------------------------------------------------- TCellText

void TCellText::Assign(std::string_view S) {
  // Up to 15 bytes are kept inside the cell, with the length in byte 15, so short texts need no
  // allocation. Longer ones go to a block of their own.
  if (S.size() <= 15) {
    Release();
    Clear();
    if (!S.empty()) std::memcpy(FRaw, S.data(), S.size());
    FRaw[15] = static_cast<char>(S.size());
    return;
  }
  if (S.size() > UINT32_MAX) throw ERangeError("cell text of " + std::to_string(S.size()) + " bytes is too long");
  // The new block is allocated and filled before the old text is released, so a failed allocation
  // leaves the cell as it was.
  char* P = static_cast<char*>(std::malloc(S.size()));
  if (!P) throw std::bad_alloc();
  std::memcpy(P, S.data(), S.size());
  Release();
  Clear();
  FHeap.Ptr = P;
  FHeap.Len = static_cast<uint32_t>(S.size());
  FHeap.Tag = HeapTag;
}

namespace {
// Large blocks come straight from the system, in huge pages where it offers
// them: a million rows of cells then cost a few hundred page faults, not
// tens of thousands. Small blocks use the heap.
TCellText* AllocateCells(size_t Count) {
  const size_t Bytes = Count * sizeof(TCellText);
  if (Bytes >= LargeArrayBytes) return static_cast<TCellText*>(AllocateLargeArray(Bytes));
  // The zeroed memory matters: a cell of zero bytes is an empty short text, so no constructor has
  // to run, and Resize relies on new cells being empty.
  void* P = std::calloc(Count, sizeof(TCellText));
  if (!P) throw std::bad_alloc();
  return static_cast<TCellText*>(P);
}

// Count must be the one used for the allocation, since the size in bytes decides which of the two
// ways of freeing applies.
void FreeCells(TCellText* Data, size_t Count) {
  if (!Data) return;
  const size_t Bytes = Count * sizeof(TCellText);
  if (Bytes >= LargeArrayBytes) FreeLargeArray(Data, Bytes);
  else std::free(Data);
}
}  // namespace

TCellBlock::~TCellBlock() {
  // Frees the texts that lie outside the cells; FreeCells then returns just the array.
  Resize(0);
  FreeCells(FData, FCapacity);
}

// Shrinking frees the texts of the cells cut off but keeps the array, so growing again within the
// capacity allocates nothing.
void TCellBlock::Resize(size_t N) {
  if (N < FSize) {
    for (size_t I = N; I < FSize; ++I) FData[I].Reset();
    FSize = N;
    return;
  }
  if (N > FCapacity) {
    // Growing by half again, say from 100 to 150, keeps the cost of many small steps low. A larger
    // request is met exactly.
    const size_t Cap = std::max(N, FCapacity + FCapacity / 2);
    if (Cap > SIZE_MAX / sizeof(TCellText)) throw std::bad_alloc();
    TCellText* Fresh = AllocateCells(Cap);
    // The cells move as plain bytes, and the long texts they point to go with them. The old array
    // is then freed without resetting its cells, as that would free texts now in use. A cell must
    // therefore hold no pointer to itself.
    if (FSize) std::memcpy(static_cast<void*>(Fresh), static_cast<const void*>(FData), FSize * sizeof(TCellText));
    FreeCells(FData, FCapacity);
    FData = Fresh;
    FCapacity = Cap;
  } else if (N > FSize) {
    std::memset(static_cast<void*>(FData + FSize), 0, (N - FSize) * sizeof(TCellText));
  }
  FSize = N;
}

// ---------------------------------------------------------------- TStringGrid

TStringGrid::TStringGrid(TComponent* AOwner) : TDrawGrid(AOwner) { CountChanging(ColCount(), RowCount()); }

TStringGrid::~TStringGrid() = default;

void TStringGrid::CheckCell(Integer ACol, Integer ARow) const {
  if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount())
    throw ERangeError("cell (" + IntToStr(ACol) + ", " + IntToStr(ARow) + ") outside the grid of " +
                      IntToStr(ColCount()) + " x " + IntToStr(RowCount()));
}

// The view points into the storage. It ends when the cell is written or the store grows or is laid
// out again, since short texts lie in the cells themselves.
std::string_view TStringGrid::CellView(Integer ACol, Integer ARow) const {
  CheckCell(ACol, ARow);
  return At(ACol, ARow).View();
}

void TStringGrid::ColumnViews(Integer ACol, const Integer* Rows, size_t N, std::string_view* Out) const {
  constexpr size_t Ahead = 16;
  for (size_t I = 0; I < N; ++I) {
    // Fetches the cell 16 rows ahead into the cache while this one is read, because neighbouring
    // rows may lie far apart in the store. That row has not been checked yet, hence the test of
    // its range here.
    if (I + Ahead < N) {
      const Integer R = Rows[I + Ahead];
      if (ACol >= 0 && ACol < ColCount() && R >= 0 && R < RowCount()) __builtin_prefetch(&At(ACol, R));
    }
    CheckCell(ACol, Rows[I]);
    Out[I] = At(ACol, Rows[I]).View();
  }
}

void TStringGrid::SetCells(Integer ACol, Integer ARow, std::string_view Value) {
  CheckCell(ACol, ARow);
  At(ACol, ARow).Assign(Value);
  // FQuietWrites lets many cells be written without a repaint request for each.
  if (!FQuietWrites && HandleAllocated()) InvalidateCell(ACol, ARow);
}

TObject* TStringGrid::Objects(Integer ACol, Integer ARow) const {
  CheckCell(ACol, ARow);
  if (FObjects.empty()) return nullptr;
  // The key is built from the slot and not from the row, so an object follows its row when slots
  // are reordered.
  auto It = FObjects.find(ObjectKey(FRowSlot[size_t(ARow)], ACol));
  return It == FObjects.end() ? nullptr : It->second;
}

void TStringGrid::SetObjects(Integer ACol, Integer ARow, TObject* Value) {
  CheckCell(ACol, ARow);
  const Int64 Key = ObjectKey(FRowSlot[size_t(ARow)], ACol);
  // A null is stored as no entry, so the map holds just the cells that have an object. The object
  // itself is not deleted.
  if (Value) FObjects[Key] = Value;
  else FObjects.erase(Key);
}

void TStringGrid::ForEachObject(const std::function<void(Integer, Integer, TObject*)>& Proc) const {
  if (FObjects.empty()) return;
  // The reverse of FRowSlot. Slots that belong to no row keep -1, and their objects are passed
  // over. The rows given to Proc are those at the start, and the order is that of the hash map.
  std::vector<Integer> RowOfSlot(FStore.Size() / size_t(std::max(FStride, 1)), -1);
  for (size_t R = 0; R < FRowSlot.size(); ++R) RowOfSlot[size_t(FRowSlot[R])] = static_cast<Integer>(R);
  // A copy: Proc may change the slots.
  std::vector<std::pair<Int64, TObject*>> All(FObjects.begin(), FObjects.end());
  for (const auto& [Key, Obj] : All) {
    // The upper half of the key is the slot and the lower 32 bits are the column.
    const Integer Row = RowOfSlot[size_t(Key >> 32)];
    if (Row >= 0) Proc(static_cast<Integer>(Key & 0xFFFFFFFF), Row, Obj);
  }
}

// Empties the texts and drops the objects of a slot. The slot remains in place, so a row or the
// free list can go on using it.
void TStringGrid::ClearSlot(Integer Slot) {
  const size_t Base = size_t(Slot) * size_t(FStride);
  for (Integer C = 0; C < FStride; ++C) FStore[Base + size_t(C)].Reset();
  if (!FObjects.empty())
    for (Integer C = 0; C < FStride; ++C) FObjects.erase(ObjectKey(Slot, C));
}

void TStringGrid::ClearRowRange(Integer From, Integer To) {
  // The range is cut to the grid, so a caller may pass ends beyond it. The rows stay, with empty
  // cells.
  From = std::max(From, 0);
  To = std::min(To, RowCount() - 1);
  for (Integer R = From; R <= To; ++R) ClearSlot(FRowSlot[size_t(R)]);
  Invalidate();
}

void TStringGrid::TakeRowsOut(const std::vector<Integer>& Rows, std::vector<Integer>& Slots,
                              std::vector<Integer>& Heights) {
  // Takes rows out of the grid but leaves their slots filled and off the free list, so PutRowsBack
  // can return them with their contents. The slot numbers hold only until Relayout, which keeps
  // just the slots of present rows. Rows must be distinct and within the grid.
  std::vector<char> Keep(FRowSlot.size(), 1);
  for (Integer R : Rows) {
    Keep[size_t(R)] = 0;
    Slots.push_back(FRowSlot[size_t(R)]);
    Heights.push_back(FRows.Size(R));
  }
  size_t Out = 0;
  for (size_t I = 0; I < FRowSlot.size(); ++I)
    if (Keep[I]) FRowSlot[Out++] = FRowSlot[I];
  FRowSlot.resize(Out);
  FRows.Filter(Keep);
  RowsRearranged();
}

void TStringGrid::PutRowsBack(const std::vector<Integer>& Positions, const std::vector<Integer>& Slots,
                              const std::vector<Integer>& Heights) {
  // Merges the slots back in so that each stands at its given final position. The three lists run
  // parallel, with positions rising. With slots {0, 2} left and slot 1 to go to position 1, the
  // result is {0, 1, 2}.
  std::vector<Integer> Merged;
  Merged.reserve(FRowSlot.size() + Slots.size());
  size_t J = 0, Old = 0;
  while (Old < FRowSlot.size() || J < Slots.size()) {
    if (J < Slots.size() && Positions[J] == static_cast<Integer>(Merged.size())) Merged.push_back(Slots[J++]);
    else if (Old < FRowSlot.size()) Merged.push_back(FRowSlot[Old++]);
    else Merged.push_back(Slots[J++]);  // positions past the end come last, in order
  }
  FRowSlot.swap(Merged);
  FRows.Merge(Positions, Heights);
  RowsRearranged();
}

std::string TStringGrid::SlotText(Integer Slot, Integer ACol) const {
  // This also reads a slot that stands in no row, such as one taken out by TakeRowsOut. Values
  // outside the store give an empty text instead of an exception.
  if (Slot < 0 || ACol < 0 || ACol >= FStride || size_t(Slot) >= FStore.Size() / size_t(std::max(FStride, 1)))
    return {};
  return std::string(FStore[size_t(Slot) * size_t(FStride) + size_t(ACol)].View());
}

// Removes the objects from the rows and leaves the texts. It has to run while the rows are still
// in FRowSlot, since the keys come from there.
void TStringGrid::DetachRowObjects(Integer From, Integer To) {
  if (FObjects.empty()) return;
  From = std::max(From, 0);
  To = std::min(To, RowCount() - 1);
  for (Integer R = From; R <= To; ++R)
    for (Integer C = 0; C < FStride; ++C) FObjects.erase(ObjectKey(FRowSlot[size_t(R)], C));
}

// Lays the rows out again in display order, Stride cells each (keeping the
// first columns), dropping unused slots.
void TStringGrid::Relayout(Integer Stride) {
  const Integer Keep = std::min(Stride, FStride);
  TCellBlock Store;
  // The new store is allocated before anything moves, so running out of memory at this point
  // leaves the grid intact.
  Store.Resize(FRowSlot.size() * size_t(Stride));
  std::unordered_map<Int64, TObject*> Objects;
  for (size_t R = 0; R < FRowSlot.size(); ++R) {
    const Integer Old = FRowSlot[R];
    for (Integer C = 0; C < Keep; ++C) {
      // The text is moved, not copied, so long texts keep their blocks.
      Store[R * size_t(Stride) + size_t(C)] = std::move(FStore[size_t(Old) * size_t(FStride) + size_t(C)]);
      if (!FObjects.empty())
        if (auto It = FObjects.find(ObjectKey(Old, C)); It != FObjects.end())
          Objects[ObjectKey(static_cast<Integer>(R), C)] = It->second;
    }
    // Row R now has slot R. With slots {2, 0}, old slot 2 becomes slot 0 and old slot 0 becomes
    // slot 1. Slot numbers kept elsewhere are void after this.
    FRowSlot[R] = static_cast<Integer>(R);
  }
  FStore.Swap(Store);
  FObjects.swap(Objects);
  FFreeSlots.clear();
  FStride = Stride;
}

void TStringGrid::CountChanging(Integer NewColCount, Integer NewRowCount) {
  // Columns come first, because the row code below computes with the new stride.
  if (NewColCount != FStride) Relayout(NewColCount);
  const Integer Old = static_cast<Integer>(FRowSlot.size());
  if (NewRowCount < Old) {
    // Rows that are cut off are emptied before their slots go on the free list, so a row that gets
    // such a slot later starts empty.
    for (Integer R = NewRowCount; R < Old; ++R) {
      ClearSlot(FRowSlot[size_t(R)]);
      FFreeSlots.push_back(FRowSlot[size_t(R)]);
    }
    // A store of 1000 slots cut to 400 rows is over 2 * 400 + 64 = 864 and is laid out again; cut
    // to 500 rows it is under 1064 and stays. The margin keeps small changes from moving every
    // cell.
    FRowSlot.resize(size_t(NewRowCount));
    // Give memory back once most of it is unused.
    if (FStore.Size() / size_t(std::max(FStride, 1)) > 2 * size_t(NewRowCount) + 64) Relayout(FStride);
  } else if (NewRowCount > Old) {
    FRowSlot.reserve(size_t(NewRowCount));
    Integer Fresh = NewRowCount - Old;
    // Free slots are used up before the store grows.
    while (Fresh > 0 && !FFreeSlots.empty()) {
      FRowSlot.push_back(FFreeSlots.back());
      FFreeSlots.pop_back();
      --Fresh;
    }
    const Integer FirstNew = static_cast<Integer>(FStore.Size() / size_t(std::max(FStride, 1)));
    FStore.Resize(FStore.Size() + size_t(Fresh) * size_t(FStride));
    for (Integer I = 0; I < Fresh; ++I) FRowSlot.push_back(FirstNew + I);
  }
}

// Rotates the rows First..Last - 1 so that Middle comes first. Only slot numbers move, whatever
// the number of columns; heights are left to the caller.
void TStringGrid::RotateRows(Integer First, Integer Middle, Integer Last) {
  std::rotate(FRowSlot.begin() + First, FRowSlot.begin() + Middle, FRowSlot.begin() + Last);
}

void TStringGrid::PermuteRows(const std::vector<Integer>& Order) {
  if (Order.size() != FRowSlot.size())
    throw EInvalidGridOperation("Grid row order of " + IntToStr(Integer(Order.size())) + " rows for a grid of " +
                                IntToStr(RowCount()));
  std::vector<Integer> Slots(Order.size());
  // Order[I] is the old row that now stands at I: {2, 0, 1} shows old row 2 on top. Only the
  // length is checked, so each old row has to appear exactly once; one left out would lose its
  // slot.
  for (size_t I = 0; I < Order.size(); ++I) Slots[I] = FRowSlot[size_t(Order[I])];
  FRowSlot.swap(Slots);
  FRows.Permute(Order);
  RowsRearranged();
}

void TStringGrid::SwapRowContents(Integer Row1, Integer Row2) {
  // Texts and objects change places, since both hang on the slot. The heights stay, and no repaint
  // is asked for.
  std::swap(FRowSlot[size_t(Row1)], FRowSlot[size_t(Row2)]);
}

void TStringGrid::MoveCellContents(bool IsColumn, Integer FromIndex, Integer ToIndex) {
  if (!IsColumn) {
    // Moving row 1 to 3 rotates rows 1, 2, 3 into the order 2, 3, 1. Moving 3 to 1 gives 3, 1, 2.
    if (FromIndex < ToIndex) RotateRows(FromIndex, FromIndex + 1, ToIndex + 1);
    else RotateRows(ToIndex, FromIndex, FromIndex + 1);
    FRows.Move(FromIndex, ToIndex);
    return;
  }
  const size_t Slots = FStore.Size() / size_t(std::max(FStride, 1));
  // A column move touches the cells of every slot, not only those in use, so that rows taken out
  // still match the columns when they come back. This costs far more than a row move.
  for (size_t S = 0; S < Slots; ++S) {
    auto F = FStore.begin() + static_cast<std::ptrdiff_t>(S * size_t(FStride));
    if (FromIndex < ToIndex) std::rotate(F + FromIndex, F + FromIndex + 1, F + ToIndex + 1);
    else std::rotate(F + ToIndex, F + FromIndex, F + FromIndex + 1);
  }
  if (!FObjects.empty()) {
    std::unordered_map<Int64, TObject*> Moved;
    const Integer Lo = std::min(FromIndex, ToIndex), Hi = std::max(FromIndex, ToIndex);
    for (const auto& [Key, Obj] : FObjects) {
      Integer C = static_cast<Integer>(Key & 0xFFFFFFFF);
      // The objects' columns are renumbered just as the cells were rotated: the moved one goes to
      // its target, and those between shift by one towards the gap.
      if (C == FromIndex) C = ToIndex;
      else if (C >= Lo && C <= Hi) C += FromIndex < ToIndex ? -1 : 1;
      Moved[ObjectKey(static_cast<Integer>(Key >> 32), C)] = Obj;
    }
    FObjects.swap(Moved);
  }
  FCols.Move(FromIndex, ToIndex);
}

std::string TStringGrid::GetEditText(Integer ACol, Integer ARow) {
  // The stored text is the starting value, which a handler may replace for editing.
  std::string Result(CellView(ACol, ARow));
  if (OnGetEditText()) OnGetEditText()(this, ACol, ARow, Result);
  return Result;
}

void TStringGrid::SetEditText(Integer ACol, Integer ARow, const std::string& Value) {
  // The text is stored before the event, so a handler that reads the cell finds the new value.
  SetCells(ACol, ARow, Value);
  TDrawGrid::SetEditText(ACol, ARow, Value);
}

void TStringGrid::DrawCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState AState) {
  if (DefaultDrawing()) {
    TCanvas* C = Canvas();
    // Set afresh for each cell, because the cell before may have left the highlight colour in the
    // font.
    C->Font()->Assign(Font());
    if (AState.Contains(gdSelected) && !AState.Contains(gdFixed)) C->Font()->SetColor(clHighlightText);
    // A clear brush keeps the background that Paint has filled in, highlight included. It is solid
    // again before a handler draws.
    C->Brush()->SetStyle(bsClear);
    C->TextRect(ARect, ARect.Left + 2, ARect.Top + 2, Cells(ACol, ARow));
    C->Brush()->SetStyle(bsSolid);
  }
  TDrawGrid::DrawCell(ACol, ARow, ARect, AState);
}

void TStringGrid::Publish(TPublisher<TStringGrid>&) {}

void RegisterGridsClasses() {
  RegisterClasses({TDrawGrid::StaticClass(), TStringGrid::StaticClass(), TInplaceEdit::StaticClass()});
}

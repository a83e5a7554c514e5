// List boxes and combo boxes.
#include "platform/controls/StdCtrls.h"
#include "platform/controls/ControlCanvas.h"
#include "platform/controls/ControlsInternal.h"
#include "platform/controls/EditRect.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdDraw.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"

#include <algorithm>

namespace {
TOwnerDrawState OdsToState(Cardinal S) {
  TOwnerDrawState R;
  if (S & ODS_SELECTED) R.Include(odSelected);
  if (S & ODS_GRAYED) R.Include(odGrayed);
  if (S & ODS_DISABLED) R.Include(odDisabled);
  if (S & ODS_CHECKED) R.Include(odChecked);
  if (S & ODS_FOCUS) R.Include(odFocused);
  if (S & ODS_DEFAULT) R.Include(odDefault);
  if (S & ODS_COMBOBOXEDIT) R.Include(odComboBoxEdit);
  return R;
}

// Carries just the four states that the painting code of the list box and the combo box puts into
// a set. OdsToState turns the bits back at the receiving end, so a further state used when
// painting must be added here to arrive there.
Cardinal StateToOds(TOwnerDrawState S) {
  Cardinal R = 0;
  if (S.Contains(odSelected)) R |= ODS_SELECTED;
  if (S.Contains(odDisabled)) R |= ODS_DISABLED;
  if (S.Contains(odFocused)) R |= ODS_FOCUS;
  if (S.Contains(odComboBoxEdit)) R |= ODS_COMBOBOXEDIT;
  return R;
}

// The standard look of an item: highlighted when selected, text at the left.
void DrawStandardItem(TCanvas* C, const std::string& Text, TRect R, TOwnerDrawState State, TColor Back, TFont* Font,
                      bool Enabled) {
  C->SetFont(Font);
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(State.Contains(odSelected) ? clHighlight : Back);
  C->FillRect(R);
  // Disabled outranks selected for the text, while the background still shows the highlight.
  C->Font()->SetColor(!Enabled ? clGrayText : State.Contains(odSelected) ? clHighlightText : Font->Color());
  // A clear brush keeps the text from painting its own background over the filled row. It is set
  // back to solid at the end, so the next user of the canvas can fill again.
  C->Brush()->SetStyle(bsClear);
  TRect T = R;
  T.Left += 2;
  // DT_NOPREFIX shows an ampersand in an item as it is, instead of taking it for an accelerator
  // mark.
  DrawText(C->Handle(), Text, T, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
  C->Brush()->SetStyle(bsSolid);
}

// Runs an owner-draw request against a control whose canvas may be painting
// elsewhere: the canvas draws on the request's DC for the call.
template <class F>
void WithCanvasOn(TCanvas* C, HDC Dc, F Fn) {
  // When the canvas already draws on the requested DC, as when a control paints its own items, it
  // is used as it stands. Otherwise a control canvas first gives up its own DC and is pointed at
  // Dc for the call. The guard detaches it again even if Fn throws, since the DC belongs to the
  // sender of the request.
  if (C->HandleAllocated() && C->Handle() == Dc) {
    Fn();
    return;
  }
  if (auto* CC = dynamic_cast<TControlCanvas*>(C)) CC->FreeHandle();
  C->SetHandle(Dc);
  TScopeGuard Guard([&] { C->SetHandle(nullptr); });
  Fn();
}

// CN_DRAWITEM: Draw(Index, Rect, State) on the request's DC, or for no item
// the rectangle filled in Back (SelectedBack when selected). False when the
// message carries no request.
template <class F>
bool HandleDrawItem(TMessage& Message, TCanvas* C, Integer Count, TColor Back, TColor SelectedBack, F Draw) {
  auto* DI = reinterpret_cast<DRAWITEMSTRUCT*>(Message.LParam);
  if (!DI) return false;
  WithCanvasOn(C, DI->hDC, [&] {
    // An index outside the list is a legitimate request: an owner-drawn combo box with nothing
    // chosen sends -1. It gets a plain fill, so Draw can rely on a valid index.
    if (DI->itemID >= 0 && DI->itemID < Count) Draw(DI->itemID, DI->rcItem, OdsToState(DI->itemState));
    else {
      C->Brush()->SetColor(DI->itemState & ODS_SELECTED ? SelectedBack : Back);
      C->FillRect(DI->rcItem);
    }
  });
  Message.Result = 1;
  return true;
}

// CN_MEASUREITEM: Measure(Index, Height) sets the item's height. False when
// the message carries no request.
template <class F>
bool HandleMeasureItem(TMessage& Message, F Measure) {
  auto* MI = reinterpret_cast<MEASUREITEMSTRUCT*>(Message.LParam);
  if (!MI) return false;
  // The height proposed by the sender goes in as the starting value, so it survives a Measure that
  // leaves it alone.
  Integer H = MI->itemHeight;
  Measure(MI->itemID, H);
  MI->itemHeight = H;
  Message.Result = 1;
  return true;
}
}  // namespace

// --- TListBoxStrings ------------------------------------------------------------------

void TListBoxStrings::InsertItem(Integer Index, const std::string& S, TObject* AObject) {
  // The box keeps its selection by position, so the flags and the focused index have to move with
  // the items. With item 2 selected, inserting at 1 puts the flag at 3 and raises FItemIndex from
  // 2 to 3.
  TStringList::InsertItem(Index, S, AObject);
  auto& Sel = FListBox->FSelected;
  if (Index >= 0 && static_cast<size_t>(Index) <= Sel.size()) Sel.insert(Sel.begin() + Index, false);
  if (FListBox->FItemIndex >= Index && FListBox->FItemIndex >= 0) ++FListBox->FItemIndex;
}

void TListBoxStrings::Delete(Integer Index) {
  TStringList::Delete(Index);
  auto& Sel = FListBox->FSelected;
  if (static_cast<size_t>(Index) < Sel.size()) Sel.erase(Sel.begin() + Index);
  // Deleting the focused item leaves none focused, and items behind the gap move up: in a list of
  // six with FItemIndex 4, deleting item 2 makes it 3.
  Integer& II = FListBox->FItemIndex;
  if (II == Index) II = -1;
  else if (II > Index) --II;
  FListBox->ItemsChanged();
}

// The selection, focus and scroll position are reset before ItemsChanged, which works out the
// scroll bar from them.
void TListBoxStrings::Clear() {
  TStringList::Clear();
  FListBox->FSelected.clear();
  FListBox->FItemIndex = -1;
  FListBox->FTopIndex = 0;
  FListBox->ItemsChanged();
}

void TListBoxStrings::Exchange(Integer Index1, Integer Index2) {
  TStringList::Exchange(Index1, Index2);
  auto& Sel = FListBox->FSelected;
  if (static_cast<size_t>(Index1) < Sel.size() && static_cast<size_t>(Index2) < Sel.size()) {
    // FSelected is a std::vector<bool>, whose elements are proxies and not real bool references,
    // so the swap goes through a plain bool.
    const bool T = Sel[static_cast<size_t>(Index1)];
    Sel[static_cast<size_t>(Index1)] = Sel[static_cast<size_t>(Index2)];
    Sel[static_cast<size_t>(Index2)] = T;
  }
}

void TListBoxStrings::Sort() {
  TStringList::Sort();
  // The order changed under the selection: start afresh.
  FListBox->FSelected.assign(static_cast<size_t>(Count()), false);
  FListBox->FItemIndex = -1;
  FListBox->ItemsChanged();
}

// Links the string list to its box: a reported change of the items leads to ItemsChanged, which
// restores the limits the painting and selection code relies on.
void TListBoxStrings::Changed() {
  TStringList::Changed();
  FListBox->ItemsChanged();
}

// --- TCustomListBox -------------------------------------------------------------------

TCustomListBox::TCustomListBox(TComponent* AOwner)
    : TCustomListControl(AOwner), FItems(std::make_unique<TListBoxStrings>(this)) {
  FControlStyle = {csSetCaption, csDoubleClicks, csClickEvents, csCaptureMouse};
  SetBounds(0, 0, 121, 97);
  FTabStop = true;
  FColor = clWindow;
}

TCustomListBox::~TCustomListBox() = default;

void TCustomListBox::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // The window carries its own vertical scroll bar. UpdateScrollBar sets its range, and Dispatch
  // answers it in WM_VSCROLL.
  Params.Style |= WS_VSCROLL;
}

// Restores the rules the rest of the class depends on: one selection flag per item, FItemIndex
// either -1 or a valid index, and FTopIndex a valid index or 0 for an empty list. Other methods
// index FSelected without a size check on the strength of this. The scroll bar comes after the
// clamps because it reads FTopIndex.
void TCustomListBox::ItemsChanged() {
  FSelected.resize(static_cast<size_t>(FItems->Count()), false);
  if (FItemIndex >= FItems->Count()) FItemIndex = -1;
  FTopIndex = std::clamp(FTopIndex, 0, std::max(0, FItems->Count() - 1));
  UpdateScrollBar();
  Invalidate();
}

// Moves the focused item from code; -1 means none, and values beyond the list throw before
// anything changes. In a multi-select box the flags are left alone. No Click is raised here,
// unlike in UserSelect.
void TCustomListBox::SetItemIndex(Integer Value) {
  if (Value < -1 || Value >= Count())
    throw ERangeError("List index " + IntToStr(Value) + " outside -1.." + IntToStr(Count() - 1));
  if (!FMultiSelect) {
    std::fill(FSelected.begin(), FSelected.end(), false);
    if (Value >= 0) FSelected[static_cast<size_t>(Value)] = true;
  }
  FItemIndex = Value;
  // A later Shift selection extends from the item set here.
  FAnchor = Value;
  if (Value >= 0) MakeVisible(Value);
  Invalidate();
}

void TCustomListBox::SetMultiSelect(bool Value) {
  if (FMultiSelect == Value) return;
  FMultiSelect = Value;
  // Going back to single selection keeps at most one flag, that of the focused item.
  if (!Value) {
    std::fill(FSelected.begin(), FSelected.end(), false);
    if (FItemIndex >= 0) FSelected[static_cast<size_t>(FItemIndex)] = true;
  }
  Invalidate();
}

bool TCustomListBox::Selected(Integer Index) const {
  if (Index < 0 || Index >= Count())
    throw ERangeError("List index " + IntToStr(Index) + " outside 0.." + IntToStr(Count() - 1));
  return FSelected[static_cast<size_t>(Index)];
}

void TCustomListBox::SetSelected(Integer Index, bool Value) {
  if (Index < 0 || Index >= Count())
    throw ERangeError("List index " + IntToStr(Index) + " outside 0.." + IntToStr(Count() - 1));
  // In a single-select box the flag and the focused index belong together, so the request goes
  // through SetItemIndex. Clearing an item that is not the focused one has no effect.
  if (!FMultiSelect) {
    if (Value) SetItemIndex(Index);
    else if (FItemIndex == Index) SetItemIndex(-1);
    return;
  }
  FSelected[static_cast<size_t>(Index)] = Value;
  Invalidate();
}

Integer TCustomListBox::SelCount() const {
  // The count has a meaning for multi-select boxes alone; -1 tells the caller that this is not
  // one.
  if (!FMultiSelect) return -1;
  return static_cast<Integer>(std::count(FSelected.begin(), FSelected.end(), true));
}

void TCustomListBox::ClearSelection() {
  std::fill(FSelected.begin(), FSelected.end(), false);
  // A multi-select box keeps its focused item, since there the focus is independent of the flags.
  if (!FMultiSelect) FItemIndex = -1;
  Invalidate();
}

void TCustomListBox::SelectAll() {
  if (!FMultiSelect) return;
  std::fill(FSelected.begin(), FSelected.end(), true);
  Invalidate();
}

void TCustomListBox::SetSorted(bool Value) {
  if (FSorted == Value) return;
  FSorted = Value;
  FItems->SetSorted(Value);
}

void TCustomListBox::SetStyle(TListBoxStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Invalidate();
}

Integer TCustomListBox::ItemHeight() {
  // A stored height counts in the owner-draw styles alone; otherwise the row follows the font. The
  // result is at least 1, which VisibleCount needs because it divides by it.
  if (FItemHeight > 0 && FStyle != lbStandard) return FItemHeight;
  ctl::TMeasure C(Font());
  C->SetFont(Font());
  return std::max(1, C->TextHeight("Wg") + 1);
}

// Negative values become 0, which stands for a height taken from the font. Row height decides how
// many rows fit, so the scroll bar is updated too.
void TCustomListBox::SetItemHeight(Integer Value) {
  if (Value < 0) Value = 0;
  if (FItemHeight == Value) return;
  FItemHeight = Value;
  UpdateScrollBar();
  Invalidate();
}

// For variable rows the height is asked for by message: CN_MEASUREITEM comes back through Dispatch
// to MeasureItem and its event. Nothing is cached, so the handler runs repeatedly during layout,
// hit testing and painting. The lower limit of 1 guarantees that loops adding up heights advance.
Integer TCustomListBox::HeightOf(Integer Index) {
  Integer H = ItemHeight();
  if (FStyle == lbOwnerDrawVariable) {
    MEASUREITEMSTRUCT MI;
    MI.CtlType = ODT_LISTBOX;
    MI.itemID = Index;
    MI.itemHeight = H;
    Perform(CN_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&MI));
    H = std::max(1, MI.itemHeight);
  }
  return H;
}

// Rows can differ in height, so the position is summed from the top item, downwards or upwards.
// With 14-pixel rows and FTopIndex 3, item 1 starts 28 pixels above the box. An index outside the
// list gets the standard height.
TRect TCustomListBox::ItemRect(Integer Index) {
  TRect R = ClientRect();
  if (FBorderStyle == bsSingle) R = ctl::Inflate(R, -2, -2);
  Integer Y = R.Top;
  if (Index >= FTopIndex) {
    for (Integer I = FTopIndex; I < Index; ++I) Y += HeightOf(I);
  } else {
    for (Integer I = Index; I < FTopIndex; ++I) Y -= HeightOf(I);
  }
  return {R.Left, Y, R.Right, Y + (Index >= 0 && Index < Count() ? HeightOf(Index) : ItemHeight())};
}

// Walks the rows from the top one until the point falls within one. Points left, right or above
// give -1. Below the last item the caller chooses: Existing gives -1, otherwise Count(), the place
// where an item could be appended.
Integer TCustomListBox::ItemAtPos(TPoint Pos, bool Existing) {
  TRect R = ClientRect();
  if (FBorderStyle == bsSingle) R = ctl::Inflate(R, -2, -2);
  if (Pos.X < R.Left || Pos.X >= R.Right || Pos.Y < R.Top) return -1;
  Integer Y = R.Top;
  for (Integer I = FTopIndex; I < Count(); ++I) {
    const Integer H = HeightOf(I);
    if (Pos.Y < Y + H) return I;
    Y += H;
    if (Y >= R.Bottom) break;
  }
  return Existing ? -1 : Count();
}

// Counts the rows that fit completely: in a box 93 pixels high inside, 14-pixel rows give 6, as a
// seventh would end at 98. When none fits or the list is empty, it estimates from the standard
// height and returns at least 1, so paging still moves.
Integer TCustomListBox::VisibleCount() {
  TRect R = ClientRect();
  if (FBorderStyle == bsSingle) R = ctl::Inflate(R, -2, -2);
  Integer N = 0, Y = R.Top;
  for (Integer I = FTopIndex; I < Count(); ++I) {
    Y += HeightOf(I);
    if (Y > R.Bottom) break;
    ++N;
  }
  if (N == 0) N = std::max(1, R.Height() / ItemHeight());
  return N;
}

void TCustomListBox::SetTopIndex(Integer Value) {
  // The limit is the last item, not the last full page. The wheel and the scroll bar clamp more
  // tightly before they call this.
  Value = std::clamp(Value, 0, std::max(0, Count() - 1));
  if (FTopIndex == Value) return;
  FTopIndex = Value;
  UpdateScrollBar();
  Invalidate();
}

void TCustomListBox::MakeVisible(Integer Index) {
  if (Index < 0 || Index >= Count()) return;
  if (Index < FTopIndex) {
    SetTopIndex(Index);
    return;
  }
  while (Index >= FTopIndex + VisibleCount() && FTopIndex < Index) SetTopIndex(FTopIndex + 1);
}

void TCustomListBox::UpdateScrollBar() {
  if (!HandleAllocated()) return;
  SCROLLINFO SI;
  SI.fMask = SIF_ALL;
  SI.nMin = 0;
  // With the page set to the number of visible rows, the bar stops at nMax - nPage + 1. For 20
  // items and 6 visible rows that is 19 - 6 + 1 = 14, the same limit WM_VSCROLL computes as
  // Count() - VisibleCount().
  SI.nMax = std::max(0, Count() - 1);
  SI.nPage = static_cast<Cardinal>(VisibleCount());
  SI.nPos = FTopIndex;
  SetScrollInfo(Handle(), SB_VERT, SI, true);
}

void TCustomListBox::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  Invalidate();
}

// Reached through CN_DRAWITEM in the owner-draw styles. A handler replaces the standard drawing
// completely, background included.
void TCustomListBox::DrawItem(Integer Index, TRect Rect, TOwnerDrawState State) {
  if (FOnDrawItem) {
    FOnDrawItem(this, Index, Rect, State);
    return;
  }
  DrawStandardItem(Canvas(), FItems->Strings(Index), Rect, State, Color(), Font(), Enabled());
}

void TCustomListBox::MeasureItem(Integer Index, Integer& Height) { FOnMeasureItem(this, Index, Height); }

void TCustomListBox::Paint() {
  TCanvas* C = Canvas();
  HDC Dc = C->Handle();
  const TRect R = ctl::DrawSunkenBox(Dc, ClientRect(), Color(), FBorderStyle == bsSingle);
  // The last row may reach beyond the bottom edge, so drawing is clipped to the inside of the
  // border. The saved state brings the earlier clip region back at the end.
  SaveDC(Dc);
  IntersectClipRect(Dc, R.Left, R.Top, R.Right, R.Bottom);
  Integer Y = R.Top;
  for (Integer I = FTopIndex; I < Count() && Y < R.Bottom; ++I) {
    const Integer H = HeightOf(I);
    const TRect IR = {R.Left, Y, R.Right, Y + H};
    TOwnerDrawState State;
    if (FSelected[static_cast<size_t>(I)]) State.Include(odSelected);
    if (I == FItemIndex && Focused()) State.Include(odFocused);
    if (!Enabled()) State.Include(odDisabled);
    if (FStyle == lbStandard) {
      DrawStandardItem(C, FItems->Strings(I), IR, State, Color(), Font(), Enabled());
    } else {
      DRAWITEMSTRUCT DI;
      DI.CtlType = ODT_LISTBOX;
      DI.itemID = I;
      DI.itemState = StateToOds(State);
      DI.hwndItem = Handle();
      DI.hDC = Dc;
      DI.rcItem = IR;
      DI.itemData = reinterpret_cast<NativeUInt>(FItems->Objects(I));
      // The request returns to this control through Dispatch and ends in DrawItem. Its DC is the
      // one the canvas is already using, so WithCanvasOn draws directly.
      Perform(CN_DRAWITEM, 0, reinterpret_cast<LPARAM>(&DI));
    }
    // Drawn after the item and outside both branches, so owner-drawn rows get the focus mark as
    // well.
    if (State.Contains(odFocused)) {
      SetTextColor(Dc, ctl::Rgb(clBlack));
      SetBkColor(Dc, ctl::Rgb(clWhite));
      DrawFocusRect(Dc, IR);
    }
    Y += H;
  }
  RestoreDC(Dc, -1);
}

// The common path for selection by mouse and keyboard. The index is clamped, so KeyDown may pass
// targets beyond either end. The old state is kept for comparison, and Click is raised at the end
// if the focused item or a flag differs.
void TCustomListBox::UserSelect(Integer Index, TShiftState Shift, bool FromMouse) {
  if (Count() == 0) return;
  Index = std::clamp(Index, 0, Count() - 1);
  const Integer Old = FItemIndex;
  std::vector<bool> OldSel = FSelected;
  if (!FMultiSelect) {
    std::fill(FSelected.begin(), FSelected.end(), false);
    FSelected[static_cast<size_t>(Index)] = true;
  } else if (FExtendedSelect && Shift.Contains(ssShift) && FAnchor >= 0) {
    // Shift selects from the anchor to the item and leaves the anchor in place, so the range can
    // grow and shrink: with anchor 2, going to 5 selects 2 to 5, and then going to 3 leaves 2 to
    // 3. Adding Ctrl keeps what was selected before.
    if (!Shift.Contains(ssCtrl)) std::fill(FSelected.begin(), FSelected.end(), false);
    const Integer A = std::min(FAnchor, Index), B = std::max(FAnchor, Index);
    for (Integer I = A; I <= B; ++I) FSelected[static_cast<size_t>(I)] = true;
  } else if (!FExtendedSelect || Shift.Contains(ssCtrl)) {
    // A plain multi-select box, or Ctrl: the item toggles.
    if (FromMouse || !FExtendedSelect) FSelected[static_cast<size_t>(Index)] = !FSelected[static_cast<size_t>(Index)];
    FAnchor = Index;
  } else {
    std::fill(FSelected.begin(), FSelected.end(), false);
    FSelected[static_cast<size_t>(Index)] = true;
    FAnchor = Index;
  }
  if (!FMultiSelect) FAnchor = Index;
  FItemIndex = Index;
  MakeVisible(Index);
  Invalidate();
  if (Old != FItemIndex || OldSel != FSelected) Click();
}

void TCustomListBox::KeyDown(Word& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  if (Count() == 0) return;
  const Integer Cur = std::max(FItemIndex, 0);
  Integer Target;
  switch (Key) {
    case VK_UP: Target = FItemIndex < 0 ? 0 : Cur - 1; break;
    case VK_DOWN: Target = FItemIndex < 0 ? 0 : Cur + 1; break;
    case VK_HOME: Target = 0; break;
    case VK_END: Target = Count() - 1; break;
    // A page step is one row less than what is visible, so one row stays in view for orientation,
    // and it is at least one row. UserSelect clamps the target.
    case VK_PRIOR: Target = Cur - std::max(1, VisibleCount() - 1); break;
    case VK_NEXT: Target = Cur + std::max(1, VisibleCount() - 1); break;
    case VK_SPACE:
      if (FMultiSelect && FItemIndex >= 0) {
        FSelected[static_cast<size_t>(FItemIndex)] = !FSelected[static_cast<size_t>(FItemIndex)];
        Invalidate();
        Click();
      }
      Key = 0;
      return;
    default: return;
  }
  UserSelect(Target, Shift, false);
  Key = 0;
}

void TCustomListBox::KeyPress(char16_t& Key) {
  TCustomControl::KeyPress(Key);
  if (Key < 32 || Count() == 0) return;
  // A letter jumps to the next item starting with it.
  const std::string Ch = AnsiUpperCase(WideToUtf8(std::u16string(1, Key)));
  for (Integer K = 1; K <= Count(); ++K) {
    // The search starts behind the focused item, wraps, and reaches the focused item last. With 5
    // items and item 3 focused the order is 4, 0, 1, 2, 3; with none focused it starts at 0.
    // Typing the same letter again therefore steps through the matches.
    const Integer I = (std::max(FItemIndex, -1) + K) % Count();
    // Looking backwards from position 0 can match at the very start alone, which makes rfind a
    // prefix test. Both sides are in upper case, so the letter's case does not matter.
    if (AnsiUpperCase(FItems->Strings(I)).rfind(Ch, 0) == 0) {
      UserSelect(I, {}, false);
      break;
    }
  }
  Key = 0;
}

void TCustomListBox::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (Button == mbLeft) {
    if (CanFocus() && !Focused()) SetFocus();
    const Integer I = ItemAtPos({X, Y}, true);
    // The selection changes before the base class is called, so code triggered by the press
    // already sees the new item. A press on empty space leaves the selection as it is.
    if (I >= 0) UserSelect(I, Shift, true);
    FTracking = !FMultiSelect;
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomListBox::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  // Dragging over a single-select box moves the selection with the mouse.
  if (FTracking && Shift.Contains(ssLeft)) {
    const Integer I = ItemAtPos({X, Y}, true);
    if (I >= 0 && I != FItemIndex) UserSelect(I, {}, true);
  } else {
    // Without the left button held, a drag that was under way is over, even if its button-up did
    // not arrive here.
    FTracking = false;
  }
  TCustomControl::MouseMove(Shift, X, Y);
}

bool TCustomListBox::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
  if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  // Turning the wheel away from the user gives a positive delta and scrolls towards the first
  // item. Just the sign of the delta counts. Without a Mouse object three lines are used.
  const Integer Lines = (Mouse ? Mouse->WheelScrollLines() : 3) * (WheelDelta > 0 ? -1 : 1);
  SetTopIndex(std::clamp(FTopIndex + Lines, 0, std::max(0, Count() - VisibleCount())));
  return true;
}

void TCustomListBox::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CN_DRAWITEM:
      if (!HandleDrawItem(Message, Canvas(), Count(), Color(), Color(),
                          [&](Integer Index, TRect R, TOwnerDrawState State) { DrawItem(Index, R, State); }))
        break;
      return;
    case CN_MEASUREITEM:
      if (!HandleMeasureItem(Message, [&](Integer Index, Integer& H) { MeasureItem(Index, H); })) break;
      return;
    case WM_VSCROLL: {
      // The last full page is the limit for scrolling, so the bar leaves no empty rows at the end
      // while there are enough items to fill the box.
      const Integer MaxTop = std::max(0, Count() - VisibleCount());
      Integer Top = FTopIndex;
      switch (LOWORD(Message.WParam)) {
        case SB_LINEUP: --Top; break;
        case SB_LINEDOWN: ++Top; break;
        case SB_PAGEUP: Top -= VisibleCount(); break;
        case SB_PAGEDOWN: Top += VisibleCount(); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: Top = static_cast<SmallInt>(HIWORD(Message.WParam)); break;
        case SB_TOP: Top = 0; break;
        case SB_BOTTOM: Top = MaxTop; break;
        default: break;
      }
      SetTopIndex(std::clamp(Top, 0, MaxTop));
      Message.Result = 0;
      return;
    }
    case WM_GETDLGCODE: Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; return;
    case WM_SIZE:
      // The base class handles the new size first, because the scroll bar depends on how many rows
      // fit into the resized client area.
      TCustomControl::Dispatch(Message);
      UpdateScrollBar();
      return;
    case CM_FONTCHANGED:
    case CM_COLORCHANGED:
    case CM_ENABLEDCHANGED: Invalidate(); break;
    case WM_LBUTTONUP:
    case WM_LBUTTONDOWN:
      // The selection change is the click; releasing the button is not another.
      TCustomControl::Dispatch(Message);
      FControlState.Exclude(csClicked);
      if (Message.Msg == WM_LBUTTONUP) FTracking = false;
      return;
    default: break;
  }
  TCustomControl::Dispatch(Message);
}

TListBox::TListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}

void TListBox::Publish(TPublisher<TListBox>& P) {
  P.Property("BorderStyle", &TListBox::BorderStyle, &TListBox::SetBorderStyle).Default(bsSingle);
  P.Property("Color", &TListBox::Color, &TListBox::SetColor).Type(TColorTypeInfo()).Default(clWindow);
  P.Property("Columns", &TListBox::Columns, &TListBox::SetColumns).Default(0);
  P.Property("ExtendedSelect", &TListBox::ExtendedSelect, &TListBox::SetExtendedSelect).Default(true);
  P.Property("IntegralHeight", &TListBox::IntegralHeight, &TListBox::SetIntegralHeight).Default(false);
  // The stored value is published, not ItemHeight(), which would report a height measured from the
  // font and so hide that none was set.
  P.Property("ItemHeight", &TListBox::StoredItemHeight, &TListBox::SetItemHeight).Default(0);
  P.Property("Items", &TListBox::Items, &TListBox::SetItems);
  P.Property("MultiSelect", &TListBox::MultiSelect, &TListBox::SetMultiSelect).Default(false);
  P.Property("Sorted", &TListBox::Sorted, &TListBox::SetSorted).Default(false);
  P.Property("Style", &TListBox::Style, &TListBox::SetStyle).Default(lbStandard);
  P.Property("TabStop", &TListBox::TabStop, &TListBox::SetTabStop).Default(true);
  P.Property("OnDrawItem", &TListBox::OnDrawItem, &TListBox::SetOnDrawItem);
  P.Property("OnMeasureItem", &TListBox::OnMeasureItem, &TListBox::SetOnMeasureItem);
}

// --- Combo boxes ----------------------------------------------------------------------

void TComboBoxStrings::Delete(Integer Index) {
  TStringList::Delete(Index);
  // The combo box remembers its choice by position, so it is lowered when an earlier item goes and
  // dropped when the chosen one does. The text of the box is left alone here.
  Integer& II = FCombo->FItemIndex;
  if (II == Index) II = -1;
  else if (II > Index) --II;
}

void TComboBoxStrings::Clear() {
  TStringList::Clear();
  FCombo->FItemIndex = -1;
}

void TComboBoxStrings::Changed() {
  TStringList::Changed();
  FCombo->ItemsChanged();
}

// The drop-down list: a window of its own over everything, below the box.
class TComboListWindow : public TDropDownWindow {
  SURVEY_CLASS(TComboListWindow, TDropDownWindow)
public:
  explicit TComboListWindow(TCustomComboBox* Combo) : FCombo(Combo) {}
  // The highlighted row, or -1 for none. It can move with the mouse without changing the combo
  // box's ItemIndex; the choice is made on release or with Enter.
  Integer Hot = -1;
  Integer Top = 0;
  Integer ItemAt(Integer Y) {
    // Rows start one pixel down, below the frame. With 15-pixel rows, Y 16 gives (16 - 1) / 15 =
    // 1, the second visible row. The test for Y >= 1 is needed because -1 / 15 rounds to 0 and
    // would count the frame as the first row.
    const Integer I = Top + (Y - 1) / FCombo->ItemHeight();
    return (Y >= 1 && I >= 0 && I < FCombo->Items()->Count()) ? I : -1;
  }

protected:
  void Paint() override {
    TCanvas* C = Canvas();
    HDC Dc = C->Handle();
    TRect R = ClientRect();
    ctl::FillSolid(Dc, R, clWindow);
    const Integer H = FCombo->ItemHeight();
    for (Integer I = Top, Y = 1; I < FCombo->Items()->Count() && Y < R.Bottom; ++I, Y += H) {
      TOwnerDrawState S;
      if (I == Hot) S.Include(odSelected);
      // Drawing is left to the combo box, so its owner-draw events serve the list as well. The
      // canvas passed is the one of this window, and WithCanvasOn redirects the combo box's own
      // canvas to it for the event.
      FCombo->PaintItem(C, I, {1, Y, R.Right - 1, Y + H}, S);
    }
    TRect F = R;
    ctl::Frame3D(Dc, F, clWindowFrame, clWindowFrame, 1);
  }
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override {
    const Integer I = ItemAt(Y);
    if (I >= 0 && I != Hot) {
      Hot = I;
      Invalidate();
    }
    TDropDownWindow::MouseMove(Shift, X, Y);
  }
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override {
    TDropDownWindow::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    // The row is found before the list closes. Closing comes before UserSelect, so the close-up
    // notifications precede those of the selection. A release outside the rows closes the list
    // without choosing.
    const Integer I = ctl::Inside(ClientRect(), {X, Y}) ? ItemAt(Y) : -1;
    TCustomComboBox* Combo = FCombo;
    // The box keeps the focus: the list is only its drop-down.
    if (Combo->CanFocus() && !Combo->Focused()) Combo->SetFocus();
    Combo->SetDroppedDown(false);
    if (I >= 0) Combo->UserSelect(I);
  }

private:
  TCustomComboBox* FCombo;
};

TCustomComboBox::TCustomComboBox(TComponent* AOwner)
    : TCustomListControl(AOwner), FItems(std::make_unique<TComboBoxStrings>(this)) {
  FControlStyle = {csCaptureMouse, csSetCaption, csDoubleClicks, csFixedHeight};
  SetBounds(0, 0, 145, 21);
  FTabStop = true;
  FColor = clWindow;
}

TCustomComboBox::~TCustomComboBox() {
  // The list window is created without an owner, so the combo box has to delete it itself.
  delete FList;
  FList = nullptr;
}

TWinControl* TCustomComboBox::ListWindow() const { return DroppedDown() ? FList : nullptr; }

void TCustomComboBox::ItemsChanged() {
  if (FItemIndex >= FItems->Count()) FItemIndex = -1;
  if (FList && DroppedDown()) FList->Invalidate();
  Invalidate();
}

// An index outside the list means no choice, where the list box would throw. The text then becomes
// that of the item, or empty.
void TCustomComboBox::SetItemIndex(Integer Value) {
  if (Value < -1 || Value >= FItems->Count()) Value = -1;
  FItemIndex = Value;
  // While this is set, CM_TEXTCHANGED does not look the item up by its text. With two equal
  // entries that lookup could land on the other one and undo the index just set. The guard clears
  // the flag even if SetText throws.
  FSettingText = true;
  {
    TScopeGuard Guard([&] { FSettingText = false; });
    SetText(Value >= 0 ? FItems->Strings(Value) : std::string());
  }
  // The message handler skipped this step because of the flag, so the edit part is brought into
  // line here, before its whole text is selected.
  SyncEditFromText();
  FEdit.Select(0, static_cast<Integer>(FEdit.Text.size()));
  Invalidate();
}

void TCustomComboBox::SetStyle(TComboBoxStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Invalidate();
}

Integer TCustomComboBox::ItemHeight() {
  // A stored height applies to the two owner-draw styles; the others follow the font. ItemAt in
  // the list window divides by the result, which is why it is at least 1.
  if (FItemHeight > 0 && (FStyle == csOwnerDrawFixed || FStyle == csOwnerDrawVariable)) return FItemHeight;
  ctl::TMeasure C(Font());
  C->SetFont(Font());
  return std::max(1, C->TextHeight("Wg") + 2);
}

void TCustomComboBox::SetItemHeight(Integer Value) {
  if (Value < 0) Value = 0;
  FItemHeight = Value;
  Invalidate();
}

void TCustomComboBox::SetSorted(bool Value) {
  if (FSorted == Value) return;
  FSorted = Value;
  FItems->SetSorted(Value);
}

namespace {
// Holds the drop-down windows in existence: the constructor adds a window and the destructor
// removes it, so AnyDropped does not meet a deleted one. The vector is created at first use.
std::vector<TDropDownWindow*>& DropDownWindows() {
  static std::vector<TDropDownWindow*> All;
  return All;
}
}  // namespace

TDropDownWindow::TDropDownWindow() : TCustomControl(nullptr) {
  FControlStyle = {csCaptureMouse};
  FColor = clWindow;
  DropDownWindows().push_back(this);
}

TDropDownWindow::~TDropDownWindow() { std::erase(DropDownWindows(), this); }

bool TDropDownWindow::AnyDropped() {
  return std::any_of(DropDownWindows().begin(), DropDownWindows().end(),
                     [](TDropDownWindow* W) { return W->Dropped(); });
}

void TDropDownWindow::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // A popup without a parent is not clipped to the form, so the list can reach beyond the form's
  // edge.
  Params.Style = WS_POPUP | WS_BORDER;
  Params.WndParent = nullptr;
}

void TDropDownWindow::DropBelow(TControl* Owner, Integer AWidth, Integer AHeight) {
  // The lower left corner of the owner in screen coordinates, which a popup window is placed by.
  const TPoint P = Owner->ClientToScreen({0, Owner->Height()});
  SetBounds(P.X, P.Y, AWidth, AHeight);
  HandleNeeded();
  // A hint would cover the list's first entries: the application's and any
  // a control shows in a window of its own go.
  if (Application) Application->CancelHint();
  for (HWND W : GetTopLevelWindows())
    if (auto* Hint = dynamic_cast<THintWindow*>(FindControl(W)); Hint && Hint->Visible()) Hint->ReleaseHandle();
  // The window is shown on top without being activated, so the keyboard focus stays with the owner
  // and its KeyDown goes on working the list.
  SetWindowPos(Handle(), HWND_TOPMOST, P.X, P.Y, AWidth, AHeight, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  Invalidate();
}

void TDropDownWindow::HideDropDown() {
  if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
}

bool TDropDownWindow::Dropped() { return HandleAllocated() && IsWindowVisible(Handle()); }

bool TCustomComboBox::DroppedDown() const { return FList && FList->Dropped(); }

// Leaving early when nothing changes also protects the closing branch: it is reached when
// DroppedDown() was true, which implies that FList exists.
void TCustomComboBox::SetDroppedDown(bool Value) {
  if (DroppedDown() == Value || FStyle == csSimple) return;
  if (Value) {
    // The event runs before the rows are counted, so a handler can still fill the list. The window
    // is created on the first drop and reused afterwards.
    DropDown();
    if (!FList) FList = new TComboListWindow(this);
    const Integer H = ItemHeight();
    const Integer Rows = std::max(1, std::min(FDropDownCount, FItems->Count()));
    FList->Hot = FItemIndex;
    // Scrolls just far enough for the chosen item to be visible. With 20 items, 8 rows and item
    // 12, Top is 12 - 8 + 1 = 5, which puts the item in the last row; for item 3 the result is
    // below zero and becomes 0.
    FList->Top = std::clamp(FItemIndex - Rows + 1, 0, std::max(0, FItems->Count() - Rows));
    // The extra 2 pixels are the frame line above and below the rows. An empty list still opens
    // with one blank row.
    FList->DropBelow(this, std::max(FDropDownWidth, FWidth), Rows * H + 2);
    FList->Invalidate();
  } else {
    ShowWindow(FList->Handle(), SW_HIDE);
    NotifyParent(CBN_CLOSEUP);
    CloseUp();
  }
  Invalidate();
}

void TCustomComboBox::SyncEditFromText() {
  const std::u16string T = Utf8ToWide(Text());
  // When the text is the same, the caret and selection are left where they are. A different text
  // puts the caret at its end.
  if (T == FEdit.Text) return;
  FEdit.Text = T;
  FEdit.MoveTo(static_cast<Integer>(T.size()), false);
}

void TCustomComboBox::SetSelStart(Integer Value) {
  FEdit.Select(Value, 0);
  Invalidate();
}

void TCustomComboBox::SetSelLength(Integer Value) {
  FEdit.Select(FEdit.SelStart(), Value);
  Invalidate();
}

void TCustomComboBox::SelectAll() {
  FEdit.Select(0, static_cast<Integer>(FEdit.Text.size()));
  Invalidate();
}

void TCustomComboBox::Clear() {
  FItems->Clear();
  SetText("");
}

void TCustomComboBox::Change() {
  if (FComponentState.Contains(csLoading)) return;
  FOnChange(this);
}

void TCustomComboBox::Select() {
  if (FOnSelect) FOnSelect(this);
  else Change();
}

// The parent hears of what the user did before the combo's own events run,
// as a parent window does.
void TCustomComboBox::NotifyParent(Word Code) {
  // A message can pass only between existing windows, so without both handles the notification is
  // dropped. The control id is sent as 0, and the receiver recognises the combo box by the handle
  // in the last parameter.
  if (!Parent() || !Parent()->HandleAllocated() || !HandleAllocated()) return;
  SendMessage(Parent()->Handle(), WM_COMMAND, MAKEWPARAM(0, Code), reinterpret_cast<LPARAM>(Handle()));
}

void TCustomComboBox::DropDown() { FOnDropDown(this); }
void TCustomComboBox::CloseUp() { FOnCloseUp(this); }

void TCustomComboBox::UserSelect(Integer Index) {
  if (Index < 0 || Index >= FItems->Count()) return;
  // Must be worked out before SetItemIndex changes both values. The text counts too: after the
  // user has typed over the entry, picking the same item again is still news. When nothing moved,
  // SetItemIndex has nevertheless selected the whole edit text again.
  const bool Moved = Index != FItemIndex || Text() != FItems->Strings(Index);
  SetItemIndex(Index);
  if (!Moved) return;
  NotifyParent(CBN_SELCHANGE);
  // The choice is news to the form: select, change and click, in this order.
  if (FOnSelect) {
    FOnSelect(this);
    Change();
  } else {
    Change();
  }
  Click();
}

void TCustomComboBox::DrawItem(Integer Index, TRect Rect, TOwnerDrawState State) {
  if (FOnDrawItem) {
    FOnDrawItem(this, Index, Rect, State);
    return;
  }
  DrawStandardItem(Canvas(), FItems->Strings(Index), Rect, State, Color(), Font(), Enabled());
}

void TCustomComboBox::MeasureItem(Integer Index, Integer& Height) { FOnMeasureItem(this, Index, Height); }

// Used for both the box and the rows of the list. The owner-draw styles go through CN_DRAWITEM to
// DrawItem, even for index -1; the others get the standard look, or a plain fill when there is no
// item.
void TCustomComboBox::PaintItem(TCanvas* C, Integer Index, TRect R, TOwnerDrawState State) {
  if (FStyle == csOwnerDrawFixed || FStyle == csOwnerDrawVariable) {
    DRAWITEMSTRUCT DI;
    DI.CtlType = ODT_COMBOBOX;
    DI.itemID = Index;
    DI.itemState = StateToOds(State);
    DI.hwndItem = HandleAllocated() ? Handle() : nullptr;
    DI.hDC = C->Handle();
    DI.rcItem = R;
    // An object is looked up for a valid index alone, since a request for the empty box has no
    // item behind it.
    if (Index >= 0 && Index < FItems->Count()) DI.itemData = reinterpret_cast<NativeUInt>(FItems->Objects(Index));
    Perform(CN_DRAWITEM, 0, reinterpret_cast<LPARAM>(&DI));
    return;
  }
  if (Index < 0) {
    C->Brush()->SetColor(State.Contains(odSelected) ? clHighlight : Color());
    C->FillRect(R);
    return;
  }
  DrawStandardItem(C, FItems->Strings(Index), R, State, Color(), Font(), Enabled());
}

Integer TCustomComboBox::ButtonWidth() const { return FStyle == csSimple ? 0 : GetSystemMetrics(SM_CXVSCROLL); }

TRect TCustomComboBox::EditTextRect() {
  // The area within the two-pixel border and left of the button. Paint, CharAtPos and the drawing
  // of the button start from it, so they stay aligned.
  TRect Inner = ctl::Inflate(ClientRect(), -2, -2);
  Inner.Right -= ButtonWidth();
  return Inner;
}

Integer TCustomComboBox::CharAtPos(TPoint Pos) {
  const TRect R = EditTextRect();
  if (!Editable() || !ctl::Inside(R, Pos)) return -1;
  ctl::TMeasure C(Font());
  C->SetFont(Font());
  const std::u16string& T = FEdit.Text;
  // Paint starts the text one pixel inside the rectangle, so the same pixel is taken off before
  // the nearest character boundary is sought.
  const Integer X = Pos.X - (R.Left + 1);
  return ctl::NearestBoundary(C, T, X);
}

void TCustomComboBox::Paint() {
  TCanvas* C = Canvas();
  HDC Dc = C->Handle();
  TRect R = ClientRect();
  ctl::FillSolid(Dc, R, Enabled() ? Color() : clBtnFace);
  TRect E = R;
  DrawEdge(Dc, E, EDGE_SUNKEN, BF_RECT);
  TRect Inner = EditTextRect();
  const Integer BW = ButtonWidth();
  if (BW > 0) {
    const TRect Btn = {Inner.Right, Inner.Top, Inner.Right + BW, Inner.Bottom};
    DrawFrameControl(Dc, Btn, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (DroppedDown() ? Cardinal(DFCS_PUSHED) : 0u) |
                                             (Enabled() ? 0u : Cardinal(DFCS_INACTIVE)));
  }
  C->SetFont(Font());
  if (Editable()) {
    // The edit part, as an edit control draws it.
    const std::u16string& T = FEdit.Text;
    const Integer H = C->TextHeight("Wg");
    const Integer Y = Inner.Top + std::max(0, (Inner.Height() - H) / 2);
    const Integer X = Inner.Left + 1;
    // The selection shows while the box has the focus. Otherwise both ends are passed as the text
    // length, an empty selection. The caret line is drawn when there is no selection to show.
    const bool ShowSel = Focused() && FEdit.SelLength() > 0;
    const Integer S0 = FEdit.SelStart(), S1 = S0 + FEdit.SelLength();
    SaveDC(Dc);
    IntersectClipRect(Dc, Inner.Left, Inner.Top, Inner.Right, Inner.Bottom);
    const Integer Len = static_cast<Integer>(T.size());
    ctl::DrawEditText(C, T, ShowSel ? S0 : Len, ShowSel ? S1 : Len, Enabled() ? Font()->Color() : clGrayText, X, Y, H);
    if (Focused() && !ShowSel) {
      // The caret sits behind the width of the text before it. Inverting the pixels makes it
      // visible on whatever colour lies beneath.
      const Integer CX = Inner.Left + 1 + C->TextWidth(WideToUtf8(T.substr(0, static_cast<size_t>(FEdit.Caret))));
      PatBlt(Dc, CX, Y, 1, H, DSTINVERT);
    }
    RestoreDC(Dc, -1);
    C->Font()->SetColor(Font()->Color());
  } else {
    TOwnerDrawState S;
    S.Include(odComboBoxEdit);
    // With the list open the highlight belongs to the list, so the box gives up both its selected
    // look and its focus rectangle.
    if (Focused() && !DroppedDown()) S.Include(odSelected), S.Include(odFocused);
    if (!Enabled()) S.Include(odDisabled);
    const TRect IR = ctl::Inflate(Inner, -1, -1);
    // An owner-drawn box is asked to paint even with nothing chosen. The request then carries
    // index -1 and ends as a plain fill in HandleDrawItem.
    if (FItemIndex >= 0 || FStyle == csOwnerDrawFixed || FStyle == csOwnerDrawVariable) {
      PaintItem(C, FItemIndex, IR, S);
    }
    if (S.Contains(odFocused)) {
      SetTextColor(Dc, ctl::Rgb(clBlack));
      SetBkColor(Dc, ctl::Rgb(clWhite));
      DrawFocusRect(Dc, IR);
    }
  }
}

void TCustomComboBox::KeyDown(Word& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  // A handler that cleared Key in the base call has dealt with the stroke.
  if (Key == 0) return;
  const bool Alt = Shift.Contains(ssAlt);
  if (Key == VK_F4 || (Alt && (Key == VK_DOWN || Key == VK_UP))) {
    SetDroppedDown(!DroppedDown());
    Key = 0;
    return;
  }
  if (DroppedDown() && (Key == VK_RETURN || Key == VK_ESCAPE)) {
    // The highlighted row is taken before the list closes. Enter chooses it, Escape closes without
    // choosing, and both are used up here.
    const Integer Hot = FList->Hot;
    SetDroppedDown(false);
    if (Key == VK_RETURN && Hot >= 0) UserSelect(Hot);
    Key = 0;
    return;
  }
  Integer Target = -2;
  switch (Key) {
    case VK_UP: Target = FItemIndex <= 0 ? 0 : FItemIndex - 1; break;
    case VK_DOWN: Target = FItemIndex < 0 ? 0 : FItemIndex + 1; break;
    case VK_PRIOR: Target = FItemIndex - FDropDownCount; break;
    case VK_NEXT: Target = FItemIndex + FDropDownCount; break;
    case VK_HOME:
      // In an editable box Home and End belong to the text, so they fall through to the caret keys
      // below.
      if (!Editable()) Target = 0;
      break;
    case VK_END:
      if (!Editable()) Target = FItems->Count() - 1;
      break;
    default: break;
  }
  if (Target != -2 && FItems->Count() > 0) {
    Target = std::clamp(Target, 0, FItems->Count() - 1);
    // With the list open the highlight moves along, and the choice takes effect at once rather
    // than on closing.
    if (DroppedDown()) {
      FList->Hot = Target;
      FList->Invalidate();
    }
    UserSelect(Target);
    Key = 0;
    return;
  }
  if (!Editable()) return;
  const bool Ext = Shift.Contains(ssShift);
  bool Edited = false, Handled = true;
  switch (Key) {
    case VK_LEFT: FEdit.MoveTo(FEdit.Caret - 1, Ext); break;
    case VK_RIGHT: FEdit.MoveTo(FEdit.Caret + 1, Ext); break;
    case VK_HOME: FEdit.MoveTo(0, Ext); break;
    case VK_END: FEdit.MoveTo(static_cast<Integer>(FEdit.Text.size()), Ext); break;
    case VK_DELETE: Edited = FEdit.DeleteForward(); break;
    // Keys that mean nothing to the edit part keep their value, so they can be handled further on.
    default: Handled = false; break;
  }
  if (!Handled) return;
  Key = 0;
  if (Edited) {
    // The edit part already holds the new text, so the CM_TEXTCHANGED handler is told to stay out.
    // The item lookup it would have made follows below: text that equals an item selects it, and
    // other text leaves no item chosen.
    FSettingText = true;
    SetText(WideToUtf8(FEdit.Text));
    FSettingText = false;
    FItemIndex = FItems->IndexOf(Text());
    NotifyParent(CBN_EDITCHANGE);
    Change();
  }
  Invalidate();
}

void TCustomComboBox::KeyPress(char16_t& Key) {
  TCustomControl::KeyPress(Key);
  if (Key == 0) return;
  if (!Editable()) {
    if (Key < 32 || FItems->Count() == 0) return;
    // A letter picks the next item starting with it.
    const std::string Ch = AnsiUpperCase(WideToUtf8(std::u16string(1, Key)));
    for (Integer K = 1; K <= FItems->Count(); ++K) {
      // Searches in the same wrapping order as the list box, starting behind the current item and
      // trying that item last.
      const Integer I = (std::max(FItemIndex, -1) + K) % FItems->Count();
      if (AnsiUpperCase(FItems->Strings(I)).rfind(Ch, 0) == 0) {
        UserSelect(I);
        break;
      }
    }
    Key = 0;
    return;
  }
  bool Edited = false;
  if (Key == u'\b') Edited = FEdit.DeleteBack();
  else if (Key >= 32) {
    std::u16string S(1, Key);
    // The typed character is converted before it goes in. The case functions work on UTF-8
    // strings, hence the way there and back.
    if (FCharCase != ecNormal) {
      const std::string U = WideToUtf8(S);
      S = Utf8ToWide(FCharCase == ecUpperCase ? AnsiUpperCase(U) : AnsiLowerCase(U));
    }
    Edited = FEdit.ReplaceSelection(S, FMaxLength);
  } else {
    return;
  }
  // The key counts as handled even when nothing was edited, for instance with Backspace and
  // nothing to delete. Text and events are then left alone.
  Key = 0;
  if (!Edited) return;
  FSettingText = true;
  SetText(WideToUtf8(FEdit.Text));
  FSettingText = false;
  FItemIndex = FItems->IndexOf(Text());
  Invalidate();
  NotifyParent(CBN_EDITCHANGE);
  Change();
}

void TCustomComboBox::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (Button == mbLeft) {
    if (CanFocus() && !Focused()) SetFocus();
    // The button takes up the right end inside the border: for a width of 145 and a 17-pixel
    // button it starts at 126. A box without an edit part opens and closes on a click at any
    // place.
    const bool OnButton = X >= FWidth - 2 - ButtonWidth();
    if (!Editable() || (OnButton && FStyle != csSimple)) {
      SetDroppedDown(!DroppedDown());
    } else if (const Integer At = CharAtPos({X, Y}); At >= 0) {
      // A click in the edit part puts the caret there.
      FEdit.MoveTo(At, Shift.Contains(ssShift));
      Invalidate();
    }
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

bool TCustomComboBox::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
  if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  // An empty box reports the wheel as not handled. Otherwise one item is moved per message, and
  // the message counts as handled even at either end of the list.
  if (FItems->Count() == 0) return false;
  const Integer Target = std::clamp(FItemIndex + (WheelDelta > 0 ? -1 : 1), 0, FItems->Count() - 1);
  UserSelect(Target);
  return true;
}

void TCustomComboBox::DoExit() {
  // The list is a separate topmost window and would stay on the screen after the focus has moved
  // on.
  SetDroppedDown(false);
  Invalidate();
  TCustomControl::DoExit();
}

void TCustomComboBox::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CN_DRAWITEM:
      // For a request without an item the fill is the highlight colour when selected. The list box
      // passes its normal colour for both cases.
      if (!HandleDrawItem(Message, Canvas(), FItems->Count(), Color(), clHighlight,
                          [&](Integer Index, TRect R, TOwnerDrawState State) { DrawItem(Index, R, State); }))
        break;
      return;
    case CN_MEASUREITEM:
      if (!HandleMeasureItem(Message, [&](Integer Index, Integer& H) { MeasureItem(Index, H); })) break;
      return;
    case CM_TEXTCHANGED:
      // Text set from outside is matched against the items, so ItemIndex follows Text. Changes
      // made by the combo box itself set FSettingText and look after the index on their own.
      if (!FSettingText) {
        SyncEditFromText();
        const Integer I = FItems->IndexOf(Text());
        FItemIndex = I;
      }
      Invalidate();
      break;
    case WM_GETDLGCODE:
      Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
      // While dropped down, Enter and Escape belong to the list.
      if (DroppedDown()) Message.Result |= DLGC_WANTALLKEYS;
      return;
    // Click is raised by UserSelect when the choice changes, so releasing the button must not
    // count as a click as well.
    case WM_LBUTTONUP: FControlState.Exclude(csClicked); break;
    case CM_FONTCHANGED:
    case CM_COLORCHANGED:
    case CM_ENABLEDCHANGED: Invalidate(); break;
    case CM_CANCELMODE: SetDroppedDown(false); break;
    case EM_CHARFROMPOS: Message.Result = CharAtPos(LParamToPoint(Message.LParam)); return;
    default: break;
  }
  TCustomControl::Dispatch(Message);
}

TComboBox::TComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {}

void TComboBox::Publish(TPublisher<TComboBox>& P) {
  P.Property("CharCase", &TComboBox::CharCase, &TComboBox::SetCharCase).Default(ecNormal);
  P.Property("Color", &TComboBox::Color, &TComboBox::SetColor).Type(TColorTypeInfo()).Default(clWindow);
  P.Property("DropDownCount", &TComboBox::DropDownCount, &TComboBox::SetDropDownCount).Default(8);
  P.Property("DropDownWidth", &TComboBox::DropDownWidth, &TComboBox::SetDropDownWidth).Default(0);
  // Publishes the stored height, where 0 means that it is taken from the font, and not the
  // measured result of ItemHeight().
  P.Property("ItemHeight", &TComboBox::StoredItemHeight, &TComboBox::SetItemHeight).Default(0);
  // Items before ItemIndex and Text, so that those find their item when read.
  P.Property("Items", &TComboBox::Items, &TComboBox::SetItems);
  P.Property("ItemIndex", &TComboBox::ItemIndex, &TComboBox::SetItemIndex).Default(-1);
  P.Property("MaxLength", &TComboBox::MaxLength, &TComboBox::SetMaxLength).Default(0);
  P.Property("Sorted", &TComboBox::Sorted, &TComboBox::SetSorted).Default(false);
  P.Property("Style", &TComboBox::Style, &TComboBox::SetStyle).Default(csDropDown);
  P.Property("TabStop", &TComboBox::TabStop, &TComboBox::SetTabStop).Default(true);
  P.Property("Text", &TComboBox::Text, &TComboBox::SetText);
  P.Property("OnChange", &TComboBox::OnChange, &TComboBox::SetOnChange);
  P.Property("OnCloseUp", &TComboBox::OnCloseUp, &TComboBox::SetOnCloseUp);
  P.Property("OnDrawItem", &TComboBox::OnDrawItem, &TComboBox::SetOnDrawItem);
  P.Property("OnDropDown", &TComboBox::OnDropDown, &TComboBox::SetOnDropDown);
  P.Property("OnMeasureItem", &TComboBox::OnMeasureItem, &TComboBox::SetOnMeasureItem);
  P.Property("OnSelect", &TComboBox::OnSelect, &TComboBox::SetOnSelect);
}

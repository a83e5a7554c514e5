/*
 * Divides a panel into panes by a vertical and a horizontal bar that the user moves with the mouse
 * or arrow keys. A new position is clamped, turned into bar edges and a percentage, and then used
 * to realign the panes and repaint. The base class keeps the position, pane list and drag state,
 * while the derived class decides by layout where panes and bars go. Panes join and leave through
 * their parent setting. While a form loads, positions are merely stored and worked out later.
 */
#include "ui/uisplit.h"

#include "platform/controls/Forms.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/RtlMath.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace {

Integer NearestInt(Double V) { return static_cast<Integer>(Round(V)); }

void SetPaneSplit(TWinControl* Pane, TuiCustomSplit* Split) {
  if (auto* P = dynamic_cast<TuiSplitPane*>(Pane)) P->SetSplit(Split);
  else if (auto* S = dynamic_cast<TuiScrollingSplitPane*>(Pane)) S->SetSplit(Split);
}

// The owner counts too: when a whole form goes down, its components are freed one after another,
// and the remaining panes should not be realigned in between.
bool BeingDestroyed(const TComponent* C) {
  return C->ComponentState().Contains(csDestroying) ||
         (C->Owner() && C->Owner()->ComponentState().Contains(csDestroying));
}

}  // namespace

// ===========================================================================
// TuiCustomSplit

TuiCustomSplit::TuiCustomSplit(TComponent* AOwner) : TuiCustomEdgePanel(AOwner) {
  SetBounds(Left(), Top(), 100, 100);
  TControlStyle S = ControlStyle();
  S.Exclude(csAcceptsControls).Exclude(csClickEvents).Exclude(csSetCaption);
  SetControlStyle(S);
  // Made at run time: ready at once. Read from a form: the bars are placed
  // once the real size is known (UM_INITPOSITIONS).
  const bool Reading = AOwner && !(AOwner->ComponentState() * TComponentState{csLoading, csReading}).Empty();
  FPositionsReady = !Reading;
  FFrameInset = BorderWidth() + (BevelOuter() != bvNone ? BevelWidth() : 0) + (BevelInner() != bvNone ? BevelWidth() : 0);
  UpdateHBar(FSplitHPos);
  UpdateVBar(FSplitVPos);
}

TuiCustomSplit::~TuiCustomSplit() {
  // Marks the splitter as being destroyed before any pane goes, so that BeingDestroyed stops
  // callbacks from realigning.
  Destroying();
  FreePanes();
  EndDrag();
}

void TuiCustomSplit::FreePanes() {
  // Last to first; each pane leaves the list before it goes, so none is
  // freed twice whoever frees it.
  while (!FPanes.empty()) {
    TWinControl* P = FPanes.back();
    FPanes.pop_back();
    // With the back pointer cleared, the pane's destructor does not call RemovePane, and with the
    // notification withdrawn its end is not reported here either.
    SetPaneSplit(P, nullptr);
    P->RemoveFreeNotification(this);
    delete P;
  }
}

// Drops whatever the drag holds. The old brush goes back into the DC first, since GDI objects must
// not be deleted while selected. The handles are nulled, so a second call does nothing.
void TuiCustomSplit::EndDrag() {
  if (FDragDc) {
    if (FOldBrush) SelectObject(FDragDc, FOldBrush);
    if (Parent() && Parent()->HandleAllocated()) ReleaseDC(Parent()->Handle(), FDragDc);
    else ReleaseDC(static_cast<void*>(nullptr), FDragDc);
  }
  FDragDc = nullptr;
  FOldBrush = nullptr;
  if (FDragBrush) DeleteObject(FDragBrush);
  FDragBrush = nullptr;
  if (FDragPattern) DeleteObject(FDragPattern);
  FDragPattern = nullptr;
}

// --- Positions ----------------------------------------------------------------

TPoint TuiCustomSplit::ClampSplitPoint(TPoint P) const {
  // Brings a wanted split point into the reachable range. With width 100, inset 1, thickness 2, no
  // border and no limits, the margin is 1 + 1 + 1 = 3, so X stays between 3 and 97.
  const Integer I = FFrameInset;
  // A maximum of 0 means no limit. The maximum is tested first, so it would win if the two limits
  // conflicted.
  auto Limit = [](Integer V, Integer Size, Integer I, Integer Min, Integer Max) {
    V = std::min(V, Size - I);
    if (Max != 0 && V > Max) V = Max;
    else if (V < Min) V = Min;
    return V;
  };
  Integer X = Limit(P.X, Width(), I, FSplitHMin, FSplitHMax);
  Integer Y = Limit(P.Y, Height(), I, FSplitVMin, FSplitVMax);
  // The edge margins win over the limits.
  Integer M = I + FThickness / 2 + 1;
  X = std::max(X, M);
  Y = std::max(Y, M);
  // The margin grows after the near edge has been tested, so these additions shift just the far
  // limit. Thickness 3 in the same case gives 3 to 96, as the bar reaches one pixel further that
  // way.
  if (BorderStyle() == bsSingle) M += 2;
  if (FThickness % 2 == 1) M += 1;
  X = std::min(X, Width() - M);
  Y = std::min(Y, Height() - M);
  return {X, Y};
}

void TuiCustomSplit::SetSplitPoint(TPoint P) {
  // Clamping before the setters matters during a drag: a mouse held beyond the edge gives the
  // stored position again, so the setters return early and raise no event.
  const TPoint Q = ClampSplitPoint(P);
  SetSplitHPos(Q.X);
  SetSplitVPos(Q.Y);
}

void TuiCustomSplit::SetSplitHPos(TuiPosInt Value) {
  if (Value == FSplitHPos) return;
  UpdateHBar(Value);
  if (!IsLoading() && FOnSplitMoveH) FOnSplitMoveH(this);
}

void TuiCustomSplit::SetSplitVPos(TuiPosInt Value) {
  if (Value == FSplitVPos) return;
  UpdateVBar(Value);
  if (!IsLoading() && FOnSplitMoveV) FOnSplitMoveV(this);
}

void TuiCustomSplit::SetSplitHPercent(TuiPercent Value) {
  // Turns a percentage into pixels, so 25 at width 200 asks for 50. At 100 the full width is asked
  // for and the clamp pulls the bar back to the far margin.
  Value = std::clamp(Value, 0, 100);
  if (Value != 100 && Width() != 0) SetSplitHPos(NearestInt(Value / 100.0 * Width()));
  else SetSplitHPos(Width());
}

void TuiCustomSplit::SetSplitVPercent(TuiPercent Value) {
  Value = std::clamp(Value, 0, 100);
  if (Value != 100 && Height() != 0) SetSplitVPos(NearestInt(Value / 100.0 * Height()));
  else SetSplitVPos(Height());
}

// Zero removes the limit. A value above the maximum or not below the width is silently ignored.
// The limit is stored before the bar moves, because the clamp reads it.
void TuiCustomSplit::SetSplitHMin(TuiPosInt Value) {
  if (Value == FSplitHMin) return;
  if (Value == 0) {
    FSplitHMin = 0;
    return;
  }
  if ((FSplitHMax != 0 && Value > FSplitHMax) || Value >= Width()) return;
  FSplitHMin = Value;
  if (FSplitHPos < Value) SetSplitHPos(Value);
}

void TuiCustomSplit::SetSplitVMin(TuiPosInt Value) {
  if (Value == FSplitVMin) return;
  if (Value == 0) {
    FSplitVMin = 0;
    return;
  }
  if ((FSplitVMax != 0 && Value > FSplitVMax) || Value >= Height()) return;
  FSplitVMin = Value;
  if (FSplitVPos < Value) SetSplitVPos(Value);
}

// Zero removes the limit and a maximum below the minimum is ignored. The setter can be given the
// raw value, since the clamp applies the limit already capped at the width.
void TuiCustomSplit::SetSplitHMax(TuiPosInt Value) {
  if (Value == FSplitHMax) return;
  if (Value == 0) {
    FSplitHMax = 0;
    return;
  }
  if (Value < FSplitHMin) return;
  FSplitHMax = std::min(Value, Width());
  if (FSplitHMax < FSplitHPos) SetSplitHPos(Value);
}

void TuiCustomSplit::SetSplitVMax(TuiPosInt Value) {
  if (Value == FSplitVMax) return;
  if (Value == 0) {
    FSplitVMax = 0;
    return;
  }
  if (Value < FSplitVMin) return;
  FSplitVMax = std::min(Value, Height());
  if (FSplitVMax < FSplitVPos) SetSplitVPos(Value);
}

// Derives the bar from a wanted position. At width 200, thickness 2 and position 50 the percentage
// is 25 and the bar covers columns 48 to 51: edge lines at 48 and 51 with two fill columns between
// them.
void TuiCustomSplit::UpdateHBar(Integer V) {
  if (IsLoading()) {
    FSplitHPos = V;
    return;
  }
  if (Width() == 0) return;
  FSplitHPos = ClampSplitPoint({V, 0}).X;
  FSplitHPercent = NearestInt(static_cast<Double>(FSplitHPos) / Width() * 100);
  FHBarStart = std::max(0, FSplitHPos - 1 - FThickness / 2);
  FHBarEnd = FSplitHPos + (FThickness + 1) / 2;
  if (FPositionsReady) RealignPanes();
}

void TuiCustomSplit::UpdateVBar(Integer V) {
  if (IsLoading()) {
    FSplitVPos = V;
    return;
  }
  if (Height() == 0) return;
  FSplitVPos = ClampSplitPoint({0, V}).Y;
  FSplitVPercent = NearestInt(static_cast<Double>(FSplitVPos) / Height() * 100);
  FVBarStart = std::max(0, FSplitVPos - 1 - FThickness / 2);
  FVBarEnd = FSplitVPos + (FThickness + 1) / 2;
  if (FPositionsReady) RealignPanes();
}

void TuiCustomSplit::SetThickness(TuiThickness Value) {
  Value = std::clamp(Value, 1, 10);
  if (FThickness == Value) return;
  FThickness = Value;
  // The position itself is unchanged, so the setters would return early; the update methods are
  // called directly to move the bar edges.
  UpdateHBar(FSplitHPos);
  UpdateVBar(FSplitVPos);
}

void TuiCustomSplit::SetSplitBevel(TBevelCut Value) {
  if (FSplitBevel == Value) return;
  FSplitBevel = Value;
  if (!IsLoading()) Invalidate();
}

void TuiCustomSplit::SetSplitColor(TColor Value) {
  if (FSplitColor == Value) return;
  FSplitColor = Value;
  if (!IsLoading()) Invalidate();
}

void TuiCustomSplit::SetMoveImmediate(bool Value) {
  if (Value) FSplitMoveStyle = amsImmediate;
  else if (FSplitMoveStyle == amsImmediate) FSplitMoveStyle = amsMedium;
}

void TuiCustomSplit::SetCursor(TCursor Value) {
  TControl::SetCursor(Value);
  if (IsLoading()) return;
  for (TWinControl* P : FPanes) P->SetCursor(Value);
}

void TuiCustomSplit::UpdateFrameInset() {
  // Adds up what the frame takes on each side. Border 3 with both bevels at width 2 gives 3 + 2 +
  // 2 = 7.
  FFrameInset = BorderWidth() + (BevelOuter() != bvNone ? BevelWidth() : 0) + (BevelInner() != bvNone ? BevelWidth() : 0);
  if (IsLoading()) return;
  UpdateHBar(FSplitHPos);
  UpdateVBar(FSplitVPos);
}

void TuiCustomSplit::SetBevelOuter(TBevelCut Value) {
  TCustomPanel::SetBevelOuter(Value);
  UpdateFrameInset();
}

void TuiCustomSplit::SetBevelInner(TBevelCut Value) {
  TCustomPanel::SetBevelInner(Value);
  UpdateFrameInset();
}

void TuiCustomSplit::SetBevelWidth(Integer Value) {
  if (Value <= 0) throw ERangeError("BevelWidth " + IntToStr(Value) + " must be at least 1");
  TCustomPanel::SetBevelWidth(Value);
  UpdateFrameInset();
}

void TuiCustomSplit::SetBorderWidth(Integer Value) {
  if (Value < 0) throw ERangeError("BorderWidth " + IntToStr(Value) + " must not be negative");
  TCustomPanel::SetBorderWidth(Value);
  UpdateFrameInset();
}

void TuiCustomSplit::SetBorderStyle(TBorderStyle Value) {
  TCustomPanel::SetBorderStyle(Value);
  // The border style is not part of the inset, but ClampSplitPoint widens its far margin for
  // bsSingle, so the bars need recomputing.
  UpdateFrameInset();
}

// --- Panes ----------------------------------------------------------------------

TWinControl* TuiCustomSplit::PaneAt(Integer Index) const {
  if (Index < 0 || Index >= PaneListCount()) return nullptr;
  return FPanes[static_cast<size_t>(Index)];
}

Integer TuiCustomSplit::IndexOfPane(const TWinControl* Pane) const {
  auto It = std::find(FPanes.begin(), FPanes.end(), Pane);
  return It == FPanes.end() ? -1 : static_cast<Integer>(It - FPanes.begin());
}

// Puts the pane at the end of the list and asks to be told when it is freed. A second call for the
// same pane does nothing, which CreatePanes relies on when SetParent has already added it.
void TuiCustomSplit::AddPane(TWinControl* Pane) {
  if (!Pane || IndexOfPane(Pane) >= 0) return;
  FPanes.push_back(Pane);
  SetPaneSplit(Pane, this);
  Pane->FreeNotification(this);
  if (!IsLoading()) RealignPanes();
}

// Takes the pane off the list without freeing it or changing its parent. Later panes move up one
// index, so the realign may give them other boxes.
void TuiCustomSplit::RemovePane(TWinControl* Pane) {
  const Integer I = IndexOfPane(Pane);
  if (I < 0) return;
  SetPaneSplit(Pane, nullptr);
  FPanes.erase(FPanes.begin() + I);
  Pane->RemoveFreeNotification(this);
  if (!BeingDestroyed(this)) RealignPanes();
}

void TuiCustomSplit::MovePane(Integer From, Integer To) {
  const Integer Last = PaneListCount() - 1;
  for (Integer I : {From, To})
    if (I < 0 || I > Last) throw EListError("List index out of bounds (" + IntToStr(I) + ")");
  if (From == To) return;
  TWinControl* P = FPanes[static_cast<size_t>(From)];
  FPanes.erase(FPanes.begin() + From);
  // The target counts in the shortened list: moving 0 to 2 in A, B, C, D gives B, C, A, D, so the
  // pane ends at the index asked for.
  FPanes.insert(FPanes.begin() + To, P);
  RealignPanes();
}

void TuiCustomSplit::CreatePanes() {
  // A parent that takes no controls stops the creation. A splitter drops that style itself, so one
  // placed directly in another gets no panes here.
  if (Parent() && !Parent()->ControlStyle().Contains(csAcceptsControls)) return;
  while (PaneListCount() < PaneCount()) {
    auto* Pane = dynamic_cast<TWinControl*>(CreateComponent(PaneClass(), Owner()));
    if (!Pane) throw EInvalidOperation("splitter panes must be windowed controls");
    Pane->SetParent(this);
    // A pane class that does not join by itself is added here.
    AddPane(Pane);
  }
}

void TuiCustomSplit::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // Handles panes that did not sign off through RemovePane. The pane is on its way out, so it is
  // compared by address and not called.
  auto It = std::find_if(FPanes.begin(), FPanes.end(), [AComponent](TWinControl* P) { return P == AComponent; });
  if (It == FPanes.end()) return;
  FPanes.erase(It);
  if (!BeingDestroyed(this)) RealignPanes();
}

void TuiCustomSplit::GetChildren(TGetChildProc Proc, TComponent* Root) {
  for (TWinControl* P : FPanes)
    if (!Root || P->Owner() == Root) Proc(P);
}

void TuiCustomSplit::RealignPanes() {
  // Without a window the bounds serve as the client area. The inset is then taken off each side so
  // that panes leave the frame drawn by Paint uncovered.
  TRect R = HandleAllocated() ? ClientRect() : TRect{0, 0, Width(), Height()};
  R = {R.Left + FFrameInset, R.Top + FFrameInset, R.Right - FFrameInset, R.Bottom - FFrameInset};
  ArrangePanes(R);
  if (!IsLoading()) Invalidate();
}

// --- Life cycle -------------------------------------------------------------------

void TuiCustomSplit::Loaded() {
  // The inherited call ends the loading state, so the updates after it calculate the bars instead
  // of merely storing positions.
  inherited::Loaded();
  UpdateFrameInset();
  RealignPanes();
  // Posted, so it runs after messages already queued. If there is no window yet, CreateWnd posts
  // it while positions are not ready.
  if (HandleAllocated()) PostMessage(Handle(), UM_INITPOSITIONS);
}

void TuiCustomSplit::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  Params.Style |= WS_CLIPCHILDREN;
}

void TuiCustomSplit::CreateWnd() {
  inherited::CreateWnd();
  if (!IsLoading() && !FPositionsReady) PostMessage(Handle(), UM_INITPOSITIONS);
}

void TuiCustomSplit::InitPositions() {
  // On a first run the ready flag is still off, so neither update realigns and the panes are
  // placed once, with both bars known. Setting the flag last lets later changes realign by
  // themselves.
  UpdateHBar(FSplitHPos);
  UpdateVBar(FSplitVPos);
  RealignPanes();
  FPositionsReady = true;
}

// --- Painting ---------------------------------------------------------------------

void TuiCustomSplit::BarColours(TColor& Leading, TColor& Trailing) const {
  // The leading line is the left or top one. Without a raised or lowered bevel both lines take the
  // panel colour and do not stand out.
  switch (FSplitBevel) {
    case bvRaised: Leading = clBtnHighlight; Trailing = clBtnShadow; break;
    case bvLowered: Leading = clBtnShadow; Trailing = clBtnHighlight; break;
    default: Leading = Trailing = Color(); break;
  }
}

void TuiCustomSplit::Paint() {
  inherited::Paint();
  Canvas()->Pen()->SetWidth(1);
  Canvas()->Pen()->SetMode(pmCopy);
  PaintBars();
}

// --- Mouse and keys ---------------------------------------------------------------

TCursor TuiCustomSplit::CursorForHit(TCursor Hit) const {
  // Removes locked directions from a hit. At a crossing, a locked vertical position leaves
  // crHSplit; with both locked the result is the plain cursor, which the mouse code takes to mean
  // that no bar is hit.
  if (Hit == crSplitAll) {
    if (FSplitHLock && FSplitVLock) return Cursor();
    if (FSplitVLock) return crHSplit;
    if (FSplitHLock) return crVSplit;
    return crSplitAll;
  }
  if (Hit == crHSplit && FSplitHLock) return Cursor();
  if (Hit == crVSplit && FSplitVLock) return Cursor();
  return Hit;
}

void TuiCustomSplit::ApplyHotCursor() {
  if (Screen && MouseInClient()) ::SetCursor(Screen->Cursors(FHotCursor));
}

void TuiCustomSplit::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  inherited::MouseDown(Button, Shift, X, Y);
  const bool Designing = ComponentState().Contains(csDesigning);
  if (Button != mbLeft || FDragging || !Parent()) return;
  // FHotCursor was settled by an earlier MouseMove; when it equals the plain cursor the mouse is
  // off the bars, and no drag starts.
  if ((FSplitHLock && FSplitVLock && !Designing) || FHotCursor == Cursor()) return;
  // The outline is drawn on the parent's DC without clipping children, so it can cross the panes.
  FDragDc = GetDCEx(Parent()->Handle(), nullptr, DCX_CACHE | DCX_CLIPSIBLINGS | DCX_LOCKWINDOWUPDATE);
  if (FSplitMoveStyle >= amsDark && FSplitMoveStyle <= amsLight) {
    static const TColor Light[] = {clWhite, clSilver, clGray, 0x404040};
    auto Pattern = std::make_unique<TBitmap>(8, 8);
    // Builds a checkerboard: odd sums of column and row take the style's colour, even ones black.
    // Under the inverting fill black leaves the screen as it is, so half the pixels change.
    for (Integer PY = 0; PY < 8; ++PY)
      for (Integer PX = 0; PX < 8; ++PX)
        Pattern->Canvas()->SetPixels(PX, PY, (PX + PY) % 2 ? Light[FSplitMoveStyle - amsDark] : clBlack);
    // The handle is taken from the bitmap object because that is destroyed at the end of this
    // block; EndDrag deletes it after the brush.
    FDragPattern = Pattern->ReleaseHandle();
    FDragBrush = CreatePatternBrush(FDragPattern);
    FOldBrush = SelectObject(FDragDc, FDragBrush);
  }
  FLastDragPoint = DragPointFromMouse(X, Y);
  if (FSplitMoveStyle <= amsLight) DrawOutlineAt(FLastDragPoint);
  FDragging = true;
}

void TuiCustomSplit::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  inherited::MouseMove(Shift, X, Y);
  if (!FDragging) {
    FHotCursor = CursorForHit(HitTestBars(X, Y));
    ApplyHotCursor();
    return;
  }
  if (FDrawingOutline) return;
  if (FSplitMoveStyle == amsImmediate) {
    const TPoint P = DragPointFromMouse(X, Y);
    if (P != FLastDragPoint) {
      FLastDragPoint = P;
      SetSplitPoint(P);
    }
  } else {
    MoveDragOutline({X, Y});
  }
}

void TuiCustomSplit::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  inherited::MouseUp(Button, Shift, X, Y);
  if (!FDragging) return;
  FDragging = false;
  // Drawing a second time erases the outline. It has to happen before EndDrag releases the DC and
  // before SetSplitPoint moves the bars, since the outline's shape is computed from the current
  // bar edges.
  if (FOutlineShown) DrawOutlineAt(FLastDragPoint);
  EndDrag();
  SetSplitPoint(DragPointFromMouse(X, Y));
  FHotCursor = Cursor();
  ApplyHotCursor();
}

void TuiCustomSplit::MoveDragOutline(TPoint P) {
  FDrawingOutline = true;
  const TPoint Q = ClampSplitPoint(P);
  if (FSplitMoveStyle <= amsLight) {
    // The old outline must be erased at the point where it was drawn, so FLastDragPoint is
    // replaced afterwards.
    if (FOutlineShown) DrawOutlineAt(FLastDragPoint);
    DrawOutlineAt(Q);
  }
  FLastDragPoint = Q;
  FDrawingOutline = false;
}

void TuiCustomSplit::DrawOutlineAt(TPoint P) {
  if (!FDragDc) return;
  // Translates the split point to screen coordinates and pins it to the frame. For a window from
  // 100 to 300 with A = 1, X = 250 ends at 299.
  const Integer A = FFrameInset + (BorderStyle() != bsNone ? 1 : 0);
  TRect W;
  GetWindowRect(Handle(), &W);
  const Integer SX = P.X < A ? W.Left + A : P.X > Width() - A ? W.Right - A : W.Left + P.X;
  const Integer SY = P.Y < A ? W.Top + A : P.Y > Height() - A ? W.Bottom - A : W.Top + P.Y;
  const TRect Bounds{W.Left + A, W.Top + A, W.Right - A, W.Bottom - A};
  DrawDragOutline(FDragDc, {SX, SY}, Bounds);
  FOutlineShown = !FOutlineShown;
}

bool TuiCustomSplit::WantsArrow(Word Key) const {
  // The layout belongs to the derived class; other splitters count as mslSingle and take no
  // arrows. A direction needs an existing, unlocked bar: left and right do nothing in mslHorz,
  // which lacks the vertical bar.
  auto* M = dynamic_cast<const TuiCustomMultiSplit*>(this);
  const TuiMultiSplitLayout L = M ? M->Layout() : mslSingle;
  if (L == mslSingle) return false;
  if (Key == VK_LEFT || Key == VK_RIGHT) return !FSplitHLock && L != mslHorz;
  if (Key == VK_UP || Key == VK_DOWN) return !FSplitVLock && L != mslVert;
  return false;
}

void TuiCustomSplit::KeyDown(Word& Key, TShiftState Shift) {
  inherited::KeyDown(Key, Shift);
  if (!WantsArrow(Key)) return;
  const bool Far = Shift.Contains(ssShift);
  // With Shift the bar is sent to 0 or the full size and the clamp stops it at the margin.
  // Otherwise position 50 and increment 10 give 40 or 60.
  TPoint P{FSplitHPos, FSplitVPos};
  switch (Key) {
    case VK_LEFT: P.X = Far ? 0 : FSplitHPos - FKeyIncrement; break;
    case VK_RIGHT: P.X = Far ? Width() : FSplitHPos + FKeyIncrement; break;
    case VK_UP: P.Y = Far ? 0 : FSplitVPos - FKeyIncrement; break;
    case VK_DOWN: P.Y = Far ? Height() : FSplitVPos + FKeyIncrement; break;
    default: return;
  }
  SetSplitPoint(P);
  Key = 0;
}

void TuiCustomSplit::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case UM_INITPOSITIONS:
      InitPositions();
      return;
    case WM_SIZE: {
      inherited::Dispatch(Message);
      if (IsLoading() || Width() == 0 || Height() == 0) return;
      // A scaled bar keeps its percentage: 25 at a new width of 300 gives 75. An unscaled one
      // keeps its pixels unless the clamp moves it. Both are read before SetSplitPoint updates the
      // percentages.
      const Integer X = FSplitHScaled ? NearestInt(Width() / 100.0 * FSplitHPercent) : FSplitHPos;
      const Integer Y = FSplitVScaled ? NearestInt(Height() / 100.0 * FSplitVPercent) : FSplitVPos;
      SetSplitPoint({X, Y});
      // Needed even if neither position changed, because the setters then return early while the
      // panes still have the old size.
      RealignPanes();
      return;
    }
    case CM_WANTSPECIALKEY:
      if (WantsArrow(static_cast<Word>(Message.WParam))) {
        Message.Result = 1;
        return;
      }
      break;
    case WM_SETCURSOR:
      if (FHotCursor != Cursor() && Screen) {
        ::SetCursor(Screen->Cursors(FHotCursor));
        Message.Result = 1;
        return;
      }
      break;
    default: break;
  }
  inherited::Dispatch(Message);
}

// ===========================================================================
// TuiCustomMultiSplit

TuiCustomMultiSplit::TuiCustomMultiSplit(TComponent* AOwner) : TuiCustomSplit(AOwner) {}

void TuiCustomMultiSplit::SetLayout(TuiMultiSplitLayout Value) {
  if (FLayout == Value) return;
  FLayout = Value;
  if (!IsLoading()) RealignPanes();
}

// Gives the first four panes in the list their boxes. A box excludes its right and bottom edge,
// while the bar includes FHBarEnd: with inset 1, width 200 and a bar from 48 to 51 in mslVert,
// pane 0 spans 1 to 48 and pane 1 spans 52 to 199.
void TuiCustomMultiSplit::ArrangePanes(const TRect& In) {
  const Integer L = In.Left, T = In.Top, R = In.Right, B = In.Bottom;
  const Integer HS = FHBarStart, HE = FHBarEnd, VS = FVBarStart, VE = FVBarEnd;
  struct TBox {
    bool Used;
    TRect R;
  };
  TBox Box[4] = {};
  auto Put = [&](Integer I, Integer X0, Integer X1, Integer Y0, Integer Y1) { Box[I] = {true, {X0, Y0, X1, Y1}}; };
  switch (FLayout) {
    case mslSingle: Put(0, L, R, T, B); break;
    case mslVert: Put(0, L, HS, T, B); Put(1, HE + 1, R, T, B); break;
    case mslHorz: Put(0, L, R, T, VS); Put(1, L, R, VE + 1, B); break;
    case mslLeftTopBottom:
      Put(0, L, HS, T, B); Put(1, HE + 1, R, T, VS); Put(2, HE + 1, R, VE + 1, B);
      break;
    case mslRightTopBottom:
      Put(0, L, HS, T, VS); Put(1, HE + 1, R, T, B); Put(2, L, HS, VE + 1, B);
      break;
    case mslLeftRightBottom:
      Put(0, L, HS, T, VS); Put(1, HE + 1, R, T, VS); Put(2, L, R, VE + 1, B);
      break;
    case mslTopLeftRight:
      Put(0, L, R, T, VS); Put(1, HE + 1, R, VE + 1, B); Put(2, L, HS, VE + 1, B);
      break;
    case mslFourWay:
      // Pane numbers run clockwise from the top left, so pane 2 is bottom right and pane 3 bottom
      // left.
      Put(0, L, HS, T, VS); Put(1, HE + 1, R, T, VS); Put(2, HE + 1, R, VE + 1, B); Put(3, L, HS, VE + 1, B);
      break;
  }
  const bool Designing = ComponentState().Contains(csDesigning);
  for (Integer I = 0; I < 4; ++I) {
    TWinControl* P = PaneAt(I);
    if (!P) continue;
    if (!Box[I].Used) {
      // Pane 0 has a box in all layouts, so just the others are hidden. In the designer they also
      // shrink to nothing, because hidden controls are still shown there.
      if (I > 0) {
        if (P->Visible()) P->SetVisible(false);
        if (Designing) P->SetBounds(0, 0, 0, 0);
      }
      continue;
    }
    const TRect& X = Box[I].R;
    P->SetBounds(X.Left, X.Top, std::max(0, X.Width()), std::max(0, X.Height()));
    if (I > 0 && !P->Visible()) P->SetVisible(true);
  }
}

TCursor TuiCustomMultiSplit::HitTestBars(Integer X, Integer Y) const {
  // Both ends are inclusive, matching the edge lines PaintBars draws. OnV refers to the vertical
  // bar, which moves sideways and so gives crHSplit.
  const bool OnV = FHBarStart <= X && X <= FHBarEnd;
  const bool OnH = FVBarStart <= Y && Y <= FVBarEnd;
  switch (FLayout) {
    case mslSingle: break;
    case mslVert: if (OnV) return crHSplit; break;
    case mslHorz: if (OnH) return crVSplit; break;
    case mslLeftTopBottom:
      if (OnV) return OnH ? crSplitAll : crHSplit;
      if (OnH && X > FHBarEnd) return crVSplit;
      break;
    case mslRightTopBottom:
      if (OnV) return OnH ? crSplitAll : crHSplit;
      if (OnH && X < FHBarStart) return crVSplit;
      break;
    case mslLeftRightBottom:
      if (OnH) return OnV ? crSplitAll : crVSplit;
      if (OnV && Y < FVBarStart) return crHSplit;
      break;
    case mslTopLeftRight:
      if (OnH) return OnV ? crSplitAll : crVSplit;
      if (OnV && Y > FVBarEnd) return crHSplit;
      break;
    case mslFourWay:
      if (OnV) return OnH ? crSplitAll : crHSplit;
      if (OnH) return crVSplit;
      break;
  }
  return Cursor();
}

TPoint TuiCustomMultiSplit::DragPointFromMouse(Integer X, Integer Y) const {
  // Lets the mouse steer the bar that was grabbed and keeps the other coordinate at its current
  // position.
  if (FHotCursor == crSplitAll) return {X, Y};
  if (FHotCursor == crVSplit) return {SplitHPos(), Y};
  if (FHotCursor == crHSplit) return {X, SplitVPos()};
  return {SplitHPos(), SplitVPos()};
}

void TuiCustomMultiSplit::PaintBars() {
  if (FLayout == mslSingle) return;
  TCanvas* C = Canvas();
  TColor Lead, Trail;
  BarColours(Lead, Trail);
  const bool Fill = SplitColor() != Color();
  const Integer I = FFrameInset;
  TRect Client = ClientRect();
  const Integer L = I, T = I, R = Client.Right - I, B = Client.Bottom - I;
  const Integer HS = FHBarStart, HE = FHBarEnd, VS = FVBarStart, VE = FVBarEnd;
  auto Box = [&](Integer X0, Integer Y0, Integer X1, Integer Y1, TColor Colour) {
    if (X1 <= X0 || Y1 <= Y0) return;
    C->Brush()->SetColor(Colour);
    C->FillRect({X0, Y0, X1, Y1});
  };
  struct TSpan {
    Integer A, B;
  };
  using TSpans = std::vector<TSpan>;
  // A vertical bar: its edge columns over the given rows, its fill over FillRows.
  auto VBar = [&](const TSpans& LeadRows, const TSpans& TrailRows, TSpan FillRows) {
    if (Fill) Box(HS + 1, FillRows.A, HE, FillRows.B, SplitColor());
    for (TSpan S : LeadRows) Box(HS, S.A, HS + 1, S.B, Lead);
    for (TSpan S : TrailRows) Box(HE, S.A, HE + 1, S.B, Trail);
  };
  auto HBar = [&](const TSpans& LeadCols, const TSpans& TrailCols, TSpan FillCols) {
    if (Fill) Box(FillCols.A, VS + 1, FillCols.B, VE, SplitColor());
    for (TSpan S : LeadCols) Box(S.A, VS, S.B, VS + 1, Lead);
    for (TSpan S : TrailCols) Box(S.A, VE, S.B, VE + 1, Trail);
  };
  // A bar that ends on another is painted after it, its fill running over
  // that bar's edge line so the ridges join.
  switch (FLayout) {
    case mslVert: VBar({{T, B}}, {{T, B}}, {T, B}); break;
    case mslHorz: HBar({{L, R}}, {{L, R}}, {L, R}); break;
    case mslLeftTopBottom:
      // The right edge line is broken where the horizontal bar joins: with that bar at rows 48 to
      // 51 it stops before 48 and goes on at 52.
      VBar({{T, B}}, {{T, VS}, {VE + 1, B}}, {T, B});
      HBar({{HE + 1, R}}, {{HE + 1, R}}, {HE, R});
      break;
    case mslRightTopBottom:
      VBar({{T, VS}, {VE + 1, B}}, {{T, B}}, {T, B});
      HBar({{L, HS}}, {{L, HS}}, {L, HS + 1});
      break;
    case mslLeftRightBottom:
      HBar({{L, HS}, {HE + 1, R}}, {{L, R}}, {L, R});
      VBar({{T, VS}}, {{T, VS}}, {T, VS + 1});
      break;
    case mslTopLeftRight:
      HBar({{L, R}}, {{L, HS}, {HE + 1, R}}, {L, R});
      VBar({{VE + 1, B}}, {{VE + 1, B}}, {VE, B});
      break;
    case mslFourWay:
      VBar({{T, VS}, {VE + 1, B}}, {{T, VS}, {VE + 1, B}}, {T, B});
      HBar({{L, HS}, {HE + 1, R}}, {{L, HS}, {HE + 1, R}}, {L, R});
      break;
    default: break;
  }
}

void TuiCustomMultiSplit::DrawDragOutline(HDC Dc, TPoint SP, const TRect& Bounds) {
  if (!Dc || !Parent()) return;
  HWND ParentWnd = Parent()->Handle();
  // Coordinates come in on the screen, but the DC belongs to the parent, so the corner is
  // converted. PATINVERT is its own reverse: the same call repeated restores the pixels.
  auto Invert = [&](Integer X0, Integer Y0, Integer X1, Integer Y1) {
    if (X1 <= X0 || Y1 <= Y0) return;
    TPoint P{X0, Y0};
    ::ScreenToClient(ParentWnd, &P);
    PatBlt(Dc, P.X, P.Y, X1 - X0, Y1 - Y0, PATINVERT);
  };
  TRect W;
  GetWindowRect(Handle(), &W);
  const Integer Th = Thickness();
  const Integer VX = SP.X - Th / 2, HY = SP.Y - Th / 2;  // band starts
  const Integer HS = W.Left + FHBarStart, HE = W.Left + FHBarEnd;
  const Integer VS = W.Top + FVBarStart, VE = W.Top + FVBarEnd;
  const Integer HPos = W.Left + SplitHPos() - Th / 2, VPos = W.Top + SplitVPos() - Th / 2;
  auto VBand = [&](Integer Y0, Integer Y1) { Invert(VX, Y0, VX + Th, Y1); };
  auto HBand = [&](Integer X0, Integer X1) { Invert(X0, HY, X1, HY + Th); };
  const Integer L = Bounds.Left, T = Bounds.Top, R = Bounds.Right, B = Bounds.Bottom;
  if (FHotCursor == crHSplit) {
    switch (FLayout) {
      case mslVert:
      case mslFourWay: VBand(T, B); break;
      case mslLeftTopBottom:
        VBand(T, B);
        // When the vertical bar moves left, the horizontal one has to grow to meet it; this piece
        // shows the growth from the new band to the old bar. Moving right needs none, as that bar
        // gets shorter.
        if (VX < HS - Th) Invert(VX + Th, VPos, HS, VPos + Th);
        break;
      case mslRightTopBottom:
        VBand(T, B);
        if (VX > HE + 1) Invert(HE + 1, VPos, VX, VPos + Th);
        break;
      case mslLeftRightBottom: VBand(T, VS); break;
      case mslTopLeftRight: VBand(VE + 1, B); break;
      default: break;
    }
  } else if (FHotCursor == crVSplit) {
    switch (FLayout) {
      case mslHorz:
      case mslFourWay: HBand(L, R); break;
      case mslLeftTopBottom: HBand(HE + 1, R); break;
      case mslRightTopBottom: HBand(L, HS); break;
      case mslLeftRightBottom:
        HBand(L, R);
        // Moving the horizontal bar down lengthens the vertical one above it, drawn from the old
        // bar to the new band.
        if (HY > VE + 1) Invert(HPos, VE + 1, HPos + Th, HY);
        break;
      case mslTopLeftRight:
        HBand(L, R);
        if (HY < VS - Th) Invert(HPos, HY + Th, HPos + Th, VS);
        break;
      default: break;
    }
  } else if (FHotCursor == crSplitAll) {
    switch (FLayout) {
      // The second band starts where the first one ends, since an overlap would be inverted twice
      // and vanish from the outline.
      case mslLeftTopBottom: VBand(T, B); HBand(VX + Th, R); break;
      case mslRightTopBottom: VBand(T, B); HBand(L, VX); break;
      case mslLeftRightBottom: VBand(T, HY); HBand(L, R); break;
      case mslTopLeftRight: HBand(L, R); VBand(HY + Th, B); break;
      case mslFourWay: VBand(T, B); HBand(L, R); break;
      default: break;
    }
  }
}

// ===========================================================================
// TuiSMultiSplit

TuiSMultiSplit::TuiSMultiSplit(TComponent* AOwner) : TuiCustomMultiSplit(AOwner) {}

TClass TuiSMultiSplit::PaneClass() const { return TuiScrollingSplitPane::StaticClass(); }

void TuiSMultiSplit::PaneScrolledH(Integer Code, Integer Pos, TWinControl* Sender) {
  if (FSyncHScroll && !FSyncing) Replay(WM_HSCROLL, Code, Pos, Sender);
}

void TuiSMultiSplit::PaneScrolledV(Integer Code, Integer Pos, TWinControl* Sender) {
  if (FSyncVScroll && !FSyncing) Replay(WM_VSCROLL, Code, Pos, Sender);
}

void TuiSMultiSplit::Replay(Cardinal Msg, Integer Code, Integer Pos, TWinControl* Sender) {
  // The mark keeps the replayed messages from being replayed again.
  FSyncing = true;
  // Clears the mark even if a pane throws, as one does when its scroll handler leaves a position
  // out of range; otherwise synchronising would stay off.
  TScopeGuard Guard([&] { FSyncing = false; });
  // Works on a copy, because a scroll handler may add or remove panes meanwhile. IndexOfPane then
  // skips those that have left before their pointer is used.
  const std::vector<TWinControl*> Panes = FPanes;
  for (TWinControl* P : Panes)
    if (P != Sender && IndexOfPane(P) >= 0) P->Perform(Msg, MAKEWPARAM(Code, Pos), 0);
}

void TuiSMultiSplit::Publish(TPublisher<TuiSMultiSplit>& P) {
  using S = TuiSMultiSplit;
  // Default names the value that is not written to the form, so it has to agree with what a new
  // splitter holds.
  P.Property("Layout", &S::Layout, &S::SetLayout).Default(mslFourWay);
  P.Property("BevelEdges", &S::BevelEdges, &S::SetBevelEdges).Default(TBevelEdges{beLeft, beTop, beRight, beBottom});
  P.Property("BevelInner", &S::BevelInner, &S::SetBevelInner).Default(bvNone);
  P.Property("BevelOuter", &S::BevelOuter, &S::SetBevelOuter).Default(bvRaised);
  P.Property("BevelWidth", &S::BevelWidth, &S::SetBevelWidth).Default(1);
  P.Property("BorderStyle", &S::BorderStyle, &S::SetBorderStyle).Default(bsNone);
  P.Property("BorderWidth", &S::BorderWidth, &S::SetBorderWidth).Default(0);
  P.Property("Color", &S::Color, &S::SetColor).Type(TColorTypeInfo()).Default(clBtnFace);
  P.Property("Cursor", &S::Cursor, &S::SetCursor).Type(TCursorTypeInfo()).Default(crDefault);
  P.Property("Thickness", &S::Thickness, &S::SetThickness).Default(2);
  P.Property("SplitHPos", &S::SplitHPos, &S::SetSplitHPos).Default(50);
  P.Property("SplitVPos", &S::SplitVPos, &S::SetSplitVPos).Default(50);
  // The percentages are recomputed from the pixel positions, so storing them would be redundant.
  P.Property("SplitHPercent", &S::SplitHPercent, &S::SetSplitHPercent).Stored(false);
  P.Property("SplitVPercent", &S::SplitVPercent, &S::SetSplitVPercent).Stored(false);
  P.Property("SplitHMin", &S::SplitHMin, &S::SetSplitHMin).Default(0);
  P.Property("SplitHMax", &S::SplitHMax, &S::SetSplitHMax).Default(0);
  P.Property("SplitVMin", &S::SplitVMin, &S::SetSplitVMin).Default(0);
  P.Property("SplitVMax", &S::SplitVMax, &S::SetSplitVMax).Default(0);
  P.Property("SplitHLock", &S::SplitHLock, &S::SetSplitHLock).Default(false);
  P.Property("SplitVLock", &S::SplitVLock, &S::SetSplitVLock).Default(false);
  P.Property("SplitHScaled", &S::SplitHScaled, &S::SetSplitHScaled).Default(false);
  P.Property("SplitVScaled", &S::SplitVScaled, &S::SetSplitVScaled).Default(false);
  P.Property("SplitBevel", &S::SplitBevel, &S::SetSplitBevel).Default(bvRaised);
  P.Property("SplitColor", &S::SplitColor, &S::SetSplitColor).Type(TColorTypeInfo()).Default(clBtnFace);
  P.Property("SplitMoveStyle", &S::SplitMoveStyle, &S::SetSplitMoveStyle).Default(amsBlack);
  P.Property("MoveImmediate", &S::MoveImmediate, &S::SetMoveImmediate).Stored(false);
  P.Property("KeyIncrement", &S::KeyIncrement, &S::SetKeyIncrement).Default(10);
  P.Property("SyncHScroll", &S::SyncHScroll, &S::SetSyncHScroll).Default(false);
  P.Property("SyncVScroll", &S::SyncVScroll, &S::SetSyncVScroll).Default(false);
  P.Property("OnSplitMoveH", &S::OnSplitMoveH, &S::SetOnSplitMoveH);
  P.Property("OnSplitMoveV", &S::OnSplitMoveV, &S::SetOnSplitMoveV);
}

// ===========================================================================
// Panes

namespace {

// A pane's parent may only be a splitter (or none); it joins that splitter's list.
template <class P, class F>
void PaneSetParent(P* Pane, TuiCustomSplit* Split, TWinControl* AParent, F BaseSetParent) {
  auto* NewSplit = dynamic_cast<TuiCustomSplit*>(AParent);
  if (AParent && !NewSplit) throw EAbort();
  // The old splitter lets go first and realigns without the pane. The new one takes it after the
  // parent is set, since AddPane may place it at once.
  if (Split && Split != NewSplit) Split->RemovePane(Pane);
  BaseSetParent(AParent);
  if (NewSplit) NewSplit->AddPane(Pane);
}

std::string InvalidPaneIndex(Integer Value, Integer Last) {
  return IntToStr(Value) + " is an invalid PaneIndex value.  PaneIndex must be between 0 and " + IntToStr(Last);
}

template <class P>
void PaneMove(P* Pane, TuiCustomSplit* Split, Integer Value) {
  if (!Split) return;
  const Integer Last = Split->PaneListCount() - 1;
  if (Value > Last) throw EListError(InvalidPaneIndex(Value, Last));
  if (Value < 0) throw EListError("List index out of bounds (" + IntToStr(Value) + ")");
  Split->MovePane(Split->IndexOfPane(Pane), Value);
}

}  // namespace

TuiSplitPane::TuiSplitPane(TComponent* AOwner) : TCustomPanel(AOwner) {
  // Unlike the splitter, a pane accepts controls. csSetCaption is left out so that the pane's name
  // does not appear as its text.
  SetControlStyle({csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks});
  SetBevelOuter(bvNone);
  SetParentColor(true);
  SetParentFont(true);
  SetParentShowHint(true);
}

TuiSplitPane::~TuiSplitPane() {
  // When the splitter frees the pane it has cleared FSplit already; this covers a pane freed by
  // others.
  if (FSplit) FSplit->RemovePane(this);
}

Integer TuiSplitPane::PaneIndex() const { return FSplit ? FSplit->IndexOfPane(this) : -1; }
void TuiSplitPane::SetPaneIndex(Integer Value) { PaneMove(this, FSplit, Value); }
void TuiSplitPane::AttachToSplit(TuiCustomSplit* Value) { SetParent(Value); }

void TuiSplitPane::SetParent(TWinControl* AParent) {
  PaneSetParent(this, FSplit, AParent, [this](TWinControl* P) { inherited::SetParent(P); });
}

void TuiSplitPane::Publish(TPublisher<TuiSplitPane>& P) {
  // Not stored: the order in which the splitter reports its panes already expresses it.
  P.Property("PaneIndex", &TuiSplitPane::PaneIndex, &TuiSplitPane::SetPaneIndex).Stored(false);
  P.Property("ParentColor", &TuiSplitPane::ParentColor, &TuiSplitPane::SetParentColor).Default(true);
}

TuiScrollingSplitPane::TuiScrollingSplitPane(TComponent* AOwner) : TuiCustomScrollBox(AOwner) {
  SetControlStyle({csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks});
  SetBorderStyle(bsNone);
  SetParentColor(true);
  SetParentFont(true);
  SetParentShowHint(true);
}

TuiScrollingSplitPane::~TuiScrollingSplitPane() {
  if (FSplit) FSplit->RemovePane(this);
}

Integer TuiScrollingSplitPane::PaneIndex() const { return FSplit ? FSplit->IndexOfPane(this) : -1; }
void TuiScrollingSplitPane::SetPaneIndex(Integer Value) { PaneMove(this, FSplit, Value); }
void TuiScrollingSplitPane::AttachToSplit(TuiCustomSplit* Value) { SetParent(Value); }

void TuiScrollingSplitPane::SetParent(TWinControl* AParent) {
  PaneSetParent(this, FSplit, AParent, [this](TWinControl* P) { inherited::SetParent(P); });
}

void TuiScrollingSplitPane::Dispatch(TMessage& Message) {
  if (Message.Msg != WM_HSCROLL && Message.Msg != WM_VSCROLL) {
    inherited::Dispatch(Message);
    return;
  }
  // The inherited call comes first: it runs the scroll event and writes the handler's position
  // back into the message, so the other panes receive the adjusted position.
  inherited::Dispatch(Message);
  // Tested after the handler has run, since that may have detached the pane.
  if (!FSplit) return;
  const Integer Code = LOWORD(Message.WParam), Pos = static_cast<SmallInt>(HIWORD(Message.WParam));
  if (Message.Msg == WM_HSCROLL) FSplit->PaneScrolledH(Code, Pos, this);
  else FSplit->PaneScrolledV(Code, Pos, this);
}

void TuiScrollingSplitPane::Publish(TPublisher<TuiScrollingSplitPane>& P) {
  using S = TuiScrollingSplitPane;
  P.Property("PaneIndex", &S::PaneIndex, &S::SetPaneIndex).Stored(false);
  P.Property("AutoScroll", &S::AutoScroll, &S::SetAutoScroll).Default(true);
  P.Property("BorderStyle", &S::BorderStyle, &S::SetBorderStyle).Default(bsNone);
  P.Property("ParentColor", &S::ParentColor, &S::SetParentColor).Default(true);
  P.Property("OnScrollH", &S::OnScrollH, &S::SetOnScrollH);
  P.Property("OnScrollV", &S::OnScrollV, &S::SetOnScrollV);
}

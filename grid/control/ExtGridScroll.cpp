// Scrolling of the data grid: flat and Encarta scroll bars, proportional
// thumbs, the hint that names the row or column under a dragged thumb,
// tracking while dragging, and bringing a cell to the middle of the view.
#include "grid/control/ExtGrid.h"

#include "platform/controls/Forms.h"
#include "platform/rtl/RtlMath.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr Integer ThumbRange = 127;
bool HasBar(TScrollStyle Bars, bool Vertical) {
  return Bars == ssBoth || Bars == (Vertical ? ssVertical : ssHorizontal);
}
}  // namespace

// ---------------------------------------------------------------- properties

void TExtStringGrid::SetScrollType(TScrollType Value) {
  if (Value == FScrollType) return;
  FScrollType = Value;
  if (!HandleAllocated()) return;  // the window applies it when it is made
  if (Value != ssNormal) {
    InitFlatScroll();
    UpdateFlatScroll();
  } else {
    DoneFlatScroll();
  }
  ApplyScrollStyle();
}

void TExtStringGrid::SetScrollColor(TColor Value) {
  FScrollColor = Value;
  ApplyScrollColor();
}

void TExtStringGrid::SetScrollWidth(Integer Value) {
  FScrollWidth = Value;
  ApplyScrollWidth();
}

void TExtStringGrid::SetScrollProportional(bool Value) {
  FScrollProportional = Value;
  if (Value || !HandleAllocated()) return;
  if (FFlatScrollActive && FScrollType == ssNormal) DoneFlatScroll();
  // Back to the regular thumbs at once.
  UpdateScrollRange();
}

// ---------------------------------------------------------------- flat bars

void TExtStringGrid::InitFlatScroll() { FFlatScrollActive = HandleAllocated() && InitializeFlatSB(Handle()); }

void TExtStringGrid::DoneFlatScroll() {
  FFlatScrollActive = false;
  if (HandleAllocated()) UninitializeFlatSB(Handle());
}

void TExtStringGrid::SetFlatScrollProp(Integer Index, Integer Value) {
  if (FFlatScrollActive) FlatSB_SetScrollProp(Handle(), Cardinal(Index), Value, true);
}

void TExtStringGrid::ShowFlatScrollBar(Integer Bar, bool Show) {
  if (FFlatScrollActive && HasBar(ScrollBars(), Bar == SB_VERT)) FlatSB_ShowScrollBar(Handle(), Bar, Show);
}

void TExtStringGrid::ApplyScrollStyle() {
  const Integer Mode = FScrollType == ssFlatBars  ? FSB_FLAT_MODE
                       : FScrollType == ssEncarta ? FSB_ENCARTA_MODE
                                                  : FSB_REGULAR_MODE;
  SetFlatScrollProp(WSB_PROP_VSTYLE, Mode);
  SetFlatScrollProp(WSB_PROP_HSTYLE, Mode);
}

void TExtStringGrid::ApplyScrollColor() {
  if (FScrollColor == clNone) return;
  const Integer C = ColorToRGB(FScrollColor);
  SetFlatScrollProp(WSB_PROP_VBKGCOLOR, C);
  SetFlatScrollProp(WSB_PROP_HBKGCOLOR, C);
}

void TExtStringGrid::ApplyScrollWidth() {
  SetFlatScrollProp(WSB_PROP_CXVSCROLL, FScrollWidth);
  SetFlatScrollProp(WSB_PROP_CYHSCROLL, FScrollWidth);
}

void TExtStringGrid::SyncFlatVScroll() {
  if (!FFlatScrollActive || !HasBar(ScrollBars(), true)) return;
  SCROLLINFO SI;
  SI.fMask = SIF_ALL;
  GetScrollInfo(Handle(), SB_VERT, SI);
  FlatSB_SetScrollInfo(Handle(), SB_VERT, SI, true);
}

void TExtStringGrid::SyncFlatHScroll() {
  if (!FFlatScrollActive || !HasBar(ScrollBars(), false)) return;
  SCROLLINFO SI;
  SI.fMask = SIF_ALL;
  GetScrollInfo(Handle(), SB_HORZ, SI);
  FlatSB_SetScrollInfo(Handle(), SB_HORZ, SI, true);
}

void TExtStringGrid::UpdateFlatScroll() {
  ApplyScrollStyle();
  ApplyScrollColor();
  ApplyScrollWidth();
  const bool V = VisibleRowCount() + TBaseGrid::FixedRows() < RowCount();
  ShowFlatScrollBar(SB_VERT, V);
  if (V) SyncFlatVScroll();
  const bool H = VisibleColCount() + TBaseGrid::FixedCols() < ColCount();
  ShowFlatScrollBar(SB_HORZ, H);
  if (H) SyncFlatHScroll();
}

// ---------------------------------------------------------------- proportional thumbs

// The thumb is as long, against the track, as the visible share of the
// scrolling area, while its positions still run over 0..127: the bar's range
// becomes 0..Max with a page of Max - 126. Pixel sums come from the prefix
// sums of the sizes, so a grid of a million rows costs no more than a small one.
namespace {
struct TExtent {
  Double Fixed, Total, Scrolled;
};
}  // namespace

static void ApplyProportional(TExtStringGrid* G, bool Vertical, const TExtent& E, Integer ClientSize) {
  SCROLLINFO SI;
  SI.fMask = SIF_ALL;
  GetScrollInfo(G->Handle(), Vertical ? SB_VERT : SB_HORZ, SI);
  if (E.Total <= 0) return;
  float R = static_cast<float>((ClientSize - E.Fixed) / E.Total);
  if (R >= 0.9999f) return;  // everything fits: the bar stays as it is
  R = std::max(R, 0.0f);
  const Integer Max = static_cast<Integer>(std::trunc((ThumbRange + R) / (1 - R)));
  const Integer Page = Max - (ThumbRange - 1);
  Integer Pos = SI.nPos;
  if (ClientSize < E.Total)
    Pos = static_cast<Integer>(std::trunc(E.Scrolled / (E.Total - ClientSize) * (ThumbRange + 1)));
  else if (Vertical)
    Pos = ThumbRange;
  SI.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  SI.nMin = 0;
  SI.nMax = Max;
  SI.nPage = static_cast<Cardinal>(Page);
  SI.nPos = std::clamp(Pos, 0, ThumbRange);
  SetScrollInfo(G->Handle(), Vertical ? SB_VERT : SB_HORZ, SI, true);
}

void TExtStringGrid::UpdateProportionalHScroll() {
  if (FUpdatingScroll || ComponentState().Contains(csLoading) || ComponentState().Contains(csDesigning) || !FScrollProportional ||
      !HandleAllocated() || !HasBar(ScrollBars(), false))
    return;
  // The grid draws its lines inside the cells: the layout's own line
  // width (none) is what the pixels take, not the drawn one.
  const Double W = TCustomGrid::GridLineWidth();
  const Integer F = TBaseGrid::FixedCols();
  auto Ext = [&](Integer From, Integer To) { return Double(ColOffset(To) - ColOffset(From)) + Double(To - From) * W; };
  const TExtent E{W + Ext(0, F), W + Ext(F, ColCount()), W + Ext(F, std::max(F, LeftCol()))};
  // A bar that comes or goes resizes the client, which updates the bars
  // again: that round is left out.
  ++FUpdatingScroll;
  TScopeGuard Guard([this] { --FUpdatingScroll; });
  ApplyProportional(this, false, E, ClientWidth());
  SyncFlatHScroll();
}

void TExtStringGrid::UpdateProportionalVScroll() {
  if (FUpdatingScroll || ComponentState().Contains(csLoading) || ComponentState().Contains(csDesigning) || !FScrollProportional ||
      !HandleAllocated() || !HasBar(ScrollBars(), true))
    return;
  // The grid draws its lines inside the cells: the layout's own line
  // width (none) is what the pixels take, not the drawn one.
  const Double W = TCustomGrid::GridLineWidth();
  const Integer F = TBaseGrid::FixedRows();
  auto Ext = [&](Integer From, Integer To) { return Double(RowOffset(To) - RowOffset(From)) + Double(To - From) * W; };
  const TExtent E{W + Ext(0, F), W + Ext(F, RowCount()), W + Ext(F, std::max(F, TopRow()))};
  // A bar that comes or goes resizes the client, which updates the bars
  // again: that round is left out.
  ++FUpdatingScroll;
  TScopeGuard Guard([this] { --FUpdatingScroll; });
  ApplyProportional(this, true, E, ClientHeight());
  SyncFlatVScroll();
}

void TExtStringGrid::UpdateScrollRange() {
  TBaseGrid::UpdateScrollRange();
  if (!HandleAllocated() || FUpdatingScroll) return;
  UpdateProportionalVScroll();
  UpdateProportionalHScroll();
}

// ---------------------------------------------------------------- scroll messages

void TExtStringGrid::ShowScrollHint(bool Vertical, Integer Index) {
  std::string Text = (Vertical ? "Row : " : "Col : ") + IntToStr(Index);
  if (FOnScrollHint) FOnScrollHint(this, Index, Text);
  if (!FHintWindow) FHintWindow = new THintWindow(this);
  TRect R = FHintWindow->CalcHintRect(100, Text);
  TPoint P;
  GetCursorPos(&P);
  R.Left += P.X + 10;
  R.Right += P.X + 10;
  R.Top += P.Y;
  R.Bottom += P.Y;
  FHintWindow->SetColor(FHintColor);
  FHintWindow->ActivateHint(R, Text);
  FHintShowing = true;
}

void TExtStringGrid::GridScrollMessage(TMessage& Message, bool Vertical) {
  const Integer Code = LOWORD(Message.WParam);
  const Integer Thumb = static_cast<SmallInt>(HIWORD(Message.WParam));
  const Integer Count = Vertical ? RowCount() : ColCount();
  const Integer Fixed = Vertical ? TBaseGrid::FixedRows() : TBaseGrid::FixedCols();
  const Integer Visible = Vertical ? VisibleRowCount() : VisibleColCount();
  auto Under = [&] { return MulDiv(Thumb, Count - Visible - Fixed, ThumbRange) + Fixed; };

  if (FScrollHints == shBoth || FScrollHints == (Vertical ? shVertical : shHorizontal)) {
    if (Code == SB_ENDSCROLL) {
      if (FHintWindow) FHintWindow->ReleaseHandle();
      FHintShowing = false;
    } else if (Code == SB_THUMBTRACK) {
      ShowScrollHint(Vertical, Under());
    }
  }
  // A flat bar whose thumb stops short of the end of the track (it has a
  // page) reports positions over that shorter run: they are stretched onto
  // the 0..127 the framework maps, so that the grid lands where the thumb was
  // let go. A bar whose thumb runs the whole track needs nothing.
  if (!Vertical && Code == SB_THUMBPOSITION && FFlatScrollActive) {
    SCROLLINFO SI;
    SI.fMask = SIF_ALL;
    GetScrollInfo(Handle(), SB_HORZ, SI);
    const Integer Last = SI.nMax - std::max<Integer>(static_cast<Integer>(SI.nPage) - 1, 0);
    if (Last > 0 && Last < ThumbRange) {
      const Integer Pos = static_cast<Integer>(std::lround(Double(Thumb) * ThumbRange / Last));
      Message.WParam = MAKEWPARAM(Code, Word(std::min(Pos, ThumbRange)));
    }
  }
  if (Code == SB_THUMBTRACK && FScrollSynch) {
    if (Vertical) SetTopRow(Under());
    else SetLeftCol(Under());
  }
  // A picture fixed behind the cells: the cells under its corners change
  // when the grid scrolls and are painted again.
  const bool FixedPicture = !FBackGround->Bitmap()->Empty() && FBackGround->Display() == bdFixed;
  auto Corners = [&] {
    TBitmap* B = FBackGround->Bitmap();
    const TGridCoord A = MouseCoord(FBackGround->Left(), FBackGround->Top());
    const TGridCoord Z = MouseCoord(FBackGround->Left() + B->Width(), FBackGround->Top() + B->Height());
    return std::pair{A, Z};
  };
  std::pair<TGridCoord, TGridCoord> Before{};
  if (FixedPicture) Before = Corners();
  TBaseGrid::Dispatch(Message);
  if (FixedPicture && Code != SB_THUMBTRACK) {
    const auto After = Corners();
    if (!(After == Before)) {
      for (const TGridCoord& C : {Before.first, Before.second, After.first, After.second})
        if (C.X >= 0 && C.Y >= 0) InvalidateCell(C.X, C.Y);
    }
  }
  SyncFlatVScroll();
  SyncFlatHScroll();
  if (CellIsCheckBox(Col(), Row())) HideEditor();
  if (!Vertical) FFooterPanel->Invalidate();
}

void TExtStringGrid::Dispatch(TMessage& Message) {
  if (GridWindowMessage(Message)) return;
  if (NavigationMessage(Message)) return;
  if ((Message.Msg == WM_HSCROLL || Message.Msg == WM_VSCROLL) && Message.LParam == 0) {
    GridScrollMessage(Message, Message.Msg == WM_VSCROLL);
    return;
  }
  if (Message.Msg == WM_NCPAINT) {
    WMNCPaint(Message);
    return;
  }
  TBaseGrid::Dispatch(Message);
}

// ---------------------------------------------------------------- centring a cell

void TExtStringGrid::ScrollCellIntoCenter(Integer ACol, Integer ARow) {
  if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount()) return;
  const Integer VC = VisibleColCount(), VR = VisibleRowCount();
  Integer L = LeftCol(), T = TopRow();
  if (ACol < LeftCol() || ACol >= LeftCol() + VC) {
    SetCol(ACol);
    L = std::max(ACol - VC / 2, TBaseGrid::FixedCols());
  }
  if (ARow < TopRow() || ARow >= TopRow() + VR) {
    SetRow(ARow);
    T = std::max(ARow - VR / 2, TBaseGrid::FixedRows());
  }
  L = std::min(L, ColCount() - VC + 1);
  T = std::min(T, RowCount() - VR + 1);
  SetLeftCol(L);
  SetTopRow(T);
}

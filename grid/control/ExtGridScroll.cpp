// Scrolling of the data grid: flat and Encarta scroll bars, proportional
// thumbs, the hint that names the row or column under a dragged thumb,
// tracking while dragging, and bringing a cell to the middle of the view.
#include "grid/control/ExtGridScroll.h"

#include "grid/control/ExtGridOptions.h"
#include "grid/control/ExtStringGrid.h"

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

TExtGridScroll::TExtGridScroll(TExtStringGrid& Grid) : FGrid(Grid), FScrollWidth(GetSystemMetrics(SM_CXVSCROLL)) {}

void TExtGridScroll::SetScrollType(TScrollType Value) {
  if (Value == FScrollType) return;
  FScrollType = Value;
  if (!FGrid.HandleAllocated()) return;  // the window applies it when it is made
  if (Value != ssNormal) {
    InitFlatScroll();
    UpdateFlatScroll();
  } else {
    DoneFlatScroll();
  }
  ApplyScrollStyle();
}

void TExtGridScroll::SetScrollColor(TColor Value) {
  FScrollColor = Value;
  ApplyScrollColor();
}

void TExtGridScroll::SetScrollWidth(Integer Value) {
  FScrollWidth = Value;
  ApplyScrollWidth();
}

void TExtGridScroll::SetScrollProportional(bool Value) {
  FScrollProportional = Value;
  if (Value || !FGrid.HandleAllocated()) return;
  if (FFlatScrollActive && FScrollType == ssNormal) DoneFlatScroll();
  // Back to the regular thumbs at once.
  FGrid.UpdateScrollRange();
}

// ---------------------------------------------------------------- flat bars

void TExtGridScroll::InitFlatScroll() { FFlatScrollActive = FGrid.HandleAllocated() && InitializeFlatSB(FGrid.Handle()); }

void TExtGridScroll::DoneFlatScroll() {
  FFlatScrollActive = false;
  if (FGrid.HandleAllocated()) UninitializeFlatSB(FGrid.Handle());
}

void TExtGridScroll::SetFlatScrollProp(Integer Index, Integer Value) {
  if (FFlatScrollActive) FlatSB_SetScrollProp(FGrid.Handle(), Cardinal(Index), Value, true);
}

void TExtGridScroll::ShowFlatScrollBar(Integer Bar, bool Show) {
  if (FFlatScrollActive && HasBar(FGrid.ScrollBars(), Bar == SB_VERT)) FlatSB_ShowScrollBar(FGrid.Handle(), Bar, Show);
}

void TExtGridScroll::ApplyScrollStyle() {
  const Integer Mode = FScrollType == ssFlatBars  ? FSB_FLAT_MODE
                       : FScrollType == ssEncarta ? FSB_ENCARTA_MODE
                                                  : FSB_REGULAR_MODE;
  SetFlatScrollProp(WSB_PROP_VSTYLE, Mode);
  SetFlatScrollProp(WSB_PROP_HSTYLE, Mode);
}

void TExtGridScroll::ApplyScrollColor() {
  if (FScrollColor == clNone) return;
  const Integer C = ColorToRGB(FScrollColor);
  SetFlatScrollProp(WSB_PROP_VBKGCOLOR, C);
  SetFlatScrollProp(WSB_PROP_HBKGCOLOR, C);
}

void TExtGridScroll::ApplyScrollWidth() {
  SetFlatScrollProp(WSB_PROP_CXVSCROLL, FScrollWidth);
  SetFlatScrollProp(WSB_PROP_CYHSCROLL, FScrollWidth);
}

void TExtGridScroll::SyncFlatVScroll() {
  if (!FFlatScrollActive || !HasBar(FGrid.ScrollBars(), true)) return;
  SCROLLINFO SI;
  SI.fMask = SIF_ALL;
  GetScrollInfo(FGrid.Handle(), SB_VERT, SI);
  FlatSB_SetScrollInfo(FGrid.Handle(), SB_VERT, SI, true);
}

void TExtGridScroll::SyncFlatHScroll() {
  if (!FFlatScrollActive || !HasBar(FGrid.ScrollBars(), false)) return;
  SCROLLINFO SI;
  SI.fMask = SIF_ALL;
  GetScrollInfo(FGrid.Handle(), SB_HORZ, SI);
  FlatSB_SetScrollInfo(FGrid.Handle(), SB_HORZ, SI, true);
}

void TExtGridScroll::UpdateFlatScroll() {
  ApplyScrollStyle();
  ApplyScrollColor();
  ApplyScrollWidth();
  const bool V = FGrid.VisibleRowCount() + FGrid.TBaseGrid::FixedRows() < FGrid.RowCount();
  ShowFlatScrollBar(SB_VERT, V);
  if (V) SyncFlatVScroll();
  const bool H = FGrid.VisibleColCount() + FGrid.TBaseGrid::FixedCols() < FGrid.ColCount();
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

void TExtGridScroll::UpdateProportionalHScroll() {
  if (FGrid.FUpdatingScroll || FGrid.ComponentState().Contains(csLoading) || FGrid.ComponentState().Contains(csDesigning) || !FScrollProportional ||
      !FGrid.HandleAllocated() || !HasBar(FGrid.ScrollBars(), false))
    return;
  // The grid draws its lines inside the cells: the layout's own line
  // width (none) is what the pixels take, not the drawn one.
  const Double W = FGrid.TCustomGrid::GridLineWidth();
  const Integer F = FGrid.TBaseGrid::FixedCols();
  auto Ext = [&](Integer From, Integer To) { return Double(FGrid.ColOffset(To) - FGrid.ColOffset(From)) + Double(To - From) * W; };
  const TExtent E{W + Ext(0, F), W + Ext(F, FGrid.ColCount()), W + Ext(F, std::max(F, FGrid.LeftCol()))};
  // A bar that comes or goes resizes the client, which updates the bars
  // again: that round is left out.
  ++FGrid.FUpdatingScroll;
  TScopeGuard Guard([this] { --FGrid.FUpdatingScroll; });
  ApplyProportional(&FGrid, false, E, FGrid.ClientWidth());
  SyncFlatHScroll();
}

void TExtGridScroll::UpdateProportionalVScroll() {
  if (FGrid.FUpdatingScroll || FGrid.ComponentState().Contains(csLoading) || FGrid.ComponentState().Contains(csDesigning) || !FScrollProportional ||
      !FGrid.HandleAllocated() || !HasBar(FGrid.ScrollBars(), true))
    return;
  // The grid draws its lines inside the cells: the layout's own line
  // width (none) is what the pixels take, not the drawn one.
  const Double W = FGrid.TCustomGrid::GridLineWidth();
  const Integer F = FGrid.TBaseGrid::FixedRows();
  auto Ext = [&](Integer From, Integer To) { return Double(FGrid.RowOffset(To) - FGrid.RowOffset(From)) + Double(To - From) * W; };
  const TExtent E{W + Ext(0, F), W + Ext(F, FGrid.RowCount()), W + Ext(F, std::max(F, FGrid.TopRow()))};
  // A bar that comes or goes resizes the client, which updates the bars
  // again: that round is left out.
  ++FGrid.FUpdatingScroll;
  TScopeGuard Guard([this] { --FGrid.FUpdatingScroll; });
  ApplyProportional(&FGrid, true, E, FGrid.ClientHeight());
  SyncFlatVScroll();
}

void TExtStringGrid::UpdateScrollRange() {
  TBaseGrid::UpdateScrollRange();
  if (!HandleAllocated() || FUpdatingScroll) return;
  UpdateProportionalVScroll();
  UpdateProportionalHScroll();
}

// ---------------------------------------------------------------- scroll messages

void TExtGridScroll::ShowScrollHint(bool Vertical, Integer Index) {
  std::string Text = (Vertical ? "Row : " : "Col : ") + IntToStr(Index);
  if (FGrid.OnScrollHint()) FGrid.OnScrollHint()(&FGrid, Index, Text);
  if (!FHintWindow) FHintWindow = new THintWindow(&FGrid);
  TRect R = FHintWindow->CalcHintRect(100, Text);
  TPoint P;
  GetCursorPos(&P);
  R.Left += P.X + 10;
  R.Right += P.X + 10;
  R.Top += P.Y;
  R.Bottom += P.Y;
  FHintWindow->SetColor(FGrid.HintColor());
  FHintWindow->ActivateHint(R, Text);
  FHintShowing = true;
}

void TExtGridScroll::GridScrollMessage(TMessage& Message, bool Vertical) {
  const Integer Code = LOWORD(Message.WParam);
  const Integer Thumb = static_cast<SmallInt>(HIWORD(Message.WParam));
  const Integer Count = Vertical ? FGrid.RowCount() : FGrid.ColCount();
  const Integer Fixed = Vertical ? FGrid.TBaseGrid::FixedRows() : FGrid.TBaseGrid::FixedCols();
  const Integer Visible = Vertical ? FGrid.VisibleRowCount() : FGrid.VisibleColCount();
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
    GetScrollInfo(FGrid.Handle(), SB_HORZ, SI);
    const Integer Last = SI.nMax - std::max<Integer>(static_cast<Integer>(SI.nPage) - 1, 0);
    if (Last > 0 && Last < ThumbRange) {
      const Integer Pos = static_cast<Integer>(std::lround(Double(Thumb) * ThumbRange / Last));
      Message.WParam = MAKEWPARAM(Code, Word(std::min(Pos, ThumbRange)));
    }
  }
  if (Code == SB_THUMBTRACK && FScrollSynch) {
    if (Vertical) FGrid.SetTopRow(Under());
    else FGrid.SetLeftCol(Under());
  }
  // A picture fixed behind the cells: the cells under its corners change
  // when the grid scrolls and are painted again.
  const bool FixedPicture = !FGrid.BackGround()->Bitmap()->Empty() && FGrid.BackGround()->Display() == bdFixed;
  auto Corners = [&] {
    TBitmap* B = FGrid.BackGround()->Bitmap();
    const TGridCoord A = FGrid.MouseCoord(FGrid.BackGround()->Left(), FGrid.BackGround()->Top());
    const TGridCoord Z = FGrid.MouseCoord(FGrid.BackGround()->Left() + B->Width(), FGrid.BackGround()->Top() + B->Height());
    return std::pair{A, Z};
  };
  std::pair<TGridCoord, TGridCoord> Before{};
  if (FixedPicture) Before = Corners();
  FGrid.TBaseGrid::Dispatch(Message);
  if (FixedPicture && Code != SB_THUMBTRACK) {
    const auto After = Corners();
    if (!(After == Before)) {
      for (const TGridCoord& C : {Before.first, Before.second, After.first, After.second})
        if (C.X >= 0 && C.Y >= 0) FGrid.InvalidateCell(C.X, C.Y);
    }
  }
  SyncFlatVScroll();
  SyncFlatHScroll();
  if (FGrid.CellIsCheckBox(FGrid.Col(), FGrid.Row())) FGrid.HideEditor();
  if (!Vertical) FGrid.FooterPanel()->Invalidate();
}

void TExtStringGrid::Dispatch(TMessage& Message) {
  if (GridWindowMessage(Message)) return;
  if (NavigationMessage(Message)) return;
  if ((Message.Msg == WM_HSCROLL || Message.Msg == WM_VSCROLL) && Message.LParam == 0) {
    FScroll->GridScrollMessage(Message, Message.Msg == WM_VSCROLL);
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

// ---------------------------------------------------------------- the grid's side

TScrollType TExtStringGrid::ScrollType() const { return FScroll->ScrollType(); }
void TExtStringGrid::SetScrollType(TScrollType Value) { FScroll->SetScrollType(Value); }
TColor TExtStringGrid::ScrollColor() const { return FScroll->ScrollColor(); }
void TExtStringGrid::SetScrollColor(TColor Value) { FScroll->SetScrollColor(Value); }
Integer TExtStringGrid::ScrollWidth() const { return FScroll->ScrollWidth(); }
void TExtStringGrid::SetScrollWidth(Integer Value) { FScroll->SetScrollWidth(Value); }
bool TExtStringGrid::ScrollProportional() const { return FScroll->ScrollProportional(); }
void TExtStringGrid::SetScrollProportional(bool Value) { FScroll->SetScrollProportional(Value); }
TScrollHintType TExtStringGrid::ScrollHints() const { return FScroll->ScrollHints(); }
void TExtStringGrid::SetScrollHints(TScrollHintType V) { FScroll->SetScrollHints(V); }
bool TExtStringGrid::ScrollSynch() const { return FScroll->ScrollSynch(); }
void TExtStringGrid::SetScrollSynch(bool V) { FScroll->SetScrollSynch(V); }
bool TExtStringGrid::FlatScrollActive() const { return FScroll->FlatScrollActive(); }
THintWindow* TExtStringGrid::HintWindow() const { return FScroll->HintWindow(); }
bool TExtStringGrid::HintShowing() const { return FScroll->HintShowing(); }
void TExtStringGrid::InitFlatScroll() { FScroll->InitFlatScroll(); }
void TExtStringGrid::DoneFlatScroll() { FScroll->DoneFlatScroll(); }
void TExtStringGrid::SetFlatScrollProp(Integer Index, Integer Value) { FScroll->SetFlatScrollProp(Index, Value); }
void TExtStringGrid::ShowFlatScrollBar(Integer Bar, bool Show) { FScroll->ShowFlatScrollBar(Bar, Show); }
void TExtStringGrid::ApplyScrollStyle() { FScroll->ApplyScrollStyle(); }
void TExtStringGrid::ApplyScrollColor() { FScroll->ApplyScrollColor(); }
void TExtStringGrid::ApplyScrollWidth() { FScroll->ApplyScrollWidth(); }
void TExtStringGrid::SyncFlatVScroll() { FScroll->SyncFlatVScroll(); }
void TExtStringGrid::SyncFlatHScroll() { FScroll->SyncFlatHScroll(); }
void TExtStringGrid::UpdateFlatScroll() { FScroll->UpdateFlatScroll(); }
void TExtStringGrid::UpdateProportionalHScroll() { FScroll->UpdateProportionalHScroll(); }
void TExtStringGrid::UpdateProportionalVScroll() { FScroll->UpdateProportionalVScroll(); }

/*
 * Draws a scroll bar inside a chart and turns mouse presses, drags and timer ticks into a
 * position. A draw settles ScrollArea first and places the thumb from it; the hit tests of later
 * presses work from those stored values. Presses and drags meet in MoveThumbBy, which limits the
 * target and hands it to the virtual ChangePosition. The legend version overrides position, page
 * and maximum to read them live from the chart's legend or its pages, and hooks itself into the
 * legend's sizing to gain room.
 */
#include "chart/series/PlotLegendScrollBar.h"

#include "chart/engine/panel/Chart.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/rtl/RtlMath.h"

#include <algorithm>
#include <cmath>

std::string MsgLegendScrollBar = "Legend Scrollbar";

namespace {

bool Contains(const TRect& R, TPoint P) {
  // The corners may come in either order and the edges count as inside, so a pixel on a shared
  // edge belongs to two parts and the first one tested gets it.
  return P.X >= std::min(R.Left, R.Right) && P.X <= std::max(R.Left, R.Right) && P.Y >= std::min(R.Top, R.Bottom) &&
         P.Y <= std::max(R.Top, R.Bottom);
}


}  // namespace

// =====================================================================================
// TPlotScrollBar
// =====================================================================================

TPlotScrollBar::TPlotScrollBar(TComponent* AOwner) : TPlotCustomTool(AOwner) {
  const TNotifyEvent Changed(this, &TCustomChartElement::OwnedStyleChanged);
  FArrowBrush = std::make_unique<TChartBrush>(Changed);
  FThumbBrush = std::make_unique<TChartBrush>(Changed);
  FThumbBrush->SetColor(static_cast<TColor>(0xC0C0C0));
  FGradient = std::make_unique<TPlotGradient>(Changed);
  FBrush->SetColor(clWhite);
  FPen->SetColor(static_cast<TColor>(0xFF000006));
}

TPlotScrollBar::~TPlotScrollBar() = default;

void TPlotScrollBar::SetBevel(TBevelCut Value) {
  if (FBevel == Value) return;
  FBevel = Value;
  RepaintParent();
}

void TPlotScrollBar::SetSize(Integer Value) {
  if (FSize == Value) return;
  ChangeIntegerField(FSize, Value);
  OnChangeSize(this);
}

void TPlotScrollBar::SetParentChart(TCustomAxisPanel* Value) {
  TPlotCustomTool::SetParentChart(Value);
  RepaintParent();
}

void TPlotScrollBar::ChangePosition(Integer Value) {
  ChangeIntegerField(ScrollPosition, Value);
  OnSetPosition(this, Value);
}

bool TPlotScrollBar::CalcScrollArea(TRect& Area) {
  (void)Area;
  return MaximumPosition() > 0;
}

// A bar shorter than its two buttons has no track: nothing moves (the
// division would give an infinite step).
Double TPlotScrollBar::PixelsToPositionDelta(Integer A, Integer B) {
  if (A == B) return 0;
  const TRect T = TrackRect();
  const Integer Track = HorizontalBar ? T.Right - T.Left : T.Bottom - T.Top;
  if (Track <= 0) return 0;
  // The cast comes first so that the product is neither cut to a whole number nor overflowed: with
  // a maximum of 40 over a 200 pixel track, a move of 50 pixels is worth 40 * 50 / 200 = 10
  // positions.
  const Double D = static_cast<Double>(MaximumPosition()) * std::abs(A - B) / Track;
  return A < B ? -D : D;
}

TRect TPlotScrollBar::BarRect() const {
  const TRect& A = ScrollArea;
  if (HorizontalBar) return {A.Left, A.Bottom - 1, A.Right, A.Bottom + FSize};
  return {A.Right - FSize - 1, A.Top, A.Right, A.Bottom};
}

TRect TPlotScrollBar::StartArrowRect() const {
  const TRect& A = ScrollArea;
  if (HorizontalBar) return {A.Left, A.Bottom, A.Left + FSize, A.Bottom + FSize};
  return {A.Right - FSize - 1, A.Top, A.Right, A.Top + FSize};
}

TRect TPlotScrollBar::EndArrowRect() const {
  const TRect& A = ScrollArea;
  if (HorizontalBar) return {A.Right - FSize, A.Bottom, A.Right, A.Bottom + FSize};
  return {A.Right - FSize - 1, A.Bottom - FSize, A.Right, A.Bottom};
}

TRect TPlotScrollBar::TrackRect() const {
  // One button's length goes at each end. On a bar shorter than two buttons the ends cross, so
  // callers must check the length.
  TRect R = BarRect();
  if (HorizontalBar) {
    R.Left += FSize;
    R.Right -= FSize;
  } else {
    R.Top += FSize;
    R.Bottom -= FSize;
  }
  return R;
}

TRect TPlotScrollBar::ThumbRect() const {
  const TRect& A = ScrollArea;
  if (HorizontalBar) {
    TRect R{ThumbStart, A.Bottom, ThumbEnd, A.Bottom + FSize};
    if (R.Right - R.Left < 2) ++R.Right;
    return R;
  }
  return {A.Right - FSize, ThumbStart, A.Right, ThumbEnd};
}

// The target stays within 0 and the last page's start: a page larger than
// the maximum, or a fraction rounding up, must not push the position (the
// legend's first item) out of its range.
void TPlotScrollBar::MoveThumbBy(Double Delta, bool FromPress) {
  const Integer Current = CurrentPosition();
  Double Target;
  if (Delta < 0) {
    // A step back past the start is cut to it: from 3 a Delta of -5 becomes -3. At position 0 the
    // cut Delta is 0 and the move ends here, with no event and no auto-repeat armed.
    Delta = std::max(Delta, -static_cast<Double>(Current));
    if (Delta + 1 >= Current) return;
    Target = Current + Delta;
  } else {
    // With a maximum of 40 and a page of 10 the last start is 30: from 29 a Delta of 1.5 gives
    // 30.5, which the clamp below holds at 30, while a Delta of 2 goes straight to 30.
    const Integer Span = MaximumPosition() - ThumbPageSize();
    Target = Span > Current + Delta - 1 ? Current + Delta : Span;
  }
  // A page larger than the maximum would give a negative bound, and std::clamp is undefined when
  // its upper bound lies below the lower.
  const Integer Highest = std::max(MaximumPosition() - ThumbPageSize(), 0);
  ChangePosition(std::clamp(RoundInt(Target), 0, Highest));
  OnScrolled(this);
  if (FromPress && FAutoRepeat) {
    if (!RepeatTimer) {
      RepeatTimer = new TTimer(this);
      RepeatTimer->SetOnTimer(TNotifyEvent(this, &TPlotScrollBar::RepeatTick));
    }
    // A negative delay would turn into a huge interval in the unsigned cast.
    RepeatTimer->SetInterval(static_cast<Cardinal>(std::max(FInitialDelay, 0)));
    RepeatTimer->SetEnabled(true);
  }
}

void TPlotScrollBar::PressAt(TPoint P) {
  LastMousePoint = P;
  DraggingThumb = StartArrowDown = EndArrowDown = false;
  Double Delta = 0;
  // The order matters: BarRect takes in the buttons as well, so the bare track is tested last.
  if (Contains(StartArrowRect(), P)) {
    StartArrowDown = true;
    Delta = -1;
  } else if (Contains(EndArrowRect(), P)) {
    EndArrowDown = true;
    Delta = 1;
  } else if (ThumbSize > 0 && Contains(ThumbRect(), P)) {
    DraggingThumb = true;
    return;
  } else if (Contains(BarRect(), P)) {
    const Integer Along = AlongOf(P);
    if (Along < ThumbStart) Delta = -ScrollStep();
    else if (Along > ThumbEnd) Delta = ScrollStep();
  }
  if (Delta != 0) MoveThumbBy(Delta, true);
}

void TPlotScrollBar::DragThumb(TPoint P, TShiftState Shift) {
  if (!DraggingThumb || !Shift.Contains(ssLeft)) return;
  const Double Delta = PixelsToPositionDelta(AlongOf(P), AlongOf(LastMousePoint));
  // LastMousePoint stays put while the move is worth less than one position, so slow drags add up:
  // at 5 pixels a position, 3 pixels do nothing and 2 more make the step.
  if (std::fabs(Delta) < 1) return;
  MoveThumbBy(Delta, false);
  LastMousePoint = P;
}

void TPlotScrollBar::ReleaseButtons() {
  DraggingThumb = StartArrowDown = EndArrowDown = false;
  // The timer is only stopped and kept for the next press; the repaint takes the pressed look off
  // the arrows.
  if (RepeatTimer) RepeatTimer->SetEnabled(false);
  RepaintParent();
}

void TPlotScrollBar::RepeatTick(TObject* Sender) {
  (void)Sender;
  // The press is judged anew at the same point, so a held press in the track stops stepping once a
  // redraw has brought the thumb under it, and from then on counts as a drag.
  PressAt(LastMousePoint);
  // Must follow PressAt, which sets the initial delay again when it moves the thumb: 250 becomes
  // 50 here, while a delay of 50 or less is kept.
  if (RepeatTimer && RepeatTimer->Interval() > 50) RepeatTimer->SetInterval(50);
}

void TPlotScrollBar::DrawBar() {
  TPlotCanvas3D* C = FParentChart->Canvas3D();
  const Integer S = FSize;
  C->ApplyBrushColor(FBrush.get(), FBackColor, FBrush->Color());
  C->ApplyPen(FPen.get());
  const TRect Bar = BarRect();
  if (FGradient->Visible()) {
    FGradient->FillGradientRect(C, Bar);
    // The gradient has already filled the bar; a clear brush lets the rectangle add only its
    // outline.
    C->Brush()->SetStyle(bsClear);
  }
  C->RectangleOfRect(Bar);
  C->ApplyBrushColor(FBrush.get(), FBackColor, FBrush->Color());
  const TRect SR = StartArrowRect(), ER = EndArrowRect();
  C->RectangleOfRect(SR);
  C->RectangleOfRect(ER);

  C->Pen()->SetStyle(psClear);
  const Integer D = S / 6;
  const TColor Grey = static_cast<TColor>(0x808080);
  C->ApplyBrushColor(FArrowBrush.get(), StartArrowDown || CurrentPosition() == 0 ? Grey : FBrush->Color(),
                     FBrush->Color());
  if (HorizontalBar) StartArrowPoints = {{{SR.Left + D, SR.Top + S / 2}, {SR.Left + S - D, SR.Top + D}, {SR.Left + S - D, SR.Bottom - D}}};
  else StartArrowPoints = {{{SR.Left + D, SR.Top + S - 2 * D}, {SR.Left + S / 2, SR.Top + D}, {SR.Left + S - D, SR.Top + S - 2 * D}}};
  C->PolygonPoints(StartArrowPoints.data(), 2);
  const bool AtEnd = MaximumPosition() - ThumbPageSize() == CurrentPosition();
  C->ApplyBrushColor(FArrowBrush.get(), EndArrowDown || AtEnd ? Grey : FBrush->Color(), FBrush->Color());
  const Integer B = ScrollArea.Bottom;
  if (HorizontalBar) EndArrowPoints = {{{ER.Right - D, ER.Top + S / 2}, {ER.Right + D - S, ER.Top + D}, {ER.Right + D - S, ER.Bottom - D}}};
  else EndArrowPoints = {{{SR.Left + D, B + 2 * D - S}, {SR.Left + S / 2, B - D}, {SR.Left + S - D, B + 2 * D - S}}};
  C->PolygonPoints(EndArrowPoints.data(), 2);

  C->ApplyBrushColor(FThumbBrush.get(), FThumbBrush->Color(), FThumbBrush->Color());
  // Cleared before the early return, so that a bar without a thumb offers PressAt none to grab.
  ThumbSize = 0;
  const Integer Max = MaximumPosition();
  const Integer Track = (HorizontalBar ? ScrollArea.Right - ScrollArea.Left : ScrollArea.Bottom - ScrollArea.Top) - 2 * S;
  // No thumb without a maximum, nor without a track to put it on.
  if (Max <= 0 || Track <= 0) return;
  // A bar 236 pixels long with buttons of 18 has a track of 200; a maximum of 40, a page of 10 and
  // position 10 then give 5 pixels a position, a thumb of 50 and a start 50 + 18 = 68 pixels in.
  const Double Scale = static_cast<Double>(Track) / Max;
  ThumbSize = std::max(FMinThumbSize, RoundInt(ThumbPageSize() * Scale));
  ThumbStart = (HorizontalBar ? ScrollArea.Left : ScrollArea.Top) + RoundInt(CurrentPosition() * Scale) + S;
  ThumbEnd = ThumbStart + ThumbSize + 1;
  TRect Thumb = ThumbRect();
  C->ApplyPen(FPen.get());
  C->RectangleOfRect(Thumb);
  if (FBevel != bvNone) {
    TRect Frame{Thumb.Left, Thumb.Top, Thumb.Right - 1, Thumb.Bottom};
    DrawBevelFrame(C, FBevel, Frame, 0, 1);
  }
}

void TPlotScrollBar::ReactToChartEvent(Integer Stage) {
  TPlotCustomTool::ReactToChartEvent(Stage);
  if (Stage != 0 || !FParentChart) return;
  if (!CalcScrollArea(ScrollArea)) return;
  DrawBar();
}

void TPlotScrollBar::ReactToChartMouse(Integer Event, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TPlotCustomTool::ReactToChartMouse(Event, Button, Shift, X, Y);
  if (Event == 0) PressAt({X, Y});
  else if (Event == 1) DragThumb({X, Y}, Shift);
  else if (Event == 2) ReleaseButtons();
}

void TPlotScrollBar::Publish(TPublisher<TPlotScrollBar>& P) {
  // The defaults given here repeat the initial values of the fields in the header; change both
  // together.
  P.Property("ArrowBrush", &TPlotScrollBar::ArrowBrush, &TPlotScrollBar::SetArrowBrush);
  P.Property("AutoRepeat", &TPlotScrollBar::AutoRepeat, &TPlotScrollBar::SetAutoRepeat).Default(true);
  P.Property("BackColor", &TPlotScrollBar::BackColor, &TPlotScrollBar::SetBackColor)
      .Type(TColorTypeInfo())
      .Default(static_cast<TColor>(0xFF000000));
  P.Property("Bevel", &TPlotScrollBar::Bevel, &TPlotScrollBar::SetBevel).Default(bvRaised);
  P.Property("Brush", &TPlotScrollBar::Brush, &TPlotScrollBar::SetBrush);
  P.Property("DrawStyle", &TPlotScrollBar::DrawStyle, &TPlotScrollBar::SetDrawStyle).Default(dsAlways);
  P.Property("Gradient", &TPlotScrollBar::Gradient, &TPlotScrollBar::SetGradient);
  P.Property("InitialDelay", &TPlotScrollBar::InitialDelay, &TPlotScrollBar::SetInitialDelay).Default(250);
  P.Property("MinThumbSize", &TPlotScrollBar::MinThumbSize, &TPlotScrollBar::SetMinThumbSize).Default(4);
  P.Property("Pen", &TPlotScrollBar::Pen, &TPlotScrollBar::SetPen);
  P.Property("Size", &TPlotScrollBar::Size, &TPlotScrollBar::SetSize).Default(18);
  P.Property("ThumbBrush", &TPlotScrollBar::ThumbBrush, &TPlotScrollBar::SetThumbBrush);
  P.Property("OnChangeSize", &TPlotScrollBar::OnChangeSize, &TPlotScrollBar::OnChangeSize);
  P.Property("OnScrolled", &TPlotScrollBar::OnScrolled, &TPlotScrollBar::OnScrolled);
  P.Property("OnSetPosition", &TPlotScrollBar::OnSetPosition, &TPlotScrollBar::OnSetPosition);
}

// =====================================================================================
// TLegendScrollBar
// =====================================================================================

namespace {
TCustomChartLegend* LegendOf(TCustomAxisPanel* Chart) {
  auto* Full = dynamic_cast<TCustomChart*>(Chart);
  return Full ? Full->Legend() : nullptr;
}
}  // namespace

// The legend would otherwise keep calling the destroyed tool for its size.
TLegendScrollBar::~TLegendScrollBar() { Unhook(FParentChart); }

bool TLegendScrollBar::ChartPages() const { return FParentChart && FParentChart->MaxPointsPerPage() > 0; }

Integer TLegendScrollBar::CurrentPosition() {
  if (ChartPages()) return FParentChart->Page() - 1;
  TCustomChartLegend* L = LegendOf(FParentChart);
  return L ? L->FirstValue() : 0;
}

void TLegendScrollBar::ChangePosition(Integer Value) {
  if (ChartPages()) FParentChart->SetPage(Value + 1);
  else if (TCustomChartLegend* L = LegendOf(FParentChart)) L->SetFirstValue(Value);
}

Integer TLegendScrollBar::ThumbPageSize() {
  // A page is one position, counted from 0 where the chart counts from 1: five pages give
  // positions 0 to 4, which ChangePosition turns back into pages 1 to 5.
  if (ChartPages()) return 1;
  TCustomChartLegend* L = LegendOf(FParentChart);
  // Both ends count: items 10 to 19 make a page of 10.
  return L ? L->LastIndex - L->FirstValue() + 1 : 0;
}

Integer TLegendScrollBar::ScrollStep() { return ChartPages() ? 1 : TPlotScrollBar::ScrollStep(); }

Integer TLegendScrollBar::MaximumPosition() {
  if (ChartPages()) return FParentChart->PageCount();
  TCustomChartLegend* L = LegendOf(FParentChart);
  // ItemCount is taken as the items from the first shown one on: 30 of them with a FirstValue of
  // 10 make 40.
  return L ? L->ItemCount + L->FirstValue() : 0;
}

bool TLegendScrollBar::CalcScrollArea(TRect& Area) {
  if (!FParentChart) return false;
  BoundLegend = LegendOf(FParentChart);
  if (!BoundLegend || !BoundLegend->NeedsDrawing() || BoundLegend->LastIndex < 0) return false;
  // Not needed: the first item is shown and so is the last.
  if (DrawStyle() == dsWhenNeeded && BoundLegend->FirstValue() == 0 && BoundLegend->LastIndex + 1 >= BoundLegend->ItemCount)
    return false;
  HorizontalBar = !BoundLegend->IsVerticalLayout();
  Area = BoundLegend->ShapeBounds;
  return true;
}

void TLegendScrollBar::Unhook(TCustomAxisPanel* Chart) {
  TCustomChartLegend* L = LegendOf(Chart);
  // Another tool may have hooked the same legend since; its hook stays.
  if (L && L->SizeAdjust.Data() == this) L->SizeAdjust = nullptr;
  if (BoundLegend == L) BoundLegend = nullptr;
}

void TLegendScrollBar::SetParentChart(TCustomAxisPanel* Value) {
  // Runs before the base call, while FParentChart still names the old chart whose legend has to be
  // released.
  if (Value != FParentChart) Unhook(FParentChart);
  TPlotScrollBar::SetParentChart(Value);
  if (TCustomChartLegend* L = LegendOf(Value))
    L->SizeAdjust = TEvent<void(TCustomChartLegend*, Integer&)>(this, &TLegendScrollBar::ReserveLegendSpace);
}

void TLegendScrollBar::ReserveLegendSpace(TCustomChartLegend* Legend, Integer& Size) {
  (void)Legend;
  // A copy, so that measuring the legend leaves the ScrollArea of the last draw alone; a shown bar
  // then asks for its size and one pixel more, 19 at the default.
  TRect Area = ScrollArea;
  if (Active() && CalcScrollArea(Area)) Size += this->Size() + 1;
}

void RegisterLegendScrollBarClasses() { RegisterToolClasses({TLegendScrollBar::StaticClass()}); }

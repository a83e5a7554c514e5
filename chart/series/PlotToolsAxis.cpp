// Axis tools that mark values across the plot: the colour line, the colour
// band with its edge lines, and the grid band.
#include "chart/series/PlotTools.h"

#include "chart/engine/panel/Chart.h"
#include "chart/series/PlotToolsInternal.h"

#include <algorithm>
#include <cmath>

// Draws marks at values of one axis across the whole plot and lets the mouse move some of them.
// Painting reaches the line and the band as numbered chart stages, each tool picking the stage
// that puts it behind or in front, while the grid stripes are painted from the axis' own
// OnBeforeGrid event. The band owns two lines as its draggable edges: it passes mouse events on to
// them, and their drag events write the new value back into the band. A drag either repaints the
// chart on each change or draws on the screen in a not-xor pen; the second way depends on
// FDrawnPixel, the place where the line was last drawn.
std::string MsgColorLineTool = "Color Line";
std::string MsgColorBandTool = "Color Band";
std::string MsgGridBandTool = "Grid Band";

using plot_tools::InsideInclusive;
using plot_tools::ScreenCanvas;

namespace {

// A flat chart gives 0, so callers can pass the result as a depth in 2-D and 3-D alike.
Integer ChartDepth(TCustomAxisPanel* Chart) { return Chart->View3D() ? Chart->DepthPixels : 0; }

}  // namespace

// =====================================================================================
// TColorLineTool
// =====================================================================================

TColorLineTool::TColorLineTool(TComponent* AOwner) : TPlotCustomToolAxis(AOwner) {}

void TColorLineTool::SetStyle(TColorLineStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  RepaintParent();
}

// An explicit value switches the style to clCustom, as otherwise EffectiveValue would go on
// ignoring it. While loading the style is left alone, so a stored clMaximum is not lost when the
// stored value is read.
void TColorLineTool::SetValue(Double Value) {
  if (!ComponentState().Contains(csLoading)) FStyle = clCustom;
  // During a drag without FDragRepaint the field is written directly, because the line is then
  // being moved on the screen by ReactToChartMouse and not by repainting.
  if (!IsDragging || FDragRepaint) ChangeDoubleField(FValue, Value);
  else FValue = Value;
}

// Computed on each call, so lines tied to the axis follow it: with an axis from 10 to 30, clCenter
// gives 20, and FValue counts only for clCustom. Without an axis FValue is returned whatever the
// style.
Double TColorLineTool::EffectiveValue() const {
  if (!FAxis) return FValue;
  switch (FStyle) {
    case clMaximum: return FAxis->Maximum();
    case clMinimum: return FAxis->Minimum();
    case clCenter: return (FAxis->Maximum() + FAxis->Minimum()) * 0.5;
    case clCustom: break;
  }
  return FValue;
}

Double TColorLineTool::LimitToAxisRange(Double V) const {
  if (!FAxis) return V;
  // The range is read back from the pixel ends of the scale. Which end holds the smaller value
  // depends on the direction of the axis, hence the min and max. With ends at 0 and 100, a value
  // of 120 becomes 100.
  const Double A = FAxis->PixelToValue(FAxis->ScaleStart()), B = FAxis->PixelToValue(FAxis->ScaleEnd());
  const Double Lower = std::min(A, B), Upper = std::max(A, B);
  if (V < Lower) return Lower;
  if (V > Upper) return Upper;
  return V;
}

// A line that can be dragged is shown inside the axis' visible range, so the
// user can always reach it; Value itself stays as it was. (Writing the limited
// value back would let a zoom move a line nobody touched, for good.)
Integer TColorLineTool::ShownPixel() const {
  // FAxis must be set here; the callers test it first.
  Double V = EffectiveValue();
  if (FAllowDrag && !FNoLimitDrag) V = LimitToAxisRange(V);
  return FAxis->CalcPosValue(V);
}

// Measures from the pixel where the line is shown, not from its raw value, so a line held at the
// edge of the range can be grabbed where the user sees it. A line at pixel 100 accepts 98 to 102,
// and the other coordinate must lie within the plot.
bool TColorLineTool::IsNearLine(Integer X, Integer Y) const {
  TCustomAxisPanel* Chart = DrawingChart();
  if (!Chart || !FAxis) return false;
  const TRect& R = Chart->PlotRect;
  const Integer P = ShownPixel();
  if (FAxis->Horizontal()) return std::abs(X - P) < 3 && Y >= R.Top && Y <= R.Bottom;
  return std::abs(Y - P) < 3 && X >= R.Left && X <= R.Right;
}

// With FDraw3D and without FDrawBehind, the two passes outline a slice through the chart: the back
// pass draws the bottom or left depth line and the line on the back wall, the front pass the
// opposite depth line and the line at depth 0. In 2-D both main lines fall on the same pixels,
// where a second not-xor stroke would cancel the first, so the front pass leaves early in such a
// drag.
void TColorLineTool::DrawLinePass(bool Behind, Integer P) {
  TCustomAxisPanel* Chart = DrawingChart();
  TPlotCanvas3D* C = Chart->Canvas3D();
  const TRect R = Chart->PlotRect;
  const Integer D = ChartDepth(Chart);
  const bool Horizontal = FAxis->Horizontal();
  if (Behind) {
    if (Horizontal) {
      if (FDraw3D) C->DepthLine3D(P, R.Bottom, 0, D);
      if (FDrawBehind || FDraw3D) C->VerticalLine3D(P, R.Top, R.Bottom, D);
    } else {
      if (FDraw3D) C->DepthLine3D(R.Left, P, 0, D);
      if (FDrawBehind || FDraw3D) C->HorizontalLine3D(R.Left, R.Right, P, D);
    }
    return;
  }
  // In 2-D a drag draws the line itself, once.
  if (!Chart->View3D() && IsDragging && !FDragRepaint) return;
  if (Horizontal) {
    if (FDraw3D) C->DepthLine3D(P, R.Top, 0, D);
    if (!FDrawBehind) C->VerticalLine3D(P, R.Top, R.Bottom, 0);
  } else {
    if (FDraw3D) C->DepthLine3D(R.Right, P, 0, D);
    if (!FDrawBehind) C->HorizontalLine3D(R.Left, R.Right, P, 0);
  }
}

void TColorLineTool::DrawColorLine(bool Behind) {
  TCustomAxisPanel* Chart = DrawingChart();
  if (!Chart || !FAxis) return;
  TPlotCanvas3D* C = Chart->Canvas3D();
  C->ApplyPen(FPen.get());
  C->ApplyBackMode(TRANSPARENT);
  // Remembered for the drag code, which has to erase the line at exactly this pixel even if value
  // or axis have changed since.
  FDrawnPixel = ShownPixel();
  DrawLinePass(Behind, FDrawnPixel);
}

// OnDragDone runs first, so a band owning this line can take over the final value before the
// OnEndDragLine handler looks at it.
void TColorLineTool::DragFinished() {
  OnDragDone(this);
  OnEndDragLine(this);
}

// Copies the fields directly. Going through SetValue would turn a copied clMaximum or clCenter
// style into clCustom. A source of another class gets only the inherited copying.
void TColorLineTool::TakeSettingsFrom(TPersistent* Source) {
  if (auto* L = dynamic_cast<TColorLineTool*>(Source)) {
    FAllowDrag = L->FAllowDrag;
    FDragRepaint = L->FDragRepaint;
    FDraw3D = L->FDraw3D;
    FDrawBehind = L->FDrawBehind;
    FNoLimitDrag = L->FNoLimitDrag;
    FStyle = L->FStyle;
    FValue = L->FValue;
  }
  TPlotCustomToolAxis::TakeSettingsFrom(Source);
}

// Stage 1 draws the back part and stage 0 the front part, so what the chart paints between them
// covers the one and is covered by the other.
void TColorLineTool::ReactToChartEvent(Integer Stage) {
  TPlotCustomToolAxis::ReactToChartEvent(Stage);
  if (!FAxis) return;
  if (Stage == 1) DrawColorLine(true);
  else if (Stage == 0) DrawColorLine(false);
}

void TColorLineTool::ReactToChartMouse(Integer Event, TMouseButton Button, TShiftState Shift, Integer X,
                                       Integer Y) {
  TPlotCustomToolAxis::ReactToChartMouse(Event, Button, Shift, X, Y);
  TCustomAxisPanel* Chart = DrawingChart();
  if (!FAllowDrag || !FAxis || !Chart) return;
  if (Event == 0) {
    if (Button != mbLeft) return;
    IsDragging = IsNearLine(X, Y);
    // The band reads this flag after passing a press to its start line, and offers the press to
    // the end line only if it is still false.
    Chart->MouseHandled = IsDragging;
    if (IsDragging) OnBeginDragLine(this);
    return;
  }
  if (Event == 2) {
    if (!IsDragging) return;
    // The screen drawing never reached a normal repaint, so one is requested here. IsDragging is
    // cleared only after DragFinished: a handler that sets Value meanwhile still takes the direct
    // write in SetValue.
    if (!FDragRepaint) Chart->InvalidateWindow();
    DragFinished();
    IsDragging = false;
    return;
  }
  if (!IsDragging) {
    // No drag is running, so this only shows the split cursor as a hint and claims the move, which
    // keeps a band from putting its own cursor over it.
    if (IsNearLine(X, Y)) {
      Chart->SetCursor(FAxis->Horizontal() ? crHSplit : crVSplit);
      Chart->MouseHandled = true;
    }
    return;
  }
  Double V = FAxis->PixelToValue(FAxis->Horizontal() ? X : Y);
  if (!FNoLimitDrag) V = LimitToAxisRange(V);
  // Applied after the axis limit, so the explicit limits have the last word: on an axis from 0 to
  // 100 with limits 20 and 80, a mouse at 95 gives 80. If LowerLimit exceeds UpperLimit,
  // LowerLimit wins.
  if (UseLimits) V = std::max(LowerLimit, std::min(UpperLimit, V));
  bool Drawn = false;
  if (FDragRepaint) {
    // SetValue may repaint the chart, so no drawing on the screen is needed on this path and Drawn
    // stays false.
    SetValue(V);
  } else if (V != EffectiveValue()) {
    // Reached only when the value really changes, so a mouse resting on one value does not erase
    // and redraw the line. The old line has to go before FValue changes.
    TPlotCanvas3D* C = ScreenCanvas(Chart);
    C->ApplyPen(FPen.get());
    C->Pen()->SetMode(pmNotXor);
    C->ApplyBackMode(TRANSPARENT);
    // Erase the line where it was drawn.
    DrawLinePass(true, FDrawnPixel);
    DrawLinePass(false, FDrawnPixel);
    // The mouse now decides the position, so a line tied to the axis becomes a custom one. The
    // fields are written directly to avoid a repaint in the middle of the drag.
    FStyle = clCustom;
    FValue = V;
    Drawn = true;
  }
  Chart->MouseHandled = true;
  // Called between erasing and redrawing, so a handler may correct Value, for example by rounding
  // it, and the line appears only at the corrected place.
  OnDragLine(this);
  if (Drawn) {
    TPlotCanvas3D* C = ScreenCanvas(Chart);
    // The pen is set up again, since the handler may have used the canvas in between, and the
    // pixel is computed afresh from whatever value the handler left.
    C->ApplyPen(FPen.get());
    C->Pen()->SetMode(pmNotXor);
    FDrawnPixel = ShownPixel();
    DrawLinePass(true, FDrawnPixel);
    DrawLinePass(false, FDrawnPixel);
    // Back to plain copying, or later drawing with this pen would combine with the pixels below
    // it.
    C->Pen()->SetMode(pmCopy);
  }
}

// OnDragDone is left out on purpose of the published events: the band uses it as an internal hook
// on its edge lines.
void TColorLineTool::Publish(TPublisher<TColorLineTool>& P) {
  P.Property("AllowDrag", &TColorLineTool::AllowDrag, &TColorLineTool::SetAllowDrag).Default(true);
  P.Property("DragRepaint", &TColorLineTool::DragRepaint, &TColorLineTool::SetDragRepaint).Default(false);
  P.Property("Draw3D", &TColorLineTool::Draw3D, &TColorLineTool::SetDraw3D).Default(true);
  P.Property("DrawBehind", &TColorLineTool::DrawBehind, &TColorLineTool::SetDrawBehind).Default(false);
  P.Property("NoLimitDrag", &TColorLineTool::NoLimitDrag, &TColorLineTool::SetNoLimitDrag).Default(false);
  P.Property("Pen", &TColorLineTool::Pen, &TColorLineTool::SetPen);
  P.Property("Style", &TColorLineTool::Style, &TColorLineTool::SetStyle).Default(clCustom);
  P.Property("Value", &TColorLineTool::Value, &TColorLineTool::SetValue);
  P.Property("OnBeginDragLine", &TColorLineTool::OnBeginDragLine, &TColorLineTool::OnBeginDragLine);
  P.Property("OnDragLine", &TColorLineTool::OnDragLine, &TColorLineTool::OnDragLine);
  P.Property("OnEndDragLine", &TColorLineTool::OnEndDragLine, &TColorLineTool::OnEndDragLine);
}

// =====================================================================================
// TColorBandTool
// =====================================================================================

TColorBandTool::TColorBandTool(TComponent* AOwner) : TPlotCustomToolAxis(AOwner) {
  FGradient = std::make_unique<TPlotGradient>(TNotifyEvent(this, &TCustomChartElement::OwnedStyleChanged));
  // Both lines have to exist before an axis or a value is set, as SetAxis and SyncEdgeLines use
  // them without testing.
  FStartLine = NewEdgeLine();
  FEndLine = NewEdgeLine();
}

// The lines go first, while the band is still whole, because their events and pens point back to
// it.
TColorBandTool::~TColorBandTool() {
  FStartLine.reset();
  FEndLine.reset();
  FGradient.reset();
}

// Makes a line held only by the band's unique_ptr, with no owner component. It starts inactive,
// since Active serves as the switch for resizing that edge, and with DragRepaint on, so that the
// band follows the edge during the drag.
std::unique_ptr<TColorLineTool> TColorBandTool::NewEdgeLine() {
  auto Line = std::make_unique<TColorLineTool>(nullptr);
  Line->SetActive(false);
  Line->SetDragRepaint(true);
  Line->OnDragLine = TNotifyEvent(this, &TColorBandTool::EdgeLineDragged);
  Line->OnDragDone = TNotifyEvent(this, &TColorBandTool::EdgeLineDropped);
  Line->Pen()->SetOnChange(TNotifyEvent(this, &TCustomChartElement::OwnedStyleChanged));
  Line->HostChart = FParentChart;
  return Line;
}

void TColorBandTool::SetAxis(TChartAxis* Value) {
  TPlotCustomToolAxis::SetAxis(Value);
  for (TColorLineTool* L : {FStartLine.get(), FEndLine.get()}) {
    L->SetAxis(Value);
    // Has to follow the line's SetAxis, so that no parent chart set there remains; otherwise the
    // chart could drive the line a second time beside the band. HostChart then names the chart
    // instead.
    L->SetParentChart(nullptr);  // the band draws and drives its lines itself
    L->HostChart = FParentChart;
  }
}

// The edge lines hold the same axis pointer as the band, so they have to drop it as well.
void TColorBandTool::AxisFreed() {
  FStartLine->AxisFreed();
  FEndLine->AxisFreed();
  TPlotCustomToolAxis::AxisFreed();
}

void TColorBandTool::SetParentChart(TCustomAxisPanel* Value) {
  TPlotCustomToolAxis::SetParentChart(Value);
  // The lines are tested here, unlike in SetAxis, so this may be called while they do not exist.
  if (FStartLine) FStartLine->HostChart = Value;
  if (FEndLine) FEndLine->HostChart = Value;
}

void TColorBandTool::SetStartValue(Double Value) {
  ChangeDoubleField(FStartValue, Value);
  SyncEdgeLines();
}

void TColorBandTool::SetEndValue(Double Value) {
  ChangeDoubleField(FEndValue, Value);
  SyncEdgeLines();
}

// Keeps the edge lines equal to the band's values. It may run from inside a line's own drag event
// without looping, because SetValue raises no drag event; only ReactToChartMouse does.
void TColorBandTool::SyncEdgeLines() {
  FEndLine->SetValue(FEndValue);
  FStartLine->SetValue(FStartValue);
}

void TColorBandTool::Loaded() {
  TPlotCustomToolAxis::Loaded();
  SyncEdgeLines();
}

// The setting is stored as the line's Active flag: an inactive edge line is neither drawn nor
// given mouse events by the band.
void TColorBandTool::SetResizeStart(bool Value) {
  FStartLine->SetActive(Value);
  RepaintParent();
}

void TColorBandTool::SetResizeEnd(bool Value) {
  FEndLine->SetActive(Value);
  RepaintParent();
}

void TColorBandTool::SetTransparency(TPlotTransparency Value) { ChangeIntegerField(FTransparency, Value); }

// Together with EdgeLineDropped this takes each edge value by one route only: during the drag for
// a line that repaints, on release for one that does not.
void TColorBandTool::EdgeLineDragged(TObject* Sender) {
  auto* Line = dynamic_cast<TColorLineTool*>(Sender);
  if (Line && Line->DragRepaint()) TakeEdgeValue(Line);
}

void TColorBandTool::EdgeLineDropped(TObject* Sender) {
  auto* Line = dynamic_cast<TColorLineTool*>(Sender);
  if (Line && !Line->DragRepaint()) TakeEdgeValue(Line);
}

// An edge may be dragged past the other, and the values are stored as they come. Start 10 moved to
// 50 with end 30 leaves start above end, and BandRect sorts them when drawing.
void TColorBandTool::TakeEdgeValue(TColorLineTool* Line) {
  if (Line == FStartLine.get()) SetStartValue(Line->Value());
  else if (Line == FEndLine.get()) SetEndValue(Line->Value());
}

// Gives the visible part of the band in plot pixels, or an empty rectangle when there is no axis
// or chart or the band lies outside the axis range. S and E are first put in axis direction,
// larger value first on an inverted axis, so that S maps to the left or bottom side.
TRect TColorBandTool::BandRect() {
  if (!FAxis || !FParentChart) return {0, 0, 0, 0};
  TRect R = FParentChart->PlotRect;
  Double S = FStartValue, E = FEndValue;
  bool Visible;
  if (!FAxis->Inverted()) {
    if (S > E) std::swap(S, E);
    Visible = S <= FAxis->Maximum() && E >= FAxis->Minimum();
  } else {
    if (S < E) std::swap(S, E);
    Visible = E <= FAxis->Maximum() && S >= FAxis->Minimum();
  }
  if (!Visible) return {0, 0, 0, 0};
  if (FAxis->Horizontal()) {
    // Cuts the band to the scale. On an axis from 0 to 100 over pixels 50 to 250, a band from 20
    // to 140 gives Left 90 and Right 250, or 251 with a visible pen.
    R.Left = std::max(FAxis->ScaleStart(), FAxis->CalcXPosValue(S));
    R.Right = std::min(FAxis->ScaleEnd(), FAxis->CalcXPosValue(E));
    if (FPen->Visible()) ++R.Right;
  } else {
    // Pixels grow downwards, so E supplies the top here and S the bottom. With a visible pen Left
    // and Bottom move by one; without it Bottom moves by two and Right by one.
    R.Top = std::max(FAxis->ScaleStart(), FAxis->CalcYPosValue(E));
    R.Bottom = std::min(FAxis->ScaleEnd(), FAxis->CalcYPosValue(S));
    ++R.Left;
    ++R.Bottom;
    if (!FPen->Visible()) {
      ++R.Bottom;
      ++R.Right;
    }
  }
  return R;
}

// Drawing and hit testing both take the depth from here, so the clickable area stays where the
// band is painted.
Integer TColorBandTool::BandDepth() const {
  return FDrawBehind && FParentChart ? ChartDepth(FParentChart) : 0;
}

// Tests against the projected corners and not the plain rectangle, so it also holds when the chart
// is shown in 3-D.
bool TColorBandTool::IsInsideBand(Integer X, Integer Y) {
  if (!FParentChart) return false;
  const TFourPoints Corners = FParentChart->Canvas3D()->ProjectRectCorners(BandRect(), BandDepth());
  return PointInsidePolygon({X, Y}, Corners.data(), 3);
}

void TColorBandTool::DrawBand() {
  if (!FAxis || !FParentChart) return;
  const TRect R = BandRect();
  // Also catches the empty rectangle BandRect returns for an invisible band; the edge lines are
  // then skipped too.
  if (R.Right - R.Left < 1 || R.Bottom - R.Top < 1) return;
  TCustomAxisPanel* Chart = FParentChart;
  TPlotCanvas3D* C = Chart->Canvas3D();
  C->ApplyBrushColor(FBrush.get(), FColor, Chart->EffectiveBackColor());
  C->ApplyPen(FPen.get());
  const Integer Z = BandDepth();
  const bool Is3D = Chart->View3D();
  // The gradient fills an upright screen rectangle, which matches the projected band only in a
  // flat or orthogonal view. Other 3-D views get the plain brush.
  if (FGradient->Visible() && (!Is3D || Chart->View3DOptions()->Orthogonal())) {
    FGradient->FillGradientRect(C, C->ProjectRect({R.Left, R.Top, R.Right - 1, R.Bottom - 1}, Z));
    // The rectangle below is still drawn for its border, and a filled brush would paint over the
    // gradient.
    C->Brush()->SetStyle(bsClear);
  }
  TPlotBlend* Blend = nullptr;
  // Blend stays null at transparency 0, so FinishBlend runs only for a blend that was started. The
  // edge lines are drawn after it and keep their full colour.
  if (FTransparency > 0) Blend = C->StartBlend(Is3D ? C->ProjectedRectBounds(R, Z) : R, FTransparency);
  if (Is3D) C->RectangleAtDepth(R, Z);
  else C->RectangleOfRect(R);
  if (Blend) C->FinishBlend(Blend);
  if (FEndLine->Active()) {
    FEndLine->SetValue(FEndValue);
    // Only the pass on the band's own side is drawn, not both as for a line that stands alone.
    FEndLine->DrawColorLine(FDrawBehind);
  }
  if (FStartLine->Active()) {
    FStartLine->SetValue(FStartValue);
    FStartLine->DrawColorLine(FDrawBehind);
  }
}

void TColorBandTool::ReactToChartEvent(Integer Stage) {
  TPlotCustomToolAxis::ReactToChartEvent(Stage);
  if (!FAxis) return;
  // FDrawBehindAxes outranks FDrawBehind in choosing the stage, but the depth still follows
  // FDrawBehind alone.
  const Integer When = FDrawBehindAxes ? 3 : (FDrawBehind ? 1 : 0);
  if (Stage == When) DrawBand();
}

void TColorBandTool::ReactToChartMouse(Integer Event, TMouseButton Button, TShiftState Shift, Integer X,
                                       Integer Y) {
  TPlotCustomToolAxis::ReactToChartMouse(Event, Button, Shift, X, Y);
  TCustomAxisPanel* Chart = FParentChart;
  if (!Chart) return;
  // The start line is asked first, so where both edges lie on the same pixels a press grabs the
  // start line.
  if (FStartLine->Active()) FStartLine->ReactToChartMouse(Event, Button, Shift, X, Y);
  if (FEndLine->Active() && !Chart->MouseHandled) FEndLine->ReactToChartMouse(Event, Button, Shift, X, Y);
  if (Event == 0) {
    // Fires on the press, not on the release, and does not look at MouseHandled.
    if (OnClick && IsInsideBand(X, Y)) OnClick(this, Button, Shift, X, Y);
  } else if (Event == 1) {
    // An edge line that has claimed the move keeps its split cursor. With crDefault the band
    // leaves cursor and move alone.
    if (FCursor != crDefault && !Chart->MouseHandled && IsInsideBand(X, Y)) {
      Chart->SetCursor(FCursor);
      // A zoom or pan in progress still needs the move, so the band changes the cursor without
      // claiming the event.
      if (!Chart->Zoom()->Active && !Chart->Panning()->Active) Chart->MouseHandled = true;
    }
  } else if (Event == 2) {
    // Raised for a release anywhere on the chart, not just inside the band.
    if (OnBandMouseUp) OnBandMouseUp(this);
  }
}

void TColorBandTool::Publish(TPublisher<TColorBandTool>& P) {
  P.Property("Brush", &TColorBandTool::Brush, &TColorBandTool::SetBrush);
  P.Property("Color", &TColorBandTool::Color, &TColorBandTool::SetColor).Type(TColorTypeInfo()).Default(clWhite);
  P.Property("Cursor", &TColorBandTool::Cursor, &TColorBandTool::SetCursor).Type(TCursorTypeInfo()).Default(crDefault);
  P.Property("DrawBehind", &TColorBandTool::DrawBehind, &TColorBandTool::SetDrawBehind).Default(true);
  P.Property("DrawBehindAxes", &TColorBandTool::DrawBehindAxes, &TColorBandTool::SetDrawBehindAxes).Default(false);
  P.Property("EndLinePen", &TColorBandTool::EndLinePen, &TColorBandTool::SetEndLinePen);
  P.Property("EndValue", &TColorBandTool::EndValue, &TColorBandTool::SetEndValue);
  P.Property("Gradient", &TColorBandTool::Gradient, &TColorBandTool::SetGradient);
  P.Property("Pen", &TColorBandTool::Pen, &TColorBandTool::SetPen);
  P.Property("ResizeEnd", &TColorBandTool::ResizeEnd, &TColorBandTool::SetResizeEnd).Default(false);
  P.Property("ResizeStart", &TColorBandTool::ResizeStart, &TColorBandTool::SetResizeStart).Default(false);
  P.Property("StartLinePen", &TColorBandTool::StartLinePen, &TColorBandTool::SetStartLinePen);
  P.Property("StartValue", &TColorBandTool::StartValue, &TColorBandTool::SetStartValue);
  P.Property("Transparency", &TColorBandTool::Transparency, &TColorBandTool::SetTransparency).Default(0);
  P.Property("OnClick", &TColorBandTool::OnClick, &TColorBandTool::OnClick);
}

// =====================================================================================
// TGridBandBrush, TGridBandTool
// =====================================================================================

TGridBandBrush::TGridBandBrush(TNotifyEvent ChangeHandler) : TChartBrush(std::move(ChangeHandler)) {
  // Passes gradient changes on as changes of the brush itself, so the tool needs only one handler
  // for each band.
  FGradient = std::make_unique<TPlotGradient>([this](TObject*) { Notify(); });
}

TGridBandBrush::~TGridBandBrush() = default;

void TGridBandBrush::Notify() { Changed(); }

void TGridBandBrush::SetBackColor(TColor Value) {
  if (FBackColor == Value) return;
  FBackColor = Value;
  Notify();
}

void TGridBandBrush::SetTransparency(TPlotTransparency Value) {
  if (FTransparency == Value) return;
  FTransparency = Value;
  Notify();
}

// A source that is some other kind of brush leaves gradient, back colour and transparency as they
// were and supplies only the inherited part.
void TGridBandBrush::Assign(TPersistent* Source) {
  if (auto* B = dynamic_cast<TGridBandBrush*>(Source)) {
    FGradient->Assign(B->Gradient());
    FBackColor = B->FBackColor;
    FTransparency = B->FTransparency;
  }
  TChartBrush::Assign(Source);
}

void TGridBandBrush::Publish(TPublisher<TGridBandBrush>& P) {
  P.Property("BackColor", &TGridBandBrush::BackColor, &TGridBandBrush::SetBackColor)
      .Type(TColorTypeInfo())
      .Default(clNone);
  P.Property("Gradient", &TGridBandBrush::Gradient, &TGridBandBrush::SetGradient);
  P.Property("Transparency", &TGridBandBrush::Transparency, &TGridBandBrush::SetTransparency).Default(0);
}

TGridBandTool::TGridBandTool(TComponent* AOwner) : TPlotCustomToolAxis(AOwner) {
  const TNotifyEvent Changed(this, &TCustomChartElement::OwnedStyleChanged);
  FBand1 = std::make_unique<TGridBandBrush>(Changed);
  FBand2 = std::make_unique<TGridBandBrush>(Changed);
}

TGridBandTool::~TGridBandTool() { Unhook(); }

// OnBeforeGrid has room for one handler. If another tool has since taken the axis, its handler is
// left in place, and only a hook that belongs to this tool is removed.
void TGridBandTool::Unhook() {
  if (FAxis && FAxis->OnBeforeGrid.Data() == this) FAxis->OnBeforeGrid = nullptr;
}

void TGridBandTool::SetAxis(TChartAxis* Value) {
  if (FAxis == Value) return;
  // Must come before the inherited call, while FAxis is still the old axis; otherwise the old axis
  // would go on calling this tool.
  Unhook();
  TPlotCustomToolAxis::SetAxis(Value);
  if (FAxis) FAxis->OnBeforeGrid = TNotifyEvent(this, &TGridBandTool::DrawBands);
}

// The hook goes with the axis.
void TGridBandTool::AxisFreed() {
  Unhook();
  TPlotCustomToolAxis::AxisFreed();
}

// Paints one stripe between two axis pixels, given in either order, at the back wall depth. A
// bsClear style leaves the stripe out, even if its gradient is visible.
void TGridBandTool::DrawOneBand(TGridBandBrush* Band, TPlotBlend* Blend, Integer P1, Integer P2) {
  if (Band->Style() == bsClear) return;
  if (P1 > P2) std::swap(P1, P2);
  TCustomAxisPanel* Chart = FAxis->ParentChart();
  TPlotCanvas3D* C = Chart->Canvas3D();
  const TRect& R = Chart->PlotRect;
  const TRect Stripe = FAxis->Horizontal() ? TRect{P1, R.Top + 1, P2, R.Bottom} : TRect{R.Left + 1, P1, R.Right, P2 + 1};
  const bool Is3D = Chart->View3D();
  const Integer D = ChartDepth(Chart);
  // The one blend object serves all stripes in turn: its area is set before the stripe is painted
  // and applied afterwards, both under the same condition.
  if (Band->Transparency() > 0) Blend->SetBlendRect(Is3D ? C->ProjectedRectBounds(Stripe, D) : Stripe);
  if (Band->Gradient()->Visible()) {
    TRect G = Is3D ? C->ProjectRect(Stripe, D) : Stripe;
    if (!Is3D) --G.Bottom;
    Band->Gradient()->FillGradientRect(C, G);
  } else {
    TColor Back = Band->BackColor();
    // With clNone the back colour comes from the chart: the back wall if it is a TCustomChart,
    // otherwise the panel colour.
    if (Back == clNone) {
      auto* Full = dynamic_cast<TCustomChart*>(Chart);
      Back = Full ? Full->BackWall()->Color() : Chart->Color();
    }
    C->ApplyBrushColor(Band, Band->Color(), Back);
    C->Pen()->SetStyle(psClear);
    if (Is3D) C->RectangleAtDepth(Stripe, D);
    else C->RectangleAt(Stripe.Left, Stripe.Top, Stripe.Right + 1, Stripe.Bottom);
  }
  if (Band->Transparency() > 0) Blend->ApplyBlend(Band->Transparency());
}

// Stripes alternate between the two bands from the highest value down: the
// stretch before the first tick, one between each pair of neighbouring ticks,
// and the stretch after the last. Two ticks stripe all three stretches, as more do.
void TGridBandTool::DrawBands(TObject* Sender) {
  auto* A = dynamic_cast<TChartAxis*>(Sender);
  // Reacts only to the axis the tool is attached to, and only while active, since the hook stays
  // in place when the tool is switched off.
  if (!FActive || !A || A != FAxis || !A->ParentChart()) return;
  const TAxisTicks T = A->TickPositions;
  if (T.size() < 2) return;
  if (FBand1->Style() == bsClear && FBand2->Style() == bsClear) return;
  TPlotCanvas3D* C = A->ParentChart()->Canvas3D();
  TPlotBlend Blend(C, {0, 0, 0, 0});
  C->Pen()->SetStyle(psClear);
  TGridBandBrush* Band = FBand1.get();
  auto Next = [&] { Band = Band == FBand1.get() ? FBand2.get() : FBand1.get(); };
  if (A->Horizontal()) {
    if (T.front() < A->ScaleEnd()) DrawOneBand(Band, &Blend, A->ScaleEnd() - 1, T.front());
  } else {
    if (T.front() > A->ScaleStart()) DrawOneBand(Band, &Blend, A->ScaleStart() + 1, T.front());
  }
  // Switches even if the first stretch was empty and not drawn, so the stripe after the first tick
  // always belongs to FBand2. On a vertical axis from pixel 10 to 110 with ticks at 30, 60 and 90,
  // FBand1 gets 11 to 30, FBand2 30 to 60, FBand1 60 to 90 and FBand2 90 to 110.
  Next();
  for (size_t I = 1; I < T.size(); ++I) {
    DrawOneBand(Band, &Blend, T[I - 1], T[I]);
    Next();
  }
  // The last tick has the lowest value, which lies towards ScaleStart on a horizontal axis and
  // towards ScaleEnd on a vertical one, the reverse of the first stretch.
  if (A->Horizontal()) {
    if (T.back() > A->ScaleStart()) DrawOneBand(Band, &Blend, T.back(), A->ScaleStart());
  } else {
    if (T.back() < A->ScaleEnd()) DrawOneBand(Band, &Blend, T.back(), A->ScaleEnd());
  }
}

void TGridBandTool::Publish(TPublisher<TGridBandTool>& P) {
  P.Property("Band1", &TGridBandTool::Band1, &TGridBandTool::SetBand1);
  P.Property("Band2", &TGridBandTool::Band2, &TGridBandTool::SetBand2);
}

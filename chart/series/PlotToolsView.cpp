// Tools that change what the chart shows: arrows that scroll an axis,
// scrolling an axis by dragging it, rotation, series animation and clipping
// a series to its axes.
#include "chart/series/PlotTools.h"

#include "chart/engine/panel/Chart.h"
#include "chart/series/PlotToolsInternal.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/ScopeGuard.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Writable globals rather than constants: each ToolDescription returns a copy of the text held at
// the moment of the call, so a text assigned at run time shows from the next call on.
std::string MsgAxisArrowTool = "Axis Arrows";
std::string MsgAxisScrollTool = "Axis Scroll";
std::string MsgRotateTool = "Rotate";
std::string MsgSeriesAnimationTool = "Series Animation";
std::string MsgClipSeriesTool = "Clip Series";

using plot_tools::ScreenCanvas;

namespace {

// The axis on the other side of the plot (top for bottom and so on), null for others.
TChartAxis* OppositeAxis(TCustomAxisPanel* Chart, TChartAxis* Axis) {
  if (Axis == Chart->BottomAxis()) return Chart->TopAxis();
  if (Axis == Chart->TopAxis()) return Chart->BottomAxis();
  if (Axis == Chart->LeftAxis()) return Chart->RightAxis();
  if (Axis == Chart->RightAxis()) return Chart->LeftAxis();
  return nullptr;
}

}  // namespace

// =====================================================================================
// TAxisArrowTool
// =====================================================================================

void TAxisArrowTool::SetPosition(TAxisArrowToolPosition Value) {
  if (FPosition == Value) return;
  FPosition = Value;
  RepaintParent();
}

// Works in two coordinates, across and along the axis, so one test serves both directions. All
// bounds along the axis are exclusive. For a horizontal axis at pixel 300 running from 100 to 500
// with FLength 16, Y must lie in 298..302, X in 101..115 gives 0 and X in 485..499 gives 1. On an
// axis so short that the arrows overlap, the start arrow wins because it is tested first.
Integer TAxisArrowTool::ArrowAt(Integer X, Integer Y) const {
  if (!FAxis) return -1;
  const Integer Across = FAxis->Horizontal() ? Y : X, Along = FAxis->Horizontal() ? X : Y;
  if (std::abs(Across - FAxis->AxisPosition) > 2) return -1;
  const Integer Start = FAxis->ScaleStart(), End = FAxis->ScaleEnd();
  if (FPosition != aaEnd && Start < Along && Along < Start + FLength) return 0;
  if (FPosition != aaStart && End - FLength < Along && Along < End) return 1;
  return -1;
}

// Delta is in axis values, not pixels. An axis without a chart is left alone.
void TAxisArrowTool::ScrollAxis(Double Delta) {
  TCustomAxisPanel* Chart = FAxis ? FAxis->ParentChart() : nullptr;
  if (!Chart) return;
  if (auto* Full = dynamic_cast<TCustomChart*>(Chart); Full && Full->OnAllowScroll) {
    // The handler receives the limits the shift would give. It is asked before anything moves, so
    // a refusal leaves both this axis and the opposite one where they were.
    Double Lo = FAxis->Minimum() + Delta, Hi = FAxis->Maximum() + Delta;
    bool Allow = true;
    Full->OnAllowScroll(FAxis, Lo, Hi, Allow);
    if (!Allow) return;
  }
  FAxis->ShiftRange(false, Delta);
  // A series drawn on both axes of this direction keeps them together.
  for (Integer I = 0; I < Chart->SeriesTotal(); ++I) {
    TChartSeries* S = Chart->SeriesAt(I);
    const bool Both = FAxis->Horizontal() ? S->HorizAxis() == aBothHorizAxis : S->VertAxis() == aBothVertAxis;
    if (Both && S->BelongsToAxis(FAxis)) {
      if (TChartAxis* Other = OppositeAxis(Chart, FAxis)) Other->ShiftRange(false, Delta);
      // One shift is enough for the opposite axis. Without this break it would move once more for
      // every further series drawn on both axes.
      break;
    }
  }
  Chart->OnScroll(Chart);
}

// Draws only at stage 0, after the base class has had the event.
void TAxisArrowTool::ReactToChartEvent(Integer Stage) {
  TPlotCustomToolAxis::ReactToChartEvent(Stage);
  if (Stage != 0 || !FAxis || !FParentChart) return;
  TCustomAxisPanel* Chart = FParentChart;
  TPlotCanvas3D* C = Chart->Canvas3D();
  C->ApplyBrush(FBrush.get(), FBrush->Color());
  C->ApplyPen(FPen.get());
  // In 3-D an axis on the other side is drawn at the back of the chart, so its arrows go to full
  // depth; all others stay on the front plane.
  const Integer Z = Chart->View3D() && FAxis->OtherSide() ? Chart->DepthPixels : 0;
  const Integer Across = FAxis->AxisPosition;
  // P is the tip and P + D the tail, so the sign of D decides where the arrow points. With a scale
  // from 100 to 500 and length 16, the start arrow runs from 116 to 100 and the end arrow from 484
  // to 500. ArrowAt tests the same stretches, so a change here must be made there too.
  auto Arrow = [&](Integer P, Integer D) {
    const TPoint From = FAxis->Horizontal() ? TPoint{P + D, Across} : TPoint{Across, P + D};
    const TPoint To = FAxis->Horizontal() ? TPoint{P, Across} : TPoint{Across, P};
    C->Arrow3D(true, From, To, FHeadWidth, FHeadWidth, Z, FSizePercent);
  };
  if (FPosition != aaEnd) Arrow(FAxis->ScaleStart(), FLength);
  if (FPosition != aaStart) Arrow(FAxis->ScaleEnd(), -FLength);
}

// Event 0 is the press and 1 the move. A move over an arrow only changes the cursor; a press
// scrolls. With FScrollPercent at 0 the arrows are still drawn and still show the hand, but a
// press does nothing.
void TAxisArrowTool::ReactToChartMouse(Integer Event, TMouseButton Button, TShiftState Shift, Integer X,
                                       Integer Y) {
  TPlotCustomToolAxis::ReactToChartMouse(Event, Button, Shift, X, Y);
  TCustomAxisPanel* Chart = FParentChart;
  if (!FAxis || !FAxis->Visible() || !Chart) return;
  if (Event == 1) {
    if (ArrowAt(X, Y) != -1) {
      Chart->SetCursor(crHandPoint);
      Chart->MouseHandled = true;
    }
  } else if (Event == 0 && FScrollPercent != 0) {
    const Integer Hit = ArrowAt(X, Y);
    if (Hit == -1) return;
    // The step is a share of the current range. With a range of 0..200 and 10 percent, Delta is
    // 20: the start arrow leads to 20..220 and the end arrow to -20..180. FScrollInverted swaps
    // the two.
    Double Delta = (FAxis->Maximum() - FAxis->Minimum()) * FScrollPercent / 100;
    if (FScrollInverted) Delta = -Delta;
    ScrollAxis(Hit == 0 ? Delta : -Delta);
    Chart->MouseHandled = true;
    // Fires for each press that hits an arrow, even when OnAllowScroll refused the shift, since
    // ScrollAxis reports nothing back.
    OnClick(this, Hit == 0);
  }
}

// The defaults given here repeat the field initialisers in the class, so the two must be changed
// together.
void TAxisArrowTool::Publish(TPublisher<TAxisArrowTool>& P) {
  P.Property("Brush", &TAxisArrowTool::Brush, &TAxisArrowTool::SetBrush);
  P.Property("HeadWidth", &TAxisArrowTool::HeadWidth, &TAxisArrowTool::SetHeadWidth).Default(8);
  P.Property("Length", &TAxisArrowTool::Length, &TAxisArrowTool::SetLength).Default(16);
  P.Property("Pen", &TAxisArrowTool::Pen, &TAxisArrowTool::SetPen);
  P.Property("Position", &TAxisArrowTool::Position, &TAxisArrowTool::SetPosition).Default(aaBoth);
  P.Property("ScrollInverted", &TAxisArrowTool::ScrollInverted, &TAxisArrowTool::SetScrollInverted).Default(false);
  P.Property("ScrollPercent", &TAxisArrowTool::ScrollPercent, &TAxisArrowTool::SetScrollPercent).Default(10);
  P.Property("SizePercent", &TAxisArrowTool::SizePercent, &TAxisArrowTool::SetSizePercent).Default(50);
  P.Property("OnClick", &TAxisArrowTool::OnClick, &TAxisArrowTool::OnClick);
}

// =====================================================================================
// TAxisScrollTool
// =====================================================================================

TChartAxis* TAxisScrollTool::ScrollingAxis() const {
  // An axis freed during a drag has left the chart's list.
  if (!FScrollingAxis || !FParentChart || FParentChart->Axes()->IndexOf(FScrollingAxis) < 0) return nullptr;
  // Membership is tested with the stored pointer alone, without reading through it. Other code
  // should fetch the axis through this method, because FScrollingAxis itself may point to an axis
  // that no longer exists.
  return FScrollingAxis;
}

// A tool tied to an axis answers for that axis only. Without one, the first visible axis in the
// chart's list that contains the point wins.
TChartAxis* TAxisScrollTool::AxisUnder(Integer X, Integer Y) const {
  if (FAxis) return FAxis->Visible() && FAxis->IsPointOnAxis(X, Y) ? FAxis : nullptr;
  if (!FParentChart) return nullptr;
  for (TChartAxis* A : FParentChart->Axes()->List())
    if (A->Visible() && A->IsPointOnAxis(X, Y)) return A;
  return nullptr;
}

void TAxisScrollTool::ReactToChartMouse(Integer Event, TMouseButton Button, TShiftState Shift, Integer X,
                                        Integer Y) {
  TPlotCustomToolAxis::ReactToChartMouse(Event, Button, Shift, X, Y);
  TCustomAxisPanel* Chart = FParentChart;
  if (!Chart) return;
  if (Event == 0) {
    // Any button can start the drag, as Button is not looked at. A press beside every axis stores
    // null and so leaves the tool idle.
    FScrollingAxis = AxisUnder(X, Y);
    LastScrollPoint = {X, Y};
    // A press that grabs an axis starts no zoom rectangle.
    if (FScrollingAxis) Chart->MouseHandled = true;
    return;
  }
  if (Event == 2) {
    FScrollingAxis = nullptr;
    return;
  }
  TChartAxis* A = ScrollingAxis();
  if (!A) {
    // Drops a pointer to an axis that has left the chart, so the tool is idle again and this move
    // is treated as plain hovering.
    FScrollingAxis = nullptr;
    if (AxisUnder(X, Y)) {
      Chart->SetCursor(crHandPoint);
      Chart->MouseHandled = true;
    }
    return;
  }
  // D is the drag distance in pixels, signed so that the plot follows the pointer unless
  // FScrollInverted is set. Y grows downwards on the screen, hence the swapped handling of
  // vertical axes in the last sign change: the comparison flips D for a vertical axis normally and
  // for a horizontal one when inverted.
  Integer D = A->Horizontal() ? LastScrollPoint.X - X : LastScrollPoint.Y - Y;
  if (A->Inverted()) D = -D;
  if (A->Horizontal() == FScrollInverted) D = -D;
  // Turns pixels into values by each axis's own range and length. An axis of 0..100 over 400
  // pixels dragged 20 pixels to the right has D = -20, shifts by 100 * -20 / 400 = -5 and shows
  // -5..95. Axes with different scales thus move by the same number of pixels. A length of zero is
  // skipped because it is the divisor.
  auto Shift1 = [D](TChartAxis* Axis) {
    if (Axis->ScaleLength() != 0)
      Axis->ShiftRange(false, (Axis->Maximum() - Axis->Minimum()) * D / Axis->ScaleLength());
  };
  Shift1(A);
  for (Integer I = 0; I < Chart->SeriesTotal(); ++I) {
    TChartSeries* S = Chart->SeriesAt(I);
    if (!S->BelongsToAxis(A)) continue;
    for (TChartAxis* Other : Chart->Axes()->List())
      if (Other != A && Other->Horizontal() == A->Horizontal() && !Other->IsDepthAxis && S->BelongsToAxis(Other))
        Shift1(Other);
    // Only the first series found on the dragged axis brings its other axes along. Going on would
    // shift an axis shared by two series twice.
    break;
  }
  // Each move is measured from the one before, since the axis range has already taken in the
  // earlier part of the drag.
  LastScrollPoint = {X, Y};
  Chart->MouseHandled = true;
}

void TAxisScrollTool::Publish(TPublisher<TAxisScrollTool>& P) {
  P.Property("ScrollInverted", &TAxisScrollTool::ScrollInverted, &TAxisScrollTool::SetScrollInverted).Default(false);
}

// =====================================================================================
// TRotateTool
// =====================================================================================

TRotateTool::TRotateTool(TComponent* AOwner) : TPlotCustomTool(AOwner) {
  // The hidden pen means no wire box by default: the chart itself is repainted as it turns. Once
  // the pen is made visible, white in XOR mode inverts the pixels beneath, so drawing the same box
  // a second time removes it.
  FPen->SetVisible(false);
  FPen->SetDefaultVisible(false);
  FPen->SetMode(pmXor);
  FPen->SetColor(clWhite);
}

TRotateTool::~TRotateTool() { EndRotation(); }

void TRotateTool::SetActive(bool Value) {
  if (!Value) EndRotation();
  TPlotCustomTool::SetActive(Value);
}

void TRotateTool::SetParentChart(TCustomAxisPanel* Value) {
  // Must come before the base class changes FParentChart: EndRotation gives the old chart its
  // AutoRepaint back through that field.
  if (Value != FParentChart) EndRotation();
  TPlotCustomTool::SetParentChart(Value);
}

// Folds by one turn only, which is enough for the small steps of a drag. 350 + 20 gives 10 and 5 -
// 10 gives 355, while exactly 360 stays 360.
Double TRotateTool::RotationStep(Double Angle, Double Step) {
  Double A = Angle + Step;
  if (A > 360) A -= 360;
  else if (A < 0) A += 360;
  return A;
}

// 350 + 20 stops at 360 and 275 - 10 stops at 270. A step of zero returns the angle untouched,
// even one outside the range.
Double TRotateTool::ElevationStep(Double Angle, Double Step) {
  if (Step > 0) return std::min(360.0, Angle + Step);
  if (Step < 0) return std::max(270.0, Angle + Step);
  return Angle;
}

// Draws the twelve edges of the plot box: the rectangle at depth 0, the one at full depth, and the
// four lines joining their corners. Calling it twice with the same view angles erases the box, so
// the second call must come before the angles change. FParentChart must be set.
void TRotateTool::DrawWireBox() {
  TCustomAxisPanel* Chart = FParentChart;
  TPlotCanvas3D* C = ScreenCanvas(Chart);
  C->ProjectFor(Chart->DepthPixels, Chart->PlotRect);
  C->Brush()->SetStyle(bsClear);
  C->ApplyPen(FPen.get());
  C->Pen()->SetMode(pmXor);
  const TRect& R = Chart->PlotRect;
  const Integer D = Chart->DepthPixels;
  const TPoint Corners[4] = {{R.Left, R.Top}, {R.Right, R.Top}, {R.Right, R.Bottom}, {R.Left, R.Bottom}};
  for (Integer Z : {0, D}) {
    TPoint P[5];
    for (Integer K = 0; K < 4; ++K) P[K] = C->ProjectPoint(Corners[K], Z);
    P[4] = P[0];
    C->PolylinePoints(P, 4);
  }
  for (const TPoint& K : Corners) {
    const TPoint A = C->ProjectPoint(K, 0), B = C->ProjectPoint(K, D);
    C->SegmentLine(A.X, A.Y, B.X, B.Y);
  }
  // Puts the canvas pen back to plain drawing; otherwise whatever is drawn next on this canvas
  // would be XORed with the picture.
  C->Pen()->SetMode(pmCopy);
}

// Every end of a drag comes here: the release, a move without the button
// (the release went elsewhere), the tool switched off, moved or freed. The
// chart must never be left without repainting.
void TRotateTool::EndRotation() {
  if (!Rotating) return;
  Rotating = false;
  // AutoRepaint was saved and switched off at the first move, and only when the pen was visible. A
  // press released without a move therefore has nothing to restore. The invalidation then replaces
  // the wire box by the chart at its final angles.
  if (!FirstRotateMove && FPen->Visible() && FParentChart) {
    FParentChart->AutoRepaint = SavedAutoRepaint;
    FParentChart->InvalidateWindow();
  }
}

// A drag is a press of FButton, moves while that button stays down, and its end through
// EndRotation.
void TRotateTool::ReactToChartMouse(Integer Event, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TPlotCustomTool::ReactToChartMouse(Event, Button, Shift, X, Y);
  TCustomAxisPanel* Chart = FParentChart;
  if (!Chart) return;
  if (Event == 0) {
    // Presses of other buttons are left unhandled for the chart and its other tools.
    if (Button != FButton) return;
    Rotating = true;
    LastRotatePoint = {X, Y};
    FirstRotateMove = true;
    Chart->MouseHandled = true;
    return;
  }
  if (Event == 2) {
    EndRotation();
    return;
  }
  if (!Rotating) return;
  const TShiftStateItem Held = FButton == mbLeft ? ssLeft : (FButton == mbRight ? ssRight : ssMiddle);
  // The shift state tells whether the button is still down, which catches a release that never
  // arrived as event 2.
  if (!Shift.Contains(Held)) {
    EndRotation();
    return;
  }
  // Dragging across the full width or height turns the chart by 90 degrees: on a chart 400 pixels
  // wide, 40 pixels give 9 degrees. The lower bound of 1 keeps a chart of zero size from dividing
  // by zero.
  Double AX = (X - LastRotatePoint.X) * 90.0 / std::max(1, Chart->Width());
  Double AY = (LastRotatePoint.Y - Y) * 90.0 / std::max(1, Chart->Height());
  if (FInverted) {
    AX = -AX;
    AY = -AY;
  }
  const bool Wire = FPen->Visible();
  if (Wire) {
    if (FirstRotateMove) {
      // The repaint setting is saved just once per drag; saving it on a later move would store the
      // false set here. With repainting off, the angle changes below do not paint over the wire
      // box.
      SavedAutoRepaint = Chart->AutoRepaint;
      Chart->AutoRepaint = false;
    } else {
      DrawWireBox();  // erases the last box
    }
  }
  FirstRotateMove = false;
  // Free rotation needs the 3-D view with orthogonal off. Both are switched by the first move and
  // stay so after the drag.
  Chart->SetView3D(true);
  TView3DOptions* V = Chart->View3DOptions();
  V->SetOrthogonal(false);
  // A canvas able to turn fully lets the elevation wrap round like the rotation; on others it is
  // held within 270..360.
  if (Chart->Canvas3D()->HandlesFullRotation()) {
    if (FStyle != rsElevation) V->SetRotationDegrees(RotationStep(V->RotationDegrees(), AX));
    if (FStyle != rsRotation) V->SetElevationDegrees(RotationStep(V->ElevationDegrees(), AY));
  } else {
    if (FStyle != rsElevation) V->SetRotationDegrees(RotationStep(V->RotationDegrees(), AX));
    if (FStyle != rsRotation) V->SetElevationDegrees(ElevationStep(V->ElevationDegrees(), AY));
  }
  LastRotatePoint = {X, Y};
  Chart->MouseHandled = true;
  if (Wire) DrawWireBox();
  OnRotate(this);
}

void TRotateTool::Publish(TPublisher<TRotateTool>& P) {
  P.Property("Button", &TRotateTool::Button, &TRotateTool::SetButton).Default(mbLeft);
  P.Property("Inverted", &TRotateTool::Inverted, &TRotateTool::SetInverted).Default(false);
  P.Property("Pen", &TRotateTool::Pen, &TRotateTool::SetPen);
  P.Property("Style", &TRotateTool::Style, &TRotateTool::SetStyle).Default(rsAll);
  P.Property("OnRotate", &TRotateTool::OnRotate, &TRotateTool::OnRotate);
}

// =====================================================================================
// TSeriesAnimationTool
// =====================================================================================

TSeriesAnimationTool::~TSeriesAnimationTool() { AnimationStopped = true; }

// The series pointers are compared first, so a series that has been replaced or freed is not read.
// Only the number of points is checked: values edited during a run with the count unchanged go
// unnoticed and are overwritten.
bool TSeriesAnimationTool::StillValid(TChartSeries* Series, Integer Count) const {
  if (FSeries != Series || Series->PointCount() != Count) return false;
  return !(Application && Application->Terminated());
}

// Processing messages lets user actions and other handlers run, so the series may be gone or
// changed on return. Callers must ask StillValid before touching it again.
void TSeriesAnimationTool::Refresh(TChartSeries* Series) {
  if (TCustomAxisPanel* Chart = Series->ParentChart()) Chart->InvalidateWindow();
  if (Application) Application->ProcessMessages();
}

void TSeriesAnimationTool::RestoreValues(TChartSeries* Series) {
  TChartValueList* L = Series->MandatoryValues();
  TChartValueList* Real = ValueCopy->MandatoryValues();
  const Integer N = std::min(L->ValueCount(), Real->ValueCount());
  for (Integer J = 0; J < N; ++J) L->SetValueAt(J, Real->ValueAt(J));
}

// Runs one pass: all points drop to the start value, then each group of FDrawEvery points rises in
// turn, or all together when FDrawEvery is 0. Values are written into the series itself, with
// ValueCopy as the source of the real ones.
void TSeriesAnimationTool::AnimatePass(bool Forward, TChartSeries* Series, Integer Count) {
  TChartValueList* L = Series->MandatoryValues();
  TChartValueList* Real = ValueCopy->MandatoryValues();
  const Double S = FStartAtMin ? Real->LowestValue() : FStartValue;
  for (Integer J = 0; J < Count; ++J) L->SetValueAt(J, S);
  Refresh(Series);
  if (!StillValid(Series, Count)) return;
  const Integer Group = FDrawEvery > 0 ? FDrawEvery : std::max(Count, 1);
  // Fewer than one step: one step straight to the real values.
  const Integer Steps = std::max(FSteps, 0);
  for (Integer First = 0; First < Count; First += Group) {
    const Integer Last = std::min(Count, First + Group);
    // Both ends are included, so FSteps of 100 gives 101 frames per group, and OnStep sees 0 to
    // 100.
    for (Integer E = 0; E <= Steps; ++E) {
      const Double F = Steps == 0 ? 1.0 : E * (1.0 / Steps);
      for (Integer J = First; J < Last; ++J) {
        const Double R = Real->ValueAt(J);
        // Blends from S to R. With S = 10, R = 50 and 4 steps, E = 1 gives 0.25 * 50 + (10 - 2.5)
        // = 20 and E = 4 gives 50. In the backward pass of a circular loop the real value is
        // scaled down instead, so E = 1 gives 3/4 * 50 = 37.5.
        L->SetValueAt(J, FLoop == salCircular && !Forward ? (Steps == 0 ? 0.0 : Double(Steps - E) / Steps) * R
                                                          : F * R + (S - S * F));
      }
      OnStep(this, E);
      // Checked both after the event and after the repaint, as either can run code that removes
      // the series or changes its points.
      if (!StillValid(Series, Count)) return;
      Refresh(Series);
      if (!StillValid(Series, Count)) return;
      if (AnimationStopped) {
        RestoreValues(Series);
        Refresh(Series);
        return;
      }
    }
  }
  // Puts the exact values back: the blend may miss them by rounding, and a backward pass ends away
  // from them.
  RestoreValues(Series);
  Refresh(Series);
}

// AnimationStopped also guards against re-entry: a second call made while messages are processed
// returns at once. Without looping there is one pass; otherwise passes repeat until
// AnimationStopped is set or StillValid fails.
void TSeriesAnimationTool::Execute() {
  TChartSeries* Series = FSeries;
  if (!Series || !AnimationStopped) return;
  const Integer Count = Series->PointCount();
  ValueCopy.reset(static_cast<TChartSeries*>(CreateComponent(Series->ClassType(), nullptr)));
  // The copy must keep the order in which values are stored. A sorted list would no longer match
  // the series index by index, and RestoreValues would give points the wrong values.
  ValueCopy->MandatoryValues()->SetOrder(loNone);
  for (Integer J = 0; J < Count; ++J) ValueCopy->MandatoryValues()->StoreValue(Series->MandatoryValues()->ValueAt(J));
  // Keeps the many value changes of a frame from asking for repaints; Refresh invalidates the
  // chart once per frame instead. The guard below makes the matching ResumeRefresh call.
  Series->SuspendRefresh();
  AnimationStopped = false;
  // The real values come back however the run ends, unless the series or
  // its points went meanwhile.
  TScopeGuard Finish([&] {
    AnimationStopped = true;
    if (FSeries == Series) {
      if (Series->PointCount() == Count) RestoreValues(Series);
      Series->ResumeRefresh();
      Series->RepaintParent();
    }
    ValueCopy.reset();
  });
  bool Forward = true;
  do {
    AnimatePass(Forward, Series, Count);
    // The direction matters to the circular loop only; a one-way loop repeats the rising pass.
    Forward = !Forward;
  } while (FLoop != salNo && !AnimationStopped && StillValid(Series, Count));
}

void TSeriesAnimationTool::Publish(TPublisher<TSeriesAnimationTool>& P) {
  P.Property("DrawEvery", &TSeriesAnimationTool::DrawEvery, &TSeriesAnimationTool::SetDrawEvery).Default(0);
  P.Property("Loop", &TSeriesAnimationTool::Loop, &TSeriesAnimationTool::SetLoop).Default(salNo);
  P.Property("StartAtMin", &TSeriesAnimationTool::StartAtMin, &TSeriesAnimationTool::SetStartAtMin).Default(true);
  P.Property("StartValue", &TSeriesAnimationTool::StartValue, &TSeriesAnimationTool::SetStartValue);
  P.Property("Steps", &TSeriesAnimationTool::Steps, &TSeriesAnimationTool::SetSteps).Default(100);
  P.Property("OnStep", &TSeriesAnimationTool::OnStep, &TSeriesAnimationTool::OnStep);
}

// =====================================================================================
// TClipSeriesTool
// =====================================================================================

TClipSeriesTool::~TClipSeriesTool() {
  Unhook();
  if (FSavedRegion) DeleteObject(FSavedRegion);
}

void TClipSeriesTool::Unhook() {
  // A series being freed has lost its events already.
  if (!FSeries || FSeries->ComponentState().Contains(csDestroying)) return;
  // Handlers are cleared only while they still belong to this tool, so a handler set by someone
  // else since then stays.
  if (FSeries->BeforeDrawValues.Data() == this) FSeries->BeforeDrawValues = nullptr;
  if (FSeries->AfterDrawValues.Data() == this) FSeries->AfterDrawValues = nullptr;
}

void TClipSeriesTool::SetSeries(TChartSeries* Value) {
  if (Value == FSeries) return;
  // Must run before the base class replaces FSeries, or the old series would keep calling this
  // tool.
  Unhook();
  TPlotCustomToolSeries::SetSeries(Value);
  if (!FSeries) return;
  FSeries->BeforeDrawValues = TNotifyEvent(this, &TClipSeriesTool::BeginClip);
  FSeries->AfterDrawValues = TNotifyEvent(this, &TClipSeriesTool::EndClip);
}

// The canvas keeps one saved clip level, which the chart's own clipping of
// the series uses already: the tool keeps the region it found itself and
// narrows it, so that both come back as they were.
void TClipSeriesTool::BeginClip(TObject* Sender) {
  (void)Sender;
  // Cleared first, so that after any early return below EndClip leaves the device's clipping
  // alone.
  ClipApplied = false;
  TCustomAxisPanel* Chart = FSeries ? FSeries->ParentChart() : nullptr;
  if (!Chart || !Chart->ClippingAllowed() || !FActive) return;
  TChartAxis* H = FSeries->ActiveHorizAxis;
  TChartAxis* V = FSeries->ActiveVertAxis;
  if (!H || !V) return;
  HDC Dc = Chart->Canvas3D()->DeviceContext();
  // GetClipRgn copies into an existing region, so one is made on first use and kept for later
  // paints until the destructor deletes it.
  if (!FSavedRegion) FSavedRegion = CreateRectRgn(0, 0, 0, 0);
  // A result of 1 means a clip region was set; 0 means there was none, which EndClip must restore
  // as no clipping.
  FHadRegion = GetClipRgn(Dc, FSavedRegion) == 1;
  TPoint P[2] = {{H->ScaleStart(), V->ScaleStart()}, {H->ScaleEnd(), V->ScaleEnd()}};
  // Clip regions are in device units while axis positions are logical, so the corners are
  // converted first. The mapping may flip a direction, hence the minimum and maximum below.
  LPtoDP(Dc, P, 2);
  HRGN Box = CreateRectRgn(std::min(P[0].X, P[1].X), std::min(P[0].Y, P[1].Y), std::max(P[0].X, P[1].X),
                           std::max(P[0].Y, P[1].Y));
  // Intersecting keeps the clipping already in force; the series can lose area here but not gain
  // any.
  if (FHadRegion) CombineRgn(Box, Box, FSavedRegion, RGN_AND);
  SelectClipRgn(Dc, Box);
  // SelectClipRgn works with a copy, so the region is ours to delete.
  DeleteObject(Box);
  ClipApplied = true;
}

void TClipSeriesTool::EndClip(TObject* Sender) {
  (void)Sender;
  if (!ClipApplied) return;
  ClipApplied = false;
  TCustomAxisPanel* Chart = FSeries ? FSeries->ParentChart() : nullptr;
  if (!Chart) return;
  // A null region removes the clipping altogether, which is the state BeginClip found when
  // FHadRegion is false.
  SelectClipRgn(Chart->Canvas3D()->DeviceContext(), FHadRegion ? FSavedRegion : nullptr);
}

// Tools that follow the mouse over the points and marks of series: the
// nearest point, mark tips, the cursor and dragging marks.
#include "chart/series/PlotTools.h"

#include "chart/engine/panel/Chart.h"
#include "chart/series/PlotToolsInternal.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/RtlMath.h"
#include "platform/rtl/ScopeGuard.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Reacts to the chart's paint stages and mouse events to find a point or mark of a series and to
// show, report or move it. Each tool hands an event to its base class first and then does its own
// work; all but the cursor can also search through the chart's series. The nearest-point marker
// and the cursor can draw straight onto the screen in an xor mode, so whatever they were drawn
// with must stay unchanged until the same drawing call has erased them. The tip and drag tools
// instead keep a second series pointer, cleared when that series is freed, and show their result
// through the chart's hint or a repaint.
std::string MsgNearestTool = "Nearest Point";
std::string MsgMarksTipTool = "Mark Tips";
std::string MsgCursorTool = "Cursor";
std::string MsgDragMarksTool = "Drag Marks";

using plot_tools::InsideInclusive;
using plot_tools::ScreenCanvas;
using plot_tools::VisibleRange;

namespace {

// The depth pixel of point Index: its Z value on the depth axis, or the series' own depth.
Integer PointDepth(TChartSeries* Series, Integer Index) {
  TCustomAxisPanel* Chart = Series->ParentChart();
  if (TChartValueList* Z = OwnZValues(Series); Z && Chart && Chart->DepthAxis())
    return Chart->DepthAxis()->CalcPosValue(Z->ValueAt(Index));
  return Series->StartZ;
}

// A panel that is not a TCustomChart has no such flag and counts as not being over an axis.
bool ChartMouseOverAxis(TCustomAxisPanel* Chart) {
  auto* C = dynamic_cast<TCustomChart*>(Chart);
  return C && C->MouseOverAxis;
}

}  // namespace

// =====================================================================================
// TNearestTool
// =====================================================================================

TNearestTool::TNearestTool(TComponent* AOwner) : TPlotCustomToolSeries(AOwner) {
  FLinePen.reset(NewNotifyingPen());
  // A clear brush lets the points under the shape stay visible.
  FBrush->SetStyle(bsClear);
  FPen->SetStyle(psDot);
  FPen->SetColor(clWhite);
}

TNearestTool::~TNearestTool() = default;

void TNearestTool::SetStyle(TNearestToolStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  RepaintParent();
}

// Scans only the visible range and writes Distance before any early return, so callers can read it
// even when the result is -1. Starting at 10000 also means that a point that far away or farther
// is not found.
Integer TNearestTool::NearestPointIndex(TChartSeries* Series, Integer X, Integer Y, Integer& Distance) {
  Distance = 10000;
  Integer First = 0, Last = -1;
  if (!Series || !Series->ParentChart() || !VisibleRange(Series, First, Last)) return -1;
  TCustomAxisPanel* Chart = Series->ParentChart();
  const TRect R = Chart->PlotRect;
  TChartValueList* Z = OwnZValues(Series);
  TPlotCanvas3D* C = Chart->Canvas3D();
  Integer Best = -1;
  // Distances compare as squares; only a candidate that may round below the
  // best distance is rounded, which keeps long series quick.
  Int64 Limit = Int64(Distance) * Distance + Distance;
  for (Integer I = First; I <= Last; ++I) {
    if (Series->PointIsNull(I)) continue;
    TPoint P{Series->ScreenXOfPoint(I), Series->ScreenYOfPoint(I)};
    // A point with a Z value of its own is measured where the projection puts it on the screen,
    // since that is where the user sees it.
    if (Z) P = C->ProjectToPoint(P.X, P.Y, Chart->DepthAxis()->CalcPosValue(Z->ValueAt(I)));
    if (!InsideInclusive(R, P.X, P.Y)) continue;
    const Int64 DX = Int64(P.X) - X, DY = Int64(P.Y) - Y, D2 = DX * DX + DY * DY;
    // Example: with a best distance of 5 the limit is 30. A squared distance of 34 is skipped
    // without a square root; 29 passes but rounds to 5 and fails the strict test below; 20 rounds
    // to 4 and becomes the new best, which lowers the limit to 20.
    if (D2 > Limit) continue;
    const Integer D = static_cast<Integer>(Round(std::sqrt(static_cast<Double>(D2))));
    if (D < Distance) {
      Distance = D;
      Best = I;
      Limit = Int64(Distance) * Distance + Distance;
    }
  }
  return Best;
}

// Draws from FSeries, NearestIndex and MousePoint as they are now. Without FullRepaint a second
// call erases the first only if none of the three, nor the style or size, has changed in between.
// A stale index past the end of the series draws nothing.
void TNearestTool::DrawMarker() {
  TChartSeries* S = FSeries;
  if (!S || NearestIndex < 0 || NearestIndex >= S->PointCount()) return;
  TCustomAxisPanel* Chart = S->ParentChart() ? S->ParentChart() : FParentChart;
  if (!Chart) return;
  TPlotCanvas3D* C = Chart->Canvas3D();
  C->ApplyPen(FPen.get());
  if (!FFullRepaint) C->Pen()->SetMode(pmNotXor);
  C->ApplyBrush(FBrush.get(), Chart->EffectiveBackColor());
  const Integer X = S->ScreenXOfPoint(NearestIndex), Y = S->ScreenYOfPoint(NearestIndex);
  const Integer Z = PointDepth(S, NearestIndex);
  const bool Is3D = Chart->View3D();
  const Integer H = FSize;
  switch (FStyle) {
    case hsCircle:
      if (Is3D) C->EllipseAtDepth(X - H, Y - H, X + H, Y + H, Z);
      else C->EllipseIn(X - H, Y - H, X + H, Y + H);
      break;
    case hsRectangle:
      if (Is3D) C->RectangleAtDepth({X - H, Y - H, X + H, Y + H}, Z);
      else C->RectangleOfRect({X - H, Y - H, X + H, Y + H});
      break;
    case hsDiamond: {
      const TPoint Diamond[4] = {{X, Y - H}, {X + H, Y}, {X, Y + H}, {X - H, Y}};
      C->PolygonAtDepth(Diamond, 3, Z);
      break;
    }
    case hsNone: break;
  }
  // The line has its own pen, so the not-xor mode is set again after that pen is applied;
  // otherwise the line might not erase together with the shape.
  if (FLinePen->Visible()) {
    C->ApplyPen(FLinePen.get());
    if (!FFullRepaint) C->Pen()->SetMode(pmNotXor);
    // In 3D the line must end at the projected point, because the mouse position it starts from is
    // already a screen position.
    const TPoint P = Is3D ? C->ProjectToPoint(X, Y, Z) : TPoint{X, Y};
    C->SegmentLine(MousePoint.X, MousePoint.Y, P.X, P.Y);
  }
  // The canvas is shared with the rest of the chart, so the pen goes back to plain copying.
  C->Pen()->SetMode(pmCopy);
}

void TNearestTool::ReactToChartEvent(Integer Stage) {
  TPlotCustomToolSeries::ReactToChartEvent(Stage);
  if (Stage == 0) {
    // Drawing after a repaint also keeps the xor pairing intact: the next move begins by drawing
    // the marker once more and expects one on the screen to erase.
    DrawMarker();
  } else if (Stage == 5) {
    if (!FFullRepaint && FParentChart) {
      ScreenCanvas(FParentChart);
      DrawMarker();
    }
    // Reset only after the erasing call above, which needs the old index. With -1 the next move's
    // erasing call does nothing, so no stray marker appears.
    NearestIndex = -1;
    if (FFullRepaint) RepaintParent();
  }
}

void TNearestTool::ReactToChartMouse(Integer Event, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TPlotCustomToolSeries::ReactToChartMouse(Event, Button, Shift, X, Y);
  if (Event == 0) {
    NearestIndex = NearestPointIndex(FSeries, X, Y, NearestDistance);
    // The comparison is strict: with ClickDistance at its initial 0 the event does not fire, and a
    // value of 1 needs a rounded distance of 0.
    if (NearestDistance < ClickDistance) OnClickNearPoint(this, Button, Shift, X, Y);
    return;
  }
  if (Event != 1 || !FParentChart) return;
  // The old marker has to go before the index, the series or MousePoint changes, since all of them
  // decide where it was drawn.
  if (!FFullRepaint) {
    ScreenCanvas(FParentChart);
    DrawMarker();  // erases the marker of the last move
  }
  if (!SearchAllSeries) {
    if (FSeries) NearestIndex = NearestPointIndex(FSeries, X, Y, NearestDistance);
  } else {
    TChartSeries* BestSeries = nullptr;
    Integer BestIndex = -1, BestDistance = 10000;
    for (Integer I = 0; I < FParentChart->SeriesTotal(); ++I) {
      TChartSeries* S = FParentChart->SeriesAt(I);
      if (!S->Active() || S->PointCount() == 0) continue;
      Integer D = 0;
      const Integer Index = NearestPointIndex(S, X, Y, D);
      // Being strict, this lets the earlier series win when two are equally near.
      if (Index >= 0 && D < BestDistance) {
        BestSeries = S;
        BestIndex = Index;
        BestDistance = D;
      }
    }
    NearestIndex = BestIndex;
    NearestDistance = BestDistance;
    // When no series has a point in reach, FSeries stays as it is and only the index drops to -1.
    // The index and distance are stored first, so an OnSeriesChanged handler sees the new result.
    if (BestSeries && BestSeries != FSeries) {
      SetSeries(BestSeries);
      OnSeriesChanged(this);
    }
  }
  // Set between the erasing and the new drawing, as it is the start of the marker's line.
  MousePoint = {X, Y};
  if (!FFullRepaint && FParentChart) {
    ScreenCanvas(FParentChart);
    DrawMarker();
  }
  OnChange(this);
  if (FFullRepaint) RepaintParent();
}

// The defaults of FullRepaint, Size and Style repeat the initial values of their fields, so the
// two places must change together.
void TNearestTool::Publish(TPublisher<TNearestTool>& P) {
  P.Property("Brush", &TNearestTool::Brush, &TNearestTool::SetBrush);
  P.Property("DrawLine", &TNearestTool::DrawLine, &TNearestTool::SetDrawLine).Default(true);
  P.Property("FullRepaint", &TNearestTool::FullRepaint, &TNearestTool::SetFullRepaint).Default(true);
  P.Property("LinePen", &TNearestTool::LinePen, &TNearestTool::SetLinePen);
  P.Property("Pen", &TNearestTool::Pen, &TNearestTool::SetPen);
  P.Property("Size", &TNearestTool::Size, &TNearestTool::SetSize).Default(20);
  P.Property("Style", &TNearestTool::Style, &TNearestTool::SetStyle).Default(hsCircle);
  P.Property("OnChange", &TNearestTool::OnChange, &TNearestTool::OnChange);
}

// =====================================================================================
// TMarksTipTool
// =====================================================================================

TMarksTipTool::TMarksTipTool(TComponent* AOwner) : TPlotCustomToolSeries(AOwner) {}

TMarksTipTool::~TMarksTipTool() = default;

void TMarksTipTool::SetActive(bool Value) {
  TPlotCustomToolSeries::SetActive(Value);
  if (!Value) CancelTip();
}

// A tip shown under the old action is taken away, even when the value is the same as before.
void TMarksTipTool::SetMouseAction(TMarkToolMouseAction Value) {
  FMouseAction = Value;
  CancelTip();
}

// Falls back to 500, the published default, when there is no Application; the setter then drops
// its value.
Integer TMarksTipTool::MouseDelay() const { return Application ? Application->HintPause() : 500; }

void TMarksTipTool::SetMouseDelay(Integer Value) {
  if (Application) Application->SetHintPause(Value);
}

void TMarksTipTool::SetSeries(TChartSeries* Value) {
  TPlotCustomToolSeries::SetSeries(Value);
  // Leaving the old series drops its link, which the tip's series may share.
  if (FTipSeries) FTipSeries->FreeNotification(this);
}

TChartSeries* TMarksTipTool::TipSeries() const {
  // A series taken off its chart is no tip's series any more.
  return FTipSeries && FTipSeries->ParentChart() ? FTipSeries : nullptr;
}

void TMarksTipTool::SetTipSeries(TChartSeries* Value) {
  // The link to an earlier series stays: it may be the tool's Series, which
  // the base class watches through the same link.
  if (FTipSeries == Value) return;
  FTipSeries = Value;
  if (FTipSeries) FTipSeries->FreeNotification(this);
}

void TMarksTipTool::Notification(TComponent* AComponent, TOperation Operation) {
  // First, so that the base's dropping of a freed Series does not link again to it.
  if (Operation == opRemove && AComponent == FTipSeries) {
    // TipIndex belongs to this series and would mean nothing without it.
    FTipSeries = nullptr;
    TipIndex = -1;
  }
  TPlotCustomToolSeries::Notification(AComponent, Operation);
}

TCustomAxisPanel* TMarksTipTool::TipChart() const { return FSeries ? FSeries->ParentChart() : FParentChart; }

void TMarksTipTool::CancelTip() {
  TCustomAxisPanel* Chart = TipChart();
  if (!Chart) return;
  OnCancelHint(this);
  // Read before the text is cleared. The application's hint is cancelled only if this chart had a
  // text, so a hint that belongs to another control is left alone. OnCancelHint fires in either
  // case.
  const bool HadText = !Chart->Hint().empty();
  Chart->SetHint(std::string());
  if (HadText && Application) Application->CancelHint();
}

// Lets a tool that finds no point leave the shared chart hint alone when another tip tool may have
// just set it. The other tool counts whether or not it is active.
bool TMarksTipTool::OtherTipToolIn(TCustomAxisPanel* Chart) const {
  for (Integer I = 0; I < Chart->Tools()->Count(); ++I) {
    TPlotCustomTool* T = Chart->Tools()->ToolAt(I);
    if (T != this && dynamic_cast<TMarksTipTool*>(T)) return true;
  }
  return false;
}

void TMarksTipTool::ReactToChartMouse(Integer Event, TMouseButton Button, TShiftState Shift, Integer X,
                                      Integer Y) {
  TPlotCustomToolSeries::ReactToChartMouse(Event, Button, Shift, X, Y);
  TCustomAxisPanel* Chart = TipChart();
  if (!Chart || ChartMouseOverAxis(Chart)) return;
  const bool Reacts = (Event == 1 && FMouseAction == mtmMove) || (Event == 0 && FMouseAction == mtmClick);
  if (!Reacts) return;
  Integer Index = -1;
  if (FSeries) {
    SetTipSeries(FSeries);
    Index = FSeries->PointIndexAtPixel(X, Y);
  } else {
    // Runs from the last series to the first, so where points of several series overlap the later
    // series gives the tip.
    for (Integer I = Chart->SeriesTotal() - 1; I >= 0; --I) {
      TChartSeries* S = Chart->SeriesAt(I);
      if (!S->Active()) continue;
      Index = S->PointIndexAtPixel(X, Y);
      if (Index >= 0) {
        SetTipSeries(S);
        break;
      }
    }
  }
  if (Index < 0) {
    if (Chart->Tools() && !OtherTipToolIn(Chart)) CancelTip();
    return;
  }
  // An index of 0 or more means one of the branches above has just set FTipSeries, so S is not
  // null here.
  TChartSeries* S = FTipSeries;
  std::string Text;
  {
    const bool OldRepaint = Chart->AutoRepaint;
    const TSeriesMarksStyle OldStyle = S->Marks()->Style();
    // The mark text is built by switching the series' marks to the tool's style for a moment.
    // Automatic repaints are off meanwhile, so the switch does not redraw the chart.
    Chart->AutoRepaint = false;
    // Set up before the style changes, so both settings come back even if the handler throws. The
    // style is restored while repaints are still off, and AutoRepaint comes last.
    TScopeGuard Restore([&] {
      // The handler may have taken the series away.
      if (FTipSeries == S) S->Marks()->SetStyle(OldStyle);
      Chart->AutoRepaint = OldRepaint;
    });
    S->Marks()->SetStyle(FStyle);
    Text = S->BuildMarkText(Index);
    // Stored before the event, so that a handler can read which point the text belongs to. The
    // handler may replace the text, and an empty one is passed on as well.
    TipIndex = Index;
    OnGetText(this, Text);
  }
  // Most moves stay over the same point; leaving here keeps the hint steady instead of hiding and
  // showing it at each move.
  if (Text == Chart->Hint()) return;
  if (Application) Application->CancelHint();
  Chart->SetShowHint(true);
  Chart->SetHint(Text);
  // The hint is placed in screen coordinates, which a window without a handle cannot supply.
  if (Application && Chart->HandleAllocated()) Application->ActivateHint(Chart->ClientToScreen({X, Y}));
}

void TMarksTipTool::Publish(TPublisher<TMarksTipTool>& P) {
  P.Property("MouseAction", &TMarksTipTool::MouseAction, &TMarksTipTool::SetMouseAction).Default(mtmMove);
  P.Property("MouseDelay", &TMarksTipTool::MouseDelay, &TMarksTipTool::SetMouseDelay).Default(500);
  P.Property("Style", &TMarksTipTool::Style, &TMarksTipTool::SetStyle).Default(smsLabel);
  P.Property("OnCancelHint", &TMarksTipTool::OnCancelHint, &TMarksTipTool::OnCancelHint);
  P.Property("OnGetText", &TMarksTipTool::OnGetText, &TMarksTipTool::OnGetText);
}

// =====================================================================================
// TCursorTool
// =====================================================================================

TCursorTool::TCursorTool(TComponent* AOwner) : TPlotCustomToolSeries(AOwner) {}

void TCursorTool::SetStyle(TCursorToolStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  // The new style may snap by another coordinate, so the values are adjusted before the repaint
  // draws them.
  SnapToSeries();
  RepaintParent();
}

void TCursorTool::SetSeries(TChartSeries* Value) {
  TPlotCustomToolSeries::SetSeries(Value);
  SnapIndex = -1;
  // While the chart or the tool is loading, the series and axes may not be complete, so neither
  // snapping nor a repaint is done.
  if ((FParentChart && FParentChart->IsLoading()) || ComponentState().Contains(csLoading)) return;
  SnapToSeries();
  RepaintParent();
}

// Gives the plot rectangle when WholeChartArea is set, without firing OnCursorArea; otherwise the
// span of the tool's axes, with 0 for the sides of a missing axis. It runs for each hit test and
// each drawing, so a handler should be quick and must give the same area for a drawing and its
// erasing, or parts of the lines stay behind.
TRect TCursorTool::CursorArea() {
  if (!FParentChart) return {0, 0, 0, 0};
  if (WholeChartArea) return FParentChart->PlotRect;
  TRect R{0, 0, 0, 0};
  if (TChartAxis* H = ToolHorizAxis()) {
    R.Left = H->ScaleStart();
    R.Right = H->ScaleEnd();
  }
  if (TChartAxis* V = ToolVertAxis()) {
    R.Top = V->ScaleStart();
    R.Bottom = V->ScaleEnd();
  }
  OnCursorArea(this, R);
  return R;
}

// Changes its arguments in place and must be applied once to a mouse position. IsInArea and
// HitTest take copies, so HitTest can pass on the raw position and then map its own.
void TCursorTool::MapThroughDepth(Integer& X, Integer& Y) {
  if (FUseSeriesZ && FSeries && FParentChart) FParentChart->Canvas3D()->ProjectInPlace(X, Y, FSeries->StartZ);
}

bool TCursorTool::IsInArea(Integer X, Integer Y) {
  MapThroughDepth(X, Y);
  return InsideInclusive(CursorArea(), X, Y);
}

Integer TCursorTool::HitTest(Integer X, Integer Y) {
  if (!IsInArea(X, Y)) return 0;
  MapThroughDepth(X, Y);
  const bool NearY = std::abs(Y - YPixel) <= FClickTolerance;
  const bool NearX = std::abs(X - XPixel) <= FClickTolerance;
  // The crossing is tested first, because near it the single-line tests would match too. Example:
  // with a tolerance of 3 and the lines at X 200, Y 100, the position (202, 98) gives 3, (230, 98)
  // gives 1 and (202, 130) gives 2.
  if (FStyle == cssBoth && NearX && NearY) return 3;
  if (FStyle != cssVertical && NearY) return 1;
  if (FStyle != cssHorizontal && NearX) return 2;
  return 0;
}

void TCursorTool::SetValuesFromPixels(Integer X, Integer Y) {
  MapThroughDepth(X, Y);
  TChartAxis* H = ToolHorizAxis();
  TChartAxis* V = ToolVertAxis();
  // Dragging one line leaves the other value alone: mode 2 keeps YValue and mode 1 keeps XValue.
  // Mode 3, and mode 0 when following the mouse, set both.
  if (DragMode != 2 && V) YValue = V->PixelToValue(Y);
  if (DragMode != 1 && H) XValue = H->PixelToValue(X);
}

void TCursorTool::SyncPixels() {
  if (TChartAxis* H = ToolHorizAxis()) XPixel = H->CalcPosValue(XValue);
  if (TChartAxis* V = ToolVertAxis()) YPixel = V->CalcPosValue(YValue);
  // DrawCursor uses this copy rather than MarkSize, so a size changed between two moves does not
  // stop the old mark from being erased at the size it was drawn with.
  CurrentMarkSize = MarkSize;
}

// Both lines snap by the distance on the screen, not in values: with axes in
// different units (or a logarithmic one) the nearest point in values can lie
// far from the one under the cross-hair.
Integer TCursorTool::SnapToSeries() {
  Integer First = 0, Last = -1;
  if (!FSeries || !FSnap || !VisibleRange(FSeries, First, Last)) return -1;
  TChartAxis* H = ToolHorizAxis();
  TChartAxis* V = ToolVertAxis();
  // The screen distance needs both axes; the single-line styles compare plain values and do
  // without.
  if (FStyle == cssBoth && (!H || !V)) return -1;
  const Double CX = FStyle == cssBoth ? H->ValueToFloatPixel(XValue) : 0;
  const Double CY = FStyle == cssBoth ? V->ValueToFloatPixel(YValue) : 0;
  Double Best = std::numeric_limits<Double>::infinity();
  Integer Found = -1;
  for (Integer I = First; I <= Last; ++I) {
    Double D;
    if (FStyle == cssHorizontal) {
      D = std::fabs(YValue - FSeries->YValueAt(I));
    } else if (FStyle == cssVertical) {
      D = std::fabs(XValue - FSeries->XValueAt(I));
    } else {
      D = std::hypot(H->ValueToFloatPixel(FSeries->XValueAt(I)) - CX,
                     V->ValueToFloatPixel(FSeries->YValueAt(I)) - CY);
    }
    // The first of equally near points wins, and a distance that is not a number is never smaller,
    // so such a point is not picked. Example: with the cross-hair at pixel (100, 100), a point at
    // (103, 104) is 5 away and beats one at (106, 100), which is 6 away.
    if (D < Best) {
      Best = D;
      Found = I;
    }
  }
  if (Found < 0) return -1;
  // Only the values the style uses move to the point; when nothing was found, both have been left
  // untouched.
  if (FStyle != cssVertical) YValue = FSeries->YValueAt(Found);
  if (FStyle != cssHorizontal) XValue = FSeries->XValueAt(Found);
  return Found;
}

void TCursorTool::DrawCursor() {
  TCustomAxisPanel* Chart = FParentChart;
  if (!Chart) return;
  TPlotCanvas3D* C = Chart->Canvas3D();
  const TColor Back = ColorToRGB(Chart->Color() == clDefault ? clBtnFace : Chart->Color());
  // Drawing in xor mode turns the background into the pen's colour if the pen holds the xor of the
  // two. Example: 0x0000FF on a 0xFFFFFF background gives 0xFFFF00, and that xored with the
  // background is 0x0000FF again. Over other colours the line looks different but still erases.
  C->SelectChartPen(FPen.get(), (ColorToRGB(FPen->Color()) ^ Back) & 0xFFFFFF);
  C->Brush()->SetStyle(bsClear);
  C->Pen()->SetMode(pmXor);
  const TRect R = CursorArea();
  const bool Depth = FUseSeriesZ && FSeries && Chart->View3D();
  const Integer Z = FSeries ? FSeries->StartZ : 0;
  const Integer S = CurrentMarkSize;
  // A rectangle or ellipse stands for the whole cursor and suppresses the vertical line too. The
  // rectangle wins if both are set, and the vertical style ignores them.
  bool Mark = false;
  if (FStyle != cssVertical) {
    if (DrawRectangle) {
      C->RectangleAt(XPixel - S, YPixel - S, XPixel + S, YPixel + S);
      Mark = true;
    } else if (DrawEllipse) {
      C->EllipseIn(XPixel - S, YPixel - S, XPixel + S, YPixel + S);
      Mark = true;
    } else if (Depth) {
      C->HorizontalLine3D(R.Left, R.Right, YPixel, Z);
    } else {
      C->HorizontalLine(R.Left, R.Right, YPixel);
    }
  }
  if (FStyle != cssHorizontal && !Mark) {
    if (Depth) C->VerticalLine3D(XPixel, R.Top, R.Bottom, Z);
    else C->VerticalLine(XPixel, R.Top, R.Bottom);
  }
  C->Pen()->SetMode(pmCopy);
  C->ForceRedraw();
}

// ValueIndex is the snapped point, or -1 when the cursor did not snap.
void TCursorTool::CursorChanged(Integer ValueIndex) {
  OnChange(this, XPixel, YPixel, XValue, YValue, FSeries, ValueIndex);
}

// A repaint has wiped the cursor off. It is drawn again at its values, so
// that a cursor the user has not touched yet shows and can be grabbed; one
// that follows the mouse shows only while the mouse is in its area.
void TCursorTool::ReactToChartEvent(Integer Stage) {
  TPlotCustomToolSeries::ReactToChartEvent(Stage);
  if (Stage != 0 || !FParentChart) return;
  // Nothing is on the screen now, and the move handler erases only when XPixel is not -1. Leaving
  // the old pixels here would make the next move draw a stray cursor instead of erasing one.
  XPixel = YPixel = -1;
  if (FFollowMouse && !WasInside) return;
  SyncPixels();
  if (!InsideInclusive(CursorArea(), XPixel, YPixel)) {
    XPixel = YPixel = -1;
    return;
  }
  DrawCursor();
}

void TCursorTool::ReactToChartMouse(Integer Event, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TPlotCustomToolSeries::ReactToChartMouse(Event, Button, Shift, X, Y);
  TCustomAxisPanel* Chart = FParentChart;
  if (!Chart) return;
  if (Event == 0) {
    if (!FFollowMouse) {
      // A cursor that follows the mouse needs no grabbing, so DragMode stays 0 for it.
      DragMode = HitTest(X, Y);
      if (DragMode != 0) Chart->MouseHandled = true;
    }
    return;
  }
  if (Event == 2) {
    DragMode = 0;
    return;
  }
  MouseInside = false;
  const bool Inside = IsInArea(X, Y);
  // Also entered on the first move out of the area, so the cursor drawn by the last inside move
  // gets erased.
  if ((DragMode != 0 || FFollowMouse) && (Inside || WasInside)) {
    MouseInside = true;
    ScreenCanvas(Chart);
    // Has to come before the values, pixels and mark size change, as they describe the cursor now
    // on the screen.
    if (XPixel != -1) DrawCursor();
    if (Inside) {
      // The order matters: the mouse sets the values, snapping may pull them to a point, and the
      // pixels follow from the final values, so the cursor is drawn at the snapped place and not
      // under the mouse.
      SetValuesFromPixels(X, Y);
      const Integer K = SnapToSeries();
      SyncPixels();
      DrawCursor();
      CursorChanged(K);
      // Fires only when the snapped index changes, including to or from -1, while OnChange fires
      // on each inside move. SnapIndex is updated afterwards, so the handler can still read the
      // previous index from it.
      if (K != SnapIndex) OnSnapChange(this, XPixel, YPixel, XValue, YValue, FSeries, K);
      SnapIndex = K;
      WasInside = true;
      return;
    }
    // The cursor has just been erased and is not redrawn, so -1 records that. DragMode is kept,
    // and a drag goes on when the mouse comes back into the area.
    WasInside = false;
    XPixel = YPixel = -1;
  }
  const Integer Hit = HitTest(X, Y);
  if (Hit == 1) Chart->SetCursor(crVSplit);
  else if (Hit == 2) Chart->SetCursor(crHSplit);
  else if (Hit == 3) Chart->SetCursor(crSizeAll);
  Chart->MouseHandled = Hit != 0;
}

void TCursorTool::Publish(TPublisher<TCursorTool>& P) {
  P.Property("ClickTolerance", &TCursorTool::ClickTolerance, &TCursorTool::SetClickTolerance).Default(3);
  P.Property("FollowMouse", &TCursorTool::FollowMouse, &TCursorTool::SetFollowMouse).Default(false);
  P.Property("Pen", &TCursorTool::Pen, &TCursorTool::SetPen);
  P.Property("Snap", &TCursorTool::Snap, &TCursorTool::SetSnap).Default(false);
  P.Property("Style", &TCursorTool::Style, &TCursorTool::SetStyle).Default(cssBoth);
  P.Property("UseSeriesZ", &TCursorTool::UseSeriesZ, &TCursorTool::SetUseSeriesZ).Default(false);
  P.Property("OnChange", &TCursorTool::OnChange, &TCursorTool::OnChange);
  P.Property("OnSnapChange", &TCursorTool::OnSnapChange, &TCursorTool::OnSnapChange);
}

// =====================================================================================
// TDragMarksTool
// =====================================================================================

TDragMarksTool::~TDragMarksTool() = default;

void TDragMarksTool::SetSeries(TChartSeries* Value) {
  TPlotCustomToolSeries::SetSeries(Value);
  // Leaving the old series drops its link, which the dragged series may share.
  if (FDragSeries) FDragSeries->FreeNotification(this);
}

TChartSeries* TDragMarksTool::DragSeries() const {
  return FDragSeries && FDragSeries->ParentChart() ? FDragSeries : nullptr;
}

// The notification link to the earlier series is kept, because it may be the tool's own Series,
// watched through the same link.
void TDragMarksTool::SetDragSeries(TChartSeries* Value) {
  if (FDragSeries == Value) return;
  FDragSeries = Value;
  if (FDragSeries) FDragSeries->FreeNotification(this);
}

void TDragMarksTool::Notification(TComponent* AComponent, TOperation Operation) {
  // Has to run before the base class, whose dropping of a freed Series could come back through
  // SetSeries and link again to the series being freed.
  if (Operation == opRemove && AComponent == FDragSeries) {
    FDragSeries = nullptr;
    DragMarkIndex = -1;
  }
  TPlotCustomToolSeries::Notification(AComponent, Operation);
}

// With a series set only that one is tried, if active; otherwise the chart's active series from
// last to first, so a later series wins where marks overlap. Index is -1 whenever the result is
// null.
TChartSeries* TDragMarksTool::MarkAt(Integer X, Integer Y, Integer& Index) {
  Index = -1;
  if (FSeries) {
    if (FSeries->Active()) Index = FSeries->Marks()->IndexOfMarkAt(X, Y);
    return Index >= 0 ? FSeries : nullptr;
  }
  if (!FParentChart) return nullptr;
  for (Integer I = FParentChart->SeriesTotal() - 1; I >= 0; --I) {
    TChartSeries* S = FParentChart->SeriesAt(I);
    if (!S->Active()) continue;
    Index = S->Marks()->IndexOfMarkAt(X, Y);
    if (Index >= 0) return S;
  }
  return nullptr;
}

void TDragMarksTool::ReactToChartMouse(Integer Event, TMouseButton Button, TShiftState Shift, Integer X,
                                       Integer Y) {
  TPlotCustomToolSeries::ReactToChartMouse(Event, Button, Shift, X, Y);
  TCustomAxisPanel* Chart = FParentChart;
  if (!Chart) return;
  if (Event == 0) {
    Integer Index = -1;
    if (TChartSeries* S = MarkAt(X, Y, Index)) {
      SetDragSeries(S);
      DragMarkIndex = Index;
      LastDragPoint = {X, Y};
      Chart->MouseHandled = true;
    }
  } else if (Event == 1) {
    TChartSeries* S = DragSeries();
    // A drag whose series was freed or left its chart ends here, and the move is treated as plain
    // hovering.
    if (DragMarkIndex < 0 || !S) {
      DragMarkIndex = -1;
      Integer Index = -1;
      TChartSeries* Over = MarkAt(X, Y, Index);
      if (Over && Over->Marks()->Visible()) {
        Chart->SetCursor(crHandPoint);
        Chart->MouseHandled = true;
      }
      return;
    }
    TSeriesMarkPosition* P = S->Marks()->Positions()->PositionAt(DragMarkIndex);
    if (!P) return;
    // Moves by the step since the last event, so the mark keeps its offset from the pointer.
    // Example: from (100, 50) to (104, 47) the box and the arrow's end both shift by (4, -3), and
    // LastDragPoint must then advance or the same step would be added again.
    const Integer DX = X - LastDragPoint.X, DY = Y - LastDragPoint.Y;
    P->HasCustomPosition = true;
    P->BoxOrigin.X += DX;
    P->BoxOrigin.Y += DY;
    P->ArrowEnd.X += DX;
    P->ArrowEnd.Y += DY;
    LastDragPoint = {X, Y};
    Chart->MouseHandled = true;
    S->RepaintParent();
  } else if (Event == 2) {
    // Only the index ends the drag; DragSeries still gives the last dragged series.
    DragMarkIndex = -1;
  }
}

// The fast line: all points as one polyline with one pen. A million points
// must redraw at interactive speed, so points that fall in one pixel column
// are drawn as one vertical run where that gives the same pixels.
#include "chart/series/Series.h"

#include "chart/engine/texts/PlotConst.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

TFastLineSeries::TFastLineSeries(TComponent* AOwner) : TCustomLineSeries(AOwner) {
  SinglePointResult = false;
  ExtendVisibleRange = true;
}

void TFastLineSeries::SetSeriesColor(TColor Value) {
  TCustomLineSeries::SetSeriesColor(Value);
  if (LinePen()->Color() != Value) LinePen()->SetColor(Value);
}

void TFastLineSeries::SetPen(TChartPen* Value) {
  TCustomLineSeries::SetPen(Value);
  SetSeriesColor(Pen()->Color());
}

void TFastLineSeries::TakeSettingsFrom(TPersistent* Source) {
  if (auto* Other = dynamic_cast<TFastLineSeries*>(Source); Other && Other != this) {
    FAutoRepaint = Other->FAutoRepaint;
    FDrawAllPoints = Other->FDrawAllPoints;
    FIgnoreNulls = Other->FIgnoreNulls;
    FInvertedStairs = Other->FInvertedStairs;
    FStairs = Other->FStairs;
  }
  TCustomLineSeries::TakeSettingsFrom(Source);
}

TPoint TFastLineSeries::PointPixels(Integer Index) {
  return {XValueToScreen(XValues()->ValueAt(Index)), YValueToScreen(YValues()->ValueAt(Index))};
}

void TFastLineSeries::PrepareLineCanvas() {
  TCanvas3D* C = FParentChart->Canvas3D();
  C->ApplyPen(LinePen());
  C->Brush()->SetStyle(bsClear);
  C->ApplyBackMode(TRANSPARENT);
}

void TFastLineSeries::MoveToPixel(TPoint P) {
  TCanvas3D* C = FParentChart->Canvas3D();
  if (FParentChart->View3D()) C->MoveTo3D(P.X, P.Y, MiddleZ);
  else C->MoveToPoint(P.X, P.Y);
}

void TFastLineSeries::LineToPixel(TPoint P) {
  TCanvas3D* C = FParentChart->Canvas3D();
  if (FParentChart->View3D()) C->LineTo3D(P.X, P.Y, MiddleZ);
  else C->LineToPoint(P.X, P.Y);
}

void TFastLineSeries::PaintPointAt(Integer Index) {
  if (!FParentChart) return;
  const TPoint P = PointPixels(Index);
  if (!FIgnoreNulls && (PointIsNull(Index) || (Index > 0 && PointIsNull(Index - 1)))) {
    // Off: a null point breaks the line, the next one starts it again.
    MoveToPixel(P);
    LastPoint = P;
    return;
  }
  if (!FDrawAllPoints && P == LastPoint) return;
  if (FStairs) {
    const TPoint Corner = FInvertedStairs ? TPoint{LastPoint.X, P.Y} : TPoint{P.X, LastPoint.Y};
    LineToPixel(Corner);
  }
  LineToPixel(P);
  LastPoint = P;
}

bool TFastLineSeries::CanMergeColumns() {
  if (!MergeColumns || FStairs || !FIgnoreNulls) return false;
  TPen* P = FParentChart->Canvas3D()->Pen();
  return P->Style() == psSolid && P->Width() <= 1 && P->Mode() == pmCopy && !LinePen()->SmallDots();
}

void TFastLineSeries::PaintAllPoints() {
  if (!FParentChart || VisibleFirst < 0) return;
  const Integer First = VisibleFirst, Last = std::min(VisibleLast, PointCount() - 1);
  PrepareLineCanvas();
  const Integer Start = First > 0 ? First - 1 : First;
  LastPoint = StartPoint = PointPixels(Start);
  MoveToPixel(StartPoint);
  if (CanMergeColumns()) {
    PaintMergedColumns(Start, Last);
    return;
  }
  if (First > 0) PaintPointAt(First);
  for (Integer T = First + 1; T <= Last; ++T) PaintPointAt(T);
}

// Consecutive points in one pixel column are one run: a solid one-pixel
// copy pen gives for its segments exactly the pixels from the run's lowest
// to its highest point, less the run's exit pixel when only the exit
// reaches that extreme (the segment out of the run starts there, and the
// polyline's own end pixel stays out). Between runs the segments are drawn
// as they are.
void TFastLineSeries::PaintMergedColumns(Integer Start, Integer Last) {
  const Integer N = Last - Start + 1;
  FXPixels.resize(static_cast<size_t>(N));
  FYPixels.resize(static_cast<size_t>(N));
  {
    const TChartAxis* H = ActiveHorizAxis;
    const TChartAxis* V = ActiveVertAxis;
    const Double* X = XValues()->Data() + Start;
    const Double* Y = YValues()->Data() + Start;
    Integer* PX = FXPixels.data();
    Integer* PY = FYPixels.data();
    for (Integer K = 0; K < N; ++K) {
      PX[K] = H ? H->CalcXPosValue(X[K]) : 0;
      PY[K] = V ? V->CalcYPosValue(Y[K]) : 0;
    }
    // In 3-D each segment is the flat line between the projected points,
    // so the runs are found among the projections.
    if (FParentChart->View3D()) {
      TCanvas3D* C = FParentChart->Canvas3D();
      for (Integer K = 0; K < N; ++K) {
        const TPoint P = C->ProjectToPoint(PX[K], PY[K], MiddleZ);
        PX[K] = P.X;
        PY[K] = P.Y;
      }
    }
  }
  TCanvas3D* C = FParentChart->Canvas3D();
  const Integer* PX = FXPixels.data();
  const Integer* PY = FYPixels.data();
  Integer A = 0;
  while (A < N) {
    const Integer X = PX[A];
    Integer B = A, Lo = PY[A], Hi = PY[A];
    while (B + 1 < N && PX[B + 1] == X) {
      ++B;
      Lo = std::min(Lo, PY[B]);
      Hi = std::max(Hi, PY[B]);
    }
    if (A > 0) C->LineToPoint(X, PY[A]);
    if (B > A && Lo != Hi) {
      const Integer Exit = PY[B];
      bool ExitOnly = Exit == Lo || Exit == Hi;
      for (Integer K = A; K < B && ExitOnly; ++K) ExitOnly = PY[K] != Exit;
      if (ExitOnly && Exit == Hi) {
        C->MoveToPoint(X, Lo);
        C->LineToPoint(X, Hi);
      } else if (ExitOnly) {
        C->MoveToPoint(X, Hi);
        C->LineToPoint(X, Lo);
      } else {
        C->MoveToPoint(X, Lo);
        C->LineToPoint(X, Hi + 1);
      }
      C->MoveToPoint(X, Exit);
    }
    A = B + 1;
  }
  LastPoint = PointPixels(Last);
}

void TFastLineSeries::NotifyPointAdded(TChartSeries* Sender, Integer Index) {
  if (FAutoRepaint) {
    TCustomLineSeries::NotifyPointAdded(Sender, Index);
    return;
  }
  OnAfterAdd(this, Index);
  NotifyDependentSeries(1, Index);
  // Drawn at once on the control's surface, without a repaint: only once the
  // chart has drawn (the axes have their scales) and while the series shows.
  if (!FParentChart || !FActive || !ActiveHorizAxis || !ActiveVertAxis || FParentChart->DrawCount() == 0) return;
  TCanvas3D* C = FParentChart->Canvas3D();
  if (FParentChart->DeviceCanvas() && C->Canvas() != FParentChart->DeviceCanvas())
    C->BindCanvas(FParentChart->DeviceCanvas());
  LastPoint = PointPixels(Index > 0 ? Index - 1 : 0);
  PrepareLineCanvas();
  MoveToPixel(LastPoint);
  PaintPointAt(Index);
}

void TFastLineSeries::HorizMarginsNeeded(Integer& Left, Integer& Right) {
  TCustomLineSeries::HorizMarginsNeeded(Left, Right);
  const Integer W = LinePen()->Width(), M = W - (W - 2) / 2;
  Left += M;
  Right += M;
}

void TFastLineSeries::VertMarginsNeeded(Integer& Top, Integer& Bottom) {
  TCustomLineSeries::VertMarginsNeeded(Top, Bottom);
  const Integer W = LinePen()->Width(), M = W - (W - 2) / 2;
  Top += M;
  Bottom += M;
}

void TFastLineSeries::PaintLegendShape(Integer Index, const TRect& Rect) {
  (void)Index;
  if (!FParentChart) return;
  PrepareLineCanvas();
  FParentChart->Canvas3D()->HorizontalLine(Rect.Left, Rect.Right, (Rect.Top + Rect.Bottom) / 2);
}

void TFastLineSeries::PrepareLegendCanvas(Integer Index, TColor& BackColor, TChartBrushStyle& BrushStyle) {
  (void)Index;
  (void)BackColor;
  (void)BrushStyle;
  if (FParentChart) PrepareLineCanvas();
}

void TFastLineSeries::PaintPointMark(Integer Index, const std::string& Text, TSeriesMarkPosition* Position) {
  Marks()->ApplyCalloutOffset(Position);
  TCustomLineSeries::PaintPointMark(Index, Text, Position);
}

Integer TFastLineSeries::PointIndexAtPixel(Integer X, Integer Y) {
  if (VisibleFirst < 0 || VisibleLast < 0) return -1;
  if (FParentChart) FParentChart->Canvas3D()->ProjectInPlace(X, Y, MiddleZ);
  const TPoint P{X, Y};
  const Integer Last = std::min(VisibleLast, PointCount() - 1);
  TPoint Previous{};
  for (Integer I = VisibleFirst; I <= Last; ++I) {
    const TPoint Q = PointPixels(I);
    if (Q == P) return I;
    if (I > VisibleFirst && PointOnSegmentPoints(P, Previous, Q)) return I - 1;
    Previous = Q;
  }
  return -1;
}

std::vector<std::string> TFastLineSeries::ListGalleryVariants() const {
  return {MsgNormal, MsgMarks, MsgDotted, MsgStairs};
}

void TFastLineSeries::ApplyGalleryVariant(Integer Variant) {
  switch (Variant) {
    case 1: Marks()->SetVisible(true); break;
    case 2: LinePen()->SetSmallDots(true); break;
    case 3: SetStairs(true); break;
    default: break;
  }
}

void TFastLineSeries::Publish(TPublisher<TFastLineSeries>& P) {
  using S = TFastLineSeries;
  P.Property("AutoRepaint", &S::AutoRepaint, &S::SetAutoRepaint).Default(true);
  P.Property("DrawAllPoints", &S::DrawAllPoints, &S::SetDrawAllPoints).Default(true);
  P.Property("IgnoreNulls", &S::IgnoreNulls, &S::SetIgnoreNulls).Default(true);
  P.Property("InvertedStairs", &S::InvertedStairs, &S::SetInvertedStairs).Default(false);
  P.Property("Stairs", &S::Stairs, &S::SetStairs).Default(false);
}

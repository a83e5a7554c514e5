// Candles, volumes and the directional movement and relative strength
// indicators over price series.
#include "chart/series/CandleCh.h"

#include "chart/engine/procs/PlotProcs.h"
#include "chart/engine/texts/PlotConst.h"
#include "chart/engine/texts/PlotProCo.h"
#include "platform/rtl/RtlMath.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>

namespace {


}  // namespace

// =====================================================================================
// Auxiliary lines of the functions
// =====================================================================================

TFastLineSeries* NewAuxiliaryLine(TComponent* Owner, TColor Colour) {
  // The line is kept out of the legend, the editor and the stored chart, because the function that
  // owns it fills it again on each recalculation.
  auto* L = new TFastLineSeries(Owner);
  L->SetShowInLegend(false);
  L->SetShowInEditor(false);
  L->StoredWithChart = false;
  L->SetSeriesColor(Colour);
  return L;
}

// Gives a helper line the chart, axes, date setting and paint callbacks of the result series, so
// that both are drawn against the same scale. It has to be repeated when the result moves to
// another chart or axis, which is why the recalculation calls it.
void PlaceAuxiliarySeries(TChartSeries* Line, TChartSeries* Result) {
  if (!Line || !Result) return;
  Line->SetParentChart(Result->ParentChart());
  Line->AssignCustomVertAxis(Result->CustomVertAxis());
  Line->SetVertAxis(Result->VertAxis());
  Line->XValues()->SetDateTime(Result->XValues()->DateTime());
  Line->BeforeDrawValues = Result->BeforeDrawValues;
  Line->AfterDrawValues = Result->AfterDrawValues;
}

// =====================================================================================
// TCandleSeries
// =====================================================================================

TCandleSeries::TCandleSeries(TComponent* AOwner) : TOHLCSeries(AOwner) {
  // Both gradients and the high-low pen report through this one handler, so a change to any of
  // them reaches the series.
  const TNotifyEvent Changed(this, &TCustomChartElement::OwnedStyleChanged);
  FUpCloseGradient = std::make_unique<TPlotGradient>(Changed);
  FDownCloseGradient = std::make_unique<TPlotGradient>(Changed);
  FUpCloseGradient->SetStartColor(clWhite);
  FDownCloseGradient->SetStartColor(clRed);
  FHighLowPen = std::make_unique<TChartPen>(Changed);
  // clDefault is a marker and not a colour to draw with: SelectHighLowPen puts the candle pen's
  // colour in its place.
  FHighLowPen->SetColor(clDefault);
  FPointer->SetVisible(true);
  FPointer->SetDraw3D(false);
}

TCandleSeries::~TCandleSeries() {
  // Detaches while the gradients and the pen still exist; the members are destroyed only after
  // this body.
  if (FParentChart) SetParentChart(nullptr);
}

void TCandleSeries::SetCandleStyle(TCandleStyle Value) {
  // Set before the equality test, so the pointer's visibility is brought in line even when the
  // style stays the same.
  FPointer->SetVisible(Value != csLine);
  if (FCandleStyle == Value) return;
  FCandleStyle = Value;
  RepaintParent();
}

void TCandleSeries::SetColorStyle(TCandleColorStyle Value) {
  if (FColorStyle == Value) return;
  FColorStyle = Value;
  RepaintParent();
}

void TCandleSeries::ComputeUpFlags() {
  // An equal close takes the direction of the point before, carried forward
  // in one pass (no walk back over a flat run).
  const Integer N = PointCount();
  const Double* C = CloseValues()->Data();
  // The first point starts as up, having no predecessor. Closes 5, 5, 4, 4, 6 give up, up, down,
  // down, up.
  FCloseUp.assign(static_cast<size_t>(N), true);
  for (Integer I = 1; I < N; ++I)
    FCloseUp[static_cast<size_t>(I)] = C[I] > C[I - 1] ? true : C[I] < C[I - 1] ? false : FCloseUp[static_cast<size_t>(I - 1)];
  FCloseUpValid = true;
}

// Relative to open, the candle's own open and close decide, and a tie falls through to the closes
// before it: open 10, close 10 after a close of 9 is up. The first candle is judged by its open in
// either colour style, since no earlier close exists.
bool TCandleSeries::IsUpCandle(Integer Index) {
  const Double Close = CloseValues()->ValueAt(Index);
  if (FColorStyle == cssRelativeToOpen || Index == 0) {
    const Double Open = FOpenValues->ValueAt(Index);
    if (Close > Open) return true;
    if (Close < Open) return false;
  }
  // The flags serve only during a paint and only while their number matches the points; otherwise
  // the answer is worked out from the closes, with the same result.
  if (!FCloseUpValid || static_cast<Integer>(FCloseUp.size()) != PointCount()) {
    // Outside a paint: walk back to the last change, without recursion.
    Integer K = Index;
    while (K > 0 && CloseValues()->ValueAt(K) == CloseValues()->ValueAt(K - 1)) --K;
    return K == 0 || CloseValues()->ValueAt(K) > CloseValues()->ValueAt(K - 1);
  }
  return FCloseUp[static_cast<size_t>(Index)];
}

TColor TCandleSeries::CandleColor(Integer Index) {
  const TColor C = ColorOfPoint(Index);
  // A point whose colour equals the series colour counts as having none of its own and takes the
  // start colour of its candle's gradient, whether or not that gradient is visible.
  return C == SeriesColor() ? CandleGradient(Index)->StartColor() : C;
}

TCandleSeries::TCandleGeometry TCandleSeries::GeometryOf(Integer Index) {
  TCandleGeometry G;
  G.X = ScreenXOfPoint(Index);
  G.Open = YValueToScreen(FOpenValues->ValueAt(Index));
  G.High = YValueToScreen(FHighValues->ValueAt(Index));
  G.Low = YValueToScreen(FLowValues->ValueAt(Index));
  G.Close = YValueToScreen(CloseValues()->ValueAt(Index));
  // An odd width puts the spare pixel on the right: 5 splits into 2 and 3.
  G.Left = FCandleWidth / 2;
  G.Right = FCandleWidth - G.Left;
  return G;
}

void TCandleSeries::CandleLine(Integer X0, Integer Y0, Integer X1, Integer Y1) {
  TCanvas3D* C = FParentChart->Canvas3D();
  if (FParentChart->View3D()) {
    C->Line3D(X0, Y0, X1, Y1, MiddleZ);
  } else {
    C->MoveToPoint(X0, Y0);
    C->LineToPoint(X1, Y1);
  }
}

void TCandleSeries::SelectHighLowPen() {
  TCanvas3D* C = FParentChart->Canvas3D();
  C->SelectChartPen(FHighLowPen.get(), FHighLowPen->Color() == clDefault ? CandlePen()->Color() : FHighLowPen->Color());
  // Lets the background show through the gaps of a dashed pen.
  C->ApplyBackMode(TRANSPARENT);
}

// When open and close fall on the same pixel the body is hardly more than its outline, so the
// outline takes the candle's colour; otherwise the pen keeps its own.
void TCandleSeries::SelectOutlinePen(const TCandleGeometry& G, TColor Colour) {
  TCanvas3D* C = FParentChart->Canvas3D();
  if (!CandlePen()->Visible()) C->Pen()->SetStyle(psClear);
  else if (G.Open == G.Close) C->SelectChartPen(CandlePen(), Colour);
  else C->ApplyPen(CandlePen());
}

void TCandleSeries::FillGradient(Integer Index, TRect R, Integer Z) {
  TPlotGradient* G = CandleGradient(Index);
  if (!(FUpCloseGradient->Visible() || FDownCloseGradient->Visible()) || !G->Visible()) return;
  TCanvas3D* C = FParentChart->Canvas3D();
  // Open may lie above or below close on the screen, so the corners are put in order before
  // projecting and filling.
  R = NormalizedRect(R);
  if (FParentChart->View3D()) R = C->ProjectRect(R, Z);
  G->FillGradientRect(C, R);
  // The outline must not fill it again.
  C->Brush()->SetStyle(bsClear);
}

void TCandleSeries::PaintAllPoints() {
  ComputeUpFlags();
  // The guard drops the flags even when painting throws, so a later query does not rely on closes
  // that may have changed since.
  TScopeGuard Guard([this] { FCloseUpValid = false; });
  TOHLCSeries::PaintAllPoints();
}

// Draws one point in the current style. The line style depends on points arriving in order, as
// LastPoint carries the end of the previous segment; the other styles draw each candle on its own.
// PointIndexAtPixel repeats the pixel arithmetic used here, so a change to one needs the same
// change in the other.
void TCandleSeries::PaintPointAt(Integer Index) {
  if (!FParentChart) return;
  TCanvas3D* C = FParentChart->Canvas3D();
  const TCandleGeometry G = GeometryOf(Index);
  if (FCandleStyle == csLine) {
    const TPoint P{G.X, G.Close};
    if (Index != FirstDrawnIndex() && !PointIsNull(Index)) {
      C->SelectChartPen(CandlePen(), CandleColor(Index));
      C->ApplyBackMode(TRANSPARENT);
      CandleLine(LastPoint.X, LastPoint.Y, P.X, P.Y);
    }
    // Updated for the first drawn point and for null points too, though no segment is drawn to
    // them.
    LastPoint = P;
    return;
  }
  // Null points draw nothing in any style.
  if (PointIsNull(Index)) return;
  // Raised before the colour is read, so a colour the handler sets already counts for this candle.
  // The geometry was taken earlier.
  if (OnGetPointerStyle) OnGetPointerStyle(this, Index);
  const TColor Colour = CandleColor(Index);
  FPointer->PrepareCanvas(C, Colour);
  const bool Stick = FCandleStyle == csCandleStick;
  if (FCandleStyle == csCandleBar) {
    C->SelectChartPen(CandlePen(), Colour);
    CandleLine(G.X, G.Low, G.X, G.High);
    // The ticks reach one pixel past the half widths: at X 100 and width 4, open runs to 97 and
    // close to 103.
    if (FShowOpenTick) CandleLine(G.X, G.Open, G.X - G.Left - 1, G.Open);
    if (FShowCloseTick) CandleLine(G.X, G.Close, G.X + G.Right + 1, G.Close);
    return;
  }
  if (FParentChart->View3D() && Draw3D()) {
    // Screen Y grows downwards, so the smaller pixel value is the upper edge of the body.
    const Integer Top = std::min(G.Open, G.Close), Bottom = std::max(G.Open, G.Close);
    SelectHighLowPen();
    // The lower shadow comes before the box, which can then cover its end; the upper one comes
    // after it, so the box does not paint over it. The outline pen replaces the shadow pen in
    // between, hence the second SelectHighLowPen.
    if (Stick) CandleLine(G.X, Bottom, G.X, G.Low);
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Colour);
    SelectOutlinePen(G, Colour);
    C->BoxShape(G.X - G.Left, G.X + G.Right, Top, Bottom, StartZ, EndZ, CandleDark3D());
    FillGradient(Index, {G.X - G.Left, Top, G.X + G.Right, Bottom}, StartZ);
    SelectHighLowPen();
    if (Stick) CandleLine(G.X, Top, G.X, G.High);
    return;
  }
  if (Stick) {
    SelectHighLowPen();
    // The shadow runs the full height here, and the body drawn afterwards covers its middle.
    CandleLine(G.X, G.Low, G.X, G.High);
  }
  Integer Open = G.Open, Close = G.Close;
  // Keeps a body at least one pixel high when open equals close: 50 and 50 become 50 and 49.
  if (Open == Close) --Close;
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(Colour);
  SelectOutlinePen(G, Colour);
  if (FParentChart->View3D()) {
    const TRect R{G.X - G.Left, Open, G.X + G.Right, Close};
    FillGradient(Index, R, MiddleZ);
    C->RectangleAtDepth(R, MiddleZ);
    return;
  }
  // Without an outline the upper edge moves up one pixel, whichever of the two values it is: 50
  // and 49 become 50 and 48.
  if (!CandlePen()->Visible()) {
    if (Open < Close) --Open;
    else --Close;
  }
  const TRect R{G.X - G.Left, Open, G.X + G.Right + 1, Close};
  FillGradient(Index, R, 0);
  C->RectangleAt(R.Left, R.Top, R.Right, R.Bottom);
}

// Returns the first visible point whose drawn shape contains the pixel, or -1. The shapes are
// computed afresh from the values, with nothing remembered from the last paint.
Integer TCandleSeries::PointIndexAtPixel(Integer X, Integer Y) {
  if (!FParentChart || VisibleFirst < 0) return -1;
  TPoint P{X, Y};
  if (FParentChart->View3D()) P = FParentChart->Canvas3D()->ProjectPoint(P, StartZ);
  // The visible range may be older than the last removal of points, so it is cut to the points
  // that exist.
  const Integer Last = std::min(VisibleLast, PointCount() - 1);
  auto Between = [](Integer V, Integer A, Integer B) { return V >= std::min(A, B) && V <= std::max(A, B); };
  for (Integer I = VisibleFirst; I <= Last; ++I) {
    if (PointIsNull(I)) continue;
    const TCandleGeometry G = GeometryOf(I);
    switch (FCandleStyle) {
      case csLine: {
        // A segment needs a predecessor; skipping the first visible point also keeps I - 1 from
        // going below zero.
        if (I == VisibleFirst) break;
        const TPoint A{ScreenXOfPoint(I - 1), YValueToScreen(CloseValues()->ValueAt(I - 1))};
        if (PointOnSegmentPoints(P, A, {G.X, G.Close})) return I;
        break;
      }
      case csCandleBar:
        // The stem is hit only on its exact pixel column, whatever the width of the pen.
        if (P.X == G.X && Between(P.Y, G.Low, G.High)) return I;
        if (FShowOpenTick && P.Y == G.Open && Between(P.X, G.X - G.Left - 1, G.X)) return I;
        if (FShowCloseTick && P.Y == G.Close && Between(P.X, G.X, G.X + G.Right + 1)) return I;
        break;
      default: {
        if (FCandleStyle == csCandleStick && P.X == G.X && Between(P.Y, G.Low, G.High)) return I;
        // The same one-pixel adjustments as in PaintPointAt, so that a flat candle can still be
        // hit.
        Integer Open = G.Open, Close = G.Close;
        if (Open == Close) --Close;
        if (!CandlePen()->Visible()) {
          if (Open < Close) --Open;
          else --Close;
        }
        if (Between(P.X, G.X - G.Left, G.X + G.Right) && Between(P.Y, Open, Close)) return I;
        break;
      }
    }
  }
  return -1;
}

// The line style shows closes alone, so highs and lows must not stretch the axis; LowestY follows
// the same rule.
Double TCandleSeries::HighestY() {
  return FCandleStyle == csLine ? CloseValues()->HighestValue() : TOHLCSeries::HighestY();
}

Double TCandleSeries::LowestY() {
  return FCandleStyle == csLine ? CloseValues()->LowestValue() : TOHLCSeries::LowestY();
}

std::vector<std::string> TCandleSeries::ListGalleryVariants() const {
  // The position in this list is the number ApplyGalleryVariant receives, so both must change
  // together. Position 0, the normal look, changes nothing there.
  return {MsgNormal, ProMsgBar, ProMsgNoOpen, ProMsgNoClose, MsgNoBorder, MsgLine};
}

void TCandleSeries::ApplyGalleryVariant(Integer Variant) {
  switch (Variant) {
    case 1: SetCandleStyle(csCandleBar); break;
    case 2:
      CandlePen()->SetVisible(true);
      SetCandleStyle(csCandleBar);
      // Only this tick is switched off; the other keeps its present setting.
      SetShowOpenTick(false);
      break;
    case 3:
      CandlePen()->SetVisible(true);
      SetCandleStyle(csCandleBar);
      SetShowCloseTick(false);
      break;
    case 4:
      SetCandleStyle(csCandleStick);
      CandlePen()->SetVisible(false);
      break;
    case 5: SetCandleStyle(csLine); break;
    default: break;
  }
}

void TCandleSeries::PrepareGalleryPreview(bool Colorful) {
  // The inherited preparation comes first, so that the colours and widths set below have the last
  // word.
  TOHLCSeries::PrepareGalleryPreview(Colorful);
  FillSampleValues(4);
  if (Colorful) {
    SetUpCloseColor(static_cast<TColor>(0xFF0000));
  } else {
    SetUpCloseColor(static_cast<TColor>(0xC0C0C0));
    SetDownCloseColor(static_cast<TColor>(0x808080));
    CandlePen()->SetColor(static_cast<TColor>(0x808080));
  }
  CandlePen()->SetWidth(2);
  SetCandleWidth(12);
}

void TCandleSeries::TakeSettingsFrom(TPersistent* Source) {
  // The fields are written directly, without the setters and their repaints. Gradients and pen are
  // copied by Assign into this series' own objects, so the two series share none. A source of
  // another class skips this block but still reaches the inherited copy.
  if (auto* S = dynamic_cast<TCandleSeries*>(Source); S && S != this) {
    FCandleWidth = S->FCandleWidth;
    FCandleStyle = S->FCandleStyle;
    FColorStyle = S->FColorStyle;
    FUpCloseGradient->Assign(S->FUpCloseGradient.get());
    FDownCloseGradient->Assign(S->FDownCloseGradient.get());
    FHighLowPen->Assign(S->FHighLowPen.get());
    FShowOpenTick = S->FShowOpenTick;
    FShowCloseTick = S->FShowCloseTick;
  }
  TOHLCSeries::TakeSettingsFrom(Source);
}

void TCandleSeries::Publish(TPublisher<TCandleSeries>& P) {
  using S = TCandleSeries;
  P.Property("CandleStyle", &S::CandleStyle, &S::SetCandleStyle).Default(csCandleStick);
  P.Property("CandleWidth", &S::CandleWidth, &S::SetCandleWidth).Default(4);
  P.Property("ColorStyle", &S::ColorStyle, &S::SetColorStyle).Default(cssRelativeToOpen);
  P.Property("Dark3D", &S::CandleDark3D, &S::SetCandleDark3D).Default(true);
  P.Property("Draw3D", &S::Draw3D, &S::SetDraw3D).Default(false);
  P.Property("DownCloseGradient", &S::DownCloseGradient, &S::SetDownCloseGradient);
  P.Property("HighLowPen", &S::HighLowPen, &S::SetHighLowPen);
  P.Property("Pen", &S::CandlePen, &S::SetCandlePen);
  P.Property("ShowCloseTick", &S::ShowCloseTick, &S::SetShowCloseTick).Default(true);
  P.Property("ShowOpenTick", &S::ShowOpenTick, &S::SetShowOpenTick).Default(true);
  P.Property("UpCloseGradient", &S::UpCloseGradient, &S::SetUpCloseGradient);
}

// =====================================================================================
// TVolumeSeries
// =====================================================================================

TVolumeSeries::TVolumeSeries(TComponent* AOwner) : TCustomSeries(AOwner) {
  // Each point is a bar of its own from the base to its value, so the area, the pointers and the
  // clickable connecting line are turned off.
  FDrawArea = false;
  FPointer->SetVisible(false);
  ExtendVisibleRange = false;
  FClickableLine = false;
}

void TVolumeSeries::SetSeriesColor(TColor Value) {
  TCustomSeries::SetSeriesColor(Value);
  // The bars are drawn with the line pen, so it has to follow the series colour.
  LinePen()->SetColor(Value);
}

// The pixel where the bars start: the chosen origin, or else the end of the axis scale, with the
// ends swapped on an inverted axis. Painting and hit testing both use it, so they agree on the
// extent of a bar.
Integer TVolumeSeries::BasePixel() {
  if (FUseYOrigin) return YValueToScreen(FYOrigin);
  TChartAxis* V = ActiveVertAxis;
  if (!V) return 0;
  return V->Inverted() ? V->ScaleStart() : V->ScaleEnd();
}

void TVolumeSeries::PaintPointAt(Integer Index) {
  if (!FParentChart || PointIsNull(Index)) return;
  TCanvas3D* C = FParentChart->Canvas3D();
  const TColor Colour = ColorOfPoint(Index);
  // Neighbours of one colour share a single pen selection. The first drawn point selects it again
  // regardless, because other drawing has used the canvas since the last paint.
  if (Index == FirstDrawnIndex() || Colour != FLastColor) {
    C->SelectChartPen(LinePen(), Colour);
    FLastColor = Colour;
  }
  C->ApplyBackMode(TRANSPARENT);
  const Integer X = ScreenXOfPoint(Index), Y = ScreenYOfPoint(Index), Base = BasePixel();
  if (FParentChart->View3D()) {
    C->VerticalLine3D(X, Base, Y, MiddleZ);
  } else {
    C->MoveToPoint(X, Base);
    C->LineToPoint(X, Y);
  }
}

void TVolumeSeries::PaintLegendShape(Integer Index, const TRect& Rect) {
  (void)Index;
  if (!FParentChart) return;
  TCanvas3D* C = FParentChart->Canvas3D();
  // The symbol stands for the whole series: Index is ignored and the series colour is used even
  // when points have colours of their own.
  C->SelectChartPen(LinePen(), SeriesColor());
  const Integer Y = (Rect.Top + Rect.Bottom) / 2;
  C->MoveToPoint(Rect.Left, Y);
  C->LineToPoint(Rect.Right, Y);
}

Integer TVolumeSeries::PointIndexAtPixel(Integer X, Integer Y) {
  if (!FParentChart || VisibleFirst < 0) return -1;
  // A pen 1 wide needs the exact column, one 3 wide accepts 2 pixels either side; the maximum
  // keeps a width of 0 from giving a negative tolerance.
  const Integer Tolerance = std::max(0, LinePen()->Width() - 1);
  const Integer Base = BasePixel(), Last = std::min(VisibleLast, PointCount() - 1);
  for (Integer I = VisibleFirst; I <= Last; ++I) {
    if (PointIsNull(I)) continue;
    const Integer PX = ScreenXOfPoint(I), PY = ScreenYOfPoint(I);
    if (std::abs(X - PX) <= Tolerance && Y >= std::min(Base, PY) && Y <= std::max(Base, PY)) return I;
  }
  return -1;
}

Integer TVolumeSeries::AddRandomPoints(Integer Count, bool OnlyMandatory) {
  (void)OnlyMandatory;
  Double X, XStep, Y, YMin, R;
  SampleValueRanges(Count, X, XStep, Y, YMin, R);
  Integer Last = -1;
  for (Integer I = 0; I < Count; ++I) {
    // Only the range R shapes the volumes: an R of 1500 leads to Random(100). The result is the
    // index of the last point added, or -1 when Count is 0.
    Last = AppendXY(X, Random(RoundInt(R) / 15));
    X += XStep;
  }
  return Last;
}

std::vector<std::string> TVolumeSeries::ListGalleryVariants() const {
  return {MsgNormal, MsgDotted, MsgColors, ProMsgOrigin};
}

void TVolumeSeries::ApplyGalleryVariant(Integer Variant) {
  switch (Variant) {
    case 1: LinePen()->SetSmallDots(true); break;
    case 2: SetColorEachPoint(true); break;
    case 3: SetUseYOrigin(true); break;
    default: break;
  }
}

void TVolumeSeries::PrepareGalleryPreview(bool Colorful) {
  TCustomSeries::PrepareGalleryPreview(Colorful);
  FillSampleValues(26);
  FPointer->SetInflateMargins(true);
}

void TVolumeSeries::TakeSettingsFrom(TPersistent* Source) {
  if (auto* S = dynamic_cast<TVolumeSeries*>(Source); S && S != this) {
    FUseYOrigin = S->FUseYOrigin;
    FYOrigin = S->FYOrigin;
  }
  TCustomSeries::TakeSettingsFrom(Source);
}

void TVolumeSeries::Publish(TPublisher<TVolumeSeries>& P) {
  using S = TVolumeSeries;
  P.Property("UseYOrigin", &S::UseYOrigin, &S::SetUseYOrigin).Default(false);
  P.Property("VolumeValues", &S::VolumeValues, &S::SetVolumeValues);
  P.Property("YOrigin", &S::YOrigin, &S::SetYOrigin);
}

// =====================================================================================
// TADXFunction
// =====================================================================================

TADXFunction::TADXFunction(TComponent* AOwner) : TPlotFunction(AOwner) {
  FPeriod = 14;
  SingleSource = true;
  FixedValueList = true;
  FUpLine = NewAuxiliaryLine(this, static_cast<TColor>(0x008000));
  FDownLine = NewAuxiliaryLine(this, static_cast<TColor>(0x0000FF));
}

TADXFunction::~TADXFunction() = default;

void TADXFunction::SourceCleared() {
  // The two direction lines are filled beside the result series, so they need clearing here as
  // well.
  FUpLine->ClearPoints();
  FDownLine->ClearPoints();
}

// Computes the average directional index into the result series and the two direction indicators
// into the helper lines. The first loop smooths true range and directional movement and yields the
// indicators from index P on; the rest averages their relative difference. With period 14 the
// lines start at index 14 and the result at 26. The source must have open, high, low and close
// values and the period must be at least 2, otherwise everything stays as it was.
void TADXFunction::RecalcFromSeries(TChartSeries* Source) {
  auto* S = dynamic_cast<TOHLCSeries*>(Source);
  if (RecalcSuspended || !S || !FResultSeries || FPeriod < 2) return;
  FResultSeries->ClearPoints();
  FUpLine->ClearPoints();
  FDownLine->ClearPoints();
  PlaceAuxiliarySeries(FUpLine, FResultSeries);
  PlaceAuxiliarySeries(FDownLine, FResultSeries);
  const Integer N = S->PointCount();
  // Comes after the clearing, so a source that is too short leaves all three series empty: period
  // 14 needs 28 points.
  if (2 * FPeriod > N) return;
  const Integer P = RoundInt(FPeriod);
  FUpLine->ReservePoints(N);
  FDownLine->ReservePoints(N);
  FResultSeries->ReservePoints(N);
  const Double* H = S->HighValues()->Data();
  const Double* L = S->LowValues()->Data();
  const Double* C = S->CloseValues()->Data();
  const Double* X = S->DateValues()->Data();
  Double TRSum = 0, PlusSum = 0, MinusSum = 0;
  std::vector<Double> Up, Down;
  Up.reserve(static_cast<size_t>(N));
  Down.reserve(static_cast<size_t>(N));
  // One announcement per line at the end, not one per point.
  FUpLine->SuspendRefresh();
  FDownLine->SuspendRefresh();
  // Also covers the early return further down, which would otherwise leave both lines suspended.
  TScopeGuard Resume([this] {
    FUpLine->ResumeRefresh();
    FDownLine->ResumeRefresh();
  });
  for (Integer K = 1; K < N; ++K) {
    // The true range counts a gap from the previous close: high 12, low 10 after a close of 8
    // gives 4, not 2. This look back is why the loop starts at 1.
    const Double TR = std::max({H[K] - L[K], std::fabs(H[K] - C[K - 1]), std::fabs(L[K] - C[K - 1])});
    const Double U = H[K] - H[K - 1], D = L[K - 1] - L[K];
    // Only the larger move counts, and only when positive: a high rising by 3 while the low falls
    // by 1 gives 3 up and 0 down. Equal moves give neither.
    const Double PDM = U > D && U > 0 ? U : 0, MDM = D > U && D > 0 ? D : 0;
    if (K <= P) {
      TRSum += TR;
      PlusSum += PDM;
      MinusSum += MDM;
    } else {
      // After the first P plain additions each sum gives up one period's share and takes in the
      // new value: 28 with period 14 and a true range of 3 becomes 28 - 2 + 3 = 29.
      TRSum = TRSum - TRSum / FPeriod + TR;
      PlusSum = PlusSum - PlusSum / FPeriod + PDM;
      MinusSum = MinusSum - MinusSum / FPeriod + MDM;
    }
    if (K < P) continue;
    // Flat prices leave no true range: no direction either.
    const Double DIPlus = TRSum == 0 ? 0 : PlusSum / TRSum * 100, DIMinus = TRSum == 0 ? 0 : MinusSum / TRSum * 100;
    FUpLine->AppendXY(X[K], DIPlus);
    FDownLine->AppendXY(X[K], DIMinus);
    Up.push_back(DIPlus);
    Down.push_back(DIMinus);
  }
  auto DX = [&](Integer K) {
    // Up and Down begin at point P, hence the shift. Indicators of 30 and 10 give 20 * 100 / 40 =
    // 50; two zeros give 0 instead of a division by zero.
    const Double U = Up[static_cast<size_t>(K - P)], D = Down[static_cast<size_t>(K - P)];
    return U + D == 0 ? 0.0 : std::fabs(U - D) * 100 / (U + D);
  };
  // For period 14 this is 26, so the first average covers points 14 to 26: 13 values, matching the
  // divisor of period - 1.
  const Integer G = RoundInt(2 * FPeriod - 2);
  if (G >= N || G < P) return;
  Double Adx = 0;
  for (Integer K = P; K <= G; ++K) Adx += DX(K);
  Adx /= FPeriod - 1;
  FResultSeries->AppendXY(X[G], Adx);
  for (Integer K = G + 1; K < N; ++K) {
    // The old average weighs period - 1 parts and the new value one: 20 followed by 34 with period
    // 14 gives (34 + 13 * 20) / 14 = 21.
    Adx = (DX(K) + (FPeriod - 1) * Adx) / FPeriod;
    FResultSeries->AppendXY(X[K], Adx);
  }
}

void TADXFunction::Publish(TPublisher<TADXFunction>& P) {
  P.Property("DownLinePen", &TADXFunction::DownLinePen, &TADXFunction::SetDownLinePen);
  P.Property("UpLinePen", &TADXFunction::UpLinePen, &TADXFunction::SetUpLinePen);
}

// =====================================================================================
// TRSIFunction
// =====================================================================================

TRSIFunction::TRSIFunction(TComponent* AOwner) : TPlotMovingFunction(AOwner) { FixedValueList = true; }

void TRSIFunction::SetStyle(TRSIStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Recalculate();
}

// Works out the relative strength index of one window from scratch, carrying nothing over from the
// previous window. A First of -1 stands for the whole source; a source of another class or an
// empty window gives 0.
Double TRSIFunction::CalcRangeValue(TChartSeries* Source, Integer First, Integer Last) {
  // The lists are looked up at every window: nothing is kept of a source
  // that may be freed.
  auto* S = dynamic_cast<TOHLCSeries*>(Source);
  if (!S) return 0;
  TChartValueList* Close = S->CloseValues();
  TChartValueList* Open = S->OpenValues();
  if (First == -1) {
    First = 0;
    Last = Close->ValueCount() - 1;
  }
  const Integer M = Last - First + 1;
  if (M <= 0) return 0;
  Double Ups = 0, Downs = 0;
  if (FStyle == rsiClose) {
    // Starts one point late so that no close from outside the window is used. Closes 10, 12, 11
    // give 2 up and 1 down, thus 100 - 100 / 3, about 66.7.
    for (Integer K = First + 1; K <= Last; ++K) {
      const Double D = Close->ValueAt(K) - Close->ValueAt(K - 1);
      if (D >= 0) Ups += D;
      else Downs -= D;
    }
  } else {
    for (Integer K = First; K <= Last; ++K) {
      // This style adds up whole closing values and not price changes; a candle with equal open
      // and close counts as up.
      if (Open->ValueAt(K) > Close->ValueAt(K)) Downs += Close->ValueAt(K);
      else Ups += Close->ValueAt(K);
    }
  }
  const Double DownAverage = Downs / M;
  // No falls means full strength and would otherwise divide by zero. A flat window ends here too.
  if (DownAverage == 0) return 100;
  const Double Rsi = 100 - 100 / (std::fabs((Ups / M) / DownAverage) + 1);
  return std::clamp(Rsi, 0.0, 100.0);
}

void TRSIFunction::Publish(TPublisher<TRSIFunction>& P) {
  P.Property("Style", &TRSIFunction::Style, &TRSIFunction::SetStyle).Default(rsiOpenClose);
}

// =====================================================================================
// Start-up
// =====================================================================================

void CandleChStartup() {
  // TOHLCSeries is registered as a class only; the calls below list the series and functions that
  // have a caption and a page.
  RegisterClasses({TOHLCSeries::StaticClass(), TCandleSeries::StaticClass(), TVolumeSeries::StaticClass(),
                   TADXFunction::StaticClass(), TRSIFunction::StaticClass()});
  RegisterSeriesClass(TCandleSeries::StaticClass(), &ProMsgCandle, &ProMsgFinancial, 1);
  RegisterSeriesClass(TVolumeSeries::StaticClass(), &ProMsgVolume, &ProMsgFinancial, 1);
  RegisterFunctionClass(TADXFunction::StaticClass(), &ProMsgADX, &ProMsgFinancial, 1);
  RegisterFunctionClass(TRSIFunction::StaticClass(), &ProMsgRSI, &ProMsgFinancial, 1);
}

// Mirrors the series and function registrations of CandleChStartup, so a class added there needs
// its entry here.
void CandleChShutdown() {
  UnregisterSeriesClasses({TCandleSeries::StaticClass(), TVolumeSeries::StaticClass()});
  UnregisterFunctionClasses({TADXFunction::StaticClass(), TRSIFunction::StaticClass()});
}

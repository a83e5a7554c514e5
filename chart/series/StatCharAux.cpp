// The statistical functions that draw extra lines (MACD, Bollinger bands)
// and the convex perimeter of a point set.
#include "chart/series/StatChar.h"

#include "chart/engine/canvas/PlotCanvas.h"
#include "platform/rtl/RtlMath.h"
#include "platform/rtl/ScopeGuard.h"

#include <algorithm>
#include <cmath>

namespace {


// A series in no chart holding the average of Source computed by F.
void AverageInto(TPlotFunction* F, TChartSeries* Source) {
  // F must already be the calculation function of a series, as its result goes there. Old points
  // are cleared first, and the guard resumes refreshing even if the calculation throws.
  TChartSeries* Into = F->ResultSeries();
  Into->SuspendRefresh();
  TScopeGuard Resume([Into] { Into->ResumeRefresh(); });
  Into->ClearPoints();
  F->RecalcFromSeries(Source);
}

}  // namespace

// =====================================================================================
// TMACDFunction
// =====================================================================================

TMACDFunction::TMACDFunction(TComponent* AOwner) : TPlotMovingFunction(AOwner) {
  // FPeriod is the long period. The short and the signal period have no fields here; they live in
  // the average functions created below.
  FPeriod = 26;
  FShort = new TChartSeries(this);
  FLong = new TChartSeries(this);
  // The series own the functions they are computed by.
  FShortAverage = new TExpMovAveFunction(nullptr);
  FShortAverage->SetPeriod(12);
  FShort->SetCalcFunction(FShortAverage);
  FLongAverage = new TExpMovAveFunction(nullptr);
  FLongAverage->SetPeriod(26);
  FLong->SetCalcFunction(FLongAverage);
  FSignal = NewAuxiliaryLine(this, static_cast<TColor>(0x008000));
  FSignalAverage = new TExpMovAveFunction(nullptr);
  FSignalAverage->SetPeriod(9);
  FSignal->SetCalcFunction(FSignalAverage);
  FHistogram = new TVolumeSeries(this);
  FHistogram->SetShowInLegend(false);
  FHistogram->SetShowInEditor(false);
  FHistogram->StoredWithChart = false;
  FHistogram->SetSeriesColor(static_cast<TColor>(0x0000FF));
  // The difference can have either sign, so the bars start from zero and point up or down.
  FHistogram->SetUseYOrigin(true);
  FHistogram->SetYOrigin(0);
}

// Nothing is deleted by hand: the series were created with this function as their owner, and they
// in turn own their average functions.
TMACDFunction::~TMACDFunction() = default;

Integer TMACDFunction::Period2() const { return RoundInt(FShortAverage->Period()); }

void TMACDFunction::SetPeriod2(Integer Value) {
  if (Value == Period2()) return;
  // Zero and negative values are raised to 1.
  FShortAverage->SetPeriod(std::max(1, Value));
  Recalculate();
}

Integer TMACDFunction::Period3() const { return RoundInt(FSignalAverage->Period()); }

void TMACDFunction::SetPeriod3(Integer Value) {
  FSignalAverage->SetPeriod(std::max(0, Value));
  Recalculate();
}

// FShort and FLong need no clearing here, since RecalcFromSeries empties them as soon as their
// difference is taken.
void TMACDFunction::SourceCleared() {
  FSignal->ClearPoints();
  FHistogram->ClearPoints();
}

// Works in a fixed order: both averages of the source, their difference as the result, the signal
// line as the average of that result, and last the histogram, which needs the two lines before it.
void TMACDFunction::RecalcFromSeries(TChartSeries* Source) {
  if (RecalcSuspended || !Source || !FResultSeries) return;
  FResultSeries->ClearPoints();
  // With fewer than two points the result stays empty, but the steps after this block still run
  // and empty the signal line as well.
  if (Source->PointCount() > 1) {
    // A changed FPeriod does not reach the long average by itself, so it is copied before each
    // calculation.
    FLongAverage->SetPeriod(FPeriod);
    AverageInto(FShortAverage, Source);
    AverageInto(FLongAverage, Source);
    // The smallest count keeps K valid in all three lists. Values are paired by index: a short
    // average of 105 and a long one of 102 give 3.
    const Integer N = std::min({Source->PointCount(), FShort->PointCount(), FLong->PointCount()});
    TChartValueList* X = Source->NotMandatoryValues();
    FResultSeries->ReservePoints(N);
    FResultSeries->SuspendRefresh();
    {
      TScopeGuard Resume([this] { FResultSeries->ResumeRefresh(); });
      for (Integer K = 0; K < N; ++K)
        AddResultPoint(Source->YMandatory(), X->ValueAt(K), FShort->YValueAt(K) - FLong->YValueAt(K));
    }
    // The averages are mere working storage, so their points are dropped once the difference is
    // taken.
    FShort->ClearPoints();
    FLong->ClearPoints();
  }
  PlaceAuxiliarySeries(FSignal, FResultSeries);
  if (FResultSeries->SeriesColor() == clWhite) FResultSeries->SetSeriesColor(static_cast<TColor>(0xFF0000));
  // The signal line is the average of the values just computed: once.
  AverageInto(FSignalAverage, FResultSeries);
  // Each bar is the result less the signal: 3 against 2.4 gives 0.6. A hidden histogram is not
  // computed.
  if (FHistogram->Active()) {
    PlaceAuxiliarySeries(FHistogram, FResultSeries);
    FHistogram->ClearPoints();
    FHistogram->SuspendRefresh();
    TScopeGuard Resume([this] { FHistogram->ResumeRefresh(); });
    const Integer N = std::min(FSignal->PointCount(), FResultSeries->PointCount());
    FHistogram->ReservePoints(N);
    for (Integer K = 0; K < N; ++K)
      FHistogram->AppendXY(FSignal->XValueAt(K), FResultSeries->YValueAt(K) - FSignal->YValueAt(K));
  }
}

void TMACDFunction::Publish(TPublisher<TMACDFunction>& P) {
  using F = TMACDFunction;
  P.Property("HistogramPen", &F::HistogramPen, &F::SetHistogramPen);
  P.Property("MACDExpPen", &F::MACDExpPen, &F::SetMACDExpPen);
  P.Property("MACDPen", &F::MACDPen, &F::SetMACDPen);
  // These defaults repeat the periods set in the constructor and must change with them.
  P.Property("Period2", &F::Period2, &F::SetPeriod2).Default(12);
  P.Property("Period3", &F::Period3, &F::SetPeriod3).Default(9);
}

// =====================================================================================
// TBollingerFunction
// =====================================================================================

TBollingerFunction::TBollingerFunction(TComponent* AOwner) : TPlotFunction(AOwner) {
  FPeriod = 10;
  SingleSource = true;
  FLowBand = NewAuxiliaryLine(this, clDefault);
}

void TBollingerFunction::SetExponential(bool Value) {
  if (FExponential == Value) return;
  FExponential = Value;
  Recalculate();
}

void TBollingerFunction::SetDeviation(Double Value) {
  if (FDeviation == Value) return;
  // The sign is kept. Zero lays both bands on the average, and a negative value swaps them.
  FDeviation = Value;
  Recalculate();
}

// Fills Band with the average plus K times the standard deviation of each window of FPeriod
// points. The sign of K decides whether the band lies above or below the average.
void TBollingerFunction::ComputeBand(TChartSeries* Source, TChartSeries* Band, Double K) {
  // The average in a series of its own; it needs no chart.
  TChartSeries Average(nullptr);
  TPlotFunction* F = FExponential ? static_cast<TPlotFunction*>(new TExpMovAveFunction(nullptr))
                                  : static_cast<TPlotFunction*>(new TMovingAverageFunction(nullptr));
  F->SetPeriod(FPeriod);
  // Average takes ownership of F, so the function goes away with this local series on return.
  Average.SetCalcFunction(F);
  // A value list named on the result series wins over the source's main list. The average gets the
  // same name, so that it and the spread are computed from the same values.
  const std::string Name = FResultSeries->MandatoryValues()->ValueSource().empty()
                               ? Source->MandatoryValues()->Name()
                               : FResultSeries->MandatoryValues()->ValueSource();
  Average.MandatoryValues()->SetValueSource(Name);
  AverageInto(F, Source);
  // Done before the check below, so an unusable period or an unknown list name leaves an empty
  // band, not an outdated one.
  Band->ClearPoints();
  TChartValueList* V = Source->ValueListByName(Name);
  TChartValueList* X = Source->NotMandatoryValues();
  const Integer P = RoundInt(FPeriod);
  // A period below one point has no window.
  if (P < 1 || !V) return;
  const Integer N = std::min(V->ValueCount(), X->ValueCount());
  const Double* Values = V->Data();
  Band->ReservePoints(N - P + 1);
  Band->SuspendRefresh();
  TScopeGuard Resume([Band] { Band->ResumeRefresh(); });
  for (Integer I = P; I <= N; ++I) {
    // The window's spread about its own mean, in two passes: exact also for
    // values with a large mean.
    Double Sum = 0;
    for (Integer J = I - P; J < I; ++J) Sum += Values[J];
    const Double Mean = Sum / P;
    Double Q = 0;
    for (Integer J = I - P; J < I; ++J) Q += (Values[J] - Mean) * (Values[J] - Mean);
    Q /= FPeriod;
    // A window of equal values has no spread, so the band meets the average there. For 2, 4, 4, 6
    // the mean is 4, Q is 8 / 4 = 2 and S about 1.41; with K = 2 the band lies about 2.83 above
    // the average.
    const Double S = Q <= 0 ? 0 : std::sqrt(Q);
    // The exponential average has a value for each source point, the moving one starts with the
    // first full window. For a period of 10 the first window therefore reads index 9 or index 0.
    const Integer At = FExponential ? I - 1 : I - P;
    if (At >= Average.PointCount()) break;
    Band->AppendXY(X->ValueAt(I - 1), S * K + Average.YValueAt(At));
  }
}

void TBollingerFunction::RecalcFromSeries(TChartSeries* Source) {
  if (RecalcSuspended || !Source || !FResultSeries) return;
  PlaceAuxiliarySeries(FLowBand, FResultSeries);
  FLowBand->SetSeriesColor(FResultSeries->SeriesColor());
  if (FLowBand->ClassType() == FResultSeries->ClassType()) FLowBand->SetPen(FResultSeries->Pen());
  if (FPeriod <= 0) return;
  // The two calls differ only in sign: an average of 100 with a spread of 3 and a deviation of 2
  // gives 106 and 94.
  ComputeBand(Source, FResultSeries, FDeviation);
  ComputeBand(Source, FLowBand, -FDeviation);
}

void TBollingerFunction::Publish(TPublisher<TBollingerFunction>& P) {
  using F = TBollingerFunction;
  P.Property("Deviation", &F::Deviation, &F::SetDeviation);
  P.Property("Exponential", &F::Exponential, &F::SetExponential).Default(true);
  P.Property("LowBandPen", &F::LowBandPen, &F::SetLowBandPen);
  P.Property("UpperBandPen", &F::UpperBandPen, &F::SetUpperBandPen);
}

// =====================================================================================
// TPerimeterFunction
// =====================================================================================

TPerimeterFunction::TPerimeterFunction(TComponent* AOwner) : TPlotFunction(AOwner) {
  SingleSource = true;
  UsesPeriod = false;
}

// The hull is found in screen pixels and turned back into axis values, so its shape depends on the
// current scales and, in 3D, on the projection.
void TPerimeterFunction::RecalcFromSeries(TChartSeries* Source) {
  // Drawing the chart to lay out its axes may ask for the outline again.
  if (RecalcSuspended || !Source || !FResultSeries || FRecalculating) return;
  FRecalculating = true;
  // Resets the flag on each way out, including the early returns and exceptions; otherwise one
  // failed run would block all later ones.
  TScopeGuard Done([this] { FRecalculating = false; });
  FResultSeries->ClearPoints();
  const Integer N = Source->PointCount();
  TCustomAxisPanel* Chart = Source->ParentChart();
  if (N == 0 || !Chart || !Source->ActiveHorizAxis || !Source->ActiveVertAxis) return;
  // A scale length of zero means the axes have no screen positions yet. Rendering into a throwaway
  // bitmap lays them out; the picture itself is not used.
  if (Source->ActiveHorizAxis->ScaleLength() == 0 || Source->ActiveVertAxis->ScaleLength() == 0) {
    std::unique_ptr<TBitmap> Layout(Chart->RenderBitmap(clWhite, Chart->DrawingBounds(), pf24bit));
  }
  TCanvas3D* C = Chart->Canvas3D();
  std::vector<TPoint> Points;
  Points.reserve(static_cast<size_t>(N));
  for (Integer I = 0; I < N; ++I)
    Points.push_back(C->ProjectToPoint(Source->ScreenXOfPoint(I), Source->ScreenYOfPoint(I), Source->MiddleZ));
  // Points is replaced by the corners of the hull. If no hull can be formed, the result stays
  // empty.
  if (!ConvexHullPoints(Points) || Points.empty()) return;
  // The outline goes round and comes back in X; sorting by X would break the order of its corners.
  FResultSeries->XValues()->SetOrder(loNone);
  FResultSeries->SuspendRefresh();
  TScopeGuard Resume([this] { FResultSeries->ResumeRefresh(); });
  for (const TPoint& P : Points)
    FResultSeries->AppendXY(FResultSeries->XScreenToValue(P.X), FResultSeries->YScreenToValue(P.Y));
  // Repeating the first corner closes the line, so a hull of 4 corners gives 5 points.
  FResultSeries->AppendXY(FResultSeries->XScreenToValue(Points[0].X), FResultSeries->YScreenToValue(Points[0].Y));
}

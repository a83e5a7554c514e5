// The statistical and financial calculation functions of the StatChar unit:
// each gives the value of a window of source points, or fills its result
// series with a recalculation of its own.
#include "chart/series/StatChar.h"

#include "chart/engine/procs/PlotProcs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlMath.h"
#include "platform/rtl/SysUtils.h"

#include <cmath>

namespace {

// The window First..Last; First -1 is the whole list.
void WholeIfUnset(TChartValueList* L, Integer& First, Integer& Last) {
  // After this call Last never passes the end of the list, even for a window given by hand. An
  // empty list leaves First 0 and Last -1, which is why callers test for Last below First before
  // they read a value.
  if (First == -1) {
    First = 0;
    Last = L->ValueCount() - 1;
  }
  Last = std::min(Last, L->ValueCount() - 1);
}

// Sum of squared distances from the mean, in two passes: exact for values
// with a large mean and a small spread, where the sum of squares less the
// square of the sum loses every digit.
Double SquaredDeviations(const std::vector<Double>& V) {
  // Leaves before the mean is taken, since an empty list would divide by zero.
  if (V.empty()) return 0;
  Double Sum = 0;
  for (Double X : V) Sum += X;
  const Double Mean = Sum / static_cast<Double>(V.size());
  Double S2 = 0, Drift = 0;
  for (Double X : V) {
    // For the values 2, 4 and 9 the mean is 5 and S2 becomes 9 + 1 + 16 = 26. Had the mean come
    // out as 5.1, S2 would be 26.03 and Drift -0.3, and the return line takes off 0.09 / 3 = 0.03
    // to reach 26 again. The floor of zero there keeps a rounding residue from reaching a square
    // root as a negative number.
    S2 += (X - Mean) * (X - Mean);
    Drift += X - Mean;
  }
  // The rounding left in the mean, taken out again.
  return std::max(0.0, S2 - Drift * Drift / static_cast<Double>(V.size()));
}

std::vector<Double> WindowValues(TChartValueList* L, Integer First, Integer Last) {
  WholeIfUnset(L, First, Last);
  std::vector<Double> V;
  // Covers an empty list and a negative start other than -1; callers get an empty vector and
  // decide what that is worth.
  if (First < 0 || Last < First) return V;
  V.reserve(static_cast<size_t>(Last - First + 1));
  for (Integer K = First; K <= Last; ++K) V.push_back(L->ValueAt(K));
  return V;
}

// The values at Index of the sources that have a point there: their
// mandatory values, or the list the function reads of each.
std::vector<Double> ValuesAcross(TPlotFunction* F, TDataSourcesList* Sources, Integer Index, bool Mandatory) {
  std::vector<Double> V;
  for (Integer I = 0; I < Sources->Count(); ++I) {
    auto* S = dynamic_cast<TChartSeries*>(Sources->SourceAt(I));
    // A source that is not a series, or is too short, is left out rather than counted as zero, so
    // the divisor used later is the number of values found, not the number of sources.
    if (!S || Index >= S->PointCount()) continue;
    TChartValueList* L = Mandatory ? S->MandatoryValues() : F->SourceValueList(S);
    if (L && Index < L->ValueCount()) V.push_back(L->ValueAt(Index));
  }
  return V;
}

// The value list of that name, or null (ValueListByName falls back to Y).
TChartValueList* NamedList(TChartSeries* S, const std::string& Name) {
  // Accepting null here lets callers pass a source unchecked and test just the returned list.
  if (!S) return nullptr;
  TChartValueLists* Lists = S->ValueLists();
  for (Integer K = 0; K < Lists->Count(); ++K)
    if (SameText(Lists->ValueListAt(K)->Name(), Name)) return Lists->ValueListAt(K);
  return nullptr;
}

}  // namespace

// =====================================================================================
// Moving averages
// =====================================================================================

TMovingAverageFunction::TMovingAverageFunction(TComponent* AOwner) : TPlotMovingFunction(AOwner) {}

void TMovingAverageFunction::SetWeighted(bool Value) {
  if (FWeighted == Value) return;
  FWeighted = Value;
  Recalculate();
}

void TMovingAverageFunction::SetWeightedIndex(bool Value) {
  if (FWeightedIndex == Value) return;
  FWeightedIndex = Value;
  Recalculate();
}

Double TMovingAverageFunction::CalcRangeValue(TChartSeries* Source, Integer First, Integer Last) {
  // A period of zero or less is refused even when the caller gives an explicit window. The throw
  // ends the method whether or not the assertion call returns.
  if (FPeriod <= 0) {
    AssertUnit(false, "Period must be bigger than zero.", "StatChar", __LINE__);
    throw EAssertionFailed("Period must be bigger than zero.");
  }
  TChartValueList* L = SourceValueList(Source);
  if (!L) return 0;
  WholeIfUnset(L, First, Last);
  if (Last < First) return 0;
  Double Sum = 0, Weights = 0;
  // Weighted is tested first, so it wins when WeightedIndex is set as well.
  if (FWeighted) {
    TChartValueList* X = Source->NotMandatoryValues();
    for (Integer K = First; K <= Last; ++K) {
      // Each value is weighted by its own position on the other axis: values 10 and 20 at
      // positions 1 and 3 give (10 + 60) / 4 = 17.5. Positions that add up to zero have no
      // average, and the result is then 0.
      Sum += L->ValueAt(K) * X->ValueAt(K);
      Weights += X->ValueAt(K);
    }
    return Weights == 0 ? 0 : Sum / Weights;
  }
  if (FWeightedIndex) {
    for (Integer K = First; K <= Last; ++K) {
      // Weights run 1, 2, 3 from the oldest point of the window to the newest, so 10, 20, 30 give
      // (10 + 40 + 90) / 6, about 23.33. Their sum is at least 1 here, hence no test for zero.
      const Double W = K - First + 1;
      Sum += L->ValueAt(K) * W;
      Weights += W;
    }
    return Sum / Weights;
  }
  for (Integer K = First; K <= Last; ++K) Sum += L->ValueAt(K);
  return Sum / (Last - First + 1);
}

// Computes the plain average in one pass with a running sum, so the cost does not grow with the
// period. The weighted kinds, a period that rounds below 1 and a source without a list go to the
// inherited method instead.
void TMovingAverageFunction::ComputeSingleSource(TChartSeries* Source, TChartValueList* XList) {
  const Integer P = static_cast<Integer>(Round(FPeriod));
  TChartValueList* L = SourceValueList(Source);
  if (FWeighted || FWeightedIndex || P < 1 || !L) {
    TPlotMovingFunction::ComputeSingleSource(Source, XList);
    return;
  }
  // The raw pointers below are read without range checks, so the loop is held to the shortest of
  // the three counts.
  const Integer N = std::min({Source->PointCount(), XList->ValueCount(), L->ValueCount()});
  if (N < P) return;
  // One result for each full window: 5 points with a period of 3 give 3. The points already in the
  // result series are added in because new ones are appended to them.
  FResultSeries->ReservePoints(FResultSeries->PointCount() + N - P + 1);
  const Double* V = L->Data();
  const Double* X = XList->Data();
  // The running sum in extended precision keeps the drift far below a
  // double's last digit.
  Extended Sum = 0;
  // Loads all but one value of the first window; the loop below adds the missing one before it
  // emits anything.
  for (Integer K = 0; K < P - 1; ++K) Sum += V[K];
  for (Integer I = P - 1; I < N; ++I) {
    Sum += V[I];
    // The average is placed at the position of the newest point in its window. With values 1, 2,
    // 6, 4 and a period of 3, the sum enters as 3, becomes 9 and gives 3; then 1 is dropped, 4 is
    // added and 12 gives 4. The oldest value must leave after the result is emitted, not before.
    AddResultPoint(Source->YMandatory(), X[I], static_cast<Double>(Sum / P));
    Sum -= V[I - P + 1];
  }
}

void TMovingAverageFunction::TakeSettingsFrom(TPersistent* Source) {
  TPlotMovingFunction::TakeSettingsFrom(Source);
  if (auto* F = dynamic_cast<TMovingAverageFunction*>(Source)) {
    // Written to the fields directly, not through the setters, so that copying does not set off a
    // recalculation for each one.
    FWeighted = F->FWeighted;
    FWeightedIndex = F->FWeightedIndex;
  }
}

void TMovingAverageFunction::Publish(TPublisher<TMovingAverageFunction>& P) {
  using F = TMovingAverageFunction;
  P.Property("Weighted", &F::Weighted, &F::SetWeighted).Default(false);
  P.Property("WeightedIndex", &F::WeightedIndex, &F::SetWeightedIndex).Default(false);
}

TExpMovAveFunction::TExpMovAveFunction(TComponent* AOwner) : TPlotFunction(AOwner) {
  FPeriod = 10;
  SingleSource = true;
  UsesPeriod = false;
}

void TExpMovAveFunction::RecalcFromSeries(TChartSeries* Source) {
  if (RecalcSuspended || !Source || !FResultSeries) return;
  // Cleared before the checks on period and length, so a source with fewer than two usable points
  // leaves an empty result instead of the previous curve.
  FResultSeries->ClearPoints();
  TChartValueList* L = SourceValueList(Source);
  TChartValueList* X = Source->NotMandatoryValues();
  const Integer N = L ? std::min(L->ValueCount(), X->ValueCount()) : 0;
  if (FPeriod <= 0 || N < 2) return;
  // The period sets the smoothing factor, not a window length: 9 gives 0.2, and 1 gives 1, which
  // reproduces the source.
  const Double A = 2 / (FPeriod + 1);
  FResultSeries->ReservePoints(N);
  // The first value seeds the average and is emitted as it stands. With a factor of 0.2, the
  // values 10, 20, 20 give 10, 12, 13.6.
  Double E = L->ValueAt(0);
  AddResultPoint(Source->YMandatory(), X->ValueAt(0), E);
  for (Integer K = 1; K < N; ++K) {
    E = A * L->ValueAt(K) + (1 - A) * E;
    AddResultPoint(Source->YMandatory(), X->ValueAt(K), E);
  }
}

TExpAverageFunction::TExpAverageFunction(TComponent* AOwner) : TPlotMovingFunction(AOwner) {}

void TExpAverageFunction::SetWeight(Double Value) {
  // Written as a negated range test so that NaN, which fails every comparison, is refused too.
  if (!(Value >= 0 && Value <= 1)) throw ChartException("ExpAverage Weight must be between 0 and 1");
  if (FWeight == Value) return;
  FWeight = Value;
  Recalculate();
}

Double TExpAverageFunction::CalcRangeValue(TChartSeries* Source, Integer First, Integer Last) {
  TChartValueList* L = SourceValueList(Source);
  if (!L) return 0;
  WholeIfUnset(L, First, Last);
  if (Last < 0) return 0;
  // A single value has no predecessor to blend with.
  if (Last == 0) return L->ValueAt(0);
  // Just the last two values of the window count, whatever First is. With a weight of 0.2, a
  // previous value of 10 and a last one of 20 give 4 + 8 = 12.
  return FWeight * L->ValueAt(Last) + (1 - FWeight) * L->ValueAt(Last - 1);
}

void TExpAverageFunction::TakeSettingsFrom(TPersistent* Source) {
  TPlotMovingFunction::TakeSettingsFrom(Source);
  if (auto* F = dynamic_cast<TExpAverageFunction*>(Source)) FWeight = F->FWeight;
}

void TExpAverageFunction::Publish(TPublisher<TExpAverageFunction>& P) {
  P.Property("Weight", &TExpAverageFunction::Weight, &TExpAverageFunction::SetWeight);
}

// =====================================================================================
// Momentum and performance
// =====================================================================================

Double TMomentumFunction::CalcRangeValue(TChartSeries* Source, Integer First, Integer Last) {
  TChartValueList* L = SourceValueList(Source);
  if (!L) return 0;
  WholeIfUnset(L, First, Last);
  if (Last < First) return 0;
  return L->ValueAt(Last) - L->ValueAt(First);
}

Double TMomentumDivFunction::CalcRangeValue(TChartSeries* Source, Integer First, Integer Last) {
  TChartValueList* L = SourceValueList(Source);
  if (!L) return 0;
  WholeIfUnset(L, First, Last);
  // The first value of the window is the divisor, so a zero there gives 0 instead of an infinite
  // result.
  if (Last < First || L->ValueAt(First) == 0) return 0;
  // A ratio in percent, where 100 means no change: from 50 to 60 gives 120.
  return L->ValueAt(Last) * 100 / L->ValueAt(First);
}

Double TPerformanceFunction::CalcRangeValue(TChartSeries* Source, Integer First, Integer Last) {
  TChartValueList* L = SourceValueList(Source);
  if (!L) return 0;
  WholeIfUnset(L, First, Last);
  if (Last < 0 || L->ValueAt(0) == 0) return 0;
  // The base is the first value of the whole list, not of the window, so results of different
  // windows share one reference. From 50 to 60 gives 20.
  return (L->ValueAt(Last) - L->ValueAt(0)) * 100 / L->ValueAt(0);
}

// =====================================================================================
// Root mean square, standard deviation, variance
// =====================================================================================

void TRMSFunction::SetComplete(bool Value) {
  if (FComplete == Value) return;
  FComplete = Value;
  Recalculate();
}

Double TRMSFunction::OfValues(const std::vector<Double>& Values) const {
  const Double N = static_cast<Double>(Values.size());
  // One value is not enough: the divisor N - 1 would be zero. The same limit holds when Complete
  // is set.
  if (N < 2) return 0;
  Double Squares = 0;
  for (Double X : Values) Squares += X * X;
  // Complete divides by N, otherwise by N - 1: for 3 and 4 the squares add up to 25, giving about
  // 3.54 or 5.
  return std::sqrt(Squares / (FComplete ? N : N - 1));
}

Double TStdDeviationFunction::OfValues(const std::vector<Double>& Values) const {
  const Double N = static_cast<Double>(Values.size());
  if (N < 2) return 0;
  // Equal to (n Σx² − (Σx)²) / n² (or / n (n − 1)) in exact arithmetic.
  return std::sqrt(SquaredDeviations(Values) / (FComplete ? N : N - 1));
}

Double TRMSFunction::CalcRangeValue(TChartSeries* Source, Integer First, Integer Last) {
  TChartValueList* L = SourceValueList(Source);
  // Gathering the values and reducing them are kept apart: this method and CalcAcrossSeries differ
  // in where the values come from, and both leave the formula to OfValues.
  return L ? OfValues(WindowValues(L, First, Last)) : 0;
}

Double TRMSFunction::CalcAcrossSeries(TDataSourcesList* Sources, Integer Index) {
  return OfValues(ValuesAcross(this, Sources, Index, false));
}

void TRMSFunction::TakeSettingsFrom(TPersistent* Source) {
  TPlotFunction::TakeSettingsFrom(Source);
  if (auto* F = dynamic_cast<TRMSFunction*>(Source)) FComplete = F->FComplete;
}

void TRMSFunction::Publish(TPublisher<TRMSFunction>& P) {
  P.Property("Complete", &TRMSFunction::Complete, &TRMSFunction::SetComplete).Default(false);
}

Double TVarianceFunction::CalcRangeValue(TChartSeries* Source, Integer First, Integer Last) {
  const std::vector<Double> V = WindowValues(Source->MandatoryValues(), First, Last);
  // The divisor is the full count, with no N - 1 form, so a single value gives 0 and 2, 4, 9 give
  // 26 / 3.
  return V.empty() ? 0 : SquaredDeviations(V) / static_cast<Double>(V.size());
}

Double TVarianceFunction::CalcAcrossSeries(TDataSourcesList* Sources, Integer Index) {
  const std::vector<Double> V = ValuesAcross(this, Sources, Index, true);
  return V.empty() ? 0 : SquaredDeviations(V) / static_cast<Double>(V.size());
}

// =====================================================================================
// Stochastic oscillator
// =====================================================================================

TStochasticFunction::TStochasticFunction(TComponent* AOwner) : TPlotMovingFunction(AOwner) {
  FixedValueList = true;
}

bool TStochasticFunction::AcceptsSource(TChartSeries* Series) {
  return NamedList(Series, "Low") && NamedList(Series, "High");
}

void TStochasticFunction::RecalcFromSeries(TChartSeries* Source) {
  // Without low and high prices there is nothing to compute.
  if (!AcceptsSource(Source)) return;
  TPlotMovingFunction::RecalcFromSeries(Source);
}

Double TStochasticFunction::CalcRangeValue(TChartSeries* Source, Integer First, Integer Last) {
  TChartValueList* L = SourceValueList(Source);
  TChartValueList* Low = NamedList(Source, "Low");
  TChartValueList* High = NamedList(Source, "High");
  if (!L || !Low || !High) return 0;
  WholeIfUnset(L, First, Last);
  // The three lists may differ in length; the window ends where the shortest does, so no read
  // passes the end of one.
  Last = std::min({Last, Low->ValueCount() - 1, High->ValueCount() - 1});
  if (Last < First) return 0;
  Double Lowest = Low->ValueAt(First), Highest = High->ValueAt(First);
  for (Integer K = First + 1; K <= Last; ++K) {
    Lowest = std::min(Lowest, Low->ValueAt(K));
    Highest = std::max(Highest, High->ValueAt(K));
  }
  // A flat window has no range to divide by.
  if (Highest == Lowest) return 0;
  // The place of the last value within the window's range, in percent: 18 between a low of 10 and
  // a high of 20 gives 80.
  return (L->ValueAt(Last) - Lowest) / (Highest - Lowest) * 100;
}

// =====================================================================================
// Cross points
// =====================================================================================

TCrossPointsFunction::TCrossPointsFunction(TComponent* AOwner) : TPlotFunction(AOwner) { UsesPeriod = false; }

void TCrossPointsFunction::RecalcFromSeries(TChartSeries* Source) {
  (void)Source;
  if (RecalcSuspended || !FResultSeries) return;
  // The two curves come from the result series' own source list, and the first two entries are
  // used; the Source argument plays no part.
  TDataSourcesList* Sources = FResultSeries->DataSources();
  if (Sources->Count() < 2) return;
  auto* A = dynamic_cast<TChartSeries*>(Sources->SourceAt(0));
  auto* B = dynamic_cast<TChartSeries*>(Sources->SourceAt(1));
  if (!A || !B) return;
  // The returns above this line keep the earlier points, while those below leave the result empty.
  FResultSeries->ClearPoints();
  TChartValueList* AX = A->NotMandatoryValues();
  TChartValueList* BX = B->NotMandatoryValues();
  TChartValueList* AY = SourceValueList(A);
  TChartValueList* BY = SourceValueList(B);
  if (!AY || !BY) return;
  const Integer NA = std::min(AX->ValueCount(), AY->ValueCount()), NB = std::min(BX->ValueCount(), BY->ValueCount());
  if (NA < 2 || NB < 2) return;
  Integer I = 0, J = 0;
  // Needed because a first crossing at 0, 0 would otherwise equal the starting LastX and LastY and
  // be dropped.
  bool Added = false;
  Double LastX = 0, LastY = 0;
  // Walks both curves side by side, one segment of each at a time, in fewer than NA + NB passes
  // instead of testing every pair. This relies on both curves having ascending positions.
  while (I + 1 < NA && J + 1 < NB) {
    Double X, Y;
    if (SegmentIntersection(AX->ValueAt(I), AY->ValueAt(I), AX->ValueAt(I + 1), AY->ValueAt(I + 1), BX->ValueAt(J),
                            BY->ValueAt(J), BX->ValueAt(J + 1), BY->ValueAt(J + 1), X, Y)) {
      // Both segments that meet at a shared vertex report the same crossing.
      if (!Added || X != LastX || Y != LastY) FResultSeries->AppendXY(X, Y);
      Added = true;
      LastX = X;
      LastY = Y;
    }
    // The segment that ends first can meet nothing further along the other curve, so its index
    // moves on. With ends at 2 for the first curve and 1 for the second, J advances; on a tie the
    // first curve moves.
    if (BX->ValueAt(J + 1) < AX->ValueAt(I + 1)) ++J;
    else ++I;
  }
}

/*
 * Computes the values of chart functions from the points of source series. The same function can
 * work over an index range of one source or across several sources at one index, and both ways
 * share helpers that clamp the range and skip sources too short for the index. Whole-list requests
 * go to the statistics cached in the value list where these give the same answer. Median and mode
 * first gather their values in a sorted buffer, which is emptied after each result. The y = f(x)
 * function needs no source and fills its result series from an event handler. The classes become
 * available through the startup routine and are withdrawn by its counterpart.
 */
#include "chart/engine/series/PlotFunci.h"

#include "chart/engine/texts/PlotConst.h"

#include <algorithm>

namespace {
// The range First..Last of a list, -1 standing for the whole list; clamped to
// the values that exist.
bool ResolveRange(const TChartValueList* List, Integer& First, Integer& Last) {
  // For 10 values, 5 and -1 become 5..9, and 8 and 20 become 8..9. Start 12 leaves 12..9, which is
  // reported as empty, as is any range of a list without values.
  if (First == -1) First = 0;
  if (Last == -1) Last = List->ValueCount() - 1;
  First = std::max(First, 0);
  Last = std::min(Last, List->ValueCount() - 1);
  return Last >= First;
}

// The sources at one index that have a point there, in list order.
template <class Fn>
void ForEachSourceAt(TDataSourcesList* Sources, Integer Index, Fn F) {
  // The callback receives the position in the full source list, so skipped entries leave gaps in
  // the numbering. Entries that are not chart series are passed over.
  for (Integer I = 0; I < Sources->Count(); ++I) {
    auto* S = dynamic_cast<TChartSeries*>(Sources->SourceAt(I));
    if (S && Index < S->PointCount()) F(S, I);
  }
}
}  // namespace

// --- Add -----------------------------------------------------------------------------------

Double TAddPlotFunction::CalcRangeValue(TChartSeries* Source, Integer First, Integer Last) {
  TChartValueList* V = SourceValueList(Source);
  // The cached sum makes repeated whole-list requests cheap; it is added up again only after the
  // list has changed.
  if (First == -1 && Last == -1) return V->SumOfValues();
  if (!ResolveRange(V, First, Last)) return 0;
  Double Sum = 0;
  for (Integer I = First; I <= Last; ++I) Sum += V->ValueAt(I);
  return Sum;
}

// Sources without a point at Index add nothing, and if none has one the result is 0.
Double TAddPlotFunction::CalcAcrossSeries(TDataSourcesList* Sources, Integer Index) {
  Double Sum = 0;
  ForEachSourceAt(Sources, Index, [&](TChartSeries* S, Integer) { Sum += SourceValueList(S)->ValueAt(Index); });
  return Sum;
}

// --- Subtract, Multiply, Divide --------------------------------------------------------------

Double TManySeriesPlotFunction::CalcAcrossSeries(TDataSourcesList* Sources, Integer Index) {
  // Folds the sources from left to right, CombinePair(CombinePair(a, b), c), so their order
  // matters for subtraction and division.
  Double Result = 0;
  bool First = true;
  ForEachSourceAt(Sources, Index, [&](TChartSeries* S, Integer) {
    const Double V = SourceValueList(S)->ValueAt(Index);
    // The first source found is taken as it is, not combined with the initial 0, which would spoil
    // a product. A single source is therefore returned unchanged.
    if (First) Result = V;
    else Result = CombinePair(Result, V);
    First = false;
  });
  return Result;
}

// --- High, Low -----------------------------------------------------------------------------

Double THighPlotFunction::CalcRangeValue(TChartSeries* Source, Integer First, Integer Last) {
  TChartValueList* V = SourceValueList(Source);
  if (First == -1 && Last == -1) return V->HighestValue();
  if (!ResolveRange(V, First, Last)) return 0;
  // Starts from a real value and not from 0, so a range of only negative values gives its true
  // maximum.
  Double R = V->ValueAt(First);
  for (Integer I = First + 1; I <= Last; ++I) R = std::max(R, V->ValueAt(I));
  return R;
}

Double THighPlotFunction::CalcAcrossSeries(TDataSourcesList* Sources, Integer Index) {
  Double R = 0;
  ForEachSourceAt(Sources, Index, [&](TChartSeries* S, Integer Position) {
    const Double V = SourceValueList(S)->ValueAt(Index);
    if (Position == 0 || V > R) R = V;
  });
  return R;
}

Double TLowPlotFunction::CalcRangeValue(TChartSeries* Source, Integer First, Integer Last) {
  TChartValueList* V = SourceValueList(Source);
  // An empty list answers 0 here as well, the same as an empty range below.
  if (First == -1 && Last == -1) return V->LowestValue();
  if (!ResolveRange(V, First, Last)) return 0;
  // Seeded with the first value for the same reason as in the maximum: 0 would win over any range
  // of positive values.
  Double R = V->ValueAt(First);
  for (Integer I = First + 1; I <= Last; ++I) R = std::min(R, V->ValueAt(I));
  return R;
}

Double TLowPlotFunction::CalcAcrossSeries(TDataSourcesList* Sources, Integer Index) {
  Double R = 0;
  ForEachSourceAt(Sources, Index, [&](TChartSeries* S, Integer Position) {
    const Double V = SourceValueList(S)->ValueAt(Index);
    if (Position == 0 || V < R) R = V;
  });
  return R;
}

// --- Average -------------------------------------------------------------------------------

void TAveragePlotFunction::SetIncludeNulls(bool Value) {
  // Setting the same value again must not cost a recalculation.
  if (FIncludeNulls == Value) return;
  FIncludeNulls = Value;
  Recalculate();
}

Double TAveragePlotFunction::CalcRangeValue(TChartSeries* Source, Integer First, Integer Last) {
  TChartValueList* V = SourceValueList(Source);
  if (First == -1 && FIncludeNulls) {
    const Integer N = Source->PointCount();
    // The cached sum covers null points too, so it only suits the mode that includes them. No
    // points give 0 instead of a division by zero.
    return N == 0 ? 0 : V->SumOfValues() / N;
  }
  if (!ResolveRange(V, First, Last)) return 0;
  Double Sum = 0;
  Integer Taken = 0;
  for (Integer I = First; I <= Last; ++I) {
    // A skipped point counts neither in the sum nor in the divisor: 4, null, 8 gives 12 / 2 = 6.
    if (!FIncludeNulls && Source->PointIsNull(I)) continue;
    Sum += V->ValueAt(I);
    ++Taken;
  }
  return Taken == 0 ? 0 : Sum / Taken;
}

Double TAveragePlotFunction::CalcAcrossSeries(TDataSourcesList* Sources, Integer Index) {
  Double Sum = 0;
  Integer Taken = 0;
  ForEachSourceAt(Sources, Index, [&](TChartSeries* S, Integer) {
    if (!FIncludeNulls && S->PointIsNull(Index)) return;
    Sum += SourceValueList(S)->ValueAt(Index);
    ++Taken;
  });
  // Taken is 0 when no source has a point at Index or when all those points were skipped as null.
  return Taken == 0 ? 0 : Sum / Taken;
}

void TAveragePlotFunction::Publish(TPublisher<TAveragePlotFunction>& P) {
  P.Property("IncludeNulls", &TAveragePlotFunction::IncludeNulls, &TAveragePlotFunction::SetIncludeNulls)
      .Default(true);
}

// --- y = f(x) ------------------------------------------------------------------------------

TCustomPlotFunction::TCustomPlotFunction(TComponent* AOwner) : TPlotFunction(AOwner) {
  NoSourceRequired = true;
  // The period serves as the distance between neighbouring X values in RecalcFromSeries.
  FPeriod = 1;
}

void TCustomPlotFunction::SetNumPoints(Integer Value) {
  if (FNumPoints == Value) return;
  FNumPoints = Value;
  Recalculate();
}

void TCustomPlotFunction::SetStartX(Double Value) {
  if (FStartX == Value) return;
  FStartX = Value;
  Recalculate();
}

// Builds the whole result series anew. From StartX 0 with period 1 and 3 points, the handler is
// asked for X values 0, 1 and 2, as long as it leaves them alone.
void TCustomPlotFunction::RecalcFromSeries(TChartSeries* Source) {
  (void)Source;
  // Checked before the points are cleared, so without a handler the result series keeps what it
  // has.
  if (RecalcSuspended || !OnCalculate || !FResultSeries) return;
  FResultSeries->ClearPoints();
  Double X = FStartX;
  for (Integer K = 1; K <= FNumPoints; ++K) {
    // Set before the call so that the handler can read it. The point is then stored at CurrentX,
    // as it stands after the handler has run.
    CurrentX = X;
    Double Y = 0;
    OnCalculate(this, X, Y);
    // When Y is not the mandatory axis the roles are exchanged, and the calculated value goes in
    // as X.
    if (FResultSeries->YMandatory()) FResultSeries->AppendXY(CurrentX, Y);
    else FResultSeries->AppendXY(Y, CurrentX);
    X += FPeriod;
  }
}

void TCustomPlotFunction::Publish(TPublisher<TCustomPlotFunction>& P) {
  P.Property("NumPoints", &TCustomPlotFunction::NumPoints, &TCustomPlotFunction::SetNumPoints);
  P.Property("StartX", &TCustomPlotFunction::StartX, &TCustomPlotFunction::SetStartX);
}

// --- Median, Mode --------------------------------------------------------------------------

void TCustomSortedFunction::SetIncludeNulls(bool Value) {
  if (FIncludeNulls == Value) return;
  FIncludeNulls = Value;
  Recalculate();
}

// Keeps the buffer sorted after every value, so the results can be read straight from positions or
// runs. Each insertion shifts the greater values, which makes long ranges costlier than a single
// sort would be.
void TCustomSortedFunction::TakeValue(Double Value) {
  // After equal values, before the first greater one.
  SortedValues.insert(std::upper_bound(SortedValues.begin(), SortedValues.end(), Value), Value);
  SortedCount = static_cast<Integer>(SortedValues.size());
}

Double TCustomSortedFunction::FinishSorted() {
  // SortedResult is only called with at least one value, and both implementations here depend on
  // that when they index the buffer.
  const Double R = SortedCount > 0 ? SortedResult() : 0;
  SortedValues.clear();
  SortedCount = 0;
  return R;
}

Double TCustomSortedFunction::CalcRangeValue(TChartSeries* Source, Integer First, Integer Last) {
  // Reads the mandatory values directly, where the sum, extremes and average go through
  // SourceValueList.
  TChartValueList* V = Source->MandatoryValues();
  // The buffer is a member, so it starts clean even if an earlier calculation ended with an
  // exception.
  SortedValues.clear();
  SortedCount = 0;
  if (ResolveRange(V, First, Last))
    for (Integer I = First; I <= Last; ++I)
      if (FIncludeNulls || !Source->PointIsNull(I)) TakeValue(V->ValueAt(I));
  return FinishSorted();
}

Double TCustomSortedFunction::CalcAcrossSeries(TDataSourcesList* Sources, Integer Index) {
  SortedValues.clear();
  SortedCount = 0;
  ForEachSourceAt(Sources, Index, [&](TChartSeries* S, Integer) {
    // Null points are left out before sorting, so they cannot shift the middle or form a run.
    if (FIncludeNulls || !S->PointIsNull(Index)) TakeValue(S->MandatoryValues()->ValueAt(Index));
  });
  return FinishSorted();
}

Double TMedianPlotFunction::SortedResult() {
  const Integer C = SortedCount;
  // Integer division finds the middle: 1, 3, 7 has C / 2 = 1 and gives 3.
  if (C % 2 == 1) return SortedValues[static_cast<size_t>(C / 2)];
  // An even count averages the two middle values: 1, 3, 7, 9 takes indexes 1 and 2 and gives 5.
  return (SortedValues[static_cast<size_t>(C / 2 - 1)] + SortedValues[static_cast<size_t>(C / 2)]) / 2;
}

void TMedianPlotFunction::Publish(TPublisher<TMedianPlotFunction>& P) {
  P.Property("IncludeNulls", &TMedianPlotFunction::IncludeNulls, &TMedianPlotFunction::SetIncludeNulls).Default(true);
}

Double TModePlotFunction::SortedResult() {
  Double Best = SortedValues[0];
  Integer BestRun = 0;
  for (Integer I = 0; I < SortedCount;) {
    Integer J = I;
    while (J < SortedCount && SortedValues[static_cast<size_t>(J)] == SortedValues[static_cast<size_t>(I)]) ++J;
    // The strict comparison lets the earlier run win a tie, which is the smaller value: 2, 2, 5,
    // 5, 7 gives 2. If all values differ, the smallest is returned.
    if (J - I > BestRun) {
      BestRun = J - I;
      Best = SortedValues[static_cast<size_t>(I)];
    }
    I = J;
  }
  return Best;
}

void TModePlotFunction::Publish(TPublisher<TModePlotFunction>& P) {
  P.Property("IncludeNulls", &TModePlotFunction::IncludeNulls, &TModePlotFunction::SetIncludeNulls).Default(true);
}

// --- registration ----------------------------------------------------------------------------

void PlotFunciStartup() {
  // The text variables are passed by address, not as strings. A class added here must be added to
  // PlotFunciShutdown too.
  RegisterFunctionClass(TAddPlotFunction::StaticClass(), &MsgAdd, &MsgStandard, 2);
  RegisterFunctionClass(TSubtractPlotFunction::StaticClass(), &MsgSubtract, &MsgStandard, 2);
  RegisterFunctionClass(TMultiplyPlotFunction::StaticClass(), &MsgMultiply, &MsgStandard, 2);
  RegisterFunctionClass(TDividePlotFunction::StaticClass(), &MsgDivide, &MsgStandard, 2);
  RegisterFunctionClass(THighPlotFunction::StaticClass(), &MsgHigh, &MsgStandard, 2);
  RegisterFunctionClass(TLowPlotFunction::StaticClass(), &MsgLow, &MsgStandard, 2);
  RegisterFunctionClass(TAveragePlotFunction::StaticClass(), &MsgAverage, &MsgStandard, 2);
  RegisterFunctionClass(TCustomPlotFunction::StaticClass(), &MsgYFX, &MsgStandard, 2);
  RegisterFunctionClass(TMedianPlotFunction::StaticClass(), &MsgMedian, &MsgStandard, 2);
  RegisterFunctionClass(TModePlotFunction::StaticClass(), &MsgMode, &MsgStandard, 2);
}

// Withdraws the same ten classes that PlotFunciStartup registers, in one call.
void PlotFunciShutdown() {
  UnregisterFunctionClasses({TAddPlotFunction::StaticClass(), TSubtractPlotFunction::StaticClass(),
                             TMultiplyPlotFunction::StaticClass(), TDividePlotFunction::StaticClass(),
                             THighPlotFunction::StaticClass(), TLowPlotFunction::StaticClass(),
                             TAveragePlotFunction::StaticClass(), TCustomPlotFunction::StaticClass(),
                             TMedianPlotFunction::StaticClass(), TModePlotFunction::StaticClass()});
}

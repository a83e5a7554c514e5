// The calculation-function base: grouping source points into periods.
#include "chart/engine/PlotEngine.h"

#include "chart/engine/texts/PlotConst.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>

TPlotFunction::TPlotFunction(TComponent* AOwner) : TComponent(AOwner) {}

// The link is cleared before DetachFunction runs, so code reached from that call finds no result
// series here.
TPlotFunction::~TPlotFunction() {
  if (FResultSeries) {
    TChartSeries* S = FResultSeries;
    FResultSeries = nullptr;
    S->DetachFunction(this);
  }
}

void TPlotFunction::SetPeriod(Double Value) {
  // NaN needs its own test because it compares false with 0. Throwing first leaves the old period
  // in place.
  if (Value < 0 || std::isnan(Value))
    throw ChartException(MsgFunctionPeriodShouldBe0.empty() ? "Function Period should be >= 0"
                                                             : MsgFunctionPeriodShouldBe0);
  if (FPeriod == Value) return;
  FPeriod = Value;
  Recalculate();
}

void TPlotFunction::SetPeriodStyle(TFunctionPeriodStyle Value) {
  if (FPeriodStyle == Value) return;
  FPeriodStyle = Value;
  Recalculate();
}

void TPlotFunction::SetPeriodAlign(TFunctionPeriodAlign Value) {
  if (FPeriodAlign == Value) return;
  FPeriodAlign = Value;
  Recalculate();
}

// Only clears the old link itself; joining the new series goes through its AttachFunction. Passing
// null just detaches.
void TPlotFunction::SetResultSeries(TChartSeries* Series) {
  if (FResultSeries == Series) return;
  if (FResultSeries) FResultSeries->DetachFunction(this);
  FResultSeries = nullptr;
  if (Series) Series->AttachFunction(this);
}

// The suspension is a flag, not a count, so one call lifts it however often it was set. Without a
// suspension nothing is recalculated.
void TPlotFunction::ResumeRecalc() {
  if (!RecalcSuspended) return;
  RecalcSuspended = false;
  Recalculate();
}

void TPlotFunction::Recalculate() {
  if (!RecalcSuspended && FResultSeries) FResultSeries->RefreshFromSource();
}

// X is the position along the source's non-mandatory axis, and Value is the result. For a source
// whose X is mandatory the two trade places: position 3 with result 10 is stored as the point (10,
// 3).
void TPlotFunction::AddResultPoint(bool YMandatorySource, Double X, Double Value) {
  if (!FResultSeries) return;
  if (YMandatorySource) FResultSeries->AppendXY(X, Value);
  else FResultSeries->AppendXY(Value, X);
}

// A value source named on the result's mandatory list selects the source list by name; otherwise
// the source's own mandatory list is used.
TChartValueList* TPlotFunction::SourceValueList(TChartSeries* Source) {
  const std::string& Name = FResultSeries ? FResultSeries->MandatoryValues()->ValueSource() : std::string();
  if (!Name.empty()) return Source->ValueListByName(Name);
  return Source->MandatoryValues();
}

// Derived functions supply the calculation. Both bounds are inclusive, and ComputeWholeSeries
// passes -1 for both to mean the whole series.
Double TPlotFunction::CalcRangeValue(TChartSeries* Source, Integer First, Integer Last) {
  (void)Source;
  (void)First;
  (void)Last;
  return 0;
}

Double TPlotFunction::CalcAcrossSeries(TDataSourcesList* Sources, Integer Index) {
  (void)Sources;
  (void)Index;
  return 0;
}

void TPlotFunction::EmitRangeResult(TChartSeries* Source, Integer First, Integer Last, Double X) {
  AddResultPoint(Source->YMandatory(), X, CalcRangeValue(Source, First, Last));
}

// Appends to the result series without clearing it first. With several sources it makes one result
// per point index across them; otherwise it works on the points of Source alone, and an empty
// Source adds nothing.
void TPlotFunction::RecalcFromSeries(TChartSeries* Source) {
  if (RecalcSuspended || !Source || !FResultSeries) return;
  TDataSourcesList* Sources = FResultSeries->DataSources();
  if (Sources->Count() > 1) {
    TChartSeries* Ref = Source;
    // The longest source supplies the positions and labels. With sources of 3 and 5 points,
    // CalcAcrossSeries is called for indexes 0 to 4, so it must cope with an index past the end of
    // the shorter one.
    for (Integer I = 0; I < Sources->Count(); ++I)
      if (auto* S = dynamic_cast<TChartSeries*>(Sources->SourceAt(I)))
        if (S->PointCount() > Ref->PointCount()) Ref = S;
    for (Integer T = 0; T < Ref->PointCount(); ++T) {
      Double X = Ref->NotMandatoryValues()->ValueAt(T);
      Double Value = CalcAcrossSeries(Sources, T);
      if (!Ref->YMandatory()) std::swap(X, Value);
      FResultSeries->AppendXY(X, Value, Ref->PointLabel(T));
    }
    return;
  }
  if (Source->PointCount() > 0) ComputeSingleSource(Source, Source->NotMandatoryValues());
}

// A period of zero means one calculation over the whole series.
void TPlotFunction::ComputeSingleSource(TChartSeries* Source, TChartValueList* XList) {
  if (FPeriod != 0) ComputeByPeriods(Source, XList);
  else ComputeWholeSeries(Source, XList);
}

// Draws the result either as a level line from the lowest to the highest position or as one point
// in the middle: lowest 2 with a range of 8 puts it at 6. FResultSeries must be set, which
// RecalcFromSeries checks.
void TPlotFunction::ComputeWholeSeries(TChartSeries* Source, TChartValueList* XList) {
  const Double Value = CalcRangeValue(Source, -1, -1);
  if (!FResultSeries->SinglePointResult) {
    AddResultPoint(Source->YMandatory(), XList->LowestValue(), Value);
    AddResultPoint(Source->YMandatory(), XList->HighestValue(), Value);
  } else {
    const Double Middle = XList->LowestValue() + XList->ValueRange() / 2;
    if (FResultSeries->YMandatory()) FResultSeries->AppendXY(Middle, Value);
    else FResultSeries->AppendXY(Value, Middle);
  }
}

// Splits the source into groups of a fixed number of points (psNumPoints) or into consecutive
// stretches of the X list (psRange), with one result for each. The range form needs ascending X
// values, since a group ends at the first X that reaches End.
void TPlotFunction::ComputeByPeriods(TChartSeries* Source, TChartValueList* XList) {
  const Integer N = std::min(Source->PointCount(), XList->ValueCount());
  if (N == 0) return;
  const Integer Points = static_cast<Integer>(Round(FPeriod));
  // A period that rounds below one point would never advance: no points.
  if (FPeriodStyle == psNumPoints && Points < 1) return;
  const Double* X = XList->Data();
  const Integer StepIndex = FindDateTimeStep(FPeriod);
  TChartAxis* Axis = FResultSeries->ActiveHorizAxis;
  const bool Calendar = Axis && Axis->ExactDateTime() && XList->DateTime() && StepIndex < DateTimeStepCount &&
                        StepIndex >= 20;
  Integer I = 0;
  Double End = X[0];
  while (I <= N - 1) {
    Double PeriodEnd = 0, PeriodStart;
    Integer Last;
    if (FPeriodStyle == psNumPoints) {
      // An incomplete last group gives no result: 10 points in threes yield 0-2, 3-5 and 6-8, and
      // point 9 is dropped because Last would be 11.
      Last = I + Points - 1;
      PeriodStart = X[I];
      if (Last < N) PeriodEnd = X[Last];
    } else {
      Last = I;
      PeriodStart = End;
      if (Calendar) {
        TDateTime D = End;
        IncDecDateTime(true, true, D, StepIndex, FPeriod);
        End = D;
      } else {
        End += FPeriod;
      }
      // Ending a thousandth of a period early keeps a paLast result inside its own period: with
      // End 20 and a period of 10 it lands on 19.99, not on the start of the next period.
      PeriodEnd = End - FPeriod * 0.001;
      while (Last < N - 1 && X[Last + 1] < End) ++Last;
    }
    bool HeldPoints = true;
    if (Last < N) {
      using enum TFunctionPeriodAlign;
      const Double XPos = FPeriodAlign == paFirst  ? PeriodStart
                          : FPeriodAlign == paLast ? PeriodEnd
                                                   : (PeriodStart + PeriodEnd) / 2;
      if (FPeriodStyle == psNumPoints || X[I] < End) {
        EmitRangeResult(Source, I, Last, XPos);
      } else {
        HeldPoints = false;
        AddResultPoint(Source->YMandatory(), XPos, 0);
      }
    }
    if (FPeriodStyle == psNumPoints) {
      I = Last + 1;
    } else if (HeldPoints) {
      I = Last + 1;
    }
    // A range period that cannot advance (a zero-length step) would loop forever.
    if (FPeriodStyle == psRange && !HeldPoints && End <= PeriodStart) break;
  }
}

void TPlotFunction::PrepareGalleryChart(TCustomAxisPanel* Chart) {
  if (!Chart) return;
  for (Integer I = 0; I < Chart->SeriesTotal(); ++I) Chart->SeriesAt(I)->PrepareGalleryPreview(true);
}

// Copies the fields directly rather than through the setters, so no recalculation starts. The link
// to the result series is not copied.
void TPlotFunction::TakeSettingsFrom(TPersistent* Source) {
  if (auto* Other = dynamic_cast<TPlotFunction*>(Source)) {
    FPeriod = Other->FPeriod;
    FPeriodStyle = Other->FPeriodStyle;
    FPeriodAlign = Other->FPeriodAlign;
    return;
  }
  TComponent::Assign(Source);
}

TComponent* TPlotFunction::GetParentComponent() const { return FResultSeries; }

// A null or a component that is not a series is ignored, and the present link stays.
void TPlotFunction::SetParentComponent(TComponent* Value) {
  if (auto* S = dynamic_cast<TChartSeries*>(Value)) SetResultSeries(S);
}

void TPlotFunction::Publish(TPublisher<TPlotFunction>& P) {
  P.Property("Period", &TPlotFunction::Period, &TPlotFunction::SetPeriod);
  P.Property("PeriodAlign", &TPlotFunction::PeriodAlign, &TPlotFunction::SetPeriodAlign).Default(TFunctionPeriodAlign::paCenter);
  P.Property("PeriodStyle", &TPlotFunction::PeriodStyle, &TPlotFunction::SetPeriodStyle).Default(psNumPoints);
}

TPlotMovingFunction::TPlotMovingFunction(TComponent* AOwner) : TPlotFunction(AOwner) {
  // One point is the smallest window ComputeSingleSource accepts.
  FPeriod = 1;
  SingleSource = true;
}

// Slides a window of P points along the source one point at a time and places each result at the X
// of the window's last point. With 10 points and a period of 3 there are 8 results, from window
// 0-2 to window 7-9. Period style and alignment play no part here.
void TPlotMovingFunction::ComputeSingleSource(TChartSeries* Source, TChartValueList* XList) {
  const Integer P = static_cast<Integer>(Round(FPeriod));
  const Integer N = std::min(Source->PointCount(), XList->ValueCount());
  // A window of no points has no value (and would read before the source).
  if (P < 1 || N < P) return;
  FResultSeries->ReservePoints(FResultSeries->PointCount() + N - P + 1);
  for (Integer I = P - 1; I <= N - 1; ++I)
    AddResultPoint(Source->YMandatory(), XList->ValueAt(I), CalcRangeValue(Source, I - P + 1, I));
}

// Price series: five value lists that grow together.
#include "chart/series/OHLChart.h"

#include "platform/rtl/RtlMath.h"

#include <algorithm>
#include <cmath>

TOHLCSeries::TOHLCSeries(TComponent* AOwner) : TCustomSeries(AOwner) {
  XValues()->SetName("Date");
  XValues()->InitDateTime(true);
  YValues()->SetName("Close");
  FHighValues = new TChartValueList(this, "High");
  FLowValues = new TChartValueList(this, "Low");
  FOpenValues = new TChartValueList(this, "Open");
}

Integer TOHLCSeries::AppendOHLC(Double Date, Double Open, Double High, Double Low, Double Close) {
  // The three extra prices are parked as pending values first, because AppendXY takes only the
  // date and the close; set afterwards, they would miss this point.
  FHighValues->PendingValue = High;
  FLowValues->PendingValue = Low;
  FOpenValues->PendingValue = Open;
  return AppendXY(Date, Close);
}

Double TOHLCSeries::HighestY() {
  // No rule here keeps High above the other prices, so all four lists are asked: a Close entered
  // above its High still counts.
  return std::max({CloseValues()->HighestValue(), FHighValues->HighestValue(), FLowValues->HighestValue(),
                   FOpenValues->HighestValue()});
}

Double TOHLCSeries::LowestY() {
  return std::min({CloseValues()->LowestValue(), FHighValues->LowestValue(), FLowValues->LowestValue(),
                   FOpenValues->LowestValue()});
}

bool TOHLCSeries::AcceptsSourceSeries(TChartSeries* Series) const {
  // A null Series fails the cast and is refused too.
  return Series != this && dynamic_cast<TOHLCSeries*>(Series);
}

Integer TOHLCSeries::AddRandomPoints(Integer Count, bool OnlyMandatory) {
  (void)OnlyMandatory;
  Double X, XStep, Y, YMin, R;
  SampleValueRanges(Count, X, XStep, Y, YMin, R);
  auto Rnd = [](Double V) { return static_cast<Integer>(std::nearbyint(V)); };
  Double Open = Random(Rnd(R)) + YMin;
  // Stays the answer when Count is 0 or less.
  Integer Last = -1;
  for (Integer I = 0; I < Count; ++I) {
    // With R at 1000 this adds 0 to 39 and takes off 20, so Close lies between 20 below and 19
    // above Open.
    const Double Close = Open + Random(Rnd(R / 25)) - R / 50;
    // E is never negative, so High and Low enclose both Open and Close; a move of 20 gives 3 * 2 =
    // 6.
    const Double E = 3 * Rnd(std::fabs(Close - Open) / 10);
    const Integer M = std::abs(Rnd(R / 400));
    const Double High = std::max(Open, Close) + E + Random(M);
    const Double Low = std::min(Open, Close) - E - Random(M);
    Last = AppendOHLC(X, Open, High, Low, Close);
    X += XStep;
    Open = Close + Random(10) - 5;
  }
  return Last;
}

void TOHLCSeries::Publish(TPublisher<TOHLCSeries>& P) {
  using S = TOHLCSeries;
  P.Property("CloseValues", &S::CloseValues, &S::SetCloseValues);
  P.Property("DateValues", &S::DateValues, &S::SetDateValues);
  P.Property("HighValues", &S::HighValues, &S::SetHighValues);
  P.Property("LowValues", &S::LowValues, &S::SetLowValues);
  P.Property("OpenValues", &S::OpenValues, &S::SetOpenValues);
}

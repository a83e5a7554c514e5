#pragma once
// Price series: per point a date and four prices (open, high, low, close).
#include "chart/series/Series.h"

class TOHLCSeries : public TCustomSeries {
  SURVEY_CLASS(TOHLCSeries, TCustomSeries)
public:
  explicit TOHLCSeries(TComponent* AOwner);

  // X is "Date", Y is "Close"; the setters copy another list in.
  TChartValueList* DateValues() const { return XValues(); }
  void SetDateValues(TChartValueList* Value) { XValues()->Assign(Value); }
  TChartValueList* CloseValues() const { return YValues(); }
  void SetCloseValues(TChartValueList* Value) { YValues()->Assign(Value); }
  TChartValueList* HighValues() const { return FHighValues; }
  void SetHighValues(TChartValueList* Value) { FHighValues->Assign(Value); }
  TChartValueList* LowValues() const { return FLowValues; }
  void SetLowValues(TChartValueList* Value) { FLowValues->Assign(Value); }
  TChartValueList* OpenValues() const { return FOpenValues; }
  void SetOpenValues(TChartValueList* Value) { FOpenValues->Assign(Value); }

  // All five lists grow together; answers the new point's index.
  Integer AppendOHLC(Double Date, Double Open, Double High, Double Low, Double Close);

  Double HighestY() override;
  Double LowestY() override;
  bool AcceptsSourceSeries(TChartSeries* Series) const override;
  Integer AddRandomPoints(Integer Count, bool OnlyMandatory) override;
  Integer DefaultSampleCount() const override { return 40; }
  static void Publish(TPublisher<TOHLCSeries>& P);

protected:
  // Owned by the series' value lists.
  TChartValueList* FHighValues;
  TChartValueList* FLowValues;
  TChartValueList* FOpenValues;
};

#pragma once
// The calculation-function base that fills a series from its sources.
#include "chart/engine/series/PlotEngineChartSeries.h"

SURVEY_ENUM(TFunctionPeriodStyle, psNumPoints, psRange);
// Scoped: the popup menu's alignment has a paCenter of its own; users
// bring the names in with `using enum TFunctionPeriodAlign`.
enum class TFunctionPeriodAlign { paFirst, paCenter, paLast };
SURVEY_ENUM_NAMES(TFunctionPeriodAlign, "paFirst", "paCenter", "paLast");

class TPlotFunction : public TComponent {
  SURVEY_CLASS(TPlotFunction, TComponent)
public:
  explicit TPlotFunction(TComponent* AOwner);
  ~TPlotFunction() override;

  Double Period() const { return FPeriod; }
  // Negative: ChartException "Function Period should be >= 0".
  void SetPeriod(Double Value);
  TFunctionPeriodStyle PeriodStyle() const { return FPeriodStyle; }
  void SetPeriodStyle(TFunctionPeriodStyle Value);
  TFunctionPeriodAlign PeriodAlign() const { return FPeriodAlign; }
  void SetPeriodAlign(TFunctionPeriodAlign Value);
  TChartSeries* ResultSeries() const { return FResultSeries; }
  void SetResultSeries(TChartSeries* Series);

  bool RecalcSuspended = false;
  bool UsesPeriod = true;
  bool NoSourceRequired = false;
  bool SingleSource = false;
  bool FixedValueList = false;

  void SuspendRecalc() { RecalcSuspended = true; }
  void ResumeRecalc();
  void Recalculate();

  virtual void EmitRangeResult(TChartSeries* Source, Integer First, Integer Last, Double X);
  virtual void ComputeWholeSeries(TChartSeries* Source, TChartValueList* XList);
  virtual void ComputeByPeriods(TChartSeries* Source, TChartValueList* XList);
  virtual void ComputeSingleSource(TChartSeries* Source, TChartValueList* XList);
  virtual std::string EditorClassName() const { return "TPlotFunctionEditor"; }
  virtual void PrepareGalleryChart(TCustomAxisPanel* Chart);
  virtual Double CalcRangeValue(TChartSeries* Source, Integer First, Integer Last);
  virtual Double CalcAcrossSeries(TDataSourcesList* Sources, Integer Index);
  virtual void RecalcFromSeries(TChartSeries* Source);
  virtual bool AcceptsSource(TChartSeries* Series) { (void)Series; return true; }
  virtual void SourceCleared() {}

  TChartValueList* SourceValueList(TChartSeries* Source);
  // Adds (x, value) to the result series, X on X when YMandatorySource.
  void AddResultPoint(bool YMandatorySource, Double X, Double Value);
  virtual void TakeSettingsFrom(TPersistent* Source);
  void Assign(TPersistent* Source) override { TakeSettingsFrom(Source); }
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;

  static void Publish(TPublisher<TPlotFunction>& P);

protected:
  // Used by the series when it takes or drops the function.
  friend class TChartSeries;
  TChartSeries* FResultSeries = nullptr;
  Double FPeriod = 0;
  TFunctionPeriodStyle FPeriodStyle = psNumPoints;
  TFunctionPeriodAlign FPeriodAlign = TFunctionPeriodAlign::paCenter;
};

class TPlotMovingFunction : public TPlotFunction {
  SURVEY_CLASS(TPlotMovingFunction, TPlotFunction)
public:
  explicit TPlotMovingFunction(TComponent* AOwner);
  void ComputeSingleSource(TChartSeries* Source, TChartValueList* XList) override;
};

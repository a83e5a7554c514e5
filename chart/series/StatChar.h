#pragma once
// Statistical series: the histogram, bars that touch one another drawn as a
// step outline, and its horizontal form.
#include "chart/series/CandleCh.h"
#include "chart/series/Series.h"

class THistogramSeries : public TCustomLineSeries {
  SURVEY_CLASS(THistogramSeries, TCustomLineSeries)
public:
  explicit THistogramSeries(TComponent* AOwner);
  ~THistogramSeries() override;

  // Dividers between neighbouring bars (hidden by default).
  TChartHiddenPen* LinesPen() const { return FLinesPen.get(); }
  void SetLinesPen(TChartHiddenPen* Value) { FLinesPen->Assign(Value); }
  // Percent 0..100 of the bar fill (ERangeError outside).
  TPlotTransparency Transparency() const { return FTransparency; }
  void SetTransparency(TPlotTransparency Value);

  // The rectangle of bar Index. Bars after the first drawn one start where
  // the previous bar ended (PreviousBarEdge), so they are asked in drawing
  // order, the first drawn bar first.
  virtual TRect BarBounds(Integer Index);
  // Half a bar on the axis the bars stand on (0 when there is no bar).
  Integer HalfBarWidth();
  Integer PreviousBarEdge = 0;

  std::string EditorClassName() const override { return "THistogramSeriesEditor"; }
  void HorizMarginsNeeded(Integer& Left, Integer& Right) override;
  void VertMarginsNeeded(Integer& Top, Integer& Bottom) override;
  void FindVisibleRange() override;
  std::vector<std::string> ListGalleryVariants() const override;
  void ApplyGalleryVariant(Integer Variant) override;
  void PaintPointAt(Integer Index) override;
  Integer PointIndexAtPixel(Integer X, Integer Y) override;
  void TakeSettingsFrom(TPersistent* Source) override;
  static void Publish(TPublisher<THistogramSeries>& P);

protected:
  // The axis the bars stand on.
  virtual TChartAxis* BarAxis() const { return ActiveHorizAxis; }
  Integer LastDrawnIndex() { return PaintsValuesForward() ? VisibleLast : VisibleFirst; }
  void DrawVertical(Integer X, Integer Y0, Integer Y1);
  void DrawHorizontal(Integer X0, Integer X1, Integer Y);

  std::unique_ptr<TChartHiddenPen> FLinesPen;
  TPlotTransparency FTransparency = 0;
};

// Bars along X at each Y position; X is the mandatory list.
class THorizHistogramSeries : public THistogramSeries {
  SURVEY_CLASS(THorizHistogramSeries, THistogramSeries)
public:
  explicit THorizHistogramSeries(TComponent* AOwner);
  TRect BarBounds(Integer Index) override;

protected:
  TChartAxis* BarAxis() const override { return ActiveVertAxis; }
};

// --- Statistical functions (StatCharFunctions.cpp) ---------------------------------------------

// The mean of each window; weighted by the source's X values or by the
// position in the window.
class TMovingAverageFunction : public TPlotMovingFunction {
  SURVEY_CLASS(TMovingAverageFunction, TPlotMovingFunction)
public:
  explicit TMovingAverageFunction(TComponent* AOwner);
  bool Weighted() const { return FWeighted; }
  void SetWeighted(bool Value);
  bool WeightedIndex() const { return FWeightedIndex; }
  void SetWeightedIndex(bool Value);
  std::string EditorClassName() const override { return "TMovAveFuncEditor"; }
  Double CalcRangeValue(TChartSeries* Source, Integer First, Integer Last) override;
  // The plain mean slides its window's sum along instead of adding each window anew.
  void ComputeSingleSource(TChartSeries* Source, TChartValueList* XList) override;
  void TakeSettingsFrom(TPersistent* Source) override;
  static void Publish(TPublisher<TMovingAverageFunction>& P);

private:
  bool FWeighted = false, FWeightedIndex = false;
};

// The exponential moving average over the whole source, a = 2 / (Period + 1).
class TExpMovAveFunction : public TPlotFunction {
  SURVEY_CLASS(TExpMovAveFunction, TPlotFunction)
public:
  explicit TExpMovAveFunction(TComponent* AOwner);
  void RecalcFromSeries(TChartSeries* Source) override;
};

class TExpAverageFunction : public TPlotMovingFunction {
  SURVEY_CLASS(TExpAverageFunction, TPlotMovingFunction)
public:
  explicit TExpAverageFunction(TComponent* AOwner);
  Double Weight() const { return FWeight; }
  // 0..1; outside, ChartException and the weight stays.
  void SetWeight(Double Value);
  std::string EditorClassName() const override { return "TExpAveFuncEditor"; }
  Double CalcRangeValue(TChartSeries* Source, Integer First, Integer Last) override;
  void TakeSettingsFrom(TPersistent* Source) override;
  static void Publish(TPublisher<TExpAverageFunction>& P);

private:
  Double FWeight = 0.2;
};

class TMomentumFunction : public TPlotMovingFunction {
  SURVEY_CLASS(TMomentumFunction, TPlotMovingFunction)
public:
  explicit TMomentumFunction(TComponent* AOwner) : TPlotMovingFunction(AOwner) {}
  Double CalcRangeValue(TChartSeries* Source, Integer First, Integer Last) override;
};

class TMomentumDivFunction : public TPlotMovingFunction {
  SURVEY_CLASS(TMomentumDivFunction, TPlotMovingFunction)
public:
  explicit TMomentumDivFunction(TComponent* AOwner) : TPlotMovingFunction(AOwner) {}
  Double CalcRangeValue(TChartSeries* Source, Integer First, Integer Last) override;
};

// Percent change against the first value of the whole source.
class TPerformanceFunction : public TPlotMovingFunction {
  SURVEY_CLASS(TPerformanceFunction, TPlotMovingFunction)
public:
  explicit TPerformanceFunction(TComponent* AOwner) : TPlotMovingFunction(AOwner) {}
  Double CalcRangeValue(TChartSeries* Source, Integer First, Integer Last) override;
};

// Root mean square and standard deviation: over n - 1, or over n when Complete.
class TRMSFunction : public TPlotFunction {
  SURVEY_CLASS(TRMSFunction, TPlotFunction)
public:
  explicit TRMSFunction(TComponent* AOwner) : TPlotFunction(AOwner) {}
  bool Complete() const { return FComplete; }
  void SetComplete(bool Value);
  std::string EditorClassName() const override { return "TRMSFuncEditor"; }
  Double CalcRangeValue(TChartSeries* Source, Integer First, Integer Last) override;
  Double CalcAcrossSeries(TDataSourcesList* Sources, Integer Index) override;
  void TakeSettingsFrom(TPersistent* Source) override;
  static void Publish(TPublisher<TRMSFunction>& P);

protected:
  virtual Double OfValues(const std::vector<Double>& Values) const;
  bool FComplete = false;
};

class TStdDeviationFunction : public TRMSFunction {
  SURVEY_CLASS(TStdDeviationFunction, TRMSFunction)
public:
  explicit TStdDeviationFunction(TComponent* AOwner) : TRMSFunction(AOwner) {}

protected:
  Double OfValues(const std::vector<Double>& Values) const override;
};

class TVarianceFunction : public TPlotFunction {
  SURVEY_CLASS(TVarianceFunction, TPlotFunction)
public:
  explicit TVarianceFunction(TComponent* AOwner) : TPlotFunction(AOwner) {}
  Double CalcRangeValue(TChartSeries* Source, Integer First, Integer Last) override;
  Double CalcAcrossSeries(TDataSourcesList* Sources, Integer Index) override;
};

// Where the close stands between the lowest low and the highest high of the
// window, in percent. Sources without "Low" and "High" lists are refused.
class TStochasticFunction : public TPlotMovingFunction {
  SURVEY_CLASS(TStochasticFunction, TPlotMovingFunction)
public:
  explicit TStochasticFunction(TComponent* AOwner);
  bool AcceptsSource(TChartSeries* Series) override;
  void RecalcFromSeries(TChartSeries* Source) override;
  Double CalcRangeValue(TChartSeries* Source, Integer First, Integer Last) override;
};

// The points where the first two sources' lines cross.
class TCrossPointsFunction : public TPlotFunction {
  SURVEY_CLASS(TCrossPointsFunction, TPlotFunction)
public:
  explicit TCrossPointsFunction(TComponent* AOwner);
  std::string EditorClassName() const override { return std::string(); }
  void RecalcFromSeries(TChartSeries* Source) override;
};

// --- Functions with lines of their own (StatCharAux.cpp) ------------------------------------

// Moving average convergence/divergence: the difference of a short and a
// long exponential average, with a signal line (its own average) and a
// histogram of their difference.
class TMACDFunction : public TPlotMovingFunction {
  SURVEY_CLASS(TMACDFunction, TPlotMovingFunction)
public:
  explicit TMACDFunction(TComponent* AOwner);
  ~TMACDFunction() override;
  Integer Period2() const;
  void SetPeriod2(Integer Value);
  Integer Period3() const;
  void SetPeriod3(Integer Value);
  TChartPen* MACDPen() const { return FResultSeries ? FResultSeries->Pen() : nullptr; }
  void SetMACDPen(TChartPen* Value) { if (FResultSeries) FResultSeries->SetPen(Value); }
  TChartPen* MACDExpPen() const { return FSignal->LinePen(); }
  void SetMACDExpPen(TChartPen* Value) { FSignal->SetLinePen(Value); }
  TChartPen* HistogramPen() const { return FHistogram->LinePen(); }
  void SetHistogramPen(TChartPen* Value) { FHistogram->SetLinePen(Value); }
  TFastLineSeries* SignalLine() const { return FSignal; }
  TVolumeSeries* Histogram() const { return FHistogram; }
  std::string EditorClassName() const override { return "TMACDFuncEditor"; }
  void RecalcFromSeries(TChartSeries* Source) override;
  void SourceCleared() override;
  static void Publish(TPublisher<TMACDFunction>& P);

private:
  // Owned, in no chart: the two averages.
  TChartSeries* FShort;
  TChartSeries* FLong;
  TExpMovAveFunction* FShortAverage;
  TExpMovAveFunction* FLongAverage;
  TExpMovAveFunction* FSignalAverage;
  TFastLineSeries* FSignal;
  TVolumeSeries* FHistogram;
};

// Bands Deviation standard deviations above (the result series) and below
// (a line of its own) a moving average of Period points.
class TBollingerFunction : public TPlotFunction {
  SURVEY_CLASS(TBollingerFunction, TPlotFunction)
public:
  explicit TBollingerFunction(TComponent* AOwner);
  bool Exponential() const { return FExponential; }
  void SetExponential(bool Value);
  Double Deviation() const { return FDeviation; }
  void SetDeviation(Double Value);
  TChartPen* UpperBandPen() const { return FResultSeries ? FResultSeries->Pen() : nullptr; }
  void SetUpperBandPen(TChartPen* Value) { if (FResultSeries) FResultSeries->SetPen(Value); }
  TChartPen* LowBandPen() const { return FLowBand->LinePen(); }
  void SetLowBandPen(TChartPen* Value) { FLowBand->SetLinePen(Value); }
  TFastLineSeries* LowBand() const { return FLowBand; }
  std::string EditorClassName() const override { return "TBollingerFuncEditor"; }
  void RecalcFromSeries(TChartSeries* Source) override;
  void SourceCleared() override { FLowBand->ClearPoints(); }
  static void Publish(TPublisher<TBollingerFunction>& P);

private:
  void ComputeBand(TChartSeries* Source, TChartSeries* Band, Double K);
  bool FExponential = true;
  Double FDeviation = 2;
  TFastLineSeries* FLowBand;
};

// The closed convex outline of the source's points on screen.
class TPerimeterFunction : public TPlotFunction {
  SURVEY_CLASS(TPerimeterFunction, TPlotFunction)
public:
  explicit TPerimeterFunction(TComponent* AOwner);
  void RecalcFromSeries(TChartSeries* Source) override;

private:
  bool FRecalculating = false;
};

// Start-up of the unit: classes for streaming and the gallery entries
// (page "Stats"); the shut-down takes the entries out again.
void StatCharStartup();
void StatCharShutdown();

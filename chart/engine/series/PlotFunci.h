/*
 * Declares the calculation objects that turn the values of one or more source series into a
 * result. Add, high, low, average and the sorted functions have two entry points: CalcRangeValue
 * for the points First to Last of one source, CalcAcrossSeries for one index over a list of
 * sources. Subtract, multiply and divide supply only the pairwise step of their common base, while
 * median and mode work out SortedResult from values their base has collected. The user formula
 * takes over RecalcFromSeries instead and gets its values from an event handler. PlotFunciStartup
 * has to run before the gallery can offer these functions.
 */
#pragma once
// The basic calculation functions: add, subtract, multiply, divide, high,
// low, average, the user formula y = f(x), median and mode.
#include "chart/engine/PlotEngine.h"

#include <vector>

class TAddPlotFunction : public TPlotFunction {
  // The pair names the class and its direct base, and has to be changed together with the class
  // head.
  SURVEY_CLASS(TAddPlotFunction, TPlotFunction)
public:
  explicit TAddPlotFunction(TComponent* AOwner) : TPlotFunction(AOwner) {}
  Double CalcRangeValue(TChartSeries* Source, Integer First, Integer Last) override;
  Double CalcAcrossSeries(TDataSourcesList* Sources, Integer Index) override;
};

// Combines the values at one index of several sources pairwise, in list order.
class TManySeriesPlotFunction : public TPlotFunction {
  SURVEY_CLASS(TManySeriesPlotFunction, TPlotFunction)
public:
  explicit TManySeriesPlotFunction(TComponent* AOwner) : TPlotFunction(AOwner) {}
  Double CalcAcrossSeries(TDataSourcesList* Sources, Integer Index) override;
  // Result is the value accumulated so far and Next the value of the following source. Being pure,
  // it makes this class abstract: a new pairwise function derives from it and supplies this one
  // step.
  virtual Double CombinePair(Double Result, Double Next) = 0;
};

// The running result is the left operand, so the order of the sources counts: 10, 3, 2 gives 7 and
// then 5, while 3, 10, 2 gives -7 and then -9.
class TSubtractPlotFunction : public TManySeriesPlotFunction {
  SURVEY_CLASS(TSubtractPlotFunction, TManySeriesPlotFunction)
public:
  explicit TSubtractPlotFunction(TComponent* AOwner) : TManySeriesPlotFunction(AOwner) {}
  Double CombinePair(Double Result, Double Next) override { return Result - Next; }
};

// Values 2, 3, 4 give 6 and then 24. Among finite values a single zero source brings the product
// to zero at that index, unlike in the division, which passes over a zero.
class TMultiplyPlotFunction : public TManySeriesPlotFunction {
  SURVEY_CLASS(TMultiplyPlotFunction, TManySeriesPlotFunction)
public:
  explicit TMultiplyPlotFunction(TComponent* AOwner) : TManySeriesPlotFunction(AOwner) {}
  Double CombinePair(Double Result, Double Next) override { return Result * Next; }
};

// The first source is the dividend and the later ones divide it in turn: 100, 0, 5 stays 100 at
// the zero and then becomes 20. A zero in the first place is no divisor, so 0, 5 gives 0.
class TDividePlotFunction : public TManySeriesPlotFunction {
  SURVEY_CLASS(TDividePlotFunction, TManySeriesPlotFunction)
public:
  explicit TDividePlotFunction(TComponent* AOwner) : TManySeriesPlotFunction(AOwner) {}
  // A zero divisor leaves the running result unchanged.
  Double CombinePair(Double Result, Double Next) override { return Next == 0 ? Result : Result / Next; }
};

class THighPlotFunction : public TPlotFunction {
  SURVEY_CLASS(THighPlotFunction, TPlotFunction)
public:
  explicit THighPlotFunction(TComponent* AOwner) : TPlotFunction(AOwner) {}
  Double CalcRangeValue(TChartSeries* Source, Integer First, Integer Last) override;
  Double CalcAcrossSeries(TDataSourcesList* Sources, Integer Index) override;
};

class TLowPlotFunction : public TPlotFunction {
  SURVEY_CLASS(TLowPlotFunction, TPlotFunction)
public:
  explicit TLowPlotFunction(TComponent* AOwner) : TPlotFunction(AOwner) {}
  Double CalcRangeValue(TChartSeries* Source, Integer First, Integer Last) override;
  Double CalcAcrossSeries(TDataSourcesList* Sources, Integer Index) override;
};

class TAveragePlotFunction : public TPlotFunction {
  SURVEY_CLASS(TAveragePlotFunction, TPlotFunction)
public:
  explicit TAveragePlotFunction(TComponent* AOwner) : TPlotFunction(AOwner) {}
  // The editor is given by name only, so the compiler does not notice when the editor class is
  // renamed and this text is not.
  std::string EditorClassName() const override { return "TAverageFuncEditor"; }
  bool IncludeNulls() const { return FIncludeNulls; }
  void SetIncludeNulls(bool Value);
  Double CalcRangeValue(TChartSeries* Source, Integer First, Integer Last) override;
  Double CalcAcrossSeries(TDataSourcesList* Sources, Integer Index) override;
  static void Publish(TPublisher<TAveragePlotFunction>& P);

private:
  bool FIncludeNulls = true;
};

// Declared ahead because the event type below names the class as its sender, while the class
// itself holds an event of that type.
class TCustomPlotFunction;
using TCalculateEvent = TEvent<void(TCustomPlotFunction* Sender, Double X, Double& Y)>;

// y = f(x): NumPoints points from StartX, Period apart, computed by OnCalculate.
class TCustomPlotFunction : public TPlotFunction {
  SURVEY_CLASS(TCustomPlotFunction, TPlotFunction)
public:
  explicit TCustomPlotFunction(TComponent* AOwner);
  std::string EditorClassName() const override { return "TCustomFunctionEditor"; }
  Integer NumPoints() const { return FNumPoints; }
  void SetNumPoints(Integer Value);
  Double StartX() const { return FStartX; }
  void SetStartX(Double Value);
  // The handler gives its result back through the reference Y; the event has no return value.
  TCalculateEvent OnCalculate;
  Double CurrentX = 0;
  // Replaces the whole recalculation rather than the two Calc methods, since the points come from
  // the formula and not from ranges of a source.
  void RecalcFromSeries(TChartSeries* Source) override;
  static void Publish(TPublisher<TCustomPlotFunction>& P);

private:
  // With these defaults and a Period of 1, X runs from 0 to 99: the last point lies at StartX +
  // (NumPoints - 1) * Period, not at NumPoints * Period.
  Integer FNumPoints = 100;
  Double FStartX = 0;
};

// Gathers values for functions that need them in order. Both Calc methods share the members
// SortedValues and SortedCount, through which the values reach SortedResult, as it has no
// parameters. One object can therefore serve only one calculation at a time.
class TCustomSortedFunction : public TPlotFunction {
  SURVEY_CLASS(TCustomSortedFunction, TPlotFunction)
public:
  explicit TCustomSortedFunction(TComponent* AOwner) : TPlotFunction(AOwner) {}
  bool IncludeNulls() const { return FIncludeNulls; }
  void SetIncludeNulls(bool Value);
  Double CalcRangeValue(TChartSeries* Source, Integer First, Integer Last) override;
  Double CalcAcrossSeries(TDataSourcesList* Sources, Integer Index) override;
  // The result over SortedValues[0..SortedCount-1] (SortedCount > 0).
  virtual Double SortedResult() = 0;
  std::vector<Double> SortedValues;
  // The number of valid entries at the front of SortedValues. Derived classes must take their
  // bounds from this and not from the size of the vector.
  Integer SortedCount = 0;

protected:
  void TakeValue(Double Value);
  // SortedResult may only be called with at least one value, so the case of no values has to be
  // settled before that call.
  Double FinishSorted();
  bool FIncludeNulls = true;
};

// Relies on the order of the values: of the sorted 1, 3, 8 the median is 3, the entry at index 1.
class TMedianPlotFunction : public TCustomSortedFunction {
  SURVEY_CLASS(TMedianPlotFunction, TCustomSortedFunction)
public:
  explicit TMedianPlotFunction(TComponent* AOwner) : TCustomSortedFunction(AOwner) {}
  Double SortedResult() override;
  // Publishing is done per concrete class because the publisher is typed by it; the sorted base
  // has no Publish of its own.
  static void Publish(TPublisher<TMedianPlotFunction>& P);
};

// Sorting puts equal values side by side, as in 2, 5, 5, 9, where the mode 5 shows as the longest
// run.
class TModePlotFunction : public TCustomSortedFunction {
  SURVEY_CLASS(TModePlotFunction, TCustomSortedFunction)
public:
  explicit TModePlotFunction(TComponent* AOwner) : TCustomSortedFunction(AOwner) {}
  Double SortedResult() override;
  static void Publish(TPublisher<TModePlotFunction>& P);
};

// Enters the basic functions into the gallery (page "Standard").
void PlotFunciStartup();
void PlotFunciShutdown();

#pragma once
// Error series (an error line with end caps per point, placed on the bar
// geometry of the bar series), error-bar series (a bar with an error line at
// its outer end) and high-low series (the band between a high and a low
// value per X, with its own pens and brushes).
#include "chart/series/Series.h"

#include <memory>
#include <string>

SURVEY_ENUM(TErrorSeriesStyle, essLeft, essRight, essLeftRight, essTop, essBottom, essTopBottom);
SURVEY_ENUM(TErrorWidthUnits, ewuPercent, ewuPixels);

class TCustomErrorSeries : public TBarSeries {
  SURVEY_CLASS(TCustomErrorSeries, TBarSeries)
public:
  explicit TCustomErrorSeries(TComponent* AOwner);
  ~TCustomErrorSeries() override;

  TChartPen* ErrorPen() const { return FErrorPen.get(); }
  // Unless bars are painted, the series colour follows the pen's.
  void SetErrorPen(TChartPen* Value);
  TErrorSeriesStyle ErrorStyle() const { return FErrorStyle; }
  void SetErrorStyle(TErrorSeriesStyle Value);
  TChartValueList* ErrorValues() const { return FErrorValues; }
  void SetErrorValues(TChartValueList* Value);
  Integer ErrorWidth() const { return FErrorWidth; }
  void SetErrorWidth(Integer Value) { ChangeIntegerField(FErrorWidth, Value); }
  TErrorWidthUnits ErrorWidthUnits() const { return FErrorWidthUnits; }
  void SetErrorWidthUnits(TErrorWidthUnits Value);
  bool PaintsBars() const { return FPaintsBars; }

  // Adds (X, Y) with its error value; answers the point's index.
  Integer AddXYWithError(Double X, Double Y, Double ErrorValue, const std::string& Label = std::string(),
                         TColor Color = clDefault);

  std::string EditorClassName() const override { return "TErrorSeriesEditor"; }
  void HorizMarginsNeeded(Integer& Left, Integer& Right) override;
  void VertMarginsNeeded(Integer& Top, Integer& Bottom) override;
  void PaintLegendShape(Integer Index, const TRect& Rect) override;
  void PrepareLegendCanvas(Integer Index, TColor& BackColor, TChartBrushStyle& BrushStyle) override;
  void SetSeriesColor(TColor Value) override;
  Double HighestY() override;
  Double LowestY() override;
  bool OffersStackGalleryVariants() const override { return false; }
  void PaintBar(Integer ValueIndex, Integer A, Integer B) override;
  // A data carrier draws nothing of its points: they are not visited.
  void PaintAllPoints() override;
  Integer AddRandomPoints(Integer Count, bool OnlyMandatory) override;
  void PrepareGalleryPreview(bool Colorful) override;
  void TakeSettingsFrom(TPersistent* Source) override;

  static void Publish(TPublisher<TCustomErrorSeries>& P);

protected:
  // The canvas pen for the error lines of ValueIndex (-1: the legend).
  void SelectErrorPen(Integer ValueIndex);
  // One error line from (X, Y) to the end, with its cap of width W.
  void DrawErrorLine(bool Vertical, Integer X, Integer Y, Integer End, Integer W, bool Is3D);

  std::unique_ptr<TChartPen> FErrorPen;
  TErrorSeriesStyle FErrorStyle = essTopBottom;
  TChartValueList* FErrorValues = nullptr;  // owned by the series' value lists
  Integer FErrorWidth = 100;
  TErrorWidthUnits FErrorWidthUnits = ewuPercent;
  bool FPaintsBars = false;
};

class TErrorSeries : public TCustomErrorSeries {
  SURVEY_CLASS(TErrorSeries, TCustomErrorSeries)
public:
  explicit TErrorSeries(TComponent* AOwner) : TCustomErrorSeries(AOwner) {}
  static void Publish(TPublisher<TErrorSeries>& P);
};

class TErrorBarSeries : public TCustomErrorSeries {
  SURVEY_CLASS(TErrorBarSeries, TCustomErrorSeries)
public:
  explicit TErrorBarSeries(TComponent* AOwner);
  void PrepareGalleryPreview(bool Colorful) override;
};

class THighLowSeries : public TChartSeries {
  SURVEY_CLASS(THighLowSeries, TChartSeries)
public:
  explicit THighLowSeries(TComponent* AOwner);
  ~THighLowSeries() override;

  TChartBrush* HighBrush() const { return Brush(); }
  void SetHighBrush(TChartBrush* Value) { SetBrush(Value); }
  TChartPen* HighPen() const { return FHighPen.get(); }
  void SetHighPen(TChartPen* Value) { FHighPen->Assign(Value); }
  TChartValueList* HighValues() const { return YValues(); }
  void SetHighValues(TChartValueList* Value) { SetYValues(Value); }
  TChartBrush* LowBrush() const { return FLowBrush.get(); }
  void SetLowBrush(TChartBrush* Value) { FLowBrush->Assign(Value); }
  TChartPen* LowPen() const { return FLowPen.get(); }
  void SetLowPen(TChartPen* Value) { FLowPen->Assign(Value); }
  TChartValueList* LowValues() const { return FLowValues; }
  void SetLowValues(TChartValueList* Value) { FLowValues->Assign(Value); }
  TPlotTransparency Transparency() const { return FTransparency; }
  // Percent 0..100 (ERangeError outside).
  void SetTransparency(TPlotTransparency Value);

  // Adds a point with its high and low values; answers its index.
  Integer AddHighLow(Double X, Double High, Double Low, const std::string& Label = std::string(),
                     TColor Color = clDefault);

  std::string EditorClassName() const override { return "THighLowEditor"; }
  std::vector<std::string> ListGalleryVariants() const override;
  void ApplyGalleryVariant(Integer Variant) override;
  void PaintPointAt(Integer Index) override;
  Double HighestY() override;
  Double LowestY() override;
  Integer PointIndexAtPixel(Integer X, Integer Y) override;
  Integer AddRandomPoints(Integer Count, bool OnlyMandatory) override;
  bool AcceptsSourceSeries(TChartSeries* Series) const override;
  // Only a series of its own class may be turned into a high-low series.
  bool AcceptsTypeChangeFrom(TChartSeries* Series) const override;
  void TakeSettingsFrom(TPersistent* Source) override;

  // Drawing state: pixels of the previous point.
  Integer PreviousX = 0, PreviousHighY = 0, PreviousLowY = 0;

  static void Publish(TPublisher<THighLowSeries>& P);

private:
  std::unique_ptr<TChartPen> FHighPen;
  TChartValueList* FLowValues = nullptr;  // owned by the series' value lists
  std::unique_ptr<TChartPen> FLowPen;
  std::unique_ptr<TChartBrush> FLowBrush;
  TPlotTransparency FTransparency = 0;
};

// Start-up of the unit: the three types in the gallery's "Stats" page and
// in the class registry; the shut-down takes them out of the gallery again.
void ErrorBarStartup();
void ErrorBarShutdown();

#pragma once
// Candles (sticks, bars with ticks, open-close boxes or a close line) over
// price series, volume lines from a base line, and the directional movement
// and relative strength indicators.
#include "chart/series/OHLChart.h"

SURVEY_ENUM(TCandleStyle, csCandleStick, csCandleBar, csOpenClose, csLine);
SURVEY_ENUM(TCandleColorStyle, cssRelativeToOpen, cssRelativeToClose);

class TCandleSeries : public TOHLCSeries {
  SURVEY_CLASS(TCandleSeries, TOHLCSeries)
public:
  explicit TCandleSeries(TComponent* AOwner);
  ~TCandleSeries() override;

  TCandleStyle CandleStyle() const { return FCandleStyle; }
  // Every style but csLine shows the pointer.
  void SetCandleStyle(TCandleStyle Value);
  Integer CandleWidth() const { return FCandleWidth; }
  void SetCandleWidth(Integer Value) { ChangeIntegerField(FCandleWidth, Value); }
  TCandleColorStyle ColorStyle() const { return FColorStyle; }
  void SetColorStyle(TCandleColorStyle Value);
  TPlotGradient* UpCloseGradient() const { return FUpCloseGradient.get(); }
  void SetUpCloseGradient(TPlotGradient* Value) { FUpCloseGradient->Assign(Value); }
  TPlotGradient* DownCloseGradient() const { return FDownCloseGradient.get(); }
  void SetDownCloseGradient(TPlotGradient* Value) { FDownCloseGradient->Assign(Value); }
  TColor UpCloseColor() const { return FUpCloseGradient->StartColor(); }
  void SetUpCloseColor(TColor Value) { FUpCloseGradient->SetStartColor(Value); }
  TColor DownCloseColor() const { return FDownCloseGradient->StartColor(); }
  void SetDownCloseColor(TColor Value) { FDownCloseGradient->SetStartColor(Value); }
  // The default colour takes the candle pen's colour.
  TChartPen* HighLowPen() const { return FHighLowPen.get(); }
  void SetHighLowPen(TChartPen* Value) { FHighLowPen->Assign(Value); }
  bool ShowOpenTick() const { return FShowOpenTick; }
  void SetShowOpenTick(bool Value) { ChangeBooleanField(FShowOpenTick, Value); }
  bool ShowCloseTick() const { return FShowCloseTick; }
  void SetShowCloseTick(bool Value) { ChangeBooleanField(FShowCloseTick, Value); }
  // Views of the pointer's pen and flags.
  TChartPen* CandlePen() const { return FPointer->Pen(); }
  void SetCandlePen(TChartPen* Value) { FPointer->SetPen(Value); }
  bool Draw3D() const { return FPointer->Draw3D(); }
  void SetDraw3D(bool Value) { FPointer->SetDraw3D(Value); }
  bool CandleDark3D() const { return FPointer->Dark3D(); }
  void SetCandleDark3D(bool Value) { FPointer->SetDark3D(Value); }

  // True when point Index closes up (its gradient is UpCloseGradient).
  bool IsUpCandle(Integer Index);
  TPlotGradient* CandleGradient(Integer Index) {
    return IsUpCandle(Index) ? FUpCloseGradient.get() : FDownCloseGradient.get();
  }
  TColor CandleColor(Integer Index);
  TPoint LastPoint;

  std::string EditorClassName() const override { return "TCandleEditor"; }
  void PaintAllPoints() override;
  void PaintPointAt(Integer Index) override;
  Integer PointIndexAtPixel(Integer X, Integer Y) override;
  TColor ColorOfLegendItem(Integer Index) override { return CandleColor(ValueIndexOfLegendItem(Index)); }
  Double HighestY() override;
  Double LowestY() override;
  std::vector<std::string> ListGalleryVariants() const override;
  void ApplyGalleryVariant(Integer Variant) override;
  void PrepareGalleryPreview(bool Colorful) override;
  void TakeSettingsFrom(TPersistent* Source) override;
  static void Publish(TPublisher<TCandleSeries>& P);

private:
  // The candle's pixels: x, the four prices, the half widths.
  struct TCandleGeometry {
    Integer X, Open, High, Low, Close, Left, Right;
  };
  TCandleGeometry GeometryOf(Integer Index);
  void CandleLine(Integer X0, Integer Y0, Integer X1, Integer Y1);
  void SelectHighLowPen();
  void SelectOutlinePen(const TCandleGeometry& G, TColor Colour);
  void FillGradient(Integer Index, TRect R, Integer Z);
  // The close-to-close direction of every point, in one forward pass.
  void ComputeUpFlags();

  TCandleStyle FCandleStyle = csCandleStick;
  Integer FCandleWidth = 4;
  TCandleColorStyle FColorStyle = cssRelativeToOpen;
  std::unique_ptr<TPlotGradient> FUpCloseGradient, FDownCloseGradient;
  std::unique_ptr<TChartPen> FHighLowPen;
  bool FShowOpenTick = true, FShowCloseTick = true;
  std::vector<bool> FCloseUp;
  bool FCloseUpValid = false;
};

// Vertical lines from a base line (the axis end, or YOrigin) to each value.
class TVolumeSeries : public TCustomSeries {
  SURVEY_CLASS(TVolumeSeries, TCustomSeries)
public:
  explicit TVolumeSeries(TComponent* AOwner);
  TChartValueList* VolumeValues() const { return YValues(); }
  void SetVolumeValues(TChartValueList* Value) { YValues()->Assign(Value); }
  bool UseYOrigin() const { return FUseYOrigin; }
  void SetUseYOrigin(bool Value) { ChangeBooleanField(FUseYOrigin, Value); }
  Double YOrigin() const { return FYOrigin; }
  void SetYOrigin(Double Value) { ChangeDoubleField(FYOrigin, Value); }
  // The base line's pixel.
  Integer BasePixel();

  std::string EditorClassName() const override { return "TVolumeSeriesEditor"; }
  void SetSeriesColor(TColor Value) override;
  void PaintPointAt(Integer Index) override;
  void PaintLegendShape(Integer Index, const TRect& Rect) override;
  Integer PointIndexAtPixel(Integer X, Integer Y) override;
  Integer DefaultSampleCount() const override { return 40; }
  Integer AddRandomPoints(Integer Count, bool OnlyMandatory) override;
  std::vector<std::string> ListGalleryVariants() const override;
  void ApplyGalleryVariant(Integer Variant) override;
  void PrepareGalleryPreview(bool Colorful) override;
  void TakeSettingsFrom(TPersistent* Source) override;
  static void Publish(TPublisher<TVolumeSeries>& P);

private:
  bool FUseYOrigin = false;
  Double FYOrigin = 0;
  TColor FLastColor = clNone;
};

// Directional movement of an OHLC source: +DI and -DI on two lines of its
// own, ADX into the result series.
class TADXFunction : public TPlotFunction {
  SURVEY_CLASS(TADXFunction, TPlotFunction)
public:
  explicit TADXFunction(TComponent* AOwner);
  ~TADXFunction() override;
  TFastLineSeries* UpLine() const { return FUpLine; }
  TFastLineSeries* DownLine() const { return FDownLine; }
  TChartPen* UpLinePen() const { return FUpLine->LinePen(); }
  void SetUpLinePen(TChartPen* Value) { FUpLine->SetLinePen(Value); }
  TChartPen* DownLinePen() const { return FDownLine->LinePen(); }
  void SetDownLinePen(TChartPen* Value) { FDownLine->SetLinePen(Value); }
  std::string EditorClassName() const override { return "TADXFuncEditor"; }
  bool AcceptsSource(TChartSeries* Series) override { return dynamic_cast<TOHLCSeries*>(Series); }
  void RecalcFromSeries(TChartSeries* Source) override;
  void SourceCleared() override;
  static void Publish(TPublisher<TADXFunction>& P);

private:
  TFastLineSeries* FUpLine;
  TFastLineSeries* FDownLine;
};

SURVEY_ENUM(TRSIStyle, rsiOpenClose, rsiClose);

class TRSIFunction : public TPlotMovingFunction {
  SURVEY_CLASS(TRSIFunction, TPlotMovingFunction)
public:
  explicit TRSIFunction(TComponent* AOwner);
  TRSIStyle Style() const { return FStyle; }
  void SetStyle(TRSIStyle Value);
  bool AcceptsSource(TChartSeries* Series) override { return dynamic_cast<TOHLCSeries*>(Series); }
  Double CalcRangeValue(TChartSeries* Source, Integer First, Integer Last) override;
  static void Publish(TPublisher<TRSIFunction>& P);

private:
  TRSIStyle FStyle = rsiOpenClose;
};

// Places an auxiliary line of a function beside its result series: the
// same chart, vertical axis, date-time X and drawing events.
void PlaceAuxiliarySeries(TChartSeries* Line, TChartSeries* Result);
// A fast line owned by a function, kept out of the legend, the editors and
// the chart's stored series.
TFastLineSeries* NewAuxiliaryLine(TComponent* Owner, TColor Colour);

void CandleChStartup();
void CandleChShutdown();

#pragma once
// Line and point series: values drawn as connected lines (straight, as
// stairs, as 3-D ribbons) and as free-standing pointers, with error whiskers,
// click tests, legend symbols, shadow and outline; the registration of the
// standard series types and the series settings string.
#include "chart/engine/PlotEngine.h"

#include <memory>
#include <string>
#include <vector>

SURVEY_ENUM(TCustomSeriesStack, cssNone, cssOverlap, cssStack, cssStack100);

class TCustomSeries;
using TSeriesClickPointerEvent = TEvent<void(TCustomSeries* Sender, Integer ValueIndex, Integer X, Integer Y)>;
using TOnGetPointerStyle = TEvent<TSeriesPointerStyle(TChartSeries* Sender, Integer ValueIndex)>;

// A series drawn with a line pen (the element pen).
class TCustomLineSeries : public TChartSeries {
  SURVEY_CLASS(TCustomLineSeries, TChartSeries)
public:
  explicit TCustomLineSeries(TComponent* AOwner) : TChartSeries(AOwner) {}
  TChartPen* LinePen() const { return Pen(); }
  void SetLinePen(TChartPen* Value) { SetPen(Value); }
  static void Publish(TPublisher<TCustomLineSeries>& P);
};

// Lines, stairs, ribbons and pointers; the base of the line, point, area and
// financial series.
class TCustomSeries : public TCustomLineSeries {
  SURVEY_CLASS(TCustomSeries, TCustomLineSeries)
public:
  explicit TCustomSeries(TComponent* AOwner);
  ~TCustomSeries() override;

  // --- settings ---
  TChartBrush* AreaChartBrush() const { return FAreaChartBrush.get(); }
  void SetAreaChartBrush(TChartBrush* Value) { FAreaChartBrush->Assign(Value); }
  TChartBrushStyle AreaBrush() const { return FAreaChartBrush->Style(); }
  void SetAreaBrush(TChartBrushStyle Value) { FAreaChartBrush->SetStyle(Value); }
  TColor AreaColor() const { return FAreaColor; }
  void SetAreaColor(TColor Value) { ChangeColorField(FAreaColor, Value); }
  TChartPen* AreaLinesPen() const { return FAreaLinesPen.get(); }
  void SetAreaLinesPen(TChartPen* Value) { FAreaLinesPen->Assign(Value); }
  bool ClickableLine() const { return FClickableLine; }
  void SetClickableLine(bool Value) { ChangeBooleanField(FClickableLine, Value); }
  bool ColorEachLine() const { return FColorEachLine; }
  void SetColorEachLine(bool Value) { ChangeBooleanField(FColorEachLine, Value); }
  bool Dark3D() const { return FDark3D; }
  void SetDark3D(bool Value) { ChangeBooleanField(FDark3D, Value); }
  bool DrawArea() const { return FDrawArea; }
  void SetDrawArea(bool Value) { ChangeBooleanField(FDrawArea, Value); }
  bool LinksPoints() const { return FLinksPoints; }
  void SetLinksPoints(bool Value) { ChangeBooleanField(FLinksPoints, Value); }
  bool InvertedStairs() const { return FInvertedStairs; }
  void SetInvertedStairs(bool Value) { ChangeBooleanField(FInvertedStairs, Value); }
  Integer LineHeight() const { return FLineHeight; }
  void SetLineHeight(Integer Value) { ChangeIntegerField(FLineHeight, Value); }
  TChartBrushStyle LineBrush() const { return Brush()->Style(); }
  void SetLineBrush(TChartBrushStyle Value) { Brush()->SetStyle(Value); }
  TChartHiddenPen* OutLine() const { return FOutLine.get(); }
  void SetOutLine(TChartHiddenPen* Value) { FOutLine->Assign(Value); }
  TSeriesPointer* Pointer() const { return FPointer.get(); }
  void SetPointer(TSeriesPointer* Value) { FPointer->Assign(Value); }
  TPlotShadow* Shadow() const { return FShadow.get(); }
  void SetShadow(TPlotShadow* Value) { FShadow->Assign(Value); }
  TCustomSeriesStack Stacked() const { return FStacked; }
  // Also sets every series of the chart of this series' class.
  void SetStacked(TCustomSeriesStack Value);
  bool Stairs() const { return FStairs; }
  void SetStairs(bool Value) { ChangeBooleanField(FStairs, Value); }
  virtual TPlotGradient* Gradient() const { return FGradient.get(); }
  void SetGradient(TPlotGradient* Value) { FGradient->Assign(Value); }
  // Percent 0..100 of the area and stairs fills (ERangeError outside).
  virtual TPlotTransparency Transparency() const { return FTransparency; }
  virtual void SetTransparency(TPlotTransparency Value);

  TSeriesClickPointerEvent OnClickPointer;
  TOnGetPointerStyle OnGetPointerStyle;

  // --- operations ---
  virtual Integer MarkCalloutDistance();
  virtual bool PointerHitTest(Integer ValueIndex, Integer PointX, Integer ClickY, Integer ClickX, Integer PointY);
  // Called before the pointer of ValueIndex is hit-tested.
  virtual void PreparePointerForIndex(Integer ValueIndex) { (void)ValueIndex; }
  // Pixel where the fill of ValueIndex starts (the plot's bottom, or its
  // left edge for horizontal series, until stacking is added).
  virtual Integer AreaOriginPosition(Integer ValueIndex);
  virtual void DrawPointerAt(Integer X, Integer Y, Integer ValueIndex, TColor Colour);
  TColor AreaColorOf(TColor Colour) const;
  static TBrushStyle BrushPatternOfIndex(Integer Index);

  // --- series base overrides ---
  std::string EditorClassName() const override { return "TCustomSeriesEditor"; }
  void SetParentChart(TCustomAxisPanel* Value) override;
  void HorizMarginsNeeded(Integer& Left, Integer& Right) override;
  void VertMarginsNeeded(Integer& Top, Integer& Bottom) override;
  void PaintAllPoints() override;
  void PaintLegendShape(Integer Index, const TRect& Rect) override;
  void PaintPointMark(Integer Index, const std::string& Text, TSeriesMarkPosition* Position) override;
  void PaintPointAt(Integer Index) override;
  Integer PointIndexAtPixel(Integer X, Integer Y) override;
  void TakeSettingsFrom(TPersistent* Source) override;

  // Drawing state, rewritten by every PaintPointAt.
  Integer OriginPixel = 0, PreviousOriginPixel = 0;
  Integer PreviousX = 0, PreviousY = 0;
  TColor PreviousColor = 0;
  Double DarkSlope = 0;

  static void Publish(TPublisher<TCustomSeries>& P);

protected:
  // The area fill between the previous point and (X, Y); drawn by the area
  // series, nothing here.
  virtual void DrawAreaSegment(Integer X, Integer Y, Integer ValueIndex, TColor Colour);
  void DrawSegment(Integer X, Integer Y, Integer ValueIndex, TColor Colour, bool IsLast);
  void DrawWhiskers(Integer X, Integer ValueIndex);
  Integer EdgeYOfEnteringSegment(Integer Index, Integer EdgePixel);
  void DrawLegendLine(TColor Colour, const TRect& Rect);

  std::unique_ptr<TChartBrush> FAreaChartBrush;
  TColor FAreaColor = clDefault;
  std::unique_ptr<TChartPen> FAreaLinesPen;
  bool FColorEachLine = true;
  bool FDark3D = true;
  bool FDrawArea = false;
  bool FLinksPoints = false;
  bool FInvertedStairs = false;
  Integer FLineHeight = 0;
  std::unique_ptr<TChartHiddenPen> FOutLine;
  std::unique_ptr<TSeriesPointer> FPointer;
  std::unique_ptr<TPlotShadow> FShadow;
  TCustomSeriesStack FStacked = cssNone;
  bool FStairs = false;
  TPlotTransparency FTransparency = 0;
  std::unique_ptr<TPlotGradient> FGradient;
  bool FClickableLine = true;
};

class TLineSeries : public TCustomSeries {
  SURVEY_CLASS(TLineSeries, TCustomSeries)
public:
  explicit TLineSeries(TComponent* AOwner);
  std::vector<std::string> ListGalleryVariants() const override;
  void ApplyGalleryVariant(Integer Variant) override;
  void PrepareLegendCanvas(Integer Index, TColor& BackColor, TChartBrushStyle& BrushStyle) override;
  void TakeSettingsFrom(TPersistent* Source) override;
  static void Publish(TPublisher<TLineSeries>& P);
};

// X is the mandatory list: X drawn on the horizontal axis, points ordered by Y.
class THorizLineSeries : public TLineSeries {
  SURVEY_CLASS(THorizLineSeries, TLineSeries)
public:
  explicit THorizLineSeries(TComponent* AOwner);
  void PaintPointMark(Integer Index, const std::string& Text, TSeriesMarkPosition* Position) override;
  Integer MarkCalloutDistance() override;
};

class TPointSeries : public TCustomSeries {
  SURVEY_CLASS(TPointSeries, TCustomSeries)
public:
  explicit TPointSeries(TComponent* AOwner);
  std::string EditorClassName() const override { return "TSeriesPointerEditor"; }
  std::vector<std::string> ListGalleryVariants() const override;
  void ApplyGalleryVariant(Integer Variant) override;
  void SetColorEachPoint(bool Value) override;
  // The pointer's transparency.
  TPlotTransparency Transparency() const override { return FPointer->Transparency(); }
  void SetTransparency(TPlotTransparency Value) override { FPointer->SetTransparency(Value); }
  virtual bool OffersPointerGalleryVariants() const { return true; }
  void PrepareGalleryPreview(bool Colorful) override;
  void TakeSettingsFrom(TPersistent* Source) override;
  static void Publish(TPublisher<TPointSeries>& P);

private:
  void ApplyPointDefaults();
};

// --- Registration and the settings string -----------------------------------------------------

// Enters the standard series types of this unit into RegisteredSeriesTypes
// (page "Standard"); repeated calls add nothing.
void RegisterSeriesClasses();

// The "~"-separated appearance of a series; "" for null.
std::string SeriesToSettingsString(TChartSeries* Series);
// Applies a settings string. False when the series or the text is absent,
// and when the string was refused (too short, another series type, an error
// series) so that nothing was applied.
bool SeriesFromSettingsString(TChartSeries* Series, const std::string& Text);

// Start-up of the series library: the series and tool classes for streaming,
// the gallery entries and the tool registry, the settings-string hook of the
// series base. Call once at program start, after the engine's start-up.
void RegisterChartSeriesClasses();

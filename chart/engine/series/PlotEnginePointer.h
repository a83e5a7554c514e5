#pragma once
// The series pointer: the shape drawn at each point.
#include "chart/engine/series/PlotEngineChartSeries.h"

SURVEY_ENUM(TSeriesPointerStyle, psRectangle, psCircle, psTriangle, psDownTriangle, psCross, psDiagCross, psStar,
            psDiamond, psSmallDot, psNothing, psLeftTriangle, psRightTriangle);

// Where a point falls in the chart's pixels, between them.
struct TPointerPlace {
  Double X = 0, Y = 0;
};

class TSeriesPointer : public TPlotCustomShapeBrushPen {
  SURVEY_CLASS(TSeriesPointer, TPlotCustomShapeBrushPen)
public:
  explicit TSeriesPointer(TChartSeries* Series = nullptr);
  ~TSeriesPointer() override;

  bool Dark3D() const { return FDark3D; }
  void SetDark3D(bool Value);
  bool Draw3D() const { return FDraw3D; }
  void SetDraw3D(bool Value);
  TPlotGradient* Gradient() const { return FGradient.get(); }
  void SetGradient(TPlotGradient* Value) { FGradient->Assign(Value); }
  Integer HorizSize() const { return FHorizSize; }
  void SetHorizSize(Integer Value);
  Integer VertSize() const { return FVertSize; }
  void SetVertSize(Integer Value);
  bool InflateMargins() const { return FInflateMargins; }
  void SetInflateMargins(bool Value);
  TSeriesPointerStyle Style() const { return FStyle; }
  void SetStyle(TSeriesPointerStyle Value);
  TPlotTransparency Transparency() const { return FTransparency; }
  void SetTransparency(TPlotTransparency Value);
  TColor PointerColor() const { return FBrush->Color(); }
  void ChangePointerColor(TColor Value) { FBrush->SetColor(Value); }
  TChartSeries* Series() const { return FSeries; }

  // The gradient keeps its own end colour (callouts).
  bool KeepGradientEnd = false;
  // False for pointers whose size their owner decides (editors hide the size).
  bool SizeEditable = true;
  // The colour the series types prepared last.
  TColor LastColor = clDefault;
  // The most half width and half height the owner lets this paint draw
  // (pixels of the window): points too close for the pointer's own size are
  // drawn smaller, a single pixel each at 0. Negative: the pointer's sizes.
  Integer SizeLimit = -1;

  void TakeSettingsFrom(TPersistent* Source) override;
  void InflateHorizMargins(Integer& Left, Integer& Right);
  void InflateVertMargins(Integer& Top, Integer& Bottom);
  void PrepareCanvas(TCanvas3D* Canvas, TColor Colour);
  void PrepareForOwnColor();
  // At X, Y of the chart; where the chart scales its marks (MarkScale), at
  // Exact when given: where the point falls between the chart's units.
  void DrawOnParentChart(Integer X, Integer Y, TColor Colour, TSeriesPointerStyle Style,
                         const TPointerPlace* Exact = nullptr);
  void DrawOnParentChart(Integer X, Integer Y, TColor Colour) { DrawOnParentChart(X, Y, Colour, FStyle); }
  void DrawStyledShape(TCanvas3D* Canvas, bool Is3D, Integer X, Integer Y, Integer H, Integer V, TColor Colour,
                       TSeriesPointerStyle Style);

  static void Publish(TPublisher<TSeriesPointer>& P);

protected:
  void Repaint();
  TCustomAxisPanel* Chart() const;
  void FillGradient(TCanvas3D* Canvas, bool Is3D, Integer Left, Integer Top, Integer Right, Integer Bottom,
                    Integer X, Integer Y, TColor Colour, TSeriesPointerStyle Style);
  TChartSeries* FSeries;
  bool FDark3D = true, FDraw3D = true;
  std::unique_ptr<TPlotGradient> FGradient;
  Integer FHorizSize = 4, FVertSize = 4;
  bool FInflateMargins = true;
  TSeriesPointerStyle FStyle = psRectangle;
  TPlotTransparency FTransparency = 0;
};

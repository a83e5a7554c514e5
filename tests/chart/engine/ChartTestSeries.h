#pragma once
// A minimal line series for the chart tests: joins its points with the
// series pen colour, answers a point within 3 pixels, and can be told to
// fail while it paints.
#include "ChartEngineTestSupport.h"

#include "chart/engine/panel/Chart.h"
#include "chart/engine/canvas/PlotHtml.h"

#include <cstdlib>
#include <stdexcept>

class TTestLineSeries : public TChartSeries {
  SURVEY_CLASS(TTestLineSeries, TChartSeries)
public:
  explicit TTestLineSeries(TComponent* AOwner) : TChartSeries(AOwner) {}
  void PrepareValuesDrawing() override {
    TChartSeries::PrepareValuesDrawing();
    TCanvas3D* C = ParentChart()->Canvas3D();
    C->Pen()->SetStyle(psSolid);
    C->Pen()->SetWidth(1);
    C->Pen()->SetColor(SeriesColor());
    FFirst = true;
  }
  void PaintPointAt(Integer Index) override {
    if (FailWhilePainting) throw std::runtime_error("series failed");
    TCanvas3D* C = ParentChart()->Canvas3D();
    const Integer X = XValueToScreen(XValueAt(Index)), Y = YValueToScreen(YValueAt(Index));
    if (FFirst) C->MoveTo3D(X, Y, MiddleZ);
    else C->LineTo3D(X, Y, MiddleZ);
    FFirst = false;
  }
  Integer PointIndexAtPixel(Integer X, Integer Y) override {
    for (Integer I = 0; I < PointCount(); ++I)
      if (std::abs(XValueToScreen(XValueAt(I)) - X) <= 3 && std::abs(YValueToScreen(YValueAt(I)) - Y) <= 3)
        return I;
    return -1;
  }
  bool FailWhilePainting = false;

private:
  bool FFirst = true;
};

// A 2-D chart without bevels on a white background, drawn into bitmaps.
struct TChartRig {
  explicit TChartRig(Integer W = 400, Integer H = 300) : Width(W), Height(H) {
    StartChartEngineForTests();
    PlotHtmlStartup();
    PlotEngineStartup();
    Chart = std::make_unique<TChart>(nullptr);
    Chart->SetBevelOuter(bvNone);
    Chart->SetColor(clWhite);
    Chart->SetView3D(false);
    Chart->SetBounds(0, 0, W, H);
  }
  TTestLineSeries* AddLine(std::initializer_list<std::pair<Double, Double>> Points, TColor Color = clDefault) {
    auto* S = new TTestLineSeries(Chart.get());
    S->SetParentChart(Chart.get());
    if (Color != clDefault) S->SetSeriesColor(Color);
    for (const auto& [X, Y] : Points) S->AppendXY(X, Y);
    return S;
  }
  // Draws the chart and keeps the picture; the chart keeps its layout.
  TBitmap* Draw() {
    Picture.reset(Chart->RenderBitmap(clWhite, {0, 0, Width, Height}, pf24bit));
    return Picture.get();
  }
  TColor Px(Integer X, Integer Y) { return static_cast<TColor>(Picture->Image()->GetColor(X, Y)); }
  // Pixels of exactly Color inside R.
  Integer Count(TColor Color, const TRect& R) {
    Integer N = 0;
    for (Integer Y = std::max(0, R.Top); Y < std::min(Height, R.Bottom); ++Y)
      for (Integer X = std::max(0, R.Left); X < std::min(Width, R.Right); ++X)
        if (Px(X, Y) == Color) ++N;
    return N;
  }
  Integer Width, Height;
  std::unique_ptr<TChart> Chart;
  std::unique_ptr<TBitmap> Picture;
};

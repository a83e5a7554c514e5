#pragma once
// A chart control for the tool tests: flat, 220 x 220, no legend or titles,
// the plot rectangle (10, 10)-(210, 210) with both axes fixed to 0..10 (value v
// at pixel 10 + 20 v across and 210 - 20 v down). Its screen is a bitmap:
// what a paint presents and what the tools draw outside a paint land there.
#include "SeriesTestSupport.h"

#include "chart/engine/panel/Chart.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Metafile.h"

#include <initializer_list>
#include <memory>
#include <utility>

struct TToolRig {
  TToolRig() {
    StartSeriesLibraryForTests();
    Chart = std::make_unique<TChart>(nullptr);
    Chart->SetBounds(0, 0, 220, 220);
    Chart->SetBevelOuter(bvNone);
    Chart->SetColor(clWhite);
    Chart->SetView3D(false);
    Chart->SetAxisVisible(false);
    Chart->Legend()->SetVisible(false);
    Chart->Title()->SetVisible(false);
    Chart->BackWall()->SetTransparent(true);
    Chart->Frame()->SetVisible(false);
    Chart->SetMarginUnits(muPixels);
    for (Integer I = 0; I < 4; ++I) Chart->SetMarginValue(I, 10);
    Chart->BottomAxis()->SetFixedRange(0, 10);
    Chart->LeftAxis()->SetFixedRange(0, 10);
    Screen.SetPixelFormat(pf24bit);
    Screen.SetSize(220, 220);
    Chart->SetDeviceCanvas(Screen.Canvas());
  }
  TLineSeries* AddLine(std::initializer_list<std::pair<Double, Double>> Points) {
    auto* S = new TLineSeries(Chart.get());
    S->SetParentChart(Chart.get());
    for (const auto& [X, Y] : Points) S->AppendXY(X, Y);
    return S;
  }
  template <class T>
  T* AddTool() {
    auto* Tool = new T(Chart.get());
    Chart->Tools()->AddTool(Tool);
    return Tool;
  }
  // Paints the chart onto its screen, as a repaint of the window does.
  void Paint() {
    std::unique_ptr<TBitmap> B(Chart->RenderBitmap(clWhite, {0, 0, 220, 220}, pf24bit));
    Screen.Canvas()->Draw(0, 0, B.get());
  }
  TColor Px(Integer X, Integer Y) const { return static_cast<TColor>(Screen.Image()->GetColor(X, Y)); }
  // The chart's metafile (its export) played over white.
  std::unique_ptr<TBitmap> ExportedAndPlayed() const {
    std::unique_ptr<TMetafile> Meta(Chart->RenderMetafile(true, {0, 0, 220, 220}));
    return PlayedOverWhite(*Meta);
  }
  // A metafile played over white at the chart's size.
  static std::unique_ptr<TBitmap> PlayedOverWhite(TMetafile& Meta) {
    auto Played = std::make_unique<TBitmap>();
    Played->SetPixelFormat(pf24bit);
    Played->SetSize(220, 220);
    PatBlt(Played->Canvas()->Handle(), 0, 0, 220, 220, WHITENESS);
    PlayEnhMetaFile(Played->Canvas()->Handle(), Meta.Handle(), {0, 0, 220, 220});
    return Played;
  }
  // Pixels where the screen differs from Other.
  Integer Differences(const TBitmap& Other) const {
    Integer N = 0;
    for (Integer Y = 0; Y < 220; ++Y)
      for (Integer X = 0; X < 220; ++X)
        if (Screen.Image()->GetColor(X, Y) != Other.Image()->GetColor(X, Y)) ++N;
    return N;
  }
  std::unique_ptr<TBitmap> Snapshot() const {
    auto B = std::make_unique<TBitmap>();
    B->SetPixelFormat(pf24bit);
    B->SetSize(220, 220);
    B->Canvas()->Draw(0, 0, const_cast<TBitmap*>(&Screen));
    return B;
  }
  void Down(Integer X, Integer Y, TMouseButton Button = mbLeft) { Chart->ProcessMouseDown(Button, {}, X, Y); }
  void Move(Integer X, Integer Y) { Chart->ProcessMouseMove({}, X, Y); }
  void Up(Integer X, Integer Y, TMouseButton Button = mbLeft) { Chart->ProcessMouseUp(Button, {}, X, Y); }
  static Integer XPx(Double V) { return 10 + static_cast<Integer>(20 * V); }
  static Integer YPx(Double V) { return 210 - static_cast<Integer>(20 * V); }

  std::unique_ptr<TChart> Chart;
  TBitmap Screen;
};

/*
 * Builds a flat chart panel in memory, lets a test hang series on it, renders it to a bitmap and
 * reads single pixels back. The library is started before the panel is made, and Draw replaces the
 * bitmap that Px reads, so a test must call Draw before Px and again after a change it wants to
 * see. ColorNear then judges such a pixel.
 */
#pragma once
// Shared by the series tests: the chart library's start-up once per run and a
// flat chart whose plot rectangle is (10, 10)-(210, 210) with both axes fixed
// to 0..10, so value v lies at pixel 10 + 20 v across and 210 - 20 v down.
#include "chart/engine/texts/PlotConst.h"
#include "chart/engine/PlotEngine.h"
#include "chart/engine/canvas/PlotHtml.h"
#include "chart/series/PlotTools.h"
#include "chart/series/Series.h"
#include "tests/support/ChartLibrary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

struct TChartRig {
  TChartRig() {
    StartSeriesLibraryForTests();
    Chart = std::make_unique<TCustomAxisPanel>(nullptr);
    Chart->SetBevelOuter(bvNone);
    Chart->SetColor(clWhite);
    Chart->SetView3D(false);
    Chart->SetAxisVisible(false);
    Chart->SetMarginUnits(muPixels);
    for (Integer I = 0; I < 4; ++I) Chart->SetMarginValue(I, 10);
    Chart->BottomAxis()->SetFixedRange(0, 10);
    Chart->LeftAxis()->SetFixedRange(0, 10);
  }
  template <class T>
  T* Add() {
    auto* S = new T(Chart.get());
    S->SetParentChart(Chart.get());
    return S;
  }
  void Draw() { Bmp.reset(Chart->RenderBitmap(clWhite, {0, 0, 220, 220}, pf24bit)); }
  TColor Px(Integer X, Integer Y) const { return static_cast<TColor>(Bmp->Image()->GetColor(X, Y)); }
  // The cast cuts the fraction off: 2.53 gives 20 * 2.53 = 50.6, so XPx is 60 and YPx is 160.
  static Integer XPx(Double V) { return 10 + static_cast<Integer>(20 * V); }
  static Integer YPx(Double V) { return 210 - static_cast<Integer>(20 * V); }
  std::unique_ptr<TCustomAxisPanel> Chart;
  std::unique_ptr<TBitmap> Bmp;
};

// Each channel is held to the tolerance by itself, limit included: within 2, (193, 189, 255) still
// matches (191, 191, 255).
inline ::testing::AssertionResult ColorNear(TColor Actual, TColor Expected, Integer Tolerance) {
  const COLORREF A = static_cast<COLORREF>(Actual), E = static_cast<COLORREF>(Expected);
  if (std::abs(GetRValue(A) - GetRValue(E)) <= Tolerance && std::abs(GetGValue(A) - GetGValue(E)) <= Tolerance &&
      std::abs(GetBValue(A) - GetBValue(E)) <= Tolerance)
    return ::testing::AssertionSuccess();
  char Buf[96];
  std::snprintf(Buf, sizeof Buf, "colour %06X, expected %06X within %d", A & 0xFFFFFF, E & 0xFFFFFF, Tolerance);
  return ::testing::AssertionFailure() << Buf;
}

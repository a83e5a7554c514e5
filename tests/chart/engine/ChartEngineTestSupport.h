#pragma once
// Shared by the chart engine tests: the library's start-up once per run, and
// a chart canvas drawing on a white 24-bit bitmap.
#include "chart/engine/canvas/PlotCanvas.h"
#include "chart/engine/procs/PlotProcs.h"
#include "tests/support/ChartLibrary.h"
#include "tests/support/InkBounds.h"

#include <gtest/gtest.h>

#include <cstdlib>

struct TCanvasRig {
  explicit TCanvasRig(Integer W = 200, Integer H = 200) : Width(W), Height(H) {
    StartChartEngineForTests();
    Bmp.SetPixelFormat(pf24bit);
    Bmp.SetSize(W, H);
    Canvas.ApplyBuffered(false);
  }
  // Starts an unbuffered frame over the whole bitmap.
  void Frame(bool Is3D, Integer Depth = 0) {
    Canvas.BeginFrame(Bmp.Canvas(), &Options, {0, 0, Width, Height}, Is3D, clWhite);
    Canvas.CenterProjection(Depth, {0, 0, Width, Height});
    Canvas.ResetDrawingState();
  }
  // Read from the pixels themselves: the device answers nothing outside its clip.
  TColor Px(Integer X, Integer Y) { return static_cast<TColor>(Bmp.Image()->GetColor(X, Y)); }
  // The bounding box of the pixels that are not white (empty when none).
  TRect InkBounds() {
    return ::InkBounds(Width, Height, [this](Integer X, Integer Y) { return Px(X, Y) != clWhite; });
  }
  Integer Width, Height;
  TBitmap Bmp;
  TPlotCanvas3D Canvas;
  TView3DOptions Options;
};

// Colours equal within Tolerance on every channel.
inline ::testing::AssertionResult ColorNear(TColor Actual, TColor Expected, Integer Tolerance) {
  const COLORREF A = static_cast<COLORREF>(Actual), E = static_cast<COLORREF>(Expected);
  const bool Ok = std::abs(GetRValue(A) - GetRValue(E)) <= Tolerance &&
                  std::abs(GetGValue(A) - GetGValue(E)) <= Tolerance &&
                  std::abs(GetBValue(A) - GetBValue(E)) <= Tolerance;
  if (Ok) return ::testing::AssertionSuccess();
  char Buf[96];
  std::snprintf(Buf, sizeof Buf, "colour %06X, expected %06X within %d", A & 0xFFFFFF, E & 0xFFFFFF, Tolerance);
  return ::testing::AssertionFailure() << Buf;
}

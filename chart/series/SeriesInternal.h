#pragma once
// Helpers shared by the series units' sources (not part of their interface).
#include "chart/engine/PlotEngine.h"

// A transparency blend over a fill, finished on every exit; nothing at 0 %.
// Pens drawn after it stay opaque.
class TFillBlend {
public:
  TFillBlend(TCanvas3D* Canvas, const TRect& Rect, Integer Transparency) : FCanvas(Canvas) {
    if (Transparency > 0) FBlend = Canvas->StartBlend(Rect, Transparency);
  }
  ~TFillBlend() {
    if (FBlend) FCanvas->FinishBlend(FBlend);
  }
  TFillBlend(const TFillBlend&) = delete;
  TFillBlend& operator=(const TFillBlend&) = delete;

private:
  TCanvas3D* FCanvas;
  TPlotBlend* FBlend = nullptr;
};

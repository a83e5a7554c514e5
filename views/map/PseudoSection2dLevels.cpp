// The contour map's colours and levels: the colour limits from the
// vertices' values, the levels and their colours from the limits, and the
// colour bar beside the map.
#include "views/map/PseudoSection2dLevels.h"
#include "views/map/PseudoSection2dContours.h"
#include "views/map/gradsetupun.h"

#include "chart/engine/canvas/PlotCanvas.h"
#include "survey/Supermath2d.h"

#include "platform/graphics/Graphics.h"
#include "platform/rtl/RtlMath.h"
#include "platform/rtl/ScopeGuard.h"

#include <algorithm>
#include <cmath>

TMapLevels::TMapLevels() = default;
TMapLevels::~TMapLevels() = default;

void TMapLevels::MakePalettes() {
  FNamedColours = BuildNamedColours();
  FFill = std::make_unique<TGradPalette>();
  FLine = std::make_unique<TGradPalette>();
  FBarFont = std::make_unique<TPlotFont>();
  FBarFont->SetName("Small fonts");
  FBarFont->SetSize(7);
}

void TMapLevels::SetDefaults() {
  FShowColorBar = true;
  FLogColorScale = false;
  FFill->Colors = {0xFF0000, 0x008000, 0x00FFFF, 0x0000FF};
  FFill->Positions.clear();
  FLine->Colors = {0xFF0000, 0x0000FF};
  FLine->Positions.clear();
  FLevelCount = 15;
}

void TMapLevels::RenewLimits(const ar3d& Vertices, Integer N) {
  if (!RobustLimits(Vertices, N, FRobustMin, FRobustMax)) return;
  ChooseColorLimits(FFixedLimits, FLogColorScale, FRobustMin, FRobustMax, FUserMin, FUserMax, FColorMin, FColorMax);
  // Limits widened from one value (a flat set): the colour bar shows that value.
  const bool Narrow = OneValue(FRobustMin, FRobustMax);
  const bool Robust = FUserMin == FRobustMin && FUserMax == FRobustMax;
  FFlatValue = Narrow && Robust ? Midpoint(FRobustMin, FRobustMax) : NoDataValue;
}

void TMapLevels::Compute(const ar3d& Vertices, Integer Count, Integer TriangleCount) {
  if (FLevelCount < 1 || TriangleCount <= 2 || Count < 2) return;
  FLevelCount = std::min(FLevelCount, MaxLevelCount);
  if (static_cast<Integer>(FLevels.size()) != FLevelCount) FCustomLevels = false;
  if (!(FFixedLimits && FCustomLevels)) FLevels = EvenLevels(FColorMin, FColorMax, FLevelCount, FLogColorScale);
  FLevels.resize(static_cast<size_t>(FLevelCount));
  FFillColors.resize(static_cast<size_t>(FLevelCount) + 1);
  FLineColors.resize(static_cast<size_t>(FLevelCount));
  FLevelLines.resize(static_cast<size_t>(FLevelCount), true);
  if (!FCustomLevels) {
    FLevelLines.assign(static_cast<size_t>(FLevelCount), true);
    FLineStyles.clear();
    FFillColors = FFill->LevelColors(FLevelCount);
    FLineColors = FLine->LevelColors(FLevelCount - 1);
  }
  // Values lying on a level are moved off it for contouring only: the
  // vertices keep what was measured (exports write it).
  FContourValues = ContourValues(Vertices, Count, FLevels);
  if (FFlatValue != NoDataValue) {
    // A flat set is one value, and the map shows it as its colour bar does:
    // in one band, without an isoline. A level may lie at the value itself
    // (on a logarithmic scale the middle level does), and values that differ
    // in their last digits would fall on both sides of it: every value as
    // close to the flat one as the set is narrow is contoured as one value,
    // inside the band the bar shows. Values beyond that keep their own.
    const Double Precision = NarrowSpan * std::max(std::fabs(FRobustMin), std::fabs(FRobustMax));
    const Double Drawn = FlatContourValue();
    const Integer N = std::min<Integer>(Count, static_cast<Integer>(FContourValues.size()) - 1);
    for (Integer I = 1; I <= N; ++I)
      if (std::fabs(Vertices[static_cast<size_t>(I)].value - FFlatValue) <= Precision)
        FContourValues[static_cast<size_t>(I)] = Drawn;
  }
}

size_t TMapLevels::FlatBand() const {
  const auto Band = static_cast<size_t>(std::lower_bound(FLevels.begin(), FLevels.end(), FFlatValue) - FLevels.begin());
  return FFillColors.empty() ? 0 : std::min(Band, FFillColors.size() - 1);
}

Double TMapLevels::FlatContourValue() const {
  // The flat value itself, unless it lies on a level (or so near one that
  // a value interpolated across a triangle could round past it): then the
  // middle of its band, or a level's spacing beyond the outer level.
  const size_t Band = FlatBand(), N = FLevels.size();
  const auto Near = [this](Double Level) { return std::fabs(FFlatValue - Level) <= 1e-9 * std::fabs(Level); };
  const bool OnLevel = (Band < N && Near(FLevels[Band])) || (Band > 0 && Band - 1 < N && Near(FLevels[Band - 1]));
  if (!OnLevel || N == 0) return FFlatValue;
  const Double Spacing = N > 1 ? (FLevels[N - 1] - FLevels[0]) / static_cast<Double>(N - 1) : std::max(std::fabs(FLevels[0]), 1.0);
  // Beyond an outer level near the largest double, the value itself.
  const auto Finite = [this](Double V) { return std::isfinite(V) ? V : FFlatValue; };
  if (Band == 0) return Finite(FLevels[0] - Spacing / 2);
  if (Band >= N) return Finite(FLevels[N - 1] + Spacing / 2);
  return Midpoint(FLevels[Band - 1], FLevels[Band]);
}

TMapLevelSet TMapLevels::LevelSet() const {
  TMapLevelSet S;
  S.Levels.assign(FLevels.begin(), FLevels.end());
  S.LineColors.assign(FLineColors.begin(), FLineColors.end());
  S.LineFlags.assign(FLevelLines.begin(), FLevelLines.end());
  S.LineStyles = FLineStyles;
  S.FillColors.assign(FFillColors.begin(), FFillColors.end());
  return S;
}

void TMapLevels::DrawColorBar(Integer X0, Integer Y0, TCanvas* Canvas, const std::string& Title, Integer Height,
                              Integer Width, bool SmoothRamp, const TTitleWriter& WriteTitle) {
  if (FLineColors.empty() || FFillColors.empty() || Height <= 0) return;
  Canvas->Pen()->SetMode(pmCopy);
  // The bar's texts keep their height in the chart's pixels, as the chart's
  // own texts do: a printer's canvas maps those pixels onto the page, where
  // a size in points would be taken at the printer's resolution and come out
  // several times too large (and cut off at the page's edge). The title's
  // own sizes (a subscript's "size=-3") are points as well: while the bar
  // is drawn the canvas counts points at the chart's resolution, so that
  // the title's runs keep the sizes the window shows.
  const Integer CanvasPpi = Canvas->Font()->PixelsPerInch();
  TScopeGuard RestorePpi([&] { Canvas->Font()->SetPixelsPerInch(CanvasPpi); });
  Canvas->Font()->SetPixelsPerInch(FBarFont->PixelsPerInch());
  Canvas->Font()->Assign(FBarFont.get());
  Canvas->Font()->SetHeight(FBarFont->Height());
  Canvas->Pen()->SetColor(clBlack);
  Canvas->Pen()->SetStyle(psSolid);
  const Integer H = std::abs(Canvas->TextHeight("123"));
  const Integer N = static_cast<Integer>(FFillColors.size());
  const Double Step = static_cast<Double>(Height) / N;
  // In Smooth mode the bar shows the texture's continuous ramp, the colour
  // that the map gives each value (the bands until the texture is built).
  if (FFlatValue != NoDataValue) {
    // A flat set is one colour: the bar shows it with its value.
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(FFillColors[FlatBand()]);
    Canvas->FillRect(TRect{X0, Y0, X0 + Width, Y0 + Height});
    Canvas->Brush()->SetStyle(bsClear);
    Canvas->MoveTo(X0 + Width, Y0 + Height / 2);
    Canvas->LineTo(X0 + Width + 3, Y0 + Height / 2);
    Canvas->TextOut(X0 + Width + 6, Y0 + Height / 2 - H / 2, NumberToText(FFlatValue, 4, true));
  }
  const Integer Bands = FFlatValue != NoDataValue ? 0 : N;
  const arofintM& Table = FFill->Table;
  const bool Ramp = SmoothRamp && !Table.empty();
  const Integer RampSize = static_cast<Integer>(Table.size());
  Double LastBottom = -10;
  for (Integer R = 0; R < Bands; ++R) {
    const Integer B = N - 1 - R;  // the top band is the highest
    const Integer Top = static_cast<Integer>(Round(Y0 + R * Step)), Bottom = static_cast<Integer>(Round(Y0 + (R + 1) * Step));
    if (Ramp) {
      // Smooth mode: each row in the texture colour of its place on the bar,
      // filled (a page's mapping makes a row several dots high).
      Canvas->Brush()->SetStyle(bsSolid);
      for (Integer Y = Top; Y < Bottom; ++Y) {
        const Double T = 1 - (Y - Y0 + 0.5) / Height;
        const Integer Entry = std::clamp(static_cast<Integer>(std::floor(T * RampSize)), 0, RampSize - 1);
        Canvas->Brush()->SetColor(static_cast<TColor>(Table[static_cast<size_t>(Entry)]));
        Canvas->FillRect(TRect{X0, Y, X0 + Width, Y + 1});
      }
    } else {
      Canvas->Brush()->SetStyle(bsSolid);
      Canvas->Brush()->SetColor(FFillColors[static_cast<size_t>(B)]);
      Canvas->FillRect(TRect{X0, Top, X0 + Width, Bottom});
    }
    if (R == 0 || B >= static_cast<Integer>(FLineColors.size()) || B >= static_cast<Integer>(FLevels.size())) continue;
    const Double YR = Y0 + R * Step;
    const Integer Tick = static_cast<Integer>(Round(YR));
    Canvas->Pen()->SetColor(FLineColors[static_cast<size_t>(B)]);
    Canvas->MoveTo(X0 + Width, Tick);
    Canvas->LineTo(X0 + Width + 3, Tick);
    if (YR - H / 2.0 >= LastBottom) {
      Canvas->Brush()->SetStyle(bsClear);
      Canvas->TextOut(X0 + Width + 6, static_cast<Integer>(Round(YR - H / 2.0)), LevelText(FLevels, B));
      LastBottom = YR + H / 2.0;
    }
  }
  Canvas->Font()->SetHeight(-static_cast<Integer>(std::lround((FBarFont->Size() + 2) * FBarFont->PixelsPerInch() / 72.0)));
  const Integer H2 = std::abs(Canvas->TextHeight("123"));
  Canvas->Brush()->SetStyle(bsClear);
  if (WriteTitle) WriteTitle(Canvas, X0, static_cast<Integer>(Round(Y0 - H2 - 3.0)), Title);
  Canvas->Pen()->SetColor(clBlack);
  Canvas->Pen()->SetStyle(psSolid);
  Canvas->Brush()->SetStyle(bsClear);
  Canvas->Rectangle(X0, Y0, X0 + Width, Y0 + Height);
}

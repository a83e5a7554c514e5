// The plan graphs' value bands drawn into the map image tool's picture, and
// the colour bar beside the legend.
#include "views/plangraphs/Graph112Internal.h"
#include "views/plangraphs/BandRaster.h"
#include "platform/classes/Workers.h"
#include "platform/graphics/Gdi.h"
#include "views/map/PseudoSection2d.h"

#include "chart/series/ErrorBar.h"
#include "chart/series/PlotTools.h"
#include "survey/Supermath2d.h"

#include <algorithm>
#include <cstdint>
#include <cmath>

// --- colours ----------------------------------------------------------------------------------------

void setting::BuildColorTexture() {
  FBandsKey.clear();
  RebuildRamp();
  FBandColours.assign(256, clWhite);
  for (size_t I = 0; I < 256 && I < FRampColors.size(); ++I) FBandColours[I] = FRampColors[I];
}

// --- bands -------------------------------------------------------------------------------------------

namespace {
// The axes' units per pixel of a series; false when an axis has no extent.
bool SeriesUnitsPerPixel(TChartSeries* Series, Double& X, Double& Y) {
  TChartAxis* HA = Series->ActiveHorizAxis;
  TChartAxis* VA = Series->ActiveVertAxis;
  if (!HA || !VA || HA->ScaleStart() == HA->ScaleEnd() || VA->ScaleStart() == VA->ScaleEnd()) return false;
  X = std::fabs((HA->Maximum() - HA->Minimum()) / (HA->ScaleStart() - HA->ScaleEnd()));
  Y = std::fabs((VA->Maximum() - VA->Minimum()) / (VA->ScaleStart() - VA->ScaleEnd()));
  return true;
}
}  // namespace

void setting::RenderBands() {
  if (!FImageTool) return;
  auto* Picture = dynamic_cast<TBitmap*>(FImageTool->Picture()->Graphic());
  if (!Picture || Picture->Width() == 0) return;
  if (FMode == 1) {
    PlaceLineLabels();
    return;
  }
  if (FImageWidth <= 0 || FImageHeight <= 0) return;
  if (FBandColours.empty()) BuildColorTexture();
  std::vector<Double> Key = BandsKey();
  Key.push_back(static_cast<Double>(reinterpret_cast<uintptr_t>(Picture)));
  Key.push_back(Picture->Width());
  Key.push_back(Picture->Height());
  if (!FBandsKey.empty() && Key == FBandsKey) {
    PlaceLineLabels();
    return;
  }
  FBandsKey.clear();
  PlaceLineLabels();

  // The active line series in the chart's order (a marked line lies last,
  // on top of the others).
  std::vector<std::pair<Integer, TChartSeries*>> Drawn;
  if (FChart)
    for (Integer I = 0; I < FChart->SeriesTotal(); ++I) {
      TChartSeries* S = FChart->SeriesAt(I);
      if (!S->Active() || !dynamic_cast<TCustomErrorSeries*>(S)) continue;
      const auto It = std::find(FLineSeries.begin(), FLineSeries.end(), S);
      if (It == FLineSeries.end()) continue;
      const auto Line = static_cast<Integer>(It - FLineSeries.begin());
      if (Line >= LineCount()) continue;
      Double X, Y;
      if (!SeriesUnitsPerPixel(S, X, Y)) continue;
      FUnitsPerPixelX = X;
      FUnitsPerPixelY = Y;
      Drawn.emplace_back(Line, S);
    }

  // The picture's bands are drawn to the image's size; a picture of
  // another size keeps its top-left part of them.
  const Integer W = std::min(FImageWidth, Picture->Width()), H = std::min(FImageHeight, Picture->Height());
  try {
    if (Picture->PixelFormat() != pf24bit && Picture->PixelFormat() != pf32bit) Picture->SetPixelFormat(pf24bit);
    std::vector<Byte*> Rows(static_cast<size_t>(H));
    for (Integer R = 0; R < H; ++R) Rows[static_cast<size_t>(R)] = static_cast<Byte*>(Picture->ScanLine(R));
    TBandRaster Raster;
    std::array<TColor, 256> Ramp{};
    std::copy_n(FBandColours.begin(), 256, Ramp.begin());
    Raster.SetRamp(Ramp);
    Raster.SetBlend(FTransparency > 0);
    Raster.SetTarget(W, H, Rows.data(), Picture->PixelFormat() == pf32bit ? 4 : 3);
    const unsigned Workers = MachineWorkers();
    Raster.Clear(Workers);
    // A few lines at a time: their polygons and lines are made side by side,
    // then the picture's strips are drawn side by side, each strip taking
    // the lines in the chart's order. The batches are used again round
    // after round, so that a million stations do not fill fresh memory.
    const size_t Round = std::max<size_t>(2, static_cast<size_t>(Workers));
    std::vector<std::vector<TRasterBatch>> Slots(std::min(Round, Drawn.size()));
    std::vector<const TRasterBatch*> Order;
    for (size_t First = 0; First < Drawn.size(); First += Round) {
      const size_t Count = std::min(Round, Drawn.size() - First);
      RunBlocks(static_cast<Integer>(Count), Workers, [&](Integer I, unsigned) {
        const auto& [Line, S] = Drawn[First + static_cast<size_t>(I)];
        AddSeriesBands(Line, S, H, Slots[static_cast<size_t>(I)]);
      });
      Order.clear();
      for (size_t I = 0; I < Count; ++I)
        for (const TRasterBatch& B : Slots[I]) Order.push_back(&B);
      Raster.Draw(Order, Workers);
    }
  } catch (const std::bad_alloc&) {
    FRenderError = "The plan graphs cannot be drawn: no memory for the bands of a " + std::to_string(FImageWidth) +
                   " x " + std::to_string(FImageHeight) + " pixel image";
    Say(FRenderError);
    return;
  }
  FRenderError.clear();
  TCanvas* Target = Picture->Canvas();
  Target->MoveTo(0, 0);
  Target->LineTo(0, 0);
  FBandsKey = std::move(Key);
}

std::vector<Double> setting::BandsKey() const {
  std::vector<Double> Key = {static_cast<Double>(FImageWidth), static_cast<Double>(FImageHeight), FOrigin,
                             FRangeMin, FRangeMax, FBandScale, static_cast<Double>(FTransparency),
                             static_cast<Double>(FSecondColor), FChart ? FChart->MarkScale : 1.0};
  if (FImageTool) {
    for (const TRect* R : {&FImageTool->PictureRect, &FImageTool->PicturePart})
      Key.insert(Key.end(), {static_cast<Double>(R->Left), static_cast<Double>(R->Top), static_cast<Double>(R->Right),
                             static_cast<Double>(R->Bottom)});
    Key.push_back(FImageTool->PartOnly ? 1.0 : 0.0);
  }
  if (!FChart) return Key;
  for (Integer I = 0; I < FChart->SeriesTotal(); ++I) {
    TChartSeries* S = FChart->SeriesAt(I);
    if (!S->Active() || !dynamic_cast<TCustomErrorSeries*>(S)) continue;
    auto* Bars = dynamic_cast<TCustomBarSeries*>(S);
    Key.insert(Key.end(), {static_cast<Double>(reinterpret_cast<uintptr_t>(S)), static_cast<Double>(S->SeriesColor()),
                           S->Pen()->Visible() ? 1.0 : 0.0, static_cast<Double>(S->Pen()->Style()),
                           Bars ? static_cast<Double>(Bars->BarTransparency()) : 0.0});
    for (TChartAxis* A : {S->ActiveHorizAxis, S->ActiveVertAxis})
      if (A) Key.insert(Key.end(), {A->Minimum(), A->Maximum(), static_cast<Double>(A->ScaleStart()),
                                    static_cast<Double>(A->ScaleEnd())});
  }
  return Key;
}

void setting::AddSeriesBands(Integer Line, TChartSeries* Series, Integer Height,
                             std::vector<TRasterBatch>& Batches) const {
  Double UnitsX, UnitsY;
  if (!SeriesUnitsPerPixel(Series, UnitsX, UnitsY)) return;
  // A band is as wide against the map on a page as in the window.
  UnitsX *= FChart->MarkScale;
  UnitsY *= FChart->MarkScale;
  TChartAxis* HA = Series->ActiveHorizAxis;
  TChartAxis* VA = Series->ActiveVertAxis;

  // Map coordinates to pixels of the band image, which the tool stretches
  // over its picture rectangle (or the part of it in view).
  const TRect& R = FImageTool->PartOnly ? FImageTool->PicturePart : FImageTool->PictureRect;
  const Double PW = std::abs(R.Right - R.Left), PH = std::abs(R.Bottom - R.Top);
  if (PW == 0 || PH == 0) return;
  const Double Left = std::min(R.Left, R.Right), Top = std::min(R.Top, R.Bottom);
  const Double SX = FImageWidth / PW, SY = FImageHeight / PH;
  // Pixel positions as single floats, as a renderer takes its corners.
  auto Corner = [&](const TBandVertex& V, bool Shaded) {
    return TRasterVertex{static_cast<float>((HA->ValueToFloatPixel(V.X) - Left) * SX),
                         static_cast<float>((VA->ValueToFloatPixel(V.Y) - Top) * SY),
                         Shaded ? static_cast<float>(TextureCoordinate(V.Value)) : 0.0f};
  };

  auto* Bars = dynamic_cast<TCustomBarSeries*>(Series);
  const auto Alpha = static_cast<Byte>(std::lround(255 * (1.0 - (Bars ? Bars->BarTransparency() : 0) / 100.0)));
  // The slot's batches are used again (their room kept); three at most, so
  // that references to them stay good while the others are added.
  Batches.reserve(3);
  size_t Used = 0;
  auto Next = [&](TRasterBatch::TKind Kind, TColor Colour, Byte BatchAlpha) -> TRasterBatch& {
    if (Used < Batches.size()) Batches[Used].Reset(Kind, Height, Colour, BatchAlpha);
    else Batches.emplace_back(Kind, Height, Colour, BatchAlpha);
    return Batches[Used++];
  };
  const size_t Stations = FLinePoints[static_cast<size_t>(Line)].size();

  // All fills of the line in one batch, its outlines after them.
  TRasterBatch& Fills = Next(TRasterBatch::rbPolygons, clWhite, Alpha);
  Fills.Reserve(Stations, 4 * Stations);
  const bool Outlined = Series->Pen()->Visible() && Series->Pen()->Style() != psClear;
  TRasterBatch* Outlines = nullptr;
  if (Outlined) {
    Outlines = &Next(TRasterBatch::rbLines, Series->SeriesColor(), Alpha);
    Outlines->Reserve(2 * Stations, 4 * Stations);
  }
  bool SecondOfCrossing = false;
  ForEachLineBand(Line, UnitsX, UnitsY, false, [&](const TBandVertex* P, size_t N) {
    TRasterVertex Corners[4];
    for (size_t K = 0; K < N; ++K) Corners[K] = Corner(P[K], true);
    Fills.AddPolygon(Corners, N);
    if (!Outlines) return;
    // The outer edge of every polygon and its base on the line: a crossing's
    // first triangle has it from its last corner back, the second from its
    // first corner to its last.
    Outlines->AddLine(Corners[0], Corners[1]);
    if (N == 3 && SecondOfCrossing) Outlines->AddLine(Corners[0], Corners[2]);
    else Outlines->AddLine(Corners[N - 1], Corners[N - 2]);
    SecondOfCrossing = N == 3 && !SecondOfCrossing;
  });

  const aroffloat3dM1& Points = FLinePoints[static_cast<size_t>(Line)];
  if (std::any_of(Points.begin(), Points.end(), [](const TPlanGraphPoint& P) { return P.SecondValue != NoDataValue; })) {
    TRasterBatch& Seconds = Next(TRasterBatch::rbLines, FSecondColor, 255);
    ForEachLineBand(Line, UnitsX, UnitsY, true, [&](const TBandVertex* P, size_t) {
      Seconds.AddLine(Corner(P[0], false), Corner(P[1], false));
    });
  }
  Batches.erase(Batches.begin() + static_cast<std::ptrdiff_t>(Used), Batches.end());
}

// --- colour bar ----------------------------------------------------------------------------------------

namespace {
void SetColorBarFont(TCanvas* Canvas) {
  Canvas->Font()->SetName("small fonts");
  // 6 points on the screen, as a height in the chart's pixels: a printer's
  // canvas maps those onto the page (a size in points would be taken at the
  // printer's resolution and print several times too large).
  Canvas->Font()->SetHeight(-8);
  Canvas->Font()->SetColor(clBlack);
}

// The maximum, the origin and the minimum as the bar writes them.
std::vector<std::string> ColorBarTexts(const setting& Renderer) {
  const bool Log = LogScaleFlags[static_cast<size_t>(Renderer.Quantity())] != 0;
  auto Shown = [&](Double V) { return Log ? std::pow(10.0, V) : V; };
  return DistinctNumberTexts({Shown(Renderer.RangeMax()), Shown(Renderer.Origin()), Shown(Renderer.RangeMin())});
}
}  // namespace

Integer ColorBarWidth(const setting& Renderer, TCanvas* Canvas, Integer BarWidth) {
  if (Renderer.RampColors().empty() || !Canvas) return 0;
  SetColorBarFont(Canvas);
  Integer Widest = 0;
  for (const std::string& T : ColorBarTexts(Renderer)) Widest = std::max(Widest, Canvas->TextWidth(T));
  return BarWidth + 5 + Widest;
}

void DrawColorBar(setting& Renderer, Integer X, TCanvas* Canvas, Integer BarWidth, Integer YOffset) {
  const arofintM& Ramp = Renderer.RampColors();
  if (Ramp.empty() || !Canvas || !Renderer.FChart) return;
  TRect L;
  Renderer.FChart->Legend()->CopyBoundsRect(L);
  const Integer X0 = X + L.Left, Y0 = YOffset + L.Bottom;
  // The bar ends with the plot of this paint (a page's is shorter than the
  // window's): below it, in the legend's column, the bottom axis writes its
  // title.
  const TRect& Plot = Renderer.FChart->PlotRect;
  const Integer Room = Plot.Bottom > Plot.Top ? Plot.Bottom - Y0 : Renderer.FChart->Height() - Y0 - 10;
  const Integer N = std::max(20, std::min(150, Room));
  const auto High = static_cast<Integer>(Ramp.size()) - 1;
  const Double Step = static_cast<Double>(High + 1) / N;
  Canvas->Pen()->SetMode(pmCopy);
  Canvas->Pen()->SetStyle(psSolid);
  Canvas->Pen()->SetWidth(1);
  // One value drawn in a colour of its own: the bar shows that colour.
  const TColor One = Renderer.OneValueColour();
  // Each row filled, not stroked: a page's mapping makes a row several dots
  // high, which a line of one dot would leave striped.
  Canvas->Brush()->SetStyle(bsSolid);
  for (Integer K = 0; K <= N; ++K) {
    const Integer I = std::min(High, std::max(0, High - static_cast<Integer>(std::lround(K * Step))));
    Canvas->Brush()->SetColor(One != clNone ? One : static_cast<TColor>(Ramp[static_cast<size_t>(I)]));
    Canvas->FillRect(TRect{X0, Y0 + K, X0 + BarWidth, Y0 + K + 1});
  }
  Canvas->Pen()->SetColor(clBlack);
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Brush()->SetColor(clWhite);
  SetColorBarFont(Canvas);
  const Integer Half = std::abs(Canvas->TextHeight("1")) / 2;
  const std::vector<std::string> Texts = ColorBarTexts(Renderer);
  auto Label = [&](Integer Row, const std::string& Text) {
    Canvas->TextOut(X0 + BarWidth + 5, Y0 + Row - Half, Text);
    Canvas->MoveTo(X0 + BarWidth, Y0 + Row);
    Canvas->LineTo(X0 + BarWidth + 3, Y0 + Row);
  };
  if (One != clNone) {
    const bool Log = LogScaleFlags[static_cast<size_t>(Renderer.Quantity())] != 0;
    const Double V = Renderer.OneValue();
    Label(static_cast<Integer>(std::lround(N / 2.0)), NumberToText(Log ? std::pow(10.0, V) : V, 4, true));
    return;
  }
  Label(0, Texts[0]);
  Label(static_cast<Integer>(std::lround(N / 2.0)), Texts[1]);
  Label(N, Texts[2]);
}

std::vector<std::string> DistinctNumberTexts(const std::vector<Double>& Values) {
  std::vector<std::string> Texts(Values.size());
  for (Integer Digits = 0; Digits <= 15; ++Digits) {
    for (size_t I = 0; I < Values.size(); ++I) Texts[I] = NumberToText(Values[I], Digits, true);
    bool Distinct = true;
    for (size_t I = 0; I < Values.size() && Distinct; ++I)
      for (size_t J = I + 1; J < Values.size() && Distinct; ++J)
        if (Values[I] != Values[J] && Texts[I] == Texts[J]) Distinct = false;
    if (Distinct) break;
  }
  return Texts;
}

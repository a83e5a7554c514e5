// The plan graphs' value bands drawn off-screen with OpenGL into the map
// image tool's picture, and the colour bar beside the legend.
#include "views/plangraphs/Graph112Internal.h"
#include "platform/graphics/Gdi.h"
#include "views/map/PseudoSection2d.h"

#include "chart/series/ErrorBar.h"
#include "chart/series/PlotTools.h"
#include "survey/Supermath2d.h"

#include <algorithm>
#include <cstdint>
#include <cmath>

using namespace Gl;

// --- context ---------------------------------------------------------------------------------------

void setting::ReleaseGLContext() {
  FBandsKey.clear();
  FGL->Release();
}

bool setting::CreateGLContext() {
  ReleaseGLContext();
  FRenderError.clear();
  if (FImageWidth <= 0 || FImageHeight <= 0) return false;
  const TOffscreenGL::TFailure Failure = FGL->Create(FImageWidth, FImageHeight);
  if (Failure == TOffscreenGL::ofNone) return true;
  FRenderError = "The plan graphs cannot be drawn: " +
                 (Failure == TOffscreenGL::ofNoMemory ? "no memory for a band image of " + std::to_string(FImageWidth) +
                                                            " x " + std::to_string(FImageHeight) + " pixels"
                                                      : FGL->Error());
  Say(FRenderError);
  return false;
}

void setting::BuildColorTexture() {
  FBandsKey.clear();
  RebuildRamp();
  FTextureBytes.assign(256 * 4, 255);
  for (size_t I = 0; I < 256 && I < FRampColors.size(); ++I) {
    const auto C = static_cast<Cardinal>(FRampColors[I]);
    FTextureBytes[4 * I] = static_cast<Byte>(C & 255);
    FTextureBytes[4 * I + 1] = static_cast<Byte>((C >> 8) & 255);
    FTextureBytes[4 * I + 2] = static_cast<Byte>((C >> 16) & 255);
  }
  if (!FGL->MakeCurrent()) return;
  glBindTexture(GL_TEXTURE_1D, static_cast<unsigned>(FTextureName));
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gluBuild1DMipmaps(GL_TEXTURE_1D, 4, 256, GL_RGBA, GL_UNSIGNED_BYTE, FTextureBytes.data());
}

// --- bands -------------------------------------------------------------------------------------------

void setting::RenderBands() {
  if (!FImageTool) return;
  auto* Picture = dynamic_cast<TBitmap*>(FImageTool->Picture()->Graphic());
  if (!Picture || Picture->Width() == 0) return;
  if (FMode == 1) {
    PlaceLineLabels();
    return;
  }
  if (!FGL->MakeCurrent()) return;  // the reason went to the status text when it was made
  if (FTextureBytes.empty()) BuildColorTexture();
  std::vector<Double> Key = BandsKey();
  Key.push_back(static_cast<Double>(reinterpret_cast<uintptr_t>(Picture)));
  Key.push_back(Picture->Width());
  Key.push_back(Picture->Height());
  if (!FBandsKey.empty() && Key == FBandsKey) {
    PlaceLineLabels();
    return;
  }
  FBandsKey.clear();
  const Integer W = FImageWidth, H = FImageHeight;
  glClearDepth(1);
  glViewport(0, 0, W, H);
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, W, H, 0, -1, 1);  // y grows downwards, as on the screen
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_TEXTURE_1D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glBindTexture(GL_TEXTURE_1D, static_cast<unsigned>(FTextureName));

  PlaceLineLabels();
  if (FChart)
    for (Integer I = 0; I < FChart->SeriesTotal(); ++I) {
      TChartSeries* S = FChart->SeriesAt(I);
      if (!S->Active() || !dynamic_cast<TCustomErrorSeries*>(S)) continue;
      const auto It = std::find(FLineSeries.begin(), FLineSeries.end(), S);
      if (It == FLineSeries.end()) continue;
      const auto Line = static_cast<Integer>(It - FLineSeries.begin());
      if (Line < LineCount()) DrawSeriesBands(Line, S);
    }
  glFinish();
  TCanvas* Target = Picture->Canvas();
  BitBlt(Target->Handle(), 0, 0, std::min(W, Picture->Width()), std::min(H, Picture->Height()), FGL->DC(), 0,
         0, SRCCOPY);
  Target->MoveTo(0, 0);
  Target->LineTo(0, 0);
  FBandsKey = std::move(Key);
}

std::vector<Double> setting::BandsKey() const {
  std::vector<Double> Key = {static_cast<Double>(FImageWidth), static_cast<Double>(FImageHeight), FOrigin,
                             FRangeMin, FRangeMax, FBandScale, static_cast<Double>(FTransparency),
                             static_cast<Double>(FSecondColor), static_cast<Double>(FTextureName)};
  if (FImageTool) {
    const TRect& R = FImageTool->PictureRect;
    Key.insert(Key.end(), {static_cast<Double>(R.Left), static_cast<Double>(R.Top), static_cast<Double>(R.Right),
                           static_cast<Double>(R.Bottom)});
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

void setting::DrawSeriesBands(Integer Line, TChartSeries* Series) {
  TChartAxis* HA = Series->ActiveHorizAxis;
  TChartAxis* VA = Series->ActiveVertAxis;
  if (!HA || !VA || HA->ScaleStart() == HA->ScaleEnd() || VA->ScaleStart() == VA->ScaleEnd()) return;
  FUnitsPerPixelX = std::fabs((HA->Maximum() - HA->Minimum()) / (HA->ScaleStart() - HA->ScaleEnd()));
  FUnitsPerPixelY = std::fabs((VA->Maximum() - VA->Minimum()) / (VA->ScaleStart() - VA->ScaleEnd()));

  // Map coordinates to pixels of the band image, which the tool stretches
  // over its picture rectangle.
  const TRect& R = FImageTool->PictureRect;
  const Double PW = std::abs(R.Right - R.Left), PH = std::abs(R.Bottom - R.Top);
  if (PW == 0 || PH == 0) return;
  const Double Left = std::min(R.Left, R.Right), Top = std::min(R.Top, R.Bottom);
  const Double SX = FImageWidth / PW, SY = FImageHeight / PH;
  auto Vertex = [&](const TBandVertex& V) {
    glTexCoord1f(static_cast<GLfloat>(TextureCoordinate(V.Value)));
    glVertex2d((HA->ValueToFloatPixel(V.X) - Left) * SX, (VA->ValueToFloatPixel(V.Y) - Top) * SY);
  };
  auto Point = [&](const TBandVertex& V) {
    glVertex2d((HA->ValueToFloatPixel(V.X) - Left) * SX, (VA->ValueToFloatPixel(V.Y) - Top) * SY);
  };

  const bool Blend = FTransparency > 0;
  if (Blend) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  auto* Bars = dynamic_cast<TCustomBarSeries*>(Series);
  const GLfloat Alpha = 1.0f - (Bars ? Bars->BarTransparency() : 0) / 100.0f;

  // All fills of the line in one batch, its outlines after them.
  const std::vector<TBandPolygon> Bands = LineBands(Line, FUnitsPerPixelX, FUnitsPerPixelY);
  glEnable(GL_TEXTURE_1D);
  glColor4f(1, 1, 1, Alpha);
  glBegin(GL_TRIANGLES);
  glNormal3f(0, 0, -1);
  for (const TBandPolygon& P : Bands)
    for (size_t K = 1; K + 1 < P.size(); ++K) {
      Vertex(P[0]);
      Vertex(P[K]);
      Vertex(P[K + 1]);
    }
  glEnd();
  glDisable(GL_TEXTURE_1D);

  if (Series->Pen()->Visible() && Series->Pen()->Style() != psClear) {
    float Rgba[4];
    ColorToGLRGBA(Series->SeriesColor(), Rgba);
    glColor4f(Rgba[0], Rgba[1], Rgba[2], Alpha);
    glBegin(GL_LINES);
    // The outer edge of every polygon and its base on the line: a crossing's
    // first triangle has it from its last corner back, the second from its
    // first corner to its last.
    bool SecondOfCrossing = false;
    for (const TBandPolygon& P : Bands) {
      Point(P[0]);
      Point(P[1]);
      if (P.size() == 3 && SecondOfCrossing) {
        Point(P[0]);
        Point(P[2]);
      } else {
        Point(P[P.size() - 1]);
        Point(P[P.size() - 2]);
      }
      SecondOfCrossing = P.size() == 3 && !SecondOfCrossing;
    }
    glEnd();
  }

  const aroffloat3dM1& Points = FLinePoints[static_cast<size_t>(Line)];
  if (std::any_of(Points.begin(), Points.end(), [](const TPlanGraphPoint& P) { return P.SecondValue != NoDataValue; })) {
    float Rgba[4];
    ColorToGLRGBA(FSecondColor, Rgba);
    glColor4fv(Rgba);
    glBegin(GL_LINES);
    for (const TBandPolygon& P : LineBands(Line, FUnitsPerPixelX, FUnitsPerPixelY, true)) {
      Point(P[0]);
      Point(P[1]);
    }
    glEnd();
  }
  if (Blend) glDisable(GL_BLEND);
}

// --- colour bar ----------------------------------------------------------------------------------------

void DrawColorBar(setting& Renderer, Integer X, TCanvas* Canvas, Integer BarWidth, Integer YOffset) {
  const arofintM& Ramp = Renderer.RampColors();
  if (Ramp.empty() || !Canvas || !Renderer.FChart) return;
  TRect L;
  Renderer.FChart->Legend()->CopyBoundsRect(L);
  const Integer X0 = X + L.Left, Y0 = YOffset + L.Bottom;
  const Integer N = std::max(20, std::min(150, Renderer.FChart->Height() - Y0 - 10));
  const auto High = static_cast<Integer>(Ramp.size()) - 1;
  const Double Step = static_cast<Double>(High + 1) / N;
  Canvas->Pen()->SetMode(pmCopy);
  Canvas->Pen()->SetStyle(psSolid);
  Canvas->Pen()->SetWidth(1);
  for (Integer K = 0; K <= N; ++K) {
    const Integer I = std::min(High, std::max(0, High - static_cast<Integer>(std::lround(K * Step))));
    Canvas->Pen()->SetColor(Ramp[static_cast<size_t>(I)]);
    Canvas->MoveTo(X0, Y0 + K);
    Canvas->LineTo(X0 + BarWidth, Y0 + K);
  }
  Canvas->Pen()->SetColor(clBlack);
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Brush()->SetColor(clWhite);
  Canvas->Font()->SetName("small fonts");
  // 6 points on the screen, as a height in the chart's pixels: a printer's
  // canvas maps those onto the page (a size in points would be taken at the
  // printer's resolution and print several times too large).
  Canvas->Font()->SetHeight(-8);
  Canvas->Font()->SetColor(clBlack);
  const Integer Half = std::abs(Canvas->TextHeight("1")) / 2;
  const bool Log = LogScaleFlags[static_cast<size_t>(Renderer.Quantity())] != 0;
  auto Shown = [&](Double V) { return Log ? std::pow(10.0, V) : V; };
  const std::vector<std::string> Texts =
      DistinctNumberTexts({Shown(Renderer.RangeMax()), Shown(Renderer.Origin()), Shown(Renderer.RangeMin())});
  auto Label = [&](Integer Row, const std::string& Text) {
    Canvas->TextOut(X0 + BarWidth + 5, Y0 + Row - Half, Text);
    Canvas->MoveTo(X0 + BarWidth, Y0 + Row);
    Canvas->LineTo(X0 + BarWidth + 3, Y0 + Row);
  };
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

// The drawing of raster images and gradient fills by the platform's GDI+
// flat functions: a 4,096 x 4,096 24-bit picture onto a turned parallelogram
// of a 1,920 x 1,080 bitmap with bilinear sampling, and a 1,920 x 1,080 fill
// with a linear gradient of five blend positions.
#include "platform/graphics/GdiPlusFlat.h"
#include "platform/graphics/Graphics.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace gdiplus;

namespace {

struct TStarted {
  TStarted() {
    GpStartupInput In;
    GpStartupOutput Out;
    GdiplusStartup(&Token, &In, &Out);
  }
  uintptr_t Token = 0;
};

void Start() { static TStarted Once; }

void BM_ImageOnTurnedParallelogram(benchmark::State& State) {
  Start();
  BITMAPINFO Info;
  Info.bmiHeader.biWidth = 4096;
  Info.bmiHeader.biHeight = -4096;
  Info.bmiHeader.biBitCount = 24;
  std::vector<Byte> Bits(size_t(4096) * 4096 * 3);
  for (size_t I = 0; I < Bits.size(); ++I) Bits[I] = Byte(I * 7 + I / 12288);
  GpBitmap* Image = nullptr;
  GdipCreateBitmapFromGdiDib(&Info, Bits.data(), &Image);
  TBitmap Target(1920, 1080);
  Target.SetPixelFormat(pf32bit);
  GpGraphics* G = nullptr;
  GdipCreateFromHDC(Target.Canvas()->Handle(), &G);
  GdipSetInterpolationMode(G, InterpolationModeHighQualityBilinear);
  // Turned by about 20 degrees, covering most of the target.
  const GpPoint Points[] = {{300, -200}, {2000, 420}, {-100, 900}};
  for (auto _ : State) benchmark::DoNotOptimize(GdipDrawImagePointsI(G, Image, Points, 3));
  GdipDeleteGraphics(G);
  GdipDisposeImage(Image);
}
BENCHMARK(BM_ImageOnTurnedParallelogram)->Unit(benchmark::kMillisecond);

void BM_LinearGradientFiveBlends(benchmark::State& State) {
  Start();
  TBitmap Target(1920, 1080);
  Target.SetPixelFormat(pf32bit);
  GpGraphics* G = nullptr;
  GdipCreateFromHDC(Target.Canvas()->Handle(), &G);
  const GpRect R{0, 0, 1920, 1080};
  GpLineGradient* Brush = nullptr;
  GdipCreateLineBrushFromRectI(&R, 0xFF102030u, 0xFFE0C0A0u, LinearGradientModeForwardDiagonal, WrapModeTile,
                               &Brush);
  const Single Factors[] = {0.0f, 0.8f, 0.3f, 0.9f, 1.0f}, Positions[] = {0.0f, 0.2f, 0.5f, 0.7f, 1.0f};
  GdipSetLineBlend(Brush, Factors, Positions, 5);
  for (auto _ : State) benchmark::DoNotOptimize(GdipFillRectangleI(G, Brush, 0, 0, 1920, 1080));
  GdipDeleteBrush(Brush);
  GdipDeleteGraphics(G);
}
BENCHMARK(BM_LinearGradientFiveBlends)->Unit(benchmark::kMillisecond);

}  // namespace

// Drawing at the scale of the chart and map views: many one-pixel-wide line
// segments and many small filled polygons on a 2000 x 2000 bitmap.
#include "platform/graphics/Gdi.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// A memory DC with a 2000 x 2000, 32-bit bitmap selected into it for the object's lifetime, so the
// drawing needs no window.
struct TBenchSurface {
  HDC Dc;
  HBITMAP Bitmap;
  HGDIOBJ Old;
  TBenchSurface() {
    Dc = CreateCompatibleDC(nullptr);
    BITMAPINFO Info;
    Info.bmiHeader.biWidth = 2000;
    Info.bmiHeader.biHeight = 2000;
    Info.bmiHeader.biBitCount = 32;
    Bitmap = CreateDIBSection(Dc, Info, DIB_RGB_COLORS, nullptr);
    Old = SelectObject(Dc, Bitmap);
  }
  ~TBenchSurface() {
    // The old bitmap goes back first: GDI does not delete a bitmap that is still selected into a
    // DC.
    SelectObject(Dc, Old);
    DeleteDC(Dc);
    DeleteObject(Bitmap);
  }
};

void BM_OnePixelSegments(benchmark::State& State) {
  TBenchSurface S;
  std::mt19937 Rng(1);
  std::uniform_int_distribution<Integer> Pos(0, 1999), Step(-12, 12);
  std::vector<TPoint> Ends;
  // Ends holds pairs, start at even and end at odd indexes. A start at 1999 with a step of 12 ends
  // at 2011, so some segments leave the bitmap and need clipping.
  for (int I = 0; I < 100000; ++I) {
    const TPoint A{Pos(Rng), Pos(Rng)};
    Ends.push_back(A);
    Ends.push_back({A.X + Step(Rng), A.Y + Step(Rng)});
  }
  HPEN Pen = CreatePen(PS_SOLID, 1, RGB(200, 30, 30));
  SelectObject(S.Dc, Pen);
  for (auto _ : State) {
    for (size_t I = 0; I < Ends.size(); I += 2) {
      MoveToEx(S.Dc, Ends[I].X, Ends[I].Y);
      LineTo(S.Dc, Ends[I + 1].X, Ends[I + 1].Y);
    }
  }
  State.SetItemsProcessed(State.iterations() * 100000);
  // A stock pen replaces Pen so that it is no longer selected when deleted.
  SelectObject(S.Dc, GetStockObject(BLACK_PEN));
  DeleteObject(Pen);
}
BENCHMARK(BM_OnePixelSegments)->Unit(benchmark::kMillisecond);

void BM_FilledPolygons(benchmark::State& State) {
  TBenchSurface S;
  std::mt19937 Rng(2);
  std::uniform_int_distribution<Integer> Pos(0, 1950), Off(0, 50);
  std::vector<TPoint> Points;
  for (int I = 0; I < 10000; ++I) {
    const TPoint A{Pos(Rng), Pos(Rng)};
    // Five corners in random order within 50 pixels of A, so outlines may cross themselves; 1950 +
    // 50 reaches at most 2000.
    for (int K = 0; K < 5; ++K) Points.push_back({A.X + Off(Rng), A.Y + Off(Rng)});
  }
  HBRUSH Brush = CreateSolidBrush(RGB(30, 90, 200));
  SelectObject(S.Dc, Brush);
  for (auto _ : State) {
    // Each polygon is five consecutive points, hence the stride.
    for (size_t I = 0; I < Points.size(); I += 5) Polygon(S.Dc, &Points[I], 5);
  }
  State.SetItemsProcessed(State.iterations() * 10000);
  SelectObject(S.Dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(Brush);
}
BENCHMARK(BM_FilledPolygons)->Unit(benchmark::kMillisecond);

}  // namespace

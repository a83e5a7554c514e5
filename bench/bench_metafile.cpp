// A dense contour map: 200,000 band polygons recorded into a metafile of a
// million units a side, then replayed into a 2000 x 2000 bitmap.
#include "platform/graphics/Metafile.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

constexpr Integer PolygonCount = 200000;
constexpr Integer Side = 1000000;

struct TScene {
  std::vector<std::vector<TPoint>> Polygons;
  std::vector<TColor> Colors;
};

// Pieces of a triangulated grid: triangles and quadrilaterals of one of 24
// band colours, as the band tracer produces them.
const TScene& Scene() {
  static const TScene S = [] {
    TScene R;
    std::mt19937 Rng(7);
    std::uniform_int_distribution<Integer> Pos(0, Side - 3000), Off(200, 3000), Band(0, 23);
    for (Integer I = 0; I < 24; ++I) R.Colors.push_back(TColor(RGB(10 * I, 255 - 10 * I, (I * 37) % 256)));
    R.Polygons.reserve(PolygonCount);
    for (Integer I = 0; I < PolygonCount; ++I) {
      const Integer X = Pos(Rng), Y = Pos(Rng);
      std::vector<TPoint> P{{X, Y}, {X + Off(Rng), Y + Off(Rng) / 4}, {X + Off(Rng) / 3, Y + Off(Rng)}};
      if (I % 3 == 0) P.push_back({X - Off(Rng) / 5, Y + Off(Rng) / 2});
      R.Polygons.push_back(std::move(P));
    }
    return R;
  }();
  return S;
}

std::unique_ptr<TMetafile> Record() {
  const TScene& S = Scene();
  auto Mf = std::make_unique<TMetafile>();
  Mf->SetWidth(Side);
  Mf->SetHeight(Side);
  TMetafileCanvas Canvas(Mf.get(), nullptr);
  Canvas.Pen()->SetStyle(psClear);
  for (size_t I = 0; I < S.Polygons.size(); ++I) {
    Canvas.Brush()->SetColor(S.Colors[I % S.Colors.size()]);
    Canvas.Polygon(S.Polygons[I]);
  }
  return Mf;
}

void BM_RecordPolygons(benchmark::State& State) {
  Scene();
  for (auto _ : State) {
    auto Mf = Record();
    benchmark::DoNotOptimize(Mf->Handle());
  }
  State.SetItemsProcessed(State.iterations() * PolygonCount);
}
BENCHMARK(BM_RecordPolygons)->Unit(benchmark::kMillisecond);

void BM_ReplayPolygons(benchmark::State& State) {
  auto Mf = Record();
  TBitmap Target(2000, 2000);
  for (auto _ : State) {
    Target.Canvas()->StretchDraw({0, 0, 2000, 2000}, Mf.get());
    benchmark::DoNotOptimize(Target.ScanLine(1000));
  }
  State.SetItemsProcessed(State.iterations() * PolygonCount);
}
BENCHMARK(BM_ReplayPolygons)->Unit(benchmark::kMillisecond);

}  // namespace

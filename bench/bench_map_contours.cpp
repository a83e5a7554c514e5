// The contour map from points to a 2000 x 2000 PNG: triangulation, robust
// limits and 19 levels (20 bands), bands and smoothed isolines into the map
// metafile (1,000,000 units a side), the metafile drawn into a bitmap, the
// PNG written. Random points of a smooth field with noise.
//
// Peer: matplotlib 3.6 (Debian python3-matplotlib), tricontourf and
// tricontour (Agg) of the same points with the same levels and band colours
// to a PNG of the same size: bench/peers/tricontourf_png.py, fed with the
// points and levels this benchmark writes when MAP_BENCH_PEER_DIR is set.
// Both run one after the other, twice, in one minute on this machine (shared
// by eight builds, load average about 26: only the ratios count); CPU time,
// the better of the two runs of each.
//   points      ours      matplotlib   ratio   metafile   PNG       peak memory (ours / peer)
//   10,000       238 ms     312 ms     0.76      4 MB     0.16 MB   120 MB / 97 MB
//   100,000      822 ms    1153 ms     0.71     26 MB     0.32 MB   234 MB / 141 MB
//   1,000,000   7026 ms   15529 ms     0.45    237 MB     0.58 MB   1.05 GB / 721 MB
// At 10,000 points the fixed cost of the 2000 x 2000 picture (drawing the
// metafile, the PNG encoding) is most of the time; at a million, recording
// the two million triangles' bands into the metafile is. The PNG rows take
// the Up filter alone: libpng's trial of every filter on each row cost as much
// as the compression (1.2x matplotlib at 10,000 points before).
#include "platform/classes/Streams.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Picture.h"
#include "survey/DataConfig.h"
#include "views/map/PseudoSection2dContours.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <random>

namespace {

ar3d SmoothField(size_t Count) {
  ar3d V(Count + 1);
  std::mt19937_64 Random(17);
  std::uniform_real_distribution<Double> U(0, 1);
  for (size_t I = 1; I <= Count; ++I) {
    const Double X = U(Random), Y = U(Random);
    V[I].x = 500000.0 + 1000.0 * X;
    V[I].y = 6000000.0 + 1000.0 * Y;
    V[I].value = std::sin(6 * X) * std::cos(4 * Y) + 0.05 * (U(Random) - 0.5);
  }
  return V;
}

// With MAP_BENCH_PEER_DIR set, the points (x, y, value) and the levels go
// there as little-endian doubles, points_<n>.f64 and levels_<n>.f64, for the
// peer script (bench/peers/tricontourf_png.py) to draw the same map.
void DumpForPeer(const ar3d& V, Integer Count, const std::vector<Double>& Levels) {
  const char* Dir = std::getenv("MAP_BENCH_PEER_DIR");
  if (!Dir) return;
  const std::string Suffix = std::to_string(Count) + ".f64";
  if (std::FILE* F = std::fopen((std::string(Dir) + "/points_" + Suffix).c_str(), "wb")) {
    for (Integer I = 1; I <= Count; ++I) {
      const Double P[3] = {V[I].x, V[I].y, V[I].value};
      std::fwrite(P, sizeof P, 1, F);
    }
    std::fclose(F);
  }
  if (std::FILE* F = std::fopen((std::string(Dir) + "/levels_" + Suffix).c_str(), "wb")) {
    std::fwrite(Levels.data(), sizeof(Double), Levels.size(), F);
    std::fclose(F);
  }
}

void BM_ContourMapToPng(benchmark::State& State) {
  const auto Count = static_cast<Integer>(State.range(0));
  const ar3d V = SmoothField(static_cast<size_t>(Count));
  std::vector<TColor> Fill, Lines(19, clBlack);
  for (int I = 0; I < 20; ++I) Fill.push_back(RGB(12 * I, 255 - 12 * I, 128));
  int64_t MetafileBytes = 0, PngBytes = 0;
  for (auto _ : State) {
    TMapTriangles T;
    const Integer Triangles = TriangulateMapVertices(V, Count, T);
    Double RobustMin = 0, RobustMax = 0, UserMin = NoDataValue, UserMax = NoDataValue, Min = 0, Max = 0;
    RobustLimits(V, Count, RobustMin, RobustMax);
    ChooseColorLimits(false, false, RobustMin, RobustMax, UserMin, UserMax, Min, Max);
    const std::vector<Double> Levels = EvenLevels(Min, Max, 19, false);
    DumpForPeer(V, Count, Levels);
    const std::vector<Double> Values = ContourValues(V, Count, Levels);
    Double XMin = 1e300, XMax = -1e300, YMin = 1e300, YMax = -1e300;
    for (Integer I = 1; I <= Count; ++I) {
      XMin = std::min(XMin, V[I].x), XMax = std::max(XMax, V[I].x);
      YMin = std::min(YMin, V[I].y), YMax = std::max(YMax, V[I].y);
    }
    TContourMap Map{&V, &Values, &T, Triangles, &Levels, {XMin, YMin, 1e6 / (XMax - XMin), 1e6 / (YMax - YMin)}};
    TMetafile Metafile;
    Metafile.SetWidth(1000000);
    Metafile.SetHeight(1000000);
    {
      TMetafileCanvas Canvas(&Metafile, nullptr);
      FillAllBands(Map, Fill, &Canvas);
      DrawIsolines(Map, {}, Lines, &Canvas);
    }
    TBitmap Bitmap;
    Bitmap.SetPixelFormat(pf24bit);
    Bitmap.SetSize(2000, 2000);
    Bitmap.Canvas()->StretchDraw(TRect{0, 0, 2000, 2000}, &Metafile);
    TPngImage Png;
    Png.Assign(&Bitmap);
    TMemoryStream Out;
    Png.SaveToStream(&Out);
    TMemoryStream Emf;
    Metafile.SaveToStream(&Emf);
    MetafileBytes = Emf.Size();
    PngBytes = Out.Size();
    benchmark::DoNotOptimize(Out.Size());
  }
  rusage Usage{};
  getrusage(RUSAGE_SELF, &Usage);
  State.counters["metafile_MB"] = static_cast<double>(MetafileBytes) / (1024 * 1024);
  State.counters["png_MB"] = static_cast<double>(PngBytes) / (1024 * 1024);
  State.counters["peak_MB"] = static_cast<double>(Usage.ru_maxrss) / 1024;
}
BENCHMARK(BM_ContourMapToPng)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LimitsAndLevels(benchmark::State& State) {
  const ar3d V = SmoothField(1000000);
  for (auto _ : State) {
    Double Lo = 0, Hi = 0;
    RobustLimits(V, 1000000, Lo, Hi);
    benchmark::DoNotOptimize(ContourValues(V, 1000000, EvenLevels(Lo, Hi, 19, false)));
  }
}
BENCHMARK(BM_LimitsAndLevels)->Unit(benchmark::kMillisecond);

}  // namespace

// The contour map of N random stations to a 2000 x 2000 PNG as a whole
// process, the work of bench_map_contours' BM_ContourMapToPng: triangulation,
// limits and 19 levels, bands and isolines into the map metafile, the
// metafile drawn into the picture, the PNG written. It first writes the
// points and levels for the peer (bench/peers/tricontourf_png.py) into DIR:
//   map_contours_probe DIR N [WORKERS]
// Prints the seconds of each step. bench/compare_map_contours.sh runs it
// beside the peer.
#include "platform/classes/Streams.h"
#include "platform/classes/Workers.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/Exceptions.h"
#include "survey/DataConfig.h"
#include "views/map/PseudoSection2dContours.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

using TClock = std::chrono::steady_clock;
double Since(TClock::time_point& T) {
  const TClock::time_point Now = TClock::now();
  const double S = std::chrono::duration<double>(Now - T).count();
  T = Now;
  return S;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: map_contours_probe DIR N [WORKERS]\n");
    return 2;
  }
  try {
    const std::string Dir = argv[1];
    const auto Count = static_cast<Integer>(std::stol(argv[2]));
    if (argc > 3) SetMachineWorkers(static_cast<unsigned>(std::stoul(argv[3])));
    // A smooth field with noise, as the benchmark draws.
    ar3d V(static_cast<size_t>(Count) + 1);
    std::mt19937_64 Random(17);
    std::uniform_real_distribution<Double> U(0, 1);
    for (Integer I = 1; I <= Count; ++I) {
      const Double X = U(Random), Y = U(Random);
      V[I].x = 500000.0 + 1000.0 * X;
      V[I].y = 6000000.0 + 1000.0 * Y;
      V[I].value = std::sin(6 * X) * std::cos(4 * Y) + 0.05 * (U(Random) - 0.5);
    }
    TClock::time_point T = TClock::now();
    TMapTriangles Triangles;
    const Integer TriangleCount = TriangulateMapVertices(V, Count, Triangles);
    const double Triangulate = Since(T);
    Double RobustMin = 0, RobustMax = 0, UserMin = NoDataValue, UserMax = NoDataValue, Min = 0, Max = 0;
    RobustLimits(V, Count, RobustMin, RobustMax);
    ChooseColorLimits(false, false, RobustMin, RobustMax, UserMin, UserMax, Min, Max);
    const std::vector<Double> Levels = EvenLevels(Min, Max, 19, false);
    const std::vector<Double> Values = ContourValues(V, Count, Levels);
    Double XMin = 1e300, XMax = -1e300, YMin = 1e300, YMax = -1e300;
    for (Integer I = 1; I <= Count; ++I) {
      XMin = std::min(XMin, V[I].x), XMax = std::max(XMax, V[I].x);
      YMin = std::min(YMin, V[I].y), YMax = std::max(YMax, V[I].y);
    }
    const double Limits = Since(T);
    std::vector<TColor> Fill, Lines(19, clBlack);
    for (int I = 0; I < 20; ++I) Fill.push_back(RGB(12 * I, 255 - 12 * I, 128));
    TContourMap Map{&V, &Values, &Triangles, TriangleCount, &Levels,
                    {XMin, YMin, 1e6 / (XMax - XMin), 1e6 / (YMax - YMin)}};
    TMetafile Metafile;
    double BandsOnly = 0;
    Metafile.SetWidth(1000000);
    Metafile.SetHeight(1000000);
    {
      TMetafileCanvas Canvas(&Metafile, nullptr);
      FillAllBands(Map, Fill, &Canvas);
      BandsOnly = Since(T);
      DrawIsolines(Map, {}, Lines, &Canvas);
    }
    const double Bands = BandsOnly + Since(T);
    TBitmap Bitmap;
    Bitmap.SetPixelFormat(pf24bit);
    Bitmap.SetSize(2000, 2000);
    Bitmap.Canvas()->StretchDraw(TRect{0, 0, 2000, 2000}, &Metafile);
    const double Replay = Since(T);
    TPngImage Png;
    Png.Assign(&Bitmap);
    TFileStream Out(Dir + "/ours_" + std::to_string(Count) + ".png", fmCreate);
    Png.SaveToStream(&Out);
    const double Render = Replay + Since(T);
    std::printf("triangulation %.2f s, limits %.2f s, bands and isolines %.2f s (bands %.2f s), picture %.2f s "
                "(replay %.2f s)\n",
                Triangulate, Limits, Bands, BandsOnly, Render, Replay);
    std::fflush(stdout);
    // The peer's input, written after the timed steps, and only once: the
    // peer's time holds its reading, ours should not hold its writing.
    const std::string PointsFile = Dir + "/points_" + std::to_string(Count) + ".f64";
    if (std::FILE* Old = std::fopen(PointsFile.c_str(), "rb")) {
      std::fclose(Old);
      std::_Exit(0);
    }
    if (std::FILE* F = std::fopen(PointsFile.c_str(), "wb")) {
      for (Integer I = 1; I <= Count; ++I) {
        const Double P[3] = {V[I].x, V[I].y, V[I].value};
        std::fwrite(P, sizeof P, 1, F);
      }
      std::fclose(F);
    }
    if (std::FILE* F = std::fopen((Dir + "/levels_" + std::to_string(Count) + ".f64").c_str(), "wb")) {
      std::fwrite(Levels.data(), sizeof(Double), Levels.size(), F);
      std::fclose(F);
    }
  } catch (const Exception& E) {
    std::fprintf(stderr, "%s\n", E.Message().c_str());
    return 1;
  }
  std::_Exit(0);
}

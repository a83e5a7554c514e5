// Not a benchmark: the dashing of compare_cad_dashing.sh as a program of its
// own. "cad_dashing_probe FILE make" writes the benchmark's segments to FILE
// (four little-endian doubles each: x1 y1 x2 y2); "cad_dashing_probe FILE"
// reads them and prints the pieces and the seconds of cutting them all.
#include "CadDashingSegments.h"
#include "cad/model/lines/CDLines.h"
#include "platform/rtl/RtlMath.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: cad_dashing_probe FILE [make]\n", stderr);
    return 2;
  }
  if (argc > 2 && std::strcmp(argv[2], "make") == 0) {
    std::vector<double> Values;
    for (const TCADPoint3D& P : CadDashingSegments()) {
      Values.push_back(P.x);
      Values.push_back(P.y);
    }
    std::ofstream(argv[1], std::ios::binary)
        .write(reinterpret_cast<const char*>(Values.data()),
               static_cast<std::streamsize>(Values.size() * sizeof(double)));
    return 0;
  }
  std::ifstream File(argv[1], std::ios::binary | std::ios::ate);
  const auto Size = static_cast<size_t>(File.tellg());
  std::vector<double> Values(Size / sizeof(double));
  File.seekg(0);
  File.read(reinterpret_cast<char*>(Values.data()), static_cast<std::streamsize>(Values.size() * sizeof(double)));
  TcdLines Lines = CadDashingPattern();
  std::vector<TCADPoint3D> Out;
  size_t Pieces = 0;
  const auto Start = std::chrono::steady_clock::now();
  for (size_t I = 0; I + 3 < Values.size(); I += 4) {
    Out.clear();
    Lines.DashSegment({Values[I], Values[I + 1], 0}, {Values[I + 2], Values[I + 3], 0}, Out);
    Pieces += Out.size() / 2;
  }
  const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  // Whole microseconds: no floating-point text formatting here.
  std::printf("%zu %lld\n", Pieces, static_cast<long long>(Round(Seconds * 1e6)));
  return 0;
}

// Not a benchmark: the hatch of compare_cad_hatch.sh as a program of its own.
// "cad_hatch_probe N" builds the benchmark hatch with N boundary vertices,
// generates it and prints the pieces and the microseconds of finishing it.
#include "CadHatchBoundary.h"
#include "platform/rtl/RtlMath.h"

#include <chrono>
#include <cstdio>
#include "platform/rtl/Strings.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: cad_hatch_probe VERTICES\n", stderr);
    return 2;
  }
  auto H = MakeBenchHatch(StrToIntDef(argv[1], 10000));
  const auto Start = std::chrono::steady_clock::now();
  H->FinishLoading(nullptr);
  const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  // Whole microseconds: no floating-point text formatting here.
  std::printf("%zu %lld\n", KeptPieces(*H), static_cast<long long>(Round(Seconds * 1e6)));
  return 0;
}

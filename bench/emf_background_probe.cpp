// Not a benchmark: a metafile read from a file and played as the map window
// draws a background picture (stretched over 1920 x 1080 pixels), as a
// process of its own, for hand measurements of hostile metafiles. The
// drawings' drawers of recorded dashes are registered, as in the program.
// Prints the seconds of the load and of the plays and the peak memory (MB).
//   emf_background_probe FILE [PLAYS]
#include "cad/picture/DXFImage.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Metafile.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FloatText.h"

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <iostream>
#include <string>

#include <sys/resource.h>

int main(int Argc, char** Argv) {
  std::setlocale(LC_ALL, "");
  PinNumericLocale();
  if (Argc < 2 || Argc > 3) {
    std::cerr << "usage: emf_background_probe FILE [PLAYS]\n";
    return 2;
  }
  try {
    using TClock = std::chrono::steady_clock;
    RegisterDXFImageClass();
    const Integer Plays = Argc == 3 ? std::max(1, std::atoi(Argv[2])) : 1;
    const auto LoadStart = TClock::now();
    TMetafile Meta;
    Meta.LoadFromFile(Argv[1]);
    const double Load = std::chrono::duration<double>(TClock::now() - LoadStart).count();
    const auto PlayStart = TClock::now();
    TBitmap Bitmap(1920, 1080);
    for (Integer I = 0; I < Plays; ++I) Bitmap.Canvas()->StretchDraw(TRect{0, 0, 1920, 1080}, &Meta);
    const double Play = std::chrono::duration<double>(TClock::now() - PlayStart).count();
    if (const char* Save = std::getenv("EMF_PROBE_PICTURE")) Bitmap.SaveToFile(Save);
    rusage Usage{};
    getrusage(RUSAGE_SELF, &Usage);
    std::cout << "load " << FormatFloat("0.000", Load) << " s, play " << FormatFloat("0.000", Play) << " s, peak "
              << Usage.ru_maxrss / 1024 << " MB, picture " << Meta.Width() << " x " << Meta.Height() << "\n";
  } catch (const Exception& E) {
    std::cerr << E.Message() << "\n";
    return 1;
  }
  return 0;
}

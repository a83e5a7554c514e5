// The first view of a survey as a whole process: the main window opens one
// survey data file (rows, lines, station order, resistivity, the plan-graph
// series) and its chart is painted once at about 1600 x 1000 pixels, so that
// the time to the first picture can be set beside another program reading
// the same file:
//   first_view_probe FILE [WORKERS [PICTURE.bmp]]
// Prints the open's and the paint's seconds (and saves the picture when
// asked; WORKERS 0 for one per hardware thread). bench/compare_first_view.sh runs
// it beside numpy.loadtxt (the file is made by survey_open_probe).
// FIRST_VIEW_POINTS=1 switches to the points map after the plan graphs'
// paint, as its tool button does, and prints that switch's seconds and its
// first paint's.
#include "app/AppStartup.h"
#include "app/Unit1.h"
#include "views/map/PseudoSection2d.h"

#include "platform/classes/Workers.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Exceptions.h"

#include <chrono>
#include <fstream>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {
// The process's resident memory now, in MiB (Linux).
long ResidentMiB() {
  std::ifstream Status("/proc/self/status");
  std::string Word;
  while (Status >> Word)
    if (Word == "VmRSS:") {
      long KiB = 0;
      Status >> KiB;
      return KiB / 1024;
    }
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: first_view_probe FILE [WORKERS [PICTURE.bmp]]\n");
    return 2;
  }
  try {
    if (argc > 2) SetMachineWorkers(static_cast<unsigned>(std::stoul(argv[2])));
    Application->Initialize();
    StartUnits();
    Application->CreateForm(Form1);
    Form1->SetBounds(0, 0, 1720, 1100);
    const auto T0 = std::chrono::steady_clock::now();
    Form1->OpenSurveyFile(argv[1]);
    const auto T1 = std::chrono::steady_clock::now();
    const long OpenMiB = ResidentMiB();
    const TRect Area{0, 0, Form1->Chart1->Width(), Form1->Chart1->Height()};
    std::unique_ptr<TBitmap> Picture(Form1->Chart1->RenderBitmap(clWhite, Area, pf24bit));
    const auto T2 = std::chrono::steady_clock::now();
    std::printf("%zu records; open %.3f s (%ld MiB), paint %.3f s (%ld MiB, %d x %d)\n",
                Form1->SurveyRecords.size(), std::chrono::duration<double>(T1 - T0).count(), OpenMiB,
                std::chrono::duration<double>(T2 - T1).count(), ResidentMiB(), Area.Right, Area.Bottom);
    std::fflush(stdout);
    if (std::getenv("FIRST_VIEW_POINTS")) {
      const auto P0 = std::chrono::steady_clock::now();
      Form1->uiToolbarButton1Click(nullptr);
      const auto P1 = std::chrono::steady_clock::now();
      Picture.reset(Form1->Chart1->RenderBitmap(clWhite, Area, pf24bit));
      const auto P2 = std::chrono::steady_clock::now();
      std::printf("points map: switch %.3f s, paint %.3f s\n", std::chrono::duration<double>(P1 - P0).count(),
                  std::chrono::duration<double>(P2 - P1).count());
      std::fflush(stdout);
    }
    if (argc > 3) Picture->SaveToFile(argv[3]);
  } catch (const Exception& E) {
    std::fprintf(stderr, "%s\n", E.Message().c_str());
    return 1;
  }
  // The process ends here: freeing a million points' series one by one
  // is no part of the first view.
  std::_Exit(0);
}

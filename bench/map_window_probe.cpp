// The window's contour map of a survey as a whole process: the main window
// opens a survey data file, then the contour-map button is pressed and the
// chart painted once at the window's size, as a user sees it:
//   map_window_probe FILE [WORKERS [PICTURE.png [PEER_DIR]]]
// Prints the open's seconds and those from the button press to the picture
// (and saves the picture when asked; WORKERS 0 for one per hardware thread).
// With PEER_DIR it writes there the map's stations and levels and the
// picture's size, for matplotlib's tricontourf and tricontour
// (bench/peers/tricontourf_png.py). bench/compare_map_window.sh runs both.
//
// With MAP_PROBE_PROGRESS set the window is shown, so that the map's stages
// are painted in its status bar as a user sees them: "paced" at most one
// paint every TForm1::StagePaintSeconds (as the program does), "every" each
// stage painted (as before the stages were paced), "none" no progress at
// all: the cost of the progress, measured.
//
// It also makes the surveys it is timed on:
//   map_window_probe FILE make NOISE [LINES STATIONS]
// writes LINES lines (100) of STATIONS stations (10,000) half a metre apart,
// the lines 50 m apart, the layout of the speed benchmarks' million-row
// file, with a smooth field (range 100) in "Field" and "ro_a" and reading
// noise of NOISE percent of the field's range on every reading (uniform
// within +-NOISE % of the range). NOISE "pure" makes the file the speed
// benchmarks open (survey_open_probe make): readings that are noise alone.
#include "app/AppStartup.h"
#include "app/Unit1.h"
#include "views/map/PseudoSection2d.h"

#include "platform/classes/Workers.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TextFile.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <random>
#include <string>

namespace {

void MakeSurvey(const std::string& Name, const std::string& Noise, int Lines, int PerLine) {
  const bool Pure = Noise == "pure";
  const double Percent = Pure ? 0 : std::stod(Noise);
  const long RowCount = static_cast<long>(Lines) * PerLine;
  std::string Text = "Line Station East North Field ro_a\n";
  Text.reserve(static_cast<size_t>(RowCount) * 52);
  std::mt19937 Random(7);
  std::uniform_real_distribution<Double> U(-0.5, 0.5);
  char Row[200];
  for (long I = 0; I < RowCount; ++I) {
    const int Line = static_cast<int>(I / PerLine), Station = static_cast<int>(I % PerLine);
    const Double East = -2500.0 + Station * 0.5 + U(Random), North = 100.0 + Line * 50.0 + U(Random);
    int N;
    if (Pure) {
      N = std::snprintf(Row, sizeof(Row), "%d %d %.2f %.2f %.6e %.3f\n", Line + 1, Station, East, North,
                        1e-4 * (1.5 + U(Random)), 100.0 + 10 * U(Random));
    } else {
      // A field of range 100 over the survey, two hills and two hollows
      // across it, and the reading noise.
      const Double Field = 100.0 + 50.0 * std::sin(2 * std::numbers::pi * East / 4000.0) *
                                       std::cos(2 * std::numbers::pi * (North - 100.0) / 3300.0);
      const Double Reading = Field + 2 * Percent * U(Random);
      N = std::snprintf(Row, sizeof(Row), "%d %d %.2f %.2f %.4f %.4f\n", Line + 1, Station, East, North, Reading,
                        Reading);
    }
    Text.append(Row, static_cast<size_t>(N));
  }
  WriteAllText(Name, Text);
}

double Seconds(std::chrono::steady_clock::time_point From, std::chrono::steady_clock::time_point To) {
  return std::chrono::duration<double>(To - From).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: map_window_probe FILE [WORKERS [PICTURE.png [PEER_DIR]]]\n"
                         "       map_window_probe FILE make NOISE [LINES STATIONS]\n");
    return 2;
  }
  try {
    if (argc > 3 && std::string(argv[2]) == "make") {
      MakeSurvey(argv[1], argv[3], argc > 4 ? std::stoi(argv[4]) : 100, argc > 5 ? std::stoi(argv[5]) : 10000);
      return 0;
    }
    if (argc > 2 && std::stoul(argv[2]) > 0) SetMachineWorkers(static_cast<unsigned>(std::stoul(argv[2])));
    const char* Progress = std::getenv("MAP_PROBE_PROGRESS");
    if (Progress && std::string(Progress) == "none") TForm1::ProgressBarRows = INT64_MAX;
    if (Progress && std::string(Progress) == "every") TForm1::ProgressClock = [Now = 0.0]() mutable { return Now += 1; };
    Application->Initialize();
    StartUnits();
    Application->CreateForm(Form1);
    Form1->SetBounds(0, 0, 1720, 1100);
    if (Progress) {
      Form1->Show();
      Application->ProcessMessages();
    }
    const auto T0 = std::chrono::steady_clock::now();
    if (!Form1->OpenSurveyFile(argv[1])) {
      std::fprintf(stderr, "%s could not be opened\n", argv[1]);
      return 1;
    }
    const auto T1 = std::chrono::steady_clock::now();
    // The press of the contour-map button, then the chart painted as the
    // window shows it.
    Form1->SpeedButton5Click(nullptr);
    TPseudoSection2d* Chart = Form1->Chart1;
    const TRect Area{0, 0, Chart->Width(), Chart->Height()};
    std::unique_ptr<TBitmap> Picture(Chart->RenderBitmap(clWhite, Area, pf24bit));
    const auto T2 = std::chrono::steady_clock::now();
    std::printf("open %.3f s, contour map %.3f s (%d x %d, %d stations, %d triangles, recorded at %d units)\n",
                Seconds(T0, T1), Seconds(T1, T2), Area.Right, Area.Bottom, Chart->FNextVertex - 1,
                Chart->FTriangleCount, Chart->RecordedSide());
    std::fflush(stdout);
    if (argc > 3 && std::string(argv[3]) != "-") {
      TPngImage Png;
      Png.Assign(Picture.get());
      Png.SaveToFile(argv[3]);
    }
    if (argc > 4) {
      // The peer's input: the stations and levels the map was drawn from,
      // and the size of the map's picture in the window.
      const std::string Dir = argv[4];
      if (std::FILE* F = std::fopen((Dir + "/points.f64").c_str(), "wb")) {
        for (Integer I = 1; I < Chart->FNextVertex; ++I) {
          const dVertex3d& V = Chart->FVertices[static_cast<size_t>(I)];
          const Double P[3] = {V.x, V.y, V.value};
          std::fwrite(P, sizeof P, 1, F);
        }
        std::fclose(F);
      }
      if (std::FILE* F = std::fopen((Dir + "/levels.f64").c_str(), "wb")) {
        std::fwrite(Chart->FLevels.data(), sizeof(Double), Chart->FLevels.size(), F);
        std::fclose(F);
      }
      const TRect& Plot = Chart->PlotRect;
      if (std::FILE* F = std::fopen((Dir + "/size.txt").c_str(), "w")) {
        std::fprintf(F, "%d %d\n", Plot.Right - Plot.Left, Plot.Bottom - Plot.Top);
        std::fclose(F);
      }
    }
  } catch (const Exception& E) {
    std::fprintf(stderr, "%s\n", E.Message().c_str());
    return 1;
  }
  // Freeing a million vertices and the survey is no part of the map.
  std::_Exit(0);
}

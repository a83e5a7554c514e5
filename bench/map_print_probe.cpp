// The contour map of SIDE x SIDE stations with "Display grid point" ticked,
// printed A4 at 300 dpi to a PDF file as the print preview prints it, as a
// whole process: map_print_probe SIDE PDF [WIDTH HEIGHT]
// The window is WIDTH x HEIGHT (1600 x 900); the map is painted there once
// first, as the screen shows it. Prints the seconds of the screen's paint
// and of the print, and the PDF's bytes. bench/compare_map_print.sh runs it
// on two builds.
// MAP_PRINT_BACKGROUND=DRAWING.dxf loads that drawing behind the map first
// (its box as the rectangle, the stations spread over it) and prints the
// seconds of the preview's first paint too; MAP_PRINT_WHOLE=1 plays the
// drawing on the page in one piece, without its share said or Escape looked
// for (as a print went before it could be stopped), for comparison.
#include "chart/editors/ChartEditors.h"
#include "chart/editors/preview/PlotPreviewPanel.h"
#include "chart/series/Series.h"
#include "cad/picture/DWGImage.h"
#include "cad/picture/DXFImage.h"
#include "platform/controls/DialogAnswers.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/Exceptions.h"
#include "platform/services/Printers.h"
#include "tests/support/ChartLibrary.h"
#include "views/map/PseudoSection2d.h"
#include "views/map/PseudoSection2dMenu.h"
#include "views/ViewsResources.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) {
    std::fprintf(stderr, "usage: map_print_probe SIDE PDF [WIDTH HEIGHT]\n");
    return 2;
  }
  try {
    const auto Side = static_cast<Integer>(std::stol(argv[1]));
    const std::string Pdf = argv[2];
    const Integer Width = argc == 5 ? static_cast<Integer>(std::stol(argv[3])) : 1600;
    const Integer Height = argc == 5 ? static_cast<Integer>(std::stol(argv[4])) : 900;
    RegisterFormsClasses();
    RegisterStdControlsClasses();
    RegisterPictureClasses();
    StartChartLibraryForTests();
    ChartEditorsStartup();
    const char* Drawing = std::getenv("MAP_PRINT_BACKGROUND");
    if (Drawing) {
      RegisterViewsResources();  // "Set rectangle"
      RegisterDXFImageClass();
      RegisterDWGImageClass();
    }
    auto M = std::make_unique<TPseudoSection2d>(nullptr);
    M->SetBounds(0, 0, Width, Height);
    // A smooth field over a regular grid of stations (over the drawings of
    // bench/make_site_plan_dxf.py with a background).
    // (MAP_PRINT_EXTENT=W: the stations over W x W units instead.)
    const char* Extent = std::getenv("MAP_PRINT_EXTENT");
    const Double Over = Extent ? std::max(1e-6, std::atof(Extent)) : 20000.0;
    const Double Step = Drawing ? Over / std::max(1, Side - 1) : 1.0;
    M->RestartVertices();
    for (Integer I = 0; I < Side; ++I)
      for (Integer J = 0; J < Side; ++J)
        M->AddPoint("", 0, I * Step, J * Step, std::sin(I * 0.05) * std::cos(J * 0.03) + 0.001 * I);
    M->FChartKind = 1;
    M->ApplyChartKind();
    M->BuildTriangles(true);
    M->ComputeLevels();
    M->RedrawMap(M.get());
    if (!M->FGridNodeSeries->Active()) M->ExecuteCommand(2);
    if (Drawing) {
      QueueDialogAnswer(mrOk, Drawing);
      QueueDialogAnswer(mrOk);
      M->ExecuteCommand(miLoadBackground);
      if (!M->FBackgroundImage->Active()) throw Exception(std::string(Drawing) + " was not loaded");
      if (std::getenv("MAP_PRINT_WHOLE")) M->FBackgroundImage->OnPageProgress = nullptr;
    }
    if (const char* Zoom = std::getenv("MAP_PRINT_ZOOM")) {
      double Z = 1, X = 0, Y = 0;
      if (std::sscanf(Zoom, "%lf %lf %lf", &Z, &X, &Y) != 3 || !(Z > 0)) throw Exception("MAP_PRINT_ZOOM is \"Z X Y\"");
      delete M->RenderBitmap(clWhite, {0, 0, Width, Height}, pf24bit);  // the axes laid out
      const Double HalfX = (M->BottomAxis()->Maximum() - M->BottomAxis()->Minimum()) / 2 / Z;
      const Double HalfY = (M->LeftAxis()->Maximum() - M->LeftAxis()->Minimum()) / 2 / Z;
      M->ZoomToValues(X - HalfX, X + HalfX, X - HalfX, X + HalfX, Y - HalfY, Y + HalfY, Y - HalfY, Y + HalfY);
      std::printf("zoomed to x %g..%g, y %g..%g\n", M->BottomAxis()->Minimum(), M->BottomAxis()->Maximum(),
                  M->LeftAxis()->Minimum(), M->LeftAxis()->Maximum());
    }
    using TClock = std::chrono::steady_clock;
    const TClock::time_point ScreenStart = TClock::now();
    {
      std::unique_ptr<TBitmap> Shown(M->RenderBitmap(clWhite, {0, 0, Width, Height}, pf24bit));
      if (const char* Save = std::getenv("MAP_PRINT_SCREEN")) Shown->SaveToFile(Save);
    }
    const double Screen = std::chrono::duration<double>(TClock::now() - ScreenStart).count();
    std::unique_ptr<TForm> Form(CreateForm<TForm>(nullptr));
    Form->SetBounds(0, 0, 1100, 800);
    auto* Preview = new TPlotPreviewPanel(Form.get());
    Preview->SetParent(Form.get());
    Preview->SetBounds(0, 0, 1000, 750);
    Preview->SetPanel(M.get());
    const TClock::time_point PreviewStart = TClock::now();
    Form->Show();
    Application->ProcessMessages();
    const double Shown = std::chrono::duration<double>(TClock::now() - PreviewStart).count();
    TPrinter* P = Printer();
    P->SetResolution(300);
    P->SetOutputFileName(Pdf);
    const TClock::time_point PrintStart = TClock::now();
    Preview->PrintPanels();
    const double Print = std::chrono::duration<double>(TClock::now() - PrintStart).count();
    std::printf("stations %d window %dx%d dots %s screen %.3f s preview %.3f s print %.3f s pdf %ju bytes\n",
                Side * Side, Width, Height, M->GridNodesThinned() ? "thinned" : "shown", Screen, Shown, Print,
                static_cast<uintmax_t>(std::filesystem::file_size(Pdf)));
    Preview->SetPanel(nullptr);
    return 0;
  } catch (const Exception& E) {
    std::fprintf(stderr, "%s\n", E.Message().c_str());
    return 1;
  }
}

// Not a benchmark: a drawing (DXF or DWG) read and exported to a metafile as
// the map's "Load background" does it, as a process of its own, for hand
// measurements of hostile drawings. Prints the seconds of the load and of
// the export, the peak memory (MB) and the load notes. With a size, the
// drawing is painted into a bitmap of that many pixels a side instead (as
// the picture previews do). With "window", the metafile is then replayed
// into a 1920 x 1080 picture as the map window draws its background (its
// frame from the first pixel to the last), and
// the line starts with the seconds of the whole path (load, export, replay)
// for compare_dxf_background.sh; CAD_PROBE_PICTURE=FILE.bmp keeps that
// picture (or the one painted at a size), to set the pictures of two builds
// side by side. With ZOOM after
// "window", the picture is played ZOOM times as large, its middle on the
// 1920 x 1080 pixels (the map zoomed in). The window is shown as the map
// shows its background (PaintDrawingBackground): the recording played where
// it holds, else the drawing painted at the window's scale, the part in
// view; the replay's seconds are that showing's (CAD_PROBE_RECORDING=1 plays
// the recording over the frame at every zoom instead, as the map did before
// it painted the part in view, for comparisons; CAD_PROBE_WHOLE=1 paints the
// picture whole over the world window the 1920 x 1080 pixels show, its box
// set to that window, as a reference for where the map's figures belong).
// The metafile's size ends the line,
// with the passes over polyline vertices and the points made on their arcs;
// CAD_PROBE_BOX=1 prints the drawing's box after it; CAD_PROBE_CENTRE="X Y"
// puts that point of the drawing on the window's middle.
// CAD_PROBE_RUNS=N shows the window N times over and gives the least
// replay, with its processor seconds ("cpu"), which a loaded machine
// stretches far less than the wall clock's.
//   cad_background_probe FILE [SIZE | window [ZOOM]]
#include "cad/model/entities/DXFCurves.h"
#include "cad/picture/DXFImage.h"
#include "cad/picture/DWGImage.h"
#include "cad/picture/DrawingBackground.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <memory>
#include <string>

#include <sys/resource.h>

namespace {

// Seconds of processor time the process has taken so far.
double CpuSeconds() {
  timespec T{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &T);
  return static_cast<double>(T.tv_sec) + static_cast<double>(T.tv_nsec) * 1e-9;
}

}  // namespace

int main(int Argc, char** Argv) {
  std::setlocale(LC_ALL, "");
  PinNumericLocale();
  if (Argc < 2 || Argc > 4) {
    std::cerr << "usage: cad_background_probe FILE [SIZE | window [ZOOM]]\n";
    return 2;
  }
  try {
    using TClock = std::chrono::steady_clock;
    RegisterPictureClasses();
    RegisterDXFImageClass();
    RegisterDWGImageClass();
    const std::string File = Argv[1];
    std::unique_ptr<TcdDXFImage> Drawing;
    if (LowerCase(ExtractFileExt(File)) == ".dwg")
      Drawing = std::make_unique<TcdDWGImage>();
    else
      Drawing = std::make_unique<TcdDXFImage>();
    const auto LoadStart = TClock::now();
    Drawing->LoadFromFile(File);
    const double Load = std::chrono::duration<double>(TClock::now() - LoadStart).count();
    const auto ExportStart = TClock::now();
    std::unique_ptr<TMetafile> Meta;
    const bool Window = Argc >= 3 && std::string(Argv[2]) == "window";
    const double Zoom = Window && Argc == 4 ? std::max(1.0, std::atof(Argv[3])) : 1.0;
    if (Argc >= 3 && !Window) {
      const Integer Side = std::max(1, std::atoi(Argv[2]));
      TBitmap Bitmap(Side, Side);
      Drawing->PaintInRect(Bitmap.Canvas(), TRect{0, 0, Side, Side});
      if (const char* Save = std::getenv("CAD_PROBE_PICTURE")) Bitmap.SaveToFile(Save);
    } else {
      Meta.reset(RecordDrawingBackground(*Drawing));
    }
    const double Export = std::chrono::duration<double>(TClock::now() - ExportStart).count();
    double Replay = 0, ReplayCpu = 0;
    const char* RunsText = std::getenv("CAD_PROBE_RUNS");
    const int Runs = std::max(1, RunsText ? std::atoi(RunsText) : 1);
    for (int Run = 0; Window && Run < Runs; ++Run) {
      const auto ReplayStart = TClock::now();
      const double CpuStart = CpuSeconds();
      TBitmap Bitmap(1920, 1080);
      const Integer W = static_cast<Integer>(1920 * Zoom), H = static_cast<Integer>(1080 * Zoom);
      // The map plays its background into the rectangle from the pixel of the
      // drawing's near corner to the pixel of its far corner, that one
      // included as the right and bottom (TChartImageTool::PlayInto): the
      // drawing's far edge lands on the last pixel of the window.
      TRect Frame{960 - W / 2, 540 - H / 2, 960 - W / 2 + W - 1, 540 - H / 2 + H - 1};
      // CAD_PROBE_CENTRE="X Y": that point of the drawing on the window's
      // middle instead.
      if (const char* Centre = std::getenv("CAD_PROBE_CENTRE")) {
        const TCADBox3D B = Drawing->DrawingBox;
        char* End = nullptr;
        const double CX = std::strtod(Centre, &End), CY = std::strtod(End, nullptr);
        const double Left = 960 - (CX - B.x1) / (B.x2 - B.x1) * (W - 1);
        const double Top = 540 - (B.y1 - CY) / (B.y1 - B.y2) * (H - 1);
        Frame = {static_cast<Integer>(std::lround(Left)), static_cast<Integer>(std::lround(Top)),
                 static_cast<Integer>(std::lround(Left)) + W - 1, static_cast<Integer>(std::lround(Top)) + H - 1};
      }
      if (std::getenv("CAD_PROBE_RECORDING")) {
        PlayEnhMetaFile(Bitmap.Canvas()->Handle(), Meta->Handle(), Frame);
      } else if (std::getenv("CAD_PROBE_WHOLE")) {
        // The drawing's box spans the frame from its first pixel to its
        // last: the window's first and last pixels are these points of it.
        const TCADBox3D B = Drawing->DrawingBox;
        const auto X = [&](double P) { return B.x1 + (P - Frame.Left) * (B.x2 - B.x1) / (Frame.Right - Frame.Left); };
        const auto Y = [&](double P) { return B.y1 - (P - Frame.Top) * (B.y1 - B.y2) / (Frame.Bottom - Frame.Top); };
        Drawing->SetUserBox(TCADBox3D{X(0), Y(0), B.z1, X(1919), Y(1079), B.z2});
        Drawing->PaintInRect(Bitmap.Canvas(), TRect{0, 0, 1920, 1080});
      } else {
        PaintDrawingBackground(Drawing.get(), *Meta, Bitmap.Canvas()->Handle(), Frame, {});
      }
      const double Seconds = std::chrono::duration<double>(TClock::now() - ReplayStart).count();
      const double Cpu = CpuSeconds() - CpuStart;
      Replay = Run == 0 ? Seconds : std::min(Replay, Seconds);
      ReplayCpu = Run == 0 ? Cpu : std::min(ReplayCpu, Cpu);
      if (Run + 1 < Runs) continue;
      if (const char* Save = std::getenv("CAD_PROBE_PICTURE")) Bitmap.SaveToFile(Save);
      std::cout << FormatFloat("0.000", Load + Export + Replay) << " s: ";
    }
    rusage Usage{};
    getrusage(RUSAGE_SELF, &Usage);
    std::cout << "load " << FormatFloat("0.000", Load) << " s, export " << FormatFloat("0.000", Export) << " s";
    if (Window) {
      std::cout << ", replay " << FormatFloat("0.000", Replay) << " s";
      if (Runs > 1) std::cout << " (cpu " << FormatFloat("0.000", ReplayCpu) << " s)";
    }
    std::cout << ", peak " << Usage.ru_maxrss / 1024 << " MB";
    if (Meta && Meta->Handle()) {
      ENHMETAHEADER Header;
      if (GetEnhMetaFileHeader(Meta->Handle(), sizeof(Header), &Header) != 0)
        std::cout << ", metafile " << Header.nBytes / 1024 << " KB";
    }
    const TcdCurveWork Work = PolylineCurveWork();
    if (Work.Passes > 0)
      std::cout << ", polyline passes " << Work.Passes << ", arc points " << Work.ArcPoints;
    std::cout << "\n";
    // The drawing's box, for measuring a picture against the figures' own
    // lines (CAD_PROBE_BOX=1).
    if (std::getenv("CAD_PROBE_BOX")) {
      const TCADBox3D& B = Drawing->DrawingBox;
      std::cout << "box " << FormatFloat("0.000000", B.x1) << " " << FormatFloat("0.000000", B.y1) << " "
                << FormatFloat("0.000000", B.x2) << " " << FormatFloat("0.000000", B.y2) << "\n";
    }
    for (const TcdLoadNote& N : Drawing->Converter()->LoadNotes().Items())
      std::cout << "note: " << N.Kind << " (" << N.Count << (N.FirstName.empty() ? "" : ", first: " + N.FirstName)
                << ")\n";
  } catch (const Exception& E) {
    std::cerr << E.Message() << "\n";
    return 1;
  }
  return 0;
}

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
// stretches far less than the wall clock's. CAD_PROBE_BOX=1 prints the
// window's frame too (its near and far pixels), to put a reference's
// pixels on the same world window.
// With "phase", the drawing is zoomed about each point "X Y" read from
// the standard input, from the recording's last zoom L (the last whole
// zoom its recording holds for, or ZOOM) to L + 1 (painted at the window's
// scale), the window's middle on the point as the map's tests frame it:
// for each point a line with the ink at L + 1, its pixels farther than
// 2 pixels (CAD_PROBE_REACH) from the ink at L taken to L + 1 (dashes
// that jump across the switch), and the figures it falls into; CAD_PROBE_PICTURE=PREFIX keeps
// PREFIX<n>.bmp for the n-th point: black where both ink, red the ink at
// L + 1 alone, blue the moved ink at L alone. The line gives too the
// farthest any ink at L + 1 lies from the moved ink ("off", pixels across
// or down, at most 99). CAD_PROBE_TWIN=FILE names the same drawing with
// every figure continuous: its ink at L, moved, splits the far ink at
// L + 1 into the ink where the recording's line has a gap ("in gaps":
// dashes that moved along their line) and the ink off the recording's
// line ("off line": the line itself moved).
//   cad_background_probe FILE [SIZE | window [ZOOM] | phase [ZOOM]]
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
#include <utility>
#include <vector>

#include <sys/resource.h>

namespace {

// Seconds of processor time the process has taken so far.
double CpuSeconds() {
  timespec T{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &T);
  return static_cast<double>(T.tv_sec) + static_cast<double>(T.tv_nsec) * 1e-9;
}

constexpr int WindowW = 1920, WindowH = 1080;

// The frame of Box zoomed Zoom times about the drawing point (X, Y) at the
// window's middle, its near corner's pixel and its far corner's (a box
// without height or width: its middle line on the window's).
TRect FrameAbout(const TCADBox3D& Box, double Zoom, double X, double Y) {
  const double W = Zoom * (WindowW - 1), H = Zoom * (WindowH - 1);
  const double Left = Box.x2 > Box.x1 ? WindowW / 2 - (X - Box.x1) / (Box.x2 - Box.x1) * W : WindowW / 2 - W / 2;
  const double Top = Box.y1 > Box.y2 ? WindowH / 2 - (Box.y1 - Y) / (Box.y1 - Box.y2) * H : WindowH / 2 - H / 2;
  const auto Px = [](double V) { return static_cast<Integer>(std::lround(V)); };
  return {Px(Left), Px(Top), Px(Left + W), Px(Top + H)};
}

using TInk = std::vector<unsigned char>;

TInk InkOf(TBitmap& B) {
  TInk Ink(static_cast<size_t>(WindowW) * WindowH);
  for (int Y = 0; Y < WindowH; ++Y)
    for (int X = 0; X < WindowW; ++X) Ink[static_cast<size_t>(Y) * WindowW + X] = B.Canvas()->Pixels(X, Y) != clWhite;
  return Ink;
}

long Count(const TInk& Ink) {
  long N = 0;
  for (const unsigned char I : Ink) N += I;
  return N;
}

// The pixels A inks farther than Reach pixels (across or down) from every
// pixel B inks.
long InkBeyond(const TInk& A, const TInk& B, int Reach) {
  TInk Rows(B.size());
  for (int Y = 0; Y < WindowH; ++Y)
    for (int X = 0; X < WindowW; ++X) {
      bool Any = false;
      for (int D = std::max(0, X - Reach); D <= std::min(WindowW - 1, X + Reach) && !Any; ++D)
        Any = B[static_cast<size_t>(Y) * WindowW + D];
      Rows[static_cast<size_t>(Y) * WindowW + X] = Any;
    }
  long Far = 0;
  for (int Y = 0; Y < WindowH; ++Y)
    for (int X = 0; X < WindowW; ++X) {
      if (!A[static_cast<size_t>(Y) * WindowW + X]) continue;
      bool Any = false;
      for (int D = std::max(0, Y - Reach); D <= std::min(WindowH - 1, Y + Reach) && !Any; ++D)
        Any = Rows[static_cast<size_t>(D) * WindowW + X];
      Far += !Any;
    }
  return Far;
}

// The farthest any pixel A inks lies (across or down) from the nearest
// pixel B inks, up to Cap.
int Farthest(const TInk& A, const TInk& B, int Cap) {
  int Most = 0;
  for (int Y = 0; Y < WindowH; ++Y)
    for (int X = 0; X < WindowW; ++X) {
      if (!A[static_cast<size_t>(Y) * WindowW + X]) continue;
      int R = 0;
      for (; R < Cap; ++R) {
        bool Any = false;
        for (int V = std::max(0, Y - R); V <= std::min(WindowH - 1, Y + R) && !Any; ++V)
          for (int U = std::max(0, X - R); U <= std::min(WindowW - 1, X + R) && !Any; ++U)
            Any = (std::abs(V - Y) == R || std::abs(U - X) == R) && B[static_cast<size_t>(V) * WindowW + U];
        if (Any) break;
      }
      Most = std::max(Most, R);
    }
  return Most;
}

// The ink of Drawing shown in Frame about a point at the recording's last
// zoom, each pixel taken to where Next puts it.
TInk MovedInk(TcdDXFImage& Drawing, TMetafile& Meta, const TRect& L, const TRect& R, TInk* Was = nullptr) {
  const TCADBox3D B = Drawing.DrawingBox;
  TBitmap Before(WindowW, WindowH);
  PaintDrawingBackground(&Drawing, Meta, Before.Canvas()->Handle(), L, {});
  const TInk Ink = InkOf(Before);
  TInk Moved(Ink.size());
  const bool SX = B.x2 > B.x1, SY = B.y1 > B.y2;
  for (int V = 0; V < WindowH; ++V)
    for (int U = 0; U < WindowW; ++U) {
      if (!Ink[static_cast<size_t>(V) * WindowW + U]) continue;
      // The pixel's place as a share of the frame, the same share of the
      // next one (a side without length: the pixel kept).
      const double FX = SX ? double(U - L.Left) / (L.Right - L.Left) : 0.5;
      const double FY = SY ? double(V - L.Top) / (L.Bottom - L.Top) : 0.5;
      const long PX = SX ? std::lround(R.Left + FX * (R.Right - R.Left)) : U;
      const long PY = SY ? std::lround(R.Top + FY * (R.Bottom - R.Top)) : V;
      if (PX >= 0 && PY >= 0 && PX < WindowW && PY < WindowH) Moved[static_cast<size_t>(PY) * WindowW + PX] = 1;
    }
  if (Was) *Was = Ink;
  return Moved;
}

// The pieces of ink, pixels touching across, down or on a corner.
long Figures(TInk Ink) {
  long N = 0;
  std::vector<std::pair<int, int>> Open;
  for (int Y0 = 0; Y0 < WindowH; ++Y0)
    for (int X0 = 0; X0 < WindowW; ++X0) {
      if (!Ink[static_cast<size_t>(Y0) * WindowW + X0]) continue;
      ++N;
      Ink[static_cast<size_t>(Y0) * WindowW + X0] = 0;
      Open.assign(1, {X0, Y0});
      while (!Open.empty()) {
        const auto [X, Y] = Open.back();
        Open.pop_back();
        for (int V = std::max(0, Y - 1); V <= std::min(WindowH - 1, Y + 1); ++V)
          for (int U = std::max(0, X - 1); U <= std::min(WindowW - 1, X + 1); ++U)
            if (Ink[static_cast<size_t>(V) * WindowW + U]) {
              Ink[static_cast<size_t>(V) * WindowW + U] = 0;
              Open.push_back({U, V});
            }
      }
    }
  return N;
}

// The "phase" mode: each point of the standard input zoomed about from
// the recording's last zoom to the next.
void ShowPhases(TcdDXFImage& Drawing, TMetafile& Meta, double Asked) {
  const TCADBox3D B = Drawing.DrawingBox;
  std::unique_ptr<TcdDXFImage> Twin;
  std::unique_ptr<TMetafile> TwinMeta;
  if (const char* TwinFile = std::getenv("CAD_PROBE_TWIN")) {
    Twin = std::make_unique<TcdDXFImage>();
    Twin->LoadFromFile(TwinFile);
    TwinMeta.reset(RecordDrawingBackground(*Twin));
  }
  const double MX = (B.x1 + B.x2) / 2, MY = (B.y1 + B.y2) / 2;
  double Last = Asked;
  if (Last <= 0) {
    Last = 0;
    while (Last < 100000 && DrawingRecordingHolds(Drawing, FrameAbout(B, Last + 1, MX, MY))) ++Last;
  }
  std::cout << "recorded " << DrawingWasRecorded(Drawing) << ", last zoom " << Last << ", box "
            << FormatFloat("0.######", B.x1) << " " << FormatFloat("0.######", B.y1) << " "
            << FormatFloat("0.######", B.x2) << " " << FormatFloat("0.######", B.y2) << "\n";
  const char* Prefix = std::getenv("CAD_PROBE_PICTURE");
  const char* ReachText = std::getenv("CAD_PROBE_REACH");
  const int Reach = ReachText ? std::clamp(std::atoi(ReachText), 0, 20) : 2;
  double X = 0, Y = 0;
  for (int N = 1; Last >= 1 && std::cin >> X >> Y; ++N) {
    const TRect L = FrameAbout(B, Last, X, Y), R = FrameAbout(B, Last + 1, X, Y);
    TBitmap After(WindowW, WindowH);
    PaintDrawingBackground(&Drawing, Meta, After.Canvas()->Handle(), R, {});
    const TInk At = InkOf(After);
    TInk Was;
    const TInk Moved = MovedInk(Drawing, Meta, L, R, &Was);
    const long Ink = Count(At), Far = InkBeyond(At, Moved, Reach);
    std::cout << "point " << FormatFloat("0.######", X) << " " << FormatFloat("0.######", Y) << ": holds "
              << DrawingRecordingHolds(Drawing, L) << " " << DrawingRecordingHolds(Drawing, R) << ", ink "
              << Count(Was) << " " << Ink << ", far " << Far << ", share "
              << FormatFloat("0.00", Ink > 0 ? 100.0 * Far / Ink : 0.0) << " %, figures " << Figures(At) << ", off "
              << Farthest(At, Moved, 99);
    if (Twin) {
      const TInk Line = MovedInk(*Twin, *TwinMeta, L, R);
      // The far ink off the recording's continuous line, and the rest.
      const long OffLine = InkBeyond(At, Line, Reach);
      std::cout << ", in gaps " << Far - std::min(Far, OffLine) << ", off line " << OffLine;
    }
    std::cout << "\n";
    if (Prefix) {
      TBitmap Shown(WindowW, WindowH);
      for (int V = 0; V < WindowH; ++V)
        for (int U = 0; U < WindowW; ++U) {
          const size_t I = static_cast<size_t>(V) * WindowW + U;
          if (At[I] || Moved[I]) Shown.Canvas()->SetPixels(U, V, At[I] && Moved[I] ? clBlack : At[I] ? clRed : clBlue);
        }
      Shown.SaveToFile(std::string(Prefix) + std::to_string(N) + ".bmp");
    }
  }
}

}  // namespace

int main(int Argc, char** Argv) {
  std::setlocale(LC_ALL, "");
  PinNumericLocale();
  if (Argc < 2 || Argc > 4) {
    std::cerr << "usage: cad_background_probe FILE [SIZE | window [ZOOM] | phase [ZOOM]]\n";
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
    const bool Phase = Argc >= 3 && std::string(Argv[2]) == "phase";
    const double Zoom = Window && Argc == 4 ? std::max(1.0, std::atof(Argv[3])) : 1.0;
    if (Argc >= 3 && !Window && !Phase) {
      const Integer Side = std::max(1, std::atoi(Argv[2]));
      TBitmap Bitmap(Side, Side);
      Drawing->PaintInRect(Bitmap.Canvas(), TRect{0, 0, Side, Side});
      if (const char* Save = std::getenv("CAD_PROBE_PICTURE")) Bitmap.SaveToFile(Save);
    } else {
      Meta.reset(RecordDrawingBackground(*Drawing));
    }
    const double Export = std::chrono::duration<double>(TClock::now() - ExportStart).count();
    if (Phase) {
      ShowPhases(*Drawing, *Meta, Argc == 4 ? std::atof(Argv[3]) : 0);
      return 0;
    }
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
      if (std::getenv("CAD_PROBE_BOX"))
        std::cout << "frame " << Frame.Left << " " << Frame.Top << " " << Frame.Right << " " << Frame.Bottom << "\n";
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

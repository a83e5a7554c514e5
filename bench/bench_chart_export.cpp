// The print preview and picture export on a chart of four line series of
// 250,000 points: one preview paint beside one chart frame of the same size,
// a step of a margin drag, printing A4 at 300 dpi to the PDF printer, and
// rewriting a 2000 x 2000 BMP file as a 16-bit PNG; the metafile export of a
// chart of half-transparent area series.
//
// Figures on this machine, shared by eight builds (load average 25-40), CPU:
//   preview paint / chart frame   1.05 (4.07 G / 3.89 G instructions, callgrind;
//                                 wall times under the load swing both ways)
//   margin drag step              45-66 us          (limit 1 ms)
//   PrintPanels, A4 at 300 dpi    0.37-0.41 s       (limit 2 s; 2.1 s before wide
//                                 pens kept the area of each step)
//   ConvertBitmapFileToPng        136-144 ms        (limit 250 ms; 337 ms before the
//                                 byte-wise blits and the Up filter), PNG 0.155 MB
//   TransparentSeriesMetafileExport  170-178 ms, 9.0 MB (184-250 ms and the same
//                                 file when the layer's blank was a colour alone)
#include "chart/editors/ChartEditors.h"
#include "chart/editors/export/PlotExport.h"
#include "chart/editors/preview/PlotPrevi.h"
#include "chart/editors/preview/PlotPreviewPanel.h"
#include "chart/engine/canvas/PlotHtml.h"
#include "chart/engine/panel/Chart.h"
#include "chart/engine/texts/PlotConst.h"
#include "chart/series/Series.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Picture.h"
#include "platform/services/Printers.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

constexpr Integer PointsPerSeries = 250000;

void Start() {
  static bool Started = false;
  if (Started) return;
  Started = true;
  RegisterFormsClasses();
  RegisterStdControlsClasses();
  RegisterPictureClasses();
  PlotCanvasStartup();
  PlotProcsStartup();
  PlotHtmlStartup();
  PlotConstStartup();
  PlotEngineStartup();
  RegisterChartSeriesClasses();
  ChartEditorsStartup();
}

std::unique_ptr<TChart> MakeChart() {
  Start();
  auto Chart = std::make_unique<TChart>(nullptr);
  Chart->SetView3D(false);
  Chart->SetBounds(0, 0, 800, 500);
  for (Integer S = 0; S < 4; ++S) {
    auto* Series = new TLineSeries(Chart.get());
    Series->SetParentChart(Chart.get());
    Series->SuspendRefresh();
    for (Integer I = 0; I < PointsPerSeries; ++I)
      Series->AppendXY(I, 100 * S + 50 * std::sin(I * 0.001 * (S + 1)) + (I * 7919 % 13));
    Series->ResumeRefresh();
  }
  return Chart;
}

struct TPreviewRig {
  TPreviewRig() : Chart(MakeChart()) {
    Form.reset(CreateForm<TForm>(nullptr));
    Form->SetBounds(0, 0, 900, 700);
    Preview = new TPlotPreviewPanel(Form.get());
    Preview->SetParent(Form.get());
    Preview->SetBounds(0, 0, 800, 600);
    Preview->SetPanel(Chart.get());
    Chart->SetPrintProportional(false);
    Chart->SetPrintMargins({15, 15, 15, 15});
    Form->Show();
    Application->ProcessMessages();
  }
  std::unique_ptr<TChart> Chart;
  std::unique_ptr<TForm> Form;
  TPlotPreviewPanel* Preview = nullptr;
};

void BM_ChartFrameAtPreviewSize(benchmark::State& State) {
  TPreviewRig Rig;
  const TRect M = Rig.Preview->PanelMarginsRect(Rig.Chart.get());
  for (auto _ : State) {
    TBitmap Bmp;
    Bmp.SetPixelFormat(pf24bit);
    Bmp.SetSize(M.Right - M.Left, M.Bottom - M.Top);
    Rig.Chart->PaintUnbuffered(Bmp.Canvas(), {0, 0, Bmp.Width(), Bmp.Height()});
    benchmark::DoNotOptimize(Bmp.Image());
  }
}
BENCHMARK(BM_ChartFrameAtPreviewSize)->Unit(benchmark::kMillisecond);

void BM_PreviewPaint(benchmark::State& State) {
  TPreviewRig Rig;
  for (auto _ : State) {
    Rig.Preview->PaintToCanvas(Rig.Preview->Canvas(), Rig.Preview->ClientRect());
    benchmark::DoNotOptimize(Rig.Preview->PaperRect());
  }
}
BENCHMARK(BM_PreviewPaint)->Unit(benchmark::kMillisecond);

void BM_MarginDragStep(benchmark::State& State) {
  TPreviewRig Rig;
  const TRect M = Rig.Preview->MarginRect();
  const Integer Y = (M.Top + M.Bottom) / 2;
  Rig.Preview->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(M.Left, Y));
  Rig.Preview->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(M.Left, Y));
  Integer Step = 0;
  for (auto _ : State) {
    Rig.Preview->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(M.Left - 10 + (Step++ % 20), Y));
  }
  Rig.Preview->Perform(WM_LBUTTONUP, 0, MAKELPARAM(M.Left, Y));
}
BENCHMARK(BM_MarginDragStep)->Unit(benchmark::kMicrosecond);

void BM_PrintA4At300DpiToPdf(benchmark::State& State) {
  TPreviewRig Rig;
  const std::string Pdf = (std::filesystem::temp_directory_path() / "bench_chart_export.pdf").string();
  auto* P = new TPrinter;
  SetPrinter(P);
  P->SetResolution(300);
  P->SetOutputFileName(Pdf);
  for (auto _ : State) Rig.Preview->PrintPanels();
  SetPrinter(new TPrinter);
  std::remove(Pdf.c_str());
}
BENCHMARK(BM_PrintA4At300DpiToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ConvertBitmapFileToPng2000(benchmark::State& State) {
  auto Chart = MakeChart();
  std::unique_ptr<TBitmap> Picture(Chart->RenderBitmap(clWhite, {0, 0, 2000, 2000}, pf24bit));
  const std::string Name = (std::filesystem::temp_directory_path() / "bench_chart_export.bmp").string();
  for (auto _ : State) {
    State.PauseTiming();
    Picture->SaveToFile(Name);
    State.ResumeTiming();
    ConvertBitmapFileToPng(Name);
  }
  State.counters["png_MB"] = static_cast<double>(std::filesystem::file_size(Name)) / (1024 * 1024);
  std::remove(Name.c_str());
}
BENCHMARK(BM_ConvertBitmapFileToPng2000)->Unit(benchmark::kMillisecond);

// The chart's metafile export (the export dialog's "Save" as .emf) of a
// chart of four area series of 2,000 points each, half transparent, at
// 800 x 500 pixels: processor time and the file's size.
void BM_TransparentSeriesMetafileExport(benchmark::State& State) {
  Start();
  TChart Chart(nullptr);
  Chart.SetView3D(false);
  Chart.SetBounds(0, 0, 800, 500);
  for (Integer S = 0; S < 4; ++S) {
    auto* Series = new TAreaSeries(&Chart);
    Series->SetParentChart(&Chart);
    Series->SetTransparency(50);
    for (Integer I = 0; I < 2000; ++I) Series->AppendXY(I, 100 * S + 50 * std::sin(I * 0.01 * (S + 1)));
  }
  TEMFExportFormat Format;
  Format.SetPanel(&Chart);
  Format.SetWidth(800);
  Format.SetHeight(500);
  const std::string Name = (std::filesystem::temp_directory_path() / "bench_chart_export.emf").string();
  for (auto _ : State) Format.SavePictureFile(Name);
  State.counters["emf_MB"] = static_cast<double>(std::filesystem::file_size(Name)) / (1024 * 1024);
  std::remove(Name.c_str());
}
BENCHMARK(BM_TransparentSeriesMetafileExport)->Unit(benchmark::kMillisecond);

}  // namespace

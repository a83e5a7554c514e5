// The 200,000-entity drawing of bench/make_dxf_bench.py behind the contour
// map, loaded by the popup menu's "Load background" with the dialogs answered
// as a user would (the file, then the preset rectangle accepted).
// BM_MapCadBackgroundLoad: load, export to the metafile, preset and place
// (goal: at most 2.5 s). BM_MapCadBackgroundRepaint: the 1600 x 1000 map
// drawn again over it (goal: at most 0.7 s). BM_MapDashedPlanMetafileExport:
// the map over a small plan of dashed lines exported as .emf: 80-84 ms and
// 3,707.5 KB with the dashes written (82-96 ms and 3,707.0 KB when the file
// held their comment only, and other readers drew the lines solid).
#include "views/map/PseudoSection2d.h"

#include "app/AppStartup.h"
#include "cad/picture/DXFImage.h"
#include "chart/editors/export/PlotExport.h"
#include "platform/controls/DialogAnswers.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/Graphics.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

std::string BackgroundDrawing() {
  const std::string Dir = SURVEY_BENCH_DATA_DIR;
  const std::string Path = Dir + "/dxf_bench_200000.dxf";
  if (std::filesystem::exists(Path)) return Path;
  std::filesystem::create_directories(Dir);
  const std::string Command =
      "/usr/bin/python3 " SURVEY_SOURCE_DIR "/bench/make_dxf_bench.py 200000 " + Path + ".part >/dev/null";
  if (std::system(Command.c_str()) != 0) return {};
  std::filesystem::rename(Path + ".part", Path);
  return Path;
}

// A 1600 x 1000 map of 30 x 30 stations over the drawing's 10 km square.
std::unique_ptr<TPseudoSection2d> NewBackgroundMap() {
  static bool Started = false;
  if (!Started) {
    Application->Initialize();
    StartUnits();
    RegisterDXFImageClass();
    Started = true;
  }
  auto M = std::make_unique<TPseudoSection2d>(nullptr);
  M->SetBounds(0, 0, 1600, 1000);
  M->RestartVertices();
  for (Integer I = 0; I < 30; ++I)
    for (Integer J = 0; J < 30; ++J) M->AddPoint("", 0, 10000.0 * I / 29, 10000.0 * J / 29, I + 2 * J + 1);
  M->FChartKind = 1;
  M->ApplyChartKind();
  M->BuildTriangles(true);
  M->ComputeLevels();
  M->RedrawMap(M.get());
  return M;
}

void LoadBackground(TPseudoSection2d* M, const std::string& Path) {
  ClearDialogAnswers();
  QueueDialogAnswer(mrOk, Path);
  QueueDialogAnswer(mrOk);
  M->ExecuteCommand(miLoadBackground);
}

void BM_MapCadBackgroundLoad(benchmark::State& State) {
  const std::string Path = BackgroundDrawing();
  if (Path.empty()) {
    State.SkipWithError("make_dxf_bench.py failed (python3-ezdxf missing?)");
    return;
  }
  for (auto _ : State) {
    State.PauseTiming();
    auto M = NewBackgroundMap();
    State.ResumeTiming();
    LoadBackground(M.get(), Path);
    if (!M->FBackgroundImage || M->Tools()->ToolAt(0) != M->FBackgroundImage) State.SkipWithError("not loaded");
    State.PauseTiming();
    M.reset();
    State.ResumeTiming();
  }
}
BENCHMARK(BM_MapCadBackgroundLoad)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_MapCadBackgroundRepaint(benchmark::State& State) {
  const std::string Path = BackgroundDrawing();
  if (Path.empty()) {
    State.SkipWithError("make_dxf_bench.py failed (python3-ezdxf missing?)");
    return;
  }
  auto M = NewBackgroundMap();
  LoadBackground(M.get(), Path);
  if (!M->FBackgroundImage) State.SkipWithError("not loaded");
  for (auto _ : State) {
    std::unique_ptr<TBitmap> Shot(M->RenderBitmap(clWhite, {0, 0, 1600, 1000}, pf24bit));
    benchmark::DoNotOptimize(Shot.get());
  }
}
BENCHMARK(BM_MapCadBackgroundRepaint)->Iterations(5)->Unit(benchmark::kMillisecond);

// The map of 1600 x 1000 pixels over the site plan of the tests (a dashed
// road and a dashed circle on a 1,000-unit sheet) exported as the chart's
// .emf (the export dialog's "Save"): processor time and the file's size.
void BM_MapDashedPlanMetafileExport(benchmark::State& State) {
  auto M = NewBackgroundMap();
  LoadBackground(M.get(), SURVEY_SOURCE_DIR "/tests/data/cad/map_dashed_road_plan.dxf");
  if (!M->FBackgroundImage) State.SkipWithError("not loaded");
  TEMFExportFormat Format;
  Format.SetPanel(M.get());
  Format.SetWidth(1600);
  Format.SetHeight(1000);
  const std::string Name = (std::filesystem::temp_directory_path() / "bench_map_dashed_plan.emf").string();
  for (auto _ : State) Format.SavePictureFile(Name);
  State.counters["emf_KB"] = static_cast<double>(std::filesystem::file_size(Name)) / 1024;
  std::remove(Name.c_str());
}
BENCHMARK(BM_MapDashedPlanMetafileExport)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

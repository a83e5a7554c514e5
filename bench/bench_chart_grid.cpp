// The chart data grid on a line series of 1,000,000 points against one of
// 1,000: binding the series (layout), one 1600 x 1000 screen painted at the
// top, the middle and the last page, and a jump to the last row with its
// repaint. Only the visible cells are formatted, so the paints compare with
// the data grid's one-screen figure (bench_grid: BM_PaintScreen, at most
// 15 ms wherever it is scrolled).
//
// Measured on this machine (shared by eight builds, load ~21, CPU time,
// median of 5): binding 1.93 ms for 1,000 points and 2.19 ms for 1,000,000.
// The value list keeps up whether its X values are just the point indexes,
// so the layout no longer walks a million X values (before: 1.98 ms against
// 6.92 ms); what is left in both is the window redrawn as the scroll bar
// comes back. One screen 3.1 ms at the top, 5.5 ms in the middle and 5.7 ms
// at the end; a jump to the last row with its repaint 6.4 ms (the data
// grid's figure for one screen is at most 15 ms).
#include "chart/editors/ChartEditors.h"
#include "chart/editors/series/PlotChartGrid.h"
#include "chart/engine/panel/Chart.h"
#include "chart/engine/canvas/PlotCanvas.h"
#include "chart/engine/procs/PlotProcs.h"
#include "chart/engine/texts/PlotConst.h"
#include "chart/series/Series.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Picture.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>

namespace {

const bool Offscreen = [] {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  return true;
}();

struct TRig {
  TForm* Form = nullptr;
  TChart* Chart = nullptr;
  TChartGrid* Grid = nullptr;
};

TRig& Rig(Integer Points) {
  static std::map<Integer, TRig> Rigs;
  auto It = Rigs.find(Points);
  if (It != Rigs.end()) return It->second;
  static const bool Started = [] {
    RegisterFormsClasses();
    RegisterStdControlsClasses();
    RegisterPictureClasses();
    PlotCanvasStartup();
    PlotProcsStartup();
    PlotConstStartup();
    ChartEditorsStartup();
    return true;
  }();
  (void)Started;
  TRig R;
  R.Form = new TForm(nullptr);
  R.Form->SetBorderStyle(bsNone);
  R.Form->SetBounds(0, 0, 1600, 1000);
  R.Chart = new TChart(R.Form);
  auto* S = new TLineSeries(R.Form);
  S->SetParentChart(R.Chart);
  S->ReservePoints(Points);
  for (Integer I = 0; I < Points; ++I) S->AppendXY(I, (I % 977) * 0.125);
  R.Grid = new TChartGrid(R.Form);
  R.Grid->SetParent(R.Form);
  R.Grid->SetAlign(alClient);
  R.Form->Show();
  R.Grid->SetChart(R.Chart);
  Application->ProcessMessages();
  return Rigs[Points] = R;
}

void BM_Bind(benchmark::State& State) {
  TRig& R = Rig(static_cast<Integer>(State.range(0)));
  for (auto _ : State) {
    R.Grid->SetChart(nullptr);
    R.Grid->SetChart(R.Chart);
  }
}
BENCHMARK(BM_Bind)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_PaintScreen(benchmark::State& State) {
  TRig& R = Rig(1000000);
  const Integer Rows = R.Grid->RowCount();
  const Integer Top = State.range(0) < 0 ? Rows - 1 : static_cast<Integer>(State.range(0));
  R.Grid->SetTopRow(std::min<Integer>(Top, Rows - 1));
  for (auto _ : State) R.Grid->Repaint();
  State.counters["top_row"] = R.Grid->TopRow();
}
BENCHMARK(BM_PaintScreen)->Arg(2)->Arg(500000)->Arg(-1)->Unit(benchmark::kMillisecond);

void BM_JumpToLastRow(benchmark::State& State) {
  TRig& R = Rig(1000000);
  for (auto _ : State) {
    R.Grid->FocusCell(1, 2, true);
    R.Grid->FocusCell(1, R.Grid->RowCount() - 1, true);
    R.Grid->Repaint();
  }
}
BENCHMARK(BM_JumpToLastRow)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

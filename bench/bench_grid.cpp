// The data grid with 1,000,000 x 10 cells of short numbers: filling it as
// stored text and through the merge-aware writer (with the bytes each cell
// costs), and painting one 1600 x 1000 screen at the top, the middle and the
// last page; contracting and expanding 100,000 nodes of 10 rows (each within
// 0.5 s) and mapping display and real rows with 500,000 rows hidden (under a
// microsecond each).
//
// Peer figure, measured by hand on this machine: numpy.loadtxt reads the same
// 1,000,000 rows of 10 short numbers from a text file in 483 ms. The fills are
// held to 2x (SetRawCellText) and 3x (WriteCellText) of that; a cell may cost
// at most 48 bytes; a screen paints in at most 15 ms wherever it is scrolled.
#include "grid/control/ExtGrid.h"
#include "platform/controls/Forms.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Windows here need no display.
const bool Offscreen = [] {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  return true;
}();

constexpr Integer Rows = 1000000;
constexpr Integer Cols = 10;

// Short numbers as a text table holds them: "0.137", "12.5", "-3.08" ...
const std::vector<std::string>& Numbers() {
  static const std::vector<std::string> N = [] {
    std::vector<std::string> V;
    unsigned Seed = 12345;
    for (int I = 0; I < 4096; ++I) {
      Seed = Seed * 1103515245u + 12345u;
      char Buf[32];
      std::snprintf(Buf, sizeof Buf, "%.3g", (int(Seed >> 8) % 200000 - 100000) / 997.0);
      V.emplace_back(Buf);
    }
    return V;
  }();
  return N;
}

// Resident bytes of the process: the cells' memory shows there whether it
// comes from the heap or straight from the system.
size_t ResidentBytes() {
  long Pages = 0, Resident = 0;
  if (FILE* F = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(F, "%ld %ld", &Pages, &Resident) != 2) Resident = 0;
    std::fclose(F);
  }
  return size_t(Resident) * size_t(sysconf(_SC_PAGESIZE));
}

template <class Write>
void Fill(TExtStringGrid& G, Write&& W) {
  G.SetColCount(Cols);
  G.SetRowCount(Rows);
  const auto& N = Numbers();
  size_t K = 0;
  for (Integer R = 0; R < Rows; ++R)
    for (Integer C = 0; C < Cols; ++C) W(G, C, R, N[K++ & 4095]);
}

void BM_FillRawCellText(benchmark::State& State) {
  for (auto _ : State) {
    const size_t Before = ResidentBytes();
    TExtStringGrid G(nullptr);
    Fill(G, [](TExtStringGrid& Grid, Integer C, Integer R, const std::string& S) { Grid.SetRawCellText(C, R, S); });
    State.counters["bytes_per_cell"] = double(ResidentBytes() - Before) / (double(Rows) * Cols);
    State.PauseTiming();  // freeing the grid is not filling it
    G.SetRowCount(1);
    State.ResumeTiming();
  }
  State.counters["rows_per_s"] = benchmark::Counter(double(Rows) * State.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FillRawCellText)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FillWriteCellText(benchmark::State& State) {
  for (auto _ : State) {
    TExtStringGrid G(nullptr);
    Fill(G, [](TExtStringGrid& Grid, Integer C, Integer R, const std::string& S) { Grid.WriteCellText(C, R, S); });
    State.PauseTiming();
    G.SetRowCount(1);
    State.ResumeTiming();
  }
  State.counters["rows_per_s"] = benchmark::Counter(double(Rows) * State.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FillWriteCellText)->Unit(benchmark::kMillisecond)->Iterations(3);

// A borderless 1600 x 1000 form (not shown yet) with Grid over all of it.
TForm* FormAround(TExtStringGrid* Grid) {
  RegisterFormsClasses();
  RegisterGridClasses();
  auto* F = new TForm(nullptr);
  F->SetBorderStyle(bsNone);
  F->SetBounds(0, 0, 1600, 1000);
  Grid->SetParent(F);
  Grid->SetBorderStyle(bsNone);
  Grid->SetAlign(alClient);
  Grid->SetDefaultColWidth(158);
  return F;
}

// One filled grid on a 1600 x 1000 form, shared by the paint cases.
TExtStringGrid* ScreenGrid() {
  static TExtStringGrid* G = [] {
    auto* Grid = new TExtStringGrid(nullptr);
    TForm* F = FormAround(Grid);
    Fill(*Grid, [](TExtStringGrid& G, Integer C, Integer R, const std::string& S) { G.SetRawCellText(C, R, S); });
    F->Show();
    Application->ProcessMessages();
    return Grid;
  }();
  return G;
}

void BM_PaintScreen(benchmark::State& State) {
  TExtStringGrid* G = ScreenGrid();
  const Integer Top = State.range(0) < 0 ? Rows : static_cast<Integer>(State.range(0));
  G->SetTopRow(Top);
  for (auto _ : State) G->Repaint();
  State.counters["top_row"] = G->TopRow();
}
BENCHMARK(BM_PaintScreen)->Arg(0)->Arg(500000)->Arg(-1)->Unit(benchmark::kMillisecond);

// A page down through the scroll bar and the repaint, with proportional thumbs.
void BM_PageDownProportional(benchmark::State& State) {
  TExtStringGrid* G = ScreenGrid();
  G->SetScrollProportional(State.range(0) != 0);
  G->SetTopRow(1);
  for (auto _ : State) {
    SendMessage(G->Handle(), WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
    G->Repaint();
  }
  State.counters["top_row"] = G->TopRow();
  State.counters["h_bar"] = ScrollBarVisible(G->Handle(), SB_HORZ);
  G->SetScrollProportional(false);
}
BENCHMARK(BM_PageDownProportional)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

namespace {

// 1,000,000 rows in 100,000 nodes of 10 rows each.
TExtStringGrid* NodeGrid() {
  static TExtStringGrid* G = [] {
    auto* Grid = new TExtStringGrid(nullptr);
    Fill(*Grid, [](TExtStringGrid& T, Integer C, Integer R, const std::string& S) { T.SetRawCellText(C, R, S); });
    for (Integer R = 1; R + 10 <= Rows; R += 10) {
      TCellGraphic* N = Grid->CreateCellGraphic(0, R);
      N->SetCellType(ctNode);
      N->SetCellIndex(10);
      Grid->EnsureCellProps(0, R)->SetNodeLevel(1);
    }
    return Grid;
  }();
  return G;
}

void BM_ContractAllNodes(benchmark::State& State) {
  TExtStringGrid* G = NodeGrid();
  for (auto _ : State) {
    G->ContractAllNodes();
    State.PauseTiming();
    G->UnhideAllRows();
    State.ResumeTiming();
  }
}
BENCHMARK(BM_ContractAllNodes)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExpandAllNodes(benchmark::State& State) {
  TExtStringGrid* G = NodeGrid();
  for (auto _ : State) {
    State.PauseTiming();
    G->ContractAllNodes();
    State.ResumeTiming();
    G->ExpandAllNodes();
  }
}
BENCHMARK(BM_ExpandAllNodes)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every other row hidden: 500,000 hidden rows.
void BM_RowMapping(benchmark::State& State) {
  static TExtStringGrid* G = [] {
    auto* Grid = new TExtStringGrid(nullptr);
    Grid->SetColCount(Cols);
    Grid->SetRowCount(Rows);
    std::vector<Integer> Odd;
    for (Integer R = 1; R < Rows; R += 2) Odd.push_back(R);
    Grid->HideRowList(Odd);
    return Grid;
  }();
  Integer K = 0, Sum = 0;
  for (auto _ : State) {
    K = (K + 7919) % (Rows / 2 - 1);
    Sum += G->RealRowOf(K) + G->DisplayRowOf(2 * K);
  }
  benchmark::DoNotOptimize(Sum);
}
BENCHMARK(BM_RowMapping);

}  // namespace

namespace {

// 1,000,000 x 10 cells; column 1 holds row mod 1000, so that ">500" hides half the rows.
TExtStringGrid* FilterGrid() {
  static TExtStringGrid* G = [] {
    auto* Grid = new TExtStringGrid(nullptr);
    Fill(*Grid, [](TExtStringGrid& T, Integer C, Integer R, const std::string& S) { T.SetRawCellText(C, R, S); });
    for (Integer R = 1; R < Rows; ++R) Grid->SetRawCellText(1, R, std::to_string(R % 1000));
    return Grid;
  }();
  return G;
}

void SetCondition(TExtStringGrid* G, Integer Col, const std::string& Cond) {
  G->Filter()->Clear();
  auto* F = static_cast<TFilterData*>(G->Filter()->Add());
  F->SetColumn(SmallInt(Col));
  F->SetCondition(Cond);
}

// Switching the filter on (arg 0: ">500" on the numbers; 1: "*1*2*3" on the
// short numbers) and off again, each within its limit.
void BM_FilterOn(benchmark::State& State) {
  TExtStringGrid* G = FilterGrid();
  SetCondition(G, State.range(0) == 0 ? 1 : 2, State.range(0) == 0 ? ">500" : "*1*2*3");
  for (auto _ : State) {
    State.PauseTiming();
    G->SetFilterActive(false);
    State.ResumeTiming();
    G->SetFilterActive(true);
  }
  State.counters["rows_left"] = G->RowCount();
  G->SetFilterActive(false);
}
BENCHMARK(BM_FilterOn)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FilterOff(benchmark::State& State) {
  TExtStringGrid* G = FilterGrid();
  SetCondition(G, 1, ">500");
  for (auto _ : State) {
    State.PauseTiming();
    G->SetFilterActive(true);
    State.ResumeTiming();
    G->SetFilterActive(false);
  }
  State.counters["rows"] = G->RowCount();
}
BENCHMARK(BM_FilterOff)->Unit(benchmark::kMillisecond)->Iterations(3);

// One screen painted with half the rows filtered out, against BM_PaintScreen.
void BM_PaintScreenFiltered(benchmark::State& State) {
  TExtStringGrid* G = ScreenGrid();
  SetCondition(G, 1, "<0");
  G->SetFilterActive(true);
  G->SetTopRow(State.range(0) < 0 ? G->RowCount() : static_cast<Integer>(State.range(0)));
  for (auto _ : State) G->Repaint();
  State.counters["rows_left"] = G->RowCount();
  G->SetFilterActive(false);
}
BENCHMARK(BM_PaintScreenFiltered)->Arg(0)->Arg(250000)->Arg(-1)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The screen grid dressed as the program's dialogs dress theirs: bands,
// a check-box column, a progress column and a column of mark-up, on every
// row. Made once, after the plain screens above were measured.
TExtStringGrid* DecoratedGrid() {
  static TExtStringGrid* G = [] {
    TExtStringGrid* Grid = ScreenGrid();
    Grid->Bands()->SetActive(true);
    Grid->Bands()->SetPrimaryColor(clInfoBk);
    Grid->Bands()->SetSecondaryColor(clWindow);
    for (Integer R = Grid->FixedRows(); R < Rows; ++R) {
      Grid->PlaceCellCheckBox(3, R, R % 3 == 0, false);
      Grid->SetRawCellText(5, R, std::to_string(R % 101));
      TCellGraphic* P = Grid->CreateCellGraphic(5, R);
      P->SetCellType(ctProgress);
      Grid->SetRawCellText(7, R, "<b>" + std::to_string(R % 1000) + "</b> <font color=\"clRed\">m</font>");
    }
    return Grid;
  }();
  return G;
}

// Arg: the top row (-1: the last page); with a second arg of 1, half the
// rows filtered out first. Held to 35 ms, and the four places within 10 %
// of each other.
//
// Measured on this machine at a load of 20-30 (8 cores), medians of five,
// CPU time: the plain screen 11.9-12.5 ms at every place, filtered or not;
// this one 14.9-16.2 ms (the filtered screen the slowest, 8 % above the
// fastest; up to 15 % in busier runs). Half of such a screen went to asking
// the font database for the same family on every new font until the
// platform kept the answers (then ~42 ms).
void BM_PaintScreenDecorated(benchmark::State& State) {
  TExtStringGrid* G = DecoratedGrid();
  const bool Filtered = State.range(1) != 0;
  if (Filtered) {
    SetCondition(G, 1, "<0");
    G->SetFilterActive(true);
  }
  G->SetTopRow(State.range(0) < 0 ? G->RowCount() : static_cast<Integer>(State.range(0)));
  for (auto _ : State) G->Repaint();
  State.counters["top_row"] = G->TopRow();
  State.counters["rows_left"] = G->RowCount();
  if (Filtered) G->SetFilterActive(false);
}
BENCHMARK(BM_PaintScreenDecorated)
    ->Args({0, 0})
    ->Args({500000, 0})
    ->Args({-1, 0})
    ->Args({250000, 1})
    ->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- row operations and sorting
//
// A fresh 1,000,000 x 10 grid each round (filling it is not timed): sorting
// by a numeric column (under 0.5 s), by texts byte-wise (under 1 s) and by
// the locale without case (under 2 s), putting the first order back (under
// 0.3 s) and removing every other row (under 0.3 s).
//
// Measured on this machine at a load of 13-15 (8 cores), CPU time, three
// runs: numbers 164-240 ms, byte-wise 220-252 ms, the locale 239-355 ms;
// restore 15-21 ms, every other row 135-161 ms. Before the sort took each
// further column's keys for all rows at the first tie and compared 48-byte
// entries: 1013, 1383 and 3050 ms at a load of 0.5.

std::unique_ptr<TExtStringGrid> SortGrid() {
  auto G = std::make_unique<TExtStringGrid>(nullptr);
  G->SetColCount(Cols);
  G->SetRowCount(Rows + 1);
  Fill(*G, [](TExtStringGrid& Grid, Integer C, Integer R, const std::string& S) { Grid.SetRawCellText(C, R, S); });
  // The sort column holds a reading per row, as a survey's do (the filled
  // table repeats whole rows every 2048 rows: every column would tie).
  unsigned Seed = 777;
  char Buf[32];
  for (Integer R = 1; R < Rows; ++R) {
    Seed = Seed * 1103515245u + 12345u;
    std::snprintf(Buf, sizeof Buf, "%.4f", double(Seed % 100000000u) / 997.0 - 50000.0);
    G->SetRawCellText(1, R, Buf);
  }
  return G;
}

void BM_SortByColumn(benchmark::State& State) {
  const auto Style = static_cast<TSortStyle>(State.range(0));
  for (auto _ : State) {
    State.PauseTiming();
    auto G = SortGrid();
    G->SetOnGetFormat([Style](TObject*, Integer, TSortStyle& S, std::string&, std::string&) { S = Style; });
    G->SortSettings()->SetColumn(1);
    State.ResumeTiming();
    G->SortByColumn();
    State.PauseTiming();
    G.reset();
    State.ResumeTiming();
  }
}
BENCHMARK(BM_SortByColumn)
    ->Arg(ssNumeric)
    ->Arg(ssAlphabetic)
    ->Arg(ssAnsiAlphaNoCase)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

void BM_RestoreUnsortedOrder(benchmark::State& State) {
  for (auto _ : State) {
    State.PauseTiming();
    auto G = SortGrid();
    G->SortSettings()->SetColumn(1);
    G->SortByColumn();
    State.ResumeTiming();
    G->RestoreUnsortedOrder();
    State.PauseTiming();
    G.reset();
    State.ResumeTiming();
  }
}
BENCHMARK(BM_RestoreUnsortedOrder)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_RemoveEveryOtherRow(benchmark::State& State) {
  for (auto _ : State) {
    State.PauseTiming();
    auto G = SortGrid();
    G->MouseActions()->SetDisjunctRowSelect(true);
    for (Integer R = 1; R <= Rows; R += 2) G->SetRowSelected(R, true);
    State.ResumeTiming();
    G->RemoveSelectedRows();
    State.PauseTiming();
    G.reset();
    State.ResumeTiming();
  }
}
BENCHMARK(BM_RemoveEveryOtherRow)->Unit(benchmark::kMillisecond)->Iterations(2);

// Copying the whole grid as text (to the clipboard) under 1 s, and pasting
// that text into an empty grid under 1.5 s.
void BM_CopyAllAsText(benchmark::State& State) {
  auto G = SortGrid();
  G->SetSelection({0, 0, Cols - 1, Rows - 1});
  for (auto _ : State) G->CopySelectedCellsToClipboard();
  State.counters["bytes"] = double(G->ClipboardTextOfRange({0, 0, Cols - 1, Rows - 1}, false).size());
}
BENCHMARK(BM_CopyAllAsText)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_PasteTextIntoEmptyGrid(benchmark::State& State) {
  const std::string Text = SortGrid()->ClipboardTextOfRange({0, 0, Cols - 1, Rows - 1}, false);
  for (auto _ : State) {
    State.PauseTiming();
    auto G = std::make_unique<TExtStringGrid>(nullptr);
    G->SetColCount(2);
    G->SetRowCount(2);
    G->SetFixedRows(0);
    G->SetFixedCols(0);
    G->SetOptions(G->Options() + TGridOptions{goEditing});
    State.ResumeTiming();
    G->PasteTextAtCell(0, 0, Text);
    State.PauseTiming();
    if (G->RowCount() != Rows) State.SkipWithError("rows lost");
    G.reset();
    State.ResumeTiming();
  }
}
BENCHMARK(BM_PasteTextIntoEmptyGrid)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

// ---- Sizing to content and zoom
// AutoSizeColumn over 1,000,000 cells of up to 12 characters (figure: under
// 200 ms), AutoSizeColumns over 1,000,000 x 10 (under 2 s), and Zoom on
// 1,000,000 rows (under 50 ms), with default heights and with every tenth row
// of its own height. Character advances are cached per font, so a column
// costs one measurement per distinct character and a few exact ones for the
// widest lines.
namespace {

// Texts of 1 to 12 characters: numbers, words and a few letters outside ASCII.
const std::vector<std::string>& SizingTexts() {
  static const std::vector<std::string> T = [] {
    std::vector<std::string> V;
    unsigned Seed = 777;
    const char* Words[] = {"line", "station", "ro_a", "Ømål", "east", "north", "Жила", "field"};
    for (int I = 0; I < 4096; ++I) {
      Seed = Seed * 1103515245u + 12345u;
      std::string S = (Seed >> 9) % 3 == 0 ? Words[(Seed >> 13) % 8] : std::to_string(int(Seed >> 7) % 9999991 - 49999);
      S += std::to_string((Seed >> 3) % 1000);
      if (S.size() > 12) S.resize(12);
      V.push_back(S);
    }
    return V;
  }();
  return T;
}

TExtStringGrid* SizingGrid() {
  static TExtStringGrid* G = [] {
    RegisterGridClasses();
    auto* Grid = new TExtStringGrid(nullptr);
    Grid->SetColCount(Cols);
    Grid->SetRowCount(Rows);
    const auto& T = SizingTexts();
    size_t K = 0;
    for (Integer R = 1; R < Rows; ++R)
      for (Integer C = 0; C < Cols; ++C) Grid->SetRawCellText(C, R, T[(K++ * 7) & 4095]);
    return Grid;
  }();
  return G;
}

void BM_AutoSizeColumn(benchmark::State& State) {
  TExtStringGrid* G = SizingGrid();
  for (auto _ : State) G->AutoSizeColumn(3, false);
  State.counters["width"] = G->ColWidths(3);
}
BENCHMARK(BM_AutoSizeColumn)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AutoSizeColumns(benchmark::State& State) {
  TExtStringGrid* G = SizingGrid();
  for (auto _ : State) G->AutoSizeColumns(true, 0);
}
BENCHMARK(BM_AutoSizeColumns)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Zoom(benchmark::State& State) {
  TExtStringGrid G(nullptr);
  G.SetColCount(Cols);
  G.SetRowCount(Rows);
  if (State.range(0) == 1)
    for (Integer R = 0; R < Rows; R += 10) G.SetRowHeights(R, 30);
  G.RowOffset(Rows);  // the prefix sums built before timing
  Integer Step = 1;
  for (auto _ : State) {
    G.Zoom(Step);
    G.RowOffset(Rows);  // and built again after the change
    Step = -Step;
  }
}
BENCHMARK(BM_Zoom)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

namespace {

// A header click on a shown 1,000,000 x 10 grid: the sort (one update
// bracket) and the one repaint that follows, at most 0.5 s for a numeric
// column and 2 s for a text column. Arg 0: the readings (found numeric);
// 1: station names (found text, byte order); 2: the same names by the locale
// without case. Each round sorts the other way round, so that every round
// moves the rows. The repaints counter counts the paints of the top-left
// cell per round.
//
// Peer: numpy.loadtxt reads the 1,000,000 rows of 10 short numbers of the
// fill above from a text file in 532-621 ms CPU, timed in the same minutes
// as this (load 13-15, three runs): the numeric click took 206-268 ms, 0.4 of
// that; the names 393-453 ms byte-wise and 609-724 ms by the locale. One
// repaint per click. Before, at a load of 17: 1073, 3837 and 4648 ms.
TExtStringGrid* ClickGrid(Integer& Paints) {
  static Integer* Counter = nullptr;
  static TExtStringGrid* G = [] {
    TExtStringGrid* Raw = SortGrid().release();
    TForm* F = FormAround(Raw);
    unsigned Seed = 4848;
    char Buf[48];
    for (Integer R = 1; R < Raw->RowCount(); ++R) {
      Seed = Seed * 1103515245u + 12345u;
      std::snprintf(Buf, sizeof Buf, "Survey 2026 line %02u station %04u", (Seed >> 8) % 60, (Seed >> 16) % 4000);
      Raw->SetRawCellText(2, R, Buf);
    }
    Raw->SetOnCustomCellDraw([](TObject* Sender, TCanvas*, Integer ACol, Integer ARow, TGridDrawState, TRect, bool) {
      auto* Me = static_cast<TExtStringGrid*>(Sender);
      if (Counter && ACol == Me->LeftCol() && ARow == Me->TopRow()) ++*Counter;
    });
    F->Show();
    Application->ProcessMessages();
    return Raw;
  }();
  Counter = &Paints;
  return G;
}

void BM_HeaderClickSort(benchmark::State& State) {
  Integer Paints = 0;
  TExtStringGrid* G = ClickGrid(Paints);
  const bool Locale = State.range(0) == 2;
  G->SetOnGetFormat([Locale](TObject*, Integer, TSortStyle& S, std::string&, std::string&) {
    if (Locale) S = ssAnsiAlphaNoCase;
  });
  G->SortSettings()->SetColumn(State.range(0) == 0 ? 1 : 2);
  bool Up = true;
  for (auto _ : State) {
    G->SortSettings()->SetDirection(Up ? sdAscending : sdDescending);
    Up = !Up;
    G->SortByColumn();
    Application->ProcessMessages();
  }
  State.counters["repaints"] = double(Paints) / double(State.iterations());
  G->SetOnGetFormat(nullptr);
}
BENCHMARK(BM_HeaderClickSort)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace

// ---------------------------------------------------------------- keys, search and the header click
//
// On the shared 1,000,000 x 10 screen grid: Page Down and Ctrl+End through
// the grid's key handling with the repaint that follows (each held to 20 ms),
// the incremental search's scan of the sorted column for a prefix that no
// row has (the worst case of one key, held to 100 ms), and a click on a
// column header that sorts the grid inside one update bracket and paints it
// once (numeric column within 0.5 s, about numpy.loadtxt's 483 ms for reading
// the same rows; text column within 2 s).
namespace {

void BM_KeyPageDown(benchmark::State& State) {
  TExtStringGrid* G = ScreenGrid();
  G->SetTopRow(1);
  G->FocusCell(1, 1, true);
  for (auto _ : State) {
    G->Perform(WM_KEYDOWN, VK_NEXT, 0);
    G->Repaint();
  }
  State.counters["row"] = G->Row();
}
BENCHMARK(BM_KeyPageDown)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_KeyCtrlEnd(benchmark::State& State) {
  TExtStringGrid* G = ScreenGrid();
  SendKeyInput(VK_CONTROL, true);
  for (auto _ : State) {
    State.PauseTiming();
    G->Perform(WM_KEYDOWN, VK_HOME, 0);
    G->Repaint();
    State.ResumeTiming();
    G->Perform(WM_KEYDOWN, VK_END, 0);
    G->Repaint();
  }
  SendKeyInput(VK_CONTROL, false);
  State.counters["row"] = G->Row();
}
BENCHMARK(BM_KeyCtrlEnd)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_FindRowByPrefix(benchmark::State& State) {
  TExtStringGrid* G = ScreenGrid();
  G->SortSettings()->SetShow(true);
  G->SortSettings()->SetColumn(1);
  Integer Found = 0;
  for (auto _ : State) Found = G->FindRowByPrefix("9X");
  if (Found != -1) State.SkipWithError("a row matched");
  G->SortSettings()->SetShow(false);
}
BENCHMARK(BM_FindRowByPrefix)->Unit(benchmark::kMillisecond)->Iterations(20);

// A distinct reading per row in column 1, as in the sort cases above.
void FillReadings(TExtStringGrid* G) {
  unsigned Seed = 777;
  char Buf[32];
  for (Integer R = 1; R < G->RowCount(); ++R) {
    Seed = Seed * 1103515245u + 12345u;
    std::snprintf(Buf, sizeof Buf, "%.4f", double(Seed % 100000000u) / 997.0 - 50000.0);
    G->SetRawCellText(1, R, Buf);
  }
}

void BM_HeaderClickByMouse(benchmark::State& State) {
  TExtStringGrid* G = ScreenGrid();
  const auto Style = static_cast<TSortStyle>(State.range(0));
  G->SetOnGetFormat([Style](TObject*, Integer, TSortStyle& S, std::string&, std::string&) { S = Style; });
  G->SortSettings()->SetShow(true);
  G->SetTopRow(1);
  const TRect H = G->CellRect(1, 0);
  const LPARAM At = MAKELPARAM(H.Left + 30, H.Top + 8);
  for (auto _ : State) {
    State.PauseTiming();
    FillReadings(G);
    G->SortSettings()->SetColumn(-1);
    Application->ProcessMessages();
    State.ResumeTiming();
    G->Perform(WM_LBUTTONDOWN, MK_LBUTTON, At);
    G->Perform(WM_LBUTTONUP, 0, At);
    Application->ProcessMessages();
  }
  State.counters["sort_ms"] = G->SortDuration();
  G->SetOnGetFormat(nullptr);
  G->SortSettings()->SetShow(false);
}
BENCHMARK(BM_HeaderClickByMouse)->Arg(ssNumeric)->Arg(ssAlphabetic)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

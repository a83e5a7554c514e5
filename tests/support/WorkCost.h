#pragma once
// What pieces of work cost, for the tests that bound one against a twin's:
// the processor time of five runs and the least of them (other programs on
// the machine only ever add to a run), and how far the first run raised the
// peak memory. The works run in turns, so that a spell of load, or of a
// slower core, weighs on all of them alike rather than on the one it fell on.
#include "tests/support/CpuTime.h"
#include "tests/support/PeakMemory.h"

#include <algorithm>
#include <functional>
#include <vector>

struct TWorkCost {
  double Seconds = 0;         // the least run's
  std::vector<double> Runs;   // each run's, in turn
  long Growth = 0;
};

inline std::vector<TWorkCost> WorkCostsInTurns(const std::vector<std::function<void()>>& Works) {
  std::vector<TWorkCost> Costs(Works.size());
  for (int Run = 0; Run < 5; ++Run) {
    for (size_t K = 0; K < Works.size(); ++K) {
      double Spent = 0;
      const long Grown = PeakMemoryGrowthOf([&] { Spent = CpuSecondsOf(Works[K]); });
      TWorkCost& C = Costs[K];
      if (Run == 0) C.Growth = Grown;
      C.Seconds = Run == 0 ? Spent : std::min(C.Seconds, Spent);
      C.Runs.push_back(Spent);
    }
  }
  return Costs;
}

// How many times B's time A takes: the middle one of the ratios of their
// runs taken side by side. A run next to its twin's shares the machine's
// state with it; a spell that slows one of a pair (the machine's load, a
// core of another speed) spoils that ratio alone, where the least of each
// work's runs can pair a run from a fast spell with one from a slow spell.
inline double TimesAsLong(const TWorkCost& A, const TWorkCost& B) {
  std::vector<double> Ratios;
  for (size_t K = 0; K < std::min(A.Runs.size(), B.Runs.size()); ++K)
    Ratios.push_back(A.Runs[K] / std::max(B.Runs[K], 1e-9));
  if (Ratios.empty()) return A.Seconds / std::max(B.Seconds, 1e-9);
  std::nth_element(Ratios.begin(), Ratios.begin() + static_cast<std::ptrdiff_t>(Ratios.size() / 2), Ratios.end());
  return Ratios[Ratios.size() / 2];
}

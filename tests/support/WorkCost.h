#pragma once
// What a piece of work costs, for the tests that bound it against a twin's:
// the least processor time of three runs (other programs on the machine only
// ever add to a run) and how far the first run raised the peak memory.
#include "tests/support/CpuTime.h"
#include "tests/support/PeakMemory.h"

#include <algorithm>
#include <functional>

struct TWorkCost {
  double Seconds = 0;
  long Growth = 0;
};

inline TWorkCost WorkCostLeastOfThree(const std::function<void()>& Work) {
  TWorkCost C;
  for (int Run = 0; Run < 3; ++Run) {
    double Spent = 0;
    const long Grown = PeakMemoryGrowthOf([&] { Spent = CpuSecondsOf(Work); });
    if (Run == 0) C.Growth = Grown;
    C.Seconds = Run == 0 ? Spent : std::min(C.Seconds, Spent);
  }
  return C;
}

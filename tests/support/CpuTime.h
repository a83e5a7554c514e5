#pragma once
// The processor time a piece of work takes, for the tests that bound a cost.
// Unlike the wall clock it does not grow while other programs hold the cores:
// a machine loaded four times over stretches a test's wall time fourfold and
// more, its processor time hardly (caches shared with the other programs
// still cost a little, so bounds stand well above the quiet figure). Counted
// over all threads of the program; under the sanitizers, whose checks make
// every step several times dearer, a bound is multiplied by
// SanitizerCostFactor.
#include <ctime>

#if defined(__SANITIZE_ADDRESS__)
#define TEST_CPU_TIME_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TEST_CPU_TIME_SANITIZED 1
#endif
#endif

#ifdef TEST_CPU_TIME_SANITIZED
inline constexpr double SanitizerCostFactor = 10;
#else
inline constexpr double SanitizerCostFactor = 1;
#endif

// A bound on the ratio of two pieces of work's times is multiplied by this:
// the sanitizers' checks weigh on some steps more than on others (a loop
// over many small vectors more than one over a few large ones), so a ratio
// the program keeps is stretched under them, though far less than a time.
#ifdef TEST_CPU_TIME_SANITIZED
inline constexpr double SanitizerRatioFactor = 2;
#else
inline constexpr double SanitizerRatioFactor = 1;
#endif

// Seconds of processor time the program has taken so far.
inline double ProcessCpuSeconds() {
  timespec T{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &T);
  return static_cast<double>(T.tv_sec) + static_cast<double>(T.tv_nsec) * 1e-9;
}

// Seconds of processor time Work took.
template <class F>
double CpuSecondsOf(F&& Work) {
  const double Start = ProcessCpuSeconds();
  Work();
  return ProcessCpuSeconds() - Start;
}

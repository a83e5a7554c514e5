#pragma once
// The most memory the test program has held so far, checked against a
// bound. Not checked under the address sanitizer, whose shadow memory and
// quarantine take their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include <malloc.h>
#include <sys/resource.h>

#if defined(__SANITIZE_ADDRESS__)
#define TEST_PEAK_MEMORY_UNCHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TEST_PEAK_MEMORY_UNCHECKED 1
#endif
#endif

inline void ExpectPeakMemoryUnderOneGigabyte(const std::string& What) {
#ifndef TEST_PEAK_MEMORY_UNCHECKED
  rusage Usage{};
  getrusage(RUSAGE_SELF, &Usage);
  EXPECT_LT(Usage.ru_maxrss, 1024L * 1024) << What << ": peak " << Usage.ru_maxrss << " KB";
#else
  (void)What;
#endif
}

// How far the work raised the program's resident memory above what it held
// before, in bytes: the kernel's high-water mark is reset to the present
// first, so what earlier tests took does not count. -1 where the mark cannot
// be reset or read (and under the address sanitizer): the caller skips its
// bound.
inline long ResidentKilobytes(const std::string& Field) {
  std::ifstream Status("/proc/self/status");
  std::string Line;
  const std::string Key = Field + ":";
  while (std::getline(Status, Line))
    if (Line.compare(0, Key.size(), Key) == 0) return std::stol(Line.substr(Key.size()));
  return -1;
}

// The bytes of the heap's blocks in use now, those not yet touched too (a
// large block is mapped, and costs resident memory only once written): 0
// under the address sanitizer, whose allocator keeps its own count.
inline size_t HeapBytesInUse() {
#ifndef TEST_PEAK_MEMORY_UNCHECKED
  const struct mallinfo2 M = mallinfo2();
  return M.uordblks + M.hblkhd;
#else
  return 0;
#endif
}

template <class F>
long PeakMemoryGrowthOf(F&& Work) {
#ifndef TEST_PEAK_MEMORY_UNCHECKED
  malloc_trim(0);  // blocks freed earlier are given back rather than reused unseen
  std::ofstream Reset("/proc/self/clear_refs");
  Reset << "5";
  Reset.close();
  const long Before = ResidentKilobytes("VmRSS");
  const bool Usable = Reset.good() && Before >= 0 && ResidentKilobytes("VmHWM") <= Before + 1024;
  Work();
  const long Peak = ResidentKilobytes("VmHWM");
  if (!Usable || Peak < 0) return -1;
  return std::max(0L, Peak - Before) * 1024;
#else
  Work();
  return -1;
#endif
}

#pragma once
// The most memory the test program has held so far, checked against a
// bound. Not checked under the address sanitizer, whose shadow memory and
// quarantine take their own.
#include <gtest/gtest.h>

#include <string>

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

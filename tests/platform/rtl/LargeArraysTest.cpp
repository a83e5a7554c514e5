/*
 * Grows a vector that uses the large-array allocator from a small heap block to well past the
 * threshold, checking new elements, kept values and alignment on the way, then asks for impossible
 * sizes.
 */
#include "platform/rtl/LargeArrays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

TEST(LargeArrays, LargeArraysStartZeroedOnALargePageBoundaryAndKeepTheirValuesAsTheyGrow) {
  using TValues = std::vector<double, TLargeArrayAllocator<double>>;
  TValues Values;
  // From the heap (a thousand values), across the threshold, and well past it.
  for (size_t Count : {size_t{1000}, LargeArrayBytes / sizeof(double), size_t{3} * 1000 * 1000}) {
    const size_t Before = Values.size();
    Values.resize(Count);
    EXPECT_TRUE(std::all_of(Values.begin() + static_cast<std::ptrdiff_t>(Before), Values.end(),
                            [](double V) { return V == 0; }));
    for (size_t I = Before; I < Count; ++I) Values[I] = static_cast<double>(I);
    // Starts again from 0, so values moved over from the smaller block are sampled too.
    for (size_t I = 0; I < Count; I += 997) ASSERT_EQ(Values[I], static_cast<double>(I)) << Count;
  }
  // The boundary is 2 << 20, or 2,097,152 bytes.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(Values.data()) % (size_t{2} << 20), 0u);
  Values.shrink_to_fit();
  Values.clear();
  Values.shrink_to_fit();
  EXPECT_EQ(Values.capacity(), 0u);
}

TEST(LargeArrays, ASizeNoMemoryCanHoldIsRefused) {
  TLargeArrayAllocator<double> Allocator;
  // A quarter of the size_t range times eight bytes per double overflows size_t, so the count must
  // be refused before it is turned into bytes.
  EXPECT_THROW(Allocator.allocate(static_cast<size_t>(-1) / 4), std::bad_array_new_length);
  EXPECT_THROW(AllocateLargeArray(static_cast<size_t>(-1) - 4096), std::bad_alloc);
}

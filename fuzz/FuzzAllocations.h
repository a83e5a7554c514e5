// The peak of the memory one fuzz input takes, for targets that bound it by
// the input's size, and the bytes it allocated in all (Total), a measure of
// its work for targets that bound that. The allocator's hooks go in on the first count: the
// start-up hook of every target (FuzzLocale.cpp) pins the numbers and is the
// only one a target may have.
#pragma once

#include <cstddef>

#if __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#define SURVEY_FUZZ_COUNTS_ALLOCATIONS 1
#endif

namespace FuzzAllocations {

inline size_t Live = 0, Peak = 0, Total = 0;
inline bool Counting = false;

#ifdef SURVEY_FUZZ_COUNTS_ALLOCATIONS
inline void OnMalloc(const volatile void*, size_t Size) {
  if (!Counting) return;
  Total += Size;
  Live += Size;
  if (Live > Peak) Peak = Live;
}

inline void OnFree(const volatile void* Ptr) {
  if (!Counting || !Ptr) return;
  const size_t Size = __sanitizer_get_allocated_size(const_cast<const void*>(Ptr));
  Live = Size > Live ? 0 : Live - Size;
}

// The highest number of bytes live at once while Work ran (exceptions of
// Work pass on after the count ends).
template <class F>
size_t PeakOf(F&& Work) {
  static const bool Hooked = (__sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree), true);
  (void)Hooked;
  Live = Peak = Total = 0;
  Counting = true;
  struct TStop {
    ~TStop() { Counting = false; }
  } Stop;
  Work();
  return Peak;
}
#else
// Without the sanitizer's allocator (a crash input replayed by a test
// program): the program that replaces operator new and delete reports each
// block through Allocated and Released (tests/tools/FuzzReplay.cpp does, so
// that a replayed input is held to its target's bound); in any other program
// nothing is counted and the peak is 0.
inline void Allocated(size_t Size) {
  if (!Counting) return;
  Total += Size;
  Live += Size;
  if (Live > Peak) Peak = Live;
}

inline void Released(size_t Size) {
  if (!Counting) return;
  Live = Size > Live ? 0 : Live - Size;
}

template <class F>
size_t PeakOf(F&& Work) {
  Live = Peak = Total = 0;
  Counting = true;
  struct TStop {
    ~TStop() { Counting = false; }
  } Stop;
  Work();
  return Peak;
}
#endif

}  // namespace FuzzAllocations

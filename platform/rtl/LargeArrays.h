#pragma once
// Room for large arrays (a picture's pixels, a million values of a series)
// in whole 2 MiB pages where the system offers them. The first write to each
// 4 KiB page of fresh memory costs a trap into the system, and on a virtual
// machine an expensive one: a 30 MB array took 7,000 of them, the same array
// in large pages takes 15. Smaller arrays come from the usual heap.
//
//   std::vector<Double, TLargeArrayAllocator<Double>> Values(Count);
#include <cstddef>
#include <memory>
#include <new>

// Arrays from this many bytes on are given large pages (smaller ones would
// hold most of a large page unused).
constexpr size_t LargeArrayBytes = size_t{4} << 20;

// Bytes zero-filled, at a 2 MiB boundary; std::bad_alloc when the system has
// no room. Freed by FreeLargeArray with the same size.
void* AllocateLargeArray(size_t Bytes);
void FreeLargeArray(void* Memory, size_t Bytes) noexcept;
// A hint before the first writes to memory not touched yet: the pages of
// [Data, Data + Bytes) are made present in one request instead of one trap
// per page, and a range from 2 MiB on is offered large pages. The contents do
// not change; where the system cannot (before Linux 5.14), nothing happens.
// Several threads may prepare their own ranges side by side.
void PrepareForWriting(const void* Data, size_t Bytes) noexcept;

template <class T>
struct TLargeArrayAllocator {
  using value_type = T;
  TLargeArrayAllocator() = default;
  template <class U>
  TLargeArrayAllocator(const TLargeArrayAllocator<U>&) noexcept {}

  T* allocate(size_t Count) {
    if (Count > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    const size_t Bytes = Count * sizeof(T);
    if (Bytes >= LargeArrayBytes) return static_cast<T*>(AllocateLargeArray(Bytes));
    return std::allocator<T>().allocate(Count);
  }
  void deallocate(T* Memory, size_t Count) noexcept {
    if (Count * sizeof(T) >= LargeArrayBytes) FreeLargeArray(Memory, Count * sizeof(T));
    else std::allocator<T>().deallocate(Memory, Count);
  }
  template <class U>
  bool operator==(const TLargeArrayAllocator<U>&) const noexcept { return true; }
};

// Large arrays straight from the system: a mapping aligned to 2 MiB and
// marked for large pages. Without large pages (or with them switched off)
// the same mapping simply takes small ones.
#include "platform/rtl/LargeArrays.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace {
constexpr size_t LargePage = size_t{2} << 20;

size_t MappedBytes(size_t Bytes) { return (Bytes + LargePage - 1) / LargePage * LargePage; }
}  // namespace

void* AllocateLargeArray(size_t Bytes) {
  const size_t Size = MappedBytes(Bytes);
  if (Size < Bytes) throw std::bad_alloc();
  // One large page more than asked for, then the unaligned ends given back.
  void* Raw = mmap(nullptr, Size + LargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (Raw == MAP_FAILED) throw std::bad_alloc();
  const auto Start = reinterpret_cast<uintptr_t>(Raw);
  const uintptr_t Aligned = (Start + LargePage - 1) & ~(uintptr_t{LargePage} - 1);
  if (Aligned > Start) munmap(Raw, Aligned - Start);
  const size_t Tail = Start + Size + LargePage - (Aligned + Size);
  if (Tail > 0) munmap(reinterpret_cast<void*>(Aligned + Size), Tail);
#ifdef MADV_HUGEPAGE
  madvise(reinterpret_cast<void*>(Aligned), Size, MADV_HUGEPAGE);
#endif
  return reinterpret_cast<void*>(Aligned);
}

void FreeLargeArray(void* Memory, size_t Bytes) noexcept {
  if (Memory) munmap(Memory, MappedBytes(Bytes));
}

void PrepareForWriting(const void* Data, size_t Bytes) noexcept {
  if (!Data || Bytes == 0) return;
  const auto Page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto Begin = reinterpret_cast<uintptr_t>(Data);
  const uintptr_t From = Begin & ~(Page - 1), To = (Begin + Bytes + Page - 1) & ~(Page - 1);
#ifdef MADV_HUGEPAGE
  const uintptr_t HugeFrom = (Begin + LargePage - 1) & ~(uintptr_t{LargePage} - 1);
  const uintptr_t HugeTo = (Begin + Bytes) & ~(uintptr_t{LargePage} - 1);
  if (HugeTo > HugeFrom) madvise(reinterpret_cast<void*>(HugeFrom), HugeTo - HugeFrom, MADV_HUGEPAGE);
#endif
  constexpr int PopulateWrite = 23;  // MADV_POPULATE_WRITE
  madvise(reinterpret_cast<void*>(From), To - From, PopulateWrite);
}

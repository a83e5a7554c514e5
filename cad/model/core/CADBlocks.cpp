#include "cad/model/core/CADBlocks.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#define CAD_BLOCKS_GLOBAL 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CAD_BLOCKS_GLOBAL 1
#endif
#endif

namespace {

constexpr std::size_t BlockStep = 16;
constexpr std::size_t BlockSizes = ModelBlockLargest / BlockStep;
constexpr std::size_t BlockRunSize = std::size_t(2) << 20;

// The head of a run, at its start (runs are aligned to their size, so that
// a block finds its run by its address).
struct TBlockRun {
  TBlockRun* Next = nullptr;  // in the size's list of runs with room
  TBlockRun* Prev = nullptr;
  void* Free = nullptr;  // blocks given back, linked through their first word
  std::size_t Bump = 0;  // the first byte no block has used yet
  std::size_t Live = 0;
  bool Listed = false;
};
constexpr std::size_t BlockHeadSize = 64;
static_assert(sizeof(TBlockRun) <= BlockHeadSize);

struct TBlockSize {
  std::mutex Lock;
  TBlockRun* Rooms = nullptr;  // runs with room; blocks are taken from the first
  std::size_t Runs = 0;
  std::size_t Empty = 0;  // runs without a live block: at most one is kept
};

struct TBlockState {
  TBlockSize Sizes[BlockSizes];
};

std::atomic<int> LargeModels{0};

#ifndef CAD_BLOCKS_GLOBAL  // the sanitised build takes every block from the global heap
// Never destroyed: entities may be freed while the program's statics go.
TBlockState& BlockState() {
  static TBlockState* S = new TBlockState;
  return *S;
}

void LinkRun(TBlockSize& C, TBlockRun* R) {
  R->Prev = nullptr;
  R->Next = C.Rooms;
  if (C.Rooms) C.Rooms->Prev = R;
  C.Rooms = R;
  R->Listed = true;
}

void UnlinkRun(TBlockSize& C, TBlockRun* R) {
  if (R->Prev)
    R->Prev->Next = R->Next;
  else
    C.Rooms = R->Next;
  if (R->Next) R->Next->Prev = R->Prev;
  R->Next = R->Prev = nullptr;
  R->Listed = false;
}

// A fresh run aligned to its size; a size's first run stays in small pages
// (a small drawing touches a few of them), the later ones ask for huge pages.
TBlockRun* NewBlockRun(bool Huge) {
  void* Area = mmap(nullptr, BlockRunSize * 2, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (Area == MAP_FAILED) throw std::bad_alloc();
  const auto Start = reinterpret_cast<std::uintptr_t>(Area);
  const std::uintptr_t Aligned = (Start + BlockRunSize - 1) & ~(BlockRunSize - 1);
  if (Aligned > Start) munmap(Area, Aligned - Start);
  const std::uintptr_t Tail = Aligned + BlockRunSize;
  if (Start + BlockRunSize * 2 > Tail) munmap(reinterpret_cast<void*>(Tail), Start + BlockRunSize * 2 - Tail);
  auto* Run = reinterpret_cast<void*>(Aligned);
#ifdef MADV_HUGEPAGE
  if (Huge) madvise(Run, BlockRunSize, MADV_HUGEPAGE);
#else
  (void)Huge;
#endif
  auto* R = new (Run) TBlockRun;
  R->Bump = BlockHeadSize;
  return R;
}
#endif

}  // namespace

void* TakeModelBlock(std::size_t Size) {
#ifdef CAD_BLOCKS_GLOBAL
  return ::operator new(Size);
#else
  if (Size > ModelBlockLargest) return ::operator new(Size);
  const std::size_t Index = Size == 0 ? 0 : (Size - 1) / BlockStep;
  const std::size_t Bytes = (Index + 1) * BlockStep;
  TBlockSize& C = BlockState().Sizes[Index];
  std::lock_guard<std::mutex> Guard(C.Lock);
  TBlockRun* R = C.Rooms;
  if (!R) {
    R = NewBlockRun(C.Runs > 0 || LargeModels.load(std::memory_order_relaxed) > 0);
    ++C.Runs;
    ++C.Empty;
    LinkRun(C, R);
  }
  if (R->Live == 0) --C.Empty;
  void* Block;
  if (R->Free) {
    Block = R->Free;
    R->Free = *static_cast<void**>(Block);
  } else {
    Block = reinterpret_cast<char*>(R) + R->Bump;
    R->Bump += Bytes;
  }
  ++R->Live;
  if (!R->Free && R->Bump + Bytes > BlockRunSize) UnlinkRun(C, R);
  return Block;
#endif
}

void GiveModelBlock(void* Block, std::size_t Size) noexcept {
#ifdef CAD_BLOCKS_GLOBAL
  ::operator delete(Block);
  (void)Size;
#else
  if (!Block) return;
  if (Size > ModelBlockLargest) {
    ::operator delete(Block);
    return;
  }
  const std::size_t Index = Size == 0 ? 0 : (Size - 1) / BlockStep;
  TBlockSize& C = BlockState().Sizes[Index];
  auto* R = reinterpret_cast<TBlockRun*>(reinterpret_cast<std::uintptr_t>(Block) & ~(BlockRunSize - 1));
  bool Release = false;
  {
    std::lock_guard<std::mutex> Guard(C.Lock);
    *static_cast<void**>(Block) = R->Free;
    R->Free = Block;
    --R->Live;
    // One empty run stays, so that a block taken and given back in turn
    // does not map and unmap a run each time.
    if (R->Live == 0 && C.Empty > 0) {
      if (R->Listed) UnlinkRun(C, R);
      --C.Runs;
      Release = true;
    } else if (R->Live == 0) {
      ++C.Empty;
    }
    if (!Release && !R->Listed) {
      LinkRun(C, R);
    }
  }
  if (Release) munmap(R, BlockRunSize);
#endif
}

TcdLargeModelScope::TcdLargeModelScope(bool Large) : FLarge(Large) {
  if (FLarge) LargeModels.fetch_add(1, std::memory_order_relaxed);
}

TcdLargeModelScope::~TcdLargeModelScope() {
  if (FLarge) LargeModels.fetch_sub(1, std::memory_order_relaxed);
}

std::size_t ModelBlockRuns() {
  std::size_t Runs = 0;
#ifndef CAD_BLOCKS_GLOBAL
  for (TBlockSize& C : BlockState().Sizes) {
    std::lock_guard<std::mutex> Guard(C.Lock);
    Runs += C.Runs;
  }
#endif
  return Runs;
}

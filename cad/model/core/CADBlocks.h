#pragma once
// Memory for the model's many small objects (entities, the vertices of a
// polyline, a text's font): blocks of up to ModelBlockLargest bytes taken
// from runs of 2 MiB that each hold blocks of one size, in steps of 16
// bytes. A drawing of a million entities would otherwise fault in every
// fresh page of the heap one at a time; the runs after a size's first one
// ask the system for huge pages, so that one fault brings 2 MiB.
//
// A freed block is taken again by the next block of its size; a run whose
// blocks are all free goes back to the system unless it is the size's only
// empty run.
// Larger sizes (and every size in a build with the address sanitizer, which
// must see each block) go to the global operator new. Any thread may take
// and give blocks.
#include <cstddef>
#include <new>

inline constexpr std::size_t ModelBlockLargest = 1024;

// A block of Size bytes, aligned to 16; throws std::bad_alloc.
void* TakeModelBlock(std::size_t Size);
// Gives back a block that TakeModelBlock gave for the same Size.
void GiveModelBlock(void* Block, std::size_t Size) noexcept;

// While one lives, a size's first run asks for huge pages too (a large
// drawing is read: a small one would take 2 MiB for each size it uses).
class TcdLargeModelScope {
public:
  explicit TcdLargeModelScope(bool Large);
  ~TcdLargeModelScope();
  TcdLargeModelScope(const TcdLargeModelScope&) = delete;
  TcdLargeModelScope& operator=(const TcdLargeModelScope&) = delete;

private:
  bool FLarge;
};

// The runs held now (0 where every block goes to operator new).
std::size_t ModelBlockRuns();

// For containers of the model's records (a polyline's vertices).
template <class T>
struct TcdModelAllocator {
  using value_type = T;
  TcdModelAllocator() noexcept = default;
  template <class U>
  TcdModelAllocator(const TcdModelAllocator<U>&) noexcept {}
  T* allocate(std::size_t Count) {
    if (Count > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(TakeModelBlock(Count * sizeof(T)));
  }
  void deallocate(T* Block, std::size_t Count) noexcept { GiveModelBlock(Block, Count * sizeof(T)); }
  template <class U>
  bool operator==(const TcdModelAllocator<U>&) const noexcept {
    return true;
  }
};

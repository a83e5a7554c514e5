// Runs every file of a folder of crash inputs (fuzz/findings/<target>/)
// through the entry point of the fuzz target that found them, linked in in
// place of the fuzzer. An input that crashes again, or trips the target's own
// checks, fails the test; under ./do asan the sanitizers watch each read.
// The blocks of operator new are counted here as the fuzzer's allocator
// counts them, so that a target's bound on the memory of one input
// (fuzz/FuzzAllocations.h) holds in the replay too; under the address
// sanitizer its own allocator stays.
#include "fuzz/FuzzAllocations.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <new>
#include <vector>

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
#define REPLAY_KEEPS_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define REPLAY_KEEPS_SANITIZER_ALLOCATOR 1
#endif
#endif

#ifndef REPLAY_KEEPS_SANITIZER_ALLOCATOR
namespace {

void* Take(size_t Size, size_t Alignment = 0) {
  if (Size == 0) Size = 1;
  void* P = Alignment > alignof(std::max_align_t)
                ? std::aligned_alloc(Alignment, (Size + Alignment - 1) / Alignment * Alignment)
                : std::malloc(Size);
  if (!P) throw std::bad_alloc();
  FuzzAllocations::Allocated(malloc_usable_size(P));
  return P;
}

void Give(void* P) noexcept {
  if (!P) return;
  FuzzAllocations::Released(malloc_usable_size(P));
  std::free(P);
}

}  // namespace

void* operator new(size_t Size) { return Take(Size); }
void* operator new[](size_t Size) { return Take(Size); }
void* operator new(size_t Size, std::align_val_t A) { return Take(Size, static_cast<size_t>(A)); }
void* operator new[](size_t Size, std::align_val_t A) { return Take(Size, static_cast<size_t>(A)); }
void* operator new(size_t Size, const std::nothrow_t&) noexcept {
  try {
    return Take(Size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](size_t Size, const std::nothrow_t& T) noexcept { return operator new(Size, T); }
void operator delete(void* P) noexcept { Give(P); }
void operator delete[](void* P) noexcept { Give(P); }
void operator delete(void* P, size_t) noexcept { Give(P); }
void operator delete[](void* P, size_t) noexcept { Give(P); }
void operator delete(void* P, std::align_val_t) noexcept { Give(P); }
void operator delete[](void* P, std::align_val_t) noexcept { Give(P); }
void operator delete(void* P, size_t, std::align_val_t) noexcept { Give(P); }
void operator delete[](void* P, size_t, std::align_val_t) noexcept { Give(P); }
void operator delete(void* P, const std::nothrow_t&) noexcept { Give(P); }
void operator delete[](void* P, const std::nothrow_t&) noexcept { Give(P); }
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);
extern "C" int LLVMFuzzerInitialize(int* Argc, char*** Argv);

int main(int Argc, char** Argv) {
  if (Argc != 2) {
    std::cerr << "usage: " << Argv[0] << " FOLDER\n";
    return 2;
  }
  LLVMFuzzerInitialize(&Argc, &Argv);
  const std::filesystem::path Folder = Argv[1];
  std::vector<std::filesystem::path> Files;
  std::error_code Error;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder, Error))
    if (Entry.is_regular_file()) Files.push_back(Entry.path());
  if (Error || Files.empty()) {
    std::cerr << Folder.string() << ": no crash inputs to replay\n";
    return 1;
  }
  std::sort(Files.begin(), Files.end());
  for (const auto& File : Files) {
    std::ifstream In(File, std::ios::binary);
    const std::vector<char> Bytes{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
    if (!In.eof() && In.fail()) {
      std::cerr << File.string() << ": cannot be read\n";
      return 1;
    }
    std::cout << "replaying " << File.filename().string() << " (" << Bytes.size() << " bytes)" << std::endl;
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size());
  }
  std::cout << Files.size() << " inputs replayed without a fault\n";
  return 0;
}

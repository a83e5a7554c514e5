// Reading and making the blocks of dragged data.
#include "grid/dragdrop/DropBlocks.h"

#include "platform/rtl/Strings.h"

namespace {

// Names may not start before this offset. Checking the block size against it also covers the two
// header reads below, the last of which ends at byte 19.
constexpr size_t HeaderSize = 20;

// Assembles the value byte by byte, low byte first, so alignment and host byte order don't matter:
// 14 00 00 00 gives 20. It checks no length, so callers must have made sure of four bytes.
Cardinal Read32(const Byte* P) {
  return static_cast<Cardinal>(P[0]) | static_cast<Cardinal>(P[1]) << 8 | static_cast<Cardinal>(P[2]) << 16 |
         static_cast<Cardinal>(P[3]) << 24;
}

}  // namespace

std::string ReadBlockText(const Byte* Block, size_t Size) {
  for (size_t I = 0; I < Size; ++I)
    if (Block[I] == 0) return std::string(reinterpret_cast<const char*>(Block), I);
  return std::string();
}

std::string ReadBlockWideText(const Byte* Block, size_t Size) {
  if (Size % 2 != 0) return std::string();
  std::u16string W;
  for (size_t I = 0; I + 1 < Size; I += 2) {
    const char16_t C = static_cast<char16_t>(Block[I] | (Block[I + 1] << 8));
    if (C == 0) return WideToUtf8(W);
    W += C;
  }
  return std::string();
}

Integer ReadBlockInteger(const Byte* Block, size_t Size) {
  if (Size < 4) return -1;
  return static_cast<Integer>(Read32(Block));
}

std::vector<std::string> ReadDroppedFileNames(const Byte* Block, size_t Size) {
  std::vector<std::string> Names;
  if (!Block || Size < HeaderSize) return Names;
  const size_t Offset = Read32(Block);
  const bool Wide = Read32(Block + 16) != 0;
  if (Offset < HeaderSize || Offset >= Size) return Names;
  size_t Pos = Offset;
  const size_t Unit = Wide ? 2 : 1;
  while (true) {
    // One name: its units up to a zero unit, all inside the block.
    std::u16string W;
    std::string A;
    bool Terminated = false;
    // In a wide list a single leftover byte at the end is never read; the loop stops and the name
    // counts as unterminated.
    while (Pos + Unit <= Size) {
      const char16_t C = Wide ? static_cast<char16_t>(Block[Pos] | (Block[Pos + 1] << 8)) : Block[Pos];
      Pos += Unit;
      if (C == 0) {
        Terminated = true;
        break;
      }
      if (Wide) W += C;
      else A += static_cast<char>(C);
    }
    // Names already collected are dropped too, so a truncated list never comes back in part.
    if (!Terminated) return {};
    if (W.empty() && A.empty()) return Names;  // the empty name ends the list
    Names.push_back(Wide ? WideToUtf8(W) : A);
  }
}

// libFuzzer target: the readers of dragged data blocks (file lists, texts,
// a column index) on arbitrary bytes. Nothing may be read past the block,
// and a list of names made by our own writer reads back whole.
#include "grid/dragdrop/DropBlocks.h"

#include "platform/controls/Clipbrd.h"
#include "platform/rtl/Strings.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  // An exact-size copy, so that the sanitizer sees any read past the block.
  const std::vector<Byte> Block(Data, Data + Size);
  const Byte* P = Block.empty() ? nullptr : Block.data();
  const std::vector<std::string> Names = ReadDroppedFileNames(P, Block.size());
  (void)ReadBlockText(P, Block.size());
  (void)ReadBlockWideText(P, Block.size());
  (void)ReadBlockInteger(P, Block.size());
  std::vector<std::string> Kept;
  // Names as they come back through UTF-16 (8-bit names need not be UTF-8).
  for (const std::string& N : Names) {
    const std::string U = WideToUtf8(Utf8ToWide(N));
    if (!U.empty() && U.find('\0') == std::string::npos) Kept.push_back(U);
  }
  HDROP Made = MakeDropFiles(Kept);
  const auto* M = static_cast<const Byte*>(GlobalLock(Made));
  const bool Same = ReadDroppedFileNames(M, GlobalSize(Made)) == Kept;
  GlobalUnlock(Made);
  GlobalFree(Made);
  if (!Same) __builtin_trap();
  return 0;
}

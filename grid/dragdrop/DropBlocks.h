#pragma once
// The memory blocks a dragged object hands over: texts, a column index and
// lists of file names. Blocks that come from other programs are outside
// bytes: every read stays inside the block, and a block that is not what
// its format says reads as empty (or -1 for a column).
#include "platform/rtl/Types.h"

#include <cstddef>
#include <string>
#include <vector>

// A zero-terminated 8-bit text; empty without a terminator in the block.
std::string ReadBlockText(const Byte* Block, size_t Size);
// A zero-terminated UTF-16 text as UTF-8; empty without a terminator or
// when the block's length is odd.
std::string ReadBlockWideText(const Byte* Block, size_t Size);
// The first 32-bit integer (little-endian); -1 for a shorter block.
Integer ReadBlockInteger(const Byte* Block, size_t Size);
// A dropped-files block: a 20-byte header whose first 32-bit value is the
// offset of the names and whose 32-bit value at 16 says whether they are
// wide; then zero-terminated names up to an empty one. Empty when the
// header is cut off, the offset lies outside the block, or a name or the
// list has no terminator inside the block.
std::vector<std::string> ReadDroppedFileNames(const Byte* Block, size_t Size);

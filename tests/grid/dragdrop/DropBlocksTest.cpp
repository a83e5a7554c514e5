// The blocks of dragged data: file lists, texts and the column index, whole
// and cut off.
#include "grid/dragdrop/DropBlocks.h"

#include "platform/controls/Clipbrd.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Names = std::vector<std::string>;

// Takes plain ints so that values such as 0x9F can be listed without a narrowing error; the cast
// keeps the low eight bits of each.
std::vector<Byte> Bytes(std::initializer_list<int> L) {
  std::vector<Byte> B;
  for (int V : L) B.push_back(static_cast<Byte>(V));
  return B;
}

// Lays out a narrow list by hand: a 20-byte header, zero except for the offset 20 in its first
// byte, then Body. No terminator is added, so Body must bring its own, and leaving one out makes a
// broken list.
std::vector<Byte> AnsiFiles(const std::string& Body) {
  std::vector<Byte> B(20 + Body.size(), 0);
  B[0] = 20;
  std::copy(Body.begin(), Body.end(), B.begin() + 20);
  return B;
}

// The bytes are copied while the handle is locked, so the vector stays valid after the handle is
// unlocked and freed.
std::vector<Byte> WideFiles(const std::vector<std::string>& Files) {
  HDROP H = MakeDropFiles(Files);
  const auto* P = static_cast<const Byte*>(GlobalLock(H));
  std::vector<Byte> B(P, P + GlobalSize(H));
  GlobalUnlock(H);
  GlobalFree(H);
  return B;
}

TEST(DropBlocks, FileListsReadWholeOrNotAtAll) {
  const std::vector<Byte> Wide = WideFiles({"/tmp/a.txt", "/data/\xD0\x9F.dat"});
  EXPECT_EQ(ReadDroppedFileNames(Wide.data(), Wide.size()), (Names{"/tmp/a.txt", "/data/\xD0\x9F.dat"}));
  // The explicit length keeps the embedded zeros: two names of 5 characters with a zero each make
  // 12, and the empty name that ends the list makes 13.
  const std::vector<Byte> Ansi = AnsiFiles(std::string("x.txt\0y.txt\0\0", 13));
  EXPECT_EQ(ReadDroppedFileNames(Ansi.data(), Ansi.size()), (Names{"x.txt", "y.txt"}));

  std::vector<Byte> PastEnd = Ansi;
  PastEnd[0] = 200;  // the offset of the names lies outside the block
  std::vector<Byte> OddWide = Wide;
  OddWide.pop_back();  // a wide list cut in the middle of a unit
  const struct {
    const char* What;
    std::vector<Byte> Block;
  } Broken[] = {
      {"header cut off", std::vector<Byte>(Ansi.begin(), Ansi.begin() + 10)},
      {"offset past the block", PastEnd},
      {"name without terminator", AnsiFiles("x.txt")},
      {"list without its empty name", AnsiFiles(std::string("x.txt\0", 6))},
      {"odd wide length", OddWide},
      {"empty block", {}},
  };
  for (const auto& C : Broken)
    EXPECT_TRUE(ReadDroppedFileNames(C.Block.data(), C.Block.size()).empty()) << C.What;
}

TEST(DropBlocks, TextsAndColumnNeedTheirTerminatorOrLength) {
  // The 'z' behind the zero shows that reading stops at the terminator and not at the end of the
  // block.
  const auto A = Bytes({'a', 'b', 0, 'z'});
  EXPECT_EQ(ReadBlockText(A.data(), A.size()), "ab");
  EXPECT_EQ(ReadBlockText(A.data(), 2), "") << "no terminator inside the block";
  // Units are stored low byte first: 1F 04 is U+041F, which comes back as the UTF-8 bytes D0 9F.
  // The last two zeros are the terminator.
  const auto W = Bytes({0x1F, 0x04, 'x', 0, 0, 0});
  EXPECT_EQ(ReadBlockWideText(W.data(), W.size()), "\xD0\x9Fx");
  EXPECT_EQ(ReadBlockWideText(W.data(), 5), "") << "odd length";
  EXPECT_EQ(ReadBlockWideText(W.data(), 4), "") << "no terminator";
  const auto I = Bytes({7, 0, 0, 0});
  EXPECT_EQ(ReadBlockInteger(I.data(), 4), 7);
  EXPECT_EQ(ReadBlockInteger(I.data(), 3), -1);
}

}  // namespace

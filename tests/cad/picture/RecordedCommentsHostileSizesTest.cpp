// A metafile read from a file with this program's band comment in it: the
// comment is no more than another program's, and costs nothing.
#include "cad/picture/DXFImage.h"
#include "cad/picture/RecordedDashes.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Metafile.h"
#include "tests/support/CpuTime.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/WorkCost.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<Byte> CommentFileBytes(const std::string& Name) {
  std::ifstream In(Name, std::ios::binary);
  return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

Cardinal CommentU32At(const std::vector<Byte>& B, size_t At) {
  return Cardinal(B[At]) | (Cardinal(B[At + 1]) << 8) | (Cardinal(B[At + 2]) << 16) | (Cardinal(B[At + 3]) << 24);
}
void PutCommentU32(std::vector<Byte>& B, size_t At, Cardinal V) {
  for (int I = 0; I < 4; ++I) B[At + I] = static_cast<Byte>(V >> (8 * I));
}

// The finding's band comment (the record of type 70) with its arcs listed
// over and over to Count arcs, and with Tag in place of its own.
std::vector<Byte> CommentWithArcs(const std::vector<Byte>& File, Cardinal Count, Cardinal Tag) {
  std::vector<Byte> Out(File.begin(), File.begin() + CommentU32At(File, 4));
  Cardinal Records = 1;
  for (size_t At = Out.size(); At + 8 <= File.size();) {
    const Cardinal Type = CommentU32At(File, At), Size = CommentU32At(File, At + 4);
    if (Size < 8 || At + Size > File.size()) break;
    std::vector<Byte> Record(File.begin() + At, File.begin() + At + Size);
    if (Type == 70) {
      // Type, size, data size; the tag, version, scale, elements, arcs.
      const size_t Data = 12, Elements = CommentU32At(Record, Data + 16), Arcs = Data + 20 + 4 * Elements;
      const Cardinal Listed = std::max<Cardinal>(1, CommentU32At(Record, Arcs));
      const std::vector<Byte> Arc(Record.begin() + Arcs + 4, Record.begin() + Arcs + 4 + 76 * Listed);
      Record.resize(Arcs + 4);
      PutCommentU32(Record, Arcs, Count);
      for (Cardinal I = 0; I < Count; ++I) {
        const auto From = Arc.begin() + 76 * (I % Listed);
        Record.insert(Record.end(), From, From + 76);
      }
      PutCommentU32(Record, 4, static_cast<Cardinal>(Record.size()));
      PutCommentU32(Record, 8, static_cast<Cardinal>(Record.size() - Data));
      PutCommentU32(Record, Data, Tag);
    }
    Out.insert(Out.end(), Record.begin(), Record.end());
    ++Records;
    At += Size;
    if (Type == 14) break;
  }
  PutCommentU32(Out, 48, static_cast<Cardinal>(Out.size()));
  PutCommentU32(Out, 52, Records);
  return Out;
}

}  // namespace

// A metafile of 8.6 KB whose band comment ("DSHB") lists 100 arcs of
// radius 7e8 before a small polygon played in 1.9-3.4 s on every repaint of
// the map that took it as its background (0.06 s without the comment), and
// 10^4 such arcs (761 KB) past 90 s: the player handed every such comment
// of any metafile to the drawer of recorded bands, which cut each arc in up
// to 65,536 pieces. A metafile read from a file plays the comment as a plain
// one, the polygon as recorded: read and played as the map does (stretched
// over the window, twenty repaints), it costs what the same file costs whose
// comment is another program's (five runs each, in turns), and shows the
// same pixels.
TEST(RecordedCommentsHostileSizes, AFilesBandCommentCostsWhatItsRecordsDraw) {
  RegisterDXFImageClass();
  const std::vector<Byte> Finding =
      CommentFileBytes(std::string(SURVEY_TEST_DATA) + "/graphics/recorded-dash-comment-huge-arcs.emf");
  ASSERT_EQ(Finding.size(), 8568U);
  constexpr Cardinal Another = 0x58485344;  // "DSHX", a tag nobody registered
  for (const Cardinal Arcs : {100U, 10000U}) {
    SCOPED_TRACE(Arcs);
    const std::vector<Byte> Own = CommentWithArcs(Finding, Arcs, RecordedBandsTag);
    if (Arcs == 100) {
      EXPECT_EQ(Own, Finding) << "the finding as it is";
    }
    const std::string Files[2] = {TestTempPath("band-comment-" + std::to_string(Arcs) + ".emf"),
                                  TestTempPath("foreign-comment-" + std::to_string(Arcs) + ".emf")};
    TMetafile Meta[2];
    for (int I = 0; I < 2; ++I) {
      const std::vector<Byte> Bytes = I == 0 ? Own : CommentWithArcs(Finding, Arcs, Another);
      std::ofstream(Files[I], std::ios::binary).write(reinterpret_cast<const char*>(Bytes.data()),
                                                       static_cast<std::streamsize>(Bytes.size()));
      Meta[I].LoadFromFile(Files[I]);
      std::remove(Files[I].c_str());
    }
    TBitmap Shown[2];
    std::vector<std::function<void()>> Repaints;
    for (int I = 0; I < 2; ++I) {
      Shown[I].SetPixelFormat(pf32bit);
      Shown[I].SetSize(1920, 1080);
      Repaints.push_back([&, I] {
        for (int Repaint = 0; Repaint < 20; ++Repaint)
          Shown[I].Canvas()->StretchDraw(TRect{0, 0, 1920, 1080}, &Meta[I]);
      });
    }
    const std::vector<TWorkCost> Cost = WorkCostsInTurns(Repaints);
    EXPECT_LE(TimesAsLong(Cost[0], Cost[1]), 2 * SanitizerRatioFactor) << "the twin's: " << Cost[1].Seconds << " s";
    if (Cost[0].Growth >= 0 && Cost[1].Growth >= 0) {
      EXPECT_LE(Cost[0].Growth, 2 * Cost[1].Growth + (8L << 20)) << "the twin's: " << Cost[1].Growth << " bytes";
    }
    long Differ = 0, Inked = 0;
    for (Integer Y = 0; Y < 1080; ++Y) {
      const Byte* A = static_cast<const Byte*>(Shown[0].ScanLine(Y));
      const Byte* B = static_cast<const Byte*>(Shown[1].ScanLine(Y));
      for (Integer X = 0; X < 1920; ++X) {
        Differ += std::memcmp(A + 4 * X, B + 4 * X, 3) != 0;
        Inked += B[4 * X] != 255 || B[4 * X + 1] != 255 || B[4 * X + 2] != 255;
      }
    }
    EXPECT_GT(Inked, 1000) << "the polygon recorded";
    EXPECT_EQ(Differ, 0) << "the pixels of the twin";
  }
}

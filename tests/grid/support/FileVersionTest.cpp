// The version of a program image from its version resource, and images
// that are short, damaged or carry none.
#include "tests/grid/GridTestSupport.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/TextFile.h"
#include "tests/support/TempFiles.h"

#include <cstring>
#include <fstream>
#include <vector>

namespace {

void Put16(std::vector<Byte>& B, size_t At, uint16_t V) {
  B[At] = Byte(V);
  B[At + 1] = Byte(V >> 8);
}
void Put32(std::vector<Byte>& B, size_t At, uint32_t V) {
  for (int I = 0; I < 4; ++I) B[At + I] = Byte(V >> (8 * I));
}

// A small 32-bit image: one section at file offset 0x200 holding the
// resource tree (version type 16, name 1, language 0x409) and the version
// record with file version MS = Major.Minor.
std::vector<Byte> MakeImage(uint16_t Major, uint16_t Minor) {
  std::vector<Byte> B(0x400, 0);
  B[0] = 'M';
  B[1] = 'Z';
  Put32(B, 0x3C, 0x40);
  Put32(B, 0x40, 0x00004550);  // "PE\0\0"
  const size_t Coff = 0x44;
  Put16(B, Coff, 0x14C);
  Put16(B, Coff + 2, 1);    // one section
  Put16(B, Coff + 16, 224);  // optional header size
  const size_t Opt = Coff + 20;
  Put16(B, Opt, 0x10B);
  Put32(B, Opt + 92, 16);         // data directories
  Put32(B, Opt + 96 + 16, 0x1000);  // resources: address
  Put32(B, Opt + 96 + 20, 0x100);   // and size
  const size_t Sec = Opt + 224;
  std::memcpy(&B[Sec], ".rsrc", 5);
  Put32(B, Sec + 8, 0x200);
  Put32(B, Sec + 12, 0x1000);
  Put32(B, Sec + 16, 0x200);
  Put32(B, Sec + 20, 0x200);
  const size_t Rs = 0x200;
  auto Dir = [&](size_t At, uint32_t Id, uint32_t Target) {
    Put16(B, At + 14, 1);
    Put32(B, At + 16, Id);
    Put32(B, At + 20, Target);
  };
  Dir(Rs + 0x00, 16, 0x80000000u | 0x18);
  Dir(Rs + 0x18, 1, 0x80000000u | 0x30);
  Dir(Rs + 0x30, 0x409, 0x48);
  Put32(B, Rs + 0x48, 0x1000 + 0x58);
  Put32(B, Rs + 0x48 + 4, 92);
  const size_t V = Rs + 0x58;
  Put16(B, V, 92);
  Put16(B, V + 2, 52);
  const char16_t Key[] = u"VS_VERSION_INFO";
  for (size_t I = 0; I < 15; ++I) Put16(B, V + 6 + 2 * I, Key[I]);
  Put32(B, V + 40, 0xFEEF04BD);
  Put32(B, V + 48, (uint32_t(Major) << 16) | Minor);
  return B;
}

Integer Read(const std::vector<Byte>& B) { return ReadFileVersionHighFromBytes(B.data(), B.size()); }

TEST(FileVersion, TheHighWordsOfTheFixedRecordOrMinusOne) {
  EXPECT_EQ(Read(MakeImage(4, 70)), (4 << 16) | 70);
  EXPECT_EQ(Read(MakeImage(6, 10)), (6 << 16) | 10);
  const struct {
    const char* What;
    size_t At;
    Byte Value;
  } Damage[] = {
      {"no MZ", 0, 'X'},
      {"no PE signature", 0x40, 'X'},
      {"unknown optional header", 0x58, 0x07},
      {"no resource directory", 0x58 + 96 + 17, 0},
      {"no version type", 0x200 + 16, 3},
      {"a leaf where a directory belongs", 0x200 + 23, 0},
      {"a bad fixed-record signature", 0x258 + 40, 0},
      {"a version record too short", 0x258 + 2, 10},
      {"a section table past the end", 0x46, 0xFF},
      {"a resource entry pointing far away", 0x200 + 0x48 + 3, 0x7F},
  };
  for (const auto& D : Damage) {
    std::vector<Byte> B = MakeImage(4, 70);
    B[D.At] = D.Value;
    EXPECT_EQ(Read(B), -1) << D.What;
  }
  // Every cut of the image is read safely; none short of the record yields a version.
  const std::vector<Byte> Whole = MakeImage(4, 70);
  for (size_t N = 0; N < 0x258 + 52; ++N) {
    std::vector<Byte> Cut(Whole.begin(), Whole.begin() + N);
    ASSERT_EQ(Read(Cut), -1) << "cut at " << N;
  }
  EXPECT_EQ(ReadFileVersionHighFromBytes(nullptr, 10), -1);
}

TEST(FileVersion, FilesWithoutAVersionResource) {
  const std::string Dir = TestTempFolder("version") + "/";
  const std::string Text = Dir + "grid_version_text.txt", Image = Dir + "grid_version_image.exe";
  WriteAllText(Text, "no program here");
  const std::vector<Byte> B = MakeImage(5, 1);
  std::ofstream(Image, std::ios::binary).write(reinterpret_cast<const char*>(B.data()), std::streamsize(B.size()));
  EXPECT_EQ(ReadFileVersionHigh(Text), -1);
  EXPECT_EQ(ReadFileVersionHigh(Dir + "grid_version_missing.exe"), -1);
  EXPECT_EQ(ReadFileVersionHigh(Image), (5 << 16) | 1);
  DeleteFile(Text);
  DeleteFile(Image);
}

}  // namespace

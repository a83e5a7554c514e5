#include "platform/graphics/codecs/JpegCodec.h"

#include "platform/graphics/Picture.h"
#include "tests/support/FlatJpeg.h"
#include "tests/support/TempFiles.h"

#include "CodecTestData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {
bool JpegNear(uint32_t A, uint32_t B, int Tolerance) {
  for (int Shift = 0; Shift < 32; Shift += 8)
    if (std::abs(int(A >> Shift & 0xFF) - int(B >> Shift & 0xFF)) > Tolerance) return false;
  return true;
}

// Writes Data to Path and returns Path.
std::string WrittenFile(const std::string& Path, const std::vector<Byte>& Data) {
  std::ofstream(Path, std::ios::binary).write(reinterpret_cast<const char*>(Data.data()), std::streamsize(Data.size()));
  return Path;
}
}  // namespace

// 16 x 8, left half (200, 30, 30), right half (30, 30, 200), quality 95.
TEST(JpegCodec, DecodesToOpaquePixels) {
  const TRawImage Image = DecodeJpeg(ReadCodecFixture("jpeg_halves.jpg"));
  ASSERT_EQ(Image.Width, 16);
  ASSERT_EQ(Image.Height, 8);
  EXPECT_FALSE(Image.HasAlpha);
  EXPECT_PRED3(JpegNear, Image.Pixel(2, 4), 0xFFC81E1Eu, 12);
  EXPECT_PRED3(JpegNear, Image.Pixel(13, 4), 0xFF1E1EC8u, 12);
}

TEST(JpegCodec, BadDataRaises) {
  EXPECT_THROW(DecodeJpeg(std::vector<Byte>{}), EInvalidGraphic);
  EXPECT_THROW(DecodeJpeg(std::vector<Byte>{0xFF, 0xD8, 0xFF, 0xE0, 0, 0, 'x'}), EInvalidGraphic);
  TRawImageLimits Small;
  Small.MaxDimension = 15;
  EXPECT_THROW(DecodeJpeg(ReadCodecFixture("jpeg_halves.jpg"), Small), EInvalidGraphic);
}

// A ".jpg" file the toolkit's reader refuses (its own words are "Unknown
// error") says what is wrong with it, naming the file: cut short, no JPEG at
// all, no picture in it, or a kind of JPEG that is not read.
TEST(JpegPicture, AFileThatCannotBeReadSaysWhyAndNamesIt) {
  const std::vector<Byte> Good = ReadCodecFixture("jpeg_halves.jpg");
  // The fixture's frame header (SOF0) starts at byte 158, its scan header at 609.
  ASSERT_EQ(Good[158], 0xFF);
  ASSERT_EQ(Good[159], 0xC0);
  ASSERT_EQ(Good[610], 0xDA);
  const auto Cut = [&](size_t Size) { return std::vector<Byte>(Good.begin(), Good.begin() + long(Size)); };
  const auto Changed = [&](size_t At, Byte Value) {
    std::vector<Byte> Data = Good;
    Data[At] = Value;
    return Data;
  };
  std::vector<Byte> NoPicture = Cut(177);
  NoPicture.insert(NoPicture.end(), {0xFF, 0xD9});
  const std::string Text = "x y z\n1 2 3\n";
  const struct {
    const char* Name;
    std::vector<Byte> Data;
    const char* Said;
  } Cases[] = {
      {"cut_in_tables.jpg", Cut(100), "truncated: it ends after 100 bytes"},
      {"cut_in_frame.jpg", Cut(170), "truncated: it ends after 170 bytes"},
      {"cut_before_scan.jpg", Cut(609), "truncated"},
      {"text.jpg", std::vector<Byte>(Text.begin(), Text.end()), "not a JPEG picture"},
      {"no_picture.jpg", NoPicture, "holds no picture"},
      {"lossless.jpg", Changed(159, 0xC3), "lossless JPEG, a kind of JPEG that is not read"},
      {"hierarchical.jpg", Changed(159, 0xC5), "hierarchical JPEG, a kind of JPEG that is not read"},
      {"twelve_bit.jpg", Changed(162, 12), "12-bit samples, a kind of JPEG that is not read"},
      {"two_components.jpg", Changed(167, 2), "2 colour components"},
  };
  const std::string Folder = TestTempFolder("jpeg-refused") + "/";
  for (const auto& C : Cases) {
    const std::string Path = WrittenFile(Folder + C.Name, C.Data);
    TPicture Picture;
    try {
      Picture.LoadFromFile(Path);
      ADD_FAILURE() << C.Name << " loads";
    } catch (const EInvalidGraphic& E) {
      EXPECT_NE(E.Message().find(Path + ": JPEG image: "), std::string::npos) << E.Message();
      EXPECT_NE(E.Message().find(C.Said), std::string::npos) << E.Message();
      EXPECT_EQ(E.Message().find("Unknown error"), std::string::npos) << E.Message();
    }
  }
}

// A JPEG of which a third or half is missing, or whose picture data is
// damaged, still gives the blocks read before the fault (the toolkit's
// reader fills the rest with grey), and says, naming the file, that the
// picture is incomplete; a whole one says nothing.
TEST(JpegPicture, AFileCutShortOrDamagedGivesWhatWasReadAndSaysSo) {
  // 64 x 96 pixels: each of the 12 block rows its own grey, the last 205.
  const auto Grey = [](Integer, Integer Y) { return Byte(40 + 15 * Y); };
  const std::vector<Byte> Whole = FlatBlocksJpeg(64, 96, Grey);
  size_t Scan = 0;  // the first byte of the picture data
  for (size_t P = 2; P + 3 < Whole.size() && !Scan; P += 2 + (size_t(Whole[P + 2]) << 8 | Whole[P + 3]))
    if (Whole[P + 1] == 0xDA) Scan = P + 2 + (size_t(Whole[P + 2]) << 8 | Whole[P + 3]);
  ASSERT_GT(Scan, 0u);
  const size_t Data = Whole.size() - 2 - Scan;
  const auto Cut = [&](size_t Kept) { return std::vector<Byte>(Whole.begin(), Whole.begin() + long(Scan + Kept)); };
  std::vector<Byte> Damaged = Whole;
  // 1111 is no code of the size table.
  for (size_t K = 0; K < 6; ++K) Damaged[Scan + Data / 2 + K] = 0xF7;
  const struct {
    const char* Name;
    std::vector<Byte> Data;
    Integer RowsRead;  // block rows that show their grey at least
    const char* Said;  // nullptr: whole, nothing said
  } Cases[] = {
      {"whole.jpg", Whole, 12, nullptr},
      {"third_missing.jpg", Cut(Data * 2 / 3), 7, "the file is truncated: it ends after"},
      {"half_missing.jpg", Cut(Data / 2), 5, "the file is truncated: it ends after"},
      {"damaged.jpg", Damaged, 5, "the picture data is damaged (Corrupt JPEG data"},
  };
  const std::string Folder = TestTempFolder("jpeg-incomplete") + "/";
  for (const auto& C : Cases) {
    const TRawImage Image = DecodeJpeg(C.Data);
    ASSERT_EQ(Image.Width, 64) << C.Name;
    ASSERT_EQ(Image.Height, 96) << C.Name;
    for (Integer Y = 0; Y < C.RowsRead; ++Y) {
      const uint32_t G = Grey(0, Y);
      EXPECT_PRED3(JpegNear, Image.Pixel(4, 8 * Y + 4), 0xFF000000u | G << 16 | G << 8 | G, 2)
          << C.Name << " row " << Y;
    }
    // What was not read is not the picture's.
    if (C.Said) {
      EXPECT_FALSE(JpegNear(Image.Pixel(60, 92), 0xFFCDCDCDu, 8)) << C.Name;
    }
    EXPECT_EQ(Image.Incomplete.empty(), !C.Said) << C.Name << ": " << Image.Incomplete;

    const std::string Path = WrittenFile(Folder + C.Name, C.Data);
    TPicture Picture;
    Picture.LoadFromFile(Path);
    ASSERT_NE(Picture.Graphic(), nullptr) << C.Name;
    EXPECT_EQ(Picture.Width(), 64) << C.Name;
    const std::string& Said = Picture.Graphic()->Incomplete();
    if (!C.Said) {
      EXPECT_EQ(Said, "") << C.Name;
      continue;
    }
    EXPECT_EQ(Said.rfind(Path + ": JPEG image: ", 0), 0u) << Said;
    EXPECT_NE(Said.find(C.Said), std::string::npos) << Said;
  }
}

// The reader's log says only the first thing it finds wrong with a file, and
// skipped bytes are harmless between segments. So what a decoded picture is
// said to be does not rest on its log: random bytes written into the picture
// data of a photograph make it lose its place (bytes left over before its
// end-of-image marker, the reader's only word), and a stray marker in the
// picture data after a harmless first warning (an unknown JFIF revision,
// bytes before a table) stop it short. Whole pictures, harmless header
// faults and all, say nothing.
TEST(JpegPicture, DamagedPictureDataIsSaidWhateverTheReaderWarnedFirst) {
  const std::vector<Byte> Photo = NoisyJpeg(800, 600, 7);
  const size_t PhotoScan = JpegScanStart(Photo);
  ASSERT_GT(PhotoScan, 0u);
  const std::vector<Byte> Scrambled = ScrambledJpeg(Photo, 256, 12345);
  // With a restart marker every 37 blocks: one left out, or two swapped.
  const std::vector<Byte> Restarts = NoisyJpeg(800, 600, 7, 37);
  std::vector<Byte> RestartLost = Restarts, RestartsSwapped = Restarts;
  std::vector<size_t> At;
  for (size_t P = JpegScanStart(Restarts); P + 1 < Restarts.size(); ++P)
    if (Restarts[P] == 0xFF && (Restarts[P + 1] & 0xF8) == 0xD0) At.push_back(P);
  ASSERT_EQ(At.size(), 800u / 8 * (600 / 8) / 37);
  RestartLost.erase(RestartLost.begin() + long(At[100]), RestartLost.begin() + long(At[100] + 2));
  std::swap(RestartsSwapped[At[200] + 1], RestartsSwapped[At[201] + 1]);
  // A JFIF header of revision 2.01 and 4 stray bytes before the first
  // table, which the reader warns of and reads past.
  const size_t Added = 22;
  const auto Warned = [](const std::vector<Byte>& J) {
    static const Byte Header[] = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 2,
                                  1,    0,    0,    1,    0, 1,  0,   0,   1,   2,   3, 4};
    std::vector<Byte> W(J.begin() + 2, J.end());
    W.insert(W.begin(), std::begin(Header), std::end(Header));
    return W;
  };
  // 64 x 96, each block row its own grey.
  const std::vector<Byte> Flat = FlatBlocksJpeg(64, 96, [](Integer, Integer Y) { return Byte(40 + 15 * Y); });
  ASSERT_GT(JpegScanStart(Flat), 0u);
  const size_t FlatScan = JpegScanStart(Flat) + Added;
  const std::vector<Byte> FlatWarned = Warned(Flat), PhotoWarned = Warned(Photo), ScrambledWarned = Warned(Scrambled);
  std::vector<Byte> StrayMarker = FlatWarned;
  StrayMarker.insert(StrayMarker.begin() + long(FlatScan + (FlatWarned.size() - FlatScan) / 2), {0xFF, 0xD3});
  const struct {
    const char* Name;
    const std::vector<Byte>& Data;
    const char* Said;  // nullptr: whole
  } Cases[] = {
      {"photo.jpg", Photo, nullptr},
      {"photo_scrambled.jpg", Scrambled, "lost its place"},
      {"photo_restarts.jpg", Restarts, nullptr},
      {"photo_restart_lost.jpg", RestartLost, "damaged"},
      {"photo_restarts_swapped.jpg", RestartsSwapped, "damaged"},
      {"jfif_201_photo.jpg", PhotoWarned, nullptr},
      {"jfif_201_photo_scrambled.jpg", ScrambledWarned, "its picture data lost its place: "},
      {"jfif_201_flat.jpg", FlatWarned, nullptr},
      {"jfif_201_stray_marker.jpg", StrayMarker, "stops short of its last block at the marker 0xd3"},
  };
  const TRawImage Whole = DecodeJpeg(Photo);
  const std::string Folder = TestTempFolder("jpeg-damaged-scan") + "/";
  for (const auto& C : Cases) {
    const std::string Path = WrittenFile(Folder + C.Name, C.Data);
    TPicture Picture;
    Picture.LoadFromFile(Path);
    ASSERT_NE(Picture.Graphic(), nullptr) << C.Name;
    const std::string& Said = Picture.Graphic()->Incomplete();
    if (!C.Said) {
      EXPECT_EQ(Said, "") << C.Name;
      continue;
    }
    EXPECT_EQ(Said.rfind(Path + ": JPEG image: ", 0), 0u) << Said;
    EXPECT_NE(Said.find("damaged"), std::string::npos) << Said;
    EXPECT_NE(Said.find(C.Said), std::string::npos) << Said;
  }
  // The scrambled photograph: shown as far as it was read, wrong below.
  const TRawImage Damaged = DecodeJpeg(Scrambled);
  ASSERT_EQ(Damaged.Height, 600);
  Integer WrongRows = 0;
  for (Integer Y = 0; Y < 600; ++Y) {
    bool Same = true;
    for (Integer X = 0; X < 800 && Same; ++X) Same = Damaged.Pixel(X, Y) == Whole.Pixel(X, Y);
    WrongRows += !Same;
  }
  EXPECT_GT(WrongRows, 300);
  EXPECT_LT(WrongRows, 600);
}

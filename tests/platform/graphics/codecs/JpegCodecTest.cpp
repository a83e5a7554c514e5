#include "platform/graphics/codecs/JpegCodec.h"

#include "platform/graphics/Picture.h"
#include "tests/support/TempFiles.h"

#include "CodecTestData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {
bool JpegNear(uint32_t A, uint32_t B, int Tolerance) {
  for (int Shift = 0; Shift < 32; Shift += 8)
    if (std::abs(int(A >> Shift & 0xFF) - int(B >> Shift & 0xFF)) > Tolerance) return false;
  return true;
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
    const std::string Path = Folder + C.Name;
    std::ofstream(Path, std::ios::binary)
        .write(reinterpret_cast<const char*>(C.Data.data()), std::streamsize(C.Data.size()));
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

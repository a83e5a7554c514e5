#include "platform/graphics/codecs/JpegCodec.h"

#include "CodecTestData.h"

#include <gtest/gtest.h>

#include <cstdlib>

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

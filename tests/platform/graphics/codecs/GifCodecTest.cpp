#include "platform/graphics/codecs/GifCodec.h"

#include "CodecTestData.h"

#include <gtest/gtest.h>

namespace {

// The colour tables of the fixtures (see tests/data/graphics/make_codec_fixtures.py).
const uint32_t Global[4] = {0xFF000000u, 0xFF0000FFu, 0xFFFFFFFFu, 0xFFFF0000u};
const uint32_t Local[4] = {0xFF0A141Eu, 0xFF28323Cu, 0xFF46505Au, 0x00646E78u};  // 3 transparent

std::string MessageOf(const std::vector<Byte>& Data, Integer Frame = 0,
                      const TRawImageLimits& Limits = {}) {
  try {
    DecodeGif(Data, Frame, Limits);
  } catch (const EInvalidGraphic& E) {
    return E.Message();
  }
  return "(no error)";
}

}  // namespace

// A 4 x 7 interlaced frame with its own colour table at (1, 2) on a 6 x 10
// screen whose background is global entry 1; local entry 3 is transparent.
TEST(GifCodec, FramePlacedOnTheScreenWithItsOwnTableAndTransparency) {
  const TRawImage Image = DecodeGif(ReadCodecFixture("gif_interlaced_local.gif"));
  ASSERT_EQ(Image.Width, 6);
  ASSERT_EQ(Image.Height, 10);
  for (Integer Y = 0; Y < 10; ++Y)
    for (Integer X = 0; X < 6; ++X) {
      const bool InFrame = X >= 1 && X < 5 && Y >= 2 && Y < 9;
      const uint32_t Want = InFrame ? Local[(X - 1 + Y - 2) % 4] : Global[1];
      EXPECT_EQ(Image.Pixel(X, Y), Want) << X << "," << Y;
    }
  EXPECT_TRUE(Image.HasAlpha);
  EXPECT_EQ(Image.TransparentIndex, 3);
  EXPECT_EQ(Image.Palette, std::vector<uint32_t>(Local, Local + 4));
}

TEST(GifCodec, FramesCountedAndChosen) {
  const std::vector<Byte> File = ReadCodecFixture("gif_two_frames.gif");
  EXPECT_EQ(GifFrameCount(File.data(), File.size()), 2);

  const TRawImage First = DecodeGif(File);
  const uint32_t FirstRows[2][4] = {{Global[0], Global[1], Global[2], Global[3]},
                                    {Global[3], Global[2], Global[1], Global[0]}};
  for (Integer Y = 0; Y < 2; ++Y)
    for (Integer X = 0; X < 4; ++X) EXPECT_EQ(First.Pixel(X, Y), FirstRows[Y][X]);
  EXPECT_FALSE(First.HasAlpha);
  EXPECT_EQ(First.TransparentIndex, -1);  // the second frame's control block is not the first's

  // The second frame alone, at (2, 0) on the white background; entry 0 is transparent there.
  const TRawImage Second = DecodeGif(File, 1);
  const uint32_t SecondRows[2][4] = {{Global[2], Global[2], Global[3], 0x00000000u},
                                     {Global[2], Global[2], 0x00000000u, Global[3]}};
  for (Integer Y = 0; Y < 2; ++Y)
    for (Integer X = 0; X < 4; ++X) EXPECT_EQ(Second.Pixel(X, Y), SecondRows[Y][X]);

  EXPECT_EQ(MessageOf(File, 2), "GIF image: frame 2 requested, the file holds 2");
  EXPECT_THROW(DecodeGif(File, -1), ERangeError);
}

TEST(GifCodec, WrittenPictureReadsBack) {
  TRawImage Image;
  Image.SetSize(7, 5);
  for (Integer Y = 0; Y < 5; ++Y)
    for (Integer X = 0; X < 7; ++X)
      Image.SetPixel(X, Y, (X + Y) % 3 == 0 ? 0x00000000u : 0xFF000000u | uint32_t(X * 30 << 8 | Y * 40));
  const std::vector<Byte> File = EncodeGif(Image);
  const TRawImage Read = DecodeGif(File);
  EXPECT_EQ(Read.Pixels, Image.Pixels);
  EXPECT_TRUE(Read.HasAlpha);
  EXPECT_EQ(GifFrameCount(File.data(), File.size()), 1);

  // Partial alpha has no place in a GIF: such pixels are written opaque.
  Image.SetPixel(0, 0, 0x80123456u);
  EXPECT_EQ(DecodeGif(EncodeGif(Image)).Pixel(0, 0), 0xFF123456u);

  TRawImage Many;
  Many.SetSize(300, 1);
  for (Integer X = 0; X < 300; ++X) Many.SetPixel(X, 0, 0xFF000000u | uint32_t(X));
  EXPECT_THROW(EncodeGif(Many), EInvalidGraphic);
}

TEST(GifCodec, BadFilesRaiseWithWhatFailed) {
  EXPECT_EQ(MessageOf({}), "GIF image: the data is not a GIF file");
  EXPECT_EQ(MessageOf({'<', 'h', 't', 'm', 'l', '>', ' ', ' '}),
            "GIF image: the data is not a GIF file");
  EXPECT_THROW(GifFrameCount(nullptr, 0), EInvalidGraphic);

  const std::vector<Byte> File = ReadCodecFixture("gif_interlaced_local.gif");
  // Up to the end of the first frame's data every cut fails; after it only the
  // trailer is missing, which costs nothing.
  const size_t FrameEnd = File.size() - 1;
  for (size_t Cut = 0; Cut < FrameEnd; ++Cut) {
    const std::vector<Byte> Part(File.begin(), File.begin() + Cut);
    EXPECT_THROW(DecodeGif(Part), EInvalidGraphic) << "cut at " << Cut;
  }
  const std::vector<Byte> NoTrailer(File.begin(), File.begin() + FrameEnd);
  EXPECT_EQ(DecodeGif(NoTrailer).Pixels, DecodeGif(File).Pixels);

  // A second frame cut short is not counted.
  const std::vector<Byte> Two = ReadCodecFixture("gif_two_frames.gif");
  const std::vector<Byte> Cut(Two.begin(), Two.end() - 4);
  EXPECT_EQ(GifFrameCount(Cut.data(), Cut.size()), 1);

  TRawImageLimits Small;
  Small.MaxPixels = 59;
  EXPECT_EQ(MessageOf(File, 0, Small), "GIF image: 6 x 10 pixels exceed the limit of 59 pixels");
}

#include "platform/graphics/codecs/PngCodec.h"

#include "CodecTestData.h"

#include <gtest/gtest.h>

namespace {

// A picture that tells channels apart: distinct red, green, blue and alpha.
TRawImage SampleImage(bool WithAlpha) {
  TRawImage Image;
  Image.SetSize(5, 3);
  const uint32_t Colours[] = {0xFF102030u, 0xFFFFFFFFu, 0xFF000000u, 0x80C08040u, 0x00112233u};
  for (Integer Y = 0; Y < 3; ++Y)
    for (Integer X = 0; X < 5; ++X) {
      uint32_t C = Colours[(X + Y) % 5];
      Image.SetPixel(X, Y, WithAlpha ? C : (C | 0xFF000000u));
    }
  return Image;
}

std::string PngMessageOf(const std::vector<Byte>& Data, const TRawImageLimits& Limits = {}) {
  try {
    DecodePng(Data, Limits);
  } catch (const EInvalidGraphic& E) {
    return E.Message();
  }
  return "(no error)";
}

}  // namespace

TEST(PngCodec, WrittenFormatsReadBackExactly) {
  const struct {
    TPngPixelFormat Format;
    Byte ColourType, Depth;  // as IHDR must say
    bool KeepsAlpha;
  } Cases[] = {
      {TPngPixelFormat::Rgb8, 2, 8, false},    {TPngPixelFormat::Rgba8, 6, 8, true},
      {TPngPixelFormat::Rgb16, 2, 16, false},  {TPngPixelFormat::Rgba16, 6, 16, true},
      {TPngPixelFormat::Palette8, 3, 8, true},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(int(C.Format));
    const TRawImage Source = SampleImage(true);
    const std::vector<Byte> File = EncodePng(Source, {C.Format, 6});
    ASSERT_GT(File.size(), 26u);
    EXPECT_EQ(File[24], C.Depth);
    EXPECT_EQ(File[25], C.ColourType);
    const TRawImage Read = DecodePng(File);
    ASSERT_EQ(Read.Width, 5);
    ASSERT_EQ(Read.Height, 3);
    EXPECT_EQ(Read.HasAlpha, C.KeepsAlpha);
    EXPECT_EQ(Read.BitDepth, C.Depth);
    for (Integer Y = 0; Y < 3; ++Y)
      for (Integer X = 0; X < 5; ++X) {
        const uint32_t Want = C.KeepsAlpha ? Source.Pixel(X, Y) : (Source.Pixel(X, Y) | 0xFF000000u);
        EXPECT_EQ(Read.Pixel(X, Y), Want) << X << "," << Y;
      }
  }
}

TEST(PngCodec, PaletteKeepsTheCallersOrderAndRefusesTooManyColours) {
  TRawImage Image = SampleImage(true);
  Image.Palette = {0x00112233u, 0xFF000000u, 0x80C08040u, 0xFFFFFFFFu, 0xFF102030u, 0xFF00FF00u};
  const TRawImage Read = DecodePng(EncodePng(Image, {TPngPixelFormat::Palette8, 9}));
  EXPECT_EQ(Read.Palette, Image.Palette);
  EXPECT_EQ(Read.TransparentIndex, 0);

  TRawImage Many;
  Many.SetSize(257, 1);
  for (Integer X = 0; X < 257; ++X) Many.SetPixel(X, 0, 0xFF000000u | uint32_t(X));
  EXPECT_THROW(EncodePng(Many, {TPngPixelFormat::Palette8, 6}), EInvalidGraphic);
  Many.Pixels.pop_back();
  Many.Width = 256;
  EXPECT_EQ(DecodePng(EncodePng(Many, {TPngPixelFormat::Palette8, 6})).Pixel(255, 0), 0xFF0000FFu);
}

TEST(PngCodec, ResolutionAndCompressionLevel) {
  TRawImage Image;
  Image.SetSize(64, 64, 0xFF336699u);
  EXPECT_EQ(DecodePng(EncodePng(Image)).XPixelsPerMetre, 0u);  // no pHYs unless given
  Image.XPixelsPerMetre = 3780;  // 96 pixels per inch
  Image.YPixelsPerMetre = 2835;
  const TRawImage Read = DecodePng(EncodePng(Image));
  EXPECT_EQ(Read.XPixelsPerMetre, 3780u);
  EXPECT_EQ(Read.YPixelsPerMetre, 2835u);

  EXPECT_GT(EncodePng(Image, {TPngPixelFormat::Rgb8, 0}).size(),
            EncodePng(Image, {TPngPixelFormat::Rgb8, 9}).size() * 10);
  EXPECT_THROW(EncodePng(Image, {TPngPixelFormat::Rgb8, 10}), ERangeError);
  EXPECT_THROW(EncodePng(Image, {TPngPixelFormat::Rgb8, -1}), ERangeError);
  EXPECT_THROW(EncodePng(TRawImage{}), EInvalidGraphic);
  Image.Pixels.pop_back();  // pixels that do not make width x height
  EXPECT_THROW(EncodePng(Image), EInvalidGraphic);
}

// Files made outside our encoder: every colour type, 1- to 16-bit, tRNS.
TEST(PngCodec, ReadsFilesOfEveryColourType) {
  const struct {
    const char* File;
    Integer Width, Height, BitDepth;
    bool HasAlpha;
    struct { Integer X, Y; uint32_t Argb; } Probes[4];
  } Cases[] = {
      // 16-bit samples round to the nearest 8-bit value: 0x12FF -> 0x13, 0x00FF -> 0x01.
      {"png_rgba16.png", 2, 2, 16, true,
       {{0, 0, 0xFF1301FFu}, {1, 0, 0x00000000u}, {0, 1, 0x40FF6000u}, {1, 1, 0xFF333333u}}},
      // Palette of four at two bits, tRNS shorter than the palette.
      {"png_palette_trns.png", 4, 1, 2, true,
       {{0, 0, 0x00FF0000u}, {1, 0, 0x8000FF00u}, {2, 0, 0xFF0000FFu}, {3, 0, 0xFFFFFFFFu}}},
      {"png_grey1.png", 10, 1, 1, false,
       {{0, 0, 0xFFFFFFFFu}, {1, 0, 0xFF000000u}, {5, 0, 0xFFFFFFFFu}, {9, 0, 0xFF000000u}}},
      {"png_grey_alpha.png", 2, 1, 8, true,
       {{0, 0, 0x40808080u}, {1, 0, 0xFFFFFFFFu}, {0, 0, 0x40808080u}, {1, 0, 0xFFFFFFFFu}}},
      // A 16-bit grey tRNS value makes exactly that grey transparent.
      {"png_grey16_trns.png", 2, 1, 16, true,
       {{0, 0, 0x00121212u}, {1, 0, 0xFFFFFFFFu}, {0, 0, 0x00121212u}, {1, 0, 0xFFFFFFFFu}}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.File);
    const TRawImage Image = DecodePng(ReadCodecFixture(C.File));
    ASSERT_EQ(Image.Width, C.Width);
    ASSERT_EQ(Image.Height, C.Height);
    EXPECT_EQ(Image.BitDepth, C.BitDepth);
    EXPECT_EQ(Image.HasAlpha, C.HasAlpha);
    for (const auto& P : C.Probes)
      EXPECT_EQ(Image.Pixel(P.X, P.Y), P.Argb) << "pixel " << P.X << "," << P.Y;
  }
}

// Adam7 puts each pixel in one of seven passes: a wrong pass places it wrongly.
TEST(PngCodec, InterlacedFileDecodesEveryPixel) {
  const TRawImage Image = DecodePng(ReadCodecFixture("png_interlaced.png"));
  for (Integer Y = 0; Y < 7; ++Y)
    for (Integer X = 0; X < 9; ++X) {
      const uint32_t Want = 0xFF000000u | uint32_t(X * 25) << 16 | uint32_t(Y * 30) << 8 |
                            uint32_t((X + Y) * 10);
      EXPECT_EQ(Image.Pixel(X, Y), Want) << X << "," << Y;
    }
}

TEST(PngCodec, BadFilesRaiseWithWhatFailed) {
  EXPECT_EQ(PngMessageOf({}), "PNG image: the data has no PNG signature");
  EXPECT_EQ(PngMessageOf({'G', 'I', 'F', '8', '9', 'a', 0, 0, 0}),
            "PNG image: the data has no PNG signature");
  EXPECT_NE(PngMessageOf(ReadCodecFixture("png_crc_error.png")).find("CRC error"), std::string::npos);
  // A 16000 x 16000 header over a few bytes of data is refused before allocating a gigabyte.
  EXPECT_NE(PngMessageOf(ReadCodecFixture("png_bomb_header.png")).find("cannot be held in 68 bytes"),
            std::string::npos);
  EXPECT_EQ(PngMessageOf(ReadCodecFixture("png_too_wide.png")),
            "PNG image: 70000 x 1 pixels exceed the limit of 65535 pixels per side");
  // Found by fuzzing: libpng sized its row buffers (3 GB) before the width was checked.
  EXPECT_EQ(PngMessageOf(ReadCodecFixture("png_fuzz_huge_width.png")),
            "PNG image: 754974729 x 7 pixels exceed the limit of 65535 pixels per side");
  TRawImageLimits Small;
  Small.MaxPixels = 100;
  EXPECT_EQ(PngMessageOf(ReadCodecFixture("png_interlaced.png"), Small), "(no error)");
  Small.MaxPixels = 62;
  EXPECT_EQ(PngMessageOf(ReadCodecFixture("png_interlaced.png"), Small),
            "PNG image: 9 x 7 pixels exceed the limit of 62 pixels");
}

TEST(PngCodec, EveryTruncationRaisesUntilOnlyTheEndChunkIsMissing) {
  const std::vector<Byte> File = EncodePng(SampleImage(true), {TPngPixelFormat::Rgba8, 6});
  const size_t EndChunk = File.size() - 12;  // IEND: length, type, CRC
  for (size_t Cut = 0; Cut < EndChunk; ++Cut) {
    const std::vector<Byte> Part(File.begin(), File.begin() + Cut);
    EXPECT_THROW(DecodePng(Part), EInvalidGraphic) << "cut at " << Cut;
  }
  // Pixels complete: a missing IEND costs nothing, as viewers show such files.
  const std::vector<Byte> NoEnd(File.begin(), File.begin() + EndChunk);
  EXPECT_EQ(DecodePng(NoEnd).Pixels, DecodePng(File).Pixels);
}

// TIFF pictures through the toolkit's plugin: pixels of compressed and plain
// files, alpha, the first of several pages, one-bit pictures, bounds and
// damaged data; and the picture class by extension and by signature.
#include "platform/graphics/codecs/TiffCodec.h"

#include "platform/classes/Streams.h"
#include "platform/graphics/Picture.h"
#include "tests/support/TempFiles.h"

#include "CodecTestData.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// The channels stay within a byte only for the 4 x 3 pictures used here: at the last pixel (3, 2)
// red is 130, green 140 and blue 200 - 90 - 80 = 30. A wider or taller fixture would drive blue
// below zero and spoil the other channels.
uint32_t Expected(Integer X, Integer Y) {
  return 0xFF000000u | uint32_t(40 * X + 10) << 16 | uint32_t(60 * Y + 20) << 8 | uint32_t(200 - 30 * X - 40 * Y);
}

}  // namespace

TEST(TiffCodec, DecodesEveryPixel) {
  for (const char* Name : {"raster_rgb.tif", "raster_rgb_plain.tif"}) {
    const TRawImage Image = DecodeTiff(ReadCodecFixture(Name));
    ASSERT_EQ(Image.Width, 4) << Name;
    ASSERT_EQ(Image.Height, 3) << Name;
    EXPECT_FALSE(Image.HasAlpha) << Name;
    for (Integer Y = 0; Y < 3; ++Y)
      for (Integer X = 0; X < 4; ++X) EXPECT_EQ(Image.Pixel(X, Y), Expected(X, Y)) << Name << " " << X << "," << Y;
  }
}

TEST(TiffCodec, AlphaFirstPageAndOneBit) {
  const TRawImage Alpha = DecodeTiff(ReadCodecFixture("raster_alpha.tif"));
  EXPECT_TRUE(Alpha.HasAlpha);
  EXPECT_EQ(Alpha.Pixel(0, 0), 0xFFFF0000u);
  // The shift keeps just the alpha byte, so the test leaves open which colour a fully transparent
  // pixel carries.
  EXPECT_EQ(Alpha.Pixel(1, 0) >> 24, 0u);

  const TRawImage Pages = DecodeTiff(ReadCodecFixture("raster_pages.tif"));
  EXPECT_EQ(Pages.Width, 2);
  EXPECT_EQ(Pages.Pixel(1, 1), 0xFF008000u);

  // Ten one-bit pixels need two bytes per row, so pixel (9, 1) lies in the second byte of the
  // second row and shows that row padding is skipped correctly.
  const TRawImage Mono = DecodeTiff(ReadCodecFixture("raster_mono.tif"));
  ASSERT_EQ(Mono.Width, 10);
  EXPECT_EQ(Mono.Pixel(0, 0), 0xFF000000u);
  EXPECT_EQ(Mono.Pixel(1, 0), 0xFFFFFFFFu);
  EXPECT_EQ(Mono.Pixel(9, 1), 0xFF000000u);
}

TEST(TiffCodec, RefusesBadDataAndLargePictures) {
  EXPECT_THROW(DecodeTiff(std::vector<Byte>{}), EInvalidGraphic);
  // A valid little-endian header whose directory offset, 8, equals the length of the data: the
  // directory would begin just past the end.
  EXPECT_THROW(DecodeTiff(std::vector<Byte>{'I', 'I', 42, 0, 8, 0, 0, 0}), EInvalidGraphic);
  EXPECT_THROW(DecodeTiff(ReadCodecFixture("raster_damaged.tif")), EInvalidGraphic);
  TRawImageLimits Small;
  // The picture has 4 x 3 = 12 pixels, one more than this limit.
  Small.MaxPixels = 11;
  EXPECT_THROW(DecodeTiff(ReadCodecFixture("raster_rgb.tif"), Small), EInvalidGraphic);
  // The text holds zero bytes, so the length has to be passed separately.
  EXPECT_TRUE(IsTiff(reinterpret_cast<const Byte*>("MM\0*\0\0\0\x08"), 8));
  EXPECT_FALSE(IsTiff(reinterpret_cast<const Byte*>("II*\0"), 4));
}

TEST(TiffPicture, LoadsByExtensionAndSignature) {
  const std::string Folder = TestTempFolder("tiff-picture") + "/";
  const std::vector<Byte> Data = ReadCodecFixture("raster_rgb.tif");
  for (const char* Name : {"photo.tif", "PHOTO.TIFF"}) {
    const std::string Path = Folder + Name;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the picture reads it.
    std::ofstream(Path, std::ios::binary).write(reinterpret_cast<const char*>(Data.data()), std::streamsize(Data.size()));
    TPicture Picture;
    Picture.LoadFromFile(Path);
    // The static_cast below relies on this assertion having stopped the test for any other class.
    ASSERT_TRUE(dynamic_cast<TTIFFImage*>(Picture.Graphic())) << Name;
    EXPECT_EQ(Picture.Width(), 4);
    auto* Tiff = static_cast<TTIFFImage*>(Picture.Graphic());
    EXPECT_EQ(Tiff->Bitmap()->Image()->GetColor(3, 2), RGB(130, 140, 30));
  }
  TMemoryStream Stream;
  Stream.WriteBuffer(Data.data(), Int64(Data.size()));
  // Writing leaves the position at the end, so it must go back to the start before loading. With
  // no file name, the class can come only from the bytes.
  Stream.SetPosition(0);
  TPicture ByData;
  ByData.LoadFromStream(&Stream);
  EXPECT_TRUE(dynamic_cast<TTIFFImage*>(ByData.Graphic()));
  EXPECT_NE(GraphicFilter(TGraphic::StaticClass()).find("*.tif;*.tiff"), std::string::npos);

  // A damaged file: the codec's message, naming the file.
  const std::string Damaged = Folder + "damaged.tif";
  const std::vector<Byte> Bad = ReadCodecFixture("raster_damaged.tif");
  std::ofstream(Damaged, std::ios::binary).write(reinterpret_cast<const char*>(Bad.data()), std::streamsize(Bad.size()));
  TPicture Picture;
  try {
    Picture.LoadFromFile(Damaged);
    // Reached only when nothing is thrown; an exception of another type escapes the handler and
    // fails the test as well.
    FAIL() << "a damaged TIFF loads";
  } catch (const EInvalidGraphic& E) {
    EXPECT_NE(E.Message().find(Damaged), std::string::npos) << E.Message();
    EXPECT_NE(E.Message().find("TIFF image"), std::string::npos) << E.Message();
  }
}

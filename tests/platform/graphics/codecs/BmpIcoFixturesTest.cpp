// BMP and icon files made byte by byte outside this program (see
// make_codec_fixtures.py), read by extension as a drawing reads them and
// drawn onto a black bitmap.
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(BmpIcoFixtures, ReadByExtensionAndDrawn) {
  const struct {
    const char* File;
    Integer Width, Height;
    struct TPixel {
      Integer X, Y;
      TColor Colour;
    };
    std::vector<TPixel> Pixels;
  } Cases[] = {
      // Core header, two-entry colour table of three-byte entries.
      {"bmp_core1.bmp", 3, 2, {{0, 0, clBlack}, {1, 0, clWhite}, {0, 1, clWhite}, {1, 1, clBlack}}},
      // Run-length encoded: a run of red, then green and blue.
      {"bmp_rle8.bmp", 4, 2, {{3, 1, clRed}, {0, 0, clLime}, {1, 0, clLime}, {3, 0, clBlue}}},
      // 4 bits with an AND mask hiding the white pixel: the black behind shows.
      {"ico_pal4_mask.ico", 2, 2, {{0, 0, clRed}, {1, 0, clLime}, {0, 1, clBlue}, {1, 1, clBlack}}},
      // A PNG image chosen over a smaller bitmap image; its transparent pixel shows black.
      {"ico_png.ico", 2, 2, {{1, 0, clBlack}, {1, 1, RGB(0x33, 0x33, 0x33)}}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.File);
    TPicture Picture;
    Picture.LoadFromFile(std::string(SURVEY_TEST_DATA) + "/graphics/" + C.File);
    ASSERT_EQ(Picture.Width(), C.Width);
    ASSERT_EQ(Picture.Height(), C.Height);
    TBitmap Target(C.Width, C.Height);
    Target.Canvas()->Brush()->SetColor(clBlack);
    Target.Canvas()->FillRect({0, 0, C.Width, C.Height});
    Target.Canvas()->Draw(0, 0, Picture.Graphic());
    for (const auto& P : C.Pixels)
      EXPECT_EQ(Target.Canvas()->Pixels(P.X, P.Y), P.Colour) << "pixel " << P.X << "," << P.Y;
  }
}

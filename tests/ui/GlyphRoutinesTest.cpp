// Glyph bitmap routines: colour masks, painting through a mask, DIB copies,
// greying and selective frames.
#include "UiTestSupport.h"
#include "ui/uiutils.h"

namespace {

// A 6 x 4 glyph on olive: a red stroke, a white dot and a silver dot.
std::unique_ptr<TBitmap> SampleGlyph() {
  return BitmapFromRows({"oooooo",
                         "orrrwo",
                         "osoroo",
                         "oooooo"},
                        {{'o', clOlive}, {'r', clRed}, {'w', clWhite}, {'s', clSilver}});
}

using MaskBuilder = void (*)(TBitmap*, TBitmap*, const TRect&, TPoint, const std::vector<TColor>&);

TEST(GlyphRoutines, MaskOfBottomLeftColourSetsExactlyThosePixels) {
  const struct {
    const char* Name;
    MaskBuilder Build;
  } Builders[] = {{"scan", MaskFromColoursByScan}, {"blt", MaskFromColoursByBlt}};
  auto G = SampleGlyph();
  for (const auto& B : Builders) {
    TBitmap Mask;
    B.Build(&Mask, G.get(), {0, 0, 6, 4}, {6, 4}, {clBottomLeftPixel});
    ASSERT_EQ(Mask.Width(), 6) << B.Name;
    ASSERT_EQ(Mask.Height(), 4) << B.Name;
    EXPECT_EQ(Mask.PixelFormat(), pf1bit) << B.Name;
    for (Integer Y = 0; Y < 4; ++Y)
      for (Integer X = 0; X < 6; ++X)
        EXPECT_EQ(IsSet(&Mask, X, Y), G->Canvas()->Pixels(X, Y) == clOlive) << B.Name << " at " << X << "," << Y;
  }
}

TEST(GlyphRoutines, MaskReadsFromTheSourceRectangleAndMatchesAnyKey) {
  // The second image of a two-image strip; keys red and white.
  auto Strip = BitmapFromRows({"oooo" "oooo",
                               "oooo" "orwo",
                               "oooo" "oooo"},
                              {{'o', clOlive}, {'r', clRed}, {'w', clWhite}});
  TBitmap Mask;
  MaskFromColoursByScan(&Mask, Strip.get(), {4, 0, 8, 3}, {4, 3}, {clRed, clWhite});
  for (Integer Y = 0; Y < 3; ++Y)
    for (Integer X = 0; X < 4; ++X)
      EXPECT_EQ(IsSet(&Mask, X, Y), Y == 1 && (X == 1 || X == 2)) << X << "," << Y;
}

TEST(GlyphRoutines, ScannedMaskRowsArePaddedToFourBytesMostSignificantBitFirst) {
  auto G = BitmapFromRows({"kooooooook", "oooooooooo"}, {{'o', clOlive}, {'k', clBlack}});
  TBitmap Mask;
  MaskFromColoursByScan(&Mask, G.get(), {0, 0, 9, 2}, {9, 2}, {clBlack});
  ASSERT_NE(Mask.Image(), nullptr);
  EXPECT_EQ(Mask.Image()->Stride, 4);
  const Byte* Row0 = Mask.Image()->Row(0);
  EXPECT_EQ(Row0[0], 0x80);  // only the leftmost pixel; column 9 lies outside the mask
  EXPECT_EQ(Row0[1], 0x00);
}

TEST(GlyphRoutines, PaintMaskInColourTouchesOnlyTheSetPixels) {
  auto G = SampleGlyph();
  TBitmap Mask;
  MaskFromColoursByScan(&Mask, G.get(), {0, 0, 6, 4}, {6, 4}, {clRed});
  auto Dest = BitmapFromRows({"........", "........", "........", "........", "........"}, {{'.', clWhite}});
  PaintMaskInColour(&Mask, Dest.get(), {2, 1, 8, 5}, {6, 4}, clBlue);
  for (Integer Y = 0; Y < 5; ++Y)
    for (Integer X = 0; X < 8; ++X) {
      const bool Red = X >= 2 && Y >= 1 && X < 8 && Y < 5 && G->Canvas()->Pixels(X - 2, Y - 1) == clRed;
      EXPECT_EQ(Dest->Canvas()->Pixels(X, Y), Red ? clBlue : clWhite) << X << "," << Y;
    }
}

TEST(GlyphRoutines, CopyAsDibKeepsThePixelsAndGreyFromRedUsesTheRedChannel) {
  auto G = SampleGlyph();
  std::unique_ptr<TBitmap> Copy(CopyBitmapAsDIB(G.get()));
  ASSERT_EQ(Copy->Width(), 6);
  ASSERT_EQ(Copy->Height(), 4);
  for (Integer Y = 0; Y < 4; ++Y)
    for (Integer X = 0; X < 6; ++X) EXPECT_EQ(Copy->Canvas()->Pixels(X, Y), G->Canvas()->Pixels(X, Y));
  GrayFromRed(Copy.get());
  EXPECT_EQ(Copy->Canvas()->Pixels(1, 1), 0xFFFFFF);  // red 255
  EXPECT_EQ(Copy->Canvas()->Pixels(0, 0), 0x808080);  // olive's red is 128
  EXPECT_EQ(Copy->Canvas()->Pixels(1, 2), 0xC0C0C0);  // silver
  // The original is untouched.
  EXPECT_EQ(G->Canvas()->Pixels(1, 1), clRed);
}

TEST(GlyphRoutines, FrameSidesDrawsOnlyTheChosenSides) {
  auto B = BitmapFromRows(std::vector<std::string>(8, "........"), {{'.', clWhite}});
  FrameSides(B->Canvas(), {0, 0, 8, 8}, clRed, clBlue, 2, fsTop | fsBottom);
  // Two lines at the top in the first colour (the top line stops short of
  // the corner the right side would take), two at the bottom in the second.
  for (Integer X = 0; X < 7; ++X) EXPECT_EQ(B->Canvas()->Pixels(X, 0), clRed) << X;
  EXPECT_EQ(B->Canvas()->Pixels(7, 0), clWhite);
  for (Integer X = 0; X < 8; ++X) EXPECT_EQ(B->Canvas()->Pixels(X, 7), clBlue) << X;
  EXPECT_EQ(B->Canvas()->Pixels(3, 1), clRed);
  EXPECT_EQ(B->Canvas()->Pixels(3, 6), clBlue);
  // No vertical lines: the middle of the sides stays white.
  for (Integer Y = 2; Y < 6; ++Y) {
    EXPECT_EQ(B->Canvas()->Pixels(0, Y), clWhite) << Y;
    EXPECT_EQ(B->Canvas()->Pixels(7, Y), clWhite) << Y;
  }
}

TEST(GlyphRoutines, FrameSidesCornersTakeTheSecondColourTopRightAndBottomLeft) {
  auto B = BitmapFromRows(std::vector<std::string>(5, "....."), {{'.', clWhite}});
  FrameSides(B->Canvas(), {0, 0, 5, 5}, clRed, clBlue, 1, fsAll);
  EXPECT_EQ(B->Canvas()->Pixels(0, 0), clRed);
  EXPECT_EQ(B->Canvas()->Pixels(4, 0), clBlue);
  EXPECT_EQ(B->Canvas()->Pixels(0, 4), clBlue);
  EXPECT_EQ(B->Canvas()->Pixels(4, 4), clBlue);
  EXPECT_EQ(B->Canvas()->Pixels(0, 2), clRed);
  EXPECT_EQ(B->Canvas()->Pixels(4, 2), clBlue);
  EXPECT_EQ(B->Canvas()->Pixels(2, 2), clWhite);
}

}  // namespace

// The toolbar glyph engine: strips, state images, generated disabled images,
// layout arithmetic and the shared image lists.
#include "UiTestSupport.h"
#include "ui/uitctls.h"

namespace {

// Feeds small letter-drawn bitmaps to the glyph engine and checks the pixels, image indexes and
// positions that come out. Square16 makes the test picture, BitmapFromRows turns letters into
// colours, and Render draws one state on a fuchsia background, so a pixel that is still fuchsia
// was left transparent. Other tests ask GetStateImage or CalcLayout directly and look at the
// shared lists. System colours are resolved to RGB here because they are compared with pixels read
// back.
const TColor HighlightRGB = ColorToRGB(clBtnHighlight);
const TColor ShadowRGB = ColorToRGB(clBtnShadow);

// Draws a state's image on a face-coloured bitmap and answers it.
std::unique_ptr<TBitmap> Render(TuiTBButtonGlyph& G, TuiTBButtonState State, Integer W, Integer H) {
  auto B = std::make_unique<TBitmap>(W, H);
  B->Canvas()->Brush()->SetColor(clFuchsia);  // shows where nothing was drawn
  B->Canvas()->FillRect({0, 0, W, H});
  // Drawing at the origin makes bitmap and glyph coordinates the same, so Pixels(5, 5) is column
  // 5, row 5 of the image.
  G.DrawGlyph(B->Canvas(), {0, 0}, State);
  return B;
}

// The square covers rows and columns 3 to 12, with its border on 3 and 12 and three background
// pixels around it. Thus (5, 5) is fill, (3, 3) is border and (1, 1) is background.
std::vector<std::string> Square16(char Fill, char Border) {
  std::vector<std::string> Rows(16, std::string(16, '.'));
  for (Integer Y = 3; Y < 13; ++Y)
    for (Integer X = 3; X < 13; ++X) Rows[Y][X] = (X == 3 || Y == 3 || X == 12 || Y == 12) ? Border : Fill;
  return Rows;
}

TEST(ToolbarGlyph, NumGlyphsFollowsTheStripShape) {
  const struct {
    Integer W, H, Expected;
  } Cases[] = {{64, 16, 4}, {96, 16, 1}, {19, 17, 1}, {16, 16, 1}, {80, 16, 5}, {0, 0, 1}};
  // A width that is a whole multiple of the height gives that many images, up to five: 80 / 16 is
  // 5, while 96 / 16 would be 6 and counts as one image. A shape that does not divide, such as 19
  // by 17, and an empty bitmap also count as one.
  for (const auto& C : Cases) {
    TuiTBButtonGlyph G;
    TBitmap B(C.W, C.H);
    G.AssignGlyphStrip(&B);
    EXPECT_EQ(G.NumGlyphs(), C.Expected) << C.W << "x" << C.H;
  }
}

TEST(ToolbarGlyph, SingleImageServesEveryStateAndDisablesToAnEmbossedCell) {
  TuiTBButtonGlyph G;
  auto Strip = BitmapFromRows(Square16('r', 'k'), {{'.', clOlive}, {'r', clRed}, {'k', clBlack}});
  G.AssignGlyphStrip(Strip.get());
  ASSERT_EQ(G.NumGlyphs(), 1);
  for (TuiTBButtonState S : {atsUp, atsDown, atsExclusive, atsHot}) {
    auto B = Render(G, S, 20, 20);
    EXPECT_EQ(B->Canvas()->Pixels(5, 5), clRed) << S;
    EXPECT_EQ(B->Canvas()->Pixels(1, 1), clFuchsia) << S;  // olive is transparent
    EXPECT_EQ(G.GetStateImage(S).first, G.GetStateImage(atsUp).first) << S;
    EXPECT_EQ(G.GetStateImage(S).second, G.GetStateImage(atsUp).second) << S;
  }
  auto [List, Index] = G.GetStateImage(atsDisabled);
  ASSERT_NE(List, nullptr);
  ASSERT_GE(Index, 0);
  // The generated cell is one pixel larger than the 16-pixel image, which makes room for the
  // highlight drawn one pixel down and right. The square's corner at (12, 12) thus casts its
  // highlight on (13, 13).
  EXPECT_EQ(List->Width(), 17);
  EXPECT_EQ(List->Height(), 17);
  auto D = Render(G, atsDisabled, 20, 20);
  // Dark pixels become the shadow colour, with the highlight one pixel below
  // right; face-coloured pixels are transparent.
  EXPECT_EQ(D->Canvas()->Pixels(5, 5), ShadowRGB);
  EXPECT_EQ(D->Canvas()->Pixels(13, 13), HighlightRGB);  // below right of the bottom-right corner
  EXPECT_EQ(D->Canvas()->Pixels(1, 1), clFuchsia);
  EXPECT_EQ(D->Canvas()->Pixels(16, 16), clFuchsia);
}

TEST(ToolbarGlyph, StripWithADisabledImageLightensWhiteAndGrey) {
  // Image 0 red; image 1 (disabled) white square with a grey border.
  auto Up = Square16('r', 'k');
  auto Dis = Square16('w', 'g');
  std::vector<std::string> Rows;
  // Joining the rows side by side gives a 32 by 16 strip, which is read as two images.
  for (size_t Y = 0; Y < 16; ++Y) Rows.push_back(Up[Y] + Dis[Y]);
  auto Strip = BitmapFromRows(Rows, {{'.', clOlive}, {'r', clRed}, {'k', clBlack}, {'w', clWhite}, {'g', clGray}});
  TuiTBButtonGlyph G;
  G.AssignGlyphStrip(Strip.get());
  ASSERT_EQ(G.NumGlyphs(), 2);
  auto D = Render(G, atsDisabled, 20, 20);
  EXPECT_EQ(D->Canvas()->Pixels(5, 5), HighlightRGB);
  EXPECT_EQ(D->Canvas()->Pixels(3, 3), ShadowRGB);
  EXPECT_EQ(D->Canvas()->Pixels(1, 1), clFuchsia);
  EXPECT_EQ(D->Canvas()->Pixels(16, 16), clFuchsia);  // the extra row and column are transparent
  // Hot has no image of its own: image 0.
  EXPECT_EQ(Render(G, atsHot, 20, 20)->Canvas()->Pixels(5, 5), clRed);
}

TEST(ToolbarGlyph, DisabledStylesEmbossDarkOrOnlyBlackPixels) {
  // White and silver on the transparent colour, and a black dot.
  std::vector<std::string> Rows(16, std::string(16, '.'));
  for (Integer X = 2; X < 8; ++X) Rows[4][X] = 'w';
  for (Integer X = 2; X < 8; ++X) Rows[6][X] = 's';
  Rows[10][10] = 'k';
  Rows[12][10] = 'r';
  auto Strip = BitmapFromRows(Rows, {{'.', clOlive}, {'w', clWhite}, {'s', clSilver}, {'k', clBlack}, {'r', clRed}});
  const struct {
    bool Old;
    bool RedEmbossed;
  } Cases[] = {{false, true}, {true, false}};
  for (const auto& C : Cases) {
    TuiTBButtonGlyph G;
    // The style is chosen before the strip is assigned. The old style embosses black alone, while
    // the new one also takes red as dark; white and silver disappear in both.
    G.SetOldDisabledStyle(C.Old);
    G.AssignGlyphStrip(Strip.get());
    auto D = Render(G, atsDisabled, 20, 20);
    EXPECT_EQ(D->Canvas()->Pixels(4, 4), clFuchsia) << "white, old " << C.Old;
    EXPECT_EQ(D->Canvas()->Pixels(4, 6), clFuchsia) << "silver, old " << C.Old;
    // Rows are indexed by Y first but Pixels takes X first, so the red dot at Rows[12][10] is read
    // as (10, 12). The dots are far enough apart that their highlights do not overlap.
    EXPECT_EQ(D->Canvas()->Pixels(10, 10), ShadowRGB) << "black, old " << C.Old;
    EXPECT_EQ(D->Canvas()->Pixels(11, 11), HighlightRGB) << "black's highlight, old " << C.Old;
    EXPECT_EQ(D->Canvas()->Pixels(10, 12), C.RedEmbossed ? ShadowRGB : clFuchsia) << "red, old " << C.Old;
  }
}

TEST(ToolbarGlyph, MaskStripMarksTransparentPixels) {
  auto Strip = BitmapFromRows(Square16('r', 'k'), {{'.', clOlive}, {'r', clRed}, {'k', clBlack}});
  // The mask makes the left half transparent, whatever its colour.
  std::vector<std::string> MaskRows(16, std::string(8, 'w') + std::string(8, 'k'));
  auto Mask = BitmapFromRows(MaskRows, {{'w', clWhite}, {'k', clBlack}});
  TuiTBButtonGlyph G;
  G.AssignGlyphStrip(Strip.get());
  // With a mask the strip's own background colour no longer decides: red at (5, 5) vanishes under
  // white, while olive at (14, 1) is drawn under black.
  G.AssignGlyphMask(Mask.get());
  auto B = Render(G, atsUp, 16, 16);
  EXPECT_EQ(B->Canvas()->Pixels(5, 5), clFuchsia);
  EXPECT_EQ(B->Canvas()->Pixels(10, 5), clRed);
  EXPECT_EQ(B->Canvas()->Pixels(14, 1), clOlive);  // opaque by the mask
}

TEST(ToolbarGlyph, LayoutCentresGlyphAndCaptionWithAutomaticMarginAndSpacing) {
  TuiTBButtonGlyph G;
  TBitmap Strip(16, 16);
  G.AssignGlyphStrip(&Strip);
  TBitmap Canvas(60, 22);
  // A caption 20 pixels wide: find one with the canvas's font.
  std::string Caption = "Wi";
  for (const char* Try : {"abc", "Save", "ab", "xyz", "Tool", "Open", "okay", "Go!"}) {
    if (Canvas.Canvas()->TextWidth(Try) == 20) Caption = Try;
  }
  // Text width depends on the installed font, and the numbers below hold just for a 20-pixel
  // caption, so the test is skipped without one.
  if (Canvas.Canvas()->TextWidth(Caption) != 20) GTEST_SKIP() << "no 20-pixel caption in this font";
  auto L = G.CalcLayout(Canvas.Canvas(), {0, 0, 60, 22}, {0, 0}, Caption, blGlyphLeft, -1, -1, true, true, false, 9,
                        false);
  // The free width is 60 - 16 - 20 = 24, shared equally by margin, spacing and right side. The
  // glyph starts at 8 and the text at 8 + 16 + 8 = 32.
  EXPECT_EQ(L.GlyphPos.X, 8);
  EXPECT_EQ(L.TextRect.Left, 32);
  // Pressed: everything one pixel down and right.
  auto P = G.CalcLayout(Canvas.Canvas(), {0, 0, 60, 22}, {1, 1}, Caption, blGlyphLeft, -1, -1, true, true, false, 9,
                        false);
  EXPECT_EQ(P.GlyphPos.X, 9);
  EXPECT_EQ(P.GlyphPos.Y, L.GlyphPos.Y + 1);
}

TEST(ToolbarGlyph, EqualSizedGlyphsShareOneListWhichGoesWithItsLastImage) {
  auto Strip = BitmapFromRows(std::vector<std::string>(15, std::string(16, '.')), {{'.', clOlive}});
  auto A = std::make_unique<TuiTBButtonGlyph>();
  auto B = std::make_unique<TuiTBButtonGlyph>();
  A->AssignGlyphStrip(Strip.get());
  B->AssignGlyphStrip(Strip.get());
  // Both images are requested before the counts are read. The strips are identical, yet each glyph
  // takes its own place in the list, hence a used count of 2.
  TuiGlyphList* LA = A->GetStateImage(atsUp).first;
  TuiGlyphList* LB = B->GetStateImage(atsUp).first;
  ASSERT_NE(LA, nullptr);
  EXPECT_EQ(LA, LB);
  EXPECT_EQ(LA->UsedCount(), 2);
  const Integer Lists = GlyphCache()->ListCount();
  A->ReleaseImages();
  EXPECT_EQ(GlyphCache()->ListCount(), Lists);  // B still uses it
  EXPECT_EQ(LA->UsedCount(), 1);
  B->ReleaseImages();
  // The list went with its last image, so LA and LB must not be used from here on, and just the
  // cache is asked.
  EXPECT_EQ(GlyphCache()->ListCount(), Lists - 1);
  A.reset();
  B.reset();
}

TEST(ToolbarGlyph, EmptyGlyphAndBadImageIndexDrawNothing) {
  TuiTBButtonGlyph G;
  EXPECT_EQ(G.GetStateImage(atsUp).second, -1);
  TImageList Images(nullptr);
  G.SetImages(&Images);
  // The image list is empty, so index 3 points at nothing and the answer is -1, the same as with
  // no strip at all.
  G.SetImageIndex(3);
  EXPECT_EQ(G.GetStateImage(atsUp).second, -1);
  // Images is declared after G and so is destroyed first; detaching it keeps G from holding a
  // pointer to a dead list.
  G.SetImages(nullptr);
}

}  // namespace

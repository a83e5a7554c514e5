// The cell glyphs are embedded and draw with their background left out.
#include "tests/grid/GridTestSupport.h"
#include "grid/text/VovAdorDraw.h"

namespace {

// Draws each cell glyph by its resource name onto a white bitmap and examines the pixels: the
// background colour must show through at a corner, nothing may reach past the glyph's size, and
// enough other pixels must be drawn. Pairs of glyphs are then compared pixel by pixel.
TEST_F(GridTest, TheCellGlyphsAreEmbeddedAndDrawTransparently) {
  struct Case {
    const char* Name;
    Integer Size;
  };
  const Case Cases[] = {{"GRDCHK01", 20}, {"GRDCHK04", 20}, {"GRDCHK05", 16}, {"GRDCHK08", 16},
                        {"GRDRAD01", 16}, {"GRDRAD08", 16}, {"XPNODEO", 9},   {"XPNODEC", 9},
                        {"GRDLEAFOPEN", 16}, {"GRDLEAFCLOSE", 16}, {"GRDFILT", 16}};
  for (const Case& C : Cases) {
    TBitmap B(24, 24);
    B.Canvas()->Brush()->SetColor(clWhite);
    B.Canvas()->FillRect({0, 0, 24, 24});
    // The target is larger than any of the glyphs, so a stretched drawing would cover the white
    // pixel checked just past the glyph's corner.
    DrawResourceBitmap(B.Canvas(), clFuchsia, {2, 2, 30, 30}, C.Name);
    // The corner shows the background; something else is drawn inside.
    EXPECT_EQ(B.Canvas()->Pixels(2, 2 + C.Size - 1), clFuchsia) << C.Name;
    EXPECT_EQ(B.Canvas()->Pixels(2 + C.Size, 2 + C.Size), clWhite) << C.Name << ": drawn at its own size";
    Integer Ink = 0;
    for (Integer Y = 2; Y < 2 + C.Size; ++Y)
      for (Integer X = 2; X < 2 + C.Size; ++X)
        if (B.Canvas()->Pixels(X, Y) != clFuchsia) ++Ink;
    EXPECT_GT(Ink, C.Size) << C.Name;
  }
  // Checked and unchecked differ by their mark.
  auto Differ = [](const char* A, const char* B) {
    // Both bitmaps get the same background, so the count comes from the glyphs alone.
    TBitmap X(16, 16), Y(16, 16);
    DrawResourceBitmap(X.Canvas(), clWhite, {0, 0, 16, 16}, A);
    DrawResourceBitmap(Y.Canvas(), clWhite, {0, 0, 16, 16}, B);
    Integer N = 0;
    for (Integer V = 0; V < 16; ++V)
      for (Integer U = 0; U < 16; ++U)
        if (X.Canvas()->Pixels(U, V) != Y.Canvas()->Pixels(U, V)) ++N;
    return N;
  };
  EXPECT_GT(Differ("GRDCHK05", "GRDCHK06"), 8);
  EXPECT_GT(Differ("GRDRAD05", "GRDRAD06"), 8);
  EXPECT_GT(Differ("XPNODEO", "XPNODEC"), 2);
}

}  // namespace

/*
 * Exercises the text, clip, region, coordinate, path, blit, DIB, frame and device calls of the GDI
 * layer by drawing on small surfaces and reading pixels or returned numbers back. What a test
 * expects is either worked out by hand from the arguments or taken from a second drawing that must
 * come out the same. Tests that make a font select it, draw, select the stock font again and only
 * then delete it, because DeleteObject refuses an object that is still selected. Pixels must also
 * be read with no clip or world transform in the way, so several tests lift these before they
 * look.
 */
#include "GdiTestSupport.h"

#include <cmath>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// A negative Height asks for the height of the characters, a positive one for that of the whole
// cell. Escapement is in tenths of a degree and is passed as the orientation too, so the glyphs
// turn together with their line. The caller owns the font and must delete it.
HFONT ArialFont(Integer Height, Integer Escapement = 0) {
  return CreateFontW(Height, 0, Escapement, Escapement, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
}

TEST(GdiText, AlignmentPlacesTextWhereTheMetricsSay) {
  // The same word written at the top of the cell, on its baseline and at its
  // bottom must land on the same pixels once the reference moves by the metrics.
  TTestSurface Probe(10, 10);
  HFONT F = ArialFont(-16);
  SelectObject(Probe.Dc, F);
  TEXTMETRICW M;
  ASSERT_TRUE(GetTextMetricsW(Probe.Dc, &M));
  EXPECT_EQ(M.tmHeight, M.tmAscent + M.tmDescent);
  EXPECT_GT(M.tmAscent, 10);
  // F is used again below, but it must leave the probe now, or the DeleteObject at the end would
  // find it still selected there.
  SelectObject(Probe.Dc, GetStockObject(SYSTEM_FONT));
  // Each reference point puts the top of the cell at y = 10. With an ascent of 15 and a descent of
  // 4, for example, the references are 10, 25 and 29. TA_TOP has to stay first, as its picture is
  // what the others are compared with.
  const struct {
    Cardinal Align;
    Integer Y;
  } Cases[] = {{TA_TOP, 10}, {TA_BASELINE, 10 + M.tmAscent}, {TA_BOTTOM, 10 + M.tmAscent + M.tmDescent}};
  // Stays empty until the first case has drawn, which is how the loop knows which pass sets the
  // standard.
  std::string First;
  TRect FirstBox;
  for (const auto& C : Cases) {
    TTestSurface S(80, 50);
    SelectObject(S.Dc, F);
    SetBkMode(S.Dc, TRANSPARENT);
    SetTextAlign(S.Dc, C.Align);
    TextOut(S.Dc, 5, C.Y, "Hgy");
    SelectObject(S.Dc, GetStockObject(SYSTEM_FONT));
    if (First.empty()) {
      First = S.Picture();
      FirstBox = S.InkBox();
      // Ink lies within the cell: below the top, above the bottom.
      EXPECT_GE(FirstBox.Top, 10);
      EXPECT_LE(FirstBox.Bottom, 10 + M.tmHeight);
    } else {
      EXPECT_EQ(S.Picture(), First) << "alignment " << C.Align;
    }
  }
  // Right and centre alignment end at and straddle the reference point.
  TSize Ext;
  TTestSurface S(80, 50);
  SelectObject(S.Dc, F);
  GetTextExtentPoint32(S.Dc, "Hgy", &Ext);
  SetBkMode(S.Dc, TRANSPARENT);
  SetTextAlign(S.Dc, TA_RIGHT | TA_TOP);
  // The reference is now the right end of the text, so moving it by the measured width puts the
  // left end back at x = 5, where the cases above wrote. The picture can only match if drawing and
  // measuring agree on the width.
  TextOut(S.Dc, 5 + Ext.cx, 10, "Hgy");
  SelectObject(S.Dc, GetStockObject(SYSTEM_FONT));
  EXPECT_EQ(S.Picture(), First);
  DeleteObject(F);
}

TEST(GdiText, OpaqueBackgroundFillsTheCellAndTextIsNotAntiAliased) {
  TTestSurface S(80, 40);
  HFONT F = ArialFont(-20);
  SelectObject(S.Dc, F);
  SetTextColor(S.Dc, Red);
  SetBkColor(S.Dc, Green);
  SetBkMode(S.Dc, OPAQUE);
  TextOut(S.Dc, 4, 4, "Wx");
  TSize Ext;
  GetTextExtentPoint32(S.Dc, "Wx", &Ext);
  SelectObject(S.Dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(F);
  EXPECT_EQ(S.At(4, 4), Green);
  // The cell covers 4 up to but not including 4 + Ext.cx, so this is its last pixel and the next
  // column must still be white. The corners are used because the letters leave them free.
  EXPECT_EQ(S.At(4 + Ext.cx - 1, 4 + Ext.cy - 1), Green);
  EXPECT_EQ(S.At(4 + Ext.cx, 4), White);
  Integer RedPixels = 0;
  for (Integer Y = 0; Y < 40; ++Y)
    for (Integer X = 0; X < 80; ++X) {
      const COLORREF C = S.At(X, Y);
      // A smoothed glyph edge would mix red and green into a further colour and fail here.
      EXPECT_TRUE(C == Red || C == Green || C == White) << X << "," << Y;
      RedPixels += C == Red;
    }
  // Without this count, a cell filled with background and no letters at all would pass.
  EXPECT_GT(RedPixels, 20);
}

TEST(GdiText, EscapementRotatesCounterClockwiseAboutTheReference) {
  // 90 degrees: the text runs upwards from the reference point.
  TTestSurface S(60, 80);
  // 900 tenths of a degree, a quarter turn. The baseline becomes the column x = 30 and the text
  // climbs from y = 70, which is what the box checks below rest on.
  HFONT F = ArialFont(-14, 900);
  SelectObject(S.Dc, F);
  SetBkMode(S.Dc, TRANSPARENT);
  SetTextAlign(S.Dc, TA_BASELINE);
  TextOut(S.Dc, 30, 70, "WWWW");
  SelectObject(S.Dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(F);
  const TRect Box = S.InkBox();
  EXPECT_LE(Box.Bottom, 71);
  EXPECT_GT(Box.Height(), Box.Width());  // tall, not wide
  EXPECT_LE(Box.Right, 31);             // glyphs stand left of the baseline
}

// The faces are written in mixed case on purpose: "tahoma", "ARIAL" and "courier new" must be
// found whatever their case.
TEST(GdiText, FaceNamesMapToInstalledFamilies) {
  const struct {
    const char* Face;
    const char* Family;
  } Cases[] = {{"MS Sans Serif", "Liberation Sans"}, {"tahoma", "Liberation Sans"}, {"ARIAL", "Liberation Sans"},
               {"Small Fonts", "Liberation Sans"}, {"Times New Roman", "Liberation Serif"},
               {"courier new", "Liberation Mono"}};
  for (const auto& C : Cases) EXPECT_EQ(MapFontFace(C.Face), C.Family) << C.Face;
}

TEST(GdiText, FontsThatDifferInOneFieldMeasureAsEachAlone) {
  // Fonts of one face differing in a single field, measured in turn on one
  // thread (a later one may reuse what an earlier one found), against each
  // measured first on a thread of its own.
  struct TVariant {
    const char* Name;
    void (*Change)(LOGFONTW&);
  };
  // The checks at the end of the test use positions in this table: 0 is the base, 1 the height and
  // 4 the weight. New variants belong after these.
  const TVariant Variants[] = {
      {"base", [](LOGFONTW&) {}},
      {"height", [](LOGFONTW& L) { L.lfHeight = -31; }},
      {"cell height", [](LOGFONTW& L) { L.lfHeight = 31; }},
      {"width", [](LOGFONTW& L) { L.lfWidth = 30; }},
      {"weight", [](LOGFONTW& L) { L.lfWeight = FW_BOLD; }},
      {"italic", [](LOGFONTW& L) { L.lfItalic = 1; }},
      {"face", [](LOGFONTW& L) { SetLogFontFaceName(L, "Courier New"); }},
      {"symbol", [](LOGFONTW& L) { SetLogFontFaceName(L, "Symbol"); }},
      {"escapement", [](LOGFONTW& L) { L.lfEscapement = 900; }},
  };
  // Change runs after the base fields are set, so a variant differs from the base font only in
  // what its function writes. The metrics and three character widths come back in one vector, so a
  // single comparison covers them all.
  auto Measure = [](const TVariant& V) {
    LOGFONTW L;
    L.lfHeight = -22;
    L.lfWeight = FW_NORMAL;
    SetLogFontFaceName(L, "Times New Roman");
    V.Change(L);
    TTestSurface S(8, 8);
    HFONT F = CreateFontIndirectW(L);
    HGDIOBJ Old = SelectObject(S.Dc, F);
    TEXTMETRICW M{};
    GetTextMetricsW(S.Dc, &M);
    Integer Widths[3] = {};
    GetCharWidth32W(S.Dc, 'a', 'c', Widths);
    SelectObject(S.Dc, Old);
    DeleteObject(F);
    return std::vector<Integer>{M.tmHeight, M.tmAscent, M.tmDescent, M.tmAveCharWidth, M.tmMaxCharWidth,
                                M.tmInternalLeading, Widths[0], Widths[1], Widths[2]};
  };
  std::vector<std::vector<Integer>> InTurn;
  // The whole round on this thread has to be finished before the loop below, so that each font has
  // been measured after the ones before it.
  for (const TVariant& V : Variants) InTurn.push_back(Measure(V));
  for (size_t I = 0; I < std::size(Variants); ++I) {
    std::vector<Integer> Alone;
    // A new thread starts with fresh thread-local state, so nothing kept that way from the round
    // above can help it. The join comes before the comparison, so Alone is completely written when
    // it is read.
    std::thread([&] { Alone = Measure(Variants[I]); }).join();
    EXPECT_EQ(InTurn[I], Alone) << Variants[I].Name;
  }
  // The loop above would also pass if the changes had no effect on the numbers. These two make
  // sure that height and weight do reach them.
  EXPECT_NE(InTurn[0], InTurn[1]);
  EXPECT_NE(InTurn[0], InTurn[4]);
}

TEST(GdiText, SymbolFaceDrawsGreekLetters) {
  // "r" in the symbol face is rho: the same pixels as U+03C1 in the mapped face.
  auto Draw = [](const char* Face, std::u16string_view Text) {
    TTestSurface S(30, 30);
    HFONT F = CreateFontW(-18, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, Face);
    SelectObject(S.Dc, F);
    TextOutW(S.Dc, 4, 4, Text);
    SelectObject(S.Dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(F);
    return S.Picture();
  };
  // Kept in a named string so that the pointers from c_str() below stay valid while Draw uses
  // them.
  const std::string Family = MapFontFace("Symbol");
  EXPECT_EQ(Draw("Symbol", u"r"), Draw(Family.c_str(), u"\u03C1"));
  EXPECT_EQ(Draw("Symbol", u"s"), Draw(Family.c_str(), u"\u03C3"));
  // Shows that the letter is really translated: in the mapped family itself, "r" must remain a
  // Latin r and look different.
  EXPECT_NE(Draw("Symbol", u"r"), Draw(Family.c_str(), u"r"));
}

TEST(GdiText, DrawTextBreaksWordsAndMeasures) {
  TTestSurface S(200, 100);
  HFONT F = ArialFont(-12);
  SelectObject(S.Dc, F);
  TEXTMETRICW M;
  GetTextMetricsW(S.Dc, &M);
  // Only the width of 60 matters as input. DT_CALCRECT draws nothing and writes the measured size
  // into the rectangle, so the bottom of 0 is replaced. As the top is 0, the new bottom equals the
  // returned height.
  TRect R{0, 0, 60, 0};
  const Integer H = DrawText(S.Dc, "one two three four", R, DT_WORDBREAK | DT_CALCRECT);
  // The four words do not fit into 60 units side by side, so there must be at least two lines.
  EXPECT_GE(H, 2 * M.tmHeight);
  EXPECT_EQ(R.Bottom, H);
  EXPECT_LE(R.Right, 60);
  TRect Single{0, 0, 40, 20};
  DrawText(S.Dc, "a long line of text", Single, DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT);
  EXPECT_LE(Single.Right, 40);
  // Vertical centring of a single line.
  TRect Box{0, 0, 200, 100};
  DrawText(S.Dc, "X", Box, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  const TRect Ink = S.InkBox();
  // It is the text cell that is centred, not the ink, and "X" does not fill its cell evenly. Hence
  // the tolerance of half a text height here and of a few pixels across.
  EXPECT_NEAR((Ink.Top + Ink.Bottom) / 2.0, 50, M.tmHeight / 2.0);
  EXPECT_NEAR((Ink.Left + Ink.Right) / 2.0, 100, 4);
  SelectObject(S.Dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(F);
}

TEST(GdiText, RightToLeftReadingKeepsTheAlignmentItIsGiven) {
  HFONT F = ArialFont(-12);
  // The reading flag alone must not move the text to the other side. "abc" is far narrower than 50
  // in this 200 wide box, so the limits of 50 and 150 clearly tell the two sides apart.
  const struct {
    Cardinal Flags;
    bool AtRight;
  } Cases[] = {{DT_LEFT, false}, {DT_LEFT | DT_RTLREADING, false}, {DT_RIGHT | DT_RTLREADING, true}, {DT_RIGHT, true}};
  for (const auto& C : Cases) {
    TTestSurface S(200, 30);
    SelectObject(S.Dc, F);
    TRect Box{0, 0, 200, 30};
    DrawText(S.Dc, "abc", Box, C.Flags | DT_SINGLELINE);
    const TRect Ink = S.InkBox();
    if (C.AtRight) EXPECT_GT(Ink.Left, 150) << C.Flags;
    else EXPECT_LT(Ink.Right, 50) << C.Flags;
    SelectObject(S.Dc, GetStockObject(SYSTEM_FONT));
  }
  DeleteObject(F);
}

TEST(GdiText, GlyphOutlineKeepsQuadraticCurves) {
  TTestSurface S(10, 10);
  HFONT F = ArialFont(-64);
  SelectObject(S.Dc, F);
  GLYPHMETRICS Gm;
  // With no buffer the call only answers the size needed. The second call passes exactly that size
  // and must report the same number.
  const Cardinal Need = GetGlyphOutlineW(S.Dc, 'O', GGO_NATIVE, &Gm, 0, nullptr, nullptr);
  // GDI_ERROR is the largest 32-bit value, so it would pass the size check below and then be used
  // to allocate the buffer.
  ASSERT_NE(Need, GDI_ERROR);
  // The header of one contour alone takes 16 bytes, so an outline with any curves must be longer.
  ASSERT_GT(Need, 16u);
  std::vector<Byte> Buffer(Need);
  ASSERT_EQ(GetGlyphOutlineW(S.Dc, 'O', GGO_NATIVE, &Gm, Need, Buffer.data(), nullptr), Need);
  const auto Contours = DecodeGlyphOutline(Buffer.data(), Need);
  ASSERT_EQ(Contours.size(), 2u);  // the outer and inner ring of "O"
  bool Quadratic = false;
  for (const auto& C : Contours)
    for (const auto& K : C.Curves) Quadratic |= K.Type == TT_PRIM_QSPLINE;
  EXPECT_TRUE(Quadratic);
  EXPECT_GT(Gm.gmBlackBoxY, 30u);
  EXPECT_GT(Gm.gmCellIncX, 30);
  OUTLINETEXTMETRICW Otm;
  ASSERT_GT(GetOutlineTextMetricsW(S.Dc, &Otm), 0u);
  EXPECT_EQ(Otm.otmPanoseNumber.bFamilyType, 2);  // Latin text
  SelectObject(S.Dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(F);
}

TEST(GdiClip, RestoreDcBringsBackTheSavedClip) {
  TTestSurface S(20, 20);
  const Integer Outer = SaveDC(S.Dc);
  IntersectClipRect(S.Dc, 0, 0, 10, 10);
  const Integer Inner = SaveDC(S.Dc);
  IntersectClipRect(S.Dc, 0, 0, 3, 3);
  EXPECT_EQ(Inner, Outer + 1);
  // -1 goes back to the latest save, made while the clip was 10 x 10. That takes the 3 x 3 clip
  // away and leaves only the outer level saved.
  ASSERT_TRUE(RestoreDC(S.Dc, -1));
  HBRUSH B = CreateSolidBrush(Red);
  FillRect(S.Dc, {0, 0, 20, 20}, B);
  // This save brackets the reading: the clip is lifted to look at pixels outside it, and the
  // RestoreDC below brings the 10 x 10 clip back, as the CLR_INVALID at (10, 10) then shows.
  SaveDC(S.Dc);
  SelectClipRgn(S.Dc, nullptr);  // reading pixels outside a clip answers CLR_INVALID
  EXPECT_EQ(S.At(9, 9), Red);
  // Inside 10 x 10 but outside 3 x 3, so it would be white had the inner clip survived.
  EXPECT_EQ(S.At(5, 2), Red);
  EXPECT_EQ(S.At(10, 10), White);
  // Off the 20 x 20 surface, so it is invalid even with no clip.
  EXPECT_EQ(GetPixel(S.Dc, 25, 25), CLR_INVALID);
  RestoreDC(S.Dc, -1);
  EXPECT_EQ(GetPixel(S.Dc, 10, 10), CLR_INVALID);
  ASSERT_TRUE(RestoreDC(S.Dc, Outer));
  FillRect(S.Dc, {0, 0, 20, 20}, B);
  EXPECT_EQ(S.At(15, 15), Red);
  EXPECT_FALSE(RestoreDC(S.Dc, 1));  // nothing saved any more
  DeleteObject(B);
}

TEST(GdiClip, SelectExcludeAndVisibility) {
  TTestSurface S(20, 20);
  HRGN Ell = CreateEllipticRgn(0, 0, 20, 20);
  SelectClipRgn(S.Dc, Ell);
  // Cuts a hole out of the middle of the ellipse. The hole touches no outer edge, so the clip box
  // below is still the full 20 x 20, while the region is no longer a rectangle.
  ExcludeClipRect(S.Dc, 8, 8, 12, 12);
  EXPECT_TRUE(PtVisible(S.Dc, 5, 10));
  EXPECT_FALSE(PtVisible(S.Dc, 10, 10));
  EXPECT_FALSE(PtVisible(S.Dc, 0, 0));
  EXPECT_TRUE(RectVisible(S.Dc, {0, 8, 4, 12}));
  // This rectangle lies wholly within the hole from 8 to 12, though it is inside the clip box:
  // visibility is decided by the region, not by its box.
  EXPECT_FALSE(RectVisible(S.Dc, {9, 9, 11, 11}));
  TRect Box;
  EXPECT_EQ(GetClipBox(S.Dc, &Box), COMPLEXREGION);
  EXPECT_EQ(Box, (TRect{0, 0, 20, 20}));
  // GetClipRgn writes into a region that must already exist, so an empty one is made first. It
  // answers 1 when there is a clip and 0 when there is none.
  HRGN Copy = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetClipRgn(S.Dc, Copy), 1);
  EXPECT_FALSE(PtInRegion(Copy, 10, 10));
  SelectClipRgn(S.Dc, nullptr);
  EXPECT_EQ(GetClipRgn(S.Dc, Copy), 0);
  EXPECT_TRUE(PtVisible(S.Dc, 0, 0));
  DeleteObject(Ell);
  DeleteObject(Copy);
}

TEST(GdiRegions, CombineGivesTheSetOperations) {
  // The squares overlap from 5 to 10. So (0, 0) lies only in A, (7, 7) in both and (12, 12) only
  // in B, and these three points are enough to tell the five modes apart.
  HRGN A = CreateRectRgn(0, 0, 10, 10), B = CreateRectRgn(5, 5, 15, 15), R = CreateRectRgn(0, 0, 0, 0);
  const struct {
    Integer Mode;
    bool In00, In77, In1212;
  } Cases[] = {{RGN_AND, false, true, false},
               {RGN_OR, true, true, true},
               {RGN_XOR, true, false, true},  // the symmetric difference
               {RGN_DIFF, true, false, false},
               {RGN_COPY, true, true, false}};
  for (const auto& C : Cases) {
    CombineRgn(R, A, B, C.Mode);
    EXPECT_EQ(PtInRegion(R, 0, 0), C.In00) << "mode " << C.Mode;
    EXPECT_EQ(PtInRegion(R, 7, 7), C.In77) << "mode " << C.Mode;
    EXPECT_EQ(PtInRegion(R, 12, 12), C.In1212) << "mode " << C.Mode;
  }
  // Xor equals (A or B) less (A and B).
  HRGN Or = CreateRectRgn(0, 0, 0, 0), And = CreateRectRgn(0, 0, 0, 0), Diff = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(R, A, B, RGN_XOR);
  CombineRgn(Or, A, B, RGN_OR);
  CombineRgn(And, A, B, RGN_AND);
  EXPECT_EQ(CombineRgn(Diff, Or, And, RGN_DIFF), COMPLEXREGION);
  EXPECT_TRUE(EqualRgn(R, Diff));
  TRect Box;
  GetRgnBox(R, &Box);
  EXPECT_EQ(Box, (TRect{0, 0, 15, 15}));
  OffsetRgn(R, 100, 0);
  EXPECT_TRUE(PtInRegion(R, 100, 0));
  // Equality includes the position: the same shape moved by 100 no longer counts as equal.
  EXPECT_FALSE(EqualRgn(R, Diff));
  EXPECT_EQ(CombineRgn(R, A, A, RGN_DIFF), NULLREGION);
  for (HRGN H : {A, B, R, Or, And, Diff}) DeleteObject(H);
}

TEST(GdiRegions, PolygonAndRoundRegionsMatchTheirShapes) {
  const TPoint Tri[] = {{0, 0}, {10, 0}, {0, 10}};
  HRGN P = CreatePolygonRgn(Tri, 3, ALTERNATE);
  EXPECT_TRUE(PtInRegion(P, 1, 1));
  // The slanted side runs along x + y = 10. This point has a sum of 16 and lies beyond it,
  // although it is inside the bounding box.
  EXPECT_FALSE(PtInRegion(P, 8, 8));
  HRGN E = CreateEllipticRgn(0, 0, 11, 11);
  TTestSurface S(12, 12);
  // Pen and brush are both black, so outline and inside count alike when the pixels are compared
  // with the region.
  TScopedPen Pen(S.Dc, static_cast<HPEN>(GetStockObject(BLACK_PEN)));
  TScopedBrush Br(S.Dc, CreateSolidBrush(Black));
  Ellipse(S.Dc, 0, 0, 11, 11);
  // The elliptic region covers the pixels the ellipse covers.
  for (Integer Y = 0; Y < 12; ++Y)
    for (Integer X = 0; X < 12; ++X) EXPECT_EQ(PtInRegion(E, X, Y), S.At(X, Y) == Black) << X << "," << Y;
  DeleteObject(P);
  DeleteObject(E);
}

TEST(GdiCoordinates, MappingModesAndWorldTransforms) {
  TTestSurface S(100, 100);
  // The mode has to be set before the extents, which MM_TEXT would ignore. With them, x becomes 5x
  // and y becomes 100 - 5y: (4, 2) goes to (20, 90), and DPtoLP must bring it back.
  SetMapMode(S.Dc, MM_ANISOTROPIC);
  SetWindowExtEx(S.Dc, 10, 10);
  SetViewportExtEx(S.Dc, 50, -50);
  SetViewportOrgEx(S.Dc, 0, 100);
  TPoint P[] = {{0, 0}, {10, 10}, {4, 2}};
  LPtoDP(S.Dc, P, 3);
  EXPECT_EQ(P[0], (TPoint{0, 100}));
  EXPECT_EQ(P[1], (TPoint{50, 50}));
  EXPECT_EQ(P[2], (TPoint{20, 90}));
  DPtoLP(S.Dc, P, 3);
  EXPECT_EQ(P[2], (TPoint{4, 2}));
  // Isotropic keeps one scale: the smaller one.
  SetMapMode(S.Dc, MM_ISOTROPIC);
  SetWindowExtEx(S.Dc, 10, 10);
  // The two scales would be 50 / 10 = 5 and 20 / 10 = 2. The smaller one is used for both axes, so
  // the horizontal extent shrinks from 50 to 20.
  SetViewportExtEx(S.Dc, 50, 20);
  TSize Vp;
  GetViewportExtEx(S.Dc, &Vp);
  EXPECT_EQ(Vp.cx, 20);
  SetMapMode(S.Dc, MM_TEXT);
  SetViewportOrgEx(S.Dc, 0, 0);
  // A world rotation by 90 degrees: x runs down.
  ASSERT_EQ(SetGraphicsMode(S.Dc, GM_ADVANCED), GM_COMPATIBLE);
  // Gives x' = 50 - y and y' = 10 + x, so (10, 0) lands on (50, 20). The line below runs from (50,
  // 10) down to (50, 30). Without the turn it would pass through (60, 10), which is why that pixel
  // must be white.
  XFORM X{0, 1, -1, 0, 50, 10};
  ASSERT_TRUE(SetWorldTransform(S.Dc, X));
  TPoint Q{10, 0};
  LPtoDP(S.Dc, &Q, 1);
  EXPECT_EQ(Q, (TPoint{50, 20}));
  MoveToEx(S.Dc, 0, 0);
  LineTo(S.Dc, 20, 0);
  ModifyWorldTransform(S.Dc, nullptr, MWT_IDENTITY);  // pixels are read in logical units
  EXPECT_EQ(S.At(50, 15), Black);
  EXPECT_EQ(S.At(60, 10), White);
  XFORM Back;
  GetWorldTransform(S.Dc, &Back);
  EXPECT_EQ(Back.eM12, 0.0f);
  // This comes after the transform was set to identity, since GDI does not go back to
  // GM_COMPATIBLE while another one is in force.
  EXPECT_EQ(SetGraphicsMode(S.Dc, GM_COMPATIBLE), GM_ADVANCED);
}

TEST(GdiPaths, FillStrokeClipAndRegion) {
  TTestSurface S(30, 30);
  BeginPath(S.Dc);
  MoveToEx(S.Dc, 5, 5);
  LineTo(S.Dc, 25, 5);
  LineTo(S.Dc, 25, 25);
  // Adds the side from (25, 25) back to (5, 5). The triangle is the upper right half of the
  // square, so (20, 8) is inside and (8, 20) is outside.
  CloseFigure(S.Dc);
  EndPath(S.Dc);
  EXPECT_EQ(S.InkBox().Right, -1);  // nothing drawn while recording
  // Turning the path into a region uses it up, so the clip below has to record a new one.
  HRGN R = PathToRegion(S.Dc);
  ASSERT_NE(R, nullptr);
  EXPECT_TRUE(PtInRegion(R, 20, 8));
  EXPECT_FALSE(PtInRegion(R, 8, 20));
  // Clip to a triangle, then fill everything.
  BeginPath(S.Dc);
  const TPoint Tri[] = {{5, 5}, {25, 5}, {25, 25}};
  Polygon(S.Dc, Tri, 3);
  EndPath(S.Dc);
  SelectClipPath(S.Dc, RGN_COPY);
  HBRUSH B = CreateSolidBrush(Blue);
  FillRect(S.Dc, {0, 0, 30, 30}, B);
  SelectClipRgn(S.Dc, nullptr);
  EXPECT_EQ(S.At(20, 8), Blue);
  EXPECT_EQ(S.At(8, 20), White);
  // Text in a path becomes outlines that fill like shapes.
  TTestSurface T(60, 40);
  HFONT F = ArialFont(-30);
  SelectObject(T.Dc, F);
  SetBkMode(T.Dc, TRANSPARENT);
  BeginPath(T.Dc);
  TextOut(T.Dc, 5, 2, "I");
  EndPath(T.Dc);
  // FillPath takes the brush selected at the time of filling, so it may be chosen after the path
  // is recorded. It is replaced by a stock brush afterwards so that B can be deleted.
  SelectObject(T.Dc, B);
  FillPath(T.Dc);
  SelectObject(T.Dc, GetStockObject(WHITE_BRUSH));
  SelectObject(T.Dc, GetStockObject(SYSTEM_FONT));
  EXPECT_GT(T.InkBox().Height(), 15);
  DeleteObject(F);
  DeleteObject(B);
  DeleteObject(R);
}

TEST(GdiBlits, TernaryRopsMonochromeAndMasks) {
  TTestSurface Src(4, 1), Dst(4, 1);
  SetPixel(Src.Dc, 0, 0, 0xCCCCCC);
  SetPixel(Src.Dc, 1, 0, 0xCCCCCC);
  for (Integer X = 0; X < 4; ++X) SetPixel(Dst.Dc, X, 0, 0xAAAAAA);
  // Source bits 1100, destination 1010 per nibble.
  const struct {
    Cardinal Rop;
    COLORREF Expected;
  } Cases[] = {{SRCCOPY, 0xCCCCCC}, {SRCPAINT, 0xEEEEEE}, {SRCAND, 0x888888}, {SRCINVERT, 0x666666},
               {SRCERASE, 0x444444}, {NOTSRCCOPY, 0x333333}, {DSTINVERT, 0x555555}, {BLACKNESS, 0},
               {WHITENESS, 0xFFFFFF}, {0x00220326, 0x222222} /* D and not S */};
  // The bits 1100 and 1010 hold each pairing of a source and a destination bit once, so one pixel
  // tests the whole truth table. SRCERASE, for example, is source and not destination: 1100 and
  // 0101 give 0100, hence 0x444444.
  for (const auto& C : Cases) {
    // Put back for each case, as otherwise the result of one operation would be the destination of
    // the next.
    for (Integer X = 0; X < 4; ++X) SetPixel(Dst.Dc, X, 0, 0xAAAAAA);
    BitBlt(Dst.Dc, 0, 0, 1, 1, Src.Dc, 0, 0, C.Rop);
    EXPECT_EQ(Dst.At(0, 0), C.Expected) << std::hex << C.Rop;
  }
  // Colour to monochrome: pixels of the source's background colour become white.
  TTestSurface Colour(4, 1);
  SetPixel(Colour.Dc, 0, 0, Red);
  SetPixel(Colour.Dc, 1, 0, Green);
  SetBkColor(Colour.Dc, Red);
  HDC MonoDc = CreateCompatibleDC(nullptr);
  HBITMAP Mono = CreateBitmap(4, 1, 1, 1, nullptr);
  HGDIOBJ Old = SelectObject(MonoDc, Mono);
  // Only pixel 0 has the background colour red. Green, and the white of the two pixels never set,
  // become black.
  BitBlt(MonoDc, 0, 0, 4, 1, Colour.Dc, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(MonoDc, 0, 0), White);
  EXPECT_EQ(GetPixel(MonoDc, 1, 0), Black);
  // 0x00E20746: the brush where the mask is set, the destination elsewhere.
  TTestSurface Out(4, 1, Green);
  // When a monochrome picture is copied to a colour one, its 0 bits take the text colour and its 1
  // bits the background colour. Black and white make the mask arrive as all zeros or all ones, as
  // the raster operation needs.
  SetTextColor(Out.Dc, Black);
  SetBkColor(Out.Dc, White);
  TScopedBrush Br(Out.Dc, CreateSolidBrush(Blue));
  BitBlt(Out.Dc, 0, 0, 4, 1, MonoDc, 0, 0, 0x00E20746);
  EXPECT_EQ(Out.At(0, 0), Blue);
  EXPECT_EQ(Out.At(1, 0), Green);
  SelectObject(MonoDc, Old);
  DeleteDC(MonoDc);
  DeleteObject(Mono);
}

// Copies between 24-bit and 32-bit pictures, unstretched, through a clip
// and from a source that ends inside the target: each pixel as it was, the
// rest untouched, no alpha in a picture that uses none.
TEST(GdiBlits, CopiesBetween24And32BitsPixelForPixel) {
  // Hands back two things the caller must free: the bitmap as the result and the context through
  // Dc, with the bitmap still selected in it. The picture starts white, so that untouched pixels
  // can be told later.
  auto MakeDib = [](Integer W, Integer H, Integer Bits, HDC& Dc) {
    Dc = CreateCompatibleDC(nullptr);
    BITMAPINFO Info;
    Info.bmiHeader.biWidth = W;
    Info.bmiHeader.biHeight = H;
    Info.bmiHeader.biBitCount = static_cast<Word>(Bits);
    HBITMAP B = CreateDIBSection(Dc, Info, DIB_RGB_COLORS, nullptr);
    SelectObject(Dc, B);
    PatBlt(Dc, 0, 0, W, H, WHITENESS);
    return B;
  };
  for (const auto& [From, To] : {std::pair{24, 32}, std::pair{32, 24}}) {
    SCOPED_TRACE(std::to_string(From) + " to " + std::to_string(To) + " bits");
    HDC Src, Dst;
    HBITMAP SB = MakeDib(20, 10, From, Src), DB = MakeDib(24, 16, To, Dst);
    // Gives each source pixel a colour of its own, so a copy that is off by one row or column
    // cannot pass.
    for (Integer Y = 0; Y < 10; ++Y)
      for (Integer X = 0; X < 20; ++X) SetPixel(Src, X, Y, RGB(10 * X, 20 * Y, 255 - 5 * X - 3 * Y));
    // The clip is in two parts: columns 0 to 11 in full, and columns 14 to 23 in rows 5 to 8 only.
    // Rows of the copy therefore get interrupted and taken up again.
    HRGN Clip = CreateRectRgn(0, 0, 12, 16), Other = CreateRectRgn(14, 5, 24, 9);
    CombineRgn(Clip, Clip, Other, RGN_OR);
    SelectClipRgn(Dst, Clip);
    // Starting at (4, 1), the source has only 16 columns and 9 rows left of the 20 x 10 asked for.
    // So at most columns 3 to 18 and rows 2 to 10 of the target may change.
    BitBlt(Dst, 3, 2, 20, 10, Src, 4, 1, SRCCOPY);
    for (Integer Y = 0; Y < 16; ++Y)
      for (Integer X = 0; X < 24; ++X) {
        // The way back from target to source: (14, 5), for example, must show source pixel (15,
        // 4).
        const Integer Sx = X - 3 + 4, Sy = Y - 2 + 1;
        const bool Copied = PtInRegion(Clip, X, Y) && X >= 3 && Y >= 2 && Y < 12 && Sx < 20 && Sy < 10;
        const COLORREF Want = Copied ? GetPixel(Src, Sx, Sy) : RGB(255, 255, 255);
        ASSERT_EQ(GetDCImage(Dst)->GetColor(X, Y), Want) << X << "," << Y;  // the clip hides pixels from GetPixel
      }
    if (To == 32) {
      const TDibImage* I = GetDCImage(Dst);
      // The fourth byte of the pixel in column 5, which the copy has covered.
      EXPECT_EQ(I->Row(5)[4 * 5 + 3], 0);
    }
    DeleteObject(Clip);
    DeleteObject(Other);
    // The contexts go first, so that the bitmaps are no longer selected when they are deleted.
    DeleteDC(Src);
    DeleteDC(Dst);
    DeleteObject(SB);
    DeleteObject(DB);
  }
}

TEST(GdiBlits, StretchTransparentAlphaAndGradient) {
  TTestSurface Src(2, 2);
  SetPixel(Src.Dc, 0, 0, Red);
  SetPixel(Src.Dc, 1, 0, Green);
  SetPixel(Src.Dc, 0, 1, Blue);
  TTestSurface Dst(8, 8, Black);
  StretchBlt(Dst.Dc, 0, 0, 8, 8, Src.Dc, 0, 0, 2, 2, SRCCOPY);
  // Each source pixel becomes a block of 4 x 4, so columns and rows 3 and 4 are the two sides of
  // the seam.
  EXPECT_EQ(Dst.At(3, 3), Red);
  EXPECT_EQ(Dst.At(4, 3), Green);
  EXPECT_EQ(Dst.At(3, 4), Blue);
  EXPECT_EQ(Dst.At(7, 7), White);
  // White is the transparent colour: the black background stays there.
  TTestSurface T(2, 2, Black);
  TransparentBlt(T.Dc, 0, 0, 2, 2, Src.Dc, 0, 0, 2, 2, White);
  EXPECT_EQ(T.At(1, 1), Black);
  EXPECT_EQ(T.At(0, 0), Red);
  // Constant alpha of 128 halves the way between the colours.
  TTestSurface A(2, 2, Black);
  BLENDFUNCTION Bf{AC_SRC_OVER, 0, 128, 0};
  AlphaBlend(A.Dc, 0, 0, 2, 2, Src.Dc, 0, 0, 2, 2, Bf);
  EXPECT_EQ(A.At(1, 1), RGB(128, 128, 128));
  // Horizontal gradient from black to white over 5 pixels.
  TTestSurface G(5, 1);
  TRIVERTEX V[2];
  V[0] = {0, 0, 0, 0, 0, 0};
  // Vertex colours have 16 bits a channel, so 0xFF00 stands for 255. The right edge of 5 is
  // exclusive.
  V[1] = {5, 1, 0xFF00, 0xFF00, 0xFF00, 0};
  GRADIENT_RECT Gr{0, 1};
  GradientFill(G.Dc, V, 2, &Gr, 1, GRADIENT_FILL_RECT_H);
  EXPECT_EQ(G.At(0, 0), Black);
  EXPECT_EQ(G.At(4, 0), RGB(255, 255, 255));
  // The five pixels go from 0 to 255 in four steps, so the middle one lies at 255 * 2 / 4 = 127.5,
  // cut to 127.
  EXPECT_EQ(GetRValue(G.At(2, 0)), 127);
}

TEST(GdiDevice, CapsAndStockObjects) {
  HDC Screen = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(Screen, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(Screen, HORZRES), 1920);
  EXPECT_EQ(GetDeviceCaps(Screen, VERTRES), 1080);
  // In millimetres, and consistent with the values above: 1920 pixels at 96 an inch are 20 inches,
  // or 508 mm.
  EXPECT_EQ(GetDeviceCaps(Screen, HORZSIZE), 508);
  EXPECT_EQ(GetDeviceCaps(Screen, BITSPIXEL), 32);
  EXPECT_TRUE(GetDeviceCaps(Screen, RASTERCAPS) & RC_STRETCHBLT);
  ReleaseDC(nullptr, Screen);
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));  // stock objects survive it
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), OBJ_PEN);
  LOGPEN L;
  ASSERT_TRUE(GetLogPen(GetStockObject(WHITE_PEN), L));
  EXPECT_EQ(L.lopnColor, White);
  // A selected object cannot be deleted; a deleted one is gone.
  TTestSurface S(2, 2);
  HPEN P = CreatePen(PS_SOLID, 1, Red);
  SelectObject(S.Dc, P);
  EXPECT_FALSE(DeleteObject(P));
  SelectObject(S.Dc, GetStockObject(BLACK_PEN));
  EXPECT_TRUE(DeleteObject(P));
  EXPECT_EQ(GetObjectType(P), 0);
}

TEST(GdiDibs, ReadAndWriteRowsAsTheGlyphRoutinesDo) {
  // Read a bitmap as a 32-bit top-down DIB: row 0 of the buffer is the top row.
  TTestSurface S(3, 2);
  SetPixel(S.Dc, 0, 0, Red);
  SetPixel(S.Dc, 2, 1, Blue);
  BITMAPINFO Info;
  Info.bmiHeader.biWidth = 3;
  Info.bmiHeader.biHeight = -2;
  Info.bmiHeader.biBitCount = 32;
  std::vector<Byte> Bits(3 * 2 * 4);
  EXPECT_EQ(GetDIBits(S.Dc, S.Bitmap, 0, 2, Bits.data(), Info, DIB_RGB_COLORS), 2);
  EXPECT_EQ(Bits[2], 255);               // top-left red, in blue-green-red order
  EXPECT_EQ(Bits[3 * 4 + 2 * 4], 255);   // bottom-right blue
  // Write a 1-bit top-down mask, most significant bit first, rows of 4 bytes.
  BITMAPINFO Mono;
  Mono.bmiHeader.biWidth = 9;
  Mono.bmiHeader.biHeight = -2;
  Mono.bmiHeader.biBitCount = 1;
  Mono.bmiColors = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  // Nine pixels need two bytes, padded to four. In the first row, 0x80 twice sets pixels 0 and 8;
  // in the second, 0x01 sets pixel 7.
  const Byte Mask[8] = {0x80, 0x80, 0, 0, 0x01, 0, 0, 0};
  HBITMAP M = CreateBitmap(9, 2, 1, 1, nullptr);
  EXPECT_EQ(SetDIBits(S.Dc, M, 0, 2, Mask, Mono, DIB_RGB_COLORS), 2);
  HDC MDc = CreateCompatibleDC(nullptr);
  HGDIOBJ Old = SelectObject(MDc, M);
  EXPECT_EQ(GetPixel(MDc, 0, 0), White);
  EXPECT_EQ(GetPixel(MDc, 8, 0), White);
  EXPECT_EQ(GetPixel(MDc, 1, 0), Black);
  EXPECT_EQ(GetPixel(MDc, 7, 1), White);
  SelectObject(MDc, Old);
  DeleteDC(MDc);
  // The header query answers the size to allocate.
  BITMAPINFO Query;
  // A bit count of 0 with no buffer asks for the header alone. The size it reports is two rows of
  // four bytes.
  Query.bmiHeader.biBitCount = 0;
  EXPECT_NE(GetDIBits(S.Dc, M, 0, 2, nullptr, Query, DIB_RGB_COLORS), 0);
  EXPECT_EQ(Query.bmiHeader.biBitCount, 1);
  EXPECT_EQ(Query.bmiHeader.biSizeImage, 8u);
  DeleteObject(M);
  // StretchDIBits of a bottom-up 2 x 1 DIB doubled.
  BITMAPINFO Two;
  Two.bmiHeader.biWidth = 2;
  Two.bmiHeader.biHeight = 1;
  Two.bmiHeader.biBitCount = 24;
  // One red and one green pixel in blue-green-red order take six bytes, and two more pad the row
  // to a multiple of four. Doubled, red covers columns 0 and 1, green 2 and 3.
  const Byte Row[8] = {0, 0, 255, 0, 255, 0, 0, 0};
  TTestSurface D(4, 2);
  StretchDIBits(D.Dc, 0, 0, 4, 2, 0, 0, 2, 1, Row, Two, DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(D.At(1, 1), Red);
  EXPECT_EQ(D.At(2, 0), Green);
}

TEST(GdiText, UpdatePositionCarriesOnFromTheCurrentPosition) {
  TTestSurface S(100, 30);
  HFONT F = ArialFont(-12);
  SelectObject(S.Dc, F);
  TSize Ext;
  GetTextExtentPoint32(S.Dc, "ab", &Ext);
  SetTextAlign(S.Dc, TA_UPDATECP);
  MoveToEx(S.Dc, 10, 5);
  TextOut(S.Dc, 0, 0, "ab");  // X and Y are ignored
  TPoint P;
  GetCurrentPositionEx(S.Dc, &P);
  EXPECT_EQ(P, (TPoint{10 + Ext.cx, 5}));
  SetTextCharacterExtra(S.Dc, 3);
  TSize Wider;
  GetTextExtentPoint32(S.Dc, "ab", &Wider);
  // The extra 3 units are added after each of the two characters, the last one included.
  EXPECT_EQ(Wider.cx, Ext.cx + 6);
  SelectObject(S.Dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(F);
  EXPECT_GE(S.InkBox().Left, 10);
}

TEST(GdiFrames, EdgesUseTheClassicColours) {
  TTestSurface S(10, 10);
  TRect R{0, 0, 10, 10};
  DrawEdge(S.Dc, R, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
  // The raised edge is two rings of one pixel each, and BF_ADJUST moves the rectangle in past
  // both.
  EXPECT_EQ(R, (TRect{2, 2, 8, 8}));
  EXPECT_EQ(S.At(0, 0), GetSysColor(COLOR_3DLIGHT));      // outer top-left
  EXPECT_EQ(S.At(9, 9), GetSysColor(COLOR_3DDKSHADOW));   // outer bottom-right
  EXPECT_EQ(S.At(9, 0), GetSysColor(COLOR_3DDKSHADOW));   // the corner goes to bottom-right
  EXPECT_EQ(S.At(1, 1), GetSysColor(COLOR_BTNHIGHLIGHT)); // inner top-left
  EXPECT_EQ(S.At(8, 8), GetSysColor(COLOR_BTNSHADOW));    // inner bottom-right
  EXPECT_EQ(S.At(5, 5), GetSysColor(COLOR_BTNFACE));
  TTestSurface C(13, 13);
  DrawFrameControl(C.Dc, {0, 0, 13, 13}, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
  Integer Marks = 0;
  // Starts two pixels in, so that the frame of the box is not counted as part of the tick.
  for (Integer Y = 2; Y < 11; ++Y)
    for (Integer X = 2; X < 11; ++X) Marks += C.At(X, Y) == Black;
  EXPECT_GT(Marks, 5);  // the tick
  EXPECT_EQ(C.At(0, 0), GetSysColor(COLOR_BTNSHADOW));
}

// A push button's frame: the adjusted rectangle is the face inside it, and
// the flat and mono looks draw one-colour rings.
TEST(GdiFrames, PushButtonFrameAdjustsItsRectangle) {
  const struct {
    Cardinal State;
    COLORREF Outer, Inner;
  } Cases[] = {
      {0, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_BTNHIGHLIGHT)},
      {DFCS_PUSHED, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_3DDKSHADOW)},
      {DFCS_FLAT, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNFACE)},
      {DFCS_MONO, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_BTNFACE)},
  };
  for (const auto& C : Cases) {
    TTestSurface S(12, 10);
    TRect R{0, 0, 12, 10};
    EXPECT_TRUE(DrawFrameControl(S.Dc, R, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | C.State));
    // The flat look draws only one ring, so its second pixel already shows the face, yet its
    // rectangle shrinks by two like the others. Only the mono look shrinks it by one.
    const TRect Want = (C.State & DFCS_MONO) ? TRect{1, 1, 11, 9} : TRect{2, 2, 10, 8};
    EXPECT_EQ(R, Want) << std::hex << C.State;
    EXPECT_EQ(S.At(0, 5), C.Outer) << std::hex << C.State;
    EXPECT_EQ(S.At(1, 5), C.Inner) << std::hex << C.State;
    TRect Kept{0, 0, 12, 10};
    DrawFrameControl(S.Dc, Kept, DFC_BUTTON, DFCS_BUTTONPUSH | C.State);
    EXPECT_EQ(Kept, (TRect{0, 0, 12, 10})) << "without the flag the rectangle stays";
  }
}

// A recorder sees the calls and their arguments.
TEST(GdiDevice, RecorderSeesEveryCall) {
  struct TLog : TGdiRecorder {
    std::vector<std::string> Names;
    void Record(HDC, const TGdiCall& C) override { Names.push_back(C.Name); }
  } Log;
  HDC Dc = CreateSurfaceDC(nullptr);
  // The context is given the address of Log, which therefore has to live until the context is
  // deleted at the end of the test.
  SetDCRecorder(Dc, &Log);
  SetROP2(Dc, R2_XORPEN);
  SelectObject(Dc, GetStockObject(BLACK_PEN));
  MoveToEx(Dc, 0, 0);
  LineTo(Dc, 5, 5);
  Ellipse(Dc, 0, 0, 4, 4);
  TextOut(Dc, 0, 0, "a");
  // TextOut is seen as ExtTextOutW, the call it ends in. The names are compared before anything is
  // measured, so the list holds just the six calls above.
  const std::vector<std::string> Want = {"SetROP2", "SelectObject", "MoveToEx", "LineTo", "Ellipse", "ExtTextOutW"};
  EXPECT_EQ(Log.Names, Want);
  TSize Ext;
  EXPECT_TRUE(GetTextExtentPoint32(Dc, "abc", &Ext));  // metrics without pixels
  EXPECT_GT(Ext.cx, 0);
  DeleteDC(Dc);
}

}  // namespace

// TrueType glyph sets against the platform's own text output and metrics.
#include "cad/model/core/CADConsts.h"
#include "cad/model/fonts/ExtFonts.h"
#include "cad/model/fonts/TextGlyphs.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Graphics.h"
#include "tests/platform/graphics/GdiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Points are multiplied as row vectors: the diagonal scales and the fourth row moves. Callers pass
// a negative Sy because glyph y grows upwards and canvas y downwards.
TCADMatrix4x3 Matrix(Double Sx, Double Sy, Double Ox, Double Oy) {
  TCADMatrix4x3 M;
  M.M[0][0] = Sx;
  M.M[1][1] = Sy;
  M.M[2][2] = 1;
  M.M[3][0] = Ox;
  M.M[3][1] = Oy;
  return M;
}

std::unique_ptr<TmvExtFont> Font(const std::string& Face) {
  auto F = std::make_unique<TmvExtFont>();
  F->SetName(Face);
  return F;
}

// The result is row-major, index Y * Width + X. Every colour except pure white counts as ink, so a
// grey edge pixel would count too.
std::vector<bool> Ink(TBitmap& B) {
  std::vector<bool> Out(static_cast<size_t>(B.Width() * B.Height()));
  for (Integer Y = 0; Y < B.Height(); ++Y)
    for (Integer X = 0; X < B.Width(); ++X) Out[static_cast<size_t>(Y * B.Width() + X)] = B.Canvas()->Pixels(X, Y) != clWhite;
  return Out;
}

// Pixels of A with no pixel of B within one pixel.
Integer Stray(const std::vector<bool>& A, const std::vector<bool>& B, Integer W, Integer H) {
  Integer N = 0;
  for (Integer Y = 0; Y < H; ++Y)
    for (Integer X = 0; X < W; ++X) {
      if (!A[static_cast<size_t>(Y * W + X)]) continue;
      bool Near = false;
      for (Integer Dy = -1; Dy <= 1 && !Near; ++Dy)
        for (Integer Dx = -1; Dx <= 1 && !Near; ++Dx) {
          const Integer Xx = X + Dx, Yy = Y + Dy;
          // The bounds tests must precede the index. With Xx = -1 the index would otherwise land
          // on the last pixel of the row above.
          Near = Xx >= 0 && Yy >= 0 && Xx < W && Yy < H && B[static_cast<size_t>(Yy * W + Xx)];
        }
      if (!Near) ++N;
    }
  return N;
}

// The little-endian native outline of one contour with one cubic record.
std::vector<Byte> CubicOutline() {
  std::vector<Byte> B;
  auto U16 = [&](unsigned V) { B.push_back(V & 0xFF), B.push_back((V >> 8) & 0xFF); };
  auto U32 = [&](unsigned V) { U16(V & 0xFFFF), U16(V >> 16); };
  // A coordinate is 16.16 fixed point with the fraction word first, so 1000 is stored as 00 00 E8
  // 03 and a point takes 8 bytes.
  auto Fx = [&](int X, int Y) { U16(0), U16(static_cast<unsigned>(X) & 0xFFFF), U16(0), U16(static_cast<unsigned>(Y) & 0xFFFF); };
  // The contour's byte size: 16 for the header with its start point, 4 for the record's type and
  // count, 24 for three points, 44 in all.
  U32(16 + 4 + 24);
  U32(TT_POLYGON_TYPE);
  Fx(1000, 0);
  U16(TT_PRIM_CSPLINE);
  // The start point stands in the header, so one cubic needs only two control points and its end.
  // The curve's midpoint is ((4 * 1000 + 3 * 552) / 8, the same) = (707, 707), which is 999.8 from
  // the origin.
  U16(3);
  // A quarter circle of radius 1000 about the origin.
  Fx(1000, 552);
  Fx(552, 1000);
  Fx(0, 1000);
  return B;
}

}  // namespace

TEST(TextGlyphs, FilledGlyphsCoverThePlatformsTextPixels) {
  for (const char* Face : {"DejaVu Sans", "Liberation Serif"}) {
    auto F = Font(Face);
    TcdTextGlyph Set;
    const std::u16string Text = u"Og\u00E9W";
    Set.BuildGlyphs("", Text, F.get());
    const Integer W = 300, H = 320, Base = 240;
    // A positive font height is the height of the whole cell, so this scale brings glyph units to
    // the same 200 pixels that the platform font gets below.
    const Double S = 200.0 / CADGlyphCellHeight;
    TBitmap Platform(W, H);
    Platform.Canvas()->Font()->SetName(Face);
    Platform.Canvas()->Font()->SetHeight(200);
    Platform.Canvas()->Font()->SetColor(clBlack);
    Platform.Canvas()->Brush()->SetStyle(bsClear);
    for (char16_t C : Text) {
      const std::u16string One(1, C);
      TBitmap Glyphs(W, H);
      Glyphs.Canvas()->Font()->SetColor(clBlack);
      Set.PaintGlyphText(Glyphs.Canvas(), 0, Matrix(S, -S, 20, Base), One, "");
      // The bitmap is shared by all letters, so a solid white brush wipes the one before. The
      // brush is then cleared again so that the text output paints no background.
      Platform.Canvas()->Brush()->SetStyle(bsSolid);
      Platform.Canvas()->Brush()->SetColor(clWhite);
      Platform.Canvas()->FillRect(TRect{0, 0, W, H});
      Platform.Canvas()->Brush()->SetStyle(bsClear);
      // The calls below go straight to the handle, so the canvas's font and brush have to be
      // selected into it first.
      Platform.Canvas()->RequiredState();
      // Glyph outlines have their origin on the baseline. With this alignment, y = Base means the
      // same line for both pictures.
      SetTextAlign(Platform.Canvas()->Handle(), TA_BASELINE);
      ExtTextOutW(Platform.Canvas()->Handle(), 20, Base, 0, nullptr, One);

      const auto A = Ink(Glyphs), B = Ink(Platform);
      Integer InkA = 0;
      for (bool P : A) InkA += P;
      // Two blank pictures would agree perfectly, so a minimum of ink is required. It also keeps
      // the allowance InkA / 200 at 7 pixels or more.
      EXPECT_GT(InkA, 1500) << Face << " " << static_cast<int>(C);
      // The text output is hinted, the outline is not: a few corner pixels
      // (at most one in 200) may lie a second pixel off.
      EXPECT_LE(Stray(A, B, W, H), InkA / 200) << Face << " " << static_cast<int>(C) << ": glyph pixels away from the text";
      // Both directions are needed: the check above finds ink in places such as a filled-in
      // counter, this one finds strokes the glyph lacks.
      EXPECT_LE(Stray(B, A, W, H), InkA / 200) << Face << " " << static_cast<int>(C) << ": text pixels away from the glyph";
    }

    // Advances at 200 pixels agree with the platform's widths.
    for (char16_t C : Text) {
      Integer Width = 0;
      GetCharWidth32W(Platform.Canvas()->Handle(), C, C, &Width);
      // The platform's widths are whole pixels while the glyph's advance is unrounded, hence the
      // tolerance of one pixel.
      EXPECT_NEAR(Set.GetGlyph(C)->Right * S, Width, 1.0) << Face << " " << static_cast<int>(C);
    }
  }
}

TEST(TextGlyphs, UnitFactorFollowsTheFamilysReferenceLetter) {
  for (const char* Face : {"DejaVu Sans", "DejaVu Serif", "Liberation Mono", "Liberation Sans"}) {
    auto F = Font(Face);
    TcdTextGlyph Set;
    Set.BuildAnsiGlyphs("", F.get());
    TBitmap B(10, 10);
    B.Canvas()->Font()->SetName(Face);
    // At this height the platform's metrics come in the same units as the glyph set, so the two
    // can be compared without scaling.
    B.Canvas()->Font()->SetHeight(CADGlyphCellHeight);
    B.Canvas()->RequiredState();
    OUTLINETEXTMETRICW Otm;
    ASSERT_NE(GetOutlineTextMetricsW(B.Canvas()->Handle(), &Otm), 0u);
    const PANOSE& P = Otm.otmPanoseNumber;
    // The meaning of the later PANOSE digits depends on the family type, so bXHeight may be read
    // only after this check.
    ASSERT_EQ(P.bFamilyType, 2) << Face << ": the installed faces are Latin text faces";
    const char Letter = P.bXHeight == 1 ? 'Q' : 'W';
    GLYPHMETRICS M;
    GetGlyphOutlineW(B.Canvas()->Handle(), static_cast<Cardinal>(Letter), GGO_METRICS, &M, 0, nullptr, nullptr);
    // The factor is inverse to the height of the letter's black box: a box 3648 high would give
    // 5472 / 3648 = 1.5.
    EXPECT_NEAR(Set.UnitFactor(), 5472.0 / M.gmBlackBoxY, 1e-9) << Face;
    // A text height times the factor gives the reference letter that height.
    EXPECT_GT(Set.UnitFactor(), 1.0);
    EXPECT_LT(Set.UnitFactor(), 2.5);
  }
}

TEST(TextGlyphs, SymbolEmptySetAndExtendedCodes) {
  auto Symbol = Font("Symbol");
  Symbol->SetCharset(SYMBOL_CHARSET);
  TcdTextGlyph SymbolSet;
  // In the Symbol encoding 0xC6 is the empty set, the sign Unicode has at U+2205. The glyph is
  // filed under the 8-bit code, and its outline must equal the one built from the Unicode code.
  SymbolSet.BuildAnsiGlyphs("\xC6", Symbol.get());
  auto Sans = Font("DejaVu Sans");
  TcdTextGlyph SansSet;
  SansSet.BuildGlyphs("", u"\u2205", Sans.get());
  const TcdGlyph* A = SymbolSet.GetGlyph(0xC6);
  const TcdGlyph* B = SansSet.GetGlyph(0x2205);
  ASSERT_TRUE(A && B);
  ASSERT_FALSE(A->Contours.empty());
  EXPECT_EQ(A->Contours.size(), B->Contours.size());
  EXPECT_EQ(A->Right, B->Right);
  EXPECT_EQ(A->Top, B->Top);
  EXPECT_EQ(A->Bottom, B->Bottom);
  for (const auto& C : A->Contours) {
    // Contours are stored closed: the last point repeats the first.
    EXPECT_EQ(C.front().x, C.back().x);
    EXPECT_EQ(C.front().y, C.back().y);
  }

  // A code above 255 built twice is kept once and found by its code.
  SansSet.BuildGlyphs("", u"\u2205x\u2205", Sans.get());
  EXPECT_EQ(SansSet.ExtendedCount(), 1u);
  // Building a code again must leave the glyph at its address, because callers such as this test
  // hold pointers from GetGlyph.
  EXPECT_EQ(SansSet.GetGlyph(0x2205), B);
  EXPECT_EQ(SansSet.GetGlyph(0x2206), nullptr);
  // 8-bit codes go through the font's code page: 0xE9 of page 1252 is e-acute.
  auto Ansi = Font("DejaVu Sans");
  Ansi->SetCharset(ANSI_CHARSET);
  TcdTextGlyph AnsiSet;
  AnsiSet.BuildAnsiGlyphs("\xE9", Ansi.get());
  SansSet.BuildGlyphs("", u"\u00E9", Sans.get());
  ASSERT_NE(AnsiSet.GetGlyph(0xE9), nullptr);
  EXPECT_EQ(AnsiSet.GetGlyph(0xE9)->Contours.size(), SansSet.GetGlyph(0xE9)->Contours.size());
  EXPECT_EQ(AnsiSet.GetGlyph(0xE9)->Top, SansSet.GetGlyph(0xE9)->Top);
}

TEST(TextGlyphs, MeasuringAndPainting) {
  auto F = Font("DejaVu Sans");
  TcdTextGlyph Set;
  Set.BuildAnsiGlyphs("A A", F.get());
  const TcdGlyph* Space = Set.GetGlyph(' ');
  const TcdGlyph* A = Set.GetGlyph('A');
  ASSERT_TRUE(Space && A);
  EXPECT_TRUE(Space->Contours.empty());
  EXPECT_GT(Space->Right, 0);
  TCADMatrix4x3 Id = Matrix(1, 1, 0, 0);
  Id.M[3][2] = 7;
  const TCADBox3D Box = Set.MeasureCharsBox("A A", Id);
  // The width is the sum of the advances, so the space counts although it has no contour: advances
  // of 10, 5 and 10 would give 25.
  EXPECT_NEAR(Box.x2 - Box.x1, 2 * A->Right + Space->Right, 1e-3);
  EXPECT_NEAR(std::max(Box.y1, Box.y2), A->Top, 1e-3);
  EXPECT_NEAR(std::min(Box.y1, Box.y2), 0, 1e-3);
  EXPECT_EQ(Box.z1, 7);
  EXPECT_EQ(Box.z2, 7);

  // Painting builds what is missing and gives the canvas its font height back;
  // underline and strike-out lines are drawn after the glyphs.
  TBitmap B(400, 200);
  B.Canvas()->Font()->SetName("DejaVu Sans");
  B.Canvas()->Font()->SetHeight(-13);
  B.Canvas()->Font()->SetColor(clBlack);
  const Double S = 100.0 / CADGlyphCellHeight;
  Set.PaintGlyphText(B.Canvas(), 4 | 8, Matrix(S, -S, 10, 150), u"", "Hy");
  EXPECT_EQ(B.Canvas()->Font()->Height(), -13);
  ASSERT_NE(Set.GetGlyph('H'), nullptr);
  ASSERT_NE(Set.GetGlyph('Q'), nullptr) << "strike-out needs the height of Q";
  // Bottom is negative for a descender and the matrix flips y, so the line lies below the baseline
  // at 150: a descender of 20 pixels gives row 170.
  const Integer Under = static_cast<Integer>(std::lround(150 - Set.GetGlyph('y')->Bottom * S));
  // Column 12 is under the "H", which has no descender, so ink in this row can only come from the
  // underline.
  EXPECT_NE(B.Canvas()->Pixels(12, Under), clWhite) << "underline";
}

TEST(TextGlyphs, CurvesAreFlattened) {
  // On one line: only the curve midpoint unless the control point is far.
  TcdGlyphContour C{{0, 0}};
  // The midpoint is 0.25 * 0 + 0.5 * 1 + 0.25 * 2 = 1. A size of 2 also shows that the end point
  // (2, 0) is not appended by the call.
  FlattenQuadratic(C, {1, 0}, {2, 0});
  ASSERT_EQ(C.size(), 2u);
  EXPECT_EQ(C[1].x, 1.0f);
  TcdGlyphContour Far{{0, 0}};
  // This curve runs out to about x = 5.6 and turns back to 2, so a single midpoint cannot stand
  // for it.
  FlattenQuadratic(Far, {10, 0}, {2, 0});
  EXPECT_GT(Far.size(), 2u);

  // Cubic records (faces whose curves are not quadratic) keep their curves.
  TcdGlyph G;
  const std::vector<Byte> Outline = CubicOutline();
  G.ReadOutline(Outline.data(), static_cast<Cardinal>(Outline.size()));
  G.ComputeBox();
  ASSERT_EQ(G.Contours.size(), 1u);
  const TcdGlyphContour& Q = G.Contours[0];
  EXPECT_GT(Q.size(), 8u);
  EXPECT_EQ(Q.front().x, Q.back().x);
  EXPECT_EQ(Q.front().y, Q.back().y);
  // A control point taken as an outline point would fail here: (1000, 552) is about 1142 from the
  // origin.
  for (size_t I = 0; I + 1 < Q.size(); ++I) EXPECT_NEAR(std::hypot(Q[I].x, Q[I].y), 1000.0, 1.5) << I;
  EXPECT_NEAR(G.Top, 1000.0f, 1e-3);
  // A damaged buffer gives what it holds, never more.
  TcdGlyph Cut;
  // Twenty bytes end just before the points, while the header still announces 44 bytes and the
  // record three points. Nothing is checked afterwards; the calls only have to return.
  Cut.ReadOutline(Outline.data(), 20);
  Cut.ReadOutline(nullptr, 0);
}

TEST(TextGlyphs, ContainerSharesSetsWhileItHasUsers) {
  TcdContainerOfTextGlyphs Container;
  auto F = Font("DejaVu Sans");
  Container.AddUser();
  TcdTextGlyph* Set = Container.AddFont(F.get());
  EXPECT_GT(Set->UnitFactor(), 0);
  EXPECT_EQ(Container.IndexOfFont("DejaVu Sans", 0), 0);
  EXPECT_EQ(Container.IndexOfFont("DejaVu Sans", MvBit(fmBold)), -1);
  // The lookup compares the face name by exact case, and the style bits as well.
  EXPECT_EQ(Container.IndexOfFont("dejavu sans", 0), -1);
  EXPECT_EQ(Container.ItemGlyphs(0), Set);
  EXPECT_EQ(Container.ItemGlyphs(1), nullptr);
  Container.AddUser();
  // One of two users leaves, so the set stays. The next release takes the last user away and
  // empties the container.
  Container.ReleaseUser();
  EXPECT_EQ(Container.Count(), 1);
  Container.ReleaseUser();
  EXPECT_EQ(Container.Count(), 0);
  // A release too many leaves the count at 0 instead of taking it to -1.
  Container.ReleaseUser();
  EXPECT_EQ(Container.Users(), 0);
}

namespace {

// The text as glyphs were filled one by one: each glyph's contours through
// the matrix, every point kept, one poly-polygon call a glyph.
void GlyphTextOneCallAGlyph(TcdTextGlyph& Set, TCanvas* Canvas, const TCADMatrix4x3& M, const std::u16string& Text) {
  Canvas->Pen()->SetColor(Canvas->Font()->Color());
  // A pen of width 0 still draws a one-pixel outline, so glyphs too small to enclose a pixel leave
  // ink.
  Canvas->Pen()->SetWidth(0);
  Canvas->Brush()->SetColor(Canvas->Font()->Color());
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->RequiredState();
  // With the winding rule, overlapping contours of one direction stay filled; the alternate rule
  // would cut a hole where they overlap.
  SetPolyFillMode(Canvas->Handle(), WINDING);
  Double Pen = 0;
  for (char16_t C : Text) {
    const TcdGlyph* G = Set.GetGlyph(C);
    if (!G) continue;
    std::vector<TPoint> Points;
    std::vector<Integer> Counts;
    for (const TcdGlyphContour& Contour : G->Contours) {
      for (const TcdGlyphPoint& P : Contour) Points.push_back(TransformGlyphPoint(P, Pen, M));
      Counts.push_back(static_cast<Integer>(Contour.size()));
    }
    // All contours of a glyph go into one call, because a counter becomes a hole only when it is
    // filled together with its outer contour.
    if (!Counts.empty()) PolyPolygon(Canvas->Handle(), Points.data(), Counts.data(), static_cast<Integer>(Counts.size()));
    Pen += G->Right - G->Left;
  }
}

TCADMatrix4x3 GlyphTextRotated(Double Pixels, Double Degrees, Double Ox, Double Oy) {
  const Double S = Pixels / CADGlyphCellHeight, A = Degrees * 3.14159265358979323846 / 180;
  TCADMatrix4x3 M = Matrix(S * std::cos(A), -S * std::cos(A), Ox, Oy);
  // The turn is counter-clockwise on screen: at 90 degrees the text's x axis points up the canvas
  // and its y axis to the left. At 0 degrees the matrix is the plain flipped scale.
  M.M[0][1] = -S * std::sin(A);
  M.M[1][0] = -S * std::sin(A);
  return M;
}

}  // namespace

TEST(TextGlyphs, AWholeTextFilledAtOnceGivesTheGlyphByGlyphPixels) {
  auto F = Font("DejaVu Sans");
  TcdTextGlyph Set;
  const std::u16string Text = u"Rotated g&Q 1980 \u00E9";
  Set.BuildGlyphs("", Text, F.get());
  const Integer W = 420, H = 420;
  // From a legible size down to texts of a few pixels and under one, where
  // most flattened points fall on the pixel of the one before.
  for (const Double Pixels : {90.0, 24.0, 7.0, 2.5, 0.8}) {
    for (const Double Degrees : {0.0, 33.0, 211.5}) {
      const TCADMatrix4x3 M = GlyphTextRotated(Pixels, Degrees, 210.3, 209.6);
      TBitmap Whole(W, H), ByGlyph(W, H);
      Whole.Canvas()->Font()->SetColor(clBlack);
      ByGlyph.Canvas()->Font()->SetColor(clBlack);
      Set.PaintGlyphText(Whole.Canvas(), 0, M, Text, "");
      GlyphTextOneCallAGlyph(Set, ByGlyph.Canvas(), M, Text);
      const auto A = Ink(Whole), B = Ink(ByGlyph);
      Integer InkB = 0, Differ = 0;
      for (size_t I = 0; I < A.size(); ++I) {
        InkB += B[I];
        Differ += A[I] != B[I];
      }
      EXPECT_GT(InkB, 0) << Pixels << " px at " << Degrees;
      // No tolerance here: dropping points that fall on the pixel before, or joining glyphs in one
      // call, must not change a single pixel.
      EXPECT_EQ(Differ, 0) << Pixels << " px at " << Degrees;

      // Recorded in a metafile, the text replays to the same pixels.
      TTestSurface Direct(W, H);
      std::string First;
      const Integer ReplayDiffer = CountReplayDifferences(
          [&](HDC Dc) {
            TCanvas Canvas;
            Canvas.SetHandle(Dc);
            Canvas.Font()->SetColor(clBlack);
            Set.PaintGlyphText(&Canvas, 0, M, Text, "");
            // The handle belongs to the caller, so the canvas lets go of it before it is
            // destroyed.
            Canvas.SetHandle(nullptr);
          },
          Direct, First);
      EXPECT_EQ(ReplayDiffer, 0) << "replayed: " << Pixels << " px at " << Degrees << " " << First;
    }
  }
}

TEST(TextGlyphs, GlyphPointsRoundAsTheLibraryDoes) {
  // Halves away from zero, on both sides of zero and far from it.
  for (const Double V : {0.0, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5, 0.49999999999999994, -0.49999999999999994, 7.4999,
                         -7.5001, 123456.5, -123456.5, 1e9 + 0.5, -1e9 - 0.5, 1999999999.5, -1999999999.25}) {
    // V reaches X as the pen advance and Y as the matrix's offset, so both paths are rounded. For
    // 0.49999999999999994, adding 0.5 already gives 1.0 in floating point, so a plain floor(V +
    // 0.5) would answer 1 instead of 0.
    const TPoint P = TransformGlyphPoint({0, 0}, V, Matrix(1, 1, 0, V));
    EXPECT_EQ(P.X, static_cast<Integer>(std::lround(V))) << V;
    EXPECT_EQ(P.Y, static_cast<Integer>(std::lround(V))) << V;
  }
}

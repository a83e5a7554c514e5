// GDI+ fills on a metafile DC: each scene is filled on a bitmap and recorded,
// and the recording played onto a bitmap of the same size must give the same
// pixels, under the clip region the DC had (a polygon region, an XOR of two
// regions). The region and text calls the drawing painters use on metafiles:
// the clip read back from a metafile DC, 8-bit text through the font's code
// page.
#include "platform/graphics/GdiPlusFlat.h"
#include "platform/graphics/Metafile.h"
#include "platform/rtl/CodePages.h"

#include "GdiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace gdiplus;

namespace {

constexpr Integer W = 96, H = 80;

class GdiPlusMetafile : public ::testing::Test {
protected:
  void SetUp() override {
    GpStartupInput In;
    GpStartupOutput Out;
    ASSERT_EQ(GdiplusStartup(&Token, &In, &Out), GpOk);
  }
  void TearDown() override { GdiplusShutdown(Token); }
  uintptr_t Token = 0;
};

HENHMETAFILE Record(const std::function<void(HDC)>& Scene, Integer Width = W, Integer Height = H) {
  const TRect Frame{0, 0, HundredthsMmAt96(Width), HundredthsMmAt96(Height)};
  HDC Rec = CreateEnhMetaFile(nullptr, {}, &Frame);
  Scene(Rec);
  return CloseEnhMetaFile(Rec);
}


// Clip: a triangle XOR a rectangle across it.
void SelectXorClip(HDC Dc) {
  const TPoint Triangle[] = {{4, 76}, {48, 4}, {92, 76}};
  HRGN A = CreatePolygonRgn(Triangle, 3, WINDING);
  HRGN B = CreateRectRgn(30, 30, 66, 50);
  CombineRgn(A, A, B, RGN_XOR);
  SelectClipRgn(Dc, A);
  DeleteObject(A);
  DeleteObject(B);
}

GpGraphics* GraphicsOf(HDC Dc) {
  GpGraphics* G = nullptr;
  EXPECT_EQ(GdipCreateFromHDC(Dc, &G), GpOk);
  return G;
}

void SolidScene(HDC Dc) {
  SelectXorClip(Dc);
  GpGraphics* G = GraphicsOf(Dc);
  GpSolidFill* Brush = nullptr;
  GdipCreateSolidFill(0xFF2080C0u, &Brush);
  GdipFillRectangleI(G, Brush, 10, 10, 76, 60);
  GdipDeleteBrush(Brush);
  GdipDeleteGraphics(G);
  SelectClipRgn(Dc, nullptr);
}

void LinearScene(HDC Dc) {
  SelectXorClip(Dc);
  GpGraphics* G = GraphicsOf(Dc);
  const GpRect R{0, 0, W, H};
  GpLineGradient* Brush = nullptr;
  GdipCreateLineBrushFromRectI(&R, 0xFFFF0000u, 0xFF0000FFu, LinearGradientModeHorizontal, WrapModeTile, &Brush);
  const Single Factors[] = {0.0f, 1.0f, 0.0f}, Positions[] = {0.0f, 0.5f, 1.0f};
  GdipSetLineBlend(Brush, Factors, Positions, 3);
  GpMatrix* M = nullptr;
  GdipCreateMatrix2(1, 0, 0, 1, 0, 0, &M);
  GdipTranslateMatrix(M, 48, 40, MatrixOrderPrepend);
  GdipRotateMatrix(M, 30, MatrixOrderPrepend);
  GdipTranslateMatrix(M, -48, -40, MatrixOrderPrepend);
  GdipMultiplyLineTransform(Brush, M, MatrixOrderPrepend);
  GdipFillRectangleI(G, Brush, 0, 0, W, H);
  GdipDeleteMatrix(M);
  GdipDeleteBrush(Brush);
  // From two points, over the rectangle's lower part.
  const GpPoint P1{0, 60}, P2{96, 80};
  GpLineGradient* Points = nullptr;
  GdipCreateLineBrushI(&P1, &P2, 0xFF00FF00u, 0xFF000000u, WrapModeTile, &Points);
  GdipFillRectangleI(G, Points, 0, 60, W, 20);
  GdipDeleteBrush(Points);
  GdipDeleteGraphics(G);
  SelectClipRgn(Dc, nullptr);
}

void PathGradientScene(HDC Dc) {
  SelectXorClip(Dc);
  GpGraphics* G = GraphicsOf(Dc);
  GpPath* Ellipse = nullptr;
  GdipCreatePath(FillModeAlternate, &Ellipse);
  GdipStartPathFigure(Ellipse);
  GdipAddPathEllipseI(Ellipse, 8, 0, 80, 80);
  GdipSetPathFillMode(Ellipse, FillModeWinding);
  GpPathGradient* Brush = nullptr;
  GdipCreatePathGradientFromPath(Ellipse, &Brush);
  GdipSetPathGradientCenterColor(Brush, 0xFFFFFF00u);
  const GpPoint Centre{30, 30};
  GdipSetPathGradientCenterPointI(Brush, &Centre);
  const ARGB Rim = 0xFF800080u;
  Integer Count = 1;
  GdipSetPathGradientSurroundColorsWithCount(Brush, &Rim, &Count);
  GdipFillRectangleI(G, Brush, 0, 0, W, H);  // the path's own outline limits it
  GdipFillPath(G, Brush, Ellipse);
  GdipDeleteBrush(Brush);
  GdipDeletePath(Ellipse);
  GdipDeleteGraphics(G);
  SelectClipRgn(Dc, nullptr);
}

void ImageScene(HDC Dc) {
  SelectXorClip(Dc);
  GpGraphics* G = GraphicsOf(Dc);
  GdipSetInterpolationMode(G, InterpolationModeNearestNeighbor);
  // A 4 x 4 picture of coloured squares onto a sheared parallelogram.
  BITMAPINFO Info;
  Info.bmiHeader.biWidth = 4;
  Info.bmiHeader.biHeight = -4;
  Info.bmiHeader.biBitCount = 32;
  std::vector<uint32_t> Bits(16);
  for (size_t I = 0; I < Bits.size(); ++I) Bits[I] = 0xFF000000u | uint32_t(I * 15) << 16 | uint32_t(255 - I * 15);
  GpBitmap* Bitmap = nullptr;
  GdipCreateBitmapFromGdiDib(&Info, Bits.data(), &Bitmap);
  const GpPoint Corners[] = {{10, 30}, {70, 40}, {20, 76}};
  GdipDrawImagePointsI(G, Bitmap, Corners, 3);
  GdipDisposeImage(Bitmap);
  GdipDeleteGraphics(G);
  SelectClipRgn(Dc, nullptr);
}

}  // namespace

TEST_F(GdiPlusMetafile, FillsReplayToTheSamePixelsUnderTheClip) {
  // A sheared image may pick the other texel where a pixel centre lies on
  // a texel border (the sampling steps from another origin).
  const struct {
    const char* Name;
    void (*Scene)(HDC);
    Integer Tolerated;
  } Cases[] = {{"solid", SolidScene, 0},
               {"linear", LinearScene, 0},
               {"path gradient", PathGradientScene, 0},
               {"image", ImageScene, 2}};
  for (const auto& C : Cases) {
    TTestSurface Direct(W, H);
    std::string First;
    const Integer Differing = CountReplayDifferences(C.Scene, Direct, First);
    EXPECT_GE(Differing, 0) << C.Name;
    EXPECT_LE(Differing, C.Tolerated) << C.Name << ": first difference at " << First;
    // Ink inside the clip, none outside it or in the XOR hole.
    EXPECT_NE(Direct.At(48, 60), RGB(255, 255, 255)) << C.Name;
    EXPECT_EQ(Direct.At(48, 40), RGB(255, 255, 255)) << C.Name << ": the hole of the XOR";
    EXPECT_EQ(Direct.At(5, 10), RGB(255, 255, 255)) << C.Name << ": outside the triangle";
  }
}

TEST_F(GdiPlusMetafile, AGradientRecordedLargeStaysBoundedAndScales) {
  // 6000 x 6000 pixels of gradient: recorded coarser, played small it still
  // runs from red on the left to blue on the right.
  constexpr Integer Big = 6000;
  HENHMETAFILE Mf = Record(
      [](HDC Dc) {
        GpGraphics* G = GraphicsOf(Dc);
        const GpRect R{0, 0, Big, Big};
        GpLineGradient* Brush = nullptr;
        GdipCreateLineBrushFromRectI(&R, 0xFFFF0000u, 0xFF0000FFu, LinearGradientModeHorizontal, WrapModeTile,
                                     &Brush);
        GdipFillRectangleI(G, Brush, 0, 0, Big, Big);
        GdipDeleteBrush(Brush);
        GdipDeleteGraphics(G);
      },
      Big, Big);
  ASSERT_NE(Mf, nullptr);
  EXPECT_LT(GetEnhMetaFileBits(Mf, 0, nullptr), 20u * 1024 * 1024);
  TTestSurface Small(60, 60);
  PlayEnhMetaFile(Small.Dc, Mf, {0, 0, 60, 60});
  DeleteEnhMetaFile(Mf);
  const COLORREF Left = Small.At(1, 30), Right = Small.At(58, 30);
  EXPECT_GT(GetRValue(Left), 200);
  EXPECT_LT(GetBValue(Left), 50);
  EXPECT_GT(GetBValue(Right), 200);
  EXPECT_LT(GetRValue(Right), 50);
}

TEST(GdiMetafileRegions, TheClipOfAMetafileDcReadsBack) {
  const TRect Frame{0, 0, HundredthsMmAt96(W), HundredthsMmAt96(H)};
  HDC Rec = CreateEnhMetaFile(nullptr, {}, &Frame);
  HRGN Got = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetClipRgn(Rec, Got), 0);  // none yet
  SelectXorClip(Rec);
  ASSERT_EQ(GetClipRgn(Rec, Got), 1);
  EXPECT_TRUE(PtInRegion(Got, 48, 60));
  EXPECT_FALSE(PtInRegion(Got, 48, 40));
  // The logical origin of a metafile DC moved by a window origin.
  SetWindowOrgEx(Rec, -5, -7, nullptr);
  TPoint Origin{0, 0};
  ASSERT_TRUE(LPtoDP(Rec, &Origin, 1));
  EXPECT_EQ(Origin.X, 5);
  EXPECT_EQ(Origin.Y, 7);
  DeleteObject(Got);
  DeleteEnhMetaFile(CloseEnhMetaFile(Rec));
}

// A metafile larger than the reference screen: with no clip selected its
// DC reaches the whole frame, so a clip taken from it, and a fill inside it
// far beyond the screen, are recorded and play back.
TEST(GdiMetafileRegions, ALargeFrameIsDrawableBeyondTheScreen) {
  constexpr Integer Big = 40000;
  const TRect Frame{0, 0, HundredthsMmAt96(Big), HundredthsMmAt96(Big)};
  HDC Rec = CreateEnhMetaFile(nullptr, {}, &Frame);
  TRect Box;
  ASSERT_NE(GetClipBox(Rec, &Box), NULLREGION);
  EXPECT_LE(Box.Left, 0);
  EXPECT_GE(Box.Right, Big - 1);
  EXPECT_GE(Box.Bottom, Big - 1);
  IntersectClipRect(Rec, Big / 2, Big / 2, Big, Big);
  HBRUSH Fill = CreateSolidBrush(Red);
  const TRect Far{3 * Big / 4 - 100, 3 * Big / 4 - 100, 3 * Big / 4 + 100, 3 * Big / 4 + 100};
  FillRect(Rec, Far, Fill);
  DeleteObject(Fill);
  HENHMETAFILE Meta = CloseEnhMetaFile(Rec);
  TTestSurface Shown(400, 400);
  PlayEnhMetaFile(Shown.Dc, Meta, {0, 0, 400, 400});
  EXPECT_EQ(Shown.At(300, 300), Red);
  EXPECT_EQ(Shown.At(100, 100), White);
  DeleteEnhMetaFile(Meta);
}

TEST(GdiText, EightBitTextGoesThroughTheFontsCodePage) {
  // "Привет" in code page 1251 with a Russian font draws the ink of the
  // same string in UTF-16; with its per-byte advances as well.
  const std::u16string Wide = u"\u041F\u0440\u0438\u0432\u0435\u0442";
  const std::string Bytes = Utf8ToCodePage("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", 1251);
  ASSERT_EQ(Bytes.size(), 6u);
  const Integer Advances[] = {9, 9, 9, 9, 9, 9};
  for (const bool WithAdvances : {false, true}) {
    TTestSurface A(80, 24), B(80, 24);
    for (TTestSurface* S : {&A, &B}) {
      HFONT F = CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, RUSSIAN_CHARSET, 0, 0, 0, 0, "Arial");
      HGDIOBJ Old = SelectObject(S->Dc, F);
      SetBkMode(S->Dc, TRANSPARENT);
      if (S == &A)
        WithAdvances ? ExtTextOutA(S->Dc, 2, 2, 0, nullptr, Bytes, Advances) : TextOutA(S->Dc, 2, 2, Bytes);
      else
        WithAdvances ? ExtTextOutW(S->Dc, 2, 2, 0, nullptr, Wide, Advances) : TextOutW(S->Dc, 2, 2, Wide);
      SelectObject(S->Dc, Old);
      DeleteObject(F);
    }
    EXPECT_NE(A.InkBox().Right, -1);
    EXPECT_EQ(A.Picture(), B.Picture()) << WithAdvances;
  }
  // The same bytes under a Western font are other letters.
  TTestSurface Western(80, 24), Russian(80, 24);
  for (TTestSurface* S : {&Western, &Russian}) {
    HFONT F = CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, S == &Russian ? RUSSIAN_CHARSET : ANSI_CHARSET, 0, 0,
                          0, 0, "Arial");
    HGDIOBJ Old = SelectObject(S->Dc, F);
    TextOutA(S->Dc, 2, 2, Bytes);
    SelectObject(S->Dc, Old);
    DeleteObject(F);
  }
  EXPECT_NE(Western.Picture(), Russian.Picture());
}

TEST(GdiText, TextWithAdvancesReplaysScaledWithTheMetafile) {
  // A text recorded with its advances, played at the recorded size and at
  // twice that: the ink grows with the picture, in height and in width.
  constexpr Integer Tw = 120, Th = 40;
  const TRect Frame{0, 0, HundredthsMmAt96(Tw), HundredthsMmAt96(Th)};
  HDC Rec = CreateEnhMetaFile(nullptr, {}, &Frame);
  HFONT F = CreateFontW(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  HGDIOBJ Old = SelectObject(Rec, F);
  SetBkMode(Rec, TRANSPARENT);
  SetTextAlign(Rec, TA_BASELINE);
  const Integer Advances[] = {14, 14, 14, 14, 14};
  ExtTextOutW(Rec, 4, 30, 0, nullptr, u"HHHHH", Advances);
  SelectObject(Rec, Old);
  DeleteObject(F);
  HENHMETAFILE Mf = CloseEnhMetaFile(Rec);
  ASSERT_NE(Mf, nullptr);
  TTestSurface One(Tw, Th), Two(2 * Tw, 2 * Th);
  PlayEnhMetaFile(One.Dc, Mf, {0, 0, Tw, Th});
  PlayEnhMetaFile(Two.Dc, Mf, {0, 0, 2 * Tw, 2 * Th});
  DeleteEnhMetaFile(Mf);
  const TRect A = One.InkBox(), B = Two.InkBox();
  ASSERT_NE(A.Right, -1);
  ASSERT_NE(B.Right, -1);
  const Integer Ha = A.Bottom - A.Top, Hb = B.Bottom - B.Top;
  const Integer Wa = A.Right - A.Left, Wb = B.Right - B.Left;
  EXPECT_GE(Ha, 12);
  EXPECT_NEAR(Hb, 2 * Ha, 3);
  EXPECT_NEAR(Wb, 2 * Wa, 4);
  // The advances: five letters 14 apart span about 4 x 14 + one letter.
  EXPECT_GE(Wa, 4 * 14);
}

// A picture blended over what lies under it, recorded into a metafile: the
// enhanced form keeps the blend and plays it as drawn; the 16-bit form, which
// holds no blend, lets what lies under the picture show where it is clear.
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Metafile.h"
#include "tests/platform/graphics/GdiTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr Integer BlendSide = 40;

// A 32-bit source picture: its left half Left, its right half Right; alpha
// 255 where Opaque says so, else 0 (with the colour premultiplied to black).
struct TBlendSource : TTestSurface {
  TBlendSource(COLORREF Left, COLORREF Right) : TTestSurface(BlendSide / 2, BlendSide / 2) {
    HBRUSH L = CreateSolidBrush(Left), R = CreateSolidBrush(Right);
    FillRect(Dc, {0, 0, BlendSide / 4, BlendSide / 2}, L);
    FillRect(Dc, {BlendSide / 4, 0, BlendSide / 2, BlendSide / 2}, R);
    DeleteObject(L);
    DeleteObject(R);
  }
  // Left half clear (alpha 0), right half opaque.
  void LeftHalfClear() {
    TDibImage* I = GetDCImage(Dc);
    for (Integer Y = 0; Y < I->Height; ++Y)
      for (Integer X = 0; X < I->Width; ++X) {
        Byte* P = I->Row(Y) + 4 * X;
        if (X < BlendSide / 4) std::memset(P, 0, 4);
        else P[3] = 255;
      }
  }
};

// What lies under the picture: black, with a white stripe across.
void PaintUnder(HDC Dc) {
  PatBlt(Dc, 0, 0, BlendSide, BlendSide, BLACKNESS);
  PatBlt(Dc, 0, BlendSide / 2 - 2, BlendSide, 4, WHITENESS);
}

BLENDFUNCTION BlendOf(Byte Constant, Byte Format) {
  BLENDFUNCTION B;
  B.BlendOp = AC_SRC_OVER;
  B.SourceConstantAlpha = Constant;
  B.AlphaFormat = Format;
  return B;
}

}  // namespace

TEST(MetafileBlend, ABlendRecordedPlaysAsDrawnDirectly) {
  const struct {
    const char* Name;
    Byte Constant, Format;
  } Cases[] = {{"constant alpha", 128, 0}, {"per-pixel alpha", 255, AC_SRC_ALPHA}, {"both", 100, AC_SRC_ALPHA}};
  for (const auto& C : Cases) {
    TBlendSource Src(Red, Blue);
    if (C.Format) Src.LeftHalfClear();
    auto Scene = [&](HDC Dc) {
      PaintUnder(Dc);
      AlphaBlend(Dc, 0, 0, BlendSide, BlendSide, Src.Dc, 0, 0, BlendSide / 2, BlendSide / 2, BlendOf(C.Constant, C.Format));
    };
    TTestSurface Direct(BlendSide, BlendSide);
    std::string First;
    EXPECT_EQ(CountReplayDifferences(Scene, Direct, First), 0) << C.Name << ": " << First;
    // Drawn directly, the blend shows what lies under it.
    EXPECT_NE(Direct.At(BlendSide / 4, 5), Direct.At(BlendSide / 4, BlendSide / 2)) << C.Name;
  }
}

namespace {

Cardinal WmfU16(const std::vector<Byte>& B, size_t At) { return static_cast<Cardinal>(B[At] | (B[At + 1] << 8)); }
Cardinal WmfU32(const std::vector<Byte>& B, size_t At) { return WmfU16(B, At) | (WmfU16(B, At + 2) << 16); }
Integer WmfI16(const std::vector<Byte>& B, size_t At) { return static_cast<int16_t>(WmfU16(B, At)); }

// Plays the pictures (META_STRETCHDIB) of a placeable 16-bit metafile onto
// Dc, mapped onto Width x Height pixels; answers how many it played.
Integer PlayWmfPictures(const std::vector<Byte>& Wmf, HDC Dc, Integer Width, Integer Height) {
  if (Wmf.size() < 40) return 0;
  const Integer Saved = SaveDC(Dc);
  SetMapMode(Dc, MM_ANISOTROPIC);
  SetWindowOrgEx(Dc, WmfI16(Wmf, 6), WmfI16(Wmf, 8));
  SetWindowExtEx(Dc, WmfI16(Wmf, 10) - WmfI16(Wmf, 6), WmfI16(Wmf, 12) - WmfI16(Wmf, 8));
  SetViewportExtEx(Dc, Width, Height);
  Integer Played = 0;
  for (size_t At = 22 + 18; At + 6 <= Wmf.size();) {
    const size_t Words = WmfU32(Wmf, At);
    const Cardinal Function = WmfU16(Wmf, At + 4);
    if (Function == 0 || Words < 3 || At + Words * 2 > Wmf.size()) break;
    if (Function == 0x0F43) {
      const size_t P = At + 6;
      const Cardinal Rop = WmfU32(Wmf, P);
      const Integer SrcH = WmfI16(Wmf, P + 6), SrcW = WmfI16(Wmf, P + 8), SrcY = WmfI16(Wmf, P + 10),
                    SrcX = WmfI16(Wmf, P + 12), DstH = WmfI16(Wmf, P + 14), DstW = WmfI16(Wmf, P + 16),
                    DstY = WmfI16(Wmf, P + 18), DstX = WmfI16(Wmf, P + 20);
      BITMAPINFO Info;
      std::memcpy(&Info.bmiHeader, &Wmf[P + 22], 40);
      StretchDIBits(Dc, DstX, DstY, DstW, DstH, SrcX, SrcY, SrcW, SrcH, &Wmf[P + 22 + 40], Info, DIB_RGB_COLORS, Rop);
      ++Played;
    }
    At += Words * 2;
  }
  RestoreDC(Dc, Saved);
  return Played;
}

}  // namespace

// The 16-bit form: a picture blended as a whole leaves its white out, one
// blended pixel by pixel its clear pixels, and a picture with a transparent
// colour that colour; everything else of it is drawn opaque.
TEST(MetafileBlend, The16BitFormShowsWhatIsUnderAPictureWhereItIsClear) {
  const struct {
    const char* Name;
    COLORREF Left;  // the clear half
    bool PerPixel, Keyed;
  } Cases[] = {{"blended as a whole", White, false, false},
               {"blended pixel by pixel", Green, true, false},
               {"transparent colour", Green, false, true}};
  for (const auto& C : Cases) {
    TBlendSource Src(C.Left, Red);
    if (C.PerPixel) Src.LeftHalfClear();
    const TRect Frame{0, 0, HundredthsMmAt96(BlendSide), HundredthsMmAt96(BlendSide)};
    HDC Rec = CreateEnhMetaFile(nullptr, {}, &Frame);
    PaintUnder(Rec);
    if (C.Keyed) TransparentBlt(Rec, 0, 0, BlendSide, BlendSide, Src.Dc, 0, 0, BlendSide / 2, BlendSide / 2, Green);
    else AlphaBlend(Rec, 0, 0, BlendSide, BlendSide, Src.Dc, 0, 0, BlendSide / 2, BlendSide / 2, BlendOf(128, C.PerPixel ? AC_SRC_ALPHA : 0));
    HENHMETAFILE Mf = CloseEnhMetaFile(Rec);
    ASSERT_NE(Mf, nullptr) << C.Name;
    const std::vector<Byte> Wmf = EnhMetaFileToPlaceableWmf(Mf);
    DeleteEnhMetaFile(Mf);
    TTestSurface Page(BlendSide, BlendSide);
    PaintUnder(Page.Dc);
    EXPECT_GE(PlayWmfPictures(Wmf, Page.Dc, BlendSide, BlendSide), 1) << C.Name;
    EXPECT_EQ(Page.At(BlendSide / 4, 5), Black) << C.Name << ": under the clear half";
    EXPECT_EQ(Page.At(BlendSide / 4, BlendSide / 2), White) << C.Name << ": the stripe under the clear half";
    EXPECT_EQ(Page.At(3 * BlendSide / 4, 5), Red) << C.Name << ": the picture itself";
    EXPECT_EQ(Page.At(3 * BlendSide / 4, BlendSide / 2), Red) << C.Name;
  }
}

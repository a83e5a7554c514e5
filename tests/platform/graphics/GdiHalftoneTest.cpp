// HALFTONE stretching: a picture shrunk onto fewer pixels is averaged over
// the area each pixel covers (a one-pixel checkerboard becomes grey, not
// black or white), by StretchDIBits and StretchBlt, directly and when a
// recorded metafile is played; enlarging and the other modes keep sampling.
#include "platform/graphics/Metafile.h"

#include "GdiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr Integer HalftoneSource = 64, HalftoneTarget = 8;

// A top-down 32-bit checkerboard of single black and white pixels.
std::vector<Cardinal> HalftoneChecker(BITMAPINFO& Info, Integer Side = HalftoneSource) {
  Info.bmiHeader.biWidth = Side;
  Info.bmiHeader.biHeight = -Side;
  Info.bmiHeader.biBitCount = 32;
  std::vector<Cardinal> Bits(static_cast<size_t>(Side) * Side);
  for (Integer Y = 0; Y < Side; ++Y)
    for (Integer X = 0; X < Side; ++X) Bits[static_cast<size_t>(Y) * Side + X] = ((X + Y) & 1) ? 0xFFFFFF : 0;
  return Bits;
}

// Pixels of Surface's square whose channels are not within Tolerance of grey
// 127.5.
Integer HalftoneNotGrey(const TTestSurface& S, Integer Side, Integer Tolerance) {
  Integer N = 0;
  for (Integer Y = 0; Y < Side; ++Y)
    for (Integer X = 0; X < Side; ++X) {
      const COLORREF C = S.At(X, Y);
      for (const Integer Shift : {0, 8, 16})
        if (std::abs(static_cast<Integer>((C >> Shift) & 0xFF) * 2 - 255) > 2 * Tolerance) {
          ++N;
          break;
        }
    }
  return N;
}

void HalftoneStretchDib(HDC Dc, Integer Mode, Integer Side = HalftoneTarget) {
  BITMAPINFO Info;
  const std::vector<Cardinal> Bits = HalftoneChecker(Info);
  SetStretchBltMode(Dc, Mode);
  StretchDIBits(Dc, 0, 0, Side, Side, 0, 0, HalftoneSource, HalftoneSource, Bits.data(), Info, DIB_RGB_COLORS,
                SRCCOPY);
}

}  // namespace

TEST(GdiHalftone, ShrinkingAveragesInHalftoneModeAndSamplesOtherwise) {
  for (const Integer Mode : {HALFTONE, COLORONCOLOR}) {
    SCOPED_TRACE(Mode);
    TTestSurface S(HalftoneTarget, HalftoneTarget);
    HalftoneStretchDib(S.Dc, Mode);
    const Integer NotGrey = HalftoneNotGrey(S, HalftoneTarget, 2);
    if (Mode == HALFTONE) EXPECT_EQ(NotGrey, 0) << S.At(0, 0);
    else EXPECT_EQ(NotGrey, HalftoneTarget * HalftoneTarget) << "sampled: black or white";
  }
  // A shrink by a factor that is not whole (64 onto 7) still averages.
  TTestSurface Odd(7, 7);
  HalftoneStretchDib(Odd.Dc, HALFTONE, 7);
  EXPECT_EQ(HalftoneNotGrey(Odd, 7, 12), 0) << Odd.At(3, 3);
}

TEST(GdiHalftone, StretchBltFromAMemoryDcAndMirroredTargetsAverageToo) {
  BITMAPINFO Info;
  const std::vector<Cardinal> Bits = HalftoneChecker(Info);
  TTestSurface Source(HalftoneSource, HalftoneSource);
  SetDIBitsToDevice(Source.Dc, 0, 0, HalftoneSource, HalftoneSource, 0, 0, 0, HalftoneSource, Bits.data(), Info,
                    DIB_RGB_COLORS);
  ASSERT_EQ(Source.At(0, 0), 0u);
  ASSERT_EQ(Source.At(1, 0), 0xFFFFFFu);
  TTestSurface T(HalftoneTarget, HalftoneTarget);
  SetStretchBltMode(T.Dc, HALFTONE);
  StretchBlt(T.Dc, 0, 0, HalftoneTarget, HalftoneTarget, Source.Dc, 0, 0, HalftoneSource, HalftoneSource, SRCCOPY);
  EXPECT_EQ(HalftoneNotGrey(T, HalftoneTarget, 2), 0);
  // Mirrored: a left half red, right half blue source lands right to left.
  TTestSurface Halves(HalftoneSource, HalftoneSource);
  HBRUSH Red = CreateSolidBrush(0x0000FF), Blue = CreateSolidBrush(0xFF0000);
  FillRect(Halves.Dc, {0, 0, HalftoneSource / 2, HalftoneSource}, Red);
  FillRect(Halves.Dc, {HalftoneSource / 2, 0, HalftoneSource, HalftoneSource}, Blue);
  DeleteObject(Red);
  DeleteObject(Blue);
  TTestSurface M(HalftoneTarget, HalftoneTarget);
  SetStretchBltMode(M.Dc, HALFTONE);
  StretchBlt(M.Dc, HalftoneTarget, 0, -HalftoneTarget, HalftoneTarget, Halves.Dc, 0, 0, HalftoneSource, HalftoneSource,
             SRCCOPY);
  EXPECT_EQ(M.At(0, 4), 0xFF0000u);
  EXPECT_EQ(M.At(HalftoneTarget - 1, 4), 0x0000FFu);
}

TEST(GdiHalftone, EnlargingStaysSampled) {
  BITMAPINFO Info;
  const std::vector<Cardinal> Bits = HalftoneChecker(Info, 2);
  TTestSurface A(8, 8), B(8, 8);
  for (auto* S : {&A, &B}) {
    SetStretchBltMode(S->Dc, S == &A ? HALFTONE : COLORONCOLOR);
    StretchDIBits(S->Dc, 0, 0, 8, 8, 0, 0, 2, 2, Bits.data(), Info, DIB_RGB_COLORS, SRCCOPY);
  }
  EXPECT_EQ(A.Picture(), B.Picture());
  EXPECT_EQ(A.At(0, 0), 0u);
  EXPECT_EQ(A.At(7, 0), 0xFFFFFFu);
}

TEST(GdiHalftone, TheModeIsRecordedAndHonouredOnReplay) {
  const TRect Frame{0, 0, 212, 212};  // 8 pixels at 96 per inch, in hundredths of a millimetre
  for (const Integer Mode : {HALFTONE, COLORONCOLOR}) {
    SCOPED_TRACE(Mode);
    HDC Rec = CreateEnhMetaFile(nullptr, {}, &Frame);
    HalftoneStretchDib(Rec, Mode);
    HENHMETAFILE Mf = CloseEnhMetaFile(Rec);
    ASSERT_NE(Mf, nullptr);
    TTestSurface Played(HalftoneTarget, HalftoneTarget);
    PlayEnhMetaFile(Played.Dc, Mf, {0, 0, HalftoneTarget, HalftoneTarget});
    DeleteEnhMetaFile(Mf);
    const Integer NotGrey = HalftoneNotGrey(Played, HalftoneTarget, 2);
    if (Mode == HALFTONE) EXPECT_EQ(NotGrey, 0) << Played.At(0, 0);
    else EXPECT_GT(NotGrey, HalftoneTarget * HalftoneTarget / 2);
  }
}

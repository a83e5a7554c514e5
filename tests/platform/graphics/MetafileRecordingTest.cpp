// Calls whose recording used to lose part of what they draw: each scene is
// drawn on a bitmap and recorded, and the recording played onto a bitmap of
// the same size must give the same pixels.
#include "platform/graphics/Metafile.h"

#include "GdiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr Integer RecW = 64, RecH = 48;

constexpr Cardinal MaskRop(Cardinal Fore, Cardinal Back) { return ((Back << 8) & 0xFF000000u) | Fore; }


// A 4 x 4 24-bit DIB: row r (counted from the top of the picture) column c
// has red 60 r + 20 and green 60 c + 20.
std::vector<Byte> Dib4(bool TopDown, BITMAPINFO& Info) {
  Info.bmiHeader.biWidth = 4;
  Info.bmiHeader.biHeight = TopDown ? -4 : 4;
  Info.bmiHeader.biBitCount = 24;
  std::vector<Byte> Bits(4 * 12);
  for (Integer R = 0; R < 4; ++R) {
    const Integer Stored = TopDown ? R : 3 - R;
    for (Integer C = 0; C < 4; ++C) {
      Byte* P = &Bits[Stored * 12 + C * 3];
      P[0] = 200;  // blue
      P[1] = static_cast<Byte>(60 * C + 20);
      P[2] = static_cast<Byte>(60 * R + 20);
    }
  }
  return Bits;
}

void DrawTextScene(HDC Dc) {
  HFONT F = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  HGDIOBJ Old = SelectObject(Dc, F);
  // A baseline alignment left selected must not move DrawText's lines.
  SetTextAlign(Dc, TA_BASELINE | TA_RIGHT);
  SetBkMode(Dc, TRANSPARENT);
  TRect R{2, 2, 62, 46};
  DRAWTEXTPARAMS P;
  P.iLeftMargin = 9;
  P.iTabLength = 4;
  DrawTextExW(Dc, u"&File\tx\nab", R, DT_EXPANDTABS | DT_TABSTOP, &P);
  TRect C{0, 30, 64, 46};
  DrawTextW(Dc, u"E&xit", C, DT_CENTER | DT_SINGLELINE);
  TextOutW(Dc, 60, 28, u"z");  // the alignment is back
  SelectObject(Dc, Old);
  DeleteObject(F);
}

void RegionScene(HDC Dc) {
  // The brushes of the calls, not the one selected, paint.
  HRGN A = CreateEllipticRgn(4, 4, 40, 40);
  HRGN B = CreateRectRgn(30, 10, 60, 44);
  HBRUSH Red = CreateSolidBrush(RGB(220, 0, 0)), Blue = CreateSolidBrush(RGB(0, 0, 220));
  HBRUSH Hatch = CreateHatchBrush(HS_CROSS, RGB(0, 140, 0));
  HGDIOBJ Old = SelectObject(Dc, GetStockObject(WHITE_BRUSH));
  FillRgn(Dc, A, Red);
  FrameRgn(Dc, B, Blue, 2, 3);
  FillRgn(Dc, B, Hatch);
  FrameRgn(Dc, A, GetStockObject(BLACK_BRUSH), 1, 1);
  SelectObject(Dc, Old);
  for (HGDIOBJ O : {HGDIOBJ(A), HGDIOBJ(B), HGDIOBJ(Red), HGDIOBJ(Blue), HGDIOBJ(Hatch)}) DeleteObject(O);
}

void DibScene(HDC Dc) {
  for (const bool TopDown : {false, true}) {
    BITMAPINFO Info;
    const std::vector<Byte> Bits = Dib4(TopDown, Info);
    const Integer X = TopDown ? 32 : 0;
    // The whole DIB stretched, and its lower-right 2 x 2 part.
    StretchDIBits(Dc, X, 0, 16, 16, 0, 0, 4, 4, Bits.data(), Info, DIB_RGB_COLORS, SRCCOPY);
    StretchDIBits(Dc, X + 16, 0, 8, 8, 2, TopDown ? 2 : 0, 2, 2, Bits.data(), Info, DIB_RGB_COLORS, SRCCOPY);
    // Rows 1 and 2 of the DIB's own order handed over as a block.
    const size_t Row = 12;
    SetDIBitsToDevice(Dc, X, 20, 4, 4, 0, 0, 1, 2, Bits.data() + Row, Info, DIB_RGB_COLORS);
    SetDIBitsToDevice(Dc, X + 8, 20, 4, 2, 0, 1, 0, 4, Bits.data(), Info, DIB_RGB_COLORS);
  }
}

void MaskScene(HDC Dc) {
  // Source: a 16 x 16 bitmap, left half yellow, right half cyan.
  HDC Src = CreateCompatibleDC(nullptr);
  HBITMAP SrcBmp = CreateCompatibleBitmap(Dc, 16, 16);
  HGDIOBJ OldSrc = SelectObject(Src, SrcBmp);
  HBRUSH Yellow = CreateSolidBrush(RGB(255, 255, 0)), Cyan = CreateSolidBrush(RGB(0, 255, 255));
  FillRect(Src, {0, 0, 8, 16}, Yellow);
  FillRect(Src, {8, 0, 16, 16}, Cyan);
  // Mask: a checkerboard of 4-pixel squares.
  std::vector<Byte> MaskBits(16 * 2);
  for (Integer Y = 0; Y < 16; ++Y) MaskBits[Y * 2] = MaskBits[Y * 2 + 1] = (Y / 4) % 2 ? 0x0F : 0xF0;
  HBITMAP Mask = CreateBitmap(16, 16, 1, 1, MaskBits.data());
  HBRUSH Red = CreateSolidBrush(RGB(200, 0, 0));
  HGDIOBJ OldBrush = SelectObject(Dc, Red);
  // Copy where the mask is set; the brush elsewhere.
  MaskBlt(Dc, 4, 4, 16, 16, Src, 0, 0, Mask, 0, 0, MaskRop(SRCCOPY, PATCOPY));
  // Source offset and mask offset differ; destination inverted where clear.
  MaskBlt(Dc, 30, 20, 12, 12, Src, 4, 2, Mask, 2, 0, MaskRop(SRCCOPY, DSTINVERT));
  SelectObject(Dc, OldBrush);
  SelectObject(Src, OldSrc);
  DeleteDC(Src);
  for (HGDIOBJ O : {HGDIOBJ(SrcBmp), HGDIOBJ(Yellow), HGDIOBJ(Cyan), HGDIOBJ(Mask), HGDIOBJ(Red)}) DeleteObject(O);
}

// Settings repeated, and set again after a restore to the value they had
// before it: the player must end with what the calls left in effect.
void StateScene(HDC Dc) {
  HBRUSH Grey = CreateSolidBrush(RGB(90, 90, 90));
  FillRect(Dc, {0, 0, 60, 40}, Grey);
  DeleteObject(Grey);
  SetROP2(Dc, R2_COPYPEN);
  SetROP2(Dc, R2_COPYPEN);
  SaveDC(Dc);
  SetROP2(Dc, R2_NOT);
  RestoreDC(Dc, -1);
  SetROP2(Dc, R2_NOT);  // the value before the restore: in effect again only when replayed
  const TPoint Cross[2] = {{2, 2}, {58, 38}};
  Polyline(Dc, Cross, 2);
  SetROP2(Dc, R2_COPYPEN);
  SetBkMode(Dc, OPAQUE);
  SetBkColor(Dc, RGB(220, 0, 0));
  SaveDC(Dc);
  SetBkColor(Dc, RGB(0, 0, 230));
  SetTextColor(Dc, RGB(0, 160, 0));
  RestoreDC(Dc, -1);
  SetBkColor(Dc, RGB(0, 0, 230));
  SetTextColor(Dc, RGB(0, 160, 0));
  SetTextColor(Dc, RGB(0, 160, 0));
  SetTextAlign(Dc, TA_TOP);
  SetTextAlign(Dc, TA_TOP);
  TextOutW(Dc, 2, 28, u"MW");
  SetPolyFillMode(Dc, WINDING);
  SaveDC(Dc);
  SetPolyFillMode(Dc, ALTERNATE);
  RestoreDC(Dc, -1);
  SetPolyFillMode(Dc, ALTERNATE);
  // A star whose middle only the winding rule fills.
  const TPoint Star[5] = {{52, 2}, {60, 28}, {40, 12}, {63, 12}, {43, 28}};
  HBRUSH Black = CreateSolidBrush(RGB(0, 0, 0));
  HGDIOBJ Old = SelectObject(Dc, Black);
  Polygon(Dc, Star, 5);
  SelectObject(Dc, Old);
  DeleteObject(Black);
}

}  // namespace

TEST(MetafileRecording, RecordedCallsReplayPixelForPixel) {
  const struct {
    const char* Name;
    void (*Scene)(HDC);
    TPoint Inked;  // a pixel the scene paints
  } Cases[] = {
      {"DrawText", DrawTextScene, {0, 0}},
      {"FillRgn/FrameRgn", RegionScene, {20, 20}},
      {"StretchDIBits/SetDIBitsToDevice", DibScene, {3, 3}},
      {"MaskBlt", MaskScene, {5, 5}},
      {"settings repeated and restored", StateScene, {30, 20}},
  };
  for (const auto& C : Cases) {
    TTestSurface Direct(RecW, RecH);
    std::string First;
    EXPECT_EQ(CountReplayDifferences(C.Scene, Direct, First), 0) << C.Name << ": first difference at " << First;
    if (C.Inked.X || C.Inked.Y) EXPECT_NE(Direct.At(C.Inked.X, C.Inked.Y), RGB(255, 255, 255)) << C.Name;
    else EXPECT_NE(Direct.InkBox().Right, -1) << C.Name;
  }
}

// More pens and fonts than a recording keeps objects for, then the first
// ones again: those given up meanwhile are made anew, in their colours.
TEST(MetafileRecording, PensAndFontsUsedAgainAfterManyOthersKeepTheirColours) {
  auto Scene = [](HDC Dc) {
    auto Line = [&](COLORREF Color, Integer Y) {
      HPEN Pen = CreatePen(PS_SOLID, 0, Color);
      HGDIOBJ Old = SelectObject(Dc, Pen);
      const TPoint P[2] = {{0, Y}, {RecW, Y}};
      Polyline(Dc, P, 2);
      SelectObject(Dc, Old);
      DeleteObject(Pen);
    };
    for (Integer I = 0; I < 6000; ++I) Line(RGB(I % 251, (I / 251) % 251, 7), I % 20);
    for (Integer I = 0; I < 20; ++I) Line(RGB(I * 11, 0, 200), 20 + I);
    SetBkMode(Dc, TRANSPARENT);
    for (Integer I = 0; I < 6000; ++I) {
      HFONT F = CreateFontW(-10 - I % 3, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
      HGDIOBJ Old = SelectObject(Dc, F);
      if (I % 500 == 0) TextOutW(Dc, 0, 40, u"x");
      SelectObject(Dc, Old);
      DeleteObject(F);
      if (I % 997 == 0) Line(RGB(I % 251, 90, 0), 40 + I / 997);
    }
    // Pens of the first thousands, whose objects were given up.
    Line(RGB(5, 0, 7), 46);
    Line(RGB(9, 1, 7), 47);
  };
  TTestSurface Direct(RecW, RecH);
  std::string First;
  EXPECT_EQ(CountReplayDifferences(Scene, Direct, First), 0) << "first difference at " << First;
  EXPECT_EQ(Direct.At(5, 46), RGB(5, 0, 7));
  EXPECT_EQ(Direct.At(5, 47), RGB(9, 1, 7));
}

// The pieces of DrawText that only its own layout knew: the left margin,
// the tab expansion and the prefix underline all reach the recording.
TEST(MetafileRecording, DrawTextLinesAreRecordedAsTheyAreDrawn) {
  TTestSurface Direct(RecW, RecH);
  std::string First;
  ASSERT_EQ(CountReplayDifferences(DrawTextScene, Direct, First), 0) << First;
  // The margin: nothing left of x = 11 in the first line.
  TTestSurface Row(RecW, RecH);
  DrawTextScene(Row.Dc);
  for (Integer Y = 2; Y < 16; ++Y)
    for (Integer X = 0; X < 11; ++X) EXPECT_EQ(Row.At(X, Y), RGB(255, 255, 255)) << X << "," << Y;
}

TEST(MetafileRecording, DibPixelsLandWhereTheCallPutsThem) {
  TTestSurface S(RecW, RecH);
  DibScene(S.Dc);
  // Bottom-up: the top-left 4 x 4 block is row 0 column 0 of the picture.
  EXPECT_EQ(S.At(1, 1), RGB(20, 20, 200));
  EXPECT_EQ(S.At(14, 14), RGB(200, 200, 200));
  // The 2 x 2 part from source (2, 0) of a bottom-up DIB is its lower right.
  EXPECT_EQ(S.At(17, 1), RGB(140, 140, 200));
  EXPECT_EQ(S.At(49, 1), RGB(140, 140, 200));
}

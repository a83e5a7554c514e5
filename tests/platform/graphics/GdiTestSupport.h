#pragma once
// A small 32-bit bitmap selected into a memory DC, for reading back pixels.
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Metafile.h"
#include "tests/support/InkBounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>

// The colours the drawing tests paint and read back (0x00BBGGRR).
inline constexpr COLORREF White = 0xFFFFFF, Black = 0, Red = 0x0000FF, Blue = 0xFF0000, Green = 0x00FF00;

struct TTestSurface {
  HDC Dc = nullptr;
  HBITMAP Bitmap = nullptr;
  HGDIOBJ OldBitmap = nullptr;
  Integer Width, Height;

  TTestSurface(Integer W, Integer H, COLORREF Background = 0xFFFFFF) : Width(W), Height(H) {
    Dc = CreateCompatibleDC(nullptr);
    BITMAPINFO Info;
    Info.bmiHeader.biWidth = W;
    Info.bmiHeader.biHeight = H;
    Info.bmiHeader.biBitCount = 32;
    Bitmap = CreateDIBSection(Dc, Info, DIB_RGB_COLORS, nullptr);
    OldBitmap = SelectObject(Dc, Bitmap);
    Clear(Background);
  }
  ~TTestSurface() {
    SelectObject(Dc, OldBitmap);
    DeleteDC(Dc);
    DeleteObject(Bitmap);
  }
  void Clear(COLORREF C) {
    HBRUSH B = CreateSolidBrush(C);
    FillRect(Dc, {0, 0, Width, Height}, B);
    DeleteObject(B);
  }
  COLORREF At(Integer X, Integer Y) const { return GetPixel(Dc, X, Y); }
  // Rows of the picture as characters: '.' for Background, '#' otherwise.
  std::string Picture(COLORREF Background = 0xFFFFFF) const {
    std::string S;
    for (Integer Y = 0; Y < Height; ++Y) {
      for (Integer X = 0; X < Width; ++X) S += At(X, Y) == Background ? '.' : '#';
      S += '\n';
    }
    return S;
  }
  // Bounding box of the pixels that differ from Background.
  TRect InkBox(COLORREF Background = 0xFFFFFF) const {
    return InkBounds(Width, Height, [&](Integer X, Integer Y) { return At(X, Y) != Background; });
  }
};

// Selects a pen for the lifetime of the object and deletes it afterwards.
struct TScopedPen {
  HDC Dc;
  HPEN Pen;
  HGDIOBJ Old;
  TScopedPen(HDC D, HPEN P) : Dc(D), Pen(P), Old(SelectObject(D, P)) {}
  ~TScopedPen() {
    SelectObject(Dc, Old);
    DeleteObject(Pen);
  }
};
struct TScopedBrush {
  HDC Dc;
  HBRUSH Brush;
  HGDIOBJ Old;
  TScopedBrush(HDC D, HBRUSH B) : Dc(D), Brush(B), Old(SelectObject(D, B)) {}
  ~TScopedBrush() {
    SelectObject(Dc, Old);
    DeleteObject(Brush);
  }
};

// A length in pixels as hundredths of a millimetre at 96 pixels per inch (a
// metafile frame).
inline Integer HundredthsMmAt96(Integer Pixels) {
  return static_cast<Integer>(std::lround(Pixels * 2540.0 / 96));
}

// Draws Scene on Direct and into a recording played back at Direct's size;
// returns the number of pixels that differ (-1 when nothing was recorded) and
// describes the first one in First.
inline Integer CountReplayDifferences(const std::function<void(HDC)>& Scene, TTestSurface& Direct,
                                      std::string& First) {
  Scene(Direct.Dc);
  const TRect Frame{0, 0, HundredthsMmAt96(Direct.Width), HundredthsMmAt96(Direct.Height)};
  HDC Rec = CreateEnhMetaFile(nullptr, {}, &Frame);
  Scene(Rec);
  HENHMETAFILE Mf = CloseEnhMetaFile(Rec);
  if (!Mf) return -1;
  TTestSurface Played(Direct.Width, Direct.Height);
  PlayEnhMetaFile(Played.Dc, Mf, {0, 0, Direct.Width, Direct.Height});
  DeleteEnhMetaFile(Mf);
  Integer N = 0;
  for (Integer Y = 0; Y < Direct.Height; ++Y)
    for (Integer X = 0; X < Direct.Width; ++X)
      if (Direct.At(X, Y) != Played.At(X, Y) && N++ == 0) {
        std::ostringstream S;
        S << "(" << X << ", " << Y << "): " << std::hex << Direct.At(X, Y) << " vs " << Played.At(X, Y);
        First = S.str();
      }
  return N;
}

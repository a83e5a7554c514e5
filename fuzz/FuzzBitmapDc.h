#pragma once
// The fuzz targets' drawing surface: a 48 x 48 pixel, 32-bit bitmap selected
// into a memory DC for the life of the object.
#include "platform/graphics/Gdi.h"

struct TFuzzBitmapDc {
  HDC Dc = nullptr;
  HBITMAP Bitmap = nullptr;
  HGDIOBJ Old = nullptr;
  TFuzzBitmapDc() {
    Dc = CreateCompatibleDC(nullptr);
    BITMAPINFO Info;
    Info.bmiHeader.biWidth = 48;
    Info.bmiHeader.biHeight = 48;
    Info.bmiHeader.biBitCount = 32;
    Bitmap = CreateDIBSection(Dc, Info, DIB_RGB_COLORS, nullptr);
    Old = SelectObject(Dc, Bitmap);
  }
  ~TFuzzBitmapDc() {
    SelectObject(Dc, Old);
    DeleteDC(Dc);
    DeleteObject(Bitmap);
  }
  TFuzzBitmapDc(const TFuzzBitmapDc&) = delete;
  TFuzzBitmapDc& operator=(const TFuzzBitmapDc&) = delete;
};

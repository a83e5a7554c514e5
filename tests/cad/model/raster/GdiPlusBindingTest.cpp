// The CAD drawings' GDI+ binding: the free routines, the statuses the
// wrappers keep, a library that is absent or fails to start (no entry point
// is called, every wrapper answers 18), and a fill through the wrappers on
// the platform's own library.
#include "cad/model/raster/CADGdiPlus.h"

#include "platform/graphics/Gdi.h"
#include "platform/services/DynamicLibraries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace gdiplus;

namespace {

// A DIB section selected into a memory DC.
struct TSurface {
  HDC Dc = CreateCompatibleDC(nullptr);
  HBITMAP Bitmap = nullptr;
  HGDIOBJ Old = nullptr;
  TSurface(Integer W, Integer H) {
    BITMAPINFO Info;
    Info.bmiHeader.biWidth = W;
    Info.bmiHeader.biHeight = H;
    Info.bmiHeader.biBitCount = 32;
    Bitmap = CreateDIBSection(Dc, Info, DIB_RGB_COLORS, nullptr);
    Old = SelectObject(Dc, Bitmap);
  }
  ~TSurface() {
    SelectObject(Dc, Old);
    DeleteDC(Dc);
    DeleteObject(Bitmap);
  }
};

int Calls = 0;
GpStatus FailingStartup(uintptr_t*, const GpStartupInput*, GpStartupOutput*) {
  ++Calls;
  return GpGenericError + 2;  // OutOfMemory
}
GpStatus ThrowingStartup(uintptr_t*, const GpStartupInput*, GpStartupOutput*) {
  ++Calls;
  throw std::runtime_error("start-up failed");
}
GpStatus CountedCall(GpImage*) { return ++Calls, GpOk; }

// The binding started on the platform's library for one test, and put back
// as the program keeps it afterwards.
class GdiPlusBinding : public ::testing::Test {
protected:
  void SetUp() override {
    UnloadGDIPlus();
    ASSERT_EQ(LoadGDIPlus(), 0);
  }
  void TearDown() override {
    UnloadGDIPlus();
    LoadGDIPlus();
  }
};

}  // namespace

TEST(GdiPlusRoutines, FreeRoutines) {
  const GpRect R = RectToGPRect(10, 20, 30, 60);
  EXPECT_EQ(R.X, 10);
  EXPECT_EQ(R.Y, 20);
  EXPECT_EQ(R.Width, 20);
  EXPECT_EQ(R.Height, 40);
  const GpPoint C = GPRectCenter(BuildGPRect(10, 20, 21, 41));
  EXPECT_EQ(C.X, 20);
  EXPECT_EQ(C.Y, 40);
  const GpPoint Negative = GPRectCenter(BuildGPRect(0, 0, -3, -5));
  EXPECT_EQ(Negative.X, -1) << "the division truncates towards zero";
  EXPECT_EQ(Negative.Y, -2);
  EXPECT_EQ(BuildARGB(255, 1, 2, 3), 0xFF010203u);
  const GpPointF F = PointToGPPointF(MakeIntPair(-4, 7));
  EXPECT_EQ(F.X, -4.0f);
  EXPECT_EQ(F.Y, 7.0f);
}

TEST(GdiPlusLibraryState, AbsentOrFailedLibraryCallsNothing) {
  UnloadGDIPlus();
  EXPECT_EQ(GDIPlusLoadStatus(), -1);
  EXPECT_EQ(LoadGDIPlus("no-such-gdiplus.dll"), 126);
  EXPECT_EQ(GDIPlusLoadStatus(), 126);
  {
    TcdGDIPlusSolidBrush Brush(0xFF000000u);
    EXPECT_EQ(Brush.LastStatus(), GpNotInitialized);
    EXPECT_EQ(Brush.Native(), nullptr);
    TSurface S(4, 4);
    TcdGDIPlusGraphics G(S.Dc);
    EXPECT_EQ(G.LastStatus(), GpNotInitialized);
    EXPECT_EQ(G.PageUnit(), UnitDisplay) << "no page unit without a graphics";
    EXPECT_EQ(G.FillRectWithBrush(&Brush, BuildGPRect(0, 0, 2, 2)), GpNotInitialized);
    TcdGDIPlusGraphicsPath Path;
    TcdGDIPlusPathGradientBrush Gradient(&Path);
    const ARGB Colors[] = {0};
    Integer Count = 1;
    EXPECT_EQ(Gradient.SetSurroundColors(Colors, Count), GpInvalidParameter) << "no points";
  }

  // A start-up that fails or raises: the library is released, its status
  // kept, and nothing of it is called later.
  for (auto* Startup : {&FailingStartup, &ThrowingStartup}) {
    RegisterPlatformLibrary("failing-gdiplus.dll", {{"GdiplusStartup", reinterpret_cast<void*>(Startup)},
                                                   {"GdipDisposeImage", reinterpret_cast<void*>(&CountedCall)},
                                                   {"GdipCreateSolidFill", reinterpret_cast<void*>(&CountedCall)}});
    UnloadGDIPlus();
    Calls = 0;
    const Integer Status = LoadGDIPlus("failing-gdiplus.dll");
    EXPECT_NE(Status, 0);
    EXPECT_EQ(GDIPlusLoadStatus(), Status);
    EXPECT_EQ(Calls, 1);
    {
      TcdGDIPlusSolidBrush Brush(0xFF000000u);
      EXPECT_EQ(Brush.LastStatus(), GpNotInitialized);
    }
    EXPECT_EQ(Calls, 1) << "no entry point of a library that did not start";
    UnregisterPlatformLibrary("failing-gdiplus.dll");
  }
  UnloadGDIPlus();
  EXPECT_EQ(LoadGDIPlus(), 0) << "the platform's own library";
}

TEST_F(GdiPlusBinding, StatusesAreKeptAndChecked) {
  TSurface S(20, 20);
  TcdGDIPlusGraphics G(S.Dc);
  ASSERT_EQ(G.LastStatus(), GpOk);
  EXPECT_EQ(G.PageUnit(), UnitPixel);
  TcdGDIPlusSolidBrush Brush(0xFF102030u);
  ASSERT_EQ(Brush.LastStatus(), GpOk);
  // A failure after the successful creation stays although later calls succeed.
  EXPECT_EQ(G.SetInterpolation(99), GpInvalidParameter);
  EXPECT_EQ(G.FillRectWithBrush(&Brush, BuildGPRect(0, 0, 5, 5)), GpOk);
  EXPECT_EQ(G.LastStatus(), GpInvalidParameter);
  EXPECT_EQ(G.SetPageUnit(UnitWorld), GpInvalidParameter);
  EXPECT_EQ(G.PageUnit(), UnitPixel) << "a refused unit is not remembered";
  // Two points: refused without a call, nothing drawn.
  const GpPoint Points[] = {{0, 0}, {10, 0}, {0, 10}};
  EXPECT_EQ(G.DrawImageAtPoints(nullptr, Points, 2), GpInvalidParameter);
  EXPECT_EQ(G.DrawImageAtPoints(nullptr, nullptr, 3), GpInvalidParameter);
  // An image's status is read once.
  BITMAPINFO Bad;
  Bad.bmiHeader.biWidth = 0;
  Byte Bits[4] = {};
  std::unique_ptr<TcdGDIPlusBitmap> Image = TcdGDIPlusBitmap::CreateFromDIB(&Bad, Bits);
  EXPECT_EQ(Image->GetLastStatus(), GpInvalidParameter);
  EXPECT_EQ(Image->GetLastStatus(), GpOk);
  // Surround colours: no more than the path has points; the count taken comes back.
  TcdGDIPlusGraphicsPath Path;
  ASSERT_EQ(Path.AddEllipseRect(BuildGPRect(0, 0, 10, 10)), GpOk);
  TcdGDIPlusPathGradientBrush Gradient(&Path);
  ASSERT_EQ(Gradient.LastStatus(), GpOk);
  EXPECT_EQ(Gradient.GetPointCount(), 13);
  ARGB Colors[14] = {};
  Integer Count = 14;
  EXPECT_EQ(Gradient.SetSurroundColors(Colors, Count), GpInvalidParameter);
  Count = 2;
  EXPECT_EQ(Gradient.SetSurroundColors(nullptr, Count), GpInvalidParameter);
  TcdGDIPlusPathGradientBrush Fresh(&Path);
  EXPECT_EQ(Fresh.SetSurroundColors(Colors, Count), GpOk);
  EXPECT_EQ(Count, 2);
  std::unique_ptr<TcdGDIPlusBrush> Clone = Brush.CloneBrush();
  ASSERT_TRUE(Clone);
  EXPECT_EQ(Clone->LastStatus(), GpOk);
  EXPECT_NE(Clone->Native(), Brush.Native());
}

TEST_F(GdiPlusBinding, GradientTurnedAroundAPointFills) {
  TSurface S(100, 100);
  TcdGDIPlusGraphics G(S.Dc);
  TcdGDIPlusLinearGradientBrush Brush(BuildGPRect(0, 0, 100, 100), 0xFF000000u, 0xFFC80000u,
                                      LinearGradientModeHorizontal);
  TcdGDIPlusMatrix M(1, 0, 0, 1, 0, 0);
  ASSERT_EQ(M.RotateAroundPoint(90, 50, 50, MatrixOrderPrepend), GpOk);
  ASSERT_EQ(Brush.MultiplyTransform(&M, MatrixOrderPrepend), GpOk);
  const Single Factors[] = {0, 1}, Positions[] = {0, 1};
  ASSERT_EQ(Brush.SetBlend(Factors, Positions, 2), GpOk);
  ASSERT_EQ(G.FillRectWithBrush(&Brush, BuildGPRect(0, 0, 100, 100)), GpOk);
  // Red grows downwards now, the same along each row.
  for (Integer Y : {0, 30, 99}) {
    const Integer Want = Integer(std::lround(200.0 * (Y + 0.5) / 100));
    EXPECT_NEAR(GetRValue(GetPixel(S.Dc, 10, Y)), Want, 1) << Y;
    EXPECT_NEAR(GetRValue(GetPixel(S.Dc, 90, Y)), Want, 1) << Y;
  }
  // Appended, the turn happens after the brush's own placement: the same here.
  TcdGDIPlusMatrix Appended(1, 0, 0, 1, 0, 0);
  ASSERT_EQ(Appended.RotateAroundPoint(90, 50, 50, MatrixOrderAppend), GpOk);
  TcdGDIPlusLinearGradientBrush Other(BuildGPRect(0, 0, 100, 100), 0xFF000000u, 0xFF0000C8u,
                                      LinearGradientModeHorizontal);
  ASSERT_EQ(Other.MultiplyTransform(&Appended, MatrixOrderPrepend), GpOk);
  ASSERT_EQ(G.FillRectWithBrush(&Other, BuildGPRect(0, 0, 100, 100)), GpOk);
  EXPECT_NEAR(GetBValue(GetPixel(S.Dc, 10, 75)), 151, 1);
}

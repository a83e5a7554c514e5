// Drawing calls with coordinates at the ends of the integer range: no
// overflow, work bounded by the device rather than by the geometry, and the
// part that falls on the device drawn as a smaller shape would draw it.
#include "GdiTestSupport.h"
#include "tests/support/CpuTime.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

constexpr Integer Max = INT_MAX, Min = INT_MIN;

// Processor seconds since it was made: the bound holds whatever else runs.
struct TTimer {
  double Start = ProcessCpuSeconds();
  double Seconds() const { return (ProcessCpuSeconds() - Start) / SanitizerCostFactor; }
};

}  // namespace

TEST(GdiExtremeCoords, ThinLinesCrossingTheWholeRange) {
  TTestSurface S(40, 40);
  TScopedPen P(S.Dc, CreatePen(PS_SOLID, 1, Red));
  TTimer T;
  MoveToEx(S.Dc, Min, 10, nullptr);
  LineTo(S.Dc, Max, 10);
  MoveToEx(S.Dc, 20, Max, nullptr);
  LineTo(S.Dc, 20, Min);
  // A diagonal through the origin from far away on both sides.
  MoveToEx(S.Dc, Min + 1, Min + 1, nullptr);
  LineTo(S.Dc, Max, Max);
  const TPoint Pts[] = {{Min, 30}, {Max, 30}, {Max, Max}, {Min, Max}};
  Polyline(S.Dc, Pts, 2);
  EXPECT_LT(T.Seconds(), 2.0);
  for (Integer I = 0; I < 40; ++I) {
    EXPECT_EQ(S.At(I, 10), Red) << I;
    EXPECT_EQ(S.At(20, I), Red) << I;
    EXPECT_EQ(S.At(I, I), Red) << I;
    EXPECT_EQ(S.At(I, 30), Red) << I;
  }
  EXPECT_EQ(S.At(5, 6), White);
  EXPECT_EQ(S.At(21, 11), White);
}

TEST(GdiExtremeCoords, StyledLinesKeepTheirPatternFarOut) {
  // A dotted line starting far to the left: the dots on the device alternate,
  // as they do on a line starting near it, and the phase follows the distance.
  for (const Integer Start : {-1000000, Min, Min + 1}) {
    TTestSurface S(40, 4);
    TScopedPen P(S.Dc, CreatePen(PS_DOT, 1, Red));
    TTestSurface Near(40, 4);
    TScopedPen Pn(Near.Dc, CreatePen(PS_DOT, 1, Red));
    MoveToEx(S.Dc, Start, 1, nullptr);
    LineTo(S.Dc, 40, 1);
    // The same phase from a start 0..5 pixels before the device.
    const Integer Shift = static_cast<Integer>((0LL - Start) % 6);
    MoveToEx(Near.Dc, -Shift, 1, nullptr);
    LineTo(Near.Dc, 40, 1);
    EXPECT_EQ(S.Picture(), Near.Picture()) << Start;
  }
}

TEST(GdiExtremeCoords, PolygonsAndShapesCoveringTheDevice) {
  TTestSurface S(32, 32);
  TScopedPen P(S.Dc, CreatePen(PS_SOLID, 1, Blue));
  TScopedBrush B(S.Dc, CreateSolidBrush(Red));
  TTimer T;
  const TPoint Tri[] = {{Min, Min}, {Max, Min}, {0, Max}};
  Polygon(S.Dc, Tri, 3);
  EXPECT_EQ(S.At(16, 16), Red);
  EXPECT_EQ(S.At(0, 31), Red);
  S.Clear(White);
  Rectangle(S.Dc, Min, Min, Max, Max);
  EXPECT_EQ(S.At(0, 0), Red);
  EXPECT_EQ(S.At(31, 31), Red);
  S.Clear(White);
  Ellipse(S.Dc, Min, Min, Max, Max);
  RoundRect(S.Dc, Min, Min, Max, Max, Max, Max);
  Pie(S.Dc, Min, Min, Max, Max, Max, 0, 0, Min);
  Chord(S.Dc, Min, Min, Max, Max, Max, 0, 0, Min);
  EXPECT_EQ(S.At(16, 16), Red);
  EXPECT_LT(T.Seconds(), 2.0);
}

TEST(GdiExtremeCoords, HugeArcDrawsItsVisiblePartAsACurve) {
  // A circle of radius 10^9 whose top touches row 5 near x = 16: on the
  // device it is a horizontal run, not a chord cutting across.
  TTestSurface S(32, 32);
  TScopedPen P(S.Dc, CreatePen(PS_SOLID, 1, Red));
  const Integer R = 1000000000;
  TTimer T;
  Arc(S.Dc, 16 - R, 5, 16 + R + 1, 5 + 2 * R + 1, 16 + R, 5 + R, 16 + R, 5 + R);
  EXPECT_LT(T.Seconds(), 2.0);
  for (Integer X = 0; X < 32; ++X) EXPECT_EQ(S.At(X, 5), Red) << X;
  EXPECT_EQ(S.InkBox(), (TRect{0, 5, 32, 6}));
}

TEST(GdiExtremeCoords, WidePensFarOutside) {
  TTestSurface S(32, 32);
  TTimer T;
  {
    TScopedPen P(S.Dc, CreatePen(PS_SOLID, 5, Red));
    MoveToEx(S.Dc, Min, 16, nullptr);
    LineTo(S.Dc, Max, 16);
    const TPoint Pts[] = {{Min, Min}, {Max, Max}};
    Polyline(S.Dc, Pts, 2);
    Arc(S.Dc, Min, Min, Max, Max, 0, 0, 0, 0);
  }
  {
    LOGBRUSH Lb{BS_SOLID, Blue, 0};
    TScopedPen P(S.Dc, ExtCreatePen(PS_GEOMETRIC | PS_DASH | PS_ENDCAP_FLAT, 3, Lb, 0, nullptr));
    MoveToEx(S.Dc, 4, Min, nullptr);
    LineTo(S.Dc, 4, Max);
  }
  EXPECT_LT(T.Seconds(), 2.0);
  for (Integer Y = 14; Y <= 18; ++Y) EXPECT_EQ(S.At(28, Y), Red) << Y;
  EXPECT_EQ(S.At(28, 13), White);
  EXPECT_EQ(S.At(28, 19), White);
  EXPECT_EQ(S.At(8, 8), Red);
  Integer Dashed = 0;
  for (Integer Y = 0; Y < 32; ++Y) Dashed += S.At(4, Y) == Blue;
  EXPECT_GT(Dashed, 8);
  EXPECT_LT(Dashed, 32);
  EXPECT_EQ(S.At(0, 20), White);
}

TEST(GdiExtremeCoords, BlitsAndFillsWithRectanglesBeyondTheRange) {
  TTestSurface Src(8, 8);
  Src.Clear(Red);
  TTestSurface S(16, 16);
  TTimer T;
  EXPECT_TRUE(PatBlt(S.Dc, Min, Min, Max, Max, BLACKNESS));  // ends at (-1, -1)
  EXPECT_EQ(S.At(0, 0), White);
  EXPECT_TRUE(PatBlt(S.Dc, 10, 10, Max, Max, BLACKNESS));
  EXPECT_EQ(S.At(15, 15), RGB(0, 0, 0));
  EXPECT_EQ(S.At(9, 9), White);
  EXPECT_TRUE(PatBlt(S.Dc, Max, Max, Min, Min, DSTINVERT));  // everything before (Max, Max)
  EXPECT_EQ(S.At(15, 15), White);
  EXPECT_EQ(S.At(0, 0), RGB(0, 0, 0));
  S.Clear(White);
  EXPECT_TRUE(BitBlt(S.Dc, 4, 4, Max, Max, Src.Dc, 0, 0, SRCCOPY));
  EXPECT_TRUE(BitBlt(S.Dc, Min, Min, Max, Max, Src.Dc, Max, Max, SRCCOPY));
  EXPECT_TRUE(StretchBlt(S.Dc, Max, Max, Min, Min, Src.Dc, 0, 0, 8, 8, SRCCOPY));
  EXPECT_TRUE(StretchBlt(S.Dc, 0, 0, 2, 2, Src.Dc, Min, Min, Max, Max, SRCCOPY));
  EXPECT_EQ(S.At(4, 4), Red);
  EXPECT_EQ(S.At(11, 11), Red);
  HBRUSH Br = CreateSolidBrush(Blue);
  FillRect(S.Dc, {Min, Min, Max, Max}, Br);
  EXPECT_EQ(S.At(0, 0), Blue);
  DeleteObject(Br);
  TRIVERTEX V[2] = {{Min, Min, 0, 0, 0, 0}, {Max, Max, 0xFF00, 0xFF00, 0xFF00, 0}};
  GRADIENT_RECT Gr{0, 1};
  EXPECT_TRUE(GradientFill(S.Dc, V, 2, &Gr, 1, GRADIENT_FILL_RECT_H));
  EXPECT_TRUE(GradientFill(S.Dc, V, 2, &Gr, 1, GRADIENT_FILL_RECT_V));
  // Mid-grey at the origin: the middle of the range.
  EXPECT_NEAR(GetRValue(S.At(0, 0)), 127, 2);
  EXPECT_LT(T.Seconds(), 2.0);
}

TEST(GdiExtremeCoords, PathsFarOutsideAndOnADcWithoutPixels) {
  TTestSurface S(16, 16);
  TScopedBrush B(S.Dc, CreateSolidBrush(Red));
  TTimer T;
  BeginPath(S.Dc);
  const TPoint Tri[] = {{Min, Min}, {Max, 0}, {Min, Max}};
  Polygon(S.Dc, Tri, 3);
  EndPath(S.Dc);
  EXPECT_TRUE(StrokeAndFillPath(S.Dc));
  EXPECT_EQ(S.At(8, 8), Red);
  // A DC with no bitmap selected has no pixels: nothing to do, quickly.
  HDC Bare = CreateCompatibleDC(nullptr);
  HBITMAP None = CreateBitmap(1, 1, 1, 1, nullptr);
  HGDIOBJ Old = SelectObject(Bare, None);
  BeginPath(Bare);
  Polygon(Bare, Tri, 3);
  EndPath(Bare);
  EXPECT_TRUE(FillPath(Bare));
  BeginPath(Bare);
  Polygon(Bare, Tri, 3);
  EndPath(Bare);
  HRGN R = PathToRegion(Bare);
  ASSERT_NE(R, nullptr);
  EXPECT_TRUE(PtInRegion(R, 0, 0));
  DeleteObject(R);
  SelectObject(Bare, Old);
  DeleteObject(None);
  DeleteDC(Bare);
  EXPECT_LT(T.Seconds(), 2.0);
}

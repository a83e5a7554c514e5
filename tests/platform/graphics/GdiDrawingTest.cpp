#include "GdiTestSupport.h"

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

namespace {

TEST(GdiLines, LeaveOutTheirEndPixel) {
  const struct {
    TPoint From, To, Between;
  } Cases[] = {
      {{1, 5}, {10, 5}, {5, 5}},   // right
      {{10, 6}, {1, 6}, {5, 6}},   // left
      {{3, 1}, {3, 12}, {3, 7}},   // down
      {{4, 12}, {4, 1}, {4, 7}},   // up
      {{1, 1}, {9, 9}, {5, 5}},    // diagonal
      {{12, 2}, {2, 7}, {8, 4}},   // shallow, leftwards
  };
  for (const auto& C : Cases) {
    TTestSurface S(16, 16);
    MoveToEx(S.Dc, C.From.X, C.From.Y);
    LineTo(S.Dc, C.To.X, C.To.Y);
    EXPECT_EQ(S.At(C.From.X, C.From.Y), Black) << C.From.X << "," << C.From.Y;
    EXPECT_EQ(S.At(C.Between.X, C.Between.Y), Black) << C.Between.X << "," << C.Between.Y;
    EXPECT_EQ(S.At(C.To.X, C.To.Y), White) << "end " << C.To.X << "," << C.To.Y;
    TPoint Pos;
    GetCurrentPositionEx(S.Dc, &Pos);
    EXPECT_EQ(Pos, C.To);
  }
}

TEST(GdiLines, PolylineJoinsWithoutGapsAndLeavesOutTheLastPoint) {
  TTestSurface S(12, 12);
  const TPoint P[] = {{1, 1}, {8, 1}, {8, 8}, {1, 8}};
  Polyline(S.Dc, P, 4);
  EXPECT_EQ(S.At(8, 1), Black);  // inner corners are drawn by the next segment
  EXPECT_EQ(S.At(8, 8), Black);
  EXPECT_EQ(S.At(1, 8), White);  // the last point
  EXPECT_EQ(S.At(1, 1), Black);
  // A polygon closes the figure, so every vertex is drawn.
  TTestSurface T(12, 12);
  TScopedBrush B(T.Dc, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
  Polygon(T.Dc, P, 4);
  EXPECT_EQ(T.At(1, 8), Black);
  EXPECT_EQ(T.At(1, 4), Black);
  EXPECT_EQ(T.At(4, 4), White);
}

TEST(GdiLines, WidthZeroAndOneDrawTheSamePixels) {
  const TPoint P[] = {{2, 3}, {17, 9}, {5, 18}, {14, 1}};
  TTestSurface A(20, 20), B(20, 20);
  {
    TScopedPen Pen(A.Dc, CreatePen(PS_SOLID, 0, Black));
    Polyline(A.Dc, P, 4);
  }
  {
    TScopedPen Pen(B.Dc, CreatePen(PS_SOLID, 1, Black));
    Polyline(B.Dc, P, 4);
  }
  EXPECT_EQ(A.Picture(), B.Picture());
  EXPECT_NE(A.Picture().find('#'), std::string::npos);
}

TEST(GdiLines, NothingIsAntiAliased) {
  TTestSurface S(40, 40);
  TScopedPen Pen(S.Dc, CreatePen(PS_SOLID, 5, Red));
  TScopedBrush Br(S.Dc, CreateSolidBrush(Blue));
  MoveToEx(S.Dc, 3, 5);
  LineTo(S.Dc, 37, 29);
  Ellipse(S.Dc, 5, 20, 30, 38);
  for (Integer Y = 0; Y < 40; ++Y)
    for (Integer X = 0; X < 40; ++X) {
      const COLORREF C = S.At(X, Y);
      EXPECT_TRUE(C == White || C == Red || C == Blue) << X << "," << Y << " " << std::hex << C;
    }
}

TEST(GdiShapes, RectangleAndEllipseLeaveOutRightAndBottomEdges) {
  TTestSurface S(20, 20);
  TScopedPen Pen(S.Dc, CreatePen(PS_SOLID, 1, Red));
  TScopedBrush Br(S.Dc, CreateSolidBrush(Blue));
  Rectangle(S.Dc, 2, 3, 9, 8);
  const struct {
    Integer X, Y;
    COLORREF C;
  } Rect[] = {{2, 3, Red}, {8, 3, Red}, {8, 7, Red}, {2, 7, Red}, {5, 5, Blue}, {3, 4, Blue},
              {9, 5, White}, {5, 8, White}, {1, 5, White}, {5, 2, White}};
  for (const auto& P : Rect) EXPECT_EQ(S.At(P.X, P.Y), P.C) << "rectangle " << P.X << "," << P.Y;

  TTestSurface E(20, 20);
  TScopedPen EPen(E.Dc, CreatePen(PS_SOLID, 1, Red));
  TScopedBrush EBr(E.Dc, CreateSolidBrush(Blue));
  Ellipse(E.Dc, 0, 0, 11, 11);
  const struct {
    Integer X, Y;
    COLORREF C;
  } Ell[] = {{0, 5, Red}, {10, 5, Red}, {5, 0, Red}, {5, 10, Red}, {5, 5, Blue},
             {11, 5, White}, {5, 11, White}, {0, 0, White}, {10, 10, White}};
  for (const auto& P : Ell) EXPECT_EQ(E.At(P.X, P.Y), P.C) << "ellipse " << P.X << "," << P.Y;
  EXPECT_EQ(E.InkBox(), (TRect{0, 0, 11, 11}));
}

TEST(GdiShapes, ThinAndClippedRectanglesPaintEachPixelOnce) {
  // Under an xor pen a pixel painted twice would turn back to white.
  const struct {
    TRect Box;
    std::vector<TPoint> Border, Inside, Outside;
  } Cases[] = {
      {{2, 2, 4, 8}, {{2, 2}, {3, 5}, {2, 7}, {3, 7}}, {}, {{4, 5}, {2, 8}}},           // two pixels wide
      {{5, 1, 6, 4}, {{5, 1}, {5, 3}}, {}, {{6, 2}, {5, 4}}},                            // one pixel wide
      {{-5, 3, 6, 9}, {{5, 3}, {5, 8}, {0, 3}, {0, 8}}, {{0, 5}, {4, 7}}, {{6, 5}, {0, 9}}},  // beyond the left edge
      {{7, 7, 20, 20}, {{7, 7}, {11, 7}, {7, 11}}, {{8, 8}, {11, 11}}, {{6, 8}}},        // beyond right and bottom
  };
  for (const auto& C : Cases) {
    TTestSurface S(12, 12);
    TScopedPen Pen(S.Dc, CreatePen(PS_SOLID, 1, Red));
    TScopedBrush Br(S.Dc, CreateSolidBrush(Blue));
    SetROP2(S.Dc, R2_XORPEN);
    Rectangle(S.Dc, C.Box.Left, C.Box.Top, C.Box.Right, C.Box.Bottom);
    for (TPoint P : C.Border) EXPECT_EQ(S.At(P.X, P.Y), White ^ Red) << C.Box.Left << " border " << P.X << "," << P.Y;
    for (TPoint P : C.Inside) EXPECT_EQ(S.At(P.X, P.Y), White ^ Blue) << C.Box.Left << " inside " << P.X << "," << P.Y;
    for (TPoint P : C.Outside) EXPECT_EQ(S.At(P.X, P.Y), White) << C.Box.Left << " outside " << P.X << "," << P.Y;
  }
}

TEST(GdiShapes, NullPenRectangleFillsOnePixelLess) {
  TTestSurface S(12, 12);
  TScopedPen Pen(S.Dc, static_cast<HPEN>(GetStockObject(NULL_PEN)));
  TScopedBrush Br(S.Dc, CreateSolidBrush(Blue));
  Rectangle(S.Dc, 1, 1, 6, 6);
  EXPECT_EQ(S.InkBox(), (TRect{1, 1, 5, 5}));
}

TEST(GdiRop2, AllSixteenModesOnPenAndDestinationBits) {
  // Pen bits 1100 and destination bits 1010 in every nibble: mode m leaves
  // the nibble pattern m - 1, so mode m gives 0x11 * (m - 1) per channel.
  const COLORREF Expected[16] = {0x000000, 0x111111, 0x222222, 0x333333, 0x444444, 0x555555,
                                 0x666666, 0x777777, 0x888888, 0x999999, 0xAAAAAA, 0xBBBBBB,
                                 0xCCCCCC, 0xDDDDDD, 0xEEEEEE, 0xFFFFFF};
  for (Integer Mode = R2_BLACK; Mode <= R2_WHITE; ++Mode) {
    TTestSurface S(8, 8, 0xAAAAAA);
    TScopedPen Pen(S.Dc, CreatePen(PS_SOLID, 1, 0xCCCCCC));
    SetROP2(S.Dc, Mode);
    MoveToEx(S.Dc, 1, 2);
    LineTo(S.Dc, 6, 2);
    EXPECT_EQ(S.At(3, 2), Expected[Mode - 1]) << "mode " << Mode;
    EXPECT_EQ(S.At(3, 3), 0xAAAAAAu) << "mode " << Mode;
  }
}

// Draws once, then again, and expects the background back pixel for pixel.
void ExpectSelfErasing(Integer Mode, const char* What, void (*Draw)(HDC)) {
  TTestSurface S(40, 40);
  // A background with several colours, so that xor is visible everywhere.
  for (Integer Y = 0; Y < 40; ++Y)
    for (Integer X = 0; X < 40; ++X) SetPixel(S.Dc, X, Y, RGB(X * 6, Y * 6, (X * Y) & 0xFF));
  const std::string Before = S.Picture(0x123456);
  std::vector<COLORREF> Pixels;
  for (Integer Y = 0; Y < 40; ++Y)
    for (Integer X = 0; X < 40; ++X) Pixels.push_back(S.At(X, Y));
  SetROP2(S.Dc, Mode);
  Draw(S.Dc);
  bool Changed = false;
  for (Integer Y = 0; Y < 40; ++Y)
    for (Integer X = 0; X < 40; ++X) Changed |= S.At(X, Y) != Pixels[static_cast<size_t>(Y * 40 + X)];
  EXPECT_TRUE(Changed) << What << " drew nothing";
  Draw(S.Dc);
  for (Integer Y = 0; Y < 40; ++Y)
    for (Integer X = 0; X < 40; ++X)
      ASSERT_EQ(S.At(X, Y), Pixels[static_cast<size_t>(Y * 40 + X)]) << What << " mode " << Mode << " at " << X << "," << Y;
}

TEST(GdiRop2, XorAndNotXorPensEraseThemselves) {
  const struct {
    const char* Name;
    void (*Draw)(HDC);
  } Shapes[] = {
      {"polyline", [](HDC D) {
         TScopedPen P(D, CreatePen(PS_SOLID, 1, 0x00FF80));
         const TPoint Pts[] = {{2, 2}, {30, 5}, {5, 30}, {35, 35}, {2, 2}};
         Polyline(D, Pts, 5);
       }},
      {"rubber band", [](HDC D) {
         TScopedPen P(D, CreatePen(PS_DOT, 1, 0x00FF00));
         TScopedBrush B(D, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
         Rectangle(D, 3, 4, 33, 28);
       }},
      {"filled ellipse", [](HDC D) {
         TScopedPen P(D, CreatePen(PS_SOLID, 1, 0x0000FF));
         TScopedBrush B(D, CreateSolidBrush(0xFF00FF));
         Ellipse(D, 5, 5, 36, 30);
       }},
      {"wide line", [](HDC D) {
         TScopedPen P(D, CreatePen(PS_SOLID, 7, 0xFF8000));
         MoveToEx(D, 4, 30);
         LineTo(D, 34, 8);
       }},
      {"filled polygon", [](HDC D) {
         TScopedPen P(D, CreatePen(PS_SOLID, 1, 0x00FFFF));
         TScopedBrush B(D, CreateHatchBrush(HS_DIAGCROSS, 0x808080));
         const TPoint Pts[] = {{2, 20}, {20, 2}, {38, 20}, {20, 38}, {10, 10}};
         Polygon(D, Pts, 5);
       }},
      {"pie", [](HDC D) {
         TScopedPen P(D, CreatePen(PS_SOLID, 1, 0x00FFFF));
         TScopedBrush B(D, CreateSolidBrush(0x404040));
         Pie(D, 2, 2, 38, 38, 38, 20, 20, 2);
       }},
  };
  for (Integer Mode : {R2_XORPEN, R2_NOTXORPEN, R2_NOT})
    for (const auto& Sh : Shapes) ExpectSelfErasing(Mode, Sh.Name, Sh.Draw);
}

TEST(GdiArcs, RunCounterClockwiseFromTheStartRay) {
  // A circle in the box (0,0)-(21,21), centre (10,10). From the ray east to
  // the ray north counter-clockwise is the upper-right quarter.
  const struct {
    Integer Direction;
    TPoint On, Off;
  } Cases[] = {
      {AD_COUNTERCLOCKWISE, {17, 3}, {17, 17}},
      {AD_CLOCKWISE, {17, 17}, {17, 3}},
  };
  // Clockwise from east to north is the other three quarters.
  for (const auto& C : Cases) {
    TTestSurface S(24, 24);
    SetArcDirection(S.Dc, C.Direction);
    Arc(S.Dc, 0, 0, 21, 21, 20, 10, 10, 0);
    const TRect Near{C.On.X - 1, C.On.Y - 1, C.On.X + 2, C.On.Y + 2};
    bool Found = false;
    for (Integer Y = Near.Top; Y < Near.Bottom; ++Y)
      for (Integer X = Near.Left; X < Near.Right; ++X) Found |= S.At(X, Y) == Black;
    EXPECT_TRUE(Found) << "direction " << C.Direction;
    for (Integer Y = C.Off.Y - 1; Y <= C.Off.Y + 1; ++Y)
      for (Integer X = C.Off.X - 1; X <= C.Off.X + 1; ++X)
        EXPECT_EQ(S.At(X, Y), White) << "direction " << C.Direction << " at " << X << "," << Y;
    // Counter-clockwise the arc stays right of the centre; clockwise it
    // runs round through the south and west.
    EXPECT_EQ(S.At(0, 10), C.Direction == AD_COUNTERCLOCKWISE ? White : Black);
  }
}

TEST(GdiShapes, PieFillsItsSectorOnly) {
  TTestSurface S(24, 24);
  TScopedBrush B(S.Dc, CreateSolidBrush(Blue));
  Pie(S.Dc, 0, 0, 21, 21, 20, 10, 10, 0);  // upper-right quarter
  EXPECT_EQ(S.At(14, 6), Blue);
  EXPECT_EQ(S.At(6, 14), White);
  EXPECT_EQ(S.At(6, 6), White);
  EXPECT_EQ(S.At(14, 14), White);
}

TEST(GdiBrushes, MonochromePatternTakesTextColourForZeroBits) {
  // Rows alternate 0xF0 / 0x0F: the left half of row 0 is 1 bits.
  const Byte Bits[16] = {0xF0, 0, 0x0F, 0, 0xF0, 0, 0x0F, 0, 0xF0, 0, 0x0F, 0, 0xF0, 0, 0x0F, 0};
  HBITMAP Pattern = CreateBitmap(8, 8, 1, 1, Bits);
  TTestSurface S(16, 16);
  SetTextColor(S.Dc, Red);
  SetBkColor(S.Dc, Blue);
  HBRUSH Brush = CreatePatternBrush(Pattern);
  FillRect(S.Dc, {0, 0, 16, 16}, Brush);
  EXPECT_EQ(S.At(0, 0), Blue);  // 1 bit: background colour
  EXPECT_EQ(S.At(5, 0), Red);   // 0 bit: text colour
  EXPECT_EQ(S.At(0, 1), Red);
  EXPECT_EQ(S.At(5, 1), Blue);
  EXPECT_EQ(S.At(8, 0), Blue);  // tiles
  // A monochrome bitmap blitted onto colour follows the same rule.
  HDC Mono = CreateCompatibleDC(S.Dc);
  HGDIOBJ Old = SelectObject(Mono, Pattern);
  BitBlt(S.Dc, 0, 8, 8, 8, Mono, 0, 0, SRCCOPY);
  EXPECT_EQ(S.At(0, 8), Blue);
  EXPECT_EQ(S.At(5, 8), Red);
  SelectObject(Mono, Old);
  DeleteDC(Mono);
  DeleteObject(Brush);
  DeleteObject(Pattern);
}

TEST(GdiBrushes, HatchesFollowTheBackgroundMode) {
  TTestSurface S(16, 8, Green);
  {
    TScopedBrush B(S.Dc, CreateHatchBrush(HS_HORIZONTAL, Red));
    TScopedPen P(S.Dc, static_cast<HPEN>(GetStockObject(NULL_PEN)));
    SetBkColor(S.Dc, Blue);
    SetBkMode(S.Dc, OPAQUE);
    Rectangle(S.Dc, 0, 0, 9, 9);
    SetBkMode(S.Dc, TRANSPARENT);
    Rectangle(S.Dc, 8, 0, 17, 9);
  }
  EXPECT_EQ(S.At(3, 0), Red);
  EXPECT_EQ(S.At(3, 3), Blue);
  EXPECT_EQ(S.At(11, 0), Red);
  EXPECT_EQ(S.At(11, 3), Green);
}

TEST(GdiBrushes, DcBrushAndPenTakeTheirColoursAtDrawingTime) {
  TTestSurface S(10, 10);
  SelectObject(S.Dc, GetStockObject(DC_BRUSH));
  SelectObject(S.Dc, GetStockObject(DC_PEN));
  SetDCBrushColor(S.Dc, Green);
  SetDCPenColor(S.Dc, Red);
  Rectangle(S.Dc, 0, 0, 6, 6);
  EXPECT_EQ(S.At(0, 0), Red);
  EXPECT_EQ(S.At(2, 2), Green);
  SelectObject(S.Dc, GetStockObject(BLACK_PEN));
  SelectObject(S.Dc, GetStockObject(WHITE_BRUSH));
}

TEST(GdiPens, StylesDashAndExtendedPensKeepCapsAndUserDashes) {
  // Cosmetic alternate: every other pixel.
  TTestSurface S(20, 6);
  LOGBRUSH Lb{BS_SOLID, Black, 0};
  {
    TScopedPen P(S.Dc, ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, Lb));
    MoveToEx(S.Dc, 0, 1);
    LineTo(S.Dc, 20, 1);
  }
  for (Integer X = 0; X < 8; ++X) EXPECT_EQ(S.At(X, 1), X % 2 ? White : Black) << X;
  // Geometric width 1 with the dash pattern (0, 4): one dot every 4 pixels.
  const Cardinal Dots[] = {0, 4};
  {
    TScopedPen P(S.Dc, ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE, 1, Lb, 2, Dots));
    MoveToEx(S.Dc, 0, 3);
    LineTo(S.Dc, 20, 3);
  }
  for (Integer X = 0; X < 12; ++X) EXPECT_EQ(S.At(X, 3), X % 4 ? White : Black) << X;
  // Width 3 flat caps end at the end point; round caps reach beyond it.
  TTestSurface W(30, 20);
  {
    TScopedPen P(W.Dc, ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, 3, Lb));
    MoveToEx(W.Dc, 5, 5);
    LineTo(W.Dc, 20, 5);
  }
  EXPECT_EQ(W.InkBox(), (TRect{5, 4, 20, 7}));
  {
    TScopedPen P(W.Dc, ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND, 3, Lb));
    MoveToEx(W.Dc, 5, 15);
    LineTo(W.Dc, 20, 15);
  }
  EXPECT_EQ(W.At(4, 15), Black);
  EXPECT_EQ(W.At(20, 15), Black);
}

TEST(GdiFill, PolyFillModesDifferOnlyInOverlaps) {
  // A five-pointed star: its centre is inside for winding, outside for alternate.
  const TPoint Star[] = {{20, 2}, {31, 36}, {2, 14}, {38, 14}, {9, 36}};
  const struct {
    Integer Mode;
    COLORREF Centre;
  } Cases[] = {{ALTERNATE, White}, {WINDING, Blue}};
  for (const auto& C : Cases) {
    TTestSurface S(40, 40);
    TScopedPen P(S.Dc, static_cast<HPEN>(GetStockObject(NULL_PEN)));
    TScopedBrush B(S.Dc, CreateSolidBrush(Blue));
    SetPolyFillMode(S.Dc, C.Mode);
    Polygon(S.Dc, Star, 5);
    EXPECT_EQ(S.At(20, 20), C.Centre) << "mode " << C.Mode;
    EXPECT_EQ(S.At(20, 8), Blue);  // a point of the star
  }
}

TEST(GdiFill, FloodFillStopsAtTheBorderColour) {
  TTestSurface S(20, 20);
  TScopedPen P(S.Dc, CreatePen(PS_SOLID, 1, Red));
  TScopedBrush Nb(S.Dc, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
  Rectangle(S.Dc, 2, 2, 12, 12);
  HBRUSH Fill = CreateSolidBrush(Green);
  SelectObject(S.Dc, Fill);
  EXPECT_TRUE(FloodFill(S.Dc, 5, 5, Red));
  SelectObject(S.Dc, GetStockObject(NULL_BRUSH));
  DeleteObject(Fill);
  EXPECT_EQ(S.At(5, 5), Green);
  EXPECT_EQ(S.At(10, 10), Green);
  EXPECT_EQ(S.At(2, 2), Red);
  EXPECT_EQ(S.At(15, 15), White);
}


// Wide segments drawn one LineTo after another (a chart's line printed at a
// larger scale) give the pixels of the same segments drawn as two-point
// polylines: round, square and flat ends, a clip, steps of every direction,
// zero-length steps and steps leaving the picture.
TEST(GdiLines, WideLineToStepsGiveThePixelsOfEachSegment) {
  const struct {
    const char* Name;
    std::function<HPEN()> Pen;
    Integer Scale;  // tenths
  } Pens[] = {
      {"plain pen of 1 at 31/10", [] { return CreatePen(PS_SOLID, 1, Blue); }, 31},
      {"plain pen of 2 at 31/10", [] { return CreatePen(PS_SOLID, 2, Red); }, 31},
      {"plain pen of 2, unscaled", [] { return CreatePen(PS_SOLID, 2, Red); }, 10},
      {"plain pen of 5, unscaled", [] { return CreatePen(PS_SOLID, 5, Red); }, 10},
      {"flat ends", [] { return ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, 2, LOGBRUSH{BS_SOLID, Green, 0}); },
       31},
      {"square ends", [] { return ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_SQUARE, 1, LOGBRUSH{BS_SOLID, Black, 0}); },
       31},
  };
  std::mt19937 Random(3);
  std::uniform_int_distribution<Integer> Step(-6, 6), Start(-5, 70);
  std::vector<TPoint> Points{{10, 10}};
  for (Integer I = 0; I < 600; ++I) {
    TPoint P = Points.back();
    if (I % 50 == 0) P = {Start(Random), Start(Random)};
    else P = {P.X + Step(Random) * (I % 7 == 0 ? 0 : 1), P.Y + Step(Random)};
    Points.push_back(P);
  }
  for (const auto& C : Pens) {
    SCOPED_TRACE(C.Name);
    TTestSurface Steps(200, 200), Segments(200, 200);
    for (TTestSurface* S : {&Steps, &Segments}) {
      SetMapMode(S->Dc, MM_ANISOTROPIC);
      SetWindowExtEx(S->Dc, 10, 10);
      SetViewportExtEx(S->Dc, C.Scale, C.Scale);
      SelectObject(S->Dc, C.Pen());
      HRGN Clip = CreateRectRgn(8, 8, 190, 150);
      SelectClipRgn(S->Dc, Clip);
      DeleteObject(Clip);
    }
    MoveToEx(Steps.Dc, Points[0].X, Points[0].Y);
    for (size_t I = 1; I < Points.size(); ++I) {
      LineTo(Steps.Dc, Points[I].X, Points[I].Y);
      const TPoint Two[] = {Points[I - 1], Points[I]};
      if (Two[0] == Two[1]) {
        MoveToEx(Segments.Dc, Two[0].X, Two[0].Y);
        LineTo(Segments.Dc, Two[1].X, Two[1].Y);  // a dot: no two-point polyline form
      } else {
        Polyline(Segments.Dc, Two, 2);
      }
    }
    Integer Differ = 0, Inked = 0;
    for (Integer Y = 0; Y < 200; ++Y)
      for (Integer X = 0; X < 200; ++X) {
        Differ += Steps.At(X, Y) != Segments.At(X, Y);
        Inked += Segments.At(X, Y) != White;
      }
    EXPECT_EQ(Differ, 0);
    EXPECT_GT(Inked, 2000);
    for (TTestSurface* S : {&Steps, &Segments}) DeleteObject(SelectObject(S->Dc, GetStockObject(BLACK_PEN)));
  }
}

}  // namespace

// Slivers shorter than a pixel, at eighths of a pixel: a row is filled when
// its centre line lies in the sliver's [top, bottom), whether or not the
// sliver reaches a second row centre, alone or beside a taller figure.
TEST(GdiShapes, SliversBetweenRowCentresFillOnlyTheRowsTheyCross) {
  for (const Integer Height : {1, 4, 7, 8, 9}) {
    for (Integer Top = 0; Top < 24; ++Top) {
      TTestSurface S(20, 12);
      SetGraphicsMode(S.Dc, GM_ADVANCED);
      XFORM X{};
      X.eM11 = X.eM22 = 0.125f;  // logical units are eighths of a pixel
      SetWorldTransform(S.Dc, X);
      SelectObject(S.Dc, GetStockObject(NULL_PEN));
      HBRUSH Brush = CreateSolidBrush(Black);
      HGDIOBJ Old = SelectObject(S.Dc, Brush);
      const Integer T = 8 + Top, B = 8 + Top + Height;
      // A sliver, and a figure three pixels tall further right, one call.
      const TPoint Points[8] = {{16, T}, {64, T}, {64, B}, {16, B}, {96, 8}, {128, 8}, {128, 32}, {96, 32}};
      const Integer Counts[2] = {4, 4};
      PolyPolygon(S.Dc, Points, Counts, 2);
      SelectObject(S.Dc, Old);
      DeleteObject(Brush);
      const XFORM Identity{1, 0, 0, 1, 0, 0};
      SetWorldTransform(S.Dc, Identity);  // pixels are read in device units
      for (Integer Y = 0; Y < 6; ++Y) {
        const bool Crossed = T <= 8 * Y + 4 && 8 * Y + 4 < B;  // the centre y + 0.5 within [top, bottom)
        EXPECT_EQ(S.At(4, Y) == Black, Crossed) << "sliver " << T << ".." << B << " eighths, row " << Y;
        EXPECT_EQ(S.At(14, Y) == Black, Y >= 1 && Y < 4) << "sliver " << T << ".." << B << ", beside it, row " << Y;
      }
    }
  }
}

// Points repeated in a styled thin polyline (a long arc shrunk to a few
// pixels repeats most) add no pixel and do not move the dash pattern.
TEST(GdiLines, RepeatedPointsAddNothingAndKeepTheDashPhase) {
  const std::vector<TPoint> Plain = {{1, 1}, {30, 1}, {30, 9}, {3, 17}, {33, 19}};
  std::vector<TPoint> Repeated;
  for (const TPoint& P : Plain)
    for (Integer K = 0; K < 3; ++K) Repeated.push_back(P);
  for (const Integer Style : {PS_SOLID, PS_DOT, PS_DASHDOT}) {
    TTestSurface A(40, 24), B(40, 24);
    const std::pair<TTestSurface*, const std::vector<TPoint>*> Runs[] = {{&A, &Plain}, {&B, &Repeated}};
    for (const auto& [Surface, Points] : Runs) {
      HPEN Pen = CreatePen(Style, 0, Black);
      HGDIOBJ Old = SelectObject(Surface->Dc, Pen);
      Polyline(Surface->Dc, Points->data(), static_cast<Integer>(Points->size()));
      SelectObject(Surface->Dc, Old);
      DeleteObject(Pen);
    }
    EXPECT_EQ(A.Picture(), B.Picture()) << "pen style " << Style;
    EXPECT_NE(A.InkBox().Right, -1);
  }
}

// Thin polylines lying inside a visible area of one rectangle are stepped
// without the area being looked at again: the same pixels as where a clip
// of two rectangles makes every segment go through it (the clip leaves out
// a column no line reaches), for lines wholly inside, crossing the edge,
// and closed, with each mix.
TEST(GdiLines, PolylinesInsideOneRectangleStepAsThroughAClipOfTwo) {
  // Walks of short steps (an isoline's are a pixel or a few) and of long ones.
  std::mt19937 Random(5);
  std::uniform_int_distribution<Integer> X(-6, 38), Y(-6, 45), Short(-3, 3);
  std::vector<TPoint> Points;
  std::vector<Integer> Counts;
  for (int Line = 0; Line < 80; ++Line) {
    const Integer N = 2 + Line % 7;
    TPoint P{X(Random), Y(Random)};
    for (Integer K = 0; K < N; ++K) {
      Points.push_back(P);
      const Integer Dx = Short(Random), Dy = Short(Random);
      P = Line % 2 ? TPoint{X(Random), Y(Random)}
                   : TPoint{std::clamp<Integer>(P.X + Dx, 0, 38), std::clamp<Integer>(P.Y + Dy, 0, 39)};
    }
    Counts.push_back(N);
  }
  for (const Integer Rop : {R2_COPYPEN, R2_XORPEN}) {
    TTestSurface One(40, 40), Two(40, 40);
    HRGN Top = CreateRectRgn(0, 0, 40, 17), Bottom = CreateRectRgn(0, 17, 39, 40);
    CombineRgn(Top, Top, Bottom, RGN_OR);
    SelectClipRgn(Two.Dc, Top);
    for (TTestSurface* S : {&One, &Two}) {
      SetROP2(S->Dc, Rop);
      TScopedPen Pen(S->Dc, CreatePen(PS_SOLID, 0, Red));
      PolyPolyline(S->Dc, Points.data(), Counts.data(), static_cast<Integer>(Counts.size()));
      TScopedBrush Hollow(S->Dc, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
      Polygon(S->Dc, Points.data() + 3, 5);
    }
    SelectClipRgn(Two.Dc, nullptr);  // pixels outside a clip are not read
    DeleteObject(Top);
    DeleteObject(Bottom);
    EXPECT_EQ(One.Picture(), Two.Picture()) << "raster operation " << Rop;
    EXPECT_NE(One.InkBox().Right, -1);
  }
}

// A fan of thin wedges whose edges run far beyond both sides of a small
// picture (a band's dashes converging on a centre, zoomed in): each pixel
// filled where its centre lies inside by the fill mode's rule, the crossings
// beside the picture counted as though it reached them.
TEST(GdiFill, FiguresReachingFarBesideThePictureFillByTheRule) {
  const Integer W = 48, H = 32;
  const double CX = 23.3, CY = 15.7, Reach = 20011.0;
  std::vector<TPoint> Points;
  std::vector<Integer> Counts;
  std::vector<std::vector<std::pair<double, double>>> Figures;
  const double Pi = 3.14159265358979323846;
  for (int K = 0; K < 180; ++K) {
    // Wedges that overlap their neighbours (a winding fill fills them once,
    // an alternate one leaves the overlaps out), every fifth turning the
    // other way round.
    const double A0 = 2 * Pi * K / 180 + 0.0011, A1 = A0 + 2 * Pi / 120;
    std::vector<std::pair<double, double>> F = {{CX + 0.37 * std::cos(A0 + 1), CY + 0.37 * std::sin(A0 + 1)},
                                                {CX + Reach * std::cos(A0), CY + Reach * std::sin(A0)},
                                                {CX + Reach * std::cos(A1), CY + Reach * std::sin(A1)}};
    if (K % 5 == 0) std::reverse(F.begin(), F.end());
    for (auto& P : F) {
      P = {std::round(P.first), std::round(P.second)};
      Points.push_back({static_cast<Integer>(P.first), static_cast<Integer>(P.second)});
    }
    Counts.push_back(3);
    Figures.push_back(F);
  }
  // The winding number of the figures about a point.
  auto WindingAt = [&](double X, double Y, bool Parity) {
    int Sum = 0;
    for (const auto& F : Figures)
      for (size_t I = 0; I < F.size(); ++I) {
        const auto &A = F[I], &B = F[(I + 1) % F.size()];
        if ((A.second <= Y) == (B.second <= Y)) continue;
        const double XCross = A.first + (Y - A.second) * (B.first - A.first) / (B.second - A.second);
        if (XCross < X) Sum += Parity ? 1 : (B.second > A.second ? 1 : -1);
      }
    return Sum;
  };
  for (const Integer Mode : {WINDING, ALTERNATE}) {
    TTestSurface S(W, H);
    TScopedPen P(S.Dc, static_cast<HPEN>(GetStockObject(NULL_PEN)));
    TScopedBrush B(S.Dc, CreateSolidBrush(Blue));
    SetPolyFillMode(S.Dc, Mode);
    PolyPolygon(S.Dc, Points.data(), Counts.data(), static_cast<Integer>(Counts.size()));
    Integer Wrong = 0, Filled = 0;
    for (Integer Y = 0; Y < H; ++Y)
      for (Integer X = 0; X < W; ++X) {
        const int N = WindingAt(X + 0.5, Y + 0.5, Mode == ALTERNATE);
        const bool Inside = Mode == ALTERNATE ? N % 2 != 0 : N != 0;
        Filled += Inside;
        Wrong += Inside != (S.At(X, Y) == Blue);
      }
    EXPECT_EQ(Wrong, 0) << "mode " << Mode;
    EXPECT_GT(Filled, W * H / 4) << "mode " << Mode;
    EXPECT_LT(Filled, W * H) << "mode " << Mode;
  }
}

// A fan of wedges seen far from its centre (a deep zoom into a band's
// dashes fanned about their centres): nearly every crossing of a row lies
// beside the picture. Those are counted on the picture's edge columns and
// not put in column order with the ones inside: the fill orders about as
// many crossings as its twin, the few wedges that reach the picture, and
// paints the same pixels. Ordered with the rest, they were some hundred
// times as many (a repaint of seconds where the twin takes a blink).
TEST(GdiFill, CrossingsBesideThePictureAreNotOrderedWithThoseInside) {
  const Integer W = 64, H = 32;
  const double CX = -3000.0, CY = 16.3, Reach = 20000.0;
  const double Pi = 3.14159265358979323846;
  using TFigure = std::vector<TPoint>;
  std::vector<TFigure> Fan, Twin;
  for (int K = 0; K < 2000; ++K) {
    // Wedges over 60 degrees that overlap their neighbours, every fifth the
    // other way round.
    const double A0 = Pi / 3 * (K / 2000.0 - 0.5) + 0.00013, A1 = A0 + Pi / 3 / 1300;
    TFigure F;
    for (const auto& [X, Y] : {std::pair{CX + 0.6 * std::cos(A0 + 1), CY + 0.6 * std::sin(A0 + 1)},
                               std::pair{CX + Reach * std::cos(A0), CY + Reach * std::sin(A0)},
                               std::pair{CX + Reach * std::cos(A1), CY + Reach * std::sin(A1)}})
      F.push_back({static_cast<Integer>(std::lround(X)), static_cast<Integer>(std::lround(Y))});
    if (K % 5 == 0) std::reverse(F.begin(), F.end());
    // The twin takes the wedges that span a column of the picture on the
    // centre line of one of its rows.
    bool Reaches = false;
    for (Integer Row = 0; Row < H && !Reaches; ++Row) {
      const double Y = Row + 0.5;
      double X0 = 1e300, X1 = -1e300;
      for (size_t I = 0; I < F.size(); ++I) {
        const TPoint &A = F[I], &B = F[(I + 1) % F.size()];
        if ((A.Y <= Y) == (B.Y <= Y)) continue;
        const double X = A.X + (Y - A.Y) * (B.X - A.X) / static_cast<double>(B.Y - A.Y);
        X0 = std::min(X0, X), X1 = std::max(X1, X);
      }
      Reaches = X0 <= W + 1 && X1 >= -1;
    }
    Fan.push_back(F);
    if (Reaches) Twin.push_back(F);
  }
  ASSERT_GT(Twin.size(), 2u);
  ASSERT_LT(Twin.size() * 20, Fan.size());
  // Fills the figures; answers the crossings ordered and the picture.
  const auto Fill = [&](const std::vector<TFigure>& Figures, Integer Mode, std::string& Picture) {
    std::vector<TPoint> Points;
    std::vector<Integer> Counts;
    for (const TFigure& F : Figures) {
      Points.insert(Points.end(), F.begin(), F.end());
      Counts.push_back(static_cast<Integer>(F.size()));
    }
    TTestSurface S(W, H);
    TScopedPen P(S.Dc, static_cast<HPEN>(GetStockObject(NULL_PEN)));
    TScopedBrush B(S.Dc, CreateSolidBrush(Blue));
    SetPolyFillMode(S.Dc, Mode);
    const Int64 Before = RegionWorkCount();
    PolyPolygon(S.Dc, Points.data(), Counts.data(), static_cast<Integer>(Counts.size()));
    const Int64 Work = RegionWorkCount() - Before;
    Picture = S.Picture();
    return Work;
  };
  for (const Integer Mode : {WINDING, ALTERNATE}) {
    SCOPED_TRACE(Mode == WINDING ? "winding" : "alternate");
    std::string FanPicture, TwinPicture;
    const Int64 FanWork = Fill(Fan, Mode, FanPicture);
    const Int64 TwinWork = Fill(Twin, Mode, TwinPicture);
    EXPECT_EQ(FanPicture, TwinPicture);
    EXPECT_NE(FanPicture.find('#'), std::string::npos);
    EXPECT_GT(TwinWork, 0);
    // A row of the fan may hold a crossing on an edge column where the
    // twin's holds none.
    EXPECT_LE(FanWork, 2 * TwinWork + 4 * H) << "the twin orders " << TwinWork;
  }
}

#include "platform/graphics/Gdi.h"
#include "platform/graphics/Graphics.h"

#include <gtest/gtest.h>

namespace {

// A line whose two ends meet: the original platform leaves a dot of a wide
// pen (shaped by the pen's end cap), and nothing of a one-pixel pen.
TEST(CanvasLineEnds, ZeroLengthLineOfAWidePenLeavesADot) {
  const struct {
    const char* Name;
    Cardinal Cap;    // PS_ENDCAP_* of an extended pen; ~0u: the canvas's own pen
    bool Corner;     // whether (X+3, Y+3) of a 7-pixel dot is covered
  } Cases[] = {{"plain pen", ~0u, false},
               {"round cap", PS_ENDCAP_ROUND, false},
               {"square cap", PS_ENDCAP_SQUARE, true}};
  for (const auto& C : Cases) {
    TBitmap B(30, 30);
    TCanvas* Cv = B.Canvas();
    if (C.Cap == ~0u) {
      Cv->Pen()->SetWidth(7);
    } else {
      LOGBRUSH Lb{BS_SOLID, 0, 0};
      Cv->Pen()->SetHandle(ExtCreatePen(PS_GEOMETRIC | PS_SOLID | C.Cap, 7, Lb, 0, nullptr));
    }
    Cv->MoveTo(15, 15);
    Cv->LineTo(15, 15);
    EXPECT_EQ(Cv->Pixels(15, 15), clBlack) << C.Name;
    EXPECT_EQ(Cv->Pixels(17, 15), clBlack) << C.Name;
    EXPECT_EQ(Cv->Pixels(15, 13), clBlack) << C.Name;
    EXPECT_EQ(Cv->Pixels(15, 20), clWhite) << C.Name << ": the dot is the pen's width across";
    EXPECT_EQ(Cv->Pixels(18, 18) == clBlack, C.Corner) << C.Name;
    EXPECT_EQ(Cv->PenPos(), (TPoint{15, 15})) << C.Name;
  }
  TBitmap B(10, 10);
  B.Canvas()->MoveTo(5, 5);
  B.Canvas()->LineTo(5, 5);
  for (Integer Y = 3; Y <= 7; ++Y)
    for (Integer X = 3; X <= 7; ++X) EXPECT_EQ(B.Canvas()->Pixels(X, Y), clWhite) << X << "," << Y;
}

// The same dot from the DC calls themselves, whatever draws through them.
TEST(CanvasLineEnds, ZeroLengthLinesOnTheDcLeaveTheSameDot) {
  const struct {
    const char* Name;
    Cardinal Cap;  // ~0u: a plain pen
    Integer Width;
    bool Dot;
  } Cases[] = {{"plain 7", ~0u, 7, true},
               {"square 7", PS_ENDCAP_SQUARE, 7, true},
               {"flat 7", PS_ENDCAP_FLAT, 7, false},
               {"plain 1", ~0u, 1, false}};
  for (const auto& C : Cases) {
    TBitmap Ref(30, 30);
    TBitmap B(30, 30);
    for (TBitmap* Bm : {&Ref, &B}) {
      HDC Dc = Bm->Canvas()->Handle();
      LOGBRUSH Lb{BS_SOLID, 0, 0};
      HPEN Pen = C.Cap == ~0u ? CreatePen(PS_SOLID, C.Width, 0)
                              : ExtCreatePen(PS_GEOMETRIC | PS_SOLID | C.Cap, static_cast<Cardinal>(C.Width), Lb, 0, nullptr);
      HGDIOBJ Old = SelectObject(Dc, Pen);
      if (Bm == &Ref) {
        MoveToEx(Dc, 15, 15, nullptr);
        LineTo(Dc, 15, 15);
      } else {
        const TPoint Same[] = {{15, 15}, {15, 15}, {15, 15}};
        Polyline(Dc, Same, 3);
      }
      SelectObject(Dc, Old);
      DeleteObject(Pen);
    }
    EXPECT_EQ(Ref.Canvas()->Pixels(15, 15) == clBlack, C.Dot) << C.Name;
    EXPECT_EQ(Ref.Canvas()->Pixels(12, 15) == clBlack, C.Dot) << C.Name;
    EXPECT_EQ(Ref.Canvas()->Pixels(15, 19), clWhite) << C.Name;
    for (Integer Y = 10; Y < 21; ++Y)
      for (Integer X = 10; X < 21; ++X)
        EXPECT_EQ(Ref.Canvas()->Pixels(X, Y), B.Canvas()->Pixels(X, Y)) << C.Name << " " << X << "," << Y;
  }
  // An xor pen paints the dot once: drawn twice it is gone.
  TBitmap B(30, 30);
  TCanvas* Cv = B.Canvas();
  Cv->Pen()->SetWidth(5);
  Cv->Pen()->SetMode(pmXor);
  Cv->Pen()->SetColor(clWhite);
  Cv->MoveTo(15, 15);
  Cv->LineTo(15, 15);
  EXPECT_EQ(Cv->Pixels(15, 15), clBlack);
  Cv->LineTo(15, 15);
  for (Integer Y = 10; Y < 21; ++Y)
    for (Integer X = 10; X < 21; ++X) EXPECT_EQ(Cv->Pixels(X, Y), clWhite) << X << "," << Y;
}

// Code that draws through the DC itself first asks the canvas to put its
// pen, brush and font into the DC.
TEST(CanvasLineEnds, RequiredStateSelectsTheToolsWithoutDrawing) {
  TBitmap B(10, 10);
  TCanvas* C = B.Canvas();
  C->Font()->SetColor(clRed);
  C->Brush()->SetColor(clBlue);
  C->Pen()->SetWidth(3);
  C->RequiredState();
  HDC Dc = C->Handle();
  EXPECT_EQ(GetCurrentObject(Dc, OBJ_FONT), C->Font()->Handle());
  EXPECT_EQ(GetCurrentObject(Dc, OBJ_PEN), C->Pen()->Handle());
  EXPECT_EQ(GetCurrentObject(Dc, OBJ_BRUSH), C->Brush()->Handle());
  EXPECT_EQ(GetTextColor(Dc), static_cast<COLORREF>(ColorToRGB(clRed)));
  EXPECT_EQ(C->Pixels(5, 5), clWhite) << "nothing was drawn";
  // A change afterwards is selected by the next call.
  C->Font()->SetColor(clLime);
  C->RequiredState();
  EXPECT_EQ(GetTextColor(Dc), static_cast<COLORREF>(ColorToRGB(clLime)));
}

}  // namespace

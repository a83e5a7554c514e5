// A small chart drawn the way the chart views draw: axes, a rotated axis
// title, a series, a filled area clipped to an ellipse, and an xor rubber band
// drawn and erased. The decisive pixels say each piece landed where it must.
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Snapshot(TCanvas* C, Integer W, Integer H) {
  std::string S;
  for (Integer Y = 0; Y < H; ++Y)
    for (Integer X = 0; X < W; ++X) S += std::to_string(C->Pixels(X, Y)) + ",";
  return S;
}

TEST(ChartPicture, AxesTitleClippedAreaAndRubberBand) {
  TBitmap B(200, 150);
  TCanvas* C = B.Canvas();
  HDC Dc = C->Handle();

  // Axes: a line leaves out its end pixel.
  C->Pen()->SetColor(clBlack);
  C->MoveTo(20, 130);
  C->LineTo(190, 130);
  C->MoveTo(20, 130);
  C->LineTo(20, 10);
  for (Integer X = 60; X <= 180; X += 40) {
    C->MoveTo(X, 130);
    C->LineTo(X, 134);
  }

  // Axis title turned 90 degrees counter-clockwise, running up along the axis.
  C->Font()->SetName("Arial");
  C->Font()->SetSize(9);
  C->Font()->SetOrientation(900);
  C->Brush()->SetStyle(bsClear);
  SetTextAlign(Dc, TA_BASELINE | TA_LEFT);
  C->TextOut(14, 125, "Resistivity");
  SetTextAlign(Dc, TA_TOP | TA_LEFT);
  C->Font()->SetOrientation(0);

  // The area under a series, clipped to an ellipse.
  HRGN Clip = CreateEllipticRgn(60, 30, 161, 111);
  SelectClipRgn(Dc, Clip);
  C->Pen()->SetStyle(psClear);
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(clBlue);
  C->Polygon({{40, 120}, {110, 10}, {180, 120}});
  SelectClipRgn(Dc, nullptr);
  DeleteObject(Clip);

  // The series itself.
  C->Pen()->SetStyle(psSolid);
  C->Pen()->SetColor(clRed);
  C->Polyline({{20, 120}, {60, 100}, {100, 115}, {140, 60}, {180, 90}});

  const struct {
    Integer X, Y;
    TColor Colour;
    const char* Why;
  } Pixels[] = {
      {100, 130, clBlack, "x axis"},
      {189, 130, clBlack, "x axis, last drawn pixel"},
      {190, 130, clWhite, "x axis end pixel left out"},
      {20, 11, clBlack, "y axis"},
      {20, 10, clWhite, "y axis end pixel left out"},
      {100, 133, clBlack, "tick"},
      {100, 134, clWhite, "tick end"},
      {110, 70, clBlue, "area inside the ellipse"},
      {62, 108, clWhite, "ellipse box corner: clipped away"},
      {45, 115, clWhite, "triangle outside the ellipse: clipped away"},
      {65, 70, clWhite, "ellipse outside the triangle"},
      {60, 100, clRed, "series vertex"},
      {40, 110, clRed, "series segment"},
      {180, 90, clWhite, "series end pixel left out"},
  };
  for (const auto& P : Pixels) EXPECT_EQ(C->Pixels(P.X, P.Y), P.Colour) << P.Why << " at " << P.X << "," << P.Y;

  // The title's ink stands left of the y axis and runs up the picture.
  TRect Ink{200, 150, -1, -1};
  for (Integer Y = 0; Y < 150; ++Y)
    for (Integer X = 0; X < 20; ++X)
      if (C->Pixels(X, Y) == clBlack) {
        Ink.Left = std::min(Ink.Left, X);
        Ink.Top = std::min(Ink.Top, Y);
        Ink.Right = std::max(Ink.Right, X + 1);
        Ink.Bottom = std::max(Ink.Bottom, Y + 1);
      }
  // Letters stand left of the baseline x = 14; only descenders reach right of it.
  EXPECT_LT(Ink.Left, 10);
  EXPECT_LE(Ink.Right, 19);
  EXPECT_LE(Ink.Bottom, 126);
  EXPECT_GT(Ink.Height(), 40);
  EXPECT_LT(Ink.Width(), 14);

  // A rubber band: xor, drawn and drawn again, leaves no trace.
  const std::string Before = Snapshot(C, 200, 150);
  C->Pen()->SetMode(pmXor);
  C->Pen()->SetColor(clWhite);
  C->Pen()->SetStyle(psDot);
  C->Brush()->SetStyle(bsClear);
  C->Rectangle(30, 20, 150, 100);
  EXPECT_EQ(C->Pixels(30, 20), clBlack) << "band corner drawn";
  EXPECT_NE(Snapshot(C, 200, 150), Before);
  C->Rectangle(30, 20, 150, 100);
  EXPECT_EQ(Snapshot(C, 200, 150), Before);
}

}  // namespace

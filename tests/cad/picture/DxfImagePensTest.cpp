// The drawing picture's pens: the dots of line types and the single pixels
// of lines that fall on one pixel take the entity's colour; a spline leader
// is painted along its vertices.
#include "cad/picture/DXFImage.h"
#include "platform/graphics/Gdi.h"
#include "tests/cad/io/DxfGroupWriter.h"
#include "tests/cad/picture/DxfPictureSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace {

// A drawing framed by points at (0, 0) and (100, 100), so that 100 x 100
// pixels show one unit a pixel (device y is 100 - y), with the line types
// DOT (a dot every 4 units) and DASHDOT (a dash of 6, a dot, 4 units
// apart).
std::string PenDrawing(const std::function<void(TDxfGroups&)>& Entities) {
  TDxfGroups W;
  W.Header("AC1015", "");
  W.G(0, "SECTION").G(2, "TABLES").G(0, "TABLE").G(2, "LTYPE").G(70, "2");
  W.G(0, "LTYPE").G(2, "DOT").G(70, "0").G(3, "Dot").G(72, "65").G(73, "2").G(40, "4").G(49, "0").G(74, "0");
  W.G(49, "-4").G(74, "0");
  W.G(0, "LTYPE").G(2, "DASHDOT").G(70, "0").G(3, "Dash dot").G(72, "65").G(73, "4").G(40, "14").G(49, "6");
  W.G(74, "0").G(49, "-4").G(74, "0").G(49, "0").G(74, "0").G(49, "-4").G(74, "0");
  W.G(0, "ENDTAB").G(0, "ENDSEC");
  W.BeginEntities();
  W.G(0, "POINT").G(8, "0").G(10, "0").G(20, "0");
  W.G(0, "POINT").G(8, "0").G(10, "100").G(20, "100");
  Entities(W);
  return W.EndSection().Eof().Text();
}

std::unique_ptr<TBitmap> PaintPens(TcdDXFImage& P) {
  auto B = std::make_unique<TBitmap>(101, 101);
  P.PaintInRect(B->Canvas(), TRect{0, 0, 101, 101});
  return B;
}

// The colours of the inked pixels of device row Y from X1 to X2, with their
// counts.
std::map<TColor, int> RowInk(TBitmap& B, int Y, int X1, int X2) {
  std::map<TColor, int> Counts;
  for (int X = X1; X <= X2; ++X) {
    const TColor C = B.Canvas()->Pixels(X, Y);
    if (C != clWhite) ++Counts[C];
  }
  return Counts;
}

constexpr TColor Red = 0x0000FF, Green = 0x00FF00;

TEST(DxfImagePens, LineTypeDotsTakeTheEntitysColour) {
  auto P = PictureOfDxfText(PenDrawing([](TDxfGroups& W) {
    W.G(0, "LINE").G(8, "0").G(6, "DOT").G(62, "1").G(10, "10").G(20, "70").G(11, "90").G(21, "70");
    W.G(0, "LINE").G(8, "0").G(6, "DASHDOT").G(62, "3").G(10, "10").G(20, "30").G(11, "90").G(21, "30");
  }));
  auto B = PaintPens(*P);
  const auto Dots = RowInk(*B, 30, 5, 95);
  ASSERT_EQ(Dots.size(), 1u) << "one colour along the dotted line";
  EXPECT_EQ(Dots.begin()->first, Red);
  EXPECT_GE(Dots.begin()->second, 15) << "a dot every 4 pixels";
  EXPECT_LE(Dots.begin()->second, 25);

  const auto DashDots = RowInk(*B, 70, 5, 95);
  ASSERT_EQ(DashDots.size(), 1u) << "dashes and dots alike";
  EXPECT_EQ(DashDots.begin()->first, Green);
  // The dots between the dashes: a single inked pixel with blank pixels
  // on either side.
  int Single = 0;
  for (int X = 6; X <= 94; ++X)
    if (B->Canvas()->Pixels(X, 70) == Green && B->Canvas()->Pixels(X - 1, 70) == clWhite &&
        B->Canvas()->Pixels(X + 1, 70) == clWhite)
      ++Single;
  EXPECT_GE(Single, 4);
}

TEST(DxfImagePens, LinesOnOnePixelTakeTheEntitysColour) {
  // Two ends on one pixel: a line (its own painter), a two-vertex polyline
  // (the point chain) and a dotted line (the dash pieces).
  auto P = PictureOfDxfText(PenDrawing([](TDxfGroups& W) {
    W.G(0, "LINE").G(8, "0").G(62, "1").G(10, "20").G(20, "50").G(11, "20.2").G(21, "50.1");
    W.G(0, "LWPOLYLINE").G(8, "0").G(62, "3").G(90, "2").G(70, "0").G(10, "50").G(20, "50").G(10, "50.2");
    W.G(20, "50.1");
    W.G(0, "LINE").G(8, "0").G(6, "DOT").G(62, "1").G(10, "80").G(20, "50").G(11, "80.2").G(21, "50");
  }));
  auto B = PaintPens(*P);
  EXPECT_EQ(B->Canvas()->Pixels(20, 50), Red);
  EXPECT_EQ(B->Canvas()->Pixels(50, 50), Green);
  EXPECT_EQ(B->Canvas()->Pixels(80, 50), Red);
}

TEST(DxfImagePens, ASplineLeaderIsPaintedAlongItsVertices) {
  // Vertices (10, 10), (50, 90), (90, 10): the path rises to the middle
  // vertex; a straight line from the first to the last would lie on y = 10.
  auto P = PictureOfDxfText(PenDrawing([](TDxfGroups& W) {
    W.G(0, "LEADER").G(8, "0").G(62, "1").G(71, "0").G(72, "1").G(76, "3");
    W.G(10, "10").G(20, "10").G(10, "50").G(20, "90").G(10, "90").G(20, "10");
  }));
  auto B = PaintPens(*P);
  auto InkNear = [&](int X, int Y) {
    for (int DY = -2; DY <= 2; ++DY)
      for (int DX = -2; DX <= 2; ++DX)
        if (B->Canvas()->Pixels(X + DX, Y + DY) != clWhite) return true;
    return false;
  };
  EXPECT_TRUE(InkNear(50, 10)) << "through the middle vertex";
  EXPECT_TRUE(InkNear(10, 90));
  EXPECT_TRUE(InkNear(90, 90));
  EXPECT_FALSE(InkNear(50, 90)) << "no straight line from the first vertex to the last";
  EXPECT_FALSE(InkNear(30, 90));
}

}  // namespace

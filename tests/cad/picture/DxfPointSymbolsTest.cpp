// Points drawn as a symbol (the drawing's $PDMODE and $PDSIZE) count in the
// layout's box at the symbol's box where it stands, and the picture paints
// each of them; points hidden ($PDMODE 1) stay out of the box.
#include "cad/picture/DXFImage.h"
#include "cad/picture/DrawingBackground.h"
#include "cad/model/entities/DXFCurves.h"
#include "platform/graphics/EmfRecords.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Metafile.h"
#include "platform/services/Printers.h"
#include "tests/cad/io/DxfGroupWriter.h"
#include "tests/cad/picture/DxfPictureSupport.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// A drawing of the header's point style and the given entities and blocks.
std::string PointsDrawing(int Mode, const std::string& Size, const std::function<void(TDxfGroups&)>& Entities,
                          const std::string& Blocks = {}) {
  TDxfGroups W;
  W.G(0, "SECTION").G(2, "HEADER").G(9, "$ACADVER").G(1, "AC1015");
  W.G(9, "$PDMODE").G(70, std::to_string(Mode)).G(9, "$PDSIZE").G(40, Size).G(0, "ENDSEC");
  if (!Blocks.empty()) W.G(0, "SECTION").G(2, "BLOCKS").Raw(Blocks).G(0, "ENDSEC");
  W.BeginEntities();
  Entities(W);
  return W.EndSection().Eof().Text();
}

void PointAt(TDxfGroups& W, double X, double Y) {
  W.G(0, "POINT").G(8, "0").G(10, TDxfGroups::Num(X)).G(20, TDxfGroups::Num(Y));
}

TCADBox3D LayoutBox(TcdDXFImage& P) {
  TCADBox3D Box;
  InitEmptyBox(Box);
  if (P.CurrentLayout) P.CurrentLayout->GetEntityBox(Box);
  return Box;
}

bool Holds(const TCADBox3D& Outer, const TCADBox3D& Inner) {
  const double E = 1e-9;
  return Outer.x1 <= Inner.x1 + E && Outer.x2 >= Inner.x2 - E && Outer.y2 <= Inner.y2 + E &&
         Outer.y1 >= Inner.y1 - E && Outer.z1 <= Inner.z1 + E && Outer.z2 >= Inner.z2 - E;
}

// The picture in a bitmap of W + 1 x H + 1 pixels, W x H pixels a box:
// the box's far edges fall on the last row and column.
std::unique_ptr<TBitmap> Painted(TcdDXFImage& P, int W = 400, int H = 300) {
  auto B = std::make_unique<TBitmap>(W + 1, H + 1);
  P.PaintInRect(B->Canvas(), TRect{0, 0, W + 1, H + 1});
  return B;
}

// Whether the picture inks a pixel within the device box of the drawing
// box Box (grown by a pixel).
bool InkIn(TcdDXFImage& P, TBitmap& B, const TCADBox3D& Box) {
  const TPoint A = P.ToDevicePoint(TCADPoint3D{Box.x1, Box.y1, Box.z1});
  const TPoint C = P.ToDevicePoint(TCADPoint3D{Box.x2, Box.y2, Box.z2});
  const int L = std::max(0, std::min(A.X, C.X) - 1), R = std::min(B.Width() - 1, std::max(A.X, C.X) + 1);
  const int T = std::max(0, std::min(A.Y, C.Y) - 1), D = std::min(B.Height() - 1, std::max(A.Y, C.Y) + 1);
  for (int Y = T; Y <= D; ++Y)
    for (int X = L; X <= R; ++X)
      if (B.Canvas()->Pixels(X, Y) != clWhite) return true;
  return false;
}

std::vector<TcdDXFPoint*> PointsOf(TcdDXFGroup& Group) {
  std::vector<TcdDXFPoint*> Points;
  for (const auto& Child : Group.Children())
    if (auto* Point = dynamic_cast<TcdDXFPoint*>(Child.get())) Points.push_back(Point);
  return Points;
}

// Every point of the model space inside the layout's box, which is their
// boxes' union, and painted.
void ExpectBoxedAndPainted(TcdDXFImage& P) {
  const TCADBox3D Box = LayoutBox(P);
  ASSERT_FALSE(IsEmptyBox(Box));
  auto B = Painted(P);
  for (TcdDXFPoint* Point : PointsOf(*P.Converter()->ModelLayout()->Block())) {
    TCADBox3D Own;
    Point->GetEntityBox(Own);
    EXPECT_TRUE(Holds(Box, Own)) << Point->BasePoint().x << " " << Point->BasePoint().y;
    EXPECT_TRUE(InkIn(P, *B, Own)) << Point->BasePoint().x << " " << Point->BasePoint().y;
  }
}

}  // namespace

// Points alone in every display mode, with the size 0 (one unit), a size and
// a negative size: boxed over their symbols and painted; hidden points give
// no box and no ink.
TEST(DxfPointSymbols, PointsAloneAreBoxedOverTheirSymbolsAndPainted) {
  const double Spots[][2] = {{0, 0}, {100, 0}, {0, 60}, {100, 60}, {40, 25}};
  for (const int Mode : {0, 1, 2, 3, 33, 34, 35, 64, 66, 98, 99, 100})
    for (const char* Size : {"0", "2.5", "-4"}) {
      SCOPED_TRACE(std::to_string(Mode) + " " + Size);
      auto P = PictureOfDxfText(PointsDrawing(Mode, Size, [&](TDxfGroups& W) {
        for (const auto& S : Spots) PointAt(W, S[0], S[1]);
      }));
      if (Mode == 1) {
        EXPECT_TRUE(IsEmptyBox(LayoutBox(*P)));
        EXPECT_EQ(InkedPixels(*Painted(*P)), 0);
        continue;
      }
      ExpectBoxedAndPainted(*P);
      // The box is the symbols' and no more: its corners are the spots
      // reached out by the symbol's half size.
      const TCADBox3D Box = LayoutBox(*P);
      const auto Points = PointsOf(*P->Converter()->ModelLayout()->Block());
      const auto Origin = std::find_if(Points.begin(), Points.end(), [](TcdDXFPoint* Point) {
        return Point->BasePoint().x == 0 && Point->BasePoint().y == 0;
      });
      ASSERT_NE(Origin, Points.end());
      TCADBox3D First;
      (*Origin)->GetEntityBox(First);
      EXPECT_NEAR(Box.x1, First.x1, 1e-9);
      EXPECT_NEAR(Box.y2, First.y2, 1e-9);
      EXPECT_NEAR(Box.x2 - 100, First.x2, 1e-9);
      EXPECT_NEAR(Box.y1 - 60, First.y1, 1e-9);
    }
}

// The two points of the finding beside a line of their own: both in the box
// (the point at (50, 50) lay off the picture) and painted.
TEST(DxfPointSymbols, PointsBesideALineAndAlone) {
  for (const char* Name : {"points_as_crosses.dxf", "points_beside_line.dxf"}) {
    SCOPED_TRACE(Name);
    RegisterDXFImageClass();
    TcdDXFImage P;
    P.LoadPictureFile(std::string(SURVEY_TEST_DATA "/cad/dxf/") + Name);
    ExpectBoxedAndPainted(P);
    // ezdxf's extents of the spots, (5, 50)-(50, 100), reached out by the
    // crosses of size 1 (arms of 0.7071 along each axis).
    const TCADBox3D Box = LayoutBox(P);
    const double Reach = 0.7071067811865476;
    EXPECT_NEAR(Box.x2, 50 + Reach, 1e-9);
    EXPECT_NEAR(Box.y1, 100 + Reach, 1e-9);
    EXPECT_NEAR(Box.y2, std::string(Name) == "points_as_crosses.dxf" ? 50 - Reach : 0, 1e-9);
    EXPECT_NEAR(Box.x1, std::string(Name) == "points_as_crosses.dxf" ? 5 - Reach : 0, 1e-9);
  }
}

// Points under an extrusion and with a thickness: the symbol stands in the
// plane of the extrusion, its copy and the thickness stroke go along it; the
// box holds what is drawn. A plain spot's stroke goes along the extrusion too.
TEST(DxfPointSymbols, PointsUnderAnExtrusionAreBoxedWhereTheyAreDrawn) {
  for (const int Mode : {0, 3, 35}) {
    SCOPED_TRACE(Mode);
    auto P = PictureOfDxfText(PointsDrawing(Mode, "2", [](TDxfGroups& W) {
      W.G(0, "POINT").G(8, "0").G(10, "10").G(20, "10").G(39, "20").G(210, "1").G(220, "0").G(230, "0");
      W.G(0, "POINT").G(8, "0").G(10, "50").G(20, "40").G(39, "5").G(210, "0").G(220, "0").G(230, "-1");
      PointAt(W, 60, 0);
    }));
    ExpectBoxedAndPainted(*P);
    const TCADBox3D Box = LayoutBox(*P);
    // The first point's thickness runs 20 units along x.
    const auto Points = PointsOf(*P->Converter()->ModelLayout()->Block());
    const auto Along = std::find_if(Points.begin(), Points.end(), [](TcdDXFPoint* Point) { return Point->BasePoint().x == 10; });
    ASSERT_NE(Along, Points.end());
    TCADBox3D Own;
    (*Along)->GetEntityBox(Own);
    EXPECT_NEAR(Own.x1, 10, 1e-9);
    EXPECT_NEAR(Own.x2, 30, 1e-9);
    EXPECT_GE(Box.x2, 60);
    EXPECT_LE(Box.z1, -5 + 1e-9);  // the second point's thickness runs down
    // Drawn along x from (10, 10), not along y.
    auto B = Painted(*P);
    EXPECT_TRUE(InkIn(*P, *B, MakeBox3D(24, 12, 0, 26, 8, 0)));
    EXPECT_FALSE(InkIn(*P, *B, MakeBox3D(8, 26, 0, 12, 24, 0)));
  }
}

// Points in a block inserted twice beside points of the model space: the
// inserts' symbols (scaled with them) and the model's are all in the box.
TEST(DxfPointSymbols, PointsInABlockInsertedTwiceAndBesideIt) {
  TDxfGroups Block;
  Block.G(0, "BLOCK").G(8, "0").G(2, "WELL").G(70, "0").G(10, "0").G(20, "0");
  PointAt(Block, 0, 0);
  PointAt(Block, 4, 0);
  Block.G(0, "ENDBLK");
  auto P = PictureOfDxfText(PointsDrawing(
      66, "2",
      [](TDxfGroups& W) {
        W.G(0, "INSERT").G(8, "0").G(2, "WELL").G(10, "10").G(20, "10");
        W.G(0, "INSERT").G(8, "0").G(2, "WELL").G(10, "80").G(20, "50").G(41, "2").G(42, "2");
        PointAt(W, 50, 90);
        PointAt(W, 0, 40);
      },
      Block.Text()));
  ExpectBoxedAndPainted(*P);
  const TCADBox3D Box = LayoutBox(*P);
  // The plus of arms 2 (4 in the scaled insert) around every spot.
  EXPECT_NEAR(Box.x1, -2, 1e-9);
  EXPECT_NEAR(Box.x2, 88 + 4, 1e-9);
  EXPECT_NEAR(Box.y2, 10 - 2, 1e-9);
  EXPECT_NEAR(Box.y1, 90 + 2, 1e-9);
  auto B = Painted(*P);
  for (const TCADPoint3D& Spot : {TCADPoint3D{10, 10, 0}, TCADPoint3D{14, 10, 0}, TCADPoint3D{80, 50, 0},
                                  TCADPoint3D{88, 50, 0}})
    EXPECT_TRUE(InkIn(*P, *B, MakeBox3D(Spot.x - 2, Spot.y + 2, 0, Spot.x + 2, Spot.y - 2, 0))) << Spot.x;
}

// A paper layout of points alone is kept and boxed over them as the model
// is.
TEST(DxfPointSymbols, APaperLayoutOfPointsIsBoxedOverThem) {
  for (const int Mode : {1, 3}) {
    SCOPED_TRACE(Mode);
    auto P = PictureOfDxfText(PointsDrawing(Mode, "1", [](TDxfGroups& W) {
      PointAt(W, 0, 0);
      W.G(0, "POINT").G(8, "0").G(67, "1").G(10, "20").G(20, "30");
      W.G(0, "POINT").G(8, "0").G(67, "1").G(10, "120").G(20, "80");
    }));
    TcdDXFConverter* C = P->Converter();
    TcdDXFLayout* Paper = nullptr;
    for (Integer I = 0; I < C->LayoutCount(); ++I)
      if (C->LayoutAt(I) != C->ModelLayout()) Paper = C->LayoutAt(I);
    if (Mode == 1) {
      EXPECT_EQ(Paper, nullptr) << "an empty sheet is dropped";
      continue;
    }
    ASSERT_NE(Paper, nullptr);
    TCADBox3D Box;
    Paper->GetEntityBox(Box);
    const double Reach = 0.7071067811865476;
    EXPECT_NEAR(Box.x1, 20 - Reach, 1e-9);
    EXPECT_NEAR(Box.x2, 120 + Reach, 1e-9);
    EXPECT_NEAR(Box.y1, 80 + Reach, 1e-9);
    EXPECT_NEAR(Box.y2, 30 - Reach, 1e-9);
  }
}

// Symbols far under a pixel (the GIS program's wells, circles of 1 m over
// 560 m, in a picture 100 pixels wide) still ink their pixel each.
TEST(DxfPointSymbols, SymbolsUnderAPixelInkTheirPixel) {
  RegisterDXFImageClass();
  TcdDXFImage P;
  P.LoadPictureFile(SURVEY_TEST_DATA "/cad/wells_points.dxf");
  const auto Points = PointsOf(*P.Converter()->ModelLayout()->Block());
  ASSERT_EQ(Points.size(), 15u);
  auto B = Painted(P, 100, 14);
  for (TcdDXFPoint* Point : Points) {
    TCADBox3D Own;
    Point->GetEntityBox(Own);
    EXPECT_TRUE(InkIn(P, *B, Own)) << Point->BasePoint().x << " " << Point->BasePoint().y;
  }
}

namespace {

// The spots of a drawing's points and its box, read from the picture.
struct TPlainPointsDrawing {
  std::string Name;
  std::unique_ptr<TcdDXFImage> Picture;
  std::vector<TCADPoint3D> Spots;
};

// The drawing's spots are its points', or Spots where given.
TPlainPointsDrawing PlainPointsOf(const std::string& Name, std::unique_ptr<TcdDXFImage> P,
                                  std::vector<TCADPoint3D> Spots = {}) {
  TPlainPointsDrawing D{Name, std::move(P), std::move(Spots)};
  if (D.Spots.empty())
    for (TcdDXFPoint* Point : PointsOf(*D.Picture->Converter()->ModelLayout()->Block()))
      D.Spots.push_back(Point->BasePoint());
  return D;
}

std::vector<TPlainPointsDrawing> PlainPointsDrawings() {
  std::vector<TPlainPointsDrawing> Drawings;
  for (const char* File : {"plain_points_square_corners.dxf", "wells_plain_points.dxf"}) {
    RegisterDXFImageClass();
    auto P = std::make_unique<TcdDXFImage>();
    P->LoadPictureFile(std::string(SURVEY_TEST_DATA "/cad/") + File);
    Drawings.push_back(PlainPointsOf(File, std::move(P)));
  }
  // A grid of 8 x 5 points 10 units apart: its last column and row on the
  // box's far edges.
  Drawings.push_back(PlainPointsOf("grid of 40", PictureOfDxfText(PointsDrawing(0, "0", [](TDxfGroups& W) {
                                     for (int X = 0; X < 8; ++X)
                                       for (int Y = 0; Y < 5; ++Y) PointAt(W, 10 * X, 10 * Y);
                                   }))));
  // A block of a circle far under a pixel (a well drawn as a symbol of its
  // own) inserted on the square's corners: each shows as a pixel, as a
  // point does.
  TDxfGroups Well;
  Well.G(0, "BLOCK").G(8, "0").G(2, "WELL").G(70, "0").G(10, "0").G(20, "0");
  Well.G(0, "CIRCLE").G(8, "0").G(10, "0").G(20, "0").G(40, "0.001").G(0, "ENDBLK");
  const std::vector<TCADPoint3D> Corners{{0, 0, 0}, {100, 0, 0}, {0, 100, 0}, {100, 100, 0}};
  Drawings.push_back(PlainPointsOf("blocks under a pixel",
                                   PictureOfDxfText(PointsDrawing(
                                       0, "0",
                                       [&](TDxfGroups& W) {
                                         for (const TCADPoint3D& C : Corners)
                                           W.G(0, "INSERT").G(8, "0").G(2, "WELL").G(10, TDxfGroups::Num(C.x)).G(
                                               20, TDxfGroups::Num(C.y));
                                       },
                                       Well.Text())),
                                   Corners));
  // The square's corners and a point in the middle of its lower and right
  // edges beside a line running to the right edge (the last drawing).
  Drawings.push_back(PlainPointsOf("beside a line", PictureOfDxfText(PointsDrawing(0, "0", [](TDxfGroups& W) {
                                     for (const auto& S : {std::pair{0, 0}, {100, 0}, {0, 100}, {100, 100}, {50, 0},
                                                           {100, 60}})
                                       PointAt(W, S.first, S.second);
                                     W.Line("A0", "0", 60, 30, 100, 30);
                                   }))));
  return Drawings;
}

// Whether a pixel within one of (X, Y) is inked.
bool InkWithinAPixel(TBitmap& B, int X, int Y) {
  for (int DY = -1; DY <= 1; ++DY)
    for (int DX = -1; DX <= 1; ++DX) {
      const int PX = X + DX, PY = Y + DY;
      if (PX >= 0 && PY >= 0 && PX < B.Width() && PY < B.Height() && B.Canvas()->Pixels(PX, PY) != clWhite) return true;
    }
  return false;
}

// Where a spot lands on a device: the drawing box's near corner at (X0, Y0),
// SX and SY pixels a drawing unit (y downwards).
struct TSpotPlace {
  double X0, Y0, SX, SY;
};

// The drawing box Box stretched over Rect, its far edges on the last pixels.
TSpotPlace BoxOver(const TCADBox3D& Box, const TRect& Rect) {
  return {double(Rect.Left), double(Rect.Top), (Rect.Right - Rect.Left - 1) / (Box.x2 - Box.x1),
          (Rect.Bottom - Rect.Top - 1) / (Box.y1 - Box.y2)};
}

// The map's recording Meta of P played over Frame: the drawing box lies on
// the recording's rectangle (where the recording's paint put its far
// corner), which is stretched as the recording's frame is.
TSpotPlace RecordingOver(TcdDXFImage& P, TMetafile& Meta, const TRect& Frame) {
  const TCADBox3D& Box = P.DrawingBox;
  const TPoint Near = P.ToDevicePoint(TCADPoint3D{Box.x1, Box.y1, 0});
  const TPoint Far = P.ToDevicePoint(TCADPoint3D{Box.x2, Box.y2, 0});
  const double FrameW = std::round(Meta.MMWidth() * 96 / 2540.0), FrameH = std::round(Meta.MMHeight() * 96 / 2540.0);
  const double KX = (Frame.Right - Frame.Left) / FrameW, KY = (Frame.Bottom - Frame.Top) / FrameH;
  return {Frame.Left + Near.X * KX, Frame.Top + Near.Y * KY, (Far.X - Near.X) * KX / (Box.x2 - Box.x1),
          (Far.Y - Near.Y) * KY / (Box.y1 - Box.y2)};
}

// Checks that every spot Place puts on the bitmap B (the box's far edges
// included, on the last pixel inside) is inked there.
void ExpectSpotsInked(TBitmap& B, const TCADBox3D& Box, const TSpotPlace& Place, const std::vector<TCADPoint3D>& Spots) {
  int Checked = 0;
  for (const TCADPoint3D& S : Spots) {
    const double U = Place.X0 + (S.x - Box.x1) * Place.SX;
    const double V = Place.Y0 + (Box.y1 - S.y) * Place.SY;
    // The bitmap's far edges hold a spot on the box's far edge (within a
    // rounding of them), not one the bitmap's edge cuts off a larger frame.
    const double E = 1e-6;
    if (U < -E || V < -E || U > B.Width() + E || V > B.Height() + E) continue;
    if ((U > B.Width() - E && S.x != Box.x2) || (V > B.Height() - E && S.y != Box.y2)) continue;
    const int X = std::min(static_cast<int>(std::lround(U)), B.Width() - 1);
    const int Y = std::min(static_cast<int>(std::lround(V)), B.Height() - 1);
    EXPECT_TRUE(InkWithinAPixel(B, X, Y)) << "(" << S.x << ", " << S.y << ") at pixel " << X << ", " << Y;
    ++Checked;
  }
  EXPECT_GT(Checked, 0);
}

}  // namespace

// Plain points ($PDMODE 0, what GIS programs write by default: a layer of
// wells) ink their pixel wherever they stand in the drawing's box, its
// corners and far edges too, alone and beside a line: in the picture
// painted at several sizes, and in the map's recording played at the
// window's size, at half and twice that, and zoomed in on either corner. The recording used to
// keep each as a line one pixel long, which a play at a tenth of the
// recorded size scaled to nothing.
TEST(DxfPointSymbols, PlainPointsInkTheirPixelInThePictureAndTheMapsRecording) {
  for (TPlainPointsDrawing& D : PlainPointsDrawings()) {
    SCOPED_TRACE(D.Name);
    ASSERT_FALSE(D.Spots.empty());
    TcdDXFImage& P = *D.Picture;
    const TCADBox3D Box = P.DrawingBox;
    for (const auto& [W, H] : {std::pair{400, 300}, {1100, 620}, {37, 23}}) {
      SCOPED_TRACE("picture " + std::to_string(W) + " x " + std::to_string(H));
      TBitmap B(W, H);
      P.PaintInRect(B.Canvas(), TRect{0, 0, W, H});
      ExpectSpotsInked(B, Box, BoxOver(Box, TRect{0, 0, W, H}), D.Spots);
    }
    const auto Meta = ExportAsTheMap(P);
    ASSERT_NE(Meta, nullptr);
    const int W = 1100, H = 620;
    const struct {
      const char* Name;
      int Width, Height;
      TRect Frame;
    } Plays[] = {
        {"window", W, H, {0, 0, W, H}},
        {"half", W / 2, H / 2, {0, 0, W / 2, H / 2}},
        {"twice", 2 * W, 2 * H, {0, 0, 2 * W, 2 * H}},
        {"zoomed on the near corner", W, H, {0, 0, 4 * W, 4 * H}},
        {"zoomed on the far corner", W, H, {-3 * W, -3 * H, W, H}},
    };
    for (const auto& Play : Plays) {
      SCOPED_TRACE(Play.Name);
      TBitmap B(Play.Width, Play.Height);
      PlayEnhMetaFile(B.Canvas()->Handle(), Meta->Handle(), Play.Frame);
      ExpectSpotsInked(B, Box, RecordingOver(P, *Meta, Play.Frame), D.Spots);
    }
  }
}

// The line beside the points runs from the pixel its start's coordinates
// give to the box's far edge, which maps onto the picture's last column.
TEST(DxfPointSymbols, ALineBesidePlainPointsKeepsItsEnds) {
  auto Drawings = PlainPointsDrawings();
  TcdDXFImage& P = *Drawings.back().Picture;
  TBitmap B(400, 300);
  P.PaintInRect(B.Canvas(), TRect{0, 0, 400, 300});
  // (60, 30) to (100, 30) of the box [0, 100] x [0, 100], 3.99 pixels a unit
  // across and 2.99 down.
  EXPECT_NE(B.Canvas()->Pixels(239, 209), clWhite);
  EXPECT_EQ(B.Canvas()->Pixels(238, 209), clWhite);
  EXPECT_NE(B.Canvas()->Pixels(398, 209), clWhite);
  EXPECT_EQ(B.Canvas()->Pixels(398, 208), clWhite);
  EXPECT_EQ(B.Canvas()->Pixels(398, 210), clWhite);
}

// Points drawn as ticks ($PDMODE 4) on a 3 x 3 grid, the last column on the
// box's right edge: each tick starts on its point's pixel, the right ones
// on the picture's last column (they were lost past it), painted at the
// box at several sizes and in the map's recording played at its own size,
// its far corner on the picture's (the map zoomed in on that corner).
TEST(DxfPointSymbols, TicksOnTheBoxsRightEdgeInkTheLastColumn) {
  RegisterDXFImageClass();
  TcdDXFImage P;
  P.LoadPictureFile(SURVEY_TEST_DATA "/cad/tick_points_right_edge.dxf");
  const auto Points = PointsOf(*P.Converter()->ModelLayout()->Block());
  ASSERT_EQ(Points.size(), 9u);
  std::vector<TCADPoint3D> Spots;
  for (TcdDXFPoint* Point : Points) Spots.push_back(Point->BasePoint());
  const TCADBox3D Box = P.DrawingBox;
  for (const auto& [W, H] : {std::pair{100, 100}, {333, 251}, {800, 600}, {1000, 707}}) {
    SCOPED_TRACE("picture " + std::to_string(W) + " x " + std::to_string(H));
    TBitmap B(W, H);
    P.PaintInRect(B.Canvas(), TRect{0, 0, W, H});
    ExpectSpotsInked(B, Box, BoxOver(Box, TRect{0, 0, W, H}), Spots);
  }
  const auto Meta = ExportAsTheMap(P);
  ASSERT_NE(Meta, nullptr);
  const int W = 1000, H = 707;
  const int FW = static_cast<int>(std::lround(Meta->MMWidth() * 96 / 2540.0));
  const int FH = static_cast<int>(std::lround(Meta->MMHeight() * 96 / 2540.0));
  const TRect Frame{W - FW, H - FH, W, H};
  TBitmap B(W, H);
  PlayEnhMetaFile(B.Canvas()->Handle(), Meta->Handle(), Frame);
  ExpectSpotsInked(B, Box, RecordingOver(P, *Meta, Frame), Spots);
}

// Plus symbols ($PDMODE 2, and with a circle, a square or both: 34, 66,
// 98) on a 3 x 3 grid whose outer points stand on the box's edges: the arms'
// ends on the edges ink the picture's first and last columns and rows, in
// the picture and in the map's recording played over the window (an arm
// left its last pixel out: 0 of the 3 ends on the last row); so does a
// tick ($PDMODE 4) at $PDSIZE -5, its last row.
TEST(DxfPointSymbols, SymbolsOnTheBoxsEdgesInkItsEdgePixels) {
  const std::string Finding = CadFixtureText("point_plus_far_edge.dxf");
  const std::string Mode = "$PDMODE\n 70\n2\n", Size = "$PDSIZE\n 40\n0.0\n";
  ASSERT_NE(Finding.find(Mode), std::string::npos);
  ASSERT_NE(Finding.find(Size), std::string::npos);
  const auto Variant = [&](const char* M, const char* S) {
    std::string T = Finding;
    T.replace(T.find(Mode), Mode.size(), std::string("$PDMODE\n 70\n") + M + "\n");
    T.replace(T.find(Size), Size.size(), std::string("$PDSIZE\n 40\n") + S + "\n");
    return T;
  };
  const struct {
    const char* Mode;
    const char* Size;
    bool FourSides;  // a tick reaches only up from its point
  } Cases[] = {{"2", "0.0", true}, {"34", "0.0", true}, {"66", "0.0", true}, {"98", "0.0", true}, {"4", "-5", false}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::string("$PDMODE ") + C.Mode);
    auto P = PictureOfDxfText(Variant(C.Mode, C.Size));
    const auto Meta = ExportAsTheMap(*P);
    ASSERT_NE(Meta, nullptr);
    const int W = 1000, H = 707;
    std::vector<std::pair<std::string, std::unique_ptr<TBitmap>>> Shown;
    Shown.emplace_back("picture", std::make_unique<TBitmap>(W, H));
    P->PaintInRect(Shown.back().second->Canvas(), TRect{0, 0, W, H});
    Shown.emplace_back("recording", std::make_unique<TBitmap>(W, H));
    PaintDrawingBackground(P.get(), *Meta, Shown.back().second->Canvas()->Handle(), {0, 0, W - 1, H - 1}, {});
    for (auto& [Name, B] : Shown) {
      SCOPED_TRACE(Name);
      // The ends on an edge: three symbols' each.
      const auto Ends = [&](bool Row, int At) {
        int Runs = 0;
        bool Was = false;
        for (int K = 0; K < (Row ? W : H); ++K) {
          const bool Is = (Row ? B->Canvas()->Pixels(K, At) : B->Canvas()->Pixels(At, K)) != clWhite;
          Runs += Is && !Was ? 1 : 0;
          Was = Is;
        }
        return Runs;
      };
      EXPECT_EQ(Ends(true, H - 1), 3) << "last row";
      if (C.FourSides) {
        EXPECT_EQ(Ends(true, 0), 3) << "first row";
        EXPECT_EQ(Ends(false, 0), 3) << "first column";
        EXPECT_EQ(Ends(false, W - 1), 3) << "last column";
      }
    }
  }
}

// The wells as plain points painted straight on paper: on a printer's page
// of 300 dpi drawn in its own pixels, and on a page laid out in the
// screen's pixels (3.125 of its pixels to one), each covers the square a
// pixel of the screen has there, not one of the page's dots (a third of the
// point the screen shows); on the screen's pixels a single pixel as before.
TEST(DxfPointSymbols, PlainPointsPaintedOnPaperCoverTheSquareOfTheScreensPixel) {
  auto Drawings = PlainPointsDrawings();
  TPlainPointsDrawing& D = Drawings[1];
  ASSERT_EQ(D.Name, "wells_plain_points.dxf");
  TcdDXFImage& P = *D.Picture;
  const TCADBox3D Box = P.DrawingBox;
  // The inked pixels within Reach of each spot's middle on the device, the
  // picture stretched over Rect of logical units Unit device pixels each.
  const auto InkedAround = [&](HDC Dc, Integer Width, Integer Height, const TRect& Rect, double Unit, Integer Reach) {
    std::vector<Integer> Counts;
    const TSpotPlace Place = BoxOver(Box, Rect);
    for (const TCADPoint3D& S : D.Spots) {
      const double U = std::min(Place.X0 + (S.x - Box.x1) * Place.SX, Rect.Right - 1.0);
      const double V = std::min(Place.Y0 + (Box.y1 - S.y) * Place.SY, Rect.Bottom - 1.0);
      const Integer X = static_cast<Integer>(std::lround((std::lround(U) + 0.5) * Unit));
      const Integer Y = static_cast<Integer>(std::lround((std::lround(V) + 0.5) * Unit));
      Integer Inked = 0;
      for (Integer PY = std::max(0, Y - Reach); PY <= std::min(Height - 1, Y + Reach); ++PY)
        for (Integer PX = std::max(0, X - Reach); PX <= std::min(Width - 1, X + Reach); ++PX)
          Inked += (GetPixel(Dc, PX, PY) & 0xFFFFFF) != 0xFFFFFF ? 1 : 0;
      Counts.push_back(Inked);
    }
    return Counts;
  };
  const auto ExpectSquares = [&](const std::vector<Integer>& Counts, Integer Side) {
    ASSERT_EQ(Counts.size(), 15u);
    for (size_t K = 0; K < Counts.size(); ++K) {
      EXPECT_GE(Counts[K], Side * Side) << K;
      EXPECT_LE(Counts[K], (Side + 1) * (Side + 1)) << K;
    }
  };
  {
    SCOPED_TRACE("a printer's page");
    TPrinter Paper;
    Paper.SetOutputFileName(TestTempFolder("plain_points_on_paper") + "/wells.pdf");
    Paper.SetResolution(300);
    Paper.BeginDoc();
    P.PaintInRect(Paper.Canvas(), TRect{100, 100, 1300, 500});
    // The screen's 96 pixels an inch: some three of the page's a side.
    ExpectSquares(InkedAround(Paper.Handle(), Paper.PageWidth(), Paper.PageHeight(), {100, 100, 1300, 500}, 1, 4), 3);
    Paper.Abort();
  }
  for (const double Unit : {1.0, 3.125}) {
    SCOPED_TRACE(Unit);
    TBitmap B(static_cast<Integer>(400 * Unit), static_cast<Integer>(130 * Unit));
    HDC Dc = B.Canvas()->Handle();
    const auto LaidOut = [&](bool On) {
      SetMapMode(Dc, On ? MM_ANISOTROPIC : MM_TEXT);
      if (!On) return;
      SetWindowExtEx(Dc, 1000, 1000);
      SetViewportExtEx(Dc, static_cast<Integer>(std::lround(1000 * Unit)), static_cast<Integer>(std::lround(1000 * Unit)));
    };
    LaidOut(true);
    P.PaintInRect(B.Canvas(), TRect{0, 0, 400, 130});
    LaidOut(false);
    ExpectSquares(InkedAround(Dc, B.Width(), B.Height(), {0, 0, 400, 130}, Unit, 5), static_cast<Integer>(Unit));
  }
  // The map's recording, and a metafile of the window it is played into (the
  // chart's export), keep each point as the record of one pixel.
  const auto Meta = ExportAsTheMap(P);
  ASSERT_NE(Meta, nullptr);
  TMetafile Window;
  Window.SetWidth(1100);
  Window.SetHeight(620);
  {
    TMetafileCanvas Canvas(&Window, nullptr);
    PlayEnhMetaFile(Canvas.Handle(), Meta->Handle(), TRect{0, 0, 1100, 620});
    Canvas.Close();
  }
  for (const TMetafile* M : {static_cast<const TMetafile*>(Meta.get()), static_cast<const TMetafile*>(&Window)}) {
    std::vector<Byte> Bits(GetEnhMetaFileBits(M->Handle(), 0, nullptr));
    GetEnhMetaFileBits(M->Handle(), static_cast<Cardinal>(Bits.size()), Bits.data());
    Integer Pixels = 0, Fills = 0;
    for (size_t At = 0; At + 8 <= Bits.size();) {
      Cardinal Type = 0, Size = 0;
      std::memcpy(&Type, &Bits[At], 4);
      std::memcpy(&Size, &Bits[At + 4], 4);
      Pixels += Type == emf::EMR_SETPIXELV ? 1 : 0;
      Fills += Type == emf::EMR_FILLRGN || Type == emf::EMR_BITBLT || Type == emf::EMR_RECTANGLE ? 1 : 0;
      if (Size < 8) break;
      At += Size;
    }
    EXPECT_EQ(Pixels, 15);
    EXPECT_EQ(Fills, 0);
  }
}

// The drawing picture: boxes, extents and sizes, the view scale, metafile
// sizes, decisive pixels of the painters at one drawing unit per pixel,
// bitmap against replayed metafile, and the faults mended in the picture.
#include "cad/io/DXF.h"
#include "cad/picture/DXFImage.h"
#include "cad/model/entities/DXFCurves.h"
#include "cad/model/special/SelectionMatrix.h"
#include "platform/classes/Streams.h"
#include "platform/controls/Clipbrd.h"
#include "platform/controls/Dialogs.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsErrors.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/SysUtils.h"
#include "tests/cad/io/DxfGroupWriter.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>

namespace {

// The picture tests' drawings: release 2000, the point style in the header.
std::string Drawing(const std::function<void(TDxfGroups&)>& Entities, const std::string& Tables = {},
                    const std::string& Blocks = {}, int PdMode = 0) {
  return FramedDrawing(Entities, Tables, Blocks, "AC1015", PdMode);
}

// Builds a picture from DXF text held in memory. The class is registered first, and the stream is
// wound back to 0 because writing leaves its position at the end, where the reader would find
// nothing. An empty text writes nothing and so reaches the reader as an empty stream.
std::unique_ptr<TcdDXFImage> PictureOf(const std::string& Text) {
  RegisterDXFImageClass();
  auto P = std::make_unique<TcdDXFImage>();
  TMemoryStream S;
  if (!Text.empty()) S.WriteBuffer(Text.data(), static_cast<Int64>(Text.size()));
  S.SetPosition(0);
  P->ReadPictureStream(&S);
  return P;
}

// The bitmap is one pixel larger than W by H because the view scale counts the steps between the
// first and last pixel. 101 pixels have 100 steps, so a drawing box of 100 x 100 comes out at
// exactly one unit a pixel. Device y runs down: drawing point (20, 20) is pixel (20, 80), which is
// how the expected pixels below are worked out.
std::unique_ptr<TBitmap> Paint(TcdDXFImage& P, int W = 100, int H = 100) {
  auto B = std::make_unique<TBitmap>(W + 1, H + 1);
  P.PaintInRect(B->Canvas(), TRect{0, 0, W + 1, H + 1});
  return B;
}

TColor At(TBitmap& B, int X, int Y) { return B.Canvas()->Pixels(X, Y); }
// Whatever differs from the white background counts as ink, so an entity painted in white would go
// unseen here.
bool Ink(TBitmap& B, int X, int Y) { return At(B, X, Y) != clWhite; }
// Ink at the pixel or one of its eight neighbours.
bool InkNear(TBitmap& B, int X, int Y) {
  // The bounds are tested before the pixel is read, since callers scan whole bitmaps and pass edge
  // pixels such as (0, 0), whose neighbours lie partly outside.
  for (int DY = -1; DY <= 1; ++DY)
    for (int DX = -1; DX <= 1; ++DX)
      if (X + DX >= 0 && Y + DY >= 0 && X + DX < B.Width() && Y + DY < B.Height() && Ink(B, X + DX, Y + DY))
        return true;
  return false;
}

// Writes one LINE with its start in codes 10 and 20 and its end in 11 and 21. The default layer
// "0" leaves colour and visibility to that layer.
void Line(TDxfGroups& W, double X1, double Y1, double X2, double Y2, const std::string& Layer = "0") {
  W.G(0, "LINE").G(8, Layer).G(10, TDxfGroups::Num(X1)).G(20, TDxfGroups::Num(Y1)).G(11, TDxfGroups::Num(X2));
  W.G(21, TDxfGroups::Num(Y2));
}

TEST(DxfImageBoxes, ExtentsSizesAndMarginsFollowTheBorderSettings) {
  auto P = PictureOf(Drawing([](TDxfGroups& W) { Line(W, 0, 0, 1000, 200); }));
  EXPECT_DOUBLE_EQ(P->DrawingBox.x1, 0);
  EXPECT_DOUBLE_EQ(P->DrawingBox.y1, 200);
  EXPECT_DOUBLE_EQ(P->DrawingBox.x2, 1000);
  EXPECT_DOUBLE_EQ(P->DrawingBox.y2, 0);
  // Each side's margin is an eighth of the box's own size in that direction: 1000 / 8 = 125 left
  // and right, 200 / 8 = 25 above and below.
  EXPECT_DOUBLE_EQ(P->Extents[0], 1125);  // right
  EXPECT_DOUBLE_EQ(P->Extents[1], -125);  // left
  EXPECT_DOUBLE_EQ(P->Extents[2], 225);   // top
  EXPECT_DOUBLE_EQ(P->Extents[3], -25);   // bottom
  EXPECT_EQ(P->Width(), 1250);  // 1250.5 to even
  EXPECT_EQ(P->Height(), 250);
  EXPECT_FALSE(P->Empty());

  // Box lists x1, y1, z1, x2, y2, z2, with y1 the top and y2 the bottom, so {0, 3, 0, 5, 0, 0} is
  // 5 wide and 3 high. Border type 1 takes the size as a share of the box, type 0 as drawing units
  // whose sign is dropped. In the squared case the height grows to the width of 125 around the
  // middle at y = 1, which gives 63.5 and -61.5.
  struct TCase {
    const char* Name;
    TCADBox3D Box;
    Byte BorderType;
    double BorderSize;
    bool Fixed, Square;
    double Left, Top, Right, Bottom;
    int Width;
  } const Cases[] = {
      {"5 x 3: ten pixels a unit", {0, 3, 0, 5, 0, 0}, 1, 0.125, false, false, -0.625, 3.375, 5.625, -0.375, 63},
      {"125000 wide: the limit", {0, 100, 0, 100000, 0, 0}, 1, 0.125, false, false, -12500, 112.5, 112500, -12.5,
       32768},
      {"units, negative size", {0, 10, 0, 20, 0, 0}, 0, -2, false, false, -2, 12, 22, -2, 24},
      {"fixed scale: no margins", {0, 10, 0, 20, 0, 0}, 1, 0.125, true, false, 0, 10, 20, 0, 20},
      {"thin box squared", {0, 2, 0, 100, 0, 0}, 1, 0.125, false, true, -12.5, 63.5, 112.5, -61.5, 126},
      {"100 x 10 stays", {0, 10, 0, 100, 0, 0}, 1, 0.125, false, true, -12.5, 11.25, 112.5, -1.25, 126},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TcdDXFImage Q;
    // The border settings go in before the box, because the extents read below are worked out by
    // the time SetDrawingBox returns.
    Q.BorderType = C.BorderType;
    Q.BorderSize = C.BorderSize;
    Q.FixedScale = C.Fixed;
    Q.SquareThinBoxes = C.Square;
    Q.SetDrawingBox(C.Box, false);
    EXPECT_DOUBLE_EQ(Q.Extents[1], C.Left);
    EXPECT_DOUBLE_EQ(Q.Extents[2], C.Top);
    EXPECT_DOUBLE_EQ(Q.Extents[0], C.Right);
    EXPECT_DOUBLE_EQ(Q.Extents[3], C.Bottom);
    // Half a pixel is added and the sum rounded to even: 6.25 units at ten pixels are 62.5, so 63,
    // while 125 units at one pixel are 125.5, so 126.
    EXPECT_EQ(Q.Width(), C.Width);
  }
  TcdDXFImage Empty;
  TCADBox3D None;
  InitEmptyBox(None);
  // A box that holds nothing is replaced by the unit square, so later divisions by its width or
  // height have something to work with. The width of 10 is that one unit at ten pixels.
  Empty.SetDrawingBox(None, true);
  EXPECT_EQ(Empty.DrawingBox, (TCADBox3D{0, 1, 0, 1, 0, 0}));
  EXPECT_EQ(Empty.Width(), 10);
  EXPECT_FALSE(Empty.Empty());
}

TEST(DxfImageBoxes, ViewScaleMapsTheDrawingBoxOntoTheTargetInXAndYApart) {
  TcdDXFImage P;
  P.SetDrawingBox(TCADBox3D{0, 100, 0, 200, 0, 0}, false);
  P.PrepareViewScale(400, 400);
  // 400 pixels have 399 steps between the first and the last. The box is 200 wide and 100 high, so
  // x gets 399 / 200 and y 399 / 100; z follows x.
  EXPECT_EQ(P.ScaleFactors, (TCADPoint3D{399.0 / 200, 399.0 / 100, 399.0 / 200}));
  // Top and bottom are both 5, so dividing by the height would be a division by zero; the y factor
  // must fall back to 1.
  P.SetDrawingBox(TCADBox3D{0, 5, 0, 200, 5, 0}, false);  // no height
  P.PrepareViewScale(400, 300);
  EXPECT_DOUBLE_EQ(P.ScaleFactors.y, 1);
  // The box corners land on the target's first and last pixels (the margins
  // do not count): a figure on the far edge inks inside.
  P.SetDrawingBox(TCADBox3D{10, 60, 0, 110, 10, 0}, false);
  P.PrepareViewScale(400, 200);
  // ToDevicePoint alone does not give the final pixel here: DeviceOffset has to be added, rounded
  // to whole pixels. The box is 100 x 50 on 400 x 200, so the two factors differ (3.99 and 3.98)
  // and a mix-up of x and y would move the far corner.
  auto Device = [&](double X, double Y) {
    const TPoint D = P.ToDevicePoint(TCADPoint3D{X, Y, 0});
    return TPoint{D.X + static_cast<Integer>(std::lround(P.DeviceOffset.x)),
                  D.Y + static_cast<Integer>(std::lround(P.DeviceOffset.y))};
  };
  EXPECT_EQ(Device(10, 60), (TPoint{0, 0}));
  EXPECT_EQ(Device(110, 10), (TPoint{399, 199}));
}

TEST(DxfImageMetafile, ExportSizesKeepTheDeviceRectangleBelowTheLimit) {
  // The off-screen screen: 96 pixels an inch, 1920 x 1080 pixels of
  // 508 x 285.75 mm; a pixel is as high as it is wide.
  struct TCase {
    // W and H are asked for in hundredths of a millimetre, and a pixel is 50800 / 1920 = 26.458 of
    // them. 2000 gives 75.6, so 76 pixels with the last one at 75. The cap of 866907 gives 32765
    // pixels; where it applies, both sides shrink together, as in 4000000 x 1000000, whose height
    // becomes 866907 / 4 = 216727.
    int W, H, MMW, MMH, PX, PY;
  } const Cases[] = {
      {1000000, 1000000, 866907, 866907, 32764, 32764},
      {2000, 1000, 2000, 1000, 75, 37},
      {4000000, 1000000, 866907, 216727, 32764, 8190},
  };
  auto P = PictureOf(Drawing([](TDxfGroups& W) { Line(W, 0, 0, 100, 100); }));
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.W);
    // The exported metafile belongs to the caller, hence the unique_ptr.
    std::unique_ptr<TMetafile> M(P->ExportToMetafile(C.W, C.H));
    EXPECT_EQ(M->MMWidth(), C.MMW);
    EXPECT_EQ(M->MMHeight(), C.MMH);
    // The drawing box was mapped onto the painted rectangle, its far corner
    // on the last pixel.
    EXPECT_EQ(P->ToDevicePoint(TCADPoint3D{100, 0, 0}), (TPoint{C.PX, C.PY}));
    // Export works on the picture itself, so the flags it depends on must be back in their normal
    // state, or the next paint to a canvas would behave like a recording.
    EXPECT_TRUE(P->FillBackground);
    EXPECT_FALSE(P->DrawingToMetafile);
  }
}

namespace {

// A grid of lines 2 units apart over a drawing box of 160 x 90 (the shape
// of a 1920 x 1080 window).
std::unique_ptr<TcdDXFImage> GridOf160By90() {
  // The text is put together by hand with nothing but the grid in it: 46 horizontal and 81
  // vertical lines whose outermost ones are the edges of the drawing box.
  TDxfGroups W;
  W.Header("AC1015", {}).BeginEntities();
  for (int Y = 0; Y <= 90; Y += 2) Line(W, 0, Y, 160, Y);
  for (int X = 0; X <= 160; X += 2) Line(W, X, 0, X, 90);
  return PictureOf(W.EndSection().Eof().Text());
}

// The grid's lines inside its box (the box's own edges left to the tests of
// the far edge) that cross the bitmap B, where the drawing box is stretched
// over Frame: the farthest, in pixels, any of them lies from where its
// coordinate maps, each looked for in a row or column between the lines of
// the other direction. Lines counts those looked at.
double FarthestGridLine(TBitmap& B, const TRect& Frame, int& Lines) {
  // Pixels a unit in each direction, taken from the full frame: a frame 1920 x 1080 gives 12 in
  // both. The 160 and 90 are the grid's size, so this measure fits that drawing only.
  const double KX = (Frame.Right - Frame.Left) / 160.0, KY = (Frame.Bottom - Frame.Top) / 90.0;
  double Farthest = 0;
  Lines = 0;
  // Along: the lines' coordinates (0 .. Span); Across: where they are looked
  // for, at an odd coordinate of the other direction nearest the middle.
  auto Check = [&](bool Rows, int Span, int OtherSpan, double K, double OtherK, int Start, int OtherStart,
                   int Size, int OtherSize) {
    // -1 means that no gap between the crossing lines is on the bitmap. The crossing lines sit at
    // even coordinates, so a scan at an odd one does not run along one of them and take its ink
    // for the line it is looking for.
    int Across = -1;
    for (int O = 1; O < OtherSpan; O += 2) {
      const int At = static_cast<int>(std::lround(OtherStart + O * OtherK));
      if (At >= 0 && At < OtherSize && (Across < 0 || std::abs(At - OtherSize / 2) < std::abs(Across - OtherSize / 2)))
        Across = At;
    }
    // Nothing is counted in this case; the caller's lower bound on Lines keeps such an empty check
    // from passing unnoticed.
    if (Across < 0) return;
    for (int C = 2; C < Span; C += 2) {
      // Drawing y runs up and device y down, so rows are measured from the top: in the plain
      // window the line y = 30 is expected at (90 - 30) * 12 = 720. Columns need no such turn.
      const double Place = Rows ? Start + (Span - C) * K : Start + C * K;
      if (Place < 4 || Place > Size - 5) continue;
      // Looked for up to a third of the way to the next line.
      const int Reach = std::clamp(static_cast<int>(2 * K / 3), 1, 12);
      // A line that is not found keeps this value, which is 2 or more and so breaks the caller's
      // limit of one pixel instead of dropping out of the result.
      double Nearest = Reach + 1;
      for (int D = -Reach; D <= Reach; ++D) {
        const int At = static_cast<int>(std::lround(Place)) + D;
        // The distance is taken to the exact place, not to its rounded pixel, so up to half a
        // pixel of it is mere rounding.
        if (Rows ? Ink(B, Across, At) : Ink(B, At, Across)) Nearest = std::min(Nearest, std::fabs(At - Place));
      }
      Farthest = std::max(Farthest, Nearest);
      ++Lines;
    }
  };
  Check(true, 90, 160, KY, KX, Frame.Top, Frame.Left, B.Height(), B.Width());
  Check(false, 160, 90, KX, KY, Frame.Left, Frame.Top, B.Width(), B.Height());
  return Farthest;
}

}  // namespace

// The map's recording of a drawing played as the map zooms it, and into
// frames of up to 8,000 pixels (seen at their far corner, where a scale
// off shows most): every line of a grid within a pixel of where its
// coordinate maps. The recording was drawn at the screen's height in whole
// millimetres (286 for 285.75), 0.09 % shorter than its frame: the lines
// drifted up, 10 pixels at a zoom of 20.
TEST(DxfImageMetafile, AGridsLinesStayOnTheirCoordinatesAtEveryZoomAndFrame) {
  auto P = GridOf160By90();
  // FarthestGridLine has these dimensions written into it, so any other box would make its
  // distances meaningless; the test stops here in that case.
  ASSERT_EQ(P->DrawingBox, (TCADBox3D{0, 90, 0, 160, 0, 0}));
  std::unique_ptr<TMetafile> M(P->ExportToMetafile(1000000, 562500));  // as the map asks
  // The frame grows about the middle of a 1920 x 1080 window, (960, 540). At zoom 20 it is 38400
  // wide and starts at x = -18240, so the window shows only a small part of it.
  const auto Zoomed = [](int Zoom) {
    const int W = 1920 * Zoom, H = 1080 * Zoom;
    return TRect{960 - W / 2, 540 - H / 2, 960 - W / 2 + W, 540 - H / 2 + H};
  };
  // Puts the frame's right and bottom edges on those of a 1200 x 800 bitmap. A frame 4096 wide
  // then starts at x = -2896, and only its far corner is looked at, where an error in scale has
  // added up over the whole frame.
  const auto FarCorner = [](int W, int H) { return TRect{1200 - W, 800 - H, 1200, 800}; };
  const struct {
    const char* Name;
    int W, H;
    TRect Frame;
  } Plays[] = {
      {"window", 1920, 1080, Zoomed(1)},
      {"zoom 5", 1920, 1080, Zoomed(5)},
      {"zoom 20", 1920, 1080, Zoomed(20)},
      {"frame 4,096 wide", 1200, 800, FarCorner(4096, 2304)},
      {"frame 8,000 wide", 1200, 800, FarCorner(8000, 4500)},
      {"frame 8,000 high", 1200, 800, FarCorner(14222, 8000)},
  };
  for (const auto& Play : Plays) {
    SCOPED_TRACE(Play.Name);
    TBitmap B(Play.W, Play.H);
    PlayEnhMetaFile(B.Canvas()->Handle(), M->Handle(), Play.Frame);
    int Lines = 0;
    EXPECT_LE(FarthestGridLine(B, Play.Frame, Lines), 1.0);
    // Guards against a pass with nothing measured. At zoom 20 the lines are 480 pixels apart,
    // which leaves five to look at: columns at x = 78, 80 and 82 and rows at y = 44 and 46.
    EXPECT_GE(Lines, 4);
  }
}

// --- Decisive pixels ------------------------------------------------------------------------

TEST(DxfImagePainters, DecisivePixelsAtOneUnitPerPixel) {
  // A negative colour number in code 62 switches layer OFF off, and bit 1 of code 70 freezes layer
  // FRZ. Both would otherwise paint in the same colour as layer 0.
  const std::string Layers =
      "0\nTABLE\n2\nLAYER\n0\nLAYER\n2\n0\n70\n0\n62\n7\n0\nLAYER\n2\nOFF\n70\n0\n62\n-7\n"
      "0\nLAYER\n2\nFRZ\n70\n1\n62\n7\n0\nENDTAB\n";
  // Block B holds a single line from its base point to (20, 0), so the direction of the ink shows
  // how an insert was turned.
  const std::string Blocks = "0\nBLOCK\n2\nB\n70\n0\n10\n0\n20\n0\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n20\n21\n0\n0\nENDBLK\n";
  auto P = PictureOf(Drawing(
      [](TDxfGroups& W) {
        Line(W, 10, 50, 40, 50);                                      // line
        // Both ends fall on pixel (20, 80). A line without length in device pixels could vanish,
        // yet it must leave exactly one pixel.
        Line(W, 20, 20, 20.2, 20.1);                                  // a pixel
        W.G(0, "POINT").G(8, "0").G(10, "30").G(20, "30");           // point
        W.G(0, "CIRCLE").G(8, "0").G(10, "70").G(20, "70").G(40, "10");
        W.G(0, "ARC").G(8, "0").G(10, "70").G(20, "30").G(40, "10").G(50, "0").G(51, "90");
        // A SOLID gives its corners in zigzag order, the third above the first, whereas the 3DFACE
        // below goes round its outline. Painted in the order given, without swapping the last two,
        // the solid would be a bow tie.
        W.G(0, "SOLID").G(8, "0").G(10, "5").G(20, "80").G(11, "15").G(21, "80").G(12, "5").G(22, "90");
        W.G(13, "15").G(23, "90");
        W.G(0, "3DFACE").G(8, "0").G(10, "45").G(20, "80").G(11, "55").G(21, "80").G(12, "55").G(22, "90");
        W.G(13, "45").G(23, "90").G(70, "1");                        // edge 1-2 hidden
        // Turned by 90 degrees about (90, 50), the block's line runs up to (90, 70), which is
        // pixel column 90 from row 50 to row 30. Unturned, it would ink (95, 50).
        W.G(0, "INSERT").G(8, "0").G(2, "B").G(10, "90").G(20, "50").G(50, "90");
        Line(W, 10, 60, 40, 60, "OFF");
        Line(W, 10, 65, 40, 65, "FRZ");
      },
      Layers, Blocks));
  auto B = Paint(*P);
  EXPECT_TRUE(Ink(*B, 25, 50)) << "line";
  EXPECT_FALSE(Ink(*B, 25, 49));
  EXPECT_TRUE(Ink(*B, 20, 80)) << "one-pixel line";
  EXPECT_FALSE(Ink(*B, 21, 80));
  EXPECT_FALSE(Ink(*B, 19, 80));
  EXPECT_TRUE(Ink(*B, 30, 70)) << "point";
  EXPECT_FALSE(Ink(*B, 31, 70));
  // Curves are checked with a pixel of tolerance because their points are rounded. The circle's
  // centre is pixel (70, 30), so its rightmost point is at (80, 30) and its lowest at (70, 40).
  EXPECT_TRUE(InkNear(*B, 80, 30)) << "circle";
  EXPECT_TRUE(InkNear(*B, 70, 40));
  EXPECT_FALSE(Ink(*B, 70, 30));
  // The arc's centre is pixel (70, 70), and 10 * cos 45 is 7.07, so its middle lies at (77, 63).
  // The opposite point (63, 77) would be inked if the whole circle were drawn.
  EXPECT_TRUE(InkNear(*B, 77, 63)) << "arc at 45 degrees";
  EXPECT_FALSE(InkNear(*B, 63, 77)) << "no arc at 225 degrees";
  EXPECT_TRUE(Ink(*B, 10, 15)) << "solid inside";
  EXPECT_TRUE(Ink(*B, 50, 10)) << "3-D face top edge";
  EXPECT_FALSE(Ink(*B, 50, 20)) << "hidden 3-D face edge";
  EXPECT_TRUE(Ink(*B, 90, 40)) << "insert turned a quarter";
  EXPECT_FALSE(Ink(*B, 95, 50));
  EXPECT_FALSE(Ink(*B, 25, 40)) << "layer off";
  EXPECT_FALSE(Ink(*B, 25, 35)) << "layer frozen";

  // Point style 1 means that points are not shown, so the same point that left a dot above must
  // leave none.
  auto NoPoints = PictureOf(Drawing([](TDxfGroups& W) { W.G(0, "POINT").G(8, "0").G(10, "30").G(20, "30"); }, {},
                                    {}, 1));
  auto C = Paint(*NoPoints);
  EXPECT_FALSE(Ink(*C, 30, 70)) << "PDMODE 1";
}

TEST(DxfImagePainters, ColourModesLineWeightsAndOverrides) {
  auto P = PictureOf(Drawing([](TDxfGroups& W) {
    // Colour 1 is red, and code 370 holds the weight in hundredths of a millimetre, so 100 is 1
    // mm, or 3.8 pixels.
    W.G(0, "LINE").G(8, "0").G(62, "1").G(370, "100").G(10, "10").G(20, "50").G(11, "90").G(21, "50");
  }));
  auto B = Paint(*P);
  EXPECT_EQ(At(*B, 50, 50), clRed);
  EXPECT_TRUE(Ink(*B, 50, 48)) << "1 mm at 0.2646 mm a pixel: 4 pixels wide";
  EXPECT_FALSE(Ink(*B, 50, 46));
  P->UseLineWeights = false;
  B = Paint(*P);
  EXPECT_FALSE(Ink(*B, 50, 48));
  P->UseLineWeights = true;
  // Overrides are keyed by colour name and give a weight in millimetres: every red line now counts
  // as 0.25 mm, just under one pixel, whatever weight it carries itself.
  P->LineWeightOverrides->Add("clRed=0.25");
  B = Paint(*P);
  EXPECT_FALSE(Ink(*B, 50, 48)) << "the override gives 1 pixel";
  P->LineWeightOverrides->Clear();
  P->SetSingleColor(clGreen);
  // Mode 1 paints in the single colour set just before. Mode 2 below ignores that colour and turns
  // the line's own red into a grey.
  P->SetColorMode(1);
  B = Paint(*P);
  EXPECT_EQ(At(*B, 50, 50), clGreen);
  P->SetColorMode(2);
  B = Paint(*P);
  EXPECT_EQ(At(*B, 50, 50), static_cast<TColor>(0x808080));
}

TEST(DxfImagePainters, DrawModeTwoPaintsOnlyTheSelectionMatrix) {
  auto P = PictureOf(Drawing([](TDxfGroups& W) { Line(W, 10, 50, 90, 50); }));
  // One grid cell for each pixel of the 101 x 101 bitmap, so a pixel position can be used directly
  // to look up an entity.
  P->SnapGridSize = {101, 101};
  P->DrawMode = 2;
  auto B = Paint(*P);
  EXPECT_FALSE(Ink(*B, 50, 50));
  // The selection matrix is reached through a global function, not through the picture, so it
  // holds the result of the latest paint in this mode. The entity found still belongs to the
  // picture's drawing.
  TcdDXFEntity* Hit = SelectionMatrix().EntityAt(50, 50);
  ASSERT_NE(Hit, nullptr);
  EXPECT_EQ(Hit->GetEntityKind(), CADKindLine);
  P->DrawMode = 0;
  B = Paint(*P);
  EXPECT_TRUE(Ink(*B, 50, 50));
}

// --- Bitmap against metafile ------------------------------------------------------------------

TEST(DxfImageMetafile, ExportedAndReplayedEqualsThePaintedBitmap) {
  auto P = PictureOf(Drawing([](TDxfGroups& W) {
    for (int I = 0; I < 10; ++I) Line(W, 5 + I * 9, 5, 95 - I * 9, 95);
    W.G(0, "CIRCLE").G(8, "0").G(10, "50").G(20, "50").G(40, "30");
    W.G(0, "LWPOLYLINE").G(8, "0").G(90, "4").G(70, "1").G(10, "20").G(20, "20").G(10, "80").G(20, "20");
    W.G(10, "80").G(20, "80").G(10, "20").G(20, "80");
  }));
  auto Painted = Paint(*P, 200, 200);
  // The box starts at 0 in both directions, so x2 and y1 are its width and height. At 100 units
  // that asks for 10000, or 100 mm, about 378 pixels, which the replay then shrinks to the bitmap.
  std::unique_ptr<TMetafile> M(P->ExportToMetafile(
      static_cast<Integer>(std::lround(P->DrawingBox.x2 * 100)), static_cast<Integer>(std::lround(P->DrawingBox.y1 * 100))));
  TBitmap Replayed(201, 201);
  Replayed.Canvas()->StretchDraw(TRect{0, 0, 200, 200}, M.get());
  int Inked = 0, Missing = 0, Extra = 0;
  for (int Y = 0; Y <= 200; ++Y)
    for (int X = 0; X <= 200; ++X) {
      // Compared both ways: painted ink the replay lacks, and replayed ink with nothing painted
      // near it. Scaling moves lines by a fraction of a pixel, hence the neighbours and the
      // allowance of one in fifty. The minimum of inked pixels keeps two blank bitmaps from
      // counting as equal.
      if (Ink(*Painted, X, Y)) {
        ++Inked;
        if (!InkNear(Replayed, X, Y)) ++Missing;
      } else if (Ink(Replayed, X, Y) && !InkNear(*Painted, X, Y)) {
        ++Extra;
      }
    }
  EXPECT_GT(Inked, 1000);
  EXPECT_LE(Missing, Inked / 50);
  EXPECT_LE(Extra, Inked / 50);
}

// --- Faults ----------------------------------------------------------------------------------

TEST(DxfImageFaults, ALineToAPointFarLeftIsDrawnToTheLeft) {
  auto P = PictureOf(Drawing([](TDxfGroups& W) { Line(W, 50, 50, -1e12, 50); }));
  // Without a fixed box the drawing's own extent would reach to -1e12 and squeeze everything else
  // into one pixel.
  P->SetUserBox(TCADBox3D{0, 100, 0, 100, 0, 0});
  auto B = Paint(*P);
  EXPECT_TRUE(Ink(*B, 10, 50));
  EXPECT_TRUE(Ink(*B, 45, 50));
  EXPECT_FALSE(Ink(*B, 70, 50));
  EXPECT_FALSE(Ink(*B, 95, 50));
  P->PrepareViewScale(100, 100);
  // Coordinates beyond the 32-bit range stop at a limit on their own side. If they wrapped or took
  // one fixed value instead, the line's far end could land on the right. The lower limit is
  // -2147483647, the exact mirror of the upper one, and a value that is not a number goes to the
  // upper limit.
  EXPECT_EQ(P->ToDevicePoint(TCADPoint3D{-1e12, 0, 0}).X, -2147483647);
  EXPECT_EQ(P->ToDevicePoint(TCADPoint3D{1e12, 0, 0}).X, 2147483647);
  EXPECT_EQ(P->ToDevicePoint(TCADPoint3D{std::nan(""), 0, 0}).X, 2147483647);
}

TEST(DxfImageFaults, AMirroredCircleNativeEqualsFlattened) {
  // Extrusion (0, 0, -1): the centre (30, 50) in object coordinates is
  // (-30, 50) in the world.
  auto P = PictureOf(Drawing([](TDxfGroups& W) {
    // The point at -100 stretches the drawing box to 200 units, which keeps the 200-pixel paint at
    // one unit a pixel.
    W.G(0, "POINT").G(8, "0").G(10, "-100").G(20, "0");
    W.G(0, "CIRCLE").G(8, "0").G(10, "30").G(20, "50").G(40, "10").G(210, "0").G(220, "0").G(230, "-1");
  }));
  auto Flat = Paint(*P, 200, 100);
  P->SetNativeArcs(true);
  auto Native = Paint(*P, 200, 100);
  // World x -30 lies at device 70 (the box starts at -100).
  EXPECT_TRUE(InkNear(*Flat, 80, 50));
  EXPECT_TRUE(InkNear(*Native, 80, 50));
  // Left unmirrored, the circle would have its centre at device 130 and its right edge here, at
  // 140.
  EXPECT_FALSE(InkNear(*Native, 140, 50));
  for (int Y = 0; Y <= 100; ++Y)
    for (int X = 0; X <= 200; ++X) {
      if (Ink(*Native, X, Y)) {
        EXPECT_TRUE(InkNear(*Flat, X, Y)) << X << "," << Y;
      }
    }
}

TEST(DxfImageFaults, NativeArcEqualsFlattenedArc) {
  auto P = PictureOf(Drawing([](TDxfGroups& W) {
    // The arc spans 170 degrees at radius 40, about 119 pixels. Start and end are uneven, so an
    // arc drawn the wrong way round, from 200 to 30, would ink pixels far from the flattened one.
    W.G(0, "ARC").G(8, "0").G(10, "50").G(20, "50").G(40, "40").G(50, "30").G(51, "200");
  }));
  auto Flat = Paint(*P);
  P->SetNativeArcs(true);
  auto Native = Paint(*P);
  int Inked = 0;
  for (int Y = 0; Y <= 100; ++Y)
    for (int X = 0; X <= 100; ++X)
      if (Ink(*Native, X, Y)) {
        ++Inked;
        EXPECT_TRUE(InkNear(*Flat, X, Y)) << X << "," << Y;
      }
  EXPECT_GT(Inked, 50);
}

TEST(DxfImageFaults, AMeshWhoseCountsDoNotCoverItsPointsIsAPlainChain) {
  // M 3 x N 4 but 5 vertices.
  auto P = PictureOf(Drawing([](TDxfGroups& W) {
    // Flag 16 marks a polygon mesh, for which 3 x 4 = 12 points would be needed. Taking the counts
    // at their word would index past the five present, so the points are joined in file order
    // instead.
    W.G(0, "POLYLINE").G(8, "0").G(66, "1").G(70, "16").G(71, "3").G(72, "4");
    const double Xs[] = {10, 90, 90, 10, 10}, Ys[] = {10, 10, 90, 90, 50};
    for (int I = 0; I < 5; ++I)
      W.G(0, "VERTEX").G(8, "0").G(10, TDxfGroups::Num(Xs[I])).G(20, TDxfGroups::Num(Ys[I])).G(70, "64");
    W.G(0, "SEQEND");
  }));
  auto B = Paint(*P);
  // The middle of the first side, along y = 10; the next check is the middle of the second, along
  // x = 90. Both are sides of the plain chain.
  EXPECT_TRUE(Ink(*B, 50, 90));
  EXPECT_TRUE(Ink(*B, 90, 50));
}

// Each case is the same square of four points with one face record, whose codes 71 to 74 number
// the points from 1. A minus sign hides the edge that starts at that point, and 0 means that the
// place is unused.
TEST(DxfImageFaults, APolyfaceFaceWithANegativeNumberHidesOneEdgeOnly) {
  auto Face = [](const char* A, const char* B, const char* C, const char* D) {
    return Drawing([=](TDxfGroups& W) {
      W.G(0, "POLYLINE").G(8, "0").G(66, "1").G(70, "64").G(71, "4").G(72, "1");
      const double Xs[] = {10, 90, 90, 10}, Ys[] = {10, 10, 90, 90};
      for (int I = 0; I < 4; ++I)
        W.G(0, "VERTEX").G(8, "0").G(10, TDxfGroups::Num(Xs[I])).G(20, TDxfGroups::Num(Ys[I])).G(70, "192");
      // Flag 128 alone makes this vertex a face record, while the four above carry 192 and are
      // positions. Its own coordinates are therefore not a corner.
      W.G(0, "VERTEX").G(8, "0").G(10, "0").G(20, "0").G(70, "128").G(71, A).G(72, B).G(73, C).G(74, D);
      W.G(0, "SEQEND");
    });
  };
  auto P = PictureOf(Face("1", "-2", "3", "4"));
  auto B = Paint(*P);
  EXPECT_TRUE(Ink(*B, 50, 90)) << "edge 1-2";
  EXPECT_FALSE(Ink(*B, 90, 50)) << "edge 2-3 is invisible";
  EXPECT_TRUE(Ink(*B, 50, 10)) << "edge 3-4";
  EXPECT_TRUE(Ink(*B, 10, 50)) << "edge 4-1";
  // A diagonal here would show that the face had been split into triangles and their common side
  // drawn.
  EXPECT_FALSE(Ink(*B, 50, 50)) << "no diagonal 1-3";
  auto T = PictureOf(Face("1", "2", "3", "0"));
  B = Paint(*T);
  EXPECT_TRUE(Ink(*B, 50, 90));
  EXPECT_TRUE(Ink(*B, 90, 50));
  EXPECT_TRUE(InkNear(*B, 50, 50)) << "the triangle closes along the diagonal";
  EXPECT_FALSE(Ink(*B, 10, 50));
  // None of these numbers exists among the four points, so the face must be left out without a
  // read past the list.
  auto Outside = PictureOf(Face("7", "8", "9", "0"));
  B = Paint(*Outside);
  EXPECT_FALSE(Ink(*B, 50, 90));
}

// Fails in the middle of a paint: the line throws from inside the painter, and every other kind
// goes on to the base class. The kind is compared by its low seven bits only, so a flag in the bit
// above would not matter.
class TThrowingImage : public TcdDXFImage {
public:
  Integer PaintSimpleEntity(TcdDXFEntity* Entity) override {
    if ((Entity->GetEntityKind() & 0x7F) == CADKindLine) throw EInvalidOperation("painter failed");
    return TcdDXFImage::PaintSimpleEntity(Entity);
  }
};

TEST(DxfImageFaults, ClipAndToolsAreTheSameAfterAPaintAndAfterAThrow) {
  const std::string Text = Drawing([](TDxfGroups& W) {
    Line(W, 10, 50, 90, 50);
    W.G(0, "SOLID").G(8, "0").G(10, "5").G(20, "80").G(11, "15").G(21, "80").G(12, "5").G(22, "90");
  });
  RegisterDXFImageClass();
  for (int Throwing = 0; Throwing < 2; ++Throwing) {
    SCOPED_TRACE(Throwing);
    std::unique_ptr<TcdDXFImage> P = Throwing ? std::make_unique<TThrowingImage>() : std::make_unique<TcdDXFImage>();
    TMemoryStream S;
    S.WriteBuffer(Text.data(), static_cast<Int64>(Text.size()));
    P->ReadPictureStream(&S);
    TBitmap B(101, 101);
    TCanvas* C = B.Canvas();
    // Every tool gets a value that differs from the usual default, so a paint that merely resets
    // the canvas, instead of putting back what it found, is noticed.
    C->Pen()->SetColor(clBlue);
    C->Pen()->SetWidth(3);
    C->Brush()->SetColor(clYellow);
    C->Brush()->SetStyle(bsDiagCross);
    C->Font()->SetColor(clMaroon);
    IntersectClipRect(C->Handle(), 5, 6, 70, 80);
    if (Throwing) EXPECT_THROW(P->PaintInRect(C, TRect{0, 0, 101, 101}), EInvalidOperation);
    else P->PaintInRect(C, TRect{0, 0, 101, 101});
    EXPECT_EQ(C->Pen()->Color(), clBlue);
    EXPECT_EQ(C->Pen()->Width(), 3);
    EXPECT_EQ(C->Brush()->Color(), clYellow);
    EXPECT_EQ(C->Brush()->Style(), bsDiagCross);
    EXPECT_EQ(C->Font()->Color(), clMaroon);
    HRGN R = CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn copies into a region that must already exist. It returns 1 if the canvas has a
    // clip region and 0 if it has none, so the test also fails when the paint removes the clip
    // altogether.
    ASSERT_EQ(GetClipRgn(C->Handle(), R), 1);
    TRect Box{};
    GetRgnBox(R, &Box);
    DeleteObject(R);
    EXPECT_EQ(Box, (TRect{5, 6, 70, 80}));
    if (!Throwing) {
      EXPECT_TRUE(Ink(B, 50, 50));
    }
  }
}

TEST(DxfImageFaults, AReversedRectangleIsStillVisible) {
  TBitmap B(50, 50);
  // The corners are given in reverse, right before left and bottom before top, but the area
  // overlaps the bitmap. The second rectangle is reversed too and lies wholly outside, so an
  // answer that is always true would not pass.
  EXPECT_TRUE(RectVisible(B.Canvas()->Handle(), TRect{40, 40, 10, 10}));
  EXPECT_FALSE(RectVisible(B.Canvas()->Handle(), TRect{90, 90, 60, 60}));
}

TEST(DxfImageFaults, ACp1251DrawingTravelsThroughTheClipboardByteForByte) {
  TDxfGroups W;
  W.Header("AC1015", "ANSI_1251").BeginEntities();
  // The text is written as single bytes of code page 1251. Any conversion to another encoding on
  // the way would change their number or values and break the comparison at the end.
  W.G(0, "TEXT").G(8, "0").G(10, "0").G(20, "0").G(40, "2").G(1, "\xCF\xF0\xEE\xF4\xE8\xEB\xFC 3");
  Line(W, 0, 0, 10, 10);
  const std::string Text = W.EndSection().Eof().Text();
  auto P = PictureOf(Text);
  Word Format = 0;
  NativeUInt Data = 0;
  HPALETTE Palette = nullptr;
  P->SaveToClipboardFormat(Format, Data, Palette);
  ASSERT_EQ(Format, DXFClipboardFormat);
  ASSERT_NE(Data, 0u);
  // The clipboard has to be open while it is emptied and filled. Once the handle has been set, the
  // memory behind it belongs to the clipboard.
  Clipboard()->Open();
  Clipboard()->Clear();
  Clipboard()->SetAsHandle(Format, reinterpret_cast<HANDLE>(Data));
  Clipboard()->Close();
  ASSERT_TRUE(Clipboard()->HasFormat(DXFClipboardFormat));
  auto* Back = static_cast<HGLOBAL>(Clipboard()->GetAsHandle(DXFClipboardFormat));
  ASSERT_NE(Back, nullptr);
  TPicture Picture;
  Picture.LoadFromClipboardFormat(DXFClipboardFormat, reinterpret_cast<NativeUInt>(Back), nullptr);
  // Released before the picture is saved, so the picture must have read all it needs from the
  // block while loading.
  GlobalFree(Back);
  TMemoryStream Out;
  Picture.Graphic()->SaveToStream(&Out);
  EXPECT_EQ(std::string(static_cast<const char*>(Out.Memory()), static_cast<size_t>(Out.Size())), Text);
  TcdDXFImage Other;
  // A format other than the drawing format is refused, even though drawing data was once behind
  // the handle.
  EXPECT_THROW(Other.LoadFromClipboardFormat(CF_TEXT, Data, nullptr), EInvalidGraphic);
}

TEST(DxfImageLoading, TruncatedFilesKeepTheirNoteAndReadErrorsNameTheFile) {
  const std::string Folder = TestTempFolder("DxfImageLoading");
  const std::string Good = Drawing([](TDxfGroups& W) { Line(W, 10, 50, 90, 50); });
  const std::string Truncated = Folder + "/cut.dxf";
  // Cutting 30 characters takes away the end of the file with its EOF mark. Such a drawing still
  // loads, and the loss is recorded as a note.
  std::ofstream(Truncated, std::ios::binary) << Good.substr(0, Good.size() - 30);
  RegisterDXFImageClass();
  const std::string Current = GetCurrentDir();
  TcdDXFImage P;
  P.LoadPictureFile(Truncated);
  EXPECT_EQ(GetCurrentDir(), Current) << "the drawing's folder goes to the model, not to the process";
  EXPECT_EQ(P.Converter()->XrefFolder(), ExtractFilePath(Truncated));
  EXPECT_NE(P.Converter()->LoadNotes().Find(DxfNoteTruncated), nullptr);
  // Kept to compare addresses: after a failed load the picture must hold the very same converter,
  // not an equal one read again.
  TcdDXFConverter* Shown = P.Converter();
  const TCADBox3D Box = P.DrawingBox;

  const std::string Bad = Folder + "/bad.dxf";
  std::ofstream(Bad, std::ios::binary) << "0\nLINE\n10\n1\n0\nEOF\n";  // no SECTION
  try {
    P.LoadPictureFile(Bad);
    // Without this, a load that raises no error would slip through the try block as a pass.
    ADD_FAILURE() << "no error";
  } catch (const Exception& E) {
    // The search is limited to position 0, so the message has to begin with the full file name,
    // not just contain it.
    EXPECT_EQ(E.Message().rfind(Bad + ": ", 0), 0u) << E.Message();
  }
  EXPECT_EQ(P.Converter(), Shown) << "a failing load changes nothing";
  EXPECT_EQ(P.DrawingBox, Box);
  EXPECT_THROW(P.LoadPictureFile(Folder + "/missing.dxf"), EFOpenError);
  EXPECT_EQ(P.Converter(), Shown);

  // Through the picture registry, as the dialogs open pictures.
  TPicture Picture;
  // The class is chosen from the file's extension, which works only because the drawing class was
  // registered above.
  Picture.LoadFromFile(Truncated);
  ASSERT_NE(dynamic_cast<TcdDXFImage*>(Picture.Graphic()), nullptr);
  EXPECT_GT(Picture.Width(), 1);
  // Every picture dialog built from the registry offers drawings.
  TOpenPictureDialog Dialog(nullptr);
  EXPECT_NE(Dialog.Filter().find("AutoCAD DXF (*.dxf)"), std::string::npos) << Dialog.Filter();
}

TEST(DxfImageLoading, EscapeDuringALoadStopsItAndChangesNothing) {
  const std::string First = Drawing([](TDxfGroups& W) { Line(W, 10, 50, 90, 50); });
  auto P = PictureOf(First);
  TcdDXFConverter* Shown = P->Converter();
  int Running = 0;
  // Set after the first load, so only the second one is counted. The call made from inside the
  // handler does not stop the reading at once by itself; the load notices it and ends with EAbort.
  P->SetOnProgress([&](TObject*, TProgressStage Stage, Byte, bool, const TRect&, const std::string&) {
    // Escape pressed while the load starts (later reports are throttled).
    if (Stage == psStarting && ++Running == 1) P->RestartSourceReading();
  });
  P->LastProgressTick = -1;
  std::string Second = Drawing([](TDxfGroups& W) {
    for (int I = 0; I < 2000; ++I) Line(W, I % 100, 0, 100, I % 100);
  });
  TMemoryStream S;
  S.WriteBuffer(Second.data(), static_cast<Int64>(Second.size()));
  EXPECT_THROW(P->ReadPictureStream(&S), EAbort);
  EXPECT_GE(Running, 1);
  EXPECT_EQ(P->Converter(), Shown);
  // The loading state must be cleared when the load leaves by an exception too, or the picture
  // would look busy from then on.
  EXPECT_FALSE(P->Loading());
}

TEST(DxfImageCopies, ABitmapCopyKeepsTheAspectAndCapsTheLongerSide) {
  // A 20 km plan in metres.
  auto P = PictureOf(Drawing([](TDxfGroups& W) { Line(W, 0, 0, 20000, 10000); }));
  EXPECT_GT(P->Width(), 8192);
  TBitmap B;
  B.Assign(P.get());
  // With margins the plan is 25000 x 12500. The longer side is cut to 8192 and the other follows
  // at the same ratio of 2 to 1, giving 4096.
  EXPECT_EQ(B.Width(), 8192);
  EXPECT_EQ(B.Height(), 4096 + 0);
  // Two pictures share one drawing after Assign.
  TcdDXFImage Copy;
  Copy.Assign(P.get());
  EXPECT_EQ(Copy.Converter(), P->Converter());
  EXPECT_EQ(Copy.Width(), P->Width());
}

TEST(DxfImageSupport, PackedPolylinesCheckEveryCountAgainstThePoints) {
  auto P = PictureOf(Drawing([](TDxfGroups&) {}));
  TcdDXFPackedPolylines Lines;
  // Coordinates are stored as x, y pairs, so these eight numbers are four points. The first two
  // runs use them all up, and both lines must still be painted although the third run cannot be
  // met.
  Lines.Packed = {10, 50, 90, 50, 10, 20, 90, 20};
  Lines.Runs = {2, 2, 1000000};  // the last run claims points that are not there
  TcdDXFPackedPolylines Polygons(true);
  Polygons.Packed = {10, 90, 30, 90, 30, 70};
  Polygons.Runs = {1, 3, 3, 2, 5, 3, 0};  // the second group claims 5 points
  TBitmap B(101, 101);
  // This paint sets the view scale that the direct calls below rely on; at 101 pixels it is one
  // unit a pixel.
  P->PaintInRect(B.Canvas(), TRect{0, 0, 101, 101});
  P->TargetCanvas = B.Canvas();
  B.Canvas()->Pen()->SetColor(clBlack);
  P->PaintSimpleEntity(&Lines);
  B.Canvas()->Pen()->SetColor(clBlack);
  P->PaintSimpleEntity(&Polygons);
  // The bitmap is declared after the picture and so destroyed before it; a canvas pointer left in
  // place would outlive its canvas.
  P->TargetCanvas = nullptr;
  EXPECT_TRUE(Ink(B, 50, 50));
  EXPECT_TRUE(Ink(B, 50, 80));
  // In pixels the corners are (10, 10), (30, 10) and (30, 30), so this point lies well away from
  // all three sides and can only be inked by the fill.
  EXPECT_TRUE(Ink(B, 25, 15)) << "the triangle is filled";
}

TEST(DxfImageSupport, SnapPointsFillTheGridCellsOfTheirPixels) {
  auto P = PictureOf(Drawing([](TDxfGroups& W) {
    Line(W, 10, 50, 90, 50);
    W.G(0, "CIRCLE").G(8, "0").G(10, "50").G(20, "20").G(40, "5");
  }));
  // The snap settings must be in place before the paint, since the cells are filled while entities
  // are painted. The window is 101 pixels each way, one for each cell.
  P->SnapMode = 1;
  P->SnapGridSize = {101, 101};
  P->SnapWindow = TRect{-1, -1, 100, 100};
  auto B = Paint(*P);
  // The window starts at (-1, -1): device (10, 50) is cell (50, 10).
  const TcdSnapRecord* End = P->SnapAt(50, 10);
  ASSERT_NE(End, nullptr);
  EXPECT_EQ(End->Kind, 2);
  EXPECT_EQ(End->Point, (TCADPoint3D{10, 50, 0}));
  // The row comes first: the circle's centre (50, 20) is at device (50, 80), hence row 80, column
  // 50.
  const TcdSnapRecord* Centre = P->SnapAt(80, 50);
  ASSERT_NE(Centre, nullptr);
  EXPECT_EQ(Centre->Kind, 4);
  EXPECT_EQ(P->SnapAt(10, 10), nullptr);
}

TEST(DxfImageSupport, FallbackGradientFillAndTheMsImg32Library) {
  TBitmap B(20, 20);
  TRIVERTEX V[2];
  // Colour channels have 16 bits with the intensity in the high byte, so 0xFF00 is full red here
  // and full green in the next vertex.
  V[0] = {2, 3, 0xFF00, 0, 0, 0};
  V[1] = {12, 13, 0, 0, 0xFF00, 0};
  // A rectangle takes two opposite corners, so a single vertex must be turned down.
  EXPECT_FALSE(FallbackGradientFill(B.Canvas()->Handle(), V, 1, nullptr, 0, 0));
  EXPECT_TRUE(FallbackGradientFill(B.Canvas()->Handle(), V, 2, nullptr, 0, 0));
  // The fallback does not blend: three pixels into the rectangle a true gradient would already
  // show some green, but the pixel is pure red, the colour of the first vertex.
  EXPECT_EQ(At(B, 5, 5), clRed);
  EXPECT_EQ(At(B, 15, 15), clWhite);
  RegisterDXFImageClass();
  EXPECT_NE(GradientFillEntry, &FallbackGradientFill) << "msimg32.dll loads";
  TcdDXFImage Picture;
  EXPECT_TRUE(Picture.GDIPlusAvailable) << "the platform's gdiplus.dll is found";
}

}  // namespace

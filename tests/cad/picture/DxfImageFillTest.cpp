// The fill painter of the drawing picture, by its pixels: rings of nested
// boundaries, pattern hatches that stroke only their lines, solid fills in
// the layer's colour, gradients by pixel colours, a pattern too dense to
// show drawn solid (quickly), and fills exported to a metafile that play back
// with their colour, inside the metafile's clip, at a cost that follows
// their boundaries' edges.
#include "cad/picture/DXFImage.h"
#include "cad/model/fills/CADFills.h"
#include "platform/classes/Streams.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Metafile.h"
#include "tests/cad/io/DxfGroupWriter.h"
#include "tests/cad/picture/DxfPictureSupport.h"
#include "tests/support/CpuTime.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/WorkCost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <numeric>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr Integer Side = 200;

// A drawing of a layer "L" (colour 3, green) and the given entities; a
// frame line from (0, 0) to (100, 100) makes the extents the same for all.
std::string FillDrawing(const std::function<void(TDxfGroups&)>& Entities) {
  TDxfGroups W;
  W.Header("AC1015", "");
  W.G(0, "SECTION").G(2, "TABLES").G(0, "TABLE").G(2, "LAYER");
  W.G(0, "LAYER").G(2, "L").G(70, "0").G(62, "3").G(6, "CONTINUOUS");
  W.G(0, "ENDTAB").G(0, "ENDSEC");
  W.BeginEntities();
  W.G(0, "POINT").G(8, "0").G(10, "0").G(20, "0");
  W.G(0, "POINT").G(8, "0").G(10, "100").G(20, "100");
  Entities(W);
  W.EndSection().Eof();
  return W.Text();
}

// A solid square hatch (polyline path) from (X0, Y0) to (X1, Y1).
void Square(TDxfGroups& W, const char* X0, const char* Y0, const char* X1, const char* Y1) {
  W.G(92, "3").G(72, "0").G(73, "1").G(93, "4");
  W.G(10, X0).G(20, Y0).G(10, X1).G(20, Y0).G(10, X1).G(20, Y1).G(10, X0).G(20, Y1);
  W.G(97, "0");
}

struct TBitmapTarget {
  TBitmap Bitmap;
  TBitmapTarget() {
    Bitmap.SetPixelFormat(pf32bit);
    Bitmap.SetSize(Side, Side);
  }
  TColor At(Integer X, Integer Y) { return Bitmap.Canvas()->Pixels(X, Y); }
};

// Two pixels a unit: the extents' far edges fall on the pixel past the
// bitmap's last, as the map's recording played over the bitmap puts them.
void FillPaint(TcdDXFImage& Image, TBitmapTarget& Target) {
  Image.PaintInRect(Target.Bitmap.Canvas(), {0, 0, Side + 1, Side + 1});
}

// Device pixel of a drawing point: the picture maps the extents
// (0..100 square) onto the bitmap, y down.
TPoint FillAt(TcdDXFImage&, Double X, Double Y) {
  return {static_cast<Integer>(X * Side / 100), static_cast<Integer>(Side - Y * Side / 100)};
}

bool Reddish(TColor C) { return (C & 0xFF) > 180 && ((C >> 16) & 0xFF) < 80; }
bool Bluish(TColor C) { return ((C >> 16) & 0xFF) > 180 && (C & 0xFF) < 80; }

}  // namespace

TEST(DxfImageFill, NestedSquaresMakeARingWithAndWithoutGdiPlus) {
  const std::string Text = FillDrawing([](TDxfGroups& W) {
    W.G(0, "HATCH").G(5, "2F").G(8, "0").G(62, "1").G(2, "SOLID").G(70, "1").G(91, "2");
    Square(W, "10", "10", "90", "90");
    Square(W, "30", "30", "70", "70");
    W.G(75, "0").G(76, "1").G(98, "0");
  });
  for (const bool GdiPlus : {true, false}) {
    SCOPED_TRACE(GdiPlus);
    auto Image = PictureOfDxfText(Text);
    Image->GDIPlusAvailable = GdiPlus;
    TBitmapTarget T;
    FillPaint(*Image, T);
    const TPoint Ring = FillAt(*Image, 20, 50), Hole = FillAt(*Image, 50, 50), Outside = FillAt(*Image, 5, 50);
    EXPECT_EQ(T.At(Ring.X, Ring.Y), 0x0000FF) << "the ring is red";
    EXPECT_EQ(T.At(Hole.X, Hole.Y), 0xFFFFFF) << "the inner square stays unfilled";
    EXPECT_EQ(T.At(Outside.X, Outside.Y), 0xFFFFFF);
  }
}

TEST(DxfImageFill, APatternHatchDrawsOnlyItsLines) {
  // Horizontal lines 10 units apart over the square 10..90.
  auto Image = PictureOfDxfText(FillDrawing([](TDxfGroups& W) {
    W.G(0, "HATCH").G(5, "2F").G(8, "0").G(62, "1").G(2, "LINES").G(70, "0").G(91, "1");
    Square(W, "10", "10", "90", "90");
    W.G(75, "0").G(76, "1").G(52, "0").G(41, "1").G(77, "0").G(78, "1");
    W.G(53, "0").G(43, "0").G(44, "5").G(45, "0").G(46, "10").G(79, "0").G(98, "0");
  }));
  TBitmapTarget T;
  FillPaint(*Image, T);
  const TPoint OnLine = FillAt(*Image, 50, 45), Between = FillAt(*Image, 50, 50);
  EXPECT_EQ(T.At(OnLine.X, OnLine.Y), 0x0000FF);
  EXPECT_EQ(T.At(Between.X, Between.Y), 0xFFFFFF) << "no fill between the pattern lines";
}

TEST(DxfImageFill, ASolidFillByLayerTakesTheLayerColour) {
  for (const bool GdiPlus : {true, false}) {
    auto Image = PictureOfDxfText(FillDrawing([](TDxfGroups& W) {
      W.G(0, "HATCH").G(5, "2F").G(8, "L").G(62, "256").G(2, "SOLID").G(70, "1").G(91, "1");
      Square(W, "10", "10", "90", "90");
      W.G(98, "0");
    }));
    Image->GDIPlusAvailable = GdiPlus;
    TBitmapTarget T;
    FillPaint(*Image, T);
    const TPoint P = FillAt(*Image, 50, 50);
    EXPECT_EQ(T.At(P.X, P.Y), 0x00FF00) << GdiPlus;
  }
}

TEST(DxfImageFill, GradientsByPixelColours) {
  const auto Gradient = [](const char* Name, const char* Color1, const char* Color2) {
    return FillDrawing([=](TDxfGroups& W) {
      W.G(0, "HATCH").G(5, "2F").G(8, "L").G(62, "1").G(2, "SOLID").G(70, "1").G(91, "1");
      Square(W, "0", "0", "100", "100");
      W.G(98, "0").G(450, "1").G(451, "0").G(460, "0").G(461, "0").G(452, "0").G(453, "2");
      if (Color1) W.G(463, "0").G(421, Color1);
      if (Color2) W.G(463, "1").G(421, Color2);
      W.G(470, Name);
    });
  };
  {
    SCOPED_TRACE("LINEAR: red on the left to blue on the right");
    auto Image = PictureOfDxfText(Gradient("LINEAR", "16711680", "255"));
    TBitmapTarget T;
    FillPaint(*Image, T);
    EXPECT_TRUE(Reddish(T.At(3, Side / 2))) << std::hex << T.At(3, Side / 2);
    EXPECT_TRUE(Bluish(T.At(Side - 4, Side / 2))) << std::hex << T.At(Side - 4, Side / 2);
  }
  {
    SCOPED_TRACE("INVCYLINDER: the colours of CYLINDER exchanged");
    auto Cylinder = PictureOfDxfText(Gradient("CYLINDER", "16711680", "255"));
    auto Inverse = PictureOfDxfText(Gradient("INVCYLINDER", "16711680", "255"));
    TBitmapTarget A, B;
    FillPaint(*Cylinder, A);
    FillPaint(*Inverse, B);
    EXPECT_TRUE(Bluish(A.At(Side / 2, Side / 2))) << std::hex << A.At(Side / 2, Side / 2);
    EXPECT_TRUE(Reddish(A.At(2, Side / 2)));
    EXPECT_TRUE(Reddish(B.At(Side / 2, Side / 2))) << std::hex << B.At(Side / 2, Side / 2);
    EXPECT_TRUE(Bluish(B.At(2, Side / 2)));
  }
  {
    SCOPED_TRACE("a gradient by layer takes the layer's colour, opaque");
    auto Image = PictureOfDxfText(FillDrawing([](TDxfGroups& W) {
      W.G(0, "HATCH").G(5, "2F").G(8, "L").G(62, "256").G(2, "SOLID").G(70, "1").G(91, "1");
      Square(W, "0", "0", "100", "100");
      W.G(98, "0").G(450, "1").G(460, "0").G(461, "0").G(470, "LINEAR");
    }));
    TBitmapTarget T;
    FillPaint(*Image, T);
    // From the layer's green on the left towards white.
    const TColor Left = T.At(2, Side / 2);
    EXPECT_LT(Left & 0xFF, 40) << std::hex << Left;
    EXPECT_GT((Left >> 8) & 0xFF, 200) << std::hex << Left;
  }
}

TEST(DxfImageFill, APatternTooDenseToSeeIsFilledSolidAndQuickly) {
  // A 10 km square hatched every millimetre: 10 million lines.
  auto Image = PictureOfDxfText(FillDrawing([](TDxfGroups& W) {
    W.G(0, "HATCH").G(5, "2F").G(8, "0").G(62, "5").G(2, "FINE").G(70, "0").G(91, "1");
    Square(W, "-5000", "-5000", "5000", "5000");
    W.G(75, "0").G(76, "1").G(52, "0").G(41, "1").G(77, "0").G(78, "1");
    W.G(53, "45").G(43, "0").G(44, "0").G(45, "-0.000707").G(46, "0.000707").G(79, "0").G(98, "0");
  }));
  auto* Hatch = dynamic_cast<TcdCADHatch*>(Model(*Image->Converter())->Children().back().get());
  ASSERT_NE(Hatch, nullptr);
  EXPECT_TRUE(Hatch->TooDense());
  TBitmapTarget T;
  const double Took = CpuSecondsOf([&] { FillPaint(*Image, T); });
  EXPECT_EQ(T.At(Side / 2, Side / 2), 0xFF0000) << "filled solid in the hatch's blue";
  EXPECT_LT(Took, 2 * SanitizerCostFactor) << "processor seconds";
  // A pattern of lines 1 unit apart seen from afar (the drawing is 10 km
  // wide, 200 pixels): closer than a pixel, it fills too.
  auto Far = PictureOfDxfText(FillDrawing([](TDxfGroups& W) {
    W.Line("2", "0", -5000, -5000, 5000, 5000);
    W.G(0, "HATCH").G(5, "2F").G(8, "0").G(62, "5").G(2, "FINE").G(70, "0").G(91, "1");
    Square(W, "0", "0", "100", "100");
    W.G(75, "0").G(76, "1").G(52, "0").G(41, "1").G(77, "0").G(78, "1");
    W.G(53, "0").G(43, "0").G(44, "0").G(45, "0").G(46, "1").G(79, "0").G(98, "0");
  }));
  TBitmapTarget F;
  FillPaint(*Far, F);
  // (0..100) lies in the middle 2 pixels of the 10 km view.
  Integer Blue = 0;
  for (Integer Y = Side / 2 - 3; Y <= Side / 2 + 3; ++Y)
    for (Integer X = Side / 2 - 3; X <= Side / 2 + 3; ++X) Blue += F.At(X, Y) == 0xFF0000 ? 1 : 0;
  EXPECT_GT(Blue, 0);
}

TEST(DxfImageFill, ASolidHatchExportedToAMetafileKeepsItsFillInsideTheClip) {
  auto Image = PictureOfDxfText(FillDrawing([](TDxfGroups& W) {
    W.G(0, "HATCH").G(5, "2F").G(8, "0").G(62, "1").G(2, "SOLID").G(70, "1").G(91, "1");
    Square(W, "10", "10", "90", "90");
    W.G(98, "0");
  }));
  // Small, and as large as a map background exports it (about 38,000
  // pixels a side, far beyond the reference screen).
  for (Integer Size : {5000, 1000000}) {
    std::unique_ptr<TMetafile> Meta(Image->ExportToMetafile(Size, Size));
    ASSERT_TRUE(Meta && Meta->Handle());
    TBitmapTarget T;
    PlayEnhMetaFile(T.Bitmap.Canvas()->Handle(), Meta->Handle(), {0, 0, Side, Side});
    for (const TPoint& P : {TPoint{Side / 2, Side / 2}, TPoint{Side / 5, Side / 5}, TPoint{4 * Side / 5, 4 * Side / 5}})
      EXPECT_EQ(T.At(P.X, P.Y), 0x0000FF) << "the fill plays back at " << P.X << "," << P.Y << ", size " << Size;
  }

  // Painted onto a metafile canvas whose clip is the left half: nothing of
  // the fill lands right of it.
  TMetafile Clipped;
  Clipped.SetMMWidth(5292);
  Clipped.SetMMHeight(5292);
  {
    TMetafileCanvas Canvas(&Clipped, nullptr);
    IntersectClipRect(Canvas.Handle(), 0, 0, Side / 2, Side);
    Image->PaintInRect(&Canvas, {0, 0, Side, Side});
  }
  TBitmapTarget P;
  PlayEnhMetaFile(P.Bitmap.Canvas()->Handle(), Clipped.Handle(), {0, 0, Side, Side});
  EXPECT_EQ(P.At(Side / 4, Side / 2), 0x0000FF);
  EXPECT_EQ(P.At(3 * Side / 4, Side / 2), 0xFFFFFF) << "the clip holds";
}

namespace {

// One solid hatch of Count square boundaries along the diagonal of a
// 1000-unit drawing, each in rows of its own.
std::string DiagonalSquares(Integer Count) {
  TDxfGroups W;
  W.BeginEntities();
  W.G(0, "POINT").G(8, "0").G(10, "0").G(20, "0");
  W.G(0, "POINT").G(8, "0").G(10, "1000").G(20, "1000");
  W.G(0, "HATCH").G(5, "2F").G(8, "0").G(62, "1").G(2, "SOLID").G(70, "1").G(91, std::to_string(Count).c_str());
  const Double Step = 1000.0 / Count;
  for (Integer I = 0; I < Count; ++I) {
    const std::string A = std::to_string(I * Step), B = std::to_string(I * Step + Step / 2);
    Square(W, A.c_str(), A.c_str(), B.c_str(), B.c_str());
  }
  W.G(98, "0");
  W.EndSection().Eof();
  return W.Text();
}

}  // namespace

// Each boundary was merged into the whole region built before it: a hatch of
// 30,000 boundaries took 19 s to export, 100,000 minutes. The work of the
// region (spans and crossings handled) now follows the boundaries' edges.
TEST(DxfImageFill, AHatchOfManyBoundariesCostsInProportionToThem) {
  Int64 Work[2] = {0, 0};
  const Integer Counts[2] = {300, 3000};
  for (int K = 0; K < 2; ++K) {
    auto Image = PictureOfDxfText(DiagonalSquares(Counts[K]));
    const Int64 Before = RegionWorkCount();
    std::unique_ptr<TMetafile> Meta(Image->ExportToMetafile(1000000, 1000000));
    Work[K] = RegionWorkCount() - Before;
    ASSERT_TRUE(Meta && Meta->Handle());
    // The squares play back red along the diagonal, and nowhere else: each a
    // third of a pixel, the 3,000 played ten times as large, zoomed in on the
    // drawing's lower left corner (the map zoomed in). Over the whole bitmap
    // a square of the 3,000 is a thirtieth of a pixel, which inks one only
    // where it happens to hold the pixel's middle.
    TBitmapTarget T;
    const Integer Zoomed = Side * Counts[K] / 300;
    PlayEnhMetaFile(T.Bitmap.Canvas()->Handle(), Meta->Handle(), {0, Side - Zoomed, Zoomed, Side});
    Integer OnDiagonal = 0, Off = 0;
    for (Integer Y = 0; Y < Side; ++Y)
      for (Integer X = 0; X < Side; ++X)
        if (T.At(X, Y) == 0x0000FF) ++(std::abs(X - (Side - 1 - Y)) <= 2 ? OnDiagonal : Off);
    EXPECT_GT(OnDiagonal, 0) << Counts[K];
    EXPECT_EQ(Off, 0) << Counts[K];
  }
  EXPECT_GT(Work[0], 0);
  EXPECT_LT(Work[1], 15 * Work[0]) << "work for " << Counts[0] << " and " << Counts[1] << " boundaries: " << Work[0]
                                   << ", " << Work[1];
}

namespace {

// One solid hatch of one polyline path of Edges edges winding like a star
// round (50, 50): vertex I at the angle 2 pi I S / Edges with S next below
// Edges / 2, so that each edge crosses nearly every other one.
// With Squares, eight square boundaries follow the star's: four small ones
// round its middle (holes) and four on its rim, half outside it. With
// Gradient, the hatch is a red to yellow cylinder gradient.
std::string StarHatch(Integer Edges, bool Squares = false, bool Gradient = false) {
  Integer Step = Edges / 2 - 1;
  while (std::gcd(Edges, Step) != 1) --Step;
  return FillDrawing([&](TDxfGroups& W) {
    W.G(0, "HATCH").G(5, "2F").G(8, "0").G(62, "1").G(2, "SOLID").G(70, "1").G(91, Squares ? "9" : "1");
    W.G(92, "3").G(72, "0").G(73, "1").G(93, std::to_string(Edges).c_str());
    for (Integer I = 0; I < Edges; ++I) {
      const Double A = 2 * M_PI * static_cast<Double>(I) * Step / Edges;
      W.G(10, std::to_string(50 + 45 * std::cos(A)).c_str()).G(20, std::to_string(50 + 45 * std::sin(A)).c_str());
    }
    W.G(97, "0");
    if (Squares) {
      Square(W, "37", "47", "43", "53");
      Square(W, "57", "47", "63", "53");
      Square(W, "47", "37", "53", "43");
      Square(W, "47", "57", "53", "63");
      Square(W, "1", "46", "9", "54");
      Square(W, "91", "46", "99", "54");
      Square(W, "46", "1", "54", "9");
      Square(W, "46", "91", "54", "99");
    }
    W.G(98, "0");
    if (Gradient) {
      W.G(450, "1").G(451, "0").G(460, "0").G(461, "0").G(452, "0").G(453, "2");
      W.G(463, "0").G(421, "16711680").G(463, "1").G(421, "16776960").G(470, "CYLINDER");
    }
  });
}

}  // namespace

// A single boundary whose edges cross one another (a star of 10,000 edges)
// was recorded as its region at the export's size, a span for every
// crossing of its 32,765 rows: 14 s, and 100,000 edges never ended. The
// export now keeps the boundary as a polygon, filled when played at the
// size it is shown; the export and the paint cost in proportion to the
// edges, and the played fill covers what a paint covers.
TEST(DxfImageFill, OneBoundaryCrossingItselfManyTimesCostsInProportionToItsEdges) {
  const Integer Edges[2] = {200, 2000};
  Int64 ExportWork[2], PaintWork[2];
  size_t Bytes[2];
  for (int K = 0; K < 2; ++K) {
    SCOPED_TRACE(Edges[K]);
    auto Image = PictureOfDxfText(StarHatch(Edges[K]));
    Int64 Before = RegionWorkCount();
    std::unique_ptr<TMetafile> Meta(Image->ExportToMetafile(1000000, 1000000));
    ExportWork[K] = RegionWorkCount() - Before;
    ASSERT_TRUE(Meta && Meta->Handle());
    Bytes[K] = MetafileBytes(*Meta);
    TBitmapTarget Played, Painted;
    PlayEnhMetaFile(Played.Bitmap.Canvas()->Handle(), Meta->Handle(), {0, 0, Side, Side});
    Before = RegionWorkCount();
    FillPaint(*Image, Painted);
    PaintWork[K] = RegionWorkCount() - Before;
    // Filled by the winding rule: the middle, wound round many times, is
    // red, and wedges finer than a pixel run out to the rim; nothing lies
    // outside the star's circle.
    const TPoint Middle = FillAt(*Image, 50, 50);
    EXPECT_EQ(Played.At(Middle.X, Middle.Y), 0x0000FF);
    Integer Red = 0, PaintedRed = 0, Outside = 0;
    for (Integer Y = 0; Y < Side; ++Y)
      for (Integer X = 0; X < Side; ++X) {
        const bool IsRed = Played.At(X, Y) == 0x0000FF;
        Red += IsRed;
        PaintedRed += Painted.At(X, Y) == 0x0000FF;
        Outside += IsRed && std::hypot(X + 0.5 - Middle.X, Y + 0.5 - Middle.Y) > 0.45 * Side + 2;
      }
    const Double Disc = M_PI * (0.45 * Side) * (0.45 * Side);
    EXPECT_GT(Red, 0.4 * Disc);
    EXPECT_LT(Red, Disc);
    EXPECT_EQ(Outside, 0);
    // Played from its polygon, the fill covers what a paint covers (the
    // wedges alias differently, pixel by pixel).
    EXPECT_NEAR(Red, PaintedRed, 0.1 * PaintedRed);
    // Recorded: the points, not a rectangle for each crossing of a row.
    EXPECT_LT(ExportWork[K], 16 * Edges[K]) << "region work of the export";
    EXPECT_LT(Bytes[K], static_cast<size_t>(16 * Edges[K] + 65536)) << "metafile bytes";
  }
  EXPECT_GT(PaintWork[0], 0);
  EXPECT_LT(PaintWork[1], 20 * PaintWork[0]) << "paint work " << PaintWork[0] << ", " << PaintWork[1];
  EXPECT_LT(Bytes[1], 20 * Bytes[0]);
}

// A gradient fill of a star of many self-crossing edges, and a solid fill of
// several boundaries one of which is such a star, were still recorded as
// their region at the export's size, a span for every crossing of its
// 32,765 rows (a star of 10,000 edges: 47 s and 4.2 GB as a gradient). The
// export now records such a boundary as a clip path, made a region when
// played at the size it is shown: the export's region work and the
// metafile's size follow the edges, and the played fill lies where a paint
// puts it: the gradient inside the star, the small squares holes in it, the
// rim squares filled outside it, nothing else.
TEST(DxfImageFill, AStarAmongOtherBoundariesOrAsAGradientCostsInProportionToItsEdges) {
  struct TCase {
    const char* Name;
    bool Squares, Gradient, GdiPlus;
  };
  const TCase Cases[] = {
      {"a gradient star", false, true, true},
      {"a gradient star without GDI+", false, true, false},
      {"a star among squares", true, false, true},
      {"a star among squares without GDI+", true, false, false},
      {"a gradient star among squares", true, true, true},
  };
  const Integer Edges[2] = {200, 2000};
  const auto White = [](TColor C) { return (C & 0xFFFFFF) == 0xFFFFFF; };
  const auto Near = [](TColor A, TColor B) {
    for (int Shift = 0; Shift < 24; Shift += 8)
      if (std::abs(static_cast<int>((A >> Shift) & 0xFF) - static_cast<int>((B >> Shift) & 0xFF)) > 40) return false;
    return true;
  };
  for (const TCase& C : Cases) {
    Int64 Work[2];
    size_t Bytes[2];
    for (int K = 0; K < 2; ++K) {
      SCOPED_TRACE(std::string(C.Name) + ", " + std::to_string(Edges[K]) + " edges");
      auto Image = PictureOfDxfText(StarHatch(Edges[K], C.Squares, C.Gradient));
      Image->GDIPlusAvailable = C.GdiPlus;
      const Int64 Before = RegionWorkCount();
      std::unique_ptr<TMetafile> Meta(Image->ExportToMetafile(1000000, 1000000));
      Work[K] = RegionWorkCount() - Before;
      ASSERT_TRUE(Meta && Meta->Handle());
      Bytes[K] = MetafileBytes(*Meta);
      TBitmapTarget Played, Painted;
      PlayEnhMetaFile(Played.Bitmap.Canvas()->Handle(), Meta->Handle(), {0, 0, Side, Side});
      FillPaint(*Image, Painted);
      const TPoint Middle = FillAt(*Image, 50, 50);
      EXPECT_FALSE(White(Played.At(Middle.X, Middle.Y)));
      EXPECT_TRUE(Near(Played.At(Middle.X, Middle.Y), Painted.At(Middle.X, Middle.Y)))
          << std::hex << Played.At(Middle.X, Middle.Y) << " played, " << Painted.At(Middle.X, Middle.Y) << " painted";
      if (C.Squares) {
        for (const TPoint& P : {FillAt(*Image, 40, 50), FillAt(*Image, 50, 60)}) {
          EXPECT_TRUE(White(Played.At(P.X, P.Y))) << "a hole at " << P.X << "," << P.Y;
          EXPECT_TRUE(White(Painted.At(P.X, P.Y)));
        }
        for (const TPoint& P : {FillAt(*Image, 2.5, 50), FillAt(*Image, 50, 97.5)}) {
          EXPECT_FALSE(White(Played.At(P.X, P.Y))) << "a rim square outside the star at " << P.X << "," << P.Y;
          EXPECT_FALSE(White(Painted.At(P.X, P.Y)));
        }
      }
      // Nothing lies outside the star's circle but the rim squares (and the
      // points that hold the box, on its corners), and the played fill
      // covers what a paint covers (the wedges finer than a pixel alias
      // differently).
      const Double Pixel = Side / 100.0;
      Integer Filled = 0, PaintedFilled = 0, Outside = 0;
      for (Integer Y = 0; Y < Side; ++Y)
        for (Integer X = 0; X < Side; ++X) {
          const bool IsFilled = !White(Played.At(X, Y));
          Filled += IsFilled;
          PaintedFilled += !White(Painted.At(X, Y));
          const Double Dx = std::fabs(X + 0.5 - Middle.X), Dy = std::fabs(Y + 0.5 - Middle.Y);
          const bool OnRim = C.Squares && std::min(Dx, Dy) < 4 * Pixel + 2 && std::max(Dx, Dy) > 40 * Pixel;
          const bool BoxPoint = (X == 0 && Y == Side - 1) || (X == Side - 1 && Y == 0);
          Outside += IsFilled && !OnRim && !BoxPoint && std::hypot(Dx, Dy) > 45 * Pixel + 2;
        }
      EXPECT_EQ(Outside, 0);
      EXPECT_NEAR(Filled, PaintedFilled, 0.1 * PaintedFilled);
    }
    SCOPED_TRACE(C.Name);
    EXPECT_LT(Work[1] - Work[0], 16 * (Edges[1] - Edges[0]))
        << "region work of the export: " << Work[0] << ", " << Work[1];
    EXPECT_LT(static_cast<Int64>(Bytes[1]) - static_cast<Int64>(Bytes[0]), 16 * (Edges[1] - Edges[0]))
        << "metafile bytes: " << Bytes[0] << ", " << Bytes[1];
  }
}

namespace {

// Count pattern hatches, each a 10-unit square (12 apart along x) hatched
// every Spacing with dashes Dash on, Gap off, in the hatch's blue.
std::string DenseHatches(Integer Count, const char* Spacing, const char* Dash, const char* Gap, Double Side = 10) {
  return FillDrawing([&](TDxfGroups& W) {
    for (Integer I = 0; I < Count; ++I) {
      const std::string X0 = std::to_string(12.0 * I), X1 = std::to_string(12.0 * I + Side);
      const std::string Y1 = std::to_string(Side);
      W.G(0, "HATCH").G(5, "2F").G(8, "0").G(62, "5").G(2, "DENSE").G(70, "0").G(91, "1");
      Square(W, X0.c_str(), "0", X1.c_str(), Y1.c_str());
      W.G(75, "0").G(76, "0").G(52, "0").G(41, "1").G(77, "0").G(78, "1");
      W.G(53, "0").G(43, "0").G(44, "0").G(45, "0").G(46, Spacing).G(79, "2").G(49, Dash).G(49, Gap).G(98, "0");
    }
  });
}

}  // namespace

// Four 10-unit squares hatched every 1/9,700 with dashes 0.1 on, 0.15 off
// kept 7.8 million points each at load (16 took 3 GB), never drawn: at any
// size the drawing is shown the lines lie closer than a pixel and the hatch
// is filled solid. The load now keeps no pieces of them, and the picture
// that fills them solid says so; the picture is as it was. A pattern whose
// lines lie pixels apart but whose dashes are more pieces than a hatch
// keeps keeps its lines uncut and is drawn as before, its dashes cut at the
// size drawn (played from a recording too).
TEST(DxfImageFill, DensePatternHatchesCostWhatIsShown) {
  const std::string Text = DenseHatches(4, "0.000103092783", "0.1", "-0.15");
  std::unique_ptr<TcdDXFImage> Image;
  const long Grew = PeakMemoryGrowthOf([&] { Image = PictureOfDxfText(Text); });
  if (Grew >= 0) {
    EXPECT_LT(Grew, 64L << 20) << "bytes the load took";
  }
  TBitmapTarget T;
  FillPaint(*Image, T);
  const TcdLoadNote* Note = Image->Converter()->LoadNotes().Find(CADNoteDenseHatch);
  ASSERT_NE(Note, nullptr);
  EXPECT_EQ(Note->Count, 4);
  for (const Double X : {5.0, 41.0}) {
    const TPoint P = FillAt(*Image, X, 5);
    EXPECT_EQ(T.At(P.X, P.Y), 0xFF0000) << "filled solid in the hatch's blue at x " << X;
  }

  // One 100-unit square hatched every 2 units (4 pixels) with dashes of
  // 0.06 (83,000 points cut): its lines, not a fill, painted and exported.
  auto Lines = PictureOfDxfText(DenseHatches(1, "2", "0.06", "-0.06", 100));
  auto* Hatch = dynamic_cast<TcdCADHatch*>(Model(*Lines->Converter())->Children().back().get());
  ASSERT_NE(Hatch, nullptr);
  EXPECT_FALSE(Hatch->PiecesMadeWhenDrawn());
  ASSERT_EQ(Hatch->HatchRuns.size(), 1u);
  EXPECT_EQ(Hatch->HatchRuns[0].Phases.size(), 50u) << "its 50 lines, uncut";
  TBitmapTarget Painted, Played;
  FillPaint(*Lines, Painted);
  std::unique_ptr<TMetafile> Meta(Lines->ExportToMetafile(20000, 20000));
  ASSERT_TRUE(Meta && Meta->Handle());
  PlayEnhMetaFile(Played.Bitmap.Canvas()->Handle(), Meta->Handle(), {0, 0, Side, Side});
  for (TBitmapTarget* B : {&Painted, &Played}) {
    Integer OnLines = 0, Between = 0;
    for (Integer Y = 1; Y < 50; ++Y) {
      const TPoint P = FillAt(*Lines, 50, 2 * Y + 1);
      const TPoint Q = FillAt(*Lines, 50, 2 * Y);
      Between += B->At(P.X, P.Y) == 0xFF0000;
      OnLines += B->At(Q.X, Q.Y) == 0xFF0000 || B->At(Q.X, Q.Y - 1) == 0xFF0000;
    }
    EXPECT_GE(OnLines, 45) << (B == &Painted ? "painted" : "played");
    EXPECT_EQ(Between, 0) << (B == &Painted ? "painted" : "played");
  }
}

namespace {

std::unique_ptr<TcdDXFImage> PictureOfFixture(const char* Name) {
  std::ifstream In(std::string(SURVEY_TEST_DATA "/cad/") + Name, std::ios::binary);
  std::stringstream Text;
  Text << In.rdbuf();
  EXPECT_FALSE(Text.str().empty()) << Name;
  return PictureOfDxfText(Text.str());
}

}  // namespace

// A 10 x 10 square hatched 0.01 apart with dashes 0.1 on, 0.15 off (80,000
// points cut) was noted "too dense to keep (filled solid ...)" at every
// load, though on the map, where its lines lie 38 pixels apart, it is drawn
// as lines. It now keeps its 1,000 lines uncut: no note on the map, nor at
// 200 pixels, where its lines lie 0.2 pixels apart and it is filled solid
// as any hatch that fine is. A hatch too dense to keep (97,000 lines) is
// noted where the picture fills it solid, once.
TEST(DxfImageFill, TheDenseHatchNoteComesOnlyWhereThePictureFillsSolid) {
  auto Image = PictureOfFixture("pattern_hatch_80000_points.dxf");
  const auto* Hatch = dynamic_cast<const TcdCADHatch*>(Model(*Image->Converter())->Children().front().get());
  ASSERT_NE(Hatch, nullptr);
  EXPECT_FALSE(Hatch->PiecesMadeWhenDrawn());
  std::unique_ptr<TMetafile> Meta = ExportAsTheMap(*Image);
  ASSERT_TRUE(Meta && Meta->Handle());
  EXPECT_EQ(Image->Converter()->LoadNotes().Find(CADNoteDenseHatch), nullptr) << "drawn as lines on the map";
  TBitmapTarget T;
  FillPaint(*Image, T);
  EXPECT_EQ(T.At(Side / 2, Side / 2), 0) << "filled solid in black at 200 pixels";
  EXPECT_EQ(Image->Converter()->LoadNotes().Find(CADNoteDenseHatch), nullptr) << "kept: nothing to note";

  auto Dense = PictureOfDxfText(DenseHatches(1, "0.000103092783", "0.1", "-0.15"));
  TBitmapTarget D;
  FillPaint(*Dense, D);
  const TcdLoadNote* Note = Dense->Converter()->LoadNotes().Find(CADNoteDenseHatch);
  ASSERT_NE(Note, nullptr);
  EXPECT_EQ(Note->Count, 1);
  FillPaint(*Dense, D);
  EXPECT_EQ(Note->Count, 1) << "a hatch counts once";
}

// A pattern family whose offset runs along its own lines (every line the
// same line, as dxf-doc writes a turned pattern) filled the square solid
// black without a word. It is its one line: through the origin, up the
// square's left edge, dashed 1 on, 1 off.
TEST(DxfImageFill, AFamilyOfOneLineIsThatLineNotAFill) {
  auto Image = PictureOfFixture("hatch_family_offset_along_its_lines.dxf");
  TBitmapTarget T;
  FillPaint(*Image, T);
  Integer Inked = 0, Away = 0;
  std::vector<bool> Rows(Side, false);
  for (Integer Y = 0; Y < Side; ++Y)
    for (Integer X = 0; X < Side; ++X) {
      if ((T.At(X, Y) & 0xFFFFFF) == 0xFFFFFF) continue;
      ++Inked;
      Away += X > 2;
      Rows[static_cast<size_t>(Y)] = true;
    }
  const auto InkedRows = std::count(Rows.begin(), Rows.end(), true);
  EXPECT_EQ(Away, 0) << "ink off the line";
  EXPECT_GT(InkedRows, Side * 2 / 5) << "the dashes";
  EXPECT_LT(InkedRows, Side * 3 / 5) << "and the gaps between them";
  EXPECT_EQ(Image->Converter()->LoadNotes().Find(CADNoteDenseHatch), nullptr);
}

namespace {

// The points of a star of Edges edges about (Cx, Cy): each vertex the
// largest number of points under Edges / 2 further on that has no divisor
// in common with Edges (7 of 15, 31 of 64, 32 of 65).
std::vector<std::pair<Double, Double>> StarPoints(Integer Edges, Double Cx, Double Cy, Double R, Double Turn) {
  Integer Step = (Edges - 1) / 2;
  while (Step > 1 && std::gcd(Edges, Step) != 1) --Step;
  std::vector<std::pair<Double, Double>> P;
  for (Integer I = 0; I < Edges; ++I) {
    const Double A = 2 * M_PI * I * Step / Edges + Turn;
    P.push_back({Cx + R * std::cos(A), Cy + R * std::sin(A)});
  }
  return P;
}

// One hatch of Count boundaries over the middle of the drawing: stars of 15
// (Edges) edges each 7 points on, turned and grown a little one after the
// other; with Same, all the same star; with Touching, a boundary that passes
// its own middle twice (a bow tie of two triangles), turned one after
// another.
std::string StarsOverOneSpot(Integer Count, bool Gradient, bool Same = false, bool Touching = false,
                             Integer Edges = 15) {
  return FillDrawing([&](TDxfGroups& W) {
    W.G(0, "HATCH").G(5, "2F").G(8, "0").G(62, "1").G(2, "SOLID").G(70, "1");
    W.G(91, std::to_string(Count).c_str());
    for (Integer K = 0; K < Count; ++K) {
      const Double R = Same ? 45 : 45 * (0.9 + 0.1 * K / Count), Turn = Same ? 0 : 0.37 * K;
      std::vector<std::pair<Double, Double>> P;
      if (Touching) {
        const auto On = [&](Double A) { return std::make_pair(50 + R * std::cos(A + Turn), 50 + R * std::sin(A + Turn)); };
        P = {{50, 50}, On(0), On(0.5), {50, 50}, On(M_PI), On(M_PI + 0.5)};
      } else {
        P = StarPoints(Edges, 50, 50, R, Turn);
      }
      W.G(92, "3").G(72, "0").G(73, "1").G(93, std::to_string(P.size()).c_str());
      for (const auto& [X, Y] : P) W.G(10, std::to_string(X).c_str()).G(20, std::to_string(Y).c_str());
      W.G(97, "0");
    }
    W.G(98, "0");
    if (Gradient) {
      W.G(450, "1").G(451, "0").G(460, "0").G(461, "0").G(452, "0").G(453, "2");
      W.G(463, "0").G(421, "16711680").G(463, "1").G(421, "16776960").G(470, "CYLINDER");
    }
  });
}

}  // namespace

// A thousand stars of 15 self-crossing edges in one hatch over the same spot
// (each far under what makes a boundary its own clip path) were recorded as
// their region at the export's size: a span for nearly every crossing of
// their 32,765 rows, 28 s and 2.7 GB, and as a gradient the export failed.
// The boundaries of such a hatch are now recorded as loops whose even-odd
// fill is each one's area (a star's outline), one clip path made a region
// when played: the export's region work follows the edges, and the played
// fill is the paint's, star by star (the parity of the stars' areas).
TEST(DxfImageFill, ManySmallSelfCrossingBoundariesOverOneSpotCostInProportionToTheirEdges) {
  struct TCase {
    const char* Name;
    Integer Count;
    bool Gradient, Same, Touching;
    Integer Edges = 15;
  };
  const TCase Cases[] = {
      {"100 stars", 100, false, false, false},
      {"1000 stars", 1000, false, false, false},
      {"100 gradient stars", 100, true, false, false},
      {"1000 gradient stars", 1000, true, false, false},
      {"101 same stars", 101, false, true, false},
      {"300 bow ties touching themselves", 300, false, false, true},
      {"100 stars of 64 edges", 100, false, false, false, 64},
      {"100 stars of 65 edges", 100, false, false, false, 65},
  };
  const auto White = [](TColor C) { return (C & 0xFFFFFF) == 0xFFFFFF; };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto Image = PictureOfDxfText(StarsOverOneSpot(C.Count, C.Gradient, C.Same, C.Touching, C.Edges));
    const Int64 Edges = C.Count * (C.Touching ? 6 : C.Edges);
    const Int64 Before = RegionWorkCount();
    std::unique_ptr<TMetafile> Meta(Image->ExportToMetafile(1000000, 1000000));
    const Int64 Work = RegionWorkCount() - Before;
    ASSERT_TRUE(Meta && Meta->Handle());
    EXPECT_LT(Work, 64 * Edges) << "region work of the export";
    TBitmapTarget Played, Painted;
    PlayEnhMetaFile(Played.Bitmap.Canvas()->Handle(), Meta->Handle(), {0, 0, Side, Side});
    FillPaint(*Image, Painted);
    // The stars' wedges are finer than a pixel: the fills agree block by
    // block, not pixel by pixel.
    constexpr Integer Block = 10;
    Integer Filled = 0, PaintedFilled = 0;
    Double Apart = 0, MostApart = 0;
    for (Integer BY = 0; BY < Side; BY += Block)
      for (Integer BX = 0; BX < Side; BX += Block) {
        Integer A = 0, B = 0;
        for (Integer Y = BY; Y < BY + Block; ++Y)
          for (Integer X = BX; X < BX + Block; ++X) {
            A += !White(Played.At(X, Y));
            B += !White(Painted.At(X, Y));
          }
        Filled += A;
        PaintedFilled += B;
        const Double D = std::abs(A - B) / static_cast<Double>(Block * Block);
        Apart += D;
        MostApart = std::max(MostApart, D);
      }
    EXPECT_GT(PaintedFilled, Side * Side / 20);
    EXPECT_NEAR(Filled, PaintedFilled, 0.05 * PaintedFilled);
    EXPECT_LT(Apart / ((Side / Block) * (Side / Block)), 0.06) << "blocks filled unlike the paint";
    EXPECT_LT(MostApart, 0.4) << "a block filled unlike the paint";
  }
}

namespace {

// Drawings' costs on the map's path: each read, exported at the map's size
// and played as the map plays its background into the plot (1100 x 620
// pixels in a window on a 1280 x 800 screen), in turns; Bytes takes the
// metafiles' sizes.
std::vector<TWorkCost> MapPathCosts(const std::vector<std::string>& Texts, std::vector<size_t>* Bytes = nullptr) {
  if (Bytes) Bytes->assign(Texts.size(), 0);
  std::vector<std::function<void()>> Works;
  for (size_t K = 0; K < Texts.size(); ++K)
    Works.push_back([&, K] {
      auto Image = PictureOfDxfText(Texts[K]);
      std::unique_ptr<TMetafile> Meta = ExportAsTheMap(*Image);
      ASSERT_TRUE(Meta && Meta->Handle());
      if (Bytes) (*Bytes)[K] = MetafileBytes(*Meta);
      TBitmap Window;
      Window.SetPixelFormat(pf32bit);
      Window.SetSize(1100, 620);
      PlayEnhMetaFile(Window.Canvas()->Handle(), Meta->Handle(), {0, 0, 1100, 620});
    });
  return WorkCostsInTurns(Works);
}

// One solid hatch of 1,000 stars of Edges edges, radius 1,000 to 1,100,
// all over one spot or side by side 2,500 apart.
std::string ThousandStars(Integer Edges, bool Apart) {
  return FillDrawing([&](TDxfGroups& W) {
    constexpr Integer Count = 1000, Row = 32;
    W.G(0, "HATCH").G(5, "2F").G(8, "0").G(62, "1").G(2, "SOLID").G(70, "1").G(91, std::to_string(Count));
    for (Integer K = 0; K < Count; ++K) {
      const Double Cx = Apart ? 2500.0 * (K % Row) : 0, Cy = Apart ? 2500.0 * (K / Row) : 0;
      const auto P = StarPoints(Edges, Cx, Cy, 1000 * (1 + 0.1 * K / Count), 2 * M_PI * K / (Edges * Count) + 0.37 * K);
      W.G(92, "3").G(72, "0").G(73, "1").G(93, std::to_string(P.size()));
      for (const auto& [X, Y] : P) W.G(10, TDxfGroups::Num(X)).G(20, TDxfGroups::Num(Y));
      W.G(97, "0");
    }
    W.G(75, "0").G(76, "1").G(98, "0");
  });
}

// Count 10 x 10 squares on a square grid 12 apart, each a hatch of one
// family of 97,000 lines dashed 0.1 on, 0.15 off, or solid.
std::string GridOfSquares(Integer Count, bool Dense) {
  return FillDrawing([&](TDxfGroups& W) {
    const Integer Row = static_cast<Integer>(std::ceil(std::sqrt(Count)));
    for (Integer I = 0; I < Count; ++I) {
      const std::string X0 = TDxfGroups::Num(12.0 * (I % Row)), X1 = TDxfGroups::Num(12.0 * (I % Row) + 10);
      const std::string Y0 = TDxfGroups::Num(12.0 * (I / Row)), Y1 = TDxfGroups::Num(12.0 * (I / Row) + 10);
      W.G(0, "HATCH").G(5, "2F").G(8, "0").G(62, "5").G(2, Dense ? "DENSE" : "SOLID").G(70, Dense ? "0" : "1");
      W.G(91, "1");
      Square(W, X0.c_str(), Y0.c_str(), X1.c_str(), Y1.c_str());
      if (Dense) {
        W.G(75, "0").G(76, "0").G(52, "0").G(41, "1").G(77, "0").G(78, "1");
        W.G(53, "0").G(43, "0").G(44, "0").G(45, "0").G(46, "0.000103092783").G(79, "2").G(49, "0.1").G(49, "-0.15");
      } else {
        W.G(75, "0").G(76, "1");
      }
      W.G(98, "0");
    }
  });
}

}  // namespace

// On the map's path, 1,000 self-crossing stars of 64 edges over one spot
// took 35 times the same stars side by side: each was a clip path of its
// own, and the played clip combined them one after another, each step the
// size of the whole clip so far. From 65 edges a star was too large to turn
// into its outline, and side by side the stars were recorded as their
// region at the export's size (179 MB of metafile, 9 times the time of 64
// edges). Now every star of such a fill is a clip path, and the player
// combines a run of them in one scan: within ten times side by side at any
// count of edges, and no step from 64 to 65.
TEST(DxfFillHostileSizes, CrowdedStarsCostWithinTenTimesTheSameStarsSideBySide) {
  size_t Bytes[2][2] = {};
  for (const Integer Edges : {15, 64, 65}) {
    SCOPED_TRACE(std::to_string(Edges) + " edges");
    std::vector<size_t> Made;
    const std::vector<TWorkCost> Cost = MapPathCosts({ThousandStars(Edges, false), ThousandStars(Edges, true)}, &Made);
    EXPECT_LT(TimesAsLong(Cost[0], Cost[1]), 10) << "processor seconds over one spot, side by side";
    if (Edges != 15) {
      Bytes[Edges - 64][0] = Made[0];
      Bytes[Edges - 64][1] = Made[1];
    }
  }
  for (const int K : {0, 1}) EXPECT_LT(Bytes[1][K], 2 * Bytes[0][K]) << "metafile bytes, 65 edges against 64";
}

// 1,024 pattern hatches of 97,000 lines, each a 10 x 10 square, took 15-28
// ms each (15 s) against 0.04 s for the same squares solid: the load made
// and dropped 65,536 points of pieces of each before it knew they were more
// than a hatch keeps. An estimate from the area tells it before any piece is
// made: within three times the solid squares.
TEST(DxfFillHostileSizes, DensePatternHatchesCostWithinThreeTimesTheSameSquaresSolid) {
  const std::vector<TWorkCost> Cost = MapPathCosts({GridOfSquares(1024, true), GridOfSquares(1024, false)});
  EXPECT_LT(TimesAsLong(Cost[0], Cost[1]), 3) << "processor seconds, pattern hatches against solid squares";
}

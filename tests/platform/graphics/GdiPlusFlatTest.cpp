// The platform's GDI+ flat functions, checked pixel by pixel: gradients
// against their formulas (computed here), path gradients at centre and rim,
// fill modes, clipping, images placed on parallelograms from every source,
// colour keys, interpolation; and the statuses of bad calls.
#include "platform/graphics/GdiPlusFlat.h"

#include "platform/classes/Interfaces.h"
#include "platform/classes/Streams.h"
#include "platform/graphics/Metafile.h"

#include "GdiTestSupport.h"
#include "codecs/CodecTestData.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>

using namespace gdiplus;

namespace {

// GDI+ started for the duration of one test.
class GdiPlusFlat : public ::testing::Test {
protected:
  // GoogleTest runs this before each test of the fixture; if the assertion fails, the test body is
  // skipped, so the bodies can rely on a started library.
  void SetUp() override {
    GpStartupInput In;
    GpStartupOutput Out;
    ASSERT_EQ(GdiplusStartup(&Token, &In, &Out), GpOk);
  }
  // Runs even when the assertion in SetUp has failed, which is why Token has an initial value.
  void TearDown() override { GdiplusShutdown(Token); }
  uintptr_t Token = 0;
};

int Channel(COLORREF C, int I) { return int((C >> (8 * I)) & 0xFF); }  // 0 red, 1 green, 2 blue

// The colour of ARGB A..B at position T, as COLORREF.
COLORREF Interpolated(ARGB A, ARGB B, double T) {
  // Works out the expected colour independently of the brush under test. Alpha is ignored and T is
  // not clamped, so callers pass opaque colours and positions from 0 to 1.
  int Out[3];
  for (int I = 0; I < 3; ++I) {
    // ARGB holds red at bit 16 and blue at bit 0, the reverse of COLORREF, hence the falling
    // shift.
    const int Shift = 16 - 8 * I;  // red, green, blue of ARGB
    const double From = (A >> Shift) & 0xFF, To = (B >> Shift) & 0xFF;
    // Rounds to the nearest value instead of truncating: from 0 to 200 at T = 0.005 gives 1.
    Out[I] = int(std::lround(From + (To - From) * T));
  }
  return RGB(Out[0], Out[1], Out[2]);
}

// Compares channel by channel, with a difference equal to Tolerance still accepted. As a function
// of three arguments it fits EXPECT_PRED3, which prints the values when it fails.
bool Near(COLORREF A, COLORREF B, int Tolerance) {
  for (int I = 0; I < 3; ++I)
    if (std::abs(Channel(A, I) - Channel(B, I)) > Tolerance) return false;
  return true;
}

// Every pixel of the box matches the gradient's formula at its centre.
void ExpectGradient(const TTestSurface& S, const TRect& Box, ARGB A, ARGB B,
                    const std::function<double(double, double)>& Position, const char* What) {
  int Wrong = 0;
  for (Integer Y = Box.Top; Y < Box.Bottom; ++Y)
    for (Integer X = Box.Left; X < Box.Right; ++X) {
      // A pixel stands for the colour at its centre, hence the added 0.5: column 10 is judged at X
      // = 10.5.
      const COLORREF Want = Interpolated(A, B, Position(X + 0.5, Y + 0.5));
      // One step of rounding difference per channel is allowed. Wrong goes up only on a mismatch,
      // because && stops early, so a wholly wrong box reports its first three pixels and not
      // thousands.
      if (!Near(S.At(X, Y), Want, 1) && Wrong++ < 3)
        ADD_FAILURE() << What << " at " << X << "," << Y << ": " << std::hex << S.At(X, Y) << " want " << Want;
    }
}

// The caller owns the result and must pass it to GdipDeleteGraphics. The checks are EXPECT because
// ASSERT returns without a value and so cannot be used in a function that returns one.
GpGraphics* Graphics(const TTestSurface& S) {
  GpGraphics* G = nullptr;
  EXPECT_EQ(GdipCreateFromHDC(S.Dc, &G), GpOk);
  // With pixels as the page unit, the coordinates in the tests are device pixels whatever the
  // resolution of the DC.
  EXPECT_EQ(GdipSetPageUnit(G, UnitPixel), GpOk);
  return G;
}

// The top byte is alpha, 0xFF for opaque. Orange is (200, 100, 0), so a gradient from black moves
// red and green at different rates, and swapped channels would show.
constexpr ARGB ArgbBlack = 0xFF000000u, ArgbOrange = 0xFFC86400u, ArgbBlue = 0xFF0000FFu, ArgbRed = 0xFFFF0000u;

}  // namespace

TEST_F(GdiPlusFlat, LinearGradientsMatchTheirFormulas) {
  const struct {
    const char* Name;
    Integer Mode;
    // Maps a pixel centre to its place between the two colours. For the horizontal brush, which
    // starts at 10 and is 100 wide, X = 60 gives 0.5.
    std::function<double(double, double)> Position;
  } Modes[] = {
      {"horizontal", LinearGradientModeHorizontal, [](double X, double) { return (X - 10) / 100; }},
      {"vertical", LinearGradientModeVertical, [](double, double Y) { return (Y - 5) / 50; }},
  };
  for (const auto& M : Modes) {
    TTestSurface S(130, 70);
    GpGraphics* G = Graphics(S);
    const GpRect R{10, 5, 100, 50};
    GpLineGradient* Brush = nullptr;
    ASSERT_EQ(GdipCreateLineBrushFromRectI(&R, ArgbBlack, ArgbOrange, M.Mode, WrapModeTile, &Brush), GpOk);
    // Fills exactly the brush's own rectangle, so the gradient runs through once and the tiling
    // never comes into view.
    ASSERT_EQ(GdipFillRectangleI(G, Brush, 10, 5, 100, 50), GpOk);
    ExpectGradient(S, {10, 5, 110, 55}, ArgbBlack, ArgbOrange, M.Position, M.Name);
    // The right edge is exclusive: 10 + 100 = 110 is the first column left white, just as 9 is the
    // last one before the left edge.
    EXPECT_EQ(S.At(9, 20), 0xFFFFFFu) << M.Name << ": outside the rectangle";
    EXPECT_EQ(S.At(110, 20), 0xFFFFFFu) << M.Name;
    GdipDeleteBrush(Brush);
    GdipDeleteGraphics(G);
  }
}

TEST_F(GdiPlusFlat, GradientFromPointsBlendAndRotation) {
  TTestSurface S(100, 100);
  GpGraphics* G = Graphics(S);
  // Two points: the position is the projection on the line between them.
  const GpPoint P1{0, 0}, P2{50, 50};
  GpLineGradient* Diagonal = nullptr;
  ASSERT_EQ(GdipCreateLineBrushI(&P1, &P2, ArgbBlack, ArgbOrange, WrapModeTile, &Diagonal), GpOk);
  ASSERT_EQ(GdipFillRectangleI(G, Diagonal, 0, 0, 50, 50), GpOk);
  // Projecting (X, Y) on the vector (50, 50) gives (50 X + 50 Y) / 5000, which is (X + Y) / 100.
  ExpectGradient(S, {0, 0, 50, 50}, ArgbBlack, ArgbOrange, [](double X, double Y) { return (X + Y) / 100; }, "points");
  GdipDeleteBrush(Diagonal);

  // A blend: factor 1 half-way, 0.5 at the end.
  const GpRect R{0, 0, 100, 100};
  GpLineGradient* Blended = nullptr;
  ASSERT_EQ(GdipCreateLineBrushFromRectI(&R, ArgbBlack, ArgbOrange, LinearGradientModeHorizontal, WrapModeTile, &Blended),
            GpOk);
  // Factors are joined by straight lines between their positions: a quarter of the way along the
  // factor is 0.5, three quarters along it is 0.75.
  const Single Factors[] = {0.0f, 1.0f, 0.5f}, Positions[] = {0.0f, 0.5f, 1.0f};
  ASSERT_EQ(GdipSetLineBlend(Blended, Factors, Positions, 3), GpOk);
  ASSERT_EQ(GdipFillRectangleI(G, Blended, 0, 50, 100, 50), GpOk);
  ExpectGradient(S, {0, 50, 100, 100}, ArgbBlack, ArgbOrange,
                 [](double X, double) {
                   const double U = X / 100;
                   return U <= 0.5 ? 2 * U : 1 - (U - 0.5);
                 },
                 "blend");
  GdipDeleteBrush(Blended);

  // Turned a quarter round the centre: the horizontal gradient runs down.
  GpLineGradient* Turned = nullptr;
  ASSERT_EQ(GdipCreateLineBrushFromRectI(&R, ArgbBlack, ArgbOrange, LinearGradientModeHorizontal, WrapModeTile, &Turned),
            GpOk);
  GpMatrix* M = nullptr;
  ASSERT_EQ(GdipCreateMatrix2(1, 0, 0, 1, 0, 0, &M), GpOk);
  // With prepending, the matrix added last acts on a point first. The centre is thus moved to the
  // origin, the turn made there, and the centre moved back; another order would turn about a
  // different point. The brush's left edge ends up on top: (0, 0) goes to (-50, -50), then (50,
  // -50), then (100, 0).
  ASSERT_EQ(GdipTranslateMatrix(M, 50, 50, MatrixOrderPrepend), GpOk);
  ASSERT_EQ(GdipRotateMatrix(M, 90, MatrixOrderPrepend), GpOk);
  ASSERT_EQ(GdipTranslateMatrix(M, -50, -50, MatrixOrderPrepend), GpOk);
  ASSERT_EQ(GdipMultiplyLineTransform(Turned, M, MatrixOrderPrepend), GpOk);
  ASSERT_EQ(GdipFillRectangleI(G, Turned, 0, 0, 100, 100), GpOk);
  ExpectGradient(S, {0, 0, 100, 100}, ArgbBlack, ArgbOrange, [](double, double Y) { return Y / 100; }, "rotated");
  GdipDeleteMatrix(M);
  GdipDeleteBrush(Turned);
  GdipDeleteGraphics(G);
}

TEST_F(GdiPlusFlat, PathGradientAndFillModes) {
  // One pixel more than the ellipse's 100 units, so the rim at the right and bottom is not cut off
  // by the surface.
  TTestSurface S(101, 101);
  GpGraphics* G = Graphics(S);
  GpPath* Ellipse = nullptr;
  ASSERT_EQ(GdipCreatePath(FillModeAlternate, &Ellipse), GpOk);
  ASSERT_EQ(GdipAddPathEllipseI(Ellipse, 0, 0, 100, 100), GpOk);
  GpPathGradient* Brush = nullptr;
  ASSERT_EQ(GdipCreatePathGradientFromPath(Ellipse, &Brush), GpOk);
  Integer Points = 0;
  ASSERT_EQ(GdipGetPathGradientPointCount(Brush, &Points), GpOk);
  // An ellipse is stored as four Bezier curves: one starting point and three more for each curve,
  // 1 + 4 * 3 = 13.
  EXPECT_EQ(Points, 13);
  EXPECT_EQ(GdipSetPathGradientCenterColor(Brush, ArgbRed), GpOk);
  // Goes in as the number of colours given and comes back as the number used; a single colour
  // serves the whole rim.
  Integer Count = 1;
  EXPECT_EQ(GdipSetPathGradientSurroundColorsWithCount(Brush, &ArgbBlue, &Count), GpOk);
  EXPECT_EQ(Count, 1);
  const GpPoint Centre{50, 50};
  EXPECT_EQ(GdipSetPathGradientCenterPointI(Brush, &Centre), GpOk);
  ASSERT_EQ(GdipFillPath(G, Brush, Ellipse), GpOk);
  // The centre of pixel (50, 50) lies at (50.5, 50.5), about 0.7 from the middle of a radius of
  // 50. That is 1.4 percent of the way to blue, or nearly 4 of 255, hence the tolerance.
  EXPECT_PRED3(Near, S.At(50, 50), RGB(255, 0, 0), 4) << "centre colour at the centre";
  // These four pixel centres lie about 48.5 from the middle, 97 percent of the way out, so some 8
  // of 255 of the red remains, within the tolerance of 12.
  for (const TPoint P : {TPoint{50, 1}, TPoint{1, 50}, TPoint{98, 50}, TPoint{50, 98}})
    EXPECT_PRED3(Near, S.At(P.X, P.Y), RGB(0, 0, 255), 12) << "surround colour at the rim " << P.X << "," << P.Y;
  // Half-way out, half and half.
  EXPECT_PRED3(Near, S.At(75, 50), RGB(128, 0, 128), 4);
  EXPECT_EQ(S.At(2, 2), 0xFFFFFFu) << "outside the ellipse";
  GdipDeleteBrush(Brush);
  GdipDeletePath(Ellipse);

  // Two overlapping circles in one path: the overlap is a hole in
  // alternate mode and filled in winding mode.
  for (const Integer Mode : {FillModeAlternate, FillModeWinding}) {
    // The surface is shared by both rounds, so the first round's circles must go before the hole
    // or its absence can be judged.
    S.Clear(0xFFFFFF);
    GpPath* Two = nullptr;
    ASSERT_EQ(GdipCreatePath(Mode, &Two), GpOk);
    GdipAddPathEllipseI(Two, 0, 20, 60, 60);
    GdipStartPathFigure(Two);
    GdipAddPathEllipseI(Two, 40, 20, 60, 60);
    GpSolidFill* Solid = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(ArgbBlack, &Solid), GpOk);
    ASSERT_EQ(GdipFillPath(G, Solid, Two), GpOk);
    EXPECT_EQ(S.At(10, 50), 0u) << Mode;
    EXPECT_EQ(S.At(90, 50), 0u) << Mode;
    // The circles span columns 0 to 60 and 40 to 100, so (50, 50) is inside both. Two is even,
    // which alternate mode leaves empty; both run the same way round, so the winding count is not
    // zero and winding mode fills.
    EXPECT_EQ(S.At(50, 50), Mode == FillModeWinding ? 0u : 0xFFFFFFu) << Mode;
    GdipDeleteBrush(Solid);
    GdipDeletePath(Two);
  }
  GdipDeleteGraphics(G);
}

TEST_F(GdiPlusFlat, FillsKeepToTheClipAndBlendByAlpha) {
  TTestSurface S(40, 20);
  IntersectClipRect(S.Dc, 10, 0, 20, 20);
  GpGraphics* G = Graphics(S);
  GpSolidFill* Half = nullptr;
  // Black with alpha 128 over white leaves 255 * (255 - 128) / 255 = 127 in each channel.
  ASSERT_EQ(GdipCreateSolidFill(0x80000000u, &Half), GpOk);
  ASSERT_EQ(GdipFillRectangleI(G, Half, 0, 0, 40, 20), GpOk);
  // The clip is lifted before the pixels at 9 and 20, which lie outside it, are read back.
  SelectClipRgn(S.Dc, nullptr);
  EXPECT_EQ(S.At(9, 5), 0xFFFFFFu);
  EXPECT_EQ(S.At(20, 5), 0xFFFFFFu);
  EXPECT_PRED3(Near, S.At(15, 5), RGB(127, 127, 127), 1);
  GdipDeleteBrush(Half);
  GdipDeleteGraphics(G);
}

namespace {

// A 3 x 2 DIB, every pixel different: (x, y) -> RGB(80 x + 10, 100 y + 20, 200).
struct TSmallDib {
  BITMAPINFO Info;
  std::vector<Byte> Bits;
  TSmallDib() {
    Info.bmiHeader.biWidth = 3;
    // A negative height means the top row comes first in memory, so row Y starts at Y * 12 without
    // flipping.
    Info.bmiHeader.biHeight = -2;
    Info.bmiHeader.biBitCount = 24;
    // A row is 3 * 3 = 9 bytes, padded to 12 because DIB rows end on a multiple of four bytes.
    Bits.assign(2 * 12, 0);
    for (int Y = 0; Y < 2; ++Y)
      for (int X = 0; X < 3; ++X) {
        Byte* P = Bits.data() + Y * 12 + X * 3;
        // A 24-bit DIB stores blue, green, red, in that order.
        P[0] = 200;
        P[1] = Byte(100 * Y + 20);
        P[2] = Byte(80 * X + 10);
      }
  }
  // The expected colour, by the same formula as the constructor's; the two must change together.
  static COLORREF At(int X, int Y) { return RGB(80 * X + 10, 100 * Y + 20, 200); }
};

}  // namespace

TEST_F(GdiPlusFlat, ImageCornersLandOnTheGivenPoints) {
  TSmallDib Dib;
  GpBitmap* Image = nullptr;
  ASSERT_EQ(GdipCreateBitmapFromGdiDib(&Dib.Info, Dib.Bits.data(), &Image), GpOk);
  TTestSurface S(50, 50);
  GpGraphics* G = Graphics(S);
  // Nearest neighbour mixes no pixels, so the colours below can be compared exactly.
  ASSERT_EQ(GdipSetInterpolationMode(G, InterpolationModeNearestNeighbor), GpOk);
  // Upright, ten times larger.
  const GpPoint Upright[] = {{10, 10}, {40, 10}, {10, 30}};
  // The points are where the image's top left, top right and bottom left corners go; the fourth
  // follows from them. Here 3 x 2 pixels cover 30 x 20, ten by ten each.
  ASSERT_EQ(GdipDrawImagePointsI(G, Image, Upright, 3), GpOk);
  EXPECT_EQ(S.At(10, 10), TSmallDib::At(0, 0));
  EXPECT_EQ(S.At(39, 10), TSmallDib::At(2, 0));
  EXPECT_EQ(S.At(10, 29), TSmallDib::At(0, 1));
  EXPECT_EQ(S.At(39, 29), TSmallDib::At(2, 1));
  EXPECT_EQ(S.InkBox(), (TRect{10, 10, 40, 30}));
  // Turned a quarter clockwise: the top edge runs down the right side.
  S.Clear(0xFFFFFF);
  const GpPoint Turned[] = {{30, 10}, {30, 40}, {10, 10}};
  ASSERT_EQ(GdipDrawImagePointsI(G, Image, Turned, 3), GpOk);
  // The image's x axis now runs down and its y axis runs left from x = 30. That edge is exclusive,
  // so the first image row starts in column 29.
  EXPECT_EQ(S.At(29, 10), TSmallDib::At(0, 0));
  EXPECT_EQ(S.At(29, 39), TSmallDib::At(2, 0));
  EXPECT_EQ(S.At(10, 10), TSmallDib::At(0, 1));
  EXPECT_EQ(S.InkBox(), (TRect{10, 10, 30, 40}));

  // A colour key leaves the keyed pixel's place untouched.
  S.Clear(0xFFFFFF);
  GpImageAttributes* Key = nullptr;
  ASSERT_EQ(GdipCreateImageAttributes(&Key), GpOk);
  const ARGB Keyed = 0xFF000000u | (80 + 10) << 16 | 20 << 8 | 200;  // pixel (1, 0)
  // The low and high ends of the key are equal, so one exact colour is keyed. Pixel (1, 1) shares
  // its red and blue but has green 120, and is still drawn below.
  ASSERT_EQ(GdipSetImageAttributesColorKeys(Key, ColorAdjustTypeDefault, 1, Keyed, Keyed), GpOk);
  ASSERT_EQ(GdipDrawImagePointsRectI(G, Image, Upright, 3, 0, 0, 3, 2, UnitPixel, Key, nullptr, nullptr), GpOk);
  EXPECT_EQ(S.At(25, 15), 0xFFFFFFu);
  EXPECT_EQ(S.At(15, 15), TSmallDib::At(0, 0));
  EXPECT_EQ(S.At(35, 15), TSmallDib::At(2, 0));
  EXPECT_EQ(S.At(25, 25), TSmallDib::At(1, 1));
  GdipDisposeImageAttributes(Key);

  // A source rectangle: the right column alone fills the parallelogram.
  S.Clear(0xFFFFFF);
  // The source is x = 2, y = 0, one wide and two high, so each source pixel now covers 30 x 10.
  ASSERT_EQ(GdipDrawImagePointsRectI(G, Image, Upright, 3, 2, 0, 1, 2, UnitPixel, nullptr, nullptr, nullptr), GpOk);
  EXPECT_EQ(S.At(10, 10), TSmallDib::At(2, 0));
  EXPECT_EQ(S.At(39, 29), TSmallDib::At(2, 1));
  GdipDeleteGraphics(G);
  GdipDisposeImage(Image);
}

TEST_F(GdiPlusFlat, InterpolationModesDiffer) {
  // Black and white, stretched to 100 pixels.
  BITMAPINFO Info;
  Info.bmiHeader.biWidth = 2;
  Info.bmiHeader.biHeight = 1;
  Info.bmiHeader.biBitCount = 32;
  uint32_t Pixels[2] = {0x000000, 0xFFFFFF};
  GpBitmap* Image = nullptr;
  ASSERT_EQ(GdipCreateBitmapFromGdiDib(&Info, Pixels, &Image), GpOk);
  TTestSurface S(100, 1);
  GpGraphics* G = Graphics(S);
  const GpPoint Points[] = {{0, 0}, {100, 0}, {0, 1}};
  ASSERT_EQ(GdipSetInterpolationMode(G, InterpolationModeNearestNeighbor), GpOk);
  ASSERT_EQ(GdipDrawImagePointsI(G, Image, Points, 3), GpOk);
  EXPECT_EQ(S.At(49, 0), 0u);
  EXPECT_EQ(S.At(50, 0), 0xFFFFFFu);
  ASSERT_EQ(GdipSetInterpolationMode(G, InterpolationModeHighQualityBilinear), GpOk);
  ASSERT_EQ(GdipDrawImagePointsI(G, Image, Points, 3), GpOk);
  // The centre of column 49 maps to 49.5 / 50 = 0.99 in the source, whose pixel centres are at 0.5
  // and 1.5. White therefore weighs 0.49, and 255 * 0.49 is 125.
  EXPECT_PRED3(Near, S.At(49, 0), RGB(125, 125, 125), 3) << "half-way between the two pixel centres";
  // Column 0 maps to 0.01, before the first pixel centre, where there is no neighbour to mix with.
  EXPECT_EQ(S.At(0, 0), 0u) << "the edge is held, not faded";
  EXPECT_EQ(S.At(99, 0), 0xFFFFFFu);
  GdipDeleteGraphics(G);
  GdipDisposeImage(Image);
}

TEST_F(GdiPlusFlat, ImagesFromStreamsAndMetafiles) {
  const struct {
    const char* File;
    // Zero for the lossless formats; JPEG changes values slightly, so its colours are compared
    // loosely.
    int Tolerance;
    COLORREF TopLeft;
  } Sources[] = {
      {"raster_rgb.png", 0, RGB(10, 20, 200)},
      {"raster_rgb.tif", 0, RGB(10, 20, 200)},
      {"jpeg_halves.jpg", 12, RGB(200, 30, 30)},
  };
  for (const auto& Source : Sources) {
    const std::vector<Byte> Data = ReadCodecFixture(Source.File);
    TMemoryStream Stream;
    Stream.WriteBuffer(Data.data(), Int64(Data.size()));
    // Writing leaves the position at the end; without rewinding, the decoder would find nothing to
    // read.
    Stream.SetPosition(0);
    auto* Adapter = new TStreamAdapter(&Stream);
    // The test holds its own reference during the call and gives it back straight after, before
    // the image is drawn. The stream itself lives on the stack until the end of the round.
    Adapter->AddRef();
    GpBitmap* Image = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromStream(Adapter, &Image), GpOk) << Source.File;
    Adapter->Release();
    TTestSurface S(20, 20);
    GpGraphics* G = Graphics(S);
    GdipSetInterpolationMode(G, InterpolationModeNearestNeighbor);
    const GpPoint Points[] = {{0, 0}, {4, 0}, {0, 3}};
    ASSERT_EQ(GdipDrawImagePointsRectI(G, Image, Points, 3, 0, 0, 4, 3, UnitPixel, nullptr, nullptr, nullptr), GpOk);
    EXPECT_PRED3(Near, S.At(0, 0), Source.TopLeft, Source.Tolerance) << Source.File;
    if (Source.Tolerance == 0) {
      EXPECT_EQ(S.At(3, 2), RGB(130, 140, 30)) << Source.File;
    }
    GdipDeleteGraphics(G);
    GdipDisposeImage(Image);
  }

  // A metafile: what it draws lands, the rest stays transparent.
  const TRect Frame{0, 0, 2646, 2646};  // 100 pixels at 96 per inch, in 0.01 mm
  HDC Rec = CreateEnhMetaFile(nullptr, "", &Frame);
  // Hides the ARGB constant of the same name until the end of the test; here it is a GDI brush
  // handle.
  HBRUSH ArgbRed = CreateSolidBrush(RGB(255, 0, 0));
  TRect Left{0, 0, 50, 100};
  FillRect(Rec, Left, ArgbRed);
  DeleteObject(ArgbRed);
  MoveToEx(Rec, 99, 99, nullptr);
  LineTo(Rec, 100, 100);  // marks the far corner, so that the bounds span the frame
  HENHMETAFILE Emf = CloseEnhMetaFile(Rec);
  ASSERT_TRUE(Emf);
  GpMetafile* Meta = nullptr;
  // The 1 hands the EMF over to the metafile object, which deletes it when disposed of, so the
  // test must not delete Emf itself.
  ASSERT_EQ(GdipCreateMetafileFromEmf(Emf, 1, &Meta), GpOk);
  // A green ground tells untouched pixels from ones painted white: (75, 50) must stay green.
  TTestSurface S(100, 100, RGB(0, 255, 0));
  GpGraphics* G = Graphics(S);
  const GpPoint Points[] = {{0, 0}, {100, 0}, {0, 100}};
  ASSERT_EQ(GdipDrawImagePointsRectI(G, Meta, Points, 3, 0, 0, 100, 100, UnitPixel, nullptr, nullptr, nullptr),
            GpOk);
  EXPECT_EQ(S.At(20, 50), RGB(255, 0, 0));
  EXPECT_EQ(S.At(75, 50), RGB(0, 255, 0));
  GdipDeleteGraphics(G);
  GdipDisposeImage(Meta);
}

// Does without the fixture because it needs the library not yet started, and starts and stops it
// itself. This relies on each fixture test having shut it down again.
TEST(GdiPlusFlatStatus, BadCallsAnswerTheirStatus) {
  GpSolidFill* Brush = nullptr;
  EXPECT_EQ(GdipCreateSolidFill(ArgbBlack, &Brush), GpNotInitialized) << "before start-up";
  GpStartupInput In;
  GpStartupOutput Out;
  uintptr_t Token = 0;
  In.GdiplusVersion = 2;
  // A refused start must not count as one: a single shut-down at the end has to be enough.
  EXPECT_EQ(GdiplusStartup(&Token, &In, &Out), GpUnsupportedVersion);
  In.GdiplusVersion = 1;
  ASSERT_EQ(GdiplusStartup(&Token, &In, &Out), GpOk);

  EXPECT_EQ(GdipCreateSolidFill(ArgbBlack, nullptr), GpInvalidParameter);
  GpGraphics* G = nullptr;
  EXPECT_EQ(GdipCreateFromHDC(nullptr, &G), GpInvalidParameter);
  HDC Rec = CreateEnhMetaFile(nullptr, "", nullptr);
  // A metafile DC has no pixels: its fills are recorded.
  EXPECT_EQ(GdipCreateFromHDC(Rec, &G), GpOk) << "a recording DC";
  GdipDeleteGraphics(G);
  DeleteEnhMetaFile(CloseEnhMetaFile(Rec));
  const GpPoint Same{5, 5};
  GpLineGradient* Line = nullptr;
  EXPECT_EQ(GdipCreateLineBrushI(&Same, &Same, ArgbBlack, ArgbOrange, WrapModeTile, &Line), GpOutOfMemory);
  const GpRect Flat{0, 0, 0, 10};
  EXPECT_EQ(GdipCreateLineBrushFromRectI(&Flat, ArgbBlack, ArgbOrange, 0, WrapModeTile, &Line), GpInvalidParameter);
  const GpRect R{0, 0, 10, 10};
  ASSERT_EQ(GdipCreateLineBrushFromRectI(&R, ArgbBlack, ArgbOrange, 0, WrapModeTile, &Line), GpOk);
  // F serves both as factors and as valid positions, so the second call below can fail only for
  // its count of 1. BadPositions fails because it does not begin at 0.
  const Single F[] = {0, 1}, BadPositions[] = {0.2f, 1};
  EXPECT_EQ(GdipSetLineBlend(Line, F, BadPositions, 2), GpInvalidParameter);
  EXPECT_EQ(GdipSetLineBlend(Line, F, F, 1), GpInvalidParameter);
  GdipDeleteBrush(Line);

  TTestSurface S(10, 10);
  ASSERT_EQ(GdipCreateFromHDC(S.Dc, &G), GpOk);
  EXPECT_EQ(GdipSetPageUnit(G, UnitWorld), GpInvalidParameter);
  // The interpolation modes end at 7, so 8 is the first value beyond them.
  EXPECT_EQ(GdipSetInterpolationMode(G, 8), GpInvalidParameter);
  TSmallDib Dib;
  GpBitmap* Image = nullptr;
  ASSERT_EQ(GdipCreateBitmapFromGdiDib(&Dib.Info, Dib.Bits.data(), &Image), GpOk);
  const GpPoint Points[] = {{0, 0}, {5, 0}, {0, 5}, {5, 5}};
  // The same array serves for each count: two points are too few, four are a valid request that is
  // not supported, and with three the missing image is the sole error.
  EXPECT_EQ(GdipDrawImagePointsI(G, Image, Points, 2), GpInvalidParameter);
  EXPECT_EQ(GdipDrawImagePointsI(G, Image, Points, 4), GpNotImplemented);
  EXPECT_EQ(GdipDrawImagePointsI(G, nullptr, Points, 3), GpInvalidParameter);
  EXPECT_EQ(S.Picture().find('#'), std::string::npos) << "nothing drawn";
  BITMAPINFO Bad;
  Bad.bmiHeader.biWidth = 0;
  GpBitmap* None = nullptr;
  EXPECT_EQ(GdipCreateBitmapFromGdiDib(&Bad, Dib.Bits.data(), &None), GpInvalidParameter);
  // Heights beyond a bitmap's, -2147483648 among them (it has no absolute value).
  for (const Integer Height : {INT_MIN, INT_MIN + 1, -32768, 32768, INT_MAX}) {
    // A copy of a good header with the height alone changed, so nothing else can cause the
    // refusal. The bits hold just two rows, so the height has to be refused before they are read.
    BITMAPINFO Tall = Dib.Info;
    Tall.bmiHeader.biHeight = Height;
    EXPECT_EQ(GdipCreateBitmapFromGdiDib(&Tall, Dib.Bits.data(), &None), GpInvalidParameter) << Height;
  }
  TMemoryStream Garbage;
  Garbage.WriteBuffer("not a picture", 13);
  Garbage.SetPosition(0);
  auto* Adapter = new TStreamAdapter(&Garbage);
  Adapter->AddRef();
  EXPECT_EQ(GdipCreateBitmapFromStream(Adapter, &None), GpUnknownImageFormat);
  const std::vector<Byte> Damaged = ReadCodecFixture("raster_damaged.tif");
  // Emptied first, so that the damaged picture does not follow the old text; the same adapter is
  // then used for the second attempt.
  Garbage.SetSize(0);
  Garbage.WriteBuffer(Damaged.data(), Int64(Damaged.size()));
  Garbage.SetPosition(0);
  EXPECT_EQ(GdipCreateBitmapFromStream(Adapter, &None), GpUnknownImageFormat);
  // Covers all the failed creations above: none of them may leave a handle behind in None.
  EXPECT_EQ(None, nullptr);
  Adapter->Release();
  GdipDisposeImage(Image);
  GdipDeleteGraphics(G);
  GdiplusShutdown(Token);
  EXPECT_EQ(GdipCreateSolidFill(ArgbBlack, &Brush), GpNotInitialized) << "after the last shut-down";
}

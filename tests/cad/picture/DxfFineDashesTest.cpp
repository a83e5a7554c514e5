// Dashed lines whose pattern the device cannot show: drawn as the line
// itself, at the cost of a continuous one, while a pattern that shows at the
// size drawn keeps its dashes, after a zoom too; and (as a case of the
// hostile sizes' own CTest entry) 10^5 half circles or chords of a
// 0.75-unit pattern read, painted and exported at the cost of the same
// vertices on a continuous layer.
#include "cad/picture/DXFImage.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Metafile.h"
#include "tests/cad/io/DxfGroupWriter.h"
#include "tests/cad/picture/DxfPictureSupport.h"
#include "tests/support/CpuTime.h"
#include "tests/support/PeakMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace {

// A layer ROUTE drawn DASHED: dash 0.5, gap 0.25.
const char* const FineDashTables =
    "0\nTABLE\n2\nLTYPE\n0\nLTYPE\n2\nDASHED\n70\n0\n72\n65\n73\n2\n40\n0.75\n49\n0.5\n49\n-0.25\n0\nENDTAB\n"
    "0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nROUTE\n70\n0\n62\n7\n6\nDASHED\n0\nENDTAB\n";

enum class TFineDashShape { HalfCircles, Chords, Lines };

// Count vertices zigzagging between x = 0 and x = Width, Step up each: one
// light-weight polyline with the bulges +1 and -1 in turn (half circles as
// wide as the drawing) or without (straight chords), or the chords as lines
// of their own; on the dashed layer or the continuous layer 0; the
// patterns' scale LtScale.
std::string FineDashZigzag(TFineDashShape Shape, Integer Count, double Width, double Step, bool Dashed,
                           double LtScale = 1) {
  TDxfGroups W;
  W.G(0, "SECTION").G(2, "HEADER").G(9, "$LTSCALE").G(40, TDxfGroups::Num(LtScale)).G(0, "ENDSEC");
  W.G(0, "SECTION").G(2, "TABLES").Raw(FineDashTables).G(0, "ENDSEC");
  W.BeginEntities();
  const char* Layer = Dashed ? "ROUTE" : "0";
  auto X = [&](Integer I) { return I % 2 == 0 ? 0.0 : Width; };
  if (Shape == TFineDashShape::Lines) {
    for (Integer I = 0; I + 1 < Count; ++I) W.Line("", Layer, X(I), I * Step, X(I + 1), (I + 1) * Step);
    return W.EndSection().Eof().Text();
  }
  W.G(0, "LWPOLYLINE").G(8, Layer).G(90, std::to_string(Count)).G(70, "0");
  for (Integer I = 0; I < Count; ++I) {
    W.G(10, TDxfGroups::Num(X(I))).G(20, TDxfGroups::Num(I * Step));
    if (Shape == TFineDashShape::HalfCircles) W.G(42, I % 2 == 0 ? "1" : "-1");
  }
  return W.EndSection().Eof().Text();
}

// The device size that shows the drawing at Scale pixels a unit.
TRect RectAtScale(const TcdDXFImage& Image, double Scale) {
  const TCADBox3D& Box = Image.DrawingBox;
  const double BW = std::fabs(Box.x2 - Box.x1), BH = std::fabs(Box.y1 - Box.y2);
  return TRect{0, 0, static_cast<Integer>(std::lround(BW * Scale)), static_cast<Integer>(std::lround(BH * Scale))};
}

// The bytes of the metafile the picture records at that device size.
long RecordedBytes(TcdDXFImage& Image, const TRect& R) {
  TMetafile Meta;
  Meta.SetMMWidth(R.Right * 26);
  Meta.SetMMHeight(R.Bottom * 26);
  {
    TMetafileCanvas Canvas(&Meta, nullptr);
    Image.PaintInRect(&Canvas, R);
    Canvas.Close();
  }
  ENHMETAHEADER Header{};
  if (GetEnhMetaFileHeader(Meta.Handle(), sizeof(Header), &Header) == 0) return -1;
  return static_cast<long>(Header.nBytes);
}

struct TFineDashPicture {
  std::unique_ptr<TBitmap> Bitmap;
  long Inked = 0;
};

TFineDashPicture PaintedAt(TcdDXFImage& Image, const TRect& R) {
  TFineDashPicture P{std::make_unique<TBitmap>(R.Right + 1, R.Bottom + 1), 0};
  Image.PaintInRect(P.Bitmap->Canvas(), R);
  for (Integer Y = 0; Y <= R.Bottom; ++Y)
    for (Integer X = 0; X <= R.Right; ++X) P.Inked += P.Bitmap->Canvas()->Pixels(X, Y) != clWhite ? 1 : 0;
  return P;
}

bool SamePixels(const TFineDashPicture& A, const TFineDashPicture& B, const TRect& R) {
  for (Integer Y = 0; Y <= R.Bottom; ++Y)
    for (Integer X = 0; X <= R.Right; ++X)
      if (A.Bitmap->Canvas()->Pixels(X, Y) != B.Bitmap->Canvas()->Pixels(X, Y)) return false;
  return true;
}

// The metafile size the map asks for: the longer side 1,000,000 hundredths
// of a millimetre.
std::unique_ptr<TMetafile> ExportAsTheMap(TcdDXFImage& Image) {
  Integer W = 0, H = 0;
  ExportSizeAsTheMap(Image, 1000000, W, H);
  return std::unique_ptr<TMetafile>(Image.ExportToMetafile(W, H));
}

}  // namespace

// Every dash of a 0.75-unit pattern was cut and drawn whatever the size:
// drawn at a pixel a unit, half circles of 100 units recorded 30 times the
// metafile of the same line on a continuous layer, for the same pixels. A
// pattern under two pixels is drawn as the line now; at ten pixels a unit
// the dashes show, and again at one pixel a unit the line is whole.
TEST(DxfFineDashes, APatternTheDeviceCannotShowIsDrawnAsTheLine) {
  const struct {
    const char* Name;
    TFineDashShape Shape;
    double Width;
  } Cases[] = {
      {"polyline of half circles", TFineDashShape::HalfCircles, 100},
      {"polyline of chords", TFineDashShape::Chords, 70},
      {"lines", TFineDashShape::Lines, 70},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto Dashed = PictureOfDxfText(FineDashZigzag(C.Shape, 21, C.Width, 5, true));
    auto Continuous = PictureOfDxfText(FineDashZigzag(C.Shape, 21, C.Width, 5, false));
    // One pixel a unit: the pattern repeats every 0.75 pixels.
    const TRect Fine = RectAtScale(*Dashed, 1);
    const long LineBytes = RecordedBytes(*Continuous, Fine);
    ASSERT_GT(LineBytes, 0);
    EXPECT_LE(RecordedBytes(*Dashed, Fine), LineBytes + LineBytes / 20) << "bytes of the continuous line: " << LineBytes;
    const TFineDashPicture Whole = PaintedAt(*Continuous, Fine);
    const TFineDashPicture First = PaintedAt(*Dashed, Fine);
    EXPECT_TRUE(SamePixels(First, Whole, Fine)) << "the picture of the continuous line";

    // Ten pixels a unit (a zoom): dashes of 5 pixels, gaps of 2.5.
    const TRect Coarse = RectAtScale(*Dashed, 10);
    EXPECT_GT(RecordedBytes(*Dashed, Coarse), 3 * RecordedBytes(*Continuous, Coarse)) << "every dash drawn";
    const TFineDashPicture Zoomed = PaintedAt(*Dashed, Coarse);
    const TFineDashPicture ZoomedLine = PaintedAt(*Continuous, Coarse);
    EXPECT_LT(Zoomed.Inked, ZoomedLine.Inked * 85 / 100) << "the gaps show";
    EXPECT_GT(Zoomed.Inked, ZoomedLine.Inked / 2);

    // And back: nothing of the zoom is kept.
    EXPECT_TRUE(SamePixels(PaintedAt(*Dashed, Fine), First, Fine));
  }
  // What counts is the pattern as scaled: 20 times as long, it shows at a
  // pixel a unit.
  auto Scaled = PictureOfDxfText(FineDashZigzag(TFineDashShape::Chords, 21, 70, 5, true, 20));
  auto Line = PictureOfDxfText(FineDashZigzag(TFineDashShape::Chords, 21, 70, 5, false, 20));
  const TRect Fine = RectAtScale(*Scaled, 1);
  EXPECT_LT(PaintedAt(*Scaled, Fine).Inked, PaintedAt(*Line, Fine).Inked * 85 / 100) << "scaled 20 times";
}

// 10^5 half circles of 1000 units (or straight chords of 700) on a layer
// with a 0.75-unit pattern took 40 s (24 s) to paint at 1000 pixels, and the
// map's export passed the 2 GB a metafile holds; the same vertices on a
// continuous layer under a second. At most twice that now: read, painted at
// 1000 pixels and exported as the map's background.
TEST(DxfFineDashesHostileSizes, ReadPaintedAndExportedAtTheCostOfTheContinuousLine) {
  const struct {
    const char* Name;
    TFineDashShape Shape;
    double Width;
  } Cases[] = {
      {"half circles", TFineDashShape::HalfCircles, 1000},
      {"chords", TFineDashShape::Chords, 700},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    double Seconds[2] = {};
    long Growth[2] = {}, Bytes[2] = {};
    for (const bool Dashed : {false, true}) {
      SCOPED_TRACE(Dashed ? "dashed" : "continuous");
      const size_t K = Dashed ? 1 : 0;
      const std::string Text = FineDashZigzag(C.Shape, 100000, C.Width, 1, Dashed);
      const double Start = ProcessCpuSeconds();
      Growth[K] = PeakMemoryGrowthOf([&] {
        auto Image = PictureOfDxfText(Text);
        TBitmap B(1001, 1001);
        Image->PaintInRect(B.Canvas(), TRect{0, 0, 1000, 1000});
        std::unique_ptr<TMetafile> Meta;
        ASSERT_NO_THROW(Meta = ExportAsTheMap(*Image));
        ENHMETAHEADER Header{};
        ASSERT_NE(GetEnhMetaFileHeader(Meta->Handle(), sizeof(Header), &Header), 0U);
        Bytes[K] = static_cast<long>(Header.nBytes);
      });
      Seconds[K] = ProcessCpuSeconds() - Start;
    }
    EXPECT_LE(Bytes[1], 2 * Bytes[0]) << "metafile bytes, dashed against continuous";
    EXPECT_LT(Seconds[1], 2 * Seconds[0]) << "processor seconds, dashed against continuous";
    if (Growth[0] >= 0 && Growth[1] >= 0) {
      EXPECT_LT(Growth[1], 2 * Growth[0]) << "bytes taken, dashed against continuous";
    }
  }
}

// A polyline of many bulge arcs drawn by the picture: each arc in as many
// pieces as its size on the device needs, the curve made once for a load and
// an export, Escape seen inside the one polyline, arcs that still look like
// arcs, continuous and dashed, and (as a case of the hostile sizes' own CTest
// entry) 10^5 bulged vertices read and exported at about the cost of the
// same vertices without bulges.
#include "cad/model/entities/DXFCurves.h"
#include "cad/picture/DXFImage.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Metafile.h"
#include "platform/rtl/Exceptions.h"
#include "tests/cad/io/DxfGroupWriter.h"
#include "tests/cad/picture/DxfPictureSupport.h"
#include "tests/support/CpuTime.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/WorkCost.h"
#include "tests/support/Restore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace {

const char* const DashedTables =
    "0\nTABLE\n2\nLTYPE\n0\nLTYPE\n2\nDASHED\n70\n0\n72\n65\n73\n2\n40\n0.75\n49\n0.5\n49\n-0.25\n0\nENDTAB\n"
    "0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nROUTE\n70\n0\n62\n7\n6\nDASHED\n0\nENDTAB\n";

// The bulge of vertex I of the zigzag.
double ZigzagBulge(Integer I) { return I % 2 == 0 ? 0.5 : -0.7; }

// One light-weight polyline of Count vertices, vertex I at (I, I mod 2) with
// the bulges +0.5 and -0.7 in turn (arcs over chords of 1.41) or none, on a
// layer drawn dashed (0.5, -0.25) or continuous.
std::string BulgedZigzag(Integer Count, bool Dashed, bool Bulged = true) {
  TDxfGroups W;
  W.G(0, "SECTION").G(2, "TABLES").Raw(DashedTables).G(0, "ENDSEC");
  W.BeginEntities();
  W.G(0, "LWPOLYLINE").G(5, "2F").G(8, Dashed ? "ROUTE" : "0").G(90, std::to_string(Count)).G(70, "0");
  for (Integer I = 0; I < Count; ++I)
    W.G(10, std::to_string(I)).G(20, std::to_string(I % 2)).G(42, Bulged ? TDxfGroups::Num(ZigzagBulge(I)) : "0");
  return W.EndSection().Eof().Text();
}

}  // namespace

// Each arc of a 100,000-vertex polyline became 47 pieces whatever its size
// on the device, and the whole curve was made at the load and again when
// drawn (16 times the time and memory of the same polyline without bulges).
TEST(DxfBulgedPolyline, ArcsAreDividedForTheSizeDrawnAndMadeOnce) {
  const struct {
    const char* Name;
    Integer Count;
    bool Dashed;
    Integer Long;  // pixels of the longer side
  } Cases[] = {
      {"continuous, about 17 pixels an arc", 400, false, 4000},
      {"dashed, about 17 pixels an arc", 400, true, 4000},
      {"dashed, under two pixels an arc", 2000, true, 2000},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const TcdCurveWork Start = PolylineCurveWork();
    auto Image = PictureOfDxfText(BulgedZigzag(C.Count, C.Dashed));
    // The picture fills the bitmap in x and in y apart: the larger scale.
    const TCADBox3D& Box = Image->DrawingBox;
    const double BW = std::fabs(Box.x2 - Box.x1), BH = std::fabs(Box.y1 - Box.y2);
    const Integer W = C.Long, H = std::max<Integer>(1, static_cast<Integer>(std::lround(C.Long * BH / BW)));
    const double Scale = std::max(W / BW, H / BH);
    TBitmap B(W + 1, H + 1);
    Image->PaintInRect(B.Canvas(), TRect{0, 0, W, H});
    const TcdCurveWork End = PolylineCurveWork();
    EXPECT_EQ(End.Passes - Start.Passes, 1) << "one pass over the vertices for the load and the paint";
    // At most a point every two pixels of an arc's length (one at least).
    double Justified = 0;
    for (Integer I = 0; I + 1 < C.Count; ++I) {
      const double Bulge = std::fabs(ZigzagBulge(I)), Chord = std::sqrt(2.0);
      const double Radius = Chord * (1 + Bulge * Bulge) / (4 * Bulge), Sweep = 4 * std::atan(Bulge);
      Justified += std::max(1.0, Radius * Sweep * Scale / 2);
    }
    EXPECT_LE(static_cast<double>(End.ArcPoints - Start.ArcPoints), Justified)
        << (C.Count - 1) << " arcs at " << Scale << " pixels a unit";
  }
}

// Escape was looked at between entities only: one polyline of 10^6 bulged
// vertices took its whole export (42 s) after the key. It looks as it goes.
TEST(DxfBulgedPolyline, EscapeStopsAnExportInsideTheOnePolyline) {
  TRestore<bool> EveryStep{TcdDXFImage::ReportEveryReadingStep, true};
  // Exported at the map's size its dashes are finer than a pixel and its
  // arcs one piece each: a run of the walk takes 16,384 vertices, and the
  // first of them must be well under a quarter of the curve.
  auto Image = PictureOfDxfText(BulgedZigzag(100000, true));
  Integer W = 0, H = 0;
  ExportSizeAsTheMap(*Image, 1000000, W, H);
  Integer Reports = 0;
  bool Press = false;
  Image->SetOnProgress([&](TObject*, TProgressStage, Byte, bool, const TRect&, const std::string&) {
    // The first report comes before the polyline, the next from inside it.
    if (++Reports == 2 && Press) PostWindowSystemEscape();
  });
  TcdCurveWork Before = PolylineCurveWork();
  std::unique_ptr<TMetafile> Meta(Image->ExportToMetafile(W, H));
  const Int64 Whole = PolylineCurveWork().ArcPoints - Before.ArcPoints;
  ASSERT_FALSE(Meta->Empty());
  EXPECT_GE(Reports, 4) << "the polyline reports from inside";

  Reports = 0;
  Press = true;
  Before = PolylineCurveWork();
  EXPECT_THROW(std::unique_ptr<TMetafile>(Image->ExportToMetafile(W, H)), EAbort);
  EXPECT_EQ(Reports, 2) << "seen at the next look";
  EXPECT_LT(PolylineCurveWork().ArcPoints - Before.ArcPoints, Whole / 4) << "the rest of the curve was not made";
}

// Divided for the size drawn, an arc 40 pixels in radius still covers the
// pixels of the circle, and the dashes of a dashed one lie on it.
TEST(DxfBulgedPolyline, ArcsStillFollowTheCircleAtTheSizeDrawn) {
  for (const bool Dashed : {false, true}) {
    SCOPED_TRACE(Dashed ? "dashed" : "continuous");
    // A half circle about (50, 50) through (10, 50), (50, 10) and (90, 50),
    // framed so that 100 x 100 pixels show one unit a pixel.
    auto Image = PictureOfDxfText(FramedDrawing(
        [&](TDxfGroups& W) {
          W.G(0, "LWPOLYLINE").G(8, Dashed ? "ROUTE" : "0").G(90, "2").G(70, "0");
          W.G(10, "10").G(20, "50").G(42, "1").G(10, "90").G(20, "50");
        },
        DashedTables, {}, "AC1015"));
    TBitmap B(101, 101);
    Image->PaintInRect(B.Canvas(), TRect{0, 0, 101, 101});
    Integer Inked = 0, Off = 0, Covered = 0;
    for (Integer Y = 0; Y <= 100; ++Y)
      for (Integer X = 0; X <= 100; ++X) {
        // The framing points (0, 0) and (100, 100) are not the arc's.
        if (B.Canvas()->Pixels(X, Y) == clWhite || (X < 3 && Y > 97) || (X > 97 && Y < 3)) continue;
        ++Inked;
        // Device y runs down: the half circle below y 50 lies below row 50.
        if (std::fabs(std::hypot(X - 50.0, Y - 50.0) - 40) > 1.5 || Y < 49) ++Off;
      }
    // Every tenth degree of the half circle has ink within a pixel, save
    // the gaps of the dashes.
    for (Integer D = 5; D < 180; D += 10) {
      const double A = D * 3.141592653589793 / 180;
      const Integer X = static_cast<Integer>(std::lround(50 - 40 * std::cos(A)));
      const Integer Y = static_cast<Integer>(std::lround(50 + 40 * std::sin(A)));
      bool Near = false;
      for (Integer DY = -1; DY <= 1; ++DY)
        for (Integer DX = -1; DX <= 1; ++DX) Near = Near || B.Canvas()->Pixels(X + DX, Y + DY) != clWhite;
      Covered += Near ? 1 : 0;
    }
    EXPECT_GT(Inked, Dashed ? 60 : 100);
    EXPECT_EQ(Off, 0) << "ink off the circle";
    EXPECT_GE(Covered, Dashed ? 10 : 18) << "of 18 angles";
  }
}

// 10^5 bulged vertices on a dashed layer, read and exported as the map's
// background, took 16 times the processor time and 8 times the memory of
// the same vertices without bulges. At most three times now.
TEST(DxfBulgedPolylineHostileSizes, ReadAndExportedAtAboutTheCostWithoutBulges) {
  const std::string Text[2] = {BulgedZigzag(100000, true, false), BulgedZigzag(100000, true, true)};
  std::vector<std::function<void()>> Works;
  for (size_t K = 0; K < 2; ++K)
    Works.push_back([&, K] {
      auto Image = PictureOfDxfText(Text[K]);
      std::unique_ptr<TMetafile> Meta = ExportAsTheMap(*Image);
      EXPECT_FALSE(Meta->Empty());
    });
  // In turns: a tenth of a second of processor time is easily stretched by
  // what else the machine runs.
  const std::vector<TWorkCost> Cost = WorkCostsInTurns(Works);
  const long Growth[2] = {Cost[0].Growth, Cost[1].Growth};
  EXPECT_LT(TimesAsLong(Cost[1], Cost[0]), 3) << "processor seconds, bulged against straight";
  if (Growth[0] >= 0 && Growth[1] >= 0) {
    EXPECT_LT(Growth[1], 3 * Growth[0]) << "bytes taken, bulged against straight";
  }
}

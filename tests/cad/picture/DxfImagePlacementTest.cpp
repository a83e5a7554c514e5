// The drawing picture far from the origin: site plans in UTM metres and
// drawings near 1e9 painted into bitmaps and exported as the map's
// background metafile, each checked where its lines must be.
#include "cad/picture/DXFImage.h"
#include "platform/classes/Streams.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Metafile.h"
#include "platform/rtl/Exceptions.h"
#include "tests/cad/io/DxfGroupWriter.h"
#include "tests/cad/picture/DxfPictureSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

std::string Coordinate(double V) {
  char Buffer[64];
  std::snprintf(Buffer, sizeof Buffer, "%.6f", V);
  return Buffer;
}

void PlanLine(TDxfGroups& W, double X1, double Y1, double X2, double Y2) {
  W.G(0, "LINE").G(8, "0").G(10, Coordinate(X1)).G(20, Coordinate(Y1)).G(11, Coordinate(X2));
  W.G(21, Coordinate(Y2));
}

// A square site plan of Size drawing units with its south-west corner at
// (X0, Y0): its outline, a line across its middle from west to east and one
// from south to north, both stopping a fifth of the size short of the
// outline.
std::string SitePlan(double X0, double Y0, double Size) {
  TDxfGroups W;
  W.Header("AC1015", "");
  W.BeginEntities();
  PlanLine(W, X0, Y0, X0 + Size, Y0);
  PlanLine(W, X0 + Size, Y0, X0 + Size, Y0 + Size);
  PlanLine(W, X0 + Size, Y0 + Size, X0, Y0 + Size);
  PlanLine(W, X0, Y0 + Size, X0, Y0);
  PlanLine(W, X0 + Size / 5, Y0 + Size / 2, X0 + Size * 4 / 5, Y0 + Size / 2);
  PlanLine(W, X0 + Size / 2, Y0 + Size / 5, X0 + Size / 2, Y0 + Size * 4 / 5);
  return W.EndSection().Eof().Text();
}

bool PlacedInk(TBitmap& B, int X, int Y) { return B.Canvas()->Pixels(X, Y) != clWhite; }
bool PlacedInkNear(TBitmap& B, int X, int Y) {
  for (int DY = -1; DY <= 1; ++DY)
    for (int DX = -1; DX <= 1; ++DX)
      if (X + DX >= 0 && Y + DY >= 0 && X + DX < B.Width() && Y + DY < B.Height() && PlacedInk(B, X + DX, Y + DY))
        return true;
  return false;
}

// The plan's crossing lines on an N x N picture of it: ink along both, none
// in the four quarters between them and the outline, nor past their ends.
void ExpectCrossOfThePlan(TBitmap& B, int N) {
  for (int K = 1; K <= 9; ++K) {
    const int At = N / 5 + (N * 3 / 5) * K / 10;
    EXPECT_TRUE(PlacedInkNear(B, At, N / 2)) << "west-east line at " << At;
    EXPECT_TRUE(PlacedInkNear(B, N / 2, At)) << "south-north line at " << At;
  }
  for (int Q : {N / 4, N * 3 / 4}) {
    EXPECT_FALSE(PlacedInkNear(B, Q, N / 4)) << "quarter at " << Q;
    EXPECT_FALSE(PlacedInkNear(B, Q, N * 3 / 4)) << "quarter at " << Q;
  }
  EXPECT_FALSE(PlacedInkNear(B, N / 10, N / 2)) << "the west-east line stops short of the outline";
  EXPECT_FALSE(PlacedInkNear(B, N / 2, N * 9 / 10)) << "the south-north line stops short of the outline";
}

TEST(DxfImagePlacement, SitePlansInUtmMetresExportAsTheMapsBackground) {
  // The call the map's background makes: the longer side at 1,000,000
  // hundredths of a millimetre (a device rectangle of about 32765 pixels).
  for (double Size : {50.0, 100.0, 200.0}) {
    SCOPED_TRACE(Size);
    auto P = PictureOfDxfText(SitePlan(500000, 6500000, Size));
    std::unique_ptr<TMetafile> M(P->ExportToMetafile(1000000, 1000000));
    ASSERT_TRUE(M);
    EXPECT_TRUE(P->PaintFailure.empty()) << P->PaintFailure;
    TMemoryStream Bytes;
    M->SaveToStream(&Bytes);
    EXPECT_GT(Bytes.Size(), 400) << "the metafile holds the lines";
    const int N = 400;
    TBitmap Replayed(N + 1, N + 1);
    Replayed.Canvas()->StretchDraw(TRect{0, 0, N, N}, M.get());
    ExpectCrossOfThePlan(Replayed, N);
  }
}

TEST(DxfImagePlacement, SmallDrawingsFarFromTheOriginPaintWhereTheyLie) {
  const struct {
    const char* Name;
    double X0, Y0, Size;
    int Pixels;
  } Cases[] = {
      {"1 m square at UTM coordinates into 1000 pixels", 500000, 6500000, 1, 1000},
      {"1 m square near 1e9", 1e9, 1e9, 1, 1000},
      {"1 m square near -1e9", -1e9, 1e9, 1, 200},
      {"1 km plan near 1e9", 1e9, -1e9, 1000, 1000},
      {"1 cm square near 1e9", 1e9 + 0.5, 1e9 + 0.25, 0.01, 300},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto P = PictureOfDxfText(SitePlan(C.X0, C.Y0, C.Size));
    TBitmap B(C.Pixels + 1, C.Pixels + 1);
    P->PaintInRect(B.Canvas(), TRect{0, 0, C.Pixels, C.Pixels});
    EXPECT_TRUE(P->PaintFailure.empty()) << P->PaintFailure;
    ExpectCrossOfThePlan(B, C.Pixels);
    // The outline on the rectangle's edges.
    EXPECT_TRUE(PlacedInkNear(B, C.Pixels / 3, 0));
    EXPECT_TRUE(PlacedInkNear(B, C.Pixels / 3, C.Pixels));
    EXPECT_TRUE(PlacedInkNear(B, 0, C.Pixels / 3));
    EXPECT_TRUE(PlacedInkNear(B, C.Pixels, C.Pixels / 3));
  }
}

TEST(DxfImagePlacement, ADrawingThatCannotBePlacedIsReportedByTheExport) {
  // A box too small for a double to scale into the rectangle: the paint
  // places nothing and says why; the export raises instead of handing back
  // an empty picture.
  auto P = PictureOfDxfText(SitePlan(0, 0, 1));
  P->SetUserBox(TCADBox3D{0, 1e-320, 0, 1e-320, 0, 0});
  TBitmap B(11, 11);
  P->PaintInRect(B.Canvas(), TRect{0, 0, 10, 10});
  EXPECT_FALSE(P->PaintFailure.empty());
  EXPECT_THROW(std::unique_ptr<TMetafile>(P->ExportToMetafile(1000, 1000)), Exception);
  // The next paint that can be placed clears the failure.
  P->SetUserBox(TCADBox3D{0, 1, 0, 1, 0, 0});
  P->PaintInRect(B.Canvas(), TRect{0, 0, 10, 10});
  EXPECT_TRUE(P->PaintFailure.empty());
}

}  // namespace

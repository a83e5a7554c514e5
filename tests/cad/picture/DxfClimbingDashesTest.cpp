// Dashed figures that climb across the view (3D breaklines, contours and
// surface meshes seen in plan): the map's recording lays their line type
// along their own length, as the picture does, not along the shorter length
// the plan shows.
#include "cad/picture/DXFImage.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Metafile.h"
#include "tests/cad/picture/DxfPictureSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// The figures of inked pixels that touch, corners too: a dash each where
// the dashes of a figure lie apart.
long InkedFigures(TBitmap& Bitmap) {
  const Integer W = Bitmap.Width(), H = Bitmap.Height();
  std::vector<Byte> Ink(static_cast<size_t>(W) * static_cast<size_t>(H));
  for (Integer Y = 0; Y < H; ++Y)
    for (Integer X = 0; X < W; ++X) Ink[static_cast<size_t>(Y) * W + X] = Bitmap.Canvas()->Pixels(X, Y) != clWhite;
  long Figures = 0;
  std::vector<std::pair<Integer, Integer>> Open;
  for (Integer Y0 = 0; Y0 < H; ++Y0)
    for (Integer X0 = 0; X0 < W; ++X0) {
      if (!Ink[static_cast<size_t>(Y0) * W + X0]) continue;
      ++Figures;
      Ink[static_cast<size_t>(Y0) * W + X0] = 0;
      Open.assign(1, {X0, Y0});
      while (!Open.empty()) {
        const auto [X, Y] = Open.back();
        Open.pop_back();
        for (Integer DY = -1; DY <= 1; ++DY)
          for (Integer DX = -1; DX <= 1; ++DX) {
            const Integer U = X + DX, V = Y + DY;
            if (U < 0 || V < 0 || U >= W || V >= H || !Ink[static_cast<size_t>(V) * W + U]) continue;
            Ink[static_cast<size_t>(V) * W + U] = 0;
            Open.push_back({U, V});
          }
      }
    }
  return Figures;
}

TEST(DxfClimbingDashes, TheMapLaysThePatternAlongTheFigureAsThePictureDoes) {
  // LINEs climbing in z; LINEs in a plane seen nearly edge on (the plan
  // shows them at 0.55 of their length); 3D polylines that climb and fall,
  // one step straight up; a polyface mesh of a surface rising to 60 (its
  // edges recorded as pieces).
  const char* const Files[] = {"line_3d_dashed.dxf", "line_steep_plane_dashed.dxf", "polyline_3d_dashed.dxf",
                               "polyface_3d_dashed.dxf"};
  for (const char* File : Files) {
    auto Image = PictureOfDxfText(CadFixtureText(File));
    TBitmap Painted(1920, 1080);
    Image->PaintInRect(Painted.Canvas(), TRect{0, 0, 1920, 1080});
    const long Drawn = InkedFigures(Painted);
    ASSERT_GT(Drawn, 60) << File;
    // The map's recording, its long side 1,000,000 hundredths of a
    // millimetre, and one of a square that stretches the drawing (measured
    // through a metric where it is played), each played as the map plays it:
    // from the window's first pixel to its last.
    Integer W = 0, H = 0;
    ExportSizeAsTheMap(*Image, 1000000, W, H);
    for (const auto& [MW, MH] : {std::pair<Integer, Integer>{W, H}, {1000000, 1000000}}) {
      std::unique_ptr<TMetafile> Meta(Image->ExportToMetafile(MW, MH));
      ASSERT_TRUE(Meta) << File;
      TBitmap Shown(1920, 1080);
      Shown.Canvas()->StretchDraw(TRect{0, 0, 1919, 1079}, Meta.get());
      const long Played = InkedFigures(Shown);
      EXPECT_NEAR(Played, Drawn, Drawn / 50) << File << " recorded at " << MW << " x " << MH;
    }
  }
}

}  // namespace

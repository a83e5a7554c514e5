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

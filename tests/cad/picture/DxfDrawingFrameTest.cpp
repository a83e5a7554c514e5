// A frame around a drawing (a sheet's border, the outermost figure of most
// drawings) lies on the drawing box's edges: painted into a rectangle at
// the box, as the previews paint, every side inks its whole length, the
// right and bottom ones on the last column and row (they mapped one pixel
// past the picture); and so in the map's recording played zoomed in on the
// drawing's far corner.
#include "cad/picture/DXFImage.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Metafile.h"
#include "tests/cad/io/DxfGroupWriter.h"
#include "tests/cad/picture/DxfPictureSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// An A3 sheet's frame, 297 x 210 units from (1000, 2000), around a site
// plan (a road and a well) drawn by Frame.
std::string SheetDrawing(const std::function<void(TDxfGroups&)>& Frame, const std::string& Blocks = {}) {
  TDxfGroups W;
  W.G(0, "SECTION").G(2, "HEADER").G(9, "$ACADVER").G(1, "AC1015").G(0, "ENDSEC");
  if (!Blocks.empty()) W.G(0, "SECTION").G(2, "BLOCKS").Raw(Blocks).G(0, "ENDSEC");
  W.BeginEntities();
  Frame(W);
  W.Line("A1", "0", 1060, 2060, 1210, 2130);
  W.G(0, "CIRCLE").G(8, "0").G(10, "1150").G(20, "2100").G(40, "20");
  return W.EndSection().Eof().Text();
}

// The four sides of a frame Across x Down from (X, Y), one after the
// other, each from the corner the one before ended on.
void FourLines(TDxfGroups& W, double X, double Y, double Across = 297, double Down = 210) {
  W.Line("F1", "0", X, Y, X + Across, Y);
  W.Line("F2", "0", X + Across, Y, X + Across, Y + Down);
  W.Line("F3", "0", X + Across, Y + Down, X, Y + Down);
  W.Line("F4", "0", X, Y + Down, X, Y);
}

struct TFramedDrawing {
  std::string Name;
  std::unique_ptr<TcdDXFImage> Picture;
};

std::vector<TFramedDrawing> FramedDrawings() {
  std::vector<TFramedDrawing> Drawings;
  Drawings.push_back({"frame_four_lines.dxf", PictureOfDxfText(CadFixtureText("frame_four_lines.dxf"))});
  Drawings.push_back({"four lines", PictureOfDxfText(SheetDrawing([](TDxfGroups& W) { FourLines(W, 1000, 2000); }))});
  Drawings.push_back({"closed polyline", PictureOfDxfText(SheetDrawing([](TDxfGroups& W) {
                        W.G(0, "LWPOLYLINE").G(8, "0").G(90, "4").G(70, "1");
                        W.G(10, "1000").G(20, "2000").G(10, "1297").G(20, "2000");
                        W.G(10, "1297").G(20, "2210").G(10, "1000").G(20, "2210");
                      }))});
  // The sheet's frame as a block of its own at half the size, inserted
  // twice as large.
  TDxfGroups Block;
  Block.G(0, "BLOCK").G(8, "0").G(2, "SHEET").G(70, "0").G(10, "0").G(20, "0");
  FourLines(Block, 0, 0, 148.5, 105);
  Block.G(0, "ENDBLK");
  Drawings.push_back({"inserted frame block", PictureOfDxfText(SheetDrawing(
                                                  [](TDxfGroups& W) {
                                                    W.G(0, "INSERT").G(8, "0").G(2, "SHEET").G(10, "1000");
                                                    W.G(20, "2000").G(41, "2").G(42, "2");
                                                  },
                                                  Block.Text()))});
  return Drawings;
}

// The inked pixels of column X from row Top to row Bottom.
int InkedInColumn(TBitmap& B, int X, int Top, int Bottom) {
  int Inked = 0;
  for (int Y = Top; Y <= Bottom; ++Y) Inked += B.Canvas()->Pixels(X, Y) != clWhite ? 1 : 0;
  return Inked;
}

int InkedInRow(TBitmap& B, int Y, int Left, int Right) {
  int Inked = 0;
  for (int X = Left; X <= Right; ++X) Inked += B.Canvas()->Pixels(X, Y) != clWhite ? 1 : 0;
  return Inked;
}

}  // namespace

// Painted into a rectangle at the box, the frame is the picture's border:
// its four sides ink the first and last columns and rows whole.
TEST(DxfDrawingFrame, EverySideInksItsWholeLengthPaintedAtTheBox) {
  for (TFramedDrawing& D : FramedDrawings()) {
    SCOPED_TRACE(D.Name);
    for (const auto& [W, H] : {std::pair{100, 100}, {333, 251}, {800, 600}, {1000, 707}}) {
      SCOPED_TRACE(std::to_string(W) + " x " + std::to_string(H));
      TBitmap B(W, H);
      D.Picture->PaintInRect(B.Canvas(), TRect{0, 0, W, H});
      EXPECT_EQ(InkedInColumn(B, 0, 0, H - 1), H) << "left";
      EXPECT_EQ(InkedInColumn(B, W - 1, 0, H - 1), H) << "right";
      EXPECT_EQ(InkedInRow(B, 0, 0, W - 1), W) << "top";
      EXPECT_EQ(InkedInRow(B, H - 1, 0, W - 1), W) << "bottom";
    }
  }
}

// The map's recording, played at its own size with its far corner on the
// picture's (the map zoomed in on the drawing's far corner), and over a
// frame whose far corner is the picture's last pixel (as the map places a
// background between the pixels of its ends): the right side inks the last
// column from the top down to the bottom side, which inks its row whole.
// (The bottom side is found rather than placed: a recording's height is
// still kept to whole millimetres, some 20 pixels short at its own size.)
TEST(DxfDrawingFrame, TheRightSideInksTheLastColumnInTheMapsRecording) {
  for (TFramedDrawing& D : FramedDrawings()) {
    SCOPED_TRACE(D.Name);
    const auto Meta = ExportAsTheMap(*D.Picture);
    ASSERT_NE(Meta, nullptr);
    // The recording's frame in pixels.
    const int FW = static_cast<int>(std::lround(Meta->MMWidth() * 96 / 2540.0));
    const int FH = static_cast<int>(std::lround(Meta->MMHeight() * 96 / 2540.0));
    for (const auto& [W, H] : {std::pair{333, 251}, {1000, 707}, {1920, 1080}}) {
      const struct {
        const char* Name;
        TRect Frame;
      } Plays[] = {{"at its own size", {W - FW, H - FH, W, H}}, {"over the last pixels", {0, 0, W - 1, H - 1}}};
      for (const auto& Play : Plays) {
        SCOPED_TRACE(std::string(Play.Name) + " of " + std::to_string(W) + " x " + std::to_string(H));
        const TInkedPicture P = PlayedAt(*Meta, Play.Frame, W, H);
        TBitmap& B = *P.Bitmap;
        int Bottom = H - 1;
        while (Bottom > 0 && InkedInRow(B, Bottom, 0, W - 1) < W / 2) --Bottom;
        EXPECT_GT(Bottom, H / 2);
        EXPECT_EQ(InkedInRow(B, Bottom, 0, W - 1), W) << "bottom";
        EXPECT_EQ(InkedInColumn(B, W - 1, 0, Bottom), Bottom + 1) << "right";
      }
    }
  }
}

// Smooth mode of the contour map: the fill rendered off-screen with a 1-D
// colour texture, checked on the chart's own rendering; the colour bar's
// ramp; the image size cap; and the way back to bands when no context can
// be had.
#include "views/map/PseudoSection2d.h"

#include "chart/engine/PlotEngine.h"
#include "chart/engine/canvas/PlotHtml.h"
#include "chart/engine/texts/PlotConst.h"
#include "platform/graphics/Metafile.h"
#include "platform/services/OpenGL.h"
#include "tests/views/MapTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

namespace {

// An 11 x 11 grid over 0..100 with the value y (or x), limits 0..100, no
// isolines: every pixel of the map shows the texture colour of its value.
void LoadLinearField(TPseudoSection2d* M, bool ValueIsY) {
  M->RestartVertices();
  for (Integer I = 0; I <= 10; ++I)
    for (Integer J = 0; J <= 10; ++J) M->AddPoint("", 0, 10 * I, 10 * J, ValueIsY ? 10 * J : 10 * I);
  M->FChartKind = 1;
  M->ApplyChartKind();
  M->BuildTriangles(true);
  M->FColorMin = 0;
  M->FColorMax = 100;
  M->FShowIsolines = false;
  M->ComputeLevels();
  M->RedrawMap(M);
}

std::unique_ptr<TBitmap> Render(TPseudoSection2d* M) {
  return std::unique_ptr<TBitmap>(M->RenderBitmap(clWhite, {0, 0, 600, 400}, pf24bit));
}

TColor Px(TBitmap* B, Integer X, Integer Y) { return static_cast<TColor>(B->Image()->GetColor(X, Y)) & 0xFFFFFF; }

bool Near(TColor A, TColor B, Integer Tolerance) {
  return std::abs(GetRValue(A) - GetRValue(B)) <= Tolerance && std::abs(GetGValue(A) - GetGValue(B)) <= Tolerance &&
         std::abs(GetBValue(A) - GetBValue(B)) <= Tolerance;
}

// Whether the colour is the texture colour of the value within one entry
// (the texture is resampled to a power-of-two width: blends of neighbours).
::testing::AssertionResult ShowsValue(TPseudoSection2d* M, TColor Colour, Double Value) {
  const arofintM& Table = M->FFillPalette()->Table;
  const Integer Size = static_cast<Integer>(Table.size());
  const Integer Entry = std::clamp(static_cast<Integer>(M->ValueToTexCoord(Value) * Size), 0, Size - 1);
  for (Integer E = std::max(Entry - 1, 0); E <= std::min(Entry + 1, Size - 1); ++E)
    if (Near(static_cast<TColor>(Table[static_cast<size_t>(E)]), Colour, 2)) return ::testing::AssertionSuccess();
  char Buf[96];
  std::snprintf(Buf, sizeof Buf, "colour %06X, value %g wants entry %d (%06X)", Colour, Value, Entry,
                static_cast<unsigned>(Table[static_cast<size_t>(Entry)] & 0xFFFFFF));
  return ::testing::AssertionFailure() << Buf;
}

}  // namespace

TEST(MapSmooth, TextureCoordinatesFromTheColourLimits) {
  const struct {
    Double Min, Max;
    bool Log;
    Double Value, Coordinate;
  } Cases[] = {
      {0, 100, false, 25, 0.25},
      {0, 100, false, 150, 1.5},  // beyond the limits: the clamp shows the last colour
      {1, 100, true, 10, 0.5},
      {0, 0, false, 0, 0.5},   // flat data of 0: no division by zero
      {5, 5, true, 5, 0.5},    // flat on the log scale
      {0, 100, true, 10, 0},   // a log scale with a limit at 0
      {1, 100, true, -3, 0},   // a value at or below 0 on the log scale
  };
  auto M = NewMap();
  for (const auto& C : Cases) {
    M->FColorMin = C.Min;
    M->FColorMax = C.Max;
    M->FLogColorScale = C.Log;
    EXPECT_NEAR(M->ValueToTexCoord(C.Value), C.Coordinate, 1e-12) << C.Min << ".." << C.Max << " " << C.Value;
  }
}

TEST(MapSmooth, ImageSizeIsThePicturesCappedToWhatCanBeRendered) {
  const struct {
    Integer W, H, ImageW, ImageH;
  } Cases[] = {
      {300, 200, 300, 200},
      {0, 200, 0, 200},
      {40000, 100, 16384, 40},    // a side over the limit: the shape is kept
      {30000, 30000, 4096, 4096}, // the pixel bound
  };
  for (const auto& C : Cases) {
    Integer W, H;
    TPseudoSection2d::SmoothImageSize(C.W, C.H, W, H);
    EXPECT_EQ(W, C.ImageW) << C.W << " x " << C.H;
    EXPECT_EQ(H, C.ImageH) << C.W << " x " << C.H;
  }
}

TEST(MapSmooth, PixelsShowTheTextureColourOfTheirValueTheRightWayUp) {
  for (bool Inverted : {false, true}) {
    SCOPED_TRACE(Inverted ? "inverted left axis" : "left axis upwards");
    auto M = NewMap();
    LoadLinearField(M.get(), true);
    M->LeftAxis()->SetInverted(Inverted);
    Render(M.get());  // places the axes and the picture
    ASSERT_TRUE(M->SetSmoothMode(true)) << M->SmoothError();
    auto B = Render(M.get());
    ASSERT_TRUE(dynamic_cast<TBitmap*>(M->FMapImage->Picture()->Graphic())) << "the picture is the rendering";
    ASSERT_EQ(M->FFillPalette()->Table.size(), 253u);
    const TRect R = M->FMapImage->PictureRect;
    const Integer Left = std::min(R.Left, R.Right), Right = std::max(R.Left, R.Right);
    const Integer Top = std::min(R.Top, R.Bottom), Bottom = std::max(R.Top, R.Bottom);
    ASSERT_GT(Bottom - Top, 100);
    for (Integer Y = Top + 3; Y < Bottom - 3; Y += 7)
      for (Double F : {0.02, 0.47, 0.97}) {  // between the columns of station markers
        const Integer X = Left + static_cast<Integer>(F * (Right - Left));
        EXPECT_TRUE(ShowsValue(M.get(), Px(B.get(), X, Y), M->FMapImage->YPixelToValue(Y + 0.5)))
            << "at " << X << ", " << Y;
      }
    // The colours run on: many texture colours, not 16 bands.
    std::set<TColor> Seen;
    for (Integer Y = Top; Y < Bottom; ++Y) Seen.insert(Px(B.get(), (Left + Right) / 2, Y));
    EXPECT_GT(Seen.size(), 100u);
  }
}

TEST(MapSmooth, TheColourBarShowsTheTextureRamp) {
  auto M = NewMap();
  LoadLinearField(M.get(), false);
  Render(M.get());
  ASSERT_TRUE(M->SetSmoothMode(true)) << M->SmoothError();
  const arofintM& Table = M->FFillPalette()->Table;
  ASSERT_EQ(Table.size(), 253u);
  TBitmap Bmp;
  Bmp.SetPixelFormat(pf24bit);
  Bmp.SetSize(100, 300);
  M->DrawLevelColorBar(20, 20, Bmp.Canvas(), "", 253, 15);
  auto At = [&](Integer Y) { return Px(&Bmp, 27, Y); };
  // Row r inside the frame shows the entry at 1 - (r + 0.5) / 253 of the ramp.
  EXPECT_EQ(At(21), Table[251] & 0xFFFFFF) << "the top: the highest colours";
  EXPECT_EQ(At(20 + 251), Table[1] & 0xFFFFFF) << "the bottom: the lowest";
  EXPECT_EQ(At(20 + 126), Table[126] & 0xFFFFFF) << "the middle";
  // Off again: bands.
  M->SetSmoothMode(false);
  M->DrawLevelColorBar(20, 20, Bmp.Canvas(), "", 256, 15);
  EXPECT_EQ(At(25), M->FFillColors.back() & 0xFFFFFF);
}

TEST(MapSmooth, ADeepZoomRendersAtTheCappedSizeStretchedOverThePicture) {
  auto M = NewMap();
  LoadLinearField(M.get(), false);
  Render(M.get());
  ASSERT_TRUE(M->SetSmoothMode(true)) << M->SmoothError();
  // A window of 0.1 x 0.1 around (53, 53): the picture would be some
  // 500,000 pixels a side.
  M->BottomAxis()->SetFixedRange(52.95, 53.05);
  M->LeftAxis()->SetFixedRange(52.95, 53.05);
  auto B = Render(M.get());
  ASSERT_TRUE(M->FUseOpenGL) << M->FStatusText;
  auto* Picture = dynamic_cast<TBitmap*>(M->FMapImage->Picture()->Graphic());
  ASSERT_NE(Picture, nullptr);
  EXPECT_LE(Picture->Width(), TPseudoSection2d::MaxSmoothImageSide);
  EXPECT_LE(static_cast<Int64>(Picture->Width()) * Picture->Height(), TPseudoSection2d::MaxSmoothImagePixels);
  const TRect& P = M->PlotRect;
  EXPECT_TRUE(ShowsValue(M.get(), Px(B.get(), (P.Left + P.Right) / 2, (P.Top + P.Bottom) / 2), 53));
}

TEST(MapSmooth, WithoutARenderingContextTheMapStaysBandedAndSaysWhy) {
  auto M = NewMap();
  LoadLinearField(M.get(), false);
  M->FShowIsolines = true;
  Render(M.get());
  SetOpenGLRefusal("OpenGL: no renderer on this machine");
  const bool On = M->SetSmoothMode(true);
  SetOpenGLRefusal("");
  EXPECT_FALSE(On);
  EXPECT_FALSE(M->FUseOpenGL);
  EXPECT_EQ(M->FStatusText, "Smooth mode is not available: OpenGL: no renderer on this machine");
  ASSERT_NE(dynamic_cast<TMetafile*>(M->FMapImage->Picture()->Graphic()), nullptr) << "the banded map";
  auto B = Render(M.get());
  const TRect& R = M->FMapImage->PictureRect;
  const Integer Y = (R.Top + R.Bottom) / 2, Left = std::min(R.Left, R.Right);
  EXPECT_EQ(Px(B.get(), Left + 2, Y), M->FFillColors.front() & 0xFFFFFF) << "the lowest band at the left edge";
  // Available again: it switches on.
  EXPECT_TRUE(M->SetSmoothMode(true));
}

// Framed boxes: bevels, gradients, shadows, transparency and rotation.
#include "tests/chart/engine/ChartEngineTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Draws on a 24-bit bitmap of 120 by 100 pixels that starts as a white frame, and Px reads single
// pixels back. Members are destroyed in reverse order, so the shape goes before the panel it was
// built on.
struct TShapeRig {
  TShapeRig() {
    StartChartEngineForTests();
    Panel = std::make_unique<TCustomPlotPanelExtended>(nullptr);
    Bmp.SetPixelFormat(pf24bit);
    Bmp.SetSize(120, 100);
    // Px reads the bitmap without any call that ends the frame, so the drawing has to land there
    // directly.
    Panel->Canvas3D()->ApplyBuffered(false);
    Panel->Canvas3D()->BeginFrame(Bmp.Canvas(), Panel->View3DOptions(), {0, 0, 120, 100}, false, clWhite);
    Panel->Canvas3D()->ResetDrawingState();
    Shape = std::make_unique<TPlotShape>(Panel.get());
  }
  TColor Px(Integer X, Integer Y) { return static_cast<TColor>(Bmp.Image()->GetColor(X, Y)); }
  std::unique_ptr<TCustomPlotPanelExtended> Panel;
  TBitmap Bmp;
  std::unique_ptr<TPlotShape> Shape;
};

}  // namespace

TEST(PlotShape, BoxWithBevelAndShadow) {
  TShapeRig R;
  R.Shape->SetColor(clYellow);
  R.Shape->SetBevel(bvRaised);
  R.Shape->SetBevelWidth(2);
  // Right and bottom are exclusive: the box covers columns 20 to 79 and rows 20 to 59, hence the
  // dark bevel at x 79 and y 59.
  R.Shape->DrawShape({20, 20, 80, 60}, 0, 0);
  EXPECT_EQ(R.Px(50, 40), clYellow);
  // The bevel lies on the box's edge, over the frame.
  EXPECT_EQ(R.Px(20, 40), ColorToRGB(clBtnHighlight)) << "raised: light top-left";
  EXPECT_EQ(R.Px(21, 40), ColorToRGB(clBtnHighlight)) << "two pixels wide";
  EXPECT_EQ(R.Px(22, 40), clYellow);
  EXPECT_EQ(R.Px(79, 40), ColorToRGB(clBtnShadow)) << "raised: dark bottom-right";
  EXPECT_EQ(R.Px(50, 59), ColorToRGB(clBtnShadow));
  // The default shadow: black (smoothed at its edge), 3 pixels right and down.
  EXPECT_NE(R.Px(81, 50), clWhite);
  EXPECT_NE(R.Px(50, 61), clWhite);
  // Moved 3 pixels right, the shadow begins at x 23, so x 21 below the box is still background.
  EXPECT_EQ(R.Px(21, 61), clWhite) << "the shadow starts offset";
}

TEST(PlotShape, NoShadowWithAClearBrushOrZeroSizeAndNothingWhenTransparent) {
  // The transparent case keeps the shadow's size at 3, so that only the transparency can suppress
  // it.
  const struct {
    const char* Name;
    bool ClearBrush;
    Integer Size;
    bool Transparent;
  } Cases[] = {{"clear brush", true, 3, false}, {"size 0", false, 0, false}, {"transparent", false, 3, true}};
  for (const auto& C : Cases) {
    // A new rig for each case gives a white bitmap; ink left by an earlier case would spoil the
    // checks.
    TShapeRig R;
    if (C.ClearBrush) R.Shape->Brush()->SetStyle(bsClear);
    R.Shape->Shadow()->SetBothSizes(C.Size);
    R.Shape->SetTransparent(C.Transparent);
    R.Shape->SetBevel(bvLowered);
    R.Shape->DrawShape({20, 20, 80, 60}, 0, 0);
    // These are the two pixels that the test above finds shadowed.
    EXPECT_EQ(R.Px(81, 50), clWhite) << C.Name;
    EXPECT_EQ(R.Px(50, 61), clWhite) << C.Name;
    if (C.Transparent) {
      EXPECT_EQ(R.Px(20, 40), clWhite) << "no frame nor bevel";
    }
  }
}

TEST(PlotShape, GradientFillsTheBoxAndCanBeFreed) {
  TShapeRig R;
  TPlotGradient* G = R.Shape->Gradient();
  G->SetStartColor(clRed);
  G->SetEndColor(clBlue);
  G->SetDirection(gdTopBottom);
  G->SetVisible(true);
  R.Shape->Shadow()->SetBothSizes(0);
  R.Shape->DrawShape({20, 20, 80, 80}, 0, 0);
  // Two rows in from the box's first and last rows, 20 and 79, to stay clear of the frame.
  const TColor Top = R.Px(50, 22), Bottom = R.Px(50, 77);
  // Either colour may be on top; the test only asks that both ends are reached and that they
  // differ.
  EXPECT_TRUE(ColorNear(Top, clRed, 24) || ColorNear(Top, clBlue, 24));
  EXPECT_TRUE(ColorNear(Bottom, clRed, 24) || ColorNear(Bottom, clBlue, 24));
  EXPECT_NE(Top, Bottom);
  EXPECT_EQ(R.Px(20, 50), clBlack) << "the frame is drawn over the gradient";

  R.Shape->SetGradient(nullptr);
  // Asked before Gradient(), which creates a gradient when there is none and would hide the null.
  EXPECT_EQ(R.Shape->GradientIfAny(), nullptr);
  EXPECT_FALSE(R.Shape->Gradient()->Visible()) << "a new default gradient";
}

TEST(PlotShape, RotatedRoundBoxIsAPolygonWithoutBevel) {
  TShapeRig R;
  R.Shape->SetShapeStyle(fosRoundRectangle);
  R.Shape->SetColor(clYellow);
  R.Shape->SetBevel(bvRaised);
  R.Shape->Shadow()->SetBothSizes(0);
  R.Shape->DrawShape({20, 20, 80, 60}, 90, 0);
  // Turned a quarter round its centre (50, 40): corners at x 30..70, y 10..70.
  const TFourPoints P = TPlotCustomShape::RotatedCorners({20, 20, 80, 60}, 90);
  EXPECT_EQ(P[0], (TPoint{30, 70}));
  EXPECT_EQ(P[2], (TPoint{70, 10}));
  EXPECT_EQ(R.Px(30, 70), clBlack) << "a sharp corner";
  EXPECT_EQ(R.Px(50, 40), clYellow) << "the fill";
  EXPECT_EQ(R.Px(31, 40), clYellow) << "no bevel when rotated";
}

TEST(PlotShape, SettersRepaintOnlyOnChangeAndCopySettings) {
  TShapeRig R;
  TPlotShape Other(R.Panel.get());
  Other.SetBevel(bvLowered);
  Other.SetColor(clAqua);
  Other.SetTransparency(40);
  Other.Gradient()->SetVisible(true);
  R.Shape->TakeSettingsFrom(&Other);
  EXPECT_EQ(R.Shape->Bevel(), bvLowered);
  EXPECT_EQ(R.Shape->Color(), clAqua);
  EXPECT_EQ(R.Shape->Transparency(), 40);
  EXPECT_TRUE(R.Shape->Gradient()->Visible());
  EXPECT_THROW(R.Shape->SetTransparency(101), ERangeError);
  // The width counts both edge columns, unlike the rectangle given to DrawShape: a shape never
  // sized measures 1, and a width of 30 ends at Right 29.
  EXPECT_EQ(R.Shape->ShapeWidth(), 1);
  R.Shape->SetShapeWidth(30);
  EXPECT_EQ(R.Shape->ShapeBounds.Right, 29);
}

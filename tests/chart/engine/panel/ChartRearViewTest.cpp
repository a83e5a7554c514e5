// A 3-D chart seen from behind: the back wall and the back-wall grid lines
// of the top and bottom axes stand in front of the series and must be drawn
// over them; the side axes redrawn over their walls keep off the back wall.
#include "tests/chart/engine/ChartTestSeries.h"

#include <gtest/gtest.h>

namespace {

// Covers the whole plot rectangle at its own depth with its colour.
class TSheetSeries : public TTestLineSeries {
  SURVEY_CLASS(TSheetSeries, TTestLineSeries)
public:
  using TTestLineSeries::TTestLineSeries;
  void PaintPointAt(Integer Index) override {
    if (Index != 0) return;
    TCanvas3D* C = ParentChart()->Canvas3D();
    C->Pen()->SetStyle(psClear);
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(SeriesColor());
    C->RectangleAtDepth(ParentChart()->PlotRect, MiddleZ);
  }
};

struct TRearRig : TChartRig {
  explicit TRearRig(Integer Rotation) {
    auto* S = new TSheetSeries(Chart.get());
    S->SetParentChart(Chart.get());
    S->SetSeriesColor(clBlue);
    for (Integer I = 0; I <= 10; ++I) S->AppendXY(I, I);
    Chart->SetView3D(true);
    Chart->SetChart3DPercent(60);
    TView3DOptions* O = Chart->View3DOptions();
    O->SetOrthogonal(false);
    O->SetElevation(345);
    O->SetRotation(Rotation);
    O->SetPerspective(0);
    Chart->LeftAxis()->Grid()->SetVisible(false);
    Chart->BottomAxis()->Grid()->SetVisible(false);
  }
  // Where a point of the plot at depth Z lands on the bitmap.
  TPoint At(Integer X, Integer Y, Integer Z) { return Chart->Canvas3D()->ProjectToPoint(X, Y, Z); }
};

}  // namespace

// Lime within one pixel across of P (grid lines are one pixel wide, and
// projection rounds).
bool LimeNear(TRearRig& Rig, TPoint P) {
  for (Integer Dx = -1; Dx <= 1; ++Dx)
    for (Integer Dy = -1; Dy <= 1; ++Dy)
      if (Rig.Px(P.X + Dx, P.Y + Dy) == clLime) return true;
  return false;
}

void SolidGrid(TChartAxis* Axis) {
  Axis->Grid()->SetVisible(true);
  Axis->Grid()->SetStyle(psSolid);
  Axis->Grid()->SetColor(clLime);
}

TEST(ChartRearView, BackWallGoesOverTheSeriesOnlyWhenSeenFromBehind) {
  const struct { Integer Rotation; TColor Expected; } Cases[] = {{0, clBlue}, {180, clYellow}};
  for (const auto& K : Cases) {
    TRearRig Rig(K.Rotation);
    TChartBackWall* W = Rig.Chart->BackWall();
    W->SetTransparent(false);
    W->Brush()->SetStyle(bsSolid);
    W->SetColor(clYellow);
    Rig.Draw();
    TCustomChart* C = Rig.Chart.get();
    ASSERT_EQ(C->BackWallDrawnLast(C->DepthPixels), K.Rotation == 180);
    const TRect P = C->PlotRect;
    const TPoint Mid = Rig.At((P.Left + P.Right) / 2, (P.Top + P.Bottom) / 2, C->DepthPixels);
    EXPECT_EQ(Rig.Px(Mid.X, Mid.Y), K.Expected) << "rotation " << K.Rotation;
  }
}

TEST(ChartRearView, BackGridLinesOfTheBottomAxisGoOverTheSeriesFromBehind) {
  for (Integer Rotation : {0, 180}) {
    TRearRig Rig(Rotation);
    SolidGrid(Rig.Chart->BottomAxis());
    Rig.Draw();
    TCustomChart* C = Rig.Chart.get();
    const TAxisTicks& T = C->BottomAxis()->TickPositions;
    ASSERT_GE(T.size(), 3u);
    const TRect P = C->PlotRect;
    const TPoint OnBack = Rig.At(T[T.size() / 2], (P.Top + P.Bottom) / 2, C->DepthPixels);
    EXPECT_EQ(LimeNear(Rig, OnBack), Rotation == 180) << "rotation " << Rotation;
    EXPECT_GT(Rig.Count(clBlue, P), 1000) << "the sheet is drawn";
  }
}

TEST(ChartRearView, SideAxesRedrawnOverTheirWallsLeaveTheBackWallLinesBehind) {
  for (Integer Rotation : {0, 20, 160, 180, 200, 340}) {
    TRearRig Rig(Rotation);
    SolidGrid(Rig.Chart->LeftAxis());
    Rig.Draw();
    TCustomChart* C = Rig.Chart.get();
    const TAxisTicks& T = C->LeftAxis()->TickPositions;
    ASSERT_GE(T.size(), 3u);
    const TRect P = C->PlotRect;
    const TPoint OnBack = Rig.At((P.Left + P.Right) / 2, T[T.size() / 2], C->DepthPixels);
    EXPECT_FALSE(LimeNear(Rig, OnBack)) << "rotation " << Rotation;
  }
}

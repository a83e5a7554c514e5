// The drag point tool: points moved along X, Y or both with the left button.
#include "ToolsTestSupport.h"

#include "chart/series/PlotDragPoint.h"

#include <cmath>

namespace {
// The three points sit on axes of 20 pixels per unit, so index 1 at (4, 4) is pixel (90, 130). The
// event handler holds this rig's address, so a rig must not be copied or moved once built.
struct TDragRig : TToolRig {
  TDragRig() {
    Points = new TPointSeries(Chart.get());
    Points->SetParentChart(Chart.get());
    for (const auto& [X, Y] : {std::pair{2.0, 2.0}, {4.0, 4.0}, {6.0, 2.0}}) Points->AppendXY(X, Y);
    Tool = AddTool<TDragPointTool>();
    Tool->SetSeries(Points);
    Tool->OnDragPoint = [this](TObject*, Integer Index) { Fired.push_back(Index); };
    Paint();
  }
  TPointSeries* Points;
  TDragPointTool* Tool;
  std::vector<Integer> Fired;
};
}  // namespace

TEST(DragPointTool, AVerticalDragChangesOnlyY) {
  TDragRig Rig;
  Rig.Tool->SetDragStyle(dsY);
  Rig.Down(90, 130);
  EXPECT_EQ(Rig.Tool->DragIndex, 1);
  // Pixel 70 is Y (210 - 70) / 20 = 7. The 40 pixels to the right would make X 6 if the style let
  // X through.
  Rig.Move(130, 70);
  Rig.Up(130, 70);
  EXPECT_EQ(Rig.Points->XValueAt(1), 4);
  EXPECT_EQ(Rig.Points->YValueAt(1), 7);
  // One report comes from the move and one from the release.
  EXPECT_EQ(Rig.Fired, (std::vector<Integer>{1, 1}));
  EXPECT_EQ(Rig.Tool->DragIndex, -1);
}

TEST(DragPointTool, OnlyTheLeftButtonDragsAndEveryLeftReleaseReports) {
  TDragRig Rig;
  Rig.Down(90, 130, mbRight);
  EXPECT_EQ(Rig.Tool->DragIndex, -1);
  Rig.Move(130, 70);
  Rig.Up(130, 70, mbRight);
  EXPECT_EQ(Rig.Points->YValueAt(1), 4);
  EXPECT_TRUE(Rig.Fired.empty());
  // A left press that hits no point still reports on release, with index -1.
  Rig.Down(150, 30);
  Rig.Up(150, 30);
  EXPECT_EQ(Rig.Fired, std::vector<Integer>{-1}) << "a click beside the points";
}

TEST(DragPointTool, AnEmptyAxisKeepsThatCoordinate) {
  TDragRig Rig;
  // Equal ends leave no range to turn a pixel into an X, so X must stay put while pixel 50 still
  // gives Y 8.
  Rig.Chart->BottomAxis()->StoreRange(500000, 500000);
  Rig.Points->StoreXValue(1, 500000);
  Rig.Paint();
  Rig.Tool->DragIndex = 1;  // as a press on the point would
  Rig.Move(150, 50);
  EXPECT_TRUE(std::isfinite(Rig.Points->XValueAt(1)));
  EXPECT_EQ(Rig.Points->XValueAt(1), 500000);
  EXPECT_EQ(Rig.Points->YValueAt(1), 8) << "Y still follows";
}

TEST(DragPointTool, APointDraggedPastItsNeighbourStaysDrawn) {
  TDragRig Rig;
  Rig.Chart->BottomAxis()->SetFixedRange(2, 10);  // value x at pixel 10 + 25 (x - 2)
  Rig.Points->ClearPoints();
  for (const auto& [X, Y] : {std::pair{3.0, 2.0}, {4.0, 4.0}, {5.0, 2.0}, {6.0, 3.0}}) Rig.Points->AppendXY(X, Y);
  Rig.Tool->SetDragStyle(dsX);
  Rig.Paint();
  Rig.Down(60, 130);
  ASSERT_EQ(Rig.Tool->DragIndex, 1);
  Rig.Move(-15, 130);  // to X 1, left of its neighbour (and of the axis)
  Rig.Up(-15, 130);
  EXPECT_EQ(Rig.Points->XValueAt(1), 1);
  Rig.Paint();
  // The X values now run 3, 1, 5, 6, so a range search that relies on ascending order could skip
  // index 0.
  EXPECT_EQ(Rig.Points->VisibleFirst, 0) << "the point at X 3 is still drawn";
  EXPECT_EQ(Rig.Points->VisibleLast, 3);
  Rig.Points->XValues()->SortByOrder();
  EXPECT_EQ(Rig.Points->XValueAt(0), 1);
  Rig.Paint();
  // In the order 1, 3, 5, 6 the X of 1 lies left of the axis minimum 2, so drawing starts at index
  // 1.
  EXPECT_EQ(Rig.Points->VisibleFirst, 1) << "sorted again, the range is searched again";
}

TEST(DragPointTool, ADragWhosePointWentEnds) {
  TDragRig Rig;
  Rig.Down(90, 130);
  // Clearing in mid-drag leaves the drag index without a point. The next move has to end the drag,
  // and the release after it must cope with that.
  Rig.Points->ClearPoints();
  Rig.Move(100, 100);
  EXPECT_EQ(Rig.Tool->DragIndex, -1);
  Rig.Up(100, 100);
}

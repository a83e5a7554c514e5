// The tools that follow the mouse over points and marks: the nearest point,
// mark tips, the cursor and dragging marks.
#include "ToolsTestSupport.h"

#include "platform/rtl/SysUtils.h"

#include <stdexcept>

namespace {

// Builds a point series on the rig's chart from value pairs. An empty list gives an empty series,
// which TTipRig relies on so that it can append its own labelled points.
TPointSeries* AddPoints(TToolRig& Rig, std::initializer_list<std::pair<Double, Double>> Points) {
  auto* S = new TPointSeries(Rig.Chart.get());
  S->SetParentChart(Rig.Chart.get());
  for (const auto& [X, Y] : Points) S->AppendXY(X, Y);
  return S;
}

}  // namespace

// --- nearest point -----------------------------------------------------------------------

TEST(NearestTool, EqualDistancesKeepTheLowerIndexAndPointsOutsideThePlotNeverWin) {
  // A plot unit is 20 px wide: value x lies at pixel 10 + 20x and value y at 210 - 20y, and the
  // plot ends at pixel 210. In the third case x 11 is pixel 230, only 5 px from the mouse, yet x 9
  // at pixel 190 wins with 35 because 230 is outside. With no point inside, the index is -1 and
  // the distance keeps its starting 10000.
  const struct {
    const char* Name;
    std::vector<std::pair<Double, Double>> Points;
    TPoint Mouse;
    Integer Index, Distance;
  } Cases[] = {
      {"two points 20 px either side", {{2, 5}, {4, 5}}, {70, 110}, 0, 20},
      {"the nearer one", {{2, 5}, {4, 5}, {4.5, 5}}, {108, 110}, 2, 8},
      {"a point right of the plot", {{9, 5}, {11, 5}}, {225, 110}, 0, 35},
      {"a point below the plot", {{5, -1}, {5, 1}}, {110, 228}, 1, 38},
      {"only points outside", {{12, 5}}, {250, 110}, -1, 10000},
  };
  for (const auto& C : Cases) {
    TToolRig Rig;
    auto* S = Rig.AddLine({});
    for (const auto& [X, Y] : C.Points) S->AppendXY(X, Y);
    Rig.Paint();
    // The distance comes back through this reference argument, while the index is the return
    // value.
    Integer D = 0;
    EXPECT_EQ(TNearestTool::NearestPointIndex(S, C.Mouse.X, C.Mouse.Y, D), C.Index) << C.Name;
    EXPECT_EQ(D, C.Distance) << C.Name;
  }
}

TEST(NearestTool, SearchingAllSeriesSwitchesToTheNearestSeries) {
  TToolRig Rig;
  auto* A = Rig.AddLine({{2, 2}, {3, 3}});
  auto* B = Rig.AddLine({{7, 7}, {8, 8}});
  auto* Tool = Rig.AddTool<TNearestTool>();
  Tool->SetSeries(A);
  Tool->SearchAllSeries = true;
  Rig.Paint();
  Integer Switches = 0, Changes = 0;
  Tool->OnSeriesChanged = [&](TObject*) { ++Switches; };
  Tool->OnChange = [&](TObject*) { ++Changes; };
  // B's second point (8, 8) is pixel (170, 50), so the mouse is 2 px off both ways: the root of 8,
  // about 2.83, is reported as 3.
  Rig.Move(172, 48);
  EXPECT_EQ(Tool->Series(), B);
  EXPECT_EQ(Tool->NearestIndex, 1);
  EXPECT_EQ(Tool->NearestDistance, 3);
  // Exactly on B's first point. The index changes from 1 to 0 within one series, so OnChange fires
  // again while OnSeriesChanged does not.
  Rig.Move(150, 70);
  EXPECT_EQ(Tool->Series(), B);
  EXPECT_EQ(Tool->NearestIndex, 0);
  EXPECT_EQ(Switches, 1) << "staying on a series is no switch";
  EXPECT_EQ(Changes, 2);
  EXPECT_EQ(Tool->MousePoint.X, 150);

  // Without a series and without searching all, nothing is searched.
  Tool->SetSeries(nullptr);
  Tool->SearchAllSeries = false;
  Rig.Move(52, 170);
  EXPECT_EQ(Tool->NearestIndex, 0) << "kept from the last search";
}

TEST(NearestTool, WithoutFullRepaintTheMarkerComesAndGoesByXor) {
  TToolRig Rig;
  auto* S = Rig.AddLine({{5, 5}});
  auto* Tool = Rig.AddTool<TNearestTool>();
  Tool->SetSeries(S);
  Tool->SetFullRepaint(false);
  Tool->SetStyle(hsRectangle);
  Tool->SetSize(5);
  Tool->Pen()->SetStyle(psSolid);
  Tool->Pen()->SetColor(clBlack);
  Rig.Paint();
  // Taken after the paint and before the first mouse move, so it holds the chart without a marker
  // and can show later whether erasing left anything behind.
  const auto Before = Rig.Snapshot();

  // The line runs from the mouse (150, 40) to the point at (110, 110), so its middle is (130, 75).
  // Size 5 puts the rectangle's left edge at 110 - 5 = 105.
  Rig.Move(150, 40);
  EXPECT_EQ(Rig.Px(105, 110), clBlack) << "the marker's left edge";
  EXPECT_EQ(Rig.Px(130, 75), clBlack) << "the line from the pointer";
  // The new line's middle is (130, 85). The rectangle stays where it was, so its edge must still
  // be black after one erase and one redraw.
  Rig.Move(150, 60);
  EXPECT_EQ(Rig.Px(130, 75), clWhite) << "the old line is gone";
  EXPECT_EQ(Rig.Px(130, 85), clBlack) << "the new line";
  EXPECT_EQ(Rig.Px(105, 110), clBlack);

  Rig.Chart->BroadcastToolEvent(5);  // the mouse left the chart
  EXPECT_EQ(Rig.Differences(*Before), 0) << "every pixel restored";
  EXPECT_EQ(Tool->NearestIndex, -1);
}

TEST(NearestTool, APressNearAPointIsAClick) {
  TToolRig Rig;
  auto* S = Rig.AddLine({{5, 5}});
  auto* Tool = Rig.AddTool<TNearestTool>();
  Tool->SetSeries(S);
  Tool->ClickDistance = 6;
  Rig.Paint();
  Integer Clicks = 0;
  Tool->OnClickNearPoint = [&](TObject*, TMouseButton, TShiftState, Integer, Integer) { ++Clicks; };
  // The point is at pixel (110, 110), so the two presses are 5 and 6 px away. ClickDistance is an
  // exclusive limit: a distance equal to it does not count.
  Rig.Down(115, 110);
  Rig.Up(115, 110);
  Rig.Down(116, 110);
  Rig.Up(116, 110);
  EXPECT_EQ(Clicks, 1) << "5 px is near, 6 px is not";
}

// --- mark tips -------------------------------------------------------------------------------

struct TTipRig : TToolRig {
  // The points land on pixels (70, 150) and (150, 70), the places the tests move to. Painting
  // comes last, so each test starts from a drawn chart with the tool already on it.
  TTipRig() {
    Points = AddPoints(*this, {});
    Points->AppendXY(3, 3, "alpha");
    Points->AppendXY(7, 7, "beta");
    Tool = AddTool<TMarksTipTool>();
    Paint();
  }
  std::string Hint() const { return Chart->Hint(); }
  TPointSeries* Points;
  TMarksTipTool* Tool;
};

TEST(MarksTipTool, TheHintIsTheMarkTextInTheToolsStyle) {
  TTipRig Rig;
  Rig.Move(70, 150);
  EXPECT_EQ(Rig.Hint(), "alpha");
  EXPECT_EQ(Rig.Tool->TipSeries(), Rig.Points);
  EXPECT_EQ(Rig.Tool->TipIndex, 0);

  // The style belongs to the tool, but the text is that of the series' marks. The marks must
  // therefore show their own smsLabel again once the tip has been made.
  Rig.Tool->SetStyle(smsXValue);
  Rig.Move(150, 70);
  EXPECT_EQ(Rig.Hint(), "7");
  EXPECT_EQ(Rig.Points->Marks()->Style(), smsLabel) << "the series' own style comes back";

  // The handler gets the finished text by reference and may extend it: x value 3 becomes "3 #0".
  // TipIndex must already be set when it runs.
  Rig.Tool->OnGetText = [](TMarksTipTool* T, std::string& Text) { Text += " #" + IntToStr(T->TipIndex); };
  Rig.Move(70, 150);
  EXPECT_EQ(Rig.Hint(), "3 #0");

  Rig.Move(110, 30);
  EXPECT_EQ(Rig.Hint(), "") << "no point: the tip goes";
}

TEST(MarksTipTool, ClickActionReactsToPressesOnly) {
  TTipRig Rig;
  Rig.Tool->SetMouseAction(mtmClick);
  // Another marks tip tool (switched off) keeps the tip on a press beside the points.
  auto* Other = Rig.AddTool<TMarksTipTool>();
  // Even switched off, this tool counts as another tip tool on the chart, which is what makes the
  // first one leave its tip alone.
  Other->SetActive(false);
  Rig.Move(70, 150);
  EXPECT_EQ(Rig.Hint(), "");
  Rig.Down(70, 150);
  Rig.Up(70, 150);
  EXPECT_EQ(Rig.Hint(), "alpha");
  Rig.Move(110, 30);
  EXPECT_EQ(Rig.Hint(), "alpha") << "moving away keeps the tip";
  Rig.Down(110, 30);
  Rig.Up(110, 30);
  EXPECT_EQ(Rig.Hint(), "alpha");
  // From here the first tool is the only one of its kind, so the same press beside the points now
  // clears the hint.
  delete Other;
  Rig.Down(110, 30);
  EXPECT_EQ(Rig.Hint(), "") << "the only tip tool takes its tip away";
}

TEST(MarksTipTool, AFailingTextHandlerLeavesTheChartAndMarksAsTheyWere) {
  TTipRig Rig;
  Rig.Tool->SetStyle(smsValue);
  Rig.Tool->OnGetText = [](TMarksTipTool*, std::string&) { throw std::runtime_error("no text"); };
  // The exception reaches the caller of the mouse move, but the repaint flag and the marks' style,
  // both checked below, must be put back on the way out. Otherwise one bad handler would leave the
  // chart not repainting or its marks in the tool's style.
  EXPECT_THROW(Rig.Move(70, 150), std::runtime_error);
  EXPECT_TRUE(Rig.Chart->AutoRepaint);
  EXPECT_EQ(Rig.Points->Marks()->Style(), smsLabel);
}

TEST(MarksTipTool, TheTipSeriesIsForgottenWhenItLeavesTheChart) {
  TTipRig Rig;
  Rig.Move(70, 150);
  ASSERT_EQ(Rig.Tool->TipSeries(), Rig.Points);
  // Removing takes the series off the chart without freeing it, so the pointer stays usable and
  // the series can be attached again below.
  Rig.Chart->RemoveSeries(Rig.Points);
  EXPECT_EQ(Rig.Tool->TipSeries(), nullptr) << "taken off the chart";
  Rig.Points->SetParentChart(Rig.Chart.get());
  delete Rig.Points;
  EXPECT_EQ(Rig.Tool->TipSeries(), nullptr) << "freed";
  // This is where "alpha" was; with its series gone there is no point to give a tip.
  Rig.Move(70, 150);
  EXPECT_EQ(Rig.Hint(), "");
}

// --- cursor ------------------------------------------------------------------------------------------

TEST(CursorTool, HitTest) {
  // The lines cross at pixel (110, 110). The result is 1 for the horizontal line, 2 for the
  // vertical one, 3 for both and 0 for neither. A line is hit up to 3 px away, so x 113 counts and
  // 114 does not. (110, 214) is on the vertical line's x but below the plot, which ends at 210. A
  // style with one line reports only that line, even at the crossing.
  const struct {
    TCursorToolStyle Style;
    Integer X, Y, Hit;
  } Cases[] = {
      {cssBoth, 110, 110, 3},       {cssBoth, 113, 107, 3},     {cssBoth, 113, 60, 2},
      {cssBoth, 60, 107, 1},        {cssBoth, 114, 60, 0},      {cssBoth, 110, 214, 0},
      {cssHorizontal, 110, 60, 0},  {cssHorizontal, 60, 110, 1}, {cssHorizontal, 110, 110, 1},
      {cssVertical, 110, 110, 2},   {cssVertical, 60, 110, 0},   {cssVertical, 110, 60, 2},
  };
  for (const auto& C : Cases) {
    TToolRig Rig;
    auto* Tool = Rig.AddTool<TCursorTool>();
    Tool->SetStyle(C.Style);
    Tool->XValue = 5;
    Tool->YValue = 5;
    Rig.Paint();
    ASSERT_EQ(Tool->XPixel, 110);
    EXPECT_EQ(Tool->HitTest(C.X, C.Y), C.Hit) << "style " << C.Style << " at " << C.X << ", " << C.Y;
  }
}

TEST(CursorTool, ACrossHairIsDraggedAndAVerticalCursorIgnoresItsMissingLine) {
  TToolRig Rig;
  auto* Tool = Rig.AddTool<TCursorTool>();
  Tool->XValue = Tool->YValue = 5;
  Rig.Paint();
  std::vector<std::pair<Double, Double>> Seen;
  Tool->OnChange = [&](TCursorTool*, Integer, Integer, Double X, Double Y, TChartSeries*, Integer) {
    Seen.push_back({X, Y});
  };
  Rig.Down(110, 110);
  EXPECT_EQ(Tool->DragMode, 3);
  // The drop at (130, 90) is value x (130 - 10) / 20 = 6 and y (210 - 90) / 20 = 6. One move gives
  // one change event; releasing the button adds none.
  Rig.Move(130, 90);
  Rig.Up(130, 90);
  EXPECT_EQ(Seen, (std::vector<std::pair<Double, Double>>{{6, 6}}));
  EXPECT_EQ(Tool->DragMode, 0);
  EXPECT_EQ(Rig.Px(130, 50), clBlack) << "the vertical line at its new place";

  Tool->SetStyle(cssVertical);
  Rig.Paint();
  // YValue 6 is pixel y 90, while the vertical line at x 130 is 70 px away. No drag starts, so the
  // move that follows must change neither value nor fire OnChange.
  Rig.Down(60, 90);  // on the horizontal position, which a vertical cursor has not
  EXPECT_EQ(Tool->DragMode, 0);
  Rig.Move(60, 150);
  Rig.Up(60, 150);
  EXPECT_EQ(Tool->XValue, 6);
  EXPECT_EQ(Tool->YValue, 6);
  EXPECT_EQ(Seen.size(), 1u);
}

TEST(CursorTool, AFollowingCursorLeavesWithTheMouseAndComesBackWithIt) {
  TToolRig Rig;
  auto* Tool = Rig.AddTool<TCursorTool>();
  Tool->SetFollowMouse(true);
  Rig.Paint();
  const auto Before = Rig.Snapshot();
  EXPECT_EQ(Rig.Differences(*Before), 0);
  // The vertical line is drawn at x 50 and the horizontal at y 70; each is sampled well away from
  // the crossing.
  Rig.Move(50, 70);
  EXPECT_EQ(Rig.Px(50, 150), clBlack);
  EXPECT_EQ(Rig.Px(150, 70), clBlack);
  Rig.Move(216, 70);  // out of the plot, still in the chart
  EXPECT_EQ(Rig.Differences(*Before), 0) << "leaving removes the cursor";
  EXPECT_EQ(Tool->XPixel, -1);
  // A second move outside the plot must not bring back the cursor that the first one removed.
  Rig.Move(216, 90);
  EXPECT_EQ(Rig.Differences(*Before), 0);
  Rig.Move(70, 90);
  EXPECT_EQ(Rig.Px(70, 150), clBlack);
  EXPECT_EQ(Rig.Px(50, 150), clWhite);
  EXPECT_EQ(Tool->XValue, 3);
}

TEST(CursorTool, SnappingMeasuresOnTheScreen) {
  // Ohm-metres on the vertical axis, metres across: in values the point 3 m
  // to the left is nearest, on the screen the one 12 px above.
  TToolRig Rig;
  // The vertical scale is now 5 units to a pixel, so the points are at pixels (50, 110) and (110,
  // 98). From the mouse at (110, 110) they are 60 and 12 px away, but in values 3 and 60, which
  // would pick the other point.
  Rig.Chart->LeftAxis()->SetFixedRange(0, 1000);
  auto* S = Rig.AddLine({{2, 500}, {5, 560}});
  auto* Tool = Rig.AddTool<TCursorTool>();
  Tool->SetSeries(S);
  Tool->SetSnap(true);
  Tool->SetFollowMouse(true);
  Rig.Paint();
  std::vector<Integer> Snaps;
  Tool->OnSnapChange = [&](TCursorTool*, Integer, Integer, Double, Double, TChartSeries*, Integer I) {
    Snaps.push_back(I);
  };
  Rig.Move(110, 110);
  EXPECT_EQ(Tool->SnapIndex, 1);
  EXPECT_EQ(Tool->XValue, 5);
  EXPECT_EQ(Tool->YValue, 560);
  EXPECT_EQ(Tool->YPixel, 98);
  Rig.Move(111, 110);
  EXPECT_EQ(Snaps, std::vector<Integer>{1}) << "the same point is no new snap";

  // Equal distances keep the lower index.
  S->ClearPoints();
  // The new points are at x 90 and x 130, both 20 px from the mouse at x 110.
  S->AppendXY(4, 500);
  S->AppendXY(6, 500);
  Rig.Move(110, 110);
  EXPECT_EQ(Tool->SnapIndex, 0);
  EXPECT_EQ(Tool->XValue, 4);
}

// --- drag marks ------------------------------------------------------------------------------

namespace {
// A point inside the drawn box of mark Index.
TPoint InsideMark(TChartSeries* S, Integer Index) {
  // The scan goes row by row, so the first hit is the top left of the mark's area; two pixels
  // further right and down is inside the box rather than on its edge.
  for (Integer Y = 0; Y < 220; ++Y)
    for (Integer X = 0; X < 220; ++X)
      if (S->Marks()->IndexOfMarkAt(X, Y) == Index) return {X + 2, Y + 2};
  // No pixel belongs to the mark. Callers must check for a negative X before using the point.
  return {-1, -1};
}
}  // namespace

TEST(DragMarksTool, AMarkMovesByTheMouseAndItsSeriesMayGoMidDrag) {
  TToolRig Rig;
  auto* S = Rig.AddLine({{2, 2}, {5, 5}, {8, 2}});
  S->Marks()->SetVisible(true);
  S->Marks()->SetStyle(smsValue);
  auto* Tool = Rig.AddTool<TDragMarksTool>();
  Rig.Paint();
  const TPoint P = InsideMark(S, 1);
  ASSERT_GE(P.X, 0);
  TSeriesMarkPosition* M = S->Marks()->Positions()->PositionAt(1);
  // Copies, because the drag changes the position M points to and the expected places are measured
  // from the start.
  const TPoint Box = M->BoxOrigin, Arrow = M->ArrowEnd;
  Rig.Move(P.X, P.Y);
  EXPECT_EQ(Rig.Chart->Cursor(), crHandPoint);
  Rig.Down(P.X, P.Y);
  EXPECT_EQ(Tool->DragMarkIndex, 1);
  EXPECT_EQ(Tool->DragSeries(), S);
  // Two moves show that the shift is taken from the press point: the mark ends 9 right and 3 up,
  // not at the sum of both offsets, 14 and 10.
  Rig.Move(P.X + 5, P.Y - 7);
  Rig.Move(P.X + 9, P.Y - 3);
  EXPECT_TRUE(M->HasCustomPosition);
  EXPECT_EQ(M->BoxOrigin.X, Box.X + 9);
  EXPECT_EQ(M->BoxOrigin.Y, Box.Y - 3);
  EXPECT_EQ(M->ArrowEnd.X, Arrow.X + 9);
  EXPECT_EQ(M->ArrowEnd.Y, Arrow.Y - 3);
  Rig.Up(P.X + 9, P.Y - 3);
  EXPECT_EQ(Tool->DragMarkIndex, -1);

  // The box moved along by the same 9 and -3, so this spot is still inside it and starts a second
  // drag.
  Rig.Down(P.X + 9, P.Y - 3);
  ASSERT_EQ(Tool->DragMarkIndex, 1);
  // Freeing the series in mid drag also ends the use of M. The tool must drop its series at once,
  // so that the move and release below have nothing left to shift.
  delete S;
  EXPECT_EQ(Tool->DragSeries(), nullptr);
  Rig.Move(P.X, P.Y);
  Rig.Up(P.X, P.Y);
  EXPECT_EQ(Tool->DragMarkIndex, -1);
}

// The chart control: drawing with axes, walls, titles and legend; hit tests
// of every part; clicks, zoom and undo zoom by the mouse, panning, the wheel.
#include "tests/chart/engine/ChartTestSeries.h"

#include "platform/controls/Messages.h"
#include "tests/support/Restore.h"

#include <gtest/gtest.h>

namespace {

// Drives a chart as its window would: button, move and wheel messages go in through Perform, and
// the outcome is read from the axes, the legend, the hit tests and counts of coloured pixels. Many
// tests start from this rig of a red and a blue line, which is drawn once on construction, so the
// plot rectangle, the shape bounds and the point positions exist before a test uses them. After a
// change a test draws again before it measures the new layout. Axis ranges, zoom state and
// handlers stay on the chart from one step to the next, so the order of steps within a test
// matters.
struct TTwoLines : TChartRig {
  TTwoLines() {
    // Together the lines span 0 to 10 across and 0 to 9 upwards. Red starts at the lowest corner
    // (0, 0) and blue ends at the highest, (10, 9); the first drawing test relies on both.
    Red = AddLine({{0, 0}, {5, 8}, {10, 3}}, clRed);
    Blue = AddLine({{0, 4}, {5, 2}, {10, 9}}, clBlue);
    Chart->Title()->Text()->Add("Survey line");
    Chart->Foot()->Text()->Add("foot");
    Draw();
  }
  // Sends a press, a move to the halfway point, a move to the end and a release. Down, Up and Keys
  // must name the same button; the release carries no keys, as the button is up by then.
  void Drag(UINT Down, UINT Up, WPARAM Keys, TPoint From, TPoint To) {
    Chart->Perform(Down, Keys, MAKELPARAM(From.X, From.Y));
    Chart->Perform(WM_MOUSEMOVE, Keys, MAKELPARAM((From.X + To.X) / 2, (From.Y + To.Y) / 2));
    Chart->Perform(WM_MOUSEMOVE, Keys, MAKELPARAM(To.X, To.Y));
    Chart->Perform(Up, 0, MAKELPARAM(To.X, To.Y));
  }
  // Goes through the series' own mapping to pixels, so the result follows the current axis scales
  // and has to be asked for again after a zoom.
  TPoint PointOf(TChartSeries* S, Integer I) {
    return {S->XValueToScreen(S->XValueAt(I)), S->YValueToScreen(S->YValueAt(I))};
  }
  TTestLineSeries* Red;
  TTestLineSeries* Blue;
};

}  // namespace

TEST(ChartControl, DrawsSeriesAxesTitlesAndLegend) {
  TTwoLines Rig;
  TCustomChart* C = Rig.Chart.get();
  const TRect P = C->PlotRect;
  // The pixel counts are loose lower bounds: they show that something of that colour was drawn in
  // the area, not its exact shape.
  EXPECT_GT(Rig.Count(clRed, P), 50);
  EXPECT_GT(Rig.Count(clBlue, P), 50);
  // Title above, foot below, legend to the right, axis labels left of the plot.
  EXPECT_GT(Rig.Count(clBlue, {0, 0, Rig.Width, P.Top}), 5);
  // Starts one row below P.Bottom, since that row still belongs to the plot and holds red's first
  // point. Otherwise the line itself could be counted as the foot.
  EXPECT_GT(Rig.Count(clRed, {0, P.Bottom + 1, Rig.Width, Rig.Height}), 5);
  const TRect L = C->Legend()->ShapeBounds;
  EXPECT_GE(L.Left, P.Right);
  EXPECT_GT(Rig.Count(clRed, L), 20) << "the red series' symbol";
  EXPECT_GT(Rig.Count(clBlack, {0, P.Top, P.Left, P.Bottom}), 20);
  // The series ends sit on the axis ends (no margins were asked for).
  EXPECT_EQ(Rig.PointOf(Rig.Red, 0), (TPoint{P.Left, P.Bottom}));
  // Blue's last point has the largest X and the largest Y of the chart, so it falls on the top
  // right corner. P.Right and P.Top are themselves plot pixels.
  EXPECT_EQ(Rig.PointOf(Rig.Blue, 2), (TPoint{P.Right, P.Top}));
}

TEST(ChartControl, FailureWhileDrawingRestoresRepaintAndIncrements) {
  TTwoLines Rig;
  TCustomChart* C = Rig.Chart.get();
  // The same value on both axes joins them in one equal scale.
  C->LeftAxis()->EqualScale = 1;
  C->BottomAxis()->EqualScale = 1;
  Double DuringDrawing = 0;
  // The common step exists only while the chart draws, so it is caught from inside the drawing;
  // afterwards Increment reads 0 again.
  C->OnBeforeDrawSeries = [&](TObject*) { DuringDrawing = C->LeftAxis()->Increment(); };
  // The series throws when it paints, which is after OnBeforeDrawSeries, so the step has already
  // been lent to the axes and has to be taken back on the way out.
  Rig.Red->FailWhilePainting = true;
  EXPECT_THROW(Rig.Draw(), std::runtime_error);
  EXPECT_GT(DuringDrawing, 0) << "both axes label with one step while drawing";
  EXPECT_TRUE(C->AutoRepaint);
  EXPECT_EQ(C->LeftAxis()->Increment(), 0);
  EXPECT_EQ(C->BottomAxis()->Increment(), 0);
  Rig.Red->FailWhilePainting = false;
  // The same chart draws again after the failure, now to the end, so the step must also be taken
  // back on the normal way out.
  Rig.Draw();
  EXPECT_EQ(C->LeftAxis()->Increment(), 0) << "the equal-scale step is for one drawing only";
  // Equal scale: one unit is as many pixels on both axes.
  const Double UL = (C->LeftAxis()->ScaleMaximum() - C->LeftAxis()->ScaleMinimum()) / C->LeftAxis()->ScaleLength();
  const Double UB = (C->BottomAxis()->ScaleMaximum() - C->BottomAxis()->ScaleMinimum()) / C->BottomAxis()->ScaleLength();
  // Both values are axis units per pixel.
  EXPECT_NEAR(UL, UB, 1e-12);
}

TEST(ChartControl, PartAtPointAnswersForEveryPart) {
  TTwoLines Rig;
  TCustomChart* C = Rig.Chart.get();
  // Blue's middle point is (5, 2), while red stands at 8 for the same X, so only blue can answer
  // here.
  const TPoint Pt = Rig.PointOf(Rig.Blue, 1);
  TChartHitInfo H = C->PartAtPoint(Pt);
  EXPECT_EQ(H.Kind, chkSeries);
  EXPECT_EQ(H.Series, Rig.Blue);
  EXPECT_EQ(H.Index, 1);

  const TRect P = C->PlotRect;
  // The axis answers between its line and its labels.
  H = C->PartAtPoint({P.Left - 3, (P.Top + P.Bottom) / 2});
  EXPECT_EQ(H.Kind, chkAxis);
  EXPECT_EQ(H.Axis, C->LeftAxis());
  H = C->PartAtPoint({(P.Left + P.Right) / 2, P.Bottom + 6});
  EXPECT_EQ(H.Axis, C->BottomAxis());

  const TRect L = C->Legend()->ShapeBounds;
  // The legend has two rows, one for each series, so half its height is one row. Half a row above
  // the bottom is the middle of the second row, index 1, the blue series.
  const Integer RowH = (L.Bottom - L.Top) / 2;
  H = C->PartAtPoint({(L.Left + L.Right) / 2, L.Bottom - RowH / 2});
  EXPECT_EQ(H.Kind, chkLegend);
  EXPECT_EQ(H.Index, 1);

  const TRect T = C->Title()->ShapeBounds;
  EXPECT_EQ(C->PartAtPoint({(T.Left + T.Right) / 2, (T.Top + T.Bottom) / 2}).Kind, chkTitle);
  const TRect F = C->Foot()->ShapeBounds;
  EXPECT_EQ(C->PartAtPoint({(F.Left + F.Right) / 2, (F.Top + F.Bottom) / 2}).Kind, chkFoot);
  // Near the left edge red is close to 0 and blue close to 4 on a scale up to 9, so a point just
  // under the top edge meets neither line.
  EXPECT_EQ(C->PartAtPoint({P.Left + 20, P.Top + 5}).Kind, chkChartRect);
  // The corner of the control lies outside every part.
  EXPECT_EQ(C->PartAtPoint({1, 1}).Kind, chkNone);
}

TEST(ChartControl, LegendListsSeriesOrValuesAndSwitchesSeries) {
  TTwoLines Rig;
  TCustomChart* C = Rig.Chart.get();
  TChartLegend* L = C->Legend();
  EXPECT_EQ(L->EffectiveStyle, lsSeries) << "two active series";
  // With one active series left, the legend changes from listing series to listing that series'
  // values.
  Rig.Blue->SetActive(false);
  Rig.Draw();
  EXPECT_EQ(L->EffectiveStyle, lsValues);
  EXPECT_EQ(L->ItemCount, 3) << "the red series' three values";

  // With check boxes the inactive series is listed and a click switches it on.
  L->SetCheckBoxes(true);
  Rig.Draw();
  EXPECT_EQ(L->EffectiveStyle, lsSeries);
  // An assertion that stops the test, because the click position below is worked out for exactly
  // two rows.
  ASSERT_EQ(L->ItemCount, 2);
  const TRect B = L->ShapeBounds;
  // A quarter of the height above the bottom is the middle of the lower of two rows: in a legend
  // 40 pixels high, 10 pixels up.
  const TPoint Second{(B.Left + B.Right) / 2, B.Bottom - (B.Bottom - B.Top) / 4};
  ASSERT_EQ(L->ItemAtPoint(Second.X, Second.Y), 1);
  C->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(Second.X, Second.Y));
  C->Perform(WM_LBUTTONUP, 0, MAKELPARAM(Second.X, Second.Y));
  EXPECT_TRUE(Rig.Blue->Active());
  EXPECT_EQ(L->ItemAtPoint(Second.X, B.Bottom + 5), -1);

  // Shift with the left button hides every legend series, again shows them.
  for (bool Expected : {false, true}) {
    // Both series are on at first, so the first click turns them off and the second turns them on.
    // With check boxes the hidden series stay listed, so Second still points at the legend.
    C->Perform(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(Second.X, Second.Y));
    C->Perform(WM_LBUTTONUP, 0, MAKELPARAM(Second.X, Second.Y));
    EXPECT_EQ(Rig.Red->Active(), Expected);
    EXPECT_EQ(Rig.Blue->Active(), Expected);
  }

  // Range mode: the box excludes the series from the vertical range.
  C->LegendCheckMode = 2;
  // Row 0 is the red series. In this mode the box leaves Active alone, which the check two lines
  // below confirms.
  EXPECT_TRUE(L->ClickCheckBox(0));
  EXPECT_TRUE(Rig.Red->ExcludeFromVertRange);
  EXPECT_TRUE(Rig.Red->Active());
  // Back to the mode in which a box switches the series itself, before the radio buttons are
  // tried.
  C->LegendCheckMode = 0;

  L->SetCheckBoxesStyle(cbsRadio);
  EXPECT_TRUE(Rig.Red->Active());
  EXPECT_FALSE(Rig.Blue->Active()) << "radio buttons leave the first series only";
  EXPECT_THROW(L->SetFirstValue(-1), LegendException);
}

TEST(ChartControl, LegendRowsAndPages) {
  TChartRig Rig(400, 400);
  TTestLineSeries* S = Rig.AddLine({});
  // 35 values are more than the legend's ten rows can hold, and they also fill more than three
  // pages of ten.
  for (Integer I = 0; I < 35; ++I) S->AppendXY(I, I % 7);
  TChartLegend* L = Rig.Chart->Legend();
  Rig.Draw();
  EXPECT_EQ(L->EffectiveStyle, lsValues);
  EXPECT_EQ(L->Rows, 10) << "MaxNumRows";
  // LastIndex is an index, not a count: ten rows from 0 end at 9.
  EXPECT_EQ(L->LastIndex, 9);
  Rig.Chart->SetMaxPointsPerPage(10);
  // Pages count from 1. With ten points on each, page 3 starts at (3 - 1) * 10 = 20 and ends at
  // 29.
  Rig.Chart->SetPage(3);
  Rig.Draw();
  EXPECT_EQ(L->FirstValue(), 20);
  EXPECT_EQ(L->LastIndex, 29);
  const TRect B = L->ShapeBounds;
  // The answer is the index of the value, not of the row: the top row of page 3 gives 20, not 0.
  EXPECT_EQ(L->ItemAtPoint((B.Left + B.Right) / 2, B.Top + 8), 20);
  EXPECT_EQ(L->ItemAtPoint((B.Left + B.Right) / 2, B.Bottom + 3), -1);
}

TEST(ChartControl, ZoomAndUndoZoomByMouse) {
  TTwoLines Rig;
  TCustomChart* C = Rig.Chart.get();
  const TRect P = C->PlotRect;
  const TPoint A{P.Left + 40, P.Top + 30}, B{P.Left + 140, P.Top + 130};
  // The expected limits are taken before the drag, since the zoom changes the scale that
  // PixelToValue works with.
  const Double X0 = C->BottomAxis()->PixelToValue(A.X), X1 = C->BottomAxis()->PixelToValue(B.X);
  // Pixels grow downwards and values upwards, so the lower limit comes from B, the lower corner,
  // and the upper one from A.
  const Double Y0 = C->LeftAxis()->PixelToValue(B.Y), Y1 = C->LeftAxis()->PixelToValue(A.Y);
  Integer Zooms = 0;
  C->OnZoom = [&](TObject*) { ++Zooms; };
  Rig.Drag(WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, A, B);
  EXPECT_EQ(Zooms, 1);
  EXPECT_FALSE(C->AxesAutomatic);
  EXPECT_TRUE(C->Zoomed);
  EXPECT_DOUBLE_EQ(C->BottomAxis()->Minimum(), X0);
  EXPECT_DOUBLE_EQ(C->BottomAxis()->Maximum(), X1);
  EXPECT_DOUBLE_EQ(C->LeftAxis()->Minimum(), Y0);
  EXPECT_DOUBLE_EQ(C->LeftAxis()->Maximum(), Y1);
  Rig.Draw();
  EXPECT_DOUBLE_EQ(C->BottomAxis()->ScaleMinimum(), X0) << "the zoom survives a redraw";

  // A drag smaller than MinimumPixels changes nothing.
  Rig.Drag(WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, A, {A.X + 10, A.Y + 10});
  EXPECT_EQ(Zooms, 1);

  // Right to left undoes the zoom.
  Rig.Drag(WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, B, A);
  EXPECT_TRUE(C->AxesAutomatic);
  EXPECT_TRUE(C->BottomAxis()->Automatic());
  Rig.Draw();
  // Automatic again, the axis goes back to the range of the data, 0 to 10.
  EXPECT_EQ(C->BottomAxis()->ScaleMinimum(), 0);
  EXPECT_EQ(C->BottomAxis()->ScaleMaximum(), 10);
}

// A window that shows other data on fixed axes keeps the zoom history of the
// data before until it undoes their zoom: the undo of a later zoom returns
// to the first saved view. Undone first, the history starts at the ranges
// set for the new data.
TEST(ChartControl, AnUndoneZoomStartsANewHistoryAtTheRangesSetNext) {
  for (const bool UndoneFirst : {false, true}) {
    SCOPED_TRACE(UndoneFirst ? "undone before the new ranges" : "kept");
    TTwoLines Rig;
    TCustomChart* C = Rig.Chart.get();
    // Fixed ranges equal to the data's own limits. The first zoom saves them, and they are what an
    // undo returns to if the history is kept.
    C->BottomAxis()->SetFixedRange(0, 10);
    C->LeftAxis()->SetFixedRange(0, 9);
    Rig.Draw();
    const TRect P = C->PlotRect;
    const TPoint A{P.Left + 40, P.Top + 30}, B{P.Left + 140, P.Top + 130};
    Rig.Drag(WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, A, B);
    ASSERT_TRUE(C->Zoomed);
    // Other data, far away, shown on their own fixed axes.
    Rig.Red->ClearPoints();
    Rig.Red->AppendXY(5000, 7000);
    Rig.Red->AppendXY(5100, 7200);
    Rig.Blue->ClearPoints();
    // The only step that differs between the two runs. Here it ends the zoom before the new ranges
    // are set; in the other run the chart still counts as zoomed when they arrive.
    if (UndoneFirst) C->UndoZoomDone();
    C->BottomAxis()->SetFixedRange(5000, 5100);
    C->LeftAxis()->SetFixedRange(7000, 7200);
    Rig.Draw();
    // The same pixels as before now cover part of 5000 to 5100, so the checks below only ask for
    // limits inside that range.
    Rig.Drag(WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, A, B);
    Rig.Draw();
    EXPECT_GT(C->BottomAxis()->Minimum(), 5000);
    EXPECT_LT(C->BottomAxis()->Maximum(), 5100);
    Rig.Drag(WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, B, A);
    Rig.Draw();
    EXPECT_FALSE(C->Zoomed);
    // With the history kept, the undo goes to 0 to 10 although the data now lie at 5000 to 5100.
    // Undone first, it goes to 5000 to 5100.
    EXPECT_EQ(C->BottomAxis()->Minimum(), UndoneFirst ? 5000 : 0);
    EXPECT_EQ(C->BottomAxis()->Maximum(), UndoneFirst ? 5100 : 10);
    EXPECT_EQ(C->LeftAxis()->Minimum(), UndoneFirst ? 7000 : 0);
    EXPECT_EQ(C->LeftAxis()->Maximum(), UndoneFirst ? 7200 : 9);
  }
}

TEST(ChartControl, LimitZoomRefusesTinyAndHugeRanges) {
  TChartRig Rig;
  TCustomChart* C = Rig.Chart.get();
  Rig.AddLine({{0, 0}, {100, 100}});
  C->LimitZoom = true;
  // Only the bottom axis zooms, so the drags below can run along one height.
  C->Zoom()->Direction = tzdHorizontal;
  Rig.Draw();
  // The saved range of the first zoom is the data range 0..100.
  C->ZoomToValues(0, 100, 0, 100, 0, 100, 0, 100);
  Rig.Draw();
  TChartAxis* Bt = C->BottomAxis();
  auto DragTo = [&](Double Lo, Double Hi) {
    // Values are turned into whole pixels, so the zoomed limits come back slightly off; hence the
    // tolerance of 0.5 below.
    const Integer X0 = Bt->CalcPosValue(Lo), X1 = Bt->CalcPosValue(Hi);
    C->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(X0, C->PlotRect.Top + 10));
    C->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(X1, C->PlotRect.Top + 10));
    C->Perform(WM_LBUTTONUP, 0, MAKELPARAM(X1, C->PlotRect.Top + 10));
    // Drawn after each drag so that the next call works out its pixels on the scale now shown.
    Rig.Draw();
  };
  DragTo(0, 5);
  EXPECT_EQ(Bt->Maximum(), 100) << "5 % of the saved range is refused";
  // A range of 30 is 30 % of the saved 100 and is let through.
  DragTo(10, 40);
  EXPECT_NEAR(Bt->Minimum(), 10, 0.5);
  EXPECT_NEAR(Bt->Maximum(), 40, 0.5);
  // The saved scales are indexed by the place of the axis in Axes(), so the index is looked up.
  // The saved range now reaches up to 10000.
  C->SavedAxisScales[static_cast<size_t>(C->Axes()->IndexOf(Bt))].Maximum = 10000;
  const Double Before = Bt->Maximum();
  // 15 to 35 lies inside the 10 to 40 now shown, so both ends of the drag fall within the plot.
  DragTo(15, 35);
  EXPECT_EQ(Bt->Maximum(), Before) << "a saved range above 5000 is refused";
}

TEST(ChartControl, PanningAndWheelScroll) {
  TTwoLines Rig;
  TCustomChart* C = Rig.Chart.get();
  const TRect P = C->PlotRect;
  TChartAxis* B = C->BottomAxis();
  // Taken before the drag: the value of one pixel, by which the expected shift is worked out.
  const Double PerPixel = (B->ScaleMaximum() - B->ScaleMinimum()) / B->ScaleLength();
  Integer Scrolls = 0;
  C->OnScroll = [&](TObject*) { ++Scrolls; };
  // 40 pixels to the left with the right button. The data move left with the mouse, so both limits
  // rise by the value of 40 pixels.
  Rig.Drag(WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, {P.Left + 100, P.Top + 50}, {P.Left + 60, P.Top + 50});
  EXPECT_GT(Scrolls, 0);
  EXPECT_FALSE(C->AxesAutomatic);
  EXPECT_NEAR(B->Minimum(), 40 * PerPixel, 1e-9) << "the data follow the mouse";
  EXPECT_NEAR(B->Maximum(), 10 + 40 * PerPixel, 1e-9);

  TChartAxis* L = C->LeftAxis();
  // A range of 100 makes the step easy to read: one notch of -120 moves it by 3, from 0..100 to
  // 3..103.
  L->SetFixedRange(0, 100);
  C->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, -120), MAKELPARAM(P.Left + 5, P.Top + 5));
  EXPECT_DOUBLE_EQ(L->Minimum(), 3);
  EXPECT_DOUBLE_EQ(L->Maximum(), 103);
  C->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(P.Left + 5, P.Top + 5));
  // The notch back undoes the step. The check allows for rounding, as 3 was added and then taken
  // away.
  EXPECT_NEAR(L->Minimum(), 0, 1e-9);
  {
    // Switches the wheel off for this block only. The flag is shared by the whole process, so it
    // has to be put back for the tests that run later.
    TRestore KeepWheel(WheelScrollEnabled, false);
    C->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, -120), MAKELPARAM(P.Left + 5, P.Top + 5));
  }
  EXPECT_NEAR(L->Minimum(), 0, 1e-9) << "the main window can switch the wheel off";
}

TEST(ChartControl, ClickEventsTakeTheClick) {
  TTwoLines Rig;
  TCustomChart* C = Rig.Chart.get();
  std::vector<std::string> Log;
  // This handler belongs to the series, the three below to the chart. Only those of the chart keep
  // a press from starting a zoom.
  Rig.Red->OnClick = [&](TChartSeries*, Integer I, TMouseButton, TShiftState, Integer, Integer) {
    Log.push_back("point " + std::to_string(I));
  };
  C->OnClickAxis = [&](TCustomChart*, TChartAxis* A, TMouseButton, TShiftState, Integer, Integer) {
    Log.push_back(A == C->LeftAxis() ? "left axis" : "other axis");
  };
  C->OnClickBackground = [&](TCustomChart*, TMouseButton, TShiftState, Integer, Integer) { Log.push_back("back"); };
  C->OnClickTitle = [&](TCustomChart*, TChartTitle* T, TMouseButton, TShiftState, Integer, Integer) {
    Log.push_back(T == C->Title() ? "title" : "foot");
  };
  // Taken says whether a chart handler is expected to take the press. If not, the left button
  // starts a zoom at once, which is seen between press and release.
  auto Click = [&](TPoint P, bool Taken) {
    C->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(P.X, P.Y));
    EXPECT_EQ(C->Zoom()->Active, !Taken) << "a chart handler takes the click; the series' own does not";
    C->Perform(WM_LBUTTONUP, 0, MAKELPARAM(P.X, P.Y));
  };
  const TRect P = C->PlotRect;
  const TRect T = C->Title()->ShapeBounds;
  Click(Rig.PointOf(Rig.Red, 1), false);
  Click({P.Left - 3, (P.Top + P.Bottom) / 2}, true);
  Click({P.Right - 5, P.Top + 3}, true);
  Click({(T.Left + T.Right) / 2, (T.Top + T.Bottom) / 2}, true);
  // The whole log is compared, so it also shows that each click reached one handler and no second
  // one.
  EXPECT_EQ(Log, (std::vector<std::string>{"point 1", "left axis", "back", "title"}));
}

// A press that a click handler took stays a click while the mouse stays
// within the drag distance; moved past it, it is the zoom or pan it would
// have started, from where it was pressed (a map's dense dots are series
// points all over the plot).
TEST(ChartControl, APressAHandlerTookIsADragOnceItMovesPastTheDragDistance) {
  TTwoLines Rig;
  TCustomChart* C = Rig.Chart.get();
  Integer Clicks = 0;
  C->OnClickSeries = [&](TCustomChart*, TChartSeries*, Integer, TMouseButton, TShiftState, Integer, Integer) { ++Clicks; };
  C->OnClickBackground = [&](TCustomChart*, TMouseButton, TShiftState, Integer, Integer) { ++Clicks; };
  const TRect P = C->PlotRect;
  TPoint Back{-1, -1};
  // Where the lines run depends on the layout, so the test looks down one column for the first
  // pixel of plain background and stops there. Back stays at -1 if there is none, and the
  // assertion below ends the test.
  for (Integer Y = P.Top + 40; Y < P.Bottom && Back.X < 0; ++Y)
    if (C->PartAtPointEx({P.Left + 40, Y}, true).Kind == chkChartRect) Back = {P.Left + 40, Y};
  ASSERT_GE(Back.X, 0);
  struct TCase {
    const char* What;
    TPoint From;
    UINT Down, Up;
    WPARAM Keys;
  };
  for (const TCase K : {TCase{"zoom from a point", Rig.PointOf(Rig.Red, 1), WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON},
                        TCase{"zoom from the background", Back, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON},
                        TCase{"pan from a point", Rig.PointOf(Rig.Red, 1), WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON}}) {
    // Clears the zoom or pan of the turn before, so that each case starts from automatic axes and
    // the same scale.
    C->UndoZoomDone();
    Rig.Draw();
    // Only the background case starts in the column of Back, Left + 40; red's point 1 is at X = 5,
    // the middle of the plot. Comparing the columns thus tells which part should answer.
    ASSERT_EQ(C->PartAtPointEx(K.From, true).Kind, K.From.X == Back.X ? chkChartRect : chkSeries) << K.What;
    const bool Zoom = K.Down == WM_LBUTTONDOWN;
    // A zoom has to run right and down, since right to left would undo it. The pan goes 40 pixels
    // left at one height, so only the bottom axis should move.
    const TPoint To{K.From.X + (Zoom ? 60 : -40), K.From.Y + (Zoom ? 50 : 0)};
    // Read before the drag, while the scale is still the one under the mouse at the press.
    const Double From = C->BottomAxis()->PixelToValue(K.From.X), Until = C->BottomAxis()->PixelToValue(To.X);
    const Double Min = C->BottomAxis()->Minimum(), Max = C->BottomAxis()->Maximum();
    Clicks = 0;
    // Within the drag distance: a click.
    C->Perform(K.Down, K.Keys, MAKELPARAM(K.From.X, K.From.Y));
    // Four pixels each way stay within the drag distance, so neither zoom nor pan may start.
    C->Perform(WM_MOUSEMOVE, K.Keys, MAKELPARAM(K.From.X + 4, K.From.Y - 4));
    EXPECT_FALSE(C->Zoom()->Active || C->Panning()->Active) << K.What;
    C->Perform(K.Up, 0, MAKELPARAM(K.From.X + 4, K.From.Y - 4));
    EXPECT_EQ(Clicks, 1) << K.What;
    EXPECT_TRUE(C->AxesAutomatic) << K.What;
    // Past it: the drag, from the press.
    C->Perform(K.Down, K.Keys, MAKELPARAM(K.From.X, K.From.Y));
    // Half the way is 30 and 25 pixels for the zoom and 20 for the pan, so the drag has to be
    // active after this first move.
    C->Perform(WM_MOUSEMOVE, K.Keys, MAKELPARAM((K.From.X + To.X) / 2, (K.From.Y + To.Y) / 2));
    EXPECT_TRUE(Zoom ? C->Zoom()->Active : C->Panning()->Active) << K.What;
    C->Perform(WM_MOUSEMOVE, K.Keys, MAKELPARAM(To.X, To.Y));
    C->Perform(K.Up, 0, MAKELPARAM(To.X, To.Y));
    // The handler counts the press itself, before it is known whether a drag follows: one from the
    // short click and one from this press.
    EXPECT_EQ(Clicks, 2) << K.What << ": the press is still the handler's click";
    if (Zoom) {
      // The limit is the value under the press, not the one where the mouse passed the drag
      // distance, so no part of the drag is lost.
      EXPECT_DOUBLE_EQ(C->BottomAxis()->Minimum(), From) << K.What;
      EXPECT_DOUBLE_EQ(C->BottomAxis()->Maximum(), Until) << K.What;
    } else {
      // Going left, Until is smaller than From, so From - Until is positive and both limits rise
      // by it.
      EXPECT_NEAR(C->BottomAxis()->Minimum(), Min + (From - Until), 1e-9) << K.What;
      EXPECT_NEAR(C->BottomAxis()->Maximum(), Max + (From - Until), 1e-9) << K.What;
    }
  }
}

TEST(ChartControl, SeriesSharingADepthSlotPaintPointByPoint) {
  TChartRig Rig;
  std::vector<std::string> Order;
  struct TRecorder : TTestLineSeries {
    using TTestLineSeries::TTestLineSeries;
    // Notes the point and then paints it as usual, so Order holds the sequence of painting over
    // both series, such as "a0" or "b2".
    void PaintPointAt(Integer Index) override {
      Log->push_back(Key + std::to_string(Index));
      TTestLineSeries::PaintPointAt(Index);
    }
    std::vector<std::string>* Log = nullptr;
    std::string Key;
  };
  TRecorder* S[2];
  for (Integer K = 0; K < 2; ++K) {
    S[K] = new TRecorder(Rig.Chart.get());
    // Set before anything is drawn, because PaintPointAt uses Log without asking whether it is
    // null.
    S[K]->Log = &Order;
    S[K]->Key = K == 0 ? "a" : "b";
    // The same order for both puts them in one depth slot.
    S[K]->SetZOrder(0);
    S[K]->SetParentChart(Rig.Chart.get());
    for (Integer I = 0; I < 3; ++I) S[K]->AppendXY(I, I + K);
  }
  Rig.Chart->SetView3D(true);
  Rig.Draw();
  // Two series of three points, each painted once.
  ASSERT_EQ(Order.size(), 6u);
  // Takes the log in pairs and asks that each pair has one point of each series. "a0 b0" passes in
  // either order; "a0 a1" means that one series was painted ahead of the other.
  for (size_t I = 0; I + 1 < Order.size(); I += 2)
    EXPECT_NE(Order[I][0], Order[I + 1][0]) << "interleaved: " << Order[I] << " " << Order[I + 1];
  EXPECT_GT(Rig.Chart->DepthPixels, 0);
  EXPECT_EQ(Rig.Chart->MaxZOrder, 0) << "one shared slot";
}

TEST(ChartControl, EqualScaleMeasuresUnitsOnTheAxisRangeNotItsMargins) {
  TChartRig Rig(500, 300);
  Rig.AddLine({{0, 0}, {100, 50}});
  TCustomChart* C = Rig.Chart.get();
  TChartAxis* L = C->LeftAxis();
  TChartAxis* B = C->BottomAxis();
  B->SetFixedRange(0, 100);
  L->SetFixedRange(0, 50);
  // A pixel margin above the left range widens its working range upwards.
  L->SetMaximumOffset(40);
  L->EqualScale = 1;
  B->EqualScale = 1;
  Rig.Draw();
  // Units per pixel on each axis, from the scales as they were drawn.
  const Double UL = (L->ScaleMaximum() - L->ScaleMinimum()) / L->ScaleLength();
  const Double UB = (B->ScaleMaximum() - B->ScaleMinimum()) / B->ScaleLength();
  EXPECT_NEAR(UL, UB, 1e-12) << "one unit is as many pixels both ways";
  // The left axis is widened round its own range, 0 to 50, on both sides alike.
  EXPECT_NEAR((L->ScaleMinimum() + L->ScaleMaximum()) / 2, 25, 1e-9);
  // The middle stays at 25 and the lower end goes below 0, so it is the left axis that was
  // widened.
  EXPECT_LT(L->ScaleMinimum(), 0);
}

TEST(ChartControl, LegendTextHandlerSeesEverySeriesItem) {
  TChartRig Rig;
  Rig.AddLine({{0, 1}, {1, 2}})->SetTitle("North");
  Rig.AddLine({{0, 3}, {1, 1}})->SetTitle("South");
  std::vector<std::pair<TLegendStyle, Integer>> Calls;
  // Text arrives by reference with the text of the item, and what the handler leaves in it is what
  // the legend shows.
  Rig.Chart->OnGetLegendText = [&](TCustomChart*, TLegendStyle Style, Integer Index, std::string& Text) {
    Calls.emplace_back(Style, Index);
    Text = "[" + Text + "]";
  };
  Rig.Draw();
  // A lower bound, so the handler may be called more than once for an item; only the first two
  // calls are compared, one for each series in order.
  ASSERT_GE(Calls.size(), 2u);
  EXPECT_EQ(Calls[0], std::make_pair(lsSeries, 0));
  EXPECT_EQ(Calls[1], std::make_pair(lsSeries, 1));
  TLegendItem* Second = Rig.Chart->Legend()->Items()->Find(1);
  ASSERT_NE(Second, nullptr);
  // One pair of brackets: the handler was given the plain title, not text it had already changed.
  EXPECT_EQ(Second->Text, "[South]");
}

TEST(ChartControl, DescendingSeriesAreDrawnWholeOrNotAtAll) {
  const struct {
    std::initializer_list<std::pair<Double, Double>> Points;
    bool Drawn;
  } Cases[] = {
      {{{9, 1}, {7, 2}, {5, 3}, {3, 4}, {1, 5}}, true},
      {{{25, 1}, {20, 2}, {15, 3}}, false},  // all right of the plot
      {{{-5, 1}, {-8, 2}}, false},           // all left of it
  };
  for (const auto& K : Cases) {
    TChartRig Rig;
    TTestLineSeries* S = Rig.AddLine({});
    // Set before the points are added, so that they go in as a descending list.
    S->XValues()->SetOrder(loDescending);
    for (const auto& [X, Y] : K.Points) S->AppendXY(X, Y);
    Rig.Chart->BottomAxis()->SetFixedRange(0, 10);
    Rig.Chart->LeftAxis()->SetFixedRange(0, 6);
    Rig.Draw();
    S->FindVisibleRange();
    // A negative VisibleFirst means that no point is in range. Otherwise both ends count: 0 to 4
    // gives 4 - 0 + 1 = 5, all the points of the first case.
    const Integer Shown = S->VisibleFirst < 0 ? 0 : S->VisibleLast - S->VisibleFirst + 1;
    EXPECT_EQ(Shown, K.Drawn ? S->PointCount() : 0) << K.Points.begin()->first;
  }
}

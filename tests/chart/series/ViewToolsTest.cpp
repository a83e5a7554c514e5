// The tools that move what a chart shows: axis arrows, axis scrolling,
// rotation, series animation and clipping a series.
#include "ToolsTestSupport.h"

#include "chart/series/PlotDragPoint.h"
#include "chart/series/PlotLegendScrollBar.h"

#include <algorithm>
#include <stdexcept>

namespace {

// A chart with its axes drawn (a series on them), so that the axes have their lines.
struct TAxesRig : TToolRig {
  TAxesRig() {
    Chart->SetAxisVisible(true);
    Line = AddLine({{5, 5}});
    Paint();
  }
  TLineSeries* Line;
};

}  // namespace

// Each case clicks 8 pixels inside one end of an axis fixed at 0 to 100 and expects a shift by a
// tenth of the range. The start arrow raises the limits to 10 and 110, the end arrow lowers them
// to -10 and 90, and an inverted tool swaps the two.
TEST(AxisArrowTool, ArrowsScrollTheAxisByAPartOfItsRange) {
  const struct {
    bool AtStart, Inverted;
    Double Min, Max;
  } Cases[] = {{true, false, 10, 110}, {false, false, -10, 90}, {true, true, -10, 90}, {false, true, 10, 110}};
  for (const auto& C : Cases) {
    TAxesRig Rig;
    TChartAxis* A = Rig.Chart->BottomAxis();
    A->SetFixedRange(0, 100);
    auto* Tool = Rig.AddTool<TAxisArrowTool>();
    Tool->SetAxis(A);
    Tool->SetScrollInverted(C.Inverted);
    Rig.Paint();
    Integer Scrolls = 0;
    // Begins as the opposite of the expected value, so the last check fails when OnClick does not
    // run at all.
    bool ClickedStart = !C.AtStart;
    Rig.Chart->OnScroll = [&](TObject*) { ++Scrolls; };
    Tool->OnClick = [&](TObject*, bool AtStart) { ClickedStart = AtStart; };
    const Integer X = C.AtStart ? A->ScaleStart() + 8 : A->ScaleEnd() - 8;
    // ArrowAt answers 0 for the start arrow and 1 for the end arrow. A miss ends the test here,
    // before a click beside the arrow can confuse the later checks.
    ASSERT_EQ(Tool->ArrowAt(X, A->AxisPosition), C.AtStart ? 0 : 1);
    Rig.Down(X, A->AxisPosition);
    Rig.Up(X, A->AxisPosition);
    EXPECT_EQ(A->Minimum(), C.Min) << "start " << C.AtStart << " inverted " << C.Inverted;
    EXPECT_EQ(A->Maximum(), C.Max);
    EXPECT_EQ(Scrolls, 1);
    EXPECT_EQ(ClickedStart, C.AtStart);
  }
}

TEST(AxisArrowTool, AVetoStopsTheScroll) {
  TAxesRig Rig;
  TChartAxis* A = Rig.Chart->BottomAxis();
  A->SetFixedRange(0, 100);
  auto* Tool = Rig.AddTool<TAxisArrowTool>();
  Tool->SetAxis(A);
  Rig.Paint();
  Integer Scrolls = 0;
  Double Proposed = 0;
  Rig.Chart->OnScroll = [&](TObject*) { ++Scrolls; };
  // The limits arrive by reference before the axis takes them, so the handler sees 10 as the new
  // minimum while the axis still stands at 0. Clearing Allow has to suppress both the change and
  // OnScroll.
  Rig.Chart->OnAllowScroll = [&](TChartAxis*, Double& Lo, Double&, bool& Allow) {
    Proposed = Lo;
    Allow = false;
  };
  Rig.Down(A->ScaleStart() + 8, A->AxisPosition);
  Rig.Up(A->ScaleStart() + 8, A->AxisPosition);
  EXPECT_EQ(Proposed, 10);
  EXPECT_EQ(A->Minimum(), 0);
  EXPECT_EQ(Scrolls, 0);
  // Three pixels off the axis line is already outside both arrows, which ArrowAt reports as -1.
  EXPECT_EQ(Tool->ArrowAt(A->ScaleStart() + 8, A->AxisPosition + 3), -1) << "beside the axis line";
}

TEST(AxisScrollTool, DraggingAnAxisByItsLengthShiftsItByItsRange) {
  TAxesRig Rig;
  TChartAxis* A = Rig.Chart->LeftAxis();
  auto* Tool = Rig.AddTool<TAxisScrollTool>();
  // The press is 20 pixels in from the start, so a move by the whole scale length ends beyond the
  // axis. The drag has to go on there.
  const Integer X = A->AxisPosition, Y = A->ScaleStart() + 20;
  Rig.Down(X, Y);
  ASSERT_EQ(Tool->ScrollingAxis(), A);
  // Two moves check that the distance is not counted twice. On a range of 0 to 10 the first shifts
  // by 5 and the second may add only the other 5; adding the full distance from the press again
  // would end at 15 to 25.
  Rig.Move(X, Y + A->ScaleLength() / 2);
  Rig.Move(X, Y + A->ScaleLength());
  Rig.Up(X, Y + A->ScaleLength());
  EXPECT_NEAR(A->Minimum(), 10, 1e-9);
  EXPECT_NEAR(A->Maximum(), 20, 1e-9);
  EXPECT_EQ(Tool->ScrollingAxis(), nullptr);
  EXPECT_EQ(Rig.Chart->BottomAxis()->Minimum(), 0) << "the other direction stays";
}

TEST(RotateTool, TheGdiCanvasKeepsTheElevationWithin270To360) {
  // Elevation is clamped while rotation wraps around: 300 - 45 = 255 becomes 270 and 350 + 20 =
  // 370 becomes 360, but a rotation of 370 becomes 10 and one of -10 becomes 350.
  EXPECT_EQ(TRotateTool::ElevationStep(300, -45), 270);
  EXPECT_EQ(TRotateTool::ElevationStep(350, 20), 360);
  EXPECT_EQ(TRotateTool::ElevationStep(300, 0), 300);
  EXPECT_EQ(TRotateTool::RotationStep(350, 20), 10);
  EXPECT_EQ(TRotateTool::RotationStep(10, -20), 350);

  TToolRig Rig;
  auto* Tool = Rig.AddTool<TRotateTool>();
  TView3DOptions* V = Rig.Chart->View3DOptions();
  Rig.Down(100, 20);
  for (Integer Y = 20; Y <= 220; Y += 40) {
    // The shift state is passed by hand because the tool takes a move without the left button as
    // the end of the drag. The limits are checked after each move, not just at the end, so a
    // passing overshoot is caught too.
    Rig.Chart->ProcessMouseMove(TShiftState{ssLeft}, 100, Y);
    EXPECT_GE(V->ElevationDegrees(), 270);
    EXPECT_LE(V->ElevationDegrees(), 360);
  }
  EXPECT_EQ(V->ElevationDegrees(), 270) << "dragged far down";
  // A negative Y puts the pointer above the chart. The drag still counts there, and 520 pixels
  // upwards are enough to go from one limit to the other.
  Rig.Chart->ProcessMouseMove(TShiftState{ssLeft}, 100, -300);
  EXPECT_EQ(V->ElevationDegrees(), 360) << "dragged far up";
  EXPECT_TRUE(Rig.Chart->View3D());
  Rig.Up(100, -300);
  EXPECT_FALSE(Tool->Rotating);
}

// With a visible pen the drag switches AutoRepaint off. Whichever way the drag ends, the tool has
// to switch it on again, or the chart would no longer repaint by itself.
TEST(RotateTool, TheChartRepaintsAgainHoweverTheDragEnds) {
  const char* Ends[] = {"release", "move without the button", "switched off", "freed"};
  for (const char* End : Ends) {
    TToolRig Rig;
    auto* Tool = Rig.AddTool<TRotateTool>();
    Tool->Pen()->SetVisible(true);  // a wire box while dragging
    Rig.Paint();
    Rig.Down(100, 100);
    Rig.Chart->ProcessMouseMove(TShiftState{ssLeft}, 120, 90);
    // Proves that the drag did switch repainting off; without this the final check could pass with
    // nothing tested.
    ASSERT_FALSE(Rig.Chart->AutoRepaint) << End;
    // A std::string makes the comparisons below compare the text and not the pointers.
    const std::string E = End;
    if (E == "release") Rig.Up(120, 90);
    else if (E == "move without the button") Rig.Move(130, 90);
    else if (E == "switched off") Tool->SetActive(false);
    else delete Tool;
    EXPECT_TRUE(Rig.Chart->AutoRepaint) << End;
  }
}

TEST(SeriesAnimationTool, GroupsStepToTheRealValues) {
  TToolRig Rig;
  auto* S = Rig.AddLine({{0, 3}, {1, 1}, {2, 4}, {3, 1}, {4, 5}});
  auto* Tool = Rig.AddTool<TSeriesAnimationTool>();
  Tool->SetSeries(S);
  // Five points taken two at a time make groups of 2, 2 and 1. Each group runs through steps 0 to
  // 100, which gives 3 * 101 = 303 calls.
  Tool->SetDrawEvery(2);
  std::vector<Integer> Steps;
  Double Halfway = 0;
  Tool->OnStep = [&](TSeriesAnimationTool*, Integer Step) {
    Steps.push_back(Step);
    // The 51st call is step 50 of the first group. Point 0 then stands at 1 + (3 - 1) * 50 / 100 =
    // 2, and it has to be read here because the real value is back when Execute returns.
    if (Steps.size() == 51) Halfway = S->YValueAt(0);
  };
  Tool->Execute();
  ASSERT_EQ(Steps.size(), 303u) << "three groups of 101 steps";
  EXPECT_EQ(Steps[100], 100);
  EXPECT_EQ(Steps[101], 0);
  EXPECT_DOUBLE_EQ(Halfway, 2) << "halfway from the lowest value 1 to 3";
  // Compared exactly, since the run has to end on the original values and not on interpolated ones
  // close to them.
  for (Integer I = 0; I < 5; ++I) EXPECT_EQ(S->YValueAt(I), (std::vector<Double>{3, 1, 4, 1, 5})[I]);
  EXPECT_TRUE(Tool->AnimationStopped);
  EXPECT_EQ(Tool->ValueCopy, nullptr);
}

TEST(SeriesAnimationTool, AFailingOrDestructiveStepLeavesTheRealValuesOrNothing) {
  {
    TToolRig Rig;
    auto* S = Rig.AddLine({{0, 3}, {1, 1}, {2, 4}});
    auto* Tool = Rig.AddTool<TSeriesAnimationTool>();
    Tool->SetSeries(S);
    // The throw comes while the points hold intermediate values. Execute has to put the real ones
    // back and still let the exception through to its caller.
    Tool->OnStep = [](TSeriesAnimationTool*, Integer Step) {
      if (Step == 40) throw std::runtime_error("step failed");
    };
    EXPECT_THROW(Tool->Execute(), std::runtime_error);
    EXPECT_EQ(S->YValueAt(0), 3);
    EXPECT_EQ(S->YValueAt(1), 1);
    EXPECT_EQ(S->YValueAt(2), 4);
    EXPECT_TRUE(Tool->AnimationStopped);
  }
  {
    TToolRig Rig;
    auto* S = Rig.AddLine({{0, 3}, {1, 1}, {2, 4}});
    auto* Tool = Rig.AddTool<TSeriesAnimationTool>();
    Tool->SetSeries(S);
    // A circular run has no end of its own, so only the loss of the series can finish this one.
    Tool->SetLoop(salCircular);
    Integer Calls = 0;
    Tool->OnStep = [&](TSeriesAnimationTool*, Integer Step) {
      ++Calls;
      // Steps count from 0, so step 10 is the eleventh call. The series goes away inside the
      // tool's own loop, which may not touch it once the handler returns.
      if (Step == 10) delete S;
    };
    Tool->Execute();
    EXPECT_EQ(Calls, 11) << "the run stops with its series";
    EXPECT_EQ(Tool->Series(), nullptr);
    EXPECT_TRUE(Tool->AnimationStopped);
  }
}

TEST(SeriesAnimationTool, StoppingALoopEndsItWithTheRealValues) {
  TToolRig Rig;
  auto* S = Rig.AddLine({{0, 2}, {1, 6}});
  auto* Tool = Rig.AddTool<TSeriesAnimationTool>();
  Tool->SetSeries(S);
  Tool->SetLoop(salOneWay);
  Tool->SetSteps(0);  // one step straight to the real values
  Integer Calls = 0;
  Tool->OnStep = [&](TSeriesAnimationTool* T, Integer) {
    // The flag set from inside the handler is what ends the endless loop, and no further step may
    // follow it: exactly five calls.
    if (++Calls == 5) T->AnimationStopped = true;
  };
  Tool->Execute();
  EXPECT_EQ(Calls, 5);
  EXPECT_EQ(S->YValueAt(1), 6);
}

TEST(ClipSeriesTool, TheSeriesStaysInsideItsAxesAndTheRestDrawsAsBefore) {
  TToolRig Rig;
  // The chart's own clipping is off at first, so that a clipped line can only be the work of the
  // tool.
  Rig.Chart->SetClipPoints(false);
  auto* S = Rig.AddLine({{-5, 5}, {15, 5}});
  S->SetSeriesColor(clRed);
  S->OrderedClipping = false;  // every point drawn, in the plot or not
  Rig.Paint();
  // The pixel at x = 5 lies left of the plot and the one at x = 100 inside it. The line must reach
  // the first without the tool, or its absence later would prove nothing.
  ASSERT_EQ(Rig.Px(5, 110), clRed) << "unclipped, the line leaves the plot";
  auto* Tool = Rig.AddTool<TClipSeriesTool>();
  Tool->SetSeries(S);
  Rig.Chart->Legend()->SetVisible(true);
  Rig.Paint();
  EXPECT_EQ(Rig.Px(5, 110), clWhite);
  EXPECT_EQ(Rig.Px(100, 110), clRed);
  const TRect L = Rig.Chart->Legend()->ShapeBounds;
  ASSERT_GT(L.Right, L.Left);
  // The legend lies outside the clipped area, so a clip region left in force after the series
  // would cut its frame off.
  EXPECT_NE(Rig.Px(L.Left, (L.Top + L.Bottom) / 2), clWhite) << "the legend's frame is not clipped away";

  Rig.Chart->SetClipPoints(true);  // the chart clips the series too, with the canvas' one saved level
  Rig.Paint();
  EXPECT_NE(Rig.Px(L.Left, (L.Top + L.Bottom) / 2), clWhite);

  delete S;
  // The tool drops its pointer when the series is freed, and the paint that follows runs with the
  // tool still on the chart but without a series.
  EXPECT_EQ(Tool->Series(), nullptr);
  Rig.Paint();
}

TEST(Tools, TheRegistryListsEveryToolInTheGalleryOrder) {
  StartSeriesLibraryForTests();
  PlotEngineStartup();
  RegisterChartSeriesClasses();
  const struct {
    TClass Class;
    const char* Description;
  } Order[] = {
      {TCursorTool::StaticClass(), "Cursor"},
      {TDragMarksTool::StaticClass(), "Drag Marks"},
      {TAxisArrowTool::StaticClass(), "Axis Arrows"},
      {TDrawLineTool::StaticClass(), "Draw Line"},
      {TNearestTool::StaticClass(), "Nearest Point"},
      {TColorBandTool::StaticClass(), "Color Band"},
      {TColorLineTool::StaticClass(), "Color Line"},
      {TRotateTool::StaticClass(), "Rotate"},
      {TChartImageTool::StaticClass(), "Image"},
      {TMarksTipTool::StaticClass(), "Mark Tips"},
      {TAnnotationTool::StaticClass(), "Annotation"},
      {TSeriesAnimationTool::StaticClass(), "Series Animation"},
      {TGridBandTool::StaticClass(), "Grid Band"},
      {TAxisScrollTool::StaticClass(), "Axis Scroll"},
      {TRectangleTool::StaticClass(), "Rectangle"},
      {TClipSeriesTool::StaticClass(), "Clip Series"},
      {TLegendScrollBar::StaticClass(), "Legend Scrollbar"},
      {TDragPointTool::StaticClass(), "Drag Point"},
  };
  // Starting at -1 makes an unregistered class fail as well, because IndexOf gives -1 for it. The
  // positions have to rise but need not be adjacent.
  Integer Last = -1;
  for (const auto& T : Order) {
    const Integer I = RegisteredToolTypes->IndexOf(T.Class);
    EXPECT_GT(I, Last) << T.Class->ClassName();
    // The maximum keeps a missing or misplaced class from lowering the bar for the entries after
    // it.
    Last = std::max(Last, I);
    std::unique_ptr<TComponent> Tool(CreateComponent(T.Class, nullptr));
    EXPECT_EQ(dynamic_cast<TPlotCustomTool*>(Tool.get())->ToolDescription(), T.Description);
  }
  EXPECT_EQ(RegisteredToolTypes->IndexOf(TPlotScrollBar::StaticClass()), -1);
}

TEST(Tools, ToolsOwnedElsewhereOutliveTheirChart) {
  StartSeriesLibraryForTests();
  auto Form = std::make_unique<TComponent>(nullptr);
  auto Chart = std::make_unique<TChart>(nullptr);
  // The form owns the tools and the chart merely lists them, so destroying the chart must detach
  // them without freeing them.
  auto* Bar = new TLegendScrollBar(Form.get());
  auto* Rotate = new TRotateTool(Form.get());
  auto* Note = new TAnnotationTool(Form.get());
  auto* Band = new TColorBandTool(Form.get());
  for (TPlotCustomTool* T : std::initializer_list<TPlotCustomTool*>{Bar, Rotate, Note, Band})
    Chart->Tools()->AddTool(T);
  Band->SetAxis(Chart->LeftAxis());
  Chart.reset();
  for (TPlotCustomTool* T : std::initializer_list<TPlotCustomTool*>{Bar, Rotate, Note, Band})
    EXPECT_EQ(T->ParentChart(), nullptr) << T->ClassName();
  // The band's start line holds a chart pointer of its own, which has to be cleared along with
  // that of the band.
  EXPECT_EQ(Band->StartLine()->HostChart, nullptr);
  Form.reset();  // frees the tools
}

// The axis tools: colour lines drawn and dragged, colour bands with their
// edge lines, grid bands striping the plot, and axes freed under them.
#include "ToolsTestSupport.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Metafile.h"

#include <string>
#include <vector>

namespace {

// A chart with one red line on the bottom axis, where value v is at pixel 10 + 20 v; the default 5
// is at 110. It is painted once, so tests can press the mouse at once.
struct TLineRig : TToolRig {
  explicit TLineRig(Double Value = 5) {
    Line = AddTool<TColorLineTool>();
    Line->SetAxis(Chart->BottomAxis());
    Line->Pen()->SetColor(clRed);
    Line->SetValue(Value);
    Paint();
  }
  TColorLineTool* Line;
};

}  // namespace

TEST(ColorLineTool, ALineOutsideTheAxisIsDrawnAtItsEndAndKeepsItsValue) {
  TLineRig Rig(15);
  // 15 lies beyond the axis, so the line shows at its end, pixel 210, while Value stays as set.
  EXPECT_EQ(Rig.Px(210, 100), clRed);
  EXPECT_EQ(Rig.Line->Value(), 15);

  // A zoom that leaves the line outside, and the zoom undone.
  Rig.AddLine({{0, 0}, {10, 10}});
  Rig.Line->SetValue(8);
  Rig.Paint();
  // Pixel 15 is far from the line at 170, so the press starts a zoom and not a line drag. The
  // rectangle to x 110 makes 5 the new maximum, which puts 8 outside.
  Rig.Down(15, 20);
  Rig.Move(110, 200);
  Rig.Up(110, 200);
  Rig.Paint();
  ASSERT_NEAR(Rig.Chart->BottomAxis()->Maximum(), 5, 0.01) << "zoomed";
  EXPECT_EQ(Rig.Px(210, 100), clRed);
  EXPECT_EQ(Rig.Line->Value(), 8);
  // Dragging from lower right to upper left undoes the zoom.
  Rig.Down(110, 200);
  Rig.Move(15, 20);
  Rig.Up(15, 20);
  Rig.Paint();
  ASSERT_EQ(Rig.Chart->BottomAxis()->Maximum(), 10) << "zoom undone";
  // 10 + 8 * 20 = 170: the line returns to the place of its kept value.
  EXPECT_EQ(Rig.Px(170, 100), clRed);
  EXPECT_EQ(Rig.Px(210, 100), clWhite);
  EXPECT_EQ(Rig.Line->Value(), 8);

  // A line that cannot be dragged is not pulled in.
  Rig.Line->SetAllowDrag(false);
  Rig.Line->SetValue(15);
  Rig.Paint();
  EXPECT_EQ(Rig.Px(210, 100), clWhite);
}

TEST(ColorLineTool, ACentredLineStaysInTheMiddleUntilDragged) {
  TLineRig Rig(2);
  Rig.Line->SetStyle(clCenter);
  Rig.Paint();
  EXPECT_EQ(Rig.Px(110, 100), clRed);
  // Pixel 50 is where the value 2 would be; the centre style overrides it.
  EXPECT_EQ(Rig.Px(50, 100), clWhite);
  Rig.Down(110, 100);
  Rig.Move(130, 100);
  Rig.Up(130, 100);
  // A drag turns the centred line into an ordinary one, with its value taken from the pointer:
  // (130 - 10) / 20 = 6.
  EXPECT_EQ(Rig.Line->Style(), clCustom);
  EXPECT_EQ(Rig.Line->Value(), 6);
}

TEST(ColorLineTool, APressStartsADragWithinTwoPixelsAndOnlyWithTheLeftButton) {
  const struct {
    Integer X;
    TMouseButton Button;
    bool Drags;
  } Cases[] = {{113, mbLeft, false}, {112, mbLeft, true}, {108, mbLeft, true},
               {107, mbLeft, false}, {110, mbRight, false}, {110, mbLeft, true}};
  for (const auto& C : Cases) {
    // A new rig for each press, so no drag or zoom is left over from the case before.
    TLineRig Rig;
    Rig.Down(C.X, 100, C.Button);
    EXPECT_EQ(Rig.Line->IsDragging, C.Drags) << "press at " << C.X << " with button " << C.Button;
    Rig.Up(C.X, 100, C.Button);
  }
  TLineRig Rig;
  // Right on the line's x, but y 211 is outside the plot, which ends at 210.
  Rig.Down(110, 220 - 9);  // beside the plot, below it
  EXPECT_FALSE(Rig.Line->IsDragging);
}

TEST(ColorLineTool, LimitsHoldADrag) {
  TToolRig Rig;
  // With 30 units over 200 pixels, 15 is at 110, and x 43 stands for about 4.95.
  Rig.Chart->BottomAxis()->SetFixedRange(0, 30);
  auto* Line = Rig.AddTool<TColorLineTool>();
  Line->SetAxis(Rig.Chart->BottomAxis());
  Line->SetValue(15);
  Line->UseLimits = true;
  Line->LowerLimit = 10;
  Line->UpperLimit = 20;
  Rig.Paint();
  Rig.Down(110, 100);
  Rig.Move(43, 100);
  EXPECT_EQ(Line->Value(), 10);
  Rig.Move(190, 100);
  EXPECT_EQ(Line->Value(), 20);
  // Beyond the plot's right edge; the drag goes on and the limit still holds.
  Rig.Move(250, 100);
  EXPECT_EQ(Line->Value(), 20);
  Rig.Up(250, 100);
}

// Both modes give the same value, the same events and the same final picture; they differ in what
// the screen shows during the drag.
TEST(ColorLineTool, ADragMovesTheLineByXorOrByRepainting) {
  for (bool Repaint : {false, true}) {
    TLineRig Rig;
    Rig.Line->SetDragRepaint(Repaint);
    std::vector<std::string> Events;
    Rig.Line->OnBeginDragLine = [&](TObject*) { Events.push_back("begin"); };
    Rig.Line->OnDragLine = [&](TObject*) { Events.push_back("drag"); };
    Rig.Line->OnDragDone = [&](TObject*) { Events.push_back("done"); };
    Rig.Line->OnEndDragLine = [&](TObject*) { Events.push_back("end"); };
    Rig.Down(110, 100);
    Rig.Move(130, 100);
    Rig.Move(150, 100);
    EXPECT_EQ(Rig.Line->Value(), 7) << "repaint " << Repaint;
    if (Repaint) {
      EXPECT_EQ(Rig.Px(110, 100), clRed) << "the screen waits for the repaint";
      EXPECT_EQ(Rig.Px(150, 100), clWhite);
    } else {
      // Drawing a line a second time with XOR restores the pixels under it, so the old place turns
      // white without a repaint.
      EXPECT_EQ(Rig.Px(110, 100), clWhite) << "the old line is erased";
      EXPECT_EQ(Rig.Px(130, 100), clWhite);
      EXPECT_EQ(Rig.Px(150, 100), clRed);
    }
    Rig.Up(150, 100);
    EXPECT_FALSE(Rig.Line->IsDragging);
    // One drag event for each of the two moves, between a single begin and the pair fired on
    // release.
    EXPECT_EQ(Events, (std::vector<std::string>{"begin", "drag", "drag", "done", "end"})) << "repaint " << Repaint;
    Rig.Paint();
    EXPECT_EQ(Rig.Px(150, 100), clRed);
    EXPECT_EQ(Rig.Px(110, 100), clWhite);
  }
}

// --- colour band ---------------------------------------------------------------------------

TEST(ColorBandTool, SwappedEndsFillTheSameStripe) {
  for (const auto& [Start, End] : {std::pair{2.0, 6.0}, std::pair{6.0, 2.0}}) {
    TToolRig Rig;
    auto* Band = Rig.AddTool<TColorBandTool>();
    Band->SetAxis(Rig.Chart->BottomAxis());
    Band->SetColor(clYellow);
    Band->SetStartValue(Start);
    Band->SetEndValue(End);
    Rig.Paint();
    // 2 and 6 are at pixels 50 and 130; the right side is one more because a TRect excludes its
    // right edge.
    EXPECT_EQ(Band->BandRect(), (TRect{50, 10, 131, 210})) << Start << " to " << End;
    EXPECT_EQ(Rig.Px(100, 100), clYellow);
    EXPECT_EQ(Rig.Px(40, 100), clWhite);
    EXPECT_EQ(Rig.Px(140, 100), clWhite);
    EXPECT_TRUE(Band->IsInsideBand(100, 100));
    EXPECT_FALSE(Band->IsInsideBand(140, 100));
  }
}

TEST(ColorBandTool, DraggingAnEdgeLineMovesTheBandsEnd) {
  TToolRig Rig;
  auto* Band = Rig.AddTool<TColorBandTool>();
  Band->SetAxis(Rig.Chart->BottomAxis());
  Band->SetStartValue(2);
  Band->SetEndValue(6);
  // Makes only the start edge draggable; the end edge keeps its default.
  Band->SetResizeStart(true);
  ASSERT_EQ(Rig.Chart->Tools()->Count(), 1) << "edge lines are no tools of the chart";
  Rig.Paint();
  Rig.Down(50, 100);
  Rig.Move(70, 100);
  // Already changed during the move, before the button is released.
  EXPECT_EQ(Band->StartValue(), 3);
  Rig.Up(70, 100);
  EXPECT_EQ(Band->StartValue(), 3);
  EXPECT_EQ(Band->EndValue(), 6);

  // The end line is not draggable unless asked for.
  Rig.Down(130, 100);
  Rig.Move(150, 100);
  Rig.Up(150, 100);
  // Pixel 150 would have given 7.
  EXPECT_EQ(Band->EndValue(), 6);
}

// --- grid band ------------------------------------------------------------------------------------

namespace {
struct TGridRig : TToolRig {
  TGridRig() {
    Grid = AddTool<TGridBandTool>();
    Grid->SetAxis(Chart->BottomAxis());
    Grid->Band1()->SetColor(clRed);
    Grid->Band2()->SetColor(clBlue);
    Paint();
  }
  // What the axis does before its grid, with these tick positions.
  void Stripe(const TAxisTicks& Ticks) {
    Chart->BottomAxis()->TickPositions = Ticks;
    // Draws straight over the last painted picture, so exact tick pixels can be tried without an
    // axis computing its own.
    Grid->DrawBands(Chart->BottomAxis());
  }
  TGridBandTool* Grid;
};
}  // namespace

// Ticks run from right to left, and striping begins with the first band right of the first tick.
// Ticks at 150 and 70 give red, blue, red; a third tick adds a blue stretch at the left end, so n
// ticks make n + 1 stretches.
TEST(GridBandTool, TwoTicksStripeAllThreeStretchesAsThreeTicksDo) {
  const struct {
    TAxisTicks Ticks;
    std::vector<std::pair<Integer, TColor>> Pixels;
  } Cases[] = {
      {{150, 70}, {{180, clRed}, {110, clBlue}, {40, clRed}}},
      {{170, 110, 50}, {{190, clRed}, {140, clBlue}, {80, clRed}, {30, clBlue}}},
  };
  for (const auto& C : Cases) {
    TGridRig Rig;
    Rig.Stripe(C.Ticks);
    for (const auto& [X, Colour] : C.Pixels)
      EXPECT_EQ(Rig.Px(X, 100), Colour) << C.Ticks.size() << " ticks, x " << X;
  }
}

TEST(GridBandTool, TheAxisStripesThePlotBeforeItsGrid) {
  TGridRig Rig;
  Rig.AddLine({{5, 5}});  // an axis shows with a series on it; one point draws no line
  Rig.Chart->SetAxisVisible(true);
  Rig.Paint();
  const TAxisTicks T = Rig.Chart->BottomAxis()->TickPositions;
  // The pixels below need three ticks; without this stop a shorter list would be read past its
  // end.
  ASSERT_GE(T.size(), 3u);
  const Integer Y = Rig.Chart->PlotRect.Top + 7;  // clear of the other axis' grid lines
  // The stretch right of T[0] takes the first band, so the one between T[0] and T[1] is the second
  // and blue.
  EXPECT_EQ(Rig.Px((T[0] + T[1]) / 2, Y), clBlue);
  EXPECT_EQ(Rig.Px((T[1] + T[2]) / 2, Y), clRed);
}

TEST(GridBandTool, AHatchWithoutBackColourShowsTheBackWall) {
  TGridRig Rig;
  Rig.Chart->BackWall()->SetTransparent(false);
  Rig.Chart->BackWall()->SetColor(clYellow);
  Rig.Grid->Band1()->SetStyle(bsDiagCross);
  Rig.Grid->Band2()->SetStyle(bsClear);
  // Lays down the yellow wall before the bands are drawn over it.
  Rig.Paint();
  Rig.Stripe({150, 70});
  Integer Red = 0, Yellow = 0, Other = 0;
  for (Integer Y = 50; Y < 150; ++Y)
    for (Integer X = 155; X < 205; ++X) {
      const TColor P = Rig.Px(X, Y);
      if (P == clRed) ++Red;
      else if (P == clYellow) ++Yellow;
      else ++Other;
    }
  EXPECT_GT(Red, 100);
  EXPECT_GT(Yellow, Red);
  // Only hatch lines and wall may appear; a hatch that filled its gaps would bring in a third
  // colour or leave too little yellow.
  EXPECT_EQ(Other, 0);
  EXPECT_EQ(Rig.Px(110, 100), clYellow) << "the clear band leaves the wall";
}

// The chart's metafile shows the bands as the screen does: an opaque one
// whole, a half-transparent one half over what is under it.
TEST(GridBandTool, TheChartsMetafileShowsOpaqueAndTransparentBandsAsTheScreen) {
  TGridRig Rig;
  Rig.Grid->Band2()->SetTransparency(50);
  Rig.AddLine({{5, 5}});
  Rig.Chart->SetAxisVisible(true);
  Rig.Chart->BottomAxis()->SetFixedRange(0, 10.8);  // a stretch beyond the last tick, striped first
  Rig.Paint();
  const TAxisTicks T = Rig.Chart->BottomAxis()->TickPositions;
  ASSERT_GE(T.size(), 3u);
  // Makes sure the stretch beyond the last tick is wide enough for its middle to be clear of the
  // tick.
  ASSERT_LT(T[0] + 6, Rig.Chart->PlotRect.Right);
  const Integer Y = Rig.Chart->PlotRect.Top + 7;
  const Integer First = (T[0] + Rig.Chart->PlotRect.Right) / 2, Blue = (T[0] + T[1]) / 2, Red = (T[1] + T[2]) / 2;
  // Half blue over the white background: (255 + 0) / 2 = 127 for red and green, with a tolerance
  // of 3 for rounding.
  EXPECT_TRUE(ColorNear(Rig.Px(Blue, Y), static_cast<TColor>(RGB(127, 127, 255)), 3)) << "on the screen";
  EXPECT_EQ(Rig.Px(Red, Y), clRed);
  EXPECT_EQ(Rig.Px(First, Y), clRed);
  const std::unique_ptr<TBitmap> Played = Rig.ExportedAndPlayed();
  // The blended band is compared with the screen's own pixel, again with tolerance; the opaque
  // ones must match exactly.
  EXPECT_TRUE(ColorNear(static_cast<TColor>(Played->Image()->GetColor(Blue, Y)), Rig.Px(Blue, Y), 3));
  EXPECT_EQ(static_cast<TColor>(Played->Image()->GetColor(Red, Y)), clRed);
  EXPECT_EQ(static_cast<TColor>(Played->Image()->GetColor(First, Y)), clRed);
}

TEST(AxisTools, ACustomAxisFreedUnderItsToolsLeavesNothingBehind) {
  TToolRig Rig;
  auto* Axis = static_cast<TChartAxis*>(Rig.Chart->CustomAxes()->Add());
  Axis->SetFixedRange(0, 10);
  auto* Grid = Rig.AddTool<TGridBandTool>();
  auto* Line = Rig.AddTool<TColorLineTool>();
  auto* Band = Rig.AddTool<TColorBandTool>();
  Grid->SetAxis(Axis);
  Line->SetAxis(Axis);
  Band->SetAxis(Axis);
  Band->SetResizeStart(true);
  Rig.Paint();
  // The tools still refer to the axis here, so freeing it has to clear each of those references,
  // including the one in the band's own start line.
  delete Axis;
  EXPECT_EQ(Grid->Axis(), nullptr);
  EXPECT_EQ(Line->Axis(), nullptr);
  EXPECT_EQ(Band->Axis(), nullptr);
  EXPECT_EQ(Band->StartLine()->Axis(), nullptr);
  EXPECT_EQ(Rig.Chart->Tools()->Count(), 3) << "the tools stay on their chart";
  // Painting and a full mouse drag send the tools through their normal work without an axis; a
  // leftover pointer would be used here.
  Rig.Paint();
  Rig.Down(110, 100);
  Rig.Move(120, 100);
  Rig.Up(120, 100);
  delete Grid;
  delete Band;
  // A deleted tool leaves the chart's list by itself, so only the line remains.
  EXPECT_EQ(Rig.Chart->Tools()->Count(), 1);
}

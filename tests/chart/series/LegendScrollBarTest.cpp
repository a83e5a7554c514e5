// The scroll bar tool: its geometry, thumb, arrows, track and auto-repeat,
// and the legend's bar over the legend's items or the chart's pages.
#include "ToolsTestSupport.h"

#include "chart/series/PlotLegendScrollBar.h"
#include "platform/controls/ExtCtrls.h"

namespace {

// A plain bar of maximum Max, page Page at Position, against (10, 10)-(110, 60).
struct TBarRig : TToolRig {
  // The values are set before the paint, so that the thumb fields the tests read match them. The
  // handler keeps a pointer to this rig, which therefore must not be copied or moved.
  TBarRig(bool Horizontal, Integer Max, Integer Page, Integer Position) {
    Bar = AddTool<TPlotScrollBar>();
    Bar->HorizontalBar = Horizontal;
    Bar->ScrollArea = {10, 10, 110, 60};
    Bar->ScrollMaximum = Max;
    Bar->ScrollPageSize = Page;
    Bar->ScrollPosition = Position;
    Bar->OnScrolled = [this](TObject*) { ++Scrolled; };
    Paint();
  }
  // The release matters even for a single step: a press on an arrow starts the repeat timer, and
  // only letting go stops it.
  void Click(TPoint P) {
    Down(P.X, P.Y);
    Up(P.X, P.Y);
  }
  static TPoint Inside(const TRect& R) { return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}; }
  TPlotScrollBar* Bar;
  Integer Scrolled = 0;
};

}  // namespace

TEST(ScrollBar, Geometry) {
  // The horizontal bar hangs below the area, overlapping its last row (59), while the vertical one
  // lies inside the right edge. Both are 19 pixels deep with 18-pixel arrows, so the tracks keep
  // 100 - 36 = 64 and 50 - 36 = 14 pixels.
  const struct {
    bool Horizontal;
    TRect Bar, Start, End, Track;
  } Cases[] = {
      {true, {10, 59, 110, 78}, {10, 60, 28, 78}, {92, 60, 110, 78}, {28, 59, 92, 78}},
      {false, {91, 10, 110, 60}, {91, 10, 110, 28}, {91, 42, 110, 60}, {91, 28, 110, 42}},
  };
  for (const auto& C : Cases) {
    TBarRig Rig(C.Horizontal, 10, 2, 0);
    EXPECT_EQ(Rig.Bar->BarRect(), C.Bar) << "horizontal " << C.Horizontal;
    EXPECT_EQ(Rig.Bar->StartArrowRect(), C.Start);
    EXPECT_EQ(Rig.Bar->EndArrowRect(), C.End);
    EXPECT_EQ(Rig.Bar->TrackRect(), C.Track);
  }
}

TEST(ScrollBar, TheThumbShowsThePageAndKeepsItsLeastSize) {
  {
    TBarRig Rig(true, 0, 0, 0);
    EXPECT_EQ(Rig.Px(50, 70), clWhite) << "a plain bar without maximum is not drawn";
  }
  {
    TBarRig Rig(true, 16, 4, 8);  // track 64 px: 4 px per step
    EXPECT_EQ(Rig.Bar->ThumbSize, 16);
    // Left edge 10, plus the 18-pixel arrow, plus 8 steps of 4 pixels, gives 60. The end is one
    // pixel more than the size further on, at 77.
    EXPECT_EQ(Rig.Bar->ThumbStart, 10 + 32 + 18);
    EXPECT_EQ(Rig.Bar->ThumbEnd, Rig.Bar->ThumbStart + 17);
    EXPECT_EQ(Rig.Px(Rig.Bar->ThumbStart + 8, 70), static_cast<TColor>(0xC0C0C0));
  }
  {
    // In proportion the thumb would be 64 * 1 / 1000 pixels, less than one, so the minimum of 4
    // applies.
    TBarRig Rig(true, 1000, 1, 0);
    EXPECT_EQ(Rig.Bar->ThumbSize, 4);
  }
}

TEST(ScrollBar, ArrowsAndTrackMoveThePosition) {
  TBarRig Rig(true, 16, 4, 8);
  Rig.Click(TBarRig::Inside(Rig.Bar->StartArrowRect()));
  EXPECT_EQ(Rig.Bar->ScrollPosition, 7);
  Rig.Click({Rig.Bar->ThumbEnd + 5, 70});  // the track after the thumb: a step of page / 4
  EXPECT_EQ(Rig.Bar->ScrollPosition, 8);
  // The maximum is 16 and a page 4, so the last position is 16 - 4 = 12. The counter is cleared
  // afterwards to leave out the clicks above.
  Rig.Bar->ScrollPosition = 12;  // the last page
  Rig.Scrolled = 0;
  Rig.Click(TBarRig::Inside(Rig.Bar->EndArrowRect()));
  EXPECT_EQ(Rig.Bar->ScrollPosition, 12);
  EXPECT_EQ(Rig.Scrolled, 1) << "at the end the end arrow still reports";
  Rig.Bar->ScrollPosition = 0;
  Rig.Click(TBarRig::Inside(Rig.Bar->StartArrowRect()));
  EXPECT_EQ(Rig.Bar->ScrollPosition, 0);
  EXPECT_EQ(Rig.Scrolled, 1) << "at 0 the start arrow does nothing";
}

TEST(ScrollBar, ThePositionStaysInItsRange) {
  // A page larger than the maximum.
  TBarRig Big(true, 10, 20, 0);
  // Maximum less page is 10 - 20 = -10 here, and the position must stop at 0 instead of following
  // it below.
  Big.Click(TBarRig::Inside(Big.Bar->EndArrowRect()));
  EXPECT_EQ(Big.Bar->ScrollPosition, 0);
  // A fractional drag that would round one past the end.
  TBarRig Near(true, 16, 6, 9);
  // 9 + 1.6 = 10.6 would round to 11, but the last position is 16 - 6 = 10.
  Near.Bar->MoveThumbBy(1.6, false);
  EXPECT_EQ(Near.Bar->ScrollPosition, 10);
  // A bar shorter than its two buttons: no track, no thumb, no movement.
  TBarRig Tiny(true, 10, 2, 3);
  // The area is 30 pixels wide and the two arrows need 36. The rig has already painted a thumb for
  // the wider area, so a second paint has to bring its size to 0.
  Tiny.Bar->ScrollArea = {10, 10, 40, 60};
  Tiny.Paint();
  EXPECT_EQ(Tiny.Bar->ThumbSize, 0);
  EXPECT_EQ(Tiny.Bar->PixelsToPositionDelta(30, 20), 0);
}

TEST(ScrollBar, DraggingTheThumbAndAutoRepeat) {
  TBarRig Rig(true, 16, 4, 0);
  const TPoint Thumb{Rig.Bar->ThumbStart + 5, 70};
  Rig.Down(Thumb.X, Thumb.Y);
  EXPECT_TRUE(Rig.Bar->DraggingThumb);
  Rig.Chart->ProcessMouseMove(TShiftState{ssLeft}, Thumb.X + 2, Thumb.Y);  // half a step: kept
  EXPECT_EQ(Rig.Bar->ScrollPosition, 0);
  // Counted from the press, the pointer has moved 9 pixels; at 4 pixels a step that is 2.25 steps,
  // hence position 2.
  Rig.Chart->ProcessMouseMove(TShiftState{ssLeft}, Thumb.X + 9, Thumb.Y);
  EXPECT_EQ(Rig.Bar->ScrollPosition, 2);
  Rig.Up(Thumb.X + 9, Thumb.Y);

  Rig.Bar->ScrollPosition = 5;
  const TPoint Start = TBarRig::Inside(Rig.Bar->StartArrowRect());
  Rig.Down(Start.X, Start.Y);
  // The press itself makes the first step, before any timer tick.
  EXPECT_EQ(Rig.Bar->ScrollPosition, 4);
  ASSERT_NE(Rig.Bar->RepeatTimer, nullptr);
  EXPECT_TRUE(Rig.Bar->RepeatTimer->Enabled());
  EXPECT_EQ(Rig.Bar->RepeatTimer->Interval(), 250u);
  // The tick is called directly, so the test need not wait. The first one also shortens the
  // interval from 250 to 50, so that a held arrow speeds up.
  Rig.Bar->RepeatTick(nullptr);
  EXPECT_EQ(Rig.Bar->ScrollPosition, 3);
  EXPECT_EQ(Rig.Bar->RepeatTimer->Interval(), 50u);
  Rig.Up(Start.X, Start.Y);
  EXPECT_FALSE(Rig.Bar->RepeatTimer->Enabled());
}

TEST(LegendScrollBar, ScrollsTheLegendOrTheChartsPages) {
  TToolRig Rig;
  Rig.Chart->Legend()->SetVisible(true);
  for (Integer I = 0; I < 30; ++I) Rig.AddLine({{0, 0}, {Double(I % 10), 1}});
  auto* Bar = Rig.AddTool<TLegendScrollBar>();
  Rig.Paint();
  TCustomChartLegend* L = Rig.Chart->Legend();
  // Checked first because a legend that had room for all its items would leave nothing to scroll.
  ASSERT_LT(L->LastIndex, 29) << "the legend cannot list all 30 series";
  EXPECT_EQ(Bar->MaximumPosition(), 30);
  // LastIndex counts from 0 and the legend still starts at its first item, so one more than it is
  // the number of items shown.
  EXPECT_EQ(Bar->ThumbPageSize(), L->LastIndex + 1);
  const TRect E = Bar->EndArrowRect();
  Rig.Down((E.Left + E.Right) / 2, (E.Top + E.Bottom) / 2);
  Rig.Up((E.Left + E.Right) / 2, (E.Top + E.Bottom) / 2);
  EXPECT_EQ(L->FirstValue(), 1);

  // A chart that pages its points: the bar steps through the pages.
  TToolRig Paged;
  Paged.Chart->Legend()->SetVisible(true);
  auto* S = Paged.AddLine({});
  for (Integer I = 0; I < 12; ++I) S->AppendXY(I, I % 3);
  Paged.Chart->SetMaxPointsPerPage(5);
  auto* PageBar = Paged.AddTool<TLegendScrollBar>();
  Paged.Paint();
  // Twelve points at five a page fill pages of 5, 5 and 2.
  EXPECT_EQ(PageBar->MaximumPosition(), 3);
  EXPECT_EQ(PageBar->ThumbPageSize(), 1);
  PageBar->MoveThumbBy(1, false);
  EXPECT_EQ(Paged.Chart->Page(), 2);
  // Page 2 plus 5 would be 7; the move stops at the last page, 3.
  PageBar->MoveThumbBy(5, false);
  EXPECT_EQ(Paged.Chart->Page(), 3);
}

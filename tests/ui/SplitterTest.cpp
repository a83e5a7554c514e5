// The multi-pane splitter: bars, clamping, layouts, dragging by mouse and
// keys, scaling, scroll synchronisation and pane ownership.
#include "UiTestSupport.h"
#include "ui/uisplit.h"

#include <string>

namespace {

// Drives a real splitter on a form through mouse, keyboard and scroll messages, then checks
// positions, cursors, pane rectangles and captured pixels. NewSplit builds form, splitter and
// panes and keeps the form in Form, so tests can capture its image or count its components.
// ScrollSync extends the fixture with tall content and scroll counters per pane. Many expected
// numbers follow from one rule: at thickness 2 a bar covers position minus 2 to position plus 1.
class Splitter : public UiTest {
protected:
  // A shown splitter with its four panes at (0, 0) of a form.
  TuiSMultiSplit* NewSplit(TuiMultiSplitLayout Layout, Integer W = 200, Integer H = 150) {
    Form = NewForm(500, 400);
    auto* S = new TuiSMultiSplit(Form);
    S->SetParent(Form);
    S->SetBounds(0, 0, W, H);
    S->CreatePanes();
    S->SetLayout(Layout);
    Form->Show();
    Application->ProcessMessages();
    return S;
  }
  static TRect PaneBounds(TuiCustomSplit* S, Integer I) { return S->PaneAt(I)->BoundsRect(); }
  TForm* Form = nullptr;
};

TEST_F(Splitter, DefaultBarsAndVerticalLayout) {
  TuiSMultiSplit* S = NewSplit(mslVert, 100, 100);
  EXPECT_EQ(S->FrameInset(), 1);
  EXPECT_EQ(S->Thickness(), 2);
  EXPECT_EQ(S->SplitHPos(), 50);
  // Position 50 gives columns 48 to 51: a ridge pixel, two of thickness and another ridge pixel.
  // Rectangles exclude their right edge, so the left pane ends at 48 and the right one starts at
  // 52.
  EXPECT_EQ(S->HBarStart(), 48);
  EXPECT_EQ(S->HBarEnd(), 51);
  ASSERT_EQ(S->PaneListCount(), 4);
  EXPECT_EQ(PaneBounds(S, 0), Rect(1, 1, 48, 99));
  EXPECT_EQ(PaneBounds(S, 1), Rect(52, 1, 99, 99));
  // The layout hides panes without removing them: 2 and 3 still count in the list. An index one
  // past the end yields null instead of an error.
  EXPECT_FALSE(S->PaneAt(2)->Visible());
  EXPECT_FALSE(S->PaneAt(3)->Visible());
  EXPECT_EQ(S->PaneAt(4), nullptr);
}

TEST_F(Splitter, LayoutsPlacePanesAroundTheBars) {
  TuiSMultiSplit* S = NewSplit(mslFourWay, 200, 150);
  S->SetSplitPoint({80, 60});
  // Bars: columns 78..81, rows 58..61; inner rectangle 1..199 x 1..149.
  const struct {
    TuiMultiSplitLayout Layout;
    TRect P0, P1, P2;
  } Cases[] = {
      {mslHorz, {1, 1, 199, 58}, {1, 62, 199, 149}, {}},
      {mslLeftTopBottom, {1, 1, 78, 149}, {82, 1, 199, 58}, {82, 62, 199, 149}},
      {mslRightTopBottom, {1, 1, 78, 58}, {82, 1, 199, 149}, {1, 62, 78, 149}},
      {mslLeftRightBottom, {1, 1, 78, 58}, {82, 1, 199, 58}, {1, 62, 199, 149}},
      {mslTopLeftRight, {1, 1, 199, 58}, {82, 62, 199, 149}, {1, 62, 78, 149}},
      {mslFourWay, {1, 1, 78, 58}, {82, 1, 199, 58}, {82, 62, 199, 149}},
  };
  // One splitter runs through the layouts in turn with the split point untouched, so panes
  // stretched or hidden by the previous layout must be placed correctly again.
  for (const auto& C : Cases) {
    S->SetLayout(C.Layout);
    EXPECT_EQ(PaneBounds(S, 0), C.P0) << C.Layout;
    EXPECT_EQ(PaneBounds(S, 1), C.P1) << C.Layout;
    if (C.Layout != mslHorz) {
      EXPECT_TRUE(S->PaneAt(2)->Visible()) << C.Layout;
      EXPECT_EQ(PaneBounds(S, 2), C.P2) << C.Layout;
    } else {
      EXPECT_FALSE(S->PaneAt(2)->Visible());
    }
    EXPECT_EQ(S->PaneAt(3)->Visible(), C.Layout == mslFourWay) << C.Layout;
  }
  // The loop has to end in mslFourWay for this check to hold. The four panes run clockwise from
  // the top left.
  EXPECT_EQ(PaneBounds(S, 3), Rect(1, 62, 78, 149));
}

TEST_F(Splitter, PositionsAreClampedToTheEdgesWhichWinOverTheLimits) {
  TuiSMultiSplit* S = NewSplit(mslVert, 200, 150);
  const struct {
    Integer Thickness;
    TBorderStyle Border;
    Integer Asked, Expected;
  } Cases[] = {
      {2, bsNone, 0, 3},     {2, bsNone, 200, 197}, {2, bsSingle, 200, 195},
      {3, bsNone, 200, 196}, {3, bsNone, 0, 3},     {2, bsNone, 120, 120},
  };
  // Clamping keeps the whole bar inside the frame. At width 200 the last inner column is 198, so
  // thickness 2 stops at 197 (197 + 1 = 198) and thickness 3 at 196. Position 3 puts the bar's
  // start on column 1. A single border narrows the room by two pixels, giving 195.
  for (const auto& C : Cases) {
    S->SetThickness(C.Thickness);
    S->SetBorderStyle(C.Border);
    S->SetSplitHPos(C.Asked == 120 ? 121 : 100);  // a different value first
    S->SetSplitHPos(C.Asked);
    EXPECT_EQ(S->SplitHPos(), C.Expected) << "thickness " << C.Thickness << " asked " << C.Asked;
  }
  S->SetBorderStyle(bsNone);
  S->SetThickness(2);
  // A limit acts on the current position as soon as it is set: 120, left by the last case, becomes
  // 150 without a SetSplitHPos call.
  S->SetSplitHMin(150);
  EXPECT_EQ(S->SplitHPos(), 150) << "a position below a new minimum is raised";
  S->SetSplitHMin(0);
  S->SetSplitHMax(500);
  EXPECT_EQ(S->SplitHMax(), 200) << "a maximum beyond the width stores the width";
  S->SetSplitHMax(0);
  S->SetSplitHMin(250);
  EXPECT_EQ(S->SplitHMin(), 0) << "a minimum not below the width is ignored";
  S->SetSplitHMax(100);
  EXPECT_EQ(S->SplitHPos(), 100);
  S->SetSplitHMin(120);
  EXPECT_EQ(S->SplitHMin(), 0) << "a minimum above the maximum is ignored";
  S->SetSplitHMin(10);
  S->SetSplitHPos(0);
  EXPECT_EQ(S->SplitHPos(), 10);
}

TEST_F(Splitter, ScaledBarKeepsItsPercentageWhenResized) {
  TuiSMultiSplit* S = NewSplit(mslFourWay, 400, 300);
  S->SetSplitHScaled(true);
  // The percentage survives the resize, not the pixel position: 25 percent of 400 is 100, and of
  // 800 it is 200.
  S->SetSplitHPercent(25);
  S->SetSplitVPos(100);
  EXPECT_EQ(S->SplitHPos(), 100);
  S->SetWidth(800);
  EXPECT_EQ(S->SplitHPos(), 200);
  S->SetHeight(600);
  EXPECT_EQ(S->SplitVPos(), 100) << "the vertical one is not scaled";
  EXPECT_EQ(PaneBounds(S, 1).Left, S->HBarEnd() + 1);
}

TEST_F(Splitter, ZeroWidthKeepsThePositionButStillReports) {
  Form = NewForm();
  auto* S = new TuiSMultiSplit(Form);
  S->SetParent(Form);
  S->SetBounds(0, 0, 0, 100);
  Integer Moves = 0;
  S->SetOnSplitMoveH([&](TObject*) { ++Moves; });
  // With no width the request for 30 is dropped and the default 50 stays, yet the handler still
  // runs once. Asking for 50, the current value, reports nothing, so the count remains 1.
  S->SetSplitHPos(30);
  EXPECT_EQ(S->SplitHPos(), 50);
  EXPECT_EQ(Moves, 1);
  S->SetSplitHPos(50);
  EXPECT_EQ(Moves, 1);
}

TEST_F(Splitter, LockedBarsTakeNoDragAndNoKeys) {
  TuiSMultiSplit* S = NewSplit(mslFourWay);
  S->SetSplitHLock(true);
  S->SetSplitVLock(true);
  // Both bars sit at 50 and cover 48 to 51, so (49, 49) is on their crossing, where either bar
  // could be grabbed if it were not locked.
  MoveTo(S, 49, 49);
  EXPECT_EQ(S->HotCursor(), S->Cursor());
  Press(S, 49, 49);
  EXPECT_FALSE(S->Dragging());
  Release(S, 49, 49);
  for (Word K : {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN}) EXPECT_EQ(S->Perform(CM_WANTSPECIALKEY, K), 0) << K;
  // One lock turns the crossing into the other bar's cursor.
  S->SetSplitHLock(false);
  // SplitH is the vertical bar's position, so unlocking it brings back left and right movement.
  // VK_UP belongs to the bar that is still locked and stays unclaimed.
  MoveTo(S, 49, 49);
  EXPECT_EQ(S->HotCursor(), crHSplit);
  EXPECT_NE(S->Perform(CM_WANTSPECIALKEY, VK_LEFT), 0);
  EXPECT_EQ(S->Perform(CM_WANTSPECIALKEY, VK_UP), 0);
}

TEST_F(Splitter, HitTestFollowsTheLayout) {
  TuiSMultiSplit* S = NewSplit(mslFourWay);
  S->SetSplitPoint({80, 60});
  const struct {
    TuiMultiSplitLayout Layout;
    TPoint At;
    TCursor Expected;
  } Cases[] = {
      {mslSingle, {80, 60}, crDefault},        {mslVert, {79, 10}, crHSplit},
      {mslVert, {10, 60}, crDefault},          {mslHorz, {10, 60}, crVSplit},
      {mslLeftTopBottom, {80, 60}, crSplitAll}, {mslLeftTopBottom, {150, 60}, crVSplit},
      {mslLeftTopBottom, {10, 60}, crDefault}, {mslRightTopBottom, {10, 60}, crVSplit},
      {mslLeftRightBottom, {80, 10}, crHSplit}, {mslLeftRightBottom, {80, 120}, crDefault},
      {mslTopLeftRight, {80, 120}, crHSplit},  {mslFourWay, {80, 10}, crHSplit},
      {mslFourWay, {10, 60}, crVSplit},        {mslFourWay, {81, 61}, crSplitAll},
  };
  // A bar counts just where its layout has it. In mslLeftRightBottom the vertical bar stops at the
  // horizontal one, so (80, 10) hits it and (80, 120) does not. (81, 61) is the last pixel of the
  // crossing, which covers 78 to 81 by 58 to 61.
  for (const auto& C : Cases) {
    S->SetLayout(C.Layout);
    EXPECT_EQ(S->HitTestBars(C.At.X, C.At.Y), C.Expected) << C.Layout << " at " << C.At.X << "," << C.At.Y;
  }
}

TEST_F(Splitter, BarsPaintRidgesAndTheSplitColour) {
  // Without panes, so that the whole surface shows.
  Form = NewForm();
  auto* S = new TuiSMultiSplit(Form);
  S->SetParent(Form);
  S->SetBounds(0, 0, 100, 100);
  S->SetLayout(mslVert);
  S->SetSplitColor(clWhite);
  Form->Show();
  Application->ProcessMessages();
  auto Img = GetWindowImage(S->Handle());
  EXPECT_EQ(PixelAt(Img, 48, 30), static_cast<COLORREF>(ColorToRGB(clBtnHighlight)));
  EXPECT_EQ(PixelAt(Img, 49, 30), RGB(255, 255, 255));
  EXPECT_EQ(PixelAt(Img, 50, 30), RGB(255, 255, 255));
  EXPECT_EQ(PixelAt(Img, 51, 30), static_cast<COLORREF>(ColorToRGB(clBtnShadow)));
  S->SetLayout(mslSingle);
  Application->ProcessMessages();
  Img = GetWindowImage(S->Handle());
  EXPECT_EQ(PixelAt(Img, 49, 30), static_cast<COLORREF>(ColorToRGB(clBtnFace))) << "no bar in the single layout";
}

TEST_F(Splitter, DragOutlineIsDrawnOnTheParentAndErasedByDrawingItAgain) {
  TuiSMultiSplit* S = NewSplit(mslVert, 200, 150);
  // The offset makes splitter and form coordinates differ, so an outline drawn without converting
  // between them would show up 20 columns away.
  S->SetLeft(20);
  Application->ProcessMessages();
  const TRect Pane1 = PaneBounds(S, 1);
  auto Before = GetWindowImage(Form->Handle());
  MoveTo(S, 49, 40);
  ASSERT_EQ(S->HotCursor(), crHSplit);
  Press(S, 49, 40);
  ASSERT_TRUE(S->Dragging());
  MoveTo(S, 120, 40, MK_LBUTTON);
  auto During = GetWindowImage(Form->Handle());
  // The band at x 119..120 of the splitter (139..140 of the form) is inverted.
  EXPECT_EQ(PixelAt(During, 20 + 119, 40), PixelAt(Before, 20 + 119, 40) ^ 0xFFFFFF);
  EXPECT_EQ(PixelAt(During, 20 + 122, 40), PixelAt(Before, 20 + 122, 40));
  EXPECT_EQ(PaneBounds(S, 1), Pane1) << "panes do not move while the outline is dragged";
  // The move inverts the old band a second time, which restores it, since x ^ 0xFFFFFF ^ 0xFFFFFF
  // is x.
  MoveTo(S, 140, 40, MK_LBUTTON);
  auto Later = GetWindowImage(Form->Handle());
  EXPECT_EQ(PixelAt(Later, 20 + 119, 40), PixelAt(Before, 20 + 119, 40)) << "the old outline is gone";
  EXPECT_EQ(PixelAt(Later, 20 + 139, 40), PixelAt(Before, 20 + 139, 40) ^ 0xFFFFFF);
  Release(S, 140, 40);
  EXPECT_FALSE(S->Dragging());
  // The bar was grabbed at 49 while its position was 50, yet the result is 140, not 141: the mouse
  // column itself becomes the position.
  EXPECT_EQ(S->SplitHPos(), 140);
  EXPECT_EQ(PaneBounds(S, 1).Left, S->HBarEnd() + 1);
  Application->ProcessMessages();
  auto After = GetWindowImage(Form->Handle());
  // Column 119 now lies in pane 0 instead of pane 1, so the comparison also relies on both panes
  // painting the same colour there.
  EXPECT_EQ(PixelAt(After, 20 + 119, 40), PixelAt(Before, 20 + 119, 40)) << "no outline left behind";
}

TEST_F(Splitter, ImmediateStyleMovesThePanesLiveAndNoLineWaitsForTheRelease) {
  TuiSMultiSplit* S = NewSplit(mslHorz, 200, 150);
  S->SetMoveImmediate(true);
  EXPECT_EQ(S->SplitMoveStyle(), amsImmediate);
  MoveTo(S, 100, 49);
  Press(S, 100, 49);
  MoveTo(S, 100, 90, MK_LBUTTON);
  EXPECT_EQ(S->SplitVPos(), 90);
  EXPECT_EQ(PaneBounds(S, 1).Top, S->VBarEnd() + 1);
  Release(S, 100, 90);
  S->SetMoveImmediate(false);
  // Clearing the immediate flag selects amsMedium, so amsNoLine has to be set after this call.
  EXPECT_EQ(S->SplitMoveStyle(), amsMedium);
  S->SetSplitMoveStyle(amsNoLine);
  auto Before = GetWindowImage(Form->Handle());
  MoveTo(S, 100, 89);
  Press(S, 100, 89);
  MoveTo(S, 100, 40, MK_LBUTTON);
  EXPECT_EQ(S->SplitVPos(), 90);
  EXPECT_EQ(PixelAt(GetWindowImage(Form->Handle()), 100, 40), PixelAt(Before, 100, 40));
  Release(S, 100, 40);
  EXPECT_EQ(S->SplitVPos(), 40);
}

TEST_F(Splitter, ArrowKeysMoveTheBarsAndShiftGoesToTheEdge) {
  TuiSMultiSplit* S = NewSplit(mslFourWay, 200, 150);
  S->SetTabStop(true);
  S->SetFocus();
  ASSERT_TRUE(S->Focused());
  SendKeyStroke(VK_RIGHT);
  EXPECT_EQ(S->SplitHPos(), 60);
  SendKeyStroke(VK_DOWN);
  EXPECT_EQ(S->SplitVPos(), 60);
  S->SetKeyIncrement(25);
  SendKeyStroke(VK_LEFT);
  EXPECT_EQ(S->SplitHPos(), 35);
  SendKeyStroke(VK_LEFT, {VK_SHIFT});
  EXPECT_EQ(S->SplitHPos(), 3);
  // Shift goes to the same edges that clamping gives: 147 for a height of 150, because 147 + 1 =
  // 148 is the last inner row.
  SendKeyStroke(VK_DOWN, {VK_SHIFT});
  EXPECT_EQ(S->SplitVPos(), 147);
  S->SetLayout(mslVert);
  SendKeyStroke(VK_UP);
  EXPECT_EQ(S->SplitVPos(), 147) << "no horizontal bar to move";
}

// Gives the four panes content taller than themselves and counts scroll events by pane index, so a
// test can compare who was notified with where the scroll bars ended up.
class ScrollSync : public Splitter {
protected:
  void SetUp() override {
    Splitter::SetUp();
    S = NewSplit(mslFourWay, 400, 300);
    for (Integer I = 0; I < 4; ++I) {
      auto* Pane = static_cast<TuiScrollingSplitPane*>(S->PaneAt(I));
      auto* Tall = new TPanel(Form);
      Tall->SetParent(Pane);
      Tall->SetBounds(0, 0, 50, 1000);
      // The bars are refreshed once the panel is in place. No pane is taller than the 300-pixel
      // splitter, so a 1000-pixel panel leaves enough range for the positions 40 and 70 used
      // below.
      Pane->UpdateScrollBars();
      Pane->SetOnScrollV([this, I](TObject*, TScrollCode, Integer&) { ++Heard[I]; });
    }
  }
  Integer Position(Integer I) {
    return static_cast<TuiScrollingSplitPane*>(S->PaneAt(I))->VertScrollBar()->Position();
  }
  TuiSMultiSplit* S = nullptr;
  Integer Heard[4] = {};
};

TEST_F(ScrollSync, ScrollingOnePaneScrollsTheOthersOnce) {
  S->SetSyncVScroll(true);
  // The thumb position travels in the high word of wParam, so this asks for 40. A count of exactly
  // 1 for each pane shows that the forwarded scroll does not echo back to the sender.
  S->PaneAt(0)->Perform(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 40), 0);
  for (Integer I = 0; I < 4; ++I) {
    EXPECT_EQ(Position(I), 40) << I;
    EXPECT_EQ(Heard[I], 1) << I;
  }
  S->SetSyncVScroll(false);
  S->PaneAt(2)->Perform(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 70), 0);
  EXPECT_EQ(Position(2), 70);
  EXPECT_EQ(Position(0), 40);
}

TEST_F(ScrollSync, ScrollHandlerDecidesThePosition) {
  auto* Pane = static_cast<TuiScrollingSplitPane*>(S->PaneAt(1));
  // The handler receives the position by reference before it is applied: the message asks for 10
  // and the handler's 40 wins. The later 40000 is not clamped but raises an exception that leaves
  // Perform.
  Pane->SetOnScrollV([](TObject*, TScrollCode Code, Integer& Pos) {
    if (Code == scPosition) Pos = 40;
  });
  Pane->Perform(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 10), 0);
  EXPECT_EQ(Position(1), 40);
  Pane->SetOnScrollV([](TObject*, TScrollCode, Integer& Pos) { Pos = 40000; });
  EXPECT_THROW(Pane->Perform(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 10), 0), ERangeError);
}

TEST_F(Splitter, PanesLeaveTheListWhoeverFreesThem) {
  TuiSMultiSplit* S = NewSplit(mslFourWay);
  auto* P2 = S->PaneAt(2);
  // The form owns the panes as well as the splitter, so its component count tracks them: one fewer
  // after pane 2 goes, then four fewer with the splitter and its three remaining panes.
  const Integer Owned = Form->ComponentCount();
  delete P2;  // freed by someone else: it leaves the list
  EXPECT_EQ(S->PaneListCount(), 3);
  EXPECT_EQ(Form->ComponentCount(), Owned - 1);
  EXPECT_EQ(static_cast<TuiScrollingSplitPane*>(S->PaneAt(2))->PaneIndex(), 2);
  delete S;  // frees its remaining panes once each
  EXPECT_EQ(Form->ComponentCount(), Owned - 1 - 1 - 3);
  // And a form freeing everything frees each pane once.
  TuiSMultiSplit* S2 = NewSplit(mslFourWay);
  (void)S2;
  delete Form;
  // The form was deleted by hand, so its entry, the last one added, goes too; otherwise the
  // fixture would keep a dangling pointer.
  FForms.pop_back();
}

TEST_F(Splitter, PaneIndexMovesPanesAndRefusesBadIndexes) {
  TuiSMultiSplit* S = NewSplit(mslVert);
  auto* P0 = static_cast<TuiScrollingSplitPane*>(S->PaneAt(0));
  P0->SetPaneIndex(1);
  EXPECT_EQ(S->PaneAt(1), P0);
  EXPECT_EQ(P0->PaneIndex(), 1);
  try {
    P0->SetPaneIndex(7);
    FAIL() << "no error";
  } catch (const EListError& E) {
    // The valid range covers the panes in the list, not the visible ones: mslVert shows two, yet
    // indexes 0 to 3 are accepted.
    EXPECT_EQ(E.Message(), "7 is an invalid PaneIndex value.  PaneIndex must be between 0 and 3");
  }
  EXPECT_THROW(P0->SetPaneIndex(-1), EListError);
  // Only a splitter can hold a pane.
  EXPECT_THROW(P0->SetParent(Form), EAbort);
  EXPECT_EQ(P0->Parent(), S);
  // Clearing the parent takes the pane off the list without freeing it. Put back, it joins at the
  // end as 3 and does not return to index 1.
  P0->SetParent(nullptr);
  EXPECT_EQ(P0->PaneIndex(), -1);
  EXPECT_EQ(S->PaneListCount(), 3);
  P0->SetParent(S);
  EXPECT_EQ(P0->PaneIndex(), 3);
}

}  // namespace

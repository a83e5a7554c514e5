// Scrolling controls whose ranges follow their children, the filtered peek
// at the message queue, cursor registration, and canvases of controls that
// have no window yet.
#include "StdControlsTestSupport.h"
#include "platform/classes/Filer.h"
#include "platform/classes/ObjectText.h"
#include "platform/classes/Streams.h"

namespace {

// Fixture for the tests below. Both helpers make the form the owner and the box only the parent,
// so a panel created by Child scrolls with the box while its lifetime is tied to the form.
class Scrolling : public StdControlsTest {
protected:
  // A shown form holding a 100 x 100 scroll box without a border.
  TScrollBox* NewBox() {
    TForm* F = NewForm();
    F->Show();
    auto* Box = new TScrollBox(F);
    Box->SetBorderStyle(bsNone);
    Box->SetBounds(10, 10, 100, 100);
    Box->SetParent(F);
    return Box;
  }
  // L and T are client coordinates of the box at its current scroll position. The default 50 x 50
  // size puts the far edges at L + 50 and T + 50, which the expected ranges are built from.
  static TPanel* Child(TScrollBox* Box, Integer L, Integer T, Integer W = 50, Integer H = 50) {
    auto* P = new TPanel(Box->Owner());
    P->SetBounds(L, T, W, H);
    P->SetParent(Box);
    return P;
  }
};

TEST_F(Scrolling, RangesFollowTheChildrenAsTheyComeMoveAndGo) {
  TScrollBox* Box = NewBox();
  EXPECT_FALSE(ScrollBarVisible(Box->Handle(), SB_VERT));
  EXPECT_EQ(Box->ClientWidth(), 100) << "no bar while everything fits";
  TPanel* Low = Child(Box, 10, 150);
  // The range is the farthest bottom edge among the children: top 150 plus height 50 gives 200.
  EXPECT_EQ(Box->VertScrollBar()->ScrollRange(), 200);
  EXPECT_TRUE(Box->VertScrollBar()->IsScrollBarVisible());
  EXPECT_TRUE(ScrollBarVisible(Box->Handle(), SB_VERT));
  EXPECT_FALSE(ScrollBarVisible(Box->Handle(), SB_HORZ));
  EXPECT_LT(Box->ClientWidth(), 100) << "the vertical bar takes room from the client area";
  SCROLLINFO SI;
  SI.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(Box->Handle(), SB_VERT, SI));
  // nMax is the last position inside the range, not its length, so a range of 200 is reported as
  // 199.
  EXPECT_EQ(SI.nMax, 199);
  EXPECT_EQ(SI.nPage, static_cast<Cardinal>(Box->ClientHeight()));
  // Moved up into view: the bar goes.
  Low->SetTop(20);
  EXPECT_EQ(Box->VertScrollBar()->ScrollRange(), 70);
  EXPECT_FALSE(ScrollBarVisible(Box->Handle(), SB_VERT));
  // A wide child brings the horizontal bar.
  TPanel* Wide = Child(Box, 0, 0, 300, 20);
  EXPECT_EQ(Box->HorzScrollBar()->ScrollRange(), 300);
  EXPECT_TRUE(ScrollBarVisible(Box->Handle(), SB_HORZ));
  // Scrolling moves the children; the position stops at the end.
  Box->HorzScrollBar()->SetPosition(1000);
  // The largest position leaves the last client-width of the range in view. With a client width of
  // 100 that is 300 - 100 = 200, so the request for 1000 stops there.
  const Integer End = 300 - Box->ClientWidth();
  EXPECT_EQ(Box->HorzScrollBar()->Position(), End);
  // Left and Top are relative to the visible client area, so scrolling by End subtracts End from
  // each child: the panel put at 10 now reports 10 - End.
  EXPECT_EQ(Wide->Left(), -End);
  EXPECT_EQ(Low->Left(), 10 - End);
  EXPECT_EQ(GetScrollPos(Box->Handle(), SB_HORZ), End);
  // The wide child gone, the range shrinks and takes the position back.
  delete Wide;
  // Only the panel with its right edge at 10 + 50 = 60 is left. That fits in the box, so no
  // position but 0 remains valid and the children must be shifted back.
  EXPECT_EQ(Box->HorzScrollBar()->Position(), 0);
  EXPECT_EQ(Low->Left(), 10) << "the remaining child is where it was put";
  EXPECT_FALSE(ScrollBarVisible(Box->Handle(), SB_HORZ));
}

// The panel's bottom edge is 400 + 50 = 450, far enough that none of the steps before SB_BOTTOM is
// cut short by the end of the range.
TEST_F(Scrolling, ScrollMessagesAndTheWheelMoveByTheirSteps) {
  TScrollBox* Box = NewBox();
  TPanel* Low = Child(Box, 0, 400);
  Box->VertScrollBar()->SetIncrement(10);
  const struct {
    Word Code;
    Integer Pos;  // expected position after the message
  } Steps[] = {{SB_LINEDOWN, 10}, {SB_LINEDOWN, 20}, {SB_LINEUP, 10}, {SB_PAGEDOWN, 10 + 100}, {SB_TOP, 0}};
  // Positions accumulate from one message to the next, so the order of the table matters. The page
  // step starts at 10 and adds the full client height of 100, giving 110.
  for (const auto& S : Steps) {
    Box->Perform(WM_VSCROLL, MAKEWPARAM(S.Code, 0), 0);
    EXPECT_EQ(Box->VertScrollBar()->Position(), S.Pos) << "code " << S.Code;
    EXPECT_EQ(Low->Top(), 400 - S.Pos);
  }
  Box->Perform(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
  EXPECT_EQ(Box->VertScrollBar()->Position(), 450 - Box->ClientHeight());
  // Back to the start, because at the bottom a wheel turn downwards could not move the box any
  // further.
  Box->VertScrollBar()->SetPosition(0);
  Box->SetFocus();  // the wheel goes to the focused control
  SendMouseInput(WM_MOUSEMOVE, Box->ClientToScreen({5, 5}));
  SendMouseInput(WM_MOUSEWHEEL, Box->ClientToScreen({5, 5}), 0, -WHEEL_DELTA);
  // One notch of -WHEEL_DELTA goes down by three increments of 10, hence 30.
  EXPECT_EQ(Box->VertScrollBar()->Position(), 30) << "a wheel notch scrolls three steps";
}

// The bar properties come before Panel1 in the text, so when Position = 40 is read the box has no
// child and no range to scroll in. The value has to be kept until the children are loaded, or it
// would be clamped to 0.
TEST_F(Scrolling, StoredScrollBarsReadBackWithTheirPosition) {
  TStringStream Text(R"(object ScrollForm: TForm
  Left = 0
  Top = 0
  Width = 300
  Height = 300
  object ScrollBox1: TScrollBox
    Left = 0
    Top = 0
    Width = 100
    Height = 100
    BorderStyle = bsNone
    HorzScrollBar.Visible = False
    VertScrollBar.ButtonSize = 12
    VertScrollBar.Increment = 20
    VertScrollBar.Position = 40
    VertScrollBar.Size = 14
    VertScrollBar.Style = ssFlat
    object Panel1: TPanel
      Left = 0
      Top = 250
      Width = 150
      Height = 50
    end
  end
end
)");
  TMemoryStream Binary;
  ObjectTextToBinary(&Text, &Binary);
  // Writing left the stream at its end; the reader needs it at the start.
  Binary.SetPosition(0);
  auto* F = new TForm(nullptr);
  FForms.push_back(F);
  ReadComponent(&Binary, F);
  auto* Box = dynamic_cast<TScrollBox*>(F->FindComponent("ScrollBox1"));
  auto* Panel = dynamic_cast<TPanel*>(F->FindComponent("Panel1"));
  ASSERT_TRUE(Box && Panel);
  TControlScrollBar* V = Box->VertScrollBar();
  EXPECT_EQ(V->ButtonSize(), 12);
  EXPECT_EQ(V->Size(), 14);
  EXPECT_EQ(V->Style(), ssFlat);
  EXPECT_EQ(V->Increment(), 20);
  EXPECT_EQ(V->Position(), 40) << "applied once the children were there";
  // The stored top of 250 is the unscrolled one; with the position at 40 the panel shows at 250 -
  // 40 = 210.
  EXPECT_EQ(Panel->Top(), 210);
  EXPECT_FALSE(Box->HorzScrollBar()->IsScrollBarVisible()) << "hidden, though the child is wider";
}

TEST_F(Scrolling, FilteredPeekTakesOnlyWhatPassesAndKeepsTheRestInOrder) {
  TForm* F = NewForm();
  F->Show();
  auto* Panel = new TPanel(F);
  Panel->SetParent(F);
  TForm* Other = NewForm();
  Other->Show();
  Application->ProcessMessages();
  MSG M;
  // Showing the forms may leave messages behind. The queue is emptied first because the counts
  // below are exact.
  while (PeekMessage(M, true)) {
  }
  HWND A = F->Handle(), B = Other->Handle(), Kid = Panel->Handle();
  PostMessage(A, WM_USER + 1);
  PostMessage(Kid, WM_LBUTTONDOWN);
  PostMessage(B, WM_RBUTTONDOWN);
  PostMessage(A, WM_USER + 2);
  PostQuitMessage(3);
  PostMessage(A, WM_MBUTTONDBLCLK);
  PostMessage(A, WM_MOUSEWHEEL);  // past the button range

  // PM_NOREMOVE leaves it where it is.
  ASSERT_TRUE(PeekMessage(M, nullptr, WM_LBUTTONDOWN, WM_MBUTTONDBLCLK, PM_NOREMOVE));
  EXPECT_EQ(M.message, static_cast<UINT>(WM_LBUTTONDOWN));
  // All seven posted messages are still queued, so the peek above removed nothing.
  EXPECT_EQ(QueuedMessageCount(), 7u);
  // By window: its own and its children's messages only.
  ASSERT_TRUE(PeekMessage(M, B, 0, 0, PM_REMOVE));
  // This message was third in the queue. The two ahead of it belong to the other form and its
  // panel, and are passed over without being lost or reordered.
  EXPECT_EQ(M.message, static_cast<UINT>(WM_RBUTTONDOWN));
  std::vector<UINT> Taken;
  while (PeekMessage(M, nullptr, WM_LBUTTONDOWN, WM_MBUTTONDBLCLK, PM_REMOVE | PM_NOYIELD)) Taken.push_back(M.message);
  // The right-button message also lies in this range but was already taken by the peek on B.
  EXPECT_EQ(Taken, (std::vector<UINT>{WM_LBUTTONDOWN, WM_QUIT, WM_MBUTTONDBLCLK})) << "the quit message passes any range";
  std::vector<UINT> Left;
  while (PeekMessage(M, A, 0, 0, PM_REMOVE)) Left.push_back(M.message);
  // What no filter matched comes out in posting order, and the count of 0 below shows that nothing
  // else stayed behind.
  EXPECT_EQ(Left, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_MOUSEWHEEL}));
  EXPECT_EQ(QueuedMessageCount(), 0u);
}

TEST_F(Scrolling, ACursorSetToNullIsUnregistered) {
  auto Image = TDibImage::Create(16, 16, 32);
  HCURSOR Custom = CreateCursorFromImage(*Image, {0, 0});
  ASSERT_NE(Custom, nullptr);
  // An id with no stock shape behind it, in contrast to crCross, so the two show different
  // fallbacks once the custom cursor is removed.
  const TCursor Own = 7;
  Screen->SetCursors(Own, Custom);
  Screen->SetCursors(crCross, Custom);
  EXPECT_EQ(Screen->Cursors(Own), Custom);
  EXPECT_EQ(Screen->Cursors(crCross), Custom);
  Screen->SetCursors(Own, nullptr);
  Screen->SetCursors(crCross, nullptr);
  EXPECT_EQ(CursorStockId(Screen->Cursors(Own)), static_cast<NativeUInt>(IDC_ARROW)) << "an unknown id shows the arrow";
  EXPECT_EQ(CursorStockId(Screen->Cursors(crCross)), static_cast<NativeUInt>(IDC_CROSS))
      << "a stock id gets its own shape back";
  Screen->SetCursors(Own, nullptr);  // unregistering twice is harmless
  // The handle was registered under two ids and is still the test's to destroy. This comes last,
  // when neither id refers to it any more.
  DestroyCursor(Custom);
}

// Both kinds of control are covered: a panel, which can have a window of its own, and a paint box,
// which draws on its parent's. Text metrics must come from somewhere other than a window's device
// context, since asking for a handle would create the window.
TEST_F(Scrolling, MeasuringBeforeAWindowExistsCreatesNone) {
  auto* F = CreateForm<TForm>(nullptr);
  FForms.push_back(F);
  F->SetBounds(100, 100, 200, 150);
  auto* Box = new TPaintBox(F);
  Box->SetParent(F);
  auto* Panel = new TPanel(F);
  Panel->SetBounds(0, 0, 60, 40);
  Panel->SetParent(F);
  EXPECT_GT(Panel->Canvas()->TextWidth("Wide text"), Panel->Canvas()->TextWidth("W"));
  EXPECT_GT(Box->Canvas()->TextHeight("Wg"), 0);
  EXPECT_FALSE(Panel->HandleAllocated());
  EXPECT_FALSE(F->HandleAllocated()) << "measuring left the form without a window";
  // Once the windows exist the same canvases draw on them.
  F->Show();
  Application->ProcessMessages();
  Panel->Canvas()->Brush()->SetColor(clRed);
  Panel->Canvas()->FillRect({0, 0, 10, 10});
  // The sample at (5, 5) lies inside the 10 x 10 square just filled, so it is red only if the
  // canvas used earlier for measuring now reaches the panel's window.
  EXPECT_EQ(PixelAt(CaptureControlImage(Panel), 5, 5), static_cast<COLORREF>(ColorToRGB(clRed)));
}

}  // namespace

// The application: exceptions reaching the loop, posted message order,
// timers, hints, message boxes and the hooks.
#include "ControlsTestSupport.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/ScreenImage.h"
#include "platform/controls/StdCtrls.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using App = ControlsTest;

TEST_F(App, ExceptionInAClickHandlerIsShownAndTheProgramGoesOn) {
  TForm* F = NewForm();
  Application->SetTitle("Brantel");
  auto* Box = new TPaintBox(F);
  Box->SetParent(F);
  Box->SetBounds(0, 0, 50, 50);
  int Clicks = 0;
  // One handler serves both clicks: it throws while this is true and returns normally afterwards,
  // so a count of 2 proves that the box still gets clicks after the exception.
  bool Fail = true;
  Box->SetOnClick([&](TObject*) {
    ++Clicks;
    if (Fail) throw EConvertError("'abc' is not a valid number");
  });
  F->Show();
  Click(Box, 10, 10);
  ASSERT_EQ(ShownDialogs().size(), 1u);
  EXPECT_EQ(ShownDialogs()[0].Kind, "MessageBox");
  // The box shows the exception's text with a full stop added, which the thrown message does not
  // have.
  EXPECT_EQ(ShownDialogs()[0].Text, "'abc' is not a valid number.");
  EXPECT_EQ(ShownDialogs()[0].Caption, "Brantel");
  Fail = false;
  Click(Box, 10, 10);
  EXPECT_EQ(Clicks, 2);
  // A silent abort shows nothing; OnException takes over when assigned.
  Box->SetOnClick([](TObject*) { Abort(); });
  Click(Box, 10, 10);
  EXPECT_EQ(ShownDialogs().size(), 1u);
  std::string Seen;
  Application->SetOnException([&](TObject*, Exception& E) { Seen = E.Message(); });
  Box->SetOnClick([](TObject*) { throw Exception("handled elsewhere"); });
  Click(Box, 10, 10);
  // The handler writes to a local string, so it has to be taken off before that string goes out of
  // scope.
  Application->SetOnException(nullptr);
  EXPECT_EQ(Seen, "handled elsewhere");
  EXPECT_EQ(ShownDialogs().size(), 1u);
}

TEST_F(App, PostedMessagesRunFromTheLoopInOrder) {
  std::vector<int> Order;
  // Declared before the handler is made, because the handler captures it by reference and posts to
  // its own window once the handle has been stored.
  HWND W = nullptr;
  W = AllocateHWnd([&](TMessage& M) {
    // Messages below WM_USER are ignored, so that only the test's own numbers reach the list.
    if (M.Msg < WM_USER) return;
    Order.push_back(static_cast<int>(M.Msg - WM_USER));
    if (M.Msg == WM_USER + 2) {
      PostMessage(W, WM_USER + 9);          // after the ones already queued
      SendMessage(W, WM_USER + 5);          // now
    }
  });
  PostMessage(W, WM_USER + 1);
  PostMessage(W, WM_USER + 2);
  PostMessage(W, WM_USER + 3);
  EXPECT_TRUE(Order.empty());
  Application->ProcessMessages();
  // While 2 is handled, 9 is queued behind the waiting 3, but the sent 5 runs at once inside the
  // handler. That gives 1, 2, 5, then 3, then 9.
  EXPECT_EQ(Order, (std::vector<int>{1, 2, 5, 3, 9}));
  EXPECT_EQ(QueuedMessageCount(), 0u);
  // Messages for a window that went away are dropped.
  PostMessage(W, WM_USER + 4);
  // Message 4 is still queued when its window goes, so the list stays at five entries. Posting to
  // the dead handle afterwards is refused outright.
  DeallocateHWnd(W);
  Application->ProcessMessages();
  EXPECT_EQ(Order.size(), 5u);
  EXPECT_FALSE(PostMessage(W, WM_USER + 4));
}

TEST_F(App, ThePaintOnlyPumpLeavesPostedCommandsForLater) {
  // A long task pumps this way: windows are painted, but nothing the user
  // or the program queued runs before the task is over.
  std::vector<int> Order;
  HWND W = AllocateHWnd([&](TMessage& M) {
    if (M.Msg >= WM_USER) Order.push_back(static_cast<int>(M.Msg - WM_USER));
  });
  TForm* F = NewForm();
  F->Show();
  PostMessage(W, WM_USER + 1);
  EXPECT_FALSE(Application->ProcessPaintMessages()) << "no Escape was pressed";
  EXPECT_TRUE(Order.empty());
  // The command is not only unhandled but still in the queue, which is why the full pump below can
  // deliver it.
  EXPECT_EQ(QueuedMessageCount(), 1u);
  Application->ProcessMessages();
  EXPECT_EQ(Order, (std::vector<int>{1}));
  DeallocateHWnd(W);
}

TEST_F(App, ThePaintOnlyPumpPutsWhatItPaintedOnTheScreen) {
  // The task goes on at once after the pump: what the windows painted must
  // be on the display by then, not wait for the loop.
  TForm* F = NewForm();
  auto* P = new TPanel(F);
  P->SetParent(F);
  P->SetBounds(10, 10, 100, 60);
  P->SetColor(clWhite);
  F->Show();
  Application->ProcessMessages();
  // Samples the middle of the 100 by 60 panel as the display has it, not as the control would
  // paint it now. The mask leaves the 24 colour bits for the comparison.
  auto Shown = [&] { return GetWindowScreenImage(P->Handle())->GetColor(50, 30) & 0xFFFFFF; };
  ASSERT_EQ(Shown(), static_cast<Cardinal>(ColorToRGB(clWhite)));
  P->SetColor(clRed);
  // Nothing else is pumped between the colour change and the check, so the red can only have
  // reached the display through this call.
  EXPECT_FALSE(Application->ProcessPaintMessages());
  EXPECT_EQ(Shown(), static_cast<Cardinal>(ColorToRGB(clRed)));
}

TEST_F(App, TimersDeliverTimerMessagesUntilKilled) {
  int Ticks = 0;
  HWND W = AllocateHWnd([&](TMessage& M) {
    if (M.Msg == WM_TIMER && M.WParam == 7) ++Ticks;
  });
  // The identifier asked for comes back as the result and arrives again as WParam, which is what
  // the handler filters on.
  ASSERT_EQ(SetTimer(W, 7, 5), 7u);
  EXPECT_TRUE(PumpUntil([&] { return Ticks >= 3; }));
  EXPECT_TRUE(KillTimer(W, 7));
  const int At = Ticks;
  // The condition never holds, so this pumps until its limit runs out and gives a timer that
  // survived the chance to tick again.
  PumpUntil([] { return false; }, 60);
  EXPECT_EQ(Ticks, At);
  EXPECT_FALSE(KillTimer(W, 7));
  DeallocateHWnd(W);

  TTimer T(nullptr);
  int Fired = 0;
  T.SetInterval(5);
  T.SetOnTimer([&](TObject* Sender) {
    EXPECT_EQ(Sender, &T);
    // The timer is switched off from inside its own event. The count must then stay at exactly 2
    // through the further pumping below.
    if (++Fired == 2) T.SetEnabled(false);
  });
  EXPECT_TRUE(PumpUntil([&] { return Fired >= 2; }));
  PumpUntil([] { return false; }, 40);
  EXPECT_EQ(Fired, 2);
}

TEST_F(App, NoHintCoversAnOpenDropDownList) {
  TForm* F = NewForm();
  auto* Box = new TPaintBox(F);
  Box->SetParent(F);
  // The box lies below the combo, from 60 down to 100, while the combo ends at 31, so the list
  // drops over the point where the hint is asked for.
  Box->SetBounds(10, 60, 80, 40);
  Box->SetHint("Pick a role");
  Box->SetShowHint(true);
  auto* Combo = new TComboBox(F);
  Combo->SetParent(F);
  Combo->SetBounds(10, 10, 80, 21);
  Combo->Items()->Add("None");
  Combo->Items()->Add("line");
  F->Show();
  const TPoint P = ScreenOf(Box, 5, 5);
  Application->ActivateHint(P);
  ASSERT_TRUE(Application->HintShowing());
  Combo->SetDroppedDown(true);  // its list opens over the box
  EXPECT_FALSE(Application->HintShowing());
  // Opening the list hid the hint already on show; this asks again at the same point to check that
  // a new one is refused while the list is open.
  Application->ActivateHint(P);
  EXPECT_FALSE(Application->HintShowing());
  Combo->SetDroppedDown(false);
  Application->ActivateHint(P);
  EXPECT_TRUE(Application->HintShowing());
  Application->CancelHint();
}

TEST_F(App, HintShowsNearTheMouseWithItsLinesAndCanBeVetoed) {
  TForm* F = NewForm();
  auto* Box = new TPaintBox(F);
  Box->SetParent(F);
  Box->SetBounds(10, 10, 80, 40);
  // The bar splits the hint: the part before it goes into the hint window, line break included,
  // and the part after it is the long text.
  Box->SetHint("First line\nSecond line|Status text");
  Box->SetShowHint(true);
  F->Show();
  const TPoint P = ScreenOf(Box, 5, 5);
  Application->ActivateHint(P);
  ASSERT_TRUE(Application->HintShowing());
  THintWindow* H = Application->HintWindow();
  EXPECT_EQ(H->Caption(), "First line\nSecond line");
  {
    // The hint paints its own background and its text.
    Application->ProcessMessages();
    auto Img = CaptureControlImage(H);
    ASSERT_TRUE(Img);
    Integer Back = 0, Ink = 0;
    // Two pixels are left out on each side so that the window's edge is not counted. Pixels that
    // are neither exact colour, such as blended glyph edges, count for neither side.
    for (Integer Y = 2; Y < Img->Height - 2; ++Y)
      for (Integer X = 2; X < Img->Width - 2; ++X) {
        const COLORREF C = Img->GetColor(X, Y);
        if (C == static_cast<COLORREF>(ColorToRGB(clInfoBk))) ++Back;
        else if (C == static_cast<COLORREF>(ColorToRGB(clInfoText))) ++Ink;
      }
    EXPECT_GT(Back, Ink);
    EXPECT_GT(Ink, 20);
  }
  // The height with two lines is kept so that the one-line hint can be shown to shrink the same
  // window.
  const Integer TwoLines = H->Height();
  Box->SetHint("One line");
  Application->ActivateHint(P);
  EXPECT_LT(H->Height(), TwoLines);
  EXPECT_GT(H->Top(), P.Y);
  Application->CancelHint();
  EXPECT_FALSE(Application->HintShowing());
  Application->SetOnShowHint([](std::string& S, bool& CanShow, THintInfo& Info) {
    // The veto is decided before the mark is appended; the other way round the text would be
    // "veto!" and the comparison would never match. The changed string is what the window shows.
    CanShow = S != "veto";
    S += "!";
    Info.HintColor = clYellow;
  });
  Application->ActivateHint(P);
  EXPECT_EQ(H->Caption(), "One line!");
  EXPECT_EQ(H->Color(), clYellow);
  Box->SetHint("veto");
  Application->ActivateHint(P);
  EXPECT_FALSE(Application->HintShowing());
  Application->SetOnShowHint(nullptr);
}

TEST_F(App, HintAppearsAfterThePauseAndTheLongHintGoesToOnHint) {
  TForm* F = NewForm();
  auto* Box = new TPaintBox(F);
  Box->SetParent(F);
  Box->SetBounds(10, 10, 80, 40);
  Box->SetHint("Short|Long text");
  Box->SetShowHint(true);
  F->Show();
  std::string StatusText;
  Application->SetOnHint([&](TObject*) { StatusText = Application->Hint(); });
  // A short pause keeps the wait brief, yet the hint still has to come from the pump and not from
  // the mouse move itself.
  Application->SetHintPause(10);
  // The mouse is first put on the form outside the box, so that the next move really enters the
  // box.
  SendMouseInput(WM_MOUSEMOVE, ScreenOf(F, 300, 200));
  SendMouseInput(WM_MOUSEMOVE, ScreenOf(Box, 5, 5));
  // The long text is reported as soon as the mouse enters, while the hint window still waits for
  // its pause.
  EXPECT_EQ(StatusText, "Long text");
  EXPECT_FALSE(Application->HintShowing());
  EXPECT_TRUE(PumpUntil([] { return Application->HintShowing(); }));
  EXPECT_EQ(Application->HintWindow()->Caption(), "Short");
  SendMouseInput(WM_LBUTTONDOWN, ScreenOf(Box, 5, 5), MK_LBUTTON);  // a click hides it
  EXPECT_FALSE(Application->HintShowing());
  SendMouseInput(WM_LBUTTONUP, ScreenOf(Box, 5, 5));
  Application->SetOnHint(nullptr);
  // The pause belongs to the application object and not to the form, so the short one is replaced
  // before the test ends.
  Application->SetHintPause(500);
}

TEST_F(App, MessageBoxTakesQueuedAnswersThenItsDefaultButton) {
  // Only one answer is queued. The first box uses it up and returns No, the second falls back to
  // its first button, Yes, and the third to its second button, No.
  QueueDialogAnswer(IDNO);
  EXPECT_EQ(Application->MessageBox("Save changes?", "Survey", MB_YESNOCANCEL), IDNO);
  EXPECT_EQ(Application->MessageBox("Save changes?", "Survey", MB_YESNOCANCEL), IDYES);
  EXPECT_EQ(Application->MessageBox("Delete?", "Survey", MB_YESNO | MB_DEFBUTTON2), IDNO);
  ASSERT_EQ(ShownDialogs().size(), 3u);
  EXPECT_EQ(ShownDialogs()[0].Text, "Save changes?");
}

// The hooks: what a client of the application-wide hooks is told.
std::vector<std::string>* HookLog = nullptr;
// Hook procedures are plain functions and cannot capture, so the handles they pass to the next
// hook, like the log pointer, live at namespace scope.
HHOOK CallWndHook = nullptr, CbtHook = nullptr, GetMsgHook = nullptr;
// For this hook L points to the message being sent. WM_ACTIVATEAPP carries a nonzero wParam when
// the application becomes active and zero when it loses activation.
LRESULT CALLBACK_CallWnd(Integer Code, WPARAM W, LPARAM L) {
  const auto* C = reinterpret_cast<const CWPSTRUCT*>(L);
  if (Code == HC_ACTION && C->message == WM_WINDOWPOSCHANGED) HookLog->push_back("pos");
  if (Code == HC_ACTION && C->message == WM_ACTIVATEAPP) HookLog->push_back(C->wParam ? "app on" : "app off");
  return CallNextHookEx(CallWndHook, Code, W, L);
}
LRESULT CALLBACK_Cbt(Integer Code, WPARAM W, LPARAM L) {
  if (Code == HCBT_DESTROYWND) HookLog->push_back("destroy");
  return CallNextHookEx(CbtHook, Code, W, L);
}
// Here L points to a message taken from the queue, so a mouse move is logged from its retrieval.
LRESULT CALLBACK_GetMsg(Integer Code, WPARAM W, LPARAM L) {
  if (Code == HC_ACTION && reinterpret_cast<const MSG*>(L)->message == WM_MOUSEMOVE) HookLog->push_back("move");
  return CallNextHookEx(GetMsgHook, Code, W, L);
}

TEST_F(App, HooksHearOfMovesActivationMouseAndDestruction) {
  std::vector<std::string> Log;
  // Must be set before the hooks are installed, since the procedures use the pointer without
  // testing it.
  HookLog = &Log;
  TForm* F = NewForm();
  F->Show();
  // The form is already visible at this point, so its creation and first showing leave no entries
  // in the log.
  CallWndHook = SetWindowsHookEx(WH_CALLWNDPROC, CALLBACK_CallWnd, 0, GetCurrentThreadId());
  CbtHook = SetWindowsHookEx(WH_CBT, CALLBACK_Cbt, 0, GetCurrentThreadId());
  GetMsgHook = SetWindowsHookEx(WH_GETMESSAGE, CALLBACK_GetMsg, 0, GetCurrentThreadId());
  F->SetLeft(F->Left() + 10);
  SendMouseInput(WM_MOUSEMOVE, ScreenOf(F, 5, 5));
  SetApplicationActive(false);
  SetApplicationActive(true);
  // This window exists only to be destroyed; it gives the last entry in the expected list.
  HWND W = AllocateHWnd(nullptr);
  DestroyWindow(W);
  // Every top-level window hears of the activation: keep one of each in a row.
  Log.erase(std::unique(Log.begin(), Log.end()), Log.end());
  EXPECT_EQ(Log, (std::vector<std::string>{"pos", "move", "app off", "app on", "destroy"}));
  EXPECT_TRUE(UnhookWindowsHookEx(CallWndHook));
  EXPECT_TRUE(UnhookWindowsHookEx(CbtHook));
  EXPECT_TRUE(UnhookWindowsHookEx(GetMsgHook));
  EXPECT_FALSE(UnhookWindowsHookEx(GetMsgHook));
  Log.clear();
  // The same kind of move that logged "pos" before must now leave the log empty.
  F->SetLeft(F->Left() + 10);
  EXPECT_TRUE(Log.empty());
  // The log is a local, so the pointer is cleared, and only after the hooks that write through it
  // are gone.
  HookLog = nullptr;
}

TEST_F(App, ScrollBarsKeepTheirInfoAndTakeFromTheClientArea) {
  TForm* F = NewForm();
  auto* C = new TCustomControl(F);
  C->SetParent(F);
  C->SetBounds(0, 0, 200, 100);
  F->Show();
  const Integer Before = C->ClientWidth();
  SCROLLINFO Si;
  Si.fMask = SIF_ALL;
  Si.nMin = 0;
  Si.nMax = 99;
  Si.nPage = 10;
  Si.nPos = 200;  // beyond the end: clamped
  // The last position is the one that shows the final page: 99 - 10 + 1 = 90, so the 200 asked for
  // comes back as 90.
  EXPECT_EQ(SetScrollInfo(C->Handle(), SB_VERT, Si, true), 90);
  EXPECT_TRUE(ScrollBarVisible(C->Handle(), SB_VERT));
  EXPECT_EQ(C->ClientWidth(), Before - GetSystemMetrics(SM_CXVSCROLL));
  SCROLLINFO Out;
  Out.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(C->Handle(), SB_VERT, Out));
  EXPECT_EQ(Out.nMax, 99);
  EXPECT_EQ(Out.nPage, 10u);
  EXPECT_EQ(Out.nPos, 90);
  Si.nMax = 5;  // everything fits: the bar goes
  // The range 0 to 5 holds six units, fewer than the page of 10. The only position left is 0, and
  // the client area gets the bar's width back.
  EXPECT_EQ(SetScrollInfo(C->Handle(), SB_VERT, Si, true), 0);
  EXPECT_FALSE(ScrollBarVisible(C->Handle(), SB_VERT));
  EXPECT_EQ(C->ClientWidth(), Before);
}

TEST_F(App, NormalizingTopMostsIsCountedAndPutsThemBack) {
  TForm* Top = NewForm(50, 50, 100, 100);
  Top->SetFormStyle(fsStayOnTop);
  Top->Show();
  TForm* Plain = NewForm(300, 50, 100, 100);
  Plain->Show();
  // Reads the style from the window itself, because the form's own style property does not show
  // whether it is normalized for the moment.
  auto TopMost = [](TForm* F) { return (GetWindowExStyle(F->Handle()) & WS_EX_TOPMOST) != 0; };
  ASSERT_TRUE(TopMost(Top));
  Application->NormalizeTopMosts();
  // The second call raises the level to 2. The first restore brings it to 1 and changes nothing;
  // the second reaches 0 and puts the form back on top.
  Application->NormalizeTopMosts();
  EXPECT_FALSE(TopMost(Top));
  Application->RestoreTopMosts();
  EXPECT_FALSE(TopMost(Top)) << "the outer call still holds";
  Application->RestoreTopMosts();
  EXPECT_TRUE(TopMost(Top));
  // Restoring touches only what was topmost before, so the ordinary form must not gain the style.
  EXPECT_FALSE(TopMost(Plain));
  Application->RestoreTopMosts();  // unmatched: nothing happens
  EXPECT_EQ(Application->TopMostLevel(), 0);
  EXPECT_TRUE(TopMost(Top));
}

TEST_F(App, FlashWindowSwapsTheCaptionLookAndReportsTheOldOne) {
  TForm* Owner = NewForm();
  Owner->Show();
  TForm* Other = NewForm(600, 100, 100, 100);
  Other->Show();
  // Activating the other form gives the first one an inactive caption, the starting point for the
  // results below.
  SetActiveWindow(Other->Handle());
  const HWND W = Owner->Handle();
  // Each call returns the look from before it. Inverting three times gives false, true, false and
  // leaves the caption looking active, so the first call with false returns true and the next one
  // false.
  EXPECT_FALSE(FlashWindow(W, true)) << "inactive before";
  EXPECT_TRUE(FlashWindow(W, true)) << "looked active after the first flash";
  EXPECT_FALSE(FlashWindow(W, true));
  EXPECT_TRUE(FlashWindow(W, false));
  EXPECT_FALSE(FlashWindow(W, false)) << "back to its real, inactive look";
  SetActiveWindow(W);
  EXPECT_TRUE(FlashWindow(W, false));
  EXPECT_FALSE(FlashWindow(nullptr, true));
}

}  // namespace

namespace {
// Pixels of a colour down the middle of a window's right-hand vertical bar.
Integer ColouredInVerticalBar(HWND Wnd, Integer BarWidth, COLORREF Colour) {
  // The frame image is needed because the scroll bar lies outside the client area.
  auto Img = GetWindowFrameImage(Wnd);
  Integer N = 0;
  // Walks one column through the middle of the bar. In an image 200 wide that is x = 191 for a bar
  // of 17 and x = 184 for one of 30.
  for (Integer Y = 0; Y < Img->Height; ++Y)
    if (Img->GetColor(Img->Width - BarWidth / 2 - 1, Y) == Colour) ++N;
  return N;
}
}  // namespace

TEST_F(App, FlatScrollBarsTakeTheirStyleColourAndWidthOnlyAfterInitialising) {
  TForm* F = NewForm();
  auto* C = new TCustomControl(F);
  C->SetParent(F);
  C->SetBounds(0, 0, 200, 120);
  F->Show();
  SCROLLINFO Si;
  Si.fMask = SIF_ALL;
  Si.nMax = 99;
  Si.nPage = 10;
  SetScrollInfo(C->Handle(), SB_VERT, Si, true);
  // Measured with the ordinary bar showing, so later widths differ only by the change in the bar.
  const Integer Regular = C->ClientWidth();
  const COLORREF Red = RGB(255, 0, 0);
  // Until the window has flat bars the properties are refused.
  EXPECT_FALSE(FlatSB_SetScrollProp(C->Handle(), WSB_PROP_VBKGCOLOR, Red, true));
  EXPECT_EQ(ColouredInVerticalBar(C->Handle(), 17, Red), 0);

  ASSERT_TRUE(InitializeFlatSB(C->Handle()));
  EXPECT_TRUE(FlatSB_SetScrollProp(C->Handle(), WSB_PROP_VSTYLE, FSB_FLAT_MODE, true));
  EXPECT_TRUE(FlatSB_SetScrollProp(C->Handle(), WSB_PROP_VBKGCOLOR, Red, true));
  EXPECT_TRUE(FlatSB_SetScrollProp(C->Handle(), WSB_PROP_CXVSCROLL, 30, true));
  EXPECT_FALSE(FlatSB_SetScrollProp(C->Handle(), WSB_PROP_CXVSCROLL, 0, true)) << "no bar of no width";
  // The bar grew from 17 to 30, which takes 13 more from the client area. The refused width of 0
  // has left the 30 in place.
  EXPECT_EQ(C->ClientWidth(), Regular - 13);
  // The track below the thumb shows the colour over the bar's new width.
  EXPECT_GT(ColouredInVerticalBar(C->Handle(), 30, Red), 40);
  NativeInt Mode = -1;
  ASSERT_TRUE(FlatSB_GetScrollProp(C->Handle(), WSB_PROP_VSTYLE, &Mode));
  EXPECT_EQ(Mode, FSB_FLAT_MODE);

  // The flat calls work on the window's own bar.
  Si.fMask = SIF_POS;
  // With only SIF_POS in the mask the range and page stay as set earlier, so 40 lies within the
  // allowed 0 to 90.
  Si.nPos = 40;
  FlatSB_SetScrollInfo(C->Handle(), SB_VERT, Si, true);
  EXPECT_EQ(GetScrollPos(C->Handle(), SB_VERT), 40);
  FlatSB_ShowScrollBar(C->Handle(), SB_VERT, false);
  EXPECT_FALSE(ScrollBarVisible(C->Handle(), SB_VERT));
  // The bar has to be back before the flat look is removed, because the width compared below was
  // measured with a bar showing.
  FlatSB_ShowScrollBar(C->Handle(), SB_VERT, true);

  ASSERT_TRUE(UninitializeFlatSB(C->Handle()));
  EXPECT_EQ(C->ClientWidth(), Regular);
  EXPECT_EQ(ColouredInVerticalBar(C->Handle(), 17, Red), 0);
}

TEST_F(App, TheYieldingPumpStopsOnInputAndHandsItOnAfterwards) {
  // A task the user need not wait for: a key typed meanwhile answers Input
  // and reaches its window once the task is back in the loop, in order;
  // Escape answers Escape and reaches no window; without either it goes on.
  TForm* F = NewForm();
  auto* E = new TEdit(F);
  E->SetParent(F);
  E->SetBounds(10, 10, 200, 24);
  F->Show();
  Application->ProcessMessages();
  // Typed keys go to the focused control, so the edit must have the focus before any are posted.
  E->SetFocus();
  Application->ProcessMessages();
  ASSERT_EQ(E->Text(), "");
  EXPECT_EQ(Application->ProcessPaintMessagesYielding(), TApplication::TPumpAnswer::Go);
  PostWindowSystemKey('A', u"a");
  PostWindowSystemKey('B', u"b");
  EXPECT_FALSE(Application->InPaintPump());
  // The pump reports the keys without delivering them: the edit stays empty here and gets both
  // letters, in order, from the full pump.
  EXPECT_EQ(Application->ProcessPaintMessagesYielding(), TApplication::TPumpAnswer::Input);
  EXPECT_EQ(E->Text(), "") << "typed while the task ran";
  Application->ProcessMessages();
  EXPECT_EQ(E->Text(), "ab");
  PostWindowSystemEscape();
  EXPECT_EQ(Application->ProcessPaintMessagesYielding(), TApplication::TPumpAnswer::Escape);
  Application->ProcessMessages();
  // Escape was used up by the pump's answer, so the text is unchanged after the loop has run.
  EXPECT_EQ(E->Text(), "ab");
  // A call queued runs from the loop, after what waits there.
  std::vector<int> Order;
  Application->QueueCall([&] { Order.push_back(2); });
  EXPECT_TRUE(Order.empty());
  Application->ProcessMessages();
  EXPECT_EQ(Order, (std::vector<int>{2}));
}

TEST_F(App, ADragMadeWhileTheYieldingPumpRanReachesItsControlWholeAfterwards) {
  // A press, moves with the button held and a release made while a task
  // ran (posted as the window system posts them): the task learns of the
  // input at its look, and the control gets all of it once the task is
  // back in the loop, in order and at its places. A move with no button
  // held only hovers: it neither stops the task nor waits for it.
  TForm* F = NewForm(100, 100, 300, 200);
  auto* Box = new TPaintBox(F);
  Box->SetParent(F);
  Box->SetBounds(0, 0, 300, 200);
  std::vector<std::string> Seen;
  const auto Note = [&Seen](const char* What, Integer X, Integer Y) {
    Seen.push_back(std::string(What) + " " + std::to_string(X) + "," + std::to_string(Y));
  };
  Box->SetOnMouseDown([&](TObject*, TMouseButton, TShiftState, Integer X, Integer Y) { Note("down", X, Y); });
  Box->SetOnMouseMove([&](TObject*, TShiftState Shift, Integer X, Integer Y) {
    Note(Shift.Contains(ssLeft) ? "drag" : "hover", X, Y);
  });
  Box->SetOnMouseUp([&](TObject*, TMouseButton, TShiftState, Integer X, Integer Y) { Note("up", X, Y); });
  F->Show();
  Application->ProcessMessages();
  // Posted mouse input uses screen coordinates while the handlers receive the box's own, so places
  // are shifted by the box's origin on the way in.
  const TPoint Origin = Box->ClientToScreen({0, 0});
  const auto At = [&Origin](Integer X, Integer Y) { return TPoint{Origin.X + X, Origin.Y + Y}; };
  PostWindowSystemMouse(WM_MOUSEMOVE, At(5, 5));
  EXPECT_EQ(Application->ProcessPaintMessagesYielding(), TApplication::TPumpAnswer::Go);
  Application->ProcessMessages();
  // The hover move is gone even after the full pump, not just late. The streamed front() is
  // evaluated only when the check fails, so it never reads an empty list.
  EXPECT_TRUE(Seen.empty()) << Seen.front();
  PostWindowSystemMouse(WM_LBUTTONDOWN, At(10, 20), MK_LBUTTON);
  // The moves run from 30,30 for I = 1 to 130,80 for I = 6, the place where the button is then
  // released.
  for (Integer I = 1; I <= 6; ++I) PostWindowSystemMouse(WM_MOUSEMOVE, At(10 + 20 * I, 20 + 10 * I), MK_LBUTTON);
  PostWindowSystemMouse(WM_LBUTTONUP, At(130, 80));
  EXPECT_EQ(Application->ProcessPaintMessagesYielding(), TApplication::TPumpAnswer::Input);
  EXPECT_TRUE(Seen.empty()) << "handed on while the task ran: " << Seen.front();
  Application->ProcessMessages();
  const std::vector<std::string> Whole = {"down 10,20",  "drag 30,30",  "drag 50,40", "drag 70,50",
                                          "drag 90,60",  "drag 110,70", "drag 130,80", "up 130,80"};
  // Eight events went in and eight must come out: a pump that merged neighbouring moves or used
  // the latest mouse position would fail here.
  EXPECT_EQ(Seen, Whole);
}

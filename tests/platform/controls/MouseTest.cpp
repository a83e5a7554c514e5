// Mouse input: capture across a drag, clicks, graphic controls, enter and
// leave, cursors.
#include "ControlsTestSupport.h"
#include "platform/graphics/Gdi.h"

#include <string>
#include <vector>

namespace {

// Writes the mouse events it receives into Log as short strings, in order and in its own
// coordinates, so that a test compares one list with what it expects. The tests send input at
// screen points that ScreenOf makes from a control's coordinates. A press and a release don't say
// which button; only a move marks the left one.
class TMouseProbe : public TCustomControl {
  SURVEY_CLASS(TMouseProbe, TCustomControl)
public:
  explicit TMouseProbe(TComponent* AOwner) : TCustomControl(AOwner) {
    SetOnMouseDown([this](TObject*, TMouseButton, TShiftState, Integer X, Integer Y) {
      Log.push_back("down " + std::to_string(X) + "," + std::to_string(Y));
    });
    // A move with the left button held reads "move L 250,20", without it "move 10,10"; the capture
    // test tells a drag from a plain move by this.
    SetOnMouseMove([this](TObject*, TShiftState S, Integer X, Integer Y) {
      Log.push_back(std::string("move ") + (S.Contains(ssLeft) ? "L " : "") + std::to_string(X) + "," +
                    std::to_string(Y));
    });
    SetOnMouseUp([this](TObject*, TMouseButton, TShiftState, Integer X, Integer Y) {
      Log.push_back("up " + std::to_string(X) + "," + std::to_string(Y));
    });
    SetOnClick([this](TObject*) { Log.push_back("click"); });
    SetOnMouseEnter([this](TObject*) { Log.push_back("enter"); });
    SetOnMouseLeave([this](TObject*) { Log.push_back("leave"); });
  }
  std::vector<std::string> Log;
};

using Mouse_ = ControlsTest;

// The point 250,20 of the first control is 260,30 on the form, inside the second control. Without
// capture that one would log the move as "move L 60,20", which the check on its log rules out.
TEST_F(Mouse_, CaptureKeepsTheDragOnTheControlOutsideItsBounds) {
  TForm* F = NewForm();
  auto* C = new TMouseProbe(F);
  C->SetParent(F);
  C->SetBounds(10, 10, 100, 100);
  auto* Other = new TMouseProbe(F);
  Other->SetParent(F);
  Other->SetBounds(200, 10, 100, 100);
  F->Show();
  SendMouseInput(WM_LBUTTONDOWN, ScreenOf(C, 5, 5), MK_LBUTTON);
  EXPECT_TRUE(C->MouseCapture());
  EXPECT_EQ(GetCapture(), C->Handle());
  // Drops what the press logged, so that the list below starts with the drag.
  C->Log.clear();
  // Over the other control, and beyond the form: still ours, in our coordinates.
  SendMouseInput(WM_MOUSEMOVE, ScreenOf(C, 250, 20), MK_LBUTTON);
  SendMouseInput(WM_MOUSEMOVE, ScreenOf(C, 900, -60), MK_LBUTTON);
  SendMouseInput(WM_LBUTTONUP, ScreenOf(C, 900, -60));
  // Enter and leave entries are left out of the comparison, so their place in the drag isn't fixed
  // here. "click" is kept so that a click after a release outside makes the test fail.
  std::vector<std::string> Moves;
  for (const auto& E : C->Log)
    if (E.rfind("move", 0) == 0 || E.rfind("up", 0) == 0 || E == "click") Moves.push_back(E);
  EXPECT_EQ(Moves, (std::vector<std::string>{"move L 250,20", "move L 900,-60", "up 900,-60"}));
  for (const auto& E : Other->Log) EXPECT_EQ(E.find("move L"), std::string::npos) << E;
  EXPECT_FALSE(C->MouseCapture());
  EXPECT_EQ(GetCapture(), nullptr);
  // Released outside: no click. Pressed and released inside: one.
  C->Log.clear();
  Click(C, 50, 50);
  // Counts clicks rather than comparing the whole log, which also holds the moves, presses and
  // releases of the two probes' normal traffic.
  EXPECT_EQ(std::count(C->Log.begin(), C->Log.end(), "click"), 1);
}

// A paint box has no window of its own, so the form's window receives the input and passes it on
// in the box's coordinates. The box is 30 wide: a move to 100,4 reaches it only while the button
// is held.
TEST_F(Mouse_, GraphicControlGetsItsMessagesThroughItsParent) {
  TForm* F = NewForm();
  auto* Box = new TPaintBox(F);
  Box->SetParent(F);
  Box->SetBounds(50, 40, 30, 30);
  std::vector<std::string> Log;
  Box->SetOnMouseDown([&](TObject*, TMouseButton B, TShiftState, Integer X, Integer Y) {
    Log.push_back("down " + std::to_string(B) + " " + std::to_string(X) + "," + std::to_string(Y));
  });
  Box->SetOnMouseMove([&](TObject*, TShiftState, Integer X, Integer Y) {
    Log.push_back("move " + std::to_string(X) + "," + std::to_string(Y));
  });
  Box->SetOnClick([&](TObject*) { Log.push_back("click"); });
  F->Show();
  SendMouseInput(WM_RBUTTONDOWN, ScreenOf(Box, 3, 4), MK_RBUTTON);
  SendMouseInput(WM_MOUSEMOVE, ScreenOf(Box, 100, 4), MK_RBUTTON);  // captured through the form
  SendMouseInput(WM_RBUTTONUP, ScreenOf(Box, 100, 4));
  SendMouseInput(WM_MOUSEMOVE, ScreenOf(Box, 100, 4));  // released: the form's again
  // The right button logs as 1 and the left as 0. The last move, sent after the release, is
  // missing, and so is a click.
  EXPECT_EQ(Log, (std::vector<std::string>{"down 1 3,4", "move 100,4"}));
  Log.clear();
  Click(Box, 10, 10);
  // The move comes first because the mouse was last left outside the box.
  EXPECT_EQ(Log, (std::vector<std::string>{"move 10,10", "down 0 10,10", "click"}));
}

TEST_F(Mouse_, EnterAndLeaveFollowTheMouseAcrossControls) {
  TForm* F = NewForm();
  auto* A = new TMouseProbe(F);
  A->SetParent(F);
  A->SetBounds(0, 0, 50, 50);
  auto* B = new TMouseProbe(F);
  B->SetParent(F);
  B->SetBounds(60, 0, 50, 50);
  F->Show();
  SendMouseInput(WM_MOUSEMOVE, ScreenOf(A, 10, 10));
  SendMouseInput(WM_MOUSEMOVE, ScreenOf(A, 20, 10));
  // Nothing is sent at a point outside the first control before this, so its "leave" must come
  // from the move onto the second one.
  SendMouseInput(WM_MOUSEMOVE, ScreenOf(B, 10, 10));
  EXPECT_EQ(A->Log, (std::vector<std::string>{"enter", "move 10,10", "move 20,10", "leave"}));
  EXPECT_TRUE(B->MouseInClient());
  EXPECT_FALSE(A->MouseInClient());
}

TEST_F(Mouse_, DisabledControlsAreFoundOnlyWhenAsked) {
  TForm* F = NewForm();
  auto* C = new TMouseProbe(F);
  C->SetParent(F);
  C->SetBounds(10, 10, 40, 40);
  C->SetEnabled(false);
  F->Show();
  const TPoint P = ScreenOf(C, 5, 5);
  // With true the disabled control itself is found; with false the search passes it over and gives
  // the form beneath.
  EXPECT_EQ(FindDragTarget(P, true), C);
  EXPECT_EQ(FindDragTarget(P, false), F);
  C->Log.clear();
  SendMouseInput(WM_LBUTTONDOWN, P, MK_LBUTTON);
  SendMouseInput(WM_LBUTTONUP, P);
  EXPECT_TRUE(C->Log.empty());
}

TEST_F(Mouse_, CursorOfTheControlUnderTheMouseAndTheScreenOverride) {
  TForm* F = NewForm();
  auto* C = new TMouseProbe(F);
  C->SetParent(F);
  C->SetBounds(10, 10, 40, 40);
  C->SetCursor(crHandPoint);
  auto* Box = new TPaintBox(F);
  Box->SetParent(F);
  Box->SetBounds(100, 10, 40, 40);
  Box->SetCursor(crCross);
  F->Show();
  SendMouseInput(WM_MOUSEMOVE, ScreenOf(C, 5, 5));
  EXPECT_EQ(CursorStockId(GetCursor()), IDC_HAND);
  SendMouseInput(WM_MOUSEMOVE, ScreenOf(Box, 5, 5));
  EXPECT_EQ(CursorStockId(GetCursor()), IDC_CROSS);
  // This point lies on neither control, so the arrow shows that the cross doesn't stay behind.
  SendMouseInput(WM_MOUSEMOVE, ScreenOf(F, 300, 200));
  EXPECT_EQ(CursorStockId(GetCursor()), IDC_ARROW);
  // The screen's cursor wins over the hand the control asks for.
  Screen->SetCursor(crHourGlass);
  SendMouseInput(WM_MOUSEMOVE, ScreenOf(C, 5, 5));
  EXPECT_EQ(CursorStockId(GetCursor()), IDC_WAIT);
  // Screen is shared with other tests; left set, the hourglass would also hide the cursors they
  // check.
  Screen->SetCursor(crDefault);
}

TEST(Cursors, NamesAndValuesConvertBothWays) {
  const struct {
    TCursor Value;
    const char* Name;
  } Cases[] = {{crDefault, "crDefault"}, {crCross, "crCross"}, {crHandPoint, "crHandPoint"},
               {crSizeAll, "crSizeAll"}, {crNone, "crNone"}};
  for (const auto& C : Cases) {
    std::string S;
    ASSERT_TRUE(CursorToIdent(C.Value, S)) << C.Name;
    EXPECT_EQ(S, C.Name);
    Integer V = 0;
    ASSERT_TRUE(IdentToCursor(C.Name, V));
    EXPECT_EQ(V, C.Value);
  }
  // Names are matched without regard to case.
  EXPECT_EQ(StringToCursor("crhourglass"), crHourGlass);
  // A value without a name turns into its decimal text and back; text that is neither a name nor a
  // number throws.
  EXPECT_EQ(CursorToString(5), "5");
  EXPECT_EQ(StringToCursor("5"), 5);
  EXPECT_THROW(StringToCursor("crBogus"), EConvertError);
  int Count = 0;
  GetCursorValues([&](const std::string&) { ++Count; });
  // A lower bound, so that adding a name doesn't break the test.
  EXPECT_GE(Count, 21);
}

TEST(Cursors, CustomCursorFromCursorFileData) {
  // A 2 x 2 cursor file, 32-bit, hot spot (1, 0).
  std::vector<Byte> D = {0, 0, 2, 0, 1, 0,                 // directory: cursor, one image
                         2, 2, 0, 0, 1, 0, 0, 0,           // 2 x 2, hot spot x=1 y=0
                         0, 0, 0, 0, 22, 0, 0, 0};         // size (patched), offset 22
  const std::vector<Byte> Header = {40, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 1, 0, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  D.insert(D.end(), Header.begin(), Header.end());
  for (int I = 0; I < 4; ++I) D.insert(D.end(), {0, 0, 255, 255});  // red, opaque
  for (int I = 0; I < 2; ++I) D.insert(D.end(), {0, 0, 0, 0});      // the mask rows
  // The data is 22 + 40 + 16 + 8 = 86 bytes, so the image size is 64. It fits in one byte; the
  // other size bytes stay 0.
  D[14] = static_cast<Byte>(D.size() - 22);
  HCURSOR C = CreateCursorFromData(D.data(), D.size());
  ASSERT_NE(C, nullptr);
  // A cursor built from data is no stock cursor, which gives the id 0.
  EXPECT_EQ(CursorStockId(C), 0u);
  Screen->SetCursors(1, C);
  EXPECT_EQ(Screen->Cursors(1), C);
  // Truncated or foreign data gives no cursor.
  EXPECT_EQ(CreateCursorFromData(D.data(), 30), nullptr);
  // The length is whole again here, so the refusal comes from this byte alone.
  D[2] = 1;  // an icon, not a cursor
  EXPECT_EQ(CreateCursorFromData(D.data(), D.size()), nullptr);
}

}  // namespace

namespace {

// An automatic drag begins with the press, but the target hears of it only once the mouse has
// moved past the threshold. The first "over" on the target carries state 0 and the next one 2; the
// release then gives the drop before the source's end notice.
TEST_F(Mouse_, DraggingAnItemDropsItOnAControlThatAccepts) {
  TForm* F = NewForm();
  auto* Source = new TPaintBox(F);
  Source->SetParent(F);
  Source->SetBounds(0, 0, 50, 50);
  Source->SetDragMode(dmAutomatic);
  auto* Target = new TPaintBox(F);
  Target->SetParent(F);
  Target->SetBounds(100, 0, 50, 50);
  std::vector<std::string> Log;
  Target->SetOnDragOver([&](TObject*, TObject* Src, Integer X, Integer Y, TDragState State, bool& Accept) {
    Log.push_back("over " + std::to_string(State) + " " + std::to_string(X) + "," + std::to_string(Y));
    // Accepting depends on the source, and the drop needs this answer.
    Accept = Src == Source;
  });
  Target->SetOnDragDrop([&](TObject*, TObject* Src, Integer X, Integer Y) {
    Log.push_back(std::string("drop ") + (Src == Source ? "source " : "? ") + std::to_string(X) + "," +
                  std::to_string(Y));
  });
  Source->SetOnEndDrag([&](TObject*, TObject* On, Integer, Integer) {
    Log.push_back(On == Target ? "end on target" : "end nowhere");
  });
  F->Show();
  SendMouseInput(WM_LBUTTONDOWN, ScreenOf(Source, 10, 10), MK_LBUTTON);
  EXPECT_TRUE(Source->Dragging());
  SendMouseInput(WM_MOUSEMOVE, ScreenOf(Source, 12, 10), MK_LBUTTON);  // within the threshold
  EXPECT_TRUE(Log.empty());
  SendMouseInput(WM_MOUSEMOVE, ScreenOf(Target, 5, 6), MK_LBUTTON);
  SendMouseInput(WM_MOUSEMOVE, ScreenOf(Target, 7, 6), MK_LBUTTON);
  EXPECT_EQ(CursorStockId(GetCursor()), IDC_ARROW);  // crDrag: the layer's arrow
  SendMouseInput(WM_LBUTTONUP, ScreenOf(Target, 7, 6));
  EXPECT_EQ(Log, (std::vector<std::string>{"over 0 5,6", "over 2 7,6", "drop source 7,6", "end on target"}));
  EXPECT_FALSE(Source->Dragging());
  EXPECT_EQ(GetCapture(), nullptr);
  // Dropped where nobody accepts: no drop.
  Log.clear();
  SendMouseInput(WM_LBUTTONDOWN, ScreenOf(Source, 10, 10), MK_LBUTTON);
  // The path never touches the target, so there is no "over" entry, yet the source is still told
  // that the drag ended.
  SendMouseInput(WM_MOUSEMOVE, ScreenOf(F, 300, 200), MK_LBUTTON);
  SendMouseInput(WM_LBUTTONUP, ScreenOf(F, 300, 200));
  EXPECT_EQ(Log, (std::vector<std::string>{"end nowhere"}));
}

TEST_F(Mouse_, WheelGoesToTheFocusedControlThenToItsParent) {
  TForm* F = NewForm();
  auto* Inner = new TMouseProbe(F);
  Inner->SetParent(F);
  Inner->SetBounds(0, 0, 50, 50);
  std::vector<std::string> Log;
  bool InnerTakes = false;
  Inner->SetOnMouseWheel([&](TObject*, TShiftState, Integer Delta, TPoint, bool& Handled) {
    Log.push_back("inner " + std::to_string(Delta));
    Handled = InnerTakes;
  });
  F->SetOnMouseWheelDown([&](TObject*, TShiftState, TPoint, bool& Handled) {
    Log.push_back("form down");
    Handled = true;
  });
  F->Show();
  Inner->SetFocus();
  // The mouse is outside the inner control, so the focus decides who gets the wheel first. Left
  // unhandled there, the notch goes on to the form.
  SendMouseInput(WM_MOUSEWHEEL, ScreenOf(F, 300, 200), 0, -WHEEL_DELTA);
  // The handler reads this flag by reference, so the second notch stops at the inner control and
  // the form logs nothing.
  InnerTakes = true;
  SendMouseInput(WM_MOUSEWHEEL, ScreenOf(F, 300, 200), 0, -WHEEL_DELTA);
  EXPECT_EQ(Log, (std::vector<std::string>{"inner -120", "form down", "inner -120"}));
}

TEST_F(Mouse_, WindowRegionShapesWhereTheMouseHits) {
  TForm* F = NewForm();
  auto* C = new TMouseProbe(F);
  C->SetParent(F);
  C->SetBounds(0, 0, 100, 100);
  F->Show();
  // The window owns the region after a successful call, so the test must not delete it. The corner
  // point 2,2 is about 68 from the centre, beyond the radius of 50, and hits the form.
  SetWindowRgn(C->Handle(), CreateEllipticRgn(0, 0, 100, 100), true);
  EXPECT_EQ(WindowFromPoint(ScreenOf(C, 50, 50)), C->Handle());
  EXPECT_EQ(WindowFromPoint(ScreenOf(C, 2, 2)), F->Handle());  // outside the ellipse
  // GetWindowRgn copies into a region that must already exist, hence the empty one. This copy
  // stays the test's to delete.
  HRGN R = CreateRectRgn(0, 0, 0, 0);
  EXPECT_NE(GetWindowRgn(C->Handle(), R), RGN_ERROR);
  EXPECT_TRUE(PtInRegion(R, 50, 50));
  DeleteObject(R);
}

}  // namespace

// The edit's character and position messages, clipboard keys that reach a
// descendant as messages, the in-place edit's wrapped lines with Enter line
// breaks, the beep count, and the date picker's drop-down calendar.
#include "StdControlsTestSupport.h"
#include "platform/controls/Clipbrd.h"
#include "platform/controls/EditRect.h"
#include "platform/controls/Grids.h"
#include "platform/rtl/DateTime.h"
#include "tests/support/InkBounds.h"

namespace {

using EditMessages = StdControlsTest;

// Counts the clipboard messages and lets only pastes through.
class TCountingEdit : public TEdit {
  SURVEY_CLASS(TCountingEdit, TEdit)
public:
  explicit TCountingEdit(TComponent* AOwner) : TEdit(AOwner) {}
  int Copies = 0, Cuts = 0, Pastes = 0;
  void Dispatch(TMessage& Message) override {
    if (Message.Msg == WM_COPY) ++Copies;
    if (Message.Msg == WM_CUT) ++Cuts;
    if (Message.Msg == WM_PASTE) ++Pastes;
    // Returning before the base call leaves both the text and the clipboard untouched. Other
    // messages, pastes included, go on to TEdit.
    if (Message.Msg == WM_COPY || Message.Msg == WM_CUT) return;
    TEdit::Dispatch(Message);
  }
};

TEST_F(EditMessages, CharacterAndPositionMessagesAgree) {
  TForm* F = NewForm();
  auto* E = new TEdit(F);
  E->SetParent(F);
  E->SetBounds(10, 10, 200, 24);
  E->SetText("abcdef");
  F->Show();
  // Index 6 is the place after the last of the six characters. It still has a position, while 7
  // below has none.
  for (Integer I : {0, 3, 6}) {
    const LRESULT P = E->Perform(EM_POSFROMCHAR, WPARAM(I), 0);
    // -1 means no position. Unpacked as a point it would look like real coordinates, so it is
    // ruled out first.
    ASSERT_NE(P, -1) << I;
    const TPoint At = LParamToPoint(P);
    // A point a pixel inside the character's left edge names that character.
    EXPECT_EQ(E->Perform(EM_CHARFROMPOS, 0, PointToLParam({At.X + 1, At.Y + 2})), I) << I;
  }
  EXPECT_LT(LParamToPoint(E->Perform(EM_POSFROMCHAR, 1, 0)).X, LParamToPoint(E->Perform(EM_POSFROMCHAR, 2, 0)).X);
  EXPECT_EQ(E->Perform(EM_POSFROMCHAR, 7, 0), -1) << "past the end of the text";
  EXPECT_EQ(E->Perform(EM_CHARFROMPOS, 0, PointToLParam({-5, 2})), -1) << "outside the text";
}

TEST_F(EditMessages, ClipboardKeysArriveAsMessages) {
  TForm* F = NewForm();
  auto* E = new TCountingEdit(F);
  E->SetParent(F);
  E->SetBounds(10, 10, 200, 24);
  F->Show();
  E->SetFocus();
  E->SetText("keep");
  E->SelectAll();
  // The clipboard text differs from the edit's, so a copy or cut that got through would be seen.
  Clipboard()->SetAsText("new");
  SendKeyStroke('C', {VK_CONTROL});
  SendKeyStroke('X', {VK_CONTROL});
  SendKeyStroke(VK_DELETE, {VK_SHIFT});
  EXPECT_EQ(E->Text(), "keep") << "the descendant refused the cuts";
  EXPECT_EQ(Clipboard()->AsText(), "new") << "and the copy";
  // The refused cuts left "keep" selected, so the paste replaces it and the text becomes "new",
  // not "keepnew".
  SendKeyStroke(VK_INSERT, {VK_SHIFT});
  EXPECT_EQ(E->Copies, 1);
  // Ctrl+X and Shift+Delete both arrive as WM_CUT, hence two.
  EXPECT_EQ(E->Cuts, 2);
  EXPECT_EQ(E->Pastes, 1);
  EXPECT_EQ(E->Text(), "new");
}

TEST_F(EditMessages, WrappedInplaceEditBreaksLinesOnEnterAndFindsItsCharacters) {
  TForm* F = NewForm();
  auto* E = new TInplaceEdit(F);
  E->SetParent(F);
  E->SetWordWrap(true);
  F->Show();
  E->Move({10, 10, 70, 90});
  E->SetFocus();
  Type(u"ab");
  SendKeyStroke(VK_RETURN, {}, u"\r");
  EXPECT_EQ(E->Text(), "ab") << "without WantReturn Enter is not text";
  E->SetWantReturn(true);
  SendKeyStroke(VK_RETURN, {}, u"\r");
  Type(u"cd");
  EXPECT_EQ(E->Text(), "ab\r\ncd");
  EXPECT_EQ(E->LineOfChar(1), 0);
  // CR and LF each take an index: a 0, b 1, CR 2, LF 3, c 4, d 5. Index 5 is therefore the d on
  // the second line.
  EXPECT_EQ(E->LineOfChar(5), 1);
  const TPoint C = LParamToPoint(E->Perform(EM_POSFROMCHAR, 5, 0));
  EXPECT_GT(C.Y, LParamToPoint(E->Perform(EM_POSFROMCHAR, 1, 0)).Y) << "the second line lies lower";
  EXPECT_EQ(E->Perform(EM_CHARFROMPOS, 0, PointToLParam({C.X + 1, C.Y + 2})), 5);
  // WantReturn stays on, so it is the missing word wrap that makes the edit refuse the next Enter.
  E->SetWordWrap(false);
  SendKeyStroke(VK_RETURN, {}, u"\r");
  EXPECT_EQ(E->Text(), "ab\r\ncd") << "one line takes no breaks";
}

TEST_F(EditMessages, ACentredInplaceEditStandsItsLinesInTheMiddle) {
  TForm* F = NewForm();
  auto* E = new TInplaceEdit(F);
  E->SetParent(F);
  E->SetWordWrap(true);
  F->Show();
  E->Move({10, 10, 110, 110});
  E->SetText("ab\r\ncd");
  TRect TR{};
  // The edit fills TR with its text rectangle through the pointer in the last parameter.
  E->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&TR));
  // TextHeight measures with the canvas's font, so the canvas must be given the edit's font first,
  // or H would not be the height of the edit's lines.
  E->Canvas()->SetFont(E->Font());
  const Integer H = E->Canvas()->TextHeight("Wg");
  // The middle of the ink, in the editor's client rows.
  auto InkMiddle = [&] {
    // Repainted before each capture, because the lambda runs both before and after the centring
    // changes. The pixel at 1,1 is taken as background, and whatever differs from it counts as
    // ink.
    E->Repaint();
    auto Img = CaptureControlImage(E);
    const COLORREF Back = PixelAt(Img, 1, 1);
    const TRect Ink = InkBounds(E->ClientWidth(), E->ClientHeight(),
                                [&](Integer X, Integer Y) { return PixelAt(Img, X, Y) != Back; });
    return (Ink.Top + Ink.Bottom) / 2;
  };
  EXPECT_EQ(LParamToPoint(E->Perform(EM_POSFROMCHAR, 0, 0)).Y, TR.Top);
  // Uncentred, the two lines fill the rows from TR.Top to TR.Top + 2 * H, so the middle of their
  // ink lies above that lower end.
  EXPECT_LT(InkMiddle(), TR.Top + 2 * H);
  E->SetVCentre(true);
  // Half of the height left over goes above the text. With a rectangle 100 high and lines of 15,
  // that is (100 - 30) / 2 = 35 below TR.Top.
  const Integer Top = TR.Top + (TR.Height() - 2 * H) / 2;
  EXPECT_EQ(LParamToPoint(E->Perform(EM_POSFROMCHAR, 0, 0)).Y, Top);
  // Index 4 is the c, the first character after "ab" and its two-character break.
  EXPECT_EQ(LParamToPoint(E->Perform(EM_POSFROMCHAR, 4, 0)).Y, Top + H);
  // The ink does not fill its lines evenly: b and d rise high and no letter goes below the
  // baseline. Its middle may therefore be a few pixels off.
  EXPECT_NEAR(InkMiddle(), (TR.Top + TR.Bottom) / 2, 3);
  // A point on the second line names its characters.
  const TPoint C = LParamToPoint(E->Perform(EM_POSFROMCHAR, 5, 0));
  EXPECT_EQ(E->Perform(EM_CHARFROMPOS, 0, PointToLParam({C.X + 1, C.Y + 2})), 5);
}

TEST_F(EditMessages, BeepsAreCounted) {
  TForm* F = NewForm();
  auto* E = new TEdit(F);
  E->SetParent(F);
  E->SetReadOnly(true);
  F->Show();
  E->SetFocus();
  // The counter may already hold earlier beeps, so the test looks at the increase.
  const Integer Before = MessageBeepCount();
  Type(u"x");
  EXPECT_EQ(MessageBeepCount(), Before + 1) << "a read-only edit beeps at a typed character";
}

TEST_F(EditMessages, DatePickerDropsACalendar) {
  TForm* F = NewForm();
  auto* D = new TDateTimePicker(F);
  D->SetParent(F);
  D->SetBounds(10, 10, 160, 22);
  F->Show();
  D->SetFocus();
  // From the last day of January, one day on is 1 February, and a month after that is 1 March.
  D->SetDate(EncodeDate(2026, 1, 31));
  std::vector<std::string> Log;
  D->SetOnDropDown([&](TObject*) { Log.push_back("drop"); });
  D->SetOnCloseUp([&](TObject*) { Log.push_back("close"); });
  SendKeyStroke(VK_F4);
  ASSERT_TRUE(D->DroppedDown());
  ASSERT_NE(D->CalendarWindow(), nullptr);
  SendKeyStroke(VK_RIGHT);
  SendKeyStroke(VK_NEXT);
  EXPECT_EQ(D->Date(), EncodeDate(2026, 3, 1)) << "a day on, then a month on";
  SendKeyStroke(VK_RETURN);
  EXPECT_FALSE(D->DroppedDown());
  EXPECT_EQ(D->Date(), EncodeDate(2026, 3, 1));
  SendKeyStroke(VK_DOWN, {VK_MENU});
  ASSERT_TRUE(D->DroppedDown()) << "Alt+Down opens it too";
  SendKeyStroke(VK_DOWN);
  // Down has moved the selection first, so Esc has a change to undo.
  SendKeyStroke(VK_ESCAPE);
  EXPECT_EQ(D->Date(), EncodeDate(2026, 3, 1)) << "Esc puts the date back";
  // A click on a day takes it.
  SendKeyStroke(VK_F4);
  TWinControl* Cal = D->CalendarWindow();
  ASSERT_NE(Cal, nullptr);
  // Six weeks from Monday 23 February: row 1, column 0 is Monday 2 March.
  Click(Cal, 1 + 13, 1 + 22 + 18 * 2 + 9);
  EXPECT_FALSE(D->DroppedDown());
  // The row that starts on 23 February ends on Sunday 1 March, the date held so far. The first day
  // of the next row is thus a real change, to 2 March.
  EXPECT_EQ(D->Date(), EncodeDate(2026, 3, 2));
  // Three openings, closed by Enter, Esc and a click in turn, give one drop and one close each.
  EXPECT_EQ(Log, (std::vector<std::string>{"drop", "close", "drop", "close", "drop", "close"}));
  D->SetKind(dtkTime);
  SendKeyStroke(VK_F4);
  EXPECT_FALSE(D->DroppedDown()) << "a time has no calendar";
}

}  // namespace

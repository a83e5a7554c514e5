// The edit-button, unit, flat combo and Unicode editors.
#include "grid/editors/GrdEditBtn.h"
#include "grid/editors/GrdSpin.h"
#include "grid/editors/GrdUni.h"

#include "tests/grid/GridTestSupport.h"
#include "platform/controls/EditRect.h"
#include "platform/controls/DialogAnswers.h"
#include "platform/controls/InputMethod.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Gives each test an empty form that is not shown yet. Tests that click, focus or draw show it
// themselves, after their controls have been made.
class Editors : public GridTest {
protected:
  void SetUp() override {
    GridTest::SetUp();
    Form = NewForm(10, 10, 320, 160);
  }
  // The control is owned by the form and goes with it, so tests do not delete it. Top lets several
  // stand on one form: at a height of 24, tops of 10, 50 and 90 do not overlap.
  template <class T>
  T* Make(Integer Top = 10) {
    auto* C = new T(Form);
    C->SetParent(Form);
    C->SetBounds(10, Top, 150, 24);
    return C;
  }
  // Sends the character straight to the control, so neither the focus nor a key-down message plays
  // a part.
  static void Char(TControl* C, char16_t Ch) { C->Perform(WM_CHAR, Ch, 0); }
};

TEST_F(Editors, EditButtonFiresWithItsSenderAndEditorEnabledBlocksOnlyTyping) {
  auto* E = Make<TGrdEditBtn>();
  Form->Show();
  Application->ProcessMessages();
  std::vector<TObject*> Senders;
  E->SetOnClickBtn([&](TObject* Sender) { Senders.push_back(Sender); });
  // F4 and the click share one handler but pass different senders, so a handler cannot assume that
  // Sender is the edit.
  E->Perform(WM_KEYDOWN, VK_F4, 0);
  Click(E->Button(), 5, 5);
  ASSERT_EQ(Senders.size(), 2u);
  EXPECT_EQ(Senders[0], E) << "F4 fires with the edit";
  EXPECT_EQ(Senders[1], E->Button()) << "a click fires with the button holder";

  // The text ends 3 pixels before the button.
  TRect R{};
  E->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&R));
  EXPECT_EQ(R.Right, E->Button()->Left() - 3);

  E->SetEditorEnabled(false);
  E->SetText("12");
  // With the caret at the end of "12", an accepted '3' would give "123" and an accepted backspace
  // "1", so either would show.
  E->SetSelStart(2);
  Char(E, u'3');
  Char(E, u'\b');
  E->Perform(WM_PASTE, 0, 0);
  // Cut needs a selection to remove anything; with all of the text selected, an accepted cut would
  // empty the edit.
  E->SelectAll();
  E->Perform(WM_CUT, 0, 0);
  EXPECT_EQ(E->Text(), "12");
  Click(E->Button(), 5, 5);
  EXPECT_EQ(Senders.size(), 3u) << "the button still works";
  E->SetEditorEnabled(true);
  E->SetSelStart(2);
  E->SetSelLength(0);
  // The same key at the same place is now taken, which shows that EditorEnabled was what held it
  // back.
  Char(E, u'3');
  EXPECT_EQ(E->Text(), "123");
}

TEST_F(Editors, UnitMenuPicksAUnitAndAnEmptyMenuKeepsIt) {
  auto* U = Make<TGrdUnitEditBtn>();
  Form->Show();
  EXPECT_EQ(U->Alignment(), taRightJustify) << "a unit edit draws its number right-aligned";
  bool Fired = false;
  U->SetOnClickBtn([&](TObject*) { Fired = true; });
  U->SetUnitID("m");
  U->ButtonClick(U);  // an empty list offers nothing to pick
  Application->ProcessMessages();
  EXPECT_EQ(U->UnitID(), "m");
  // The list holds one unit to a line.
  U->Units()->SetText("mm\ncm\nm");
  // The answer has to be queued before the click, because the click opens the menu that takes it.
  QueueDialogAnswer(IDOK, "cm");
  Click(U->Button(), 5, 5);
  Application->ProcessMessages();
  EXPECT_EQ(U->UnitID(), "cm");
  EXPECT_FALSE(Fired) << "the unit edit shows its menu instead of firing OnClickBtn";
  // The unit's space lies between the text and the button.
  TRect R{};
  U->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&R));
  // Two parts come off the button's left edge: the gap of 3 pixels that a plain button edit has
  // too, and 20 for the unit. A unit space of 0 leaves just the 3.
  EXPECT_EQ(R.Right, U->Button()->Left() - 3 - 20);
  U->SetUnitSpace(0);
  U->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&R));
  EXPECT_EQ(R.Right, U->Button()->Left() - 3);
}

TEST_F(Editors, FlatComboButtonWidthAndDisabledColour) {
  Form->SetColor(TColor(0x336699));
  auto* C = Make<TGRDComboBox>();
  const Integer Default = C->ButtonWidth();
  const struct {
    Integer Set;
    Integer Expected;
  } Widths[] = {{13, Default}, {33, Default}, {14, 14}, {32, 32}};
  for (const auto& W : Widths) {
    C->SetButtonWidth(W.Set);
    EXPECT_EQ(C->ButtonWidth(), W.Expected) << W.Set;
  }
  // The box gets a colour of its own first, so that there is something to bring back when it is
  // enabled again.
  C->SetColor(clYellow);
  C->SetEnabled(false);
  EXPECT_EQ(C->Color(), TColor(0x336699)) << "disabled, the flat box takes its parent's colour";
  C->SetEnabled(true);
  EXPECT_EQ(C->Color(), clYellow);
  // Showing the parent's colour while disabled must not leave the box tied to it.
  EXPECT_FALSE(C->ParentColor());

  // Without FocusBorder the border stays flat even with the focus.
  Form->Show();
  C->SetFocus();
  Application->ProcessMessages();
  EXPECT_FALSE(C->Highlighted());
  C->SetFocusBorder(true);
  // The box already has the focus, so the new setting has to take effect at once and not at the
  // next change of focus.
  EXPECT_TRUE(C->Highlighted());
}

TEST_F(Editors, UnicodeEditKeepsWideTextAndHandlersSeeTheRealCharacter) {
  auto* E = Make<TGrdUniEdit>();
  Form->Show();
  E->SetFocus();
  Application->ProcessMessages();
  // Clears the text before the handlers are set, so that they record nothing but the typing.
  E->SetText("");
  std::u16string Seen;
  E->SetOnKeyPress([&](TObject*, char16_t& Key) { Seen += Key; });
  Integer Changes = 0;
  E->SetOnChange([&](TObject*) { ++Changes; });
  Char(E, u'\u0416');  // Ж
  Char(E, u'\u4E2D');  // 中
  // An input method commits three characters at once.
  DeliverInputMethodText(u"\u65E5\u672C\u8A9E");
  EXPECT_EQ(E->WideText(), u"\u0416\u4E2D\u65E5\u672C\u8A9E");
  EXPECT_EQ(Seen, u"\u0416\u4E2D\u65E5\u672C\u8A9E") << "one key press per character, as typed";
  // Counts are compared with this value, since how many notices the typing itself sends is not
  // what is tested.
  const Integer Before = Changes;
  E->SetText(E->WideText());
  EXPECT_EQ(Changes, Before) << "the same text sends no change notice";
  E->SetText(u"\u0430");
  EXPECT_EQ(Changes, Before + 1);
}

TEST_F(Editors, UnicodeComboKeepsItsTextAndEnterClosesTheList) {
  auto* C = Make<TGRDUniComboBox>();
  Form->Show();
  C->WideItems()->Add(u"\u041C\u043E\u0441\u043A\u0432\u0430");
  C->WideItems()->Add(u"\u5317\u4EAC");
  // The text has to outlast two rebuilds of the box: to the list-only style and back.
  C->SetText(u"\u5317\u4EAC");
  C->SetStyle(csDropDownList);  // builds the box again
  C->SetStyle(csDropDown);
  EXPECT_EQ(C->WideText(), u"\u5317\u4EAC");
  // The search text starts with a small letter and the item with a capital, so the match must
  // ignore case outside ASCII as well.
  EXPECT_EQ(C->WideItems()->IndexOf(u"\u043C\u043E\u0441\u043A\u0432\u0430"), 0);
  std::u16string Seen;
  C->SetOnKeyPress([&](TObject*, char16_t& Key) { Seen += Key; });
  C->SetDroppedDown(true);
  ASSERT_TRUE(C->DroppedDown());
  // With the list open, Enter is used up by closing it, and the key-press handler does not see it.
  Char(C, u'\r');
  EXPECT_FALSE(C->DroppedDown());
  EXPECT_TRUE(Seen.empty()) << "the key goes no further";
}

// Whether a pixel of Colour lies in R of the image.
bool AnyPixel(const std::shared_ptr<TDibImage>& Img, const TRect& R, COLORREF Colour) {
  // Right and bottom are exclusive, as usual for a TRect, so an empty rectangle gives false.
  for (Integer Y = R.Top; Y < R.Bottom; ++Y)
    for (Integer X = R.Left; X < R.Right; ++X)
      if (PixelAt(Img, X, Y) == Colour) return true;
  return false;
}

TEST_F(Editors, ArrowsUnitTextAndFlatBorderAreDrawn) {
  // A TColor holds blue, green and red from the high byte down, so 0x336699 is red 99, green 66
  // and blue 33, the RGB value compared below.
  Form->SetColor(TColor(0x336699));
  auto* Spin = Make<TGrdSpinEdit>(10);
  auto* Unit = Make<TGrdUnitEditBtn>(50);
  Unit->SetUnitID("cm");
  auto* Combo = Make<TGRDComboBox>(90);
  Form->Show();
  Application->ProcessMessages();

  // The spin edit's arrows: black triangles on the two buttons.
  TGrdSpinButton* Pair = Spin->Button();
  const auto SpinShot = Shot(Pair);
  // These bounds are relative to the button pair, which is also what the picture shows, so they
  // can be used on it directly.
  const TRect Up = Pair->UpButton()->BoundsRect(), Down = Pair->DownButton()->BoundsRect();
  EXPECT_TRUE(AnyPixel(SpinShot, Up, RGB(0, 0, 0)));
  EXPECT_TRUE(AnyPixel(SpinShot, Down, RGB(0, 0, 0)));

  // The unit between the text and the button.
  const auto UnitShot = Shot(Unit);
  const Integer Right = Unit->Button()->Left() - 3;
  // Covers the 20 pixels kept for the unit, and leaves out 4 at the top and bottom so that the
  // edit's border cannot pass for text.
  EXPECT_TRUE(AnyPixel(UnitShot, {Right - 20, 4, Right, Unit->Height() - 4}, RGB(0, 0, 0)));

  // Flat: the outer rings take the parent's colour; highlighted, a sunken edge.
  const auto Flat = Shot(Combo);
  // Half the height keeps clear of the corners; columns 0 and 1 are the two outer rings.
  EXPECT_EQ(PixelAt(Flat, 0, Combo->Height() / 2), RGB(0x99, 0x66, 0x33));
  EXPECT_EQ(PixelAt(Flat, 1, Combo->Height() / 2), RGB(0x99, 0x66, 0x33));
  Combo->SetFocusBorder(true);
  Combo->SetFocus();
  Application->ProcessMessages();
  const auto Sunken = Shot(Combo);
  EXPECT_NE(PixelAt(Sunken, 0, Combo->Height() / 2), RGB(0x99, 0x66, 0x33));
}

}  // namespace

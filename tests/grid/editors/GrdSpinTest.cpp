// The spin editor: stepping each kind of value, bounds, the typing filter,
// reading unreadable text, and the repeating arrow buttons.
#include "grid/editors/GrdSpin.h"

#include "tests/grid/GridTestSupport.h"
#include "platform/controls/EditRect.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

namespace {

class GrdSpin : public GridTest {
protected:
  void SetUp() override {
    GridTest::SetUp();
    FSaved = FormatSettings;
    FormatSettings.DecimalSeparator = '.';
    FormatSettings.ThousandSeparator = ',';
    FormatSettings.DateSeparator = '.';
    FormatSettings.ShortDateFormat = "dd.mm.yyyy";
    FormatSettings.TimeSeparator = ':';
    FormatSettings.LongTimeFormat = "hh:nn:ss";
    Form = NewForm(10, 10, 300, 120);
    Spin = new TGrdSpinEdit(Form);
    Spin->SetParent(Form);
    Spin->SetBounds(10, 10, 120, 24);
  }
  void TearDown() override {
    FormatSettings = FSaved;
    GridTest::TearDown();
  }
  // Types one character as a key press.
  void Press(char16_t C) { Spin->Perform(WM_CHAR, C, 0); }
  void Key(Word K) { Spin->Perform(WM_KEYDOWN, K, 0); }
  TGrdSpinEdit* Spin = nullptr;
  TFormatSettings FSaved;
};

TEST_F(GrdSpin, ArrowsStepEachKindByItsIncrementOrTheFieldUnderTheCaret) {
  const struct {
    TGrdSpinType Type;
    const char* Text;
    Integer Caret;
    Word Arrow;
    const char* Expected;
  } Cases[] = {
      {sptNormal, "5", 0, VK_UP, "6"},
      {sptNormal, "100", 0, VK_UP, "100"},  // the upper bound holds
      {sptNormal, "0", 0, VK_DOWN, "0"},    // and the lower one
      {sptFloat, "1.5", 0, VK_UP, "1.75"},
      {sptTime, "00:00:30", 7, VK_DOWN, "00:00:29"},
      {sptTime, "00:00:00", 1, VK_DOWN, "23:00:00"},
      {sptTime, "23:59:00", 4, VK_UP, "00:00:00"},  // past midnight only the time of day shows
      {sptDate, "31.01.2023", 1, VK_UP, "01.02.2023"},
      {sptDate, "31.01.2023", 4, VK_UP, "28.02.2023"},
      // A year on from 29 February keeps the day where that year has it.
      {sptDate, "29.02.2024", 8, VK_UP, "28.02.2025"},
      {sptDate, "29.02.2024", 8, VK_DOWN, "28.02.2023"},
  };
  for (const auto& C : Cases) {
    Spin->SetSpinType(sptNormal);
    Spin->SetIncrementFloat(0.25);
    Spin->SetSpinType(C.Type);
    Spin->SetText(C.Text);
    Spin->SetSelStart(C.Caret);
    Key(C.Arrow);
    EXPECT_EQ(Spin->Text(), C.Expected) << C.Text << " caret " << C.Caret;
  }
}

TEST_F(GrdSpin, EqualBoundsMeanNoBoundsAndUnreadableTextHasItsFallback) {
  Spin->SetMinValue(0);
  Spin->SetMaxValue(0);
  Spin->SetValue(5000);
  Key(VK_UP);
  EXPECT_EQ(Spin->Text(), "5001");

  Spin->SetMinValue(-3);
  Spin->SetMaxValue(10);
  Spin->SetMinFloatValue(7.5);
  Spin->SetSpinType(sptFloat);
  Spin->SetText("abc");
  EXPECT_EQ(Spin->FloatValue(), -3.0) << "a float that is not a number reads as the integer minimum";
  Spin->SetSpinType(sptTime);
  Spin->SetText("nonsense");
  EXPECT_EQ(Spin->TimeValue(), 0.0);

  // An empty date steps from today.
  Spin->SetSpinType(sptDate);
  Spin->SetText("");
  Spin->SetSelStart(0);
  Key(VK_UP);
  EXPECT_EQ(Spin->Text(), DateToStr(Date() + 1));
}

TEST_F(GrdSpin, TypingIsFilteredByTheKindOfValue) {
  Spin->SetSpinType(sptFloat);
  Spin->SetPrecision(2);
  const struct {
    const char* Before;
    Integer Caret;
    char16_t Typed;
    const char* After;
  } Cases[] = {
      {"1.25", 4, u'7', "1.25"},   // a third decimal at the end is refused
      {"1.25", 0, u'7', "71.25"},  // before the separator it is taken
      {"12", 2, u',', "12."},      // the thousand separator becomes the decimal one
      {"1.2", 3, u'.', "1.2"},     // a second decimal separator is refused
      {"12", 2, u':', "12"},       // time separators only in a time
      {"12", 2, u'x', "12"},
  };
  for (const auto& C : Cases) {
    Spin->SetText(C.Before);
    Spin->SetSelStart(C.Caret);
    Spin->SetSelLength(0);
    Press(C.Typed);
    EXPECT_EQ(Spin->Text(), C.After) << C.Before << " + " << char(C.Typed);
  }

  Spin->SetSpinType(sptTime);
  Spin->SetText("10:20:30");
  Spin->SetSelStart(8);
  Press(u':');
  EXPECT_EQ(Spin->Text(), "10:20:30") << "a time holds two separators at most";

  // Without EditorEnabled only the arrows change the text.
  Spin->SetSpinType(sptNormal);
  Spin->SetEditorEnabled(false);
  Spin->SetValue(4);
  Spin->SetSelStart(1);
  Spin->SetSelLength(0);
  Press(u'5');
  Press(u'\b');
  Spin->Perform(WM_PASTE, 0, 0);
  Key(VK_DELETE);
  EXPECT_EQ(Spin->Text(), "4");
  Key(VK_UP);
  EXPECT_EQ(Spin->Text(), "5");
}

TEST_F(GrdSpin, ArrowPairStandsInsideTheRightEdgeAndClicksStep) {
  Form->Show();
  Application->ProcessMessages();
  TGrdSpinButton* Pair = Spin->Button();
  EXPECT_EQ(Pair->Left() + Pair->Width(), Spin->Width() - 5);
  TRect Text{};
  Spin->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&Text));
  EXPECT_EQ(Text.Right, Pair->Left() - 2) << "the text ends before the arrows";
  Spin->SetValue(3);
  Pair->UpButton()->Click();
  Pair->UpButton()->Click();
  Pair->DownButton()->Click();
  EXPECT_EQ(Spin->Value(), 4);
  Spin->SetReadOnly(true);
  Pair->UpButton()->Click();
  EXPECT_EQ(Spin->Value(), 4) << "a read-only editor only beeps";
}

TEST_F(GrdSpin, HeldArrowRepeatsAndAHandlerMayFreeTheEditor) {
  Form->Show();
  Application->ProcessMessages();
  TGrdSpinButton* Pair = Spin->Button();
  Integer Clicks = 0;
  TGrdSpinEdit* Victim = Spin;
  Pair->SetOnUpClick([&](TObject*) {
    // The second (repeated) click frees the editor and its buttons, and with
    // them this handler: nothing of it may be touched after the delete.
    if (++Clicks == 2) {
      TGrdSpinEdit* Dead = Victim;
      Victim = nullptr;
      delete Dead;
    }
  });
  const TPoint P = ScreenOf(Pair, Pair->Width() / 2, 3);
  SendMouseInput(WM_MOUSEMOVE, P);
  SendMouseInput(WM_LBUTTONDOWN, P, MK_LBUTTON);
  EXPECT_TRUE(PumpUntil([&] { return Clicks >= 2; }, 30000)) << "holding the arrow repeats its click";
  PumpUntil([] { return false; }, 300);  // further ticks must find nothing freed in use
  SendMouseInput(WM_LBUTTONUP, P);
  EXPECT_EQ(Victim, nullptr);
  EXPECT_EQ(Clicks, 2);
}

}  // namespace

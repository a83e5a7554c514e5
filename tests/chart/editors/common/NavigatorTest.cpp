// The navigator bar: spreading the width over the visible buttons, the
// auto-repeat of a held button, the arrow keys among the buttons, hints and
// the glyphs.
#include "tests/chart/editors/EditorsTestSupport.h"

#include "chart/editors/common/PlotNavigator.h"
#include "platform/controls/ExtCtrls.h"
#include "tests/platform/controls/ControlsTestSupport.h"

#include <vector>

namespace {

// Checks the layout, mouse, keyboard, hints and glyphs of a TCustomPlotNavigator placed on a shown
// form. SetUp makes a new bar for each test, with the first four buttons visible and the other
// five hidden. Buttons are reached by index or by enumerator, and the two must agree, as where
// nbPost is expected at index 7. Being visible is not enough for a click: the tests enable a
// button before they expect one.
class NavigatorTest : public ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    StartEditorsForTests();
    Form = NewForm();
    Nav = new TCustomPlotNavigator(Form);
    Nav->SetParent(Form);
    Form->Show();
  }
  std::vector<Integer> Widths() const {
    std::vector<Integer> W;
    // Hidden buttons are left out, so comparing the result also checks how many buttons are
    // visible.
    for (Integer I = 0; I < 9; ++I)
      if (auto* B = Nav->Buttons(static_cast<TPlotNavigateBtn>(I)); B->Visible()) W.push_back(B->Width());
    return W;
  }
  TForm* Form = nullptr;
  TCustomPlotNavigator* Nav = nullptr;
};

}  // namespace

TEST_F(NavigatorTest, TheWidthIsSpreadOverTheVisibleButtons) {
  // Free: the bar shrinks to whole buttons.
  Nav->SetBounds(0, 0, 103, 25);
  // 103 / 4 gives 25 whole pixels for each button, and 4 * 25 = 100.
  EXPECT_EQ(Nav->Width(), 100);
  EXPECT_EQ(Widths(), (std::vector<Integer>{25, 25, 25, 25}));
  // Aligned: the 3 pixels left over go to buttons spread along the bar.
  auto* Holder = new TPanel(Form);
  Holder->SetParent(Form);
  // A bevel would take pixels from the client area, and the aligned bar would no longer get the
  // full 103.
  Holder->SetBevelOuter(bvNone);
  Holder->SetBounds(0, 40, 103, 60);
  Nav->SetParent(Holder);
  Nav->SetAlign(alTop);
  EXPECT_EQ(Nav->Width(), 103);
  // 103 = 4 * 25 + 3, so three of the four buttons are one pixel wider.
  EXPECT_EQ(Widths(), (std::vector<Integer>{26, 25, 26, 26}));
  // The widths before it add up to 26 + 25 + 26 = 77, so there is no gap between the buttons.
  EXPECT_EQ(Nav->Buttons(nbLast)->Left(), 77);
  // Never smaller than the least button size.
  Nav->SetAlign(alNone);
  Nav->SetBounds(0, 0, 10, 5);
  // Four visible buttons at the least width of 20 make 80.
  EXPECT_EQ(Nav->Width(), 80);
  EXPECT_EQ(Nav->Height(), 18);
}

TEST_F(NavigatorTest, AHeldButtonRepeatsAfter400AndThenEvery100Milliseconds) {
  Integer Clicks = 0;
  Nav->SetOnButtonClicked(TPlotNavClickEvent([&](TObject*, TPlotNavigateBtn B) {
    EXPECT_EQ(B, nbNext);
    ++Clicks;
  }));
  TPlotNavButton* Next = Nav->Buttons(nbNext);
  Next->SetEnabled(true);
  Application->ProcessMessages();
  SendMouseInput(WM_MOUSEMOVE, ScreenOf(Next, 5, 5));
  SendMouseInput(WM_LBUTTONDOWN, ScreenOf(Next, 5, 5), MK_LBUTTON);
  ASSERT_NE(Next->RepeatTimer(), nullptr);
  EXPECT_TRUE(Next->RepeatTimer()->Enabled());
  EXPECT_EQ(Next->RepeatTimer()->Interval(), 400u);
  // Pressing alone does not click; the clicks come from the timer and from the release.
  EXPECT_EQ(Clicks, 0);
  // The tick is called directly, so the test need not wait 400 milliseconds. The first tick also
  // shortens the interval to 100.
  Next->TimerExpired(Next);
  EXPECT_EQ(Next->RepeatTimer()->Interval(), 100u);
  Next->TimerExpired(Next);
  EXPECT_EQ(Clicks, 2);
  SendMouseInput(WM_LBUTTONUP, ScreenOf(Next, 5, 5));
  EXPECT_FALSE(Next->RepeatTimer()->Enabled());
  // Two ticks and the release make three.
  EXPECT_EQ(Clicks, 3) << "the release clicks once more";
  // A tick after the release clicks nothing.
  Next->TimerExpired(Next);
  EXPECT_EQ(Clicks, 3);
}

TEST_F(NavigatorTest, ArrowKeysStopAtTheOuterVisibleButtons) {
  EXPECT_EQ(Nav->FocusedButton(), 0);
  Nav->Perform(WM_KEYDOWN, VK_LEFT);
  EXPECT_EQ(Nav->FocusedButton(), 0);
  // Three presses reach button 3; the other two must leave the focus there.
  for (Integer I = 0; I < 5; ++I) Nav->Perform(WM_KEYDOWN, VK_RIGHT);
  EXPECT_EQ(Nav->FocusedButton(), 3) << "the insert..cancel buttons are hidden";
  Nav->Buttons(nbPost)->SetVisible(true);
  Nav->Perform(WM_KEYDOWN, VK_RIGHT);
  // The focus goes from 3 straight to 7, past the hidden 4, 5 and 6.
  EXPECT_EQ(Nav->FocusedButton(), 7) << "hidden buttons are skipped";
  Nav->Perform(WM_KEYDOWN, VK_RIGHT);
  EXPECT_EQ(Nav->FocusedButton(), 7);
  // Space clicks the focused button when it is enabled.
  Integer Clicks = 0;
  Nav->SetOnButtonClicked(TPlotNavClickEvent([&](TObject*, TPlotNavigateBtn) { ++Clicks; }));
  Nav->Perform(WM_KEYDOWN, VK_SPACE);
  // nbPost is visible and focused but not yet enabled, so Space does nothing.
  EXPECT_EQ(Clicks, 0);
  Nav->Buttons(nbPost)->SetEnabled(true);
  Nav->Perform(WM_KEYDOWN, VK_SPACE);
  EXPECT_EQ(Clicks, 1);
}

TEST_F(NavigatorTest, CustomHintsReplaceOnlyTheirNonEmptyEntries) {
  // Entries belong to buttons by position, so this empty one is needed to reach nbPrior. Buttons
  // past the end of the list keep their own hint.
  Nav->CustomHints()->Add("");
  Nav->CustomHints()->Add("Previous page");
  EXPECT_EQ(Nav->Buttons(nbFirst)->Hint(), "First");
  EXPECT_EQ(Nav->Buttons(nbPrior)->Hint(), "Previous page");
  EXPECT_EQ(Nav->Buttons(nbCancel)->Hint(), "Cancel");
}

TEST_F(NavigatorTest, EveryButtonHasANormalAndADisabledGlyph) {
  for (Integer I = 0; I < 9; ++I) {
    TPlotNavButton* B = Nav->Buttons(static_cast<TPlotNavigateBtn>(I));
    EXPECT_EQ(B->NumGlyphs(), 2) << NavigatorGlyphName(static_cast<TPlotNavigateBtn>(I));
    // The two images lie side by side, each as wide as it is high.
    EXPECT_EQ(B->Glyph()->Width(), 2 * B->Glyph()->Height()) << I;
  }
  // A disabled button shows the grey image: no black ink on it.
  TPlotNavButton* First = Nav->Buttons(nbFirst);
  // A missing capture also gives false, so the checks that expect ink show that there was a
  // picture to scan. Pending messages run first so that a change of the enabled state has been
  // painted.
  auto HasInk = [First](COLORREF Ink) {
    Application->ProcessMessages();
    auto Img = CaptureControlImage(First);
    for (Integer Y = 0; Img && Y < Img->Height; ++Y)
      for (Integer X = 0; X < Img->Width; ++X)
        if ((Img->GetColor(X, Y) & 0xFFFFFF) == Ink) return true;
    return false;
  };
  EXPECT_FALSE(HasInk(0x000000));
  EXPECT_TRUE(HasInk(0x808080));
  First->SetEnabled(true);
  EXPECT_TRUE(HasInk(0x000000));
}

// Toolbar buttons driven by the mouse and keys: hover, press, release
// outside, repeat, group latching and drop-down menus.
#include "UiTestSupport.h"
#include "platform/classes/TypInfo.h"
#include "platform/controls/Menus.h"
#include "ui/uitctls.h"

#include <chrono>
#include <string>
#include <vector>

namespace {

// Exercises toolbar buttons with simulated mouse input, timed message pumping and captured pixels,
// comparing a button's state with the clicks it reports. NewButton installs a handler that appends
// the button to Clicks, and ClicksOf counts its entries there, so several buttons can share one
// log. DropdownButton adds a popup menu to the same fixture. The last test links a button to an
// action and checks which values keep following it.
class ToolbarButton : public UiTest {
protected:
  TuiToolbarButton* NewButton(TWinControl* Parent, Integer Left, Integer Top = 10) {
    auto* B = new TuiToolbarButton(Parent);
    B->SetParent(Parent);
    B->SetBounds(Left, Top, 23, 22);
    B->SetOnClick([this, B](TObject*) { Clicks.push_back(B); });
    return B;
  }
  Integer ClicksOf(TuiToolbarButton* B) const {
    return static_cast<Integer>(std::count(Clicks.begin(), Clicks.end(), B));
  }
  std::vector<TuiToolbarButton*> Clicks;
};

TEST_F(ToolbarButton, FlatButtonShowsItsBorderOnlyWhileHot) {
  TForm* F = NewForm();
  TuiToolbarButton* B = NewButton(F, 10);
  F->Show();
  Application->ProcessMessages();
  const COLORREF Face = ColorToRGB(clBtnFace), Light = ColorToRGB(clBtnHighlight);
  // The button starts at (10, 10) on the form, so this pixel is its top left corner, where the
  // border would show. At rest it is plain face colour.
  EXPECT_EQ(PixelAt(GetWindowImage(F->Handle()), 10, 10), Face);
  MoveTo(B, 5, 5);
  EXPECT_TRUE(B->InHover());
  EXPECT_EQ(B->State(), atsHot);
  EXPECT_EQ(TuiToolbarButton::HotButton(), B);
  // The repaint is only queued by the hover change, so messages are pumped before the window is
  // captured again.
  Application->ProcessMessages();
  EXPECT_EQ(PixelAt(GetWindowImage(F->Handle()), 10, 10), Light);
  // Elsewhere on the form: the hook notices without a message to the button.
  MoveTo(F, 200, 200);
  EXPECT_FALSE(B->InHover());
  EXPECT_EQ(B->State(), atsUp);
  EXPECT_EQ(TuiToolbarButton::HotButton(), nullptr);
  Application->ProcessMessages();
  EXPECT_EQ(PixelAt(GetWindowImage(F->Handle()), 10, 10), Face);
}

TEST_F(ToolbarButton, DeactivatingTheApplicationDropsTheHoverUnlessAskedToKeepIt) {
  TForm* F = NewForm();
  TuiToolbarButton* Plain = NewButton(F, 10);
  TuiToolbarButton* Keeper = NewButton(F, 40);
  Keeper->SetShowBorderWhenInactive(true);
  F->Show();
  for (TuiToolbarButton* B : {Plain, Keeper}) {
    // Each pass has to start from an active application, because the previous one ended by
    // deactivating it.
    SetApplicationActive(true);
    MoveTo(B, 5, 5);
    ASSERT_TRUE(B->InHover());
    SetApplicationActive(false);
    EXPECT_EQ(B->InHover(), B == Keeper);
  }
  // The active state belongs to the application and not to the form, so it is put back for
  // whatever runs next.
  SetApplicationActive(true);
}

TEST_F(ToolbarButton, MovingOntoAnotherWindowEndsTheHover) {
  TForm* F = NewForm();
  TuiToolbarButton* B = NewButton(F, 10);
  F->Show();
  TForm* Other = NewForm();
  Other->SetBounds(700, 100, 200, 200);
  Other->Show();
  MoveTo(B, 5, 5);
  ASSERT_TRUE(B->InHover());
  MoveTo(Other, 50, 50);
  EXPECT_FALSE(B->InHover());
}

TEST_F(ToolbarButton, PressTracksTheMouseAndOnlyAReleaseInsideClicks) {
  TForm* F = NewForm();
  TuiToolbarButton* B = NewButton(F, 10);
  F->Show();
  MoveTo(B, 5, 5);
  Press(B, 5, 5);
  EXPECT_EQ(B->State(), atsDown);
  // The button is 23 wide, so x = 60 is outside it. While the button holds the press, its state
  // follows the pointer out and back in, and the place of the release decides whether a click is
  // reported.
  MoveTo(B, 60, 5, MK_LBUTTON);
  EXPECT_EQ(B->State(), atsUp);
  MoveTo(B, 6, 6, MK_LBUTTON);
  EXPECT_EQ(B->State(), atsDown);
  MoveTo(B, 60, 5, MK_LBUTTON);
  Release(B, 60, 5);
  EXPECT_EQ(ClicksOf(B), 0);
  EXPECT_EQ(B->State(), atsUp);
  Click(B, 5, 5);
  EXPECT_EQ(ClicksOf(B), 1);
  // The pointer is still over the button, but after the click it reports atsUp and not atsHot.
  EXPECT_EQ(B->State(), atsUp);
  EXPECT_FALSE(B->MouseCapture());
}

TEST_F(ToolbarButton, RepeatingClicksAtOnceThenAfterTheDelayAndPausesOffTheButton) {
  TForm* F = NewForm();
  TuiToolbarButton* B = NewButton(F, 10);
  B->SetRepeating(true);
  B->SetRepeatDelay(250);
  B->SetRepeatInterval(20);
  F->Show();
  MoveTo(B, 5, 5);
  // Before the delay no repeat comes, when the loop got its turn in time (a
  // loaded machine may hold the test past the delay).
  const auto Start = std::chrono::steady_clock::now();
  Press(B, 5, 5);
  EXPECT_EQ(ClicksOf(B), 1);
  PumpFor(100);
  // The 200 ms guard stays 50 ms under the delay of 250, so a slow run skips this check and does
  // not fail on a repeat that was due.
  if (std::chrono::steady_clock::now() - Start < std::chrono::milliseconds(200)) {
    EXPECT_EQ(ClicksOf(B), 1) << "no repeat before the delay";
  }
  // Four clicks are the one from the press plus three repeats, due at about 250, 270 and 290 ms.
  ASSERT_TRUE(PumpUntil([&] { return ClicksOf(B) >= 4; }));
  MoveTo(B, 80, 5, MK_LBUTTON);
  // A repeat already under way may still arrive after the move, so the count is read once things
  // have settled. The 100 ms that follow would hold about five repeats at an interval of 20.
  PumpFor(60);
  const Integer Paused = ClicksOf(B);
  PumpFor(100);
  EXPECT_EQ(ClicksOf(B), Paused) << "off the button the repeats pause";
  MoveTo(B, 5, 5, MK_LBUTTON);
  ASSERT_TRUE(PumpUntil([&] { return ClicksOf(B) > Paused; })) << "back on it they resume";
  Release(B, 5, 5);
  const Integer Final = ClicksOf(B);
  PumpFor(80);
  EXPECT_EQ(ClicksOf(B), Final) << "the release adds no click";
}

TEST_F(ToolbarButton, GroupLatchesOneButtonAndShares_AllowAllUp) {
  TForm* F = NewForm();
  TuiToolbarButton* A = NewButton(F, 10);
  TuiToolbarButton* B = NewButton(F, 40);
  TuiToolbarButton* C = NewButton(F, 70);
  TuiToolbarButton* Loner = NewButton(F, 100);
  for (TuiToolbarButton* X : {A, B, C}) X->SetGroupIndex(1);
  F->Show();
  Click(A, 5, 5);
  EXPECT_TRUE(A->Down());
  EXPECT_EQ(A->State(), atsExclusive);
  Click(B, 5, 5);
  EXPECT_TRUE(B->Down());
  EXPECT_FALSE(A->Down());
  EXPECT_EQ(A->State(), atsUp);
  // Without AllowAllUp a latched button stays down when clicked again.
  Click(B, 5, 5);
  EXPECT_TRUE(B->Down());
  // Code is held to the same rule as the mouse: clearing Down on the latched button is refused
  // until the group allows all of its buttons up.
  B->SetDown(false);
  EXPECT_TRUE(B->Down());
  // AllowAllUp set on one reaches the group.
  A->SetAllowAllUp(true);
  EXPECT_TRUE(B->AllowAllUp());
  EXPECT_TRUE(C->AllowAllUp());
  EXPECT_FALSE(Loner->AllowAllUp());
  Click(B, 5, 5);
  EXPECT_FALSE(B->Down());
  // No group: Down cannot stick.
  Loner->SetDown(true);
  EXPECT_FALSE(Loner->Down());
}

TEST_F(ToolbarButton, DisablingShowsTheDisabledStateAndIgnoresTheMouse) {
  TForm* F = NewForm();
  TuiToolbarButton* B = NewButton(F, 10);
  B->SetGroupIndex(2);
  B->SetDown(true);
  F->Show();
  B->SetEnabled(false);
  EXPECT_EQ(B->State(), atsDisabled);
  Click(B, 5, 5);
  EXPECT_EQ(ClicksOf(B), 0);
  EXPECT_FALSE(B->InHover());
  B->SetEnabled(true);
  // Disabling hides the latch without clearing it, so the button returns to atsExclusive and not
  // to atsUp.
  EXPECT_EQ(B->State(), atsExclusive);
}

// Adds a one-item popup menu and counts drop-downs and chosen commands separately, so a test can
// tell an opened menu from a command that ran. The menu's alignment is set to paRight so that a
// change left behind by the drop-down would be noticed.
class DropdownButton : public ToolbarButton {
protected:
  void SetUp() override {
    ToolbarButton::SetUp();
    F = NewForm();
    Menu = new TPopupMenu(F);
    Menu->SetName("Menu");
    Menu->SetAlignment(paRight);
    auto* Item = new TMenuItem(F);
    Item->SetCaption("First");
    Item->SetOnClick([this](TObject*) { ++ItemClicks; });
    Menu->Items()->Add(Item);
    B = NewButton(F, 10);
    B->SetDropdownMenu(Menu);
    B->SetOnDropdown([this](TObject*, bool&, bool&) { ++Dropdowns; });
    F->Show();
  }
  TForm* F = nullptr;
  TPopupMenu* Menu = nullptr;
  TuiToolbarButton* B = nullptr;
  Integer ItemClicks = 0, Dropdowns = 0;
};

TEST_F(DropdownButton, ComboArrowDropsTheMenuUnderTheButtonAndTheBodyClicks) {
  B->SetDropdownCombo(true);
  // Combo mode widens the button by the arrow part: 23 for the body, 9 for the arrow and 2 more
  // make 34. The click at 34 - 3 = 31 therefore falls on the arrow.
  EXPECT_EQ(B->Width(), 23 + 9 + 2);
  // The answer is queued first because the click opens the menu and does not return until the menu
  // has closed.
  QueueDialogAnswer(IDOK, "First");
  Click(B, B->Width() - 3, 5);
  EXPECT_EQ(Dropdowns, 1);
  EXPECT_EQ(ClicksOf(B), 0);
  EXPECT_EQ(Menu->PopupPoint(), B->ClientToScreen({0, B->Height()}));
  EXPECT_EQ(Menu->PopupComponent(), B);
  EXPECT_EQ(Menu->Alignment(), paRight) << "the menu's own alignment is restored";
  EXPECT_EQ(ItemClicks, 0) << "the chosen command runs from the event loop";
  Application->ProcessMessages();
  EXPECT_EQ(ItemClicks, 1);
  Click(B, 5, 5);
  EXPECT_EQ(ClicksOf(B), 1);
  EXPECT_EQ(Dropdowns, 1);
}

TEST_F(DropdownButton, ClickingTheButtonWhileItsMenuIsOpenDoesNotReopenIt) {
  // While the menu is open the user clicks the button again: that press
  // closes the menu and must not start a new one. The chosen command, posted
  // meanwhile, still runs.
  TDialogAnswer Answer;
  Answer.Text = "First";
  Answer.Action = [this](TObject*) {
    // The messages are posted to the form's window, so the point is converted from button to form
    // coordinates.
    const TPoint P = B->ClientToParent({5, 5});
    PostMessage(F->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, PointToLParam(P));
    PostMessage(F->Handle(), WM_LBUTTONUP, 0, PointToLParam(P));
  };
  QueueDialogAnswer(Answer);
  Click(B, 5, 5);
  EXPECT_EQ(Dropdowns, 1);
  EXPECT_EQ(ClicksOf(B), 1) << "a plain drop-down button clicks too";
  // Pumping delivers whatever the answer posted, which is when a second drop-down would appear.
  PumpFor(50);
  EXPECT_EQ(Dropdowns, 1);
  EXPECT_EQ(ItemClicks, 1);
}

TEST_F(DropdownButton, ArrowWidthHasAFloorAndTheComboWidthFollowsIt) {
  B->SetDropdownArrowWidth(3);
  // A request for 3 is raised to 7, and the combo width uses the raised value: 23 + 7 + 2 = 32.
  // Leaving combo mode takes the extra part off again, back to 23.
  EXPECT_EQ(B->DropdownArrowWidth(), 7);
  B->SetDropdownCombo(true);
  EXPECT_EQ(B->Width(), 23 + 7 + 2);
  B->SetDropdownArrowWidth(12);
  EXPECT_EQ(B->Width(), 23 + 12 + 2);
  B->SetDropdownCombo(false);
  EXPECT_EQ(B->Width(), 23);
}

TEST_F(DropdownButton, FreedMenuIsForgotten) {
  // The form owns the menu, but it is deleted early here. The button must drop its pointer, and
  // the click then acts as on a button without a menu.
  delete Menu;
  EXPECT_EQ(B->DropdownMenu(), nullptr);
  EXPECT_FALSE(B->HasDropdown());
  Click(B, 5, 5);
  EXPECT_EQ(ClicksOf(B), 1);
}

}  // namespace

namespace {
// Looks the property up by name and asks whether its current value would be written when the form
// is saved.
bool Stored(TObject* Instance, const char* Name) { return IsStoredProp(Instance, GetPropInfo(Instance, Name)); }
}  // namespace

TEST_F(ToolbarButton, FollowsItsActionWhileItShowsTheActionsValues) {
  TForm* F = NewForm();
  TuiToolbarButton* B = NewButton(F, 10);
  B->SetGroupIndex(1);
  // Both settings are needed for Down to follow Checked: without a group it cannot stick, and
  // without AllowAllUp unchecking the action could not release the only button in the group.
  B->SetAllowAllUp(true);
  auto* A = new TAction(F);
  A->SetImageIndex(3);
  A->SetHelpContext(7);
  B->SetAction(A);
  EXPECT_EQ(B->ImageIndex(), 3);
  EXPECT_EQ(B->HelpContext(), 7);
  // While the action supplies them, the button's copies are not stored.
  for (const char* Name : {"Down", "HelpContext", "ImageIndex"}) EXPECT_FALSE(Stored(B, Name)) << Name;

  A->SetChecked(true);
  EXPECT_TRUE(B->Down()) << "Down follows Checked";
  A->SetImageIndex(4);
  EXPECT_EQ(B->ImageIndex(), 4);
  A->SetChecked(false);
  EXPECT_FALSE(B->Down());

  // A value changed on the button is its own: the action no longer moves it,
  // and the form keeps it.
  B->SetImageIndex(9);
  A->SetImageIndex(5);
  EXPECT_EQ(B->ImageIndex(), 9);
  EXPECT_TRUE(Stored(B, "ImageIndex"));
  // The link is broken per property: ImageIndex now belongs to the button, while Down still
  // matches the action and stays unstored.
  EXPECT_FALSE(Stored(B, "Down"));

  // An action assigned from the button takes its Down as checked.
  B->SetDown(true);
  auto* Other = new TAction(F);
  Other->Assign(B);
  EXPECT_TRUE(Other->Checked());
}

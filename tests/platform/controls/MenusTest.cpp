// Menus, short cuts, popup menus answered by a test, and actions.
#include "StdControlsTestSupport.h"
#include "platform/classes/ClassRegistry.h"

#include <memory>

namespace {

using Menus = StdControlsTest;

TEST_F(Menus, ShortCutTextRoundTrips) {
  const struct {
    TShortCut Cut;
    const char* Text;
  } Cases[] = {
      {ShortCut('S', {ssCtrl}), "Ctrl+S"},
      {ShortCut(VK_DELETE, {ssShift}), "Shift+Del"},
      {ShortCut(VK_F5, {}), "F5"},
      {ShortCut('X', {ssCtrl, ssAlt}), "Ctrl+Alt+X"},
      {ShortCut(VK_RETURN, {ssAlt}), "Alt+Enter"},
      {ShortCut(VK_NEXT, {}), "PgDn"},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(ShortCutToText(C.Cut), C.Text);
    EXPECT_EQ(TextToShortCut(C.Text), C.Cut) << C.Text;
  }
  EXPECT_EQ(TextToShortCut("ctrl+s"), ShortCut('S', {ssCtrl}));
  EXPECT_EQ(TextToShortCut("Hyper+Q"), 0);
  EXPECT_EQ(ShortCutToText(0), "");
  EXPECT_EQ(ShortCut(0x1234, {}), 0) << "a key beyond a byte has no short cut";
}

TEST_F(Menus, CaptionsMarkAcceleratorsAndSeparators) {
  EXPECT_EQ(StripHotkey("&File"), "File");
  EXPECT_EQ(StripHotkey("Save && E&xit"), "Save & Exit");
  EXPECT_EQ(GetHotkey("Save && E&xit"), 'X');
  EXPECT_EQ(GetHotkey("None && none"), 0);
  TMenuItem Item(nullptr);
  Item.SetCaption("-");
  EXPECT_TRUE(Item.IsLine());
}

TEST_F(Menus, ItemsAreAddedInsertedFoundAndFreedWithTheirParent) {
  TPopupMenu Menu(nullptr);
  TMenuItem* Root = Menu.Items();
  TMenuItem* A = NewItem("&Alpha", 0, false, true, nullptr, 0, "A");
  TMenuItem* C = NewItem("Gamma", 0, false, true, nullptr, 0, "C");
  Root->Add(A);
  Root->Add(C);
  TMenuItem* B = NewItem("Beta", 0, false, true, nullptr, 0, "B");
  Root->Insert(1, B);
  EXPECT_EQ(Root->Count(), 3);
  EXPECT_EQ(Root->IndexOf(B), 1);
  EXPECT_EQ(Root->Find("alpha"), A) << "found by caption without '&', case-insensitively";
  EXPECT_EQ(B->Parent(), Root);
  EXPECT_EQ(B->GetParentMenu(), &Menu);
  EXPECT_THROW(Root->Insert(0, B), EMenuError) << "an item lives in one menu";
  // An item refused stays its creator's to free.
  std::unique_ptr<TMenuItem> Refused(NewLine());
  EXPECT_THROW(Root->Insert(9, Refused.get()), EMenuError);
  EXPECT_EQ(Refused->Parent(), nullptr);
  EXPECT_THROW(Root->Items(3), EMenuError);
  C->SetMenuIndex(0);
  EXPECT_EQ(Root->Items(0), C);
  // Sub-items go with their parent.
  TMenuItem* Sub = NewItem("Sub", 0, false, true, nullptr, 0, "");
  B->Add(Sub);
  const Word SubCommand = Sub->Command();
  EXPECT_EQ(Menu.FindItem(SubCommand, fkCommand), Sub);
  Root->Delete(Root->IndexOf(B));
  EXPECT_EQ(Root->Count(), 2);
  EXPECT_EQ(Menu.FindItem(SubCommand, fkCommand), nullptr);
  // An item freed on its own leaves its parent.
  delete A;
  EXPECT_EQ(Root->Count(), 1);
}

TEST_F(Menus, MakersThatFailFreeWhatTheyWereGiven) {
  // A name that is no identifier is refused; nothing made or handed over stays
  // behind (the sanitizer run checks for leaks).
  EXPECT_THROW(NewItem("Bad", 0, false, true, nullptr, 0, "1 bad"), EComponentError);
  EXPECT_THROW(NewSubMenu("Sub", 0, "1 bad", {NewLine(), NewLine()}, true), EComponentError);
  TPopupMenu Other(nullptr);
  TMenuItem* Taken = NewLine();
  Other.Items()->Add(Taken);
  // The second item already lives in a menu: the first, taken, goes with the
  // new one; the one that stays in its own menu is not freed.
  EXPECT_THROW(NewSubMenu("Sub", 0, "Sub", {NewLine(), Taken}, true), EMenuError);
  EXPECT_EQ(Other.Items()->Count(), 1);
  EXPECT_THROW(NewPopupMenu(nullptr, "1 bad", paLeft, true, {NewLine()}), EComponentError);
}

TEST_F(Menus, RadioItemsOfAGroupCheckOneAtATime) {
  TMainMenu Menu(nullptr);
  std::vector<TMenuItem*> Items;
  for (int I = 0; I < 3; ++I) {
    TMenuItem* M = NewItem("R" + std::to_string(I), 0, false, true, nullptr, 0, "");
    M->SetRadioItem(true);
    M->SetGroupIndex(I < 2 ? 1 : 2);
    Menu.Items()->Add(M);
    Items.push_back(M);
  }
  Items[0]->SetChecked(true);
  Items[2]->SetChecked(true);
  Items[1]->SetChecked(true);
  EXPECT_FALSE(Items[0]->Checked());
  EXPECT_TRUE(Items[1]->Checked());
  EXPECT_TRUE(Items[2]->Checked()) << "another group keeps its check";
  Items[0]->SetAutoCheck(true);
  Items[0]->Click();
  EXPECT_TRUE(Items[0]->Checked());
  EXPECT_FALSE(Items[1]->Checked());
  Items[0]->Click();
  EXPECT_TRUE(Items[0]->Checked()) << "a checked radio item stays checked when clicked";
}

TEST_F(Menus, PopupRunsTheQueuedChoiceAfterItReturns) {
  RegisterClass<TDemoForm>();
  auto* F = CreateForm<TDemoForm>(nullptr);
  FForms.push_back(F);
  F->Log.clear();
  ClearShownDialogs();
  QueueDialogAnswer(IDOK, "Save|Bitmap");
  F->PopupMenu1->SetPopupComponent(F->Edit1);
  F->PopupMenu1->Popup(300, 200);
  EXPECT_EQ(F->Log, std::vector<std::string>{"popup"}) << "the command has not run yet";
  EXPECT_EQ(F->PopupMenu1->PopupPoint(), Point(300, 200));
  EXPECT_EQ(F->PopupMenu1->PopupComponent(), F->Edit1);
  Application->ProcessMessages();
  EXPECT_EQ(F->Log, (std::vector<std::string>{"popup", "bitmap"}));
  ASSERT_FALSE(ShownDialogs().empty());
  EXPECT_EQ(ShownDialogs().back().Kind, "Popup");
  EXPECT_EQ(ShownDialogs().back().Text, "Bitmap");

  // By component name, at any depth; a cancelled or unanswered menu runs nothing.
  F->Log.clear();
  QueueDialogAnswer(IDOK, "Copy1");
  F->PopupMenu1->Popup(0, 0);
  QueueDialogAnswer(IDCANCEL, "Copy1");
  F->PopupMenu1->Popup(0, 0);
  F->PopupMenu1->Popup(0, 0);
  Application->ProcessMessages();
  EXPECT_EQ(F->Log, (std::vector<std::string>{"popup", "popup", "popup", "copy"}));
  // A choice the menu does not hold is the test's mistake, said plainly.
  QueueDialogAnswer(IDOK, "Print");
  EXPECT_THROW(F->PopupMenu1->Popup(0, 0), EMenuError);
}

TEST_F(Menus, ADisabledOrFreedItemDoesNotRunLater) {
  TPopupMenu* Menu = new TPopupMenu(nullptr);
  int Runs = 0;
  TMenuItem* Item = NewItem("Go", 0, false, true, [&](TObject*) { ++Runs; }, 0, "Go");
  Menu->Items()->Add(Item);
  QueueDialogAnswer(IDOK, "Go");
  Menu->Popup(10, 10);
  delete Menu;  // freed before the loop delivers the command
  Application->ProcessMessages();
  EXPECT_EQ(Runs, 0);
}

TEST_F(Menus, APopupFromAPressLeavesNoCaptureBehind) {
  // A panel that opens its menu from the press, as the map chart does: the
  // menu takes the release, and the next click elsewhere must reach its control.
  TForm* Form = NewForm();
  auto* Panel = new TPanel(Form);
  Panel->SetParent(Form);
  Panel->SetBounds(0, 0, 100, 100);
  auto* Button = new TButton(Form);
  Button->SetParent(Form);
  Button->SetBounds(150, 10, 80, 25);
  auto* Menu = new TPopupMenu(Form);
  Menu->Items()->Add(NewItem("Go", 0, false, true, nullptr, 0, "Go"));
  Panel->SetOnMouseDown([&](TObject*, TMouseButton B, TShiftState, Integer X, Integer Y) {
    if (B == mbRight) Menu->Popup(X, Y);
  });
  int Clicks = 0;
  Button->SetOnClick([&](TObject*) { ++Clicks; });
  Form->Show();
  for (const char* Answer : {"Go", ""}) {  // closed by an item, and by Escape
    QueueDialogAnswer(*Answer ? IDOK : IDCANCEL, Answer);
    SendMouseInput(WM_RBUTTONDOWN, ScreenOf(Panel, 50, 50), MK_RBUTTON);
    EXPECT_EQ(GetCapture(), nullptr) << "menu closed by \"" << Answer << "\"";
    Application->ProcessMessages();
    Click(Button, 10, 10);
    EXPECT_EQ(Clicks, *Answer ? 1 : 2) << "the click after the menu reaches the button";
  }
}

TEST_F(Menus, ControlPopupMenuShowsForTheControl) {
  TForm* Form = NewForm();
  auto* Edit = new TEdit(Form);
  Edit->SetParent(Form);
  auto* Menu = new TPopupMenu(Form);
  int Shown = 0;
  Menu->SetOnPopup([&](TObject*) { ++Shown; });
  EXPECT_FALSE(PopupControlMenu(Edit, {5, 5})) << "no menu";
  Edit->SetPopupMenu(Menu);
  EXPECT_TRUE(PopupControlMenu(Edit, {5, 5}));
  EXPECT_EQ(Menu->PopupComponent(), Edit);
  Menu->SetAutoPopup(false);
  EXPECT_FALSE(PopupControlMenu(Edit, {5, 5}));
  EXPECT_EQ(Shown, 1);
}

TEST_F(Menus, MainMenuShortCutRunsItsItemOncePerPress) {
  RegisterClass<TDemoForm>();
  auto* F = CreateForm<TDemoForm>(nullptr);
  FForms.push_back(F);
  F->Log.clear();
  SendKeyInput(VK_CONTROL, true);
  TMessage Msg{WM_KEYDOWN, 'O', 0, 0};
  EXPECT_TRUE(F->MainMenu1->IsShortCut(Msg));
  Msg.WParam = 'Q';
  EXPECT_FALSE(F->MainMenu1->IsShortCut(Msg));
  SendKeyInput(VK_CONTROL, false);
  Msg.WParam = VK_F5;
  EXPECT_TRUE(F->MainMenu1->IsShortCut(Msg)) << "the item linked to the action has its short cut";
  EXPECT_EQ(F->Log, (std::vector<std::string>{"open", "action"}));
  F->Open1->SetEnabled(false);
  SendKeyInput(VK_CONTROL, true);
  Msg.WParam = 'O';
  EXPECT_FALSE(F->MainMenu1->IsShortCut(Msg));
  SendKeyInput(VK_CONTROL, false);
}

TEST_F(Menus, ActionChangesReachTheLinkedItem) {
  RegisterClass<TDemoForm>();
  auto* F = CreateForm<TDemoForm>(nullptr);
  FForms.push_back(F);
  F->Log.clear();
  EXPECT_EQ(F->Run1->Hint(), "Run the model");
  F->Action1->SetCaption("Run again");
  F->Action1->SetEnabled(false);
  EXPECT_EQ(F->Run1->Caption(), "Run again");
  EXPECT_FALSE(F->Run1->Enabled());
  F->Run1->Click();
  EXPECT_TRUE(F->Log.empty()) << "a disabled item does nothing";
  F->Action1->SetEnabled(true);
  F->Run1->Click();
  EXPECT_EQ(F->Log, std::vector<std::string>{"action"});
  // A caption of its own unlinks the caption until the action changes again.
  F->Run1->SetCaption("Mine");
  EXPECT_FALSE(F->Run1->ActionLink()->IsCaptionLinked());
  // The action list may take the execution first.
  bool ListSaw = false;
  F->ActionList1->SetOnExecute([&](TBasicAction* A, bool& Handled) {
    ListSaw = A == F->Action1;
    Handled = true;
  });
  F->Run1->Click();
  EXPECT_TRUE(ListSaw);
  EXPECT_EQ(F->Log.size(), 1u);
  // Freeing the action leaves the item without it.
  delete F->Action1;
  F->Action1 = nullptr;
  EXPECT_EQ(F->Run1->Action(), nullptr);
}

TEST_F(Menus, GroupedActionsCheckOneAtATimeAndAutoCheck) {
  TActionList List(nullptr);
  TAction A(nullptr), B(nullptr);
  A.SetActionList(&List);
  B.SetActionList(&List);
  A.SetGroupIndex(3);
  B.SetGroupIndex(3);
  A.SetOnExecute([](TObject*) {});
  B.SetAutoCheck(true);
  B.SetOnExecute([](TObject*) {});
  A.SetChecked(true);
  EXPECT_TRUE(B.Execute());
  EXPECT_TRUE(B.Checked());
  EXPECT_FALSE(A.Checked());
  EXPECT_EQ(List.ActionCount(), 2);
  EXPECT_EQ(B.Index(), 1);
  B.SetIndex(0);
  EXPECT_EQ(List.Actions(0), &B);
  // Without any handler the action shows itself unavailable.
  TAction Lone(nullptr);
  Lone.SetActionList(&List);
  Lone.Update();
  EXPECT_FALSE(Lone.Enabled());
}

TEST_F(Menus, ControlActionLinkCarriesCaptionEnabledAndClick) {
  TForm* Form = NewForm();
  auto* Button = new TButton(Form);
  Button->SetParent(Form);
  TAction Action(nullptr);
  int Runs = 0;
  Action.SetCaption("Apply");
  Action.SetOnExecute([&](TObject*) { ++Runs; });
  Button->SetAction(&Action);
  LinkControlAction(Button);
  EXPECT_EQ(Button->Caption(), "Apply");
  Action.SetEnabled(false);
  EXPECT_FALSE(Button->Enabled());
  Action.SetEnabled(true);
  ASSERT_NE(ControlActionLink(Button), nullptr);
  EXPECT_TRUE(ControlActionLink(Button)->Execute(Button));
  EXPECT_EQ(Runs, 1);
  EXPECT_TRUE(ControlActionLink(Button)->IsCaptionLinked());
  Button->SetCaption("Own");
  EXPECT_FALSE(ControlActionLink(Button)->IsCaptionLinked());
  UnlinkControlAction(Button);
  Button->SetAction(nullptr);
}

}  // namespace

namespace {

// A form's main menu is a bar above the client area: the client area and
// the aligned children move down by its height, and back when it goes.
TEST_F(Menus, AMainMenuTakesABarAboveTheClientArea) {
  auto* F = new TForm(nullptr);
  FForms.push_back(F);
  F->SetBounds(10, 10, 400, 300);
  auto* Panel = new TPanel(F);
  Panel->SetParent(F);
  Panel->SetAlign(alTop);
  Panel->SetHeight(40);
  F->Show();
  const Integer Without = F->ClientHeight();
  const TPoint PanelWithout = Panel->ClientToScreen(Point(0, 0));
  auto* Menu = new TMainMenu(F);
  Menu->Items()->Add(NewItem("&File", 0, false, true, nullptr, 0, "File1"));
  F->SetMenu(Menu);
  const Integer Bar = Without - F->ClientHeight();
  EXPECT_GT(Bar, 10);
  EXPECT_LT(Bar, 60);
  EXPECT_EQ(Panel->ClientToScreen(Point(0, 0)).Y, PanelWithout.Y + Bar);
  EXPECT_EQ(Panel->Width(), F->ClientWidth());
  F->SetMenu(nullptr);
  EXPECT_EQ(F->ClientHeight(), Without);
  EXPECT_EQ(Panel->ClientToScreen(Point(0, 0)).Y, PanelWithout.Y);
}

// While a modal form is up the main window's bar takes no input, so that
// none of its items runs inside the modal loop; afterwards it runs again.
TEST_F(Menus, AMenuBarItemDoesNotRunWhileAModalFormIsUp) {
  auto* F = new TForm(nullptr);
  FForms.push_back(F);
  F->SetBounds(10, 10, 400, 300);
  F->Show();
  auto* Menu = new TMainMenu(F);
  int Runs = 0;
  TMenuItem* Open = NewItem("&Open data", 0, false, true, [&](TObject*) { ++Runs; }, 0, "Open1");
  Menu->Items()->Add(NewSubMenu("&File", 0, "File1", {Open}));
  F->SetMenu(Menu);
  Application->ProcessMessages();

  auto* Dlg = new TForm(nullptr);
  FForms.push_back(Dlg);
  Dlg->SetBounds(100, 100, 200, 100);
  bool Clicked = true;
  HWND Helper = AllocateHWnd([&](TMessage& M) {
    if (M.Msg != WM_USER + 1) return;
    Clicked = ClickMenuBarItem(Open);
    Application->ProcessMessages();
    Dlg->SetModalResult(mrOk);
  });
  PostMessage(Helper, WM_USER + 1);
  EXPECT_EQ(Dlg->ShowModal(), mrOk);
  DeallocateHWnd(Helper);
  EXPECT_FALSE(Clicked) << "the bar opened its list under a modal form";
  Application->ProcessMessages();
  EXPECT_EQ(Runs, 0);

  ASSERT_TRUE(ClickMenuBarItem(Open));
  Application->ProcessMessages();
  EXPECT_EQ(Runs, 1);
}

}  // namespace

// What a form file wires between controls, menus and actions: a control's
// popup menu on a right click, its action on a click, the form's menu and
// action lists taking short cuts, and the stored values that only ride along
// (help context, 3-D look, input method, design places of menus, charsets).
#include "StdControlsTestSupport.h"
#include "platform/classes/Filer.h"
#include "platform/classes/ObjectText.h"
#include "platform/classes/Streams.h"

namespace {

// Builds a small form from this text and exercises the links it declares between controls, menus
// and actions. Load turns the text into a binary stream and reads it into a new form, Find fetches
// components by name, and Written goes the other way, back to text. Panel1 and the buttons name a
// menu and an action that come later in the text, so these links can be completed only once those
// have been read. The tests then send input, or free one end of a link and check that the other
// end lets go.
const char* const FormText = R"(object ActionsForm: TForm
  Left = 100
  Top = 100
  Width = 320
  Height = 240
  Menu = MainMenu1
  object Panel1: TPanel
    Left = 0
    Top = 0
    Width = 200
    Height = 80
    Ctl3D = False
    HelpContext = 12
    ImeMode = imClose
    ImeName = 'Latin'
    ParentCtl3D = False
    PopupMenu = PopupMenu1
    Font.Charset = SYMBOL_CHARSET
    Font.Name = 'Symbol'
    ParentFont = False
    object Edit1: TEdit
      Left = 8
      Top = 8
      Width = 100
      Height = 21
    end
  end
  object Button1: TButton
    Left = 8
    Top = 100
    Width = 75
    Height = 25
    Action = Action1
  end
  object Button2: TButton
    Left = 100
    Top = 100
    Width = 75
    Height = 25
    Caption = 'Own'
    Action = Action1
  end
  object MainMenu1: TMainMenu
    Left = 8
    Top = 160
    object File1: TMenuItem
      Caption = '&File'
      object Save1: TMenuItem
        Caption = '&Save'
        ShortCut = 16467
      end
    end
  end
  object PopupMenu1: TPopupMenu
    Left = 40
    Top = 160
    object Copy1: TMenuItem
      Caption = 'Copy'
    end
  end
  object ActionList1: TActionList
    Left = 72
    Top = 160
    object Action1: TAction
      Caption = 'Apply'
      Hint = 'Apply the settings'
      HelpContext = 7
      ShortCut = 16449
    end
  end
end
)";

class ControlActions : public StdControlsTest {
protected:
  // Reads the form text into a new form through a binary stream. The form goes into FForms before
  // it is read, so the fixture's list already holds it if reading throws. ReadComponent fills the
  // form it is given.
  TForm* Load() {
    TStringStream Text(FormText);
    TMemoryStream Binary;
    ObjectTextToBinary(&Text, &Binary);
    // The conversion leaves the position at the end; reading must start from 0.
    Binary.SetPosition(0);
    auto* F = new TForm(nullptr);
    FForms.push_back(F);
    ReadComponent(&Binary, F);
    return F;
  }
  // Yields null both when the name is missing and when the class does not fit. The failure
  // recorded here does not stop the test, so callers assert their pointers before using them.
  template <class T>
  static T* Find(TForm* F, const char* Name) {
    auto* C = dynamic_cast<T*>(F->FindComponent(Name));
    EXPECT_NE(C, nullptr) << Name;
    return C;
  }
  // The reverse of Load: the form is written as binary, rewound and turned into text that can be
  // searched.
  static std::string Written(TForm* F) {
    TMemoryStream Binary;
    WriteComponent(&Binary, F);
    Binary.SetPosition(0);
    TStringStream Text("");
    ObjectBinaryToText(&Binary, &Text);
    return Text.DataString();
  }
};

TEST_F(ControlActions, StoredLinksAndValuesReadAndWriteBack) {
  TForm* F = Load();
  auto* Panel = Find<TPanel>(F, "Panel1");
  auto* Edit = Find<TEdit>(F, "Edit1");
  auto* B1 = Find<TButton>(F, "Button1");
  auto* B2 = Find<TButton>(F, "Button2");
  auto* Action = Find<TAction>(F, "Action1");
  auto* Menu = Find<TMainMenu>(F, "MainMenu1");
  ASSERT_TRUE(Panel && Edit && B1 && B2 && Action && Menu);
  EXPECT_EQ(F->Menu(), Menu);
  EXPECT_EQ(Panel->PopupMenu(), F->FindComponent("PopupMenu1"));
  EXPECT_EQ(Panel->HelpContext(), 12);
  EXPECT_FALSE(Panel->Ctl3D());
  EXPECT_FALSE(Edit->Ctl3D()) << "a child that follows its parent takes its 3-D look";
  EXPECT_EQ(Panel->ImeMode(), imClose);
  EXPECT_EQ(Panel->ImeName(), "Latin");
  EXPECT_EQ(Panel->Font()->Charset(), SYMBOL_CHARSET);
  // The place is packed into one number, Top in the high word and Left in the low one: 160 * 65536
  // + 8 = 10485768.
  EXPECT_EQ(Menu->DesignInfo(), (160 << 16) | 8);
  // The action lends what the button did not store itself.
  EXPECT_EQ(B1->Action(), Action);
  EXPECT_EQ(B1->Caption(), "Apply");
  EXPECT_EQ(B1->Hint(), "Apply the settings");
  EXPECT_EQ(B1->HelpContext(), 7);
  EXPECT_EQ(B2->Caption(), "Own") << "a stored caption wins over the action's";
  EXPECT_EQ(Action->ClientCount(), 2);

  // Links are written as the names of their targets, so they can be looked for as plain text.
  const std::string T = Written(F);
  for (const char* Expected : {"Menu = MainMenu1", "PopupMenu = PopupMenu1", "Action = Action1", "HelpContext = 12",
                               "Ctl3D = False", "ImeMode = imClose", "Font.Charset = SYMBOL_CHARSET"})
    EXPECT_NE(T.find(Expected), std::string::npos) << Expected << " missing in\n" << T;
  const size_t MenuAt = T.find("object MainMenu1: TMainMenu");
  ASSERT_NE(MenuAt, std::string::npos);
  // Cuts out the menu's own lines, up to its first child. Button1 also has Left = 8, so a search
  // of the whole text would prove nothing.
  const std::string MenuHead = T.substr(MenuAt, T.find("object File1", MenuAt) - MenuAt);
  EXPECT_NE(MenuHead.find("Left = 8"), std::string::npos) << MenuHead;
  EXPECT_NE(MenuHead.find("Top = 160"), std::string::npos) << MenuHead;
  // A component placed nowhere stores no place.
  auto* Extra = new TPopupMenu(F);
  Extra->SetName("Extra1");
  const std::string T2 = Written(F);
  const size_t ExtraAt = T2.find("object Extra1: TPopupMenu");
  ASSERT_NE(ExtraAt, std::string::npos);
  // Extra1 has no children, so the first "end" after its header closes it.
  EXPECT_EQ(T2.substr(ExtraAt, T2.find("end", ExtraAt) - ExtraAt).find("Left"), std::string::npos);
}

TEST_F(ControlActions, CharsetIdentifiersConvertBothWays) {
  const struct {
    const char* Ident;
    Integer Value;
  } Cases[] = {{"ANSI_CHARSET", 0},     {"DEFAULT_CHARSET", 1},  {"SYMBOL_CHARSET", 2},
               {"RUSSIAN_CHARSET", 204}, {"EASTEUROPE_CHARSET", 238}, {"OEM_CHARSET", 255}};
  for (const auto& C : Cases) {
    // Starts at -1, a value no case uses, so a call that returned true without setting V would be
    // noticed.
    Integer V = -1;
    EXPECT_TRUE(IdentToCharset(C.Ident, V)) << C.Ident;
    EXPECT_EQ(V, C.Value) << C.Ident;
    std::string S;
    EXPECT_TRUE(CharsetToIdent(C.Value, S));
    EXPECT_EQ(S, C.Ident);
  }
  std::string S;
  EXPECT_FALSE(CharsetToIdent(3, S)) << "an unnamed charset stays a number";
  Integer V = 0;
  EXPECT_FALSE(IdentToCharset("LATIN_CHARSET", V));
}

TEST_F(ControlActions, RightClickShowsThePopupMenuAndRunsTheChoiceAfterwards) {
  TForm* F = Load();
  F->Show();
  auto* Panel = Find<TPanel>(F, "Panel1");
  auto* Popup = Find<TPopupMenu>(F, "PopupMenu1");
  auto* Copy = Find<TMenuItem>(F, "Copy1");
  ASSERT_TRUE(Panel && Popup && Copy);
  Integer Copies = 0;
  Copy->SetOnClick([&](TObject*) { ++Copies; });
  // Empties the record of shown dialogs, so the count further down covers only this right click.
  ClearShownDialogs();
  // The answer must be queued before the click, because the menu takes it while it is open.
  QueueDialogAnswer(IDOK, "Copy");
  // The point lies on the panel itself: Edit1 covers only 8 to 108 across and 8 to 29 down.
  const TPoint At = ScreenOf(Panel, 150, 60);
  SendMouseInput(WM_MOUSEMOVE, At);
  SendMouseInput(WM_RBUTTONDOWN, At, MK_RBUTTON);
  SendMouseInput(WM_RBUTTONUP, At);
  EXPECT_EQ(Popup->PopupComponent(), Panel);
  EXPECT_EQ(Popup->PopupPoint(), At);
  EXPECT_EQ(Copies, 0) << "the command runs after the menu returns";
  // The chosen command waits in the message queue, and this call delivers it.
  Application->ProcessMessages();
  EXPECT_EQ(Copies, 1);
  Integer Popups = 0;
  for (const TShownDialog& D : ShownDialogs()) Popups += D.Kind == "Popup";
  EXPECT_EQ(Popups, 1) << "one right click, one menu";
  // A freed menu is forgotten: the next right click shows nothing.
  delete Popup;
  EXPECT_EQ(Panel->PopupMenu(), nullptr);
  SendMouseInput(WM_RBUTTONDOWN, At, MK_RBUTTON);
  SendMouseInput(WM_RBUTTONUP, At);
  Application->ProcessMessages();
}

TEST_F(ControlActions, ClickRunsTheActionWithTheControlAsItsComponent) {
  TForm* F = Load();
  F->Show();
  auto* B1 = Find<TButton>(F, "Button1");
  auto* B2 = Find<TButton>(F, "Button2");
  auto* Action = Find<TAction>(F, "Action1");
  ASSERT_TRUE(B1 && B2 && Action);
  std::vector<TComponent*> Runs;
  // ActionComponent is set only during the run, so the handler has to note it at once.
  Action->SetOnExecute([&](TObject* Sender) { Runs.push_back(static_cast<TBasicAction*>(Sender)->ActionComponent()); });
  Click(B1, 10, 10);
  ASSERT_EQ(Runs.size(), 1u);
  EXPECT_EQ(Runs[0], B1);
  EXPECT_EQ(Action->ActionComponent(), nullptr) << "only while it runs";
  // A handler of the button's own runs instead of the action.
  Integer Own = 0;
  B2->SetOnClick([&](TObject*) { ++Own; });
  Click(B2, 10, 10);
  EXPECT_EQ(Own, 1);
  // Still 1: the click went to the button's own handler and did not reach the action.
  EXPECT_EQ(Runs.size(), 1u);
  // The action's state reaches its controls.
  Action->SetEnabled(false);
  EXPECT_FALSE(B1->Enabled());
  Action->SetEnabled(true);
  EXPECT_TRUE(B1->Enabled());
  // Runs the action directly, without any control. The result tells whether something ran, so a
  // null action gives false.
  EXPECT_TRUE(Application->ExecuteAction(Action));
  EXPECT_EQ(Runs.size(), 2u);
  EXPECT_FALSE(Application->ExecuteAction(nullptr));
}

TEST_F(ControlActions, LinksEndWithTheControlOrTheAction) {
  TForm* F = Load();
  auto* B1 = Find<TButton>(F, "Button1");
  auto* B2 = Find<TButton>(F, "Button2");
  auto* Action = Find<TAction>(F, "Action1");
  ASSERT_TRUE(B1 && B2 && Action);
  ASSERT_NE(B1->ActionLink(), nullptr);
  // The control is freed while still linked, so its destruction has to take it off the action's
  // client list. Otherwise the caption change below would go to freed memory.
  delete B1;
  EXPECT_EQ(Action->ClientCount(), 1) << "a freed control leaves its action";
  Action->SetCaption("Changed");  // must not reach the freed button
  // Its caption already differed from the action's, so it counts as the button's own and later
  // changes pass it by.
  EXPECT_EQ(B2->Caption(), "Own");
  B2->SetAction(nullptr);
  EXPECT_EQ(Action->ClientCount(), 0);
  EXPECT_EQ(B2->ActionLink(), nullptr);
  B2->SetAction(Action);
  // Set at run time, the action overwrites the caption; only during loading did the stored "Own"
  // win.
  EXPECT_EQ(B2->Caption(), "Changed");
  delete Action;
  EXPECT_EQ(B2->Action(), nullptr) << "a freed action leaves its controls";
  EXPECT_EQ(B2->ActionLink(), nullptr);
  B2->Click();  // nothing to run, nothing to crash
}

// A control class that brings its own link gets it from SetAction.
class TTaggedLink : public TControlActionLink {
public:
  using TControlActionLink::TControlActionLink;
};
class TLinkedButton : public TButton {
public:
  using TButton::TButton;

protected:
  // SetAction asks the control for its link through this method. The link gets the button as its
  // client, and its distinct class is what the test looks for.
  std::unique_ptr<TControlActionLink> CreateActionLink() override { return std::make_unique<TTaggedLink>(this); }
};

TEST_F(ControlActions, DescendantsChooseTheirLinkClass) {
  TForm* F = NewForm();
  auto* B = new TLinkedButton(F);
  B->SetParent(F);
  TAction A(nullptr);
  B->SetAction(&A);
  EXPECT_NE(dynamic_cast<TTaggedLink*>(B->ActionLink()), nullptr);
  // The action is a local and the button lives on with the form, so the link is undone before A
  // goes away.
  B->SetAction(nullptr);
}

TEST_F(ControlActions, ShortCutsReachTheFormsMenuAndActionLists) {
  TForm* F = Load();
  F->Show();
  auto* Edit = Find<TEdit>(F, "Edit1");
  auto* Save = Find<TMenuItem>(F, "Save1");
  auto* Action = Find<TAction>(F, "Action1");
  ASSERT_TRUE(Edit && Save && Action);
  Integer Saves = 0, Applies = 0;
  Save->SetOnClick([&](TObject*) { ++Saves; });
  Action->SetOnExecute([&](TObject*) { ++Applies; });
  Edit->SetFocus();
  // Save1 stores its short cut as 16467, which is 16384 for Ctrl plus 83 for S. The edit has the
  // focus, yet the key reaches the form's menu.
  SendKeyStroke('S', {VK_CONTROL});
  EXPECT_EQ(Saves, 1);
  // 16449 is 16384 plus 65, Ctrl+A. No menu item carries it; the form's action list answers.
  SendKeyStroke('A', {VK_CONTROL});
  EXPECT_EQ(Applies, 1);
  // A disabled item takes no short cut; a form without its menu neither.
  Save->SetEnabled(false);
  SendKeyStroke('S', {VK_CONTROL});
  EXPECT_EQ(Saves, 1);
  Save->SetEnabled(true);
  // Freeing the menu also clears the form's reference, so the next Ctrl+S finds nothing to run and
  // Saves stays at 1.
  delete F->Menu();
  EXPECT_EQ(F->Menu(), nullptr);
  SendKeyStroke('S', {VK_CONTROL});
  EXPECT_EQ(Saves, 1);
}

}  // namespace

// Focus, tab order, enter and exit, keys with KeyPreview, dialog keys and
// accelerators.
#include "ControlsTestSupport.h"

#include <string>
#include <vector>

namespace {

// A control with nothing of its own but the tab stop set in its constructor, because the Tab walk
// passes over controls without one.
class TFocusProbe : public TCustomControl {
  SURVEY_CLASS(TFocusProbe, TCustomControl)
public:
  explicit TFocusProbe(TComponent* AOwner) : TCustomControl(AOwner) { SetTabStop(true); }
};

// Creation order and left-to-right order are both A, B, C, while the tab order is B, C, A. A walk
// that followed creation or position instead of the tab order would therefore fail these tests.
struct FocusKeys : ControlsTest {
  TForm* F = nullptr;
  TFocusProbe* A = nullptr;
  TFocusProbe* B = nullptr;
  TFocusProbe* C = nullptr;
  std::vector<std::string> Log;

  // The form is the owner as well as the parent, so the probe is not freed here. The handlers read
  // the name when the event runs, and write to the one Log shared by all three probes.
  TFocusProbe* Add(const char* Name, Integer Left) {
    auto* P = new TFocusProbe(F);
    P->SetName(Name);
    P->SetParent(F);
    P->SetBounds(Left, 10, 40, 40);
    P->SetOnEnter([this, P](TObject*) { Log.push_back("enter " + P->Name()); });
    P->SetOnExit([this, P](TObject*) { Log.push_back("exit " + P->Name()); });
    return P;
  }
  void SetUp() override {
    ControlsTest::SetUp();
    F = NewForm();
    A = Add("A", 0);
    B = Add("B", 50);
    C = Add("C", 100);
    // Tab order B, C, A.
    B->SetTabOrder(0);
    C->SetTabOrder(1);
    A->SetTabOrder(2);
    F->Show();
  }
};

TEST_F(FocusKeys, TabFollowsTabOrderAndSkipsWhatCannotTakeFocus) {
  B->SetFocus();
  EXPECT_TRUE(B->Focused());
  EXPECT_EQ(F->ActiveControl(), B);
  SendKeyStroke(VK_TAB);
  EXPECT_TRUE(C->Focused());
  SendKeyStroke(VK_TAB);
  EXPECT_TRUE(A->Focused());
  SendKeyStroke(VK_TAB);  // wraps round
  EXPECT_TRUE(B->Focused());
  // B is first in the tab order, so going backwards from it wraps to A, the last.
  SendKeyStroke(VK_TAB, {VK_SHIFT});
  EXPECT_TRUE(A->Focused());
  C->SetEnabled(false);
  // A still holds the focus here. Losing the tab stop takes it out of the walk but does not move
  // the focus away.
  A->SetTabStop(false);
  SendKeyStroke(VK_TAB);
  EXPECT_TRUE(B->Focused());
  SendKeyStroke(VK_TAB);  // C is disabled, A no tab stop: B stays
  EXPECT_TRUE(B->Focused());
}

TEST_F(FocusKeys, EnterAndExitRunInOrderWhenFocusMoves) {
  B->SetFocus();
  // Drops what the first SetFocus logged, so that just the move from B to C is compared.
  Log.clear();
  C->SetFocus();
  EXPECT_EQ(Log, (std::vector<std::string>{"exit B", "enter C"}));
  EXPECT_FALSE(B->Focused());
  EXPECT_THROW(
      {
        A->SetVisible(false);
        A->SetFocus();
      },
      EInvalidOperation);
}

TEST_F(FocusKeys, KeyPreviewLetsTheFormSeeAndEatKeysFirst) {
  std::vector<std::string> Keys;
  F->SetKeyPreview(true);
  // The key comes by reference: setting it to 0 here eats it before B's handler runs.
  F->SetOnKeyDown([&](TObject*, Word& Key, TShiftState S) {
    Keys.push_back("form " + std::to_string(Key) + (S.Contains(ssCtrl) ? " ctrl" : ""));
    if (Key == VK_F2) Key = 0;
  });
  F->SetOnKeyPress([&](TObject*, char16_t& Ch) {
    Keys.push_back(std::string("form char ") + static_cast<char>(Ch));
    if (Ch == 'x') Ch = 0;
  });
  B->SetOnKeyDown([&](TObject*, Word& Key, TShiftState) { Keys.push_back("B " + std::to_string(Key)); });
  B->SetOnKeyPress([&](TObject*, char16_t& Ch) { Keys.push_back(std::string("B char ") + static_cast<char>(Ch)); });
  B->SetFocus();
  SendKeyStroke(VK_F2);
  // The stroke presses Ctrl first, as a key of its own. That gives the pair with 17 (VK_CONTROL)
  // before the pair with 114 (VK_F3), and the shift state already holds ssCtrl at the first.
  SendKeyStroke(VK_F3, {VK_CONTROL});
  // Key and character are eaten separately: key 88 reaches form and B, but the character x stops
  // at the form.
  SendKeyStroke('X', {}, u"x");
  SendKeyStroke('Y', {}, u"y");
  EXPECT_EQ(Keys, (std::vector<std::string>{"form 113", "form 17 ctrl", "B 17", "form 114 ctrl", "B 114",
                                            "form 88", "B 88", "form char x", "form 89", "B 89",
                                            "form char y", "B char y"}));
  Keys.clear();
  F->SetKeyPreview(false);
  SendKeyStroke(VK_F2);
  EXPECT_EQ(Keys, (std::vector<std::string>{"B 113"}));
}

TEST_F(FocusKeys, AcceleratorsAndShortCutsReachTheForm) {
  // The accelerator is the character after a single ampersand, in either case; a doubled ampersand
  // is a literal one and marks nothing.
  EXPECT_TRUE(IsAccel('F', "&File"));
  EXPECT_TRUE(IsAccel('f', "&File"));
  EXPECT_FALSE(IsAccel('F', "Fi&le"));
  EXPECT_FALSE(IsAccel('A', "R&&A"));
  EXPECT_TRUE(IsAccel('B', "R&&A &B"));
  bool ShortCut = false;
  F->SetOnShortCut([&](TMessage& M, bool& Handled) {
    // A handled shortcut goes no further, so B sees F6 but not F5.
    if (M.WParam == VK_F5) Handled = ShortCut = true;
  });
  std::vector<Word> Seen;
  B->SetOnKeyDown([&](TObject*, Word& Key, TShiftState) { Seen.push_back(Key); });
  B->SetFocus();
  SendKeyStroke(VK_F5);
  SendKeyStroke(VK_F6);
  EXPECT_TRUE(ShortCut);
  EXPECT_EQ(Seen, (std::vector<Word>{VK_F6}));
}

}  // namespace

namespace {

TEST_F(FocusKeys, KeysReachTheFocusedControlAgainAfterANativeDialog) {
  // A dialog of the desktop holds the other windows disabled while it runs;
  // the control that had the keyboard has it again afterwards.
  C->SetFocus();
  std::vector<Word> Seen;
  C->SetOnKeyDown([&](TObject*, Word& Key, TShiftState) { Seen.push_back(Key); });
  { TOtherWindowsDisabled Dialog; }
  // The form's own record and the system's focus are checked separately, since the first can stay
  // right while the second is lost.
  EXPECT_EQ(F->ActiveControl(), C);
  EXPECT_EQ(GetFocus(), C->Handle());
  SendKeyStroke(VK_F5);
  EXPECT_EQ(Seen, (std::vector<Word>{VK_F5}));
}

}  // namespace

// What controls tell others without being asked: wheel notches made of small
// deltas, a combo box's notices to its parent, a form's word to its active
// control when it becomes active.
#include "StdControlsTestSupport.h"

#include <string>
#include <vector>

namespace {

// Logs the WM_COMMAND notices and framework messages it receives.
class TNoticeSink : public TCustomControl {
  SURVEY_CLASS(TNoticeSink, TCustomControl)
public:
  using TCustomControl::TCustomControl;
  void Dispatch(TMessage& Message) override {
    if (Message.Msg == WM_COMMAND) {
      Log.push_back("notice " + std::to_string(HIWORD(Message.WParam)));
      From = reinterpret_cast<HWND>(Message.LParam);
    }
    if (Message.Msg == CM_UIACTIVATE) Log.push_back("uiactivate");
    TCustomControl::Dispatch(Message);
  }
  std::vector<std::string> Log;
  HWND From = nullptr;
};

using Notices = StdControlsTest;

TEST_F(Notices, SmallWheelDeltasAddUpToWholeNotches) {
  TForm* F = NewForm();
  auto* C = new TNoticeSink(F);
  C->SetParent(F);
  C->SetBounds(0, 0, 100, 100);
  Integer Down = 0, Up = 0;
  C->SetOnMouseWheelDown([&](TObject*, TShiftState, TPoint, bool& Handled) { ++Down, Handled = true; });
  C->SetOnMouseWheelUp([&](TObject*, TShiftState, TPoint, bool& Handled) { ++Up, Handled = true; });
  F->Show();
  C->SetFocus();
  const struct {
    std::vector<Integer> Deltas;
    Integer Down, Up;
  } Cases[] = {
      {{-15, -15, -15, -15, -15, -15, -15}, 0, 0},  // seven of eight: not yet a notch
      {{-15}, 1, 0},                                // the eighth completes it
      {{-15, -15, -15, -15, 60}, 0, 0},             // a turn back drops what was gathered
      {{60}, 0, 1},
      {{-240}, 2, 0},                               // a fast wheel: two notches in one message
      {{-100, -100, -100}, 2, 0},                   // the rest is kept: 300 makes two, 60 waits
      {{-60}, 1, 0},
  };
  for (const auto& K : Cases) {
    Down = Up = 0;
    for (Integer D : K.Deltas) SendMouseInput(WM_MOUSEWHEEL, ScreenOf(C, 10, 10), 0, D);
    EXPECT_EQ(Down, K.Down) << "deltas from " << K.Deltas.front();
    EXPECT_EQ(Up, K.Up) << "deltas from " << K.Deltas.front();
  }
}

TEST_F(Notices, AComboTellsItsParentOfChoicesEditsAndCloseUps) {
  TForm* F = NewForm();
  auto* Sink = new TNoticeSink(F);
  Sink->SetParent(F);
  Sink->SetBounds(0, 0, 300, 200);
  auto* C = new TComboBox(F);
  C->SetParent(Sink);
  C->SetBounds(10, 10, 150, 21);
  C->Items()->Add("one");
  C->Items()->Add("two");
  C->SetOnChange([&](TObject*) { Sink->Log.push_back("change"); });
  F->Show();
  C->SetFocus();
  SendKeyStroke(VK_DOWN);  // a choice by key
  EXPECT_EQ(C->ItemIndex(), 0);
  EXPECT_EQ(Sink->From, C->Handle());
  C->SetDroppedDown(true);
  C->SetDroppedDown(false);
  Type(u"x");  // an edit of the text
  C->SetItemIndex(1);  // set by the program: no notice
  EXPECT_EQ(Sink->Log, (std::vector<std::string>{"notice " + std::to_string(CBN_SELCHANGE), "change",
                                                 "notice " + std::to_string(CBN_CLOSEUP),
                                                 "notice " + std::to_string(CBN_EDITCHANGE), "change"}));
}

TEST_F(Notices, AnActivatedFormTellsItsActiveControl) {
  TForm* F = NewForm();
  auto* Sink = new TNoticeSink(F);
  Sink->SetParent(F);
  Sink->SetBounds(0, 0, 100, 100);
  Sink->SetTabStop(true);
  F->SetActiveControl(Sink);
  F->Show();
  Application->ProcessMessages();
  EXPECT_EQ(Sink->Log, std::vector<std::string>{"uiactivate"});
}

}  // namespace

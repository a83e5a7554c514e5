// Key messages carry the key's scan code and the extended flag, so that a
// control tells the keypad's keys from the main block's.
#include "ControlsTestSupport.h"

#include <vector>

namespace {

class TKeyProbe : public TCustomControl {
  SURVEY_CLASS(TKeyProbe, TCustomControl)
public:
  explicit TKeyProbe(TComponent* AOwner) : TCustomControl(AOwner) { SetTabStop(true); }
  std::vector<std::pair<UINT, LPARAM>> Seen;
  void Dispatch(TMessage& Message) override {
    if (Message.Msg == WM_KEYDOWN || Message.Msg == WM_CHAR) Seen.push_back({Message.Msg, Message.LParam});
    TCustomControl::Dispatch(Message);
  }
};

using KeyScanCodes = ControlsTest;

TEST_F(KeyScanCodes, KeysCarryTheirScanCodeAndTheKeypadIsToldApart) {
  TForm* F = NewForm();
  auto* P = new TKeyProbe(F);
  P->SetParent(F);
  P->SetBounds(10, 10, 40, 40);
  F->Show();
  P->SetFocus();
  Application->ProcessMessages();
  const struct {
    Word Key;
    bool Keypad;
    Integer Scan;
    bool Extended;
  } Cases[] = {
      {'A', false, 0x1E, false},         {VK_RETURN, false, 0x1C, false}, {VK_RETURN, true, 0x1C, true},
      {VK_HOME, false, 0x47, true},      {VK_NUMPAD7, true, 0x47, false}, {VK_DELETE, false, 0x53, true},
      {VK_DECIMAL, true, 0x53, false},   {0xBE, false, 0x34, false},      {VK_F1, false, 0x3B, false},
  };
  for (const auto& C : Cases) {
    P->Seen.clear();
    if (C.Keypad) SendKeypadStroke(C.Key, u"");
    else SendKeyStroke(C.Key);
    ASSERT_FALSE(P->Seen.empty()) << C.Key;
    EXPECT_EQ(KeyDataScanCode(P->Seen[0].second), C.Scan) << C.Key;
    EXPECT_EQ(KeyDataExtended(P->Seen[0].second), C.Extended) << C.Key;
  }
  // The character of a key carries the same data as its key-down message.
  P->Seen.clear();
  SendKeypadStroke(VK_DECIMAL, u".");
  ASSERT_EQ(P->Seen.size(), 2u);
  EXPECT_EQ(P->Seen[1].first, UINT(WM_CHAR));
  EXPECT_EQ(KeyDataScanCode(P->Seen[1].second), SCAN_KEYPAD_DECIMAL);
}

}  // namespace

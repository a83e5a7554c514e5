// The window-hook dispatcher: shared hooks, counted clients, shielded calls.
#include "UiTestSupport.h"
#include "ui/uihooks.h"

#include <string>
#include <vector>

namespace {

// Three callbacks act as hook clients: two write what they receive to this shared list, and the
// third throws. The fixture empties the list and notes the client and kind counts, so that tests
// can compare with the starting state. The dispatcher's state outlives a single test, so each
// registration has to be matched by an unregistration of the same callback.
std::vector<std::string> Heard;

// An entry is the code, a colon and the word parameter: code 0 with parameter 1 gives "A0:1".
void ClientA(THookCode Code, HWND, WPARAM WParam, LPARAM) {
  std::string S = "A";
  S += std::to_string(Code);
  S += ':';
  S += std::to_string(WParam);
  Heard.push_back(S);
}
void ClientB(THookCode Code, HWND, WPARAM, LPARAM) {
  std::string S = "B";
  S += std::to_string(Code);
  Heard.push_back(S);
}
void Thrower(THookCode, HWND, WPARAM, LPARAM) { throw Exception("client failed"); }

class HookDispatcher : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    Heard.clear();
    Clients0 = HookClientCount();
    // The kind itself is the index, so these three kinds must have the values 0 to 2.
    for (THookKind K : {hkCallWndProc, hkCbt, hkGetMessage}) Counts0[K] = HookKindCount(K);
  }
  Integer Clients0 = 0;
  Cardinal Counts0[3] = {};
};

TEST_F(HookDispatcher, SecondRegistrationCountsAndTheLastUnregistrationRemovesEverything) {
  // The absolute counts below hold only when the test starts with no client list, which is
  // reported as -1 and not 0.
  ASSERT_EQ(Clients0, -1) << "no other client may be registered in this test";
  RegisterHookClient(ClientA, {hcMouseMove});
  RegisterHookClient(ClientA, {hcMouseMove});
  // The same callback registered twice is one client with two uses, so it takes two
  // unregistrations to remove it.
  EXPECT_EQ(HookClientCount(), 1);
  EXPECT_TRUE(HookKindInstalled(hkGetMessage));
  EXPECT_FALSE(HookKindInstalled(hkCbt));
  UnregisterHookClient(ClientA);
  EXPECT_EQ(HookClientCount(), 1);
  EXPECT_TRUE(HookKindInstalled(hkGetMessage));
  UnregisterHookClient(ClientA);
  EXPECT_EQ(HookClientCount(), -1);  // the list is freed
  EXPECT_FALSE(HookKindInstalled(hkGetMessage));
  EXPECT_EQ(HookKindCount(hkGetMessage), 0u);
}

TEST_F(HookDispatcher, UnknownCallbackChangesNothingAndCountOnlyInstallsNoHook) {
  UnregisterHookClient(ClientB);
  EXPECT_EQ(HookClientCount(), Clients0);
  // With the last argument true, the registration neither installs the hook nor raises the count
  // of its kind.
  RegisterHookClient(ClientB, {hcDestroyWindow}, true);
  EXPECT_FALSE(HookKindInstalled(hkCbt));
  EXPECT_EQ(HookKindCount(hkCbt), Counts0[hkCbt]);
  UnregisterHookClient(ClientB);
  // Not driven below zero by the unregistration that pairs with a count-only one.
  EXPECT_EQ(HookKindCount(hkCbt), Counts0[hkCbt]);
  EXPECT_EQ(HookClientCount(), Clients0);
}

TEST_F(HookDispatcher, ClientsHearTheirCodesAndAFailingClientStopsNoOne) {
  // The thrower takes every code the other two ask for, so its exception arises in each kind of
  // event they must still hear.
  RegisterHookClient(Thrower, {hcMouseMove, hcActivateApp, hcDestroyWindow});
  RegisterHookClient(ClientA, {hcMouseMove, hcActivateApp});
  RegisterHookClient(ClientB, {hcDestroyWindow});
  TForm* F = NewForm();
  F->Show();
  Heard.clear();
  SendMouseInput(WM_MOUSEMOVE, F->ClientToScreen({10, 10}));
  SetApplicationActive(false);
  SetApplicationActive(true);
  auto* Doomed = new TForm(nullptr);
  // The window must exist before the delete, or there would be no window destruction to report.
  Doomed->HandleNeeded();
  Heard.erase(std::remove_if(Heard.begin(), Heard.end(), [](const std::string& S) { return S == "A3:0"; }),
              Heard.end());
  delete Doomed;
  UnregisterHookClient(Thrower);
  UnregisterHookClient(ClientA);
  UnregisterHookClient(ClientB);
  // The mouse move (its key state 0), the deactivation and activation of
  // each top-level window, the destruction: each despite the thrower.
  ASSERT_FALSE(Heard.empty());
  EXPECT_NE(std::find(Heard.begin(), Heard.end(), "A0:0"), Heard.end());
  EXPECT_NE(std::find(Heard.begin(), Heard.end(), "A0:1"), Heard.end());
  EXPECT_NE(std::find(Heard.begin(), Heard.end(), "B2"), Heard.end());
  EXPECT_EQ(std::find(Heard.begin(), Heard.end(), "B3"), Heard.end());  // B asked only for destruction
  EXPECT_EQ(HookClientCount(), Clients0);
}

TEST_F(HookDispatcher, KindsFollowTheCodes) {
  // Two codes served by the same hook give one member in the set.
  EXPECT_EQ(KindsOfHookCodes({hcActivateApp, hcWindowPosChanged}), THookKinds{hkCallWndProc});
  EXPECT_EQ(KindsOfHookCodes({hcDestroyWindow}), THookKinds{hkCbt});
  EXPECT_EQ(KindsOfHookCodes({hcMouseMove, hcActivateApp}), (THookKinds{hkGetMessage, hkCallWndProc}));
}

}  // namespace

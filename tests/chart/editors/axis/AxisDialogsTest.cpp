// The axis limit and increment dialogs and the increment text: standard
// step names, custom "days time" texts, numbers that a format would cut,
// and texts that keep the dialog open.
#include "tests/chart/editors/EditorsTestSupport.h"

#include "chart/editors/axis/PlotAxisDialogs.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/rtl/DateTime.h"
#include "tests/platform/controls/ControlsTestSupport.h"

#include <cmath>

namespace {

// Runs the increment and limit dialogs modally without a user. A test creates the form, sets its
// mode and starting value, queues a TDialogAnswer whose Action works on the controls, and then
// calls ShowModal. The typed value comes back in a field of the form, which is read after the call
// returns. FormatIncrement, which gives the increment as text, is called directly.
class AxisDialogsTest : public ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    StartEditorsForTests();
  }
};

}  // namespace

TEST_F(AxisDialogsTest, TheIncrementTextFollowsTheAxisKind) {
  // With DateTime set, Value counts days: 1.5 is one day and half a day of time, so "1 " and
  // TimeToStr(0.5). An increment of 0 falls back to one second, 1/86400 of a day. For plain
  // numbers "0.0" would cut 0.25 to one decimal, so the full "0.25" is expected.
  const struct { bool DateTime, Exact; const char* Format; Double Value; std::string Expected; } Cases[] = {
      {true, false, "", 1.0, "1"},
      {true, true, "", 1.0, "One Day"},
      {true, true, "", 7.0, "One Week"},
      {true, false, "", 0.0, TimeToStr(1.0 / 86400)},
      {true, false, "", 1.5, "1 " + TimeToStr(0.5)},
      {true, true, "", 0.3, TimeToStr(0.3)},  // no standard step
      {false, false, "0.0", 0.25, "0.25"},
      {false, false, "0.0", 0.5, "0.5"},
      {false, false, "#,##0.###", 2.5, "2.5"},
      {false, false, "#,##0.###", 1500, "1500"},  // "1,500" does not read back as a number
  };
  for (const auto& C : Cases)
    EXPECT_EQ(FormatIncrement(nullptr, C.DateTime, C.Exact, C.Format, C.Value), C.Expected) << C.Value;
}

TEST_F(AxisDialogsTest, CustomDateTimeIncrementsAreDaysAndATime) {
  // A text may be days and a time, a time alone or a bare number of days: "2 " with the time of
  // 0.25 gives 2.25, while "0.5" and the time of 0.5 both give half a day.
  const struct { std::string Text; Double Days; } Cases[] = {
      {"2 " + TimeToStr(0.25), 2.25}, {"0.5", 0.5}, {TimeToStr(0.5), 0.5}, {"3", 3}, {"1 " + TimeToStr(0.5), 1.5}};
  for (const auto& C : Cases) {
    std::unique_ptr<TAxisIncrement> D(CreateForm<TAxisIncrement>(nullptr));
    D->DateTimeMode = true;
    D->IncrementValue = 1;
    TDialogAnswer A;
    // The queued result is mrCancel, so the mrOk expected from ShowModal can come only from the
    // click on BOk.
    A.Result = mrCancel;
    A.Action = [&](TObject*) {
      EXPECT_EQ(D->RadioGroup1->ItemIndex(), 1) << "no exact steps: custom";
      D->ECustom->SetText(C.Text);
      D->BOk->Click();
    };
    QueueDialogAnswer(A);
    EXPECT_EQ(D->ShowModal(), mrOk) << C.Text;
    EXPECT_NEAR(D->IncrementValue, C.Days, 1e-9) << C.Text;
  }
}

TEST_F(AxisDialogsTest, ABadTextKeepsTheDialogOpen) {
  std::unique_ptr<TAxisIncrement> D(CreateForm<TAxisIncrement>(nullptr));
  D->IncrementValue = 5;
  TDialogAnswer A;
  A.Result = mrCancel;
  A.Action = [&](TObject*) {
    EXPECT_FALSE(D->RadioGroup1->Visible()) << "a number has no standard steps";
    EXPECT_EQ(D->ECustom->Text(), "5");
    D->ECustom->SetText("abc");
    // Queued inside the action, once the dialog is up, so that this answer goes to the message the
    // click raises. Queued after the click it would come too late.
    QueueDialogAnswer(IDOK);  // the message
    D->BOk->Click();
    EXPECT_EQ(D->ModalResult(), mrNone);
  };
  QueueDialogAnswer(A);
  // The refused click left ModalResult at mrNone, so the queued mrCancel is what ends the dialog,
  // with the old increment kept.
  EXPECT_EQ(D->ShowModal(), mrCancel);
  EXPECT_EQ(D->IncrementValue, 5);
  bool Told = false;
  for (const auto& S : ShownDialogs()) Told = Told || S.Text.find("Incorrect value. Reason:") == 0;
  EXPECT_TRUE(Told);
}

TEST_F(AxisDialogsTest, ALimitBelowOneDayShowsOnlyTheTime) {
  std::unique_ptr<TAxisMaxMin> D(CreateForm<TAxisMaxMin>(nullptr));
  D->DateTimeMode = true;
  // A quarter of a day has no whole days, so the date edit (EMaximum) is hidden and EMinimum alone
  // holds the time.
  D->LimitValue = 0.25;
  TDialogAnswer A;
  A.Result = mrCancel;
  A.Action = [&](TObject*) {
    EXPECT_FALSE(D->EMaximum->Visible());
    EXPECT_EQ(D->EMinimum->Text(), TimeToStr(0.25));
    D->EMinimum->SetText(TimeToStr(0.75));
    D->BitBtn1->Click();
  };
  QueueDialogAnswer(A);
  EXPECT_EQ(D->ShowModal(), mrOk);
  EXPECT_NEAR(D->LimitValue, 0.75, 1e-9);
  // A number: one edit, read as a number.
  std::unique_ptr<TAxisMaxMin> N(CreateForm<TAxisMaxMin>(nullptr));
  // DateTimeMode is left unset here, and the roles of the edits swap: EMaximum takes the number
  // and EMinimum is hidden.
  N->LimitValue = 2500;
  TDialogAnswer B;
  B.Result = mrCancel;
  B.Action = [&](TObject*) {
    EXPECT_EQ(N->Label1->Caption(), "Value:");
    EXPECT_FALSE(N->EMinimum->Visible());
    N->EMaximum->SetText("3000");
    N->BitBtn1->Click();
  };
  QueueDialogAnswer(B);
  EXPECT_EQ(N->ShowModal(), mrOk);
  EXPECT_EQ(N->LimitValue, 3000);
}

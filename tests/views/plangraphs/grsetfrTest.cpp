// The plan graphs' "Settings" dialog, headless.
#include "views/plangraphs/grsetfr.h"

#include "platform/controls/DialogAnswers.h"
#include "platform/controls/Spin.h"
#include "platform/controls/StdCtrls.h"
#include "ui/CCClrBn.h"
#include "ui/uireg.h"
#include "views/plangraphs/Graph112.h"
#include "views/ViewsResources.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks the settings dialog as a round trip: LoadFrom copies a setting into the controls, a test
// edits them, and StoreTo writes them back. Input that cannot be accepted leaves the old value in
// place.
class PlanGraphSettingsDialog : public ::testing::Test {
protected:
  void SetUp() override {
    static bool Registered = false;
    if (!Registered) {
      RegisterFormsClasses();
      RegisterStdControlsClasses();
      RegisterUiClasses();
      RegisterViewsResources();
      Registered = true;
    }
    ClearDialogAnswers();
    R.EnsureDefaults();
    // The order is minimum, middle, maximum. The dialog shows them in Edit1, Edit3 and Edit2, so
    // the edit numbers do not follow the range order.
    R.SetRange(1, 2, 3);
    R.SetBandScale(25);
    D.reset(CreateForm<Tgrsetfr>(nullptr));
  }
  void TearDown() override {
    ClearDialogAnswers();
    // These flags are not part of the fixture and outlive each test, so they are put back to fixed
    // values for the next one.
    LogScaleFlags = {0, 1, 1};
  }
  setting R;
  std::unique_ptr<Tgrsetfr> D;
};

TEST_F(PlanGraphSettingsDialog, ShowsAndTakesOverTheValues) {
  EXPECT_EQ(D->Caption(), "Settings");
  D->LoadFrom(R);
  EXPECT_EQ(D->PSMaxContour->Color(), 0x0000FF);
  EXPECT_TRUE(D->CheckBox6->Checked());
  EXPECT_EQ(D->Edit3->Text(), "2");
  D->CheckBox6->SetChecked(false);
  D->ccColorButton2->SetColor(0x00FF00);
  D->SpinEdit1->SetValue(40);
  // A decimal comma is accepted: "7,5" is stored as 7.5.
  D->Edit2->SetText("7,5");
  D->StoreTo(R);
  // CheckBox6 maps to index 5, but ccColorButton2 maps to index 2: the two control families are
  // numbered from different bases.
  EXPECT_FALSE(R.KeyEnabled()[5]);
  EXPECT_EQ(R.KeyColors()[2], 0x00FF00);
  EXPECT_EQ(R.Transparency(), 40);
  EXPECT_DOUBLE_EQ(R.RangeMax(), 7.5);
  EXPECT_EQ(R.RampColors()[256], 0) << "the ramp follows the switches";
}

TEST_F(PlanGraphSettingsDialog, LogarithmicQuantitiesShowPowersOfTen) {
  R.SetQuantity(1);  // apparent resistivity, shown as log10
  // The range holds logarithms for this quantity: 1 and 2 are shown as 10 and 100, and 10000 typed
  // as the maximum is stored as 4.
  R.SetRange(1, 2, 3);
  D->LoadFrom(R);
  EXPECT_EQ(D->Edit1->Text(), "10");
  EXPECT_EQ(D->Edit3->Text(), "100");
  D->Edit2->SetText("10000");
  D->StoreTo(R);
  EXPECT_DOUBLE_EQ(R.RangeMax(), 4);
}

TEST_F(PlanGraphSettingsDialog, AFieldThatDoesNotReadKeepsItsValueAndIsNamed) {
  D->LoadFrom(R);
  D->Edit2->SetText("abc");
  D->Edit4->SetText("");
  // Leaves only what StoreTo shows, so the last dialog's text must name both bad fields.
  ClearShownDialogs();
  D->StoreTo(R);
  ASSERT_FALSE(ShownDialogs().empty());
  const std::string Said = ShownDialogs().back().Text;
  EXPECT_DOUBLE_EQ(R.RangeMax(), 3);
  EXPECT_DOUBLE_EQ(R.BandScale(), 25);
  EXPECT_NE(Said.find("\"Max value\""), std::string::npos) << Said;
  EXPECT_NE(Said.find("\"Scale\""), std::string::npos) << Said;

  D->LoadFrom(R);
  D->Edit1->SetText("5");  // above the maximum
  D->StoreTo(R);
  // 5 is a readable number but exceeds the maximum of 3, so the minimum stays 1.
  EXPECT_DOUBLE_EQ(R.RangeMin(), 1);
}

}  // namespace

// "Contour-section setup": the map's values in and out, limits kept exactly,
// the hand-over to "Edit levels", and the map's command 4.
#include "views/map/PseudoSetup.h"

#include "chart/editors/common/PlotShapeEditors.h"
#include "grid/control/ExtGrid.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/Spin.h"
#include "survey/Supermath2d.h"
#include "ui/uibtn.h"
#include "views/map/PseudoSection2dContours.h"
#include "views/map/contsetun.h"
#include "tests/support/Restore.h"
#include "tests/views/map/MapDialogTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

class SetupDialog : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterMapDialogs();
    ClearDialogAnswers();
    ClearShownDialogs();
    M = NewMap();
    LoadSmallMap(M.get());
    D.reset(CreateForm<TPseudosetupForm>(nullptr));
    Levels.reset(CreateForm<Tcontsetfrm>(nullptr));
    contsetfrm = Levels.get();
  }
  void TearDown() override {
    D.reset();
    Levels.reset();
    ClearDialogAnswers();
  }
  std::unique_ptr<TPseudoSection2d> M;
  std::unique_ptr<TPseudosetupForm> D;
  TRestore<Tcontsetfrm*> KeepLevels{contsetfrm};
  std::unique_ptr<Tcontsetfrm> Levels;
};

TEST_F(SetupDialog, LoadsTheMapAndAppliesItsEdits) {
  EXPECT_EQ(D->Caption(), "Contour-section setup");
  EXPECT_EQ(D->PSLevNum->MinValue(), 2);
  EXPECT_EQ(D->PSLinesVisible->Hint(), "This turns on or off the contour \r\nlines on a color contour image.");
  EXPECT_EQ(D->uiPicBtn3->Caption(), "Apply");
  M->SetMarginLeft(7);
  M->FShowIsolines = false;
  D->LoadFromMap(M.get());
  EXPECT_EQ(D->PSLeftval->Value(), 7);
  EXPECT_EQ(D->PSLevNum->Value(), 15);
  EXPECT_FALSE(D->PSLinesVisible->Checked());
  EXPECT_FALSE(D->PSExtMin->Enabled()) << "no fixed limits";

  D->PSLeftval->SetValue(30);
  D->PSBottomval->SetValue(12);
  D->PSLevNum->SetValue(6);
  D->PSLinesVisible->SetChecked(true);
  D->uiPicBtn3->Click();
  EXPECT_EQ(M->MarginLeft(), 30);
  EXPECT_EQ(M->MarginBottom(), 12);
  EXPECT_EQ(M->FLevels.size(), 6u);
  EXPECT_EQ(M->FFillColors.size(), 7u);
  EXPECT_TRUE(M->FShowIsolines);
  EXPECT_EQ(D->PSLevNum->Value(), 6);
}

TEST_F(SetupDialog, LimitsShowAndComeBackExactly) {
  // Unset limits show "*" and stay unset: the map colours by its own range.
  M->FUserMin = M->FUserMax = NoDataValue;
  D->LoadFromMap(M.get());
  EXPECT_EQ(D->PSExtMin->Text(), "*");
  EXPECT_EQ(D->PSExtMax->Text(), "*");
  const Double RobustMin = M->FColorMin, RobustMax = M->FColorMax;
  D->uiPicBtn3->Click();
  EXPECT_EQ(M->FUserMin, NoDataValue);
  EXPECT_EQ(M->FUserMax, NoDataValue);
  EXPECT_EQ(D->PSExtMin->Text(), "*");
  EXPECT_EQ(M->FColorMin, RobustMin);
  EXPECT_EQ(M->FColorMax, RobustMax);

  // Limits that 0 decimals would shorten are shown whole and applied untouched.
  M->FFixedLimits = true;
  M->FUserMin = 0.0123;
  M->FUserMax = 5.678;
  D->LoadFromMap(M.get());
  EXPECT_TRUE(D->PSExtMin->Enabled());
  EXPECT_EQ(D->PSExtMin->Text(), "0.0123");
  EXPECT_EQ(D->PSExtMax->Text(), "5.678");
  D->uiPicBtn3->Click();
  EXPECT_EQ(M->FUserMin, 0.0123);
  EXPECT_EQ(M->FUserMax, 5.678);
  EXPECT_EQ(M->FColorMin, 0.0123);
  // Texts that read back as the value are those the map always showed.
  M->FUserMin = 2.5;
  M->FUserMax = 7;
  D->LoadFromMap(M.get());
  EXPECT_EQ(D->PSExtMin->Text(), "2.5");
  EXPECT_EQ(D->PSExtMax->Text(), "7");

  // Unchecking the box disables both edits at once.
  D->PSuseExternal->SetChecked(false);
  EXPECT_FALSE(D->PSExtMin->Enabled());
  EXPECT_FALSE(D->PSExtMax->Enabled());
}

// "Apply" replaces a level count or limits the map cannot use, and says by
// what; limits out to the largest doubles are used, their levels finite.
TEST_F(SetupDialog, ApplySaysWhatItUsesInPlaceOfWhatItCannot) {
  const struct {
    const char *Count, *Min, *Max;
    bool Fixed, Log;
    const char* Says;  // empty: nothing to say
    size_t Levels;
  } Cases[] = {
      {"0", "*", "*", false, false, "The number of levels \"0\" is not one of 2 to 100: 2 levels are used.", 2},
      {"10000", "*", "*", false, false, "The number of levels \"10000\" is not one of 2 to 100: 100 levels are used.", 100},
      {"abc", "*", "*", false, false, "The number of levels \"abc\" is not one of 2 to 100: 2 levels are used.", 2},
      {"", "*", "*", false, false, "No number of levels is given: 2 levels are used.", 2},
      {"12", "", "50", true, false, "No minimum is given: the data's own range, 2 to 10, is used instead.", 12},
      {"12", "3", "abc", true, false, "The maximum \"abc\" is not a number: the data's own range, 2 to 10, is used instead.", 12},
      {"12", "50", "5", true, false, "The minimum 50 is not below the maximum 5: the data's own range, 2 to 10, is used instead.", 12},
      {"12", "0", "50", true, true, "The minimum 0 is not above 0, as a logarithmic scale needs: the data's own range, 2 to 10, is used instead.", 12},
      {"0", "1e999", "5", true, false, "2 levels are used.\nThe minimum \"1e999\" is not a number", 2},
      {"12", "-1e308", "1e308", true, false, "", 12},
      {"20", "3", "9", true, false, "", 20},
  };
  for (const auto& C : Cases) {
    M->FFixedLimits = M->FCustomLevels = false;
    M->FUserMin = M->FUserMax = NoDataValue;
    M->FLogColorScale = C.Log;
    D->LoadFromMap(M.get());
    D->PSLevNum->SetText(C.Count);
    D->PSuseExternal->SetChecked(C.Fixed);
    D->PSExtMin->SetText(C.Min);
    D->PSExtMax->SetText(C.Max);
    ClearShownDialogs();
    D->uiPicBtn3->Click();
    const std::string Said = LastMessage();
    if (*C.Says) {
      EXPECT_NE(Said.find(C.Says), std::string::npos) << C.Count << " " << C.Min << ".." << C.Max << ": " << Said;
    } else {
      EXPECT_EQ(Said, "") << C.Count << " " << C.Min << ".." << C.Max;
    }
    EXPECT_EQ(M->FLevels.size(), C.Levels) << C.Count;
    EXPECT_EQ(D->PSLevNum->Text(), std::to_string(C.Levels)) << "the dialog shows the count used";
    for (const Double L : M->FLevels) EXPECT_TRUE(std::isfinite(L)) << C.Min << ".." << C.Max;
  }
  EXPECT_EQ(M->FColorMin, 3);
  EXPECT_EQ(M->FColorMax, 9);
  M->FLogColorScale = false;

  // Left, the control puts a count it takes in place of one it cannot;
  // "Apply" and "Settings" still say what was typed, once.
  for (const bool Settings : {false, true}) {
    D->LoadFromMap(M.get());
    D->PSLevNum->SetText("1000");
    D->PSLevNum->SetValue(D->PSLevNum->Value());  // as leaving the control does
    ASSERT_EQ(D->PSLevNum->Text(), "100");
    ClearShownDialogs();
    if (Settings) {
      QueueDialogAnswer(IDOK);  // the message, said before "Edit levels" opens
      AnswerModal([](TObject*) {}, mrCancel);
      D->BitBtn1->Click();
    } else {
      D->uiPicBtn3->Click();
    }
    EXPECT_NE(LastMessage().find("The number of levels \"1000\" is not one of 2 to 100: 100 levels are used."),
              std::string::npos) << LastMessage();
    ClearShownDialogs();
    D->uiPicBtn3->Click();
    EXPECT_EQ(LastMessage(), "") << "said once";
  }
}

TEST_F(SetupDialog, SettingsHandsTheLevelsOverAndApplyKeepsTheEditedOnes) {
  D->LoadFromMap(M.get());
  ASSERT_EQ(M->FLevels.size(), 15u);
  D->PSLevNum->SetValue(12);
  size_t Handed = 0;
  AnswerModal([&](TObject* F) {
    auto* E = static_cast<Tcontsetfrm*>(F);
    Handed = E->FLevels.size();
    // The user types a new first level.
    std::string Text = "1.25";
    bool Valid = false;
    E->ExtStringGrid1CellValidate(nullptr, 3, 1, Text, Valid);
    ASSERT_TRUE(Valid);
  });
  D->BitBtn1->Click();
  EXPECT_EQ(Handed, 12u) << "12 levels are computed before the dialog opens";
  EXPECT_TRUE(D->CheckBox1->Checked());
  EXPECT_TRUE(D->PSuseExternal->Checked());
  EXPECT_TRUE(D->PSExtMin->Enabled());
  EXPECT_EQ(D->PSExtMin->Text(), "1.25");
  EXPECT_EQ(TextToNumber(D->PSExtMax->Text()), M->FLevels.back());
  EXPECT_EQ(M->FLevels.front(), 1.25);
  const arofdoubleM Edited = M->FLevels;
  D->uiPicBtn3->Click();
  EXPECT_EQ(M->FLevels, Edited);
  EXPECT_TRUE(M->FCustomLevels);
  EXPECT_EQ(M->FUserMin, 1.25);
}

TEST_F(SetupDialog, ALevelLeftInTheEditorIsKeptThroughApply) {
  D->LoadFromMap(M.get());
  // Closed untouched: the levels are the user's all the same, the limits fixed.
  AnswerModal([](TObject*) {}, mrCancel);
  D->BitBtn1->Click();
  EXPECT_TRUE(D->PSuseExternal->Checked());
  D->uiPicBtn3->Click();
  EXPECT_TRUE(M->FFixedLimits);
  EXPECT_TRUE(M->FCustomLevels);

  // A level typed and the dialog closed by its close box, the editor still open.
  AnswerModal(
      [](TObject* F) {
        TExtStringGrid* G = static_cast<Tcontsetfrm*>(F)->ExtStringGrid1;
        G->SetFocus();
        G->FocusCell(3, 1, true);
        G->ShowEditor();
        Application->ProcessMessages();
        ASSERT_TRUE(G->EditorMode());
        SendKeyStroke('A', {VK_CONTROL});
        for (char16_t C : std::u16string(u"0.0003")) SendKeyStroke(Word(C), {}, std::u16string(1, C));
        Application->ProcessMessages();
      },
      mrCancel);
  D->BitBtn1->Click();
  ASSERT_FALSE(M->FLevels.empty());
  EXPECT_EQ(M->FLevels.front(), 0.0003);
  EXPECT_TRUE(D->PSuseExternal->Checked());
  EXPECT_EQ(D->PSExtMin->Text(), "0.0003");
  D->uiPicBtn3->Click();
  EXPECT_EQ(M->FLevels.front(), 0.0003) << "Apply keeps the typed level";
}

// A level file loaded in "Edit levels" and the setup left without "Apply":
// the map's own levels come back, and so do their isolines' styles (the
// file's ".1 in. Dash" stayed with the user's levels it did not style).
TEST_F(SetupDialog, LevelsNotAppliedGiveTheirLineStylesBackToo) {
  M->FCustomLevels = M->FFixedLimits = true;
  const arofdoubleM Before = M->FLevels;
  ASSERT_TRUE(M->LevelSet().LineStyles.empty());
  AnswerModal(
      [](TObject* F) {
        AnswerModal(
            [](TObject* E) {
              QueueDialogAnswer(IDOK, std::string(SURVEY_TEST_DATA) + "/map/dashed-isoline.lvl");
              static_cast<Tcontsetfrm*>(E)->SpeedButton2->Click();
            },
            mrCancel);
        static_cast<TPseudosetupForm*>(F)->BitBtn1->Click();
        ASSERT_EQ(static_cast<TPseudosetupForm*>(F)->PSLevNum->Value(), 3);
      },
      mrCancel);
  M->ExecuteCommand(miSetup);
  ASSERT_EQ(PendingDialogAnswers(), 0u);
  EXPECT_EQ(M->FLevels, Before);
  EXPECT_TRUE(M->LevelSet().LineStyles.empty());
}

TEST_F(SetupDialog, TheLevelCountFollowsTheLevelsHeld) {
  // A level file brought 150 levels: they stay through "Apply".
  arofdoubleM Many(150);
  for (size_t I = 0; I < Many.size(); ++I) Many[I] = 1 + 0.07 * static_cast<Double>(I);
  AnswerModal([&](TObject* F) {
    auto* E = static_cast<Tcontsetfrm*>(F);
    E->FLevels = Many;
    E->FLineColors.assign(150, clBlack);
    E->FLevelLines.assign(150, true);
    E->FFillColors.assign(151, clWhite);
    E->FChanged = true;
  });
  D->LoadFromMap(M.get());
  D->BitBtn1->Click();
  EXPECT_EQ(D->PSLevNum->MaxValue(), 150);
  EXPECT_EQ(D->PSLevNum->Value(), 150);
  D->uiPicBtn3->Click();
  EXPECT_EQ(M->FLevels, Many);
  EXPECT_EQ(M->FLevelCount, 150);
}

TEST_F(SetupDialog, TheMapsCommandOpensItOnTheMapAndTheFontEditorOnTheBarFont) {
  AnswerModal([](TObject* F) {
    auto* S = static_cast<TPseudosetupForm*>(F);
    S->PStopval->SetValue(44);
    S->uiPicBtn3->Click();
  }, mrCancel);
  M->ExecuteCommand(miSetup);
  EXPECT_EQ(M->MarginTop(), 44);
  EXPECT_EQ(PendingDialogAnswers(), 0u);

  // "Font" edits the colour bar's font.
  D->LoadFromMap(M.get());
  AnswerModal([](TObject* F) {
    auto* E = dynamic_cast<TPlotFontEditor*>(F);
    ASSERT_NE(E, nullptr);
    QueueDialogAnswer(IDOK, "Times New Roman,14,bold");
    E->Button3->Click();
  }, mrCancel);
  D->Button1->Click();
  EXPECT_EQ(M->FColorBarFont()->Name(), "Times New Roman");
  EXPECT_EQ(M->FColorBarFont()->Size(), 14);
}

}  // namespace

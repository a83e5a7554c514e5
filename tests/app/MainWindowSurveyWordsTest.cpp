// The survey reader's word rules as a user meets them in the main window:
// what the open says, the lines of the plan graphs, "Save data" and the
// survey saved opened again.
#include "app/Unit1.h"
#include "survey/SurveyReader.h"
#include "views/plangraphs/Graph112.h"

#include "platform/controls/Dialogs.h"
#include "platform/controls/WinApi.h"
#include "platform/rtl/FileNames.h"
#include "ui/uitctls.h"

#include "tests/app/MainWindowFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string WordsDataFile(const std::string& Name) { return std::string(SURVEY_TEST_DATA) + "/survey/" + Name; }
std::string WordsTempFile(const std::string& Name) { return ::testing::TempDir() + "main_window_words_" + Name; }

std::string FileBytes(const std::string& Name) {
  std::ifstream In(Name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), {});
}

class MainWindowSurveyWords : public TMainWindowFixture {
protected:
  MainWindowSurveyWords() : TMainWindowFixture("main_window_words_") {}

  // Opens Name; the message the open shows ("" for none).
  std::string Open(const std::string& Name) {
    ClearShownDialogs();
    QueueDialogAnswer(mrOk);
    EXPECT_TRUE(Form->OpenSurveyFile(Name));
    ClearDialogAnswers();
    const auto Said = std::find_if(ShownDialogs().begin(), ShownDialogs().end(),
                                   [](const TShownDialog& D) { return D.Kind == "MessageDlg"; });
    return Said == ShownDialogs().end() ? std::string() : Said->Text;
  }
  // "Save data" as a survey file named Name, which does not exist yet.
  void Save(const std::string& Name) {
    DeleteFile(Name);
    TDialogAnswer A;
    A.Result = IDOK;
    A.Text = Name;
    A.Action = [](TObject* D) { dynamic_cast<TSaveDialog*>(D)->SetFilterIndex(2); };
    QueueDialogAnswer(A);
    Form->SpeedButton2->Click();
    EXPECT_EQ(PendingDialogAnswers(), 0u);
  }
  std::vector<Double> Rho() const {
    std::vector<Double> Out;
    for (const TSurveyRecord& R : Form->SurveyRecords) Out.push_back(R[Slot::Rho]);
    return Out;
  }
};

}  // namespace

// Each file opens with the lines and resistivities the words mean, saves
// without " fix" for a receiver line negated in other words, without the
// no-data value or an empty keyword as geometry and with records in no line
// as "*", and opens again to the same records, a second save writing the
// same bytes.
TEST_F(MainWindowSurveyWords, FilesOfTheWordRulesOpenSaveAndOpenAgainTheSame) {
  const struct {
    const char* File;
    arofstrM Lines;
    std::string Said;
    bool AllAt100;  // every record's resistivity is the half-space's 100 ohm m
  } Cases[] = {
      {"survey-receiver-negations-bracketed.dat", {"1", "2", "3"}, "", true},
      {"survey-receiver-nicht-fix.dat", {"1"}, "", true},
      {"survey-line-missing-words.dat", {"1", "2"},
       "5 record(s) belong to no survey line and are not shown in the plan graphs.", false},
      {"survey-line-words-holding-keywords.dat", {"East", "Summit", "Tab", "West"}, "", false},
      {"survey-ab-sign-no-equals.dat", {"1"}, "", true},
  };
  const std::string First = WordsTempFile("first.dat"), Second = WordsTempFile("second.dat");
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.File);
    const std::string Name = WordsDataFile(C.File);
    EXPECT_EQ(Open(Name), C.Said.empty() ? "" : Name + ":\n" + C.Said);
    EXPECT_EQ(Form->PlanGraphs()->LineNames(), C.Lines);
    const std::vector<Double> Read = Rho();
    for (Double R : Read) {
      EXPECT_NE(R, NoDataValue);
      if (C.AllAt100) {
        EXPECT_NEAR(R, 100, 0.5);
      }
    }
    Save(First);
    const std::string Text = FileBytes(First);
    EXPECT_EQ(Text.find(" fix\r\n"), std::string::npos) << Text;
    std::istringstream Lines(Text);
    for (std::string L; std::getline(Lines, L);)
      if (L.rfind("AB", 0) == 0 || L.rfind("M", 0) == 0) {
        EXPECT_EQ(L.find("123456789"), std::string::npos) << L;
        EXPECT_NE(L.find(' '), std::string::npos) << "an empty keyword: " << L;
      }
    EXPECT_EQ(Open(First), C.Said.empty() ? "" : First + ":\n" + C.Said);
    EXPECT_EQ(Form->PlanGraphs()->LineNames().size(), C.Lines.size());
    const std::vector<Double> Again = Rho();
    ASSERT_EQ(Again.size(), Read.size());
    for (size_t I = 0; I < Read.size(); ++I) EXPECT_NEAR(Again[I], Read[I], Read[I] * 1e-12) << "record " << I;
    Save(Second);
    EXPECT_EQ(FileBytes(Second), Text);
  }
  DeleteFile(First);
  DeleteFile(Second);
}

#pragma once
// What the tests of the saves share: the last message shown, and the check
// that a save tells the user what became of the file it replaced (the one
// warning every save shows, TellSaveNote).
#include "platform/controls/DialogAnswers.h"
#include "platform/controls/Messages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

// The text of the last message box shown ("" when none was).
inline std::string LastMessage() {
  for (auto It = ShownDialogs().rbegin(); It != ShownDialogs().rend(); ++It)
    if (It->Kind != "ShowModal") return It->Text;
  return "";
}

// Saves over File, given a second name (a hard link) first, through Click,
// the dialog's save button, answering its file dialog with File (OnFileDialog
// runs on that dialog: choose a filter entry) and its question with "Yes":
// the file is replaced under its name, the other name keeps the old content,
// and the last message is the warning that says so, Said ("Levels saved to
// levels.lvl") first.
inline void ExpectSaveTellsTheSecondNameKeepsTheOldContent(const std::string& File, const std::string& Said,
                                                           const std::function<void()>& Click,
                                                           std::function<void(TObject*)> OnFileDialog = nullptr) {
  const std::string Other = File + ".backup";
  std::filesystem::remove(Other);
  std::ofstream(File, std::ios::binary) << "old";
  std::filesystem::create_hard_link(File, Other);
  const auto Text = [](const std::string& Name) {
    std::ifstream In(Name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
  };
  ClearShownDialogs();
  QueueDialogAnswer({IDOK, File, std::move(OnFileDialog)});
  QueueDialogAnswer(IDYES);
  Click();
  EXPECT_NE(Text(File), "old");
  EXPECT_EQ(Text(Other), "old");
  EXPECT_EQ(LastMessage(), Said + ".\n\"" + File +
                               "\" was replaced by a new file: its other name (a hard link) keeps the old content.");
  EXPECT_EQ(PendingDialogAnswers(), 0u);
}

#pragma once
// What the contour map's dialog tests share: the classes their stored forms
// hold, registered once, answers for their modal forms, and per-process file
// names (TempFiles.h).
#include "grid/control/ExtGrid.h"
#include "i18n/trComp.h"
#include "platform/controls/DialogAnswers.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Picture.h"
#include "tests/support/RunOnce.h"
#include "tests/support/TempFiles.h"
#include "tests/views/MapTestSupport.h"
#include "ui/uireg.h"
#include "views/ViewsResources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

inline void RegisterMapDialogs() {
  RunOnce([] {
    Application->Initialize();
    RegisterFormsClasses();
    RegisterStdControlsClasses();
    RegisterUiClasses();
    RegisterI18nClasses();
    RegisterGridClasses();
    RegisterViewsResources();
    RegisterPictureClasses();
    StartChartLibrary();
    StartChartEditorsOnce();
  });
}

// The next modal form shown runs Act and closes with Result.
inline void AnswerModal(std::function<void(TObject*)> Act, Integer Result = mrOk) {
  TDialogAnswer A;
  A.Result = Result;
  A.Action = std::move(Act);
  QueueDialogAnswer(A);
}

// The text of the last message box shown ("" when none was).
inline std::string LastMessage() {
  for (auto It = ShownDialogs().rbegin(); It != ShownDialogs().rend(); ++It)
    if (It->Kind != "ShowModal") return It->Text;
  return "";
}

// Saves over File, given a second name (a hard link) first, through Click,
// the dialog's save button, answering its file dialog with File and its
// question with "Yes": the file is replaced under its name, the other name
// keeps the old content, and the last message is the warning that says so,
// Said ("Levels saved to levels.lvl") first.
inline void ExpectSaveTellsTheSecondNameKeepsTheOldContent(const std::string& File, const std::string& Said,
                                                           const std::function<void()>& Click) {
  const std::string Other = File + ".backup";
  std::filesystem::remove(Other);
  std::ofstream(File, std::ios::binary) << "old";
  std::filesystem::create_hard_link(File, Other);
  const auto Text = [](const std::string& Name) {
    std::ifstream In(Name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
  };
  ClearShownDialogs();
  QueueDialogAnswer(IDOK, File);
  QueueDialogAnswer(IDYES);
  Click();
  EXPECT_NE(Text(File), "old");
  EXPECT_EQ(Text(Other), "old");
  EXPECT_EQ(LastMessage(), Said + ".\n\"" + File +
                               "\" was replaced by a new file: its other name (a hard link) keeps the old content.");
  EXPECT_EQ(PendingDialogAnswers(), 0u);
}

// The mail hand-off: the program's argument list (no shell), its exit
// status, availability on the PATH, and answers queued by tests.
#include "platform/services/Mail.h"

#include "platform/controls/DialogAnswers.h"
#include "../../support/TempFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// A mail program that writes its arguments, one a line, to Log and exits
// with Status.
std::string FakeMailProgram(const std::string& Log, int Status) {
  // The status is part of the name, so programs with different exit statuses are separate files.
  const std::string Path = TestTempFolder("mail") + "/fake-mail-" + std::to_string(Status);
  // The stream is a temporary, closed at the end of this statement: the script is complete and no
  // longer open for writing before anything runs it. Log stands in single quotes in the script, so
  // its path must not contain one.
  std::ofstream(Path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << Log << "'\nexit "
                      << Status << "\n";
  std::filesystem::permissions(Path, std::filesystem::perms::owner_all);
  return Path;
}

// A file that is missing reads as empty, so a mail program that never ran shows up as a failed
// comparison.
std::string ReadAll(const std::string& Path) {
  std::ifstream In(Path);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

// The program's name, the queued answers and the shown dialogs are shared by the process; the
// destructor resets them even when an ASSERT leaves the test early.
struct TMailProgramScope {
  ~TMailProgramScope() {
    SetMailProgram("");
    ClearDialogAnswers();
    ClearShownDialogs();
  }
};

}  // namespace

TEST(MailHandOff, RunsTheProgramWithAnArgumentListAndReportsItsStatus) {
  TMailProgramScope Scope;
  const std::string Log = TestTempFolder("mail") + "/args";
  TMapiMessage M;
  // A shell would split this subject at the semicolon and expand the rest. It must arrive as one
  // unchanged argument, as must the attachment's path with its space.
  M.Subject = "Plot; rm -rf ~ $(x)";
  M.Files.push_back({-1, "/tmp/a folder/Plotwick.emf", "Plotwick.emf"});
  const struct {
    int Status;
    Cardinal Expected;
  } Cases[] = {{0, SUCCESS_SUCCESS}, {3, MAPI_E_FAILURE}};
  for (const auto& C : Cases) {
    // Without this the second case could pass on the arguments logged by the first.
    std::filesystem::remove(Log);
    SetMailProgram(FakeMailProgram(Log, C.Status));
    EXPECT_TRUE(MailHandOffAvailable());
    EXPECT_EQ(MAPISendMail(0, 0, M, MAPI_LOGON_UI | MAPI_NEW_SESSION | MAPI_DIALOG, 0), C.Expected) << C.Status;
    EXPECT_EQ(ReadAll(Log), "--subject\nPlot; rm -rf ~ $(x)\n--attach\n/tmp/a folder/Plotwick.emf\n") << C.Status;
  }
}

TEST(MailHandOff, AvailableOnlyWhenTheProgramIsFound) {
  TMailProgramScope Scope;
  SetMailProgram("/nonexistent/folder/xdg-email");
  EXPECT_FALSE(MailHandOffAvailable());
  EXPECT_EQ(MAPISendMail(0, 0, TMapiMessage{}, 0, 0), MAPI_E_FAILURE);
  // An empty name brings back the default program.
  SetMailProgram("");
  EXPECT_EQ(MailProgram(), "xdg-email");
}

TEST(MailHandOff, TestsAnswerItFromTheQueue) {
  TMailProgramScope Scope;
  ClearShownDialogs();
  TMapiMessage M;
  M.Subject = "Plotwick";
  M.Files.push_back({-1, "/x/Plotwick.pwk", "Plotwick.pwk"});
  // The queued number acts as the program's exit status: 0 is success and 1 a failure.
  QueueDialogAnswer(0);
  EXPECT_EQ(MAPISendMail(0, 0, M, 0, 0), SUCCESS_SUCCESS);
  QueueDialogAnswer(1);
  EXPECT_EQ(MAPISendMail(0, 0, M, 0, 0), MAPI_E_FAILURE);
  ASSERT_EQ(ShownDialogs().size(), 2u);
  EXPECT_EQ(ShownDialogs()[0].Kind, "MailHandOff");
  EXPECT_EQ(ShownDialogs()[0].Caption, "Plotwick");
  EXPECT_EQ(ShownDialogs()[0].Text, "/x/Plotwick.pwk");
  // Off-screen and unanswered, the desktop's mail program is not started.
  EXPECT_EQ(MAPISendMail(0, 0, M, 0, 0), MAPI_E_FAILURE);
}

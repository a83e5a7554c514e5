/*
 * Builds an argument list from a message, runs the mail program with it and waits until that
 * program exits. MAPISendMail turns the exit status into a result code and records the hand-off
 * with its outcome. The program's name, whether it was set and the remembered search result are
 * shared state, which SetMailProgram changes together.
 */
#include "platform/services/Mail.h"

#include "platform/controls/DialogAnswers.h"

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <sstream>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

const std::string DefaultMailProgram = "xdg-email";
std::string Program = DefaultMailProgram;
bool ProgramSet = false;
// Empty until MailHandOffAvailable first searches, and again after SetMailProgram, so that an
// answer does not outlive the program it was for.
std::optional<bool> Available;

bool IsExecutable(const std::string& Path) { return ::access(Path.c_str(), X_OK) == 0; }

bool FoundOnPath(const std::string& Name) {
  if (Name.empty()) return false;
  // A name with a slash is a path and is not searched for, the rule posix_spawnp follows too.
  if (Name.find('/') != std::string::npos) return IsExecutable(Name);
  const char* Path = std::getenv("PATH");
  std::stringstream Dirs(Path ? Path : "/usr/bin:/bin");
  std::string Dir;
  while (std::getline(Dirs, Dir, ':'))
    if (!Dir.empty() && IsExecutable(Dir + "/" + Name)) return true;
  return false;
}

// Runs the program with Args and waits for it: its exit status, or -1 when
// it could not be started or did not exit normally.
int RunProgram(const std::vector<std::string>& Args) {
  std::vector<char*> Argv;
  for (const std::string& A : Args) Argv.push_back(const_cast<char*>(A.c_str()));
  Argv.push_back(nullptr);
  pid_t Child = 0;
  if (::posix_spawnp(&Child, Argv[0], nullptr, nullptr, Argv.data(), environ) != 0) return -1;
  int Status = 0;
  // A signal handler can interrupt the wait; giving up then would leave the child unreaped.
  while (::waitpid(Child, &Status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

}  // namespace

Cardinal MAPISendMail(uintptr_t, uintptr_t, const TMapiMessage& Message, Cardinal, Cardinal) {
  std::vector<std::string> Args{Program};
  if (!Message.Subject.empty()) {
    Args.push_back("--subject");
    Args.push_back(Message.Subject);
  }
  if (!Message.NoteText.empty()) {
    Args.push_back("--body");
    Args.push_back(Message.NoteText);
  }
  std::string Attached;
  for (const TMapiFileDesc& F : Message.Files) {
    Args.push_back("--attach");
    Args.push_back(F.PathName);
    Attached += (Attached.empty() ? "" : "\n") + F.PathName;
  }
  int Status = -1;
  TDialogAnswer Answer;
  // A queued answer wins, and no program runs then. Unattended with the default program, Status
  // stays -1 and the result is a failure.
  if (TakeDialogAnswer(Answer)) Status = Answer.Result;
  else if (!DialogsUnattended() || ProgramSet) Status = RunProgram(Args);
  const Cardinal Result = Status == 0 ? SUCCESS_SUCCESS : MAPI_E_FAILURE;
  RecordShownDialog({"MailHandOff", Message.Subject, Attached, static_cast<Integer>(Result)});
  return Result;
}

bool MailHandOffAvailable() {
  if (!Available) Available = FoundOnPath(Program);
  return *Available;
}

void SetMailProgram(const std::string& Value) {
  Program = Value.empty() ? DefaultMailProgram : Value;
  ProgramSet = !Value.empty();
  Available.reset();
}

const std::string& MailProgram() { return Program; }

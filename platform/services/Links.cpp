/*
 * Decides whether a text is a web or mail link and passes accepted ones to the desktop.
 * OpenLinkWithDesktop checks and trims the link, then gives it to the recorder if one is set, else
 * refuses in unattended runs, else starts the opener. True means the link was recorded or the
 * opener started, not that a page appeared.
 */
#include "platform/services/Links.h"

#include "platform/controls/DialogAnswers.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <thread>

#include <cerrno>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

TLinkRecorder Recorder;

// Only S is folded, so Prefix must be in lower case.
bool StartsWithNoCase(std::string_view S, std::string_view Prefix) {
  if (S.size() < Prefix.size()) return false;
  for (size_t I = 0; I < Prefix.size(); ++I)
    if (std::tolower(static_cast<unsigned char>(S[I])) != Prefix[I]) return false;
  return true;
}

std::string_view Trimmed(const std::string& Url) {
  std::string_view S = Url;
  while (!S.empty() && (S.front() == ' ' || S.front() == '\t')) S.remove_prefix(1);
  while (!S.empty() && (S.back() == ' ' || S.back() == '\t')) S.remove_suffix(1);
  return S;
}

// Starts the opener without waiting for it; a helper thread reaps it.
bool StartOpener(const std::string& Url) {
  std::string Program = "xdg-open", Arg = Url;
  char* Argv[] = {Program.data(), Arg.data(), nullptr};
  pid_t Child = 0;
  // The link is one argument of its own and passes through no shell.
  if (::posix_spawnp(&Child, Argv[0], nullptr, nullptr, Argv, environ) != 0) return false;
  std::thread([Child] {
    int Status = 0;
    // Retries when a signal interrupts the wait.
    while (::waitpid(Child, &Status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace

bool IsDesktopLink(const std::string& Url) {
  const std::string_view S = Trimmed(Url);
  if (std::any_of(S.begin(), S.end(), [](char C) { return static_cast<unsigned char>(C) < 32 || C == 127; }))
    return false;
  // A bare scheme such as "mailto:" is refused.
  for (std::string_view Scheme : {"http://", "https://", "mailto:"})
    if (StartsWithNoCase(S, Scheme) && S.size() > Scheme.size()) return true;
  return false;
}

bool OpenLinkWithDesktop(const std::string& Url) {
  if (!IsDesktopLink(Url)) return false;
  const std::string Link(Trimmed(Url));
  // Tested before DialogsUnattended, so links are recorded in unattended runs too.
  if (Recorder) {
    Recorder(Link);
    return true;
  }
  if (DialogsUnattended()) return false;
  return StartOpener(Link);
}

void SetLinkRecorder(TLinkRecorder Value) { Recorder = std::move(Value); }

/*
 * Keeps a queue of prepared dialog answers, taken oldest first, and a separate log of dialogs
 * shown, and tells from the Qt platform name whether a user could answer.
 */
#include "platform/controls/DialogAnswers.h"

#include <QGuiApplication>

#include <deque>

namespace {
std::deque<TDialogAnswer>& Answers() {
  // Never deleted, so the queue stays usable while other static objects are destroyed at exit.
  static auto* Q = new std::deque<TDialogAnswer>;
  return *Q;
}
std::vector<TShownDialog>& Shown() {
  static auto* V = new std::vector<TShownDialog>;
  return *V;
}
}  // namespace

void QueueDialogAnswer(TDialogAnswer Answer) { Answers().push_back(std::move(Answer)); }

void QueueDialogAnswer(Integer Result, const std::string& Text) {
  TDialogAnswer A;
  A.Result = Result;
  A.Text = Text;
  Answers().push_back(std::move(A));
}

bool TakeDialogAnswer(TDialogAnswer& Answer) {
  if (Answers().empty()) return false;
  Answer = std::move(Answers().front());
  Answers().pop_front();
  return true;
}

void ClearDialogAnswers() { Answers().clear(); }
size_t PendingDialogAnswers() { return Answers().size(); }

void RecordShownDialog(TShownDialog Dialog) { Shown().push_back(std::move(Dialog)); }
const std::vector<TShownDialog>& ShownDialogs() { return Shown(); }
void ClearShownDialogs() { Shown().clear(); }

bool DialogsUnattended() {
  // Before the application object exists, the platform can only be read from the environment.
  const QString P = QGuiApplication::instance() ? QGuiApplication::platformName()
                                                : qEnvironmentVariable("QT_QPA_PLATFORM");
  return P == QLatin1String("offscreen") || P == QLatin1String("minimal");
}

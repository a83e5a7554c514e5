#pragma once
// Answers for dialogs, queued by tests: every modal form (ShowModal) and
// every message box takes the oldest queued answer before it waits for a
// user, and each dialog shown is logged. On the off-screen platform, where
// no one can answer, a message box without a queued answer takes its
// default button.
#include "platform/rtl/Types.h"

#include <functional>
#include <string>
#include <vector>

class TObject;

struct TDialogAnswer {
  Integer Result = 1;  // the modal result or button id (IDOK)
  std::string Text;    // a file name, a colour, the text typed
  // Runs on the open dialog before it closes (fill in its controls).
  std::function<void(TObject* Dialog)> Action;
};

void QueueDialogAnswer(TDialogAnswer Answer);
void QueueDialogAnswer(Integer Result, const std::string& Text = "");
// The oldest queued answer; false when none is queued.
bool TakeDialogAnswer(TDialogAnswer& Answer);
void ClearDialogAnswers();
size_t PendingDialogAnswers();

// A dialog that was shown: its kind ("MessageBox", "ShowModal", ...), caption,
// text and the answer it gave.
struct TShownDialog {
  std::string Kind;
  std::string Caption;
  std::string Text;
  Integer Result = 0;
  // The button texts of a "MessageDlg", in the order shown; the other kinds
  // record none.
  std::vector<std::string> Buttons = {};
};
void RecordShownDialog(TShownDialog Dialog);
const std::vector<TShownDialog>& ShownDialogs();
void ClearShownDialogs();

// True when dialogs cannot be answered by a user (the off-screen platform).
bool DialogsUnattended();

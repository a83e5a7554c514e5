/*
 * Holds the message dialogs' texts and looks them up by number, passing them through an optional
 * translation hook. LoadStr finds a record in AllStrings and hands it to LoadResString; FmtLoadStr
 * formats what LoadStr gives. The hook is a single atomic pointer, so it can be swapped while
 * other threads load texts.
 */
#include "platform/rtl/ResStrings.h"

#include "platform/rtl/Exceptions.h"

#include <atomic>
#include <thread>

const TResStringRec SMsgDlgWarning{65000, "Warning"};
const TResStringRec SMsgDlgError{64999, "Error"};
const TResStringRec SMsgDlgInformation{64998, "Information"};
const TResStringRec SMsgDlgConfirm{64997, "Confirm"};
const TResStringRec SMsgDlgYes{64996, "&Yes"};
const TResStringRec SMsgDlgNo{64995, "&No"};
const TResStringRec SMsgDlgOK{64994, "OK"};
const TResStringRec SMsgDlgCancel{64993, "Cancel"};
const TResStringRec SMsgDlgAbort{64992, "&Abort"};
const TResStringRec SMsgDlgRetry{64991, "&Retry"};
const TResStringRec SMsgDlgIgnore{64990, "&Ignore"};
const TResStringRec SMsgDlgAll{64989, "&All"};
const TResStringRec SMsgDlgNoToAll{64988, "N&o to All"};
const TResStringRec SMsgDlgYesToAll{64987, "Yes to &All"};
const TResStringRec SMsgDlgHelp{64986, "&Help"};

namespace {
// Static initialisation runs on the thread that starts the program.
const std::thread::id GMainThread = std::this_thread::get_id();
std::atomic<TResStringHook> GHook{nullptr};

// The lookups by number search only this table: a string left out of it can still be loaded
// through its record, but LoadStr gives "" for its number.
const TResStringRec* const AllStrings[] = {
    &SMsgDlgWarning, &SMsgDlgError, &SMsgDlgInformation, &SMsgDlgConfirm, &SMsgDlgYes,
    &SMsgDlgNo,      &SMsgDlgOK,    &SMsgDlgCancel,      &SMsgDlgAbort,   &SMsgDlgRetry,
    &SMsgDlgIgnore,  &SMsgDlgAll,   &SMsgDlgNoToAll,     &SMsgDlgYesToAll, &SMsgDlgHelp};

std::string Translated(const std::string& Text) {
  // Reading the pointer once keeps the hook tested and the hook called the same, even if
  // SetResStringHook runs in between.
  const TResStringHook Hook = GHook.load();
  if (!Hook || !IsMainThread()) return Text;
  std::string T = Hook(Text);
  return T.empty() ? Text : T;
}
}  // namespace

bool IsMainThread() { return std::this_thread::get_id() == GMainThread; }

TResStringHook SetResStringHook(TResStringHook Hook) { return GHook.exchange(Hook); }

std::string LoadResString(const TResStringRec& Rec) { return Translated(Rec.Text ? Rec.Text : ""); }

std::string LoadStr(Integer Ident) {
  for (const TResStringRec* R : AllStrings)
    if (R->Identifier == Ident) return LoadResString(*R);
  return {};
}

std::string FmtLoadStr(Integer Ident, std::initializer_list<TVarRec> Args) {
  const std::string Text = LoadStr(Ident);
  try {
    return Format(Text, Args);
  } catch (const EConvertError&) {
    // Goes back to the untranslated text; an EConvertError raised by this second attempt reaches
    // the caller.
    for (const TResStringRec* R : AllStrings)
      if (R->Identifier == Ident) return Format(R->Text, Args);
    throw;
  }
}

#pragma once
// Resource strings: texts of the program that a translation can replace,
// each with a number of its own. Every load goes through LoadResString, which
// asks the translation hook (set by the program's resource-string
// translator) on the GUI thread; other threads, and every load while no hook
// is set, get the text as written.
#include "platform/rtl/Format.h"
#include "platform/rtl/Types.h"

#include <initializer_list>
#include <string>

// A resource string: its number and its text as written in the program.
struct TResStringRec {
  Integer Identifier;
  const char* Text;
};

// Translates a loaded text; an empty answer keeps the text as written.
using TResStringHook = std::string (*)(const std::string& Text);

// The text of a resource string, translated by the hook when one is set.
std::string LoadResString(const TResStringRec& Rec);
// The same by number; a number that no resource string has gives "".
std::string LoadStr(Integer Ident);
// The loaded text formatted with the arguments. A translated format that
// does not fit the arguments gives the text formatted as written.
std::string FmtLoadStr(Integer Ident, std::initializer_list<TVarRec> Args);
// Sets (or, with nullptr, clears) the translation hook; returns the old one.
TResStringHook SetResStringHook(TResStringHook Hook);
// True on the thread that started the program (the GUI thread).
bool IsMainThread();

// The resource strings of the platform, numbered from 65000 down.
// The message dialogs' captions and buttons:
extern const TResStringRec SMsgDlgWarning, SMsgDlgError, SMsgDlgInformation, SMsgDlgConfirm, SMsgDlgYes,
    SMsgDlgNo, SMsgDlgOK, SMsgDlgCancel, SMsgDlgAbort, SMsgDlgRetry, SMsgDlgIgnore, SMsgDlgAll,
    SMsgDlgNoToAll, SMsgDlgYesToAll, SMsgDlgHelp;

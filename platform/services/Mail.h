#pragma once
// The mail hand-off, in the way of the simple mail call MAPISendMail: this
// machine has no mail API, so the message goes to the desktop's mail
// program through "xdg-email --subject <subject> --attach <file> ...",
// which opens a new message with the files attached for the user to send.
// Nothing here claims that a mail was sent.
//
// The program is run with an argument list, never through a shell. A test
// answers the hand-off from the dialog answer queue: the answer's Result is
// the mail program's exit status. On the off-screen platform the desktop's
// mail program is never started: without an answer the hand-off fails.
#include "platform/rtl/Types.h"

#include <cstdint>
#include <string>
#include <vector>

struct TMapiFileDesc {
  Integer Position = -1;
  std::string PathName;  // the file to attach
  std::string FileName;  // its name as shown in the message
};

struct TMapiMessage {
  std::string Subject;
  std::string NoteText;
  std::vector<TMapiFileDesc> Files;
};

constexpr Cardinal MAPI_LOGON_UI = 0x01;
constexpr Cardinal MAPI_NEW_SESSION = 0x02;
constexpr Cardinal MAPI_DIALOG = 0x08;
constexpr Cardinal SUCCESS_SUCCESS = 0;
constexpr Cardinal MAPI_E_FAILURE = 2;

// Hands Message to the mail program: SUCCESS_SUCCESS when it took the
// message (exit status 0), else MAPI_E_FAILURE. Session, UIParam, Flags and
// Reserved are accepted for the callers that pass them.
Cardinal MAPISendMail(uintptr_t Session, uintptr_t UIParam, const TMapiMessage& Message, Cardinal Flags,
                      Cardinal Reserved);

// Whether the mail program can be found (on the PATH, or at the path set);
// asked once and remembered.
bool MailHandOffAvailable();
// The program the hand-off runs: "xdg-email" unless set. Setting it (""
// gives "xdg-email" back) forgets the remembered availability; a program
// set here is run also on the off-screen platform.
void SetMailProgram(const std::string& Program);
const std::string& MailProgram();

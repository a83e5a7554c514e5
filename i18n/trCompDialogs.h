#pragma once
// The keys of the dialog captions a translation component carries: fifteen
// message-dialog keys always, 68 common-dialog keys more with NeedAllDlgs.
#include "platform/rtl/Types.h"

#include <string>

class TStrings;

inline constexpr Integer MessageDialogKeyCount = 15;
inline constexpr Integer DialogKeyCount = 83;

// The key of dialog text N (1..83): the table text without "&".
std::string DialogKey(Integer N);
// The default text of dialog text N: for the message dialogs the texts their
// buttons and captions show, for the others the table text with its "&".
std::string DialogDefaultText(Integer N);
// True when Key is none of the fifteen message-dialog keys (case matters).
bool IsExtraDialogKey(const std::string& Key);

// Appends the fifteen message-dialog entries, each text followed by Delim.
void AddMessageDialogEntries(TStrings* List, Byte Delim);
// With All, appends an entry for each of the 83 keys the list lacks (in the
// keys' order); without, takes out every entry but the message dialogs'.
void AdjustDialogEntryList(TStrings* List, Byte Delim, bool All);

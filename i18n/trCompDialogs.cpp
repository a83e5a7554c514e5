/*
 * Holds two tables of dialog texts and builds, completes or trims the dialog entries of a
 * translation list from them. Keys come from the large table with "&" removed, while default texts
 * come from the small table for the message dialogs and from the large one for the rest. An entry
 * is a key, the delimiter, one text and the delimiter again. Both tables are read by the same
 * number, counted from 1, so their first fifteen places must stay in step.
 */
#include "i18n/trCompDialogs.h"

#include "platform/classes/StringList.h"
#include "platform/rtl/Strings.h"

#include <vector>

namespace {
// A text's place is its number, and the message dialogs must come first. Changing a text here,
// other than its "&", changes its key, and entries stored under the old key no longer match.
const char* const DialogTexts[DialogKeyCount] = {
    "Warning", "Error", "Information", "Confirm", "&Yes", "&No", "OK", "Cancel", "&Abort", "&Retry",
    "&Ignore", "&All", "N&o To All", "Y&es To All", "&Help",
    // Common dialogs.
    "&Open", "Look &in:", "File &name:", "Files of &type:", "&Read-only", "&Save", "&Drives:", "Save &in:",
    "Save as &type:", "&Basic colors:", "&Custom colors:", "&Define Custom Colors >>", "Color", "|S&olid",
    "Hu&e:", "&Sat:", "&Lum:", "&Red:", "&Green:", "Bl&ue:", "&Add to Custom Colors", "&Font:",
    "Font st&yle:", "Si&ze:", "&Color:", "&Apply", "Effects", "Stri&keout", "&Underline", "Sample",
    "Sc&ript:", "Printer", "&Name:", "&Properties", "Status:", "Type:", "Where:", "Comment:", "Paper",
    "&Source:", "Orientation", "P&ortrait", "L&andscape", "Print to f&ile", "Print", "Pa&ges", "&Selection",
    "&from:", "&to:", "Copies", "Number of &copies:", "C&ollate", "Fi&nd what:", "Match &whole words only",
    "Match &case", "Direction", "&Up", "&Down", "&Find Next", "&Replace", "Replace &All", "Re&place with:",
    "Picture:", "Preview", "New Folder", "Folder:", "(None)", "Close"};

// What the message dialogs of this program show (their captions and buttons).
const char* const MessageDialogTexts[MessageDialogKeyCount] = {
    "Warning", "Error", "Information", "Confirm", "&Yes", "&No", "OK", "Cancel",
    "&Abort", "&Retry", "&Ignore", "&All", "N&o to All", "Yes to &All", "&Help"};
}  // namespace

// The check guards a plain array access. Number 14 is "Y&es To All" in the table and gives the key
// "Yes To All".
std::string DialogKey(Integer N) {
  if (N < 1 || N > DialogKeyCount)
    throw ERangeError("dialog text " + IntToStr(N) + " out of bounds (1.." + IntToStr(DialogKeyCount) + ")");
  return StringReplace(DialogTexts[N - 1], "&", "", {rfReplaceAll});
}

// Key and text may differ in more than "&": number 14 has the key "Yes To All" but the text "Yes
// to &All".
std::string DialogDefaultText(Integer N) {
  if (N < 1 || N > DialogKeyCount)
    throw ERangeError("dialog text " + IntToStr(N) + " out of bounds (1.." + IntToStr(DialogKeyCount) + ")");
  return N <= MessageDialogKeyCount ? MessageDialogTexts[N - 1] : DialogTexts[N - 1];
}

// Compares with the keys, not the texts shown, so "No To All" is a message-dialog key and "No to
// All" counts as extra.
bool IsExtraDialogKey(const std::string& Key) {
  for (Integer N = 1; N <= MessageDialogKeyCount; ++N)
    if (Key == DialogKey(N)) return false;
  return true;
}

// With "|" as the delimiter the fifth entry is "Yes|&Yes|". Entries already in the list are not
// looked for, so a second call adds them again.
void AddMessageDialogEntries(TStrings* List, Byte Delim) {
  const std::string D(1, static_cast<char>(Delim));
  for (Integer N = 1; N <= MessageDialogKeyCount; ++N) List->Add(DialogKey(N) + D + DialogDefaultText(N) + D);
}

void AdjustDialogEntryList(TStrings* List, Byte Delim, bool All) {
  const char D = static_cast<char>(Delim);
  auto KeyAt = [&](Integer I) {
    const std::string Entry = List->Strings(I);
    return Entry.substr(0, Entry.find(D));
  };
  List->BeginUpdate();
  if (All) {
    // Whatever order the entries stand in, each key missing is appended in
    // the table's order.
    std::vector<bool> Present(DialogKeyCount + 1, false);
    // Presence is recorded for the whole list before anything is added. Keys outside the table are
    // passed over and their entries stay.
    for (Integer I = 0; I < List->Count(); ++I) {
      const std::string Key = KeyAt(I);
      for (Integer N = 1; N <= DialogKeyCount; ++N)
        if (Key == DialogKey(N)) Present[static_cast<size_t>(N)] = true;
    }
    for (Integer N = 1; N <= DialogKeyCount; ++N)
      if (!Present[static_cast<size_t>(N)]) List->Add(DialogKey(N) + D + DialogDefaultText(N) + D);
  } else {
    // Runs from the end because deleting an entry moves those after it down. Message-dialog
    // entries that are missing are not added here.
    for (Integer I = List->Count() - 1; I >= 0; --I)
      if (IsExtraDialogKey(KeyAt(I))) List->Delete(I);
  }
  List->EndUpdate();
}

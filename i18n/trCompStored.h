#pragma once
// The translation data a form stores beside its translation component
// ("TranslationData"), and the entry routines its reading and merging use.
#include "platform/rtl/Types.h"

#include <memory>
#include <string>
#include <string_view>

class TStrings;
class TStringList;

// The parts of Text between occurrences of Separator, in order; the part
// after the last separator only when it is not empty.
std::unique_ptr<TStringList> SplitBySeparator(std::string_view Text, std::string_view Separator);
// The items with Separator between them; with SkipEmpty empty items are left out.
std::string JoinWithSeparator(const TStrings* List, std::string_view Separator, bool SkipEmpty);
// Index of the first line of List whose key (first item) equals Entry's key
// ignoring case; -1 when none.
Integer FindEntryByKey(const TStrings* List, std::string_view Entry, std::string_view Separator);
// Old entry's key, then per language the new text unless it is empty, then
// the languages only the new entry has; a final separator.
std::string MergeTranslationEntries(std::string_view OldEntry, std::string_view NewEntry,
                                    std::string_view Separator);

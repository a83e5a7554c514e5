#pragma once
// The translation data a form stores beside its translation component
// ("TranslationData"): its writing and reading, the form class whose data it
// is, and the entry routines its reading and merging use.
#include "platform/rtl/Types.h"

#include <memory>
#include <string>
#include <string_view>

class TFiler;
class TStream;
class TStrings;
class TStringList;
class TtrCustomLang;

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

class TtrLangStoredData {
public:
  explicit TtrLangStoredData(TtrCustomLang& Lang);

  // Whether the form writer stores "TranslationData": always without an
  // ancestor; with one, only when a list differs and UseInheritedData is off.
  bool TranslationDataNeeded(TFiler* Filer);
  // Appends the payload: per type a header line, then the entries, CR LF
  // after each, CR and LF inside entries written as bytes 25 and 26.
  void WriteTranslationData(TStream* Stream);
  // Reads a whole payload into the lists (merging into what an ancestor form
  // left when IsInheritedOwner). UTF-8 is taken as it is; other payloads are
  // decoded per language with the code page of the owner's CharSets entry.
  void ReadTranslationData(TStream* Stream);

  // The form class whose stored data this is: the owner's, or the record's
  // for a scratch copy read from a binary language file.
  std::string DataOwnerClass() const;
  void SetDataOwnerClass(const std::string& Value) { FDataOwnerClass = Value; }

private:
  // The form's own entry goes first, the others are appended.
  void AddEntry(TStrings* List, const std::string& Entry);

  TtrCustomLang& FLang;
  std::string FDataOwnerClass;
};

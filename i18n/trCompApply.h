#pragma once
// Applying a language: the active language's texts of every list written
// into the owner form's components, and the lists tidied of entries that
// match no component (what tidying took out is kept for gathering).
#include "i18n/trCompTypes.h"

#include <memory>
#include <string>
#include <vector>

class TStrings;
class TStringList;
class TtrCustomLang;

class TtrLangApplier {
public:
  explicit TtrLangApplier(TtrCustomLang& Lang);
  ~TtrLangApplier();

  // Writes the active language's texts into the form; raises OnChangeLanguage.
  void ApplyLanguage();
  // Writes the active language's texts of one list into the form.
  void ApplyList(TStrings* List, TStringsType Type);
  // Takes entries that match no component out of a list (into RemovedEntries).
  void TidyList(TStrings* List, TStringsType Type);
  // What tidying took out; nullptr until something was.
  TStrings* RemovedEntries() const;
  // Keep: an empty list of removed entries from now on; else none.
  void KeepRemovedEntries(bool Keep);

private:
  void ApplyOwnerText(TStringsType Type, const char* PropName);
  void ApplyOwnerFont();
  void ApplyCollections(TStrings* List);
  void ApplyLocale(const std::string& Key, const std::string& Text);
  std::string SelectText(const std::string& Entry, TStringsType Type);
  // Takes the entries Drop marks out of List in one pass; those Keep marks
  // too go to RemovedEntries, in list order.
  void DropEntries(TStrings* List, const std::vector<char>& Drop, const std::vector<char>& Keep);

  TtrCustomLang& FLang;
  std::unique_ptr<TStringList> FRemovedEntries;
};

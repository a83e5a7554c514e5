#pragma once
// Language files for the translation component: a text or binary file read
// whole and its texts placed into the component's lists and extended items by
// language name, and the lists written as a text file, every entry checked
// before the file is touched.
#include "i18n/trCompFileData.h"

#include <memory>
#include <string>

class TStrings;
class TStringList;
class TtrCustomLang;

class TtrLangFiles {
public:
  explicit TtrLangFiles(TtrCustomLang& Lang);
  ~TtrLangFiles();

  // How a file's language columns meet the component's.
  enum class TColumnMode { TakeFileNames, AddLanguages, DropLanguages, OneLanguage };
  // Places a file's texts into the component: OnlyType -1 for every type, -2
  // for none (extended items only). Everything is built before anything changes.
  void ApplyFileData(const TLanguageFileData& F, Integer OnlyType, bool WithExtended, TColumnMode Mode,
                     bool Clear, Integer OneColumn, const std::string& FileName);
  // After a load: the lists tidied, the tables rebuilt, the language applied.
  void FinishLoad(Integer OnlyType, bool Apply);
  // A language file's data for this form: a text file's keys of the owner
  // (leaving out Skip's components), or a binary file's record of the
  // owner's class; false when a binary file has none (or there is no owner).
  bool ReadLanguageFile(const std::string& FileName, TLanguageFileData& F, TStrings* Skip);
  // OldText with this form's keys written anew.
  std::string SaveToText(const std::string& OldText, Integer OnlyType, bool WithTypes, bool WithExtended,
                         const std::string& Delimiter, const std::string& Where);
  void LoadLanguage(Integer OnlyType, bool WithExtended, const std::string& FileName, const std::string& LangName);

  // While set, a load neither tidies, rebuilds nor applies.
  bool BulkLoading() const { return FBulkLoading; }
  void SetBulkLoading(bool Value) { FBulkLoading = Value; }

private:
  TtrCustomLang& FLang;
  bool FBulkLoading = false;
  // The languages a whole-file load with the file's names marked fixed.
  std::unique_ptr<TStringList> FFixedLanguages;
};

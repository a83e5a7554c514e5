#pragma once
// Binary language files (".TRB"): the stored descriptions of translation
// components, one per form class, behind a fixed signature and a table of
// records. This program only reads them.
//
// Layout (little-endian): 42 bytes of signature; N (2 bytes), the number of
// records; L (2 bytes) and L bytes of fixed-language names, one a line; then
// N records of a name length K (2 bytes), K bytes of form class name and the
// 4-byte offset of that form's component description from the file's start.
#include "i18n/trCompTypes.h"
#include "platform/classes/Object.h"

#include <memory>
#include <string>
#include <vector>

class TComponent;
class TStream;
class TStrings;
class TStringList;
class TtrCustomLang;
struct TLanguageFileData;

// The 41 bytes of text and the zero byte that open every binary language file.
inline constexpr size_t TRBSignatureSize = 42;
extern const char TRBSignature[TRBSignatureSize + 1];

class TTRBFileManager : public TPersistent {
  SURVEY_CLASS(TTRBFileManager, TPersistent)
public:
  TTRBFileManager();
  ~TTRBFileManager() override;

  // The bytes a file must begin with (the signature and its zero byte).
  const std::string& SignatureText() const { return FSignature; }
  // The fixed (read-only) languages of the last file read: sorted, no duplicates.
  TStrings* FixedLanguages() const;
  // Kept for copying managers; nothing here fills them.
  TStrings* OwnerNames() const;
  Integer HeldComponentCount() const { return static_cast<Integer>(FHeld.size()); }
  // Takes a component (freed by ClearComponents when it has no owner).
  void HoldComponent(TComponent* Component) { FHeld.push_back(Component); }

  // Target takes the record of FormClassName: the record's languages, lists
  // and extended items (its own entry first in Captions, Hints, Fonts and
  // CharSets). Nothing changes when no record matches, nor when anything in
  // the file is wrong: the error names Where.
  void LoadFormData(TtrCustomLang* Target, const std::string& FormClassName, TStream* Stream,
                    const std::string& Where = "the stream");
  void LoadFormDataFromFile(TtrCustomLang* Target, const std::string& FormClassName,
                            const std::string& FileName);
  // Only the list of Type, with the texts placed by language name (the
  // list holding only the record's entries with Clear); nothing when Target
  // has no owner or no list of that type.
  void LoadTypeInto(TStringsType Type, const std::string& FileName, const std::string& FormClassName,
                    TtrCustomLang* Target, bool Clear = true);
  // The record of FormClassName as a language file's data; false when no
  // record matches. Target gives the class of the scratch copy the record is
  // read into and the delimiter byte its texts must not hold.
  bool ReadRecord(TtrCustomLang* Target, const std::string& FormClassName, TStream* Stream,
                  const std::string& Where, TLanguageFileData& Data);
  bool ReadRecordFromFile(TtrCustomLang* Target, const std::string& FormClassName, const std::string& FileName,
                          TLanguageFileData& Data);

  // Frees the held components that have no owner and forgets them all.
  void ClearComponents();

protected:
  // Another manager takes the signature, the fixed languages, the owner
  // names and copies of the held components; anything else is left alone.
  void AssignTo(TPersistent* Dest) override;

private:
  std::string FSignature;
  std::unique_ptr<TStringList> FFixedLanguages;
  std::unique_ptr<TStringList> FOwnerNames;
  std::vector<TComponent*> FHeld;
};

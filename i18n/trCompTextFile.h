#pragma once
// The text (ini-form) language file: its sections, and a file read whole for
// one component, checked before anything of the component changes (private
// to i18n; the component's loads and saves use it).
#include "i18n/trCompFileData.h"
#include "i18n/trCompTypes.h"

#include <string>

class TComponent;
class TMemIniFile;
class TStream;
class TStrings;

// The section of each string type, in the types' order.
inline constexpr const char* LangFileSectionNames[StringsTypeCount] = {
    "Captions", "Hints",   "DisplayLabels", "Fonts",       "Multilines", "Dialogs",
    "Strings",  "Other",   "Locales",       "Collections", "CharSets",   "ListView_TreeView_Items"};
inline constexpr const char* LangFileOptionsSection = "OPTIONS";
inline constexpr const char* LangFileNamesSection = "Language names - for internal use only!";
// The spelling some files carry; read, and dropped when a file is rewritten.
inline constexpr const char* LangFileMisspeltNamesSection = "Language names - for intenal use only!";
inline constexpr const char* LangFileExtendedSection = "Extended";
inline constexpr const char* LangFileDefaultDelimiter = "~!@#";
// Added to an extended item's key for the key of its property type.
inline constexpr const char* LangFileTypeKindSuffix = "_TypeKind";

// The types whose keys name items ("[n]" written as "-n+" in the file).
bool HasCollectionKeys(Integer Type);

// Raises ELanguageError: Where has no section of a language file.
[[noreturn]] void NotALanguageFile(const std::string& Where);
// The bytes of a file or stream, at most 64 MiB (EFOpenError naming Where
// otherwise), as UTF-8 text.
std::string LanguageFileText(TStream* Stream, const std::string& Where);
std::string LanguageFileTextOf(const std::string& FileName);
// The file has a section of a language file.
bool HasLanguageFileSection(const TMemIniFile& Ini);

// The whole file read for one component: the keys of Owner (by its name or
// its class name), leaving out DoNotTranslate's components; a key or value
// holding the byte D is refused, naming Where.
TLanguageFileData ParseLanguageFile(const std::string& Text, const std::string& Where, TComponent* Owner,
                                    TStrings* DoNotTranslate, char D);

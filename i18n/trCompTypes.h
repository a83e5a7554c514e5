#pragma once
// The types every topic of the translation component shares: the string
// types, the settings' enumerations and the subsystem's exception.
#include "platform/classes/Object.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

#include <string>

// The kinds of text a translation component keeps, one list each; their
// ordinal numbers are used throughout (stored data, files, dispatcher).
SURVEY_ENUM(TStringsType, stCaptions, stHints, stDisplayLabels, stFonts, stMultiLines, stDlgsCaptions,
            stStrings, stOtherStrings, stLocales, stCollections, stCharSets, stListView_TreeView_Items)
inline constexpr Integer StringsTypeCount = 12;

// "stCaptions" ... "stListView_TreeView_Items".
std::string StringsTypeName(TStringsType Type);

SURVEY_ENUM(TTranslateType, ttNoChange, ttGetDefault)
SURVEY_ENUM(TtrLangOption, loUseExtUDStrings, loUseExtCommonStrings)
using TtrLangOptions = TSet<TtrLangOption>;

// Every entry carries one text per language: more languages than this are
// refused rather than padding each entry without bound.
inline constexpr Integer MaxNumOfLanguages = 255;

SURVEY_DECLARE_EXCEPTION(ELanguageError, Exception);

// "<v> - is not a valid property value!\rValue must be within [1..<max>]!"
std::string LanguageRangeMessage(Integer Value, Integer Max);
// Raises ELanguageError unless 1 <= Value <= MaxNumOfLanguages.
void CheckLanguageCountValue(Integer Value);

// The locale items a translation can set, in their fixed order (1..15):
// "Currency String" ... "Long Day Names".
inline constexpr Integer LocaleKeyCount = 15;
extern const char* const LocaleKeyNames[LocaleKeyCount];

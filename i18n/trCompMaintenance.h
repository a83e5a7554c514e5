#pragma once
// Keeping the translation lists in step with the form: language columns,
// delimiter bytes, the texts part of a new entry, and which files are binary.
#include "platform/rtl/Types.h"

#include <string>

class TStrings;
class TtrCustomLang;

// Every byte Old in every line becomes New.
void ReplaceByteInList(TStrings* List, Byte Old, Byte New);
// Text K (from 1) leaves every entry; the following texts move up and an
// empty text ends the entry, so the number of delimiters stays.
void DeleteLanguageColumn(TStrings* List, Integer Column, Byte Delim);
// Text From (from 1) moves to place To in every entry.
void MoveLanguageColumn(TStrings* List, Integer From, Integer To, Byte Delim);
// The texts part of an entry: Text at language N, empty elsewhere, for each
// of the component's languages, each followed by its delimiter.
std::string BuildLanguageTexts(const TtrCustomLang* Lang, const std::string& Text, Integer N);
// The name's extension, in capitals, is ".TRB".
bool IsBinaryLanguageFile(const std::string& FileName);

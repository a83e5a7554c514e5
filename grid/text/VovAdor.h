#pragma once
// Text and value routines of the grid: finding characters and texts, links
// and kinds of cell text, numbers and two-digit dates in cell text, line
// breaks, quoted fields and delimiters, capitalisation, and wide (UTF-16)
// text packed into an 8-bit cell string.
//
// Positions are 1-based; 0 means nothing was found. Texts are UTF-8, looked
// at byte by byte (the packed wide form holds raw bytes, zeros included).
// Separators come from FormatSettings at each call.
#include "platform/controls/Grids.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Types.h"

#include <string>
#include <string_view>
#include <vector>

Integer ClampToLimits(Integer Value, Integer Lower, Integer Upper);
Integer LargerOf(Integer A, Integer B);
Integer SmallerOf(Integer A, Integer B);
bool CellInRange(const TGridRect& R, Integer ACol, Integer ARow);

Integer LocateChar(char Ch, std::string_view S);
// As LocateChar; a hit is also stored in Pos, which a miss leaves alone.
Integer LocateCharVar(char Ch, std::string_view S, Integer& Pos);
// The first occurrence of Sub (0 if none), also stored in Pos.
Integer PosVar(std::string_view Sub, std::string_view S, Integer& Pos);
// Sub (in capitals) in the upper-cased text.
Integer PosInUpperCase(std::string_view Sub, std::string_view S);
// The first character of S that is one of Chars; 0 when none.
char FirstCharOfSet(std::string_view Chars, std::string_view S);

// "://" or "mailto:" anywhere.
bool IsLinkText(std::string_view S);
// Removes everything up to and including the first "://", else the first "mailto:".
void StripLinkProtocol(std::string& S);
// 0 plain, 1 HTML (only with Html), 2 rich text, 3 formula, 5 packed wide text.
Integer CellTextKind(std::string_view S, bool Html);
// "R<row>C<col>": true and P = (column, row).
bool ParseCellReference(std::string_view S, TPoint& P);

// The text reduced to what a number conversion takes: "(1,234.50)" gives "-1234.50".
std::string CleanNumberText(std::string_view S);
// 0 integer text, 1 floating-point text, 2 anything else.
Integer NumberTextKind(std::string_view S);
// Dates with "/", "." or "-": month, day, year (US) or day, month, year (EU);
// two-digit years get their century (2000 up to 25, else 1900). 0 when the
// text does not parse; an impossible date raises EConvertError.
TDateTime ParseDateUS(std::string_view S);
TDateTime ParseDateEU(std::string_view S);
// The next date of a series stepped by years, months or days (only one set),
// else Current + FullDiff. A day the target month lacks raises EConvertError.
TDateTime NextSeriesDate(Word YearStep, Word MonthStep, Word DayStep, TDateTime Current, TDateTime FullDiff);

std::string ExpandBackslashN(std::string_view S);
void LfToCrLf(std::string& S);
void TildeToCrLf(std::string& S);
std::string RemoveCarriageReturns(std::string_view S);
void QuoteMultiLineCell(std::string& S);
void TakeFirstLine(std::string& Text, bool MultiLine, std::string& Line);
Integer CountTextLines(std::string_view S, bool MultiLine);

std::string UnquoteField(char Quote, std::string_view S);
Integer ClosingCharPos(char Ch, std::string_view S, Integer& Pos);
Integer CountClosingChars(char Ch, std::string_view S);
Integer CountCharOccurrences(char Ch, std::string_view S);

// Every character (not byte) becomes the mask character.
void MaskText(std::string& S, char Mask);
// From the OEM code page (866) to the program's text.
void OemTextToAnsi(std::string& S);
char LowerAsciiChar(char Ch);
std::string ProperCaseText(std::string_view S);

// "|\" and two bytes per UTF-16 unit, high byte first.
std::string EncodeWideText(std::u16string_view W);
// The packed form back; any other text is read as UTF-8.
std::u16string DecodeWideText(std::string_view S);

// Filter conditions: terms joined by "&" (and) or ";", "^", "|" (or),
// strictly left to right; a term is a comparison ("<", ">": numbers, then
// dates in the short date format, then texts byte by byte) or a wildcard
// pattern ("*", "?", "!" negates, quotes are skipped). "=" is dropped.
bool MatchFilterCondition(std::string_view Condition, std::string_view Value, bool CaseSensitive);
bool MatchFilterTerm(std::string_view Term, std::string_view Value, bool CaseSensitive);
bool MatchFilterPattern(std::string_view Pattern, std::string_view Value);
// Day, month and year in the order of the short date format, split by the
// date separator; the year as written.
bool TryParseShortDate(std::string_view S, TDateTime& Date);

// A condition read once and matched against many values.
class TFilterCondition {
public:
  TFilterCondition(std::string_view Condition, bool CaseSensitive);
  ~TFilterCondition();
  TFilterCondition(TFilterCondition&&) noexcept;
  TFilterCondition& operator=(TFilterCondition&&) noexcept;
  bool Matches(std::string_view Value) const;
  struct TTerm;

private:
  bool FCaseSensitive;
  bool FCompares = false;
  std::vector<TTerm> FTerms;
  std::vector<char> FJoins;  // 0 for the first term, else the operator before the term
};

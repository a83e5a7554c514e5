#pragma once
// String routines of the run time, on std::string holding UTF-8. Positions
// and counts are in bytes and 1-based where the run time counts from 1
// (Pos, Copy, Delete, Insert); 0 means "not found".
#include "platform/rtl/Types.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// --- Case -------------------------------------------------------------------

// ASCII letters only; every other byte is kept.
std::string UpperCase(std::string_view S);
std::string LowerCase(std::string_view S);
// Unicode-aware on UTF-8: ASCII, Latin-1 supplement, Latin Extended-A, Greek
// and Cyrillic. Bytes that are not valid UTF-8 are kept as they are.
std::string AnsiUpperCase(std::string_view S);
std::string AnsiLowerCase(std::string_view S);
// One code point.
char32_t AnsiUpperChar(char32_t C);
char32_t AnsiLowerChar(char32_t C);

// --- Comparison (<0, 0, >0) -------------------------------------------------

// Byte order, case-sensitive.
Integer CompareStr(std::string_view S1, std::string_view S2);
bool SameStr(std::string_view S1, std::string_view S2);
// Byte order with ASCII letters folded to upper case.
Integer CompareText(std::string_view S1, std::string_view S2);
bool SameText(std::string_view S1, std::string_view S2);
// Linguistic order on UTF-8: punctuation before digits before letters, accented
// Latin letters next to their base letter, "Ё" after "Е". AnsiCompareStr puts
// a lower-case letter before its upper case when the texts differ only in case.
Integer AnsiCompareStr(std::string_view S1, std::string_view S2);
Integer AnsiCompareText(std::string_view S1, std::string_view S2);
bool AnsiSameText(std::string_view S1, std::string_view S2);
bool AnsiSameStr(std::string_view S1, std::string_view S2);
// A byte string whose byte order (CompareStr) is the order of AnsiCompareStr
// (CaseSensitive) or AnsiCompareText over the texts: a text's key is taken
// once and then compared many times, as a sort does.
std::string AnsiSortKey(std::string_view S, bool CaseSensitive);
// The same key appended to To: many keys can share one buffer.
void AppendAnsiSortKey(std::string& To, std::string_view S, bool CaseSensitive);

// --- Trimming ---------------------------------------------------------------

// Remove bytes <= ' ' (blanks and control characters) at either end.
std::string Trim(std::string_view S);
std::string TrimLeft(std::string_view S);
std::string TrimRight(std::string_view S);

// --- Search and replace -----------------------------------------------------

enum TReplaceFlag : Byte { rfReplaceAll, rfIgnoreCase };

// A set of TReplaceFlag, written {rfReplaceAll, rfIgnoreCase}.
class TReplaceFlags {
public:
  constexpr TReplaceFlags() = default;
  constexpr TReplaceFlags(std::initializer_list<TReplaceFlag> Flags) {
    for (TReplaceFlag F : Flags) FBits |= static_cast<Byte>(1u << F);
  }
  constexpr bool Contains(TReplaceFlag F) const { return (FBits >> F) & 1u; }

private:
  Byte FBits = 0;
};

// rfIgnoreCase matches as AnsiSameText does.
std::string StringReplace(std::string_view S, std::string_view OldPattern,
                          std::string_view NewPattern, TReplaceFlags Flags = {});

// 1-based byte position of SubStr in S, 0 when absent or SubStr is empty.
Integer Pos(std::string_view SubStr, std::string_view S);
// As Pos, searching from byte Offset (1-based); 0 when Offset is outside S.
Integer PosEx(std::string_view SubStr, std::string_view S, Integer Offset = 1);
// 1-based index of the last byte of S that is one of Delimiters, 0 if none.
Integer LastDelimiter(std::string_view Delimiters, std::string_view S);
// True when S[Index] (1-based) is one of Delimiters; false outside S.
bool IsDelimiter(std::string_view Delimiters, std::string_view S, Integer Index);

bool StartsStr(std::string_view SubText, std::string_view Text);
bool EndsStr(std::string_view SubText, std::string_view Text);
bool ContainsStr(std::string_view Text, std::string_view SubText);
// Case-insensitive as AnsiSameText.
bool StartsText(std::string_view SubText, std::string_view Text);
bool EndsText(std::string_view SubText, std::string_view Text);
bool ContainsText(std::string_view Text, std::string_view SubText);

// Pieces of S between any of the Delimiters bytes; empty pieces are kept.
std::vector<std::string> SplitString(std::string_view S, std::string_view Delimiters);

// --- Pieces -----------------------------------------------------------------

// Count bytes from Index (1-based). Index < 1 counts as 1; a range past the
// end is cut; Count <= 0 or Index past the end gives "".
std::string Copy(std::string_view S, Integer Index, Integer Count);
// Removes Count bytes from Index (1-based); nothing when Index is outside S.
void Delete(std::string& S, Integer Index, Integer Count);
// Inserts Source before S[Index] (1-based); clamped to the start and end.
void Insert(std::string_view Source, std::string& S, Integer Index);
std::string StringOfChar(char Ch, Integer Count);
std::string DupeString(std::string_view S, Integer Count);

// --- Quoting ----------------------------------------------------------------

// 'text' with every ' doubled.
std::string QuotedStr(std::string_view S);
std::string AnsiQuotedStr(std::string_view S, char Quote);
// When P points at Quote: returns the quoted text with doubled quotes made
// single and leaves P after the closing quote (or at the terminating zero
// when the quote is not closed). Otherwise returns "" and leaves P alone.
std::string AnsiExtractQuotedStr(const char*& P, char Quote);
// The same on a string from a 1-based Index, which is moved past the text.
std::string AnsiExtractQuotedStr(std::string_view S, Integer& Index, char Quote);
// The text inside the quotes when the whole of S is one quoted text; S as it
// stands otherwise.
std::string AnsiDequotedStr(std::string_view S, char Quote);

// --- Integers ---------------------------------------------------------------

std::string IntToStr(Integer Value);
std::string IntToStr(Int64 Value);
std::string IntToStr(Cardinal Value);
std::string IntToStr(UInt64 Value);
// Upper-case hex, at least Digits digits; a negative value shows its two's
// complement at its own width (IntToHex(-1, 1) = "FFFFFFFF").
std::string IntToHex(Integer Value, Integer Digits);
std::string IntToHex(Int64 Value, Integer Digits);
std::string IntToHex(Cardinal Value, Integer Digits);
std::string IntToHex(UInt64 Value, Integer Digits);

// Decimal or hex ("$1F", "0x1F") with an optional sign; leading blanks are
// allowed, trailing ones are not. Hex may use the full unsigned width
// ("$FFFFFFFF" is -1). Code is 0 on success, otherwise the 1-based position
// of the first byte that cannot belong to the number (Length + 1 when the
// text ends too early); Value is then 0.
void ValInt(std::string_view S, Integer& Value, Integer& Code);
void ValInt(std::string_view S, Int64& Value, Integer& Code);
// Raise EConvertError "'abc' is not a valid integer value".
Integer StrToInt(std::string_view S);
Int64 StrToInt64(std::string_view S);
Integer StrToIntDef(std::string_view S, Integer Default);
Int64 StrToInt64Def(std::string_view S, Int64 Default);
bool TryStrToInt(std::string_view S, Integer& Value);
bool TryStrToInt64(std::string_view S, Int64& Value);

// "True"/"False" in any case, or an integer (0 is false). Raises
// EConvertError "'x' is not a valid boolean value".
bool StrToBool(std::string_view S);
bool StrToBoolDef(std::string_view S, bool Default);
bool TryStrToBool(std::string_view S, bool& Value);
// "-1"/"0", or "True"/"False" when UseBoolStrs.
std::string BoolToStr(bool B, bool UseBoolStrs = false);

// --- Lines ------------------------------------------------------------------

enum TTextLineBreakStyle { tlbsLF, tlbsCRLF };
inline constexpr const char* sLineBreak = "\r\n";

// Every CR LF, lone CR and lone LF becomes the style's line break.
std::string AdjustLineBreaks(std::string_view S, TTextLineBreakStyle Style = tlbsCRLF);
// Breaks Line after one of BreakChars so that no line is longer than MaxCol
// characters where that can be done; quoted text ('...' or "...") is never
// broken and existing line breaks start a new line.
std::string WrapText(std::string_view Line, std::string_view BreakStr = "\r\n",
                     std::string_view BreakChars = " -\t", Integer MaxCol = 45);

// --- UTF-8 and UTF-16 -------------------------------------------------------

// Text that is not valid UTF-8 is taken as Windows-1251, as all undeclared
// 8-bit text is.
WideString Utf8ToWide(std::string_view S);
// Unpaired surrogates become U+FFFD.
std::string WideToUtf8(std::u16string_view S);
// Code points (of the Windows-1251 reading when S is not valid UTF-8).
Integer Utf8Length(std::string_view S);
// Appends the UTF-8 form of C (U+FFFD for surrogates and values past U+10FFFF).
void AppendUtf8(std::string& Out, char32_t C);
// Decodes one code point at Index (0-based) and advances Index. Returns
// false, advancing one byte, at an invalid sequence.
bool DecodeUtf8(std::string_view S, size_t& Index, char32_t& C);

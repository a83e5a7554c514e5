/*
 * Table-driven checks of the string routines: number conversion, editing by position, quoting,
 * trimming, comparison, line breaks and encodings. The tests share no state, so each can be read
 * and run alone. Positions count from 1, and a search that finds nothing gives 0. Most loops print
 * the input with a failure, so a broken row can be found without a debugger.
 */
#include "platform/rtl/Strings.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <climits>

namespace {
// Reduces a comparison result to -1, 0 or 1, so that two comparisons can be checked for the same
// order even if their magnitudes differ: 7 gives 1 - 0 = 1.
int IntegerSign(Integer V) { return (V > 0) - (V < 0); }
}  // namespace

TEST(Strings, IntToStrAndHex) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(INT32_MIN), "-2147483648");
  // The casts pick the overload by type; 4000000000 on the next line is above INT32_MAX and must
  // not come out negative.
  EXPECT_EQ(IntToStr(Int64(INT64_MIN)), "-9223372036854775808");
  EXPECT_EQ(IntToStr(Cardinal(4000000000u)), "4000000000");
  // The second argument is a minimum width: 255 is FF and gets two zeros in front.
  EXPECT_EQ(IntToHex(255, 4), "00FF");
  EXPECT_EQ(IntToHex(0x1234, 2), "1234");  // never cut
  // A negative number shows the two's complement of its own type, so -1 has 8 digits as Integer
  // and 16 as Int64.
  EXPECT_EQ(IntToHex(-1, 1), "FFFFFFFF");
  EXPECT_EQ(IntToHex(Int64(-1), 1), "FFFFFFFFFFFFFFFF");
  EXPECT_EQ(IntToHex(0, 0), "0");
}

TEST(Strings, StrToIntAcceptsWhatTheRunTimeAccepts) {
  // Hexadecimal text may use all 32 bits and is taken as a bit pattern, so $FFFFFFFF is -1, while
  // decimal text must stay within the signed range. Leading zeros do not mean octal.
  const struct { const char* In; Integer Out; } Cases[] = {
      {"0", 0},          {"-17", -17},      {"+42", 42},        {"  12", 12},
      {"\t7", 7},        {"$1F", 31},       {"0x1f", 31},       {"0X10", 16},
      {"-$10", -16},     {"$FFFFFFFF", -1}, {"$80000000", INT32_MIN},
      {"2147483647", INT32_MAX},            {"-2147483648", INT32_MIN},
      {"007", 7}};
  for (const auto& C : Cases) {
    EXPECT_EQ(StrToInt(C.In), C.Out) << C.In;
  }
  EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
  EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
  // The text that gave -1 as Integer is positive here, because its 32 bits do not reach the sign
  // bit of an Int64.
  EXPECT_EQ(StrToInt64("$FFFFFFFF"), 4294967295LL);
}

TEST(Strings, StrToIntRejectsWithTheRunTimeMessage) {
  // A blank is accepted before the number but not after it. 2147483648 is one above INT32_MAX, and
  // $100000000 needs a 33rd bit.
  const char* Bad[] = {"",  "abc", "12 ", "1.5", "2147483648", "-2147483649", "$100000000",
                       "-", "$",   "0x",  " ",   "1e3", "12a"};
  for (const char* S : Bad) {
    Integer V = 99;
    EXPECT_FALSE(TryStrToInt(S, V)) << "'" << S << "'";
    EXPECT_EQ(StrToIntDef(S, -5), -5) << "'" << S << "'";
  }
  try {
    StrToInt("abc");
    // Reached only if nothing was thrown; without it a call that wrongly succeeds would pass
    // unnoticed.
    FAIL();
  } catch (const EConvertError& E) {
    EXPECT_EQ(E.Message(), "'abc' is not a valid integer value");
  }
  EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
}

TEST(Strings, ValIntGivesThePositionOfTheFirstBadCharacter) {
  // Code is 0 on success. When the text ends before any digit, it points one past the end: ""
  // gives 1, "-" gives 2 and two blanks give 3.
  const struct { const char* In; Integer Code; } Cases[] = {
      {"123", 0}, {"12x4", 3}, {"", 1},      {"  ", 3},  {"-", 2},
      {"12 ", 3}, {"$G", 2},   {" 1.5", 3},  {"99999999999", 10},  // overflow at the 10th digit
  };
  for (const auto& C : Cases) {
    // Both start at -1, a value no row expects, so an output that ValInt leaves unset is noticed.
    Integer Value = -1, Code = -1;
    ValInt(C.In, Value, Code);
    EXPECT_EQ(Code, C.Code) << "'" << C.In << "'";
    if (C.Code != 0) {
      EXPECT_EQ(Value, 0) << "'" << C.In << "'";
    }
  }
  // The digits that overflowed an Integer above fit here: the type of the output variable sets the
  // limit.
  Int64 Big;
  Integer Code;
  ValInt("99999999999", Big, Code);
  EXPECT_EQ(Code, 0);
  EXPECT_EQ(Big, 99999999999LL);
}

TEST(Strings, CopyDeleteInsertClampAsTheRunTime) {
  // An index below 1 counts as 1 and does not shorten the count, so (0, 2) still gives two
  // characters. A count of INT32_MAX must work too, although index plus count would overflow 32
  // bits.
  const struct { const char* S; Integer Index, Count; const char* Out; } Cases[] = {
      {"abcdef", 2, 3, "bcd"}, {"abcdef", 0, 2, "ab"},  {"abcdef", -5, 2, "ab"},
      {"abcdef", 5, 100, "ef"}, {"abcdef", 7, 1, ""},   {"abcdef", 2, -1, ""},
      {"abcdef", 1, INT32_MAX, "abcdef"}, {"", 1, 1, ""}};
  for (const auto& C : Cases)
    EXPECT_EQ(Copy(C.S, C.Index, C.Count), C.Out) << C.S << " " << C.Index << " " << C.Count;

  // The edits below run on one string, each starting from the result of the one before, so their
  // order matters.
  std::string S = "abcdef";
  Delete(S, 2, 2);
  EXPECT_EQ(S, "adef");
  Delete(S, 3, 100);
  EXPECT_EQ(S, "ad");
  // Copy moves a low index up to 1, but Delete ignores it. Index 3 is also outside, as S is now
  // "ad".
  Delete(S, 0, 1);  // outside: nothing
  Delete(S, 3, 1);
  EXPECT_EQ(S, "ad");
  Insert("XY", S, 2);
  EXPECT_EQ(S, "aXYd");
  // Insert clamps at both ends: -3 puts the text in front and 100 appends it.
  Insert("<", S, -3);
  Insert(">", S, 100);
  EXPECT_EQ(S, "<aXYd>");
}

TEST(Strings, PosIsOneBased) {
  EXPECT_EQ(Pos("b", "abcb"), 2);
  EXPECT_EQ(Pos("x", "abc"), 0);
  EXPECT_EQ(Pos("", "abc"), 0);
  // The search starts at the third character, yet the result still counts from the start of the
  // whole string: 4, not 2.
  EXPECT_EQ(PosEx("b", "abcb", 3), 4);
  EXPECT_EQ(PosEx("b", "abcb", 5), 0);
  EXPECT_EQ(PosEx("b", "abcb", 0), 0);
  // The first argument is a set of characters, not a substring. The dot at 12 wins over the slash
  // at 7 and the backslash at 3.
  EXPECT_EQ(LastDelimiter("\\/.", "C:\\dir/file.ext"), 12);
  EXPECT_EQ(LastDelimiter(".", "noext"), 0);
  EXPECT_TRUE(IsDelimiter(",;", "a;b", 2));
  EXPECT_FALSE(IsDelimiter(",;", "a;b", 4));
}

TEST(Strings, StringReplace) {
  // Without rfReplaceAll only the first match changes. rfIgnoreCase also folds Cyrillic letters,
  // and an empty search text leaves the string as it is.
  const struct { const char* S; const char* Old; const char* New; TReplaceFlags F; const char* Out; }
      Cases[] = {
          {"a.b.c", ".", ",", {}, "a,b.c"},
          {"a.b.c", ".", ",", {rfReplaceAll}, "a,b,c"},
          {"aaa", "aa", "b", {rfReplaceAll}, "ba"},  // no overlap, no rescan of output
          {"x", "x", "xx", {rfReplaceAll}, "xx"},
          {"Line LINE line", "line", "row", {rfReplaceAll, rfIgnoreCase}, "row row row"},
          {"Line LINE line", "line", "row", {rfReplaceAll}, "Line LINE row"},
          {"Поле ПОЛЕ", "поле", "X", {rfReplaceAll, rfIgnoreCase}, "X X"},
          {"abc", "", "x", {rfReplaceAll}, "abc"},
      };
  for (const auto& C : Cases)
    EXPECT_EQ(StringReplace(C.S, C.Old, C.New, C.F), C.Out) << C.S << " / " << C.Old;
}

TEST(Strings, QuotingRoundTrips) {
  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
  EXPECT_EQ(QuotedStr(""), "''");
  EXPECT_EQ(AnsiQuotedStr("say \"hi\"", '"'), "\"say \"\"hi\"\"\"");

  const char* Text = "'it''s' rest";
  const char* P = Text;
  // P moves past the closing quote, so a caller can go on parsing from there. The doubled quote
  // inside becomes one and does not end the text.
  EXPECT_EQ(AnsiExtractQuotedStr(P, '\''), "it's");
  EXPECT_STREQ(P, " rest");
  P = Text + 7;  // at a blank: nothing taken, P stays
  EXPECT_EQ(AnsiExtractQuotedStr(P, '\''), "");
  EXPECT_EQ(P, Text + 7);
  const char* Open = "'unclosed";
  P = Open;
  EXPECT_EQ(AnsiExtractQuotedStr(P, '\''), "unclosed");
  EXPECT_EQ(*P, '\0');

  // This overload takes a one-based index in place of a pointer. The quoted part fills positions 3
  // to 8, so Index ends at 9, on the comma.
  Integer Index = 3;
  EXPECT_EQ(AnsiExtractQuotedStr("x='a''b',y", Index, '\''), "a'b");
  EXPECT_EQ(Index, 9);

  for (const char* S : {"", "plain", "it's", "''", "a''''b"})
    EXPECT_EQ(AnsiDequotedStr(QuotedStr(S), '\''), S) << S;
  EXPECT_EQ(AnsiDequotedStr("''", '\''), "");
  // The closing quote must be the last character; otherwise the text comes back unchanged, quotes
  // included.
  EXPECT_EQ(AnsiDequotedStr("'ab'cd", '\''), "'ab'cd");
  EXPECT_EQ(AnsiDequotedStr("noquote", '\''), "noquote");
}

TEST(Strings, TrimRemovesBlanksAndControlCharacters) {
  // Trimming stops at \x7F, which is above blank, and so the \x1A before it survives although it
  // is a control character.
  EXPECT_EQ(Trim(" \t\r\n\x01 ab c\x1A\x7F \n"), "ab c\x1A\x7F");
  EXPECT_EQ(TrimLeft("\x1F x "), "x ");
  EXPECT_EQ(TrimRight(" x \r\n"), " x");
  EXPECT_EQ(Trim(" \t "), "");
  EXPECT_EQ(Trim(" Жук "), "Жук");  // UTF-8 bytes are above blank
}

TEST(Strings, CompareTextFoldsAsciiOnly) {
  EXPECT_EQ(CompareText("abc", "ABC"), 0);
  EXPECT_LT(CompareText("abc", "abd"), 0);
  EXPECT_LT(CompareText("ab", "ABC"), 0);
  EXPECT_GT(CompareText("b", "A"), 0);
  EXPECT_LT(CompareText("a", "_"), 0);  // folded to upper case: 'A' < '_'
  EXPECT_TRUE(SameText("Station", "STATION"));
  EXPECT_FALSE(SameText("Жук", "ЖУК"));
  EXPECT_LT(CompareStr("B", "a"), 0);
  EXPECT_GT(CompareStr("a", "B"), 0);
}

TEST(Strings, AnsiCaseAndCompareKnowLettersBeyondAscii) {
  // ß stays because it has no single capital letter here, and both σ and ς become Σ, so lowering
  // the result need not restore the input.
  EXPECT_EQ(AnsiUpperCase("жук ёж straße élan ÿ ωσς łódź"), "ЖУК ЁЖ STRAßE ÉLAN Ÿ ΩΣΣ ŁÓDŹ");
  EXPECT_EQ(AnsiLowerCase("ЖУК ЁЖ ÉLAN Ÿ ΆΩ ŁÓDŹ Ѣ"), "жук ёж élan ÿ άω łódź ѣ");
  EXPECT_EQ(UpperCase("abc жук"), "ABC жук");
  EXPECT_EQ(AnsiUpperCase("a\xFF" "b"), "A\xFF" "B");  // a stray byte is kept
  EXPECT_TRUE(AnsiSameText("Профиль", "ПРОФИЛЬ"));
  EXPECT_FALSE(AnsiSameText("Профиль", "ПРОФИЛЬ1"));
  EXPECT_EQ(AnsiCompareText("Профиль", "пРОФИЛЬ"), 0);
  EXPECT_LT(AnsiCompareText("ель", "ёж"), 0);   // ё next to е, not before а
  EXPECT_LT(AnsiCompareText("ёж", "жук"), 0);
  EXPECT_LT(AnsiCompareText("cote", "côte"), 0);
  EXPECT_LT(AnsiCompareText("côte", "cotf"), 0);  // the accent matters less than letters
  EXPECT_LT(AnsiCompareText("_x", "1"), 0);       // punctuation, digits, letters
  EXPECT_LT(AnsiCompareText("9", "a"), 0);
  EXPECT_LT(AnsiCompareStr("a", "A"), 0);         // lower case first for the same letter
  EXPECT_LT(AnsiCompareStr("A", "b"), 0);
  EXPECT_NE(AnsiCompareStr("a", "A"), 0);
  EXPECT_LT(IntegerSign(AnsiCompareText("abc", "abcd")), 0);
}

TEST(Strings, SortKeysOrderAsTheLocaleComparison) {
  // Comparing two sort keys byte by byte must give the order of the locale comparison. The flag
  // true matches the case-sensitive AnsiCompareStr, false matches AnsiCompareText.
  const std::vector<std::string> Words = {"", "a", "A", "b", "B", "ab", "aB", "Ab", "côte", "cote", "Côte", "cotf",
                                          "ель", "ёж", "Ёж", "жук", "_x", "1", "9", "10", "a b", "a-b", "\xFF",
                                          "a\xFF", "Профиль", "пРОФИЛЬ", "straße", "strasse", "abcd", "abc",
                                          // one byte or several per character in the key, side by side
                                          "ı", "İ", "i", "«", "a«b", "a~", "\t", "~", "z", "Z", "a1", "a!", "Ω",
                                          "ω", "\xC3", "a\xC3" "b", "日本", "a日", "za", "æ", "ø"};
  // The loops take each pair in both orders and each word with itself, so a key that breaks
  // symmetry or equality shows up too.
  for (const std::string& A : Words)
    for (const std::string& B : Words) {
      EXPECT_EQ(IntegerSign(CompareStr(AnsiSortKey(A, true), AnsiSortKey(B, true))), IntegerSign(AnsiCompareStr(A, B)))
          << A << " / " << B;
      EXPECT_EQ(IntegerSign(CompareStr(AnsiSortKey(A, false), AnsiSortKey(B, false))), IntegerSign(AnsiCompareText(A, B)))
          << A << " / " << B;
    }
}

TEST(Strings, StartsEndsContains) {
  EXPECT_TRUE(StartsText("LINE", "line 12"));
  EXPECT_FALSE(StartsStr("LINE", "line 12"));
  EXPECT_TRUE(EndsText(".DAT", "a.dat"));
  EXPECT_TRUE(EndsStr(".dat", "a.dat"));
  // A suffix longer than the text is simply no match.
  EXPECT_FALSE(EndsText("long.dat", "a.dat"));
  EXPECT_TRUE(ContainsText("Профиль 3", "ФИЛ"));
  EXPECT_FALSE(ContainsStr("abc", "B"));
  // The second argument is a set of delimiters, and two in a row give an empty item between them.
  EXPECT_EQ(SplitString("a,b;;c", ",;"), (std::vector<std::string>{"a", "b", "", "c"}));
}

TEST(Strings, BoolsAndRepeats) {
  EXPECT_TRUE(StrToBool("true"));
  EXPECT_FALSE(StrToBool("FALSE"));
  EXPECT_TRUE(StrToBool("-1"));
  EXPECT_FALSE(StrToBool("0"));
  EXPECT_THROW(StrToBool("yes"), EConvertError);
  EXPECT_EQ(BoolToStr(true), "-1");
  EXPECT_EQ(BoolToStr(false, true), "False");
  EXPECT_EQ(StringOfChar('-', 3), "---");
  EXPECT_EQ(StringOfChar('-', -3), "");
  EXPECT_EQ(DupeString("ab", 3), "ababab");
}

TEST(Strings, LineBreaks) {
  // LF followed by CR counts as two breaks, while CR followed by LF is one.
  EXPECT_EQ(AdjustLineBreaks("a\nb\r\nc\rd\n\re"), "a\r\nb\r\nc\r\nd\r\n\r\ne");
  EXPECT_EQ(AdjustLineBreaks("a\r\nb\rc", tlbsLF), "a\nb\nc");
  EXPECT_EQ(WrapText("aaa bbb ccc", "\n", " ", 7), "aaa bbb \nccc");  // the blank may stay at the end
  // "aaa bbb" has 7 characters, one more than the width of 6, so the break moves back to the first
  // blank.
  EXPECT_EQ(WrapText("aaa bbb ccc", "\n", " ", 6), "aaa \nbbb \nccc");
  EXPECT_EQ(WrapText("'aaa bbb' ccc", "\n", " ", 5), "'aaa bbb' \nccc");  // no break inside quotes
  EXPECT_EQ(WrapText("abcdefgh", "\n", " ", 3), "abcdefgh");               // nowhere to break
  // A break already in the text restarts the column count, so neither half exceeds 5.
  EXPECT_EQ(WrapText("ab cd\nef gh", "\n", " ", 5), "ab cd\nef gh");
}

TEST(Strings, Utf8AndUtf16) {
  const std::string Text = "Жук \xF0\x9F\x98\x80 é";  // with a character beyond the BMP
  const WideString W = Utf8ToWide(Text);
  EXPECT_EQ(W, u"Жук \U0001F600 é");
  EXPECT_EQ(WideToUtf8(W), Text);
  // Characters are counted, not bytes or UTF-16 units: 3 letters, a blank, the emoji, a blank and
  // é make 7, although the emoji takes two units in W.
  EXPECT_EQ(Utf8Length(Text), 7);
  EXPECT_EQ(WideToUtf8(u"a\xD800" "b"), "a\xEF\xBF\xBD" "b");  // lone surrogate
  // Not UTF-8: read as Windows-1251, as all undeclared 8-bit text.
  EXPECT_EQ(Utf8ToWide("\xC6\xF3\xEA"), u"Жук");
  EXPECT_EQ(Utf8Length("\xC6\xF3\xEA"), 3);
  // Overlong and surrogate forms are not UTF-8.
  EXPECT_EQ(Utf8ToWide("\xC0\xAF"), u"\u0410\u0407");
}

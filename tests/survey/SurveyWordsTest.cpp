#include "survey/SurveyWords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The blank-separated words of a line, lower case, as the reader hands them.
std::vector<std::string_view> WordsOf(const std::string& Line, std::vector<std::string>& Keep) {
  Keep.clear();
  std::string Word;
  for (char C : Line + " ") {
    if (C == ' ') {
      if (!Word.empty()) Keep.push_back(Word);
      Word.clear();
    } else {
      Word += C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C;
    }
  }
  return {Keep.begin(), Keep.end()};
}

}  // namespace

// A missing value in a table's cell is said in many ways; a name is not one
// of them, whatever letters it shares with them.
TEST(SurveyWords, WordsThatSayNoValue) {
  for (const char* Word : {"NA", "n/a", "N.A.", "#N/A", "<NA>", "null", "NULL", "None", "(none)", "nil", "nan", "-NaN",
                           "+inf", "Infinity", "missing", "*", "-", "--", "?", "...", "\xE2\x80\x94" /* em dash */,
                           "\xE2\x80\xA6" /* ellipsis */, "\x97" /* a Windows-1251 dash */, "#NV", "n.v.", "k.A.",
                           "leer", "fehlt", "unbekannt", "no_data"})
    EXPECT_TRUE(IsNoValueWord(Word)) << Word;
  for (const char* Word : {"L100N", "P5", "1", "0", "Alpha", "North", "Nord", "no", "n", "Nan1", "A-1", "Main",
                           "Na2", "\xC3\x91" "a" /* Ña */, "\xCF\xF0\xEE\xF4" /* Windows-1251 Cyrillic */,
                           "\xCE\xB1" /* alpha */})
    EXPECT_FALSE(IsNoValueWord(Word)) << Word;
}

TEST(SurveyWords, KeywordLengthSplitsANumberTypedAgainstTheKeyword) {
  const struct {
    const char* Word;
    bool Digits;
    size_t Length;
  } Cases[] = {
      {"ab-500", false, 2},
      {"mn-5", false, 2},
      {"mnop+5", false, 4},
      {"abcd-5,5", false, 4},
      {"mn\xE2\x88\x92" "5", false, 2},  // the minus sign U+2212
      {"ab=-500", false, 3},
      {"ab==5", false, 4},
      {"mn(fix)=-5", false, 8},
      {"ab=", false, 3},
      {"mn5", false, 3},
      {"mn5", true, 2},
      {"m1=5", true, 3},
      {"ab-x", false, 4},
      {"ab-", false, 3},
      {"main-5", false, 6},
      {"abc-5", false, 5},
      {"l-5", false, 3},
  };
  for (const auto& C : Cases) EXPECT_EQ(KeywordLength(C.Word, C.Digits), C.Length) << C.Word << " " << C.Digits;
}

TEST(SurveyWords, AKeywordLineKeepsItsKeywordAtTheStart) {
  for (const char* Word : {"ab=", "ab", "abcd:", "mn", "m", "mnop", "mn(fix)=", "mn(not", "m:", "ab-500", "mn5",
                           "source_ab:", "rx-mn=", "mn[fix]"})
    EXPECT_TRUE(MarksKeywordLine(Word)) << Word;
  for (const char* Word : {"summit", "tab", "lab", "main", "abc", "mline", "lab:", "summit=", "x", "", "1",
                           "m\xC3\xA9rida", "nam", "m-line", "ab_nord", "mn-"})
    EXPECT_FALSE(MarksKeywordLine(Word)) << Word;
}

// A receiver line is absolute when a word holds "fix" and none of its words
// negates it, wherever the negation stands and in English or German; words
// that merely look alike ("north", "fest", "fixiert") negate nothing.
TEST(SurveyWords, AReceiverLineIsFixedUnlessAWordNegatesIt) {
  enum TKind { Fixed, Offsets, NoWord };
  const struct {
    const char* Line;  // the receiver line, keyword first
    TKind Kind;
    const char* Odd;           // the word read as "fix" in part; "" for none
    std::vector<bool> Read;    // per word after the keyword's
  } Cases[] = {
      {"mn -5 0 5 0 fix", Fixed, "", {false, false, false, false, true}},
      {"mn -5 0 5 0 FIXED", Fixed, "", {false, false, false, false, true}},
      {"mn(fix)= -5 0 5 0", Fixed, "", {false, false, false, false}},
      {"mn -5 0 5 0 (fix)", Fixed, "", {false, false, false, false, true}},
      {"mn -5 0 5 0 fixiert", Fixed, "", {false, false, false, false, true}},
      {"mn -5 0 5 0 gefixt", Fixed, "", {false, false, false, false, true}},
      {"mn -5 0 5 0 fix=yes", Fixed, "", {false, false, false, false, true}},
      {"mn -5 0 5 0 fixed: ja", Fixed, "", {false, false, false, false, true, true}},
      {"mn -5 0 5 0 fix=1", Fixed, "", {false, false, false, false, true}},
      {"mn -5 0 5 0 fix north", Fixed, "", {false, false, false, false, true, false}},
      {"mn -5 0 5 0 fix Nord", Fixed, "", {false, false, false, false, true, false}},
      {"mn -5 0 5 0 fix note", Fixed, "", {false, false, false, false, true, false}},
      // A digit after "fix:" before the numbers is a coordinate.
      {"mn fixed: 0 0 10 0", Fixed, "", {true, false, false, false, false}},
      {"mn -5 0 5 0 prefix", Fixed, "prefix", {false, false, false, false, true}},
      {"mn -5 0 5 0 fixRx", Fixed, "fixrx", {false, false, false, false, true}},
      {"mn -5 0 5 0 fix=maybe", Fixed, "fix=maybe", {false, false, false, false, true}},
      // Negations before "fix", after it, joined, bracketed, as a value.
      {"MN(not fixed)= -5 0 5 0", Offsets, "", {true, false, false, false, false}},
      {"MN(no fix)= -5 0 5 0", Offsets, "", {true, false, false, false, false}},
      {"mn -5 0 5 0 fix=no", Offsets, "", {false, false, false, false, true}},
      {"mn -5 0 5 0 fix=0", Offsets, "", {false, false, false, false, true}},
      {"mn -5 0 5 0 fixed: no", Offsets, "", {false, false, false, false, true, true}},
      {"mn -5 0 5 0 fixed: 0", Offsets, "", {false, false, false, false, true, true}},
      {"mn -5 0 5 0 fix = false", Offsets, "", {false, false, false, false, true, false, true}},
      {"mn -5 0 5 0 fixed (no)", Offsets, "", {false, false, false, false, true, true}},
      {"mn -5 0 5 0 not yet fixed", Offsets, "", {false, false, false, false, true, false, true}},
      {"mn -5 0 5 0 fix not", Offsets, "", {false, false, false, false, true, true}},
      {"mn -5 0 5 0 isn't fixed", Offsets, "", {false, false, false, false, true, true}},
      {"mn -5 0 5 0 fix off", Offsets, "", {false, false, false, false, true, true}},
      {"mn -5 0 5 0 unfixed", Offsets, "", {false, false, false, false, true}},
      {"mn -5 0 5 0 non-fixed", Offsets, "", {false, false, false, false, true}},
      {"mn -5 0 5 0 nofix", Offsets, "", {false, false, false, false, true}},
      {"mn -5 0 5 0 (un)fixed", Offsets, "", {false, false, false, false, true}},
      {"mn -5 0 5 0 nicht fix", Offsets, "", {false, false, false, false, true, true}},
      {"mn -5 0 5 0 ungefixt", Offsets, "", {false, false, false, false, true}},
      {"mn -5 0 5 0 nicht fixiert", Offsets, "", {false, false, false, false, true, true}},
      {"mn -5 0 5 0 kein fix", Offsets, "", {false, false, false, false, true, true}},
      {"mn -5 0 5 0 fix: nein", Offsets, "", {false, false, false, false, true, true}},
      {"mn -5 0 5 0 fix nie", Offsets, "", {false, false, false, false, true, true}},
      {"mn -5 0 5 0 w/o fix", Offsets, "", {false, false, false, false, true, true}},
      {"mn -5 0 5 0 prefix, not really", Offsets, "", {false, false, false, false, true, true, false}},
      // Without "fix" nothing is about the kind, a lone "no" included.
      {"mn -5 0 5 0", NoWord, "", {false, false, false, false}},
      {"mn -5 0 5 0 fest", NoWord, "", {false, false, false, false, false}},
      {"mn -5 0 5 0 no", NoWord, "", {false, false, false, false, false}},
      {"mn -105 0 -95 5fix", NoWord, "", {false, false, false, false}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Line);
    std::vector<std::string> Keep;
    const std::vector<std::string_view> Words = WordsOf(C.Line, Keep);
    const TReceiverKindWords Kind(Words);
    EXPECT_EQ(Kind.Any(), C.Kind != NoWord);
    EXPECT_EQ(Kind.Any() && Kind.Fixed(), C.Kind == Fixed);
    EXPECT_EQ(std::string(Kind.OddFix()), C.Odd);
    ASSERT_EQ(Kind.Read().size(), Words.size());
    EXPECT_FALSE(Kind.Read()[0]) << "the keyword's own word";
    EXPECT_EQ(std::vector<bool>(Kind.Read().begin() + 1, Kind.Read().end()), C.Read);
  }
}

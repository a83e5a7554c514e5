// The grid's text routines: limits, links, kinds of cell text, references,
// numbers, dates, line breaks, quoted fields, capitals and packed wide text.
#include "grid/text/VovAdor.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

TEST(VovAdor, LimitsLinksKindsAndReferences) {
  const struct {
    // The expected values fix the odd limits. Equal limits switch clamping off, so 5 with 10 and
    // 10 stays 5, and a limit of 0 stands for no limit on that side, so -3 passes a lower limit of
    // 0. When the limits cross, the upper one wins: 25 with 30 and 20 gives 20.
    Integer V, Lo, Hi, Want;
  } Clamps[] = {{5, 10, 10, 5}, {5, 10, 0, 10}, {50, 0, 20, 20}, {-3, 0, 20, -3}, {25, 30, 20, 20}};
  for (const auto& C : Clamps) EXPECT_EQ(ClampToLimits(C.V, C.Lo, C.Hi), C.Want) << C.V << " " << C.Lo << " " << C.Hi;

  const struct {
    const char *In, *Out;
  } Links[] = {{"mailto:someone", "someone"}, {"see ftp://x", "x"}, {"a://b mailto:c", "b mailto:c"}, {"plain", "plain"}};
  for (const auto& L : Links) {
    std::string S = L.In;
    StripLinkProtocol(S);
    EXPECT_EQ(S, L.Out);
  }
  EXPECT_TRUE(IsLinkText("x mailto:y"));
  EXPECT_FALSE(IsLinkText("MAILTO:y"));

  const struct {
    const char* Text;
    bool Html;
    // A leading "=" gives kind 3 whatever the flag says, while tags count as kind 1 just when Html
    // is true. Case matters for an unclosed tag: "<b>x" is 0 but "<B>x" is 1.
    Integer Kind;
  } Kinds[] = {{"", true, 0},        {"=A1", false, 3},     {"=A1", true, 3},         {"<b>x</b>", true, 1},
               {"<b>x</b>", false, 0}, {"<b>x", true, 0},   {"<B>x", true, 1},        {"{\\rtf1}", true, 2},
               {"|\\\x01\x02", true, 5}};
  for (const auto& K : Kinds) EXPECT_EQ(CellTextKind(K.Text, K.Html), K.Kind) << K.Text << " html " << K.Html;

  // Starts at values no reference yields, so the check below proves that both fields were written.
  // The column lands in X and the row in Y: "r2c3" becomes {3, 2}.
  TPoint P{-1, -1};
  EXPECT_TRUE(ParseCellReference("r2c3", P));
  EXPECT_EQ(P, (TPoint{3, 2}));
  for (const char* Bad : {"R1C", "RxC1", "R2X3", "C2R3", "R2C3x"}) EXPECT_FALSE(ParseCellReference(Bad, P)) << Bad;
}

TEST(VovAdor, NumberTexts) {
  const struct {
    // Parentheses turn into a minus sign, while thousands commas, currency signs and units are
    // dropped. Text without digits ends up empty instead of raising an error.
    const char *In, *Out;
  } Clean[] = {{"(1,234.50)", "-1234.50"}, {"$ 12 kg", "12"}, {"x", ""}, {"", ""}, {"  -7.5 ", "-7.5"}, {"1,000", "1000"}};
  for (const auto& C : Clean) EXPECT_EQ(CleanNumberText(C.In), C.Out) << C.In;
  const struct {
    const char* Text;
    // A comma has to split off groups of three digits: "12,345,678.9" is 1, "1,2,3" is 2. A single
    // minus passes at any place, so "-" and "5-3" are 0, but two in a row give 2.
    Integer Kind;
  } Kinds[] = {{"1,234", 1}, {",234", 2}, {"1,2,3", 2}, {"--1", 2}, {"", 2}, {"-", 0},
               {"5-3", 0},   {"12", 0},   {"1.5", 1},   {"1.5.2", 2}, {"1a", 2}, {"12,345,678.9", 1}};
  for (const auto& K : Kinds) EXPECT_EQ(NumberTextKind(K.Text), K.Kind) << K.Text;
}

TEST(VovAdor, TwoDigitDatesAndDateSeries) {
  EXPECT_EQ(ParseDateEU("31/12/99"), EncodeDate(1999, 12, 31));
  EXPECT_EQ(ParseDateUS("12.31.05"), EncodeDate(2005, 12, 31));
  // These two lines pin the pivot for two-digit years: 25 is read as 2025 and 26 as 1926.
  EXPECT_EQ(ParseDateEU("1-2-25"), EncodeDate(2025, 2, 1));
  EXPECT_EQ(ParseDateEU("1-2-26"), EncodeDate(1926, 2, 1));
  // Four-digit years keep their century, so "1999" sorts before "05".
  EXPECT_EQ(ParseDateEU("31/12/1999"), EncodeDate(1999, 12, 31));
  EXPECT_LT(ParseDateEU("31/12/1999"), ParseDateEU("01/01/05"));
  // Text that does not split into three numbers gives 0, while three numbers that form no real
  // date raise an exception, as the next line shows.
  for (const char* Bad : {"1/2", "", "12", "a/b/c", "1/2/x"}) EXPECT_EQ(ParseDateUS(Bad), 0) << Bad;
  EXPECT_THROW(ParseDateEU("31/02/05"), EConvertError);

  EXPECT_EQ(NextSeriesDate(0, 1, 0, EncodeDate(2004, 12, 15), 0), EncodeDate(2005, 1, 15));
  // The month step is a Word, so -1 arrives as 65535 and has to be taken as a signed step back;
  // January 2005 then becomes December 2004.
  EXPECT_EQ(NextSeriesDate(0, Word(-1), 0, EncodeDate(2005, 1, 15), 0), EncodeDate(2004, 12, 15));
  EXPECT_EQ(NextSeriesDate(2, 0, 0, EncodeDate(2004, 3, 1), 0), EncodeDate(2006, 3, 1));
  EXPECT_EQ(NextSeriesDate(0, 0, 10, EncodeDate(2004, 3, 1), 0), EncodeDate(2004, 3, 11));
  // A nonzero last argument is a step in days that overrides the year and month steps: March 1
  // becomes March 8 although both of those are 1.
  EXPECT_EQ(NextSeriesDate(1, 1, 0, EncodeDate(2004, 3, 1), 7), EncodeDate(2004, 3, 8));
  // The day is not cut to the length of the month: January 31 plus one month would be February 31,
  // which raises.
  EXPECT_THROW(NextSeriesDate(0, 1, 0, EncodeDate(2005, 1, 31), 0), EConvertError);
}

TEST(VovAdor, LineBreaksQuotedFieldsAndDelimiters) {
  std::string S = "a\nb\r\nc";
  LfToCrLf(S);
  // Each line feed is replaced without a look at the character before it, so an existing CR LF
  // pair gains a second carriage return.
  EXPECT_EQ(S, "a\r\nb\r\r\nc");
  S = "x~y";
  TildeToCrLf(S);
  EXPECT_EQ(S, "x\r\ny");
  EXPECT_EQ(ExpandBackslashN("a\\nb"), "a\rb");
  EXPECT_EQ(RemoveCarriageReturns("a\r\nb\r"), "a\nb");
  S = "a\r\nb";
  QuoteMultiLineCell(S);
  EXPECT_EQ(S, "\"a\nb\"");

  const struct {
    const char* Text;
    // With Multi false the text after the break is thrown away, not left in Text.
    bool Multi;
    const char *Line, *Rest;
  } Takes[] = {{"one", true, "one", ""}, {"one\r\ntwo\rthree", true, "one", "two\rthree"}, {"one\rtwo", false, "one", ""}};
  for (const auto& T : Takes) {
    std::string Text = T.Text, Line;
    TakeFirstLine(Text, T.Multi, Line);
    EXPECT_EQ(Line, T.Line);
    EXPECT_EQ(Text, T.Rest);
  }
  EXPECT_EQ(CountTextLines("a\rb\rc", true), 3);
  EXPECT_EQ(CountTextLines("a\rb\rc", false), 1);

  EXPECT_EQ(UnquoteField('"', "a\"\"b"), "a\"b");
  EXPECT_EQ(UnquoteField('"', "a\"b"), "ab");
  EXPECT_EQ(UnquoteField('"', "plain"), "plain");
  const struct {
    const char* Text;
    // Positions count from 1, and a doubled quote is skipped as data unless the text ends with it:
    // a""b gives 0, but a"" gives 3, its last character.
    Integer Pos;
  } Closing[] = {{"ab\"", 3}, {"a\"\"b", 0}, {"a\"\"", 3}, {"x\"y\"", 2}, {"", 0}};
  for (const auto& C : Closing) {
    Integer Pos = -1;
    EXPECT_EQ(ClosingCharPos('"', C.Text, Pos), C.Pos) << C.Text;
    EXPECT_EQ(Pos, C.Pos);
  }
  // The adjacent commas cancel out as an escaped pair, which leaves the one after "a".
  EXPECT_EQ(CountClosingChars(',', "a,b,,c"), 1);
  EXPECT_EQ(CountClosingChars(',', "a,b,"), 2);
  EXPECT_EQ(CountCharOccurrences(',', "a,b,,c"), 3);
}

TEST(VovAdor, CapitalsMasksAndFinding) {
  const struct {
    // A numeral such as "ii" is capitalised whole just after another word; alone it becomes "Ii".
    // A leading non-ASCII letter stays as it is.
    const char *In, *Out;
  } Cases[] = {{"mcdonald", "McDonald"},     {"ronald mcdonald", "Ronald McDonald"}, {"john ii", "John II"},
               {"henry iii", "Henry III"},   {"o'neil-SMITH", "O'Neil-Smith"},     {"ii", "Ii"},
               {"élan vital", "élan Vital"}};
  for (const auto& C : Cases) EXPECT_EQ(ProperCaseText(C.In), C.Out) << C.In;
  std::string S = "pässword";
  // The mask has one star per character, not per byte: "ä" takes two bytes in UTF-8 but adds one
  // star.
  MaskText(S, '*');
  EXPECT_EQ(S, "********");
  Integer Pos = 7;
  EXPECT_EQ(LocateCharVar('z', "abc", Pos), 0);
  // A miss leaves the variable untouched, unlike ClosingCharPos, which stores 0.
  EXPECT_EQ(Pos, 7);
  EXPECT_EQ(LocateCharVar('c', "abc", Pos), 3);
  EXPECT_EQ(Pos, 3);
  EXPECT_EQ(PosVar("bc", "abc", Pos), 2);
  EXPECT_EQ(PosInUpperCase("<BLI", "x<blink>"), 2);
  // The order of the text decides, not the order of the set: ";" comes before "," in "a;b,c".
  EXPECT_EQ(FirstCharOfSet(",;\t", "a;b,c"), ';');
  EXPECT_EQ(FirstCharOfSet(",;", "abc"), 0);
  EXPECT_TRUE(CellInRange({1, 1, 3, 4}, 3, 4));
  EXPECT_FALSE(CellInRange({1, 1, 3, 4}, 0, 2));
  S = "\x8f\xe0\xa8";  // "При" in code page 866
  OemTextToAnsi(S);
  EXPECT_EQ(S, "При");
}

TEST(VovAdor, PackedWideTextComesBackWhole) {
  // The fixed seed makes a failing round repeat in the next run.
  std::mt19937 Rng(7);
  for (int Round = 0; Round < 200; ++Round) {
    std::u16string W;
    const int Len = static_cast<int>(Rng() % 40);
    for (int I = 0; I < Len; ++I) {
      switch (Rng() % 4) {
        case 0: W += char16_t(0); break;                       // zeros survive
        case 1: W += u"\U0001F600"; break;                     // a surrogate pair
        case 2: W += char16_t(Rng() % 0x100); break;           // zero high byte
        // Yields 0x100 to 0xD0FF, which stays below the surrogates at 0xD800, so no unpaired
        // surrogate gets into the text.
        default: W += char16_t(Rng() % 0xD000 + 0x100); break;
      }
    }
    const std::string Packed = EncodeWideText(W);
    // The two extra bytes are the marker "|\" that lets CellTextKind report 5 and DecodeWideText
    // tell packed text from plain text.
    ASSERT_EQ(Packed.size(), 2 + 2 * W.size());
    ASSERT_EQ(DecodeWideText(Packed), W) << "round " << Round;
    ASSERT_EQ(CellTextKind(Packed, false), 5);
  }
  EXPECT_EQ(DecodeWideText("plain é"), u"plain é");
  // The length is passed because the bytes contain zeros. After the marker, 00 41 gives "A", high
  // byte first, and the final 00 has no partner.
  EXPECT_EQ(DecodeWideText(std::string("|\\\x00\x41\x00", 5)), u"A");  // an odd last byte is dropped
}

}  // namespace

/*
 * Fixes how survey text becomes numbers and back, and how arrays with gaps, tables and palettes
 * are handled. NoDataValue runs through it all: unreadable text turns into it, the statistics pass
 * over it and it is written as "*". Numbers are read one token at a time, as whole arrays that
 * drop words, or straight into the fields of a row, and the tests hold these ways to the same
 * results. The reading of decimals is also compared bit by bit with std::from_chars on awkward and
 * random texts.
 */
#include "survey/Supermath2d.h"

#include "platform/graphics/Colors.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

TEST(TextToNumber, ReadsCommaOrPointAndRefusesEverythingElse) {
  // Blanks around a number are allowed, blanks inside it are not. The two ends of the range
  // differ: 1e-400 is too small and reads as 0, while 1e400 is too large and is refused.
  const struct { const char* Text; Double Value; } Cases[] = {
      {"3,5", 3.5},          {"3.5", 3.5},          {"-,5", -0.5},
      {"+7", 7},             {".5", 0.5},           {"5.", 5},
      {"-2e3", -2000},       {"1,5E-2", 0.015},     {" 12\t", 12},
      {"1e-400", 0},         {"1,000,5", NoDataValue}, {"", NoDataValue},
      {"abc", NoDataValue},  {"1.5x", NoDataValue}, {"1 2", NoDataValue},
      {",", NoDataValue},    {".", NoDataValue},    {"e5", NoDataValue},
      {"1e", NoDataValue},   {"--1", NoDataValue},  {"inf", NoDataValue},
      {"nan", NoDataValue},  {"0x10", NoDataValue}, {"1e400", NoDataValue}};
  for (const auto& C : Cases) EXPECT_EQ(TextToNumber(C.Text), C.Value) << '"' << C.Text << '"';
}

// The minus sign a word processor puts (U+2212) reads as "-", wherever "-"
// may stand; other dashes, and a minus too many, are no number.
TEST(TextToNumber, ReadsTheMinusSignOfAWordProcessor) {
  // The bytes E2 88 92 are U+2212 in UTF-8, and E2 80 93 is an en dash. The literals are split
  // because a hex escape takes every hex digit after it, so a 5 typed directly behind \x92 would
  // become part of the escape. Cut-off sequences such as a lone E2 have to be refused.
  const struct { const char* Text; Double Value; } Cases[] = {
      {"\xE2\x88\x92" "5", -5},             {"\xE2\x88\x92" "0,5", -0.5},
      {"1,5e" "\xE2\x88\x92" "2", 0.015},   {" \xE2\x88\x92" "12\t", -12},
      {"\xE2\x80\x93" "5", NoDataValue},    {"-" "\xE2\x88\x92" "5", NoDataValue},
      {"5" "\xE2\x88\x92", NoDataValue},    {"\xE2\x88" "5", NoDataValue},
      {"\xE2\x88\x92", NoDataValue},        {"\xE2", NoDataValue}};
  for (const auto& C : Cases) EXPECT_EQ(TextToNumber(C.Text), C.Value) << '"' << C.Text << '"';
  EXPECT_EQ(TextToDoubleArray("mn= \xE2\x88\x92" "5 0 5 0", 0), (arofdoubleM{-5, 0, 5, 0}));
  // A long token takes the same road as a short one.
  EXPECT_EQ(TextToNumber("\xE2\x88\x92" + std::string(200, '0') + "1,5"), -1.5);
}

// Every decimal text reads as the double the standard library's reader gives
// it, bit for bit (the sign of a zero included): short plain decimals take a
// quicker path than long or extreme ones, and the two must never differ.
TEST(TextToNumber, GivesTheStandardReadersDoubleForEveryDecimal) {
  // Brings the text into the form std::from_chars reads: a point for the comma and no leading
  // plus, which it does not accept. Returns true only when the whole text was used and the value
  // is in range.
  const auto Reference = [](std::string Text, Double& Value) {
    if (const size_t Comma = Text.find(','); Comma != std::string::npos) Text[Comma] = '.';
    const char* Begin = Text.data() + (Text[0] == '+' ? 1 : 0);
    const auto R = std::from_chars(Begin, Text.data() + Text.size(), Value);
    return R.ec == std::errc() && R.ptr == Text.data() + Text.size();
  };
  const auto Check = [&](const std::string& Text) {
    Double Expected = 0;
    // Texts the reference refuses are passed over, so this compares values and says nothing about
    // which texts are refused.
    if (!Reference(Text, Expected)) return;
    const Double Got = TextToNumber(Text);
    // Comparing the bits tells -0.0 from 0.0, which compare equal as doubles.
    EXPECT_EQ(std::bit_cast<uint64_t>(Got), std::bit_cast<uint64_t>(Expected))
        << '"' << Text << "\" read as " << Got << ", the standard reader gives " << Expected;
  };
  // Chosen around the limits of doubles: 9007199254740993 is 2^53 + 1, the first whole number a
  // double cannot hold, and 1e22 is the largest power of ten it holds exactly. Others lie at the
  // ends of the range or have more digits than fit 64 bits.
  const char* Tricky[] = {
      "0", "-0", "+0", "-0.0", "0e0", "-0e-5", "0.000", "00012.5000", "-,5", ",000001",
      "9007199254740991", "9007199254740992", "9007199254740993", "18014398509481985",
      "9999999999999999999", "99999999999999999999", "1234567890123456789e-3",
      "0.1", "0.2", "0.3", "2.675", "1.318972e-04", "-2500.04", "100.48", "97.273",
      "1e22", "1e23", "9e22", "1.5e22", "123456789e-22", "1e-22", "1e-23", "4.35e-23",
      "8.98846567431158e307", "1.7976931348623157e308", "2.2250738585072014e-308",
      "4.9406564584124654e-324", "2.4703282292062327e-324", "1e-320", "123456789.0",
      "0.30000000000000004", "3.0000000000000004", "5e-324", "1,5E-2", "7.e3", ".5e1",
      "1.00000000000000000000000000001", "0.00000000000000000000000000001234"};
  for (const char* T : Tricky) Check(T);
  // With a fixed seed, and a remainder in place of a library distribution, the same texts come up
  // on every run and with every standard library.
  std::mt19937_64 Random(27);
  const auto Pick = [&Random](int Count) { return static_cast<int>(Random() % static_cast<uint64_t>(Count)); };
  for (int N = 0; N < 200000; ++N) {
    std::string Text;
    if (Pick(3) == 0) Text += "-+"[Pick(2)];
    const int Digits = 1 + Pick(22);
    // The range is -1 to Digits. A point goes in before digit number PointAt, so 0 gives a leading
    // point, and Digits is never reached by the loop and gives none either. With three digits, 2
    // gives "dd.d".
    const int PointAt = Pick(Digits + 2) - 1;  // -1: no point
    for (int D = 0; D < Digits; ++D) {
      if (D == PointAt) Text += Pick(5) == 0 ? ',' : '.';
      // Zeros are made more frequent than chance, for runs of them at either end of the number.
      Text += static_cast<char>('0' + (Pick(4) == 0 ? 0 : Pick(10)));
    }
    if (Pick(2) == 0) {
      Text += "eE"[Pick(2)];
      if (Pick(2) == 0) Text += "-+"[Pick(2)];
      // One exponent in four may go up to 339, past the range of a double; the others stay below
      // 30.
      Text += std::to_string(Pick(Pick(4) == 0 ? 340 : 30));
    }
    Check(Text);
  }
}

TEST(TextToNumber, BoundsOfZeroAreNotTested) {
  // A bound of 0 means no bound: -100 passes 0..10, and 4 fails 5..0 only for its lower bound.
  // Equal bounds refuse nothing either, as 7 passes 5..5. Inclusive decides only whether a value
  // equal to a bound is taken.
  const struct { const char* Text; bool Inclusive; Double Lower, Upper, Value; } Cases[] = {
      {"5", true, 5, 10, 5},          {"5", false, 5, 10, NoDataValue},
      {"10", true, 5, 10, 10},        {"10", false, 0, 10, NoDataValue},
      {"-100", false, 0, 10, -100},   {"11", true, 0, 10, NoDataValue},
      {"4", true, 5, 0, NoDataValue}, {"1e9", true, 5, 0, 1e9},
      {"7", false, 5, 5, 7},          {"3,5", false, 3, 4, 3.5}};
  for (const auto& C : Cases)
    EXPECT_EQ(TextToNumber(C.Text, C.Inclusive, C.Lower, C.Upper), C.Value)
        << C.Text << " in " << C.Lower << ".." << C.Upper << (C.Inclusive ? " inclusive" : "");
}

TEST(NumberToText, IntegersPlainOthersWithAdaptiveDecimals) {
  // In the adaptive rows the decimals are Digits plus the place of the first decimal that is not
  // 0: 0.00123 with 1 gets 1 + 3 = 4 and reads "0.0012". The fixed rows round halves away from
  // zero. The double nearest 2.675 lies just below it, so rounding the binary value would give
  // 2.67.
  const struct { Double Value; Integer Digits; bool Adaptive; const char* Text; } Cases[] = {
      {2.0, 3, true, "2"},
      {NoDataValue, 3, true, "*"},
      {123.456, 3, true, "123.4560"},
      {0.00123, 1, true, "0.0012"},
      {0.05, 3, true, "0.05000"},
      {1.5, 0, true, "1.5"},
      {1e-7, 0, true, "0.0000001"},
      {-1234.5678, 1, false, "-1234.6"},
      {1.5, 0, false, "2"},
      {2.5, 0, false, "3"},
      {-2.5, 0, false, "-3"},
      {2.675, 2, false, "2.68"},    // rounds the decimal the user reads
      {0.125, 2, false, "0.13"},
      {9.995, 2, false, "10.00"},   // carry into a new digit
      {-0.001, 2, false, "0.00"},   // no "-0.00"
      {-0.0, 2, true, "0"},
      {1e20, 2, true, "100000000000000000000"},
      {-7.0, 2, true, "-7"},
      {1e308 * 10, 2, true, "*"}};  // never shows a non-finite value
  for (const auto& C : Cases)
    EXPECT_EQ(NumberToText(C.Value, C.Digits, C.Adaptive), C.Text)
        << C.Value << ", " << C.Digits << (C.Adaptive ? ", adaptive" : "");
}

TEST(NumberToText, ReadsBackThroughTextToNumber) {
  // The text keeps a limited number of decimals, so the value returns only to within a relative
  // 1e-6.
  for (Double V : {0.1, -3.25, 1234.5, 0.000123, 98765.4321})
    EXPECT_NEAR(TextToNumber(NumberToText(V, 6, true)), V, 1e-6 * std::fabs(V)) << V;
}

TEST(ArrayText, PrefixThenEntriesSeparatedByOneBlank) {
  EXPECT_EQ(IntArrayToText({1, -2, 3}, "abc"), "abc1 -2 3");
  EXPECT_EQ(IntArrayToText({}, "p"), "p");
  // Entries are written as NumberToText writes them: adaptive 0.5 with one digit becomes "0.50".
  // The prefix gets no blank of its own; here it brings one.
  EXPECT_EQ(DoubleArrayToText({1, 0.5, NoDataValue}, "v ", 1, true), "v 1 0.50 *");
}

TEST(Splitting, TokensAtBlanksAndTabs) {
  EXPECT_EQ(TextToStringArray("\t Line  Station\tX ", 0), (arofstrM{"Line", "Station", "X"}));
  // Skip counts tokens, not characters, and runs of blanks make no empty tokens. Skipping more
  // than there are gives an empty array and no error.
  EXPECT_EQ(TextToStringArray("\t Line  Station\tX ", 2), (arofstrM{"X"}));
  EXPECT_EQ(TextToStringArray("a b", 5), arofstrM{});
  EXPECT_EQ(TextToStringArray("", 0), arofstrM{});

  // Skipping comes before the words are dropped: in "a 1 2" the one skipped token is the "a", so
  // both numbers remain.
  const struct { const char* Text; Integer Skip; arofdoubleM Values; } Cases[] = {
      {"ab= 1,5 x 2", 0, {1.5, 2}},
      {"a 1 2", 1, {1, 2}},        // the skipped token need not be a number
      {"7 1 2", 1, {1, 2}},
      {"1 . 2 ,", 0, {1, 2}},
      {"1,5,5 -3e1", 0, {-30}},
      {"   ", 0, {}}};
  for (const auto& C : Cases) EXPECT_EQ(TextToDoubleArray(C.Text, C.Skip), C.Values) << C.Text;

  // Halves go to the even neighbour, so 1.5 and 2.5 both give 2, unlike in NumberToText. 1e12 does
  // not fit an Integer and is dropped like a word.
  EXPECT_EQ(TextToIntArray("1.5 2.5 -2.5 3,7 x 1e12 -4", 0), (arofintM{2, 2, -2, 4, -4}));

  // What a reader of numbers by their place asks before it takes them.
  const struct { const char* Text; Integer Skip; size_t Used; const char* Token; } Dropped[] = {
      {"mn= -5 0 5 O", 1, SIZE_MAX, "O"}, {"mn= -5 0 5 O", 0, SIZE_MAX, "mn="}, {"1 . 2", 0, SIZE_MAX, "."},
      {"1 2,5 -3e1", 0, SIZE_MAX, ""},    {"a b", 2, SIZE_MAX, ""},             {"1 x y", 0, SIZE_MAX, "x"},
      // Only words before the numbers used shift them; too few numbers, and any word may be the missing one.
      {"0 0 100 100 ;", 0, 4, ""},        {"0 O 100 100 200", 0, 4, "O"},       {"-5 0 5 O", 0, 4, "O"},
      {"255 50 red", 0, 2, ""}};
  // SIZE_MAX puts the whole text under test. An empty answer means no such word was found, also
  // when Skip passes over every token.
  for (const auto& C : Dropped)
    EXPECT_EQ(FirstNonNumberToken(C.Text, C.Skip, C.Used), C.Token) << C.Text << " from " << C.Skip << " for " << C.Used;
}

// A row's fields read as they are split give the bits that splitting first
// and reading each token gives, on the tokens the quick path reads and on
// those it hands to the full reader; unwanted tokens are only counted.
TEST(NumberText, FieldsReadWhileSplittingAsTokenByToken) {
  const char* const Lines[] = {
      "1 0 -2500.12 100.34 1.512345e-04 100.123",
      "\t 7  -0,5\t+3e+22 1e23 .5 5. ",
      "1e-4 1E4 1e-0004 1e00004 1e+ 1.5e- e5 -. - +",
      "12345678901234567890 9007199254740993 0.1234567890123456789 123456789",
      "nan inf -inf 0x10 1e309 -1e-400 1,000,5 \xE2\x88\x92" "5 \xE2\x80\x93" "5",
      "",
      "   ",
      "a b c d e f g h"};
  for (const char* Text : Lines) {
    const arofstrM Tokens = TextToStringArray(Text, 0);
    // Room for exactly the tokens there are, for three more, and for two, which is too few for
    // most of the lines.
    for (size_t Count : {Tokens.size(), Tokens.size() + 3, size_t{2}}) {
      // Every other token wanted, starting with the first.
      std::vector<char> Wanted(Count);
      for (size_t I = 0; I < Count; ++I) Wanted[I] = I % 2 == 0;
      // The -7 marks fields that were not written: unwanted fields, and those past the last token,
      // must be left alone.
      std::vector<Double> Fields(Count, -7.0);
      const size_t Read = ReadNumberFields(Text, Wanted.data(), Fields.data(), Count);
      // Reading stops one token past the room given, enough to tell that a row is too long: eight
      // tokens with room for two give 3.
      EXPECT_EQ(Read, std::min(Tokens.size(), Count + 1)) << Text;
      for (size_t I = 0; I < std::min(Tokens.size(), Count); ++I) {
        const Double Expected = Wanted[I] ? TextToNumber(Tokens[I]) : -7.0;
        // Compared as bytes, so that the sign of a zero counts.
        EXPECT_EQ(std::memcmp(&Fields[I], &Expected, sizeof(Double)), 0)
            << "\"" << Tokens[I] << "\" in \"" << Text << "\": " << Fields[I] << " for " << Expected;
      }
    }
  }
}

TEST(ValidValues, NoDataEntriesAreSkipped) {
  const arofdoubleM V = {1, NoDataValue, 3};
  EXPECT_EQ(CountValidValues(V), 2);
  EXPECT_EQ(SumOfValidValues(V), 4);
  EXPECT_EQ(MeanOfValidValues(V), 2);
  // With no valid value the mean is NoDataValue, while the sum of nothing is 0.
  EXPECT_EQ(MeanOfValidValues({NoDataValue}), NoDataValue);
  EXPECT_EQ(SumOfValidValues({}), 0);
}

TEST(MaxMinOfArray, ModesAndTheirEmptyResults) {
  const arofdoubleM Mixed = {-3, -1, NoDataValue, 2, 5};
  const arofdoubleM Negative = {-5, -2};
  const arofdoubleM None = {NoDataValue};
  // Mode 0 takes all valid values, 1 the positive and 2 the negative ones. In mode 2 the size
  // without the sign decides, so Max is -3 and Min is -1. An unknown mode gives 0. Without a
  // matching value the result is a bound of 1e20 whose sign depends on the mode, so a caller has
  // to test for it.
  const struct { const arofdoubleM* Values; Integer Mode; Double Max, Min; } Cases[] = {
      {&Mixed, 0, 5, -3},        {&Mixed, 1, 5, 2},         {&Mixed, 2, -3, -1},
      {&Mixed, 7, 0, 0},         {&Negative, 1, -1e20, -1e20}, {&None, 0, -1e20, 1e20},
      {&None, 1, -1e20, -1e20},  {&None, 2, 1e20, 1e20}};
  for (const auto& C : Cases) {
    EXPECT_EQ(MaxOfArray(*C.Values, C.Mode), C.Max) << "mode " << C.Mode;
    EXPECT_EQ(MinOfArray(*C.Values, C.Mode), C.Min) << "mode " << C.Mode;
  }
}

TEST(Arrays, DeleteCopyFill) {
  const arofcomplexM V = {{1, 1}, {2, 2}, {3, 3}};
  EXPECT_EQ(DeleteComplexAt(V, 1), (arofcomplexM{{1, 1}, {3, 3}}));
  // An index past the end removes the last element, whereas a negative one raises an error.
  EXPECT_EQ(DeleteComplexAt(V, 7), (arofcomplexM{{1, 1}, {2, 2}}));
  EXPECT_THROW(DeleteComplexAt(V, -1), ERangeError);
  EXPECT_EQ(V.size(), 3u);

  arofdoubleM D = {1, 2};
  arofdoubleM Copy = CopyDoubleArray(D);
  // Filling the source after the copy was made shows that the two share no storage.
  FillDoubleArray(D, NoDataValue);
  EXPECT_EQ(D, (arofdoubleM{NoDataValue, NoDataValue}));
  EXPECT_EQ(Copy, (arofdoubleM{1, 2}));
  EXPECT_NEAR(ExpOfArray({0, 1})[1], 2.718281828459045, 1e-15);
}

TEST(Interpolation, LinearAndClampedTable) {
  // The arguments run y2, y1, x2, x1, x: 10 + (20 - 10) * 0.5 / 1 = 15. With x1 equal to x2 there
  // is no slope, and y1 is returned instead of a division by zero.
  EXPECT_EQ(LinearInterpolate(20, 10, 2, 1, 1.5), 15);
  EXPECT_EQ(LinearInterpolate(20, 10, 1, 1, 5), 10);

  const arofdoubleM Xs = {1, 2, 3}, Ys = {10, 20, 30};
  const struct { Double X, Y; } Cases[] = {{0.5, 10}, {1, 10}, {1.25, 12.5}, {2.5, 25}, {3, 30}, {9, 30}};
  // Outside the table the nearest end value holds. In the falling table below, 2.5 lies both
  // between 1 and 3 and between 3 and 2; the first pair gives 10 + 10 * 1.5 / 2 = 17.5, the second
  // would give 25.
  for (const auto& C : Cases) EXPECT_DOUBLE_EQ(InterpolateInTable(Xs, Ys, C.X), C.Y) << C.X;
  // A table that does not increase: the first crossing decides.
  EXPECT_DOUBLE_EQ(InterpolateInTable({1, 3, 2}, Ys, 2.5), 17.5);
  EXPECT_THROW(InterpolateInTable({}, {}, 1), ERangeError);
  EXPECT_THROW(InterpolateInTable(Xs, {1, 2}, 1), ERangeError);
}

TEST(SpreadPaletteColors, KeysSpreadPerChannel) {
  // The first argument is the highest index wanted and the last one that of the final key, so 4
  // gives five entries. Each channel is rounded to the nearest: 255 / 4 = 63.75 becomes 64, which
  // is 0x40.
  EXPECT_EQ(SpreadPaletteColors(4, {0x000000, 0xFFFFFF}, 1),
            (arofintM{0x000000, 0x404040, 0x808080, 0xBFBFBF, 0xFFFFFF}));
  // Red, green, blue over five entries: the middle key lands on entry 2.
  EXPECT_EQ(SpreadPaletteColors(4, {0x0000FF, 0x00FF00, 0xFF0000}, 2),
            (arofintM{0x0000FF, 0x008080, 0x00FF00, 0x808000, 0xFF0000}));
  // A system colour is resolved before it is spread ...
  EXPECT_EQ(SpreadPaletteColors(2, {clBtnFace, 0x000000}, 1),
            (arofintM{0xC0C0C0, 0x606060, 0x000000}));
  // ... but enough keys are copied as they stand.
  EXPECT_EQ(SpreadPaletteColors(1, {clBtnFace, 0x123456, 0x777777}, 2),
            (arofintM{clBtnFace, 0x123456}));
  // A single key cannot fill the range when the last key's index is given as 1.
  EXPECT_THROW(SpreadPaletteColors(4, {0x000000}, 1), ERangeError);
}

/*
 * Checks the conversions between floating-point numbers and text, mostly with tables of an input
 * and its exact expected text or value. The writers range from short display text and patterns to
 * fixed-width scientific fields and seventeen-digit text. The readers differ in what they accept
 * and in what they leave behind on failure. Separators come from a TFormatSettings where one is
 * passed, and the last tests switch the C library's locale to show that it has no influence.
 */
#include "platform/rtl/FloatText.h"

#include "platform/rtl/Exceptions.h"
#include "tests/support/NumericLocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
const double NaN = std::nan("");

// Swaps the usual roles of comma and dot, so a routine that ignores the settings passed to it
// gives a visibly different result.
TFormatSettings CommaDecimal() {
  TFormatSettings S;
  S.DecimalSeparator = ',';
  S.ThousandSeparator = '.';
  return S;
}

}  // namespace

TEST(FloatToStr, FifteenDigitsAndTheSwitchToExponents) {
  // Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 is
  // 0.30000000000000004 as a double and prints as 0.3. Plain notation holds from 0.0001 up to 1e14
  // here, while 1e15 and 1e-5 take an exponent. Zero loses its sign.
  const struct { double In; const char* Out; } Cases[] = {
      {0.1, "0.1"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {0.1 + 0.2, "0.3"},
      {1e14, "100000000000000"},
      {1e15, "1E15"},
      {1e16, "1E16"},
      {123456789012345.6, "123456789012346"},
      {0.0001, "0.0001"},
      {1e-5, "1E-5"},
      {1.23456789e-7, "1.23456789E-7"},
      {123456789, "123456789"},
      {1.5e20, "1.5E20"},
      {-2.5, "-2.5"},
      {0.0, "0"},
      {-0.0, "0"},
      {NaN, "NAN"},
      {Inf, "INF"},
      {-Inf, "-INF"},
  };
  for (const auto& C : Cases) EXPECT_EQ(FloatToStr(C.In), C.Out) << C.In;
  EXPECT_EQ(FloatToStr(-1.5e-7, CommaDecimal()), "-1,5E-7");
  // The thousand separator is not used by this writer, even though the settings name one.
  EXPECT_EQ(FloatToStr(1234.5, CommaDecimal()), "1234,5");
}

TEST(FloatToStrF, EachFormat) {
  // Precision counts significant digits. Digits depends on the format: for ffFixed, ffNumber and
  // ffCurrency it is the number of decimals, for ffGeneral and ffExponent the least number of
  // exponent digits. So 1e-10 with 3 gives "1E-010", and 1234.5678 in ffExponent with 4 and 2
  // gives "1.235E+03".
  const struct { double In; TFloatFormat F; int Precision, Digits; const char* Out; } Cases[] = {
      {1234.5678, ffGeneral, 6, 0, "1234.57"},
      {1e-10, ffGeneral, 15, 3, "1E-010"},
      {1234.5678, ffExponent, 4, 2, "1.235E+03"},
      {-0.00012345, ffExponent, 3, 0, "-1.23E-4"},
      {0, ffExponent, 3, 0, "0.00E+0"},
      {-1234.5678, ffFixed, 15, 2, "-1234.57"},
      {0.5, ffFixed, 15, 0, "1"},
      {1.23456, ffFixed, 3, 4, "1.2300"},      // three significant digits, then zeros
      {-0.001, ffFixed, 15, 2, "0.00"},        // rounded to zero: no sign
      {1234567.891, ffFixed, 4, 2, "1.235E6"}, // more integer digits than precision
      {1234567.891, ffNumber, 15, 2, "1,234,567.89"},
      {-999.5, ffNumber, 15, 0, "-1,000"},
      {1234.5, ffCurrency, 15, 2, "$1,234.50"},
      {-1234.5, ffCurrency, 15, 2, "($1,234.50)"},
      {NaN, ffFixed, 15, 2, "NAN"},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(FloatToStrF(C.In, C.F, C.Precision, C.Digits), C.Out)
        << C.In << " format " << C.F << " " << C.Precision << ":" << C.Digits;
}

TEST(FloatToStrF, CurrencyArrangements) {
  TFormatSettings S;
  S.CurrencyString = "EUR";
  // The sign of the value picks the field that counts. The positive rows vary Format and the
  // negative rows vary NegFormat, with the other left at 0. For example, 3 puts the currency text
  // after the number with a blank, and 15 does the same inside parentheses.
  const struct { int Format, NegFormat; double In; const char* Out; } Cases[] = {
      {3, 0, 1.5, "1.50 EUR"},   {1, 0, 1.5, "1.50EUR"},   {2, 0, 1.5, "EUR 1.50"},
      {0, 1, -1.5, "-EUR1.50"},  {0, 3, -1.5, "EUR1.50-"}, {0, 8, -1.5, "-1.50 EUR"},
      {0, 12, -1.5, "EUR -1.50"}, {0, 15, -1.5, "(1.50 EUR)"},
  };
  for (const auto& C : Cases) {
    S.CurrencyFormat = static_cast<Byte>(C.Format);
    S.NegCurrFormat = static_cast<Byte>(C.NegFormat);
    EXPECT_EQ(FloatToStrF(C.In, ffCurrency, 15, 2, S), C.Out) << C.Format << "/" << C.NegFormat;
  }
}

// The section is chosen after rounding. With three sections, 0.001 becomes 0.00 and takes the
// third, "nil". With two, -0.001 also becomes zero, so it uses the first section and shows neither
// parentheses nor a minus sign.
TEST(FormatFloat, Patterns) {
  // At most fifteen significant digits are real and zeros fill the rest, as in 123456789012346000.
  // At 1e20 the pattern gives way to the general form, "1E20". In exponent patterns the zeros
  // before the point set the size of the mantissa: "00.00E+00" turns 1234.5 into 12.345E2, and the
  // half rounds up to "12.35E+02". A minus sign goes before leading literals, so a "$" pattern
  // gives "-$1,234.50".
  const struct { const char* F; double In; const char* Out; } Cases[] = {
      // rounding: halves away from zero, from the double's exact decimal value
      {"0.00", 2.675, "2.67"},  // the double is 2.67499999999999982...
      {"0.00", 0.125, "0.13"},
      {"0.00", -0.125, "-0.13"},
      {"0", 0.5, "1"},
      {"0", 2.5, "3"},
      {"0", -2.5, "-3"},
      {"0.000", 1.0005, "1.000"},  // 1.000499999...
      {"#,##0.###", 1234567.8915, "1,234,567.891"},  // 1234567.89149999...
      // placeholders and grouping
      {"#,##0.###", 1234567.25, "1,234,567.25"},
      {"#,##0.###", -1234.5, "-1,234.5"},
      {"#,##0.###", 0, "0"},
      {"#,##0.###", 0.0004, "0"},
      {"#,##0.###", 999.9996, "1,000"},
      {"#,##0.00", 1234.5, "1,234.50"},
      {"000", 7, "007"},
      {"0.##", 1, "1"},
      {"#", 0, ""},
      {"#.##", 0.5, ".5"},
      {"0", 12345, "12345"},
      // exponents
      {"0.00E+00", 1234.5, "1.23E+03"},
      {"0.00E+00", 0.000123, "1.23E-04"},
      {"0.00E-00", 1234.5, "1.23E03"},
      {"0.00E-00", 0.000123, "1.23E-04"},
      {"0.###e+0", 1.5e10, "1.5e+10"},
      {"00.00E+00", 1234.5, "12.35E+02"},
      {"0.00E+00", 0, "0.00E+00"},
      {"0.00E+00", -1234.5, "-1.23E+03"},
      // sections
      {"0.00;(0.00)", -1.5, "(1.50)"},
      {"0.00;(0.00)", 1.5, "1.50"},
      {"0.00;(0.00)", 0, "0.00"},
      {"0.00;(0.00);'nil'", 0, "nil"},
      {"0.00;(0.00);'nil'", 0.001, "nil"},   // rounds to zero
      {"0.00;(0.00);'nil'", -0.001, "nil"},
      {"0.00;;'nil'", -1.5, "-1.50"},        // empty negative section: the first, signed
      {"0.00;(0.00)", -0.001, "0.00"},
      // literals
      {"'x='0.0", 1.25, "x=1.3"},
      {"\"abc\"#", 7, "abc7"},
      {"0.0 m", 3, "3.0 m"},
      {"'#;0'0", 5, "#;05"},
      {"$#,##0.00", -1234.5, "-$1,234.50"},
      {"'Zero'", 0, "Zero"},
      // negative zero
      {"0.00", -0.0, "0.00"},
      {"0.0", -0.04, "0.0"},
      // big values
      {"0.00", 1e16, "10000000000000000.00"},
      {"#,##0", 1e15, "1,000,000,000,000,000"},
      {"0", 123456789012345678.0, "123456789012346000"},
      {"0.00", 1e20, "1E20"},
      {"0.00", -1e20, "-1E20"},
      // empty pattern and specials
      {"", 1.5, "1.5"},
      {"", 1e-7, "1E-7"},
      {"0.00", NaN, "NAN"},
      {"0.00", -Inf, "-INF"},
  };
  for (const auto& C : Cases) EXPECT_EQ(FormatFloat(C.F, C.In), C.Out) << C.F << " / " << C.In;
}

TEST(FormatFloat, UsesTheSettingsSeparators) {
  EXPECT_EQ(FormatFloat("#,##0.00", -1234567.5, CommaDecimal()), "-1.234.567,50");
  EXPECT_EQ(FormatFloat("0.0E+0", 1234.5, CommaDecimal()), "1,2E+3");
}

TEST(StrToFloat, AcceptsStrictNumbers) {
  // The results are compared exactly, so the reader must find the nearest double. The long row
  // spells out the double 0.1 itself to more digits than a double can hold. A value too small to
  // represent, such as 1e-400, is accepted as 0, but one too large is refused in the next test.
  const struct { const char* In; double Out; } Cases[] = {
      {"1.5", 1.5},       {" 1.5 ", 1.5},       {"\t-1.5E-3\r", -0.0015}, {"+2", 2},
      {".5", 0.5},        {"5.", 5},            {"1e308", 1e308},         {"1e-400", 0},
      {"0", 0},           {"123456789", 123456789}, {"2.5e+2", 250},
      {"0.1000000000000000055511151231257827", 0.1},
  };
  for (const auto& C : Cases) EXPECT_EQ(StrToFloat(C.In), C.Out) << C.In;
}

TEST(StrToFloat, RejectsAnythingElse) {
  // INF and NAN are refused although FloatToStr writes them, so special values do not survive a
  // trip through text. Grouped numbers are refused too.
  const char* Bad[] = {"", " ", "abc", "1,5", "1.5.2", "1e", "e5", "INF", "NAN", "inf", "-nan",
                       "1 000", "1,000.5", "1e400", "-1e400", "0x10", "--1", "1.5x", ".", "-",
                       "1e+", "1.5e2.5"};
  for (const char* S : Bad) {
    // None of the bad texts could yield 7, so finding it afterwards proves that the variable was
    // not touched.
    double V = 7;
    EXPECT_FALSE(TryStrToFloat(S, V)) << S;
    EXPECT_EQ(V, 7) << "left unchanged for " << S;
  }
  try {
    StrToFloat("12a");
    FAIL() << "no exception";
  } catch (const EConvertError& E) {
    EXPECT_EQ(E.Message(), "'12a' is not a valid floating point value");
  }
  EXPECT_EQ(StrToFloatDef("bad", -1), -1);
}

TEST(StrToFloat, FollowsTheDecimalSeparator) {
  double V = 0;
  EXPECT_TRUE(TryStrToFloat("-1,5", V, CommaDecimal()));
  EXPECT_EQ(V, -1.5);
  // The dot is the thousand separator in these settings, and it is still refused.
  EXPECT_FALSE(TryStrToFloat("1.5", V, CommaDecimal()));
  EXPECT_EQ(StrToFloat("2,5e1", CommaDecimal()), 25);
}

TEST(StrToFloat, ReadsBackWhatTheWritersWrite) {
  const double Values[] = {0.1, 1.0 / 3, -123.456, 1e-300, 6.02214076e23, 123456789.0};
  for (double V : Values) {
    // Fifteen digits do not restore every bit. 1/3 is read back from 0.333333333333333, about
    // 3.3E-16 off, which only just fits the tolerance of one part in 1e15.
    EXPECT_NEAR(StrToFloat(FloatToStr(V)), V, std::fabs(V) * 1e-15) << V;
    // For positive values this text starts with a blank, so StrToFloat has to skip it.
    EXPECT_NEAR(StrToFloat(FloatToStrDefault(V)), V, std::fabs(V) * 1e-15) << V;
  }
}

TEST(ValFloat, CodeIsThePositionOfTheFirstBadCharacter) {
  // Code is 0 on success, otherwise a position counted from 1 that includes skipped leading
  // blanks: in " -x" the x is at 3. Text that ends too early gives the position just past its end,
  // so "1e" gives 3. Leading blanks are allowed, but a trailing one is an error.
  const struct { const char* In; double Value; int Code; } Cases[] = {
      {"1.5", 1.5, 0},   {"  2.5e2", 250, 0}, {"-.5", -0.5, 0}, {"", 0, 1},
      {"abc", 0, 1},     {"1.5x", 0, 4},      {"1.5 ", 0, 4},   {"1e", 0, 3},
      {"-", 0, 2},       {"1,5", 0, 2},       {"1e+x", 0, 4},   {" -x", 0, 3},
      {"INF", 0, 1},
  };
  for (const auto& C : Cases) {
    // Neither -1 is an expected result, so both variables must have been set. A failure sets the
    // value to 0, where TryStrToFloat leaves it alone.
    double V = -1;
    Integer Code = -1;
    ValFloat(C.In, V, Code);
    EXPECT_EQ(Code, C.Code) << C.In;
    EXPECT_EQ(V, C.Value) << C.In;
  }
}

TEST(FloatToStrDefault, TwentyThreeCharacterScientificField) {
  // The field is a minus sign or a blank, one digit, the point, fourteen decimals, "E", the
  // exponent's sign and four exponent digits: 1 + 1 + 1 + 14 + 1 + 1 + 4 = 23. Exact halves round
  // away from zero: 2.384185791015625E15 ends in 563, where rounding to even would give 562.
  const struct { double In; const char* Out; } Cases[] = {
      {123456789.0, " 1.23456789000000E+0008"},  // the no-data value
      {0.0, " 0.00000000000000E+0000"},
      {-0.0, " 0.00000000000000E+0000"},
      {123.45, " 1.23450000000000E+0002"},
      {-123.45, "-1.23450000000000E+0002"},
      {150, " 1.50000000000000E+0002"},
      {1.0 / 3, " 3.33333333333333E-0001"},
      {2.0 / 3, " 6.66666666666667E-0001"},
      {9.9999999999999995, " 1.00000000000000E+0001"},
      {12345678901234450.0, " 1.23456789012345E+0016"},  // exact half, kept digit even
      {2384185791015625.0, " 2.38418579101563E+0015"},
      {1e-300, " 1.00000000000000E-0300"},
      {-1.7976931348623157e308, "-1.79769313486232E+0308"},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(FloatToStrDefault(C.In), C.Out) << C.In;
    // Without a count of decimals, StrFloat at width 23 must give the very same field.
    EXPECT_EQ(StrFloat(C.In, 23), C.Out) << C.In;
  }
  std::string Line = "x";
  AppendFloatToStrDefault(Line, 1.5);
  // The text already in the line is kept, and the field's leading blank separates the two.
  EXPECT_EQ(Line, "x 1.50000000000000E+0000");
}

TEST(StrFloat, WidthAndDecimals) {
  // Width is a minimum, filled with blanks on the left, and longer text is kept whole. With -1
  // decimals the result is scientific and the width sets how many digits fit: 10 leaves room for "
  // 1.5E+0000" and 11 for "-1.25E+0000".
  const struct { double In; int Width, Decimals; const char* Out; } Cases[] = {
      {3.14159, 10, 2, "      3.14"},
      {2.5, 0, 0, "3"},
      {-2.5, 0, 0, "-3"},
      {0.001, 6, 2, "  0.00"},
      {-0.001, 0, 2, "0.00"},
      {1e20, 0, 1, "100000000000000000000.0"},
      {1.5, 10, -1, " 1.5E+0000"},
      {-1.25, 11, -1, "-1.25E+0000"},
      {NaN, 5, 2, "  NAN"},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(StrFloat(C.In, C.Width, C.Decimals), C.Out)
        << C.In << ":" << C.Width << ":" << C.Decimals;
}

TEST(TryTextToFloat, OneReaderWithItsVariants) {
  const unsigned Plus = ntoPlus, Comma = ntoComma, Blanks = ntoBlanks, Hex = ntoHexadecimal;
  // Each option admits one more form, and several texts appear both with and without theirs: "+2"
  // needs ntoPlus, "0x1F" needs ntoHexadecimal. Without options not even surrounding blanks pass.
  // In hexadecimal text the sign comes before the prefix, so "-$ff" is -255.
  const struct { const char* In; unsigned Options; bool Ok; double Out; } Cases[] = {
      {"1.5", 0, true, 1.5},          {"-0.125", 0, true, -0.125},     {".5", 0, true, 0.5},
      {"5.", 0, true, 5},             {"1E3", 0, true, 1000},          {"2.5e-3", 0, true, 0.0025},
      {"1e-400", 0, true, 0},         {"1e400", 0, false, 0},          {"inf", 0, false, 0},
      {"nan", 0, false, 0},           {"", 0, false, 0},               {".", 0, false, 0},
      {"-", 0, false, 0},             {"1e", 0, false, 0},             {"1,5", 0, false, 0},
      {"1,5", Comma, true, 1.5},      {"-1,5e2", Comma, true, -150},   {"1,5.3", Comma, false, 0},
      {"1.000,5", Comma, false, 0},   {"+2", 0, false, 0},             {"+2", Plus, true, 2},
      {"+-2", Plus, false, 0},        {" 7 ", 0, false, 0},            {" 7\t", Blanks, true, 7},
      {"0x1F", 0, false, 0},          {"0x1F", Hex, true, 31},         {"-$ff", Hex, true, -255},
      {"$", Hex, false, 0},           {"1,000", 0, false, 0},          {"3 m", 0, false, 0},
  };
  for (const auto& C : Cases) {
    double V = -99;
    EXPECT_EQ(TryTextToFloat(C.In, V, C.Options), C.Ok) << C.In;
    // A refused text must leave the variable at -99.
    EXPECT_EQ(V, C.Ok ? C.Out : -99) << C.In;
  }
  // A unit after the number: Used tells where it starts.
  double V = 0;
  size_t Used = 0;
  ASSERT_TRUE(TryTextToFloat("12.5 m", V, ntoBlanks | ntoTrailing, Used));
  EXPECT_EQ(V, 12.5);
  // The number takes four characters and the blank after it is counted as well, so index 5 is the
  // "m".
  EXPECT_EQ(Used, 5u);
  ASSERT_TRUE(TryTextToFloat("4e2x", V, ntoTrailing, Used));
  EXPECT_EQ(V, 400);
  EXPECT_EQ(Used, 3u);
  ASSERT_TRUE(TryTextToFloat("4ex", V, ntoTrailing, Used));  // "e" without digits is not an exponent
  EXPECT_EQ(Used, 1u);
}

TEST(FloatToRoundTripText, SeventeenDigitsReadBackExactly) {
  EXPECT_EQ(FloatToRoundTripText(0.1), "0.10000000000000001");
  EXPECT_EQ(FloatToRoundTripText(2.5), "2.5");
  // The sum is stored as 100000000000000098304. Seventeen digits of it are 1.0000000000000010, and
  // the closing zero is dropped. Unlike FloatToStr, this writer uses a small "e" and a signed
  // exponent.
  EXPECT_EQ(FloatToRoundTripText(1e20 + 1e5), "1.000000000000001e+20");
  // The last two values are the smallest and the largest positive double, the ends of the range
  // where a reader could slip to 0 or overflow.
  for (double X : {0.1, 1.0 / 3, -2.718281828459045, 5e-324, 1.7976931348623157e308}) {
    double Back = 0;
    ASSERT_TRUE(TryTextToFloat(FloatToRoundTripText(X), Back)) << X;
    EXPECT_EQ(Back, X);
  }
}

// The run under a German locale needs that locale: a missing one would let
// the run pass while testing nothing.
TEST(NumberLocale, TheLocaleOfTheRunIsInstalled) {
  const char* Wanted = std::getenv("LC_ALL");
  // The rfind call asks whether the name starts with "C", so "C.UTF-8" is skipped along with plain
  // "C".
  if (!Wanted || !*Wanted || std::string(Wanted).rfind("C", 0) == 0 || std::string(Wanted) == "POSIX")
    GTEST_SKIP() << "the run names no language";
  EXPECT_EQ(std::string(std::setlocale(LC_CTYPE, nullptr)), Wanted) << TNumericLocale::Missing(Wanted);
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C") << "the test main pins numbers to \"C\"";
}

// Even with the C library's numbers in German (the pin left out), the run
// time writes and reads the same text.
TEST(NumberLocale, TextAndNumbersDoNotFollowTheCLibrarysLocale) {
  for (const char* Name : {"de_DE.UTF-8", "ru_RU.UTF-8"}) {
    // This text must be made before the locale is switched, as it is what the second writing is
    // compared with.
    const std::string Pinned = FloatToStr(2.5) + FloatToStrF(1234.5, ffNumber, 15, 2) + FormatFloat("0.000", -0.5) +
                               FloatToStrDefault(1.5) + FloatToRoundTripText(0.1) + StrFloat(3.25, 8, 2);
    TNumericLocale Locale(Name);
    ASSERT_TRUE(Locale.Ok()) << TNumericLocale::Missing(Name);
    // Proves that the switch took effect. Without it the comparison below could pass under a dot
    // locale and show nothing.
    ASSERT_EQ(std::localeconv()->decimal_point, std::string(","));  // the C library's own text would differ
    EXPECT_EQ(FloatToStr(2.5) + FloatToStrF(1234.5, ffNumber, 15, 2) + FormatFloat("0.000", -0.5) +
                  FloatToStrDefault(1.5) + FloatToRoundTripText(0.1) + StrFloat(3.25, 8, 2),
              Pinned)
        << Name;
    double V = 0;
    EXPECT_TRUE(TryTextToFloat("1.5", V));
    EXPECT_EQ(V, 1.5);
    EXPECT_EQ(StrToFloat("-0.25"), -0.25);
  }
}

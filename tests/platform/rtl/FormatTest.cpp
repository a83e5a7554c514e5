/*
 * Checks Format, which replaces each % specifier in a pattern with an argument from a list. The
 * tests go from single specifiers to width, argument order and settings. The last one covers
 * failures, which are EConvertError exceptions that quote the whole pattern.
 */
#include "platform/rtl/Format.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <string>

TEST(Format, Specifiers) {
  const std::string Name = "line 7";
  // Precision means different things: least digits for %d and %x, so -42 under %.4d is "-0042";
  // decimals for %f; all significant digits for %e, so %.3e shows two decimals; most characters
  // for %s. The argument's own size decides how a negative number looks under %x: -1 gives eight F
  // digits, Int64(-1) sixteen.
  const struct { std::string Got, Want; } Cases[] = {
      {Format("%d", {42}), "42"},
      {Format("%d", {-42}), "-42"},
      {Format("%.4d", {-42}), "-0042"},
      {Format("%d", {Int64(1) << 40}), "1099511627776"},
      {Format("%d", {UInt64(18446744073709551615u)}), "18446744073709551615"},
      {Format("%d", {size_t(3)}), "3"},
      {Format("%u", {-1}), "4294967295"},
      {Format("%u", {7u}), "7"},
      {Format("%x", {255}), "FF"},
      {Format("%.4x", {255}), "00FF"},
      {Format("%x", {-1}), "FFFFFFFF"},
      {Format("%x", {Int64(-1)}), "FFFFFFFFFFFFFFFF"},
      {Format("%e", {1234.5}), "1.23450000000000E+003"},
      {Format("%.3e", {-1234.5}), "-1.23E+003"},
      {Format("%f", {1234.5}), "1234.50"},
      {Format("%.1f", {0.25}), "0.3"},
      {Format("%.0f", {2.5}), "3"},
      {Format("%f", {1.5f}), "1.50"},
      {Format("%g", {1234.5}), "1234.5"},
      {Format("%g", {1e20}), "1E20"},
      {Format("%.3g", {1234.5}), "1.23E3"},
      {Format("%n", {1234567.891}), "1,234,567.89"},
      {Format("%.0n", {-1234567.891}), "-1,234,568"},
      {Format("%m", {1234.5}), "$1,234.50"},
      {Format("%m", {-1234.5}), "($1,234.50)"},
      {Format("%s", {"abc"}), "abc"},
      {Format("%s", {Name}), "line 7"},
      {Format("%s", {'c'}), "c"},
      {Format("%.2s", {"abcdef"}), "ab"},
      {Format("%S|%D", {"up", 1}), "up|1"},
      {Format("%p", {static_cast<void*>(nullptr)}), std::string(sizeof(void*) * 2, '0')},
      {Format("100%% of %d", {3}), "100% of 3"},
      {Format("no args", {}), "no args"},
  };
  for (const auto& C : Cases) EXPECT_EQ(C.Got, C.Want);
}

TEST(Format, WidthJustifiesByCharacters) {
  EXPECT_EQ(Format("[%5d]", {42}), "[   42]");
  EXPECT_EQ(Format("[%-5d]", {42}), "[42   ]");
  EXPECT_EQ(Format("[%2d]", {12345}), "[12345]");  // never cut
  EXPECT_EQ(Format("[%8.2f]", {3.14159}), "[    3.14]");
  // The two bytes form one UTF-8 character. The literal is split because "b" is a hexadecimal
  // digit and would otherwise join the escape before it.
  EXPECT_EQ(Format("[%5s]", {"\xC3\xA4" "b"}), "[   \xC3\xA4" "b]");  // two characters
  EXPECT_EQ(Format("[%.1s]", {"\xC3\xA4" "b"}), "[\xC3\xA4]");       // not cut inside one
}

TEST(Format, IndexAndStar) {
  EXPECT_EQ(Format("%1:s %0:s %s", {"a", "b"}), "b a b");  // goes on after the index
  EXPECT_EQ(Format("%0:s-%0:s", {"x"}), "x-x");
  // A star takes its number from the argument list before the value is taken, so 5 is the width
  // and 42 the value.
  EXPECT_EQ(Format("[%*d]", {5, 42}), "[   42]");
  EXPECT_EQ(Format("[%-*d]", {5, 42}), "[42   ]");
  EXPECT_EQ(Format("%.*f", {3, 1.0}), "1.000");
  EXPECT_EQ(Format("[%*.*f]", {8, 2, 3.14159}), "[    3.14]");
  // The index applies to the star: argument 1 gives the width 4, the next one the value 7, and
  // argument 0 is not used.
  EXPECT_EQ(Format("[%1:*d]", {0, 4, 7}), "[   7]");
}

TEST(Format, UsesTheSettings) {
  TFormatSettings S;
  S.DecimalSeparator = ',';
  S.ThousandSeparator = '.';
  S.CurrencyString = "kr";
  S.CurrencyFormat = 3;
  S.CurrencyDecimals = 0;
  // Only %m follows CurrencyDecimals, so 1234.4 loses its fraction while %n keeps two decimals.
  EXPECT_EQ(Format("%.2f %n %m", {1.5, 1234567.5, 1234.4}, S), "1,50 1.234.567,50 1.234 kr");
  const std::vector<TVarRec> Args = {1, "two"};
  EXPECT_EQ(Format("%d %s", Args), "1 two");
}

TEST(Format, ErrorsNameThePattern) {
  // Kinds are not converted into each other: %d refuses 1.5 and %f refuses the integer 1. The
  // other rows have an unknown or missing letter, a star without an integer, or an enormous width.
  const struct { std::string Fmt; std::initializer_list<TVarRec> Args; } Bad[] = {
      {"%d", {1.5}}, {"%f", {1}},   {"%s", {1}},      {"%d", {"1"}}, {"%d", {true}},
      {"%", {1}},    {"%k", {1}},   {"%5", {1}},      {"%*d", {1.5, 2}},
      {"%p", {1}},   {"%e", {"x"}}, {"%99999999d", {1}},
  };
  for (const auto& C : Bad) {
    try {
      Format(C.Fmt, C.Args);
      // ADD_FAILURE does not leave the test, so the remaining patterns are still tried.
      ADD_FAILURE() << C.Fmt << " accepted";
    } catch (const EConvertError& E) {
      EXPECT_EQ(E.Message(), "Format '" + C.Fmt + "' invalid or incompatible with argument");
    }
  }
  try {
    Format("%d and %d", {1});
    FAIL() << "missing argument accepted";
  } catch (const EConvertError& E) {
    EXPECT_EQ(E.Message(), "No argument for format '%d and %d'");
  }
  // Indexes count from 0, so two arguments end at 1.
  EXPECT_THROW(Format("%2:d", {1, 2}), EConvertError);
}

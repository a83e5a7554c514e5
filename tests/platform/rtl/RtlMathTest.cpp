/*
 * Checks rounding, integer conversion, general mathematics and the random generator. Many expected
 * values sit at the edges: exact halves, limits of the integer types, NaN and infinities. Most
 * tests are independent of each other, but the random ones work on the shared RandSeed, which each
 * draw advances, so the order of their calls matters.
 */
#include "platform/rtl/RtlMath.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/Restore.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

namespace {
const double MathNaN = std::nan("");
// What Round gives for NaN, infinities and values beyond Int64. It is also the lowest Int64.
constexpr Int64 Indefinite = std::numeric_limits<Int64>::min();
}  // namespace

TEST(Round, HalvesGoToEven) {
  // A half goes to the even neighbour, so 0.5 and 2.5 go down while 1.5 and 3.5 go up.
  // 4503599627370497 is 2^52 + 1, where doubles no longer have a fraction and the value must come
  // back unchanged.
  const struct { double In; Int64 Out; } Cases[] = {
      {0.5, 0},   {1.5, 2},     {2.5, 2},        {3.5, 4},       {-0.5, 0},
      {-1.5, -2}, {-2.5, -2},   {2.4999999, 2},  {2.5000001, 3}, {-2.7, -3},
      {1e15 + 0.5, 1000000000000000}, {4503599627370497.0, 4503599627370497},
      {9.2e18, 9200000000000000000}, {1e19, Indefinite}, {MathNaN, Indefinite},
      {std::numeric_limits<double>::infinity(), Indefinite},
  };
  for (const auto& C : Cases) EXPECT_EQ(Round(C.In), C.Out) << "Round(" << C.In << ")";
}

TEST(Round, WithoutTheMathLibraryAsTheLibraryRounds) {
  // Bit for bit as std::nearbyint and std::round: ties, the largest real
  // below a half, signed zeros, the edge of the whole reals, NaN, infinities,
  // and random reals of every size.
  std::vector<double> Values = {0.0, -0.0, 0.5, -0.5, 1.5, 2.5, -2.5, 0.49999999999999994, -0.49999999999999994,
                                4503599627370495.5, -4503599627370495.5, 4503599627370496.0, 4503599627370497.0,
                                2251799813685248.5, 1e300, -1e-300, 5e-324, MathNaN,
                                std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  // The fixed seed gives the same values on every run, so a failure can be repeated.
  std::mt19937_64 Random(11);
  for (int I = 0; I < 200000; ++I) {
    const double Scale = std::ldexp(1.0, static_cast<int>(Random() % 120) - 60);
    // The shift keeps 53 random bits, as many as a double holds. Dividing by 2^53 gives 0 up to
    // but not including 1, and the rest moves that to -0.5 to 0.5 and scales it by a power of two
    // from -60 to 59.
    const double V = (static_cast<double>(Random() >> 11) / 9007199254740992.0 - 0.5) * Scale;
    Values.push_back(V);
    Values.push_back(std::nearbyint(V * 2) / 2);  // a half or a whole number
  }
  for (const double V : Values) {
    // Comparing bits tells -0.0 from 0.0 and lets NaN equal itself, neither of which a comparison
    // of doubles does.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(WholeHalfEven(V)), std::bit_cast<std::uint64_t>(std::nearbyint(V))) << V;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(WholeHalfAway(V)), std::bit_cast<std::uint64_t>(std::round(V))) << V;
  }
}

TEST(Round, TruncFracFloorCeil) {
  EXPECT_EQ(Trunc(-2.7), -2);
  EXPECT_EQ(Trunc(2.7), 2);
  EXPECT_EQ(Trunc(MathNaN), Indefinite);
  // The fraction keeps the sign, so Int and Frac add up to the value again: -2.0 and -0.75.
  EXPECT_DOUBLE_EQ(Frac(-2.75), -0.75);
  EXPECT_DOUBLE_EQ(Int(-2.75), -2.0);
  EXPECT_EQ(Floor(-2.5), -3);
  EXPECT_EQ(Floor(2.5), 2);
  EXPECT_EQ(Ceil(-2.5), -2);
  EXPECT_EQ(Ceil(2.5), 3);
  // 3e9 does not fit an Integer, and the result is the lowest one, not a clamped maximum.
  EXPECT_EQ(Floor(3e9), std::numeric_limits<Integer>::min());
}

// The three ways to a 32-bit integer: all halve to even; they differ only in
// what NaN and values beyond the Integer range give.
TEST(Round, ToIntegerIndefiniteClampedOrChecked) {
  constexpr Integer Low = std::numeric_limits<Integer>::min();
  // RoundIntClamped stops at 2147483000 on either side of zero, so it changes even 2147483647,
  // which would fit, and it turns NaN into 0. RoundInt gives Low for anything that does not fit,
  // which looks the same as a true -2147483648. Only RoundIntChecked tells these two apart.
  const struct { double In; Integer Plain, Clamped; bool Raises; } Cases[] = {
      {2.5, 2, 2, false},          {3.5, 4, 4, false},           {-2.5, -2, -2, false},
      {-0.4, 0, 0, false},         {2147483647.0, 2147483647, 2147483000, false},
      {-2147483648.0, Low, -2147483000, false},                  {2147483648.0, Low, 2147483000, true},
      {1e300, Low, 2147483000, true}, {-1e300, Low, -2147483000, true}, {MathNaN, Low, 0, true},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(RoundInt(C.In), C.Plain) << C.In;
    EXPECT_EQ(RoundIntClamped(C.In), C.Clamped) << C.In;
    if (C.Raises) {
      try {
        RoundIntChecked(C.In, " in the margins");
        ADD_FAILURE() << C.In << " raised nothing";
      } catch (const ERangeError& E) {
        EXPECT_EQ(E.Message(), "Range check error in the margins");
      }
    } else {
      EXPECT_EQ(RoundIntChecked(C.In, ""), C.Plain) << C.In;
    }
  }
  EXPECT_EQ(SignNotZero(0.0), 1.0);
  EXPECT_EQ(SignNotZero(-1e-300), -1.0);
  EXPECT_EQ(Sign(0.0), 0);
}

TEST(MulDiv, RoundsAndReportsFailureAsMinusOne) {
  // Halves go away from zero: 10 * 3 / 4 is 7.5 and gives 8, and -7.5 gives -8. The product may
  // exceed 32 bits as long as the quotient fits, so 2147483647 * 2 / 2 works while dividing by 1
  // fails. Division by zero gives -1 too.
  const struct { Integer A, B, C, Out; } Cases[] = {
      {10, 3, 4, 8},   {-10, 3, 4, -8}, {10, 3, -4, -8}, {7, 1, 2, 4},
      {5, 1, 3, 2},    {1, 1, 0, -1},   {2147483647, 2, 1, -1},
      {2147483647, 2, 2, 2147483647},   {-2147483647 - 1, 1, 1, -2147483647 - 1},
      {96, 72, 96, 72},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(MulDiv(C.A, C.B, C.C), C.Out) << C.A << "*" << C.B << "/" << C.C;
}

TEST(FloatingPoint, ExceptionsAreMasked) {
  // volatile keeps the compiler from working out the divisions itself, so they really run.
  volatile double Zero = 0;
  EXPECT_TRUE(IsInfinite(1 / Zero));
  EXPECT_TRUE(IsNan(Zero / Zero));
  EXPECT_TRUE(IsNan(Ln(-1)));
  EXPECT_EQ(Ln(0), -std::numeric_limits<double>::infinity());
  EXPECT_TRUE(IsNan(ArcSin(2)));
  // A negative base with a fractional exponent gives NaN, although the real cube root of -8 is -2.
  EXPECT_TRUE(IsNan(Power(-8, 1.0 / 3)));
}

TEST(MathFunctions, Values) {
  EXPECT_EQ(Power(0, 0), 1);
  EXPECT_EQ(Power(2, 10), 1024);
  EXPECT_EQ(IntPower(2, -2), 0.25);
  EXPECT_EQ(Log2(8), 3);
  EXPECT_EQ(Log10(1000), 3);
  EXPECT_NEAR(LogN(10, 1000), 3, 1e-15);
  EXPECT_NEAR(Cotan(std::numbers::pi / 4), 1, 1e-15);
  EXPECT_DOUBLE_EQ(ArcTan2(1, -1), 3 * std::numbers::pi / 4);
  EXPECT_EQ(Hypot(3, 4), 5);
  EXPECT_DOUBLE_EQ(RadToDeg(DegToRad(30)), 30);
  double S = 0, C = 0;
  SinCos(std::numbers::pi / 2, S, C);
  EXPECT_EQ(S, 1);
  // The double nearest to half of pi is not exact, so the cosine is about 6E-17 and not 0.
  EXPECT_NEAR(C, 0, 1e-16);
  EXPECT_EQ(Sqr(3), 9);
  EXPECT_EQ(Sqr(1.5), 2.25);
  EXPECT_EQ(Sign(-3.0), NegativeValue);
  EXPECT_EQ(Sign(Int64(0)), ZeroValue);
  EXPECT_EQ(EnsureRange(12, 0, 10), 10);
  EXPECT_TRUE(InRange(1.0, 1.0, 2.0));
}

TEST(MathFunctions, MaxMinKeepTheRunTimesNanRule) {
  // The second argument comes back whenever either one is NaN, because a comparison with NaN is
  // false. Swapping the arguments therefore changes the result.
  EXPECT_EQ(Max(MathNaN, 1.0), 1.0);
  EXPECT_TRUE(IsNan(Max(1.0, MathNaN)));
  EXPECT_EQ(Min(-1, 2), -1);
  EXPECT_EQ(Max(Int64(5), Int64(-5)), 5);
}

TEST(MathFunctions, SameValueAndIsZero) {
  EXPECT_TRUE(SameValue(1, 1 + 1e-13));
  EXPECT_FALSE(SameValue(1, 1.00001));
  EXPECT_TRUE(SameValue(1e6, 1e6 + 1e-7));  // relative to the magnitude
  EXPECT_FALSE(SameValue(1e-20, 2e-10));
  // The third argument replaces the default tolerance: a difference of 0.05 is within 0.1.
  EXPECT_TRUE(SameValue(1, 1.05, 0.1));
  EXPECT_TRUE(IsZero(1e-13));
  EXPECT_FALSE(IsZero(1e-11));
  EXPECT_TRUE(IsZero(0.05, 0.1));
}

TEST(MathFunctions, RoundToPowersOfTen) {
  // The second argument is a power of ten: -2 rounds to hundredths, 2 to hundreds. RoundTo takes
  // halves to even, so 1250 gives 1200, where SimpleRoundTo gives 1300.
  EXPECT_DOUBLE_EQ(RoundTo(1.2345, -2), 1.23);
  EXPECT_EQ(RoundTo(2.5, 0), 2);
  EXPECT_EQ(RoundTo(1250, 2), 1200);
  EXPECT_EQ(SimpleRoundTo(2.5, 0), 3);
  EXPECT_EQ(SimpleRoundTo(-2.5, 0), -3);
  EXPECT_EQ(SimpleRoundTo(1250, 2), 1300);
  // Without a second argument the rounding is to hundredths.
  EXPECT_DOUBLE_EQ(SimpleRoundTo(1.006), 1.01);
}

TEST(Random, SeededSequenceIsTheRunTimes) {
  // Values worked out by hand from Seed := Seed * 134775813 + 1 (mod 2^32).
  TRestore KeepSeed(RandSeed, 42);
  // Each draw advances the seed, then scales it to the range. From 42 the seed becomes 1365616851,
  // and that times 100 / 2^32 is 31.8, cut to 31.
  const Integer Expected[] = {31, 87, 20, 15, 1};
  for (Integer E : Expected) EXPECT_EQ(Random(100), E);

  RandSeed = 0;
  EXPECT_EQ(Random(), 1.0 / 4294967296.0);
  EXPECT_EQ(RandSeed, 1);
  EXPECT_EQ(Random(), 134775814.0 / 4294967296.0);
  EXPECT_EQ(Random(), 3698175007.0 / 4294967296.0);  // seed past 2^31: read unsigned
  // The seed is stored as a signed Integer with the same bits, so it is negative here.
  EXPECT_EQ(RandSeed, static_cast<Integer>(3698175007u));

  RandSeed = 12345;
  EXPECT_EQ(Random(1000), 385);
  EXPECT_EQ(RandSeed, 1655067934);
  // The bounds are given in reverse, and the lower one still serves as the base.
  EXPECT_EQ(RandomRange(10, 0), 2);  // 0 + Random(10) with seed 1242767767
}

TEST(Random, StaysInRange) {
  // The seed is not fixed here, so only the bounds of the results can be checked.
  Randomize();
  for (int I = 0; I < 1000; ++I) {
    const Integer R = Random(7);
    ASSERT_TRUE(R >= 0 && R < 7) << R;
    const double F = Random();
    ASSERT_TRUE(F >= 0 && F < 1) << F;
  }
  // An empty range gives 0.
  EXPECT_EQ(Random(0), 0);
}

/*
 * Pins down the complex arithmetic, triangle and distance helpers, companion sort, parabola slope
 * and Akima spline against values that can be worked out by hand. The tests share no state;
 * several loop over a table of inputs and wanted results and name the failing case. Results at
 * zero, on the negative real axis and for short arrays are fixed by convention here, so a change
 * in one of them shows as a failure. The spline tests work in two steps: BuildAkimaSpline returns
 * one flat array, and EvaluateAkimaSpline needs nothing but that array and an abscissa.
 */
#include "survey/Supermath2d.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

constexpr Double ComplexPi = std::numbers::pi;

// Compares the two parts separately, so a failure tells which one is off. The tolerance is
// absolute, which suits the small values used here.
void ExpectComplexNear(TComplex Got, TComplex Want, const std::string& What) {
  EXPECT_NEAR(Got.Re, Want.Re, 1e-12) << What;
  EXPECT_NEAR(Got.Im, Want.Im, 1e-12) << What;
}

}  // namespace

TEST(ComplexArg, QuadrantsAxesAndZero) {
  // The argument lies between -pi and pi, with the negative real axis at +pi. Zero has no
  // direction and gives NoDataValue, not 0.
  const struct { TComplex Z; Double Arg; } Cases[] = {
      {{0, 0}, NoDataValue}, {{-1, 0}, ComplexPi},       {{0, -2}, -ComplexPi / 2},   {{0, 3}, ComplexPi / 2},
      {{2, 0}, 0},           {{1, 1}, ComplexPi / 4},    {{-1, 1}, 3 * ComplexPi / 4}, {{-1, -1}, -3 * ComplexPi / 4}};
  for (const auto& C : Cases)
    EXPECT_DOUBLE_EQ(ComplexArg(C.Z), C.Arg) << "(" << C.Z.Re << ", " << C.Z.Im << ")";
}

TEST(ComplexRoots, PrincipalRootAndTheRealRootOfNegatives) {
  // Roots have a real part of 0 or more: (1 - 2i) squared is -3 - 4i. A negative real is the
  // exception to the usual root: -4 gives 2, the root of its absolute value, not 2i.
  const struct { TComplex Z, Root; } Cases[] = {
      {{0, 2}, {1, 1}}, {{-4, 0}, {2, 0}}, {{0, 0}, {0, 0}},
      {{3, 4}, {2, 1}}, {{-3, -4}, {1, -2}}, {{0, -2}, {1, -1}}};
  for (const auto& C : Cases)
    ExpectComplexNear(ComplexSqrt(C.Z), C.Root,
                      "sqrt(" + std::to_string(C.Z.Re) + ", " + std::to_string(C.Z.Im) + ")");
  // The degree comes first and the radicand second, whereas ComplexPower takes the base first.
  ExpectComplexNear(ComplexRoot({3, 0}, {8, 0}), {2, 0}, "cube root of 8");
  ExpectComplexNear(ComplexPower({2, 0}, {3, 0}), {8, 0}, "2^3");
  // Zero has no logarithm, so a power formed as exp(w ln z) needs a case of its own to give 0
  // here.
  ExpectComplexNear(ComplexPower({0, 0}, {3, 0}), {0, 0}, "0^3");
}

TEST(ComplexArithmetic, DivisionsExpAndLog) {
  ExpectComplexNear(RealDivComplex({0, 0}, 0), {1, 0}, "0 / (0, 0)");
  // The divisor is the first argument: 4 / 2i = -2i. A zero divided by zero is defined as 1, here
  // and in ComplexDivReal.
  ExpectComplexNear(RealDivComplex({0, 2}, 4), {0, -2}, "4 / 2i");
  ExpectComplexNear(ComplexDivReal({6, 3}, 3), {2, 1}, "(6, 3) / 3");
  ExpectComplexNear(ComplexDivReal({0, 0}, 0), {1, 0}, "(0, 0) / 0");
  ExpectComplexNear(ComplexExp({0, ComplexPi}), {-1, 0}, "exp(i pi)");
  ExpectComplexNear(ComplexLn({0, 1}), {0, ComplexPi / 2}, "ln i");
  // ComplexLn takes argument 0 on the negative real axis where ComplexArg gives pi, so only ln|z|
  // is left: ln 1 = 0. This agrees with the square root of -4 being 2.
  ExpectComplexNear(ComplexLn({-1, 0}), {0, 0}, "ln -1 takes argument 0");
  ExpectComplexNear(ComplexMul({1, 2}, {3, -1}), {5, 5}, "(1 + 2i)(3 - i)");
}

TEST(PointGeometry, TriangleAreaIgnoresOrientation) {
  EXPECT_DOUBLE_EQ(TriangleArea({0, 0}, {4, 0}, {0, 3}), 6);
  EXPECT_DOUBLE_EQ(TriangleArea({0, 0}, {0, 3}, {4, 0}), 6);
  EXPECT_DOUBLE_EQ(TriangleArea({1, 1}, {2, 2}, {3, 3}), 0);
  EXPECT_DOUBLE_EQ(PointDistance({1, 1}, {4, 5}), 5);
}

TEST(SortXY, CompanionsMoveWithTheirKeys) {
  const struct { arofdoubleM Xs; } Cases[] = {
      {{1, 2, 3, 4, 5, 6}}, {{6, 5, 4, 3, 2, 1}}, {{3, 1, 6, 2, 5, 4}}, {{2, 2, 1, 3, 1, 0}}};
  for (const auto& C : Cases) {
    arofdoubleM X = C.Xs, Y(X.size()), D(X.size());
    // Both companions are computed from the key, so after the sort each can be checked from its
    // neighbour in X alone. Equal keys get equal companions, which leaves the order of ties open.
    for (size_t I = 0; I < X.size(); ++I) Y[I] = 10 * X[I], D[I] = -X[I];
    SortXYD(X, Y, D, static_cast<Integer>(X.size()));
    EXPECT_TRUE(std::is_sorted(X.begin(), X.end()));
    for (size_t I = 0; I < X.size(); ++I) {
      EXPECT_EQ(Y[I], 10 * X[I]);
      EXPECT_EQ(D[I], -X[I]);
    }
  }
  // Y holds one value where the count asks for two, which must raise an error and not read past
  // the end.
  arofdoubleM X = {1, 2}, Y = {1};
  EXPECT_THROW(SortXY(X, Y, 2), ERangeError);
}

// The points are passed as y before x, last point first, followed by the abscissa: 9, 3 is the
// point (3, 9).
TEST(ParabolaSlope, DerivativeOfTheParabolaThroughThreePoints) {
  // y = x^2 through (0, 0), (1, 1), (3, 9): slope 2x.
  EXPECT_NEAR(ParabolaSlope(9, 3, 1, 1, 0, 0, 1.5), 3, 1e-12);
  EXPECT_NEAR(ParabolaSlope(9, 3, 1, 1, 0, 0, 0), 0, 1e-12);
}

TEST(AkimaSpline, ReproducesLinesAndEvenlySpacedParabolas) {
  const arofdoubleM Xs = {0, 1, 2, 3, 4, 5, 6};
  arofdoubleM Line(Xs.size()), Square(Xs.size());
  for (size_t I = 0; I < Xs.size(); ++I) Line[I] = 2 * Xs[I] + 1, Square[I] = Xs[I] * Xs[I];
  const arofdoubleM L = BuildAkimaSpline(Xs, Line, 7);
  const arofdoubleM S = BuildAkimaSpline(Xs, Square, 7);
  // The array describes itself: entry 0 holds its whole length, 5 * 7 - 1 = 34, and entry 2 the
  // number of points.
  ASSERT_EQ(L.size(), 34u);  // 5n - 1
  EXPECT_EQ(L[0], 34);
  EXPECT_EQ(L[2], 7);
  // Inside, on the knots and beyond both ends (the end cubics go on).
  for (Double X : {-1.0, 0.0, 0.3, 1.0, 2.5, 3.75, 5.5, 6.0, 7.5}) {
    EXPECT_NEAR(EvaluateAkimaSpline(L, X), 2 * X + 1, 1e-12) << X;
    EXPECT_NEAR(EvaluateAkimaSpline(S, X), X * X, 1e-11) << X;
  }
}

TEST(AkimaSpline, FlatRunStaysFlatBeforeASteepRise) {
  // Akima's own example: no overshoot where the data are level.
  const arofdoubleM Xs = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const arofdoubleM Ys = {10, 10, 10, 10, 10, 10, 10.5, 15, 50, 60, 85};
  const arofdoubleM S = BuildAkimaSpline(Xs, Ys, 11);
  // Steps of 0.125 are exact in binary, so X reaches 5 itself and the last level knot is tested
  // too.
  for (Double X = 0; X <= 5; X += 0.125) EXPECT_NEAR(EvaluateAkimaSpline(S, X), 10, 1e-12) << X;
  for (size_t I = 0; I < Xs.size(); ++I) EXPECT_NEAR(EvaluateAkimaSpline(S, Xs[I]), Ys[I], 1e-12);
  // Between 8 and 9 the curve stays between its knots' values.
  for (Double X = 8; X <= 9; X += 0.125) {
    EXPECT_GE(EvaluateAkimaSpline(S, X), 50 - 1e-9);
    EXPECT_LE(EvaluateAkimaSpline(S, X), 60 + 1e-9);
  }
}

TEST(AkimaSpline, OrderOfThePointsDoesNotMatter) {
  const arofdoubleM Xs = {0, 1, 2, 3.5, 4, 6}, Ys = {1, 3, 2, 5, 4, 4.5};
  const arofdoubleM Sorted = BuildAkimaSpline(Xs, Ys, 6);
  const arofdoubleM Reversed =
      BuildAkimaSpline(arofdoubleM(Xs.rbegin(), Xs.rend()), arofdoubleM(Ys.rbegin(), Ys.rend()), 6);
  const arofdoubleM Shuffled = BuildAkimaSpline({3.5, 0, 6, 2, 4, 1}, {5, 1, 4.5, 2, 4, 3}, 6);
  // Equality is exact, without a tolerance: the points have to be in order before any arithmetic
  // is done on them, or rounding could differ.
  EXPECT_EQ(Reversed, Sorted);
  EXPECT_EQ(Shuffled, Sorted);
}

TEST(AkimaSpline, FewerThanFivePointsFailTheAssertion) {
  // Caught by hand because the message is checked as well as the type.
  try {
    BuildAkimaSpline({0, 1, 2, 3}, {0, 1, 2, 3}, 4);
    FAIL() << "no assertion";
  } catch (const EAssertionFailed& E) {
    EXPECT_NE(E.Message().find("BuildAkimaSpline: N<5!"), std::string::npos) << E.Message();
  }
  EXPECT_THROW(BuildAkimaSpline({0, 1, 2, 3}, {0, 1, 2, 3, 4}, 5), ERangeError);
  EXPECT_THROW(EvaluateAkimaSpline({}, 1), ERangeError);
  // The header promises 34 entries and 7 points, but only five entries are there.
  EXPECT_THROW(EvaluateAkimaSpline({34, 3, 7, 0, 1}, 1), ERangeError);
}

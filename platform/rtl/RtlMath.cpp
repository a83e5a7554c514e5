/*
 * Rounds, converts and compares reals, wraps the C++ math functions and draws random numbers.
 * Conversions first make the value a whole real and cast it only after a range check, since
 * casting an out-of-range real to an integer is undefined in C++. The random draws advance the one
 * shared RandSeed through NextSeed, so a sequence depends on the order of the calls.
 */
#include "platform/rtl/RtlMath.h"

#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr Int64 IndefiniteInt64 = std::numeric_limits<Int64>::min();
constexpr Integer IndefiniteInteger = std::numeric_limits<Integer>::min();
// Two to the 63rd: the first value above the Int64 range, exact as a double.
constexpr Double TwoTo63 = 9223372036854775808.0;
constexpr Double DoubleResolution = 1E-15 * 1000;

// The upper bound is exclusive because 2^63 itself does not fit, while -2^63 does. NaN fails the
// comparisons and so counts as not fitting.
bool FitsInt64(Double X) { return X >= -TwoTo63 && X < TwoTo63; }

// Nearest integer as a real, halves to even, whatever the rounding mode.
Double RoundHalfEven(Double X) {
  if (!std::isfinite(X)) return X;
  const Double T = std::trunc(X);
  const Double Diff = X - T;  // exact: |Diff| < 1 and shares X's exponent range
  if (std::fabs(Diff) < 0.5) return T;
  if (std::fabs(Diff) > 0.5) return T + (X < 0 ? -1 : 1);
  // A tie goes to the even neighbour: 2.5 has T = 2 and stays there, 3.5 has T = 3 and steps away
  // from zero to 4.
  return std::fmod(T, 2.0) == 0 ? T : T + (X < 0 ? -1 : 1);
}

Integer ToInteger(Double X) {
  // The test is negated as a whole so that NaN, which fails both comparisons, also gives the
  // indefinite value.
  if (!(X >= -2147483648.0 && X < 2147483648.0)) return IndefiniteInteger;
  return static_cast<Integer>(X);
}

Cardinal NextSeed() {
  // Unsigned arithmetic wraps modulo 2^32, where signed overflow would be undefined.
  const Cardinal Seed = static_cast<Cardinal>(RandSeed) * 134775813u + 1u;
  RandSeed = static_cast<Integer>(Seed);
  return Seed;
}

}  // namespace

Integer RandSeed = 0;

Int64 Round(Double Value) {
  const Double R = RoundHalfEven(Value);
  return FitsInt64(R) ? static_cast<Int64>(R) : IndefiniteInt64;
}

Integer RoundInt(Double Value) { return ToInteger(RoundHalfEven(Value)); }

Integer RoundIntClamped(Double Value) {
  // NaN needs its own answer, as clamping cannot bring it into range.
  if (std::isnan(Value)) return 0;
  return ToInteger(RoundHalfEven(std::clamp(Value, -2147483000.0, 2147483000.0)));
}

Integer RoundIntChecked(Double Value, const char* What) {
  const Double R = RoundHalfEven(Value);
  if (!(R >= -2147483648.0 && R < 2147483648.0)) throw ERangeError(std::string("Range check error") + What);
  return static_cast<Integer>(R);
}

Int64 Trunc(Double Value) {
  const Double T = std::trunc(Value);
  return FitsInt64(T) ? static_cast<Int64>(T) : IndefiniteInt64;
}

Double Frac(Double Value) { return Value - std::trunc(Value); }
Double Int(Double Value) { return std::trunc(Value); }
Integer Floor(Double Value) { return ToInteger(std::floor(Value)); }
Integer Ceil(Double Value) { return ToInteger(std::ceil(Value)); }

Integer MulDiv(Integer Number, Integer Numerator, Integer Denominator) {
  if (Denominator == 0) return -1;
  const Int64 Product = Int64(Number) * Numerator;
  const bool Negative = (Product < 0) != (Denominator < 0);
  const UInt64 P = Product < 0 ? UInt64(0) - UInt64(Product) : UInt64(Product);
  const UInt64 D = Denominator < 0 ? UInt64(0) - UInt64(Int64(Denominator)) : UInt64(Denominator);
  // Adding half the divisor to the magnitude rounds halves away from zero: 7 * 1 / 2 gives (7 + 1)
  // / 2 = 4, and -7 gives -4 once the sign is put back.
  const UInt64 Q = (P + D / 2) / D;
  // A negative result may reach 2^31 in magnitude, a positive one only 2^31 - 1.
  if (Q > (Negative ? UInt64(1) << 31 : (UInt64(1) << 31) - 1)) return -1;
  return Negative ? static_cast<Integer>(-static_cast<Int64>(Q)) : static_cast<Integer>(Q);
}

Double Power(Double Base, Double Exponent) { return std::pow(Base, Exponent); }
Double IntPower(Double Base, Integer Exponent) { return std::pow(Base, Exponent); }
Double Log10(Double X) { return std::log10(X); }
Double Log2(Double X) { return std::log2(X); }
Double LogN(Double Base, Double X) { return std::log(X) / std::log(Base); }
Double Ln(Double X) { return std::log(X); }
Double Exp(Double X) { return std::exp(X); }
Double ArcTan2(Double Y, Double X) { return std::atan2(Y, X); }
Double ArcSin(Double X) { return std::asin(X); }
Double ArcCos(Double X) { return std::acos(X); }
Double Tan(Double X) { return std::tan(X); }
Double Cotan(Double X) { return 1 / std::tan(X); }
Double Hypot(Double X, Double Y) { return std::hypot(X, Y); }
Double DegToRad(Double Degrees) { return Degrees * (std::numbers::pi / 180); }
Double RadToDeg(Double Radians) { return Radians * (180 / std::numbers::pi); }

void SinCos(Double Theta, Double& Sin, Double& Cos) {
  Sin = std::sin(Theta);
  Cos = std::cos(Theta);
}

template <typename T>
static TValueSign SignOf(T Value) {
  // NaN fails both comparisons and gives ZeroValue.
  return Value < 0 ? NegativeValue : Value > 0 ? PositiveValue : ZeroValue;
}
TValueSign Sign(Integer Value) { return SignOf(Value); }
TValueSign Sign(Int64 Value) { return SignOf(Value); }
TValueSign Sign(Double Value) { return SignOf(Value); }
Double SignNotZero(Double Value) { return Value >= 0 ? 1.0 : -1.0; }

bool IsNan(Double Value) { return std::isnan(Value); }
bool IsInfinite(Double Value) { return std::isinf(Value); }

bool SameValue(Double A, Double B, Double Epsilon) {
  // The default tolerance grows with the values: about 1E-6 for two numbers near 1E6, but never
  // below 1E-12.
  if (Epsilon == 0)
    Epsilon = std::max(std::min(std::fabs(A), std::fabs(B)) * DoubleResolution, DoubleResolution);
  return A > B ? (A - B) <= Epsilon : (B - A) <= Epsilon;
}

bool IsZero(Double A, Double Epsilon) {
  if (Epsilon == 0) Epsilon = DoubleResolution;
  return std::fabs(A) <= Epsilon;
}

Double RoundTo(Double Value, Integer Digits) {
  const Double Factor = std::pow(10.0, Digits);
  // With Digits 2, 1250 becomes 12.5, rounds to 12 and gives 1200; SimpleRoundTo gives 1300.
  return RoundHalfEven(Value / Factor) * Factor;
}

Double SimpleRoundTo(Double Value, Integer Digits) {
  const Double Factor = std::pow(10.0, Digits);
  const Double Scaled = Value / Factor;
  return (Value < 0 ? std::trunc(Scaled - 0.5) : std::trunc(Scaled + 0.5)) * Factor;
}

Double Random() { return static_cast<Double>(NextSeed()) / 4294967296.0; }

Integer Random(Integer Range) {
  // The seed advances even when Range is not positive, so such a call still uses up one draw.
  const Cardinal Seed = NextSeed();
  if (Range <= 0) return 0;
  // The product is below 2^32 * Range, so its high half stays below Range: a seed of 2^31 with
  // Range 10 gives 5.
  return static_cast<Integer>((UInt64(Seed) * static_cast<Cardinal>(Range)) >> 32);
}

Integer RandomRange(Integer AFrom, Integer ATo) {
  // The span needs 64 bits, as the bounds can lie up to 2^32 - 1 apart. Equal bounds give a span
  // of 0, and so Low.
  const Int64 Span = ATo > AFrom ? Int64(ATo) - AFrom : Int64(AFrom) - ATo;
  const Integer Low = AFrom < ATo ? AFrom : ATo;
  if (Span > std::numeric_limits<Integer>::max()) return Low;  // no such range in the callers
  return Low + Random(static_cast<Integer>(Span));
}

void Randomize() {
  const auto Ticks = std::chrono::system_clock::now().time_since_epoch().count();
  // Folds the high half of the tick count into the low half, so that both affect the seed.
  RandSeed = static_cast<Integer>(static_cast<Cardinal>(static_cast<UInt64>(Ticks) ^
                                                        (static_cast<UInt64>(Ticks) >> 32)));
}

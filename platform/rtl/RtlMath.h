#pragma once
// The run time's arithmetic and math routines, and its random generator.
//
// Floating-point exceptions stay masked for the whole run, the IEEE default
// on this platform, and nothing here unmasks them: a division by zero gives
// an infinity and an invalid operation (0/0, Ln(-1), ArcSin(2)) a NaN, never
// an exception. Conversions to integers of NaN or of values out of range give
// the processor's "integer indefinite" (the lowest value of the result type),
// as the masked conversion did.
#include "platform/rtl/Types.h"

#include <cmath>

// Rounds to the nearest integer, halves to even: Round(2.5) = 2, Round(3.5) = 4.
Int64 Round(Double Value);
// Drops the fraction: Trunc(-2.7) = -2.
Int64 Trunc(Double Value);
// Round to a 32-bit integer, halves to even, in the three ways drawing and
// settings code needs: RoundInt gives the integer indefinite (the lowest
// Integer) for NaN and values outside the Integer range, as the processor's
// masked conversion did; RoundIntClamped gives 0 for NaN and keeps values
// within +-2147483000, so that a coordinate far off stays drawable;
// RoundIntChecked raises ERangeError "Range check error<What>" instead.
Integer RoundInt(Double Value);
Integer RoundIntClamped(Double Value);
Integer RoundIntChecked(Double Value, const char* What);
// The whole number nearest to Value as a real, the same bit for bit as
// std::nearbyint in the default rounding mode (halves to even) and as
// std::round (halves away from zero), signed zeros, infinities and NaN
// included, without a call into the math library: drawing rounds millions of
// points. Below 2^52 adding and taking away 2^52 leaves the rounded value;
// from there on every real is whole already.
inline Double WholeHalfEven(Double Value) {
  constexpr Double Whole = 4503599627370496.0;  // 2^52
  const Double A = std::fabs(Value);
  if (!(A < Whole)) return Value;
  return std::copysign(A + Whole - Whole, Value);
}
inline Double WholeHalfAway(Double Value) {
  constexpr Double Whole = 4503599627370496.0;
  const Double A = std::fabs(Value);
  if (!(A < Whole)) return Value;
  Double R = A + Whole - Whole;
  if (R - A == -0.5) R += 1;  // a half taken down to even goes up instead
  return std::copysign(R, Value);
}
// The fraction with the value's sign, and the integer part as a real.
Double Frac(Double Value);
Double Int(Double Value);
// Towards minus / plus infinity.
Integer Floor(Double Value);
Integer Ceil(Double Value);

// Number * Numerator / Denominator through 64 bits, rounded half away from
// zero; -1 when Denominator is 0 or the result does not fit, as the OS does.
Integer MulDiv(Integer Number, Integer Numerator, Integer Denominator);

Double Power(Double Base, Double Exponent);
Double IntPower(Double Base, Integer Exponent);
Double Log10(Double X);
Double Log2(Double X);
Double LogN(Double Base, Double X);
Double Ln(Double X);
Double Exp(Double X);
Double ArcTan2(Double Y, Double X);
Double ArcSin(Double X);
Double ArcCos(Double X);
Double Tan(Double X);
Double Cotan(Double X);
Double Hypot(Double X, Double Y);
Double DegToRad(Double Degrees);
Double RadToDeg(Double Radians);
void SinCos(Double Theta, Double& Sin, Double& Cos);

inline Integer Sqr(Integer X) { return X * X; }
inline Int64 Sqr(Int64 X) { return X * X; }
inline Double Sqr(Double X) { return X * X; }

// As the run time's: Max(A, B) is A only when A > B, so a NaN in A gives B.
inline Integer Max(Integer A, Integer B) { return A > B ? A : B; }
inline Int64 Max(Int64 A, Int64 B) { return A > B ? A : B; }
inline Cardinal Max(Cardinal A, Cardinal B) { return A > B ? A : B; }
inline UInt64 Max(UInt64 A, UInt64 B) { return A > B ? A : B; }
inline Single Max(Single A, Single B) { return A > B ? A : B; }
inline Double Max(Double A, Double B) { return A > B ? A : B; }
inline Extended Max(Extended A, Extended B) { return A > B ? A : B; }
inline Integer Min(Integer A, Integer B) { return A < B ? A : B; }
inline Int64 Min(Int64 A, Int64 B) { return A < B ? A : B; }
inline Cardinal Min(Cardinal A, Cardinal B) { return A < B ? A : B; }
inline UInt64 Min(UInt64 A, UInt64 B) { return A < B ? A : B; }
inline Single Min(Single A, Single B) { return A < B ? A : B; }
inline Double Min(Double A, Double B) { return A < B ? A : B; }
inline Extended Min(Extended A, Extended B) { return A < B ? A : B; }

using TValueSign = Integer;
constexpr TValueSign NegativeValue = -1;
constexpr TValueSign ZeroValue = 0;
constexpr TValueSign PositiveValue = 1;
TValueSign Sign(Integer Value);
TValueSign Sign(Int64 Value);
TValueSign Sign(Double Value);
// 1 for zero and positive values, -1 for negative ones: a direction that is
// never zero.
Double SignNotZero(Double Value);

inline bool InRange(Integer Value, Integer AMin, Integer AMax) {
  return Value >= AMin && Value <= AMax;
}
inline bool InRange(Int64 Value, Int64 AMin, Int64 AMax) { return Value >= AMin && Value <= AMax; }
inline bool InRange(Double Value, Double AMin, Double AMax) {
  return Value >= AMin && Value <= AMax;
}
inline Integer EnsureRange(Integer Value, Integer AMin, Integer AMax) {
  return Value < AMin ? AMin : Value > AMax ? AMax : Value;
}
inline Int64 EnsureRange(Int64 Value, Int64 AMin, Int64 AMax) {
  return Value < AMin ? AMin : Value > AMax ? AMax : Value;
}
inline Double EnsureRange(Double Value, Double AMin, Double AMax) {
  return Value < AMin ? AMin : Value > AMax ? AMax : Value;
}

bool IsNan(Double Value);
bool IsInfinite(Double Value);
// Equal within Epsilon; Epsilon 0 means a relative 1E-12 of the smaller
// magnitude (at least 1E-12).
bool SameValue(Double A, Double B, Double Epsilon = 0);
// |A| <= Epsilon; Epsilon 0 means 1E-12.
bool IsZero(Double A, Double Epsilon = 0);

// Rounds to a power of ten, 10^Digits (Digits -2: hundredths).
// RoundTo halves to even, SimpleRoundTo halves away from zero.
Double RoundTo(Double Value, Integer Digits);
Double SimpleRoundTo(Double Value, Integer Digits = -2);

// The run time's generator: RandSeed := RandSeed * 134775813 + 1 (mod 2^32)
// before each draw, so a seeded sequence is the same as the old program's.
extern Integer RandSeed;
// A real in [0, 1): the new seed as unsigned divided by 2^32.
Double Random();
// An integer in [0, Range): the high 32 bits of new seed (unsigned) * Range;
// 0 when Range <= 0.
Integer Random(Integer Range);
// An integer in [min(From, To), max(From, To)).
Integer RandomRange(Integer AFrom, Integer ATo);
// Seeds the generator from the clock.
void Randomize();

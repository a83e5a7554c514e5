#pragma once
// The numerics every application unit uses: number text (a comma is accepted
// as the decimal point), splitting lines into numbers and words, array
// routines that skip NoDataValue, table interpolation, colour ramps, complex
// arithmetic and point geometry, and Akima splines packed into a flat array.
// Plain functions without state.
#include "survey/DataConfig.h"

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

// ---- Number text -----------------------------------------------------------

// Reads Text as TextToNumber does, without bounds: false when it is no
// number (a text that reads as NoDataValue is a number here).
bool TryTextToNumber(std::string_view Text, Double& Value);

// Splits Line into its blank- or tab-separated tokens as TextToStringArray
// does and reads token I, for each I below Count with Wanted[I] set, into
// Fields[I] as TextToNumber reads it (NoDataValue when it is no number):
// splitting a row and reading its fields in one pass. Returns the number of
// tokens, counting no further than Count + 1.
size_t ReadNumberFields(std::string_view Line, const char* Wanted, Double* Fields, size_t Count);

// Reads one decimal number (optional sign, digits, point, exponent) after the
// first "," is replaced by "." and every minus sign U+2212 by "-"; blanks and
// tabs around it are allowed, anything else fails. Returns NoDataValue when the text is no number, when it does not
// fit a double, or when it fails a bound: a non-zero Lower needs value > Lower
// (>= when Inclusive), a non-zero Upper value < Upper (<= when Inclusive);
// equal bounds test nothing.
Double TextToNumber(std::string_view Text, bool Inclusive = true, Double Lower = 0.0,
                    Double Upper = 0.0);

// "*" for NoDataValue (and for a non-finite value); an integral value without
// decimals; otherwise fixed-point with Digits decimals, plus with Adaptive one
// more for |value| >= 1, or ceil(|log10 |value||) more below 1. Halves of the
// last decimal round away from zero. The decimal point is always ".".
std::string NumberToText(Double Value, Integer Digits, bool Adaptive);

// Prefix, then the entries separated by one blank.
std::string IntArrayToText(const arofintM& Values, std::string_view Prefix);
std::string DoubleArrayToText(const arofdoubleM& Values, std::string_view Prefix, Integer Digits,
                              bool Adaptive);

// The blank- or tab-separated tokens of Text without the first Skip tokens.
arofstrM TextToStringArray(std::string_view Text, Integer Skip);
// The tokens that read as numbers (as TextToNumber), skipping the first Skip
// tokens whether they are numbers or not.
arofdoubleM TextToDoubleArray(std::string_view Text, Integer Skip);
// The first token from Skip on that TextToDoubleArray drops before it has
// read Used numbers ("" when there is none): a reader that takes the first
// Used numbers by their place in a line tells the user of it, instead of
// taking the numbers after it one place early (or one too few).
std::string_view FirstNonNumberToken(std::string_view Text, Integer Skip,
                                     size_t Used = std::numeric_limits<size_t>::max());
// As TextToDoubleArray, each value rounded (halves to even); values outside
// the Integer range are dropped like other tokens that are no integer.
arofintM TextToIntArray(std::string_view Text, Integer Skip);

// ---- Arrays ----------------------------------------------------------------

void FillDoubleArray(arofdoubleM& Values, Double X);
void FillIntArray(arofintM& Values, Integer X);
void FillByteArray(std::vector<Byte>& Values, Byte X);
void FillComplexArray(arofcomplexM& Values, TComplex Z);

arofdoubleM CopyDoubleArray(const arofdoubleM& Values);
arofintM CopyIntArray(const arofintM& Values);
arofcomplexM CopyComplexArray(const arofcomplexM& Values);

// A copy without entry Index (0-based); an index past the end removes the
// last entry. ERangeError for a negative index.
arofcomplexM DeleteComplexAt(const arofcomplexM& Values, Integer Index);

arofdoubleM ExpOfArray(const arofdoubleM& Values);

void SwapDoubles(Double& A, Double& B);
void SwapIntegers(Integer& A, Integer& B);
void SwapComplex(TComplex& A, TComplex& B);

// Over the entries that are not NoDataValue.
Integer CountValidValues(const arofdoubleM& Values);
Double SumOfValidValues(const arofdoubleM& Values);    // 0 for none
Double MeanOfValidValues(const arofdoubleM& Values);   // NoDataValue for none

// Mode 0: largest; 1: largest positive; 2: most negative. -1e20 when mode 0
// or 1 finds nothing, 1e20 when mode 2 finds nothing, 0 for other modes.
Double MaxOfArray(const arofdoubleM& Values, Integer Mode);
// Mode 0: smallest (1e20 when none); 1: smallest positive (-1e20 when none);
// 2: the negative entry closest to zero (1e20 when none); 0 for other modes.
Double MinOfArray(const arofdoubleM& Values, Integer Mode);

// y0 + (x - x0) / (x1 - x0) * (y1 - y0); y0 when x1 = x0.
Double LinearInterpolate(Double Y1, Double Y0, Double X1, Double X0, Double X);

// Linear interpolation in an increasing table, clamped to the first and last
// Ys outside it; the first i with x <= xs[i] decides. ERangeError for an empty
// table or fewer Ys than Xs.
Double InterpolateInTable(const arofdoubleM& Xs, const arofdoubleM& Ys, Double X);

// ---- Colour ramps ----------------------------------------------------------

// Count + 1 colours spread linearly (per channel, rounded) over the N + 1 key
// colours Keys[0..N]; with N >= Count the first Count + 1 keys are copied.
// System colours (0xFF0000nn) are resolved to RGB first.
arofintM SpreadPaletteColors(Integer Count, const arofintM& Keys, Integer N);

// ---- Complex values and points ---------------------------------------------

inline TComplex MakeComplex(Double Re, Double Im) { return {Re, Im}; }
inline Double ComplexAbs(TComplex Z) { return std::sqrt(Z.Re * Z.Re + Z.Im * Z.Im); }
// In (-pi, pi]; NoDataValue for 0.
Double ComplexArg(TComplex Z);
inline TComplex ComplexNeg(TComplex Z) { return {-Z.Re, -Z.Im}; }
inline TComplex ComplexAdd(TComplex Z, TComplex W) { return {Z.Re + W.Re, Z.Im + W.Im}; }
inline TComplex ComplexSub(TComplex Z, TComplex W) { return {Z.Re - W.Re, Z.Im - W.Im}; }
inline TComplex ComplexMul(TComplex Z, TComplex W) {
  return {Z.Re * W.Re - Z.Im * W.Im, Z.Re * W.Im + Z.Im * W.Re};
}
inline TComplex ComplexAddReal(TComplex Z, Double X) { return {Z.Re + X, Z.Im}; }
inline TComplex ComplexSubReal(TComplex Z, Double X) { return {Z.Re - X, Z.Im}; }
inline TComplex ComplexScale(TComplex Z, Double X) { return {X * Z.Re, X * Z.Im}; }
inline TComplex ComplexScaleBy(TComplex Z, Double X) { return {X * Z.Re, X * Z.Im}; }
// X / Z; (1, 0) when Z = (X, 0), so 0 / 0 gives 1.
TComplex RealDivComplex(TComplex Z, Double X);
// Z / X; (1, 0) when Z = (X, 0).
TComplex ComplexDivReal(TComplex Z, Double X);
TComplex ComplexExp(TComplex Z);
// (ln |z|, arg z); the argument is 0 for every real z, negative ones included.
TComplex ComplexLn(TComplex Z);
// exp(W ln Z); Z itself when Z = 0.
TComplex ComplexPower(TComplex Z, TComplex W);
inline TComplex ComplexSquare(TComplex Z) { return ComplexMul(Z, Z); }
// The N-th root, N given as a complex value: ComplexPower(Z, 1 / N).
TComplex ComplexRoot(TComplex N, TComplex Z);
// The principal root; the root of a negative real number comes out real.
TComplex ComplexSqrt(TComplex Z);

// Distance between two points.
inline Double PointDistance(TComplex A, TComplex B) { return ComplexAbs(ComplexSub(B, A)); }
// Area of the triangle a, b, c (never negative).
Double TriangleArea(TComplex A, TComplex B, TComplex C);

// ---- Akima splines ---------------------------------------------------------
// Packed spline of n knots, 5n - 1 doubles: [0] length, [1] degree 3, [2] n,
// [3 .. n+2] knots ascending, then per interval i the coefficients c0..c3 of
// c0 + c1 t + c2 t^2 + c3 t^3, t = x - knot i.

// Sorts Xs[0..N-1] ascending in place, moving the companions along (not stable).
// ERangeError when an array is shorter than N.
void SortXY(arofdoubleM& Xs, arofdoubleM& Ys, Integer N);
void SortXYD(arofdoubleM& Xs, arofdoubleM& Ys, arofdoubleM& Ds, Integer N);

// Slope at X of the parabola through (x0, y0), (x1, y1), (x2, y2).
Double ParabolaSlope(Double Y2, Double X2, Double Y1, Double X1, Double Y0, Double X0, Double X);

// Packs knots Xs, values Ys and knot slopes Ds (sorted copies) into a spline.
arofdoubleM PackAkimaSpline(const arofdoubleM& Xs, const arofdoubleM& Ys, const arofdoubleM& Ds,
                            Integer N);

// The Akima spline through the first N points; EAssertionFailed
// "BuildAkimaSpline: N<5!" for fewer than 5.
arofdoubleM BuildAkimaSpline(const arofdoubleM& Xs, const arofdoubleM& Ys, Integer N);

// The spline's value at X; outside the knots the end intervals' cubics go on.
// ERangeError for an array that is not a packed spline.
Double EvaluateAkimaSpline(const arofdoubleM& Packed, Double X);

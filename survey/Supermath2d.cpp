// Number text, arrays, table interpolation and colour ramps.
#include "survey/Supermath2d.h"

#include "platform/graphics/Colors.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FloatText.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace {

bool IsBlank(char C) { return C == ' ' || C == '\t'; }

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// Checks the decimal grammar, so that the library's extras ("inf", "nan",
// hexadecimal) are refused: [sign] (digits [. digits] | . digits) [e [sign] digits].
bool IsDecimalText(std::string_view S) {
  size_t I = 0;
  if (I < S.size() && (S[I] == '+' || S[I] == '-')) ++I;
  size_t Mantissa = 0;
  while (I < S.size() && IsDigit(S[I])) ++I, ++Mantissa;
  if (I < S.size() && S[I] == '.') {
    ++I;
    while (I < S.size() && IsDigit(S[I])) ++I, ++Mantissa;
  }
  if (Mantissa == 0) return false;
  if (I < S.size() && (S[I] == 'e' || S[I] == 'E')) {
    ++I;
    if (I < S.size() && (S[I] == '+' || S[I] == '-')) ++I;
    size_t Exponent = 0;
    while (I < S.size() && IsDigit(S[I])) ++I, ++Exponent;
    if (Exponent == 0) return false;
  }
  return I == S.size();
}

// Converts decimal text (grammar already checked, "," already replaced).
// False when the value does not fit a double; an underflow gives 0 or a
// subnormal, as the run time's reader does.
bool DecimalToDouble(std::string_view S, Double& Out) {
  return TryTextToFloat(S, Out, ntoPlus);
}

// The plain decimals of survey files ("-2500.04", "1.318972e-04") in one
// pass: at most 19 digits, the point "." or ",", and a value the processor
// gets exactly from its digits with one rounding: a mantissa below 2^53 times
// or divided by a power of ten up to 10^22, both exact doubles, so that the
// one rounding of the product or quotient gives the double nearest to the
// text, as the full reader does. Reads from P to End or the first blank and
// returns where it stopped; null for anything else, which then takes the
// full reader (also for a text that is no number: it decides).
[[gnu::always_inline]] inline const char* ScanPlainDecimal(const char* P, const char* const End, Double& Out) {
  static constexpr Double Powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  constexpr uint64_t ExactMantissa = uint64_t{1} << 53;
  constexpr ptrdiff_t MostDigits = 19;  // any 19 digits fit 64 bits
  const auto Digit = [](char C) { return static_cast<unsigned>(C - '0') < 10; };
  bool Negative = false;
  if (P < End && (*P == '-' || *P == '+')) Negative = *P++ == '-';
  uint64_t Mantissa = 0;
  const char* const Whole = P;
  for (; P < End && Digit(*P); ++P) Mantissa = Mantissa * 10 + static_cast<uint64_t>(*P - '0');
  ptrdiff_t Digits = P - Whole;
  int Scale = 0;  // decimal exponent of the mantissa's last digit
  if (P < End && (*P == '.' || *P == ',')) {
    const char* const Fraction = ++P;
    for (; P < End && Digit(*P); ++P) Mantissa = Mantissa * 10 + static_cast<uint64_t>(*P - '0');
    Scale = -static_cast<int>(P - Fraction);
    Digits += P - Fraction;
  }
  if (Digits == 0 || Digits > MostDigits) return nullptr;
  if (P < End && !IsBlank(*P)) {
    if (*P != 'e' && *P != 'E') return nullptr;
    ++P;
    bool NegativeExponent = false;
    if (P < End && (*P == '-' || *P == '+')) NegativeExponent = *P++ == '-';
    const char* const First = P;
    int Exponent = 0;
    for (; P < End && !IsBlank(*P); ++P) {
      if (!Digit(*P) || P - First >= 4) return nullptr;
      Exponent = Exponent * 10 + (*P - '0');
    }
    if (P == First) return nullptr;
    Scale += NegativeExponent ? -Exponent : Exponent;
  }
  if (Mantissa >= ExactMantissa) return nullptr;
  Double V = static_cast<Double>(Mantissa);
  if (Mantissa == 0 || Scale == 0) {
  } else if (Scale > 0 && Scale <= 22) {
    V *= Powers[Scale];
  } else if (Scale < 0 && Scale >= -22) {
    V /= Powers[-Scale];
  } else {
    return nullptr;
  }
  Out = Negative ? -V : V;
  return P;
}

bool ParsePlainDecimal(std::string_view S, Double& Out) {
  const char* const End = S.data() + S.size();
  Double V = 0.0;
  if (ScanPlainDecimal(S.data(), End, V) != End) return false;
  Out = V;
  return true;
}

// The minus sign U+2212 in UTF-8: what a word processor puts for "-".
constexpr std::string_view UnicodeMinus = "\xE2\x88\x92";

// Reads one number with the first "," taken as the decimal point and a
// U+2212 minus taken as "-": a value pasted from a word processor or a
// typeset table reads as the user sees it.
bool ParseNumber(std::string_view Text, Double& Out) {
  // A plain loop: the tokens are short, most hold no comma and no minus
  // sign of a word processor (whose first byte is 0xE2).
  size_t Special = 0;
  while (Special < Text.size() && Text[Special] != ',' && Text[Special] != '\xE2') ++Special;
  if (Special == Text.size()) return IsDecimalText(Text) && DecimalToDouble(Text, Out);
  char Buffer[128];
  std::string Long;
  char* P = Buffer;
  if (Text.size() > sizeof(Buffer)) {
    Long.resize(Text.size());
    P = Long.data();
  }
  // The copy is never longer than the text.
  size_t N = 0;
  bool Comma = false;
  for (size_t I = 0; I < Text.size(); ++I) {
    if (Text.substr(I, UnicodeMinus.size()) == UnicodeMinus) {
      P[N++] = '-';
      I += UnicodeMinus.size() - 1;
    } else if (Text[I] == ',' && !Comma) {
      P[N++] = '.';
      Comma = true;
    } else {
      P[N++] = Text[I];
    }
  }
  const std::string_view S(P, N);
  return IsDecimalText(S) && DecimalToDouble(S, Out);
}

bool InBounds(Double V, bool Inclusive, Double Lower, Double Upper) {
  if (Lower == Upper) return true;
  if (Lower != 0.0 && !(Inclusive ? V >= Lower : V > Lower)) return false;
  if (Upper != 0.0 && !(Inclusive ? V <= Upper : V < Upper)) return false;
  return true;
}

// Calls Visit(token) for each run of characters other than blank and tab.
template <typename F>
void ForEachToken(std::string_view Text, F&& Visit) {
  size_t I = 0;
  while (I < Text.size()) {
    while (I < Text.size() && IsBlank(Text[I])) ++I;
    if (I >= Text.size()) break;
    size_t Start = I;
    while (I < Text.size() && !IsBlank(Text[I])) ++I;
    Visit(Text.substr(Start, I - Start));
  }
}

// Fixed-point text of a finite value with Decimals decimals. Rounds the
// shortest decimal form of the value half away from zero, so that 2.675
// shows as 2.68, as a user reading the number expects.
std::string FixedText(Double Value, Integer Decimals) {
  char Sci[64];
  auto R = std::to_chars(Sci, Sci + sizeof(Sci), std::fabs(Value), std::chars_format::scientific);
  std::string_view S(Sci, static_cast<size_t>(R.ptr - Sci));
  // S is "d[.ddd]e[+-]xx": collect the digits and the exponent.
  std::string Digits;
  size_t I = 0;
  for (; I < S.size() && S[I] != 'e'; ++I)
    if (IsDigit(S[I])) Digits += S[I];
  Integer Exponent = 0;
  std::from_chars(S.data() + I + 1 + (S[I + 1] == '+' ? 1 : 0), S.data() + S.size(), Exponent);
  // Value = 0.Digits * 10^(Exponent + 1): IntDigits digits stand before the point.
  Integer IntDigits = Exponent + 1;
  const Integer Keep = IntDigits + Decimals;  // digits kept after rounding
  if (Keep < 0) {
    Digits.clear();
  } else if (Keep < static_cast<Integer>(Digits.size())) {
    const bool Up = Digits[static_cast<size_t>(Keep)] >= '5';
    Digits.resize(static_cast<size_t>(Keep));
    if (Up) {
      Integer J = Keep - 1;
      while (J >= 0 && Digits[static_cast<size_t>(J)] == '9') Digits[static_cast<size_t>(J--)] = '0';
      if (J >= 0) {
        ++Digits[static_cast<size_t>(J)];
      } else {
        Digits.insert(Digits.begin(), '1');
        ++IntDigits;
      }
    }
  }
  // Lay the digits out around the point.
  auto DigitAt = [&Digits](Integer K) {
    return (K >= 0 && K < static_cast<Integer>(Digits.size())) ? Digits[static_cast<size_t>(K)] : '0';
  };
  const bool Zero = std::all_of(Digits.begin(), Digits.end(), [](char C) { return C == '0'; });
  std::string Out;
  Out.reserve(static_cast<size_t>(std::max(IntDigits, 1) + Decimals + 2));
  if (Value < 0 && !Zero) Out.push_back('-');
  if (IntDigits <= 0) Out.push_back('0');
  for (Integer K = 0; K < IntDigits; ++K) Out.push_back(DigitAt(K));
  if (Decimals > 0) Out.push_back('.');
  for (Integer K = 0; K < Decimals; ++K) Out.push_back(DigitAt(IntDigits + K));
  return Out;
}

std::string IntegralText(Double Value) {
  if (Value == 0.0) return "0";  // no "-0"
  char Buffer[400];
  auto R = std::to_chars(Buffer, Buffer + sizeof(Buffer), Value, std::chars_format::fixed, 0);
  return std::string(Buffer, R.ptr);
}

}  // namespace

// ---- Number text -----------------------------------------------------------

Double TextToNumber(std::string_view Text, bool Inclusive, Double Lower, Double Upper) {
  Double V = 0.0;
  // Most numbers are plain decimals without blanks around them.
  if (ParsePlainDecimal(Text, V)) return InBounds(V, Inclusive, Lower, Upper) ? V : NoDataValue;
  while (!Text.empty() && IsBlank(Text.front())) Text.remove_prefix(1);
  while (!Text.empty() && IsBlank(Text.back())) Text.remove_suffix(1);
  if (!ParseNumber(Text, V)) return NoDataValue;
  if (!InBounds(V, Inclusive, Lower, Upper)) return NoDataValue;
  return V;
}

bool TryTextToNumber(std::string_view Text, Double& Value) {
  if (ParsePlainDecimal(Text, Value)) return true;
  while (!Text.empty() && IsBlank(Text.front())) Text.remove_prefix(1);
  while (!Text.empty() && IsBlank(Text.back())) Text.remove_suffix(1);
  return ParseNumber(Text, Value);
}

size_t ReadNumberFields(std::string_view Line, const char* Wanted, Double* Fields, size_t Count) {
  const char* P = Line.data();
  const char* const End = P + Line.size();
  size_t Tokens = 0;
  for (;;) {
    while (P < End && IsBlank(*P)) ++P;
    if (P == End) return Tokens;
    if (Tokens == Count) return Tokens + 1;
    if (Wanted[Tokens]) {
      // Most fields are plain decimals, read as they are scanned; the
      // others are taken whole by the full reader.
      const char* const Start = P;
      Double V = 0.0;
      if (const char* Stop = ScanPlainDecimal(Start, End, V)) {
        P = Stop;
      } else {
        while (P < End && !IsBlank(*P)) ++P;
        V = TextToNumber(std::string_view(Start, static_cast<size_t>(P - Start)));
      }
      Fields[Tokens] = V;
    } else {
      while (P < End && !IsBlank(*P)) ++P;
    }
    ++Tokens;
  }
}

std::string NumberToText(Double Value, Integer Digits, bool Adaptive) {
  if (Value == NoDataValue || !std::isfinite(Value)) return "*";
  if (Value == std::nearbyint(Value)) return IntegralText(Value);
  Integer Decimals = std::max<Integer>(Digits, 0);
  if (Adaptive) {
    const Double L = std::log10(std::fabs(Value));
    Decimals += L >= 0 ? 1 : static_cast<Integer>(std::ceil(std::fabs(L)));
  }
  return FixedText(Value, Decimals);
}

std::string IntArrayToText(const arofintM& Values, std::string_view Prefix) {
  std::string Out(Prefix);
  for (size_t I = 0; I < Values.size(); ++I) {
    if (I > 0) Out += ' ';
    Out += std::to_string(Values[I]);
  }
  return Out;
}

std::string DoubleArrayToText(const arofdoubleM& Values, std::string_view Prefix, Integer Digits,
                              bool Adaptive) {
  std::string Out(Prefix);
  for (size_t I = 0; I < Values.size(); ++I) {
    if (I > 0) Out += ' ';
    Out += NumberToText(Values[I], Digits, Adaptive);
  }
  return Out;
}

arofstrM TextToStringArray(std::string_view Text, Integer Skip) {
  arofstrM Out;
  Integer Index = 0;
  ForEachToken(Text, [&](std::string_view Token) {
    if (Index++ >= Skip) Out.emplace_back(Token);
  });
  return Out;
}

arofdoubleM TextToDoubleArray(std::string_view Text, Integer Skip) {
  arofdoubleM Out;
  Integer Index = 0;
  ForEachToken(Text, [&](std::string_view Token) {
    if (Index++ < Skip) return;
    Double V = 0.0;
    if (ParseNumber(Token, V)) Out.push_back(V);
  });
  return Out;
}

std::string_view FirstNonNumberToken(std::string_view Text, Integer Skip, size_t Used) {
  std::string_view Found;
  Integer Index = 0;
  size_t Numbers = 0;
  ForEachToken(Text, [&](std::string_view Token) {
    Double V = 0.0;
    if (Index++ < Skip || !Found.empty() || Numbers >= Used) return;
    if (ParseNumber(Token, V)) ++Numbers;
    else Found = Token;
  });
  return Found;
}

arofintM TextToIntArray(std::string_view Text, Integer Skip) {
  arofintM Out;
  for (Double V : TextToDoubleArray(Text, Skip)) {
    const Double R = std::nearbyint(V);  // the default mode rounds halves to even
    if (R >= static_cast<Double>(std::numeric_limits<Integer>::min()) &&
        R <= static_cast<Double>(std::numeric_limits<Integer>::max()))
      Out.push_back(static_cast<Integer>(R));
  }
  return Out;
}

// ---- Arrays ----------------------------------------------------------------

void FillDoubleArray(arofdoubleM& Values, Double X) { std::fill(Values.begin(), Values.end(), X); }
void FillIntArray(arofintM& Values, Integer X) { std::fill(Values.begin(), Values.end(), X); }
void FillByteArray(std::vector<Byte>& Values, Byte X) { std::fill(Values.begin(), Values.end(), X); }
void FillComplexArray(arofcomplexM& Values, TComplex Z) {
  std::fill(Values.begin(), Values.end(), Z);
}

arofdoubleM CopyDoubleArray(const arofdoubleM& Values) { return Values; }
arofintM CopyIntArray(const arofintM& Values) { return Values; }
arofcomplexM CopyComplexArray(const arofcomplexM& Values) { return Values; }

arofcomplexM DeleteComplexAt(const arofcomplexM& Values, Integer Index) {
  if (Index < 0) throw ERangeError("DeleteComplexAt: index " + std::to_string(Index) + " below 0");
  arofcomplexM Out = Values;
  if (Out.empty()) return Out;
  const size_t At = std::min(static_cast<size_t>(Index), Out.size() - 1);
  Out.erase(Out.begin() + static_cast<std::ptrdiff_t>(At));
  return Out;
}

arofdoubleM ExpOfArray(const arofdoubleM& Values) {
  arofdoubleM Out(Values.size());
  for (size_t I = 0; I < Values.size(); ++I) Out[I] = std::exp(Values[I]);
  return Out;
}

void SwapDoubles(Double& A, Double& B) { std::swap(A, B); }
void SwapIntegers(Integer& A, Integer& B) { std::swap(A, B); }
void SwapComplex(TComplex& A, TComplex& B) { std::swap(A, B); }

Integer CountValidValues(const arofdoubleM& Values) {
  return static_cast<Integer>(std::count_if(Values.begin(), Values.end(),
                                            [](Double V) { return V != NoDataValue; }));
}

Double SumOfValidValues(const arofdoubleM& Values) {
  Double Sum = 0.0;
  for (Double V : Values)
    if (V != NoDataValue) Sum += V;
  return Sum;
}

Double MeanOfValidValues(const arofdoubleM& Values) {
  const Integer Count = CountValidValues(Values);
  return Count == 0 ? NoDataValue : SumOfValidValues(Values) / Count;
}

Double MaxOfArray(const arofdoubleM& Values, Integer Mode) {
  if (Mode < 0 || Mode > 2) return 0.0;
  Double Best = Mode == 2 ? 1e20 : -1e20;
  for (Double V : Values) {
    if (V == NoDataValue) continue;
    if (Mode == 0 && V > Best) Best = V;
    if (Mode == 1 && V > 0 && V > Best) Best = V;
    if (Mode == 2 && V < 0 && V < Best) Best = V;
  }
  return Best;
}

Double MinOfArray(const arofdoubleM& Values, Integer Mode) {
  if (Mode < 0 || Mode > 2) return 0.0;
  bool Found = false;
  Double Best = 0.0;
  for (Double V : Values) {
    if (V == NoDataValue) continue;
    if ((Mode == 1 && V <= 0) || (Mode == 2 && V >= 0)) continue;
    const bool Better = Mode == 2 ? V > Best : V < Best;
    if (!Found || Better) Best = V;
    Found = true;
  }
  if (!Found) return Mode == 1 ? -1e20 : 1e20;
  return Best;
}

Double LinearInterpolate(Double Y1, Double Y0, Double X1, Double X0, Double X) {
  if (X1 == X0) return Y0;
  return Y0 + (X - X0) / (X1 - X0) * (Y1 - Y0);
}

Double InterpolateInTable(const arofdoubleM& Xs, const arofdoubleM& Ys, Double X) {
  if (Xs.empty())
    throw ERangeError("InterpolateInTable: empty table");
  if (Ys.size() < Xs.size())
    throw ERangeError("InterpolateInTable: " + std::to_string(Xs.size()) + " x values but " +
                      std::to_string(Ys.size()) + " y values");
  for (size_t I = 0; I < Xs.size(); ++I) {
    if (X <= Xs[I]) {
      if (I == 0) return Ys[0];
      return LinearInterpolate(Ys[I], Ys[I - 1], Xs[I], Xs[I - 1], X);
    }
  }
  return Ys[Xs.size() - 1];
}

// ---- Colour ramps ----------------------------------------------------------

arofintM SpreadPaletteColors(Integer Count, const arofintM& Keys, Integer N) {
  if (Count < 0) throw ERangeError("SpreadPaletteColors: count " + std::to_string(Count) + " below 0");
  arofintM Out(static_cast<size_t>(Count) + 1, 0);
  if (N >= Count) {
    if (Keys.size() < Out.size())
      throw ERangeError("SpreadPaletteColors: " + std::to_string(Out.size()) + " keys needed, " +
                        std::to_string(Keys.size()) + " given");
    std::copy_n(Keys.begin(), Out.size(), Out.begin());
    return Out;
  }
  if (N < 1) throw ERangeError("SpreadPaletteColors: key high index " + std::to_string(N) + " below 1");
  if (Keys.size() < static_cast<size_t>(N) + 1)
    throw ERangeError("SpreadPaletteColors: " + std::to_string(N + 1) + " keys needed, " +
                      std::to_string(Keys.size()) + " given");
  auto Channel = [](Integer C, Integer Shift) { return static_cast<Double>((C >> Shift) & 0xFF); };
  for (Integer B = 0; B < N; ++B) {
    const Integer From = ColorToRGB(Keys[static_cast<size_t>(B)]);
    const Integer To = ColorToRGB(Keys[static_cast<size_t>(B) + 1]);
    const Integer L = static_cast<Integer>((static_cast<Int64>(B) * Count) / N);
    const Integer V = static_cast<Integer>((static_cast<Int64>(B + 1) * Count) / N);
    for (Integer I = L; I <= V; ++I) {
      const Double T = V == L ? 0.0 : static_cast<Double>(I - L) / (V - L);
      Integer Packed = 0;
      for (Integer Shift : {0, 8, 16}) {
        const Double C = Channel(From, Shift) + T * (Channel(To, Shift) - Channel(From, Shift));
        Packed |= static_cast<Integer>(std::nearbyint(C)) << Shift;
      }
      Out[static_cast<size_t>(I)] = Packed;
    }
  }
  return Out;
}

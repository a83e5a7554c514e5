#include "platform/rtl/FloatText.h"

#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr int MaxPrecision = 18;
// Decimals beyond this cannot change the digits of any double (the smallest
// subnormal has 324 leading zeros), so larger requests mean "no limit".
constexpr int NoDecimalLimit = 400;

// Output text kept on the stack while it is short, as nearly every number's
// is; the few long ones (wide patterns, huge fixed values) spill to the heap.
class TText {
public:
  TText& operator+=(char C) {
    if (FLen < sizeof FBuf)
      FBuf[FLen++] = C;
    else
      Spill() += C;
    return *this;
  }
  TText& append(const char* P, size_t N) {
    if (N <= sizeof FBuf - FLen) {
      std::memcpy(FBuf + FLen, P, N);
      FLen += N;
    } else {
      Spill().append(P, N);
    }
    return *this;
  }
  TText& append(const char* First, const char* Last) {
    return append(First, static_cast<size_t>(Last - First));
  }
  TText& append(size_t N, char C) {
    if (N <= sizeof FBuf - FLen) {
      std::memset(FBuf + FLen, C, N);
      FLen += N;
    } else {
      Spill().append(N, C);
    }
    return *this;
  }
  TText& append(const std::string& S, size_t Pos, size_t N) { return append(S.data() + Pos, N); }
  TText& operator+=(const char* S) { return append(S, std::strlen(S)); }
  TText& operator+=(const std::string& S) { return append(S.data(), S.size()); }
  size_t size() const { return FSpilled ? FBig.size() : FLen; }
  std::string Str() && { return FSpilled ? std::move(FBig) : std::string(FBuf, FLen); }
  void AppendTo(std::string& Out) const {
    if (FSpilled)
      Out += FBig;
    else
      Out.append(FBuf, FLen);
  }

private:
  std::string& Spill() {
    if (!FSpilled) {
      FBig.assign(FBuf, FLen);
      FSpilled = true;
      FLen = sizeof FBuf;  // the stack part takes nothing more
    }
    return FBig;
  }
  char FBuf[64];
  size_t FLen = 0;
  bool FSpilled = false;
  std::string FBig;
};

// |Value| as decimal digits: Value = 0.D1D2...Dn * 10^Exponent. Count 0 means
// the value is (or rounded to) zero.
struct TDecimal {
  int Exponent = 0;
  int Count = 0;
  char Digits[MaxPrecision + 2] = {};
};

// Binary exponent of the lowest set bit of a finite non-zero double: the value
// is an odd integer times 2^result.
int LowBitExponent(double A) {
  const auto Bits = std::bit_cast<uint64_t>(A);
  const int BiasedExp = static_cast<int>((Bits >> 52) & 0x7FF);
  uint64_t Mantissa = Bits & ((uint64_t(1) << 52) - 1);
  int Exp2 = -1074;
  if (BiasedExp != 0) {
    Mantissa |= uint64_t(1) << 52;
    Exp2 = BiasedExp - 1075;
  }
  return Exp2 + std::countr_zero(Mantissa);
}

// Reads "d.ddde+xx" as written by to_chars: up to MaxDigits digits into
// Digits, returns their count and the power of ten of the first digit.
int ReadScientific(const char* P, const char* End, char* Digits, int MaxDigits, int& Exp10) {
  int Count = 0;
  for (; P < End && *P != 'e'; ++P)
    if (*P != '.' && Count < MaxDigits) Digits[Count++] = *P;
  Exp10 = 0;
  if (P + 2 < End) {
    const bool Negative = P[1] == '-';
    for (P += 2; P < End; ++P) Exp10 = Exp10 * 10 + (*P - '0');
    if (Negative) Exp10 = -Exp10;
  }
  return Count;
}

// Reads "ddd.ddd" as written by to_chars into R, dropping leading zeros.
void ReadFixed(const char* P, const char* End, TDecimal& R) {
  int IntDigits = 0;
  int Skipped = 0;
  bool InFraction = false;
  R.Count = 0;
  for (; P < End; ++P) {
    if (*P == '.') {
      InFraction = true;
      continue;
    }
    if (!InFraction) ++IntDigits;
    if (R.Count == 0 && *P == '0') {
      ++Skipped;
      continue;
    }
    if (R.Count < MaxPrecision + 1) R.Digits[R.Count++] = *P;
  }
  R.Exponent = IntDigits - Skipped;
}

// Adds one unit in the last digit, carrying into a new leading digit.
void RoundUp(TDecimal& R) {
  for (int I = R.Count - 1; I >= 0; --I) {
    if (R.Digits[I] != '9') {
      ++R.Digits[I];
      return;
    }
    R.Digits[I] = '0';
  }
  R.Digits[0] = '1';
  R.Count = std::max(R.Count, 1);
  ++R.Exponent;
}

// True when the integer A, written exactly, has the significant digits
// Digits[0..Count) followed only by zeros.
bool IntegerHasDigits(double A, const char* Digits, int Count) {
  char Buf[400];
  const auto Res = std::to_chars(Buf, Buf + sizeof Buf, A, std::chars_format::fixed, 0);
  const char* End = Res.ptr;
  while (End > Buf && End[-1] == '0') --End;
  return End - Buf == Count && std::memcmp(Buf, Digits, static_cast<size_t>(Count)) == 0;
}

// Rounds A to Decimals decimals (see Decimalize).
void DecimalizeFixed(double A, int Decimals, int Q, TDecimal& R) {
  char Buf[512];
  auto Res = std::to_chars(Buf, Buf + sizeof Buf, A, std::chars_format::fixed, Decimals);
  ReadFixed(Buf, Res.ptr, R);
  if (Q < 0 && -Q == Decimals + 1) {
    Res = std::to_chars(Buf, Buf + sizeof Buf, A, std::chars_format::fixed, Decimals + 1);
    ReadFixed(Buf, Res.ptr, R);
    --R.Count;  // the final 5
    if (R.Count > 0) {
      RoundUp(R);
    } else {  // 0.5: one unit in the last kept place
      R.Digits[0] = '1';
      R.Count = 1;
      ++R.Exponent;
    }
  }
  while (R.Count > 0 && R.Digits[R.Count - 1] == '0') --R.Count;
  if (R.Count == 0) R.Exponent = 0;
}

// An upper bound of floor(log10(A)) from the binary exponent alone, so that
// the choice between significant digits and decimals costs no conversion.
// Subnormals give a bound too high to matter.
int DecimalExponentBound(double A) {
  const int BiasedExp = static_cast<int>((std::bit_cast<uint64_t>(A) >> 52) & 0x7FF);
  if (BiasedExp == 0) return 400;
  return static_cast<int>(std::floor((BiasedExp - 1022) * 0.30102999566398120 + 1e-9));
}

// Rounds the positive finite A to Precision significant digits or MaxDecimals
// decimals, whichever keeps fewer, halves away from zero.
//
// to_chars rounds the exact binary value correctly but halves to even. An
// exact half can only occur when A has exactly one digit more than kept and
// that digit is a 5; A = odd * 2^Q has exactly -Q decimals when Q < 0, which
// makes the test exact and cheap. At a half the exact longer text is rounded
// up by hand.
void Decimalize(double A, int Precision, int MaxDecimals, TDecimal& R) {
  R = TDecimal{};
  if (A == 0) return;
  char Buf[512];
  int Exp10 = 0;
  const int Q = LowBitExponent(A);
  if (MaxDecimals < NoDecimalLimit && Precision - 1 - DecimalExponentBound(A) > MaxDecimals) {
    DecimalizeFixed(A, MaxDecimals, Q, R);
    return;
  }
  auto Res = std::to_chars(Buf, Buf + sizeof Buf, A, std::chars_format::scientific, Precision - 1);
  R.Count = ReadScientific(Buf, Res.ptr, R.Digits, MaxPrecision, Exp10);
  R.Exponent = Exp10 + 1;
  if (MaxDecimals < NoDecimalLimit && Precision - 1 - Exp10 > MaxDecimals) {
    DecimalizeFixed(A, MaxDecimals, Q, R);
    return;
  }
  // Exp10 may be one too high when rounding carried (9.96 -> 1.0e1).
  const bool Candidate = Q < 0 ? (-Q == Precision - Exp10 || -Q == Precision - Exp10 + 1)
                               : Exp10 >= Precision;
  if (Candidate) {
    char Longer[MaxPrecision + 2];
    int LongExp = 0;
    Res = std::to_chars(Buf, Buf + sizeof Buf, A, std::chars_format::scientific, Precision);
    const int N = ReadScientific(Buf, Res.ptr, Longer, MaxPrecision + 1, LongExp);
    if (N == Precision + 1 && Longer[Precision] == '5' &&
        (Q < 0 ? -Q == Precision - LongExp : IntegerHasDigits(A, Longer, N))) {
      std::memcpy(R.Digits, Longer, static_cast<size_t>(Precision));
      R.Count = Precision;
      R.Exponent = LongExp + 1;
      RoundUp(R);
    }
  }
  while (R.Count > 0 && R.Digits[R.Count - 1] == '0') --R.Count;
  if (R.Count == 0) R.Exponent = 0;
}

// Returns true and appends the text when Value is NaN or infinite.
bool AppendSpecial(TText& Out, double Value) {
  if (std::isnan(Value)) {
    Out += "NAN";
    return true;
  }
  if (std::isinf(Value)) {
    Out += Value < 0 ? "-INF" : "INF";
    return true;
  }
  return false;
}

void AppendExponent(TText& Out, int Exp, bool PlusSign, int MinDigits) {
  if (Exp < 0)
    Out += '-';
  else if (PlusSign)
    Out += '+';
  char Buf[16];
  const auto Res = std::to_chars(Buf, Buf + sizeof Buf, Exp < 0 ? -Exp : Exp);
  for (auto N = Res.ptr - Buf; N < MinDigits; ++N) Out += '0';
  Out.append(Buf, Res.ptr);
}

char DigitAt(const TDecimal& D, int I) { return I >= 0 && I < D.Count ? D.Digits[I] : '0'; }

// Integer digits of D, then Decimals decimals, optionally grouped by three.
void AppendFixedDigits(TText& Out, const TDecimal& D, int Decimals, char Thousands,
                       char DecimalSeparator) {
  if (D.Exponent <= 0) {
    Out += '0';
  } else {
    for (int I = 0; I < D.Exponent; ++I) {
      Out += DigitAt(D, I);
      const int Left = D.Exponent - 1 - I;
      if (Thousands && Left > 0 && Left % 3 == 0) Out += Thousands;
    }
  }
  if (Decimals > 0) {
    Out += DecimalSeparator;
    for (int J = 0; J < Decimals; ++J) Out += DigitAt(D, D.Exponent + J);
  }
}

void AppendGeneral(TText& Out, bool Negative, const TDecimal& D, int Precision,
                   int ExpDigits, char DecimalSeparator) {
  if (D.Count == 0) {
    Out += '0';
    return;
  }
  if (Negative) Out += '-';
  if (D.Exponent > Precision || D.Exponent < -3) {
    Out += D.Digits[0];
    if (D.Count > 1) {
      Out += DecimalSeparator;
      Out.append(D.Digits + 1, static_cast<size_t>(D.Count - 1));
    }
    Out += 'E';
    AppendExponent(Out, D.Exponent - 1, false, ExpDigits);
    return;
  }
  if (D.Exponent <= 0) {
    Out += '0';
    Out += DecimalSeparator;
    Out.append(static_cast<size_t>(-D.Exponent), '0');
    Out.append(D.Digits, static_cast<size_t>(D.Count));
    return;
  }
  for (int I = 0; I < D.Exponent; ++I) Out += DigitAt(D, I);
  if (D.Count > D.Exponent) {
    Out += DecimalSeparator;
    Out.append(D.Digits + D.Exponent, static_cast<size_t>(D.Count - D.Exponent));
  }
}

void AppendCurrency(TText& Out, bool Negative, const std::string& Number,
                    const TFormatSettings& S) {
  const std::string& C = S.CurrencyString;
  if (!Negative) {
    switch (S.CurrencyFormat) {
      case 1: Out += Number + C; break;
      case 2: Out += C + ' ' + Number; break;
      case 3: Out += Number + ' ' + C; break;
      default: Out += C + Number; break;
    }
    return;
  }
  switch (S.NegCurrFormat) {
    case 1: Out += '-' + C + Number; break;
    case 2: Out += C + '-' + Number; break;
    case 3: Out += C + Number + '-'; break;
    case 4: Out += '(' + Number + C + ')'; break;
    case 5: Out += '-' + Number + C; break;
    case 6: Out += Number + '-' + C; break;
    case 7: Out += Number + C + '-'; break;
    case 8: Out += '-' + Number + ' ' + C; break;
    case 9: Out += '-' + C + ' ' + Number; break;
    case 10: Out += Number + ' ' + C + '-'; break;
    case 11: Out += C + ' ' + Number + '-'; break;
    case 12: Out += C + ' ' + '-' + Number; break;
    case 13: Out += Number + '-' + ' ' + C; break;
    case 14: Out += "(" + C + ' ' + Number + ')'; break;
    case 15: Out += '(' + Number + ' ' + C + ')'; break;
    default: Out += '(' + C + Number + ')'; break;
  }
}

void AppendFloatF(TText& Out, double Value, TFloatFormat Format, int Precision, int Digits,
                  const TFormatSettings& S) {
  if (AppendSpecial(Out, Value)) return;
  Precision = std::clamp(Precision, 1, MaxPrecision);
  const bool Negative = std::signbit(Value);
  const double A = std::fabs(Value);
  TDecimal D;
  switch (Format) {
    case ffExponent: {
      Decimalize(A, Precision, NoDecimalLimit, D);
      if (Negative && D.Count > 0) Out += '-';
      Out += DigitAt(D, 0);
      if (Precision > 1) {
        Out += S.DecimalSeparator;
        for (int I = 1; I < Precision; ++I) Out += DigitAt(D, I);
      }
      Out += 'E';
      AppendExponent(Out, D.Count > 0 ? D.Exponent - 1 : 0, true, std::clamp(Digits, 0, 4));
      return;
    }
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
      Digits = std::clamp(Digits, 0, MaxPrecision);
      Decimalize(A, Precision, Digits, D);
      if (D.Exponent > Precision) break;  // too many integer digits: general format
      const char Thousands = Format == ffFixed ? '\0' : S.ThousandSeparator;
      if (Format != ffCurrency) {
        if (Negative && D.Count > 0) Out += '-';
        AppendFixedDigits(Out, D, Digits, Thousands, S.DecimalSeparator);
      } else {
        TText Number;
        AppendFixedDigits(Number, D, Digits, Thousands, S.DecimalSeparator);
        AppendCurrency(Out, Negative && D.Count > 0, std::move(Number).Str(), S);
      }
      return;
    }
    case ffGeneral:
      break;
  }
  Decimalize(A, Precision, NoDecimalLimit, D);
  AppendGeneral(Out, Negative, D, Precision, Format == ffGeneral ? std::clamp(Digits, 0, 4) : 0,
                S.DecimalSeparator);
}

// ---- FormatFloat -----------------------------------------------------------

struct TSection {
  size_t Begin = 0;
  size_t End = 0;
  bool Empty() const { return Begin == End; }
};

struct TPattern {
  int IntPlaceholders = 0;
  int MinInt = 0;
  int FracPlaceholders = 0;
  int MinFrac = 0;
  bool Thousands = false;
  bool Scientific = false;
};

// Skips a quoted literal starting at I; returns the index after its closing quote.
size_t SkipQuoted(const std::string& F, size_t I, size_t End) {
  const char Quote = F[I];
  ++I;
  while (I < End && F[I] != Quote) ++I;
  return I < End ? I + 1 : End;
}

bool IsExponentAt(const std::string& F, size_t I, size_t End) {
  return (F[I] == 'E' || F[I] == 'e') && I + 1 < End && (F[I + 1] == '+' || F[I + 1] == '-');
}

TPattern AnalyzeSection(const std::string& F, TSection Sec) {
  TPattern P;
  bool Point = false;
  int FirstZero = -1;
  size_t I = Sec.Begin;
  while (I < Sec.End) {
    const char C = F[I];
    if (C == '"' || C == '\'') {
      I = SkipQuoted(F, I, Sec.End);
      continue;
    }
    if (C == '0' || C == '#') {
      if (!Point) {
        if (C == '0' && FirstZero < 0) FirstZero = P.IntPlaceholders;
        ++P.IntPlaceholders;
      } else {
        ++P.FracPlaceholders;
        if (C == '0') P.MinFrac = P.FracPlaceholders;
      }
    } else if (C == '.') {
      if (!P.Scientific) Point = true;
    } else if (C == ',') {
      P.Thousands = true;
    } else if (!P.Scientific && IsExponentAt(F, I, Sec.End)) {
      P.Scientific = true;
      I += 2;
      while (I < Sec.End && F[I] == '0') ++I;  // exponent digits, not mantissa ones
      continue;
    }
    ++I;
  }
  P.MinInt = FirstZero < 0 ? 0 : P.IntPlaceholders - FirstZero;
  return P;
}

// Writes the section with the digits already chosen: integer digits Int
// (already padded to the minimum), fraction digits Frac, exponent Exp.
void EmitSection(TText& Out, const std::string& F, TSection Sec, const TPattern& P,
                 const std::string& Int, const std::string& Frac, int Exp,
                 const TFormatSettings& S) {
  const int IntLen = static_cast<int>(Int.size());
  int IntPlace = 0;      // integer placeholders met so far
  int IntNext = 0;       // next integer digit to write
  size_t FracNext = 0;   // next fraction digit to write
  bool Point = false;
  bool ExpDone = false;
  auto EmitIntDigit = [&](int Index) {
    Out += Int[static_cast<size_t>(Index)];
    const int Left = IntLen - 1 - Index;
    if (P.Thousands && Left > 0 && Left % 3 == 0) Out += S.ThousandSeparator;
  };
  // Digits that have no placeholder of their own go before the first one,
  // or where the integer part ends when the pattern has none.
  auto FlushInt = [&] {
    while (IntNext < IntLen) EmitIntDigit(IntNext++);
  };
  size_t I = Sec.Begin;
  while (I < Sec.End) {
    const char C = F[I];
    if (C == '"' || C == '\'') {
      const size_t Next = SkipQuoted(F, I, Sec.End);
      const size_t Stop = (Next > I + 1 && Next <= Sec.End && F[Next - 1] == C) ? Next - 1 : Next;
      Out.append(F, I + 1, Stop - (I + 1));
      I = Next;
      continue;
    }
    if ((C == '0' || C == '#') && !ExpDone) {
      if (!Point) {
        // Placeholder IntPlace stands for digit IntPlace - (placeholders - digits).
        const int Last = IntPlace - (P.IntPlaceholders - IntLen);
        while (IntNext <= Last && IntNext < IntLen) EmitIntDigit(IntNext++);
        ++IntPlace;
      } else {
        FlushInt();
        if (FracNext < Frac.size()) Out += Frac[FracNext++];
      }
    } else if (C == '.' && !Point && !ExpDone) {
      FlushInt();
      Point = true;
      if (!Frac.empty()) Out += S.DecimalSeparator;
    } else if (C == ',') {
      // grouping is switched on by the analysis; the comma itself is not written
    } else if (!ExpDone && P.Scientific && IsExponentAt(F, I, Sec.End)) {
      FlushInt();
      ExpDone = true;
      Out += C;
      const bool Plus = F[I + 1] == '+';
      I += 2;
      int ExpDigits = 0;
      while (I < Sec.End && F[I] == '0') {
        ++ExpDigits;
        ++I;
      }
      AppendExponent(Out, Exp, Plus, std::min(ExpDigits, 4));
      continue;
    } else {
      Out += C;
    }
    ++I;
  }
  FlushInt();
}

// Splits the pattern into its (up to three) sections.
int SplitSections(const std::string& F, TSection (&Sections)[3]) {
  int Count = 0;
  size_t Begin = 0;
  size_t I = 0;
  while (I < F.size() && Count < 3) {
    const char C = F[I];
    if (C == '"' || C == '\'') {
      I = SkipQuoted(F, I, F.size());
      continue;
    }
    if (C == ';') {
      Sections[Count++] = {Begin, I};
      Begin = I + 1;
    }
    ++I;
  }
  if (Count < 3) Sections[Count++] = {Begin, F.size()};
  return Count;
}

void AppendFormatFloat(TText& Out, const std::string& F, double Value,
                       const TFormatSettings& S) {
  if (F.empty()) {
    AppendFloatF(Out, Value, ffGeneral, 15, 0, S);
    return;
  }
  if (AppendSpecial(Out, Value)) return;
  TSection Sections[3];
  const int Count = SplitSections(F, Sections);
  auto SectionFor = [&](int Index) {
    return Index < Count && !Sections[Index].Empty() ? Index : 0;
  };
  const bool Negative = Value < 0;
  int Index = SectionFor(Value == 0 ? 2 : Negative ? 1 : 0);
  double A = std::fabs(Value);
  for (;;) {
    const TSection Sec = Sections[Index];
    const TPattern P = AnalyzeSection(F, Sec);
    TDecimal D;
    std::string Int;
    std::string Frac;
    int Exp = 0;
    if (P.Scientific) {
      const int Precision = std::clamp(P.IntPlaceholders + P.FracPlaceholders, 1, 15);
      Decimalize(A, Precision, NoDecimalLimit, D);
      if (D.Count > 0) {
        Exp = D.Exponent - P.IntPlaceholders;
        for (int I = 0; I < P.IntPlaceholders; ++I) Int += DigitAt(D, I);
        for (int I = P.IntPlaceholders; I < D.Count; ++I) Frac += D.Digits[I];
      }
    } else {
      Decimalize(A, 15, P.FracPlaceholders, D);
      if (D.Exponent > 18) {
        AppendFloatF(Out, Value, ffGeneral, 15, 0, S);
        return;
      }
      for (int I = 0; I < D.Exponent; ++I) Int += DigitAt(D, I);
      for (int I = D.Exponent; I < D.Count; ++I) Frac += DigitAt(D, I);  // '0' before the first
    }
    if (D.Count == 0 && A != 0) {
      // Rounded to zero: written as zero, by the zero section when there is one.
      A = 0;
      Index = SectionFor(2);
      continue;
    }
    if (static_cast<int>(Int.size()) < P.MinInt)
      Int.insert(0, static_cast<size_t>(P.MinInt) - Int.size(), '0');
    if (static_cast<int>(Frac.size()) < P.MinFrac)
      Frac.append(static_cast<size_t>(P.MinFrac) - Frac.size(), '0');
    if (P.IntPlaceholders + P.FracPlaceholders == 0) {
      Int.clear();
      Frac.clear();
    }
    if (Negative && Index == 0 && A != 0) Out += '-';
    EmitSection(Out, F, Sec, P, Int, Frac, Exp, S);
    return;
  }
}

// ---- parsing ---------------------------------------------------------------

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// Converts the checked text [First, Last) ("-" sign, digits, "." point,
// exponent) to a double; false when it is beyond the double range. Values
// below the smallest subnormal become zero.
bool ConvertChecked(const char* First, const char* Last, double& Value) {
  const auto Res = std::from_chars(First, Last, Value);
  if (Res.ec == std::errc()) return Res.ptr == Last;
  if (Res.ec != std::errc::result_out_of_range) return false;
  // Over- or underflow: find the power of ten of the first significant digit.
  const bool Negative = *First == '-';
  const char* P = Negative ? First + 1 : First;
  long Position = 0;  // digits before the point, counted from the first significant one
  bool Seen = false;
  bool InFraction = false;
  for (; P < Last && *P != 'e' && *P != 'E'; ++P) {
    if (*P == '.') {
      InFraction = true;
    } else if (Seen) {
      if (!InFraction) ++Position;
    } else if (*P != '0') {
      Seen = true;
      if (!InFraction) ++Position;
    } else if (InFraction) {
      --Position;
    }
  }
  long Exp = 0;
  if (P < Last) {
    ++P;
    const bool ExpNegative = *P == '-';
    if (*P == '+' || *P == '-') ++P;
    for (; P < Last; ++P) Exp = std::min(Exp * 10 + (*P - '0'), 100000L);
    if (ExpNegative) Exp = -Exp;
  }
  if (!Seen || Position + Exp < 0) {
    Value = Negative ? -0.0 : 0.0;
    return true;
  }
  return false;
}

// Checks the number syntax from I on; returns the index of the first
// character that does not belong, and whether a complete number was seen.
size_t ScanNumber(std::string_view S, size_t I, char Separator, bool& Complete) {
  Complete = false;
  if (I < S.size() && (S[I] == '+' || S[I] == '-')) ++I;
  bool Digits = false;
  while (I < S.size() && IsDigit(S[I])) {
    ++I;
    Digits = true;
  }
  if (I < S.size() && S[I] == Separator) {
    ++I;
    while (I < S.size() && IsDigit(S[I])) {
      ++I;
      Digits = true;
    }
  }
  if (!Digits) return I;
  if (I < S.size() && (S[I] == 'e' || S[I] == 'E')) {
    ++I;
    if (I < S.size() && (S[I] == '+' || S[I] == '-')) ++I;
    if (I >= S.size() || !IsDigit(S[I])) return I;
    while (I < S.size() && IsDigit(S[I])) ++I;
  }
  Complete = true;
  return I;
}

// Converts the number text (syntax already checked) with separator Separator.
bool ConvertNumber(std::string_view Text, char Separator, double& Value) {
  if (!Text.empty() && Text[0] == '+') Text.remove_prefix(1);
  if (Separator == '.') return ConvertChecked(Text.data(), Text.data() + Text.size(), Value);
  std::string Copy(Text);
  for (char& C : Copy)
    if (C == Separator) C = '.';
  return ConvertChecked(Copy.data(), Copy.data() + Copy.size(), Value);
}

bool ParseFloat(const std::string& S, double& Value, char Separator) {
  size_t Begin = 0;
  size_t End = S.size();
  while (Begin < End && static_cast<unsigned char>(S[Begin]) <= ' ') ++Begin;
  while (End > Begin && static_cast<unsigned char>(S[End - 1]) <= ' ') --End;
  const std::string_view Text(S.data() + Begin, End - Begin);
  bool Complete = false;
  if (ScanNumber(Text, 0, Separator, Complete) != Text.size() || !Complete) return false;
  return ConvertNumber(Text, Separator, Value);
}

void AppendScientificField(TText& Out, double Value, int Width) {
  const int Decimals = std::max(1, Width - 9);
  if (std::isnan(Value) || std::isinf(Value)) {
    TText Special;
    AppendSpecial(Special, Value);
    if (static_cast<int>(Special.size()) < Width)
      Out.append(static_cast<size_t>(Width) - Special.size(), ' ');
    Out += std::move(Special).Str();
    return;
  }
  TDecimal D;
  Decimalize(std::fabs(Value), std::min(Decimals + 1, MaxPrecision), NoDecimalLimit, D);
  // sign, digit, point, decimals, "E", sign, four exponent digits (|exponent| < 400)
  const int Len = Decimals + 9;
  if (Len < Width) Out.append(static_cast<size_t>(Width - Len), ' ');
  Out += std::signbit(Value) && D.Count > 0 ? '-' : ' ';
  Out += DigitAt(D, 0);
  Out += '.';
  for (int I = 1; I <= Decimals; ++I) Out += DigitAt(D, I);
  Out += 'E';
  AppendExponent(Out, D.Count > 0 ? D.Exponent - 1 : 0, true, 4);
}

[[noreturn]] void RaiseNotFloat(const std::string& S) {
  throw EConvertError("'" + S + "' is not a valid floating point value");
}

}  // namespace

std::string FloatToStr(Double Value) { return FloatToStr(Value, FormatSettings); }

std::string FloatToStr(Double Value, const TFormatSettings& Settings) {
  TText Out;
  AppendFloatF(Out, Value, ffGeneral, 15, 0, Settings);
  return std::move(Out).Str();
}

std::string FloatToStrF(Double Value, TFloatFormat Format, Integer Precision, Integer Digits) {
  return FloatToStrF(Value, Format, Precision, Digits, FormatSettings);
}

std::string FloatToStrF(Double Value, TFloatFormat Format, Integer Precision, Integer Digits,
                        const TFormatSettings& Settings) {
  TText Out;
  AppendFloatF(Out, Value, Format, Precision, Digits, Settings);
  return std::move(Out).Str();
}

std::string FormatFloat(const std::string& Format, Double Value) {
  return FormatFloat(Format, Value, FormatSettings);
}

std::string FormatFloat(const std::string& Format, Double Value,
                        const TFormatSettings& Settings) {
  TText Out;
  AppendFormatFloat(Out, Format, Value, Settings);
  return std::move(Out).Str();
}

Double StrToFloat(const std::string& S) { return StrToFloat(S, FormatSettings); }

Double StrToFloat(const std::string& S, const TFormatSettings& Settings) {
  double Value = 0;
  if (!ParseFloat(S, Value, Settings.DecimalSeparator)) RaiseNotFloat(S);
  return Value;
}

bool TryStrToFloat(const std::string& S, Double& Value) {
  return TryStrToFloat(S, Value, FormatSettings);
}

bool TryStrToFloat(const std::string& S, Double& Value, const TFormatSettings& Settings) {
  double Result = 0;
  if (!ParseFloat(S, Result, Settings.DecimalSeparator)) return false;
  Value = Result;
  return true;
}

bool TryStrToFloat(const std::string& S, Extended& Value) {
  double Result = 0;
  if (!ParseFloat(S, Result, FormatSettings.DecimalSeparator)) return false;
  Value = Result;
  return true;
}

bool TryStrToFloat(const std::string& S, Single& Value) {
  double Result = 0;
  if (!ParseFloat(S, Result, FormatSettings.DecimalSeparator) ||
      std::fabs(Result) > std::numeric_limits<float>::max())
    return false;
  Value = static_cast<float>(Result);
  return true;
}

Double StrToFloatDef(const std::string& S, Double Default) {
  return StrToFloatDef(S, Default, FormatSettings);
}

Double StrToFloatDef(const std::string& S, Double Default, const TFormatSettings& Settings) {
  double Value = 0;
  return ParseFloat(S, Value, Settings.DecimalSeparator) ? Value : Default;
}

void ValFloat(const std::string& S, Double& Value, Integer& Code) {
  Value = 0;
  size_t Begin = 0;
  while (Begin < S.size() && (S[Begin] == ' ' || S[Begin] == '\t')) ++Begin;
  bool Complete = false;
  const size_t Stop = ScanNumber(S, Begin, '.', Complete);
  if (Stop < S.size() || !Complete) {
    Code = static_cast<Integer>(std::min<size_t>(Stop, 0x7FFFFFFE)) + 1;
    return;
  }
  double Result = 0;
  if (!ConvertNumber(std::string_view(S).substr(Begin), '.', Result)) {
    Code = static_cast<Integer>(std::min<size_t>(Begin, 0x7FFFFFFE)) + 1;  // out of range
    return;
  }
  Value = Result;
  Code = 0;
}

bool TryTextToFloat(std::string_view S, Double& Value, unsigned Options) {
  size_t Used = 0;
  return TryTextToFloat(S, Value, Options & ~unsigned(ntoTrailing), Used);
}

bool TryTextToFloat(std::string_view S, Double& Value, unsigned Options, size_t& Used) {
  auto Blank = [](char C) { return static_cast<unsigned char>(C) <= ' '; };
  size_t I = 0;
  if (Options & ntoBlanks)
    while (I < S.size() && Blank(S[I])) ++I;
  const size_t Start = I;
  bool Negative = false;
  if (I < S.size() && (S[I] == '-' || (S[I] == '+' && (Options & ntoPlus)))) Negative = S[I++] == '-';
  double V = 0;
  if ((Options & ntoHexadecimal) && I < S.size() &&
      (S[I] == '$' || (S[I] == '0' && I + 1 < S.size() && (S[I + 1] == 'x' || S[I + 1] == 'X')))) {
    I += S[I] == '$' ? 1 : 2;
    const size_t Digits = I;
    UInt64 N = 0;
    for (; I < S.size() && std::isxdigit(static_cast<unsigned char>(S[I])); ++I) {
      if (N >> 60) return false;
      const char C = static_cast<char>(std::tolower(static_cast<unsigned char>(S[I])));
      N = N * 16 + static_cast<UInt64>(C <= '9' ? C - '0' : C - 'a' + 10);
    }
    if (I == Digits) return false;
    V = static_cast<double>(N);
  } else {
    // "." always; "," too where asked, but one kind of separator only.
    size_t Point = std::string_view::npos;
    const size_t Body = I;
    bool Digits = false;
    for (; I < S.size(); ++I) {
      if (IsDigit(S[I])) Digits = true;
      else if ((S[I] == '.' || (S[I] == ',' && (Options & ntoComma))) && Point == std::string_view::npos) Point = I;
      else break;
    }
    if (!Digits) return false;
    if (I < S.size() && (S[I] == 'e' || S[I] == 'E')) {
      size_t E = I + 1;
      if (E < S.size() && (S[E] == '+' || S[E] == '-')) ++E;
      if (E < S.size() && IsDigit(S[E])) {
        while (E < S.size() && IsDigit(S[E])) ++E;
        I = E;
      }
    }
    std::string Copy;
    Copy.reserve(I - Body + 1);
    if (Negative) Copy += '-';
    Copy.append(S.substr(Body, I - Body));
    if (Point != std::string_view::npos) Copy[Point - Body + (Negative ? 1 : 0)] = '.';
    if (!ConvertChecked(Copy.data(), Copy.data() + Copy.size(), V)) return false;
    Negative = false;
  }
  size_t End = I;
  if (Options & ntoBlanks)
    while (End < S.size() && Blank(S[End])) ++End;
  if (End != S.size() && !(Options & ntoTrailing)) return false;
  if (Start == I) return false;
  Value = Negative ? -V : V;
  Used = End;
  return true;
}

std::string FloatToRoundTripText(Double Value) {
  if (std::isnan(Value)) return "NAN";
  if (std::isinf(Value)) return Value < 0 ? "-INF" : "INF";
  char Buf[40];
  const auto Res = std::to_chars(Buf, Buf + sizeof Buf, Value, std::chars_format::general, 17);
  return std::string(Buf, Res.ptr);
}

void PinNumericLocale() { std::setlocale(LC_NUMERIC, "C"); }

std::string FloatToStrDefault(Double Value) {
  TText Out;
  AppendScientificField(Out, Value, 23);
  return std::move(Out).Str();
}

void AppendFloatToStrDefault(std::string& Out, Double Value) {
  TText Text;
  AppendScientificField(Text, Value, 23);
  Text.AppendTo(Out);
}

std::string StrFloat(Double Value, Integer Width, Integer Decimals) {
  TText Out;
  if (Decimals < 0) {
    AppendScientificField(Out, Value, Width);
    return std::move(Out).Str();
  }
  if (!AppendSpecial(Out, Value)) {
    TDecimal D;
    Decimals = std::min(Decimals, NoDecimalLimit - 1);
    Decimalize(std::fabs(Value), MaxPrecision, Decimals, D);
    if (std::signbit(Value) && D.Count > 0) Out += '-';
    AppendFixedDigits(Out, D, Decimals, '\0', '.');
  }
  std::string Text = std::move(Out).Str();
  if (static_cast<Integer>(Text.size()) < Width)
    Text.insert(0, static_cast<size_t>(Width) - Text.size(), ' ');
  return Text;
}

/*
 * Expands patterns such as "%-8.3s" into text, taking the values from a list of typed arguments.
 * Each Format call builds a short-lived formatter whose Run walks the pattern once, copying plain
 * characters and parsing each specifier. Convert turns the argument into text, handing reals to
 * FloatToStrF, and Pad fills that text out to the width. Values and "*" numbers draw on one
 * running argument index, so specifiers have to be read strictly left to right. Malformed patterns
 * and arguments of the wrong kind raise EConvertError, and no partial text is returned.
 */
#include "platform/rtl/Format.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FloatText.h"

#include <algorithm>
#include <charconv>

namespace {

// Widths and precisions beyond this are taken as a fault in the pattern, not
// as a request for megabytes of blanks.
constexpr Integer MaxWidth = 1 << 20;

// Holds references to the pattern and settings and a bare pointer to the arguments, so it must not
// outlive the call that made it. FArgIndex is never reset, so one object serves one Run.
class TFormatter {
public:
  TFormatter(const std::string& Fmt, const TVarRec* Args, size_t Count,
             const TFormatSettings& Settings)
      : FFmt(Fmt), FArgs(Args), FCount(Count), FSettings(Settings) {}

  std::string Run();

private:
  [[noreturn]] void Invalid() const {
    throw EConvertError("Format '" + FFmt + "' invalid or incompatible with argument");
  }
  // The bounds check stands here alone: an explicit index such as "%7:d" is stored unchecked and
  // fails on this line.
  const TVarRec& NextArg() {
    if (FArgIndex >= FCount) throw EConvertError("No argument for format '" + FFmt + "'");
    return FArgs[FArgIndex++];
  }
  // A number of the pattern, or "*" taking it from the arguments.
  Integer ReadNumber(size_t& I);
  void Pad(std::string& Out, const std::string& Text, Integer Width, bool Left) const;
  std::string Convert(char Type, const TVarRec& Arg, Integer Precision) const;

  const std::string& FFmt;
  const TVarRec* FArgs;
  size_t FCount;
  const TFormatSettings& FSettings;
  size_t FArgIndex = 0;
};

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

bool IsIntegerArg(const TVarRec& A) {
  return A.Kind() == TVarRec::vtInteger || A.Kind() == TVarRec::vtInt64 ||
         A.Kind() == TVarRec::vtUInt64;
}

// Characters of UTF-8 text: bytes that do not continue a sequence.
size_t CharCount(std::string_view S) {
  return static_cast<size_t>(std::count_if(S.begin(), S.end(), [](char C) {
    // Continuation bytes have the form 10xxxxxx, so the two bytes C3 A9 count as one character.
    return (static_cast<unsigned char>(C) & 0xC0) != 0x80;
  }));
}

// The first Count characters of UTF-8 text.
std::string_view CharPrefix(std::string_view S, size_t Count) {
  size_t I = 0;
  for (size_t Chars = 0; I < S.size(); ++I) {
    if ((static_cast<unsigned char>(S[I]) & 0xC0) != 0x80) {
      // Stops at the lead byte of the character after the last wanted one, so no sequence is cut
      // in half.
      if (Chars == Count) break;
      ++Chars;
    }
  }
  return S.substr(0, I);
}

std::string Digits(UInt64 Value, int Base) {
  // Enough for 20 decimal or 16 hexadecimal digits; a base below 4 could need more than 32.
  char Buf[32];
  auto Res = std::to_chars(Buf, Buf + sizeof Buf, Value, Base);
  std::string S(Buf, Res.ptr);
  if (Base == 16)
    for (char& C : S) C = static_cast<char>(C >= 'a' && C <= 'f' ? C - 'a' + 'A' : C);
  return S;
}

// Sign (if any) then digits padded with zeros to Precision.
std::string WithMinDigits(bool Negative, std::string Digits, Integer Precision) {
  // The comparison is signed so that Precision -1 (none given) adds nothing; as size_t it would be
  // huge.
  if (static_cast<Integer>(Digits.size()) < Precision)
    Digits.insert(0, static_cast<size_t>(Precision) - Digits.size(), '0');
  // The sign goes on after the zeros and is not counted: -5 with precision 3 gives "-005".
  return Negative ? "-" + Digits : Digits;
}

Integer TFormatter::ReadNumber(size_t& I) {
  if (FFmt[I] == '*') {
    ++I;
    const TVarRec& A = NextArg();
    if (A.Kind() != TVarRec::vtInteger && A.Kind() != TVarRec::vtInt64) Invalid();
    const Int64 V = A.AsInt64();
    if (V > MaxWidth) Invalid();
    return V < 0 ? 0 : static_cast<Integer>(V);
  }
  Integer V = 0;
  while (I < FFmt.size() && IsDigit(FFmt[I])) {
    V = V * 10 + (FFmt[I] - '0');
    // Checking after every digit keeps V from overflowing: it is at most 1048576 before the next
    // multiplication by 10.
    if (V > MaxWidth) Invalid();
    ++I;
  }
  return V;
}

void TFormatter::Pad(std::string& Out, const std::string& Text, Integer Width, bool Left) const {
  const size_t Chars = CharCount(Text);
  // Width counts characters, not bytes. Comparing first keeps the unsigned subtraction from
  // wrapping; longer text is left whole.
  const size_t Fill = static_cast<size_t>(Width) > Chars ? static_cast<size_t>(Width) - Chars : 0;
  if (!Left) Out.append(Fill, ' ');
  Out += Text;
  if (Left) Out.append(Fill, ' ');
}

std::string TFormatter::Convert(char Type, const TVarRec& Arg, Integer Precision) const {
  const bool HasPrecision = Precision >= 0;
  switch (Type) {
    case 'D':
      if (Arg.Kind() == TVarRec::vtUInt64)
        return WithMinDigits(false, Digits(Arg.AsUInt64(), 10), Precision);
      if (!IsIntegerArg(Arg)) Invalid();
      {
        const Int64 V = Arg.AsInt64();
        const auto Bits = static_cast<UInt64>(V);
        // Negating in unsigned arithmetic also works for the lowest Int64, whose magnitude 2^63
        // has no signed counterpart.
        const UInt64 Magnitude = V < 0 ? UInt64(0) - Bits : Bits;
        return WithMinDigits(V < 0, Digits(Magnitude, 10), Precision);
      }
    case 'U':
    case 'X': {
      if (!IsIntegerArg(Arg)) Invalid();
      // A negative Integer shows as its 32-bit pattern, as the run time's did.
      UInt64 V = 0;
      // The argument's kind sets the pattern's size: -1 under "%x" gives "FFFFFFFF" as Integer but
      // sixteen F's as Int64.
      if (Arg.Kind() == TVarRec::vtUInt64)
        V = Arg.AsUInt64();
      else if (Arg.Kind() == TVarRec::vtInteger)
        V = static_cast<Cardinal>(static_cast<Integer>(Arg.AsInt64()));
      else
        V = static_cast<UInt64>(Arg.AsInt64());
      return WithMinDigits(false, Digits(V, Type == 'U' ? 10 : 16), Precision);
    }
    case 'P': {
      if (Arg.Kind() != TVarRec::vtPointer) Invalid();
      const auto V = reinterpret_cast<NativeUInt>(Arg.AsPointer());
      // Two digits per byte, so pointers of one platform have equal length; the pattern's
      // precision is ignored.
      return WithMinDigits(false, Digits(V, 16), static_cast<Integer>(sizeof(void*) * 2));
    }
    case 'S':
      if (Arg.Kind() == TVarRec::vtChar)
        return std::string(1, static_cast<char>(Arg.AsInt64()));
      if (Arg.Kind() != TVarRec::vtString) Invalid();
      return std::string(HasPrecision ? CharPrefix(Arg.AsString(), static_cast<size_t>(Precision))
                                      : Arg.AsString());
    default:
      break;
  }
  // Only E, F, G, N and M get this far, since Run has checked the letter. Integers are not
  // converted: "%f" with an integer argument raises.
  if (Arg.Kind() != TVarRec::vtExtended) Invalid();
  const auto V = static_cast<Double>(Arg.AsExtended());
  switch (Type) {
    case 'E':
      // FloatToStrF takes at least 1 significant digit, so "%.0e" is written with one.
      return FloatToStrF(V, ffExponent, HasPrecision ? std::max(Precision, 1) : 15, 3, FSettings);
    case 'F':
      // With 18 significant digits allowed, values of more than 18 integer digits come out in
      // general format.
      return FloatToStrF(V, ffFixed, 18, HasPrecision ? Precision : 2, FSettings);
    case 'G':
      return FloatToStrF(V, ffGeneral, HasPrecision ? std::max(Precision, 1) : 15, 0, FSettings);
    case 'N':
      return FloatToStrF(V, ffNumber, 18, HasPrecision ? Precision : 2, FSettings);
    case 'M':
      return FloatToStrF(V, ffCurrency, 18, HasPrecision ? Precision : FSettings.CurrencyDecimals,
                         FSettings);
    default:
      Invalid();
  }
}

std::string TFormatter::Run() {
  std::string Out;
  Out.reserve(FFmt.size() + 16);
  size_t I = 0;
  const size_t N = FFmt.size();
  while (I < N) {
    const char C = FFmt[I++];
    if (C != '%') {
      Out += C;
      continue;
    }
    if (I >= N) Invalid();
    if (FFmt[I] == '%') {
      Out += '%';
      ++I;
      continue;
    }
    bool Left = false;
    Integer Width = 0;
    Integer Precision = -1;
    bool WidthSeen = false;
    // A leading number is an argument index or a width, and only the character after it tells:
    // "%1:d" against "%10d".
    if (IsDigit(FFmt[I]) || FFmt[I] == '*') {
      const Integer Value = ReadNumber(I);
      if (I < N && FFmt[I] == ':') {
        // The running index moves too, so "%1:s %s" takes arguments 1 and 2, counted from 0.
        FArgIndex = static_cast<size_t>(Value);
        ++I;
      } else {
        Width = Value;
        WidthSeen = true;
      }
    }
    // After an index, "-" and a width may still follow, as in "%0:-8s". Once a width is read, "-"
    // is no longer accepted: "%8-d" ends up as an invalid type.
    if (!WidthSeen) {
      if (I < N && FFmt[I] == '-') {
        Left = true;
        ++I;
      }
      if (I < N && (IsDigit(FFmt[I]) || FFmt[I] == '*')) Width = ReadNumber(I);
    }
    if (I < N && FFmt[I] == '.') {
      ++I;
      // A point without a number means precision 0, so "%.f" equals "%.0f"; without the point it
      // stays -1 and Convert picks the default.
      Precision = (I < N && (IsDigit(FFmt[I]) || FFmt[I] == '*')) ? ReadNumber(I) : 0;
    }
    if (I >= N) Invalid();
    char Type = FFmt[I++];
    if (Type >= 'a' && Type <= 'z') Type = static_cast<char>(Type - 'a' + 'A');
    // Checked before an argument is taken, so an unknown letter is reported as an invalid pattern
    // even when the arguments have run out.
    if (std::string_view("DUEFGNMPSX").find(Type) == std::string_view::npos) Invalid();
    // Taken after any "*" numbers: "%*.*f" uses up width, precision and value in that order.
    const TVarRec& Arg = NextArg();
    Pad(Out, Convert(Type, Arg, Precision), Width, Left);
  }
  return Out;
}

}  // namespace

// The temporary formatter and the argument list both last until Run has returned its own string,
// so the borrowed pointers stay valid.
std::string Format(const std::string& Fmt, std::initializer_list<TVarRec> Args) {
  return TFormatter(Fmt, Args.begin(), Args.size(), FormatSettings).Run();
}

std::string Format(const std::string& Fmt, std::initializer_list<TVarRec> Args,
                   const TFormatSettings& Settings) {
  return TFormatter(Fmt, Args.begin(), Args.size(), Settings).Run();
}

// An empty vector may give a null data pointer; with a count of 0, NextArg raises before reading
// through it.
std::string Format(const std::string& Fmt, const std::vector<TVarRec>& Args) {
  return TFormatter(Fmt, Args.data(), Args.size(), FormatSettings).Run();
}

std::string Format(const std::string& Fmt, const std::vector<TVarRec>& Args,
                   const TFormatSettings& Settings) {
  return TFormatter(Fmt, Args.data(), Args.size(), Settings).Run();
}

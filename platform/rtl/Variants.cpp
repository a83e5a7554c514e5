/*
 * Implements a self-describing value that holds one scalar, one text or one array, plus the
 * conversions, comparisons and array access built on it. The type tag decides which storage field
 * counts, so code tests the kind before it reads a field. Numeric conversions go through two
 * helpers, one yielding a 64-bit integer and one a floating value, and checks for narrower targets
 * come after them. Arrays are a separately owned block that is copied with its variant, and a
 * value put into one is first converted to the element kind. Floating and currency text follows
 * the shared FormatSettings.
 */
#include "platform/rtl/Variants.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/FormatSettings.h"

#include <charconv>
#include <cmath>
#include <limits>

// The array behind a variant: bounds per dimension and the elements in
// row-major order (the last index runs fastest).
class TVarArrayData {
public:
  TVarType ElementType = varVariant;
  // Low and High run in parallel, one inclusive pair per dimension; High is Low - 1 when a
  // dimension is empty.
  std::vector<Integer> Low;
  std::vector<Integer> High;
  // Holds exactly the product of all dimension lengths. Offset checks only the indices, so a
  // shorter list would let a valid index read past the end.
  std::vector<Variant> Items;

  // Folds the indices into one position, multiplying by each dimension's length in turn. With
  // bounds 1..2 and 0..2, indices (2, 1) give 0 * 2 + 1 = 1, then 1 * 3 + 1 = 4. A wrong number of
  // indices raises the same error as one out of range.
  size_t Offset(std::initializer_list<Integer> Indices) const {
    if (Indices.size() != Low.size()) OutOfBounds();
    size_t Result = 0;
    size_t Dim = 0;
    for (Integer Index : Indices) {
      if (Index < Low[Dim] || Index > High[Dim]) OutOfBounds();
      // The subtraction is done in Int64 because bounds far apart could overflow Integer. Length
      // is at least 1 here, since no index passes the test above in an empty dimension.
      const size_t Length = size_t(Int64(High[Dim]) - Low[Dim] + 1);
      Result = Result * Length + size_t(Int64(Index) - Low[Dim]);
      ++Dim;
    }
    return Result;
  }
  [[noreturn]] static void OutOfBounds() {
    throw EVariantError("Variant or safe array index out of bounds");
  }
};

// TVarArrayData is complete at this point, so the delete also destroys its bounds and elements.
void TVarArrayDeleter::operator()(TVarArrayData* Data) const { delete Data; }

// Reaches into a variant's fields for the free functions of this unit.
class TVariantAccess {
public:
  static Variant Make(TVarType Type) {
    Variant V;
    V.FType = Type;
    return V;
  }
  static TVarType Type(const Variant& V) { return V.FType; }
  static Int64 Int(const Variant& V) { return V.FInt; }
  static Double Float(const Variant& V) { return V.FFloat; }
  static const std::string& Text(const Variant& V) { return V.FText; }
  // Gives a writable pointer even for a const variant, which keeps ownership. The result is null
  // when the variant holds no array, and callers use that as their array test.
  static TVarArrayData* Array(const Variant& V) { return V.FArray.get(); }
  // The element type is read before release gives the block up. Ownership then passes to the
  // variant, whose pointer type has a different deleter.
  static Variant MakeArray(std::unique_ptr<TVarArrayData> Data) {
    Variant V;
    V.FType = TVarType(varArray | Data->ElementType);
    V.FArray.reset(Data.release());
    return V;
  }
  // Callers must pair the kind with the field it is stored in, as nothing here checks it. This is
  // how varDate values arise, since no constructor gives that kind.
  static Variant MakeFloat(TVarType Type, Double Value) {
    Variant V;
    V.FType = Type;
    V.FFloat = Value;
    return V;
  }
  static Variant MakeInt(TVarType Type, Int64 Value) {
    Variant V;
    V.FType = Type;
    V.FInt = Value;
    return V;
  }
  static Variant MakeText(TVarType Type, std::string Value) {
    Variant V;
    V.FType = Type;
    V.FText = std::move(Value);
    return V;
  }
};

namespace {

using VA = TVariantAccess;

// Boolean and currency also live in FInt but are not listed, because the stored number is not
// their value: True is stored as 1 but converts to -1, and currency is scaled by 10000.
bool IsIntKind(TVarType T) {
  switch (T) {
    case varSmallint: case varInteger: case varShortInt: case varByte:
    case varWord: case varLongWord: case varInt64:
      return true;
    default:
      return false;
  }
}

bool IsFloatKind(TVarType T) { return T == varSingle || T == varDouble || T == varDate; }

bool IsStrKind(TVarType T) { return T == varString || T == varOleStr || T == varUString; }

[[noreturn]] void CannotConvert(TVarType From, TVarType To) {
  throw EVariantError("Could not convert variant of type (" + VarTypeAsText(From) +
                      ") into type (" + VarTypeAsText(To) + ")");
}

[[noreturn]] void Overflow(TVarType From, TVarType To) {
  throw EVariantError("Overflow while converting variant of type (" + VarTypeAsText(From) +
                      ") into type (" + VarTypeAsText(To) + ")");
}

// Strips spaces and tabs only, so line breaks stay. The result points into the caller's text and
// must not outlive it.
std::string_view TrimBlanks(std::string_view S) {
  while (!S.empty() && (S.front() == ' ' || S.front() == '\t')) S.remove_prefix(1);
  while (!S.empty() && (S.back() == ' ' || S.back() == '\t')) S.remove_suffix(1);
  return S;
}

// Ignores case for the ASCII letters alone; other bytes have to match exactly.
bool SameText(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t I = 0; I < A.size(); ++I) {
    char X = A[I], Y = B[I];
    if (X >= 'a' && X <= 'z') X = char(X - 32);
    if (Y >= 'a' && Y <= 'z') Y = char(Y - 32);
    if (X != Y) return false;
  }
  return true;
}

// Decimal with an optional sign, or "$" / "0x" hexadecimal.
bool TextToInt64(std::string_view S, Int64& Value) {
  S = TrimBlanks(S);
  bool Negative = false;
  // The sign comes off before the base prefix, so "-$10" reads as -16.
  if (!S.empty() && (S.front() == '-' || S.front() == '+')) {
    Negative = S.front() == '-';
    S.remove_prefix(1);
  }
  int Base = 10;
  // A lone "$" leaves nothing and fails below. A bare "0x" is too short for the prefix test, stays
  // decimal and fails at the x.
  if (!S.empty() && S.front() == '$') {
    Base = 16;
    S.remove_prefix(1);
  } else if (S.size() > 2 && S[0] == '0' && (S[1] == 'x' || S[1] == 'X')) {
    Base = 16;
    S.remove_prefix(2);
  }
  if (S.empty()) return false;
  UInt64 Magnitude = 0;
  // Parsing into an unsigned type refuses a second sign, and the pointer test refuses leftovers:
  // "12a" and "1.5" both fail, so ToInt64 can go on to try the text as a float.
  auto R = std::from_chars(S.data(), S.data() + S.size(), Magnitude, Base);
  if (R.ec != std::errc() || R.ptr != S.data() + S.size()) return false;
  constexpr UInt64 Limit = UInt64(std::numeric_limits<Int64>::max());
  // The negative side reaches one further than the positive. A magnitude of 9223372036854775808 is
  // handled apart because it has no positive Int64 to negate.
  if (Negative) {
    if (Magnitude > Limit + 1) return false;
    Value = Magnitude == Limit + 1 ? std::numeric_limits<Int64>::min() : -Int64(Magnitude);
  } else {
    if (Magnitude > Limit) return false;
    Value = Int64(Magnitude);
  }
  return true;
}

// Strict: sign, digits with the settings' decimal separator, exponent; blanks
// around are allowed, nothing else (no "INF", no thousands separators).
bool TextToDouble(std::string_view S, Double& Value) {
  // The settings' decimal separator, as the run time's conversions read it.
  return TryStrToFloat(std::string(TrimBlanks(S)), Value, FormatSettings);
}

// The general number text: Digits significant digits, trailing zeros dropped,
// scientific below 1E-4 and from 10^Digits on ("1E15", "1.5E-7").
std::string FloatText(Double Value, int Digits) {
  if (std::isnan(Value)) return "NAN";
  if (std::isinf(Value)) return Value < 0 ? "-INF" : "INF";
  // Negative zero ends here too, so it prints without a sign.
  if (Value == 0) return "0";
  char Buf[64];
  // One digit stands before the point, so a precision of Digits - 1 gives Digits significant
  // digits. Rounding happens here, so the exponent already includes any carry: 999.96 at 4 digits
  // becomes 1.000e+03.
  auto R = std::to_chars(Buf, Buf + sizeof Buf, Value, std::chars_format::scientific, Digits - 1);
  const std::string_view Sci(Buf, size_t(R.ptr - Buf));
  const size_t EPos = Sci.find('e');
  int Exponent = 0;
  // from_chars rejects a leading plus, so it is skipped, while a minus is left for it to read.
  std::from_chars(Sci.data() + EPos + (Sci[EPos + 1] == '+' ? 2 : 1), Sci.data() + Sci.size(),
                  Exponent);
  std::string Mantissa;
  for (char C : Sci.substr(0, EPos))
    if (C >= '0' && C <= '9') Mantissa += C;
  while (Mantissa.size() > 1 && Mantissa.back() == '0') Mantissa.pop_back();
  const char Sep = FormatSettings.DecimalSeparator;
  std::string Result = Value < 0 ? "-" : "";
  // From here the text is built from bare digits and the exponent: value = Mantissa with a point
  // after its first digit, times 10^Exponent.
  if (Exponent < -4 || Exponent >= Digits) {
    Result += Mantissa[0];
    if (Mantissa.size() > 1) Result += Sep + Mantissa.substr(1);
    Result += 'E' + std::to_string(Exponent);
  } else if (Exponent < 0) {
    // For 0.0015 the mantissa is "15" and the exponent -3, so two zeros go between the separator
    // and the digits.
    Result += '0';
    Result += Sep;
    Result += std::string(size_t(-Exponent - 1), '0') + Mantissa;
  } else {
    // 1200 has mantissa "12" and exponent 3, so two of the dropped zeros are put back. 12.5 has
    // "125" and exponent 1, so it splits after two digits.
    const size_t IntDigits = size_t(Exponent) + 1;
    if (Mantissa.size() <= IntDigits) {
      Result += Mantissa + std::string(IntDigits - Mantissa.size(), '0');
    } else {
      Result += Mantissa.substr(0, IntDigits);
      Result += Sep;
      Result += Mantissa.substr(IntDigits);
    }
  }
  return Result;
}

// Works on integers throughout, so no digit is lost. A Scaled of -12500 gives "-", then 1, then
// "2500" cut to "25": "-1.25" with a point as separator.
std::string CurrencyText(Currency C) {
  const bool Negative = C.Scaled < 0;
  // Through the unsigned magnitude so that the lowest value has one too.
  const UInt64 Magnitude = Negative ? UInt64(0) - UInt64(C.Scaled) : UInt64(C.Scaled);
  std::string Result = Negative ? "-" : "";
  Result += std::to_string(Magnitude / 10000);
  // Adding 10000 and dropping the first digit keeps leading zeros: 50 becomes 10050, then "0050".
  std::string Frac = std::to_string(Magnitude % 10000 + 10000).substr(1);
  while (!Frac.empty() && Frac.back() == '0') Frac.pop_back();
  if (!Frac.empty()) Result += FormatSettings.DecimalSeparator + Frac;
  return Result;
}

// Rounds half to even and checks the range of the target kind.
Int64 RoundChecked(Double Value, TVarType From, TVarType To) {
  // NaN would fail the range test below and be reported as an overflow, so it is singled out
  // first.
  if (std::isnan(Value)) CannotConvert(From, To);
  // nearbyint follows the current rounding mode; the default one takes halves to even, so 2.5
  // gives 2 and 3.5 gives 4.
  const Double R = std::nearbyint(Value);
  // The upper limit is exclusive because 2^63 is a valid Double but one too large for Int64.
  // Casting a value outside this range would be undefined.
  if (!(R >= -9223372036854775808.0 && R < 9223372036854775808.0)) Overflow(From, To);
  return Int64(R);
}

// Rounds scaled currency to whole units, halves to even, without going through a Double. 25000
// stays at 2, 35000 goes up to 4 and -35000 goes down to -4.
Int64 CurrencyRounded(Int64 Scaled) {
  Int64 Whole = Scaled / 10000;
  const Int64 Rest = Scaled % 10000;  // same sign as Scaled
  if (Rest > 5000 || (Rest == 5000 && Whole % 2 != 0)) ++Whole;
  else if (Rest < -5000 || (Rest == -5000 && Whole % 2 != 0)) --Whole;
  return Whole;
}

// To only names the target in error messages; narrowing is left to ToIntRange. Null and arrays
// match no branch and end in the conversion error.
Int64 ToInt64(const Variant& V, TVarType To) {
  const TVarType T = VA::Type(V);
  if (T == varEmpty) return 0;
  if (T == varBoolean) return VA::Int(V) ? -1 : 0;
  if (IsIntKind(T)) return VA::Int(V);
  if (IsFloatKind(T)) return RoundChecked(VA::Float(V), T, To);
  if (T == varCurrency) return CurrencyRounded(VA::Int(V));
  if (IsStrKind(T)) {
    Int64 I;
    // Integer text is tried first because a Double cannot hold every large Int64 exactly. Text
    // such as "2.5" fails here and is rounded from its floating value instead.
    if (TextToInt64(VA::Text(V), I)) return I;
    Double D;
    if (TextToDouble(VA::Text(V), D)) return RoundChecked(D, T, To);
  }
  CannotConvert(V.VarType(), To);
}

// Both limits are inclusive: 300 asked for as varByte, with limits 0 and 255, raises the overflow
// error.
Int64 ToIntRange(const Variant& V, TVarType To, Int64 Min, Int64 Max) {
  const Int64 I = ToInt64(V, To);
  if (I < Min || I > Max) Overflow(V.VarType(), To);
  return I;
}

// Integers beyond 2^53 in magnitude may lose their low digits here, which is why exact paths such
// as AsCurrency for integers go around it.
Double ToDouble(const Variant& V, TVarType To) {
  const TVarType T = VA::Type(V);
  if (T == varEmpty) return 0;
  if (T == varBoolean) return VA::Int(V) ? -1 : 0;
  if (IsIntKind(T)) return Double(VA::Int(V));
  if (IsFloatKind(T)) return VA::Float(V);
  if (T == varCurrency) return Currency::FromScaled(VA::Int(V)).ToDouble();
  if (IsStrKind(T)) {
    Double D;
    if (TextToDouble(VA::Text(V), D)) return D;
  }
  CannotConvert(V.VarType(), To);
}

// Returns a copy of the element, including any nested array, so changing the result does not
// change A.
Variant Element(const Variant& A, std::initializer_list<Integer> Indices) {
  const TVarArrayData* Data = VA::Array(A);
  if (!Data) throw EVariantError("Variant is not an array");
  return Data->Items[Data->Offset(Indices)];
}

// The reference belongs to the variant and is good only while that variant keeps its array.
const TVarArrayData& ArrayOf(const Variant& A) {
  const TVarArrayData* Data = VA::Array(A);
  if (!Data) throw EVariantError("Variant is not an array");
  return *Data;
}

// Must run before a bounds lookup, which subtracts 1 from Dim to get the vector position.
void CheckDim(const TVarArrayData& Data, Integer Dim) {
  if (Dim < 1 || size_t(Dim) > Data.Low.size()) TVarArrayData::OutOfBounds();
}

// Gets the zero by converting an empty variant: 0 for numbers and dates, False for Boolean, "" for
// strings.
Variant ZeroOf(TVarType Type) {
  if (Type == varVariant) return Variant();
  return VarAsType(Variant(), Type);
}

// Each element kind an array may hold.
bool ValidElementType(TVarType T) {
  // ZeroOf must be able to convert Empty to each kind accepted here, so a new kind also needs a
  // case in VarAsType.
  return T == varVariant || T == varBoolean || T == varCurrency || IsIntKind(T) ||
         IsFloatKind(T) || IsStrKind(T);
}

}  // namespace

// ---- Currency ------------------------------------------------------------

Currency Currency::FromDouble(Double Value) {
  // An overflow message names varDouble as the source kind, whatever the caller started from.
  return FromScaled(RoundChecked(Value * 10000.0, varDouble, varCurrency));
}

// ---- Variant -------------------------------------------------------------

const Variant Unassigned(TVarSpecial::Empty);
const Variant Null(TVarSpecial::Null);

Variant::Variant(bool Value) : FType(varBoolean), FInt(Value ? 1 : 0) {}
Variant::Variant(ShortInt Value) : FType(varShortInt), FInt(Value) {}
Variant::Variant(Byte Value) : FType(varByte), FInt(Value) {}
Variant::Variant(SmallInt Value) : FType(varSmallint), FInt(Value) {}
Variant::Variant(Word Value) : FType(varWord), FInt(Value) {}
Variant::Variant(Integer Value) : FType(varInteger), FInt(Value) {}
Variant::Variant(LongWord Value) : FType(varLongWord), FInt(Value) {}
Variant::Variant(Int64 Value) : FType(varInt64), FInt(Value) {}
Variant::Variant(Single Value) : FType(varSingle), FFloat(Value) {}
Variant::Variant(Double Value) : FType(varDouble), FFloat(Value) {}
// FInt takes the amount already multiplied by 10000, not whole units.
Variant::Variant(Currency Value) : FType(varCurrency), FInt(Value.Scaled) {}
// A null pointer gives an empty string, not an empty variant.
Variant::Variant(const char* Value) : FType(varUString), FText(Value ? Value : "") {}
Variant::Variant(std::string_view Value) : FType(varUString), FText(Value) {}
Variant::Variant(const std::string& Value) : FType(varUString), FText(Value) {}
Variant::Variant(std::string&& Value) : FType(varUString), FText(std::move(Value)) {}

Variant::Variant(const std::u16string& Value) : FType(varOleStr) {
  for (size_t I = 0; I < Value.size(); ++I) {
    uint32_t C = Value[I];
    // A high surrogate counts as half of a pair only when a low one follows; the length test
    // guards that look ahead.
    if (C >= 0xD800 && C <= 0xDBFF && I + 1 < Value.size() && Value[I + 1] >= 0xDC00 &&
        Value[I + 1] <= 0xDFFF) {
      // D83D DE00 gives 10000 + F400 + 200 = 1F600 in hexadecimal. The increment consumes the low
      // half, so the loop does not see it again.
      C = 0x10000 + ((C - 0xD800) << 10) + (uint32_t(Value[++I]) - 0xDC00);
    } else if (C >= 0xD800 && C <= 0xDFFF) {
      C = 0xFFFD;  // a lone surrogate has no UTF-8 form
    }
    if (C < 0x80) {
      FText += char(C);
    } else if (C < 0x800) {
      // Each continuation byte carries six bits and the lead byte takes the rest: E9 becomes C3
      // A9.
      FText += char(0xC0 | (C >> 6));
      FText += char(0x80 | (C & 0x3F));
    } else if (C < 0x10000) {
      FText += char(0xE0 | (C >> 12));
      FText += char(0x80 | ((C >> 6) & 0x3F));
      FText += char(0x80 | (C & 0x3F));
    } else {
      FText += char(0xF0 | (C >> 18));
      FText += char(0x80 | ((C >> 12) & 0x3F));
      FText += char(0x80 | ((C >> 6) & 0x3F));
      FText += char(0x80 | (C & 0x3F));
    }
  }
}

Variant::Variant(const char16_t* Value) : Variant(std::u16string(Value ? Value : u"")) {}

// The array block is cloned, nested arrays included, so the two variants never share elements.
Variant::Variant(const Variant& Other)
    : FType(Other.FType),
      FInt(Other.FInt),
      FFloat(Other.FFloat),
      FText(Other.FText),
      FArray(Other.FArray ? new TVarArrayData(*Other.FArray) : nullptr) {}

Variant::Variant(Variant&& Other) noexcept
    : FType(Other.FType),
      FInt(Other.FInt),
      FFloat(Other.FFloat),
      FText(std::move(Other.FText)),
      FArray(std::move(Other.FArray)) {
  // Without this a moved-from array variant would still carry the varArray tag with no block
  // behind it.
  Other.FType = varEmpty;
}

Variant& Variant::operator=(const Variant& Other) {
  // The copy is made in full before anything here changes, so a failed allocation leaves this
  // variant as it was.
  if (this != &Other) *this = Variant(Other);
  return *this;
}

Variant& Variant::operator=(Variant&& Other) noexcept {
  // Moving onto itself has to stop here, since the last step would mark the value as empty.
  if (this == &Other) return *this;
  FType = Other.FType;
  FInt = Other.FInt;
  FFloat = Other.FFloat;
  FText = std::move(Other.FText);
  FArray = std::move(Other.FArray);
  Other.FType = varEmpty;
  return *this;
}

Variant::~Variant() = default;

TVarType Variant::VarType() const { return FType; }

Integer Variant::AsInteger() const {
  return Integer(ToIntRange(*this, varInteger, std::numeric_limits<Integer>::min(),
                            std::numeric_limits<Integer>::max()));
}

Int64 Variant::AsInt64() const { return ToInt64(*this, varInt64); }

Double Variant::AsDouble() const { return ToDouble(*this, varDouble); }

Currency Variant::AsCurrency() const {
  if (FType == varCurrency) return Currency::FromScaled(FInt);
  if (FType == varEmpty) return Currency{};
  // Whole numbers are scaled in integer arithmetic to stay exact. The limit is tested before
  // multiplying, so magnitudes above 922337203685477 raise instead of wrapping.
  if (FType == varBoolean || IsIntKind(FType)) {
    const Int64 I = ToInt64(*this, varCurrency);
    if (I > std::numeric_limits<Int64>::max() / 10000 ||
        I < std::numeric_limits<Int64>::min() / 10000)
      Overflow(FType, varCurrency);
    return Currency::FromScaled(I * 10000);
  }
  const Double D = ToDouble(*this, varCurrency);
  if (std::isnan(D)) CannotConvert(FType, varCurrency);
  const Double Scaled = std::nearbyint(D * 10000.0);
  if (!(Scaled >= -9223372036854775808.0 && Scaled < 9223372036854775808.0))
    Overflow(FType, varCurrency);
  return Currency::FromScaled(Int64(Scaled));
}

// Text is matched against the two words first and then read as a number, so "false" and "0" give
// false and "2" gives true. Empty is false, while Null raises.
bool Variant::AsBoolean() const {
  if (FType == varBoolean) return FInt != 0;
  if (IsStrKind(FType)) {
    const std::string_view S = TrimBlanks(FText);
    if (SameText(S, "True")) return true;
    if (SameText(S, "False")) return false;
    Double D;
    if (TextToDouble(S, D)) return D != 0;
    CannotConvert(FType, varBoolean);
  }
  if (FType == varCurrency) return FInt != 0;
  return ToDouble(*this, varBoolean) != 0;
}

TDateTime Variant::AsDateTime() const {
  if (IsStrKind(FType)) {
    TDateTime Result;
    if (TryStrToDateTime(FText, Result)) return Result;
    CannotConvert(FType, varDate);
  }
  if (FType == varBoolean) CannotConvert(FType, varDate);
  return ToDouble(*this, varDate);
}

std::string Variant::AsString() const {
  switch (FType) {
    case varEmpty: return "";
    case varBoolean: return FInt ? "True" : "False";
    // A Single is stored widened to Double, so printing more digits would show conversion noise:
    // 0.1 would come out as 0.100000001490116.
    case varSingle: return FloatText(FFloat, 7);
    case varDouble: return FloatText(FFloat, 15);
    case varDate: return DateTimeToStr(FFloat);
    case varCurrency: return CurrencyText(Currency::FromScaled(FInt));
    default: break;
  }
  if (IsIntKind(FType)) return std::to_string(FInt);
  if (IsStrKind(FType)) return FText;
  CannotConvert(VarType(), varString);
}

Variant Variant::operator()(Integer I) const { return Element(*this, {I}); }

Variant Variant::operator()(Integer I, Integer J) const { return Element(*this, {I, J}); }

bool operator==(const Variant& A, const Variant& B) { return VarCompareValue(A, B) == vrEqual; }

// A pair that compares as vrNotEqual is less in neither direction, so ordered containers need
// values that can be ranked against each other.
bool operator<(const Variant& A, const Variant& B) { return VarCompareValue(A, B) == vrLessThan; }

// ---- free functions ------------------------------------------------------

Variant VarFromDateTime(TDateTime DateTime) { return VA::MakeFloat(varDate, DateTime); }

TVarType VarType(const Variant& V) { return V.VarType(); }
bool VarIsEmpty(const Variant& V) { return V.VarType() == varEmpty; }
bool VarIsNull(const Variant& V) { return V.VarType() == varNull; }
bool VarIsArray(const Variant& V) { return (V.VarType() & varArray) != 0; }
// Dates are left out although they are stored as floats, and so are Booleans although they convert
// to numbers.
bool VarIsNumeric(const Variant& V) {
  const TVarType T = V.VarType();
  return IsIntKind(T) || T == varSingle || T == varDouble || T == varCurrency;
}
bool VarIsStr(const Variant& V) { return IsStrKind(V.VarType()); }
void VarClear(Variant& V) { V = Variant(); }

std::string VarTypeAsText(TVarType Type) {
  // The mask removes the array flag, so the inner call names the element kind: 0x200C gives "Array
  // Variant".
  if (Type & varArray) return "Array " + VarTypeAsText(TVarType(Type & varTypeMask));
  switch (Type) {
    case varEmpty: return "Empty";
    case varNull: return "Null";
    case varSmallint: return "Smallint";
    case varInteger: return "Integer";
    case varSingle: return "Single";
    case varDouble: return "Double";
    case varCurrency: return "Currency";
    case varDate: return "Date";
    case varOleStr: return "OleStr";
    case varBoolean: return "Boolean";
    case varVariant: return "Variant";
    case varShortInt: return "ShortInt";
    case varByte: return "Byte";
    case varWord: return "Word";
    case varLongWord: return "LongWord";
    case varInt64: return "Int64";
    case varString: return "String";
    case varUString: return "UnicodeString";
    default: return std::string("$").append(std::to_string(Type));
  }
}

std::string VarToStr(const Variant& V) { return VarToStrDef(V, ""); }

std::string VarToStrDef(const Variant& V, const std::string& Default) {
  // Only Null takes the default. Empty gives "", and an array raises.
  return VarIsNull(V) ? Default : V.AsString();
}

TDateTime VarToDateTime(const Variant& V) { return V.AsDateTime(); }

Variant VarAsType(const Variant& V, TVarType Type) {
  // This comes before the switch, so an array is refused even for varEmpty and varNull, which drop
  // other values without converting them.
  if (VarIsArray(V) && Type != varVariant) CannotConvert(V.VarType(), Type);
  switch (Type) {
    case varEmpty: return Variant();
    case varNull: return Null;
    case varVariant: return V;
    case varShortInt: return VA::MakeInt(Type, ToIntRange(V, Type, -128, 127));
    case varByte: return VA::MakeInt(Type, ToIntRange(V, Type, 0, 255));
    case varSmallint: return VA::MakeInt(Type, ToIntRange(V, Type, -32768, 32767));
    case varWord: return VA::MakeInt(Type, ToIntRange(V, Type, 0, 65535));
    case varInteger: return Variant(V.AsInteger());
    case varLongWord: return VA::MakeInt(Type, ToIntRange(V, Type, 0, 4294967295LL));
    case varInt64: return Variant(ToInt64(V, Type));
    case varSingle: {
      const Double D = ToDouble(V, Type);
      // Infinity and NaN pass through, since Single can represent them; only a finite value that
      // is too large is an overflow.
      if (std::isfinite(D) && std::fabs(D) > std::numeric_limits<Single>::max())
        Overflow(V.VarType(), Type);
      return Variant(Single(D));
    }
    case varDouble: return Variant(V.AsDouble());
    case varCurrency: return Variant(V.AsCurrency());
    case varDate: return VarFromDateTime(V.AsDateTime());
    case varBoolean: return Variant(V.AsBoolean());
    case varString:
    case varOleStr:
    case varUString:
      // AsString would raise as well, but would name varString as the target instead of the kind
      // asked for.
      if (VarIsNull(V)) CannotConvert(varNull, Type);
      return VA::MakeText(Type, V.AsString());
    default: CannotConvert(V.VarType(), Type);
  }
}

// The order of the tests matters: Null and arrays are settled first, because the numeric helpers
// further down would raise on them.
TVariantRelationship VarCompareValue(const Variant& A, const Variant& B) {
  const TVarType TA = A.VarType(), TB = B.VarType();
  auto Order = [](auto X, auto Y) {
    return X < Y ? vrLessThan : Y < X ? vrGreaterThan : vrEqual;
  };
  if (TA == varNull || TB == varNull) return TA == TB ? vrEqual : vrNotEqual;
  if (VarIsArray(A) || VarIsArray(B)) {
    const TVarArrayData* DA = VA::Array(A);
    const TVarArrayData* DB = VA::Array(B);
    // A missing block means an array is being compared with a scalar. Element types are not
    // compared, and equal bounds ensure that both lists have the same length.
    if (!DA || !DB || DA->Low != DB->Low || DA->High != DB->High) return vrNotEqual;
    for (size_t I = 0; I < DA->Items.size(); ++I)
      if (VarCompareValue(DA->Items[I], DB->Items[I]) != vrEqual) return vrNotEqual;
    return vrEqual;
  }
  const bool SA = IsStrKind(TA), SB = IsStrKind(TB);
  if (SA || SB) {
    if ((SA || TA == varEmpty) && (SB || TB == varEmpty)) {
      // Compares bytes, which for UTF-8 is the order of the code points.
      const int C = VA::Text(A).compare(VA::Text(B));
      return C < 0 ? vrLessThan : C > 0 ? vrGreaterThan : vrEqual;
    }
    // A string against a number: by value when the string reads as one.
    Double X, Y;
    if (SA ? !TextToDouble(VA::Text(A), X) : false) return vrNotEqual;
    if (SB ? !TextToDouble(VA::Text(B), Y) : false) return vrNotEqual;
    // A Boolean enters a comparison with text as -1 or 0.
    if (!SA) X = ToDouble(A, varDouble);
    if (!SB) Y = ToDouble(B, varDouble);
    return Order(X, Y);
  }
  // Uses the stored 0 and 1, which puts False below True; the converted value of -1 would turn the
  // order round.
  if (TA == varBoolean && TB == varBoolean) return Order(VA::Int(A), VA::Int(B));
  const bool IA = IsIntKind(TA) || TA == varBoolean || TA == varEmpty;
  const bool IB = IsIntKind(TB) || TB == varBoolean || TB == varEmpty;
  // Staying in Int64 keeps neighbours apart that a Double would merge, such as 9007199254740992
  // and 9007199254740993.
  if (IA && IB) return Order(ToInt64(A, varInt64), ToInt64(B, varInt64));
  if (TA == varCurrency && TB == varCurrency) return Order(VA::Int(A), VA::Int(B));
  const Double X = ToDouble(A, varDouble), Y = ToDouble(B, varDouble);
  // NaN is neither less nor greater, so Order would call it equal.
  if (std::isnan(X) || std::isnan(Y)) return vrNotEqual;
  return Order(X, Y);
}

// ---- arrays --------------------------------------------------------------

Variant VarArrayCreate(const std::vector<Integer>& Bounds, TVarType ElementType) {
  // A huge used range must fail here, not exhaust memory.
  constexpr Int64 MaxElements = Int64(1) << 24;
  if (Bounds.empty() || Bounds.size() % 2 != 0 || !ValidElementType(ElementType))
    throw EVariantError("Error creating variant or safe array");
  auto Data = std::make_unique<TVarArrayData>();
  Data->ElementType = ElementType;
  Int64 Count = 1;
  for (size_t I = 0; I < Bounds.size(); I += 2) {
    const Int64 Length = Int64(Bounds[I + 1]) - Bounds[I] + 1;
    // Dividing the limit avoids overflowing the product: with Count at 4096, a Length of 4097
    // allows only 4095 and is refused. A length of 0 skips the division and makes the whole array
    // empty.
    if (Length < 0 || (Length > 0 && Count > MaxElements / Length))
      throw EVariantError("Error creating variant or safe array");
    Count *= Length;
    Data->Low.push_back(Bounds[I]);
    Data->High.push_back(Bounds[I + 1]);
  }
  // The zero is built once and copied into each slot.
  Data->Items.assign(size_t(Count), ZeroOf(ElementType));
  return VA::MakeArray(std::move(Data));
}

Variant VarArrayCreate(std::initializer_list<Integer> Bounds, TVarType ElementType) {
  return VarArrayCreate(std::vector<Integer>(Bounds), ElementType);
}

Variant VarArrayOf(const std::vector<Variant>& Values) {
  auto Data = std::make_unique<TVarArrayData>();
  Data->ElementType = varVariant;
  Data->Low.push_back(0);
  // An empty list gives a high bound of -1, the form of an empty dimension.
  Data->High.push_back(Integer(Values.size()) - 1);
  Data->Items = Values;
  return VA::MakeArray(std::move(Data));
}

Variant VarArrayOf(std::initializer_list<Variant> Values) {
  return VarArrayOf(std::vector<Variant>(Values));
}

// Answers 0 for a variant that is no array, where the bound functions raise.
Integer VarArrayDimCount(const Variant& A) {
  const TVarArrayData* Data = VA::Array(A);
  return Data ? Integer(Data->Low.size()) : 0;
}

Integer VarArrayLowBound(const Variant& A, Integer Dim) {
  const TVarArrayData& Data = ArrayOf(A);
  CheckDim(Data, Dim);
  return Data.Low[size_t(Dim - 1)];
}

Integer VarArrayHighBound(const Variant& A, Integer Dim) {
  const TVarArrayData& Data = ArrayOf(A);
  CheckDim(Data, Dim);
  return Data.High[size_t(Dim - 1)];
}

Variant VarArrayGet(const Variant& A, std::initializer_list<Integer> Indices) {
  return Element(A, Indices);
}

void VarArrayPut(Variant& A, const Variant& Value, std::initializer_list<Integer> Indices) {
  TVarArrayData* Data = VA::Array(A);
  if (!Data) throw EVariantError("Variant is not an array");
  // Indices are checked before the value is converted, so a bad index is the error reported when
  // both are wrong.
  const size_t Offset = Data->Offset(Indices);
  // Convert first: a failed conversion leaves the element as it was.
  Data->Items[Offset] =
      Data->ElementType == varVariant ? Value : VarAsType(Value, Data->ElementType);
}

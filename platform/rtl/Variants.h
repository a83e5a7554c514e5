#pragma once
// Variant: the self-describing value that automation calls pass and return.
// A value type: copying a variant copies its array too. Strings hold UTF-8
// whatever their kind (varString, varOleStr, varUString).
//
// Conversions raise EVariantError "Could not convert variant of type (X) into
// type (Y)", or "Overflow while converting variant of type (X) into type (Y)"
// when the number does not fit the target.
#include "platform/rtl/Types.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A fixed-point amount with four decimals, kept as the amount * 10000.
struct Currency {
  Int64 Scaled = 0;

  static constexpr Currency FromScaled(Int64 Value) { return Currency{Value}; }
  // Rounds to the fourth decimal, halves to even; raises EVariantError
  // (overflow) when the value does not fit.
  static Currency FromDouble(Double Value);
  Double ToDouble() const { return Double(Scaled) / 10000.0; }
  friend auto operator<=>(const Currency&, const Currency&) = default;
};

using TVarType = Word;

constexpr TVarType varEmpty = 0x0000;
constexpr TVarType varNull = 0x0001;
constexpr TVarType varSmallint = 0x0002;
constexpr TVarType varInteger = 0x0003;
constexpr TVarType varSingle = 0x0004;
constexpr TVarType varDouble = 0x0005;
constexpr TVarType varCurrency = 0x0006;
constexpr TVarType varDate = 0x0007;
constexpr TVarType varOleStr = 0x0008;
constexpr TVarType varBoolean = 0x000B;
constexpr TVarType varVariant = 0x000C;  // element type of arrays that hold any variant
constexpr TVarType varShortInt = 0x0010;
constexpr TVarType varByte = 0x0011;
constexpr TVarType varWord = 0x0012;
constexpr TVarType varLongWord = 0x0013;
constexpr TVarType varInt64 = 0x0014;
constexpr TVarType varString = 0x0100;
constexpr TVarType varUString = 0x0102;
constexpr TVarType varTypeMask = 0x0FFF;
constexpr TVarType varArray = 0x2000;

enum TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };

class TVarArrayData;
// Frees the array out of line, so that the header needs no complete type.
struct TVarArrayDeleter {
  void operator()(TVarArrayData* Data) const;
};

enum class TVarSpecial { Empty, Null };

class Variant {
public:
  constexpr Variant() = default;  // Unassigned
  constexpr explicit Variant(TVarSpecial Kind)
      : FType(Kind == TVarSpecial::Null ? varNull : varEmpty) {}
  Variant(bool Value);
  Variant(ShortInt Value);
  Variant(Byte Value);
  Variant(SmallInt Value);
  Variant(Word Value);
  Variant(Integer Value);
  Variant(LongWord Value);
  Variant(Int64 Value);
  Variant(Single Value);
  Variant(Double Value);
  Variant(Currency Value);
  Variant(const char* Value);
  Variant(std::string_view Value);
  Variant(const std::string& Value);
  Variant(std::string&& Value);
  // Wide text: kept as UTF-8 with the kind varOleStr.
  Variant(const std::u16string& Value);
  Variant(const char16_t* Value);
  Variant(const Variant& Other);
  Variant(Variant&& Other) noexcept;
  Variant& operator=(const Variant& Other);
  Variant& operator=(Variant&& Other) noexcept;
  ~Variant();

  // The kind; arrays answer varArray | their element type.
  TVarType VarType() const;

  Integer AsInteger() const;
  Int64 AsInt64() const;
  Double AsDouble() const;
  Currency AsCurrency() const;
  bool AsBoolean() const;
  TDateTime AsDateTime() const;
  std::string AsString() const;  // Null raises; see VarToStr

  // Element of an array, by one index per dimension within the bounds.
  Variant operator()(Integer I) const;
  Variant operator()(Integer I, Integer J) const;

  friend bool operator==(const Variant& A, const Variant& B);
  friend bool operator<(const Variant& A, const Variant& B);

private:
  friend class TVariantAccess;

  TVarType FType = varEmpty;
  Int64 FInt = 0;       // integers, Boolean (0 / 1), currency (scaled)
  Double FFloat = 0;    // double, single, date
  std::string FText;    // strings
  std::unique_ptr<TVarArrayData, TVarArrayDeleter> FArray;
};

// The empty and the null variant.
extern const Variant Unassigned;
extern const Variant Null;

Variant VarFromDateTime(TDateTime DateTime);
TVarType VarType(const Variant& V);
bool VarIsEmpty(const Variant& V);
bool VarIsNull(const Variant& V);
bool VarIsArray(const Variant& V);
bool VarIsNumeric(const Variant& V);  // integers, floats, currency
bool VarIsStr(const Variant& V);
void VarClear(Variant& V);
// The kind's name as conversion messages show it: "Integer", "Array Variant".
std::string VarTypeAsText(TVarType Type);

// Text of a value; Null gives "" (and VarToStrDef the default).
std::string VarToStr(const Variant& V);
std::string VarToStrDef(const Variant& V, const std::string& Default);
TDateTime VarToDateTime(const Variant& V);
// The value converted to another kind (not to an array).
Variant VarAsType(const Variant& V, TVarType Type);

// Numbers compare by value across kinds, strings as strings (case-sensitive),
// a string with a number by value when the string reads as one; Empty counts
// as 0 or "", False is below True, Null equals only Null; arrays are equal
// when their bounds and elements are; anything else is vrNotEqual. The
// operators: == is vrEqual, < is vrLessThan.
TVariantRelationship VarCompareValue(const Variant& A, const Variant& B);

// Arrays. Bounds come in pairs, low and high, one pair per dimension (the
// high bound may be one below the low one for an empty dimension). Elements
// start as the element type's zero (Unassigned for varVariant) and take that
// type when they are put.
Variant VarArrayCreate(std::initializer_list<Integer> Bounds, TVarType ElementType);
Variant VarArrayCreate(const std::vector<Integer>& Bounds, TVarType ElementType);
// A one-dimensional varVariant array of the values, from index 0.
Variant VarArrayOf(std::initializer_list<Variant> Values);
Variant VarArrayOf(const std::vector<Variant>& Values);
Integer VarArrayDimCount(const Variant& A);
// Dim counts from 1.
Integer VarArrayLowBound(const Variant& A, Integer Dim);
Integer VarArrayHighBound(const Variant& A, Integer Dim);
// Raise EVariantError "Variant or safe array index out of bounds" outside the bounds.
Variant VarArrayGet(const Variant& A, std::initializer_list<Integer> Indices);
void VarArrayPut(Variant& A, const Variant& Value, std::initializer_list<Integer> Indices);

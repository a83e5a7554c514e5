/*
 * Reads and writes published properties of an object at run time, given a property name or its
 * descriptor, and converts enumeration and set values to and from text. The versions taking a name
 * look the descriptor up through Need and pass it on; those taking a descriptor check that it
 * suits the request, then call the accessor function stored in it. Failures in these checks are
 * raised as EPropertyError, while the plain lookups answer null or false. Sets travel as ordinals,
 * one bit per element, so they share the ordinal accessors.
 */
#include "platform/classes/TypInfo.h"

#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cctype>

namespace {

// Turns a failed lookup into an exception, so callers can use the result without a null test. A
// null Instance is reported the same way as an unknown name.
PPropInfo Need(const TObject* Instance, const std::string& PropName) {
  PPropInfo P = Instance ? GetPropInfo(Instance, PropName) : nullptr;
  if (!P) throw EPropertyError("Property " + PropName + " does not exist");
  return P;
}

[[noreturn]] void KindError(PPropInfo P) {
  // Callers also come here with a null descriptor, hence the "?" in place of the type name.
  throw EPropertyError("Invalid property type: " + (P && P->PropType ? P->PropType->Name : std::string("?")));
}

[[noreturn]] void ReadOnlyError(PPropInfo P) {
  throw EPropertyError("Property " + P->Name + " is read-only");
}

// The kinds whose value fits in the Int64 that GetOrd and SetOrd carry; sets are among them as bit
// masks.
bool IsOrdKind(TTypeKind K) {
  return K == tkInteger || K == tkChar || K == tkEnumeration || K == tkSet || K == tkWChar || K == tkInt64;
}

// Lets SetToString and StringToSet accept either the set type or its element type; what is not a
// set comes back unchanged, null included.
const TTypeInfo* ElementType(const TTypeInfo* T) {
  return T && T->Kind == tkSet ? T->CompType : T;
}

std::string TrimBlanks(const std::string& S) {
  size_t B = S.find_first_not_of(" \t");
  if (B == std::string::npos) return {};
  size_t E = S.find_last_not_of(" \t");
  return S.substr(B, E - B + 1);
}

}  // namespace

PPropInfo GetPropInfo(const TObject* Instance, const std::string& PropName) {
  return Instance ? Instance->ClassType()->FindProperty(PropName) : nullptr;
}

PPropInfo GetPropInfo(TClass AClass, const std::string& PropName) {
  return AClass ? AClass->FindProperty(PropName) : nullptr;
}

PPropInfo GetPropInfo(TClass AClass, const std::string& PropName, TTypeKinds Kinds) {
  PPropInfo P = GetPropInfo(AClass, PropName);
  // A property of another kind gives null just like a missing one, so the caller cannot tell the
  // two apart.
  return P && Kinds.Contains(P->Kind()) ? P : nullptr;
}

TPropList GetPropList(TClass AClass, TTypeKinds Filter, bool Sorted) {
  TPropList Result;
  // A null class gives an empty list; the overload for instances relies on this when its Instance
  // is null.
  if (!AClass) return Result;
  for (PPropInfo P : AClass->Properties())
    if (Filter.Contains(P->Kind())) Result.push_back(P);
  if (Sorted)
    std::stable_sort(Result.begin(), Result.end(), [](PPropInfo A, PPropInfo B) {
      // Compares without regard to case. The casts are needed because tolower is undefined for
      // negative values, which a plain char above 127 may be.
      return std::lexicographical_compare(A->Name.begin(), A->Name.end(), B->Name.begin(), B->Name.end(),
                                          [](char X, char Y) {
                                            return std::tolower(static_cast<unsigned char>(X)) <
                                                   std::tolower(static_cast<unsigned char>(Y));
                                          });
    });
  return Result;
}

TPropList GetPropList(const TObject* Instance, TTypeKinds Filter, bool Sorted) {
  return GetPropList(Instance ? Instance->ClassType() : nullptr, Filter, Sorted);
}

bool IsPublishedProp(const TObject* Instance, const std::string& PropName) {
  return GetPropInfo(Instance, PropName) != nullptr;
}

bool IsPublishedProp(TClass AClass, const std::string& PropName) {
  return GetPropInfo(AClass, PropName) != nullptr;
}

bool PropIsType(const TObject* Instance, const std::string& PropName, TTypeKind TypeKind) {
  // An unknown property raises here instead of answering false; IsPublishedProp is the test that
  // does not raise.
  return Need(Instance, PropName)->Kind() == TypeKind;
}

TTypeKind PropType(const TObject* Instance, const std::string& PropName) {
  return Need(Instance, PropName)->Kind();
}

bool IsStoredProp(TObject* Instance, PPropInfo PropInfo) {
  return PropInfo && PropInfo->IsStored(Instance);
}

// --- ordinal ----------------------------------------------------------------

Int64 GetOrdProp(TObject* Instance, PPropInfo P) {
  if (!P || !IsOrdKind(P->Kind()) || !P->GetOrd) KindError(P);
  return P->GetOrd(Instance);
}
Int64 GetOrdProp(TObject* Instance, const std::string& PropName) {
  return GetOrdProp(Instance, Need(Instance, PropName));
}
void SetOrdProp(TObject* Instance, PPropInfo P, Int64 Value) {
  if (!P || !IsOrdKind(P->Kind())) KindError(P);
  // The kind was checked first, so a missing setter can only mean a property that cannot be
  // written, and it gets its own message.
  if (!P->SetOrd) ReadOnlyError(P);
  P->SetOrd(Instance, Value);
}
void SetOrdProp(TObject* Instance, const std::string& PropName, Int64 Value) {
  SetOrdProp(Instance, Need(Instance, PropName), Value);
}

std::string GetEnumProp(TObject* Instance, const std::string& PropName) {
  PPropInfo P = Need(Instance, PropName);
  if (P->Kind() != tkEnumeration) KindError(P);
  // The name is empty when the stored value lies outside the enumeration's names.
  return GetEnumName(P->PropType, static_cast<Integer>(GetOrdProp(Instance, P)));
}

void SetEnumProp(TObject* Instance, const std::string& PropName, const std::string& Value) {
  PPropInfo P = Need(Instance, PropName);
  if (P->Kind() != tkEnumeration) KindError(P);
  Integer V = GetEnumValue(P->PropType, Value);
  // GetEnumValue answers -1 for an unknown name; raising here leaves the property as it was.
  if (V < 0) throw EPropertyError("Invalid property element: " + Value);
  SetOrdProp(Instance, P, V);
}

std::string GetSetProp(TObject* Instance, const std::string& PropName, bool Brackets) {
  PPropInfo P = Need(Instance, PropName);
  if (P->Kind() != tkSet) KindError(P);
  return SetToString(P->PropType, GetOrdProp(Instance, P), Brackets);
}

void SetSetProp(TObject* Instance, const std::string& PropName, const std::string& Value) {
  PPropInfo P = Need(Instance, PropName);
  if (P->Kind() != tkSet) KindError(P);
  // The whole text is converted before the setter runs, so one bad element leaves the property
  // unchanged. The new value replaces the set; it is not merged with the old one.
  SetOrdProp(Instance, P, StringToSet(P->PropType, Value));
}

// --- strings ------------------------------------------------------------------

std::string GetStrProp(TObject* Instance, PPropInfo P) {
  // The getter present decides, not the kind. A property with only a wide getter is converted, so
  // the result is UTF-8 in that case; KindError does not return, which is why nothing follows it.
  if (P && P->GetStr) return P->GetStr(Instance);
  if (P && P->GetWStr) return WideToUtf8(P->GetWStr(Instance));
  KindError(P);
}
std::string GetStrProp(TObject* Instance, const std::string& PropName) {
  return GetStrProp(Instance, Need(Instance, PropName));
}
void SetStrProp(TObject* Instance, PPropInfo P, const std::string& Value) {
  if (!P || !(P->Kind() == tkLString || P->Kind() == tkString || P->Kind() == tkWString ||
              P->Kind() == tkUString))
    KindError(P);
  // The narrow setter is preferred and the wide one is the fallback, with the text converted from
  // UTF-8. SetWideStrProp tries them the other way round, to avoid a conversion where it can.
  if (P->SetStr) P->SetStr(Instance, Value);
  else if (P->SetWStr) P->SetWStr(Instance, Utf8ToWide(Value));
  else ReadOnlyError(P);
}
void SetStrProp(TObject* Instance, const std::string& PropName, const std::string& Value) {
  SetStrProp(Instance, Need(Instance, PropName), Value);
}
WideString GetWideStrProp(TObject* Instance, PPropInfo P) {
  if (P && P->GetWStr) return P->GetWStr(Instance);
  if (P && P->GetStr) return Utf8ToWide(P->GetStr(Instance));
  KindError(P);
}
WideString GetWideStrProp(TObject* Instance, const std::string& PropName) {
  return GetWideStrProp(Instance, Need(Instance, PropName));
}
void SetWideStrProp(TObject* Instance, PPropInfo P, const WideString& Value) {
  // Here a getter of either width marks the property as a string, so one that has a getter but no
  // setter is reported as read-only, not as a wrong type.
  if (!P || !(P->GetStr || P->GetWStr)) KindError(P);
  if (P->SetWStr) P->SetWStr(Instance, Value);
  else if (P->SetStr) P->SetStr(Instance, WideToUtf8(Value));
  else ReadOnlyError(P);
}
void SetWideStrProp(TObject* Instance, const std::string& PropName, const WideString& Value) {
  SetWideStrProp(Instance, Need(Instance, PropName), Value);
}

// --- floats, Int64 ------------------------------------------------------------

Extended GetFloatProp(TObject* Instance, PPropInfo P) {
  if (!P || !P->GetFloat) KindError(P);
  return P->GetFloat(Instance);
}
Extended GetFloatProp(TObject* Instance, const std::string& PropName) {
  return GetFloatProp(Instance, Need(Instance, PropName));
}
void SetFloatProp(TObject* Instance, PPropInfo P, Extended Value) {
  if (!P || P->Kind() != tkFloat) KindError(P);
  if (!P->SetFloat) ReadOnlyError(P);
  P->SetFloat(Instance, Value);
}
void SetFloatProp(TObject* Instance, const std::string& PropName, Extended Value) {
  SetFloatProp(Instance, Need(Instance, PropName), Value);
}
// Int64 shares the ordinal path, so these functions also accept integers, characters, enumerations
// and sets.
Int64 GetInt64Prop(TObject* Instance, PPropInfo P) { return GetOrdProp(Instance, P); }
Int64 GetInt64Prop(TObject* Instance, const std::string& PropName) {
  return GetOrdProp(Instance, Need(Instance, PropName));
}
void SetInt64Prop(TObject* Instance, PPropInfo P, Int64 Value) { SetOrdProp(Instance, P, Value); }
void SetInt64Prop(TObject* Instance, const std::string& PropName, Int64 Value) {
  SetOrdProp(Instance, Need(Instance, PropName), Value);
}

// --- objects, methods ---------------------------------------------------------

TObject* GetObjectProp(TObject* Instance, PPropInfo P) {
  if (!P || !P->GetObj) KindError(P);
  return P->GetObj(Instance);
}
TObject* GetObjectProp(TObject* Instance, const std::string& PropName) {
  return GetObjectProp(Instance, Need(Instance, PropName));
}
void SetObjectProp(TObject* Instance, PPropInfo P, TObject* Value) {
  if (!P || P->Kind() != tkClass) KindError(P);
  if (!P->SetObj) ReadOnlyError(P);
  P->SetObj(Instance, Value);
}
void SetObjectProp(TObject* Instance, const std::string& PropName, TObject* Value) {
  SetObjectProp(Instance, Need(Instance, PropName), Value);
}
TMethod GetMethodProp(TObject* Instance, PPropInfo P) {
  if (!P || !P->GetMethod) KindError(P);
  return P->GetMethod(Instance);
}
TMethod GetMethodProp(TObject* Instance, const std::string& PropName) {
  return GetMethodProp(Instance, Need(Instance, PropName));
}
void SetMethodProp(TObject* Instance, PPropInfo P, const TMethod& Value) {
  if (!P || P->Kind() != tkMethod) KindError(P);
  if (!P->SetMethod) ReadOnlyError(P);
  try {
    // A handler with other parameters shows up as EInvalidCast from the setter; it is turned into
    // EPropertyError, so callers deal with one exception type and see the property's name.
    P->SetMethod(Instance, Value);
  } catch (const EInvalidCast&) {
    throw EPropertyError("Method does not match the parameters of " + P->Name);
  }
}
void SetMethodProp(TObject* Instance, const std::string& PropName, const TMethod& Value) {
  SetMethodProp(Instance, Need(Instance, PropName), Value);
}

// --- names --------------------------------------------------------------------

std::string GetEnumName(const TTypeInfo* TypeInfo, Integer Value) {
  if (!TypeInfo) return {};
  if (TypeInfo->Kind == tkEnumeration) {
    // The value is the index into EnumNames, so names are expected to start at 0 without gaps.
    // Types other than enumerations skip this and give the number in decimal.
    if (Value < 0 || static_cast<size_t>(Value) >= TypeInfo->EnumNames.size()) return {};
    return TypeInfo->EnumNames[static_cast<size_t>(Value)];
  }
  return std::to_string(Value);
}

Integer GetEnumValue(const TTypeInfo* TypeInfo, const std::string& Name) {
  // -1 stands both for an unknown name and for a type that is not an enumeration; callers test for
  // a negative result.
  if (!TypeInfo || TypeInfo->Kind != tkEnumeration) return -1;
  for (size_t I = 0; I < TypeInfo->EnumNames.size(); ++I)
    if (SameIdent(TypeInfo->EnumNames[I], Name)) return static_cast<Integer>(I);
  return -1;
}

std::string SetToString(const TTypeInfo* SetType, Int64 Value, bool Brackets) {
  const TTypeInfo* E = ElementType(SetType);
  std::string Result;
  // Unsigned, so that bit 63 can be tested like the others. With elements A, B, C the value 5 has
  // bits 0 and 2 set and gives "A,C", or "[A,C]" with Brackets. A bit without a name is written as
  // its number.
  UInt64 Bits = static_cast<UInt64>(Value);
  for (Integer I = 0; I < 64; ++I)
    if (Bits & (UInt64(1) << I)) {
      if (!Result.empty()) Result += ',';
      std::string N = GetEnumName(E, I);
      Result += N.empty() ? std::to_string(I) : N;
    }
  return Brackets ? "[" + Result + "]" : Result;
}

Int64 StringToSet(const TTypeInfo* SetType, const std::string& Value) {
  const TTypeInfo* E = ElementType(SetType);
  std::string S = TrimBlanks(Value);
  // Either bracket may be missing: "[A, C]" and "A, C" mean the same, and "[]" is the empty set.
  if (!S.empty() && S.front() == '[') S.erase(0, 1);
  if (!S.empty() && S.back() == ']') S.pop_back();
  UInt64 Bits = 0;
  size_t Start = 0;
  // Start may equal the size, for empty text or after a trailing comma; that pass sees an empty
  // item, which is skipped, and the next Start lies past the end. For A, B, C as elements, "A, C"
  // sets bits 0 and 2 and gives 5.
  while (Start <= S.size()) {
    size_t Comma = S.find(',', Start);
    if (Comma == std::string::npos) Comma = S.size();
    std::string Item = TrimBlanks(S.substr(Start, Comma - Start));
    if (!Item.empty()) {
      Integer V = GetEnumValue(E, Item);
      // Above 63 the shift below would be undefined, and the mask has no such bit.
      if (V < 0 || V > 63) throw EPropertyError("Invalid property element: " + Item);
      Bits |= UInt64(1) << V;
    }
    Start = Comma + 1;
  }
  return static_cast<Int64>(Bits);
}

#pragma once
// Run-time access to published properties by name: look-up, property lists,
// and reading and writing values of every kind.
#include "platform/classes/Object.h"

#include <string>

// nullptr when the class publishes no property of that name (case-insensitive).
PPropInfo GetPropInfo(const TObject* Instance, const std::string& PropName);
PPropInfo GetPropInfo(TClass AClass, const std::string& PropName);
// As GetPropInfo, only when the property's kind is one of Kinds.
PPropInfo GetPropInfo(TClass AClass, const std::string& PropName, TTypeKinds Kinds);
// The published properties whose kind is in Filter, sorted by name
// (case-insensitive) or in declaration order.
TPropList GetPropList(TClass AClass, TTypeKinds Filter = tkProperties, bool Sorted = true);
TPropList GetPropList(const TObject* Instance, TTypeKinds Filter = tkProperties, bool Sorted = true);

bool IsPublishedProp(const TObject* Instance, const std::string& PropName);
bool IsPublishedProp(TClass AClass, const std::string& PropName);
bool PropIsType(const TObject* Instance, const std::string& PropName, TTypeKind TypeKind);
TTypeKind PropType(const TObject* Instance, const std::string& PropName);
bool IsStoredProp(TObject* Instance, PPropInfo PropInfo);

// Value access. Each raises EPropertyError "Property X does not exist" for
// an unknown name, "Invalid property type: X" for a property of another kind
// and "Property X is read-only" when writing one without setter.
Int64 GetOrdProp(TObject* Instance, PPropInfo PropInfo);
Int64 GetOrdProp(TObject* Instance, const std::string& PropName);
void SetOrdProp(TObject* Instance, PPropInfo PropInfo, Int64 Value);
void SetOrdProp(TObject* Instance, const std::string& PropName, Int64 Value);
std::string GetEnumProp(TObject* Instance, const std::string& PropName);
// Raises EPropertyError "Invalid property element: X" for an unknown name.
void SetEnumProp(TObject* Instance, const std::string& PropName, const std::string& Value);
// Sets as "a,b" (with Brackets "[a,b]").
std::string GetSetProp(TObject* Instance, const std::string& PropName, bool Brackets = false);
void SetSetProp(TObject* Instance, const std::string& PropName, const std::string& Value);
// Any string kind (string, wide string, char) as UTF-8.
std::string GetStrProp(TObject* Instance, PPropInfo PropInfo);
std::string GetStrProp(TObject* Instance, const std::string& PropName);
void SetStrProp(TObject* Instance, PPropInfo PropInfo, const std::string& Value);
void SetStrProp(TObject* Instance, const std::string& PropName, const std::string& Value);
WideString GetWideStrProp(TObject* Instance, PPropInfo PropInfo);
WideString GetWideStrProp(TObject* Instance, const std::string& PropName);
void SetWideStrProp(TObject* Instance, PPropInfo PropInfo, const WideString& Value);
void SetWideStrProp(TObject* Instance, const std::string& PropName, const WideString& Value);
Extended GetFloatProp(TObject* Instance, PPropInfo PropInfo);
Extended GetFloatProp(TObject* Instance, const std::string& PropName);
void SetFloatProp(TObject* Instance, PPropInfo PropInfo, Extended Value);
void SetFloatProp(TObject* Instance, const std::string& PropName, Extended Value);
Int64 GetInt64Prop(TObject* Instance, PPropInfo PropInfo);
Int64 GetInt64Prop(TObject* Instance, const std::string& PropName);
void SetInt64Prop(TObject* Instance, PPropInfo PropInfo, Int64 Value);
void SetInt64Prop(TObject* Instance, const std::string& PropName, Int64 Value);
TObject* GetObjectProp(TObject* Instance, PPropInfo PropInfo);
TObject* GetObjectProp(TObject* Instance, const std::string& PropName);
void SetObjectProp(TObject* Instance, PPropInfo PropInfo, TObject* Value);
void SetObjectProp(TObject* Instance, const std::string& PropName, TObject* Value);
TMethod GetMethodProp(TObject* Instance, PPropInfo PropInfo);
TMethod GetMethodProp(TObject* Instance, const std::string& PropName);
void SetMethodProp(TObject* Instance, PPropInfo PropInfo, const TMethod& Value);
void SetMethodProp(TObject* Instance, const std::string& PropName, const TMethod& Value);

// Enumeration value names: "" for a value outside the type; -1 for an
// unknown name (case-insensitive).
std::string GetEnumName(const TTypeInfo* TypeInfo, Integer Value);
Integer GetEnumValue(const TTypeInfo* TypeInfo, const std::string& Name);
// Set bits <-> "a,b" / "[a,b]" over the set type (or its element type).
std::string SetToString(const TTypeInfo* SetType, Int64 Value, bool Brackets = false);
Int64 StringToSet(const TTypeInfo* SetType, const std::string& Value);

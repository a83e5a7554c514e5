#pragma once
// The class registry: persistent classes known by name, so that a stored
// description can name the class of each component it holds. Each library
// registers its classes from its one start-up function.
#include "platform/classes/Object.h"

#include <functional>
#include <initializer_list>
#include <string>

// Registers AClass under its class name. Registering the same class again
// does nothing; another class of the same name raises EFilerError
// "A class named X already exists".
void RegisterClass(TClass AClass);
template <class T>
void RegisterClass() { RegisterClass(T::StaticClass()); }
void RegisterClasses(std::initializer_list<TClass> Classes);
// AClass is also found under Alias.
void RegisterClassAlias(TClass AClass, const std::string& Alias);
void UnRegisterClass(TClass AClass);
void UnRegisterClasses(std::initializer_list<TClass> Classes);

// The registered class of that name (case-insensitive); nullptr when none.
TClass GetClass(const std::string& AClassName);
// As GetClass; raises EClassNotFound "Class X not found" when none.
TClass FindClass(const std::string& ClassName);

// Class groups: AClass (and classes registered later that descend from it)
// belong to the group of AClassGroup. Classes of an inactive group are not
// found by name; the group of TPersistent is always active.
void StartClassGroup(TClass AClass);
void GroupDescendentsWith(TClass AClass, TClass AClassGroup);
// Makes the group of AClass the active one among the non-default groups;
// answers the group class that was active before (nullptr when none).
TClass ActivateClassGroup(TClass AClass);
// The group class of AClass's group (TPersistent for the default group).
TClass ClassGroupOf(TClass AClass);

// Identifiers for the values of an integer type (clRed for a TColor): the
// writer stores the identifier and the reader accepts it.
struct TIdentMapEntry {
  Integer Value;
  const char* Name;
};
using TIdentToInt = std::function<bool(const std::string& Ident, Integer& Value)>;
using TIntToIdent = std::function<bool(Integer Value, std::string& Ident)>;
void RegisterIntegerConsts(const TTypeInfo* IntegerType, TIdentToInt IdentToIntFn,
                           TIntToIdent IntToIdentFn);
TIdentToInt FindIdentToInt(const TTypeInfo* IntegerType);
TIntToIdent FindIntToIdent(const TTypeInfo* IntegerType);
// Map look-ups, case-insensitive for identifiers.
bool IdentToInt(const std::string& Ident, Integer& Value, const TIdentMapEntry* Map, size_t Count);
bool IntToIdent(Integer Value, std::string& Ident, const TIdentMapEntry* Map, size_t Count);

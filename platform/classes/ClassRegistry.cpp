/*
 * Holds one shared table of class names and aliases, class groups and integer-constant converters,
 * and answers look-ups from it. A name look-up scans the entries ignoring case, then checks the
 * group of the class found, so a class in an inactive group counts as not found. Nothing here
 * locks the table, so calls from several threads must be serialised by the caller.
 */
#include "platform/classes/ClassRegistry.h"

#include <algorithm>
#include <vector>

namespace {

struct TRegisteredClass {
  std::string Name;  // class name or alias
  TClass Class;
};

struct TClassGroup {
  TClass GroupClass;
  std::vector<TClass> Members;  // classes placed in the group explicitly
  bool Active;
};

struct TRegistry {
  std::vector<TRegisteredClass> Classes;
  std::vector<TClassGroup> Groups;  // non-default groups
  struct TConsts {
    const TTypeInfo* Type;
    TIdentToInt ToInt;
    TIntToIdent ToIdent;
  };
  std::vector<TConsts> Consts;
};

// The static is built on the first call, so start-up code elsewhere can register classes whatever
// the order of static initialisation.
TRegistry& Registry() {
  static TRegistry R;
  return R;
}

// Null means the default group. If C descends from B and B from A, with groups for A and B, C is 2
// steps from A and 1 from B, so B's group wins. The pointer leads into the Groups vector and holds
// only until StartClassGroup adds a group.
TClassGroup* GroupOf(TClass AClass) {
  // The nearest group: one naming the class itself, else the closest ancestor.
  TClassGroup* Best = nullptr;
  Integer BestDistance = INT32_MAX;
  for (auto& G : Registry().Groups) {
    for (TClass M : G.Members)
      if (M == AClass) return &G;
    Integer Distance = 0;
    for (TClass C = AClass; C; C = C->ClassParent(), ++Distance)
      if (C == G.GroupClass && Distance < BestDistance) {
        Best = &G;
        BestDistance = Distance;
      }
  }
  return Best;
}

bool Visible(TClass AClass) {
  TClassGroup* G = GroupOf(AClass);
  return !G || G->Active;
}

}  // namespace

void RegisterClass(TClass AClass) {
  if (!AClass) return;
  auto& L = Registry().Classes;
  for (const auto& R : L)
    if (SameIdent(R.Name, AClass->ClassName())) {
      if (R.Class == AClass) return;
      throw EFilerError("A class named " + AClass->ClassName() + " already exists");
    }
  L.push_back({AClass->ClassName(), AClass});
}

void RegisterClasses(std::initializer_list<TClass> Classes) {
  for (TClass C : Classes) RegisterClass(C);
}

void RegisterClassAlias(TClass AClass, const std::string& Alias) {
  if (!AClass) return;
  auto& L = Registry().Classes;
  // Class names and aliases share this list, so an entry already using the name is redirected to
  // AClass and names stay unique.
  for (auto& R : L)
    if (SameIdent(R.Name, Alias)) {
      R.Class = AClass;
      return;
    }
  L.push_back({Alias, AClass});
}

void UnRegisterClass(TClass AClass) {
  auto& L = Registry().Classes;
  L.erase(std::remove_if(L.begin(), L.end(), [&](const TRegisteredClass& R) { return R.Class == AClass; }),
          L.end());
}

void UnRegisterClasses(std::initializer_list<TClass> Classes) {
  for (TClass C : Classes) UnRegisterClass(C);
}

// As names are unique in the list, a match hidden by its group ends in nullptr.
TClass GetClass(const std::string& AClassName) {
  for (const auto& R : Registry().Classes)
    if (SameIdent(R.Name, AClassName) && Visible(R.Class)) return R.Class;
  return nullptr;
}

TClass FindClass(const std::string& ClassName) {
  TClass C = GetClass(ClassName);
  if (!C) throw EClassNotFound("Class " + ClassName + " not found");
  return C;
}

void StartClassGroup(TClass AClass) {
  if (!AClass) return;
  for (const auto& G : Registry().Groups)
    if (G.GroupClass == AClass) return;
  Registry().Groups.push_back({AClass, {}, true});
}

void GroupDescendentsWith(TClass AClass, TClass AClassGroup) {
  if (!AClass || !AClassGroup) return;
  TClassGroup* G = GroupOf(AClassGroup);
  if (!G) return;  // the default group: nothing to record
  // Erasing the class everywhere first keeps it an explicit member of one group at most, whatever
  // was recorded before.
  for (auto& Other : Registry().Groups) {
    auto& M = Other.Members;
    M.erase(std::remove(M.begin(), M.end(), AClass), M.end());
  }
  GroupOf(AClassGroup)->Members.push_back(AClass);
}

// New groups start active, so several can be active until this runs: with A and B just started in
// that order, activating B returns A and leaves only B active. A class of the default group
// changes nothing.
TClass ActivateClassGroup(TClass AClass) {
  TClass Previous = nullptr;
  auto& Groups = Registry().Groups;
  for (const auto& G : Groups)
    if (G.Active) {
      Previous = G.GroupClass;
      break;
    }
  TClassGroup* Target = GroupOf(AClass);
  if (!Target) return Previous;
  for (auto& G : Groups) G.Active = (&G == Target);
  return Previous;
}

TClass ClassGroupOf(TClass AClass) {
  TClassGroup* G = GroupOf(AClass);
  return G ? G->GroupClass : TPersistent::StaticClass();
}

void RegisterIntegerConsts(const TTypeInfo* IntegerType, TIdentToInt IdentToIntFn,
                           TIntToIdent IntToIdentFn) {
  auto& C = Registry().Consts;
  for (auto& E : C)
    if (E.Type == IntegerType) {
      E.ToInt = std::move(IdentToIntFn);
      E.ToIdent = std::move(IntToIdentFn);
      return;
    }
  C.push_back({IntegerType, std::move(IdentToIntFn), std::move(IntToIdentFn)});
}

// The result is an empty function when the type was never registered; test it before calling,
// since calling an empty std::function throws.
TIdentToInt FindIdentToInt(const TTypeInfo* IntegerType) {
  for (const auto& E : Registry().Consts)
    if (E.Type == IntegerType) return E.ToInt;
  return nullptr;
}

TIntToIdent FindIntToIdent(const TTypeInfo* IntegerType) {
  for (const auto& E : Registry().Consts)
    if (E.Type == IntegerType) return E.ToIdent;
  return nullptr;
}

bool IdentToInt(const std::string& Ident, Integer& Value, const TIdentMapEntry* Map, size_t Count) {
  for (size_t I = 0; I < Count; ++I)
    if (SameIdent(Map[I].Name, Ident)) {
      Value = Map[I].Value;
      return true;
    }
  return false;
}

// If several entries share a value, the first one's name is used, so the preferred name must come
// first in the map.
bool IntToIdent(Integer Value, std::string& Ident, const TIdentMapEntry* Map, size_t Count) {
  for (size_t I = 0; I < Count; ++I)
    if (Map[I].Value == Value) {
      Ident = Map[I].Name;
      return true;
    }
  return false;
}

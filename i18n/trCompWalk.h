#pragma once
// What the walks over a form's components share: finding text properties,
// and which components take their texts from elsewhere.
#include "platform/classes/Object.h"

#include <string>
#include <unordered_map>

class TComponent;
class TStrings;

// The property can be read (and written).
bool Readable(PPropInfo P);
bool ReadWrite(PPropInfo P);
// The published property of that name among the kinds translations walk.
PPropInfo FindProp(const TObject* Object, const std::string& Name);
// The list holds S ignoring case.
bool InList(TStrings* List, const std::string& S);
// A component whose caption and hint come from its action.
bool ActionLinked(TComponent* C);
// The control's "ParentFont" is published and true.
bool UsesParentFont(TComponent* C);

// The owner's components by name (ignoring ASCII case), built once for a
// walk over many entries: FindComponent searches the owner's list each time.
class TComponentIndex {
public:
  explicit TComponentIndex(TComponent* Owner);
  // As Owner->FindComponent(Name).
  TComponent* Find(const std::string& Name) const;

private:
  std::unordered_map<std::string, TComponent*> FByName;
};

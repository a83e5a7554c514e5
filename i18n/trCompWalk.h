#pragma once
// What the walks over a form's components share: finding text properties,
// and which components take their texts from elsewhere.
#include "platform/classes/Object.h"

#include <string>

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

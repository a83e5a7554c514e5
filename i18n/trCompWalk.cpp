/*
 * Answers questions about components and their published properties: whether a property can be
 * read or written, whether an action or a parent font supplies a value, and which component bears
 * a name. The property tests go through FindProp, whose null result the callers check before use.
 * TComponentIndex is a separate snapshot for repeated lookups by name.
 */
#include "i18n/trCompWalk.h"

#include "i18n/trCompFields.h"
#include "platform/classes/StringList.h"
#include "platform/classes/TypInfo.h"
#include "platform/controls/Controls.h"
#include "platform/rtl/Strings.h"

bool Readable(PPropInfo P) { return P && (P->GetOrd || P->GetFloat || P->GetStr || P->GetWStr || P->GetObj); }
bool ReadWrite(PPropInfo P) { return Readable(P) && P->Writable(); }

PPropInfo FindProp(const TObject* Object, const std::string& Name) {
  return Object ? TtrPropInfoList(Object, trPropertyKinds).Find(Name) : nullptr;
}

bool InList(TStrings* List, const std::string& S) {
  for (Integer I = 0; I < List->Count(); ++I)
    if (SameText(List->Strings(I), S)) return true;
  return false;
}

bool ActionLinked(TComponent* C) {
  if (auto* Ctrl = dynamic_cast<TControl*>(C)) {
    if (Ctrl->Action()) return true;
  }
  // Components that are not controls can still publish an Action. The kind is checked first so
  // that a property of another type is not read as an object.
  PPropInfo P = FindProp(C, "Action");
  return P && P->Kind() == tkClass && ObjectPropertyValue(C, P) != nullptr;
}

bool UsesParentFont(TComponent* C) {
  if (!dynamic_cast<TControl*>(C)) return false;
  PPropInfo P = FindProp(C, "ParentFont");
  return P && P->Kind() == tkEnumeration && P->GetOrd && GetOrdProp(C, P) != 0;
}

namespace {
std::string FoldIdent(const std::string& S) {
  std::string F = S;
  // Only A to Z are folded, independent of the locale; bytes of multi-byte characters stay as they
  // are.
  for (char& C : F)
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
  return F;
}
}  // namespace

TComponentIndex::TComponentIndex(TComponent* Owner) {
  if (!Owner) return;
  FByName.reserve(static_cast<size_t>(Owner->ComponentCount()));
  for (Integer I = 0; I < Owner->ComponentCount(); ++I) {
    TComponent* C = Owner->Components(I);
    // Unnamed components are left out, and emplace keeps the first of equal names. The pointers
    // are not owned, so the index must not be used after a component is freed or renamed.
    if (!C->Name().empty()) FByName.emplace(FoldIdent(C->Name()), C);
  }
}

TComponent* TComponentIndex::Find(const std::string& Name) const {
  if (Name.empty()) return nullptr;
  const auto It = FByName.find(FoldIdent(Name));
  return It == FByName.end() ? nullptr : It->second;
}

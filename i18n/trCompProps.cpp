// Property access of the translation component: published properties of the
// form's objects read and written by name.
#include "i18n/trCompLang.h"

#include "i18n/trCompFields.h"
#include "platform/classes/TypInfo.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Strings.h"

// True only if the property exists, is of one of the Kinds and, unless TypeName is empty, has that
// declared type; case doesn't matter in the type name.
bool TtrCustomLang::HasProperty(const TObject* Component, const std::string& PropName, TTypeKinds Kinds,
                                const std::string& TypeName) {
  if (!Component) return false;
  // The list is a temporary that ends with this statement, so P must point to type information
  // that outlives it.
  PPropInfo P = TtrPropInfoList(Component, trPropertyKinds).Find(PropName);
  if (!P || !Kinds.Contains(P->Kind())) return false;
  return TypeName.empty() || (P->PropType && SameText(P->PropType->Name, TypeName));
}

std::string TtrCustomLang::GetStringPropertyText(TObject* Object, PPropInfo Prop) {
  return StringPropertyText(Object, Prop);
}

void TtrCustomLang::WriteStringProperty(TObject* Object, PPropInfo Prop, const std::string& Text) {
  WriteStringPropertyText(Object, Prop, Text);
}

// A null component reads as an empty text. Find's result is passed on as it is, so an unknown name
// is left to StringPropertyText.
std::string TtrCustomLang::ReadStringPropertyByName(TObject* Component, const std::string& PropName) {
  if (!Component) return {};
  return GetStringPropertyText(Component, TtrPropInfoList(Component, trPropertyKinds).Find(PropName));
}

void TtrCustomLang::WriteStringPropertyByName(TObject* Component, const std::string& PropName,
                                              const std::string& Text) {
  // Without a component the write is silently dropped.
  if (!Component) return;
  WriteStringProperty(Component, TtrPropInfoList(Component, trPropertyKinds).Find(PropName), Text);
}

namespace {
// Gives nullptr for a null component and also when the Font property holds an object that isn't a
// TFont; both callers below turn that into a default.
TFont* FontOf(TObject* Component) {
  if (!Component) return nullptr;
  return dynamic_cast<TFont*>(
      ObjectPropertyValue(Component, TtrPropInfoList(Component, trPropertyKinds).Find("Font")));
}
}  // namespace

std::string TtrCustomLang::FontNameOf(TObject* Component) {
  TFont* F = FontOf(Component);
  return F ? F->Name() : std::string();
}

Integer TtrCustomLang::FontCharsetOf(TObject* Component) {
  TFont* F = FontOf(Component);
  // 0 stands for "no font" too, so callers can't tell it from a font whose charset is 0.
  return F ? F->Charset() : 0;
}

#pragma once
// Extended translations: per-language values of any published property,
// reached by a path such as "Edit1.MaxLength" or "DBGrid1.Columns[2].Width".
#include "platform/classes/Collection.h"
#include "platform/classes/Component.h"

#include <functional>
#include <string>

class TFiler;
class TStream;

SURVEY_ENUM_NAMES(TTypeKind, "tkUnknown", "tkInteger", "tkChar", "tkEnumeration", "tkFloat", "tkString", "tkSet",
                  "tkClass", "tkMethod", "tkWChar", "tkLString", "tkWString", "tkVariant", "tkArray", "tkRecord",
                  "tkInterface", "tkInt64", "tkDynArray", "tkUString")

// "tkUnknown" ... "tkUString"; NameToTypeKind gives tkUnknown for a name
// that is none of them.
std::string TypeKindToName(TTypeKind Kind);
TTypeKind NameToTypeKind(const std::string& Name);

class TtrExtendedItem : public TCollectionItem {
  SURVEY_CLASS(TtrExtendedItem, TCollectionItem)
public:
  explicit TtrExtendedItem(TCollection* Collection) : TCollectionItem(Collection) {}

  // The path as stored.
  const std::string& StoredIdentifier() const { return FIdentifier; }
  // The path with the related component's current name in front (the form's
  // class name for the form itself); the stored path without one.
  std::string Identifier() const;
  void SetIdentifier(const std::string& Value) { FIdentifier = Value; }
  // One text per language, each followed by the component's delimiter byte.
  const std::string& Values() const { return FValues; }
  void SetValues(const std::string& Value) { FValues = Value; }
  TTypeKind PropertyType() const { return FPropertyType; }
  void SetPropertyType(TTypeKind Value) { FPropertyType = Value; }
  // The path begins with the owner form's class name.
  bool IsRoot() const;
  // The component the path begins at; not owned, cleared when it goes.
  TComponent* RelatedComponent() const { return FRelated; }
  void SetRelatedComponent(TComponent* Value) { FRelated = Value; }
  // The translation component holding the item, nullptr outside one.
  TComponent* Lang() const;

  std::string DisplayName() const override;
  static void Publish(TPublisher<TtrExtendedItem>& P);

protected:
  void AssignTo(TPersistent* Dest) override;
  // "ValuesEx": the values' bytes as they stand.
  void DefineProperties(TFiler* Filer) override;

private:
  bool ValuesStored(TFiler* Filer) const;

  std::string FIdentifier;
  std::string FValues;
  TTypeKind FPropertyType = tkUnknown;
  TComponent* FRelated = nullptr;
};

class TtrExtendedItems : public TCollection {
  SURVEY_CLASS(TtrExtendedItems, TCollection)
public:
  // The items of the translation component AOwner; UsesInheritedData tells
  // whether it takes its texts from an ancestor form (then items store no
  // values of their own).
  explicit TtrExtendedItems(TComponent* AOwner, std::function<bool()> UsesInheritedData = {});
  TtrExtendedItem* AddItem() { return static_cast<TtrExtendedItem*>(Add()); }
  TtrExtendedItem* ItemAt(Integer I) const { return static_cast<TtrExtendedItem*>(Items(I)); }
  // The first item whose reported identifier equals Identifier ignoring case.
  TtrExtendedItem* FindByIdentifier(const std::string& Identifier) const;
  TComponent* Lang() const { return FLang; }
  bool UsesInheritedData() const { return FUsesInheritedData && FUsesInheritedData(); }

protected:
  TPersistent* GetOwner() const override;

private:
  TComponent* FLang;
  std::function<bool()> FUsesInheritedData;
};

// --- Property paths (the form's class name or a component's name, then
// class properties, "[n]" being an item of a collection) ---
// The object whose property the path's last segment names; nullptr when the
// path does not resolve from Form.
TObject* ResolvePropertyPath(TComponent* Form, const std::string& Identifier);
// The property's value as text ("" when the path does not resolve); floats
// with "." whatever the locale settings are.
std::string PropertyPathText(TComponent* Form, const std::string& Identifier);
// A text that does not convert leaves the property as it was.
void SetPropertyPathText(TComponent* Form, const std::string& Identifier, const std::string& Text);

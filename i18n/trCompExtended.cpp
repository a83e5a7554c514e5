// Extended translations: the items, their collection and the type-kind names.
#include "i18n/trCompExtended.h"

#include "i18n/trCompLang.h"
#include "platform/rtl/Strings.h"

namespace {
const char* const TypeKindNames[] = {"tkUnknown", "tkInteger",  "tkChar",   "tkEnumeration", "tkFloat",
                                     "tkString",  "tkSet",      "tkClass",  "tkMethod",      "tkWChar",
                                     "tkLString", "tkWString",  "tkVariant", "tkArray",      "tkRecord",
                                     "tkInterface", "tkInt64",  "tkDynArray", "tkUString"};
constexpr Integer TypeKindCount = sizeof(TypeKindNames) / sizeof(TypeKindNames[0]);
}  // namespace

std::string TypeKindToName(TTypeKind Kind) {
  const Integer K = static_cast<Integer>(Kind);
  return K >= 0 && K < TypeKindCount ? TypeKindNames[K] : "tkUnknown";
}

TTypeKind NameToTypeKind(const std::string& Name) {
  for (Integer K = 0; K < TypeKindCount; ++K)
    if (SameText(Name, TypeKindNames[K])) return static_cast<TTypeKind>(K);
  return tkUnknown;
}

// --- TtrExtendedItem ---------------------------------------------------------------------------

TtrCustomLang* TtrExtendedItem::Lang() const {
  auto* Items = dynamic_cast<TtrExtendedItems*>(Collection());
  return Items ? Items->Lang() : nullptr;
}

std::string TtrExtendedItem::Identifier() const {
  if (!FRelated) return FIdentifier;
  const size_t Dot = FIdentifier.find('.');
  const TtrCustomLang* L = Lang();
  const std::string Head =
      L && FRelated == L->Owner() ? std::string(FRelated->ClassName()) : FRelated->Name();
  return Head + (Dot == std::string::npos ? std::string() : FIdentifier.substr(Dot));
}

bool TtrExtendedItem::IsRoot() const {
  const TtrCustomLang* L = Lang();
  if (!L || !L->Owner()) return false;
  return StartsText(std::string(L->Owner()->ClassName()) + ".", Identifier());
}

std::string TtrExtendedItem::DisplayName() const {
  return FIdentifier.empty() ? TCollectionItem::DisplayName() : FIdentifier;
}

void TtrExtendedItem::AssignTo(TPersistent* Dest) {
  auto* D = dynamic_cast<TtrExtendedItem*>(Dest);
  if (!D) return;
  D->FIdentifier = FIdentifier;
  D->FValues = FValues;
  D->FPropertyType = FPropertyType;
}

// --- TtrExtendedItems --------------------------------------------------------------------------

TtrExtendedItems::TtrExtendedItems(TtrCustomLang* AOwner)
    : TCollection(TtrExtendedItem::StaticClass()), FLang(AOwner) {}

TPersistent* TtrExtendedItems::GetOwner() const { return FLang; }

TtrExtendedItem* TtrExtendedItems::FindByIdentifier(const std::string& Identifier) const {
  for (Integer I = 0; I < Count(); ++I)
    if (AnsiSameText(ItemAt(I)->Identifier(), Identifier)) return ItemAt(I);
  return nullptr;
}

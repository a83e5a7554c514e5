// Extended translations: the items, their collection and the type-kind names.
#include "i18n/trCompExtended.h"

#include "i18n/MemIni.h"
#include "i18n/trCompFields.h"
#include "platform/classes/Filer.h"
#include "platform/classes/StringList.h"
#include "platform/classes/Streams.h"
#include "platform/classes/TypInfo.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Strings.h"

namespace {
// The ordinal of a TTypeKind is the index here, and the two functions below rely on that in both
// directions, so the order has to stay that of the enum. An ordinal outside the table reads as
// "tkUnknown".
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

// Searches the table ignoring case, so "TKSTRING" stops at index 5, which is cast to tkString.
TTypeKind NameToTypeKind(const std::string& Name) {
  for (Integer K = 0; K < TypeKindCount; ++K)
    if (SameText(Name, TypeKindNames[K])) return static_cast<TTypeKind>(K);
  return tkUnknown;
}

// --- TtrExtendedItem ---------------------------------------------------------------------------

TComponent* TtrExtendedItem::Lang() const {
  auto* Items = dynamic_cast<TtrExtendedItems*>(Collection());
  return Items ? Items->Lang() : nullptr;
}

// Keeps the path valid after a rename: with a related component now named "NameEdit", a stored
// "Edit1.MaxLength" is reported as "NameEdit.MaxLength", while FIdentifier stays as it was. For
// the form that owns the translation component the class name goes in front, which
// ResolvePropertyPath accepts for the form itself.
std::string TtrExtendedItem::Identifier() const {
  if (!FRelated) return FIdentifier;
  const size_t Dot = FIdentifier.find('.');
  const TComponent* L = Lang();
  const std::string Head =
      L && FRelated == L->Owner() ? std::string(FRelated->ClassName()) : FRelated->Name();
  return Head + (Dot == std::string::npos ? std::string() : FIdentifier.substr(Dot));
}

bool TtrExtendedItem::IsRoot() const {
  const TComponent* L = Lang();
  if (!L || !L->Owner()) return false;
  // The appended dot makes the whole first segment count: "TForm1." is no prefix of
  // "TForm10.Caption".
  return StartsText(std::string(L->Owner()->ClassName()) + ".", Identifier());
}

std::string TtrExtendedItem::DisplayName() const {
  return FIdentifier.empty() ? TCollectionItem::DisplayName() : FIdentifier;
}

// FRelated is left out of the copy, so the destination goes on reporting its own related
// component, if it has one, in front of the copied path. A destination of another type is left
// untouched without an error.
void TtrExtendedItem::AssignTo(TPersistent* Dest) {
  auto* D = dynamic_cast<TtrExtendedItem*>(Dest);
  if (!D) return;
  D->FIdentifier = FIdentifier;
  D->FValues = FValues;
  D->FPropertyType = FPropertyType;
}

// --- TtrExtendedItems --------------------------------------------------------------------------

TtrExtendedItems::TtrExtendedItems(TComponent* AOwner, std::function<bool()> UsesInheritedData)
    : TCollection(TtrExtendedItem::StaticClass()), FLang(AOwner), FUsesInheritedData(std::move(UsesInheritedData)) {}

TPersistent* TtrExtendedItems::GetOwner() const { return FLang; }

// Compares with the reported path, not the stored one, so after a rename an item is found under
// its component's new name.
TtrExtendedItem* TtrExtendedItems::FindByIdentifier(const std::string& Identifier) const {
  for (Integer I = 0; I < Count(); ++I)
    if (AnsiSameText(ItemAt(I)->Identifier(), Identifier)) return ItemAt(I);
  return nullptr;
}

// --- Stored form ---------------------------------------------------------------------------------

bool TtrExtendedItem::ValuesStored(TFiler* Filer) const {
  // With no ancestor item to compare with, any non-empty text is written. With one, nothing is
  // written when the texts are inherited, and otherwise only texts that differ from the
  // ancestor's.
  auto* Ancestor = dynamic_cast<TtrExtendedItem*>(Filer ? Filer->Ancestor() : nullptr);
  if (!Ancestor) return !FValues.empty();
  if (auto* Items = dynamic_cast<TtrExtendedItems*>(Collection()); Items && Items->UsesInheritedData()) return false;
  return !FValues.empty() && FValues != Ancestor->FValues;
}

void TtrExtendedItem::DefineProperties(TFiler* Filer) {
  TCollectionItem::DefineProperties(Filer);
  Filer->DefineBinaryProperty(
      "ValuesEx",
      [this](TStream* S) {
        // Takes the bytes from the stream's position to its end, so delimiters and zero bytes pass
        // unchanged. FValues is replaced after the read, so an exception from ReadBuffer leaves
        // the earlier texts in place.
        std::string Bytes(static_cast<size_t>(S->Size() - S->Position()), '\0');
        if (!Bytes.empty()) S->ReadBuffer(Bytes.data(), static_cast<Int64>(Bytes.size()));
        FValues = std::move(Bytes);
      },
      [this](TStream* S) {
        if (!FValues.empty()) S->WriteBuffer(FValues.data(), static_cast<Int64>(FValues.size()));
      },
      ValuesStored(Filer));
}

void TtrExtendedItem::Publish(TPublisher<TtrExtendedItem>& P) {
  using I = TtrExtendedItem;
  P.Property("IsRoot", &I::IsRoot);
  // The getter reports the related component's current name while the setter fills the stored
  // path, so a path written out after a rename is read back with the new name.
  P.Property("Identifier", &I::Identifier, &I::SetIdentifier);
  P.Property("PropertyType", &I::PropertyType, &I::SetPropertyType).Default(tkUnknown);
  // Not stored as a plain property because DefineProperties writes the same bytes as "ValuesEx".
  P.Property("Values", &I::Values, &I::SetValues).Stored(false);
}

// --- Property paths ------------------------------------------------------------------------------

namespace {
// Floats travel with "." whatever the locale settings say.
TFormatSettings PointSettings() {
  TFormatSettings S = FormatSettings;
  S.DecimalSeparator = '.';
  // Set together with the decimal separator, since a locale may use "." for thousands and the two
  // would then be the same character.
  S.ThousandSeparator = ',';
  return S;
}

bool AllDigits(const std::string& S) {
  // Nine digits at most, 999999999, fit a 32-bit Integer, so StrToInt cannot overflow on a text
  // accepted here. Signs and empty text are refused too.
  if (S.empty() || S.size() > 9) return false;
  for (char C : S)
    if (C < '0' || C > '9') return false;
  return true;
}
}  // namespace

// Walks all but the last segment. For "DBGrid1.Columns[2].Width" the head finds DBGrid1, the loop
// steps through "Columns[2]" to the item with index 2, and "Width" is left for the caller to look
// up, so a result does not prove that the last property exists.
TObject* ResolvePropertyPath(TComponent* Form, const std::string& Identifier) {
  const size_t Dot = Identifier.find('.');
  if (!Form || Dot == std::string::npos) return nullptr;
  const std::string Head = Identifier.substr(0, Dot);
  TObject* Current = SameText(Head, Form->ClassName()) ? Form : Form->FindComponent(Head);
  if (!Current) return nullptr;
  std::string Rest = Identifier.substr(Dot + 1);
  for (size_t Next = Rest.find('.'); Next != std::string::npos; Next = Rest.find('.')) {
    const std::string Segment = Rest.substr(0, Next);
    Rest = Rest.substr(Next + 1);
    const size_t Open = Segment.find('[');
    PPropInfo Prop = GetPropInfo(Current, Segment.substr(0, Open));
    // Only an object property holds something to step into.
    if (!Prop || Prop->Kind() != tkClass) return nullptr;
    TObject* Held = GetObjectProp(Current, Prop);
    if (!Held) return nullptr;
    if (Open != std::string::npos) {
      auto* Items = dynamic_cast<TCollection*>(Held);
      if (!Items || Segment.back() != ']') return nullptr;
      // For "Columns[2]" Open is 7 and the size 10, which leaves one character, "2". The test for
      // the closing bracket above keeps this length from falling below zero; "[]" gives an empty
      // text, which AllDigits refuses.
      const std::string Digits = Segment.substr(Open + 1, Segment.size() - Open - 2);
      if (!AllDigits(Digits)) return nullptr;
      const Integer Index = StrToInt(Digits);
      if (Index >= Items->Count()) return nullptr;
      Held = Items->Items(Index);
    }
    Current = Held;
  }
  return Current;
}

std::string PropertyPathText(TComponent* Form, const std::string& Identifier) {
  TObject* Obj = ResolvePropertyPath(Form, Identifier);
  if (!Obj) return {};
  PPropInfo Prop = GetPropInfo(Obj, Identifier.substr(Identifier.rfind('.') + 1));
  if (!Prop) return {};
  switch (Prop->Kind()) {
    case tkInteger:
      return IntToStr(GetOrdProp(Obj, Prop));
    case tkChar:
      return std::string(1, static_cast<char>(GetOrdProp(Obj, Prop)));
    case tkWChar:
      return WideToUtf8(WideString(1, static_cast<char16_t>(GetOrdProp(Obj, Prop))));
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString:
      return StringPropertyText(Obj, Prop);
    case tkEnumeration:
      return GetEnumName(Prop->PropType, static_cast<Integer>(GetOrdProp(Obj, Prop)));
    case tkFloat:
      return FloatToStr(static_cast<Double>(GetFloatProp(Obj, Prop)), PointSettings());
    case tkSet:
      return SetToString(Prop->PropType, GetOrdProp(Obj, Prop), false);
    case tkClass:
      if (auto* L = dynamic_cast<TStrings*>(GetObjectProp(Obj, Prop))) return L->CommaText();
      return {};
    case tkInt64:
      return IntToStr(GetInt64Prop(Obj, Prop));
    default:
      return {};
  }
}

void SetPropertyPathText(TComponent* Form, const std::string& Identifier, const std::string& Text) {
  TObject* Obj = ResolvePropertyPath(Form, Identifier);
  if (!Obj) return;
  PPropInfo Prop = GetPropInfo(Obj, Identifier.substr(Identifier.rfind('.') + 1));
  if (!Prop) return;
  try {
    switch (Prop->Kind()) {
      case tkInteger: {
        Integer V;
        if (TryStrToInt(Text, V)) SetOrdProp(Obj, Prop, V);
        break;
      }
      case tkChar:
        // One byte exactly: a character that takes two or more bytes in UTF-8 is ignored. The cast
        // to Byte keeps values from 128 up from turning negative where char is signed.
        if (Text.size() == 1) SetOrdProp(Obj, Prop, static_cast<Byte>(Text[0]));
        break;
      case tkString:
      case tkLString:
      case tkWString:
      case tkUString:
        WriteStringPropertyText(Obj, Prop, Text);
        break;
      case tkEnumeration: {
        const Integer V = GetEnumValue(Prop->PropType, Text);
        // A negative answer stands for a name the enumeration lacks and must not reach the
        // property.
        if (V >= 0) SetOrdProp(Obj, Prop, V);
        break;
      }
      case tkFloat: {
        Double V;
        if (TryStrToFloat(Text, V, PointSettings())) SetFloatProp(Obj, Prop, V);
        break;
      }
      case tkSet:
        SetOrdProp(Obj, Prop, StringToSet(Prop->PropType, Text));
        break;
      case tkClass:
        if (auto* L = dynamic_cast<TStrings*>(GetObjectProp(Obj, Prop))) {
          TStringList New;
          New.SetCommaText(Text);
          L->BeginUpdate();
          // Entries are overwritten in place and the surplus is cut from the end. Setting "X,Y" on
          // a list of A, B and C replaces A and B and then deletes C.
          for (Integer I = 0; I < New.Count(); ++I) {
            if (I < L->Count()) L->SetStrings(I, New.Strings(I));
            else L->Add(New.Strings(I));
          }
          while (L->Count() > New.Count()) L->Delete(L->Count() - 1);
          L->EndUpdate();
        }
        break;
      case tkInt64: {
        Int64 V;
        if (TryStrToInt64(Text, V)) SetInt64Prop(Obj, Prop, V);
        break;
      }
      default:
        break;
    }
  } catch (const Exception&) {
    // A value the property refuses leaves it as it was.
  }
}

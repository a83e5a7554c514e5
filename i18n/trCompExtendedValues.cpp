// The translation component's extended translations: the items' texts of
// the active language written into their properties, the properties'
// values taken back, and the paths resolved from the component's form.
#include "i18n/trCompLang.h"

#include "i18n/MemIni.h"
#include "i18n/trCompExtended.h"

void TtrCustomLang::SetExtendedTranslations(TtrExtendedItems* Value) {
  if (Value && Value != FExtended.get()) FExtended->Assign(Value);
}

TObject* TtrCustomLang::ResolvePropertyOwner(const std::string& Identifier) {
  return ResolvePropertyPath(Owner(), Identifier);
}

std::string TtrCustomLang::GetPropertyText(const std::string& Identifier) {
  return PropertyPathText(Owner(), Identifier);
}

void TtrCustomLang::SetPropertyText(const std::string& Identifier, const std::string& Text) {
  SetPropertyPathText(Owner(), Identifier, Text);
}

void TtrCustomLang::ApplyExtendedTranslations() {
  const std::string D(1, static_cast<char>(FLangDelim));
  for (Integer I = 0; I < FExtended->Count(); ++I) {
    const TtrExtendedItem* Item = FExtended->ItemAt(I);
    // Values ends each text with the delimiter but starts with none; the one put in front makes
    // language N field N. With "|" as delimiter, "Hello|Hallo|" becomes "|Hello|Hallo|".
    const std::string Entry = D + Item->Values();
    std::string S = GetLanguageText(Entry, FLangDelim, FActiveLanguage);
    if (S.empty() && FActiveLanguage > 1 && TestModeOn()) S = TestModeEntryText(Entry, FLangDelim);
    if (S.empty() && FTranslateType == ttGetDefault) S = GetDelimitedField(Entry, FLangDelim, 1);
    // A text still empty after the fallbacks leaves the property alone, so a missing translation
    // does not blank it.
    if (!S.empty()) SetPropertyText(Item->Identifier(), S);
  }
}

void TtrCustomLang::StoreExtendedValues() {
  const char D = static_cast<char>(FLangDelim);
  // Runs backwards because Delete moves the items behind I, which have been handled by then.
  for (Integer I = FExtended->Count() - 1; I >= 0; --I) {
    TtrExtendedItem* Item = FExtended->ItemAt(I);
    const std::string Id = Item->Identifier();
    // An item whose path no longer resolves is dropped together with its texts in every language.
    if (!ResolvePropertyOwner(Id)) {
      FExtended->Delete(I);
      continue;
    }
    const std::string Now = GetPropertyText(Id);
    const std::string Entry = D + Item->Values();
    if (Now == GetDelimitedField(Entry, FLangDelim, FActiveLanguage)) continue;
    std::string Values;
    // Rebuilds one field per language and swaps in only the active one. With three languages and
    // the second active, "Hello|Hallo|Salut|" and a property now holding "Moin" give
    // "Hello|Moin|Salut|".
    for (Integer K = 1; K <= FNumOfLanguages; ++K)
      Values += (K == FActiveLanguage ? Now : GetDelimitedField(Entry, FLangDelim, K)) + D;
    Item->SetValues(Values);
  }
}

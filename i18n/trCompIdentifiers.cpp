// Lookups by identifier: the translation component's string tables, filled
// from its Strings list, and the texts it finds by identifier.
#include "i18n/trCompLang.h"

#include "i18n/MemIni.h"
#include "i18n/trCompTables.h"
#include "platform/classes/StringList.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

TtrStringsCollection::TtrStringsCollection(TCollectionItemClass ItemClass, TtrCustomLang* AOwner)
    : TtrStringsCollection(ItemClass, AOwner, AOwner ? &AOwner->DispatcherLink() : nullptr) {}

void TtrCustomLang::FillStringTable(TtrStringsCollection* Table, Integer SortKey) {
  if (Table) Table->Fill(Strings(), FLangDelim, FNumOfLanguages, SortKey);
}

void TtrCustomLang::RebuildStringTables() {
  if (IsDesigning()) return;
  FillStringTable(FIdentifierTable.get(), 0);
  if (FHandleResourceStrings && Owner()) FillStringTable(FResourceStringTable.get(), FResourceLanguageIndex);
}

std::string TtrCustomLang::TextByIdentifier(TStrings* List, const std::string& ID, bool Fallback) {
  if (!List) return {};
  // Lists taken from another component of the dispatcher: the lookup runs
  // there (nothing without a dispatcher or a component that has the list).
  if (TakesTextsElsewhere(List)) {
    TtrCustomLang* Lender = TextLender(List);
    if (!Lender) return {};
    TStrings* Theirs = List == Strings() ? Lender->Strings() : List == Locales() ? Lender->Locales() : Lender->DlgsCaptions();
    return Lender->OwnTextByIdentifier(Theirs, ID, Fallback);
  }
  return OwnTextByIdentifier(List, ID, Fallback);
}

std::string TtrCustomLang::OwnTextByIdentifier(TStrings* List, const std::string& ID, bool Fallback) {
  const Integer N = FActiveLanguage;
  const Byte D = FLangDelim;
  auto NotFound = [&]() -> std::string {
    if (FDoRaiseExceptions) throw ELanguageError(Format("String identifier \"%s\" not found!", {ID}));
    return {};
  };
  if (IsDesigning() || List != Strings()) {
    // Keys are compared line by line: case folding may change byte lengths,
    // so positions in a folded copy of the whole text would not fit.
    for (Integer I = 0; I < List->Count(); ++I) {
      const std::string& Line = List->Strings(I);
      if (Line.size() < ID.size() + 1 || Line.find(static_cast<char>(D)) != ID.size()) continue;
      if (!AnsiSameText(Line.substr(0, ID.size()), ID)) continue;
      std::string S = GetDelimitedField(Line, D, N);
      if (S.empty() && TestModeOn() && N > 1) S = TestModeEntryText(Line, D);
      if (S.empty() && Fallback) S = GetDelimitedField(Line, D, 1);
      return S;
    }
    return NotFound();
  }
  TtrStringsCollection* T = FIdentifierTable.get();
  const Integer I = T->FindID(ID);
  if (I < 0) return NotFound();
  std::string S = T->ItemAt(I)->Text(N);
  if (S.empty()) {
    const std::string First = T->ItemAt(I)->Text(1);
    if (TestModeOn() && N > 1 && !First.empty()) S = TestModeText(First);
    if (S.empty() && Fallback) S = First;
  }
  return S;
}

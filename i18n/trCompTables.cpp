#include "i18n/trCompTables.h"

#include "i18n/MemIni.h"
#include "i18n/trCompLang.h"
#include "i18n/trCompTestMode.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"

#include <algorithm>

void TtrSortCollection::Sort(const TCompare& Compare, void* Context) {
  if (Count() == 0) return;
  BeginUpdate();
  TScopeGuard End([this] { EndUpdate(); });
  QuickSortRange(0, Count() - 1, Compare, Context);
}

void TtrSortCollection::QuickSortRange(Integer First, Integer Last, const TCompare& Compare, void* Context) {
  if (First < 0 || Last >= Count() || First >= Last) return;
  // A stable merge sort: the partition sort recursed as deep as the data
  // made it, and equal keys came out in any order.
  std::vector<TCollectionItem*> All;
  All.reserve(static_cast<size_t>(Count()));
  for (Integer I = 0; I < Count(); ++I) All.push_back(Items(I));
  std::stable_sort(All.begin() + First, All.begin() + Last + 1,
                   [&](TCollectionItem* A, TCollectionItem* B) { return Compare(A, B, Context) < 0; });
  Reorder(All);
}

void TtrStringsCollectionItem::SetID(const std::string& Value) {
  FID = Value;
  FIDKey = AnsiSortKey(Value, false);
}

const std::string& TtrStringsCollectionItem::Text(Integer N) const {
  static const std::string Empty;
  if (N < 1 || N > static_cast<Integer>(FTexts.size())) return Empty;
  return FTexts[static_cast<size_t>(N - 1)];
}

TtrStringsCollection::TtrStringsCollection(TCollectionItemClass ItemClass, TtrCustomLang* AOwner)
    : TtrSortCollection(ItemClass), FOwner(AOwner) {}

TPersistent* TtrStringsCollection::GetOwner() const { return FOwner; }

Integer TtrStringsCollection::IndexOfID(const std::string& ID) const {
  for (Integer I = 0; I < Count(); ++I)
    if (AnsiSameText(ItemAt(I)->ID(), ID)) return I;
  return -1;
}

void TtrStringsCollection::Resort() {
  // The collation keys are made once per item, not once per comparison.
  const bool ByID = FSortID == 0;
  for (Integer I = 0; I < Count(); ++I) {
    TtrStringsCollectionItem* It = ItemAt(I);
    It->FTextKey = ByID ? std::string() : AnsiSortKey(It->Text(FSortID), true);
  }
  Sort(
      [ByID](TCollectionItem* A, TCollectionItem* B, void*) -> Integer {
        auto* X = static_cast<TtrStringsCollectionItem*>(A);
        auto* Y = static_cast<TtrStringsCollectionItem*>(B);
        return ByID ? X->FIDKey.compare(Y->FIDKey) : X->FTextKey.compare(Y->FTextKey);
      },
      nullptr);
}

Integer TtrStringsCollection::LowerBound(const std::string& Key, bool ByID) const {
  Integer Lo = 0, Hi = Count();
  while (Lo < Hi) {
    const Integer Mid = Lo + (Hi - Lo) / 2;
    const TtrStringsCollectionItem* It = ItemAt(Mid);
    if ((ByID ? It->FIDKey : It->FTextKey) < Key) Lo = Mid + 1;
    else Hi = Mid;
  }
  return Lo;
}

Integer TtrStringsCollection::FindID(const std::string& ID) const {
  if (Count() == 0) return -1;
  const std::string Key = AnsiSortKey(ID, false);
  const Integer I = LowerBound(Key, true);
  return I < Count() && ItemAt(I)->FIDKey == Key ? I : -1;
}

std::string TtrStringsCollection::ValueByID(const std::string& ID, Integer N) const {
  const Integer I = FindID(ID);
  // A language beyond the item's texts reads empty.
  return I < 0 ? std::string() : ItemAt(I)->Text(N);
}

std::string TtrStringsCollection::TranslateByText(const std::string& Text, Integer N) const {
  if (Count() == 0 || FSortID < 1) return Text;
  const std::string Key = AnsiSortKey(Text, true);
  const Integer I = LowerBound(Key, false);
  if (I >= Count() || ItemAt(I)->FTextKey != Key || ItemAt(I)->Text(FSortID) != Text) return Text;
  const TtrStringsCollectionItem* It = ItemAt(I);
  std::string Result = It->Text(N);
  if (Result.empty() && N > 1 && FOwner && FOwner->TestModeOn()) Result = FOwner->TestModeText(It->Text(1));
  return Result;
}

// --- The component's tables ------------------------------------------------------------------

void TtrCustomLang::FillStringTable(TtrStringsCollection* Table, Integer SortKey) {
  if (!Table) return;
  Table->BeginUpdate();
  TScopeGuard End([Table] { Table->EndUpdate(); });
  Table->Clear();
  TStrings* List = Strings();
  const Byte D = FLangDelim;
  for (Integer I = 0; I < List->Count(); ++I) {
    const std::string& Entry = List->Strings(I);
    TtrStringsCollectionItem* It = Table->AddItem();
    It->SetID(GetDelimitedField(Entry, D, 0));
    auto& Texts = It->Texts();
    Texts.reserve(static_cast<size_t>(FNumOfLanguages));
    for (Integer N = 1; N <= FNumOfLanguages; ++N) Texts.push_back(GetDelimitedField(Entry, D, N));
  }
  Table->SetSortID(SortKey);
  Table->Resort();
}

void TtrCustomLang::RebuildStringTables() {
  if (IsDesigning()) return;
  FillStringTable(FIdentifierTable.get(), 0);
  if (FHandleResourceStrings && Owner()) FillStringTable(FResourceStringTable.get(), FResourceLanguageIndex);
}

std::string TtrCustomLang::TextByIdentifier(TStrings* List, const std::string& ID, bool Fallback) {
  if (!List) return {};
  const Integer N = FActiveLanguage;
  const Byte D = FLangDelim;
  auto NotFound = [&]() -> std::string {
    if (FDoRaiseExceptions) throw ELanguageError(Format("String identifier \"%s\" not found!", {ID}));
    return {};
  };
  // Lists shared through a dispatcher: without one there is nothing.
  if ((FOptions.Contains(loUseExtCommonStrings) && (List == DlgsCaptions() || List == Locales())) ||
      (FOptions.Contains(loUseExtUDStrings) && List == Strings()))
    return {};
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

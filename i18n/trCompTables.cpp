#include "i18n/trCompTables.h"

#include "i18n/MemIni.h"
#include "i18n/trCompLang.h"
#include "i18n/trCompTestMode.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cstdint>
#include <vector>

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

namespace {
// The identifiers' order key: the text in lower case, so that identifiers
// equal ignoring case meet. ASCII, the usual identifier, is folded in place.
void FoldInto(std::string_view S, std::string& K) {
  K.assign(S);
  for (char& C : K) {
    if (static_cast<unsigned char>(C) >= 0x80) {
      K = AnsiLowerCase(S);
      return;
    }
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C + ('a' - 'A'));
  }
}

std::string FoldedKey(std::string_view S) {
  std::string K;
  FoldInto(S, K);
  return K;
}
}  // namespace

void TtrStringsCollectionItem::SetID(const std::string& Value) { SetID(std::string_view(Value)); }

void TtrStringsCollectionItem::SetID(std::string_view Value) {
  FID.assign(Value);
  FoldInto(Value, FIDKey);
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

TtrStringsCollection::TKeyed TtrStringsCollection::Keyed(const std::string& K, TCollectionItem* Item) {
  TKeyed R{{0, 0}, &K, Item};
  for (size_t B = 0; B < 16; ++B)
    R.Prefix[B / 8] = (R.Prefix[B / 8] << 8) | (B < K.size() ? static_cast<unsigned char>(K[B]) : 0u);
  return R;
}

void TtrStringsCollection::Notify(TCollectionItem* Item, TCollectionNotification Action) {
  FIndex.clear();
  TtrSortCollection::Notify(Item, Action);
}

void TtrStringsCollection::Resort() {
  // Keys are made once per item, not once per comparison. Texts match
  // case-sensitively, byte for byte: their own bytes order them.
  const bool ByID = FSortID == 0;
  const Integer N = Count();
  std::vector<TKeyed> Keys;
  Keys.reserve(static_cast<size_t>(N));
  for (Integer I = 0; I < N; ++I) {
    TtrStringsCollectionItem* It = ItemAt(I);
    if (!ByID) It->FTextKey = It->Text(FSortID);
    Keys.push_back(Keyed(ByID ? It->FIDKey : It->FTextKey, It));
  }
  // Stable: of equal keys the first entry stays first, and wins the lookups.
  // Keys that differ in their first sixteen bytes never reach the strings.
  std::stable_sort(Keys.begin(), Keys.end());
  std::vector<TCollectionItem*> Order;
  Order.reserve(Keys.size());
  for (const TKeyed& K : Keys) Order.push_back(K.Item);
  BeginUpdate();
  TScopeGuard End([this] { EndUpdate(); });
  Reorder(Order);
  FIndex = std::move(Keys);
}

Integer TtrStringsCollection::LowerBound(const std::string& Key, bool ByID) const {
  if (FIndex.size() == static_cast<size_t>(Count())) {
    auto It = std::lower_bound(FIndex.begin(), FIndex.end(), Keyed(Key, nullptr));
    return static_cast<Integer>(It - FIndex.begin());
  }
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
  const std::string Key = FoldedKey(ID);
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
  const Integer I = LowerBound(Text, false);
  if (I >= Count() || ItemAt(I)->FTextKey != Text) return Text;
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
  // The table is rebuilt in place: items already there take the new
  // entries (their strings keep their memory), the rest are added or freed.
  TStrings* List = Strings();
  const Integer Count = List->Count();
  while (Table->Count() > Count) Table->Delete(Table->Count() - 1);
  const Byte D = FLangDelim;
  for (Integer I = 0; I < Count; ++I) {
    const std::string& Entry = List->Strings(I);
    TtrStringsCollectionItem* It = I < Table->Count() ? Table->ItemAt(I) : Table->AddItem();
    const size_t KeyEnd = std::min(Entry.find(static_cast<char>(D)), Entry.find('\0'));
    It->SetID(std::string_view(Entry).substr(0, KeyEnd));
    auto& Texts = It->Texts();
    Texts.resize(static_cast<size_t>(FNumOfLanguages));
    // Fields 1..n in one pass (as GetDelimitedField reads them: a missing
    // field is empty, the text ends at a zero byte).
    size_t P = KeyEnd;
    const size_t Stop = Entry.find('\0') == std::string::npos ? Entry.size() : Entry.find('\0');
    for (auto& T : Texts) {
      if (P >= Stop) {
        T.clear();
        continue;
      }
      const size_t Start = P + 1;
      size_t E = Entry.find(static_cast<char>(D), Start);
      if (E == std::string::npos || E > Stop) E = Stop;
      T.assign(Entry, Start, E - Start);
      P = E;
    }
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

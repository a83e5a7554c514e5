#include "i18n/trCompTables.h"

#include "i18n/MemIni.h"
#include "i18n/trCompLink.h"
#include "platform/classes/Component.h"
#include "platform/classes/StringList.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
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

// Eight ASCII bytes at once to lower case: 0x20 added where a byte is in 'A'..'Z'.
uint64_t LowerAscii8(uint64_t W) {
  constexpr uint64_t Ones = 0x0101010101010101ull, High = 0x8080808080808080ull;
  const uint64_t AtLeastA = W + Ones * (0x80 - 'A');     // no carries: every byte < 0x80
  const uint64_t AboveZ = W + Ones * (0x80 - 'Z' - 1);
  return W | (((AtLeastA & ~AboveZ) & High) >> 2);
}

// The folded key of a short ASCII identifier, made in Buf without touching
// the heap; false for anything else (FoldedKey makes it then).
bool FoldShortAscii(std::string_view S, char* Buf, size_t Size) {
  constexpr uint64_t High = 0x8080808080808080ull;
  const size_t N = S.size();
  if (N > Size) return false;
  size_t I = 0;
  for (; I + 8 <= N; I += 8) {
    uint64_t W;
    std::memcpy(&W, S.data() + I, 8);
    if (W & High) return false;
    W = LowerAscii8(W);
    std::memcpy(Buf + I, &W, 8);
  }
  uint64_t W = 0;
  std::memcpy(&W, S.data() + I, N - I);
  if (W & High) return false;
  W = LowerAscii8(W);
  std::memcpy(Buf + I, &W, N - I);
  return true;
}

uint64_t HashOf(std::string_view K) {
  constexpr uint64_t M1 = 0xff51afd7ed558ccdull, M2 = 0xc4ceb9fe1a85ec53ull;
  uint64_t H = 0x9e3779b97f4a7c15ull ^ (K.size() * M2);
  size_t I = 0;
  for (; I + 8 <= K.size(); I += 8) {
    uint64_t W;
    std::memcpy(&W, K.data() + I, 8);
    H = (H ^ W) * M1;
    H ^= H >> 32;
  }
  uint64_t W = 0;
  std::memcpy(&W, K.data() + I, K.size() - I);
  H = (H ^ W) * M2;
  H ^= H >> 29;
  H *= M1;
  return H ^ (H >> 32);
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

TtrStringsCollection::TtrStringsCollection(TCollectionItemClass ItemClass, TComponent* AOwner,
                                           const TtrDispatcherLink* Link)
    : TtrSortCollection(ItemClass), FOwner(AOwner), FLink(Link) {}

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
  DropIndex();
  TtrSortCollection::Notify(Item, Action);
}

void TtrStringsCollection::QuickSortRange(Integer First, Integer Last, const TCompare& Compare, void* Context) {
  // Positions and order change: the indexes would point at other items.
  DropIndex();
  TtrSortCollection::QuickSortRange(First, Last, Compare, Context);
}

bool TtrStringsCollection::SameKey(const TIDEntry& E, std::string_view Key) {
  constexpr size_t HeadSize = sizeof(TIDEntry::Head);
  if (E.Len != Key.size() || std::memcmp(E.Head, Key.data(), std::min(Key.size(), HeadSize)) != 0) return false;
  return Key.size() <= HeadSize || std::string_view(E.Item->FIDKey).substr(HeadSize) == Key.substr(HeadSize);
}

void TtrStringsCollection::HashAdd(const TtrStringsCollectionItem* Item) {
  const std::string& K = Item->FIDKey;
  const uint64_t H = HashOf(K);
  const uint32_t Tag = static_cast<uint32_t>(H >> 32);
  const size_t Mask = FIDHash.size() - 1;
  size_t S = static_cast<size_t>(H) & Mask;
  for (; FIDHash[S].Entry >= 0; S = (S + 1) & Mask)
    if (FIDHash[S].Tag == Tag && SameKey(FIDEntries[static_cast<size_t>(FIDHash[S].Entry)], K)) return;
  TIDEntry E{Item, static_cast<uint32_t>(K.size()), {}};
  std::memcpy(E.Head, K.data(), std::min(K.size(), sizeof E.Head));
  FIDHash[S] = TIDSlot{Tag, static_cast<int32_t>(FIDEntries.size())};
  FIDEntries.push_back(E);
}

const TtrStringsCollection::TIDEntry* TtrStringsCollection::HashFind(std::string_view Key) const {
  const uint64_t H = HashOf(Key);
  const uint32_t Tag = static_cast<uint32_t>(H >> 32);
  const size_t Mask = FIDHash.size() - 1;
  for (size_t S = static_cast<size_t>(H) & Mask;; S = (S + 1) & Mask) {
    const TIDSlot& Slot = FIDHash[S];
    if (Slot.Entry < 0) return nullptr;
    if (Slot.Tag != Tag) continue;
    const TIDEntry& E = FIDEntries[static_cast<size_t>(Slot.Entry)];
    if (SameKey(E, Key)) return &E;
  }
}

const TtrStringsCollection::TIDEntry* TtrStringsCollection::HashFindID(const std::string& ID) const {
  char Buf[64];
  if (FoldShortAscii(ID, Buf, sizeof Buf)) return HashFind(std::string_view(Buf, ID.size()));
  return HashFind(FoldedKey(ID));
}

void TtrStringsCollection::Resort() {
  // Keys are made once per item, not once per comparison. Texts match
  // case-sensitively, byte for byte: their own bytes order them.
  const bool ByID = FSortID == 0;
  const Integer N = Count();
  std::vector<TKeyed> Keys;
  Keys.reserve(static_cast<size_t>(N));
  // The identifier hash, taking the items in their order before the sort:
  // of equal identifiers the first entry goes in, as it stays first below.
  FIDHash.clear();
  FIDEntries.clear();
  if (ByID && N > 0) {
    size_t Size = 16;
    while (Size < 2 * static_cast<size_t>(N)) Size *= 2;  // at most half full: short probes
    FIDHash.assign(Size, TIDSlot{0, -1});
    FIDEntries.reserve(static_cast<size_t>(N));
  }
  for (Integer I = 0; I < N; ++I) {
    TtrStringsCollectionItem* It = ItemAt(I);
    if (!ByID) It->FTextKey = It->Text(FSortID);
    else HashAdd(It);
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
  if (HashValid()) {
    const TIDEntry* E = HashFindID(ID);
    return E ? E->Item->Text(N) : std::string();
  }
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
  if (Result.empty() && N > 1 && FLink && FLink->TestModeOn()) Result = FLink->TestModeText(It->Text(1));
  return Result;
}

void TtrStringsCollection::Fill(TStrings* List, Byte Delim, Integer NumOfLanguages, Integer SortKey) {
  BeginUpdate();
  TScopeGuard End([this] { EndUpdate(); });
  // The table is rebuilt in place: items already there take the new
  // entries (their strings keep their memory), the rest are added or freed.
  const Integer Lines = List->Count();
  while (Count() > Lines) Delete(Count() - 1);
  const Byte D = Delim;
  for (Integer I = 0; I < Lines; ++I) {
    const std::string& Entry = List->Strings(I);
    TtrStringsCollectionItem* It = I < Count() ? ItemAt(I) : AddItem();
    const size_t KeyEnd = std::min(Entry.find(static_cast<char>(D)), Entry.find('\0'));
    It->SetID(std::string_view(Entry).substr(0, KeyEnd));
    auto& Texts = It->Texts();
    Texts.resize(static_cast<size_t>(NumOfLanguages));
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
  SetSortID(SortKey);
  Resort();
}

/*
 * Keeps raw pointers in a vector and reports items that come and go through Notify, which a
 * descendant overrides to react. Notices go out for non-null items only, after the vector has
 * changed. Clear and shrinking run through SetCount and Delete, so an owning TObjectList frees its
 * objects on lnDeleted. Move, Exchange, Sort and Pack send no notice.
 */
#include "platform/classes/Lists.h"

#include <algorithm>
#include <string>

// ---------------------------------------------------------------- TList

TList::~TList() {
  // A descendant that reacts to deletions clears itself in its own
  // destructor; here the notices would no longer reach it.
  FList.clear();
}

void TList::Error(Integer Index) {
  throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

void* TList::Get(Integer Index) const {
  if (Index < 0 || Index >= Count()) Error(Index);
  return FList[static_cast<size_t>(Index)];
}

Integer TList::Add(void* Item) {
  Integer Result = Count();
  FList.push_back(Item);
  if (Item) Notify(Item, lnAdded);
  return Result;
}

void TList::Insert(Integer Index, void* Item) {
  // Index equal to Count is allowed and appends.
  if (Index < 0 || Index > Count()) Error(Index);
  FList.insert(FList.begin() + Index, Item);
  if (Item) Notify(Item, lnAdded);
}

void TList::Delete(Integer Index) {
  void* Item = Get(Index);
  FList.erase(FList.begin() + Index);
  if (Item) Notify(Item, lnDeleted);
}

Integer TList::Remove(void* Item) {
  Integer Result = IndexOf(Item);
  if (Result >= 0) Delete(Result);
  return Result;
}

void* TList::Extract(void* Item) {
  Integer I = IndexOf(Item);
  if (I < 0) return nullptr;
  FList.erase(FList.begin() + I);
  if (Item) Notify(Item, lnExtracted);
  return Item;
}

Integer TList::IndexOf(void* Item) const {
  auto It = std::find(FList.begin(), FList.end(), Item);
  return It == FList.end() ? -1 : static_cast<Integer>(It - FList.begin());
}

void TList::Exchange(Integer Index1, Integer Index2) {
  if (Index1 < 0 || Index1 >= Count()) Error(Index1);
  if (Index2 < 0 || Index2 >= Count()) Error(Index2);
  std::swap(FList[static_cast<size_t>(Index1)], FList[static_cast<size_t>(Index2)]);
}

void TList::Move(Integer CurIndex, Integer NewIndex) {
  if (CurIndex == NewIndex) return;
  if (NewIndex < 0 || NewIndex >= Count()) Error(NewIndex);
  void* Item = Get(CurIndex);
  // NewIndex counts positions after the removal: moving 0 to 2 in A B C D gives B C A D. Both
  // indexes are checked by now, so a bad one leaves the list unchanged.
  FList.erase(FList.begin() + CurIndex);
  FList.insert(FList.begin() + NewIndex, Item);
}

void TList::Sort(const TListSortCompare& Compare) {
  if (!Compare || FList.size() < 2) return;
  // Merge sort stays within the list even when a comparer is inconsistent.
  std::stable_sort(FList.begin(), FList.end(),
                   [&](void* A, void* B) { return Compare(A, B) < 0; });
}

void TList::Pack() { std::erase(FList, nullptr); }

void TList::Clear() {
  SetCount(0);
  FList.shrink_to_fit();
}

void TList::Assign(const TList* Source) {
  // Without this, Clear would empty the source before it is copied.
  if (Source == this) return;
  Clear();
  if (!Source) return;
  FList.reserve(Source->FList.size());
  for (void* Item : Source->FList) Add(Item);
}

void* TList::First() const { return Get(0); }

// On an empty list this asks for index -1, so Get raises EListError.
void* TList::Last() const { return Get(Count() - 1); }

void TList::SetCount(Integer NewCount) {
  if (NewCount < 0) throw EListError("List count out of bounds (" + std::to_string(NewCount) + ")");
  if (NewCount >= Count()) {
    FList.resize(static_cast<size_t>(NewCount), nullptr);
    return;
  }
  // One by one from the end, so that each removed item is told of.
  while (Count() > NewCount) Delete(Count() - 1);
}

void TList::SetCapacity(Integer NewCapacity) {
  // Count is at least 0, so this refuses negative values too and the casts below cannot wrap.
  if (NewCapacity < Count())
    throw EListError("List capacity out of bounds (" + std::to_string(NewCapacity) + ")");
  if (static_cast<size_t>(NewCapacity) > FList.capacity())
    FList.reserve(static_cast<size_t>(NewCapacity));
  else if (static_cast<size_t>(NewCapacity) < FList.capacity())
    FList.shrink_to_fit();
}

void TList::SetItems(Integer Index, void* Item) {
  void* Old = Get(Index);
  // Storing the same pointer again must send no notice, or an owning list would free the object it
  // still holds.
  if (Old == Item) return;
  FList[static_cast<size_t>(Index)] = Item;
  if (Old) Notify(Old, lnDeleted);
  if (Item) Notify(Item, lnAdded);
}

void TList::Notify(void*, TListNotification) {}

// ---------------------------------------------------------------- TObjectList

TObjectList::~TObjectList() { Clear(); }

void TObjectList::Notify(void* Ptr, TListNotification Action) {
  // Extracted items are not freed. The cast requires each pointer to have been stored as a
  // TObject*, also when added through TList's untyped methods.
  if (FOwnsObjects && Action == lnDeleted) delete static_cast<TObject*>(Ptr);
  TList::Notify(Ptr, Action);
}

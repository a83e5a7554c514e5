/*
 * Maintains an ordered list of owned items linked both ways: the collection's vector holds the
 * item and the item points back at its collection. InsertItem and RemoveItem set both links
 * together, whether an item is being constructed, moved or deleted. Changes end in Update, which a
 * raised FUpdateCount holds back until the outermost EndUpdate sends one call for the whole batch.
 */
#include "platform/classes/Collection.h"

#include "platform/rtl/ScopeGuard.h"

#include <algorithm>
#include <iterator>

// ---------------------------------------------------------------------------
// TCollectionItem

TCollectionItem::TCollectionItem(TCollection* Collection) { SetCollection(Collection); }

TCollectionItem::~TCollectionItem() {
  if (FCollection) FCollection->RemoveItem(this);
}

// A moved item gets a new ID from the collection it enters, so an ID kept from before the move no
// longer finds it.
void TCollectionItem::SetCollection(TCollection* Value) {
  if (FCollection == Value) return;
  if (FCollection) FCollection->RemoveItem(this);
  if (Value) Value->InsertItem(this);
}

Integer TCollectionItem::Index() const {
  if (!FCollection) return -1;
  auto& L = FCollection->FItems;
  auto It = std::find(L.begin(), L.end(), this);
  return It == L.end() ? -1 : static_cast<Integer>(It - L.begin());
}

void TCollectionItem::SetIndex(Integer Value) {
  Integer Current = Index();
  if (Current < 0 || Value < 0 || Value == Current) return;
  auto& L = FCollection->FItems;
  // Value is the position after the move. In A B C D, moving B to 10 limits Value to 3; taking B
  // out leaves A C D, and inserting at 3 gives A C D B.
  if (Value >= static_cast<Integer>(L.size())) Value = static_cast<Integer>(L.size()) - 1;
  L.erase(L.begin() + Current);
  L.insert(L.begin() + Value, this);
  Changed(true);
}

std::string TCollectionItem::DisplayName() const { return ClassName(); }

void TCollectionItem::SetDisplayName(const std::string&) { Changed(false); }

std::string TCollectionItem::GetNamePath() const {
  if (!FCollection) return ClassName();
  return FCollection->GetNamePath() + "[" + std::to_string(Index()) + "]";
}

void TCollectionItem::Changed(bool AllItems) {
  if (FCollection && FCollection->FUpdateCount == 0) FCollection->Update(AllItems ? nullptr : this);
}

TPersistent* TCollectionItem::GetOwner() const { return FCollection; }

// ---------------------------------------------------------------------------
// TCollection

TCollection::TCollection(TCollectionItemClass ItemClass) : FItemClass(ItemClass) {}

// Virtual calls made from here reach TCollection's own empty Notify, so a derived class that must
// hear of items leaving has to call Clear in its own destructor.
TCollection::~TCollection() {
  FUpdateCount = 1;  // no Update calls while items leave
  while (!FItems.empty()) delete FItems.back();
}

TCollectionItem* TCollection::Add() {
  if (!FItemClass) throw EInvalidOperation("Collection has no item class");
  BeginUpdate();
  TCollectionItem* Item = nullptr;
  try {
    // The item's constructor enters it into FItems through SetCollection; the raised count holds
    // back Update calls until construction is complete.
    Item = static_cast<TCollectionItem*>(FItemClass->CreateItem(this));
  } catch (...) {
    EndUpdate();
    throw;
  }
  // Added inside the bracket so that Update sees the item complete, once.
  --FUpdateCount;
  Notify(Item, cnAdded);
  Changed();
  return Item;
}

TCollectionItem* TCollection::Insert(Integer Index) {
  TCollectionItem* Item = Add();
  Item->SetIndex(Index);
  return Item;
}

void TCollection::Delete(Integer Index) {
  delete Items(Index);
}

// Each delete shrinks FItems through the item's destructor and RemoveItem, which is what ends the
// loop.
void TCollection::Clear() {
  if (FItems.empty()) return;
  BeginUpdate();
  TScopeGuard Guard([&] { EndUpdate(); });
  while (!FItems.empty()) delete FItems.back();
}

void TCollection::BeginUpdate() { ++FUpdateCount; }

void TCollection::EndUpdate() {
  if (FUpdateCount <= 0) return;
  if (--FUpdateCount == 0) Changed();
}

TCollectionItem* TCollection::Items(Integer Index) const {
  if (Index < 0 || Index >= Count())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FItems[static_cast<size_t>(Index)];
}

void TCollection::SetItems(Integer Index, TCollectionItem* Value) { Items(Index)->Assign(Value); }

TCollectionItem* TCollection::FindItemID(Integer ID) const {
  for (TCollectionItem* I : FItems)
    if (I->FID == ID) return I;
  return nullptr;
}

// Searches the owner's class-typed properties for the one whose object is this collection. The
// reference is to FPropName, which the next call rewrites, so copy the result to keep it.
const std::string& TCollection::PropName() const {
  FPropName.clear();
  TPersistent* O = GetOwner();
  if (!O) return FPropName;
  for (PPropInfo P : O->ClassType()->Properties())
    if (P->Kind() == tkClass && P->GetObj && P->GetObj(O) == this) {
      FPropName = P->Name;
      break;
    }
  return FPropName;
}

void TCollection::Assign(TPersistent* Source) {
  auto* Other = dynamic_cast<TCollection*>(Source);
  if (!Other) {
    TPersistent::Assign(Source);
    return;
  }
  // Without this test, Clear would free the very items about to be copied.
  if (Other == this) return;
  BeginUpdate();
  TScopeGuard Guard([&] { EndUpdate(); });
  // Clear's own bracket is nested here, so it sends no Update. IDs keep counting: if 0 to 2 were
  // used so far, the first copy gets 3.
  Clear();
  for (TCollectionItem* I : Other->FItems) Add()->Assign(I);
}

std::string TCollection::GetNamePath() const {
  TPersistent* O = GetOwner();
  if (!O) return ClassName();
  std::string S = O->GetNamePath();
  if (S.empty()) return ClassName();
  std::string P = PropName();
  if (P.empty()) return ClassName();
  return S + "." + P;
}

void TCollection::Update(TCollectionItem*) {}

void TCollection::Notify(TCollectionItem*, TCollectionNotification) {}

void TCollection::Changed() {
  if (FUpdateCount == 0) Update(nullptr);
}

void TCollection::InsertItem(TCollectionItem* Item) {
  FItems.push_back(Item);
  Item->FCollection = this;
  Item->FID = FNextID++;
  SetItemName(Item);
}

void TCollection::RemoveItem(TCollectionItem* Item) {
  // Sent before unlinking, so a handler can still ask the item for its index and collection.
  Notify(Item, cnExtracting);
  // From the back: Clear and the destructor free the last item first, which
  // keeps emptying a large collection linear.
  auto It = std::find(FItems.rbegin(), FItems.rend(), Item);
  // A reverse iterator's base() lies one past its element: for C in A B C, It.base() is the end,
  // while std::next(It).base() is C itself.
  if (It != FItems.rend()) FItems.erase(std::next(It).base());
  Item->FCollection = nullptr;
  Changed();
}

void TCollection::Reorder(const std::vector<TCollectionItem*>& NewOrder) {
  // Each of this collection's items exactly once (their IDs are unique).
  bool Same = NewOrder.size() == FItems.size();
  // Equal sizes with no foreign and no repeated item prove a full reordering. Seen is indexed by
  // ID: for items with IDs 4 and 7, the order 4, 4 fails at the second entry.
  std::vector<bool> Seen(Same ? static_cast<size_t>(FNextID) + 1 : 0, false);
  for (size_t I = 0; Same && I < NewOrder.size(); ++I) {
    const TCollectionItem* It = NewOrder[I];
    Same = It && It->FCollection == this && It->FID >= 0 && It->FID <= FNextID &&
           !Seen[static_cast<size_t>(It->FID)];
    if (Same) Seen[static_cast<size_t>(It->FID)] = true;
  }
  if (!Same) throw EListError("Reorder: the new order does not hold the collection's items");
  FItems = NewOrder;
  Changed();
}

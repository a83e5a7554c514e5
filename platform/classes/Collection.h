#pragma once
// TCollection: an ordered set of items of one class, stored as a property of
// its owner (a chart's custom axes, a grid's columns).
#include "platform/classes/Object.h"

#include <string>
#include <vector>

class TCollectionItem;

enum TCollectionNotification { cnAdded, cnExtracting, cnDeleting };

// An item belongs to its collection, which frees it; freeing an item takes it
// out of its collection.
class TCollectionItem : public TPersistent {
  SURVEY_CLASS(TCollectionItem, TPersistent)
public:
  explicit TCollectionItem(TCollection* Collection);
  ~TCollectionItem() override;

  TCollection* Collection() const { return FCollection; }
  // Moves the item into another collection (or out of any with nullptr).
  virtual void SetCollection(TCollection* Value);
  // Unique within the collection, never reused.
  Integer ID() const { return FID; }
  // The position in the collection (-1 outside one); settable.
  Integer Index() const;
  virtual void SetIndex(Integer Value);
  virtual std::string DisplayName() const;
  virtual void SetDisplayName(const std::string& Value);
  std::string GetNamePath() const override;

protected:
  // Tells the collection this item (or, with AllItems, every item) changed.
  void Changed(bool AllItems);
  TPersistent* GetOwner() const override;

private:
  friend class TCollection;
  TCollection* FCollection = nullptr;
  Integer FID = 0;
};

class TCollection : public TPersistent {
  SURVEY_CLASS(TCollection, TPersistent)
public:
  explicit TCollection(TCollectionItemClass ItemClass);
  ~TCollection() override;

  TCollectionItem* Add();
  // Template convenience: Add() cast to the item class.
  template <class T>
  T* AddItem() { return static_cast<T*>(Add()); }
  TCollectionItem* Insert(Integer Index);
  void Delete(Integer Index);
  void Clear();
  void BeginUpdate();
  void EndUpdate();
  Integer UpdateCount() const { return FUpdateCount; }

  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  // 0-based; raises EListError "List index out of bounds (N)".
  TCollectionItem* Items(Integer Index) const;
  // Assigns Value's contents to the item at Index.
  void SetItems(Integer Index, TCollectionItem* Value);
  TCollectionItem* FindItemID(Integer ID) const;
  TCollectionItemClass ItemClass() const { return FItemClass; }
  // The property name under which the owner publishes this collection.
  const std::string& PropName() const;

  // Copies the items of another collection (each item assigned in turn).
  void Assign(TPersistent* Source) override;
  std::string GetNamePath() const override;
  TPersistent* Owner() const { return GetOwner(); }

protected:
  friend class TCollectionItem;
  // Called after a change; Item is nullptr when the whole collection changed.
  // Not called inside BeginUpdate/EndUpdate; EndUpdate calls it once.
  virtual void Update(TCollectionItem* Item);
  virtual void Notify(TCollectionItem* Item, TCollectionNotification Action);
  void Changed();
  virtual void SetItemName(TCollectionItem*) {}
  // Puts the items in the given order at once (a sort); NewOrder must hold
  // exactly this collection's items, else EListError and nothing moves.
  void Reorder(const std::vector<TCollectionItem*>& NewOrder);

private:
  void InsertItem(TCollectionItem* Item);
  void RemoveItem(TCollectionItem* Item);

  TCollectionItemClass FItemClass;
  std::vector<TCollectionItem*> FItems;  // owned
  Integer FUpdateCount = 0;
  Integer FNextID = 0;
  mutable std::string FPropName;
};

// A collection that knows its owner (for GetNamePath and designers).
class TOwnedCollection : public TCollection {
  SURVEY_CLASS(TOwnedCollection, TCollection)
public:
  TOwnedCollection(TPersistent* AOwner, TCollectionItemClass ItemClass)
      : TCollection(ItemClass), FOwner(AOwner) {}

protected:
  TPersistent* GetOwner() const override { return FOwner; }

private:
  TPersistent* FOwner;
};

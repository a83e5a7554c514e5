#pragma once
// TList, a list of untyped pointers that owns nothing, and TObjectList, a
// list of objects that frees what it removes when OwnsObjects is set.
#include "platform/classes/Object.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

#include <functional>
#include <vector>

// Negative when Item1 sorts before Item2, 0 when equal, positive after.
using TListSortCompare = std::function<Integer(void* Item1, void* Item2)>;

enum TListNotification { lnAdded, lnExtracted, lnDeleted };

class TList : public TObject {
  SURVEY_CLASS(TList, TObject)
public:
  TList() = default;
  ~TList() override;

  Integer Add(void* Item);
  void Insert(Integer Index, void* Item);
  void Delete(Integer Index);
  // Deletes the first occurrence; answers its former index or -1.
  Integer Remove(void* Item);
  // Takes the first occurrence out without the deletion notice; answers the
  // item, or nullptr when it is not in the list.
  void* Extract(void* Item);
  Integer IndexOf(void* Item) const;
  void Exchange(Integer Index1, Integer Index2);
  void Move(Integer CurIndex, Integer NewIndex);
  // Stable: equal items keep their order.
  void Sort(const TListSortCompare& Compare);
  // Drops every nullptr.
  void Pack();
  void Clear();
  // Replaces the items by Source's.
  void Assign(const TList* Source);

  void* First() const;
  void* Last() const;

  Integer Count() const { return static_cast<Integer>(FList.size()); }
  // Growing adds nullptr items; shrinking deletes from the end.
  void SetCount(Integer NewCount);
  Integer Capacity() const { return static_cast<Integer>(FList.capacity()); }
  void SetCapacity(Integer NewCapacity);

  void* Items(Integer Index) const { return Get(Index); }
  void SetItems(Integer Index, void* Item);
  void* operator[](Integer Index) const { return Get(Index); }
  // The items as they stand, for range-for and algorithms.
  const std::vector<void*>& List() const { return FList; }

protected:
  void* Get(Integer Index) const;
  // Told of each item that enters or leaves the list, after the change.
  virtual void Notify(void* Ptr, TListNotification Action);
  [[noreturn]] static void Error(Integer Index);

private:
  std::vector<void*> FList;
};

// Frees each object that leaves the list by Delete, Remove, Clear, SetItems
// or its own destruction while OwnsObjects is set. Extract hands the object
// back instead.
class TObjectList : public TList {
  SURVEY_CLASS(TObjectList, TList)
public:
  explicit TObjectList(bool AOwnsObjects = true) : FOwnsObjects(AOwnsObjects) {}
  ~TObjectList() override;

  Integer Add(TObject* AObject) { return TList::Add(AObject); }
  void Insert(Integer Index, TObject* AObject) { TList::Insert(Index, AObject); }
  Integer Remove(TObject* AObject) { return TList::Remove(AObject); }
  TObject* Extract(TObject* Item) { return static_cast<TObject*>(TList::Extract(Item)); }
  Integer IndexOf(TObject* AObject) const { return TList::IndexOf(AObject); }
  TObject* First() const { return static_cast<TObject*>(TList::First()); }
  TObject* Last() const { return static_cast<TObject*>(TList::Last()); }
  TObject* Items(Integer Index) const { return static_cast<TObject*>(Get(Index)); }
  void SetItems(Integer Index, TObject* AObject) { TList::SetItems(Index, AObject); }
  TObject* operator[](Integer Index) const { return Items(Index); }

  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }

protected:
  void Notify(void* Ptr, TListNotification Action) override;

private:
  bool FOwnsObjects;
};

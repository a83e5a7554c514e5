#pragma once
// String tables: the Strings list of a translation component sorted for
// binary search, once by identifier and once by the texts of one language.
#include "platform/classes/Collection.h"
#include "platform/rtl/Types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TComponent;
class TStrings;
class TtrCustomLang;
class TtrDispatcherLink;
class TtrStringsCollectionItem;

// A collection that sorts its items with a comparison given by the caller.
class TtrSortCollection : public TCollection {
  SURVEY_CLASS(TtrSortCollection, TCollection)
public:
  using TCompare = std::function<Integer(TCollectionItem* A, TCollectionItem* B, void* Context)>;
  explicit TtrSortCollection(TCollectionItemClass ItemClass) : TCollection(ItemClass) {}
  // Nothing for an empty collection; else the whole range, in one update.
  void Sort(const TCompare& Compare, void* Context);
  // A stable sort of the items First..Last: equal items keep their order.
  virtual void QuickSortRange(Integer First, Integer Last, const TCompare& Compare, void* Context);
};

class TtrStringsCollectionItem : public TCollectionItem {
  SURVEY_CLASS(TtrStringsCollectionItem, TCollectionItem)
public:
  explicit TtrStringsCollectionItem(TCollection* Collection) : TCollectionItem(Collection) {}
  const std::string& ID() const { return FID; }
  void SetID(const std::string& Value);
  void SetID(std::string_view Value);
  // Text i-1 is language i.
  std::vector<std::string>& Texts() { return FTexts; }
  const std::vector<std::string>& Texts() const { return FTexts; }
  // Language N's text; "" beyond the texts held.
  const std::string& Text(Integer N) const;

private:
  friend class TtrStringsCollection;
  std::string FID;
  std::vector<std::string> FTexts;
  std::string FIDKey;    // the identifier folded to lower case
  std::string FTextKey;  // the sort language's text
};

class TtrStringsCollection : public TtrSortCollection {
  SURVEY_CLASS(TtrStringsCollection, TtrSortCollection)
public:
  // A table of a translation component, under the test mode of its
  // dispatcher link.
  TtrStringsCollection(TCollectionItemClass ItemClass, TtrCustomLang* AOwner);
  // A table owned by AOwner; Link (may be nullptr) gives the test mode.
  TtrStringsCollection(TCollectionItemClass ItemClass, TComponent* AOwner, const TtrDispatcherLink* Link);
  TtrStringsCollectionItem* AddItem() { return static_cast<TtrStringsCollectionItem*>(Add()); }
  TtrStringsCollectionItem* ItemAt(Integer I) const { return static_cast<TtrStringsCollectionItem*>(Items(I)); }
  // 0: by identifier; k >= 1: by the texts of language k.
  Integer SortID() const { return FSortID; }
  void SetSortID(Integer Value) {
    if (Value != FSortID) DropIndex();
    FSortID = Value;
  }
  // First item whose identifier equals ID ignoring case, -1 when none (any order).
  Integer IndexOfID(const std::string& ID) const;
  // Index of the item with that identifier ignoring case (table sorted by
  // identifier; the first of equal ones), -1 when none.
  Integer FindID(const std::string& ID) const;
  // Language N's text of the identifier (table sorted by identifier); "" when missing.
  std::string ValueByID(const std::string& ID, Integer N) const;
  // Language N's text of the item whose sort-language text is Text (case
  // matters); Text itself when no item has it; in test mode an empty
  // translation gives the test-mode form of the first text.
  std::string TranslateByText(const std::string& Text, Integer N) const;
  // Sorts by SortID; equal keys keep their order, so the first entry wins.
  void Resort();
  // Rebuilds the table from List's entries (a key, then NumOfLanguages texts,
  // each after the delimiter byte) and sorts it by SortKey.
  void Fill(TStrings* List, Byte Delim, Integer NumOfLanguages, Integer SortKey);
  TComponent* LangOwner() const { return FOwner; }
  // A sort by any other order drops the search indexes.
  void QuickSortRange(Integer First, Integer Last, const TCompare& Compare, void* Context) override;

protected:
  TPersistent* GetOwner() const override;
  // Adding or deleting items drops the search index until the next Resort.
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override;

private:
  // Index of the first item whose key (identifier or text) is not below Key.
  Integer LowerBound(const std::string& Key, bool ByID) const;
  // The sorted keys side by side: a search reads them without visiting items.
  struct TKeyed {
    uint64_t Prefix[2];  // the key's first sixteen bytes, big-endian
    const std::string* Key;
    TCollectionItem* Item;
    bool operator<(const TKeyed& B) const {
      if (Prefix[0] != B.Prefix[0]) return Prefix[0] < B.Prefix[0];
      if (Prefix[1] != B.Prefix[1]) return Prefix[1] < B.Prefix[1];
      // Keys hold no zero byte: keys of up to sixteen bytes are their prefix.
      return (Key->size() > 16 || B.Key->size() > 16) && *Key < *B.Key;
    }
  };
  static TKeyed Keyed(const std::string& Key, TCollectionItem* Item);
  // Identifier lookups of a table sorted by identifier: an open-addressed
  // hash of the folded identifiers (a tag of the hash spares most
  // comparisons), each slot naming an entry that holds the item and the
  // identifier's first bytes, so that a lookup reads few cache lines. Of
  // equal identifiers only the first item has an entry. Built while the keys
  // are made, in the items' order before the sort.
  struct TIDSlot {
    uint32_t Tag;
    int32_t Entry;  // -1: empty
  };
  struct TIDEntry {
    const TtrStringsCollectionItem* Item;
    uint32_t Len;
    char Head[20];
  };
  static bool SameKey(const TIDEntry& E, std::string_view Key);
  // Adds the item unless an item with that folded identifier is in already.
  void HashAdd(const TtrStringsCollectionItem* Item);
  const TIDEntry* HashFind(std::string_view Key) const;
  // The entry of the identifier (any case), nullptr when none; nothing but
  // the hash is asked, so it serves only while HashValid().
  const TIDEntry* HashFindID(const std::string& ID) const;
  bool HashValid() const { return FSortID == 0 && !FIDHash.empty() && FIndex.size() == static_cast<size_t>(Count()); }
  void DropIndex() {
    FIndex.clear();
    FIDHash.clear();
    FIDEntries.clear();
  }
  TComponent* FOwner;
  const TtrDispatcherLink* FLink;
  Integer FSortID = 0;
  std::vector<TKeyed> FIndex;
  std::vector<TIDSlot> FIDHash;  // empty, or a power of two of slots
  std::vector<TIDEntry> FIDEntries;
};

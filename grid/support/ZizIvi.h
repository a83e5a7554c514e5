#pragma once
// Small objects the grid builds on: integer lists with a change event and
// the list of sort columns.
#include "platform/classes/Classes.h"

#include <string>
#include <vector>

// A list of integers; ListCol and ListRow are handed to every change notice.
class TIntList : public TObject {
  SURVEY_CLASS(TIntList, TObject)
public:
  using TChangeEvent = TEvent<void(TObject* Sender, Integer ACol, Integer ARow)>;
  TIntList(Integer ACol = 0, Integer ARow = 0) : FListCol(ACol), FListRow(ARow) {}
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  Integer ListCol() const { return FListCol; }
  Integer ListRow() const { return FListRow; }
  Integer Values(Integer Index) const;
  // Replaces a value and notifies.
  void SetValues(Integer Index, Integer Value);
  void AddValue(Integer Value);
  void DeleteValue(Integer Index);
  // Inserts without a notice.
  void InsertValue(Integer Index, Integer Value);
  void Clear() { FItems.clear(); }
  const std::vector<Integer>& Items() const { return FItems; }
  // "1,-2,3"; setting parses every item first, so that a bad item raises
  // EConvertError and leaves the list as it was.
  std::string AsCommaText() const;
  void SetAsCommaText(const std::string& Value);
  const TChangeEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TChangeEvent Value) { FOnChange = std::move(Value); }

private:
  void Changed();
  void CheckIndex(Integer Index) const;
  std::vector<Integer> FItems;
  Integer FListCol, FListRow;
  TChangeEvent FOnChange;
};

// Sort columns in order: the column in bits 0-30, bit 31 set for descending.
class TSortIndexList : public TIntList {
  SURVEY_CLASS(TSortIndexList, TIntList)
public:
  TSortIndexList() = default;
  void AddSortColumn(Integer ACol, bool Ascending);
  // The position of the first entry for ACol, -1 when there is none.
  Integer FindSortColumn(Integer ACol) const;
  void ToggleSortColumn(Integer ACol);
  static Integer ColumnOf(Integer Entry) { return Entry & 0x7FFFFFFF; }
  static bool Descending(Integer Entry) { return (Cardinal(Entry) & 0x80000000u) != 0; }
};

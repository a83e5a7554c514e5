/*
 * Keeps integers in a vector and reports changes through one callback, and builds on that a list
 * of sort columns with the direction packed into the top bit. SetValues, AddValue and DeleteValue
 * notify after the change, so a listener sees the new contents.
 */
#include "grid/support/ZizIvi.h"

#include "platform/classes/StringList.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"

void TIntList::CheckIndex(Integer Index) const {
  if (Index < 0 || Index >= Count())
    throw EListError("List index out of bounds (" + IntToStr(Index) + "), the list holds " + IntToStr(Count()));
}

void TIntList::Changed() {
  if (FOnChange) FOnChange(this, FListCol, FListRow);
}

Integer TIntList::Values(Integer Index) const {
  CheckIndex(Index);
  return FItems[size_t(Index)];
}

void TIntList::SetValues(Integer Index, Integer Value) {
  CheckIndex(Index);
  FItems[size_t(Index)] = Value;
  Changed();
}

void TIntList::AddValue(Integer Value) {
  FItems.push_back(Value);
  Changed();
}

void TIntList::DeleteValue(Integer Index) {
  CheckIndex(Index);
  FItems.erase(FItems.begin() + Index);
  Changed();
}

void TIntList::InsertValue(Integer Index, Integer Value) {
  if (Index < 0 || Index > Count())
    throw EListError("List index out of bounds (" + IntToStr(Index) + "), the list holds " + IntToStr(Count()));
  FItems.insert(FItems.begin() + Index, Value);
}

std::string TIntList::AsCommaText() const {
  std::string S;
  for (size_t I = 0; I < FItems.size(); ++I) {
    if (I) S += ',';
    S += IntToStr(FItems[I]);
  }
  return S;
}

// The old items go without a notice, then AddValue notifies once per item: "1,2,3" gives three
// notices, with the list holding 1, 2 and 3 items.
void TIntList::SetAsCommaText(const std::string& Value) {
  TStringList L;
  L.SetCommaText(Value);
  std::vector<Integer> Parsed;
  Parsed.reserve(size_t(L.Count()));
  for (Integer I = 0; I < L.Count(); ++I) Parsed.push_back(StrToInt(L.Strings(I)));
  FItems.clear();
  for (Integer V : Parsed) AddValue(V);
}

void TSortIndexList::AddSortColumn(Integer ACol, bool Ascending) {
  // Column 5 descending is stored as 0x80000005, a negative Integer, so read entries through
  // ColumnOf and Descending.
  AddValue(Ascending ? (ACol & 0x7FFFFFFF) : Integer(Cardinal(ACol) | 0x80000000u));
}

Integer TSortIndexList::FindSortColumn(Integer ACol) const {
  for (Integer I = 0; I < Count(); ++I)
    if (ColumnOf(Items()[size_t(I)]) == ACol) return I;
  return -1;
}

void TSortIndexList::ToggleSortColumn(Integer ACol) {
  const Integer I = FindSortColumn(ACol);
  // The XOR flips bit 31 alone, and SetValues sends the notice; a column not in the list changes
  // nothing.
  if (I >= 0) SetValues(I, Integer(Cardinal(Values(I)) ^ 0x80000000u));
}

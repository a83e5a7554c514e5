#pragma once
// Value lists: the columns of doubles a series keeps its points in, the
// labels list, and the engine's own exception.
#include "chart/engine/PlotEngineFwd.h"
#include "chart/engine/procs/PlotProcs.h"
#include "platform/rtl/LargeArrays.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// The engine's own failure (a message for the user).
SURVEY_DECLARE_EXCEPTION(ChartException, Exception);

class TCustomSeriesList;
class TChartSeriesList;
class TDataSourcesList;
class TCallout;
class TMarksCallout;
class TSeriesMarksSymbol;
class TSeriesMarkPosition;
class TSeriesMarksPositions;
class TMarksItems;
class TPlotSeriesSource;
class TLabelsList;
class TChartValueLists;

// =====================================================================================
// Value lists (PlotEngineValues.cpp)
// =====================================================================================

SURVEY_ENUM(TChartListOrder, loNone, loAscending, loDescending);
// Slots beyond a list's count are never read, so growing the array leaves them
// as they come: a million-point recalculation does not clear megabytes first.
// Long lists lie in large pages.
template <class T>
struct TUnclearedAllocator : TLargeArrayAllocator<T> {
  template <class U>
  struct rebind {
    using other = TUnclearedAllocator<U>;
  };
  TUnclearedAllocator() = default;
  template <class U>
  TUnclearedAllocator(const TUnclearedAllocator<U>&) noexcept {}
  template <class U, class... A>
  void construct(U* P, A&&... Args) {
    if constexpr (sizeof...(A) == 0)
      ::new (static_cast<void*>(P)) U;
    else
      ::new (static_cast<void*>(P)) U(std::forward<A>(Args)...);
  }
};
using TChartValues = std::vector<Double, TUnclearedAllocator<Double>>;

// The smallest step by which a value list grows; the list at least doubles
// its capacity each time, so long series are filled in linear time.
extern Integer ValueListGrowth;

// One column of a series' points. Index arguments are checked (ERangeError);
// the owning series keeps all its lists at the same length.
class TChartValueList : public TPersistent {
  SURVEY_CLASS(TChartValueList, TPersistent)
public:
  // Adds itself to Owner's value lists (Owner may be null for a free list).
  TChartValueList(TChartSeries* Owner, const std::string& Name);
  ~TChartValueList() override;

  // Adds PendingValue := Value at its ordered place; answers the index.
  virtual Integer StoreValue(Double Value);
  virtual void EmptyValues();
  virtual void InsertValueAt(Integer Index, Double Value);
  virtual void RemoveValueAt(Integer Index);

  Integer ValueCount() const { return FCount; }
  // Counts above the capacity are refused; a negative count is an assertion.
  void SetValueCount(Integer Value);
  Integer Capacity() const { return static_cast<Integer>(FValues.size()); }
  Double ValueAt(Integer Index) const;
  // Stores without sorting; marks the statistics stale.
  void SetValueAt(Integer Index, Double Value);
  Double operator[](Integer Index) const { return ValueAt(Index); }
  // The values in use (ValueCount of them), for fast walks.
  const Double* Data() const { return FValues.data(); }
  Double FirstValue() const { return ValueAt(0); }
  Double LastValue() const { return ValueAt(FCount - 1); }

  void RemoveRange(Integer Start, Integer Quantity);
  Integer FindValueIndex(Double Value) const;
  Integer FindValueInRange(Integer First, Integer Last, Double Value) const;
  Double HighestValue();
  Double LowestValue();
  Double SumOfValues();
  Double SumOfAbsValues();
  Double ValueRange() { return HighestValue() - LowestValue(); }
  void FillSequence();
  void ExchangeValues(Integer A, Integer B);
  Integer CompareValues(Integer A, Integer B) const;
  // Sorts every point of the owning series by this list (no-op for loNone).
  void SortByOrder();
  void RotateFirstToEnd();
  void TakeSettingsFrom(TChartValueList* Other);
  void Assign(TPersistent* Source) override;
  void MarkModified() { FModified = true; }
  // Room for Count values without further growth (a function that knows
  // how many points it will add).
  void Reserve(Integer Count) { Grow(Count); }
  // Count values after the last: value K read at Values + K * Stride bytes,
  // or PendingValue for each when Values is null. A long list's end filled
  // in one step (see TChartSeries::AppendBlock); the list's order is not
  // looked at.
  void AppendValues(const Double* Values, size_t Stride, Integer Count);
  // Replaces the sum of absolute values until the list changes again (a
  // series whose points hold a value twice counts it once).
  void OverrideAbsSum(Double Value) {
    if (FModified) RecalcStats(0);
    FAbsSum = Value;
  }
  bool Modified() const { return FModified; }
  // Set once SetValueAt stored a value out of the list's order (a point
  // dragged past its neighbour); cleared by sorting or emptying the list.
  // Searches that rely on the order must not trust the list meanwhile.
  bool OrderBroken() const { return FOrderBroken; }
  // Whether the values are exactly 0, 1, ..., ValueCount - 1 (X values that
  // are only the point indexes). Kept up to date by the changes themselves,
  // so asking costs nothing however long the list; only a change that may
  // have turned the list into the sequence leaves it to one walk when asked.
  bool IsIndexSequence() const;
  void RecalcStats(Integer From = 0);
  // Reorders the values: new value i := old value Perm[i].
  void ApplyPermutation(const std::vector<Integer>& Perm);

  bool DateTime() const { return FDateTime; }
  void SetDateTime(bool Value);
  void InitDateTime(bool Flag);
  bool IsDateTimeStored() const { return FDateTime != FDefaultDateTime; }
  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value) { FName = Value; }
  TChartListOrder Order() const { return FOrder; }
  void SetOrder(TChartListOrder Value) { FOrder = Value; }
  const std::string& ValueSource() const { return FValueSource; }
  void SetValueSource(const std::string& Value);
  TChartSeries* Owner() const { return FOwner; }

  // The value StoreValue or the series' add operation inserts next.
  Double PendingValue = 0;

  static void Publish(TPublisher<TChartValueList>& P);

protected:
  void DefineProperties(TFiler* Filer) override;

private:
  void Grow(Integer Needed);
  void ReadMultiplier(TReader* Reader);
  // What is known of IsIndexSequence.
  enum class TSequence : Byte { Unknown, Yes, No };
  // Value stored at Index (after the store): whether the list still is, or
  // cannot have become, the index sequence.
  void SequenceAfterStore(Integer Index, Double Value);
  // Value inserted at Index while FCount still counts the values before it.
  void SequenceAfterInsert(Integer Index, Double Value);
  // Values moved or removed: the sequence survives only a cut at the end.
  void SequenceAfterRemove(bool AtEnd);
  TChartSeries* FOwner;
  std::string FName;
  TChartListOrder FOrder = loNone;
  bool FDateTime = false, FDefaultDateTime = false;
  std::string FValueSource;
  TChartValues FValues;
  Integer FCount = 0;
  bool FModified = true;
  bool FOrderBroken = false;
  mutable TSequence FSequence = TSequence::Yes;
  Double FMaximum = 0, FMinimum = 0, FSum = 0, FAbsSum = 0;
};

// The value lists of a series: 0 X, 1 Y, 2 and up the extra lists. Owns them.
class TChartValueLists : public TObject {
  SURVEY_CLASS(TChartValueLists, TObject)
public:
  TChartValueLists() = default;
  ~TChartValueLists() override { Clear(); }
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  TChartValueList* ValueListAt(Integer Index) const;
  TChartValueList* operator[](Integer Index) const { return ValueListAt(Index); }
  void Add(TChartValueList* List) { FItems.push_back(List); }
  // Forgets List without freeing it.
  void Remove(TChartValueList* List);
  Integer IndexOf(const TChartValueList* List) const;
  void Clear();

private:
  std::vector<TChartValueList*> FItems;
};

// One label per point; a missing entry reads as "".
class TLabelsList : public TObject {
  SURVEY_CLASS(TLabelsList, TObject)
public:
  explicit TLabelsList(TChartSeries* Series) : FSeries(Series) {}
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  bool Empty() const { return FItems.empty(); }
  std::string ReadLabel(Integer Index) const;
  // Grows with empty slots up to Index; repaints the series.
  void WriteLabel(Integer Index, const std::string& Text);
  // Nothing for an empty text while the list is empty.
  void InsertLabel(Integer Index, const std::string& Text);
  void DeleteLabel(Integer Index);
  void DeleteRange(Integer Start, Integer Quantity);
  void Exchange(Integer A, Integer B);
  void Clear() { FItems.clear(); }
  void CopyLabels(const TLabelsList* Other);
  void ApplyPermutation(const std::vector<Integer>& Perm);

private:
  TChartSeries* FSeries;
  std::vector<std::unique_ptr<std::string>> FItems;
};

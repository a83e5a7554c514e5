/*
 * Keeps the columns of doubles, and the labels beside them, in which a chart series holds its
 * points. A value list stores its values in an array whose size is the capacity, while FCount says
 * how many slots are in use, so changes grow the array first and then move the count. Changes to
 * the values set FModified, and the statistics are worked out again when one of them is next asked
 * for. Alongside, FSequence tracks whether the values equal their own indexes, and FOrderBroken
 * whether a stored value left the sort order. A list acts on its own column; sorting a list with
 * an owner goes through the series, so that the columns stay aligned by point.
 */
#include "chart/engine/PlotEngine.h"

#include "platform/controls/Dialogs.h"
#include "platform/controls/Messages.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cstring>
#include <cmath>

// Grow treats a value below 1 as 1. With 1000, an empty list goes to 1000 slots, then to 2000 and
// 4000.
Integer ValueListGrowth = 1000;

namespace {
[[noreturn]] void EngineAssertionFailed(const std::string& Message, int Line) {
  AssertUnit(false, Message, "PlotEngine", Line);
  throw EAssertionFailed(Message);  // AssertUnit always raises for false
}

void CheckIndex(Integer Index, Integer Count, const char* What) {
  // Valid indexes run from 0 to Count - 1, so an empty list refuses every index and its message
  // reads "outside 0..-1".
  if (Index < 0 || Index >= Count)
    throw ERangeError(std::string(What) + " index " + IntToStr(Index) + " outside 0.." + IntToStr(Count - 1));
}
}  // namespace

// --- TChartValueList --------------------------------------------------------------------

TChartValueList::TChartValueList(TChartSeries* Owner, const std::string& Name) : FOwner(Owner), FName(Name) {
  // From here on the owner's value lists hold this pointer and delete it in
  // TChartValueLists::Clear.
  if (FOwner) FOwner->ValueLists()->Add(this);
  EmptyValues();
}

// Leaves the owner's value lists as they are, so a list deleted by itself must first be taken out
// with TChartValueLists::Remove, or Clear would delete it again.
TChartValueList::~TChartValueList() = default;

// Capacity is the size of FValues, not the vector's own capacity, so resize is what makes slots
// usable. It may move the array, and pointers from Data() do not outlive it.
void TChartValueList::Grow(Integer Needed) {
  if (Needed <= Capacity()) return;
  // At least double: a million appends must not copy the array a thousand times.
  Int64 NewCapacity = std::max<Int64>(Int64(Capacity()) + std::max(ValueListGrowth, 1), Int64(Capacity()) * 2);
  // A block larger than the doubled size gets exactly what it needs: 1000 slots asked for 5000
  // become 5000, not 2000.
  NewCapacity = std::max<Int64>(NewCapacity, Needed);
  if (NewCapacity > INT32_MAX) NewCapacity = INT32_MAX;
  FValues.resize(static_cast<size_t>(NewCapacity));
}

// Changes only the count and never allocates, so room must be made with Reserve beforehand.
// Shrinking keeps the slots and their contents.
void TChartValueList::SetValueCount(Integer Value) {
  if (Value < 0) EngineAssertionFailed("ValueList Count must be greater than zero.", __LINE__);
  if (Value > Capacity())
    EngineAssertionFailed("ValueList Count (" + IntToStr(Value) + ") greater than array length (" +
                              IntToStr(Capacity()) + ").",
                          __LINE__);
  // Must run before FCount changes, since both branches compare with the old count.
  if (Value > FCount) FSequence = TSequence::Unknown;  // slots of unknown content come into use
  else if (Value < FCount) SequenceAfterRemove(true);
  FCount = Value;
  FModified = true;
}

bool TChartValueList::IsIndexSequence() const {
  // The method is const but stores its answer in the mutable FSequence, so the walk happens once
  // until a change makes the state unknown again. An empty list counts as a sequence.
  if (FSequence == TSequence::Unknown) {
    FSequence = TSequence::Yes;
    for (Integer I = 0; I < FCount; ++I)
      if (FValues[static_cast<size_t>(I)] != I) {
        FSequence = TSequence::No;
        break;
      }
  }
  return FSequence == TSequence::Yes;
}

void TChartValueList::SequenceAfterStore(Integer Index, Double Value) {
  // A match leaves Yes and Unknown alone. In 0, 7, 2 storing 1 at index 1 repairs the only
  // mismatch, so No has to become Unknown.
  if (Value != Index) FSequence = TSequence::No;
  else if (FSequence == TSequence::No) FSequence = TSequence::Unknown;  // it may have been the only one
}

void TChartValueList::SequenceAfterInsert(Integer Index, Double Value) {
  // In a full sequence the value equal to Index lands on Index + 1, so Yes turns into No. Any
  // other state may have been repaired: 1, 2 with 0 inserted in front becomes 0, 1, 2.
  if (Index < FCount) {
    // Everything from Index on moves up by one.
    FSequence = FSequence == TSequence::Yes ? TSequence::No : TSequence::Unknown;
  } else if (Value != Index) {
    // A matching value at the end leaves the state as it was, because the earlier values alone
    // decide it.
    FSequence = TSequence::No;
  }
}

void TChartValueList::SequenceAfterRemove(bool AtEnd) {
  if (FSequence == TSequence::Yes) {
    if (!AtEnd) FSequence = TSequence::No;  // the value after the gap sits one index too low
  } else {
    // The removed value may have been the mismatch, as when 9 is cut from 0, 1, 9.
    FSequence = TSequence::Unknown;
  }
}

Double TChartValueList::ValueAt(Integer Index) const {
  CheckIndex(Index, FCount, "value");
  return FValues[static_cast<size_t>(Index)];
}

// Changes the value in place, even when it no longer fits the order. FOrderBroken is only raised
// here, so putting the value back does not lower it.
void TChartValueList::SetValueAt(Integer Index, Double Value) {
  CheckIndex(Index, FCount, "value");
  FValues[static_cast<size_t>(Index)] = Value;
  FModified = true;
  SequenceAfterStore(Index, Value);
  if (FOrder != loNone && !FOrderBroken) {
    // At either end the missing neighbour is replaced by Value itself, which can never break the
    // order. In ascending 1, 2, 3, storing 5 at index 1 compares 5 with 3 and raises the flag.
    const Double Before = Index > 0 ? FValues[static_cast<size_t>(Index) - 1] : Value;
    const Double After = Index + 1 < FCount ? FValues[static_cast<size_t>(Index) + 1] : Value;
    FOrderBroken = FOrder == loAscending ? (Before > Value || Value > After) : (Before < Value || Value < After);
  }
}

// Searches backwards from the end, so points that arrive in order cost no search at all. The
// owning series must insert its other columns at the returned index to keep the points together.
Integer TChartValueList::StoreValue(Double Value) {
  PendingValue = Value;
  Integer Index = FCount;
  if (FOrder == loAscending && FCount > 0 && PendingValue < FValues[FCount - 1]) {
    // The strict comparison puts a value after its equals: storing 3 into 1, 3, 5 stops at index 1
    // and inserts at index 2.
    Integer P = FCount - 1;
    while (P >= 0 && FValues[P] > PendingValue) --P;
    Index = P + 1;
  } else if (FOrder == loDescending && FCount > 0 && PendingValue > FValues[FCount - 1]) {
    Integer P = FCount - 1;
    while (P >= 0 && FValues[P] < PendingValue) --P;
    Index = P + 1;
  }
  // Room comes first, because the shift below writes to slot FCount.
  Grow(FCount + 1);
  if (Index < FCount)
    std::move_backward(FValues.begin() + Index, FValues.begin() + FCount, FValues.begin() + FCount + 1);
  FValues[Index] = PendingValue;
  // Has to precede the count change: the helper recognises an insertion at the end by Index equal
  // to the old FCount.
  SequenceAfterInsert(Index, PendingValue);
  ++FCount;
  FModified = true;
  return Index;
}

// Puts the value exactly where it is told, whatever the list's order. Index may equal FCount,
// which appends.
void TChartValueList::InsertValueAt(Integer Index, Double Value) {
  if (Index < 0 || Index > FCount)
    throw ERangeError("value insert index " + IntToStr(Index) + " outside 0.." + IntToStr(FCount));
  Grow(FCount + 1);
  // The source and target overlap with the target one slot higher, so the copy must run from the
  // back.
  std::move_backward(FValues.begin() + Index, FValues.begin() + FCount, FValues.begin() + FCount + 1);
  FValues[Index] = Value;
  SequenceAfterInsert(Index, Value);
  ++FCount;
  FModified = true;
}

// Values must not point into this list's own array, since Grow may move that array before it is
// read.
void TChartValueList::AppendValues(const Double* Values, size_t Stride, Integer Count) {
  if (Count <= 0) return;
  // The sum is taken in 64 bits, so that it cannot overflow before it is compared.
  if (Int64(FCount) + Count > INT32_MAX)
    throw ERangeError("value list of " + IntToStr(FCount) + " values cannot take " + IntToStr(Count) + " more");
  Grow(FCount + Count);
  Double* Out = FValues.data() + FCount;
  const auto* In = reinterpret_cast<const Byte*>(Values);
  for (Integer K = 0; K < Count; ++K) {
    Double V = PendingValue;
    // Copying bytes lets the doubles lie at any address, for instance as a field inside packed
    // records.
    if (Values) std::memcpy(&V, In + static_cast<size_t>(K) * Stride, sizeof(Double));
    Out[K] = V;
    if (V != FCount + K) FSequence = TSequence::No;  // as SequenceAfterInsert at the end
  }
  FCount += Count;
  FModified = true;
}

void TChartValueList::RemoveValueAt(Integer Index) {
  CheckIndex(Index, FCount, "value");
  // The tail moves down by one; the slot left over at the end falls out of use with the count.
  std::move(FValues.begin() + Index + 1, FValues.begin() + FCount, FValues.begin() + Index);
  SequenceAfterRemove(Index == FCount - 1);
  --FCount;
  FModified = true;
}

void TChartValueList::RemoveRange(Integer Start, Integer Quantity) {
  if (Quantity <= 0) return;
  if (Start < 0) throw ERangeError("value range start " + IntToStr(Start) + " is negative");
  // With 5 values, start 3 and quantity 2 gives 4 and passes, while quantity 3 gives 5 and is
  // refused.
  if (Int64(Start) + Quantity - 1 >= FCount)
    EngineAssertionFailed("Quantity of data to delete must be less than Count.", __LINE__);
  std::move(FValues.begin() + Start + Quantity, FValues.begin() + FCount, FValues.begin() + Start);
  SequenceAfterRemove(Start + Quantity == FCount);
  FCount -= Quantity;
  FModified = true;
}

// Swapping with an empty temporary gives the memory back, and the capacity drops to 0. An empty
// list is trivially in order and a sequence, hence the two flags.
void TChartValueList::EmptyValues() {
  FCount = 0;
  FOrderBroken = false;
  FSequence = TSequence::Yes;
  TChartValues().swap(FValues);
  FModified = true;
}

Integer TChartValueList::FindValueIndex(Double Value) const {
  // Compares exactly and returns the first of equal values; a NaN is never found.
  for (Integer I = 0; I < FCount; ++I)
    if (FValues[I] == Value) return I;
  return -1;
}

Integer TChartValueList::FindValueInRange(Integer First, Integer Last, Double Value) const {
  // The range is clamped to the values in use, so a range outside them simply finds nothing.
  First = std::max(First, 0);
  Last = std::min(Last, FCount - 1);
  for (Integer I = First; I <= Last; ++I)
    if (FValues[I] == Value) return I;
  return -1;
}

// A From above 0 continues the present statistics, which must then already cover the values before
// From; 0 or less starts afresh. For 2, -1, 4 the result is minimum -1, maximum 4, sum 5 and
// absolute sum 7.
void TChartValueList::RecalcStats(Integer From) {
  if (FCount > Capacity()) {
    FCount = Capacity();
    FSequence = TSequence::Unknown;
  }
  if (FCount == 0) {
    FMinimum = FMaximum = FSum = FAbsSum = 0;
  } else {
    Integer Start = From;
    if (From <= 0) {
      FMinimum = FMaximum = FSum = FValues[0];
      FAbsSum = std::fabs(FValues[0]);
      Start = 1;
    }
    for (Integer I = Start; I < FCount; ++I) {
      Double X = FValues[I];
      // The else is enough because the minimum never exceeds the maximum, so one value cannot pass
      // both.
      if (X < FMinimum) FMinimum = X;
      else if (X > FMaximum) FMaximum = X;
      FSum += X;
      FAbsSum += std::fabs(X);
    }
  }
  FModified = false;
}

Double TChartValueList::HighestValue() {
  // Only the first question after a change walks the list; the other statistics are filled in by
  // the same pass.
  if (FModified) RecalcStats(0);
  return FMaximum;
}

Double TChartValueList::LowestValue() {
  if (FModified) RecalcStats(0);
  return FMinimum;
}

Double TChartValueList::SumOfValues() {
  if (FModified) RecalcStats(0);
  return FSum;
}

Double TChartValueList::SumOfAbsValues() {
  // Returns the figure set by OverrideAbsSum as long as the list stays unmodified.
  if (FModified) RecalcStats(0);
  return FAbsSum;
}

void TChartValueList::FillSequence() {
  for (Integer I = 0; I < FCount; ++I) FValues[I] = I;
  FModified = true;
  // The result is known here, which spares IsIndexSequence its walk.
  FSequence = TSequence::Yes;
  if (FOwner) FOwner->NotifyDependentSeries(4, 0);
}

// Swaps within this column only; the other columns of the points stay where they are.
void TChartValueList::ExchangeValues(Integer A, Integer B) {
  CheckIndex(A, FCount, "value");
  CheckIndex(B, FCount, "value");
  std::swap(FValues[A], FValues[B]);
  FModified = true;
  if (A != B) SequenceAfterRemove(false);
  if (FOwner) FOwner->NotifyDependentSeries(4, A);
}

Integer TChartValueList::CompareValues(Integer A, Integer B) const {
  Double VA = ValueAt(A), VB = ValueAt(B);
  Integer R = VA < VB ? -1 : (VA > VB ? 1 : 0);
  // The sign is turned for a descending list, so a negative result means that A comes before B in
  // the list's own order.
  return FOrder == loDescending ? -R : R;
}

void TChartValueList::SortByOrder() {
  FOrderBroken = false;
  if (FOrder == loNone || FCount < 2) return;
  // A free list has no other columns to keep in step, so its values are sorted directly.
  if (!FOwner) {
    if (FOrder == loAscending) std::stable_sort(FValues.begin(), FValues.begin() + FCount);
    else std::stable_sort(FValues.begin(), FValues.begin() + FCount, std::greater<Double>());
    FModified = true;
    FSequence = TSequence::Unknown;
    return;
  }
  // Every column of the series moves with this one. Sort a permutation once
  // and apply it, so that a million points sort in n log n moves rather
  // than one callback exchange per step across every list.
  std::vector<Integer> Perm(static_cast<size_t>(FCount));
  for (Integer I = 0; I < FCount; ++I) Perm[I] = I;
  const Double* V = FValues.data();
  if (FOrder == loAscending)
    std::stable_sort(Perm.begin(), Perm.end(), [V](Integer A, Integer B) { return V[A] < V[B]; });
  else
    std::stable_sort(Perm.begin(), Perm.end(), [V](Integer A, Integer B) { return V[A] > V[B]; });
  // V stays valid up to here because only the indexes were sorted. Entry i of Perm names the old
  // position of the point that goes to place i, and the stable sort keeps equal points in their
  // earlier sequence.
  FOwner->ApplyPointPermutation(Perm);
}

void TChartValueList::ApplyPermutation(const std::vector<Integer>& Perm) {
  // A list of another length is left untouched, since the permutation does not describe it.
  if (static_cast<Integer>(Perm.size()) != FCount) return;
  // Sized like the old array rather than to FCount, so the capacity survives. With Perm 1, 2, 0
  // the values 30, 10, 20 become 10, 20, 30.
  TChartValues Sorted(FValues.size());
  for (Integer I = 0; I < FCount; ++I) Sorted[I] = FValues[Perm[I]];
  FValues.swap(Sorted);
  FModified = true;
  FSequence = TSequence::Unknown;
}

// Turns 1, 2, 3 into 2, 3, 1 without changing the count or the capacity.
void TChartValueList::RotateFirstToEnd() {
  if (FCount < 2) return;
  std::rotate(FValues.begin(), FValues.begin() + 1, FValues.begin() + FCount);
  FModified = true;
  SequenceAfterRemove(false);
}

// Copies settings only: the name, the values and the default for DateTime remain this list's own.
void TChartValueList::TakeSettingsFrom(TChartValueList* Other) {
  if (!Other) return;
  FOrder = Other->FOrder;
  FDateTime = Other->FDateTime;
  FValueSource = Other->FValueSource;
}

void TChartValueList::Assign(TPersistent* Source) {
  if (auto* Other = dynamic_cast<TChartValueList*>(Source)) {
    TakeSettingsFrom(Other);
    if (FOwner) FOwner->RepaintParent();
    return;
  }
  TPersistent::Assign(Source);
}

void TChartValueList::SetDateTime(bool Value) {
  if (FOwner) FOwner->ChangeBooleanField(FDateTime, Value);
  else FDateTime = Value;
}

// Sets the value together with its default, so that IsDateTimeStored answers false until the two
// differ.
void TChartValueList::InitDateTime(bool Flag) {
  FDateTime = Flag;
  FDefaultDateTime = Flag;
}

void TChartValueList::SetValueSource(const std::string& Value) {
  // An unchanged source must not make the series refresh its data.
  if (FValueSource == Value) return;
  FValueSource = Value;
  if (FOwner) FOwner->RefreshFromSource();
}

void TChartValueList::ReadMultiplier(TReader* Reader) {
  // The number has to be read even though it is not kept, so that the reader moves on to the next
  // property.
  Double Value = static_cast<Double>(Reader->ReadFloat());
  if (Value != 1) MessageBox(0, "Error: Multiplier property is obsolete.", "", MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

void TChartValueList::DefineProperties(TFiler* Filer) {
  TPersistent::DefineProperties(Filer);
  // There is no writer, so the property is accepted when loading and not saved again.
  Filer->DefineProperty("Multiplier", [this](TReader* R) { ReadMultiplier(R); }, nullptr, false);
}

void TChartValueList::Publish(TPublisher<TChartValueList>& P) {
  P.Property("DateTime", &TChartValueList::DateTime, &TChartValueList::SetDateTime)
      .Stored(&TChartValueList::IsDateTimeStored);
  P.Property("Name", &TChartValueList::Name, &TChartValueList::SetName);
  P.Property("Order", &TChartValueList::Order, &TChartValueList::SetOrder).Default(loNone);
  P.Property("ValueSource", &TChartValueList::ValueSource, &TChartValueList::SetValueSource);
}

// --- TChartValueLists ----------------------------------------------------------------------

TChartValueList* TChartValueLists::ValueListAt(Integer Index) const {
  CheckIndex(Index, Count(), "value list");
  return FItems[static_cast<size_t>(Index)];
}

void TChartValueLists::Remove(TChartValueList* List) {
  auto It = std::find(FItems.begin(), FItems.end(), List);
  if (It != FItems.end()) FItems.erase(It);
}

Integer TChartValueLists::IndexOf(const TChartValueList* List) const {
  auto It = std::find(FItems.begin(), FItems.end(), List);
  return It == FItems.end() ? -1 : static_cast<Integer>(It - FItems.begin());
}

void TChartValueLists::Clear() {
  std::vector<TChartValueList*> Old;
  // FItems is already empty while the lists are being deleted, so code reached from a destructor
  // finds no half-deleted entries.
  Old.swap(FItems);
  for (TChartValueList* L : Old) delete L;
}

// --- TLabelsList -------------------------------------------------------------------------

std::string TLabelsList::ReadLabel(Integer Index) const {
  if (Index < 0 || Index >= Count() || !FItems[static_cast<size_t>(Index)]) return std::string();
  return *FItems[static_cast<size_t>(Index)];
}

void TLabelsList::WriteLabel(Integer Index, const std::string& Text) {
  if (Index < 0) throw ERangeError("label index " + IntToStr(Index) + " is negative");
  // Resizing fills the new slots with null pointers, which read as empty labels.
  if (Index >= Count()) FItems.resize(static_cast<size_t>(Index) + 1);
  FItems[static_cast<size_t>(Index)] = Text.empty() ? nullptr : std::make_unique<std::string>(Text);
  if (FSeries) FSeries->RepaintParent();
}

void TLabelsList::InsertLabel(Integer Index, const std::string& Text) {
  if (Index < 0) throw ERangeError("label index " + IntToStr(Index) + " is negative");
  // A series without labels thus keeps an empty list instead of one null slot per point.
  if (Text.empty() && FItems.empty()) return;
  // Inserting at 5 into 2 labels first pads to 5 entries and then makes 6.
  if (Index > Count()) FItems.resize(static_cast<size_t>(Index));
  FItems.insert(FItems.begin() + Index, Text.empty() ? nullptr : std::make_unique<std::string>(Text));
}

void TLabelsList::DeleteLabel(Integer Index) {
  // Not an error, because the list may be shorter than the number of points.
  if (Index < 0 || Index >= Count()) return;
  FItems.erase(FItems.begin() + Index);
}

void TLabelsList::DeleteRange(Integer Start, Integer Quantity) {
  if (Start < 0 || Start >= Count() || Quantity <= 0) return;
  // Added in 64 bits and cut at Count, so a quantity reaching past the last label removes just
  // those that exist.
  Integer End = std::min<Int64>(Int64(Start) + Quantity, Count());
  FItems.erase(FItems.begin() + Start, FItems.begin() + End);
}

void TLabelsList::Exchange(Integer A, Integer B) {
  Integer Needed = std::max(A, B) + 1;
  if (A < 0 || B < 0) throw ERangeError("label index is negative");
  if (FItems.empty()) return;
  // A label may be exchanged with a point that has no slot yet; the slot is made first and starts
  // empty.
  if (Needed > Count()) FItems.resize(static_cast<size_t>(Needed));
  std::swap(FItems[static_cast<size_t>(A)], FItems[static_cast<size_t>(B)]);
}

void TLabelsList::CopyLabels(const TLabelsList* Other) {
  // Runs before the copy, so Other must be a different list. Each text is duplicated, and the two
  // lists share nothing afterwards.
  Clear();
  if (!Other) return;
  for (Integer I = 0; I < Other->Count(); ++I) {
    const auto& Item = Other->FItems[static_cast<size_t>(I)];
    FItems.push_back(Item ? std::make_unique<std::string>(*Item) : nullptr);
  }
}

void TLabelsList::ApplyPermutation(const std::vector<Integer>& Perm) {
  if (FItems.empty()) return;
  // Points without a slot take part in the reordering too, so Perm may name any of them.
  if (Count() < static_cast<Integer>(Perm.size())) FItems.resize(Perm.size());
  std::vector<std::unique_ptr<std::string>> Sorted(FItems.size());
  // Labels are moved out, so Perm must name each index once; a second mention would find an empty
  // slot.
  for (size_t I = 0; I < Perm.size(); ++I) Sorted[I] = std::move(FItems[static_cast<size_t>(Perm[I])]);
  // Labels beyond the permuted points keep their places.
  for (size_t I = Perm.size(); I < FItems.size(); ++I) Sorted[I] = std::move(FItems[I]);
  FItems.swap(Sorted);
}

/*
 * Keeps survey records in a table laid out by columns, and holds the saved view settings and the
 * captions in two languages. A column starts as one value shared by all records and gets blocks of
 * memory once a record needs a different value. Stored columns all have the same block layout, so
 * one block count and one first-block capacity describe the whole table. Adding a record first
 * makes room, then stores the columns that must change, and only then writes cells, so running out
 * of memory loses no records. The bytes of all tables are counted together against one optional
 * limit.
 */
#include "survey/DataConfig.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/LargeArrays.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#if defined(__linux__)
#endif

TSurveyRecord NewSurveyRecord() {
  TSurveyRecord R;
  R.fill(NoDataValue);
  return R;
}

// ---- The record table ----------------------------------------------------------------

namespace {

constexpr size_t BlockBytes = TSurveyRecords::BlockLength * sizeof(Double);
std::atomic<size_t> StorageBytes{0};
// Zero means no limit.
std::atomic<size_t> StorageLimit{0};

// Takes Bytes of the storage, or throws std::bad_alloc past the limit.
void TakeStorage(size_t Bytes) {
  // Called before the memory is allocated; a caller whose allocation then fails must subtract the
  // same Bytes again.
  const size_t Limit = StorageLimit.load();
  if (Limit > 0 && StorageBytes.load() + Bytes > Limit) throw std::bad_alloc();
  StorageBytes += Bytes;
}

// The cells are not initialised: whoever takes a block fills the cells of the records in use
// before they are read.
Double* NewBlock(size_t Count) { return static_cast<Double*>(::operator new(Count * sizeof(Double))); }
void FreeBlock(Double* Block, size_t) { ::operator delete(Block); }

// The same value bit for bit: a column of zeros keeps its signs, a column of
// NaN its payload.
bool SameBits(Double A, Double B) { return std::memcmp(&A, &B, sizeof(Double)) == 0; }

}  // namespace

TSurveyRecord TSurveyRecordView::Values() const {
  TSurveyRecord R;
  for (size_t S = 0; S < R.size(); ++S) R[S] = FTable->Cell(S, FIndex);
  return R;
}

// Compares by value, unlike SameBits: 0 equals -0, and a NaN makes a record differ even from
// itself.
bool operator==(const TSurveyRecordView& A, const TSurveyRecordView& B) {
  for (size_t S = 0; S < SurveyRecordLength; ++S)
    if (!(A[S] == B[S])) return false;
  return true;
}

bool operator==(const TSurveyRecordView& A, const TSurveyRecord& B) {
  for (size_t S = 0; S < SurveyRecordLength; ++S)
    if (!(A[S] == B[S])) return false;
  return true;
}

const TSurveyRecordRef& TSurveyRecordRef::operator=(const TSurveyRecord& Values) const {
  for (size_t S = 0; S < Values.size(); ++S) FTable->SetSlot(FIndex, S, Values[S]);
  return *this;
}

void TSurveyRecordRef::fill(Double Value) const {
  for (size_t S = 0; S < SurveyRecordLength; ++S) FTable->SetSlot(FIndex, S, Value);
}

size_t TSurveyRecords::StorageInUse() { return StorageBytes.load(); }

void TSurveyRecords::SetStorageLimit(size_t Bytes) { StorageLimit.store(Bytes); }

TSurveyRecords::TSurveyRecords(size_t Count, const TSurveyRecord& Value) {
  reserve(Count);
  // Equal records never store a column, so this takes no block memory whatever Count is.
  for (size_t I = 0; I < Count; ++I) push_back(Value);
}

TSurveyRecords::TSurveyRecords(std::initializer_list<TSurveyRecord> Records) {
  reserve(Records.size());
  for (const TSurveyRecord& R : Records) push_back(R);
}

TSurveyRecords::TSurveyRecords(const TSurveyRecords& Other) {
  // No column is stored yet, so this sets only the block layout; StoreColumn then allocates to fit
  // it. FSize stays 0 until the cells are copied, which spares StoreColumn a useless fill.
  reserve(Other.size());
  for (size_t S = 0; S < SurveyRecordLength; ++S) {
    FColumns[S].Value = Other.FColumns[S].Value;
    if (Other.FColumns[S].Stored) StoreColumn(S);
  }
  for (size_t S = 0; S < SurveyRecordLength; ++S) {
    if (!Other.FColumns[S].Stored) continue;
    for (size_t B = 0; B * BlockLength < Other.FSize; ++B)
      std::copy_n(Other.FColumns[S].Blocks[B], std::min(BlockLength, Other.FSize - B * BlockLength),
                  FColumns[S].Blocks[B]);
  }
  FSize = Other.FSize;
}

TSurveyRecords& TSurveyRecords::operator=(const TSurveyRecords& Other) {
  if (this != &Other) {
    // The copy is complete before anything here changes, so a failure leaves this table as it was.
    // Both tables are in memory for a while.
    TSurveyRecords Copy(Other);
    swap(Copy);
  }
  return *this;
}

TSurveyRecords& TSurveyRecords::operator=(TSurveyRecords&& Other) noexcept {
  if (this != &Other) {
    clear();
    swap(Other);
  }
  return *this;
}

TSurveyRecords::~TSurveyRecords() { clear(); }

size_t TSurveyRecords::StoredColumnCount() const {
  return static_cast<size_t>(std::count_if(FColumns.begin(), FColumns.end(), [](const TColumn& C) { return C.Stored; }));
}

void TSurveyRecords::AddBlock() {
  // A record's block is found by dividing its index by BlockLength, so the first block must have
  // full length before a second one follows.
  if (FBlockCount == 1 && FFirstCapacity < BlockLength) GrowFirstBlock(BlockLength);
  const size_t Columns = StoredColumnCount();
  TakeStorage(Columns * BlockBytes);
  try {
    for (TColumn& C : FColumns) {
      if (!C.Stored) continue;
      // Reserved before the block is allocated, so that push_back cannot throw and lose it.
      C.Blocks.reserve(FBlockCount + 1);
      C.Blocks.push_back(NewBlock(BlockLength));
    }
  } catch (...) {
    // Columns that had already received the new block have more than FBlockCount blocks; theirs is
    // taken back, and the others are left alone.
    for (TColumn& C : FColumns)
      if (C.Stored && C.Blocks.size() > FBlockCount) {
        FreeBlock(C.Blocks.back(), BlockLength);
        C.Blocks.pop_back();
      }
    StorageBytes -= Columns * BlockBytes;
    throw;
  }
  if (++FBlockCount == 1) FFirstCapacity = BlockLength;
}

// Gives the first block room for Count records (at most BlockLength),
// moving its records.
void TSurveyRecords::GrowFirstBlock(size_t Count) {
  constexpr size_t SmallestBlock = 64;
  // At least 64 records and at least double the old room, up to BlockLength: from 0, Count 1 gives
  // 64; from 64, Count 65 gives 128.
  const size_t Capacity = std::min(BlockLength, std::max({Count, SmallestBlock, 2 * FFirstCapacity}));
  const size_t Columns = StoredColumnCount();
  // The old blocks are still counted here, so the limit must have room for old and new together
  // during the move.
  TakeStorage(Columns * Capacity * sizeof(Double));
  std::vector<Double*> Fresh;
  try {
    Fresh.reserve(Columns);
    for (size_t K = 0; K < Columns; ++K) Fresh.push_back(NewBlock(Capacity));
    // A column stored while the table had no blocks needs room for its first pointer now, because
    // nothing after this try block may throw.
    for (TColumn& C : FColumns)
      if (C.Stored && C.Blocks.empty()) C.Blocks.reserve(1);
  } catch (...) {
    for (Double* P : Fresh) FreeBlock(P, Capacity);
    StorageBytes -= Columns * Capacity * sizeof(Double);
    throw;
  }
  size_t K = 0;
  for (TColumn& C : FColumns) {
    if (!C.Stored) continue;
    Double* Block = Fresh[K++];
    if (FBlockCount == 0) {
      C.Blocks.push_back(Block);
    } else {
      std::copy_n(C.Blocks[0], FSize, Block);
      FreeBlock(C.Blocks[0], FFirstCapacity);
      C.Blocks[0] = Block;
    }
  }
  if (FBlockCount > 0) StorageBytes -= Columns * FFirstCapacity * sizeof(Double);
  FBlockCount = 1;
  FFirstCapacity = Capacity;
}

void TSurveyRecords::StoreColumn(size_t Slot) {
  TColumn& C = FColumns.at(Slot);
  if (C.Stored) return;
  // The first block may be shorter than the rest: one block of 64 records takes 64 doubles, and
  // later blocks add BlockBytes each.
  const size_t Bytes = FBlockCount == 0 ? 0 : FFirstCapacity * sizeof(Double) + (FBlockCount - 1) * BlockBytes;
  TakeStorage(Bytes);
  std::vector<Double*> Blocks;
  try {
    Blocks.reserve(FBlockCount);
    for (size_t B = 0; B < FBlockCount; ++B)
      Blocks.push_back(NewBlock(B == 0 ? FFirstCapacity : BlockLength));
  } catch (...) {
    for (size_t B = 0; B < Blocks.size(); ++B) FreeBlock(Blocks[B], B == 0 ? FFirstCapacity : BlockLength);
    StorageBytes -= Bytes;
    throw;
  }
  // Writes the shared value into the records in use; cells past FSize stay uninitialised until a
  // record is added there.
  for (size_t B = 0; B * BlockLength < FSize; ++B)
    std::fill_n(Blocks[B], std::min(BlockLength, FSize - B * BlockLength), C.Value);
  C.Blocks = std::move(Blocks);
  C.Stored = true;
}

// Works only on an empty table and an unstored column, and is otherwise ignored. The value lasts
// when records come through AppendUnfilled; push_back and AppendRecord replace it with that of
// their first record.
void TSurveyRecords::SetColumnValue(size_t Slot, Double Value) {
  TColumn& C = FColumns.at(Slot);
  if (FSize == 0 && !C.Stored) C.Value = Value;
}

void TSurveyRecords::SetSlot(size_t I, size_t Slot, Double Value) {
  TColumn& C = FColumns[Slot];
  if (!C.Stored) {
    // Writing the value a column already shares costs no memory. In three records sharing 5,
    // writing 7 to the second stores the column as 5, 7, 5.
    if (SameBits(C.Value, Value)) return;
    if (FSize == 1 && I == 0) {
      C.Value = Value;  // the only record: the column still holds one value
      return;
    }
    StoreColumn(Slot);
  }
  StoredCell(Slot, I) = Value;
}

TSurveyRecordRef TSurveyRecords::AppendRecord() {
  if (FSize == capacity()) {
    if (FBlockCount <= 1 && FFirstCapacity < BlockLength) GrowFirstBlock(FSize + 1);
    else AddBlock();
  }
  // Columns that keep another value than the empty one must be stored first:
  // nothing changes when that runs out of memory.
  for (size_t S = 0; S < SurveyRecordLength; ++S)
    if (FSize > 0 && !FColumns[S].Stored && !SameBits(FColumns[S].Value, NoDataValue)) StoreColumn(S);
  // Nothing here can throw, so the record is either added whole or not at all.
  for (size_t S = 0; S < SurveyRecordLength; ++S) {
    TColumn& C = FColumns[S];
    if (C.Stored) StoredCell(S, FSize) = NoDataValue;
    else C.Value = NoDataValue;
  }
  ++FSize;
  return (*this)[FSize - 1];
}

// Goes through the steps of AppendRecord, with the record's own values in place of NoDataValue. In
// an empty table an unstored column simply takes the new value.
void TSurveyRecords::push_back(const TSurveyRecord& Record) {
  if (FSize == capacity()) {
    if (FBlockCount <= 1 && FFirstCapacity < BlockLength) GrowFirstBlock(FSize + 1);
    else AddBlock();
  }
  for (size_t S = 0; S < SurveyRecordLength; ++S)
    if (FSize > 0 && !FColumns[S].Stored && !SameBits(FColumns[S].Value, Record[S])) StoreColumn(S);
  for (size_t S = 0; S < SurveyRecordLength; ++S) {
    TColumn& C = FColumns[S];
    if (C.Stored) StoredCell(S, FSize) = Record[S];
    else C.Value = Record[S];
  }
  ++FSize;
}

// New cells of stored columns hold whatever the memory held, so the caller must write them before
// reading; unstored columns give their shared value.
void TSurveyRecords::AppendUnfilled(size_t Count) {
  reserve(FSize + Count);
  FSize += Count;
}

void TSurveyRecords::resize(size_t Count) {
  if (Count <= FSize) {
    // Shrinking keeps the blocks and the stored columns, so growing again within the capacity
    // allocates no block for them.
    FSize = Count;
    return;
  }
  reserve(Count);
  while (FSize < Count) AppendRecord();
}

void TSurveyRecords::pop_back() {
  if (FSize > 0) --FSize;
}

void TSurveyRecords::clear() {
  for (TColumn& C : FColumns) {
    for (size_t B = 0; B < C.Blocks.size(); ++B) FreeBlock(C.Blocks[B], B == 0 ? FFirstCapacity : BlockLength);
    // Without blocks nothing was counted, and FBlockCount - 1 would wrap around.
    if (C.Stored && FBlockCount > 0)
      StorageBytes -= FFirstCapacity * sizeof(Double) + (FBlockCount - 1) * BlockBytes;
    C = TColumn{};
  }
  FBlockCount = 0;
  FFirstCapacity = 0;
  FSize = 0;
}

void TSurveyRecords::reserve(size_t Count) {
  if (Count <= capacity()) return;
  // The first block grows up to BlockLength; whole blocks are added only after that.
  if (FBlockCount <= 1 && FFirstCapacity < BlockLength) GrowFirstBlock(Count);
  while (capacity() < Count) AddBlock();
}

void TSurveyRecords::PrepareForWriting(size_t First, size_t Count) {
  const size_t End = std::min(First + Count, FSize);
  for (size_t S = 0; S < SurveyRecordLength; ++S) {
    if (!FColumns[S].Stored) continue;
    // The records of one block lie side by side: one request per block.
    for (size_t J = First; J < End;) {
      // Stops at the end of J's block: 30 records starting 10 before a block's end make requests
      // of 10 and 20.
      const size_t Stop = std::min(End, (J / BlockLength + 1) * BlockLength);
      ::PrepareForWriting(&StoredCell(S, J), (Stop - J) * sizeof(Double));
      J = Stop;
    }
  }
}

// The blocks change owner but their number does not, so the storage count needs no change.
void TSurveyRecords::swap(TSurveyRecords& Other) noexcept {
  FColumns.swap(Other.FColumns);
  std::swap(FBlockCount, Other.FBlockCount);
  std::swap(FFirstCapacity, Other.FFirstCapacity);
  std::swap(FSize, Other.FSize);
}

// Compares cells, not layout: a stored column equals an unstored one when their values match.
bool operator==(const TSurveyRecords& A, const TSurveyRecords& B) {
  if (A.size() != B.size()) return false;
  for (size_t I = 0; I < A.size(); ++I)
    if (!(A[I] == B[I])) return false;
  return true;
}

std::array<strcnf, 3> SavedViewSettings;
// Another name for the first view's range, so ClearSavedViewSettings, which assigns in place,
// empties it too.
std::string& SavedAxisRange = SavedViewSettings[0].AxisRange;

void ClearSavedViewSettings() {
  for (auto& S : SavedViewSettings) S = strcnf{};
}

Integer UtmZone = 30;
Integer LanguageIndex = 0;

namespace {

// Only the contour map's popup menu reads captions; the pairs it does not
// read stay empty rather than holding texts nobody can see.
constexpr std::array<std::string_view, 2 * CaptionPairCount> MakeCaptionTable() {
  std::array<std::string_view, 2 * CaptionPairCount> T{};
  auto Pair = [&T](size_t K, std::string_view En, std::string_view Ru) {
    // Pair K takes places 2K and 2K + 1: pair 5 has its English text at 10 and its Russian one at
    // 11.
    T[2 * K] = En;
    T[2 * K + 1] = Ru;
  };
  Pair(1, "Log data scale", " Логарифмическая шкала");
  Pair(2, "Display grid point", "Показывать точки");
  Pair(3, "Display ColorBar", "Показывать цветовую шкалу");
  Pair(4, "Setup", "Настройки");
  Pair(5, "Print preview", "Предосмотр печати");
  Pair(6, "Save picture", "Сохранить изображение");
  Pair(7, "Save XYZ file", "Сохранить XYZ файл");
  Pair(69, "Smooth mode", "Гладкий режим");
  return T;
}

}  // namespace

// Built at compile time, so it can be read during the start-up of other static objects.
constinit const std::array<std::string_view, 2 * CaptionPairCount> CaptionTable = MakeCaptionTable();

// LanguageIndex picks the half of the pair: pair 3 with LanguageIndex 1 reads entry 7. A pair that
// was never filled gives an empty string, while a K out of range throws.
std::string CaptionText(Integer K) {
  if (K < 0 || K >= CaptionPairCount)
    throw ERangeError("caption pair " + std::to_string(K) + " outside 0.." +
                      std::to_string(CaptionPairCount - 1));
  const Integer Index = 2 * K + LanguageIndex;
  CheckIndex(Index, static_cast<Int64>(CaptionTable.size()), "CaptionTable");
  return std::string(CaptionTable[static_cast<size_t>(Index)]);
}

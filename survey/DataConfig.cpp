#include "survey/DataConfig.h"

#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <atomic>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

TSurveyRecord NewSurveyRecord() {
  TSurveyRecord R;
  R.fill(NoDataValue);
  return R;
}

// ---- The record table ----------------------------------------------------------------

namespace {

constexpr size_t BlockBytes = TSurveyRecords::BlockLength * sizeof(TSurveyRecord);
std::atomic<size_t> StorageBytes{0};
std::atomic<size_t> StorageLimit{0};

}  // namespace

size_t TSurveyRecords::StorageInUse() { return StorageBytes.load(); }

void TSurveyRecords::SetStorageLimit(size_t Bytes) { StorageLimit.store(Bytes); }

TSurveyRecords::TSurveyRecords(size_t Count, const TSurveyRecord& Value) {
  reserve(Count);
  for (size_t I = 0; I < Count; ++I) push_back(Value);
}

TSurveyRecords::TSurveyRecords(std::initializer_list<TSurveyRecord> Records) {
  reserve(Records.size());
  for (const TSurveyRecord& R : Records) push_back(R);
}

TSurveyRecords::TSurveyRecords(const TSurveyRecords& Other) {
  reserve(Other.size());
  for (const TSurveyRecord& R : Other) push_back(R);
}

TSurveyRecords& TSurveyRecords::operator=(const TSurveyRecords& Other) {
  if (this != &Other) {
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

void TSurveyRecords::AddBlock() {
  if (FBlocks.size() == 1 && FFirstCapacity < BlockLength) GrowFirstBlock(BlockLength);
  const size_t Limit = StorageLimit.load();
  if (Limit > 0 && StorageBytes.load() + BlockBytes > Limit) throw std::bad_alloc();
  TSurveyRecord* Block = static_cast<TSurveyRecord*>(::operator new(BlockBytes));
  try {
    FBlocks.push_back(Block);
  } catch (...) {
    ::operator delete(Block);
    throw;
  }
  StorageBytes += BlockBytes;
  if (FBlocks.size() == 1) FFirstCapacity = BlockLength;
}

// Gives the first block room for Count records (at most BlockLength),
// moving its records.
void TSurveyRecords::GrowFirstBlock(size_t Count) {
  constexpr size_t SmallestBlock = 64;
  const size_t Capacity = std::min(BlockLength, std::max({Count, SmallestBlock, 2 * FFirstCapacity}));
  const size_t Bytes = Capacity * sizeof(TSurveyRecord);
  const size_t Limit = StorageLimit.load();
  if (Limit > 0 && StorageBytes.load() + Bytes > Limit) throw std::bad_alloc();
  TSurveyRecord* Block = static_cast<TSurveyRecord*>(::operator new(Bytes));
  StorageBytes += Bytes;
  if (FBlocks.empty()) {
    try {
      FBlocks.push_back(Block);
    } catch (...) {
      ::operator delete(Block);
      StorageBytes -= Bytes;
      throw;
    }
  } else {
    std::copy(FBlocks[0], FBlocks[0] + FSize, Block);
    ::operator delete(FBlocks[0]);
    StorageBytes -= FFirstCapacity * sizeof(TSurveyRecord);
    FBlocks[0] = Block;
  }
  FFirstCapacity = Capacity;
}

TSurveyRecord& TSurveyRecords::AppendRecord() {
  if (FSize == capacity()) {
    if (FBlocks.size() <= 1 && FFirstCapacity < BlockLength) GrowFirstBlock(FSize + 1);
    else AddBlock();
  }
  TSurveyRecord& R = (*this)[FSize];
  R.fill(NoDataValue);
  ++FSize;
  return R;
}

void TSurveyRecords::AppendUnfilled(size_t Count) {
  reserve(FSize + Count);
  FSize += Count;
}

void TSurveyRecords::resize(size_t Count) {
  if (Count <= FSize) {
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
  for (TSurveyRecord* Block : FBlocks) ::operator delete(Block);
  StorageBytes -= capacity() * sizeof(TSurveyRecord);
  FBlocks.clear();
  FBlocks.shrink_to_fit();
  FFirstCapacity = 0;
  FSize = 0;
}

void TSurveyRecords::reserve(size_t Count) {
  if (Count <= capacity()) return;
  if (FBlocks.size() <= 1 && FFirstCapacity < BlockLength) GrowFirstBlock(Count);
  FBlocks.reserve((Count + BlockLength - 1) / BlockLength);
  while (capacity() < Count) AddBlock();
}

void TSurveyRecords::PrepareForWriting(size_t First, size_t Count) {
#if defined(__linux__)
  // Asks the kernel to fault the pages in as a write would (since Linux
  // 5.14; older kernels refuse the request, and the writes fault as usual).
  constexpr int PopulateWrite = 23;  // MADV_POPULATE_WRITE
  const uintptr_t PageMask = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE)) - 1;
  const size_t End = std::min(First + Count, FSize);
  // The records of one block lie side by side: one request per block.
  for (size_t J = First; J < End;) {
    const size_t Stop = std::min(End, (J / BlockLength + 1) * BlockLength);
    const uintptr_t From = reinterpret_cast<uintptr_t>(&(*this)[J]) & ~PageMask;
    const uintptr_t To = (reinterpret_cast<uintptr_t>(&(*this)[Stop - 1] + 1) + PageMask) & ~PageMask;
    madvise(reinterpret_cast<void*>(From), To - From, PopulateWrite);
    J = Stop;
  }
#else
  (void)First;
  (void)Count;
#endif
}

void TSurveyRecords::swap(TSurveyRecords& Other) noexcept {
  FBlocks.swap(Other.FBlocks);
  std::swap(FFirstCapacity, Other.FFirstCapacity);
  std::swap(FSize, Other.FSize);
}

bool operator==(const TSurveyRecords& A, const TSurveyRecords& B) {
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin());
}

std::array<strcnf, 3> SavedViewSettings;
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

constinit const std::array<std::string_view, 2 * CaptionPairCount> CaptionTable = MakeCaptionTable();

std::string CaptionText(Integer K) {
  if (K < 0 || K >= CaptionPairCount)
    throw ERangeError("caption pair " + std::to_string(K) + " outside 0.." +
                      std::to_string(CaptionPairCount - 1));
  const Integer Index = 2 * K + LanguageIndex;
  CheckIndex(Index, static_cast<Int64>(CaptionTable.size()), "CaptionTable");
  return std::string(CaptionTable[static_cast<size_t>(Index)]);
}

#pragma once
// The data the application units share: the survey record and its slots, the
// no-data value, the dynamic array types, and the globals of the main window
// and the map views (UTM zone, language, captions, saved view strings).
#include "platform/rtl/Types.h"

#include <array>
#include <compare>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

// A complex value (real, imaginary); also serves as a point (x, y).
struct TComplex {
  Double Re = 0.0;
  Double Im = 0.0;
  friend bool operator==(const TComplex&, const TComplex&) = default;
};

using arofdoubleM = std::vector<Double>;
using ararofdoubleM = std::vector<arofdoubleM>;
using arofintM = std::vector<Integer>;
using arofboolM = std::vector<bool>;
using arofstrM = std::vector<std::string>;
using arofcomplexM = std::vector<TComplex>;
using ararofcomplexM = std::vector<arofcomplexM>;

// Marks an empty value in records, coordinates, points and user limits.
// Always tested by exact equality.
inline constexpr Double NoDataValue = 123456789.0;

// a + b, or NoDataValue when either is empty: turns a receiver offset into an
// absolute coordinate without losing "empty".
constexpr Double SumOrNoData(Double A, Double B) {
  return (A == NoDataValue || B == NoDataValue) ? NoDataValue : A + B;
}

inline constexpr Integer SurveyRecordLength = 41;

// One measurement: SurveyRecordLength doubles, indexed by the Slot constants.
using TSurveyRecord = std::array<Double, SurveyRecordLength>;

class TSurveyRecords;

// One record of the table, read only: its slots by the Slot indexes, as a
// TSurveyRecord would give them. Valid while the table keeps its size.
class TSurveyRecordView {
public:
  TSurveyRecordView(const TSurveyRecords* Table, size_t Index) : FTable(Table), FIndex(Index) {}
  inline const Double& operator[](size_t Slot) const;
  static constexpr size_t size() { return SurveyRecordLength; }
  // Every slot, as a record of its own.
  TSurveyRecord Values() const;
  operator TSurveyRecord() const { return Values(); }
  friend bool operator==(const TSurveyRecordView& A, const TSurveyRecordView& B);
  friend bool operator==(const TSurveyRecordView& A, const TSurveyRecord& B);

private:
  const TSurveyRecords* FTable;
  size_t FIndex;
};

// One record of the table to read and write: R[Slot::East] = 5. Assigning a
// record (or another record of a table) sets every slot's value; copying the
// reference itself refers to the same record.
class TSurveyRecordRef {
public:
  TSurveyRecordRef(TSurveyRecords* Table, size_t Index) : FTable(Table), FIndex(Index) {}
  TSurveyRecordRef(const TSurveyRecordRef&) = default;
  inline Double& operator[](size_t Slot) const;
  static constexpr size_t size() { return SurveyRecordLength; }
  const TSurveyRecordRef& operator=(const TSurveyRecord& Values) const;
  const TSurveyRecordRef& operator=(const TSurveyRecordView& Other) const { return *this = Other.Values(); }
  const TSurveyRecordRef& operator=(const TSurveyRecordRef& Other) const { return *this = Other.Values(); }
  void fill(Double Value) const;
  TSurveyRecord Values() const { return View().Values(); }
  TSurveyRecordView View() const { return {FTable, FIndex}; }
  operator TSurveyRecordView() const { return View(); }
  operator TSurveyRecord() const { return Values(); }
  friend bool operator==(const TSurveyRecordRef& A, const TSurveyRecordRef& B) { return A.View() == B.View(); }
  friend bool operator==(const TSurveyRecordRef& A, const TSurveyRecord& B) { return A.View() == B; }

private:
  TSurveyRecords* FTable;
  size_t FIndex;
};

// The record table; the main window owns it, in the order of the file's rows.
// It keeps its records slot by slot: each slot is a column of its own, and a
// column whose records all hold one value keeps that value once (a file
// without elevations, the electrodes of a file without geometry, the
// resistivity of user data). A column is stored record by record from the
// first record that differs, so a survey costs the slots it has, not
// SurveyRecordLength doubles a record. Columns lie in blocks of BlockLength
// doubles: a large table grows without moving a record or holding it twice.
// Growing may move the records of a table that fits in one block. Writing
// through a TSurveyRecordRef stores the slot's column first; tables are not
// safe to change from several threads unless every column written is stored
// (StoreColumn) before, and each thread writes records of its own.
class TSurveyRecords {
public:
  // Records per block: a column's block is 256 KiB.
  static constexpr size_t BlockLength = size_t{1} << 15;

  template <typename TTable, typename TRef>
  class TIterator {
  public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = TSurveyRecord;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = TRef;
    TIterator() = default;
    TIterator(TTable* Table, size_t Index) : FTable(Table), FIndex(Index) {}
    operator TIterator<const TSurveyRecords, TSurveyRecordView>() const { return {FTable, FIndex}; }
    reference operator*() const { return (*FTable)[FIndex]; }
    reference operator[](difference_type N) const { return (*FTable)[FIndex + static_cast<size_t>(N)]; }
    TIterator& operator++() { ++FIndex; return *this; }
    TIterator operator++(int) { TIterator T = *this; ++FIndex; return T; }
    TIterator& operator--() { --FIndex; return *this; }
    TIterator operator--(int) { TIterator T = *this; --FIndex; return T; }
    TIterator& operator+=(difference_type N) { FIndex += static_cast<size_t>(N); return *this; }
    TIterator& operator-=(difference_type N) { FIndex -= static_cast<size_t>(N); return *this; }
    friend TIterator operator+(TIterator I, difference_type N) { return I += N; }
    friend TIterator operator+(difference_type N, TIterator I) { return I += N; }
    friend TIterator operator-(TIterator I, difference_type N) { return I -= N; }
    friend difference_type operator-(const TIterator& A, const TIterator& B) {
      return static_cast<difference_type>(A.FIndex) - static_cast<difference_type>(B.FIndex);
    }
    friend bool operator==(const TIterator& A, const TIterator& B) { return A.FIndex == B.FIndex; }
    friend auto operator<=>(const TIterator& A, const TIterator& B) { return A.FIndex <=> B.FIndex; }

  private:
    TTable* FTable = nullptr;
    size_t FIndex = 0;
  };
  using iterator = TIterator<TSurveyRecords, TSurveyRecordRef>;
  using const_iterator = TIterator<const TSurveyRecords, TSurveyRecordView>;
  using value_type = TSurveyRecord;
  using size_type = size_t;

  TSurveyRecords() = default;
  TSurveyRecords(size_t Count, const TSurveyRecord& Value);
  TSurveyRecords(std::initializer_list<TSurveyRecord> Records);
  TSurveyRecords(const TSurveyRecords& Other);
  TSurveyRecords(TSurveyRecords&& Other) noexcept { swap(Other); }
  TSurveyRecords& operator=(const TSurveyRecords& Other);
  TSurveyRecords& operator=(TSurveyRecords&& Other) noexcept;
  ~TSurveyRecords();

  size_t size() const { return FSize; }
  bool empty() const { return FSize == 0; }
  TSurveyRecordRef operator[](size_t I) { return {this, I}; }
  TSurveyRecordView operator[](size_t I) const { return {this, I}; }
  TSurveyRecordRef front() { return (*this)[0]; }
  TSurveyRecordView front() const { return (*this)[0]; }
  TSurveyRecordRef back() { return (*this)[FSize - 1]; }
  TSurveyRecordView back() const { return (*this)[FSize - 1]; }
  iterator begin() { return {this, 0}; }
  iterator end() { return {this, FSize}; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, FSize}; }

  // A new last record, every slot NoDataValue. std::bad_alloc when no block
  // can be had (or the storage limit is reached); the table is then unchanged.
  TSurveyRecordRef AppendRecord();
  void push_back(const TSurveyRecord& Record);
  // Count new last records that hold the value of each column that keeps
  // one, and whatever is in the stored columns: the caller writes those.
  // std::bad_alloc as AppendRecord.
  void AppendUnfilled(size_t Count);
  // Removes the records from Count on; a larger Count appends records with
  // every slot NoDataValue.
  void resize(size_t Count);
  // Records the blocks taken can hold.
  size_t capacity() const { return FBlockCount == 0 ? 0 : FFirstCapacity + (FBlockCount - 1) * BlockLength; }
  void pop_back();
  // Removes every record and gives the blocks back.
  void clear();
  // Makes room for Count records (the blocks are taken, their pages are not
  // touched until written).
  void reserve(size_t Count);
  // A hint before records First .. First + Count - 1 (taken already) are
  // written: the system makes the pages of their stored columns present in
  // one request instead of one fault per page. Their contents do not change;
  // where the system cannot, nothing happens. Several threads may give it
  // for their own records.
  void PrepareForWriting(size_t First, size_t Count);
  void swap(TSurveyRecords& Other) noexcept;
  friend bool operator==(const TSurveyRecords& A, const TSurveyRecords& B);

  // Whether a slot's records are stored one by one (else they share one value).
  bool ColumnStored(size_t Slot) const { return FColumns[Slot].Stored; }
  // Stores a slot's column record by record (std::bad_alloc as AppendRecord).
  void StoreColumn(size_t Slot);
  // On an empty table: the value every record of an unstored column takes
  // until one differs.
  void SetColumnValue(size_t Slot, Double Value);
  // The value an unstored column gives every record.
  Double ColumnValue(size_t Slot) const { return FColumns[Slot].Value; }
  // A slot of a stored column, for writers on several threads.
  Double& StoredCell(size_t Slot, size_t I) { return FColumns[Slot].Blocks[I / BlockLength][I % BlockLength]; }
  // Sets one slot, storing its column only when the value differs from the
  // one its records share.
  void SetSlot(size_t I, size_t Slot, Double Value);

  // Bytes held in blocks by all tables of the program.
  static size_t StorageInUse();
  // The most bytes all tables together may hold in blocks; 0 (at start) for
  // no limit other than the machine's. For tests of running out of memory.
  static void SetStorageLimit(size_t Bytes);

private:
  friend class TSurveyRecordView;
  friend class TSurveyRecordRef;
  struct TColumn {
    std::vector<Double*> Blocks;  // empty: every record holds Value
    Double Value = NoDataValue;
    bool Stored = false;          // one value a record (Blocks: one per block of the table)
  };
  const Double& Cell(size_t Slot, size_t I) const {
    const TColumn& C = FColumns[Slot];
    return C.Stored ? C.Blocks[I / BlockLength][I % BlockLength] : C.Value;
  }
  Double& WritableCell(size_t Slot, size_t I) {
    if (!FColumns[Slot].Stored) StoreColumn(Slot);
    return StoredCell(Slot, I);
  }
  void AddBlock();
  void GrowFirstBlock(size_t Count);
  size_t StoredColumnCount() const;
  std::array<TColumn, SurveyRecordLength> FColumns;
  size_t FBlockCount = 0;
  // Records the first block holds: a small table takes a small block, which
  // grows (and moves) up to BlockLength before a second block is taken.
  size_t FFirstCapacity = 0;
  size_t FSize = 0;
};

inline const Double& TSurveyRecordView::operator[](size_t Slot) const { return FTable->Cell(Slot, FIndex); }
inline Double& TSurveyRecordRef::operator[](size_t Slot) const { return FTable->WritableCell(Slot, FIndex); }

namespace Slot {
inline constexpr size_t Line = 0;       // line value; the 0-based line index after the line editor
inline constexpr size_t Station = 1;    // station; the 0-based position in its line after ordering
inline constexpr size_t East = 2;       // station X, metres
inline constexpr size_t North = 3;      // station Y, metres
inline constexpr size_t Value = 4;      // |measured value|; user data keeps its sign
inline constexpr size_t AX = 5;         // source electrodes, absolute
inline constexpr size_t AY = 6;
inline constexpr size_t BX = 7;
inline constexpr size_t BY = 8;
inline constexpr size_t Frequency = 9;  // Hz, never below 1e-4
inline constexpr size_t MX = 10;        // receiver electrodes, offsets from the station
inline constexpr size_t MY = 11;        // (absolute when the receiver line said "fix")
inline constexpr size_t NX = 12;
inline constexpr size_t NY = 13;
inline constexpr size_t Rho = 14;       // apparent resistivity, ohm m
inline constexpr size_t Sigma = 15;     // apparent conductivity, 1 / Rho
inline constexpr size_t FourElectrodeSource = 20;  // 1.0 closed loop A-B-C-D, 0.0 wire A-B
inline constexpr size_t CX = 21;
inline constexpr size_t CY = 22;
inline constexpr size_t DX = 23;
inline constexpr size_t DY = 24;
inline constexpr size_t OX = 25;
inline constexpr size_t OY = 26;
inline constexpr size_t PX = 27;
inline constexpr size_t PY = 28;
inline constexpr size_t RhoColumn = 32;  // |"ro_a" column| when the file has one
// The station number the file gave (files with a station column): Station
// becomes the position in the line, and a saved file must give the user's
// numbers back.
inline constexpr size_t FileStation = 33;
// The kind of the receiver line over the record: 1.0 it said "fix" (its
// receivers are absolute coordinates), 0.0 it did not (offsets from the
// station); empty before any receiver line and in user data. Every record is
// computed, drawn and saved with its own line's kind, so a file may hold
// lines of both kinds.
inline constexpr size_t ReceiverFix = 34;
inline constexpr size_t DirX = 38;       // direction cosines of the line ("alongline" files)
inline constexpr size_t DirY = 39;
inline constexpr size_t Elevation = 40;  // station Z; 0.0 when the file has none
}  // namespace Slot

// A record with every slot NoDataValue.
TSurveyRecord NewSurveyRecord();

// Whether a record's receivers are absolute coordinates, from its
// Slot::ReceiverFix: its own receiver line's kind where it keeps one, else
// Default (the kind of a table made without one per record).
constexpr bool AbsoluteReceivers(Double Kind, bool Default) {
  return Kind == NoDataValue ? Default : Kind == 1.0;
}

// One station of a plan-graph line: position, displayed value, optional
// second value (NoDataValue for none), a spare, and the index of its record
// in the table.
struct TPlanGraphPoint {
  Double X = 0.0;
  Double Y = 0.0;
  Double Value = 0.0;
  Double SecondValue = 0.0;
  Double Spare = 0.0;
  Integer RecordIndex = 0;
};
// The stations of one survey line, in station order.
using aroffloat3dM1 = std::vector<TPlanGraphPoint>;

// Levels the user set on the contour map (the level dialog, a level file)
// with their band and isoline colours and isoline switches; Set when the
// map held user levels.
struct TSavedUserLevels {
  bool Set = false;
  arofdoubleM Levels;
  arofintM FillColors, LineColors;
  std::vector<bool> LineFlags;
  // The isolines' styles as a level file named them (written back by "Save levels").
  std::vector<std::string> LineStyles;
};

// Three strings per displayed quantity, kept by the main window between views.
struct strcnf {
  std::string AxisRange;        // element 0 only: SavedAxisRange
  std::string ContourSettings;  // the contour map's settings string
  std::string GraphSettings;    // the plan graphs' settings string
  // The settings string holds no levels: the user's are kept beside it.
  TSavedUserLevels ContourLevels;
};

// Per displayed quantity (0 measured value, 1 apparent resistivity,
// 2 apparent conductivity); all empty at start.
extern std::array<strcnf, 3> SavedViewSettings;
// The axis range of the last view: "leftmin bottommin leftmax bottommax".
// It is the first string of SavedViewSettings[0].
extern std::string& SavedAxisRange;

// Empties all nine saved view strings (after every file read).
void ClearSavedViewSettings();

// The current UTM zone: 30 at start, negative in the southern hemisphere.
extern Integer UtmZone;

// 0 English (never changed), 1 Russian.
extern Integer LanguageIndex;

// English/Russian caption pairs: pair k is entries 2k (English) and 2k + 1.
inline constexpr Integer CaptionPairCount = 98;
extern const std::array<std::string_view, 2 * CaptionPairCount> CaptionTable;

// Caption of pair K in the current language; ERangeError outside 0..97.
std::string CaptionText(Integer K);

// LogScaleFlags lives with the plan-graph renderer in views/plangraphs/.

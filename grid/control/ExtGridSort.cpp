// Sorting of the grid control: by a column, by a list of columns, within
// groups, and back to the order before sorting. Each row's key is taken once
// (number, date or collation key), an index of the rows is sorted stably and
// then every row moves once to its place with all that belongs to it.
//
// The index is sorted column by column: first by the sort column alone, then
// each group of rows that tie there by the next column, and so on, so that a
// further column's keys are taken only for rows that tie before it. Numbers
// sort as 64-bit keys whose unsigned order is theirs, texts by their key bytes
// eight at a time; large runs of such keys go through a byte-wise radix sort.
#include "grid/control/ExtGridSort.h"

#include "grid/control/ExtGridOptions.h"
#include "grid/control/ExtStringGrid.h"

#include "grid/html/GrdHTMLE.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numeric>
#include <utility>

namespace {

bool IsCheckType(TCellType T) { return T == ctCheckBox || T == ctDataCheckBox || T == ctVirtCheckBox; }

bool IsNumericText(std::string_view T) {
  if (T.empty()) return false;
  const char Th = FormatSettings.ThousandSeparator, Dec = FormatSettings.DecimalSeparator;
  Integer Minus = 0, Decs = 0, LastTh = -1;
  for (size_t I = 0; I < T.size(); ++I) {
    const char C = T[I];
    if (C >= '0' && C <= '9') continue;
    if (C == '-') {
      if (++Minus > 1) return false;
    } else if (C == Dec) {
      if (++Decs > 1) return false;
    } else if (C == Th) {
      if (I == 0 || (LastTh >= 0 && Integer(I) - LastTh < 3)) return false;
      LastTh = Integer(I);
    } else {
      return false;
    }
  }
  return true;
}

bool LooksLikeDate(std::string_view T) {
  const size_t P = T.find('/');
  if (P != 1 && P != 2) return false;
  if (P + 1 >= T.size()) return false;
  auto Digit = [](char C) { return C >= '0' && C <= '9'; };
  return Digit(T[P - 1]) && Digit(T[P + 1]);
}

// A number as the sort reads it; false when the text is no finite number.
bool SortNumber(std::string T, const std::string& Prefix, const std::string& Suffix, bool Financial, Double& V) {
  if (!Prefix.empty())
    if (size_t P = T.find(Prefix); P != std::string::npos) T.erase(P, Prefix.size());
  if (!Suffix.empty())
    if (size_t P = T.find(Suffix); P != std::string::npos) T.erase(P, Suffix.size());
  if (Financial && FormatSettings.ThousandSeparator != 0)
    T.erase(std::remove(T.begin(), T.end(), FormatSettings.ThousandSeparator), T.end());
  if (FormatSettings.DecimalSeparator != '.')
    if (size_t P = T.find(FormatSettings.DecimalSeparator); P != std::string::npos) T[P] = '.';
  T = Trim(T);
  if (T.empty()) {
    V = 0;
    return true;
  }
  static const TFormatSettings Dot = [] {
    TFormatSettings S;
    S.DecimalSeparator = '.';
    S.ThousandSeparator = ',';
    return S;
  }();
  if (!TryStrToFloat(T, V, Dot) || !std::isfinite(V)) {
    V = 0;
    return false;
  }
  return true;
}

Double SortDate(TSortStyle Style, const std::string& T) {
  try {
    if (Style == ssShortDateEU) return ParseDateEU(T);
    if (Style == ssShortDateUS) return ParseDateUS(T);
    TDateTime D = 0;
    return T.empty() || !TryStrToDateTime(T, D) ? 0.0 : Double(D);
  } catch (const Exception&) {
    return 0;  // an impossible date
  }
}

// One cell's key under a resolved style.
struct TKey {
  Double Num = 0;
  bool Failed = false, Empty = false;
  std::string Text;
};

// A column's resolved style with its prefix and suffix.
struct TColumnStyle {
  Integer Col = 0;
  TSortStyle Style = ssAlphabetic;
  std::string Prefix, Suffix;
  bool ByEvent() const { return Style == ssCustom || Style == ssRaw; }
  bool Numeric() const {
    return Style == ssNumeric || Style == ssFinancial || Style == ssDate || Style == ssShortDateEU ||
           Style == ssShortDateUS || Style == ssImages || Style == ssCheckBox;
  }
};

Integer CompareSign(Integer V) { return V < 0 ? -1 : V > 0 ? 1 : 0; }

}  // namespace

// The column's style: the format hook's answer, with automatic detection
// decided once from the column's first non-empty normal cell.
static TSortStyle ResolveStyle(TExtStringGrid* G, Integer ACol, std::string& Prefix, std::string& Suffix) {
  TSortStyle Style = G->SortSettings()->AutoFormat() ? ssAutomatic : ssAlphabetic;
  Prefix.clear();
  Suffix.clear();
  G->GetColumnFormat(ACol, Style, Prefix, Suffix);
  if (Style != ssAutomatic) return Style;
  for (Integer R = G->FixedRows(); R < G->RowCount() - G->FixedFooters(); ++R) {
    const std::string_view T = G->CellView(ACol, R);
    TCellGraphic* Gr = G->RawCellProps(ACol, R) ? G->CellGraphicOf(ACol, R) : nullptr;
    if (Gr && IsCheckType(Gr->CellType())) return ssCheckBox;
    if (T.empty()) continue;
    if (IsNumericText(T)) return ssNumeric;
    if (LooksLikeDate(T)) return ssDate;
    return ssAlphabetic;
  }
  return ssAlphabetic;
}

// The common case without prefix, suffix or separators read at once.
static bool QuickNumber(std::string_view T, Double& V) {
  if (T.empty() || T.size() > 64) return false;
  const char* End = T.data() + T.size();
  const auto R = std::from_chars(T.data(), End, V);
  return R.ec == std::errc() && R.ptr == End && std::isfinite(V);
}

// The number a numeric style sorts a cell by (V is the cell's text); Failed
// when its text is no number (it then counts as 0).
static Double NumberKey(TExtStringGrid* G, const TColumnStyle& K, Integer ARow, std::string_view V, bool& Failed) {
  Failed = false;
  switch (K.Style) {
    case ssNumeric: case ssFinancial: {
      Double Num = 0;
      if (K.Prefix.empty() && K.Suffix.empty() && FormatSettings.DecimalSeparator == '.' && QuickNumber(V, Num) &&
          (K.Style == ssNumeric || V.find(FormatSettings.ThousandSeparator) == V.npos))
        return Num;
      Failed = !SortNumber(std::string(V), K.Prefix, K.Suffix, K.Style == ssFinancial, Num);
      return Num;
    }
    case ssDate: case ssShortDateEU: case ssShortDateUS: return SortDate(K.Style, std::string(V));
    case ssCheckBox: {
      bool State = false;
      return G->GetCellCheckState(K.Col, ARow, State) && State ? 1 : 0;
    }
    case ssImages: {
      TCellGraphic* Gr = G->RawCellProps(K.Col, ARow) ? G->CellGraphicOf(K.Col, ARow) : nullptr;
      return Gr ? Gr->CellIndex() : 0;
    }
    default: return 0;
  }
}

// The bytes a text style sorts a cell with the text T by, appended to To.
static void AppendTextKey(const TColumnStyle& K, std::string_view T, std::string& To) {
  switch (K.Style) {
    case ssAlphaNoCase:
      for (const char C : T) To.push_back(C >= 'a' && C <= 'z' ? char(C - 32) : C);
      break;
    case ssAnsiAlphaCase: AppendAnsiSortKey(To, T, true); break;
    case ssAnsiAlphaNoCase: AppendAnsiSortKey(To, T, false); break;
    case ssUnicode: AppendAnsiSortKey(To, WideToUtf8(DecodeWideText(T)), false); break;
    case ssHTML: To += HtmlToPlainText(std::string(T)); break;
    default: To += T; break;
  }
}

static TKey CellKey(TExtStringGrid* G, const TColumnStyle& K, Integer ARow) {
  TKey Key;
  const std::string_view T = G->CellView(K.Col, ARow);
  Key.Empty = T.empty();
  if (K.Numeric()) Key.Num = NumberKey(G, K, ARow, T, Key.Failed);
  else if (!K.ByEvent()) AppendTextKey(K, T, Key.Text);
  return Key;
}

static Integer CompareKeys(TExtStringGrid* G, const TColumnStyle& K, const TKey& A, const TKey& B, Integer R1,
                           Integer R2) {
  TSortSettings* S = G->SortSettings();
  if (S->IgnoreBlanks() && A.Empty != B.Empty) {
    const Integer Place = S->BlankPos() == blFirst ? -1 : 1;
    const Integer Dir = S->Direction() == sdAscending ? 1 : -1;
    return (A.Empty ? Place : -Place) * Dir;
  }
  if (K.Style == ssCustom) {
    Integer Res = 0;
    if (G->OnCustomCompare()) G->OnCustomCompare()(G, G->Cells(K.Col, R1), G->Cells(K.Col, R2), Res);
    return CompareSign(Res);
  }
  if (K.Style == ssRaw) {
    Integer Res = 0;
    if (G->OnRawCompare()) G->OnRawCompare()(G, K.Col, R1, R2, Res);
    return CompareSign(Res);
  }
  if (K.Numeric()) {
    if (A.Failed && B.Failed) return 0;
    return A.Num < B.Num ? -1 : A.Num > B.Num ? 1 : 0;
  }
  return CompareSign(A.Text.compare(B.Text));
}

Integer TExtGridSort::CompareCells(Integer ACol, Integer ARow1, Integer ARow2) {
  TColumnStyle K;
  K.Col = ACol;
  K.Style = ResolveStyle(&FGrid, ACol, K.Prefix, K.Suffix);
  return CompareKeys(&FGrid, K, CellKey(&FGrid, K, ARow1), CellKey(&FGrid, K, ARow2), ARow1, ARow2);
}

Integer TExtGridSort::CompareRows(Integer ACol, Integer ARow1, Integer ARow2) {
  for (Integer C = ACol; C < FGrid.ColCount(); ++C) {
    const Integer R = CompareCells(C, ARow1, ARow2);
    if (R != 0 || !FGrid.SortSettings()->Full()) return R;
  }
  return 0;
}

Integer TExtGridSort::CompareRowsIndexed(Integer Depth, Integer ARow1, Integer ARow2) {
  for (Integer D = Depth; D < FSortIndexes->Count(); ++D) {
    const Integer E = FSortIndexes->Items()[size_t(D)];
    Integer R = CompareCells(TSortIndexList::ColumnOf(E), ARow1, ARow2);
    if (TSortIndexList::Descending(E)) R = -R;
    if (R != 0 || !FGrid.SortSettings()->Full()) return R;
  }
  return 0;
}

void TExtGridSort::ResetUnsortedOrder() {
  FUnsortedOrder.resize(size_t(FGrid.RowCount()));
  std::iota(FUnsortedOrder.begin(), FUnsortedOrder.end(), 0);
}

// The frame of every sort: the order list in step, the first column kept
// with NormalCellsOnly, repainting stopped, the current row tracked; all
// undone on every exit.
template <typename Body>
void TExtGridSort::SortBracket(Body&& Run) {
  if (FUnsortedOrder.size() != size_t(FGrid.RowCount())) ResetUnsortedOrder();
  std::vector<std::string> FirstCol;
  const bool KeepFirst = FGrid.SortSettings()->NormalCellsOnly() && FGrid.FixedCols() > 0;
  if (KeepFirst)
    for (Integer R = 0; R < FGrid.RowCount(); ++R) FirstCol.push_back(FGrid.Cells(0, R));
  const Integer OldRow = FGrid.Row();
  FTrackedRow = OldRow;
  auto Finish = [&] {
    if (KeepFirst)
      for (Integer R = 0; R < FGrid.RowCount() && size_t(R) < FirstCol.size(); ++R) FGrid.SetCells(0, R, FirstCol[size_t(R)]);
    if (FGrid.Navigation()->MoveRowOnSort() && FTrackedRow >= 0 && FTrackedRow < FGrid.RowCount())
      FGrid.FCurrent.Y = FGrid.FAnchor.Y = FTrackedRow;
    FTrackedRow = -1;
    FGrid.EndUpdate();
  };
  FGrid.BeginUpdate();
  {
    TScopeGuard Guard([&] { Finish(); });
    Run();
  }
  FGrid.Invalidate();
}

namespace {

// A unit in a run being sorted: its key (or eight bytes of it), the unit and
// its place in the run before this sort (equal keys keep their order).
struct TSortEntry {
  uint64_t Key;
  uint32_t Unit, Pos;
};

// Sorts entries by key, equal keys staying in their order: a short run by
// comparison, a long one byte by byte from the lowest (each pass is stable).
void SortEntries(TSortEntry* First, size_t N, std::vector<TSortEntry>& Scratch) {
  if (N < 2) return;
  if (N < 2048) {
    std::sort(First, First + N, [](const TSortEntry& A, const TSortEntry& B) {
      return A.Key != B.Key ? A.Key < B.Key : A.Pos < B.Pos;
    });
    return;
  }
  std::vector<std::array<uint32_t, 256>> Counts(8);
  for (size_t I = 0; I < N; ++I)
    for (size_t B = 0; B < 8; ++B) ++Counts[B][(First[I].Key >> (8 * B)) & 0xFF];
  Scratch.resize(N);
  TSortEntry *From = First, *To = Scratch.data();
  for (size_t B = 0; B < 8; ++B) {
    std::array<uint32_t, 256>& C = Counts[B];
    if (C[(From[0].Key >> (8 * B)) & 0xFF] == N) continue;  // one value in this byte: nothing moves
    uint32_t Sum = 0;
    for (uint32_t& X : C) Sum += std::exchange(X, Sum);
    for (size_t I = 0; I < N; ++I) To[C[(From[I].Key >> (8 * B)) & 0xFF]++] = From[I];
    std::swap(From, To);
  }
  if (From != First) std::copy(From, From + N, First);
}

// A number as a key whose unsigned order is the number's order (-0 and NaN
// count as 0), turned round for a descending column.
uint64_t NumberOrderKey(Double V, bool Descending) {
  if (V == 0 || std::isnan(V)) V = 0;
  uint64_t B;
  std::memcpy(&B, &V, sizeof B);
  B = (B >> 63) ? ~B : B | (uint64_t(1) << 63);
  return Descending ? ~B : B;
}

// Eight bytes of a text from At on, the first the highest, zeros past its end.
uint64_t TextChunk(std::string_view T, size_t At) {
  uint64_t K = 0;
  for (size_t I = 0; I < 8; ++I) K = (K << 8) | (At + I < T.size() ? static_cast<unsigned char>(T[At + I]) : 0);
  return K;
}

// One column that decides the order, with its direction (1 or -1).
struct TSortLevel {
  TColumnStyle Style;
  Integer Dir = 1;
};

// Sorts units (each a row, or a node row with its children) column by
// column. Perm holds the units in their sorted order; Ties the runs of it
// [begin, end) whose units are equal in every column sorted so far.
class TUnitSorter {
public:
  TUnitSorter(TExtStringGrid* G, const std::vector<Integer>& Starts, std::vector<TSortLevel> Levels)
      : FGrid(G), FStarts(Starts), FLevels(std::move(Levels)) {
    TSortSettings* S = G->SortSettings();
    FBlanks = S->IgnoreBlanks();
    FBlankSign = (S->BlankPos() == blFirst ? -1 : 1) * (S->Direction() == sdAscending ? 1 : -1);
  }

  std::vector<uint32_t> Run() {
    std::vector<uint32_t> Perm(FStarts.size());
    std::iota(Perm.begin(), Perm.end(), 0u);
    std::vector<std::pair<size_t, size_t>> Ties, Next;
    if (Perm.size() > 1) Ties.push_back({0, Perm.size()});
    for (const TSortLevel& L : FLevels) {
      if (Ties.empty()) break;
      Next.clear();
      for (const auto& [Begin, End] : Ties) SortRun(L, Perm, Begin, End, Next);
      Ties.swap(Next);
    }
    return Perm;
  }

private:
  // Sorts Perm[Begin, End) by one column; the runs that still tie go to Ties.
  void SortRun(const TSortLevel& L, std::vector<uint32_t>& Perm, size_t Begin, size_t End,
               std::vector<std::pair<size_t, size_t>>& Ties) {
    std::vector<uint32_t>& Units = FUnits;
    Units.assign(Perm.begin() + std::ptrdiff_t(Begin), Perm.begin() + std::ptrdiff_t(End));
    const size_t N = Units.size();
    if (L.Style.ByEvent()) {
      SortByEvents(L, Perm, Begin, Ties);
      return;
    }
    // Keys of the run's units, in run order.
    const bool Numeric = L.Style.Numeric();
    FNumbers.resize(Numeric ? N : 0);
    FText.clear();
    FTextAt.clear();
    FEmpty.resize(N);
    FRows.resize(N);
    FViews.resize(N);
    for (size_t I = 0; I < N; ++I) FRows[I] = FStarts[Units[I]];
    FGrid->ColumnViews(L.Style.Col, FRows.data(), N, FViews.data());
    constexpr size_t Ahead = 16;  // longer texts lie apart from their cells
    for (size_t I = 0; I < N; ++I) {
      if (I + Ahead < N) __builtin_prefetch(FViews[I + Ahead].data());
      const std::string_view T = FViews[I];
      FEmpty[I] = T.empty();
      if (Numeric) {
        bool Failed = false;
        FNumbers[I] = NumberOrderKey(NumberKey(FGrid, L.Style, FRows[I], T, Failed), L.Dir < 0);
      } else {
        FTextAt.push_back(FText.size());
        AppendTextKey(L.Style, T, FText);
      }
    }
    FTextAt.push_back(FText.size());
    // With blanks ignored, empty cells go first or last whatever their keys;
    // among themselves they sort as the others do.
    const bool BlanksFirst = FBlankSign * L.Dir < 0;
    for (std::vector<uint32_t>& Part : FParts) Part.clear();
    for (uint32_t I = 0; I < N; ++I) {
      const bool Blank = FBlanks && FEmpty[I];
      FParts[Blank == BlanksFirst ? 0 : 1].push_back(I);
    }
    size_t At = Begin;
    for (const std::vector<uint32_t>& Part : FParts) {
      if (Part.empty()) continue;
      FEntries.resize(Part.size());
      for (size_t I = 0; I < Part.size(); ++I) FEntries[I] = {Numeric ? FNumbers[Part[I]] : 0, Part[I], uint32_t(I)};
      if (Numeric) SortNumbers(At, Ties);
      else SortTexts(L.Dir < 0, At, Ties);
      for (size_t I = 0; I < FEntries.size(); ++I) Perm[At + I] = Units[FEntries[I].Unit];
      At += FEntries.size();
    }
  }

  // FEntries by their keys; runs of equal keys, placed from At on, to Ties.
  void SortNumbers(size_t At, std::vector<std::pair<size_t, size_t>>& Ties) {
    SortEntries(FEntries.data(), FEntries.size(), FScratch);
    AddTies(0, FEntries.size(), At, Ties);
  }

  // FEntries by their texts (FText, FTextAt), eight bytes at a time: a run
  // whose eight bytes agree goes on with the next eight, and once every text
  // in it has ended, by length (a shorter text is a longer one's beginning).
  void SortTexts(bool Descending, size_t At, std::vector<std::pair<size_t, size_t>>& Ties) {
    std::vector<TPending>& Pending = FPending;
    Pending.assign(1, {0, FEntries.size(), 0});
    const uint64_t Flip = Descending ? ~uint64_t(0) : 0;
    while (!Pending.empty()) {
      TPending P = Pending.back();
      Pending.pop_back();
      TSortEntry* E = FEntries.data() + P.Begin;
      const size_t N = P.End - P.Begin;
      P.Offset += CommonRun(E, N, P.Offset);
      bool Ended = true;
      for (size_t I = 0; I < N; ++I) {
        if (I + 16 < N) __builtin_prefetch(FText.data() + std::min(FTextAt[E[I + 16].Unit] + P.Offset, FText.size()));
        const std::string_view T = TextOf(E[I].Unit);
        Ended = Ended && T.size() <= P.Offset;
        E[I].Key = T.size() <= P.Offset ? 0 : TextChunk(T, P.Offset);
        E[I].Pos = uint32_t(I);
      }
      if (Ended) {
        for (size_t I = 0; I < N; ++I) E[I].Key = Flip ^ uint64_t(TextOf(E[I].Unit).size());
        SortEntries(E, N, FScratch);
        AddTies(P.Begin, P.End, At, Ties);
        continue;
      }
      for (size_t I = 0; I < N; ++I) E[I].Key ^= Flip;
      SortEntries(E, N, FScratch);
      for (size_t I = 0; I < N;) {
        size_t J = I + 1;
        while (J < N && E[J].Key == E[I].Key) ++J;
        if (J - I > 1) Pending.push_back({P.Begin + I, P.Begin + J, P.Offset + 8});
        I = J;
      }
    }
  }

  // How many bytes from Offset on all texts of the entries share: a column of
  // names with one long beginning is not read eight bytes at a time through it.
  size_t CommonRun(const TSortEntry* E, size_t N, size_t Offset) const {
    const std::string_view First = TextOf(E[0].Unit);
    size_t Common = First.size() > Offset ? First.size() - Offset : 0;
    for (size_t I = 1; I < N && Common > 0; ++I) {
      const std::string_view T = TextOf(E[I].Unit);
      const size_t Max = std::min(Common, T.size() > Offset ? T.size() - Offset : 0);
      size_t K = 0;
      while (K < Max && T[Offset + K] == First[Offset + K]) ++K;
      Common = K;
    }
    return Common;
  }

  std::string_view TextOf(uint32_t I) const {
    return std::string_view(FText).substr(FTextAt[I], FTextAt[I + 1] - FTextAt[I]);
  }

  // Runs of equal keys in FEntries[Begin, End) as places from At on.
  void AddTies(size_t Begin, size_t End, size_t At, std::vector<std::pair<size_t, size_t>>& Ties) const {
    for (size_t I = Begin; I < End;) {
      size_t J = I + 1;
      while (J < End && FEntries[J].Key == FEntries[I].Key) ++J;
      if (J - I > 1) Ties.push_back({At + I, At + J});
      I = J;
    }
  }

  // A column compared by the application's events.
  void SortByEvents(const TSortLevel& L, std::vector<uint32_t>& Perm, size_t Begin,
                    std::vector<std::pair<size_t, size_t>>& Ties) {
    const std::vector<uint32_t> Units = FUnits;  // the events may not touch the sorter's buffers
    std::vector<TKey> Keys(Units.size());
    std::vector<uint32_t> Order(Units.size());
    for (size_t I = 0; I < Units.size(); ++I) {
      Keys[I] = CellKey(FGrid, L.Style, FStarts[Units[I]]);
      Order[I] = uint32_t(I);
    }
    auto Compare = [&](uint32_t A, uint32_t B) {
      return CompareKeys(FGrid, L.Style, Keys[A], Keys[B], FStarts[Units[A]], FStarts[Units[B]]) * L.Dir;
    };
    std::stable_sort(Order.begin(), Order.end(), [&](uint32_t A, uint32_t B) { return Compare(A, B) < 0; });
    for (size_t I = 0; I < Order.size();) {
      size_t J = I + 1;
      while (J < Order.size() && Compare(Order[I], Order[J]) == 0) ++J;
      if (J - I > 1) Ties.push_back({Begin + I, Begin + J});
      I = J;
    }
    for (size_t I = 0; I < Order.size(); ++I) Perm[Begin + I] = Units[Order[I]];
  }

  TExtStringGrid* FGrid;
  const std::vector<Integer>& FStarts;
  std::vector<TSortLevel> FLevels;
  bool FBlanks = false;
  Integer FBlankSign = 1;
  // Buffers reused from run to run.
  struct TPending {
    size_t Begin, End, Offset;
  };
  std::vector<uint32_t> FUnits, FParts[2];
  std::vector<Integer> FRows;
  std::vector<std::string_view> FViews;
  std::vector<uint64_t> FNumbers;
  std::vector<char> FEmpty;
  std::string FText;
  std::vector<size_t> FTextAt;
  std::vector<TSortEntry> FEntries, FScratch;
  std::vector<TPending> FPending;
};

}  // namespace

// Sorts the units starting at the rows of Starts (each unit runs to the next
// start or to End) by the keys of their first rows; the rows of each unit stay together.
static std::vector<Integer> SortedUnits(TExtStringGrid* G, const std::vector<Integer>& Starts, Integer End,
                                        Integer ACol, Integer Depth, bool Indexed) {
  TSortSettings* S = G->SortSettings();
  // The columns that may decide, with their directions; a column outside
  // the grid ends the list.
  std::vector<std::pair<Integer, Integer>> Cols;
  if (Indexed) {
    for (Integer D = Depth; D < G->SortIndexes()->Count(); ++D) {
      const Integer E = G->SortIndexes()->Items()[size_t(D)];
      Cols.push_back({TSortIndexList::ColumnOf(E), TSortIndexList::Descending(E) ? -1 : 1});
      if (!S->Full()) break;
    }
  } else {
    const Integer Dir = S->Direction() == sdAscending ? 1 : -1;
    for (Integer C = ACol; C < G->ColCount(); ++C) {
      Cols.push_back({C, Dir});
      if (!S->Full()) break;
    }
  }
  std::vector<TSortLevel> Levels;
  for (const auto& [Col, Dir] : Cols) {
    if (Col < 0 || Col >= G->ColCount()) break;
    TSortLevel L;
    L.Style.Col = Col;
    L.Style.Style = ResolveStyle(G, Col, L.Style.Prefix, L.Style.Suffix);
    L.Dir = Dir;
    Levels.push_back(std::move(L));
  }
  const std::vector<uint32_t> Index = TUnitSorter(G, Starts, std::move(Levels)).Run();
  std::vector<Integer> Order;
  Order.reserve(Starts.empty() ? 0 : size_t(End - Starts.front()));
  for (const uint32_t I : Index) {
    const Integer To = I + 1 < Starts.size() ? Starts[I + 1] : End;
    for (Integer R = Starts[I]; R < To; ++R) Order.push_back(R);
  }
  return Order;
}

void TExtGridSort::SortRowRange(Integer Lo, Integer Hi, Integer Depth, bool Indexed) {
  if (Hi <= Lo) return;
  std::vector<Integer> Starts(static_cast<size_t>(Hi - Lo + 1));
  std::iota(Starts.begin(), Starts.end(), Lo);
  const std::vector<Integer> Order = SortedUnits(&FGrid, Starts, Hi + 1, FGrid.SortSettings()->Column(), Depth, Indexed);
  if (FGrid.SortSettings()->SingleColumn()) {
    // Only the sort column's cells change places.
    const Integer C = FGrid.SortSettings()->Column();
    std::vector<std::string> Texts;
    std::vector<TObject*> Objs;
    for (Integer R : Order) {
      Texts.push_back(FGrid.Cells(C, R));
      Objs.push_back(FGrid.Objects(C, R));
    }
    std::vector<Integer> Unsorted = FUnsortedOrder;
    for (size_t I = 0; I < Order.size(); ++I) {
      const Integer R = Lo + Integer(I);
      FGrid.SetCells(C, R, Texts[I]);
      FGrid.SetObjects(C, R, Objs[I]);
      if (auto* P = dynamic_cast<TCellProperties*>(Objs[I])) P->SetOwnerRow(R);
      if (Unsorted.size() == size_t(FGrid.RowCount())) FUnsortedOrder[size_t(R)] = Unsorted[size_t(Order[I])];
    }
    return;
  }
  FGrid.ApplyRowOrder(Lo, Order);
}

void TExtGridSort::SortByColumn() {
  FSortIndexes->Clear();
  const Integer C = FGrid.SortSettings()->Column();
  if (C < 0 || C >= FGrid.ColCount()) return;
  SortBracket([&] { SortRowRange(FGrid.FixedRows(), FGrid.RowCount() - FGrid.FixedFooters() - 1, 0, false); });
}

void TExtGridSort::SortByIndexes() {
  if (FSortIndexes->Count() == 0) throw EExtGridError("No indexes specified for indexed sort");
  SortBracket([&] { SortRowRange(FGrid.FixedRows(), FGrid.RowCount() - FGrid.FixedFooters() - 1, 0, true); });
}

void TExtGridSort::SortGroups() {
  const Integer Col = FGrid.SortSettings()->Column();
  if (Col < 0 || Col >= FGrid.ColCount()) return;
  SortBracket([&] {
    const Integer Last = FGrid.RowCount() - FGrid.FixedFooters() - 1;
    for (Integer C = FGrid.FixedRows(); C <= Last; ++C) {
      if (!FGrid.IsNodeRow(C) || FGrid.NodeContracted(C)) continue;
      const Integer Span = FGrid.NodeSpanOf(C) > 0 ? FGrid.NodeSpanOf(C) : FGrid.NextNodeRow(C) - C;
      const Integer End = Integer(std::min<Int64>(Int64(C) + Span, Last + 1));  // one past the group's last child
      if (Span <= 2) continue;
      // A child node moves together with its own children.
      std::vector<Integer> Starts;
      for (Integer R = C + 1; R < End;) {
        Starts.push_back(R);
        R += FGrid.IsNodeRow(R) && FGrid.NodeSpanOf(R) > 0 ? std::min(FGrid.NodeSpanOf(R), End - R) : 1;
      }
      if (Starts.size() < 2) continue;
      FGrid.ApplyRowOrder(C + 1, SortedUnits(&FGrid, Starts, End, Col, 0, false));
    }
  });
}

void TExtGridSort::RestoreUnsortedOrder() {
  const Integer N = FGrid.RowCount();
  if (FUnsortedOrder.size() != size_t(N)) return;
  std::vector<Integer> Order(size_t(N), -1);
  for (Integer R = 0; R < N; ++R) {
    const Integer V = FUnsortedOrder[size_t(R)];
    if (V < 0 || V >= N || Order[size_t(V)] >= 0) return;  // not a permutation: nothing to restore
    Order[size_t(V)] = R;
  }
  FGrid.BeginUpdate();
  {
    TScopeGuard Guard([&] { FGrid.EndUpdate(); });
    FGrid.ApplyRowOrder(0, Order);
  }
  FGrid.Invalidate();
}

// ---------------------------------------------------------------- rows that move

TExtGridSort::TExtGridSort(TExtStringGrid& Grid) : FGrid(Grid) {}
TExtGridSort::~TExtGridSort() = default;

void TExtGridSort::RowsInserted(Integer ARow, Integer Count, Integer OldCount) {
  if (FUnsortedOrder.size() != size_t(OldCount)) return;
  // The new rows come back right after the row now above them.
  const Integer At = ARow > 0 ? FUnsortedOrder[size_t(ARow - 1)] + 1 : 0;
  for (Integer& V : FUnsortedOrder)
    if (V >= At) V += Count;
  std::vector<Integer> Fresh(static_cast<size_t>(Count));
  std::iota(Fresh.begin(), Fresh.end(), At);
  FUnsortedOrder.insert(FUnsortedOrder.begin() + ARow, Fresh.begin(), Fresh.end());
}

void TExtGridSort::RowsRemoved(const std::vector<char>& Going, Integer N) {
  if (FUnsortedOrder.size() != size_t(N)) return;
  // The remaining entries keep their order, renumbered without the gaps.
  std::vector<Integer> Taken(size_t(N) + 1, 0);
  for (Integer R = 0; R < N; ++R)
    if (Going[size_t(R)] && FUnsortedOrder[size_t(R)] >= 0 && FUnsortedOrder[size_t(R)] < N)
      Taken[size_t(FUnsortedOrder[size_t(R)]) + 1] = 1;
  std::partial_sum(Taken.begin(), Taken.end(), Taken.begin());
  size_t Out = 0;
  for (Integer R = 0; R < N; ++R)
    if (!Going[size_t(R)]) {
      const Integer V = FUnsortedOrder[size_t(R)];
      FUnsortedOrder[Out++] = V - Taken[size_t(std::clamp(V, 0, N - 1))];
    }
  FUnsortedOrder.resize(Out);
}

void TExtGridSort::RowsReordered(Integer First, Integer Count, const std::vector<Integer>& Full, Integer N) {
  if (FUnsortedOrder.size() == size_t(N)) {
    const std::vector<Integer> Copy = FUnsortedOrder;
    for (Integer R = First; R < First + Count; ++R) FUnsortedOrder[size_t(R)] = Copy[size_t(Full[size_t(R)])];
  }
  if (FTrackedRow >= First && FTrackedRow < First + Count)
    for (Integer R = First; R < First + Count; ++R)
      if (Full[size_t(R)] == FTrackedRow) {
        FTrackedRow = R;
        break;
      }
}

void TExtGridSort::RowsSwapped(Integer ARow1, Integer ARow2, Integer N, bool WholeRows) {
  if (FUnsortedOrder.size() == size_t(N)) std::swap(FUnsortedOrder[size_t(ARow1)], FUnsortedOrder[size_t(ARow2)]);
  if (!WholeRows) return;
  if (FTrackedRow == ARow1) FTrackedRow = ARow2;
  else if (FTrackedRow == ARow2) FTrackedRow = ARow1;
}

// ---------------------------------------------------------------- the grid's side

TSortIndexList* TExtStringGrid::SortIndexes() const { return FSort->SortIndexes(); }
const std::vector<Integer>& TExtStringGrid::UnsortedOrder() const { return FSort->UnsortedOrder(); }
Integer TExtStringGrid::SortTrackedRow() const { return FSort->TrackedRow(); }
Integer TExtStringGrid::CompareCells(Integer ACol, Integer ARow1, Integer ARow2) {
  return FSort->CompareCells(ACol, ARow1, ARow2);
}
Integer TExtStringGrid::CompareRows(Integer ACol, Integer ARow1, Integer ARow2) {
  return FSort->CompareRows(ACol, ARow1, ARow2);
}
Integer TExtStringGrid::CompareRowsIndexed(Integer Depth, Integer ARow1, Integer ARow2) {
  return FSort->CompareRowsIndexed(Depth, ARow1, ARow2);
}
void TExtStringGrid::ResetUnsortedOrder() { FSort->ResetUnsortedOrder(); }
void TExtStringGrid::SortByColumn() { FSort->SortByColumn(); }
void TExtStringGrid::SortByIndexes() { FSort->SortByIndexes(); }
void TExtStringGrid::SortGroups() { FSort->SortGroups(); }
void TExtStringGrid::RestoreUnsortedOrder() { FSort->RestoreUnsortedOrder(); }
void TExtStringGrid::SortKeepsRowsInserted(Integer ARow, Integer Count, Integer OldCount) {
  FSort->RowsInserted(ARow, Count, OldCount);
}
void TExtStringGrid::SortKeepsRowsRemoved(const std::vector<char>& Going, Integer N) { FSort->RowsRemoved(Going, N); }
void TExtStringGrid::SortKeepsRowsReordered(Integer First, Integer Count, const std::vector<Integer>& Full, Integer N) {
  FSort->RowsReordered(First, Count, Full, N);
}
void TExtStringGrid::SortKeepsRowsSwapped(Integer ARow1, Integer ARow2, Integer N, bool WholeRows) {
  FSort->RowsSwapped(ARow1, ARow2, N, WholeRows);
}

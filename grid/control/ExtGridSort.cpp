// Sorting of the grid control: by a column, by a list of columns, within
// groups, and back to the order before sorting. Each row's key is taken once
// (number, date or collation key), an index of the rows is sorted stably and
// then every row moves once to its place with all that belongs to it.
#include "grid/control/ExtGrid.h"

#include "grid/html/GrdHTMLE.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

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

// The keys of one column over a row range, taken once.
struct TColumnKeys {
  Integer Col = 0, First = 0;
  TSortStyle Style = ssAlphabetic;
  std::string Prefix, Suffix;
  std::vector<TKey> Keys;
  bool ByEvent() const { return Style == ssCustom || Style == ssRaw; }
  bool Numeric() const {
    return Style == ssNumeric || Style == ssFinancial || Style == ssDate || Style == ssShortDateEU ||
           Style == ssShortDateUS || Style == ssImages || Style == ssCheckBox;
  }
};

Integer Sign(Integer V) { return V < 0 ? -1 : V > 0 ? 1 : 0; }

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

static TKey CellKey(TExtStringGrid* G, const TColumnKeys& K, Integer ARow) {
  TKey Key;
  if ((K.Style == ssNumeric || K.Style == ssFinancial) && K.Prefix.empty() && K.Suffix.empty() &&
      FormatSettings.DecimalSeparator == '.') {
    const std::string_view V = G->CellView(K.Col, ARow);
    Key.Empty = V.empty();
    if (QuickNumber(V, Key.Num) && (K.Style == ssNumeric || V.find(FormatSettings.ThousandSeparator) == V.npos))
      return Key;
  }
  const std::string T = G->Cells(K.Col, ARow);
  Key.Empty = T.empty();
  switch (K.Style) {
    case ssNumeric: case ssFinancial:
      Key.Failed = !SortNumber(T, K.Prefix, K.Suffix, K.Style == ssFinancial, Key.Num);
      break;
    case ssDate: case ssShortDateEU: case ssShortDateUS: Key.Num = SortDate(K.Style, T); break;
    case ssCheckBox: {
      bool State = false;
      Key.Num = G->GetCellCheckState(K.Col, ARow, State) && State ? 1 : 0;
      break;
    }
    case ssImages: {
      TCellGraphic* Gr = G->RawCellProps(K.Col, ARow) ? G->CellGraphicOf(K.Col, ARow) : nullptr;
      Key.Num = Gr ? Gr->CellIndex() : 0;
      break;
    }
    case ssAlphaNoCase: Key.Text = UpperCase(T); break;
    case ssAnsiAlphaCase: Key.Text = AnsiSortKey(T, true); break;
    case ssAnsiAlphaNoCase: Key.Text = AnsiSortKey(T, false); break;
    case ssUnicode: Key.Text = AnsiSortKey(WideToUtf8(DecodeWideText(T)), false); break;
    case ssHTML: Key.Text = HtmlToPlainText(T); break;
    case ssCustom: case ssRaw: break;
    default: Key.Text = T; break;
  }
  return Key;
}

static Integer CompareKeys(TExtStringGrid* G, const TColumnKeys& K, const TKey& A, const TKey& B, Integer R1,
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
    return Sign(Res);
  }
  if (K.Style == ssRaw) {
    Integer Res = 0;
    if (G->OnRawCompare()) G->OnRawCompare()(G, K.Col, R1, R2, Res);
    return Sign(Res);
  }
  if (K.Numeric()) {
    if (A.Failed && B.Failed) return 0;
    return A.Num < B.Num ? -1 : A.Num > B.Num ? 1 : 0;
  }
  return Sign(A.Text.compare(B.Text));
}

Integer TExtStringGrid::CompareCells(Integer ACol, Integer ARow1, Integer ARow2) {
  TColumnKeys K;
  K.Col = ACol;
  K.Style = ResolveStyle(this, ACol, K.Prefix, K.Suffix);
  return CompareKeys(this, K, CellKey(this, K, ARow1), CellKey(this, K, ARow2), ARow1, ARow2);
}

Integer TExtStringGrid::CompareRows(Integer ACol, Integer ARow1, Integer ARow2) {
  for (Integer C = ACol; C < ColCount(); ++C) {
    const Integer R = CompareCells(C, ARow1, ARow2);
    if (R != 0 || !FSortSettings->Full()) return R;
  }
  return 0;
}

Integer TExtStringGrid::CompareRowsIndexed(Integer Depth, Integer ARow1, Integer ARow2) {
  for (Integer D = Depth; D < FSortIndexes->Count(); ++D) {
    const Integer E = FSortIndexes->Items()[size_t(D)];
    Integer R = CompareCells(TSortIndexList::ColumnOf(E), ARow1, ARow2);
    if (TSortIndexList::Descending(E)) R = -R;
    if (R != 0 || !FSortSettings->Full()) return R;
  }
  return 0;
}

void TExtStringGrid::ResetUnsortedOrder() {
  FUnsortedOrder.resize(size_t(RowCount()));
  std::iota(FUnsortedOrder.begin(), FUnsortedOrder.end(), 0);
}

// The frame of every sort: the order list in step, the first column kept
// with NormalCellsOnly, repainting stopped, the current row tracked; all
// undone on every exit.
template <typename Body>
void TExtStringGrid::SortBracket(Body&& Run) {
  if (FUnsortedOrder.size() != size_t(RowCount())) ResetUnsortedOrder();
  std::vector<std::string> FirstCol;
  const bool KeepFirst = FSortSettings->NormalCellsOnly() && FixedCols() > 0;
  if (KeepFirst)
    for (Integer R = 0; R < RowCount(); ++R) FirstCol.push_back(Cells(0, R));
  const Integer OldRow = Row();
  FTrackedRow = OldRow;
  auto Finish = [&] {
    if (KeepFirst)
      for (Integer R = 0; R < RowCount() && size_t(R) < FirstCol.size(); ++R) SetCells(0, R, FirstCol[size_t(R)]);
    if (FNavigation->MoveRowOnSort() && FTrackedRow >= 0 && FTrackedRow < RowCount())
      FCurrent.Y = FAnchor.Y = FTrackedRow;
    FTrackedRow = -1;
    EndUpdate();
  };
  BeginUpdate();
  try {
    Run();
  } catch (...) {
    Finish();
    throw;
  }
  Finish();
  Invalidate();
}

// Sorts the units starting at the rows of Starts (each unit runs to the next
// start or to End) by the keys of their first rows; the rows of each unit stay together.
static std::vector<Integer> SortedUnits(TExtStringGrid* G, const std::vector<Integer>& Starts, Integer End,
                                        Integer ACol, Integer Depth, bool Indexed) {
  TSortSettings* S = G->SortSettings();
  // The columns that may decide, with their directions.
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
  std::vector<TColumnKeys> Keys(Cols.size());
  for (size_t I = 0; I < Cols.size(); ++I) {
    Keys[I].Col = Cols[I].first;
    if (Keys[I].Col < 0 || Keys[I].Col >= G->ColCount()) continue;
    Keys[I].Style = ResolveStyle(G, Keys[I].Col, Keys[I].Prefix, Keys[I].Suffix);
  }
  // Keys of further columns are taken only when a tie reaches them.
  auto KeyOf = [&](size_t Level, size_t Unit) -> const TKey& {
    TColumnKeys& K = Keys[Level];
    if (K.Keys.empty()) {
      K.Keys.resize(Starts.size());
      for (size_t U = 0; U < Starts.size(); ++U) K.Keys[U] = CellKey(G, K, Starts[U]);
    }
    return K.Keys[Unit];
  };
  // The first column's keys sit in the sorted entries themselves; further
  // columns are looked up only on ties.
  struct TEntry {
    Double Num;
    uint32_t Unit;
    bool Failed, Empty;
  };
  std::vector<TEntry> Entries(Starts.size());
  const bool Decides = !Keys.empty() && Keys[0].Col >= 0 && Keys[0].Col < G->ColCount();
  if (Decides)
    for (size_t U = 0; U < Starts.size(); ++U) {
      const TKey& K = KeyOf(0, U);
      Entries[U] = {K.Num, uint32_t(U), K.Failed, K.Empty};
    }
  else
    for (size_t U = 0; U < Starts.size(); ++U) Entries[U] = {0, uint32_t(U), false, false};
  const bool Blanks = S->IgnoreBlanks();
  const Integer BlankSign = (S->BlankPos() == blFirst ? -1 : 1) * (S->Direction() == sdAscending ? 1 : -1);
  const bool FirstNumeric = Decides && Keys[0].Numeric(), FirstText = Decides && !Keys[0].Numeric() && !Keys[0].ByEvent();
  const Integer FirstDir = Cols.empty() ? 1 : Cols[0].second;
  std::stable_sort(Entries.begin(), Entries.end(), [&](const TEntry& A, const TEntry& B) {
    if (!Decides) return false;
    Integer R = 0;
    if (Blanks && A.Empty != B.Empty) {
      R = A.Empty ? BlankSign : -BlankSign;
    } else if (FirstNumeric) {
      if (!(A.Failed && B.Failed)) R = A.Num < B.Num ? -1 : A.Num > B.Num ? 1 : 0;
    } else if (FirstText) {
      R = Sign(Keys[0].Keys[A.Unit].Text.compare(Keys[0].Keys[B.Unit].Text));
    } else {
      R = CompareKeys(G, Keys[0], KeyOf(0, A.Unit), KeyOf(0, B.Unit), Starts[A.Unit], Starts[B.Unit]);
    }
    if (R != 0) return R * FirstDir < 0;
    for (size_t L = 1; L < Cols.size(); ++L) {
      if (Keys[L].Col < 0 || Keys[L].Col >= G->ColCount()) break;
      R = CompareKeys(G, Keys[L], KeyOf(L, A.Unit), KeyOf(L, B.Unit), Starts[A.Unit], Starts[B.Unit]);
      if (R != 0) return R * Cols[L].second < 0;
    }
    return false;
  });
  std::vector<size_t> Index(Entries.size());
  for (size_t I = 0; I < Entries.size(); ++I) Index[I] = Entries[I].Unit;
  std::vector<Integer> Order;
  Order.reserve(Starts.empty() ? 0 : size_t(End - Starts.front()));
  for (size_t I : Index) {
    const Integer To = I + 1 < Starts.size() ? Starts[I + 1] : End;
    for (Integer R = Starts[I]; R < To; ++R) Order.push_back(R);
  }
  return Order;
}

void TExtStringGrid::SortRowRange(Integer Lo, Integer Hi, Integer Depth, bool Indexed) {
  if (Hi <= Lo) return;
  std::vector<Integer> Starts(static_cast<size_t>(Hi - Lo + 1));
  std::iota(Starts.begin(), Starts.end(), Lo);
  const std::vector<Integer> Order = SortedUnits(this, Starts, Hi + 1, FSortSettings->Column(), Depth, Indexed);
  if (FSortSettings->SingleColumn()) {
    // Only the sort column's cells change places.
    const Integer C = FSortSettings->Column();
    std::vector<std::string> Texts;
    std::vector<TObject*> Objs;
    for (Integer R : Order) {
      Texts.push_back(Cells(C, R));
      Objs.push_back(Objects(C, R));
    }
    std::vector<Integer> Unsorted = FUnsortedOrder;
    for (size_t I = 0; I < Order.size(); ++I) {
      const Integer R = Lo + Integer(I);
      SetCells(C, R, Texts[I]);
      SetObjects(C, R, Objs[I]);
      if (auto* P = dynamic_cast<TCellProperties*>(Objs[I])) P->SetOwnerRow(R);
      if (Unsorted.size() == size_t(RowCount())) FUnsortedOrder[size_t(R)] = Unsorted[size_t(Order[I])];
    }
    return;
  }
  ApplyRowOrder(Lo, Order);
}

void TExtStringGrid::SortByColumn() {
  FSortIndexes->Clear();
  const Integer C = FSortSettings->Column();
  if (C < 0 || C >= ColCount()) return;
  SortBracket([&] { SortRowRange(FixedRows(), RowCount() - FFixedFooters - 1, 0, false); });
}

void TExtStringGrid::SortByIndexes() {
  if (FSortIndexes->Count() == 0) throw EExtGridError("No indexes specified for indexed sort");
  SortBracket([&] { SortRowRange(FixedRows(), RowCount() - FFixedFooters - 1, 0, true); });
}

void TExtStringGrid::SortGroups() {
  const Integer Col = FSortSettings->Column();
  if (Col < 0 || Col >= ColCount()) return;
  SortBracket([&] {
    const Integer Last = RowCount() - FFixedFooters - 1;
    for (Integer C = FixedRows(); C <= Last; ++C) {
      if (!IsNodeRow(C) || NodeContracted(C)) continue;
      const Integer Span = NodeSpanOf(C) > 0 ? NodeSpanOf(C) : NextNodeRow(C) - C;
      const Integer End = Integer(std::min<Int64>(Int64(C) + Span, Last + 1));  // one past the group's last child
      if (Span <= 2) continue;
      // A child node moves together with its own children.
      std::vector<Integer> Starts;
      for (Integer R = C + 1; R < End;) {
        Starts.push_back(R);
        R += IsNodeRow(R) && NodeSpanOf(R) > 0 ? std::min(NodeSpanOf(R), End - R) : 1;
      }
      if (Starts.size() < 2) continue;
      ApplyRowOrder(C + 1, SortedUnits(this, Starts, End, Col, 0, false));
    }
  });
}

void TExtStringGrid::RestoreUnsortedOrder() {
  const Integer N = RowCount();
  if (FUnsortedOrder.size() != size_t(N)) return;
  std::vector<Integer> Order(size_t(N), -1);
  for (Integer R = 0; R < N; ++R) {
    const Integer V = FUnsortedOrder[size_t(R)];
    if (V < 0 || V >= N || Order[size_t(V)] >= 0) return;  // not a permutation: nothing to restore
    Order[size_t(V)] = R;
  }
  BeginUpdate();
  try {
    ApplyRowOrder(0, Order);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  Invalidate();
}

#include "survey/TableFields.h"

#include "survey/Supermath2d.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>

namespace {

bool IsBlank(char C) { return C == ' ' || C == '\t' || C == '\r'; }
bool IsDigit(char C) { return C >= '0' && C <= '9'; }

std::string_view Trimmed(std::string_view S) {
  while (!S.empty() && IsBlank(S.front())) S.remove_prefix(1);
  while (!S.empty() && IsBlank(S.back())) S.remove_suffix(1);
  return S;
}

// Where the quote opened at Open closes (a doubled quote is text), or npos.
size_t ClosingQuote(std::string_view Line, size_t Open) {
  for (size_t I = Open + 1; I < Line.size(); ++I) {
    if (Line[I] != '"') continue;
    if (I + 1 < Line.size() && Line[I + 1] == '"') {
      ++I;
      continue;
    }
    return I;
  }
  return std::string_view::npos;
}

// Calls Visit(Position) for each character of Line outside quoted cells. A
// quote opens a cell only where a cell may begin (at the line's start or
// after a separator of any table, blanks aside) and is closed later in the
// line; any other quote is text ("5'30\"").
template <class F>
void ForEachOutsideQuotes(std::string_view Line, F Visit) {
  bool CellStart = true;
  for (size_t I = 0; I < Line.size(); ++I) {
    const char C = Line[I];
    if (CellStart && C == '"') {
      const size_t Close = ClosingQuote(Line, I);
      if (Close != std::string_view::npos) {
        I = Close;
        CellStart = false;
        continue;
      }
    }
    Visit(I);
    if (C == ',' || C == ';' || C == '\t') CellStart = true;
    else if (!IsBlank(C)) CellStart = false;
  }
}

// The decimal prefixes a metre is written with, in the Latin and Cyrillic
// abbreviations and spelt out, with their factors.
struct TPrefix {
  std::string_view Text;
  Double Factor;
};
constexpr std::array<TPrefix, 10> MetrePrefixes = {{{"", 1},
                                                    {"k", 1e3},
                                                    {"h", 1e2},
                                                    {"da", 1e1},
                                                    {"d", 1e-1},
                                                    {"c", 1e-2},
                                                    {"m", 1e-3},
                                                    {"u", 1e-6},
                                                    {"\xC2\xB5", 1e-6},
                                                    {"n", 1e-9}}};
// "", к, д, с, м, мк before м.
constexpr std::array<TPrefix, 6> CyrillicMetrePrefixes = {
    {{"", 1}, {"\xD0\xBA", 1e3}, {"\xD0\xB4", 1e-1}, {"\xD1\x81", 1e-2}, {"\xD0\xBC", 1e-3}, {"\xD0\xBC\xD0\xBA", 1e-6}}};
constexpr std::array<TPrefix, 8> SpeltPrefixes = {{{"", 1},
                                                   {"kilo", 1e3},
                                                   {"hecto", 1e2},
                                                   {"deca", 1e1},
                                                   {"deci", 1e-1},
                                                   {"centi", 1e-2},
                                                   {"milli", 1e-3},
                                                   {"micro", 1e-6}}};
constexpr std::array<std::string_view, 4> SpeltMetres = {"metre", "metres", "meter", "meters"};
// Other lengths, abbreviated, singular and plural, and the units of an
// angle (no length: 0).
constexpr Double Foot = 0.3048;
constexpr std::array<TPrefix, 26> OtherUnits = {{{"ft", Foot},
                                                 {"foot", Foot},
                                                 {"feet", Foot},
                                                 {"\xD1\x84\xD1\x82", Foot},  // фт
                                                 {"usft", 1200.0 / 3937.0},
                                                 {"ftus", 1200.0 / 3937.0},
                                                 {"in", 0.0254},
                                                 {"inch", 0.0254},
                                                 {"inches", 0.0254},
                                                 {"yd", 0.9144},
                                                 {"yds", 0.9144},
                                                 {"yard", 0.9144},
                                                 {"yards", 0.9144},
                                                 {"mi", 1609.344},
                                                 {"mile", 1609.344},
                                                 {"miles", 1609.344},
                                                 {"\xC2\xB0", 0},
                                                 {"deg", 0},
                                                 {"degs", 0},
                                                 {"degree", 0},
                                                 {"degrees", 0},
                                                 {"grad", 0},
                                                 {"grads", 0},
                                                 {"gon", 0},
                                                 {"rad", 0},
                                                 {"radians", 0}}};

std::string LowerAscii(std::string_view S) {
  std::string L(S);
  for (char& C : L) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
  return L;
}

// Cyrillic capitals of the metre's letters (М, К, Д, С) in lower case.
std::string LowerUnit(std::string_view S) {
  std::string L = LowerAscii(S);
  for (size_t I = 0; I + 1 < L.size(); ++I)
    if (L[I] == '\xD0') {
      const unsigned char B = static_cast<unsigned char>(L[I + 1]);
      if (B == 0x9C || B == 0x9A || B == 0x94) L[I + 1] = static_cast<char>(B + 0x20);          // М К Д
      else if (B == 0xA1) { L[I] = '\xD1'; L[I + 1] = '\x81'; }                                  // С
      else if (B == 0xA4) { L[I] = '\xD1'; L[I + 1] = '\x84'; }                                  // Ф
      else if (B == 0xA2) { L[I] = '\xD1'; L[I + 1] = '\x82'; }                                  // Т
    }
  if (!L.empty() && L.back() == '.') L.pop_back();
  return L;
}

bool EndsWith(std::string_view S, std::string_view End) {
  return S.size() >= End.size() && S.substr(S.size() - End.size()) == End;
}

}  // namespace

void SplitTableCells(std::string_view Line, char Separator, std::vector<std::string>& Cells) {
  Cells.clear();
  size_t I = 0;
  for (;;) {
    while (I < Line.size() && IsBlank(Line[I]) && Line[I] != Separator) ++I;
    std::string Cell;
    size_t Close = std::string_view::npos;
    if (I < Line.size() && Line[I] == '"') Close = ClosingQuote(Line, I);
    if (Close != std::string_view::npos) {
      for (size_t J = I + 1; J < Close; ++J) {
        Cell += Line[J];
        if (Line[J] == '"') ++J;  // a doubled quote
      }
      I = Close + 1;
    }
    // Unquoted text, or what follows a closing quote, up to the separator.
    const size_t End = std::min(Line.find(Separator, I), Line.size());
    Cell += Trimmed(Line.substr(I, End - I));
    if (Close == std::string_view::npos) Cell = std::string(Trimmed(Cell));
    Cells.push_back(std::move(Cell));
    if (End >= Line.size()) break;
    I = End + 1;
  }
}

bool HoldsOutsideQuotes(std::string_view Line, char C) {
  bool Holds = false;
  ForEachOutsideQuotes(Line, [&](size_t I) { Holds = Holds || Line[I] == C; });
  return Holds;
}

bool CommasSeparate(std::string_view Line, const std::vector<size_t>& CommaCells) {
  Line = Trimmed(Line);
  bool Comma = false, Blank = false, Point = false, DecimalComma = false;
  ForEachOutsideQuotes(Line, [&](size_t I) {
    const char C = Line[I];
    Comma = Comma || C == ',';
    Blank = Blank || IsBlank(C);
    Point = Point || C == '.';
    DecimalComma = DecimalComma || (C == ',' && I > 0 && I + 1 < Line.size() && IsDigit(Line[I - 1]) && IsDigit(Line[I + 1]));
  });
  if (!Comma) return false;
  if (!Blank || Point || !DecimalComma) return true;
  if (CommaCells.empty()) return false;
  std::vector<std::string> Cells;
  SplitTableCells(Line, ',', Cells);
  return std::find(CommaCells.begin(), CommaCells.end(), Cells.size()) != CommaCells.end();
}

char TableSeparator(const std::vector<std::string_view>& Lines) {
  // For each candidate: how many lines of numbers split at it into each
  // count of cells. The count most lines share tells a table's separator
  // from a character that a note or a decimal happens to hold.
  const char Candidates[] = {';', '\t', ','};
  std::map<size_t, size_t> Counts[3];
  size_t NumberLines = 0;
  std::vector<std::string> Cells;
  for (std::string_view Line : Lines) {
    if (std::none_of(Line.begin(), Line.end(), IsDigit)) continue;
    ++NumberLines;
    for (size_t K = 0; K < 3; ++K) {
      if (!HoldsOutsideQuotes(Line, Candidates[K])) continue;
      SplitTableCells(Line, Candidates[K], Cells);
      ++Counts[K][Cells.size()];
    }
  }
  char Best = ' ';
  size_t BestLines = 0;
  for (size_t K = 0; K < 3; ++K) {
    size_t Holding = 0, Shared = 0;
    for (const auto& [Size, Count] : Counts[K]) {
      Holding += Count;
      Shared = std::max(Shared, Count);
    }
    // A separator is held by most lines of numbers: a ";" in a note or two
    // separates nothing.
    if (Holding * 2 <= NumberLines) continue;
    // Tabs also align the columns of a table of blanks: only a table whose
    // every line with tabs splits the same at them is separated by tabs.
    if (Candidates[K] == '\t' && (Counts[K].size() != 1 || Counts[K].begin()->first < 2)) continue;
    if (Shared > BestLines) {
      Best = Candidates[K];
      BestLines = Shared;
    }
  }
  return Best;
}

bool IsUnitWord(std::string_view Text) { return UnitLength(Text) != NoDataValue; }

Double UnitLength(std::string_view Unit) {
  if (Unit.empty() || Unit.size() > 16) return NoDataValue;
  const std::string W = LowerUnit(Unit);
  if (W.empty()) return NoDataValue;
  for (const TPrefix& P : MetrePrefixes)
    if (W.size() == P.Text.size() + 1 && W.back() == 'm' && W.compare(0, P.Text.size(), P.Text) == 0) return P.Factor;
  for (const TPrefix& P : CyrillicMetrePrefixes)
    if (W.size() == P.Text.size() + 2 && EndsWith(W, "\xD0\xBC") && W.compare(0, P.Text.size(), P.Text) == 0)
      return P.Factor;
  for (const TPrefix& P : SpeltPrefixes)
    for (std::string_view M : SpeltMetres)
      if (W.size() == P.Text.size() + M.size() && W.compare(0, P.Text.size(), P.Text) == 0 && EndsWith(W, M))
        return P.Factor;
  for (const TPrefix& U : OtherUnits)
    if (W == U.Text) return U.Factor;
  return NoDataValue;
}

bool IsMetreUnit(std::string_view Unit) { return UnitLength(Unit) == 1; }

TMeasure ReadMeasure(std::string_view Text) {
  TMeasure M;
  Text = Trimmed(Text);
  if (Text.empty()) {
    M.Kind = TMeasure::Missing;
    return M;
  }
  if (TryTextToNumber(Text, M.Value)) {
    M.Kind = TMeasure::Number;
    return M;
  }
  // The unit is what follows the number's last digit; blanks may part them.
  size_t Digit = Text.size();
  while (Digit > 0 && !IsDigit(Text[Digit - 1])) --Digit;
  if (Digit == 0 || Digit == Text.size()) return M;
  // A point after the digits belongs to the number ("100.m" is rare, "100 m." an abbreviation).
  size_t UnitStart = Digit;
  while (UnitStart < Text.size() && (IsBlank(Text[UnitStart]) || Text[UnitStart] == '.')) ++UnitStart;
  const std::string_view Unit = Text.substr(UnitStart);
  if (!IsUnitWord(Unit) || !TryTextToNumber(Text.substr(0, UnitStart), M.Value)) return M;
  M.Kind = TMeasure::Number;
  M.Unit = std::string(Unit);
  return M;
}

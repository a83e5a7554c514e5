// The import wizard: a table in a grid, a role and a unit per column, and the
// survey data file written from the marked rows.
#include "app/expdata.h"

#include "grid/control/ExtGrid.h"
#include "grid/editors/GridEditControls.h"
#include "survey/Supermath2d.h"
#include "survey/TableFields.h"
#include "survey/Utm.h"

#include "platform/classes/Streams.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/TextFile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <numbers>
#include <unordered_map>

Texpdfrm* expdfrm = nullptr;

namespace {

// UtmZone while no point of a set has been converted: the first one chooses.
constexpr Integer ZoneNotChosen = -10000;
constexpr Double MetresPerFoot = 0.3048;
// A text table takes at most this many columns (as spreadsheets), and at
// most as many cells as the larger of this count and the file's bytes.
constexpr size_t MaxImportColumns = 16384;
constexpr size_t MinImportCells = 5000000;

const std::vector<std::string> RoleNames = {"None", "ProfPos", "X/Longitude", "Y/Latitude",
                                            "Z",    "data",    "station",     "line"};
const std::vector<std::string> LengthUnits = {"m", "km", "ft"};
const std::vector<std::string> CoordinateUnits = {"m", "km", "ft", "radian", "degree"};

// A length in unit Unit (index into LengthUnits) in metres.
Double Metres(Double Value, Integer Unit) {
  switch (Unit) {
    case 1: return Value * 1000.0;
    case 2: return Value * MetresPerFoot;
    default: return Value;
  }
}

// A length cell's number in its column's unit (index Unit into
// LengthUnits). A unit written in the cell, joined or apart ("500010 m",
// "12ft"), must be the column's own: one of another scale gives no number,
// and Foreign says so.
Double LengthCell(std::string_view Text, Integer Unit, bool& Foreign) {
  Foreign = false;
  const Double V = TextToNumber(Text);
  if (V != NoDataValue || Text.empty()) return V;
  const TMeasure M = ReadMeasure(Text);
  if (M.Kind != TMeasure::Number || M.Unit.empty() || !std::isfinite(M.Value)) return NoDataValue;
  if (UnitLength(M.Unit) != Metres(1.0, Unit)) {
    Foreign = true;
    return NoDataValue;
  }
  return M.Value;
}

bool IsBlank(char C) { return C == ' ' || C == '\t'; }

std::string_view Trimmed(std::string_view S) {
  while (!S.empty() && IsBlank(S.front())) S.remove_prefix(1);
  while (!S.empty() && (IsBlank(S.back()) || S.back() == '\r')) S.remove_suffix(1);
  return S;
}

// How a text table separates its cells, found from all its lines (see
// TableSeparator); with commas, the cell counts of its comma lines without
// blanks, which tell a comma line holding a blank ("3,TREE 7,5,6") from
// one of decimal commas.
struct TTableLayout {
  char Separator = ' ';
  std::vector<size_t> CommaCells;
};

// The words of one table line as the layout splits it: at the table's one
// separator (a quoted cell whole), or at blanks in a line without it, a
// word's enclosing quotes dropped.
void SplitWords(std::string_view Line, const TTableLayout& Layout, std::vector<std::string>& Words) {
  Words.clear();
  const bool Cells = Layout.Separator == ','   ? CommasSeparate(Line, Layout.CommaCells)
                     : Layout.Separator != ' ' ? HoldsOutsideQuotes(Line, Layout.Separator)
                                               : false;
  if (Cells) {
    SplitTableCells(Line, Layout.Separator, Words);
    return;
  }
  size_t I = 0;
  while (I < Line.size()) {
    while (I < Line.size() && (IsBlank(Line[I]) || Line[I] == '\r')) ++I;
    const size_t Start = I;
    while (I < Line.size() && !IsBlank(Line[I]) && Line[I] != '\r') ++I;
    if (I > Start) Words.emplace_back(Line.substr(Start, I - Start));
  }
  for (std::string& W : Words)
    if (W.size() >= 2 && W.front() == '"' && W.back() == '"') W = W.substr(1, W.size() - 2);
}

// The lines of Text (ended by CR LF, LF or a lone CR, as older
// spreadsheets write them), each passed to Visit with its 1-based number.
template <class F>
void ForEachLine(const std::string& Text, F Visit) {
  Integer LineNumber = 0;
  for (size_t Pos = 0; Pos < Text.size();) {
    size_t End = Text.find_first_of("\r\n", Pos);
    if (End == std::string::npos) End = Text.size();
    const std::string_view Line(Text.data() + Pos, End - Pos);
    Pos = End + (End + 1 < Text.size() && Text[End] == '\r' && Text[End + 1] == '\n' ? 2 : 1);
    Visit(Line, ++LineNumber);
  }
}

// True when the line holds a number, read as the table's words are split.
bool HoldsNumber(std::string_view Line) {
  std::string S(Line);
  std::replace(S.begin(), S.end(), ';', ' ');
  if (!TextToDoubleArray(S, 0).empty()) return true;
  std::replace(S.begin(), S.end(), ',', ' ');
  return !TextToDoubleArray(S, 0).empty();
}

TTableLayout LayoutOf(const std::string& Text) {
  TTableLayout Layout;
  std::vector<std::string_view> Lines;
  std::vector<std::string> Cells;
  ForEachLine(Text, [&](std::string_view Line, Integer) {
    Lines.push_back(Line);
    if (Line.find_first_of(" \t") != std::string_view::npos || !HoldsOutsideQuotes(Line, ',')) return;
    SplitTableCells(Line, ',', Cells);
    if (std::find(Layout.CommaCells.begin(), Layout.CommaCells.end(), Cells.size()) == Layout.CommaCells.end())
      Layout.CommaCells.push_back(Cells.size());
  });
  Layout.Separator = TableSeparator(Lines);
  return Layout;
}

// Line and station texts as the survey reader takes them: numbers as they
// stand, an empty text "*". A column holding no number at all (names like
// "M1" or "Lab", which cannot be taken for anything but a line) is numbered
// 1, 2, ... in order of first appearance. In a column of numbers, a text
// that is none is a name only where WordsAsNames: otherwise (stations) it is
// the missing number "*", which the survey reader puts at the end of its
// line, so that one word keeps the other numbers as they are. The texts are
// views of the grid's cells, which do not change while a file is written.
class TNameNumbers {
public:
  explicit TNameNumbers(bool WordsAsNames) : FWordsAsNames(WordsAsNames) {}
  void Scan(std::string_view Text, Integer Row) {
    Text = Trimmed(Text);
    if (Text.empty()) return;
    FNumbers.try_emplace(Text, Integer(FNumbers.size()) + 1);
    if (TextToNumber(Text) != NoDataValue) {
      FAnyNumber = true;
    } else if (FWords++ == 0) {
      FFirstWord = std::string(Text);
      FFirstWordRow = Row;
    }
  }
  // Whether every text is numbered by first appearance.
  bool Numbered() const { return FWords > 0 && (FWordsAsNames || !FAnyNumber); }
  // The rows whose text, no number, is written "*" (their count, the first
  // row and its text).
  Integer Missing() const { return Numbered() ? 0 : FWords; }
  Integer FirstWordRow() const { return FFirstWordRow; }
  const std::string& FirstWord() const { return FFirstWord; }
  std::string Text(std::string_view Cell) const {
    Cell = Trimmed(Cell);
    if (Cell.empty()) return "*";
    if (!Numbered()) return TextToNumber(Cell) == NoDataValue ? std::string("*") : std::string(Cell);
    auto It = FNumbers.find(Cell);
    return It == FNumbers.end() ? std::string("*") : std::to_string(It->second);
  }

private:
  bool FWordsAsNames;
  bool FAnyNumber = false;
  Integer FWords = 0, FFirstWordRow = 0;
  std::string FFirstWord;
  std::unordered_map<std::string_view, Integer> FNumbers;
};

}  // namespace

// ---- Roles and units ---------------------------------------------------------------

const std::string& ImportRoleName(Integer Role) {
  if (Role < 0 || Role >= ImportRoleCount) throw ERangeError("column role " + std::to_string(Role) + " outside 0..7");
  return RoleNames[size_t(Role)];
}

const std::vector<std::string>& ImportRoleUnits(Integer Role) {
  static const std::vector<std::string> None, Data = {"lin", "log"}, Station = {"none", ""}, Line = {"none"};
  switch (Role) {
    case irProfPos:
    case irZ: return LengthUnits;
    case irX:
    case irY: return CoordinateUnits;
    case irData: return Data;
    case irStation: return Station;
    case irLine: return Line;
    default: return None;
  }
}

Integer ImportRoleOf(std::string_view Text) {
  for (Integer R = 0; R < ImportRoleCount; ++R)
    if (RoleNames[size_t(R)] == Text) return R;
  return irNone;
}

// ---- Coordinates -------------------------------------------------------------------

Double DegreesFromText(std::string_view Text) {
  Text = Trimmed(Text);
  const Double Plain = TextToNumber(Text);
  if (Plain != NoDataValue) return Plain;
  std::string S(Text);
  if (S.find(':') != std::string::npos) {
    std::replace(S.begin(), S.end(), ':', ' ');
  } else {
    Integer Dots = 0;
    for (char& C : S)
      if (C == '.' && Dots < 2) {
        C = ' ';
        ++Dots;
      }
  }
  const arofstrM Words = TextToStringArray(S, 0);
  if (Words.size() != 3) return NoDataValue;
  Double Parts[3];
  for (size_t I = 0; I < 3; ++I) {
    Parts[I] = TextToNumber(Words[I]);
    if (Parts[I] == NoDataValue) return NoDataValue;
  }
  if (Parts[1] < 0 || Parts[2] < 0) return NoDataValue;
  const Double Magnitude = std::fabs(Parts[0]) + Parts[1] / 60.0 + Parts[2] / 3600.0;
  return !Text.empty() && Text.front() == '-' ? -Magnitude : Magnitude;
}

bool GeoToUTM(Double Longitude, Double Latitude, Double& Easting, Double& Northing) {
  if (!(Latitude >= UtmMinLatitude && Latitude <= UtmMaxLatitude)) return false;
  if (!(Longitude >= UtmMinLongitude && Longitude <= UtmMaxLongitude)) return false;
  Integer Zone;
  bool South;
  if (UtmZone == ZoneNotChosen) {
    Zone = UtmZoneOf(Latitude, Longitude);
    South = Latitude < 0;
  } else {
    Zone = std::abs(UtmZone);
    South = UtmZone < 0;
  }
  LatLongToUTMInZone(Latitude, Longitude, Zone, South, Easting, Northing);
  UtmZone = South ? -Zone : Zone;
  return true;
}

void ConvertCoordinates(std::string_view LatText, std::string_view LonText, Integer Mode, Double& Easting,
                        Double& Northing) {
  Easting = Northing = NoDataValue;
  Double Lat, Lon;
  if (Mode == CoordRadian) {
    Lat = TextToNumber(Trimmed(LatText));
    Lon = TextToNumber(Trimmed(LonText));
    if (Lat == NoDataValue || Lon == NoDataValue) return;
    Lat *= 180.0 / std::numbers::pi;
    Lon *= 180.0 / std::numbers::pi;
  } else {
    Lat = DegreesFromText(LatText);
    Lon = DegreesFromText(LonText);
    if (Lat == NoDataValue || Lon == NoDataValue) return;
  }
  Double E, N;
  if (!GeoToUTM(Lon, Lat, E, N)) return;
  Easting = E;
  Northing = N;
}

std::string ExactNumberText(Double Value) {
  if (Value == NoDataValue || !std::isfinite(Value)) return "*";
  if (Value == 0) return "0";  // no "-0"
  // Plain decimals where they stay short, as survey files are usually
  // written; the exponent form only for very large or small magnitudes.
  char Buffer[400];
  const Double Magnitude = std::fabs(Value);
  const auto R = Magnitude >= 1e-6 && Magnitude < 1e17
                     ? std::to_chars(Buffer, Buffer + sizeof Buffer, Value, std::chars_format::fixed)
                     : std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
  return std::string(Buffer, R.ptr);
}

std::string NotesInTableRows(const std::string& Notes, const std::vector<Integer>& RowOfLine) {
  // "line N" where the reader names a line of the file: "(first: line N)",
  // "in line N", and "Line N" opening a note. Survey lines are named in
  // quotes and never follow these words.
  std::string Out;
  size_t Pos = 0;
  for (;;) {
    const size_t At = Notes.find("ine ", Pos);
    if (At == std::string::npos) break;
    size_t End = At + 4, Line = 0;
    while (End < Notes.size() && std::isdigit(static_cast<unsigned char>(Notes[End])) && Line <= RowOfLine.size())
      Line = Line * 10 + size_t(Notes[End++] - '0');
    const bool Whole = End > At + 4 && (End == Notes.size() || !std::isalnum(static_cast<unsigned char>(Notes[End])));
    bool Opens = false, Follows = false;
    if (At >= 1) {
      const size_t Word = At - 1;
      Opens = Notes[Word] == 'L' && (Word == 0 || Notes[Word - 1] == '\n');
      Follows = Notes[Word] == 'l' && ((Word >= 7 && Notes.compare(Word - 7, 7, "first: ") == 0) ||
                                       (Word >= 3 && Notes.compare(Word - 3, 3, "in ") == 0));
    }
    if (!Whole || (!Opens && !Follows) || Line < 1 || Line > RowOfLine.size() || RowOfLine[Line - 1] <= 0) {
      Out.append(Notes, Pos, At + 4 - Pos);
      Pos = At + 4;
      continue;
    }
    Out.append(Notes, Pos, At - 1 - Pos);
    Out += (Opens ? "Table row " : "table row ") + std::to_string(RowOfLine[Line - 1]);
    Pos = End;
  }
  Out.append(Notes, Pos, std::string::npos);
  return Out;
}

// ---- The form ----------------------------------------------------------------------

Texpdfrm::Texpdfrm(TComponent* AOwner) : TForm(AOwner) {}

void Texpdfrm::Publish(TPublisher<Texpdfrm>& P) {
  P.Field("Panel1", &Texpdfrm::Panel1);
  P.Field("SpeedButton1", &Texpdfrm::SpeedButton1);
  P.Field("SpeedButton2", &Texpdfrm::SpeedButton2);
  P.Field("SpeedButton3", &Texpdfrm::SpeedButton3);
  P.Field("SpeedButton4", &Texpdfrm::SpeedButton4);
  P.Field("ExtStringGrid1", &Texpdfrm::ExtStringGrid1);
  P.Method("SpeedButton1Click", &Texpdfrm::SpeedButton1Click);
  P.Method("SpeedButton2Click", &Texpdfrm::SpeedButton2Click);
  P.Method("SpeedButton3Click", &Texpdfrm::SpeedButton3Click);
  P.Method("SpeedButton4Click", &Texpdfrm::SpeedButton4Click);
  P.Method("FormKeyDown", &Texpdfrm::FormKeyDown);
  P.Method("ExtStringGrid1CanEditCell", &Texpdfrm::ExtStringGrid1CanEditCell);
  P.Method("ExtStringGrid1GetCellColor", &Texpdfrm::ExtStringGrid1GetCellColor);
  P.Method("ExtStringGrid1GetEditorType", &Texpdfrm::ExtStringGrid1GetEditorType);
  P.Method("ExtStringGrid1CellValidate", &Texpdfrm::ExtStringGrid1CellValidate);
  P.Method("ExtStringGrid1MouseDown", &Texpdfrm::ExtStringGrid1MouseDown);
  P.Method("ExtStringGrid1ComboChange", &Texpdfrm::ExtStringGrid1ComboChange);
  P.Method("ExtStringGrid1GridHint", &Texpdfrm::ExtStringGrid1GridHint);
}

std::string Texpdfrm::DataFileName() { return ExtractFilePath(Application->ExeName()) + "tmp.dat"; }

void Texpdfrm::ResetGrid() {
  TExtStringGrid* G = ExtStringGrid1;
  FSheetNote.clear();
  // An editor left open by the table before (a unit list) belongs to it.
  if (G->EditCombo() && G->EditCombo()->Visible()) G->HideControlEditor();
  if (G->EditorMode()) G->HideEditor();
  G->ClearAllCells();
  G->SetRowCount(2);
  G->SetColCount(3);
  G->SetCells(0, 0, "N");
}

void Texpdfrm::LabelGrid() {
  TExtStringGrid* G = ExtStringGrid1;
  G->SetCells(0, RoleRow, "Type");
  G->SetCells(0, UnitRow, "Units");
  for (Integer R = FirstDataRow; R < G->RowCount(); ++R) G->SetCells(0, R, std::to_string(R - FirstDataRow + 1));
  for (Integer C = 1; C < G->ColCount(); ++C) {
    G->SetCells(C, RoleRow, ImportRoleName(irNone));
    G->SetCells(C, UnitRow, "");
  }
}

void Texpdfrm::LoadWorkbook(const std::string& FileName) {
  TExtStringGrid* G = ExtStringGrid1;
  ResetGrid();
  G->SetFixedCols(0);
  TScopeGuard Fixed([G] {
    if (G->ColCount() > 1) G->SetFixedCols(1);
  });
  G->ImportExcelWorkbook(FileName);
  // A sheet too large for the grid: the user hears what was left out.
  if (!G->ImportNote().empty()) ShowMessage(G->ImportNote());
  // Only one sheet is read: the others that hold cells are named with what
  // the import says.
  const std::vector<std::string>& Unread = G->UnreadSheets();
  if (!Unread.empty()) {
    FSheetNote = "Only the sheet \"" + G->ImportedSheet() + "\" was read; the sheet" + (Unread.size() == 1 ? " " : "s ");
    for (size_t I = 0; I < Unread.size(); ++I)
      FSheetNote += (I == 0 ? "" : I + 1 == Unread.size() ? " and " : ", ") + ("\"" + Unread[I] + "\"");
    FSheetNote += std::string(Unread.size() == 1 ? " was" : " were") + " left unread.\n";
  }
  G->InsertCols(0, 1);
  G->InsertRows(0, 2);
  LabelGrid();
  FStartRow = FirstNumberRow();
  FEndRow = G->RowCount() - 1;
}

void Texpdfrm::LoadTextTable(const std::string& FileName) {
  TExtStringGrid* G = ExtStringGrid1;
  ResetGrid();
  const std::string Text = ReadAllText(FileName);
  // Every line of at least two words becomes a row, header lines included:
  // the user leaves them out with "Start".
  const TTableLayout Layout = LayoutOf(Text);
  std::vector<std::string> Cells, Words;
  std::vector<size_t> RowStarts;
  size_t MaxWords = 0;
  bool AnyNumber = false;
  ForEachLine(Text, [&](std::string_view Line, Integer LineNumber) {
    if (!AnyNumber) AnyNumber = HoldsNumber(Line);
    SplitWords(Line, Layout, Words);
    // Empty cells hold their columns, but count as no word.
    if (std::count_if(Words.begin(), Words.end(), [](const std::string& W) { return !W.empty(); }) < 2) return;
    // Bounded by what the grid can hold: a line of millions of words would
    // make as many columns.
    if (Words.size() > MaxImportColumns)
      throw EConvertError(FileName + ", line " + std::to_string(LineNumber) + ": " + std::to_string(Words.size()) +
                          " words; the import takes at most " + std::to_string(MaxImportColumns) + " columns");
    if ((RowStarts.size() + 1) * (std::max(MaxWords, Words.size()) + 1) > std::max<size_t>(MinImportCells, Text.size()))
      throw EConvertError(FileName + ", line " + std::to_string(LineNumber) + ": " +
                          std::to_string(RowStarts.size() + 1) + " rows of up to " +
                          std::to_string(std::max(MaxWords, Words.size())) +
                          " words; the import of this file takes at most " +
                          std::to_string(std::max<size_t>(MinImportCells, Text.size())) + " cells");
    RowStarts.push_back(Cells.size());
    Cells.insert(Cells.end(), std::make_move_iterator(Words.begin()), std::make_move_iterator(Words.end()));
    MaxWords = std::max(MaxWords, Words.size());
  });
  // No number, or no line of two words: nothing to import.
  if (!AnyNumber || RowStarts.empty()) return;
  RowStarts.push_back(Cells.size());
  const Integer Lines = Integer(RowStarts.size()) - 1;
  G->BeginUpdate();
  TScopeGuard Done([G] { G->EndUpdate(); });
  G->SetColCount(Integer(MaxWords) + 1);
  G->SetRowCount(std::max(Lines + 3, G->RowCount()));
  G->ClearAllCells();
  LabelGrid();
  for (Integer L = 0; L < Lines; ++L)
    for (size_t I = RowStarts[size_t(L)]; I < RowStarts[size_t(L) + 1]; ++I)
      G->SetCells(Integer(I - RowStarts[size_t(L)]) + 1, FirstDataRow + L, Cells[I]);
  FEndRow = FirstDataRow + Lines - 1;
  FStartRow = FirstNumberRow();
}

Integer Texpdfrm::FirstNumberRow() const {
  // Header lines name the columns: a row is data once one of its cells is a
  // number. A table without any number starts at its first row.
  const TExtStringGrid* G = ExtStringGrid1;
  for (Integer R = FirstDataRow; R < G->RowCount(); ++R)
    for (Integer C = 1; C < G->ColCount(); ++C) {
      const std::string_view Text = Trimmed(G->CellView(C, R));
      if (!Text.empty() && TextToNumber(Text) != NoDataValue) return R;
    }
  return FirstDataRow;
}

Integer Texpdfrm::ColumnRole(Integer ACol) const { return ImportRoleOf(ExtStringGrid1->Cells(ACol, RoleRow)); }

Integer Texpdfrm::ColumnUnit(Integer ACol) const {
  const std::vector<std::string>& Units = ImportRoleUnits(ColumnRole(ACol));
  auto It = std::find(Units.begin(), Units.end(), ExtStringGrid1->Cells(ACol, UnitRow));
  return It == Units.end() ? -1 : Integer(It - Units.begin());
}

bool Texpdfrm::WriteDataFile() { return WriteDataFile(DataFileName()); }

bool Texpdfrm::WriteDataFile(const std::string& FileName) {
  TExtStringGrid* G = ExtStringGrid1;
  FWriteNotes.clear();
  // The last column of each role, and its unit.
  Integer Col[ImportRoleCount], Unit[ImportRoleCount];
  std::fill(std::begin(Col), std::end(Col), -1);
  std::fill(std::begin(Unit), std::end(Unit), -1);
  for (Integer C = 1; C < G->ColCount(); ++C) {
    const Integer Role = ColumnRole(C);
    if (Role == irNone) continue;
    Col[Role] = C;
    Unit[Role] = ColumnUnit(C);
  }
  std::string Missing;
  if (Col[irX] < 0) Missing += "no \"X/Longitude\" column; ";
  if (Col[irY] < 0) Missing += "no \"Y/Latitude\" column; ";
  if (Col[irData] < 0) Missing += "no \"data\" column; ";
  if (Missing.empty() && Unit[irX] != Unit[irY]) Missing += "X and Y have different units; ";
  if (Missing.empty() && Unit[irX] < 0) Missing += "X and Y have no unit; ";
  if (!Missing.empty()) {
    FWriteNotes = "Nothing was written: " + Missing.substr(0, Missing.size() - 2) + ".";
    return false;
  }
  const Integer XUnit = Unit[irX];
  const bool Geographic = XUnit == CoordRadian || XUnit == CoordDegree;
  const Integer First = FStartRow < 0 ? G->Row() : FStartRow;
  const Integer Last = FEndRow < 0 ? G->RowCount() - 1 : std::min(FEndRow, G->RowCount() - 1);
  auto Cell = [G](Integer C, Integer R) { return C < 0 ? std::string_view() : Trimmed(G->CellView(C, R)); };

  TNameNumbers LineNames(true), StationNames(false);
  const Integer StationCol = Col[irStation] >= 0 ? Col[irStation] : Col[irProfPos];
  for (Integer R = First; R <= Last; ++R) {
    if (Col[irLine] >= 0) LineNames.Scan(Cell(Col[irLine], R), R);
    if (StationCol >= 0) StationNames.Scan(Cell(StationCol, R), R);
  }

  // The zone of the converted points stays only with a file written; any
  // other way out (nothing to write, a failed write) gives the old one back.
  const Integer OldZone = UtmZone;
  UtmZone = ZoneNotChosen;
  bool Converted = false, Written = false;
  TScopeGuard Zone([&] {
    if (!Converted || !Written) UtmZone = OldZone;
  });

  std::string Out;
  for (const auto& [Role, Word] : {std::pair{irLine, "line"}, std::pair{irStation, "station"}, std::pair{irX, "east"},
                                  std::pair{irY, "north"}, std::pair{irZ, "elevation"}, std::pair{irData, "data_user"}}) {
    const bool Present = Role == irStation ? StationCol >= 0 : Col[Role] >= 0;
    if (Present) Out.append(Word).push_back(' ');
  }
  Out += "\r\n";

  Integer Rows = 0, Empty = 0;
  // The written file's lines by the table row each came from (its header 0).
  FWrittenRows.assign(1, 0);
  std::map<std::string, std::pair<Integer, Integer>> Skipped;  // reason -> count, first row
  Integer NoZ = 0, FirstNoZ = 0, ForeignZ = 0, FirstForeignZ = 0;
  auto Skip = [&Skipped](const char* Why, Integer R) {
    auto [It, New] = Skipped.try_emplace(Why, 0, R);
    ++It->second.first;
  };
  for (Integer R = First; R <= Last; ++R) {
    bool Blank = true;
    for (Integer C = 1; C < G->ColCount() && Blank; ++C) Blank = Cell(C, R).empty();
    if (Blank) {
      ++Empty;
      continue;
    }
    std::string Row;
    if (Col[irLine] >= 0) Row.append(LineNames.Text(Cell(Col[irLine], R))).push_back(' ');
    if (StationCol >= 0) Row.append(StationNames.Text(Cell(StationCol, R))).push_back(' ');
    const std::string_view XText = Cell(Col[irX], R), YText = Cell(Col[irY], R);
    bool XForeign = false, YForeign = false;
    Double X = Geographic ? TextToNumber(XText) : LengthCell(XText, XUnit, XForeign);
    Double Y = Geographic ? TextToNumber(YText) : LengthCell(YText, XUnit, YForeign);
    if ((X == NoDataValue || Y == NoDataValue) && XUnit != CoordDegree) {
      Skip(XForeign || YForeign ? "X or Y is written in another unit than its column's" : "X or Y is empty or no number", R);
      continue;
    }
    if (Geographic) {
      const Integer Before = UtmZone;
      ConvertCoordinates(YText, XText, XUnit, X, Y);
      if (UtmZone != Before) Converted = true;
    } else {
      X = Metres(X, XUnit);
      Y = Metres(Y, XUnit);
    }
    if (X == NoDataValue && Col[irProfPos] < 0) {
      Skip(Geographic ? "no latitude and longitude in -80..84 and -180..360 degrees" : "no X", R);
      continue;
    }
    const Double Value = TextToNumber(Cell(Col[irData], R));
    if (Value == NoDataValue) {
      Skip("the data value is empty or no number", R);
      continue;
    }
    Row.append(ExactNumberText(X)).push_back(' ');
    Row.append(ExactNumberText(Y)).push_back(' ');
    if (Col[irZ] >= 0) {
      bool Foreign = false;
      const Double Z = LengthCell(Cell(Col[irZ], R), std::max(Unit[irZ], 0), Foreign);
      Row.append(Z == NoDataValue ? std::string("0") : ExactNumberText(-Metres(Z, Unit[irZ]))).push_back(' ');
      if (Foreign && ForeignZ++ == 0) FirstForeignZ = R;
      else if (Z == NoDataValue && !Foreign && NoZ++ == 0) FirstNoZ = R;
    }
    Row.append(ExactNumberText(Value)).push_back(' ');
    Out.append(Row).append("\r\n");
    FWrittenRows.push_back(R - FirstDataRow + 1);
    ++Rows;
  }

  std::string Notes;
  for (const auto& [Why, Count] : Skipped)
    Notes += std::to_string(Count.first) + (Count.first == 1 ? " row" : " rows") + " left out (" + Why +
             "), the first in table row " + std::to_string(Count.second - FirstDataRow + 1) + ".\n";
  // The file has no place for a missing elevation: 0 stands in, which the
  // user must know to tell it from a true height of 0.
  if (NoZ > 0)
    Notes += std::to_string(NoZ) + (NoZ == 1 ? " row has" : " rows have") +
             " no elevation (an empty cell or no number): written as 0, the first in table row " +
             std::to_string(FirstNoZ - FirstDataRow + 1) + ".\n";
  if (ForeignZ > 0)
    Notes += std::to_string(ForeignZ) + (ForeignZ == 1 ? " row has" : " rows have") +
             " an elevation written in another unit than its column's: written as 0, the first in table row " +
             std::to_string(FirstForeignZ - FirstDataRow + 1) + ".\n";
  if (LineNames.Numbered()) Notes += "Line names are not all numbers: the lines are numbered 1, 2, ... in order of first appearance.\n";
  if (StationNames.Numbered())
    Notes += "Station names are not all numbers: the stations are numbered 1, 2, ... in order of first appearance.\n";
  if (const Integer Words = StationNames.Missing(); Words > 0)
    Notes += std::to_string(Words) + (Words == 1 ? " row has a station" : " rows have a station") +
             " that is no number among numbered ones (\"" + StationNames.FirstWord() +
             "\"): written empty, the other stations keep their numbers, the first in table row " +
             std::to_string(StationNames.FirstWordRow() - FirstDataRow + 1) + ".\n";
  if (Rows == 0) {
    FWriteNotes = "Nothing was written: no row between the start and end rows could be used.\n" + FSheetNote + Notes;
    return false;
  }
  TAtomicFileStream F(FileName);
  F.Write(Out.data(), Int64(Out.size()));
  F.Commit();
  Written = true;
  FWriteNotes = FSheetNote + Notes;
  return true;
}

// ---- Choices in the role and unit rows -----------------------------------------------

std::vector<std::string> Texpdfrm::ChoicesFor(Integer ACol, Integer ARow, Integer& Selected) const {
  Selected = -1;
  if (ACol < 1 || (ARow != RoleRow && ARow != UnitRow)) return {};
  const std::vector<std::string> Items = ARow == RoleRow ? RoleNames : ImportRoleUnits(ColumnRole(ACol));
  auto It = std::find(Items.begin(), Items.end(), ExtStringGrid1->Cells(ACol, ARow));
  if (It != Items.end()) Selected = Integer(It - Items.begin());
  return Items;
}

void Texpdfrm::Choose(Integer ACol, Integer ARow, const std::string& Text) {
  if (ACol < 1 || ACol >= ExtStringGrid1->ColCount()) return;
  if (ARow == RoleRow) {
    const Integer Role = ImportRoleOf(Text);
    ExtStringGrid1->SetCells(ACol, RoleRow, ImportRoleName(Role));
    const std::vector<std::string>& Units = ImportRoleUnits(Role);
    ExtStringGrid1->SetCells(ACol, UnitRow, Units.empty() ? std::string() : Units.front());
  } else if (ARow == UnitRow) {
    const std::vector<std::string>& Units = ImportRoleUnits(ColumnRole(ACol));
    if (std::find(Units.begin(), Units.end(), Text) != Units.end()) ExtStringGrid1->SetCells(ACol, UnitRow, Text);
  }
}

// ---- Events ----------------------------------------------------------------------------

void Texpdfrm::SpeedButton1Click(TObject*) { SetModalResult(mrOk); }

void Texpdfrm::SpeedButton4Click(TObject*) { SetModalResult(mrCancel); }

void Texpdfrm::FormKeyDown(TObject*, Word& Key, TShiftState) {
  if (Key != VK_ESCAPE) return;
  TExtStringGrid* G = ExtStringGrid1;
  if (G && (G->EditorMode() || G->SpecialEditorActive())) return;
  Key = 0;
  SetModalResult(mrCancel);
}

void Texpdfrm::SpeedButton2Click(TObject*) {
  if (ExtStringGrid1->Row() > UnitRow) FStartRow = ExtStringGrid1->Row();
  ExtStringGrid1->Invalidate();
}

void Texpdfrm::SpeedButton3Click(TObject*) {
  if (ExtStringGrid1->Row() > RoleRow) FEndRow = ExtStringGrid1->Row();
  ExtStringGrid1->Invalidate();
}

void Texpdfrm::ExtStringGrid1CanEditCell(TObject*, Integer ARow, Integer ACol, bool& CanEdit) {
  CanEdit = ACol >= 1 && (ARow == RoleRow || (ARow == UnitRow && ColumnRole(ACol) != irNone));
}

void Texpdfrm::ExtStringGrid1GetCellColor(TObject*, Integer ARow, Integer ACol, TGridDrawState, TBrush* ABrush,
                                          TFont* AFont) {
  if (ACol < 1) return;  // the row numbers keep the fixed look
  if (ARow == RoleRow || ARow == UnitRow) {
    ABrush->SetColor(static_cast<TColor>(0x00FFFF));
    return;
  }
  if (ARow != FStartRow && ARow != FEndRow) return;
  // White text stays readable on the dark marks.
  ABrush->SetColor(static_cast<TColor>(ARow == FStartRow ? 0x008000 : 0x0000FF));
  AFont->SetColor(clWhite);
}

void Texpdfrm::SelectionForRow(Integer ARow) {
  TGridOptions O = ExtStringGrid1->Options();
  if (ARow >= FirstDataRow) {
    O.Include(goRowSelect);
    O.Exclude(goEditing);
  } else {
    O.Exclude(goRowSelect);
    O.Include(goEditing);
  }
  ExtStringGrid1->SetOptions(O);
}

void Texpdfrm::ExtStringGrid1MouseDown(TObject*, TMouseButton, TShiftState, Integer X, Integer Y) {
  Integer ACol = -1, ARow = -1;
  ExtStringGrid1->MouseToCell(X, Y, ACol, ARow);
  if (ARow < 0) return;
  SelectionForRow(ARow);
}

void Texpdfrm::ExtStringGrid1GetEditorType(TObject*, Integer ACol, Integer ARow, TEditorType& AEditor) {
  if (ACol < 1 || (ARow != RoleRow && ARow != UnitRow)) return;
  AEditor = edComboList;
  // The list the cell offers: the roles, or the units of the column's role.
  Integer Selected = -1;
  ExtStringGrid1->ClearEditorComboItems();
  for (const std::string& Item : ChoicesFor(ACol, ARow, Selected)) ExtStringGrid1->AddEditorComboItem(Item);
}

void Texpdfrm::ExtStringGrid1ComboChange(TObject*, Integer ACol, Integer ARow, Integer AItemIndex,
                                         const std::string& ASelection) {
  // The choice counts at once: a role's first unit shows below it while its
  // list closes, and the unit cell offers that role's units at the next click.
  if (AItemIndex < 0 || (ARow != RoleRow && ARow != UnitRow)) return;
  Choose(ACol, ARow, ASelection);
}

void Texpdfrm::ExtStringGrid1CellValidate(TObject*, Integer ACol, Integer ARow, std::string& Value, bool& Valid) {
  Integer Selected = -1;
  const std::vector<std::string> Items = ChoicesFor(ACol, ARow, Selected);
  if (ARow != RoleRow && ARow != UnitRow) return;
  if (std::find(Items.begin(), Items.end(), Value) == Items.end()) {
    Valid = false;
    return;
  }
  Choose(ACol, ARow, Value);
}

void Texpdfrm::ExtStringGrid1GridHint(TObject*, Integer ARow, Integer ACol, std::string& HintStr) {
  // The file takes Z as a depth: a column of heights comes out negated,
  // which the user must know where the role is chosen.
  if (ARow != RoleRow || ACol < 1) return;
  HintStr = ExtStringGrid1->Hint() + "\rZ is a depth (positive downwards): it is written as the elevation -Z";
}

#pragma once
// "Export text data": the import wizard. A workbook or a free-form text table
// is shown in a grid with two rows on top in which the user gives each column
// a role (line, station, position along the profile, X or longitude, Y or
// latitude, Z, data) and a unit, and marks the first and last data row; OK
// writes the rows as a survey data file ("tmp.dat" beside the executable),
// geographic coordinates converted to UTM, which the main window then reads.
#include "survey/DataConfig.h"
#include "platform/controls/Forms.h"
#include "grid/base/BaseGrid.h"

#include <string>
#include <string_view>
#include <vector>

class TExtStringGrid;
class TPanel;
class TSpeedButton;

// Column roles in the order the role list offers them.
enum TImportRole : Integer {
  irNone,
  irProfPos,
  irX,
  irY,
  irZ,
  irData,
  irStation,
  irLine,
};
inline constexpr Integer ImportRoleCount = 8;

// "None", "ProfPos", "X/Longitude", ...
const std::string& ImportRoleName(Integer Role);
// The units a role offers, in list order ("m", "km", "ft", ... ).
const std::vector<std::string>& ImportRoleUnits(Integer Role);
// The role named Text; irNone for any other text.
Integer ImportRoleOf(std::string_view Text);

// Conversion modes of ConvertCoordinates: the X/Y unit indexes of the
// geographic units.
inline constexpr Integer CoordRadian = 3, CoordDegree = 4;

// Reads a latitude or longitude in degrees: a decimal number, or degrees,
// minutes and seconds separated by ":" ("55:30:15.5") or, in a text without
// ":", by ".". The sign comes from the text, so "-0:07:39" lies west or south
// of zero. NoDataValue when the text is neither.
Double DegreesFromText(std::string_view Text);

// WGS84 latitude and longitude (degrees) to UTM easting and northing (metres).
// The first point of a set (UtmZone = -10000) chooses the zone and hemisphere
// and leaves them in UtmZone (negative south of the equator); later points are
// projected into that zone and hemisphere so that their distances keep.
// Returns false (nothing changed) for a latitude outside -80..84 degrees.
bool GeoToUTM(Double Longitude, Double Latitude, Double& Easting, Double& Northing);

// Latitude and longitude texts in radians (CoordRadian) or degrees
// (CoordDegree) to easting and northing; both NoDataValue when the texts do
// not read or the latitude lies outside the projection's range.
void ConvertCoordinates(std::string_view LatText, std::string_view LonText, Integer Mode, Double& Easting,
                        Double& Northing);

// The survey reader's Notes on a file the wizard wrote, each line of it
// named by its table row (RowOfLine[line], as WrittenRows gives it): the
// user knows the table, not the file written from it.
std::string NotesInTableRows(const std::string& Notes, const std::vector<Integer>& RowOfLine);

// The shortest text that reads back as exactly Value ("*" for NoDataValue).
std::string ExactNumberText(Double Value);

class Texpdfrm : public TForm {
  SURVEY_CLASS(Texpdfrm, TForm)
public:
  explicit Texpdfrm(TComponent* AOwner);

  TPanel* Panel1 = nullptr;
  TSpeedButton* SpeedButton1 = nullptr;  // "OK"
  TSpeedButton* SpeedButton2 = nullptr;  // "Start"
  TSpeedButton* SpeedButton3 = nullptr;  // "End"
  TSpeedButton* SpeedButton4 = nullptr;  // "Cancel"
  TExtStringGrid* ExtStringGrid1 = nullptr;

  // Rows 0 and 1 hold each column's role and unit; data start at row 2.
  static constexpr Integer RoleRow = 0, UnitRow = 1, FirstDataRow = 2;

  // All cells cleared, 2 rows, 3 columns, "N" in the corner.
  void ResetGrid();
  // The first sheet of a workbook (.xls, .xlsx, .xlsm, .ods), moved below the
  // role and unit rows; the write's notes name its other sheets that hold
  // cells, which are not read. A workbook that cannot be read raises,
  // naming it.
  void LoadWorkbook(const std::string& FileName);
  // A text table: words split at the one separator the table uses (";", a
  // tab or ",", as TableSeparator finds it; an empty cell kept in its
  // column, blanks kept inside a cell, a quoted cell whole with the
  // separators in it), or at blanks in a line without it; enclosing quotes
  // dropped. Lines of fewer than two words are left out. A file without any
  // number leaves the grid reset.
  void LoadTextTable(const std::string& FileName);
  // Writes the marked rows as a survey data file; false (no file written,
  // UtmZone as it was) when a required column is missing or no row could be
  // written. WriteNotes() says why, and which rows were left out. Station
  // numbers are written as they stand; one that is no number among them is
  // written empty (the survey reader puts it at the end of its line), and a
  // column of names only is numbered in order of first appearance. A unit
  // written in a length cell must be its column's.
  bool WriteDataFile();
  bool WriteDataFile(const std::string& FileName);
  const std::string& WriteNotes() const { return FWriteNotes; }
  // After a write: the table row (as the grid numbers it) of each line of
  // the written file, from its line 1 (the header, 0) on.
  const std::vector<Integer>& WrittenRows() const { return FWrittenRows; }
  // "tmp.dat" in the folder of the executable.
  static std::string DataFileName();

  Integer StartRow() const { return FStartRow; }
  Integer EndRow() const { return FEndRow; }
  void SetStartRow(Integer Value) { FStartRow = Value; }
  void SetEndRow(Integer Value) { FEndRow = Value; }

  // The role (irNone when unnamed) and unit index (-1 when none) of a column.
  Integer ColumnRole(Integer ACol) const;
  Integer ColumnUnit(Integer ACol) const;
  // The list the role or unit cell (ACol, ARow) offers, and the entry
  // selected in it (-1 when the cell's text is none of them).
  std::vector<std::string> ChoicesFor(Integer ACol, Integer ARow, Integer& Selected) const;
  // A choice made in a role or unit cell: a new role also puts its first
  // unit below (an empty text for "None").
  void Choose(Integer ACol, Integer ARow, const std::string& Text);

  void SpeedButton1Click(TObject* Sender);
  void SpeedButton2Click(TObject* Sender);
  void SpeedButton3Click(TObject* Sender);
  // "Cancel", and Escape but where it ends a cell's edit: closed without
  // an import.
  void SpeedButton4Click(TObject* Sender);
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void ExtStringGrid1CanEditCell(TObject* Sender, Integer ARow, Integer ACol, bool& CanEdit);
  void ExtStringGrid1GetCellColor(TObject* Sender, Integer ARow, Integer ACol, TGridDrawState AState,
                                  TBrush* ABrush, TFont* AFont);
  // Role and unit cells edit through a drop-down list.
  void ExtStringGrid1GetEditorType(TObject* Sender, Integer ACol, Integer ARow, TEditorType& AEditor);
  // A role or unit picked in a drop-down list takes effect at once.
  void ExtStringGrid1ComboChange(TObject* Sender, Integer ACol, Integer ARow, Integer AItemIndex,
                                 const std::string& ASelection);
  // A role chosen in row 0 puts its first unit in row 1.
  void ExtStringGrid1CellValidate(TObject* Sender, Integer ACol, Integer ARow, std::string& Value, bool& Valid);
  void ExtStringGrid1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  // Over a role cell the hint also says what the role "Z" writes.
  void ExtStringGrid1GridHint(TObject* Sender, Integer ARow, Integer ACol, std::string& HintStr);

  static void Publish(TPublisher<Texpdfrm>& P);

private:
  // The first row with a number in one of its cells (header lines above it
  // are not data); the first data row when no row holds a number.
  Integer FirstNumberRow() const;
  // Column 0 and rows 0-1 labelled, every data column's role "None".
  void LabelGrid();
  // Row selection for the data rows, cell selection for the role and unit rows.
  void SelectionForRow(Integer ARow);

  Integer FStartRow = -1, FEndRow = -1;
  std::string FWriteNotes;
  // Names the other sheets of a workbook, which were not read.
  std::string FSheetNote;
  std::vector<Integer> FWrittenRows;
};

// Made at start-up and kept.
extern Texpdfrm* expdfrm;

#pragma once
// Spreadsheet workbooks read by the program itself: Office Open XML
// (.xlsx, .xlsm), OpenDocument (.ods) and the older binary format (.xls).
// Each sheet keeps the values of its non-empty cells; an "excel.application"
// automation server offers them through the object model that the data
// grid's import uses (application, workbooks, workbook, sheets, ranges).
#include "platform/services/Automation.h"

#include <string>
#include <string_view>
#include <vector>

SURVEY_DECLARE_EXCEPTION(EWorkbookError, Exception);

// The most cells a workbook's sheets give, and the most a range of the
// import's object model holds: past that a workbook is refused with a word
// on its size, not read into gigabytes.
inline constexpr Integer MaxWorkbookCells = 5000000;

struct TWorkbookCell {
  Integer Row = 0, Col = 0;  // from 1
  TAutoValue Value;          // text, number, boolean, date or error
};

// Cells a sheet's reading left out, of one kind: how many, and the first
// of them ("B2: \"nan\"").
struct TWorkbookNote {
  std::string What;
  Integer Count = 0;
  std::string First;
};

// The kinds of cells left out.
inline constexpr const char* WorkbookNoteNoNumber = "holding no finite number";
inline constexpr const char* WorkbookNoteBadReference = "whose reference names no cell";
inline constexpr const char* WorkbookNoteTakenPlace = "on a place another cell holds";

struct TWorkbookSheet {
  std::string Name;
  std::vector<TWorkbookCell> Cells;  // non-empty cells only
  // The extent of the cells (0 when the sheet is empty).
  Integer FirstRow = 0, FirstCol = 0, LastRow = 0, LastCol = 0;
  std::vector<TWorkbookNote> Notes;
  // A number or date that is not finite is left out and noted.
  void Add(Integer Row, Integer Col, TAutoValue Value);
  void Note(const std::string& What, const std::string& First);
  // Of two cells on one place the first read stays; the other is noted.
  void DropRepeatedPlaces();
  // The notes as sentences, one a line: "Left out of sheet Data: 1 cell
  // holding no finite number (the first B2: "nan")." Empty when none.
  std::string NotesText() const;
};

struct TWorkbookData {
  std::vector<TWorkbookSheet> Sheets;
  Integer ActiveSheet = 0;  // index into Sheets
};

// Reads a workbook by its content (a zip of either kind, or a compound
// file); errors name the file and the problem.
TWorkbookData ReadWorkbookFile(const std::string& FileName);
// The zip-based formats from bytes in memory (Name is used in messages).
TWorkbookData ReadXlsxBytes(std::string_view Bytes, const std::string& Name);
TWorkbookData ReadOdsBytes(std::string_view Bytes, const std::string& Name);
TWorkbookData ReadXlsFile(const std::string& FileName);

// Registers the in-process "excel.application" server over these readers.
void RegisterWorkbookServer();

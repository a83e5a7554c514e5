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

struct TWorkbookSheet {
  std::string Name;
  std::vector<TWorkbookCell> Cells;  // non-empty cells only
  // The extent of the cells (0 when the sheet is empty).
  Integer FirstRow = 0, FirstCol = 0, LastRow = 0, LastCol = 0;
  void Add(Integer Row, Integer Col, TAutoValue Value);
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

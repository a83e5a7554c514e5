#pragma once
// Loading tables into the data grid: delimited text files and worksheets of
// spreadsheet workbooks, with the separator they use and the note a clipped
// worksheet leaves.
#include <string>
#include <vector>

class TExtStringGrid;

class TExtGridImport {
public:
  explicit TExtGridImport(TExtStringGrid& Grid) : FGrid(Grid) {}

  // Delimiter #0 finds the separator from the first two lines for the one call.
  char Delimiter() const { return FDelimiter; }
  void SetDelimiter(char Value) { FDelimiter = Value; }
  bool TildeAsLineBreak() const { return FTildeAsLineBreak; }
  void SetTildeAsLineBreak(bool Value) { FTildeAsLineBreak = Value; }
  // Append adds the rows after the last one.
  void ImportDelimitedText(const std::string& FileName, bool Append);
  // The used range of the named worksheet (the active one when the name is empty).
  void ImportExcelSheet(const std::string& FileName, const std::string& SheetName);
  // What the last workbook import left out (empty when nothing).
  const std::string& ImportNote() const { return FImportNote; }
  // The last workbook import's sheet, and the names of the sheets beside it
  // that it did not read.
  const std::string& ImportedSheet() const { return FImportedSheet; }
  const std::vector<std::string>& UnreadSheets() const { return FUnreadSheets; }

private:
  TExtStringGrid& FGrid;
  char FDelimiter = 0;
  bool FTildeAsLineBreak = false;
  std::string FImportNote;
  std::string FImportedSheet;
  std::vector<std::string> FUnreadSheets;
};

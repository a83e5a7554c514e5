// Loading tables into the grid: delimited text files and worksheets of
// spreadsheet workbooks.
#include "grid/control/ExtGridImport.h"

#include "grid/control/ExtGridFunctions.h"
#include "grid/control/ExtGridOptions.h"
#include "grid/control/ExtStringGrid.h"

#include "grid/text/DelimitedText.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/Strings.h"
#include "platform/services/Automation.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/TextFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <deque>
#include <filesystem>
#include <limits>

namespace {

// A quoted field may hold line breaks; past this many lines its quote is
// taken as never closed.
constexpr size_t MaxRecordLines = 1000;

// A text table is bounded by what the grid can hold and by the file's size:
// at most this many columns (as spreadsheets), and at most as many cells as
// the larger of a fixed count and the file's bytes (16 bytes of grid each).
constexpr Integer MaxTextColumns = 16384;
constexpr Int64 MinTextCellLimit = 5000000;

// Lines of a text file with look-ahead, joined into records where a quoted
// field goes on in the next line.
class TRecordReader {
public:
  TRecordReader(TTextFile& F, char Delimiter) : FFile(F), FDelimiter(Delimiter) {}
  // The next record and the number of lines it took; false at the end.
  bool Next(std::string& Record, Integer& Lines) {
    if (!NextLine(Record)) return false;
    Lines = 1;
    if (!RecordQuoteOpen(Record, FDelimiter)) return true;
    std::string Joined = Record;
    std::vector<std::string> Taken;
    std::string Line;
    while (Taken.size() < MaxRecordLines && NextLine(Line)) {
      Joined += '\n';
      Joined += Line;
      Taken.push_back(std::move(Line));
      if (!RecordQuoteOpen(Joined, FDelimiter)) {
        Record = std::move(Joined);
        Lines += Integer(Taken.size());
        return true;
      }
    }
    // Never closed: the line stands alone and the lines read ahead follow.
    for (auto It = Taken.rbegin(); It != Taken.rend(); ++It) FPending.push_front(std::move(*It));
    return true;
  }

private:
  bool NextLine(std::string& Line) {
    if (!FPending.empty()) {
      Line = std::move(FPending.front());
      FPending.pop_front();
      return true;
    }
    if (FFile.Eof()) return false;
    FFile.ReadLn(Line);
    return true;
  }
  TTextFile& FFile;
  char FDelimiter;
  std::deque<std::string> FPending;
};

void OpenForReading(TTextFile& F, const std::string& FileName, bool Oem) {
  F.AssignFile(FileName);
  if (Oem) F.SetCodePage(866);
  try {
    F.Reset();
  } catch (const EInOutError&) {
    throw EExtGridError("Cannot open file " + FileName);
  }
}

}  // namespace

void TExtStringGrid::CellsLoaded() {
  CalcFooter(-1);
  Invalidate();
}

void TExtGridImport::ImportDelimitedText(const std::string& FileName, bool Append) {
  TTextFile F;
  OpenForReading(F, FileName, FGrid.OemConvert());
  const Integer C0 = FGrid.IncludeFixedCells() ? 0 : FGrid.FixedCols();
  const Integer R0 = FGrid.IncludeFixedCells() ? 0 : FGrid.FixedRows();
  // The floating footer's last row stays the last row: its texts (when
  // appending) and its cell properties move below the imported rows.
  const bool FooterRow = FGrid.FloatingFooter()->Visible() && FGrid.FixedFooters() == 1 && FGrid.RowCount() > R0;
  std::vector<std::string> FooterTexts;
  std::vector<TCellProperties*> FooterProps;
  Integer R = Append ? FGrid.RowCount() : R0;
  if (FooterRow) {
    const Integer Last = FGrid.RowCount() - 1;
    for (Integer C = 0; C < FGrid.ColCount(); ++C) {
      FooterTexts.push_back(Append ? FGrid.RawCellText(C, Last) : std::string());
      FooterProps.push_back(FGrid.RawCellProps(C, Last));
      FGrid.SetRawCellProps(C, Last, nullptr);
      FGrid.SetRawCellText(C, Last, {});
    }
    if (Append) R = Last;
  }

  const char OldDelimiter = FDelimiter;
  const bool OldQuiet = FGrid.FQuietWrites;
  FGrid.FQuietWrites = true;
  const TCursor OldCursor = Screen->Cursor();
  Screen->SetCursor(crHourGlass);
  // On every exit, also after a read error: the separator as it was, the
  // padding rows gone, the footer row back in place.
  TScopeGuard Finish([&] {
    FDelimiter = OldDelimiter;
    FGrid.FQuietWrites = OldQuiet;
    {
      // Dropping the padding rows is no change of the imported cells.
      TGridRectEvent Changed = FGrid.OnCellsChanged();
      FGrid.SetOnCellsChanged(nullptr);
      FGrid.SetRowCount(std::max(R + FGrid.FixedFooters(), 1));
      FGrid.SetOnCellsChanged(std::move(Changed));
    }
    if (FooterRow) {
      const Integer Last = FGrid.RowCount() - 1;
      for (Integer C = 0; C < Integer(FooterTexts.size()) && C < FGrid.ColCount(); ++C) {
        FGrid.SetRawCellText(C, Last, FooterTexts[size_t(C)]);
        if (TCellProperties* P = FooterProps[size_t(C)]) {
          if (TCellProperties* Old = FGrid.RawCellProps(C, Last)) delete Old;
          P->SetOwnerRow(Last);
          FGrid.SetRawCellProps(C, Last, P);
        }
      }
    }
    Screen->SetCursor(OldCursor);
    FGrid.CellsChanged({0, 0, FGrid.ColCount(), FGrid.RowCount()});
    FGrid.CellsLoaded();
  });

  if (FDelimiter == 0) {
    TTextFile Head;
    OpenForReading(Head, FileName, FGrid.OemConvert());
    std::string L1, L2;
    if (!Head.Eof()) Head.ReadLn(L1);
    if (!Head.Eof()) Head.ReadLn(L2);
    FDelimiter = DetectDelimiter(L1, L2);
  }

  Integer Total = 0;
  if (FGrid.OnFileProgress()) {
    TTextFile Count;
    OpenForReading(Count, FileName, FGrid.OemConvert());
    std::string Line;
    while (!Count.Eof()) {
      Count.ReadLn(Line);
      ++Total;
    }
    FGrid.SetRowCount(Append ? FGrid.RowCount() + Total : R0 + Total + FGrid.FixedFooters());
  }

  // Without the counting pass the rows are sized once from the file's size
  // and the length of its first records; past that they grow by half the
  // table at a time (at least a thousand). The padding is trimmed at the end.
  std::error_code SizeError;
  const Int64 FileSize = Int64(std::filesystem::file_size(FileName, SizeError));
  bool Sized = FGrid.OnFileProgress() != nullptr || SizeError;
  Int64 BytesSeen = 0;
  Integer Records = 0;

  TRecordReader Reader(F, FDelimiter);
  TDelimitedSplitter Splitter;
  std::string Record;
  Integer Lines = 0, Done = 0, LastReported = -1;
  const Int64 CellLimit = std::max<Int64>(MinTextCellLimit, SizeError ? 0 : FileSize);
  Integer LineNumber = 0;
  try {
    while (Reader.Next(Record, Lines)) {
      LineNumber += Lines;
      if (!Sized) {
        BytesSeen += Int64(Record.size()) + Lines;
        if (++Records == 256) {
          Sized = true;
          const double Average = double(BytesSeen) / Records;
          const Int64 Rest = std::max<Int64>(FileSize - BytesSeen, 0);
          const Int64 Wanted = R + Int64(double(Rest) / Average * 1.02) + 64 + FGrid.FixedFooters();
          if (Wanted > FGrid.RowCount() && Wanted < Int64(std::numeric_limits<Integer>::max()))
            FGrid.SetRowCount(Integer(Wanted));
        }
      }
      if (R >= FGrid.RowCount() - FGrid.FixedFooters())
        FGrid.SetRowCount(R + FGrid.FixedFooters() + std::max<Integer>(1000, R / 2));
      const std::vector<std::string_view>& Fields = Splitter.Split(Record, FDelimiter, FTildeAsLineBreak);
      const size_t N = Fields.size();
      if (N > size_t(MaxTextColumns))
        throw EExtGridError(FileName + ", line " + IntToStr(LineNumber) + ": " + IntToStr(Int64(N)) +
                            " fields; the import takes at most " + IntToStr(MaxTextColumns) + " columns");
      const Integer Wide = std::max(FGrid.ColCount(), C0 + Integer(N));
      if (Int64(R + 1) * Wide > CellLimit)
        throw EExtGridError(FileName + ", line " + IntToStr(LineNumber) + ": " + IntToStr(Int64(R + 1)) + " rows of " +
                            IntToStr(Wide) + " columns; the import of this file takes at most " + IntToStr(CellLimit) +
                            " cells");
      if (N > 0 && C0 + Integer(N) > FGrid.ColCount()) FGrid.SetColCount(C0 + Integer(N));
      for (size_t I = 0; I < N; ++I) FGrid.SetRawCellText(C0 + Integer(I), R, Fields[I]);
      ++R;
      if (FGrid.OnFileProgress() && Total > 0) {
        Done += Lines;
        const Integer P = std::min<Integer>(100, Integer(std::lround(Done * 100.0 / Total)));
        if (P != LastReported) {
          LastReported = P;
          FGrid.OnFileProgress()(&FGrid, SmallInt(P));
        }
      }
    }
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory("Not enough memory to import " + FileName + ": it stopped at line " + IntToStr(LineNumber));
  }
  F.CloseFile();
}

// ---------------------------------------------------------------- workbooks

namespace {

// The most cells a worksheet gives the grid (16 bytes each, and a value of
// the server's each on the way).
constexpr Integer MaxImportCells = 5000000;

// One corner of a range: column letters (none for a whole row) and a row
// number (none for a whole column), each with an optional "$".
bool ParseCorner(std::string_view S, Integer& Col, Integer& Row) {
  size_t I = 0;
  if (I < S.size() && S[I] == '$') ++I;
  Col = 0;
  while (I < S.size() && std::isalpha(static_cast<unsigned char>(S[I]))) {
    Col = Col * 26 + (std::toupper(static_cast<unsigned char>(S[I])) - 'A' + 1);
    if (Col > 16384) return false;  // past XFD
    ++I;
  }
  if (I < S.size() && S[I] == '$') ++I;
  Row = 0;
  const size_t Digits = I;
  while (I < S.size() && S[I] >= '0' && S[I] <= '9') {
    Row = Row * 10 + (S[I] - '0');
    if (Row > 1048576) return false;
    ++I;
  }
  return I == S.size() && (Col > 0 || I > Digits) && !(I > Digits && Row == 0);
}

std::string ColumnLetters(Integer Col) {
  std::string S;
  for (; Col > 0; Col = (Col - 1) / 26) S.insert(S.begin(), char('A' + (Col - 1) % 26));
  return S;
}

// The standard conversion of a value to cell text.
std::string AutoValueText(const TAutoValue& V) {
  switch (V.Kind) {
    case TAutoValue::Text: return V.String;
    case TAutoValue::Boolean: return V.Number != 0 ? "True" : "False";
    case TAutoValue::Date:
      return V.Number == std::floor(V.Number) ? DateToStr(V.Number) : DateTimeToStr(V.Number);
    case TAutoValue::ShortInt: case TAutoValue::Integer4: case TAutoValue::PlainInteger: case TAutoValue::Currency:
    case TAutoValue::Real: return FloatToStr(V.Number);
    default: return {};
  }
}

}  // namespace

bool ParseRangeAddress(std::string_view Address, Integer& FirstCol, Integer& FirstRow, Integer& LastCol,
                       Integer& LastRow) {
  const size_t Colon = Address.find(':');
  const std::string_view Left = Address.substr(0, Colon);
  const std::string_view Right = Colon == std::string_view::npos ? Left : Address.substr(Colon + 1);
  if (!ParseCorner(Left, FirstCol, FirstRow) || !ParseCorner(Right, LastCol, LastRow)) return false;
  if (FirstCol == 0 && LastCol == 0) {  // whole rows
    FirstCol = 1;
    LastCol = 256;
  }
  if (FirstRow == 0 && LastRow == 0) {  // whole columns: the rows come from the values
    FirstRow = 1;
    LastRow = 0;
  }
  if (FirstCol == 0 || LastCol == 0 || (FirstRow == 0) != (LastRow == 0)) return false;
  if (LastCol < FirstCol || (LastRow != 0 && LastRow < FirstRow)) return false;
  return true;
}

void TExtGridImport::ImportExcelSheet(const std::string& FileName, const std::string& SheetName) {
  const TCursor OldCursor = Screen->Cursor();
  Screen->SetCursor(crHourGlass);
  TAutoObjectPtr App, Workbook;
  // Closed, quit, released and the cursor back on every exit.
  TScopeGuard Release([&] {
    if (Workbook) {
      try {
        Workbook->Get("Close", {TAutoValue::Of(false)});
      } catch (const EOleError&) {
      }
    }
    Workbook.reset();
    if (App) {
      try {
        App->Get("Quit", {});
      } catch (const EOleError&) {
      }
    }
    App.reset();
    Screen->SetCursor(OldCursor);
  });
  try {
    App = ConnectAutomationServer("excel.application");
  } catch (const EOleError&) {
    throw EExtGridError("Excel OLE server not found");
  }
  Workbook = App->GetObject("WorkBooks")->GetObject("Open", {TAutoValue::Of(FileName)});
  TAutoObjectPtr Sheet;
  if (SheetName.empty()) {
    Sheet = Workbook->GetObject("ActiveSheet");
  } else {
    TAutoObjectPtr Sheets = Workbook->GetObject("Sheets");
    const Integer Count = Integer(Sheets->Get("Count", {}).Number);
    for (Integer I = 1; I <= Count; ++I) {
      TAutoObjectPtr S = Sheets->GetObject("Item", {TAutoValue::Int(I)});
      if (S->Get("Name", {}).String == SheetName) Sheet = S;
    }
    if (!Sheet) throw EExtGridError("Excel worksheet " + SheetName + " not found");
  }
  // The sheets beside the one read, which the user may have meant.
  FImportedSheet = Sheet->Get("Name", {}).String;
  FUnreadSheets.clear();
  try {
    TAutoObjectPtr Sheets = Workbook->GetObject("Sheets");
    const Integer Count = Integer(Sheets->Get("Count", {}).Number);
    for (Integer I = 1; I <= Count; ++I) {
      TAutoObjectPtr Other = Sheets->GetObject("Item", {TAutoValue::Int(I)});
      const std::string Name = Other->Get("Name", {}).String;
      if (Name == FImportedSheet) continue;
      // A sheet without cells (a workbook's spare ones) holds nothing unread.
      TAutoObjectPtr Used = Other->GetObject("UsedRange");
      Integer C1 = 0, R1 = 0, C2 = 0, R2 = 0;
      const bool OneCell = ParseRangeAddress(Used->Get("Address", {}).String, C1, R1, C2, R2) && C1 == C2 && R1 == R2;
      if (OneCell && Used->Get("Value", {}).Kind == TAutoValue::Empty) continue;
      FUnreadSheets.push_back(Name);
    }
  } catch (const EOleError&) {
    // A server that lists no sheets has none but the one read to name.
  }
  const std::string Address = Sheet->GetObject("UsedRange")->Get("Address", {}).String;
  Integer FC = 0, FR = 0, LC = 0, LR = 0;
  if (!ParseRangeAddress(Address, FC, FR, LC, LR))
    throw EExtGridError("Excel worksheet range \"" + Address + "\" of " + FileName + " not understood");
  const auto RangeText = [](Integer C1, Integer R1, Integer C2, Integer R2) {
    std::string A = ColumnLetters(C1) + (R1 > 0 ? IntToStr(R1) : std::string());
    if (C2 != C1 || R2 != R1) A += ":" + ColumnLetters(C2) + (R2 > 0 ? IntToStr(R2) : std::string());
    return A;
  };
  FImportNote.clear();
  bool Clipped = false;
  if (LR > 0 && Int64(LR - FR + 1) * (LC - FC + 1) > MaxImportCells) {
    // A used range past what the grid takes (a stray cell far out, mostly):
    // the table's rows are those of its first column, and as many columns
    // as fit beside them; the user is told what was left out.
    const TAutoValue First =
        Sheet->GetObject("Range", {TAutoValue::Of(RangeText(FC, FR, FC, LR))})->Get("Value", {});
    Integer Last = FR;
    if (First.Kind == TAutoValue::Array && First.Items)
      for (Integer I = First.Rows; I >= 1; --I)
        if (First.At(I, 1).Kind != TAutoValue::Empty) {
          Last = FR + I - 1;
          break;
        }
    const std::string Whole = RangeText(FC, FR, LC, LR);
    LR = std::min(Last, FR + MaxImportCells - 1);
    LC = FC + Integer(std::min<Int64>(LC - FC + 1, MaxImportCells / (LR - FR + 1))) - 1;
    Clipped = true;
    FImportNote = "Only " + RangeText(FC, FR, LC, LR) + " of the used range " + Whole + " of sheet " +
                  Sheet->Get("Name", {}).String + " in " + FileName + " was imported (the import takes at most " +
                  IntToStr(MaxImportCells) + " cells); the cells outside it were left out.";
  }
  const std::string Plain = RangeText(FC, FR, LC, LR);
  const TAutoValue Values = Sheet->GetObject("Range", {TAutoValue::Of(Plain)})->Get("Value", {});
  // The table is the array the server gave (a single value for one cell).
  const bool IsArray = Values.Kind == TAutoValue::Array && Values.Items;
  Integer Rows = IsArray ? Values.Rows : 1, Cols = IsArray ? Values.Cols : 1;
  if (Clipped && IsArray) {
    // Down to the cells that hold something.
    Integer LastRow = 1, LastCol = 1;
    for (Integer I = 1; I <= Rows; ++I)
      for (Integer J = 1; J <= Cols; ++J)
        if (Values.At(I, J).Kind != TAutoValue::Empty) {
          LastRow = std::max(LastRow, I);
          LastCol = std::max(LastCol, J);
        }
    Rows = LastRow;
    Cols = LastCol;
  }

  const Integer OldFixedCols = FGrid.FixedCols(), OldFixedRows = FGrid.FixedRows();
  const Integer ColOffset = FGrid.IncludeFixedCells() ? 0 : OldFixedCols;
  const Integer RowOffset = FGrid.IncludeFixedCells() ? 0 : OldFixedRows;
  FGrid.SetColCount(std::max(Cols + ColOffset, 1));
  FGrid.SetRowCount(std::max(Rows + RowOffset, 1));
  if (OldFixedCols < FGrid.ColCount()) FGrid.SetFixedCols(OldFixedCols);
  if (OldFixedRows < FGrid.RowCount()) FGrid.SetFixedRows(OldFixedRows);
  const bool OldQuiet = FGrid.FQuietWrites;
  FGrid.FQuietWrites = true;
  for (Integer I = 1; I <= Rows; ++I)
    for (Integer J = 1; J <= Cols; ++J) {
      const TAutoValue& V = IsArray ? Values.At(I, J) : Values;
      if (V.Kind == TAutoValue::Empty || V.Kind == TAutoValue::Object || V.Kind == TAutoValue::Error ||
          V.Kind == TAutoValue::Array)
        continue;
      FGrid.SetRawCellText(J - 1 + ColOffset, I - 1 + RowOffset, AutoValueText(V));
    }
  FGrid.FQuietWrites = OldQuiet;
  FGrid.CellsChanged({0, 0, FGrid.ColCount(), FGrid.RowCount()});
  FGrid.CellsLoaded();
  // The cells the reader left out of the sheet (damage it read past); a
  // server that keeps no notes does not know the name.
  std::string LeftOut;
  try {
    LeftOut = Sheet->Get("Notes", {}).String;
  } catch (const EOleError&) {
  }
  if (!LeftOut.empty()) FImportNote += (FImportNote.empty() ? "" : "\n") + FileName + ": " + LeftOut;
}

// ---------------------------------------------------------------- the grid's side

char TExtStringGrid::Delimiter() const { return FImport->Delimiter(); }
void TExtStringGrid::SetDelimiter(char Value) { FImport->SetDelimiter(Value); }
bool TExtStringGrid::TildeAsLineBreak() const { return FImport->TildeAsLineBreak(); }
void TExtStringGrid::SetTildeAsLineBreak(bool V) { FImport->SetTildeAsLineBreak(V); }
const std::string& TExtStringGrid::ImportNote() const { return FImport->ImportNote(); }
const std::string& TExtStringGrid::ImportedSheet() const { return FImport->ImportedSheet(); }
const std::vector<std::string>& TExtStringGrid::UnreadSheets() const { return FImport->UnreadSheets(); }

void TExtStringGrid::ImportDelimitedText(const std::string& FileName, bool Append) {
  FImport->ImportDelimitedText(FileName, Append);
}

void TExtStringGrid::ImportExcelSheet(const std::string& FileName, const std::string& SheetName) {
  FImport->ImportExcelSheet(FileName, SheetName);
}

void TExtStringGrid::LoadDelimitedText(const std::string& FileName) { ImportDelimitedText(FileName, false); }
void TExtStringGrid::ImportExcelWorkbook(const std::string& FileName) { ImportExcelSheet(FileName, std::string()); }

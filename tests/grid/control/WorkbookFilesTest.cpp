// Real workbook files through the program's own "excel.application" server:
// one table saved as .xlsx, .ods and .xls gives the same cells, and damaged
// or unsupported files give errors naming the file.
#include "tests/grid/GridTestSupport.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FloatText.h"
#include "platform/services/Workbooks.h"
#include "platform/rtl/TextFile.h"
#include "tests/support/NumericLocale.h"
#include "tests/support/TempFiles.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>


namespace {

std::string Fixture(const std::string& Name) { return std::string(SURVEY_TEST_DATA) + "/workbooks/" + Name; }

// A workbook of the older format as small as it comes: one sheet "Data"
// holding the cell records given, in a compound file whose one stream lives
// in its small blocks, as a spreadsheet program saves a little workbook.
std::string Le(uint32_t V, int Bytes) {
  std::string S;
  for (int I = 0; I < Bytes; ++I) S += char((V >> (8 * I)) & 0xFF);
  return S;
}
std::string Rec(uint16_t Type, const std::string& Body) { return Le(Type, 2) + Le(uint32_t(Body.size()), 2) + Body; }
std::string CellAt(uint16_t Row, uint16_t Col) { return Le(Row, 2) + Le(Col, 2) + Le(0, 2); }
std::string NumberCell(uint16_t Row, uint16_t Col, double V) {
  std::string B(8, '\0');
  std::memcpy(B.data(), &V, 8);
  return Rec(0x0203, CellAt(Row, Col) + B);
}
std::string BoolErrCell(uint16_t Row, uint16_t Col, Byte Value, bool Error) {
  return Rec(0x0205, CellAt(Row, Col) + char(Value) + char(Error ? 1 : 0));
}
// A formula (=1) whose cached result is a boolean (Kind 1) or an error (2).
std::string FormulaCell(uint16_t Row, uint16_t Col, Byte Kind, Byte Value) {
  const std::string Result = std::string(1, char(Kind)) + '\0' + char(Value) + std::string(3, '\0') + "\xFF\xFF";
  return Rec(0x0006, CellAt(Row, Col) + Result + Le(0, 2) + Le(0, 4) + Le(3, 2) + std::string("\x1E\x01\x00", 3));
}

std::string SmallXls(const std::string& Cells, uint16_t Rows, uint16_t Cols) {
  const std::string Bof = Le(0x0600, 2) + Le(0x0005, 2) + std::string(12, '\0');
  std::string Globals = Rec(0x0809, Bof) + Rec(0x0042, Le(1200, 2));
  const std::string Sheet = Le(0x0600, 2) + Le(0x0010, 2) + std::string(12, '\0');
  const std::string BoundSheet = Le(0, 4) + '\0' + '\0' + char(4) + '\0' + "Data";
  const size_t SheetAt = Globals.size() + 4 + BoundSheet.size() + 4;
  Globals += Rec(0x0085, Le(uint32_t(SheetAt), 4) + BoundSheet.substr(4)) + Rec(0x000A, "");
  std::string Book = Globals + Rec(0x0809, Sheet) +
                     Rec(0x0200, Le(0, 4) + Le(Rows, 4) + Le(0, 2) + Le(Cols, 2) + Le(0, 2)) + Cells + Rec(0x000A, "");
  // Header, sector table, directory, small blocks' table, then the root's
  // stream holding the small blocks.
  const size_t Blocks = (Book.size() + 63) / 64, RootSectors = (Blocks * 64 + 511) / 512;
  std::string F(512 * (4 + RootSectors), '\0');
  auto Put = [&](size_t At, const std::string& B) { F.replace(At, B.size(), B); };
  Put(0, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
  Put(0x18, Le(0x3E, 2) + Le(3, 2) + Le(0xFFFE, 2) + Le(9, 2) + Le(6, 2));
  Put(0x2C, Le(1, 4) + Le(1, 4) + Le(0, 4) + Le(4096, 4) + Le(2, 4) + Le(1, 4) + Le(0xFFFFFFFE, 4) + Le(0, 4));
  for (size_t I = 0; I < 109; ++I) Put(0x4C + 4 * I, Le(I == 0 ? 0 : 0xFFFFFFFF, 4));
  const size_t Fat = 512, Dir = 1024, MiniFat = 1536, Mini = 2048;
  for (size_t I = 0; I < 128; ++I) Put(Fat + 4 * I, Le(0xFFFFFFFF, 4));
  Put(Fat, Le(0xFFFFFFFD, 4) + Le(0xFFFFFFFE, 4) + Le(0xFFFFFFFE, 4));
  for (size_t I = 0; I < RootSectors; ++I) Put(Fat + 4 * (3 + I), Le(I + 1 < RootSectors ? uint32_t(4 + I) : 0xFFFFFFFE, 4));
  for (size_t I = 0; I < 128; ++I) Put(MiniFat + 4 * I, Le(I + 1 < Blocks ? uint32_t(I + 1) : I + 1 == Blocks ? 0xFFFFFFFE : 0xFFFFFFFF, 4));
  auto Entry = [&](size_t Index, const std::string& Name, Byte Type, uint32_t Child, uint32_t Start, uint32_t Size) {
    const size_t At = Dir + Index * 128;
    for (size_t I = 0; I < Name.size(); ++I) Put(At + 2 * I, Le(Byte(Name[I]), 2));
    Put(At + 64, Le(uint32_t(2 * Name.size() + 2), 2) + char(Type) + char(1));
    Put(At + 68, Le(0xFFFFFFFF, 4) + Le(0xFFFFFFFF, 4) + Le(Child, 4));
    Put(At + 116, Le(Start, 4) + Le(Size, 4));
  };
  Entry(0, "Root Entry", 5, 1, 3, uint32_t(Blocks * 64));
  Entry(1, "Workbook", 2, 0xFFFFFFFF, 0, uint32_t(Book.size()));
  for (size_t I = 2; I < 4; ++I) Put(Dir + I * 128 + 68, Le(0xFFFFFFFF, 4) + Le(0xFFFFFFFF, 4) + Le(0xFFFFFFFF, 4));
  Put(Mini, Book);
  return F;
}

class WorkbookFiles : public GridTest {
protected:
  void SetUp() override {
    GridTest::SetUp();
    RegisterWorkbookServer();
  }
};

TEST_F(WorkbookFiles, OneTableInEveryFormatGivesTheSameCells) {
  const std::vector<std::vector<std::string>> Expected = {
      {"Точка", "Rho", "Date", "Ok", "Err"},
      {"1", FloatToStr(2.5), DateToStr(EncodeDate(2024, 5, 1)), "True", "kept"},
      {"2", "", "", "False", "two\nlines"},
      {"", "", "", "", ""},
      {"3", FloatToStr(-0.125), "", "", "x_y"},
  };
  for (const char* Name : {"table.xlsx", "table.ods", "table.xls"}) {
    TExtStringGrid G(nullptr);
    G.SetColCount(5);
    G.SetRowCount(5);
    G.SetCells(4, 1, "kept");  // an error value leaves the cell as it was
    G.ImportExcelWorkbook(Fixture(Name));
    ASSERT_EQ(G.ColCount(), 5) << Name;
    ASSERT_EQ(G.RowCount(), 5) << Name;
    for (Integer R = 0; R < 5; ++R)
      for (Integer C = 0; C < 5; ++C) {
        std::string Cell = G.Cells(C, R);
        if (Cell.find('\r') != std::string::npos) Cell.erase(Cell.find('\r'), 1);
        EXPECT_EQ(Cell, Expected[size_t(R)][size_t(C)]) << Name << " cell " << C << "," << R;
      }
    // The other sheet by name.
    G.ImportExcelSheet(Fixture(Name), "Second");
    EXPECT_EQ(G.Cells(0, 0), "second") << Name;
    EXPECT_EQ(G.Cells(1, 1), "42") << Name;
  }
}

// The older format stores booleans and error values in one kind of record,
// and keeps a formula's last result beside it (a number, a boolean, an error
// value or a text): they arrive as the other formats give them, a boolean
// as True or False, an error value leaving the cell as it was.
TEST_F(WorkbookFiles, XlsBooleansErrorValuesAndFormulaResultsKeepTheirKind) {
  const std::string Cells =
      NumberCell(0, 0, 2.5) + BoolErrCell(0, 1, 1, false) + BoolErrCell(0, 2, 0, false) +
      BoolErrCell(1, 0, 0x07, true) + BoolErrCell(1, 1, 0x2A, true) + FormulaCell(1, 2, 1, 1) +
      FormulaCell(2, 0, 2, 0x24) + NumberCell(2, 1, 7) + FormulaCell(2, 2, 1, 0) +
      Rec(0x0006, CellAt(3, 0) + std::string("\0\0\0\0\0\0\x10\x40", 8) + Le(0, 2) + Le(0, 4) + Le(3, 2) +
                      std::string("\x1E\x04\x00", 3)) +
      FormulaCell(3, 1, 0, 0) + Rec(0x0207, Le(3, 2) + '\0' + "abc");
  const std::string Path = TestTempPath("kinds.xls");
  WriteAllText(Path, SmallXls(Cells, 4, 3));
  const TWorkbookData Book = ReadXlsFile(Path);
  ASSERT_EQ(Book.Sheets.size(), 1u);
  std::map<std::pair<Integer, Integer>, TAutoValue> At;
  for (const TWorkbookCell& C : Book.Sheets[0].Cells) At[{C.Row, C.Col}] = C.Value;
  EXPECT_EQ(At.size(), 11u);
  const struct {
    Integer Row, Col;
    TAutoValue::TKind Kind;
    Double Number;
    const char* Text;
  } Expected[] = {
      {1, 1, TAutoValue::Real, 2.5, ""},     {1, 2, TAutoValue::Boolean, 1, ""},
      {1, 3, TAutoValue::Boolean, 0, ""},    {2, 1, TAutoValue::Error, 0, "#DIV/0!"},
      {2, 2, TAutoValue::Error, 0, "#N/A"},  {2, 3, TAutoValue::Boolean, 1, ""},
      {3, 1, TAutoValue::Error, 0, "#NUM!"}, {3, 2, TAutoValue::Real, 7, ""},
      {3, 3, TAutoValue::Boolean, 0, ""},    {4, 1, TAutoValue::Real, 4, ""},
      {4, 2, TAutoValue::Text, 0, "abc"},
  };
  for (const auto& E : Expected) {
    SCOPED_TRACE("cell " + std::to_string(E.Row) + "," + std::to_string(E.Col));
    ASSERT_EQ(At.count({E.Row, E.Col}), 1u);
    const TAutoValue& V = At[{E.Row, E.Col}];
    EXPECT_EQ(V.Kind, E.Kind);
    EXPECT_EQ(V.Number, E.Number);
    EXPECT_EQ(V.String, E.Text);
  }
  TExtStringGrid G(nullptr);
  G.SetColCount(3);
  G.SetRowCount(4);
  for (Integer R = 0; R < 4; ++R)
    for (Integer C = 0; C < 3; ++C) G.SetCells(C, R, "kept");
  G.ImportExcelWorkbook(Path);
  const std::string Grid[4][3] = {{FloatToStr(2.5), "True", "False"},
                                  {"kept", "kept", "True"},
                                  {"kept", "7", "False"},
                                  {"4", "abc", "kept"}};
  for (Integer R = 0; R < 4; ++R)
    for (Integer C = 0; C < 3; ++C) EXPECT_EQ(G.Cells(C, R), Grid[R][C]) << "cell " << C << "," << R;
  std::remove(Path.c_str());
}

// Every numeric cell is a number under a German locale as under "C", even
// with the C library's numbers left in German.
TEST_F(WorkbookFiles, EveryNumericCellIsReadUnderAGermanLocale) {
  for (const char* Name : {"geographic_survey.xlsx", "table.xlsx", "table.ods"}) {
    const TWorkbookData Plain = ReadWorkbookFile(Fixture(Name));
    size_t Fractions = 0;
    for (const auto& Sheet : Plain.Sheets)
      for (const auto& Cell : Sheet.Cells)
        if (Cell.Value.Kind == TAutoValue::Real && Cell.Value.Number != std::trunc(Cell.Value.Number)) ++Fractions;
    EXPECT_GE(Fractions, std::string(Name) == "geographic_survey.xlsx" ? 10u : 2u) << Name;
    TNumericLocale Locale("de_DE.UTF-8");
    ASSERT_TRUE(Locale.Ok()) << TNumericLocale::Missing("de_DE.UTF-8");
    const TWorkbookData German = ReadWorkbookFile(Fixture(Name));
    ASSERT_EQ(German.Sheets.size(), Plain.Sheets.size()) << Name;
    for (size_t S = 0; S < Plain.Sheets.size(); ++S) {
      ASSERT_EQ(German.Sheets[S].Cells.size(), Plain.Sheets[S].Cells.size()) << Name;
      for (size_t C = 0; C < Plain.Sheets[S].Cells.size(); ++C) {
        const TAutoValue &A = Plain.Sheets[S].Cells[C].Value, &B = German.Sheets[S].Cells[C].Value;
        EXPECT_EQ(B.Kind, A.Kind) << Name << " cell " << C;
        EXPECT_EQ(B.Number, A.Number) << Name << " cell " << C;
        EXPECT_EQ(B.String, A.String) << Name << " cell " << C;
      }
    }
  }
}

TEST_F(WorkbookFiles, DamagedAndUnsupportedFilesNameTheFileAndTheProblem) {
  const struct {
    const char *Name, *Problem;
  } Cases[] = {
      {"damaged.xlsx", "is damaged"},
      // Found by fuzzing: its library reads out of bounds on it.
      {"crafted.xls", "damaged (a sector chain of the directory is broken)"},
      {"fuzzed-extent.xls", "damaged (a sheet's extent record has a wrong size)"},  // found by fuzzing
      {"binary.xlsb", "(.xlsb) are not read"},
      {"not-a-workbook.xlsx", "not a workbook"},
      {"entities.xlsx", "declares a document type"},
      // Bounded by what the grid takes, not read into gigabytes.
      {"repeated.ods", "it has 40,000,000 cells; the import takes at most 5,000,000"},
      {"long-text.xlsx", "a cell holds a text of more than 32,767 characters"},
      {"missing-text.xlsx", "damaged (cell A1 of sheet Data refers to text 99, which the workbook does not hold)"},
      {"missing.xlsx", "File not found"},
  };
  for (const auto& C : Cases) {
    TExtStringGrid G(nullptr);
    G.SetCells(0, 0, "kept");
    Screen->SetCursor(crCross);
    try {
      G.ImportExcelWorkbook(Fixture(C.Name));
      ADD_FAILURE() << C.Name << ": no error";
    } catch (const Exception& E) {
      EXPECT_NE(E.Message().find(Fixture(C.Name)), std::string::npos) << E.Message();
      EXPECT_NE(E.Message().find(C.Problem), std::string::npos) << E.Message();
    }
    EXPECT_EQ(Screen->Cursor(), crCross) << C.Name;
    EXPECT_EQ(G.Cells(0, 0), "kept") << C.Name;
  }
  Screen->SetCursor(crDefault);
}

TEST_F(WorkbookFiles, AStrayCellFarOutLeavesOutOnlyWhatDoesNotFit) {
  TExtStringGrid G(nullptr);
  G.ImportExcelWorkbook(Fixture("stray-cell.xlsx"));
  EXPECT_EQ(G.Cells(0, 0), "Точка");
  EXPECT_EQ(G.Cells(0, 4), "3");
  EXPECT_EQ(G.ColCount(), 5);
  EXPECT_EQ(G.RowCount(), 5);
  for (const char* Part : {"Only A1:", "of the used range A1:XFD1048576 of sheet Data in ", "stray-cell.xlsx",
                           "the cells outside it were left out"})
    EXPECT_NE(G.ImportNote().find(Part), std::string::npos) << Part << " in " << G.ImportNote();
  G.ImportExcelWorkbook(Fixture("table.xlsx"));
  EXPECT_EQ(G.ImportNote(), "");
}

// Damage a reader reads past: a number that is none (an RK record of NaN, a
// stored "nan", "inf", "1e309", "0x10", "1,5"), a reference that names no
// cell, two cells on one place. Each cell is left out and the import's note
// names the file, the sheet and the first cell; no cell is a number that is
// not finite, no place holds two cells.
TEST_F(WorkbookFiles, CellsLeftOutOfADamagedSheetAreNoted) {
  const struct {
    const char* Name;
    const char* Note;
    Integer Col, Row;  // a cell of the grid (from 0) and what it holds after
    const char* Holds;
  } Cases[] = {
      {"workbook-rk-nan.xls", "Left out of sheet Data: 1 cell holding no finite number (the first A3: NaN).", 0, 2, ""},
      {"workbook-number-nan.xlsx", "Left out of sheet Data: 1 cell holding no finite number (the first B2: \"nan\").",
       1, 1, ""},
      {"workbook-numbers-none.xlsx",
       "Left out of sheet Data: 4 cells holding no finite number (the first B2: \"inf\").", 0, 2, ""},
      {"workbook-number-none.ods", "Left out of sheet Far: 2 cells holding no finite number (the first B1: \"nan\").",
       0, 0, "1"},
      {"workbook-cell-a0.xlsx", "Left out of sheet Data: 1 cell whose reference names no cell (the first \"A0\" in row 2).",
       0, 1, "1"},
      {"workbook-cell-twice.xlsx", "Left out of sheet Data: 1 cell on a place another cell holds (the first A2).", 0, 1,
       "1"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const TWorkbookData Book = ReadWorkbookFile(Fixture(C.Name));
    for (const TWorkbookSheet& Sheet : Book.Sheets) {
      std::map<std::pair<Integer, Integer>, int> Places;
      for (const TWorkbookCell& Cell : Sheet.Cells) {
        EXPECT_EQ(++Places[std::make_pair(Cell.Row, Cell.Col)], 1) << "row " << Cell.Row << " column " << Cell.Col;
        if (Cell.Value.Kind == TAutoValue::Real || Cell.Value.Kind == TAutoValue::Date) {
          EXPECT_TRUE(std::isfinite(Cell.Value.Number)) << "row " << Cell.Row << " column " << Cell.Col;
        }
      }
    }
    TExtStringGrid G(nullptr);
    G.ImportExcelWorkbook(Fixture(C.Name));
    EXPECT_EQ(G.ImportNote(), Fixture(C.Name) + ": " + C.Note);
    EXPECT_EQ(G.Cells(C.Col, C.Row), C.Holds);
    for (Integer R = 0; R < G.RowCount(); ++R)
      for (Integer K = 0; K < G.ColCount(); ++K)
        for (const char* Bad : {"NAN", "INF"}) EXPECT_EQ(UpperCase(G.Cells(K, R)).find(Bad), std::string::npos) << G.Cells(K, R);
  }
  // A sound sheet leaves no note.
  TExtStringGrid G(nullptr);
  G.ImportExcelWorkbook(Fixture("table.xlsx"));
  EXPECT_EQ(G.ImportNote(), "");
}

TEST_F(WorkbookFiles, BrokenCompoundFilesAreRefusedBeforeTheirLibrarySeesThem) {
  // Each a sound .xls with one thing changed; a reader stopped by a signal
  // would say "stopped" instead.
  const std::string Sound = ReadAllBytes(Fixture("table.xls"));
  auto Put32 = [](std::string& B, size_t At, uint32_t V) { std::memcpy(&B[At], &V, 4); };
  const struct {
    const char* What;
    std::function<void(std::string&)> Change;
    const char* Problem;
  } Cases[] = {
      {"directory at sector 0", [&](std::string& B) { Put32(B, 0x30, 0); }, "damaged (a directory entry is unknown)"},
      {"a chain that loops", [&](std::string& B) { Put32(B, 512 + 8 * 512 + 4 * 3, 1); }, "is broken"},
      {"a sector table past the end", [&](std::string& B) { Put32(B, 0x4C, 4000); }, "is broken"},
      {"a directory entry linked to itself", [&](std::string& B) { Put32(B, 512 + 9 * 512 + 128 + 68, 1); },
       "damaged (the directory loops)"},
      {"a stream longer than its chain", [&](std::string& B) { Put32(B, 512 + 9 * 512 + 128 + 120, 5000); },
       "damaged (the size of a stream is wrong)"},
      {"a record past its stream", [&](std::string& B) { Put32(B, 512 + 2, 0xFFF0); }, "runs past the end"},
      {"a sheet name past its record", [&](std::string& B) {
         const size_t At = B.find(std::string("\x85\x00", 2), 512);
         B[At + 4 + 6] = char(200);
       }, "a sheet name runs past its record"},
      {"cut short", [&](std::string& B) { B.resize(B.size() - 512); }, "is broken"},
      {"a sheet's extent past what is imported",
       [&](std::string& B) {
         const size_t At = B.find(std::string("\x00\x02\x0e\x00", 4), 512);  // the first sheet's extent
         Put32(B, At + 4 + 4, 65536);
         B[At + 4 + 10] = 0;
         B[At + 4 + 11] = 1;  // 256 columns
       },
       "a sheet spans 16,777,216 cells; the import takes at most 5,000,000"},
  };
  const std::string Path = TestTempPath("broken.xls");
  for (const auto& C : Cases) {
    std::string B = Sound;
    C.Change(B);
    WriteAllText(Path, B);
    try {
      (void)ReadXlsFile(Path);
      ADD_FAILURE() << C.What << ": no error";
    } catch (const EWorkbookError& E) {
      EXPECT_NE(E.Message().find(C.Problem), std::string::npos) << C.What << ": " << E.Message();
      EXPECT_NE(E.Message().find(Path), std::string::npos) << E.Message();
    }
  }
  std::remove(Path.c_str());
  EXPECT_EQ(ReadXlsFile(Fixture("table.xls")).Sheets.size(), 2u);
}

TEST_F(WorkbookFiles, AnImportedGridOnAForm) {
  auto* G = NewGrid(5, 5, 420, 160);
  G->SetDefaultColWidth(80);
  G->ImportExcelWorkbook(Fixture("table.ods"));
  Application->ProcessMessages();
  auto Img = Shot(G);
  Integer Dark = 0;
  const TRect R = G->CellRect(0, 0);
  for (Integer X = R.Left; X < R.Right; ++X)
    for (Integer Y = R.Top; Y < R.Bottom; ++Y)
      if (GetRValue(PixelAt(Img, X, Y)) < 90) ++Dark;
  EXPECT_GT(Dark, 10) << "the first cell's text is drawn";
  KeepShownWhenAsked();

}

}  // namespace

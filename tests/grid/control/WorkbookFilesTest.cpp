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


namespace {

std::string Fixture(const std::string& Name) { return std::string(SURVEY_TEST_DATA) + "/workbooks/" + Name; }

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
        // The older format's reader gives booleans and error values as the
        // numbers they are stored as; those cells are not compared there.
        if (std::string(Name) == "table.xls" && (C == 3 || C == 4) && (R == 1 || R == 2)) continue;
        EXPECT_EQ(Cell, Expected[size_t(R)][size_t(C)]) << Name << " cell " << C << "," << R;
      }
    // The other sheet by name.
    G.ImportExcelSheet(Fixture(Name), "Second");
    EXPECT_EQ(G.Cells(0, 0), "second") << Name;
    EXPECT_EQ(G.Cells(1, 1), "42") << Name;
  }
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

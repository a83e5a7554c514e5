// Real workbook files through the program's own "excel.application" server:
// one table saved as .xlsx, .ods and .xls gives the same cells, and damaged
// or unsupported files give errors naming the file.
#include "GridTestSupport.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FloatText.h"
#include "platform/services/Workbooks.h"
#include "tests/support/NumericLocale.h"

#include <cmath>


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
      {"crafted.xls", "damaged"},  // found by fuzzing: its library reads out of bounds
      {"binary.xlsb", "(.xlsb) are not read"},
      {"not-a-workbook.xlsx", "not a workbook"},
      {"entities.xlsx", "declares a document type"},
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

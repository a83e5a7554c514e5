// Delimited text into the grid: the separator found from the first lines,
// records split (quotes, line breaks inside quotes), encodings, growth,
// progress, the floating footer's row and the errors.
#include "tests/grid/GridTestSupport.h"
#include "grid/text/DelimitedText.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/Strings.h"
#include "platform/services/Automation.h"
#include "platform/rtl/TextFile.h"
#include "tests/support/TempFiles.h"

#include <string>
#include <vector>

namespace {

// Loads delimited text and workbook ranges into a TExtStringGrid and compares the cells, sizes,
// events and errors that result. Separator detection and record splitting are first called
// directly; the DelimitedImport tests then write files to a temporary folder and load them through
// the grid. The WorkbookImport tests register a fake automation server under the name the import
// asks for. It answers from tables in memory and logs the properties read, so the order of calls
// and the release of objects can be checked without a spreadsheet program.
std::vector<std::string> Split(std::string_view Record, char D, bool Tilde = false) {
  TDelimitedSplitter Splitter;
  const auto& Fields = Splitter.Split(Record, D, Tilde);
  // The fields are copied into strings of their own before Splitter goes out of scope.
  return std::vector<std::string>(Fields.begin(), Fields.end());
}

std::string ImportWriteFile(const std::string& Name, const std::string& Bytes) {
  const std::string Path = TestTempFolder("import") + "/" + Name;
  WriteAllText(Path, Bytes);
  return Path;
}

std::unique_ptr<TExtStringGrid> EmptyGrid() {
  auto G = std::make_unique<TExtStringGrid>(nullptr);
  // Two by two is the starting size, and the tests below expect imports to grow the grid from it.
  G->SetColCount(2);
  G->SetRowCount(2);
  return G;
}

std::vector<std::string> Row(TExtStringGrid* G, Integer R) {
  std::vector<std::string> Texts;
  for (Integer C = 0; C < G->ColCount(); ++C) Texts.push_back(G->Cells(C, R));
  return Texts;
}

using Strings = std::vector<std::string>;

TEST(DelimitedText, DetectsTheSeparatorFromTheFirstTwoLines) {
  // In the first case ";" occurs twice in both lines, while "," occurs once and then twice, so
  // only ";" agrees. The result 0 means that no separator was found.
  const struct {
    const char *L1, *L2;
    char Expected;
  } Cases[] = {
      {"1;2,5;3", "4;5,5;6,7", ';'},  // agreement on ";" beats the more frequent ","
      {"a,b", "a,b,c", ','},          // no agreement: the most frequent in either line
      {"a|b|c;d", "", '|'},           // one line: the most frequent
      {"a;b,c", "", ','},             // equal counts: the earlier candidate
      {"a\tb\tc", "d\te\tf", '\t'},
      {"a;;b;c", "d;;e;f", ';'},      // doubled separators do not count singly
      {"plain", "text", 0},
  };
  for (const auto& C : Cases) EXPECT_EQ(DetectDelimiter(C.L1, C.L2), C.Expected) << C.L1 << " / " << C.L2;
}

TEST(DelimitedText, SplitsRecordsIntoFields) {
  const struct {
    const char* Record;
    Strings Expected;
  } Cases[] = {
      {"a,\"b,c\",d", {"a", "b,c", "d"}},
      {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
      {"a\"\"b,c\"d", {"a\"b", "cd"}},          // unquoted: pairs collapse, single quotes go
      {"a,b,", {"a", "b"}},                     // a trailing separator adds no field
      {"a,,b", {"a", "", "b"}},
      {"\"open,b,c", {"", "b", "c"}},           // a quote never closed: empty, then on
      {"\"x\"junk,y", {"x", "y"}},              // text after the closing quote is dropped
      {"\"line 1\nline 2\",z", {"line 1\r\nline 2", "z"}},
      {"", {}},
  };
  for (const auto& C : Cases) EXPECT_EQ(Split(C.Record, ','), C.Expected) << C.Record;
  // With the last argument set, a tilde inside a field becomes a line break.
  EXPECT_EQ(Split("a~b;c", ';', true), (Strings{"a\r\nb", "c"}));
  // Separator 0 does not split: the whole record is one field.
  EXPECT_EQ(Split("a,b", 0), (Strings{"a,b"}));
  // An open quote means that the record goes on in the next line. In the second record the doubled
  // quote after x is part of the field and the third one closes it.
  EXPECT_TRUE(RecordQuoteOpen("1,\"first line", ','));
  EXPECT_FALSE(RecordQuoteOpen("1,\"closed\",\"x\"\"\"", ','));
}

class DelimitedImport : public GridTest {};

TEST_F(DelimitedImport, EncodingsGiveEqualCells) {
  // "Глубина;Rho" and "10;2,5" in each encoding.
  const std::string Utf8 = "\xD0\x93\xD0\xBB\xD1\x83\xD0\xB1\xD0\xB8\xD0\xBD\xD0\xB0;Rho\r\n10;2,5\r\n";
  // One byte per letter and no mark at the start. 0xC3 followed by 0xEB is not valid UTF-8, so the
  // bytes themselves show that this is another encoding.
  const std::string Cp1251 = "\xC3\xEB\xF3\xE1\xE8\xED\xE0;Rho\r\n10;2,5\r\n";
  // The byte-order mark FF FE announces the low byte first, which is the order the loop writes.
  std::string Utf16 = "\xFF\xFE";
  for (char16_t U : Utf8ToWide(Utf8)) {
    Utf16 += char(U & 0xFF);
    Utf16 += char(U >> 8);
  }
  const struct {
    const char* Name;
    std::string Bytes;
  } Files[] = {{"utf8.csv", Utf8}, {"bom.csv", "\xEF\xBB\xBF" + Utf8}, {"cp1251.csv", Cp1251}, {"utf16.txt", Utf16}};
  for (const auto& F : Files) {
    auto G = EmptyGrid();
    G->LoadDelimitedText(ImportWriteFile(F.Name, F.Bytes));
    EXPECT_EQ(Row(G.get(), 0), (Strings{"\xD0\x93\xD0\xBB\xD1\x83\xD0\xB1\xD0\xB8\xD0\xBD\xD0\xB0", "Rho"})) << F.Name;
    // The comma in "2,5" stays in its cell, because ";" occurs once in each line and "," only in
    // the second.
    EXPECT_EQ(Row(G.get(), 1), (Strings{"10", "2,5"})) << F.Name;
    EXPECT_EQ(G->RowCount(), 2) << F.Name;
    EXPECT_EQ(G->Delimiter(), 0) << "the detected separator is not kept";
  }
}

TEST_F(DelimitedImport, LinesAndRecords) {
  // In the last case the byte 0x1A ends the text, so "c;d" behind it gives no row. Its literal is
  // in two parts because "c" would otherwise be read as another hex digit.
  const struct {
    const char* Name;
    std::string Bytes;
    std::vector<Strings> Rows;
  } Cases[] = {
      {"cr.csv", "a,b\rc,d\re,f", {{"a", "b"}, {"c", "d"}, {"e", "f"}}},
      // A spreadsheet's cell with a line break: one record over two lines.
      {"break.csv", "id,note,x\r\n1,\"two\r\nlines\",9\r\n2,plain,8\r\n",
       {{"id", "note", "x"}, {"1", "two\r\nlines", "9"}, {"2", "plain", "8"}}},
      // A quote never closed in the file: an empty cell, the lines after stay records.
      {"unclosed.csv", "a,b,c\r\n\"x,y,z\r\n1,2,3\r\n", {{"a", "b", "c"}, {"", "y", "z"}, {"1", "2", "3"}}},
      {"ctrlz.csv", "a;b\na;b\x1A" "c;d\n", {{"a", "b"}, {"a", "b"}}},
  };
  for (const auto& C : Cases) {
    auto G = EmptyGrid();
    G->LoadDelimitedText(ImportWriteFile(C.Name, C.Bytes));
    // An ASSERT, because the loop below reads cells by the expected row numbers.
    ASSERT_EQ(G->RowCount(), Integer(C.Rows.size())) << C.Name;
    for (size_t R = 0; R < C.Rows.size(); ++R)
      for (size_t Col = 0; Col < C.Rows[R].size(); ++Col)
        EXPECT_EQ(G->Cells(Integer(Col), Integer(R)), C.Rows[R][Col]) << C.Name << " " << Col << "," << R;
  }
}

TEST_F(DelimitedImport, ManyLinesBelowTheFixedRowsWithProgress) {
  std::string Text;
  for (int I = 0; I < 2500; ++I) Text += std::to_string(I) + "," + std::to_string(I * 2) + "\n";
  const std::string Path = ImportWriteFile("many.csv", Text);
  // The same file is loaded with and without a progress handler and must give the same grid.
  for (bool Progress : {false, true}) {
    auto G = EmptyGrid();
    G->SetFixedRows(1);
    G->SetFixedCols(1);
    // Data now starts at cell (1, 1), beside the fixed row and column: 1 + 2500 rows and 1 + 2
    // columns.
    G->SetIncludeFixedCells(false);
    std::vector<SmallInt> Reported;
    if (Progress) G->SetOnFileProgress([&](TObject*, SmallInt P) { Reported.push_back(P); });
    Integer Changes = 0;
    G->SetOnCellsChanged([&](TObject*, TRect) { ++Changes; });
    G->LoadDelimitedText(Path);
    EXPECT_EQ(G->RowCount(), 2501);
    EXPECT_EQ(G->ColCount(), 3) << "columns grow from the first data column";
    EXPECT_EQ(G->Cells(1, 1), "0");
    EXPECT_EQ(G->Cells(2, 2500), "4998");
    // The whole import gives one change notice, not one per cell.
    EXPECT_EQ(Changes, 1);
    if (Progress) {
      ASSERT_EQ(Reported.size(), 101u) << "each whole percent once, from 0";
      EXPECT_EQ(Reported.front(), 0);
      EXPECT_EQ(Reported.back(), 100);
    }
  }
  auto G = EmptyGrid();
  std::vector<SmallInt> Reported;
  G->SetOnFileProgress([&](TObject*, SmallInt P) { Reported.push_back(P); });
  G->LoadDelimitedText(ImportWriteFile("three.csv", "1\n2\n3\n"));
  // Three equal steps are rounded to the nearest percent: 33.3 gives 33 and 66.7 gives 67. No 0
  // comes first, because the first line is already a third.
  EXPECT_EQ(Reported, (std::vector<SmallInt>{33, 67, 100}));
}

TEST_F(DelimitedImport, TheFooterRowStaysBelowOnlyInTheFixedLastRowStyle) {
  auto G = EmptyGrid();
  G->SetRowCount(3);
  G->SetCells(0, 0, "old");
  G->SetCells(0, 2, "total");
  G->FloatingFooter()->SetVisible(true);
  ASSERT_EQ(G->FixedFooters(), 1);
  // The second argument appends. Three rows and two lines make five: the lines go to rows 2 and 3,
  // and "total" moves from row 2 to row 4.
  G->ImportDelimitedText(ImportWriteFile("append.csv", "n1,1\nn2,2\n"), true);
  EXPECT_EQ(G->RowCount(), 5);
  EXPECT_EQ(G->Cells(0, 0), "old");
  EXPECT_EQ(G->Cells(0, 2), "n1") << "the former footer row takes the first line";
  EXPECT_EQ(G->Cells(0, 3), "n2");
  EXPECT_EQ(G->Cells(0, 4), "total");
  EXPECT_EQ(G->FixedFooters(), 1);

  // In a preview style the last row is data: a plain import keeps its last row,
  // an append goes after it.
  auto P = EmptyGrid();
  P->FloatingFooter()->SetFooterStyle(fsColumnPreview);
  P->FloatingFooter()->SetVisible(true);
  const std::string Two = ImportWriteFile("two.csv", "a,1\nb,2\n");
  P->LoadDelimitedText(Two);
  EXPECT_EQ(Row(P.get(), 1), (Strings{"b", "2"}));
  P->ImportDelimitedText(Two, true);
  // Two rows and two appended lines: no row is kept back for a footer, so the earlier last row
  // stays at 1 and the new one is row 3.
  EXPECT_EQ(P->RowCount(), 4);
  EXPECT_EQ(Row(P.get(), 1), (Strings{"b", "2"}));
  EXPECT_EQ(Row(P.get(), 3), (Strings{"b", "2"}));
}

TEST_F(DelimitedImport, ATableLargerThanTheGridTakesIsRefusedNamingFileAndLine) {
  // One line of 20000 fields; then a short file whose one wide line would
  // make every row as wide (as many cells as 16 bytes of grid each).
  std::string Wide = "a,b\n";
  for (int I = 0; I < 20000; ++I) Wide += "1,";
  std::string Ragged;
  // 16000 fields stay under the limit of 16384 columns, so this file passes the check that stops
  // the first one. With 400000 more rows of that width it would need billions of cells, far over
  // 5000000.
  for (int I = 0; I < 16000; ++I) Ragged += "1,";
  Ragged += "\n";
  for (int I = 0; I < 400000; ++I) Ragged += "1\n";
  const struct {
    std::string Name, Text, Says;
  } Cases[] = {
      {"wide.csv", Wide, ", line 2: 20000 fields; the import takes at most 16384 columns"},
      {"ragged.csv", Ragged, " rows of 16000 columns; the import of this file takes at most 5000000 cells"},
  };
  for (const auto& C : Cases) {
    auto G = EmptyGrid();
    const std::string File = ImportWriteFile(C.Name, C.Text);
    // A try block instead of EXPECT_THROW, because the message is checked too: it must begin with
    // the file name and a line number.
    try {
      G->LoadDelimitedText(File);
      ADD_FAILURE() << C.Name << ": no error";
    } catch (const EExtGridError& E) {
      EXPECT_EQ(std::string(E.what()).find(File + ", line "), 0u) << E.what();
      EXPECT_NE(std::string(E.what()).find(C.Says), std::string::npos) << E.what();
    }
  }
}

TEST_F(DelimitedImport, AMissingFileLeavesTheGridAsItWas) {
  auto G = EmptyGrid();
  G->SetCells(1, 1, "kept");
  // Set to something other than the default 0, so that a reset by the failed load would show.
  G->SetDelimiter(';');
  const std::string Missing = TestTempFolder("import") + "/missing.csv";
  try {
    G->LoadDelimitedText(Missing);
    ADD_FAILURE() << "no error";
  } catch (const EExtGridError& E) {
    EXPECT_EQ(std::string(E.what()), "Cannot open file " + Missing);
  }
  EXPECT_EQ(G->Cells(1, 1), "kept");
  EXPECT_EQ(G->RowCount(), 2);
  EXPECT_EQ(G->Delimiter(), ';');
  // A set separator is used as it stands.
  G->LoadDelimitedText(ImportWriteFile("set.csv", "a,b;c\n"));
  // Detection would choose the comma here, as it does for equal counts, and give "a" and "b;c".
  EXPECT_EQ(Row(G.get(), 0), (Strings{"a,b", "c"}));
}

}  // namespace

// ---------------------------------------------------------------- workbooks

namespace {

// A workbook server that records what the import asks: one sheet per name,
// each with a used-range address and the values of that range.
struct TFakeServer {
  // Address is what the used range reports, and Values is what reading any range of the sheet
  // gives.
  struct TSheet {
    std::string Name, Address;
    TAutoValue Values;
  };
  std::vector<TSheet> Sheets;
  // Index from 0 into Sheets of the sheet that ActiveSheet answers with.
  Integer Active = 0;
  std::vector<std::string> Calls;
  Integer Alive = 0;  // objects not yet released
};

// Plays every object of the fake server: FKind says which one, and FSheet which sheet it belongs
// to. The constructor and destructor keep FS.Alive, so 0 after an import means that the import let
// go of each object. FS is a reference, so the server must outlive them.
class TFakeObject : public TAutoObject {
public:
  TFakeObject(TFakeServer& S, std::string Kind, Integer Sheet = 0) : FS(S), FKind(std::move(Kind)), FSheet(Sheet) {
    ++FS.Alive;
  }
  ~TFakeObject() override { --FS.Alive; }
  TAutoValue Call(const std::string&, Integer, const TAutoArgs&) override { return {}; }
  void Put(const std::string&, const TAutoValue&) override {}
  TAutoValue Get(const std::string& Name, const TAutoArgs& Args) override {
    // Only the text of the first argument is logged. An argument without text therefore leaves
    // empty brackets, as in "Book.Close()", while a call without arguments has none, as in
    // "App.Quit".
    FS.Calls.push_back(FKind + "." + Name + (Args.empty() ? "" : "(" + Args[0].String + ")"));
    auto Make = [&](const std::string& Kind, Integer Sheet = 0) {
      // Each answer is a new object, so the import has every one of them to release separately.
      return TAutoValue::Of(TAutoObjectPtr(std::make_shared<TFakeObject>(FS, Kind, Sheet)));
    };
    if (Name == "WorkBooks") return Make("Books");
    if (Name == "Open") return Make("Book");
    if (Name == "ActiveSheet") return Make("Sheet", FS.Active);
    if (Name == "Sheets") return Make("Sheets");
    if (Name == "Count") return TAutoValue::Int(Integer(FS.Sheets.size()));
    // The import counts sheets from 1, the vector from 0.
    if (Name == "Item") return Make("Sheet", Integer(Args[0].Number) - 1);
    if (Name == "Name") return TAutoValue::Of(FS.Sheets[size_t(FSheet)].Name);
    // The address asked for is only logged; the new object keeps the sheet, and its Value is that
    // sheet's whole table.
    if (Name == "UsedRange" || Name == "Range") return Make(Name, FSheet);
    if (Name == "Address") return TAutoValue::Of(FS.Sheets[size_t(FSheet)].Address);
    if (Name == "Value") return FS.Sheets[size_t(FSheet)].Values;
    return {};
  }

private:
  TFakeServer& FS;
  std::string FKind;
  Integer FSheet;
};

// Rows x Cols numbers R*100+C, with gaps where (R + C) % 4 == 0 and one error.
TAutoValue Table(Integer Rows, Integer Cols) {
  std::vector<TAutoValue> V;
  for (Integer R = 1; R <= Rows; ++R)
    for (Integer C = 1; C <= Cols; ++C)
      V.push_back((R + C) % 4 == 0 ? TAutoValue() : TAutoValue::Of(Double(R * 100 + C)));
  // The values are stored row by row, so index 1 is the first row's second column, which the tests
  // later read as cell (1, 0).
  if (Rows > 1 && Cols > 1) V[1] = TAutoValue::ErrorOf("#DIV/0!");
  return TAutoValue::ArrayOf(Rows, Cols, std::move(V));
}

class WorkbookImport : public GridTest {
protected:
  void SetUp() override {
    GridTest::SetUp();
    // The factory holds a pointer to this fixture, so TearDown must remove it before the fixture
    // is gone.
    RegisterAutomationServer("excel.application",
                             [this] { return std::make_shared<TFakeObject>(Server, "App"); });
  }
  void TearDown() override {
    UnregisterAutomationServer("excel.application");
    GridTest::TearDown();
  }
  TFakeServer Server;
};

TEST_F(WorkbookImport, UsedRangesOfEveryShape) {
  // An address of whole rows, "$1:$4", stands for 256 columns, up to IV. In the last case AA is
  // column 27 and XFD column 16384, which makes 16384 - 27 + 1 = 16358 columns.
  const struct {
    const char* Address;
    TAutoValue Values;
    Integer Cols, Rows;
    const char* RangeAsked;
  } Cases[] = {
      {"$B$3:$D$5", Table(3, 3), 3, 3, "Range(B3:D5)"},
      {"$1:$4", Table(4, 256), 256, 4, "Range(A1:IV4)"},
      {"$C$5", TAutoValue::Of(7.5), 1, 1, "Range(C5)"},
      {"$AA$1:$XFD$2", Table(2, 16358), 16358, 2, "Range(AA1:XFD2)"},
  };
  for (const auto& C : Cases) {
    Server.Sheets = {{"Data", C.Address, C.Values}};
    Server.Calls.clear();
    auto G = EmptyGrid();
    // Put where Table has its error value, to show that the import skips that cell.
    G->SetCells(1, 0, "before");
    G->ImportExcelWorkbook("/data/survey.xlsx");
    EXPECT_EQ(G->ColCount(), C.Cols) << C.Address;
    EXPECT_EQ(G->RowCount(), C.Rows) << C.Address;
    // The values must be read from the range asked for by address, not from UsedRange.
    EXPECT_NE(std::find(Server.Calls.begin(), Server.Calls.end(), "Range." + std::string("Value")), Server.Calls.end());
    EXPECT_NE(std::find(Server.Calls.begin(), Server.Calls.end(), std::string("Sheet.") + C.RangeAsked),
              Server.Calls.end())
        << C.Address;
    if (C.Values.Kind == TAutoValue::Array) {
      // The range's first value goes to the grid's first cell, wherever the range begins on the
      // sheet.
      EXPECT_EQ(G->Cells(0, 0), "101") << C.Address;
      EXPECT_EQ(G->Cells(1, 0), "before") << "an error value leaves the cell as it was";
      EXPECT_EQ(G->Cells(2, 0), "") << "a gap stays empty";
      // When the last cell of the table is a gap, the one before it is checked. For 4 by 256 the
      // sum 260 divides by 4, so column 255 is read and must hold 655.
      const Integer R = C.Rows, Col = (C.Rows + C.Cols) % 4 == 0 ? C.Cols - 1 : C.Cols;
      EXPECT_EQ(G->Cells(Col - 1, R - 1), IntToStr(R * 100 + Col)) << C.Address;
    } else {
      EXPECT_EQ(G->Cells(0, 0), FloatToStr(7.5)) << "one value fills the first cell";
    }
    EXPECT_EQ(Server.Calls.back(), "App.Quit");
    EXPECT_EQ(Server.Alive, 0) << "every object released";
  }
}

TEST_F(WorkbookImport, NamedSheetsBelowTheFixedCells) {
  // Active stays 0, the first sheet, so the 3 by 3 result proves that the sheet was chosen by its
  // name.
  Server.Sheets = {{"Profile 1", "$A$1:$B$2", Table(2, 2)}, {"Profile 2", "$A$1:$C$3", Table(3, 3)}};
  auto G = EmptyGrid();
  G->SetFixedRows(1);
  G->SetFixedCols(1);
  G->SetIncludeFixedCells(false);
  G->ImportExcelSheet("/data/survey.xlsx", "Profile 2");
  // One fixed column and three from the range, and the same for the rows.
  EXPECT_EQ(G->ColCount(), 4);
  EXPECT_EQ(G->RowCount(), 4);
  EXPECT_EQ(G->FixedRows(), 1);
  EXPECT_EQ(G->Cells(1, 1), "101");
  EXPECT_EQ(G->Cells(3, 3), "303");
}

TEST_F(WorkbookImport, ErrorsRestoreTheCursorAndReleaseTheServer) {
  Server.Sheets = {{"Data", "$A$1:$B$2", Table(2, 2)}};
  auto G = EmptyGrid();
  // A cursor other than the default, so that merely setting the default at the end would fail the
  // check.
  Screen->SetCursor(crCross);
  try {
    G->ImportExcelSheet("/data/survey.xlsx", "Missing");
    ADD_FAILURE() << "no error";
  } catch (const EExtGridError& E) {
    EXPECT_STREQ(E.what(), "Excel worksheet Missing not found");
  }
  EXPECT_EQ(Screen->Cursor(), crCross);
  EXPECT_EQ(Server.Alive, 0);
  // Even when the sheet is not found, the opened book is closed and Quit is the last call.
  EXPECT_EQ(Server.Calls.back(), "App.Quit");
  EXPECT_NE(std::find(Server.Calls.begin(), Server.Calls.end(), "Book.Close()"), Server.Calls.end());
  UnregisterAutomationServer("excel.application");
  try {
    G->ImportExcelWorkbook("/data/survey.xlsx");
    ADD_FAILURE() << "no error";
  } catch (const EExtGridError& E) {
    EXPECT_STREQ(E.what(), "Excel OLE server not found");
  }
  EXPECT_EQ(Screen->Cursor(), crCross);
  Screen->SetCursor(crDefault);
}

TEST(RangeAddress, Parses) {
  // One cell gives the same first and last corner. XFD is 24 * 676 + 6 * 26 + 4 = 16384, the last
  // column accepted, so XFE is refused, as are row 0 and corners in reverse order.
  const struct {
    const char* Address;
    bool Ok;
    Integer FC, FR, LC, LR;
  } Cases[] = {
      {"$B$3:$D$5", true, 2, 3, 4, 5}, {"$C$5", true, 3, 5, 3, 5},      {"$1:$4", true, 1, 1, 256, 4},
      {"$AA$1:$XFD$2", true, 27, 1, 16384, 2}, {"A1:IV65536", true, 1, 1, 256, 65536},
      {"", false, 0, 0, 0, 0},         {"$A$0", false, 0, 0, 0, 0},     {"$XFE$1", false, 0, 0, 0, 0},
      {"B3:A1", false, 0, 0, 0, 0},    {"#REF!", false, 0, 0, 0, 0},
  };
  for (const auto& C : Cases) {
    Integer FC = 0, FR = 0, LC = 0, LR = 0;
    EXPECT_EQ(ParseRangeAddress(C.Address, FC, FR, LC, LR), C.Ok) << C.Address;
    // The numbers are compared only after success; a refused address makes no promise about them.
    if (C.Ok) {
      EXPECT_EQ((std::vector<Integer>{FC, FR, LC, LR}), (std::vector<Integer>{C.FC, C.FR, C.LC, C.LR})) << C.Address;
    }
  }
}

}  // namespace

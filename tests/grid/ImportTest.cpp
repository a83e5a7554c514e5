// Delimited text into the grid: the separator found from the first lines,
// records split (quotes, line breaks inside quotes), encodings, growth,
// progress, the floating footer's row and the errors.
#include "GridTestSupport.h"
#include "grid/text/DelimitedText.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/TextFile.h"
#include "tests/support/TempFiles.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> Split(std::string_view Record, char D, bool Tilde = false) {
  std::vector<std::string> Fields;
  Fields.resize(SplitDelimitedRecord(Record, D, Tilde, Fields));
  return Fields;
}

std::string WriteFile(const std::string& Name, const std::string& Bytes) {
  const std::string Path = TestTempFolder("import") + "/" + Name;
  WriteAllText(Path, Bytes);
  return Path;
}

std::unique_ptr<TExtStringGrid> EmptyGrid() {
  auto G = std::make_unique<TExtStringGrid>(nullptr);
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
  EXPECT_EQ(Split("a~b;c", ';', true), (Strings{"a\r\nb", "c"}));
  EXPECT_EQ(Split("a,b", 0), (Strings{"a,b"}));
  EXPECT_TRUE(RecordQuoteOpen("1,\"first line", ','));
  EXPECT_FALSE(RecordQuoteOpen("1,\"closed\",\"x\"\"\"", ','));
}

class DelimitedImport : public GridTest {};

TEST_F(DelimitedImport, EncodingsGiveEqualCells) {
  // "Глубина;Rho" and "10;2,5" in each encoding.
  const std::string Utf8 = "\xD0\x93\xD0\xBB\xD1\x83\xD0\xB1\xD0\xB8\xD0\xBD\xD0\xB0;Rho\r\n10;2,5\r\n";
  const std::string Cp1251 = "\xC3\xEB\xF3\xE1\xE8\xED\xE0;Rho\r\n10;2,5\r\n";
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
    G->LoadDelimitedText(WriteFile(F.Name, F.Bytes));
    EXPECT_EQ(Row(G.get(), 0), (Strings{"\xD0\x93\xD0\xBB\xD1\x83\xD0\xB1\xD0\xB8\xD0\xBD\xD0\xB0", "Rho"})) << F.Name;
    EXPECT_EQ(Row(G.get(), 1), (Strings{"10", "2,5"})) << F.Name;
    EXPECT_EQ(G->RowCount(), 2) << F.Name;
    EXPECT_EQ(G->Delimiter(), 0) << "the detected separator is not kept";
  }
}

TEST_F(DelimitedImport, LinesAndRecords) {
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
    G->LoadDelimitedText(WriteFile(C.Name, C.Bytes));
    ASSERT_EQ(G->RowCount(), Integer(C.Rows.size())) << C.Name;
    for (size_t R = 0; R < C.Rows.size(); ++R)
      for (size_t Col = 0; Col < C.Rows[R].size(); ++Col)
        EXPECT_EQ(G->Cells(Integer(Col), Integer(R)), C.Rows[R][Col]) << C.Name << " " << Col << "," << R;
  }
}

TEST_F(DelimitedImport, ManyLinesBelowTheFixedRowsWithProgress) {
  std::string Text;
  for (int I = 0; I < 2500; ++I) Text += std::to_string(I) + "," + std::to_string(I * 2) + "\n";
  const std::string Path = WriteFile("many.csv", Text);
  for (bool Progress : {false, true}) {
    auto G = EmptyGrid();
    G->SetFixedRows(1);
    G->SetFixedCols(1);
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
  G->LoadDelimitedText(WriteFile("three.csv", "1\n2\n3\n"));
  EXPECT_EQ(Reported, (std::vector<SmallInt>{33, 67, 100}));
}

TEST_F(DelimitedImport, TheFooterRowStaysBelowOnlyInTheFixedLastRowStyle) {
  auto G = EmptyGrid();
  G->SetRowCount(3);
  G->SetCells(0, 0, "old");
  G->SetCells(0, 2, "total");
  G->FloatingFooter()->SetVisible(true);
  ASSERT_EQ(G->FixedFooters(), 1);
  G->ImportDelimitedText(WriteFile("append.csv", "n1,1\nn2,2\n"), true);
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
  const std::string Two = WriteFile("two.csv", "a,1\nb,2\n");
  P->LoadDelimitedText(Two);
  EXPECT_EQ(Row(P.get(), 1), (Strings{"b", "2"}));
  P->ImportDelimitedText(Two, true);
  EXPECT_EQ(P->RowCount(), 4);
  EXPECT_EQ(Row(P.get(), 1), (Strings{"b", "2"}));
  EXPECT_EQ(Row(P.get(), 3), (Strings{"b", "2"}));
}

TEST_F(DelimitedImport, AMissingFileLeavesTheGridAsItWas) {
  auto G = EmptyGrid();
  G->SetCells(1, 1, "kept");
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
  G->LoadDelimitedText(WriteFile("set.csv", "a,b;c\n"));
  EXPECT_EQ(Row(G.get(), 0), (Strings{"a,b", "c"}));
}

}  // namespace

// Series data exporters: delimited text, XML, HTML and worksheet, with
// series of different lengths, texts that need quoting or escaping, values
// that are no numbers, and worksheets beyond the format's limits.
#include "tests/chart/editors/EditorsTestSupport.h"

#include "chart/editors/export/PlotStore.h"
#include "platform/classes/Classes.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/support/Restore.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// A chart with line series named by their titles.
struct TDataChart {
  TDataChart() {
    // The editors are started before the first panel is made.
    StartEditorsForTests();
    Chart = std::make_unique<TCustomAxisPanel>(nullptr);
  }
  TLineSeries* Add(const std::string& Title, std::initializer_list<std::pair<Double, Double>> Points) {
    // The chart owns the series, so the returned pointer is good for as long as the chart lives.
    // Ownership alone does not show the series in the chart; that takes SetParentChart.
    auto* S = new TLineSeries(Chart.get());
    S->SetParentChart(Chart.get());
    S->SetTitle(Title);
    for (const auto& [X, Y] : Points) S->AppendXY(X, Y);
    return S;
  }
  std::unique_ptr<TCustomAxisPanel> Chart;
};

std::string WorksheetOf(TSeriesDataXLS& X) {
  TMemoryStream M;
  X.WriteWorksheet(&M);
  // The size is passed because worksheets are full of zero bytes, and the bytes are copied since
  // the stream dies with this function.
  return std::string(static_cast<const char*>(M.Memory()), static_cast<size_t>(M.Size()));
}

// Low byte first: 0x200 gives the bytes 00 02. Higher bits are cut off, so a value above 65535
// would wrap.
std::string Word16(Integer V) { return {static_cast<char>(V & 0xFF), static_cast<char>((V >> 8) & 0xFF)}; }

std::string NumberCell(Integer Row, Integer Col, Double V) {
  char B[8];
  std::memcpy(B, &V, 8);
  // Each record starts with its kind and the length of what follows. Here that is 2 + 2 for row
  // and column, 3 for the attributes and 8 for the number, together 15. The number's bytes are
  // copied as they lie in memory, which fits a little-endian machine.
  return Word16(3) + Word16(15) + Word16(Row) + Word16(Col) + std::string(3, '\0') + std::string(B, 8);
}

std::string LabelCell(Integer Row, Integer Col, const std::string& Text) {
  // The fixed part is 2 + 2 + 3 bytes and one length byte, hence 8 plus the text. The single
  // length byte limits a label to 255 characters.
  return Word16(4) + Word16(8 + static_cast<Integer>(Text.size())) + Word16(Row) + Word16(Col) +
         std::string(3, '\0') + static_cast<char>(Text.size()) + Text;
}

std::string BlankCell(Integer Row, Integer Col) {
  // A blank cell has only position and attributes: 2 + 2 + 3 = 7 bytes.
  return Word16(1) + Word16(7) + Word16(Row) + Word16(Col) + std::string(3, '\0');
}

// The lengths are needed here as well, since both constants contain zero bytes.
const std::string Bof("\x09\x08\x08\x00\x00\x00\x10\x00\x00\x00\x00\x00", 12);
const std::string Eof("\x0A\x00\x00\x00", 4);

std::string Dimensions(Integer Rows, Integer Cols) {
  // Five words, 10 bytes: first row, end of rows, first column, end of columns and an unused word.
  // The ends are one past the last, so four rows give 4.
  return Word16(0x200) + Word16(10) + Word16(0) + Word16(Rows) + Word16(0) + Word16(Cols) + Word16(0);
}

}  // namespace

TEST(SeriesDataText, OneSeriesWithHeaderByteForByte) {
  TDataChart C;
  C.Add("Rho", {{1, 10}, {2, 20}});
  TSeriesDataText T(C.Chart.get(), nullptr);
  T.AddHeader = true;
  // The X values 1 and 2 differ from the point indexes 0 and 1, so they get a column of their own.
  EXPECT_EQ(T.ExportText(), "X\tRho\r\n1\t10\r\n2\t20\r\n\r\n");
  // X values that are just the point indexes give no X column.
  TDataChart Plain;
  Plain.Add("Rho", {{0, 1.5}, {1, 2.5}, {2, -3}});
  TSeriesDataText P(Plain.Chart.get(), nullptr);
  EXPECT_EQ(P.ExportText(), "1.5\r\n2.5\r\n-3\r\n\r\n");
}

TEST(SeriesDataText, AShorterSeriesLeavesItsFieldsEmptyAndTheColumnsInPlace) {
  TDataChart C;
  C.Add("B", {{5, 7}});
  C.Add("A", {{1, 10}, {2, 20}, {3, 30}});
  TSeriesDataText T(C.Chart.get(), nullptr);
  T.AddIndex = true;
  // The first row is the index 0, then 5 and 7 of B, then 1 and 10 of A. From the second row on B
  // has no points, but its two fields are still written empty, so A's values do not slide into B's
  // columns.
  EXPECT_EQ(T.ExportText(), "0\t5\t7\t1\t10\r\n1\t\t\t2\t20\r\n2\t\t\t3\t30\r\n\r\n");
  T.AddIndex = false;
  EXPECT_EQ(T.ExportText(), "5\t7\t1\t10\r\n\t\t2\t20\r\n\t\t3\t30\r\n\r\n");
}

TEST(SeriesDataText, TextsThatWouldSplitAFieldAreQuoted) {
  TDataChart C;
  // The fourth value is no number and has to give an empty field, not a text such as "nan".
  auto* S = C.Add("a,b", {{0, 1.5}, {1, 2}, {2, 3}, {3, std::numeric_limits<Double>::quiet_NaN()}});
  S->StorePointLabel(0, "tab\there");
  S->StorePointLabel(1, "say \"hi\"");
  S->StorePointLabel(2, "plain");
  S->StorePointLabel(3, "line\r\nbreak");
  // A locale with a decimal comma must not split the comma-delimited fields.
  TRestore Keep(FormatSettings);
  // The setting is global; Keep puts it back when the test ends, also after a failure.
  FormatSettings.DecimalSeparator = ',';
  const struct {
    char Separator;
    std::string Quote, Expected;
  } Cases[] = {
      {'\t', "", "Text\ta,b\r\n\"tab\there\"\t1.5\r\n\"say \"\"hi\"\"\"\t2\r\nplain\t3\r\n\"line\r\nbreak\"\t\r\n\r\n"},
      {',', "", "Text,\"a,b\"\r\ntab\there,1.5\r\n\"say \"\"hi\"\"\",2\r\nplain,3\r\n\"line\r\nbreak\",\r\n\r\n"},
      {';', "'", "'Text';'a,b'\r\n'tab\there';1.5\r\n'say \"hi\"';2\r\n'plain';3\r\n'line\r\nbreak';\r\n\r\n"},
  };
  // Without a quote text, only fields that would break are quoted: the label with the tab under
  // the tab separator, the title "a,b" under the comma, the line break under both. Double quotes
  // inside are doubled. With an apostrophe as quote text all texts are quoted, even "plain", and
  // the double quotes in them stay single.
  for (const auto& K : Cases) {
    TSeriesDataText T(C.Chart.get(), S);
    T.AddHeader = true;
    T.FieldSeparator = K.Separator;
    T.QuoteText = K.Quote;
    EXPECT_EQ(T.ExportText(), K.Expected) << "separator " << K.Separator;
  }
}

TEST(SeriesDataText, LabelsAndColoursComeFromTheFirstSeriesThatHasThem) {
  TDataChart C;
  auto* A = C.Add("A", {{0, 1}, {1, 2}});
  auto* B = C.Add("B", {{0, 3}, {1, 4}, {2, 5}});
  B->StorePointLabel(1, "from B");
  A->SetSeriesColor(clBlue);
  A->StorePointColor(0, clRed);
  TSeriesDataText T(C.Chart.get(), nullptr);
  T.AddColors = true;
  // Label, colour, then the values of A and B. Only B has labels, so they come from B. The colours
  // come from A: its red point, then its series colour blue. The third row is beyond A's points
  // and gets black, although B has a point there.
  EXPECT_EQ(T.ExportText(), "\t#FF0000\t1\t3\r\nfrom B\t#0000FF\t2\t4\r\n\t#000000\t\t5\r\n\r\n");
}

TEST(SeriesDataXML, EmptyChartEscapesAndUtf8) {
  TDataChart Empty;
  TSeriesDataXML E(Empty.Chart.get(), nullptr);
  // Even without series the document keeps its root element, and there is no line break after it.
  EXPECT_EQ(E.ExportText(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<chart>\r\n</chart>");

  TDataChart C;
  // Infinity cannot be written as a number, so its attribute is expected to be present but empty.
  auto* S = C.Add("a<b & \"c\"", {{0, 1}, {1, std::numeric_limits<Double>::infinity()}});
  S->StorePointLabel(0, "x>y");
  // An attribute name must not contain a space, so "rho a" is expected to become "rhoa".
  S->YValues()->SetName("rho a");
  TSeriesDataXML X(C.Chart.get(), S);
  X.AddIndex = true;
  const std::string Text = X.ExportText();
  EXPECT_NE(Text.find("<series title=\"a&lt;b &amp; &quot;c&quot;\""), std::string::npos) << Text;
  EXPECT_NE(Text.find("<point index=\"0\" text=\"x&gt;y\" rhoa=\"1\"/>\r\n"), std::string::npos) << Text;
  EXPECT_NE(Text.find("<point index=\"1\" text=\"\" rhoa=\"\"/>\r\n"), std::string::npos) << Text;
  EXPECT_EQ(Text.find("<chart>"), std::string::npos) << "one series has no chart element";
}

TEST(SeriesDataHTML, ShortSeriesGiveEmptyCellsAndTextsAreEscaped) {
  TDataChart C;
  C.Add("<b>", {{0, 1}, {1, 2}});
  C.Add("B", {{0, 3}});
  TSeriesDataHTML H(C.Chart.get(), nullptr);
  H.AddHeader = true;
  // The title that looks like a tag is escaped, and the missing second value of B still gives a
  // cell, which keeps the row as wide as the others.
  EXPECT_EQ(H.ExportText(),
            "<table border=\"1\">\r\n<tr><td>&lt;b&gt;</td><td>B</td></tr>\r\n"
            "<tr><td>1</td><td>3</td></tr>\r\n<tr><td>2</td><td></td></tr>\r\n\r\n</table>");
}

TEST(SeriesDataXLS, ThreePointsWithHeaderAgainstTheRecordLayout) {
  TDataChart C;
  C.Add("Rho", {{0, 10}, {1, 20.5}, {2, -1}});
  TSeriesDataXLS X(C.Chart.get(), nullptr);
  X.AddHeader = true;
  // The header row and three points make four rows. The X values are the point indexes, so there
  // is only one column. A Double holds 20.5 exactly, so comparing bytes is sound.
  const std::string Expected = Bof + Dimensions(4, 1) + LabelCell(0, 0, "Y") + NumberCell(1, 0, 10) +
                               NumberCell(2, 0, 20.5) + NumberCell(3, 0, -1) + Eof;
  EXPECT_EQ(WorksheetOf(X), Expected);
}

TEST(SeriesDataXLS, ShortSeriesNullPointsNaNAndLongCyrillicLabels) {
  TDataChart C;
  auto* A = C.Add("A", {{0, 1}, {1, std::numeric_limits<Double>::quiet_NaN()}});
  A->StorePointLabel(0, std::string());
  std::string Long;
  // Each letter takes two bytes in UTF-8 but one in the worksheet, so the limit has to be counted
  // after the conversion: 300 letters are cut to 255 single bytes.
  for (int I = 0; I < 300; ++I) Long += "Ж";
  A->StorePointLabel(1, Long);
  C.Add("B", {{0, 3}});
  auto* N = C.Add("N", {{0, 4}, {1, 5}});
  // A point with the colour clNone counts as null, so its value 5 must not appear.
  N->StorePointColor(1, clNone);
  TSeriesDataXLS X(C.Chart.get(), nullptr);
  const std::string Cut(255, '\xC6');
  // Three series with a label and a value column each make six columns, as one series with labels
  // gives all of them a label column. In the second row the NaN of A, the missing point of B and
  // the null point of N all end as blank cells.
  const std::string Expected = Bof + Dimensions(2, 6) +
                               LabelCell(0, 0, "") + NumberCell(0, 1, 1) + LabelCell(0, 2, "") +
                               NumberCell(0, 3, 3) + LabelCell(0, 4, "") + NumberCell(0, 5, 4) +
                               LabelCell(1, 0, Cut) + BlankCell(1, 1) + LabelCell(1, 2, "") + BlankCell(1, 3) +
                               LabelCell(1, 4, "") + BlankCell(1, 5) + Eof;
  EXPECT_EQ(WorksheetOf(X), Expected);
}

TEST(SeriesDataXLS, MoreRowsOrColumnsThanTheFormatHoldsAreRefusedAndNothingIsWritten) {
  TDataChart C;
  auto* S = C.Add("Big", {});
  for (Integer I = 0; I < 70000; ++I) S->AppendXY(I, I);
  TTempFolder Dir;
  TSeriesDataXLS X(C.Chart.get(), nullptr);
  try {
    // The size is checked before the file is made, so the folder stays empty.
    X.SaveDataFile(Dir.File("big.xls"));
    FAIL() << "70000 rows written";
  } catch (const ChartException& E) {
    EXPECT_NE(E.Message().find("70000 rows"), std::string::npos) << E.Message();
  }
  EXPECT_EQ(Dir.Count(), 0u);

  // 65,535 points and the header fill the rows exactly.
  S->DeletePointRange(65535, S->PointCount() - 65535);
  X.AddHeader = true;
  X.SaveDataFile(Dir.File("full.xls"));
  const std::string Full = ReadBytes(Dir.File("full.xls"));
  // The dimensions follow the 12 bytes of the opening record and take 4 + 10 = 14. The true end of
  // rows, 65536, does not fit a word and would wrap to 0, so it is held at 0xFFFF.
  EXPECT_EQ(Full.substr(12, 14), Dimensions(0xFFFF, 1)) << "not 0, which would say empty";
  // A number record is 4 + 15 = 19 bytes long and stands before the 4 bytes of the closing one.
  // The header takes row 0, so row 65535 holds the value 65534.
  EXPECT_EQ(Full.substr(Full.size() - 4 - 19, 19), NumberCell(65535, 0, 65534)) << "the last row is 65535";

  TDataChart Wide;
  // Each series needs one column here, so 257 of them are one more than the 256 a sheet holds.
  for (Integer I = 0; I < 257; ++I) Wide.Add("S", {{0, 1}});
  TSeriesDataXLS W(Wide.Chart.get(), nullptr);
  try {
    WorksheetOf(W);
    FAIL() << "257 columns written";
  } catch (const ChartException& E) {
    EXPECT_NE(E.Message().find("257 columns"), std::string::npos) << E.Message();
  }
}

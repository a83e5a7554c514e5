// The series data exporters of PlotStore: delimited text, XML, HTML table
// and worksheet.
#include "chart/editors/export/PlotStore.h"

#include "chart/engine/PlotEngine.h"
#include "chart/engine/texts/PlotConst.h"
#include "platform/classes/Classes.h"
#include "platform/graphics/Colors.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace {

// Used for the line ends in all the text-based exporters, so they come out as CR LF on any
// platform.
const char* const CRLF = "\r\n";

// Numbers are written with "." whatever the locale: a decimal comma would
// split the fields of a comma-delimited file, and XML and spreadsheets read
// the point.
const TFormatSettings& NumberSettings() {
  // Built on first use and shared by later calls, so the loops over points do not construct
  // settings for each number.
  static const TFormatSettings Settings;
  return Settings;
}

// A value as text; nothing for NaN and the infinities, which no reader takes
// as a number.
void AppendNumber(std::string& Out, Double Value) {
  // The callers have already written the separator, the attribute start or the cell tag, so a
  // skipped value leaves an empty field, not a missing one.
  if (!std::isfinite(Value)) return;
  Out += FloatToStr(Value, NumberSettings());
}

// The value lists after the not-mandatory one: the mandatory list, then the
// extra lists (high, low, ...) in their order.
std::vector<TChartValueList*> ValueColumns(TChartSeries* S) {
  // The mandatory list comes first wherever it stands among the value lists, and the loop passes
  // over it so that it is not taken twice. Lists in the order not-mandatory, mandatory, high give
  // the columns mandatory, high. The pointers still belong to the series.
  std::vector<TChartValueList*> Result{S->MandatoryValues()};
  TChartValueLists* Lists = S->ValueLists();
  for (Integer K = 0; K < Lists->Count(); ++K) {
    TChartValueList* L = Lists->ValueListAt(K);
    if (L != S->MandatoryValues() && L != S->NotMandatoryValues()) Result.push_back(L);
  }
  return Result;
}

// Such a series has a single value column, so the text and HTML headers can name it by the series
// title. With more lists the title could not tell the columns apart, and the list names are used.
bool HasTwoValueLists(TChartSeries* S) { return S->ValueLists()->Count() == 2; }

// &, < and > as entities; for XML also the quote and the line breaks and
// tabs (attribute values keep them only as references), and no other
// control characters, which XML does not allow at all.
void AppendEscaped(std::string& Out, const std::string& Text, bool Xml) {
  // The "continue" inside the switch moves on to the next character, so an escaped character never
  // reaches the tests below.
  for (char C : Text) {
    switch (C) {
      case '&': Out += "&amp;"; continue;
      case '<': Out += "&lt;"; continue;
      case '>': Out += "&gt;"; continue;
      default: break;
    }
    // HTML text stands between tags, so quotes and control characters go out as they are. In XML a
    // tab becomes the reference with number 9. The unsigned cast below matters: with a signed
    // char, bytes from 0x80 up would be negative and the letters of UTF-8 text would be dropped.
    if (!Xml) Out += C;
    else if (C == '"') Out += "&quot;";
    else if (C == '\t' || C == '\n' || C == '\r') Out += "&#" + std::to_string(static_cast<int>(C)) + ";";
    else if (static_cast<unsigned char>(C) >= 0x20) Out += C;
  }
}

void AppendXmlEscaped(std::string& Out, const std::string& Text) { AppendEscaped(Out, Text, true); }
void AppendHtmlEscaped(std::string& Out, const std::string& Text) { AppendEscaped(Out, Text, false); }

// A value-list name as an attribute name: only name characters, starting
// with a letter or "_" (bytes of non-ASCII letters are kept).
std::string XmlName(const std::string& Name) {
  std::string Result;
  for (char C : Name) {
    // The character functions take only values of an unsigned char; a negative char would be
    // undefined behaviour.
    const auto U = static_cast<unsigned char>(C);
    if (std::isalnum(U) || C == '_' || C == '-' || C == '.' || U >= 0x80) Result += C;
  }
  // "2nd" becomes "_2nd", and a name with no usable character at all becomes "_", so the attribute
  // is never nameless.
  if (Result.empty() || std::isdigit(static_cast<unsigned char>(Result[0])) || Result[0] == '-' ||
      Result[0] == '.')
    Result.insert(Result.begin(), '_');
  return Result;
}

// Low byte first, and only the low 16 bits are kept: 0x0200 gives the bytes 00 02, while 65536
// would give 0. Callers must check the range before.
void PutWord(std::string& Out, Integer Value) {
  Out += static_cast<char>(Value & 0xFF);
  Out += static_cast<char>((Value >> 8) & 0xFF);
}

}  // namespace

std::string ColorToHtml(TColor Color) {
  // The default colour is tested first because it stands for no particular colour here and is to
  // come out as black.
  const Integer Rgb = Color == clDefault ? 0 : ColorToRGB(Color);
  static const char Hex[] = "0123456789ABCDEF";
  std::string Text = "#";
  // Red is in the lowest byte of a colour, so the shifts run upwards to give the order red, green,
  // blue: 0x0000FF becomes "#FF0000".
  for (Integer Shift : {0, 8, 16}) {
    const Integer Part = (Rgb >> Shift) & 0xFF;
    Text += Hex[Part >> 4];
    Text += Hex[Part & 15];
  }
  return Text;
}

// --- TSeriesData ---------------------------------------------------------------------

TSeriesData::TSeriesData(TCustomAxisPanel* Chart, TChartSeries* Series) : SourceChart(Chart), SourceSeries(Series) {}

// A set SourceSeries wins over the chart. Without either the result is empty, and the exporters
// then write no series columns. The pointers are borrowed from the chart.
std::vector<TChartSeries*> TSeriesData::ExportedSeries() const {
  if (SourceSeries) return {SourceSeries};
  std::vector<TChartSeries*> Result;
  if (SourceChart)
    for (Integer I = 0; I < SourceChart->SeriesTotal(); ++I) Result.push_back(SourceChart->SeriesAt(I));
  return Result;
}

// The -1 makes the loop of AppendPointLines run zero times. Code that computes a buffer size must
// raise it to 0 first, because a negative count cast to size_t would become huge.
Integer TSeriesData::MaxPointCount() const {
  if (SourceSeries) return SourceSeries->PointCount();
  if (!SourceChart || SourceChart->SeriesTotal() == 0) return -1;
  Integer Result = 0;
  for (Integer I = 0; I < SourceChart->SeriesTotal(); ++I)
    Result = std::max(Result, SourceChart->SeriesAt(I)->PointCount());
  return Result;
}

// For a whole chart the first series that has points decides for all of them, since every line
// must have the same fields. If no series has points, the flags stay 0 and neither labels, colours
// nor not-mandatory values are exported.
void TSeriesData::DetectContent() {
  ContentFlags = 0;
  TChartSeries* Looked = SourceSeries;
  if (!Looked && SourceChart)
    for (Integer I = 0; I < SourceChart->SeriesTotal() && !Looked; ++I)
      if (SourceChart->SeriesAt(I)->PointCount() > 0) Looked = SourceChart->SeriesAt(I);
  // The store flags are taken over bit for bit, so the cf constants must keep the same bit values
  // as the flags GetSeriesStoreFlags returns.
  if (Looked) ContentFlags = GetSeriesStoreFlags(Looked) & (cfNotMandatory | cfColors | cfLabels);
}

// Has to run at the start of each export: header and point lines read ContentFlags and FExported.
// Clearing first keeps a second export by the same object from listing the series twice. The Add
// switches are applied after DetectContent because that call sets the flags anew. FExported holds
// bare pointers, so it must not be used after series were deleted.
void TSeriesData::PrepareContent() {
  FExported.clear();
  for (TChartSeries* S : ExportedSeries()) FExported.push_back({S, ValueColumns(S)});
  DetectContent();
  if (!AddLabels) ContentFlags &= static_cast<Byte>(~cfLabels);
  if (!AddColors) ContentFlags &= static_cast<Byte>(~cfColors);
}

// The line end is added here for every exporter, so a PointLine override must not add its own.
void TSeriesData::AppendPointLines(std::string& Text) {
  const Integer Count = MaxPointCount();
  for (Integer I = 0; I < Count; ++I) {
    PointLine(I, Text);
    Text += CRLF;
  }
}

// The PointLine of this class appends nothing, so without an override the result is just one line
// end for each point.
std::string TSeriesData::ExportText() {
  PrepareContent();
  std::string Text;
  AppendPointLines(Text);
  return Text;
}

// --- Text ----------------------------------------------------------------------------

void TSeriesDataText::DetectContent() {
  // The inherited method looks at one series only. When a whole chart is exported, a label in any
  // series is enough to open the text column, because PointLine takes the label from whichever
  // series has one. A single series, switched-off labels or labels already found need no further
  // search.
  TSeriesData::DetectContent();
  if (SourceSeries || !AddLabels || (ContentFlags & cfLabels) || !SourceChart) return;
  for (Integer I = 0; I < SourceChart->SeriesTotal(); ++I)
    if (GetSeriesStoreFlags(SourceChart->SeriesAt(I)) & sfLabels) {
      ContentFlags |= cfLabels;
      return;
    }
}

// Puts one text field into the line. A field quoted here can be read back as one field even when
// it holds the separator.
void TSeriesDataText::AppendText(std::string& Line, const std::string& Item) const {
  if (!QuoteText.empty()) {
    Line += QuoteText;
    // With a double quote as QuoteText the inner quotes are doubled: a"b is written as "a""b".
    if (QuoteText == "\"") {
      for (char C : Item) {
        if (C == '"') Line += '"';
        Line += C;
      }
    } else {
      Line += Item;
    }
    Line += QuoteText;
    return;
  }
  // Without quotes of the user's, a text that would split the line or the
  // fields is put in double quotes, inner quotes doubled, as every reader of
  // delimited text expects.
  if (Item.find_first_of(std::string{FieldSeparator, '"', '\r', '\n'}) == std::string::npos) {
    Line += Item;
    return;
  }
  // With ";" as separator, a;b becomes "a;b", while ab has been written above without quotes.
  Line += '"';
  for (char C : Item) {
    if (C == '"') Line += '"';
    Line += C;
  }
  Line += '"';
}

// The fields must come in the same order and number as in PointLine: index, text, colour, then the
// columns of each series. Text and colour appear once for the whole chart, unlike in the HTML
// table and the worksheet, which repeat them for each series. Needs the flags set by
// PrepareContent.
std::string TSeriesDataText::HeaderLine() {
  std::string Line;
  bool First = true;
  // The separator goes before every field but the first, so the line has none at its end.
  auto Field = [&](const std::string& Item) {
    if (!First) Line += FieldSeparator;
    First = false;
    AppendText(Line, Item);
  };
  if (AddIndex) Field(MsgIndex);
  if (ContentFlags & cfLabels) Field(MsgText);
  if (ContentFlags & cfColors) Field(MsgColors);
  for (TChartSeries* S : ExportedSeries()) {
    if (ContentFlags & cfNotMandatory) Field(S->NotMandatoryValues()->Name());
    if (HasTwoValueLists(S)) {
      Field(SeriesDisplayTitle(S));
    } else {
      for (TChartValueList* L : ValueColumns(S)) Field(L->Name());
    }
  }
  return Line;
}

void TSeriesDataText::PointLine(Integer Index, std::string& Text) {
  // Every line has the same fields, empty where a series has no point, so
  // that the columns stay under their headers.
  bool First = true;
  // Called for each field even when nothing follows it; this is what keeps empty fields in place.
  auto Separate = [&] {
    if (!First) Text += FieldSeparator;
    First = false;
  };
  if (AddIndex) {
    Separate();
    Text += IntToStr(Index);
  }
  if (ContentFlags & cfLabels) {
    std::string Label;
    // For a whole chart the first non-empty label of this point counts, in chart order. Series
    // that are too short for the index are passed over and not asked.
    if (SourceSeries) {
      if (Index < SourceSeries->PointCount()) Label = SourceSeries->PointLabel(Index);
    } else {
      for (const TExportedSeries& E : FExported)
        if (Index < E.Series->PointCount() && !(Label = E.Series->PointLabel(Index)).empty()) break;
    }
    Separate();
    // An empty label is not passed on, so that a set QuoteText does not produce a pair of quotes
    // in an empty field.
    if (!Label.empty()) AppendText(Text, Label);
  }
  if (ContentFlags & cfColors) {
    Separate();
    // The single colour column follows the first exported series. ColorOfPoint is asked only for
    // an index that series has.
    TChartSeries* S = FExported.empty() ? nullptr : FExported.front().Series;
    Text += ColorToHtml(S && Index < S->PointCount() ? S->ColorOfPoint(Index) : clDefault);
  }
  for (const TExportedSeries& E : FExported) {
    TChartSeries* S = E.Series;
    const bool Has = Index < S->PointCount();
    // Writes the separator before it looks whether the point exists, so a short series still fills
    // its columns. Date text goes through AppendText because a date format can contain the
    // separator; a date that is not finite falls to AppendNumber and stays empty.
    auto Value = [&](TChartValueList* L) {
      Separate();
      if (!Has) return;
      const Double V = L->ValueAt(Index);
      if (L->DateTime() && std::isfinite(V)) AppendText(Text, DateTimeToStr(V));
      else AppendNumber(Text, V);
    };
    if (ContentFlags & cfNotMandatory) Value(S->NotMandatoryValues());
    for (TChartValueList* L : E.Columns) Value(L);
  }
}

std::string TSeriesDataText::ExportText() {
  // Comes before HeaderLine, which reads the flags set here.
  PrepareContent();
  std::string Text;
  // One buffer for the whole text: about 24 bytes a point is a fair guess.
  Text.reserve(static_cast<size_t>(std::max(0, MaxPointCount())) * 24 + 256);
  if (AddHeader) {
    Text += HeaderLine();
    Text += CRLF;
  }
  AppendPointLines(Text);
  // One more line end after that of the last point, so the text closes with an empty line.
  Text += CRLF;
  return Text;
}

// --- XML -----------------------------------------------------------------------------

TSeriesDataXML::TSeriesDataXML(TCustomAxisPanel* Chart, TChartSeries* Series) : TSeriesData(Chart, Series) {
  // Here the switch stands for the XML declaration, not for a row of column names, and is on
  // unless the caller clears it.
  AddHeader = true;
}

// The series are written one after another, each with its own point count, so PointLine and the
// padding of short series are not needed. PrepareContent is still called for the flags.
std::string TSeriesDataXML::ExportText() {
  PrepareContent();
  std::string Text;
  Text.reserve(static_cast<size_t>(std::max(0, MaxPointCount())) * 40 + 256);
  if (AddHeader) {
    Text += "<?xml version=\"1.0\"";
    // Our text is UTF-8 whatever the system's code page: say so.
    if (!EncodingName.empty()) Text += " encoding=\"" + EncodingName + "\"";
    Text += "?>";
    Text += CRLF;
  }
  // An XML document may have only one root element. A single series is its own root; several need
  // the chart element around them.
  if (!SourceSeries) {
    Text += "<chart>";
    Text += CRLF;
  }
  for (TChartSeries* S : ExportedSeries()) {
    Text += "<series title=\"";
    AppendXmlEscaped(Text, SeriesDisplayTitle(S));
    Text += "\" type=\"";
    AppendXmlEscaped(Text, GetSeriesTypeName(S));
    Text += "\" color=\"" + ColorToHtml(S->SeriesColor()) + "\">";
    Text += CRLF;
    const Integer Count = S->PointCount();
    Text += "<points count=\"" + IntToStr(Count) + "\">";
    Text += CRLF;
    // The attribute starts, with leading space and opening quote, are built once per series, so
    // the point loop only appends them and does not clean the names again.
    std::vector<std::pair<std::string, TChartValueList*>> Lists;
    if (ContentFlags & cfNotMandatory)
      Lists.emplace_back(" " + XmlName(S->NotMandatoryValues()->Name()) + "=\"", S->NotMandatoryValues());
    for (TChartValueList* L : ValueColumns(S)) Lists.emplace_back(" " + XmlName(L->Name()) + "=\"", L);
    for (Integer I = 0; I < Count; ++I) {
      // The index follows this space directly; the other attributes bring a leading space of their
      // own, so they stay apart with or without an index.
      Text += "<point ";
      if (AddIndex) Text += "index=\"" + IntToStr(I) + "\"";
      if (ContentFlags & cfLabels) {
        Text += " text=\"";
        AppendXmlEscaped(Text, S->PointLabel(I));
        Text += '"';
      }
      if (ContentFlags & cfColors) Text += " color=\"" + ColorToHtml(S->ColorOfPoint(I)) + "\"";
      for (const auto& [Attribute, L] : Lists) {
        Text += Attribute;
        // Dates are written as plain numbers here, unlike in the delimited text. A value that is
        // not finite leaves an empty attribute.
        AppendNumber(Text, L->ValueAt(I));
        Text += '"';
      }
      Text += "/>";
      Text += CRLF;
    }
    Text += "</points>";
    Text += CRLF;
    Text += "</series>";
    Text += CRLF;
    Text += CRLF;
  }
  if (!SourceSeries) Text += "</chart>";
  return Text;
}

// --- HTML ----------------------------------------------------------------------------

std::string TSeriesDataHTML::ExportText() {
  PrepareContent();
  std::string Text;
  Text.reserve(static_cast<size_t>(std::max(0, MaxPointCount())) * 48 + 256);
  Text += "<table border=\"1\">";
  Text += CRLF;
  if (AddHeader) {
    auto Cell = [&](const std::string& Item) {
      Text += "<td>";
      AppendHtmlEscaped(Text, Item);
      Text += "</td>";
    };
    Text += "<tr>";
    if (AddIndex) Cell(MsgIndex);
    // Each series has its own group of cells, in the order PointLine uses. Two series with labels,
    // not-mandatory values and one value column give 2 * 3 = 6 cells, 7 with the index.
    for (TChartSeries* S : ExportedSeries()) {
      if (ContentFlags & cfLabels) Cell(MsgText);
      if (ContentFlags & cfColors) Cell(MsgColors);
      if (ContentFlags & cfNotMandatory) Cell(S->NotMandatoryValues()->Name());
      if (HasTwoValueLists(S)) {
        Cell(SeriesDisplayTitle(S));
      } else {
        for (TChartValueList* L : ValueColumns(S)) Cell(L->Name());
      }
    }
    Text += "</tr>";
    Text += CRLF;
  }
  AppendPointLines(Text);
  Text += CRLF;
  Text += "</table>";
  return Text;
}

// A series without this point still writes all its cells, empty, or the cells of the series after
// it would slide to the left under the wrong headers.
void TSeriesDataHTML::PointLine(Integer Index, std::string& Text) {
  Text += "<tr>";
  if (AddIndex) Text += "<td>" + IntToStr(Index) + "</td>";
  for (const TExportedSeries& E : FExported) {
    TChartSeries* S = E.Series;
    const bool Has = Index < S->PointCount();
    if (ContentFlags & cfLabels) {
      Text += "<td>";
      if (Has) AppendHtmlEscaped(Text, S->PointLabel(Index));
      Text += "</td>";
    }
    if (ContentFlags & cfColors) Text += Has ? "<td>" + ColorToHtml(S->ColorOfPoint(Index)) + "</td>" : "<td></td>";
    auto Value = [&](TChartValueList* L) {
      Text += "<td>";
      if (Has) AppendNumber(Text, L->ValueAt(Index));
      Text += "</td>";
    };
    if (ContentFlags & cfNotMandatory) Value(S->NotMandatoryValues());
    for (TChartValueList* L : E.Columns) Value(L);
  }
  Text += "</tr>";
}

// --- Worksheet -----------------------------------------------------------------------

void TSeriesDataXLS::SaveToStream(TStream* Stream) { WriteWorksheet(Stream); }

// Builds the whole sheet in memory and hands it to the stream in one write at the end, so the
// check of the limits can refuse before the stream is touched. Apart from the opening bytes, each
// record is a type word, a word with the length of its data, and the data.
void TSeriesDataXLS::WriteWorksheet(TStream* Stream) {
  PrepareContent();
  const Integer Points = std::max(0, MaxPointCount());
  const Integer Rows = Points + (AddHeader ? 1 : 0);
  Integer Columns = AddIndex ? 1 : 0;
  for (const TExportedSeries& E : FExported) {
    // Each series takes its own label, colour and not-mandatory columns. Index, labels and one
    // value column for two series make 1 + 2 * (1 + 1) = 5 columns.
    for (Byte Bit : {cfLabels, cfColors, cfNotMandatory})
      if (ContentFlags & Bit) ++Columns;
    Columns += static_cast<Integer>(E.Columns.size());
  }
  // Rows and columns are 16-bit fields: beyond them rows would wrap and
  // overwrite the first ones. Refuse before anything is written.
  if (Rows > MaxWorksheetRows || Columns > MaxWorksheetColumns)
    throw ChartException("The worksheet would have " + IntToStr(Rows) + " rows and " + IntToStr(Columns) +
                         " columns; a worksheet holds at most " + IntToStr(MaxWorksheetRows) + " rows and " +
                         IntToStr(MaxWorksheetColumns) + " columns");

  std::string Out;
  Out.reserve(static_cast<size_t>(Rows) * static_cast<size_t>(std::max(1, Columns)) * 15 + 64);
  // The length is given because the text holds zero bytes, at the first of which a plain C string
  // would end.
  Out.append("\x09\x08\x08\x00\x00\x00\x10\x00\x00\x00\x00\x00", 12);
  PutWord(Out, 0x0200);
  // The length of the five words that follow: first row, row count, first column, column count and
  // a zero.
  PutWord(Out, 10);
  PutWord(Out, 0);
  // A full sheet's 65,536 rows do not fit the 16-bit count: 0xFFFF says
  // "up to the last row" where 0 would say "empty".
  PutWord(Out, std::min(Rows, 0xFFFF));
  PutWord(Out, 0);
  PutWord(Out, Columns);
  PutWord(Out, 0);

  // The header is written with Row at -1, which the shift turns into sheet row 0; point 0 then
  // lands in row 1. Without a header the shift is 0 and point 0 is in row 0.
  const Integer RowShift = AddHeader ? 1 : 0;
  Integer Row = 0, Column = 0;
  // The 7 bytes added to the length are row, column and the three zero bytes: a number has 8 + 7 =
  // 15. Column moves on with each cell, so cells must be written from left to right, and none may
  // be left out without a blank in its place.
  auto CellHead = [&](Integer Type, Integer DataLength) {
    PutWord(Out, Type);
    PutWord(Out, DataLength + 7);
    PutWord(Out, Row + RowShift);
    PutWord(Out, Column);
    Out.append(3, '\0');
    ++Column;
  };
  auto Blank = [&] { CellHead(0x0001, 0); };
  auto Number = [&](Double Value) {
    // A blank cell takes the place of the number, so the later cells keep their columns.
    if (!std::isfinite(Value)) {
      Blank();
      return;
    }
    CellHead(0x0003, 8);
    char Bytes[8];
    std::memcpy(Bytes, &Value, 8);  // little-endian IEEE double on this machine
    Out.append(Bytes, 8);
  };
  auto Label = [&](const std::string& Text) {
    // The design's 8-bit code page, "?" for what it lacks, at most 255 bytes.
    std::string Bytes = Utf8ToCodePage(Text, 1251);
    // The length is stored in a single byte. The code page has one byte per character, so the cut
    // cannot split one.
    if (Bytes.size() > 255) Bytes.resize(255);
    // The length byte counts as data: "abc" gives 4, and 11 with the cell's own 7 bytes.
    CellHead(0x0004, static_cast<Integer>(Bytes.size()) + 1);
    Out += static_cast<char>(Bytes.size());
    Out += Bytes;
  };

  if (AddHeader) {
    Row = -1;
    Column = 0;
    if (AddIndex) Label(MsgIndex);
    for (const TExportedSeries& E : FExported) {
      if (ContentFlags & cfLabels) Label(MsgText);
      if (ContentFlags & cfColors) Label(MsgColors);
      if (ContentFlags & cfNotMandatory) Label(E.Series->NotMandatoryValues()->Name());
      // The list names are used for every series here, also for those with two lists, where text
      // and HTML show the series title.
      for (TChartValueList* L : E.Columns) Label(L->Name());
    }
  }
  // CellHead reads this very variable by reference; a new Row declared in the loop would leave all
  // the cells in one row.
  for (Row = 0; Row < Points; ++Row) {
    Column = 0;
    if (AddIndex) Number(Row);
    for (const TExportedSeries& E : FExported) {
      TChartSeries* S = E.Series;
      const auto& Values = E.Columns;
      // A series that has ended writes as many cells as a full one, because only written cells
      // move Column on for the next series.
      if (Row >= S->PointCount()) {
        if (ContentFlags & cfLabels) Label("");
        if (ContentFlags & cfColors) Label("");
        if (ContentFlags & cfNotMandatory) Blank();
        for (size_t J = 0; J < Values.size(); ++J) Blank();
        continue;
      }
      if (ContentFlags & cfLabels) Label(S->PointLabel(Row));
      // Read even when colours are not exported, because clNone decides below that the value cells
      // stay blank. Label and not-mandatory value of such a point are written all the same.
      const TColor Colour = S->ColorOfPoint(Row);
      if (ContentFlags & cfColors) Label(ColorToHtml(Colour));
      if (ContentFlags & cfNotMandatory) Number(S->NotMandatoryValues()->ValueAt(Row));
      if (Colour == clNone) {
        for (size_t J = 0; J < Values.size(); ++J) Blank();
      } else {
        for (TChartValueList* L : Values) Number(L->ValueAt(Row));
      }
    }
  }
  Out.append("\x0A\x00\x00\x00", 4);
  // The stream receives its first byte here, after the sheet is complete.
  Stream->WriteBuffer(Out.data(), static_cast<Int64>(Out.size()));
}

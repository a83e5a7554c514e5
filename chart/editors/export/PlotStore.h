#pragma once
// Native chart files and series data exports.
//
// A native chart file (".pwk") is the chart's component stream: in binary
// form behind a 4-byte header (the words 0x3060 and 343, so the bytes
// 60 30 57 01), or in text form ("object ...") without one. The program
// writes such files and copies the text form; it does not read them back.
//
// The series data exporters write the points of one series, or of every
// series of a chart side by side, as delimited text, XML, an HTML table or a
// worksheet in the spreadsheet program's binary cell format.
#include "chart/engine/panel/Chart.h"
#include "chart/engine/procs/PlotProcs.h"

#include <string>
#include <vector>

class TChartSeries;
class TChartValueList;
class TStream;

// --- Native chart files ---------------------------------------------------------------

// Chart classes that native files written by older versions name.
class TChartChart : public TChart {
  SURVEY_CLASS(TChartChart, TChart)
public:
  explicit TChartChart(TComponent* AOwner) : TChart(AOwner) {}
};

class TODBCChart : public TChartChart {
  SURVEY_CLASS(TODBCChart, TChartChart)
public:
  explicit TODBCChart(TComponent* AOwner) : TChartChart(AOwner) {}
};

constexpr Word ChartStreamMagic = 0x3060;
constexpr Word ChartStreamVersion = 343;

// Whether the stream at its position holds a chart: binary (first word
// 0x3060) or text (first byte "O" or "o"). A stream with fewer than 4 bytes
// left is none. The position is kept.
bool IsChartStream(TStream* Stream);
bool IsBinaryChartStream(TStream* Stream);

// Writes Chart as a native file image: header and binary stream, or the
// text form. The chart's name is left out of the stream; the series store
// their points when IncludeData. The chart's name and the series' flags are
// back as they were on every exit, also when the stream fails.
void SaveChartToStream(TCustomAxisPanel* Chart, TStream* Stream, bool IncludeData, bool TextForm);
// The same into a file: ".pwk" is added to a name without extension. The
// old file stays whole when anything fails, and no partial file is left.
// Returns what the user should be told of the file it replaced
// (TAtomicFileStream::Note), empty when nothing.
std::string SaveChartToFile(TCustomAxisPanel* Chart, const std::string& FileName, bool IncludeData, bool TextForm);
// The text form of a native file image at Source's position. ChartException
// "Wrong *.pwk file format" for anything that is not one; EReadError for a
// damaged binary stream.
void ConvertChartStreamToText(TStream* Source, TStream* Destination);
// FileName + ".pwk" when it has no extension, else FileName.
std::string AddChartExtension(const std::string& FileName);

// The engine's chart saver (SaveChartToStreamHook): Chart must be an axis panel.
void SaveChartToStreamForEngine(TComponent* Chart, TStream* Stream, bool WithData, bool TextFormat);

// --- Series data exporters -------------------------------------------------------------

// What the exported series carry besides their main values (ContentFlags).
enum : Byte { cfNotMandatory = 1, cfColors = 2, cfLabels = 4 };

class TSeriesData : public TPlotExportData {
  SURVEY_CLASS(TSeriesData, TPlotExportData)
public:
  // Series null: every series of Chart, side by side.
  TSeriesData(TCustomAxisPanel* Chart, TChartSeries* Series);

  bool AddColors = false, AddIndex = false, AddHeader = false, AddLabels = true;
  TCustomAxisPanel* SourceChart = nullptr;
  TChartSeries* SourceSeries = nullptr;
  Byte ContentFlags = 0;

  std::string ExportText() override;
  virtual void DetectContent();
  // Appends the line of point Index (no line end).
  virtual void PointLine(Integer Index, std::string& Text) {
    (void)Index;
    (void)Text;
  }
  // The point count of SourceSeries, or the largest among the chart's
  // series; -1 without series.
  Integer MaxPointCount() const;
  // Clipboard text and file, by the names the export dialog uses.
  void CopyText() { CopyExportToClipboard(); }
  std::string SaveDataFile(const std::string& FileName) { return SaveToFile(FileName); }

protected:
  // Detects the content and takes the exported series with their value
  // columns once, for the lines that follow.
  void PrepareContent();
  // SourceSeries alone, or every series of the chart in chart order.
  std::vector<TChartSeries*> ExportedSeries() const;
  // The lines of every point, each ended by CR LF.
  void AppendPointLines(std::string& Text);

  struct TExportedSeries {
    TChartSeries* Series;
    // The value lists after the not-mandatory one: mandatory first.
    std::vector<TChartValueList*> Columns;
  };
  std::vector<TExportedSeries> FExported;
};

class TSeriesDataText : public TSeriesData {
  SURVEY_CLASS(TSeriesDataText, TSeriesData)
public:
  TSeriesDataText(TCustomAxisPanel* Chart, TChartSeries* Series) : TSeriesData(Chart, Series) {}
  char FieldSeparator = '\t';
  // Put around texts; empty: a text is quoted with double quotes only when
  // it holds the separator, a quote or a line break.
  std::string QuoteText;

  std::string ExportText() override;
  void DetectContent() override;
  void PointLine(Integer Index, std::string& Text) override;

private:
  void AppendText(std::string& Line, const std::string& Item) const;
  std::string HeaderLine();
};

class TSeriesDataXML : public TSeriesData {
  SURVEY_CLASS(TSeriesDataXML, TSeriesData)
public:
  TSeriesDataXML(TCustomAxisPanel* Chart, TChartSeries* Series);
  std::string EncodingName = "UTF-8";
  std::string ExportText() override;
};

class TSeriesDataHTML : public TSeriesData {
  SURVEY_CLASS(TSeriesDataHTML, TSeriesData)
public:
  TSeriesDataHTML(TCustomAxisPanel* Chart, TChartSeries* Series) : TSeriesData(Chart, Series) {}
  std::string ExportText() override;
  void PointLine(Integer Index, std::string& Text) override;
};

// Worksheet rows and columns are 16-bit: at most this many of each.
constexpr Integer MaxWorksheetRows = 65536;
constexpr Integer MaxWorksheetColumns = 256;

class TSeriesDataXLS : public TSeriesData {
  SURVEY_CLASS(TSeriesDataXLS, TSeriesData)
public:
  TSeriesDataXLS(TCustomAxisPanel* Chart, TChartSeries* Series) : TSeriesData(Chart, Series) {}
  // ChartException naming the counts, before anything is written, when the
  // rows or columns exceed the format's limits.
  void SaveToStream(TStream* Stream) override;
  void WriteWorksheet(TStream* Stream);
};

// "#RRGGBB" of a colour (system colours resolved; the default colour is black).
std::string ColorToHtml(TColor Color);

// Registers the chart classes of native files and installs the engine's
// chart saver; the shut-down undoes both.
void PlotStoreStartup();
void PlotStoreShutdown();

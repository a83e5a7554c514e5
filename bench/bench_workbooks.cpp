// Workbooks into the data grid through the program's "excel.application"
// server: 100,000 rows x 10 columns of numbers and short texts from .xlsx
// (held to 1.5 s) and from .ods (held to 2 s), the files made here with the
// layout spreadsheets write (shared strings; rows ending in long empty runs
// and a sheet ending in a row repeated a million times).
#include "grid/control/ExtGrid.h"
#include "platform/services/Workbooks.h"

#include <benchmark/benchmark.h>
#include <zip.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Runs during static initialization, ahead of the benchmarks. The final 0 keeps a platform already
// set in the environment.
const bool Offscreen = [] {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  return true;
}();

constexpr int Rows = 100000, Cols = 10;

// The process id keeps two runs at the same time from writing each other's files.
std::string TempName(const char* Ext) {
  return (std::filesystem::temp_directory_path() / ("survey-bench-" + std::to_string(::getpid()) + Ext)).string();
}

// Repeatable values from 0 to about 1425, cut to four significant digits: R = 1, C = 1 gives 48 /
// 7, written "6.857". They stay below 10000, so "%.4g" does not switch to an exponent for large
// values.
std::string Number(int R, int C) {
  char Buf[32];
  std::snprintf(Buf, sizeof Buf, "%.4g", (R * 31 + C * 17) % 9973 / 7.0);
  return Buf;
}

void WriteZip(const std::string& Path, const std::vector<std::pair<std::string, std::string>>& Parts) {
  int Err = 0;
  zip_t* Z = zip_open(Path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &Err);
  for (const auto& [Name, Text] : Parts) {
    // With the last argument 0 libzip neither copies nor frees the text. It is read when zip_close
    // writes the archive, so Parts must outlive that call.
    zip_source_t* S = zip_source_buffer(Z, Text.data(), Text.size(), 0);
    zip_file_add(Z, Name.c_str(), S, ZIP_FL_OVERWRITE);
  }
  zip_close(Z);
}

const std::string& XlsxFile() {
  static const std::string Path = [] {
    // The dimension claims one cell though the rows below fill A1 to J100000, so a size taken from
    // it would fail the check in Import.
    std::string Sheet = "<worksheet><dimension ref=\"A1\"/><sheetData>";
    for (int R = 1; R <= Rows; ++R) {
      Sheet += "<row r=\"" + std::to_string(R) + "\">";
      for (int C = 0; C < Cols; ++C) {
        // One letter per column, enough for up to 26: C = 9 in row 12 gives "J12".
        const std::string Ref = std::string(1, char('A' + C)) + std::to_string(R);
        // The cell holds an index into the 100 shared strings, not text: row 205 stores 5, which
        // is "P5".
        if (C == 0) Sheet += "<c r=\"" + Ref + "\" t=\"s\"><v>" + std::to_string(R % 100) + "</v></c>";
        else Sheet += "<c r=\"" + Ref + "\"><v>" + Number(R, C) + "</v></c>";
      }
      Sheet += "</row>";
    }
    Sheet += "</sheetData></worksheet>";
    std::string Sst = "<sst>";
    for (int I = 0; I < 100; ++I) Sst += "<si><t>P" + std::to_string(I) + "</t></si>";
    Sst += "</sst>";
    const std::string P = TempName(".xlsx");
    WriteZip(P, {{"xl/workbook.xml", "<workbook><sheets><sheet name=\"S\" r:id=\"rId1\" xmlns:r=\"r\"/></sheets></workbook>"},
                 {"xl/_rels/workbook.xml.rels", "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
                 {"xl/sharedStrings.xml", Sst},
                 {"xl/worksheets/sheet1.xml", Sheet}});
    std::atexit([] { std::remove(XlsxFile().c_str()); });
    return P;
  }();
  return Path;
}

const std::string& OdsFile() {
  static const std::string Path = [] {
    std::string T = "<office:document-content xmlns:office=\"o\" xmlns:table=\"t\" xmlns:text=\"x\"><office:body>"
                    "<office:spreadsheet><table:table table:name=\"S\">";
    for (int R = 1; R <= Rows; ++R) {
      T += "<table:table-row>";
      T += "<table:table-cell office:value-type=\"string\"><text:p>P" + std::to_string(R % 100) + "</text:p></table:table-cell>";
      for (int C = 1; C < Cols; ++C) {
        const std::string N = Number(R, C);
        T += "<table:table-cell office:value-type=\"float\" office:value=\"" + N + "\"><text:p>" + N +
             "</text:p></table:table-cell>";
      }
      // The 10 filled cells and 1014 empty ones make a row of 1024 columns.
      T += "<table:table-cell table:number-columns-repeated=\"1014\"/></table:table-row>";
    }
    // 100,000 rows and 948,576 repeated ones make 1,048,576. The import has to drop both empty
    // runs to end at Rows x Cols.
    T += "<table:table-row table:number-rows-repeated=\"948576\"><table:table-cell "
         "table:number-columns-repeated=\"1024\"/></table:table-row></table:table></office:spreadsheet>"
         "</office:body></office:document-content>";
    const std::string P = TempName(".ods");
    WriteZip(P, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", T}});
    std::atexit([] { std::remove(OdsFile().c_str()); });
    return P;
  }();
  return Path;
}

// File is built while the caller evaluates the argument, so making it is not timed.
void Import(benchmark::State& State, const std::string& File) {
  RegisterWorkbookServer();
  for (auto _ : State) {
    TExtStringGrid G(nullptr);
    G.ImportExcelWorkbook(File);
    if (G.RowCount() != Rows || G.ColCount() != Cols) State.SkipWithError("wrong table size");
    // The grid is emptied with the clock stopped, since its destructor runs after timing resumes
    // and would otherwise add the release of all rows.
    State.PauseTiming();
    G.SetRowCount(1);
    State.ResumeTiming();
  }
}

void BM_ImportXlsx(benchmark::State& State) { Import(State, XlsxFile()); }
BENCHMARK(BM_ImportXlsx)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportOds(benchmark::State& State) { Import(State, OdsFile()); }
BENCHMARK(BM_ImportOds)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

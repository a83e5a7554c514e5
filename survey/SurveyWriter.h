#pragma once
// The survey data writers: the record table as a survey data file that the
// reader takes back, the XYZ table for the outside contouring program, and
// the print resolution of a bitmap picture. Text files put each real in a
// 23-character scientific field, separate fields by one blank and end lines
// with CR LF. Every file is written whole or not at all: a failed save keeps
// the file that was there.
#include "survey/DataConfig.h"

struct TSurveyLoadResult;

#include <map>
#include <string>
#include <vector>

// A real as " 1.23450000000000E+0002" (23 characters, "-" in place of the
// leading blank for a negative value) appended to Out. Values that are not
// finite are written as the no-data value.
void AppendRealField(std::string& Out, Double Value);

// A geometry line a save writes as its file has it, where the records'
// numbers cannot say it: one that gives no whole geometry (a source without
// its frequency, a receiver of "M: -5,0"), whose numbers written would be the
// no-data value or an empty keyword, a receiver line taken as absolute
// that did not plainly say "fix" ("fix" among words not understood), and a
// line the open could not use ("MN= -5 0 5 O", "MN= -5 0 5"), which gave
// its records no numbers.
struct TKeptGeometryLine {
  bool Receiver = false;  // else a source line
  // The records under it, [First, End) in the table.
  Integer First = 0, End = 0;
  std::string Text;  // as the file writes it
  // The geometry it gave its records (the slots of its kind), so that a
  // record changed since stands under it no more.
  std::vector<Double> Geometry;
  // Takes the geometry of its kind from R; whether R has it.
  void TakeGeometry(const TSurveyRecordView& R);
  bool Gives(const TSurveyRecordView& R) const;
};

// How the table came from its file: what the writer must carry for the
// reader to give the same records back. A survey read gives them
// (TSurveyLoadResult::WriteOptions); a table made otherwise keeps the
// defaults.
struct TSurveyWriteOptions {
  bool UserData = false;        // no electrode geometry, no resistivity
  Byte LogScaleFlag0 = 1;       // user data: 1 shown as log10 ("User_Field_log"), 0 as read
  // Receiver coordinates are absolute ("fix"): the kind of a record whose
  // receiver line's own kind is not known (Slot::ReceiverFix empty).
  bool FixedReceivers = false;
  // The records carry their file's station numbers (Slot::FileStation), and
  // the file's own line column ordered them: the numbers are written in
  // place of the positions in the line. Lines drawn in the line editor are
  // ordered by where they run, which the file's numbers need not follow:
  // their stations are written as the positions.
  bool StationNumbers = false;
  // The file had a station column (its numbers are in Slot::FileStation,
  // written or not).
  bool StationColumn = false;
  // The file had a resistivity column ("ro_a"): a record without a number
  // there had its resistivity computed, which is no measurement to write
  // into that column.
  bool RhoColumn = false;
  // The file had no line column and no lines were drawn over it: the save
  // writes no line column (nor a station column the file did not have), so
  // that the file read again offers the line editor as this one did.
  bool WithoutLines = false;
  // The lines the file named by a word ("L100N", "P5"), by the line value
  // their records carry: the save writes the word.
  std::map<Double, std::string> LineLabels;
  // Geometry lines written as the file has them, in table order: each
  // stands in place of the line the records under it would be written
  // with, while they keep the geometry it gave them.
  std::vector<TKeptGeometryLine> KeptLines;
};

// The records a save would write without a station number, and the numbers
// written for them. The no-data value would read back as a station like any
// other; each of them is written as a number of its own, in table order, the
// first the next whole number above every station number the save writes
// (the file's numbers, or the positions in the lines), each next one the
// next whole number a double holds, so that they stay apart and after the
// others of their line, as the reader ordered them, and read back a save
// writes them again as they are. Count is how many of them had a station
// field in the file that was no number ("NaN", "0x10"); a record of a file
// without a station column that lies in no line (the line editor drew no
// line over it) has lost no number and is not counted. SavedAs is the first
// number written, Last the last one of those counted.
struct TNoNumberStations {
  Integer Count = 0;
  Double SavedAs = 1.0;
  Double Last = 1.0;
};
TNoNumberStations NoNumberStations(const TSurveyRecords& Records, const TSurveyWriteOptions& Options);

// The records whose station number the file gave a save writes as their
// position along a line drawn in the line editor (a station column without
// a line column, the lines drawn running otherwise than the numbers): how
// many. A record in no line keeps its number.
Integer RenumberedStations(const TSurveyRecords& Records, const TSurveyWriteOptions& Options);
// "the station numbers of 10 records, which are saved as their positions
// along the drawn lines (counted from 0 at each line's start)"; "" for none.
std::string RenumberedStationsText(Integer Count);

// The survey data file of Records as text: a header, a source line and a
// receiver line wherever the electrodes change, and one row per record. A
// line or station value that is not an integer is written as a real; a
// record in no line has the line "*", which reads back as none; and an
// elevation column is written when any record has an elevation other than 0.
// Each receiver line says "fix" as the record's own line did. A computed
// resistivity the reading warned about is written as the no-data value, so
// that read back it is computed, and said, again instead of taken for a
// measurement: one at an end of the trial range (IsRangeEndRho), and one
// computed where the file's resistivity column held no number.
std::string SurveyDataText(const TSurveyRecords& Records, const TSurveyWriteOptions& Options);
// Writes SurveyDataText to FileName, in pieces (large tables need not fit in
// memory twice). The file's error (with its name) when it cannot be written.
// Gives what the file could not keep of the owner and group of the file it
// replaced, naming it; empty when it kept both (or was new).
std::string SaveSurveyData(const std::string& FileName, const TSurveyRecords& Records,
                           const TSurveyWriteOptions& Options);

// What a saved survey data file says of the lines named Names, whose records
// carry the line values Numbers (parallel), where reading it again would
// name a line otherwise (LineNameOfNumber): "" when every line comes back
// under its own name; else, for example, "line \"P5\" is saved as line 2",
// or for several "lines saved under numbers: \"P5\" as 2, \"007\" as 7" (the
// first five, then how many more).
// A line whose word Labels holds for its number comes back under that word.
std::string SavedLineNamesNote(const arofstrM& Names, const arofdoubleM& Numbers,
                               const std::map<Double, std::string>& Labels = {});

// What a survey data file saved from Records, read as Result, would not hold
// of the file read, for the question before it replaces that file: "" when
// nothing; else, for example, "the columns \"Mag_User_Data\" and \"Time\"",
// "3 rows the open did not read", "what follows the Ctrl+Z in line 6",
// "the signs of 2 values of \"Field\"", "what follows the numbers of line 4
// (\"MN= -5 0 5 0 m\")", "the station of 1 record, which is no number (saved
// as station 31)", "the station numbers of 10 records, which are saved as
// their positions along the drawn lines (...)", joined by "; ". A field
// that is no number ("nan") is no loss: it was read as empty, and the
// no-data value written says the same.
std::string SurveySaveLosses(const TSurveyLoadResult& Result, const TSurveyRecords& Records);
// "the station of 1 record, which is no number (saved as station 31)", "the
// stations of 3 records, which are no numbers (saved as stations 31 to 33)";
// "" for none.
std::string NoNumberStationsText(const TNoNumberStations& Stations);

// The records an XYZ table leaves out, by what they lack.
struct TXyzSkipped {
  Integer NoPosition = 0;  // East or North empty
  Integer NoValue = 0;     // no resistivity above 0 (user data: no value)
  Integer Total() const { return NoPosition + NoValue; }
};
// What the save's message says of them ("" when none): "2 record(s) without
// a position, 3 without a resistivity left out".
std::string XyzSkippedText(const TXyzSkipped& Skipped, bool UserData);

// The XYZ table: "East North ro_a  log10(ro_a)" with one row per record that
// has a resistivity above 0 (user data: "East North data" with the value).
// Records without a position or a value are left out: the contouring program
// would take the no-data value for a real one. A computed resistivity at an
// end of the trial range only says that the true one lies beyond: it is left
// out as no resistivity. What was left out goes to Skipped when given. The
// save gives what SaveSurveyData gives.
std::string SurferXyzText(const TSurveyRecords& Records, bool UserData, TXyzSkipped* Skipped = nullptr);
std::string SaveSurferXYZ(const std::string& FileName, const TSurveyRecords& Records, bool UserData,
                          TXyzSkipped* Skipped = nullptr);

// Writes Dpi as pixels per metre (Dpi * 39.37007874, rounded) into both
// resolution fields of a BMP file image with a 40-byte info header; other
// headers are left as they are. False when it did not patch.
bool SetBitmapResolution(std::vector<Byte>& Bitmap, Double Dpi);
// The same on a file: read, patched, written back whole.
bool SetBitmapResolution(const std::string& FileName, Double Dpi);

#pragma once
// The survey data file reader, free of any window: reads the keyword header,
// the electrode-geometry lines and the data rows into the record table, groups
// the records into survey lines (from the line column, or through the
// survey-line editor), orders the stations of every line, works out the
// receivers of "alongline" files and computes the apparent resistivity. What
// it needs of the main window (status text, message pumping, the quantity
// buttons, the line editor) it asks through TSurveyReaderHost.
#include "survey/DataConfig.h"
#include "survey/SurveyWriter.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

// ---- Survey lines -----------------------------------------------------------

// The survey lines as the plan-graph renderer takes them.
struct TSurveyLines {
  std::vector<aroffloat3dM1> Points;  // one list per line
  arofstrM Names;                     // parallel to Points
  // The line value the records of each line carry, which a saved file gives
  // them (parallel to Points).
  arofdoubleM Numbers;
  // The word a file's line column named a line by ("L100N"), as the file
  // writes it; "" for a line of a number. Empty when no line has a word.
  arofstrM Labels;
};

// The name a line of the line value Number gets when a file is read: the
// value as NumberToText writes it (0 digits, adaptive).
std::string LineNameOfNumber(Double Number);

// The name a line the file named by the word Label gets: the word, as UTF-8.
std::string LineNameOfLabel(std::string_view Label);

// The line values of lines named Names (in their order), so that a file
// saved with them gives the lines back apart and, where it can, under the
// same names: a name that reads as a number (TextToNumber) is that number;
// any other name, and one whose number an earlier line has (within
// 0.00001), gets its order from 1, or, when another line has that number,
// the next whole number above it that no line has.
arofdoubleM LineNumbersOfNames(const arofstrM& Names);

// ---- What the reader asks of the main window -------------------------------

// A station as the survey-line editor gets it.
struct TLineEditorPoint {
  Double X = 0.0;  // east
  Double Y = 0.0;  // north
  Double Z = 0.0;  // elevation
  Double Value = 0.0;
};

// A line drawn in the editor: its name and the stations assigned to it, each
// with its along-line position.
struct TLineEditorLine {
  std::string Name;
  arofintM PointIndexes;  // 0-based indexes into the editor's points
  arofdoubleM Positions;  // parallel to PointIndexes
};

class TSurveyReaderHost {
public:
  virtual ~TSurveyReaderHost();
  // Shows Text in status-bar panel 1.
  virtual void ShowProgress(const std::string& Text) = 0;
  // Lets the window repaint and handle input during long loops. May throw
  // (EAbort when the user cancels the open): the reading stops there and the
  // table being read is given up.
  virtual void ProcessMessages() = 0;
  // How far a long stage has come, for a progress bar: Done of Total, where
  // reading counts the rows read against the rows the file is estimated to
  // hold (from its size), and computing the records done of all. Called on
  // the calling thread only, before the matching ProcessMessages.
  virtual void ShowProgressFraction(Int64 Done, Int64 Total) { (void)Done, (void)Total; }
  // Shows or hides the "U", "r" and "s" buttons and the three quantity menu
  // items; hidden for user data, which has only its own value.
  virtual void SetQuantityControlsVisible(bool Visible) = 0;
  // Hands the stations of a file without a line column to the survey-line
  // editor (emptied of lines and reset first) and shows it modally. However
  // it closes, Points holds the stations' coordinates as the editor left them
  // (loaded, typed or converted there; the count must not change). Returns
  // false when the user closes it without lines; Lines is then left as it
  // came. With OK, Lines holds one
  // entry per editor line in order: for line i, after the editor selected the
  // line's points and projected them on it, every point whose line index is
  // now i, in point order, with its along-line position.
  virtual bool EditSurveyLines(std::vector<TLineEditorPoint>& Points,
                               std::vector<TLineEditorLine>& Lines) = 0;
};

// Reading without a window: shows nothing, lets nothing run, and leaves a
// file without a line column without lines.
class TQuietSurveyHost : public TSurveyReaderHost {
public:
  void ShowProgress(const std::string&) override {}
  void ProcessMessages() override {}
  void SetQuantityControlsVisible(bool) override {}
  bool EditSurveyLines(std::vector<TLineEditorPoint>&, std::vector<TLineEditorLine>&) override { return false; }
};

// ---- The file header and its lines -----------------------------------------

// The columns the header names (0-based token positions, -1 when absent).
struct TSurveyHeader {
  Integer TokenCount = 0;
  Integer LineColumn = -1;
  Integer StationColumn = -1;
  Integer EastColumn = -1;
  Integer NorthColumn = -1;
  Integer ElevationColumn = -1;
  Integer ValueColumn = -1;
  Integer RhoColumn = -1;
  std::string ValueName;  // the value column's header word, for messages
  bool UserData = false;
  // LogScaleFlags[0] as the file asks: 0 for user data given as "data",
  // 1 otherwise.
  Byte LogScaleFlag0 = 1;
};

// Reads the column roles from a header line (already lower case). When
// several tokens fit one role, the last one wins.
TSurveyHeader ParseSurveyHeader(std::string_view LowerLine);

enum class TSurveyLineKind {
  FourElectrodeSource,  // "abcd": xA yA xB yB xC yC xD yD frequency
  TwoElectrodeSource,   // "ab": xA yA xB yB frequency
  Receiver,             // "mn", "m", "mnop": xM yM [xN yN [xO yO xP yP]], "fix"
  Comment,              // a note: the first word starts with "#", ";", "%", "!" or "//"
  Other                 // a data row when it has the header's token count
};

// The kind of a line (already lower case), by the first test that succeeds;
// the keywords are looked for in the line's first word, up to its first "="
// or ":" when a number is typed against it ("ab=-500"), or up to a number's
// sign typed against a keyword that starts it ("ab-500"): KeywordLength. A
// first word with a digit in its keyword part ("m1", "ab2") is a row's.
TSurveyLineKind ClassifySurveyLine(std::string_view LowerLine);
// Whether the line's first word is a geometry keyword standing alone ("ab",
// "abcd", "m", "mn", "mnop", with a "=" or ":" after it, and maybe a number
// against that or against the keyword's own letters, "ab-500"): a line that
// holds the letters only inside another word ("main") may be a data row.
bool IsGeometryKeyword(std::string_view LowerLine);
// Line LineNumber (from 1) of a file as it stands, at most MaxLength bytes
// ("" when the file cannot be read or has no such line).
std::string OriginalLine(std::string_view FileName, Integer LineNumber, size_t MaxLength);
// The bytes every reading so far has looked at to find where its lines end
// (a count that grows; the difference over one reading is its cost).
Int64 SurveyLineBytesScanned();

// ---- Distinct line values --------------------------------------------------

// The distinct line values of a file, in order of first appearance, found
// within a tolerance. Lookups cost a logarithm of the number of lines.
class TLineValueIndex {
public:
  explicit TLineValueIndex(Double Tolerance) : FTolerance(Tolerance) {}
  // Appends Value unless it is NoDataValue or a listed value lies within the
  // tolerance (|listed - value| < tolerance).
  void Add(Double Value);
  // The index of the first listed value within the tolerance; -1 for none.
  Integer IndexOf(Double Value) const;
  const arofdoubleM& Values() const { return FValues; }

private:
  Double FTolerance;
  arofdoubleM FValues;
  std::map<Double, Integer> FSorted;  // listed value -> index in FValues
};

// ---- The steps of reading --------------------------------------------------

// Rows of one kind that were not taken: how many, and the first one's line
// number in the file (1 is the header).
struct TSkippedRows {
  Integer Count = 0;
  Integer FirstLine = 0;
  void Add(Integer Line) {
    if (Count++ == 0) FirstLine = Line;
  }
};

// Of the first electrode line with words or numbers after those it takes:
// whether it is a receiver line whose words about its kind were read beside
// those that were not (1 its receivers were taken as offsets, 2 as absolute;
// 0 for a line without such words); and how many such lines a save writes as
// the file has them (TKeptGeometryLine), and whether the first is one.
struct TTrailingWords {
  Byte Receivers = 0;
  Integer Kept = 0;
  bool FirstKept = false;
};

// Electrode lines outside user data whose numbers, though all numbers, are
// too few for their kind (a source without its frequency, a receiver of 1
// number outside an "alongline" file): how many, the first one's kind, its
// text (quoted as the file has it) and its count of numbers.
struct TIncompleteGeometry {
  TSkippedRows Lines;
  TSurveyLineKind Kind = TSurveyLineKind::Other;
  std::string Text;
  Integer Count = 0;
};

// What reading the rows found out about the file.
struct TSurveyFileInfo {
  TSurveyHeader Header;
  bool AlongLine = false;       // an "alongline" line was met
  bool FixedReceivers = false;  // the last receiver line said "fix"
  TSkippedRows WrongFieldCount;  // rows whose field count is not the header's
  TSkippedRows NoReading;        // rows with |value| <= 1e-8
  Integer CtrlZLine = 0;         // a Ctrl+Z ended the text in this line, text following
  bool CtrlZCutRow = false;      // it stood inside a word of that line, which was not taken
  // The words of the line column that are no number and say a value
  // (IsNoValueWord: "*", "nan", "NA", "null" ... say no line), in order of
  // first appearance, as the file writes them: each is a line of its own.
  arofstrM LineLabels;
  // Station numbers of more than 15 digits, which a double holds to about
  // 16: how many were read as another number than the file writes, the
  // first one's text and the number it was read as; and how many share
  // their number with a station the file writes otherwise (they cannot be
  // told apart), the first such pair quoted with their lines and the
  // number both are read as.
  TSkippedRows InexactStations;
  std::string InexactStationText, InexactStationHeld;
  TSkippedRows MergedStations;
  std::string MergedStationsText;
  TSkippedRows BadValue;         // rows whose value is no number
  TSkippedRows BadStation;       // records whose station is no number
  TSkippedRows BadRho;           // records outside user data whose "ro_a" is no number
  // Records outside user data whose "ro_a" is 0 (or so near it that it has
  // no inverse, NearZeroRhos of them): no resistivity, so computed as if
  // the file gave none there (Slot::RhoColumn empty).
  TSkippedRows ZeroRho;
  Integer NearZeroRhos = 0;
  TSkippedRows BadFrequency;     // records whose source frequency is 0 or below
  // Geometry lines that also have a data row's field count: how many, the
  // first one's kind and text.
  TSkippedRows GeometryLikeRows;
  TSurveyLineKind GeometryLikeKind = TSurveyLineKind::Other;
  std::string GeometryLikeText;
  // Electrode lines outside user data holding a word that is no number where
  // the line still needs a number, or receiver lines whose count of numbers
  // fits no receiver (3, 5, 6 or 7), whose numbers were not taken (their
  // geometry is empty): how many, the first one's kind, its text and that
  // word (both quoted as the file has them; the word empty when the count
  // was at fault, FaultyGeometryCount being that count), and the records
  // under such lines left without a resistivity for it.
  TSkippedRows FaultyGeometryLines;
  TSurveyLineKind FaultyGeometryKind = TSurveyLineKind::Other;
  std::string FaultyGeometryText, FaultyGeometryWord;
  Integer FaultyGeometryCount = 0;
  Integer FaultyGeometryRecords = 0;
  // Electrode lines outside user data with words or numbers after those
  // they take, which stand: how many, the first one's kind, its text and
  // what was not taken (both quoted as the file has them; what was not
  // taken as a list of pieces where a word about "fix" that was read
  // stands between them).
  TSkippedRows TrailingGeometryLines;
  TSurveyLineKind TrailingGeometryKind = TSurveyLineKind::Other;
  std::string TrailingGeometryText, TrailingGeometryRest;
  TTrailingWords TrailingWords;
  TIncompleteGeometry IncompleteGeometry;
  // Receiver lines outside user data whose flag a word holding "fix" set
  // that is neither "fix" nor "fixed" ("prefix", "fixRx"): how many, the
  // first one's text and that word (both quoted as the file has them).
  TSkippedRows OddFixLines;
  std::string OddFixText, OddFixWord;
  // The geometry lines a save writes as the file has them.
  std::vector<TKeptGeometryLine> KeptLines;
  // Outside user data the reader fills Rho and Sigma of the records with a
  // "ro_a" value as the resistivity computation would; the others it leaves
  // to the computation. How many records it left, and how many of those it
  // filled have no finite Rho and Sigma (both NoDataValue).
  Integer RhoToCompute = 0;
  Integer RhoFailed = 0;
  // The header's columns that no record takes (named as the file writes
  // them): a column of no role, a value column before the last, a "ro_a"
  // of user data.
  arofstrM UnreadColumns;
  // The value, "ro_a" and station columns as the file names them ("" when absent).
  std::string ValueTitle, RhoTitle, StationTitle;
  // Records whose measured value, or "ro_a" value, was negative: read as
  // its size (user data keeps its sign and counts none).
  Integer NegativeValues = 0;
  Integer NegativeRhos = 0;
  // User values below 0, kept so (a logarithmic scale cannot show them).
  Integer NegativeUserValues = 0;
};

// Empties Records, shows the quantity controls and reads the header and the
// data rows of FileName into Records, showing "<n> records loaded" every 99
// records. The file is read to the size it had when it was opened: rows that
// another program appends meanwhile are not read. Lines are matched in lower
// case; bytes are taken as they stand, whatever the code page.
// EConvertError naming the missing columns, with Records empty, when the
// header has no east, north or value column; naming the file's form and the
// forms that are read when it is UTF-16 or UTF-32 text. EInOutError with the run time's
// message when the file cannot be opened, or naming the file when it cannot
// be read to its size at open; Records then holds what was read so far.
// EOutOfMemory naming the file, the line reached and the records read when
// the records do not fit in memory; Records is then empty. The numbers of
// the rows are read by Workers threads (0: MachineWorkers), the records the
// same whatever their number. Rho and Sigma as TSurveyFileInfo says.
TSurveyFileInfo ReadSurveyRows(std::string_view FileName, TSurveyRecords& Records,
                               TSurveyReaderHost& Host, unsigned Workers = 0);

// One line per distinct line value (within 0.00001), named by the value, with
// every record in table order. Records whose line value matches no line
// (an unreadable line value) belong to no line.
TSurveyLines GroupByLineColumn(const TSurveyRecords& Records);

// Hands the records to the survey-line editor. With OK, copies the edited
// coordinates back, gives every record on line i Line = the line's number
// (LineNumbersOfNames of the lines' names) and Station = its along-line
// position (the last line wins for a record on several lines),
// fills Lines and returns true; Positions then holds, per line, each point's
// position on that very line. Cancelled: the edited coordinates are copied
// back all the same (the user's work), no record changes its line, and false
// is returned.
// ERangeError when the editor's answer does not fit the records.
bool GroupByLineEditor(TSurveyRecords& Records, TSurveyReaderHost& Host, TSurveyLines& Lines,
                       std::vector<arofdoubleM>& Positions);

// Orders every line's stations and then sets each record's Station to its
// 0-based position in its line (the lines side by side on the workers;
// the result is the same as one after the other). Without a station column a line is first
// chained by nearest neighbours (OrderByNearestNeighbour); then it is sorted
// by station (stable, ascending; a station that is no number after every
// number), taken from Positions when given (one array per line, parallel to
// its points), else from the records' Station.
void OrderStations(TSurveyRecords& Records, TSurveyLines& Lines, bool HasStationColumn,
                   const std::vector<arofdoubleM>* Positions = nullptr);

// The greedy nearest-neighbour chain over the points' X, Y: the start is the
// first point at the minimum X when the X extent exceeds the Y extent (else at
// the minimum Y); then each next point is the nearest (sqrt(dx^2 + dy^2)) of
// those not yet chained, the first in current order among equally near ones,
// where the chain swaps each chosen point forward. A point is taken only below
// a distance of 1e10. Same result as the plain O(n^2) chain, in about
// O(n log n) for survey lines.
void OrderByNearestNeighbour(aroffloat3dM1& Points);

// Direction cosines and M, N offsets of "alongline" files, in table order: M
// and N lie symmetric about the station along the line, the M-N spacing being
// the MX read from the receiver line. A record whose direction cannot be
// found keeps M and N empty.
void ComputeAlongLineReceivers(TSurveyRecords& Records);

// ---- The whole reading -----------------------------------------------------

struct TSurveyLoadResult {
  TSurveyLines Lines;
  bool UserData = false;
  bool AlongLine = false;
  bool FixedReceivers = false;    // fix flag of the last receiver line
  bool HasLineColumn = false;
  bool HasStationColumn = false;  // true after the line editor answered OK
  bool LinesCancelled = false;    // the line editor was cancelled: no lines
  Byte LogScaleFlag0 = 1;         // the value for LogScaleFlags[0]
  Integer RecordCount = 0;
  Integer LineCount = 0;
  Integer UnassignedCount = 0;    // records in no line
  Integer FailedCount = 0;        // records whose resistivity could not be computed
  Integer EdgeCount = 0;          // computed resistivities at an end of the trial range
  Integer FirstEdgeRecord = -1;   // 0-based
  TSkippedRows WrongFieldCount, NoReading;
  Integer CtrlZLine = 0;
  bool CtrlZCutRow = false;
  TSkippedRows InexactStations, MergedStations;
  std::string InexactStationText, InexactStationHeld, MergedStationsText;
  // The lines named by a word, by the line value their records carry (only
  // words that a saved file reads back as a line's word), and what a save
  // would say of those it writes as numbers.
  std::map<Double, std::string> LineLabels;
  std::string LabelsSavedAsNumbers;
  TSkippedRows BadValue, BadFrequency, GeometryLikeRows;
  TSkippedRows BadStation, BadRho, ZeroRho;
  Integer NearZeroRhos = 0;
  std::string ValueName;
  TSurveyLineKind GeometryLikeKind = TSurveyLineKind::Other;
  std::string GeometryLikeText;
  TSkippedRows FaultyGeometryLines;
  TSurveyLineKind FaultyGeometryKind = TSurveyLineKind::Other;
  std::string FaultyGeometryText, FaultyGeometryWord;
  Integer FaultyGeometryCount = 0;
  Integer FaultyGeometryRecords = 0;
  TSkippedRows TrailingGeometryLines;
  TSurveyLineKind TrailingGeometryKind = TSurveyLineKind::Other;
  std::string TrailingGeometryText, TrailingGeometryRest;
  TTrailingWords TrailingWords;
  TIncompleteGeometry IncompleteGeometry;
  std::vector<TKeptGeometryLine> KeptLines;
  TSkippedRows OddFixLines;
  std::string OddFixText, OddFixWord;
  // The file had a station column: the records carry its numbers in
  // Slot::FileStation.
  bool StationNumbers = false;
  arofstrM UnreadColumns;          // as TSurveyFileInfo
  std::string ValueTitle, RhoTitle, StationTitle;
  Integer NegativeValues = 0, NegativeRhos = 0, NegativeUserValues = 0;

  // What a save of the records read must know of this read, so that the
  // file it writes reads back the same (SurveyWriter.h): every caller that
  // saves a survey read takes its options from here.
  TSurveyWriteOptions WriteOptions() const;
};

// "\"a\"", "\"a\" and \"b\"", "\"a\", \"b\" and \"c\"": the first Listed
// names in quotes, then how many more.
std::string QuotedList(const arofstrM& Names, size_t Listed = 5);

// What the reader did not take or could not compute, for the user: "" when
// it took everything, else one sentence per kind with its count and first
// line (or record).
std::string SurveyReadNotes(const TSurveyLoadResult& Result);

// Reads FileName into Records and does everything up to the computed
// resistivities, showing the progress texts through Host. The caller shows
// the result (lines into the renderer, LogScaleFlags[0], the view). Errors as
// ReadSurveyRows, and EOutOfMemory naming the file when the records were read
// but memory ran out after (Records then empty); after an error no lines
// exist for Records.
TSurveyLoadResult LoadSurveyFile(std::string_view FileName, TSurveyRecords& Records,
                                 TSurveyReaderHost& Host);

// "Process data,  points -<records>, lines - <lines>".
std::string ProcessDataText(Integer RecordCount, Integer LineCount);

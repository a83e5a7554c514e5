#pragma once
// "Locations": the survey-line editor's stations as a table of name, X, Y, Z
// and a check box that selects the station. Coordinates are typed or pasted
// into the table, or filled from a text file by station name; stations that
// share a position are shown in red.
#include "survey/SurveyLineGeometry.h"
#include "grid/control/ExtGridTypes.h"
#include "platform/controls/Forms.h"

#include <array>
#include <map>
#include <vector>
#include <set>
#include <string>
#include <utility>

class TExtStringGrid;
class TPanel;
class TSpeedButton;
class TStatusBar;

// What a coordinates text gave no station, counted with the first line
// (1-based) of each kind.
struct TCoordinateTextNotes {
  // Lines with coordinates that named no station.
  Integer Unnamed = 0, FirstUnnamedLine = 0;
  // Lines naming a station that were left out for what stands among their
  // numbers, of every kind below. Their first with a word ("58OO250",
  // "nan", "1e5x"), which would shift the coordinates after it, and that
  // word.
  Integer Refused = 0, FirstRefusedLine = 0;
  std::string FirstRefusedWord;
  // Of them: X or Y in another unit than metres ("499151 km", "499100mm").
  Integer Foreign = 0, FirstForeignLine = 0;
  std::string FirstForeignWord;
  // Of them: an empty field where X or Y stands ("3,,5800300,102"), never
  // filled by the next number. The coordinate missing first ("X" or "Y").
  Integer Empty = 0, FirstEmptyLine = 0;
  std::string FirstEmptyCoordinate;
  // Lines whose X and Y were taken, but not Z: a word stands where Z would
  // ("3x"), Z is in another unit ("100 ft"), or its field is empty. Why the
  // first was, and its text as written.
  enum TNoZ { ZWord, ZUnit, ZEmpty };
  Integer NoZ = 0, FirstNoZLine = 0;
  TNoZ FirstNoZWhy = ZWord;
  std::string FirstNoZWord;
  // Lines with more than three numbers after the name: X, Y and Z are the
  // first three, the others are not read.
  Integer Extra = 0, FirstExtraLine = 0;
  // Lines that gave their station coordinates while a later word names
  // another station (a point code that is also a name): that one stays.
  Integer OtherName = 0, FirstOtherNameLine = 0;
  std::string FirstOtherNameWord;

  void Count(Integer& Lines, Integer& FirstLine, Integer Line) {
    if (Lines++ == 0) FirstLine = Line;
  }
};

// Gives the stations named in Text (a coordinates file's content) their
// coordinates, as "Load" does: a line's name is its first field, or where
// that names no station, its first later field that names one and is no
// number; after a running number (the line's count among the lines of
// numbers, from 0 or 1) a word naming a station is the name. The numbers
// after the name are X, Y and Z (all the line's other numbers where fewer
// than two follow it). A unit written with a number, joined or apart
// ("100m", "100 ft"), is that number's: metres are read, a coordinate in
// any other unit is not. An empty field where numbers stand is a number
// missing, never the next one moved into its place. Words between the name
// and the numbers (a point code, a date) are labels and move nothing, unless
// one reads as a mistyped number ("4991S0", a number with letters attached
// as "1e5x"). A line with a word among the numbers it takes, or without X
// or Y in metres, is left out; one without Z in metres keeps X and Y. The
// count of stations that got coordinates; Notes (when given) says which
// lines gave none, and why, which gave numbers that were not read, and
// which named a second station.
Integer ApplyCoordinateText(const std::string& Text, adata& Points, TCoordinateTextNotes* Notes = nullptr);
// The status bar's words on Notes ("" when there is nothing to say).
std::string CoordinateTextNote(const TCoordinateTextNotes& Notes);

class Tlocfrm : public TForm {
  SURVEY_CLASS(Tlocfrm, TForm)
public:
  explicit Tlocfrm(TComponent* AOwner);
  ~Tlocfrm() override;

  TPanel* Panel1 = nullptr;
  TSpeedButton* SpeedButton1 = nullptr;  // load coordinates from a text file
  TExtStringGrid* ExtStringGrid1 = nullptr;
  TStatusBar* StatusBar1 = nullptr;

  // The stations edited in place (the editor's own list) while the dialog
  // runs; the table shows one row per station, its box ticked when the
  // station is selected.
  void ShowPoints(adata* Points);
  adata* Points() const { return FPoints; }

  // Reads FileName, a text file of lines naming a station and giving its X,
  // Y and optionally Z, as ApplyCoordinateText takes them; names compare
  // without case. Fields are separated by blanks and tabs, and by ";" or ","
  // where the line uses them so (a separated field may hold blanks; a quoted one, the separator). The count of stations that got
  // coordinates, shown in the status bar with the lines that gave none
  // (CoordinateTextNote). EInOutError naming the file when it cannot be read.
  Integer LoadCoordinates(const std::string& FileName);
  // Pastes the clipboard into the selection: a pasted number in the X, Y or
  // Z column becomes that coordinate of its station; other pasted texts
  // leave the station as it was and show its value again, marked. Rows and
  // columns the paste would add are taken back.
  void PasteFromClipboard();
  // Whether the cell shows a marked (rejected) text.
  bool CellMarked(Integer ACol, Integer ARow) const { return FMarked.count({ACol, ARow}) != 0; }
  // Whether another station stands at exactly the same X and Y.
  bool SharesPosition(Integer Index) const;

  // ---- Handlers ----
  // A typed X, Y or Z: a number becomes the coordinate; other text is
  // refused, the cell showing the station's value again, marked.
  void ExtStringGrid1CellValidate(TObject* Sender, Integer ACol, Integer ARow, std::string& Value, bool& Valid);
  void ExtStringGrid1CheckBoxClick(TObject* Sender, Integer ACol, Integer ARow, bool State);
  void ExtStringGrid1GetCellColor(TObject* Sender, Integer ARow, Integer ACol, TGridDrawState AState,
                                  TBrush* ABrush, TFont* AFont);
  void ExtStringGrid1GetAlignment(TObject* Sender, Integer ARow, Integer ACol, TAlignment& HAlign,
                                  TVAlignment& VAlign);
  // "Load coordinates": an open dialog, then LoadCoordinates.
  void SpeedButton1Click(TObject* Sender);
  // Ctrl+C copies the selected cells, Ctrl+V pastes, while the table has the focus.
  void FormShortCut(TMessage& Msg, bool& Handled);
  // Cells whose text changed without passing validation (typed before the
  // dialog closed) are taken as typed values now.
  void FormClose(TObject* Sender, TCloseAction& Action);
  void CommitTypedCells();
  // Escape closes the dialog, unless it ends the editing of a cell.
  void FormKeyPress(TObject* Sender, char16_t& Key);

  static void Publish(TPublisher<Tlocfrm>& P);

private:
  // Sets a coordinate cell's text and remembers it as shown.
  void ShowCell(Integer ACol, Integer ARow, const std::string& Text);
  // A typed or pasted coordinate text: a number is taken, anything else is
  // replaced by the station's value and marked.
  void TakeCellText(Integer ACol, Integer ARow, std::string& Text);
  // Shows station Index's X, Y, Z with Digits decimals.
  void ShowCoordinates(size_t Index, Integer Digits);
  // Counts the stations at each exact position (after every change of one).
  void CountPositions();
  // Stores V as coordinate ACol (1 X, 2 Y, 3 Z) of station Index.
  void SetCoordinate(size_t Index, Integer ACol, Double V);
  Double Coordinate(size_t Index, Integer ACol) const;

  adata* FPoints = nullptr;
  std::map<std::pair<Double, Double>, Integer> FPositionCount;
  std::set<std::pair<Integer, Integer>> FMarked;
  // The coordinate texts the dialog put into the table, by row (X, Y, Z).
  std::vector<std::array<std::string, 3>> FShown;
};

// Made at start-up and kept.
extern Tlocfrm* locfrm;

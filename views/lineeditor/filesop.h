#pragma once
// "Coordinates": a numeric text table beside a list of value triples
// (altitude, key position, new position). The user gives the table's columns
// roles in their headers ("oldX", "newX", "X", "Alt", ...), and "Insert
// topography" fills the triples' altitudes (and new positions) from the
// table, interpolating the altitude of the triples the table leaves out.
#include "survey/DataConfig.h"
#include "grid/control/ExtGridTypes.h"
#include "platform/controls/Forms.h"

#include <vector>

class TBrush;
class TExtStringGrid;
class TFont;
class TPanel;
class TSpeedButton;

// One triple; NoDataValue = none.
struct TCoordinateTriple {
  Double Altitude = NoDataValue;     // first
  Double Key = NoDataValue;          // second: the position the table is matched by
  Double NewPosition = NoDataValue;  // third
};

// The numeric lines of a table's text as tokens: a line counts when it holds
// a number, or else when it does once its commas are blanks.
std::vector<arofstrM> NumericTableRows(const std::string& Text);

class Tcrdfrm : public TForm {
  SURVEY_CLASS(Tcrdfrm, TForm)
public:
  explicit Tcrdfrm(TComponent* AOwner);
  ~Tcrdfrm() override;

  TPanel* Panel1 = nullptr;
  TSpeedButton* SpeedButton2 = nullptr;  // "Insert topography"
  TExtStringGrid* ExtStringGrid1 = nullptr;

  // The role names a column header may hold.
  const arofstrM& RoleNames() const { return FRoleNames; }
  // Set by the caller before readlnf; read back after "Insert topography".
  std::vector<TCoordinateTriple> FTriples;
  // Without a key column, the triples are replaced by the table's rows.
  Byte FReplaceMode = 0;
  // Whether the last "Insert topography" replaced the triples.
  Byte Replaced() const { return FReplaced; }

  // Loads the numeric lines of FileName (lines without a number are tried
  // again with their commas as blanks, then skipped) beside the triples:
  // "#Ind", the triples' keys ("oldX", or "None" in replace mode), then with
  // more than two table lines "Ind" (the line numbers) and the tokens under
  // "None". EInOutError naming the file when it cannot be read.
  void readlnf(const std::string& FileName);
  const std::vector<arofstrM>& TableRows() const { return FTableRows; }
  Integer TableWidth() const { return FTableWidth; }

  // Fills the triples from the table by the columns' roles and interpolates
  // the altitudes left empty: linearly through three to five knots, by an
  // Akima spline through six or more (knots sorted by position, knots at
  // one position merged into their mean). A key matches a triple within 1 %
  // (relative), the nearest key winning. False without an "Alt" column or
  // with fewer than three knots.
  bool InsertTopography();

  void FormCreate(TObject* Sender);
  // "Insert topography": closes with OK when it succeeded.
  void SpeedButton2Click(TObject* Sender);
  void ExtStringGrid1GetEditorType(TObject* Sender, Integer ACol, Integer ARow, TEditorType& AEditor);
  void ExtStringGrid1CanEditCell(TObject* Sender, Integer ARow, Integer ACol, bool& CanEdit);
  void ExtStringGrid1ComboCloseUp(TObject* Sender, Integer ARow, Integer ACol);
  void ExtStringGrid1GetAlignment(TObject* Sender, Integer ARow, Integer ACol, TAlignment& HAlign,
                                  TVAlignment& VAlign);
  void ExtStringGrid1GetCellColor(TObject* Sender, Integer ARow, Integer ACol, TGridDrawState AState,
                                  TBrush* ABrush, TFont* AFont);

  static void Publish(TPublisher<Tcrdfrm>& P);

private:
  arofstrM FRoleNames;
  std::vector<arofstrM> FTableRows;
  Integer FTableWidth = 0;
  Byte FReplaced = 0;
};

// Made at start-up and kept.
extern Tcrdfrm* crdfrm;

// The "Coordinates" dialog: a numeric table whose columns fill value triples.
#include "views/lineeditor/filesop.h"

#include "grid/control/ExtGrid.h"
#include "survey/Supermath2d.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/rtl/TextFile.h"

#include <algorithm>
#include <cmath>

Tcrdfrm* crdfrm = nullptr;

namespace {

// Columns 0 to 2 hold the triple's number, its key and the table's line number; the file's tokens
// start here.
constexpr Integer FirstTableCol = 3;

// A key within this share of the larger of the two values (at least 0.01)
// matches a triple.
constexpr Double KeyTolerance = 0.01;

}  // namespace

std::vector<arofstrM> NumericTableRows(const std::string& Text) {
  std::vector<arofstrM> Rows;
  size_t Start = 0;
  while (Start < Text.size()) {
    size_t End = Text.find('\n', Start);
    if (End == std::string::npos) End = Text.size();
    std::string Line = Text.substr(Start, End - Start);
    Start = End + 1;
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    // Commas are replaced only when the line gives no number as written, and the tokens stored are
    // those of the line as it was finally read.
    if (TextToDoubleArray(Line, 0).empty()) {
      std::replace(Line.begin(), Line.end(), ',', ' ');
      if (TextToDoubleArray(Line, 0).empty()) continue;
    }
    Rows.push_back(TextToStringArray(Line, 0));
  }
  return Rows;
}

Tcrdfrm::Tcrdfrm(TComponent* AOwner) : TForm(AOwner) {}

Tcrdfrm::~Tcrdfrm() {
  // Another instance going away must not clear the global pointer.
  if (crdfrm == this) crdfrm = nullptr;
}

void Tcrdfrm::Publish(TPublisher<Tcrdfrm>& P) {
  P.Field("Panel1", &Tcrdfrm::Panel1);
  P.Field("SpeedButton2", &Tcrdfrm::SpeedButton2);
  P.Field("ExtStringGrid1", &Tcrdfrm::ExtStringGrid1);
  P.Method("FormCreate", &Tcrdfrm::FormCreate);
  P.Method("SpeedButton2Click", &Tcrdfrm::SpeedButton2Click);
  P.Method("ExtStringGrid1GetEditorType", &Tcrdfrm::ExtStringGrid1GetEditorType);
  P.Method("ExtStringGrid1CanEditCell", &Tcrdfrm::ExtStringGrid1CanEditCell);
  P.Method("ExtStringGrid1ComboCloseUp", &Tcrdfrm::ExtStringGrid1ComboCloseUp);
  P.Method("ExtStringGrid1GetAlignment", &Tcrdfrm::ExtStringGrid1GetAlignment);
  P.Method("ExtStringGrid1GetCellColor", &Tcrdfrm::ExtStringGrid1GetCellColor);
}

// InsertTopography acts on "oldX", "newX", "X" and "Alt" only; a column under one of the other
// names is ignored.
void Tcrdfrm::FormCreate(TObject*) { FRoleNames = {"None", "oldX", "newX", "X", "Alt", "#Ind", "Ind"}; }

void Tcrdfrm::readlnf(const std::string& FileName) {
  // Read before the grid is touched, so a file that cannot be read leaves the shown table as it
  // was.
  const std::string Text = ReadAllText(FileName);
  TExtStringGrid* G = ExtStringGrid1;
  G->ClearAllCells();
  G->SetColCount(3);
  G->SetRowCount(std::max<Integer>(2, static_cast<Integer>(FTriples.size()) + 1));
  G->SetCells(0, 0, "#Ind");
  // This heading decides how InsertTopography works: "oldX" makes the triples' own keys the key
  // column until a later column takes that role, while "None" leaves no key column, as replacing
  // the triples requires.
  G->SetCells(1, 0, FReplaceMode ? "None" : "oldX");
  for (size_t I = 0; I < FTriples.size(); ++I) {
    const Integer Row = static_cast<Integer>(I) + 1;
    G->SetCells(0, Row, std::to_string(Row));
    G->SetCells(1, Row, NumberToText(FTriples[I].Key, 0, true));
  }
  FTableRows = NumericTableRows(Text);
  FTableWidth = 0;
  for (const arofstrM& Row : FTableRows) FTableWidth = std::max(FTableWidth, static_cast<Integer>(Row.size()));
  if (FTableRows.empty()) return;
  const Integer Lines = static_cast<Integer>(FTableRows.size());
  G->SetColCount(FTableWidth + FirstTableCol);
  // Triples and table lines share the rows, so the longer of the two lists sets the count.
  G->SetRowCount(std::max(G->RowCount(), Lines + 1));
  if (Lines <= 2) return;
  G->SetCells(2, 0, "Ind");
  for (Integer C = FirstTableCol; C < G->ColCount(); ++C) G->SetCells(C, 0, "None");
  // Line R of the table stands in grid row R + 1; InsertTopography counts on this shift when it
  // reads the cells back.
  for (Integer R = 0; R < Lines; ++R) {
    G->SetCells(2, R + 1, std::to_string(R + 1));
    const arofstrM& Tokens = FTableRows[static_cast<size_t>(R)];
    for (size_t T = 0; T < Tokens.size(); ++T) G->SetCells(FirstTableCol + static_cast<Integer>(T), R + 1, Tokens[T]);
  }
}

// Works in two stages: table values are first taken into the triples, by key, by replacement or by
// row order, and then the altitudes still missing are interpolated from the known ones. Values are
// read from the grid, so changed cells count. With too few knots it returns false after the first
// stage has already written to FTriples.
bool Tcrdfrm::InsertTopography() {
  TExtStringGrid* G = ExtStringGrid1;
  Integer KeyCol = -1, NewCol = -1, AltCol = -1;
  // The rightmost column with a role wins, and "X" serves as both key and new position.
  for (Integer C = 1; C < G->ColCount(); ++C) {
    const std::string Role = G->Cells(C, 0);
    if (Role == "oldX" || Role == "X") KeyCol = C;
    if (Role == "newX" || Role == "X") NewCol = C;
    if (Role == "Alt") AltCol = C;
  }
  // Column 1 holds the triples' own keys, never new positions.
  if (NewCol == 1) NewCol = -1;
  if (AltCol < 0) return false;
  const Integer Rows = std::min(static_cast<Integer>(FTableRows.size()), G->RowCount() - 1);
  // A role without a column reads as no value, so Take leaves that field of the triple alone.
  const auto Cell = [G](Integer Col, Integer Row) { return Col < 0 ? NoDataValue : TextToNumber(G->Cells(Col, Row + 1)); };
  const auto Take = [&](TCoordinateTriple& T, Integer Row) {
    const Double Alt = Cell(AltCol, Row), New = Cell(NewCol, Row);
    if (Alt != NoDataValue) T.Altitude = Alt;
    if (New != NoDataValue) T.NewPosition = New;
  };
  // New positions of an earlier run are dropped, but altitudes stay: those the table does not
  // overwrite still serve as knots below.
  for (TCoordinateTriple& T : FTriples) T.NewPosition = NoDataValue;
  FReplaced = 0;
  if (KeyCol >= 0 && NewCol >= 0) {
    // The nearest key within the tolerance.
    for (TCoordinateTriple& T : FTriples) {
      if (T.Key == NoDataValue) continue;
      Integer Best = -1;
      Double BestShare = KeyTolerance;
      for (Integer R = 0; R < Rows; ++R) {
        const Double K = Cell(KeyCol, R);
        if (K == NoDataValue) continue;
        // Keys 100 and 100.5 differ by 0.5 / 100.5, about 0.005, and match; 100 and 102 give about
        // 0.02 and do not. The floor of 0.01 keeps two zero keys from dividing by zero. Among
        // equal shares the first row wins, and one row may serve several triples.
        const Double Share = std::fabs(K - T.Key) / std::max({std::fabs(K), std::fabs(T.Key), 0.01});
        if (Share < BestShare) {
          BestShare = Share;
          Best = R;
        }
      }
      if (Best >= 0) Take(T, Best);
    }
  } else if (KeyCol < 0 && NewCol >= 0 && FReplaceMode) {
    std::vector<TCoordinateTriple> Rebuilt;
    for (Integer R = 0; R < Rows; ++R) {
      const Double Alt = Cell(AltCol, R), New = Cell(NewCol, R);
      // The new position also becomes the key, since the knots below are placed by key.
      if (Alt != NoDataValue && New != NoDataValue) Rebuilt.push_back({Alt, New, New});
    }
    // Fewer than three complete rows could not be interpolated, so the existing triples are kept.
    if (Rebuilt.size() >= 3) {
      FTriples = std::move(Rebuilt);
      FReplaced = 1;
    }
  } else {
    // Without a usable pair of key and new position columns, row R simply belongs to triple R.
    for (Integer R = 0; R < std::min(Rows, static_cast<Integer>(FTriples.size())); ++R)
      Take(FTriples[static_cast<size_t>(R)], R);
  }

  // The knots in increasing position; knots at one position become one at
  // their mean altitude, since both interpolations need distinct positions.
  std::vector<std::pair<Double, Double>> Knots;
  for (const TCoordinateTriple& T : FTriples)
    if (T.Altitude != NoDataValue && T.Key != NoDataValue) Knots.emplace_back(T.Key, T.Altitude);
  std::stable_sort(Knots.begin(), Knots.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
  arofdoubleM Xs, Ys;
  // Each pass takes one run of equal positions: (0, 10), (50, 20), (50, 30), (100, 40) become the
  // knots (0, 10), (50, 25), (100, 40).
  for (size_t I = 0; I < Knots.size();) {
    size_t J = I;
    Double Sum = 0;
    for (; J < Knots.size() && Knots[J].first == Knots[I].first; ++J) Sum += Knots[J].second;
    Xs.push_back(Knots[I].first);
    Ys.push_back(Sum / static_cast<Double>(J - I));
    I = J;
  }
  const Integer N = static_cast<Integer>(Xs.size());
  if (N < 3) return false;
  const arofdoubleM Spline = N >= 6 ? BuildAkimaSpline(Xs, Ys, N) : arofdoubleM();
  // Only gaps are filled: known altitudes are not replaced by the curve, and a triple without a
  // key has no place on it. With the three knots above, a key of 25 gets 17.5.
  for (TCoordinateTriple& T : FTriples) {
    if (T.Altitude != NoDataValue || T.Key == NoDataValue) continue;
    T.Altitude = N >= 6 ? EvaluateAkimaSpline(Spline, T.Key) : InterpolateInTable(Xs, Ys, T.Key);
  }
  return true;
}

void Tcrdfrm::SpeedButton2Click(TObject*) {
  // On failure the dialog stays open, so the roles can be changed and the button pressed again.
  if (InsertTopography()) SetModalResult(mrOk);
}

// Roles are chosen in row 0 only. This handler receives the column before the row, unlike the
// other cell handlers here.
void Tcrdfrm::ExtStringGrid1GetEditorType(TObject*, Integer ACol, Integer ARow, TEditorType& AEditor) {
  if (ARow != 0 || ACol < 1) return;
  // The grid has one list for all its combos: the role names go in just
  // before the header's combo opens.
  AEditor = edComboList;
  // Emptied first, or each opening would add the names once more.
  ExtStringGrid1->ClearEditorComboItems();
  for (const std::string& Role : FRoleNames) ExtStringGrid1->AddEditorComboItem(Role);
}

void Tcrdfrm::ExtStringGrid1GetCellColor(TObject*, Integer ARow, Integer, TGridDrawState, TBrush* ABrush, TFont*) {
  // The role row is an ordinary row (so that its combos open) drawn as a header.
  if (ARow == 0 && ABrush) ABrush->SetColor(ExtStringGrid1->FixedColor());
}

// Columns 0 and 2 are running numbers written by readlnf; their headings are locked along with
// them.
void Tcrdfrm::ExtStringGrid1CanEditCell(TObject*, Integer, Integer ACol, bool& CanEdit) {
  if (ACol == 0 || ACol == 2) CanEdit = false;
}

void Tcrdfrm::ExtStringGrid1ComboCloseUp(TObject*, Integer, Integer) { ExtStringGrid1->Invalidate(); }

void Tcrdfrm::ExtStringGrid1GetAlignment(TObject*, Integer, Integer, TAlignment& HAlign, TVAlignment&) {
  HAlign = taCenter;
}

/*
 * Shows the points of a chart's series, or of one series, as an editable table and ties that table
 * to a set of navigation buttons. RecalcDimensions derives the columns and rows from the shown
 * series; SeriesOfColumn, and through it drawing and editing, reads the layout it stored, so it
 * has to run after series or points change. Text typed in the in-place editor is buffered and
 * reaches the series through ApplyText when the editor closes. Chart events lead back to
 * RecalcDimensions or to a plain repaint. Grid and navigator point at each other, and either one
 * cuts the link when it is destroyed.
 */
#include "chart/editors/series/PlotChartGrid.h"

#include "chart/editors/common/PlotEditorHelpers.h"
#include "chart/engine/canvas/PlotCanvasControls.h"
#include "chart/engine/panel/Chart.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>

namespace {

// A point is marked null through its colour: ApplyText stores NullPointColor to blank a point and
// DefaultPointColor to bring a null point back once it has a value.
constexpr TColor NullPointColor = clNone;       // 0x1FFFFFFF
constexpr TColor DefaultPointColor = clDefault;  // 0x20000000

// A typed number: the locale's form, or "," as decimal separator when the
// text has no ".".
bool ParseNumber(std::string Text, Double& Value) {
  // With a "." in the text there is no second try, so a text mixing both signs is not
  // reinterpreted. Where the locale uses ".", "2,5" fails the first conversion and is read as 2.5
  // by the second.
  Text = Trim(Text);
  if (TryStrToFloat(Text, Value)) return true;
  // A comma typed as the decimal point.
  return Text.find('.') == std::string::npos && TryTextToFloat(Text, Value, ntoPlus | ntoComma);
}

}  // namespace

// The row and column counts are set before the fixed ones, because a grid needs more rows and
// columns than it has fixed ones.
TCustomChartGrid::TCustomChartGrid(TComponent* AOwner) : TCustomGrid(AOwner) {
  SetDefaultRowHeight(16);
  SetColCount(2);
  SetRowCount(3);
  SetFixedCols(1);
  SetFixedRows(HeaderRows);
  SetColWidths(0, 30);
  SetRowHeights(0, 20);
  SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goDrawFocusSelected,
              goRowSizing, goColSizing, goEditing, goTabs, goThumbTracking});
}

TCustomChartGrid::~TCustomChartGrid() {
  // SetGrid(nullptr) also clears the two hooks and the navigator's pointer to this grid, so the
  // navigator cannot call into a destroyed grid afterwards.
  if (FNavigator) FNavigator->SetGrid(nullptr);
  Listen(nullptr);
}

void TCustomChartGrid::Loaded() {
  TCustomGrid::Loaded();
  // Repeats the height from the constructor, since loading stored properties may have replaced it.
  SetRowHeights(0, 20);
}

// FListened remembers the chart this grid is registered with as a listener; passing nullptr ends
// the registration.
void TCustomChartGrid::Listen(TCustomAxisPanel* Chart) { ListenToChart(this, this, FListened, Chart); }

void TCustomChartGrid::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomGrid::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // Separate tests rather than an else chain: SetChart listens to the very chart it shows, so one
  // component can be behind both FListened and FChart, and both pointers have to be dropped.
  if (AComponent == FListened) FListened = nullptr;
  if (AComponent == FChart) FChart = nullptr;
  if (AComponent == FSeries) FSeries = nullptr;
  if (AComponent == FNavigator) FNavigator = nullptr;
  if ((AComponent == FChart || AComponent == FSeries || AComponent == FListened) &&
      !ComponentState().Contains(csDestroying))
    RecalcDimensions();
}

// Lays the table out again and puts the focus on the first data cell. The std::min calls keep the
// target inside a grid that is smaller than that.
void TCustomChartGrid::Rebuild() {
  RecalcDimensions();
  FocusCell(std::min<Integer>(ColCount() - 1, 1), std::min<Integer>(RowCount() - 1, HeaderRows), true);
  Invalidate();
}

// Setting the same chart again still rebuilds, so it works as a refresh. A chart displaces a
// single series and SetSeries displaces the chart, so the two setters leave at most one of FChart
// and FSeries set.
void TCustomChartGrid::SetChart(TCustomAxisPanel* Value) {
  if (FChart != Value) {
    FChart = Value;
    if (FChart) FSeries = nullptr;
    Listen(FChart);
  }
  Rebuild();
}

void TCustomChartGrid::SetSeries(TChartSeries* Value) {
  if (FSeries == Value) return;
  if (FSeries) FSeries->RemoveFreeNotification(this);
  FSeries = Value;
  FChart = nullptr;
  // The grid does not own the series. The free notification lets Notification clear FSeries when
  // the series is destroyed, and it is withdrawn from the old series before the pointer changes.
  if (FSeries) FSeries->FreeNotification(this);
  // Events arrive through the chart, so a single series is followed by listening to its parent
  // chart; without a parent the grid listens to nothing.
  Listen(FSeries ? FSeries->ParentChart() : nullptr);
  Rebuild();
}

void TCustomChartGrid::SetShowColors(bool Value) {
  if (FShowColors == Value) return;
  FShowColors = Value;
  Rebuild();
}

void TCustomChartGrid::SetShowLabels(bool Value) {
  if (FShowLabels == Value) return;
  FShowLabels = Value;
  Rebuild();
}

void TCustomChartGrid::SetShowXValues(TChartGridShow Value) {
  FShowXValues = Value;
  Rebuild();
}

void TCustomChartGrid::SetGrid3D(bool Value) {
  if (FGrid3D == Value) return;
  FGrid3D = Value;
  Rebuild();
}

// The one source of the series order used by layout, drawing and editing. FSeries takes precedence
// over FChart. Series in destruction are left out, because a layout or repaint can still be
// requested while they are going away.
std::vector<TChartSeries*> TCustomChartGrid::ShownSeries() const {
  std::vector<TChartSeries*> List;
  if (FSeries) {
    if (!FSeries->ComponentState().Contains(csDestroying)) List.push_back(FSeries);
  } else if (FChart) {
    for (Integer I = 0; I < FChart->SeriesList()->Count(); ++I) {
      TChartSeries* S = (*FChart->SeriesList())[I];
      if (!S->ComponentState().Contains(csDestroying)) List.push_back(S);
    }
  }
  return List;
}

bool TCustomChartGrid::XColumnShown(Integer SeriesIndex) const {
  return SeriesIndex >= 0 && SeriesIndex < static_cast<Integer>(FXShown.size()) &&
         FXShown[static_cast<size_t>(SeriesIndex)];
}

// Sizes the grid to the shown series. With two series of an X and a Y list each, 3 and 5 points,
// and X shown for the second only, the columns are FirstValueColumn() + 1 + 2 and the rows
// HeaderRows + 5. The three-value table is used only if the first series has three values, and
// takes its own path.
void TCustomChartGrid::RecalcDimensions() {
  const std::vector<TChartSeries*> List = ShownSeries();
  // One flag per series, however many series the chart holds.
  FXShown.assign(List.size(), false);
  FGrid3DShown = FGrid3D && !List.empty() && IsThreeValueSeries(List[0]);
  if (FGrid3DShown) {
    RecalcDimensions3D(List[0]);
    return;
  }
  // Drops the table of an earlier three-value layout, which no longer matches the columns.
  FTable3D.Clear();
  Integer Cols = FirstValueColumn();
  Integer MaxPoints = 0;
  for (size_t I = 0; I < List.size(); ++I) {
    TChartSeries* S = List[I];
    // In automatic mode the X column appears only if the X values are more than the point index,
    // which column 0 already shows.
    FXShown[I] = FShowXValues == cgsYes || (FShowXValues == cgsAuto && HasNonIndexXValues(S));
    // One list is subtracted because X does not take a column by default; it is added back when
    // the X column is shown.
    Cols += S->ValueLists()->Count() - 1 + (FXShown[I] ? 1 : 0);
    MaxPoints = std::max(MaxPoints, S->PointCount());
  }
  // The lower limits keep at least one column beside the row numbers and room below the header
  // when there is no series or no point.
  SetColCount(std::max<Integer>(Cols, 2));
  SetRowCount(std::max<Integer>(3, HeaderRows + MaxPoints));
  SetFixedRows(HeaderRows);
  SetColWidths(0, 30);
  if (ColorsColumn() > 0 && ColCount() > 1) SetColWidths(1, 40);
  // Column 0 holds the row numbers and cannot be edited, so the selection is moved off it.
  if (Col() == 0 && ColCount() > 1) SetCol(1);
  LayoutChanged();
}

// Maps a grid column to its series and, through ListIndex, to the value list behind it; nullptr
// for a column outside the values. ListIndex is written only on success, so callers test the
// result first.
TChartSeries* TCustomChartGrid::SeriesOfColumn(Integer ACol, Integer* ListIndex) const {
  const std::vector<TChartSeries*> List = ShownSeries();
  if (FGrid3DShown) {
    // Every value column of the table holds Y values of the first series.
    if (List.empty() || ACol < 1 || ACol > static_cast<Integer>(FTable3D.Xs.size())) return nullptr;
    if (ListIndex) *ListIndex = List[0]->ValueLists()->IndexOf(List[0]->YValues());
    return List[0];
  }
  // C counts value columns from 1 and is reduced by the width of each series passed over. Take two
  // X/Y series, with X shown for the second only: the third value column gives C = 3, the first
  // series uses up 1, and C = 2 falls into the second, whose list index is 1, its second list.
  Integer C = ACol - FirstValueColumn() + 1;
  if (C < 1) return nullptr;
  for (size_t I = 0; I < List.size(); ++I) {
    TChartSeries* S = List[I];
    const bool X = XColumnShown(static_cast<Integer>(I));
    const Integer Own = S->ValueLists()->Count() - 1 + (X ? 1 : 0);
    if (C <= Own) {
      // Without an X column the first list is skipped, so C = 1 means list 1. If X is shown, or Y
      // is not the mandatory list, counting starts at list 0.
      if (ListIndex) *ListIndex = (X || !S->YMandatory()) ? C - 1 : C;
      return S;
    }
    C -= Own;
  }
  return nullptr;
}

std::string TCustomChartGrid::FormatValue(TChartSeries* S, TChartValueList* L, Double V) {
  // In a date value the whole part is days and the fraction is the time of day, so 0.5 shows as a
  // time only while 1.5 shows date and time.
  if (L->DateTime()) return V >= 1 ? DateTimeToStr(V) : TimeToStr(V);
  return FormatFloat(S->ValueFormat(), V);
}

// The text a cell displays, formatted for reading; GetEditText supplies the full-precision text
// for the editor. Row 1 carries the column names, and points are numbered from 0 in column 0.
std::string TCustomChartGrid::CellText(Integer ACol, Integer ARow) const {
  if (FGrid3DShown) return CellText3D(ACol, ARow);
  const Integer Point = ARow - HeaderRows;
  if (ACol == 0) return ARow == 1 ? "#" : ARow >= HeaderRows ? IntToStr(Point) : std::string();
  if (ARow == 1) {
    if (ACol == LabelsColumn()) return "Text";
    if (ACol == ColorsColumn()) return "Colors";
  }
  if (ACol == ColorsColumn()) return std::string();
  if (ACol == LabelsColumn()) {
    if (Point < 0) return std::string();
    // One label column serves all shown series, so the first series with a label for this point
    // provides the text.
    for (TChartSeries* S : ShownSeries())
      if (Point < S->PointCount() && !S->PointLabel(Point).empty()) return S->PointLabel(Point);
    return std::string();
  }
  Integer ListIndex = 0;
  TChartSeries* S = SeriesOfColumn(ACol, &ListIndex);
  if (!S || ListIndex >= S->ValueLists()->Count()) return std::string();
  TChartValueList* L = S->ValueLists()->ValueListAt(ListIndex);
  if (ARow == 1) return L->Name();
  if (Point < 0 || Point >= S->PointCount() || Point >= L->ValueCount()) return std::string();
  return FormatValue(S, L, L->ValueAt(Point));
}

// Paints the background first, then one of three contents: the series title in row 0, the colour
// swatch, or the cell text.
void TCustomChartGrid::DrawCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState AState) {
  TCanvas* C = Canvas();
  if (ACol == 0 || ARow == 1 || AState.Contains(gdFixed)) {
    C->Brush()->SetColor(FixedColor());
    C->FillRect(ARect);
  } else {
    C->Brush()->SetColor(AState.Contains(gdSelected) ? clHighlight : Color());
    C->FillRect(ARect);
  }
  C->Font()->SetColor(AState.Contains(gdSelected) && !AState.Contains(gdFixed) ? clHighlightText : Font()->Color());
  if (ARow == 0 && ACol >= FirstValueColumn()) {
    Integer ListIndex = 0;
    TChartSeries* S = SeriesOfColumn(ACol, &ListIndex);
    // The title is drawn only in the first column of a series, recognised by the column to the
    // left belonging to another series or to none.
    if (S && SeriesOfColumn(ACol - 1) != S) {
      TCustomChartLegend::PaintSeriesLegendSymbol(S, C, TRect{ARect.Left + 4, ARect.Top + 4, ARect.Left + 16,
                                                               ARect.Top + 16},
                                                  S->ParentChart());
      std::string Title = SeriesDisplayTitle(S);
      std::replace(Title.begin(), Title.end(), '\r', ' ');
      std::replace(Title.begin(), Title.end(), '\x06', ' ');
      // A clear brush keeps the text from painting over the background just filled. It is set back
      // to solid below, since the same canvas draws the following cells.
      C->Brush()->SetStyle(bsClear);
      C->Pen()->SetStyle(psSolid);
      C->Font()->SetColor(Font()->Color());
      C->TextRect(ARect, ARect.Left + 18, ARect.Top + 4, Title);
      C->Brush()->SetStyle(bsSolid);
    }
    return;
  }
  if (ACol == ColorsColumn() && ARow >= HeaderRows) {
    const std::vector<TChartSeries*> List = ShownSeries();
    const Integer Point = ARow - HeaderRows;
    TColor Colour = Color();
    if (!List.empty() && Point < List[0]->PointCount()) {
      // The swatch shows the first series only, the same one CurrentColorSeries lets the user
      // recolour. A null point keeps the grid's own colour.
      const TColor P = List[0]->ColorOfPoint(Point);
      if (P != NullPointColor) Colour = P;
    }
    C->Brush()->SetColor(Colour);
    // Inset by one pixel on each side, so the background colour, including the selection colour,
    // stays visible as a frame.
    C->FillRect(TRect{ARect.Left + 1, ARect.Top + 1, ARect.Right - 1, ARect.Bottom - 1});
    return;
  }
  const std::string Text = CellText(ACol, ARow);
  C->Brush()->SetStyle(bsClear);
  if (ACol == LabelsColumn() || ACol == ColorsColumn())
    C->TextRect(ARect, ARect.Left + 2, ARect.Top + 2, Text);
  else
    C->TextRect(ARect, ARect.Right - 2 - C->TextWidth(Text), ARect.Top + 2, Text);
  C->Brush()->SetStyle(bsSolid);
}

// --- Editing --------------------------------------------------------------------------------------

bool TCustomChartGrid::CanEditShow() {
  if (!TCustomGrid::CanEditShow()) return false;
  if (Col() == ColorsColumn() || Col() < 1) return false;
  bool Allow = true;
  if (OnEditingCell) OnEditingCell(this, Col(), Row(), Allow);
  if (!Allow) return false;
  // Labels skip this test. A value cell needs a series behind it, and a series fed from a data
  // source is not edited here.
  if (Col() != LabelsColumn()) {
    TChartSeries* S = SeriesOfColumn(Col());
    if (!S || S->DataSource()) return false;
  }
  // Records the baseline of this edit: EditorHidden compares the typed text with FStartText, and
  // CancelEditing puts it back.
  FStartText = GetEditText(Col(), Row());
  FWasEmpty = FStartText.empty();
  FPending = false;
  return true;
}

// The text the editor starts with: the value at full precision, so that an
// unchanged cell posts its value back exactly.
std::string TCustomChartGrid::GetEditText(Integer ACol, Integer ARow) {
  if (ACol == LabelsColumn()) return CellText(ACol, ARow);
  Integer ListIndex = 0;
  TChartSeries* S = SeriesOfColumn(ACol, &ListIndex);
  const Integer Point = FGrid3DShown ? PointAt3D(ACol, ARow) : ARow - HeaderRows;
  // A null point starts with an empty editor rather than with the number stored for it.
  if (!S || Point < 0 || Point >= S->PointCount() || S->PointIsNull(Point)) return std::string();
  TChartValueList* L = S->ValueLists()->ValueListAt(ListIndex);
  if (L->DateTime()) return CellText(ACol, ARow);
  return FloatToStr(L->ValueAt(Point));
}

// Two paths: with the editor open each keystroke only replaces the buffered text, so half-typed
// numbers are never parsed; without it the text is applied at once.
void TCustomChartGrid::SetEditText(Integer ACol, Integer ARow, const std::string& Value) {
  if (EditorMode()) {
    // Typing: the text is applied when the editor closes.
    FPendingText = Value;
    FPending = true;
    return;
  }
  ApplyText(ACol, ARow, Value, true);
}

void TCustomChartGrid::EditorHidden(Integer ACol, Integer ARow, bool Cancelled) {
  const bool Pending = FPending;
  // Cleared before anything else, so that a nested call, for instance while the message box is
  // open, finds nothing pending.
  FPending = false;
  if (Cancelled || !Pending || FPendingText == FStartText) {
    LayoutChanged();
    return;
  }
  // A copy, because reopening the editor below can overwrite FPendingText.
  const std::string Text = FPendingText;
  if (!ApplyText(ACol, ARow, Text, false)) {
    // Refused: the editor stays open on the text, nothing was stored.
    MessageDlg(Format("\"%s\" is not a valid value.", {Text}), mtError, {mbOK}, 0);
    FocusCell(ACol, ARow, true);
    SetEditorMode(true);
    if (InplaceEditor()) InplaceEditor()->SetText(Text);
    // Set after the editor has been reopened, since CanEditShow clears FPending. Otherwise closing
    // the editor again without typing would drop the refused text silently.
    FPendingText = Text;
    FPending = true;
    return;
  }
  LayoutChanged();
}

// Writes one text into the series. False means only that the text was refused; cases with nothing
// to store, such as no series or a header row, return true so that no error is shown.
bool TCustomChartGrid::ApplyText(Integer ACol, Integer ARow, const std::string& Text, bool EditorClosed) {
  const std::vector<TChartSeries*> List = ShownSeries();
  if (List.empty()) return true;
  const Integer Point = ARow - HeaderRows;
  if (Point < 0) return true;
  if (FGrid3DShown) {
    if (!ApplyText3D(ACol, ARow, Text, EditorClosed)) return false;
  } else if (ACol == LabelsColumn()) {
    for (TChartSeries* S : List) {
      // A label goes to every shown series, and shorter ones are first filled with null points.
      // With 3 points and Point = 5, points 3, 4 and 5 are added before the label is stored.
      MarkOwnData(S);
      while (S->PointCount() <= Point) S->AppendNull(0);
      S->StorePointLabel(Point, Text);
      S->AnnounceDataChange();
    }
  } else {
    Integer ListIndex = 0;
    TChartSeries* S = SeriesOfColumn(ACol, &ListIndex);
    if (!S) return true;
    TChartValueList* L = S->ValueLists()->ValueListAt(ListIndex);
    const bool Blank = Trim(Text).empty();
    Double V = 0;
    // Converted before anything is appended: a refused text changes nothing.
    if (!Blank && !TextToValue(L, Text, V)) return false;
    for (TChartSeries* Shown : List) MarkOwnData(Shown);
    const bool Appended = S->PointCount() <= Point;
    while (S->PointCount() <= Point) S->AppendNull(0);
    if (!Blank) {
      // Taken before the value and colour are written. A point that was null needs its colour
      // reset, or it would stay null despite its new value; other points keep the colour they
      // have.
      const bool WasNull = Appended || S->PointIsNull(Point);
      L->SetValueAt(Point, V);
      L->MarkModified();
      if (WasNull) {
        S->StorePointColor(Point, DefaultPointColor);
        if (FShowColors) Invalidate();
      }
    } else if (EditorClosed) {
      S->StorePointColor(Point, NullPointColor);
      Invalidate();
    }
    S->AnnounceDataChange();
  }
  if (FChart) FChart->InvalidateWindow();
  else if (FSeries && FSeries->ParentChart()) FSeries->ParentChart()->InvalidateWindow();
  // Points may have been appended, so the row count is brought up to date before the cell is
  // repainted.
  RecalcDimensions();
  InvalidateCell(ACol, ARow);
  TCustomGrid::SetEditText(ACol, ARow, Text);
  return true;
}

bool TCustomChartGrid::TextToValue(TChartValueList* L, const std::string& Text, Double& V) {
  if (!L->DateTime()) return ParseNumber(Text, V);
  TDateTime D = 0;
  if (!TryStrToDateTime(Trim(Text), D)) return false;
  V = D;
  return true;
}

void TCustomChartGrid::StartEditing() {
  if (EditorMode() || Col() < 1 || Col() == ColorsColumn()) return;
  SetEditorMode(true);
  LayoutChanged();
}

void TCustomChartGrid::CancelEditing() {
  // Cleared twice: putting the start text back into the editor may arrive in SetEditText as typing
  // and set FPending again, and HideEditor must then find nothing to store.
  FPending = false;
  if (EditorMode()) {
    if (InplaceEditor()) InplaceEditor()->SetText(FStartText);
    FPending = false;
    HideEditor();
  }
  LayoutChanged();
}

void TCustomChartGrid::PostEditing() {
  // Closing the editor is what stores the text: EditorHidden applies whatever is pending.
  if (EditorMode()) HideEditor();
  LayoutChanged();
}

// --- Rows -----------------------------------------------------------------------------------------

TChartSeries* TCustomChartGrid::RowSeries() const {
  // Steps over the colour column and then the label column, in that order. With colours in column
  // 1 and labels in column 2, a selection in column 1 ends at column 3, the first value column. If
  // that yields no series, the first shown one is used.
  Integer C = Col();
  if (C == ColorsColumn()) ++C;
  if (C == LabelsColumn()) ++C;
  TChartSeries* S = SeriesOfColumn(C);
  if (!S) {
    const std::vector<TChartSeries*> List = ShownSeries();
    if (!List.empty()) S = List[0];
  }
  return S;
}

// Adds a null point to the series of the current column only, whereas InsertRow adds one to every
// shown series.
void TCustomChartGrid::AppendRow() {
  if (!CanEdit() || FGrid3DShown) return;
  TChartSeries* S = RowSeries();
  if (!S) return;
  S->AppendNull(0);
  MarkOwnData(S);
  RecalcDimensions();
  SetRow(RowCount() - 1);
}

void TCustomChartGrid::InsertRow() {
  // A row of the table is a Z value: it comes with the first value typed for it.
  if (!CanEdit() || FGrid3DShown) return;
  const std::vector<TChartSeries*> List = ShownSeries();
  if (List.empty()) return;
  for (TChartSeries* S : List) {
    const Integer N = S->PointCount();
    TChartValueList* X = S->XValues();
    // A new point past the last X in the list's order, so that it stays
    // the last row.
    Double NewX = N;
    if (N > 0 && !X->IsIndexSequence())
      NewX = X->Order() == loDescending ? std::floor(X->LowestValue()) - 1 : std::floor(X->HighestValue()) + 1;
    S->AppendNullXY(NewX, 0);
    MarkOwnData(S);
  }
  RecalcDimensions();
  SetRow(RowCount() - 1);
}

void TCustomChartGrid::DeleteRow() {
  if (!CanEdit()) return;
  if (FGrid3DShown) {
    DeleteRow3D();
    return;
  }
  const Integer Point = Row() - HeaderRows;
  if (Point < 0) return;
  const std::vector<TChartSeries*> List = ShownSeries();
  for (size_t I = 0; I < List.size(); ++I) {
    TChartSeries* S = List[I];
    // Series can differ in length, so those without this point are left alone.
    if (Point >= S->PointCount()) continue;
    // Index X values are numbered again; real X values stay.
    const bool Renumber = !XColumnShown(static_cast<Integer>(I)) && S->XValues()->IsIndexSequence();
    S->DeletePointAt(Point);
    MarkOwnData(S);
    if (Renumber) S->XValues()->FillSequence();
    S->AnnounceDataChange();
  }
  RecalcDimensions();
  Invalidate();
  LayoutChanged();
}

TChartSeries* TCustomChartGrid::CurrentColorSeries() const {
  const std::vector<TChartSeries*> List = ShownSeries();
  return List.empty() ? nullptr : List[0];
}

// Returns -1 without a series or outside its points, so a result of 0 or more also guarantees that
// CurrentColorSeries is not nullptr. The colour methods rely on this.
Integer TCustomChartGrid::CurrentPointIndex() const {
  TChartSeries* S = CurrentColorSeries();
  if (!S) return -1;
  const Integer Point = FGrid3DShown ? PointAt3D(Col(), Row()) : Row() - HeaderRows;
  return Point >= 0 && Point < S->PointCount() ? Point : -1;
}

void TCustomChartGrid::SetCurrentPointColor(TColor Colour) {
  TChartSeries* S = CurrentColorSeries();
  const Integer Point = CurrentPointIndex();
  if (Point < 0) return;
  S->StorePointColor(Point, Colour);
  MarkOwnData(S);
  S->AnnounceDataChange();
  Invalidate();
  OnChangeColor(this);
}

bool TCustomChartGrid::EditCurrentPointColor() {
  TChartSeries* S = CurrentColorSeries();
  const Integer Point = CurrentPointIndex();
  if (Point < 0) return false;
  TColor Colour = S->ColorOfPoint(Point);
  if (!EditColorByDialog(this, Colour)) return false;
  SetCurrentPointColor(Colour);
  return true;
}

bool TCustomChartGrid::IsPointColorCell(Integer ACol, Integer ARow) const {
  const TChartSeries* S = CurrentColorSeries();
  return ACol >= 0 && ACol == ColorsColumn() && ARow >= HeaderRows && S && ARow - HeaderRows < S->PointCount();
}

void TCustomChartGrid::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TCustomGrid::MouseMove(Shift, X, Y);
  // During sizing or selecting, the grid's own cursor is left as it is.
  if (GridState() != gsNormal) return;
  const TGridCoord Cell = MouseCoord(X, Y);
  const bool Hand = CanEdit() && IsPointColorCell(Cell.X, Cell.Y);
  SetCursor(Hand ? crHandPoint : crDefault);
  // The platform grid has just shown its own cursor for this move.
  if (Hand && Screen) ::SetCursor(Screen->Cursors(crHandPoint));
}

void TCustomChartGrid::DblClick() {
  TCustomGrid::DblClick();
  if (CanEdit() && Col() == ColorsColumn()) EditCurrentPointColor();
}

bool TCustomChartGrid::SelectCell(Integer ACol, Integer ARow) {
  if (ACol < 1 || ARow < HeaderRows || !TCustomGrid::SelectCell(ACol, ARow)) return false;
  // The row is passed along because Row() can still be the old one while the new selection is
  // being checked.
  if (CellSelectedHook) CellSelectedHook(ARow);
  return true;
}

// Handles the table's own keys and sets Key to 0 for those used up, so that they are not processed
// again; the rest go to the base grid.
void TCustomChartGrid::KeyDown(Word& Key, TShiftState Shift) {
  if (Col() == ColorsColumn() && CanEdit() && (Key == VK_RETURN || Key == VK_SPACE || Key == VK_F2)) {
    EditCurrentPointColor();
    Key = 0;
    return;
  }
  if (Shift.Contains(ssCtrl)) {
    if (Key == VK_DELETE) {
      DeleteRow();
      Key = 0;
      return;
    }
    // Other Ctrl combinations bypass the switch, so Ctrl+Up or Ctrl+Down cannot delete or append a
    // point.
    TCustomGrid::KeyDown(Key, Shift);
    return;
  }
  switch (Key) {
    case VK_ESCAPE:
      CancelEditing();
      Key = 0;
      return;
    case VK_UP:
      // Counterpart of VK_DOWN on the last row: leaving an appended row upwards removes it again
      // if it is still null and has no label. At least one data row has to remain.
      if (!FGrid3DShown && Row() == RowCount() - 1 && RowCount() > HeaderRows + 1) {
        TChartSeries* S = RowSeries();
        const Integer Point = Row() - HeaderRows;
        if (S && Point < S->PointCount() && S->PointIsNull(Point) && S->PointLabel(Point).empty()) {
          S->DeletePointAt(Point);
          MarkOwnData(S);
          S->AnnounceDataChange();
          RecalcDimensions();
          Key = 0;
          return;
        }
      }
      break;
    case VK_DOWN:
      if (!FGrid3DShown && Row() == RowCount() - 1) {
        AppendRow();
        Key = 0;
        return;
      }
      break;
    case VK_INSERT:
      InsertRow();
      Key = 0;
      return;
    case VK_DELETE:
      if (!EditorMode()) StartEditing();
      break;
    default:
      break;
  }
  TCustomGrid::KeyDown(Key, Shift);
}

void TCustomChartGrid::ReceiveEvent(TPlotEvent* Event) {
  if (ComponentState().Contains(csDestroying)) return;
  auto* E = dynamic_cast<TPlotSeriesEvent*>(Event);
  if (!E) return;
  // For these events a repaint is enough; other series events can change columns or rows, so the
  // layout is computed again.
  if (E->Event == 2 || E->Event == 3 || E->Event == 5) {
    Invalidate();
    return;
  }
  // While a typed text is being stored the layout is rebuilt there.
  RecalcDimensions();
  Invalidate();
}

// --- The navigator --------------------------------------------------------------------------------

TChartGridNavigator::TChartGridNavigator(TComponent* AOwner) : TCustomPlotNavigator(AOwner) {
  for (TPlotNavigateBtn B : {nbInsert, nbDelete, nbEdit, nbPost, nbCancel}) Buttons(B)->SetVisible(true);
}

// Detaching is essential here: the hooks stored in the grid capture this navigator and would
// otherwise call a destroyed object.
TChartGridNavigator::~TChartGridNavigator() { SetGrid(nullptr); }

void TChartGridNavigator::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomPlotNavigator::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FGrid) FGrid = nullptr;
}

// Undoes the link to the old grid completely before making the new one, then refreshes the
// buttons. With nullptr it only detaches and disables them.
void TChartGridNavigator::SetGrid(TCustomChartGrid* Value) {
  if (FGrid == Value) return;
  if (FGrid) {
    FGrid->RemoveFreeNotification(this);
    FGrid->LayoutChangedHook = nullptr;
    FGrid->CellSelectedHook = nullptr;
    FGrid->FNavigator = nullptr;
  }
  FGrid = Value;
  if (FGrid) {
    FGrid->FreeNotification(this);
    FGrid->LayoutChangedHook = [this] { EnableButtons(); };
    FGrid->CellSelectedHook = [this](Integer Row) { EnableButtonsForRow(Row); };
    FGrid->FNavigator = this;
  }
  EnableButtons();
}

void TChartGridNavigator::EnableButtons() {
  if (FGrid) EnableButtonsForRow(FGrid->Row());
  else
    for (Integer I = 0; I < 9; ++I) Buttons(static_cast<TPlotNavigateBtn>(I))->SetEnabled(false);
}

// Takes the row as a parameter so that the selection hook can pass the row about to be selected.
// First and prior need a row below the first data row, next and last a row above the final one.
void TChartGridNavigator::EnableButtonsForRow(Integer Row) {
  if (!FGrid) return;
  const Integer Last = FGrid->RowCount() - 1;
  Buttons(nbFirst)->SetEnabled(Row > TCustomChartGrid::HeaderRows);
  Buttons(nbPrior)->SetEnabled(Row > TCustomChartGrid::HeaderRows);
  Buttons(nbNext)->SetEnabled(Row < Last);
  Buttons(nbLast)->SetEnabled(Row < Last);
  const std::vector<TChartSeries*> List = FGrid->ShownSeries();
  const bool Changes = (FGrid->CanEdit() && !FGrid->EditorMode() && FGrid->Chart() && !List.empty()) ||
                       FGrid->Series() != nullptr;
  bool HasPoints = false;
  for (TChartSeries* S : List) HasPoints = HasPoints || S->PointCount() > 0;
  // The three-value table takes new rows only through typed values.
  Buttons(nbInsert)->SetEnabled(Changes && !FGrid->Grid3DShown());
  Buttons(nbDelete)->SetEnabled(FGrid->RowCount() > 1 && Changes && HasPoints);
  Buttons(nbEdit)->SetEnabled(Changes);
  Buttons(nbPost)->SetEnabled(FGrid->EditorMode());
  Buttons(nbCancel)->SetEnabled(FGrid->EditorMode());
}

// Tests the row limits itself instead of relying on the button states.
void TChartGridNavigator::ButtonClicked(TPlotNavigateBtn Button) {
  if (FGrid) {
    const Integer Row = FGrid->Row(), Last = FGrid->RowCount() - 1;
    switch (Button) {
      case nbFirst:
        if (Row > TCustomChartGrid::HeaderRows) FGrid->SetRow(TCustomChartGrid::HeaderRows);
        break;
      case nbPrior:
        if (Row > TCustomChartGrid::HeaderRows) FGrid->SetRow(Row - 1);
        break;
      case nbNext:
        if (Row < Last) FGrid->SetRow(Row + 1);
        break;
      case nbLast:
        if (Row < Last) FGrid->SetRow(Last);
        break;
      case nbInsert:
        FGrid->InsertRow();
        break;
      case nbDelete:
        FGrid->DeleteRow();
        break;
      case nbEdit:
        if (FGrid->CanFocus()) FGrid->SetFocus();
        FGrid->StartEditing();
        break;
      case nbPost:
        FGrid->PostEditing();
        break;
      case nbCancel:
        FGrid->CancelEditing();
        break;
      default:
        break;
    }
  }
  // Called after the action, and also without a grid, so the base class sees the grid in its new
  // state.
  TCustomPlotNavigator::ButtonClicked(Button);
}

void TChartGrid::Publish(TPublisher<TChartGrid>& P) {
  P.Property("ShowColors", &TChartGrid::ShowColors, &TChartGrid::SetShowColors).Default(false);
  P.Property("ShowLabels", &TChartGrid::ShowLabels, &TChartGrid::SetShowLabels).Default(true);
}

void TChartGridNavigator::Publish(TPublisher<TChartGridNavigator>& P) { (void)P; }

// Registration and removal name the same two classes; a class added to one list belongs in the
// other as well.
void RegisterChartGridClasses() { RegisterClasses({TChartGrid::StaticClass(), TChartGridNavigator::StaticClass()}); }
void UnregisterChartGridClasses() {
  UnRegisterClasses({TChartGrid::StaticClass(), TChartGridNavigator::StaticClass()});
}

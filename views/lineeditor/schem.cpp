// The survey-line editor: its lines and points, the hand-over to the survey
// reader, and the line commands. The chart side (drawing, mouse, selection
// by click) is in schemChart.cpp.
#include "views/lineeditor/schem.h"

#include "views/lineeditor/locun.h"
#include "views/map/rectunit.h"
#include "chart/engine/panel/Chart.h"
#include "chart/series/PlotDragPoint.h"
#include "chart/series/PlotToolsPoints.h"
#include "chart/series/Series.h"
#include "survey/Supermath2d.h"
#include "survey/Utm.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Menus.h"
#include "platform/controls/Messages.h"
#include "platform/controls/Spin.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuard.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

// Runs a modal session in which stations are assigned to drawn polylines, then hands back each
// line's station indexes and positions. EditSurveyLines copies the records in, shows the form and
// copies the results out; the handlers in between work on two parallel vectors, FLines and
// FLineVertices, and on the Selected flag of the points. BuildActiveLine stores the selection in a
// line, and SelectLinePoints turns a line's stored stations back into the selection. The active
// line is the 1-based value of SpinEdit2, while the line being drawn is the last one. After a
// change the points are projected first and redrawn second.
TFormsurv* Formsurv = nullptr;

namespace {

// Distance of P from the drawn polyline itself (its segments, not their
// extensions); 1e100 for a polyline without vertices.
Double DistanceToPolyline(TComplex P, const arofcomplexM& V) {
  // Every vertex is measured, and a segment counts only when the foot of the perpendicular falls
  // strictly inside it. For P (5, 3) and the segment (0, 0)-(10, 0) the vertices give 5.83, T is
  // 0.5 and the result is 3; for P (14, 3) T is 1.4, so the end vertex decides with 5.
  Double Best = NotProjectedDistance;
  for (size_t K = 0; K < V.size(); ++K) {
    Best = std::min(Best, std::hypot(P.Re - V[K].Re, P.Im - V[K].Im));
    if (K + 1 == V.size()) break;
    const Double Dx = V[K + 1].Re - V[K].Re, Dy = V[K + 1].Im - V[K].Im, L2 = Dx * Dx + Dy * Dy;
    // Two equal vertices in a row give a segment of length 0, which would divide by zero in T;
    // their own distances are already counted.
    if (!(L2 > 0)) continue;
    const Double T = ((P.Re - V[K].Re) * Dx + (P.Im - V[K].Im) * Dy) / L2;
    if (T > 0 && T < 1) Best = std::min(Best, std::hypot(P.Re - V[K].Re - T * Dx, P.Im - V[K].Im - T * Dy));
  }
  return Best;
}

}  // namespace

TFormsurv::TFormsurv(TComponent* AOwner) : TForm(AOwner) {}

// The global pointer is cleared only when it names this form, so destroying another instance
// leaves it alone.
TFormsurv::~TFormsurv() {
  if (Formsurv == this) Formsurv = nullptr;
}

// The strings are plain text to the compiler: a mistyped name still builds, so a member and its
// string have to be renamed together.
void TFormsurv::Publish(TPublisher<TFormsurv>& P) {
  P.Field("Panel1", &TFormsurv::Panel1);
  P.Field("SpeedButton1", &TFormsurv::SpeedButton1);
  P.Field("SpeedButton2", &TFormsurv::SpeedButton2);
  P.Field("SpeedButton3", &TFormsurv::SpeedButton3);
  P.Field("SpeedButton4", &TFormsurv::SpeedButton4);
  P.Field("SpeedButton5", &TFormsurv::SpeedButton5);
  P.Field("SpeedButton6", &TFormsurv::SpeedButton6);
  P.Field("SpeedButton7", &TFormsurv::SpeedButton7);
  P.Field("SpeedButton9", &TFormsurv::SpeedButton9);
  P.Field("SpeedButton8", &TFormsurv::SpeedButton8);
  P.Field("SpeedButton10", &TFormsurv::SpeedButton10);
  P.Field("PopupMenu2", &TFormsurv::PopupMenu2);
  P.Field("Map1", &TFormsurv::Map1);
  P.Field("Topography1", &TFormsurv::Topography1);
  P.Field("Obsdata1", &TFormsurv::Obsdata1);
  P.Method("SpeedButton8MouseDown", &TFormsurv::SpeedButton8MouseDown);
  P.Method("SpeedButton10MouseDown", &TFormsurv::SpeedButton10MouseDown);
  P.Method("Map1Click", &TFormsurv::Map1Click);
  P.Method("Topography1Click", &TFormsurv::Topography1Click);
  P.Method("Obsdata1Click", &TFormsurv::Obsdata1Click);
  P.Field("SpinEdit1", &TFormsurv::SpinEdit1);
  P.Field("SpinEdit2", &TFormsurv::SpinEdit2);
  P.Field("Label1", &TFormsurv::Label1);
  P.Field("Edit1", &TFormsurv::Edit1);
  P.Field("StatusBar1", &TFormsurv::StatusBar1);
  P.Field("Chart1", &TFormsurv::Chart1);
  P.Field("Series1", &TFormsurv::Series1);
  P.Field("Series2", &TFormsurv::Series2);
  P.Field("Series3", &TFormsurv::Series3);
  P.Field("Series4", &TFormsurv::Series4);
  P.Field("Series5", &TFormsurv::Series5);
  P.Field("PopupMenu1", &TFormsurv::PopupMenu1);
  P.Field("Setlinecoordinates1", &TFormsurv::Setlinecoordinates1);
  P.Field("Cursortonearpoint1", &TFormsurv::Cursortonearpoint1);
  P.Field("Invertline1", &TFormsurv::Invertline1);
  P.Method("FormCreate", &TFormsurv::FormCreate);
  P.Method("FormShow", &TFormsurv::FormShow);
  P.Method("FormKeyDown", &TFormsurv::FormKeyDown);
  P.Method("FormCloseQuery", &TFormsurv::FormCloseQuery);
  P.Method("SpeedButton1Click", &TFormsurv::SpeedButton1Click);
  P.Method("SpeedButton1MouseDown", &TFormsurv::SpeedButton1MouseDown);
  P.Method("SpeedButton2Click", &TFormsurv::SpeedButton2Click);
  P.Method("SpeedButton3Click", &TFormsurv::SpeedButton3Click);
  P.Method("SpeedButton4Click", &TFormsurv::SpeedButton4Click);
  P.Method("SpeedButton5Click", &TFormsurv::SpeedButton5Click);
  P.Method("SpeedButton6Click", &TFormsurv::SpeedButton6Click);
  P.Method("SpeedButton7Click", &TFormsurv::SpeedButton7Click);
  P.Method("SpeedButton9Click", &TFormsurv::SpeedButton9Click);
  P.Method("SpinEdit1Change", &TFormsurv::SpinEdit1Change);
  P.Method("Edit1Change", &TFormsurv::Edit1Change);
  P.Method("SpinEdit2Change", &TFormsurv::SpinEdit2Change);
  P.Method("Chart1MouseDown", &TFormsurv::Chart1MouseDown);
  P.Method("Chart1MouseMove", &TFormsurv::Chart1MouseMove);
  P.Method("Chart1ClickSeries", &TFormsurv::Chart1ClickSeries);
  P.Method("Setlinecoordinates1Click", &TFormsurv::Setlinecoordinates1Click);
  P.Method("Cursortonearpoint1Click", &TFormsurv::Cursortonearpoint1Click);
  P.Method("Invertline1Click", &TFormsurv::Invertline1Click);
}

// ---- The hand-over -------------------------------------------------------------

bool TFormsurv::EditSurveyLines(std::vector<TLineEditorPoint>& Points, std::vector<TLineEditorLine>& Lines) {
  // Each session starts from fresh points, so no selection, foot or line mark of an earlier one
  // carries over.
  FPoints.assign(Points.size(), fdata());
  for (size_t J = 0; J < Points.size(); ++J) {
    fdata& P = FPoints[J];
    P.X = Points[J].X;
    P.Y = Points[J].Y;
    P.Z = Points[J].Z;
    P.Value = Points[J].Value;
    // The index counts from 0 and the name from 1: the first record has index 0 and name "1".
    P.PointIndex = static_cast<Integer>(J);
    // The file names no stations: each is known by its record number.
    P.Name = std::to_string(J + 1);
  }
  FLineVertices.clear();
  FLines.clear();
  SetDrawing(false);
  // With both line lists empty and 0 passed, BuildActiveLine returns at once, so the session opens
  // without any line, only with the points shown.
  ResetEditor(0);
  const bool Ok = ShowModal() == mrOk;
  // The point table gets the vector itself to edit, and the copy back below goes by index, so a
  // changed count is refused before the caller's records are touched.
  if (FPoints.size() != Points.size())
    throw ERangeError("survey-line editor holds " + std::to_string(FPoints.size()) + " points for " +
                      std::to_string(Points.size()) + " records");
  // The coordinates loaded, typed or converted in the editor are the user's
  // work: they are taken back also when the editor closes without lines.
  for (size_t J = 0; J < Points.size(); ++J) {
    Points[J].X = FPoints[J].X;
    Points[J].Y = FPoints[J].Y;
    Points[J].Z = FPoints[J].Z;
    // The loop below takes a point for a line by this mark, so one left from the editing would be
    // read as membership.
    FPoints[J].LineIndex = NoLineIndex;
  }
  if (!Ok) return false;
  const size_t LineCount = FLines.size();
  // Reached only after mrOk: when the editor is cancelled, the caller's Lines stay as they were
  // passed in.
  Lines.assign(LineCount, {});
  for (size_t I = 0; I < LineCount; ++I) {
    const Integer Line = static_cast<Integer>(I);
    // The order matters: SelectLinePoints also moves the active line, which the projection then
    // reads. For I = 1 the spin edit gets 2 and the points are projected on polyline 1.
    SelectLinePoints(Line);
    ProjectPointsOnActiveLine();
    Lines[I].Name = FLines[I].Name;
    for (size_t J = 0; J < FPoints.size(); ++J) {
      // Stations are listed in record order, not in order along the line; PointIndexes and
      // Positions stay parallel because both grow in the same step.
      if (FPoints[J].LineIndex != Line) continue;
      Lines[I].PointIndexes.push_back(static_cast<Integer>(J));
      Lines[I].Positions.push_back(FPoints[J].Position);
    }
  }
  return true;
}

// ---- The active line -----------------------------------------------------------

Integer TFormsurv::ActiveLineValue() const { return SpinEdit2 ? SpinEdit2->Value() : 0; }

// The drawing state has no field of its own: it is the Flat property of SpeedButton1, so setting
// Flat anywhere else would switch the mode.
bool TFormsurv::Drawing() const { return SpeedButton1 && SpeedButton1->Flat(); }

// Switching on changes the button alone; switching off also clears what the drawing showed. It
// stores no stations, which is the part of EndDrawing.
void TFormsurv::SetDrawing(bool Value) {
  if (SpeedButton1) SpeedButton1->SetFlat(Value);
  if (Value) return;
  // Neither the rubber band nor the drawing hint outlives the drawing.
  if (Series4) Series4->ClearPoints();
  if (Chart1 && !Chart1->Hint().empty()) {
    Chart1->SetHint(std::string());
    if (Application) Application->CancelHint();
  }
}

// Without lines the range is 0..0 and the control disabled; with three lines it is 1..3. The value
// itself is left to SetActiveLineValue.
void TFormsurv::SetActiveLineRange(Integer MaxValue) {
  if (!SpinEdit2) return;
  SpinEdit2->SetMaxValue(MaxValue);
  SpinEdit2->SetMinValue(MaxValue > 0 ? 1 : 0);
  SpinEdit2->SetEnabled(MaxValue > 0);
}

void TFormsurv::SetActiveLineValue(Integer Value) {
  if (!SpinEdit2) return;
  // Only the user's changes select a line's stations; the editor's own
  // steps select what they need themselves.
  FSettingActiveLine = true;
  // The guard drops the flag even when setting the value throws; left on, it would make
  // SpinEdit2Change ignore the user for good.
  TScopeGuard Guard([&] { FSettingActiveLine = false; });
  SpinEdit2->SetValue(Value);
}

// Turns the 1-based spin value into an index of FLines, or -1 when no such line exists, so callers
// have to test for a negative result.
Integer TFormsurv::ActiveLineIndex() const {
  const Integer Index = ActiveLineValue() - 1;
  return Index >= 0 && Index < static_cast<Integer>(FLines.size()) ? Index : -1;
}

void TFormsurv::ShowLineName(Integer Line) {
  if (!Edit1) return;
  const bool Exists = Line >= 0 && Line < static_cast<Integer>(FLines.size());
  // Showing a name is not an edit: the line keeps it.
  FShowingName = true;
  // While the flag is on, Edit1Change returns early; without it, clearing the box for a line that
  // does not exist could blank the active line's name.
  TScopeGuard Guard([&] { FShowingName = false; });
  Edit1->SetText(Exists ? FLines[static_cast<size_t>(Line)].Name : std::string());
}

void TFormsurv::SetStatusText(Integer Panel, const std::string& Text) {
  if (StatusBar1 && Panel < StatusBar1->Panels()->Count()) StatusBar1->Panels()->Items(Panel)->SetText(Text);
}

void TFormsurv::SelectAllPoints(bool Selected) {
  for (fdata& P : FPoints) P.Selected = Selected ? 1 : 0;
}

// Clamps the active line to the existing ones and replaces the selection with that line's stored
// stations. With no lines the value becomes 0 and SelectLinePoints(-1) just deselects everything.
// A selection not yet stored by BuildActiveLine is lost here.
void TFormsurv::RefreshActiveLine() {
  const Integer Count = static_cast<Integer>(FLineVertices.size());
  if (SpinEdit2) SpinEdit2->SetMaxValue(Count);
  const Integer Value = std::min(ActiveLineValue(), Count);
  SetActiveLineValue(Value);
  SelectLinePoints(Value - 1);
}

// ---- Editing -------------------------------------------------------------------

void TFormsurv::ResetEditor(Integer NewLine) {
  SetAllAxesAutomatic();
  ProjectPointsOnActiveLine();
  DrawPointsAndLines();
  BuildActiveLine(NewLine);
}

// Stores the selected points, with their positions, in one line, after appending a line when
// NewLine is not 0 or none exists. The line's earlier stations are replaced, not added to, so the
// selection has to be right before the call. A line without vertices ends up with no stations,
// whatever is selected.
void TFormsurv::BuildActiveLine(Integer NewLine) {
  if (FLineVertices.empty() && !NewLine) return;
  if (FLines.empty() || NewLine) {
    tlines3d Line;
    Line.Name = std::to_string(FLines.size() + 1);
    FLines.push_back(std::move(Line));
    ShowLineName(std::max(ActiveLineValue() - 1, 0));
    // Keeps the vertex list as long as the line list: with three lines, a new one is named "4" and
    // gets an empty polyline at index 3.
    FLineVertices.resize(FLines.size());
  }
  const Integer Last = static_cast<Integer>(FLines.size()) - 1;
  // A new line is the one filled; otherwise it is the active one. Of three lines with 2 in the
  // spin edit, NewLine 0 gives R = 1 and NewLine 1 gives R = 3.
  Integer R = std::max(0, NewLine ? Last : ActiveLineValue() - 1);
  // A spin value beyond the last line falls back to the first line, and the control is moved along
  // so that both agree.
  if (R > Last) {
    R = 0;
    SetActiveLineValue(1);
  }
  tlines3d& Line = FLines[static_cast<size_t>(R)];
  Line.PointIndexes.clear();
  Line.Positions.clear();
  const arofcomplexM& Vertices = FLineVertices[static_cast<size_t>(R)];
  if (!Vertices.empty()) {
    const TPolylineProjector Projector(Vertices);
    for (size_t I = 0; I < FPoints.size(); ++I) {
      fdata& P = FPoints[I];
      if (!P.Selected) continue;
      Projector.Project(P, static_cast<Integer>(I), R);
      Line.PointIndexes.push_back(static_cast<Integer>(I));
      Line.Positions.push_back(P.Position);
    }
  }
  // The line carries its own copy of the polyline. Whoever changes FLineVertices has to refresh
  // it, here or in LastPolylineChanged.
  Line.Vertices = Vertices;
}

// Makes the line active and its stored stations the selection. The maximum is raised before the
// value, so that a line just added can be chosen. With -1 or a line that does not exist, nothing
// stays selected; a stored index outside the points raises ERangeError.
void TFormsurv::SelectLinePoints(Integer Line) {
  const Integer Count = static_cast<Integer>(FLineVertices.size());
  if (SpinEdit2) SpinEdit2->SetMaxValue(Count);
  SetActiveLineValue(std::min(Count, Line + 1));
  SelectAllPoints(false);
  if (Line < 0 || Line >= static_cast<Integer>(FLines.size())) return;
  for (Integer J : FLines[static_cast<size_t>(Line)].PointIndexes) {
    if (J < 0 || J >= static_cast<Integer>(FPoints.size()))
      throw ERangeError("line " + std::to_string(Line + 1) + " names point " + std::to_string(J) +
                        ", the editor holds 0.." + std::to_string(static_cast<Integer>(FPoints.size()) - 1));
    FPoints[static_cast<size_t>(J)].Selected = 1;
  }
}

void TFormsurv::ProjectPointsOnActiveLine() {
  const Integer Last = static_cast<Integer>(FLineVertices.size()) - 1;
  // Without polylines Last is -1 and the result is still 0, which ProjectPointsOnLine finds out of
  // range and treats as having no line.
  ProjectPointsOnLine(std::max(0, std::min(ActiveLineValue() - 1, Last)));
}

void TFormsurv::ProjectPointsOnLine(Integer Line) {
  if (Line >= 0 && Line < static_cast<Integer>(FLineVertices.size())) {
    ProjectPointsOnPolyline(FPoints, FLineVertices[static_cast<size_t>(Line)], Line);
    return;
  }
  // With no polyline to project on, each foot is marked as empty, so that none from a removed line
  // stays behind.
  for (fdata& P : FPoints) P.FootX = NoDataValue;
}

// Drops all lines and begins line "1" in drawing mode. BuildActiveLine comes first because the
// range is taken from the number of polylines. It stores no stations yet, the polyline being
// empty; the selection made here enters the line at the first build after it has vertices.
void TFormsurv::StartFirstLine() {
  FLines.clear();
  FLineVertices.clear();
  BuildActiveLine(1);
  SetActiveLineRange(static_cast<Integer>(FLineVertices.size()));
  SetActiveLineValue(1);
  // A new line starts with every station: its first projection covers all.
  SelectAllPoints(true);
  SetDrawing(true);
  ProjectPointsOnActiveLine();
  DrawPointsAndLines();
}

// An index out of range, such as -1 from a spin value of 0, is ignored. The only line is not just
// removed but replaced by an empty one in drawing mode.
void TFormsurv::RemoveLine(Integer Index) {
  if (Index < 0 || Index >= static_cast<Integer>(FLineVertices.size())) return;
  if (FLineVertices.size() == 1) {
    StartFirstLine();
    return;
  }
  // The line being drawn is gone: the next click must not extend another.
  if (Drawing() && Index + 1 == static_cast<Integer>(FLineVertices.size())) SetDrawing(false);
  FLineVertices.erase(FLineVertices.begin() + Index);
  if (Index < static_cast<Integer>(FLines.size())) FLines.erase(FLines.begin() + Index);
  const Integer Count = static_cast<Integer>(FLineVertices.size());
  SetActiveLineRange(Count);
  // The number stays and so passes to the line that moved up; only at the end does it step back.
  // Of three lines, removing 2 leaves 2 active (the former 3), and removing 3 leaves 2 active.
  SetActiveLineValue(std::min(std::max(ActiveLineValue(), 1), Count));
  if (SpinEdit2 && Visible() && SpinEdit2->CanFocus()) SpinEdit2->SetFocus();
  RefreshActiveLine();
  ProjectPointsOnActiveLine();
  DrawPointsAndLines();
}

void TFormsurv::EndDrawing() {
  SetDrawing(false);
  // The drawn line takes the stations selected for it, so that ending the
  // drawing with the button keeps them as a right click does.
  if (!FLineVertices.empty() && !FLineVertices.back().empty()) {
    // BuildActiveLine(0) fills the active line, so the last one, which was drawn, has to be active
    // first. SetActiveLineValue is used because it leaves the selection alone; RefreshActiveLine
    // would replace it with the stations stored before.
    const Integer Last = static_cast<Integer>(FLineVertices.size());
    if (ActiveLineValue() != Last) SetActiveLineValue(Last);
    BuildActiveLine(0);
  }
}

// For use after the drawn polyline gets a vertex: it updates the line's copy but not its stations,
// which wait for BuildActiveLine. The copy is skipped when the two lists differ in length, as the
// last entries would then not belong together.
void TFormsurv::LastPolylineChanged() {
  if (!FLineVertices.empty() && FLines.size() == FLineVertices.size())
    FLines.back().Vertices = FLineVertices.back();
  ProjectPointsOnActiveLine();
  DrawPointsAndLines();
}

// ---- Handlers ------------------------------------------------------------------

void TFormsurv::SpeedButton1Click(TObject*) {
  const bool Entering = !Drawing();
  if (Entering) SetDrawing(true);
  else EndDrawing();
  // A first line that has no vertex yet is still the line being drawn.
  if (!FLineVertices.empty() && FLineVertices.front().empty()) return;
  // EndDrawing has already filled the line when leaving, so only entering adds one. It has to
  // exist before Count is read, or the line before it would become active.
  if (Entering) BuildActiveLine(1);
  const Integer Count = static_cast<Integer>(FLineVertices.size());
  if (SpinEdit2) SpinEdit2->SetMaxValue(Count);
  SetActiveLineValue(Count);
  RefreshActiveLine();
  // A new line starts with every station: its first projection covers all.
  if (Entering) SelectAllPoints(true);
  ProjectPointsOnActiveLine();
  DrawPointsAndLines();
  SetActiveLineRange(Count);
}

void TFormsurv::SpeedButton1MouseDown(TObject*, TMouseButton Button, TShiftState, Integer, Integer) {
  if (Button != mbRight || !PopupMenu1) return;
  // "Set line coordinates" ends a drawing; "Invert line " works on a drawn line.
  if (Setlinecoordinates1) Setlinecoordinates1->SetEnabled(Drawing());
  if (Invertline1) Invertline1->SetEnabled(!Drawing());
  const TPoint At = Mouse ? Mouse->CursorPos() : TPoint{0, 0};
  PopupMenu1->Popup(At.X, At.Y);
}

void TFormsurv::SpeedButton2Click(TObject*) { StartFirstLine(); }

// Chooses the active line's stations by area. The flag is rewritten for every point, so stations
// outside the polygon leave the line. It does nothing during a drawing or without lines.
void TFormsurv::SpeedButton3Click(TObject*) {
  if (Drawing() || FLineVertices.empty()) return;
  const arofcomplexM Polygon = ActiveSelectionPolygon();
  for (fdata& P : FPoints) P.Selected = PointInPolygon({P.X, P.Y}, Polygon) ? 1 : 0;
  BuildActiveLine(0);
  DrawPointsAndLines();
}

// Accepts the lines. The current selection is first stored in the active line, as the test for
// empty lines and the search for shared stations read only PointIndexes. When no line is left, or
// the user wants to go back over shared stations, the editor stays open.
void TFormsurv::SpeedButton4Click(TObject*) {
  ProjectPointsOnActiveLine();
  BuildActiveLine(0);
  if (FLines.size() >= 2) {
    for (size_t I = FLines.size(); I-- > 0;) {
      if (!FLines[I].PointIndexes.empty()) continue;
      FLines.erase(FLines.begin() + static_cast<std::ptrdiff_t>(I));
      if (I < FLineVertices.size()) FLineVertices.erase(FLineVertices.begin() + static_cast<std::ptrdiff_t>(I));
    }
  }
  // Numbers close the gaps while names stay: dropping the second of three lines leaves numbers 1
  // and 2 with the names "1" and "3".
  for (size_t I = 0; I < FLines.size(); ++I) FLines[I].Number = static_cast<Integer>(I) + 1;
  if (FLines.empty() || !SettleSharedStations()) return;
  SetModalResult(mrOk);
}

// Turns the lists of stations per line into lists of lines per station and keeps those with two or
// more. Stations come in ascending order, and so do the lines of each; both are indexes from 0.
std::vector<std::pair<Integer, arofintM>> TFormsurv::SharedStations() const {
  std::vector<arofintM> LinesOf(FPoints.size());
  for (size_t L = 0; L < FLines.size(); ++L)
    for (Integer J : FLines[L].PointIndexes)
      if (J >= 0 && J < static_cast<Integer>(FPoints.size())) {
        arofintM& Of = LinesOf[static_cast<size_t>(J)];
        if (Of.empty() || Of.back() != static_cast<Integer>(L)) Of.push_back(static_cast<Integer>(L));
      }
  std::vector<std::pair<Integer, arofintM>> Shared;
  for (size_t J = 0; J < LinesOf.size(); ++J)
    if (LinesOf[J].size() > 1) Shared.emplace_back(static_cast<Integer>(J), std::move(LinesOf[J]));
  return Shared;
}

// Lines whose index has no polyline are skipped; if none remains, the result is
// NotProjectedDistance.
Double TFormsurv::DistanceToNearestLine(Integer Index, const arofintM& Lines) const {
  Double Best = NotProjectedDistance;
  const fdata& P = FPoints[static_cast<size_t>(Index)];
  for (Integer L : Lines)
    if (L >= 0 && L < static_cast<Integer>(FLineVertices.size()))
      Best = std::min(Best, DistanceToPolyline({P.X, P.Y}, FLineVertices[static_cast<size_t>(L)]));
  return Best;
}

// The typical gap between lines: for each line of two or more vertices the distance to its nearest
// neighbour, then the median of these. Fewer than two such lines give 0, which the callers take as
// no limit.
Double TFormsurv::LineSpacing() const {
  std::vector<Double> Nearest;
  for (size_t A = 0; A < FLineVertices.size(); ++A) {
    if (FLineVertices[A].size() < 2) continue;
    Double Best = NotProjectedDistance;
    for (size_t B = 0; B < FLineVertices.size(); ++B) {
      if (B == A || FLineVertices[B].size() < 2) continue;
      // Two segments that do not cross are closest at an end of one of them, so measuring the
      // vertices of each line against the other, both ways, finds the gap.
      for (const TComplex& V : FLineVertices[A]) Best = std::min(Best, DistanceToPolyline(V, FLineVertices[B]));
      for (const TComplex& V : FLineVertices[B]) Best = std::min(Best, DistanceToPolyline(V, FLineVertices[A]));
    }
    if (Best < NotProjectedDistance && std::isfinite(Best)) Nearest.push_back(Best);
  }
  if (Nearest.empty()) return 0;
  std::sort(Nearest.begin(), Nearest.end());
  // An even count takes the lower of the two middle values: for 10, 12, 20 and 50 the index is 1
  // and the spacing 12.
  return Nearest[(Nearest.size() - 1) / 2];
}

void TFormsurv::KeepSharedStationsOnNearestLine(Double FarDistance) {
  for (const auto& [Station, Lines] : SharedStations()) {
    // The nearest of its lines keeps the station (the first of equally near
    // ones); a station far from every line stays on none.
    Integer Keep = Lines.front();
    Double Best = NotProjectedDistance;
    const fdata& P = FPoints[static_cast<size_t>(Station)];
    for (Integer L : Lines) {
      const Double D = DistanceToPolyline({P.X, P.Y}, FLineVertices[static_cast<size_t>(L)]);
      if (D < Best) {
        Best = D;
        Keep = L;
      }
    }
    // No line has index -1, so the loop below then removes the station from all of them. With a
    // limit of 50, distances of 8 and 30 keep the first line, while 70 and 90 keep none; a limit
    // of 0 switches the test off.
    if (FarDistance > 0 && Best > FarDistance) Keep = -1;
    for (Integer L : Lines) {
      if (L == Keep) continue;
      tlines3d& Line = FLines[static_cast<size_t>(L)];
      for (size_t K = Line.PointIndexes.size(); K-- > 0;) {
        if (Line.PointIndexes[K] != Station) continue;
        Line.PointIndexes.erase(Line.PointIndexes.begin() + static_cast<std::ptrdiff_t>(K));
        // The position goes with its index, as the two lists are read side by side.
        if (K < Line.Positions.size()) Line.Positions.erase(Line.Positions.begin() + static_cast<std::ptrdiff_t>(K));
      }
    }
  }
}

// True when no station is shared or the user let the program settle it; false sends the user back
// with the lines unchanged. The message lists at most 12 stations: for 14 it ends with "and 2
// more".
bool TFormsurv::SettleSharedStations() {
  const auto Shared = SharedStations();
  if (Shared.empty()) return true;
  // A station measured once lies on one line: saved on several it would
  // repeat in every profile. The user decides, knowing which ones.
  constexpr size_t Listed = 12;
  std::string Text = std::to_string(Shared.size()) + (Shared.size() == 1 ? " station lies" : " stations lie") +
                     " on more than one line:\n";
  for (size_t K = 0; K < Shared.size() && K < Listed; ++K) {
    const auto& [Station, Lines] = Shared[K];
    const fdata& P = FPoints[static_cast<size_t>(Station)];
    Text += "  station " + (P.Name.empty() ? std::to_string(Station + 1) : P.Name) + ": lines ";
    for (size_t I = 0; I < Lines.size(); ++I) {
      const tlines3d& Line = FLines[static_cast<size_t>(Lines[I])];
      Text += (I ? ", " : "") + (Line.Name.empty() ? std::to_string(Lines[I] + 1) : Line.Name);
    }
    Text += "\n";
  }
  if (Shared.size() > Listed) Text += "  and " + std::to_string(Shared.size() - Listed) + " more\n";
  // A station farther from every line than the lines lie apart belongs to
  // none of them: "Yes" does not make it a point of the nearest.
  const Double Spacing = LineSpacing();
  size_t Far = 0;
  if (Spacing > 0)
    for (const auto& [Station, Lines] : Shared)
      if (DistanceToNearestLine(Station, Lines) > Spacing) ++Far;
  if (Far > 0)
    Text += "\n" + std::to_string(Far) + (Far == 1 ? " of them lies" : " of them lie") +
            " farther from every line than the line spacing (" + NumberToText(Spacing, 1, true) + ").\n";
  Text += "\nYes: keep each of them only on the nearest of its lines";
  if (Far > 0) Text += std::string(", and leave ") + (Far == 1 ? "the far one" : "the far ones") + " on no line";
  Text += ".\nNo: go back and choose the stations of each line (\"Select\" or a click on a station).";
  if (MessageDlg(Text, mtConfirmation, {mbYes, mbNo}, 0) != mrYes) return false;
  KeepSharedStationsOnNearestLine(Spacing);
  // The selection shows the active line as it is now.
  SelectLinePoints(ActiveLineValue() - 1);
  ProjectPointsOnActiveLine();
  DrawPointsAndLines();
  return true;
}

void TFormsurv::SpeedButton5Click(TObject*) {
  // Refuses, changing nothing, when the points are not latitude and
  // longitude (converted already, or metres from the start).
  const Integer Bad = FirstPointNotLatLong(FPoints);
  if (Bad >= 0 || FPoints.empty()) {
    ConvertPointsToUTM(FPoints);
    return;
  }
  // Metres of a small survey can look like degrees: the user confirms,
  // knowing that the coordinates change and the drawn lines go.
  const bool AnyVertex = std::any_of(FLineVertices.begin(), FLineVertices.end(),
                                     [](const arofcomplexM& V) { return !V.empty(); });
  const fdata& First = FPoints.front();
  std::string Text = "Take the X of the " + std::to_string(FPoints.size()) +
                     " stations as latitude and Y as longitude (degrees) and convert them to UTM metres "
                     "(zone " + std::to_string(UtmZoneOf(First.X, First.Y)) + (First.X < 0 ? " south" : "") +
                     ")?\nStation " + (First.Name.empty() ? std::string("1") : First.Name) + " (" +
                     NumberToText(First.X, 6, true) + " " + NumberToText(First.Y, 6, true) + ") would move to metres.";
  if (AnyVertex) Text += "\nThe lines drawn so far are removed.";
  if (MessageDlg(Text, mtConfirmation, {mbYes, mbNo}, 0) != mrYes) return;
  ConvertPointsToUTM(FPoints);
  // Vertices drawn in degrees mean nothing among points in metres, so the lines start anew, after
  // the points have been converted.
  StartFirstLine();
  // Degrees of at most 180 become metres in the hundreds of thousands, so axis limits set before
  // would no longer fit.
  SetAllAxesAutomatic();
  ProjectPointsOnActiveLine();
  DrawPointsAndLines();
}

void TFormsurv::SpeedButton7Click(TObject*) { RemoveLine(ActiveLineValue() - 1); }

// The table may change coordinates, hence the new projection. Selecting every station does not yet
// put them in the active line; that happens at the next BuildActiveLine.
void TFormsurv::SpeedButton9Click(TObject*) {
  SelectAllPoints(true);
  if (FPoints.size() >= 2) EditPointTable();
  SetAllAxesAutomatic();
  ProjectPointsOnActiveLine();
  DrawPointsAndLines();
}

void TFormsurv::EditPointTable() {
  if (!locfrm) locfrm = CreateForm<Tlocfrm>(Application);
  // The dialog edits the points in place; it lets go of them however it closes.
  TScopeGuard Release([] { locfrm->ShowPoints(nullptr); });
  locfrm->ShowPoints(&FPoints);
  locfrm->ShowModal();
}

void TFormsurv::SpinEdit1Change(TObject*) { DrawPointsAndLines(); }

void TFormsurv::Edit1Change(TObject*) {
  if (FShowingName || !Edit1) return;
  const Integer Line = ActiveLineIndex();
  if (Line >= 0) FLines[static_cast<size_t>(Line)].Name = Edit1->Text();
}

void TFormsurv::SpinEdit2Change(TObject*) {
  if (FSettingActiveLine || !SpinEdit2) return;
  const Integer Value = SpinEdit2->Value();
  // A value of 0 or less is put back to 1 without selecting that line's stations, since
  // SetActiveLineValue suppresses this handler.
  if (Value <= 0) {
    SetActiveLineValue(1);
    return;
  }
  RefreshActiveLine();
  ProjectPointsOnActiveLine();
  DrawPointsAndLines();
}

// Appends two vertices, (Left, Top) and (Right, Bottom), to the line being drawn and ends the
// drawing. Vertices already there stay in front: 100, 200, 300, 200 adds (100, 200) and (300,
// 200).
void TFormsurv::Setlinecoordinates1Click(TObject*) {
  if (!Drawing()) return;
  std::unique_ptr<Trectfrm> Dialog(CreateForm<Trectfrm>(nullptr));
  Dialog->SetCaption("Line coordinates");
  Dialog->SetTopographyRowVisible(false);
  TEdit* const Fields[4] = {Dialog->Edit1, Dialog->Edit2, Dialog->Edit3, Dialog->Edit4};
  const char* const Names[4] = {"Left", "Top", "Right", "Bottom"};
  for (TEdit* E : Fields) E->SetText("0");
  // The dialog has no buttons: Enter closes it as well as its close box.
  Trectfrm* Shown = Dialog.get();
  Dialog->OnEnterPressed = [Shown](TObject*) { Shown->SetModalResult(mrOk); };
  // The modal result is not looked at: the fields are taken whichever way the dialog was closed,
  // zeros included.
  Dialog->ShowModal();
  Double V[4];
  // All four fields are checked before the first vertex is added, so a bad one leaves the line as
  // it was.
  for (Integer K = 0; K < 4; ++K) {
    V[K] = TextToNumber(Fields[K]->Text(), true, 0, 0);
    if (V[K] == NoDataValue || !std::isfinite(V[K])) {
      // Nothing is appended: a vertex at the empty value would wreck the line.
      MessageDlg("Line coordinates: \"" + std::string(Names[K]) + "\" is \"" + Fields[K]->Text() +
                     "\", not a number. No vertex was added.",
                 mtError, {mbOK}, 0);
      return;
    }
  }
  if (FLineVertices.empty()) BuildActiveLine(1);
  FLineVertices.back().push_back({V[0], V[1]});
  FLineVertices.back().push_back({V[2], V[3]});
  // EndDrawing comes last because it builds the line's stations from the polyline, which has to be
  // complete by then.
  LastPolylineChanged();
  EndDrawing();
}

void TFormsurv::Cursortonearpoint1Click(TObject*) {
  if (Cursortonearpoint1) Cursortonearpoint1->SetChecked(!Cursortonearpoint1->Checked());
}

void TFormsurv::Invertline1Click(TObject*) {
  const Integer Line = ActiveLineIndex();
  if (Drawing() || Line < 0 || Line >= static_cast<Integer>(FLineVertices.size())) return;
  arofcomplexM& V = FLineVertices[static_cast<size_t>(Line)];
  std::reverse(V.begin(), V.end());
  // The stored positions belong to the old vertex order, so they are computed again from the
  // reversed polyline, which is also copied into the line. The stations become those selected now.
  BuildActiveLine(0);
  ProjectPointsOnActiveLine();
  DrawPointsAndLines();
}

void TFormsurv::FormShow(TObject*) {
  const Integer Count = static_cast<Integer>(FLineVertices.size());
  if (Count == 1 && ActiveLineValue() == 0) SetActiveLineValue(1);
  SetActiveLineRange(Count);
  ProjectPointsOnActiveLine();
  DrawPointsAndLines();
}

// Escape works in two steps: during a drawing it only ends the drawing, as the button does, and
// keeps the line; otherwise it cancels the editor. Key is set to 0 so that the key press counts as
// handled.
void TFormsurv::FormKeyDown(TObject*, Word& Key, TShiftState) {
  if (Key != VK_ESCAPE) return;
  Key = 0;
  if (Drawing()) {
    SpeedButton1Click(nullptr);
    return;
  }
  SetModalResult(mrCancel);
}

// One vertex in any line is enough to close without a question. Otherwise "Yes" sets mrCancel, so
// EditSurveyLines returns false and leaves the caller's lines alone, and "No" keeps the editor
// open.
void TFormsurv::FormCloseQuery(TObject*, bool& CanClose) {
  CanClose = true;
  const bool HasVertex = std::any_of(FLineVertices.begin(), FLineVertices.end(),
                                     [](const arofcomplexM& V) { return !V.empty(); });
  if (HasVertex) return;
  // Nothing the reader could take over: the user may still leave, which
  // leaves the records without lines.
  if (MessageDlg("Close without survey lines?", mtConfirmation, {mbYes, mbNo}, 0) == mrYes) {
    SetModalResult(mrCancel);
    return;
  }
  CanClose = false;
}

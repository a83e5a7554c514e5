/*
 * Keeps three lists in step: the points, one polyline per line, and the lines with their point
 * indexes and along-line positions. The value of SpinEdit2 minus one picks the active line.
 * Changing it selects that line's points, projects them and refreshes the name. Finishing projects
 * again, rebuilds the active line from the selected points, drops empty lines and numbers the rest
 * before the modal result is set. Two flags tell the change handlers that the form itself, not the
 * user, is writing to a control.
 */
#include "views/schem.h"

#include "platform/controls/Buttons.h"
#include "platform/controls/Spin.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuard.h"

#include <algorithm>
#include <string>

TFormsurv* Formsurv = nullptr;

TFormsurv::TFormsurv(TComponent* AOwner) : TForm(AOwner) {}

TFormsurv::~TFormsurv() {
  // Only the instance the global points to clears it; destroying another one leaves the pointer as
  // it is.
  if (Formsurv == this) Formsurv = nullptr;
}

void TFormsurv::Publish(TPublisher<TFormsurv>& P) {
  P.Field("Edit1", &TFormsurv::Edit1);
  P.Field("SpeedButton4", &TFormsurv::SpeedButton4);
  P.Field("SpinEdit2", &TFormsurv::SpinEdit2);
  P.Method("SpeedButton4Click", &TFormsurv::SpeedButton4Click);
  P.Method("Edit1Change", &TFormsurv::Edit1Change);
  P.Method("SpinEdit2Change", &TFormsurv::SpinEdit2Change);
  P.Method("FormShow", &TFormsurv::FormShow);
  P.Method("FormCloseQuery", &TFormsurv::FormCloseQuery);
}

// ---- The active line -----------------------------------------------------------

Integer TFormsurv::ActiveLineValue() const { return SpinEdit2 ? SpinEdit2->Value() : 0; }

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
  // The guard lowers the flag on an exception too; if it stayed set, SpinEdit2Change would ignore
  // every later change by the user.
  TScopeGuard Guard([&] { FSettingActiveLine = false; });
  SpinEdit2->SetValue(Value);
}

// With three lines, value 3 gives index 2, while 0 and 4 both give -1.
Integer TFormsurv::ActiveLineIndex() const {
  const Integer Index = ActiveLineValue() - 1;
  return Index >= 0 && Index < static_cast<Integer>(FLines.size()) ? Index : -1;
}

void TFormsurv::ShowLineName(Integer Line) {
  if (!Edit1) return;
  const bool Exists = Line >= 0 && Line < static_cast<Integer>(FLines.size());
  // Showing a name is not an edit: the line keeps it.
  FShowingName = true;
  // Edit1Change does nothing while the flag is set; the guard lowers it on every way out, so that
  // typing is taken again afterwards.
  TScopeGuard Guard([&] { FShowingName = false; });
  Edit1->SetText(Exists ? FLines[static_cast<size_t>(Line)].Name : std::string());
}

// ---- Editing -------------------------------------------------------------------

void TFormsurv::ResetEditor(Integer NewLine) {
  ProjectPointsOnActiveLine();
  DrawPointsAndLines();
  BuildActiveLine(NewLine);
}

void TFormsurv::DrawPointsAndLines() {
  // The stations, projections and polylines go to the editor's chart once
  // it has one; the line name is shown either way.
  ShowLineName(ActiveLineIndex());
}

void TFormsurv::BuildActiveLine(Integer NewLine) {
  if (FLineVertices.empty() && !NewLine) return;
  if (FLines.empty() || NewLine) {
    tlines3d Line;
    // The default name is the new line's position: with two lines present it becomes "3".
    Line.Name = std::to_string(FLines.size() + 1);
    FLines.push_back(std::move(Line));
    ShowLineName(std::max(ActiveLineValue() - 1, 0));
    // The new line gets an empty polyline, which keeps both lists parallel and the lookup by R
    // below within range.
    FLineVertices.resize(FLines.size());
  }
  const Integer Last = static_cast<Integer>(FLines.size()) - 1;
  // With three lines and value 2, a new line gives R = 2, otherwise R = 1; value 0 falls back to
  // the first line.
  Integer R = std::max(0, NewLine ? Last : ActiveLineValue() - 1);
  if (R > Last) {
    R = 0;
    SetActiveLineValue(1);
  }
  tlines3d& Line = FLines[static_cast<size_t>(R)];
  // Membership is rebuilt from nothing, so points deselected since the last call drop out. Both
  // lists are filled in pairs below, so entry k of one belongs to entry k of the other.
  Line.PointIndexes.clear();
  Line.Positions.clear();
  const arofcomplexM& Vertices = FLineVertices[static_cast<size_t>(R)];
  if (!Vertices.empty()) {
    for (size_t I = 0; I < FPoints.size(); ++I) {
      fdata& P = FPoints[I];
      if (!P.Selected) continue;
      ProjectPointOnPolyline(P, static_cast<Integer>(I), Vertices, R);
      Line.PointIndexes.push_back(static_cast<Integer>(I));
      Line.Positions.push_back(P.Position);
    }
  }
  Line.Vertices = Vertices;
}

void TFormsurv::SelectLinePoints(Integer Line) {
  const Integer Count = static_cast<Integer>(FLineVertices.size());
  if (SpinEdit2) SpinEdit2->SetMaxValue(Count);
  SetActiveLineValue(std::min(Count, Line + 1));
  // Points are deselected before the range check, so an early return leaves none selected.
  for (fdata& P : FPoints) P.Selected = 0;
  if (Line < 0 || Line >= static_cast<Integer>(FLines.size())) return;
  for (Integer J : FLines[static_cast<size_t>(Line)].PointIndexes) {
    // PointIndexes are positions in FPoints, so they go stale if the points are replaced without
    // rebuilding the lines. Points selected before the throw stay selected.
    if (J < 0 || J >= static_cast<Integer>(FPoints.size()))
      throw ERangeError("line " + std::to_string(Line + 1) + " names point " + std::to_string(J) +
                        ", the editor holds 0.." + std::to_string(static_cast<Integer>(FPoints.size()) - 1));
    FPoints[static_cast<size_t>(J)].Selected = 1;
  }
}

void TFormsurv::ProjectPointsOnActiveLine() {
  const Integer Last = static_cast<Integer>(FLineVertices.size()) - 1;
  // With three polylines, value 5 gives index 2. With none, Last is -1 and the index 0 matches no
  // polyline, so the call below just clears the projections.
  ProjectPointsOnLine(std::max(0, std::min(ActiveLineValue() - 1, Last)));
}

void TFormsurv::ProjectPointsOnLine(Integer Line) {
  if (Line >= 0 && Line < static_cast<Integer>(FLineVertices.size())) {
    ProjectPointsOnPolyline(FPoints, FLineVertices[static_cast<size_t>(Line)], Line);
    return;
  }
  // NoDataValue in FootX marks a point without a projection; the point's other fields keep their
  // values.
  for (fdata& P : FPoints) P.FootX = NoDataValue;
}

// ---- Handlers ------------------------------------------------------------------

void TFormsurv::SpeedButton4Click(TObject*) {
  ProjectPointsOnActiveLine();
  // Takes in selection changes made since the last rebuild, before lines are judged empty below.
  BuildActiveLine(0);
  if (FLines.size() >= 2) {
    // Going from the end down, an erase shifts only entries already checked. The test comes before
    // the decrement, so the unsigned index stops at 0 without wrapping.
    for (size_t I = FLines.size(); I-- > 0;) {
      if (!FLines[I].PointIndexes.empty()) continue;
      FLines.erase(FLines.begin() + static_cast<std::ptrdiff_t>(I));
      if (I < FLineVertices.size()) FLineVertices.erase(FLineVertices.begin() + static_cast<std::ptrdiff_t>(I));
    }
  }
  // Numbered after the erasing, so the numbers run from 1 without gaps.
  for (size_t I = 0; I < FLines.size(); ++I) FLines[I].Number = static_cast<Integer>(I) + 1;
  if (!FLines.empty()) SetModalResult(mrOk);
}

void TFormsurv::Edit1Change(TObject*) {
  if (FShowingName || !Edit1) return;
  const Integer Line = ActiveLineIndex();
  if (Line >= 0) FLines[static_cast<size_t>(Line)].Name = Edit1->Text();
}

void TFormsurv::SpinEdit2Change(TObject*) {
  if (FSettingActiveLine || !SpinEdit2) return;
  const Integer Value = SpinEdit2->Value();
  if (Value <= 0) {
    SetActiveLineValue(1);
    return;
  }
  // Selecting comes before projecting, because only selected points are projected.
  SelectLinePoints(Value - 1);
  ProjectPointsOnActiveLine();
  DrawPointsAndLines();
}

void TFormsurv::FormShow(TObject*) {
  const Integer Count = static_cast<Integer>(FLineVertices.size());
  // A single polyline becomes active without the user having to choose it; with several, the value
  // stays as it was.
  if (Count == 1 && ActiveLineValue() == 0) SetActiveLineValue(1);
  SetActiveLineRange(Count);
  ProjectPointsOnActiveLine();
  DrawPointsAndLines();
}

void TFormsurv::FormCloseQuery(TObject*, bool& CanClose) {
  // Until a line has a vertex there is nothing the reader could take over.
  CanClose = std::any_of(FLineVertices.begin(), FLineVertices.end(),
                         [](const arofcomplexM& V) { return !V.empty(); });
}

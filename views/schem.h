#pragma once
// The survey-line editor "Line settings": the user groups scattered stations
// into survey lines by drawing polylines over the station map. The survey
// reader fills its points, resets it and shows it modally; after OK it takes,
// line by line, the stations projected on each line and their along-line
// positions.
#include "views/SurveyLineGeometry.h"
#include "platform/controls/Forms.h"

#include <vector>

class TEdit;
class TSpeedButton;
class TSpinEdit;

class TFormsurv : public TForm {
  SURVEY_CLASS(TFormsurv, TForm)
public:
  explicit TFormsurv(TComponent* AOwner);
  ~TFormsurv() override;

  // The stations, the polyline of every line (parallel to Lines) and the
  // lines; the survey reader fills and reads them directly.
  adata& Points() { return FPoints; }
  const adata& Points() const { return FPoints; }
  ararofcomplexM& LineVertices() { return FLineVertices; }
  const ararofcomplexM& LineVertices() const { return FLineVertices; }
  std::vector<tlines3d>& Lines() { return FLines; }
  const std::vector<tlines3d>& Lines() const { return FLines; }

  // The active line as "Active line index" shows it: its index + 1, 0 while
  // there is no line.
  Integer ActiveLineValue() const;

  // Prepares the editor for a new point set: projects the points on the
  // active line, shows them and, with NewLine set, starts a new line.
  void ResetEditor(Integer NewLine);
  // Shows the points, their projections and the lines; "Line name" shows the
  // active line's name (empty when there is none).
  void DrawPointsAndLines();
  // Starts a new line (NewLine set, or no line yet) and rebuilds the target
  // line's points from the selected points: the last line for a new one, else
  // the active line. Nothing happens without polylines unless NewLine is set.
  void BuildActiveLine(Integer NewLine);
  // Makes line Line (0-based) the active line and selects exactly its points;
  // with no such line every point is deselected.
  void SelectLinePoints(Integer Line);
  // Projects the selected points on the active line (on the nearest existing
  // one when the active value lies outside the lines).
  void ProjectPointsOnActiveLine();
  // Clears every point's projection, then projects the selected points on
  // polyline Line; a line that does not exist projects nothing.
  void ProjectPointsOnLine(Integer Line);

  // "Goto Interpretation mode": projects, rebuilds the active line, drops the
  // lines without points when there are several, numbers the lines and, with
  // at least one line left, closes the editor with OK.
  void SpeedButton4Click(TObject* Sender);
  // "Line name" edited: the active line takes the text as its name.
  void Edit1Change(TObject* Sender);
  // "Active line index" changed by the user: that line becomes active with
  // exactly its stations selected, which are projected on it.
  void SpinEdit2Change(TObject* Sender);
  void FormShow(TObject* Sender);
  // The editor closes only once the polylines hold at least one vertex.
  void FormCloseQuery(TObject* Sender, bool& CanClose);

  static void Publish(TPublisher<TFormsurv>& P);

private:
  TEdit* Edit1 = nullptr;               // "Line name"
  TSpeedButton* SpeedButton4 = nullptr;  // "Goto Interpretation mode"
  TSpinEdit* SpinEdit2 = nullptr;        // "Active line index"

  // The range the user may choose the active line from: 1 .. number of
  // polylines, or 0 .. 0 (disabled) while there is none.
  void SetActiveLineRange(Integer MaxValue);
  void SetActiveLineValue(Integer Value);
  // The active line's index, or -1 when the value names no line.
  Integer ActiveLineIndex() const;
  void ShowLineName(Integer Line);

  adata FPoints;
  ararofcomplexM FLineVertices;
  std::vector<tlines3d> FLines;
  bool FShowingName = false;
  bool FSettingActiveLine = false;
};

// The editor, created at start-up and kept until the program ends.
extern TFormsurv* Formsurv;

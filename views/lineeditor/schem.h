#pragma once
// The survey-line editor "Line settings": the user groups scattered stations
// into survey lines by drawing polylines over the station map. The survey
// reader hands it the stations (EditSurveyLines); after "Goto Interpretation
// mode" it takes, line by line, the stations projected on each line and
// their along-line positions.
#include "survey/SurveyLineGeometry.h"
#include "survey/SurveyReader.h"
#include "platform/controls/Forms.h"

#include <string>
#include <utility>
#include <vector>

class TChart;
struct TChartBackground;
class TChartImageTool;
class TChartSeries;
class TCustomChart;
class TDragPointTool;
class TEdit;
class TLabel;
class TLineSeries;
class TMarksTipTool;
class TMenuItem;
class TNearestTool;
class TPanel;
class TPointSeries;
class TPopupMenu;
class TSpeedButton;
class TSpinEdit;
class TStatusBar;

class TFormsurv : public TForm {
  SURVEY_CLASS(TFormsurv, TForm)
public:
  explicit TFormsurv(TComponent* AOwner);
  ~TFormsurv() override;

  // The hand-over from the survey reader: the stations go into the editor
  // (named by their 1-based record number), the editor is shown modally, and
  // the coordinates as the editor holds them (loaded, typed, converted) come
  // back into Points however it closes. On "Goto Interpretation mode" Lines
  // receives every line with its stations in along-line order; false, with
  // Lines unchanged, when the user closed the editor another way.
  bool EditSurveyLines(std::vector<TLineEditorPoint>& Points, std::vector<TLineEditorLine>& Lines);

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
  // Drawing mode: the "Add new line" button is flat while the user draws.
  bool Drawing() const;

  // Prepares the editor for a new point set: projects the points on the
  // active line, shows them and, with NewLine set, starts a new line.
  void ResetEditor(Integer NewLine);
  // Shows the points, their projections on the active line, every line and
  // the selection polygon of the active line; "Line name" shows the active
  // line's name (empty when there is none).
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
  // Removes line Index (0-based) with its polyline; the only line is replaced
  // by a new empty one that the user draws at once. An index that names no
  // line does nothing.
  void RemoveLine(Integer Index);
  // Appends a vertex to the last polyline at chart pixel (X, Y), or at the
  // nearest station when "Cursor to near point" is checked; a polyline is
  // started when there is none.
  void AppendVertexAt(Integer X, Integer Y);
  // The station of Series1 nearest to chart pixel (X, Y) (the first of
  // equally near ones), as a map position; false when there is none.
  bool SnapVertexToNearestPoint(Integer X, Integer Y, TComplex& Position);
  // The marks tip of station Index: x, y and name separated by blanks.
  std::string MarksTipText(Integer Index) const;
  // The selection polygon of the active line (of the last line when the
  // active value lies past it); empty when there is no such line.
  arofcomplexM ActiveSelectionPolygon();

  // ---- Handlers of the form's controls ----
  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  // Escape ends a drawing; otherwise it closes the editor as its close box
  // does (without taking the lines over).
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  // Without a vertex there is nothing to take over: the user is asked
  // "Close without survey lines?"; Yes closes with Cancel, No stays.
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  // "Add new line": toggles drawing mode.
  void SpeedButton1Click(TObject* Sender);
  // Right button on "Add new line": the line popup menu.
  void SpeedButton1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  // "Remove all lines": starts again with a new first line to draw.
  void SpeedButton2Click(TObject* Sender);
  // "Activate point in selection rectangle".
  void SpeedButton3Click(TObject* Sender);
  // "Goto Interpretation mode": projects, rebuilds the active line, drops the
  // lines without points when there are several, numbers the lines and, with
  // at least one line left, closes the editor with OK. Stations that several
  // lines hold are named in a question first: each stays on its nearest line,
  // or the editor stays open for the user to choose.
  void SpeedButton4Click(TObject* Sender);
  // "Transform BL coordinates to rectangular XY": after the user confirms,
  // the stations' latitude and longitude become UTM metres and a new first
  // line starts; coordinates that are no latitude and longitude are refused
  // (ERangeError naming the station), changing nothing.
  void SpeedButton5Click(TObject* Sender);
  // "Set coordinates in table": selects every point and, with at least two,
  // shows them in "Locations" (EditPointTable); then the axes are automatic
  // again and the points are projected and drawn.
  void SpeedButton9Click(TObject* Sender);
  // "Locations" with the editor's own points, which it edits in place.
  void EditPointTable();
  // "Change axises scale": equal X:Y scale on or off.
  void SpeedButton6Click(TObject* Sender);
  // "Remove active line".
  void SpeedButton7Click(TObject* Sender);
  // "Height of selection rectangle,%" changed: redraws.
  void SpinEdit1Change(TObject* Sender);
  // "Line name" edited: the active line takes the text as its name.
  void Edit1Change(TObject* Sender);
  // "Active line index" changed by the user: that line becomes active with
  // exactly its stations selected, which are projected on it.
  void SpinEdit2Change(TObject* Sender);
  void Chart1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void Chart1MouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y);
  void Chart1ClickSeries(TCustomChart* Sender, TChartSeries* Series, Integer ValueIndex, TMouseButton Button,
                         TShiftState Shift, Integer X, Integer Y);
  void Setlinecoordinates1Click(TObject* Sender);
  void Cursortonearpoint1Click(TObject* Sender);
  void Invertline1Click(TObject* Sender);
  // The drag tool moved a vertex (Index >= 0) or was released.
  void ChartTool3DragPoint(TObject* Sender, Integer Index);

  // ---- Backgrounds (schemBackground.cpp) ----
  // "Load map as background": the left button opens "Map", "Topography",
  // "Obs data" at the cursor; any other button hides the background.
  void SpeedButton8MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  // "Load orbisk map": the left button fetches the static web map of the
  // plotted area; any other button hides the background.
  void SpeedButton10MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void Map1Click(TObject* Sender);
  void Topography1Click(TObject* Sender);
  void Obsdata1Click(TObject* Sender);
  // A picture (".bmp", ".emf", another picture format, with its rectangle
  // asked for) or a ".sec" map file behind the stations. A file that cannot
  // be shown is named in a message and changes nothing.
  void LoadBackgroundPicture();
  bool LoadBackgroundFile(const std::string& FileName);
  // The static web map of the plotted area; a failed request changes nothing.
  void LoadWebMap();
  // A contour image of the stations' elevation (Kind 0) or measured values
  // (Kind 1) behind them; stations without one take no part. False, after a
  // message, when too few are left or they make no triangles.
  bool ShowContourBackground(Integer Kind);
  // The contour image's colours: grey to white for topography, six colours
  // for observed data, 30 levels without isolines.
  void SetContourPalette(TObject* Sender);
  // The background picture's tool (first of the chart's tools) and its
  // two-point series; nil until the first background.
  TChartImageTool* FBackgroundImage = nullptr;
  TPointSeries* FBackgroundSeries = nullptr;
  Integer FBackgroundKind = 0;  // 0 topography, 1 observed data

  static void Publish(TPublisher<TFormsurv>& P);

  TPanel* Panel1 = nullptr;
  TSpeedButton* SpeedButton1 = nullptr;  // "Add new line"
  TSpeedButton* SpeedButton2 = nullptr;  // "Remove all lines"
  TSpeedButton* SpeedButton3 = nullptr;  // "Activate point in selection rectangle"
  TSpeedButton* SpeedButton4 = nullptr;  // "Goto Interpretation mode"
  TSpeedButton* SpeedButton5 = nullptr;  // "Transform BL coordinates to rectangular XY"
  TSpeedButton* SpeedButton6 = nullptr;  // "Change axises scale"
  TSpeedButton* SpeedButton7 = nullptr;  // "Remove active line"
  TSpeedButton* SpeedButton9 = nullptr;  // "Set coordinates in table"
  TSpeedButton* SpeedButton8 = nullptr;  // "Load map as background"
  TSpeedButton* SpeedButton10 = nullptr; // "Load orbisk map"
  TSpinEdit* SpinEdit1 = nullptr;        // "Height of selection rectangle,%"
  TSpinEdit* SpinEdit2 = nullptr;        // "Active line index"
  TLabel* Label1 = nullptr;
  TEdit* Edit1 = nullptr;                // "Line name"
  TStatusBar* StatusBar1 = nullptr;
  TChart* Chart1 = nullptr;
  TPointSeries* Series1 = nullptr;  // the stations
  TLineSeries* Series2 = nullptr;   // the polylines
  TPointSeries* Series3 = nullptr;  // projections on the active line
  TLineSeries* Series4 = nullptr;   // rubber band while drawing
  TLineSeries* Series5 = nullptr;   // selection polygon
  TNearestTool* ChartTool1 = nullptr;
  TMarksTipTool* ChartTool2 = nullptr;
  TDragPointTool* ChartTool3 = nullptr;
  TPopupMenu* PopupMenu1 = nullptr;
  TMenuItem* Setlinecoordinates1 = nullptr;
  TMenuItem* Cursortonearpoint1 = nullptr;
  TMenuItem* Invertline1 = nullptr;
  TPopupMenu* PopupMenu2 = nullptr;  // the background's "Map", "Topography", "Obs data"
  TMenuItem* Map1 = nullptr;
  TMenuItem* Topography1 = nullptr;
  TMenuItem* Obsdata1 = nullptr;

private:
  // The range the user may choose the active line from: 1 .. number of
  // polylines, or 0 .. 0 (disabled) while there is none.
  void SetActiveLineRange(Integer MaxValue);
  void SetActiveLineValue(Integer Value);
  // The active line's index, or -1 when the value names no line.
  Integer ActiveLineIndex() const;
  void ShowLineName(Integer Line);
  void SetDrawing(bool Value);
  // Leaves drawing mode; the last line takes the selected stations.
  void EndDrawing();
  void SetStatusText(Integer Panel, const std::string& Text);
  // Shows every station: a zoom is undone and the axes follow the stations.
  void SetAllAxesAutomatic();
  // Every point selected or not.
  void SelectAllPoints(bool Selected);
  // After a change of the last polyline: its line's copy, projection, drawing.
  void LastPolylineChanged();
  // Removes every line, starts a new first line and enters drawing mode.
  void StartFirstLine();
  // Refreshes the active line as a change of "Active line index" does.
  void RefreshActiveLine();
  // The stations that more than one line holds, each with its lines (0-based),
  // in station order.
  std::vector<std::pair<Integer, arofintM>> SharedStations() const;
  // Each shared station stays only on the nearest of its lines; a station
  // farther than FarDistance from every line (when that is above 0) is taken
  // off all of them.
  void KeepSharedStationsOnNearestLine(Double FarDistance = 0);
  // The spacing of the drawn lines: for each line with a segment, the
  // distance to the nearest other line (from the vertices of either), the
  // median of those; 0 with fewer than two such lines.
  Double LineSpacing() const;
  // The distance of station Index from the nearest of the given lines.
  Double DistanceToNearestLine(Integer Index, const arofintM& Lines) const;
  // Asks, naming them, what becomes of stations on several lines: true when
  // none is left on two lines (none was, or the nearest line keeps each),
  // false when the user goes back to choose.
  bool SettleSharedStations();
  // Makes the background tool and series on first use, the tool first of
  // the chart's tools; then turns it as the left axis is and empties the series.
  void PrepareBackgroundTool();
  // The background's tool and series as the shared background code takes them.
  TChartBackground Background();
  void HideBackground();
  // The map position under chart pixel (X, Y).
  TComplex PixelToMap(Integer X, Integer Y) const;

  adata FPoints;
  ararofcomplexM FLineVertices;
  std::vector<tlines3d> FLines;
  bool FShowingName = false;
  bool FSettingActiveLine = false;
  // The vertex being dragged (running index over all polylines), -1 when none:
  // the drag tool's release comes after its own index was reset.
  Integer FDragIndex = -1;
};

// The editor, created at start-up and kept until the program ends.
extern TFormsurv* Formsurv;

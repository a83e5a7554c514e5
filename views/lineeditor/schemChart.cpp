// The survey-line editor's chart: its series and tools, drawing the stations
// and lines, the mouse while drawing, selection by click, the marks tip, the
// dragged vertices and the axes' scale.
#include "views/lineeditor/schem.h"

#include "chart/engine/panel/Chart.h"
#include "chart/series/PlotDragPoint.h"
#include "chart/series/PlotToolsPoints.h"
#include "chart/series/Series.h"
#include "survey/Supermath2d.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Menus.h"
#include "platform/controls/Spin.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr TColor SelectedColor = static_cast<TColor>(0xFF0000);  // blue
constexpr TColor ActiveLineColor = static_cast<TColor>(255);     // red

// Above this many stations their names and round markers would only cover
// each other: plain square markers keep the map legible and quick to draw.
constexpr size_t ManyStations = 2000;

const char* const DrawingHint = "Use mouse left click to add lines nodes. Use right click to close line";
const char* const DrawingNextHint = "Add point to line or close line by right click";

std::string PositionText(Double X, Double Y) { return NumberToText(X, 0, true) + " " + NumberToText(Y, 0, true); }

void KeepOrder(TChartSeries* S) {
  S->XValues()->SetOrder(loNone);
  S->YValues()->SetOrder(loNone);
}

void LeaveAutoRanges(TChartSeries* S) {
  S->ExcludeFromHorizRange = true;
  S->ExcludeFromVertRange = true;
}

}  // namespace

void TFormsurv::FormCreate(TObject*) {
  if (!Chart1 || !Series1 || !Series2 || !Series3 || !Series4 || !Series5) return;
  TChart* C = Chart1;
  C->SetView3D(false);
  C->Legend()->SetVisible(false);
  C->SetColor(clWhite);
  C->BackWall()->Brush()->SetColor(clWhite);
  C->Zoom()->Allow = true;
  C->SetAxisBehind(false);  // axes in front of the series
  C->SetOnResize(TNotifyEvent());
  for (TChartAxis* A : {C->LeftAxis(), C->BottomAxis(), C->RightAxis(), C->TopAxis()}) A->EqualScale = 1;
  // The axes' titles in mark-up: the coordinate, its unit smaller beside it.
  C->BottomAxis()->Title()->SetTextFormat(ttfHtml);
  C->BottomAxis()->Title()->SetCaption("<font name=arial>X<font name=arial size=-2>m");
  C->LeftAxis()->Title()->SetTextFormat(ttfHtml);
  C->LeftAxis()->Title()->SetCaption("<font name=arial>Y<font name=arial size=-2>m");
  // The station names label the points, not the axes.
  for (TChartAxis* A : {C->LeftAxis(), C->BottomAxis(), C->RightAxis(), C->TopAxis()}) A->SetLabelStyle(talValue);

  // The stations: white circles, blue when selected, labelled with their names.
  Series1->SetColorEachPoint(true);
  Series1->Pointer()->SetVisible(true);
  Series1->Pointer()->SetStyle(psCircle);
  Series1->Pointer()->SetHorizSize(4);
  Series1->Pointer()->SetVertSize(4);
  Series1->Marks()->SetVisible(true);
  Series1->Marks()->SetStyle(smsLabel);
  Series1->Marks()->SetTransparent(true);
  Series1->Marks()->SetArrowLength(4);
  Series1->SetShowInLegend(false);
  // The polylines: one colour per vertex, small handles to drag them by.
  Series2->SetColorEachPoint(true);
  Series2->SetClickableLine(false);
  Series2->Pointer()->SetVisible(true);
  Series2->Pointer()->SetStyle(psRectangle);
  Series2->Pointer()->SetHorizSize(2);
  Series2->Pointer()->SetVertSize(2);
  Series2->LinePen()->SetWidth(2);
  Series2->Marks()->SetVisible(true);
  Series2->Marks()->SetStyle(smsLabel);
  Series2->Marks()->SetTransparent(true);
  Series2->SetSeriesColor(clBlack);
  // Projections of the selected stations.
  Series3->SetSeriesColor(clLime);
  Series3->Pointer()->SetVisible(true);
  Series3->Pointer()->SetHorizSize(2);
  Series3->Pointer()->SetVertSize(2);
  Series4->SetSeriesColor(ActiveLineColor);
  Series5->SetSeriesColor(clBlack);
  for (TChartSeries* S : {static_cast<TChartSeries*>(Series2), static_cast<TChartSeries*>(Series3),
                          static_cast<TChartSeries*>(Series4), static_cast<TChartSeries*>(Series5)}) {
    LeaveAutoRanges(S);
    S->ExcludeFromClick = true;
    S->EditingLocked = true;
    S->SetShowInLegend(false);
  }
  for (TChartSeries* S : {static_cast<TChartSeries*>(Series1), static_cast<TChartSeries*>(Series2),
                          static_cast<TChartSeries*>(Series3), static_cast<TChartSeries*>(Series4),
                          static_cast<TChartSeries*>(Series5)})
    KeepOrder(S);

  ChartTool1 = new TNearestTool(this);
  ChartTool1->SetName("ChartTool1");
  ChartTool1->SetParentChart(C);
  ChartTool1->SetSeries(Series1);
  ChartTool2 = new TMarksTipTool(this);
  ChartTool2->SetName("ChartTool2");
  ChartTool2->SetParentChart(C);
  ChartTool2->SetSeries(Series1);
  ChartTool2->SetActive(true);
  ChartTool2->OnGetText = [this](TMarksTipTool* Tool, std::string& Text) {
    if (Tool->TipSeries() == Series1) Text = MarksTipText(Tool->TipIndex);
  };
  ChartTool3 = new TDragPointTool(this);
  ChartTool3->SetName("ChartTool3");
  ChartTool3->SetParentChart(C);
  ChartTool3->SetSeries(Series2);
  ChartTool3->OnDragPoint = [this](TObject* Sender, Integer Index) { ChartTool3DragPoint(Sender, Index); };
}

void TFormsurv::SetAllAxesAutomatic() {
  if (!Chart1) return;
  // A zoom would hold the axes where it left them, whatever the stations now.
  Chart1->UndoZoomDone();
  for (TChartAxis* A : {Chart1->LeftAxis(), Chart1->BottomAxis(), Chart1->RightAxis(), Chart1->TopAxis()})
    A->SetAutomatic(true);
}

void TFormsurv::SpeedButton6Click(TObject*) {
  if (!Chart1) return;
  const Integer Mode = Chart1->LeftAxis()->EqualScale == 1 ? 0 : 1;
  for (TChartAxis* A : {Chart1->LeftAxis(), Chart1->BottomAxis(), Chart1->RightAxis(), Chart1->TopAxis()})
    A->EqualScale = Mode;
  Chart1->Repaint();
}

// ---- Drawing -------------------------------------------------------------------

arofcomplexM TFormsurv::ActiveSelectionPolygon() {
  if (FLineVertices.empty()) return {};
  const Integer Last = static_cast<Integer>(FLineVertices.size()) - 1;
  // As BuildActiveLine chooses its line: the first below the range, the
  // last above it.
  const Integer Line = std::max(0, std::min(ActiveLineValue() - 1, Last));
  Double Height = SpinEdit1 ? SpinEdit1->Value() : 15;
  Double HalfWidth = 0;
  if (Chart1) {
    const TChartAxis* L = Chart1->LeftAxis();
    const TChartAxis* B = Chart1->BottomAxis();
    HalfWidth = SelectionHalfWidth(L->Minimum(), L->Maximum(), B->Minimum(), B->Maximum(), Height);
  }
  return BuildSelectionPolygon(FLineVertices[static_cast<size_t>(Line)], HalfWidth);
}

void TFormsurv::DrawPointsAndLines() {
  ShowLineName(ActiveLineIndex());
  if (!Chart1 || !Series1) return;
  // One repaint for the whole set, not one per point.
  Chart1->AutoRepaint = false;
  for (TChartSeries* S : {static_cast<TChartSeries*>(Series1), static_cast<TChartSeries*>(Series2),
                          static_cast<TChartSeries*>(Series3), static_cast<TChartSeries*>(Series5)})
    S->ClearPoints();
  const bool Many = FPoints.size() > ManyStations;
  Series1->Marks()->SetVisible(!Many);
  Series1->Pointer()->SetStyle(Many ? psRectangle : psCircle);
  const Integer Active = ActiveLineValue();
  for (const fdata& P : FPoints) Series1->AppendXY(P.X, P.Y, P.Name, P.Selected ? SelectedColor : clWhite);
  for (const fdata& P : FPoints)
    if (P.Selected && P.LineIndex + 1 == Active && P.FootX != NoDataValue) Series3->AppendXY(P.FootX, P.FootY);
  for (size_t I = 0; I < FLineVertices.size(); ++I) {
    const arofcomplexM& V = FLineVertices[I];
    const std::string Number = std::to_string(I + 1);
    const TColor Colour = static_cast<Integer>(I) + 1 == Active ? ActiveLineColor : clBlack;
    for (size_t K = 0; K < V.size(); ++K) {
      if (K + 1 < V.size()) {
        Series2->AppendXY(V[K].Re, V[K].Im, Number, Colour);
        continue;
      }
      // The line's end carries its name; its colour breaks the polyline off
      // from the next line's start.
      const std::string Name = I < FLines.size() && !FLines[I].Name.empty() ? FLines[I].Name : Number;
      Series2->AppendXY(V[K].Re, V[K].Im, Name + "*", clNone);
    }
  }
  const Integer ActiveIndex = Active - 1;
  if (ActiveIndex >= 0 && ActiveIndex < static_cast<Integer>(FLineVertices.size()) &&
      FLineVertices[static_cast<size_t>(ActiveIndex)].size() >= 2)
    for (const TComplex& P : ActiveSelectionPolygon()) Series5->AppendXY(P.Re, P.Im);
  Chart1->AutoRepaint = true;
  Chart1->Invalidate();
}

std::string TFormsurv::MarksTipText(Integer Index) const {
  if (Index < 0 || Index >= static_cast<Integer>(FPoints.size())) return std::string();
  const fdata& P = FPoints[static_cast<size_t>(Index)];
  return PositionText(P.X, P.Y) + " " + P.Name;
}

// ---- Mouse ---------------------------------------------------------------------

TComplex TFormsurv::PixelToMap(Integer X, Integer Y) const {
  return {Series1->XScreenToValue(X), Series1->YScreenToValue(Y)};
}

bool TFormsurv::SnapVertexToNearestPoint(Integer X, Integer Y, TComplex& Position) {
  if (!Series1) return false;
  Integer Distance = 0;
  const Integer I = TNearestTool::NearestPointIndex(Series1, X, Y, Distance);
  if (I < 0 || I >= Series1->PointCount()) return false;
  Position = {Series1->XValues()->ValueAt(I), Series1->YValues()->ValueAt(I)};
  return true;
}

void TFormsurv::AppendVertexAt(Integer X, Integer Y) {
  if (!Series1) return;
  if (FLineVertices.empty()) BuildActiveLine(1);
  TComplex At = PixelToMap(X, Y);
  if (Cursortonearpoint1 && Cursortonearpoint1->Checked()) SnapVertexToNearestPoint(X, Y, At);
  // A position the axes cannot give (no range yet) is no vertex.
  if (!std::isfinite(At.Re) || !std::isfinite(At.Im)) return;
  FLineVertices.back().push_back(At);
  LastPolylineChanged();
}

void TFormsurv::Chart1MouseDown(TObject*, TMouseButton Button, TShiftState, Integer X, Integer Y) {
  if (!Drawing() || !Chart1) return;
  // While drawing the chart neither zooms nor pans nor selects.
  Chart1->MouseHandled = true;
  if (Series4) Series4->ClearPoints();
  AppendVertexAt(X, Y);
  if (Button == mbRight) EndDrawing();
}

void TFormsurv::Chart1MouseMove(TObject*, TShiftState, Integer X, Integer Y) {
  if (!Chart1 || !Series1) return;
  const TComplex At = PixelToMap(X, Y);
  SetStatusText(0, PositionText(At.Re, At.Im));
  if (!Drawing()) {
    // The drawing hints go; a station's tip stays.
    if (Chart1->Hint() == DrawingHint || Chart1->Hint() == DrawingNextHint) Chart1->SetHint(std::string());
    if (ChartTool1) ChartTool1->SetActive(true);
    if (ChartTool2) ChartTool2->SetActive(true);
    if (Series4 && Series4->PointCount() > 0) Series4->ClearPoints();
    return;
  }
  if (ChartTool1) ChartTool1->SetActive(false);
  if (ChartTool2) ChartTool2->SetActive(false);
  const bool Started = !FLineVertices.empty() && !FLineVertices.back().empty();
  Chart1->SetHint(Started ? DrawingNextHint : DrawingHint);
  if (!Series4) return;
  Series4->ClearPoints();
  if (Started && std::isfinite(At.Re) && std::isfinite(At.Im)) {
    const TComplex Last = FLineVertices.back().back();
    Series4->AppendXY(Last.Re, Last.Im);
    Series4->AppendXY(At.Re, At.Im);
  }
}

void TFormsurv::Chart1ClickSeries(TCustomChart*, TChartSeries* Series, Integer ValueIndex, TMouseButton Button,
                                  TShiftState Shift, Integer, Integer) {
  if (Drawing() || Series != Series1 || ValueIndex < 0 || ValueIndex >= static_cast<Integer>(FPoints.size()))
    return;
  if (Shift.Contains(ssShift)) return;  // Shift + right button is the chart's own menu
  fdata& Clicked = FPoints[static_cast<size_t>(ValueIndex)];
  if (Button == mbLeft) {
    // Of stations at one place the first toggles.
    for (fdata& P : FPoints) {
      if (P.X != Clicked.X || P.Y != Clicked.Y) continue;
      P.Selected = P.Selected ? 0 : 1;
      break;
    }
    BuildActiveLine(0);
    ProjectPointsOnActiveLine();
    DrawPointsAndLines();
  } else if (Button == mbRight) {
    const std::string Old = PositionText(Clicked.X, Clicked.Y) + " " + NumberToText(Clicked.Z, 0, true);
    const std::string Answer = InputBox("Set XYZ coordinates for " + Clicked.Name, "X Y Z", Old);
    const arofdoubleM V = TextToDoubleArray(Answer, 0);
    // A mistyped number ("2O") would move Z into Y: the station stays where
    // it was, and the user hears why.
    if (const std::string_view W = FirstNonNumberToken(Answer, 0, 3); !W.empty() && V.size() >= 3) {
      MessageDlg("\"" + std::string(W) + "\" is not a number: the coordinates of " + Clicked.Name + " were not changed.",
                 mtWarning, {mbOK}, 0);
    } else if (V.size() >= 3) {
      Clicked.X = V[0];
      Clicked.Y = V[1];
      Clicked.Z = V[2];
    }
    ProjectPointsOnActiveLine();
    DrawPointsAndLines();
    Chart1->Repaint();
  }
  if (Chart1) Chart1->MouseHandled = true;  // a click on a station is no zoom
}

void TFormsurv::ChartTool3DragPoint(TObject*, Integer Index) {
  if (!ChartTool3 || !Series2) return;
  if (ChartTool3->DragIndex >= 0) {
    FDragIndex = Index;  // still dragging
    return;
  }
  // Released: the tool has already forgotten which vertex it moved.
  const Integer Dragged = FDragIndex;
  FDragIndex = -1;
  if (Dragged < 0 || Dragged >= Series2->PointCount()) return;
  Integer Running = Dragged;
  for (size_t I = 0; I < FLineVertices.size(); ++I) {
    arofcomplexM& V = FLineVertices[I];
    if (Running >= static_cast<Integer>(V.size())) {
      Running -= static_cast<Integer>(V.size());
      continue;
    }
    V[static_cast<size_t>(Running)] = {Series2->XValues()->ValueAt(Dragged), Series2->YValues()->ValueAt(Dragged)};
    if (I < FLines.size()) FLines[I].Vertices = V;
    break;
  }
  ProjectPointsOnActiveLine();
  DrawPointsAndLines();
}

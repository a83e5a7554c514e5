#pragma once
// Tools that follow the mouse over points and marks: nearest point, mark
// tips, cursor, dragging marks.
#include "chart/series/PlotToolsImage.h"

SURVEY_ENUM(TNearestToolStyle, hsNone, hsCircle, hsRectangle, hsDiamond);

// Marks the point of its series (or of any series) nearest to the mouse
// pointer with a shape and a line from the pointer.
class TNearestTool : public TPlotCustomToolSeries {
  SURVEY_CLASS(TNearestTool, TPlotCustomToolSeries)
public:
  explicit TNearestTool(TComponent* AOwner);
  ~TNearestTool() override;

  // Stored as the visibility of LinePen.
  bool DrawLine() const { return FLinePen->Visible(); }
  void SetDrawLine(bool Value) { FLinePen->SetVisible(Value); }
  bool FullRepaint() const { return FFullRepaint; }
  void SetFullRepaint(bool Value) { FFullRepaint = Value; }
  TChartPen* LinePen() const { return FLinePen.get(); }
  void SetLinePen(TChartPen* Value) { FLinePen->Assign(Value); }
  Integer Size() const { return FSize; }
  void SetSize(Integer Value) { ChangeIntegerField(FSize, Value); }
  TNearestToolStyle Style() const { return FStyle; }
  void SetStyle(TNearestToolStyle Value);

  // The point of Series nearest to (X, Y) on the screen, -1 when none (no
  // series, no visible range, every point outside the plot rectangle).
  // Distance is the rounded pixel distance, 10000 when none; of equal
  // distances the lower index wins.
  static Integer NearestPointIndex(TChartSeries* Series, Integer X, Integer Y, Integer& Distance);
  // Draws the marker (not-xor unless FullRepaint, so a second call erases it).
  void DrawMarker();
  void ReactToChartEvent(Integer Stage) override;
  void ReactToChartMouse(Integer Event, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  std::string ToolDescription() const override { return MsgNearestTool; }
  std::string EditorClassName() const override { return "TNearestToolEdit"; }

  TNotifyEvent OnChange;
  // The last mouse move.
  TPoint MousePoint{0, 0};
  Integer NearestDistance = 0;
  // A press closer than this (pixels) to the nearest point fires OnClickNearPoint.
  Integer ClickDistance = 0;
  Integer NearestIndex = -1;
  bool SearchAllSeries = false;
  TNotifyEvent OnSeriesChanged;
  TMouseEvent OnClickNearPoint;

  static void Publish(TPublisher<TNearestTool>& P);

private:
  std::unique_ptr<TChartPen> FLinePen;
  bool FFullRepaint = true;
  Integer FSize = 20;
  TNearestToolStyle FStyle = hsCircle;
};

SURVEY_ENUM(TMarkToolMouseAction, mtmMove, mtmClick);

class TMarksTipTool;
using TMarksTipGetText = TEvent<void(TMarksTipTool* Sender, std::string& Text)>;

// Shows the mark text of the point under the pointer as the chart's hint.
class TMarksTipTool : public TPlotCustomToolSeries {
  SURVEY_CLASS(TMarksTipTool, TPlotCustomToolSeries)
public:
  explicit TMarksTipTool(TComponent* AOwner);
  ~TMarksTipTool() override;

  // Switching the tool off takes its tip away.
  void SetActive(bool Value) override;
  void SetSeries(TChartSeries* Value) override;
  TMarkToolMouseAction MouseAction() const { return FMouseAction; }
  void SetMouseAction(TMarkToolMouseAction Value);
  // The application's hint pause: every hint of the program shares it.
  Integer MouseDelay() const;
  void SetMouseDelay(Integer Value);
  TSeriesMarksStyle Style() const { return FStyle; }
  void SetStyle(TSeriesMarksStyle Value) { FStyle = Value; }

  // The series of the last tip; null once that series left its chart or was freed.
  TChartSeries* TipSeries() const;
  Integer TipIndex = -1;
  TNotifyEvent OnCancelHint;
  TMarksTipGetText OnGetText;

  // The series' chart with a series, else the tool's chart.
  TCustomAxisPanel* TipChart() const;
  // Fires OnCancelHint, clears the chart's hint and hides a hint showing.
  void CancelTip();
  void ReactToChartMouse(Integer Event, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  std::string ToolDescription() const override { return MsgMarksTipTool; }
  std::string EditorClassName() const override { return "TMarksTipToolEdit"; }

  static void Publish(TPublisher<TMarksTipTool>& P);

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void SetTipSeries(TChartSeries* Value);
  bool OtherTipToolIn(TCustomAxisPanel* Chart) const;
  TMarkToolMouseAction FMouseAction = mtmMove;
  TSeriesMarksStyle FStyle = smsLabel;
  TChartSeries* FTipSeries = nullptr;
};

SURVEY_ENUM(TCursorToolStyle, cssHorizontal, cssVertical, cssBoth);

class TCursorTool;
// (sender, x and y pixels, x and y values, series, value index)
using TCursorToolChangeEvent = TEvent<void(TCursorTool* Sender, Integer X, Integer Y, Double XValue, Double YValue,
                                           TChartSeries* Series, Integer ValueIndex)>;
using TCursorToolGetAreaEvent = TEvent<void(TCursorTool* Sender, TRect& Area)>;

// A horizontal line, a vertical line or a cross-hair that the user drags or
// that follows the mouse, optionally snapping to the nearest point of its series.
class TCursorTool : public TPlotCustomToolSeries {
  SURVEY_CLASS(TCursorTool, TPlotCustomToolSeries)
public:
  explicit TCursorTool(TComponent* AOwner);

  Integer ClickTolerance() const { return FClickTolerance; }
  void SetClickTolerance(Integer Value) { FClickTolerance = Value; }
  bool FollowMouse() const { return FFollowMouse; }
  void SetFollowMouse(bool Value) { FFollowMouse = Value; }
  bool Snap() const { return FSnap; }
  void SetSnap(bool Value) { FSnap = Value; }
  TCursorToolStyle Style() const { return FStyle; }
  void SetStyle(TCursorToolStyle Value);
  bool UseSeriesZ() const { return FUseSeriesZ; }
  void SetUseSeriesZ(bool Value) { ChangeBooleanField(FUseSeriesZ, Value); }
  void SetSeries(TChartSeries* Value) override;

  TCursorToolChangeEvent OnChange, OnSnapChange;
  TCursorToolGetAreaEvent OnCursorArea;
  bool WholeChartArea = false;
  // 0 none, 1 dragging the horizontal line, 2 the vertical line, 3 both.
  Integer DragMode = 0;
  Integer SnapIndex = -1;
  Double XValue = 0, YValue = 0;
  // -1 while the cursor is not drawn.
  Integer XPixel = -1, YPixel = -1;
  bool DrawEllipse = false, DrawRectangle = false;
  Integer MarkSize = 10;
  Integer CurrentMarkSize = 0;
  bool MouseInside = false, WasInside = false;

  TRect CursorArea();
  bool IsInArea(Integer X, Integer Y);
  // 0 outside the area or away from the lines; 1 on the horizontal line, 2 on
  // the vertical one, 3 on both.
  Integer HitTest(Integer X, Integer Y);
  void SetValuesFromPixels(Integer X, Integer Y);
  void SyncPixels();
  // The index snapped to, -1 when none (no series, no Snap, no point).
  Integer SnapToSeries();
  // Draws in xor mode: a second call erases.
  void DrawCursor();
  virtual void CursorChanged(Integer ValueIndex);
  void ReactToChartEvent(Integer Stage) override;
  void ReactToChartMouse(Integer Event, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  std::string ToolDescription() const override { return MsgCursorTool; }
  std::string EditorClassName() const override { return "TCursorToolEditor"; }

  static void Publish(TPublisher<TCursorTool>& P);

private:
  void MapThroughDepth(Integer& X, Integer& Y);
  Integer FClickTolerance = 3;
  bool FFollowMouse = false, FSnap = false;
  TCursorToolStyle FStyle = cssBoth;
  bool FUseSeriesZ = false;
};

// Lets the user drag series marks to positions of their own.
class TDragMarksTool : public TPlotCustomToolSeries {
  SURVEY_CLASS(TDragMarksTool, TPlotCustomToolSeries)
public:
  explicit TDragMarksTool(TComponent* AOwner) : TPlotCustomToolSeries(AOwner) {}
  ~TDragMarksTool() override;

  TPoint LastDragPoint{0, 0};
  Integer DragMarkIndex = -1;
  // The series whose mark is dragged; null once it left its chart or was freed.
  TChartSeries* DragSeries() const;
  void SetSeries(TChartSeries* Value) override;

  void ReactToChartMouse(Integer Event, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  std::string ToolDescription() const override { return MsgDragMarksTool; }
  std::string EditorClassName() const override { return "TDragMarksToolEditor"; }

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void SetDragSeries(TChartSeries* Value);
  // The series with a mark under (X, Y) and that mark's index.
  TChartSeries* MarkAt(Integer X, Integer Y, Integer& Index);
  TChartSeries* FDragSeries = nullptr;
};

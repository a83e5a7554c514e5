#pragma once
// The chart tools and their registration: the picture background tool; the
// tools that follow the mouse over points and marks (nearest point, mark tips,
// cursor, dragging marks); the axis tools that mark values across the plot
// (colour line, colour band, grid band); the drawing tools (lines, annotations,
// rectangles). Transient marks that follow the mouse are drawn in an xor pen
// mode on the chart's screen, so that drawing them again erases them.
#include "chart/engine/PlotEngine.h"
#include "platform/classes/Collection.h"
#include "platform/controls/Controls.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Picture.h"

#include <memory>
#include <string>

// The tools' descriptions (library texts; translations replace them).
extern std::string MsgImageTool;
extern std::string MsgNearestTool;
extern std::string MsgMarksTipTool;
extern std::string MsgCursorTool;
extern std::string MsgDragMarksTool;
extern std::string MsgColorLineTool;
extern std::string MsgColorBandTool;
extern std::string MsgGridBandTool;
extern std::string MsgDrawLineTool;
extern std::string MsgAnnotationTool;
extern std::string MsgRectangleTool;
extern std::string MsgAxisArrowTool;
extern std::string MsgAxisScrollTool;
extern std::string MsgRotateTool;
extern std::string MsgSeriesAnimationTool;
extern std::string MsgClipSeriesTool;

class TChartImageTool : public TPlotCustomToolSeries {
  SURVEY_CLASS(TChartImageTool, TPlotCustomToolSeries)
public:
  explicit TChartImageTool(TComponent* AOwner);
  ~TChartImageTool() override;

  TPicture* Picture() const { return FPicture.get(); }
  // Copies Value into the tool's picture (null empties it).
  void SetPicture(TPicture* Value) { FPicture->Assign(Value); }
  void SetSeries(TChartSeries* Value) override;

  // Paints at stage 1 (stage 4 with LateDrawing).
  void ReactToChartEvent(Integer Stage) override;
  // Reports mouse actions strictly inside PictureRect; never consumes them.
  void ReactToChartMouse(Integer Event, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  std::string ToolDescription() const override { return MsgImageTool; }
  std::string EditorClassName() const override { return "TChartImageToolEditor"; }

  // Value to pixel inside the picture, and chart pixel to value; 0 without a series.
  Double XValueToImagePixel(Double Value) const;
  Double YValueToImagePixel(Double Value) const;
  Double XPixelToValue(Double Pixel) const;
  Double YPixelToValue(Double Pixel) const;

  bool VertInverted = false;
  bool HorizInverted = false;
  bool BufferMetafile = false;
  // The rectangle of the last painting, in chart pixels (zero at creation).
  TRect PictureRect{0, 0, 0, 0};
  std::string ImageTag;
  bool FixedVertPixels = false;
  bool FixedHorizPixels = false;
  // Degrees; 0 draws without rotation.
  Double Angle = 0;
  Integer FixedTopPixel = 0, FixedBottomPixel = 0, FixedLeftPixel = 0, FixedRightPixel = 0;
  // Scratch bitmap (24 bits) of the buffered metafile.
  TBitmap* WorkBitmap() const { return FWorkBitmap.get(); }
  // Percent 0..100 of the background showing through the picture.
  Integer Transparency = 0;

  TNotifyEvent OnImageMouseUp, OnSizeChanged, OnAfterDrawResized, OnBeforeDrawResized, OnBeforeDrawImage,
      OnAfterDrawImage;
  TMouseEvent OnImageMouseDown, OnImageMouseMove;

  static void Publish(TPublisher<TChartImageTool>& P);

private:
  TRect ComputeRect();
  void ApplyRotation();
  void BufferTheMetafile(bool SizeChanged);
  void Paint();
  void DrawGraphic(const TRect& Rect, TGraphic* Graphic);
  std::unique_ptr<TPicture> FPicture;
  std::unique_ptr<TBitmap> FWorkBitmap;
  // What the work bitmap holds: the picture rectangle it was played for and
  // the part of it the bitmap covers (chart pixels).
  TRect FBufferedPicture{0, 0, 0, 0}, FBufferedPart{0, 0, 0, 0};
  // The part of the picture the buffer covers: in 2-D only what the plot
  // shows (a deep zoom makes the whole picture far larger than the screen).
  TRect BufferedPart() const;
  // Where the buffer is drawn: its part, turned as the picture rectangle is.
  TRect BufferTarget() const;
};

// =====================================================================================
// Tools that follow the mouse over points and marks (PlotToolsPoints.cpp)
// =====================================================================================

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

// =====================================================================================
// Axis tools: colour line, colour band, grid band (PlotToolsAxis.cpp)
// =====================================================================================

SURVEY_ENUM(TColorLineStyle, clCustom, clMaximum, clCenter, clMinimum);

// A line across the plot at a value of its axis, dragged with the left button.
// Drawing never changes Value: a line outside the axis' visible range is drawn
// at the nearer end while Value keeps what the user or the program set.
class TColorLineTool : public TPlotCustomToolAxis {
  SURVEY_CLASS(TColorLineTool, TPlotCustomToolAxis)
public:
  explicit TColorLineTool(TComponent* AOwner);

  bool AllowDrag() const { return FAllowDrag; }
  void SetAllowDrag(bool Value) { FAllowDrag = Value; }
  bool DragRepaint() const { return FDragRepaint; }
  void SetDragRepaint(bool Value) { FDragRepaint = Value; }
  bool Draw3D() const { return FDraw3D; }
  void SetDraw3D(bool Value) { ChangeBooleanField(FDraw3D, Value); }
  bool DrawBehind() const { return FDrawBehind; }
  void SetDrawBehind(bool Value) { ChangeBooleanField(FDrawBehind, Value); }
  bool NoLimitDrag() const { return FNoLimitDrag; }
  void SetNoLimitDrag(bool Value) { FNoLimitDrag = Value; }
  TColorLineStyle Style() const { return FStyle; }
  void SetStyle(TColorLineStyle Value);
  Double Value() const { return FValue; }
  // Outside loading the style becomes clCustom; during a drag without
  // DragRepaint the value is only stored.
  void SetValue(Double Value);
  TNotifyEvent OnBeginDragLine, OnDragLine, OnEndDragLine;

  bool IsDragging = false;
  // The chart to draw on instead of ParentChart (the band's edge lines have none).
  TCustomAxisPanel* HostChart = nullptr;
  // Fired when a drag ends, before OnEndDragLine.
  TNotifyEvent OnDragDone;
  Double LowerLimit = 0, UpperLimit = 0;
  bool UseLimits = false;

  TCustomAxisPanel* DrawingChart() const { return HostChart ? HostChart : FParentChart; }
  // The axis' maximum, minimum or centre for those styles, else Value.
  Double EffectiveValue() const;
  // V kept within the values at the axis' two end pixels.
  Double LimitToAxisRange(Double V) const;
  bool IsNearLine(Integer X, Integer Y) const;
  // One pass of the line with Pen, at the position the line is shown at.
  void DrawColorLine(bool Behind);
  virtual void DragFinished();
  void TakeSettingsFrom(TPersistent* Source) override;
  void ReactToChartEvent(Integer Stage) override;
  void ReactToChartMouse(Integer Event, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  std::string ToolDescription() const override { return MsgColorLineTool; }
  std::string EditorClassName() const override { return "TColorLineToolEditor"; }

  static void Publish(TPublisher<TColorLineTool>& P);

protected:
  // The pixel of the effective value, limited to the axis while the line can be dragged.
  Integer ShownPixel() const;
  void DrawLinePass(bool Behind, Integer P);

private:
  bool FAllowDrag = true, FDragRepaint = false, FDraw3D = true, FDrawBehind = false, FNoLimitDrag = false;
  TColorLineStyle FStyle = clCustom;
  Double FValue = 0;
  // Where the line was drawn last, so that a drag's xor pass erases exactly it.
  Integer FDrawnPixel = 0;
};

// Fills the stretch of the plot between two values of its axis, optionally
// with draggable edge lines.
class TColorBandTool : public TPlotCustomToolAxis {
  SURVEY_CLASS(TColorBandTool, TPlotCustomToolAxis)
public:
  explicit TColorBandTool(TComponent* AOwner);
  ~TColorBandTool() override;

  void SetAxis(TChartAxis* Value) override;
  void AxisFreed() override;
  void SetParentChart(TCustomAxisPanel* Value) override;
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { ChangeColorField(FColor, Value); }
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value) { FCursor = Value; }
  bool DrawBehind() const { return FDrawBehind; }
  void SetDrawBehind(bool Value) { ChangeBooleanField(FDrawBehind, Value); }
  bool DrawBehindAxes() const { return FDrawBehindAxes; }
  void SetDrawBehindAxes(bool Value) { ChangeBooleanField(FDrawBehindAxes, Value); }
  TChartPen* StartLinePen() const { return FStartLine->Pen(); }
  void SetStartLinePen(TChartPen* Value) { FStartLine->SetPen(Value); }
  TChartPen* EndLinePen() const { return FEndLine->Pen(); }
  void SetEndLinePen(TChartPen* Value) { FEndLine->SetPen(Value); }
  Double StartValue() const { return FStartValue; }
  void SetStartValue(Double Value);
  Double EndValue() const { return FEndValue; }
  void SetEndValue(Double Value);
  TPlotGradient* Gradient() const { return FGradient.get(); }
  void SetGradient(TPlotGradient* Value) { FGradient->Assign(Value); }
  bool ResizeStart() const { return FStartLine->Active(); }
  void SetResizeStart(bool Value);
  bool ResizeEnd() const { return FEndLine->Active(); }
  void SetResizeEnd(bool Value);
  TPlotTransparency Transparency() const { return FTransparency; }
  void SetTransparency(TPlotTransparency Value);
  TMouseEvent OnClick;
  TNotifyEvent OnBandMouseUp;

  // The edge lines (owned, never in a chart's tool list).
  TColorLineTool* StartLine() const { return FStartLine.get(); }
  TColorLineTool* EndLine() const { return FEndLine.get(); }
  // The band in chart pixels; (0, 0, 0, 0) when it lies outside the axis range.
  TRect BandRect();
  // The chart's depth when drawn behind, else 0.
  Integer BandDepth() const;
  bool IsInsideBand(Integer X, Integer Y);
  void DrawBand();
  void SyncEdgeLines();
  void ReactToChartEvent(Integer Stage) override;
  void ReactToChartMouse(Integer Event, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  std::string ToolDescription() const override { return MsgColorBandTool; }
  std::string EditorClassName() const override { return "TColorBandToolEditor"; }

  static void Publish(TPublisher<TColorBandTool>& P);

protected:
  void Loaded() override;

private:
  std::unique_ptr<TColorLineTool> NewEdgeLine();
  void EdgeLineDragged(TObject* Sender);
  void EdgeLineDropped(TObject* Sender);
  void TakeEdgeValue(TColorLineTool* Line);
  std::unique_ptr<TColorLineTool> FStartLine, FEndLine;
  std::unique_ptr<TPlotGradient> FGradient;
  TColor FColor = clWhite;
  TCursor FCursor = crDefault;
  bool FDrawBehind = true, FDrawBehindAxes = false;
  Double FStartValue = 0, FEndValue = 0;
  TPlotTransparency FTransparency = 0;
};

// One of the two alternating fills of a grid band.
class TGridBandBrush : public TChartBrush {
  SURVEY_CLASS(TGridBandBrush, TChartBrush)
public:
  explicit TGridBandBrush(TNotifyEvent ChangeHandler = nullptr);
  ~TGridBandBrush() override;
  // clNone: the chart's back-wall colour shows behind a hatch.
  TColor BackColor() const { return FBackColor; }
  void SetBackColor(TColor Value);
  TPlotGradient* Gradient() const { return FGradient.get(); }
  void SetGradient(TPlotGradient* Value) { FGradient->Assign(Value); }
  TPlotTransparency Transparency() const { return FTransparency; }
  void SetTransparency(TPlotTransparency Value);
  void Assign(TPersistent* Source) override;
  static void Publish(TPublisher<TGridBandBrush>& P);

private:
  void Notify();
  TColor FBackColor = clNone;
  std::unique_ptr<TPlotGradient> FGradient;
  TPlotTransparency FTransparency = 0;
};

// Fills the stripes between the grid lines of its axis with two alternating
// brushes, drawn by the axis just before its grid.
class TGridBandTool : public TPlotCustomToolAxis {
  SURVEY_CLASS(TGridBandTool, TPlotCustomToolAxis)
public:
  explicit TGridBandTool(TComponent* AOwner);
  ~TGridBandTool() override;

  void SetAxis(TChartAxis* Value) override;
  void AxisFreed() override;
  TGridBandBrush* Band1() const { return FBand1.get(); }
  void SetBand1(TGridBandBrush* Value) { FBand1->Assign(Value); }
  TGridBandBrush* Band2() const { return FBand2.get(); }
  void SetBand2(TGridBandBrush* Value) { FBand2->Assign(Value); }

  // The axis' before-grid hook (Sender is the axis).
  void DrawBands(TObject* Sender);
  std::string ToolDescription() const override { return MsgGridBandTool; }
  std::string EditorClassName() const override { return "TGridBandToolEdit"; }

  static void Publish(TPublisher<TGridBandTool>& P);

private:
  void DrawOneBand(TGridBandBrush* Band, TPlotBlend* Blend, Integer P1, Integer P2);
  void Unhook();
  std::unique_ptr<TGridBandBrush> FBand1, FBand2;
};

// =====================================================================================
// Drawing tools: lines, annotations, rectangles (PlotToolsDraw.cpp)
// =====================================================================================

SURVEY_ENUM(TDrawLineStyle, dlLine, dlHorizParallel, dlVertParallel);

class TDrawLineTool;

// One line of a draw-line tool, in the values of the tool's axes.
class TDrawLine : public TCollectionItem {
  SURVEY_CLASS(TDrawLine, TCollectionItem)
public:
  explicit TDrawLine(TCollection* Collection);
  ~TDrawLine() override;

  // The line's own pen, created on first read as a copy of the tool's pen.
  TChartPen* Pen();
  TChartPen* PenIfAny() const { return FPen.get(); }
  // Null frees the own pen (the tool's pen draws the line again).
  void SetPen(TChartPen* Value);
  bool IsPenStored() const { return FPen != nullptr; }
  TDrawLineStyle Style() const { return FStyle; }
  void SetStyle(TDrawLineStyle Value);
  Double X0() const { return FX0; }
  void SetX0(Double Value) { ChangeCoordinate(FX0, Value); }
  Double Y0() const { return FY0; }
  void SetY0(Double Value) { ChangeCoordinate(FY0, Value); }
  Double X1() const { return FX1; }
  void SetX1(Double Value) { ChangeCoordinate(FX1, Value); }
  Double Y1() const { return FY1; }
  void SetY1(Double Value) { ChangeCoordinate(FY1, Value); }

  // The tool the line belongs to (the collection's owner), null outside one.
  TDrawLineTool* Tool() const;
  // Screen points of the line's ends through the tool's axes.
  TPoint StartHandle() const;
  TPoint EndHandle() const;
  // Copies points, style and own pen from another line; other kinds are refused.
  void Assign(TPersistent* Source) override;
  void TakeSettingsFrom(TPersistent* Source) { Assign(Source); }
  static void Publish(TPublisher<TDrawLine>& P);

private:
  void ChangeCoordinate(Double& Field, Double Value);
  std::unique_ptr<TChartPen> FPen;
  TDrawLineStyle FStyle = dlLine;
  Double FX0 = 0, FY0 = 0, FX1 = 0, FY1 = 0;
};

class TDrawLines : public TOwnedCollection {
  SURVEY_CLASS(TDrawLines, TOwnedCollection)
public:
  explicit TDrawLines(TDrawLineTool* Tool);
  TDrawLineTool* Tool() const { return FTool; }
  // ERangeError outside 0..Count-1.
  TDrawLine* LineAt(Integer Index) const;
  TDrawLine* AddLine() { return static_cast<TDrawLine*>(Add()); }

private:
  TDrawLineTool* FTool;
};

using TDrawLineSelecting = TEvent<void(TDrawLineTool* Sender, TDrawLine* Line, bool& AllowSelect)>;

// Draws straight lines (or pairs of parallel lines) with the mouse, selects
// them and drags them whole or by either end.
class TDrawLineTool : public TPlotCustomToolSeries {
  SURVEY_CLASS(TDrawLineTool, TPlotCustomToolSeries)
public:
  explicit TDrawLineTool(TComponent* AOwner);
  ~TDrawLineTool() override;

  TMouseButton Button() const { return FButton; }
  void SetButton(TMouseButton Value) { FButton = Value; }
  Integer ClickTolerance() const { return FClickTolerance; }
  void SetClickTolerance(Integer Value) { FClickTolerance = Value; }
  bool EnableDraw() const { return FEnableDraw; }
  void SetEnableDraw(bool Value) { FEnableDraw = Value; }
  bool EnableSelect() const { return FEnableSelect; }
  void SetEnableSelect(bool Value);
  TDrawLines* Lines() const { return FLines.get(); }
  void SetLines(TDrawLines* Value) { FLines->Assign(Value); }
  bool SelectNewLines() const { return FSelectNewLines; }
  void SetSelectNewLines(bool Value) { FSelectNewLines = Value; }
  TNotifyEvent OnDraggedLine, OnDragLine, OnNewLine, OnSelect;
  TDrawLineSelecting OnSelecting;

  bool DrawingNewLine = false;
  bool LineDragged = false;
  TPoint DragStartPoint{0, 0};
  // 0 none, 1 the start point, 2 the end point, 3 the whole line.
  Integer DragPart = 0;
  TPoint FromPoint{0, 0}, ToPoint{0, 0};

  TDrawLine* SelectedLine() const { return FSelectedLine; }
  void SetSelectedLine(TDrawLine* Value);
  // Screen point of a data point, and back, through the tool's axes.
  TPoint AxisPoint(Double X, Double Y) const;
  void PointToValues(TPoint P, Double& X, Double& Y) const;
  // The first line hit at Part (0 the line, 1 its start handle, 2 its end
  // handle), the selected line tried first; null when none.
  TDrawLine* LineAt(Integer X, Integer Y, Integer Tolerance, Integer Part);
  TDrawLine* AnyLineAt(Integer X, Integer Y);
  virtual void ClipDrawing();
  void DrawRubberLine();
  void ReactToChartEvent(Integer Stage) override;
  void ReactToChartMouse(Integer Event, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  std::string ToolDescription() const override { return MsgDrawLineTool; }
  std::string EditorClassName() const override { return "TDrawLineEdit"; }

  static void Publish(TPublisher<TDrawLineTool>& P);

private:
  friend class TDrawLine;
  void DrawLineShape(TPoint From, TPoint To, TDrawLineStyle Style);
  void DrawHandles(TDrawLine* Line);
  bool LineHit(TDrawLine* Line, TPoint P, Integer Tolerance, Integer Part);
  void MouseDown(Integer X, Integer Y);
  void MouseMoved(Integer X, Integer Y);
  void MouseUp();
  TMouseButton FButton = mbLeft;
  Integer FClickTolerance = 0;
  bool FEnableDraw = true, FEnableSelect = true, FSelectNewLines = true;
  std::unique_ptr<TDrawLines> FLines;
  TDrawLine* FSelectedLine = nullptr;
};

// A positioned framed box with its properties published.
class TPlotShapePosition : public TPlotCustomShapePosition {
  SURVEY_CLASS(TPlotShapePosition, TPlotCustomShapePosition)
public:
  explicit TPlotShapePosition(TCustomPlotPanel* Panel = nullptr) : TPlotCustomShapePosition(Panel) {}
  static void Publish(TPublisher<TPlotShapePosition>& P);
};

// The line from an annotation to the point it points at.
class TAnnotationCallout : public TCallout {
  SURVEY_CLASS(TAnnotationCallout, TCallout)
public:
  TAnnotationCallout();
  Integer XPosition() const { return FXPosition; }
  void SetXPosition(Integer Value);
  Integer YPosition() const { return FYPosition; }
  void SetYPosition(Integer Value);
  Integer ZPosition() const { return FZPosition; }
  void SetZPosition(Integer Value);
  void TakeSettingsFrom(TPersistent* Source) override;
  static void Publish(TPublisher<TAnnotationCallout>& P);

private:
  void ChangePosition(Integer& Field, Integer Value);
  Integer FXPosition = 0, FYPosition = 0, FZPosition = 0;
};

SURVEY_ENUM(TAnnotationPosition, ppLeftTop, ppLeftBottom, ppRightTop, ppRightBottom);
using TAnnotationClick =
    TEvent<void(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y)>;

// A framed multi-line text at a corner of the chart or at a position of its
// own, with an optional callout line to a point.
class TAnnotationTool : public TPlotCustomTool {
  SURVEY_CLASS(TAnnotationTool, TPlotCustomTool)
public:
  explicit TAnnotationTool(TComponent* AOwner);
  ~TAnnotationTool() override;

  void SetParentChart(TCustomAxisPanel* Value) override;
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value) { ChangeBooleanField(FAutoSize, Value); }
  TAnnotationCallout* Callout() const { return FCallout.get(); }
  void SetCallout(TAnnotationCallout* Value) { FCallout->TakeSettingsFrom(Value); }
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value) { FCursor = Value; }
  TAnnotationPosition Position() const { return FPosition; }
  void SetPosition(TAnnotationPosition Value);
  TPlotUnits PositionUnits() const { return FPositionUnits; }
  void SetPositionUnits(TPlotUnits Value);
  TPlotShapePosition* Shape() const { return FShape.get(); }
  void SetShape(TPlotShapePosition* Value) { FShape->TakeSettingsFrom(Value); }
  const std::string& Text() const { return FText; }
  void SetText(const std::string& Value) { ChangeStringField(FText, Value); }
  TAlignment TextAlignment() const { return FTextAlignment; }
  void SetTextAlignment(TAlignment Value);
  // Setting a size switches AutoSize off.
  Integer Height() const { return FShape->ShapeHeight(); }
  void SetHeight(Integer Value);
  Integer Width() const { return FShape->ShapeWidth(); }
  void SetWidth(Integer Value);
  bool IsSizeStored() const { return !FAutoSize; }
  // Setting a position makes the shape's position custom.
  Integer Left() const { return FShape->Left(); }
  void SetLeft(Integer Value) { FShape->SetLeft(Value); }
  Integer Top() const { return FShape->Top(); }
  void SetTop(Integer Value) { FShape->SetTop(Value); }
  TAnnotationClick OnClick;

  // The text drawn ("" is drawn as a blank).
  virtual std::string AnnotationText() const { return FText; }
  // The box in chart pixels and the text's anchor.
  TRect CalcBox(TPoint& Anchor);
  TRect CalcBox() {
    TPoint Anchor;
    return CalcBox(Anchor);
  }
  bool IsOverBox(Integer X, Integer Y);
  void DrawAnnotation();
  void ReactToChartEvent(Integer Stage) override;
  void ReactToChartMouse(Integer Event, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  std::string ToolDescription() const override { return MsgAnnotationTool; }
  std::string EditorClassName() const override { return "TAnnotationToolEdit"; }

  static void Publish(TPublisher<TAnnotationTool>& P);

protected:
  std::unique_ptr<TPlotShapePosition> FShape;
  std::unique_ptr<TAnnotationCallout> FCallout;
  bool FAutoSize = true;
  TCursor FCursor = crDefault;
  TAnnotationPosition FPosition = ppLeftTop;
  TPlotUnits FPositionUnits = muPixels;
  std::string FText;
  TAlignment FTextAlignment = taLeftJustify;
};

// An annotation box that the user moves and resizes with the mouse.
class TRectangleTool : public TAnnotationTool {
  SURVEY_CLASS(TRectangleTool, TAnnotationTool)
public:
  explicit TRectangleTool(TComponent* AOwner);

  TNotifyEvent OnDragged, OnDragging, OnResized, OnResizing;
  TPoint GrabOffset{0, 0};
  // -1 none, 0 left, 1 top, 2 right, 3 bottom.
  Integer ResizeEdge = -1;
  bool DraggingBox = false;
  bool BoxMoved = false;

  // The edge under (X, Y) inside the box, -1 when none.
  Integer EdgeAt(Integer X, Integer Y);
  void ReactToChartMouse(Integer Event, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  std::string ToolDescription() const override { return MsgRectangleTool; }

  static void Publish(TPublisher<TRectangleTool>& P);
};

// =====================================================================================
// Tools that change what the chart shows: axis arrows, axis scrolling,
// rotation, series animation, clipping a series (PlotToolsView.cpp)
// =====================================================================================

SURVEY_ENUM(TAxisArrowToolPosition, aaStart, aaEnd, aaBoth);
using TAxisArrowClickEvent = TEvent<void(TObject* Sender, bool AtStart)>;

// Arrows at the ends of an axis; a click on one scrolls the axis by a part of its range.
class TAxisArrowTool : public TPlotCustomToolAxis {
  SURVEY_CLASS(TAxisArrowTool, TPlotCustomToolAxis)
public:
  explicit TAxisArrowTool(TComponent* AOwner) : TPlotCustomToolAxis(AOwner) {}

  Integer HeadWidth() const { return FHeadWidth; }
  void SetHeadWidth(Integer Value) { ChangeIntegerField(FHeadWidth, Value); }
  Integer Length() const { return FLength; }
  void SetLength(Integer Value) { ChangeIntegerField(FLength, Value); }
  TAxisArrowToolPosition Position() const { return FPosition; }
  void SetPosition(TAxisArrowToolPosition Value);
  bool ScrollInverted() const { return FScrollInverted; }
  void SetScrollInverted(bool Value) { FScrollInverted = Value; }
  Integer ScrollPercent() const { return FScrollPercent; }
  void SetScrollPercent(Integer Value) { FScrollPercent = Value; }
  Integer SizePercent() const { return FSizePercent; }
  void SetSizePercent(Integer Value) { ChangeIntegerField(FSizePercent, Value); }
  TAxisArrowClickEvent OnClick;

  // 0 the start arrow, 1 the end arrow, -1 none.
  Integer ArrowAt(Integer X, Integer Y) const;
  // Shifts the axis (and the opposite one its series share) unless the chart refuses.
  void ScrollAxis(Double Delta);
  void ReactToChartEvent(Integer Stage) override;
  void ReactToChartMouse(Integer Event, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  std::string ToolDescription() const override { return MsgAxisArrowTool; }
  std::string EditorClassName() const override { return "TAxisArrowToolEditor"; }

  static void Publish(TPublisher<TAxisArrowTool>& P);

private:
  Integer FHeadWidth = 8, FLength = 16;
  TAxisArrowToolPosition FPosition = aaBoth;
  bool FScrollInverted = false;
  Integer FScrollPercent = 10, FSizePercent = 50;
};

// Dragging along an axis line scrolls that axis and the axes sharing its series.
class TAxisScrollTool : public TPlotCustomToolAxis {
  SURVEY_CLASS(TAxisScrollTool, TPlotCustomToolAxis)
public:
  explicit TAxisScrollTool(TComponent* AOwner) : TPlotCustomToolAxis(AOwner) {}

  bool ScrollInverted() const { return FScrollInverted; }
  void SetScrollInverted(bool Value) { FScrollInverted = Value; }
  TPoint LastScrollPoint{0, 0};
  // The axis being dragged; null when idle (or once it left the chart).
  TChartAxis* ScrollingAxis() const;

  void ReactToChartMouse(Integer Event, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  std::string ToolDescription() const override { return MsgAxisScrollTool; }

  static void Publish(TPublisher<TAxisScrollTool>& P);

private:
  TChartAxis* AxisUnder(Integer X, Integer Y) const;
  bool FScrollInverted = false;
  TChartAxis* FScrollingAxis = nullptr;
};

SURVEY_ENUM(TRotateToolStyles, rsAll, rsRotation, rsElevation);

// Dragging rotates and tilts the chart in 3-D, optionally showing only a wire box meanwhile.
class TRotateTool : public TPlotCustomTool {
  SURVEY_CLASS(TRotateTool, TPlotCustomTool)
public:
  explicit TRotateTool(TComponent* AOwner);
  ~TRotateTool() override;

  TMouseButton Button() const { return FButton; }
  void SetButton(TMouseButton Value) { FButton = Value; }
  bool Inverted() const { return FInverted; }
  void SetInverted(bool Value) { FInverted = Value; }
  TRotateToolStyles Style() const { return FStyle; }
  void SetStyle(TRotateToolStyles Value) { FStyle = Value; }
  // A drag in progress ends when the tool is switched off or leaves its chart.
  void SetActive(bool Value) override;
  void SetParentChart(TCustomAxisPanel* Value) override;
  TNotifyEvent OnRotate;

  TPoint LastRotatePoint{0, 0};
  bool Rotating = false;
  bool FirstRotateMove = false;
  bool SavedAutoRepaint = true;

  // Angle + Step folded into 0..360.
  static Double RotationStep(Double Angle, Double Step);
  // Angle + Step held within 270..360 (an increase capped at 360, a decrease floored at 270).
  static Double ElevationStep(Double Angle, Double Step);
  void ReactToChartMouse(Integer Event, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  std::string ToolDescription() const override { return MsgRotateTool; }
  std::string EditorClassName() const override { return "TRotateToolEditor"; }

  static void Publish(TPublisher<TRotateTool>& P);

private:
  void DrawWireBox();
  void EndRotation();
  TMouseButton FButton = mbLeft;
  bool FInverted = false;
  TRotateToolStyles FStyle = rsAll;
  bool FBoxShown = false;
};

SURVEY_ENUM(TSeriesAnimationLoop, salNo, salOneWay, salCircular);
class TSeriesAnimationTool;
using TSeriesAnimationStep = TEvent<void(TSeriesAnimationTool* Sender, Integer Step)>;

// Animates the main values of its series from a start value to their real values.
class TSeriesAnimationTool : public TPlotCustomToolSeries {
  SURVEY_CLASS(TSeriesAnimationTool, TPlotCustomToolSeries)
public:
  explicit TSeriesAnimationTool(TComponent* AOwner) : TPlotCustomToolSeries(AOwner) {}
  ~TSeriesAnimationTool() override;

  Integer DrawEvery() const { return FDrawEvery; }
  void SetDrawEvery(Integer Value) { FDrawEvery = Value; }
  TSeriesAnimationLoop Loop() const { return FLoop; }
  void SetLoop(TSeriesAnimationLoop Value) { FLoop = Value; }
  bool StartAtMin() const { return FStartAtMin; }
  void SetStartAtMin(bool Value) { FStartAtMin = Value; }
  Double StartValue() const { return FStartValue; }
  void SetStartValue(Double Value) { FStartValue = Value; }
  Integer Steps() const { return FSteps; }
  void SetSteps(Integer Value) { FSteps = Value; }
  TSeriesAnimationStep OnStep;

  // The real values while a run lasts (null when idle).
  std::unique_ptr<TChartSeries> ValueCopy;
  // True when idle; setting it stops a run at its next step.
  bool AnimationStopped = true;

  // Runs the animation (pumping messages between steps). The real values
  // come back however the run ends; it stops when the series is freed or
  // its points change, and when the program ends.
  virtual void Execute();
  std::string ToolDescription() const override { return MsgSeriesAnimationTool; }
  std::string EditorClassName() const override { return "TSeriesAnimToolEditor"; }

  static void Publish(TPublisher<TSeriesAnimationTool>& P);

private:
  // False once the run must stop (series gone, points changed, program ending).
  bool StillValid(TChartSeries* Series, Integer Count) const;
  void AnimatePass(bool Forward, TChartSeries* Series, Integer Count);
  void Refresh(TChartSeries* Series);
  void RestoreValues(TChartSeries* Series);
  Integer FDrawEvery = 0;
  TSeriesAnimationLoop FLoop = salNo;
  bool FStartAtMin = true;
  Double FStartValue = 0;
  Integer FSteps = 100;
};

// Clips the drawing of its series to the rectangle of the series' axes.
class TClipSeriesTool : public TPlotCustomToolSeries {
  SURVEY_CLASS(TClipSeriesTool, TPlotCustomToolSeries)
public:
  explicit TClipSeriesTool(TComponent* AOwner) : TPlotCustomToolSeries(AOwner) {}
  ~TClipSeriesTool() override;

  void SetSeries(TChartSeries* Value) override;
  bool ClipApplied = false;
  // The series' drawing hooks.
  void BeginClip(TObject* Sender);
  void EndClip(TObject* Sender);
  std::string ToolDescription() const override { return MsgClipSeriesTool; }

private:
  void Unhook();
  // The device's clip region found at BeginClip, put back at EndClip.
  HRGN FSavedRegion = nullptr;
  bool FHadRegion = false;
};

// Enters the tools of this library into RegisteredToolTypes and the class
// registry (repeated calls add nothing).
void RegisterPlotToolsClasses();

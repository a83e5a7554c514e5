#pragma once
// Drawing tools: lines, annotations, rectangles.
#include "chart/series/PlotToolsImage.h"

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

// Tools with which the user adds drawings and text to a chart: lines drawn
// with the mouse, annotations and rectangles.
#include "chart/series/PlotTools.h"

#include "chart/series/PlotToolsInternal.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/RtlMath.h"
#include "platform/rtl/ScopeGuard.h"

#include <algorithm>
#include <cmath>

// Lets the user draw, select and reshape lines with the mouse, and shows text boxes that can carry
// a callout or be dragged and resized. The line tool keeps each line's ends as axis values, turns
// them into pixels to paint or hit-test, and turns pixels back into values when the button is
// released. While the button is down it only inverts a temporary line on the screen, so each pass
// must be matched by a second one at the same place. The annotation computes its box afresh for
// each drawing and each hit test, and the rectangle tool builds on that box by writing new edges
// into the shape's bounds. Chart stage 0 paints; mouse events 0, 1 and 2 are press, move and
// release.
std::string MsgDrawLineTool = "Draw Line";
std::string MsgAnnotationTool = "Annotation";
std::string MsgRectangleTool = "Rectangle";

using plot_tools::InsideInclusive;
using plot_tools::ScreenCanvas;

// =====================================================================================
// TDrawLine, TDrawLines
// =====================================================================================

TDrawLine::TDrawLine(TCollection* Collection) : TCollectionItem(Collection) {}

// A selected line that is deleted clears the tool's selection, because painting and dragging would
// otherwise follow a dangling pointer.
TDrawLine::~TDrawLine() {
  if (TDrawLineTool* T = Tool(); T && T->FSelectedLine == this) T->FSelectedLine = nullptr;
}

// Null for a line that belongs to no collection or to one of another kind, so callers have to test
// the result before using it.
TDrawLineTool* TDrawLine::Tool() const {
  auto* Lines = dynamic_cast<TDrawLines*>(Collection());
  return Lines ? Lines->Tool() : nullptr;
}

// The line's own pen is created on first use as a copy of the tool's pen, and from then on later
// changes to the tool's pen no longer reach this line. Code that only wants to draw should use
// PenIfAny, which leaves a line without its own pen as it is.
TChartPen* TDrawLine::Pen() {
  if (!FPen) {
    TDrawLineTool* T = Tool();
    FPen = std::make_unique<TChartPen>(T ? TNotifyEvent(T, &TCustomChartElement::OwnedStyleChanged) : nullptr);
    if (T) FPen->Assign(T->Pen());
  }
  return FPen.get();
}

void TDrawLine::SetPen(TChartPen* Value) {
  if (Value) {
    Pen()->Assign(Value);
    return;
  }
  // Null drops the line's own pen, so the line is painted with the tool's pen again.
  FPen.reset();
  if (TDrawLineTool* T = Tool()) T->RepaintParent();
}

void TDrawLine::SetStyle(TDrawLineStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  if (TDrawLineTool* T = Tool()) T->RepaintParent();
}

// A line without a tool has nothing to repaint, so the value is simply stored.
void TDrawLine::ChangeCoordinate(Double& Field, Double Value) {
  if (TDrawLineTool* T = Tool()) T->ChangeDoubleField(Field, Value);
  else Field = Value;
}

// The pixel position is worked out from the axis values on each call, so the handle follows the
// axes when they scroll or zoom. Without a tool it is (0, 0).
TPoint TDrawLine::StartHandle() const {
  TDrawLineTool* T = Tool();
  return T ? T->AxisPoint(FX0, FY0) : TPoint{0, 0};
}

TPoint TDrawLine::EndHandle() const {
  TDrawLineTool* T = Tool();
  return T ? T->AxisPoint(FX1, FY1) : TPoint{0, 0};
}

void TDrawLine::Assign(TPersistent* Source) {
  auto* Other = dynamic_cast<TDrawLine*>(Source);
  if (!Other) {
    TCollectionItem::Assign(Source);
    return;
  }
  // The fields are copied directly rather than through the setters, and one repaint at the end
  // covers them all.
  FX0 = Other->FX0;
  FY0 = Other->FY0;
  FX1 = Other->FX1;
  FY1 = Other->FY1;
  FStyle = Other->FStyle;
  // A source without its own pen leaves this line without one too, so that both go on using their
  // tool's pen.
  if (Other->FPen) Pen()->Assign(Other->FPen.get());
  else FPen.reset();
  if (TDrawLineTool* T = Tool()) T->RepaintParent();
}

void TDrawLine::Publish(TPublisher<TDrawLine>& P) {
  P.Property("Pen", &TDrawLine::Pen, &TDrawLine::SetPen).Stored(&TDrawLine::IsPenStored);
  P.Property("Style", &TDrawLine::Style, &TDrawLine::SetStyle).Default(dlLine);
  P.Property("X0", &TDrawLine::X0, &TDrawLine::SetX0);
  P.Property("Y0", &TDrawLine::Y0, &TDrawLine::SetY0);
  P.Property("X1", &TDrawLine::X1, &TDrawLine::SetX1);
  P.Property("Y1", &TDrawLine::Y1, &TDrawLine::SetY1);
}

TDrawLines::TDrawLines(TDrawLineTool* Tool) : TOwnedCollection(Tool, TDrawLine::StaticClass()), FTool(Tool) {}

// Throws ERangeError for an index outside the list; an empty list accepts none. The cast rests on
// the collection having been created with TDrawLine as its item class.
TDrawLine* TDrawLines::LineAt(Integer Index) const {
  if (Index < 0 || Index >= Count())
    throw ERangeError("line index " + std::to_string(Index) + " outside 0.." + std::to_string(Count() - 1));
  return static_cast<TDrawLine*>(Items(Index));
}

// =====================================================================================
// TDrawLineTool
// =====================================================================================

TDrawLineTool::TDrawLineTool(TComponent* AOwner) : TPlotCustomToolSeries(AOwner) {
  FLines = std::make_unique<TDrawLines>(this);
}

// The lines go while the tool's other members still exist, because each line's destructor reads
// the tool's FSelectedLine.
TDrawLineTool::~TDrawLineTool() {
  FSelectedLine = nullptr;
  FLines.reset();
}

// Switching selection off also drops the current one, so no handles stay visible that the mouse
// could no longer use.
void TDrawLineTool::SetEnableSelect(bool Value) {
  FEnableSelect = Value;
  if (!Value && FSelectedLine) {
    FSelectedLine = nullptr;
    RepaintParent();
  }
}

void TDrawLineTool::SetSelectedLine(TDrawLine* Value) {
  if (FSelectedLine == Value) return;
  FSelectedLine = Value;
  RepaintParent();
}

// Without a chart or an axis the coordinate concerned is 0.
TPoint TDrawLineTool::AxisPoint(Double X, Double Y) const {
  TChartAxis* H = FParentChart ? ToolHorizAxis() : nullptr;
  TChartAxis* V = FParentChart ? ToolVertAxis() : nullptr;
  return {H ? H->CalcXPosValue(X) : 0, V ? V->CalcYPosValue(Y) : 0};
}

// The inverse of AxisPoint. Pixels are whole numbers, so a value sent through both functions may
// come back slightly changed.
void TDrawLineTool::PointToValues(TPoint P, Double& X, Double& Y) const {
  TChartAxis* H = FParentChart ? ToolHorizAxis() : nullptr;
  TChartAxis* V = FParentChart ? ToolVertAxis() : nullptr;
  X = H ? H->PixelToValue(P.X) : 0;
  Y = V ? V->PixelToValue(P.Y) : 0;
}

// From and To are the ends of a plain line, but opposite corners for the parallel styles. With
// From (10, 20) and To (50, 80), dlHorizParallel draws from x 10 to 50 at y 20 and at y 80, while
// dlVertParallel draws from y 20 to 80 at x 10 and at x 50. In 3D everything lies in the plane at
// depth 0, the same plane that LineAt projects the mouse onto.
void TDrawLineTool::DrawLineShape(TPoint From, TPoint To, TDrawLineStyle Style) {
  TPlotCanvas3D* C = FParentChart->Canvas3D();
  const bool Is3D = FParentChart->View3D();
  switch (Style) {
    case dlLine:
      if (Is3D) {
        C->MoveTo3D(From.X, From.Y, 0);
        C->LineTo3D(To.X, To.Y, 0);
      } else {
        C->SegmentLine(From.X, From.Y, To.X, To.Y);
      }
      break;
    case dlHorizParallel:
      if (Is3D) {
        C->HorizontalLine3D(From.X, To.X, From.Y, 0);
        C->HorizontalLine3D(From.X, To.X, To.Y, 0);
      } else {
        C->HorizontalLine(From.X, To.X, From.Y);
        C->HorizontalLine(From.X, To.X, To.Y);
      }
      break;
    case dlVertParallel:
      if (Is3D) {
        C->VerticalLine3D(From.X, From.Y, To.Y, 0);
        C->VerticalLine3D(To.X, From.Y, To.Y, 0);
      } else {
        C->VerticalLine(From.X, From.Y, To.Y);
        C->VerticalLine(To.X, From.Y, To.Y);
      }
      break;
  }
}

void TDrawLineTool::DrawHandles(TDrawLine* Line) {
  TPlotCanvas3D* C = FParentChart->Canvas3D();
  const TColor Back = ColorToRGB(FParentChart->Color());
  C->Brush()->SetStyle(bsSolid);
  // Black handles would vanish on a black chart, so light grey is used there.
  C->Brush()->SetColor(Back == 0 ? static_cast<TColor>(0xC0C0C0) : clBlack);
  C->Pen()->SetStyle(psClear);
  for (TPoint P : {Line->StartHandle(), Line->EndHandle()}) {
    // Reaches 3 pixels to each side of the end point, matching the handle test in LineHit.
    const TRect R{P.X - 3, P.Y - 3, P.X + 3, P.Y + 3};
    if (FParentChart->View3D()) C->RectangleAtDepth(R, 0);
    else C->RectangleOfRect(R);
  }
}

void TDrawLineTool::ClipDrawing() {
  if (!FParentChart->ClippingAllowed()) return;
  TRect R = FParentChart->PlotRect;
  // With a series the clip follows that series' own axes, which may cover only a part of the plot.
  if (FSeries) {
    TChartAxis* H = ToolHorizAxis();
    TChartAxis* V = ToolVertAxis();
    if (H && V) R = {H->ScaleStart(), V->ScaleStart(), H->ScaleEnd(), V->ScaleEnd()};
  }
  FParentChart->Canvas3D()->ClipToBox3D(R, 0, FParentChart->View3D() ? FParentChart->DepthPixels : 0);
}

void TDrawLineTool::ReactToChartEvent(Integer Stage) {
  TPlotCustomToolSeries::ReactToChartEvent(Stage);
  if (Stage != 0 || !FParentChart || FLines->Count() == 0) return;
  TPlotCanvas3D* C = FParentChart->Canvas3D();
  C->ApplyBackMode(TRANSPARENT);
  ClipDrawing();
  // The clip is lifted even when a drawing call throws, so it can't cut off what the chart paints
  // next.
  TScopeGuard Restore([C] { C->RestoreClip(); });
  for (Integer I = 0; I < FLines->Count(); ++I) {
    TDrawLine* L = FLines->LineAt(I);
    // PenIfAny is used instead of Pen, because Pen would give each painted line a pen of its own
    // and cut it off from the tool's pen.
    C->ApplyPen(L->PenIfAny() ? L->PenIfAny() : FPen.get());
    DrawLineShape(L->StartHandle(), L->EndHandle(), L->Style());
  }
  // Handles come last so that no line is painted over them.
  if (FSelectedLine) DrawHandles(FSelectedLine);
}

// Part 0 tests the line itself, 1 the handle at its start and 2 the handle at its end. Tolerance
// counts only for part 0, since the handles have a fixed reach of 3 pixels. For the parallel
// styles the two drawn segments are tested, not the diagonal between the handles.
bool TDrawLineTool::LineHit(TDrawLine* Line, TPoint P, Integer Tolerance, Integer Part) {
  const TPoint S = Line->StartHandle(), E = Line->EndHandle();
  auto InHandle = [&](TPoint H) { return std::abs(P.X - H.X) <= 3 && std::abs(P.Y - H.Y) <= 3; };
  if (Part == 1) return InHandle(S);
  if (Part == 2) return InHandle(E);
  switch (Line->Style()) {
    case dlLine: return PointNearSegment(P, S.X, S.Y, E.X, E.Y, Tolerance);
    case dlHorizParallel:
      return PointNearSegment(P, S.X, S.Y, E.X, S.Y, Tolerance) || PointNearSegment(P, S.X, E.Y, E.X, E.Y, Tolerance);
    case dlVertParallel:
      return PointNearSegment(P, S.X, S.Y, S.X, E.Y, Tolerance) || PointNearSegment(P, E.X, S.Y, E.X, E.Y, Tolerance);
  }
  return false;
}

TDrawLine* TDrawLineTool::LineAt(Integer X, Integer Y, Integer Tolerance, Integer Part) {
  if (!FParentChart) return nullptr;
  // X and Y are this method's own copies, so the caller keeps its screen coordinates. The lines
  // are drawn at depth 0, and in a 3D view the mouse position must be brought to that plane before
  // it can be compared.
  FParentChart->Canvas3D()->ProjectInPlace(X, Y, 0);
  const TPoint P{X, Y};
  // The selected line is tested first, so it wins where lines overlap. Among the others the lowest
  // index wins.
  if (FSelectedLine && LineHit(FSelectedLine, P, Tolerance, Part)) return FSelectedLine;
  for (Integer I = 0; I < FLines->Count(); ++I)
    if (LineHit(FLines->LineAt(I), P, Tolerance, Part)) return FLines->LineAt(I);
  return nullptr;
}

// Looks for a hit on the body of any line before it tries start handles and then end handles. The
// handle passes still matter, because the handles reach beyond a thin line when the tolerance is
// 0.
TDrawLine* TDrawLineTool::AnyLineAt(Integer X, Integer Y) {
  for (Integer Part = 0; Part <= 2; ++Part)
    if (TDrawLine* L = LineAt(X, Y, FClickTolerance, Part)) return L;
  return nullptr;
}

// Inverts the line between FromPoint and ToPoint; a second call with the same points, pen and
// style restores the screen. Nothing that decides these may change between the two calls.
void TDrawLineTool::DrawRubberLine() {
  TPlotCanvas3D* C = FParentChart->Canvas3D();
  TChartPen* Pen = FSelectedLine && FSelectedLine->PenIfAny() ? FSelectedLine->PenIfAny() : FPen.get();
  const TColor Back = ColorToRGB(FParentChart->EffectiveBackColor());
  // pmNotXor leaves NOT(screen XOR pen), so the pen is mixed with the inverted background to make
  // its true colour appear there. On white (0xFFFFFF) the second term is 0: a pen of 0x0000FF
  // stays as it is, and NOT(0xFFFFFF XOR 0x0000FF) gives 0x0000FF again.
  C->SelectChartPen(Pen, (ColorToRGB(Pen->Color()) ^ (0xFFFFFF - Back)) & 0xFFFFFF);
  C->Pen()->SetMode(pmNotXor);
  DrawLineShape(FromPoint, ToPoint, DrawingNewLine || !FSelectedLine ? dlLine : FSelectedLine->Style());
  // Left in pmNotXor, the pen would invert whatever is drawn next on the canvas.
  C->Pen()->SetMode(pmCopy);
}

void TDrawLineTool::MouseDown(Integer X, Integer Y) {
  TDrawLine* L = FEnableSelect ? AnyLineAt(X, Y) : nullptr;
  if (L) {
    if (L != FSelectedLine) {
      // A refused selection starts no drag: the release would otherwise move
      // the selected line onto the refused one's place.
      bool Allow = true;
      OnSelecting(this, L, Allow);
      if (!Allow) return;
      const bool HadSelection = FSelectedLine != nullptr;
      FSelectedLine = L;
      // The old selection's handles can only be removed by a full repaint. When nothing was
      // selected before, it is enough to draw the new handles over the present picture.
      if (HadSelection) {
        RepaintParent();
      } else {
        ScreenCanvas(FParentChart);
        DrawHandles(L);
      }
      // 3 moves the whole line. A line that has just been selected starts this way even when
      // pressed at an end, since its handles were not showing yet.
      DragPart = 3;
      OnSelect(this);
      if (!FParentChart || FSelectedLine != L) return;
    } else {
      DragPart = 3;
      // Only a line that was already selected can be reshaped by its ends. If the two handles
      // overlap, the start wins.
      if (LineAt(X, Y, 0, 1) == L) DragPart = 1;
      else if (LineAt(X, Y, 0, 2) == L) DragPart = 2;
    }
    FromPoint = L->StartHandle();
    ToPoint = L->EndHandle();
    DragStartPoint = {X, Y};
    FParentChart->MouseHandled = true;
    return;
  }
  // A press beside all lines first drops the selection. That also makes the rubber line below use
  // the tool's pen and not the pen of the formerly selected line.
  if (FSelectedLine) SetSelectedLine(nullptr);
  if (!FEnableDraw) return;
  DrawingNewLine = true;
  // The new line starts with no length and is drawn at once, so the first pass in MouseMoved has a
  // matching line to erase.
  FromPoint = ToPoint = {X, Y};
  ScreenCanvas(FParentChart);
  DrawRubberLine();
  FParentChart->MouseHandled = true;
}

void TDrawLineTool::MouseMoved(Integer X, Integer Y) {
  if (DrawingNewLine || DragPart != 0) {
    ScreenCanvas(FParentChart);
    // Erases the rubber line at its old place before the points change. On the first move of an
    // existing line there is none yet, and the pass goes over the painted line instead: pixels in
    // its pen's colour turn into the background colour, so the old line seems to be picked up.
    DrawRubberLine();
    if (DrawingNewLine || DragPart == 2) {
      ToPoint = {X, Y};
    } else if (DragPart == 1) {
      FromPoint = {X, Y};
    } else {
      // Both ends move by the step since the last mouse event, which keeps the line's length and
      // angle in pixels. From (100, 100) to (105, 98) the step is (5, -2), and (105, 98) becomes
      // the start of the next step.
      const Integer DX = X - DragStartPoint.X, DY = Y - DragStartPoint.Y;
      FromPoint = {FromPoint.X + DX, FromPoint.Y + DY};
      ToPoint = {ToPoint.X + DX, ToPoint.Y + DY};
      DragStartPoint = {X, Y};
    }
    DrawRubberLine();
    FParentChart->MouseHandled = true;
    // Lets MouseUp tell a real drag from a mere click, so that OnDraggedLine fires only after
    // movement.
    LineDragged = true;
    OnDragLine(this);
    return;
  }
  if (!FEnableSelect) return;
  if (FSelectedLine && (LineAt(X, Y, 0, 1) == FSelectedLine || LineAt(X, Y, 0, 2) == FSelectedLine)) {
    FParentChart->SetCursor(crCross);
    FParentChart->MouseHandled = true;
  } else if (AnyLineAt(X, Y)) {
    FParentChart->SetCursor(crHandPoint);
    FParentChart->MouseHandled = true;
  }
}

void TDrawLineTool::MouseUp() {
  if (DragPart != 0) {
    ScreenCanvas(FParentChart);
    DrawRubberLine();
    const Integer Part = DragPart;
    DragPart = 0;
    if (TDrawLine* L = FSelectedLine) {
      Double X = 0, Y = 0;
      // Only the moved end is written back. The other keeps its exact axis value instead of one
      // rounded to a pixel.
      if (Part == 1 || Part == 3) {
        PointToValues(FromPoint, X, Y);
        L->SetX0(X);
        L->SetY0(Y);
      }
      if (Part == 2 || Part == 3) {
        PointToValues(ToPoint, X, Y);
        L->SetX1(X);
        L->SetY1(Y);
      }
    }
    RepaintParent();
    if (LineDragged) {
      LineDragged = false;
      OnDraggedLine(this);
    }
    return;
  }
  if (!DrawingNewLine) return;
  ScreenCanvas(FParentChart);
  DrawRubberLine();
  DrawingNewLine = false;
  LineDragged = false;
  // A release at the starting pixel adds no line. The rubber line and the flags have already been
  // cleared by then.
  if (FromPoint.X == ToPoint.X && FromPoint.Y == ToPoint.Y) return;
  TDrawLine* L = FLines->AddLine();
  Double X = 0, Y = 0;
  PointToValues(FromPoint, X, Y);
  L->SetX0(X);
  L->SetY0(Y);
  PointToValues(ToPoint, X, Y);
  L->SetX1(X);
  L->SetY1(Y);
  // Set directly because the repaint below shows the new line and its handles together.
  if (FSelectNewLines) FSelectedLine = L;
  RepaintParent();
  // Fired last, when the line has its values and the selection is settled.
  OnNewLine(this);
}

void TDrawLineTool::ReactToChartMouse(Integer Event, TMouseButton Button, TShiftState Shift, Integer X,
                                      Integer Y) {
  TPlotCustomToolSeries::ReactToChartMouse(Event, Button, Shift, X, Y);
  if (!FParentChart) return;
  // Press and release count only for the tool's button, while moves are passed on whatever the
  // button, as they also set the cursor.
  if (Event == 0 && Button == FButton) MouseDown(X, Y);
  else if (Event == 1) MouseMoved(X, Y);
  else if (Event == 2 && Button == FButton) MouseUp();
}

void TDrawLineTool::Publish(TPublisher<TDrawLineTool>& P) {
  P.Property("Button", &TDrawLineTool::Button, &TDrawLineTool::SetButton).Default(mbLeft);
  P.Property("ClickTolerance", &TDrawLineTool::ClickTolerance, &TDrawLineTool::SetClickTolerance).Default(0);
  P.Property("EnableDraw", &TDrawLineTool::EnableDraw, &TDrawLineTool::SetEnableDraw).Default(true);
  P.Property("EnableSelect", &TDrawLineTool::EnableSelect, &TDrawLineTool::SetEnableSelect).Default(true);
  P.Property("Lines", &TDrawLineTool::Lines, &TDrawLineTool::SetLines);
  P.Property("Pen", &TDrawLineTool::Pen, &TDrawLineTool::SetPen);
  P.Property("SelectNewLines", &TDrawLineTool::SelectNewLines, &TDrawLineTool::SetSelectNewLines).Default(true);
  P.Property("OnDraggedLine", &TDrawLineTool::OnDraggedLine, &TDrawLineTool::OnDraggedLine);
  P.Property("OnDragLine", &TDrawLineTool::OnDragLine, &TDrawLineTool::OnDragLine);
  P.Property("OnNewLine", &TDrawLineTool::OnNewLine, &TDrawLineTool::OnNewLine);
  P.Property("OnSelect", &TDrawLineTool::OnSelect, &TDrawLineTool::OnSelect);
  P.Property("OnSelecting", &TDrawLineTool::OnSelecting, &TDrawLineTool::OnSelecting);
}

// =====================================================================================
// TPlotShapePosition, TAnnotationCallout
// =====================================================================================

void TPlotShapePosition::Publish(TPublisher<TPlotShapePosition>& P) {
  P.Property("Bevel", &TPlotShapePosition::Bevel, &TPlotShapePosition::SetBevel).Default(bvNone);
  P.Property("BevelWidth", &TPlotShapePosition::BevelWidth, &TPlotShapePosition::SetBevelWidth).Default(2);
  P.Property("Brush", &TPlotShapePosition::Brush, &TPlotShapePosition::SetBrush);
  P.Property("Color", &TPlotShapePosition::Color, &TPlotShapePosition::SetColor)
      .Type(TColorTypeInfo())
      .Default(clWhite);
  P.Property("CustomPosition", &TPlotShapePosition::CustomPosition, &TPlotShapePosition::SetCustomPosition)
      .Stored(&TPlotShapePosition::IsCustomPositionStored);
  P.Property("Font", &TPlotShapePosition::Font, &TPlotShapePosition::SetFont);
  P.Property("Frame", &TPlotShapePosition::Frame, &TPlotShapePosition::SetFrame);
  P.Property("Gradient", &TPlotShapePosition::Gradient, &TPlotShapePosition::SetGradient)
      .Stored(&TPlotShapePosition::IsGradientStored);
  // Left and Top place the shape only when it has a custom position, so they are stored only then.
  P.Property("Left", &TPlotShapePosition::Left, &TPlotShapePosition::SetLeft)
      .Stored(&TPlotShapePosition::CustomPosition);
  P.Property("Shadow", &TPlotShapePosition::Shadow, &TPlotShapePosition::SetShadow);
  P.Property("ShapeStyle", &TPlotShapePosition::ShapeStyle, &TPlotShapePosition::SetShapeStyle)
      .Default(fosRectangle);
  P.Property("Top", &TPlotShapePosition::Top, &TPlotShapePosition::SetTop).Stored(&TPlotShapePosition::CustomPosition);
  P.Property("Transparency", &TPlotShapePosition::Transparency, &TPlotShapePosition::SetTransparency).Default(0);
  P.Property("Transparent", &TPlotShapePosition::Transparent, &TPlotShapePosition::SetTransparent)
      .Stored(&TPlotShapePosition::IsTransparentStored);
  P.Property("Visible", &TPlotShapePosition::Visible, &TPlotShapePosition::SetVisible).Default(true);
}

// Callout and arrow both start hidden, because DrawAnnotation draws the callout as soon as either
// of them is visible.
TAnnotationCallout::TAnnotationCallout() : TCallout(nullptr) {
  FArrow->SetVisible(false);
  FArrow->SetDefaultVisible(false);
  FVisible = false;
}

void TAnnotationCallout::ChangePosition(Integer& Field, Integer Value) {
  if (Field == Value) return;
  Field = Value;
  RepaintParent();
}

void TAnnotationCallout::SetXPosition(Integer Value) { ChangePosition(FXPosition, Value); }
void TAnnotationCallout::SetYPosition(Integer Value) { ChangePosition(FYPosition, Value); }
void TAnnotationCallout::SetZPosition(Integer Value) { ChangePosition(FZPosition, Value); }

// The base call runs for each kind of source, so another sort of callout still hands over the
// settings they share.
void TAnnotationCallout::TakeSettingsFrom(TPersistent* Source) {
  if (auto* C = dynamic_cast<TAnnotationCallout*>(Source)) {
    FXPosition = C->FXPosition;
    FYPosition = C->FYPosition;
    FZPosition = C->FZPosition;
  }
  TCallout::TakeSettingsFrom(Source);
}

void TAnnotationCallout::Publish(TPublisher<TAnnotationCallout>& P) {
  P.Property("Visible", &TAnnotationCallout::Visible, &TAnnotationCallout::SetVisible).Default(false);
  P.Property("XPosition", &TAnnotationCallout::XPosition, &TAnnotationCallout::SetXPosition).Default(0);
  P.Property("YPosition", &TAnnotationCallout::YPosition, &TAnnotationCallout::SetYPosition).Default(0);
  P.Property("ZPosition", &TAnnotationCallout::ZPosition, &TAnnotationCallout::SetZPosition).Default(0);
}

// =====================================================================================
// TAnnotationTool
// =====================================================================================

TAnnotationTool::TAnnotationTool(TComponent* AOwner) : TPlotCustomTool(AOwner) {
  FShape = std::make_unique<TPlotShapePosition>();
  FCallout = std::make_unique<TAnnotationCallout>();
}

TAnnotationTool::~TAnnotationTool() = default;

void TAnnotationTool::SetParentChart(TCustomAxisPanel* Value) {
  TPlotCustomTool::SetParentChart(Value);
  // During destruction the shape and callout are not bound again.
  if (ComponentState().Contains(csDestroying)) return;
  FShape->BindToPanel(Value);
  FCallout->BindToPanel(Value);
  if (Value) RepaintParent();
}

void TAnnotationTool::SetPosition(TAnnotationPosition Value) {
  if (FPosition == Value) return;
  FPosition = Value;
  // CalcBox looks at the chosen corner only when the position is not custom.
  FShape->SetCustomPosition(false);
  RepaintParent();
}

void TAnnotationTool::SetPositionUnits(TPlotUnits Value) {
  if (FPositionUnits == Value) return;
  FPositionUnits = Value;
  RepaintParent();
}

void TAnnotationTool::SetTextAlignment(TAlignment Value) {
  if (FTextAlignment == Value) return;
  FTextAlignment = Value;
  RepaintParent();
}

void TAnnotationTool::SetHeight(Integer Value) {
  // Auto-size has to go first, since CalcBox ignores the shape's stored height while it is on. It
  // is switched off even when the new height equals the present one.
  SetAutoSize(false);
  if (Height() == Value) return;
  FShape->SetShapeHeight(Value);
  RepaintParent();
}

void TAnnotationTool::SetWidth(Integer Value) {
  SetAutoSize(false);
  if (Width() == Value) return;
  FShape->SetShapeWidth(Value);
  RepaintParent();
}

// Returns the box in chart pixels and sets Anchor to the top left of the text, 4 pixels right of
// and 2 below the box's corner. Without a chart both are zero.
TRect TAnnotationTool::CalcBox(TPoint& Anchor) {
  Anchor = {0, 0};
  if (!FParentChart) return {0, 0, 0, 0};
  TCustomAxisPanel* Chart = FParentChart;
  std::string Text = AnnotationText();
  // A space keeps the box one text line high when there is no text.
  if (Text.empty()) Text = " ";
  TPlotCanvas3D* C = Chart->Canvas3D();
  // The font must be on the canvas before the text is measured.
  C->ApplyFont(FShape->Font());
  const bool Custom = FShape->CustomPosition();
  Integer TW = 0, TH = 0;
  if (!Custom || FAutoSize) {
    Integer Lines = 0;
    TW = Chart->MultiLineTextWidth(Text, Lines);
    TH = Lines * C->FontHeight();
  }
  if (!Custom) {
    // Keeps the box clear of the right and bottom edges. On a chart 400 wide, text 60 wide is
    // anchored at 332, the box starts at 328 and is 66 wide, and it ends at 394, 6 pixels short of
    // the edge. On the left an anchor of 10 gives the same 6 pixels.
    const Integer W = Chart->Width() - TW - 8, H = Chart->Height() - TH - 8;
    switch (FPosition) {
      case ppLeftTop: Anchor = {10, 10}; break;
      case ppLeftBottom: Anchor = {10, H}; break;
      case ppRightTop: Anchor = {W, 10}; break;
      case ppRightBottom: Anchor = {W, H}; break;
    }
  } else if (FPositionUnits == muPixels) {
    // These offsets are taken off again below, so the box starts exactly at the shape's Left and
    // Top.
    Anchor = {FShape->Left() + 4, FShape->Top() + 2};
  } else {
    // As percentages, Left and Top place the text, not the box: Left 50 on a chart 400 wide
    // anchors the text at 200 and starts the box at 196.
    Anchor = {static_cast<Integer>(Round(FShape->Left() * static_cast<Double>(Chart->Width()) / 100)),
              static_cast<Integer>(Round(FShape->Top() * static_cast<Double>(Chart->Height()) / 100))};
  }
  const Integer W = FAutoSize ? TW + 6 : FShape->ShapeWidth();
  const Integer H = FAutoSize ? TH + 4 : FShape->ShapeHeight();
  return {Anchor.X - 4, Anchor.Y - 2, Anchor.X - 4 + W, Anchor.Y - 2 + H};
}

bool TAnnotationTool::IsOverBox(Integer X, Integer Y) { return FParentChart && InsideInclusive(CalcBox(), X, Y); }

void TAnnotationTool::DrawAnnotation() {
  if (!FParentChart) return;
  TPlotCanvas3D* C = FParentChart->Canvas3D();
  TPoint Anchor;
  const TRect Box = CalcBox(Anchor);
  // The bounds hold the user's own Left and Top, which may be percentages. They are lent to the
  // computed box for drawing and put back at the end.
  const TRect Old = FShape->ShapeBounds;
  FShape->ShapeBounds = Box;
  // Hiding the shape hides only its background and frame; the text is still drawn.
  if (FShape->Visible()) FShape->DrawInBounds();
  C->ApplyBackMode(TRANSPARENT);
  C->ApplyFont(FShape->Font());
  const Integer LineHeight = C->FontHeight();
  Integer X = Anchor.X;
  Cardinal Align = TA_LEFT;
  if (FTextAlignment == taCenter) {
    X = (Box.Left + Box.Right) / 2 + 2;
    Align = TA_CENTER;
  } else if (FTextAlignment == taRightJustify) {
    // An auto-sized box is 6 pixels wider than its text, 4 on the left and 2 on the right.
    // Right-aligned text therefore covers the same columns as left-aligned text there.
    X = Box.Right - 2;
    Align = TA_RIGHT;
  }
  const Cardinal OldAlign = C->QueryTextAlign();
  C->ApplyTextAlign(Align);
  std::string Text = AnnotationText();
  if (Text.empty()) Text = " ";
  Integer N = 0;
  for (size_t Start = 0;; ++N) {
    const size_t End = Text.find(LineSeparator, Start);
    // After the last separator, the rest of the text is taken. A separator at the very end gives
    // an empty last line.
    C->TextAt(X, Anchor.Y + N * LineHeight, Text.substr(Start, End == std::string::npos ? End : End - Start));
    if (End == std::string::npos) break;
    Start = End + 1;
  }
  C->ApplyTextAlign(OldAlign);
  if (FCallout->Visible() || FCallout->Arrow()->Visible()) {
    TPoint P{FCallout->XPosition(), FCallout->YPosition()};
    // The callout leaves the box at the side facing its point, or at the middle where the point
    // lies within the box's span. For a box from x 100 to 200 and y 50 to 90, the point (250, 70)
    // gives the start (200, 70).
    const TPoint F{P.X > Box.Right ? Box.Right : (P.X < Box.Left ? Box.Left : (Box.Left + Box.Right) / 2),
                   P.Y > Box.Bottom ? Box.Bottom : (P.Y < Box.Top ? Box.Top : (Box.Top + Box.Bottom) / 2)};
    if (FCallout->Distance() != 0) P = PointBackAlongLine(F, P, FCallout->Distance());
    // The pointer shape sits at the point the callout points at.
    FCallout->DrawArrowAndPointer(clNone, P, FCallout->ZPosition(), F);
  }
  FShape->ShapeBounds = Old;
  // With auto-size the measured width and height are kept in the bounds, but the user's Left and
  // Top stay untouched.
  if (FAutoSize) {
    FShape->ShapeBounds.Right = Old.Left + (Box.Right - Box.Left);
    FShape->ShapeBounds.Bottom = Old.Top + (Box.Bottom - Box.Top);
  }
}

void TAnnotationTool::ReactToChartEvent(Integer Stage) {
  TPlotCustomTool::ReactToChartEvent(Stage);
  if (Stage == 0) DrawAnnotation();
}

void TAnnotationTool::ReactToChartMouse(Integer Event, TMouseButton Button, TShiftState Shift, Integer X,
                                        Integer Y) {
  TPlotCustomTool::ReactToChartMouse(Event, Button, Shift, X, Y);
  if (!FParentChart) return;
  if (Event == 1) {
    if (FCursor != crDefault && IsOverBox(X, Y)) {
      FParentChart->SetCursor(FCursor);
      FParentChart->MouseHandled = true;
    }
  } else if (Event == 0) {
    // Fires on the press, for any mouse button.
    if (OnClick && IsOverBox(X, Y)) OnClick(this, Button, Shift, X, Y);
  }
}

void TAnnotationTool::Publish(TPublisher<TAnnotationTool>& P) {
  P.Property("AutoSize", &TAnnotationTool::AutoSize, &TAnnotationTool::SetAutoSize).Default(true);
  P.Property("Callout", &TAnnotationTool::Callout, &TAnnotationTool::SetCallout);
  P.Property("Cursor", &TAnnotationTool::Cursor, &TAnnotationTool::SetCursor)
      .Type(TCursorTypeInfo())
      .Default(crDefault);
  P.Property("Position", &TAnnotationTool::Position, &TAnnotationTool::SetPosition).Default(ppLeftTop);
  P.Property("PositionUnits", &TAnnotationTool::PositionUnits, &TAnnotationTool::SetPositionUnits)
      .Default(muPixels);
  P.Property("Shape", &TAnnotationTool::Shape, &TAnnotationTool::SetShape);
  P.Property("Text", &TAnnotationTool::Text, &TAnnotationTool::SetText);
  P.Property("TextAlignment", &TAnnotationTool::TextAlignment, &TAnnotationTool::SetTextAlignment)
      .Default(taLeftJustify);
  P.Property("Height", &TAnnotationTool::Height, &TAnnotationTool::SetHeight).Stored(&TAnnotationTool::IsSizeStored);
  P.Property("Width", &TAnnotationTool::Width, &TAnnotationTool::SetWidth).Stored(&TAnnotationTool::IsSizeStored);
  // Not stored with the tool, since the published Shape carries its own Left and Top.
  P.Property("Left", &TAnnotationTool::Left, &TAnnotationTool::SetLeft).Stored(false);
  P.Property("Top", &TAnnotationTool::Top, &TAnnotationTool::SetTop).Stored(false);
  P.Property("OnClick", &TAnnotationTool::OnClick, &TAnnotationTool::OnClick);
}

// =====================================================================================
// TRectangleTool
// =====================================================================================

TRectangleTool::TRectangleTool(TComponent* AOwner) : TAnnotationTool(AOwner) {
  FAutoSize = false;
  // Dragging writes the shape's Left and Top, and CalcBox reads those only for a custom position.
  FShape->SetCustomPosition(true);
  if (TPlotShadow* S = FShape->Shadow()) S->SetBothSizes(0);
  FShape->SetTransparency(75);
  // Fixes the corner at (10, 10) before the two size calls open the box to 50 by 50.
  FShape->ShapeBounds = {10, 10, 10, 10};
  FShape->SetShapeWidth(50);
  FShape->SetShapeHeight(50);
  FPositionUnits = muPixels;
  FCursor = crHandPoint;
}

// Returns 0 for left, 1 for top, 2 for right, 3 for bottom and -1 for none, which covers both the
// interior and the outside. An edge reaches 3 pixels to the inside: with Left at 10, x 13 hits and
// x 14 does not. At a corner the first match wins, so top left counts as left.
Integer TRectangleTool::EdgeAt(Integer X, Integer Y) {
  const TRect B = CalcBox();
  if (!InsideInclusive(B, X, Y)) return -1;
  if (std::abs(X - B.Left) < 4) return 0;
  if (std::abs(Y - B.Top) < 4) return 1;
  if (std::abs(X - B.Right) < 4) return 2;
  if (std::abs(Y - B.Bottom) < 4) return 3;
  return -1;
}

// The shape's Left and Top are its left and top edges and Right and Bottom
// its last pixels: resizing moves one edge and keeps the opposite one.
void TRectangleTool::ReactToChartMouse(Integer Event, TMouseButton Button, TShiftState Shift, Integer X,
                                       Integer Y) {
  TAnnotationTool::ReactToChartMouse(Event, Button, Shift, X, Y);
  BoxMoved = false;
  if (!FActive || !FParentChart) return;
  TCustomAxisPanel* Chart = FParentChart;
  if (Event == 0) {
    if (Button != mbLeft) return;
    const TRect B = CalcBox();
    ResizeEdge = EdgeAt(X, Y);
    // -1 doesn't tell inside from outside, so the box is tested again before a move starts.
    if (ResizeEdge == -1) {
      if (!InsideInclusive(B, X, Y)) return;
      // Remembers where in the box it was grabbed, so it doesn't jump to the mouse. With Left 10
      // and a press at 25 the offset is 15, and moving to 40 sets Left to 25.
      GrabOffset = {X - FShape->Left(), Y - FShape->Top()};
      DraggingBox = true;
    } else {
      // Measured from the grabbed edge instead of the corner. Only the coordinate across that edge
      // is used later.
      GrabOffset = {X - (ResizeEdge == 2 ? B.Right : B.Left), Y - (ResizeEdge == 3 ? B.Bottom : B.Top)};
    }
    Chart->MouseHandled = true;
    return;
  }
  if (Event == 2) {
    if (DraggingBox) OnDragged(this);
    DraggingBox = false;
    if (ResizeEdge != -1) OnResized(this);
    ResizeEdge = -1;
    RepaintParent();
    return;
  }
  if (DraggingBox) {
    BoxMoved = true;
    FShape->SetLeft(X - GrabOffset.X);
    FShape->SetTop(Y - GrabOffset.Y);
    RepaintParent();
    OnDragging(this);
    return;
  }
  if (ResizeEdge != -1) {
    BoxMoved = true;
    const TRect B = CalcBox();
    TRect& S = FShape->ShapeBounds;
    switch (ResizeEdge) {
      // The opposite edge comes from the current box and limits the moved one, so the box stays at
      // least 3 pixels wide or high and can't turn inside out.
      case 0: S.Left = std::min(B.Right - 3, X - GrabOffset.X); break;
      case 1: S.Top = std::min(B.Bottom - 3, Y - GrabOffset.Y); break;
      // The box's Right lies one past the shape's last pixel, hence the -1. With a box from 10 to
      // 60, grabbing at 59 gives the offset -1, and a move to 79 yields 80 and stores 79.
      case 2: S.Right = std::max(B.Left + 3, X - GrabOffset.X) - 1; break;
      case 3: S.Bottom = std::max(B.Top + 3, Y - GrabOffset.Y) - 1; break;
    }
    // Without a custom position, CalcBox would put the box back in its corner and ignore the edge
    // just written.
    FShape->SetCustomPosition(true);
    RepaintParent();
    OnResizing(this);
    return;
  }
  // Reached when nothing is being dragged. The annotation's handler has already set the general
  // cursor over the box, and the resize cursors replace it near an edge.
  const Integer Edge = EdgeAt(X, Y);
  if (Edge == 0 || Edge == 2) {
    Chart->SetCursor(crSizeWE);
    Chart->MouseHandled = true;
  } else if (Edge == 1 || Edge == 3) {
    Chart->SetCursor(crSizeNS);
    Chart->MouseHandled = true;
  } else if (FCursor != crDefault && IsOverBox(X, Y)) {
    Chart->SetCursor(FCursor);
    Chart->MouseHandled = true;
  }
}

void TRectangleTool::Publish(TPublisher<TRectangleTool>& P) {
  P.Property("OnDragged", &TRectangleTool::OnDragged, &TRectangleTool::OnDragged);
  P.Property("OnDragging", &TRectangleTool::OnDragging, &TRectangleTool::OnDragging);
  P.Property("OnResized", &TRectangleTool::OnResized, &TRectangleTool::OnResized);
  P.Property("OnResizing", &TRectangleTool::OnResizing, &TRectangleTool::OnResizing);
}

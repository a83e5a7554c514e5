// The series pointer: the marker drawn round a point.
#include "chart/engine/PlotEngine.h"

#include "chart/engine/texts/PlotConst.h"
#include "chart/engine/panel/PlotMarkLayer.h"

#include <algorithm>

// A null Series is allowed. The pointer is then not bound to a panel here, and Chart() and
// Repaint() fall back on what the base class holds.
TSeriesPointer::TSeriesPointer(TChartSeries* Series) : FSeries(Series) {
  if (Series) BindToPanel(Series->ParentChart());
  // The gradient reports its changes to this object, so FillGradient has to quiet the chart when
  // it sets a gradient colour in the middle of a paint.
  FGradient = std::make_unique<TPlotGradient>(TNotifyEvent(this, &TPlotCustomShapeBrushPen::RepaintParentChange));
}

TSeriesPointer::~TSeriesPointer() = default;

// The chart of the series wins over the panel the pointer is bound to. The result is null when
// neither is a TCustomAxisPanel, so callers test it before use.
TCustomAxisPanel* TSeriesPointer::Chart() const {
  if (FSeries && FSeries->ParentChart()) return FSeries->ParentChart();
  return dynamic_cast<TCustomAxisPanel*>(FParentPanel);
}

// The setters below call this only after a real change, so storing the same value again costs no
// repaint.
void TSeriesPointer::Repaint() {
  if (FSeries) FSeries->RepaintParent();
  else RepaintParent();
}

void TSeriesPointer::SetDark3D(bool Value) {
  if (FDark3D == Value) return;
  FDark3D = Value;
  Repaint();
}

void TSeriesPointer::SetDraw3D(bool Value) {
  if (FDraw3D == Value) return;
  FDraw3D = Value;
  Repaint();
}

void TSeriesPointer::SetHorizSize(Integer Value) {
  // The check comes before the store, so a refused value leaves the old size in place. The
  // built-in message serves while the library text is empty.
  if (Value <= 0) throw ChartException(MsgPointerSizeMustBeGreaterThan.empty() ? "Pointer size must be greater than zero"
                                                                                : MsgPointerSizeMustBeGreaterThan);
  if (FHorizSize == Value) return;
  FHorizSize = Value;
  Repaint();
}

void TSeriesPointer::SetVertSize(Integer Value) {
  if (Value <= 0) throw ChartException(MsgPointerSizeMustBeGreaterThan.empty() ? "Pointer size must be greater than zero"
                                                                                : MsgPointerSizeMustBeGreaterThan);
  if (FVertSize == Value) return;
  FVertSize = Value;
  Repaint();
}

void TSeriesPointer::SetInflateMargins(bool Value) {
  if (FInflateMargins == Value) return;
  FInflateMargins = Value;
  Repaint();
}

void TSeriesPointer::SetStyle(TSeriesPointerStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Repaint();
}

// The value also picks the way of drawing: above 0, DrawOnParentChart leaves the mark layer alone
// and DrawStyledShape wraps its work in a blend.
void TSeriesPointer::SetTransparency(TPlotTransparency Value) {
  if (FTransparency == Value) return;
  FTransparency = Value;
  Repaint();
}

// The fields are written directly rather than through the setters, so copying them asks for no
// repaint per field. A source of another type skips the block and goes to the base class alone.
void TSeriesPointer::TakeSettingsFrom(TPersistent* Source) {
  if (auto* Other = dynamic_cast<TSeriesPointer*>(Source)) {
    FDark3D = Other->FDark3D;
    FDraw3D = Other->FDraw3D;
    // The contents are copied into the gradient this pointer owns; the object itself is never
    // shared between two pointers.
    FGradient->Assign(Other->Gradient());
    FHorizSize = Other->FHorizSize;
    FInflateMargins = Other->FInflateMargins;
    FStyle = Other->FStyle;
    FTransparency = Other->FTransparency;
    FVertSize = Other->FVertSize;
  }
  TPlotCustomShapeBrushPen::TakeSettingsFrom(Source);
}

// Margins only grow. With FHorizSize 4 a Left of 3 becomes 5, while a Left of 9 stays 9. The
// pointer's own size counts here, not SizeLimit.
void TSeriesPointer::InflateHorizMargins(Integer& Left, Integer& Right) {
  if (!Visible() || !FInflateMargins) return;
  Left = std::max(Left, FHorizSize + 1);
  Right = std::max(Right, FHorizSize + 1);
}

void TSeriesPointer::InflateVertMargins(Integer& Top, Integer& Bottom) {
  if (!Visible() || !FInflateMargins) return;
  Top = std::max(Top, FVertSize + 1);
  Bottom = std::max(Bottom, FVertSize + 1);
}

// Sets the pen and brush that DrawStyledShape relies on, so it has to run before the drawing. A
// pen colour of clDefault means the pen follows Colour.
void TSeriesPointer::PrepareCanvas(TCanvas3D* Canvas, TColor Colour) {
  if (FPen->Visible()) {
    if (FPen->Color() == clDefault) Canvas->SelectChartPen(FPen.get(), Colour);
    else Canvas->ApplyPen(FPen.get());
  } else {
    Canvas->Pen()->SetStyle(psClear);
  }
  TColor C;
  // With a default brush colour, a solid brush takes the point's colour and a patterned one takes
  // black. A brush with a colour of its own keeps it, unless the series colours each point.
  if (FBrush->Color() == clDefault) C = FBrush->Style() == bsSolid ? Colour : clBlack;
  else C = FSeries && FSeries->ColorEachPoint() ? Colour : PointerColor();
  Canvas->ApplyBrushColor(FBrush.get(), C, Colour);
}

void TSeriesPointer::PrepareForOwnColor() {
  // Without a chart there is no canvas to prepare, and the call does nothing.
  if (TCustomAxisPanel* C = Chart()) PrepareCanvas(C->Canvas3D(), PointerColor());
}

void TSeriesPointer::DrawOnParentChart(Integer X, Integer Y, TColor Colour, TSeriesPointerStyle Style,
                                       const TPointerPlace* Exact) {
  // Pen and brush are not set in here: the shape is drawn with whatever PrepareCanvas left on the
  // canvas.
  TCustomAxisPanel* C = Chart();
  if (!C) return;
  // A page that scales its marks draws the pointer on the chart's layer at
  // the window's pixels, where the point falls between the page's units (a
  // blend or a gradient of its own needs the page's pixels under it).
  TPlotMarkLayer* Layer = FTransparency == 0 && !FGradient->Visible() ? C->MarkLayer() : nullptr;
  // A negative SizeLimit leaves the sizes alone. A limit of 2 cuts a size of 4 to 2, and a size of
  // 1 stays 1.
  const Integer H = SizeLimit < 0 ? FHorizSize : std::min(FHorizSize, SizeLimit);
  const Integer V = SizeLimit < 0 ? FVertSize : std::min(FVertSize, SizeLimit);
  // At limit 0 both half sizes are 0, so the shape becomes a single pixel. psNothing is left out
  // of this, or an invisible pointer would show as a dot.
  if (SizeLimit == 0 && Style != psNothing) Style = psSmallDot;
  if (!Layer) {
    DrawStyledShape(C->Canvas3D(), C->View3D(), X, Y, H, V, Colour, Style);
    return;
  }
  // Exact keeps the fraction that X and Y have lost, so the layer can place the point between
  // whole units.
  const TPoint At = Exact ? Layer->Place(Exact->X, Exact->Y) : Layer->Place(X, Y);
  // How far the drawing can extend from its centre: with H 4, V 6 and a pen of width 1 it is 7. A
  // pen width of 0 counts as 1.
  const Integer Reach = std::max(H, V) + std::max<Integer>(C->Canvas3D()->Pen()->Width(), 1);
  // Is3D is passed as false, so on the layer the shape takes the flat branches.
  Layer->Draw(C->Canvas3D(), At, Reach,
              [&](TCanvas3D* Canvas) { DrawStyledShape(Canvas, false, At.X, At.Y, H, V, Colour, Style); });
}

void TSeriesPointer::DrawStyledShape(TCanvas3D* Canvas, bool Is3D, Integer X, Integer Y, Integer H, Integer V,
                                     TColor Colour, TSeriesPointerStyle Style) {
  // H and V arrive from the caller with any limit already applied, so the size fields must not be
  // read again in here.
  const Integer Left = X - H, Right = X + H, Top = Y - V, Bottom = Y + V;
  const Integer Z0 = FSeries ? FSeries->StartZ : 0;
  const Integer ZM = FSeries ? FSeries->MiddleZ : 0;
  const Integer Z1 = FSeries ? FSeries->EndZ : 0;
  TPlotBlend* Blend = nullptr;
  if (FTransparency > 0) {
    TRect R{Left, Top, Right + 1, Bottom + 1};
    // A box in the orthogonal view also shows its side and top, so the blended area grows by the
    // depth. With Z0 0 and Z1 10 it reaches 10 further right and 10 further up.
    if (Style == psRectangle && Is3D && FDraw3D && Canvas->OrthogonalActive()) {
      R.Right += Z1 - Z0;
      R.Top -= Z1 - Z0;
    }
    // The blend has to start before the first drawing call and is finished at the end, after the
    // gradient, so that outline, fill and gradient fade together.
    Blend = Canvas->StartBlend(Canvas->ProjectedRectBounds(R, Z0), FTransparency);
  }
  // The points are taken by value, so projecting them in place does not touch the caller's list.
  auto Poly = [&](std::vector<TPoint> P) {
    if (Is3D) {
      for (TPoint& Q : P) Q = Canvas->ProjectToPoint(Q.X, Q.Y, Z0);
    }
    Canvas->PolygonOf(P);
  };
  switch (Style) {
    case psRectangle:
      if (!Is3D) Canvas->RectangleAt(Left, Top, Right + 1, Bottom + 1);
      else if (FDraw3D) Canvas->BoxShape(Left, Right, Top, Bottom, Z0, Z1, FDark3D);
      else Canvas->RectangleAtDepth({Left, Top, Right + 1, Bottom + 1}, Z0);
      break;
    case psCircle:
      // The sphere takes H alone as its size; V has no effect on it.
      if (!Is3D) Canvas->EllipseIn(Left, Top, Right, Bottom);
      else if (FDraw3D && Canvas->HandlesFullRotation()) Canvas->SphereShape(X, Y, ZM, H);
      else Canvas->EllipseAtDepth(Left, Top, Right, Bottom, Z0);
      break;
    case psTriangle:
    case psDownTriangle: {
      // With Y 50 and V 4 the triangle has its base at 54 and its apex at 46; for the
      // down-triangle D is -4 and the two change places.
      const Integer D = Style == psTriangle ? V : -V;
      if (Is3D && FDraw3D) {
        // The sign of D turns the apex up (triangle) or down (down-triangle).
        Canvas->PyramidShape(true, Left, Y - D, Right, Y + D, Z0, Z1, FDark3D);
      } else {
        Poly({{Left, Y + D}, {Right, Y + D}, {X, Y - D}});
      }
      break;
    }
    case psCross:
    case psDiagCross:
    case psStar:
      // The star passes both tests and gets all four lines. The cross takes only this first pair,
      // the diagonal cross only the second.
      if (Style != psDiagCross) {
        if (Is3D) {
          Canvas->VerticalLine3D(X, Top, Bottom + 1, Z0);
          Canvas->HorizontalLine3D(Left, Right + 1, Y, Z0);
        } else {
          Canvas->VerticalLine(X, Top, Bottom + 1);
          Canvas->HorizontalLine(Left, Right + 1, Y);
        }
      }
      if (Style != psCross) {
        if (Is3D) {
          Canvas->Line3D(Left, Top, Right + 1, Bottom + 1, Z0);
          Canvas->Line3D(Right, Top, Left - 1, Bottom + 1, Z0);
        } else {
          Canvas->SegmentLine(Left, Top, Right + 1, Bottom + 1);
          Canvas->SegmentLine(Right, Top, Left - 1, Bottom + 1);
        }
      }
      break;
    case psDiamond: Poly({{Left, Y}, {X, Top}, {Right, Y}, {X, Bottom}}); break;
    case psSmallDot:
      // The dot takes its colour from the canvas brush, not from Colour, and ignores H and V.
      if (Is3D) Canvas->PutPixel3D(X, Y, Canvas->Brush()->Color(), ZM);
      else Canvas->PutPixel(X, Y, Canvas->Brush()->Color());
      break;
    case psNothing: break;
    case psLeftTriangle: Poly({{Left, Y}, {Right, Bottom}, {Right, Top}}); break;
    case psRightTriangle: Poly({{Right, Y}, {Left, Bottom}, {Left, Top}}); break;
  }
  if (FGradient->Visible()) FillGradient(Canvas, Is3D, Left, Top, Right, Bottom, X, Y, Colour, Style);
  if (Blend) Canvas->FinishBlend(Blend);
}

void TSeriesPointer::FillGradient(TCanvas3D* Canvas, bool Is3D, Integer Left, Integer Top, Integer Right,
                                  Integer Bottom, Integer X, Integer Y, TColor Colour, TSeriesPointerStyle Style) {
  const Integer PenW = FPen->Visible() ? FPen->Width() : 0;
  const Integer Z0 = FSeries ? FSeries->StartZ : 0;
  // Left and top move in by the pen width, so the fill does not cover the outline there.
  TRect G{Left + PenW, Top + PenW, Right, Bottom};
  // Unless the gradient keeps its own end colour, it runs towards the colour of this point. The
  // change is reported back to the pointer, so AutoRepaint is off meanwhile; otherwise a paint
  // could ask for another paint.
  if (!KeepGradientEnd) {
    TCustomAxisPanel* C = Chart();
    const bool Old = C ? C->AutoRepaint : false;
    if (C) C->AutoRepaint = false;
    FGradient->SetEndColor(Colour);
    if (C) C->AutoRepaint = Old;
  }
  // A flat drawing counts as orthogonal. Only a rectangle in a freely rotated view goes to the
  // last branch, because its projected corners need not form an upright rectangle.
  const bool Orthogonal = !Is3D || Canvas->OrthogonalActive();
  if (Orthogonal || Style != psRectangle) {
    if (Is3D) G = Canvas->ProjectRect(G, Z0);
    auto Project = [&](TPoint P) { return Is3D ? Canvas->ProjectToPoint(P.X, P.Y, Z0) : P; };
    // Stays true only where a clip was set. Shapes with no area to fill, and the 3D pyramids, turn
    // it off and return before RestoreClip, which must match a clip made here.
    bool Clipped = true;
    switch (Style) {
      case psRectangle: Canvas->ClipToRect(G); break;
      case psCircle: Canvas->ClipToEllipse(G, false); break;
      case psTriangle:
      case psDownTriangle:
      case psLeftTriangle:
      case psRightTriangle: {
        if ((Style == psTriangle || Style == psDownTriangle) && Is3D && FDraw3D) {
          Clipped = false;
          break;
        }
        // The half height is worked back from the box, since it is not passed in: Bottom 54 and Y
        // 50 give 4. The corners must match those of DrawStyledShape.
        const Integer V = Bottom - Y;
        std::vector<TPoint> P;
        if (Style == psTriangle) P = {{Left, Y + V}, {Right, Y + V}, {X, Y - V}};
        else if (Style == psDownTriangle) P = {{Left, Y - V}, {Right, Y - V}, {X, Y + V}};
        else if (Style == psLeftTriangle) P = {{Left, Y}, {Right, Bottom}, {Right, Top}};
        else P = {{Right, Y}, {Left, Bottom}, {Left, Top}};
        for (TPoint& Q : P) Q = Project(Q);
        // The gradient spans the bounds of the projected triangle, not the box computed before it.
        G = PolygonBounds(P.data(), static_cast<Integer>(P.size()));
        Canvas->ClipToPolygon(P.data(), static_cast<Integer>(P.size()));
        break;
      }
      // The diamond is filled as a quad directly. No clip is set, so it returns without restoring
      // one.
      case psDiamond: {
        TFourPoints P{Project({Left, Y}), Project({X, Top}), Project({Right, Y}), Project({X, Bottom})};
        FGradient->FillQuad(Canvas, P);
        return;
      }
      default: Clipped = false; break;
    }
    if (!Clipped) return;
    FGradient->FillGradientRect(Canvas, G);
    Canvas->RestoreClip();
  } else {
    // The quad is filled without a clip, so the pen width comes off the right and bottom edges
    // here as well.
    G.Right -= PenW;
    G.Bottom -= PenW;
    TFourPoints P = Canvas->ProjectRectCorners(G, Z0);
    FGradient->FillQuad(Canvas, P);
  }
}

void TSeriesPointer::Publish(TPublisher<TSeriesPointer>& P) {
  P.Property("Brush", &TSeriesPointer::Brush, &TSeriesPointer::SetBrush);
  // Each Default repeats the start value of its field in the class, such as 4 for the sizes, so
  // the two have to be changed together.
  P.Property("Dark3D", &TSeriesPointer::Dark3D, &TSeriesPointer::SetDark3D).Default(true);
  P.Property("Draw3D", &TSeriesPointer::Draw3D, &TSeriesPointer::SetDraw3D).Default(true);
  P.Property("Gradient", &TSeriesPointer::Gradient, &TSeriesPointer::SetGradient);
  P.Property("HorizSize", &TSeriesPointer::HorizSize, &TSeriesPointer::SetHorizSize).Default(4);
  P.Property("InflateMargins", &TSeriesPointer::InflateMargins, &TSeriesPointer::SetInflateMargins).Default(true);
  P.Property("Pen", &TSeriesPointer::Pen, &TSeriesPointer::SetPen);
  P.Property("Style", &TSeriesPointer::Style, &TSeriesPointer::SetStyle).Default(psRectangle);
  P.Property("Transparency", &TSeriesPointer::Transparency, &TSeriesPointer::SetTransparency).Default(0);
  P.Property("VertSize", &TSeriesPointer::VertSize, &TSeriesPointer::SetVertSize).Default(4);
  P.Property("Visible", &TSeriesPointer::Visible, &TSeriesPointer::SetVisible);
}

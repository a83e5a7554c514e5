/*
 * Draws and hit-tests series whose points are joined by lines, stairs or filled areas and marked
 * with pointer symbols, and sets up the line, horizontal line and point variants. PaintAllPoints
 * repeats the painting for a shadow and an outline before the series itself, changing axes,
 * colours and pens for those passes and putting them back through scope guards. PaintPointAt takes
 * one point at a time and leaves its position, origin and colour in the Previous fields, from
 * which DrawSegment draws to the next point, so points must come in painting order.
 * PointIndexAtPixel rebuilds the same shapes to find the clicked point. The derived classes mainly
 * set flags, and set them again after copying settings from another series.
 */
#include "chart/series/Series.h"

#include "chart/series/SeriesInternal.h"

#include "chart/engine/texts/PlotConst.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Each RGB channel reduced by 64, floored at 0: the darker side of a ribbon.
TColor DarkerColor(TColor Colour) {
  // ColorToRGB first turns system colours into real channel values. A channel of 200 becomes 136,
  // and one of 40 becomes 0 rather than wrapping round.
  const COLORREF C = static_cast<COLORREF>(ColorToRGB(Colour));
  const auto Down = [](Integer V) { return static_cast<Byte>(std::max(0, V - 64)); };
  return static_cast<TColor>(RGB(Down(GetRValue(C)), Down(GetGValue(C)), Down(GetBValue(C))));
}

}  // namespace

// =====================================================================================
// TCustomLineSeries
// =====================================================================================

void TCustomLineSeries::Publish(TPublisher<TCustomLineSeries>& P) {
  P.Property("LinePen", &TCustomLineSeries::LinePen, &TCustomLineSeries::SetLinePen);
}

// =====================================================================================
// TCustomSeries
// =====================================================================================

TCustomSeries::TCustomSeries(TComponent* AOwner) : TCustomLineSeries(AOwner) {
  ExtendVisibleRange = true;
  // One handler serves all the owned pens, the brush, the shadow and the gradient, so a change to
  // any of them reaches the series.
  const TNotifyEvent Changed(this, &TCustomChartElement::OwnedStyleChanged);
  FPointer = std::make_unique<TSeriesPointer>(this);
  FAreaLinesPen = std::make_unique<TChartPen>(Changed);
  FOutLine = std::make_unique<TChartHiddenPen>(Changed);
  FShadow = std::make_unique<TPlotShadow>(Changed);
  FAreaChartBrush = std::make_unique<TChartBrush>(Changed);
  FGradient = std::make_unique<TPlotGradient>(Changed);
}

TCustomSeries::~TCustomSeries() {
  // Leave the chart while the pointer and pens still exist: the chart may
  // repaint or ask for margins on the way out.
  if (FParentChart) SetParentChart(nullptr);
}

// The pointer keeps its own link to the panel, so it must follow each move of the series,
// including the one to null.
void TCustomSeries::SetParentChart(TCustomAxisPanel* Value) {
  TCustomLineSeries::SetParentChart(Value);
  if (FPointer) FPointer->BindToPanel(Value);
}

// Stacking is a property of the group: every series in the chart of this class or one derived from
// it takes the same value. The fields are written directly, because calling the setter on each
// would make it walk the chart again; a single repaint follows.
void TCustomSeries::SetStacked(TCustomSeriesStack Value) {
  if (FStacked == Value) return;
  FStacked = Value;
  if (FParentChart) {
    for (Integer I = 0; I < FParentChart->SeriesTotal(); ++I) {
      auto* S = dynamic_cast<TCustomSeries*>(FParentChart->SeriesAt(I));
      if (S && S->InheritsFrom(ClassType())) S->FStacked = Value;
    }
  }
  RepaintParent();
}

// Percent, both ends allowed. A bad value throws before the field changes.
void TCustomSeries::SetTransparency(TPlotTransparency Value) {
  if (Value < 0 || Value > 100)
    throw ERangeError("transparency must be 0..100 percent, got " + IntToStr(Value));
  ChangeIntegerField(FTransparency, Value);
}

// A separate area colour counts only when points are not coloured individually and a colour has
// been set; otherwise the area takes the colour of its point.
TColor TCustomSeries::AreaColorOf(TColor Colour) const {
  return FColorEachPoint || FAreaColor == clDefault ? Colour : FAreaColor;
}

TBrushStyle TCustomSeries::BrushPatternOfIndex(Integer Index) {
  static const TBrushStyle Styles[6] = {bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross};
  // The remainder of a negative number is negative in C++, so 6 is added before the second
  // remainder. Index 7 gives 1, and -1 gives 5.
  const Integer K = ((Index % 6) + 6) % 6;
  return Styles[K];
}

Integer TCustomSeries::MarkCalloutDistance() {
  TMarksCallout* C = Marks()->Callout();
  return C->Length() + C->Distance();
}

// The coordinates alternate between point and click: PointX, ClickY, ClickX, PointY. All four are
// integers, so the compiler does not catch a swap. The bounds are exclusive: a HorizSize of 4
// accepts clicks up to 3 pixels away. The pointer is prepared for this index first, as its size
// may depend on the point.
bool TCustomSeries::PointerHitTest(Integer ValueIndex, Integer PointX, Integer ClickY, Integer ClickX,
                                   Integer PointY) {
  PreparePointerForIndex(ValueIndex);
  return std::abs(PointX - ClickX) < FPointer->HorizSize() && std::abs(PointY - ClickY) < FPointer->VertSize();
}

// --- margins -------------------------------------------------------------------------------

void TCustomSeries::HorizMarginsNeeded(Integer& Left, Integer& Right) {
  TCustomLineSeries::HorizMarginsNeeded(Left, Right);
  FPointer->InflateHorizMargins(Left, Right);
  // Pens need room only when points are joined. Each step takes a maximum and not a sum: a left
  // margin of 5 stays 5 for a pen 3 pixels wide.
  if (FLinksPoints) {
    if (FStairs) {
      Left = std::max(Left, LinePen()->Width());
      Right = std::max(Right, LinePen()->Width());
    }
    if (FOutLine->Visible()) {
      Left = std::max(Left, FOutLine->Width());
      Right = std::max(Right, FOutLine->Width());
    }
  }
  if (!YMandatory() && Marks()->Visible()) Right = std::max(Left, MarkCalloutDistance());
}

void TCustomSeries::VertMarginsNeeded(Integer& Top, Integer& Bottom) {
  TCustomLineSeries::VertMarginsNeeded(Top, Bottom);
  FPointer->InflateVertMargins(Top, Bottom);
  if (FLinksPoints) {
    if (FStairs) {
      Top = std::max(Top, LinePen()->Width());
      Bottom = std::max(Bottom, LinePen()->Width());
    }
    if (FOutLine->Visible()) {
      Top = std::max(Top, FOutLine->Width());
      Bottom = std::max(Bottom, FOutLine->Width());
    }
  }
  if (YMandatory() && Marks()->Visible()) Top = std::max(Bottom, MarkCalloutDistance());
  // The front face that DrawSegment adds in 3-D hangs FLineHeight pixels below the line, so the
  // lowest point needs that much room underneath. The conditions match those for drawing the face.
  if (FLineHeight > 0 && !FDrawArea && FParentChart && FParentChart->View3D())
    Bottom = std::max(Bottom, FLineHeight);
}

// --- drawing ---------------------------------------------------------------------------------

void TCustomSeries::PaintAllPoints() {
  if (!FParentChart) return;
  if (FShadow->LargerSize() != 0 && ActiveHorizAxis && ActiveVertAxis) {
    const TColor OldColor = FSeriesColor, OldDefault = DefaultColor;
    const bool OldPointer = FPointer->Visible();
    TChartAxis* H = ActiveHorizAxis;
    TChartAxis* V = ActiveVertAxis;
    // Pixel ends of both axes, kept to be put back exactly. With a horizontal scale of 50..450 and
    // a shadow offset of 3, the shadow pass runs with 53..453, so each point lands 3 pixels to the
    // right.
    const Integer HS = H->ScaleStart(), HE = H->ScaleEnd(), VS = V->ScaleStart(), VE = V->ScaleEnd();
    auto Restore = [&] {
      H->SetScalePixels(HS, HE);
      V->SetScalePixels(VS, VE);
      FPointer->SetVisible(OldPointer);
      FSeriesColor = OldColor;
      DefaultColor = OldDefault;
    };
    // The shadow is an offset copy: move the axes, not the points. The
    // colour and pointer change without repaint requests (we are painting).
    const bool OldAuto = FParentChart->AutoRepaint;
    FParentChart->AutoRepaint = false;
    FSeriesColor = FShadow->Color();
    FPointer->SetVisible(false);
    H->SetScalePixels(HS + FShadow->HorizSize(), HE + FShadow->HorizSize());
    V->SetScalePixels(VS + FShadow->VertSize(), VE + FShadow->VertSize());
    // Runs at the end of this block, before the outline is drawn, and also when painting throws.
    // Repainting is allowed again only after the pointer, colours and axes are back.
    TScopeGuard Guard([&] {
      Restore();
      FParentChart->AutoRepaint = OldAuto;
    });
    PaintVisiblePoints();
  }
  if (FOutLine->Visible()) {
    // A local copy of the line pen, needed because the series' own pen is overwritten for this
    // pass.
    TChartPen Saved;
    Saved.Assign(LinePen());
    const TColor OldColor = FSeriesColor, OldDefault = DefaultColor;
    const bool OldAuto = FParentChart->AutoRepaint;
    FParentChart->AutoRepaint = false;
    // The series keeps its own colour afterwards in 2-D too: lines take the
    // series colour here, not the pen's, so the pen's colour would lose it.
    auto Restore = [&] {
      FPen->Assign(&Saved);
      FSeriesColor = OldColor;
      DefaultColor = OldDefault;
      FParentChart->AutoRepaint = OldAuto;
    };
    FPen->Assign(FOutLine.get());
    FSeriesColor = FOutLine->Color();
    // Wide enough to show on both sides of the line painted over it later: a line of width 2 with
    // an outline of width 3 gives 2 * 2 + 3 + 1 = 8. This must follow the Assign above, which
    // would overwrite the width.
    FPen->SetWidth(2 * Saved.Width() + FOutLine->Width() + 1);
    TScopeGuard Guard([&] { Restore(); });
    PaintVisiblePoints();
  }
  PaintVisiblePoints();
}

// Finds the height at which the segment from the point before Index crosses the plot edge, so that
// the line can start there and not at a point outside. On a linear axis, with points (10, 100) and
// (20, 200) and the edge at 15, the result is the pixel of 150. Index must be at least 1.
Integer TCustomSeries::EdgeYOfEnteringSegment(Integer Index, Integer EdgePixel) {
  const Integer A = Index - 1, B = Index;
  const Double XA = XValueAt(A), XB = XValueAt(B);
  const Double Dx = XB - XA;
  // A vertical segment has no single crossing height and would divide by zero; the height of the
  // earlier point is used, as it is when an axis is missing.
  if (Dx == 0 || !ActiveHorizAxis || !ActiveVertAxis) return ScreenYOfPoint(A);
  const Double Xe = ActiveHorizAxis->CalcPosPoint(EdgePixel);
  const Double YA = YValueAt(A), YB = YValueAt(B);
  TChartAxis* V = ActiveVertAxis;
  Double Y;
  if (V->Logarithmic() && V->SignedLog) {
    const Double C = V->SignedLogConstant;
    // A straight line on the screen is straight in scaled values, so the interpolation is done on
    // the signed log scale and the result converted back.
    const Double LA = SignedLogScale(C, YA), LB = SignedLogScale(C, YB);
    Y = SignedLogUnscale(C, LA + (Xe - XA) * (LB - LA) / Dx);
  } else if (V->Logarithmic()) {
    if (YA <= 0 || YB == 0) return ScreenYOfPoint(A);  // no logarithm: enter at the previous height
    // Interpolates the logarithms, as the line is straight on the log axis. Halfway between 1 and
    // 100 this gives 10, where a linear blend would give 50.5.
    Y = std::exp(std::log(YA) + (Xe - XA) * (std::log(std::fabs(YB)) - std::log(YA)) / Dx);
  } else {
    Y = YA + (Xe - XA) * (YB - YA) / Dx;
  }
  return YValueToScreen(Y);
}

// Draws a vertical line from the low to the high value, with a short cap across each end. Equal
// values mean no error range, and nothing is drawn. The parent chart must be set; the callers have
// checked it.
void TCustomSeries::DrawWhiskers(Integer X, Integer ValueIndex) {
  if (!ShowErrorWhiskers || !WhiskerLowValues || !WhiskerHighValues) return;
  const Double Low = WhiskerLowValues->ValueAt(ValueIndex), High = WhiskerHighValues->ValueAt(ValueIndex);
  if (Low == High) return;
  TCanvas3D* C = FParentChart->Canvas3D();
  TChartPen* P = FPointer->Pen();
  C->Pen()->SetColor(P->Color() == clDefault ? SeriesColor() : P->Color());
  C->Pen()->SetStyle(P->Style());
  C->Pen()->SetWidth(P->Width());
  const Integer Lo = YValueToScreen(Low), Hi = YValueToScreen(High);
  C->MoveToPoint(X, Lo);
  C->LineToPoint(X, Hi);
  C->MoveToPoint(X - 1, Lo);
  C->LineToPoint(X + 1, Lo);
  C->MoveToPoint(X - 1, Hi);
  C->LineToPoint(X + 1, Hi);
}

void TCustomSeries::DrawPointerAt(Integer X, Integer Y, Integer ValueIndex, TColor Colour) {
  if (!FPointer->Visible() || !FParentChart) return;
  TCanvas3D* C = FParentChart->Canvas3D();
  FPointer->PrepareCanvas(C, Colour);
  FPointer->LastColor = Colour;
  // A chart that scales its marks draws them where the point falls between
  // its pixels: stations evenly spaced stay so on a page of finer dots.
  TPointerPlace Exact{static_cast<Double>(X), static_cast<Double>(Y)};
  // An index outside the points has no value to look up, so the whole-pixel position passed in is
  // kept.
  if (FParentChart->MarkScale != 1 && ActiveHorizAxis && ActiveVertAxis && ValueIndex >= 0 &&
      ValueIndex < PointCount())
    Exact = {ActiveHorizAxis->ValueToFloatPixel(XValueAt(ValueIndex)),
             ActiveVertAxis->ValueToFloatPixel(YValueAt(ValueIndex))};
  if (!OnGetPointerStyle) {
    FPointer->DrawOnParentChart(X, Y, Colour, FPointer->Style(), &Exact);
    return;
  }
  // Whatever the event changes for this one point is put back afterwards,
  // without a repaint request.
  TChartPen* Pen = FPointer->Pen();
  TChartBrush* Br = FPointer->Brush();
  // The change handlers are detached while the event may alter the pen and brush, so those changes
  // do not reach the series. They are attached again only after the old values are back.
  const TNotifyEvent PenChange = Pen->OnChange(), BrushChange = Br->OnChange();
  Pen->SetOnChange(nullptr);
  Br->SetOnChange(nullptr);
  const Integer H = FPointer->HorizSize(), V = FPointer->VertSize();
  const TColor PenColor = Pen->Color(), BrushColor = Br->Color();
  const Integer PenWidth = Pen->Width();
  const TChartBrushStyle BrushStyle = Br->Style();
  const bool OldAuto = FParentChart->AutoRepaint;
  auto Restore = [&] {
    FParentChart->AutoRepaint = false;
    FPointer->SetHorizSize(H);
    FPointer->SetVertSize(V);
    Pen->SetColor(PenColor);
    Pen->SetWidth(PenWidth);
    Br->SetColor(BrushColor);
    Br->SetStyle(BrushStyle);
    Pen->SetOnChange(PenChange);
    Br->SetOnChange(BrushChange);
    FParentChart->AutoRepaint = OldAuto;
  };
  // Set up before the event is called, so an exception in the handler also restores the pointer.
  TScopeGuard Guard([&] { Restore(); });
  FParentChart->AutoRepaint = false;
  const TSeriesPointerStyle Style = OnGetPointerStyle(this, ValueIndex);
  FParentChart->AutoRepaint = OldAuto;
  // PrepareCanvas ran before the event, so the canvas still has the old pen and brush. What the
  // handler changed is copied over here.
  C->Pen()->SetWidth(Pen->Width());
  C->Pen()->SetColor(Pen->Color() == clDefault ? Colour : Pen->Color());
  // Only numbers below 8 are plain brush styles that fit TBrushStyle; for others the canvas brush
  // stays as PrepareCanvas left it.
  if (Br->Style() < 8) C->Brush()->SetStyle(static_cast<TBrushStyle>(Br->Style()));
  FPointer->DrawOnParentChart(X, Y, Colour, Style, &Exact);
}

// Draws the connection from the Previous fields to (X, Y), then whiskers and pointer. PaintPointAt
// is the caller; it has checked the chart and updates the Previous fields afterwards.
void TCustomSeries::DrawSegment(Integer X, Integer Y, Integer ValueIndex, TColor Colour, bool IsLast) {
  TCanvas3D* C = FParentChart->Canvas3D();
  const bool Is3D = FParentChart->View3D();
  // A segment of no length is skipped. PaintPointAt relies on this after a point of colour clNone:
  // it sets the previous position to the new point, so the line is broken there and only the
  // pointer is drawn.
  if (X != PreviousX || Y != PreviousY) {
    if (Is3D && (FDrawArea || FLinksPoints)) {
      C->SelectChartPen(LinePen(), LinePen()->Color());
      TColor Fill = FColorEachLine || FDrawArea ? AreaColorOf(Colour) : SeriesColor();
      // A segment ending at a point without colour continues in the colour of the one before, or
      // the series colour if that has none either.
      if (Fill == clNone) Fill = PreviousColor == clNone ? SeriesColor() : PreviousColor;
      const TColor Back = FParentChart->EffectiveBackColor();
      if (C->IsMonochrome()) Fill = clWhite;
      C->ApplyBrushColor(Brush(), Fill, Back);
      // The blend object lives until the end of the 3-D block, so the fills of the stairs fall
      // within its lifetime. Sloped ribbons pass 0 here and ignore the transparency.
      const TFillBlend Blend(C, C->ProjectedRectBounds(NormalizedRect({PreviousX, PreviousY, X, Y}), StartZ),
                             FStairs ? FTransparency : 0);
      if (FStairs) {
        // Riser is the face where the value changes and Tread the face where it stays. For a
        // series with horizontal values the two swap planes. The riser is darkened to stand out,
        // and the fill colour is then put back for the next face.
        auto Riser = [&](Integer RX, Integer Y0, Integer Y1) {
          if (FDark3D) C->ApplyBrushColor(Brush(), DarkerColor(Fill), Back);
          if (YMandatory()) C->SidePlane3D(RX, Y0, Y1, StartZ, EndZ);
          else C->HorizontalPlane3D(Y0, RX, Y1, StartZ, EndZ);
          if (FDark3D) C->ApplyBrushColor(Brush(), Fill, Back);
        };
        auto Tread = [&](Integer TY, Integer X0, Integer X1) {
          if (YMandatory()) C->HorizontalPlane3D(X0, TY, X1, StartZ, EndZ);
          else C->SidePlane3D(TY, X0, X1, StartZ, EndZ);
        };
        // Inverted stairs change value at the earlier point and then run along; normal stairs run
        // along first and change at the new point.
        if (FInvertedStairs) {
          Riser(PreviousX, PreviousY, Y);
          Tread(Y, PreviousX, X);
        } else {
          Tread(PreviousY, PreviousX, X);
          Riser(X, PreviousY, Y);
        }
      } else {
        Integer Y0 = PreviousY, Y1 = Y;
        const bool HeightFace = FLineHeight > 0 && !FDrawArea;
        if (HeightFace) {
          // The front face of a line with height: a strip FLineHeight pixels tall below the
          // segment, drawn at the front depth only. The last point also closes the ribbon with a
          // side face.
          C->QuadBetweenDepths({TPoint{X, Y}, TPoint{PreviousX, PreviousY}, TPoint{PreviousX, PreviousY + FLineHeight},
                                TPoint{X, Y + FLineHeight}},
                               StartZ, StartZ);
          if (IsLast) C->SidePlane3D(X, Y, Y + FLineHeight, StartZ, EndZ);
        }
        bool Darkened = false;
        // A segment that climbs more steeply than the depth direction shows its other side, which
        // is drawn darker. With a depth of 10 by 10 DarkSlope is 1, so a rise of 20 pixels over 10
        // gives 2 and is darkened. The ratio is the same when painting backwards, as both
        // differences change sign.
        if (FDark3D && X != PreviousX && DarkSlope != 0 &&
            static_cast<Double>(PreviousY - Y) / (X - PreviousX) > DarkSlope) {
          C->ApplyBrushColor(Brush(), DarkerColor(Fill), Back);
          Darkened = true;
          if (HeightFace) {
            // Seen from that side, the visible plane is the lower edge of the strip, so it moves
            // down by the line height.
            Y0 += FLineHeight;
            Y1 += FLineHeight;
          }
        }
        C->PlaneAlongDepth({PreviousX, Y0}, {X, Y1}, StartZ, EndZ);
        if (Darkened) C->ApplyBrushColor(Brush(), Fill, Back);
      }
    }
    if (FDrawArea) {
      DrawAreaSegment(X, Y, ValueIndex, Colour, IsLast);
    } else if (!Is3D && FLinksPoints) {
      TColor Line = SeriesColor();
      // Only when both colour flags are set does the line take the colour of its point. A point
      // without colour hands on the one before.
      if (FColorEachPoint && FColorEachLine) Line = Colour == clNone ? PreviousColor : Colour;
      C->Brush()->SetStyle(bsClear);
      C->SelectChartPen(LinePen(), C->IsMonochrome() ? clWhite : Line);
      if (FStairs) {
        // Draws the first leg of the step; the LineToPoint below continues from its end to the new
        // point for both kinds of stairs.
        if (FInvertedStairs) C->VerticalLine(PreviousX, PreviousY, Y);
        else C->HorizontalLine(PreviousX, X, PreviousY);
        C->LineToPoint(X, Y);
      } else if (PreviousColor != clNone) {
        C->SegmentLine(PreviousX, PreviousY, X, Y);
      }
    }
  }
  // The pointer part always runs.
  if (Colour == clNone) {
    TColor PointerColour = FPointer->PointerColor();
    // A point without colour still gets its pointer: the colour of its neighbour by index is tried
    // first, then that of the point painted before, then the pointer's own. Its whiskers are left
    // out.
    if (ValueIndex > 0 && ColorOfPoint(ValueIndex - 1) != clNone) PointerColour = ColorOfPoint(ValueIndex - 1);
    else if (PreviousColor != clNone) PointerColour = PreviousColor;
    DrawPointerAt(X, Y, ValueIndex, PointerColour);
  } else {
    DrawWhiskers(X, ValueIndex);
    DrawPointerAt(X, Y, ValueIndex, Colour);
  }
}

// Paints one point and then records it as the previous one. The first drawn point needs its own
// branch, because nothing has been painted before it in this pass.
void TCustomSeries::PaintPointAt(Integer Index) {
  if (!FParentChart) return;
  TCanvas3D* C = FParentChart->Canvas3D();
  const TColor Colour = ColorOfPoint(Index);
  const Integer X = ScreenXOfPoint(Index), Y = ScreenYOfPoint(Index);
  if (C->Pen()->Color() != clBlack) C->Pen()->SetColor(clBlack);
  if (Colour != clNone && C->Brush()->Color() != Colour) C->Brush()->SetColor(Colour);
  // After a point without colour the line starts afresh here.
  if (PreviousColor == clNone) {
    PreviousX = X;
    PreviousY = Y;
  }
  OriginPixel = AreaOriginPosition(Index);
  const bool Forward = PaintsValuesForward();
  const Integer First = FirstDrawnIndex();
  const Integer LastDrawn = Forward ? VisibleLast : VisibleFirst;
  const bool IsLast = Index == LastDrawn;
  if (Index == First) {
    if (FDark3D) {
      const Integer DX = FParentChart->SeriesDepth, DY = FParentChart->SeriesDepthY;
      // The screen slope of the depth direction, worked out once per pass and used by DrawSegment
      // to choose the darker side. A depth without width would divide by zero, so 1 is used.
      DarkSlope = DX == 0 ? 1.0 : std::fabs(static_cast<Double>(DY) / DX);
    }
    bool PointerDrawn = false;
    // Points exist before the first visible one, so the segment that enters the plot has to be
    // drawn too.
    if (VisibleFirst == First && Index > 0) {
      if (FDrawArea) {
        // An area starts from the true position of the point outside, together with its origin, so
        // that its slope and lower edge are right.
        PreviousX = ScreenXOfPoint(Index - 1);
        PreviousY = ScreenYOfPoint(Index - 1);
        PreviousOriginPixel = AreaOriginPosition(Index - 1);
      } else {
        const bool Inverted = ActiveHorizAxis && ActiveHorizAxis->Inverted();
        // A line starts at the plot edge where low values lie, which is the right side on an
        // inverted axis. Stairs enter at the height of the earlier point, as they stay level until
        // the next one; a sloped line needs the crossing height.
        PreviousX = Inverted ? FParentChart->PlotRect.Right : FParentChart->PlotRect.Left;
        PreviousY = FStairs ? ScreenYOfPoint(Index - 1) : EdgeYOfEnteringSegment(Index, PreviousX);
      }
      const TColor Before = ColorOfPoint(Index - 1);
      if (Before != clNone) {
        // The entering segment is drawn in the colour of the point outside.
        PreviousColor = Before;
        DrawSegment(X, Y, Index, Colour, IsLast);
        PointerDrawn = true;
      }
    }
    // DrawSegment draws the pointer itself, so this applies only when no entering segment was
    // drawn. Without it the first point would have no pointer.
    if (!PointerDrawn &&
        (IsLast || VisibleFirst == First || (VisibleLast == First && FPointer->Visible()))) {
      if (Colour != clNone) DrawWhiskers(X, Index);
      DrawPointerAt(X, Y, Index, Colour == clNone ? FPointer->PointerColor() : Colour);
    }
  } else {
    DrawSegment(X, Y, Index, Colour, IsLast);
  }
  // Updated for every point, coloured or not: a clNone left in PreviousColor is what breaks the
  // line at the next point.
  PreviousX = X;
  PreviousY = Y;
  PreviousOriginPixel = OriginPixel;
  PreviousColor = Colour;
}

void TCustomSeries::PaintPointMark(Integer Index, const std::string& Text, TSeriesMarkPosition* Position) {
  // Puts the mark at the front depth of this series; it must be set before the base class draws.
  Marks()->ZPosition = StartZ;
  if (YMandatory()) Marks()->ApplyCalloutOffset(Position);
  TCustomLineSeries::PaintPointMark(Index, Text, Position);
}

// --- click test ------------------------------------------------------------------------------

Integer TCustomSeries::PointIndexAtPixel(Integer PX, Integer PY) {
  if (FParentChart) FParentChart->Canvas3D()->ProjectInPlace(PX, PY, StartZ);
  if (VisibleFirst < 0 || VisibleLast < 0) return -1;
  // With clickable lines the loop begins one point earlier, so that the segment entering the plot
  // from outside can be hit as well.
  const Integer Start = FClickableLine ? std::max(0, VisibleFirst - 1) : VisibleFirst;
  const Integer Stop = std::min(VisibleLast, PointCount() - 1);
  const bool Is3D = FParentChart && FParentChart->View3D();
  const Integer DX = FParentChart ? FParentChart->SeriesDepth : 0, DY = FParentChart ? FParentChart->SeriesDepthY : 0;
  Integer PrevX = 0, PrevY = 0;
  for (Integer I = Start; I <= Stop; ++I) {
    const Integer X = ScreenXOfPoint(I), Y = ScreenYOfPoint(I);
    if (FPointer->Visible() && PointerHitTest(I, X, PY, PX, Y)) {
      // The test itself fires the event, so a caller that only wants the index also triggers it.
      OnClickPointer(this, I, PX, PY);
      return I;
    }
    if (X == PX && Y == PY) return I;
    if (I > Start && FClickableLine) {
      bool Hit = false;
      bool NearStart = false;
      const TPoint P{PX, PY};
      if (Is3D) {
        // The ribbon between two points as a slanted quadrilateral. With a depth of 10 by 5, the
        // segment from (0, 100) to (50, 80) gives the corners (50, 80), (60, 75), (10, 95) and (0,
        // 100).
        const TPoint Poly[4] = {{X, Y}, {X + DX, Y - DY}, {PrevX + DX, PrevY - DY}, {PrevX, PrevY}};
        Hit = PointInsidePolygon(P, Poly, 3);
        // The polygon test tells nothing about the nearer end: take the
        // nearer of the two points, the earlier one at equal distance.
        const Int64 DA = Int64(PX - X) * (PX - X) + Int64(PY - Y) * (PY - Y);
        const Int64 DB = Int64(PX - PrevX) * (PX - PrevX) + Int64(PY - PrevY) * (PY - PrevY);
        NearStart = DA < DB;
      } else if (!FStairs) {
        Hit = PointOnSegmentPoints(P, {X, Y}, {PrevX, PrevY});
        NearStart = NearStartFlag;
      } else if (!FInvertedStairs) {
        Hit = PointOnSegmentPoints(P, {PrevX, PrevY}, {X, PrevY});
        if (Hit) NearStart = NearStartFlag;
        else {
          Hit = PointOnSegmentPoints(P, {X, PrevY}, {X, Y});
          NearStart = NearStartFlag;
        }
      } else {
        Hit = PointOnSegmentPoints(P, {PrevX, PrevY}, {PrevX, Y});
        if (Hit) NearStart = NearStartFlag;
        else {
          Hit = PointOnSegmentPoints(P, {PrevX, Y}, {X, Y});
          NearStart = NearStartFlag;
        }
      }
      if (!Hit && FDrawArea) {
        // The area is bounded below by the origin at each of the two points, which differ when
        // series are stacked.
        const TPoint Area[4] = {{PrevX, PrevY}, {X, Y}, {X, AreaOriginPosition(I)}, {PrevX, AreaOriginPosition(I - 1)}};
        Hit = PointInsidePolygon(P, Area, 3);
      }
      // A segment that starts at a null point does not count as hit, and the search goes on with
      // the next one. A hit in an area belongs to the point where the segment begins.
      if (Hit && !PointIsNull(I - 1)) {
        if (FDrawArea) return I - 1;
        return NearStart ? I : I - 1;
      }
    }
    PrevX = X;
    PrevY = Y;
  }
  return -1;
}

// --- legend ----------------------------------------------------------------------------------

void TCustomSeries::DrawLegendLine(TColor Colour, const TRect& Rect) {
  TCanvas3D* C = FParentChart->Canvas3D();
  const bool Is3D = FParentChart->View3D();
  if (Is3D) {
    C->SelectChartPen(LinePen(), LinePen()->Color());
    C->ApplyBrushColor(Brush(), C->IsMonochrome() ? clWhite : Colour, FParentChart->EffectiveBackColor());
    C->RectangleOfRect(Rect);
  } else {
    C->Brush()->SetStyle(bsClear);
    C->SelectChartPen(LinePen(), C->IsMonochrome() ? clWhite : Colour);
    const Integer Mid = (Rect.Top + Rect.Bottom) / 2;
    C->HorizontalLine(Rect.Left, Rect.Right, Mid);
  }
}

void TCustomSeries::PaintLegendShape(Integer Index, const TRect& Rect) {
  if (!FParentChart) return;
  // Index -1 stands for the series as a whole, any other index for a single legend item.
  const TColor Colour = Index == -1 ? SeriesColor() : ColorOfLegendItem(Index);
  TCanvas3D* C = FParentChart->Canvas3D();
  if (FPointer->Visible()) {
    if (FLinksPoints) DrawLegendLine(Colour, Rect);
    FPointer->PrepareCanvas(C, Colour);
    // The legend symbol's own pen is not reachable from the axis panel; the
    // line pen decides, as with the symbol's default pen.
    const bool PenVisible = LinePen()->Visible();
    const Integer W = Rect.Right - Rect.Left, H = Rect.Bottom - Rect.Top;
    // Caps the symbol so that it fits the legend box. With a visible pen a box 30 wide allows 10,
    // leaving part of the line showing at both sides; without one it allows 16. Smaller pointers
    // keep their own size.
    const Integer HW = PenVisible ? W / 3 : W / 2 + 1, HH = PenVisible ? H / 3 : H / 2 + 1;
    FPointer->DrawStyledShape(C, FParentChart->View3D(), (Rect.Left + Rect.Right) / 2, (Rect.Top + Rect.Bottom) / 2,
                              std::min(FPointer->HorizSize(), HW), std::min(FPointer->VertSize(), HH), Colour,
                              FPointer->Style());
  } else if (!FLinksPoints || FDrawArea) {
    TCustomLineSeries::PaintLegendShape(Index, Rect);
  } else {
    DrawLegendLine(Colour, Rect);
  }
}

// --- settings --------------------------------------------------------------------------------

void TCustomSeries::TakeSettingsFrom(TPersistent* Source) {
  if (auto* Other = dynamic_cast<TCustomSeries*>(Source); Other && Other != this) {
    FClickableLine = Other->FClickableLine;
    FAreaChartBrush->Assign(Other->AreaChartBrush());
    FAreaColor = Other->FAreaColor;
    FAreaLinesPen->Assign(Other->AreaLinesPen());
    FColorEachLine = Other->FColorEachLine;
    FDark3D = Other->FDark3D;
    FDrawArea = Other->FDrawArea;
    FLinksPoints = Other->FLinksPoints;
    FInvertedStairs = Other->FInvertedStairs;
    FLineHeight = Other->FLineHeight;
    FPointer->Assign(Other->Pointer());
    FStacked = Other->FStacked;
    FStairs = Other->FStairs;
    FOutLine->Assign(Other->OutLine());
    FShadow->Assign(Other->Shadow());
    FTransparency = Other->FTransparency;
    FGradient->Assign(Other->FGradient.get());
  }
  TCustomLineSeries::TakeSettingsFrom(Source);
}

void TCustomSeries::Publish(TPublisher<TCustomSeries>& P) {
  P.Property("OnGetPointerStyle", &TCustomSeries::OnGetPointerStyle, &TCustomSeries::OnGetPointerStyle);
}

// =====================================================================================
// TLineSeries, THorizLineSeries
// =====================================================================================

TLineSeries::TLineSeries(TComponent* AOwner) : TCustomSeries(AOwner) {
  FLinksPoints = true;
  SinglePointResult = false;
  FPointer->SetVisible(false);
}

std::vector<std::string> TLineSeries::ListGalleryVariants() const {
  // The position in this list is the number ApplyGalleryVariant receives: 1 is stairs and 8 the
  // outline. A new entry needs a case at the same position there. Entry 0 is the normal look and
  // changes nothing.
  return {MsgNormal, MsgStairs, MsgPoints, MsgHeight, MsgHollow, MsgColors, MsgMarks, MsgNoBorder, MsgOutline};
}

void TLineSeries::ApplyGalleryVariant(Integer Variant) {
  switch (Variant) {
    case 1: SetStairs(true); break;
    case 2: FPointer->SetVisible(true); break;
    case 3: SetLineHeight(5); break;
    case 4: SetLineBrush(bsClear); break;
    case 5: SetColorEachPoint(true); break;
    case 6: Marks()->SetVisible(true); break;
    case 7: LinePen()->SetVisible(false); break;
    case 8: FOutLine->SetVisible(true); break;
    default: break;
  }
}

// Sets the line pen on the canvas and hands the line brush style back. BackColor stays as the
// caller set it.
void TLineSeries::PrepareLegendCanvas(Integer Index, TColor& BackColor, TChartBrushStyle& BrushStyle) {
  (void)Index;
  (void)BackColor;
  if (FParentChart) FParentChart->Canvas3D()->ApplyPen(LinePen());
  BrushStyle = LineBrush();
}

void TLineSeries::TakeSettingsFrom(TPersistent* Source) {
  TCustomSeries::TakeSettingsFrom(Source);
  // Pointer visibility is taken over only from a series of exactly the same class. From another
  // class, such as a point series, the pointer would otherwise stay visible on the new line.
  if (Source && Source->ClassType() != ClassType()) FPointer->SetVisible(false);
  // Must follow the copy above, which may have brought in the flags of an area or point series.
  FDrawArea = false;
  FLinksPoints = true;
}

void TLineSeries::Publish(TPublisher<TLineSeries>& P) {
  P.Property("Brush", &TLineSeries::Brush, &TLineSeries::SetBrush);
  P.Property("ClickableLine", &TLineSeries::ClickableLine, &TLineSeries::SetClickableLine).Default(true);
  P.Property("ColorEachLine", &TLineSeries::ColorEachLine, &TLineSeries::SetColorEachLine).Default(true);
  P.Property("Dark3D", &TLineSeries::Dark3D, &TLineSeries::SetDark3D).Default(true);
  P.Property("InvertedStairs", &TLineSeries::InvertedStairs, &TLineSeries::SetInvertedStairs).Default(false);
  P.Property("LineBrush", &TLineSeries::LineBrush, &TLineSeries::SetLineBrush)
      .Type(TChartBrushStyleTypeInfo())
      .Default(bsSolid);
  P.Property("LineHeight", &TLineSeries::LineHeight, &TLineSeries::SetLineHeight).Default(0);
  P.Property("OutLine", &TLineSeries::OutLine, &TLineSeries::SetOutLine);
  P.Property("Pointer", &TLineSeries::Pointer, &TLineSeries::SetPointer);
  P.Property("Shadow", &TLineSeries::Shadow, &TLineSeries::SetShadow);
  P.Property("Stacked", &TLineSeries::Stacked, &TLineSeries::SetStacked).Default(cssNone);
  P.Property("Stairs", &TLineSeries::Stairs, &TLineSeries::SetStairs).Default(false);
  P.Property("OnClickPointer", &TLineSeries::OnClickPointer, &TLineSeries::OnClickPointer);
}

// Turns the line on its side: X carries the value and points are sorted by Y, so the line runs
// along the vertical axis. X is then in no order, which is why its sorting and the ordered
// clipping are switched off.
THorizLineSeries::THorizLineSeries(TComponent* AOwner) : TLineSeries(AOwner) {
  MakeXMandatory();
  OrderedClipping = false;
  XValues()->SetOrder(loNone);
  YValues()->SetOrder(loAscending);
}

// Marks stand beside the points here, so the margin depends on how wide they are and not on the
// callout's length.
Integer THorizLineSeries::MarkCalloutDistance() { return Marks()->MaxMarkWidth(); }

void THorizLineSeries::PaintPointMark(Integer Index, const std::string& Text, TSeriesMarkPosition* Position) {
  TMarksCallout* C = Marks()->Callout();
  Integer D = C->Length() + C->Distance();
  // A point left of the origin gets its mark on the left, others on the right. With a callout
  // length of 8, a distance of 2 and a box 40 wide, D is 10 on the right and -50 on the left, so
  // the box moves by 30 or by -30.
  const bool Left = Position->ArrowStart.X < AreaOriginPosition(Index);
  if (Left) D = -D - Position->BoxWidth;
  Position->BoxOrigin.X += D + Position->BoxWidth / 2;
  Position->BoxOrigin.Y += Position->BoxHeight / 2;
  Position->ArrowEnd.X += D;
  Position->ArrowStart.X += Left ? -C->Distance() : C->Distance();
  Marks()->ZPosition = StartZ;
  // Skips the TCustomSeries version, as the callout offset has been worked out here already.
  TCustomLineSeries::PaintPointMark(Index, Text, Position);
}

// =====================================================================================
// TPointSeries
// =====================================================================================

TPointSeries::TPointSeries(TComponent* AOwner) : TCustomSeries(AOwner) {
  // Shared with TakeSettingsFrom, so a point series stays one whatever was copied into it.
  ApplyPointDefaults();
  // The default length changes along with the length itself, so 0 counts as the default of this
  // class.
  Marks()->Callout()->DefaultLength = 0;
  Marks()->Callout()->SetLength(0);
}

void TPointSeries::ApplyPointDefaults() {
  FPointer->SetVisible(true);
  FDrawArea = false;
  FLinksPoints = false;
  FClickableLine = false;
}

void TPointSeries::TakeSettingsFrom(TPersistent* Source) {
  TCustomSeries::TakeSettingsFrom(Source);
  ApplyPointDefaults();
}

void TPointSeries::SetColorEachPoint(bool Value) {
  TCustomSeries::SetColorEachPoint(Value);
  // The pointer's own colour is reset so that it does not stand in the way of the colour of each
  // point. Switching the flag off again does not bring the old colour back here.
  if (Value) FPointer->ChangePointerColor(clDefault);
}

std::vector<std::string> TPointSeries::ListGalleryVariants() const {
  // Positions match the cases in ApplyGalleryVariant. The first six are always offered; the
  // pointer shapes follow from 6 on, only when OffersPointerGalleryVariants agrees.
  std::vector<std::string> V{MsgNormal, MsgColors, MsgMarks, MsgHollow, MsgNoBorder, MsgGradient};
  if (OffersPointerGalleryVariants())
    for (const std::string* T : {&MsgPoint2D, &MsgTriangle, &MsgStar, &MsgCircle, &MsgDownTri, &MsgCross, &MsgDiamond})
      V.push_back(*T);
  return V;
}

void TPointSeries::ApplyGalleryVariant(Integer Variant) {
  switch (Variant) {
    case 1: SetColorEachPoint(true); break;
    case 2: Marks()->SetVisible(true); break;
    case 3: FPointer->Brush()->SetStyle(bsClear); break;
    case 4: FPointer->Pen()->SetVisible(false); break;
    case 5: FPointer->Gradient()->SetVisible(true); break;
    default:
      // The same condition as in the list, so numbers from 6 up do nothing in a class that does
      // not offer the shapes.
      if (!OffersPointerGalleryVariants()) break;
      switch (Variant) {
        case 6: FPointer->SetDraw3D(false); break;
        case 7: FPointer->SetStyle(psTriangle); break;
        case 8: FPointer->SetStyle(psStar); break;
        case 9:
          FPointer->SetStyle(psCircle);
          FPointer->SetHorizSize(8);
          FPointer->SetVertSize(8);
          break;
        case 10: FPointer->SetStyle(psDownTriangle); break;
        case 11: FPointer->SetStyle(psCross); break;
        case 12: FPointer->SetStyle(psDiamond); break;
        default: break;
      }
  }
}

void TPointSeries::PrepareGalleryPreview(bool Colorful) {
  TCustomSeries::PrepareGalleryPreview(Colorful);
  // Smaller symbols for a small preview: 6 when the chart is at least 50 pixels wide, otherwise 4,
  // also when there is no chart.
  const Integer Size = FParentChart && FParentChart->Width() > 49 ? 6 : 4;
  FPointer->SetHorizSize(Size);
  FPointer->SetVertSize(Size);
  // The second series in the preview takes triangles, so that it can be told from the first.
  if (FParentChart && FParentChart->SeriesTotal() > 1 && FParentChart->SeriesAt(1) == this)
    FPointer->SetStyle(psTriangle);
}

void TPointSeries::Publish(TPublisher<TPointSeries>& P) {
  // The default is false here, unlike in TLineSeries, and must agree with what ApplyPointDefaults
  // sets.
  P.Property("ClickableLine", &TPointSeries::ClickableLine, &TPointSeries::SetClickableLine).Default(false);
  P.Property("Pointer", &TPointSeries::Pointer, &TPointSeries::SetPointer);
  P.Property("Stacked", &TPointSeries::Stacked, &TPointSeries::SetStacked).Default(cssNone);
  P.Property("Transparency", &TPointSeries::Transparency, &TPointSeries::SetTransparency).Default(0);
  P.Property("OnClickPointer", &TPointSeries::OnClickPointer, &TPointSeries::OnClickPointer);
}

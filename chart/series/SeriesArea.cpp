// Area fills and stacking of the line-series family, and the area series:
// each segment fills the band between the line and its origin (the axis
// end, YOrigin, or the top of the series stacked below).
#include "chart/series/Series.h"

#include "chart/series/SeriesInternal.h"

#include "chart/engine/texts/PlotConst.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/RtlMath.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <typeinfo>
#include <cmath>


// =====================================================================================
// TCustomSeries: stacking and the area origin
// =====================================================================================

Double TCustomSeries::StackedBelow(Integer ValueIndex, bool IncludeSelf) {
  // A value stacks only on values of its own sign, so positives pile up from zero and negatives
  // pile down. With IncludeSelf the result is the sum of the whole stack, series above this one
  // included; without it, only of the series placed before this one. With 3, -2, 4 and 5 stacked
  // in that order, the series holding 4 gets 3 below it and a total of 12.
  if (!FParentChart) return 0;
  if (FStackCached) {
    // Both sums for the last index asked are kept, because StackedPixel asks for the total and the
    // part below for one point, and the origin lookup asks again. One walk over the members then
    // serves them all.
    if (FStackIndex != ValueIndex) {
      const Double Own = MainValueAt(ValueIndex);
      FStackBelow = FStackTotal = 0;
      for (Integer K = 0; K < static_cast<Integer>(FStackMembers.size()); ++K) {
        const auto& M = FStackMembers[static_cast<size_t>(K)];
        // The second of each pair is the member's point count, so a shorter series adds nothing
        // past its own end.
        if (ValueIndex >= M.second) continue;
        const Double V = M.first->MarkValueAt(ValueIndex);
        if (Own >= 0 ? V > 0 : V < 0) {
          FStackTotal += V;
          // Members stand in chart order, so a position under FStackSelf means the member lies
          // beneath this series.
          if (K < FStackSelf) FStackBelow += V;
        }
      }
      FStackIndex = ValueIndex;
    }
    return IncludeSelf ? FStackTotal : FStackBelow;
  }
  const Double Own = MainValueAt(ValueIndex);
  Double Sum = 0;
  for (Integer I = 0; I < FParentChart->SeriesTotal(); ++I) {
    TChartSeries* S = FParentChart->SeriesAt(I);
    // Stopping here leaves out this series and everything above it. With IncludeSelf the loop goes
    // on to the last series, which gives the divisor that 100% stacking needs.
    if (S == this && !IncludeSelf) break;
    if (!S->Active() || ValueIndex >= S->PointCount() || !S->IsSameKind(this)) continue;
    const Double V = S->MarkValueAt(ValueIndex);
    if (Own >= 0 ? V > 0 : V < 0) Sum += V;
  }
  return Sum;
}

// Maps Value, resting on the stack beneath it, to a pixel on the value axis. Passing the point's
// own value gives the top of its band and passing 0 gives the bottom, which is how
// AreaOriginPosition uses it.
Integer TCustomSeries::StackedPixel(Integer ValueIndex, Double Value) {
  TChartAxis* Axis = MandatoryAxis();
  if (!Axis) return 0;
  const Integer End = Axis->ScaleEnd();
  if (FStacked == cssStack100) {
    const Double Total = StackedBelow(ValueIndex, true);
    // An all-zero stack has no shares to compute; the point goes to the axis end and the division
    // by zero below is avoided.
    if (Total == 0) return End;
    // With 3 below, a value of 4 and a total of 10, the point sits at 70 percent and its origin at
    // 30. An all-negative stack gives positive percentages as well, since both sums carry the same
    // sign: -7 * 100 / -10 is 70.
    return MandatoryValueToScreen((StackedBelow(ValueIndex, false) + Value) * 100 / Total);
  }
  // The clamp keeps the pixel from passing ScaleEnd, so a stack that starts before the visible
  // range is cut off at the axis end.
  return std::min(MandatoryValueToScreen(StackedBelow(ValueIndex, false) + Value), End);
}

// Only the coordinate along the value axis is stacked. ScreenXOfPoint does the same for series
// whose values run along X, so for any one series just one of the two overrides takes effect.
Integer TCustomSeries::ScreenYOfPoint(Integer Index) {
  if (YMandatory() && IsStacked()) return StackedPixel(Index, YValueAt(Index));
  return TCustomLineSeries::ScreenYOfPoint(Index);
}

Integer TCustomSeries::ScreenXOfPoint(Integer Index) {
  if (!YMandatory() && IsStacked()) return StackedPixel(Index, XValueAt(Index));
  return TCustomLineSeries::ScreenXOfPoint(Index);
}

// Base is the plain maximum of the series' own values. Stacking can only widen it: with 3 below
// and a value of 4 the axis must reach 7. In 100% mode the range is fixed at 0 to 100, whatever
// the data.
Double TCustomSeries::StackedHighest(Double Base) {
  if (FStacked == cssStack100) return 100;
  if (FStacked != cssStack) return Base;
  for (Integer I = 0; I < PointCount(); ++I) Base = std::max(Base, StackedBelow(I, false) + MainValueAt(I));
  return Base;
}

Double TCustomSeries::StackedLowest(Double Base) {
  if (FStacked == cssStack100) return 0;
  if (FStacked != cssStack) return Base;
  // Negative values accumulate downwards, so -2 below and -5 here extend the minimum to -7.
  for (Integer I = 0; I < PointCount(); ++I) Base = std::min(Base, StackedBelow(I, false) + MainValueAt(I));
  return Base;
}

Double TCustomSeries::HighestY() {
  const Double M = TCustomLineSeries::HighestY();
  return YMandatory() ? StackedHighest(M) : M;
}

Double TCustomSeries::LowestY() {
  const Double M = TCustomLineSeries::LowestY();
  return YMandatory() ? StackedLowest(M) : M;
}

// The counterpart of HighestY for series whose values run along X; when Y holds the values, the X
// range stays the plain one.
Double TCustomSeries::HighestX() {
  const Double M = TCustomLineSeries::HighestX();
  return YMandatory() ? M : StackedHighest(M);
}

Double TCustomSeries::LowestX() {
  const Double M = TCustomLineSeries::LowestX();
  return YMandatory() ? M : StackedLowest(M);
}

void TCustomSeries::AssignZOrder() {
  // Stacked series share the depth slot of the series placed before them.
  if (FParentChart && FStacked != cssNone && FZOrder == -1 && FParentChart->MaxZOrder >= 0) {
    for (Integer I = 0; I < FParentChart->SeriesTotal(); ++I) {
      TChartSeries* S = FParentChart->SeriesAt(I);
      // Only series placed before this one count. The first of a stack finds none and falls
      // through to the base method, which gives it a slot of its own.
      if (S == this) break;
      if (S->Active() && S->IsSameKind(this)) {
        // The current maximum is reused without being raised, so the stack takes up one depth
        // slot. A series with an explicit FZOrder (not -1) never gets here.
        AutoZOrder = FParentChart->MaxZOrder;
        return;
      }
    }
  }
  TCustomLineSeries::AssignZOrder();
}

Integer TCustomSeries::AreaOriginPosition(Integer ValueIndex) {
  // A value of 0 on top of the stack below is the upper edge of the neighbour beneath, so the two
  // bands meet.
  if (IsStacked()) return StackedPixel(ValueIndex, 0);
  TChartAxis* Axis = MandatoryAxis();
  if (!Axis) return 0;
  // The value axis' low end: the bottom of an upright vertical axis, the
  // left of a horizontal one.
  if (YMandatory()) return Axis->Inverted() ? Axis->ScaleStart() : Axis->ScaleEnd();
  return Axis->Inverted() ? Axis->ScaleEnd() : Axis->ScaleStart();
}

// =====================================================================================
// TCustomSeries: the area fill of one segment
// =====================================================================================

void TCustomSeries::DrawAreaSegment(Integer X, Integer Y, Integer ValueIndex, TColor Colour, bool IsLast) {
  (void)ValueIndex;
  TCanvas3D* C = FParentChart->Canvas3D();
  const bool Is3D = FParentChart->View3D();
  const bool Vertical = YMandatory();
  const TColor Fill = AreaColorOf(Colour);
  if (FAreaLinesPen->Visible() && FAreaLinesPen->Color() != clDefault) C->ApplyPen(FAreaLinesPen.get());
  else C->SelectChartPen(FAreaLinesPen.get(), Colour);
  TColor Back = FAreaChartBrush->Color() == clDefault ? SeriesColor() : FAreaChartBrush->Color();
  // An image brush needs two distinct colours; if the background equalled the fill the pattern
  // would not show, so white takes its place.
  if (FAreaChartBrush->HasImage() && Back == Fill) Back = clWhite;
  FParentChart->ApplyBrushContrast(Fill, FAreaChartBrush.get(), Back);

  // Only the last segment closes the extruded band with a side reaching from StartZ to EndZ;
  // between segments such a side would lie inside the body.
  if (Is3D && IsLast) {
    if (Vertical) C->SidePlane3D(X, Y, OriginPixel, StartZ, EndZ);
    else C->HorizontalPlane3D(OriginPixel, Y, X, StartZ, EndZ);
  }
  auto TopLine = [&](Integer X0, Integer Y0, Integer X1, Integer Y1) { C->Line3D(X0, Y0, X1, Y1, StartZ); };

  if (FStairs) {
    TRect R;
    if (Vertical) {
      // Plain stairs hold the previous level until X, inverted ones jump at once and hold the new
      // level. From (10, 50) to (20, 30) with the origin at 100, the rectangle is 10, 50, 21, 100
      // or, inverted, 10, 30, 21, 100. The origin is taken from the point whose level is held, so
      // stacked steps fit onto each other.
      R = FInvertedStairs ? TRect{PreviousX, Y, X + 1, OriginPixel}
                          : TRect{PreviousX, PreviousY, X + 1, PreviousOriginPixel};
    } else {
      const Integer Level = FInvertedStairs ? X : PreviousX;
      R = {FInvertedStairs ? OriginPixel : PreviousOriginPixel, PreviousY + 1, Level + 1, Y};
    }
    // A value on the far side of its origin gives a rectangle with swapped edges, which has to be
    // put in order before it is filled.
    R = NormalizedRect(R);
    {
      // Blend lives only for this block, so the transparency covers the fill and its outline but
      // not the series line drawn afterwards. In 3-D the bounds are those of the projected
      // rectangle, as that is where the pixels land.
      const TFillBlend Blend(C, Is3D ? C->ProjectedRectBounds(R, StartZ) : R, FTransparency);
      if (Is3D) {
        C->RectangleAtDepth(R, StartZ);
      } else if (FGradient->Visible()) {
        FGradient->FillGradientRect(C, R);
        if (C->Pen()->Style() != psClear) {
          // With a clear brush the rectangle adds only its outline and leaves the gradient
          // visible.
          C->Brush()->SetStyle(bsClear);
          C->RectangleOfRect(R);
        }
      } else {
        C->RectangleOfRect(R);
      }
    }
    // Unlike in the slanted case below, the stair line is drawn only while the area lines are
    // hidden.
    if (LinePen()->Visible() && !FAreaLinesPen->Visible()) {
      C->ApplyPen(LinePen());
      const bool Normal = !FInvertedStairs;
      if (Vertical) {
        if (Normal) {
          TopLine(PreviousX, PreviousY, X, PreviousY);
          TopLine(X - 1, PreviousY, X - 1, Y);
        } else {
          TopLine(PreviousX, PreviousY, PreviousX, Y);
          TopLine(PreviousX, Y, X, Y);
        }
      } else if (Normal) {
        TopLine(PreviousX, PreviousY, PreviousX, Y);
        TopLine(PreviousX, Y - 1, X, Y - 1);
      } else {
        TopLine(PreviousX, PreviousY, X, PreviousY);
        TopLine(X, PreviousY, X, Y);
      }
    }
    return;
  }

  // The corners run around the band: previous origin, previous point, current point, current
  // origin. Another order would make the sides cross.
  const TFourPoints Quad = Vertical ? TFourPoints{TPoint{PreviousX, PreviousOriginPixel}, TPoint{PreviousX, PreviousY},
                                                  TPoint{X, Y}, TPoint{X, OriginPixel}}
                                    : TFourPoints{TPoint{PreviousOriginPixel, PreviousY}, TPoint{PreviousX, PreviousY},
                                                  TPoint{X, Y}, TPoint{OriginPixel, Y}};
  TPoint P[4] = {Quad[0], Quad[1], Quad[2], Quad[3]};
  TRect Bounds = PolygonBounds(P, 4);
  if (Is3D) Bounds = C->ProjectedRectBounds(Bounds, StartZ);
  {
    const TFillBlend Blend(C, Bounds, FTransparency);
    if (Is3D) {
      const Integer Rot = FParentChart->View3DOptions()->Rotation();
      // Turned by 91 to 269 degrees the chart shows its back, so the face is drawn at EndZ there;
      // at 180 it is EndZ, at 45 StartZ.
      const Integer Z = Rot < 91 || Rot > 269 ? StartZ : EndZ;
      if (FGradient->Visible()) FGradient->FillQuadAtDepth(C, Quad, Z);
      else C->QuadAtDepth(Quad, Z);
    } else if (FGradient->Visible()) {
      // The gradient spans the series' whole value range, and reaches the
      // segment's origin too where that lies beyond the range: no band of
      // the quadrilateral may stay unpainted.
      TChartValueList* L = MandatoryValues();
      // Spanning the whole value range makes a given level take the same colour in neighbouring
      // segments, instead of restarting the gradient in each. With the extremes at pixels 20 and
      // 180 and both origins at 200, the gradient runs from 20 to 200.
      const Integer A = MandatoryValueToScreen(L->HighestValue()), B = MandatoryValueToScreen(L->LowestValue());
      TRect G;
      if (Vertical) {
        G = {std::min(PreviousX, X), std::min({A, B, PreviousOriginPixel, OriginPixel}), std::max(PreviousX, X),
             std::max({A, B, PreviousOriginPixel, OriginPixel})};
      } else {
        G = {std::min({A, B, PreviousOriginPixel, OriginPixel}), std::min(PreviousY, Y),
             std::max({A, B, PreviousOriginPixel, OriginPixel}), std::max(PreviousY, Y)};
      }
      TPoint Clip[4] = {Quad[0], Quad[1], Quad[2], Quad[3]};
      C->ClipToPolygon(Clip, 4);
      {
        // The guard lifts the clip even if the fill throws; otherwise later drawing would stay
        // confined to this segment.
        TScopeGuard Guard([&] { C->RestoreClip(); });
        FGradient->FillGradientRect(C, G);
      }
      if (C->Pen()->Style() != psClear) {
        C->Brush()->SetStyle(bsClear);
        // The gradient has no outline of its own, so the edge from the previous point to its
        // origin is drawn separately.
        if (Vertical) C->VerticalLine(PreviousX, PreviousY, PreviousOriginPixel);
        else C->HorizontalLine(PreviousX, PreviousOriginPixel, PreviousY);
      }
    } else {
      C->PolygonPoints(P, 3);
    }
  }
  // Drawn after Blend has ended and on top of the fill, so the line keeps its full colour in a
  // transparent area.
  if (LinePen()->Visible()) {
    C->ApplyPen(LinePen());
    TopLine(PreviousX, PreviousY, X, Y);
  }
}

// =====================================================================================
// TAreaSeries, THorizAreaSeries
// =====================================================================================

TAreaSeries::TAreaSeries(TComponent* AOwner) : TCustomSeries(AOwner) {
  FDrawArea = true;
  FLinksPoints = true;
  SinglePointResult = false;
  FPointer->SetVisible(false);
}

TMultiArea TAreaSeries::MultiArea() const {
  if (FStacked == cssStack) return maStacked;
  if (FStacked == cssStack100) return maStacked100;
  return maNone;
}

void TAreaSeries::SetMultiArea(TMultiArea Value) {
  // Stacking modes other than the two handled by MultiArea read as maNone, so assigning maNone to
  // such a series leaves its mode alone.
  if (Value == MultiArea()) return;
  SetStacked(Value == maStacked ? cssStack : Value == maStacked100 ? cssStack100 : cssNone);
}

void TAreaSeries::TakeSettingsFrom(TPersistent* Source) {
  TCustomSeries::TakeSettingsFrom(Source);
  // Set again after the inherited copy, so that a source which is not an area series cannot turn
  // the fill or the joining of points off.
  FDrawArea = true;
  FLinksPoints = true;
  if (auto* Other = dynamic_cast<TAreaSeries*>(Source); Other && Other != this) {
    FUseYOrigin = Other->FUseYOrigin;
    FYOrigin = Other->FYOrigin;
  } else if (Source && Source != this) {
    // A source of another kind may show pointers; an area series taking over its settings hides
    // them, as its constructor does. Between area series the pointer stays as copied.
    FPointer->SetVisible(false);
  }
}

Integer TAreaSeries::AreaOriginPosition(Integer ValueIndex) {
  // A fixed origin takes precedence over stacking: the band then starts at YOrigin, even for a
  // stacked series.
  if (FUseYOrigin) return MandatoryValueToScreen(FYOrigin);
  return TCustomSeries::AreaOriginPosition(ValueIndex);
}

// The range must take in the origin or the band would run out of the axis: values from 5 to 9 with
// YOrigin 0 need 0 to 9. The four overrides apply this only to the axis that carries the values.
Double TAreaSeries::HighestY() {
  const Double M = TCustomSeries::HighestY();
  return YMandatory() && FUseYOrigin ? std::max(M, FYOrigin) : M;
}

Double TAreaSeries::LowestY() {
  const Double M = TCustomSeries::LowestY();
  return YMandatory() && FUseYOrigin ? std::min(M, FYOrigin) : M;
}

Double TAreaSeries::HighestX() {
  const Double M = TCustomSeries::HighestX();
  return !YMandatory() && FUseYOrigin ? std::max(M, FYOrigin) : M;
}

Double TAreaSeries::LowestX() {
  const Double M = TCustomSeries::LowestX();
  return !YMandatory() && FUseYOrigin ? std::min(M, FYOrigin) : M;
}

bool TAreaSeries::PaintsSeriesForward(Integer Index) {
  if (MultiArea() != maNone) {
    TChartAxis* Axis = MandatoryAxis();
    // For stacked areas the painting direction follows the value axis; without an axis it is
    // forward.
    return !(Axis && Axis->Inverted());
  }
  return TCustomSeries::PaintsSeriesForward(Index);
}

std::vector<std::string> TAreaSeries::ListGalleryVariants() const {
  // The position in this list is the Variant number ApplyGalleryVariant switches on, so both must
  // change together: MsgStack is entry 6 and case 6 turns stacking on. Entry 0, the normal look,
  // falls to the default case.
  return {MsgNormal, MsgStairs, MsgMarks, MsgColors, MsgHollow, MsgNoLines, MsgStack, MsgStack100, MsgPoints,
          MsgGradient};
}

void TAreaSeries::ApplyGalleryVariant(Integer Variant) {
  switch (Variant) {
    case 1: SetStairs(true); break;
    case 2: Marks()->SetVisible(true); break;
    case 3: SetColorEachPoint(true); break;
    case 4: SetAreaBrush(bsClear); break;
    case 5: FAreaLinesPen->SetVisible(false); break;
    case 6: SetMultiArea(maStacked); break;
    case 7: SetMultiArea(maStacked100); break;
    case 8: FPointer->SetVisible(true); break;
    case 9: FGradient->SetVisible(true); break;
    default: break;
  }
}

void TAreaSeries::PrepareGalleryPreview(bool Colorful) {
  TCustomSeries::PrepareGalleryPreview(Colorful);
  FGradient->SetVisible(true);
  // Runs after the inherited preparation, so the gradient ends in the colour the preview has by
  // then.
  FGradient->SetEndColor(SeriesColor());
}

void TAreaSeries::PaintLegendShape(Integer Index, const TRect& Rect) {
  if (!FParentChart) return;
  TCanvas3D* C = FParentChart->Canvas3D();
  if (FGradient->Visible()) {
    FGradient->FillGradientRect(C, Rect);
    return;
  }
  if (FAreaChartBrush->HasImage()) {
    TColor Colour = FAreaChartBrush->Color();
    // An Index of -1 stands for the series as a whole; other values ask for the colour of that
    // legend item.
    if (Colour == clDefault) Colour = Index == -1 ? SeriesColor() : ColorOfLegendItem(Index);
    TColor Back = AreaColorOf(C->Brush()->Color());
    if (Back == Colour) Back = clWhite;
    C->ApplyBrushColor(FAreaChartBrush.get(), Colour, Back);
  }
  TCustomSeries::PaintLegendShape(Index, Rect);
}

void TAreaSeries::PrepareLegendCanvas(Integer Index, TColor& BackColor, TChartBrushStyle& BrushStyle) {
  (void)Index;
  if (!FParentChart) return;
  TCanvas3D* C = FParentChart->Canvas3D();
  BackColor = AreaColorOf(C->Brush()->Color());
  C->ApplyPen(FAreaLinesPen.get());
  BrushStyle = FAreaChartBrush->Style();
}

void TAreaSeries::Publish(TPublisher<TAreaSeries>& P) {
  using S = TAreaSeries;
  P.Property("AreaBrush", &S::AreaBrush, &S::SetAreaBrush).Default(bsSolid);
  P.Property("AreaChartBrush", &S::AreaChartBrush, &S::SetAreaChartBrush);
  P.Property("AreaColor", &S::AreaColor, &S::SetAreaColor).Default(clDefault).Type(TColorTypeInfo());
  P.Property("AreaLinesPen", &S::AreaLinesPen, &S::SetAreaLinesPen);
  P.Property("ClickableLine", &S::ClickableLine, &S::SetClickableLine).Default(true);
  P.Property("ColorEachLine", &S::ColorEachLine, &S::SetColorEachLine).Default(true);
  P.Property("Dark3D", &S::Dark3D, &S::SetDark3D).Default(true);
  P.Property("DrawArea", &S::DrawArea, &S::SetDrawArea).Default(false);
  P.Property("Gradient", &S::Gradient, &S::SetGradient);
  P.Property("InvertedStairs", &S::InvertedStairs, &S::SetInvertedStairs).Default(false);
  P.Property("MultiArea", &S::MultiArea, &S::SetMultiArea).Default(maNone);
  P.Property("Pointer", &S::Pointer, &S::SetPointer);
  P.Property("Stairs", &S::Stairs, &S::SetStairs).Default(false);
  P.Property("Transparency", &S::Transparency, &S::SetTransparency).Default(0);
  P.Property("UseYOrigin", &S::UseYOrigin, &S::SetUseYOrigin).Default(false);
  P.Property("YOrigin", &S::YOrigin, &S::SetYOrigin);
  P.Property("OnClickPointer", &S::OnClickPointer, &S::OnClickPointer);
}

THorizAreaSeries::THorizAreaSeries(TComponent* AOwner) : TAreaSeries(AOwner) {
  // The values now run along X, so X is left unsorted and Y becomes the ascending position list.
  // The YMandatory tests in the inherited code then choose their horizontal branches.
  MakeXMandatory();
  XValues()->SetOrder(loNone);
  YValues()->SetOrder(loAscending);
  FGradient->SetDirection(gdRightLeft);
}

// Places the mark to the right of its point, centred on it vertically. With a callout length of 8,
// a distance of 2 and a box of 40 by 20, the box moves right by 30, the arrow's end by 10 and its
// start by 2, and the arrow becomes level.
void THorizAreaSeries::PaintPointMark(Integer Index, const std::string& Text, TSeriesMarkPosition* Position) {
  TMarksCallout* Callout = Marks()->Callout();
  const Integer D = Callout->Length() + Callout->Distance();
  Position->BoxOrigin.Y = Position->ArrowEnd.Y - Position->BoxHeight / 2;
  Position->BoxOrigin.X += D + Position->BoxWidth / 2;
  Position->ArrowEnd.X += D;
  Position->ArrowStart.Y = Position->ArrowEnd.Y;
  Position->ArrowStart.X += Callout->Distance();
  TCustomSeries::PaintPointMark(Index, Text, Position);
}

// =====================================================================================
// TCustomSeries: merged drawing of the segments inside one pixel column
// =====================================================================================

void TCustomSeries::PaintVisiblePoints() {
  // The stack does not change while the points are painted.
  if (IsStacked() && FParentChart) {
    // Takes a snapshot of the stack for StackedBelow, so that the chart's series are not searched
    // and tested again for each point. The pointers and point counts are used only while
    // FStackCached is set.
    FStackMembers.clear();
    FStackSelf = -1;
    for (Integer I = 0; I < FParentChart->SeriesTotal(); ++I) {
      TChartSeries* S = FParentChart->SeriesAt(I);
      // The number of members collected so far is this series' position; it is recorded before the
      // series itself is added.
      if (S == this) FStackSelf = static_cast<Integer>(FStackMembers.size());
      if (S == this || (S->Active() && S->IsSameKind(this))) FStackMembers.push_back({S, S->PointCount()});
    }
    // No point has index -1, so the first lookup is forced to compute its sums rather than reuse
    // those of an earlier painting.
    FStackIndex = -1;
    FStackCached = true;
  }
  // Ends the cached state on every way out, exceptions included; later range queries then read the
  // current data again.
  TScopeGuard Guard([this] { FStackCached = false; });
  if (CanMergeAreaColumns()) PaintMergedAreaColumns();
  else if (!PaintRepeatedPointers()) TCustomLineSeries::PaintAllPoints();
}

// A series that draws nothing but its pointers, all alike (one colour, no
// per-point style, no blending, 2-D), draws the pointer once and has its
// pixels repeated at every point: a million grid nodes take milliseconds, not
// seconds. The picture is the one the point-by-point loop paints. False when
// that cannot be had; the caller then paints point by point.
bool TCustomSeries::PaintRepeatedPointers() {
  // Series kinds whose points or pointers are placed or drawn otherwise keep
  // their own loop.
  if (typeid(*this) != typeid(TPointSeries) && typeid(*this) != typeid(TLineSeries) &&
      typeid(*this) != typeid(THorizLineSeries))
    return false;
  // A page's pointers go to the chart's layer at the window's pixels
  // (MarkScale), not to the device's pixels that this path repeats.
  if (!FParentChart || FParentChart->View3D() || FParentChart->MarkScale != 1 || FLinksPoints || FDrawArea ||
      !FPointer->Visible() || OnGetPointerStyle || ShowErrorWhiskers || FPointer->Transparency() != 0 ||
      FPointer->Gradient()->Visible() || IsStacked() || VisibleFirst < 0)
    return false;
  // The visible range may reach past the data, so it is limited to the last point. At least 65
  // points are needed: 0 to 63 gives a difference of 63 and is refused.
  const Integer Last = std::min(VisibleLast, PointCount() - 1);
  // A few points gain nothing.
  if (Last - VisibleFirst < 64) return false;
  TCanvas3D* C = FParentChart->Canvas3D();
  const HDC Dc = C->DeviceContext();
  if (!Dc || C->IsMonochrome()) return false;
  // Every point in the series colour (a stored colour other than it, clNone
  // for a gap included, ends this path).
  if (FColorEachPoint) return false;
  const TColor Colour = SeriesColor();
  if (Colour == clNone) return false;
  if (HasPointColors())
    for (Integer I = VisibleFirst; I <= Last; ++I) {
      const TColor Own = StoredPointColor(I);
      if (Own != clDefault && Own != Colour) return false;
    }
  TChartAxis* H = ActiveHorizAxis;
  TChartAxis* V = ActiveVertAxis;
  if (!H || !V) return false;
  const Integer N = Last - VisibleFirst + 1;
  std::vector<Integer> PX(static_cast<size_t>(N)), PY(static_cast<size_t>(N));
  H->CalcXPosValues(XValues()->Data() + VisibleFirst, N, PX.data());
  V->CalcYPosValues(YValues()->Data() + VisibleFirst, N, PY.data());
  std::vector<TPoint> Points(static_cast<size_t>(N));
  const bool Forward = PaintsValuesForward();
  for (Integer K = 0; K < N; ++K) {
    const size_t I = static_cast<size_t>(Forward ? K : N - 1 - K);
    // The points are listed in painting order, so where pointers overlap the same one ends up on
    // top as in the point-by-point loop.
    Points[static_cast<size_t>(K)] = {PX[I], PY[I]};
  }
  const TPoint First = Points.front();
  // The index has to belong to Points.front(), which is the last visible point when painting runs
  // backwards.
  const Integer FirstIndex = Forward ? VisibleFirst : Last;
  // The distance from the centre within which the pointer's pixels are looked for, outline
  // included: sizes 4 and 3 with a pen of 1 give 4 + 1 + 2 = 7.
  const Integer Reach = std::max(FPointer->HorizSize(), FPointer->VertSize()) + FPointer->Pen()->Width() + 2;
  if (!RepeatShape(Dc, First, Reach, [&] { DrawPointerAt(First.X, First.Y, FirstIndex, Colour); }, Points.data(),
                   static_cast<Integer>(Points.size())))
    return false;
  // Leaves the running state at the last point painted, for code that continues from the previous
  // point.
  PreviousX = Points.back().X;
  PreviousY = Points.back().Y;
  PreviousColor = Colour;
  return true;
}

// Merging holds only if a column's look depends on nothing but two solid pens. Whatever adds
// pixels of its own or varies by point, such as pointers, gradients, blending or point colours,
// rules it out.
bool TCustomSeries::CanMergeAreaColumns() {
  if (!MergeColumns || !FDrawArea || !YMandatory() || !FParentChart || FParentChart->View3D() || FStairs ||
      FGradient->Visible() ||
      FTransparency != 0 || FPointer->Visible() || ShowErrorWhiskers || FColorEachPoint || HasPointColors())
    return false;
  if (FParentChart->Canvas3D()->IsMonochrome()) return false;
  if (FAreaChartBrush->Style() != bsSolid || FAreaChartBrush->HasImage()) return false;
  auto Plain = [](TChartPen* P) {
    // A pen wider than one pixel would spill into the next columns, and with a mode other than
    // pmCopy overdrawn pixels would combine, so hidden spans could not be dropped.
    return !P->Visible() || (P->Style() == psSolid && P->Width() <= 1 && P->Mode() == pmCopy && !P->SmallDots());
  };
  return Plain(FAreaLinesPen.get()) && Plain(LinePen());
}

namespace {

// A vertical run of pixels of one column, inclusive, drawn with the area
// outline pen (Kind 0) or the line pen (Kind 1).
struct TColumnSpan {
  Integer Low, High, Kind;
};

// Reduces the spans, in drawing order, to the disjoint pieces that stay
// visible: the later span wins where two overlap.
void VisiblePieces(const std::vector<TColumnSpan>& Spans, std::vector<TColumnSpan>& Pieces,
                   std::vector<std::pair<Integer, Integer>>& Covered) {
  Pieces.clear();
  Covered.clear();
  // Going backwards, each span keeps only what later ones left free. For 10..20 of kind 0 followed
  // by 15..17 of kind 1, the pieces are 15..17 of kind 1, then 10..14 and 18..20 of kind 0.
  for (auto It = Spans.rbegin(); It != Spans.rend(); ++It) {
    Integer From = It->Low;
    const Integer To = It->High;
    // Covered is sorted and disjoint; walk the gaps it leaves in From..To.
    for (const auto& C : Covered) {
      if (C.second < From) continue;
      if (C.first > To) break;
      if (C.first > From) Pieces.push_back({From, C.first - 1, It->Kind});
      From = std::max(From, C.second + 1);
      if (From > To) break;
    }
    if (From <= To) Pieces.push_back({From, To, It->Kind});
    // Merge the span into Covered.
    Integer Low = It->Low, High = It->High;
    // Finds the first covered run that overlaps the span or touches it from below. Joining
    // touching runs too keeps the list short: 15..17 and 18..20 become 15..20. The search may
    // compare the upper ends because the runs are sorted and disjoint.
    auto First = std::lower_bound(Covered.begin(), Covered.end(), Low - 1,
                                  [](const std::pair<Integer, Integer>& C, Integer V) { return C.second < V; });
    auto Last = First;
    while (Last != Covered.end() && Last->first <= High + 1) {
      Low = std::min(Low, Last->first);
      High = std::max(High, Last->second);
      ++Last;
    }
    First = Covered.erase(First, Last);
    // The erase returned the place where the joined runs stood, so inserting there keeps Covered
    // sorted.
    Covered.insert(First, {Low, High});
  }
}

}  // namespace

// Consecutive points in one pixel column make degenerate quadrilaterals: each
// draws only its outline, the column from the lowest to the highest of its
// four corners, and then its top line (without its end pixel). Those spans
// are reduced to what stays visible and drawn as a few vertical lines; the
// segments that cross columns are drawn as they are.
void TCustomSeries::PaintMergedAreaColumns() {
  if (VisibleFirst < 0) return;
  TCanvas3D* C = FParentChart->Canvas3D();
  const Integer Last = std::min(VisibleLast, PointCount() - 1);
  const bool Forward = PaintsValuesForward();
  const Integer Step = Forward ? 1 : -1;
  const Integer From = Forward ? VisibleFirst : Last, To = Forward ? Last : VisibleFirst;
  const bool Outline = FAreaLinesPen->Visible(), TopLine = LinePen()->Visible();
  std::vector<TColumnSpan> Spans, Pieces;
  std::vector<std::pair<Integer, Integer>> Covered;
  Integer Column = 0;
  // Draws the collected column. The pieces no longer overlap, so they can be grouped by pen, and
  // each pen is selected at most once and only if something needs it.
  auto Flush = [&] {
    if (Spans.empty()) return;
    VisiblePieces(Spans, Pieces, Covered);
    Spans.clear();
    for (Integer Kind = 0; Kind < 2; ++Kind) {
      bool Selected = false;
      for (const TColumnSpan& P : Pieces) {
        if (P.Kind != Kind) continue;
        if (!Selected) {
          if (Kind == 1) C->ApplyPen(LinePen());
          else if (FAreaLinesPen->Color() != clDefault) C->ApplyPen(FAreaLinesPen.get());
          else C->SelectChartPen(FAreaLinesPen.get(), SeriesColor());
          Selected = true;
        }
        C->MoveToPoint(Column, P.Low);
        // A GDI line leaves out its end pixel, hence the extra one for an inclusive span.
        C->LineToPoint(Column, P.High + 1);
      }
    }
  };
  // The first point goes the normal way, so that the Previous fields are set before the loop
  // compares against them.
  PaintPointAt(From);
  for (Integer I = From + Step; Forward ? I <= To : I >= To; I += Step) {
    const Integer X = ScreenXOfPoint(I);
    if (X != PreviousX) {
      // The waiting column must be drawn before the crossing segment, which comes later in
      // painting order and may cover it.
      Flush();
      PaintPointAt(I);
      continue;
    }
    const Integer Y = ScreenYOfPoint(I);
    const Integer Origin = AreaOriginPosition(I);
    if (Y == PreviousY) {
      // Nothing drawn, but the next segment starts from this origin.
      PreviousOriginPixel = OriginPixel = Origin;
      continue;
    }
    Column = X;
    if (Outline)
      Spans.push_back({std::min({PreviousOriginPixel, PreviousY, Y, Origin}),
                       std::max({PreviousOriginPixel, PreviousY, Y, Origin}), 0});
    // The line starts on PreviousY and stops short of Y: from 40 to 45 it covers 40..44, from 40
    // to 35 it covers 36..40. Y differs from PreviousY here, so the span is never empty.
    if (TopLine) Spans.push_back(Y > PreviousY ? TColumnSpan{PreviousY, Y - 1, 1} : TColumnSpan{Y + 1, PreviousY, 1});
    // These fields are kept up to date although nothing is drawn yet, because the next
    // PaintPointAt starts its segment from them. PreviousX already equals X.
    PreviousY = Y;
    PreviousOriginPixel = OriginPixel = Origin;
  }
  // The last column has no crossing segment after it to trigger its drawing.
  Flush();
}

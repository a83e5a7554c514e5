/*
 * Draws error whiskers on top of the bar series' geometry, and a separate band series between two
 * values per X. Both families keep their second value in an extra value list: the adding method
 * sets its PendingValue and then appends the point, so the lists stay in step. For error series,
 * the bar code lays out each bar and PaintBar turns the error value into pixel offsets for
 * DrawErrorLine. The high-low series paints each point against the pixels stored by the one
 * before, so its points must be painted in sequence. Both widen the axis range for their second
 * value.
 */
#include "chart/series/ErrorBar.h"

#include "chart/engine/texts/PlotConst.h"
#include "chart/engine/texts/PlotProCo.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/rtl/RtlMath.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>

namespace {


}  // namespace

// =====================================================================================
// TCustomErrorSeries
// =====================================================================================

TCustomErrorSeries::TCustomErrorSeries(TComponent* AOwner) : TBarSeries(AOwner) {
  FErrorPen.reset(NewNotifyingPen());
  FErrorValues = new TChartValueList(this, "StdError");
  Marks()->SetVisible(false);
}

TCustomErrorSeries::~TCustomErrorSeries() {
  // Leaves the chart while the pen and the value lists still exist; the members are destroyed only
  // after this body has run.
  if (FParentChart) SetParentChart(nullptr);
}

void TCustomErrorSeries::SetErrorPen(TChartPen* Value) {
  FErrorPen->Assign(Value);
  // Without bars the series colour and the pen colour are one setting. SetSeriesColor writes the
  // same colour back to the pen and does not call this setter, so the two cannot recurse.
  if (!FPaintsBars) SetSeriesColor(FErrorPen->Color());
}

void TCustomErrorSeries::SetSeriesColor(TColor Value) {
  TBarSeries::SetSeriesColor(Value);
  // A series with bars keeps the two colours apart, so recolouring its bars leaves the whiskers
  // alone.
  if (!FPaintsBars) FErrorPen->SetColor(Value);
}

void TCustomErrorSeries::SetErrorStyle(TErrorSeriesStyle Value) {
  if (FErrorStyle == Value) return;
  FErrorStyle = Value;
  RepaintParent();
}

void TCustomErrorSeries::SetErrorWidthUnits(TErrorWidthUnits Value) {
  if (FErrorWidthUnits == Value) return;
  FErrorWidthUnits = Value;
  RepaintParent();
}

void TCustomErrorSeries::SetErrorValues(TChartValueList* Value) {
  FErrorValues->Assign(Value);
  RepaintParent();
}

Integer TCustomErrorSeries::AddXYWithError(Double X, Double Y, Double ErrorValue, const std::string& Label,
                                           TColor Color) {
  // Must be set before AppendXY, which creates the point that this error value belongs to.
  FErrorValues->PendingValue = ErrorValue;
  return AppendXY(X, Y, Label, Color);
}

void TCustomErrorSeries::TakeSettingsFrom(TPersistent* Source) {
  if (auto* Other = dynamic_cast<TCustomErrorSeries*>(Source); Other && Other != this) {
    // Goes through the setter so that the series colour follows when no bars are painted; the
    // fields below are written directly and skip the setters' repaint.
    SetErrorPen(Other->ErrorPen());
    FErrorStyle = Other->FErrorStyle;
    FErrorWidth = Other->FErrorWidth;
    // FPaintsBars is not taken over, because it belongs to the type: a TErrorSeries given the
    // settings of a TErrorBarSeries still paints no bars.
    FErrorWidthUnits = Other->FErrorWidthUnits;
  }
  TBarSeries::TakeSettingsFrom(Source);
}

// --- margins and range -------------------------------------------------------------------------

void TCustomErrorSeries::HorizMarginsNeeded(Integer& Left, Integer& Right) {
  TBarSeries::HorizMarginsNeeded(Left, Right);
  const Integer W = FErrorPen->Width();
  // The pen width is a minimum, not an addition: with a base margin of 2 and a pen of 5 the result
  // is 5, and with a base margin of 8 it stays 8. Only the sides that the style draws towards are
  // widened.
  if (FErrorStyle == essLeft || FErrorStyle == essLeftRight) Left = std::max(Left, W);
  if (FErrorStyle == essRight || FErrorStyle == essLeftRight) Right = std::max(Right, W);
}

void TCustomErrorSeries::VertMarginsNeeded(Integer& Top, Integer& Bottom) {
  TBarSeries::VertMarginsNeeded(Top, Bottom);
  const Integer W = FErrorPen->Width();
  if (FErrorStyle == essTop || FErrorStyle == essTopBottom) Top = std::max(Top, W);
  if (FErrorStyle == essBottom || FErrorStyle == essTopBottom) Bottom = std::max(Bottom, W);
}

// The range takes the error's size, whatever its sign: the whiskers are
// drawn with |e|, so a negative error value must not shrink the axis.
Double TCustomErrorSeries::HighestY() {
  const Integer N = PointCount();
  const Double* Y = YValues()->Data();
  const Double* E = FErrorValues->Data();
  // Where the whisker of a point ends. Y = 10 with an error of -3 gives 13. With bars, a negative
  // value grows downwards, so Y = -10 with an error of 3 gives -13 and cannot raise the maximum.
  // With PointsOnly no whisker is drawn, so the value itself counts.
  auto OuterEnd = [&](Integer I) {
    if (PointsOnly) return Y[I];
    if (FPaintsBars && Y[I] < 0) return Y[I] - std::fabs(E[I]);
    return Y[I] + std::fabs(E[I]);
  };
  if (FPaintsBars) {
    // Starts from the bar series' own maximum so that whatever range the bars ask for is kept; the
    // whiskers can only extend it.
    Double M = TBarSeries::HighestY();
    for (Integer I = 0; I < N; ++I) M = std::max(M, OuterEnd(I));
    return M;
  }
  // Without points there is no element 0 to start from, so the base class answers.
  if (N == 0) return TBarSeries::HighestY();
  Double M = OuterEnd(0);
  for (Integer I = 1; I < N; ++I) M = std::max(M, OuterEnd(I));
  return M;
}

Double TCustomErrorSeries::LowestY() {
  const Integer N = PointCount();
  const Double* Y = YValues()->Data();
  const Double* E = FErrorValues->Data();
  // Mirror of the lambda in HighestY: with bars, a value of zero or more has its outer end above,
  // so Y = 10 with an error of 3 gives 13 here and leaves the minimum to the bars. Without bars
  // the same point gives 7.
  auto OuterEnd = [&](Integer I) {
    if (PointsOnly) return Y[I];
    if (FPaintsBars && Y[I] >= 0) return Y[I] + std::fabs(E[I]);
    return Y[I] - std::fabs(E[I]);
  };
  if (FPaintsBars) {
    Double M = TBarSeries::LowestY();
    for (Integer I = 0; I < N; ++I) M = std::min(M, OuterEnd(I));
    return M;
  }
  if (N == 0) return TBarSeries::LowestY();
  Double M = OuterEnd(0);
  for (Integer I = 1; I < N; ++I) M = std::min(M, OuterEnd(I));
  return M;
}

// --- drawing -------------------------------------------------------------------------------------

void TCustomErrorSeries::SelectErrorPen(Integer ValueIndex) {
  TCanvas3D* C = FParentChart->Canvas3D();
  // The legend and series with bars use the pen's own colour; otherwise each point's colour
  // replaces it. The chart is dereferenced unchecked, so callers must have one.
  if (ValueIndex == -1 || FPaintsBars) C->ApplyPen(FErrorPen.get());
  else C->SelectChartPen(FErrorPen.get(), ColorOfPoint(ValueIndex));
  // Transparent mode keeps the gaps of a dashed pen from being filled with the background colour.
  C->ApplyBackMode(TRANSPARENT);
}

// End is a Y pixel for a vertical line and an X pixel for a horizontal one. The cap is centred on
// End at right angles to the line, and W / 2 is an integer division, so a W of 5 reaches 2 pixels
// to each side. In 3D both parts lie in the series' middle plane.
void TCustomErrorSeries::DrawErrorLine(bool Vertical, Integer X, Integer Y, Integer End, Integer W, bool Is3D) {
  TCanvas3D* C = FParentChart->Canvas3D();
  if (Vertical) {
    if (Is3D) {
      C->VerticalLine3D(X, Y, End, MiddleZ);
      C->HorizontalLine3D(X - W / 2, X + W / 2, End, MiddleZ);
    } else {
      C->VerticalLine(X, Y, End);
      C->HorizontalLine(X - W / 2, X + W / 2, End);
    }
  } else if (Is3D) {
    C->HorizontalLine3D(X, End, Y, MiddleZ);
    C->VerticalLine3D(End, Y - W / 2, Y + W / 2, MiddleZ);
  } else {
    C->HorizontalLine(X, End, Y);
    C->VerticalLine(End, Y - W / 2, Y + W / 2);
  }
}

void TCustomErrorSeries::PaintAllPoints() {
  if (PointsOnly) return;
  TBarSeries::PaintAllPoints();
}

void TCustomErrorSeries::PaintBar(Integer ValueIndex, Integer A, Integer B) {
  if (PointsOnly) return;
  if (FPaintsBars) TBarSeries::PaintBar(ValueIndex, A, B);
  // The sign of the error is dropped here just as in HighestY and LowestY, so drawing and axis
  // range agree on direction. A zero error draws neither line nor cap.
  const Double E = std::fabs(FErrorValues->ValueAt(ValueIndex));
  if (!FErrorPen->Visible() || E == 0) return;
  const Integer BW = BarBounds.Right - BarBounds.Left;
  // Cap size in pixels. A width of 0 means the full bar width in either unit; otherwise pixels are
  // used as given and percent is taken of the bar, so 50 on a bar 30 pixels wide gives 15.
  Integer W;
  if (FErrorWidth == 0) W = BW;
  else if (FErrorWidthUnits == ewuPixels) W = FErrorWidth;
  else W = RoundInt(FErrorWidth * BW * 0.01);
  const Double Y = YValueAt(ValueIndex);
  Integer YP = YValueToScreen(Y);
  const Integer XP = (BarBounds.Left + BarBounds.Right) / 2;
  const bool Horizontal = FErrorStyle == essLeft || FErrorStyle == essRight || FErrorStyle == essLeftRight;
  // U and D are signed pixel offsets. They are subtracted in opposite order, which is why the
  // upper end is YP + U and the lower end YP - D; on an axis whose pixels grow downwards U is
  // negative. Horizontal styles use U alone, as a length.
  Integer U, D = 0;
  if (Horizontal) {
    // A horizontal whisker is measured on the horizontal axis; without one the length is 0 and
    // just the cap remains at the bar's centre.
    U = ActiveHorizAxis ? ActiveHorizAxis->CalcSizeValue(E) : 0;
  } else {
    U = YValueToScreen(Y + E / 2) - YP;
    D = YP - YValueToScreen(Y - E / 2);
  }
  // A bar pointing down carries its single error line on its lower end.
  if (FPaintsBars && Y < FYOrigin) U = -U;
  // In a 100% stack the line starts at the 100 level. This comes after U and D are computed,
  // because they are distances from the value's own pixel.
  if (FMultiBar == mbStacked100) YP = YValueToScreen(100);
  SelectErrorPen(ValueIndex);
  const bool Is3D = FParentChart->View3D();
  switch (FErrorStyle) {
    case essLeft: DrawErrorLine(false, XP, YP, XP - U, W, Is3D); break;
    case essRight: DrawErrorLine(false, XP, YP, XP + U, W, Is3D); break;
    case essLeftRight:
      DrawErrorLine(false, XP, YP, XP - U, W, Is3D);
      DrawErrorLine(false, XP, YP, XP + U, W, Is3D);
      break;
    case essTop: DrawErrorLine(true, XP, YP, YP + U, W, Is3D); break;
    case essBottom: DrawErrorLine(true, XP, YP, YP - D, W, Is3D); break;
    case essTopBottom:
      DrawErrorLine(true, XP, YP, YP + U, W, Is3D);
      DrawErrorLine(true, XP, YP, YP - D, W, Is3D);
      break;
  }
}

void TCustomErrorSeries::PaintLegendShape(Integer Index, const TRect& Rect) {
  if (!FParentChart) return;
  SelectErrorPen(-1);
  const Integer XC = (Rect.Left + Rect.Right) / 2, YC = (Rect.Top + Rect.Bottom) / 2;
  const Integer Width = Rect.Right - Rect.Left, Height = Rect.Bottom - Rect.Top;
  // Arms of a third of the rectangle keep the symbol inside it; a data
  // carrier shows a small 2-pixel mark.
  const Integer VArm = PointsOnly ? 2 : Height / 3, HArm = PointsOnly ? 2 : Width / 3;
  const Integer VCap = PointsOnly ? 2 : Width, HCap = PointsOnly ? 2 : Height;
  (void)Index;
  switch (FErrorStyle) {
    case essLeft: DrawErrorLine(false, XC, YC, XC - HArm, HCap, false); break;
    case essRight: DrawErrorLine(false, XC, YC, XC + HArm, HCap, false); break;
    case essLeftRight:
      DrawErrorLine(false, XC, YC, XC - HArm, HCap, false);
      DrawErrorLine(false, XC, YC, XC + HArm, HCap, false);
      break;
    case essTop: DrawErrorLine(true, XC, YC, YC - VArm, VCap, false); break;
    case essBottom: DrawErrorLine(true, XC, YC, YC + VArm, VCap, false); break;
    case essTopBottom:
      DrawErrorLine(true, XC, YC, YC - VArm, VCap, false);
      DrawErrorLine(true, XC, YC, YC + VArm, VCap, false);
      break;
  }
}

void TCustomErrorSeries::PrepareLegendCanvas(Integer Index, TColor& BackColor, TChartBrushStyle& BrushStyle) {
  (void)BackColor;
  (void)BrushStyle;
  // Only the pen is prepared; the background colour and brush style stay as the caller passed
  // them.
  if (FParentChart) SelectErrorPen(Index);
}

// --- samples and gallery ---------------------------------------------------------------------------

Integer TCustomErrorSeries::AddRandomPoints(Integer Count, bool OnlyMandatory) {
  (void)OnlyMandatory;
  Double X, XStep, Y, YMin, YRange;
  SampleValueRanges(Count, X, XStep, Y, YMin, YRange);
  // At least 1, so that a tiny range still gives Random a usable limit.
  const Integer R = std::max(1, RoundInt(YRange));
  Integer Last = -1;
  for (Integer I = 0; I < Count; ++I) {
    // The divisor runs from 20 to 23, so with a range of 100 the errors lie between about 4.3 and
    // 5.
    Last = AddXYWithError(X + I * XStep, Random(R), YRange / (20 + Random(4)), std::string(), clDefault);
  }
  return Last;
}

void TCustomErrorSeries::PrepareGalleryPreview(bool Colorful) {
  TBarSeries::PrepareGalleryPreview(Colorful);
  FErrorPen->SetColor(Colorful ? static_cast<TColor>(0x0000FF) : clWhite);
  // Without bars this call also recolours the pen, so the colour set on the line above lasts only
  // for series that paint bars.
  SetSeriesColor(Colorful ? static_cast<TColor>(0xFF0000) : static_cast<TColor>(0xC0C0C0));
}

void TCustomErrorSeries::Publish(TPublisher<TCustomErrorSeries>& P) {
  using S = TCustomErrorSeries;
  P.Property("ErrorPen", &S::ErrorPen, &S::SetErrorPen);
  P.Property("ErrorValues", &S::ErrorValues, &S::SetErrorValues);
  // The defaults declared here repeat the initial values of the fields, so change both together.
  P.Property("ErrorWidth", &S::ErrorWidth, &S::SetErrorWidth).Default(100);
  P.Property("ErrorWidthUnits", &S::ErrorWidthUnits, &S::SetErrorWidthUnits).Default(ewuPercent);
}

void TErrorSeries::Publish(TPublisher<TErrorSeries>& P) {
  // Published here rather than in the base class: the default matches this type's initial style,
  // while TErrorBarSeries starts with essTop.
  P.Property("ErrorStyle", &TErrorSeries::ErrorStyle, &TErrorSeries::SetErrorStyle).Default(essTopBottom);
}

TErrorBarSeries::TErrorBarSeries(TComponent* AOwner) : TCustomErrorSeries(AOwner) {
  FPaintsBars = true;
  FErrorStyle = essTop;
}

void TErrorBarSeries::PrepareGalleryPreview(bool Colorful) {
  FErrorPen->SetWidth(2);
  TCustomErrorSeries::PrepareGalleryPreview(Colorful);
}

// =====================================================================================
// THighLowSeries
// =====================================================================================

THighLowSeries::THighLowSeries(TComponent* AOwner) : TChartSeries(AOwner) {
  FHighPen.reset(NewNotifyingPen());
  FLowPen.reset(NewNotifyingPen());
  FLowBrush = std::make_unique<TChartBrush>(TNotifyEvent(this, &TCustomChartElement::OwnedStyleChanged));
  // Both brushes start clear, so a new series shows only its lines until one of the brushes gets a
  // visible style.
  FLowBrush->SetStyle(bsClear);
  FLowValues = new TChartValueList(this, "Low");
  Brush()->SetStyle(bsClear);
  // clDefault makes the vertical joining lines take the colour of their point, see PaintPointAt.
  Pen()->SetColor(clDefault);
  OrderedClipping = false;
}

THighLowSeries::~THighLowSeries() {
  if (FParentChart) SetParentChart(nullptr);
}

void THighLowSeries::SetTransparency(TPlotTransparency Value) {
  if (Value < 0 || Value > 100)
    throw ERangeError("transparency must be 0..100 percent, got " + IntToStr(Value));
  ChangeIntegerField(FTransparency, Value);
}

Integer THighLowSeries::AddHighLow(Double X, Double High, Double Low, const std::string& Label, TColor Color) {
  // As with the error series, the low value has to be pending before AppendXY adds the point.
  FLowValues->PendingValue = Low;
  return AppendXY(X, High, Label, Color);
}

void THighLowSeries::TakeSettingsFrom(TPersistent* Source) {
  if (auto* Other = dynamic_cast<THighLowSeries*>(Source); Other && Other != this) {
    FHighPen->Assign(Other->HighPen());
    FLowPen->Assign(Other->LowPen());
    FLowBrush->Assign(Other->LowBrush());
    FTransparency = Other->FTransparency;
  }
  TChartSeries::TakeSettingsFrom(Source);
}

bool THighLowSeries::AcceptsSourceSeries(TChartSeries* Series) const {
  // Descendants of this class are accepted as a data source, whereas AcceptsTypeChangeFrom demands
  // exactly the same class.
  return Series && Series != this && Series->InheritsFrom(THighLowSeries::StaticClass());
}

bool THighLowSeries::AcceptsTypeChangeFrom(TChartSeries* Series) const {
  return Series && Series != this && Series->ClassType() == ClassType();
}

std::vector<std::string> THighLowSeries::ListGalleryVariants() const {
  return {MsgNormal, MsgFilled, MsgNoLines, ProMsgNoHigh, ProMsgNoLow};
}

void THighLowSeries::ApplyGalleryVariant(Integer Variant) {
  // The numbers are positions in the list from ListGalleryVariants; 0, the normal variant, falls
  // to the default and changes nothing.
  switch (Variant) {
    case 1: Brush()->SetStyle(bsSolid); break;
    case 2: Pen()->SetVisible(false); break;
    case 3: FHighPen->SetVisible(false); break;
    case 4: FLowPen->SetVisible(false); break;
    default: break;
  }
}

Double THighLowSeries::HighestY() {
  if (PointCount() == 0) return TChartSeries::HighestY();
  // Nothing forces a high value above its low value, so both lists are searched at either end of
  // the range.
  return std::max(TChartSeries::HighestY(), FLowValues->HighestValue());
}

Double THighLowSeries::LowestY() {
  if (PointCount() == 0) return TChartSeries::LowestY();
  return std::min(TChartSeries::LowestY(), FLowValues->LowestValue());
}

// Paints the piece between the previously painted point and this one, then stores this point's
// pixels for the next call. The order must therefore follow PaintsValuesForward, with no point
// left out.
void THighLowSeries::PaintPointAt(Integer Index) {
  if (!FParentChart) return;
  TCanvas3D* C = FParentChart->Canvas3D();
  const bool Is3D = FParentChart->View3D();
  const Integer X = ScreenXOfPoint(Index), YH = ScreenYOfPoint(Index);
  const Integer YL = YValueToScreen(FLowValues->ValueAt(Index));
  const bool Forward = PaintsValuesForward();
  const Integer Prev = Forward ? Index - 1 : Index + 1;
  // The first drawn point has no stored neighbour, so it only records its pixels. The index check
  // keeps Prev inside the value lists before its colour is read.
  if (Index != FirstDrawnIndex() && Prev >= 0 && Prev < PointCount()) {
    const TColor PrevColour = ColorOfPoint(Prev);
    const bool PrevNull = PrevColour == clNone;
    // Filling and edges need both ends, so a null point leaves a gap on either side of it.
    if (!PrevNull && !PointIsNull(Index)) {
      // The current point alone picks the brush for the whole piece: high 12 over low 8 takes the
      // high brush, while 5 against 8, or equal values, take the low brush.
      TChartBrush* Band = YValueAt(Index) > FLowValues->ValueAt(Index) ? Brush() : FLowBrush.get();
      if (Band->Style() != bsClear) {
        // The corners run round the outline, down the previous side and up the current one;
        // another order would make the shape cross itself.
        const TFourPoints Quad{TPoint{PreviousX, PreviousHighY}, TPoint{PreviousX, PreviousLowY}, TPoint{X, YL},
                               TPoint{X, YH}};
        TPlotBlend* Blend = nullptr;
        if (FTransparency > 0) {
          TPoint P[4];
          // The blend covers a screen area, so its bounds come from the projected corners rather
          // than the flat ones.
          for (Integer K = 0; K < 4; ++K) P[K] = C->ProjectPoint(Quad[static_cast<size_t>(K)], MiddleZ);
          Blend = C->StartBlend(PolygonBounds(P, 4), FTransparency);
        }
        // Ends the blend when this block is left, even by an exception. That is before the edges
        // are drawn, so transparency affects the fill alone.
        TScopeGuard Guard([&] { if (Blend) C->FinishBlend(Blend); });
        C->ApplyBrushColor(Band, PrevColour, FParentChart->EffectiveBackColor());
        // The fill gets no outline of its own; the high and low edges are drawn over it afterwards
        // with their own pens.
        C->Pen()->SetStyle(psClear);
        if (Is3D) {
          C->QuadAtDepth(Quad, MiddleZ);
        } else {
          const TPoint P[4] = {Quad[0], Quad[1], Quad[2], Quad[3]};
          C->PolygonPoints(P, 3);
        }
      }
      auto Edge = [&](TChartPen* Pen, Integer Y0, Integer Y1) {
        if (!Pen->Visible()) return;
        C->ApplyPen(Pen);
        if (Is3D) C->Line3D(PreviousX, Y0, X, Y1, MiddleZ);
        else C->SegmentLine(PreviousX, Y0, X, Y1);
      };
      Edge(FHighPen.get(), PreviousHighY, YH);
      Edge(FLowPen.get(), PreviousLowY, YL);
    }
    if (Pen()->Visible() && !PrevNull) {
      auto Joiner = [&](Integer At, Integer Y0, Integer Y1, TColor Colour) {
        C->SelectChartPen(Pen(), Pen()->Color() == clDefault ? Colour : Pen()->Color());
        if (Is3D) C->VerticalLine3D(At, Y0, Y1, MiddleZ);
        else C->VerticalLine(At, Y0, Y1);
      };
      // Each step draws the line at its left neighbour, and the last one adds its own. With points
      // 0 to 3 painted forwards, step 1 draws at 0, step 2 at 1, and step 3 at both 2 and 3.
      Joiner(PreviousX, PreviousHighY, PreviousLowY, PrevColour);
      // When painting backwards the sequence ends at VisibleFirst.
      const Integer LastDrawn = Forward ? VisibleLast : VisibleFirst;
      if (Index == LastDrawn) Joiner(X, YH, YL, ColorOfPoint(Index));
    }
  }
  PreviousX = X;
  PreviousHighY = YH;
  PreviousLowY = YL;
}

Integer THighLowSeries::PointIndexAtPixel(Integer PX, Integer PY) {
  if (!FParentChart || VisibleFirst < 0) return -1;
  TCanvas3D* C = FParentChart->Canvas3D();
  // Limits the search to existing points in case the visible range reaches past the lists.
  const Integer Last = std::min(VisibleLast, PointCount() - 1);
  // Keeps the raw position for the band test, whose corners are projected to the screen; PX and PY
  // are converted further down for the test against unprojected pixels.
  const TPoint Click{PX, PY};
  for (Integer I = VisibleFirst + 1; I <= Last; ++I) {
    const TPoint Q[4] = {C->ProjectToPoint(ScreenXOfPoint(I - 1), ScreenYOfPoint(I - 1), MiddleZ),
                         C->ProjectToPoint(ScreenXOfPoint(I - 1), YValueToScreen(FLowValues->ValueAt(I - 1)), MiddleZ),
                         C->ProjectToPoint(ScreenXOfPoint(I), YValueToScreen(FLowValues->ValueAt(I)), MiddleZ),
                         C->ProjectToPoint(ScreenXOfPoint(I), ScreenYOfPoint(I), MiddleZ)};
    if (PointInsidePolygon(Click, Q, 3)) return I;
  }
  C->ProjectInPlace(PX, PY, MiddleZ);
  const TPoint P{PX, PY};
  for (Integer I = VisibleFirst; I <= Last; ++I) {
    const Integer X = ScreenXOfPoint(I), Y = ScreenYOfPoint(I);
    if (X == PX && Y == PY) return I;
    if (I > VisibleFirst && PointOnSegmentPoints(P, {ScreenXOfPoint(I - 1), ScreenYOfPoint(I - 1)}, {X, Y}))
      return I - 1;
  }
  return -1;
}

Integer THighLowSeries::AddRandomPoints(Integer Count, bool OnlyMandatory) {
  (void)OnlyMandatory;
  Double X, XStep, Y, YMin, YRange;
  SampleValueRanges(Count, X, XStep, Y, YMin, YRange);
  const Integer R = std::max(1, RoundInt(YRange));
  const Integer R5 = std::max(1, RoundInt(YRange / 5));
  Double V = Random(R);
  Integer Last = -1;
  for (Integer I = 0; I < Count; ++I) {
    // A random walk: with a range of 100 each step adds 0 to 19 and takes off 10, so the high
    // value moves by -10 to +9. The low value is then up to 19 below it and never above.
    V = V + Random(R5) - YRange / 10;
    Last = AddHighLow(X, V, V - Random(R5));
    X += XStep;
  }
  return Last;
}

void THighLowSeries::Publish(TPublisher<THighLowSeries>& P) {
  using S = THighLowSeries;
  P.Property("HighBrush", &S::HighBrush, &S::SetHighBrush);
  P.Property("HighPen", &S::HighPen, &S::SetHighPen);
  P.Property("HighValues", &S::HighValues, &S::SetHighValues);
  P.Property("LowBrush", &S::LowBrush, &S::SetLowBrush);
  P.Property("LowPen", &S::LowPen, &S::SetLowPen);
  P.Property("LowValues", &S::LowValues, &S::SetLowValues);
  P.Property("Pen", &S::Pen, &S::SetPen);
  P.Property("Transparency", &S::Transparency, &S::SetTransparency).Default(0);
}

// =====================================================================================
// Unit start-up
// =====================================================================================

void ErrorBarStartup() {
  // TCustomErrorSeries is left out, since it serves only as the common base of the two error
  // types.
  RegisterClasses({TErrorBarSeries::StaticClass(), TErrorSeries::StaticClass(), THighLowSeries::StaticClass()});
  RegisterSeriesClass(TErrorBarSeries::StaticClass(), &ProMsgErrorBar, &ProMsgStats, 1);
  RegisterSeriesClass(TErrorSeries::StaticClass(), &ProMsgError, &ProMsgStats, 1);
  RegisterSeriesClass(THighLowSeries::StaticClass(), &ProMsgHighLow, &ProMsgStats, 1);
}

void ErrorBarShutdown() {
  UnregisterSeriesClasses(
      {TErrorBarSeries::StaticClass(), TErrorSeries::StaticClass(), THighLowSeries::StaticClass()});
}

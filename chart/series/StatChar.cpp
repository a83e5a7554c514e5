// The histogram series: each bar reaches from the previous bar's edge to
// half a bar beyond its own point, so that the bars touch; the outline is
// one step line over them.
#include "chart/series/StatChar.h"

#include "chart/engine/texts/PlotConst.h"
#include "chart/engine/texts/PlotProCo.h"
#include "chart/series/SeriesInternal.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

// =====================================================================================
// THistogramSeries
// =====================================================================================

THistogramSeries::THistogramSeries(TComponent* AOwner) : TCustomLineSeries(AOwner) {
  FLinesPen = std::make_unique<TChartHiddenPen>(TNotifyEvent(this, &TCustomChartElement::OwnedStyleChanged));
}

THistogramSeries::~THistogramSeries() {
  // Leave the chart while the pens still exist: it may ask for margins.
  if (FParentChart) SetParentChart(nullptr);
}

void THistogramSeries::SetTransparency(TPlotTransparency Value) {
  // The check runs before the field is touched, so a refused value leaves the old transparency in
  // place.
  if (Value < 0 || Value > 100) throw ERangeError("Transparency " + IntToStr(Value) + " is outside 0..100");
  ChangeIntegerField(FTransparency, Value);
}

// Half the space one point gets on the axis. Both integer divisions round down: 400 pixels over 7
// points give 57, then 28. With 300 points on the same axis the result is 0, so callers must cope
// with a zero half width even when there are points.
Integer THistogramSeries::HalfBarWidth() {
  // With paging on, the width comes from the page size and not from the points in view, so a
  // partly filled last page keeps the same bar width.
  const Integer M = FParentChart && FParentChart->MaxPointsPerPage() != 0 ? FParentChart->MaxPointsPerPage()
                                                                            : PointCount();
  TChartAxis* Axis = BarAxis();
  if (M < 1 || !Axis) return 0;
  return Axis->ScaleLength() / M / 2;
}

// Reads and then overwrites PreviousBarEdge, so asking twice for a bar other than the first gives
// two different rectangles. Drawn forward with a half width of 10 and points at X 50 and 71, the
// first bar runs from 41 to 61 and leaves edge 60; the second runs from 60 to 82. Starting at the
// stored edge hides the gaps that rounding would leave between bars.
TRect THistogramSeries::BarBounds(Integer Index) {
  // The empty rectangle is returned before PreviousBarEdge changes.
  if (!FParentChart || !ActiveVertAxis || (FParentChart->MaxPointsPerPage() == 0 && PointCount() < 1)) return {};
  const Integer Half = HalfBarWidth();
  const Integer X = ScreenXOfPoint(Index);
  const bool Forward = PaintsValuesForward();
  TRect R;
  if (Index == FirstDrawnIndex()) {
    R.Left = X - Half + 1;
    R.Right = X + Half + 1;
    // Drawn backwards, Right has to be the side where the next bar begins, which is the left one
    // on screen. The rectangle then has Left greater than Right, and code that needs ordered sides
    // must normalize it.
    if (!Forward) std::swap(R.Left, R.Right);
  } else {
    R.Left = PreviousBarEdge;
    R.Right = Forward ? X + Half + 1 : X - Half - 1;
  }
  PreviousBarEdge = R.Right - 1;
  R.Top = ScreenYOfPoint(Index);
  TChartAxis* V = ActiveVertAxis;
  // Bars stand on the end of the axis scale, not at the value zero. Screen Y grows downwards, so
  // the foot is ScaleEnd unless the axis is inverted.
  R.Bottom = V->Inverted() ? V->ScaleStart() : V->ScaleEnd();
  return R;
}

void THistogramSeries::DrawVertical(Integer X, Integer Y0, Integer Y1) {
  TCanvas3D* C = FParentChart->Canvas3D();
  if (FParentChart->View3D()) C->VerticalLine3D(X, Y0, Y1, MiddleZ);
  else C->VerticalLine(X, Y0, Y1);
}

void THistogramSeries::DrawHorizontal(Integer X0, Integer X1, Integer Y) {
  TCanvas3D* C = FParentChart->Canvas3D();
  if (FParentChart->View3D()) C->HorizontalLine3D(X0, X1, Y, MiddleZ);
  else C->HorizontalLine(X0, X1, Y);
}

// Paints in three layers: the fill, the step outline, then the divider to the previous bar.
// BarBounds is called once here and its result reused, because a second call would start from the
// edge this bar has just left.
void THistogramSeries::PaintPointAt(Integer Index) {
  if (!FParentChart) return;
  TCanvas3D* C = FParentChart->Canvas3D();
  const bool Is3D = FParentChart->View3D();
  const bool Vertical = YMandatory();
  TRect R = BarBounds(Index);
  const bool First = Index == FirstDrawnIndex(), Last = Index == LastDrawnIndex();
  // The point drawn before this one: its value gives the step.
  const Integer Previous = Index - (PaintsValuesForward() ? 1 : -1);
  // Keeps the lookups of the previous point's position further down inside the point list.
  const bool HasPrevious = !First && Previous >= 0 && Previous < PointCount();
  // Without this the fill would get a border of its own; the outline comes from the separate lines
  // below.
  C->Pen()->SetStyle(psClear);
  if (Brush()->Style() != bsClear) {
    C->ApplyBrushColor(Brush(), ColorOfPoint(Index), FParentChart->EffectiveBackColor());
    if (ActiveVertAxis && ActiveVertAxis->Inverted()) ++R.Top;
    // Lives until the end of this block, so the outline and the dividers are drawn after the blend
    // is gone.
    const TFillBlend Blend(C, Is3D ? C->ProjectedRectBounds(R, MiddleZ) : R, FTransparency);
    if (Is3D) C->RectangleAtDepth({R.Left, R.Top, R.Right - 1, R.Bottom}, MiddleZ);
    else C->FillRectArea(NormalizedRect(R));
  }
  if (Pen()->Visible()) {
    C->ApplyPen(Pen());
    if (Vertical) {
      // The first bar gets a full wall from its foot. A later one gets just the step between the
      // two tops: with tops at 80 and then 50, the line runs from 50 to 80 at the shared edge. The
      // last bar closes the outline with a wall down to the foot.
      if (First) DrawVertical(R.Left, R.Bottom, R.Top);
      else if (HasPrevious) DrawVertical(R.Left, R.Top, ScreenYOfPoint(Previous));
      DrawHorizontal(R.Left, R.Right, R.Top);
      if (Last) DrawVertical(R.Right - 1, R.Top, R.Bottom);
    } else {
      // The same outline turned on its side: the lower edge is full for the first bar and a step
      // from the previous value for later ones, and the last bar adds the upper edge.
      if (First) DrawHorizontal(R.Left, R.Right, R.Bottom - 1);
      else if (HasPrevious) DrawHorizontal(ScreenXOfPoint(Previous), R.Right, R.Bottom - 1);
      DrawVertical(R.Right - Pen()->Width(), R.Top, R.Bottom);
      if (Last) DrawHorizontal(R.Left, R.Right, R.Top);
    }
  }
  if (!First && HasPrevious && FLinesPen->Visible()) {
    C->ApplyPen(FLinesPen.get());
    const Integer Less = Pen()->Visible() ? 0 : 1;
    if (Vertical) {
      const Integer PY = ScreenYOfPoint(Previous);
      const bool Inverted = ActiveVertAxis && ActiveVertAxis->Inverted();
      // The divider ends at the shorter of the two bars, where the outline's step begins. With
      // tops at 80 and 50 on a normal axis, E is 80. If the outline is hidden, Less pulls the end
      // one pixel back, to 81.
      const Integer E = Inverted ? std::min(R.Top, PY) : std::max(R.Top, PY);
      DrawVertical(R.Left, R.Bottom, Inverted ? E - Less : E + Less);
    } else {
      const Integer PX = ScreenXOfPoint(Previous);
      const bool Inverted = ActiveHorizAxis && ActiveHorizAxis->Inverted();
      const Integer E = Inverted ? std::min(R.Right, PX) : std::max(R.Left, PX);
      DrawHorizontal(R.Left, Inverted ? E + Less : E - Less, R.Bottom - 1);
    }
  }
}

void THistogramSeries::HorizMarginsNeeded(Integer& Left, Integer& Right) {
  TCustomLineSeries::HorizMarginsNeeded(Left, Right);
  if (YMandatory()) {
    // The outermost bars reach half a width beyond their points, so both sides need that room on
    // top of what the base class asked for.
    const Integer Half = HalfBarWidth();
    Left += Half;
    Right += Half;
  }
  if (Pen()->Visible()) Right += Pen()->Width();
}

void THistogramSeries::VertMarginsNeeded(Integer& Top, Integer& Bottom) {
  TCustomLineSeries::VertMarginsNeeded(Top, Bottom);
  // With upright bars the pen's width is needed above the tops; lying bars need half a bar at both
  // ends instead, as their positions run along Y.
  if (YMandatory()) {
    if (Pen()->Visible()) Top += Pen()->Width();
    return;
  }
  const Integer Half = HalfBarWidth();
  Top += Half;
  Bottom += Half;
  if (Pen()->Visible()) Bottom += Pen()->Width();
}

void THistogramSeries::FindVisibleRange() {
  TCustomLineSeries::FindVisibleRange();
  // Bars that reach into the plot from outside are drawn too.
  if (VisibleFirst < 0) return;
  // One more bar on each side, held inside the list: 3..7 of 10 points becomes 2..8, while 0..9
  // stays. Painting and hit testing both work on the widened range.
  VisibleFirst = std::max(0, VisibleFirst - 1);
  VisibleLast = std::min(PointCount() - 1, VisibleLast + 1);
}

Integer THistogramSeries::PointIndexAtPixel(Integer X, Integer Y) {
  if (!FParentChart || VisibleFirst < 0 || VisibleLast < 0) return -1;
  TPoint P{X, Y};
  if (FParentChart->View3D()) P = FParentChart->Canvas3D()->ProjectPoint(P, MiddleZ);
  // The bars in drawing order from the first drawn one, each starting at the
  // edge its predecessor left: the same rectangles as drawn, whatever the
  // last drawing left behind.
  const bool Forward = PaintsValuesForward();
  const Integer Last = std::min(VisibleLast, PointCount() - 1);
  const Integer From = Forward ? VisibleFirst : Last, To = Forward ? Last : VisibleFirst, Step = Forward ? 1 : -1;
  // BarBounds overwrites the edge during the search; it is put back below so that a hit test does
  // not disturb the drawing's own chain.
  const Integer Saved = PreviousBarEdge;
  Integer Found = -1;
  for (Integer I = From; Forward ? I <= To : I >= To; I += Step) {
    const TRect R = NormalizedRect(BarBounds(I));
    // Both sides count as inside, so neighbours overlap by a pixel or two. The search stops at the
    // first match, which gives such a pixel to the bar drawn earlier.
    if (P.X >= R.Left && P.X <= R.Right && P.Y >= R.Top && P.Y <= R.Bottom) {
      Found = I;
      break;
    }
  }
  PreviousBarEdge = Saved;
  return Found;
}

std::vector<std::string> THistogramSeries::ListGalleryVariants() const {
  // The position in this list is the Variant number that ApplyGalleryVariant switches on, so the
  // two must be changed together. Entry 0 has no case there and leaves the series as it is.
  return {MsgNormal, MsgHollow, MsgNoBorder, ProMsgLines, ProMsgTransparency};
}

void THistogramSeries::ApplyGalleryVariant(Integer Variant) {
  switch (Variant) {
    case 1: Brush()->SetStyle(bsClear); break;
    case 2: Pen()->SetVisible(false); break;
    case 3: FLinesPen->SetVisible(true); break;
    case 4: SetTransparency(30); break;
    default: break;
  }
}

void THistogramSeries::TakeSettingsFrom(TPersistent* Source) {
  // A source of another class skips this block and hands over just what the base class can take.
  if (auto* S = dynamic_cast<THistogramSeries*>(Source); S && S != this) {
    Pen()->Assign(S->Pen());
    FLinesPen->Assign(S->FLinesPen.get());
    Brush()->Assign(S->Brush());
    FTransparency = S->FTransparency;
  }
  TCustomLineSeries::TakeSettingsFrom(Source);
}

void THistogramSeries::Publish(TPublisher<THistogramSeries>& P) {
  using S = THistogramSeries;
  P.Property("LinesPen", &S::LinesPen, &S::SetLinesPen);
  // Must stay equal to the initial value of FTransparency.
  P.Property("Transparency", &S::Transparency, &S::SetTransparency).Default(0);
}

// =====================================================================================
// THorizHistogramSeries
// =====================================================================================

THorizHistogramSeries::THorizHistogramSeries(TComponent* AOwner) : THistogramSeries(AOwner) {
  // X now holds the bar lengths and Y the positions. Sorting Y makes neighbours in the list
  // neighbours on screen too, which the chain through PreviousBarEdge depends on.
  MakeXMandatory();
  XValues()->SetOrder(loNone);
  YValues()->SetOrder(loAscending);
}

// The chain runs up the screen here: each later bar takes its Bottom from the stored edge. With a
// half width of 10 and points at Y 200 and 179, the first bar spans 191 to 211 and leaves 192; the
// second spans 169 to 192.
TRect THorizHistogramSeries::BarBounds(Integer Index) {
  if (!FParentChart || !ActiveHorizAxis || (FParentChart->MaxPointsPerPage() == 0 && PointCount() < 1)) return {};
  const Integer Half = HalfBarWidth();
  const Integer Y = ScreenYOfPoint(Index);
  TRect R;
  if (Index == FirstDrawnIndex()) {
    R.Top = Y - Half + 1;
    R.Bottom = Y + Half + 1;
  } else {
    R.Bottom = PreviousBarEdge;
    R.Top = Y - Half;
  }
  PreviousBarEdge = R.Top + 1;
  R.Right = ScreenXOfPoint(Index) + 1;
  TChartAxis* H = ActiveHorizAxis;
  R.Left = H->Inverted() ? H->ScaleEnd() : H->ScaleStart();
  return R;
}

// =====================================================================================
// Start-up
// =====================================================================================

namespace {

// The functions in their gallery order, with their descriptions and pages.
struct TFunctionEntry {
  TClass Class;
  const std::string* Description;
  const std::string* Page;
};

// Start-up and shut-down both read this list, so a function added here is registered and taken out
// again without further changes.
std::vector<TFunctionEntry> FunctionEntries() {
  return {{TMovingAverageFunction::StaticClass(), &ProMsgMovingAverage, &ProMsgFinancial},
          {TExpMovAveFunction::StaticClass(), &ProMsgExpMovingAverage, &ProMsgFinancial},
          {TExpAverageFunction::StaticClass(), &ProMsgExponentialAverage, &MsgExtended},
          {TMomentumFunction::StaticClass(), &ProMsgMomentum, &ProMsgFinancial},
          {TMomentumDivFunction::StaticClass(), &ProMsgMomentumDivision, &ProMsgFinancial},
          {TStdDeviationFunction::StaticClass(), &ProMsgStandardDeviation, &MsgExtended},
          {TRMSFunction::StaticClass(), &ProMsgRootMeanSquare, &MsgExtended},
          {TMACDFunction::StaticClass(), &ProMsgMACD, &ProMsgFinancial},
          {TStochasticFunction::StaticClass(), &ProMsgStochastic, &ProMsgFinancial},
          {TBollingerFunction::StaticClass(), &ProMsgBollingerBands, &ProMsgFinancial},
          {TCrossPointsFunction::StaticClass(), &ProMsgCrossPoints, &MsgExtended},
          {TPerformanceFunction::StaticClass(), &ProMsgPerformance, &MsgExtended},
          {TVarianceFunction::StaticClass(), &ProMsgVariance, &MsgExtended},
          {TPerimeterFunction::StaticClass(), &ProMsgPerimeter, &MsgExtended}};
}

}  // namespace

void StatCharStartup() {
  for (const TFunctionEntry& E : FunctionEntries()) {
    RegisterClass(E.Class);
    RegisterFunctionClass(E.Class, E.Description, E.Page, 1);
  }
  RegisterClasses({THistogramSeries::StaticClass(), THorizHistogramSeries::StaticClass()});
  RegisterSeriesClass(THistogramSeries::StaticClass(), &ProMsgHistogram, &ProMsgStats, 1);
  RegisterSeriesClass(THorizHistogramSeries::StaticClass(), &ProMsgHorizontalHistogram, &ProMsgStats, 1);
}

void StatCharShutdown() {
  std::vector<TClass> Functions;
  for (const TFunctionEntry& E : FunctionEntries()) Functions.push_back(E.Class);
  UnregisterFunctionClasses(Functions);
  UnregisterSeriesClasses({THistogramSeries::StaticClass(), THorizHistogramSeries::StaticClass()});
}

// Bar series: the layout of several bar series sharing a position (side by
// side, stacked, stacked to 100 %, self-stacked), the bar geometry, marks,
// click test and gallery, and the painting of the bars in their styles.
#include "chart/series/Series.h"

#include "chart/series/SeriesInternal.h"

#include "chart/engine/texts/PlotConst.h"
#include "platform/rtl/RtlMath.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {


// The category axis' working range and pixel length.
Integer AxisPixelLength(const TChartAxis* Axis) { return Axis->ScaleLength(); }
Double AxisSpan(const TChartAxis* Axis) { return Axis->ScaleMaximum() - Axis->ScaleMinimum(); }

// mbSelfStack is left out on purpose of both stacked checks that use this: it piles up the points
// of one series, so it needs neither the walk over the other series nor the stack groups.
bool IsStackedMode(TMultiBar M) { return M == mbStacked || M == mbStacked100; }

// Puts the cone side count back on every exit of a slant-cube drawing.
class TConeSidesScope {
public:
  // The initializer list saves the global before the body overwrites it, so the destructor can
  // restore the earlier value even when the drawing leaves by an exception. Scopes may nest, since
  // each one restores what it found.
  explicit TConeSidesScope(Integer Sides) : FSaved(PlotConeSides) { PlotConeSides = Sides; }
  ~TConeSidesScope() { PlotConeSides = FSaved; }
  // Copying is disabled because a copy would restore the global a second time, possibly after
  // other code had changed it.
  TConeSidesScope(const TConeSidesScope&) = delete;
  TConeSidesScope& operator=(const TConeSidesScope&) = delete;

private:
  Integer FSaved;
};

// Both rectangles are normalized first because the min/max below assume Left <= Right and Top <=
// Bottom, and a projected rectangle may arrive with its edges swapped.
TRect UnionRect(const TRect& A, const TRect& B) {
  const TRect NA = NormalizedRect(A), NB = NormalizedRect(B);
  return {std::min(NA.Left, NB.Left), std::min(NA.Top, NB.Top), std::max(NA.Right, NB.Right),
          std::max(NA.Bottom, NB.Bottom)};
}

}  // namespace

// =====================================================================================
// TBarSeriesGradient
// =====================================================================================

TBarSeriesGradient::TBarSeriesGradient(TNotifyEvent ChangeHandler) : TCustomPlotGradient(std::move(ChangeHandler)) {}

// The base class copies whatever it can from any source; Relative is taken over only when the
// source is a bar gradient too, and keeps its current value otherwise.
void TBarSeriesGradient::Assign(TPersistent* Source) {
  TCustomPlotGradient::Assign(Source);
  if (auto* G = dynamic_cast<TBarSeriesGradient*>(Source)) FRelative = G->FRelative;
}

void TBarSeriesGradient::SetRelative(bool Value) {
  if (FRelative == Value) return;
  FRelative = Value;
  Changed();
}

void TBarSeriesGradient::Publish(TPublisher<TBarSeriesGradient>& P) {
  P.Property("Balance", &TBarSeriesGradient::Balance, &TBarSeriesGradient::SetBalance).Default(50);
  P.Property("Direction", &TBarSeriesGradient::Direction, &TBarSeriesGradient::SetDirection);
  P.Property("MidColor", &TBarSeriesGradient::MidColor, &TBarSeriesGradient::SetMidColor)
      .Default(clNone)
      .Type(TColorTypeInfo());
  P.Property("Relative", &TBarSeriesGradient::Relative, &TBarSeriesGradient::SetRelative).Default(false);
  P.Property("StartColor", &TBarSeriesGradient::StartColor, &TBarSeriesGradient::SetStartColor)
      .Default(clWhite)
      .Type(TColorTypeInfo());
  P.Property("Visible", &TBarSeriesGradient::Visible, &TBarSeriesGradient::SetVisible).Default(true);
}

// =====================================================================================
// TCustomBarSeries: settings
// =====================================================================================

TCustomBarSeries::TCustomBarSeries(TComponent* AOwner, TBarOrientation Orientation)
    : TChartSeries(AOwner), FOrientation(Orientation) {
  // Horizontal bars hold their lengths in X and their positions in Y. The lengths must stay in the
  // order they were added, so sorting is switched off for X and moved to the position list Y.
  // FOrientation is set in the initializer list, ahead of this test.
  if (Horizontal()) {
    MakeXMandatory();
    XValues()->SetOrder(loNone);
    YValues()->SetOrder(loAscending);
  }
  const TNotifyEvent Changed(this, &TCustomChartElement::OwnedStyleChanged);
  FGradient = std::make_unique<TBarSeriesGradient>(Changed);
  FGradient->SetVisible(true);
  FTickLines = std::make_unique<TChartHiddenPen>(Changed);
  Marks()->SetVisible(true);
  Marks()->Callout()->DefaultLength = 20;
  Marks()->Callout()->SetLength(20);
}

// The virtual call made here still reaches this class's SetParentChart, which returns right after
// the base call because no chart is left to take settings from.
TCustomBarSeries::~TCustomBarSeries() {
  // Leave the chart while the gradient and tick pen still exist.
  if (FParentChart) SetParentChart(nullptr);
}

void TCustomBarSeries::SetBarStyle(TBarStyle Value) {
  if (FBarStyle == Value) return;
  FBarStyle = Value;
  RepaintParent();
}

void TCustomBarSeries::SetBarTransparency(Byte Percent) {
  if (FBarTransparency == Percent) return;
  FBarTransparency = Percent;
  RepaintParent();
}

// Every series computes its layout from its own FMultiBar and FSideMargins, so series of the same
// kind on one chart must agree or their bars would be placed by different rules. The fields are
// written directly: going through the setters would start this walk again from each series.
void TCustomBarSeries::SpreadSharedSettings() {
  if (!FParentChart) return;
  for (Integer I = 0; I < FParentChart->SeriesTotal(); ++I) {
    auto* S = dynamic_cast<TCustomBarSeries*>(FParentChart->SeriesAt(I));
    if (!S || !S->IsSameKind(this)) continue;
    S->FMultiBar = FMultiBar;
    S->FSideMargins = FSideMargins;
    S->OrderedClipping = FMultiBar != mbSelfStack;
  }
}

void TCustomBarSeries::SetMultiBar(TMultiBar Value) {
  if (FMultiBar == Value) return;
  FMultiBar = Value;
  OrderedClipping = Value != mbSelfStack;
  SpreadSharedSettings();
  RepaintParent();
}

void TCustomBarSeries::SetSideMargins(bool Value) {
  ChangeBooleanField(FSideMargins, Value);
  SpreadSharedSettings();
}

// A series joining a chart adopts the stacking mode and side margins of the first series of its
// kind in the list. The loop does not skip this series itself; if it is the first match, the two
// shared settings simply keep their values. On removal the chart is null and nothing is adopted.
void TCustomBarSeries::SetParentChart(TCustomAxisPanel* Value) {
  TChartSeries::SetParentChart(Value);
  if (!FParentChart) return;
  for (Integer I = 0; I < FParentChart->SeriesTotal(); ++I) {
    auto* S = dynamic_cast<TCustomBarSeries*>(FParentChart->SeriesAt(I));
    if (!S || !S->IsSameKind(this)) continue;
    FMultiBar = S->FMultiBar;
    FSideMargins = S->FSideMargins;
    OrderedClipping = FMultiBar != mbSelfStack;
    break;
  }
}

void TCustomBarSeries::TakeSettingsFrom(TPersistent* Source) {
  if (auto* Other = dynamic_cast<TCustomBarSeries*>(Source); Other && Other != this) {
    FAutoMarkPosition = Other->FAutoMarkPosition;
    FBarWidthPercent = Other->FBarWidthPercent;
    FBarStyle = Other->FBarStyle;
    FBevelSize = Other->FBevelSize;
    FCustomBarWidth = Other->FCustomBarWidth;
    FDark3D = Other->FDark3D;
    FDepthPercent = Other->FDepthPercent;
    FGradient->Assign(Other->Gradient());
    FMultiBar = Other->FMultiBar;
    FOffsetPercent = Other->FOffsetPercent;
    FYOrigin = Other->FYOrigin;
    FSideMargins = Other->FSideMargins;
    FStackGroup = Other->FStackGroup;
    FTickLines->Assign(Other->TickLines());
    FBarTransparency = Other->FBarTransparency;
    FUseYOrigin = Other->FUseYOrigin;
  }
  TChartSeries::TakeSettingsFrom(Source);
}

// Both PaintBar versions and BarContainsPoint ask here, so a style chosen by the OnGetBarStyle
// handler shapes the painted bar and its click area alike. The handler therefore also runs during
// click tests, and should give the same answer for the same index.
TBarStyle TCustomBarSeries::BarStyleOf(Integer ValueIndex) {
  TBarStyle Style = FBarStyle;
  if (OnGetBarStyle) OnGetBarStyle(this, ValueIndex, Style);
  return Style;
}

Integer TCustomBarSeries::IndexInChart() const {
  return FParentChart ? FParentChart->SeriesList()->IndexOf(this) : -1;
}

// =====================================================================================
// Layout
// =====================================================================================

void TCustomBarSeries::PrepareBeforeChartDraw() {
  // These values are recomputed from scratch before each drawing and are read by CalcBarSize,
  // CategoryStartPixel and the axis range methods. BarOrder counts from 1, and a MaxBarSlots of -1
  // means that no active series has been seen yet.
  BarOrder = 1;
  PointsBefore = 0;
  BarGroupCount = 0;
  MaxBarSlots = -1;
  if (!FParentChart) return;
  // Holds the stack groups in the order in which they first appear among the active series. That
  // order decides the left-to-right or top-to-bottom place of each stack within a position.
  std::vector<Integer> Groups;
  bool Reached = false;
  for (Integer I = 0; I < FParentChart->SeriesTotal(); ++I) {
    auto* S = dynamic_cast<TCustomBarSeries*>(FParentChart->SeriesAt(I));
    if (!S || !S->Active() || !S->IsSameKind(this)) continue;
    if (S == this) Reached = true;
    const Integer N = S->PointCount();
    // With side margins one extra slot is reserved, which leaves half a slot free at either end: a
    // lone series of 6 points gets 7 slots. A series without points adds no margin slot.
    if (MaxBarSlots == -1 || MaxBarSlots < N) MaxBarSlots = N + (FSideMargins && N > 0 ? 1 : 0);
    switch (FMultiBar) {
      case mbNone:
      case mbSelfStack: BarGroupCount = 1; break;
      case mbStacked:
      case mbStacked100:
        // A group takes up one place however many series belong to it. With groups 0, 1, 0 the
        // third series finds group 0 already listed, so BarGroupCount stays at 2.
        if (std::find(Groups.begin(), Groups.end(), S->FStackGroup) == Groups.end()) {
          Groups.push_back(S->FStackGroup);
          ++BarGroupCount;
          if (!Reached) ++BarOrder;
        }
        break;
      case mbSide:
      case mbSideAll:
        ++BarGroupCount;
        if (!Reached) ++BarOrder;
        break;
    }
    // Counts the points of the active series ahead of this one. In mbSideAll mode they move this
    // series along the category axis, so that its bars follow theirs.
    if (!Reached) PointsBefore += N;
  }
  // In the stacked modes the place belongs to the group, not to the series: with groups 0, 1, 0
  // the third series must stand at place 1, on top of the first, whatever was counted in the loop.
  // An inactive series may find its group missing and then takes place 1.
  if (IsStackedMode(FMultiBar)) {
    const auto It = std::find(Groups.begin(), Groups.end(), FStackGroup);
    BarOrder = It == Groups.end() ? 1 : static_cast<Integer>(It - Groups.begin()) + 1;
  }
  // With paging, the page size replaces the point count, so bars keep their width on a last page
  // that is only partly filled: 3 points left on a page of 10 are still drawn at a tenth of the
  // axis.
  const Integer PerPage = FParentChart->MaxPointsPerPage();
  if (FMultiBar == mbSelfStack) MaxBarSlots = PerPage != 0 ? PerPage : BarGroupCount;
  else if (PerPage > 0) MaxBarSlots = PerPage;
}

// Divides the axis length into slots, takes the width percentage of one slot and shares it among
// the bars at a position. With 700 pixels, 7 slots, 70 percent and 2 groups: slot 100, share 70,
// each bar 35, rounded up to 36. A custom width bypasses all of this, including the rounding to an
// even number.
void TCustomBarSeries::CalcBarSize() {
  if (FCustomBarWidth != 0) {
    BarSize = FCustomBarWidth;
    return;
  }
  TChartAxis* Axis = CategoryAxis();
  // A hidden series asked for margins or a click has no layout: no groups.
  if (MaxBarSlots <= 0 || BarGroupCount <= 0 || !Axis) {
    BarSize = 0;
    return;
  }
  const Integer Length = AxisPixelLength(Axis);
  // The automatic size derives the slot from the axis range instead of the point count, so bars
  // get wider when the user zooms in. The 2 added to the span also keeps the divisor above zero
  // when minimum and maximum coincide.
  const Integer Slot = FAutoBarSize ? RoundInt(Length / (AxisSpan(Axis) + 2)) : Length / MaxBarSlots;
  BarSize = RoundInt(FBarWidthPercent * 0.01 * Slot) / BarGroupCount;
  // An even size makes BarSize / 2 exact, so a bar, its mark and the tip of its pyramid are
  // centred on the same pixel.
  if (BarSize % 2 != 0) ++BarSize;
}

// The space reserved at each end of the category axis. In mbSideAll mode every bar has its own
// position, so one bar counts rather than the whole group. Without side margins half of it is
// enough, as a group centred on the outermost position reaches only half its width beyond it.
// BarSize must be up to date.
Integer TCustomBarSeries::GroupWidth() const {
  Integer W = FMultiBar == mbSideAll ? BarSize : BarSize * BarGroupCount;
  if (!FSideMargins) W /= 2;
  return W;
}

// Below receives the sum under this bar and Total the sum of its whole stack. Positive and
// negative values pile up separately: for 3, -2, 4 in one group, the bar of 4 gets Below 3 and
// Total 7, while the bar of -2 gets Below 0 and Total -2. Outside the stacking modes both results
// are FYOrigin, the value where a plain bar starts.
void TCustomBarSeries::StackOfPoint(Integer ValueIndex, Double& Below, Double& Total) {
  Below = Total = 0;
  if (IsStackedMode(FMultiBar)) {
    if (!FParentChart) return;
    // One walk gives both the stack below this bar and the whole stack (the
    // total the percentages refer to): values of this point's sign only.
    const Double Own = MainValueAt(ValueIndex);
    // Series of one stack may differ in length; one without a point at this index adds nothing. An
    // own value of 0 counts as positive, so it sits on top of the positive part below it.
    auto Add = [&](TCustomBarSeries* B, bool Before) {
      if (ValueIndex >= B->PointCount()) return;
      const Double V = B->MarkValueAt(ValueIndex);
      if (Own >= 0 ? V > 0 : V < 0) {
        Total += V;
        if (Before) Below += V;
      }
    };
    // While the series paints, the list made by PaintAllPoints replaces the search. Axis ranges,
    // margins and clicks arrive outside painting and take the full walk below, which applies the
    // same conditions for membership.
    if (FStackMembersValid) {
      for (const auto& M : FStackMembers) Add(M.first, M.second);
      return;
    }
    bool Reached = false;
    for (Integer I = 0; I < FParentChart->SeriesTotal(); ++I) {
      TChartSeries* S = FParentChart->SeriesAt(I);
      if (S == this) Reached = true;
      if (!S->Active() || ValueIndex >= S->PointCount()) continue;
      auto* B = dynamic_cast<TCustomBarSeries*>(S);
      if (!B || B->FStackGroup != FStackGroup || !B->IsSameKind(this)) continue;
      Add(B, !Reached);
    }
    return;
  }
  // Each bar starts where the previous one of the same series ended, whatever the signs. Values 5,
  // -8, 4 give the third bar Below -3 and Total 1. Here Total is the running sum up to this bar,
  // not the sum of the series.
  if (FMultiBar == mbSelfStack) {
    const Double* V = MandatoryValues()->Data();
    for (Integer I = 0; I < ValueIndex; ++I) Below += V[I];
    Total = Below + MainValueAt(ValueIndex);
    return;
  }
  Below = Total = FYOrigin;
}

void TCustomBarSeries::PaintAllPoints() {
  // The stack's members do not change while the series paints: find them
  // once rather than for every bar.
  FStackMembers.clear();
  if (FParentChart && IsStackedMode(FMultiBar)) {
    bool Reached = false;
    for (Integer I = 0; I < FParentChart->SeriesTotal(); ++I) {
      TChartSeries* S = FParentChart->SeriesAt(I);
      if (S == this) Reached = true;
      auto* B = dynamic_cast<TCustomBarSeries*>(S);
      if (B && B->Active() && B->FStackGroup == FStackGroup && B->IsSameKind(this))
        FStackMembers.emplace_back(B, !Reached);
    }
  }
  // The flag is cleared on every way out, including an exception from the painting. Until the next
  // painting the pointers in FStackMembers may outlive the series they refer to, and the flag is
  // what keeps StackOfPoint from using them.
  struct TValidScope {
    bool& Flag;
    ~TValidScope() { Flag = false; }
  } Scope{FStackMembersValid};
  FStackMembersValid = true;
  TChartSeries::PaintAllPoints();
}

// In the stacked modes IncludeSelf selects the whole stack of this point's sign, including the
// bars above this one: with 3, 4 and 5 stacked, the middle bar gives 3 without it and 12 with it.
// In the other modes the argument has no effect.
Double TCustomBarSeries::BarOriginValue(Integer ValueIndex, bool IncludeSelf) {
  Double Below, Total;
  StackOfPoint(ValueIndex, Below, Total);
  if (IsStackedMode(FMultiBar) && IncludeSelf) return Total;
  return Below;
}

// In mbStacked100 mode the value becomes a percentage of its stack: 3 out of 12 lands at 25 on the
// axis. A negative stack has a negative total, so its percentages come out positive and its bars
// run from 0 towards 100 as well.
Integer TCustomBarSeries::StackedPixel(Double Value, Double Total) {
  if (FMultiBar == mbStacked100) {
    // A zero total has no percentages: both ends sit on the axis at 0.
    if (Total == 0) return MandatoryValueToScreen(0);
    Value = Value * 100 / Total;
  }
  return MandatoryValueToScreen(Value);
}

// The one place that turns a point into the two pixel ends of its bar; painting, marks and click
// test all use it, so they agree. Default stands in for the origin only when the bars are not
// stacked and FUseYOrigin is off. ValueEnd may lie on either side of Origin, and callers must sort
// the two where order matters.
void TCustomBarSeries::BarEndPixels(Integer ValueIndex, Integer Default, Integer& ValueEnd, Integer& Origin) {
  if (FMultiBar == mbNone || FMultiBar == mbSide || FMultiBar == mbSideAll) {
    ValueEnd = TChartSeries::MandatoryValueToScreen(MainValueAt(ValueIndex));
    Origin = FUseYOrigin ? MandatoryValueToScreen(FYOrigin) : Default;
    return;
  }
  Double Below, Total;
  StackOfPoint(ValueIndex, Below, Total);
  ValueEnd = StackedPixel(Below + MainValueAt(ValueIndex), Total);
  Origin = StackedPixel(Below, Total);
}

Integer TCustomBarSeries::BarOriginPixel(Integer ValueIndex, Integer Default) {
  Integer ValueEnd, Origin;
  BarEndPixels(ValueIndex, Default, ValueEnd, Origin);
  return Origin;
}

// Extends the plain maximum Base to the far ends of the stacked bars. In mbStacked mode the sum
// stops at this series, so the bars stacked above it are covered by their own series' answers. The
// origin is included last, so that bars starting there are visible over their full length.
Double TCustomBarSeries::MaxMandatoryValue(Double Base) {
  Double M = Base;
  const Integer N = PointCount();
  switch (FMultiBar) {
    case mbStacked100: M = 100; break;
    case mbSelfStack: {
      // The highest bar end is the largest running sum: with negative values
      // an early sum may exceed the total.
      const Double* V = MandatoryValues()->Data();
      Double Sum = 0;
      for (Integer I = 0; I < N; ++I) {
        // For 5, -8, 4 the running sums are 5, -3 and 1, so the maximum is 5 although the series
        // adds up to 1. The first sum replaces Base, which is the largest single value and need
        // not be reached by any bar end.
        Sum += V[I];
        M = I == 0 ? Sum : std::max(M, Sum);
      }
      if (N == 0) M = 0;
      break;
    }
    case mbStacked:
      for (Integer I = 0; I < N; ++I) M = std::max(M, BarOriginValue(I, false) + MainValueAt(I));
      break;
    default: break;
  }
  if (FUseYOrigin) M = std::max(M, FYOrigin);
  return M;
}

// The counterpart of MaxMandatoryValue. A bar end is the sum below the bar plus its own value, so
// in the self-stacked mode this finds the lowest running sum: -3 for 5, -8, 4. Base takes part in
// the comparison in both summing modes.
Double TCustomBarSeries::MinMandatoryValue(Double Base) {
  Double M = Base;
  const Integer N = PointCount();
  switch (FMultiBar) {
    case mbStacked100: M = 0; break;
    case mbStacked:
    case mbSelfStack:
      for (Integer I = 0; I < N; ++I) M = std::min(M, BarOriginValue(I, false) + MainValueAt(I));
      break;
    default: break;
  }
  if (FUseYOrigin) M = std::min(M, FYOrigin);
  return M;
}

// Self-stacked points all stand at one category position, so either all of them are visible or
// none; an empty series gives -1 for both ends. With one point per page the page number picks the
// point directly, page 3 showing index 2, and a page beyond the end of this series shows nothing.
void TCustomBarSeries::FindVisibleRange() {
  const Integer Count = PointCount();
  if (FMultiBar == mbSelfStack) {
    VisibleFirst = Count > 0 ? 0 : -1;
    VisibleLast = Count - 1;
    return;
  }
  if (FParentChart && FParentChart->MaxPointsPerPage() == 1) {
    const Integer P = FParentChart->Page() - 1;
    if (P >= 0 && P < Count) VisibleFirst = VisibleLast = P;
    else VisibleFirst = VisibleLast = -1;
    return;
  }
  TChartSeries::FindVisibleRange();
}

// Unless a depth order was set explicitly, a series that shares positions takes over the order of
// the first active series of its kind ahead of it, so their bars stand in one plane. The first
// such series finds none before it and falls through to the base class.
void TCustomBarSeries::AssignZOrder() {
  if (FParentChart && FMultiBar != mbNone && FZOrder == -1) {
    for (Integer I = 0; I < FParentChart->SeriesTotal(); ++I) {
      TChartSeries* S = FParentChart->SeriesAt(I);
      if (S == this) break;
      if (S->Active() && S->IsSameKind(this)) {
        AutoZOrder = S->EffectiveZOrder();
        return;
      }
    }
  }
  TChartSeries::AssignZOrder();
}

// Cuts the same amount from front and back, which keeps the middle of the bar where it was. A
// depth of 40 at 50 percent loses 40 * 50 * 0.005 = 10 on either side and runs from 10 to 30. A
// percentage of 0 skips the step and leaves the full depth.
void TCustomBarSeries::ComputeDepthRange() {
  TChartSeries::ComputeDepthRange();
  if (FDepthPercent != 0) {
    const Integer D = RoundInt((EndZ - StartZ) * (100 - FDepthPercent) * 0.005);
    StartZ += D;
    EndZ -= D;
  }
}

// The room a mark needs beyond its bar: text, callout and both sides of a visible frame. The font
// has to be applied first, since the text height is read from the canvas's current font. For
// horizontal bars an index of -1 asks for the widest mark.
Integer TCustomBarSeries::MarksExtent(Integer ValueIndex) {
  if (PointCount() == 0 || !Marks()->Visible() || !FParentChart) return 0;
  FParentChart->Canvas3D()->ApplyFont(Marks()->Font());
  Integer E = MarkTextExtent(ValueIndex) + Marks()->Callout()->Length();
  if (Marks()->Frame()->Visible()) E += 2 * Marks()->Frame()->Width();
  return E;
}

// =====================================================================================
// Painting
// =====================================================================================

void TCustomBarSeries::PaintPointAt(Integer Index) {
  if (!FParentChart) return;
  // BarColor and BarBounds are shared state: both are set here before PaintBar, and the brush,
  // gradient, bevel and tick line steps read them. A colour of clNone leaves the point out
  // entirely.
  BarColor = ColorOfPoint(Index);
  if (BarColor == clNone) return;
  CalcBarBounds(Index);
  TCanvas3D* C = FParentChart->Canvas3D();
  // The blend has to cover every pixel the bar touches. In 3D the front and the back face project
  // to different places, so the rectangle spans both. The blend object is created ahead of
  // PaintBar and lives to the end of the method, so the whole bar is painted within its lifetime.
  TRect BlendRect = NormalizedRect(BarBounds);
  if (FBarTransparency > 0 && FParentChart->View3D())
    BlendRect = UnionRect(C->ProjectRect(BarBounds, StartZ), C->ProjectRect(BarBounds, EndZ));
  const TFillBlend Blend(C, BlendRect, FBarTransparency);
  // PaintBar gets the ends of the bar along its value axis sorted, smaller pixel first. That is
  // why the shapes there can take A as the top or left end, whatever the sign of the value.
  if (YMandatory())
    PaintBar(Index, std::min(BarBounds.Top, BarBounds.Bottom), std::max(BarBounds.Top, BarBounds.Bottom));
  else
    PaintBar(Index, std::min(BarBounds.Left, BarBounds.Right), std::max(BarBounds.Left, BarBounds.Right));
}

void TCustomBarSeries::PrepareBarCanvas() {
  TCanvas3D* C = FParentChart->Canvas3D();
  C->ApplyPen(Pen());
  const TColor Back = Brush()->Color() == clDefault ? FParentChart->Color() : Brush()->Color();
  FParentChart->ApplyBrushContrast(BarColor, Brush(), Back);
}

void TCustomBarSeries::PaintBarRectangle(Integer Left, Integer Top, Integer Right, Integer Bottom) {
  TCanvas3D* C = FParentChart->Canvas3D();
  const bool Solid = C->Brush()->Style() == bsSolid;
  auto PenInBrushColour = [&] {
    C->Pen()->SetColor(C->Brush()->Color());
    if (C->Pen()->Style() == psClear) C->Pen()->SetStyle(psSolid);
  };
  // A bar whose value equals its origin has no area, yet should still be seen, so it becomes a
  // line in its own colour. The pen is made solid if it was clear, as the line would otherwise
  // vanish. Bars with a patterned or empty brush go straight to the plain rectangle.
  if (Solid && (Left == Right || Top == Bottom)) {
    PenInBrushColour();
    C->SegmentLine(Left, Top, Right, Bottom);
  } else if (Solid && (Right - Left < C->Pen()->Width() || Bottom - Top < C->Pen()->Width())) {
    // Narrower than the pen: the outline alone, in the bar's own colour.
    PenInBrushColour();
    C->Brush()->SetStyle(bsClear);
    C->RectangleAt(Left, Top, Right, Bottom);
  } else {
    C->RectangleAt(Left, Top, Right, Bottom);
  }
}

// Mixes the start colour and the bar's own colour by how high the value lies between the low end
// and the highest value. With origin 0, highest 200 and value 50 the fraction is 0.25, so a red
// part of 255 at the start and 55 in the bar gives 205. The clamp keeps the mixed channels between
// the two colours.
TColor TCustomBarSeries::RelativeGradientColor(Integer ValueIndex) {
  TChartValueList* L = MandatoryValues();
  const Double High = L->HighestValue();
  const Double Low = FUseYOrigin ? FYOrigin : L->LowestValue();
  // Equal ends give no fraction: the bar's own colour.
  if (High == Low) return BarColor;
  const Double F = std::clamp((MainValueAt(ValueIndex) - Low) / (High - Low), 0.0, 1.0);
  const COLORREF S = static_cast<COLORREF>(ColorToRGB(FGradient->StartColor()));
  const COLORREF B = static_cast<COLORREF>(ColorToRGB(BarColor));
  auto Mix = [F](Integer From, Integer To) { return static_cast<Byte>(From + RoundInt(F * (To - From))); };
  return static_cast<TColor>(RGB(Mix(GetRValue(S), GetRValue(B)), Mix(GetGValue(S), GetGValue(B)),
                                 Mix(GetBValue(S), GetBValue(B))));
}

void TCustomBarSeries::PaintGradientBar(Integer ValueIndex, TRect R) {
  TCanvas3D* C = FParentChart->Canvas3D();
  // The end colour is rewritten for every bar without announcing a change.
  const TNotifyEvent Saved = FGradient->OnChange();
  // With the handler detached, setting the colour cannot ask for a repaint from within the
  // painting. The handler must be put back right after, or later edits of the gradient by the user
  // would go unnoticed.
  FGradient->SetOnChange(nullptr);
  FGradient->SetEndColor(FGradient->Relative() ? RelativeGradientColor(ValueIndex) : BarColor);
  FGradient->SetOnChange(Saved);
  const bool PenShown = Pen()->Visible();
  const Integer W = Pen()->Width();
  if (FParentChart->View3D()) {
    // The gradient is laid over the front face only and drawn in from its edges while the pen is
    // visible, so the outline painted before it survives. In the orthogonal view the front face
    // stays a rectangle; otherwise it projects to a general quadrilateral and is filled by its
    // four corners.
    if (FParentChart->View3DOptions()->Orthogonal()) {
      if (PenShown) {
        ++R.Left;
        ++R.Top;
        R.Right -= W - 1;
        R.Bottom -= W - 1;
      }
      FGradient->FillGradientRect(C, C->ProjectRect(R, StartZ));
    } else {
      TFourPoints P = C->ProjectRectCorners(R, StartZ);
      if (PenShown) {
        // Corners in order: top-left, top-right, bottom-right, bottom-left.
        P[0].X += W; P[0].Y += W;
        P[1].X -= W; P[1].Y += W;
        P[2].X -= W; P[2].Y -= W;
        P[3].X += W; P[3].Y -= W;
      }
      FGradient->FillQuad(C, P);
    }
  } else {
    if (PenShown) {
      ++R.Left;
      ++R.Top;
      R.Right -= W;
      R.Bottom -= W;
    }
    FGradient->FillGradientRect(C, R);
  }
}

void TCustomBarSeries::PaintBevel() {
  const bool Is3D = FParentChart->View3D();
  const bool Orthogonal = FParentChart->View3DOptions()->Orthogonal();
  // The bevel is a frame of upright edges, so it is left out in the 3D view that is not
  // orthogonal, where the front face need not project to an upright rectangle.
  if (Is3D && !Orthogonal) return;
  TCanvas3D* C = FParentChart->Canvas3D();
  TRect R = NormalizedRect(BarBounds);
  if (Pen()->Visible()) {
    const Integer W = Pen()->Width();
    R = {R.Left + W, R.Top + W, R.Right - W, R.Bottom - W};
  }
  if (Is3D) {
    ++R.Right;
    ++R.Bottom;
    R = C->ProjectRect(R, StartZ);
  }
  C->BevelFrame(R, LighterColor(BarColor, 128), DarkerColor(BarColor, 64), FBevelSize);
}

// Takes the tick positions computed for the value axis and draws those strictly inside the bar.
// For a bar from 80 to 200, a tick at 80 or 200 is skipped because it would coincide with the
// bar's own edge.
void TCustomBarSeries::DrawTickLines(Integer A, Integer B, TBarStyle Style) {
  if (!FTickLines->Visible()) return;
  TChartAxis* Axis = MandatoryAxis();
  if (!Axis) return;
  FParentChart->Canvas3D()->ApplyPen(FTickLines.get());
  for (Integer P : Axis->TickPositions)
    if (A < P && P < B) DrawTickLine(P, Style);
}

// =====================================================================================
// Click test, legend, gallery, samples
// =====================================================================================

Integer TCustomBarSeries::PointIndexAtPixel(Integer X, Integer Y) {
  if (PointsOnly) {
    // A data carrier is found at its points, not at the bars it does not draw.
    for (Integer I = 0; I < PointCount(); ++I) {
      const Double DX = XValueToScreen(XValueAt(I)) - X, DY = YValueToScreen(YValueAt(I)) - Y;
      if (std::sqrt(DX * DX + DY * DY) < 3) return I;
    }
    return -1;
  }
  if (VisibleFirst < 0) return -1;
  // VisibleLast stems from an earlier range calculation and points may have been removed since, so
  // it is limited to the points that exist now. Where bars overlap, the lowest index wins.
  const Integer Last = std::min(VisibleLast, PointCount() - 1);
  for (Integer I = VisibleFirst; I <= Last; ++I)
    if (BarContainsPoint(I, {X, Y})) return I;
  return -1;
}

void TCustomBarSeries::PaintLegendShape(Integer Index, const TRect& Rect) {
  // An image in the bar brush is put on the canvas first, so the legend symbol can show it; the
  // base class then paints the symbol.
  if (FParentChart && Brush()->HasImage()) FParentChart->Canvas3D()->Brush()->Assign(Brush());
  TChartSeries::PaintLegendShape(Index, Rect);
}

void TCustomBarSeries::PrepareLegendCanvas(Integer Index, TColor& BackColor, TChartBrushStyle& BrushStyle) {
  (void)Index;
  if (FParentChart) FParentChart->Canvas3D()->ApplyPen(Pen());
  BrushStyle = Brush()->Style();
  BackColor = Brush()->Color() == clDefault && FParentChart ? FParentChart->Color() : Brush()->Color();
}

// The order is a contract with ApplyGalleryVariant, which receives the position in this list: 0 is
// the normal bar and 5 the gradient. With the stacking entries the list runs to 10, without them
// to 7.
std::vector<std::string> TCustomBarSeries::ListGalleryVariants() const {
  std::vector<std::string> V{MsgNormal, MsgColors, MsgPyramid, MsgEllipse, MsgInvPyramid, MsgGradient};
  if (OffersStackGalleryVariants()) {
    V.push_back(MsgStack);
    V.push_back(MsgStack100);
    V.push_back(MsgSelfStacked);
  }
  V.push_back(MsgSides);
  V.push_back(MsgSideAll);
  return V;
}

void TCustomBarSeries::ApplyGalleryVariant(Integer Variant) {
  // Without the stacking entries, the two side variants come as 6 and 7.
  if (!OffersStackGalleryVariants() && (Variant == 6 || Variant == 7)) Variant += 3;
  switch (Variant) {
    case 1: SetColorEachPoint(true); return;
    case 2: SetBarStyle(bsPyramid); return;
    case 3: SetBarStyle(bsEllipse); return;
    case 4: SetBarStyle(bsInvPyramid); return;
    case 5:
      SetBarStyle(bsRectGradient);
      FGradient->SetVisible(true);
      return;
    default: break;
  }
  if (Variant < 6) return;
  // Sharing a position needs company: a lone series gets a second one.
  if (FParentChart && FParentChart->SeriesTotal() == 1) {
    TChartSeries* Other = CreateNewSeries(FParentChart->Owner(), FParentChart, ClassType(), nullptr);
    Other->SetTitle(std::string());
    FillSampleValues(2);
    Other->FillSampleValues(2);
    Marks()->SetVisible(false);
    Other->Marks()->SetVisible(false);
    // The new series gets the number already mapped above: 9 and 10 are not shifted a second time.
    // As the chart now holds two series, the call does not create another one.
    if (auto* B = dynamic_cast<TCustomBarSeries*>(Other)) {
      B->SetBarWidthPercent(FBarWidthPercent);
      B->ApplyGalleryVariant(Variant);
    }
  }
  switch (Variant) {
    case 6: SetMultiBar(mbStacked); break;
    case 7: SetMultiBar(mbStacked100); break;
    case 8: SetMultiBar(mbSelfStack); break;
    case 9: SetMultiBar(mbSide); break;
    case 10: SetMultiBar(mbSideAll); break;
    default: break;
  }
}

// Sample positions are normally the plain sequence 0, 1, 2 and so on. Only if another series of
// this kind has positions that depart from it, such as 0, 2, 5, is the caller's OnlyMandatory
// respected; otherwise it is forced to true. The inner break ends one series, and the SpreadX test
// in the loop head ends the search.
Integer TCustomBarSeries::AddRandomPoints(Integer Count, bool OnlyMandatory) {
  bool SpreadX = false;
  if (FParentChart) {
    for (Integer K = 0; K < FParentChart->SeriesTotal() && !SpreadX; ++K) {
      TChartSeries* S = FParentChart->SeriesAt(K);
      if (S == this || !S->IsSameKind(this)) continue;
      const Double* X = S->NotMandatoryValues()->Data();
      for (Integer I = 0; I < S->PointCount(); ++I)
        if (X[I] != I) {
          SpreadX = true;
          break;
        }
    }
  }
  return TChartSeries::AddRandomPoints(Count, SpreadX ? OnlyMandatory : true);
}

void TCustomBarSeries::PrepareGalleryPreview(bool Colorful) {
  TChartSeries::PrepareGalleryPreview(Colorful);
  SetBarWidthPercent(85);
  SetBarStyle(bsRectGradient);
  FGradient->SetVisible(true);
  SetMultiBar(mbNone);
}

// Samples match the point count of the first other bar series that has points, so the bars of both
// line up at the same positions. Otherwise the count is 6.
Integer TCustomBarSeries::DefaultSampleCount() const {
  if (FParentChart) {
    for (Integer I = 0; I < FParentChart->SeriesTotal(); ++I) {
      auto* B = dynamic_cast<TCustomBarSeries*>(FParentChart->SeriesAt(I));
      if (B && B != this && B->PointCount() > 0) return B->PointCount();
    }
  }
  return 6;
}

void TCustomBarSeries::Publish(TPublisher<TCustomBarSeries>& P) {
  using S = TCustomBarSeries;
  P.Property("BarBrush", &S::BarBrush, &S::SetBarBrush);
  P.Property("BarPen", &S::BarPen, &S::SetBarPen);
  P.Property("BevelSize", &S::BevelSize, &S::SetBevelSize).Default(1);
  P.Property("AutoBarSize", &S::AutoBarSize, &S::SetAutoBarSize).Default(false);
  P.Property("AutoMarkPosition", &S::AutoMarkPosition, &S::SetAutoMarkPosition).Default(true);
  P.Property("BarStyle", &S::BarStyle, &S::SetBarStyle).Default(bsRectangle);
  P.Property("BarWidthPercent", &S::BarWidthPercent, &S::SetBarWidthPercent).Default(70);
  P.Property("Dark3D", &S::Dark3D, &S::SetDark3D).Default(true);
  P.Property("DepthPercent", &S::DepthPercent, &S::SetDepthPercent).Default(100);
  P.Property("Gradient", &S::Gradient, &S::SetGradient);
  P.Property("MultiBar", &S::MultiBar, &S::SetMultiBar).Default(mbSide);
  P.Property("OffsetPercent", &S::OffsetPercent, &S::SetOffsetPercent).Default(0);
  P.Property("SideMargins", &S::SideMargins, &S::SetSideMargins).Default(true);
  P.Property("StackGroup", &S::StackGroup, &S::SetStackGroup).Default(0);
  P.Property("TickLines", &S::TickLines, &S::SetTickLines);
  P.Property("UseYOrigin", &S::UseYOrigin, &S::SetUseYOrigin).Default(true);
  P.Property("YOrigin", &S::YOrigin, &S::SetYOrigin);
  P.Property("OnGetBarStyle", &S::OnGetBarStyle, &S::OnGetBarStyle);
}

// =====================================================================================
// Both orientations: the category axis runs across the bars, the value axis along them
// =====================================================================================

Integer TCustomBarSeries::CategoryToScreen(Double Value) const {
  return Horizontal() ? YValueToScreen(Value) : XValueToScreen(Value);
}

// The left edge of a vertical bar or the top edge of a horizontal one. A group is centred on its
// position: with 3 bars of 20 pixels, places 1, 2 and 3 start at -30, -10 and 10 from the centre.
// BarSize, BarOrder and BarGroupCount must already be computed.
Integer TCustomBarSeries::CategoryStartPixel(Integer Index) {
  const Integer Base = Horizontal() ? TChartSeries::ScreenYOfPoint(Index) : TChartSeries::ScreenXOfPoint(Index);
  Integer P;
  switch (FMultiBar) {
    // Each bar has a position of its own here: after a first series of 4 points, point 0 of the
    // second one stands at 4. In the self-stacked mode the place in the chart's series list is the
    // position, so all points of a series share it.
    case mbSideAll: P = CategoryToScreen(Index + PointsBefore) - BarSize / 2; break;
    case mbSelfStack: P = CategoryToScreen(IndexInChart()) - BarSize / 2; break;
    case mbNone: P = Base - BarSize / 2; break;
    default: P = Base + RoundInt((BarOrder - BarGroupCount * 0.5 - 1) * BarSize); break;
  }
  // The offset is measured in bar widths, not in axis units: 50 percent of a bar of 20 pixels
  // moves it by 10.
  if (FOffsetPercent != 0) P += RoundInt(FOffsetPercent * BarSize * 0.01);
  return P;
}

// The plot edge where bars start when they have no origin value: the start of the scale's pixel
// range for horizontal bars and its end for vertical ones. Without a value axis it is 0.
Integer TCustomBarSeries::DefaultOriginPixel() const {
  TChartAxis* V = ValueAxis();
  if (!V) return 0;
  return Horizontal() ? V->ScaleStart() : V->ScaleEnd();
}

Integer TCustomBarSeries::ScreenXOfPoint(Integer Index) {
  if (!Horizontal()) return CategoryStartPixel(Index);
  if (FMultiBar == mbNone || FMultiBar == mbSide || FMultiBar == mbSideAll) return TChartSeries::ScreenXOfPoint(Index);
  // Only the value end is wanted. Passing 0 as the default is harmless because the stacked branch
  // of BarEndPixels, the one reached here, does not read it.
  Integer ValueEnd, Origin;
  BarEndPixels(Index, 0, ValueEnd, Origin);
  return ValueEnd;
}

Integer TCustomBarSeries::ScreenYOfPoint(Integer Index) {
  if (Horizontal()) return CategoryStartPixel(Index);
  if (FMultiBar == mbNone || FMultiBar == mbSide || FMultiBar == mbSideAll) return TChartSeries::ScreenYOfPoint(Index);
  Integer ValueEnd, Origin;
  BarEndPixels(Index, 0, ValueEnd, Origin);
  return ValueEnd;
}

// For horizontal bars X is the value axis, so the stacking rules apply; for vertical ones it is
// the category axis. In mbSideAll mode the series continues after those before it: 3 points behind
// 4 others end at 6. A self-stacked series covers a single position, so its lowest and highest X
// are equal.
Double TCustomBarSeries::HighestX() {
  if (Horizontal()) return MaxMandatoryValue(TChartSeries::HighestX());
  if (FMultiBar == mbSideAll) return PointCount() + PointsBefore - 1;
  if (FMultiBar == mbSelfStack) return IndexInChart();
  return TChartSeries::HighestX();
}

Double TCustomBarSeries::LowestX() {
  if (Horizontal()) return MinMandatoryValue(TChartSeries::LowestX());
  if (FMultiBar == mbSelfStack) return IndexInChart();
  return TChartSeries::LowestX();
}

Double TCustomBarSeries::HighestY() {
  if (!Horizontal()) return MaxMandatoryValue(TChartSeries::HighestY());
  if (FMultiBar == mbSideAll) return PointCount() + PointsBefore - 1;
  if (FMultiBar == mbSelfStack) return IndexInChart();
  return TChartSeries::HighestY();
}

Double TCustomBarSeries::LowestY() {
  if (!Horizontal()) return MinMandatoryValue(TChartSeries::LowestY());
  if (FMultiBar == mbSelfStack) return IndexInChart();
  return TChartSeries::LowestY();
}

bool TCustomBarSeries::ZOrderShared() {
  // Vertical bars of every series side by side each take their own depth.
  if (!Horizontal() && FMultiBar == mbSideAll) return false;
  return TChartSeries::ZOrderShared();
}

bool TCustomBarSeries::PaintsSeriesForward(Integer Index) {
  const bool Inverted = ValueAxis() && ValueAxis()->Inverted();
  switch (FMultiBar) {
    case mbStacked:
    case mbSelfStack:
      // A stacked bar runs from the stack below it, up its axis for a value
      // of 0 or more and down for a negative one (the stacks split by sign).
      return (MainValueAt(Index) >= 0) != Inverted;
    // Percentages are positive for both signs, as a negative value is divided by a negative total.
    // The stack therefore grows in one direction, and only an inverted axis reverses the order.
    case mbStacked100: return !Inverted;
    case mbSide:
    case mbSideAll:
      // Horizontal side-by-side bars are painted from the last to the first.
      if (Horizontal()) return false;
      return TChartSeries::PaintsSeriesForward(Index);
    default: return TChartSeries::PaintsSeriesForward(Index);
  }
}

Integer TCustomBarSeries::MarkTextExtent(Integer ValueIndex) {
  if (Horizontal()) return ValueIndex == -1 ? Marks()->MaxMarkWidth() : Marks()->MarkTextWidth(ValueIndex);
  return FParentChart ? FParentChart->Canvas3D()->FontHeight() : 0;
}

// Reserves room for marks at the ends of the value axis where bars can point. The high side gets
// it unless an origin is in use and no value exceeds it; the low side gets it only when some value
// lies below the origin. Values -5 and 8 around origin 0 reserve both. An inverted axis swaps the
// sides through the two references.
void TCustomBarSeries::ValueMargins(Integer& LowSide, Integer& HighSide) {
  const Integer X = MarksExtent(Horizontal() ? -1 : 0);
  if (X <= 0) return;
  const Integer M = X + 1;
  const bool Inverted = ValueAxis() && ValueAxis()->Inverted();
  Integer& Low = Inverted ? HighSide : LowSide;
  Integer& High = Inverted ? LowSide : HighSide;
  TChartValueList* V = MandatoryValues();
  if (FUseYOrigin && V->LowestValue() < FYOrigin) Low += M;
  if (!(FUseYOrigin && V->HighestValue() <= FYOrigin)) High += M;
}

void TCustomBarSeries::CategoryMargins(Integer& Low, Integer& High) {
  // The size must be computed first, as GroupWidth multiplies BarSize. CalcBarSize gives 0 for a
  // series without a layout, unless a custom width is set.
  CalcBarSize();
  Low += GroupWidth();
  High += GroupWidth();
}

void TCustomBarSeries::HorizMarginsNeeded(Integer& Left, Integer& Right) {
  TChartSeries::HorizMarginsNeeded(Left, Right);
  if (Horizontal()) ValueMargins(Left, Right);
  else CategoryMargins(Left, Right);
}

void TCustomBarSeries::VertMarginsNeeded(Integer& Top, Integer& Bottom) {
  TChartSeries::VertMarginsNeeded(Top, Bottom);
  if (Horizontal()) CategoryMargins(Top, Bottom);
  else ValueMargins(Bottom, Top);
}

// Tests the click against the shape the bar is painted in. Triangular styles project their own
// corners to the screen and compare them with the untouched click; the other styles convert the
// click to the plane of the front face and compare it with flat coordinates. BarSize must be
// current, since it gives the width.
bool TCustomBarSeries::BarContainsPoint(Integer Index, TPoint P) {
  // C runs across the bars, V along them.
  const bool H = Horizontal();
  auto At = [H](Integer C, Integer V) { return H ? TPoint{V, C} : TPoint{C, V}; };
  const Integer Start = CategoryStartPixel(Index);
  const bool Is3D = FParentChart && FParentChart->View3D();
  auto Across = [&](const TPoint& Q) { return H ? Q.Y : Q.X; };
  // This early exit is valid only in 2D. In 3D the click is still in screen coordinates here and
  // cannot be compared with the flat bar edges until it has been converted.
  if (!Is3D && (Across(P) < Start || Across(P) > Start + BarSize)) return false;
  Integer V0, V1;
  BarEndPixels(Index, DefaultOriginPixel(), V0, V1);
  const Integer Lo = std::min(V0, V1), Hi = std::max(V0, V1);
  const TBarStyle Style = BarStyleOf(Index);
  auto Triangle = [&](Integer Base, Integer Apex) {
    TPoint T[3] = {At(Start, Base), At(Start + BarSize / 2, Apex), At(Start + BarSize, Base)};
    if (Is3D) {
      TCanvas3D* C = FParentChart->Canvas3D();
      // The base corners lie on the front face and the tip in the middle of the depth, like the
      // painted solid, whose tip stands over the centre of its base.
      T[0] = C->ProjectPoint(T[0], StartZ);
      T[1] = C->ProjectPoint(T[1], MiddleZ);
      T[2] = C->ProjectPoint(T[2], StartZ);
    }
    return PointInsidePolygon(P, T, 2);
  };
  // A pyramid stands on the bar's low-value end: the larger pixel of a
  // vertical bar, the smaller one of a horizontal bar.
  const Integer LowEnd = H ? Lo : Hi, HighEnd = H ? Hi : Lo;
  if (Style == bsPyramid || Style == bsCone) return Triangle(LowEnd, HighEnd);
  if (Style == bsInvPyramid || Style == bsInvCone) return Triangle(HighEnd, LowEnd);
  if (Is3D) {
    FParentChart->Canvas3D()->ProjectInPlace(P.X, P.Y, StartZ);
    if (Across(P) < Start || Across(P) > Start + BarSize) return false;
  }
  if (Style == bsEllipse) {
    // The ellipse test needs the full rectangle, so the click test overwrites the shared
    // BarBounds. Code that relies on BarBounds must compute them again after a click test.
    CalcBarBounds(Index);
    return PointInsideEllipse(P, NormalizedRect(BarBounds));
  }
  const Integer Along = H ? P.X : P.Y;
  // Both ends count as inside, so a bar of zero length can still be hit on its single line of
  // pixels.
  return Lo <= Along && Along <= Hi;
}

// =====================================================================================
// TBarSeries
// =====================================================================================

TBarSeries::TBarSeries(TComponent* AOwner) : TCustomBarSeries(AOwner) {
  FGradient->SetDirection(gdTopBottom);
  YValues()->SetName("Bar");
}

// Moves the prepared mark from the bar's left edge to its middle and away from the value end. With
// callout length 20 and distance 0, a mark goes up by 20, or for a downward bar down by 20 plus
// the box height. When a plain bar has no origin value, the passed default equals ArrowStart.Y, so
// the mark goes above.
void TBarSeries::PaintPointMark(Integer Index, const std::string& Text, TSeriesMarkPosition* Position) {
  TMarksCallout* Callout = Marks()->Callout();
  Integer D = Callout->Length() + Callout->Distance();
  if (BarOriginPixel(Index, Position->ArrowStart.Y) < Position->ArrowStart.Y) {
    // A bar pointing down: the mark goes below it.
    D = -D - Position->BoxHeight;
    Position->ArrowStart.Y += Callout->Distance();
  } else {
    Position->ArrowStart.Y -= Callout->Distance();
  }
  const Integer Half = BarSize / 2;
  Position->BoxOrigin.X += Half;
  Position->BoxOrigin.Y -= D;
  Position->ArrowEnd.X += Half;
  Position->ArrowEnd.Y -= D;
  Position->ArrowStart.X += Half;
  if (FAutoMarkPosition) Marks()->AvoidMarkOverlap(VisibleFirst, Index, Position);
  TCustomBarSeries::PaintPointMark(Index, Text, Position);
}

// Sets BarBounds with Top at the value end and Bottom at the origin. The rectangle is not sorted:
// on a normal axis a bar below its origin has Top greater than Bottom, which is why the painting
// code normalizes it first.
void TBarSeries::CalcBarBounds(Integer Index) {
  const Integer Left = ScreenXOfPoint(Index);
  Integer Right;
  const bool PenShown = Pen()->Visible();
  if (FBarWidthPercent != 100 || FCustomBarWidth != 0 || FMultiBar == mbSelfStack) {
    Right = Left + BarSize + 1;
  } else {
    const Integer E = PenShown ? std::max(1, Pen()->Width()) : 0;
    // Touching bars reach the neighbour's left edge: only when one bar
    // stands at each position, and only when that edge lies to the right
    // (unsorted X); other bars of the position would be covered.
    const bool Inverted = ActiveHorizAxis && ActiveHorizAxis->Inverted();
    const Integer Neighbour = Inverted ? Index - 1 : Index + 1;
    Integer NeighbourLeft = Left;
    const bool HasNeighbour = BarGroupCount == 1 && Neighbour >= 0 && Neighbour < PointCount() &&
                              (NeighbourLeft = ScreenXOfPoint(Neighbour)) > Left;
    if (Inverted) Right = HasNeighbour ? NeighbourLeft : Left + BarSize + E;
    else Right = HasNeighbour ? NeighbourLeft - E / 2 + 1 : Left + BarSize - E / 2 + 1;
  }
  Integer Top, Bottom;
  BarEndPixels(Index, DefaultOriginPixel(), Top, Bottom);
  // Without an outline the filled area is extended by one pixel to the right and at its lower
  // screen edge. That edge is Top for a bar that hangs below its origin, hence the comparison.
  if (!PenShown) {
    if (Top > Bottom) ++Top;
    else ++Bottom;
    ++Right;
  }
  BarBounds = {Left, Top, Right, Bottom};
}

void TBarSeries::PaintBar(Integer Index, Integer A, Integer B) {
  TCanvas3D* C = FParentChart->Canvas3D();
  PrepareBarCanvas();
  const TBarStyle Style = BarStyleOf(Index);
  // The style may come from an event handler, so a value outside the known range is possible; such
  // a bar is not drawn at all, tick lines included.
  if (Style < bsRectangle || Style > bsInvCone) return;
  // Shapes are drawn on the bar in order: a bar below its origin has its
  // top pixel under its bottom one.
  const TRect R = NormalizedRect(BarBounds);
  const Integer XC = (R.Left + R.Right) / 2;
  const Integer M = (A + B) / 2;
  const TPoint Diamond[4] = {{XC, A}, {R.Right, M}, {XC, B}, {R.Left, M}};
  const Integer HeadWidth = R.Right - R.Left;
  if (FParentChart->View3D()) {
    switch (Style) {
      case bsRectangle:
      case bsRectGradient:
      case bsBevel: C->BoxShape(R.Left, R.Right, A, B, StartZ, EndZ, FDark3D); break;
      // A is the upper pixel, so a pyramid, cone or arrow points up for negative values as well;
      // the inverted styles swap A and B. BarContainsPoint relies on the same rule for its
      // triangles.
      case bsPyramid: C->PyramidShape(true, R.Left, A, R.Right, B, StartZ, EndZ, FDark3D); break;
      case bsInvPyramid: C->PyramidShape(true, R.Left, B, R.Right, A, StartZ, EndZ, FDark3D); break;
      case bsCilinder: C->CylinderShape(true, R.Left, R.Top, R.Right, R.Bottom, StartZ, EndZ, FDark3D); break;
      case bsEllipse: C->EllipseAtDepth(R.Left, R.Top, R.Right, R.Bottom, MiddleZ); break;
      case bsArrow: C->ArrowHalfShaft(true, {XC, B}, {XC, A}, HeadWidth, HeadWidth / 2, MiddleZ); break;
      case bsInvArrow: C->ArrowHalfShaft(true, {XC, A}, {XC, B}, HeadWidth, HeadWidth / 2, MiddleZ); break;
      case bsCone: C->ConeShape(true, R.Left, A, R.Right, B, StartZ, EndZ, FDark3D, 0); break;
      case bsInvCone: C->ConeShape(true, R.Left, B, R.Right, A, StartZ, EndZ, FDark3D, 0); break;
      case bsSlantCube: {
        // A slant cube is a cylinder with four sides. The braces of this case end the scope right
        // after the drawing, so later cones and cylinders get the usual side count again.
        const TConeSidesScope Sides(4);
        C->CylinderShape(true, R.Left, R.Top, R.Right, R.Bottom, StartZ, EndZ, FDark3D);
        break;
      }
      case bsDiamond: C->PolygonAtDepth(Diamond, 3, MiddleZ); break;
    }
  } else {
    switch (Style) {
      case bsPyramid:
      case bsCone: {
        const TPoint T[3] = {{R.Left, B}, {XC, A}, {R.Right, B}};
        C->PolygonPoints(T, 2);
        break;
      }
      case bsInvPyramid:
      case bsInvCone: {
        const TPoint T[3] = {{R.Left, A}, {XC, B}, {R.Right, A}};
        C->PolygonPoints(T, 2);
        break;
      }
      case bsEllipse: C->EllipseIn(R.Left, R.Top, R.Right, R.Bottom); break;
      case bsArrow: C->ArrowHalfShaft(true, {XC, B}, {XC, A}, HeadWidth, HeadWidth / 2, MiddleZ); break;
      case bsInvArrow: C->ArrowHalfShaft(true, {XC, A}, {XC, B}, HeadWidth, HeadWidth / 2, MiddleZ); break;
      case bsDiamond: C->PolygonPoints(Diamond, 3); break;
      case bsSlantCube:
        PaintBarRectangle(R.Left, R.Top, R.Right, R.Bottom);
        C->VerticalLine(XC, R.Top, R.Bottom);
        break;
      // Rectangle, gradient, bevel and cylinder look alike in 2D and share this branch.
      default: PaintBarRectangle(R.Left, R.Top, R.Right, R.Bottom); break;
    }
  }
  // The order matters: gradient and bevel lie on top of the shape already painted, and the tick
  // lines come last, or the gradient would cover them.
  if (Style == bsRectGradient) PaintGradientBar(Index, {R.Left, A, R.Right, B});
  else if (Style == bsBevel) PaintBevel();
  DrawTickLines(A, B, Style);
}

void TBarSeries::DrawTickLine(Integer P, TBarStyle Style) {
  TCanvas3D* C = FParentChart->Canvas3D();
  const TRect& R = BarBounds;
  switch (Style) {
    case bsRectangle:
    case bsRectGradient:
    case bsBevel: {
      C->HorizontalLine3D(R.Left, R.Right, P, StartZ);
      if (!FParentChart->View3D()) break;
      auto FacesAway = [&](Integer X) {
        return TriangleFacesAway(C->ProjectToPoint(X, R.Bottom, StartZ), C->ProjectToPoint(X, R.Bottom, EndZ),
                                 C->ProjectToPoint(X, R.Top, EndZ));
      };
      // The line continues over the side face that can be seen, if there is one. Both sides are
      // tested with the same order of corners, so for an upright bar the result means the opposite
      // on the left: facing away there tells that the left side is the visible one.
      if (!FacesAway(R.Right)) C->DepthLine3D(R.Right, P, StartZ, EndZ);
      else if (FacesAway(R.Left)) C->DepthLine3D(R.Left, P, StartZ, EndZ);
      break;
    }
    case bsArrow: {
      // Trims a quarter of the bar width from either side, so the line covers only the middle
      // half: a bar 40 pixels wide gets a line of 20.
      const Integer D = (R.Right - R.Left) / 4;
      C->HorizontalLine3D(R.Left + D, R.Right - D, P, MiddleZ);
      break;
    }
    default: break;
  }
}

void TBarSeries::Publish(TPublisher<TBarSeries>& P) {
  P.Property("CustomBarWidth", &TBarSeries::CustomBarWidth, &TBarSeries::SetCustomBarWidth).Default(0);
}

// =====================================================================================
// THorizBarSeries
// =====================================================================================

THorizBarSeries::THorizBarSeries(TComponent* AOwner) : TCustomBarSeries(AOwner, TBarOrientation::Horizontal) {
  FGradient->SetDirection(gdLeftRight);
  XValues()->SetName("Bar");
}

// Works like the vertical version with the axes exchanged: the mark goes right of the bar, or left
// when the value end lies left of the origin, in which case the box width is added to the shift.
// Marks are not moved apart here, so FAutoMarkPosition has no effect on horizontal bars.
void THorizBarSeries::PaintPointMark(Integer Index, const std::string& Text, TSeriesMarkPosition* Position) {
  TMarksCallout* Callout = Marks()->Callout();
  Integer D = Callout->Length() + Callout->Distance();
  const bool Left = Position->ArrowStart.X < BarOriginPixel(Index, Position->ArrowStart.X);
  if (Left) D = -D - Position->BoxWidth;
  const Integer Half = BarSize / 2;
  Position->BoxOrigin.X += D + Position->BoxWidth / 2;
  Position->BoxOrigin.Y += Half + Position->BoxHeight / 2;
  Position->ArrowEnd.X += D;
  Position->ArrowEnd.Y += Half;
  Position->ArrowStart.Y += Half;
  Position->ArrowStart.X += Left ? -Callout->Distance() : Callout->Distance();
  TCustomBarSeries::PaintPointMark(Index, Text, Position);
}

// BarBounds get the origin as Left and the value end as Right, so a bar that runs to the left has
// Left greater than Right until it is normalized. Top comes from the category position.
void THorizBarSeries::CalcBarBounds(Integer Index) {
  const Integer Top = ScreenYOfPoint(Index);
  Integer Bottom;
  const bool PenShown = Pen()->Visible();
  if (FBarWidthPercent != 100 || FCustomBarWidth != 0 || FMultiBar == mbSelfStack) {
    Bottom = Top + BarSize - 1;
  } else {
    const Integer E = PenShown ? Pen()->Width() : 0;
    // The neighbour below on screen: the next point on an inverted axis,
    // else the previous one; only with one bar per position.
    const bool Inverted = ActiveVertAxis && ActiveVertAxis->Inverted();
    const Integer Neighbour = Inverted ? Index + 1 : Index - 1;
    Integer NeighbourTop = Top;
    const bool HasNeighbour = BarGroupCount == 1 && Neighbour >= 0 && Neighbour < PointCount() &&
                              (NeighbourTop = ScreenYOfPoint(Neighbour)) > Top;
    // Full-width bars end exactly at the top edge of the bar below them. The outermost bar has no
    // such edge and takes its own size less the pen width: Top 100, BarSize 40 and a pen of 1 give
    // 139.
    Bottom = HasNeighbour ? NeighbourTop : Top + BarSize - E;
  }
  Integer Right, Left;
  BarEndPixels(Index, DefaultOriginPixel(), Right, Left);
  if (!PenShown) {
    if (Left >= Right) {
      ++Left;
      --Right;
    } else {
      ++Right;
    }
    ++Bottom;
  }
  BarBounds = {Left, Top, Right, Bottom};
}

// Same sequence as for vertical bars, with A and B now the left and right ends. Pyramids, cones
// and arrows therefore point right for negative values too, and the inverted styles point left.
void THorizBarSeries::PaintBar(Integer Index, Integer A, Integer B) {
  TCanvas3D* C = FParentChart->Canvas3D();
  PrepareBarCanvas();
  const TBarStyle Style = BarStyleOf(Index);
  if (Style < bsRectangle || Style > bsInvCone) return;
  const TRect R = NormalizedRect(BarBounds);
  const Integer YC = (R.Top + R.Bottom) / 2;
  const Integer M = (A + B) / 2;
  const TPoint Diamond[4] = {{A, YC}, {M, R.Top}, {B, YC}, {M, R.Bottom}};
  const Integer HeadWidth = R.Bottom - R.Top;
  if (FParentChart->View3D()) {
    switch (Style) {
      case bsRectangle:
      case bsRectGradient:
      case bsBevel: C->BoxShape(A, B, R.Top, R.Bottom, StartZ, EndZ, FDark3D); break;
      case bsPyramid: C->PyramidShape(false, A, R.Top, B, R.Bottom, StartZ, EndZ, FDark3D); break;
      case bsInvPyramid: C->PyramidShape(false, B, R.Top, A, R.Bottom, StartZ, EndZ, FDark3D); break;
      case bsCilinder: C->CylinderShape(false, R.Left, R.Top, R.Right, R.Bottom, StartZ, EndZ, FDark3D); break;
      case bsEllipse: C->EllipseAtDepth(R.Left, R.Top, R.Right, R.Bottom, MiddleZ); break;
      case bsArrow: C->ArrowHalfShaft(true, {A, YC}, {B, YC}, HeadWidth, HeadWidth / 2, MiddleZ); break;
      case bsInvArrow: C->ArrowHalfShaft(true, {B, YC}, {A, YC}, HeadWidth, HeadWidth / 2, MiddleZ); break;
      case bsCone: C->ConeShape(false, A, R.Top, B, R.Bottom, StartZ, EndZ, FDark3D, 0); break;
      case bsInvCone: C->ConeShape(false, B, R.Top, A, R.Bottom, StartZ, EndZ, FDark3D, 0); break;
      case bsSlantCube: {
        const TConeSidesScope Sides(4);
        C->CylinderShape(false, R.Left, R.Top, R.Right, R.Bottom, StartZ, EndZ, FDark3D);
        break;
      }
      case bsDiamond: C->PolygonAtDepth(Diamond, 3, MiddleZ); break;
    }
  } else {
    switch (Style) {
      case bsPyramid:
      case bsCone: {
        const TPoint T[3] = {{A, R.Top}, {B, YC}, {A, R.Bottom}};
        C->PolygonPoints(T, 2);
        break;
      }
      case bsInvPyramid:
      case bsInvCone: {
        const TPoint T[3] = {{B, R.Top}, {A, YC}, {B, R.Bottom}};
        C->PolygonPoints(T, 2);
        break;
      }
      case bsEllipse: C->EllipseIn(R.Left, R.Top, R.Right, R.Bottom); break;
      case bsArrow: C->ArrowHalfShaft(true, {A, YC}, {B, YC}, HeadWidth, HeadWidth / 2, MiddleZ); break;
      case bsInvArrow: C->ArrowHalfShaft(true, {B, YC}, {A, YC}, HeadWidth, HeadWidth / 2, MiddleZ); break;
      case bsDiamond: C->PolygonPoints(Diamond, 3); break;
      case bsSlantCube:
        PaintBarRectangle(R.Left, R.Top, R.Right, R.Bottom);
        C->HorizontalLine(R.Left, R.Right, YC);
        break;
      default: PaintBarRectangle(R.Left, R.Top, R.Right, R.Bottom); break;
    }
  }
  if (Style == bsRectGradient) PaintGradientBar(Index, {A, R.Top, B, R.Bottom});
  else if (Style == bsBevel) PaintBevel();
  DrawTickLines(A, B, Style);
}

void THorizBarSeries::DrawTickLine(Integer P, TBarStyle Style) {
  TCanvas3D* C = FParentChart->Canvas3D();
  const TRect& R = BarBounds;
  switch (Style) {
    case bsRectangle:
    case bsRectGradient:
    case bsBevel: {
      C->VerticalLine3D(P, R.Top, R.Bottom, StartZ);
      if (!FParentChart->View3D()) break;
      auto FacesAway = [&](Integer Y) {
        return TriangleFacesAway(C->ProjectToPoint(R.Left, Y, StartZ), C->ProjectToPoint(R.Left, Y, EndZ),
                                 C->ProjectToPoint(R.Right, Y, EndZ));
      };
      if (!FacesAway(R.Top)) C->DepthLine3D(P, R.Bottom, StartZ, EndZ);
      else if (FacesAway(R.Bottom)) C->DepthLine3D(P, R.Top, StartZ, EndZ);
      break;
    }
    case bsArrow: {
      const Integer D = (R.Bottom - R.Top) / 4;
      C->VerticalLine3D(P, R.Top + D, R.Bottom - D, MiddleZ);
      break;
    }
    default: break;
  }
}

void THorizBarSeries::Publish(TPublisher<THorizBarSeries>& P) {
  // The bar's thickness is a height on screen here, so the same stored width is published under
  // another name. Forms saved with one class's property name do not fit the other class.
  P.Property("CustomBarHeight", &THorizBarSeries::CustomBarWidth, &THorizBarSeries::SetCustomBarWidth).Default(0);
}

// Axes: construction, properties, the automatic range and the conversions
// between values and pixels.
#include "chart/engine/PlotEngine.h"

#include "chart/engine/texts/PlotConst.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Farthest pixel, in either direction, that the default linear scale returns. The unclamped,
// logarithmic and depth scales ignore it and are held in range by PixelRound alone.
Integer AxisPixelBound = 67108863;

namespace {


// Half to even, with NaN as 0 and the result kept inside the integer range,
// so that no pixel computation can overflow.
Integer PixelRound(Double X) {
  // NaN has to go first: it fails both comparisons below, and converting it to an integer is
  // undefined.
  if (std::isnan(X)) return 0;
  constexpr Double Lim = 2147483000.0;
  if (X > Lim) return static_cast<Integer>(Lim);
  if (X < -Lim) return -static_cast<Integer>(Lim);
  return static_cast<Integer>(std::nearbyint(X));
}

// The sum is formed as a Double, so a huge offset is clipped by PixelRound instead of overflowing
// integer addition.
Integer ClampedAdd(Integer A, Double B) { return PixelRound(static_cast<Double>(A) + B); }

class TAxisLabelsFormat : public TPlotShape {
public:
  explicit TAxisLabelsFormat(TCustomPlotPanel* Panel) : TPlotShape(Panel) {
    FDefaultTransparent = true;
    SetTransparent(true);
  }
};

}  // namespace

// --- Free scale functions ----------------------------------------------------------------

Double SignedLogScale(Double C, Double X) { return SignNotZero(X) * std::log10(std::fabs(X) / C + 1.0); }

// Inverse of SignedLogScale with the same C. With C = 1, 99 scales to log10(100) = 2 and comes
// back as 10^2 - 1 = 99; -99 gives -2 and returns as -99. Zero maps to zero both ways.
Double SignedLogUnscale(Double C, Double Y) { return SignNotZero(Y) * C * (std::pow(10.0, std::fabs(Y)) - 1.0); }

// Rounds up, but a value within 1e-10 of an integer counts as that integer: 3.00000000001 gives 3,
// while 3.2 gives 4. Without the tolerance, noise from a division would push a limit one whole
// step out.
Double CeilTolerant(Double X) {
  const Double R = std::nearbyint(X);
  if (std::fabs(X - R) < 1e-10) return R;
  return std::ceil(X);
}

// Mirror of CeilTolerant. In floating point 0.3 / 0.1 comes out just under 3, and a plain floor
// would make it 2; here it stays 3.
Double FloorTolerant(Double X) {
  const Double R = std::nearbyint(X);
  if (std::fabs(X - R) < 1e-10) return R;
  return std::floor(X);
}

// Returns the next step of the 1, 2, 5, 10 series strictly above X, so repeated calls keep
// growing: 1 gives 2, 2 gives 5, 5 gives 10. For 0.3 the loop yields X = 3 and Scale = 0.1, hence
// 0.5.
Double NextNiceStep(Double X) {
  // Infinity would never leave the dividing loop, and zero or a negative number would never leave
  // the multiplying one.
  if (std::isinf(X) || std::isnan(X) || X <= 0) return 1;
  Double Scale = 1;
  // Iterative form of the recursive definition (no deep recursion for tiny or huge steps).
  while (X >= 10) {
    X /= 10;
    Scale *= 10;
  }
  while (X < 1) {
    X *= 10;
    Scale /= 10;
  }
  Double R;
  if (X < 2) R = 2;
  else if (X < 5) R = 5;
  else R = 10;
  return R * Scale;
}

// Moves K units along the signed log scale from X and snaps the result to the nearest power of
// ten. With C = 1/9 and K = 1, starting at -1 gives 0, then 1, 10 and 100: from 10 the raw result
// is about 101, which snaps to 100.
Double SignedLogStep(Double C, Double K, Double X) {
  const Double V = SignedLogUnscale(C, SignedLogScale(C, X) + K);
  if (V == 0) return 0;
  const Double P = SignNotZero(V) * std::pow(10.0, std::nearbyint(std::log10(std::fabs(V))));
  // Powers smaller than 6 * C lie in the nearly linear stretch around zero and collapse to 0. With
  // C = 1/9 the limit is about 0.67, so 1 survives and 0.1 does not.
  if (6 * C > std::fabs(P)) return 0;
  return P;
}

// --- Small classes --------------------------------------------------------------------------------

TChartAxisTitle::TChartAxisTitle(TCustomPlotPanel* Panel) : TPlotCustomShape(Panel) {
  FDefaultTransparent = true;
  SetTransparent(true);
}

void TChartAxisTitle::SetAngle(Integer Value) {
  // The remainder keeps the sign of the dividend, so negative angles need the second step: -90
  // becomes 270 and 450 becomes 90. The stored angle is thus in 0..359, and equal directions
  // compare as equal.
  Value %= 360;
  if (Value < 0) Value += 360;
  if (FAngle == Value) return;
  FAngle = Value;
  RepaintParent();
}

void TChartAxisTitle::SetCaption(const std::string& Value) {
  if (FCaption == Value) return;
  FCaption = Value;
  RepaintParent();
}

void TChartAxisTitle::TakeSettingsFrom(TPersistent* Source) {
  // The fields are written directly, without the setters and their repaints. A source of another
  // class skips this block but is still handed to the base class.
  if (auto* T = dynamic_cast<TChartAxisTitle*>(Source)) {
    FAngle = T->FAngle;
    FCaption = T->FCaption;
  }
  TPlotCustomShape::TakeSettingsFrom(Source);
}

void TChartAxisTitle::Publish(TPublisher<TChartAxisTitle>& P) {
  P.Property("Angle", &TChartAxisTitle::Angle, &TChartAxisTitle::SetAngle).Stored(&TChartAxisTitle::IsAngleStored);
  P.Property("Caption", &TChartAxisTitle::Caption, &TChartAxisTitle::SetCaption);
  P.Property("Font", &TChartAxisTitle::Font, &TChartAxisTitle::SetFont);
  P.Property("Visible", &TChartAxisTitle::Visible, &TChartAxisTitle::SetVisible).Default(true);
}

TChartAxisPen::TChartAxisPen(TNotifyEvent ChangeHandler) : TChartPen(std::move(ChangeHandler)) {
  // The handler is taken off while the width is set and then put back, so that constructing a pen
  // does not notify its owner.
  TNotifyEvent H = OnChange();
  SetOnChange(nullptr);
  SetWidth(2);
  SetOnChange(H);
}

void TChartAxisPen::SetLineMode(TAxisLineMode Value) {
  if (FLineMode == Value) return;
  FLineMode = Value;
  if (OnChange()) OnChange()(this);
}

void TChartAxisPen::Assign(TPersistent* Source) {
  // A source that is some other kind of pen leaves the line mode as it was; the rest is left to
  // TChartPen.
  if (auto* A = dynamic_cast<TChartAxisPen*>(Source)) FLineMode = A->FLineMode;
  TChartPen::Assign(Source);
}

void TChartAxisPen::Publish(TPublisher<TChartAxisPen>& P) {
  P.Property("Width", &TChartAxisPen::Width, &TChartAxisPen::SetWidth).Default(2);
  P.Property("LineMode", &TChartAxisPen::LineMode, &TChartAxisPen::SetLineMode).Default(lmLine);
}

TAxisGridPen::TAxisGridPen(TNotifyEvent ChangeHandler) : TDottedGrayPen(std::move(ChangeHandler)) {}

void TAxisGridPen::SetZPosition(Double Value) {
  if (FZPosition == Value) return;
  FZPosition = Value;
  if (OnChange()) OnChange()(this);
}

void TAxisGridPen::ChangeCentered(bool Flag) {
  if (FCentered == Flag) return;
  FCentered = Flag;
  if (OnChange()) OnChange()(this);
}

void TAxisGridPen::Assign(TPersistent* Source) {
  if (auto* G = dynamic_cast<TAxisGridPen*>(Source)) {
    FZPosition = G->FZPosition;
    FCentered = G->FCentered;
  }
  TDottedGrayPen::Assign(Source);
}

void TAxisGridPen::Publish(TPublisher<TAxisGridPen>& P) {
  P.Property("ZPosition", &TAxisGridPen::ZPosition, &TAxisGridPen::SetZPosition)
      .Stored(&TAxisGridPen::IsZPositionStored);
}

TAxisItem::TAxisItem(TAxisItems* Owner, TCustomPlotPanel* Panel) : TPlotCustomShape(Panel), FItems(Owner) {
  FDefaultTransparent = true;
  SetTransparent(true);
}

void TAxisItem::SetText(const std::string& Value) {
  if (FText == Value) return;
  FText = Value;
  RepaintParent();
}

void TAxisItem::SetValue(Double Value) {
  if (FValue == Value) return;
  FValue = Value;
  RepaintParent();
}

void TAxisItem::Publish(TPublisher<TAxisItem>& P) {
  P.Property("Text", &TAxisItem::Text, &TAxisItem::SetText);
  P.Property("Value", &TAxisItem::Value, &TAxisItem::SetValue);
  PublishShapeSettings(P);
  P.Property("Transparency", &TAxisItem::Transparency, &TAxisItem::SetTransparency).Default(0);
}

// Axis may be null, in which case the format shape gets no panel. A given axis must already know
// its chart, which is why TChartAxis sets FParentChart before it calls Init.
TAxisItems::TAxisItems(TChartAxis* Axis)
    : FAxis(Axis), FFormat(std::make_unique<TAxisLabelsFormat>(Axis ? Axis->ParentChart() : nullptr)) {}

TAxisItems::~TAxisItems() = default;

// The list owns the item and the caller gets a borrowed pointer. It survives later additions,
// because the vector moves only the owning pointers, but not Clear or CopyFrom.
TAxisItem* TAxisItems::Add(Double Value) {
  auto Item = std::make_unique<TAxisItem>(this, FAxis ? FAxis->ParentChart() : nullptr);
  Item->SetValue(Value);
  FItems.push_back(std::move(Item));
  return FItems.back().get();
}

TAxisItem* TAxisItems::Add(Double Value, const std::string& Text) {
  TAxisItem* Item = Add(Value);
  Item->SetText(Text);
  return Item;
}

void TAxisItems::CopyFrom(TAxisItems* Other) {
  // Copying a list onto itself has to stop here, since the clearing below would empty the source
  // before it is read.
  if (Other == this || !Other) return;
  FFormat->TakeSettingsFrom(Other->FFormat.get());
  // The items are rebuilt from value and text, so pointers to the earlier items are dead from here
  // on.
  FItems.clear();
  for (auto& I : Other->FItems) Add(I->Value(), I->Text());
}

void TAxisItems::Clear() {
  FItems.clear();
  if (FAxis && FAxis->ParentChart()) FAxis->ParentChart()->InvalidateWindow();
}

TAxisItem* TAxisItems::ItemAt(Integer Index) const {
  if (Index < 0 || Index >= Count())
    throw ERangeError("axis item index " + IntToStr(Index) + " out of range 0.." + IntToStr(Count() - 1));
  return FItems[static_cast<size_t>(Index)].get();
}

// --- The axis: construction -----------------------------------------------------------------------

TChartAxis::TChartAxis(TCollection* Collection) : TCollectionItem(Collection) {
  // An owner that is not an axis panel makes the cast null, and the axis then works without a
  // chart. The methods below therefore test FParentChart before using it.
  if (Collection) FParentChart = dynamic_cast<TCustomAxisPanel*>(Collection->Owner());
  Init();
}

TChartAxis::TChartAxis(TCustomAxisPanel* Chart) : TCollectionItem(nullptr), FParentChart(Chart) { Init(); }

// Shared by both constructors. It runs while the object is still a plain TChartAxis, so
// IsDepthAxis has not yet been set by the depth axis constructor.
void TChartAxis::Init() {
  TNotifyEvent H(this, &TChartAxis::StyleChanged);
  FAxisPen = std::make_unique<TChartAxisPen>(H);
  FGrid = std::make_unique<TAxisGridPen>(H);
  FMinorGrid = std::make_unique<TChartHiddenPen>(H);
  FTicks = std::make_unique<TDarkGrayPen>(H);
  FTicksInner = std::make_unique<TDarkGrayPen>(H);
  FMinorTicks = std::make_unique<TDarkGrayPen>(H);
  FTitle = std::make_unique<TChartAxisTitle>(FParentChart);
  FItems = std::make_unique<TAxisItems>(this);
  // Every axis made with a chart enters the chart's list here, and the destructor takes it out
  // again. The position in that list matters: indexes from 6 up mark the axes that carry their own
  // side.
  if (FParentChart && FParentChart->Axes()) FParentChart->Axes()->Add(this);
  ChooseScaleFunctions();
}

TChartAxis::~TChartAxis() {
  if (!FParentChart) return;
  // Series drawn against this (custom) axis go back to the default axes.
  if (FParentChart->SeriesList()) {
    TChartSeriesList* L = FParentChart->SeriesList();
    for (Integer I = 0; I < L->Count(); ++I) {
      TChartSeries* S = L->SeriesAt(I);
      if (S->CustomHorizAxis() == this) S->AssignCustomHorizAxis(nullptr);
      if (S->CustomVertAxis() == this) S->AssignCustomVertAxis(nullptr);
    }
  }
  // Axis tools let go of it (a custom axis deleted under them).
  if (TChartTools* Tools = FParentChart->Tools()) {
    // The tools are collected first and told afterwards, so that the walk over the list does not
    // depend on what AxisFreed does to it.
    std::vector<TPlotCustomToolAxis*> Users;
    for (Integer I = 0; I < Tools->Count(); ++I)
      if (auto* T = dynamic_cast<TPlotCustomToolAxis*>(Tools->ToolAt(I)); T && T->Axis() == this) Users.push_back(T);
    for (TPlotCustomToolAxis* T : Users) T->AxisFreed();
  }
  // Without this the chart's list would keep a pointer to a destroyed axis.
  if (FParentChart->Axes()) FParentChart->Axes()->Remove(this);
}

void TChartAxis::StyleChanged(TObject* Sender) {
  (void)Sender;
  Repaint();
}

void TChartAxis::Repaint() {
  if (FParentChart) FParentChart->InvalidateWindow();
}

void TChartAxis::Assign(TPersistent* Source) {
  if (dynamic_cast<TChartAxis*>(Source)) TakeSettingsFrom(Source);
  else TCollectionItem::Assign(Source);
}

// Copies the fields directly because the setters check each limit against the other one. Taking
// 20..30 into an axis at 0..10 through SetMinimum would throw, as 20 is above the old maximum. It
// also avoids the label changes that SetLogarithmic makes. The pens, title and items are copied by
// value into this axis's own objects.
void TChartAxis::TakeSettingsFrom(TPersistent* Source) {
  auto* A = dynamic_cast<TChartAxis*>(Source);
  if (!A || A == this) return;
  FAutomatic = A->FAutomatic;
  FAutomaticMinimum = A->FAutomaticMinimum;
  FAutomaticMaximum = A->FAutomaticMaximum;
  FMinimum = A->FMinimum;
  FMaximum = A->FMaximum;
  FIncrement = A->FIncrement;
  FLogarithmic = A->FLogarithmic;
  FLogarithmicBase = A->FLogarithmicBase;
  FInverted = A->FInverted;
  FExactDateTime = A->FExactDateTime;
  FRoundFirstLabel = A->FRoundFirstLabel;
  FAxisValuesFormat = A->FAxisValuesFormat;
  FDateTimeFormat = A->FDateTimeFormat;
  FLabelsSeparation = A->FLabelsSeparation;
  FLabelsMultiLine = A->FLabelsMultiLine;
  FLabelsAlternate = A->FLabelsAlternate;
  FStartPosition = A->FStartPosition;
  FEndPosition = A->FEndPosition;
  FMinimumOffset = A->FMinimumOffset;
  FMaximumOffset = A->FMaximumOffset;
  FVisible = A->FVisible;
  FAxisPen->Assign(A->FAxisPen.get());
  FGrid->Assign(A->FGrid.get());
  FMinorGrid->Assign(A->FMinorGrid.get());
  FTicks->Assign(A->FTicks.get());
  FTicksInner->Assign(A->FTicksInner.get());
  FMinorTicks->Assign(A->FMinorTicks.get());
  FTickLength = A->FTickLength;
  FTickInnerLength = A->FTickInnerLength;
  FMinorTickLength = A->FMinorTickLength;
  FMinorTickCount = A->FMinorTickCount;
  FTickOnLabelsOnly = A->FTickOnLabelsOnly;
  FLabels = A->FLabels;
  FLabelsAlign = A->FLabelsAlign;
  FLabelsAngle = A->FLabelsAngle;
  FLabelsOnAxis = A->FLabelsOnAxis;
  FLabelsSize = A->FLabelsSize;
  FTitleSize = A->FTitleSize;
  FLabelStyle = A->FLabelStyle;
  FLabelsExponent = A->FLabelsExponent;
  FTitle->TakeSettingsFrom(A->FTitle.get());
  FPositionPercent = A->FPositionPercent;
  FPositionUnits = A->FPositionUnits;
  FZPosition = A->FZPosition;
  FItems->CopyFrom(A->FItems.get());
  // Only axes beyond the default six carry their side.
  if (FParentChart && FParentChart->Axes() && FParentChart->Axes()->IndexOf(this) >= 6) {
    FHorizontal = A->FHorizontal;
    FOtherSide = A->FOtherSide;
  }
  // FLogarithmic may just have changed, and the position methods follow FScaleKind, not the flag.
  ChooseScaleFunctions();
  Repaint();
}

// --- Scale properties --------------------------------------------------------------------------------

void TChartAxis::SetAutomatic(bool Value) {
  Change(FAutomatic, Value);
  // While loading, the flags of the two ends arrive as properties of their own, so Automatic must
  // not overwrite them.
  if (!(FParentChart && FParentChart->IsLoading())) {
    Change(FAutomaticMinimum, Value);
    Change(FAutomaticMaximum, Value);
  }
}

// FAutomatic stands for both ends being automatic. Fixing one end clears it, and releasing an end
// sets it again only if the other end is automatic too. SetAutomaticMaximum mirrors this.
void TChartAxis::SetAutomaticMinimum(bool Value) {
  Change(FAutomaticMinimum, Value);
  if (!Value) Change(FAutomatic, false);
  else if (FAutomaticMaximum) Change(FAutomatic, true);
}

void TChartAxis::SetAutomaticMaximum(bool Value) {
  Change(FAutomaticMaximum, Value);
  if (!Value) Change(FAutomatic, false);
  else if (FAutomaticMinimum) Change(FAutomatic, true);
}

void TChartAxis::SetMinimum(Double Value) {
  // A minimum equal to the maximum is accepted. During loading the check is off, because the two
  // limits arrive one after the other and may be out of order in between.
  if (!(FParentChart && FParentChart->IsLoading()) && Value > FMaximum)
    throw AxisException(MsgAxisMinimumValueMustBeMaximum);
  Change(FMinimum, Value);
}

void TChartAxis::SetMaximum(Double Value) {
  if (!(FParentChart && FParentChart->IsLoading()) && Value < FMinimum)
    throw AxisException(MsgAxisMaximumValueMustBeMinimum);
  Change(FMaximum, Value);
}

// Zero is allowed and means no fixed step: ComputeAutoRange then leaves linear limits unrounded.
void TChartAxis::SetIncrement(Double Value) {
  if (Value < 0) throw AxisException(MsgAxisIncrementMustBe0);
  Change(FIncrement, Value);
}

void TChartAxis::SetLogarithmicBase(Double Value) {
  // A base of 1 has the logarithm 0, by which ComputeAutoRange would divide. Writing the test as
  // !(Value > 0) rejects NaN along with zero and negative numbers.
  if (Value == 1 || !(Value > 0)) throw AxisException(MsgAxisLogarithmicBaseShouldBe1);
  Change(FLogarithmicBase, Value);
}

void TChartAxis::SetLogarithmic(bool Value) {
  if (FLogarithmic == Value) return;
  const bool Loading = FParentChart && FParentChart->IsLoading();
  if (FParentChart && !Loading) FParentChart->UndoZoomDone();
  // Thrown before FLogarithmic is written, so a refused axis stays linear. During loading the test
  // is skipped.
  if (Value && !Loading && HasDateTimeValues()) throw AxisException(MsgDateTimeAxisCannotBeLogarithmic);
  FLogarithmic = Value;
  Repaint();
  // With LogLabelFormat on, the switch also replaces the label format, exponent flag and minor
  // tick count. Going back to linear sets fixed values, not the ones in force before, and leaves
  // the increment at 0.
  if (LogLabelFormat) {
    if (Value) {
      SetLabelsExponent(true);
      SetAxisValuesFormat("0\"0\"e-0");
      SetMinorTickCount(8);
      SetIncrement(0);
    } else {
      SetLabelsExponent(false);
      SetAxisValuesFormat("##0.###");
      SetMinorTickCount(1);
    }
  }
  // Must follow the assignment of FLogarithmic: the range computation decides on SignedLog and
  // fills the logarithmic factors only when that flag is set. The scale kind is chosen after it.
  if (Value) ComputeAutoRange();
  ChooseScaleFunctions();
  OnRangeRefreshed(this);
}

void TChartAxis::SetInverted(bool Value) { Change(FInverted, Value); }
void TChartAxis::SetExactDateTime(bool Value) { Change(FExactDateTime, Value); }
void TChartAxis::SetRoundFirstLabel(bool Value) { Change(FRoundFirstLabel, Value); }
void TChartAxis::SetAxisValuesFormat(const std::string& Value) { Change(FAxisValuesFormat, Value); }
void TChartAxis::SetDateTimeFormat(const std::string& Value) { Change(FDateTimeFormat, Value); }

void TChartAxis::SetLabelsSeparation(Integer Value) {
  if (Value < 0) throw AxisException(MsgLabelsSeparationMustBeGreaterThan);
  Change(FLabelsSeparation, Value);
}

void TChartAxis::SetLabelsMultiLine(bool Value) { Change(FLabelsMultiLine, Value); }
void TChartAxis::SetLabelsAlternate(bool Value) { Change(FLabelsAlternate, Value); }
void TChartAxis::SetStartPosition(Double Value) { Change(FStartPosition, Value); }
void TChartAxis::SetEndPosition(Double Value) { Change(FEndPosition, Value); }
void TChartAxis::SetMinimumOffset(Integer Value) { Change(FMinimumOffset, Value); }
void TChartAxis::SetMaximumOffset(Integer Value) { Change(FMaximumOffset, Value); }

void TChartAxis::SetHorizontal(bool Value) {
  Change(FHorizontal, Value);
  ChooseScaleFunctions();
}

void TChartAxis::SetOtherSide(bool Value) { Change(FOtherSide, Value); }
void TChartAxis::SetVisible(bool Value) { Change(FVisible, Value); }
void TChartAxis::SetTickLength(Integer Value) { Change(FTickLength, Value); }
void TChartAxis::SetTickInnerLength(Integer Value) { Change(FTickInnerLength, Value); }
void TChartAxis::SetMinorTickLength(Integer Value) { Change(FMinorTickLength, Value); }
// Negative counts are stored as 0.
void TChartAxis::SetMinorTickCount(Integer Value) { Change(FMinorTickCount, std::max(0, Value)); }
void TChartAxis::SetTickOnLabelsOnly(bool Value) { Change(FTickOnLabelsOnly, Value); }
void TChartAxis::SetLabels(bool Value) { Change(FLabels, Value); }
void TChartAxis::SetLabelsAlign(TAxisLabelAlign Value) { Change(FLabelsAlign, Value); }

void TChartAxis::SetLabelsAngle(Integer Value) {
  // Brought into 0..359 like the title's angle, for example -45 to 315.
  Value %= 360;
  if (Value < 0) Value += 360;
  Change(FLabelsAngle, Value);
}

void TChartAxis::SetLabelsOnAxis(bool Value) { Change(FLabelsOnAxis, Value); }
void TChartAxis::SetLabelsSize(Integer Value) { Change(FLabelsSize, Value); }
void TChartAxis::SetTitleSize(Integer Value) { Change(FTitleSize, Value); }
void TChartAxis::SetLabelStyle(TAxisLabelStyle Value) { Change(FLabelStyle, Value); }
void TChartAxis::SetLabelsExponent(bool Value) { Change(FLabelsExponent, Value); }
void TChartAxis::SetPositionPercent(Double Value) { Change(FPositionPercent, Value); }
void TChartAxis::SetPositionUnits(TPlotUnits Value) { Change(FPositionUnits, Value); }

void TChartAxis::SetZPosition(Double Value) {
  // 0 would put the axis on the projection's front plane exactly; keep it just off.
  if (Value == 0) Value = 0.01;
  Change(FZPosition, Value);
}

bool TChartAxis::IsZPositionStored() const {
  if (IsDepthAxis) return false;
  // On the near side a request for 0 is kept as 0.01, so the comparison uses a slightly larger
  // bound and that default is not written out. On the other side the default is 100.
  return FOtherSide ? FZPosition != 100 : FZPosition > 0.011;
}

// --- Scale ------------------------------------------------------------------------------------------

bool TChartAxis::HasDateTimeValues() {
  if (!FParentChart) return false;
  TChartSeriesList* L = FParentChart->SeriesList();
  for (Integer I = 0; I < L->Count(); ++I) {
    TChartSeries* S = L->SeriesAt(I);
    if (!S->Active() || !S->BelongsToAxis(this)) continue;
    TChartValueList* V = S->ValueListOfAxis(this);
    // The first active series on this axis decides alone; later ones are not asked. A missing
    // value list counts as no dates.
    return V && V->DateTime();
  }
  return false;
}

// Settles the axis range in a fixed order: limits from the chart, preset limits over them, the
// choice between plain and signed log, outward rounding, the signed log constant, and finally the
// pixel factors. Each step reads what the one before left in FMinimum and FMaximum. A locked range
// returns at once with everything unchanged.
void TChartAxis::ComputeAutoRange() {
  if (RangeLocked) return;
  if (!FParentChart || FParentChart->AxesAutomatic) {
    const bool Horiz = FHorizontal;
    if (FParentChart) {
      if (FAutomatic || FAutomaticMaximum)
        FMaximum = Horiz ? FParentChart->MaxXOfAxis(this) : FParentChart->MaxYOfAxis(this);
      if (FAutomatic || FAutomaticMinimum)
        FMinimum = Horiz ? FParentChart->MinXOfAxis(this) : FParentChart->MinYOfAxis(this);
    }
    // Presets come after the chart's own limits so that they win, but they too replace only an end
    // that is automatic.
    if (UsePresetLimits) {
      if (FAutomatic || FAutomaticMinimum) FMinimum = PresetMinimum;
      if (FAutomatic || FAutomaticMaximum) FMaximum = PresetMaximum;
    }
    // A plain logarithm cannot show zero or negative values, so a range that reaches them switches
    // to the signed scale. The smaller limit is tested, whichever field holds it.
    if (FLogarithmic) SignedLog = std::min(FMinimum, FMaximum) <= 0;
    Double Lo = FMinimum, Hi = FMaximum;
    if (RoundAutoRange) {
      if (!FLogarithmic) {
        // Limits move outward to multiples of the increment. With an increment of 25, a range of
        // 12..87 becomes 0..100, from floor(0.48) = 0 and ceil(3.48) = 4.
        if (FIncrement > 0) {
          Hi = CeilTolerant(FMaximum / FIncrement) * FIncrement;
          Lo = FloorTolerant(FMinimum / FIncrement) * FIncrement;
        }
      } else if (SignedLog) {
        // Signed limits move outward to powers of ten, whatever FLogarithmicBase is. Below zero
        // the rounding direction of the exponent flips: a maximum of 350 becomes 1000, but one of
        // -350 becomes -100. A zero limit stays zero.
        if (FMaximum > 0) Hi = std::pow(10.0, CeilTolerant(std::log10(FMaximum)));
        else if (FMaximum < 0) Hi = -std::pow(10.0, FloorTolerant(std::log10(-FMaximum)));
        // The lower end moves away from the maximum in the same manner: 350 becomes 100 and -350
        // becomes -1000.
        if (FMinimum > 0) Lo = std::pow(10.0, FloorTolerant(std::log10(FMinimum)));
        else if (FMinimum < 0) Lo = -std::pow(10.0, CeilTolerant(std::log10(-FMinimum)));
      } else {
        // Dividing natural logarithms gives the exponent in the chosen base. For base 2, a range
        // of 3..20 has exponents of about 1.58 and 4.32, so it becomes 2..32.
        const Double B = FLogarithmicBase, LnB = std::log(B);
        Hi = std::pow(B, CeilTolerant(std::log(std::fabs(FMaximum)) / LnB));
        Lo = std::pow(B, FloorTolerant(std::log(std::fabs(FMinimum)) / LnB));
        // Data sitting on one exact power would leave no logarithmic range, and all values would
        // land on the middle pixel. One step each way opens it: 100 in base 10 becomes 10..1000.
        if (Hi == Lo) {
          Hi *= B;
          Lo /= B;
        }
      }
    }
    // The rounded limits are written back as well as given to the scale, so FMinimum and FMaximum
    // no longer hold the raw data limits after this.
    FMinimum = Lo;
    FMaximum = Hi;
    FScaleMinimum = Lo;
    FScaleMaximum = Hi;
    if (SignedLog) {
      const Double M = std::max(std::fabs(Lo), std::fabs(Hi));
      // An all-zero range has no magnitude to take a logarithm of, and SignedLogScale divides by
      // the constant, so it must not be 0.
      if (M == 0) {
        SignedLogConstant = 1;
      } else if (SignedLogMode == 1) {
        // An unset threshold becomes a hundredth of the largest magnitude and is kept for later
        // calls. The division by 9 below places the rounded threshold T exactly one unit from
        // zero, as log10(T / (T / 9) + 1) = log10(10) = 1. For M = 1000 that gives T = 10.
        if (SignedLogThreshold <= 0) SignedLogThreshold = M / 100;
        if (SignedLogThreshold <= M)
          SignedLogConstant = std::pow(10.0, std::nearbyint(std::log10(SignedLogThreshold))) / 9;
        else
          // A linear zone wider than the data: keep the user's threshold.
          SignedLogConstant = std::pow(10.0, std::floor(std::log10(SignedLogThreshold))) / 9;
      } else if (Hi < 0) {
        // With all values negative the limit nearest zero sets the constant, five decades below
        // it. For a maximum of -100 the constant is 0.001 / 9, so the data lie far outside the
        // linear stretch.
        SignedLogConstant = std::pow(10.0, std::nearbyint(std::log10(std::fabs(Hi) * 1e-5))) / 9;
      } else {
        // SignedLogDecades counts the decades kept between the largest magnitude and the linear
        // stretch. With M = 1000 and three decades the constant is 1/9, which puts the value 1 one
        // unit from zero.
        SignedLogConstant = std::pow(10.0, std::nearbyint(std::log10(M)) - SignedLogDecades) / 9;
      }
    }
  } else {
    // With the chart's automatic axes off, the limits go to the scale as they stand, without
    // rounding.
    FScaleMinimum = FMinimum;
    FScaleMaximum = FMaximum;
  }
  // The comparison has to precede the two assignments below, which make this range the reference
  // for the next call.
  RangeChanged = FScaleMinimum != FPreviousMinimum || FScaleMaximum != FPreviousMaximum;
  FPreviousMinimum = FScaleMinimum;
  FPreviousMaximum = FScaleMaximum;
  UpdateScaleFactors();
}

// The event is raised last, so a handler finds the new range and scale kind in place.
void TChartAxis::RefreshRange() {
  ComputeAutoRange();
  ChooseScaleFunctions();
  Repaint();
  OnRangeRefreshed(this);
}

// Accepts the limits in either order, so 10 and 5 give 5..10, and widens a span below
// AxisMinimumSpan. The fields are written directly because SetMinimum could throw against the old
// maximum. The scale limits are left alone until ComputeAutoRange copies them over.
void TChartAxis::SetFixedRange(Double AMinimum, Double AMaximum) {
  FAutomatic = FAutomaticMinimum = FAutomaticMaximum = false;
  if (AMinimum > AMaximum) std::swap(AMinimum, AMaximum);
  FMinimum = AMinimum;
  FMaximum = AMaximum;
  if (FMaximum - FMinimum < AxisMinimumSpan) FMaximum = FMinimum + AxisMinimumSpan;
  Repaint();
}

// Unlike SetFixedRange this neither orders the limits nor turns automatic off, so the next
// ComputeAutoRange may replace the end that is automatic.
void TChartAxis::StoreRange(Double AMinimum, Double AMaximum) {
  FMinimum = AMinimum;
  FMaximum = AMaximum;
  Repaint();
}

void TChartAxis::ShiftRange(bool CheckLimits, Double Delta) {
  // Left automatic, the next range computation would put the limits back and undo the shift.
  FAutomatic = FAutomaticMaximum = FAutomaticMinimum = false;
  if (CheckLimits && FParentChart) {
    if (Delta > 0) {
      const Double Hi = FHorizontal ? FParentChart->MaxXOfAxis(this) : FParentChart->MaxYOfAxis(this);
      // The shift is allowed as long as the data reach past the visible end, and then the whole
      // Delta is applied. With data up to 100 and a maximum of 90, a Delta of 20 moves the maximum
      // to 110.
      if (!(Hi > FMaximum)) return;
    } else if (Delta < 0) {
      const Double Lo = FHorizontal ? FParentChart->MinXOfAxis(this) : FParentChart->MinYOfAxis(this);
      if (!(Lo < FMinimum)) return;
    } else {
      return;
    }
  }
  FMinimum += Delta;
  FMaximum += Delta;
  Repaint();
}

// The signed form counts in decades and the plain one in natural logarithms. Both the cached
// limits and the values must go through the same form, so changing SignedLog calls for
// UpdateScaleFactors. Without the signed scale, values that are not positive give 0.
Double TChartAxis::ScaleLog(Double Value) const {
  if (SignedLog) return SignedLogScale(SignedLogConstant, Value);
  return Value > 0 ? std::log(Value) : 0;
}

// Changes only what is drawn; FMinimum and FMaximum keep their values.
void TChartAxis::SetScaleRange(Double Minimum, Double Maximum) {
  FScaleMinimum = Minimum;
  FScaleMaximum = Maximum;
  UpdateScaleFactors();
}

void TChartAxis::SetScalePixels(Integer Start, Integer End) {
  FScaleStart = Start;
  FScaleEnd = End;
  FScaleLength = End - Start;
  UpdateScaleFactors();
}

// Rebuilds the cached factors used by the conversions and must run after any change to the scale
// limits, the pixel span or the logarithmic settings. A range of 0..50 over 400 pixels gives 8
// pixels per unit.
void TChartAxis::UpdateScaleFactors() {
  FRange = FScaleMaximum - FScaleMinimum;
  // A NaN range is treated as empty. The conversions test this flag and return the middle pixel.
  FZeroRange = std::fabs(FRange) < 1e-100 || std::isnan(FRange);
  FPixelsPerUnit = FZeroRange ? 0 : FScaleLength / FRange;
  if (FLogarithmic) {
    FLogMinimum = ScaleLog(FScaleMinimum);
    FLogMaximum = ScaleLog(FScaleMaximum);
    FLogRange = FLogMaximum - FLogMinimum;
    FLogPixelsPerUnit = FLogRange != 0 ? FScaleLength / FLogRange : 0;
  }
  if (FParentChart) {
    // ZPosition is a percentage of the direction the axis is moved along: the plot width for a
    // depth axis, the 3D depth for the others.
    const Integer Depth = IsDepthAxis ? FParentChart->PlotWidth : FParentChart->DepthPixels;
    ZPositionPixels = PixelRound(FZPosition * Depth / 100);
  }
}

// Places the axis on the current plot rectangle, so PlotRect, PlotWidth, PlotHeight and
// DepthPixels must be up to date. Depth positions count from 0, not from an edge of the plot.
void TChartAxis::RecalcPixelRange() {
  if (!FParentChart) return;
  const TCustomAxisPanel* C = FParentChart;
  Integer Origin, Side;
  if (IsDepthAxis) {
    Origin = 0;
    Side = C->DepthPixels;
  } else if (FHorizontal) {
    Origin = C->PlotRect.Left;
    Side = C->PlotWidth;
  } else {
    Origin = C->PlotRect.Top;
    Side = C->PlotHeight;
  }
  // The positions are percentages of the side. With a left edge of 50, a width of 400 and
  // positions 25 and 75, the axis runs from 150 to 350.
  FScaleStart = ClampedAdd(Origin, Side * FStartPosition / 100);
  FScaleEnd = ClampedAdd(Origin, Side * FEndPosition / 100);
  FScaleLength = FScaleEnd - FScaleStart;
  // Added in 64 bits because both ends can lie near the integer limits.
  FMiddle = static_cast<Integer>((static_cast<Int64>(FScaleStart) + FScaleEnd) / 2);
  UpdateScaleFactors();
}

void TChartAxis::SetPixelRange(const TRect& Margins) {
  const Integer A = FHorizontal ? Margins.Left : Margins.Top;
  const Integer B = FHorizontal ? Margins.Right : Margins.Bottom;
  if (A == 0 && B == 0) return;
  const Integer OldStart = FScaleStart, OldEnd = FScaleEnd;
  // The data keep their values at the pixels moved inward by the margins;
  // the axis ends then read further out.
  FScaleStart = OldStart + A;
  FScaleEnd = OldEnd - B;
  FScaleLength = FScaleEnd - FScaleStart;
  // PixelToValue depends on the factors for the narrowed span, so they are rebuilt before it is
  // called and once more after the real ends return.
  UpdateScaleFactors();
  const Double V0 = PixelToValue(OldStart), V1 = PixelToValue(OldEnd);
  FScaleStart = OldStart;
  FScaleEnd = OldEnd;
  FScaleLength = FScaleEnd - FScaleStart;
  // Far outside the scale a logarithmic reading can overflow to infinity; the limits are then left
  // as they were.
  if (std::isfinite(V0) && std::isfinite(V1)) {
    // The start pixel holds the larger value on a plain vertical axis and on an inverted
    // horizontal one, so the two readings are sorted.
    FScaleMinimum = std::min(V0, V1);
    FScaleMaximum = std::max(V0, V1);
  }
  UpdateScaleFactors();
}

// Kinds: 3 for depth, 2 for logarithmic, 1 for linear without clipping, 0 for linear clipped to
// AxisPixelBound. Depth wins over logarithmic. Call it again whenever one of the flags it reads
// changes.
void TChartAxis::ChooseScaleFunctions() {
  if (IsDepthAxis) FScaleKind = 3;
  else if (FLogarithmic) FScaleKind = 2;
  else FScaleKind = FParentChart && FParentChart->Axes()->Unclamped ? 1 : 0;
}

Integer TChartAxis::CalcPosValue(Double Value) const {
  return FHorizontal ? CalcXPosValue(Value) : CalcYPosValue(Value);
}

Integer TChartAxis::CalcXPosValue(Double Value) const {
  switch (FScaleKind) {
    case 3:
      if (FZeroRange) return FMiddle;
      // Depth pixels are plain offsets from 0, so FScaleStart is not added.
      return PixelRound(FInverted ? FPixelsPerUnit * (FScaleMaximum - Value) : (Value - FScaleMinimum) * FPixelsPerUnit);
    case 2: {
      if (FLogRange == 0) return FMiddle;
      Double L;
      if (SignedLog) {
        L = SignedLogScale(SignedLogConstant, Value);
      } else {
        if (Value == 0) return 0;
        // A plain log has no place for negative values; they go to the end that holds the scale
        // minimum, which is the right one when inverted.
        if (Value < 0) return FInverted ? FScaleEnd : FScaleStart;
        L = std::log(Value);
      }
      if (FInverted) return ClampedAdd(FScaleStart, std::nearbyint(FLogPixelsPerUnit * (FLogMaximum - L)));
      return ClampedAdd(FScaleStart, std::nearbyint((L - FLogMinimum) * FLogPixelsPerUnit));
    }
    case 1: {
      if (FZeroRange) return FMiddle;
      // The offset is rounded before the start is added, unlike in the default case. With a start
      // of 1 and an offset of 2.5 this gives 1 + 2 = 3, while the default rounds 3.5 to 4.
      const Double D = std::nearbyint((Value - FScaleMinimum) * FPixelsPerUnit);
      return FInverted ? ClampedAdd(FScaleEnd, -D) : ClampedAdd(FScaleStart, D);
    }
    default: {
      if (FZeroRange) return FMiddle;
      // For 0..100 over pixels 50..450 there are 4 pixels per unit, so 25 lands on 150, or on 350
      // when inverted. Clipping is done in Double, before the conversion to an integer.
      const Double D = (Value - FScaleMinimum) * FPixelsPerUnit;
      Double R = FInverted ? FScaleEnd - D : FScaleStart + D;
      const Double Bound = AxisPixelBound;
      if (R > Bound) R = Bound;
      else if (R < -Bound) R = -Bound;
      return PixelRound(R);
    }
  }
}

void TChartAxis::CalcXPosValues(const Double* Values, Integer Count, Integer* Out) const {
  for (Integer I = 0; I < Count; ++I) Out[I] = CalcXPosValue(Values[I]);
}

void TChartAxis::CalcYPosValues(const Double* Values, Integer Count, Integer* Out) const {
  for (Integer I = 0; I < Count; ++I) Out[I] = CalcYPosValue(Values[I]);
}

Integer TChartAxis::CalcYPosValue(Double Value) const {
  switch (FScaleKind) {
    case 3:
      return CalcXPosValue(Value);
    case 2: {
      if (FLogRange == 0) return FMiddle;
      Double L;
      if (SignedLog) {
        if (std::isnan(Value) || FLogPixelsPerUnit > 1e9) return PixelRound(FLogMaximum);
        L = SignedLogScale(SignedLogConstant, Value);
      } else {
        // Values without a logarithm go to the end with the scale minimum: the bottom, or the top
        // when inverted.
        if (Value <= 0) return FInverted ? FScaleStart : FScaleEnd;
        L = std::log(Value);
      }
      if (FInverted) return ClampedAdd(FScaleEnd, -std::nearbyint(FLogPixelsPerUnit * (FLogMaximum - L)));
      return ClampedAdd(FScaleEnd, -std::nearbyint((L - FLogMinimum) * FLogPixelsPerUnit));
    }
    case 1: {
      if (FZeroRange) return FMiddle;
      const Double D = std::nearbyint((Value - FScaleMinimum) * FPixelsPerUnit);
      return FInverted ? ClampedAdd(FScaleStart, D) : ClampedAdd(FScaleEnd, -D);
    }
    default: {
      if (FZeroRange) return FMiddle;
      const Double D = (Value - FScaleMinimum) * FPixelsPerUnit;
      Double R = FInverted ? FScaleStart + D : FScaleEnd - D;
      const Double Bound = AxisPixelBound;
      if (R > Bound) R = Bound;
      else if (R < -Bound) R = -Bound;
      return PixelRound(R);
    }
  }
}

// Same mapping as the integer conversions, but the result keeps its fraction and is not clipped.
// It tests the flags directly and does not use FScaleKind.
Double TChartAxis::ValueToFloatPixel(Double Value) const {
  if (IsDepthAxis) {
    if (FZeroRange) return FMiddle;
    return FInverted ? FPixelsPerUnit * (FScaleMaximum - Value) : (Value - FScaleMinimum) * FPixelsPerUnit;
  }
  if (FLogarithmic) {
    if (FLogRange == 0) return FMiddle;
    const Double L = ScaleLog(Value);
    // The distance from the minimum, or from the maximum when inverted. It is added to the left
    // end or taken from the bottom.
    const Double T = FInverted ? FLogPixelsPerUnit * (FLogMaximum - L) : (L - FLogMinimum) * FLogPixelsPerUnit;
    return FHorizontal ? FScaleStart + T : FScaleEnd - T;
  }
  if (FZeroRange) return FMiddle;
  const Double D = (Value - FScaleMinimum) * FPixelsPerUnit;
  if (FHorizontal) return FInverted ? FScaleEnd - D : FScaleStart + D;
  return FInverted ? FScaleStart + D : FScaleEnd - D;
}

Double TChartAxis::FloatPixelToValue(Double Pixel) const {
  if (FLogarithmic && !IsDepthAxis) {
    const bool MinAtStart = (FHorizontal && !FInverted) || (!FHorizontal && FInverted);
    // The two ends return the stored limits themselves, since going through a logarithm and back
    // could miss them by a rounding error.
    if (Pixel == FScaleStart) return MinAtStart ? FScaleMinimum : FScaleMaximum;
    if (Pixel == FScaleEnd) return MinAtStart ? FScaleMaximum : FScaleMinimum;
    if (FLogRange == 0 || FScaleLength == 0) return FScaleMinimum;
    const Double T = (FInverted ? FScaleEnd - Pixel : Pixel - FScaleStart) * FLogRange / FScaleLength;
    const Double L = FHorizontal ? FLogMinimum + T : FLogMaximum - T;
    return SignedLog ? SignedLogUnscale(SignedLogConstant, L) : std::exp(L);
  }
  // An empty or reversed pixel span cannot be divided into values.
  if (FScaleLength < 1) return 0;
  // Reverses the linear mapping. On a vertical axis with 0..100 over 20..220, pixel 170 gives T =
  // 75, and the maximum less T is 25, the value that CalcYPosValue puts there.
  const Double T = (FInverted ? FScaleEnd - Pixel : Pixel - FScaleStart) * FRange / FScaleLength;
  if (IsDepthAxis) return FScaleMinimum + T;
  return FHorizontal ? FScaleMinimum + T : FScaleMaximum - T;
}

// Size in pixels of a distance in axis units; NaN, zero and negative spans give 0. On a plain log
// axis the span acts as a ratio: with 1..1000 over 300 pixels, a span of 10 is one decade, or 100
// pixels.
Integer TChartAxis::SpanToPixelCount(Double Span) const {
  if (!(Span > 0) || FZeroRange) return 0;
  if (FLogarithmic) {
    const Double L = SignedLog ? SignedLogScale(SignedLogConstant, Span) : std::log(Span);
    return PixelRound(L * FLogPixelsPerUnit);
  }
  return PixelRound(Span * FPixelsPerUnit);
}

// --- Depth axis and lists --------------------------------------------------------------------------

TChartDepthAxis::TChartDepthAxis(TCollection* Collection) : TChartAxis(Collection) {
  IsDepthAxis = true;
  FVisible = false;
  // The base constructor has already chosen a scale kind while IsDepthAxis was still false, so the
  // choice is repeated here.
  ChooseScaleFunctions();
}

TChartDepthAxis::TChartDepthAxis(TCustomAxisPanel* Chart) : TChartAxis(Chart) {
  IsDepthAxis = true;
  FVisible = false;
  ChooseScaleFunctions();
}

TAxisLabelStyle TChartDepthAxis::ChooseLabelStyle() {
  if (!FParentChart) return talText;
  TChartSeriesList* L = FParentChart->SeriesList();
  for (Integer I = 0; I < L->Count(); ++I) {
    TChartSeries* S = L->SeriesAt(I);
    if (!S->Active()) continue;
    // Values are shown as soon as one active series has real depth, either its own Z values or a
    // spread between its lowest and highest Z. Otherwise the axis shows text.
    if (S->HasOwnZValues || S->HighestZ() != S->LowestZ()) return talValue;
  }
  return talText;
}

void TChartDepthAxis::SetInverted(bool Value) {
  TChartAxis::SetInverted(Value);
  // The two depth axes run the same way.
  if (!FParentChart) return;
  TChartAxis* Other = this == FParentChart->DepthAxis() ? static_cast<TChartAxis*>(FParentChart->DepthTopAxis())
                                                        : static_cast<TChartAxis*>(FParentChart->DepthAxis());
  // The call on the other axis comes back here for this one, but this axis already holds Value, so
  // the comparison ends the exchange.
  if (Other && Other != this && Other->Inverted() != Value) Other->SetInverted(Value);
}

TChartCustomAxes::TChartCustomAxes(TCustomAxisPanel* Chart) : TOwnedCollection(Chart, TChartAxis::StaticClass()) {}

// The cast relies on the item class that the constructor gave to the collection.
TChartAxis* TChartCustomAxes::CustomAxisAt(Integer Index) const { return static_cast<TChartAxis*>(Items(Index)); }

// --- Streaming --------------------------------------------------------------------------------------------

bool TChartAxis::IsSideStored() const {
  // The first six axes of a chart have fixed sides, so Horizontal and OtherSide are stored only
  // for those after them, or for an axis without a chart. TakeSettingsFrom uses the same limit.
  return !FParentChart || !FParentChart->Axes() || FParentChart->Axes()->IndexOf(this) >= 6;
}

void TChartAxis::Publish(TPublisher<TChartAxis>& P) {
  P.Property("Automatic", &TChartAxis::Automatic, &TChartAxis::SetAutomatic).Default(true);
  P.Property("AutomaticMaximum", &TChartAxis::AutomaticMaximum, &TChartAxis::SetAutomaticMaximum).Default(true);
  P.Property("AutomaticMinimum", &TChartAxis::AutomaticMinimum, &TChartAxis::SetAutomaticMinimum).Default(true);
  P.Property("Axis", &TChartAxis::Axis, &TChartAxis::SetAxis);
  P.Property("AxisValuesFormat", &TChartAxis::AxisValuesFormat, &TChartAxis::SetAxisValuesFormat)
      .Stored(&TChartAxis::IsValuesFormatStored);
  P.Property("DateTimeFormat", &TChartAxis::DateTimeFormat, &TChartAxis::SetDateTimeFormat);
  P.Property("EndPosition", &TChartAxis::EndPosition, &TChartAxis::SetEndPosition)
      .Stored(&TChartAxis::IsEndPositionStored);
  P.Property("ExactDateTime", &TChartAxis::ExactDateTime, &TChartAxis::SetExactDateTime).Default(true);
  P.Property("Grid", &TChartAxis::Grid, &TChartAxis::SetGrid);
  P.Property("Horizontal", &TChartAxis::Horizontal, &TChartAxis::SetHorizontal).Stored(&TChartAxis::IsSideStored);
  P.Property("Increment", &TChartAxis::Increment, &TChartAxis::SetIncrement);
  P.Property("Inverted", &TChartAxis::Inverted, &TChartAxis::SetInverted).Default(false);
  P.Property("Labels", &TChartAxis::Labels, &TChartAxis::SetLabels).Default(true);
  P.Property("LabelsAlign", &TChartAxis::LabelsAlign, &TChartAxis::SetLabelsAlign).Default(alDefault);
  P.Property("LabelsAngle", &TChartAxis::LabelsAngle, &TChartAxis::SetLabelsAngle).Default(0);
  P.Property("LabelsAlternate", &TChartAxis::LabelsAlternate, &TChartAxis::SetLabelsAlternate).Default(false);
  P.Property("LabelsExponent", &TChartAxis::LabelsExponent, &TChartAxis::SetLabelsExponent).Default(false);
  P.Property("LabelsFont", &TChartAxis::LabelsFont, &TChartAxis::SetLabelsFont);
  P.Property("LabelsMultiLine", &TChartAxis::LabelsMultiLine, &TChartAxis::SetLabelsMultiLine).Default(false);
  P.Property("LabelsOnAxis", &TChartAxis::LabelsOnAxis, &TChartAxis::SetLabelsOnAxis).Default(true);
  P.Property("LabelsSeparation", &TChartAxis::LabelsSeparation, &TChartAxis::SetLabelsSeparation).Default(10);
  P.Property("LabelsSize", &TChartAxis::LabelsSize, &TChartAxis::SetLabelsSize).Default(0);
  P.Property("LabelStyle", &TChartAxis::LabelStyle, &TChartAxis::SetLabelStyle).Default(talAuto);
  P.Property("Logarithmic", &TChartAxis::Logarithmic, &TChartAxis::SetLogarithmic).Default(false);
  P.Property("LogarithmicBase", &TChartAxis::LogarithmicBase, &TChartAxis::SetLogarithmicBase)
      .Stored(&TChartAxis::IsLogBaseStored);
  // Maximum comes ahead of Minimum. Loading -30..-20 over 0..10 in this order sets -20 while the
  // minimum is still 0, which SetMaximum accepts only because its check is off during loading.
  P.Property("Maximum", &TChartAxis::Maximum, &TChartAxis::SetMaximum).Stored(&TChartAxis::IsMaximumStored);
  P.Property("MaximumOffset", &TChartAxis::MaximumOffset, &TChartAxis::SetMaximumOffset).Default(0);
  P.Property("Minimum", &TChartAxis::Minimum, &TChartAxis::SetMinimum).Stored(&TChartAxis::IsMinimumStored);
  P.Property("MinimumOffset", &TChartAxis::MinimumOffset, &TChartAxis::SetMinimumOffset).Default(0);
  P.Property("MinorGrid", &TChartAxis::MinorGrid, &TChartAxis::SetMinorGrid);
  P.Property("MinorTickCount", &TChartAxis::MinorTickCount, &TChartAxis::SetMinorTickCount).Default(3);
  P.Property("MinorTickLength", &TChartAxis::MinorTickLength, &TChartAxis::SetMinorTickLength).Default(2);
  P.Property("MinorTicks", &TChartAxis::MinorTicks, &TChartAxis::SetMinorTicks);
  P.Property("OtherSide", &TChartAxis::OtherSide, &TChartAxis::SetOtherSide).Stored(&TChartAxis::IsSideStored);
  P.Property("PositionPercent", &TChartAxis::PositionPercent, &TChartAxis::SetPositionPercent)
      .Stored(&TChartAxis::IsPositionPercentStored);
  P.Property("PositionUnits", &TChartAxis::PositionUnits, &TChartAxis::SetPositionUnits).Default(muPercent);
  P.Property("RoundFirstLabel", &TChartAxis::RoundFirstLabel, &TChartAxis::SetRoundFirstLabel).Default(true);
  P.Property("StartPosition", &TChartAxis::StartPosition, &TChartAxis::SetStartPosition)
      .Stored(&TChartAxis::IsStartPositionStored);
  P.Property("TickInnerLength", &TChartAxis::TickInnerLength, &TChartAxis::SetTickInnerLength).Default(0);
  P.Property("TickLength", &TChartAxis::TickLength, &TChartAxis::SetTickLength).Default(4);
  P.Property("TickOnLabelsOnly", &TChartAxis::TickOnLabelsOnly, &TChartAxis::SetTickOnLabelsOnly).Default(true);
  P.Property("Ticks", &TChartAxis::Ticks, &TChartAxis::SetTicks);
  P.Property("TicksInner", &TChartAxis::TicksInner, &TChartAxis::SetTicksInner);
  P.Property("Title", &TChartAxis::Title, &TChartAxis::SetTitle);
  P.Property("TitleSize", &TChartAxis::TitleSize, &TChartAxis::SetTitleSize).Default(0);
  P.Property("Visible", &TChartAxis::Visible, &TChartAxis::SetVisible).Default(true);
  P.Property("ZPosition", &TChartAxis::ZPosition, &TChartAxis::SetZPosition).Stored(&TChartAxis::IsZPositionStored);
  P.Property("OnDrawLabel", &TChartAxis::OnDrawLabel, &TChartAxis::OnDrawLabel);
}

// Circled series and the pie: the circle inside the chart area, the 3-D view
// a pie forces on its chart while it is active, slices with explode offsets,
// the "other" slice, several pies to a chart, marks outside the slices.
#include "chart/series/Series.h"

#include "chart/engine/panel/Chart.h"
#include "chart/engine/procs/PlotProcs.h"
#include "chart/engine/texts/PlotConst.h"
#include "platform/classes/Filer.h"
#include "platform/rtl/RtlMath.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace {

// Nearest integer, halves to the even neighbour.

}  // namespace

// =====================================================================================
// TCircledSeries
// =====================================================================================

TCircledSeries::TCircledSeries(TComponent* AOwner) : TChartSeries(AOwner) {
  XValues()->SetName("Angle");
  OrderedClipping = false;
  // The gradient reports its changes through OwnedStyleChanged, the same handler the pie gives its
  // shadow.
  FGradient = std::make_unique<TPlotGradient>(TNotifyEvent(this, &TCustomChartElement::OwnedStyleChanged));
}

TCircledSeries::~TCircledSeries() {
  // Leave the chart here, while RemovedFromChart still puts the view back.
  if (FParentChart) SetParentChart(nullptr);
}

// Save3DOptions asks this first, so a series that goes down together with its chart leaves the
// chart's view options alone.
bool TCircledSeries::ChartIsDestroying() const {
  return FParentChart && FParentChart->ComponentState().Contains(csDestroying);
}

namespace {

// Applies to Series and every series of its chart of its class.
void ForEachOfClass(TCircledSeries* Series, const std::function<void(TCircledSeries*)>& Apply) {
  // Series itself comes first, so the change also reaches a series that has no chart yet.
  Apply(Series);
  TCustomAxisPanel* Chart = Series->ParentChart();
  if (!Chart) return;
  for (Integer I = 0; I < Chart->SeriesTotal(); ++I) {
    auto* S = dynamic_cast<TCircledSeries*>(Chart->SeriesAt(I));
    // The class test runs one way only: a series of a derived class is included, while one of a
    // base class is passed over.
    if (S && S != Series && S->InheritsFrom(Series->ClassType())) Apply(S);
  }
}

}  // namespace

// The fields of the sibling series are written directly. Calling the setter on each of them would
// start the whole round again from every sibling.
void TCircledSeries::SetCircled(bool Value) {
  ForEachOfClass(this, [Value](TCircledSeries* S) {
    S->FCircled = Value;
    // Either value of Circled drops the fixed radii, so the size comes from the chart area again.
    // During loading they stay, so radii read from storage survive whichever property arrives
    // first.
    if (!S->IsLoading()) S->FCustomXRadius = S->FCustomYRadius = 0;
  });
  RepaintParent();
}

void TCircledSeries::SetCustomXRadius(Integer Value) {
  ForEachOfClass(this, [Value](TCircledSeries* S) { S->FCustomXRadius = Value; });
  RepaintParent();
}

void TCircledSeries::SetCustomYRadius(Integer Value) {
  ForEachOfClass(this, [Value](TCircledSeries* S) { S->FCustomYRadius = Value; });
  RepaintParent();
}

void TCircledSeries::SetRotationAngle(Integer Value) {
  // Brings the angle into 0..359, negatives included: -90 gives -90, then 270, then 270; 370 gives
  // 10. The added 360 is needed because % keeps the sign of its left operand.
  Value = ((Value % 360) + 360) % 360;
  if (Value == FRotationAngle) return;
  FRotationAngle = Value;
  // The radians are kept beside the degrees because the angle arithmetic adds them directly. Both
  // must change together, so other code should set the angle through this method.
  FRotationRadians = Value * std::numbers::pi / 180;
  RepaintParent();
}

// Angles run counterclockwise from the right-hand side, and the sine is subtracted because pixel
// rows grow downwards. With no rotation, centre (200, 200) and radii of 100, an angle of pi/2
// gives (200, 100).
TPoint TCircledSeries::AngleToPosWith(Double Angle, Integer XRad, Integer YRad) const {
  const Double A = FRotationRadians + Angle;
  return {CircleXCenter + RoundInt(std::cos(A) * XRad), CircleYCenter - RoundInt(std::sin(A) * YRad)};
}

// A colour set on the series wins. Otherwise the choice goes from white for monochrome printing,
// to the back wall if it is not transparent, to the chart's own colour.
TColor TCircledSeries::CircleBackColorOf() {
  TColor C = FCircleBackColor;
  if (C != clDefault || !FParentChart) return C;
  if (FParentChart->Printing && FParentChart->Monochrome()) return clWhite;
  if (auto* Chart = dynamic_cast<TCustomChart*>(FParentChart))
    if (!Chart->BackWall()->Transparent()) C = Chart->BackWall()->Color();
  // Also catches a back wall whose own colour is clDefault.
  if (C == clDefault) C = FParentChart->Color();
  return C;
}

// Trims the rectangle to even sides so that the centre falls on a whole pixel and both halves are
// equal: Left 10 and Right 111 become 10 and 110, with centre 60. Sides that margins have made too
// small or negative are set to 4, measured from the left or top edge.
void TCircledSeries::AdjustCircleRect() {
  TRect& R = CircleRect;
  if ((R.Right - R.Left) % 2 != 0) --R.Right;
  if ((R.Bottom - R.Top) % 2 != 0) --R.Bottom;
  if (R.Right - R.Left < 4) R.Right = R.Left + 4;
  if (R.Bottom - R.Top < 4) R.Bottom = R.Top + 4;
  CircleWidth = R.Right - R.Left;
  CircleHeight = R.Bottom - R.Top;
  CircleXCenter = (R.Left + R.Right) / 2;
  CircleYCenter = (R.Top + R.Bottom) / 2;
}

// Needs the centre and size that AdjustCircleRect sets. A custom radius replaces the computed one
// on its own axis and leaves the centre where it is.
void TCircledSeries::CalcRadius() {
  if (FCustomXRadius != 0) {
    XRadius = FCustomXRadius;
    CircleWidth = 2 * XRadius;
  } else {
    XRadius = CircleWidth / 2;
  }
  if (FCustomYRadius != 0) {
    YRadius = FCustomYRadius;
    CircleHeight = 2 * YRadius;
  } else {
    YRadius = CircleHeight / 2;
  }
  // The rectangle is rebuilt from the radii, so it agrees with them even when a custom radius
  // reaches beyond the chart area.
  CircleRect = {CircleXCenter - XRadius, CircleYCenter - YRadius, CircleXCenter + XRadius, CircleYCenter + YRadius};
}

// A series without marks would get a larger circle than its neighbour with marks. It takes over
// the rectangle of the first active series of its kind that shows marks, so the circles coincide.
void TCircledSeries::AlignToOtherCircled() {
  if (!FParentChart) return;
  for (Integer I = 0; I < FParentChart->SeriesTotal(); ++I) {
    auto* S = dynamic_cast<TCircledSeries*>(FParentChart->SeriesAt(I));
    // The test for visible marks also ends the recursion: ComputeCircle on such a series takes its
    // marks branch and does not come back here.
    if (!S || S == this || !S->Active() || !IsSameKind(S) || !S->Marks()->Visible()) continue;
    S->ComputeCircle();
    CircleRect = S->CircleRect;
    AdjustCircleRect();
    return;
  }
}

// Works from the chart's PlotRect inwards: room for the marks first, then equal proportions if
// Circled is set, then the radii. The result depends on PlotRect at the time of the call, which is
// how a pie gets its own cell in the chart.
void TCircledSeries::ComputeCircle() {
  if (!FParentChart) return;
  TCanvas3D* C = FParentChart->Canvas3D();
  CircleRect = FParentChart->PlotRect;
  AdjustCircleRect();
  if (Marks()->Visible()) {
    Integer M = Marks()->Callout()->Length();
    if (Marks()->Frame()->Visible()) M += 2 * Marks()->Frame()->Width();
    // The marks font must be on the canvas before the text height and widths are measured below.
    C->ApplyFont(Marks()->Font());
    // Room for one line of mark text plus the callout, taken off both top and bottom. With a
    // callout length of 8, no frame and a font height of 13, that is 21 pixels on each side.
    const Integer H = M + C->FontHeight();
    CircleRect.Top += H;
    CircleRect.Bottom -= H;
    const Integer W = C->TextWidthOf("W") + FParentChart->MaxSeriesMarkWidth() + M;
    CircleRect.Left += W;
    CircleRect.Right -= W;
    AdjustCircleRect();
  } else {
    AlignToOtherCircled();
  }
  if (FCircled) {
    // Equal lengths on the device: the radii in the ratio of its pixels.
    const Double Aspect = FParentChart->DeviceAspectRatio(C);
    // The radii must be current before they are compared; until now only the rectangle has been
    // set.
    CalcRadius();
    const Integer Wide = RoundInt(YRadius * Aspect);
    // Only the longer axis is cut. With radii 200 and 100 and an aspect of 1, Wide is 100, so 100
    // pixels go from the left and from the right, and both radii end at 100.
    if (XRadius > Wide) {
      const Integer D = XRadius - Wide;
      CircleRect.Left += D;
      CircleRect.Right -= D;
    } else {
      const Integer D = YRadius - RoundInt(XRadius / Aspect);
      CircleRect.Top += D;
      CircleRect.Bottom -= D;
    }
    AdjustCircleRect();
  }
  // Runs last, so a custom radius overrides the proportions worked out for Circled.
  CalcRadius();
}

// The circle is computed anew for each drawing, because the chart area, the fonts and the mark
// widths may have changed since the last one.
void TCircledSeries::PrepareValuesDrawing() {
  TChartSeries::PrepareValuesDrawing();
  ComputeCircle();
}

void TCircledSeries::PaintCircleBackground() {
  if (!FParentChart) return;
  const bool Is3D = FParentChart->View3D();
  // In a 3-D view that is not orthogonal no background is painted.
  if (Is3D && !FParentChart->View3DOptions()->Orthogonal()) return;
  TCanvas3D* C = FParentChart->Canvas3D();
  const Integer Left = CircleXCenter - CircleWidth / 2 + 1, Top = CircleYCenter - CircleHeight / 2 + 1;
  TRect R{Left, Top, Left + CircleWidth, Top + CircleHeight};
  // In an orthogonal 3-D view the flat rectangle is moved to where the depth EndZ appears on
  // screen.
  if (Is3D) R = C->ProjectRect(R, EndZ);
  // The fills below cover the whole rectangle; this clip is what makes them round. It has to be
  // lifted at the end, or later drawing would be cut to the ellipse too.
  C->ClipToEllipse(R, false);
  if (FGradient->Visible()) {
    FGradient->FillGradientRect(C, R);
  } else {
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(CircleBackColorOf());
    C->FillRectArea(R);
  }
  C->RestoreClip();
}

void TCircledSeries::AssignZOrder() {
  // A circle takes no depth slot of its own.
  if (FZOrder == -1) AutoZOrder = -1;
  else TChartSeries::AssignZOrder();
}

// --- the forced 3-D view ----------------------------------------------------------------------

void TCircledSeries::Save3DOptions(bool Restore) {
  // A canvas that can rotate freely shows the circle in whatever view the chart has, so nothing is
  // saved or forced there.
  if (!FParentChart || ChartIsDestroying() || FParentChart->Canvas3D()->HandlesFullRotation()) return;
  TView3DOptions* O = FParentChart->View3DOptions();
  if (!O) return;
  // One copy per chart: the first circled series to force its view keeps
  // the chart's own, and hands it on while other circled series remain.
  auto OtherActive = [this](bool WithCopy) -> TCircledSeries* {
    for (Integer I = 0; I < FParentChart->SeriesTotal(); ++I) {
      auto* S = dynamic_cast<TCircledSeries*>(FParentChart->SeriesAt(I));
      if (S && S != this && S->Active() && (!WithCopy || S->FSaved3DOptions)) return S;
    }
    return nullptr;
  };
  if (!Restore) {
    // A second circled series must not take a copy: the chart's options are already the forced
    // ones by then, and the user's view would be lost.
    if (!FSaved3DOptions && !OtherActive(true)) {
      FSaved3DOptions = std::make_unique<TView3DOptions>();
      FSaved3DOptions->TakeSettingsFrom(O);
    }
    Apply3DView(O);
    return;
  }
  // Another series may hold the copy, in which case this one has nothing to give back.
  if (!FSaved3DOptions) return;
  // The view stays forced while another circled series is active. That series receives the copy
  // and becomes responsible for restoring it. Only when none is left do the saved settings return
  // to the chart.
  if (TCircledSeries* Heir = OtherActive(false)) {
    Heir->FSaved3DOptions = std::move(FSaved3DOptions);
    return;
  }
  O->TakeSettingsFrom(FSaved3DOptions.get());
  FSaved3DOptions.reset();
  RepaintParent();
}

// Activating forces the view and deactivating gives it back. The search for other active series
// leaves this one out, so its own changed flag does not disturb the hand-over.
void TCircledSeries::SetActive(bool Value) {
  if (Value == FActive) return;
  TChartSeries::SetActive(Value);
  Save3DOptions(!Value);
}

void TCircledSeries::AddedToChart() {
  TChartSeries::AddedToChart();
  // Runs after the base class has handled the joining, as Save3DOptions does nothing without a
  // parent chart.
  if (FActive) Save3DOptions(false);
}

// The view goes back before the base class handles the removal. An inactive series needs no step
// here, since SetActive has already dealt with it.
void TCircledSeries::RemovedFromChart() {
  if (FActive) Save3DOptions(true);
  TChartSeries::RemovedFromChart();
}

// The rotation goes through its setter to keep the radians in step. Circled and the radii are
// written directly, because their setters would spread the values to the sibling series of this
// chart.
void TCircledSeries::TakeSettingsFrom(TPersistent* Source) {
  TChartSeries::TakeSettingsFrom(Source);
  if (auto* S = dynamic_cast<TCircledSeries*>(Source); S && S != this) {
    FCircled = S->FCircled;
    SetRotationAngle(S->FRotationAngle);
    FCustomXRadius = S->FCustomXRadius;
    FCustomYRadius = S->FCustomYRadius;
    FCircleBackColor = S->FCircleBackColor;
    FGradient->Assign(S->FGradient.get());
  }
}

void TCircledSeries::Publish(TPublisher<TCircledSeries>& P) {
  using S = TCircledSeries;
  P.Property("Circled", &S::Circled, &S::SetCircled).Default(false);
  P.Property("CustomXRadius", &S::CustomXRadius, &S::SetCustomXRadius).Default(0);
  P.Property("CustomYRadius", &S::CustomYRadius, &S::SetCustomYRadius).Default(0);
}

// =====================================================================================
// TSliceValueList
// =====================================================================================

Integer TSliceValueList::Value(Integer Index) const {
  // The list may be shorter than the series, and -1 marks an entry that was never set. Both cases
  // read as 0, so callers need not check the range.
  if (Index < 0 || Index >= Count()) return 0;
  const Integer V = FItems[static_cast<size_t>(Index)];
  return V < 0 ? 0 : V;
}

// Tells a stored 0 from a missing entry, which Value reports alike. SliceEndZ needs the
// difference: 0 percent is a flat slice, no entry a slice of full depth.
bool TSliceValueList::HasEntry(Integer Index) const {
  return Index >= 0 && Index < Count() && FItems[static_cast<size_t>(Index)] >= 0;
}

// Grows the list on demand and fills the gap with -1. Setting index 3 to 20 in an empty list gives
// -1, -1, -1, 20.
void TSliceValueList::SetValue(Integer Index, Integer Value) {
  if (Index < 0) throw ERangeError("slice index " + IntToStr(Index) + " is negative");
  PadTo(Index + 1);
  Integer& Slot = FItems[static_cast<size_t>(Index)];
  if (Slot == Value) return;
  Slot = Value;
  if (FOwner) FOwner->RepaintParent();
}

// Only lengthens the list; a longer one is left as it is.
void TSliceValueList::PadTo(Integer N) {
  if (Count() < N) FItems.resize(static_cast<size_t>(N), -1);
}

// An index past the end is normal here, as the list reaches only as far as the last entry set.
void TSliceValueList::Delete(Integer Index) {
  if (Index >= 0 && Index < Count()) FItems.erase(FItems.begin() + Index);
}

// Perm names, for each new position, the old one its value comes from. Entries 5, -1, 20 with Perm
// 2, 0, 1 become 20, 5, -1. An empty list stays empty, which matters because PaintAllPoints looks
// at the count of depth entries.
void TSliceValueList::Permute(const std::vector<Integer>& Perm) {
  if (FItems.empty()) return;
  PadTo(static_cast<Integer>(Perm.size()));
  // The copy is needed because the loop overwrites entries that later positions still have to
  // read.
  std::vector<Integer> Old = FItems;
  for (size_t I = 0; I < Perm.size(); ++I) {
    const Integer From = Perm[I];
    FItems[I] = From >= 0 && From < static_cast<Integer>(Old.size()) ? Old[static_cast<size_t>(From)] : -1;
  }
}

// =====================================================================================
// TPieOtherSlice, TPieShadow
// =====================================================================================

TPieOtherSlice::TPieOtherSlice(TPieSeries* Owner) : FOwner(Owner) {}
TPieOtherSlice::~TPieOtherSlice() = default;

void TPieOtherSlice::Changed() {
  if (FOwner) FOwner->RepaintParent();
}

void TPieOtherSlice::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;
  Changed();
}

void TPieOtherSlice::SetStyle(TPieOtherStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Changed();
}

// The fallback is looked up at each reading and not stored in FText.
std::string TPieOtherSlice::Text() const { return FText.empty() ? MsgOther : FText; }

void TPieOtherSlice::SetText(const std::string& Value) {
  if (FText == Value) return;
  FText = Value;
  Changed();
}

void TPieOtherSlice::SetValue(Double Value) {
  if (FValue == Value) return;
  FValue = Value;
  Changed();
}

// The legend is created by the first call, so merely asking for it adds one to the pie. It
// receives the owner's current chart, which may be null; BindLegend puts that right when the pie
// joins a chart.
TChartLegend* TPieOtherSlice::Legend() {
  if (!FLegend) {
    FLegend = std::make_unique<TChartLegend>(FOwner ? FOwner->ParentChart() : nullptr);
    // It lists the pie's values and leaves the plot rectangle alone: the
    // pie draws it after its slices.
    FLegend->SetLegendStyle(lsValues);
    FLegend->SetResizeChart(false);
    FLegend->SetLegendSeries(FOwner);
    Changed();
  }
  return FLegend.get();
}

// Null removes the legend. Otherwise only the settings of Value are taken over, and the legend
// object stays the slice's own.
void TPieOtherSlice::SetLegend(TChartLegend* Value) {
  if (!Value) {
    if (!FLegend) return;
    FLegend.reset();
    Changed();
    return;
  }
  Legend()->TakeSettingsFrom(Value);
  // Set again after the copy, so that the legend lists this pie whatever the copied settings held.
  FLegend->SetLegendSeries(FOwner);
}

// A legend gets its chart at construction, so a change of chart means building a new one and
// carrying the settings across. Without a legend nothing is created.
void TPieOtherSlice::BindLegend(TCustomAxisPanel* Chart) {
  if (!FLegend || FLegend->Chart() == Chart) return;
  auto Moved = std::make_unique<TChartLegend>(Chart);
  Moved->TakeSettingsFrom(FLegend.get());
  Moved->SetLegendSeries(FOwner);
  FLegend = std::move(Moved);
}

void TPieOtherSlice::TakeSettingsFrom(TPersistent* Source) {
  auto* S = dynamic_cast<TPieOtherSlice*>(Source);
  if (!S || S == this) return;
  FColor = S->FColor;
  FStyle = S->FStyle;
  FText = S->FText;
  FValue = S->FValue;
  // SetLegend copies the settings, so the two slices never share a legend. A source without one
  // removes this slice's legend as well.
  if (S->FLegend) SetLegend(S->FLegend.get());
  else FLegend.reset();
  Changed();
}

void TPieOtherSlice::Publish(TPublisher<TPieOtherSlice>& P) {
  using S = TPieOtherSlice;
  P.Property("Color", &S::Color, &S::SetColor).Default(clDefault).Type(TColorTypeInfo());
  P.Property("Style", &S::Style, &S::SetStyle).Default(poNone);
  P.Property("Text", &S::Text, &S::SetText).Stored(&S::IsTextStored);
  P.Property("Value", &S::Value, &S::SetValue);
}

TPieShadow::TPieShadow(TNotifyEvent ChangeHandler) : TPlotShadow(std::move(ChangeHandler)) {
  // The default is set together with the colour, so a fresh shadow starts out equal to its
  // default.
  SetDefaultColor(static_cast<TColor>(0xA0A0A0));
  SetColor(static_cast<TColor>(0xA0A0A0));
}

// =====================================================================================
// TPieSeries: settings and points
// =====================================================================================

TPieSeries::TPieSeries(TComponent* AOwner) : TCircledSeries(AOwner) {
  const TNotifyEvent Changed(this, &TCustomChartElement::OwnedStyleChanged);
  FOtherSlice = std::make_unique<TPieOtherSlice>(this);
  FShadow = std::make_unique<TPieShadow>(Changed);
  YValues()->SetName("Pie");
  // Clears the name the base class gave. A pie's X values are no angles: they hold a running
  // sequence, -1 for a point grouped into the other slice, or PieOtherFlag for that slice itself.
  XValues()->SetName("");
  Marks()->SetVisible(true);
  // Default and current length are set alike, so a fresh pie's callout counts as unchanged.
  Marks()->Callout()->DefaultLength = 8;
  Marks()->Callout()->SetLength(8);
  FColorEachPoint = true;
  FGradient->SetStartColor(clWhite);
  FGradient->SetDirection(gdRadial);
  SeriesColorEditable = false;
  // PrepareBeforeChartDraw refills the X values at every drawing, so storing them would gain
  // nothing.
  XValuesStored = false;
}

// Detaches while the pie's own members still exist: its SetParentChart uses FOtherSlice, and from
// the base destructor that override could no longer be reached.
TPieSeries::~TPieSeries() {
  if (FParentChart) SetParentChart(nullptr);
}

// Rejects a value outside 0..255 before anything changes. With 0 the slices keep the plain pen;
// above that their borders take a darkened slice colour.
void TPieSeries::SetDarkPen(Integer Value) {
  if (Value < 0 || Value > 255)
    throw ERangeError("DarkPen " + IntToStr(Value) + " is outside 0..255");
  ChangeIntegerField(FDarkPen, Value);
}

void TPieSeries::SetExplodeBiggest(Integer Value) {
  if (FExplodeBiggest == Value) return;
  FExplodeBiggest = Value;
  ApplyExplodeBiggest();
  RepaintParent();
}

void TPieSeries::SetMultiPie(TMultiPie Value) {
  if (FMultiPie == Value) return;
  FMultiPie = Value;
  RepaintParent();
}

// The guard covers a call at a time when the other slice does not exist. The slice's legend has to
// follow the pie to its new chart.
void TPieSeries::SetParentChart(TCustomAxisPanel* Value) {
  TCircledSeries::SetParentChart(Value);
  if (FOtherSlice) FOtherSlice->BindLegend(Value);
}

// The -1 is written by PrepareBeforeChartDraw, so the answer reflects the grouping made at the
// last drawing. An index out of range counts as not grouped.
bool TPieSeries::IsGrouped(Integer Index) const {
  return Index >= 0 && Index < XValues()->ValueCount() && XValues()->ValueAt(Index) == -1;
}

Integer TPieSeries::OtherPointIndex() const {
  const TChartValueList* X = XValues();
  for (Integer I = 0; I < X->ValueCount(); ++I)
    if (X->ValueAt(I) == PieOtherFlag) return I;
  return -1;
}

// Goes through DeletePointAt so that the explode and depth lists lose the same entry as the
// values.
void TPieSeries::DeleteOtherPoint() {
  const Integer I = OtherPointIndex();
  if (I >= 0) DeletePointAt(I);
}

// Emptying the angles makes PieAngles compute them again, and keeps drawing and hit tests from
// using angles of points that are gone.
void TPieSeries::ClearPoints() {
  TCircledSeries::ClearPoints();
  FSliceExplode.Clear();
  FSliceDepthPercent.Clear();
  FPieAngles.clear();
}

// The per-slice lists run parallel to the points, so each removal has to be repeated in them or
// the settings would slide to the wrong slices.
void TPieSeries::DeletePointAt(Integer Index) {
  TCircledSeries::DeletePointAt(Index);
  FSliceExplode.Delete(Index);
  FSliceDepthPercent.Delete(Index);
  FPieAngles.clear();
}

void TPieSeries::DeletePointRange(Integer Start, Integer Quantity, bool RemoveGap) {
  TCircledSeries::DeletePointRange(Start, Quantity, RemoveGap);
  // Each deletion moves the rest down by one, so the same index is used every time. Start 2 and
  // Quantity 3 remove the old entries 2, 3 and 4.
  for (Integer K = 0; K < Quantity; ++K) {
    FSliceExplode.Delete(Start);
    FSliceDepthPercent.Delete(Start);
  }
  FPieAngles.clear();
}

void TPieSeries::ApplyPointPermutation(const std::vector<Integer>& Perm) {
  // A permutation that does not cover all points leaves the slice lists as they are.
  if (static_cast<Integer>(Perm.size()) == PointCount()) {
    FSliceExplode.Permute(Perm);
    FSliceDepthPercent.Permute(Perm);
  }
  TCircledSeries::ApplyPointPermutation(Perm);
}

void TPieSeries::DefineProperties(TFiler* Filer) {
  // The other slice is made anew at every drawing; it is never stored.
  if (dynamic_cast<TWriter*>(Filer)) DeleteOtherPoint();
  TCircledSeries::DefineProperties(Filer);
}

// The pie answers with the present limits of its axes, not with its own values, since those are
// shares of a circle and not positions along an axis. Without an axis the answer is 0.
Double TPieSeries::HighestX() { return ActiveHorizAxis ? ActiveHorizAxis->Maximum() : 0; }
Double TPieSeries::LowestX() { return ActiveHorizAxis ? ActiveHorizAxis->Minimum() : 0; }
Double TPieSeries::HighestY() { return ActiveVertAxis ? ActiveVertAxis->Maximum() : 0; }
Double TPieSeries::LowestY() { return ActiveVertAxis ? ActiveVertAxis->Minimum() : 0; }

// --- the other slice and the angles -------------------------------------------------------------

void TPieSeries::PrepareBeforeChartDraw() {
  // Rebuilds the other slice from scratch at each drawing: remember where its mark was moved to,
  // sort, remove the old slice, clear the grouping, then group again and append the new slice.
  TCircledSeries::PrepareBeforeChartDraw();
  TSeriesMarkPosition Remembered;
  bool Remember = false;
  // The position has to be copied now, because sorting may move the old slice and the deletion
  // below removes it.
  if (const Integer Old = OtherPointIndex(); Old >= 0) {
    if (TSeriesMarkPosition* P = Marks()->Positions()->PositionAt(Old); P && P->HasCustomPosition) {
      Remembered.CopyPosition(P);
      Remember = true;
    }
  }
  if (YValues()->Order() != loNone) YValues()->SortByOrder();
  DeleteOtherPoint();
  // The fresh sequence also wipes every -1 left from the last drawing, so points that are now
  // large enough come back as slices of their own.
  XValues()->FillSequence();
  if (FOtherSlice->Style() == poNone) return;
  TChartValueList* Y = YValues();
  const Double Sum = Y->SumOfAbsValues();
  // Nothing to share out when all values are zero; this also keeps the percentage below from
  // dividing by zero.
  if (Sum <= 0) return;
  Double Group = 0;
  bool Any = false;
  for (Integer I = 0; I < PointCount(); ++I) {
    // Sizes count without their sign. With values 50, 45, 3 and 2 and a limit of 5 percent, the
    // last two are marked and Group becomes 5.
    const Double A = std::fabs(Y->ValueAt(I));
    const Double V = FOtherSlice->Style() == poBelowPercent ? A * 100 / Sum : A;
    if (V < FOtherSlice->Value()) {
      XValues()->SetValueAt(I, -1);
      Group += A;
      Any = true;
    }
  }
  if (!Any) return;
  const Integer N = AppendXY(PieOtherFlag, Group, FOtherSlice->Text(), FOtherSlice->Color());
  // The grouped values now stand twice in the list: count them once.
  Y->OverrideAbsSum(Y->SumOfAbsValues() - Group);
  // The new slice may have another index than the old one, so the remembered mark position is
  // stored under N.
  if (Remember && N >= 0) Marks()->Positions()->StorePosition(N, &Remembered);
}

// Turns the values into start, middle and end angles in radians, without the rotation, which is
// added when drawing. Each slice begins where the one before ended.
void TPieSeries::CalcAngles() {
  const Integer N = PointCount();
  // There is one entry for each point, so the vector can be indexed by point; those outside the
  // visible range keep a plain TPieAngle{}. A negative VisibleFirst makes Last -1 and the loops do
  // not run.
  FPieAngles.assign(static_cast<size_t>(N), TPieAngle{});
  const Integer First = std::max(0, VisibleFirst), Last = VisibleFirst < 0 ? -1 : std::min(VisibleLast, N - 1);
  TChartValueList* Y = YValues();
  Double Total = 0;
  // With an other slice the list's own sum is used, since PrepareBeforeChartDraw has corrected it
  // for the grouped values. Otherwise only the visible points count, so each page makes up a full
  // pie.
  if (FOtherSlice->Style() != poNone || VisibleFirst < 0) {
    Total = Y->SumOfAbsValues();
  } else {
    for (Integer I = First; I <= Last; ++I) Total += std::fabs(Y->ValueAt(I));
  }
  const Double Full = FAngleSize * std::numbers::pi / 180;
  Double Running = 0, Previous = 0;
  for (Integer I = First; I <= Last; ++I) {
    TPieAngle& A = FPieAngles[static_cast<size_t>(I)];
    A.StartAngle = I == First ? 0 : Previous;
    // With nothing but zeros the first slice takes the whole sweep and the following ones are
    // empty.
    if (Total == 0) {
      A.EndAngle = Full;
    } else {
      // A grouped point does not move the running sum, so its slice has no width.
      if (!IsGrouped(I)) Running += std::fabs(Y->ValueAt(I));
      // Values 30 and 70 on a full circle end at 108 and 360 degrees. When the sum is reached the
      // end is set to exactly Full, so rounding leaves no gap at the closing edge.
      A.EndAngle = Running == Total ? Full : Running * Full / Total;
    }
    A.EndAngle = std::min(A.EndAngle, A.StartAngle + Full);
    A.MidAngle = (A.StartAngle + A.EndAngle) / 2;
    Previous = A.EndAngle;
  }
}

// Computes the angles only if their number does not fit the points. Changed values with the same
// count are picked up by PaintAllPoints, which calculates anew at each drawing.
const std::vector<TPieAngle>& TPieSeries::PieAngles() {
  if (static_cast<Integer>(FPieAngles.size()) != PointCount()) CalcAngles();
  return FPieAngles;
}

void TPieSeries::ApplyExplodeBiggest() {
  if (FExplodeBiggest <= 0 || PointCount() == 0) return;
  TChartValueList* Y = YValues();
  Integer Biggest = -1;
  // On a paged chart the biggest slice is sought among the visible points only. Of equal values
  // the first one wins in both branches.
  if (FParentChart && FParentChart->MaxPointsPerPage() > 0 && VisibleFirst >= 0) {
    for (Integer I = VisibleFirst; I <= std::min(VisibleLast, PointCount() - 1); ++I)
      if (Biggest < 0 || Y->ValueAt(I) > Y->ValueAt(Biggest)) Biggest = I;
  } else {
    const Double High = Y->HighestValue();
    for (Integer I = 0; I < PointCount() && Biggest < 0; ++I)
      if (Y->ValueAt(I) == High) Biggest = I;
  }
  if (Biggest >= 0) FSliceExplode.SetValue(Biggest, FExplodeBiggest);
}

// The explode value is a percentage of the radius, applied along the middle of the slice: 30 with
// a radius of 100 and a middle angle of 0 moves it by (30, 0). Y counts upwards here, so callers
// subtract it. IsExploded and the angles must be set beforehand, otherwise the offset is zero.
TPoint TPieSeries::ExplodeOffset(Integer Index) {
  const Integer E = FSliceExplode.Value(Index);
  if (!IsExploded || E <= 0 || Index >= static_cast<Integer>(FPieAngles.size())) return {0, 0};
  const Double P = E / 100.0, A = FPieAngles[static_cast<size_t>(Index)].MidAngle + FRotationRadians;
  return {RoundInt(std::cos(A) * XRadius * P), RoundInt(std::sin(A) * P * YRadius)};
}

Integer TPieSeries::SliceEndZ(Integer Index) {
  if (!FSliceDepthPercent.HasEntry(Index)) return EndZ;
  // A percentage of the series' depth: 50 between StartZ 0 and EndZ 20 ends the slice at 10.
  return StartZ + RoundInt((EndZ - StartZ) * FSliceDepthPercent.Value(Index) / 100.0);
}

// --- drawing ------------------------------------------------------------------------------------

void TPieSeries::RestoreChartRect() {
  // The flag lets this be called from several exits of the drawing; only the first call after a
  // save writes the rectangle back.
  if (!FChartRectSaved) return;
  FChartRectSaved = false;
  if (FParentChart) FParentChart->PlotRect = SavedChartRect;
}

// With several pies in a chart, narrows the chart's PlotRect to this pie's cell. It stays narrowed
// while slices and marks are drawn, until FinishValuesDrawing or a failure puts it back.
void TPieSeries::PrepareValuesDrawing() {
  FChartRectSaved = false;
  if (FParentChart) {
    SavedChartRect = FParentChart->PlotRect;
    FChartRectSaved = true;
    if (FMultiPie == mpAutomatic) {
      Integer N = 0, K = 0;
      for (Integer I = 0; I < FParentChart->SeriesTotal(); ++I) {
        TChartSeries* S = FParentChart->SeriesAt(I);
        if (!S->Active() || !dynamic_cast<TPieSeries*>(S) || !IsSameKind(S)) continue;
        // K is this pie's place among the active pies of its kind, counted from 0, and picks the
        // cell.
        if (S == this) K = N;
        ++N;
      }
      if (N >= 2) {
        const Double Root = std::sqrt(static_cast<Double>(N));
        // The extra 0.5 adds a row when the rounded columns alone would not hold all pies. Three
        // pies have root 1.73, giving 2 columns and 2 rows; five have 2.24, giving 2 columns and 3
        // rows.
        const Integer Cols = std::max(1, RoundInt(Root)), Rows = std::max(1, RoundInt(Root + 0.5));
        const TRect& P = SavedChartRect;
        const Integer W = (P.Right - P.Left) / Cols, H = (P.Bottom - P.Top) / Rows;
        // Cells fill row by row. In a 400 by 300 area at the origin with three pies, the third has
        // K 2 and starts at (0, 150).
        const Integer L = P.Left + (K % Cols) * W, T = P.Top + (K / Cols) * H;
        FParentChart->PlotRect = {L, T, L + W, T + H};
      }
    }
  }
  try {
    // Must follow the change of PlotRect, because ComputeCircle reads it.
    TCircledSeries::PrepareValuesDrawing();
  } catch (...) {
    RestoreChartRect();
    throw;
  }
}

// The full rectangle returns before the base class finishes, so the next series starts from the
// whole chart area.
void TPieSeries::FinishValuesDrawing() {
  RestoreChartRect();
  TCircledSeries::FinishValuesDrawing();
}

void TPieSeries::PaintAllPoints() {
  if (!FParentChart) return;
  try {
    // Comes before the search for the most exploded slice, since it may write the very entry that
    // search should find.
    ApplyExplodeBiggest();
    CalcAngles();
    const Integer First = std::max(0, VisibleFirst), Last = VisibleFirst < 0 ? -1 : std::min(VisibleLast, PointCount() - 1);
    Integer MostExploded = -1;
    for (Integer I = First; I <= Last; ++I)
      if (!IsGrouped(I) && FSliceExplode.Value(I) > 0 &&
          (MostExploded < 0 || FSliceExplode.Value(I) > FSliceExplode.Value(MostExploded)))
        MostExploded = I;
    // ExplodeOffset returns zero until this is set, so it has to precede the shrinking below.
    // Depth entries count too, as slices of unequal depth also show their sides.
    IsExploded = MostExploded >= 0 || FSliceDepthPercent.Count() > 0;
    if (MostExploded >= 0) {
      // Shrink the circle so that the exploded slice stays inside.
      const TPoint D = ExplodeOffset(MostExploded);
      // Half the offset is taken from each side, so an offset of 30 makes the circle 30 pixels
      // narrower around the same centre.
      CircleRect.Left += std::abs(D.X) / 2;
      CircleRect.Right -= std::abs(D.X) / 2;
      CircleRect.Top += std::abs(D.Y) / 2;
      CircleRect.Bottom -= std::abs(D.Y) / 2;
      AdjustCircleRect();
      // Brings the radii in line with the smaller rectangle; the slices and their offsets are
      // computed from them.
      CalcRadius();
    }
    // The edge from which the first flat slice starts. It is taken after the shrinking, so it lies
    // on the final circle.
    PieStartPoint = AngleToPos(0);
    TCanvas3D* C = FParentChart->Canvas3D();
    if (FCircleBackColor != clDefault) PaintCircleBackground();
    FShadow->DrawForEllipse(C, CircleRect, EndZ - 10);
    // Flat slices must go in index order, because each one starts at the edge the previous one
    // left in PieStartPoint.
    if (!FParentChart->View3D() || MostExploded < 0) {
      for (Integer I = First; I <= Last; ++I) PaintPointAt(I);
    } else {
      // Far slices first, so that the exploded ones are not covered.
      const Double Full = FAngleSize * std::numbers::pi / 180, Quarter = Full / 4;
      // Measures how far a slice's middle lies from the quarter mark, which is the top of a full
      // circle, and takes the shorter way round. On a full circle 100 degrees gives 10, and 350
      // gives 360 - 260 = 100. Slices near the top are drawn first, those at the bottom last.
      auto Distance = [&](Integer I) {
        Double A = FPieAngles[static_cast<size_t>(I)].MidAngle + FRotationRadians;
        if (A > Full) A -= Full;
        if (A <= Quarter) return Quarter - A;
        if (A - Quarter <= std::numbers::pi) return A - Quarter;
        return Full - (A - Quarter);
      };
      std::vector<Integer> Order;
      for (Integer I = First; I <= Last; ++I) Order.push_back(I);
      // The stable sort keeps slices at equal distance in index order.
      std::stable_sort(Order.begin(), Order.end(), [&](Integer A, Integer B) { return Distance(A) < Distance(B); });
      for (Integer I : Order) PaintPointAt(I);
    }
    if (TChartLegend* L = FOtherSlice->LegendIfAny(); L && L->Visible()) {
      // While this is set, the legend methods below count and map the grouped points instead of
      // the slices. The guard clears it even if the drawing throws, or the chart's own legend
      // would list the wrong points.
      FDrawingOtherLegend = true;
      TScopeGuard DrawingOther([&] { FDrawingOtherLegend = false; });
      L->DrawLegend();
    }
  } catch (...) {
    RestoreChartRect();
    throw;
  }
}

void TPieSeries::PaintPointAt(Integer Index) {
  // AdjustCircleRect never goes below 4 pixels, so a circle under 5 means there was no room, and
  // nothing is drawn.
  if (!FParentChart || CircleWidth < 5 || CircleHeight < 5 || IsGrouped(Index)) return;
  if (Index < 0 || Index >= static_cast<Integer>(FPieAngles.size())) return;
  TCanvas3D* C = FParentChart->Canvas3D();
  const bool Mono = FParentChart->Monochrome();
  TChartBrush B;
  // Works on a copy, so the pattern chosen for this slice does not end up in the series' own
  // brush.
  B.Assign(Brush());
  // On a monochrome chart all slices are black, so the pattern is what tells them apart.
  B.SetStyle(FUsePatterns || Mono ? TCustomSeries::BrushPatternOfIndex(Index) : bsSolid);
  const TColor Colour = Mono ? clBlack : ColorOfPoint(Index);
  if (Colour == clNone) {
    C->Brush()->SetStyle(bsClear);
  } else {
    FParentChart->ApplyBrushContrast(Colour, &B, CircleBackColorOf());
    // The one gradient serves all slices, so its end colour has to be set just before each is
    // drawn.
    FGradient->SetEndColor(Colour);
  }
  if (FDarkPen > 0 && Colour != clNone) C->SelectChartPen(Pen(), DarkerColor(Colour, FDarkPen));
  else C->ApplyPen(Pen());
  PaintSlice(Index);
}

void TPieSeries::PaintSlice(Integer Index) {
  TCanvas3D* C = FParentChart->Canvas3D();
  const TPieAngle& A = FPieAngles[static_cast<size_t>(Index)];
  const TPoint D = ExplodeOffset(Index);
  if (FParentChart->View3D()) {
    // The whole slice is moved by shifting its centre; Y is subtracted because the offset counts
    // upwards.
    C->PieSlice3D(CircleXCenter + D.X, CircleYCenter - D.Y, XRadius, YRadius, StartZ, SliceEndZ(Index),
                  A.StartAngle + FRotationRadians, A.EndAngle + FRotationRadians, FDark3D, IsExploded, 0,
                  FGradient->Visible() ? FGradient.get() : nullptr);
    return;
  }
  PieEndPoint = AngleToPos(A.EndAngle);
  // A slice whose ends meet is empty, unless it is the whole circle.
  if (PieEndPoint == PieStartPoint && PointCount() > 1 && A.EndAngle - A.StartAngle <= 1) return;
  const TRect& R = CircleRect;
  C->PieSlice2D(R.Left + D.X, R.Top - D.Y, R.Right + D.X, R.Bottom - D.Y, PieStartPoint.X + D.X,
                PieStartPoint.Y - D.Y, PieEndPoint.X + D.X, PieEndPoint.Y - D.Y);
  // The edge is handed on without the explode offset, so an exploded slice does not shift the
  // start of the next one.
  PieStartPoint = PieEndPoint;
}

void TPieSeries::DrawMarks() {
  // The marks are drawn while PlotRect is still this pie's cell, so a failure here must put the
  // full rectangle back too.
  try {
    TCircledSeries::DrawMarks();
  } catch (...) {
    RestoreChartRect();
    throw;
  }
}

void TPieSeries::PaintPointMark(Integer Index, const std::string& Text, TSeriesMarkPosition* Position) {
  if (IsGrouped(Index) || Index >= static_cast<Integer>(FPieAngles.size())) return;
  const Integer E = FSliceExplode.Value(Index);
  // The mark moves out with its slice: radius 100 and explode 30 give 130. With a callout length
  // of 8 and distance 0 the arrow then runs from 130 to 138.
  const Integer XR = RoundInt(XRadius * (1 + E / 100.0)), YR = RoundInt(YRadius * (1 + E / 100.0));
  const Double Angle = FPieAngles[static_cast<size_t>(Index)].MidAngle;
  Marks()->ZPosition = SliceEndZ(Index);
  Position->ArrowStartFixed = true;
  TMarksCallout* Callout = Marks()->Callout();
  const Integer L = Callout->Length(), D = Callout->Distance();
  Position->ArrowEnd = AngleToPosWith(Angle, XR + L + D, YR + L + D);
  Position->ArrowStart = AngleToPosWith(Angle, XR + D, YR + D);
  const TPoint To = Position->ArrowEnd;
  // The box grows away from the circle: to the right of the arrow's end in the right half, to its
  // left otherwise, and likewise up or down.
  Position->BoxOrigin.X = To.X > CircleXCenter ? To.X : To.X - Position->BoxWidth;
  Position->BoxOrigin.Y = To.Y > CircleYCenter ? To.Y : To.Y - Position->BoxHeight;
  // Has to come before the base class draws the mark, as it may change Position.
  if (FAutoMarkPosition) Marks()->AvoidMarkOverlap(VisibleFirst, Index, Position);
  TCircledSeries::PaintPointMark(Index, Text, Position);
}

// --- legend and clicks --------------------------------------------------------------------------

Integer TPieSeries::GroupedIndexOf(Integer Index, bool Grouped) const {
  // Finds the point behind the Index-th legend entry, counting only points whose grouping matches.
  // With points 2 and 3 of five grouped, entry 2 of the slices is point 4 and entry 1 of the
  // grouped ones is point 3. Without a match Index comes back unchanged.
  Integer K = 0;
  for (Integer I = 0; I < PointCount(); ++I) {
    if (IsGrouped(I) != Grouped) continue;
    if (K == Index) return I;
    ++K;
  }
  return Index;
}

// The chart's legend lists the slices, the other slice included, and the second legend lists the
// grouped points. Together they cover each point once.
Integer TPieSeries::LegendItemCount() {
  Integer G = 0;
  for (Integer I = 0; I < PointCount(); ++I)
    if (IsGrouped(I)) ++G;
  return FDrawingOtherLegend ? G : PointCount() - G;
}

Integer TPieSeries::ValueIndexOfLegendItem(Integer Index) { return GroupedIndexOf(Index, FDrawingOtherLegend); }

TColor TPieSeries::ColorOfLegendItem(Integer Index) { return ColorOfPoint(ValueIndexOfLegendItem(Index)); }

// Index is a point index here, and a negative one stands for the series as a whole. Only a visible
// gradient needs its own drawing; the rest is left to the base class.
void TPieSeries::PaintLegendShape(Integer Index, const TRect& Rect) {
  if (!FParentChart) return;
  const TColor Colour = Index < 0 ? SeriesColor() : ColorOfPoint(Index);
  if (FGradient->Visible() && Colour != clNone) {
    TCanvas3D* C = FParentChart->Canvas3D();
    FGradient->SetEndColor(Colour);
    FGradient->FillGradientRect(C, Rect);
    // The brush is cleared so that the rectangle adds only the border and does not paint over the
    // gradient.
    C->Brush()->SetStyle(bsClear);
    if (FDarkPen > 0) C->SelectChartPen(Pen(), DarkerColor(Colour, FDarkPen));
    else C->ApplyPen(Pen());
    C->RectangleOfRect(Rect);
    return;
  }
  TCircledSeries::PaintLegendShape(Index, Rect);
}

void TPieSeries::PrepareLegendCanvas(Integer Index, TColor& BackColor, TChartBrushStyle& BrushStyle) {
  if (!FParentChart) return;
  TCanvas3D* C = FParentChart->Canvas3D();
  BackColor = CircleBackColorOf();
  const TColor Colour = Index < 0 ? SeriesColor() : ColorOfPoint(Index);
  if (FDarkPen > 0 && Colour != clNone) C->SelectChartPen(Pen(), DarkerColor(Colour, FDarkPen));
  else C->ApplyPen(Pen());
  // A negative index uses the first pattern.
  BrushStyle = FUsePatterns || FParentChart->Monochrome()
                   ? static_cast<TChartBrushStyle>(TCustomSeries::BrushPatternOfIndex(std::max(0, Index)))
                   : Brush()->Style();
}

// Rebuilds each slice as a polygon and tests the pixel against it, in index order; the first hit
// wins and -1 means none. It relies on the circle and angles of the last drawing.
Integer TPieSeries::PointIndexAtPixel(Integer X, Integer Y) {
  if (!FParentChart) return -1;
  // The angles are emptied when points are deleted, so there may be fewer of them than points.
  const Integer N = std::min(PointCount(), static_cast<Integer>(FPieAngles.size()));
  TCanvas3D* C = FParentChart->Canvas3D();
  const bool Is3D = FParentChart->View3D();
  std::vector<TPoint> Poly(32);
  for (Integer I = 0; I < N; ++I) {
    if (IsGrouped(I)) continue;
    const TPieAngle& A = FPieAngles[static_cast<size_t>(I)];
    if (A.EndAngle == A.StartAngle) continue;
    const TPoint D = ExplodeOffset(I);
    // Thirty steps along the arc, walked from the end angle back towards the start. With the start
    // edge and the centre that fills the 32 corners, and the last step meets the first corner
    // again.
    const Double Step = (A.EndAngle - A.StartAngle) / 30;
    Poly[0] = AngleToPos(A.StartAngle);
    Poly[1] = {CircleXCenter, CircleYCenter};
    for (Integer K = 0; K < 30; ++K) Poly[static_cast<size_t>(2 + K)] = AngleToPos(A.EndAngle - K * Step);
    for (TPoint& P : Poly) {
      // The same shift as in PaintSlice, applied before the projection, so that an exploded slice
      // is hit where it is seen.
      P = {P.X + D.X, P.Y - D.Y};
      if (Is3D) P = C->ProjectPoint(P, EndZ);
    }
    if (PointInsidePolygon({X, Y}, Poly)) return I;
  }
  return -1;
}

// --- gallery and settings -----------------------------------------------------------------------

Integer TPieSeries::AddRandomPoints(Integer Count, bool OnlyMandatory) {
  (void)OnlyMandatory;
  static const std::string* const Names[8] = {&MsgCars,  &MsgPhones,    &MsgTables, &MsgMonitors,
                                               &MsgLamps, &MsgKeyboards, &MsgBikes,  &MsgChairs};
  // Stays -1 when Count is zero or less and no point is added.
  Integer Last = -1;
  // Adding 1 keeps a random zero from giving a slice without width. The names repeat after the
  // eighth point.
  for (Integer I = 0; I < Count; ++I) Last = AppendValue(1 + Random(1000), *Names[I % 8]);
  XValues()->SetOrder(loAscending);
  RepaintParent();
  return Last;
}

void TPieSeries::PrepareGalleryPreview(bool Colorful) {
  TCircledSeries::PrepareGalleryPreview(Colorful);
  FillSampleValues(8);
  if (FParentChart) {
    FParentChart->SetChart3DPercent(75);
    TView3DOptions* O = FParentChart->View3DOptions();
    O->SetOrthogonal(false);
    O->SetRotation(0);
    O->SetElevation(305);
  }
  Marks()->Callout()->SetLength(0);
  Marks()->SetDrawEvery(1);
  FGradient->SetVisible(true);
  SetColorEachPoint(Colorful);
}

// A true circle is asked for only in the flat preview. SetCircled also passes the setting on to
// the chart's other series of this class.
void TPieSeries::ApplyGalleryView3D(bool Flag) {
  TCircledSeries::ApplyGalleryView3D(Flag);
  SetCircled(!Flag);
}

// The order matters: ApplyGalleryVariant receives a position in this list, so the two have to be
// changed together.
std::vector<std::string> TPieSeries::ListGalleryVariants() const {
  return {MsgNormal, MsgPatterns, MsgExploded, MsgShadow, MsgMarks, MsgSemiPie, MsgNoBorder, MsgDarkBorder};
}

void TPieSeries::ApplyGalleryVariant(Integer Variant) {
  switch (Variant) {
    case 1: SetUsePatterns(true); break;
    case 2: SetExplodeBiggest(30); break;
    case 3:
      FShadow->SetHorizSize(10);
      FShadow->SetVertSize(10);
      break;
    case 4:
      Marks()->SetVisible(true);
      // Replaces the points with two, so that the marks are easy to read in the preview.
      ClearPoints();
      AppendValue(30, "A");
      AppendValue(70, "B");
      break;
    case 5: SetAngleSize(180); break;
    case 6: Pen()->SetVisible(false); break;
    case 7: SetDarkPen(32); break;
    default: break;
  }
}

// Writes straight into the chart's own options. Save3DOptions calls it only after making sure that
// a circled series holds a copy of the earlier view.
void TPieSeries::Apply3DView(TView3DOptions* Options) {
  Options->SetOrthogonal(false);
  Options->SetRotation(360);
  Options->SetElevation(315);
  Options->SetPerspective(0);
  Options->SetTilt(0);
}

void TPieSeries::TakeSettingsFrom(TPersistent* Source) {
  TCircledSeries::TakeSettingsFrom(Source);
  auto* S = dynamic_cast<TPieSeries*>(Source);
  // Any other circled source has already given what it shares with a pie through the base class.
  if (!S || S == this) return;
  FAngleSize = S->FAngleSize;
  FAutoMarkPosition = S->FAutoMarkPosition;
  FDark3D = S->FDark3D;
  FDarkPen = S->FDarkPen;
  FExplodeBiggest = S->FExplodeBiggest;
  FSliceExplode.Assign(S->FSliceExplode);
  FSliceDepthPercent.Assign(S->FSliceDepthPercent);
  FUsePatterns = S->FUsePatterns;
  // The other slice and the shadow are copied by content, so each pie keeps its own objects.
  FOtherSlice->TakeSettingsFrom(S->FOtherSlice.get());
  FShadow->Assign(S->FShadow.get());
  SetColorEachPoint(S->ColorEachPoint());
}

void TPieSeries::Publish(TPublisher<TPieSeries>& P) {
  using S = TPieSeries;
  P.Property("AngleSize", &S::AngleSize, &S::SetAngleSize).Default(360);
  P.Property("AutoMarkPosition", &S::AutoMarkPosition, &S::SetAutoMarkPosition).Default(true);
  // The background colour, like the gradient and the rotation angle, is held by the circled base
  // class but published only here.
  P.Property("CircleBackColor", &S::CircleBackColor, &S::SetCircleBackColor).Default(clDefault).Type(TColorTypeInfo());
  P.Property("Dark3D", &S::Dark3D, &S::SetDark3D).Default(true);
  P.Property("DarkPen", &S::DarkPen, &S::SetDarkPen).Default(0);
  P.Property("ExplodeBiggest", &S::ExplodeBiggest, &S::SetExplodeBiggest).Default(0);
  P.Property("Gradient", &S::Gradient, &S::SetGradient);
  P.Property("MultiPie", &S::MultiPie, &S::SetMultiPie).Default(mpAutomatic);
  P.Property("OtherSlice", &S::OtherSlice, &S::SetOtherSlice);
  P.Property("PiePen", &S::PiePen, &S::SetPiePen);
  P.Property("PieValues", &S::PieValues, &S::SetPieValues);
  P.Property("RotationAngle", &S::RotationAngle, &S::SetRotationAngle).Default(0);
  P.Property("Shadow", &S::Shadow, &S::SetShadow);
  P.Property("UsePatterns", &S::UsePatterns, &S::SetUsePatterns).Default(false);
}

/*
 * Implements the common ground of chart elements and series: points held in parallel value lists,
 * with colours and labels beside them, the link to a chart and its axes, and the walk that paints
 * the points. Points enter through AppendXY or AppendBlock, and an edit touches the lists at the
 * same index so that they stay in step. Changes travel to dependent series through
 * NotifyDependentSeries and to the chart through RepaintParent and SendSeriesEvent. For painting,
 * ResolveAxes must have chosen the active axes before FindVisibleRange sets VisibleFirst and
 * VisibleLast, which PaintAllPoints then walks.
 */
#include "chart/engine/PlotEngine.h"

#include "chart/engine/series/PlotSeriesPaintLook.h"
#include "chart/engine/texts/PlotConst.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>

// Both hooks start as null. SnapshotDefaults tests the first one and keeps an empty string when
// nothing is installed.
TSeriesSettingsProc SeriesSettingsStringHook = nullptr;
TSeriesSettingsReadProc SeriesFromSettingsStringHook = nullptr;

namespace {
// The constructor and the IsValueFormatStored test both fall back on this text, so a series left
// at the default is recognised as such.
const char* const DefaultValueFormatText = "#,##0.###";
const char* const DefaultPercentFormatText = "##0.## %";

// The library text, or the built-in default before the texts are loaded.
std::string TextOr(const std::string& Text, const char* Default) { return Text.empty() ? std::string(Default) : Text; }

// The throw after AssertUnit keeps the noreturn promise even when AssertUnit comes back.
[[noreturn]] void EngineAssertionFailed(const std::string& Message, int Line) {
  AssertUnit(false, Message, "PlotEngine", Line);
  throw EAssertionFailed(Message);
}
}  // namespace

// =====================================================================================
// TCustomChartElement
// =====================================================================================

TCustomChartElement::TCustomChartElement(TComponent* AOwner) : TComponent(AOwner) {
  // Brush and pen report to the same handler, so a change inside either one reaches the element
  // without a setter of its own.
  FBrush = std::make_unique<TChartBrush>(TNotifyEvent(this, &TCustomChartElement::OwnedStyleChanged));
  FPen.reset(NewNotifyingPen());
}

TCustomChartElement::~TCustomChartElement() {
  // Pen and brush hold an event aimed at this element, so they are released while its other
  // members still exist.
  FPen.reset();
  FBrush.reset();
  // Descendants detach themselves from their chart in their own destructors
  // (the virtual setter no longer reaches them here); this only drops the link.
  FParentChart = nullptr;
}

void TCustomChartElement::SetActive(bool Value) { ChangeBooleanField(FActive, Value); }

// The field comes by reference, so one helper serves many setters. An equal value returns early
// and causes no repaint; the helpers for the other types work the same way.
void TCustomChartElement::ChangeBooleanField(bool& Field, bool Value) {
  if (Field == Value) return;
  Field = Value;
  RepaintParent();
}

void TCustomChartElement::ChangeColorField(TColor& Field, TColor Value) {
  if (Field == Value) return;
  Field = Value;
  RepaintParent();
}

void TCustomChartElement::ChangeIntegerField(Integer& Field, Integer Value) {
  if (Field == Value) return;
  Field = Value;
  RepaintParent();
}

void TCustomChartElement::ChangeDoubleField(Double& Field, Double Value) {
  // The comparison is exact. NaN never equals itself, so storing NaN repaints even when the field
  // already holds it.
  if (Field == Value) return;
  Field = Value;
  RepaintParent();
}

void TCustomChartElement::ChangeStringField(std::string& Field, const std::string& Value) {
  if (Field == Value) return;
  Field = Value;
  RepaintParent();
}

void TCustomChartElement::RepaintParent() {
  // An element without a chart has nothing to repaint, so the setters can be used before it joins
  // one.
  if (FParentChart) FParentChart->InvalidateWindow();
}

TChartPen* TCustomChartElement::NewNotifyingPen() {
  // The caller owns the returned pen; the constructor hands it straight to FPen.
  return new TChartPen(TNotifyEvent(this, &TCustomChartElement::OwnedStyleChanged));
}

std::string TCustomChartElement::ElementEditorClassName(TClass ElementClass) {
  // A null class, or one that is not a chart element, gives an empty name and no instance is made.
  if (!ElementClass || !ElementClass->InheritsFrom(TCustomChartElement::StaticClass())) return std::string();
  // The name is a class-level answer; ask a throw-away instance.
  std::unique_ptr<TComponent> Sample(CreateComponent(ElementClass, nullptr));
  auto* Element = dynamic_cast<TCustomChartElement*>(Sample.get());
  return Element ? Element->EditorClassName() : std::string();
}

// A chart element as source is handled entirely here. Anything else is passed to
// TComponent::Assign.
void TCustomChartElement::TakeSettingsFrom(TPersistent* Source) {
  if (auto* Other = dynamic_cast<TCustomChartElement*>(Source)) {
    SetActive(Other->Active());
    FBrush->Assign(Other->Brush());
    SetPen(Other->Pen());
    SetTag(Other->Tag());
    return;
  }
  TComponent::Assign(Source);
}

TComponent* TCustomChartElement::GetParentComponent() const { return FParentChart; }

void TCustomChartElement::SetParentComponent(TComponent* Value) {
  // A value that is not a chart is ignored, and so is null, because the cast then gives null. An
  // element therefore cannot be detached through this method.
  if (auto* Chart = dynamic_cast<TCustomAxisPanel*>(Value)) SetParentChart(Chart);
}

void TCustomChartElement::Publish(TPublisher<TCustomChartElement>& P) {
  P.Property("ShowInEditor", &TCustomChartElement::ShowInEditor, &TCustomChartElement::SetShowInEditor).Default(true);
}

// =====================================================================================
// TCustomChartSeries
// =====================================================================================

TCustomChartSeries::TCustomChartSeries(TComponent* AOwner) : TCustomChartElement(AOwner) {}

void TCustomChartSeries::ApplyGalleryView3D(bool Flag) {
  if (FParentChart) FParentChart->SetView3D(Flag);
}

bool TCustomChartSeries::IsSameKind(const TCustomChartSeries* Other) const {
  if (!Other) return false;
  // Kinship counts in both directions: a class and its descendant are the same kind whichever one
  // is asked. Two classes that merely share an ancestor are not.
  return InheritsFrom(Other->ClassType()) || Other->InheritsFrom(ClassType());
}

// Beyond the repaint, the chart's series event and the editor are told, and only when the value
// really changed.
void TCustomChartSeries::SetActive(bool Value) {
  if (FActive == Value) return;
  FActive = Value;
  RepaintParent();
  if (FParentChart) SendSeriesEvent(5);
  NotifyEditorLink();
}

void TCustomChartSeries::SetTitle(const std::string& Value) {
  if (FTitle == Value) return;
  FTitle = Value;
  RepaintParent();
  SendSeriesEvent(2);
  NotifyEditorLink();
}

void TCustomChartSeries::NotifyEditorLink() {
  if (FParentChart && FParentChart->EditorLink()) FParentChart->EditorLink()->RefreshEditor();
}

void TCustomChartSeries::SendSeriesEvent(Byte Kind) {
  // The cast gives null for an object that is not a TChartSeries. The kinds sent in this code are
  // 2 after a title change, 3 after a colour, 5 after SetActive and 6 after a data change.
  if (FParentChart) FParentChart->SendSeriesEvent(dynamic_cast<TChartSeries*>(this), Kind);
}

// The series' own settings are taken first, then the base class copies the rest. Style and
// identifier are stored directly and cause no repaint.
void TCustomChartSeries::TakeSettingsFrom(TPersistent* Source) {
  if (auto* Other = dynamic_cast<TCustomChartSeries*>(Source)) {
    SetShowInLegend(Other->ShowInLegend());
    SetTitle(Other->Title());
    FStyle = Other->Style();
    FIdentifier = Other->Identifier();
  }
  TCustomChartElement::TakeSettingsFrom(Source);
}

void TCustomChartSeries::DefineProperties(TFiler* Filer) {
  TCustomChartElement::DefineProperties(Filer);
  // The identifier is not a published property. It is written through this pair of functions, and
  // only when it is not empty.
  Filer->DefineProperty(
      "Identifier", [this](TReader* R) { FIdentifier = R->ReadString(); },
      [this](TWriter* W) { W->WriteString(FIdentifier); }, !FIdentifier.empty());
  // The mask 63 keeps the six lowest bits on reading and on writing, so a stored 70 is read as 6.
  Filer->DefineProperty(
      "Style", [this](TReader* R) { FStyle = TChartSeriesStyle::FromBits(static_cast<UInt64>(R->ReadInteger()) & 63); },
      [this](TWriter* W) { W->WriteInteger(static_cast<Integer>(FStyle.Bits() & 63)); }, !FStyle.Empty());
}

void TCustomChartSeries::Publish(TPublisher<TCustomChartSeries>& P) {
  P.Property("ShowInLegend", &TCustomChartSeries::ShowInLegend, &TCustomChartSeries::SetShowInLegend).Default(true);
  P.Property("Title", &TCustomChartSeries::Title, &TCustomChartSeries::SetTitle);
}

// =====================================================================================
// TChartSeries: construction, points
// =====================================================================================

TChartSeries::TChartSeries(TComponent* AOwner) : TCustomChartSeries(AOwner) {
  // The container must exist before the lists are made. X is created first and Y second, and loops
  // elsewhere that start at K = 2 count on these two being lists 0 and 1.
  FValueLists = std::make_unique<TChartValueLists>();
  FX = new TChartValueList(this, "X");
  // The ascending order is what lets FindVisibleRange use a binary search on X.
  FX->SetOrder(loAscending);
  FY = new TChartValueList(this, "Y");
  // Y carries the values and X the positions until MakeXMandatory swaps the roles.
  FNotMandatory = FX;
  FMandatory = FY;
  FLabels = std::make_unique<TLabelsList>(this);
  FMarks = std::make_unique<TSeriesMarks>(this);
  FValueFormat = TextOr(MsgDefaultValueFormat, DefaultValueFormatText);
  FPercentFormat = TextOr(MsgDefaultPercentFormat, DefaultPercentFormatText);
  FDataSources = std::make_unique<TDataSourcesList>(this);
  FDependentSeries = std::make_unique<TCustomSeriesList>(this);
}

TChartSeries::~TChartSeries() {
  // The flag goes up first, so that Notification returns early for anything released during the
  // teardown.
  FComponentState.Include(csDestroying);
  if (FFunction) {
    // The link is cut on both sides before the delete, so the function's destructor finds no
    // series to call back and this series holds no dangling pointer.
    TPlotFunction* F = FFunction;
    FFunction = nullptr;
    F->FResultSeries = nullptr;
    delete F;
  }
  LeaveSourceLists();
  FDataSources->ClearRaw();
  // Dependents forget this series as a source.
  for (Integer I = 0; I < FDependentSeries->Count(); ++I)
    FDependentSeries->SeriesAt(I)->DataSources()->RemoveRaw(this);
  // The points are cleared while the list of dependents is still filled, since ClearPoints sends
  // them a notice.
  ClearPoints();
  FDependentSeries->Clear();
  // Leaving the chart has to happen here, because the base destructor only drops the link.
  if (FParentChart) SetParentChart(nullptr);
  // The marks go last: ClearPoints and SetParentChart above both use them.
  FMarks.reset();
}

// After this, AppendValue stores its value as X, and the visible range is searched along Y with
// the vertical axis.
void TChartSeries::MakeXMandatory() {
  FMandatory = FX;
  FNotMandatory = FY;
  FYMandatory = false;
}

// The X list decides the number of points. Other lists may be shorter, which is why deletions
// check each list's own count.
Integer TChartSeries::NumberOfPoints() const { return FX->ValueCount(); }

TChartValueList* OwnZValues(TChartSeries* Series) {
  if (!Series->HasOwnZValues) return nullptr;
  TChartValueList* Z = Series->ValueListByName("Z");
  // ValueListByName answers with the Y list when no name matches, so getting Y back means that
  // there is no Z list.
  return Z != Series->YValues() ? Z : nullptr;
}

Double TChartSeries::XValueAt(Integer Index) const { return FX->ValueAt(Index); }
Double TChartSeries::YValueAt(Integer Index) const { return FY->ValueAt(Index); }
Double TChartSeries::MainValueAt(Integer Index) const { return FMandatory->ValueAt(Index); }

std::string TChartSeries::PointLabel(Integer Index) const { return FLabels->ReadLabel(Index); }
void TChartSeries::StorePointLabel(Integer Index, const std::string& Text) { FLabels->WriteLabel(Index, Text); }

void TChartSeries::StoreXValue(Integer Index, Double Value) {
  FX->SetValueAt(Index, Value);
  RepaintParent();
}

void TChartSeries::StoreYValue(Integer Index, Double Value) {
  FY->SetValueAt(Index, Value);
  RepaintParent();
}

TColor TChartSeries::StoredPointColor(Integer Index) const {
  // The colour list may be absent or shorter than the points. A missing entry reads as clDefault,
  // which sends ColorOfPoint on to its next choice.
  if (!FValueColors || Index < 0 || Index >= static_cast<Integer>(FValueColors->size())) return clDefault;
  return (*FValueColors)[static_cast<size_t>(Index)];
}

void TChartSeries::CreateColorList() {
  if (!FValueColors) FValueColors = std::make_unique<std::vector<TColor>>();
  // The list is only ever lengthened here, and the new entries are clDefault.
  if (static_cast<Integer>(FValueColors->size()) < PointCount())
    FValueColors->resize(static_cast<size_t>(PointCount()), clDefault);
}

void TChartSeries::StorePointColor(Integer Index, TColor Color) {
  if (Index < 0 || Index >= PointCount())
    throw ERangeError("point index " + IntToStr(Index) + " outside 0.." + IntToStr(PointCount() - 1));
  // A default colour in a series without a colour list changes nothing, so no list is made for it.
  if (!FValueColors && Color == clDefault) return;
  CreateColorList();
  (*FValueColors)[static_cast<size_t>(Index)] = Color;
  RepaintParent();
}

Integer TChartSeries::AppendXY(Double X, Double Y, const std::string& Label, TColor Color) {
  // The pending values are set first so that an OnBeforeAdd handler can look at them. If it
  // refuses, nothing has been stored and the result is -1.
  FX->PendingValue = X;
  FY->PendingValue = Y;
  if (OnBeforeAdd && !OnBeforeAdd(this)) return -1;
  // The X list picks the place, and the other lists follow it. In an ascending list of 1, 2, 5 a
  // new 3 lands at index 2, so its Y goes to index 2 as well.
  Integer Index = FX->StoreValue(X);
  FY->InsertValueAt(Index, Y);
  // The extra lists take their pending value, which the caller or the handler has to set
  // beforehand. A list that is too short gets it at its end.
  for (Integer K = 2; K < FValueLists->Count(); ++K) {
    TChartValueList* L = FValueLists->ValueListAt(K);
    L->InsertValueAt(std::min(Index, L->ValueCount()), L->PendingValue);
  }
  if (FValueColors) {
    // A short colour list is filled up to the insert position first: with 1 entry and index 3 it
    // grows to 3, and the insert makes it 4. Inserting past the end would be undefined.
    if (static_cast<Integer>(FValueColors->size()) < Index) FValueColors->resize(static_cast<size_t>(Index), clDefault);
    FValueColors->insert(FValueColors->begin() + Index, Color);
  } else if (Color != clDefault) {
    // The first real colour creates the list. The new point is already counted, hence the minus 1:
    // with 3 older points there are 3 defaults before the insert.
    FValueColors = std::make_unique<std::vector<TColor>>(static_cast<size_t>(PointCount() - 1), clDefault);
    FValueColors->insert(FValueColors->begin() + Index, Color);
  }
  // Once any label exists, empty ones are inserted too, or later labels would slip to the wrong
  // points.
  if (!Label.empty() || !FLabels->Empty()) FLabels->InsertLabel(Index, Label);
  // While RefreshLock is held, points are added silently; ResumeRefresh sends one notice for them
  // all.
  if (RefreshLock <= 0) NotifyPointAdded(this, Index);
  return Index;
}

bool TChartSeries::AppendBlock(Integer Count, const std::vector<TValueColumn>& Columns, const TColor* Colours) {
  if (Count <= 0) return true;
  // False tells the caller that nothing was changed and the points need another way in. Handlers,
  // dependents and labels need work for each point, which a block does not do.
  if (OnBeforeAdd || OnAfterAdd || FDependentSeries->Count() > 0 || !FLabels->Empty()) return false;
  const Integer First = PointCount();
  // Colours beyond the last point would push the block's colours away from their points.
  if (FValueColors && static_cast<Integer>(FValueColors->size()) > First) return false;
  // One slot per list, pointing into Columns. A slot left null means the caller gave no values for
  // that list.
  std::vector<const TValueColumn*> Sources(static_cast<size_t>(FValueLists->Count()), nullptr);
  for (const TValueColumn& C : Columns) {
    Integer K = 0;
    while (K < FValueLists->Count() && FValueLists->ValueListAt(K) != C.List) ++K;
    if (K == FValueLists->Count()) return false;  // not a list of this series
    Sources[static_cast<size_t>(K)] = &C;
  }
  for (Integer K = 0; K < FValueLists->Count(); ++K) {
    const TChartValueList* L = FValueLists->ValueListAt(K);
    // Values are put at the end unsorted, so an ordered list is refused. The X list starts as
    // ascending and must have been set to loNone. Equal lengths keep the rows of the block
    // aligned.
    if (L->Order() != loNone || L->ValueCount() != First) return false;
  }
  // The room first: running out of memory leaves every list as it was.
  if (Int64(First) + Count > INT32_MAX)
    throw ERangeError("a series of " + IntToStr(First) + " points cannot take " + IntToStr(Count) + " more");
  ReservePoints(First + Count);
  // A colour list is made only when at least one given colour is not clDefault.
  if (Colours && !FValueColors && std::any_of(Colours, Colours + Count, [](TColor C) { return C != clDefault; }))
    FValueColors = std::make_unique<std::vector<TColor>>();
  // Reserving now means that the resize and insert below need no new memory, once the value lists
  // have already grown.
  if (FValueColors) FValueColors->reserve(static_cast<size_t>(First) + static_cast<size_t>(Count));
  for (Integer K = 0; K < FValueLists->Count(); ++K) {
    const TValueColumn* C = Sources[static_cast<size_t>(K)];
    FValueLists->ValueListAt(K)->AppendValues(C ? C->Values : nullptr, C ? C->Stride : sizeof(Double), Count);
  }
  if (FValueColors) {
    // Older points without an entry are filled in first. With 5 points and 2 colours the list
    // grows to 5, so the block's colours start at index 5.
    FValueColors->resize(static_cast<size_t>(First), clDefault);
    if (Colours) FValueColors->insert(FValueColors->end(), Colours, Colours + Count);
    else FValueColors->resize(static_cast<size_t>(First) + static_cast<size_t>(Count), clDefault);
  }
  return true;
}

Integer TChartSeries::AppendValue(Double Value, const std::string& Label, TColor Color) {
  // The other coordinate is the running count: with 3 points present, a value of 7 is stored at X
  // = 3.
  if (FYMandatory) return AppendXY(FX->ValueCount(), Value, Label, Color);
  return AppendXY(Value, FY->ValueCount(), Label, Color);
}

void TChartSeries::NotifyPointAdded(TChartSeries* Sender, Integer Index) {
  (void)Sender;
  // The handler runs first, then the dependents, then the repaint. An inactive series skips the
  // repaint only.
  OnAfterAdd(this, Index);
  // The codes sent in this code are 0 for cleared, 1 for added, 2 for deleted, 3 for changed data
  // and 4 for a new order.
  NotifyDependentSeries(1, Index);
  if (FActive) RepaintParent();
}

void TChartSeries::DeletePointAt(Integer Index) {
  // A negative index is refused as well: it would reach before the storage.
  if (Index < 0 || Index >= PointCount())
    throw ChartException(Format(TextOr(MsgSeriesDeleteValueIndexDOutOf,
                                       "Series Delete: ValueIndex %d out of bounds (0 to %d)."),
                                {Index, PointCount() - 1}));
  for (Integer K = 0; K < FValueLists->Count(); ++K) {
    TChartValueList* L = FValueLists->ValueListAt(K);
    // A list shorter than the point count has no entry to remove; testing its own length keeps the
    // index in range.
    if (Index < L->ValueCount()) L->RemoveValueAt(Index);
  }
  if (FValueColors && Index < static_cast<Integer>(FValueColors->size()))
    FValueColors->erase(FValueColors->begin() + Index);
  FLabels->DeleteLabel(Index);
  // Mark positions and mark items are kept by point index, so they have to close up together with
  // the values.
  FMarks->Positions()->Delete(Index);
  FMarks->Items()->Delete(Index);
  NotifyDependentSeries(2, Index);
  if (FActive) RepaintParent();
}

void TChartSeries::DeletePointRange(Integer Start, Integer Quantity, bool RemoveGap) {
  if (Quantity <= 0) EngineAssertionFailed("Quantity of data points to delete must be greater than zero.", __LINE__);
  if (Start < 0) throw ERangeError("point range start " + IntToStr(Start) + " is negative");
  // The sum is taken in 64 bits: a Start of 2147483000 with a Quantity of 1000 would overflow an
  // Integer and could slip past the check.
  if (Int64(Start) + Quantity - 1 >= PointCount())
    EngineAssertionFailed("Quantity of data to delete must be less than Count.", __LINE__);
  for (Integer K = 0; K < FValueLists->Count(); ++K) FValueLists->ValueListAt(K)->RemoveRange(Start, Quantity);
  if (FValueColors && Start < static_cast<Integer>(FValueColors->size())) {
    // The end is cut to the colours that exist: Start 2, Quantity 4 and 5 colours erase the
    // entries 2 to 4.
    auto End = std::min<Int64>(Int64(Start) + Quantity, static_cast<Int64>(FValueColors->size()));
    FValueColors->erase(FValueColors->begin() + Start, FValueColors->begin() + End);
    if (FValueColors->empty()) FValueColors.reset();
  }
  FLabels->DeleteRange(Start, Quantity);
  FMarks->Positions()->DeleteRange(Start, Quantity);
  // A range has no single index, so the dependents get -1.
  NotifyDependentSeries(2, -1);
  if (FActive) RepaintParent();
  // RemoveGap refills the non-mandatory list, so the positions the deleted points had do not
  // remain as a hole.
  if (RemoveGap) FNotMandatory->FillSequence();
}

void TChartSeries::ClearValueStorage() {
  for (Integer K = 0; K < FValueLists->Count(); ++K) FValueLists->ValueListAt(K)->EmptyValues();
  FValueColors.reset();
  FLabels->Clear();
  if (FMarks) FMarks->ClearPositions();
}

void TChartSeries::ClearPoints() {
  // The visible range is reset before the storage goes, so that PaintAllPoints returns at once
  // instead of using old indexes.
  VisibleFirst = VisibleLast = -1;
  ClearValueStorage();
  OnClearValues(this);
  NotifyDependentSeries(0);
  if (FFunction) FFunction->SourceCleared();
  // The destructor comes through here as well, and a chart that is itself being destroyed must not
  // be asked to repaint.
  if (FActive && FParentChart && !FParentChart->ComponentState().Contains(csDestroying)) RepaintParent();
}

void TChartSeries::ExchangePointEntries(Integer A, Integer B) {
  // No repaint or notice is sent for a single swap; that is left to the code that does the
  // swapping.
  for (Integer K = 0; K < FValueLists->Count(); ++K) FValueLists->ValueListAt(K)->ExchangeValues(A, B);
  if (FValueColors) {
    Integer N = static_cast<Integer>(FValueColors->size());
    if (A < N && B < N) std::swap((*FValueColors)[A], (*FValueColors)[B]);
  }
  if (!FLabels->Empty()) FLabels->Exchange(A, B);
}

void TChartSeries::ApplyPointPermutation(const std::vector<Integer>& Perm) {
  // A permutation of the wrong length is ignored, and the order stays as it was.
  if (static_cast<Integer>(Perm.size()) != PointCount()) return;
  for (Integer K = 0; K < FValueLists->Count(); ++K) FValueLists->ValueListAt(K)->ApplyPermutation(Perm);
  if (FValueColors) {
    // The colour list is filled up to the point count first, since any old index may be looked up
    // below.
    CreateColorList();
    std::vector<TColor> Sorted(FValueColors->size(), clDefault);
    // Perm[I] is the old index of the point that moves to I. With colours a, b, c and Perm 2, 0, 1
    // the result is c, a, b.
    for (size_t I = 0; I < Perm.size(); ++I) Sorted[I] = (*FValueColors)[static_cast<size_t>(Perm[I])];
    FValueColors->swap(Sorted);
  }
  FLabels->ApplyPermutation(Perm);
  NotifyDependentSeries(4, 0);
  RepaintParent();
}

// --- colours -----------------------------------------------------------------------------

TColor TChartSeries::ColorOfPoint(Integer Index) {
  // A stored colour comes first, then the palette if each point has its own colour, and the series
  // colour last.
  TColor C = StoredPointColor(Index);
  if (C != clDefault) return C;
  if (FColorEachPoint) {
    if (FParentChart) return FParentChart->PaletteColor(Index);
    // Without a chart the default palette is used and wraps round: with 12 colours, index 14 takes
    // colour 2.
    if (!DefaultChartColors.empty() && Index >= 0)
      return DefaultChartColors[static_cast<size_t>(Index) % DefaultChartColors.size()];
  }
  return SeriesColor();
}

void TChartSeries::SetSeriesColor(TColor Value) {
  // A chart-given colour stays unstored.
  if (FSeriesColor == clDefault && Value == DefaultColor) return;
  // Past this point the colour counts as stored. DefaultColor follows it, so both hold the same
  // value.
  if (FSeriesColor == Value) return;
  FSeriesColor = Value;
  RepaintParent();
  DefaultColor = Value;
  SendSeriesEvent(3);
  NotifyEditorLink();
}

void TChartSeries::AdoptDefaultColor(TColor Color) {
  // DefaultColor has to be set before the call: SetSeriesColor then finds it equal and, if no
  // colour was stored, returns without storing one.
  DefaultColor = Color;
  SetSeriesColor(Color);
}

// --- chart membership ----------------------------------------------------------------------

void TChartSeries::SetParentChart(TCustomAxisPanel* Value) {
  // Setting the same chart again is ignored, so the series is not removed and added anew.
  if (FParentChart == Value) return;
  if (FParentChart) {
    TCustomAxisPanel* Old = FParentChart;
    Old->RemoveSeries(this);  // RemovedFromChart drops the link
    FParentChart = nullptr;
  }
  // The link is set before AddSeries, because AddedToChart returns without doing anything while it
  // is null.
  FParentChart = Value;
  if (FMarks) FMarks->BindToPanel(Value);
  if (Value) Value->AddSeries(this);
}

void TChartSeries::AddedToChart() {
  if (!FParentChart) return;
  // A series without a stored colour takes a free one from the chart. SetSeriesColor returns early
  // in that case, so the event and the editor notice are sent from here.
  if (FSeriesColor == clDefault) {
    AdoptDefaultColor(FParentChart->FreeSeriesColor(true, this));
    SendSeriesEvent(3);
    NotifyEditorLink();
  }
  ResolveAxes();
  RefreshFromSource();
}

void TChartSeries::RemovedFromChart() {
  // The chart may still show this series' cursor. It is put back only if nothing else has replaced
  // it since.
  if (FParentChart && FCursor != 0 && FParentChart->Cursor() == FCursor)
    FParentChart->SetCursor(FParentChart->DesignCursor);
  LeaveSourceLists();
  // Only the link: the chart is already removing the series from its list.
  TCustomChartElement::SetParentChart(nullptr);
  // The axes belong to the chart being left. With null in their place, the conversions below
  // return 0.
  ActiveHorizAxis = ActiveVertAxis = nullptr;
}

// --- axes --------------------------------------------------------------------------------

void TChartSeries::ResolveAxes() {
  // Bottom and left are the fallback, also for a custom setting whose axis is missing. The "both"
  // settings resolve to them too, and BelongsToAxis covers the second axis.
  ActiveHorizAxis = ActiveVertAxis = nullptr;
  if (!FParentChart) return;
  ActiveHorizAxis = FParentChart->BottomAxis();
  if (FHorizAxis == aTopAxis) ActiveHorizAxis = FParentChart->TopAxis();
  else if (FHorizAxis == aCustomHorizAxis && FCustomHorizAxis) ActiveHorizAxis = FCustomHorizAxis;
  ActiveVertAxis = FParentChart->LeftAxis();
  if (FVertAxis == aRightAxis) ActiveVertAxis = FParentChart->RightAxis();
  else if (FVertAxis == aCustomVertAxis && FCustomVertAxis) ActiveVertAxis = FCustomVertAxis;
}

void TChartSeries::SetHorizAxis(THorizAxis Value) {
  if (FHorizAxis == Value) return;
  FHorizAxis = Value;
  // During loading the properties arrive one by one, so a custom axis read earlier must not be
  // dropped here.
  if (Value != aCustomHorizAxis && !IsLoading()) FCustomHorizAxis = nullptr;
  ResolveAxes();
  RepaintParent();
}

void TChartSeries::SetVertAxis(TVertAxis Value) {
  if (FVertAxis == Value) return;
  FVertAxis = Value;
  if (Value != aCustomVertAxis && !IsLoading()) FCustomVertAxis = nullptr;
  ResolveAxes();
  RepaintParent();
}

void TChartSeries::AssignCustomHorizAxis(TChartAxis* Axis) {
  FCustomHorizAxis = Axis;
  // A null axis puts the series back on the bottom axis.
  FHorizAxis = Axis ? aCustomHorizAxis : aBottomAxis;
  ResolveAxes();
  RepaintParent();
}

void TChartSeries::AssignCustomVertAxis(TChartAxis* Axis) {
  FCustomVertAxis = Axis;
  FVertAxis = Axis ? aCustomVertAxis : aLeftAxis;
  ResolveAxes();
  RepaintParent();
}

bool TChartSeries::BelongsToAxis(TChartAxis* Axis) {
  if (!Axis || !UsesAxes()) return false;
  if (Axis == ActiveHorizAxis || Axis == ActiveVertAxis) return true;
  if (!FParentChart) return false;
  // With both horizontal axes in use only one is the active one, so the pair is tested separately
  // here.
  if (FHorizAxis == aBothHorizAxis && (Axis == FParentChart->BottomAxis() || Axis == FParentChart->TopAxis()))
    return true;
  return FVertAxis == aBothVertAxis && (Axis == FParentChart->LeftAxis() || Axis == FParentChart->RightAxis());
}

TChartValueList* TChartSeries::ValueListOfAxis(TChartAxis* Axis) {
  // Null means the axis does not belong to this series; callers have to test for it.
  if (!BelongsToAxis(Axis)) return nullptr;
  return Axis->Horizontal() ? FX : FY;
}

Integer TChartSeries::XValueToScreen(Double Value) const {
  // Without an axis the answer is 0, which cannot be told from a real pixel 0.
  return ActiveHorizAxis ? ActiveHorizAxis->CalcXPosValue(Value) : 0;
}

Integer TChartSeries::YValueToScreen(Double Value) const {
  return ActiveVertAxis ? ActiveVertAxis->CalcYPosValue(Value) : 0;
}

Integer TChartSeries::MandatoryValueToScreen(Double Value) const {
  // With Y mandatory the value runs along the vertical axis, otherwise along the horizontal one.
  return FYMandatory ? YValueToScreen(Value) : XValueToScreen(Value);
}

Double TChartSeries::XScreenToValue(Integer Pixel) const {
  return ActiveHorizAxis ? ActiveHorizAxis->CalcPosPoint(Pixel) : 0;
}

Double TChartSeries::YScreenToValue(Integer Pixel) const {
  return ActiveVertAxis ? ActiveVertAxis->CalcPosPoint(Pixel) : 0;
}

Integer TChartSeries::ScreenXOfPoint(Integer Index) { return XValueToScreen(XValueAt(Index)); }
Integer TChartSeries::ScreenYOfPoint(Integer Index) { return YValueToScreen(YValueAt(Index)); }

TChartValueList* TChartSeries::ValueListByName(const std::string& Name) {
  // Every list is compared, X and Y included: asking for "X" gives the X list.
  const std::string Wanted = UpperCase(Name);
  for (Integer K = 0; K < FValueLists->Count(); ++K)
    if (UpperCase(FValueLists->ValueListAt(K)->Name()) == Wanted) return FValueLists->ValueListAt(K);
  // An unknown name gives the Y list, never null. Callers that need to know whether a list exists
  // must compare, as OwnZValues does.
  return FY;
}

Double TChartSeries::HighestX() { return FX->HighestValue(); }
Double TChartSeries::HighestY() { return FY->HighestValue(); }
Double TChartSeries::LowestX() { return FX->LowestValue(); }
Double TChartSeries::LowestY() { return FY->LowestValue(); }

// --- visible range, pages, drawing walk --------------------------------------------------------

void TChartSeries::FindVisibleRange() {
  // -1 in VisibleFirst means that nothing is to be drawn, and PaintAllPoints tests for it.
  VisibleFirst = VisibleLast = -1;
  const Integer Count = PointCount();
  if (Count == 0) return;
  // The search runs along the axis of the non-mandatory list: horizontal when Y holds the values.
  TChartAxis* Axis = FYMandatory ? ActiveHorizAxis : ActiveVertAxis;
  // A list whose order a stored value broke is walked whole until it is sorted again.
  if (!OrderedClipping || FNotMandatory->Order() == loNone || FNotMandatory->OrderBroken() || !Axis ||
      !FParentChart) {
    VisibleFirst = 0;
    VisibleLast = Count - 1;
    return;
  }
  const TRect& R = FParentChart->PlotRect;
  Integer NearPx, FarPx;
  // NearPx is the end of the plot where the axis has its smaller value, and an inverted axis swaps
  // the ends. Pixels grow downwards, so on an upright vertical axis that end is the bottom.
  if (Axis->Horizontal()) {
    NearPx = Axis->Inverted() ? R.Right : R.Left;
    FarPx = Axis->Inverted() ? R.Left : R.Right;
  } else {
    NearPx = Axis->Inverted() ? R.Top : R.Bottom;
    FarPx = Axis->Inverted() ? R.Bottom : R.Top;
  }
  const Double NearValue = Axis->CalcPosPoint(NearPx);
  const Double FarValue = Axis->CalcPosPoint(FarPx);
  const Double* V = FNotMandatory->Data();
  if (FNotMandatory->Order() == loDescending) {
    // The first value is the largest and the last the smallest: the points
    // are either all left of the plot, all right of it, or drawn whole.
    if (V[0] < NearValue) return;
    VisibleFirst = 0;
    // A VisibleLast of -1 beside a VisibleFirst of 0 also paints nothing, because the loop over
    // the points then makes no step.
    if (V[Count - 1] > FarValue) VisibleLast = ExtendVisibleRange || V[0] <= FarValue ? 0 : -1;
    else VisibleLast = Count - 1;
    return;
  }
  // The list is ascending: binary searches give the same indexes as a scan.
  const Double* First = std::lower_bound(V, V + Count, NearValue);
  // Here the last value still lies before the near edge, so the range stays at -1.
  if (First == V + Count) return;
  VisibleFirst = static_cast<Integer>(First - V);
  // With values 1 to 5 and a plot from 1.5 to 3.5, the first index is 1 and this search finds
  // index 3, the value 4 just beyond the edge.
  if (V[Count - 1] > FarValue) {
    const Double* Last = std::lower_bound(First, V + Count, FarValue);
    VisibleLast = Last == V + Count ? Count - 1 : static_cast<Integer>(Last - V);
    // That point beyond the edge is kept when ExtendVisibleRange is set. Otherwise the index steps
    // back, in the example from 3 to 2.
    if (!ExtendVisibleRange && V[VisibleLast] > FarValue) --VisibleLast;
  } else {
    VisibleLast = Count - 1;
  }
}

void TChartSeries::PagePointRange(Integer& First, Integer& Last) {
  const Integer Count = PointCount();
  // An empty series gives -1 for both ends, so callers must not use them as indexes.
  if (Count == 0) {
    First = Last = -1;
    return;
  }
  const Integer M = FParentChart ? FParentChart->MaxPointsPerPage() : 0;
  // No page size means no paging, and the range covers all points.
  if (M <= 0) {
    First = 0;
    Last = Count - 1;
    return;
  }
  const Integer Page = std::max(1, FParentChart->Page());
  // The product is taken in 64 bits and capped, since a large page number could overflow. With 10
  // points per page, page 3 starts at index 20.
  First = M == 1 ? Page - 1 : static_cast<Integer>(std::min<Int64>(Int64(M) * (Page - 1), INT32_MAX));
  if (First >= Count) First = M * std::max(0, Count / M - 1);
  Last = static_cast<Integer>(std::min<Int64>(Int64(First) + M - 1, INT32_MAX));
  // A last page that is not full ends at the last point: 25 points, 10 per page and First 20 give
  // 5 + 20 - 1 = 24.
  if (Last >= Count) Last = Count % M + First - 1;
  if (Last >= Count) Last = Count - 1;
}

void TChartSeries::PaintAllPoints() {
  if (VisibleFirst < 0) return;
  // Points may have been removed since the range was found, so its end is cut to the present
  // count.
  const Integer Last = std::min(VisibleLast, PointCount() - 1);
  const bool Forward = PaintsValuesForward();
  // With no look function installed the points are painted in one plain loop, in the direction the
  // axis asks for.
  if (!SeriesPaintLook) {
    if (Forward)
      for (Integer I = VisibleFirst; I <= Last; ++I) PaintPointAt(I);
    else
      for (Integer I = Last; I >= VisibleFirst; --I) PaintPointAt(I);
    return;
  }
  // In blocks, a look between them.
  const Integer N = Last - VisibleFirst + 1;
  for (Integer K = 0; K < N; K += SeriesPaintLookPoints) {
    // The look is told how many points were painted since the last one, 0 at the start. If it
    // returns true the walk stops and the remaining points are not painted.
    if (SeriesPaintLook(this, K == 0 ? 0 : SeriesPaintLookPoints)) return;
    const Integer End = std::min(N, K + SeriesPaintLookPoints);
    // Counting J up and subtracting it from Last gives the same backward order as the plain loop.
    for (Integer J = K; J < End; ++J) PaintPointAt(Forward ? VisibleFirst + J : Last - J);
  }
}

bool TChartSeries::PaintsValuesForward() {
  // With X mandatory the points follow one another along the vertical axis, so its direction
  // decides.
  if (!FYMandatory) return !(ActiveVertAxis && ActiveVertAxis->Inverted());
  const bool Inverted = ActiveHorizAxis && ActiveHorizAxis->Inverted();
  // A turned view reverses the order: a normal axis is then painted backwards and an inverted one
  // forwards.
  return FParentChart && FParentChart->ViewTurned ? Inverted : !Inverted;
}

bool TChartSeries::PaintsSeriesForward(Integer Index) {
  (void)Index;
  return !(FParentChart && FParentChart->ViewTurned);
}

void TChartSeries::PrepareValuesDrawing() { BeforeDrawValues(this); }
void TChartSeries::FinishValuesDrawing() { AfterDrawValues(this); }

// The base shape is a plain colour box drawn by the chart, the same for any Index.
void TChartSeries::PaintLegendShape(Integer Index, const TRect& Rect) {
  (void)Index;
  if (FParentChart) FParentChart->PaintLegendColorBox(Rect);
}

void TChartSeries::PrepareLegendCanvas(Integer Index, TColor& BackColor, TChartBrushStyle& BrushStyle) {
  (void)Index;
  (void)BackColor;
  (void)BrushStyle;
}

// --- depth ---------------------------------------------------------------------------------

void TChartSeries::ComputeDepthRange() {
  // AutoZOrder must have been settled by AssignZOrder before this runs. With a series depth of 10
  // and order 2 the series spans 20 to 30 with its middle at 25; an FDepth of 4 ends it at 24.
  const Integer SeriesDepth = FParentChart ? FParentChart->SeriesDepth : 0;
  StartZ = SeriesDepth * AutoZOrder;
  EndZ = StartZ + (FDepth != -1 ? FDepth : SeriesDepth);
  MiddleZ = (StartZ + EndZ) / 2;
  // The marks are placed at the middle depth, so this has to be repeated whenever the depth
  // changes.
  FMarks->ZPosition = MiddleZ;
}

void TChartSeries::AssignZOrder() {
  if (!FParentChart) return;
  // -1 stands for an automatic order. In 3D the series takes the next free place; in a flat chart
  // the automatic ones share 0.
  if (FZOrder == -1) {
    if (FParentChart->View3D()) {
      ++FParentChart->MaxZOrder;
      AutoZOrder = FParentChart->MaxZOrder;
    } else {
      AutoZOrder = 0;
    }
  } else {
    // A fixed order lifts the maximum, so automatic series handled later are placed after it.
    FParentChart->MaxZOrder = std::max(FParentChart->MaxZOrder, FZOrder);
  }
}

bool TChartSeries::ZOrderShared() {
  if (!FParentChart) return false;
  for (Integer I = 0; I < FParentChart->SeriesTotal(); ++I) {
    TChartSeries* S = FParentChart->SeriesAt(I);
    // Inactive series and those with Z values of their own do not count as sharing the place.
    if (S != this && S->Active() && !S->HasOwnZValues && S->EffectiveZOrder() == EffectiveZOrder()) return true;
  }
  return false;
}

bool TChartSeries::IsFirstOfZOrder() {
  if (!FActive) return false;
  if (!FParentChart) return true;
  for (Integer I = 0; I < FParentChart->SeriesTotal(); ++I) {
    TChartSeries* S = FParentChart->SeriesAt(I);
    // The chart's list order decides: reaching this series before any other active one of the same
    // order makes it the first.
    if (S == this) return true;
    if (S->Active() && S->EffectiveZOrder() == EffectiveZOrder()) return false;
  }
  return true;
}

// --- mouse -----------------------------------------------------------------------------------

bool TChartSeries::TrackMouseOver(Integer X, Integer Y) {
  // With no cursor and no handler the answer would change nothing, so the search for a point is
  // spared.
  if (FCursor == 0 && !OnMouseEnter && !OnMouseLeave) return false;
  if (PointIndexAtPixel(X, Y) == -1) {
    // MouseInside remembers the last state, so the leave event comes once and not on each move
    // outside.
    if (MouseInside) {
      MouseInside = false;
      OnMouseLeave(this);
    }
    return false;
  }
  // The cursor is set on each move over a point, while the enter event below fires only on the
  // first.
  if (FCursor != 0 && FParentChart) FParentChart->SetCursor(FCursor);
  if (!MouseInside) {
    MouseInside = true;
    OnMouseEnter(this);
  }
  return true;
}

// --- settings ---------------------------------------------------------------------------------

void TChartSeries::SetXValues(TChartValueList* Value) {
  FX->Assign(Value);
  RepaintParent();
}

void TChartSeries::SetYValues(TChartValueList* Value) {
  FY->Assign(Value);
  RepaintParent();
}

void TChartSeries::SetMarks(TSeriesMarks* Value) { FMarks->Assign(Value); }

bool TChartSeries::IsValueFormatStored() const {
  // Compared with the same text the constructor uses, so an untouched format is not written out.
  return FValueFormat != TextOr(MsgDefaultValueFormat, DefaultValueFormatText);
}

bool TChartSeries::IsPercentFormatStored() const {
  return FPercentFormat != TextOr(MsgDefaultPercentFormat, DefaultPercentFormatText);
}

void TChartSeries::SetColorSource(const std::string& Value) {
  if (FColorSource == Value) return;
  FColorSource = Value;
  // A new source name takes effect only by reading the data again.
  RefreshFromSource();
}

void TChartSeries::SetXLabelsSource(const std::string& Value) {
  if (FXLabelsSource == Value) return;
  FXLabelsSource = Value;
  RefreshFromSource();
}

void TChartSeries::ResumeRefresh() {
  if (RefreshLock <= 0) return;
  // Locks can be nested, and only the last release announces the change. Surplus calls are stopped
  // by the test above, so the counter does not fall below 0.
  if (--RefreshLock == 0) AnnounceDataChange();
}

void TChartSeries::AnnounceDataChange() {
  NotifyDependentSeries(3, 0);
  SendSeriesEvent(6);
}

void TChartSeries::SnapshotDefaults() {
  DefaultSettings = SeriesSettingsStringHook ? SeriesSettingsStringHook(this) : std::string();
}

void TChartSeries::TakeSettingsFrom(TPersistent* Source) {
  auto* Other = dynamic_cast<TChartSeries*>(Source);
  TCustomChartSeries::TakeSettingsFrom(Source);
  // Anything that is not a series has given what it can by now. Copying from itself stops too,
  // since the next step would cut off the very source to be copied.
  if (!Other || Other == this) return;
  SetDataSource(nullptr);
  // Settings follow the role, not the name: if one series has Y as its mandatory list and the
  // other X, the lists are crossed.
  if (Other->YMandatory() == FYMandatory) {
    FX->TakeSettingsFrom(Other->XValues());
    FY->TakeSettingsFrom(Other->YValues());
  } else {
    FX->TakeSettingsFrom(Other->YValues());
    FY->TakeSettingsFrom(Other->XValues());
  }
  FXLabelsSource = Other->XLabelsSource();
  FColorSource = Other->ColorSource();
  // Lists 0 and 1 are done above. The rest are matched by position, as far as both series have
  // them.
  const Integer Lists = std::min(FValueLists->Count(), Other->ValueLists()->Count());
  for (Integer K = 2; K < Lists; ++K)
    FValueLists->ValueListAt(K)->TakeSettingsFrom(Other->ValueLists()->ValueListAt(K));
  FMarks->Assign(Other->Marks());
  // When the source has no stored colour, clDefault is copied and AdoptDefaultColor then leaves
  // this series without a stored one as well.
  FSeriesColor = Other->StoredSeriesColor();
  AdoptDefaultColor(Other->DefaultColor);
  FColorEachPoint = Other->ColorEachPoint();
  FValueFormat = Other->ValueFormat();
  FPercentFormat = Other->PercentFormat();
  FCustomHorizAxis = Other->CustomHorizAxis();
  FCustomVertAxis = Other->CustomVertAxis();
  FHorizAxis = Other->HorizAxis();
  FVertAxis = Other->VertAxis();
  FSourceReactions = Other->SourceReactions();
  FCursor = Other->Cursor();
  FDepth = Other->Depth();
  // The axis fields were written directly, without their setters, so the active axes have to be
  // worked out again.
  ResolveAxes();
  // The function is not duplicated: the same object gets this series as its result, and only if
  // this series has none yet.
  if (Other->CalcFunction() && !FFunction) Other->CalcFunction()->SetResultSeries(this);
  DataFromStream = Other->DataFromStream;
  // A source series with live data sources passes those on. Otherwise its points, colours and
  // labels are copied as they stand.
  if (Other->DataSource() && !Other->DataFromStream) {
    FDataSources->ClearRaw();
    for (Integer I = 0; I < Other->DataSources()->Count(); ++I) AppendSource(Other->DataSources()->SourceAt(I));
  } else {
    if (Other->HasPointColors())
      FValueColors = std::make_unique<std::vector<TColor>>(*Other->FValueColors);
    else
      FValueColors.reset();
    CopyLabels(Other);
    CopyAllValuesFrom(Other);
  }
  RefreshFromSource();
}

void TChartSeries::GetChildren(TGetChildProc Proc, TComponent* Root) {
  TCustomChartSeries::GetChildren(Proc, Root);
  // The function is handed out as a child of the series, next to what the base class reports.
  if (FFunction) Proc(FFunction);
}

void TChartSeries::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomChartSeries::Notification(AComponent, Operation);
  // The destructor has already dealt with function and sources, so removals reported during it are
  // ignored.
  if (Operation != opRemove || IsDestroying()) return;
  if (AComponent == FFunction) {
    // The function is going away by other means; only the pointer is dropped, and it must not be
    // deleted here.
    FFunction = nullptr;
    return;
  }
  if (FDataSources->IndexOf(AComponent) < 0) return;
  // The component that DataSource() returns takes the full removal first. Any other source only
  // leaves the list.
  if (AComponent == DataSource()) {
    RemoveDataSource(AComponent);
  }
  FDataSources->RemoveRaw(AComponent);
}

void TChartSeries::Publish(TPublisher<TChartSeries>& P) {
  P.Property("ColorEachPoint", &TChartSeries::ColorEachPoint, &TChartSeries::SetColorEachPoint).Default(false);
  P.Property("ColorSource", &TChartSeries::ColorSource, &TChartSeries::SetColorSource);
  P.Property("DataSource", &TChartSeries::DataSource, &TChartSeries::SetDataSource)
      .Stored(&TChartSeries::IsDataSourceStored);
  P.Property("Cursor", &TChartSeries::Cursor, &TChartSeries::SetCursor).Default(0);
  // -1 marks an automatic value here and for ZOrder: ComputeDepthRange then takes the chart's
  // series depth, and AssignZOrder picks the place.
  P.Property("Depth", &TChartSeries::Depth, &TChartSeries::SetDepth).Default(-1);
  P.Property("HorizAxis", &TChartSeries::HorizAxis, &TChartSeries::SetHorizAxis).Default(aBottomAxis);
  P.Property("Marks", &TChartSeries::Marks, &TChartSeries::SetMarks);
  P.Property("PercentFormat", &TChartSeries::PercentFormat, &TChartSeries::SetPercentFormat)
      .Stored(&TChartSeries::IsPercentFormatStored);
  // The getter is the stored colour, not the effective one, so a colour given by the chart is not
  // taken for a setting of the user.
  P.Property("SeriesColor", &TChartSeries::StoredSeriesColor, &TChartSeries::SetSeriesColor)
      .Stored(&TChartSeries::IsSeriesColorStored);
  P.Property("ValueFormat", &TChartSeries::ValueFormat, &TChartSeries::SetValueFormat)
      .Stored(&TChartSeries::IsValueFormatStored);
  P.Property("VertAxis", &TChartSeries::VertAxis, &TChartSeries::SetVertAxis).Default(aLeftAxis);
  P.Property("XLabelsSource", &TChartSeries::XLabelsSource, &TChartSeries::SetXLabelsSource);
  P.Property("XValues", &TChartSeries::XValues, &TChartSeries::SetXValues);
  P.Property("YValues", &TChartSeries::YValues, &TChartSeries::SetYValues);
  P.Property("ZOrder", &TChartSeries::ZOrder, &TChartSeries::SetZOrder).Default(-1);
}
